// Loading and saving a position of about 50 MB beside copying the same bytes through the same
// kind of file (temporary file, flush, rename, flush of the folder). Reading and writing come
// from the page cache in all three, so the comparison shows our own overhead per byte. Then the
// same in fresh processes beside plain cp, and the steps rumo runs on such a position: its start,
// "Sp" and "Ende".
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/run_process.h"
#include "frame/position_start.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/model_file.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/records.h"

namespace {

using rumo::bench::run_process;

namespace fs = std::filesystem;

constexpr int kNodes = 20000;
constexpr int kMembers = 40000;
constexpr int kLoadCases = 5;

// The files of one run, removed when the program ends.
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("rumo_bench_model_" + std::to_string(::getpid()));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& folder() {
    static const TempFolder dir;
    return dir.path;
}

// A building of kNodes nodes in a grid, members between neighbours, loads on every member and
// node, and linear results of every node and member for each load case: about 50 MB.
void build() {
    model_init(rumo::SYS_SPACE_FRAME);
    for (int lc = 1; lc <= kLoadCases; ++lc) {
        rumo::StlbRecord s;
        s.nr = lc;
        dbm_put(rumo::CHAP_STLB, lc, &s);
    }
    for (int i = 1; i <= kNodes; ++i) {
        rumo::KnotRecord k;
        k.nr = i;
        k.x = (i % 100) * 3.0;
        k.y = ((i / 100) % 20) * 4.0;
        k.z = (i / 2000) * 3.5;
        k.support = i <= 2000 ? 1 : 0;
        dbm_put(rumo::CHAP_KNOT, i, &k);
    }
    for (int m = 1; m <= kMembers; ++m) {
        rumo::StabRecord s;
        s.nr = m;
        s.node_a = (m - 1) / 2 + 1;
        s.node_b = s.node_a % kNodes + 1;
        s.nseg = 1;
        dbm_put(rumo::CHAP_STAB, m, &s);
        rumo::LastRecord l;
        l.target_kind = rumo::LOAD_ON_MEMBER;
        l.target = m;
        l.lc = m % kLoadCases + 1;
        l.ref = 1;
        l.z = -5.0;
        dbm_put(rumo::CHAP_LAST, 0, &l);
    }
    for (int lc = 1; lc <= kLoadCases; ++lc) {
        for (int i = 1; i <= kNodes; ++i) {
            rumo::ResultRecord r;
            r.source = rumo::RESULT_LINEAR;
            r.case_nr = lc;
            r.kind = rumo::RESULT_NODE;
            r.obj = i;
            r.val[2] = -0.001 * i;
            dbm_put(rumo::CHAP_EVLB, 0, &r);
        }
        for (int m = 1; m <= kMembers / 4; ++m) {
            rumo::ResultRecord r;
            r.source = rumo::RESULT_LINEAR;
            r.case_nr = lc;
            r.kind = rumo::RESULT_MEMBER;
            r.obj = m;
            r.val[6] = 12.5 * lc;
            dbm_put(rumo::CHAP_EVLB, 0, &r);
        }
    }
}

// The position, written once by our own store code.
const fs::path& position() {
    static const fs::path path = [] {
        build();
        const fs::path p = folder() / "position.rmo";
        if (rumo::write_model_file(rumo::dbm_store(), p.string()) != 1) std::abort();
        return p;
    }();
    return path;
}

// Read the whole file with one call and write it whole through an AtomicFile.
bool copy_once(const std::string& source, const fs::path& target, std::string& bytes) {
    std::FILE* f = std::fopen(source.c_str(), "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return got == bytes.size() && rumo::write_file_atomic(target, bytes);
}

// Wall time of one copy, the fastest of several, for the speed ratios.
double copy_seconds() {
    static const double seconds = [] {
        std::string bytes;
        double best = 1e30;
        for (int i = 0; i < 10; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            if (!copy_once(position().string(), folder() / "copied.rmo", bytes)) std::abort();
            best = std::min(
                best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    }();
    return seconds;
}

// Bytes per second in the table; "vs_copy" is the speed relative to copying (1 as fast, 0.5
// half as fast), from the mean wall time per iteration.
void finish(benchmark::State& state, double seconds) {
    const auto bytes = static_cast<int64_t>(fs::file_size(position()));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    if (state.iterations() > 0)
        state.counters["vs_copy"] =
            copy_seconds() / (seconds / static_cast<double>(state.iterations()));
}

// Runs `work` once per iteration and returns the wall time of all iterations.
template <typename Work>
double timed(benchmark::State& state, Work work) {
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!work()) {
            state.SkipWithError("failed");
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    return seconds;
}

void BM_Copy(benchmark::State& state) {
    const std::string source = position().string();
    const fs::path target = folder() / "copied.rmo";
    std::string bytes;
    finish(state, timed(state, [&] { return copy_once(source, target, bytes); }));
}

void BM_Load(benchmark::State& state) {
    const std::string path = position().string();
    finish(state, timed(state, [&] { return model_read(path.c_str()) == 1; }));
    state.counters["EVLB"] = dbm_nrec(rumo::CHAP_EVLB);
}

void BM_Save(benchmark::State& state) {
    if (model_read(position().string().c_str()) != 1) state.SkipWithError("load failed");
    const std::string target = (folder() / "saved.rmo").string();
    finish(state,
           timed(state, [&] { return rumo::write_model_file(rumo::dbm_store(), target) == 1; }));
}

// --- fresh processes ---------------------------------------------------------------------------
// Each iteration starts a new process, so that no page of an earlier iteration is reused: the
// model_io program beside this one loads (or loads and saves) the file and reports the seconds of
// that step; plain cp copies the same file, timed from its start to its end. "vs_cp" is the speed
// relative to cp (1 as fast); a save, which flushes its file to the disk, is also set beside cp
// followed by sync of the copy ("vs_cp_sync").

std::string model_io() {
    return (fs::read_symlink("/proc/self/exe").parent_path() / "bench_model_io").string();
}

// Wall time of plain cp of the position, the fastest of ten processes.
double cp_seconds() {
    static const double seconds = [] {
        double best = 1e30;
        std::string out;
        for (int i = 0; i < 10; ++i) {
            double s = 0;
            if (!run_process({"cp", position().string(), (folder() / "cp.rmo").string()}, out, &s))
                std::abort();
            best = std::min(best, s);
        }
        return best;
    }();
    return seconds;
}

// Wall time of plain cp of the position followed by sync of the copy and its folder (what a save
// does to keep its file through a power cut), the fastest of ten.
double cp_sync_seconds() {
    static const double seconds = [] {
        double best = 1e30;
        std::string out;
        const std::string copy = (folder() / "cp.rmo").string();
        for (int i = 0; i < 10; ++i) {
            double cp = 0, sync = 0;
            if (!run_process({"cp", position().string(), copy}, out, &cp) ||
                !run_process({"sync", copy, folder().string()}, out, &sync))
                std::abort();
            best = std::min(best, cp + sync);
        }
        return best;
    }();
    return seconds;
}

void fresh(benchmark::State& state, const std::vector<std::string>& args, bool durable = false) {
    double total = 0;
    std::string out;
    for (auto _ : state) {
        double wall = 0;
        if (!run_process(args, out, &wall)) {
            state.SkipWithError("failed");
            return;
        }
        const double step = std::strtod(out.c_str(), nullptr);
        total += step;
        state.SetIterationTime(step);
    }
    const auto bytes = static_cast<int64_t>(fs::file_size(position()));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["cp_ms"] = cp_seconds() * 1e3;
    if (state.iterations() > 0 && total > 0)
        state.counters["vs_cp"] = cp_seconds() / (total / static_cast<double>(state.iterations()));
    if (durable && state.iterations() > 0 && total > 0) {
        state.counters["cp_sync_ms"] = cp_sync_seconds() * 1e3;
        state.counters["vs_cp_sync"] =
            cp_sync_seconds() / (total / static_cast<double>(state.iterations()));
    }
}

void BM_CpProcess(benchmark::State& state) {
    const std::vector<std::string> args = {"cp", position().string(),
                                           (folder() / "cp.rmo").string()};
    std::string out;
    for (auto _ : state) {
        double s = 0;
        if (!run_process(args, out, &s)) {
            state.SkipWithError("failed");
            return;
        }
        state.SetIterationTime(s);
    }
}

void BM_LoadProcess(benchmark::State& state) {
    fresh(state, {model_io(), "load", position().string()});
}

void BM_SaveProcess(benchmark::State& state) {
    fresh(state, {model_io(), "save", position().string(), (folder() / "saved.rmo").string()},
          true);
}

// --- the program's steps ---------------------------------------------------------------------
// What rumo runs on the position (frame/position_start.cpp), without its window: the start (the
// model read, its lock and first undo copy taken, the state the save question compares with
// taken), "Sp" (the model file and section database written, the undo copy and the state taken
// again) and "Ende" with nothing changed (the model and the files compared with that state).

// A copy of the position as the program's current one, with settings of its own.
const fs::path& open_position() {
    static const fs::path path = [] {
        const fs::path dir = folder() / "program";
        fs::create_directories(dir);
        rumo::host_set_config_dir(dir / "config");
        const fs::path p = dir / "P.rmo";
        fs::copy_file(position(), p, fs::copy_options::overwrite_existing);
        RTFX_SetCurrentFile(p.c_str());
        return p;
    }();
    return path;
}

bool program_start() {
    rumo::position_close();
    if (rumo::file_open(0) != 1) return false;
    rumo::position_take_saved_state();
    return true;
}

void BM_ProgramStart(benchmark::State& state) {
    open_position();
    finish(state, timed(state, program_start));
    rumo::position_close();
}

void BM_ProgramSp(benchmark::State& state) {
    open_position();
    if (!program_start()) state.SkipWithError("start failed");
    finish(state, timed(state, [] { return rumo::file_save(4) == 1; }));
    rumo::position_close();
}

void BM_ProgramEndUnchanged(benchmark::State& state) {
    open_position();
    if (!program_start()) state.SkipWithError("start failed");
    finish(state, timed(state, [] { return !rumo::position_changed(); }));
    rumo::position_close();
}

// The start in a fresh process (bench_program_open beside this one) on a copy of the position:
// the seconds of the open and the process's peak resident memory ("peak_MiB", the largest of the
// iterations), which takes in the model read, copy 00 and the state the save question compares
// with.
void BM_ProgramStartProcess(benchmark::State& state) {
    const fs::path dir = folder() / "process";
    fs::create_directories(dir);
    const fs::path p = dir / "P.rmo";
    fs::copy_file(position(), p, fs::copy_options::overwrite_existing);
    const std::vector<std::string> args = {
        (fs::read_symlink("/proc/self/exe").parent_path() / "bench_program_open").string(),
        p.string(), (dir / "config").string()};
    double peak_kib = 0;
    std::string out;
    for (auto _ : state) {
        if (!run_process(args, out)) {
            state.SkipWithError("failed");
            return;
        }
        char* end = nullptr;
        state.SetIterationTime(std::strtod(out.c_str(), &end));
        peak_kib = std::max(peak_kib, std::strtod(end, nullptr));
    }
    state.counters["peak_MiB"] = peak_kib / 1024;
}

}  // namespace

BENCHMARK(BM_ProgramStartProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CpProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_LoadProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_SaveProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ProgramSp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ProgramEndUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
