// The program's user settings that outlive a run: test flags, undo levels, window placement,
// print, display switches and sizes. app_settings_io loads them from the host's product profile at
// start and stores them at the end; each key holds comma-separated decimal integers.
#pragma once

#include <array>
#include <cstdint>

namespace rumo {

// Indexes of g_win_placement ("Wsave").
enum WinPlacementIndex : int {
    WP_HINT_MASK = 0,  // bit n set: hint n is not shown again
    WP_MAXIMIZED = 1,  // 1 when the main window was maximized or minimized when it last moved
    WP_MAIN_X = 2,
    WP_MAIN_Y = 3,
    WP_MAIN_W = 4,
    WP_MAIN_H = 5,
    WP_AUX_X = 6,  // display parameters and the small dialogs opened over pages
    WP_AUX_Y = 7,
    WP_WORK_X = 8,  // object dialog, toolbox, hand-over dialogs
    WP_WORK_Y = 9,
    WP_CALC_X = 10,  // calculation dialog
    WP_CALC_Y = 11,
    WP_COUNT = 12,
};

// Indexes of g_print_settings ("Print"), in stored order.
enum PrintIndex : int {
    PRINT_PREVIEW = 0,    // write the preview bitmap
    PRINT_DOC_WIDTH = 1,  // width of document pictures [px]
    PRINT_DIVISOR = 2,    // print resolution divisor 1, 2, 4 or 8
    PRINT_BMP_WIDTH = 3,  // width of saved bitmaps [px]
    PRINT_MARGIN_L = 4,   // page margins [mm]
    PRINT_MARGIN_R = 5,
    PRINT_MARGIN_T = 6,
    PRINT_MARGIN_B = 7,
    PRINT_COUNT = 8,
};
constexpr int PRINT_WIDTH_MIN = 1024;
constexpr int PRINT_WIDTH_MAX = 14400;

constexpr int32_t UNDO_LEVELS_MIN = 2;
constexpr int32_t UNDO_LEVELS_MAX = 100;

constexpr int DRAW_COUNT = 25;
constexpr int SIZES_COUNT = 8;

// Test flags (AppRecord::test_flags) with a meaning in the frame itself.
constexpr int32_t TEST_SHOW_CALL = 0x1;       // launched command lines are shown first
constexpr int32_t TEST_NO_FORM = 0x80;        // start option "noform"
constexpr int32_t TEST_LSW_PROFILES = 0x400;  // the noise-wall profile database exists

// The Qt-free part of the application record; the windows live with the main window.
struct AppRecord {
    int32_t test_flags = 0;
};
extern AppRecord g_app;

extern std::array<int32_t, WP_COUNT> g_win_placement;
extern int32_t g_undo_max;      // undo levels, UNDO_LEVELS_MIN..UNDO_LEVELS_MAX after loading
extern int32_t g_undo_in_temp;  // 1: undo copies in the temporary folder, 0 beside the position
extern std::array<int32_t, PRINT_COUNT> g_print_settings;
extern std::array<int32_t, DRAW_COUNT> g_draw_settings;
extern std::array<int32_t, SIZES_COUNT> g_size_settings;

// Every value above back to its initial value (program start; tests).
void app_settings_reset();

// 0 loads from the host settings, 1 stores to them; other values do nothing. Returns 1 when every
// store succeeded (always 1 for loading), 0 when a key could not be written.
int app_settings_io(int op);

}  // namespace rumo
