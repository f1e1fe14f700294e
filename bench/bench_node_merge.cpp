// Time of merging the nodes of the whole system: a grid with two nodes 3 mm apart at every
// point (half the nodes merge away, members at both move to the survivor), and a grid of
// distinct nodes where nothing merges. Hashed cells leave out the nodes with no neighbour within
// the distance; the rest are sorted by x and searched until dx reaches the distance, so the time
// grows with the model, not with the n² pairs. The largest model has 100,000 nodes.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <cmath>

#include "bench/edit_bench_services.h"
#include "edit/node_merge.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"

namespace {

using rumo::bench::BenchServices;

// `model` nodes on a square grid at 1 m in x-y; with `twins` each grid point holds two nodes, the
// second 3 mm above the first, and the members along x alternate between the two.
void build(int model, bool twins) {
    model_init(rumo::SYS_SPACE_FRAME);
    const int points = twins ? model / 2 : model;
    const int side = static_cast<int>(std::ceil(std::sqrt(points)));
    int nr = 0;
    for (int k = 0; k < points; ++k) {
        for (int copy = 0; copy < (twins ? 2 : 1); ++copy) {
            rumo::KnotRecord n;
            n.nr = ++nr;
            n.x = k % side;
            n.y = k / side;
            n.z = copy * 0.003;
            dbm_put(rumo::CHAP_KNOT, n.nr, &n);
        }
    }
    const int per_point = twins ? 2 : 1;
    int m = 0;
    for (int k = 0; k + 1 < points; ++k) {
        if ((k + 1) % side == 0) continue;
        rumo::StabRecord s;
        s.nr = ++m;
        s.node_a = k * per_point + 1;
        s.node_b = (k + 1) * per_point + (twins && k % 2 == 0 ? 2 : 1);
        s.nseg = 1;
        s.seg_quer[0] = 1;
        dbm_put(rumo::CHAP_STAB, s.nr, &s);
    }
}

void run(benchmark::State& state, bool twins) {
    const int model = static_cast<int>(state.range(0));
    BenchServices services;
    services.sys.current_group = -1;
    // Page faults within the timed call: each page of fresh memory costs one, and on a virtual
    // machine they can outweigh the work itself.
    long faults = 0, iters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        build(model, twins);
        rusage r0, r1;
        getrusage(RUSAGE_SELF, &r0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(rumo::tbx_node_merge(0, 0.01, services));
        state.PauseTiming();
        getrusage(RUSAGE_SELF, &r1);
        faults += r1.ru_minflt - r0.ru_minflt;
        ++iters;
        state.counters["nodes_left"] = dbm_nrec(rumo::CHAP_KNOT);
        state.ResumeTiming();
    }
    state.counters["model_nodes"] = model;
    state.counters["faults"] = static_cast<double>(faults) / static_cast<double>(iters);
}

void BM_MergeTwins(benchmark::State& state) {
    run(state, true);
}
void BM_MergeNothing(benchmark::State& state) {
    run(state, false);
}

BENCHMARK(BM_MergeTwins)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeNothing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
