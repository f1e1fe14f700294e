// The dynamic calculation end to end (input check, assembly with the hand-over to the eigenvalue
// solver, masses from the weighted loads, solve, result store) against closed-form frequencies,
// LAPACK's generalized symmetric solver on the very matrices the solver was handed, and the
// status codes of its failures.
#include <gtest/gtest.h>

#include <lapacke.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/band_solver.h"
#include "engine/eigen_solver.h"
#include "engine/member_transfer.h"
#include "tests/engine/model_fixture.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {
namespace {

const double PI = std::acos(-1.0);

class DynamicCalc : public LinearFixture {
  protected:
    void TearDown() override {
        eigen_set_observer(nullptr);
        eigen_debug_open(nullptr);
        LinearFixture::TearDown();
    }

    // Load-case records, every load case weighted 1 in collective 0 (unless `factor` is given),
    // `modes` wanted, and the job through the worker.
    int run_dynamic(int modes, double factor = 1.0) {
        edit_system([modes](SystemRecord& s) { s.nfreq = modes; });
        lastfall_sync(0);
        for (int lc = 1; lc <= 3; ++lc) koll_set_factor(0, lc, factor);
        return calc_run(RUN_DYNAMIC);
    }
    static DynaRecord mode(int i) {
        DynaRecord d;
        EXPECT_GT(dbm_get(CHAP_DYNA, i, &d), 0) << "mode " << i;
        return d;
    }
    static ResultRecord dyn_result(int kind, int nr, int c) {
        int first = 0;
        if (kind == RESULT_NODE) {
            KnotRecord k;
            dbm_get(CHAP_KNOT, nr, &k);
            first = k.res_first[RES_EVDB];
        } else if (kind == RESULT_MEMBER) {
            StabRecord s;
            dbm_get(CHAP_STAB, nr, &s);
            first = s.res_first[RES_EVDB];
        } else {
            KoppRecord k;
            dbm_get(CHAP_KOPP, nr, &k);
            first = k.res_first[RES_EVDB];
        }
        ResultRecord r;
        EXPECT_GT(dbm_get(CHAP_EVDB, first + c - 1, &r), 0);
        EXPECT_EQ(r.source, RESULT_DYNAMIC);
        EXPECT_EQ(r.case_nr, c);
        EXPECT_EQ(r.kind, kind);
        EXPECT_EQ(r.obj, nr);
        return r;
    }
    static double node_weight(int nr) {
        KnotRecord k;
        dbm_get(CHAP_KNOT, nr, &k);
        return k.mass;
    }

    // A small space frame with a rotated support, a support with released rotations and a
    // coupling whose hinge (support 3) is springs; node 3 stands on `support3`.
    void coupled_space_frame(int support3) {
        section(1, Section{});
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        gele(2, {RIGID, RIGID, RIGID, 5000.0, FREE, 8000.0});
        gele(3, {1e6, 2e6, 3e6, 1e5, 1e5, 1e5});
        kosy(1, 10.0, 20.0, 30.0);
        node(1, 0, 0, 0, 1);
        node(2, 5, 0, 0, 2, 1);
        node(3, 0, 4, 0, support3);
        node(4, 0, 0, 3);
        node(5, 5, 0, 3);
        node(6, 0, 4, 3);
        node(7, 5, 4, 3.5);
        node(8, 5, 4.5, 3.5);
        member(1, 1, 4);
        member(2, 2, 5);
        member(3, 3, 6);
        member(4, 4, 5);
        member(5, 4, 6);
        member(6, 5, 7, 1, 0, 0, 30.0);
        member(7, 6, 7);
        coupling(1, 7, 8, 3, 0.5);
        for (int k = 4; k <= 8; ++k) node_force(k, 1, 0, 0, 20.0 + 5 * k);
    }

    // A plane frame of 1,331 nodes: 120 bays, 11 levels, the ground fixed, numbered level by
    // level up each column line.
    void wide_plane_frame() {
        use_system(SYS_PLANE_FRAME);
        section(1, Section{});
        gele(1, {RIGID, FREE, RIGID, FREE, RIGID, FREE});
        const int across = 121, levels = 11;
        auto id = [](int i, int l) { return l * across + i + 1; };
        int members = 0;
        for (int l = 0; l < levels; ++l)
            for (int i = 0; i < across; ++i) {
                node(id(i, l), 5.0 * i, 0, 3.5 * l, l == 0 ? 1 : 0);
                if (l > 0) {
                    member(++members, id(i, l - 1), id(i, l));
                    node_force(id(i, l), 1, 0, 0, 20.0 + (i % 7));
                }
                if (l > 0 && i > 0) member(++members, id(i - 1, l), id(i, l));
            }
    }

    // The stiffness (band, half band `bw`) and masses the next run hands the solver.
    struct Handed {
        int neq = 0, bw = 0;
        std::vector<double> k, m;
    };
    void observe(Handed& h) {
        eigen_set_observer(
            [&h](int n, int width, const double* band, const std::vector<double>& m) {
                h.neq = n;
                h.bw = width;
                h.k.assign(band, band + static_cast<size_t>(n) * static_cast<size_t>(width));
                h.m = m;
            });
    }
    // The eigenvalues omega^2 of what was handed, ascending, by LAPACK's generalized solver on
    // the dense matrices (M phi = mu K phi, so that a singular M gives mu = 0, left out).
    static std::vector<double> lapack_omega2(const Handed& h) {
        const int neq = h.neq, bw = h.bw;
        std::vector<double> kd(static_cast<size_t>(neq) * neq, 0.0), md(kd.size(), 0.0);
        for (int i = 0; i < neq; ++i) {
            for (int j = i; j < std::min(neq, i + bw); ++j) {
                const double v = h.k[static_cast<size_t>(i * bw + j - i)];
                kd[static_cast<size_t>(i * neq + j)] = kd[static_cast<size_t>(j * neq + i)] = v;
            }
            md[static_cast<size_t>(i * neq + i)] = h.m[static_cast<size_t>(i)];
        }
        std::vector<double> w(static_cast<size_t>(neq));
        EXPECT_EQ(LAPACKE_dsygv(LAPACK_ROW_MAJOR, 1, 'N', 'U', neq, md.data(), neq, kd.data(), neq,
                                w.data()),
                  0);
        std::vector<double> omega2;
        for (double mu : w)
            if (mu > 1e-13 * w.back()) omega2.push_back(1.0 / mu);
        std::sort(omega2.begin(), omega2.end());
        return omega2;
    }

    // A cantilever of n members along x, length L, on node 1 with support 1: its weight w per
    // metre lumped at the nodes by load case 1, half a member's share at the tip.
    void lumped_cantilever(int n, double L, double w) {
        node(1, 0, 0, 0, 1);
        for (int i = 1; i <= n; ++i) {
            node(i + 1, L * i / n, 0, 0);
            member(i, i, i + 1);
            node_force(i + 1, 1, 0, 0, w * L / n * (i == n ? 0.5 : 1.0));
        }
    }

    // A column of height L along z on a fixed base with the weight W at its top (plane frame).
    void tip_mass_column(double L, double W) {
        use_system(SYS_PLANE_FRAME);
        section(1, Section{});
        gele(1, {RIGID, FREE, RIGID, FREE, RIGID, FREE});
        node(1, 0, 0, 0, 1);
        node(2, 0, 0, L);
        member(1, 1, 2);
        node_force(2, 1, 0, 0, W);
    }
};

TEST_F(DynamicCalc, TipMassOnAMasslessColumn) {
    const Section s;
    const double L = 3.0, W = 100.0, m = W / 10.0;
    tip_mass_column(L, W);
    ASSERT_EQ(run_dynamic(10), RUN_OK) << ::testing::PrintToString(texts());
    EXPECT_EQ(system().dyn_status, 0);
    // Two mass DOFs (ux and uz of the top): two modes, sway first, then the axial one.
    ASSERT_EQ(dbm_nrec(CHAP_DYNA), 2);
    const DynaRecord sway = mode(1), axial = mode(2);
    EXPECT_TRUE(near_rel(sway.omega2, 3 * s.ei1() / (m * L * L * L), 1e-8));
    EXPECT_TRUE(near_rel(sway.freq, std::sqrt(sway.omega2) / (2 * PI), 1e-12));
    EXPECT_TRUE(near_rel(axial.omega2, s.ea() / (m * L), 1e-8));
    for (const DynaRecord& d : {sway, axial}) {
        EXPECT_NEAR(d.rm, 1.0, 1e-12);
        EXPECT_NEAR(d.shape_max, 1 / std::sqrt(m), 1e-9);
        EXPECT_EQ(d.part[1], 0.0);
        EXPECT_EQ(d.mass_ratio[1], 0.0);
        // Over all equations the mode carries its direction's mass, half of the ux and uz masses.
        EXPECT_NEAR(d.mass_ratio_all, 0.5, 1e-6);
    }
    EXPECT_NEAR(sway.mass_ratio[0], 1.0, 1e-9);
    EXPECT_NEAR(sway.mass_ratio[2], 0.0, 1e-9);
    EXPECT_NEAR(axial.mass_ratio[2], 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(sway.part[0]), std::sqrt(m), 1e-9);
    EXPECT_DOUBLE_EQ(node_weight(2), W);
    EXPECT_EQ(node_weight(1), 0.0);

    // Mode records: the top moves by the normalised shape, the base carries the spring force.
    const ResultRecord top = dyn_result(RESULT_NODE, 2, 1);
    EXPECT_NEAR(std::fabs(top.val[DOF_UX]), 1 / std::sqrt(m), 1e-9);
    const ResultRecord base = dyn_result(RESULT_NODE, 1, 1);
    // The base shear of a unit-normalised mode is omega^2 m phi.
    EXPECT_TRUE(near_rel(std::fabs(base.val[6 + DOF_UX]), sway.omega2 * m / std::sqrt(m), 1e-6));
    const ResultRecord bar = dyn_result(RESULT_MEMBER, 1, 1);
    EXPECT_TRUE(near_rel(std::fabs(bar.val[6 + 4]), sway.omega2 * m / std::sqrt(m) * L, 1e-6));

    // The static record (case 3): the column shortened by W L / EA, the base carrying W.
    const ResultRecord st = dyn_result(RESULT_NODE, 2, 3);
    EXPECT_TRUE(near_rel(st.val[DOF_UZ], W * L / s.ea(), 1e-8));
    EXPECT_TRUE(near_rel(std::fabs(dyn_result(RESULT_NODE, 1, 3).val[6 + DOF_UZ]), W, 1e-8));
    EXPECT_TRUE(near_rel(std::fabs(dyn_result(RESULT_MEMBER, 1, 3).val[6]), W, 1e-8));
}

TEST_F(DynamicCalc, CantileverBendingFrequencies) {
    // A horizontal cantilever with its weight lumped at 40 nodes: Euler-Bernoulli frequencies
    // omega_i = (beta_i L)^2 sqrt(EI / (m L^4)), and the first axial one (pi/2) sqrt(EA / (m L^2)).
    use_system(SYS_PLANE_FRAME);
    const Section s;
    const int n = 40;
    const double L = 4.0, w = 10.0, mbar = w / 10.0;
    section(1, s);
    gele(1, {RIGID, FREE, RIGID, FREE, RIGID, FREE});
    lumped_cantilever(n, L, w);
    ASSERT_EQ(run_dynamic(6), RUN_OK) << ::testing::PrintToString(texts());
    ASSERT_EQ(system().dyn_status, 0);
    ASSERT_EQ(dbm_nrec(CHAP_DYNA), 6);
    const double base = std::sqrt(s.ei1() / (mbar * std::pow(L, 4)));
    const double bending[] = {1.875104068711961, 4.694091132974175, 7.854757438237613};
    EXPECT_TRUE(near_rel(std::sqrt(mode(1).omega2), bending[0] * bending[0] * base, 2e-3));
    EXPECT_TRUE(near_rel(std::sqrt(mode(2).omega2), bending[1] * bending[1] * base, 2e-3));
    EXPECT_TRUE(
        near_rel(std::sqrt(mode(3).omega2), PI / 2 * std::sqrt(s.ea() / (mbar * L * L)), 2e-3));
    EXPECT_TRUE(near_rel(std::sqrt(mode(4).omega2), bending[2] * bending[2] * base, 5e-3));
    // The first bending mode carries the textbook 61.3 % of the mass.
    EXPECT_NEAR(mode(1).mass_ratio[2], 0.613, 0.01);
}

// A space-frame cantilever of a doubly symmetric section bends alike in both planes: its
// eigenvalues come in equal pairs. Once the subspace has converged, the generalized Jacobi met
// such pairs with nearly singular rotations and gave up ("Fehler in Iteration"); every eigenvalue
// now equals LAPACK's on the matrices handed over, and the lowest pair the Euler-Bernoulli value.
TEST_F(DynamicCalc, EqualPairsOfACantileverBendingAlikeInBothPlanes) {
    use_system(SYS_SPACE_FRAME);
    Section s;
    s.i2 = s.i1;
    const int n = 100, modes = 90;
    const double L = 4.0, w = 10.0, mbar = w / 10.0;
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    lumped_cantilever(n, L, w);
    Handed handed;
    observe(handed);
    ASSERT_EQ(run_dynamic(modes), RUN_OK) << ::testing::PrintToString(texts());
    ASSERT_EQ(system().dyn_status, 0);
    ASSERT_EQ(dbm_nrec(CHAP_DYNA), modes);
    const std::vector<double> expected = lapack_omega2(handed);
    ASSERT_GE(expected.size(), static_cast<size_t>(modes));
    for (int i = 1; i <= modes; ++i)
        EXPECT_TRUE(near_rel(mode(i).omega2, expected[static_cast<size_t>(i - 1)], 1e-7))
            << "mode " << i;
    const double first =
        1.875104068711961 * 1.875104068711961 * std::sqrt(s.ei1() / (mbar * std::pow(L, 4)));
    EXPECT_TRUE(near_rel(std::sqrt(mode(1).omega2), first, 1e-3));
    EXPECT_TRUE(near_rel(std::sqrt(mode(2).omega2), first, 1e-3));
}

TEST_F(DynamicCalc, TwoStoreyShearFrame) {
    // Rigid floors on columns fixed at both ends: storey stiffness k = 2 * 12 EI / h^3 and
    // omega^2 = (3 -+ sqrt 5) / 2 * k / m; the effective masses of the sway modes follow from the
    // shapes (1, (1 +- sqrt 5) / 2).
    use_system(SYS_PLANE_FRAME);
    Section column;
    column.area *= 1000;
    Section floor = column;
    floor.i1 *= 1e5;
    section(1, column);
    section(2, floor);
    gele(1, {RIGID, FREE, RIGID, FREE, RIGID, FREE});
    const double h = 3.0, b = 6.0, m = 10.0;
    node(1, 0, 0, 0, 1);
    node(2, b, 0, 0, 1);
    node(3, 0, 0, h);
    node(4, b, 0, h);
    node(5, 0, 0, 2 * h);
    node(6, b, 0, 2 * h);
    member(1, 1, 3);
    member(2, 2, 4);
    member(3, 3, 5);
    member(4, 4, 6);
    member(5, 3, 4, 2);
    member(6, 5, 6, 2);
    for (int k = 3; k <= 6; ++k) node_force(k, 1, 0, 0, m * 10.0 / 2);
    ASSERT_EQ(run_dynamic(100), RUN_OK) << ::testing::PrintToString(texts());
    ASSERT_EQ(system().dyn_status, 0);
    ASSERT_EQ(dbm_nrec(CHAP_DYNA), 8);  // ux and uz of four nodes
    const double k = 2 * 12 * column.ei1() / (h * h * h);
    EXPECT_TRUE(near_rel(mode(1).omega2, (3 - std::sqrt(5.0)) / 2 * k / m, 1e-3));
    EXPECT_TRUE(near_rel(mode(2).omega2, (3 + std::sqrt(5.0)) / 2 * k / m, 1e-3));
    const double g = (1 + std::sqrt(5.0)) / 2;
    EXPECT_NEAR(mode(1).mass_ratio[0], (1 + g) * (1 + g) / (2 * (1 + g * g)), 1e-3);
    EXPECT_NEAR(mode(2).mass_ratio[0], (1 - 1 / g) * (1 - 1 / g) / (2 * (1 + 1 / (g * g))), 1e-3);
    double sx = 0, sz = 0, sall = 0;
    for (int i = 1; i <= 8; ++i) {
        sx += mode(i).mass_ratio[0];
        sz += mode(i).mass_ratio[2];
        sall += mode(i).rm;
    }
    EXPECT_NEAR(sx, 1.0, 1e-9);
    EXPECT_NEAR(sz, 1.0, 1e-9);
    EXPECT_NEAR(sall, 8.0, 1e-9);
    // Modes plus the static record for every object.
    EXPECT_EQ(dbm_nrec(CHAP_EVDB), (6 + 6) * 9);
}

// A small space frame with a rotated support, a spring support and a coupling: every eigenvalue
// equals LAPACK's on the stiffness and masses the solver was handed, and the effective masses of
// all modes add up to 1 in each direction.
TEST_F(DynamicCalc, EveryEigenvalueOfASpaceFrameEqualsLapack) {
    coupled_space_frame(1);

    Handed handed;
    observe(handed);
    ASSERT_EQ(run_dynamic(500), RUN_OK) << ::testing::PrintToString(texts());
    ASSERT_EQ(system().dyn_status, 0);
    ASSERT_EQ(handed.neq, 8 * 6);
    const int modes = dbm_nrec(CHAP_DYNA);
    EXPECT_EQ(modes, 5 * 3);

    const std::vector<double> expected = lapack_omega2(handed);
    ASSERT_EQ(static_cast<int>(expected.size()), modes);
    double sum[4] = {};
    for (int i = 1; i <= modes; ++i) {
        const DynaRecord d = mode(i);
        EXPECT_TRUE(near_rel(d.omega2, expected[static_cast<size_t>(i - 1)], 1e-7)) << "mode " << i;
        for (int c = 0; c < 3; ++c) sum[c] += d.mass_ratio[c];
        sum[3] += d.mass_ratio_all;
    }
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(sum[c], 1.0, 1e-6) << "direction " << c;
}

// The member records of every mode, turned back to global and summed at each free node, balance
// the node's inertia: K phi = omega^2 M phi node by node with the translational masses W / 10,
// and no moment; the static record's balance the node loads. Members lie along all three axes
// and two are turned about their own axis. The modes hold as closely as the iteration converged
// them (some 1e-7 of the largest inertia force); a wrong term of K u would be off by its whole
// size.
TEST_F(DynamicCalc, MemberEndForcesBalanceTheInertiaAtEveryFreeNode) {
    section(1, Section{});
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, 5, 0, 0, 1);
    node(3, 0, 4, 0, 1);
    node(4, 0, 0, 3);
    node(5, 5, 0, 3);
    node(6, 0, 4, 3);
    node(7, 5, 4, 3.5);
    member(1, 1, 4);
    member(2, 2, 5);
    member(3, 3, 6);
    member(4, 4, 5);
    member(5, 4, 6);
    member(6, 5, 7, 1, 0, 0, 30.0);
    member(7, 6, 7, 1, 0, 0, -45.0);
    auto weight = [](int k) { return 20.0 + 5 * k; };
    for (int k = 4; k <= 7; ++k) node_force(k, 1, 0, 0, weight(k));
    ASSERT_EQ(run_dynamic(500), RUN_OK) << ::testing::PrintToString(texts());
    ASSERT_EQ(system().dyn_status, 0);
    const int modes = dbm_nrec(CHAP_DYNA);
    ASSERT_EQ(modes, 4 * 3);

    // Sum of the member end forces at node n in record c, global.
    auto end_forces = [](int n, int c) {
        std::array<double, 6> sum{};
        for (int s = 1; s <= 7; ++s) {
            StabRecord stab;
            dbm_get(CHAP_STAB, s, &stab);
            if (stab.node_a != n && stab.node_b != n) continue;
            const ResultRecord rec = dyn_result(RESULT_MEMBER, s, c);
            double f[6];
            std::copy_n(rec.val + (stab.node_a == n ? 6 : 18), 6, f);
            Rotation rot;
            const double angles[3] = {stab.phi_x, stab.phi_y, stab.phi_z};
            member_rotation(rot, angles);
            member_rotate_vectors(f, rot, 6, 1, -1);
            for (size_t i = 0; i < 6; ++i) sum[i] += f[i];
        }
        return sum;
    };
    for (int c = 1; c <= modes; ++c) {
        const double omega2 = mode(c).omega2;
        std::array<std::array<double, 3>, 8> inertia{};
        double scale = 0;
        for (int n = 4; n <= 7; ++n) {
            const ResultRecord shape = dyn_result(RESULT_NODE, n, c);
            for (size_t i = 0; i < 3; ++i) {
                inertia[n][i] = omega2 * node_weight(n) / 10.0 * shape.val[i];
                scale = std::max(scale, std::fabs(inertia[n][i]));
            }
        }
        ASSERT_GT(scale, 0.0) << "mode " << c;
        for (int n = 4; n <= 7; ++n) {
            const std::array<double, 6> sum = end_forces(n, c);
            for (size_t i = 0; i < 6; ++i)
                EXPECT_NEAR(sum[i], i < 3 ? -inertia[n][i] : 0.0, 1e-6 * scale)
                    << "mode " << c << ", node " << n << ", DOF " << i;
        }
    }
    for (int n = 4; n <= 7; ++n) {
        const std::array<double, 6> sum = end_forces(n, modes + 1);
        const double load[6] = {0, 0, weight(n), 0, 0, 0};
        for (size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(sum[i], -load[i], 1e-9 * weight(n))
                << "static, node " << n << ", DOF " << i;
    }
}

// A plane frame of 1,331 nodes (120 bays, 11 levels, the ground fixed; numbered level by level
// up each column line) whose half band is wider than a block: the run factorises the band once in
// blocks and the eigenvalue solver solves with that factor and checks in the same band. Its
// frequencies are those of the skyline factorisation on the stiffness and masses it was handed.
TEST_F(DynamicCalc, AWideFrameGivesTheFrequenciesOfTheSkylineFactorisation) {
    wide_plane_frame();
    int neq = 0, w = 0;
    std::vector<double> band, masses;
    eigen_set_observer([&](int n, int width, const double* a, const std::vector<double>& m) {
        neq = n;
        w = width;
        band.assign(a, a + static_cast<size_t>(n) * static_cast<size_t>(width));
        masses = m;
    });
    const int wanted = 20;
    ASSERT_EQ(run_dynamic(wanted), RUN_OK) << ::testing::PrintToString(texts());
    ASSERT_EQ(system().dyn_status, 0);
    ASSERT_EQ(neq, 3 * 1331);
    ASSERT_GT(system().half_band, band_block());
    ASSERT_EQ(dbm_nrec(CHAP_DYNA), wanted);

    // The skyline of the same stiffness, with the column heights of its nonzeros.
    Skyline sky;
    sky.neq = neq;
    sky.maxa.assign(static_cast<size_t>(neq + 1), 0);
    std::vector<int> top(static_cast<size_t>(neq));
    for (int j = 0; j < neq; ++j) {
        top[static_cast<size_t>(j)] = j;
        for (int i = std::max(0, j - w + 1); i < j; ++i)
            if (band[static_cast<size_t>(i) * w + (j - i)] != 0) {
                top[static_cast<size_t>(j)] = i;
                break;
            }
        sky.maxa[static_cast<size_t>(j + 1)] =
            sky.maxa[static_cast<size_t>(j)] + (j - top[static_cast<size_t>(j)]) + 1;
    }
    sky.a.assign(static_cast<size_t>(sky.maxa[static_cast<size_t>(neq)]), 0.0);
    for (int j = 0; j < neq; ++j)
        for (int i = top[static_cast<size_t>(j)]; i <= j; ++i)
            sky.at(i, j) = band[static_cast<size_t>(i) * w + (j - i)];
    EigenSolution expected;
    ASSERT_EQ(eigen_subspace_solve(sky, masses, wanted, expected), 0);
    for (int i = 1; i <= wanted; ++i) {
        const double e = expected.values[static_cast<size_t>(i - 1)];
        EXPECT_TRUE(near_rel(mode(i).omega2, e, 1e-9))
            << "mode " << i << ": " << mode(i).omega2 << " against " << e;
    }
}

struct SlotRow {
    int modes_asked;
    int modes_found;
    int slots;  // EVDB slots after the run: 21 objects x (modes the solver may find + 1)
};

void PrintTo(const SlotRow& row, std::ostream* os) {
    *os << row.modes_asked << " modes asked, " << row.modes_found << " found";
}

class DynamicSlots : public DynamicCalc, public ::testing::WithParamInterface<SlotRow> {};

// A column of 10 members (11 nodes, 33 equations, 20 with mass): the result chapter is laid out
// for the modes asked for, at most one per equation, and the static record, and does not grow.
TEST_P(DynamicSlots, ResultChapterSizedByTheModesAskedFor) {
    const SlotRow row = GetParam();
    use_system(SYS_PLANE_FRAME);
    section(1, Section{});
    gele(1, {RIGID, FREE, RIGID, FREE, RIGID, FREE});
    node(1, 0, 0, 0, 1);
    for (int i = 1; i <= 10; ++i) {
        node(i + 1, 0, 0, 0.5 * i);
        member(i, i, i + 1);
        node_force(i + 1, 1, 0, 0, 10.0);
    }
    ASSERT_EQ(run_dynamic(row.modes_asked), RUN_OK) << ::testing::PrintToString(texts());
    ASSERT_EQ(system().dyn_status, 0);
    EXPECT_EQ(dbm_nrec(CHAP_DYNA), row.modes_found);
    EXPECT_EQ(dbm_nrec(CHAP_EVDB), 21 * (row.modes_found + 1));
    EXPECT_EQ(dbm_mrec(CHAP_EVDB), row.slots);
}

INSTANTIATE_TEST_SUITE_P(Modes, DynamicSlots,
                         ::testing::Values(SlotRow{3, 3, 21 * 4}, SlotRow{20, 20, 21 * 21},
                                           SlotRow{500, 20, 21 * 34}),
                         [](const ::testing::TestParamInfo<SlotRow>& p) {
                             return "Asked" + std::to_string(p.param.modes_asked);
                         });

// The sparse form of the run against the band on the same models: the same frequencies, mode
// records and static record, and on a mechanism the same verdict (the sparse form hands the
// system back to the band, whose judgement names the place).
enum class FormModel { tip_mass, space_frame, shear_frame, wide_frame, mechanism };

class DynamicForms : public DynamicCalc, public ::testing::WithParamInterface<FormModel> {
  protected:
    void TearDown() override {
        eigen_set_sparse(0);
        DynamicCalc::TearDown();
    }

    // Builds the model and returns the modes to ask for.
    int build(FormModel m) {
        switch (m) {
            case FormModel::tip_mass:
                tip_mass_column(3.0, 100.0);
                return 5;
            case FormModel::space_frame:
                // Node 3 on the springs of the coupling's hinge.
                coupled_space_frame(3);
                return 6;
            case FormModel::shear_frame: {
                use_system(SYS_PLANE_FRAME);
                section(1, Section{});
                gele(1, {RIGID, FREE, RIGID, FREE, RIGID, FREE});
                for (int l = 0; l <= 4; ++l)
                    for (int i = 0; i < 3; ++i) {
                        const int id = 3 * l + i + 1;
                        node(id, 6.0 * i + 0.3 * l, 0, 3.0 * l, l == 0 ? 1 : 0);
                        if (l == 0) continue;
                        member(2 * id, id - 3, id);
                        if (i > 0) member(2 * id + 1, id - 1, id);
                        node_force(id, 1, 0, 0, 40.0 + 7 * i + l);
                    }
                return 12;
            }
            case FormModel::wide_frame: {
                wide_plane_frame();
                return 20;
            }
            case FormModel::mechanism:
                use_system(SYS_PLANE_FRAME);
                section(1, Section{});
                gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
                node(1, 0, 0, 0, 1);
                node(2, 0, 0, 3);
                member(1, 1, 2);
                node_force(2, 1, 0, 0, 100.0);
                return 3;
        }
        return 0;
    }

    struct Outcome {
        int status = 0;
        bool sparse = false;
        std::vector<DynaRecord> modes;
        std::vector<ResultRecord> records;  // EVDB in its order
    };
    Outcome run_form(int form, int wanted) {
        eigen_set_sparse(form);
        Outcome o;
        EXPECT_EQ(run_dynamic(wanted), RUN_OK) << ::testing::PrintToString(texts());
        o.status = system().dyn_status;
        o.sparse = eigen_solved_sparse();
        for (int i = 1; i <= dbm_nrec(CHAP_DYNA); ++i) o.modes.push_back(mode(i));
        for (int i = 1; i <= dbm_nrec(CHAP_EVDB); ++i) {
            ResultRecord r;
            dbm_get(CHAP_EVDB, i, &r);
            o.records.push_back(r);
        }
        return o;
    }
};

TEST_P(DynamicForms, SparseFormGivesTheBandsResults) {
    const int wanted = build(GetParam());
    const Outcome band = run_form(-1, wanted);
    const Outcome sparse = run_form(1, wanted);
    EXPECT_FALSE(band.sparse);
    EXPECT_EQ(sparse.sparse, GetParam() != FormModel::mechanism);
    EXPECT_EQ(sparse.status, band.status);
    ASSERT_EQ(sparse.modes.size(), band.modes.size());
    ASSERT_EQ(sparse.records.size(), band.records.size());
    const size_t q = band.modes.size();
    if (GetParam() == FormModel::mechanism) {
        EXPECT_EQ(band.status % 10, 1) << band.status;
        EXPECT_EQ(q, 0u);
        return;
    }
    ASSERT_GT(q, 0u);
    for (size_t i = 0; i < q; ++i) {
        const DynaRecord &s = sparse.modes[i], &b = band.modes[i];
        EXPECT_TRUE(near_rel(s.omega2, b.omega2, 1e-9)) << "mode " << i + 1;
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(s.mass_ratio[d], b.mass_ratio[d], 1e-6) << "mode " << i + 1;
    }
    // Each case's records against the band's, every value against the largest of its block of
    // six in records of its kind in that case (what rounding leaves in the other values of a
    // mode is noise); a mode's shape may come with the other sign.
    for (int c = 1; c <= static_cast<int>(q) + 1; ++c) {
        double dot = 0;
        std::array<double, 16> scale{};
        auto slot = [](const ResultRecord& r, size_t v) {
            return static_cast<size_t>(std::clamp(r.kind, 0, 3)) * 4 + v / 6;
        };
        for (size_t r = 0; r < band.records.size(); ++r) {
            const ResultRecord& b = band.records[r];
            if (b.case_nr != c) continue;
            for (size_t v = 0; v < 24; ++v) {
                dot += b.val[v] * sparse.records[r].val[v];
                scale[slot(b, v)] = std::max(scale[slot(b, v)], std::fabs(b.val[v]));
            }
        }
        const double sign = dot < 0 ? -1.0 : 1.0;
        // Modes hold as closely as the iteration converged them (their values to 1e-8, the
        // shapes to some 1e-6); the static record is a direct solve.
        const double tolerance = c <= static_cast<int>(q) ? 1e-5 : 1e-9;
        for (size_t r = 0; r < band.records.size(); ++r) {
            const ResultRecord &b = band.records[r], &s = sparse.records[r];
            if (b.case_nr != c) continue;
            EXPECT_EQ(s.case_nr, c);
            EXPECT_EQ(s.obj, b.obj);
            for (size_t v = 0; v < 24; ++v)
                EXPECT_NEAR(s.val[v], sign * b.val[v], tolerance * scale[slot(b, v)])
                    << "case " << c << ", record " << r + 1 << ", value " << v;
        }
    }
}

std::string form_model_name(const ::testing::TestParamInfo<FormModel>& info) {
    static const char* const names[] = {"TipMass", "SpaceFrame", "ShearFrame", "WideFrame",
                                        "Mechanism"};
    return names[static_cast<int>(info.param)];
}

void PrintTo(FormModel model, std::ostream* os) {
    *os << form_model_name(::testing::TestParamInfo<FormModel>(model, 0));
}

INSTANTIATE_TEST_SUITE_P(Models, DynamicForms,
                         ::testing::Values(FormModel::tip_mass, FormModel::space_frame,
                                           FormModel::shear_frame, FormModel::wide_frame,
                                           FormModel::mechanism),
                         form_model_name);

// Where the run takes the sparse form by itself: a building whose band factorisation would take
// some 1.8e10 multiplications, against 3.8e9 in sparse form; not a smaller one (3.4e9), where the
// band serves as well, nor a long column, whose band is as narrow as any factor.
struct AutoFormRow {
    const char* name;
    int nx, ny, nz;  // nodes along x and y on each of nz levels, the lowest fixed
    bool sparse;
};

void PrintTo(const AutoFormRow& row, std::ostream* os) {
    *os << row.name;
}

class DynamicAutoForm : public DynamicCalc, public ::testing::WithParamInterface<AutoFormRow> {};

TEST_P(DynamicAutoForm, SparseFormForLargeWideSystemsOnly) {
    const AutoFormRow row = GetParam();
    section(1, Section{});
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    auto id = [&](int i, int j, int l) { return (l * row.ny + j) * row.nx + i + 1; };
    int members = 0;
    for (int l = 0; l < row.nz; ++l)
        for (int j = 0; j < row.ny; ++j)
            for (int i = 0; i < row.nx; ++i) {
                node(id(i, j, l), 4.0 * i, 5.0 * j, 3.0 * l, l == 0 ? 1 : 0);
                if (l == 0) continue;
                node_force(id(i, j, l), 1, 0, 0, 30.0);
                member(++members, id(i, j, l - 1), id(i, j, l));
                if (i > 0) member(++members, id(i - 1, j, l), id(i, j, l));
                if (j > 0) member(++members, id(i, j - 1, l), id(i, j, l));
            }
    ASSERT_GE(6 * row.nx * row.ny * row.nz, 12000);
    ASSERT_EQ(run_dynamic(3), RUN_OK) << ::testing::PrintToString(texts());
    ASSERT_EQ(system().dyn_status, 0);
    EXPECT_EQ(eigen_solved_sparse(), row.sparse) << "half band " << system().half_band;
    EXPECT_EQ(dbm_nrec(CHAP_DYNA), 3);
}

INSTANTIATE_TEST_SUITE_P(Systems, DynamicAutoForm,
                         ::testing::Values(AutoFormRow{"Building", 16, 16, 16, true},
                                           AutoFormRow{"SmallBuilding", 12, 12, 14, false},
                                           AutoFormRow{"Column", 1, 1, 2001, false}),
                         [](const ::testing::TestParamInfo<AutoFormRow>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(DynamicCalc, GravityDirectionAndLoadKindsForTheMasses) {
    // Gravity along -z gives the same masses; a node moment and a load case weighted below 0.001
    // give none.
    tip_mass_column(3.0, 100.0);
    node_moment(2, 2, 0, 50.0, 0);
    node_force(2, 3, 0, 0, 30.0);
    edit_system([](SystemRecord& s) { s.gravity[2] = -1; });
    edit_system([](SystemRecord& s) { s.nfreq = 3; });
    lastfall_sync(0);
    koll_set_factor(0, 1, 1.0);
    koll_set_factor(0, 2, 1.0);
    koll_set_factor(0, 3, 0.0009);
    ASSERT_EQ(calc_run(RUN_DYNAMIC), RUN_OK);
    EXPECT_EQ(system().dyn_status, 0);
    EXPECT_DOUBLE_EQ(node_weight(2), 100.0);
    EXPECT_TRUE(near_rel(mode(1).omega2, 3 * Section{}.ei1() / (10.0 * 27.0), 1e-8));
}

TEST_F(DynamicCalc, ObliqueGravityTakesTheWeightAlongIt) {
    // A weight of 100 kN along gravity (1, 0, 1) is a mass of 10 t, not 100 / sqrt 2.
    const Section s;
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, 0, 0, 3);
    member(1, 1, 2);
    const double c = 100.0 / std::sqrt(2.0);
    node_force(2, 1, c, 0, c);
    edit_system([](SystemRecord& sys) {
        sys.gravity[0] = 1;
        sys.gravity[1] = 0;
        sys.gravity[2] = 1;
    });
    ASSERT_EQ(run_dynamic(3), RUN_OK);
    EXPECT_EQ(system().dyn_status, 0);
    EXPECT_NEAR(node_weight(2), 100.0, 1e-9);
    // The sway in y of a 10 t top.
    EXPECT_TRUE(near_rel(mode(1).omega2, 3 * s.ei2() / (10.0 * 27.0), 1e-6));
}

TEST_F(DynamicCalc, NoMassAndNoModesAreCode3) {
    tip_mass_column(3.0, 100.0);
    ASSERT_EQ(run_dynamic(0), RUN_OK);
    EXPECT_EQ(system().dyn_status, EIGEN_NO_MASS);
    EXPECT_EQ(dbm_nrec(CHAP_DYNA), 0);
    EXPECT_EQ(dbm_nrec(CHAP_EVDB), 0);

    ASSERT_EQ(run_dynamic(5, 0.0), RUN_OK);
    EXPECT_EQ(system().dyn_status, EIGEN_NO_MASS);
    EXPECT_EQ(dbm_nrec(CHAP_DYNA), 0);
    EXPECT_EQ(dbm_nrec(CHAP_EVDB), 0);
}

TEST_F(DynamicCalc, ZeroGravityGivesNoMass) {
    tip_mass_column(3.0, 100.0);
    edit_system([](SystemRecord& s) { s.gravity[0] = s.gravity[1] = s.gravity[2] = 0; });
    ASSERT_EQ(run_dynamic(5), RUN_OK);
    EXPECT_EQ(system().dyn_status, EIGEN_NO_MASS);
    EXPECT_EQ(dbm_nrec(CHAP_DYNA), 0);
}

TEST_F(DynamicCalc, AMechanismIsReportedByTheStaticSolveFirst) {
    // A column on a hinged base sways freely: the band solver names the place, the eigenvalue
    // solver is not reached, and nothing is stored.
    use_system(SYS_PLANE_FRAME);
    section(1, Section{});
    gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
    node(1, 0, 0, 0, 1);
    node(2, 0, 0, 3);
    member(1, 1, 2);
    node_force(2, 1, 0, 0, 100.0);
    bool solved = false;
    eigen_set_observer(
        [&solved](int, int, const double*, const std::vector<double>&) { solved = true; });
    ASSERT_EQ(run_dynamic(3), RUN_OK);
    const int status = system().dyn_status;
    EXPECT_EQ(status % 10, 1) << status;
    EXPECT_GT(status, 100);
    EXPECT_FALSE(solved);
    EXPECT_EQ(dbm_nrec(CHAP_DYNA), 0);
    EXPECT_EQ(dbm_nrec(CHAP_EVDB), 0);
}

TEST_F(DynamicCalc, ProtocolFile) {
    TempDir dir;
    const std::string path = (dir / "pos~dyna.txt").string();
    tip_mass_column(3.0, 100.0);
    ASSERT_TRUE(eigen_debug_open(path.c_str()));
    ASSERT_EQ(run_dynamic(2), RUN_OK);
    eigen_debug_open(nullptr);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string t = text.str();
    EXPECT_EQ(t.rfind("Eigenfrequenzberechnung\n nkoor= 2\n nele = 1\n fw   = 3\n\n", 0), 0u) << t;
    EXPECT_NE(t.find(" 1.Eigenwert: omega\xb2 = "), std::string::npos);
    EXPECT_NE(t.find(" MATRIX ->Masse<- ia = 1 ma = 3 na = 2\n"), std::string::npos);
    EXPECT_NE(t.find("************** nite = 1\n"), std::string::npos);
}

}  // namespace
}  // namespace rumo::test
