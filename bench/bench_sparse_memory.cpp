// Peak memory of the sparse LDL^T beside SuiteSparse CHOLMOD (supernodal, METIS's order, the same
// BLAS) on the same generated steel buildings: analyse, factorise and the solve of one vector, on
// 1 and 4 threads (CHOLMOD's threads are the BLAS's). Each case runs in a child process of its
// own, so that neither the allocator's cache nor the BLAS's buffers of an earlier case count: its
// peak is the growth of the resident set (VmHWM after clearing it, counted from the child's start,
// the way /usr/bin/time sees a program). The input the child is handed is not counted: the
// elements for ours, the assembled matrix (upper triangle, by columns) for CHOLMOD. The time is
// that of the factorisation alone. Built only where CHOLMOD is found.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <suitesparse/cholmod.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/steel_building.h"
#include "engine/band_solver.h"
#include "engine/sparse_ldlt.h"

namespace {

using rumo::bench::BuildingMatrix;

struct Shape {
    int nx, ny, nz;
};
// About 20,000 and 60,000 nodes, each as a wide block and as a tower.
constexpr Shape kShapes[] = {{20, 28, 36}, {14, 15, 96}, {35, 48, 36}, {25, 25, 96}};

// A field of /proc/self/status in kB.
long long status_kb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0) return std::stoll(line.substr(n + 1));
    return -1;
}

struct Outcome {
    double peak_mb = 0;    // growth of the resident set at its highest
    double seconds = 0;    // factorisation
    double factor_mb = 0;  // the factor's values
    double kept_mb = 0;    // working memory kept after the factorisation (ours)
    double residual = 0;   // |A x - b| / |b| of the solve, as a check
};

// Runs work() in a child process and hands back what it measured; the child's peak counts from
// its start, the allocator trimmed.
template <class Work>
Outcome in_child(const Work& work) {
    int fd[2];
    if (pipe(fd) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        malloc_trim(0);
        {
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";  // VmHWM := VmRSS
        }
        const long long base = status_kb("VmRSS:");
        Outcome o = work();
        o.peak_mb = static_cast<double>(status_kb("VmHWM:") - base) / 1024.0;
        const ssize_t written = write(fd[1], &o, sizeof o);
        _exit(written == sizeof o ? 0 : 1);
    }
    close(fd[1]);
    Outcome o;
    const ssize_t got = pid > 0 ? read(fd[0], &o, sizeof o) : 0;
    close(fd[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    if (got != sizeof o || !WIFEXITED(status) || WEXITSTATUS(status) != 0) o.peak_mb = -1;
    return o;
}

// A building and its matrix for CHOLMOD: the upper triangle by columns, duplicates summed.
struct Case {
    BuildingMatrix b;
    std::vector<int> col_start, row;
    std::vector<double> value;
};

Case& building(int shape) {
    static std::map<int, std::unique_ptr<Case>> cache;
    std::unique_ptr<Case>& c = cache[shape];
    if (c) return *c;
    c = std::make_unique<Case>();
    const Shape s = kShapes[shape];
    rumo::bench::fill_building(&c->b, s.nx, s.ny, s.nz);
    const int neq = c->b.neq;
    // Columns by node, each with its entries in a map from row.
    std::vector<std::map<int, double>> cols(static_cast<size_t>(neq));
    rumo::bench::add_building(c->b, [&](int na, int nb, const double* k, int ld) {
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                int r = na * 6 + i, col = nb * 6 + j;
                if (na == nb && r > col) continue;  // the lower triangle of a diagonal block
                if (r > col) std::swap(r, col);
                cols[static_cast<size_t>(col)][r] += k[i * ld + j];
            }
    });
    c->col_start.assign(1, 0);
    for (const auto& m : cols) {
        for (const auto& [r, v] : m) {
            c->row.push_back(r);
            c->value.push_back(v);
        }
        c->col_start.push_back(static_cast<int>(c->row.size()));
    }
    return *c;
}

// |A x - b| / |b| with A's upper triangle by columns.
double residual(const Case& c, const double* x, const double* b) {
    const size_t n = static_cast<size_t>(c.b.neq);
    std::vector<double> ax(n, 0.0);
    for (size_t j = 0; j < n; ++j)
        for (int p = c.col_start[j]; p < c.col_start[j + 1]; ++p) {
            const size_t i = static_cast<size_t>(c.row[static_cast<size_t>(p)]);
            const double v = c.value[static_cast<size_t>(p)];
            ax[i] += v * x[j];
            if (i != j) ax[j] += v * x[i];
        }
    double r = 0, s = 0;
    for (size_t i = 0; i < n; ++i) {
        r += (ax[i] - b[i]) * (ax[i] - b[i]);
        s += b[i] * b[i];
    }
    return std::sqrt(r / s);
}

std::vector<double> load(int neq) {
    std::vector<double> b(static_cast<size_t>(neq));
    for (size_t i = 0; i < b.size(); ++i) b[i] = 1.0 + 0.5 * std::sin(static_cast<double>(i));
    return b;
}

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

Outcome run_ours(const Case& c, int threads) {
    rumo::SparseLdlt s;
    s.analyse(c.b.nodes, 6, c.b.pairs);
    rumo::bench::add_building(
        c.b, [&](int na, int nb, const double* k, int ld) { s.add_block(na, nb, k, ld); });
    Outcome o;
    const auto t0 = std::chrono::steady_clock::now();
    s.factorise(0.0, nullptr, threads);
    o.seconds = since(t0);
    o.factor_mb = static_cast<double>(s.factor_entries()) * 8 / 1048576.0;
    o.kept_mb = static_cast<double>(s.work_bytes()) / 1048576.0;
    const std::vector<double> b = load(c.b.neq);
    std::vector<double> x = b;
    s.solve(x.data(), 1, 1, threads);
    o.residual = residual(c, x.data(), b.data());
    return o;
}

Outcome run_cholmod(const Case& c, int threads) {
    rumo::blas_set_threads(threads);
    cholmod_common cm;
    cholmod_start(&cm);
    cm.nmethods = 1;
    cm.method[0].ordering = CHOLMOD_METIS;
    cm.postorder = 1;
    cm.supernodal = CHOLMOD_SUPERNODAL;
    const int neq = c.b.neq;
    // The caller's matrix, shown to CHOLMOD in place.
    cholmod_sparse a{};
    a.nrow = a.ncol = static_cast<size_t>(neq);
    a.nzmax = c.row.size();
    a.p = const_cast<int*>(c.col_start.data());
    a.i = const_cast<int*>(c.row.data());
    a.x = const_cast<double*>(c.value.data());
    a.stype = 1;
    a.itype = CHOLMOD_INT;
    a.xtype = CHOLMOD_REAL;
    a.dtype = CHOLMOD_DOUBLE;
    a.sorted = 1;
    a.packed = 1;
    Outcome o;
    cholmod_factor* l = cholmod_analyze(&a, &cm);
    const auto t0 = std::chrono::steady_clock::now();
    cholmod_factorize(&a, l, &cm);
    o.seconds = since(t0);
    o.factor_mb = static_cast<double>(l->xsize) * 8 / 1048576.0;
    const std::vector<double> b = load(neq);
    cholmod_dense db{};
    db.nrow = static_cast<size_t>(neq);
    db.ncol = 1;
    db.nzmax = db.d = static_cast<size_t>(neq);
    db.x = const_cast<double*>(b.data());
    db.xtype = CHOLMOD_REAL;
    db.dtype = CHOLMOD_DOUBLE;
    cholmod_dense* x = cholmod_solve(CHOLMOD_A, l, &db, &cm);
    o.residual = residual(c, static_cast<const double*>(x->x), b.data());
    cholmod_free_dense(&x, &cm);
    cholmod_free_factor(&l, &cm);
    cholmod_finish(&cm);
    return o;
}

// CHOLMOD's peak per (shape, threads), for the ratio of ours when CHOLMOD's case ran first.
std::map<std::pair<int, int>, double>& cholmod_peaks() {
    static std::map<std::pair<int, int>, double> peaks;
    return peaks;
}

void report(benchmark::State& state, const Case& c, const Outcome& o) {
    const Shape s = kShapes[state.range(0)];
    char text[40];
    std::snprintf(text, sizeof text, "%dx%dx%d", s.nx, s.ny, s.nz);
    state.SetLabel(text);
    state.counters["nodes"] = c.b.nodes;
    state.counters["peak_MB"] = o.peak_mb;
    state.counters["factor_MB"] = o.factor_mb;
    state.counters["residual"] = o.residual;
}

void BM_CholmodPeak(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
    const Case& c = building(shape);
    Outcome o;
    for (auto _ : state) {
        o = in_child([&] { return run_cholmod(c, threads); });
        state.SetIterationTime(o.seconds);
    }
    cholmod_peaks()[{shape, threads}] = o.peak_mb;
    report(state, c, o);
}

void BM_SparseLdltPeak(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
    const Case& c = building(shape);
    Outcome o;
    for (auto _ : state) {
        o = in_child([&] { return run_ours(c, threads); });
        state.SetIterationTime(o.seconds);
    }
    report(state, c, o);
    state.counters["kept_MB"] = o.kept_mb;
    const auto it = cholmod_peaks().find({shape, threads});
    if (it != cholmod_peaks().end() && it->second > 0)
        state.counters["peak_vs_cholmod"] = o.peak_mb / it->second;
}

// Shapes 0, 1: about 20,000 nodes; 2, 3: about 60,000 (choose with --benchmark_filter).
void cases(benchmark::internal::Benchmark* b) {
    for (int shape = 0; shape < 4; ++shape)
        for (int threads : {1, 4}) b->Args({shape, threads});
}

}  // namespace

BENCHMARK(BM_CholmodPeak)
    ->Apply(cases)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_SparseLdltPeak)
    ->Apply(cases)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
