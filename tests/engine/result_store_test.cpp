// The stored hinge forces of a coupling whose hinge type releases a rotation. The assembly keeps
// 0.1 kNm/rad in a released DOF so that the system stays solvable; the linear (and dynamic) result
// store clamps the hinge stiffness at 1e-10 instead, while the nonlinear store keeps 0.1 for ry
// and rz. These differences are deliberate; the model below pins each of them to the equilibrium
// of the node behind the hinge.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/calc_nonlinear.h"
#include "tests/engine/model_fixture.h"

namespace rumo::test {
namespace {

class CouplingHingeStore : public LinearFixture {
  protected:
    static constexpr double M = 0.01;  // kNm at the node behind the hinge
    static constexpr double ASSEMBLY_FLOOR = 0.1;

    // A plane cantilever 1-2; node 3, 1 m further and held in ux and uz only, hangs on a coupling
    // from node 2 whose hinge sits at node 3 and releases ry. The moment M at node 3 can only go
    // through the hinge's residual stiffness, so the hinge turns by M / 0.1 and carries M.
    void model() {
        use_system(SYS_PLANE_FRAME);
        edit_system([](SystemRecord& s) {
            s.factor_mode = NL_SEARCH_NEVER;
            s.max_iter = 20;
            s.delta = 0.1;
        });
        section(1, Section{});
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        gele(2, {RIGID, RIGID, RIGID, RIGID, FREE, RIGID});
        node(1, 0, 0, 0, 1);
        node(2, 4, 0, 0);
        node(3, 5, 0, 0, 2);
        member(1, 1, 2);
        coupling(1, 2, 3, 2, 1.0);
        node_moment(3, 1, 0, M, 0);
        koll_set_factor(1, 0, 1.0);
        koll_set_factor(1, 1, 1.0);
    }
    static ResultRecord coupling_row(int ic) {
        KoppRecord c;
        EXPECT_GT(dbm_get(CHAP_KOPP, 1, &c), 0);
        const int first = ic == CHAP_EVLB ? c.res_first[RES_EVLB] : c.res_first[RES_EVNB];
        ResultRecord r;
        EXPECT_GT(dbm_get(ic, first, &r), 0);
        EXPECT_EQ(r.kind, RESULT_COUPLING);
        return r;
    }
};

TEST_F(CouplingHingeStore, EachDriverKeepsItsFloorForAReleasedRotation) {
    model();
    ASSERT_EQ(run(RUN_LINEAR), RUN_OK) << ::testing::PrintToString(texts());
    // The solved system turns the hinge by M over the assembly's floor.
    const double turn = node_result(3).val[DOF_RY] - node_result(2).val[DOF_RY];
    EXPECT_TRUE(near_rel(turn, M / ASSEMBLY_FLOOR, 1e-6));
    const ResultRecord lin = coupling_row(CHAP_EVLB);
    EXPECT_TRUE(near_rel(lin.val[12 + DOF_RY] - lin.val[DOF_RY], M / ASSEMBLY_FLOOR, 1e-6));
    // The linear store: 1e-10 times the turn, next to nothing.
    EXPECT_TRUE(near_rel(lin.val[6 + DOF_RY], 1e-10 * M / ASSEMBLY_FLOOR, 1e-6));

    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
    StnbRecord coll;
    ASSERT_GT(dbm_get(CHAP_STNB, 1, &coll), 0);
    ASSERT_EQ(coll.nl_code, NL_CONVERGED);
    // The nonlinear store: the assembly's floor, so the hinge carries the applied moment.
    EXPECT_TRUE(near_rel(coupling_row(CHAP_EVNB).val[6 + DOF_RY], M, 1e-6));
}

}  // namespace
}  // namespace rumo::test
