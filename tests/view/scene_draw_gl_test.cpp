// Frames of the scene rendered headless and read back as pixels, and picks checked against the
// camera's own projection of the nodes: what an empty model shows, group ghosts and the slab of
// the section planes, the highlight, print and preview pictures, the apparent size under a
// changed view angle, the order and targets of picks, and the picked point's depth.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "tests/view/egl_context.h"
#include "view/camera.h"
#include "view/scene/colours.h"
#include "view/scene/group_marks.h"
#include "view/scene/list_layout.h"
#include "view/scene/model_batches.h"
#include "view/scene/model_lists.h"
#include "view/scene/pick.h"
#include "view/scene/picture_draw.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"
#include "view/view_input.h"

// The scene leaves every buffer swap to its caller: a swap through EGL or GLX from inside a
// frame would land here instead of in the driver.
int g_swaps = 0;
extern "C" unsigned eglSwapBuffers(void*, void*) {
    ++g_swaps;
    return 1;
}
extern "C" void glXSwapBuffers(void*, unsigned long) {
    ++g_swaps;
}

namespace rumo {
namespace {

constexpr int kSceneW = 400, kSceneH = 300;
constexpr int kSwSections = 12;  // "Draw" value 13: member bodies

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Frame {
    std::vector<unsigned char> px;
    Rgb at(int x, int y) const {  // y from the bottom
        const unsigned char* c = &px[static_cast<size_t>((y * kSceneW + x) * 4)];
        return {c[0], c[1], c[2]};
    }
};

Frame read_frame() {
    Frame f;
    f.px.resize(kSceneW * kSceneH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSceneW, kSceneH, GL_RGBA, GL_UNSIGNED_BYTE, f.px.data());
    return f;
}

bool same(const Rgb& a, const Rgb& b, int tol = 2) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Window position of a model point through the camera's matrices (y from the bottom).
std::array<double, 3> project(double x, double y, double z) {
    double proj[16], mv[16];
    view_projection(proj);
    view_modelview(mv);
    const GLint vp[4] = {0, 0, kSceneW, kSceneH};
    std::array<double, 3> w{};
    gluProject(x, y, z, mv, proj, vp, &w[0], &w[1], &w[2]);
    return w;
}

struct Recorder : ViewClient {
    std::vector<std::array<int, 3>> picks;
    void on_pick(int number, int kind, int modifier) override {
        picks.push_back({number, kind, modifier});
    }
};
Recorder g_display_rec, g_work_rec;

class SceneFrame : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ctx_ = new test::EglContext(kSceneW, kSceneH);
        batch::forget_all();  // the batches' buffers belonged to the last suite's context
    }
    static void TearDownTestSuite() {
        delete ctx_;
        ctx_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(ctx_->ok()) << ctx_->error();
        host_set_config_dir(dir_ / "config");
        scene_reset_settings();
        model_init(SYS_SPACE_FRAME);
        *scene_header() = default_system_record(SYS_SPACE_FRAME);
        gl_set_window_target(true);
        glDeleteLists(1, 2000);
        glDeleteLists(LIST_OBJECT_BASE, LIST_OBJECT_RANGE + 1);
        gl_colours(COL_DEFAULTS);
        int dark[4] = {0, 0, 20, 100};
        gl_colours(COL_SET_ROW, 0, dark);  // colour 0, the background
        gl_symbols(SYM_ALL);
        g_pick_mode = 0;
        g_highlight_list = 0;
        g_view_moving = 0;
        g_drag_mode = DRAG_NONE;
        g_display_rec = {};
        g_work_rec = {};
        gl_set_pick_clients([]() -> ViewClient* { return &g_display_rec; },
                            []() -> ViewClient* { return &g_work_rec; });
        scene_draw_settings()[DRAW_ORBIT] = 0;
        camera(30);
    }
    void TearDown() override {
        gl_set_pick_clients(nullptr, nullptr);
        g_pick_mode = 0;
        g_highlight_list = 0;
        for (int h : handles_) TEQ_PRO_Delete(h);
    }
    static void camera(double angle) {
        g_camera = CameraBlock{};
        g_camera.width = kSceneW;
        g_camera.height = kSceneH;
        g_camera.aspect = double(kSceneW) / kSceneH;
        g_camera.view_angle = angle;
        g_camera.model_radius = 5;
        view_set_angles(0, 0, 0);  // looking along -z onto the x-y plane
    }
    void node(int nr, double x, double y, double z, bool outside = false) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        k.grp.set_member(4, !outside);
        dbm_put(CHAP_KNOT, nr, &k);
    }
    void member(int nr, int a, int b, bool outside = false) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.seg_quer[0] = 1;
        s.grp.set_member(4, !outside);
        dbm_put(CHAP_STAB, nr, &s);
    }
    void section() {
        MateRecord m;
        m.nr = 1;
        dbm_put(CHAP_MATE, 1, &m);
        const int handle = section_object_add(make_solid_rectangle(30, 30));
        handles_.push_back(handle);
        TEQ_PRO_Calculate(handle);
        QuerRecord q;
        q.nr = 1;
        q.IQT = IQT_RECTANGLE;
        q.material = 1;
        q.npro = 1;
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        q.pro[0] = handle;
        dbm_put(CHAP_QUER, 1, &q);
    }

  public:
    static Rgb background() { return {0, 0, 51}; }

  protected:
    static test::EglContext* ctx_;
    test::TempDir dir_;
    std::vector<int> handles_;
};
test::EglContext* SceneFrame::ctx_ = nullptr;

// Pixels that differ from the background, outside and inside the corner square.
std::pair<int, int> drawn_pixels(const Frame& f, int corner) {
    int outside = 0, inside = 0;
    for (int y = 0; y < kSceneH; ++y)
        for (int x = 0; x < kSceneW; ++x) {
            if (same(f.at(x, y), SceneFrame::background(), 1)) continue;
            if (x >= kSceneW - corner && y < corner)
                ++inside;
            else
                ++outside;
        }
    return {outside, inside};
}

TEST_F(SceneFrame, EmptyModelShowsTheBackgroundAndCornerAxesWithin200Pixels) {
    gl_reset();
    camera(30);
    gl_draw_scene(DRAW_SCREEN, 0, 0);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const auto [outside, inside] = drawn_pixels(read_frame(), 200);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 100);
}

struct TargetRow {
    const char* name;
    int mode;
    bool window;      // drawn into the view's own buffer
    Rgb background;   // colour 0 in the window, white elsewhere
    bool edited_red;  // the object being edited (list 1066) in colour 28
};

void PrintTo(const TargetRow& row, std::ostream* os) {
    *os << row.name;
}

class FrameTarget : public SceneFrame, public ::testing::WithParamInterface<TargetRow> {};

// The same model into the window and into a picture: only the background and the object being
// edited differ, and no frame swaps buffers.
TEST_P(FrameTarget, BackgroundAndEditedObject) {
    const TargetRow& r = GetParam();
    node(1, -3, 2, 0);
    node(2, 3, 2, 0);
    member(1, 1, 2);
    gl_set_window_target(r.window);
    gl_reset();
    camera(30);
    glNewList(LIST_PREVIEW, GL_COMPILE);  // as a page compiles it: colour list 1108
    glCallList(COLOUR_LIST_BASE + 8);
    glPointSize(9);
    glBegin(GL_POINTS);
    glVertex3d(-2, -2, 0);
    glEnd();
    glPointSize(1);
    glEndList();
    g_swaps = 0;
    gl_draw_scene(r.mode, 0, 0);
    const Frame f = read_frame();
    EXPECT_EQ(g_swaps, 0);
    EXPECT_TRUE(same(f.at(5, kSceneH - 5), r.background, 1));
    const auto e = project(-2, -2, 0);
    const Rgb edited = f.at(static_cast<int>(e[0]), static_cast<int>(e[1]));
    EXPECT_EQ(same(edited, {255, 0, 0}, 0), r.edited_red);
    if (!r.edited_red) {
        EXPECT_TRUE(same(edited, r.background, 1));
    }
    const auto m = project(0, 2, 0);
    int drawn = 0;
    for (int dy = -2; dy <= 2; ++dy)
        if (!same(f.at(static_cast<int>(m[0]), static_cast<int>(m[1]) + dy), r.background, 1))
            ++drawn;
    EXPECT_GE(drawn, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FrameTarget,
    ::testing::Values(TargetRow{"screen", DRAW_SCREEN, true, {0, 0, 51}, true},
                      TargetRow{"print", DRAW_PRINT, false, {255, 255, 255}, false}),
    [](const ::testing::TestParamInfo<TargetRow>& p) { return std::string(p.param.name); });

// The preview picture shows the view stored as record 1 at 30 degrees, whatever the view's own
// angle, with the members alone on white. The expected place of the member comes from the
// record's turn, shift and distance written out by hand.
TEST_F(SceneFrame, PreviewShowsTheStoredViewsMembersOnly) {
    node(1, -2, 0, 0);
    node(2, 2, 0, 0);
    node(3, 0, 3, 0);  // a node without a member: not in the preview
    member(1, 1, 2);
    ViewRecord v;
    v.angle[2] = 90;  // about z: x turns into y
    v.preview_shift[0] = 0.5;
    v.preview_shift[1] = 0.25;
    v.zoom = 2;
    v.centre_offset[0] = 0.5;
    dbm_put(CHAP_VIEW, 1, &v);
    gl_set_window_target(false);
    gl_reset();
    camera(60);
    const double pi = std::acos(-1.0), t15 = std::tan(pi / 12);
    const double d = 5 / std::sin(pi / 12) + 2;
    const auto window = [&](double x, double y) {  // the model's z is 0
        const double qx = x - 0.5, qy = y;
        const double ex = -qy - 0.5, ey = qx - 0.25;  // turned by 90 degrees, then shifted
        return std::array<double, 2>{kSceneW / 2.0 * (1 + ex / d / (t15 * kSceneW / kSceneH)),
                                     kSceneH / 2.0 * (1 + ey / d / t15)};
    };
    gl_draw_scene(DRAW_PREVIEW, 0, 0);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const Frame f = read_frame();
    const auto a = window(-2, 0), b = window(2, 0);
    ASSERT_NEAR(a[0], b[0], 1e-9);  // the member stands upright in the picture
    int on_member = 0, elsewhere = 0;
    for (int y = 0; y < kSceneH; ++y)
        for (int x = 0; x < kSceneW; ++x) {
            if (same(f.at(x, y), {255, 255, 255}, 0)) continue;
            if (std::fabs(x + 0.5 - a[0]) <= 2 && y + 0.5 >= a[1] - 2 && y + 0.5 <= b[1] + 2)
                ++on_member;
            else
                ++elsewhere;
        }
    EXPECT_GE(on_member, static_cast<int>(0.9 * (b[1] - a[1])));
    EXPECT_EQ(elsewhere, 0);  // no corner axes, no lone node, no rotation centre
}

// Member 2 lies outside group 4: gone, then back as a ghost at the stored outside opacity.
TEST_F(SceneFrame, OutsideTheGroupVanishesAndComesBackAsAGhost) {
    node(1, -3, -3, 0);
    node(2, 3, -3, 0);
    node(3, -3, 3, 0, true);
    node(4, 3, 3, 0, true);
    member(1, 1, 2);
    member(2, 3, 4, true);
    scene_header()->current_group = 4;
    gl_reset();
    camera(30);
    const auto mid = project(0, 3, 0);  // above the corner square
    const auto row_drawn = [&](const Frame& f) {
        int n = 0;
        for (int x = 0; x < kSceneW; ++x)
            for (int dy = -2; dy <= 2; ++dy)
                if (!same(f.at(x, static_cast<int>(mid[1]) + dy), background(), 1)) ++n;
        return n;
    };
    gl_draw_scene(DRAW_SCREEN, 0, 0);
    EXPECT_EQ(row_drawn(read_frame()), 0);

    g_pick_mode = -1;
    scene_draw_settings()[DRAW_OUTSIDE_ALPHA] = 40;
    gl_draw_scene(DRAW_SCREEN, 0, 0);
    const Frame f = read_frame();
    EXPECT_GT(row_drawn(f), 100);
    // Colour 8 (30 % grey) over the background at 40 %.
    const Rgb ghost = {static_cast<int>(std::lround(0.4 * 76.5)),
                       static_cast<int>(std::lround(0.4 * 76.5)),
                       static_cast<int>(std::lround(0.4 * 76.5 + 0.6 * 51))};
    bool found = false;
    for (int dy = -2; dy <= 2; ++dy)
        found =
            found || same(f.at(static_cast<int>(mid[0]), static_cast<int>(mid[1]) + dy), ghost, 3);
    EXPECT_TRUE(found);
}

// "Zustandslinien als Flächen" (stored switch 24) decides the polygon mode of list 1070, which
// the result picture calls; the frame itself leaves polygons filled for the member bodies.
TEST_F(SceneFrame, FilledAreasSwitchGivesList1070ItsPolygonMode) {
    gl_reset();
    for (int filled : {0, 1}) {
        scene_draw_settings()[DRAW_FILLED_AREAS] = filled;
        gl_draw_scene(DRAW_SCREEN, 0, 0);
        GLint mode[2];
        glGetIntegerv(GL_POLYGON_MODE, mode);
        EXPECT_EQ(mode[0], GL_FILL);
        glCallList(LIST_AREA_MODE);
        glGetIntegerv(GL_POLYGON_MODE, mode);
        EXPECT_EQ(mode[0], filled ? GL_FILL : GL_LINE) << filled;
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
}

struct ToolRow {
    const char* name;
    int pick_mode;
    int line_size;
    int inside_slab[2];   // drawn rows across member 1 (in the group) and member 2 (outside)
    int outside_slab[2];  // the same beside the slab
};

void PrintTo(const ToolRow& row, std::ostream* os) {
    *os << row.name;
}

class GroupTool : public SceneFrame, public ::testing::WithParamInterface<ToolRow> {};

// Member 2 lies outside group 4. The section planes keep the slab -2.5 <= x <= -0.5; in it every
// member is drawn two pixels thicker than the line size, beside it the tools' ghosts are drawn one
// pixel wide as for the whole-system switch.
TEST_P(GroupTool, SlabAndGhosts) {
    const ToolRow& r = GetParam();
    node(1, -4.5, 1, 0);
    node(2, 4.5, 1, 0);
    node(3, -4.5, 3, 0, true);
    node(4, 4.5, 3, 0, true);
    member(1, 1, 2);
    member(2, 3, 4, true);
    scene_header()->current_group = 4;
    gl_reset();
    camera(30);
    const double normal[3] = {1, 0, 0};
    gl_group_clip_planes(normal, -1.5, 1);
    g_pick_mode = r.pick_mode;
    scene_draw_settings()[DRAW_OUTSIDE_ALPHA] = 40;
    scene_size_settings()[SIZE_LINE] = r.line_size;
    gl_symbols(SYM_LINES);
    gl_draw_scene(DRAW_SCREEN, 0, 0);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const Frame f = read_frame();
    const auto rows = [&](double x, double y) {
        const auto w = project(x, y, 0);
        int n = 0;
        for (int dy = -5; dy <= 5; ++dy)
            if (!same(f.at(static_cast<int>(w[0]), static_cast<int>(w[1]) + dy), background(), 1))
                ++n;
        return n;
    };
    for (int m = 0; m < 2; ++m) {
        const double y = m == 0 ? 1 : 3;
        EXPECT_EQ(rows(-1.5, y), r.inside_slab[m]) << "member " << m + 1;
        EXPECT_EQ(rows(-3.5, y), r.outside_slab[m]) << "member " << m + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, GroupTool,
                         ::testing::Values(ToolRow{"no_tool", 0, 1, {1, 0}, {1, 0}},
                                           ToolRow{"whole_system", -1, 1, {1, 1}, {1, 1}},
                                           ToolRow{"section_planes", 1, 1, {3, 3}, {1, 1}},
                                           ToolRow{"section_planes_line_2", 1, 2, {4, 4}, {2, 1}}),
                         [](const ::testing::TestParamInfo<ToolRow>& p) {
                             return std::string(p.param.name);
                         });

// The group tools mark through state lists: both halves of a member and a node turn orange
// (colour 29) without their lists being rebuilt, and unmarking gives them their colours back.
TEST_F(SceneFrame, GroupMarksColourObjectsUntilRemoved) {
    node(1, -3, 2, 0);
    node(2, 3, 2, 0);
    node(3, 0, -2, 0);
    member(1, 1, 2);
    gl_reset();
    camera(30);
    const Rgb mark = {255, 128, 0};
    const auto colour_at = [](const Frame& f, double x, double y) {
        const auto w = project(x, y, 0);
        return f.at(static_cast<int>(w[0]), static_cast<int>(w[1]));
    };
    gl_group_mark(BLOCK_MEMBER_STATES_A, 1);
    gl_group_mark(BLOCK_MEMBER_STATES_B, 1);
    gl_group_mark(BLOCK_NODE_STATES, 3);
    gl_draw_scene(DRAW_SCREEN, 0, 0);
    Frame f = read_frame();
    for (double x : {-1.5, 1.5}) EXPECT_TRUE(same(colour_at(f, x, 2), mark, 1)) << x;
    EXPECT_TRUE(same(colour_at(f, 0, -2), mark, 1));
    gl_group_unmark(BLOCK_MEMBER_STATES_A);
    gl_group_unmark(BLOCK_MEMBER_STATES_B);
    gl_group_unmark(BLOCK_NODE_STATES);
    gl_draw_scene(DRAW_SCREEN, 0, 0);
    f = read_frame();
    for (double x : {-1.5, 1.5}) EXPECT_TRUE(same(colour_at(f, x, 2), {77, 77, 77}, 1)) << x;
    EXPECT_FALSE(same(colour_at(f, 0, -2), mark, 1));
}

TEST_F(SceneFrame, HighlightDrawsTheObjectInColour28ForOneFrame) {
    node(1, 0, 0, 0);
    gl_reset();
    camera(30);
    const auto p = project(0, 0, 0);
    const int px = static_cast<int>(p[0]), py = static_cast<int>(p[1]);
    gl_draw_scene(DRAW_SCREEN, 0, 0);
    EXPECT_FALSE(same(read_frame().at(px, py), {255, 0, 0}, 0));
    g_highlight_list = list_id(BLOCK_NODE_STATES, 1);
    gl_draw_scene(DRAW_SCREEN, 0, 0);
    EXPECT_TRUE(same(read_frame().at(px, py), {255, 0, 0}, 0));
    EXPECT_FALSE(glIsList(static_cast<GLuint>(g_highlight_list)));
}

TEST_F(SceneFrame, ViewAngleKeepsTheApparentSize) {
    node(1, -3, 3, 0);
    node(2, 3, 3, 0);
    member(1, 1, 2);
    gl_reset();
    int width[2];
    for (int i = 0; i < 2; ++i) {
        camera(i == 0 ? 30 : 60);
        gl_draw_scene(DRAW_SCREEN, 0, 0);
        const Frame f = read_frame();
        int x0 = kSceneW, x1 = -1;
        const int row = static_cast<int>(project(0, 3, 0)[1]);
        for (int y = row - 3; y <= row + 3; ++y)
            for (int x = 0; x < kSceneW; ++x)
                if (!same(f.at(x, y), background(), 1)) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                }
        width[i] = x1 - x0;
    }
    EXPECT_GT(width[0], 100);
    EXPECT_NEAR(width[0], width[1], 2);
}

// ---- picking -----------------------------------------------------------------------------

struct ModifierRow {
    const char* name;
    int modifier;
    int pick_mode;
    bool work_told;
};

void PrintTo(const ModifierRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberPick : public SceneFrame, public ::testing::WithParamInterface<ModifierRow> {};

// A member body picked near node a: material, section, member, first half, slot 0.
TEST_P(MemberPick, ReportsItsKindsInOrder) {
    const ModifierRow& r = GetParam();
    node(1, -4, 0, 0);
    node(2, 4, 0, 0);
    member(1, 1, 2);
    section();
    scene_draw_settings()[kSwSections] = 1;
    gl_reset();
    camera(30);
    g_pick_mode = r.pick_mode;
    const auto p = project(-2, 0, 0);
    gl_pick(static_cast<int>(p[0]), kSceneH - static_cast<int>(p[1]), r.modifier);
    const std::vector<std::array<int, 3>> expected = {{1, 2, r.modifier},
                                                      {1, 3, r.modifier},
                                                      {1, 6, r.modifier},
                                                      {1, 8, r.modifier},
                                                      {1, 10, r.modifier}};
    EXPECT_EQ(g_display_rec.picks, expected);
    const std::vector<std::array<int, 3>> none;
    EXPECT_EQ(g_work_rec.picks, r.work_told ? expected : none);
}

INSTANTIATE_TEST_SUITE_P(Rows, MemberPick,
                         ::testing::Values(ModifierRow{"plain", 0, 0, true},
                                           ModifierRow{"ctrl", 1, 0, true},
                                           ModifierRow{"shift", 2, 0, true},
                                           ModifierRow{"plane_by_three_nodes", 0, 2, false},
                                           ModifierRow{"add_by_clicking", 0, 3, false}),
                         [](const ::testing::TestParamInfo<ModifierRow>& p) {
                             return std::string(p.param.name);
                         });

// Nodes on the line of sight and one beside it: the pick must name the node an independent ray
// test finds, the nearest of those whose projection lies within the pick square.
TEST_F(SceneFrame, OverlappingNodesGiveTheNearer) {
    node(1, 0, 0, -1);
    node(2, 0, 0, 1.5);
    node(3, 0, 0, 0.5);
    node(4, 1, 0, 2);  // nearer still, but beside the pointer
    gl_reset();
    camera(30);
    const auto centre = project(0, 0, 0);
    const double half = scene_size(SIZE_SNAP) / 2.0;
    int nearest = 0;
    double depth = 2;
    for (int n = 1; n <= 4; ++n) {
        KnotRecord k;
        dbm_get(CHAP_KNOT, n, &k);
        const auto w = project(k.x, k.y, k.z);
        if (std::fabs(w[0] - centre[0]) <= half && std::fabs(w[1] - centre[1]) <= half &&
            w[2] < depth) {
            depth = w[2];
            nearest = n;
        }
    }
    ASSERT_EQ(nearest, 2);
    gl_pick(static_cast<int>(centre[0]), kSceneH - static_cast<int>(centre[1]), 0);
    ASSERT_EQ(g_work_rec.picks.size(), 1u);
    EXPECT_EQ(g_work_rec.picks[0], (std::array<int, 3>{nearest, 4, 0}));
}

// A double click reports only the point; a node behind the rotation centre moves the centre to
// its own depth, not to the depth of the corner axes drawn before it.
TEST_F(SceneFrame, DoubleClickMovesTheCentreToTheNodeOnly) {
    node(1, -3, 0, 2);
    node(2, 2, 1, -3);
    gl_reset();
    camera(30);
    g_camera.view_centre[0] = g_camera.view_centre[1] = g_camera.view_centre[2] = 0;
    const auto w = project(2, 1, -3);
    g_drag_mode = DRAG_ROTATE;
    gl_pick(static_cast<int>(std::lround(w[0])), kSceneH - static_cast<int>(std::lround(w[1])), -1);
    g_drag_mode = DRAG_NONE;
    EXPECT_TRUE(g_display_rec.picks.empty());
    EXPECT_TRUE(g_work_rec.picks.empty());
    EXPECT_NEAR(g_camera.view_centre[0], 2, 0.05);
    EXPECT_NEAR(g_camera.view_centre[1], 1, 0.05);
    EXPECT_NEAR(g_camera.view_centre[2], -3, 0.05);
}

TEST_F(SceneFrame, RecordsAddedAfterTheLastSortAreAllDrawn) {
    test::RecordingMessages messages;
    for (int n = 1; n <= 3; ++n) node(n, n, 0, 0);
    dbm_sort(CHAP_KNOT, "pack");
    node(4, 4, 0, 0);
    node(5, 5, 0, 0);
    dbm_del(CHAP_KNOT, 2);
    gl_reset();
    camera(30);
    std::vector<GLfloat> buf(1 << 18);
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D, buf.data());
    glRenderMode(GL_FEEDBACK);
    gl_draw_scene(DRAW_SCREEN, 0, 0);
    const GLint n = glRenderMode(GL_RENDER);
    int points = 0;
    for (GLint i = 0; i < n;) {
        const auto token = static_cast<GLint>(buf[static_cast<size_t>(i)]);
        if (token == GL_POINT_TOKEN) ++points;
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            i += 7;
        else if (token == GL_POLYGON_TOKEN)
            i += 2 + 3 * static_cast<GLint>(buf[static_cast<size_t>(i + 1)]);
        else if (token == GL_PASS_THROUGH_TOKEN)
            i += 2;
        else
            i += 4;
    }
    EXPECT_EQ(points, 4);
    EXPECT_TRUE(messages.boxes.empty());
}

// ---- labels from the glyph texture, pictures off screen --------------------------------------

struct LabelRow {
    const char* name;
    int nodes;      // "Draw" value 2: node labels
    int members;    // value 3: member labels and what they say
    int couplings;  // value 4: coupling labels
    bool bodies;
};

void PrintTo(const LabelRow& row, std::ostream* os) {
    *os << row.name;
}

// Three nodes, a beam along the bottom, a column on the right and a coupling on the diagonal; the
// members and their section carry names.
class LabelFrame : public SceneFrame, public ::testing::WithParamInterface<LabelRow> {
  protected:
    void model() {
        section();
        QuerRecord q;
        dbm_get(CHAP_QUER, 1, &q);
        std::memcpy(q.name, "QR 30", 5);
        dbm_put(CHAP_QUER, 1, &q);
        node(1, -3, -2, 0);
        node(2, 3, -2, 0);
        node(3, 3, 2, 0);
        member(1, 1, 2);
        member(2, 2, 3);
        for (int nr : {1, 2}) {
            StabRecord s;
            dbm_get(CHAP_STAB, nr, &s);
            std::memcpy(s.name, nr == 1 ? "Riegel" : "Stuetze", nr == 1 ? 6 : 7);
            dbm_put(CHAP_STAB, nr, &s);
        }
        KoppRecord c;
        c.nr = 1;
        c.node_a = 1;
        c.node_b = 3;
        c.hinge_pos = -1;
        dbm_put(CHAP_KOPP, 1, &c);
        geo_update_members(0);
    }
    void switches(const LabelRow& r, bool on) {
        int32_t* sw = scene_draw_settings();
        sw[1] = on ? r.nodes : 0;
        sw[2] = on ? r.members : 0;
        sw[3] = on ? r.couplings : 0;
        sw[kSwSections] = r.bodies ? 1 : 0;
    }
    // A frame of the window from freshly built lists, from the batches or from the lists alone.
    // The corner axes are lit as the frame before left the light: the second frame is read.
    Frame window_frame(bool batches) {
        gl_set_batches(batches);
        gl_reset();
        camera(30);
        gl_draw_scene(DRAW_SCREEN, 0, 0);
        gl_draw_scene(DRAW_SCREEN, 0, 0);
        gl_set_batches(true);
        return read_frame();
    }
    // Where the labels stand: right of and above the anchors of the row's labels.
    static std::vector<std::array<double, 3>> anchors(const LabelRow& r) {
        std::vector<std::array<double, 3>> out;
        if (r.nodes) out.insert(out.end(), {{-3, -2, 0}, {3, -2, 0}, {3, 2, 0}});
        if (r.members) out.insert(out.end(), {{0, -2, 0}, {3, 0, 0}});
        if (r.couplings) out.push_back({0, 0, 0});
        return out;
    }
};

int differing(const Frame& a, const Frame& b) {
    int n = 0;
    for (int y = 0; y < kSceneH; ++y)
        for (int x = 0; x < kSceneW; ++x)
            if (!same(a.at(x, y), b.at(x, y))) ++n;
    return n;
}

// The labels of the objects drawn from the batches come from the glyph texture: no list of a
// member is compiled for them, and the frame has the pixels of the font's own lists (drawn as
// the view drew every label before) but for a handful where a label and a line of equal depth
// meet. Switched off, the same frame loses exactly the labels' pixels, all in a box right of and
// above their anchors.
TEST_P(LabelFrame, GlyphTextureDrawsWhatTheFontListsDraw) {
    const LabelRow& r = GetParam();
    model();
    switches(r, true);
    const Frame lists = window_frame(false);
    const Frame texture = window_frame(true);
    for (int nr = 1; nr <= 2; ++nr) {
        EXPECT_FALSE(glIsList(static_cast<GLuint>(list_id(BLOCK_MEMBER_LINES, nr)))) << nr;
        EXPECT_FALSE(glIsList(static_cast<GLuint>(list_id(BLOCK_NODES, nr)))) << nr;
    }
    EXPECT_FALSE(glIsList(static_cast<GLuint>(list_id(BLOCK_COUPLINGS, 1))));
    EXPECT_LE(differing(lists, texture), 6);

    switches(r, false);
    const Frame off = window_frame(true);
    const int font = std::max(scene_size(SIZE_FONT0 + 1), scene_size(SIZE_FONT0 + 2));
    const auto boxes = anchors(r);
    std::vector<int> ink(boxes.size(), 0);
    int stray = 0;
    for (int y = 0; y < kSceneH; ++y)
        for (int x = 0; x < kSceneW; ++x) {
            if (same(texture.at(x, y), off.at(x, y))) continue;
            bool placed = false;
            for (size_t i = 0; i < boxes.size(); ++i) {
                const auto a = project(boxes[i][0], boxes[i][1], boxes[i][2]);
                if (x >= a[0] - 1 && x <= a[0] + 12 * font && y >= a[1] - font / 2 - 1 &&
                    y <= a[1] + font + 1) {
                    ++ink[i];
                    placed = true;
                }
            }
            if (!placed) ++stray;
        }
    EXPECT_EQ(stray, 0);
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_GE(ink[i], 4) << "label at " << boxes[i][0] << ", " << boxes[i][1];
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LabelFrame,
    ::testing::Values(LabelRow{"node_numbers", 1, 0, 0, false},
                      LabelRow{"member_numbers", 0, 1 | 2, 0, false},
                      LabelRow{"member_and_section_names", 0, 1 | 4 | 8 | 0x40, 0, true},
                      LabelRow{"coupled_nodes_and_coupling_numbers", 1, 0, 1 | 2, false},
                      LabelRow{"members_and_couplings_with_bodies", 0, 1 | 2 | 0x20, 1 | 2, true}),
    [](const ::testing::TestParamInfo<LabelRow>& p) { return std::string(p.param.name); });

// An off-screen picture is drawn from the same batches as the window: it compiles no list of a
// node, coupling or member, and with the window's background it has the window's pixels.
TEST_P(LabelFrame, PictureOffScreenIsTheWindowsFrame) {
    const LabelRow& r = GetParam();
    int white[4] = {100, 100, 100, 100};
    gl_colours(COL_SET_ROW, 0, white);
    model();
    switches(r, true);
    const Frame window = window_frame(true);
    gl_set_window_target(false);
    std::vector<uint8_t> bgr = scene_picture(kSceneW, kSceneH, DRAW_PRINT, 0, false);
    int object_lists = 0;
    for (ListBlock b : {BLOCK_NODES, BLOCK_COUPLINGS, BLOCK_MEMBER_LINES, BLOCK_MEMBER_BODIES})
        for (int nr = 1; nr <= 3; ++nr)
            if (glIsList(static_cast<GLuint>(list_id(b, nr)))) ++object_lists;
    scene_picture_release();
    gl_set_window_target(true);
    EXPECT_EQ(object_lists, 0);
    ASSERT_EQ(bgr.size(), size_t(kSceneW) * kSceneH * 3);
    Frame picture;
    picture.px.resize(size_t(kSceneW) * kSceneH * 4);
    for (size_t i = 0; i < size_t(kSceneW) * kSceneH; ++i) {
        picture.px[4 * i] = bgr[3 * i + 2];
        picture.px[4 * i + 1] = bgr[3 * i + 1];
        picture.px[4 * i + 2] = bgr[3 * i];
    }
    EXPECT_EQ(differing(window, picture), 0);
    int drawn = 0;
    for (int y = 0; y < kSceneH; ++y)
        for (int x = 0; x < kSceneW; ++x)
            if (!same(picture.at(x, y), {255, 255, 255})) ++drawn;
    EXPECT_GT(drawn, 300);
}

TEST(PickHits, RecordsWithoutNamesCountForNothing) {
    // A nameless record in front (depth 0.1), then a node at 0.6 and a member at 0.4 and 0.8.
    const unsigned q = 2147483647u;
    const unsigned buf[] = {0,   q / 10,     q / 10,     1,          q / 10 * 6, q / 10 * 7,
                            304, 2,          q / 10 * 4, q / 10 * 5, 506,        508,
                            1,   q / 10 * 8, q / 10 * 8, 706};
    const PickHits p = pick_hits(buf, 4);
    EXPECT_TRUE(p.any);
    EXPECT_EQ(p.best[4], 3);
    EXPECT_EQ(p.best[6], 5);  // the nearer of members 5 and 7
    EXPECT_EQ(p.best[8], 5);
    EXPECT_NEAR(p.point_depth, 0.2, 1e-9);
    EXPECT_FALSE(pick_hits(buf, -1).any);  // an overflowed buffer
}

}  // namespace
}  // namespace rumo
