// Geometry rules of the main window.
#include "frame/frame_layout.h"

#include <algorithm>

#include "frame/app_settings.h"

namespace rumo {

std::array<int, STATUS_PARTS> status_part_edges(int cx, int sh, bool maximized, int clock_width) {
    std::array<int, STATUS_PARTS> e{};
    e[4] = cx - (maximized ? 0 : sh);
    e[3] = e[4] - std::max(clock_width, STATUS_CLOCK_MIN_WIDTH);
    e[2] = e[3] - 120;
    e[1] = e[2] - 230;
    e[0] = e[1] / 2;
    return e;
}

void clamp_dialog_positions(const Rect& view) {
    for (const int i : {WP_WORK_X, WP_CALC_X, WP_AUX_X}) {
        int& x = g_win_placement[i];
        int& y = g_win_placement[i + 1];
        x = std::max(view.left, std::min(view.right - 100, x));
        y = std::max(view.top, std::min(view.bottom - 100, y));
    }
}

void keep_main_placement(bool maximized_or_minimized, int x, int y, int width, int height) {
    if (maximized_or_minimized) {
        g_win_placement[WP_MAXIMIZED] = 1;
        return;
    }
    g_win_placement[WP_MAIN_X] = x;
    g_win_placement[WP_MAIN_Y] = y;
    g_win_placement[WP_MAIN_W] = width;
    g_win_placement[WP_MAIN_H] = height;
    g_win_placement[WP_MAXIMIZED] = 0;
}

}  // namespace rumo
