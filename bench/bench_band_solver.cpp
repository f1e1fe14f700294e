// The band solver on symmetric positive definite band matrices of growing size and half-bandwidth,
// beside LAPACK's banded Cholesky factorisation and solution (dpbtrf, dpbtrs) on the same matrix
// in the same run. BM_BandVsDpbtrf times both in each iteration and reports the speed ratio
// (dpbtrf time / our time; 1 means as fast). Our band layout (row r, column k - r) is LAPACK's
// lower band layout by columns, so both work on one copy of the data. BM_BandBlock sweeps the
// block size of the blocked factorisation.
#include <benchmark/benchmark.h>
#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "engine/band_solver.h"

namespace {

struct BandMatrix {
    int neq = 0, w = 0;
    std::vector<double> a, b;
    std::vector<rumo::EqRow> eq;
};

// Diagonally dominant, so positive definite; right-hand sides small enough for the solution
// check.
const BandMatrix& band_matrix(int neq, int w) {
    static std::vector<BandMatrix> cache;
    for (const BandMatrix& m : cache)
        if (m.neq == neq && m.w == w) return m;
    BandMatrix m;
    m.neq = neq;
    m.w = w;
    m.eq = rumo::band_full_profile(neq, w);
    m.a.assign(static_cast<size_t>(neq) * static_cast<size_t>(w), 0.0);
    std::mt19937 rng(static_cast<unsigned>(neq + w));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> row_sum(static_cast<size_t>(neq), 0.0);
    for (int r = 0; r < neq; ++r)
        for (int k = 1; k < w && r + k < neq; ++k) {
            const double v = u(rng);
            m.a[static_cast<size_t>(r) * w + k] = v;
            row_sum[static_cast<size_t>(r)] += std::fabs(v);
            row_sum[static_cast<size_t>(r + k)] += std::fabs(v);
        }
    for (int r = 0; r < neq; ++r)
        m.a[static_cast<size_t>(r) * w] = row_sum[static_cast<size_t>(r)] + 1.0;
    m.b.resize(static_cast<size_t>(neq));
    for (double& v : m.b) v = 0.1 * u(rng);
    cache.push_back(std::move(m));
    return cache.back();
}

void set_counters(benchmark::State& state, int neq, int w) {
    state.counters["neq"] = neq;
    state.counters["w"] = w;
    // Multiplications and additions of the factorisation, about neq * w^2.
    state.counters["flops"] = benchmark::Counter(static_cast<double>(neq) * w * w,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void set_threads(int threads) {
    rumo::band_set_threads(threads);
#ifdef RUMO_OPENBLAS
    openblas_set_num_threads(threads);
#endif
}

// Our factorisation and solution of one right-hand side; seconds.
double ours(const BandMatrix& m, std::vector<double>& a, std::vector<double>& b,
            benchmark::State& state) {
    a = m.a;
    b = m.b;
    rumo::BandSystem s;
    s.neq = m.neq;
    s.w = m.w;
    s.a = a.data();
    s.b = b.data();
    s.m = 1;
    s.eq = m.eq.data();
    s.d = 6;
    s.sys_type = 3;
    int row = 0;
    const auto t0 = std::chrono::steady_clock::now();
    if (rumo::band_solve_system(s, 1, row) != rumo::BAND_SOLVED) state.SkipWithError("singular");
    benchmark::DoNotOptimize(b.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double lapack(const BandMatrix& m, std::vector<double>& a, std::vector<double>& b,
              benchmark::State& state) {
    a = m.a;
    b = m.b;
    const auto t0 = std::chrono::steady_clock::now();
    int info = LAPACKE_dpbtrf(LAPACK_COL_MAJOR, 'L', m.neq, m.w - 1, a.data(), m.w);
    if (info == 0)
        info = LAPACKE_dpbtrs(LAPACK_COL_MAJOR, 'L', m.neq, m.w - 1, 1, a.data(), m.w, b.data(),
                              m.neq);
    if (info != 0) state.SkipWithError("dpbtrf/dpbtrs failed");
    benchmark::DoNotOptimize(b.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Args: equations, half band, threads.
void BM_BandVsDpbtrf(benchmark::State& state) {
    const int neq = static_cast<int>(state.range(0)), w = static_cast<int>(state.range(1));
    const BandMatrix& m = band_matrix(neq, w);
    set_threads(static_cast<int>(state.range(2)));
    std::vector<double> a, b;
    double t_ours = 0, t_lapack = 0;
    for (auto _ : state) {
        const double t = ours(m, a, b, state);
        t_ours += t;
        t_lapack += lapack(m, a, b, state);
        state.SetIterationTime(t);
    }
    set_threads(0);
    set_counters(state, neq, w);
    state.counters["threads"] = static_cast<double>(state.range(2));
    state.counters["dpbtrf_s"] = t_lapack / static_cast<double>(state.iterations());
    state.counters["ratio"] = t_lapack / t_ours;
}

// Args: equations, half band, block size; one thread.
void BM_BandBlock(benchmark::State& state) {
    const int neq = static_cast<int>(state.range(0)), w = static_cast<int>(state.range(1));
    const BandMatrix& m = band_matrix(neq, w);
    set_threads(1);
    rumo::band_set_block(static_cast<int>(state.range(2)));
    std::vector<double> a, b;
    for (auto _ : state) state.SetIterationTime(ours(m, a, b, state));
    rumo::band_set_block(0);
    set_threads(0);
    set_counters(state, neq, w);
}

// Solves with a band factorised once (the eigen solver's use): blocks of `width` vectors.
// Args: equations, half band, vectors, threads.
void BM_BandSolveWidth(benchmark::State& state) {
    const int neq = static_cast<int>(state.range(0)), w = static_cast<int>(state.range(1)),
              width = static_cast<int>(state.range(2));
    const BandMatrix& m = band_matrix(neq, w);
    std::vector<double> a = m.a;
    rumo::band_factor_all(rumo::BandSystem{.neq = neq, .w = w, .a = a.data()});
    // The BLAS rests on one thread, as in the program; the solver takes its own threads.
    rumo::band_set_threads(static_cast<int>(state.range(3)));
    std::vector<double> b(static_cast<size_t>(neq) * static_cast<size_t>(width));
    for (auto _ : state) {
        for (size_t i = 0; i < b.size(); ++i) b[i] = m.b[i / static_cast<size_t>(width)];
        const auto t0 = std::chrono::steady_clock::now();
        rumo::band_solve_factored(
            rumo::BandSystem{.neq = neq, .w = w, .a = a.data(), .b = b.data(), .m = width}, width);
        benchmark::DoNotOptimize(b.data());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    rumo::band_set_threads(0);
    state.counters["vectors_per_s"] =
        benchmark::Counter(width, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["band_GB_per_s"] = benchmark::Counter(
        2.0 * 8.0 * neq * w / 1e9, benchmark::Counter::kIsIterationInvariantRate);
}

// The narrow band takes milliseconds, so it is repeated to average out the noise.
BENCHMARK(BM_BandVsDpbtrf)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->ArgsProduct({{12000}, {150}, {1, 4}});
BENCHMARK(BM_BandVsDpbtrf)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->ArgsProduct({{60000}, {600}, {1, 4}})
    ->ArgsProduct({{120000}, {1266}, {1, 4}});
BENCHMARK(BM_BandBlock)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->ArgsProduct({{24000}, {150, 600, 1266}, {16, 32, 64, 128}});

BENCHMARK(BM_BandSolveWidth)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->ArgsProduct({{120000}, {1266}, {1, 24, 100}, {1, 4}});

}  // namespace
