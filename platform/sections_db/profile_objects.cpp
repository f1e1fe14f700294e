// Thin-walled section objects of the standard profile series.
#include "platform/sections_db/profile_objects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

// An angle's moments from its published principal moments and axes, which the calculation uses
// (a member's stiffness takes the principal moments): Iy and Iz follow from them and differ from
// the published Iy and Iz only by the table's rounding. The quadrant of the principal axes comes
// from the lines. Without a published angle of the axes an equal-leg angle has them at 45
// degrees, an unequal one at the angle the published Iy and Iz leave.
void set_angle_moments(const ProfileRow& row, const SectionObject& object, PublishedValues& p) {
    if (!row.iu || !row.iv) return;
    SectionResults r;
    if (!compute_section(object, r)) return;
    const double iu = *row.iu, iv = *row.iv;
    double alpha = std::numbers::pi / 4;
    if (row.tan_alpha) {
        alpha = std::atan(*row.tan_alpha);
    } else if (row.h != row.b && row.iz && iu > iv) {
        alpha = std::acos(std::clamp((row.iy - *row.iz) / (iu - iv), -1.0, 1.0)) / 2;
    }
    const double c = std::cos(alpha), s = std::sin(alpha);
    const double sign = r.values.v[SV_IYZ] < 0 ? -1.0 : 1.0;
    p.iy = iu * c * c + iv * s * s;
    p.iz = iu * s * s + iv * c * c;
    p.iyz = sign * (iu - iv) * s * c;
}

}  // namespace

SectionObject profile_object(const ProfileRow& row, ProfileShape shape) {
    SectionObject object = outline(row, shape);
    PublishedValues p;
    p.area = row.area;
    p.iy = row.iy;
    p.iz = row.iz;
    if (row.iz) p.iyz = 0.0;
    if (shape == ProfileShape::angle) {
        p.iyz.reset();
        set_angle_moments(row, object, p);
    }
    p.it = row.it;
    p.iw = row.iw;
    object.published = p;
    return object;
}

}  // namespace rumo
