// Time of a group copy in a large model: a grid of `model` nodes whose first `group` nodes' members
// form the current group, copied once beside the model and once onto itself (every copied node
// falls on an existing node and every member is a duplicate). The coincidence and duplicate
// searches are hashed, so the time grows with the model plus the group, not with their product. A
// model of 90,000 nodes with a group of 10,000 fills the node numbers up to 100,000; 9,000 with
// 1,000 is the same at a tenth of the size. With `cold` 1, the caches are filled with other data
// before each copy: the small model, built just before, would otherwise be copied from the cache
// and the large one from memory, which is not what the size alone makes of the time.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/edit_bench_services.h"
#include "edit/copy_transform.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"

namespace {

using rumo::bench::BenchServices;

// A plane grid of nodes in x-y at 1 m, members along x; the members of the first `group` nodes lie
// in group 0, all others outside it.
void build(int model, int group) {
    model_init(rumo::SYS_SPACE_FRAME);
    const int side = static_cast<int>(std::ceil(std::sqrt(model)));
    for (int k = 0; k < model; ++k) {
        rumo::KnotRecord n;
        n.nr = k + 1;
        n.x = k % side;
        n.y = k / side;
        dbm_put(rumo::CHAP_KNOT, n.nr, &n);
    }
    int m = 0;
    for (int k = 0; k + 1 < model; ++k) {
        if ((k + 1) % side == 0) continue;
        rumo::StabRecord s;
        s.nr = ++m;
        s.node_a = k + 1;
        s.node_b = k + 2;
        s.seg_quer[0] = 1;
        if (k + 1 >= group) s.grp.set_member(0, false);
        dbm_put(rumo::CHAP_STAB, s.nr, &s);
    }
}

// Writes over more memory than the caches hold.
void evict_caches() {
    static std::vector<char> other(size_t{96} << 20);
    static char fill = 0;
    std::memset(other.data(), ++fill, other.size());
    benchmark::DoNotOptimize(other.data());
    benchmark::ClobberMemory();
}

void run(benchmark::State& state, double dz) {
    const int model = static_cast<int>(state.range(0));
    const int group = static_cast<int>(state.range(1));
    const bool cold = state.range(2) != 0;
    BenchServices services;
    services.sys.current_group = 0;
    rumo::CopyTransform t;
    t.vector = {0, 0, dz};
    // Page faults within the timed call: each page of fresh memory costs one, and on a virtual
    // machine they can outweigh the work itself.
    long faults = 0, iters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        build(model, group);
        if (cold) evict_caches();
        rusage r0, r1;
        getrusage(RUSAGE_SELF, &r0);
        state.ResumeTiming();
        const rumo::CopyOutcome out = rumo::tbx_copy_transform(t, services);
        state.PauseTiming();
        getrusage(RUSAGE_SELF, &r1);
        faults += r1.ru_minflt - r0.ru_minflt;
        ++iters;
        state.ResumeTiming();
        benchmark::DoNotOptimize(out);
        state.counters["nodes_made"] = out.nodes;
    }
    state.counters["model_nodes"] = model;
    state.counters["group_nodes"] = group;
    state.counters["faults"] = static_cast<double>(faults) / static_cast<double>(iters);
}

void BM_CopyBeside(benchmark::State& state) {
    run(state, 5.0);
}
void BM_CopyOntoItself(benchmark::State& state) {
    run(state, 0.0);
}

BENCHMARK(BM_CopyBeside)
    ->ArgNames({"model", "group", "cold"})
    ->Args({9000, 1000, 0})
    ->Args({10000, 1000, 0})
    ->Args({90000, 1000, 0})
    ->Args({90000, 10000, 0})
    ->Args({9000, 1000, 1})
    ->Args({90000, 10000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOntoItself)
    ->ArgNames({"model", "group", "cold"})
    ->Args({9000, 1000, 0})
    ->Args({90000, 10000, 0})
    ->Args({9000, 1000, 1})
    ->Args({90000, 10000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
