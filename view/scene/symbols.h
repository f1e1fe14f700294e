// Fonts and symbols of the 3D view: the bitmap-font lists of the labels, the lists of points and
// line widths that follow the size settings, the axes symbol, force and moment arrows and the
// support and hinge symbols. Object lists call these fixed lists; gl_symbols rebuilds them (all or
// one group) whenever the view's context is new or a size setting changed. gl_text draws a label.
//
// Every function here needs the view's GL context current.
#pragma once

#include <string>
#include <string_view>

namespace rumo {

// Fixed display-list ids of fonts and symbols.
constexpr int LIST_FONT0 = 1;     // "X", "Y", "Z" of the axes symbol in the model
constexpr int LIST_FONT1 = 4;     // codes 0..254: node labels
constexpr int LIST_FONT2 = 260;   // member and coupling labels
constexpr int LIST_FONT3 = 516;   // loads, results, rotation-centre symbol
constexpr int LIST_FONT5 = 1028;  // "X", "Y", "Z" of the corner axes
constexpr int LIST_POINT_SIZE = 1031;
constexpr int LIST_POINT_JOINT = 1032;   // 0.5 × point size
constexpr int LIST_POINT_NODE = 1033;    // 1.0 ×
constexpr int LIST_POINT_MARKED = 1034;  // 1.5 ×
constexpr int LIST_LINE_1 = 1035;        // line width 1, 1.5, 2, 2.5 × the line width
constexpr int LIST_LINE_1_5 = 1036;
constexpr int LIST_LINE_2 = 1037;
constexpr int LIST_LINE_2_5 = 1038;
constexpr int LIST_FORCE_ARROW = 1039;
constexpr int LIST_MOMENT_ARROW = 1040;
constexpr int LIST_AXES = 1041;
constexpr int LIST_SUPPORT_RIGID = 1046;    // rigid support in a displacement
constexpr int LIST_SUPPORT_RIGID_R = 1047;  // rigid support in a rotation
constexpr int LIST_SPRING = 1048;           // displacement spring
constexpr int LIST_SPRING_R = 1049;         // rotation spring
constexpr int LIST_HINGE_MEMBER = 1050;
constexpr int LIST_HINGE_COUPLING = 1051;
constexpr int LIST_SYMBOL_SCALE = 1052;  // compiled by the scene every frame
constexpr int LIST_BASE_OFF = -1000;     // list base of a switched-off label kind

constexpr int CORNER_FONT_HEIGHT = 30;

// Levels of gl_symbols.
enum SymbolLevel : int {
    SYM_ALL = 0,
    SYM_SUPPORTS = 4,  // 1046..1051
    SYM_POINTS = 5,
    SYM_LINES = 6,
    SYM_AXES = 9,
    SYM_FONT0 = 10,  // 10..13: fonts 0..3
    SYM_FONT3 = 13,
    SYM_FONT5 = 15,
    SYM_FORCE = 20,
    SYM_MOMENT = 21,
};

// Rebuilds the lists of the level (see SymbolLevel; other levels nothing). Returns 1.
int gl_symbols(int level);

// Compiles the line-width lists 1035..1038 as 1, 1.5, 2 and 2.5 × `width`. Object lists call 1035
// to set the width back after a segment, so a pass that draws them wider or thinner than the
// line size compiles them for its own width and back afterwards.
void gl_line_widths(double width);

// Draws a label at (x, y, z) through the current list base.
// - value 0 draws nothing;
// - a format with "*" gets (decimals of the view labels, value), and values that would show as 0
//   with those decimals draw nothing;
// - otherwise the format gets the value; a format with no number conversion is drawn as it is.
// Only a single f, e, g (double) or d, i (taken as a whole number) conversion is ever formatted:
// any other '%' makes the text plain, so names passed as formats are drawn, never interpreted.
void gl_text(double x, double y, double z, const char* format, double value);

// Draws `text` as it is at (x, y, z): names of objects, never taken as a format.
void gl_text_plain(double x, double y, double z, std::string_view text);

// The text gl_text would draw, empty for none (no GL needed).
std::string gl_text_string(const char* format, double value);

}  // namespace rumo
