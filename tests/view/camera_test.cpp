// Camera arithmetic without a GL context: angles against products of the three axis rotations,
// the pan against GLU's project/unproject on textbook matrices, fitting, stored views.
#include "view/camera.h"

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo {
namespace {

// acos(-1) gives pi without relying on M_PI, which standard C++ does not define.
const double kPi = std::acos(-1.0);
double rad(double deg) {
    return deg * kPi / 180;
}

using M3 = std::array<std::array<double, 3>, 3>;

// c must start zeroed because the inner loop accumulates into it. For column vectors the product
// applies b first and a second, which is the order the tests below depend on.
M3 mul(const M3& a, const M3& b) {
    M3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}
// rx, ry and rz take radians and turn column vectors counter-clockwise about the positive axis,
// while view_set_angles takes degrees; hence the rad() calls around table values.
M3 rx(double t) {
    return {{{1, 0, 0}, {0, std::cos(t), -std::sin(t)}, {0, std::sin(t), std::cos(t)}}};
}
M3 ry(double t) {
    return {{{std::cos(t), 0, std::sin(t)}, {0, 1, 0}, {-std::sin(t), 0, std::cos(t)}}};
}
M3 rz(double t) {
    return {{{std::cos(t), -std::sin(t), 0}, {std::sin(t), std::cos(t), 0}, {0, 0, 1}}};
}

// The camera's rotation as a 3x3 matrix (column-major storage).
M3 camera_rotation() {
    // Only the upper left 3x3 part is copied. The remaining elements of the 4x4 array, indices 3,
    // 7, 11 and 12 to 15, are checked separately in SetAnglesIsRzRyRx.
    M3 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = g_camera.rotation[4 * j + i];
    return m;
}

// A tolerance of 0 is allowed and demands equal values; tests use it where a call must leave the
// rotation untouched.
void expect_near(const M3& a, const M3& b, double tol) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
}

class CameraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The camera is a global that all tests here share, so it is put back to its defaults
        // first; otherwise a zoom or centre left by one test would shift the numbers of the next.
        g_camera = CameraBlock{};
        model_init(SYS_SPACE_FRAME);
    }
    // A hook must not outlive its test: the one in OpenPositionView counts through a pointer to a
    // local variable of the test body.
    void TearDown() override { view_set_invalidate_hook(nullptr); }
};

TEST_F(CameraTest, SetAnglesIsRzRyRx) {
    // Each axis is turned alone first, so a wrong sign shows up on its own, and then in mixed
    // triples that expose a wrong multiplication order.
    const double rows[][3] = {{0, 0, 0},  {30, 0, 0},     {0, 45, 0},
                              {0, 0, 60}, {10, -20, 130}, {-75, 80, 5}};
    for (const auto& r : rows) {
        view_set_angles(r[0], r[1], r[2]);
        expect_near(camera_rotation(), mul(rz(rad(r[2])), mul(ry(rad(r[1])), rx(rad(r[0])))),
                    1e-14);
        EXPECT_EQ(g_camera.rotation[15], 1.0);
        // Indices 3, 7 and 11 are the bottom row and 12 to 14 the translation column. They must be
        // exactly zero, since the rotation is stored as a pure 4x4 rotation.
        for (int k : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(g_camera.rotation[k], 0.0);
    }
}

TEST_F(CameraTest, GetAnglesRoundTripsTheRotation) {
    // The fixed seed repeats the same 2000 triples on each run with a given library. The middle
    // angle stays within 89.9 degrees because at 90 the first and third angles turn about the same
    // axis and are no longer determined separately.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> any(-179, 179), tilt(-89.9, 89.9);
    for (int i = 0; i < 2000; ++i) {
        const double a = any(gen), b = tilt(gen), c = any(gen);
        view_set_angles(a, b, c);
        const M3 before = camera_rotation();
        double ga, gb, gc;
        view_get_angles(&ga, &gb, &gc);
        view_set_angles(ga, gb, gc);
        // Rotations are compared rather than angles. The angles read back may be off by about 1e-5
        // degrees, roughly 1.7e-7 radians, which fits inside 1e-6.
        expect_near(camera_rotation(), before, 1e-6);
    }
}

TEST_F(CameraTest, AxisViews) {
    struct Row {
        const char* name;
        double a, b, c;
        int code;
    };
    // The axis code names the third row of the rotation: the model axis that points at the eye.
    const Row rows[] = {
        {"top", 0, 0, 0, 5},        {"bottom", 180, 0, 0, 6}, {"from +x", 0, -90, 0, 1},
        {"from -x", 0, 90, 0, 2},   {"from +y", 90, 0, 0, 3}, {"from -y", -90, 0, 0, 4},
        {"oblique", 30, 20, 10, 0},
    };
    // For example "from +x" has b = -90, so the third row of Ry is (-sin b, 0, cos b) = (1, 0, 0):
    // model +x points at the eye and the code is 1. The oblique row lines up with no axis and
    // gives 0.
    for (const Row& r : rows) {
        view_set_angles(r.a, r.b, r.c);
        double a, b, c;
        EXPECT_EQ(view_get_angles(&a, &b, &c), r.code) << r.name;
    }
    view_set_angles(0, 0, 0);
    double a, b, c;
    view_get_angles(&a, &b, &c);
    EXPECT_NEAR(a, 0, 1e-9);
    // b gets a wider tolerance than a and c because view_get_angles may return it up to 1e-5
    // degrees off; the extra 1 percent absorbs rounding.
    EXPECT_NEAR(b, 0, 1.01e-5);
    EXPECT_NEAR(c, 0, 1e-9);

    // Looking along x: no division by zero, b within 1e-5 degrees of 90, and the angles still
    // give the same rotation.
    view_set_angles(0, 90, 0);
    const M3 before = camera_rotation();
    // With b = 90 the third row is (-1, 0, 0), so model -x faces the eye and the code is 2. Only a
    // combination of a and c is determined here, so they are merely required to be finite and the
    // rotation is compared instead.
    EXPECT_EQ(view_get_angles(&a, &b, &c), 2);
    EXPECT_TRUE(std::isfinite(a) && std::isfinite(c));
    EXPECT_NEAR(b, 90, 1.01e-5);
    view_set_angles(a, b, c);
    expect_near(camera_rotation(), before, 1e-6);
}

TEST_F(CameraTest, RotationStepsTurnAboutTheScreenAxes) {
    // In eye coordinates a step about the screen's x axis is Rx applied after the current rotation.
    view_set_angles(20, 30, 40);
    const M3 r0 = camera_rotation();
    // The last three arguments of view_move are turns in radians, unlike the degrees of
    // view_set_angles. Each step is checked against the matrix left by the one before, so the
    // steps accumulate.
    view_move(0, 0, 0, 0.3, 0, 0);
    expect_near(camera_rotation(), mul(rx(0.3), r0), 1e-14);
    const M3 r1 = camera_rotation();
    view_move(0, 0, 0, 0, -0.2, 0);
    expect_near(camera_rotation(), mul(ry(-0.2), r1), 1e-14);
    const M3 r2 = camera_rotation();
    view_move(0, 0, 0, 0, 0, 1.1);
    expect_near(camera_rotation(), mul(rz(1.1), r2), 1e-14);
    // Steps up to 0.001 are left out.
    const M3 r3 = camera_rotation();
    // The limit is exclusive and applies to the absolute value: 0.001 and -0.001 themselves are
    // still ignored.
    view_move(0, 0, 0, 0.001, -0.001, 0.0009);
    expect_near(camera_rotation(), r3, 0);
}

// Textbook matrices for GLU, column-major.
void textbook(double proj[16], double mv[16]) {
    const CameraBlock& c = g_camera;
    // At a view angle of 30 degrees the two tangents cancel and d is radius / sin 15° + zoom,
    // where a sphere of that radius just fills the cone. With radius 7, zoom 3 and angle 45, d =
    // (27.05 + 3) * 0.268 / 0.414, about 19.44.
    const double d = (c.model_radius / std::sin(rad(15)) + c.view_zoom) * std::tan(rad(15)) /
                     std::tan(rad(c.view_angle) / 2);
    // The clip planes lie two radii before and behind the centre. The lower bound of 0.01 keeps
    // them in front of the eye when zoomed in: radius 10, zoom -20 and angle 30 give d = 18.64, so
    // d - 20 is negative and n becomes 0.01.
    const double n = std::max(d - 2 * c.model_radius, 0.01),
                 f = std::max(d + 2 * c.model_radius, 0.01);
    const double ft = 1 / std::tan(rad(c.view_angle) / 2);
    std::fill(proj, proj + 16, 0.0);
    proj[0] = ft / c.aspect;
    proj[5] = ft;
    proj[10] = (f + n) / (n - f);
    // This makes clip w equal to minus eye z, so w is positive for points in front of the eye.
    proj[11] = -1;
    proj[14] = 2 * f * n / (n - f);
    // translate(0,0,-d) * R * translate(-centre)
    const M3 r = camera_rotation();
    std::fill(mv, mv + 16, 0.0);
    for (int i = 0; i < 3; ++i) {
        // t collects row i of -R * centre, which brings the view centre to the eye-space origin;
        // subtracting d from the z element afterwards places it d in front of the eye.
        double t = 0;
        for (int j = 0; j < 3; ++j) {
            mv[4 * j + i] = r[i][j];
            t -= r[i][j] * c.view_centre[j];
        }
        mv[12 + i] = t;
    }
    mv[14] -= d;
    mv[15] = 1;
}

TEST_F(CameraTest, MatricesAreTheSceneFormulas) {
    // Unequal, non-default values make a swapped axis, a missing aspect or a forgotten zoom change
    // the result. aspect is a field of its own and has to be set to match width and height by
    // hand.
    g_camera.width = 640;
    g_camera.height = 480;
    g_camera.aspect = 640.0 / 480;
    g_camera.model_radius = 7;
    g_camera.view_zoom = 3;
    g_camera.view_angle = 45;
    g_camera.view_centre[0] = 1;
    g_camera.view_centre[1] = -2;
    g_camera.view_centre[2] = 0.5;
    view_set_angles(15, -25, 35);
    double p1[16], m1[16], p2[16], m2[16];
    textbook(p2, m2);
    view_projection(p1);
    view_modelview(m1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(p1[i], p2[i], 1e-12) << i;
        EXPECT_NEAR(m1[i], m2[i], 1e-12) << i;
    }
    // 30° to 60° keeps the apparent size: the distance shrinks by tan 15° / tan 30°.
    g_camera.view_angle = 30;
    // The distance is read once per angle with radius and zoom unchanged, so both cancel in the
    // quotient, leaving 0.268 / 0.577, about 0.464.
    const double d30 = view_distance();
    g_camera.view_angle = 60;
    EXPECT_NEAR(view_distance() / d30, std::tan(rad(15)) / std::tan(rad(30)), 1e-14);
}

TEST_F(CameraTest, PanMovesTheModelByPixelsAtTheCentreDepth) {
    struct Row {
        const char* name;
        double zoom, dx, dy;
    };
    const Row rows[] = {{"right", 0, 25, 0},
                        {"up", 0, 0, -40},
                        {"both, far", 30, -13.5, 7.25},
                        {"close", -20, 3, 3}};
    for (const Row& r : rows) {
        // Each row starts from a fresh camera because view_move shifts view_centre, and the GLU
        // calls below assume the centre (2, 3, -1).
        g_camera = CameraBlock{};
        g_camera.width = 800;
        g_camera.height = 500;
        g_camera.aspect = 800.0 / 500;
        g_camera.model_radius = 10;
        g_camera.view_zoom = r.zoom;
        g_camera.view_centre[0] = 2;
        g_camera.view_centre[1] = 3;
        g_camera.view_centre[2] = -1;
        view_set_angles(-60, 10, 30);
        double proj[16], mv[16];
        textbook(proj, mv);
        const GLint vp[4] = {0, 0, 800, 500};
        double wx, wy, wz;
        // The centre projects to the middle of the viewport, pixel (400, 250); what the test needs
        // from this call is its window depth wz, at which the pan is measured.
        ASSERT_EQ(gluProject(2, 3, -1, mv, proj, vp, &wx, &wy, &wz), GL_TRUE);
        ASSERT_LT(wz, 1.0);
        double want[3];
        // The new centre is the point that was dx, dy on the opposite side. For dx = 25 it is the
        // point under pixel 375; once that sits at 400, the old centre appears at 425. GLU's
        // window y grows upwards, and dy has the same sign.
        ASSERT_EQ(
            gluUnProject(wx - r.dx, wy - r.dy, wz, mv, proj, vp, &want[0], &want[1], &want[2]),
            GL_TRUE);
        view_move(r.dx, r.dy, 0, 0, 0, 0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(g_camera.view_centre[i], want[i], 1e-9) << r.name;
        // The old centre now lies dx, dy pixels from the middle of the view.
        textbook(proj, mv);
        double nx, ny, nz;
        gluProject(2, 3, -1, mv, proj, vp, &nx, &ny, &nz);
        EXPECT_NEAR(nx - 400, r.dx, 1e-6) << r.name;
        EXPECT_NEAR(ny - 250, r.dy, 1e-6) << r.name;
    }
}

// Kept at namespace scope so that a hook lambda without captures can increment it.
int g_invalidated = 0;

TEST_F(CameraTest, PanBelowThresholdLeavesTheCentreButZoomsAndTurns) {
    view_set_invalidate_hook([] { ++g_invalidated; });
    g_invalidated = 0;
    g_camera.width = 400;
    g_camera.height = 400;
    view_set_angles(0, 0, 0);
    g_camera.view_centre[0] = 1;
    // Both pan values are within the 0.001 limit and are dropped, while the zoom is added and the
    // turn applied. One call asks for one repaint, however many parts of the camera it changes.
    view_move(0.001, -0.0009, 2.5, 0.5, 0, 0);
    EXPECT_EQ(g_camera.view_centre[0], 1.0);
    EXPECT_EQ(g_camera.view_centre[1], 0.0);
    EXPECT_EQ(g_camera.view_centre[2], 0.0);
    EXPECT_EQ(g_camera.view_zoom, 2.5);
    expect_near(camera_rotation(), rx(0.5), 1e-14);
    EXPECT_EQ(g_invalidated, 1);
    // Just over the limit, so the centre must move. The turn so far is about x only, which leaves
    // model x along the screen's x axis, so the shift shows in view_centre[0].
    view_move(0.0011, 0, 0, 0, 0, 0);
    EXPECT_NE(g_camera.view_centre[0], 1.0);
    EXPECT_EQ(g_invalidated, 2);
}

// Storing a number that already exists replaces that node, which StoredViewFollowsTheModel uses to
// move the model. The ASSERT leaves only this helper on failure; the calling test carries on.
void add_node(int nr, double x, double y, double z) {
    KnotRecord k;
    k.nr = nr;
    k.x = x;
    k.y = y;
    k.z = z;
    ASSERT_EQ(dbm_put(CHAP_KNOT, nr, &k), nr);
}

TEST_F(CameraTest, FitToTheNodes) {
    view_set_angles(10, 20, 30);
    const M3 r = camera_rotation();
    g_camera.view_zoom = 4;

    view_fit();  // no nodes: the cube -5..5
    // The radius is half the box diagonal: sqrt(5² + 5² + 5²) = sqrt(75), about 8.66.
    EXPECT_NEAR(g_camera.model_radius, std::sqrt(75.0), 1e-12);
    for (double c : g_camera.model_centre) EXPECT_EQ(c, 0.0);
    EXPECT_EQ(g_camera.view_zoom, 0.0);

    add_node(3, 2, -1, 7);  // one node: the box is at least 0.1 wide each way
    view_fit();
    EXPECT_NEAR(g_camera.model_radius, std::sqrt(3 * 0.05 * 0.05), 1e-12);
    EXPECT_EQ(g_camera.model_centre[0], 2.0);
    EXPECT_EQ(g_camera.view_centre[2], 7.0);

    // Box 0..6 × 0..0 × -1..3 with a hole in the slots.
    add_node(1, 0, 0, -1);
    add_node(7, 6, 0, 3);
    // Node 3 had z = 7, so the box would reach too far if the deleted record still counted. The
    // flat y direction contributes its minimum half width of 0.05.
    dbm_del(CHAP_KNOT, 3);
    g_camera.view_zoom = 9;
    view_fit();
    EXPECT_NEAR(g_camera.model_radius, std::sqrt(3 * 3 + 0.05 * 0.05 + 2 * 2), 1e-12);
    const double centre[3] = {3, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_camera.model_centre[i], centre[i]);
        EXPECT_EQ(g_camera.view_centre[i], centre[i]);
    }
    EXPECT_EQ(g_camera.view_zoom, 0.0);
    expect_near(camera_rotation(), r, 0);
}

TEST_F(CameraTest, StoredViewFollowsTheModel) {
    add_node(1, 0, 0, 0);
    add_node(2, 10, 4, 2);
    view_fit();
    ViewRecord named;
    // Seven bytes: the six letters and the terminating zero.
    std::memcpy(named.name, "Giebel", 7);
    named.preview_shift[0] = 0.25;
    named.preview_shift[1] = -0.5;
    ASSERT_EQ(dbm_put(CHAP_VIEW, 4, &named), 4);

    view_set_angles(25, -35, 110);
    const M3 r = camera_rotation();
    g_camera.view_centre[0] += 1.5;
    g_camera.view_centre[2] -= 0.75;
    g_camera.view_zoom = -2;
    // Mode 2 stores the camera and mode 1 restores it. The second argument counts from 0, so view
    // 3 is record 4, whose name and preview shift must survive the store.
    view_record(2, 3);

    ViewRecord stored;
    ASSERT_EQ(dbm_get(CHAP_VIEW, 4, &stored), 4);
    EXPECT_STREQ(stored.name, "Giebel");
    EXPECT_EQ(stored.preview_shift[0], 0.25);
    EXPECT_EQ(stored.preview_shift[1], -0.5);
    EXPECT_NEAR(stored.centre_offset[0], 1.5, 1e-12);
    EXPECT_NEAR(stored.centre_offset[2], -0.75, 1e-12);
    EXPECT_EQ(stored.zoom, -2.0);

    // The whole model moves by (100, 50, 0); the restored view keeps its place relative to it.
    add_node(1, 100, 50, 0);
    add_node(2, 110, 54, 2);
    view_fit();
    view_set_angles(0, 0, 0);
    view_record(1, 3);
    expect_near(camera_rotation(), r, 1e-6);
    // The new box is 100..110, 50..54, 0..2 with centre (105, 52, 1). Adding the stored offset
    // (1.5, 0, -0.75) gives (106.5, 52, 0.25).
    EXPECT_NEAR(g_camera.view_centre[0], 106.5, 1e-12);
    EXPECT_NEAR(g_camera.view_centre[1], 52, 1e-12);
    EXPECT_NEAR(g_camera.view_centre[2], 0.25, 1e-12);
    EXPECT_EQ(g_camera.view_zoom, -2.0);

    // A view that does not exist yet is stored from zeros; restoring a missing one changes nothing.
    dbm_del(CHAP_VIEW, 9);
    view_record(2, 8);
    ASSERT_EQ(dbm_get(CHAP_VIEW, 9, &stored), 9);
    EXPECT_EQ(stored.name[0], '\0');
    // An index far too large, a mode that neither stores nor restores, and a negative index must
    // all leave the camera as it was.
    view_record(1, 40000);
    view_record(3, 3);
    view_record(1, -1);
    EXPECT_EQ(g_camera.view_zoom, -2.0);
}

// Opening a position: which view the camera takes, and that every node then lies in the picture.
struct OpenRow {
    const char* label;
    int current_view;
    bool stored;                   // the model has the VIEW record current_view + 1
    std::array<double, 3> angles;  // of the stored record, or the default ones expected
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of the
// raw bytes of the row.
void PrintTo(const OpenRow& row, std::ostream* os) {
    *os << row.label;
}

// WithParamInterface is used because CameraTest already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class OpenPositionView : public CameraTest, public ::testing::WithParamInterface<OpenRow> {};

TEST_P(OpenPositionView, TakesTheStoredOrDefaultViewWithAllNodesInThePicture) {
    const OpenRow& row = GetParam();
    // The portal frame of the sample: 6 m span, 4 m high, in the x-z plane.
    add_node(1, 0, 0, 0);
    add_node(2, 0, 0, -4);
    add_node(3, 6, 0, -4);
    add_node(4, 6, 0, 0);
    if (row.stored) {
        // The record starts from the defaults and differs only in its angles and an x offset of
        // 0.5, which moves the expected view centre from 3.0 to 3.5.
        ViewRecord v = default_view_record(row.current_view);
        for (int i = 0; i < 3; ++i) v.angle[i] = row.angles[i];
        v.centre_offset[0] = 0.5;
        ASSERT_GT(dbm_put(CHAP_VIEW, row.current_view + 1, &v), 0);
    } else {
        dbm_del(CHAP_VIEW, row.current_view + 1);
    }
    g_camera.width = 800;
    g_camera.height = 600;
    g_camera.aspect = 800.0 / 600;
    g_camera.view_zoom = 7;
    int repaints = 0;
    // A lambda without captures cannot reach the local repaints, but it can use a static variable,
    // so the static pointer leads it there.
    static int* counter = nullptr;
    counter = &repaints;
    view_set_invalidate_hook([] { ++*counter; });

    view_open_position(row.current_view);

    const auto& a = row.angles;
    expect_near(camera_rotation(), mul(rz(rad(a[2])), mul(ry(rad(a[1])), rx(rad(a[0])))), 1e-12);
    EXPECT_EQ(g_camera.view_zoom, 0.0);
    EXPECT_EQ(g_camera.model_centre[0], 3.0);
    EXPECT_EQ(g_camera.view_centre[0], row.stored ? 3.5 : 3.0);
    EXPECT_GE(repaints, 1);

    double p[16], m[16];
    view_projection(p);
    view_modelview(m);
    const double nodes[4][3] = {{0, 0, 0}, {0, 0, -4}, {6, 0, -4}, {6, 0, 0}};
    for (const auto& n : nodes) {
        double eye[4] = {0, 0, 0, 0}, clip[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            eye[i] = m[i] * n[0] + m[4 + i] * n[1] + m[8 + i] * n[2] + m[12 + i];
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) clip[i] += p[4 * k + i] * eye[k];
        // w must be positive before dividing: a point behind the eye could otherwise still give
        // quotients between -1 and 1. Depth is not checked, only the left, right, top and bottom
        // edges.
        ASSERT_GT(clip[3], 0);
        EXPECT_LT(std::fabs(clip[0] / clip[3]), 1.0) << n[0] << " " << n[2];
        EXPECT_LT(std::fabs(clip[1] / clip[3]), 1.0) << n[0] << " " << n[2];
    }
}

// The labels become part of the test names, so they must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, OpenPositionView,
    ::testing::Values(OpenRow{"default_view_3_of_a_new_model", 3, false, {90, 0, 0}},
                      OpenRow{"default_view_0", 0, false, {120, -20, -10}},
                      OpenRow{"stored_view_3", 3, true, {60, 10, -30}},
                      OpenRow{"stored_view_12", 12, true, {-20, 45, 5}}),
    [](const ::testing::TestParamInfo<OpenRow>& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace rumo
