// The stress searches over a model of 20,000 members: at one point of every member, the steel
// search on a rolled I (thin-walled, three checks at every stress point) and the timber search of
// the solid rectangle, for 10 load cases per member in per-case mode, as the per-member chapters of
// the document and the view's result pictures call them. Reports searches per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/stress_search.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"

namespace {

using namespace rumo;

constexpr int kMembers = 20000;
constexpr int kCases = 10;

// The internal forces of every member and case: N, Vy, Vz, Mx, My, Mz.
std::vector<double> member_forces() {
    std::vector<double> f(static_cast<size_t>(kMembers) * kCases * 6);
    for (size_t i = 0; i < f.size(); ++i) f[i] = 10.0 * std::sin(0.37 * static_cast<double>(i));
    return f;
}

template <class Search>
void run(benchmark::State& state, const SectionObject& shape, int iqt, const MateRecord& mate,
         Search search) {
    model_init(SYS_SPACE_FRAME);
    const int section = section_object_add(shape);
    QuerRecord quer;
    quer.IQT = iqt;
    quer.npro = 1;
    const std::vector<double> forces = member_forces();
    int cases[kCases];
    for (int j = 0; j < kCases; ++j) cases[j] = j + 1;
    StressHit hits[kCases];
    double sum = 0;
    for (auto _ : state) {
        for (int m = 0; m < kMembers; ++m) {
            search(1, section, quer, mate, kCases, cases,
                   forces.data() + static_cast<size_t>(m) * kCases * 6, hits);
            sum += hits[0].utilisation;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kMembers);
    TEQ_PRO_Delete(section);
    dbm_free_chapters();
}

void BM_SteelSearch(benchmark::State& state) {
    MateRecord m;
    m.kind = 101;
    m.gamma_m = 1.1;
    m.strength[0] = 235.0;
    m.extra3 = 0.5;
    run(state, make_rolled_i(30.0, 15.0, 0.71, 1.07, 1.5), IQT_THIN_WALLED, m,
        [](auto... a) { return stress_steel_parts(a..., nullptr); });
}

void BM_TimberSearch(benchmark::State& state) {
    MateRecord m;
    m.kind = 102;
    m.gamma_m = 1.3;
    m.strength[0] = 14.5;
    m.strength[1] = 21.0;
    m.strength[2] = 24.0;
    m.strength[3] = 4.0;
    m.extra1 = 0.5;
    m.extra3 = 0.7;
    m.service_class = 1;
    run(state, make_solid_rectangle(12.0, 24.0), 206, m,
        [](auto... a) { return stress_timber_rect(a..., nullptr); });
}

}  // namespace

BENCHMARK(BM_SteelSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimberSearch)->Unit(benchmark::kMillisecond);
