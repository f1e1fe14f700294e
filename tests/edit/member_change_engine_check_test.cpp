// Reversing and renumbering members and merging coincident nodes describe the same structure
// under the same loads, so our engine must give the same support reactions before and after. A
// space portal carries local, global, partial, relative and past-the-end loads on the members
// that are edited, so a wrong position, sign or end value shows in the reactions.
#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/edit/edit_fakes.h"
#include "tests/engine/model_fixture.h"

#include "edit/member_change.h"
#include "edit/node_merge.h"
#include "engine/calc_run.h"
#include "store/load_types.h"

namespace rumo::test {
namespace {

using Reactions = std::array<double, 12>;  // node 1, then node 4; six components each

struct EditRow {
    std::string name;
    bool split_corner;  // the beam ends in a second node on top of the corner
    // Relative to the largest reaction. The engine spreads a point load over 1e-5 m towards the
    // member end, so a reversed point load covers the 1e-5 m on its other side: reactions move by
    // about force times 1e-5 m, far below what a misplaced load or a wrong sign would give.
    double tolerance;
    std::function<void(FakeEditServices&)> edit;
};
void PrintTo(const EditRow& r, std::ostream* os) {
    *os << r.name;
}

class EditedPortal : public LinearFixture, public ::testing::WithParamInterface<EditRow> {
  protected:
    // Columns 1 (1-2) and 3 (3-4) stand on fixed supports; beam 2 runs from 2 to the corner 3
    // (or to node 5 in the same place).
    void build(bool split) {
        use_system(SYS_SPACE_FRAME);
        section(1, Section{});
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        node(1, 0, 0, 0, 1);
        node(2, 0, 0, 4);
        node(3, 6, 3, 4);
        node(4, 6, 3, 0, 1);
        const int corner = split ? 5 : 3;
        if (split) node(5, 6, 3, 4);
        member(1, 1, 2);
        member(2, 2, corner, 1, 0, 0, 30);
        member(3, 3, 4, 1, 0, 0, -20);
        constexpr int L = 7, rel = 8;
        add_load(LOAD_ON_MEMBER, 2, 1, LOAD_FLS, 2, -3, 4, 1.5, 0, L);
        add_load(LOAD_ON_MEMBER, 2, 1, LOAD_MLS, 1, 2, -1, 5, 0, L);
        add_load(LOAD_ON_MEMBER, 2, 1, LOAD_SGZ, -10, -40, 0, 1, 2, L);
        add_load(LOAD_ON_MEMBER, 2, 1, LOAD_SGX, 10, 40, 0, 4, 3, L);  // past the end
        add_load(LOAD_ON_MEMBER, 2, 1, LOAD_SLY, 5, -2, 0, 0.5, 3, L);
        add_load(LOAD_ON_MEMBER, 2, 1, LOAD_SPZ, -3, -6, 0, 2, 0, L);  // up to the end
        add_load(LOAD_ON_MEMBER, 3, 1, LOAD_SLZ, 3, 6, 0, 0, 0, rel);
        add_load(LOAD_ON_MEMBER, 3, 1, LOAD_FGS, 1, 2, -3, 0.25, 0, rel);
        add_load(LOAD_ON_MEMBER, 3, 1, LOAD_SLX, 2, 1, 0, 0.5, 1, L);
        node_force(corner, 1, 4, -5, 6);
        svc.sys = system();
        svc.sys.current_group = -1;
    }
    static Reactions reactions() {
        Reactions r{};
        for (int i = 0; i < 2; ++i) {
            const ResultRecord res = node_result(i == 0 ? 1 : 4);
            for (int k = 0; k < DOF_COUNT; ++k) r[static_cast<size_t>(6 * i + k)] = res.val[6 + k];
        }
        return r;
    }

    FakeEditServices svc;
};

TEST_P(EditedPortal, KeepsItsReactions) {
    const EditRow& row = GetParam();
    build(false);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const Reactions before = reactions();
    double largest = 0;
    for (double v : before) largest = std::max(largest, std::fabs(v));
    ASSERT_GT(largest, 10.0);

    build(row.split_corner);
    row.edit(svc);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const Reactions after = reactions();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(after[i], before[i], row.tolerance * largest)
            << "node " << (i < 6 ? 1 : 4) << " component " << i % 6;
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditedPortal,
    ::testing::Values(EditRow{"ReverseBeam", false, 1e-6,
                              [](FakeEditServices& s) { ASSERT_TRUE(tbx_member_reverse(2, s)); }},
                      EditRow{"ReverseColumn", false, 1e-6,
                              [](FakeEditServices& s) { ASSERT_TRUE(tbx_member_reverse(3, s)); }},
                      EditRow{"RenumberBeam", false, 1e-9,
                              [](FakeEditServices& s) {
                                  ASSERT_EQ(tbx_member_renumber(2, 12, s), Renumbered::done);
                              }},
                      EditRow{"MergeCoincidentCorner", true, 1e-9,
                              [](FakeEditServices& s) {
                                  ASSERT_EQ(tbx_node_merge(0, 0.01, s), 1);
                                  ASSERT_LT(dbm_get(CHAP_KNOT, 5, nullptr), 1);
                              }}),
    [](const ::testing::TestParamInfo<EditRow>& p) { return p.param.name; });

}  // namespace
}  // namespace rumo::test
