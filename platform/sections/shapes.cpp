// Builders of standard section shapes.
#include "platform/sections/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/sections/section_values.h"

namespace rumo {
namespace {

WLine wall(double y1, double z1, double y2, double z2, double t) {
    WLine l;
    l.y1 = y1;
    l.z1 = z1;
    l.y2 = y2;
    l.z2 = z2;
    l.t1 = t;
    l.t2 = t;
    return l;
}

}  // namespace

SectionObject make_solid_rectangle(double b, double h) {
    SectionObject s;
    s.init(SECTION_SOLID);
    const double y = b / 2.0;
    const double z = h / 2.0;
    s.add_line(wall(-y, -z, y, -z, 0.0));
    s.add_line(wall(y, -z, y, z, 0.0));
    s.add_line(wall(y, z, -y, z, 0.0));
    s.add_line(wall(-y, z, -y, -z, 0.0));
    return s;
}

SectionObject make_hollow_rectangle(double h, double b, double t, double r_outer, double r_inner) {
    SectionObject s;
    s.init(SECTION_THIN_WALLED);
    const double y = (b - t) / 2.0;
    const double z = (h - t) / 2.0;
    const double corners[5][2] = {{-y, -z}, {y, -z}, {y, z}, {-y, z}, {-y, -z}};
    for (int i = 0; i < 4; ++i) {
        WLine l = wall(corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1], t);
        // Counter-clockwise: the inside of the tube lies on the left of every wall.
        l.r_left1 = l.r_left2 = r_inner;
        l.r_right1 = l.r_right2 = r_outer;
        s.add_line(l);
    }
    return s;
}

SectionObject make_ellipse(double d1, double d2, double t) {
    SectionObject s;
    s.init(t > 0.0 ? SECTION_THIN_WALLED : SECTION_SOLID);
    const double a = (d1 - t) / 2.0;
    const double b = (d2 - t) / 2.0;
    const auto point = [&](int k, double& y, double& z) {
        const double phi = k * std::numbers::pi / 18.0;
        y = a * std::cos(phi);
        z = b * std::sin(phi);
    };
    for (int k = 0; k < 36; ++k) {
        double y1, z1, y2, z2;
        point(k, y1, z1);
        point(k + 1, y2, z2);
        s.add_line(wall(y1, z1, y2, z2, t));
    }
    return s;
}

SectionObject make_welded_i(double b1, double t1, double b2, double t2, double h, double s) {
    SectionObject o;
    o.init(SECTION_THIN_WALLED);
    const double zl = t1 / 2.0 - h / 2.0;
    const double zu = h / 2.0 - t2 / 2.0;
    o.add_line(wall(-b1 / 2.0, zl, b1 / 2.0, zl, t1));
    o.add_line(wall(0.0, zl, 0.0, zu, s));
    o.add_line(wall(-b2 / 2.0, zu, b2 / 2.0, zu, t2));
    return o;
}

SectionObject make_rolled_i(double h, double b, double tw, double tf, double r) {
    SectionObject o = make_welded_i(b, tf, b, tf, h, tw);
    WLine& web = o.lines[1];
    web.r_left1 = web.r_left2 = web.r_right1 = web.r_right2 = r;
    return o;
}

SectionObject make_double(const SectionObject& single) {
    SectionObject out;
    out.init(single.kind);
    out.calc_type = single.calc_type;
    if (single.lines.empty()) return out;
    double ymin = 1e300, zmin = 1e300, zmax = -1e300, tmax = 0.0;
    for (const auto& l : single.lines) {
        ymin = std::min({ymin, l.y1, l.y2});
        zmin = std::min({zmin, l.z1, l.z2});
        zmax = std::max({zmax, l.z1, l.z2});
        tmax = std::max({tmax, l.t1, l.t2});
    }
    SectionObject moved = single;
    moved.move(tmax - ymin, 0.0);
    SectionObject mirrored = moved;
    mirrored.mirror(1);
    for (std::size_t i = 0; i < moved.lines.size(); ++i)
        out.add_line(moved.lines[i], i < moved.groups.size() ? moved.groups[i] : 0);
    for (std::size_t i = 0; i < mirrored.lines.size(); ++i)
        out.add_line(mirrored.lines[i], i < mirrored.groups.size() ? mirrored.groups[i] : 0);
    for (double z : {zmin, zmax}) {
        WLine c = wall(-tmax, z, tmax, z, 0.0);
        c.kind = 1;
        out.add_line(c);
    }
    // Published values of the pair follow from the single's: both copies share their z, so only
    // Iz gains the shift of the copies' centroids; the connections carry no shear, so the pair
    // twists as two profiles. Warping is left to the lines.
    SectionResults r;
    if (single.published && single.published->area && single.published->iy &&
        single.published->iz && compute_section(single, r)) {
        const PublishedValues& p = *single.published;
        const double e = r.values.v[SV_YC] + tmax - ymin;
        PublishedValues pair;
        pair.area = 2.0 * *p.area;
        pair.iy = 2.0 * *p.iy;
        pair.iz = 2.0 * (*p.iz + *p.area * e * e);
        pair.iyz = 0.0;
        if (p.it) pair.it = 2.0 * *p.it;
        out.published = pair;
    }
    return out;
}

SectionObject make_half(const SectionObject& whole) {
    SectionObject out = whole;
    out.published.reset();  // published for the whole profile, not its half
    if (whole.lines.empty()) return out;
    double zmin = 1e300, zmax = -1e300;
    for (const auto& l : whole.lines) {
        zmin = std::min({zmin, l.z1, l.z2});
        zmax = std::max({zmax, l.z1, l.z2});
    }
    const double mid = (zmin + zmax) / 2.0;
    for (auto& l : out.lines) {
        l.z1 = std::min(l.z1, mid);
        l.z2 = std::min(l.z2, mid);
        if (l.z1 == mid && l.z2 == mid) {
            l.y1 = l.y2 = 0.0;
        }
    }
    return out;
}

}  // namespace rumo
