// Points and vectors: tolerance comparisons, polar angles, parallel factors, the dimetric image
// against its closed form, point in polygon in both vertex orders, and the 26- and 28-byte file
// forms read back by an independent struct reader.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drawing/point3d.h"
#include "tests/drawing/geometry_struct_io.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Fixes the numeric behaviour of CPoint3D and CVector3D: comparison, angles, projection, polygon
// membership and file forms. Tables of named rows cover the chosen cases, and many results are
// worked out a second time in the test by another route, such as atan2, a cofactor expansion or a
// projection formula. Start values such as 99 and 42 reveal whether a refused call touched its
// output. The file tests share one set of sample points, first written and read back in memory,
// then exchanged with a Python script through files in a temporary directory.
constexpr double kGeoPi = std::numbers::pi;

// Serves the row types of all suites in this file, since the operator is a template that asks only
// for a name member.
struct GeoRowName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        return p.param.name;
    }
};

TEST(Point3D, EqualityIsStrictlyBelowTheTolerancePerCoordinate) {
    // The limit is 0.00001: a difference of 0.000009 still counts as equal, while the next line's
    // 0.00001 does not.
    EXPECT_TRUE(CPoint3D(1, 0, 0) == CPoint3D(1.000009, 0, 0));
    EXPECT_FALSE(CPoint3D(1, 0, 0) == CPoint3D(1.00001, 0, 0));
    EXPECT_TRUE(CPoint3D(1, 0, 0) != CPoint3D(1, 0, -0.00002));
    // Per coordinate, not on the distance: three offsets just below the tolerance are equal.
    EXPECT_TRUE(CPoint3D(0, 0, 0) == CPoint3D(0.000009, 0.000009, 0.000009));
}

// The plane index picks the pair (u, v): 0 is x and y, 1 is x and z, 2 is y and z. The remaining
// coordinate must not affect the angle, which is why several rows fill it.
struct AngleRow {
    std::string name;
    CVector3D v;
    int plane;
    double expected;
};

void PrintTo(const AngleRow& row, std::ostream* os) {
    *os << row.name;
}

class AngleInPlaneRows : public ::testing::TestWithParam<AngleRow> {};

TEST_P(AngleInPlaneRows, MatchesTheTableAndTheWrappedArcTangent) {
    const AngleRow& r = GetParam();
    const double a = r.v.AngleInPlane(r.plane);
    EXPECT_NEAR(a, r.expected, 1e-14);
    // Second method: atan2 wrapped into [0, 2 pi).
    const auto [u, v] = r.v.PlaneComponents(r.plane);
    // atan2 takes v first and returns values from -pi to pi, so negative ones get a full turn
    // added: (1, -1) gives -pi/4, which becomes 7 pi/4.
    double wrapped = std::atan2(v, u);
    if (wrapped < 0) wrapped += 2 * kGeoPi;
    // The zero vector has angle 0 by convention. atan2 alone would give pi for a zero v with a
    // negative zero u.
    if (u == 0 && v == 0) wrapped = 0;
    EXPECT_NEAR(a, wrapped, 1e-14);
    EXPECT_GE(a, 0.0);
    // The range is half open: a vector along +u must give 0 and not a full turn.
    EXPECT_LT(a, 2 * kGeoPi);
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, AngleInPlaneRows,
    ::testing::Values(AngleRow{"down_on_v", {0, -2, 5}, 0, 3 * kGeoPi / 2},
                      AngleRow{"negative_u", {-1, 0, 0}, 0, kGeoPi},
                      AngleRow{"zero", {0, 0, 0}, 0, 0},
                      AngleRow{"fourth_quadrant", {1, -1, 0}, 0, 7 * kGeoPi / 4},
                      AngleRow{"yz_plane_up", {0, 0, 1}, 2, kGeoPi / 2},
                      AngleRow{"first_quadrant", {3, 3, 9}, 0, kGeoPi / 4},
                      AngleRow{"second_quadrant", {-1, 7, 1}, 1, 3 * kGeoPi / 4},
                      AngleRow{"third_quadrant", {-2, 0, -2}, 1, 5 * kGeoPi / 4},
                      AngleRow{"positive_u", {4, 0, 0}, 0, 0},
                      AngleRow{"up_on_v", {0, 2, 0}, 0, kGeoPi / 2}),
    GeoRowName());

TEST(Vector3D, RotateInPlaneTurnsBothWaysAndKeepsTheThirdCoordinate) {
    CVector3D ccw(1, 0, 7);
    // The arguments are angle, plane and sense, with 0 for counter-clockwise and 1 for clockwise.
    // The results are compared with the tolerant ==, because the cosine of a rounded pi/2 is not
    // exactly 0.
    ccw.RotateInPlane(kGeoPi / 2, 0, 0);
    EXPECT_TRUE(ccw == CPoint3D(0, 1, 7));
    CVector3D cw(1, 0, 7);
    cw.RotateInPlane(kGeoPi / 2, 0, 1);
    EXPECT_TRUE(cw == CPoint3D(0, -1, 7));
    // In the x-z plane, a turn by a keeps the length and adds a to the polar angle.
    CVector3D p(3, 5, 4);
    p.RotateInPlane(0.3, 1, 0);
    // The x and z parts (3, 4) have length 5 and a polar angle of about 0.927, which the turn
    // raises to about 1.227. The y coordinate takes no part and must stay exactly 5.
    EXPECT_NEAR(std::hypot(p.x, p.z), 5.0, 1e-12);
    EXPECT_NEAR(p.AngleInPlane(1), std::atan2(4.0, 3.0) + 0.3, 1e-12);
    EXPECT_EQ(p.y, 5.0);
}

// factor is the number f with w = f * v, so (2, 0, 0) and (-3, 0, 0) give -1.5.
struct ParallelRow {
    std::string name;
    CVector3D v, w;
    bool result;
    double factor;  // the factor expected in the out argument (the start value when untouched)
};

void PrintTo(const ParallelRow& row, std::ostream* os) {
    *os << row.name;
}

class ParallelFactorRows : public ::testing::TestWithParam<ParallelRow> {};

TEST_P(ParallelFactorRows, AlwaysWritesTheFactorUnlessThisIsNull) {
    const ParallelRow& r = GetParam();
    // No row expects 99 from a calculation, so it shows an untouched output.
    double factor = 99;
    EXPECT_EQ(r.v.ParallelFactor(r.w, factor), r.result);
    EXPECT_DOUBLE_EQ(factor, r.factor);
}

// "not_parallel" still writes 1 / 2 = 0.5 although the result is false, so callers must test the
// result before using the factor. A null other vector counts as parallel with factor 0. In
// "tiny_coordinates" the length is about 0.0000113, above the tolerance, and 2 / 0.000008 gives
// 250000; picking the divisor by a per-coordinate tolerance would find none.
INSTANTIATE_TEST_SUITE_P(
    Geometry, ParallelFactorRows,
    ::testing::Values(ParallelRow{"opposite", {2, 0, 0}, {-3, 0, 0}, true, -1.5},
                      ParallelRow{"not_parallel", {2, 0, 0}, {1, 1, 0}, false, 0.5},
                      ParallelRow{"null_this", {0, 0, 0}, {1, 2, 3}, false, 99},
                      ParallelRow{"null_other", {0, 4, 0}, {0, 0, 0}, true, 0},
                      ParallelRow{"pivot_y", {0, 2, 1}, {0, 6, 3}, true, 3},
                      ParallelRow{"pivot_z", {0, 0, -2}, {0, 0, 5}, true, -2.5},
                      // Each coordinate below the tolerance, the length not: still finite.
                      ParallelRow{
                          "tiny_coordinates", {0.000008, 0.000008, 0}, {2, 2, 0}, true, 250000}),
    GeoRowName());

TEST(Vector3D, AngleToGuardsNullVectorsAndRoundedCosines) {
    double angle = 42;
    EXPECT_FALSE(CVector3D(0, 0, 0).AngleTo(CVector3D(1, 0, 0), angle));
    // The second vector is not exactly zero, but its length of 0.000001 counts as null. Both
    // refusals must leave the angle at 42.
    EXPECT_FALSE(CVector3D(1, 0, 0).AngleTo(CVector3D(0, 0, 0.000001), angle));
    EXPECT_EQ(angle, 42);
    ASSERT_TRUE(CVector3D(1, 0, 0).AngleTo(CVector3D(0, 3, 0), angle));
    EXPECT_NEAR(angle, kGeoPi / 2, 1e-15);
    // (Anti)parallel pairs whose rounded cosine leaves [-1, 1] still give 0 or pi, not NaN.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-50, 50), scale(0.01, 100);
    for (int i = 0; i < 2000; ++i) {
        const CVector3D v(coord(rng), coord(rng), coord(rng));
        // Odd i flips the sign, so the loop alternates between parallel pairs and opposite ones.
        const double s = scale(rng) * (i % 2 ? -1 : 1);
        ASSERT_TRUE(v.AngleTo(v * s, angle));
        ASSERT_FALSE(std::isnan(angle)) << i;
        // The arc cosine is steep near 1 and -1: a rounding error of 1e-16 in the cosine already
        // moves the angle by about 1e-8, so a limit near machine precision would fail here.
        EXPECT_NEAR(angle, s > 0 ? 0 : kGeoPi, 1e-6);
    }
}

// The zero vector passes as well, since all three of its coordinates are near zero. The limit is
// strict: 0.000001 counts as near zero, 0.00001 does not.
TEST(Vector3D, AxisParallelNeedsTwoNearZeroCoordinates) {
    EXPECT_TRUE(CVector3D(0, 0, 3).IsAxisParallel());
    EXPECT_TRUE(CVector3D(0.000001, 5, 0).IsAxisParallel());
    EXPECT_TRUE(CVector3D(0, 0, 0).IsAxisParallel());
    EXPECT_FALSE(CVector3D(1, 1, 0).IsAxisParallel());
    EXPECT_FALSE(CVector3D(0.00001, 5, 0.00001).IsAxisParallel());
}

TEST(Vector3D, CrossAndDeterminantAgreeWithTheCofactorExpansion) {
    const CVector3D a(1, 2, 3), b(-4, 0.5, 2), c(7, -1, 1.5);
    const CVector3D n = a.Cross(b);
    // Written out, the cross product is (2.5, -14, 8.5). Exchanging the operands would flip all
    // three signs.
    EXPECT_DOUBLE_EQ(n.x, 2 * 2 - 3 * 0.5);
    EXPECT_DOUBLE_EQ(n.y, 3 * -4 - 1 * 2);
    EXPECT_DOUBLE_EQ(n.z, 1 * 0.5 - 2 * -4);
    // Rows a, b, c, expanded along the first row.
    const double det = a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                       a.z * (b.x * c.y - b.y * c.x);
    EXPECT_NEAR(Determinant(a, b, c), det, 1e-12);
    // The determinant of three rows is also the scalar triple product: b x c is (2.75, 20, 0.5),
    // and its dot product with (1, 2, 3) is 44.25.
    EXPECT_NEAR(Determinant(a, b, c), a.Dot(b.Cross(c)), 1e-12);
    // The argument scales the length and its sign is dropped: 5 times -2 gives 10.
    EXPECT_DOUBLE_EQ(CVector3D(3, 4, 0).Length(-2.0), 10.0);
    // Two coordinates of 0.000005 make a length of about 0.0000071, still below the tolerance.
    EXPECT_TRUE(CVector3D(0.000005, 0.000005, 0).IsNull());
}

struct DimetricRow {
    std::string name;
    CPoint3D p;
    double x, y;  // the image as printed with six decimals
};

void PrintTo(const DimetricRow& row, std::ostream* os) {
    *os << row.name;
}

class DimetricRows : public ::testing::TestWithParam<DimetricRow> {};

TEST_P(DimetricRows, MatchesThePrintedNumbersAndTheClosedForm) {
    const DimetricRow& r = GetParam();
    CPoint3D q = r.p;
    // ToDimetric overwrites the point with its image and sets z to 0, so the test works on a copy
    // and keeps the original for the closed form.
    q.ToDimetric();
    EXPECT_NEAR(q.x, r.x, 5e-7);
    EXPECT_NEAR(q.y, r.y, 5e-7);
    EXPECT_EQ(q.z, 0.0);
    // Closed form: x axis 7 degrees below the horizontal, y axis 42 degrees above it at 0.7,
    // z straight up.
    const double a = -7.0 * kGeoPi / 180, b = -42.0 * kGeoPi / 180;
    // Both angles are negative, so the minus before the y term in the next line turns it into a
    // rise: -0.7 * sin(-42 degrees) is +0.468391.
    EXPECT_NEAR(q.x, r.p.x * std::cos(a) + 0.7 * r.p.y * std::cos(b), 1e-14);
    EXPECT_NEAR(q.y, r.p.x * std::sin(a) - 0.7 * r.p.y * std::sin(b) + r.p.z, 1e-14);
}

INSTANTIATE_TEST_SUITE_P(Geometry, DimetricRows,
                         ::testing::Values(DimetricRow{"unit_x", {1, 0, 0}, 0.992546, -0.121869},
                                           DimetricRow{"unit_y", {0, 1, 0}, 0.520201, 0.468391},
                                           DimetricRow{"unit_z", {0, 0, 1}, 0, 1},
                                           DimetricRow{"sum", {1, 1, 1}, 1.512748, 1.346522}),
                         GeoRowName());

TEST(Point3D, DimetricDepthRatiosAreOneForXAndZAndPointSevenForY) {
    CPoint3D ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
    ex.ToDimetric();
    ey.ToDimetric();
    ez.ToDimetric();
    // The image has z = 0, so the length of a projected unit axis is the scale along that axis.
    EXPECT_NEAR(ex.Length(), 1.0, 1e-15);
    EXPECT_NEAR(ey.Length(), 0.7, 1e-15);
    EXPECT_NEAR(ez.Length(), 1.0, 1e-15);
    // The projected y axis rises at 42 degrees, the x axis falls at 7.
    EXPECT_NEAR(std::atan2(ey.y, ey.x) * 180 / kGeoPi, 42.0, 1e-12);
    EXPECT_NEAR(std::atan2(ex.y, ex.x) * 180 / kGeoPi, -7.0, 1e-12);
}

// The x and y of p are read as (u, v) in the row's plane, also for planes 1 and 2; its z is not
// used.
struct PolygonRow {
    std::string name;
    CPoint3D p;
    bool counter_clockwise;
    int plane;
    bool inside;
};

void PrintTo(const PolygonRow& row, std::ostream* os) {
    *os << row.name;
}

class InPolygonRows : public ::testing::TestWithParam<PolygonRow> {};

TEST_P(InPolygonRows, SquareOfTen) {
    const PolygonRow& r = GetParam();
    // The square (0,0) (10,0) (10,10) (0,10) in (u, v) of the row's plane; the third coordinate
    // of every vertex is junk that must not matter.
    std::vector<CPoint3D> square;
    const double uv[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (const auto& c : uv) {
        CPoint3D q(77, 77, 77);
        // For a non-const point the returned pair refers to its coordinates, so assigning u and v
        // writes into q. This has to happen before q is copied into the square.
        auto [u, v] = q.PlaneComponents(r.plane);
        u = c[0];
        v = c[1];
        square.push_back(q);
    }
    // Reversing the vertices gives the clockwise order of the same square.
    if (!r.counter_clockwise) std::reverse(square.begin(), square.end());
    CPoint3D p(-33, -33, -33);
    auto [pu, pv] = p.PlaneComponents(r.plane);
    pu = r.p.x;
    pv = r.p.y;
    EXPECT_EQ(p.InPolygon(square.data(), 4, r.plane), r.inside);
}

// The vertex order matters for inner points only: the centre is inside the counter-clockwise
// square and outside the clockwise one, while a point on the left edge is inside in both. Callers
// must supply counter-clockwise vertices to get the usual answer.
INSTANTIATE_TEST_SUITE_P(
    Geometry, InPolygonRows,
    ::testing::Values(PolygonRow{"centre", {5, 5, 0}, true, 0, true},
                      PolygonRow{"left_edge", {0, 5, 0}, true, 0, true},
                      PolygonRow{"corner", {10, 10, 0}, true, 0, true},
                      PolygonRow{"right_of_it", {15, 5, 0}, true, 0, false},
                      PolygonRow{"below_it", {5, -5, 0}, true, 0, false},
                      PolygonRow{"centre_clockwise", {5, 5, 0}, false, 0, false},
                      PolygonRow{"left_edge_clockwise", {0, 5, 0}, false, 0, true},
                      PolygonRow{"centre_xz", {5, 5, 0}, true, 1, true},
                      PolygonRow{"above_yz", {5, 10.5, 0}, true, 2, false},
                      PolygonRow{"top_edge_yz", {5, 10, 0}, true, 2, true}),
    GeoRowName());

TEST(Point3D, InPolygonWithoutPointsIsOutside) {
    // The count of 4 with a null pointer shows that the pointer itself is checked and not just the
    // count.
    EXPECT_FALSE(CPoint3D(0, 0, 0).InPolygon(nullptr, 4, 0));
    const CPoint3D one(0, 0, 0);
    EXPECT_TRUE(CPoint3D(0, 0, 0).InPolygon(&one, 1, 0));  // on its only "edge"
}

// Values that a byte-order or width slip would change: signs, fractions, subnormals, extremes.
const std::vector<CPoint3D>& geo_sample_points() {
    // A static vector keeps the returned reference valid after the call and gives both file tests
    // the same values.
    static const std::vector<CPoint3D> points = {
        {0, 0, 0},
        {1.5, -2.25, 1e300},
        {-0.0, std::numeric_limits<double>::denorm_min(), 0.1},
        {std::numeric_limits<double>::max(), -1.0 / 3.0, 123456.789}};
    return points;
}

TEST(Point3D, FileFormsRoundTripBitForBitAndRefuseShortInput) {
    ByteWriter w;
    for (const auto& p : geo_sample_points()) {
        p.Write(w);
        CVector3D(p).Write(w);
    }
    // A point takes 26 bytes, three doubles and a 2-byte version; a vector takes 2 more. Four
    // samples in both forms make 4 * 54 = 216 bytes.
    ASSERT_EQ(w.size(), geo_sample_points().size() * (26 + 28));
    ByteReader r(w.bytes().data(), w.size());
    for (const auto& p : geo_sample_points()) {
        CPoint3D q;
        CVector3D v;
        ASSERT_TRUE(q.Read(r));
        ASSERT_TRUE(v.Read(r));
        for (const CPoint3D* got :
             {static_cast<const CPoint3D*>(&q), static_cast<const CPoint3D*>(&v)}) {
            // The bytes are compared because == would accept 0.0 where -0.0 was written.
            EXPECT_EQ(std::memcmp(&got->x, &p.x, 8), 0);
            EXPECT_EQ(std::memcmp(&got->y, &p.y, 8), 0);
            EXPECT_EQ(std::memcmp(&got->z, &p.z, 8), 0);
        }
    }
    EXPECT_EQ(r.remaining(), 0u);

    // 25 bytes are not a point: nothing is taken and nothing consumed.
    ByteReader shortr(w.bytes().data(), 25);
    CPoint3D keep(7, 8, 9);
    EXPECT_FALSE(keep.Read(shortr));
    EXPECT_TRUE(keep == CPoint3D(7, 8, 9));
    EXPECT_EQ(shortr.position(), 0u);
    // 27 bytes would hold a whole 26-byte point but not a vector. The vector must refuse them and
    // keep its old coordinates, rather than accept the point part.
    ByteReader shortv(w.bytes().data(), 27);
    CVector3D keepv(1, 2, 3);
    EXPECT_FALSE(keepv.Read(shortv));
    EXPECT_TRUE(keepv == CPoint3D(1, 2, 3));
}

TEST(Point3D, FileFormsAgreeWithAnIndependentStructReader) {
    test::TempDir dir;
    const std::string ours = (dir / "ours.bin").string();
    ByteWriter w;
    std::string kinds;
    for (const auto& p : geo_sample_points()) {
        p.Write(w);
        CVector3D(p).Write(w);
        // One letter per record, in the order of the two writes above. The list goes into a file
        // beside the data and must stay in step with it.
        kinds += "p v ";
    }
    test::spill_bytes(ours, w.bytes());
    test::spill_bytes(ours + ".kinds", kinds);
    const auto [text, status] = test::run_python(RUMO_GEOMETRY_STRUCT, "read '" + ours + "'");
    ASSERT_EQ(status, 0) << text;
    std::istringstream lines(text);
    for (const auto& p : geo_sample_points()) {
        for (const char* kind : {"p", "v"}) {
            std::string k, x, y, z;
            // If the script prints too little, the failed extractions leave -1 and empty strings,
            // so the checks below fail instead of comparing leftovers.
            int version = -1;
            lines >> k >> version >> x >> y >> z;
            EXPECT_EQ(k, kind);
            EXPECT_EQ(version, 0);
            EXPECT_EQ(test::parse_number(x), p.x) << x;
            EXPECT_EQ(test::parse_number(y), p.y) << y;
            EXPECT_EQ(test::parse_number(z), p.z) << z;
        }
    }

    // Bytes the reader packed, with versions that ours must ignore.
    const std::string theirs = (dir / "theirs.bin").string();
    // Each argument is a kind, its versions and three coordinates: one version for p, two for v.
    // The versions include both ends of the signed 16-bit range, and 5e-310 is subnormal.
    const auto [packed, pack_status] = test::run_python(
        RUMO_GEOMETRY_STRUCT,
        "pack '" + theirs + "' p:-1:1.25:-3:0.1 v:32767:-32768:4:5e-310:-6.5 p:7:0:0:1e308");
    ASSERT_EQ(pack_status, 0) << packed;
    const std::string bytes = test::slurp_bytes(theirs);
    ASSERT_EQ(bytes.size(), 26u + 28u + 26u);
    ByteReader r(bytes.data(), bytes.size());
    CPoint3D a, c;
    CVector3D b;
    ASSERT_TRUE(a.Read(r));
    ASSERT_TRUE(b.Read(r));
    ASSERT_TRUE(c.Read(r));
    EXPECT_EQ(a.x, 1.25);
    EXPECT_EQ(a.y, -3.0);
    EXPECT_EQ(a.z, 0.1);
    EXPECT_EQ(b.x, 4.0);
    EXPECT_EQ(b.y, 5e-310);
    EXPECT_EQ(b.z, -6.5);
    // The last record comes out right only if the two before it consumed exactly 26 and 28 bytes.
    EXPECT_EQ(c.z, 1e308);
}

}  // namespace
}  // namespace rumo
