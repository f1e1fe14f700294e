// Points and vectors of the overview drawing: model coordinates in metres, sheet coordinates in
// centimetres with z left at 0. Every comparison uses one absolute tolerance per coordinate and
// on lengths; coordinate planes are numbered 0 (x-y), 1 (x-z) and 2 (y-z), with (u, v) the two
// in-plane coordinates; angles are radians. Degenerate input gives false or 0, never NaN.
#pragma once

#include <utility>

#include "drawing/byte_stream.h"

namespace rumo {

constexpr double GEO_TOLERANCE = 0.00001;

// Sizes of the file forms: an int16 version, then x, y, z as doubles; the vector form puts
// another int16 in front of the point form.
constexpr size_t POINT3D_FILE_SIZE = 26;
constexpr size_t VECTOR3D_FILE_SIZE = 28;

class CPoint3D {
  public:
    CPoint3D() = default;
    CPoint3D(double px, double py, double pz) : x(px), y(py), z(pz) {}
    CPoint3D(const CPoint3D&) = default;
    CPoint3D& operator=(const CPoint3D&) = default;
    virtual ~CPoint3D() = default;

    // Equal when every coordinate differs by less than GEO_TOLERANCE.
    bool operator==(const CPoint3D& p) const;
    bool operator!=(const CPoint3D& p) const { return !(*this == p); }

    CPoint3D& Assign(const CPoint3D& p);
    void Set(double px, double py, double pz);
    CPoint3D& operator+=(const CPoint3D& p);
    CPoint3D& operator-=(const CPoint3D& p);
    CPoint3D operator+(const CPoint3D& p) const;
    CPoint3D operator-(const CPoint3D& p) const;
    CPoint3D operator*(double s) const;
    CPoint3D MultiplyComponents(const CPoint3D& p) const;
    double Length() const;
    double Distance(const CPoint3D& p) const;
    void Translate(double dx, double dy, double dz);

    // The in-plane coordinates (u, v) of `plane`: (x, y), (x, z) or (y, z).
    std::pair<double&, double&> PlaneComponents(int plane);
    std::pair<double, double> PlaneComponents(int plane) const;

    // Turns (u, v) about the plane's origin; `clockwise` 0 turns counter-clockwise.
    void RotateInPlane(double angle, int plane, int clockwise);
    // Replaces the point by its dimetric image (alpha -7 deg, beta -42 deg, depth 0.7), z = 0.
    void ToDimetric();
    // Inside or on the polygon of `n` points in `plane`. Crossings are signed by the edge's
    // direction in u, so the interior counts only for counter-clockwise polygons.
    bool InPolygon(const CPoint3D* points, int n, int plane) const;

    void Write(ByteWriter& out) const;
    // False when fewer than 26 bytes are left; the point is then unchanged.
    bool Read(ByteReader& in);

    double x = 0, y = 0, z = 0;
};

class CVector3D : public CPoint3D {
  public:
    CVector3D() = default;
    CVector3D(double px, double py, double pz) : CPoint3D(px, py, pz) {}
    explicit CVector3D(const CPoint3D& p) : CPoint3D(p) {}
    CVector3D(const CVector3D&) = default;
    CVector3D& operator=(const CVector3D&) = default;
    ~CVector3D() override = default;

    using CPoint3D::operator+;
    using CPoint3D::operator-;
    CVector3D operator+(const CVector3D& w) const;
    CVector3D operator-(const CVector3D& w) const;
    CVector3D operator*(double s) const;

    double Dot(const CVector3D& w) const;
    // The vector product this x w.
    CVector3D Cross(const CVector3D& w) const;
    using CPoint3D::Length;
    // |f| times the length; callers pass 1.0 for the plain length.
    double Length(double f) const;
    bool IsNull() const;
    // Polar angle of (u, v) in [0, 2 pi), by exact comparisons with 0.
    double AngleInPlane(int plane) const;
    // Angle to w in [0, pi]; false, and `angle` untouched, when either vector is null.
    bool AngleTo(const CVector3D& w, double& angle) const;
    // Whether w = factor * this. The factor is written whenever this is not null, also when
    // the result is false.
    bool ParallelFactor(const CVector3D& w, double& factor) const;
    // At least two coordinates below the tolerance in magnitude.
    bool IsAxisParallel() const;

    void Write(ByteWriter& out) const;
    // False when fewer than 28 bytes are left; the vector is then unchanged.
    bool Read(ByteReader& in);
};

// The scalar triple product a . (b x c).
double Determinant(const CVector3D& a, const CVector3D& b, const CVector3D& c);

}  // namespace rumo
