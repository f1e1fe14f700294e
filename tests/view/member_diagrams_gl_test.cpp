// Member diagrams of frames solved by the engine, compiled into the result picture and the member
// detail and read back through GL_FEEDBACK in a headless Mesa context: a simply supported beam
// under a uniform load against qL²/8 and 5qL⁴/384EI, and the zero crossing of a two-hinged
// portal frame's beam moment against the closed form.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/result_iter.h"
#include "tests/engine/model_fixture.h"
#include "tests/view/egl_context.h"
#include "tests/view/gl_feedback.h"
#include "view/camera.h"
#include "view/member_diagram.h"
#include "view/result_display.h"
#include "view/scene/colours.h"
#include "view/scene/list_layout.h"
#include "view/scene/member_diagrams.h"
#include "view/scene/result_lists.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"

namespace rumo {
namespace {

using namespace test;

constexpr int kLinearCase1 = 100000 + 11 * 1000;
constexpr int kScale = 2000;  // in a 10 m model the reference value is drawn 20 long

// The diagrams lie in the x-z plane; they are read looking along y, so that window x is model x
// and window y is model z (an edge-on area has nothing to read back).
Feedback facing_xz(const std::function<void()>& draw) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(-90, 1, 0, 0);
    Feedback f = feedback_during(draw);
    glLoadIdentity();
    auto back = [](Vec& v) { v = {v[0], -v[2], v[1]}; };
    for (auto& l : f.lines) back(l[0]), back(l[1]);
    for (auto& p : f.polygons)
        for (Vec& v : p) back(v);
    for (Vec& v : f.points) back(v);
    return f;
}

Feedback list_facing_xz(int list) {
    return facing_xz([list] { glCallList(static_cast<GLuint>(list)); });
}

// The member pass of the picture of load case 1 as gl_results compiles it into list 1055, drawn
// straight into feedback (see feedback_during).
Feedback members_facing_xz(int quantity) {
    return facing_xz([quantity] {
        glDisable(GL_CULL_FACE);
        gl_result_member_reset();
        result_iter_members(RESULT_LINEAR, result_component(quantity), 0, 1,
                            result_point_mode(quantity), -4, 0.2, gl_result_members);
        glEnable(GL_CULL_FACE);
    });
}

class SolvedDiagrams : public LinearFixture {
  protected:
    static void SetUpTestSuite() { ctx_ = new EglContext(kListW, kListH); }
    static void TearDownTestSuite() {
        delete ctx_;
        ctx_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(ctx_->ok()) << ctx_->error();
        LinearFixture::SetUp();
        scene_reset_settings();
        g_camera = CameraBlock{};
        g_camera.model_radius = 10;
        glDeleteLists(1, 2000);
        gl_colours(COL_DEFAULTS);
        gl_symbols(SYM_ALL);
        model_projection();
        gl_results_set_member_callbacks(gl_result_members, gl_result_member_detail);
        gl_results_invalidate();
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    // Solves, then selects `quantity` of load case 1 with the detail of `member` at x.
    double select(int quantity, int member, double x) {
        *scene_header() = system();
        gl_results_invalidate();
        const double m = gl_results(RES_SELECT, kLinearCase1, quantity, kScale, member, x, mm_,
                                    nullptr, nullptr, positions_);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return m;
    }
    // The extreme of the larger magnitude with its sign.
    double governing() const { return std::fabs(mm_[0]) >= std::fabs(mm_[1]) ? mm_[0] : mm_[1]; }

    void simply_supported_beam(double length, double q) {
        use_system(SYS_PLANE_FRAME);
        section(1, Section{});
        gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
        gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});
        node(1, 0, 0, 0, 1);
        node(2, length, 0, 0, 2);
        member(1, 1, 2);
        member_line_load(1, 1, 2, q);
        ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    }

    static inline EglContext* ctx_ = nullptr;
    double mm_[2] = {};
    double positions_[2] = {};
};

TEST_F(SolvedDiagrams, SimplySupportedBeamMomentIsQLSquaredOverEight) {
    const double L = 6, q = 10;
    simply_supported_beam(L, q);
    const double m = select(325, 1, L / 2);
    EXPECT_TRUE(near_rel(m, q * L * L / 8, 1e-6));
    EXPECT_NEAR(positions_[std::fabs(mm_[0]) >= std::fabs(mm_[1]) ? 0 : 1], L / 2, 1e-9);
    const double sign = governing() > 0 ? 1 : -1;
    // Ordinates at midspan and at a fifth (4 x (L - x) / L² = 0.64 of the maximum).
    const Feedback f = members_facing_xz(325);
    EXPECT_TRUE(has_line(f, {L / 2, 0, 0}, {L / 2, 0, sign * 20}));
    EXPECT_TRUE(has_line(f, {L / 5, 0, 0}, {L / 5, 0, sign * 12.8}));
    EXPECT_FALSE(f.polygons.empty());
    // The detail at midspan: the point and a line to the same ordinate.
    const Feedback d = list_facing_xz(LIST_MEMBER_DETAIL);
    EXPECT_TRUE(has_line(d, {L / 2, 0, 0}, {L / 2, 0, sign * 20}));
    ASSERT_EQ(d.points.size(), 1u);
    EXPECT_TRUE(near(d.points[0], {L / 2, 0, 0}));
}

TEST_F(SolvedDiagrams, SimplySupportedBeamDeflectionInMillimetres) {
    const double L = 6, q = 10;
    simply_supported_beam(L, q);
    const double m = select(303, 1, L / 2);
    const double w_mm = 5 * q * std::pow(L, 4) / (384 * Section{}.ei1()) * 1000;
    EXPECT_TRUE(near_rel(m, w_mm, 1e-6)) << m << " mm";
    const double sign = governing() > 0 ? 1 : -1;
    EXPECT_TRUE(has_line(list_facing_xz(LIST_MEMBER_DETAIL), {L / 2, 0, 0}, {L / 2, 0, sign * 20}));
    // A detail beyond the member is brought back onto it: its end.
    gl_results(RES_DETAIL, 0, 0, 0, 1, 2 * L, nullptr, nullptr, nullptr, nullptr);
    const Feedback end = list_facing_xz(LIST_MEMBER_DETAIL);
    ASSERT_EQ(end.points.size(), 1u);
    EXPECT_TRUE(near(end.points[0], {L, 0, 0}));
}

// Two-hinged portal, columns and beam alike (k = I_beam h / (I_col L) = 1 with h = L), uniform
// load on the beam: corner moment -qL²/(4(2k + 3)), so the beam's moment qx(L - x)/2 + M_corner
// meets zero at x(L - x) = L²/10.
TEST_F(SolvedDiagrams, PortalFrameMomentCrossesZeroWhereTheClosedFormSays) {
    const double L = 6, h = 6, q = 10;
    use_system(SYS_PLANE_FRAME);
    Section s;
    s.area = 1e5;  // axial shortening negligible, as the closed form assumes
    section(1, s);
    gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
    node(1, 0, 0, 0, 1);
    node(2, 0, 0, h);
    node(3, L, 0, h);
    node(4, L, 0, 0, 1);
    member(1, 1, 2);
    member(2, 2, 3);
    member(3, 4, 3);
    member_line_load(2, 1, 2, -q);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    const double corner = q * L * L / 20;
    const double midspan = q * L * L / 8 - corner;
    select(325, 0, 0);
    double mags[2] = {std::fabs(mm_[0]), std::fabs(mm_[1])};
    std::sort(mags, mags + 2);
    EXPECT_TRUE(near_rel(mags[0], corner, 1e-4));
    EXPECT_TRUE(near_rel(mags[1], midspan, 1e-4));

    // The drawn crossing: the points lie 0.2 m apart, and the diagram joins them straight, so the
    // drawn zero lies on the chord through the closed-form values at 0.6 and 0.8 m.
    auto moment = [&](double x) { return q * x * (L - x) / 2 - corner; };
    const double exact = L / 2 * (1 - std::sqrt(0.6));
    const double chord = diagram_zero_crossing(0.6, moment(0.6), 0.8, moment(0.8));
    ASSERT_NEAR(chord, exact, 0.01);
    std::vector<double> on_axis;
    for (const auto& poly : members_facing_xz(325).polygons)
        for (const Vec& v : poly)
            if (std::fabs(v[2] - h) < 1e-3 && v[0] > 0.61 && v[0] < 0.79) on_axis.push_back(v[0]);
    ASSERT_FALSE(on_axis.empty());
    for (double x : on_axis) EXPECT_NEAR(x, chord, 1e-4);
    // The mirror crossing on the right.
    bool right = false;
    for (const auto& poly : members_facing_xz(325).polygons)
        for (const Vec& v : poly)
            right |= std::fabs(v[2] - h) < 1e-3 && std::fabs(v[0] - (L - chord)) < 1e-4;
    EXPECT_TRUE(right);
}

}  // namespace
}  // namespace rumo
