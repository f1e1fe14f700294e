// The reinforced-concrete design chapter: its rows per case and under a combination (through a
// scripted concrete library, so that every cell is known), the error list, and a calculated beam
// whose reinforcement is checked against a hand calculation through the real library.
#include "output/concrete_design_chapter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/combinations.h"
#include "engine/concrete_design.h"
#include "engine/member_results.h"
#include "engine/result_rows.h"
#include "output/output_codes.h"
#include "output/result_document.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "store/messages.h"
#include "tests/engine/model_fixture.h"
#include "tests/output/concrete_beams.h"
#include "tests/output/document_items.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {
namespace {

// The library's answers: bending As = |My| / 10 cm², all on the tension face when designed
// freely, half on each face otherwise; code `free_code` for a free design and `symmetric_code`
// for a symmetric one. Shear asw = (|V| + |T|) / 10 cm²/m.
struct Script {
    static inline int free_code = 0;
    static inline int symmetric_code = 0;

    static int bending(const RcBendingInput* in, RcBendingResult* out) {
        std::memset(out, 0, sizeof *out);
        out->As = std::abs(in->My) / 10;
        const bool free_form = in->iForm == RC_FORM_FREE;
        out->iBewehrungsForm = !free_form   ? RC_LAYOUT_HALF_EACH
                               : in->My > 0 ? RC_LAYOUT_ALL_LOWER
                                            : RC_LAYOUT_ALL_UPPER;
        out->ic = free_form ? free_code : symmetric_code;
        return out->ic;
    }
    static int shear(const RcShearInput* in, RcShearResult* out) {
        std::memset(out, 0, sizeof *out);
        out->asw = (std::abs(in->Vsd) + std::abs(in->Mxd)) / 10;
        return 0;
    }
};

// A regular polygon of `sides` lines and radius r as a solid section.
SectionObject solid_polygon(int sides, double r) {
    SectionObject s;
    s.init(SECTION_SOLID);
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * std::numbers::pi * i / sides,
                     b = 2 * std::numbers::pi * (i + 1) / sides;
        WLine w;
        w.y1 = r * std::cos(a);
        w.z1 = r * std::sin(a);
        w.y2 = r * std::cos(b);
        w.z2 = r * std::sin(b);
        s.add_line(w);
    }
    return s;
}

// The last lines of a document from the second head row on (the data and the error list).
std::vector<std::string> body_of(const DocumentItems& doc) {
    for (size_t i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].starts_with("|   | [m]"))
            return {doc.lines.begin() + static_cast<long>(i) + 1, doc.lines.end()};
    return {};
}

class ConcreteChapter : public LinearFixture {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path() / "config");
        use_system(SYS_SPACE_FRAME);
        edit_system([](SystemRecord& s) { s.norm = 1100; });
        put_concrete_material(1);
        Script::free_code = Script::symmetric_code = 0;
        rc_library().bending = Script::bending;
        rc_library().shear = Script::shear;
        StabRecord b = member_record(7, 1, 2, 1, 0, 0);
        std::memcpy(b.name, kConcreteMemberName, sizeof b.name);
        dbm_put(CHAP_STAB, 7, &b);
    }
    void TearDown() override {
        rtf_discard_document();
        rtf_writers() = RtfWriters{};
        rc_library() = RcLibrary{};
        combi_close();
        for (int h : objects) TEQ_PRO_Delete(h);
        LinearFixture::TearDown();
    }

    static MateRecord material() { return get_record<MateRecord>(CHAP_MATE, 1); }
    QuerRecord section(int iqt, const SectionObject& object) {
        return concrete_section(1, iqt, object, objects);
    }

    template <class R>
    static R get_record(int ic, int nr) {
        R r;
        dbm_get(ic, nr, &r);
        return r;
    }

    // Opens the document and sets the state a result set leaves for its items.
    void open_chapter(int system_type) {
        path = dir.path() / "rows.rtf";
        ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
        g_output_header = default_system_record(system_type);
        g_output_header.norm = 1100;
        g_output_list = ListRecord{};
        g_rtf_case_abbrev = "Lastf.";
        std::memset(g_rtf_cases, 0, sizeof g_rtf_cases);
        g_rtf_heading_level = 3;
        g_rtf_last_object = 0;
        g_rc_errors = 0;
    }
    DocumentItems close_chapter() {
        rtf_rc_end();
        EXPECT_EQ(RTFX_CloseDoc(0), 1);
        return read_document_items(path);
    }

    TempDir dir;
    std::filesystem::path path;
    std::vector<int> objects;
};

TEST(ConcreteTypeLetter, ByTheSectionType) {
    const struct {
        int type;
        char letter;
    } rows[] = {{IQT_RECTANGLE, 'R'}, {IQT_CIRCLE, 'K'}, {IQT_DOUBLE_T, 'H'},
                {IQT_T_BEAM, 'T'},    {100, 'B'},        {199, 'B'},
                {200, 'D'},           {IQT_STATIC, 'D'}, {0, 'D'}};
    for (const auto& r : rows) EXPECT_EQ(rc_type_letter(r.type), r.letter) << r.type;
}

// ---------------------------------------------------------------------------------------------
// Rows per case

struct CaseRow {
    const char* name;
    int source;
    int iqt;
    int free_code, symmetric_code;
    std::vector<int> cases;
    std::vector<int> flags;
    std::vector<std::array<double, 6>> forces;  // N, Vy, Vz, Mx, My, Mz per case
    std::vector<std::string> body;              // data rows and error list
};

void PrintTo(const CaseRow& row, std::ostream* os) {
    *os << row.name;
}

class ConcreteCaseRows : public ConcreteChapter, public ::testing::WithParamInterface<CaseRow> {};

TEST_P(ConcreteCaseRows, WriteTheDesignOfEachFlaggedCase) {
    const CaseRow& p = GetParam();
    const QuerRecord q = section(
        p.iqt, p.iqt == IQT_CIRCLE ? make_ellipse(40, 40, 0) : make_solid_rectangle(30, 60));
    QuerRecord marked = q;
    marked.DBZ = 1;  // tension only
    open_chapter(SYS_SPACE_FRAME);
    Script::free_code = p.free_code;
    Script::symmetric_code = p.symmetric_code;
    for (size_t j = 0; j < p.flags.size(); ++j) g_rtf_cases[j] = static_cast<uint8_t>(p.flags[j]);
    std::vector<double> values;
    for (const auto& f : p.forces) values.insert(values.end(), f.begin(), f.end());
    EXPECT_EQ(rtf_rc_row(p.source, MEMBER_FORCES, 7, static_cast<int>(p.cases.size()),
                         p.cases.data(), values.data(), 2.5, q.pro[0], marked, material()),
              1);
    EXPECT_EQ(body_of(close_chapter()), p.body);
}

const std::string kObjectRow = "| \\b 7 | \\b ( 1 {\\f2Þ} 2 ) | \\b Bal\\}ken\\\\par\\{x\\}yz";
// The blank paragraph and the head row that open the error list.
const std::string kSpacer = "#0  ";
const std::string kErrorHead = "| \\qc Fehler | \\ql Ursache";

INSTANTIATE_TEST_SUITE_P(
    Cases, ConcreteCaseRows,
    ::testing::Values(
        CaseRow{
            "ForcesBelowAHundredthNeedNoBars",
            RESULTS_LB,
            IQT_RECTANGLE,
            4,
            4,
            {3},
            {1},
            {{0.009, 0, 0, 0, -0.009, 0.005}},
            {kObjectRow,
             "| \\cf16 7 | 2.500 | 1 |  R | 1 | 3 | 0.00 | 3 | 0.00 | 3 | 0.00 | 3 | 0.00 | 3 | "
             "0.00"}},
        CaseRow{"CircleHasBendingButNoShearDesign",
                RESULTS_LB,
                IQT_CIRCLE,
                0,
                0,
                {1},
                {1},
                {{0, 0, 50, 5, 100, 0}},
                {kObjectRow,
                 "| \\cf16 7 | 2.500 | 1 |  K | 1 | 1 | 5.00 | 1 | 5.00 | 1 | \\cf6 [10] | 1 | "
                 "\\cf6 [10] | 1 | \\cf6 [10]",
                 kSpacer, kErrorHead,
                 "| \\qc [10] | \\ql Bemessung ist für diesen Querschnittstyp nicht möglich"}},
        CaseRow{"OverReinforcedIsDesignedAgainSymmetric",
                RESULTS_LB,
                IQT_RECTANGLE,
                3,
                0,
                {1},
                {1},
                {{0, 0, 120, 6, 200, 0}},
                {kObjectRow,
                 "| \\cf16 7 | 2.500 | 1 |  R | 1 | 1 | 10.00 | 1 | 10.00 | 1 | 0.00 | 1 | 12.00 | "
                 "1 | 0.30"}},
        CaseRow{
            "OverReinforcedAlsoSymmetricShowsCode3",
            RESULTS_LB,
            IQT_RECTANGLE,
            3,
            3,
            {1},
            {1},
            {{0, 0, 0, 0, 200, 0}},
            {kObjectRow,
             "| \\cf16 7 | 2.500 | 1 |  R | 1 | 1 | \\cf6 [3] | 1 | \\cf6 [3] | 1 | 0.00 | 1 | "
             "0.00 | 1 | 0.00",
             kSpacer, kErrorHead, "| \\qc [3] | \\ql Querschnitt ist überbemessen (mue=maxmue)"}},
        CaseRow{
            "OnlyFlaggedCasesGiveRowsTheFurtherInGrey",
            RESULTS_LB,
            IQT_RECTANGLE,
            0,
            0,
            {4, 5, 6},
            {1, 0, 1},
            {{0, 0, 0, 0, 100, 0}, {0, 0, 0, 0, 300, 0}, {0, 0, 0, 0, -50, 0}},
            {kObjectRow,
             "| \\cf16 7 | 2.500 | 1 |  R | 1 | 4 | 10.00 | 4 | 0.00 | 4 | 0.00 | 4 | 0.00 | 4 "
             "| 0.00",
             "| \\cf16 7 | \\cf16 2.500 | \\cf16 1 | \\cf16 R | \\cf16 1 | 6 | 0.00 | 6 | 5.00 | "
             "6 | 0.00 | 6 | 0.00 | 6 | 0.00"}},
        CaseRow{
            "DynamicResultsNameNoCase",
            RESULTS_DB,
            IQT_RECTANGLE,
            0,
            0,
            {1, 2},
            {1, 1},
            {{0, 0, 0, 0, 100, 0}, {0, 0, 0, 0, 200, 0}},
            {kObjectRow,
             "| \\cf16 7 | 2.500 | 1 |  R | 1 | 0 | 10.00 | 0 | 0.00 | 0 | 0.00 | 0 | 0.00 | 0 "
             "| 0.00",
             "| \\cf16 7 | \\cf16 2.500 | \\cf16 1 | \\cf16 R | \\cf16 1 | 0 | 20.00 | 0 | 0.00 "
             "| 0 | 0.00 | 0 | 0.00 | 0 | 0.00"}},
        CaseRow{
            "NonlinearTensionOnlyMemberIsMarked",
            RESULTS_NB,
            IQT_RECTANGLE,
            0,
            0,
            {2},
            {1},
            {{0, 0, 0, 0, 100, 0}},
            {kObjectRow,
             "| \\cf16 +7 | 2.500 | 1 |  R | 1 | 2 | 10.00 | 2 | 0.00 | 2 | 0.00 | 2 | 0.00 | 2 "
             "| 0.00"}}),
    [](const ::testing::TestParamInfo<CaseRow>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// One row per point under a combination of three alternative collectives

struct CombinationRow {
    const char* name;
    int system_type;
    int iqt;
    int polygon_sides;  // 0: a 30 x 60 rectangle
    std::vector<std::string> body;
};

void PrintTo(const CombinationRow& row, std::ostream* os) {
    *os << row.name;
}

class ConcreteCombinationRows : public ConcreteChapter,
                                public ::testing::WithParamInterface<CombinationRow> {};

TEST_P(ConcreteCombinationRows, WriteOneRowOfTheGoverningCollectives) {
    const CombinationRow& p = GetParam();
    const QuerRecord q = section(p.iqt, p.polygon_sides > 0 ? solid_polygon(p.polygon_sides, 20)
                                                            : make_solid_rectangle(30, 60));
    for (int n = 1; n <= 3; ++n) {
        StnbRecord c;
        c.nr = n;
        c.nl_code = 1;
        c.letter = 0;
        dbm_put(CHAP_STNB, n, &c);
    }
    edit_system([&](SystemRecord& s) { s.sys_type = static_cast<uint8_t>(p.system_type); });
    combi_prepare(RSET_NB_GROUP, 0);
    open_chapter(p.system_type);
    // Flags do not matter under a combination.
    const int cases[3] = {1, 2, 3};
    const double values[18] = {0, 0,    100,  0,  200,  0,   //
                               0, 0,    -300, 0,  -150, 0,   //
                               0, 1000, 50,   40, 50,   0};  //
    EXPECT_EQ(
        rtf_rc_row(RESULTS_NB, MEMBER_FORCES, 7, 3, cases, values, 2.5, q.pro[0], q, material()),
        1);
    EXPECT_EQ(body_of(close_chapter()), p.body);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, ConcreteCombinationRows,
    ::testing::Values(
        // Bending: the lower face governs in collective 1 (My 200), the upper one in 2 (-150).
        // Shear: only max and min of Vz (collectives 1 and 2); the last design at or above the
        // kept value names the collective, also for a value of 0.
        CombinationRow{"PlaneFrameDesignsForMaxAndMinOfVz",
                       SYS_PLANE_FRAME,
                       IQT_RECTANGLE,
                       0,
                       {kObjectRow,
                        "| \\cf16 7 | 2.500 | 1 |  R | 1 | 1 | 20.00 | 2 | 15.00 | 2 | "
                        "0.00 | 2 | 30.00 | 2 | 0.00"}},
        // Vy and Mx govern as well: collective 3 gives Vy 1000 and Mx 40.
        CombinationRow{"SpaceFrameDesignsForVyVzAndMx",
                       SYS_SPACE_FRAME,
                       IQT_RECTANGLE,
                       0,
                       {kObjectRow,
                        "| \\cf16 7 | 2.500 | 1 |  R | 1 | 1 | 20.00 | 2 | 15.00 | 3 | "
                        "100.00 | 2 | 30.00 | 3 | 2.00"}},
        // 48 partial elements are too many for the search; a circle has no shear design.
        CombinationRow{
            "MoreThanFortyPartsGiveCode13WithItsText",
            SYS_PLANE_FRAME,
            IQT_CIRCLE,
            48,
            {kObjectRow,
             "| \\cf16 7 | 2.500 | 1 |  K | 1 | 0 | \\cf6 [13] | 0 | \\cf6 [13] | 0 | \\cf6 [10] | "
             "0 | \\cf6 [10] | 0 | \\cf6 [10]",
             kSpacer, kErrorHead,
             "| \\qc [10] | \\ql Bemessung ist für diesen Querschnittstyp nicht möglich",
             "| \\qc [13] | \\ql mehr als 40 Teilelemente, Bemessung unter Überlagerung nicht "
             "möglich"}}),
    [](const ::testing::TestParamInfo<CombinationRow>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// The chapter through the document builder

// The calculated rectangular beam of concrete_beams.h through the real concrete library.
class ConcreteBeam : public ConcreteChapter {
  protected:
    void SetUp() override {
        ConcreteChapter::SetUp();
        rc_library() = RcLibrary{};
        ASSERT_EQ(concrete_beams(false, objects), RUN_OK) << ::testing::PrintToString(texts());
        rtf_register_concrete_design_chapter();
    }

    DocumentItems document() {
        dbm_clear(CHAP_DOKU);
        int r = 0;
        for (const DokuRecord& rec : output_list_pack({11000, 11360}))
            dbm_put(CHAP_DOKU, ++r, &rec);
        path = dir.path() / "beam.rtf";
        EXPECT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
        EXPECT_EQ(rtf_write_document(), 1);
        EXPECT_EQ(RTFX_CloseDoc(0), 1);
        return read_document_items(path);
    }
};

// Cells of a row ("| a | b") without the bars.
std::vector<std::string> cells_of(const std::string& row) {
    std::vector<std::string> out;
    for (size_t at = 0; at < row.size();) {
        const size_t next = row.find(" | ", at + 1);
        const size_t from = at == 0 ? 2 : at + 3;
        out.push_back(
            row.substr(from, next == std::string::npos ? std::string::npos : next - from));
        if (next == std::string::npos) break;
        at = next;
    }
    return out;
}

// A number cell's value, read whatever the locale.
double number_of(const std::string& cell) {
    double v = std::nan("");
    std::from_chars(cell.data(), cell.data() + cell.size(), v);
    return v;
}

// Bending by the parabola-rectangle diagram with f_cd = 0.85 f_ck / γ_c = 17 N/mm² (the German
// annex), ε_c2 = 2 ‰, ε_cu2 = 3.5 ‰: the block's factors α_R = 17/21 and k_a = 99/238. Tension
// bars alone: μ = M / (b d² f_cd), ξ from μ = α_R ξ (1 - k_a ξ), steel strain 3.5 (1 - ξ) / ξ
// above ε_yd, so A_s = α_R ξ b d f_cd / f_yd with f_yd = 500 / 1.15.
// Stirrups: a_sw = V / (z f_ywd cot θ), z = 0.9 d.
TEST_F(ConcreteBeam, ReinforcementMatchesTheHandCalculation) {
    const double b = 300, d = 550, fcd = 0.85 * 30 / 1.5, fyd = 500 / 1.15;  // mm, N/mm²
    const double alpha = 17.0 / 21.0, ka = 99.0 / 238.0;
    const double mu = 300e6 / (b * d * d * fcd);
    const double xi = (1 - std::sqrt(1 - 4 * ka * mu / alpha)) / (2 * ka);
    ASSERT_GT(3.5 * (1 - xi) / xi, fyd / 200);
    const double as = alpha * xi * b * d * fcd / fyd / 100;  // cm²
    const double asw = 200e3 / (0.9 * d * fyd * 1.2) * 10;   // cm²/m
    EXPECT_NEAR(as, 14.1, 0.05);
    EXPECT_NEAR(asw, 7.74, 0.01);

    const DocumentItems doc = document();
    ASSERT_GE(doc.lines.size(), 4u) << ::testing::PrintToString(doc.lines);
    EXPECT_EQ(doc.lines[1], "#3 Stahlbetonbemessung (DIN EN 1992/NA)");
    const std::vector<std::string> body = body_of(doc);
    ASSERT_EQ(body.size(), 6u) << ::testing::PrintToString(doc.lines);
    EXPECT_EQ(body[0], "| \\b 1 | \\b ( 1 {\\f2Þ} 2 ) | \\b Bal\\}ken\\\\par\\{x\\}yz");
    // At the support: no bending, stirrups for 200 kN; between the loads: 300 kNm, no shear.
    const std::vector<std::string> support = cells_of(body[1]);
    const std::vector<std::string> middle = cells_of(body[3]);
    ASSERT_EQ(support.size(), 15u);
    ASSERT_EQ(middle.size(), 15u);
    EXPECT_EQ(support[1], "0.000");
    EXPECT_EQ(support[6], "0.00");
    EXPECT_EQ(support[8], "0.00");
    EXPECT_NEAR(number_of(support[12]), asw, 0.011);
    EXPECT_EQ(middle[1], "3.000");
    EXPECT_NEAR(number_of(middle[6]), as, 0.02 * as);
    EXPECT_EQ(middle[8], "0.00");
    EXPECT_EQ(middle[12], "0.00");
    // Every data row has 15 columns; no code was met, so no error list follows.
    for (size_t i = 1; i < body.size(); ++i) EXPECT_EQ(cells_of(body[i]).size(), 15u) << body[i];
}

// The hand calculation above for a moment of `m` kNm on the 30 x 60 section: A_s [cm²] of the
// tension bars alone.
double hand_bending_steel(double m) {
    const double b = 300, d = 550, fcd = 0.85 * 30 / 1.5, fyd = 500 / 1.15;  // mm, N/mm²
    const double alpha = 17.0 / 21.0, ka = 99.0 / 238.0;
    const double mu = m * 1e6 / (b * d * d * fcd);
    const double xi = (1 - std::sqrt(1 - 4 * ka * mu / alpha)) / (2 * ka);
    EXPECT_GT(3.5 * (1 - xi) / xi, fyd / 200) << "the bars yield";
    return alpha * xi * b * d * fcd / fyd / 100;
}

// The section continued over two spans under a load along gravity (+z, downwards): the spans sag
// and need their steel below (A_S,u), the middle support hogs and needs it above (A_S,o).
class ConcreteContinuousBeam : public ConcreteChapter {
  protected:
    void SetUp() override {
        ConcreteChapter::SetUp();
        rc_library() = RcLibrary{};
        ASSERT_EQ(concrete_continuous_beam(objects), RUN_OK) << ::testing::PrintToString(texts());
        rtf_register_concrete_design_chapter();
    }
};

TEST_F(ConcreteContinuousBeam, SpansGetSteelBelowAndTheSupportAbove) {
    const double span = hand_bending_steel(150), support = hand_bending_steel(300);
    EXPECT_NEAR(span, 6.62, 0.01);
    EXPECT_NEAR(support, 14.1, 0.05);

    dbm_clear(CHAP_DOKU);
    int r = 0;
    for (const DokuRecord& rec : output_list_pack({11000, 11360})) dbm_put(CHAP_DOKU, ++r, &rec);
    path = dir.path() / "continuous.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    ASSERT_EQ(rtf_write_document(), 1);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    const std::vector<std::string> body = body_of(read_document_items(path));
    // Per member its object row and the points at 0, 1.5, 3, 4.5 and 6 m.
    ASSERT_EQ(body.size(), 12u) << ::testing::PrintToString(body);
    struct Point {
        size_t row;
        const char* x;
        double lower, upper;  // A_S,u and A_S,o
    };
    const Point points[] = {{2, "1.500", span, 0},    {3, "3.000", span, 0},
                            {5, "6.000", 0, support}, {7, "0.000", 0, support},
                            {9, "3.000", span, 0},    {10, "4.500", span, 0}};
    for (const Point& p : points) {
        const std::vector<std::string> cells = cells_of(body[p.row]);
        ASSERT_EQ(cells.size(), 15u) << body[p.row];
        EXPECT_EQ(cells[1], p.x) << body[p.row];
        EXPECT_NEAR(number_of(cells[6]), p.lower, 0.02 * p.lower + 0.005) << body[p.row];
        EXPECT_NEAR(number_of(cells[8]), p.upper, 0.02 * p.upper + 0.005) << body[p.row];
    }
}

// Column widths [cm] of the two head rows, the object row and the data rows, as the chapter asks
// for them (the writer widens columns to their text when it may).
TEST_F(ConcreteBeam, TablesHaveTheirColumnWidths) {
    rtf_set_fit_columns(false);
    const DocumentItems doc = document();
    rtf_set_fit_columns(true);
    size_t head = 0;
    while (head < doc.lines.size() && !doc.lines[head].starts_with("|   | [m]")) ++head;
    ASSERT_LT(head + 2, doc.lines.size()) << ::testing::PrintToString(doc.lines);
    auto widths = [&](size_t line) {
        std::vector<double> cm;
        int left = 0;
        for (int right : doc.cellx[line]) {
            cm.push_back(std::round((right - left) / 567.0 * 10) / 10);
            left = right;
        }
        return cm;
    };
    const std::vector<double> five = {2.2, 2.2, 2.2, 2.2, 2.2};
    const std::vector<double> pairs = {1.0, 1.2, 1.0, 1.2, 1.0, 1.2, 1.0, 1.2, 1.0, 1.2};
    auto join = [](std::vector<double> a, const std::vector<double>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    EXPECT_EQ(widths(head - 1), join({1.3, 1.4, 1.1, 1.2}, five));
    EXPECT_EQ(widths(head), join({1.3, 1.4, 1.1, 1.2}, pairs));
    EXPECT_EQ(widths(head + 1), (std::vector<double>{1.3, 3.7, 4.4}));
    EXPECT_EQ(widths(head + 2), join({1.3, 1.4, 1.1, 0.3, 0.9}, pairs));
}

// A cancel asked for in the first member's design is taken at the walk's next member: the
// document keeps that member's complete rows, and no error list follows.
TEST_F(ConcreteBeam, CancelKeepsTheRowsWrittenAndEndsTheTable) {
    ASSERT_EQ(concrete_beams(true, objects), RUN_OK);
    rc_library().bending = [](const RcBendingInput* in, RcBendingResult* out) {
        status_out(STATUS_CANCEL);
        return MasqueCalc(in, out);
    };
    int r = 0;
    for (const DokuRecord& rec : output_list_pack({11000, 11360})) dbm_put(CHAP_DOKU, ++r, &rec);
    calc_set_job_driver(RUN_DOCUMENT, rtf_document_job);
    path = dir.path() / "cancelled.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    EXPECT_EQ(calc_thread(RUN_DOCUMENT), RUN_CANCELLED);
    calc_set_job_driver(RUN_DOCUMENT, nullptr);
    status_cancel_reset();
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    const DocumentItems doc = read_document_items(path);
    const std::vector<std::string> body = body_of(doc);
    ASSERT_EQ(body.size(), 6u) << ::testing::PrintToString(doc.lines);
    EXPECT_TRUE(body[0].starts_with("| \\b 1 |"));
    for (size_t i = 1; i < body.size(); ++i) EXPECT_EQ(cells_of(body[i]).size(), 15u) << body[i];
}

TEST_F(ConcreteBeam, SectionWithoutDesignWritesNoChapter) {
    QuerRecord q = get_record<QuerRecord>(CHAP_QUER, 1);
    q.btyp = 0;
    dbm_put(CHAP_QUER, 1, &q);
    EXPECT_EQ(document().lines,
              (std::vector<std::string>{"#2 LB Lastfälle einzeln (charakteristische Werte)"}));
}

}  // namespace
}  // namespace rumo::test
