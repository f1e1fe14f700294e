// Mouse gestures and view commands without a window: each gesture must move the camera as the
// drag's formulas say (turn about the screen axes inside the ellipse, about the line of sight
// outside, pan, zoom, wheel), picks must arrive with their modifier, and conflicting buttons do
// nothing.
#include "view/view_input.h"

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/camera.h"
#include "view/scene/scene_settings.h"

namespace rumo {
namespace {

using M3 = std::array<std::array<double, 3>, 3>;
M3 mul3(const M3& a, const M3& b) {
    M3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}
M3 rot_x(double t) {
    return {{{1, 0, 0}, {0, std::cos(t), -std::sin(t)}, {0, std::sin(t), std::cos(t)}}};
}
M3 rot_y(double t) {
    return {{{std::cos(t), 0, std::sin(t)}, {0, 1, 0}, {-std::sin(t), 0, std::cos(t)}}};
}
M3 rot_z(double t) {
    return {{{std::cos(t), -std::sin(t), 0}, {std::sin(t), std::cos(t), 0}, {0, 0, 1}}};
}
M3 rotation() {
    M3 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = g_camera.rotation[4 * j + i];
    return m;
}
void expect_rotation(const M3& want, const char* what) {
    const M3 got = rotation();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[i][j], want[i][j], 1e-12) << what;
}

const double kHalfPi = std::acos(-1.0) / 2;

struct Recorder {
    int draws = 0;
    int cursor = -1;
    int symbol_builds = 0;
    std::vector<std::array<int, 3>> picks;
    std::vector<int> commands;
    int menus = 0;
    bool centre_during_double_click = false;
};
Recorder rec;

class ViewInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = Recorder{};
        model_init(SYS_SPACE_FRAME);
        scene_reset_settings();
        view_input_reset();
        g_camera = CameraBlock{};
        g_camera.width = 800;
        g_camera.height = 600;
        g_camera.aspect = 800.0 / 600;
        g_camera.model_radius = 10;
        view_set_angles(0, 0, 0);
        view_set_surface(
            {[] { ++rec.draws; }, [](int i) { rec.cursor = i; }, [] { ++rec.symbol_builds; }});
        ViewHooks hooks;
        hooks.pick = [](int x, int y, int modifier) {
            rec.picks.push_back({x, y, modifier});
            if (modifier == -1) {
                const double p[3] = {1, 2, 3};
                view_pick_point(p);
            }
        };
        hooks.command = [](int id) { rec.commands.push_back(id); };
        hooks.menus_changed = [] { ++rec.menus; };
        view_set_hooks(hooks);
    }
    void TearDown() override {
        view_set_surface({});
        view_set_hooks({});
    }
};

TEST_F(ViewInputTest, LeftDragTurnsAboutTheScreenAxesInsideTheEllipseAndRollsOutside) {
    view_button_down(KEY_LEFT, 400, 300, KEY_LEFT);
    EXPECT_EQ(g_drag_mode, DRAG_ROTATE);
    EXPECT_EQ(g_view_moving, 1);
    EXPECT_EQ(rec.cursor, 1);
    const int draws = rec.draws;

    // Ellipse half-axes 0.4 × 800 = 320 and 0.4 × 600 = 240.
    view_mouse_move(440, 300, KEY_LEFT);
    M3 want = rot_y(kHalfPi * 40 / 320);
    expect_rotation(want, "right by 40 px");
    view_mouse_move(440, 360, KEY_LEFT);
    want = mul3(rot_x(kHalfPi * 60 / 240), want);
    expect_rotation(want, "down by 60 px");
    EXPECT_EQ(rec.draws, draws + 2);  // drawn at once, not left to a later paint
    EXPECT_EQ(rec.cursor, 1);

    // Outside the ellipse: the angle between the two offsets about the line of sight.
    view_mouse_move(750, 300, KEY_LEFT);
    want = mul3(rot_z(std::atan2(350.0, 0.0) - std::atan2(40.0, 60.0)), want);
    expect_rotation(want, "roll");
    EXPECT_EQ(rec.cursor, 2);
    view_mouse_move(740, 100, KEY_LEFT);
    want = mul3(rot_z(std::atan2(340.0, -200.0) - std::atan2(350.0, 0.0)), want);
    expect_rotation(want, "roll on");

    view_button_up(740, 100, 0);
    EXPECT_EQ(g_drag_mode, DRAG_NONE);
    EXPECT_EQ(g_view_moving, 0);
    EXPECT_EQ(rec.cursor, 0);
    view_mouse_move(300, 300, 0);  // no drag: nothing turns
    expect_rotation(want, "idle move");
    EXPECT_TRUE(rec.picks.empty());
}

TEST_F(ViewInputTest, MiddleDragPansInsideAndZoomsOutside) {
    view_set_angles(-60, 10, 30);
    g_camera.view_centre[0] = 2;
    // The model point under the pointer follows it: the old centre ends 10 px right and 10 px up.
    view_button_down(KEY_MIDDLE, 400, 300, KEY_MIDDLE);
    EXPECT_EQ(rec.cursor, 3);
    view_mouse_move(410, 290, KEY_MIDDLE);
    double proj[16], mv[16];
    view_projection(proj);
    view_modelview(mv);
    const GLint vp[4] = {0, 0, 800, 600};
    double wx, wy, wz;
    gluProject(2, 0, 0, mv, proj, vp, &wx, &wy, &wz);
    EXPECT_NEAR(wx, 410, 1e-6);
    EXPECT_NEAR(wy, 310, 1e-6);  // GL's y runs upwards
    view_button_up(410, 290, 0);

    // Pressed near the top edge: outside the ellipse, a vertical move zooms by -r·Δy/eh.
    view_button_down(KEY_MIDDLE, 400, 20, KEY_MIDDLE);
    view_mouse_move(400, 50, KEY_MIDDLE);
    EXPECT_NEAR(g_camera.view_zoom, -10.0 * 30 / 240, 1e-12);
    EXPECT_EQ(rec.cursor, 4);
    view_button_up(400, 50, 0);
}

TEST_F(ViewInputTest, WheelZoomsUnlessAButtonIsHeld) {
    view_wheel(120, 0);
    EXPECT_NEAR(g_camera.view_zoom, 1.0 * 10 * 120 / 2400, 1e-12);
    view_wheel(120, KEY_MIDDLE);
    view_wheel(-240, KEY_LEFT);
    EXPECT_NEAR(g_camera.view_zoom, 0.5, 1e-12);
    scene_draw_settings()[DRAW_WHEEL_REVERSED] = 1;
    g_camera.step = 2;
    view_wheel(120, 0);
    EXPECT_NEAR(g_camera.view_zoom, 0.5 - 1.0, 1e-12);
    EXPECT_EQ(g_drag_mode, DRAG_NONE);
}

TEST_F(ViewInputTest, PickSquare) {
    scene_size_settings()[SIZE_SNAP] = 10;
    view_button_down(KEY_RIGHT, 100, 100, KEY_RIGHT);
    EXPECT_EQ(g_drag_mode, DRAG_PICK);
    EXPECT_EQ(std::vector<int>(view_pick_square(), view_pick_square() + 4),
              (std::vector<int>{95, 95, 105, 105}));
    view_button_down(KEY_LEFT, 100, 100, KEY_LEFT | KEY_RIGHT);  // ignored
    EXPECT_EQ(g_drag_mode, DRAG_PICK);
    view_mouse_move(120, 131, KEY_RIGHT);
    EXPECT_EQ(std::vector<int>(view_pick_square(), view_pick_square() + 4),
              (std::vector<int>{115, 126, 125, 136}));
    expect_rotation(rot_y(0), "no camera change");

    // Released with a button, Ctrl, Shift or both: the pick carries modifier 1, 2 or 1.
    struct Row {
        int keys, modifier;
    };
    for (const Row r :
         {Row{0, 0}, Row{KEY_CTRL, 1}, Row{KEY_SHIFT, 2}, Row{KEY_CTRL | KEY_SHIFT, 1}}) {
        rec.picks.clear();
        view_button_down(KEY_RIGHT, 50, 60, KEY_RIGHT);
        view_button_up(50, 60, r.keys);
        ASSERT_EQ(rec.picks.size(), 1u);
        EXPECT_EQ(rec.picks[0], (std::array<int, 3>{50, 60, r.modifier}));
        EXPECT_EQ(g_drag_mode, DRAG_NONE);
    }

    // Leaving the view drops the square without a pick at foreign coordinates.
    rec.picks.clear();
    view_button_down(KEY_RIGHT, 50, 60, KEY_RIGHT);
    view_pointer_left();
    view_button_up(-300, 900, 0);
    EXPECT_TRUE(rec.picks.empty());
    EXPECT_EQ(g_drag_mode, DRAG_NONE);

    // A stored snap size of 0 still gives a square.
    scene_size_settings()[SIZE_SNAP] = 0;
    view_button_down(KEY_RIGHT, 50, 60, KEY_RIGHT);
    EXPECT_EQ(view_pick_square()[2] - view_pick_square()[0], 2);
    view_pointer_left();
}

TEST_F(ViewInputTest, DoubleClicks) {
    // Left: the picked point becomes the rotation centre; nothing else is told.
    view_double_click(KEY_LEFT, 300, 200, KEY_LEFT);
    ASSERT_EQ(rec.picks.size(), 1u);
    EXPECT_EQ(rec.picks[0], (std::array<int, 3>{300, 200, -1}));
    EXPECT_EQ(g_camera.view_centre[2], 3.0);
    EXPECT_EQ(g_drag_mode, DRAG_NONE);
    // A point reported outside a double click does not move the centre.
    const double other[3] = {9, 9, 9};
    view_pick_point(other);
    EXPECT_EQ(g_camera.view_centre[0], 1.0);

    // Middle: fit to the model and rebuild the symbols.
    KnotRecord k;
    k.nr = 1;
    k.x = 4;
    dbm_put(CHAP_KNOT, 1, &k);
    g_camera.view_zoom = 7;
    view_double_click(KEY_MIDDLE, 300, 200, KEY_MIDDLE);
    EXPECT_EQ(g_camera.view_centre[0], 4.0);
    EXPECT_EQ(g_camera.view_zoom, 0.0);
    EXPECT_EQ(rec.symbol_builds, 1);
    view_double_click(KEY_MIDDLE, 300, 200, KEY_MIDDLE | KEY_RIGHT);  // ignored
    EXPECT_EQ(rec.symbol_builds, 1);
}

TEST_F(ViewInputTest, RubberBandRepaintsWithoutMovingTheCamera) {
    g_rubber_nodes[0] = 5;
    const int draws = rec.draws;
    view_mouse_move(10, 20, 0);
    view_mouse_move(30, 40, 0);
    EXPECT_EQ(rec.draws, draws + 2);
    expect_rotation(rot_y(0), "rubber band");
    EXPECT_EQ(g_camera.view_zoom, 0.0);
}

TEST_F(ViewInputTest, ViewCommands) {
    const double d = std::atan(1.0) / 45;
    g_camera.step = 0.5;
    ASSERT_TRUE(view_command(40005));
    EXPECT_EQ(g_camera.view_zoom, 0.5);
    ASSERT_TRUE(view_command(40006));
    EXPECT_EQ(g_camera.view_zoom, 0.0);
    view_command(40007);
    M3 want = rot_x(-10 * 0.5 * d);
    expect_rotation(want, "Alt+Up");
    view_command(40010);
    want = mul3(rot_y(10 * 0.5 * d), want);
    expect_rotation(want, "Alt+Right");
    view_command(40012);
    want = mul3(rot_z(10 * 0.5 * d), want);
    expect_rotation(want, "Alt+Num+");
    // Ctrl+Right pans the model by r·s pixels to the right at the centre's depth.
    view_set_angles(0, 0, 0);
    view_command(40002);
    double proj[16], mv[16], wx, wy, wz;
    view_projection(proj);
    view_modelview(mv);
    const GLint vp[4] = {0, 0, 800, 600};
    gluProject(0, 0, 0, mv, proj, vp, &wx, &wy, &wz);
    EXPECT_NEAR(wx - 400, 10 * 0.5, 1e-6);
    EXPECT_NEAR(wy - 300, 0, 1e-6);

    for (int id = 40014; id <= 40018; ++id) EXPECT_TRUE(view_command(id));
    EXPECT_EQ(rec.commands, (std::vector<int>{40062, 40063, 40064, 40065, 40066}));
    view_command(40340);
    EXPECT_EQ(*scene_test_flags(), 0x800);
    EXPECT_EQ(rec.menus, 1);
    view_command(40340);
    EXPECT_EQ(*scene_test_flags(), 0);
    EXPECT_FALSE(view_command(40019));
    EXPECT_EQ(g_drag_mode, DRAG_NONE);
}

}  // namespace
}  // namespace rumo
