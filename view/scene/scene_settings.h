// The display switches, sizes, test flags and the system record that the drawing code reads.
// They belong to the program; it binds its arrays and its copy of the system record here at
// start (scene_bind_settings, scene_bind_header), and until then (and in tests) the drawing code
// reads its own copies with the defaults.
#pragma once

#include <cstdint>

#include "store/records.h"

namespace rumo {

constexpr int SCENE_DRAW_COUNT = 25;  // the display switches ("Draw")
constexpr int SCENE_SIZE_COUNT = 8;   // the sizes ("Sizes")

// Indexes of the display switches used by the view.
enum DrawIndex : int {
    DRAW_LABELS_MEMBERS = 2,    // bits 1..6: numbers, names, sections of members
    DRAW_LABELS_COUPLINGS = 3,  // bit 1 numbers, bit 2 names
    DRAW_LABEL_SWITCHES = 4,    // bit 0 value labels, bit 1 at all values, bit 2 detail point
    DRAW_ORBIT = 13,            // rotation ellipse shown in every frame
    DRAW_HIDE_MOVING = 14,      // simplified frame while dragging
    DRAW_VECTOR_MOMENTS = 15,   // moments drawn as double arrows
    DRAW_WHEEL_REVERSED = 16,   // wheel zooms the other way
    DRAW_EQUAL_LOADS = 17,      // every load drawn at the full length of its category
    DRAW_EQUAL_RESULTS = 18,    // node and coupling results drawn at one length
    DRAW_SHOW_WHOLE = 19,       // objects outside the current group drawn too
    DRAW_GROUP_B = 20,          // group B, 0-based, -1 all groups
    DRAW_OUTSIDE_ALPHA = 21,    // opacity [%] of the objects outside the current group
    DRAW_OUTSIDE_LABELS = 22,   // those objects keep their labels
    DRAW_FILLED_AREAS = 23,     // result areas filled (list 1070), else outlined
    DRAW_TRANSPARENCY = 24,     // alpha [%] of the transparent colours
};

// Indexes of the sizes.
enum SizeIndex : int {
    SIZE_LINE = 0,    // line width of members
    SIZE_POINT = 1,   // point size of nodes
    SIZE_SYMBOL = 2,  // symbol size
    SIZE_SNAP = 3,    // side of the pick square [px]
    SIZE_FONT0 = 4,   // heights of label fonts 0 to 3 [px]
};

// Test flag that puts the colour number before a colour's name.
constexpr int32_t TEST_COLOUR_NUMBERS = 0x8;
// Test flag that labels every drawn load with its number.
constexpr int32_t TEST_LOAD_NUMBERS = 0x200;
// Dialog test mode: pages show codes and counts beside their texts.
constexpr int32_t TEST_DIALOG_MODE = 0x8;
// The cross-section page offers tension and compression limited to shares of Nki.
constexpr int32_t TEST_LIMITED_BEHAVIOUR = 0x2000;

// The arrays must outlive every drawing; nullptr keeps the built-in copy of that array.
void scene_bind_settings(int32_t* draw, int32_t* sizes, int32_t* test_flags);

// The arrays in use (bound or built-in). Tests change the built-in copies through these.
int32_t* scene_draw_settings();
int32_t* scene_size_settings();
int32_t* scene_test_flags();

// Sizes as the drawing uses them: every size limited to 1..50, the snap size to 2..50, so that a
// stored 0 can neither raise a GL error nor make a pick cover the whole view.
int scene_size(int index);

// The built-in copies back to the defaults (tests); the built-in system record becomes the
// default record of a space frame.
void scene_reset_settings();

// The user interface's copy of the system record: system type, active degrees of freedom,
// current group, gravity, and the self weight the load display sums. nullptr binds the built-in
// copy again. The record must outlive every drawing.
void scene_bind_header(SystemRecord* header);
SystemRecord* scene_header();

// Whether an object with this group mask lies outside the current group of scene_header()
// (a current group below 0 is the whole system).
bool scene_outside_group(const GroupMask& mask);

}  // namespace rumo
