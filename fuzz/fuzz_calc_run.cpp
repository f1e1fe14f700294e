// Loads bytes as a position and calculates it: the input check, the numbering, assembly, solver
// and result store on whatever a file can hold. A file that already holds results is calculated
// without the check, on the equation numbers its nodes carry.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "fuzz/fuzz_scratch.h"
#include "platform/host/host.h"
#include "platform/sections_db/section_db.h"
#include "store/chapters.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/section_link.h"

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path& p = rumo::fuzz::scratch_folder();
        rumo::host_set_config_dir(p / "config");
        RTFX_InitHost();
        rumo::g_section_db.global = rumo::TEQ_DB_Open("", rumo::TEQ_DB_CREATE);
        return p;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (folder() / "Position.rmo").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (model_load(path.c_str(), 0) < 0) return 0;
    // The dynamic and nonlinear runs build on the linear one's pieces; the size picks which.
    const int jobs[] = {rumo::RUN_LINEAR, rumo::RUN_NONLINEAR, rumo::RUN_DYNAMIC};
    dbm_get(rumo::CHAP_RUMO, 1, &g_calc_header);
    rumo::calc_thread(jobs[size % 3]);
    return 0;
}
