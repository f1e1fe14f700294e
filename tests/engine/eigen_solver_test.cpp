// The eigenvalue solver's numerical core (skyline LDL^T, generalized Jacobi, subspace iteration)
// against LAPACK's generalized symmetric solver on the same matrices.
#include <gtest/gtest.h>

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/eigen_solver.h"

namespace rumo::test {
namespace {

// Dense (row-major, symmetric) to skyline with the column heights of its nonzero profile.
Skyline to_skyline(const std::vector<double>& dense, int n) {
    Skyline s;
    s.neq = n;
    s.maxa.assign(static_cast<size_t>(n + 1), 0);
    for (int j = 0; j < n; ++j) {
        int top = j;
        for (int i = 0; i < j; ++i)
            if (dense[static_cast<size_t>(i * n + j)] != 0) {
                top = i;
                break;
            }
        s.maxa[static_cast<size_t>(j + 1)] = s.maxa[static_cast<size_t>(j)] + (j - top) + 1;
    }
    s.a.assign(static_cast<size_t>(s.maxa[static_cast<size_t>(n)]), 0.0);
    for (int j = 0; j < n; ++j)
        for (int i = j - (s.maxa[static_cast<size_t>(j + 1)] - s.maxa[static_cast<size_t>(j)] - 1);
             i <= j; ++i)
            s.at(i, j) = dense[static_cast<size_t>(i * n + j)];
    return s;
}

// Dense (row-major, symmetric) to the band form, the band just wide enough for its nonzeros. The
// band is the test's; the form assembles K - shift M into it from the dense matrix.
struct BandForm {
    int w = 1;
    std::vector<double> band;
    std::unique_ptr<EigenBand> k;
};

// `at_least`: the band's width when the nonzeros need less.
void to_band(const std::vector<double>& dense, int n, BandForm& f, int at_least = 1) {
    f.w = at_least;
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j)
            if (dense[static_cast<size_t>(i * n + j)] != 0) f.w = std::max(f.w, j - i + 1);
    f.band.assign(static_cast<size_t>(n * f.w), 0.0);
    const int w = f.w;
    auto assemble = [&dense, n, w](double* a, double shift, const std::vector<double>* mass) {
        for (int i = 0; i < n; ++i)
            for (int j = i; j < std::min(n, i + w); ++j)
                a[static_cast<size_t>(i * w + j - i)] = dense[static_cast<size_t>(i * n + j)];
        if (mass != nullptr)
            for (int i = 0; i < n; ++i)
                a[static_cast<size_t>(i * w)] -= shift * (*mass)[static_cast<size_t>(i)];
    };
    f.k = std::make_unique<EigenBand>(n, w, f.band.data(), assemble);
}

// A chain of beam-like elements with random stiffnesses, grounded at the first equations: symmetric
// positive definite with a band, like an assembled frame.
std::vector<double> chain_stiffness(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> k(1.0e3, 5.0e4);
    std::vector<double> a(static_cast<size_t>(n * n), 0.0);
    auto add = [&a, n](int i, int j, double v) { a[static_cast<size_t>(i * n + j)] += v; };
    for (int i = 0; i < n; ++i) {
        const double ki = k(rng);
        add(i, i, ki);
        if (i + 1 < n) {
            add(i + 1, i + 1, ki);
            add(i, i + 1, -ki);
            add(i + 1, i, -ki);
        }
        if (i + 3 < n) {  // a longer reach, as from a second member
            const double kj = 0.2 * k(rng);
            add(i, i, kj);
            add(i + 3, i + 3, kj);
            add(i, i + 3, -kj);
            add(i + 3, i, -kj);
        }
    }
    return a;
}

// All eigenvalues lambda of K x = lambda M x, ascending, through LAPACK with M and K swapped
// (K x = lambda M x  <=>  M x = (1/lambda) K x), which allows a singular M; massless equations give
// 1/lambda = 0 and are left out.
std::vector<double> lapack_values(std::vector<double> k, std::vector<double> m, int n) {
    std::vector<double> w(static_cast<size_t>(n));
    const int info =
        LAPACKE_dsygv(LAPACK_ROW_MAJOR, 1, 'N', 'U', n, m.data(), n, k.data(), n, w.data());
    EXPECT_EQ(info, 0);
    std::vector<double> values;
    for (double mu : w)
        if (mu > 1e-12 * w.back()) values.push_back(1.0 / mu);
    std::sort(values.begin(), values.end());
    return values;
}

std::vector<double> dense_mass(const std::vector<double>& mass) {
    const int n = static_cast<int>(mass.size());
    std::vector<double> m(static_cast<size_t>(n * n), 0.0);
    for (int i = 0; i < n; ++i) m[static_cast<size_t>(i * n + i)] = mass[static_cast<size_t>(i)];
    return m;
}

// K phi - lambda M phi relative to K phi, and phi_i^T M phi_j against the identity.
void expect_modes(const std::vector<double>& k, const std::vector<double>& mass,
                  const EigenSolution& s, double tolerance) {
    const int n = static_cast<int>(mass.size());
    for (int j = 0; j < s.modes; ++j) {
        double residual = 0, scale = 0;
        for (int i = 0; i < n; ++i) {
            double kphi = 0;
            for (int l = 0; l < n; ++l) kphi += k[static_cast<size_t>(i * n + l)] * s.shape(j, l);
            const double r = kphi - s.values[static_cast<size_t>(j)] *
                                        mass[static_cast<size_t>(i)] * s.shape(j, i);
            residual += r * r;
            scale += kphi * kphi;
        }
        EXPECT_LT(std::sqrt(residual), tolerance * std::sqrt(scale)) << "mode " << j + 1;
        for (int l = 0; l <= j; ++l) {
            double mij = 0;
            for (int i = 0; i < n; ++i)
                mij += s.shape(j, i) * mass[static_cast<size_t>(i)] * s.shape(l, i);
            EXPECT_NEAR(mij, l == j ? 1.0 : 0.0, 1e-6) << "modes " << j + 1 << ", " << l + 1;
        }
    }
}

struct Case {
    int n;
    int p;
    bool massless_every_third;  // as the rotations of a frame
    unsigned seed;
};

void PrintTo(const Case& row, std::ostream* os) {
    *os << "n " << row.n << ", p " << row.p
        << (row.massless_every_third ? ", massless every third" : "") << ", seed " << row.seed;
}

class SubspaceAgainstLapack : public ::testing::TestWithParam<Case> {};

TEST_P(SubspaceAgainstLapack, LowestModes) {
    const Case c = GetParam();
    const std::vector<double> k = chain_stiffness(c.n, c.seed);
    std::mt19937 rng(c.seed + 7);
    std::uniform_real_distribution<double> mdist(0.5, 3.0);
    std::vector<double> mass(static_cast<size_t>(c.n));
    for (int i = 0; i < c.n; ++i)
        mass[static_cast<size_t>(i)] = c.massless_every_third && i % 3 == 2 ? 0.0 : mdist(rng);

    Skyline sky = to_skyline(k, c.n);
    EigenSolution s;
    ASSERT_EQ(eigen_subspace_solve(sky, mass, c.p, s), 0);
    const std::vector<double> expected = lapack_values(k, dense_mass(mass), c.n);
    ASSERT_EQ(s.modes, std::min<int>(c.p, static_cast<int>(expected.size())));
    for (int j = 0; j < s.modes; ++j)
        EXPECT_NEAR(s.values[static_cast<size_t>(j)], expected[static_cast<size_t>(j)],
                    1e-8 * expected[static_cast<size_t>(j)])
            << "mode " << j + 1;
    // The iteration stops on the eigenvalues (relative change 1e-8); the shapes then carry errors
    // of about the square root of that.
    expect_modes(k, mass, s, 1e-3);
    if (s.sturm_count >= 0) {
        EXPECT_GE(s.sturm_count, s.modes);
    }
}

// The band form (blocked band factorisation, solves of all vectors at once, the shifted count
// assembled into the same band) gives the skyline form's eigenvalues.
TEST_P(SubspaceAgainstLapack, BandFormGivesTheSkylineFormsValues) {
    const Case c = GetParam();
    const std::vector<double> k = chain_stiffness(c.n, c.seed);
    std::mt19937 rng(c.seed + 7);
    std::uniform_real_distribution<double> mdist(0.5, 3.0);
    std::vector<double> mass(static_cast<size_t>(c.n));
    for (int i = 0; i < c.n; ++i)
        mass[static_cast<size_t>(i)] = c.massless_every_third && i % 3 == 2 ? 0.0 : mdist(rng);
    Skyline sky = to_skyline(k, c.n);
    EigenSolution expected;
    ASSERT_EQ(eigen_subspace_solve(sky, mass, c.p, expected), 0);
    BandForm band;
    to_band(k, c.n, band);
    EigenSolution s;
    ASSERT_EQ(eigen_subspace_solve(*band.k, mass, c.p, s), 0);
    ASSERT_EQ(s.modes, expected.modes);
    EXPECT_EQ(s.sturm_count, expected.sturm_count);
    for (int j = 0; j < s.modes; ++j)
        EXPECT_NEAR(s.values[static_cast<size_t>(j)], expected.values[static_cast<size_t>(j)],
                    1e-9 * expected.values[static_cast<size_t>(j)])
            << "mode " << j + 1;
    expect_modes(k, mass, s, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Chains, SubspaceAgainstLapack,
                         ::testing::Values(Case{12, 3, false, 1}, Case{40, 10, false, 2},
                                           Case{60, 10, true, 3}, Case{9, 6, true, 4},
                                           Case{30, 30, false, 5}, Case{1, 1, false, 6},
                                           Case{90, 25, true, 8}));

// A plane frame of `bays` x `storeys` (ux, uz, ry per node, the base fixed and left out) with a
// lumped mass in x and z at every node: a dense spectrum of sway, bending and axial modes.
void plane_frame(int bays, int storeys, std::vector<double>& k, std::vector<double>& mass) {
    const int per_storey = bays + 1;
    const int n = 3 * per_storey * storeys;
    k.assign(static_cast<size_t>(n * n), 0.0);
    mass.assign(static_cast<size_t>(n), 0.0);
    // Member from node a (-1: the base) to node b along x (beam) or z (column).
    auto member = [&k, n](int a, int b, bool beam, double ea, double ei, double l) {
        const double s = ea / l, t = 12 * ei / (l * l * l), c = 6 * ei / (l * l), d = 4 * ei / l,
                     e = 2 * ei / l;
        const double m[6][6] = {{s, 0, 0, -s, 0, 0}, {0, t, c, 0, -t, c},   {0, c, d, 0, -c, e},
                                {-s, 0, 0, s, 0, 0}, {0, -t, -c, 0, t, -c}, {0, c, e, 0, -c, d}};
        const int axial = beam ? 0 : 1, across = beam ? 1 : 0;
        const int eq[6] = {a < 0 ? -1 : 3 * a + axial,
                           a < 0 ? -1 : 3 * a + across,
                           a < 0 ? -1 : 3 * a + 2,
                           3 * b + axial,
                           3 * b + across,
                           3 * b + 2};
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                if (eq[i] >= 0 && eq[j] >= 0) k[static_cast<size_t>(eq[i] * n + eq[j])] += m[i][j];
    };
    for (int s = 0; s < storeys; ++s)
        for (int b = 0; b < per_storey; ++b) {
            const int node = s * per_storey + b;
            member(s == 0 ? -1 : node - per_storey, node, false, 2.1e6, 1.7e4, 3.0);
            if (b > 0) member(node - 1, node, true, 2.1e6, 3.5e4, 6.0);
            mass[static_cast<size_t>(3 * node)] = mass[static_cast<size_t>(3 * node + 1)] = 2.0;
        }
}

TEST(EigenSolver, ManyModesConvergeInTheFirstSubspace) {
    std::vector<double> k, mass;
    plane_frame(6, 12, k, mass);
    const int n = static_cast<int>(mass.size());
    const int p = 50;
    Skyline sky = to_skyline(k, n);
    EigenSolution s;
    ASSERT_EQ(eigen_subspace_solve(sky, mass, p, s), 0);
    // No larger subspace was needed after the first one.
    EXPECT_LE(s.subspace, 2 * p);
    EXPECT_LT(s.passes, EIGEN_PASS_LIMIT);
    const std::vector<double> expected = lapack_values(k, dense_mass(mass), n);
    ASSERT_EQ(s.modes, p);
    for (int j = 0; j < p; ++j)
        EXPECT_NEAR(s.values[static_cast<size_t>(j)], expected[static_cast<size_t>(j)],
                    1e-8 * expected[static_cast<size_t>(j)])
            << "mode " << j + 1;
    expect_modes(k, mass, s, 1e-3);
}

TEST(EigenSolver, WideBandFormMatchesLapackAndTheSkylineForm) {
    // 13 nodes a storey: a half band of 42 equations, wider than a block of the factorisation.
    std::vector<double> k, mass;
    plane_frame(12, 8, k, mass);
    const int n = static_cast<int>(mass.size());
    const int p = 50;
    BandForm band;
    to_band(k, n, band);
    ASSERT_GT(band.w, 32);
    EigenSolution s;
    ASSERT_EQ(eigen_subspace_solve(*band.k, mass, p, s), 0);
    Skyline sky = to_skyline(k, n);
    EigenSolution old;
    ASSERT_EQ(eigen_subspace_solve(sky, mass, p, old), 0);
    const std::vector<double> expected = lapack_values(k, dense_mass(mass), n);
    ASSERT_EQ(s.modes, p);
    for (int j = 0; j < p; ++j) {
        const double e = expected[static_cast<size_t>(j)];
        EXPECT_NEAR(s.values[static_cast<size_t>(j)], e, 1e-8 * e) << "mode " << j + 1;
        EXPECT_NEAR(s.values[static_cast<size_t>(j)], old.values[static_cast<size_t>(j)], 1e-9 * e)
            << "mode " << j + 1;
    }
    expect_modes(k, mass, s, 1e-3);
}

// A band far wider than the stiffness needs makes a solve costly against the subspace, and the
// iteration starts from the Ritz vectors of a Krylov sequence: it finds LAPACK's values and those
// of the plain start (the narrow skyline), and its first passes confirm them.
struct KrylovCase {
    const char* name;
    int bays, storeys, p;
    int width = 32;  // the band's width per wanted mode
};

void PrintTo(const KrylovCase& row, std::ostream* os) {
    *os << row.name;
}

class KrylovStart : public ::testing::TestWithParam<KrylovCase> {};

TEST_P(KrylovStart, FindsTheValuesOfLapackAndOfThePlainStartInTwoPasses) {
    const KrylovCase& c = GetParam();
    std::vector<double> k, mass;
    plane_frame(c.bays, c.storeys, k, mass);
    const int n = static_cast<int>(mass.size());
    BandForm band;
    to_band(k, n, band, c.width * c.p);
    EigenSolution s;
    ASSERT_EQ(eigen_subspace_solve(*band.k, mass, c.p, s), 0);
    Skyline sky = to_skyline(k, n);
    EigenSolution plain;
    ASSERT_EQ(eigen_subspace_solve(sky, mass, c.p, plain), 0);
    EXPECT_GT(plain.passes, 2);
    EXPECT_EQ(s.passes, 2);  // one pass sees the values settled, one more improves the shapes
    EXPECT_EQ(s.sturm_count, plain.sturm_count);
    const std::vector<double> expected = lapack_values(k, dense_mass(mass), n);
    ASSERT_EQ(s.modes, c.p);
    for (int j = 0; j < c.p; ++j) {
        const double e = expected[static_cast<size_t>(j)];
        EXPECT_NEAR(s.values[static_cast<size_t>(j)], e, 1e-9 * e) << "mode " << j + 1;
        EXPECT_NEAR(s.values[static_cast<size_t>(j)], plain.values[static_cast<size_t>(j)],
                    1e-9 * e)
            << "mode " << j + 1;
    }
    expect_modes(k, mass, s, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, KrylovStart,
    ::testing::Values(KrylovCase{"few_modes", 6, 12, 10}, KrylovCase{"tall_frame", 4, 20, 25},
                      KrylovCase{"many_modes", 12, 8, 50},
                      // A band only ten times as wide as the modes wanted: the sequence may hold
                      // half of it, enough in blocks of 12, too little in blocks of 24 (9 passes).
                      KrylovCase{"narrow_band", 10, 24, 40, 10}),
    [](const auto& row) { return std::string(row.param.name); });

// Uncoupled oscillators in a wide band: the start's unit vectors are modes already, so the
// Krylov sequence's next block repeats them, and all but the image of the mass vector are left
// out. The values are k_i / m_i.
TEST(KrylovStartDeflates, RepeatedDirectionsAreLeftOutAndTheValuesStayExact) {
    const int n = 60, p = 5;
    std::vector<double> k(static_cast<size_t>(n * n), 0.0), mass(static_cast<size_t>(n));
    std::vector<double> expected;
    for (int i = 0; i < n; ++i) {
        k[static_cast<size_t>(i * n + i)] = 100.0 + 7.0 * ((i * 37) % n);
        mass[static_cast<size_t>(i)] = 1.0 + 0.01 * i;
        expected.push_back(k[static_cast<size_t>(i * n + i)] / mass[static_cast<size_t>(i)]);
    }
    std::sort(expected.begin(), expected.end());
    BandForm band;
    to_band(k, n, band, n);
    EigenSolution s;
    ASSERT_EQ(eigen_subspace_solve(*band.k, mass, p, s), 0);
    ASSERT_EQ(s.modes, p);
    for (int j = 0; j < p; ++j) {
        const double e = expected[static_cast<size_t>(j)];
        EXPECT_NEAR(s.values[static_cast<size_t>(j)], e, 1e-9 * e) << "mode " << j + 1;
    }
    expect_modes(k, mass, s, 1e-6);
}

TEST(EigenSolver, BandFormLeavesOutAnUnheldEquationAndCountsNegativePivots) {
    // As the skyline form: equation 2 has no stiffness, the rest factorises and solves.
    const std::vector<double> k = {4, 0, 2,  //
                                   0, 0, 0,  //
                                   2, 0, 3};
    BandForm band;
    to_band(k, 3, band);
    EXPECT_EQ(band.k->factorise(nullptr), 0);
    std::vector<double> v = {6, 5, 5, 12, 10, 10};  // two vectors, equation by equation
    std::vector<double> x = {v[0], v[3], v[1], v[4], v[2], v[5]};
    band.k->solve(x.data(), 2);
    EXPECT_NEAR(x[0], 1.0, 1e-14);
    EXPECT_NEAR(x[1], 2.0, 1e-14);
    EXPECT_EQ(x[2], 0.0);
    EXPECT_EQ(x[3], 0.0);
    EXPECT_NEAR(x[4], 1.0, 1e-14);
    EXPECT_NEAR(x[5], 2.0, 1e-14);
    // K - 2.5 M with the unheld equation massless: one eigenvalue below 2.5. The count takes the
    // band; the next solve factorises K again.
    EXPECT_EQ(band.k->negatives_below(2.5, {1, 0, 1}), 1);
    std::vector<double> y = {6, 5, 5};
    band.k->solve(y.data(), 1);
    EXPECT_NEAR(y[0], 1.0, 1e-14);
    EXPECT_NEAR(y[2], 1.0, 1e-14);
}

TEST(EigenSolver, BandFormNamesTheLastEquationOfANonPositivePivot) {
    const std::vector<double> k = {2,  -1, 0,  0,   //
                                   -1, 2,  0,  0,   //
                                   0,  0,  5,  -5,  //
                                   0,  0,  -5, 5};
    BandForm band;
    to_band(k, 4, band);
    EigenSolution out;
    EXPECT_EQ(eigen_subspace_solve(*band.k, {1, 1, 1, 1}, 2, out), 4);
}

TEST(EigenSolver, RunningOutOfPassesIsAFailure) {
    const int n = 40;
    const std::vector<double> k = chain_stiffness(n, 9);
    Skyline sky = to_skyline(k, n);
    EigenSolution s;
    EXPECT_EQ(eigen_subspace_solve(sky, std::vector<double>(n, 1.0), 10, s, nullptr, 1), -1);
    EXPECT_EQ(s.modes, 0);
}

TEST(EigenSolver, OneModeIsMassNormalised) {
    // A single mass on a spring: omega^2 = k / m and a shape of 1 / sqrt(m).
    Skyline s = to_skyline({400.0}, 1);
    EigenSolution out;
    ASSERT_EQ(eigen_subspace_solve(s, {4.0}, 1, out), 0);
    EXPECT_DOUBLE_EQ(out.values[0], 100.0);
    EXPECT_NEAR(out.shapes[0] * out.shapes[0] * 4.0, 1.0, 1e-14);
}

TEST(EigenSolver, RepeatedEigenvaluesAreAllFound) {
    // Four equal, uncoupled oscillators and a stiffer one: the four equal modes all come first.
    const int n = 5;
    std::vector<double> k(25, 0.0);
    for (int i = 0; i < 4; ++i) k[static_cast<size_t>(i * n + i)] = 100.0;
    k[24] = 900.0;
    Skyline s = to_skyline(k, n);
    EigenSolution out;
    ASSERT_EQ(eigen_subspace_solve(s, {1, 1, 1, 1, 1}, 4, out), 0);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(out.values[static_cast<size_t>(j)], 100.0, 1e-9);
}

TEST(EigenSolver, NotPositiveDefiniteNamesTheLastEquation) {
    // The last two equations form a mechanism (a free rigid motion of the pair).
    std::vector<double> k = {2,  -1, 0,  0,   //
                             -1, 2,  0,  0,   //
                             0,  0,  5,  -5,  //
                             0,  0,  -5, 5};
    Skyline s = to_skyline(k, 4);
    EigenSolution out;
    EXPECT_EQ(eigen_subspace_solve(s, {1, 1, 1, 1}, 2, out), 4);
}

TEST(EigenSolver, LdltSkipsAnUnheldEquationAndCountsNegativePivots) {
    // Equation 2 has no stiffness at all: it is left out, and the rest factorises.
    std::vector<double> k = {4, 0, 2,  //
                             0, 0, 0,  //
                             2, 0, 3};
    Skyline s = to_skyline(k, 3);
    int negatives = -1;
    EXPECT_EQ(eigen_ldlt(s, negatives), 0);
    EXPECT_EQ(negatives, 0);
    std::vector<double> v = {6, 5, 5};  // K x = v for x = (1, *, 1)
    eigen_reduce_back(s, v.data());
    EXPECT_NEAR(v[0], 1.0, 1e-14);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_NEAR(v[2], 1.0, 1e-14);

    // K - 2.5 I has eigenvalues below 0 exactly where K has eigenvalues below 2.5 (one here).
    std::vector<double> shifted = {4 - 2.5, 2, 2, 3 - 2.5};
    Skyline t = to_skyline(shifted, 2);
    eigen_ldlt(t, negatives);
    EXPECT_EQ(negatives, 1);
}

TEST(EigenSolver, SeveralVectorsSolvedTogether) {
    // Vectors stored equation by equation, fewer, as many and more than one block holds: each
    // solves K x = b as it would alone.
    const int n = 30;
    const std::vector<double> k = chain_stiffness(n, 21);
    Skyline s = to_skyline(k, n);
    int negatives = 0;
    ASSERT_EQ(eigen_ldlt(s, negatives), 0);
    std::mt19937 rng(22);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int width : {3, 8, 11}) {
        std::vector<double> b(static_cast<size_t>(n * width));
        for (double& v : b) v = u(rng);
        std::vector<double> x = b;
        eigen_reduce_back(s, x.data(), width);
        for (int j = 0; j < width; ++j)
            for (int i = 0; i < n; ++i) {
                double kx = 0, scale = 0;
                for (int l = 0; l < n; ++l) {
                    const double term =
                        k[static_cast<size_t>(i * n + l)] * x[static_cast<size_t>(l * width + j)];
                    kx += term;
                    scale += std::fabs(term);
                }
                EXPECT_NEAR(kx, b[static_cast<size_t>(i * width + j)], 1e-12 * scale)
                    << "width " << width << ", vector " << j << ", equation " << i;
            }
    }
}

TEST(EigenSolver, JacobiMatchesLapackOnDenseMatrices) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int q : {2, 3, 6, 10}) {
        std::vector<double> a(static_cast<size_t>(q * q)), b(static_cast<size_t>(q * q));
        // A = C C^T + q I, B = D D^T + q I: symmetric positive definite.
        std::vector<double> c(a.size()), d(a.size());
        for (auto& x : c) x = u(rng);
        for (auto& x : d) x = u(rng);
        for (int i = 0; i < q; ++i)
            for (int j = 0; j < q; ++j) {
                double sa = 0, sb = 0;
                for (int l = 0; l < q; ++l) {
                    sa += c[static_cast<size_t>(i * q + l)] * c[static_cast<size_t>(j * q + l)];
                    sb += d[static_cast<size_t>(i * q + l)] * d[static_cast<size_t>(j * q + l)];
                }
                a[static_cast<size_t>(i * q + j)] = sa + (i == j ? q : 0);
                b[static_cast<size_t>(i * q + j)] = sb + (i == j ? q : 0);
            }
        std::vector<double> a0 = a, b0 = b, w(static_cast<size_t>(q));
        {
            std::vector<double> la = a, lb = b;
            ASSERT_EQ(LAPACKE_dsygv(LAPACK_ROW_MAJOR, 1, 'N', 'U', q, la.data(), q, lb.data(), q,
                                    w.data()),
                      0);
        }
        std::vector<double> values, x;
        ASSERT_EQ(eigen_jacobi(a, b, q, values, x, 1e-12, 50), 0);
        std::sort(values.begin(), values.end());
        for (int i = 0; i < q; ++i)
            EXPECT_NEAR(values[static_cast<size_t>(i)], w[static_cast<size_t>(i)],
                        1e-9 * w[static_cast<size_t>(i)]);
        // The vectors are B-orthonormal.
        for (int i = 0; i < q; ++i)
            for (int j = 0; j < q; ++j) {
                double s = 0;
                for (int r = 0; r < q; ++r)
                    for (int t = 0; t < q; ++t)
                        s += x[static_cast<size_t>(r * q + i)] *
                             b0[static_cast<size_t>(r * q + t)] * x[static_cast<size_t>(t * q + j)];
                EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-9);
            }
    }
}

TEST(EigenSolver, JacobiRefusesANonPositiveDiagonal) {
    std::vector<double> a = {1, 0, 0, -1}, b = {1, 0, 0, 1}, values, x;
    EXPECT_EQ(eigen_jacobi(a, b, 2, values, x), 1);
}

TEST(EigenSolver, CalcWithoutSetupReportsNoMass) {
    eigen_calc(EIGEN_FREE, 0, 0, nullptr);
    double v[6] = {};
    EXPECT_EQ(eigen_calc(EIGEN_SOLVE, 0, 0, nullptr), EIGEN_NO_MASS);
    EXPECT_EQ(eigen_calc(EIGEN_SHAPE, 0, 0, v), EIGEN_NO_MASS);
    EXPECT_EQ(eigen_calc(EIGEN_ADD_MASS, 0, 0, v), EIGEN_NO_MASS);
    EXPECT_EQ(eigen_calc(EIGEN_FREE, 0, 0, nullptr), 0);
}

}  // namespace
}  // namespace rumo::test
