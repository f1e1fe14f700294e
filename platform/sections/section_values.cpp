// Values of thin-walled and solid section objects.
//
// A solid object's lines are chained into closed outlines. A rectangle takes the series solution
// of its torsion constant, its shear centre lies in its centroid and its warping constant is
// reported as 0; any other outline takes the torsion constant, the shear centre and the warping
// constant from the numerical stress-function solution.
#include "platform/sections/section_values.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/sections/geometry.h"
#include "platform/sections/stress_data.h"
#include "platform/sections/thin_walled.h"
#include "platform/sections/torsion.h"

namespace rumo {
namespace {

void set_error(std::string* error, const char* text) {
    if (error) *error = text;
}

// Chains lines into closed rings; false when a line is left over or a chain stays open.
bool chain_rings(const std::vector<WLine>& lines, std::vector<std::vector<Vec2>>& rings) {
    struct Seg {
        Vec2 a, b;
    };
    std::vector<Seg> segs;
    double size = 0.0;
    for (const auto& l : lines) {
        if (l.kind != 0) continue;
        const Seg s{{l.y1, l.z1}, {l.y2, l.z2}};
        if (norm(s.b - s.a) <= 0.0) continue;
        segs.push_back(s);
        size = std::max({size, std::abs(l.y1), std::abs(l.z1), std::abs(l.y2), std::abs(l.z2)});
    }
    const double tol = 1e-6 * (1.0 + size);
    std::vector<bool> used(segs.size(), false);
    for (std::size_t first = 0; first < segs.size(); ++first) {
        if (used[first]) continue;
        used[first] = true;
        std::vector<Vec2> ring = {segs[first].a};
        Vec2 at = segs[first].b;
        const Vec2 start = segs[first].a;
        while (norm(at - start) > tol) {
            bool found = false;
            for (std::size_t k = 0; k < segs.size() && !found; ++k) {
                if (used[k]) continue;
                if (norm(segs[k].a - at) <= tol) {
                    ring.push_back(segs[k].a);
                    at = segs[k].b;
                    found = true;
                } else if (norm(segs[k].b - at) <= tol) {
                    ring.push_back(segs[k].b);
                    at = segs[k].a;
                    found = true;
                }
                if (found) used[k] = true;
            }
            if (!found) return false;
        }
        if (ring.size() < 3) return false;
        rings.push_back(std::move(ring));
    }
    return !rings.empty();
}

bool point_in_ring(const std::vector<Vec2>& ring, Vec2 p) {
    bool in = false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = ring[i];
        const Vec2 b = ring[j];
        if ((a.z > p.z) != (b.z > p.z) && p.y < (b.y - a.y) * (p.z - a.z) / (b.z - a.z) + a.y)
            in = !in;
    }
    return in;
}

// A ring of four corners with right angles: its side lengths and the angle of its first side.
bool is_rectangle(const std::vector<Vec2>& r, double& a, double& b, double& angle) {
    if (r.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 u = r[(i + 1) % 4] - r[i];
        const Vec2 v = r[(i + 2) % 4] - r[(i + 1) % 4];
        if (std::abs(dot(u, v)) > 1e-9 * norm(u) * norm(v)) return false;
    }
    const Vec2 s1 = r[1] - r[0];
    a = norm(s1);
    b = norm(r[2] - r[1]);
    angle = std::atan2(s1.z, s1.y);
    return true;
}

// The second moments and the principal axes that follow from them.
void set_moments(SectionValues& v, double iy, double iz, double iyz) {
    double phi = 0.5 * std::atan2(2.0 * iyz, iz - iy);
    const double quarter = std::numbers::pi / 4.0;
    if (phi > quarter + 1e-12) phi -= 2.0 * quarter;
    if (phi <= -quarter + 1e-12) phi += 2.0 * quarter;
    if (std::abs(iyz) <= 1e-12 * (std::abs(iy) + std::abs(iz))) phi = 0.0;
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    v.v[SV_IZ] = iz;
    v.v[SV_IY] = iy;
    v.v[SV_IYZ] = iyz;
    v.v[SV_PHI] = phi;
    v.v[SV_I1] = iz * s * s - 2.0 * iyz * s * c + iy * c * c;
    v.v[SV_I2] = iz * c * c + 2.0 * iyz * s * c + iy * s * s;
}

// Principal axes and the derived values from the centroidal moments.
void finish_values(SectionValues& v, const Moments& m) {
    const double yc = m.sy / m.a;
    const double zc = m.sz / m.a;
    const double iz = m.yy - m.a * yc * yc;  // int y^2 about the centroid
    const double iy = m.zz - m.a * zc * zc;  // int z^2
    const double iyz = m.yz - m.a * yc * zc;
    v.v[SV_YC] = yc;
    v.v[SV_ZC] = zc;
    v.v[SV_AREA] = m.a;
    set_moments(v, iy, iz, iyz);
}

void centre_parts(std::vector<TqeRecord>& parts, double yc, double zc) {
    for (auto& t : parts) {
        t.y1 = t.y1_abs - yc;
        t.y2 = t.y2_abs - yc;
        t.z1 = t.z1_abs - zc;
        t.z2 = t.z2_abs - zc;
    }
}

void add_outline(std::vector<OutlinePoint>& out, const std::vector<Vec2>& contour) {
    for (std::size_t i = 0; i < contour.size(); ++i)
        out.push_back({contour[i].y, contour[i].z, i == 0 ? 0.0 : 1.0});
}

// What the stress data of the partial elements are made from, once the values are final.
struct StressSource {
    ThinWalledResult thin;
    std::vector<std::vector<Vec2>> rings;
    std::vector<bool> hole;
    bool rectangle = false;
};

bool compute_thin_walled(const SectionObject& object, SectionResults& out, std::string* error,
                         StressSource& source) {
    ThinWalledResult& tw = source.thin;
    if (!analyse_thin_walled(object.lines, tw) || tw.moments.a <= 0.0) {
        set_error(error, "section has no wall with a thickness");
        return false;
    }
    SectionValues& v = out.values;
    finish_values(v, tw.moments);
    const double yc = v.v[SV_YC];
    const double zc = v.v[SV_ZC];
    v.v[SV_YMIN] = tw.ymin - yc;
    v.v[SV_YMAX] = tw.ymax - yc;
    v.v[SV_ZMIN] = tw.zmin - zc;
    v.v[SV_ZMAX] = tw.zmax - zc;
    v.v[SV_IT_OPEN] = tw.it_open;
    v.v[SV_IT_CELLS] = tw.it_cells;
    if (tw.has_shear_centre) {
        v.v[SV_YS] = tw.shear_centre.y - yc;
        v.v[SV_ZS] = tw.shear_centre.z - zc;
        v.v[SV_IW] = tw.warping;
    }
    out.parts = tw.parts;
    centre_parts(out.parts, yc, zc);
    out.sqs = tw.sqs;
    for (const auto& c : tw.contours) add_outline(out.outline, c);
    out.type_code = TYPE_THIN_WALLED;
    return true;
}

bool compute_solid(const SectionObject& object, SectionResults& out, std::string* error,
                   StressSource& source) {
    std::vector<std::vector<Vec2>>& rings = source.rings;
    if (!chain_rings(object.lines, rings)) {
        set_error(error, "outline of the solid section is not closed");
        return false;
    }
    Moments m;
    std::vector<bool>& hole = source.hole;
    hole.assign(rings.size(), false);
    for (std::size_t r = 0; r < rings.size(); ++r) {
        int depth = 0;
        for (std::size_t o = 0; o < rings.size(); ++o)
            if (o != r && point_in_ring(rings[o], rings[r][0])) ++depth;
        hole[r] = depth % 2 == 1;
        Moments rm = polygon_moments(rings[r]);
        const double sign = (rm.a < 0.0) != hole[r] ? -1.0 : 1.0;
        m.add(rm, sign);
    }
    if (m.a <= 0.0) {
        set_error(error, "solid section has no area");
        return false;
    }
    SectionValues& v = out.values;
    finish_values(v, m);
    const double yc = v.v[SV_YC];
    const double zc = v.v[SV_ZC];
    double ymin = 1e300, ymax = -1e300, zmin = 1e300, zmax = -1e300;
    int point = 0;
    for (const auto& ring : rings) {
        for (const Vec2 p : ring) {
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
            zmin = std::min(zmin, p.z);
            zmax = std::max(zmax, p.z);
        }
        const int first = point;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Vec2 a = ring[i];
            const Vec2 b = ring[(i + 1) % ring.size()];
            TqeRecord t;
            t.p1 = point;
            t.p2 = i + 1 == ring.size() ? first : point + 1;
            t.y1_abs = a.y;
            t.z1_abs = a.z;
            t.y2_abs = b.y;
            t.z2_abs = b.z;
            t.length = norm(b - a);
            out.parts.push_back(t);
            ++point;
        }
        add_outline(out.outline, ring);
    }
    centre_parts(out.parts, yc, zc);
    v.v[SV_YMIN] = ymin - yc;
    v.v[SV_YMAX] = ymax - yc;
    v.v[SV_ZMIN] = zmin - zc;
    v.v[SV_ZMAX] = zmax - zc;
    out.sqs.total_height = zmax - zmin;
    out.sqs.total_width = ymax - ymin;

    double a = 0.0, b = 0.0, angle = 0.0;
    out.type_code = TYPE_SOLID;
    if (rings.size() == 1 && is_rectangle(rings[0], a, b, angle)) {
        // Bring the first side's angle into (-pi/4, pi/4]: that side then runs along m.
        const double quarter = std::numbers::pi / 4.0;
        while (angle > quarter + 1e-12) {
            angle -= 2.0 * quarter;
            std::swap(a, b);
        }
        while (angle <= -quarter + 1e-12) {
            angle += 2.0 * quarter;
            std::swap(a, b);
        }
        out.type_code = TYPE_SOLID_RECTANGLE;
        out.type_angle = angle;
        source.rectangle = true;
        out.sqs.web_width = a;
        out.sqs.web_height = b;
        v.v[SV_IT_OPEN] = rectangle_torsion(a, b);
        return true;
    }
    if (rings.size() == 1 && rings[0].size() >= 36) {
        double rmin = 1e300, rmax = 0.0;
        for (const Vec2 p : rings[0]) {
            const double r = norm(p - Vec2{yc, zc});
            rmin = std::min(rmin, r);
            rmax = std::max(rmax, r);
        }
        if (rmax - rmin <= 1e-6 * rmax) {
            out.type_code = TYPE_SOLID_CIRCLE;
            out.sqs.web_height = rmax;
            out.sqs.web_width = 2.0 * rmax;
        }
    }
    const SolidTorsion solved = solid_torsion(rings, solid_grid_nodes());
    v.v[SV_IT_OPEN] = std::max(solved.torsion, 0.0);
    if (solved.has_shear_centre) {
        v.v[SV_YS] = solved.shear_centre.y - yc;
        v.v[SV_ZS] = solved.shear_centre.z - zc;
        v.v[SV_IW] = solved.warping;
    }
    return true;
}

// Published values stand for the computed ones; the torsion constant then is the whole of it.
void apply_published(const PublishedValues& p, SectionValues& v) {
    if (p.area) v.v[SV_AREA] = *p.area;
    set_moments(v, p.iy.value_or(v.v[SV_IY]), p.iz.value_or(v.v[SV_IZ]),
                p.iyz.value_or(v.v[SV_IYZ]));
    if (p.it) {
        v.v[SV_IT_OPEN] = *p.it;
        v.v[SV_IT_CELLS] = 0.0;
    }
    if (p.iw) v.v[SV_IW] = *p.iw;
}

}  // namespace

bool compute_section(const SectionObject& object, SectionResults& out, std::string* error) {
    out = SectionResults{};
    for (const auto& l : object.lines) {
        for (double x :
             {l.y1, l.z1, l.y2, l.z2, l.t1, l.t2, l.r_left1, l.r_left2, l.r_right1, l.r_right2}) {
            if (!std::isfinite(x)) {
                set_error(error, "section line with a value that is not a number");
                return false;
            }
        }
    }
    StressSource source;
    const bool solid = object.kind == SECTION_SOLID;
    const bool ok = solid ? compute_solid(object, out, error, source)
                          : compute_thin_walled(object, out, error, source);
    if (!ok) return false;
    if (object.published) apply_published(*object.published, out.values);
    if (solid)
        add_solid_stress_data(source.rings, source.hole, source.rectangle, out.values, out.parts);
    else
        add_thin_walled_stress_data(source.thin, out.values, out.parts);
    return true;
}

}  // namespace rumo
