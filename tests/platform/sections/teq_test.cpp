// The handle-based library calls: objects and their transformations, interpolation of haunches,
// opening sections through a source, dialogs, records and the byte form of an object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "platform/sections/parametric.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"

namespace rumo {
namespace {

// These tests drive the section library through integer handles: a shape is registered with
// section_object_add or TEQ_PRO_Create, changed by library calls, and read back as SectionValues,
// records, outline points or dialog blocks. Expected results come from hand formulas, from a
// second handle holding a reference shape, or from the values read before the change. The section
// source and the dialogs are installed as process-wide pointers to objects local to a test, and
// two tolerances are globals that must be set before a transformation row is checked. Lengths are
// in cm, while the numbers inside parametric names are in mm.
constexpr double kPiTeq = std::numbers::pi;

// An object handle that is deleted at the end of the test.
struct Handle {
    // A negative value means nothing is owned; a test that deletes the object itself sets this to
    // -1 so that the destructor does not delete a second time.
    int h;
    explicit Handle(int handle) : h(handle) {}
    // Copying is forbidden because two owners would delete the same handle, and section_object_add
    // may be called again between the two deletions.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (h >= 0) TEQ_PRO_Delete(h);
    }
};

// TEQEXT_GetValues reports success with 1, unlike the TEQ_PRO calls, which return 0. No
// TEQ_PRO_Calculate is needed first: several tests call this directly after adding a shape or
// changing a line. A failure is recorded but does not stop the test.
SectionValues values_of(int handle) {
    SectionValues v;
    EXPECT_EQ(TEQEXT_GetValues(handle, v), 1);
    return v;
}

// A wall of constant thickness. Solid outlines use the same line type with thickness 0, because
// only the course of their edges matters.
WLine wall(double y1, double z1, double y2, double z2, double t) {
    WLine l;
    l.y1 = y1, l.z1 = z1, l.y2 = y2, l.z2 = z2, l.t1 = t, l.t2 = t;
    return l;
}

// Unequal-leg angle, thin-walled, with a fillet: no symmetry at all.
SectionObject angle_section() {
    SectionObject s;
    s.init(SECTION_THIN_WALLED);
    // The first leg runs towards the corner, so the corner is its end 2. Seen along its direction
    // (-y) the right side is +z, the side of the second leg, which puts the fillet of 1.2 into the
    // inner corner.
    WLine a = wall(12.0, 0.0, 0.0, 0.0, 1.0);
    a.r_right2 = 1.2;
    s.add_line(a);
    s.add_line(wall(0.0, 0.0, 0.0, 7.0, 1.0));
    // The corner ends up at (3, -2), away from the origin about which the section is mirrored, so
    // the centroid has to change sign in both coordinates.
    s.move(3.0, -2.0);
    return s;
}

// An L-shaped solid outline.
SectionObject solid_l() {
    SectionObject s;
    s.init(SECTION_SOLID);
    const double p[6][2] = {{0, 0}, {10, 0}, {10, 2}, {3, 2}, {3, 8}, {0, 8}};
    // The index wraps so that the sixth line runs from (0, 8) back to (0, 0). Without it the
    // outline stays open and the values cannot be computed.
    for (int i = 0; i < 6; ++i)
        s.add_line(wall(p[i][0], p[i][1], p[(i + 1) % 6][0], p[(i + 1) % 6][1], 0.0));
    return s;
}

// Walks one handle through its whole life on a triangle. Success is 0, failure is negative, and
// adding a line returns the index of the new line, which is why the three additions expect 0, 1
// and 2.
TEST(TeqObjects, HandleLifecycleAndLineAccess) {
    // Only the difference to this count is checked at the end, so objects held elsewhere in the
    // process do not disturb the test.
    const int before = section_object_count();
    Handle h(TEQ_PRO_Create());
    ASSERT_GE(h.h, 0);
    EXPECT_EQ(TEQ_PRO_Init(h.h, 1), 0);
    EXPECT_EQ(TEQ_PRO_GetType(h.h), 1);
    EXPECT_EQ(TEQ_PRO_GetnWLine(h.h), 0);
    EXPECT_LT(TEQ_PRO_Calculate(h.h), 0);  // nothing to compute
    EXPECT_EQ(TEQ_PRO_AddWLine(h.h, wall(0, 0, 4, 0, 0)), 0);
    EXPECT_EQ(TEQ_PRO_AddWLine(h.h, wall(4, 0, 0, 3, 0)), 1);
    EXPECT_LT(TEQ_PRO_Calculate(h.h), 0);  // outline still open
    EXPECT_EQ(TEQ_PRO_AddWLine(h.h, wall(0, 3, 0, 0, 0)), 2);
    EXPECT_EQ(TEQ_PRO_Calculate(h.h), 0);
    // The triangle (0,0), (4,0), (0,3) has the area 4 * 3 / 2 = 6.
    EXPECT_NEAR(values_of(h.h).v[SV_AREA], 6.0, 1e-12);
    WLine l;
    EXPECT_EQ(TEQ_PRO_GetWLine(h.h, 1, l), 0);
    EXPECT_EQ(l.y1, 4.0);
    EXPECT_LT(TEQ_PRO_GetWLine(h.h, 3, l), 0);
    EXPECT_LT(TEQ_PRO_GetWLine(h.h, -1, l), 0);
    // Changing a line recomputes the values.
    EXPECT_EQ(TEQ_PRO_SetWLine(h.h, 1, wall(4, 0, 0, 6, 0)), 0);
    EXPECT_EQ(TEQ_PRO_SetWLine(h.h, 2, wall(0, 6, 0, 0, 0)), 0);
    EXPECT_NEAR(values_of(h.h).v[SV_AREA], 12.0, 1e-12);
    int group = -1, calc = -1;
    EXPECT_EQ(TEQ_PRO_SetWLineGroup(h.h, 2, 7), 0);
    EXPECT_EQ(TEQ_PRO_GetWLineGroup(h.h, 2, group), 0);
    EXPECT_EQ(group, 7);
    EXPECT_LT(TEQ_PRO_SetWLineGroup(h.h, 3, 7), 0);
    EXPECT_EQ(TEQ_PRO_SetCalcType(h.h, 4), 0);
    EXPECT_EQ(TEQ_PRO_GetCalcType(h.h, calc), 0);
    EXPECT_EQ(calc, 4);
    EXPECT_EQ(TEQ_PRO_GetnTqs(h.h), 1);
    EXPECT_EQ(TEQ_PRO_Delete(h.h), 0);
    // A deleted handle must be refused with a negative result, both by a second deletion and by a
    // query.
    EXPECT_LT(TEQ_PRO_Delete(h.h), 0);
    EXPECT_LT(TEQ_PRO_GetType(h.h), 0);
    // The object is already gone; this keeps the destructor from passing the stale handle on.
    h.h = -1;
    EXPECT_EQ(section_object_count(), before);
}

// How the values of a section must change under each operation, from the values before.
struct TransformRow {
    // Each row pairs an operation with its own check. Both are plain function pointers, so the
    // lambdas in the table must not capture anything; whatever else a check needs has to come from
    // globals.
    const char* name;
    void (*apply)(int handle);
    // Expected centroidal moments (Iz = int y2, Iy = int z2, Iyz) from the ones before.
    void (*expect)(const SectionValues& before, const SectionValues& after);
};

// Torsion, shear centre and warping of a solid outline come from a grid solution: they move a
// little when the outline moves against the grid. The position and warping tolerances are set
// per shape by the test below.
constexpr double kGridTolerance = 2e-3;
// The checks are reached through plain function pointers and cannot receive a tolerance as an
// argument. The test therefore writes both globals for each shape before it runs the check.
double g_position_tolerance = 1e-6;  // cm
double g_warping_tolerance = 1e-6;   // relative

// Takes the values before first and the values after second. The bound 1e-8 * (1 + |value|) is
// relative for large values and absolute near zero, so entries that vanish can still be compared.
void expect_same_moments(const SectionValues& b, const SectionValues& a) {
    for (int i : {SV_AREA, SV_IY, SV_IZ, SV_IYZ, SV_I1, SV_I2, SV_PHI, SV_IT_CELLS, SV_YMIN,
                  SV_YMAX, SV_ZMIN, SV_ZMAX})
        EXPECT_NEAR(a.v[i], b.v[i], 1e-8 * (1.0 + std::abs(b.v[i]))) << "index " << i;
    EXPECT_NEAR(a.v[SV_IT_OPEN], b.v[SV_IT_OPEN], kGridTolerance * b.v[SV_IT_OPEN]);
    EXPECT_NEAR(a.v[SV_YS], b.v[SV_YS], g_position_tolerance);
    EXPECT_NEAR(a.v[SV_ZS], b.v[SV_ZS], g_position_tolerance);
    // The added 1 keeps the bound usable when the warping constant is close to zero, as for an
    // angle whose two walls meet in one point.
    EXPECT_NEAR(a.v[SV_IW], b.v[SV_IW], g_warping_tolerance * (1.0 + b.v[SV_IW]));
}

const TransformRow kTransformRows[] = {
    {"move", [](int h) { TEQ_PRO_Move(h, 17.0, -4.5); },
     [](const SectionValues& b, const SectionValues& a) {
         // A translation changes only the centroid. The extents and the shear centre are measured
         // from the centroid, so they are expected to stay equal, while SV_YC and SV_ZC are in the
         // object's own coordinates and take the full shift.
         expect_same_moments(b, a);
         EXPECT_NEAR(a.v[SV_YC], b.v[SV_YC] + 17.0, 1e-9);
         EXPECT_NEAR(a.v[SV_ZC], b.v[SV_ZC] - 4.5, 1e-9);
     }},
    {"mirror z", [](int h) { TEQ_PRO_Mirror(h, 0); },
     [](const SectionValues& b, const SectionValues& a) {
         // Reversing z leaves the squares y2 and z2 alone but changes the sign of the product yz.
         // Iy and Iz therefore stay, while Iyz and the principal angle change sign.
         EXPECT_NEAR(a.v[SV_IY], b.v[SV_IY], 1e-8 * b.v[SV_IY]);
         EXPECT_NEAR(a.v[SV_IZ], b.v[SV_IZ], 1e-8 * b.v[SV_IZ]);
         EXPECT_NEAR(a.v[SV_IYZ], -b.v[SV_IYZ], 1e-8 * b.v[SV_IZ]);
         EXPECT_NEAR(a.v[SV_PHI], -b.v[SV_PHI], 1e-9);
         // The extents exchange their roles as well as their signs: a section reaching from -2 to
         // 5 reaches from -5 to 2 afterwards.
         EXPECT_NEAR(a.v[SV_ZMAX], -b.v[SV_ZMIN], 1e-9);
         EXPECT_NEAR(a.v[SV_ZC], -b.v[SV_ZC], 1e-9);
         EXPECT_NEAR(a.v[SV_ZS], -b.v[SV_ZS], g_position_tolerance);
         EXPECT_NEAR(a.v[SV_YS], b.v[SV_YS], g_position_tolerance);
         EXPECT_NEAR(a.v[SV_IT_OPEN], b.v[SV_IT_OPEN], kGridTolerance * b.v[SV_IT_OPEN]);
         EXPECT_NEAR(a.v[SV_IW], b.v[SV_IW], g_warping_tolerance * (1.0 + b.v[SV_IW]));
     }},
    {"mirror y", [](int h) { TEQ_PRO_Mirror(h, 1); },
     [](const SectionValues& b, const SectionValues& a) {
         EXPECT_NEAR(a.v[SV_IYZ], -b.v[SV_IYZ], 1e-8 * b.v[SV_IZ]);
         EXPECT_NEAR(a.v[SV_YMIN], -b.v[SV_YMAX], 1e-9);
         EXPECT_NEAR(a.v[SV_YC], -b.v[SV_YC], 1e-9);
         EXPECT_NEAR(a.v[SV_YS], -b.v[SV_YS], g_position_tolerance);
         // Compared as a sum, which no mirroring can change, so the check does not depend on which
         // principal moment is listed first.
         EXPECT_NEAR(a.v[SV_I1] + a.v[SV_I2], b.v[SV_I1] + b.v[SV_I2], 1e-8 * b.v[SV_IZ]);
         EXPECT_NEAR(a.v[SV_AREA], b.v[SV_AREA], 1e-9);
     }},
    {"mirror both", [](int h) { TEQ_PRO_Mirror(h, 2); },
     [](const SectionValues& b, const SectionValues& a) {
         // Mirroring both axes is a half turn: the two sign changes of Iyz cancel, and only
         // positions and extents differ. The lambda undoes the half turn on a copy of the new
         // values so that the common check can be used. Extents of -5 and 2 are swapped to 2 and
         // -5, then negated to -2 and 5, the ones before.
         expect_same_moments(b, SectionValues{[&] {
                                 SectionValues m = a;
                                 for (int i : {SV_YS, SV_ZS}) m.v[i] = -m.v[i];
                                 std::swap(m.v[SV_YMIN], m.v[SV_YMAX]);
                                 std::swap(m.v[SV_ZMIN], m.v[SV_ZMAX]);
                                 for (int i : {SV_YMIN, SV_YMAX, SV_ZMIN, SV_ZMAX})
                                     m.v[i] = -m.v[i];
                                 return m;
                             }()});
     }},
    {"turn 30 degrees", [](int h) { TEQEXT_Transform(h, 0, kPiTeq / 6.0); },
     [](const SectionValues& b, const SectionValues& a) {
         // y' = c y - s z, z' = s y + c z.
         const double c = std::cos(kPiTeq / 6.0), s = std::sin(kPiTeq / 6.0);
         // These three follow from putting y' and z' into the integrals of y'2, z'2 and y'z'. The
         // mixed term 2 s c Iyz enters Iz and Iy with opposite signs, so their sum stays the same.
         const double iz = c * c * b.v[SV_IZ] - 2 * s * c * b.v[SV_IYZ] + s * s * b.v[SV_IY];
         const double iy = s * s * b.v[SV_IZ] + 2 * s * c * b.v[SV_IYZ] + c * c * b.v[SV_IY];
         const double iyz = s * c * (b.v[SV_IZ] - b.v[SV_IY]) + (c * c - s * s) * b.v[SV_IYZ];
         EXPECT_NEAR(a.v[SV_IZ], iz, 1e-8 * b.v[SV_IY]);
         EXPECT_NEAR(a.v[SV_IY], iy, 1e-8 * b.v[SV_IY]);
         EXPECT_NEAR(a.v[SV_IYZ], iyz, 1e-8 * b.v[SV_IY]);
         // Principal moments stay, the axes turn with the section.
         EXPECT_NEAR(std::max(a.v[SV_I1], a.v[SV_I2]), std::max(b.v[SV_I1], b.v[SV_I2]),
                     1e-8 * b.v[SV_IY]);
         EXPECT_NEAR(std::min(a.v[SV_I1], a.v[SV_I2]), std::min(b.v[SV_I1], b.v[SV_I2]),
                     1e-8 * b.v[SV_IY]);
         double dphi = a.v[SV_PHI] - b.v[SV_PHI] - kPiTeq / 6.0;
         // Principal axes are only determined up to quarter turns, so the nearest multiple of pi/2
         // is removed. For example, an angle of 0.9 turned by 0.5236 gives 1.4236; if -0.1472 is
         // reported instead, the difference is -1.5708, one quarter turn, and the remainder is 0.
         dphi -= kPiTeq / 2.0 * std::round(dphi / (kPiTeq / 2.0));
         EXPECT_NEAR(dphi, 0.0, 1e-9);
         EXPECT_NEAR(a.v[SV_IT_OPEN] + a.v[SV_IT_CELLS], b.v[SV_IT_OPEN] + b.v[SV_IT_CELLS],
                     kGridTolerance * (b.v[SV_IT_OPEN] + b.v[SV_IT_CELLS]));
         EXPECT_NEAR(a.v[SV_IW], b.v[SV_IW], g_warping_tolerance * (1.0 + b.v[SV_IW]));
         // The shear centre is a vector from the centroid, so it turns with the section without
         // any share from the centroid's own position.
         const double ys = c * b.v[SV_YS] - s * b.v[SV_ZS];
         const double zs = s * b.v[SV_YS] + c * b.v[SV_ZS];
         EXPECT_NEAR(a.v[SV_YS], ys, g_position_tolerance);
         EXPECT_NEAR(a.v[SV_ZS], zs, g_position_tolerance);
     }},
};

TEST(TeqObjects, ValuesFollowMoveMirrorAndRotation) {
    for (const SectionObject& shape : {angle_section(), solid_l()}) {
        for (const auto& row : kTransformRows) {
            SCOPED_TRACE(std::string(row.name) +
                         (shape.kind == SECTION_SOLID ? " solid" : " thin-walled"));
            const bool grid = shape.kind == SECTION_SOLID;
            // Must be set before the row's check runs. The solid shape gets 0.02 cm and 2 %
            // because its shear centre and warping come from the grid solution; the thin-walled
            // one is held to 1e-6.
            g_position_tolerance = grid ? 0.02 : 1e-6;  // the solid L is 10 x 8 cm
            g_warping_tolerance = grid ? 0.02 : 1e-6;
            // A new object for each row, so every operation starts from the same untouched shape
            // and errors do not add up over the table.
            Handle h(section_object_add(shape));
            const SectionValues before = values_of(h.h);
            // With Iyz = 0 the sign checks of the mirror rows would pass even if mirroring did
            // nothing to it, so the shape must have a clear product of inertia.
            ASSERT_GT(std::abs(before.v[SV_IYZ]), 1.0);  // the shape has no symmetry
            row.apply(h.h);
            ASSERT_EQ(TEQ_PRO_Calculate(h.h), 0);
            row.expect(before, values_of(h.h));
        }
    }
}

// The object with its own lines' values as published values.
SectionObject with_own_values(SectionObject s) {
    // Computes the lines' values and stores them on the same object, still in its original
    // position. Any later operation then has to carry the published numbers along as it does the
    // lines, or the two drift apart.
    SectionResults r;
    EXPECT_TRUE(compute_section(s, r));
    const SectionValues& v = r.values;
    PublishedValues p;
    p.area = v.v[SV_AREA];
    p.iy = v.v[SV_IY];
    p.iz = v.v[SV_IZ];
    p.iyz = v.v[SV_IYZ];
    // There is one published torsion constant, while computed results keep the open and the cell
    // part apart; the sum is what both forms have in common.
    p.it = v.v[SV_IT_OPEN] + v.v[SV_IT_CELLS];
    p.iw = v.v[SV_IW];
    s.published = p;
    return s;
}

// Published values are given in the object's axes: mirrored and turned with the object they must
// stay equal to the values its transformed lines give.
TEST(PublishedValues, MirrorAndTurnWithTheLines) {
    const struct {
        const char* name;
        std::function<void(int)> apply;
    } rows[] = {
        {"mirror z", [](int h) { TEQ_PRO_Mirror(h, 0); }},
        {"mirror y", [](int h) { TEQ_PRO_Mirror(h, 1); }},
        {"mirror both", [](int h) { TEQ_PRO_Mirror(h, 2); }},
        {"turned", [](int h) { TEQEXT_Transform(h, 0, 0.7); }},
        {"moved, mirrored, turned back",
         [](int h) {
             TEQ_PRO_Move(h, 4.0, -1.0);
             TEQ_PRO_Mirror(h, 1);
             TEQEXT_Transform(h, 0, -2.3);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Two twins undergo the same operation: one answers from its published values, the other
        // from its lines. The second is the reference, so no expected numbers need to be written
        // down here.
        Handle published(section_object_add(with_own_values(angle_section())));
        Handle lines(section_object_add(angle_section()));
        row.apply(published.h);
        row.apply(lines.h);
        const SectionValues a = values_of(published.h), b = values_of(lines.h);
        // The sum of the principal moments is positive and unchanged by mirroring and turning. It
        // gives a sound scale even for Iyz, which can come close to zero.
        const double scale = b.v[SV_I1] + b.v[SV_I2];
        for (int i : {SV_IY, SV_IZ, SV_IYZ, SV_I1, SV_I2})
            EXPECT_NEAR(a.v[i], b.v[i], 1e-9 * scale) << "value " << i;
        EXPECT_NEAR(a.v[SV_PHI], b.v[SV_PHI], 1e-9);
        EXPECT_NEAR(a.v[SV_AREA], b.v[SV_AREA], 1e-12 * b.v[SV_AREA]);
        // Only the sums are compared, because a published torsion constant is reported wholly in
        // the open part.
        EXPECT_NEAR(a.v[SV_IT_OPEN] + a.v[SV_IT_CELLS], b.v[SV_IT_OPEN] + b.v[SV_IT_CELLS],
                    1e-12 * b.v[SV_IT_OPEN]);
        EXPECT_NEAR(a.v[SV_IW], b.v[SV_IW], 1e-9 * (1 + b.v[SV_IW]));
    }
    // Two of them back to back: the pair's published values are those its lines give.
    SectionResults a, b;
    ASSERT_TRUE(compute_section(make_double(with_own_values(angle_section())), a));
    ASSERT_TRUE(compute_section(make_double(angle_section()), b));
    const double scale = b.values.v[SV_I1] + b.values.v[SV_I2];
    for (int i : {SV_AREA, SV_IY, SV_IZ, SV_IYZ, SV_I1, SV_I2})
        EXPECT_NEAR(a.values.v[i], b.values.v[i], 1e-9 * scale) << "doubled, value " << i;
    EXPECT_NEAR(a.values.v[SV_IT_OPEN] + a.values.v[SV_IT_CELLS],
                b.values.v[SV_IT_OPEN] + b.values.v[SV_IT_CELLS], 1e-9 * b.values.v[SV_IT_OPEN]);
}

TEST(PublishedValues, StandForTheLinesUntilTheShapeChanges) {
    SectionObject s = angle_section();
    PublishedValues p;
    // Neither value can come from the lines: the legs of 12 x 1 and 7 x 1 give an area of roughly
    // 19. Finding 99 in the results proves that the published value was used. The fields left
    // empty must be filled from the lines.
    p.area = 99.0;
    p.it = 7.0;
    s.published = p;
    Handle h(section_object_add(s));
    Handle plain(section_object_add(angle_section()));
    const SectionValues lines = values_of(plain.h);
    SectionValues v = values_of(h.h);
    EXPECT_EQ(v.v[SV_AREA], 99.0);
    EXPECT_EQ(v.v[SV_IT_OPEN], 7.0);
    EXPECT_EQ(v.v[SV_IT_CELLS], 0.0);
    EXPECT_EQ(v.v[SV_IY], lines.v[SV_IY]);  // not published: from the lines

    // A half and edited lines are other shapes: the lines decide again.
    EXPECT_FALSE(make_half(s).published.has_value());
    WLine l;
    ASSERT_EQ(TEQ_PRO_GetWLine(h.h, 0, l), 0);
    // The line is written back unchanged. Setting a line drops the published values regardless of
    // whether its content differs, so the area returns to the one of the plain angle.
    ASSERT_EQ(TEQ_PRO_SetWLine(h.h, 0, l), 0);
    v = values_of(h.h);
    EXPECT_EQ(v.v[SV_AREA], lines.v[SV_AREA]);
    EXPECT_EQ(v.v[SV_IT_OPEN], lines.v[SV_IT_OPEN]);
}

TEST(TeqObjects, CloneIsIndependent) {
    Handle a(section_object_add(angle_section()));
    Handle b(TEQEXT_Clone(a.h));
    ASSERT_GE(b.h, 0);
    EXPECT_NE(a.h, b.h);
    TEQ_PRO_Move(b.h, 5.0, 0.0);
    // The centroids start out equal, so a difference of exactly 5 shows that the clone moved and
    // the original did not.
    EXPECT_NEAR(values_of(b.h).v[SV_YC] - values_of(a.h).v[SV_YC], 5.0, 1e-9);
    EXPECT_LT(TEQEXT_Transform(a.h, 1, 0.5), 0);
    EXPECT_LT(TEQEXT_Clone(-3), 0);
}

// The z coordinates of flanges and web depend linearly on the height, so interpolating the lines
// halfway between 20 and 40 gives exactly the lines of the 30 cm section. That is why all values,
// not only the area, can be held to 1e-9.
TEST(TeqHaunch, InterpolationGivesEndsAndMiddle) {
    // A welded I whose height grows from 20 to 40 cm: the middle is the 30 cm section.
    Handle s(section_object_add(make_welded_i(12.0, 1.0, 12.0, 1.0, 20.0, 0.6)));
    Handle e(section_object_add(make_welded_i(12.0, 1.0, 12.0, 1.0, 40.0, 0.6)));
    Handle m(section_object_add(make_welded_i(12.0, 1.0, 12.0, 1.0, 30.0, 0.6)));
    const struct {
        double t;
        int reference;
    } rows[] = {{0.0, s.h}, {0.5, m.h}, {1.0, e.h}};
    for (const auto& row : rows) {
        Handle x(TEQEXT_Interpolate(s.h, e.h, row.t));
        ASSERT_GE(x.h, 0);
        const SectionValues got = values_of(x.h);
        const SectionValues want = values_of(row.reference);
        for (int i = 0; i < SV_COUNT; ++i)
            EXPECT_NEAR(got.v[i], want.v[i], 1e-9 * (1.0 + std::abs(want.v[i])))
                << "t " << row.t << " index " << i;
    }
    // Different line counts cannot be interpolated.
    Handle r(section_object_add(make_solid_rectangle(10.0, 20.0)));
    EXPECT_LT(TEQEXT_Interpolate(s.h, r.h, 0.5), 0);
}

class MapSource : public SectionSource {
  public:
    // The keys begin with a backslash although the tests open sections by the bare name: the path
    // handed to load carries that prefix.
    std::map<std::string, SectionObject> sections;
    bool load(int db, std::string_view path, SectionObject& out) override {
        // Knows only database 3, so a call with another number fails even for a stored name. On
        // failure the output object is left alone.
        if (db != 3) return false;
        const auto it = sections.find(std::string(path));
        if (it == sections.end()) return false;
        out = it->second;
        return true;
    }
};

// Removes the source also when an ASSERT leaves the test early. It has to be declared after the
// source it points to, so that it is destroyed first and the pointer does not outlive the object.
struct SourceGuard {
    explicit SourceGuard(SectionSource* s) { set_section_source(s); }
    ~SourceGuard() { set_section_source(nullptr); }
};

TEST(TeqOpen, OpensConstantMirroredTurnedAndHaunchedSections) {
    MapSource source;
    SectionObject rect = make_solid_rectangle(20.0, 40.0);
    rect.move(7.0, 3.0);
    source.sections["\\B1/B2= 200x400"] = rect;
    source.sections["\\L"] = angle_section();
    SourceGuard guard(&source);
    int start = 0, end = 0;

    // The result counts the sections opened: 0 for none, 1 for a constant section and 2 for a
    // haunch with a start and an end. Handles that are not delivered are set to -1.
    EXPECT_EQ(TEQEXT_OpenSection(3, "missing", 0, 0.0, nullptr, start, end), 0);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(TEQEXT_OpenSection(4, "B1/B2= 200x400", 0, 0.0, nullptr, start, end), 0);

    // Constant: centred on its centroid.
    ASSERT_EQ(TEQEXT_OpenSection(3, "B1/B2= 200x400", 0, 0.0, nullptr, start, end), 1);
    EXPECT_EQ(end, -1);
    {
        // Takes ownership at once, because the next opening writes a new handle into the same
        // variable. The rectangle was stored with its centre at (7, 3), so a centroid of 0 shows
        // that opening moved it.
        Handle h(start);
        const SectionValues v = values_of(h.h);
        EXPECT_NEAR(v.v[SV_YC], 0.0, 1e-12);
        EXPECT_NEAR(v.v[SV_IY], 20.0 * 64000.0 / 12.0, 1e-6);
        double angle = 1.0;
        EXPECT_EQ(TEQEXT_GetInfo(h.h, angle), TYPE_SOLID_RECTANGLE);
        EXPECT_NEAR(angle, 0.0, 1e-12);
    }
    // Turned by 90 degrees: the moments exchange.
    ASSERT_EQ(TEQEXT_OpenSection(3, "B1/B2= 200x400", 0, kPiTeq / 2.0, nullptr, start, end), 1);
    {
        Handle h(start);
        const SectionValues v = values_of(h.h);
        // Turned by 90 degrees, the 40 cm side lies along y: Iz becomes 20 * 40^3 / 12 = 106667
        // and Iy becomes 40 * 20^3 / 12 = 26667 cm4.
        EXPECT_NEAR(v.v[SV_IZ], 20.0 * 64000.0 / 12.0, 1e-6);
        EXPECT_NEAR(v.v[SV_IY], 40.0 * 8000.0 / 12.0, 1e-6);
        SqsRecord sqs;
        ASSERT_EQ(TEQ_PRO_GetResultSqs(h.h, sqs), 0);
        EXPECT_NEAR(sqs.web_width, 40.0, 1e-9);
        EXPECT_NEAR(sqs.web_height, 20.0, 1e-9);
    }
    // Mirror codes: 1 mirrors z, 2 mirrors y, 3 both; a single mirror turns the product's sign.
    for (int mirr : {1, 2, 3}) {
        // These codes are one higher than those of TEQ_PRO_Mirror, where 0 mirrors z, 1 mirrors y
        // and 2 both. With 3 the two sign changes of Iyz cancel, so its original sign is expected.
        ASSERT_EQ(TEQEXT_OpenSection(3, "L", mirr, 0.0, nullptr, start, end), 1);
        Handle h(start);
        Handle plain(section_object_add(angle_section()));
        EXPECT_NEAR(values_of(h.h).v[SV_IYZ],
                    (mirr == 3 ? 1.0 : -1.0) * values_of(plain.h).v[SV_IYZ], 1e-8)
            << "mirr " << mirr;
    }
    // Haunch: z stretched by 1 at the start and 2 at the end over the whole range.
    const double fv[8] = {0.0, 0.0, 1.0, 2.0, 0.0, 0.0, 0.0, 0.0};
    ASSERT_EQ(TEQEXT_OpenSection(3, "B1/B2= 200x400", 0, 0.0, fv, start, end), 2);
    Handle hs(start), he(end);
    // The start keeps 20 x 40 = 800 cm2 and the end has 20 x 80 = 1600 cm2; the zeros at the front
    // of the array leave the width alone. Halfway the height is (40 + 80) / 2 = 60 cm, from which
    // the moment of inertia below follows.
    EXPECT_NEAR(values_of(hs.h).v[SV_AREA], 800.0, 1e-9);
    EXPECT_NEAR(values_of(he.h).v[SV_AREA], 1600.0, 1e-9);
    Handle mid(TEQEXT_Interpolate(hs.h, he.h, 0.5));
    EXPECT_NEAR(values_of(mid.h).v[SV_IY], 20.0 * std::pow(60.0, 3) / 12.0, 1e-6);
    // A zone: only the middle half of the height stretches, the rest moves with the faces.
    const double zone[8] = {1.0, 1.0, 1.0, 3.0, 0.0, 0.0, 0.25, 0.25};
    SectionObject ibeam = make_welded_i(10.0, 1.0, 10.0, 1.0, 20.0, 0.5);
    source.sections["\\I"] = ibeam;
    ASSERT_EQ(TEQEXT_OpenSection(3, "I", 0, 0.0, zone, start, end), 2);
    Handle zs(start), ze(end);
    // The flanges lie outside the zone and keep their thickness; the total height is 3 x 20.
    const SectionValues ve = values_of(ze.h);
    EXPECT_NEAR(ve.v[SV_ZMAX] - ve.v[SV_ZMIN], 60.0, 1e-9);
    Handle reference(section_object_add(make_welded_i(10.0, 1.0, 10.0, 1.0, 60.0, 0.5)));
    EXPECT_NEAR(ve.v[SV_IY], values_of(reference.h).v[SV_IY], 1e-6);
}

// Stands in for the user: answer plays OK or Cancel, and the seen_ fields keep what the library
// passed on, so that the test can check that arguments arrive unchanged.
class ScriptedDialogs : public SectionDialogs {
  public:
    bool answer = true;
    std::string seen_name;
    int seen_flags = 0;
    bool seen_read_only = false;
    bool pick_profile(int db, std::string& name, SectionObject& section) override {
        if (!answer) return false;
        name = "IPE 200";
        section = make_rolled_i(20.0, 10.0, 0.56, 0.85, 1.2);
        // The outputs are already filled at this point, so a refusal for another database still
        // leaves a name and a section behind; the result alone decides whether they count.
        return db == 1;
    }
    bool edit_section(int, std::string_view name, int flags, bool read_only, void*,
                      void*) override {
        seen_name = std::string(name);
        seen_flags = flags;
        seen_read_only = read_only;
        return answer;
    }
    bool edit_values(int, std::string_view, bool read_only, double values[8], void*,
                     void*) override {
        seen_read_only = read_only;
        // Written regardless of answer and read_only. This lets the test prove that the library
        // shields the caller's array in both the cancelled and the read-only case.
        values[3] = 2.5;
        return answer;
    }
};

TEST(TeqDialogs, AnswersComeFromTheInstalledDialogs) {
    Handle h(TEQ_PRO_Create());
    std::string name = "old";
    double fv[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    // Without dialogs everything counts as cancelled.
    EXPECT_LT(TEQ_DB_ProjectDialog(1, h.h, 0, name, 0), 0);
    EXPECT_EQ(TEQEXT_EditDialog(1, "x", 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(TEQEXT_EditValuesDialog(1, "x", 0, fv, nullptr, nullptr), 0);

    ScriptedDialogs dialogs;
    set_section_dialogs(&dialogs);
    ASSERT_EQ(TEQ_DB_ProjectDialog(1, h.h, 0, name, 0), 0);
    EXPECT_EQ(name, "IPE 200");
    EXPECT_EQ(TEQ_PRO_GetnWLine(h.h), 3);
    EXPECT_EQ(TEQEXT_EditDialog(1, "BT 100", 0x40000001, 1, nullptr, nullptr), 1);
    EXPECT_EQ(dialogs.seen_name, "BT 100");
    EXPECT_EQ(dialogs.seen_flags, 0x40000001);
    EXPECT_TRUE(dialogs.seen_read_only);
    // Read-only: the dialog may show changes, the values stay.
    EXPECT_EQ(TEQEXT_EditValuesDialog(1, "x", 1, fv, nullptr, nullptr), 1);
    EXPECT_EQ(fv[3], 1.0);
    EXPECT_EQ(TEQEXT_EditValuesDialog(1, "x", 0, fv, nullptr, nullptr), 1);
    EXPECT_EQ(fv[3], 2.5);
    dialogs.answer = false;
    // The accepted call before left 2.5 here. The value is reset so that a change made by the
    // cancelled call would be noticed.
    fv[3] = 1.0;
    EXPECT_EQ(TEQEXT_EditValuesDialog(1, "x", 0, fv, nullptr, nullptr), 0);
    EXPECT_EQ(fv[3], 1.0);
    name = "kept";
    EXPECT_LT(TEQ_DB_ProjectDialog(1, h.h, 0, name, 0), 0);
    EXPECT_EQ(name, "kept");
    set_section_dialogs(nullptr);
}

TEST(TeqRecords, PartialElementsServeTheBendingStressFormula) {
    // The partial-element design takes sigma = N/A + My kMy + Mz kMz with
    // D = T13 T14 - T16^2, kMy = (E7 T13 - E5 T16) / D, kMz = (E7 T16 - E5 T14) / D, which must
    // equal the bending stress of the rotated rectangle at each corner.
    Handle h(section_object_add(make_solid_rectangle(20.0, 40.0)));
    // Turning by 0.4 makes Iyz differ from zero; in the upright position the coupling terms would
    // vanish and a wrong sign in them would not show.
    TEQEXT_Transform(h.h, 0, 0.4);
    SectionValues t = values_of(h.h);
    const int n = TEQ_PRO_GetnTqe(h.h, 0);
    ASSERT_EQ(n, 4);
    const double d = t.v[SV_IZ] * t.v[SV_IY] - t.v[SV_IYZ] * t.v[SV_IYZ];
    for (int i = 0; i < n; ++i) {
        TqeRecord e;
        ASSERT_EQ(TEQ_PRO_GetResultTqe(h.h, 0, i, e), 0);
        EXPECT_EQ(e.kind, 0);
        EXPECT_NEAR(e.length, i % 2 == 0 ? 20.0 : 40.0, 1e-9);
        const double k_my = (e.z1 * t.v[SV_IZ] - e.y1 * t.v[SV_IYZ]) / d;
        // A moment about the principal axis 1 gives sigma = M * (distance from axis 1) / I1.
        const double c = std::cos(t.v[SV_PHI]), s = std::sin(t.v[SV_PHI]);
        // The coordinate along principal axis 2, whose direction is (-s, c). If axis 1 runs along
        // the 20 cm side, the corners lie 20 cm from it and the stress per unit moment is 20 /
        // 106667 = 1.875e-4 in size.
        const double dist1 = -s * e.y1 + c * e.z1;
        const double my = c, mz = s;  // unit moment about axis 1 in y/z components
        const double k_mz = (e.z1 * t.v[SV_IYZ] - e.y1 * t.v[SV_IY]) / d;
        EXPECT_NEAR(my * k_my + mz * k_mz, dist1 / t.v[SV_I1], 1e-12) << i;
    }
    TqeRecord e;
    // The four parts have the indices 0 to 3, so 4 is just past the end. The next call keeps a
    // valid part index and fails on its second argument.
    EXPECT_LT(TEQ_PRO_GetResultTqe(h.h, 0, 4, e), 0);
    EXPECT_LT(TEQ_PRO_GetResultTqe(h.h, 1, 0, e), 0);
}

TEST(TeqRecords, WallPiecesBetweenJunctionsAreThePartialElements) {
    // Each IPE: both flanges split where the web meets them, and the web; two connections.
    Handle h(section_object_add(make_double(make_rolled_i(20.0, 10.0, 0.56, 0.85, 1.2))));
    ASSERT_EQ(TEQ_PRO_GetnTqe(h.h, 0), 12);
    int connections = 0, flange_halves = 0;
    for (int i = 0; i < 12; ++i) {
        TqeRecord e;
        ASSERT_EQ(TEQ_PRO_GetResultTqe(h.h, 0, i, e), 0);
        if (e.kind == 1) {
            ++connections;
            // The copies stand 5.85 cm from the axis and their flanges reach 5 cm towards it. This
            // leaves 0.85 cm on each side, a gap of 1.7 cm that the connection bridges.
            EXPECT_NEAR(e.length, 2 * 0.85, 1e-12);
        } else if (std::abs(e.length - 5.0) < 1e-12) {
            ++flange_halves;
        }
    }
    EXPECT_EQ(connections, 2);
    EXPECT_EQ(flange_halves, 8);
    // A null buffer asks only for the number of points, so that the caller can allocate before the
    // second call fills them. The connections add no outline, which leaves the six walls.
    const int n = TEQ_PRO_GetDrawingPointsEx(h.h, -1, 3, nullptr);
    ASSERT_EQ(n, 6 * 4);  // one quadrilateral per wall
    std::vector<OutlinePoint> pts(static_cast<std::size_t>(n));
    EXPECT_EQ(TEQ_PRO_GetDrawingPointsEx(h.h, -1, 3, pts.data()), n);
    // Pen 0 starts a new figure and 1 continues it; point 4 is therefore the first corner of the
    // second wall.
    EXPECT_EQ(pts[0].pen, 0.0);
    EXPECT_EQ(pts[1].pen, 1.0);
    EXPECT_EQ(pts[4].pen, 0.0);
    EXPECT_LT(TEQ_PRO_GetDrawingPointsEx(h.h, 0, 3, nullptr), 0);
}

TEST(Shapes, DoubleAndHalfProfilesAgreeWithHandValues) {
    const SectionObject ipe = make_rolled_i(20.0, 10.0, 0.56, 0.85, 1.2);
    Handle single(section_object_add(ipe));
    Handle twice(section_object_add(make_double(ipe)));
    Handle half(section_object_add(make_half(ipe)));
    const SectionValues s = values_of(single.h);
    const SectionValues d = values_of(twice.h);
    // Each copy moves by tmax - ymin = 0.85 + 5 in y.
    const double shift = 0.85 + 5.0;
    EXPECT_NEAR(d.v[SV_AREA], 2 * s.v[SV_AREA], 1e-9);
    // The copies move along y only, so the moment about the y-directed axis simply doubles. The
    // other one gains the area times the square of the shift for each copy.
    EXPECT_NEAR(d.v[SV_I1], 2 * s.v[SV_I1], 1e-6);
    EXPECT_NEAR(d.v[SV_I2], 2 * (s.v[SV_I2] + s.v[SV_AREA] * shift * shift), 1e-6);
    EXPECT_NEAR(d.v[SV_YS], 0.0, 1e-9);
    EXPECT_NEAR(d.v[SV_ZS], 0.0, 1e-9);
    const SectionValues h = values_of(half.h);
    EXPECT_NEAR(h.v[SV_AREA] / (s.v[SV_AREA] / 2.0), 1.0, 0.02);
    // ZMAX counts from the centroid, so adding ZC gives the upper edge in the object's
    // coordinates. It is 0: the half keeps the lower part of the I, cut at mid-height.
    EXPECT_NEAR(h.v[SV_ZMAX] + h.v[SV_ZC], 0.0, 1e-9);
    // A T: its shear centre lies where flange and web meet.
    EXPECT_NEAR(h.v[SV_ZS] + h.v[SV_ZC], -(10.0 - 0.425), 1e-6);
    // Flange and web of a T meet in one point, the shear centre, so the mid-line model has no
    // warping resistance.
    EXPECT_NEAR(h.v[SV_IW], 0.0, 1e-6);
}

TEST(SectionBytes, RoundTripAndDamagedBytes) {
    SectionObject s = angle_section();
    // Values other than the defaults, so that a field lost on the way through the bytes would be
    // noticed.
    s.calc_type = 3;
    s.groups[1] = 9;
    const auto bytes = s.serialise();
    const auto back = SectionObject::deserialise(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->kind, s.kind);
    EXPECT_EQ(back->calc_type, 3);
    EXPECT_EQ(back->groups, s.groups);
    ASSERT_EQ(back->lines.size(), s.lines.size());
    // Compared byte for byte: the coordinates must come back bit-identical, not just close.
    EXPECT_EQ(std::memcmp(back->lines.data(), s.lines.data(), s.lines.size() * sizeof(WLine)), 0);

    auto shortened = bytes;
    shortened.pop_back();
    EXPECT_FALSE(SectionObject::deserialise(shortened).has_value());
    auto wrong_magic = bytes;
    wrong_magic[0] = std::byte{'X'};
    EXPECT_FALSE(SectionObject::deserialise(wrong_magic).has_value());
    auto huge_count = bytes;
    // The topmost byte of the line count, which becomes far larger than the remaining bytes can
    // hold. The count must be checked against the length before any lines are read.
    huge_count[19] = std::byte{0x7f};
    EXPECT_FALSE(SectionObject::deserialise(huge_count).has_value());
    auto bad_kind = bytes;
    bad_kind[8] = std::byte{5};
    EXPECT_FALSE(SectionObject::deserialise(bad_kind).has_value());
    auto not_a_number = bytes;
    for (int i = 0; i < 8; ++i)
        not_a_number[20 + 8 + static_cast<std::size_t>(i)] = std::byte{0xff};
    EXPECT_FALSE(SectionObject::deserialise(not_a_number).has_value());
    EXPECT_FALSE(SectionObject::deserialise({}).has_value());

    // An object without published values keeps the first layout, which older readers know.
    EXPECT_EQ(bytes[4], std::byte{1});
    SectionObject p = s;
    p.published = PublishedValues{};
    p.published->area = 19.2;
    p.published->it = 6.97;
    const auto with = p.serialise();
    EXPECT_EQ(with[4], std::byte{2});
    // The second layout appends a 4-byte mask and room for six doubles, 52 bytes in all. All six
    // are stored even though only the area and the torsion constant are set here; the mask tells
    // which count.
    ASSERT_EQ(with.size(), bytes.size() + 4 + 6 * 8);
    const auto read = SectionObject::deserialise(with);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->published, p.published);
    EXPECT_EQ(read->lines.size(), s.lines.size());
    auto cut = with;
    cut.resize(bytes.size());  // the second layout without its values
    EXPECT_FALSE(SectionObject::deserialise(cut).has_value());
    auto bad_mask = with;
    // Six values use the mask bits 0 to 5. 0x40 sets bit 6, which belongs to no value and must
    // lead to rejection.
    bad_mask[bytes.size()] = std::byte{0x40};
    EXPECT_FALSE(SectionObject::deserialise(bad_mask).has_value());
    auto bad_value = with;
    for (int i = 0; i < 8; ++i)
        bad_value[bytes.size() + 4 + static_cast<std::size_t>(i)] = std::byte{0xff};
    EXPECT_FALSE(SectionObject::deserialise(bad_value).has_value());
}

TEST(TeqObjects, TypeCodesOfTheShapesAndTheirNames) {
    const struct {
        SectionObject shape;
        int code;
        const char* name;
    } rows[] = {
        {make_rolled_i(20.0, 10.0, 0.56, 0.85, 1.2), TYPE_THIN_WALLED, "Dünnwandig"},
        {make_solid_rectangle(30.0, 50.0), TYPE_SOLID_RECTANGLE, "Rechteck"},
        {make_ellipse(10.0, 10.0, 0.0), TYPE_SOLID_CIRCLE, "Kreis"},
        {make_ellipse(10.0, 6.0, 0.0), TYPE_SOLID, "Vollquerschnitt"},
    };
    for (const auto& row : rows) {
        Handle h(section_object_add(row.shape));
        double angle = 1.0;
        EXPECT_EQ(TEQEXT_GetInfo(h.h, angle), row.code);
        EXPECT_EQ(angle, 0.0);
        // The hundreds of a type code follow from the kind of section: kind 0 gives 100 and kind 1
        // gives 200, with the last digits naming the special shape. A rectangle's 206 is thus
        // reduced to 200 before comparing.
        EXPECT_EQ(TEQ_PRO_GetType(h.h) * 100 + 100, row.code / 100 * 100);
        std::string name;
        EXPECT_EQ(TEQEXT_GetTypeName(row.code, name), 0);
        EXPECT_EQ(name, row.name);
        char fixed[32];
        // Filled with a visible character so that a missing terminator would make the comparison
        // fail instead of passing on leftover zeros.
        std::memset(fixed, 'x', sizeof fixed);
        EXPECT_EQ(TEQEXT_GetTypeName(row.code, fixed), 0);
        EXPECT_STREQ(fixed, row.name);
    }
    char fixed[32];
    std::memset(fixed, 'x', sizeof fixed);
    EXPECT_LT(TEQEXT_GetTypeName(999, fixed), 0);
    EXPECT_STREQ(fixed, "") << "terminated also for an unknown code";
    std::string name = "x";
    EXPECT_EQ(TEQEXT_TypeText(300, name), 0);
    EXPECT_EQ(name, "Statische Werte");
    EXPECT_LT(TEQEXT_GetTypeName(999, name), 0);
    EXPECT_TRUE(name.empty());
    // A turned rectangle reports the angle of its side nearest to y as the design axis m.
    Handle turned(section_object_add(make_solid_rectangle(30.0, 50.0)));
    TEQEXT_Transform(turned.h, 0, 1.2);
    double angle = 0.0;
    EXPECT_EQ(TEQEXT_GetInfo(turned.h, angle), TYPE_SOLID_RECTANGLE);
    // The 30 cm side lies at 1.2 rad and the 50 cm side at 1.2 - pi/2 = -0.371, which is nearer to
    // the y axis. The design axis therefore follows the longer side, and the web width below is
    // 50.
    EXPECT_NEAR(angle, 1.2 - kPiTeq / 2.0, 1e-9);
    SqsRecord sqs;
    ASSERT_EQ(TEQ_PRO_GetResultSqs(turned.h, sqs), 0);
    EXPECT_NEAR(sqs.web_width, 50.0, 1e-9);  // the side along m
    EXPECT_NEAR(sqs.web_height, 30.0, 1e-9);
}

TEST(Shapes, ParametricShapesHaveTheirLineLayout) {
    // Hollow rectangle 200 x 100 x 8 with radii 1.6 / 0.8: mid-thickness corners (+-4.6, +-9.6),
    // drawn bottom, right, top, left.
    const SectionObject msh = make_hollow_rectangle(20.0, 10.0, 0.8, 1.6, 0.8);
    ASSERT_EQ(msh.kind, SECTION_THIN_WALLED);
    ASSERT_EQ(msh.lines.size(), 4u);
    const double corners[4][4] = {{-4.6, -9.6, 4.6, -9.6},
                                  {4.6, -9.6, 4.6, 9.6},
                                  {4.6, 9.6, -4.6, 9.6},
                                  {-4.6, 9.6, -4.6, -9.6}};
    for (std::size_t i = 0; i < 4; ++i) {
        const WLine& l = msh.lines[i];
        EXPECT_NEAR(l.y1, corners[i][0], 1e-12);
        EXPECT_NEAR(l.z1, corners[i][1], 1e-12);
        EXPECT_NEAR(l.y2, corners[i][2], 1e-12);
        EXPECT_NEAR(l.z2, corners[i][3], 1e-12);
        EXPECT_EQ(l.t1, 0.8);
        // The rounded corners are stored as radii on the ends of four straight walls, not as extra
        // lines. The right side of a wall drawn counter-clockwise is the outside, hence the larger
        // radius there.
        EXPECT_EQ(l.r_right1, 1.6);  // outside of a counter-clockwise wall
        EXPECT_EQ(l.r_left2, 0.8);
    }
    // Solid 36-gon of diameter 10: starts at (5, 0), 10 degrees per line, closed.
    const SectionObject d = make_ellipse(10.0, 10.0, 0.0);
    ASSERT_EQ(d.kind, SECTION_SOLID);
    ASSERT_EQ(d.lines.size(), 36u);
    EXPECT_NEAR(d.lines[0].y1, 5.0, 1e-12);
    EXPECT_NEAR(d.lines[0].z1, 0.0, 1e-12);
    EXPECT_NEAR(d.lines[0].z2, 5.0 * std::sin(kPiTeq / 18.0), 1e-12);
    // The last line has to end where the first began, otherwise the solid outline would count as
    // open.
    EXPECT_NEAR(d.lines[35].y2, 5.0, 1e-12);
    EXPECT_NEAR(d.lines[35].z2, 0.0, 1e-12);
    // Welded I "BT" 200/10/150/12/400/8 (mm): lower flange, web, upper flange.
    const SectionObject bt = make_welded_i(20.0, 1.0, 15.0, 1.2, 40.0, 0.8);
    ASSERT_EQ(bt.lines.size(), 3u);
    EXPECT_NEAR(bt.lines[0].y1, -10.0, 1e-12);
    // Lines run at mid-thickness: the lower flange of 1.0 lies 0.5 above the bottom edge at -20,
    // the upper one of 1.2 lies 0.6 below the top edge. The web spans between these two centres,
    // not between the inner faces.
    EXPECT_NEAR(bt.lines[0].z1, 0.5 - 20.0, 1e-12);
    EXPECT_NEAR(bt.lines[1].z1, 0.5 - 20.0, 1e-12);
    EXPECT_NEAR(bt.lines[1].z2, 20.0 - 0.6, 1e-12);
    EXPECT_EQ(bt.lines[1].t1, 0.8);
    EXPECT_NEAR(bt.lines[2].y2, 7.5, 1e-12);
    EXPECT_EQ(bt.lines[2].t2, 1.2);
    // Solid rectangle 30 x 50.
    const SectionObject rect = make_solid_rectangle(30.0, 50.0);
    ASSERT_EQ(rect.kind, SECTION_SOLID);
    EXPECT_EQ(rect.lines[0].y1, -15.0);
    EXPECT_EQ(rect.lines[0].z1, -25.0);
    EXPECT_EQ(rect.lines[0].t1, 0.0);
}

// The block a modeless dialog reports: the name always fits a record's 32-byte name field.
struct BlockNameCase {
    const char* label;
    std::string name;
    std::string expected;
};

void PrintTo(const BlockNameCase& row, std::ostream* os) {
    *os << row.label;
}

class SectionBlockName : public ::testing::TestWithParam<BlockNameCase> {};

TEST_P(SectionBlockName, IsBoundedTo31BytesAndTerminated) {
    SectionDialogBlock block;
    // The buffer starts out full of 'x', so a byte that the call fails to clear shows up in the
    // loop below.
    std::memset(block.name, 'x', sizeof block.name);
    section_block_set_name(block, GetParam().name);
    EXPECT_EQ(std::string(block.name), GetParam().expected);
    for (std::size_t i = GetParam().expected.size(); i < sizeof block.name; ++i)
        EXPECT_EQ(block.name[i], '\0') << "byte " << i;
}

// The forty-byte case has 30 letters and ten digits; 31 bytes keep the letters and the first
// digit, and the 32nd is the terminator.
INSTANTIATE_TEST_SUITE_P(
    Names, SectionBlockName,
    ::testing::Values(BlockNameCase{"short", "IPE 200", "IPE 200"},
                      BlockNameCase{"exactly31", std::string(31, 'a'), std::string(31, 'a')},
                      BlockNameCase{"forty", std::string(30, 'b') + "0123456789",
                                    std::string(30, 'b') + "0"},
                      // Windows-1252: one byte per umlaut, so 31 of them fit whole.
                      BlockNameCase{"umlauts", std::string(35, '\xC4'), std::string(31, '\xC4')}),
    [](const auto& p) { return std::string(p.param.label); });

// Every form the section editor offers names a shape that the name alone gives again.
struct FormCase {
    // The numbers are those of the name, in mm, and in the order in which they appear there; kind
    // and lines describe the shape expected from them.
    const char* label;
    std::string_view prefix;
    std::vector<double> numbers;
    std::string name;
    int kind;
    std::size_t lines;
};

void PrintTo(const FormCase& row, std::ostream* os) {
    *os << row.label;
}

class ParametricFormName : public ::testing::TestWithParam<FormCase> {};

// Goes from numbers to a name and from that name back to a shape, so writing and parsing are
// checked against each other. The prefix must also be among the offered forms, with the same
// number of entries.
TEST_P(ParametricFormName, NamesItsOwnShape) {
    const FormCase& c = GetParam();
    const auto& forms = parametric_forms();
    const auto form = std::find_if(forms.begin(), forms.end(),
                                   [&](const ParametricForm& f) { return f.prefix == c.prefix; });
    ASSERT_NE(form, forms.end());
    ASSERT_EQ(form->numbers.size(), c.numbers.size());
    const std::string name = parametric_name(c.prefix, c.numbers);
    EXPECT_EQ(name, c.name);
    // The parser takes prefix and rest separately, so the prefix is cut off the full name: "MSHr
    // 200x100x8" leaves " 200x100x8", including the blank.
    const auto shape = parametric_shape(c.prefix, std::string_view(name).substr(c.prefix.size()));
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->kind, c.kind);
    EXPECT_EQ(shape->lines.size(), c.lines);
    // One number short: no shape.
    std::vector<double> fewer(c.numbers.begin(), c.numbers.end() - 1);
    const std::string short_name = parametric_name(c.prefix, fewer);
    EXPECT_FALSE(parametric_shape(c.prefix, std::string_view(short_name).substr(c.prefix.size())));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ParametricFormName,
    ::testing::Values(
        FormCase{"MSHr", "MSHr", {200, 100, 8}, "MSHr 200x100x8", SECTION_THIN_WALLED, 4},
        FormCase{"MSHq", "MSHq", {120, 6.3}, "MSHq 120x6.3", SECTION_THIN_WALLED, 4},
        FormCase{"rectangle", "B1/B2=", {300, 500}, "B1/B2= 300x500", SECTION_SOLID, 4},
        FormCase{"box", "B1/B2/t=", {300, 500, 20}, "B1/B2/t= 300x500x20", SECTION_THIN_WALLED, 4},
        FormCase{"tube", "Rohr", {168.3, 8}, "Rohr 168.3x8", SECTION_THIN_WALLED, 36},
        FormCase{"circle", "D=", {100}, "D= 100", SECTION_SOLID, 36},
        FormCase{"ellipse", "D1/D2=", {200, 100}, "D1/D2= 200x100", SECTION_SOLID, 36},
        FormCase{"elliptic_tube",
                 "D1/D2/t=",
                 {200, 100, 5},
                 "D1/D2/t= 200x100x5",
                 SECTION_THIN_WALLED,
                 36},
        FormCase{"welded_i",
                 "BT",
                 {200, 10, 150, 12, 400, 8},
                 "BT 200x10x150x12x400x8",
                 SECTION_THIN_WALLED,
                 3}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace rumo
