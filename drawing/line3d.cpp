/*
 * Computes meeting points, perpendiculars, projections and offsets of lines and planes, and from
 * them the edges of a rectangular body around an axis. A perpendicular is itself a line from the
 * point to its foot, so callers take the foot as PointAt(1). CBox3D::GetEdges passes the section
 * corners to CLine3D::EdgeLine, which uses CPlane3D to place the edges of inclined members. Each
 * Write and Read pair shares one field order and has to change together.
 */
#include "drawing/line3d.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace rumo {

namespace {

CVector3D vec(const CPoint3D& p) {
    return CVector3D(p);
}

// The parameter u on `other` of the point that it shares with `self`, solved from two
// coordinates with the pivots taken in the order x, y, z.
bool meeting_parameter(const CLine3D& self, const CLine3D& other, double& u) {
    if (self.IsDegenerate() || other.IsDegenerate()) return false;
    const double d[3] = {self.direction.x, self.direction.y, self.direction.z};
    const double e[3] = {other.direction.x, other.direction.y, other.direction.z};
    const double b[3] = {self.base.x, self.base.y, self.base.z};
    const double c[3] = {other.base.x, other.base.y, other.base.z};
    static constexpr int kOthers[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(d[k]) < GEO_TOLERANCE) continue;
        for (const int m : kOthers[k]) {
            // Eliminating the parameter of `self` through coordinate k leaves one equation in u; f
            // near 0 means that this pair cannot fix u. With `self` along x from the origin and
            // `other` from (2, -1, 0) along (0, 1, 0), f = -1 and u = 1, which is the point (2, 0,
            // 0).
            const double f = e[k] / d[k] * d[m] - e[m];
            if (std::fabs(f) < GEO_TOLERANCE) continue;
            u = ((c[m] - b[m]) - (c[k] - b[k]) / d[k] * d[m]) / f;
            return true;
        }
    }
    return false;
}

// The foot of p on `line`, or p's fallback when the perpendicular fails.
CPoint3D foot_on(const CLine3D& line, const CPoint3D& p, const CPoint3D& fallback) {
    CLine3D perpendicular;
    if (line.PerpendicularFrom(p, perpendicular)) return perpendicular.PointAt(1);
    return fallback;
}

}  // namespace

void CLine3D::SetPoints(const CPoint3D& a, const CPoint3D& b) {
    base = vec(a);
    direction = vec(b - a);
}

void CLine3D::SetBaseDirection(const CVector3D& base_, const CVector3D& direction_) {
    base = base_;
    direction = direction_;
}

CPoint3D CLine3D::PointAt(double t) const {
    return base + direction * t;
}

bool CLine3D::Contains(const CPoint3D& p, double& t) const {
    if (IsDegenerate()) return false;
    return direction.ParallelFactor(vec(p - base), t);
}

bool CLine3D::Intersect(const CLine3D& other, CPoint3D& point) const {
    double u = 0;
    if (!meeting_parameter(*this, other, u)) return false;
    const CPoint3D s = other.PointAt(u);
    double t = 0;
    // Only two coordinates went into u, so skew lines get this far; s must also lie on this line.
    if (!direction.ParallelFactor(vec(s - base), t)) return false;
    point = s;
    return true;
}

bool CLine3D::PerpendicularFrom(const CPoint3D& p, CLine3D& out) const {
    if (IsDegenerate()) return false;
    const double t = vec(p - base).Dot(direction) / direction.Dot(direction);
    const CPoint3D foot = PointAt(t);
    out.SetBaseDirection(vec(p), vec(foot - p));
    return !out.IsDegenerate();
}

bool CLine3D::Offset(CLine3D& out, double d, int plane) const {
    const auto [u, v] = direction.PlaneComponents(plane);
    // A direction at right angles to the plane has no left side in it.
    if (CVector3D(u, v, 0).IsNull()) return false;
    const double a = DirectionAngle(plane) + std::numbers::pi / 2;
    out = *this;
    // Nothing copies bu and bv back, so they have to refer to the coordinates of out.base itself.
    auto [bu, bv] = out.base.PlaneComponents(plane);
    bu += d * std::cos(a);
    bv += d * std::sin(a);
    return true;
}

// q must not be this axis itself, since base and direction are still read after q is first
// written.
bool CLine3D::EdgeLine(CLine3D* q, double y, double z, double angle) const {
    if (q == nullptr || IsDegenerate()) return false;
    const double len = Length(1.0);
    CLine3D Q(base, CVector3D(len, 0, 0));

    // The edge in local axes, the member starting at the origin along +x.
    CVector3D u(0, y, z);
    u.RotateInPlane(angle, 2, 0);
    q->SetBaseDirection(u, CVector3D(len, 0, 0));

    // Turn it into the member's plan direction, or about y for a vertical member.
    double turn = 0;
    int turn_plane = 0;
    if (!CVector3D(direction.x, direction.y, 0).IsNull()) {
        turn = DirectionAngle(0);
    } else {
        turn = DirectionAngle(2);
        turn_plane = 1;
    }
    Q.direction.RotateInPlane(turn, turn_plane, 0);
    CPoint3D start = q->PointAt(0), end = q->PointAt(1);
    start.RotateInPlane(turn, turn_plane, 0);
    end.RotateInPlane(turn, turn_plane, 0);
    q->SetPoints(base + start, base + end);

    CPlane3D P;
    P.SetVectors(base, direction, Q.direction);
    if (P.IsDegenerate()) return true;  // horizontal and vertical members

    // Inclined member: tilt the horizontal edge into the member's slope.
    CLine3D O = *q;
    // O starts as a copy of q, so it stays usable if the projection gives no result.
    P.ProjectLine(*q, O);
    // foot_on finds no perpendicular when base already lies on O; base is then its own foot, hence
    // the fallback.
    CPoint3D t = foot_on(O, base, base);
    double s1 = 0;
    O.Contains(t, s1);
    CPoint3D meet;
    if (Intersect(O, meet)) t = meet;
    double s2 = 0;
    Contains(t, s2);
    // Q and the axis have equal lengths, so going back s2 along Q marks where the sloped edge
    // crosses the horizontal through base. For base at the origin, direction (3, 0, 4), y = 0, z =
    // 1 and angle 0, s2 is 0.25 and o is (-1.25, 0, 0); the edge then starts at (-0.8, 0, 0.6), at
    // distance 1 from the axis.
    CPoint3D o = Q.PointAt(-s2);
    O.SetBaseDirection(vec(o), direction);
    t = foot_on(O, base, base);
    O.SetBaseDirection(vec(t), direction);
    t = O.PointAt(-s1);
    o = O.PointAt(1 - s1);
    CLine3D N;
    // The steps above worked within P. N.direction runs from the untilted edge to P, so
    // subtracting it restores the edge's sideways distance.
    if (P.PerpendicularFrom(q->PointAt(0), N)) {
        q->SetPoints(t - N.direction, o - N.direction);
    } else {
        q->SetPoints(t, o);
    }
    return true;
}

void CLine3D::Write(ByteWriter& out) const {
    out.put_i16(0);
    base.Write(out);
    direction.Write(out);
}

bool CLine3D::Read(ByteReader& in) {
    // Checking the size first leaves the line unchanged on short input; the two leading bytes are
    // skipped whatever they hold.
    if (in.remaining() < 2 + 2 * VECTOR3D_FILE_SIZE) return false;
    in.skip(2);
    return base.Read(in) && direction.Read(in);
}

void CPlane3D::SetVectors(const CVector3D& origin_, const CVector3D& d1_, const CVector3D& d2_) {
    origin = origin_;
    d1 = d1_;
    d2 = d2_;
}

bool CPlane3D::IsDegenerate() const {
    double factor = 0;
    return d1.IsNull() || d2.IsNull() || d1.ParallelFactor(d2, factor);
}

bool CPlane3D::IntersectLine(const CLine3D& l, CPoint3D& point) const {
    if (IsDegenerate() || l.IsDegenerate()) return false;
    const CVector3D m1 = d1 * -1.0, m2 = d2 * -1.0;
    // Cramer's rule for base + t * direction = origin + a * d1 + b * d2; D near 0 means that the
    // line runs parallel to the plane. For origin (0, 0, 5), d1 and d2 the unit x and y vectors,
    // and a line from (0, 0, 0) along (0, 0, 2), D = 2 and t = 2.5.
    const double D = Determinant(l.direction, m1, m2);
    if (std::fabs(D) < GEO_TOLERANCE) return false;
    const double t = Determinant(origin - l.base, m1, m2) / D;
    point = l.PointAt(t);
    return true;
}

bool CPlane3D::PerpendicularFrom(const CPoint3D& p, CLine3D& out) const {
    if (IsDegenerate()) return false;
    const CLine3D normal(vec(p), d1.Cross(d2));
    CPoint3D foot;
    if (!IntersectLine(normal, foot)) return false;
    out.SetPoints(p, foot);
    return true;
}

bool CPlane3D::ProjectLine(const CLine3D& l, CLine3D& out) const {
    if (IsDegenerate() || l.IsDegenerate()) return false;
    CPoint3D a = l.PointAt(0), b = l.PointAt(1);
    CLine3D perpendicular;
    if (PerpendicularFrom(a, perpendicular)) a = perpendicular.PointAt(1);
    if (PerpendicularFrom(b, perpendicular)) b = perpendicular.PointAt(1);
    out.SetPoints(a, b);
    // False for a line at right angles to the plane, whose two points fall together; out is set
    // even then.
    return !out.IsDegenerate();
}

void CPlane3D::Write(ByteWriter& out) const {
    out.put_i16(0);
    origin.Write(out);
    d1.Write(out);
    d2.Write(out);
}

bool CPlane3D::Read(ByteReader& in) {
    if (in.remaining() < 2 + 3 * VECTOR3D_FILE_SIZE) return false;
    in.skip(2);
    return origin.Read(in) && d1.Read(in) && d2.Read(in);
}

void CBox3D::Set(const CLine3D& axis_, double width_, double height_, double angle_) {
    axis = axis_;
    width = width_;
    height = height_;
    angle = angle_;
}

bool CBox3D::GetEdges(CLine3D* lines) const {
    if (lines == nullptr || axis.IsDegenerate() || width * height < GEO_TOLERANCE) return false;
    const double w = width / 2, h = height / 2;
    const double corners[4][2] = {{-w, h}, {-w, -h}, {w, -h}, {w, h}};
    for (int i = 0; i < 4; ++i) {
        if (!axis.EdgeLine(&lines[i], corners[i][0], corners[i][1], angle)) return false;
    }
    return true;
}

void CBox3D::Write(ByteWriter& out) const {
    out.put_i16(0);
    axis.Write(out);
    out.put_f64(width);
    out.put_f64(height);
    out.put_f64(angle);
}

bool CBox3D::Read(ByteReader& in) {
    // Two bytes for the box, two for the axis with its two vectors, and 24 for the three doubles.
    if (in.remaining() < 2 + 2 + 2 * VECTOR3D_FILE_SIZE + 24) return false;
    in.skip(2);
    return axis.Read(in) && in.get_f64(width) && in.get_f64(height) && in.get_f64(angle);
}

// The results may be neither of the given points: (3, 1, 0) and (2, 5, 0) become (2, 1, 0) and (3,
// 5, 0).
void SortMinMax(CPoint3D& a, CPoint3D& b) {
    if (a.x > b.x) std::swap(a.x, b.x);
    if (a.y > b.y) std::swap(a.y, b.y);
    if (a.z > b.z) std::swap(a.z, b.z);
}

void SortPoints(CPoint3D* points, int n, int key) {
    if (points == nullptr || n < 2) return;
    const auto key_of = [key](const CPoint3D& p) { return key == 0 ? p.x : key == 1 ? p.y : p.z; };
    // 1-based indexes as in the classic formulation; points[j - 1] is the j-th point.
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap + 1; i <= n; ++i) {
            // Keys 5, 1, 4, 2, 3 become 3, 1, 4, 2, 5 with gap 2, and gap 1 finishes the order. A
            // swap across a gap can still change the order of points with equal keys.
            for (int j = i - gap; j > 0 && key_of(points[j - 1]) > key_of(points[j + gap - 1]);
                 j -= gap) {
                std::swap(points[j - 1], points[j + gap - 1]);
            }
        }
    }
}

}  // namespace rumo
