// Supports, hinges and coordinate systems made on their pages, calculated by our engine: a
// cantilever whose clamp is freed in rotation becomes a mechanism, a beam on two springs made by
// the spring field bends and settles as the closed form says, and references to deleted types and
// systems are removed by the input check with its warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "edit/gele_page.h"
#include "edit/kosy_page.h"
#include "engine/calc_linear.h"
#include "tests/edit/edit_fakes.h"
#include "tests/engine/model_fixture.h"

namespace rumo::test {
namespace {

constexpr double TIGHT = 1e-8;  // rigid supports are springs of 1e15
constexpr int PICK_NODE = 4;

class SupportsOnTheEngine : public LinearFixture {
  protected:
    void SetUp() override {
        LinearFixture::SetUp();
        GelePage::reset_current();
        KosyPage::reset_current();
    }
    void TearDown() override {
        GelePage::reset_current();
        KosyPage::reset_current();
        LinearFixture::TearDown();
    }
    void plane() {
        use_system(SYS_PLANE_FRAME);
        services.sys = default_system_record(SYS_PLANE_FRAME);
    }
    // A new type on the page, all free, then the given rows held as asked.
    static void new_type(GelePage& page, const char* nr,
                         const std::vector<std::pair<int, Holding>>& rows) {
        page.refill();
        ASSERT_TRUE(page.insert());
        ASSERT_TRUE(page.accept_number(nr).changed);
        for (const auto& [dof, h] : rows) page.choose_holding(dof, h);
    }
    static void support_nodes(GelePage& page, const std::vector<int>& nodes) {
        page.choose_mode(GelePage::MODE_SUPPORTS);
        for (const int n : nodes) ASSERT_TRUE(page.on_pick(n, PICK_NODE, 0));
        page.choose_mode(0);
    }

    FakeEditServices services;
};

struct ClampRow {
    const char* name;
    Holding rotation;
    bool singular;
};

void PrintTo(const ClampRow& row, std::ostream* os) {
    *os << row.name;
}

class CantileverClamp : public SupportsOnTheEngine,
                        public ::testing::WithParamInterface<ClampRow> {};

TEST_P(CantileverClamp, RotationOfTheClampDecides) {
    const ClampRow& r = GetParam();
    plane();
    const Section s;
    const double L = 3.0, P = 12.0;
    section(1, s);
    node(1, 0, 0, 0);
    node(2, L, 0, 0);
    member(1, 1, 2);
    node_force(2, 1, 0, 0, P);
    GelePage page(services);
    new_type(page, "1",
             {{DOF_UX, Holding::rigid}, {DOF_UZ, Holding::rigid}, {DOF_RY, Holding::rigid}});
    support_nodes(page, {1});
    page.choose_holding(DOF_RY, r.rotation);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    const StlbRecord lc = load_case(1);
    if (!r.singular) {
        EXPECT_EQ(lc.run_status, LC_SOLVED);
        EXPECT_TRUE(near_rel(node_result(2).val[DOF_UZ], P * L * L * L / (3 * s.ei1()), TIGHT));
        return;
    }
    // A pin with a free end turns about the pin: the solver meets the mechanism in a rotation
    // and names the node of that equation.
    EXPECT_EQ(lc.run_status, LC_SINGULAR);
    EXPECT_EQ(lc.sing_pos % 10, DOF_RY + 1);
    const int node_named = lc.sing_pos / 10;
    EXPECT_TRUE(node_named == 1 || node_named == 2) << lc.sing_pos;
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, CantileverClamp,
                         ::testing::Values(ClampRow{"RigidBends", Holding::rigid, false},
                                           ClampRow{"FreeIsSingular", Holding::free, true}),
                         EditRowName());

TEST_F(SupportsOnTheEngine, BeamOnTwoSpringsDeflectsByBendingAndSettlement) {
    plane();
    const Section s;
    const double L = 6.0, P = 20.0, C = 2500.0;
    section(1, s);
    node(1, 0, 0, 0);
    node(2, L / 2, 0, 0);
    node(3, L, 0, 0);
    member(1, 1, 2);
    member(2, 2, 3);
    node_force(2, 1, 0, 0, P);
    GelePage page(services);
    new_type(page, "1", {{DOF_UX, Holding::rigid}, {DOF_UZ, Holding::spring}});
    ASSERT_TRUE(page.enter_spring(DOF_UZ, "2.5e3").changed);
    support_nodes(page, {1, 3});
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    ASSERT_EQ(load_case(1).run_status, LC_SOLVED);
    const double expected = P * L * L * L / (48 * s.ei1()) + P / (2 * C);
    EXPECT_TRUE(near_rel(node_result(2).val[DOF_UZ], expected, TIGHT));
    EXPECT_TRUE(near_rel(node_result(1).val[DOF_UZ], P / (2 * C), TIGHT));
}

TEST_F(SupportsOnTheEngine, DeletedTypeAndSystemAreRemovedByTheInputCheck) {
    const Section s;
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, 0, 0, 4);
    member(1, 1, 2);
    node_force(2, 1, 10, 0, 0);

    KosyPage kosy_page(services);
    kosy_page.refill();
    ASSERT_TRUE(kosy_page.insert());
    ASSERT_TRUE(kosy_page.accept_number("1").changed);
    kosy_page.choose_mode(KosyPage::MODE_NODES);
    ASSERT_TRUE(kosy_page.on_pick(2, PICK_NODE, 0));
    ASSERT_TRUE(kosy_page.remove());
    kosy_page.close();

    GelePage gele_page(services);
    gele_page.refill();
    ASSERT_TRUE(gele_page.insert());
    ASSERT_TRUE(gele_page.accept_number("2").changed);
    gele_page.choose_mode(GelePage::MODE_MEMBER_HINGES);
    ASSERT_TRUE(gele_page.on_pick(1, GelePage::PICK_FIRST_HALF, 0));
    ASSERT_TRUE(gele_page.remove());
    gele_page.close();

    KnotRecord top;
    StabRecord column;
    dbm_get(CHAP_KNOT, 2, &top);
    dbm_get(CHAP_STAB, 1, &column);
    EXPECT_EQ(top.kosy, 1);
    EXPECT_EQ(column.hinge_a, 2);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const std::vector<std::string> t = texts();
    for (const char* warning :
         {"Nicht definierte Koordinatensysteme wurden aus den Knoten entfernt!",
          "Nicht definierte Gelenktypen wurden aus den Stäben entfernt!"})
        EXPECT_NE(std::find(t.begin(), t.end(), warning), t.end()) << warning;
}

}  // namespace
}  // namespace rumo::test
