// "Sp" of a small position as rumo runs it (frame/position_start.cpp, without its window: the
// support-reaction export, the model file and section database written, the undo copy taken) in a
// folder of its own and beside 20,000 files of other positions. A save that reads the folder
// shows here as the difference between the two; "old export" has a "P~last.kvx" of an earlier
// calculation beside P, which the save removes, so the owner of that name is asked every round.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/position_start.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/model_file.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/records.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 200;
constexpr int kOtherPositions = 5000;  // four files each

// The files of one run, removed when the program ends.
struct RunFolder {
    fs::path path =
        fs::temp_directory_path() / ("rumo_bench_folder_save_" + std::to_string(::getpid()));
    RunFolder() { fs::create_directories(path); }
    ~RunFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& run_folder() {
    static const RunFolder dir;
    return dir.path;
}

// A frame of kNodes nodes with a member between neighbours and a load on each, written once.
const fs::path& model() {
    static const fs::path path = [] {
        model_init(rumo::SYS_SPACE_FRAME);
        rumo::StlbRecord lc;
        lc.nr = 1;
        dbm_put(rumo::CHAP_STLB, 1, &lc);
        for (int i = 1; i <= kNodes; ++i) {
            rumo::KnotRecord k;
            k.nr = i;
            k.x = (i % 20) * 3.0;
            k.z = (i / 20) * 3.5;
            k.support = i <= 20 ? 1 : 0;
            dbm_put(rumo::CHAP_KNOT, i, &k);
        }
        for (int m = 1; m < kNodes; ++m) {
            rumo::StabRecord s;
            s.nr = m;
            s.node_a = m;
            s.node_b = m + 1;
            s.nseg = 1;
            dbm_put(rumo::CHAP_STAB, m, &s);
            rumo::LastRecord l;
            l.target_kind = rumo::LOAD_ON_MEMBER;
            l.target = m;
            l.lc = 1;
            l.ref = 1;
            l.z = -5.0;
            dbm_put(rumo::CHAP_LAST, 0, &l);
        }
        const fs::path p = run_folder() / "model.rmo";
        if (rumo::write_model_file(rumo::dbm_store(), p.string()) != 1) std::abort();
        return p;
    }();
    return path;
}

// P.rmo in a folder of its own; `crowded` puts kOtherPositions positions with their files
// beside it (model file, section database, an undo copy and a document each).
fs::path position_in(bool crowded) {
    const fs::path dir = run_folder() / (crowded ? "crowded" : "ordinary");
    const fs::path p = dir / "P.rmo";
    if (!fs::exists(p)) {
        fs::create_directories(dir);
        if (crowded) {
            char name[32];
            for (int i = 0; i < kOtherPositions; ++i)
                for (const char* tail : {".rmo", ".teq", "~00.~rmo", "~LK.rtf"}) {
                    std::snprintf(name, sizeof name, "Halle%04d%s", i, tail);
                    std::ofstream(dir / name) << name;
                }
        }
        fs::copy_file(model(), p);
        ::sync();
    }
    return p;
}

// Arg 0: crowded folder (0/1); arg 1: an old "P~last.kvx" beside P at every save (0/1).
void BM_Sp(benchmark::State& state) {
    const bool crowded = state.range(0) == 1, old_export = state.range(1) == 1;
    const fs::path p = position_in(crowded);
    rumo::host_set_config_dir(run_folder() / "config");
    rumo::position_close();
    RTFX_SetCurrentFile(p.c_str());
    if (rumo::file_open(0) != 1) state.SkipWithError("open failed");
    const fs::path old = p.parent_path() / "P~last.kvx";
    for (auto _ : state) {
        if (old_export) {
            state.PauseTiming();
            std::ofstream(old) << "<old/>";
            state.ResumeTiming();
        }
        if (rumo::file_save(4) != 1) {
            state.SkipWithError("save failed");
            break;
        }
    }
    if (old_export && fs::exists(old)) state.SkipWithError("the old export stayed");
    rumo::position_close();
    RTFX_SetCurrentFile("");
    state.SetLabel(std::string(crowded ? "20,000 files beside" : "own folder") +
                   (old_export ? ", old export" : ""));
}

}  // namespace

BENCHMARK(BM_Sp)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
