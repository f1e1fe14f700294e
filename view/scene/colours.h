// The colour table of the 3D view: 50 rows with a fixed colour number, a default, flags and a tree
// group, the current values (red, green, blue, alpha in percent) and, per colour number n, the
// display list 1100 + n that object lists call instead of setting colours themselves. Colours 0 to
// 4 are the background and the light; host settings "col%.2i" keep the values between runs.
#pragma once

#include <string>

namespace rumo {

constexpr int COLOUR_COUNT = 50;
constexpr int COLOUR_LIST_BASE = 1100;  // list of colour number n: 1100 + n

// Row flags. A row with flags 0 is the light position; ROW_UNNAMED marks the nine spare rows,
// which take no part in the flag rules.
constexpr int COLOUR_IS_COLOUR = 1;
constexpr int COLOUR_OWN_ALPHA = 2;    // the alpha is kept and edited
constexpr int COLOUR_TRANSPARENT = 8;  // the alpha is the transparency setting
constexpr int COLOUR_ROW_UNNAMED = -1;

struct ColourEntry {
    const char* name;      // German display name (UTF-8), may be empty
    const char* defaults;  // "r,g,b,a," in percent
    int number;            // colour number 0..49
    int flags;
    int group;  // tree group 0..7
};

extern const ColourEntry g_colour_table[COLOUR_COUNT];

// Operations of gl_colours.
enum ColourOp : int {
    COL_COMPILE = 0,        // compile all lists from the current values
    COL_DEFAULTS = 1,       // every row from its default; compile
    COL_LOAD = 2,           // every row from "getp/col%.2i" (default when missing); compile
    COL_SET_ROW = 3,        // row b := values[0..3]; compile that row
    COL_SAVE = 4,           // every row to "setp/col%.2i"
    COL_ROW_NAME = 5,       // row b's name into *text, values[0] := group; returns the flags
    COL_ROW_VALUES = 6,     // row b's values into values[]; returns the flags
    COL_ALPHA_ALL = 7,      // compile all with alpha b/100 for b < 100 (100 restores)
    COL_NUMBER_VALUES = 8,  // values of colour number b; returns the flags or -1
    COL_REDIRECT = 9,       // list of number b := colour of number values[0]
    COL_RGB = 10,           // colour number b as 0x00BBGGRR, or -1
    COL_GROUP_NAME = 18,    // tree group b's name into *text; 1, or 0 out of range
    COL_TRANSPARENCY = 20,  // alpha of the transparent rows := b; compile them
};

// The single entry point of the colour table. `b` is a row index (ops 3, 5, 6), a colour number
// (8, 9, 10), an alpha (7, 20) or a group (18). Operations that compile lists need the view's
// context current. Out-of-range rows or numbers change nothing and return -1 (0 for op 18).
int gl_colours(int op, int b = 0, int* values = nullptr, std::string* text = nullptr);

// The current value of colour number n as floats 0..1 (r, g, b, a); false when no row has it.
bool colour_rgba(int number, float out[4]);

// The colour that list 1100 + n sets as it was compiled last (with an alpha for all colours or a
// redirection), for drawing between glBegin and glEnd; false for the lists of the light (1 to 4)
// and for numbers that no list was compiled for.
bool colour_list_rgba(int number, float out[4]);

// Grows with every change of the colours' values (defaults, stored colours, a row, the
// transparency), so that what holds colours of its own can follow them.
int colour_generation();

}  // namespace rumo
