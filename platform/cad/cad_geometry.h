// The plane geometry of the CAD device: points, vectors and lines in drawing units, used to place
// texts and dimension chains. The 3D geometry of the drawing model is separate.
#pragma once

#include <cmath>

namespace rumo {

struct CPoint2D {
    double x = 0;
    double y = 0;

    CPoint2D() = default;
    CPoint2D(double px, double py) : x(px), y(py) {}
    double Distance(const CPoint2D& o) const { return std::hypot(o.x - x, o.y - y); }
};

struct CVector2D {
    double x = 0;
    double y = 0;

    CVector2D() = default;
    CVector2D(double vx, double vy) : x(vx), y(vy) {}

    double Length() const { return std::sqrt(x * x + y * y); }
    double Angle() const { return std::atan2(y, x); }
    // Scales to length l; a zero vector stays zero.
    void SetLength(double l) {
        const double len = Length();
        if (len == 0) return;
        x = l * x / len;
        y = l * y / len;
    }
    void Rotate(double a) {
        const double len = Length();
        const double angle = std::atan2(y, x) + a;
        x = len * std::cos(angle);
        y = len * std::sin(angle);
    }
    void Scale(double f) {
        x *= f;
        y *= f;
    }
    // A quarter turn counter-clockwise with length l, negated for side 1; (l, 0) for the zero
    // vector.
    CVector2D Perpendicular(double l, int side) const {
        const double len = Length();
        CVector2D v = len == 0 ? CVector2D(l, 0) : CVector2D(-l * y / len, l * x / len);
        if (len != 0 && side == 1) v = CVector2D(-v.x, -v.y);
        return v;
    }
};

inline CVector2D operator-(const CPoint2D& a, const CPoint2D& b) {
    return {a.x - b.x, a.y - b.y};
}
inline CPoint2D operator+(const CPoint2D& p, const CVector2D& v) {
    return {p.x + v.x, p.y + v.y};
}
inline CPoint2D operator-(const CPoint2D& p, const CVector2D& v) {
    return {p.x - v.x, p.y - v.y};
}
inline CVector2D operator+(const CVector2D& a, const CVector2D& b) {
    return {a.x + b.x, a.y + b.y};
}
inline CVector2D operator*(const CVector2D& v, double f) {
    return {v.x * f, v.y * f};
}

struct CLine2D {
    CPoint2D origin;
    CVector2D direction;

    CLine2D() = default;
    CLine2D(const CPoint2D& o, const CVector2D& d) : origin(o), direction(d) {}
    static CLine2D FromPoints(const CPoint2D& p1, const CPoint2D& p2) { return {p1, p2 - p1}; }

    CPoint2D PointAt(double t) const { return origin + direction * t; }
    CLine2D Offset(double d, int side) const {
        return {origin + direction.Perpendicular(d, side), direction};
    }
    // The crossing point; (0, 0) for parallel lines.
    CPoint2D Intersect(const CLine2D& o) const {
        const double det = o.direction.x * direction.y - direction.x * o.direction.y;
        if (std::fabs(det) < 0.00001) return {0, 0};
        const double t =
            (-o.direction.y * (o.origin.x - origin.x) + (o.origin.y - origin.y) * o.direction.x) /
            det;
        return PointAt(t);
    }
    // 1 when p lies clockwise of the direction, else 0.
    int SideOf(const CPoint2D& p) const {
        double d = (p - origin).Angle() - direction.Angle();
        while (d < 0) d += 6.28318530718;
        while (d >= 6.28318530718) d -= 6.28318530718;
        return d > 3.14159265359 ? 1 : 0;
    }
};

}  // namespace rumo
