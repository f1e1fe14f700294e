// Shear areas of a thin-walled section for the shear deformation of a member. Each wall carries
// the part of a shear force that runs along it: a wall of length L, mean thickness t and angle θ
// to principal axis 1 adds t·L·cos²θ to A1 and t·L·sin²θ to A2. An I-section's flanges give A1
// and its web between the flanges' middle lines A2; a channel or an angle the same per leg; a thin
// tube half its area in each direction, as its shear coefficient is. Connections without thickness
// carry nothing.
#pragma once

#include <optional>

#include "platform/sections/section_object.h"

namespace rumo {

struct ShearAreas {
    double a1 = 0.0;  // force along principal axis 1 [cm2]
    double a2 = 0.0;  // force along principal axis 2 [cm2]
};

// `phi` is the angle from y to principal axis 1 (rad). nullopt for a solid object.
std::optional<ShearAreas> thin_walled_shear_areas(const SectionObject& object, double phi);

}  // namespace rumo
