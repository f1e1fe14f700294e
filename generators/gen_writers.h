// The record writers: the one way generators and importers create objects in the model. Each
// builds a zeroed record, passes its own number and every number it refers to through the number
// map of the insertion under way (imp_map_number), prefixes the names of couplings, members and
// load cases, marks new couplings and members with NEW_OBJECT_BIT and stores the record.
//
// They never read the model. A writer returns the record number it stored under, or 0 when its
// own number was refused by the map (outside the chapter's range, or no free number left; the end
// report names it). Names are Windows-1252 bytes.
#pragma once

#include <string>

#include "generators/gen_framework.h"
#include "store/group_mask.h"

namespace rumo {

// The material under its mapped number.
int gen_add_material(GenServices& s, int nr, const MateRecord& material);

// A cross-section record that only names its section: the refresh after the generation resolves
// it from the section databases by name, so no section object is held across a refresh. The
// material is a source number.
int gen_add_section(GenServices& s, int nr, const std::string& name, int material);

int gen_add_coord_system(GenServices& s, int nr, double phi_x, double phi_y, double phi_z);

// Supports and hinge types: per degree of freedom ux..rz below 0 rigid, 0 free, above 0 a spring.
int gen_add_support(GenServices& s, int nr, double ux, double uy, double uz, double rx, double ry,
                    double rz);

int gen_add_node(GenServices& s, int nr, int kosy, int support, double x, double y, double z);

int gen_add_coupling(GenServices& s, int nr, int node_a, int node_b, int kosy, int hinge,
                     const GroupMask& mask, const std::string& name);

// One segment with the section and the length rounded to single precision.
int gen_add_member(GenServices& s, int nr, int node_a, int node_b, int hinge_a, int hinge_b,
                   const GroupMask& mask, int section, double segment_length, double rotation,
                   const std::string& name);

// Stored in the first free slot; the target is mapped as a node for kind 1, else as a member.
int gen_add_load(GenServices& s, int load_case, int type, int target_kind, int ref, int target,
                 double a, double b, double v1, double v2, double v3);

// The classification (action, load group, category, duration class) is written whatever number
// the map gave the load case, so combinations made later still find it.
int gen_add_load_case(GenServices& s, int nr, int action, int load_group, int category,
                      int duration, int output, const std::string& name);

// Only when replacing with loads (mode 1): factor of load case `load_case` in collective
// `collective`; 1, else 0 and nothing stored.
int gen_set_factor(GenServices& s, int collective, int load_case, double factor);

// Only when replacing with loads: collective `nr` of the nonlinear calculation with the letter
// index of `letter` ('A' 0 .. 'Z' 25, clamped); the record number, else 0.
int gen_add_collective(GenServices& s, int nr, char letter);

// Letter index of a collective letter: the byte minus 'A', clamped to 0..25.
int gen_letter_index(char letter);

}  // namespace rumo
