// Dividing a loaded member changes nothing the calculation sees: a simply supported beam under a
// uniform load and under a mid-span point load, divided in several ways and solved by the engine,
// keeps the closed-form reactions qL/2 and P/2, end rotation qL³/24EI, and gives qL²/8 and PL/4 at
// its new mid-span node.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "edit/member_divide.h"
#include "store/load_types.h"
#include "tests/edit/edit_fakes.h"
#include "tests/engine/model_fixture.h"

namespace rumo {
namespace {

struct SolveRow {
    std::string name;
    std::vector<double> cuts;  // fractions of the length from the previous point
};

void PrintTo(const SolveRow& row, std::ostream* os) {
    *os << row.name;
}

class DividedBeam : public test::LinearFixture, public ::testing::WithParamInterface<SolveRow> {};

TEST_P(DividedBeam, KeepsClosedFormReactionsAndMidSpanMoments) {
    using test::FREE;
    using test::RIGID;
    use_system(SYS_PLANE_FRAME);
    const test::Section sec;
    const double L = 6.0, q = 12.0, P = 30.0;
    section(1, sec);
    gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});  // pin
    gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});   // roller
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0, 2);
    member(1, 1, 2);
    geo_update_members(1);
    member_line_load(1, 1, 2, q);
    member_point_force(1, 2, 0.5, 0, 0, P);

    FakeEditServices services;
    services.sys = default_system_record(SYS_PLANE_FRAME);
    std::vector<DivisionEntry> list;
    for (double c : GetParam().cuts) list.push_back({c, 0});
    const DivideOutcome out = tbx_member_divide(1, member_reference_lengths(1), list, services);
    ASSERT_EQ(out.parts.size(), GetParam().cuts.size() + 1);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    // The part that ends at mid-span.
    int mid_part = 0;
    for (int m : out.parts) {
        StabRecord s;
        KnotRecord k;
        ASSERT_GT(dbm_get(CHAP_STAB, m, &s), 0);
        ASSERT_GT(dbm_get(CHAP_KNOT, s.node_b, &k), 0);
        if (std::fabs(k.x - L / 2) < 1e-6) mid_part = m;
    }
    ASSERT_GT(mid_part, 0);
    const double tight = 1e-6;
    // The engine spreads a point load over 1e-5 m, which shifts its reactions by that much.
    const double point = 1e-5;
    for (int n : {1, 2}) {
        EXPECT_NEAR(node_result(n, 1).val[6 + DOF_UZ], q * L / 2, tight * q * L) << "node " << n;
        EXPECT_NEAR(node_result(n, 2).val[6 + DOF_UZ], P / 2, point * P) << "node " << n;
        EXPECT_NEAR(std::fabs(node_result(n, 1).val[DOF_RY]), q * L * L * L / (24 * sec.ei1()),
                    tight * q * L * L * L / (24 * sec.ei1()))
            << "node " << n;
    }
    EXPECT_NEAR(std::fabs(member_result(mid_part, 1).val[18 + 4]), q * L * L / 8,
                tight * q * L * L);
    EXPECT_NEAR(std::fabs(member_result(mid_part, 2).val[18 + 4]), P * L / 4, point * P * L);
}

INSTANTIATE_TEST_SUITE_P(Divide, DividedBeam,
                         ::testing::Values(SolveRow{"AtMidSpan", {0.5}},
                                           SolveRow{"InQuarters", {0.25, 0.25, 0.25}},
                                           SolveRow{"AtOneAndThreeMetres", {1.0 / 6, 1.0 / 3}}),
                         EditRowName{});

// A portal frame under a trapezoidal wind load on one column and a partial trapezoid and a point
// load on the beam: dividing every member, across the partial load too, leaves the displacements
// and reactions of the original nodes as they were.
class DividedPortal : public test::LinearFixture {
  protected:
    void build() {
        using test::RIGID;
        use_system(SYS_PLANE_FRAME);
        section(1, test::Section{});
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        node(1, 0, 0, 0, 1);
        node(2, 0, 0, 4);
        node(3, 6, 0, 4);
        node(4, 6, 0, 0, 1);
        member(1, 1, 2);
        member(2, 2, 3);
        member(3, 4, 3);
        geo_update_members(0);
        add_load(LOAD_ON_MEMBER, 1, 1, LOAD_SGX, 2, 5, 0, 0, 0, 8);
        add_load(LOAD_ON_MEMBER, 2, 2, LOAD_SGZ, 10, 20, 0, 1, 3, 7);
        add_load(LOAD_ON_MEMBER, 2, 2, LOAD_FGS, 0, 0, 25, 0.3, 0, 8);
    }
    // Displacements and reactions of nodes 1..4 in load cases 1 and 2.
    static std::vector<double> node_values() {
        std::vector<double> v;
        for (int lc = 1; lc <= 2; ++lc)
            for (int n = 1; n <= 4; ++n) {
                const ResultRecord r = node_result(n, lc);
                v.insert(v.end(), r.val, r.val + 12);
            }
        return v;
    }
};

TEST_F(DividedPortal, KeepsDisplacementsAndReactionsOfItsNodes) {
    build();
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const std::vector<double> before = node_values();
    dbm_free_chapters();

    build();
    FakeEditServices services;
    services.sys = default_system_record(SYS_PLANE_FRAME);
    const std::vector<std::pair<int, std::vector<DivisionEntry>>> cuts = {
        {1, {{0.3, 0}, {0.4, 0}}}, {2, {{0.25, 0}}}, {3, {{0.5, 0}}}};
    for (const auto& [m, list] : cuts)
        ASSERT_EQ(tbx_member_divide(m, member_reference_lengths(m), list, services).divisions,
                  static_cast<int>(list.size()));
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 7);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const std::vector<double> after = node_values();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(after[i], before[i], 1e-6 * std::fabs(before[i]) + 1e-12) << "value " << i;
}

}  // namespace
}  // namespace rumo
