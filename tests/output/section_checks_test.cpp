// The stress verification tables (rows by check kind, verdict, timber formulas, principal axes,
// stresses of hand-made points of a rectangle against N/A + M/W and sqrt(sigma^2 + 3 tau^2)) and
// the design checks per cross-section (which point each check kind keeps, per case and under a
// combination, the plastic and the elastic sections, the projections and table variants).
#include "output/section_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/combinations.h"
#include "output/member_checks.h"
#include "output/output_codes.h"
#include "output/result_document.h"
#include "output/result_tables.h"
#include "output/stress_tables.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "platform/sections/plastic_report.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "platform/text/c_format.h"
#include "tests/engine/model_fixture.h"
#include "tests/output/document_items.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {
namespace {

// The cells of a row line "| a | b".
std::vector<std::string> cells_of(const std::string& row) {
    std::vector<std::string> out;
    size_t at = 2;
    while (at <= row.size()) {
        const size_t end = row.find(" | ", at);
        out.push_back(row.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 3;
    }
    return out;
}

// The verdict's value cell: bold, and red beyond 1.0.
std::string shown(double value) {
    return (value > 1.0 ? "\\b\\cf6 " : "\\b ") + format_c("%.3f", value);
}

// A number as the document writes it, whatever the locale; NaN when it is none.
double number_of(const std::string& text) {
    double v = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// Labels of the groups of four cells of a value row (empty groups left out).
std::vector<std::string> group_labels(const std::string& row) {
    std::vector<std::string> labels;
    const auto c = cells_of(row);
    for (size_t i = 0; i + 3 < c.size(); i += 4)
        if (c[i].find_first_not_of(' ') != std::string::npos) labels.push_back(c[i]);
    return labels;
}

// The value cell of the group labelled `label`, as a number; NaN when there is none.
double group_value(const std::vector<std::string>& lines, const std::string& label) {
    for (const std::string& l : lines) {
        const auto c = cells_of(l);
        for (size_t i = 0; i + 3 < c.size(); i += 4)
            if (c[i] == label) return number_of(c[i + 2]);
    }
    return std::nan("");
}

// Closed forms of the rectangle 10 x 20 cm (b along y, h along z): A = 200 cm2,
// W1 = b h^2 / 6 = 666.7 cm3, tau at the centroid's level = 1.5 V / A.
constexpr double kArea = 200.0;
constexpr double kW1 = 10.0 * 20.0 * 20.0 / 6.0;

class StressTables : public LinearFixture {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path() / "config");
        use_system(SYS_SPACE_FRAME);
        ListRecord l;
        dbm_get(CHAP_LIST, 1, &l);
        l.label_decimals = 2;
        l.stress_step_section = 2.0;
        dbm_put(CHAP_LIST, 1, &l);
        handle = section_object_add(make_solid_rectangle(10, 20));
    }
    void TearDown() override {
        rtf_discard_document();
        TEQ_PRO_Delete(handle);
        LinearFixture::TearDown();
    }
    // The element of the rectangle's outline whose middle is (y, z).
    int element_at(double y, double z) const {
        for (int e = 0; e < TEQ_PRO_GetnTqe(handle, 0); ++e) {
            TqeRecord p;
            TEQ_PRO_GetResultTqe(handle, 0, e, p);
            if (std::abs((p.y1 + p.y2) / 2 - y) < 1e-6 && std::abs((p.z1 + p.z2) / 2 - z) < 1e-6)
                return e;
        }
        ADD_FAILURE() << "no element at " << y << ", " << z;
        return 0;
    }
    PointStresses stresses(int element, const double forces[8]) const {
        SectionValues v;
        TEQEXT_GetValues(handle, v);
        TqeRecord p;
        TEQ_PRO_GetResultTqe(handle, 0, element, p);
        double k[K_COUNT];
        EXPECT_EQ(TEQEXT_Stresses(v, p, IQT_RECTANGLE, 0, 0.5, 0, 0, k), STRESS_OK);
        return point_stresses(forces, k);
    }
    std::vector<std::string> lines(const std::function<void()>& body) {
        const auto path = dir.path() / "tables.rtf";
        EXPECT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
        body();
        EXPECT_EQ(RTFX_CloseDoc(0), 1);
        return read_document_items(path).lines;
    }
    void steel_a(int kind, int element, const double forces[8], double fyd) {
        rtf_stress_steel_a(kind, handle, IQT_RECTANGLE, element, 0, 0.5, 2.0, fyd, 1.0, forces,
                           "Stab 1, x = 0.000m  ", "Lastf. 3");
    }
    void timber(int kind, int element, const double forces[8], const double f[4]) {
        rtf_stress_timber(kind, handle, IQT_RECTANGLE, element, 0, 0.5, 2.0, f, 1.3, 0.8, 2, 1,
                          forces, "Stab 1", "Koll. 2");
    }

    TempDir dir;
    int handle = -1;
};

// ---------------------------------------------------------------------------------------------
// Rows by kind

struct SteelRowsCase {
    const char* name;
    int kind;
    double mw, mxs;
    std::vector<std::vector<std::string>> groups;  // labels of the value rows
};

void PrintTo(const SteelRowsCase& row, std::ostream* os) {
    *os << row.name;
}

class SteelRows : public StressTables, public ::testing::WithParamInterface<SteelRowsCase> {};

TEST_P(SteelRows, FollowTheKindAndTheWarpingForces) {
    const SteelRowsCase& c = GetParam();
    const double forces[8] = {10, 1, 2, 0.5, 3, 0.4, c.mxs, c.mw};
    const auto l = lines([&] { steel_a(c.kind, element_at(5, 0), forces, 235.0); });
    ASSERT_EQ(l.size(), c.groups.size() + 2) << ::testing::PrintToString(l);
    for (size_t r = 0; r < c.groups.size(); ++r)
        EXPECT_EQ(group_labels(l[r + 1]), c.groups[r]) << l[r + 1];
}

const std::vector<std::string> kRow1 = {"\\ql N\\sub X", "{\\f2 s}\\sub NX"};
const std::vector<std::string> kRow2 = {"\\ql M\\sub Y", "{\\f2 s}\\sub MY"};
const std::vector<std::string> kRow3 = {"\\ql M\\sub Z", "{\\f2 s}\\sub MZ"};
const std::vector<std::string> kRow4 = {"\\ql M\\sub W", "{\\f2 s}\\sub MW"};
const std::vector<std::string> kRow5 = {"\\ql V\\sub Y", "{\\f2 t}\\sub VY"};
const std::vector<std::string> kRow6 = {"\\ql V\\sub Z", "{\\f2 t}\\sub VZ", "{\\f2 g}\\sub M"};
const std::vector<std::string> kRow7 = {"\\ql M\\sub X", "{\\f2 t}\\sub MX", "f\\sub  y,d"};
const std::vector<std::string> kRow8 = {"\\ql M\\sub Xs", "{\\f2 t}\\sub MXs"};

std::vector<std::string> with(std::vector<std::string> row, const char* label) {
    row.push_back(label);
    return row;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SteelRows,
    ::testing::Values(SteelRowsCase{"NormalWithoutWarping",
                                    0,
                                    0,
                                    0,
                                    {with(kRow1, "\\f2 S s"), kRow2, kRow3, kRow5, kRow6, kRow7}},
                      SteelRowsCase{"ShearWithWarping",
                                    1,
                                    0.2,
                                    0.1,
                                    {kRow1, with(kRow2, "\\f2 S t"), kRow3, kRow4, kRow5, kRow6,
                                     kRow7, kRow8}},
                      SteelRowsCase{"EquivalentWithoutWarping",
                                    2,
                                    0,
                                    0,
                                    {with(kRow1, "\\f2 S s"), with(kRow2, "\\f2 S t"),
                                     with(kRow3, "{\\f2 s}\\sub V"), kRow5, kRow6, kRow7}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Verdict

struct VerdictCase {
    const char* name;
    double ratio;  // of sigma to f_y,d
    std::string verdict;
};

void PrintTo(const VerdictCase& row, std::ostream* os) {
    *os << row.name;
}

class SteelVerdict : public StressTables, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(SteelVerdict, IsRedAndGreaterOnlyBeyondOne) {
    const int e = element_at(0, 10);
    const double forces[8] = {100, 0, 0, 0, 4, 0, 0, 0};
    const double sigma = stresses(e, forces).sum_sigma;
    const auto l = lines([&] { steel_a(0, e, forces, sigma / GetParam().ratio); });
    EXPECT_EQ(l.back(), "| \\ql{Lastf. 3}  \\b\\f2 Þ | \\b{\\f2S s} / f{\\sub  y,d}  | \\b = | " +
                            shown(GetParam().ratio) + " | " + GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(Values, SteelVerdict,
                         ::testing::Values(VerdictCase{"ExactlyOne", 1.0, "\\ql\\b {\\f2£} 1.0"},
                                           VerdictCase{"JustBeyond", 1.0001, "\\ql\\b\\cf6 > 1.0"},
                                           VerdictCase{"Below", 0.5, "\\ql\\b {\\f2£} 1.0"}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Stresses of hand-made points

struct PointCase {
    const char* name;
    double y, z;  // middle of the element
    double forces[8];
    int kind;
    double sigma, tau;  // closed forms [N/mm2], tau by magnitude
};

void PrintTo(const PointCase& row, std::ostream* os) {
    *os << row.name;
}

class HandPoint : public StressTables, public ::testing::WithParamInterface<PointCase> {};

TEST_P(HandPoint, SumsAndEquivalentStressFollowTheClosedForms) {
    const PointCase& c = GetParam();
    const auto l = lines([&] { steel_a(c.kind, element_at(c.y, c.z), c.forces, 235.0); });
    const double sigma_v = std::sqrt(c.sigma * c.sigma + 3 * c.tau * c.tau);
    if (c.kind != 1) {
        EXPECT_NEAR(group_value(l, "\\f2 S s"), c.sigma, 0.005);
    }
    if (c.kind != 0) {
        EXPECT_NEAR(std::abs(group_value(l, "\\f2 S t")), c.tau, 0.005);
    }
    if (c.kind == 2) {
        EXPECT_NEAR(group_value(l, "{\\f2 s}\\sub V"), sigma_v, 0.005);
    }
    const double expected = c.kind == 0   ? std::abs(c.sigma) / 235.0
                            : c.kind == 1 ? c.tau * std::sqrt(3.0) / 235.0
                                          : sigma_v / 235.0;
    EXPECT_EQ(cells_of(l.back())[3], shown(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rectangle, HandPoint,
    ::testing::Values(
        // N/A + My/W1 at the middle of the upper side.
        PointCase{"NormalAndBendingAtTheTop",
                  0,
                  10,
                  {100, 0, 0, 0, 4, 0, 0, 0},
                  0,
                  100 * 10 / kArea + 4000 / kW1,
                  0},
        // N/A and 1.5 Vz/A at the middle of the side: sigma_V = sqrt(25 + 3 * 9).
        PointCase{"NormalAndShearAtTheSide",
                  5,
                  0,
                  {100, 0, 40, 0, 0, 0, 0, 0},
                  2,
                  100 * 10 / kArea,
                  1.5 * 40 * 10 / kArea},
        PointCase{"ShearAlone", -5, 0, {0, 0, 40, 0, 0, 0, 0, 0}, 1, 0, 1.5 * 40 * 10 / kArea}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Timber formulas

struct TimberCase {
    const char* name;
    double forces[8];
    double strengths[4];  // f_t,0,d, f_c,0,d, f_m,d, f_v,d
    std::string formula;
    double value;                   // by hand
    std::vector<std::string> row5;  // labels of row 5
};

void PrintTo(const TimberCase& row, std::ostream* os) {
    *os << row.name;
}

class TimberFormula : public StressTables, public ::testing::WithParamInterface<TimberCase> {};

TEST_P(TimberFormula, FollowsTheSignOfTheNormalForce) {
    const TimberCase& c = GetParam();
    const auto l = lines([&] { timber(0, element_at(0, 10), c.forces, c.strengths); });
    ASSERT_EQ(l.size(), 8u) << ::testing::PrintToString(l);
    EXPECT_EQ(group_labels(l[5]), c.row5);
    const auto verdict = cells_of(l.back());
    EXPECT_EQ(verdict[1], c.formula);
    EXPECT_EQ(verdict[3], shown(c.value));
}

const std::vector<std::string> kRow5Plain = {"\\ql V\\sub Z", "{\\f2 t}\\sub VZ"};

// sigma_N = N 10 / A = 5 N/mm2 for 100 kN; sigma_m = 6 N/mm2 for My = 4 kNm at the top.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TimberFormula,
    ::testing::Values(
        TimberCase{"BendingAlone",
                   {0, 0, 0, 0, 4, 0, 0, 0},
                   {10, 10, 12, 2},
                   "\\b {\\f2 s}{\\sub MY} / f{\\sub m,d}",
                   0.5,
                   kRow5Plain},
        TimberCase{"Tension",
                   {100, 0, 0, 0, 0, 0, 0, 0},
                   {10, 10, 12, 2},
                   "\\b  {\\f2 s}{\\sub N} / f{\\sub t0,d}",
                   0.5,
                   with(kRow5Plain, "f\\sub  t0,d")},
        TimberCase{"TensionAndBending",
                   {100, 0, 0, 0, 4, 0, 0, 0},
                   {10, 10, 12, 2},
                   "\\b  {\\f2 s}{\\sub N} / f{\\sub t0,d} + {\\f2 s}{\\sub MY} / f{\\sub m,d}",
                   1.0,
                   with(kRow5Plain, "f\\sub  t0,d")},
        TimberCase{"CompressionWithinOne",
                   {-100, 0, 0, 0, 0, 0, 0, 0},
                   {10, 10, 12, 2},
                   "\\b  {\\f2 s}{\\sub N} / f{\\sub c0,d}",
                   0.5,
                   with(kRow5Plain, "f\\sub  c0,d")},
        TimberCase{"CompressionBeyondOne",
                   {-100, 0, 0, 0, 0, 0, 0, 0},
                   {10, 4, 12, 2},
                   "\\b  {\\f2 s}{\\sub N} / f{\\sub c0,d}",
                   1.5625,
                   with(kRow5Plain, "f\\sub  c0,d")}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(StressTables, PrincipalAxesHeaderShowsTheAngleInDegrees) {
    const double forces[8] = {0, 0, 0, 0, 4, 0, 0, 0};
    const double design[6] = {10, 10, 12, 2, 0.5, 0.7};
    const auto l = lines([&] {
        rtf_stress_timber_principal(0, handle, IQT_RECTANGLE, 0.5, 2.0, design, 1.3, 0.8, 1, 2,
                                    forces, "Stab 4", "Koll. 1");
    });
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0], "| \\ql Stab 4 | \\ql phi{\\sub y-1} = 28.648°");
}

// ---------------------------------------------------------------------------------------------
// The collection per section

// S235 with gamma_M 1.0: plastic check above 0.9.
MateRecord steel_s235() {
    MateRecord m;
    m.nr = 1;
    m.kind = 101;
    m.E = 210000;
    m.G = 81000;
    m.gamma = 78.5;
    m.gamma_m = 1.0;
    m.strength[0] = 235.0;
    m.extra1 = 0.9;
    m.extra2 = 1.0;
    m.extra3 = 0.5;
    return m;
}

class SectionCollect : public LinearFixture {
  protected:
    void SetUp() override {
        use_system(SYS_PLANE_FRAME);
        handle = section_object_add(make_welded_i(10, 0.85, 10, 0.85, 20, 0.56));
        q.nr = 2;
        q.IQT = 150;
        q.material = 1;
        q.npro = 1;
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        q.pro[0] = handle;
        g_section_checks.assign(9, SectionCheckEntry{});
    }
    void TearDown() override {
        g_section_checks.clear();
        combi_close();
        TEQ_PRO_Delete(handle);
        LinearFixture::TearDown();
    }
    // Three collectives of group A, so that a combination of them can be prepared.
    static void collectives() {
        SystemRecord s;
        dbm_get(CHAP_RUMO, 1, &s);
        s.n_evnb_coll = 3;
        dbm_put(CHAP_RUMO, 1, &s);
        for (int n = 1; n <= 3; ++n) {
            StnbRecord c;
            c.nr = n;
            c.nl_code = 1;
            dbm_put(CHAP_STNB, n, &c);
        }
    }
    const SectionCheckEntry& at(int kind) const { return g_section_checks[3 + kind]; }

    int handle = -1;
    QuerRecord q;
    MateRecord m = steel_s235();
};

// Member 1 bends more, member 2 carries the larger shear: under a combination the sigma entry
// comes from member 1 and the tau entry from member 2.
TEST_F(SectionCollect, UnderACombinationEachKindKeepsItsOwnLargestPoint) {
    collectives();
    combi_prepare(RSET_NB_GROUP, 0);
    const int cases[3] = {1, 2, 3};
    const double bending[18] = {0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 5, 0};
    const double shear[18] = {0, 0, 30, 0, 2, 0, 0, 0, 60, 0, 1, 0, 0, 0, 10, 0, 1, 0};
    m.extra1 = 10.0;  // no plastic re-check
    rtf_section_row(RESULTS_NB, 2, 1, 3, cases, bending, 2.0, handle, q, m);
    rtf_section_row(RESULTS_NB, 2, 2, 3, cases, shear, 0.0, handle, q, m);
    EXPECT_EQ(at(0).member, 1);
    EXPECT_EQ(at(0).case_number, 2);
    EXPECT_DOUBLE_EQ(at(0).forces[4], 20.0);
    EXPECT_DOUBLE_EQ(at(0).x, 2.0);
    EXPECT_EQ(at(1).member, 2);
    EXPECT_EQ(at(1).case_number, 2);
    EXPECT_DOUBLE_EQ(at(1).forces[2], 60.0);
}

// Per case (the dynamic check collective) hit j belongs to case j: a case governed by shear
// fills the shear entry and leaves the normal-stress entry alone.
TEST_F(SectionCollect, PerCaseEachHitCountsForItsOwnKind) {
    const int cases[2] = {4, 5};
    const double forces[12] = {0, 0, 60, 0, 0.1, 0, 0, 0, 0, 0, 5, 0};
    m.extra1 = 10.0;
    rtf_section_row(RESULTS_LB, 2, 3, 2, cases, forces, 1.0, handle, q, m);
    EXPECT_EQ(at(1).member, 3);
    EXPECT_EQ(at(1).case_number, 4);
    EXPECT_DOUBLE_EQ(at(1).forces[2], 60.0);
    EXPECT_EQ(at(0).member, 3);
    EXPECT_EQ(at(0).case_number, 5);
    EXPECT_DOUBLE_EQ(at(0).forces[4], 5.0);
    EXPECT_EQ(at(2).member, 0);
}

TEST_F(SectionCollect, PlasticRecheckOutranksEveryElasticPoint) {
    const int cases[1] = {1};
    const double high[6] = {0, 0, 0, 0, 60, 0};
    const double f8[8] = {0, 0, 0, 0, 60, 0, 0, 0};
    rtf_section_row(RESULTS_LB, 2, 1, 1, cases, high, 2.5, handle, q, m);
    ASSERT_EQ(at(0).member, 1);
    EXPECT_DOUBLE_EQ(at(0).utilisation, TEQEXT_CheckValue(handle, 235.0, f8) + kPlasticRank);
    // A later point above every elastic value but below the threshold does not replace it.
    const double elastic[6] = {0, 0, 0, 0, 25, 0};
    rtf_section_row(RESULTS_LB, 2, 2, 1, cases, elastic, 0.0, handle, q, m);
    EXPECT_EQ(at(0).member, 1);
}

// ---------------------------------------------------------------------------------------------
// The chapter on calculated beams

// A simply supported steel beam of 5 m along x under q [kN/m] downwards, section 1 of
// `shape`, results at 0, L/2 and L; S235 with the plastic threshold 0.9.
class SectionChapter : public LinearFixture {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path() / "config");
        use_system(SYS_PLANE_FRAME);
        rtf_register_section_checks();
    }
    void TearDown() override {
        rtf_discard_document();
        rtf_writers() = RtfWriters{};
        for (int h : handles) TEQ_PRO_Delete(h);
        LinearFixture::TearDown();
    }
    // `iqt` 0 takes the library's type of the shape.
    void beam(const SectionObject& shape, int iqt, double load, int section_view = 1,
              const MateRecord& m = steel_s235()) {
        const int h = section_object_add(shape);
        handles.push_back(h);
        double angle = 0;
        if (iqt == 0) iqt = TEQEXT_GetInfo(h, angle);
        dbm_put(CHAP_MATE, 1, &m);
        QuerRecord q;
        q.nr = 1;
        q.IQT = iqt;
        q.material = 1;
        q.npro = 1;
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        q.pro[0] = h;
        std::memcpy(q.name, "Tr{a}ger", 8);
        SectionValues v;
        TEQEXT_GetValues(h, v);
        q.Ax = v.v[SV_AREA];
        q.I1 = v.v[SV_I1];
        q.I2 = v.v[SV_I2];
        q.Ix = v.v[SV_IT_OPEN] + v.v[SV_IT_CELLS];
        dbm_put(CHAP_QUER, 1, &q);
        gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
        gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});
        node(1, 0, 0, 0, 1);
        node(2, 5, 0, 0, 2);
        member(1, 1, 2, 1);
        StabRecord s;
        dbm_get(CHAP_STAB, 1, &s);
        std::memcpy(s.name, "Pfette \xD6\\", 9);  // the record's Windows-1252: "Pfette Ö\"
        dbm_put(CHAP_STAB, 1, &s);
        member_line_load(1, 1, 2, load);
        ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
        StlbRecord lc;
        dbm_get(CHAP_STLB, 1, &lc);
        lc.output = 1;
        dbm_put(CHAP_STLB, 1, &lc);
        ListRecord l;
        dbm_get(CHAP_LIST, 1, &l);
        l.section_view = section_view;
        l.stress_step_member = 2.5;
        l.stress_step_section = 2.0;
        l.label_decimals = 2;
        dbm_put(CHAP_LIST, 1, &l);
    }
    std::vector<std::string> document() {
        dbm_clear(CHAP_DOKU);
        int r = 0;
        for (const DokuRecord& rec : output_list_pack({11000, 11350}))
            dbm_put(CHAP_DOKU, ++r, &rec);
        const auto path = dir.path() / "doc.rtf";
        EXPECT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
        EXPECT_EQ(rtf_write_document(), 1);
        EXPECT_EQ(RTFX_CloseDoc(0), 1);
        return read_document_items(path).lines;
    }
    static std::vector<std::string> matching(const std::vector<std::string>& lines,
                                             const std::string& part) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    }

    TempDir dir;
    std::vector<int> handles;
};

// q L^2 / 8 = 62.5 kNm at midspan for q = 20 kN/m: far beyond the plate's limit.
TEST_F(SectionChapter, PlateBeyondThresholdIsWrittenOncePlasticWithTheLargestKindsForces) {
    beam(make_welded_i(10, 0.85, 10, 0.85, 20, 0.56), 0, 20.0);
    const auto l = document();
    EXPECT_EQ(matching(l, "#4 "), std::vector<std::string>{"#4 [1] Tr\\{a\\}ger"});
    EXPECT_EQ(matching(l, " | plastisch | ").size(), 1u) << ::testing::PrintToString(l);
    EXPECT_TRUE(matching(l, "elastisch").empty());
    // The plastic block: its title names the member (escaped) and the midspan, its forces are
    // those of the bending point.
    EXPECT_EQ(matching(l, "Stab 1, x = 2.500m  Pfette Ö\\\\").size(), 1u)
        << ::testing::PrintToString(l);
    const auto my = matching(l, "| \\ql My | \\qc = |");
    ASSERT_EQ(my.size(), 1u);
    EXPECT_NEAR(number_of(cells_of(my[0])[2]), 20.0 * 25.0 / 8.0, 0.01);
    EXPECT_TRUE(matching(l, "{\\f2S s} / f").empty());
}

// A rectangle beyond the threshold: elastic tables of every kind that shows.
TEST_F(SectionChapter, RectangleBeyondThresholdWritesEveryKindElastic) {
    beam(make_solid_rectangle(4, 10), IQT_RECTANGLE, 20.0);
    const auto l = document();
    EXPECT_EQ(matching(l, " | elastisch | ").size(), 1u) << ::testing::PrintToString(l);
    EXPECT_EQ(matching(l, "{\\f2S s} / f{\\sub  y,d}").size(), 1u);
    EXPECT_EQ(matching(l, "{\\f2S t} / f{\\sub  y,d}").size(), 1u);
}

// 1 N/m: M = 3.1 Nm, sigma = M / W = 0.047 N/mm2, every entry below 0.001, so nothing, not even
// a title, is written.
TEST_F(SectionChapter, SectionWithoutEntriesHasNoHeading) {
    beam(make_solid_rectangle(4, 10), IQT_RECTANGLE, 0.001);
    const auto l = document();
    EXPECT_TRUE(matching(l, "Querschnitt").empty()) << ::testing::PrintToString(l);
}

// C24 (EN 338) with gamma_M 1.3, k_cr 0.5, k_m 0.7, service class 1.
MateRecord timber_c24() {
    MateRecord m;
    m.nr = 1;
    m.kind = 102;
    m.E = 11000;
    m.G = 690;
    m.gamma = 4.2;
    m.gamma_m = 1.3;
    const double f[4] = {14.5, 21.0, 24.0, 4.0};
    std::copy(f, f + 4, m.strength);
    m.extra1 = 0.5;
    m.extra2 = 1.0;
    m.extra3 = 0.7;
    m.service_class = 1;
    return m;
}

struct TimberTableCase {
    const char* name;
    bool rectangle;
    const char* point;  // how the header names the point
};

void PrintTo(const TimberTableCase& row, std::ostream* os) {
    *os << row.name;
}

class TimberTables : public SectionChapter,
                     public ::testing::WithParamInterface<TimberTableCase> {};

TEST_P(TimberTables, RectangleAboutItsPrincipalAxesOtherSectionsAtTheirParts) {
    const bool rect = GetParam().rectangle;
    beam(rect ? make_solid_rectangle(10, 20) : make_welded_i(10, 2, 10, 2, 20, 2),
         rect ? IQT_RECTANGLE : 0, 2.0, 1, timber_c24());
    const auto l = document();
    const auto headers = matching(l, "| \\ql Stab 1, x = ");
    ASSERT_EQ(headers.size(), 2u) << ::testing::PrintToString(l);
    for (const std::string& h : headers)
        EXPECT_NE(h.find(GetParam().point), std::string::npos) << h;
}

INSTANTIATE_TEST_SUITE_P(Sections, TimberTables,
                         ::testing::Values(TimberTableCase{"Rectangle", true,
                                                           "| \\ql phi{\\sub y-1} = 0.000°"},
                                           TimberTableCase{"WeldedI", false, "| Teil "}),
                         [](const auto& p) { return std::string(p.param.name); });

struct ViewCase {
    const char* name;
    int section_view;
    Projection projection;
    std::string variant;  // how the first value row opens
};

void PrintTo(const ViewCase& row, std::ostream* os) {
    *os << row.name;
}

class SectionView : public SectionChapter, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(SectionView, ChoosesProjectionAndTableVariant) {
    const ViewCase& c = GetParam();
    beam(make_solid_rectangle(4, 10), IQT_RECTANGLE, 5.0, c.section_view);
    TEQEXT_SetCheckParams(0, 0, 0, 0, 0, 0);
    const auto l = document();
    const Projection p = check_projection();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p.angle[k], c.projection.angle[k]);
        EXPECT_EQ(p.scale[k], c.projection.scale[k]);
    }
    EXPECT_FALSE(matching(l, c.variant).empty()) << ::testing::PrintToString(l);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, SectionView,
    ::testing::Values(
        ViewCase{"IsometricLarge", 12, {{30, 150, 90}, {1, 1, 1}}, "| N\\sub X | = |"},
        ViewCase{"Dimetric", 1, {{7, 138, 90}, {1, 0.5, 1}}, "| \\ql N\\sub X | = |"},
        ViewCase{"Cabinet", 3, {{45, 180, 90}, {1, 1, 1}}, "| \\ql N\\sub X | = |"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo::test
