// The whole linear calculation (input check with renumbering trials, assembly, band solver,
// result store) of generated space frames from 1,000 to 100,000 nodes: a long girder of frames,
// each a 5 x 5 grid of nodes in the y-z plane joined by members, the frames 3 m apart along x and
// joined node to node, fixed at the bottom nodes of every tenth frame. Two load cases: line loads
// on every member across the girder, and sideways forces at every tenth frame. Reports the time
// and the peak resident memory of the process after the run (sizes run in ascending order).
// The buildings' linear and second-order jobs also run with the stiffness in the band and in the
// form the runs choose (sparse where it pays), each with the peak resident memory of its own run.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/calc_nonlinear.h"
#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "engine/eigen_solver.h"
#include "engine/sparse_system.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/records.h"

namespace {

using namespace rumo;

constexpr int GRID = 5;  // nodes per side of a storey

int g_loads = 0;

void put_load(int kind, int target, int lc, int type, double x, double y, double z) {
    LastRecord l;
    l.target_kind = kind;
    l.target = target;
    l.lc = lc;
    l.type = type;
    l.x = x;
    l.y = y;
    l.z = z;
    l.ref = 8;
    dbm_put(CHAP_LAST, ++g_loads, &l);
}

// An empty space frame with one steel, one section (HEB 200-like values) and one hinge type.
void start_model() {
    model_init(SYS_SPACE_FRAME);
    g_loads = 0;
    MateRecord m;
    m.nr = 1;
    m.kind = MAT_STEEL;
    m.E = 210000;
    m.G = 81000;
    m.gamma = 78.5;
    m.gamma_m = 1.1;
    dbm_put(CHAP_MATE, 1, &m);
    QuerRecord q;
    q.nr = 1;
    q.IQT = IQT_STATIC;
    q.material = 1;
    q.npro = 1;
    q.Ax = 53.8;
    q.I1 = 8356;
    q.I2 = 604;
    q.Ix = 20.1;
    dbm_put(CHAP_QUER, 1, &q);
    GeleRecord g;
    g.nr = 1;
    for (double& s : g.spring) s = -1;
    dbm_put(CHAP_GELE, 1, &g);
}

int g_members = 0;

int put_member(int a, int b) {
    StabRecord s;
    s.nr = ++g_members;
    s.node_a = a;
    s.node_b = b;
    s.nseg = 1;
    s.seg_quer[0] = 1;
    dbm_put(CHAP_STAB, s.nr, &s);
    return s.nr;
}

// A girder of `frames` frames; returns the number of nodes.
int build_girder(int frames) {
    start_model();
    g_members = 0;
    auto id = [](int f, int i, int j) { return f * GRID * GRID + i * GRID + j + 1; };
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < GRID; ++i)
            for (int j = 0; j < GRID; ++j) {
                KnotRecord k;
                k.nr = id(f, i, j);
                k.x = 3.0 * f;
                k.y = 2.0 * i;
                k.z = 2.0 * j;
                k.support = f % 10 == 0 && j == 0 ? 1 : 0;
                dbm_put(CHAP_KNOT, k.nr, &k);
            }
    const auto member = put_member;
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < GRID; ++i)
            for (int j = 0; j < GRID; ++j) {
                if (f > 0) member(id(f - 1, i, j), id(f, i, j));
                if (i + 1 < GRID)
                    put_load(LOAD_ON_MEMBER, member(id(f, i, j), id(f, i + 1, j)), 1, 18, -5, -5,
                             0);
                if (j + 1 < GRID)
                    put_load(LOAD_ON_MEMBER, member(id(f, i, j), id(f, i, j + 1)), 1, 18, -5, -5,
                             0);
            }
    for (int f = 5; f < frames; f += 10)
        for (int j = 0; j < GRID; ++j) put_load(LOAD_ON_NODE, id(f, 0, j), 2, 5, 0, 2, 0);
    lastfall_sync(0);
    return frames * GRID * GRID;
}

// A building of `levels` floor levels (the ground level included) of nx x ny nodes 5 m apart,
// 3.5 m high storeys: columns between the levels, beams both ways on every level above the
// ground, the ground nodes fixed. Load case 1: line loads on every beam; load case 2: sideways
// forces on every node of one facade. Returns the number of nodes.
int build_building(int nx, int ny, int levels) {
    start_model();
    g_members = 0;
    auto id = [nx, ny](int l, int i, int j) { return (l * ny + j) * nx + i + 1; };
    for (int l = 0; l < levels; ++l)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                KnotRecord k;
                k.nr = id(l, i, j);
                k.x = 5.0 * i;
                k.y = 5.0 * j;
                k.z = -3.5 * l;
                k.support = l == 0 ? 1 : 0;
                dbm_put(CHAP_KNOT, k.nr, &k);
            }
    for (int l = 1; l < levels; ++l)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                put_member(id(l - 1, i, j), id(l, i, j));
                if (i + 1 < nx)
                    put_load(LOAD_ON_MEMBER, put_member(id(l, i, j), id(l, i + 1, j)), 1, 18, 0, 0,
                             10);
                if (j + 1 < ny)
                    put_load(LOAD_ON_MEMBER, put_member(id(l, i, j), id(l, i, j + 1)), 1, 18, 0, 0,
                             10);
                if (j == 0) put_load(LOAD_ON_NODE, id(l, i, j), 2, 5, 0, 5, 0);
            }
    lastfall_sync(0);
    return nx * ny * levels;
}

double peak_rss_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The peak resident memory since the last reset_peak_rss(), from the kernel's high-water mark.
double run_peak_rss_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return peak_rss_mb();
}

// Gives freed memory back and starts the high-water mark anew at what is resident now.
void reset_peak_rss() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Builds the model with `build` (returns the node count) outside the timing, then times the
// linear calculation.
template <class Build>
void time_linear(benchmark::State& state, Build build) {
    int nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        nodes = build();
        dbm_get(CHAP_RUMO, 1, &g_calc_header);
        state.ResumeTiming();
        if (calc_thread(RUN_LINEAR) != RUN_OK) state.SkipWithError("calculation failed");
        if (g_calc_header.lin_status != 0) state.SkipWithError("system singular");
    }
    state.counters["nodes"] = nodes;
    state.counters["members"] = dbm_nrec(CHAP_STAB);
    state.counters["neq"] = 6.0 * nodes;
    state.counters["half_band"] = g_calc_header.half_band;
    state.counters["results"] = dbm_nrec(CHAP_EVLB);
    state.counters["peak_rss_MB"] = peak_rss_mb();
    dbm_free_chapters();
}

void BM_LinearSpaceFrame(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0)) / (GRID * GRID);
    time_linear(state, [frames] { return build_girder(frames); });
}

BENCHMARK(BM_LinearSpaceFrame)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000);

// Args: nodes per level across, along, levels. 7 x 11 x 27 = 2,079 nodes; 14 x 15 x 96 = 20,160
// nodes with a half band of 1,266; 20 x 28 x 36 = 20,160 nodes with a half band of 3,186. Run each
// alone (--benchmark_filter) for its own peak memory.
void BM_LinearBuilding(benchmark::State& state) {
    const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1)),
              levels = static_cast<int>(state.range(2));
    time_linear(state, [=] { return build_building(nx, ny, levels); });
}

BENCHMARK(BM_LinearBuilding)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Args({7, 11, 27})
    ->Args({14, 15, 96})
    ->Args({20, 28, 36});

// Sets "Threads=" in a settings folder of the benchmark's own (removed when the program ends);
// 0 is the default.
void set_threads(int threads) {
    struct Folder {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("rumo_bench_linear_" + std::to_string(getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    host_set_config_dir(folder.path);
    host_set_ints("setp/Threads", {threads});
}

// The same building at one thread of the band solver ("Threads=1"), at the default (0) and at
// four.
void BM_LinearBuildingThreads(benchmark::State& state) {
    const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1)),
              levels = static_cast<int>(state.range(2)), threads = static_cast<int>(state.range(3));
    set_threads(threads);
    time_linear(state, [=] { return build_building(nx, ny, levels); });
    set_threads(0);
    state.counters["threads"] = threads;
}

BENCHMARK(BM_LinearBuildingThreads)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->ArgsProduct({{7}, {11}, {27}, {1, 0, 4}})
    ->ArgsProduct({{14}, {15}, {96}, {1, 0, 4}});

// The linear job of a building with the stiffness in the band (form -1) and in the form the run
// chooses (0: sparse where it pays), side by side. Args: nodes across, along, levels,
// "Threads=", form. 20 x 28 x 36 = 20,160 nodes with a half band of 3,186; 24 x 32 x 45 = 34,560
// nodes with a half band of some 4,600. peak_run_MB: the resident high-water mark of this run
// alone (the process's before it, freed, does not count).
void BM_LinearBuildingForms(benchmark::State& state) {
    const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1)),
              levels = static_cast<int>(state.range(2)), threads = static_cast<int>(state.range(3));
    set_threads(threads);
    calc_set_sparse(static_cast<int>(state.range(4)));
    int nodes = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        nodes = build_building(nx, ny, levels);
        dbm_get(CHAP_RUMO, 1, &g_calc_header);
        reset_peak_rss();
        state.ResumeTiming();
        if (calc_thread(RUN_LINEAR) != RUN_OK) state.SkipWithError("calculation failed");
        if (g_calc_header.lin_status != 0) state.SkipWithError("system singular");
        peak = run_peak_rss_mb();
    }
    state.counters["nodes"] = nodes;
    state.counters["half_band"] = g_calc_header.half_band;
    state.counters["threads"] = threads;
    state.counters["sparse"] = calc_solved_sparse() ? 1 : 0;
    state.counters["peak_run_MB"] = peak;
    set_threads(0);
    calc_set_sparse(0);
    dbm_free_chapters();
}

BENCHMARK(BM_LinearBuildingForms)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->ArgsProduct({{20}, {28}, {36}, {1, 4}, {-1, 0}})
    ->ArgsProduct({{24}, {32}, {45}, {4}, {-1, 0}});

// The second-order job of the same building: one collective of both load cases, second-order
// theory also in tension, at most `iterations` iterations (Args: across, along, levels,
// "Threads=", form, iterations). s_per_iteration: the whole job's time over the iterations run,
// to set against the linear job.
void BM_SecondOrderBuildingForms(benchmark::State& state) {
    const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1)),
              levels = static_cast<int>(state.range(2)), threads = static_cast<int>(state.range(3));
    set_threads(threads);
    calc_set_sparse(static_cast<int>(state.range(4)));
    const int limit = static_cast<int>(state.range(5));
    int nodes = 0, iterations = 0;
    double peak = 0, seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        nodes = build_building(nx, ny, levels);
        SystemRecord sys;
        dbm_get(CHAP_RUMO, 1, &sys);
        sys.theory = 1;
        sys.max_iter = limit;
        sys.factor_mode = NL_SEARCH_NEVER;
        sys.delta = 0.1;
        dbm_put(CHAP_RUMO, 1, &sys);
        koll_set_factor(1, 0, 1.0);
        koll_set_factor(1, 1, 1.0);
        koll_set_factor(1, 2, 1.0);
        lastfall_sync(0);
        g_calc_header = sys;
        reset_peak_rss();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (calc_thread(RUN_NONLINEAR) != RUN_OK) state.SkipWithError("calculation failed");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peak = run_peak_rss_mb();
        StnbRecord coll;
        if (dbm_get(CHAP_STNB, 1, &coll) > 0)
            iterations = coll.nl_code == NL_CONVERGED ? coll.nl_pos / 10 : limit;
        if (coll.nl_code != NL_CONVERGED && coll.nl_code != NL_NO_CONVERGENCE)
            state.SkipWithError(("code " + std::to_string(coll.nl_code)).c_str());
    }
    state.counters["nodes"] = nodes;
    state.counters["threads"] = threads;
    state.counters["iterations"] = iterations;
    state.counters["s_per_iteration"] = iterations > 0 ? seconds / iterations : 0.0;
    state.counters["sparse"] = calc_solved_sparse() ? 1 : 0;
    state.counters["peak_run_MB"] = peak;
    set_threads(0);
    calc_set_sparse(0);
    dbm_free_chapters();
}

BENCHMARK(BM_SecondOrderBuildingForms)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->ArgsProduct({{20}, {28}, {36}, {1, 4}, {0}, {3}})
    ->ArgsProduct({{20}, {28}, {36}, {4}, {-1}, {2}});

// How long a cancel takes to end a linear job: another thread, as the window's would, asks for it
// once the progress of the step "Gleichungssystem" has passed `percent` (Args: across, along,
// levels, "Threads=", form, percent). cancel_s: from the request to the job's end.
class CancelWatch final : public StatusBarSink, public ProgressSink {
  public:
    void set_text(int, int, std::string_view text) override {
        if (text.find("Gleichungssystem") != std::string_view::npos) solving = true;
    }
    void clear() override {}
    void set_position(int percent) override {
        if (solving) reached = std::max(reached.load(), percent);
    }
    std::atomic<bool> solving{false};
    std::atomic<int> reached{0};
};

void BM_LinearBuildingCancel(benchmark::State& state) {
    const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1)),
              levels = static_cast<int>(state.range(2)), threads = static_cast<int>(state.range(3));
    const int percent = static_cast<int>(state.range(5));
    set_threads(threads);
    calc_set_sparse(static_cast<int>(state.range(4)));
    double latency = -1;
    int at = 0;
    for (auto _ : state) {
        state.PauseTiming();
        build_building(nx, ny, levels);
        dbm_get(CHAP_RUMO, 1, &g_calc_header);
        CancelWatch watch;
        status_attach(&watch, &watch);
        std::atomic<bool> done{false};
        std::chrono::steady_clock::time_point asked{};
        std::thread canceller([&] {
            while (!done && watch.reached < percent)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (done) return;
            at = watch.reached;
            asked = std::chrono::steady_clock::now();
            status_out(STATUS_CANCEL);
        });
        state.ResumeTiming();
        const int rc = calc_thread(RUN_LINEAR);
        const auto end = std::chrono::steady_clock::now();
        done = true;
        canceller.join();
        state.PauseTiming();
        status_attach(nullptr, nullptr);
        status_cancel_reset();
        if (rc != RUN_CANCELLED) state.SkipWithError("the job was not cancelled");
        latency = std::chrono::duration<double>(end - asked).count();
        state.ResumeTiming();
    }
    state.counters["cancel_s"] = latency;
    state.counters["asked_at_percent"] = at;
    state.counters["threads"] = threads;
    set_threads(0);
    calc_set_sparse(0);
    dbm_free_chapters();
}

BENCHMARK(BM_LinearBuildingCancel)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->ArgsProduct({{20}, {28}, {36}, {1, 4}, {0}, {30, 85}})
    ->ArgsProduct({{24}, {32}, {45}, {4}, {0}, {30, 85}});

// The dynamic calculation of a building: the members' own weight and the loads of load case 1 as
// masses. Args: nodes across, along, levels, modes, "Threads=". Peak memory as above: run alone.
void BM_DynamicBuilding(benchmark::State& state) {
    const int nx = static_cast<int>(state.range(0)), ny = static_cast<int>(state.range(1)),
              levels = static_cast<int>(state.range(2)), modes = static_cast<int>(state.range(3));
    set_threads(static_cast<int>(state.range(4)));
    // The form of the stiffness: 0 the run's own choice, -1 the band, 1 the sparse form.
    eigen_set_sparse(static_cast<int>(state.range(5)));
    int nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        nodes = build_building(nx, ny, levels);
        SystemRecord sys;
        dbm_get(CHAP_RUMO, 1, &sys);
        sys.nfreq = modes;
        sys.self_weight_lc = 1;  // the members' own weight gives the masses
        dbm_put(CHAP_RUMO, 1, &sys);
        koll_set_factor(0, 1, 1.0);
        g_calc_header = sys;
        state.ResumeTiming();
        if (calc_thread(RUN_DYNAMIC) != RUN_OK) state.SkipWithError("calculation failed");
        if (g_calc_header.dyn_status != 0)
            state.SkipWithError(("status " + std::to_string(g_calc_header.dyn_status)).c_str());
    }
    state.counters["nodes"] = nodes;
    state.counters["neq"] = 6.0 * nodes;
    state.counters["half_band"] = g_calc_header.half_band;
    state.counters["modes"] = dbm_nrec(CHAP_DYNA);
    // The stored mode results alone, part of the peak memory.
    state.counters["results_MB"] =
        dbm_nrec(CHAP_EVDB) * static_cast<double>(sizeof(ResultRecord)) / 1e6;
    DynaRecord first;
    if (dbm_get(CHAP_DYNA, 1, &first) > 0) state.counters["f1_Hz"] = first.freq;
    state.counters["peak_rss_MB"] = peak_rss_mb();
    state.counters["threads"] = static_cast<double>(state.range(4));
    state.counters["sparse"] = eigen_solved_sparse() ? 1 : 0;
    set_threads(0);
    eigen_set_sparse(0);
    dbm_free_chapters();
}

BENCHMARK(BM_DynamicBuilding)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->ArgsProduct({{7}, {11}, {27}, {50}, {1, 0, 4}, {0, 1}})
    ->ArgsProduct({{14}, {15}, {96}, {50}, {1, 0, 4}, {0, -1}})
    ->ArgsProduct({{20}, {28}, {36}, {50}, {4}, {0, -1}});

}  // namespace
