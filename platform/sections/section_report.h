// The block the section library writes for one cross-section of the model into the open result
// document (the input data's cross-section chapter): a picture of the section beside its values,
// optionally the list of its plates, and for a reinforced-concrete section the data of its
// reinforcement.
//
// The block, in order:
// - the caller's label as a paragraph, when it is not empty (RTF markup, written as given);
// - a table with the picture (projection of TEQEXT_SetCheckParams) in a column of its own and two
//   values a row, each as label, "=", value, unit: g (weight per metre, γ·A·1e-4 kN/m) and A x;
//   h y and A y; h z and A z; I 1 and I x; I 2 and I w; the shear centre y M and z M; the
//   rotation α and the angle φ 1 of the principal axis 1. A x, h, I 1, I 2, I w, the shear centre
//   and φ 1 are the library's values of the object; I x, A y, A z and α are the caller's (the
//   values the model calculates with; those three are marked "*": the library did not compute
//   them and they stay constant along a haunch). A concrete block adds a row of the edge distances
//   d n and d m and one of the angle of the design axes m, n;
// - for a mirrored section, a paragraph naming the axis it is mirrored at;
// - with the plate list, a table of the partial elements: number, start and end point from the
//   centroid, thickness and length (cm).
#pragma once

#include <string_view>

namespace rumo {

// The values passed with a block.
enum SectionBlockValue : int {
    SB_GAMMA = 0,  // specific weight of the material [kN/m3]
    SB_IX = 1,     // torsion constant of the model [cm4]
    SB_A1 = 2,     // shear areas of the model [cm2], 0 = shear deformation neglected
    SB_A2 = 3,
    SB_ROTATION_DEG = 4,  // rotation of the section about the member axis [deg]
    // Concrete blocks only.
    SB_EDGE_N = 5,        // edge distance of the reinforcement across the n axis [cm]
    SB_ROTATION_RAD = 6,  // the rotation [rad]; repeats SB_ROTATION_DEG and is not shown
    SB_DESIGN_ANGLE = 7,  // angle of the design axes m, n [rad]
    SB_EDGE_M = 8,        // edge distance across the m axis [cm]
    SB_COUNT = 9
};

// Writes the block of section object `object` into the open document. `mode`: 1 a normal picture,
// 2 a large one, negative with the plate list; 21 and 22 are 1 and 2 for a concrete section whose
// values carry the reinforcement data. `mirror` is the record's mirror code (bit 0 mirrored at the
// y axis, bit 1 at the z axis), shown only: the object is mirrored already. `values` holds
// SB_COUNT values (the first five for a mode below 20). `reserved` is the constant 0 the callers
// pass. Returns 1 when written; 0, with nothing written, when no document is open, the mode is
// none of these or `values` is null, or the object has no values.
int TEQEXT_Reinforcement(int object, int mode, int reserved, std::string_view label, int mirror,
                         const double* values);

}  // namespace rumo
