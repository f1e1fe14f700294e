// Loading and storing the program's user settings through the host's product profile.
#include "frame/app_settings.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <string_view>

#include "frame/position_names.h"
#include "platform/host/host.h"

namespace rumo {

namespace {

constexpr std::array<int32_t, WP_COUNT> kPlacementDefaults = {0,   1,   10,  10,  640, 480,
                                                              100, 100, 100, 100, 100, 100};
constexpr std::array<int32_t, PRINT_COUNT> kPrintDefaults = {1, 1024, 4, 1024, 20, 20, 20, 20};
// Values 22 to 25 are set again by the loading step just before "Draw" is read.
constexpr std::array<int32_t, DRAW_COUNT> kDrawDefaults = {0, 0, 2, 2, 0, 0, 0, 0, 0,  0, 0, 0, 0,
                                                           1, 1, 0, 0, 0, 0, 0, 0, 40, 1, 0, 35};
constexpr std::array<int32_t, SIZES_COUNT> kSizeDefaults = {1, 4, 10, 10, 10, 10, 10, 10};

}  // namespace

AppRecord g_app;
std::array<int32_t, WP_COUNT> g_win_placement = kPlacementDefaults;
int32_t g_undo_max = 100;
int32_t g_undo_in_temp = 0;
std::array<int32_t, PRINT_COUNT> g_print_settings = kPrintDefaults;
std::array<int32_t, DRAW_COUNT> g_draw_settings = kDrawDefaults;
std::array<int32_t, SIZES_COUNT> g_size_settings = kSizeDefaults;

namespace {

// Reads up to `n` values of a "%i,%i,..." text into `out`; stops at the first value that does not
// convert, leaving the rest as they are.
void read_list(std::string_view key, int32_t* out, size_t n) {
    const auto text = host_get(key);
    if (!text) return;
    const char* p = text->data();
    const char* const end = p + text->size();
    for (size_t i = 0; i < n; ++i) {
        while (p < end && *p == ' ') ++p;
        if (p < end && *p == '+') ++p;
        int32_t v = 0;
        const auto res = std::from_chars(p, end, v);
        if (res.ec != std::errc()) return;
        out[i] = v;
        p = res.ptr;
        while (p < end && *p == ' ') ++p;
        if (p == end || *p != ',') return;
        ++p;
    }
}

std::string join(const int32_t* values, size_t n, bool trailing_comma) {
    std::string text;
    char buf[16];
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) text += ',';
        const auto res = std::to_chars(buf, buf + sizeof buf, values[i]);
        text.append(buf, res.ptr);
    }
    if (trailing_comma && n > 0) text += ',';
    return text;
}

int32_t clamp_width(int32_t v) {
    return v > PRINT_WIDTH_MAX ? PRINT_WIDTH_MAX : v < PRINT_WIDTH_MIN ? PRINT_WIDTH_MIN : v;
}

bool lsw_profiles_exist() {
    const auto common = host_get("gets/common");
    if (!common || common->empty()) return false;
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(*common + "profil-LSW.teq"), ec);
}

void load() {
    read_list("getp/Test", &g_app.test_flags, 1);
    if (g_app.test_flags & TEST_SHOW_CALL) host_set("seto/call", "");
    if (g_app.test_flags & TEST_NO_FORM) host_set("seto/noform", "");

    int32_t undo[2] = {g_undo_max, g_undo_in_temp};
    read_list("getp/undo", undo, 2);
    g_undo_max = clamp_undo_levels(undo[0]);
    g_undo_in_temp = undo[1] == 1 ? 1 : 0;

    read_list("getp/Wsave", g_win_placement.data(), WP_COUNT);

    read_list("getp/Print", g_print_settings.data(), PRINT_COUNT);
    g_print_settings[PRINT_DOC_WIDTH] = clamp_width(g_print_settings[PRINT_DOC_WIDTH]);
    g_print_settings[PRINT_BMP_WIDTH] = clamp_width(g_print_settings[PRINT_BMP_WIDTH]);

    for (int i = 21; i < DRAW_COUNT; ++i) g_draw_settings[i] = kDrawDefaults[i];
    read_list("getp/Draw", g_draw_settings.data(), DRAW_COUNT);

    read_list("getp/Sizes", g_size_settings.data(), SIZES_COUNT);

    if (lsw_profiles_exist())
        g_app.test_flags |= TEST_LSW_PROFILES;
    else
        g_app.test_flags &= ~TEST_LSW_PROFILES;
}

bool store() {
    bool ok = true;
    ok &= host_set("setp/Test", join(&g_app.test_flags, 1, true));
    const int32_t undo[2] = {g_undo_max, g_undo_in_temp};
    ok &= host_set("setp/undo", join(undo, 2, true));
    ok &= host_set("setp/Wsave", join(g_win_placement.data(), WP_COUNT, true));
    ok &= host_set("setp/Print", join(g_print_settings.data(), PRINT_COUNT, true));
    ok &= host_set("setp/Draw", join(g_draw_settings.data(), DRAW_COUNT, false));
    ok &= host_set("setp/Sizes", join(g_size_settings.data(), SIZES_COUNT, true));
    return ok;
}

}  // namespace

void app_settings_reset() {
    g_app = AppRecord{};
    g_win_placement = kPlacementDefaults;
    g_undo_max = 100;
    g_undo_in_temp = 0;
    g_print_settings = kPrintDefaults;
    g_draw_settings = kDrawDefaults;
    g_size_settings = kSizeDefaults;
}

int app_settings_io(int op) {
    if (op == 0) {
        load();
        return 1;
    }
    if (op == 1) return store() ? 1 : 0;
    return 1;
}

}  // namespace rumo
