// The sparse LDL^T on generated steel buildings: a grid of nx x ny nodes a level and nz levels
// above a fixed base, beams in both directions on every level and columns between the levels,
// six equations a node. The two sizes have the same node count: a tall tower (14 x 15 x 96) and
// a wide block (20 x 28 x 36). Analyse (METIS's order, and for comparison one by geometric
// nested dissection), factorise on 1 and 4 threads, solve of 1, 12 and 24 vectors on 1 and 4
// threads, with the factor's entries, the bytes held and the working memory kept between
// factorisations; beside them the band factorisation (band_factor_all) of the same matrix
// numbered node by node, level by level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "bench/steel_building.h"
#include "engine/band_solver.h"
#include "engine/sparse_ldlt.h"

namespace {

using rumo::bench::BuildingMatrix;

struct Building : BuildingMatrix {
    rumo::SparseLdlt ldlt;
};

std::unique_ptr<Building> make_building(int nx, int ny, int nz) {
    auto b = std::make_unique<Building>();
    rumo::bench::fill_building(b.get(), nx, ny, nz);
    return b;
}

// Nested dissection by the geometry: each box of nodes is cut across its longest side in the
// middle, the halves first, the cutting plane of nodes last. A yardstick for METIS's order.
void geometric_order(const Building& b, int i0, int i1, int j0, int j1, int l0, int l1,
                     std::vector<int>& out) {
    const int di = i1 - i0, dj = j1 - j0, dl = l1 - l0;
    auto id = [&](int i, int j, int l) { return (l * b.ny + j) * b.nx + i; };
    if (di <= 0 || dj <= 0 || dl <= 0) return;
    if (std::max({di, dj, dl}) <= 2) {
        for (int l = l0; l < l1; ++l)
            for (int j = j0; j < j1; ++j)
                for (int i = i0; i < i1; ++i) out.push_back(id(i, j, l));
        return;
    }
    if (di >= dj && di >= dl) {
        const int m = i0 + di / 2;
        geometric_order(b, i0, m, j0, j1, l0, l1, out);
        geometric_order(b, m + 1, i1, j0, j1, l0, l1, out);
        geometric_order(b, m, m + 1, j0, j1, l0, l1, out);
    } else if (dj >= dl) {
        const int m = j0 + dj / 2;
        geometric_order(b, i0, i1, j0, m, l0, l1, out);
        geometric_order(b, i0, i1, m + 1, j1, l0, l1, out);
        geometric_order(b, i0, i1, m, m + 1, l0, l1, out);
    } else {
        const int m = l0 + dl / 2;
        geometric_order(b, i0, i1, j0, j1, l0, m, out);
        geometric_order(b, i0, i1, j0, j1, m + 1, l1, out);
        geometric_order(b, i0, i1, j0, j1, m, m + 1, out);
    }
}

void assemble(Building& b) {
    b.ldlt.clear_values();
    rumo::bench::add_building(
        b, [&](int na, int nb, const double* k, int ld) { b.ldlt.add_block(na, nb, k, ld); });
}

// The buildings, built and analysed once per size.
Building& building(int size) {
    static std::unique_ptr<Building> cache[2];
    if (!cache[size]) {
        cache[size] = size == 0 ? make_building(14, 15, 96) : make_building(20, 28, 36);
        cache[size]->ldlt.analyse(cache[size]->nodes, 6, cache[size]->pairs);
        assemble(*cache[size]);
    }
    return *cache[size];
}

void label(benchmark::State& state, const Building& b) {
    char text[32];
    std::snprintf(text, sizeof text, "%dx%dx%d", b.nx, b.ny, b.nz);
    state.SetLabel(text);
    state.counters["neq"] = b.neq;
}

// Times `solve` on `width` fresh random vectors per iteration.
template <class Solve>
void time_solves(benchmark::State& state, const Building& b, int width, Solve solve) {
    std::vector<double> v(static_cast<size_t>(b.neq) * static_cast<size_t>(width));
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (auto _ : state) {
        state.PauseTiming();
        for (double& x : v) x = u(rng);
        state.ResumeTiming();
        solve(v);
        benchmark::DoNotOptimize(v.data());
    }
}

void BM_SparseAnalyse(benchmark::State& state) {
    Building& b = building(static_cast<int>(state.range(0)));
    std::vector<int> order;
    if (state.range(1) == 1) geometric_order(b, 0, b.nx, 0, b.ny, 0, b.nz, order);
    rumo::SparseLdlt s;
    for (auto _ : state) s.analyse(b.nodes, 6, b.pairs, order);
    label(state, b);
    state.counters["supernodes"] = s.supernodes();
    state.counters["factor_entries"] = static_cast<double>(s.factor_entries());
    state.counters["factor_flops"] = s.factor_flops();
}

void BM_SparseFactorise(benchmark::State& state) {
    Building& b = building(static_cast<int>(state.range(0)));
    const int threads = static_cast<int>(state.range(1));
    b.ldlt.factorise(0.0, nullptr, 1);  // the factor's room taken once, outside the timing
    for (auto _ : state) b.ldlt.factorise(0.0, nullptr, threads);
    label(state, b);
    state.counters["negatives"] = b.ldlt.negatives();
    state.counters["smallest_pivot"] = b.ldlt.smallest_pivot();
    state.counters["factor_entries"] = static_cast<double>(b.ldlt.factor_entries());
    state.counters["bytes_MB"] = static_cast<double>(b.ldlt.bytes()) / 1e6;
    state.counters["work_MB"] = static_cast<double>(b.ldlt.work_bytes()) / 1e6;
    state.counters["factor_MB"] = static_cast<double>(b.ldlt.factor_entries()) * 8 / 1e6;
    state.counters["band_MB"] = static_cast<double>(b.neq) * b.w * 8 / 1e6;
    state.counters["GFlop/s"] =
        benchmark::Counter(b.ldlt.factor_flops() * 2e-9 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_SparseSolve(benchmark::State& state) {
    Building& b = building(static_cast<int>(state.range(0)));
    const int width = static_cast<int>(state.range(1));
    const int threads = static_cast<int>(state.range(2));
    if (!b.ldlt.factorised()) b.ldlt.factorise(0.0, nullptr, 4);
    time_solves(state, b, width,
                [&](std::vector<double>& v) { b.ldlt.solve(v.data(), width, width, threads); });
    label(state, b);
    state.counters["width"] = width;
    state.counters["threads"] = threads;
}

// The same matrix in a band, half width from the node numbering, for comparison.
void assemble_band(const Building& b, std::vector<double>& band) {
    const size_t w = static_cast<size_t>(b.w);
    std::fill(band.begin(), band.end(), 0.0);
    auto add = [&](int na, int nb, const double* k) {
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                const size_t r = static_cast<size_t>(na) * 6 + i,
                             c = static_cast<size_t>(nb) * 6 + j;
                if (c >= r) band[r * w + c - r] += k[i * 12 + j];
            }
    };
    for (size_t e = 0; e < b.pairs.size(); ++e) {
        const double* k = b.k[e].data();
        const int na = b.pairs[e][0], nb = b.pairs[e][1];
        add(na, na, k);
        add(na, nb, k + 6);
        add(nb, na, k + 6 * 12);
        add(nb, nb, k + 6 * 12 + 6);
    }
    for (const int n : b.grounded) add(n, n, b.ground.data() + 6 * 12 + 6);
}

void BM_BandFactorise(benchmark::State& state) {
    Building& b = building(static_cast<int>(state.range(0)));
    const int threads = static_cast<int>(state.range(1));
    std::vector<double> band(static_cast<size_t>(b.neq) * static_cast<size_t>(b.w));
    rumo::band_set_threads(threads);
    for (auto _ : state) {
        state.PauseTiming();
        assemble_band(b, band);
        state.ResumeTiming();
        rumo::band_factor_all(rumo::BandSystem{.neq = b.neq, .w = b.w, .a = band.data()});
        benchmark::DoNotOptimize(band.data());
    }
    rumo::band_set_threads(0);
    label(state, b);
    state.counters["w"] = b.w;
    state.counters["band_MB"] = static_cast<double>(b.neq) * b.w * 8 / 1e6;
}

void BM_BandSolve(benchmark::State& state) {
    Building& b = building(static_cast<int>(state.range(0)));
    const int width = static_cast<int>(state.range(1));
    const int threads = static_cast<int>(state.range(2));
    std::vector<double> band(static_cast<size_t>(b.neq) * static_cast<size_t>(b.w));
    assemble_band(b, band);
    rumo::band_set_threads(threads);
    rumo::band_factor_all(rumo::BandSystem{.neq = b.neq, .w = b.w, .a = band.data()});
    time_solves(state, b, width, [&](std::vector<double>& v) {
        rumo::band_solve_factored(
            rumo::BandSystem{.neq = b.neq, .w = b.w, .a = band.data(), .b = v.data(), .m = width},
            width);
    });
    rumo::band_set_threads(0);
    label(state, b);
    state.counters["width"] = width;
    state.counters["threads"] = threads;
}

}  // namespace

// Size 0: 14 x 15 x 96, size 1: 20 x 28 x 36.
BENCHMARK(BM_SparseAnalyse)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_SparseFactorise)
    ->ArgsProduct({{0, 1}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_SparseSolve)
    ->ArgsProduct({{0, 1}, {1, 12, 24}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_BandFactorise)
    ->ArgsProduct({{0}, {1, 4}})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_BandSolve)
    ->ArgsProduct({{0}, {1, 24}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
