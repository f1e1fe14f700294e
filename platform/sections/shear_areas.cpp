// Shear areas of thin-walled sections; see shear_areas.h.
#include "platform/sections/shear_areas.h"

#include <cmath>

namespace rumo {

std::optional<ShearAreas> thin_walled_shear_areas(const SectionObject& object, double phi) {
    if (object.kind == SECTION_SOLID) return std::nullopt;
    const double c = std::cos(phi), s = std::sin(phi);
    ShearAreas out;
    for (const WLine& l : object.lines) {
        if (l.kind != 0) continue;
        const double dy = l.y2 - l.y1, dz = l.z2 - l.z1;
        const double length2 = dy * dy + dz * dz;
        if (length2 <= 0.0) continue;
        // Components of the wall along the principal axes.
        const double along1 = dy * c + dz * s, along2 = -dy * s + dz * c;
        const double t = 0.5 * (std::fabs(l.t1) + std::fabs(l.t2));
        const double length = std::sqrt(length2);
        out.a1 += t * length * along1 * along1 / length2;
        out.a2 += t * length * along2 * along2 / length2;
    }
    return out;
}

}  // namespace rumo
