// Plane geometry shared by the section computations: points, polygon area integrals and the
// rounded corner (fillet) between two straight faces.
#pragma once

#include <cmath>
#include <vector>

namespace rumo {

struct Vec2 {
    double y = 0.0;
    double z = 0.0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.y + b.y, a.z + b.z};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.y - b.y, a.z - b.z};
}
inline Vec2 operator*(double s, Vec2 a) {
    return {s * a.y, s * a.z};
}
inline double dot(Vec2 a, Vec2 b) {
    return a.y * b.y + a.z * b.z;
}
inline double cross(Vec2 a, Vec2 b) {
    return a.y * b.z - a.z * b.y;
}
inline double norm(Vec2 a) {
    return std::hypot(a.y, a.z);
}
// The normal on the left of direction `d` (turned by +90 degrees).
inline Vec2 left_normal(Vec2 d) {
    return {-d.z, d.y};
}

// Area integrals of a region about the origin: A, int y, int z, int y2, int z2, int yz.
struct Moments {
    double a = 0.0;
    double sy = 0.0;
    double sz = 0.0;
    double yy = 0.0;
    double zz = 0.0;
    double yz = 0.0;

    Moments& add(const Moments& o, double sign) {
        a += sign * o.a;
        sy += sign * o.sy;
        sz += sign * o.sz;
        yy += sign * o.yy;
        zz += sign * o.zz;
        yz += sign * o.yz;
        return *this;
    }
};

// Integrals of a closed polygon, signed by its orientation (counter-clockwise positive).
Moments polygon_moments(const std::vector<Vec2>& p);

// Where the lines p + s*d and q + t*e meet; false when they are (nearly) parallel.
bool intersect_lines(Vec2 p, Vec2 d, Vec2 q, Vec2 e, Vec2& out);

// The region between a corner `c`, the two faces leaving it along unit directions `u` and `v`,
// and a circular arc of radius `r` tangent to both faces. Empty when the faces are (nearly)
// straight or opposite. Counter-clockwise.
std::vector<Vec2> fillet_polygon(Vec2 c, Vec2 u, Vec2 v, double r);

// Solves the small dense system a x = b by Gauss elimination with partial pivoting; x replaces b.
// False, with b undefined, when the system is singular.
bool solve_dense(std::vector<std::vector<double>> a, std::vector<double>& b);

}  // namespace rumo
