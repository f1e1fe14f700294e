// The linear calculation end to end (input check, renumbering, assembly, band solver, result
// store) against closed-form solutions of beams and frames, and the equilibrium of a space frame's
// support reactions with the applied loads.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "engine/band_optimize.h"
#include "engine/calc_linear.h"
#include "tests/engine/model_fixture.h"

namespace rumo::test {
namespace {

constexpr double TIGHT = 1e-8;  // the supports are springs of 1e15, not rigid

class LinearClosedForm : public LinearFixture {};

TEST_F(LinearClosedForm, CantileverTipLoads) {
    const Section s;
    const double L = 4.0, P = 10.0, T = 2.0;
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0);
    member(1, 1, 2);
    node_force(2, 1, 0, 0, P);
    node_force(2, 2, 0, P, 0);
    node_force(2, 3, P, 0, 0);
    node_moment(2, 4, T, 0, 0);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    const ResultRecord z = node_result(2, 1);
    EXPECT_TRUE(near_rel(z.val[DOF_UZ], P * L * L * L / (3 * s.ei1()), TIGHT));
    EXPECT_TRUE(near_rel(z.val[DOF_RY], -P * L * L / (2 * s.ei1()), TIGHT));
    const ResultRecord y = node_result(2, 2);
    EXPECT_TRUE(near_rel(y.val[DOF_UY], P * L * L * L / (3 * s.ei2()), TIGHT));
    EXPECT_TRUE(near_rel(y.val[DOF_RZ], P * L * L / (2 * s.ei2()), TIGHT));
    EXPECT_TRUE(near_rel(node_result(2, 3).val[DOF_UX], P * L / s.ea(), TIGHT));
    EXPECT_TRUE(near_rel(node_result(2, 4).val[DOF_RX], T * L / s.git(), TIGHT));

    // Reactions at the fixed end (what the structure puts on its support, S*u): the force and
    // the moment P*L.
    const ResultRecord base = node_result(1, 1);
    EXPECT_TRUE(near_rel(base.val[6 + DOF_UZ], P, TIGHT));
    EXPECT_TRUE(near_rel(base.val[6 + DOF_RY], -P * L, TIGHT));
    EXPECT_TRUE(near_rel(node_result(1, 2).val[6 + DOF_RZ], P * L, TIGHT));
    EXPECT_TRUE(near_rel(node_result(1, 4).val[6 + DOF_RX], T, TIGHT));

    // Member end forces: shear P at both ends, moment P*L at the fixed end and none at the tip.
    const ResultRecord m = member_result(1, 1);
    EXPECT_TRUE(near_rel(std::fabs(m.val[6 + 2]), P, TIGHT));
    EXPECT_TRUE(near_rel(std::fabs(m.val[6 + 4]), P * L, TIGHT));
    EXPECT_TRUE(near_rel(std::fabs(m.val[18 + 2]), P, TIGHT));
    EXPECT_NEAR(m.val[18 + 4], 0.0, 1e-9);
    EXPECT_TRUE(near_rel(m.val[12 + 2], z.val[DOF_UZ], TIGHT));  // end b displacement, member axes

    for (int c = 1; c <= 4; ++c) EXPECT_EQ(load_case(c).run_status, LC_SOLVED);
    EXPECT_EQ(system().lin_status, 0);
}

TEST_F(LinearClosedForm, PlaneCantileverMatchesTheSpaceFrame) {
    use_system(SYS_PLANE_FRAME);
    const Section s;
    const double L = 3.0, P = -7.5;
    section(1, s);
    gele(1, {RIGID, FREE, RIGID, FREE, RIGID, FREE});
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0);
    member(1, 1, 2);
    node_force(2, 1, 0, 0, P);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const ResultRecord tip = node_result(2);
    EXPECT_TRUE(near_rel(tip.val[DOF_UZ], P * L * L * L / (3 * s.ei1()), TIGHT));
    EXPECT_TRUE(near_rel(tip.val[DOF_RY], -P * L * L / (2 * s.ei1()), TIGHT));
    EXPECT_EQ(tip.val[DOF_UY], 0.0);
    EXPECT_EQ(tip.val[DOF_RX], 0.0);
    EXPECT_EQ(tip.val[DOF_RZ], 0.0);
}

TEST_F(LinearClosedForm, SimplySupportedBeamUnderUniformLoad) {
    use_system(SYS_PLANE_FRAME);
    const Section s;
    const double L = 6.0, q = 12.0;
    section(1, s);
    gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});  // pin
    gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});   // roller
    node(1, 0, 0, 0, 1);
    node(2, L / 2, 0, 0);
    node(3, L, 0, 0, 2);
    member(1, 1, 2);
    member(2, 2, 3);
    member_line_load(1, 1, 2, q);
    member_line_load(2, 1, 2, q);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    EXPECT_TRUE(
        near_rel(node_result(2).val[DOF_UZ], 5 * q * std::pow(L, 4) / (384 * s.ei1()), TIGHT));
    EXPECT_NEAR(node_result(2).val[DOF_RY], 0.0, 1e-12);
    EXPECT_TRUE(near_rel(std::fabs(node_result(1).val[DOF_RY]), q * std::pow(L, 3) / (24 * s.ei1()),
                         TIGHT));
    EXPECT_TRUE(near_rel(node_result(1).val[6 + DOF_UZ], q * L / 2, TIGHT));
    EXPECT_TRUE(near_rel(node_result(3).val[6 + DOF_UZ], q * L / 2, TIGHT));
    // Midspan moment q L^2 / 8 at the end of the first member and the start of the second.
    EXPECT_TRUE(near_rel(std::fabs(member_result(1).val[18 + 4]), q * L * L / 8, TIGHT));
    EXPECT_TRUE(near_rel(std::fabs(member_result(2).val[6 + 4]), q * L * L / 8, TIGHT));
    // The applied load q L appears in the load case's sums.
    EXPECT_TRUE(near_rel(load_case(1).sums[2], q * L, 1e-12));
}

TEST_F(LinearClosedForm, FixedBasePortalUnderHorizontalLoad) {
    use_system(SYS_PLANE_FRAME);
    // Axial deformations made negligible, as the closed form neglects them.
    Section column, beam;
    column.area = beam.area = 1e6;
    column.i1 = 8356;
    beam.i1 = 23130;
    const double h = 4.0, L = 6.0, H = 25.0;
    section(1, column);
    section(2, beam);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, 0, 0, h);
    node(3, L, 0, h);
    node(4, L, 0, 0, 1);
    member(1, 1, 2, 1);
    member(2, 2, 3, 2);
    member(3, 4, 3, 1);
    node_force(2, 1, H, 0, 0);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    const double k = (beam.i1 * h) / (column.i1 * L);
    const double sway = H * h * h * h * (2 + 3 * k) / (12 * column.ei1() * (1 + 6 * k));
    const double theta = 6 * sway / (h * (4 + 6 * k));
    const double base_moment = 2 * column.ei1() / h * (theta - 3 * sway / h);
    EXPECT_TRUE(near_rel(node_result(2).val[DOF_UX], sway, 1e-6));
    EXPECT_TRUE(near_rel(node_result(3).val[DOF_UX], sway, 1e-6));
    EXPECT_TRUE(near_rel(std::fabs(node_result(2).val[DOF_RY]), theta, 1e-5));
    EXPECT_TRUE(near_rel(std::fabs(node_result(1).val[6 + DOF_RY]), std::fabs(base_moment), 1e-6));
    EXPECT_TRUE(near_rel(std::fabs(node_result(4).val[6 + DOF_RY]), std::fabs(base_moment), 1e-6));
    EXPECT_TRUE(near_rel(node_result(1).val[6 + DOF_UX] + node_result(4).val[6 + DOF_UX], H, 1e-9));
}

TEST_F(LinearClosedForm, GrillageWithTorsion) {
    use_system(SYS_GRILLAGE);
    Section s;
    s.it = 1000;
    const double a = 3.0, b = 2.0, P = 5.0;
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, a, 0, 0);
    node(3, a, b, 0);
    member(1, 1, 2);
    member(2, 2, 3);
    node_force(3, 1, 0, 0, P);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    // Bending of both arms, and the twist of the first arm under the torque P*b.
    const double twist = P * b * a / s.git();
    const double tip = P * a * a * a / (3 * s.ei1()) + P * b * b * b / (3 * s.ei1()) + twist * b;
    EXPECT_TRUE(near_rel(node_result(3).val[DOF_UZ], tip, TIGHT));
    EXPECT_TRUE(near_rel(node_result(2).val[DOF_RX], twist, TIGHT));
    EXPECT_TRUE(near_rel(node_result(2).val[DOF_UZ], P * a * a * a / (3 * s.ei1()), TIGHT));
    const ResultRecord base = node_result(1);
    EXPECT_TRUE(near_rel(base.val[6 + DOF_UZ], P, TIGHT));
    EXPECT_TRUE(near_rel(base.val[6 + DOF_RX], P * b, TIGHT));
    EXPECT_TRUE(near_rel(base.val[6 + DOF_RY], -P * a, TIGHT));
    // The first arm carries the torque P*b.
    EXPECT_TRUE(near_rel(std::fabs(member_result(1).val[6 + 3]), P * b, TIGHT));
}

TEST_F(LinearClosedForm, CantileverUnderSelfWeight) {
    use_system(SYS_PLANE_FRAME);
    const Section s;
    const double L = 5.0;
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0);
    member(1, 1, 2);
    edit_system([](SystemRecord& sys) {
        sys.self_weight_lc = 1;
        sys.gravity[0] = 0;
        sys.gravity[1] = 0;
        sys.gravity[2] = 1;
    });
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const double q = 78.5 * s.area * 1e-4;  // kN/m
    EXPECT_TRUE(near_rel(node_result(2).val[DOF_UZ], q * std::pow(L, 4) / (8 * s.ei1()), TIGHT));
    EXPECT_TRUE(near_rel(node_result(1).val[6 + DOF_UZ], q * L, TIGHT));
    EXPECT_TRUE(near_rel(node_result(1).val[6 + DOF_RY], -q * L * L / 2, TIGHT));
    EXPECT_TRUE(near_rel(load_case(1).sums[2], q * L, 1e-12));
}

// A propped cantilever (fixed at x = 0, roller at x = L) whose roller settles by delta along
// +z, with and without a uniform load q along +z. Compatibility gives the roller's force
// 3qL/8 - 3EI delta/L^3; statics give the fixed end's force and moment. The reactions come from
// the nodes' equilibrium, so they keep their digits although the roller is a 1e15 spring whose
// S*(u - delta) would keep only about five.
struct SettlementRow {
    const char* name;
    double length, delta, q;
};

void PrintTo(const SettlementRow& row, std::ostream* os) {
    *os << row.name;
}

class Settlement : public LinearFixture, public ::testing::WithParamInterface<SettlementRow> {};

TEST_P(Settlement, ReactionsOfAProppedCantilever) {
    const SettlementRow& row = GetParam();
    use_system(SYS_PLANE_FRAME);
    const Section s;
    const double L = row.length, delta = row.delta, q = row.q;
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0, 2);
    member(1, 1, 2);
    add_load(LOAD_ON_NODE, 2, 1, 1, 0, 0, delta);  // imposed translation
    if (q != 0) member_line_load(1, 1, 2, q);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    const double prop = 3 * q * L / 8 - 3 * s.ei1() * delta / (L * L * L);
    const ResultRecord a = node_result(1), b = node_result(2);
    EXPECT_TRUE(near_rel(b.val[DOF_UZ], delta, 1e-9));  // the spring yields by R/1e15
    EXPECT_TRUE(near_rel(b.val[6 + DOF_UZ], prop, 1e-9));
    EXPECT_TRUE(near_rel(a.val[6 + DOF_UZ], q * L - prop, 1e-9));
    EXPECT_TRUE(near_rel(a.val[6 + DOF_RY], -q * L * L / 2 + prop * L, 1e-9));
    // Directions the supports leave free carry nothing.
    for (int k : {DOF_UX, DOF_RY}) EXPECT_EQ(b.val[6 + k], 0.0) << "DOF " << k;
    // Imposed displacements are no applied load.
    EXPECT_TRUE(near_rel(load_case(1).sums[2], q * L, 1e-12));
}

INSTANTIATE_TEST_SUITE_P(
    LinearClosedForm, Settlement,
    ::testing::Values(SettlementRow{"SettlementAlone", 4.0, 0.01, 0.0},
                      SettlementRow{"SettlementUpwards", 5.0, -0.02, 0.0},
                      SettlementRow{"SettlementOf15625mmUnderLineLoad", 6.0, 0.015625, 30.0}),
    [](const ::testing::TestParamInfo<SettlementRow>& p) { return std::string(p.param.name); });

TEST_F(LinearClosedForm, InclinedRollerTakesItsShareHorizontally) {
    use_system(SYS_PLANE_FRAME);
    const double L = 6.0, P = 10.0;
    section(1, Section{});
    gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
    gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});
    kosy(1, 0, 45, 0);
    node(1, 0, 0, 0, 1);
    node(2, L / 2, 0, 0);
    node(3, L, 0, 0, 2, 1);  // rigid only across a plane inclined by 45 degrees
    member(1, 1, 2);
    member(2, 2, 3);
    node_force(2, 1, 0, 0, P);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const ResultRecord r1 = node_result(1), r3 = node_result(3);
    // Moments about node 1: the roller takes P/2 vertically, and as much horizontally. The 1e15
    // spring across the inclined plane mixes into both global equations of the node, so the
    // rolling movement itself, and with it every force, is good to about 1e-6.
    EXPECT_TRUE(near_rel(r3.val[6 + DOF_UZ], P / 2, 1e-5));
    EXPECT_TRUE(near_rel(std::fabs(r3.val[6 + DOF_UX]), P / 2, 1e-5));
    EXPECT_NEAR(r1.val[6 + DOF_UX] + r3.val[6 + DOF_UX], 0.0, 1e-5 * P);
    EXPECT_TRUE(near_rel(r1.val[6 + DOF_UZ] + r3.val[6 + DOF_UZ], P, 1e-5));
}

TEST_F(LinearClosedForm, RigidCouplingCarriesTheLoadToTheCantilever) {
    use_system(SYS_PLANE_FRAME);
    const Section s;
    const double L = 3.0, e = 1.5, P = 4.0;
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0);
    node(3, L + e, 0, 0);
    member(1, 1, 2);
    coupling(1, 2, 3);
    node_force(3, 1, 0, 0, P);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    // The tip carries P and the moment P*e; the coupling is a rigid lever.
    const double ei = s.ei1();
    const double d2 = P * L * L * L / (3 * ei) + P * e * L * L / (2 * ei);
    const double t2 = P * L * L / (2 * ei) + P * e * L / ei;
    EXPECT_TRUE(near_rel(node_result(2).val[DOF_UZ], d2, 1e-6));
    EXPECT_TRUE(near_rel(node_result(3).val[DOF_UZ], d2 + t2 * e, 1e-6));
    EXPECT_TRUE(near_rel(std::fabs(node_result(3).val[DOF_RY]), t2, 1e-6));
    const ResultRecord c = result(RESULT_COUPLING, 1);
    EXPECT_TRUE(near_rel(std::fabs(c.val[6 + DOF_UZ]), P, 1e-4));
    EXPECT_TRUE(near_rel(c.val[DOF_UZ], d2, 1e-6));  // the hinge sits at the first node
}

TEST_F(LinearClosedForm, LoadCasesFillTheirColumnsInNumberOrder) {
    use_system(SYS_PLANE_FRAME);
    const Section s;
    const double L = 2.0;
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0);
    member(1, 1, 2);
    for (int lc : {9, 2, 7}) node_force(2, lc, 0, 0, lc);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const int numbers[3] = {2, 7, 9};
    for (int c = 1; c <= 3; ++c) {
        const ResultRecord r = node_result(2, c);
        EXPECT_EQ(r.case_nr, numbers[c - 1]);
        EXPECT_TRUE(near_rel(r.val[DOF_UZ], numbers[c - 1] * L * L * L / (3 * s.ei1()), TIGHT));
        EXPECT_TRUE(near_rel(load_case(numbers[c - 1]).sums[2], numbers[c - 1], 1e-12));
    }
}

// A two-storey space frame with a brace; all kinds of loads in three load cases.
class SpaceFrame : public LinearFixture {
  protected:
    struct Applied {
        std::array<double, 3> f{}, m{};  // forces and moments about the origin
        void force(const std::array<double, 3>& p, const std::array<double, 3>& v) {
            for (int i = 0; i < 3; ++i) f[static_cast<size_t>(i)] += v[static_cast<size_t>(i)];
            m[0] += p[1] * v[2] - p[2] * v[1];
            m[1] += p[2] * v[0] - p[0] * v[2];
            m[2] += p[0] * v[1] - p[1] * v[0];
        }
    };

    std::map<int, std::array<double, 3>> coords;
    std::map<int, std::array<int, 2>> members;
    std::array<Applied, 3> applied;
    // Node numbers of the physical nodes 1..n (a permutation tests the renumbering).
    std::vector<int> number;

    int nr(int physical) const { return number[static_cast<size_t>(physical - 1)]; }

    void build(const std::vector<int>& numbering) {
        number = numbering;
        Section col, beam;
        beam.i1 = 11770;
        beam.i2 = 1420;
        beam.it = 50;
        section(1, col);
        section(2, beam);
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        const double xs[2] = {0, 5}, ys[2] = {0, 4};
        int p = 0;
        for (int level = 0; level < 3; ++level)
            for (double y : ys)
                for (double x : xs) {
                    ++p;
                    const std::array<double, 3> c{x, y, 3.5 * level};
                    coords[nr(p)] = c;
                    node(nr(p), c[0], c[1], c[2], level == 0 ? 1 : 0);
                }
        int m = 0;
        auto add = [&](int a, int b, int quer) {
            ++m;
            members[m] = {nr(a), nr(b)};
            member(m, nr(a), nr(b), quer, 0, 0, m * 7.0);
        };
        for (int level = 0; level < 2; ++level)
            for (int k = 1; k <= 4; ++k) add(level * 4 + k, level * 4 + k + 4, 1);
        for (int level = 1; level < 3; ++level) {
            const int o = level * 4;
            add(o + 1, o + 2, 2);
            add(o + 3, o + 4, 2);
            add(o + 1, o + 3, 2);
            add(o + 2, o + 4, 2);
        }
        add(1, 6, 1);  // brace

        // Case 1: node forces and moments.
        nodal(1, nr(5), {3, -2, -10}, {1, 0, 0.5});
        nodal(1, nr(12), {0, 4, -8}, {0, -2, 0});
        // Case 2: uniform line loads in global directions and point forces on members.
        line(2, 9, 2, -15);
        line(2, 13, 2, -12);
        line(2, 1, 0, 2.5);
        point(2, 10, 0.3, {1, -3, -20});
        // Case 3: some of each.
        nodal(3, nr(8), {-6, 0, 0}, {0, 0, 3});
        line(3, 11, 1, 4);
        point(3, 17, 0.6, {0, 0, -7});
    }

    void nodal(int lc, int n, std::array<double, 3> f, std::array<double, 3> mo) {
        node_force(n, lc, f[0], f[1], f[2]);
        node_moment(n, lc, mo[0], mo[1], mo[2]);
        Applied& a = applied[static_cast<size_t>(lc - 1)];
        a.force(coords[n], f);
        for (int i = 0; i < 3; ++i) a.m[static_cast<size_t>(i)] += mo[static_cast<size_t>(i)];
    }
    std::array<double, 3> at(int m, double t) {
        const auto& a = coords[members[m][0]];
        const auto& b = coords[members[m][1]];
        return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
    }
    double length(int m) {
        const auto& a = coords[members[m][0]];
        const auto& b = coords[members[m][1]];
        return std::sqrt(std::pow(b[0] - a[0], 2) + std::pow(b[1] - a[1], 2) +
                         std::pow(b[2] - a[2], 2));
    }
    void line(int lc, int m, int dir, double q) {
        member_line_load(m, lc, dir, q);
        std::array<double, 3> v{};
        v[static_cast<size_t>(dir)] = q * length(m);
        applied[static_cast<size_t>(lc - 1)].force(at(m, 0.5), v);
    }
    // A point load spans 1e-5 m from its position and acts at the end of that span.
    void point(int lc, int m, double t, std::array<double, 3> f) {
        member_point_force(m, lc, t, f[0], f[1], f[2]);
        applied[static_cast<size_t>(lc - 1)].force(at(m, t + 1e-5 / length(m)), f);
    }

    // Sum of the support reactions (each the load the structure puts on its support) as forces and
    // moments about the origin.
    Applied reactions(int lc) {
        Applied r;
        for (const auto& [n, c] : coords) {
            if (c[2] != 0.0) continue;
            const ResultRecord res = node_result(n, lc);
            r.force(c, {res.val[6], res.val[7], res.val[8]});
            for (int i = 0; i < 3; ++i) r.m[static_cast<size_t>(i)] += res.val[9 + i];
        }
        return r;
    }
};

TEST_F(SpaceFrame, ReactionsBalanceTheAppliedLoads) {
    build({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    for (int lc = 1; lc <= 3; ++lc) {
        const Applied& a = applied[static_cast<size_t>(lc - 1)];
        const Applied r = reactions(lc);
        double scale = 0;
        for (int i = 0; i < 3; ++i)
            scale = std::max({scale, std::fabs(a.f[static_cast<size_t>(i)]),
                              std::fabs(a.m[static_cast<size_t>(i)])});
        const StlbRecord st = load_case(lc);
        EXPECT_EQ(st.run_status, LC_SOLVED);
        for (int i = 0; i < 3; ++i) {
            const size_t k = static_cast<size_t>(i);
            EXPECT_NEAR(r.f[k], a.f[k], 1e-9 * scale) << "lc " << lc << " force " << i;
            EXPECT_NEAR(r.m[k], a.m[k], 1e-9 * scale) << "lc " << lc << " moment " << i;
            // The load case's own sums are those of the applied loads.
            EXPECT_NEAR(st.sums[i], a.f[k], 1e-9 * scale) << "lc " << lc;
            EXPECT_NEAR(st.sums[3 + i], a.m[k], 1e-9 * scale) << "lc " << lc;
        }
    }
    // One record per object and load case, nodes first, then members.
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), (12 + 17) * 3);
}

TEST_F(SpaceFrame, ResultsDoNotDependOnTheNodeNumbering) {
    build({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ASSERT_EQ(run(), RUN_OK);
    std::vector<ResultRecord> first;
    for (int p = 1; p <= 12; ++p)
        for (int lc = 1; lc <= 3; ++lc) first.push_back(node_result(nr(p), lc));
    std::vector<int> first_equations;
    for (int p = 1; p <= 12; ++p) {
        KnotRecord k;
        dbm_get(CHAP_KNOT, nr(p), &k);
        first_equations.push_back(k.mark);
    }
    std::vector<ResultRecord> first_members;
    for (int m = 1; m <= 17; ++m) first_members.push_back(member_result(m, 2));

    // Another start of the renumbering walk gives other equations; the run then finds results
    // and keeps the numbering it is given.
    int moved = 0;
    for (int start = 1; start < 12 && moved == 0; ++start) {
        ASSERT_EQ(run_worker_body([start] { band_optimize(start); }), 0);
        for (int p = 1; p <= 12; ++p) {
            KnotRecord k;
            dbm_get(CHAP_KNOT, nr(p), &k);
            moved += k.mark != first_equations[static_cast<size_t>(p - 1)];
        }
    }
    ASSERT_GT(moved, 0);
    ASSERT_GT(g_calc_header.half_band, 0);
    dbm_put(CHAP_RUMO, 1, &g_calc_header);
    std::vector<int> equations;
    for (int p = 1; p <= 12; ++p) {
        KnotRecord k;
        dbm_get(CHAP_KNOT, nr(p), &k);
        equations.push_back(k.mark);
    }
    ASSERT_EQ(run(), RUN_OK);
    for (int p = 1; p <= 12; ++p) {
        KnotRecord k;
        dbm_get(CHAP_KNOT, nr(p), &k);
        EXPECT_EQ(k.mark, equations[static_cast<size_t>(p - 1)]) << "renumbered again";
        // The records keep the order of the node records.
        EXPECT_EQ(k.res_first[RES_EVLB], 3 * (p - 1) + 1);
    }
    double umax = 0;
    for (const ResultRecord& r : first)
        for (int i = 0; i < 6; ++i) umax = std::max(umax, std::fabs(r.val[i]));
    size_t i = 0;
    for (int p = 1; p <= 12; ++p)
        for (int lc = 1; lc <= 3; ++lc, ++i) {
            const ResultRecord r = node_result(nr(p), lc);
            for (int k = 0; k < 6; ++k)
                EXPECT_NEAR(r.val[k], first[i].val[k], 1e-9 * umax) << "node " << p << " lc " << lc;
            for (int k = 6; k < 12; ++k)
                EXPECT_NEAR(r.val[k], first[i].val[k], 1e-7) << "node " << p << " lc " << lc;
        }
    for (int m = 1; m <= 17; ++m) {
        const ResultRecord r = member_result(m, 2);
        for (int k = 6; k < 12; ++k)
            EXPECT_NEAR(r.val[k], first_members[static_cast<size_t>(m - 1)].val[k], 1e-7) << m;
    }
}

}  // namespace
}  // namespace rumo::test
