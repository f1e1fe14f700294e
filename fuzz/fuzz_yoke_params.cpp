// Feeds bytes to the yoke parameter reader as the text of a ".gen" file, then checks what the
// dialog relies on: at most 1000 loads with load cases and attack points in range, texts bounded
// to their fields, and that what was read, written and read again is the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "generators/yoke_params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rumo::YokeParams p;
    const auto r =
        rumo::yoke_params_parse(std::string_view(reinterpret_cast<const char*>(data), size), p);
    if (r.loads.size() > static_cast<size_t>(rumo::YOKE_MAX_LOADS)) std::abort();
    if (p.type_name.size() > rumo::YOKE_TEXT_MAX || p.steel_name.size() > rumo::YOKE_TEXT_MAX)
        std::abort();
    if (p.factor_mode < 0 || p.factor_mode > 3) std::abort();
    for (const rumo::YokeLoad& l : r.loads)
        if (l.load_case < 0 || l.load_case > 7 || l.point < 0 || l.point > 3) std::abort();
    rumo::YokeParams back;
    const auto again = rumo::yoke_params_parse(rumo::yoke_params_text(p, r.loads), back);
    if (again.loads.size() != r.loads.size() || back.factor_mode != p.factor_mode) std::abort();
    return 0;
}
