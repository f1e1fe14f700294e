// Feeds bytes to the noise-wall parameter file reader as the text of "~lsw.gen". The counts read
// must stay inside the parameter arrays; what is written from them must read back with the same
// counts and without a note; a field inserted and removed must keep the counts inside as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "generators/lsw_cantilever.h"
#include "generators/lsw_params_file.h"

namespace {

void check_counts(const rumo::LswCantileverParams& p) {
    if (p.field_count < 1 || p.field_count > rumo::LSW_CANT_MAX_FIELDS) std::abort();
    if (p.soil_layer_count < 1 || p.soil_layer_count > rumo::LSW_MAX_LAYERS) std::abort();
    if (p.profile_name.size() > 31) std::abort();
    for (int i = 0; i < p.field_count; ++i)
        if (p.field_divisions[static_cast<size_t>(i)] < 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rumo::LswCantileverParams p;
    rumo::lsw_params_parse(text, p);
    check_counts(p);

    const std::string written = rumo::lsw_params_text(text, p);
    rumo::LswCantileverParams back = p;
    if (!rumo::lsw_params_parse(written, back).empty()) std::abort();
    if (back.field_count != p.field_count || back.soil_layer_count != p.soil_layer_count ||
        back.element_count != p.element_count || back.pile_segments != p.pile_segments)
        std::abort();

    int field_sel = static_cast<int>(size % 12) - 1, post_sel = field_sel + 1;
    rumo::lsw_cant_field_add(p, field_sel);
    check_counts(p);
    rumo::lsw_cant_field_remove(p, field_sel, post_sel);
    check_counts(p);
    return 0;
}
