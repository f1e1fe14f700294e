/*
 * Does the arithmetic for points and vectors in space: sums, lengths, angles, rotation in a
 * coordinate plane, a polygon test and a fixed binary form. Work in a plane goes through
 * PlaneComponents, which picks two of the three coordinates, so the same code serves the x-y, x-z
 * and y-z planes. Vectors build on the point code and add products, angles and parallel tests.
 * Most comparisons allow for GEO_TOLERANCE, but the polar angle compares exactly with 0. Reading
 * checks the remaining length first, so a record that is too short changes nothing.
 */
#include "drawing/point3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rumo {

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kDimetricAlpha = -7.0 * kDegree;
constexpr double kDimetricBeta = -42.0 * kDegree;
constexpr double kDimetricDepth = 0.7;
constexpr double kPi = std::numbers::pi;

int sign_of(double d) {
    if (d < -GEO_TOLERANCE) return -1;
    if (d > GEO_TOLERANCE) return 1;
    return 0;
}

}  // namespace

// Not transitive: x = 0 equals 0.000008 and that equals 0.000016, yet 0 and 0.000016 differ. Do
// not use it to group or sort points.
bool CPoint3D::operator==(const CPoint3D& p) const {
    return std::fabs(x - p.x) < GEO_TOLERANCE && std::fabs(y - p.y) < GEO_TOLERANCE &&
           std::fabs(z - p.z) < GEO_TOLERANCE;
}

CPoint3D& CPoint3D::Assign(const CPoint3D& p) {
    Set(p.x, p.y, p.z);
    return *this;
}

void CPoint3D::Set(double px, double py, double pz) {
    x = px;
    y = py;
    z = pz;
}

CPoint3D& CPoint3D::operator+=(const CPoint3D& p) {
    Translate(p.x, p.y, p.z);
    return *this;
}

CPoint3D& CPoint3D::operator-=(const CPoint3D& p) {
    Translate(-p.x, -p.y, -p.z);
    return *this;
}

CPoint3D CPoint3D::operator+(const CPoint3D& p) const {
    return {x + p.x, y + p.y, z + p.z};
}
CPoint3D CPoint3D::operator-(const CPoint3D& p) const {
    return {x - p.x, y - p.y, z - p.z};
}
CPoint3D CPoint3D::operator*(double s) const {
    return {s * x, s * y, s * z};
}

CPoint3D CPoint3D::MultiplyComponents(const CPoint3D& p) const {
    return {x * p.x, y * p.y, z * p.z};
}

double CPoint3D::Length() const {
    return std::sqrt(x * x + y * y + z * z);
}
double CPoint3D::Distance(const CPoint3D& p) const {
    return (*this - p).Length();
}

void CPoint3D::Translate(double dx, double dy, double dz) {
    x += dx;
    y += dy;
    z += dz;
}

// The pair refers to this point's own coordinates, so writing to it moves the point. A plane
// number other than 1 or 2 means x-y.
std::pair<double&, double&> CPoint3D::PlaneComponents(int plane) {
    if (plane == 1) return {x, z};
    if (plane == 2) return {y, z};
    return {x, y};
}

std::pair<double, double> CPoint3D::PlaneComponents(int plane) const {
    if (plane == 1) return {x, z};
    if (plane == 2) return {y, z};
    return {x, y};
}

void CPoint3D::RotateInPlane(double angle, int plane, int clockwise) {
    auto [u, v] = PlaneComponents(plane);
    const double c = std::cos(angle), s = std::sin(angle);
    // u and v are references into the point, so the old values are saved before u is overwritten.
    // A quarter turn takes (1, 0) to (0, 1), or to (0, -1) when clockwise.
    const double u0 = u, v0 = v;
    if (clockwise == 0) {
        u = u0 * c - v0 * s;
        v = u0 * s + v0 * c;
    } else {
        u = u0 * c + v0 * s;
        v = v0 * c - u0 * s;
    }
}

void CPoint3D::ToDimetric() {
    // Both results are computed before Set, since py still needs the old x. (0, 0, 1) goes to (0,
    // 1), and (1, 0, 0) to about (0.993, -0.122).
    const double px = x * std::cos(kDimetricAlpha) + kDimetricDepth * y * std::cos(kDimetricBeta);
    const double py =
        x * std::sin(kDimetricAlpha) - kDimetricDepth * y * std::sin(kDimetricBeta) + z;
    Set(px, py, 0);
}

// Counts the edges below the point, signed by their direction in u. In the square (0,0), (4,0),
// (4,4), (0,4), the point (2,1) has only the bottom edge below it, giving +2, inside; (2,5) also
// has the top edge below, +2 - 2 = 0, outside.
bool CPoint3D::InPolygon(const CPoint3D* points, int n, int plane) const {
    if (points == nullptr || n <= 0) return false;
    const auto [p_u, p_v] = PlaneComponents(plane);
    bool on_edge = false;
    int crossings = 0;
    for (int i = 1; i <= n && !on_edge; ++i) {
        const auto [a_u, a_v] = points[i - 1].PlaneComponents(plane);
        const auto [b_u, b_v] = points[i == n ? 0 : i].PlaneComponents(plane);
        const double du = b_u - a_u, dv = b_v - a_v;
        const double pu = p_u - a_u, pv = p_v - a_v;
        const double qu = b_u - p_u, qv = b_v - p_v;
        const int su = sign_of(du), sv = sign_of(dv);
        if (su == 0) {
            on_edge = std::fabs(pu) <= GEO_TOLERANCE && sv * pv >= -GEO_TOLERANCE &&
                      sv * qv >= -GEO_TOLERANCE;
        } else if (su * pu >= -GEO_TOLERANCE && su * qu >= -GEO_TOLERANCE) {
            // Multiplying by su makes side positive when the point lies above the edge in v,
            // whichever way the edge runs.
            const double side = su * (du * pv - dv * pu);
            if (std::fabs(side) <= GEO_TOLERANCE) {
                on_edge = true;
            } else if (side > GEO_TOLERANCE) {
                // A point level in u with an edge's end counts half, because the neighbouring edge
                // meets it there too; two halves make one full crossing of 2.
                crossings += pu * qu < -GEO_TOLERANCE ? su : 2 * su;
            }
        }
    }
    return on_edge || crossings > 0;
}

void CPoint3D::Write(ByteWriter& out) const {
    out.put_i16(0);
    out.put_f64(x);
    out.put_f64(y);
    out.put_f64(z);
}

bool CPoint3D::Read(ByteReader& in) {
    if (in.remaining() < POINT3D_FILE_SIZE) return false;
    int16_t version = 0;
    double px = 0, py = 0, pz = 0;
    in.get_i16(version);  // any version is accepted
    in.get_f64(px);
    in.get_f64(py);
    in.get_f64(pz);
    Set(px, py, pz);
    return true;
}

CVector3D CVector3D::operator+(const CVector3D& w) const {
    return {x + w.x, y + w.y, z + w.z};
}
CVector3D CVector3D::operator-(const CVector3D& w) const {
    return {x - w.x, y - w.y, z - w.z};
}
CVector3D CVector3D::operator*(double s) const {
    return {s * x, s * y, s * z};
}

double CVector3D::Dot(const CVector3D& w) const {
    return x * w.x + y * w.y + z * w.z;
}

CVector3D CVector3D::Cross(const CVector3D& w) const {
    return {y * w.z - w.y * z, z * w.x - w.z * x, w.y * x - y * w.x};
}

double CVector3D::Length(double f) const {
    return std::fabs(f) * Length();
}

bool CVector3D::IsNull() const {
    return Length(1.0) < GEO_TOLERANCE;
}

// atan covers only half a turn, so the quadrant comes from the signs: (-1, 1) gives 135 degrees,
// (1, -1) gives 315. A v just below 0 gives nearly a full turn, not 0; the null vector gives 0.
double CVector3D::AngleInPlane(int plane) const {
    const auto [u, v] = PlaneComponents(plane);
    if (v < 0) {
        if (u < 0) return std::atan(v / u) + kPi;
        if (u == 0) return 3 * kPi / 2;
        return 2 * kPi - std::atan(std::fabs(v) / u);
    }
    if (v == 0) return u < 0 ? kPi : 0.0;
    if (u < 0) return kPi - std::atan(v / std::fabs(u));
    if (u == 0) return kPi / 2;
    return std::atan(v / u);
}

bool CVector3D::AngleTo(const CVector3D& w, double& angle) const {
    const double a = Length(1.0), b = w.Length(1.0);
    if (a < GEO_TOLERANCE || b < GEO_TOLERANCE) return false;
    // Rounding can push the cosine of (anti)parallel vectors just past 1.
    angle = std::acos(std::clamp(Dot(w) / (a * b), -1.0, 1.0));
    return true;
}

// One coordinate supplies the factor and the final comparison checks all three: (0, 2, 4) and (0,
// 3, 6) give 1.5 and true, while (0, 3, 5) gives 1.5 and false. Opposite vectors give a negative
// factor.
bool CVector3D::ParallelFactor(const CVector3D& w, double& factor) const {
    if (IsNull()) return false;
    if (std::fabs(x) >= GEO_TOLERANCE) {
        factor = w.x / x;
    } else if (std::fabs(y) >= GEO_TOLERANCE) {
        factor = w.y / y;
    } else if (std::fabs(z) >= GEO_TOLERANCE) {
        factor = w.z / z;
    } else {
        // Every coordinate is below the tolerance but the length is not: divide by the largest
        // so that the factor stays finite.
        const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
        if (ax >= ay && ax >= az) {
            factor = w.x / x;
        } else if (ay >= az) {
            factor = w.y / y;
        } else {
            factor = w.z / z;
        }
    }
    return *this * factor == w;
}

// The null vector passes too.
bool CVector3D::IsAxisParallel() const {
    const int small = (std::fabs(x) < GEO_TOLERANCE) + (std::fabs(y) < GEO_TOLERANCE) +
                      (std::fabs(z) < GEO_TOLERANCE);
    return small >= 2;
}

void CVector3D::Write(ByteWriter& out) const {
    out.put_i16(0);
    CPoint3D::Write(out);
}

bool CVector3D::Read(ByteReader& in) {
    // Checked before the skip, so a short record does not leave the reader two bytes further on.
    if (in.remaining() < VECTOR3D_FILE_SIZE) return false;
    in.skip(2);
    return CPoint3D::Read(in);
}

double Determinant(const CVector3D& a, const CVector3D& b, const CVector3D& c) {
    return a.x * b.y * c.z - a.x * c.y * b.z + c.y * b.x * a.z - c.z * b.x * a.y + b.z * a.y * c.x -
           a.z * b.y * c.x;
}

}  // namespace rumo
