// Lines, planes and rectangular member bodies built on the points and vectors, with the edge
// lines of a member body from cross-section coordinates and two point-sorting helpers. Every
// operation returns a flag and delivers its results through out-arguments; degenerate input
// (a null direction, parallel plane directions) gives false.
#pragma once

#include "drawing/point3d.h"

namespace rumo {

class CLine3D {
  public:
    CLine3D() = default;
    CLine3D(const CPoint3D& a, const CPoint3D& b) { SetPoints(a, b); }
    CLine3D(const CVector3D& base_, const CVector3D& direction_)
        : base(base_), direction(direction_) {}
    CLine3D(const CLine3D&) = default;
    CLine3D& operator=(const CLine3D&) = default;
    virtual ~CLine3D() = default;

    // Base a, direction b - a: t = 0 is a and t = 1 is b.
    void SetPoints(const CPoint3D& a, const CPoint3D& b);
    void SetBaseDirection(const CVector3D& base_, const CVector3D& direction_);
    bool IsDegenerate() const { return direction.IsNull(); }
    double Length(double f) const { return direction.Length(f); }
    CPoint3D PointAt(double t) const;
    double DirectionAngle(int plane) const { return direction.AngleInPlane(plane); }

    // Whether p lies on the infinite line; t is written whenever the line is not degenerate.
    bool Contains(const CPoint3D& p, double& t) const;
    // The meeting point of two lines; parallel lines never meet, even when they coincide.
    bool Intersect(const CLine3D& other, CPoint3D& point) const;
    // The line from p to its foot on this line; out is set unless this line is degenerate, and
    // the result is false when p lies on the line.
    bool PerpendicularFrom(const CPoint3D& p, CLine3D& out) const;
    // The parallel line shifted by d in the plane; positive d is to the left of the direction.
    bool Offset(CLine3D& out, double d, int plane) const;
    // The edge of the member body on this axis through the section point (y, z), the section
    // turned by `angle` about the axis.
    bool EdgeLine(CLine3D* q, double y, double z, double angle) const;

    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);

    CVector3D base;
    CVector3D direction;
};

class CPlane3D {
  public:
    CPlane3D() = default;
    CPlane3D(const CPlane3D&) = default;
    CPlane3D& operator=(const CPlane3D&) = default;
    virtual ~CPlane3D() = default;

    void SetVectors(const CVector3D& origin_, const CVector3D& d1_, const CVector3D& d2_);
    bool IsDegenerate() const;
    bool IntersectLine(const CLine3D& l, CPoint3D& point) const;
    // The line from p to its foot in the plane; true also when p lies in the plane.
    bool PerpendicularFrom(const CPoint3D& p, CLine3D& out) const;
    bool ProjectLine(const CLine3D& l, CLine3D& out) const;

    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);

    CVector3D origin;
    CVector3D d1;
    CVector3D d2;
};

class CBox3D {
  public:
    CBox3D() = default;
    CBox3D(const CLine3D& axis_, double width_, double height_, double angle_)
        : axis(axis_), width(width_), height(height_), angle(angle_) {}
    CBox3D(const CBox3D&) = default;
    CBox3D& operator=(const CBox3D&) = default;
    virtual ~CBox3D() = default;

    void Set(const CLine3D& axis_, double width_, double height_, double angle_);
    // The four edges through (-w/2, h/2), (-w/2, -h/2), (w/2, -h/2), (w/2, h/2) into lines 0..3;
    // false for a degenerate axis or width * height below the tolerance.
    bool GetEdges(CLine3D* lines) const;

    void Write(ByteWriter& out) const;
    bool Read(ByteReader& in);

    CLine3D axis;
    double width = 0;
    double height = 0;
    double angle = 0;
};

// a receives the minima and b the maxima of the two points, coordinate by coordinate.
void SortMinMax(CPoint3D& a, CPoint3D& b);
// Sorts n points ascending by x (key 0), y (key 1) or z (any other key) with a Shell sort;
// points with equal keys are not swapped.
void SortPoints(CPoint3D* points, int n, int key);

}  // namespace rumo
