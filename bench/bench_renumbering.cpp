// Time and peak memory of the bandwidth renumbering on square grid frames of growing size: one
// renumbering on the neighbour lists, and the whole renumbering step of the input check with its
// start-offset trials (about a hundred on large models) through the record store.
//
// Peak memory is what the renumbering allocates above what was in use when it started, measured by
// counting every allocation of the program. "table_MB" is what a table of n x n neighbour cells (8
// bytes each) would need, for comparison.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdlib>

#include "bench/heap_peak.h"
#include "engine/band_optimize.h"
#include "engine/calc_state.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"

namespace {

// A plane frame grid of side x side nodes joined by members along both directions, with a fixed
// support at every node of the bottom row.
void build_grid(int side) {
    model_init(rumo::SYS_PLANE_FRAME);
    g_calc_header = rumo::default_system_record(rumo::SYS_PLANE_FRAME);
    int m = 0;
    for (int k = 0; k < side * side; ++k) {
        rumo::KnotRecord n;
        n.nr = k + 1;
        n.x = k % side;
        n.z = k / side;
        n.support = k < side ? 1 : 0;
        dbm_put(rumo::CHAP_KNOT, n.nr, &n);
    }
    const auto member = [&](int a, int b) {
        rumo::StabRecord s;
        s.nr = ++m;
        s.node_a = a;
        s.node_b = b;
        s.seg_quer[0] = 1;
        dbm_put(rumo::CHAP_STAB, s.nr, &s);
    };
    for (int k = 0; k < side * side; ++k) {
        if (k % side + 1 < side) member(k + 1, k + 2);
        if (k + side < side * side) member(k + 1, k + side + 1);
    }
    dbm_sort(rumo::CHAP_KNOT, "pack");
    dbm_sort(rumo::CHAP_STAB, "pack");
}

void report(benchmark::State& state, int side, long long peak) {
    const double n = static_cast<double>(side) * side;
    state.counters["nodes"] = n;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["table_MB"] = n * n * 8 / 1e6;
    state.counters["half_band"] = g_calc_header.half_band;
}

void BM_RenumberOnce(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    build_grid(side);
    const rumo::NodeGraph g = rumo::node_graph_from_store();
    long long peak = 0;
    for (auto _ : state) {
        const long long base = rumo::bench::heap_peak_start();
        rumo::BandNumbering b = rumo::band_number(g, 0, 3);
        benchmark::DoNotOptimize(b.half_band);
        g_calc_header.half_band = b.half_band;
        peak = std::max(peak, rumo::bench::heap_peak_since(base));
    }
    report(state, side, peak);
    dbm_free_chapters();
}

void BM_RenumberingStep(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    build_grid(side);
    long long peak = 0;
    for (auto _ : state) {
        const long long base = rumo::bench::heap_peak_start();
        rumo::band_trials(1);
        peak = std::max(peak, rumo::bench::heap_peak_since(base));
    }
    report(state, side, peak);
    dbm_free_chapters();
}

}  // namespace

BENCHMARK(BM_RenumberOnce)->Arg(32)->Arg(100)->Arg(224)->Arg(317)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenumberingStep)
    ->Arg(32)
    ->Arg(100)
    ->Arg(224)
    ->Arg(317)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
