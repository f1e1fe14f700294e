// A clean-up that removes only unused objects leaves the calculation as it was: a propped
// cantilever under a uniform load, solved before and after, against its closed form.
#include "edit/toolbox_cleanup.h"

#include <gtest/gtest.h>

#include "tests/engine/model_fixture.h"

namespace rumo::test {
namespace {

class CleanupKeepsReactions : public LinearFixture {};

TEST_F(CleanupKeepsReactions, ProppedCantileverUnderUniformLoad) {
    use_system(SYS_PLANE_FRAME);
    const double L = 5.0, q = 12.0;
    section(1, Section{});
    section(2, Section{});  // section and material 2: used by nothing
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});
    gele(3, {RIGID, RIGID, RIGID, FREE, FREE, FREE});  // unused
    kosy(1, 0, 0, 30);                                 // unused
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0, 2);
    member(1, 1, 2);
    member_line_load(1, 1, 2, q);

    auto solve = [&] {
        EXPECT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
        const ResultRecord a = node_result(1), b = node_result(2);
        return std::array<double, 3>{a.val[6 + DOF_UZ], a.val[6 + DOF_RY], b.val[6 + DOF_UZ]};
    };
    const auto before = solve();
    for (const int ic : {CHAP_EVLB, CHAP_EVN1, CHAP_EVNB, CHAP_EVDB, CHAP_DYNA}) dbm_clear(ic);

    const CleanupReport report = tbx_cleanup(CLEAN_TASKS);
    EXPECT_EQ(report.sections, (std::vector<int>{2}));
    EXPECT_EQ(report.materials, (std::vector<int>{2}));
    EXPECT_EQ(report.types, (std::vector<int>{3}));
    EXPECT_EQ(report.kosy, (std::vector<int>{1}));
    EXPECT_EQ(report.removed(), 4);
    const auto after = solve();

    // Fixed end: 5qL/8 and the moment qL^2/8; roller: 3qL/8.
    const double expected[3] = {5 * q * L / 8, -q * L * L / 8, 3 * q * L / 8};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(near_rel(before[i], expected[i], 1e-9)) << "before, value " << i;
        EXPECT_EQ(after[i], before[i]) << "value " << i;
    }
}

}  // namespace
}  // namespace rumo::test
