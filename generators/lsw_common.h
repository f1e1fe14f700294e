// What the two noise-wall generators share: the soil layers and the springs of the tube pile in
// bedded soil, the composed cross-section names, the post profile folders, the materials of the
// four parts, and the rows of base and wall elements that hang between two posts.
//
// The walls are built with z pointing down: the pile runs from its foot at depth H4 up to its head,
// the base and wall elements stand above ground at negative z.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generators/gen_framework.h"
#include "store/group_mask.h"
#include "store/records.h"

namespace rumo {

constexpr int LSW_MAX_LAYERS = 10;
constexpr int LSW_PARTS = 4;  // wall element, base, post, pile

// Range and decimals of an edit of the dialogs (control id).
struct LswRange {
    int control;
    double min;
    double max;
    int decimals;
};

// A value of a noise-wall parameter block with the edit it belongs to and its name for messages.
struct LswChecked {
    int control;
    std::string label;
    double value;
};
// The first value outside the range of its edit (`range` gives it), worded as the dialog's check
// words it ("d1: 20.0 < 40.0 !", "t4: nan !"); empty when all hold.
std::string lsw_first_refused(const LswRange* (*range)(int), const std::vector<LswChecked>& values);

// Appends the values of the first `count` soil layers (thickness 1403, moduli 1404 and 1405).
void lsw_soil_checks(std::vector<LswChecked>& out, int count,
                     const std::array<double, LSW_MAX_LAYERS>& d,
                     const std::array<double, LSW_MAX_LAYERS>& k_top,
                     const std::array<double, LSW_MAX_LAYERS>& k_bottom);

// The soil layers from the top down, as both parameter blocks hold them.
struct LswSoil {
    int32_t& count;
    std::array<double, LSW_MAX_LAYERS>& d;         // thickness [m]
    std::array<double, LSW_MAX_LAYERS>& k_top;     // bedding modulus at the top [kN/m³]
    std::array<double, LSW_MAX_LAYERS>& k_bottom;  // and at the bottom
};

// Layer "+": the layer behind `sel` (limited to the last layer) becomes a copy of it, the layers
// behind move down by one; nothing happens at LSW_MAX_LAYERS layers. Returns the selection.
int lsw_soil_add(LswSoil soil, int sel);
// Layer "-": removes the selected layer unless it is the only one; returns the selection limited
// to the new last layer.
int lsw_soil_remove(LswSoil soil, int sel);

// The spring constants c_k [kN/m] of the pile nodes at depth k·H4/n4 (k = 0..n4) below the pile
// head: each node's interval [kΔ − Δ/2, kΔ + Δ/2] cut to the pile, every overlap [a, b] with a
// layer adding (b − a) · (modulus at (a + b)/2) · D. Layers below the pile add nothing. Counts
// outside 1..LSW_MAX_LAYERS layers or below 1 segment are taken at the nearest bound.
std::vector<double> lsw_soil_springs(const LswSoil& soil, double pile_d_mm, double pile_length,
                                     int segments);
// The bedding integrated layer by layer down to the pile foot with the trapezoid rule: the test
// value "c.b" beside the sum of the springs "c.c".
double lsw_soil_bedding(const LswSoil& soil, double pile_d_mm, double pile_length);
// The test message (without the box's type mark).
std::string lsw_soil_test_text(double bedding, double springs);

// The folders of the global section database that offer post profiles.
constexpr int LSW_PROFILE_FOLDER_COUNT = 13;
extern const char* const LSW_PROFILE_FOLDERS[LSW_PROFILE_FOLDER_COUNT];
bool lsw_profile_folder(std::string_view folder);
// The folder a profile name belongs to: its text up to the first blank.
std::string lsw_profile_folder_of(std::string_view profile);

// The composed names of the wall element, the base and the pile (dimensions in mm).
std::string lsw_element_section(double d1, double h1, double t1);
std::string lsw_base_section(double d2, double h2);
std::string lsw_pile_section(double d4, double t4);

// Looks up the materials of the four parts: part i from the database under the design-code key
// `norm` + |kinds[i]|, named names[i] (Windows-1252). Each record starts zeroed. Returns the
// parts whose name the database does not know (empty when all were found).
std::vector<int> lsw_materials(int norm, const std::array<int32_t, LSW_PARTS>& kinds,
                               const std::array<std::string, LSW_PARTS>& names,
                               std::array<MateRecord, LSW_PARTS>& out);
// The message for materials the database does not know.
std::string lsw_unknown_materials_text(const std::array<std::string, LSW_PARTS>& names,
                                       const std::vector<int>& parts);

// A cross-section record by name, resolved later by the section refresh.
void lsw_put_section(GenServices& s, int nr, const std::string& name, int material,
                     double rotation);

// Heights shown in the dialogs [m]: H1 of the wall elements, H2 of the base, H3 the wall, h4 the
// pile segment.
struct LswHeights {
    double h1 = 0, h2 = 0, h3 = 0, h4 = 0;
};
LswHeights lsw_heights(int n1, double h1_mm, int n2, double h2_mm, double pile_length, int n4);

// The rows of one post: base rows and element rows each with its post node and post member and,
// when a field follows, the row members to the next post with their wind loads; then the top node
// and the last post member. Node numbers as R+10, R+20, ... from `first_row`, members of the post
// as row node / 10, row members numbered like their start node.
struct LswRows {
    int first_row = 0;   // R: the row nodes are R+10, R+20, ...
    int post_start = 0;  // the node the first post member starts at
    double x = 0, y = 0;
    bool field = false;        // a field follows this post
    double dx = 0, dy = 0;     // plan step of one row member
    int division = 1;          // row members per row
    int base_count = 1;        // n2
    int element_count = 1;     // n1
    double base_h = 0;         // h2 [mm]
    double element_h = 0;      // h1 [mm]
    int post_section = 3;      // cross-section of the post members
    double post_rotation = 0;  // their rotation about the member axis
    GroupMask post_mask;       // of the post members
    GroupMask base_mask;       // of the base members
    GroupMask element_mask;    // of the element members
    std::string post_name;     // of the post members
    bool loads = false;
    double pressure = 0;  // wd [kN/m²], load case 2
    double suction = 0;   // ws [kN/m²], load case 3
};
// Returns the top node.
int lsw_write_rows(GenServices& s, const LswRows& r);

}  // namespace rumo
