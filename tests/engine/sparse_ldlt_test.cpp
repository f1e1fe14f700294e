// The sparse LDL^T against dense LAPACK on small frames of node couplings: solutions, Sturm
// counts at shifts, equations without stiffness, threads, refactorisation and cancelling.
#include "engine/sparse_ldlt.h"

#include <gtest/gtest.h>
#include <lapacke.h>
#include <metis.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace rumo::sparse_ldlt_test {
namespace {

enum class Shape { Grid, Chain, Star, Pieces, Isolated };

struct FrameCase {
    const char* name;
    Shape shape;
    int nx, ny, nz;  // grid sizes; chain and star use nx nodes
    int f;
    int loose;  // every loose-th node is coupled to nothing, and its first equation inside coupled
                // nodes has no stiffness at all (0: none)
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

std::string case_name(const ::testing::TestParamInfo<FrameCase>& info) {
    return info.param.name;
}

// A frame: node couplings with random symmetric positive definite 2f x 2f element matrices,
// springs to ground on some equations, a dense copy of the whole matrix and a positive diagonal
// mass (0 on equations without stiffness).
struct Frame {
    struct Entry {
        int r, c;
        double v;
    };
    int nodes = 0, f = 1, neq = 0;
    std::vector<std::array<int, 2>> pairs;
    bool dense_copy = true;      // else the matrix is kept as entries, for frames too large
    std::vector<double> dense;   // neq x neq, row-major
    std::vector<Entry> entries;  // both triangles, duplicates summed
    std::vector<double> mass;
    std::vector<char> loose;  // equation without stiffness
    SparseLdlt ldlt;

    double& at(int r, int c) { return dense[static_cast<size_t>(r) * neq + c]; }
    void add(int r, int c, double v) {
        if (dense_copy)
            at(r, c) += v;
        else
            entries.push_back({r, c, v});
    }
};

void couple_grid(Frame& fr, int x0, int nx, int ny, int nz) {
    auto id = [&](int i, int j, int k) { return x0 + (k * ny + j) * nx + i; };
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                if (i + 1 < nx) fr.pairs.push_back({id(i, j, k), id(i + 1, j, k)});
                if (j + 1 < ny) fr.pairs.push_back({id(i, j + 1, k), id(i, j, k)});
                if (k + 1 < nz) fr.pairs.push_back({id(i, j, k), id(i, j, k + 1)});
            }
}

// Builds the couplings of a case, analyses them and assembles the same matrix twice: through
// add_block into the sparse matrix (each coupling given in either order, straight out of the
// element matrix with its row stride) and into the dense copy.
// `reversed`: eliminate the nodes in reverse numbering, given by the caller.
void build(Frame& fr, const FrameCase& c, unsigned seed, bool reversed = false) {
    fr.f = c.f;
    switch (c.shape) {
        case Shape::Grid:
            fr.nodes = c.nx * c.ny * c.nz;
            couple_grid(fr, 0, c.nx, c.ny, c.nz);
            break;
        case Shape::Chain:
            fr.nodes = c.nx;
            for (int i = 0; i + 1 < c.nx; ++i) fr.pairs.push_back({i + 1, i});
            // Duplicates and a node coupled with itself are allowed.
            fr.pairs.push_back({1, 0});
            fr.pairs.push_back({0, 1});
            fr.pairs.push_back({2, 2});
            break;
        case Shape::Star:
            fr.nodes = c.nx;
            for (int i = 1; i < c.nx; ++i) fr.pairs.push_back({0, i});
            break;
        case Shape::Pieces: {
            const int first = c.nx * c.ny * c.nz;
            fr.nodes = 2 * first + 3;
            couple_grid(fr, 0, c.nx, c.ny, c.nz);
            couple_grid(fr, first + 3, c.nx, c.ny, c.nz);
            break;
        }
        case Shape::Isolated:
            fr.nodes = c.nx;
            break;
    }
    const int f = fr.f;
    fr.neq = fr.nodes * f;
    if (fr.dense_copy) fr.dense.assign(static_cast<size_t>(fr.neq) * fr.neq, 0.0);
    fr.loose.assign(static_cast<size_t>(fr.neq), 0);
    std::vector<char> coupled(static_cast<size_t>(fr.nodes), 0);
    for (const auto& p : fr.pairs)
        if (p[0] != p[1]) coupled[p[0]] = coupled[p[1]] = 1;
    if (c.loose > 0)
        for (int n = 0; n < fr.nodes; n += c.loose) {
            if (coupled[n]) {
                fr.loose[static_cast<size_t>(n) * f] = 1;
            } else {
                for (int k = 0; k < f; ++k) fr.loose[static_cast<size_t>(n) * f + k] = 1;
            }
        }
    auto dead = [&](int node, int k) { return fr.loose[static_cast<size_t>(node) * f + k] != 0; };

    if (reversed) {
        std::vector<int> order(static_cast<size_t>(fr.nodes));
        for (int i = 0; i < fr.nodes; ++i) order[static_cast<size_t>(i)] = fr.nodes - 1 - i;
        fr.ldlt.analyse(fr.nodes, f, fr.pairs, order);
    } else {
        fr.ldlt.analyse(fr.nodes, f, fr.pairs);
    }
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::bernoulli_distribution flip(0.5);
    const int e = 2 * f;
    std::vector<double> r(static_cast<size_t>(e) * e), ke(static_cast<size_t>(e) * e);
    for (const auto& p : fr.pairs) {
        if (p[0] == p[1]) continue;
        for (double& x : r) x = u(rng);
        for (int i = 0; i < e; ++i)
            for (int j = 0; j < e; ++j) {
                double s = i == j ? 0.5 : 0.0;
                for (int l = 0; l < e; ++l) s += r[i * e + l] * r[j * e + l] / e;
                ke[i * e + j] = s;
            }
        const int end[2] = {p[0], p[1]};
        for (int i = 0; i < e; ++i)
            for (int j = 0; j < e; ++j)
                if (dead(end[i / f], i % f) || dead(end[j / f], j % f)) ke[i * e + j] = 0.0;
        for (int i = 0; i < e; ++i)
            for (int j = 0; j < e; ++j)
                fr.add(end[i / f] * f + i % f, end[j / f] * f + j % f, ke[i * e + j]);
        fr.ldlt.add_block(p[0], p[0], ke.data(), e);
        fr.ldlt.add_block(p[1], p[1], ke.data() + f * e + f, e);
        if (flip(rng))
            fr.ldlt.add_block(p[0], p[1], ke.data() + f, e);
        else
            fr.ldlt.add_block(p[1], p[0], ke.data() + f * e, e);
    }
    // Springs to ground, so that the frame is fixed; nodes coupled to nothing get one on every
    // equation that has stiffness.
    for (int n = 0; n < fr.nodes; ++n)
        for (int k = 0; k < f; ++k) {
            const int q = n * f + k;
            if (dead(n, k) || (coupled[n] && n % 3 != 0)) continue;
            const double spring = 0.5 + 0.25 * (u(rng) + 1.0);
            fr.add(q, q, spring);
            fr.ldlt.add_diagonal(q, spring);
        }
    fr.mass.resize(static_cast<size_t>(fr.neq));
    for (int q = 0; q < fr.neq; ++q) fr.mass[q] = fr.loose[q] ? 0.0 : 0.5 + 0.5 * (u(rng) + 1.0);
}

// The equations with stiffness, and the dense matrix on them.
std::vector<int> live(const Frame& fr) {
    std::vector<int> q;
    for (int i = 0; i < fr.neq; ++i)
        if (!fr.loose[i]) q.push_back(i);
    return q;
}

std::vector<double> reduced(Frame& fr, const std::vector<int>& q) {
    const int n = static_cast<int>(q.size());
    std::vector<double> a(static_cast<size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[static_cast<size_t>(i) * n + j] = fr.at(q[i], q[j]);
    return a;
}

// Dense solution of K x = b for `width` vectors (stride `stride`), 0 on equations without
// stiffness.
std::vector<double> dense_solve(Frame& fr, const std::vector<double>& b, int width, int stride) {
    const std::vector<int> q = live(fr);
    const int n = static_cast<int>(q.size());
    std::vector<double> a = reduced(fr, q), x(static_cast<size_t>(n) * width);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < width; ++j)
            x[static_cast<size_t>(i) * width + j] = b[static_cast<size_t>(q[i]) * stride + j];
    EXPECT_EQ(LAPACKE_dposv(LAPACK_ROW_MAJOR, 'L', n, width, a.data(), n, x.data(), width), 0);
    std::vector<double> out(b.size(), 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < width; ++j)
            out[static_cast<size_t>(q[i]) * stride + j] = x[static_cast<size_t>(i) * width + j];
    return out;
}

// Eigenvalues of K x = lambda M x on the equations with stiffness, ascending.
std::vector<double> dense_eigenvalues(Frame& fr) {
    const std::vector<int> q = live(fr);
    const int n = static_cast<int>(q.size());
    std::vector<double> a = reduced(fr, q), w(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            a[static_cast<size_t>(i) * n + j] /= std::sqrt(fr.mass[q[i]] * fr.mass[q[j]]);
    EXPECT_EQ(LAPACKE_dsyev(LAPACK_ROW_MAJOR, 'N', 'L', n, a.data(), n, w.data()), 0);
    return w;
}

std::vector<double> right_sides(const Frame& fr, int stride, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> b(static_cast<size_t>(fr.neq) * stride);
    for (double& x : b) x = u(rng);
    return b;
}

// Largest difference over the largest value, on the first `width` of each `stride`.
double relative_difference(const std::vector<double>& x, const std::vector<double>& ref, int width,
                           int stride) {
    double diff = 0, size = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (static_cast<int>(i % stride) >= width) continue;
        diff = std::max(diff, std::fabs(x[i] - ref[i]));
        size = std::max(size, std::fabs(ref[i]));
    }
    return diff / size;
}

class SparseLdltFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(SparseLdltFrames, SolvesLikeDenseLapack) {
    Frame fr;
    build(fr, GetParam(), 11);
    for (int q = 0; q < fr.neq; q += 7) EXPECT_EQ(fr.ldlt.diagonal(q), fr.at(q, q)) << q;
    fr.ldlt.factorise(0.0, nullptr, 1);
    EXPECT_EQ(fr.ldlt.negatives(), 0);
    EXPECT_GT(fr.ldlt.smallest_pivot(), 0.0);
    const int e = fr.ldlt.smallest_pivot_equation();
    ASSERT_GE(e, 0);
    ASSERT_LT(e, fr.neq);
    EXPECT_FALSE(fr.loose[e]);

    const int width = 3, stride = 5;
    std::vector<double> x = right_sides(fr, stride, 5);
    const std::vector<double> b = x;
    fr.ldlt.solve(x.data(), width, stride, 1);
    const std::vector<double> ref = dense_solve(fr, b, width, stride);
    EXPECT_LT(relative_difference(x, ref, width, stride), 1e-10);
    for (int q = 0; q < fr.neq; ++q) {
        for (int j = width; j < stride; ++j)
            ASSERT_EQ(x[static_cast<size_t>(q) * stride + j],
                      b[static_cast<size_t>(q) * stride + j])
                << "the solve wrote beyond the width";
        if (!fr.loose[q]) continue;
        for (int j = 0; j < width; ++j)
            ASSERT_EQ(x[static_cast<size_t>(q) * stride + j], 0.0) << "equation " << q;
    }

    // The factor is sparse: at most the dense lower triangle, at least the lower triangle of A.
    const long long n = fr.neq;
    EXPECT_LE(fr.ldlt.factor_entries(), n * (n + 1) / 2);
    long long lower = 0;
    for (int r = 0; r < fr.neq; ++r)
        for (int c = 0; c <= r; ++c) lower += fr.at(r, c) != 0.0;
    EXPECT_GE(fr.ldlt.factor_entries(), lower);
    EXPECT_GE(fr.ldlt.bytes(), static_cast<size_t>(fr.ldlt.factor_entries()) * sizeof(double));
}

TEST_P(SparseLdltFrames, CountsEigenvaluesBelowShifts) {
    Frame fr;
    build(fr, GetParam(), 23);
    const std::vector<double> lambda = dense_eigenvalues(fr);
    const int n = static_cast<int>(lambda.size());
    ASSERT_GT(n, 3);
    // Shifts halfway between neighbouring eigenvalues, and one below the lowest.
    std::vector<int> below = {0, n / 3, (2 * n) / 3, n - 1};
    for (const int k : below) {
        const double shift = k == 0 ? 0.5 * lambda[0] : 0.5 * (lambda[k - 1] + lambda[k]);
        ASSERT_GT(lambda[k] - lambda[k == 0 ? 0 : k - 1], k == 0 ? -1.0 : 1e-9 * lambda[n - 1]);
        fr.ldlt.factorise(shift, fr.mass.data(), 1);
        EXPECT_EQ(fr.ldlt.negatives(), k) << "shift " << shift;
        if (k > 0) {
            EXPECT_LT(fr.ldlt.smallest_pivot(), 0.0);
            EXPECT_FALSE(fr.loose[fr.ldlt.smallest_pivot_equation()]);
        }
    }
    // Back at shift 0 the factor solves K again.
    fr.ldlt.factorise(0.0, nullptr, 1);
    EXPECT_EQ(fr.ldlt.negatives(), 0);
    std::vector<double> x = right_sides(fr, 2, 9);
    const std::vector<double> ref = dense_solve(fr, x, 2, 2);
    fr.ldlt.solve(x.data(), 2, 2, 1);
    EXPECT_LT(relative_difference(x, ref, 2, 2), 1e-10);
}

TEST_P(SparseLdltFrames, ThreadsAgreeAndRepeatBitwise) {
    Frame fr;
    build(fr, GetParam(), 31);
    const double shift = 0.3 * dense_eigenvalues(fr).back();
    auto run = [&](int threads) {
        fr.ldlt.factorise(shift, fr.mass.data(), threads);
        std::vector<double> x = right_sides(fr, 4, 3);
        fr.ldlt.solve(x.data(), 4, 4, threads);
        return std::make_pair(fr.ldlt.negatives(), x);
    };
    const auto one = run(1), one_again = run(1), four = run(4), four_again = run(4);
    EXPECT_EQ(one.second, one_again.second);
    EXPECT_EQ(four.second, four_again.second);
    EXPECT_EQ(one.first, four.first);
    EXPECT_LT(relative_difference(four.second, one.second, 4, 4), 1e-10);
    // The solve with one factor gives the same bits on any number of threads.
    for (const int threads : {1, 3}) {
        std::vector<double> x = right_sides(fr, 4, 3);
        fr.ldlt.solve(x.data(), 4, 4, threads);
        EXPECT_EQ(x, four.second) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SparseLdltFrames,
    ::testing::Values(FrameCase{"grid_f6", Shape::Grid, 4, 3, 3, 6, 0},
                      FrameCase{"grid_f3", Shape::Grid, 5, 4, 3, 3, 0},
                      FrameCase{"grid_f1", Shape::Grid, 7, 6, 5, 1, 0},
                      FrameCase{"tall_grid_f6", Shape::Grid, 3, 3, 10, 6, 0},
                      // Its top front is wider than one block of columns.
                      FrameCase{"wide_front_f6", Shape::Grid, 6, 6, 8, 6, 0},
                      FrameCase{"chain_f6", Shape::Chain, 30, 0, 0, 6, 0},
                      FrameCase{"short_chain_f3", Shape::Chain, 5, 0, 0, 3, 0},
                      FrameCase{"star_f3", Shape::Star, 26, 0, 0, 3, 0},
                      FrameCase{"small_star_f6", Shape::Star, 4, 0, 0, 6, 0},
                      FrameCase{"pieces_f6", Shape::Pieces, 3, 3, 2, 6, 0},
                      FrameCase{"pieces_loose_f3", Shape::Pieces, 4, 3, 2, 3, 4},
                      FrameCase{"grid_loose_f6", Shape::Grid, 4, 4, 2, 6, 5},
                      FrameCase{"chain_loose_f1", Shape::Chain, 40, 0, 0, 1, 6},
                      FrameCase{"no_couplings_f6", Shape::Isolated, 20, 0, 0, 6, 3}),
    case_name);

// A x - b over the largest b, for a frame kept as entries.
double residual(const Frame& fr, const std::vector<double>& x, const std::vector<double>& b,
                int width, int stride) {
    std::vector<double> ax(b.size(), 0.0);
    for (const Frame::Entry& e : fr.entries)
        for (int j = 0; j < width; ++j)
            ax[static_cast<size_t>(e.r) * stride + j] +=
                e.v * x[static_cast<size_t>(e.c) * stride + j];
    return relative_difference(ax, b, width, stride);
}

// Fronts of thousands of rows, which the solve takes by blocks of columns and chunks of rows that
// the threads share at the top of the tree: the solution satisfies the equations, with the same
// bits on any number of threads. Too large for a dense copy: checked by its residual.
TEST(SparseLdlt, LargeFrontsSolveOnAnyThreadsToTheSameBits) {
    Frame fr;
    fr.dense_copy = false;
    build(fr, FrameCase{"grid", Shape::Grid, 19, 19, 19, 6, 0}, 13);
    fr.ldlt.factorise(0.0, nullptr, 4);
    const int width = 5, stride = 7;
    const std::vector<double> b = right_sides(fr, stride, 21);
    std::vector<double> first;
    for (const int threads : {1, 2, 4}) {
        std::vector<double> x = b;
        fr.ldlt.solve(x.data(), width, stride, threads);
        EXPECT_LT(residual(fr, x, b, width, stride), 1e-10) << threads << " threads";
        for (int q = 0; q < fr.neq; q += 97)
            ASSERT_EQ(x[static_cast<size_t>(q) * stride + width],
                      b[static_cast<size_t>(q) * stride + width])
                << "the solve wrote beyond the width";
        if (first.empty())
            first = x;
        else
            EXPECT_EQ(x, first) << threads << " threads";
    }
}

// The blocks of the updates come back for the next factorisation: on one thread, where the order
// of the work is fixed, repeated factorisations take no further working memory.
TEST(SparseLdlt, RepeatedFactorisationsReuseTheirWorkingMemory) {
    Frame fr;
    fr.dense_copy = false;
    build(fr, FrameCase{"grid", Shape::Grid, 10, 10, 10, 6, 0}, 17);
    fr.ldlt.factorise(0.0, nullptr, 1);
    const size_t held = fr.ldlt.work_bytes();
    EXPECT_GT(held, 0u);
    for (const double shift : {1e-3, 0.0}) {
        fr.ldlt.factorise(shift, fr.mass.data(), 1);
        EXPECT_EQ(fr.ldlt.work_bytes(), held) << "shift " << shift;
    }
    const std::vector<double> b = right_sides(fr, 2, 4);
    std::vector<double> x = b;
    fr.ldlt.solve(x.data(), 2, 2, 1);
    EXPECT_LT(residual(fr, x, b, 2, 2), 1e-10);
}

// Working memory kept between factorisations: the update matrices' room, sized by the most they
// take at once, and the threads' buffers.
struct WorkCase {
    const char* name;
    FrameCase frame;
    int threads;
};

void PrintTo(const WorkCase& c, std::ostream* os) {
    *os << c.name;
}

class SparseLdltWork : public ::testing::TestWithParam<WorkCase> {};

// On grids of nodes the updates waiting for their parents take less than the factor does, even
// where they take most, on a cube; memory taken by the chunk (of 64 MB, say) would outweigh a
// small model's factor.
TEST_P(SparseLdltWork, KeepsLessWorkingMemoryThanTheFactor) {
    Frame fr;
    fr.dense_copy = false;
    build(fr, GetParam().frame, 23);
    fr.ldlt.factorise(0.0, nullptr, GetParam().threads);
    const double factor_bytes = 8.0 * static_cast<double>(fr.ldlt.factor_entries());
    EXPECT_GT(fr.ldlt.work_bytes(), 0u);
    EXPECT_LT(static_cast<double>(fr.ldlt.work_bytes()), factor_bytes);
}

// Given back, the working memory is gone while the factor still solves; the next factorisation
// takes it again and gives the same bits as before.
TEST_P(SparseLdltWork, ReleasedWorkingMemoryIsTakenAgainToTheSameBits) {
    Frame fr;
    fr.dense_copy = false;
    build(fr, GetParam().frame, 29);
    const int threads = GetParam().threads;
    const std::vector<double> b = right_sides(fr, 3, 6);
    auto solved = [&] {
        std::vector<double> x = b;
        fr.ldlt.solve(x.data(), 3, 3, threads);
        return x;
    };
    fr.ldlt.factorise(0.0, nullptr, threads);
    const size_t held = fr.ldlt.work_bytes();
    const std::vector<double> first = solved();
    EXPECT_LT(residual(fr, first, b, 3, 3), 1e-10);
    fr.ldlt.release_work();
    EXPECT_EQ(fr.ldlt.work_bytes(), 0u);
    EXPECT_EQ(solved(), first);
    fr.ldlt.factorise(0.0, nullptr, threads);
    // On several threads the buffers of each follow the subtrees it happened to run.
    if (threads == 1)
        EXPECT_EQ(fr.ldlt.work_bytes(), held);
    else
        EXPECT_GT(fr.ldlt.work_bytes(), 0u);
    EXPECT_EQ(solved(), first);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, SparseLdltWork,
    ::testing::Values(WorkCase{"cube_f6_1_thread", {"", Shape::Grid, 10, 10, 10, 6, 0}, 1},
                      WorkCase{"cube_f6_4_threads", {"", Shape::Grid, 10, 10, 10, 6, 0}, 4},
                      WorkCase{"tower_f6_1_thread", {"", Shape::Grid, 4, 4, 40, 6, 0}, 1},
                      WorkCase{"tower_f6_4_threads", {"", Shape::Grid, 4, 4, 40, 6, 0}, 4},
                      WorkCase{"cube_f3_3_threads", {"", Shape::Grid, 13, 12, 11, 3, 0}, 3}),
    [](const ::testing::TestParamInfo<WorkCase>& p) { return std::string(p.param.name); });

// The order, and with it every bit of the result, is the same from one analysis to the next.
TEST(SparseLdlt, AnalysisIsRepeatable) {
    const FrameCase c{"grid", Shape::Grid, 6, 5, 4, 6, 0};
    std::vector<double> first;
    for (int run = 0; run < 2; ++run) {
        Frame fr;
        build(fr, c, 5);
        fr.ldlt.factorise(0.0, nullptr, 1);
        std::vector<double> x = right_sides(fr, 3, 8);
        fr.ldlt.solve(x.data(), 3, 3, 1);
        if (run == 0)
            first = x;
        else
            EXPECT_EQ(x, first);
    }
}

// On a graph whose factorisation is large, the analysis tries further nested-dissection draws and
// keeps the cheapest: never more work than METIS's plain order, and the same order every time.
TEST(SparseLdlt, LargeGraphsKeepTheCheapestOrder) {
    Frame fr;
    fr.nodes = 20 * 20 * 20;
    couple_grid(fr, 0, 20, 20, 20);
    std::vector<idx_t> xadj(static_cast<size_t>(fr.nodes) + 1, 0), adj;
    std::vector<std::vector<idx_t>> near(static_cast<size_t>(fr.nodes));
    for (const auto& p : fr.pairs) {
        near[p[0]].push_back(p[1]);
        near[p[1]].push_back(p[0]);
    }
    for (int v = 0; v < fr.nodes; ++v) {
        adj.insert(adj.end(), near[v].begin(), near[v].end());
        xadj[v + 1] = static_cast<idx_t>(adj.size());
    }
    std::vector<idx_t> options(METIS_NOPTIONS), perm(fr.nodes), iperm(fr.nodes);
    METIS_SetDefaultOptions(options.data());
    options[METIS_OPTION_NUMBERING] = 0;
    options[METIS_OPTION_SEED] = 4711;
    idx_t n = fr.nodes;
    ASSERT_EQ(METIS_NodeND(&n, xadj.data(), adj.data(), nullptr, options.data(), perm.data(),
                           iperm.data()),
              METIS_OK);
    SparseLdlt plain, chosen, again;
    plain.analyse(fr.nodes, 6, fr.pairs, std::vector<int>(perm.begin(), perm.end()));
    chosen.analyse(fr.nodes, 6, fr.pairs);
    again.analyse(fr.nodes, 6, fr.pairs);
    ASSERT_GT(plain.factor_flops(), 2e10) << "too small to try other orders";
    EXPECT_LE(chosen.factor_flops(), plain.factor_flops());
    EXPECT_EQ(again.factor_flops(), chosen.factor_flops());
    EXPECT_EQ(again.factor_entries(), chosen.factor_entries());
}

// A factorisation cancelled from its progress report leaves the object fit for the next one.
TEST(SparseLdlt, CancelledFactorisationCanBeRepeated) {
    for (const int threads : {1, 4}) {
        Frame fr;
        build(fr, FrameCase{"grid", Shape::Grid, 5, 5, 5, 6, 0}, 41);
        int calls = 0;
        struct Cancel {};
        EXPECT_THROW(fr.ldlt.factorise(0.0, nullptr, threads,
                                       [&](long long done, long long total) {
                                           EXPECT_LE(done, total);
                                           if (++calls == 3) throw Cancel{};
                                       }),
                     Cancel);
        EXPECT_FALSE(fr.ldlt.factorised());
        if (threads > 1) fr.ldlt.release_work();
        long long last = -1, total = 0;
        fr.ldlt.factorise(0.0, nullptr, threads, [&](long long done, long long all) {
            EXPECT_GE(done, last);
            last = done;
            total = all;
        });
        EXPECT_EQ(last, total);
        std::vector<double> x = right_sides(fr, 1, 2);
        const std::vector<double> ref = dense_solve(fr, x, 1, 1);
        fr.ldlt.solve(x.data(), 1, 1, threads);
        EXPECT_LT(relative_difference(x, ref, 1, 1), 1e-10) << threads << " threads";
    }
}

// The caller's order in place of nested dissection: a star whose centre comes last has no fill.
TEST(SparseLdlt, CallersOrderSolvesLikeDense) {
    for (const FrameCase& c : {FrameCase{"star", Shape::Star, 30, 0, 0, 6, 0},
                               FrameCase{"grid", Shape::Grid, 4, 3, 5, 3, 7}}) {
        Frame fr;
        build(fr, c, 17, true);
        fr.ldlt.factorise(0.0, nullptr, 2);
        std::vector<double> x = right_sides(fr, 2, 4);
        const std::vector<double> ref = dense_solve(fr, x, 2, 2);
        fr.ldlt.solve(x.data(), 2, 2, 2);
        EXPECT_LT(relative_difference(x, ref, 2, 2), 1e-10) << c.name;
        if (c.shape == Shape::Star) {
            // Without fill: the leaves' blocks and the centre's triangle; a few zeros where small
            // supernodes were joined, far from the dense triangle the centre first would give.
            const long long f = c.f, leaves = c.nx - 1;
            const long long no_fill = leaves * (f * f + f * (f + 1) / 2) + f * (f + 1) / 2;
            EXPECT_GE(fr.ldlt.factor_entries(), no_fill);
            EXPECT_LE(fr.ldlt.factor_entries(), 2 * no_fill);
        }
    }
    SparseLdlt s;
    EXPECT_THROW(s.analyse(3, 1, {{0, 1}}, {0, 1}), std::invalid_argument);
    EXPECT_THROW(s.analyse(3, 1, {{0, 1}}, {0, 1, 1}), std::invalid_argument);
    EXPECT_THROW(s.analyse(3, 1, {{0, 1}}, {0, 1, 3}), std::invalid_argument);
}

TEST(SparseLdlt, RejectsBlocksOfUncoupledNodesAndBadInput) {
    SparseLdlt s;
    s.analyse(4, 2, {{0, 1}, {2, 1}});
    const double k[4] = {1, 2, 3, 4};
    EXPECT_NO_THROW(s.add_block(1, 0, k, 2));
    EXPECT_NO_THROW(s.add_block(1, 2, k, 2));
    EXPECT_NO_THROW(s.add_block(3, 3, k, 2));
    EXPECT_THROW(s.add_block(0, 2, k, 2), std::invalid_argument);
    EXPECT_THROW(s.add_block(3, 0, k, 2), std::invalid_argument);
    EXPECT_THROW(s.add_block(0, 4, k, 2), std::invalid_argument);
    EXPECT_THROW(s.add_diagonal(8, 1.0), std::invalid_argument);
    s.clear_values();
    s.add_block(1, 1, k, 2);
    s.add_diagonal(3, 0.5);
    EXPECT_EQ(s.diagonal(2), 1.0);
    EXPECT_EQ(s.diagonal(3), 4.5);
    EXPECT_EQ(s.diagonal(0), 0.0);
    EXPECT_THROW(s.analyse(3, 7, {}), std::invalid_argument);
    EXPECT_THROW(s.analyse(3, 2, {{0, 3}}), std::invalid_argument);
    s.analyse(0, 6, {});
    EXPECT_EQ(s.equations(), 0);
    s.factorise(0.0, nullptr, 4);
    EXPECT_EQ(s.negatives(), 0);
    EXPECT_EQ(s.smallest_pivot_equation(), -1);
}

}  // namespace
}  // namespace rumo::sparse_ldlt_test
