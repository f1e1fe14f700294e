// Lines, planes and member bodies: meeting points, parameters, perpendiculars and offsets from
// the worked cases and from lines built through known points; edge lines against the closed
// form base + y'.ey + z'.ez over random horizontal, vertical and steep member axes; the edges of
// a box; and the two sorting helpers.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drawing/line3d.h"

namespace rumo {
namespace {

// Exercises the line, plane, box and sorting routines of drawing/line3d.h by comparing their
// results with fixed tables, properties and a closed form. Row structs feed the parameterised
// suites through GetParam, while the loops draw from generators with fixed seeds, so a failing
// index can be run again. Results pass through near_point, whose tolerance is 0 where a value must
// come back unchanged and wider where rounding or printed decimals come in. Several routines
// report success by their return value and write through an output argument, so the tests also fix
// what that argument holds after a refusal.
constexpr double kLinePi = std::numbers::pi;

::testing::AssertionResult near_point(const CPoint3D& got, const CPoint3D& want, double tol) {
    // The test is a conjunction of <=, so a NaN coordinate fails it. A tolerance of 0 asks for
    // numeric equality, under which 0 and -0 still match.
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol &&
        std::fabs(got.z - want.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x << ", "
           << want.y << ", " << want.z << ")";
}

// The templated call operator lets one functor name the rows of both suites here. It needs a name
// member in the row, and GoogleTest accepts only unique names of letters, digits and underscores.
struct LineRowName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        return p.param.name;
    }
};

TEST(Line3D, PointAtAndLength) {
    // Two CPoint3D arguments are two points on the line, so the direction is their difference,
    // here (2, 4, 6) with squared length 4 + 16 + 36 = 56. Two CVector3D arguments, as used
    // further down, are base and direction instead. Mixing up the two forms compiles and gives
    // another line.
    const CLine3D l(CPoint3D(0, 0, 0), CPoint3D(2, 4, 6));
    EXPECT_TRUE(near_point(l.PointAt(0.5), {1, 2, 3}, 0));
    EXPECT_DOUBLE_EQ(l.Length(1.0), std::sqrt(56.0));
    // The ends differ by 0.000005 in z, so degeneracy is judged by a tolerance and not by exact
    // equality.
    EXPECT_TRUE(CLine3D(CPoint3D(1, 1, 1), CPoint3D(1, 1, 1.000005)).IsDegenerate());
}

// The field at is read only when meet is true; the rows that do not meet leave it empty.
struct MeetRow {
    std::string name;
    CPoint3D a0, a1, b0, b1;
    bool meet;
    CPoint3D at;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in place
// of its raw bytes.
void PrintTo(const MeetRow& row, std::ostream* os) {
    *os << row.name;
}

class IntersectRows : public ::testing::TestWithParam<MeetRow> {};

TEST_P(IntersectRows, MeetingPoint) {
    const MeetRow& r = GetParam();
    const CLine3D a(r.a0, r.a1), b(r.b0, r.b1);
    // No row expects a meeting point at (-1, -1, -1), so the start value shows whether a refused
    // call wrote to the output.
    CPoint3D at(-1, -1, -1);
    ASSERT_EQ(a.Intersect(b, at), r.meet);
    if (r.meet) {
        EXPECT_TRUE(near_point(at, r.at, 1e-12));
    } else {
        EXPECT_TRUE(near_point(at, {-1, -1, -1}, 0)) << "untouched when the lines do not meet";
    }
}

// In "crossing" both lines reach (1, 0, 0) at parameter 0.5. "skew_crossing_in_plan" has the same
// plan but lies one unit higher, so a solution from x and y alone would wrongly pass.
// "beyond_the_ends" is at (10, 10, 0) on the first line when x is 10, while the second stays at y
// = 0. "pivot_z_only" has a direction with nothing to divide by in x or y.
INSTANTIATE_TEST_SUITE_P(
    Geometry, IntersectRows,
    ::testing::Values(
        MeetRow{"crossing", {0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, true, {1, 0, 0}},
        MeetRow{"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false, {}},
        MeetRow{"skew", {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {1, 1, 1}, false, {}},
        MeetRow{"skew_crossing_in_plan", {0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, false, {}},
        MeetRow{"coincident", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}, false, {}},
        MeetRow{"beyond_the_ends", {0, 0, 0}, {1, 1, 0}, {10, 0, 5}, {10, 0, 6}, false, {}},
        MeetRow{"pivot_z_only", {0, 0, 0}, {0, 0, 2}, {-1, 0, 1}, {1, 0, 1}, true, {0, 0, 1}},
        MeetRow{"degenerate", {0, 0, 0}, {0, 0, 0}, {1, -1, 0}, {1, 1, 0}, false, {}}),
    LineRowName());

TEST(Line3D, TwoLinesThroughACommonPointMeetThere) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> c(-20, 20);
    for (int i = 0; i < 500; ++i) {
        const CPoint3D p(c(rng), c(rng), c(rng));
        const CVector3D d(c(rng), c(rng), c(rng)), e(c(rng), c(rng), c(rng));
        double ignored = 0;
        // Null or parallel directions have no single meeting point, so such draws are skipped.
        // ParallelFactor demands an output argument, whose value is of no use here.
        if (d.IsNull() || e.IsNull() || d.ParallelFactor(e, ignored)) continue;
        // Bases away from p at unrelated parameters.
        const CLine3D a(CVector3D(p - d * 0.37), d), b(CVector3D(p + e * 1.9), e);
        CPoint3D at;
        // The common point lies at parameter 0.37 on a and at -1.9 on b, so Intersect must also
        // find points behind a base.
        ASSERT_TRUE(a.Intersect(b, at)) << i;
        EXPECT_TRUE(near_point(at, p, 1e-9)) << i;
    }
}

TEST(Line3D, ContainsWritesTheParameterAlsoOffTheLine) {
    const CLine3D l(CPoint3D(0, 0, 0), CPoint3D(2, 0, 0));
    double t = 0;
    EXPECT_TRUE(l.Contains(CPoint3D(5, 0, 0), t));
    EXPECT_DOUBLE_EQ(t, 2.5);
    // Resetting t makes the next write visible: the foot of (5, 1, 0) is again at 5 / 2 = 2.5,
    // although the point is off the line and the call returns false.
    t = 0;
    EXPECT_FALSE(l.Contains(CPoint3D(5, 1, 0), t));
    EXPECT_DOUBLE_EQ(t, 2.5);
    // A default line has no direction to measure along, so here t keeps its 9.
    t = 9;
    EXPECT_FALSE(CLine3D().Contains(CPoint3D(0, 0, 0), t));
    EXPECT_EQ(t, 9);
}

TEST(Line3D, PerpendicularFromAPoint) {
    const CLine3D x_axis(CPoint3D(0, 0, 0), CPoint3D(1, 0, 0));
    CLine3D out;
    // The result starts at the given point and its direction reaches exactly to the foot: (0, 3,
    // 0) + (0, -3, 0) is the origin. PointAt(1) is therefore the foot.
    ASSERT_TRUE(x_axis.PerpendicularFrom(CPoint3D(0, 3, 0), out));
    EXPECT_TRUE(near_point(out.base, {0, 3, 0}, 0));
    EXPECT_TRUE(near_point(out.direction, {0, -3, 0}, 0));
    // For a point already on the line the call returns false but still writes the output, leaving
    // a null direction.
    EXPECT_FALSE(x_axis.PerpendicularFrom(CPoint3D(4, 0, 0), out));
    EXPECT_TRUE(out.direction.IsNull());
    // The foot is where the perpendicular is orthogonal to the line.
    const CLine3D l(CPoint3D(1, 2, 3), CPoint3D(4, -2, 8));
    ASSERT_TRUE(l.PerpendicularFrom(CPoint3D(-3, 5, 1), out));
    EXPECT_NEAR(out.direction.Dot(l.direction), 0, 1e-12);
    // Orthogonality alone would accept a perpendicular that misses the line, so the end of the
    // result must also lie on l. The value of t is not looked at.
    double t = 0;
    EXPECT_TRUE(l.Contains(out.PointAt(1), t));
}

TEST(Line3D, OffsetGoesToTheLeftOfTheDirection) {
    const CLine3D x_axis(CPoint3D(0, 0, 0), CPoint3D(1, 0, 0));
    CLine3D out;
    ASSERT_TRUE(x_axis.Offset(out, 1, 0));
    EXPECT_TRUE(near_point(out.base, {0, 1, 0}, 1e-15));
    EXPECT_TRUE(near_point(out.direction, x_axis.direction, 0));
    const CLine3D vertical(CPoint3D(0, 0, 0), CPoint3D(0, 0, 3));
    // Plane 0 is x-y, where a vertical line has no direction and thus no left side. Plane 1 takes
    // x and z as its axes: the direction (0, 3) turned a quarter counter-clockwise points to -x,
    // so a distance of 2 gives (-2, 0, 0).
    EXPECT_FALSE(vertical.Offset(out, 1, 0));
    ASSERT_TRUE(vertical.Offset(out, 2, 1));  // in x-z: left of +z is -x
    EXPECT_TRUE(near_point(out.base, {-2, 0, 0}, 1e-15));
    // Any in-plane direction: the shift has length |d| and lies on the counter-clockwise side.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> c(-10, 10);
    for (int i = 0; i < 200; ++i) {
        const CLine3D l(CVector3D(c(rng), c(rng), c(rng)), CVector3D(c(rng), c(rng), c(rng)));
        const double d = c(rng);
        ASSERT_TRUE(l.Offset(out, d, 0));
        const CPoint3D shift = out.base - l.base;
        EXPECT_NEAR(shift.Length(), std::fabs(d), 1e-12);
        EXPECT_EQ(shift.z, 0.0);
        // The plane cross product of direction and shift is positive when the shift lies to the
        // left. For a shift of d along the left normal it equals d times the plan length, so a
        // negative d must land on the right.
        const double side = l.direction.x * shift.y - l.direction.y * shift.x;
        EXPECT_NEAR(side, d * std::hypot(l.direction.x, l.direction.y), 1e-9);
    }
}

TEST(Plane3D, LinesMeetAndProjectIntoAPlane) {
    // An origin and two spanning vectors give the plane z = 2. The spanning vectors are neither of
    // unit length nor at right angles, so the routines may not assume either.
    CPlane3D z2;
    z2.SetVectors(CVector3D(0, 0, 2), CVector3D(3, 0, 0), CVector3D(1, 1, 0));
    CPoint3D at;
    // The line rises 4 per unit of parameter from z = 0, so it reaches z = 2 at 0.5, which is
    // (1.5, 2, 2).
    ASSERT_TRUE(z2.IntersectLine(CLine3D(CVector3D(1, 1, 0), CVector3D(1, 2, 4)), at));
    EXPECT_TRUE(near_point(at, {1.5, 2, 2}, 1e-14));
    EXPECT_FALSE(z2.IntersectLine(CLine3D(CPoint3D(0, 0, 5), CPoint3D(1, 7, 5)), at))
        << "a line parallel to the plane";
    CLine3D foot;
    ASSERT_TRUE(z2.PerpendicularFrom(CPoint3D(4, 5, -1), foot));
    EXPECT_TRUE(near_point(foot.PointAt(1), {4, 5, 2}, 1e-14));
    ASSERT_TRUE(z2.PerpendicularFrom(CPoint3D(4, 5, 2), foot)) << "true also in the plane";
    CLine3D projected;
    // The projection keeps the parameters: both ends drop onto z = 2 separately, so PointAt(1) is
    // the image of the far end.
    ASSERT_TRUE(z2.ProjectLine(CLine3D(CPoint3D(0, 0, 0), CPoint3D(2, 1, 9)), projected));
    EXPECT_TRUE(near_point(projected.PointAt(0), {0, 0, 2}, 1e-14));
    EXPECT_TRUE(near_point(projected.PointAt(1), {2, 1, 2}, 1e-14));
    EXPECT_FALSE(z2.ProjectLine(CLine3D(CPoint3D(1, 1, 0), CPoint3D(1, 1, 9)), projected))
        << "a line normal to the plane projects to a point";
    CPlane3D flat;
    // The two spanning vectors are opposite, so their cross product is null and the plane has no
    // normal.
    flat.SetVectors(CVector3D(), CVector3D(1, 0, 0), CVector3D(-2, 0, 0));
    EXPECT_TRUE(flat.IsDegenerate());
    EXPECT_FALSE(flat.IntersectLine(CLine3D(CPoint3D(0, 0, 1), CPoint3D(0, 0, 2)), at));
}

// y and z are the section offsets, angle turns them about the axis in radians, and start is the
// expected PointAt(0) of the edge.
struct EdgeRow {
    std::string name;
    CPoint3D from, to;
    double y, z, angle;
    CPoint3D start;
};

void PrintTo(const EdgeRow& row, std::ostream* os) {
    *os << row.name;
}

class EdgeLineRows : public ::testing::TestWithParam<EdgeRow> {};

TEST_P(EdgeLineRows, StartsWhereThePrintedCaseSaysAndRunsAlongTheAxis) {
    const EdgeRow& r = GetParam();
    const CLine3D axis(r.from, r.to);
    CLine3D edge;
    ASSERT_TRUE(axis.EdgeLine(&edge, r.y, r.z, r.angle));
    // The table gives 0.7071 for 0.70710678, so the start is compared within half a unit of the
    // fourth decimal. The direction is not rounded and gets a far tighter limit; it must keep the
    // axis's full length.
    EXPECT_TRUE(near_point(edge.PointAt(0), r.start, 5e-5));
    EXPECT_TRUE(near_point(edge.direction, axis.direction, 1e-9));
}

// For "along_y" the left of +y is -x, so y = 1 starts at (-1, 0, 0). For "inclined_turned" a
// quarter turn carries the offset (1, 0) to (0, 1), which is why it shares its start with
// "inclined_z".
INSTANTIATE_TEST_SUITE_P(
    Geometry, EdgeLineRows,
    ::testing::Values(
        EdgeRow{"along_x", {0, 0, 0}, {10, 0, 0}, 1, 0, 0, {0, 1, 0}},
        EdgeRow{"along_y", {0, 0, 0}, {0, 10, 0}, 1, 0, 0, {-1, 0, 0}},
        EdgeRow{"along_minus_x", {0, 0, 0}, {-10, 0, 0}, 1, 0, 0, {0, -1, 0}},
        EdgeRow{"vertical_up", {0, 0, 0}, {0, 0, 10}, 1, 0, 0, {0, 1, 0}},
        EdgeRow{"inclined_z", {0, 0, 0}, {10, 0, 10}, 0, 1, 0, {-0.7071, 0, 0.7071}},
        EdgeRow{"inclined_turned", {0, 0, 0}, {10, 0, 10}, 1, 0, kLinePi / 2, {-0.7071, 0, 0.7071}},
        EdgeRow{"vertical_up_z", {0, 0, 0}, {0, 0, 10}, 0, 1, 0, {-1, 0, 0}},
        EdgeRow{"vertical_down_z", {0, 0, 0}, {0, 0, -10}, 0, 1, 0, {1, 0, 0}}),
    LineRowName());

TEST(Line3D, EdgeLineRefusesMissingOutputAndDegenerateAxes) {
    CLine3D edge;
    EXPECT_FALSE(CLine3D(CPoint3D(0, 0, 0), CPoint3D(1, 0, 0)).EdgeLine(nullptr, 1, 0, 0));
    EXPECT_FALSE(CLine3D(CPoint3D(2, 2, 2), CPoint3D(2, 2, 2)).EdgeLine(&edge, 1, 0, 0));
}

// The closed form: the section point turned by the angle, placed on the horizontal ey (a
// quarter turn counter-clockwise from the plan direction) and on ez (perpendicular to the
// member in its vertical plane, upwards); for a vertical member ey = +y and ez = -x up, +x down.
CPoint3D edge_start_closed_form(const CLine3D& axis, double y, double z, double angle) {
    const CVector3D& d = axis.direction;
    const double yy = y * std::cos(angle) - z * std::sin(angle);
    const double zz = y * std::sin(angle) + z * std::cos(angle);
    CVector3D ey, ez;
    const double plan = std::hypot(d.x, d.y);
    // Dividing by the plan length needs it clear of zero. The random axes below have a plan length
    // of 0 or of at least about 0.5 / sqrt(26) = 0.098, so none falls near this limit.
    if (plan < 1e-9) {
        ey = CVector3D(0, 1, 0);
        ez = CVector3D(d.z > 0 ? -1 : 1, 0, 0);
    } else {
        ey = CVector3D(-d.y / plan, d.x / plan, 0);
        const CVector3D ex = d * (1 / d.Length());
        const CVector3D up(0, 0, 1);
        // Taking from the upward vector its part along the member leaves the perpendicular. For
        // direction (10, 0, 10) that is (-0.5, 0, 0.5), scaled afterwards to (-0.7071, 0, 0.7071).
        const CVector3D n = up - ex * up.Dot(ex);
        ez = n * (1 / n.Length());
    }
    return axis.base + ey * yy + ez * zz;
}

TEST(Line3D, EdgeLineAgreesWithTheClosedFormOnRandomAxes) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> c(-15, 15), s(-1, 1), a(-kLinePi, kLinePi);
    std::uniform_real_distribution<double> length(0.5, 20), slope(0.2, 5);
    int checked = 0;
    for (int i = 0; i < 900; ++i) {
        const CVector3D base(c(rng), c(rng), c(rng));
        const double heading = a(rng), len = length(rng);
        CVector3D d;
        // The kind follows i % 3 and the sign i % 2, which are independent: vertical axes go up at
        // i = 1 and down at i = 4, so both directions occur equally often.
        switch (i % 3) {
            case 0:  // horizontal
                d = CVector3D(len * std::cos(heading), len * std::sin(heading), 0);
                break;
            case 1:  // vertical, up or down
                d = CVector3D(0, 0, (i % 2 ? 1 : -1) * len);
                break;
            default: {  // steep: rising or falling by 0.2 to 5 times the plan length
                const double rise = slope(rng) * (i % 2 ? 1 : -1);
                // k is the plan length that leaves the whole vector len long. With len = 5 and
                // rise = 0.75, k is 5 / 1.25 = 4 and the height is 3.
                const double k = len / std::sqrt(1 + rise * rise);
                d = CVector3D(k * std::cos(heading), k * std::sin(heading), k * rise);
            }
        }
        const CLine3D axis(base, d);
        const double y = s(rng), z = s(rng), angle = a(rng);
        CLine3D edge;
        ASSERT_TRUE(axis.EdgeLine(&edge, y, z, angle)) << i;
        const CPoint3D want = edge_start_closed_form(axis, y, z, angle);
        EXPECT_TRUE(near_point(edge.PointAt(0), want, 1e-7)) << "axis " << i;
        EXPECT_TRUE(near_point(edge.PointAt(1), want + d, 1e-7)) << "axis " << i;
        ++checked;
    }
    EXPECT_EQ(checked, 900);
}

TEST(Box3D, EdgesRunThroughTheFourCornersInOrder) {
    const CBox3D box(CLine3D(CPoint3D(1, 2, 3), CPoint3D(6, 2, 3)), 0.2, 0.4, 0);
    CLine3D edges[4];
    ASSERT_TRUE(box.GetEdges(edges));
    // Half sizes 0.1 along y and 0.2 along z surround the axis start (1, 2, 3). The order goes
    // round the section, so neighbouring entries share a side.
    const CPoint3D starts[4] = {{1, 1.9, 3.2}, {1, 1.9, 2.8}, {1, 2.1, 2.8}, {1, 2.1, 3.2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(near_point(edges[i].PointAt(0), starts[i], 1e-12)) << i;
        EXPECT_TRUE(near_point(edges[i].PointAt(1), starts[i] + CPoint3D(5, 0, 0), 1e-12)) << i;
    }
    EXPECT_FALSE(CBox3D(box.axis, 0.2, 0.00004, 0).GetEdges(edges)) << "area below tolerance";
    EXPECT_FALSE(CBox3D(box.axis, -0.2, 0.4, 0).GetEdges(edges)) << "negative product";
    EXPECT_FALSE(box.GetEdges(nullptr));
    EXPECT_FALSE(CBox3D(CLine3D(), 1, 1, 0).GetEdges(edges));
}

TEST(Line3D, LinePlaneAndBoxFormsRoundTrip) {
    const CLine3D l(CVector3D(1, -2, 3.5), CVector3D(0.25, 7, -1e-3));
    CPlane3D p;
    p.SetVectors(CVector3D(9, 8, 7), CVector3D(1, 0, 0), CVector3D(0, 1, 0.5));
    const CBox3D b(l, 0.3, 0.6, 1.25);
    ByteWriter w;
    l.Write(w);
    p.Write(w);
    b.Write(w);
    // 58 is two 28-byte vectors plus 2, 86 is three plus 2, and 84 is a 58-byte line plus three
    // doubles plus 2. A change of field width shows here.
    EXPECT_EQ(w.size(), 58u + 86u + 84u);
    // One reader takes the three forms in the order they were written, so a Read that consumes too
    // much or too little shifts those after it.
    ByteReader r(w.bytes().data(), w.size());
    CLine3D l2;
    CPlane3D p2;
    CBox3D b2;
    ASSERT_TRUE(l2.Read(r));
    ASSERT_TRUE(p2.Read(r));
    ASSERT_TRUE(b2.Read(r));
    EXPECT_TRUE(near_point(l2.base, l.base, 0) && near_point(l2.direction, l.direction, 0));
    EXPECT_TRUE(near_point(p2.d2, p.d2, 0) && near_point(p2.origin, p.origin, 0));
    EXPECT_EQ(b2.angle, 1.25);
    EXPECT_EQ(b2.height, 0.6);
    // One byte less than the 58 of a line must make Read fail.
    ByteReader shortr(w.bytes().data(), 57);
    EXPECT_FALSE(l2.Read(shortr));
}

TEST(Sorting, SortPointsByEachKey) {
    std::vector<CPoint3D> pts = {{3, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    SortPoints(pts.data(), 3, 0);
    EXPECT_EQ(pts[0].x, 1);
    EXPECT_EQ(pts[1].x, 2);
    EXPECT_EQ(pts[2].x, 3);
    SortPoints(nullptr, 0, 0);
    CPoint3D one(5, 4, 3);
    SortPoints(&one, 1, 1);
    EXPECT_TRUE(near_point(one, {5, 4, 3}, 0));
    // Two points with equal keys keep their order.
    std::vector<CPoint3D> tie = {{1, 7, 0}, {1, 2, 0}};
    SortPoints(tie.data(), 2, 0);
    EXPECT_EQ(tie[0].y, 7);

    std::mt19937 rng(3);
    // Whole numbers from a narrow range give repeated keys and compare exactly as doubles. Only
    // key values are compared, so this loop says nothing about the order of equal ones.
    std::uniform_int_distribution<int> v(-50, 50);
    for (int key = 0; key < 3; ++key) {
        for (int n = 0; n < 40; ++n) {
            std::vector<CPoint3D> many;
            for (int i = 0; i < n; ++i) many.emplace_back(v(rng), v(rng), v(rng));
            std::vector<double> want;
            for (const auto& p : many) want.push_back(key == 0 ? p.x : key == 1 ? p.y : p.z);
            std::sort(want.begin(), want.end());
            // Key 2 is passed as 7 and still expected to sort by z, which fixes that a key other
            // than 0 or 1 need not be exactly 2.
            SortPoints(many.data(), n, key == 2 ? 7 : key);
            for (int i = 0; i < n; ++i) {
                const double got = key == 0 ? many[i].x : key == 1 ? many[i].y : many[i].z;
                ASSERT_EQ(got, want[i]) << "key " << key << " n " << n << " at " << i;
            }
        }
    }
}

TEST(Sorting, SortMinMaxGivesTheCornersOfARubberBand) {
    // Minimum and maximum are taken per coordinate, not by swapping whole points: x changes places
    // between a and b while y stays.
    CPoint3D a(3, 1, 5), b(2, 4, 5);
    SortMinMax(a, b);
    EXPECT_TRUE(near_point(a, {2, 1, 5}, 0));
    EXPECT_TRUE(near_point(b, {3, 4, 5}, 0));
}

}  // namespace
}  // namespace rumo
