// Writing the stress data of partial elements, for the section computation: what
// TEQEXT_Stresses (stresses.h) later makes the factors of the elements' points from.
#pragma once

#include <vector>

#include "platform/sections/geometry.h"
#include "platform/sections/section_records.h"
#include "platform/sections/thin_walled.h"

namespace rumo {

// Writes the stress data of a thin-walled section's elements (one per mid-line edge, centred on
// the centroid of `values`).
void add_thin_walled_stress_data(const ThinWalledResult& tw, const SectionValues& values,
                                 std::vector<TqeRecord>& parts);

// Writes the stress data of a solid section's elements, one per edge of `rings` in order (object
// coordinates; `hole` marks the rings that bound holes). `rectangle` for a single rectangle.
void add_solid_stress_data(const std::vector<std::vector<Vec2>>& rings,
                           const std::vector<bool>& hole, bool rectangle,
                           const SectionValues& values, std::vector<TqeRecord>& parts);

}  // namespace rumo
