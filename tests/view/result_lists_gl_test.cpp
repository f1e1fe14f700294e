// The result picture in a headless Mesa context, read back through GL_FEEDBACK: reaction arrows
// at their scaled lengths and directions, the deformed node at its animation phases, and which
// selections rebuild the picture or open the concrete-design trace.
#include <GL/gl.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tests/support/temp_dir.h"
#include "tests/view/egl_context.h"
#include "tests/view/gl_feedback.h"
#include "tests/view/list_scene_fixture.h"
#include "view/camera.h"
#include "view/scene/colours.h"
#include "view/scene/list_layout.h"
#include "view/scene/result_lists.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"

namespace rumo {
namespace {

using namespace test;

bool has_point(const Feedback& f, const Vec& p) {
    for (const Vec& q : f.points)
        if (near(q, p)) return true;
    return false;
}

constexpr int kLinearCase1 = 100000 + 11 * 1000;

class ResultLists : public test::ListSceneTest {
  protected:
    void SetUp() override {
        ListSceneTest::SetUp();
        gl_results_set_member_callbacks(nullptr, nullptr);
        gl_results_invalidate();
    }
    void TearDown() override { gl_results_set_member_callbacks(nullptr, nullptr); }

    // Node `nr` at x with support type 1 (or none) and one row of load case 1: displacement uz
    // [m] and reaction Fz.
    static void node(int nr, double x, double uz, double fz, int support = 1) {
        StlbRecord lc;
        lc.nr = 1;
        dbm_put(CHAP_STLB, 1, &lc);
        ResultRecord r;
        r.source = RESULT_LINEAR;
        r.case_nr = 1;
        r.kind = RESULT_NODE;
        r.obj = nr;
        r.val[DOF_UZ] = uz;
        r.val[6 + DOF_UZ] = fz;
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.support = support;
        k.res_first[RES_EVLB] = dbm_put(CHAP_EVLB, 0, &r);
        dbm_put(CHAP_KNOT, nr, &k);
    }

    // Member 1 from node 1 to node 2 (30 m) with a section, so that the member walk visits it.
    static void member_between_1_and_2() {
        MateRecord mate;
        mate.nr = 1;
        mate.kind = MAT_STEEL;
        mate.E = 210000;
        mate.G = 81000;
        dbm_put(CHAP_MATE, 1, &mate);
        QuerRecord q;
        q.nr = 1;
        q.IQT = IQT_STATIC;
        q.material = 1;
        q.npro = 1;
        q.Ax = 50;
        q.I1 = 8000;
        q.I2 = 600;
        q.Ix = 20;
        dbm_put(CHAP_QUER, 1, &q);
        StabRecord s;
        s.nr = 1;
        s.node_a = 1;
        s.node_b = 2;
        s.seg_quer[0] = 1;
        s.nseg = 1;
        s.length = 30;
        dbm_put(CHAP_STAB, 1, &s);
    }
    // Coupling 1 from node 1 to node 2, force point in the middle, one row of load case 1:
    // global force Fz, side A and side B displacements uz [m].
    static void coupling(double fz, double side_a, double side_b) {
        ResultRecord r;
        r.source = RESULT_LINEAR;
        r.case_nr = 1;
        r.kind = RESULT_COUPLING;
        r.obj = 1;
        r.val[6 + DOF_UZ] = fz;
        r.val[DOF_UZ] = side_a;
        r.val[12 + DOF_UZ] = side_b;
        KoppRecord c;
        c.nr = 1;
        c.node_a = 1;
        c.node_b = 2;
        c.hinge_pos = -1;
        c.res_first[RES_EVLB] = dbm_put(CHAP_EVLB, 0, &r);
        dbm_put(CHAP_KOPP, 1, &c);
    }
    // The stand-in for the member diagrams records `mm` as the extreme of every member.
    static void member_extreme(double mm) {
        gl_results_set_member_callbacks(
            [mm](int, int, int member, int, const int*, const double*, double x, int,
                 const QuerRecord&, const MateRecord&) {
                result_extreme_record(gl_result_extremes(), mm, member, 1, x);
                return 1;
            },
            nullptr);
    }
};

TEST_F(ResultLists, ReactionArrowsEndAtTheirScaledLengths) {
    node(1, 0, 0, 8);
    node(2, 30, 0, 4);
    node(3, 60, 0, -2);
    double mm[2];
    int objects[2], cases[2];
    // 2000 % in a 10 m model: the reference 8 is drawn 20 long.
    const double m =
        gl_results(RES_SELECT, kLinearCase1, 133, 2000, 0, 0, mm, objects, cases, nullptr);
    EXPECT_DOUBLE_EQ(m, 8);
    EXPECT_EQ(mm[0], 8);
    EXPECT_EQ(objects[0], 1);
    EXPECT_EQ(mm[1], -2);
    EXPECT_EQ(objects[1], 3);
    EXPECT_EQ(cases[1], 1);
    const Feedback f = feedback_of(LIST_RESULTS);
    EXPECT_TRUE(has_line(f, {0, 0, 0}, {0, 0, 20}));
    EXPECT_TRUE(has_line(f, {30, 0, 0}, {30, 0, 10}));
    EXPECT_TRUE(has_line(f, {60, 0, 0}, {60, 0, -5}));  // negative: reversed

    // Half the scale draws half as long, recompiling only the scale.
    gl_results(RES_RESCALE, 0, 0, 1000, 0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(has_line(feedback_of(LIST_RESULTS), {0, 0, 0}, {0, 0, 10}));
}

TEST_F(ResultLists, EqualSizeDrawsEveryArrowAtTheScale) {
    node(1, 0, 0, 8);
    node(2, 30, 0, 4);
    scene_draw_settings()[DRAW_EQUAL_RESULTS] = 1;
    gl_results(RES_SELECT, kLinearCase1, 133, 2000, 0, 0, nullptr, nullptr, nullptr, nullptr);
    const Feedback f = feedback_of(LIST_RESULTS);
    EXPECT_TRUE(has_line(f, {0, 0, 0}, {0, 0, 20}));
    EXPECT_TRUE(has_line(f, {30, 0, 0}, {30, 0, 20}));
}

TEST_F(ResultLists, PlaneFrameDrawsOnlyActiveComponents) {
    *scene_header() = default_system_record(SYS_GRILLAGE);  // uz, rx, ry
    node(1, 0, 0, 8);
    ResultRecord r;
    dbm_get(CHAP_EVLB, 1, &r);
    r.val[6 + DOF_UX] = 8;  // inactive in a grillage
    dbm_put(CHAP_EVLB, 1, &r);
    gl_results(RES_SELECT, kLinearCase1, 137, 2000, 0, 0, nullptr, nullptr, nullptr, nullptr);
    const Feedback f = feedback_of(LIST_RESULTS);
    EXPECT_TRUE(has_line(f, {0, 0, 0}, {0, 0, 20}));
    EXPECT_FALSE(has_line(f, {0, 0, 0}, {20, 0, 0}));
}

TEST_F(ResultLists, DeformedNodeFollowsTheAnimationPhase) {
    node(1, 0, 0, 0);
    node(2, 30, 0.004, 0, 0);  // 4 mm
    member_extreme(4.0);
    member_between_1_and_2();
    // 1000 %: the reference 4 mm is drawn 10 long.
    EXPECT_DOUBLE_EQ(gl_results(RES_SELECT, kLinearCase1, RESULT_DEFORMED, 1000, 0, 0, nullptr,
                                nullptr, nullptr, nullptr),
                     4);
    EXPECT_EQ(g_result_display & 2, 2);
    EXPECT_TRUE(has_point(feedback_of(LIST_RESULTS), {30, 0, 10}));
    struct Phase {
        int phase;
        double z;
    };
    for (const Phase p : {Phase{0, 0}, Phase{200, 10}, Phase{400, 0}, Phase{600, -10}}) {
        gl_results(RES_ANIMATE, 0, 0, p.phase, 0, 0, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(has_point(feedback_of(LIST_RESULTS), {30, 0, p.z})) << "phase " << p.phase;
    }
    gl_results(RES_SELECT, kLinearCase1, 133, 100, 0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(g_result_display & 2, 0);

    // Node 2 outside the current group gets no deformed point.
    KnotRecord k;
    dbm_get(CHAP_KNOT, 2, &k);
    k.grp.set_member(5, false);
    dbm_put(CHAP_KNOT, 2, &k);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    sys.current_group = 5;
    dbm_put(CHAP_RUMO, 1, &sys);
    gl_results(RES_SELECT, kLinearCase1, RESULT_DEFORMED, 1000, 0, 0, nullptr, nullptr, nullptr,
               nullptr);
    const Feedback grouped = feedback_of(LIST_RESULTS);
    EXPECT_TRUE(has_point(grouped, {0, 0, 0}));
    EXPECT_FALSE(has_point(grouped, {30, 0, 10}));
}

TEST_F(ResultLists, CouplingForceAtTheMiddleAndItsDeformedChain) {
    node(1, 0, 0, 0, 0);
    node(2, 30, 0.004, 0, 0);
    coupling(6, 0.002, 0.003);
    // 2000 %: the reference 6 at half the node size, 10 long; a positive force points back.
    gl_results(RES_SELECT, kLinearCase1, 233, 2000, 0, 0, nullptr, nullptr, nullptr, nullptr);
    const Feedback f = feedback_of(LIST_RESULTS);
    EXPECT_TRUE(has_line(f, {0, 0, 0}, {15, 0, 0}));
    EXPECT_TRUE(has_line(f, {15, 0, 0}, {15, 0, -10}));

    // Deformed at 1000 % with 4 mm as the reference: 2.5 per millimetre.
    member_between_1_and_2();
    member_extreme(4.0);
    gl_results(RES_SELECT, kLinearCase1, RESULT_DEFORMED, 1000, 0, 0, nullptr, nullptr, nullptr,
               nullptr);
    const Feedback d = feedback_of(LIST_RESULTS);
    EXPECT_TRUE(has_point(d, {15, 0, 5}));     // force point, side A
    EXPECT_TRUE(has_point(d, {15, 0, 7.5}));   // force point, side B
    EXPECT_TRUE(has_point(d, {7.5, 0, 2.5}));  // halfway from node 1 to the force point
    EXPECT_TRUE(has_point(d, {30, 0, 10}));    // node 2
}

TEST_F(ResultLists, OnlyAMemberQuantityReusesItsPicture) {
    node(1, 0, 0, 8);
    struct Row {
        int quantity;
        int builds;
    };
    for (const Row r : {Row{326, 1}, Row{133, 2}}) {
        gl_results_invalidate();
        const int before = gl_results_build_count();
        gl_results(RES_SELECT, kLinearCase1, r.quantity, 100, 0, 0, nullptr, nullptr, nullptr,
                   nullptr);
        gl_results(RES_SELECT, kLinearCase1, r.quantity, 100, 0, 0, nullptr, nullptr, nullptr,
                   nullptr);
        EXPECT_EQ(gl_results_build_count() - before, r.builds) << "quantity " << r.quantity;
    }
    // A heading builds nothing and returns 0.
    EXPECT_EQ(
        gl_results(RES_SELECT, kLinearCase1, 320, 100, 0, 0, nullptr, nullptr, nullptr, nullptr),
        0);
}

// The diagrams hold their colours: the shown picture is built again once the colours' values
// change (the transparency here), and not for a frame's passing alpha.
TEST_F(ResultLists, PictureFollowsAChangeOfTheColours) {
    node(1, 0, 0, 8);
    gl_results_invalidate();
    gl_results(RES_SELECT, kLinearCase1, 326, 100, 0, 0, nullptr, nullptr, nullptr, nullptr);
    const int built = gl_results_build_count();
    gl_results_follow_colours();
    gl_colours(COL_ALPHA_ALL, 40);
    gl_colours(COL_ALPHA_ALL, 100);
    gl_results_follow_colours();
    EXPECT_EQ(gl_results_build_count(), built);
    gl_colours(COL_TRANSPARENCY, 60);
    gl_results_follow_colours();
    EXPECT_EQ(gl_results_build_count(), built + 1);
    gl_results_follow_colours();
    EXPECT_EQ(gl_results_build_count(), built + 1);
    float rgba[4];
    ASSERT_TRUE(colour_list_rgba(40, rgba));
    EXPECT_FLOAT_EQ(rgba[3], 0.6f) << "a band colour with the new transparency";
    // Results no longer chosen: nothing is built.
    gl_results_invalidate();
    gl_colours(COL_TRANSPARENCY, 35);
    gl_results_follow_colours();
    EXPECT_EQ(gl_results_build_count(), built + 1);
}

TEST_F(ResultLists, TraceFileOnlyForReinforcementWithTheFlag) {
    RTFX_SetCurrentFile((dir_ / "halle.rmo").string().c_str());
    const std::filesystem::path trace = dir_ / "halle~beme.txt";
    struct Row {
        int quantity;
        int32_t flags;
        bool file;
    };
    for (const Row r : {Row{363, 1, false}, Row{361, 0, false}, Row{361, 1, true}}) {
        std::filesystem::remove(trace);
        *scene_test_flags() = r.flags;
        gl_results_invalidate();
        gl_results(RES_SELECT, kLinearCase1, r.quantity, 100, 0, 0, nullptr, nullptr, nullptr,
                   nullptr);
        EXPECT_EQ(std::filesystem::exists(trace), r.file) << "quantity " << r.quantity;
    }
    *scene_test_flags() = 0;
}

}  // namespace
}  // namespace rumo
