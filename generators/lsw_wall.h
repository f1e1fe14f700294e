// The straight noise-protection wall: steel posts on steel tube piles in bedded soil, a row of
// concrete base elements and a stack of aluminium wall elements spanning between the posts, and
// the wind on the elements (dialog 175).
//
// Post f (0..nf) numbers its nodes from B = (f + 1)·1000 in steps of 10: the pile B..B+10·n4, then
// one node per base and element row and the top node; a row's intermediate nodes are its post node
// +1..+div−1. Pile and post members are numbered (f + 1)·100 + 0, 1, ..., the row members like
// their start node.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "generators/gen_framework.h"
#include "generators/lsw_common.h"

namespace rumo {

constexpr int LSW_MAX_FIELDS = 9;

// The parameters of dialog 175; the initial values are the defaults of the program run.
struct LswWallParams {
    int32_t element_count = 4;     // n1
    int32_t base_count = 1;        // n2
    int32_t pile_segments = 5;     // n4
    int32_t field_count = 3;       // nf
    int32_t member_division = 4;   // row members per field
    int32_t soil_layer_count = 0;  // set to one layer at the first opening
    std::array<int32_t, LSW_PARTS> material_kinds = {MAT_ALUMINIUM, MAT_CONCRETE, MAT_STEEL,
                                                     MAT_STEEL};
    std::array<int32_t, LSW_PARTS> material_choice = {0, 4, 0, 0};
    double field_length = 4.0;   // Lf [m]
    double element_t = 2.0;      // t1 [mm]
    double element_d = 120.0;    // d1 [mm]
    double element_h = 600.0;    // h1 [mm]
    double base_d = 150.0;       // d2 [mm]
    double base_h = 900.0;       // h2 [mm]
    double pile_t = 6.3;         // t4 [mm]
    double pile_d = 508.0;       // d4 [mm]
    double pile_length = 5.0;    // H4 [m]
    double wind_pressure = 1.0;  // wd [kN/m²]
    double wind_suction = 1.0;   // ws [kN/m²]
    std::array<double, LSW_MAX_LAYERS> soil_d{};
    std::array<double, LSW_MAX_LAYERS> soil_k_top{};
    std::array<double, LSW_MAX_LAYERS> soil_k_bottom{};
    // Cross-section names of the parts (Windows-1252); entry 2 is the post profile.
    std::array<std::string, LSW_PARTS> section_names;

    LswSoil soil() { return {soil_layer_count, soil_d, soil_k_top, soil_k_bottom}; }
};

// The first opening in a program run: one soil layer of 10 m from 1000 to 2000 kN/m³; an empty
// post profile becomes "HEB 160".
void lsw_wall_first_opening(LswWallParams& p);

// The three composed section names from the dimensions (the post profile stays).
void lsw_wall_section_names(LswWallParams& p);

// Range of an edit of dialog 175 (control id), nullptr for an unknown control.
const LswRange* lsw_wall_range(int control);

// The counts taken at their ranges, so no array bound is passed whatever the block holds.
LswWallParams lsw_wall_bounded(const LswWallParams& p);

// The values of `p` the generator uses (the wind only with `loads`), checked against the
// dialog's ranges: empty when all hold, else the first refused one ("Feldlänge: nan !").
std::string lsw_wall_check(const LswWallParams& p, bool loads);

// Whether the member numbers of the last post would reach the row members of the first field
// (nine fields, few pile members and many rows): such inputs are refused.
bool lsw_wall_numbers_collide(const LswWallParams& p);

// Builds the wall after the replace-or-add question: materials named `materials` (Windows-1252)
// of the kinds of `p`, sections by name, soil springs, posts, rows and, with `loads`, the wind.
// Materials the database does not know and numbers that would collide are refused with a message
// before anything changes. With `test_message` the soil sums are shown. Returns 1 when the model
// was replaced, 2 when the wall was added, 0 when cancelled or refused (nothing written).
int build_noise_wall(GenServices& services, const LswWallParams& p, bool loads,
                     const std::array<std::string, LSW_PARTS>& materials, bool test_message);

}  // namespace rumo
