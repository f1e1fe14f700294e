// The start on a position and a save of it, each in a fresh process (bench position_start), in an
// ordinary folder and in a crowded one: 20,000 other files and 2,000 temporary files of other
// positions beside it. A start looks through the position's folder for leftovers of killed
// writes; how often it does so shows here as the difference between the two folders.
// "start_s" and "save_s" are the seconds of those steps inside the process, the fastest of the
// iterations; the wall time includes starting the process.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/run_process.h"
#include "store/chapters.h"
#include "store/model_file.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/records.h"

namespace {

using rumo::bench::run_process;

namespace fs = std::filesystem;

constexpr int kNodes = 2000;
constexpr int kOtherFiles = 20000;
constexpr int kOtherTemps = 2000;

// The files of one run, removed when the program ends.
struct RunFolder {
    fs::path path =
        fs::temp_directory_path() / ("rumo_bench_crowded_" + std::to_string(::getpid()));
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

// A frame of kNodes nodes with a member between neighbours and a load on each: about 1 MB.
std::string model_bytes() {
    model_init(rumo::SYS_SPACE_FRAME);
    rumo::StlbRecord lc;
    lc.nr = 1;
    dbm_put(rumo::CHAP_STLB, 1, &lc);
    for (int i = 1; i <= kNodes; ++i) {
        rumo::KnotRecord k;
        k.nr = i;
        k.x = (i % 50) * 3.0;
        k.z = (i / 50) * 3.5;
        k.support = i <= 50 ? 1 : 0;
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
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The position in a folder of its own; `crowded` puts the other files beside it.
fs::path position_in(bool crowded) {
    static const std::string bytes = model_bytes();
    const fs::path dir = run_folder() / (crowded ? "crowded" : "ordinary");
    const fs::path pos = dir / "Halle.rmo";
    if (!fs::exists(pos)) {
        fs::create_directories(dir);
        if (crowded) {
            for (int i = 0; i < kOtherFiles; ++i)
                std::ofstream(dir / ("Beleg " + std::to_string(i) + ".txt")) << i;
            char tail[8];
            for (int i = 0; i < kOtherTemps; ++i) {
                std::snprintf(tail, sizeof tail, "%06d", i);
                std::ofstream(dir / ("Pos" + std::to_string(i % 200) + ".rmo.~sav" + tail)) << i;
            }
        }
        std::ofstream(pos, std::ios::binary) << bytes;
        // The files made here reach the disk now, not in the first save's flush of the folder.
        ::sync();
    }
    return pos;
}

std::string helper() {
    return (fs::read_symlink("/proc/self/exe").parent_path() / "bench_position_start").string();
}

// Arg 0: ordinary folder, 1: crowded folder.
void run(benchmark::State& state, const char* what) {
    const fs::path pos = position_in(state.range(0) == 1);
    // The settings of the helper go to a folder of this run, never to the user's.
    ::setenv("RUMO_CONFIG_DIR", (run_folder() / "config").c_str(), 1);
    double best_start = 1e30, best_save = 1e30;
    std::string out;
    for (auto _ : state) {
        if (!run_process({helper(), what, pos.string()}, out)) {
            state.SkipWithError("the helper failed");
            break;
        }
        double start = 0, save = 0;
        if (std::sscanf(out.c_str(), "%lf %lf", &start, &save) != 2) {
            state.SkipWithError("the helper printed no times");
            break;
        }
        best_start = std::min(best_start, start);
        best_save = std::min(best_save, save);
    }
    state.counters["start_s"] = best_start;
    if (std::string(what) == "save") state.counters["save_s"] = best_save;
    state.SetLabel(state.range(0) == 1 ? "22,000 files beside" : "ordinary folder");
}

void BM_Start(benchmark::State& state) {
    run(state, "load");
}

void BM_StartAndSave(benchmark::State& state) {
    run(state, "save");
}

}  // namespace

BENCHMARK(BM_Start)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartAndSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
