// Thin-walled section objects of the standard profile series.
#include "platform/sections_db/profile_objects.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/sections/section_values.h"
#include "platform/sections/shapes.h"

namespace rumo {

namespace {

WLine wall(double y1, double z1, double y2, double z2, double t) {
    WLine l;
    l.y1 = y1, l.z1 = z1, l.y2 = y2, l.z2 = z2;
    l.t1 = l.t2 = t;
    return l;
}

// Channel: web at the back (y = 0 outside), flanges pointing to +y. tf is measured at b/2 from the
// back, so the mean thickness of the outstand (from tw to b) lies tw/2 further out.
SectionObject channel(double h, double b, double tw, double tf, double r, double slope) {
    double t = tf - slope * tw / 2;
    double z = (h - t) / 2, y = tw / 2;
    SectionObject o;
    o.init(SECTION_THIN_WALLED);
    WLine web = wall(y, -z, y, z, tw);
    web.r_right1 = web.r_right2 = r;  // going up, the inside (+y) is on the right
    o.add_line(wall(b, -z, y, -z, t));
    o.add_line(web);
    o.add_line(wall(y, z, b, z, t));
    return o;
}

// Tee: flange on top, stem downwards from it. The flange has its mean thickness t; the stem,
// whose faces slope 2 % each, is t thick at half the height, thinner at its tip and thicker at
// the flange.
SectionObject tee(double h, double b, double t, double r) {
    const double slope = 0.02;
    double zf = h - t / 2;
    SectionObject o;
    o.init(SECTION_THIN_WALLED);
    o.add_line(wall(-b / 2, zf, b / 2, zf, t));
    WLine stem = wall(0, 0, 0, zf, t);
    stem.t1 = t - slope * h;
    stem.t2 = t + 2 * slope * (zf - h / 2);
    stem.r_left2 = stem.r_right2 = r;
    o.add_line(stem);
    return o;
}

// Angle: the long leg h along z, the short leg b along y, heel at the origin.
SectionObject angle(double h, double b, double t, double r) {
    double c = t / 2;
    SectionObject o;
    o.init(SECTION_THIN_WALLED);
    WLine leg_h = wall(c, h, c, c, t);
    leg_h.r_left2 = r;  // going down, the inside (+y) is on the left
    WLine leg_b = wall(c, c, b, c, t);
    leg_b.r_left1 = r;  // going along +y, the inside (+z) is on the left
    o.add_line(leg_h);
    o.add_line(leg_b);
    return o;
}

SectionObject outline(const ProfileRow& row, ProfileShape shape) {
    const double h = row.h / 10, b = row.b / 10, tw = row.tw / 10, tf = row.tf / 10;
    const double r = row.r1 / 10;
    switch (shape) {
        case ProfileShape::i_parallel:
            return make_rolled_i(h, b, tw, tf, r);
        case ProfileShape::i_tapered: {
            // tf is measured at b/4 from the tip; the mean lies at the middle of the outstand.
            double out = (b - tw) / 2;
            return make_rolled_i(h, b, tw, tf + 0.14 * (out / 2 - b / 4), r);
        }
        case ProfileShape::channel:
            return channel(h, b, tw, tf, r, row.h <= 300 ? 0.08 : 0.05);
        case ProfileShape::tee:
            return tee(h, b, tw, r);
        case ProfileShape::angle:
            return angle(h, b, tf, r);
    }
    return {};
}

// The product moment of an angle from its published principal moments; its sign (the legs'
// quadrant) from the lines. Without a published angle of the axes an equal-leg angle has its
// principal axes at 45 degrees, an unequal one takes the angle that Iy and Iz leave.
std::optional<double> angle_product(const ProfileRow& row, const SectionObject& object) {
    if (!row.iu || !row.iv || !row.iz) return std::nullopt;
    SectionResults r;
    if (!compute_section(object, r)) return std::nullopt;
    const double sign = r.values.v[SV_IYZ] < 0 ? -1.0 : 1.0;
    const double half = (*row.iu - *row.iv) / 2;
    if (row.tan_alpha) return sign * half * std::sin(2 * std::atan(*row.tan_alpha));
    if (row.h == row.b) return sign * half;
    const double d = (row.iy - *row.iz) / 2;
    return sign * std::sqrt(std::max(half * half - d * d, 0.0));
}

}  // namespace

SectionObject profile_object(const ProfileRow& row, ProfileShape shape) {
    SectionObject object = outline(row, shape);
    PublishedValues p;
    p.area = row.area;
    p.iy = row.iy;
    p.iz = row.iz;
    if (row.iz) p.iyz = shape == ProfileShape::angle ? angle_product(row, object) : 0.0;
    p.it = row.it;
    p.iw = row.iw;
    object.published = p;
    return object;
}

}  // namespace rumo
