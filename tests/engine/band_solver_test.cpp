// The band solver against LAPACK's dense Cholesky solver on the same random symmetric positive
// definite matrices, on plain bands and on row profiles that vary along the band, and its
// judgement of singular, unstable and non-finite systems.
#include "engine/band_solver.h"

#include <gtest/gtest.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "store/messages.h"

namespace rumo {
namespace {

struct Problem {
    int neq = 0, w = 0, m = 1;
    std::vector<EqRow> eq;
    std::vector<double> band, rhs;
    std::vector<double> dense;  // neq x neq, row-major, both triangles

    BandSystem system(int d = 6, int sys_type = 3) {
        BandSystem s;
        s.neq = neq;
        s.w = w;
        s.a = band.data();
        s.b = rhs.data();
        s.m = m;
        s.eq = eq.data();
        s.d = d;
        s.sys_type = sys_type;
        return s;
    }
};

// A random symmetric matrix, diagonally dominant (so positive definite), with non-zeros only in
// the profile `eq`; a right-hand side of `m` columns.
Problem random_problem(int neq, int w, int m, std::vector<EqRow> eq, unsigned seed) {
    Problem p;
    p.neq = neq;
    p.w = w;
    p.m = m;
    p.eq = std::move(eq);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const size_t n = static_cast<size_t>(neq);
    p.dense.assign(n * n, 0.0);
    for (int r = 0; r < neq; ++r)
        for (int k = r + 1; k < p.eq[static_cast<size_t>(r)].last; ++k) {
            if (k - p.eq[static_cast<size_t>(k)].left > r) continue;  // outside column k's profile
            const double v = u(rng);
            p.dense[static_cast<size_t>(r) * n + static_cast<size_t>(k)] = v;
            p.dense[static_cast<size_t>(k) * n + static_cast<size_t>(r)] = v;
        }
    for (size_t r = 0; r < n; ++r) {
        double off = 0;
        for (size_t k = 0; k < n; ++k)
            if (k != r) off += std::fabs(p.dense[r * n + k]);
        p.dense[r * n + r] = off + 0.5 + std::fabs(u(rng));
    }
    p.band.assign(n * static_cast<size_t>(w), 0.0);
    for (int r = 0; r < neq; ++r)
        for (int k = r; k < std::min(neq, r + w); ++k)
            p.band[static_cast<size_t>(r * w + k - r)] =
                p.dense[static_cast<size_t>(r) * n + static_cast<size_t>(k)];
    p.rhs.resize(n * static_cast<size_t>(m));
    // Small enough that no value passes the rotation limit of the solution check.
    for (double& v : p.rhs) v = 0.1 * u(rng);
    return p;
}

// x of A x = b by LAPACK's dense Cholesky solver.
std::vector<double> dense_solution(const Problem& p) {
    std::vector<double> a = p.dense, b = p.rhs;
    const int info =
        LAPACKE_dposv(LAPACK_ROW_MAJOR, 'U', p.neq, p.m, a.data(), p.neq, b.data(), p.m);
    EXPECT_EQ(info, 0);
    return b;
}

// A row profile as the renumbering makes it: a node's rows reach as far as its farthest
// neighbour, and no row reaches less far than the row before it.
std::vector<EqRow> node_profile(int nodes, int d, int max_reach, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> reach(0, max_reach);
    std::vector<int> upper(static_cast<size_t>(nodes)), lower(static_cast<size_t>(nodes), 0);
    int carried = 0;
    for (int f = 0; f < nodes; ++f) {
        carried = std::max(carried - 1, std::min(reach(rng), nodes - 1 - f));
        upper[static_cast<size_t>(f)] = carried;
    }
    for (int f = 0; f < nodes; ++f)
        for (int g = 0; g < f; ++g)
            if (g + upper[static_cast<size_t>(g)] >= f) {
                lower[static_cast<size_t>(f)] = f - g;
                break;
            }
    std::vector<EqRow> eq(static_cast<size_t>(nodes * d));
    for (int p = 0; p < nodes; ++p)
        for (int j = 1; j <= d; ++j) {
            EqRow& e = eq[static_cast<size_t>(p * d + j - 1)];
            e.left = d * lower[static_cast<size_t>(p)] + j - 1;
            e.last = d * (p + 1 + upper[static_cast<size_t>(p)]);
            e.right = d * (upper[static_cast<size_t>(p)] + 1) - j + 1;
        }
    return eq;
}

// A row profile from a random node graph, as the renumbering stores it: a node's rows reach back
// to its farthest earlier neighbour, so the first columns go back and forth along the band, and
// forward as far as any row reaching back past them.
std::vector<EqRow> graph_profile(int nodes, int d, int max_reach, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> reach(1, max_reach), chance(0, 3);
    std::vector<int> lower(static_cast<size_t>(nodes), 0), high(static_cast<size_t>(nodes), 0);
    for (int g = 0; g + 1 < nodes; ++g) {
        // Each node joined to a later one, mostly the next, now and then a far one: as with the
        // reversed breadth-first numbering, some nodes have no earlier neighbour at all.
        const int f = chance(rng) == 0 ? std::min(nodes - 1, g + reach(rng)) : g + 1;
        lower[static_cast<size_t>(f)] = std::max(lower[static_cast<size_t>(f)], f - g);
        high[static_cast<size_t>(g)] = std::max(high[static_cast<size_t>(g)], f - g);
    }
    std::vector<EqRow> eq(static_cast<size_t>(nodes * d));
    int up = 0;
    for (int p = 0; p < nodes; ++p) {
        up = std::max(up - 1, high[static_cast<size_t>(p)]);
        for (int j = 1; j <= d; ++j) {
            EqRow& e = eq[static_cast<size_t>(p * d + j - 1)];
            e.left = d * lower[static_cast<size_t>(p)] + j - 1;
            e.last = d * (p + 1 + up);
            e.right = d * (up + 1) - j + 1;
        }
    }
    return eq;
}

// The first row after k whose profile reaches back to k; neq when none.
int first_user(const std::vector<EqRow>& eq, int k) {
    for (int i = k + 1; i < static_cast<int>(eq.size()); ++i)
        if (i - eq[static_cast<size_t>(i)].left <= k) return i;
    return static_cast<int>(eq.size());
}

int profile_width(const std::vector<EqRow>& eq) {
    int w = 0;
    for (const EqRow& e : eq) w = std::max(w, e.right);
    return w;
}

struct BandCase {
    const char* name;
    int neq, w, m;
    unsigned seed;
};

void PrintTo(const BandCase& row, std::ostream* os) {
    *os << row.name;
}

class RandomBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(RandomBand, MatchesDenseCholesky) {
    const BandCase c = GetParam();
    Problem p = random_problem(c.neq, c.w, c.m, band_full_profile(c.neq, c.w), c.seed);
    const std::vector<double> x = dense_solution(p);
    int row = -7;
    ASSERT_EQ(band_solve_system(p.system(), c.m, row), BAND_SOLVED);
    EXPECT_EQ(row, -7);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(p.rhs[i], x[i], 1e-12 * (1 + std::fabs(x[i])));
}

// The eigenvalue solver's use of the band: factorised whole, then solved for several vectors.
TEST_P(RandomBand, FactorOfTheEigenSolverMatchesDenseCholesky) {
    const BandCase c = GetParam();
    Problem p = random_problem(c.neq, c.w, c.m, band_full_profile(c.neq, c.w), c.seed);
    const std::vector<double> x = dense_solution(p);
    band_factor_all(p.system());
    band_solve_factored(p.system(), c.m);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(p.rhs[i], x[i], 1e-12 * (1 + std::fabs(x[i])));
}

// The factor that band_solve_system leaves in blocks serves the solves of band_solve_factored.
TEST_P(RandomBand, SolvesAgainWithTheFactorOfTheBandSolver) {
    const BandCase c = GetParam();
    Problem p = random_problem(c.neq, c.w, c.m, band_full_profile(c.neq, c.w), c.seed);
    const std::vector<double> x = dense_solution(p);
    const std::vector<double> b = p.rhs;
    int row = 0;
    ASSERT_EQ(band_solve_system(p.system(), 0, row), BAND_SOLVED);
    p.rhs = b;
    band_solve_factored(p.system(), c.m);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(p.rhs[i], x[i], 1e-12 * (1 + std::fabs(x[i])));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RandomBand,
    ::testing::Values(BandCase{"single", 1, 1, 1, 1}, BandCase{"diagonal", 12, 1, 2, 2},
                      BandCase{"narrow", 60, 4, 1, 3}, BandCase{"wide", 90, 30, 3, 4},
                      BandCase{"full", 40, 40, 2, 5}, BandCase{"wider_than_system", 10, 25, 1, 6},
                      BandCase{"many_columns", 200, 18, 7, 7}, BandCase{"blocked", 300, 70, 5, 8}),
    [](const auto& row) { return std::string(row.param.name); });

// Equations that nothing holds (row and column zero, the diagonal too) in the eigenvalue
// solver's factor: each gets 0 and takes no part, wherever it falls among the blocks, and the
// others get the solution of the system without them.
struct UnheldCase {
    const char* name;
    int neq, w, m;
    std::vector<int> unheld;
    int threads = 1;  // on a band this wide, threads share the products beyond each block
};

void PrintTo(const UnheldCase& row, std::ostream* os) {
    *os << row.name;
}

class UnheldEquations : public ::testing::TestWithParam<UnheldCase> {};

TEST_P(UnheldEquations, GetZeroAndTheRestSolvesAsWithoutThem) {
    const UnheldCase& c = GetParam();
    Problem p = random_problem(c.neq, c.w, c.m, band_full_profile(c.neq, c.w), 21);
    const size_t n = static_cast<size_t>(c.neq);
    std::vector<char> held(n, 1);
    for (int u : c.unheld) held[static_cast<size_t>(u)] = 0;
    for (int u : c.unheld)
        for (int k = std::max(0, u - c.w + 1); k <= u; ++k)
            for (int t = k; t < std::min(c.neq, k + c.w); ++t)
                if (k == u || t == u) p.band[static_cast<size_t>(k * c.w + t - k)] = 0.0;
    // The held equations alone, solved densely.
    std::vector<int> keep;
    for (int r = 0; r < c.neq; ++r)
        if (held[static_cast<size_t>(r)]) keep.push_back(r);
    Problem reduced;
    reduced.neq = static_cast<int>(keep.size());
    reduced.m = c.m;
    const size_t nk = keep.size();
    reduced.dense.resize(nk * nk);
    reduced.rhs.resize(nk * static_cast<size_t>(c.m));
    for (size_t i = 0; i < nk; ++i) {
        for (size_t j = 0; j < nk; ++j)
            reduced.dense[i * nk + j] = p.dense[static_cast<size_t>(keep[i]) * n + keep[j]];
        for (int q = 0; q < c.m; ++q)
            reduced.rhs[i * c.m + q] = p.rhs[static_cast<size_t>(keep[i]) * c.m + q];
    }
    const std::vector<double> x = dense_solution(reduced);

    band_factor_all(p.system());
    for (int u : c.unheld) EXPECT_EQ(p.band[static_cast<size_t>(u * c.w)], 0.0) << u;
    band_set_threads(c.threads);
    band_solve_factored(p.system(), c.m);
    band_set_threads(0);
    for (int u : c.unheld)
        for (int q = 0; q < c.m; ++q)
            EXPECT_EQ(p.rhs[static_cast<size_t>(u * c.m + q)], 0.0) << "equation " << u;
    for (size_t i = 0; i < nk; ++i)
        for (int q = 0; q < c.m; ++q) {
            const double e = x[i * c.m + q];
            EXPECT_NEAR(p.rhs[static_cast<size_t>(keep[i]) * c.m + q], e,
                        1e-12 * (1 + std::fabs(e)))
                << "equation " << keep[i] << ", vector " << q;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Places, UnheldEquations,
    ::testing::Values(UnheldCase{"narrow_band", 50, 6, 2, {0, 3, 49}},
                      UnheldCase{"inside_a_block", 300, 90, 3, {5, 140}},
                      UnheldCase{
                          "at_block_edges", 700, 300, 4, {0, 63, 64, 127, 128, 255, 256, 699}},
                      UnheldCase{"neighbours", 260, 200, 1, {100, 101, 102}},
                      UnheldCase{"band_shared_among_threads", 1200, 850, 13, {0, 640, 1199}, 4},
                      UnheldCase{"one_vector_on_three_threads", 1000, 900, 1, {63, 64, 998}, 3}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(BandSolver, NodeProfilesMatchDenseCholesky) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const int d = seed % 2 ? 6 : 3;
        const int nodes = 30;
        std::vector<EqRow> eq = node_profile(nodes, d, 5, seed);
        int w = 0;
        for (int r = 0; r < nodes * d; ++r) w = std::max(w, eq[static_cast<size_t>(r)].right);
        Problem p = random_problem(nodes * d, w, 2, eq, seed + 100);
        const std::vector<double> x = dense_solution(p);
        int row = -1;
        ASSERT_EQ(band_solve_system(p.system(d, d == 6 ? 3 : 1), 2, row), BAND_SOLVED) << seed;
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(p.rhs[i], x[i], 1e-12 * (1 + std::fabs(x[i]))) << seed;
    }
}

TEST(BandSolver, SolvesOnlyTheRequestedColumns) {
    Problem p = random_problem(20, 5, 3, band_full_profile(20, 5), 11);
    const std::vector<double> before = p.rhs;
    int row = -1;
    ASSERT_EQ(band_solve_system(p.system(), 2, row), BAND_SOLVED);
    for (int r = 0; r < 20; ++r)
        EXPECT_EQ(p.rhs[static_cast<size_t>(r * 3 + 2)], before[static_cast<size_t>(r * 3 + 2)]);
}

// Small systems written out by hand: a chain of springs with one spring left out, and so on.
Problem chain(int neq, int w, double diag, double off) {
    Problem p;
    p.neq = neq;
    p.w = w;
    p.eq = band_full_profile(neq, w);
    p.band.assign(static_cast<size_t>(neq * w), 0.0);
    for (int r = 0; r < neq; ++r) {
        p.band[static_cast<size_t>(r * w)] = diag;
        if (w > 1 && r + 1 < neq) p.band[static_cast<size_t>(r * w + 1)] = off;
    }
    p.rhs.assign(static_cast<size_t>(neq), 1.0);
    return p;
}

TEST(BandSolver, ZeroPivotNamesItsEquation) {
    Problem p = chain(9, 2, 4.0, -1.0);
    // Row 4 decoupled and without stiffness.
    p.band[3 * 2 + 1] = 0.0;
    p.band[4 * 2 + 0] = 0.0;
    p.band[4 * 2 + 1] = 0.0;
    int row = -1;
    EXPECT_EQ(band_solve_system(p.system(3, 1), 1, row), BAND_SINGULAR);
    EXPECT_EQ(row, 4);
}

TEST(BandSolver, SoftMechanismIsCaughtByTheDisplacementLimit) {
    // A pivot of 1e-9 passes the pivot test; 1 kN on it moves 1e9 m.
    Problem p = chain(6, 1, 1.0, 0.0);
    p.band[2] = 1e-9;
    int row = -1;
    EXPECT_EQ(band_solve_system(p.system(3, 1), 1, row), BAND_SINGULAR);
    EXPECT_EQ(row, 2);
}

TEST(BandSolver, RotationLimitHoldsOnlyForRotationEquations) {
    // Space frame: equations 0..2 translations, 3..5 rotations. 0.8 is accepted as a
    // translation and refused as a rotation.
    Problem p = chain(6, 1, 1.0, 0.0);
    p.rhs = {0.8, 0.8, 0.8, 0.1, 0.2, 0.3};
    int row = -1;
    EXPECT_EQ(band_solve_system(p.system(6, 3), 1, row), BAND_SOLVED);
    p = chain(6, 1, 1.0, 0.0);
    p.rhs = {0.8, 0.8, 0.8, 0.1, 0.8, 0.3};
    EXPECT_EQ(band_solve_system(p.system(6, 3), 1, row), BAND_SINGULAR);
    EXPECT_EQ(row, 4);
    // Plane frame: ux, uz, ry; only every third equation is a rotation.
    p = chain(6, 1, 1.0, 0.0);
    p.rhs = {0.8, 0.8, 0.1, 0.8, 0.8, 0.8};
    EXPECT_EQ(band_solve_system(p.system(3, 1), 1, row), BAND_SINGULAR);
    EXPECT_EQ(row, 5);
    // Grillage: uz, rx, ry.
    p = chain(3, 1, 1.0, 0.0);
    p.rhs = {0.8, 0.8, 0.1};
    EXPECT_EQ(band_solve_system(p.system(3, 2), 1, row), BAND_SINGULAR);
    EXPECT_EQ(row, 1);
}

TEST(BandSolver, NonFiniteValuesCountAsSingular) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    {
        Problem p = chain(6, 2, 4.0, -1.0);
        p.rhs[3] = nan;
        int row = -1;
        EXPECT_EQ(band_solve_system(p.system(3, 1), 1, row), BAND_SINGULAR);
    }
    {
        Problem p = chain(6, 2, 4.0, -1.0);
        p.band[2 * 2] = nan;  // pivot of row 2
        int row = -1;
        EXPECT_EQ(band_solve_system(p.system(3, 1), 1, row), BAND_SINGULAR);
        EXPECT_EQ(row, 2);
    }
    {
        Problem p = chain(6, 2, 4.0, -1.0);
        p.band[4 * 2 + 1] = inf;
        int row = -1;
        EXPECT_EQ(band_solve_system(p.system(3, 1), 1, row), BAND_SINGULAR);
    }
}

TEST(BandSolver, NegativePivotIsRefusedInTheBackSubstitution) {
    // The forward pass uses the negative pivot of row 1 to reduce row 2; the back substitution
    // then meets it and refuses the system.
    Problem p = chain(3, 2, 4.0, -1.0);
    p.band[1 * 2] = -4.0;
    int row = -1;
    EXPECT_EQ(band_solve_system(p.system(3, 1), 1, row), BAND_SINGULAR);
    EXPECT_EQ(row, 1);
}

TEST(BandSolver, ProfilesOutsideTheBandAreCut) {
    // A damaged table that claims reaches beyond the band and the system solves as the plain
    // band would.
    Problem p = random_problem(15, 4, 1, band_full_profile(15, 4), 21);
    const std::vector<double> x = dense_solution(p);
    for (EqRow& e : p.eq) {
        e.left += 3;
        e.last += 10;
        e.right += 10;
    }
    int row = -1;
    ASSERT_EQ(band_solve_system(p.system(), 1, row), BAND_SOLVED);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(p.rhs[i], x[i], 1e-12);
}

// The blocked factorisation (small blocks, so that small systems take it) against the dense
// solver, against the row-by-row pass for the singular place, and with 1 and 4 BLAS threads.
struct BlockedCase {
    const char* name;
    int neq, w, m, block;
    int rows;          // 0 plain band, 1 node profile, 2 node graph profile (w from the profile)
    int zero_row;      // row and column cleared, pivot zero; -1 for none
    int negative_row;  // diagonal made negative (still dominant); -1 for none
    int code, row;     // expected outcome; row only when singular
};

void PrintTo(const BlockedCase& row, std::ostream* os) {
    *os << row.name;
}

class BlockedBand : public ::testing::TestWithParam<BlockedCase> {};

struct Outcome {
    int code = 0, row = -1;
    std::vector<double> x;
};

Outcome solve_with(Problem p, int m, int block, int threads) {
    band_set_block(block);
    band_set_threads(threads);
    Outcome o;
    o.code = band_solve_system(p.system(), m, o.row);
    o.x = p.rhs;
    band_set_block(0);
    band_set_threads(0);
    return o;
}

TEST_P(BlockedBand, AgreesAcrossThreadsAndWithTheRowPass) {
    const BlockedCase c = GetParam();
    const std::vector<EqRow> eq = c.rows == 1   ? node_profile(c.neq / 6, 6, c.w / 6 - 1, 31)
                                  : c.rows == 2 ? graph_profile(c.neq / 6, 6, c.w / 6 - 1, 31)
                                                : band_full_profile(c.neq, c.w);
    const int w = c.rows == 2 ? profile_width(eq) : c.w;
    Problem p = random_problem(c.neq, w, c.m, eq, 17);
    if (c.zero_row >= 0) {
        const int z = c.zero_row;
        for (int k = std::max(0, z - w + 1); k < z; ++k)
            p.band[static_cast<size_t>(k * w + z - k)] = 0.0;
        for (int t = 0; t < w; ++t) p.band[static_cast<size_t>(z * w + t)] = 0.0;
    }
    if (c.negative_row >= 0) {
        double& d = p.band[static_cast<size_t>(c.negative_row * w)];
        d = -d;
    }
    const Outcome one = solve_with(p, c.m, c.block, 1);
    const Outcome four = solve_with(p, c.m, c.block, 4);
    const Outcome again = solve_with(p, c.m, c.block, 1);
    const Outcome rows = solve_with(p, c.m, c.neq + w, 1);
    EXPECT_EQ(one.code, c.code);
    EXPECT_EQ(four.code, c.code);
    EXPECT_EQ(rows.code, c.code);
    if (c.code == BAND_SINGULAR) {
        EXPECT_EQ(one.row, c.row);
        EXPECT_EQ(four.row, c.row);
        EXPECT_EQ(rows.row, c.row);
        return;
    }
    // One thread: the same bits every run.
    EXPECT_EQ(std::memcmp(again.x.data(), one.x.data(), one.x.size() * sizeof(double)), 0);
    const std::vector<double> x = dense_solution(p);
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(one.x[i], x[i], 1e-12 * (1 + std::fabs(x[i])));
        EXPECT_NEAR(four.x[i], one.x[i], 1e-12 * std::fabs(one.x[i]));
    }
}

TEST(BlockedBand, ReportsTheVanishingPivotTheRowPassMeetsFirst) {
    // Two vanishing pivots on a graph profile: the lower one is first needed by a row further
    // down than the higher one, so the row-by-row pass stops at the higher one.
    const std::vector<EqRow> eq = graph_profile(200, 6, 20, 5);
    const int neq = static_cast<int>(eq.size());
    int z1 = -1, z2 = -1;
    for (int a = 0; a < neq && z2 < 0; ++a) {
        const int ua = first_user(eq, a);
        if (ua >= neq) continue;
        for (int c = a + 1; c < ua; ++c)
            if (first_user(eq, c) < ua) {
                z1 = a;
                z2 = c;
                break;
            }
    }
    ASSERT_GE(z2, 0) << "profile without the pair";
    Problem p = random_problem(neq, profile_width(eq), 1, eq, 3);
    for (int z : {z1, z2}) {
        for (int k = std::max(0, z - p.w + 1); k < z; ++k)
            p.band[static_cast<size_t>(k * p.w + z - k)] = 0.0;
        for (int t = 0; t < p.w; ++t) p.band[static_cast<size_t>(z * p.w + t)] = 0.0;
    }
    for (int threads : {1, 4}) {
        const Outcome o = solve_with(p, 1, 8, threads);
        EXPECT_EQ(o.code, BAND_SINGULAR);
        EXPECT_EQ(o.row, z2) << threads << " threads";
    }
    const Outcome rows = solve_with(p, 1, neq + p.w, 1);
    EXPECT_EQ(rows.row, z2);
}

// Asks for a cancel once the progress reaches a given percentage.
class CancelFrom final : public ProgressSink {
  public:
    explicit CancelFrom(int percent) : percent_(percent) {}
    void set_position(int percent) override {
        positions.push_back(percent);
        if (percent >= percent_) status_out(STATUS_CANCEL);
    }
    std::vector<int> positions;

  private:
    int percent_;
};

TEST(BlockedBand, ACancelEndsTheFactorisationBetweenBlocks) {
    Problem p = random_problem(1200, 40, 1, band_full_profile(1200, 40), 9);
    band_set_block(8);
    CancelFrom progress(20);
    status_attach(nullptr, &progress);
    int code = -1;
    try {
        int row = -1;
        band_solve_system(p.system(), 1, row);
    } catch (const WorkerAbort& e) {
        code = e.exit_code();
    }
    std::vector<int> positions = progress.positions;
    if (!positions.empty() && positions.back() == 0) positions.pop_back();  // the cancel resets it
    status_attach(nullptr, nullptr);
    status_cancel_reset();
    band_set_block(0);
    EXPECT_EQ(code, WORKER_CANCELLED);
    // The forward pass is the first half of the progress: it went up in steps and stopped there.
    ASSERT_FALSE(positions.empty());
    EXPECT_GE(positions.back(), 20);
    EXPECT_LT(positions.back(), 50);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GT(positions.size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockedBand,
    ::testing::Values(
        BlockedCase{"plain", 300, 40, 3, 8, 0, -1, -1, BAND_SOLVED, 0},
        BlockedCase{"block_not_dividing", 301, 37, 1, 7, 0, -1, -1, BAND_SOLVED, 0},
        BlockedCase{"threaded_size", 1200, 480, 4, 32, 0, -1, -1, BAND_SOLVED, 0},
        // The default block, which grows on several threads.
        BlockedCase{"default_block_wide_band", 1000, 850, 2, 0, 0, -1, -1, BAND_SOLVED, 0},
        BlockedCase{"node_profile", 600, 60, 2, 8, 1, -1, -1, BAND_SOLVED, 0},
        BlockedCase{"node_profile_one_rhs", 600, 60, 1, 8, 1, -1, -1, BAND_SOLVED, 0},
        BlockedCase{"graph_profile", 600, 60, 2, 8, 2, -1, -1, BAND_SOLVED, 0},
        BlockedCase{"graph_profile_one_rhs", 900, 90, 1, 8, 2, -1, -1, BAND_SOLVED, 0},
        BlockedCase{"graph_profile_zero_pivot", 600, 60, 1, 8, 2, 301, -1, BAND_SINGULAR, 301},
        BlockedCase{"zero_pivot", 300, 40, 1, 8, 0, 123, -1, BAND_SINGULAR, 123},
        BlockedCase{"zero_pivot_at_block_end", 300, 40, 1, 8, 0, 95, -1, BAND_SINGULAR, 95},
        BlockedCase{"negative_pivot", 300, 40, 1, 8, 0, -1, 150, BAND_SINGULAR, 150},
        BlockedCase{"negative_pivot_many_columns", 300, 40, 3, 8, 0, -1, 77, BAND_SINGULAR, 77}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace rumo
