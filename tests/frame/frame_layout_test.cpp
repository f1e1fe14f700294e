// Status-bar part edges, the kept main-window placement and the clamping of dialog positions.
#include "frame/frame_layout.h"

#include <gtest/gtest.h>

#include "frame/app_settings.h"

namespace rumo {
namespace {

TEST(StatusParts, EdgesLeaveRoomForTheGripUnlessMaximized) {
    EXPECT_EQ(status_part_edges(1000, 20, false), (std::array<int, 5>{290, 580, 810, 930, 980}));
    EXPECT_EQ(status_part_edges(1000, 20, true), (std::array<int, 5>{300, 600, 830, 950, 1000}));
    // At the minimum width the first parts still get their order.
    const auto e = status_part_edges(MAIN_MIN_WIDTH, 22, false);
    EXPECT_EQ(e[4] - e[3], 50);
    EXPECT_EQ(e[3] - e[2], 120);
    EXPECT_EQ(e[2] - e[1], 230);
    EXPECT_EQ(e[0], e[1] / 2);
}

TEST(StatusParts, ClockPartWidensToItsTextButNotBelowFifty) {
    EXPECT_EQ(status_part_edges(1000, 20, true, 64), (std::array<int, 5>{293, 586, 816, 936, 1000}));
    EXPECT_EQ(status_part_edges(1000, 20, true, 30), status_part_edges(1000, 20, true));
}

TEST(Placement, MaximizedOrMinimizedKeepsTheRestoredRectangle) {
    app_settings_reset();
    keep_main_placement(false, 30, 40, 800, 600);
    EXPECT_EQ(g_win_placement[WP_MAXIMIZED], 0);
    keep_main_placement(true, 0, 0, 1920, 1080);
    EXPECT_EQ(g_win_placement[WP_MAXIMIZED], 1);
    EXPECT_EQ(g_win_placement[WP_MAIN_X], 30);
    EXPECT_EQ(g_win_placement[WP_MAIN_W], 800);
    EXPECT_EQ(g_win_placement[WP_MAIN_H], 600);
    app_settings_reset();
}

TEST(Placement, DialogPositionsAreClampedIntoTheView) {
    app_settings_reset();
    const Rect view{50, 80, 850, 680};
    struct Row {
        int x, y, want_x, want_y;
    } rows[] = {
        {100, 100, 100, 100},    // inside stays
        {-3000, 50, 50, 80},     // a monitor on the left that is gone
        {5000, 5000, 750, 580},  // right and bottom keep 100 pixels
        {760, 590, 750, 580},
    };
    for (const Row& r : rows) {
        for (const int i : {WP_AUX_X, WP_WORK_X, WP_CALC_X}) {
            g_win_placement[i] = r.x;
            g_win_placement[i + 1] = r.y;
        }
        clamp_dialog_positions(view);
        for (const int i : {WP_AUX_X, WP_WORK_X, WP_CALC_X}) {
            EXPECT_EQ(g_win_placement[i], r.want_x) << r.x;
            EXPECT_EQ(g_win_placement[i + 1], r.want_y) << r.y;
        }
    }
    // The main window's own values are not touched.
    EXPECT_EQ(g_win_placement[WP_MAIN_X], 10);
    app_settings_reset();
}

}  // namespace
}  // namespace rumo
