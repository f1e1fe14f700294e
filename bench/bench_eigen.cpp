// Time and peak memory of the eigenvalue solver on generated plane frames of growing size: a grid
// of 20 bays and as many storeys as the node count asks for, fixed at the base, a lumped mass in
// x and z at every other node, numbered storey by storey (the order the renumbering gives such a
// frame). The first 10 and the first 50 modes, in the skyline form and in the band form of the
// stiffness.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bench/heap_peak.h"
#include "engine/eigen_solver.h"

namespace {

constexpr int BAYS = 20;
constexpr int PER_STOREY = BAYS + 1;

struct Frame {
    rumo::Skyline k;
    std::vector<double> mass;
};

// Stiffness of a plane frame member (EA, EI, length) in the DOFs (axial, transverse, rotation)
// of its two ends.
void member_matrix(double ea, double ei, double l, double out[6][6]) {
    const double a = ea / l, b = 12 * ei / (l * l * l), c = 6 * ei / (l * l), d = 4 * ei / l,
                 e = 2 * ei / l;
    const double m[6][6] = {{a, 0, 0, -a, 0, 0}, {0, b, c, 0, -b, c},   {0, c, d, 0, -c, e},
                            {-a, 0, 0, a, 0, 0}, {0, -b, -c, 0, b, -c}, {0, c, e, 0, -c, d}};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) out[i][j] = m[i][j];
}

Frame build(int nodes) {
    const int storeys = std::max(nodes / PER_STOREY, 2);
    const int n = storeys * PER_STOREY;
    const int neq = 3 * n;
    Frame f;
    f.k.neq = neq;
    // Every column reaches back to the node one storey below (or its left neighbour).
    f.k.maxa.assign(static_cast<size_t>(neq + 1), 0);
    for (int i = 0; i < neq; ++i) {
        const int node = i / 3;
        const int first = std::max(node - PER_STOREY, 0) * 3;
        f.k.maxa[static_cast<size_t>(i + 1)] = f.k.maxa[static_cast<size_t>(i)] + (i - first) + 1;
    }
    f.k.a.assign(static_cast<size_t>(f.k.maxa[static_cast<size_t>(neq)]), 0.0);
    f.mass.assign(static_cast<size_t>(neq), 0.0);
    auto add = [&f](int na, int nb, const int map[3], double ea, double ei, double l) {
        double m[6][6];
        member_matrix(ea, ei, l, m);
        int eq[6];
        for (int k = 0; k < 3; ++k) {
            eq[k] = 3 * na + map[k];
            eq[3 + k] = 3 * nb + map[k];
        }
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                if (eq[i] <= eq[j]) f.k.at(eq[i], eq[j]) += m[i][j];
    };
    const int beam_map[3] = {0, 1, 2};    // ux axial, uz transverse, ry
    const int column_map[3] = {1, 0, 2};  // uz axial, ux transverse, ry
    for (int s = 0; s < storeys; ++s)
        for (int b = 0; b < PER_STOREY; ++b) {
            const int node = s * PER_STOREY + b;
            if (s == 0) {
                for (int k = 0; k < 3; ++k) f.k.at(3 * node + k, 3 * node + k) += 1e15;
            } else {
                add(node - PER_STOREY, node, column_map, 2.1e6, 1.7e4, 3.0);
                f.mass[static_cast<size_t>(3 * node)] = 2.0;
                f.mass[static_cast<size_t>(3 * node + 1)] = 2.0;
            }
            if (b > 0) add(node - 1, node, beam_map, 2.1e6, 3.5e4, 6.0);
        }
    return f;
}

void BM_EigenModes(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    const int modes = static_cast<int>(state.range(1));
    const Frame frame = build(nodes);
    long long peak = 0;
    rumo::EigenSolution s;
    int rc = 0;
    for (auto _ : state) {
        rumo::Skyline k = frame.k;  // the solve factorises it
        const long long base = rumo::bench::heap_peak_start();
        rc = rumo::eigen_subspace_solve(k, frame.mass, modes, s);
        benchmark::DoNotOptimize(s.values.data());
        peak = std::max(peak, rumo::bench::heap_peak_since(base));
    }
    state.counters["nodes"] = static_cast<double>(frame.k.neq / 3);
    state.counters["skyline_MB"] = static_cast<double>(frame.k.a.size()) * 8 / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["passes"] = s.passes;
    state.counters["subspace"] = s.subspace;
    state.counters["ok"] = rc == 0 ? 1 : 0;
}

// The same frames in the band form: factorised in blocks, all vectors of a pass solved at once,
// the check at a shift assembled into the same band.
void BM_EigenModesBand(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    const int modes = static_cast<int>(state.range(1));
    const Frame frame = build(nodes);
    const rumo::Skyline& sky = frame.k;
    int w = 1;
    for (int j = 0; j < sky.neq; ++j)
        w = std::max(w, sky.maxa[static_cast<size_t>(j + 1)] - sky.maxa[static_cast<size_t>(j)]);
    auto assemble = [&sky, w](double* a, double shift, const std::vector<double>* mass) {
        for (int j = 0; j < sky.neq; ++j) {
            const int h = sky.maxa[static_cast<size_t>(j + 1)] - sky.maxa[static_cast<size_t>(j)];
            for (int i = j - h + 1; i <= j; ++i)
                a[static_cast<size_t>(i) * w + static_cast<size_t>(j - i)] =
                    sky.a[static_cast<size_t>(sky.maxa[static_cast<size_t>(j)] + j - i)];
        }
        if (mass != nullptr)
            for (int i = 0; i < sky.neq; ++i)
                a[static_cast<size_t>(i) * w] -= shift * (*mass)[static_cast<size_t>(i)];
    };
    long long peak = 0;
    rumo::EigenSolution s;
    int rc = 0;
    for (auto _ : state) {
        const long long base = rumo::bench::heap_peak_start();
        std::vector<double> band(static_cast<size_t>(sky.neq) * static_cast<size_t>(w));
        rumo::EigenBand k(sky.neq, w, band.data(), assemble);
        rc = rumo::eigen_subspace_solve(k, frame.mass, modes, s);
        benchmark::DoNotOptimize(s.values.data());
        peak = std::max(peak, rumo::bench::heap_peak_since(base));
    }
    state.counters["nodes"] = static_cast<double>(sky.neq / 3);
    state.counters["band_MB"] = static_cast<double>(sky.neq) * w * 8 / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["passes"] = s.passes;
    state.counters["subspace"] = s.subspace;
    state.counters["ok"] = rc == 0 ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_EigenModesBand)
    ->ArgsProduct({{1000, 5000, 20000, 50000}, {10, 50}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_EigenModes)
    ->ArgsProduct({{1000, 5000, 20000, 50000}, {10, 50}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
