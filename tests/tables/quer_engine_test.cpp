// A section given by small static values, passed through the cross-section page and then
// calculated: the torsion of a cantilever against the closed form Mx·L/(G·Ix).
#include <gtest/gtest.h>

#include "tables/quer_table.h"
#include "tables/sheet_state.h"
#include "tests/engine/model_fixture.h"

namespace rumo::test {
namespace {

class QuerPageCalculation : public LinearFixture {};

TEST_F(QuerPageCalculation, SmallTorsionConstantSurvivesThePageAndCarriesTheMoment) {
    Section s;
    s.it = 0.04;  // cm4: a value that one decimal would make 0
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    const double L = 2.0, T = 0.001;
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0);
    member(1, 1, 2);
    node_moment(2, 1, T, 0, 0);

    // Opened and closed without a change.
    {
        tables::g_testFlags = 0;
        set_system_type(tables::g_tabHeader, SYS_SPACE_FRAME);
        dbm_sort(CHAP_QUER, "pack");
        tables::QuerTable page;
        page.init_grid();
        page.model_to_grid();
        page.grid().set_current_cell(1, 1);
        (void)page.detail();
        ASSERT_TRUE(page.grid_to_model()) << ::testing::PrintToString(texts());
    }
    QuerRecord q;
    ASSERT_GT(dbm_get(CHAP_QUER, 1, &q), 0);
    EXPECT_EQ(q.Ix, 0.04);

    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const double expected = T * L / s.git();
    EXPECT_NEAR(node_result(2, 1).val[DOF_RX] / expected, 1.0, 1e-8);
}

}  // namespace
}  // namespace rumo::test
