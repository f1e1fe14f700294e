// Time of the node and coupling result iterators on a model with one result row per object: one
// call per object with that object as the filter, and for comparison one walk over all objects.
#include <benchmark/benchmark.h>

#include "engine/result_iter.h"
#include "engine/result_rows.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"

namespace {

// n nodes and n couplings, each with one row of load case 1.
void build(int n) {
    model_init(rumo::SYS_SPACE_FRAME);
    rumo::StlbRecord lc;
    lc.nr = 1;
    dbm_put(rumo::CHAP_STLB, 1, &lc);
    for (int i = 1; i <= n; ++i) {
        rumo::ResultRecord r;
        r.source = rumo::RESULT_LINEAR;
        r.case_nr = 1;
        r.kind = rumo::RESULT_NODE;
        r.obj = i;
        rumo::KnotRecord k;
        k.nr = i;
        k.res_first[rumo::RES_EVLB] = dbm_put(rumo::CHAP_EVLB, 0, &r);
        dbm_put(rumo::CHAP_KNOT, i, &k);
    }
    for (int i = 1; i <= n; ++i) {
        rumo::ResultRecord r;
        r.source = rumo::RESULT_LINEAR;
        r.case_nr = 1;
        r.kind = rumo::RESULT_COUPLING;
        r.obj = i;
        rumo::KoppRecord c;
        c.nr = i;
        c.res_first[rumo::RES_EVLB] = dbm_put(rumo::CHAP_EVLB, 0, &r);
        dbm_put(rumo::CHAP_KOPP, i, &c);
    }
    dbm_sort(rumo::CHAP_KNOT, "pack");
    dbm_sort(rumo::CHAP_KOPP, "pack");
}

int count_rows(int, int, int, int rows, const int*, const double*, double) {
    return rows;
}

void BM_NodesOneByOne(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    build(n);
    for (auto _ : state) {
        long long rows = 0;
        for (int nr = 1; nr <= n; ++nr)
            rows += rumo::result_iter_nodes(rumo::RESULTS_LB, 1, nr, 0, count_rows);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["objects"] = n;
}

void BM_CouplingsOneByOne(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    build(n);
    for (auto _ : state) {
        long long rows = 0;
        for (int nr = 1; nr <= n; ++nr)
            rows += rumo::result_iter_couplings(rumo::RESULTS_LB, 1, nr, 0, count_rows);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["objects"] = n;
}

void BM_NodesAllAtOnce(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    build(n);
    for (auto _ : state) {
        long long rows = 0;
        rumo::result_iter_nodes(rumo::RESULTS_LB, 1, 0, 0,
                                [&rows](int, int, int, int r, const int*, const double*, double) {
                                    rows += r;
                                    return 0;
                                });
        benchmark::DoNotOptimize(rows);
    }
    state.counters["objects"] = n;
}

}  // namespace

BENCHMARK(BM_NodesOneByOne)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CouplingsOneByOne)
    ->Arg(1000)
    ->Arg(1600)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodesAllAtOnce)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
