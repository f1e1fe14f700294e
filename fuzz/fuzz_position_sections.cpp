// The section database beside a position, with the position's sections resolved: the bytes give
// the sections' names (lines up to the first NUL) and the objects stored in the position's
// database under the first of them (the NUL-separated parts after it). sections_update then
// resolves every name: stored objects, the global profiles, double and half profiles and
// parametric names.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "platform/host/host.h"
#include "platform/sections/torsion.h"
#include "platform/sections_db/section_db.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "store/records.h"
#include "store/section_link.h"

namespace {

std::vector<std::string_view> split(std::string_view s, char at) {
    std::vector<std::string_view> parts;
    for (size_t from = 0;;) {
        const size_t to = s.find(at, from);
        parts.push_back(s.substr(from, to == std::string_view::npos ? to : to - from));
        if (to == std::string_view::npos) return parts;
        from = to + 1;
    }
}

void setup() {
    static const bool done = [] {
        rumo::host_set_config_dir(rumo::fuzz::scratch_folder() / "config");
        // The names are fuzzed here, not the values: the coarsest grid for solid sections.
        rumo::set_solid_grid_nodes(100);
        RTFX_InitHost();
        rumo::g_section_db.global = rumo::TEQ_DB_Open(RUMO_PROFILE_DB, rumo::TEQ_DB_OPEN);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> parts = split(bytes, '\0');
    const std::vector<std::string_view> names = split(parts[0], '\n');
    // Ten records show every path of the resolution; more only multiply the work per input.
    if (names.size() > 10) return 0;

    if (rumo::g_section_db.project >= 0) rumo::TEQ_DB_Close(rumo::g_section_db.project);
    rumo::g_section_db.project = rumo::TEQ_DB_Open("", rumo::TEQ_DB_CREATE);
    for (size_t i = 1; i < parts.size() && i <= names.size(); ++i) {
        rumo::SectionEntry e;
        e.type = static_cast<int>(i % 3);
        e.data.resize(parts[i].size());
        if (!parts[i].empty()) std::memcpy(e.data.data(), parts[i].data(), parts[i].size());
        rumo::TEQ_DB_AddProject(rumo::g_section_db.project, "\\" + std::string(names[i - 1]), e);
    }

    model_init(rumo::SYS_SPACE_FRAME);
    rumo::MateRecord m;
    m.nr = 1;
    m.E = 210000;
    dbm_put(rumo::CHAP_MATE, 1, &m);
    int nr = 0;
    for (std::string_view name : names) {
        rumo::QuerRecord q;
        q.nr = ++nr;
        q.material = 1;
        rumo::set_field_text(q.name, sizeof q.name, name);
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        q.npro = nr % 2 ? 1 : 11;
        for (int k = 0; k < 8; ++k) q.fv[k] = k < 4 ? 1.0 + 0.5 * (nr % 3) : 0.2;
        dbm_put(rumo::CHAP_QUER, nr, &q);
    }
    rumo::sections_update();
    rumo::section_objects_release();
    return 0;
}
