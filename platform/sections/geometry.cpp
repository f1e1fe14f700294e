// Polygon integrals by Green's theorem and the fillet construction.
#include "platform/sections/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace rumo {

Moments polygon_moments(const std::vector<Vec2>& p) {
    Moments m;
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = p[i];
        const Vec2 b = p[(i + 1) % n];
        const double c = a.y * b.z - b.y * a.z;
        m.a += c / 2.0;
        m.sy += (a.y + b.y) * c / 6.0;
        m.sz += (a.z + b.z) * c / 6.0;
        m.yy += (a.y * a.y + a.y * b.y + b.y * b.y) * c / 12.0;
        m.zz += (a.z * a.z + a.z * b.z + b.z * b.z) * c / 12.0;
        m.yz += (a.y * b.z + 2.0 * a.y * a.z + 2.0 * b.y * b.z + b.y * a.z) * c / 24.0;
    }
    return m;
}

bool intersect_lines(Vec2 p, Vec2 d, Vec2 q, Vec2 e, Vec2& out) {
    const double den = cross(d, e);
    if (std::abs(den) < 1e-12 * norm(d) * norm(e)) return false;
    const double s = cross(q - p, e) / den;
    out = p + s * d;
    return true;
}

std::vector<Vec2> fillet_polygon(Vec2 c, Vec2 u, Vec2 v, double r) {
    std::vector<Vec2> poly;
    const double cos_a = std::clamp(dot(u, v), -1.0, 1.0);
    const double alpha = std::acos(cos_a);
    if (r <= 0.0 || alpha < 1e-3 || alpha > std::numbers::pi - 1e-3) return poly;
    const double tangent = r / std::tan(alpha / 2.0);
    const Vec2 t1 = c + tangent * u;
    const Vec2 t2 = c + tangent * v;
    Vec2 bis = u + v;
    bis = (1.0 / norm(bis)) * bis;
    const Vec2 centre = c + (r / std::sin(alpha / 2.0)) * bis;
    const double a1 = std::atan2(t1.z - centre.z, t1.y - centre.y);
    double sweep = std::atan2(t2.z - centre.z, t2.y - centre.y) - a1;
    while (sweep > std::numbers::pi) sweep -= 2.0 * std::numbers::pi;
    while (sweep < -std::numbers::pi) sweep += 2.0 * std::numbers::pi;
    constexpr int kArcSteps = 16;
    poly.push_back(c);
    for (int i = 0; i <= kArcSteps; ++i) {
        const double a = a1 + sweep * i / kArcSteps;
        poly.push_back({centre.y + r * std::cos(a), centre.z + r * std::sin(a)});
    }
    if (polygon_moments(poly).a < 0.0) std::reverse(poly.begin(), poly.end());
    return poly;
}

bool solve_dense(std::vector<std::vector<double>> a, std::vector<double>& b) {
    const std::size_t n = b.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t piv = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::abs(a[r][c]) > std::abs(a[piv][c])) piv = r;
        if (std::abs(a[piv][c]) < 1e-300) return false;
        std::swap(a[c], a[piv]);
        std::swap(b[c], b[piv]);
        for (std::size_t r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            for (std::size_t k = c; k < n; ++k) a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    for (std::size_t c = n; c-- > 0;) {
        double s = b[c];
        for (std::size_t k = c + 1; k < n; ++k) s -= a[c][k] * b[k];
        b[c] = s / a[c][c];
    }
    return true;
}

}  // namespace rumo
