// Stress factors at the points of partial elements, against closed forms worked by hand and
// against the forces the stresses must add up to.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/sections/geometry.h"
#include "platform/sections/section_values.h"
#include "platform/sections/shapes.h"
#include "platform/sections/stresses.h"

namespace rumo {
namespace {

using Factors = std::array<double, K_COUNT>;

template <class Row>
std::string stress_row_name(const ::testing::TestParamInfo<Row>& p) {
    return p.param.name;
}

SectionResults stress_section(const SectionObject& s) {
    SectionResults r;
    std::string error;
    EXPECT_TRUE(compute_section(s, r, &error)) << error;
    return r;
}

Factors factors(const SectionResults& r, std::size_t part, int edge, double position) {
    Factors k{};
    EXPECT_EQ(
        TEQEXT_Stresses(r.values, r.parts.at(part), r.type_code, edge, position, 0, 0, k.data()),
        STRESS_OK);
    return k;
}

SectionObject thin_section(const std::vector<std::array<double, 5>>& walls) {
    SectionObject s;
    s.init(SECTION_THIN_WALLED);
    for (const auto& w : walls) {
        WLine l;
        l.y1 = w[0], l.z1 = w[1], l.y2 = w[2], l.z2 = w[3], l.t1 = l.t2 = w[4];
        s.add_line(l);
    }
    return s;
}

// Mid-line channel: web at y = 0 of height h, flanges of width b towards +y, thickness t.
SectionObject mid_line_channel(double h, double b, double t) {
    return thin_section(
        {{b, -h / 2, 0, -h / 2, t}, {0, -h / 2, 0, h / 2, t}, {0, h / 2, b, h / 2, t}});
}

// The part whose mid-line runs from (y1, z1) to (y2, z2) (centroidal coordinates).
std::size_t part_between(const SectionResults& r, double y1, double z1, double y2, double z2) {
    for (std::size_t i = 0; i < r.parts.size(); ++i) {
        const TqeRecord& p = r.parts[i];
        if (std::abs(p.y1 - y1) < 1e-9 && std::abs(p.z1 - z1) < 1e-9 &&
            std::abs(p.y2 - y2) < 1e-9 && std::abs(p.z2 - z2) < 1e-9)
            return i;
    }
    ADD_FAILURE() << "no part from " << y1 << ", " << z1 << " to " << y2 << ", " << z2;
    return 0;
}

// Sums f(part, position, mid-line point, unit direction, thickness) ds over the walls of a
// thin-walled section by Simpson's rule.
double along_walls(const SectionResults& r,
                   const std::function<double(std::size_t, double, Vec2, Vec2, double)>& f) {
    constexpr int kPanels = 8;
    double sum = 0.0;
    for (std::size_t i = 0; i < r.parts.size(); ++i) {
        const TqeRecord& p = r.parts[i];
        if (p.kind != 0) continue;
        const Vec2 a{p.y1, p.z1}, b{p.y2, p.z2};
        const Vec2 d = (1.0 / p.length) * (b - a);
        for (int k = 0; k <= kPanels; ++k) {
            const double u = static_cast<double>(k) / kPanels;
            const double w = (k == 0 || k == kPanels) ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0);
            const double t = p.t1 + (p.t2 - p.t1) * u;
            sum += w * p.length / (3.0 * kPanels) * f(i, u, a + u * (b - a), d, t);
        }
    }
    return sum;
}

// ---------------------------------------------------------------------------------------------
// Rectangle 30 x 50 (y x z): A = 1500 cm2, Iy = 30 50^3/12 = 312500 cm4, Iz = 50 30^3/12 =
// 112500 cm4. N = 100 kN, My = 20 kNm, Mz = 10 kNm: sigma = N/A + My z/Iy - Mz y/Iz in kN/cm2
// with the moments in kNcm, times 10 for N/mm2.

struct Corner {
    const char* name;
    std::size_t part;  // the outline runs (-15,-25), (15,-25), (15,25), (-15,25)
    double y, z;
};

void PrintTo(const Corner& row, std::ostream* os) {
    *os << row.name;
}

class RectangleCorner : public ::testing::TestWithParam<Corner> {};

TEST_P(RectangleCorner, NormalStressFollowsBendingFormula) {
    const Corner& c = GetParam();
    const auto r = stress_section(make_solid_rectangle(30.0, 50.0));
    ASSERT_EQ(r.type_code, TYPE_SOLID_RECTANGLE);
    const Factors k = factors(r, c.part, 0, 0.0);
    const double n = 100.0, my = 20.0, mz = 10.0;
    const double expected =
        10.0 * (n / 1500.0 + 100.0 * my * c.z / 312500.0 - 100.0 * mz * c.y / 112500.0);
    EXPECT_NEAR(10.0 * n * k[K_N] + 1000.0 * my * k[K_MY] + 1000.0 * mz * k[K_MZ], expected, 1e-12);
    EXPECT_EQ(k[K_MW], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Rectangle30x50, RectangleCorner,
                         ::testing::Values(Corner{"LowerLeft", 0, -15, -25},
                                           Corner{"LowerRight", 1, 15, -25},
                                           Corner{"UpperRight", 2, 15, 25},
                                           Corner{"UpperLeft", 3, -15, 25}),
                         stress_row_name<Corner>);

TEST(RectangleShear, ParabolaOfJourawski) {
    // tau = 1.5 V/A (1 - 4 z^2/h^2) on the sides along the force, 0 on the sides across it.
    const auto r = stress_section(make_solid_rectangle(30.0, 50.0));
    const double a = 1500.0;
    EXPECT_NEAR(factors(r, 1, 0, 0.5)[K_VZ], 1.5 / a, 1e-12);          // right side, z = 0
    EXPECT_NEAR(factors(r, 3, 0, 0.5)[K_VZ], 1.5 / a, 1e-12);          // left side, z = 0
    EXPECT_NEAR(factors(r, 1, 0, 0.25)[K_VZ], 1.5 / a * 0.75, 1e-12);  // z = -12.5
    EXPECT_NEAR(factors(r, 0, 0, 0.5)[K_VZ], 0.0, 1e-12);              // lower side
    EXPECT_NEAR(factors(r, 2, 0, 0.5)[K_VY], 1.5 / a, 1e-12);          // upper side, y = 0
    EXPECT_NEAR(factors(r, 1, 0, 0.5)[K_VY], 0.0, 1e-12);
}

// Torsion of solids: largest stress Mx / (alpha a b^2) in the middle of a long side (a >= b,
// Timoshenko and Goodier's table), Mx r / Ip on a circle.
struct SolidTorsionRow {
    const char* name;
    SectionObject shape;
    std::size_t part;
    double expected;  // k6 at the middle of the part
    double tolerance;
};

void PrintTo(const SolidTorsionRow& row, std::ostream* os) {
    *os << row.name;
}

class SolidTorsionStress : public ::testing::TestWithParam<SolidTorsionRow> {};

TEST_P(SolidTorsionStress, MatchesClosedForm) {
    const auto& row = GetParam();
    const auto r = stress_section(row.shape);
    const double k6 = factors(r, row.part, 0, 0.5)[K_MX];
    EXPECT_NEAR(k6 / row.expected, 1.0, row.tolerance);
}

SolidTorsionRow rectangle_row(const char* name, double a, double b, double alpha) {
    // Part 0 runs along y (side a) at the lower edge, counter-clockwise.
    return {name, make_solid_rectangle(a, b), 0, 1.0 / (alpha * a * b * b), 0.003};
}

SectionObject circle_points(double d) {
    SectionObject s = make_ellipse(d, d, 0.0);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Closed, SolidTorsionStress,
    ::testing::Values(rectangle_row("Square", 20.0, 20.0, 0.208),
                      rectangle_row("Ratio2", 40.0, 20.0, 0.246),
                      rectangle_row("Ratio10", 100.0, 10.0, 0.312),
                      // The 36-gon's corners lie on the circle of radius 5: 2 / (pi r^3).
                      SolidTorsionRow{"Circle", circle_points(10.0), 0,
                                      2.0 / (std::numbers::pi * 125.0), 0.015}),
    stress_row_name<SolidTorsionRow>);

// ---------------------------------------------------------------------------------------------
// Welded I of IPE 200's plates (b 100, tf 8.5, tw 5.6, h 200 mm) as mid-line model: flanges at
// +-hm/2 with hm = 19.15 cm, web of height hm.

TEST(MidLineI, WebShearWarpingAndOpenTorsionFollowTheHandFormulas) {
    const double b = 10.0, tf = 0.85, tw = 0.56, hm = 19.15;
    const auto r = stress_section(make_welded_i(b, tf, b, tf, 20.0, tw));
    // S at the web centre: b tf hm/2 + tw (hm/2)^2 / 2; Iy of the mid-line model:
    // 2 b tf (hm/2)^2 + tw hm^3 / 12.
    const double s = b * tf * hm / 2 + tw * (hm / 2) * (hm / 2) / 2;
    const double iy = 2 * b * tf * (hm / 2) * (hm / 2) + tw * hm * hm * hm / 12;
    const std::size_t web = part_between(r, 0.0, -hm / 2, 0.0, hm / 2);
    EXPECT_NEAR(factors(r, web, 0, 0.5)[K_VZ], s / (iy * tw), 1e-9);
    EXPECT_NEAR(factors(r, web, 1, 0.5)[K_VZ], s / (iy * tw), 1e-9);  // same on both faces
    // Warping at the flange tips: omega = b hm / 4, Iw = tf b^3 hm^2 / 24.
    const double omega = b * hm / 4, iw = tf * b * b * b * hm * hm / 24;
    const std::size_t lower_left = part_between(r, -b / 2, -hm / 2, 0.0, -hm / 2);
    const std::size_t upper_left = part_between(r, -b / 2, hm / 2, 0.0, hm / 2);
    const double k_ll = factors(r, lower_left, 0, 0.0)[K_MW];
    EXPECT_NEAR(std::abs(k_ll), omega / iw, 1e-6 * omega / iw);
    EXPECT_NEAR(factors(r, upper_left, 0, 0.0)[K_MW], -k_ll, 1e-9 * omega / iw);
    EXPECT_NEAR(factors(r, lower_left, 0, 1.0)[K_MW], 0.0, 1e-9 * omega / iw);  // at the web
    // Open torsion: t / It at the faces, opposite on the two faces.
    const double it = r.values.v[SV_IT_OPEN];
    EXPECT_NEAR(factors(r, web, -1, 0.5)[K_MX], tw / it, 1e-12);
    EXPECT_NEAR(factors(r, web, 1, 0.5)[K_MX], -tw / it, 1e-12);
    EXPECT_NEAR(factors(r, lower_left, -1, 0.5)[K_MX], tf / it, 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Hollow rectangle 200 x 100 x 8 drawn at mid-thickness: cell bm x hm = 9.2 x 19.2 cm.

TEST(MidLineBox, BredtTorsionAndSingleCellShearFlow) {
    const double t = 0.8, bm = 9.2, hm = 19.2, am = bm * hm;
    const auto r = stress_section(make_hollow_rectangle(20.0, 10.0, t, 0.0, 0.0));
    ASSERT_EQ(r.parts.size(), 4u);  // bottom, right, top, left; counter-clockwise
    // Bredt: the mean over the two faces carries the cells' share of Mx as Mx / (2 Am t); the
    // walls' own St-Venant part adds +-t/2 / It at the faces.
    const double it = r.values.v[SV_IT_OPEN] + r.values.v[SV_IT_CELLS];
    const double share = r.values.v[SV_IT_CELLS] / it;
    for (std::size_t i = 0; i < 4; ++i) {
        const double outer = factors(r, i, -1, 0.3)[K_MX];
        const double inner = factors(r, i, 1, 0.3)[K_MX];
        EXPECT_NEAR((outer + inner) / 2, share / (2 * am * t), 1e-12) << i;
        EXPECT_NEAR((outer - inner) / 2, t / 2 / it, 1e-12) << i;
    }
    EXPECT_NEAR(share, 1.0, 0.005);
    // Vz: zero on the symmetry axis y = 0, q = Vz t hm y / (2 I) along the flanges and
    // q = Vz t (hm bm / 4 + (hm^2/4 - z^2) / 2) / I up the webs; I of the mid-line model.
    const double iy = t * (bm * hm * hm / 2 + hm * hm * hm / 6);
    EXPECT_NEAR(factors(r, 0, 0, 0.5)[K_VZ], 0.0, 1e-12);
    EXPECT_NEAR(factors(r, 2, 0, 0.5)[K_VZ], 0.0, 1e-12);
    EXPECT_NEAR(factors(r, 0, 0, 1.0)[K_VZ], hm * bm / 4 / iy, 1e-12);
    EXPECT_NEAR(factors(r, 0, 0, 0.25)[K_VZ], hm * (-bm / 4) / 2 / iy, 1e-12);
    EXPECT_NEAR(factors(r, 1, 0, 0.5)[K_VZ], (hm * bm / 4 + hm * hm / 8) / iy, 1e-12);
    EXPECT_NEAR(factors(r, 3, 0, 0.5)[K_VZ], -(hm * bm / 4 + hm * hm / 8) / iy, 1e-12);
}

// ---------------------------------------------------------------------------------------------

TEST(MidLineChannel, ShearThroughTheShearCentreDoesNotTwist) {
    const double h = 20.0, b = 8.0, t = 0.2;
    const auto r = stress_section(mid_line_channel(h, b, t));
    // Shear centre e = 3 b^2 / (6 b + h) behind the web (closed form), in centroidal coordinates.
    const double web_y = -r.values.v[SV_YC];
    const Vec2 centre{web_y - 3 * b * b / (6 * b + h), 0.0};
    for (int factor : {K_VY, K_VZ}) {
        const double twist =
            along_walls(r, [&](std::size_t i, double u, Vec2 p, Vec2 d, double th) {
                return factors(r, i, 0, u)[factor] * th * cross(p - centre, d);
            });
        EXPECT_NEAR(twist, 0.0, 1e-9 * b) << factor;
    }
    // About the web the flow of Vz twists by e.
    const Vec2 web{web_y, 0.0};
    const double about_web =
        along_walls(r, [&](std::size_t i, double u, Vec2 p, Vec2 d, double th) {
            return factors(r, i, 0, u)[K_VZ] * th * cross(p - web, d);
        });
    EXPECT_NEAR(about_web, -3 * b * b / (6 * b + h), 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Equilibrium: the shear flows add up to the shear forces, the secondary torsion flow to Mxs
// about the shear centre; the normal stresses of a solid add up to N, My and Mz.

struct ThinRow {
    const char* name;
    SectionObject shape;
};

void PrintTo(const ThinRow& row, std::ostream* os) {
    *os << row.name;
}

class ThinEquilibrium : public ::testing::TestWithParam<ThinRow> {};

TEST_P(ThinEquilibrium, ShearFlowsCarryTheirForces) {
    const auto r = stress_section(GetParam().shape);
    const double phi = r.values.v[SV_PHI];
    const Vec2 e1{std::cos(phi), std::sin(phi)}, e2{-std::sin(phi), std::cos(phi)};
    const Vec2 centre{r.values.v[SV_YS], r.values.v[SV_ZS]};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> force(-100.0, 100.0);
    for (int set = 0; set < 3; ++set) {
        const double vy = force(random), vz = force(random), mxs = force(random);
        // tau t ds in kN from tau = 10 V k [N/mm2] over cm: kN/cm2 = 10 N/mm2.
        const auto flow = [&](std::size_t i, double u, double th) {
            const Factors k = factors(r, i, 0, u);
            return (10.0 * vy * k[K_VY] + 10.0 * vz * k[K_VZ]) / 10.0 * th;
        };
        const double fy = along_walls(r, [&](std::size_t i, double u, Vec2, Vec2 d, double th) {
            return flow(i, u, th) * d.y;
        });
        const double fz = along_walls(r, [&](std::size_t i, double u, Vec2, Vec2 d, double th) {
            return flow(i, u, th) * d.z;
        });
        const double scale = std::hypot(vy, vz);
        EXPECT_NEAR(fy * e1.y + fz * e1.z, vy, 1e-6 * scale) << set;
        EXPECT_NEAR(fy * e2.y + fz * e2.z, vz, 1e-6 * scale) << set;
        if (r.values.v[SV_IW] > 1e-6 * r.values.v[SV_I1] * r.values.v[SV_AREA]) {
            // Mxs in kNm, the flow's moment in kNcm.
            const double m = along_walls(r, [&](std::size_t i, double u, Vec2 p, Vec2 d,
                                                double th) {
                return 1000.0 * mxs * factors(r, i, 0, u)[K_MXS] / 10.0 * th * cross(p - centre, d);
            });
            EXPECT_NEAR(m, 100.0 * mxs, 1e-6 * 100.0 * std::abs(mxs)) << set;
        }
    }
}

SectionObject two_cell_box() {
    return thin_section({{-10, -5, 0, -5, 0.5},
                         {0, -5, 10, -5, 0.5},
                         {10, -5, 10, 5, 0.8},
                         {10, 5, 0, 5, 0.5},
                         {0, 5, -10, 5, 0.5},
                         {-10, 5, -10, -5, 0.3},
                         {0, -5, 0, 5, 0.4}});
}

INSTANTIATE_TEST_SUITE_P(
    Sections, ThinEquilibrium,
    ::testing::Values(
        ThinRow{"UnequalI", make_welded_i(12.0, 1.2, 8.0, 0.8, 30.0, 0.6)},
        ThinRow{"Channel", mid_line_channel(20.0, 8.0, 0.2)},
        ThinRow{"UnequalAngle", thin_section({{0, 9.6, 0, 0, 0.8}, {0, 0, 4.6, 0, 0.8}})},
        ThinRow{"ZSection", thin_section({{-6, 10, 0, 10, 0.6}, {0, 10, 0, -10, 0.5}, {0, -10, 6, -10, 0.6}})},
        ThinRow{"TaperedTee", [] {
                    SectionObject s = thin_section({{-8, 0, 8, 0, 1.0}});
                    WLine web;
                    web.y1 = 0, web.z1 = 0, web.y2 = 0, web.z2 = -15, web.t1 = 1.2, web.t2 = 0.6;
                    s.add_line(web);
                    return s;
                }()},
        ThinRow{"HollowRectangle", make_hollow_rectangle(20.0, 10.0, 0.8, 0.0, 0.0)},
        ThinRow{"TwoCellBox", two_cell_box()},
        ThinRow{"Tube", make_ellipse(20.0, 20.0, 0.5)},
        // More junctions than the direct solution takes: the iterative one.
        ThinRow{"FinnedRingOf600Walls", [] {
                    std::vector<std::array<double, 5>> walls;
                    constexpr int kSides = 300;
                    for (int i = 0; i < kSides; ++i) {
                        const double a1 = 2 * std::numbers::pi * i / kSides;
                        const double a2 = 2 * std::numbers::pi * (i + 1) / kSides;
                        walls.push_back({30 * std::cos(a1), 20 * std::sin(a1), 30 * std::cos(a2),
                                         20 * std::sin(a2), 0.4});
                        walls.push_back({30 * std::cos(a1), 20 * std::sin(a1), 31 * std::cos(a1),
                                         21 * std::sin(a1), 0.2});
                    }
                    return thin_section(walls);
                }()}),
    stress_row_name<ThinRow>);

TEST(DoubleProfile, EachChannelCarriesHalfOfVz) {
    // Two channels back to back, joined by connections: by symmetry no shear passes through the
    // connections, and each channel carries half of Vz.
    const auto r = stress_section(make_double(mid_line_channel(20.0, 8.0, 0.6)));
    const double right = along_walls(r, [&](std::size_t i, double u, Vec2 p, Vec2 d, double th) {
        return p.y > 0 ? factors(r, i, 0, u)[K_VZ] * th * d.z : 0.0;
    });
    const double left = along_walls(r, [&](std::size_t i, double u, Vec2 p, Vec2 d, double th) {
        return p.y < 0 ? factors(r, i, 0, u)[K_VZ] * th * d.z : 0.0;
    });
    EXPECT_NEAR(right, 0.5, 1e-9);
    EXPECT_NEAR(left, 0.5, 1e-9);
}

// Normal stresses of a solid: sigma is linear over the section, so its integrals follow from the
// plane through the stresses at three corners and the polygon's own area integrals.
struct SolidRow {
    const char* name;
    std::vector<Vec2> outline;  // counter-clockwise, one ring
};

void PrintTo(const SolidRow& row, std::ostream* os) {
    *os << row.name;
}

class SolidEquilibrium : public ::testing::TestWithParam<SolidRow> {};

TEST_P(SolidEquilibrium, NormalStressesCarryTheirForces) {
    const auto& ring = GetParam().outline;
    SectionObject s;
    s.init(SECTION_SOLID);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        WLine l;
        l.y1 = ring[i].y, l.z1 = ring[i].z;
        l.y2 = ring[(i + 1) % ring.size()].y, l.z2 = ring[(i + 1) % ring.size()].z;
        s.add_line(l);
    }
    const auto r = stress_section(s);
    // The outline from the parts' starts, in centroidal coordinates turned to principal axes.
    const double phi = r.values.v[SV_PHI];
    const double c = std::cos(phi), sn = std::sin(phi);
    std::vector<Vec2> p;
    for (const auto& part : r.parts)
        p.push_back({c * part.y1 + sn * part.z1, -sn * part.y1 + c * part.z1});
    const Moments m = polygon_moments(p);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> force(-100.0, 100.0);
    for (int set = 0; set < 3; ++set) {
        const double n = force(random), my = force(random), mz = force(random);
        // sigma [kN/cm2] at the first three corners, then the plane sigma = a + b eta + c zeta.
        double sig[3];
        for (std::size_t i = 0; i < 3; ++i) {
            const Factors k = factors(r, i, 0, 0.0);
            sig[i] = (10.0 * n * k[K_N] + 1000.0 * my * k[K_MY] + 1000.0 * mz * k[K_MZ]) / 10.0;
        }
        const double det =
            (p[1].y - p[0].y) * (p[2].z - p[0].z) - (p[2].y - p[0].y) * (p[1].z - p[0].z);
        const double gb =
            ((sig[1] - sig[0]) * (p[2].z - p[0].z) - (sig[2] - sig[0]) * (p[1].z - p[0].z)) / det;
        const double gc =
            ((p[1].y - p[0].y) * (sig[2] - sig[0]) - (p[2].y - p[0].y) * (sig[1] - sig[0])) / det;
        const double ga = sig[0] - gb * p[0].y - gc * p[0].z;
        const double fn = ga * m.a + gb * m.sy + gc * m.sz;
        const double fmy = (ga * m.sz + gb * m.yz + gc * m.zz) / 100.0;  // kNcm -> kNm
        const double fmz = -(ga * m.sy + gb * m.yy + gc * m.yz) / 100.0;
        EXPECT_NEAR(fn, n, 1e-6 * 100.0) << set;
        EXPECT_NEAR(fmy, my, 1e-6 * 100.0) << set;
        EXPECT_NEAR(fmz, mz, 1e-6 * 100.0) << set;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, SolidEquilibrium,
    ::testing::Values(SolidRow{"Rectangle30x50", {{-15, -25}, {15, -25}, {15, 25}, {-15, 25}}},
                      SolidRow{"TurnedRectangle", {{0, 0}, {24, 18}, {18, 26}, {-6, 8}}},
                      SolidRow{"LShape", {{0, 0}, {20, 0}, {20, 4}, {4, 4}, {4, 30}, {0, 30}}},
                      SolidRow{"Trapezoid", {{-10, 0}, {10, 0}, {4, 12}, {-4, 12}}}),
    stress_row_name<SolidRow>);

// ---------------------------------------------------------------------------------------------

struct BadRow {
    const char* name;
    std::function<void(SectionValues&, TqeRecord&, int&, int&, double&)> spoil;
    int status;
};

void PrintTo(const BadRow& row, std::ostream* os) {
    *os << row.name;
}

class BadInput : public ::testing::TestWithParam<BadRow> {};

TEST_P(BadInput, GivesAStatusAndZeros) {
    const auto r = stress_section(make_welded_i(10.0, 0.85, 10.0, 0.85, 20.0, 0.56));
    SectionValues v = r.values;
    TqeRecord part = r.parts[0];
    int type = 100, edge = 1;
    double position = 0.5;
    GetParam().spoil(v, part, type, edge, position);
    Factors k;
    k.fill(123.0);
    EXPECT_EQ(TEQEXT_Stresses(v, part, type, edge, position, 0, 0, k.data()), GetParam().status);
    for (double x : k) EXPECT_EQ(x, 0.0);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Rows, BadInput,
    ::testing::Values(
        BadRow{"ZeroThickness", [](auto&, auto& p, auto&, auto&, auto&) { p.t1 = p.t2 = 0.0; },
               STRESS_BAD_INPUT},
        BadRow{"NoArea", [](auto& v, auto&, auto&, auto&, auto&) { v.v[SV_AREA] = 0.0; },
               STRESS_BAD_INPUT},
        BadRow{"NoStiffness", [](auto& v, auto&, auto&, auto&, auto&) { v.v[SV_I2] = 0.0; },
               STRESS_BAD_INPUT},
        BadRow{"ValueNotANumber", [](auto& v, auto&, auto&, auto&, auto&) { v.v[SV_IW] = kNaN; },
               STRESS_BAD_INPUT},
        BadRow{"PartNotANumber",
               [](auto&, auto& p, auto&, auto&, auto&) { p.stress_data[2] = kNaN; },
               STRESS_BAD_INPUT},
        BadRow{"PositionBeyondEnd", [](auto&, auto&, auto&, auto&, auto& pos) { pos = 1.5; },
               STRESS_BAD_INPUT},
        BadRow{"EmptyPart", [](auto&, auto& p, auto&, auto&, auto&) { p = TqeRecord{}; },
               STRESS_BAD_INPUT},
        BadRow{"Connection", [](auto&, auto& p, auto&, auto&, auto&) { p.kind = 1; },
               STRESS_NO_POINT},
        BadRow{"ThinWalledEdgeTwo", [](auto&, auto&, auto&, auto& e, auto&) { e = 2; },
               STRESS_NO_POINT},
        BadRow{"SolidOffTheLine", [](auto&, auto&, auto& type, auto&, auto&) { type = 206; },
               STRESS_NO_POINT},
        BadRow{"StaticValuesEdgeMinusOne",
               [](auto&, auto&, auto& type, auto& e, auto&) { type = 300, e = -1; },
               STRESS_NO_POINT},
        BadRow{"Type400", [](auto&, auto&, auto& type, auto&, auto&) { type = 400; },
               STRESS_NO_POINT}),
    stress_row_name<BadRow>);

TEST(StaticValues, FibrePointsCarryNormalStressesOnly) {
    const auto r = stress_section(make_solid_rectangle(30.0, 50.0));
    Factors k{};
    ASSERT_EQ(TEQEXT_Stresses(r.values, r.parts[2], 300, 1, 0.0, 0, 0, k.data()), STRESS_OK);
    EXPECT_NEAR(k[K_MY], 25.0 / 312500.0, 1e-15);  // point (15, 25)
    EXPECT_NEAR(k[K_MZ], -15.0 / 112500.0, 1e-15);
    for (int i : {K_MW, K_VY, K_VZ, K_MX, K_MXS}) EXPECT_EQ(k[i], 0.0) << i;
}

}  // namespace
}  // namespace rumo
