// Window geometry rules of the main window, kept apart from the window so tests can check them:
// the status bar's part edges, the minimum size, the placement kept when the window moves, and
// the clamping of the stored dialog positions into the view.
#pragma once

#include <array>

namespace rumo {

constexpr int MAIN_MIN_WIDTH = 540;
constexpr int MAIN_MIN_HEIGHT = 360;

// Status bar parts: 0 menu help and messages, 1 view caption, 2 group information, 3 progress
// bar, 4 clock.
constexpr int STATUS_PARTS = 5;
constexpr int STATUS_CLOCK_PART = 4;

// Narrowest width of the clock part; the window widens it to what its font needs for "hh:mm:ss".
constexpr int STATUS_CLOCK_MIN_WIDTH = 50;

// Right edges of the five parts for a client width `cx` and status bar height `sh`; when not
// maximized the last part leaves room for the size grip. The clock part gets `clock_width`
// pixels, at least STATUS_CLOCK_MIN_WIDTH.
std::array<int, STATUS_PARTS> status_part_edges(int cx, int sh, bool maximized,
                                                int clock_width = STATUS_CLOCK_MIN_WIDTH);

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Moves every stored dialog position (work, calculation and auxiliary slots of g_win_placement)
// so that its top-left corner lies inside `view`, at least 100 pixels from its right and bottom.
void clamp_dialog_positions(const Rect& view);

// Keeps the main window's placement after a move or resize: a maximized or minimized window sets
// the maximized flag and leaves the stored rectangle alone; otherwise the rectangle is stored and
// the flag cleared.
void keep_main_placement(bool maximized_or_minimized, int x, int y, int width, int height);

}  // namespace rumo
