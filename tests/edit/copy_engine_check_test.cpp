// Rotated copies and moves calculated by our engine: a cantilever under a line load along its
// local z axis. A copy turned about the fixed node adds the turned reaction to the original's, and
// a turned move gives the turned reaction; both hold only when the local axes turned with the
// member, so that the load acts on the same side.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/edit/edit_fakes.h"
#include "tests/engine/model_fixture.h"

#include "edit/copy_transform.h"
#include "engine/calc_run.h"

namespace rumo::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLength = 3.0;
constexpr double kLoad = -8.0;  // kN/m along the member's local z

struct Reaction {
    double fx = 0, fz = 0, my = 0;
};

class TurnedCantilever : public LinearFixture, public ::testing::WithParamInterface<double> {
  protected:
    void build() {
        use_system(SYS_PLANE_FRAME);
        section(1, Section{});
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        node(10, 20, 0, 0, 1);
        node(11, 20 + kLength, 0, 0);
        member(10, 10, 11);
        add_load(LOAD_ON_MEMBER, 10, 1, 15, kLoad, kLoad, 0, 0.0, 0.0, 8);
        svc.sys = system();
        svc.sys.current_group = -1;
    }
    static Reaction reaction(int nr) {
        const ResultRecord r = node_result(nr);
        return {r.val[6 + DOF_UX], r.val[6 + DOF_UZ], r.val[6 + DOF_RY]};
    }
    // A right-hand turn about y: x' = x cos + z sin, z' = -x sin + z cos; moments about y stay.
    static Reaction turned(const Reaction& r, double deg) {
        const double a = deg * kPi / 180;
        return {r.fx * std::cos(a) + r.fz * std::sin(a), -r.fx * std::sin(a) + r.fz * std::cos(a),
                r.my};
    }
    static void expect_reaction(const Reaction& got, const Reaction& want, const char* what) {
        EXPECT_NEAR(got.fx, want.fx, 1e-9) << what;
        EXPECT_NEAR(got.fz, want.fz, 1e-9) << what;
        EXPECT_NEAR(got.my, want.my, 1e-9) << what;
    }

    FakeEditServices svc;
};

TEST_P(TurnedCantilever, ReactionsTurnWithTheStructure) {
    const double angle = GetParam();
    build();
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const Reaction original = reaction(10);
    EXPECT_NEAR(original.fx, 0, 1e-9);
    EXPECT_NEAR(std::fabs(original.fz), std::fabs(kLoad) * kLength, 1e-9);
    EXPECT_NEAR(std::fabs(original.my), std::fabs(kLoad) * kLength * kLength / 2, 1e-9);
    const Reaction one_turn = turned(original, angle);

    build();
    CopyTransform t;
    t.axis = 1;
    t.angle = angle;
    t.vector = {20, 0, 0};
    const CopyOutcome out = tbx_copy_transform(t, svc);
    ASSERT_EQ(out.members, 1);
    ASSERT_EQ(out.loads, 1);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    expect_reaction(
        reaction(10),
        {original.fx + one_turn.fx, original.fz + one_turn.fz, original.my + one_turn.my},
        "copy about the fixed node");

    build();
    tbx_move_renumbering(1, angle, {30, 0, 0}, svc);
    StabRecord moved;
    ASSERT_GT(dbm_get(CHAP_STAB, 10, &moved), 0);
    ASSERT_NE(moved.node_a, 10);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    expect_reaction(reaction(moved.node_a), one_turn, "move about a far centre");
}

INSTANTIATE_TEST_SUITE_P(Angles, TurnedCantilever, ::testing::Values(10.0, 90.0, 135.0, -100.0),
                         [](const ::testing::TestParamInfo<double>& p) {
                             const double a = p.param;
                             return std::string(a < 0 ? "Minus" : "By") +
                                    std::to_string(static_cast<int>(std::fabs(a)));
                         });

}  // namespace
}  // namespace rumo::test
