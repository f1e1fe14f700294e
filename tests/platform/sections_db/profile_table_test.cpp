// The shipped profile tables against their own published check columns: every profile's area and
// second moment, computed here from its dimensions by an independent closed form (the outline as a
// polygon with its slopes, plus or minus the quarter-circle fillets at roots and toes), must agree
// with the published values within 2 %.
#include "platform/sections_db/profile_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace rumo {
namespace {

// Area, first moment about z = 0 and second moment about z = 0 of a piece.
struct Moments {
    double a = 0, s = 0, i = 0;
    Moments& operator+=(const Moments& o) {
        a += o.a, s += o.s, i += o.i;
        return *this;
    }
};

struct Pt {
    double y, z;
};

// Exact moments of a simple polygon (counter-clockwise) by the shoelace sums.
Moments polygon(const std::vector<Pt>& p) {
    Moments m;
    for (size_t k = 0; k < p.size(); ++k) {
        const Pt& u = p[k];
        const Pt& v = p[(k + 1) % p.size()];
        double c = u.y * v.z - v.y * u.z;
        m.a += c / 2;
        m.s += c * (u.z + v.z) / 6;
        m.i += c * (u.z * u.z + u.z * v.z + v.z * v.z) / 12;
    }
    return m;
}

// The piece between a square corner of side r and its inscribed quarter circle, with its centroid
// at height zc; sign +1 adds it (root fillet), -1 removes it (rounded toe).
Moments spandrel(double r, double zc, double sign) {
    const double pi = std::numbers::pi;
    double a = (1 - pi / 4) * r * r;
    double d = r * (10 - 3 * pi) / (12 - 3 * pi);                     // centroid from either edge
    double i_own = std::pow(r, 4) * (1.0 / 3 - pi / 16) - a * d * d;  // about its centroid
    return {sign * a, sign * a * zc, sign * (i_own + a * zc * zc)};
}

double spandrel_offset(double r) {
    const double pi = std::numbers::pi;
    return r * (10 - 3 * pi) / (12 - 3 * pi);
}

// Area (cm²) and second moment about the centroidal axis parallel to y (cm⁴); input in cm.
struct AreaInertia {
    double area, iy;
};

AreaInertia centroidal(const Moments& m) {
    double zc = m.s / m.a;
    return {m.a, m.i - m.a * zc * zc};
}

// I and H sections, and channels (one outstand per flange): symmetric about z = 0.
AreaInertia flanged(const ProfileRow& r, ProfileShape shape) {
    double h = r.h / 10, b = r.b / 10, tw = r.tw / 10, tf = r.tf / 10;
    double r1 = r.r1 / 10, r2 = r.r2 / 10;
    bool channel = shape == ProfileShape::channel;
    int outstands = channel ? 1 : 2;
    double out = channel ? b - tw : (b - tw) / 2;
    double slope = 0, measured = 0;  // thickness tf at `measured` from the tip
    if (shape == ProfileShape::i_tapered) slope = 0.14, measured = b / 4;
    if (channel) slope = r.h <= 300 ? 0.08 : 0.05, measured = b / 2;
    double t_root = tf + slope * (out - measured);
    double t_tip = tf - slope * measured;
    Moments m;
    // Web over the full height, then each outstand of the upper and lower flange.
    m += polygon({{-tw / 2, -h / 2}, {tw / 2, -h / 2}, {tw / 2, h / 2}, {-tw / 2, h / 2}});
    Moments upper = polygon({{0, h / 2 - t_root}, {out, h / 2 - t_tip}, {out, h / 2}, {0, h / 2}});
    for (int k = 0; k < outstands; ++k) {
        m += upper;
        m += {upper.a, -upper.s, upper.i};  // mirrored at z = 0
        for (double side : {1.0, -1.0}) {
            m += spandrel(r1, side * (h / 2 - t_root - spandrel_offset(r1)), 1);
            if (r2 > 0) m += spandrel(r2, side * (h / 2 - t_tip + spandrel_offset(r2)), -1);
        }
    }
    return centroidal(m);
}

// T with flange and stem sloped 2 % to each face, t at their middles; stem tip at z = 0. The stem
// tip is rounded with half the toe radius.
AreaInertia tee(const ProfileRow& r) {
    double h = r.h / 10, b = r.b / 10, t = r.tw / 10, r1 = r.r1 / 10, r2 = r.r2 / 10;
    const double s = 0.02;
    double out = (b - t) / 2;
    double t_root = t + s * out / 2, t_tip = t - s * out / 2;
    double z_root = h - t_root;
    double w_tip = t - s * h;
    double w_root = t + 2 * s * (z_root - h / 2);
    Moments m = polygon({{-w_tip / 2, 0},
                         {w_tip / 2, 0},
                         {w_root / 2, z_root},
                         {b / 2, h - t_tip},
                         {b / 2, h},
                         {-b / 2, h},
                         {-b / 2, h - t_tip},
                         {-w_root / 2, z_root}});
    for (int k = 0; k < 2; ++k) {
        m += spandrel(r1, z_root - spandrel_offset(r1), 1);
        m += spandrel(r2, h - t_tip + spandrel_offset(r2), -1);
        m += spandrel(r2 / 2, spandrel_offset(r2 / 2), -1);
    }
    return centroidal(m);
}

// Angle with the long leg h along z and the short leg b along y, heel at the origin.
AreaInertia angle(const ProfileRow& r) {
    double h = r.h / 10, b = r.b / 10, t = r.tf / 10, r1 = r.r1 / 10, r2 = r.r2 / 10;
    Moments m = polygon({{0, 0}, {b, 0}, {b, t}, {t, t}, {t, h}, {0, h}});
    m += spandrel(r1, t + spandrel_offset(r1), 1);
    m += spandrel(r2, h - spandrel_offset(r2), -1);
    m += spandrel(r2, t - spandrel_offset(r2), -1);
    return centroidal(m);
}

AreaInertia closed_form(const ProfileRow& row, ProfileShape shape) {
    switch (shape) {
        case ProfileShape::tee:
            return tee(row);
        case ProfileShape::angle:
            return angle(row);
        default:
            return flanged(row, shape);
    }
}

TEST(ProfileTables, EveryProfileAgreesWithItsPublishedAreaAndInertia) {
    size_t checked = 0;
    for (const ProfileSeries& series : profile_series()) {
        std::string path =
            std::string(RUMO_PROFILE_DIR) + "/" + std::string(series.folder) + ".csv";
        std::vector<ProfileRow> rows;
        std::string error;
        ASSERT_TRUE(read_profile_table(path, rows, error)) << error;
        EXPECT_FALSE(rows.empty()) << path;
        for (const ProfileRow& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(row.name.rfind(std::string(series.folder) + " ", 0), 0u)
                << "name must begin with its folder and a blank";
            AreaInertia got = closed_form(row, series.shape);
            EXPECT_NEAR(got.area / row.area, 1.0, 0.02) << got.area << " vs " << row.area;
            EXPECT_NEAR(got.iy / row.iy, 1.0, 0.02) << got.iy << " vs " << row.iy;
            ++checked;
        }
    }
    EXPECT_GT(checked, 200u);
}

ProfileRow sharp(double h, double b, double tw, double tf) {
    ProfileRow r;
    r.name = "x";
    r.h = h, r.b = b, r.tw = tw, r.tf = tf;
    r.area = r.iy = 1;
    return r;
}

// The closed form itself, on shapes whose values are known exactly.
TEST(ProfileTables, ClosedFormOfSharpCornersIsExact) {
    // 200 x 100 x 10/20 I without radii: A = 2*10*2 + 16*1 = 56 cm², I = (10*20³ - 9*16³)/12.
    ProfileRow i = sharp(200, 100, 10, 20);
    AreaInertia got = closed_form(i, ProfileShape::i_parallel);
    EXPECT_NEAR(got.area, 56.0, 1e-9);
    EXPECT_NEAR(got.iy, (10 * 8000.0 - 9 * 4096.0) / 12, 1e-9);
    // Angle 100 x 100 x 10 without radii: A = 19 cm², centroid 2.8816 cm from the heel.
    ProfileRow l = sharp(100, 100, 10, 10);
    got = closed_form(l, ProfileShape::angle);
    EXPECT_NEAR(got.area, 19.0, 1e-9);
    double e = (10 * 5.0 + 9 * 0.5) / 19;
    double iy = 1 * 1000.0 / 3 + 9 * 1.0 / 3 - 19 * e * e;
    EXPECT_NEAR(got.iy, iy, 1e-9);
}

TEST(ProfileTables, BadTablesAreRefusedWithTheLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"no header", "IPE 80,80,46,3.8,5.2,5,0,7.64,80.14\n", "t, line 1: header expected"},
        {"short line", "name,h,b,tw,tf,r1,r2,A,Iy\nIPE 80,80,46\n", "t, line 2: 9 fields"},
        {"long line", "name,h,b,tw,tf,r1,r2,A,Iy\nX,1,2,3,4,5,6,7,8,9\n", "t, line 2: too many"},
        {"garbage", "name,h,b,tw,tf,r1,r2,A,Iy\nX,80,46,3.8,5;2,5,0,7.64,80\n",
         "t, line 2: not a number"},
        {"negative", "name,h,b,tw,tf,r1,r2,A,Iy\nX,80,46,-3.8,5.2,5,0,7.64,80\n",
         "t, line 2: dimensions"},
        {"empty", "", "t: empty table"},
        {"published column not a number",
         "name,h,b,tw,tf,r1,r2,A,Iy,Iz,It,Iw,Iu,Iv,tana\n"
         "X,80,46,3.8,5.2,5,0,7.64,80,8.5,inf,,,,\n",
         "t, line 2: not a number"},
        {"published column not positive",
         "name,h,b,tw,tf,r1,r2,A,Iy,Iz,It,Iw,Iu,Iv,tana\n"
         "X,80,46,3.8,5.2,5,0,7.64,80,8.5,0,,,,\n",
         "t, line 2: dimensions"},
        {"Iu without Iv",
         "name,h,b,tw,tf,r1,r2,A,Iy,Iz,It,Iw,Iu,Iv,tana\n"
         "L,50,50,5,5,7,3.5,4.8,11,11,0.45,,17.4,,\n",
         "t, line 2: Iu and Iv"},
        {"short line, long header",
         "name,h,b,tw,tf,r1,r2,A,Iy,Iz,It,Iw,Iu,Iv,tana\n"
         "X,80,46,3.8,5.2,5,0,7.64,80\n",
         "t, line 2: 15 fields"},
    };
    for (const Case& c : cases) {
        std::vector<ProfileRow> rows{ProfileRow{}};
        std::string error;
        EXPECT_FALSE(parse_profile_table(c.text, "t", rows, error)) << c.name;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.name << ": " << error;
        EXPECT_TRUE(rows.empty()) << c.name;
    }
    std::vector<ProfileRow> rows;
    std::string error;
    ASSERT_TRUE(parse_profile_table(
        "name,h,b,tw,tf,r1,r2,A,Iy\r\nIPE 80, 80,46,3.8,5.2,5,0,7.64,80.14\r\n\r\n", "t", rows,
        error))
        << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "IPE 80");
    EXPECT_DOUBLE_EQ(rows[0].tf, 5.2);
    EXPECT_FALSE(rows[0].iz.has_value());
    // The published columns: empty ones stay unset.
    ASSERT_TRUE(
        parse_profile_table("name,h,b,tw,tf,r1,r2,A,Iy,Iz,It,Iw,Iu,Iv,tana\n"
                            "LU 200x100x10,200,100,10,10,15,7.5,29.2,1220,210,10.7,,"
                            "1290,135,0.263\n",
                            "t", rows, error))
        << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].iz, 210.0);
    EXPECT_EQ(rows[0].it, 10.7);
    EXPECT_FALSE(rows[0].iw.has_value());
    EXPECT_EQ(rows[0].iu, 1290.0);
    EXPECT_EQ(rows[0].iv, 135.0);
    EXPECT_EQ(rows[0].tan_alpha, 0.263);
}

}  // namespace
}  // namespace rumo
