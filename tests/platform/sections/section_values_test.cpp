// Section values against closed-form results and published profile tables.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/sections/section_values.h"
#include "platform/sections/shapes.h"
#include "platform/sections/shear_areas.h"
#include "platform/sections/torsion.h"

namespace rumo {
namespace {

constexpr double kPi = std::numbers::pi;

SectionResults compute(const SectionObject& s) {
    SectionResults r;
    std::string error;
    EXPECT_TRUE(compute_section(s, r, &error)) << error;
    return r;
}

double it_total(const SectionResults& r) {
    return r.values.v[SV_IT_OPEN] + r.values.v[SV_IT_CELLS];
}

std::vector<Vec2> regular_polygon(int n, double ra, double rb, double phase = 0.0) {
    std::vector<Vec2> p;
    for (int k = 0; k < n; ++k) {
        const double a = phase + 2.0 * kPi * k / n;
        p.push_back({ra * std::cos(a), rb * std::sin(a)});
    }
    return p;
}

TEST(SolidSection, RegularPolygonOf36SidesMatchesClosedForm) {
    // D= 100 builds a 36-gon of circumradius 5 cm: A = 18 R^2 sin 10deg,
    // I = (n/24) R^4 sin(2pi/n) (2 + cos(2pi/n)).
    const auto r = compute(make_ellipse(10.0, 10.0, 0.0));
    const double theta = 2.0 * kPi / 36.0;
    EXPECT_NEAR(r.values.v[SV_AREA], 78.142, 0.001);
    EXPECT_NEAR(r.values.v[SV_AREA], 18.0 * 25.0 * std::sin(theta), 1e-9);
    EXPECT_NEAR(r.values.v[SV_IY], 485.91, 0.01);
    EXPECT_NEAR(r.values.v[SV_IZ], 36.0 / 24.0 * 625.0 * std::sin(theta) * (2.0 + std::cos(theta)),
                1e-9);
    EXPECT_NEAR(r.values.v[SV_IYZ], 0.0, 1e-9);
    EXPECT_NEAR(r.values.v[SV_YC], 0.0, 1e-12);
    EXPECT_NEAR(r.values.v[SV_YMAX], 5.0, 1e-12);
    EXPECT_NEAR(r.values.v[SV_ZMAX], 5.0 * std::sin(9.0 * theta), 1e-12);
    EXPECT_EQ(r.type_code, TYPE_SOLID_CIRCLE);
    EXPECT_NEAR(r.sqs.web_height, 5.0, 1e-9);
    // Torsion lies between the inscribed and the circumscribed circle (J = pi r^4 / 2).
    const double ri = 5.0 * std::cos(theta / 2.0);
    EXPECT_GT(it_total(r), kPi * std::pow(ri, 4) / 2.0);
    EXPECT_LT(it_total(r), kPi * 625.0 / 2.0);
}

// The grid of solid sections can be made coarser for callers that are after something else than
// the values. Against the circle's J = pi r^4 / 2 (r = 5 cm, the 36-gon's circumradius): the
// default grid lands within 2 %, the coarsest within 10 %; the area does not depend on the grid.
TEST(SolidSection, CoarseGridKeepsTheTorsionConstantNearTheCircle) {
    struct Restore {
        int nodes = solid_grid_nodes();
        ~Restore() { set_solid_grid_nodes(nodes); }
    } restore;
    EXPECT_EQ(restore.nodes, 20000);
    const double circle = kPi * 625.0 / 2.0;
    const auto fine = compute(make_ellipse(10.0, 10.0, 0.0));
    set_solid_grid_nodes(100);
    const auto coarse = compute(make_ellipse(10.0, 10.0, 0.0));
    EXPECT_EQ(coarse.values.v[SV_AREA], fine.values.v[SV_AREA]);
    EXPECT_NEAR(it_total(fine) / circle, 1.0, 0.02);
    EXPECT_NEAR(it_total(coarse) / circle, 1.0, 0.10);
    EXPECT_NE(it_total(coarse), it_total(fine));
    // Fewer than 100 nodes leave no grid worth the name.
    set_solid_grid_nodes(3);
    EXPECT_EQ(solid_grid_nodes(), 100);
}

TEST(SolidSection, RectangleUsesSeriesSolution) {
    const auto r = compute(make_solid_rectangle(30.0, 50.0));
    EXPECT_NEAR(r.values.v[SV_AREA], 1500.0, 1e-9);
    EXPECT_NEAR(r.values.v[SV_IY], 312500.0, 1e-6);
    EXPECT_NEAR(r.values.v[SV_IZ], 112500.0, 1e-6);
    EXPECT_NEAR(it_total(r), 281626.0, 281.6);  // 0.1 %
    EXPECT_EQ(r.type_code, TYPE_SOLID_RECTANGLE);
    EXPECT_NEAR(r.sqs.web_width, 30.0, 1e-9);
    EXPECT_NEAR(r.sqs.web_height, 50.0, 1e-9);
    // Square: 0.1406 a^4.
    EXPECT_NEAR(rectangle_torsion(10.0, 10.0), 1406.0, 1.0);
}

struct TorsionRow {
    const char* name;
    std::vector<std::vector<Vec2>> rings;
    double exact;
    double tolerance;  // relative
};

TEST(SolidSection, NumericalTorsionAgreesWithClosedForms) {
    const double a = 6.0, b = 3.0, ro = 5.0, ri = 3.5;
    const std::vector<TorsionRow> rows = {
        {"rectangle 30x50", {{{-15, -25}, {15, -25}, {15, 25}, {-15, 25}}}, 281626.0, 0.003},
        {"ellipse 6x3",
         {regular_polygon(720, a, b)},
         kPi * a * a * a * b * b * b / (a * a + b * b),
         0.003},
        {"equilateral triangle side 10",
         {{{0.0, 0.0}, {10.0, 0.0}, {5.0, 10.0 * std::sqrt(3.0) / 2.0}}},
         std::sqrt(3.0) / 80.0 * 1e4,
         0.005},
        {"tube 10/7 with hole",
         {regular_polygon(720, ro, ro), regular_polygon(720, ri, ri, 0.01)},
         kPi / 2.0 * (std::pow(ro, 4) - std::pow(ri, 4)),
         0.005},
    };
    for (const auto& row : rows) {
        const double j = prandtl_torsion(row.rings);
        EXPECT_NEAR(j / row.exact, 1.0, row.tolerance)
            << row.name << ": " << j << " vs " << row.exact;
    }
}

TEST(ThinWalledSection, HollowRectangleAtMidThicknessFollowsBredt) {
    // 200 x 100 x 8 mm with sharp corners: 4 Am^2 t / s at mid-thickness.
    const auto r = compute(make_hollow_rectangle(20.0, 10.0, 0.8, 0.0, 0.0));
    const double am = 19.2 * 9.2;
    const double s = 2.0 * (19.2 + 9.2);
    EXPECT_NEAR(r.values.v[SV_IT_CELLS], 4.0 * am * am * 0.8 / s, 1e-6);
    EXPECT_NEAR(r.values.v[SV_IT_CELLS], 1757.8, 0.1);
    // Sharp corners: exactly the outer minus the inner rectangle.
    EXPECT_NEAR(r.values.v[SV_AREA], 20.0 * 10.0 - 18.4 * 8.4, 1e-9);
    EXPECT_NEAR(r.values.v[SV_IY], (10.0 * 8000.0 - 8.4 * std::pow(18.4, 3)) / 12.0, 1e-6);
    EXPECT_NEAR(r.values.v[SV_IZ], (20.0 * 1000.0 - 18.4 * std::pow(8.4, 3)) / 12.0, 1e-6);
    EXPECT_NEAR(r.values.v[SV_YS], 0.0, 1e-9);
    EXPECT_NEAR(r.values.v[SV_ZS], 0.0, 1e-9);
}

TEST(ThinWalledSection, HollowSectionWithRadiiMatchesTable) {
    // RHS 200 x 100 x 8 hot finished (EN 10210): A = 44.8 cm2, Iy = 2234 cm4, Iz = 739 cm4; corner
    // radii 1.5 t outside, 1.0 t inside.
    const auto r = compute(make_hollow_rectangle(20.0, 10.0, 0.8, 1.2, 0.8));
    EXPECT_NEAR(r.values.v[SV_AREA] / 44.8, 1.0, 0.01);
    EXPECT_NEAR(r.values.v[SV_IY] / 2234.0, 1.0, 0.01);
    EXPECT_NEAR(r.values.v[SV_IZ] / 739.0, 1.0, 0.01);
}

// Torsion of hollow sections. Rectangular ones (corner radii 1.5 t outside, t inside) against the
// formula EN 10210-2 gives their tables: It = t^3 h / 3 + 2 K Ah with the mid-line perimeter
// h = 2 ((b - t) + (H - t)) - 2 Rc (4 - pi), the enclosed area Ah = (b - t)(H - t) - Rc^2 (4 - pi),
// K = 2 t Ah / h and Rc the mean of the radii. Circular ones, built as rings of 36 walls, against
// the exact pi (D^4 - d^4) / 32, less what the 36-gon lacks of the circle (under 1 %).
struct HollowRow {
    const char* name;
    bool circular;
    double h, b, t;  // cm; a circle's diameter is h
    double tolerance;
};

void PrintTo(const HollowRow& row, std::ostream* os) {
    *os << row.name;
}

class HollowSectionTorsion : public ::testing::TestWithParam<HollowRow> {};

TEST_P(HollowSectionTorsion, MatchesTheStandardsFormula) {
    const HollowRow& row = GetParam();
    const double h = row.h, b = row.b, t = row.t;
    double expected = 0.0;
    SectionObject section;
    if (row.circular) {
        const double d = h - 2.0 * t;
        expected = kPi * (std::pow(h, 4) - std::pow(d, 4)) / 32.0;
        section = make_ellipse(h, h, t);
    } else {
        const double rc = (1.5 * t + t) / 2.0;
        const double perimeter = 2.0 * ((b - t) + (h - t)) - 2.0 * rc * (4.0 - kPi);
        const double area = (b - t) * (h - t) - rc * rc * (4.0 - kPi);
        const double k = 2.0 * t * area / perimeter;
        expected = t * t * t * perimeter / 3.0 + 2.0 * k * area;
        section = make_hollow_rectangle(h, b, t, 1.5 * t, t);
    }
    EXPECT_NEAR(it_total(compute(section)) / expected, 1.0, row.tolerance) << expected;
}

std::string hollow_name(const ::testing::TestParamInfo<HollowRow>& p) {
    return p.param.name;
}

INSTANTIATE_TEST_SUITE_P(Tables, HollowSectionTorsion,
                         ::testing::Values(HollowRow{"RHS200x100x8", false, 20, 10, 0.8, 0.005},
                                           HollowRow{"RHS300x200x6_3", false, 30, 20, 0.63, 0.005},
                                           HollowRow{"RHS50x30x2_5", false, 5, 3, 0.25, 0.005},
                                           HollowRow{"SHS100x100x10", false, 10, 10, 1.0, 0.005},
                                           HollowRow{"SHS60x60x8", false, 6, 6, 0.8, 0.008},
                                           HollowRow{"CHS_D_over_t_2_5", true, 10, 0, 4.0, 0.01},
                                           HollowRow{"CHS_D_over_t_4", true, 10, 0, 2.5, 0.01},
                                           HollowRow{"CHS_D_over_t_40", true, 10, 0, 0.25, 0.01}),
                         hollow_name);

TEST(ThinWalledSection, Ipe200MatchesPublishedTable) {
    // IPE 200: h 200, b 100, tw 5.6, tf 8.5, r 12 mm. Table: A 28.48 cm2, Iy 1943 cm4,
    // Iz 142.4 cm4, It 6.98 cm4, Iw 12.99e3 cm6.
    const auto r = compute(make_rolled_i(20.0, 10.0, 0.56, 0.85, 1.2));
    EXPECT_NEAR(r.values.v[SV_AREA] / 28.48, 1.0, 0.01);
    EXPECT_NEAR(r.values.v[SV_IY] / 1943.0, 1.0, 0.01);
    EXPECT_NEAR(r.values.v[SV_IZ] / 142.4, 1.0, 0.01);
    EXPECT_NEAR(it_total(r) / 6.98, 1.0, 0.02);
    EXPECT_NEAR(r.values.v[SV_IW] / 12990.0, 1.0, 0.01);
    EXPECT_NEAR(r.values.v[SV_IT_CELLS], 0.0, 1e-12);
    EXPECT_NEAR(r.values.v[SV_I1], r.values.v[SV_IY], 1e-9);
    EXPECT_NEAR(r.values.v[SV_I2], r.values.v[SV_IZ], 1e-9);
    EXPECT_NEAR(r.values.v[SV_ZMAX], 10.0, 1e-9);
    EXPECT_NEAR(r.values.v[SV_YMIN], -5.0, 1e-9);
    EXPECT_NEAR(r.values.v[SV_YS], 0.0, 1e-9);
    EXPECT_NEAR(r.values.v[SV_ZS], 0.0, 1e-9);
    // Design dimensions: clear web between the flanges.
    EXPECT_NEAR(r.sqs.web_height, 20.0 - 2 * 0.85, 1e-9);
    EXPECT_NEAR(r.sqs.web_width, 0.56, 1e-12);
    EXPECT_NEAR(r.sqs.upper_width, 10.0, 1e-9);
    EXPECT_NEAR(r.sqs.lower_thickness, 0.85, 1e-12);
}

TEST(ThinWalledSection, MidLineIWarpingMatchesClosedForm) {
    // Welded I without fillets: Iw = tf b^3 / 24 (h - tf)^2.
    const auto r = compute(make_welded_i(10.0, 0.85, 10.0, 0.85, 20.0, 0.56));
    EXPECT_NEAR(r.values.v[SV_IW], 0.85 * 1000.0 / 24.0 * 19.15 * 19.15, 0.5);
    // Without fillets the area is the plates' area, overlaps cut away.
    EXPECT_NEAR(r.values.v[SV_AREA], 2 * 10.0 * 0.85 + 18.3 * 0.56, 1e-9);
}

TEST(ThinWalledSection, ChannelShearCentreLiesBehindTheWeb) {
    // Mid-line channel, web height h, flanges b, equal thickness t: the shear centre lies
    // e = 3 b^2 / (6 b + h) behind the web's mid-line (thin-walled closed form).
    const double h = 20.0, b = 8.0, t = 0.2;
    SectionObject s;
    s.init(SECTION_THIN_WALLED);
    WLine l;
    l.t1 = l.t2 = t;
    l.y1 = b, l.z1 = -h / 2, l.y2 = 0, l.z2 = -h / 2;
    s.add_line(l);
    l.y1 = 0, l.z1 = -h / 2, l.y2 = 0, l.z2 = h / 2;
    s.add_line(l);
    l.y1 = 0, l.z1 = h / 2, l.y2 = b, l.z2 = h / 2;
    s.add_line(l);
    const auto r = compute(s);
    const double e = 3.0 * b * b / (6.0 * b + h);
    const double ys_abs = r.values.v[SV_YS] + r.values.v[SV_YC];
    EXPECT_NEAR(ys_abs, -e, 0.02);
    EXPECT_NEAR(r.values.v[SV_ZS], 0.0, 1e-9);
    // Warping constant of the channel: t b^3 h^2 / 12 * (3b + 2h) / (6b + h).
    EXPECT_NEAR(r.values.v[SV_IW] / (t * b * b * b * h * h / 12.0 * (3 * b + 2 * h) / (6 * b + h)),
                1.0, 0.02);
}

TEST(ThinWalledSection, TwoCellBoxFollowsMultiCellTheory) {
    // Box 20 wide, 10 high with a middle web, all walls t: two equal cells. By symmetry the middle
    // web carries no flow, so J equals that of the outer box alone.
    const double t = 0.5;
    SectionObject s;
    s.init(SECTION_THIN_WALLED);
    const auto add = [&](double y1, double z1, double y2, double z2) {
        WLine l;
        l.y1 = y1, l.z1 = z1, l.y2 = y2, l.z2 = z2, l.t1 = l.t2 = t;
        s.add_line(l);
    };
    add(-10, -5, 0, -5);
    add(0, -5, 10, -5);
    add(10, -5, 10, 5);
    add(10, 5, 0, 5);
    add(0, 5, -10, 5);
    add(-10, 5, -10, -5);
    add(0, -5, 0, 5);
    const auto r = compute(s);
    const double am = 200.0;
    EXPECT_NEAR(r.values.v[SV_IT_CELLS], 4.0 * am * am * t / 60.0, 1e-6);
}

TEST(ThinWalledSection, CircularTubeAsPolygonApproachesClosedForm) {
    // D/t= 100/5 builds a 36-sided ring at mid-thickness: A close to pi D_m t,
    // I close to pi D_m^3 t / 8, J (Bredt) close to pi D_m^3 t / 4.
    const auto r = compute(make_ellipse(10.0, 10.0, 0.5));
    const double dm = 9.5, t = 0.5;
    EXPECT_NEAR(r.values.v[SV_AREA] / (kPi * dm * t), 1.0, 0.005);
    EXPECT_NEAR(r.values.v[SV_IY] / (kPi * dm * dm * dm * t / 8.0), 1.0, 0.01);
    EXPECT_NEAR(r.values.v[SV_IT_CELLS] / (kPi * dm * dm * dm * t / 4.0), 1.0, 0.01);
    EXPECT_NEAR(r.values.v[SV_IW], 0.0, 1e-6 * r.values.v[SV_IY]);
}

TEST(SolidSection, BadOutlinesAreRefused) {
    SectionObject s = make_solid_rectangle(10.0, 10.0);
    s.lines.pop_back();
    SectionResults r;
    std::string error;
    EXPECT_FALSE(compute_section(s, r, &error));
    EXPECT_FALSE(error.empty());
    s = make_solid_rectangle(10.0, 10.0);
    s.lines[1].y2 = std::nan("");
    EXPECT_FALSE(compute_section(s, r, &error));
    // A long thin diagonal strip fills little of its bounding box: the grid stays within its budget
    // (a coarser grid, so only a rough value).
    std::vector<std::vector<Vec2>> strip = {
        {{0.0, 0.0}, {1000.0, 1000.0}, {999.0, 1001.0}, {-1.0, 1.0}}};
    const double j = prandtl_torsion(strip);
    const double w = std::sqrt(2.0);
    EXPECT_NEAR(j / (1000.0 * w * std::pow(w, 3) / 3.0), 1.0, 0.3);
}

// The outline of a rolled I-section with its four root fillets, counter-clockwise.
std::vector<Vec2> rolled_i_outline(double h, double b, double tw, double tf, double r) {
    std::vector<Vec2> p;
    const double y = b / 2, z = h / 2, w = tw / 2;
    const auto arc = [&](double cy, double cz, double a0, double a1) {
        for (int k = 0; k <= 16; ++k) {
            const double a = a0 + (a1 - a0) * k / 16;
            p.push_back({cy + r * std::cos(a), cz + r * std::sin(a)});
        }
    };
    p.push_back({-y, -z});
    p.push_back({y, -z});
    p.push_back({y, -z + tf});
    arc(w + r, -z + tf + r, -kPi / 2, -kPi);
    arc(w + r, z - tf - r, kPi, kPi / 2);
    p.push_back({y, z - tf});
    p.push_back({y, z});
    p.push_back({-y, z});
    p.push_back({-y, z - tf});
    arc(-w - r, z - tf - r, kPi / 2, 0);
    arc(-w - r, -z + tf + r, 0, -kPi / 2);
    p.push_back({-y, -z + tf});
    return p;
}

TEST(ThinWalledSection, OpenTorsionAgreesWithTheStressFunctionSolution) {
    // Second method: the stress function solved on the real outline.
    // Welded T: flange 10 x 1 on a stem 1 x 10.
    SectionObject tee;
    tee.init(SECTION_THIN_WALLED);
    WLine flange;
    flange.y1 = -5, flange.z1 = 10.5, flange.y2 = 5, flange.z2 = 10.5, flange.t1 = flange.t2 = 1.0;
    WLine stem;
    stem.y1 = 0, stem.z1 = 0, stem.y2 = 0, stem.z2 = 10.5, stem.t1 = stem.t2 = 1.0;
    tee.add_line(flange);
    tee.add_line(stem);
    const std::vector<Vec2> tee_outline = {{-0.5, 0}, {0.5, 0}, {0.5, 10}, {5, 10},
                                           {5, 11},   {-5, 11}, {-5, 10},  {-0.5, 10}};
    const double tee_numeric = prandtl_torsion({tee_outline});
    EXPECT_NEAR(compute(tee).values.v[SV_IT_OPEN] / tee_numeric, 1.0, 0.02);
    EXPECT_NEAR(compute(tee).values.v[SV_AREA], 20.0, 1e-9);

    // IPE 200 with its fillets: the grid solution lies within 2 % of the table's 6.98 cm4, and the
    // thin-walled formula within 3 % of the grid solution.
    const double ipe_numeric = prandtl_torsion({rolled_i_outline(20.0, 10.0, 0.56, 0.85, 1.2)});
    EXPECT_NEAR(ipe_numeric / 6.98, 1.0, 0.02);
    const auto ipe = compute(make_rolled_i(20.0, 10.0, 0.56, 0.85, 1.2));
    EXPECT_NEAR(ipe.values.v[SV_IT_OPEN] / ipe_numeric, 1.0, 0.03);
    // The outline's area is the table's 28.48 cm2.
    EXPECT_NEAR(std::abs(polygon_moments(rolled_i_outline(20.0, 10.0, 0.56, 0.85, 1.2)).a) / 28.48,
                1.0, 0.002);
}

TEST(SolidSection, ShearCentreAndWarpingOfThinOutlinesMatchThinWalledTheory) {
    // A channel drawn as a solid outline (web at y = 0, flanges to +y, all 0.2 thick): the shear
    // centre lies e = 3 b^2 / (6 b + h) behind the web, Iw = t b^3 h^2 / 12 (3b + 2h) / (6b + h).
    const double h = 20.0, b = 8.0, t = 0.2, z = h / 2 + t / 2;
    SectionObject channel;
    channel.init(SECTION_SOLID);
    const std::vector<Vec2> c = {{-t / 2, -z},   {b, -z},    {b, -z + t}, {t / 2, -z + t},
                                 {t / 2, z - t}, {b, z - t}, {b, z},      {-t / 2, z}};
    for (std::size_t i = 0; i < c.size(); ++i) {
        WLine l;
        l.y1 = c[i].y, l.z1 = c[i].z, l.y2 = c[(i + 1) % c.size()].y,
        l.z2 = c[(i + 1) % c.size()].z;
        channel.add_line(l);
    }
    const auto r = compute(channel);
    EXPECT_NEAR(r.values.v[SV_YS] + r.values.v[SV_YC], -3.0 * b * b / (6.0 * b + h), 0.03);
    EXPECT_NEAR(r.values.v[SV_ZS], 0.0, 0.03);
    EXPECT_NEAR(r.values.v[SV_IW] / (t * b * b * b * h * h / 12.0 * (3 * b + 2 * h) / (6 * b + h)),
                1.0, 0.03);

    // A solid T: the shear centre lies where the flange's and the stem's mid-lines meet, and it
    // hardly warps.
    const std::vector<Vec2> tee = {{-0.25, 0}, {0.25, 0},  {0.25, 10}, {5, 10},
                                   {5, 10.5},  {-5, 10.5}, {-5, 10},   {-0.25, 10}};
    const SolidTorsion st = solid_torsion({tee});
    ASSERT_TRUE(st.has_shear_centre);
    EXPECT_NEAR(st.shear_centre.y, 0.0, 0.02);
    EXPECT_NEAR(st.shear_centre.z, 10.25, 0.1);

    // A rectangle: the centroid by symmetry.
    const auto rect = compute(make_solid_rectangle(30.0, 50.0));
    EXPECT_EQ(rect.values.v[SV_YS], 0.0);
    EXPECT_EQ(rect.values.v[SV_ZS], 0.0);
}

// Outlines read from a damaged section database: extents the grid cannot hold give no grid (a
// negative torsion constant) rather than grid indexes that do not fit.
TEST(SolidTorsionGuards, OutlinesBeyondAnyGridGiveNoTorsion) {
    const struct {
        const char* what;
        std::vector<Vec2> ring;
    } rows[] = {
        // far taller than wide: the grid step fits the width's budget, the rows do not fit an int
        {"sliver 1e185 tall and 1e-60 wide", {{0, 0}, {1e-60, 0}, {0, 1e185}}},
        {"extent overflowing to infinity", {{-1.7e308, 0}, {1.7e308, 0}, {1.7e308, 1}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const SolidTorsion st = solid_torsion({row.ring});
        EXPECT_LT(st.torsion, 0.0);
        EXPECT_FALSE(st.has_shear_centre);
    }
}

// Shear areas: each wall adds t L cos² and t L sin² of its angle to the principal axes; a wall
// tapering from t1 to t2 counts with its mean thickness; connections and solids carry none.
TEST(ShearAreas, WallsCarryTheForceAlongThem) {
    const double deg = std::numbers::pi / 180;
    SectionObject o;
    o.init(SECTION_THIN_WALLED);
    WLine wall;
    wall.y2 = 10 * std::cos(30 * deg);
    wall.z2 = 10 * std::sin(30 * deg);
    wall.t1 = 0.5;
    wall.t2 = 1.5;  // mean 1.0
    o.add_line(wall);
    WLine link;
    link.kind = 1;
    link.y2 = 50;
    link.t1 = link.t2 = 3;
    o.add_line(link);
    struct Row {
        const char* name;
        double phi_deg, a1, a2;
    } rows[] = {
        {"axes along y and z", 0, 10 * 0.75, 10 * 0.25},
        {"axis 1 along the wall", 30, 10, 0},
        {"axis 1 across the wall", -60, 0, 10},
    };
    for (const Row& r : rows) {
        const auto a = thin_walled_shear_areas(o, r.phi_deg * deg);
        ASSERT_TRUE(a.has_value()) << r.name;
        EXPECT_NEAR(a->a1, r.a1, 1e-12) << r.name;
        EXPECT_NEAR(a->a2, r.a2, 1e-12) << r.name;
    }
    EXPECT_FALSE(thin_walled_shear_areas(make_solid_rectangle(10, 20), 0).has_value());
}

}  // namespace
}  // namespace rumo
