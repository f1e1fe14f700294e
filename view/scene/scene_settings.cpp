// Bound display settings; see scene_settings.h.
#include "view/scene/scene_settings.h"

#include <algorithm>
#include <array>

#include "store/chapters.h"

namespace rumo {
namespace {

constexpr std::array<int32_t, SCENE_DRAW_COUNT> kDrawDefaults = {
    0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 40, 1, 0, 35};
constexpr std::array<int32_t, SCENE_SIZE_COUNT> kSizeDefaults = {1, 4, 10, 10, 10, 10, 10, 10};

std::array<int32_t, SCENE_DRAW_COUNT> g_own_draw = kDrawDefaults;
std::array<int32_t, SCENE_SIZE_COUNT> g_own_sizes = kSizeDefaults;
int32_t g_own_test_flags = 0;

int32_t* g_draw = g_own_draw.data();
int32_t* g_sizes = g_own_sizes.data();
int32_t* g_test_flags = &g_own_test_flags;

SystemRecord g_own_header = default_system_record(SYS_SPACE_FRAME);
SystemRecord* g_bound_header = &g_own_header;

}  // namespace

void scene_bind_settings(int32_t* draw, int32_t* sizes, int32_t* test_flags) {
    g_draw = draw ? draw : g_own_draw.data();
    g_sizes = sizes ? sizes : g_own_sizes.data();
    g_test_flags = test_flags ? test_flags : &g_own_test_flags;
}

int32_t* scene_draw_settings() {
    return g_draw;
}
int32_t* scene_size_settings() {
    return g_sizes;
}
int32_t* scene_test_flags() {
    return g_test_flags;
}

int scene_size(int index) {
    if (index < 0 || index >= SCENE_SIZE_COUNT) return 1;
    return std::clamp<int>(g_sizes[index], index == SIZE_SNAP ? 2 : 1, 50);
}

void scene_reset_settings() {
    g_own_draw = kDrawDefaults;
    g_own_sizes = kSizeDefaults;
    g_own_test_flags = 0;
    g_own_header = default_system_record(SYS_SPACE_FRAME);
}

void scene_bind_header(SystemRecord* header) {
    g_bound_header = header ? header : &g_own_header;
}

SystemRecord* scene_header() {
    return g_bound_header;
}

bool scene_outside_group(const GroupMask& mask) {
    const int group = g_bound_header->current_group;
    return group >= 0 && !mask.contains(group);
}

}  // namespace rumo
