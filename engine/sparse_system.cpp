#include "engine/sparse_system.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace rumo {
namespace {

// A pivot this small against its diagonal shows a system near a mechanism.
constexpr double PIVOT_RATIO_MIN = 1e-11;
// An equation this much less stiff than the system's median (a node rotation that nothing but
// member-end hinges hold) solves to what the rounding of its neighbours leaves, which depends on
// the order of elimination.
constexpr double DIAGONAL_SPREAD_MIN = 1e-12;

int g_static_mode = 0;
bool g_static_solved_sparse = false;

size_t idx(int i) {
    return static_cast<size_t>(i);
}

}  // namespace

double sparse_band_work(long long neq, int w) {
    const double width = std::max(w, 1);
    return 0.5 * static_cast<double>(neq) * width * width;
}

std::unique_ptr<SparseLdlt> sparse_choose(int mode, int nodes, int f,
                                          const std::vector<std::array<int, 2>>& pairs,
                                          int band_w) {
    if (mode < 0 || nodes <= 0 || f <= 0) return nullptr;
    const long long neq = static_cast<long long>(nodes) * f;
    const double band_work = sparse_band_work(neq, band_w);
    if (mode == 0 && band_work < SPARSE_MIN_BAND_WORK) return nullptr;
    try {
        auto k = std::make_unique<SparseLdlt>();
        k->analyse(nodes, f, pairs);
        const long long band = neq * std::max(band_w, 1);
        if (mode == 0 &&
            !(k->factor_entries() < band && k->factor_flops() < SPARSE_FLOP_SHARE * band_work))
            return nullptr;
        return k;
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::invalid_argument&) {
        // A numbering the graph does not fit: the band's checks name it.
        return nullptr;
    }
}

void sparse_add_matrix(SparseLdlt& k, const double* m, int size, int f, int a, int b) {
    const int count = size / f;
    const std::array<int, 2> node = {a, count > 1 ? b : -1};
    auto block = [&](int i, int j) { return m + idx(i * f * size + j * f); };
    for (int i = 0; i < count; ++i) {
        if (node[idx(i)] < 0) continue;
        k.add_block(node[idx(i)], node[idx(i)], block(i, i), size);
    }
    if (count < 2 || node[0] < 0 || node[1] < 0) return;
    if (node[0] != node[1]) {
        k.add_block(node[0], node[1], block(0, 1), size);
        return;
    }
    // Both ends on one node: the coupling blocks fold onto its diagonal block.
    std::array<double, 36> folded{};
    for (int r = 0; r < f; ++r)
        for (int c = 0; c < f; ++c)
            folded[idx(r * f + c)] =
                block(0, 1)[idx(r * size + c)] + block(1, 0)[idx(r * size + c)];
    k.add_block(node[0], node[0], folded.data(), f);
}

bool sparse_pivots_sound(const SparseLdlt& k, double min) {
    if (!(k.smallest_pivot() > min && k.smallest_pivot_ratio() > PIVOT_RATIO_MIN)) return false;
    const int neq = k.equations();
    if (neq == 0) return true;
    std::vector<double> diagonal(idx(neq));
    for (int r = 0; r < neq; ++r) diagonal[idx(r)] = std::fabs(k.diagonal(r));
    const double smallest = *std::min_element(diagonal.begin(), diagonal.end());
    std::nth_element(diagonal.begin(), diagonal.begin() + neq / 2, diagonal.end());
    return smallest > DIAGONAL_SPREAD_MIN * diagonal[idx(neq / 2)];
}

void calc_set_sparse(int mode) {
    g_static_mode = mode;
}

int calc_sparse_mode() {
    return g_static_mode;
}

bool calc_solved_sparse() {
    return g_static_solved_sparse;
}

void calc_note_solved_sparse(bool sparse) {
    g_static_solved_sparse = sparse;
}

}  // namespace rumo
