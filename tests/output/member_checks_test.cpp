// The design checks per member: the rows of one member point (plastic re-check, marking, rows per
// case or one governing row, the sign of tension-only and compression-only members, the timber
// "N/K" column), the chapters' columns and heads, and the checks of calculated beams against the
// closed forms of EN 1993 and EN 1995 worked by hand.
#include "output/member_checks.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/combinations.h"
#include "engine/member_results.h"
#include "engine/stress_search.h"
#include "output/check_rows.h"
#include "output/combination_chapters.h"
#include "output/output_codes.h"
#include "output/result_document.h"
#include "output/result_tables.h"
#include "output/section_checks.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/profile_objects.h"
#include "platform/sections_db/profile_table.h"
#include "platform/text/c_format.h"
#include "tests/engine/model_fixture.h"
#include "tests/output/document_items.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {
namespace {

// Number the row tests print and look for, as in "\cf16 12". SetUp stores a record for it in
// CHAP_STAB so that the chapters find its nodes; CheckedBeam::beam deletes that record again
// before it calculates.
constexpr int kMember = 12;

// S235 with gamma_M 1.0: plastic check above 0.9, marked above 1.0.
MateRecord steel_s235() {
    MateRecord m;
    m.nr = 1;
    m.kind = 101;
    m.E = 210000;
    m.G = 81000;
    m.gamma_m = 1.0;
    m.strength[0] = 235.0;
    // Threshold of the plastic re-check. Tests that want a purely elastic value raise it to 10.0,
    // so that an ordinary utilisation stays below it.
    m.extra1 = 0.9;
    // Limit above which a utilisation is marked; the comparison is strict, as MemberCheckMark
    // shows with a limit equal to the value.
    m.extra2 = 1.0;
    m.extra3 = 0.5;
    return m;
}

// C24 (EN 338): ft0k 14.5, fc0k 21, fmk 24, fvk 4.0; gamma_M 1.3, k_cr = 2 / fvk, k_m 0.7.
MateRecord timber_c24(int service_class) {
    MateRecord m;
    m.nr = 1;
    m.kind = 102;
    m.E = 11000;
    m.G = 690;
    m.gamma_m = 1.3;
    m.strength[0] = 14.5;
    m.strength[1] = 21.0;
    m.strength[2] = 24.0;
    m.strength[3] = 4.0;
    // The extra fields change meaning with the material: for timber extra1 holds k_cr, here 2 /
    // 4.0 = 0.5, whereas for steel it is the plastic threshold. A record must therefore not keep
    // its extras when its kind is switched between the two.
    m.extra1 = 2.0 / 4.0;
    m.extra2 = 1.0;
    m.extra3 = 0.7;
    m.service_class = service_class;
    return m;
}

class MemberChecks : public LinearFixture {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path() / "config");
        use_system(SYS_PLANE_FRAME);
        // The writers are registered in a table shared by the whole process, which TearDown sets
        // back to an empty RtfWriters. Tests that need further chapters register them in addition
        // to these.
        rtf_register_member_checks();
        StabRecord s;
        s.nr = kMember;
        s.node_a = 3;
        s.node_b = 4;
        dbm_put(CHAP_STAB, kMember, &s);
    }
    // Undoes the global state that the tests touch: the open document, the writer table, the
    // combinations and the section objects. The objects go before the base class is torn down,
    // while the fixture still holds their handles.
    void TearDown() override {
        rtf_discard_document();
        rtf_writers() = RtfWriters{};
        combi_close();
        for (int h : handles) TEQ_PRO_Delete(h);
        LinearFixture::TearDown();
    }

    // Adds a section object and keeps its handle, so TearDown deletes it. A test passes the handle
    // on but must not delete it itself, or it would be deleted twice.
    int object(const SectionObject& s) {
        handles.push_back(section_object_add(s));
        return handles.back();
    }
    // A cross-section with one section object at position 0 and material 1. It carries no area or
    // moments of inertia: rows written straight from given forces do without them, and
    // CheckedBeam::beam fills them in for a calculation.
    QuerRecord quer(int iqt, int object_handle, int dbz = 0) const {
        QuerRecord q;
        q.nr = 3;
        q.IQT = iqt;
        q.material = 1;
        q.DBZ = dbz;
        q.npro = 1;
        // -1 means "no object" at a position, so the positions after the first are explicitly
        // empty; the guard test puts the same value into pro[0].
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        q.pro[0] = object_handle;
        return q;
    }

    // What `body` writes as one check chapter of level 3 of a single set.
    DocumentItems chapter(const std::function<void()>& body) {
        const auto path = dir.path() / "rows.rtf";
        EXPECT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
        // The row functions take the system and the output list from these globals, not from the
        // store. They are loaded here, so edit_system and edit_list take effect only when called
        // before chapter().
        dbm_get(CHAP_RUMO, 1, &g_output_header);
        dbm_get(CHAP_LIST, 1, &g_output_list);
        g_rtf_heading_level = 3;
        // The variable is global and outlives a chapter. A test may write two chapters in a row,
        // as MemberCheckLetter does, and the second must start from the same state as the first.
        g_rtf_last_object = 0;
        // This text becomes the heading of the case column; the steel head test finds it as
        // "Lastf." above "Nr.".
        g_rtf_case_abbrev = "Lastf.";
        body();
        // Called even when the body wrote no row. The guard tests depend on that: a chapter
        // without rows must come back as an empty list of lines.
        rtf_chapter_end(1, false);
        // The document has to be closed before it is read back, since only then is the file
        // complete.
        EXPECT_EQ(RTFX_CloseDoc(0), 1);
        return read_document_items(path);
    }
    // The document of the output list `codes`.
    DocumentItems document(const std::vector<int32_t>& codes) {
        // Cleared first because a test may write several documents, as the loop over items 341 and
        // 350 does; records left from a longer list would otherwise be written again.
        dbm_clear(CHAP_DOKU);
        int r = 0;
        // The codes are stored in packed form, so the number of records need not equal the number
        // of codes. Record numbers start at 1.
        for (const DokuRecord& rec : output_list_pack(codes)) dbm_put(CHAP_DOKU, ++r, &rec);
        const auto path = dir.path() / "doc.rtf";
        EXPECT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
        EXPECT_EQ(rtf_write_document(), 1);
        EXPECT_EQ(RTFX_CloseDoc(0), 1);
        return read_document_items(path);
    }
    // Chooses the cases that give rows. A flag belongs to the position in the `cases` array, not
    // to the case number: {1, 0, 1} picks the first and third entries whatever numbers they carry.
    // The whole array is cleared first, so flags of an earlier call do not linger.
    static void flags(std::initializer_list<int> f) {
        std::memset(g_rtf_cases, 0, sizeof g_rtf_cases);
        int j = 0;
        for (int v : f) g_rtf_cases[j++] = static_cast<uint8_t>(v);
    }
    // Reads the output list, lets `edit` change it and stores it again, so fields that the edit
    // does not touch keep their values.
    static void edit_list(const std::function<void(ListRecord&)>& edit) {
        ListRecord l;
        dbm_get(CHAP_LIST, 1, &l);
        edit(l);
        dbm_put(CHAP_LIST, 1, &l);
    }

    TempDir dir;
    // Section objects owned by the fixture and deleted in TearDown; filled by object().
    std::vector<int> handles;
};

// The data rows of a document: they open with the member number in grey.
std::vector<std::string> data_rows(const DocumentItems& doc) {
    std::vector<std::string> rows;
    // The prefix tells data rows from the others: heading rows open with "| Stab" or an empty
    // cell, and the object row writes the member in bold, "| \b 12".
    for (const std::string& l : doc.lines)
        if (l.starts_with("| \\cf16 ")) rows.push_back(l);
    return rows;
}

// The cells of a row line "| a | b".
std::vector<std::string> cells_of(const std::string& row) {
    std::vector<std::string> out;
    // Skips the leading "| ". For "| a | b" the first search finds the separator at 3 and yields
    // "a"; the next cell starts at 6 and, with no further separator, yields "b".
    size_t at = 2;
    // The comparison includes the end of the row, so a row that ends in a separator still yields
    // its last, empty cell.
    while (at <= row.size()) {
        const size_t end = row.find(" | ", at);
        out.push_back(row.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 3;
    }
    return out;
}

// Elastic utilisation of a steel section under `forces` by the stress search itself, per case.
double elastic(int object_handle, const QuerRecord& q, const MateRecord& m, const double* forces) {
    // One case, so `forces` holds six values. The expected utilisations come from here rather than
    // from literals, which ties the rows to the stress search and leaves the tests to check the
    // choice and the format of the values.
    const int cases[1] = {1};
    StressHit hits[3];
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(stress_steel_parts(1, object_handle, q, m, 1, cases, forces, hits), 0);
    return hits[0].utilisation;
}

// ---------------------------------------------------------------------------------------------
// The plastic re-check and the marking

struct PlasticRow {
    const char* name;
    int iqt;
    bool plate;        // a thin-walled welded I, else a solid rectangle
    double threshold;  // plastic threshold of the material
    bool plastic;      // the row shows the plastic value
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// its raw bytes; the other parameter types have the same overload for the same reason.
void PrintTo(const PlasticRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberCheckPlastic : public MemberChecks, public ::testing::WithParamInterface<PlasticRow> {};

// My scaled so that the elastic utilisation is 0.95.
TEST_P(MemberCheckPlastic, ThinWalledAboveTheThresholdShowsThePlasticValue) {
    const PlasticRow& row = GetParam();
    const int h = object(row.plate ? make_welded_i(10, 0.85, 10, 0.85, 20, 0.56)
                                   : make_solid_rectangle(10, 20));
    const QuerRecord q = quer(row.iqt, h);
    MateRecord m = steel_s235();
    m.extra1 = row.threshold;
    // Index 4 is My. The stress of pure bending is proportional to the moment, so the utilisation
    // of 1 kNm gives the factor: if 1 kNm used 0.01 of the section, My would become 0.95 / 0.01 =
    // 95 kNm.
    const double unit[6] = {0, 0, 0, 0, 1.0, 0};
    const double my = 0.95 / elastic(h, q, m, unit);
    const double forces[6] = {0, 0, 0, 0, my, 0};
    // The plastic check takes eight values instead of six, again with My at index 4.
    const double f8[8] = {0, 0, 0, 0, my, 0, 0, 0};
    const double plastic = TEQEXT_CheckValue(h, 235.0, f8);
    ASSERT_GT(plastic, 0.0);
    if (row.plate) {
        ASSERT_NE(format_c("%.3f", plastic), "0.950");  // the two values differ
    }
    // Flag 0 selects the case at position 0, although its number is 7. The odd number shows that
    // the row prints the case number and not its position.
    flags({1});
    const int cases[1] = {7};
    const auto rows =
        data_rows(chapter([&] { rtf_steel_row(1, 2, kMember, 1, cases, forces, 2.5, h, q, m); }));
    ASSERT_EQ(rows.size(), 1u);
    // The check cell names what governs: "pl." in colour 2 for the plastic value, a letter in font
    // 2 for an elastic one, s for normal stress and t for shear.
    const std::string check = row.plastic ? "\\qc\\cf2\\b pl." : "\\qc\\f2 s";
    const std::string value = row.plastic ? format_c("%.3f", plastic) : "0.950";
    EXPECT_EQ(rows[0], format_c("| \\cf16 12 | 2.500 | 3 |  %c | 7 | 0.0 | 0.0 | %.1f | ",
                                row.plate ? 'B' : 'R', my) +
                           check + " | \\b " + value);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, MemberCheckPlastic,
    ::testing::Values(PlasticRow{"PlateAboveThreshold", 150, true, 0.9, true},
                      PlasticRow{"PlateBelowThreshold", 150, true, 0.96, false},
                      PlasticRow{"RectangleAboveThreshold", IQT_RECTANGLE, false, 0.9, false}),
    [](const auto& p) { return std::string(p.param.name); });

struct MarkRow {
    const char* name;
    double limit_offset;  // marking threshold minus the utilisation
    const char* format;
};

void PrintTo(const MarkRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberCheckMark : public MemberChecks, public ::testing::WithParamInterface<MarkRow> {};

TEST_P(MemberCheckMark, OnlyAUtilisationAboveTheLimitIsRedAndBold) {
    const int h = object(make_welded_i(10, 0.85, 10, 0.85, 20, 0.56));
    const QuerRecord q = quer(150, h);
    MateRecord m = steel_s235();
    // Keeps the plastic re-check out, so that the number in the row is the elastic u that the
    // limit is derived from.
    m.extra1 = 10.0;
    const double forces[6] = {0, 0, 0, 0, 40.0, 0};
    const double u = elastic(h, q, m, forces);
    // An offset of -1e-9 puts the limit just under u. The three rows print the same three
    // decimals, so the marking must compare the unrounded values, and "Equal" passes only with a
    // strict comparison and with the very same double as elastic() returns.
    m.extra2 = u + GetParam().limit_offset;
    flags({1});
    const int cases[1] = {1};
    const auto rows =
        data_rows(chapter([&] { rtf_steel_row(1, 2, kMember, 1, cases, forces, 0.0, h, q, m); }));
    ASSERT_EQ(rows.size(), 1u);
    // \b stands in marked and unmarked rows alike; \cf6 is what distinguishes a marked one. The
    // expected text starts at the cell border, so an unexpected \cf6 makes the match fail.
    EXPECT_TRUE(rows[0].ends_with(format_c(GetParam().format, u))) << rows[0];
}

INSTANTIATE_TEST_SUITE_P(Limits, MemberCheckMark,
                         ::testing::Values(MarkRow{"Equal", 0.0, "| \\b %.3f"},
                                           MarkRow{"Above", -1e-9, "| \\cf6\\b %.3f"},
                                           MarkRow{"Below", 1e-9, "| \\b %.3f"}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Rows per case or one governing row; the sign of the member number

// Three cases (collectives 1..3 of group A) with My 10, 30, 20 kNm on a welded I.
class MemberCheckRows : public MemberChecks {
  protected:
    // Writes the point's rows and also sets h, q and m, from which expected() calculates. It must
    // therefore run before expected(); until then h is -1.
    std::vector<std::string> rows(bool combination, std::initializer_list<int> case_flags) {
        SystemRecord s;
        dbm_get(CHAP_RUMO, 1, &s);
        // The collectives are declared in the system record and stored as records 1 to 3, so that
        // a combination has something to superpose.
        s.n_evnb_coll = 3;
        dbm_put(CHAP_RUMO, 1, &s);
        for (int n = 1; n <= 3; ++n) {
            StnbRecord c;
            c.nr = n;
            c.nl_code = 1;
            dbm_put(CHAP_STNB, n, &c);
        }
        h = object(make_welded_i(10, 0.85, 10, 0.85, 20, 0.56));
        q = quer(150, h);
        m.extra1 = 10.0;
        flags(case_flags);
        return data_rows(chapter([&] {
            // Prepared inside the body, when the document is open and the globals are loaded;
            // TearDown closes the combination again.
            if (combination) combi_prepare(RSET_NB_GROUP, 0);
            rtf_steel_row(2, 2, kMember, 3, cases, forces, 1.5, h, q, m);
        }));
    }
    // The cells of case j: x, section and letter grey on further rows.
    std::vector<std::string> expected(int j, bool first) {
        // `first` means the first row written for the point, not case 0: with the flags {1, 0, 1},
        // case 2 is the second row and grey. An unmarked letter cell keeps a leading blank, " B",
        // where a grey row has its colour code.
        const std::string grey = first ? "" : "\\cf16 ";
        return {"\\cf16 12",
                grey + "1.500",
                grey + "3",
                (first ? " " : grey) + "B",
                std::to_string(cases[j]),
                "0.0",
                "0.0",
                format_c("%.1f", forces[6 * j + 4]),
                "\\qc\\f2 s",
                format_c("\\b %.3f", elastic(h, q, m, forces + 6 * j))};
    }
    const int cases[3] = {1, 2, 3};
    // Six values per case, case j starting at 6 * j. My is thus at 4, 10 and 16, with 10, 30 and
    // 20 kNm; the largest is deliberately neither first nor last.
    const double forces[18] = {0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 20, 0};
    int h = -1;
    QuerRecord q;
    MateRecord m = steel_s235();
};

TEST_F(MemberCheckRows, WithoutACombinationEveryFlaggedCaseGivesARowTheLaterOnesGrey) {
    // The middle case, though it has the largest moment, is not flagged and gives no row: flags
    // choose the rows here, not the utilisation.
    const auto r = rows(false, {1, 0, 1});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(cells_of(r[0]), expected(0, true));
    EXPECT_EQ(cells_of(r[1]), expected(2, false));
}

TEST_F(MemberCheckRows, UnderACombinationThePointGivesOnlyItsGoverningRow) {
    // With no flag set there is still a row, so the flags do not filter a combination. The
    // governing case is the one of 30 kNm, index 1, and as the only row of its point it is written
    // without grey.
    const auto r = rows(true, {0, 0, 0});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(cells_of(r[0]), expected(1, true));
}

// `source` is the kind of results the forces come from, `dbz` the DBZ of the cross-section and
// `member` the whole first cell, colour code included.
struct SignRow {
    const char* name;
    int source;
    int dbz;
    const char* member;
};

void PrintTo(const SignRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberCheckSign : public MemberChecks, public ::testing::WithParamInterface<SignRow> {};

TEST_P(MemberCheckSign, NonlinearResultsMarkTensionAndCompressionOnlyMembers) {
    const int h = object(make_welded_i(10, 0.85, 10, 0.85, 20, 0.56));
    const QuerRecord q = quer(150, h, GetParam().dbz);
    MateRecord m = steel_s235();
    flags({1});
    const int cases[1] = {1};
    // The same tension of 20 in the rows of this suite, compression-only members included, so the
    // sign can come only from DBZ and the source, not from the force.
    const double forces[6] = {20, 0, 0, 0, 0, 0};
    const auto r = data_rows(chapter(
        [&] { rtf_steel_row(GetParam().source, 2, kMember, 1, cases, forces, 0.0, h, q, m); }));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(cells_of(r[0])[0], GetParam().member);
}

// DBZ 51 gives a plus, -1 a minus and 50 no sign, but just for the nonlinear results. Linear and
// first-order results print the bare number even for DBZ 1 and -1.
INSTANTIATE_TEST_SUITE_P(
    Sources, MemberCheckSign,
    ::testing::Values(SignRow{"NonlinearTensionOnly", RESULTS_NB, 51, "\\cf16 +12"},
                      SignRow{"NonlinearCompressionOnly", RESULTS_NB, -1, "\\cf16 -12"},
                      SignRow{"NonlinearBoth", RESULTS_NB, 50, "\\cf16 12"},
                      SignRow{"LinearTensionOnly", RESULTS_LB, 1, "\\cf16 12"},
                      SignRow{"FirstOrderCompressionOnly", RESULTS_N1, -1, "\\cf16 12"}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Guards: a point that gives no row leaves the chapter without a trace.

struct GuardRow {
    const char* name;
    // Changes the valid section and material of the test in one respect, so that a row of this
    // table fails for one reason at a time.
    std::function<void(QuerRecord&, MateRecord&)> change;
    bool flagged = true;
};

void PrintTo(const GuardRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberCheckGuard : public MemberChecks, public ::testing::WithParamInterface<GuardRow> {};

TEST_P(MemberCheckGuard, WritesNothing) {
    QuerRecord q = quer(150, object(make_welded_i(10, 0.85, 10, 0.85, 20, 0.56)));
    MateRecord m = steel_s235();
    // Applied before the handle is read from q.pro[0] below. Setting pro[0] to -1 therefore also
    // reaches the handle argument, while npro = 0 leaves a valid handle and has to be noticed by
    // its own check.
    GetParam().change(q, m);
    flags({GetParam().flagged ? 1 : 0});
    const int cases[1] = {1};
    const double forces[6] = {20, 0, 0, 0, 5, 0};
    const DocumentItems doc =
        chapter([&] { rtf_steel_row(1, 2, kMember, 1, cases, forces, 0.0, q.pro[0], q, m); });
    // Not even the title or the legend may appear: the chapter's head may be written only once a
    // row is certain.
    EXPECT_TRUE(doc.lines.empty()) << ::testing::PrintToString(doc.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Points, MemberCheckGuard,
    ::testing::Values(
        GuardRow{"TimberMaterial", [](QuerRecord&, MateRecord& m) { m.kind = 102; }},
        GuardRow{"AluminiumMaterial", [](QuerRecord&, MateRecord& m) { m.kind = 104; }},
        GuardRow{"NoSectionObjects", [](QuerRecord& q, MateRecord&) { q.npro = 0; }},
        GuardRow{"NoObjectAtThePoint", [](QuerRecord& q, MateRecord&) { q.pro[0] = -1; }},
        GuardRow{"CaseNotFlagged", [](QuerRecord&, MateRecord&) {}, false}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Columns and heads

struct ColumnRow {
    const char* name;
    int system;
    bool timber;
    std::vector<std::string> forces;
    std::vector<size_t> cells;  // head row 1, head row 2, object row, data row
};

void PrintTo(const ColumnRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberCheckColumns : public MemberChecks, public ::testing::WithParamInterface<ColumnRow> {};

TEST_P(MemberCheckColumns, FollowTheActiveComponents) {
    const ColumnRow& row = GetParam();
    // Replaces the plane frame of SetUp. The member is stored anew afterwards, this time without
    // nodes, since the columns do not depend on them.
    use_system(row.system);
    StabRecord s;
    s.nr = kMember;
    dbm_put(CHAP_STAB, kMember, &s);
    const int h = object(row.timber ? make_solid_rectangle(10, 20)
                                    : make_welded_i(10, 0.85, 10, 0.85, 20, 0.56));
    const QuerRecord q = quer(row.timber ? IQT_RECTANGLE : 150, h);
    const MateRecord m = row.timber ? timber_c24(1) : steel_s235();
    flags({1});
    const int cases[1] = {1};
    const double forces[6] = {1, 2, 3, 4, 5, 6};
    const DocumentItems doc = chapter([&] {
        if (row.timber)
            rtf_timber_row(1, 2, kMember, 1, cases, forces, 0.0, h, q, m);
        else
            rtf_steel_row(1, 2, kMember, 1, cases, forces, 0.0, h, q, m);
    });
    // Skips the title, legend and notes, whose number differs between steel and timber. From the
    // first heading row on exactly four lines must remain: two heading rows, the object row and
    // one data row.
    size_t head = 0;
    while (head < doc.lines.size() && !doc.lines[head].starts_with("| Stab")) ++head;
    ASSERT_EQ(head + 4, doc.lines.size()) << ::testing::PrintToString(doc.lines);
    std::vector<size_t> cells;
    for (size_t i = head; i < head + 4; ++i) {
        // The text cells and the cell borders are counted separately; a row that defines more
        // borders than it fills, or fewer, is caught here.
        EXPECT_EQ(cells_of(doc.lines[i]).size(), doc.cellx[i].size()) << doc.lines[i];
        cells.push_back(doc.cellx[i].size());
    }
    EXPECT_EQ(cells, row.cells);
    const auto head2 = cells_of(doc.lines[head + 1]);
    // Steel has five columns before the forces: member, place, section, letter and case. Timber
    // adds the column of service class and load duration, which moves the forces to index 6.
    const size_t first_force = row.timber ? 6 : 5;
    EXPECT_EQ(std::vector<std::string>(head2.begin() + first_force,
                                       head2.begin() + first_force + row.forces.size()),
              row.forces);
    // Head row 1 and the data rows are equally wide (up to a twip per column).
    EXPECT_NEAR(doc.cellx[head].back(), doc.cellx[head + 3].back(),
                static_cast<double>(row.cells[3]));
}

const std::vector<std::string> kPlaneForces = {"N\\sub X", "V\\sub Z", "M\\sub Y"};
const std::vector<std::string> kSpaceForces = {"N\\sub X", "V\\sub Y", "V\\sub Z",
                                               "M\\sub X", "M\\sub Y", "M\\sub Z"};

// The width of a data row is the leading columns plus the forces plus two for the check and the
// utilisation: steel 5 + 3 + 2 = 10 in the plane and 5 + 6 + 2 = 13 in space, timber one more in
// both, 11 and 14.
INSTANTIATE_TEST_SUITE_P(
    Systems, MemberCheckColumns,
    ::testing::Values(
        ColumnRow{"SteelPlaneFrame", SYS_PLANE_FRAME, false, kPlaneForces, {7, 10, 3, 10}},
        ColumnRow{"SteelSpaceFrame", SYS_SPACE_FRAME, false, kSpaceForces, {7, 13, 3, 13}},
        ColumnRow{"TimberPlaneFrame", SYS_PLANE_FRAME, true, kPlaneForces, {7, 11, 3, 11}},
        ColumnRow{"TimberSpaceFrame", SYS_SPACE_FRAME, true, kSpaceForces, {7, 14, 3, 14}}),
    [](const auto& p) { return std::string(p.param.name); });

struct ClassRow {
    const char* name;
    int source;
    const char* shown;
};

void PrintTo(const ClassRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberCheckTimberClass : public MemberChecks,
                               public ::testing::WithParamInterface<ClassRow> {};

// Collective 1 is of the medium load duration (class 2).
TEST_P(MemberCheckTimberClass, ShowsServiceClassAndDurationPlusOne) {
    KollRecord k;
    k.nr = 1;
    k.kled = KLED_MEDIUM;
    // Collective 1 is kept as record 2 of this chapter, one above its own number; TimberBeam uses
    // the same offset.
    dbm_put(CHAP_KOLL, 2, &k);
    const int h = object(make_solid_rectangle(10, 20));
    const QuerRecord q = quer(IQT_RECTANGLE, h);
    flags({1});
    const int cases[1] = {1};
    const double forces[6] = {0, 0, 0, 0, 2, 0};
    const auto r = data_rows(chapter([&] {
        rtf_timber_row(GetParam().source, 2, kMember, 1, cases, forces, 0.0, h, q, timber_c24(2));
    }));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(cells_of(r[0])[5], GetParam().shown);
}

// Service class 2 and the medium duration, class 2 plus one, give "2/3". The load case shows "2/0"
// although the same collective is stored, so the duration of a collective is not applied to a load
// case of the same number.
INSTANTIATE_TEST_SUITE_P(Sources, MemberCheckTimberClass,
                         ::testing::Values(ClassRow{"Collective", RESULTS_NB, "2/3"},
                                           ClassRow{"LoadCase", RESULTS_LB, "2/0"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Each family takes the members of its own material and names its design code.
using CheckRowFn = int (*)(int, int, int, int, const int*, const double*, double, int,
                           const QuerRecord&, const MateRecord&);

// The three row functions share one signature, so a table row can name the function to call along
// with the material and the design code it is tested with.
struct FamilyRow {
    const char* name;
    CheckRowFn row;
    int kind;           // of the material
    int norm;           // design-code base
    std::string title;  // "" when the chapter writes nothing
};

void PrintTo(const FamilyRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberCheckFamily : public MemberChecks, public ::testing::WithParamInterface<FamilyRow> {};

TEST_P(MemberCheckFamily, TakesItsMaterialAndNamesItsCode) {
    const FamilyRow& row = GetParam();
    edit_system([&](SystemRecord& s) { s.norm = row.norm; });
    const int h = object(make_solid_rectangle(10, 20));
    const QuerRecord q = quer(IQT_RECTANGLE, h);
    // The last two digits of the kind are the material: 102 and 302 are both timber. The hundreds
    // match the design-code base, as 1101 goes with 1100. The strengths come from the base
    // material, then the kind is replaced by the one under test.
    MateRecord m = row.kind % 100 == MAT_TIMBER ? timber_c24(1) : steel_s235();
    m.kind = row.kind;
    flags({1});
    const int cases[1] = {1};
    const double forces[6] = {0, 0, 0, 0, 2, 0};
    const DocumentItems doc =
        chapter([&] { row.row(1, 2, kMember, 1, cases, forces, 0.0, h, q, m); });
    if (row.title.empty()) {
        EXPECT_TRUE(doc.lines.empty()) << ::testing::PrintToString(doc.lines);
        return;
    }
    // The title has to be the first line, at heading level 3 as set in chapter(), with the code's
    // name in brackets.
    ASSERT_FALSE(doc.lines.empty());
    EXPECT_EQ(doc.lines[0], "#3 " + row.title);
    EXPECT_EQ(data_rows(doc).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Materials, MemberCheckFamily,
    ::testing::Values(FamilyRow{"SteelEurocode", rtf_steel_row, 101, 100,
                                "Nachweise für Stahl je Stab (EN 1993)"},
                      FamilyRow{"SteelGermanAnnex", rtf_steel_row, 1101, 1100,
                                "Nachweise für Stahl je Stab (DIN EN 1993/NA)"},
                      FamilyRow{"SteelDin", rtf_steel_row, 201, 200,
                                "Nachweise für Stahl je Stab (DIN 18800)"},
                      FamilyRow{"AluminiumEurocode", rtf_alu_row, 104, 100,
                                "Nachweise für Aluminium je Stab (EN 1999)"},
                      FamilyRow{"AluminiumSkipsSteel", rtf_alu_row, 101, 100, ""},
                      FamilyRow{"SteelSkipsAluminium", rtf_steel_row, 104, 100, ""},
                      FamilyRow{"TimberEurocode", rtf_timber_row, 102, 100,
                                "Nachweise für Holz je Stab (EN 1995)"},
                      FamilyRow{"TimberSia", rtf_timber_row, 302, 300,
                                "Nachweise für Holz je Stab (SIA 265:2003)"},
                      FamilyRow{"TimberSkipsSteel", rtf_timber_row, 101, 100, ""}),
    [](const auto& p) { return std::string(p.param.name); });

struct LetterRow {
    const char* name;
    int iqt;
    char steel;
    char timber;
};

void PrintTo(const LetterRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberCheckLetter : public MemberChecks, public ::testing::WithParamInterface<LetterRow> {};

TEST_P(MemberCheckLetter, FollowsTheSectionType) {
    const int h = object(make_welded_i(10, 0.85, 10, 0.85, 20, 0.56));
    const QuerRecord q = quer(GetParam().iqt, h);
    flags({1});
    const int cases[1] = {1};
    const double forces[6] = {5, 0, 1, 0, 2, 0};
    const auto steel = data_rows(
        chapter([&] { rtf_steel_row(1, 2, kMember, 1, cases, forces, 0.0, h, q, steel_s235()); }));
    const auto timber = data_rows(chapter(
        [&] { rtf_timber_row(1, 2, kMember, 1, cases, forces, 0.0, h, q, timber_c24(1)); }));
    ASSERT_EQ(steel.size(), 1u);
    ASSERT_EQ(timber.size(), 1u);
    EXPECT_EQ(cells_of(steel[0])[3], std::string(" ") + GetParam().steel);
    EXPECT_EQ(cells_of(timber[0])[3], std::string(" ") + GetParam().timber);
}

// Steel distinguishes tubes (O) and the types 130 to 139 (H) within the thin-walled range; timber
// folds both into B, in line with its legend, which lists just R, K, B and D. The values 130, 139
// and 140 test the edges of the H range.
INSTANTIATE_TEST_SUITE_P(Types, MemberCheckLetter,
                         ::testing::Values(LetterRow{"Circle", IQT_CIRCLE, 'K', 'K'},
                                           LetterRow{"Tube", 108, 'O', 'B'},
                                           LetterRow{"FirstOfThirties", 130, 'H', 'B'},
                                           LetterRow{"LastOfThirties", 139, 'H', 'B'},
                                           LetterRow{"ThinWalled", 140, 'B', 'B'},
                                           LetterRow{"FirstThinWalled", 100, 'B', 'B'},
                                           LetterRow{"Solid", 236, 'D', 'D'},
                                           LetterRow{"StaticValues", IQT_STATIC, 'D', 'D'}),
                         [](const auto& p) { return std::string(p.param.name); });

// The steel chapter's head in a plane frame of the Eurocode: title, legend, notes, heads, and the
// object row with a name of markup that fills its field.
TEST_F(MemberChecks, SteelChapterOpensWithTitleLegendNotesAndHeads) {
    edit_system([](SystemRecord& s) { s.norm = 100; });
    // Appears in the notes as "alle 8.0 cm am Querschnitt"; the value is already in centimetres.
    edit_list([](ListRecord& l) { l.stress_step_section = 8.0; });
    StabRecord s;
    s.nr = kMember;
    s.node_a = 3;
    s.node_b = 4;
    // The name has 16 characters and fills the field completely, so the record holds no
    // terminating null. The writer must stop at the size of the field, and must escape the braces
    // and backslashes, which would otherwise act as RTF markup.
    static_assert(sizeof "Rie}gel\\par{\\b}x" - 1 == sizeof s.name);
    std::memcpy(s.name, "Rie}gel\\par{\\b}x", sizeof s.name);
    dbm_put(CHAP_STAB, kMember, &s);
    const int h = object(make_welded_i(10, 0.85, 10, 0.85, 20, 0.56));
    const QuerRecord q = quer(150, h);
    flags({1});
    const int cases[1] = {1};
    const double forces[6] = {20, 0, 0, 0, 5, 0};
    DocumentItems doc =
        chapter([&] { rtf_steel_row(1, 2, kMember, 1, cases, forces, 0.0, h, q, steel_s235()); });
    ASSERT_EQ(doc.lines.size(), 16u) << ::testing::PrintToString(doc.lines);
    // Drops the data row, whose contents other tests check, and leaves the 15 lines of title,
    // legend, notes, headings and object row.
    doc.lines.pop_back();
    EXPECT_EQ(
        doc.lines,
        (std::vector<std::string>{
            "#3 Nachweise für Stahl je Stab (EN 1993)",
            "| \\qc T | \\ql Querschnitsstyp | \\qc Auswertung \\f2 s | \\qc Auswertung \\f2 t | "
            "\\qc wenn lim.S/R überschritten",
            "| \\qc\\b R | \\ql Rechteck | \\qc am Rand | \\qc am Rand | \\qc -",
            "| \\qc\\b K | \\ql Kreis | \\qc am Rand | \\qc am Rand | \\qc -",
            "| \\qc\\b O | \\ql Rohr | \\qc am Rand | \\qc am Rand | \\qc\\cf2 plastisch",
            "| \\qc\\b H | \\ql HVH | \\qc am Rand | \\qc am Rand | \\qc{\\cf2 plastisch} TSV mit "
            "Umlagerung",
            "| \\qc\\b B | \\ql dünnwandig (Blech) | \\qc am Rand | \\qc am Rand | \\qc{\\cf2 "
            "plastisch} TSV ohne Umlagerung",
            "| \\qc\\b D | \\ql dickwandig | \\qc am Rand | \\qc - | \\qc -",
            "#0 Alle plastischen Nachweise erfolgen in Anlehnung an das Buch {\\i "
            "„Elastische und plastische Querschnittstragfähigkeit“} (R. "
            "Kindmann{\\super\\chftn}{\\footnote\\pard\\plain\\f0\\fs16{\\super\\chftn} "
            "Lehrstuhl für Stahl- und Verbundbau, Ruhr-Universität Bochum}, J. Frickel; Ernst & "
            "Sohn, Berlin 2002).",
            "#0 Die Auswertung erfolgt mindestens alle 8.0 cm am Querschnitt.",
            "#0 \\b Für Blechquerschnitte ist die Einhaltung der Grenzschlankheiten nach EN 1993 "
            "sicherzustellen!",
            "#0  ",
            "| Stab | Stelle | Quer- | T | Lastf. | \\qc zug. Schnittgrößen | \\qc\\b0\\fs16 "
            "Ausnutzung",
            "|   | [m] | schn. |   | Nr. | N\\sub X | V\\sub Z | M\\sub Y | \\b0\\fs16 max | S/R",
            "| \\b 12 | \\b ( 3 {\\f2Þ} 4 ) | \\b Rie\\}gel\\\\par\\{\\\\b\\}x",
        }));
}

TEST_F(MemberChecks, TimberLegendExplainsTheLettersAndBothClasses) {
    edit_list([](ListRecord& l) {
        // The step along the member is given in metres and printed in centimetres, 0.5 as 50.0,
        // whereas the step on the section below is in centimetres already and is printed as it is.
        l.stress_step_member = 0.5;
        l.stress_step_section = 4.0;
    });
    const DocumentItems doc = chapter([] { rtf_timber_legend(0); });
    EXPECT_EQ(doc.lines,
              (std::vector<std::string>{
                  "| \\qc T | \\ql Querschnitsstyp | \\qc Auswertung \\f2 s | \\qc Auswertung "
                  "\\f2 t",
                  "| \\qc\\b R | \\ql Rechteck | \\qc am Rand | \\qc maximal",
                  "| \\qc\\b K | \\ql Kreis | \\qc am Rand | \\qc am Rand",
                  "| \\qc\\b B | \\ql dünnwandig (Blech) | \\qc am Rand | \\qc am Rand",
                  "| \\qc\\b D | \\ql dickwandig | \\qc am Rand | \\qc keine",
                  "#0 Die Auswertung erfolgt mindestens alle 50.0 cm am Stab und alle 4.0 cm am "
                  "Querschnitt.",
                  "#0  ",
                  "| \\qc\\b N | \\ql Nutzungsklasse, Feuchte | \\ql 1) 5-15% | \\ql 2) 10-20% | "
                  "\\ql 3) 12-24% |   |   |  ",
                  "| \\qc\\b K | \\ql Lasteinwirkungsdauer | \\ql 1) ständig | \\ql 2) lang | \\ql "
                  "3) mittel | \\ql 4) kurz | \\ql 5) sehr kurz | \\ql 6) kurz/s.k.",
              }));
}

// ---------------------------------------------------------------------------------------------
// Calculated beams against hand calculations

// A number as the document writes it, whatever the locale; NaN when it is none.
double number_of(const std::string& text) {
    // from_chars leaves v unchanged when the text does not start with a number, so NaN survives
    // and makes any comparison by EXPECT_NEAR fail. It does not skip leading blanks, so callers
    // pass the text from the first digit or sign on.
    double v = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// The utilisation in the last cell of a data row.
double utilisation_of(const std::string& row) {
    const std::vector<std::string> c = cells_of(row);
    const std::string& last = c.back();
    // Cuts the formatting codes off: "\b 0.950" becomes "0.950". Without a blank, find returns
    // npos, npos + 1 wraps to 0 and the whole cell is used.
    return number_of(last.substr(last.find(' ') + 1));
}

// A simply supported beam of length L along x in the plane frame (or a continuous one of
// `spans` such spans, member k from node k to node k + 1), pinned at node 1 and on rollers at
// the others, under q [kN/m] downwards, with section 1 of `q` and material 1 of `m`; results at
// 0, L/2 and L of each member.
class CheckedBeam : public MemberChecks {
  protected:
    // Stores, calculates and flags the beam for output. `q` is a copy, so renumbering it and
    // filling in its values leaves the caller's record alone. The function returns void because
    // its ASSERTs require it.
    void beam(double length, double load, QuerRecord q, const MateRecord& m, int spans = 1) {
        // The member of SetUp runs to node 4, which a beam of one or two spans does not define; it
        // must not become part of the calculated model.
        dbm_del(CHAP_STAB, kMember);
        dbm_put(CHAP_MATE, 1, &m);
        q.nr = 1;
        SectionValues v;
        // Area and moments of inertia are taken from the section object itself, so the calculation
        // and the later stress check work on the same section.
        ASSERT_EQ(TEQEXT_GetValues(q.pro[0], v), 1);
        q.Ax = v.v[SV_AREA];
        q.I1 = v.v[SV_I1];
        q.I2 = v.v[SV_I2];
        q.Ix = v.v[SV_IT_OPEN] + v.v[SV_IT_CELLS];
        dbm_put(CHAP_QUER, 1, &q);
        // Support 1 holds x and z, support 2 just z. The beam can move lengthwise at the rollers,
        // so a vertical load leaves no axial force and the checks see pure bending and shear.
        gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
        gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});
        node(1, 0, 0, 0, 1);
        for (int k = 1; k <= spans; ++k) {
            // Nodes stand at multiples of the span: two spans of 4 m give nodes at 0, 4 and 8 m.
            node(k + 1, k * length, 0, 0, 2);
            member(k, k, k + 1);
            member_line_load(k, 1, 2, load);
        }
        ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
        StlbRecord lc;
        dbm_get(CHAP_STLB, 1, &lc);
        // Marks the calculated load case for output, once the run has succeeded; a document
        // written later picks it up from the store.
        lc.output = 1;
        dbm_put(CHAP_STLB, 1, &lc);
        dbm_sort(CHAP_STLB, "pack");
        edit_list([](ListRecord& l) {
            l.at_discontinuities = 0;
            // Two divisions without extra points at discontinuities give three points per member,
            // which is why the tests expect three rows and find midspan in r[1].
            l.divisions = 2;
            l.stress_step_section = 1.0;
        });
    }
};

// IPE 200 of S235 (gamma_M0 1.0), 5 m, q = 10 kN/m: M = qL²/8 = 31.25 kNm at midspan,
// V = qL/2 = 25 kN at the supports.
TEST_F(CheckedBeam, Ipe200ShowsSigmaOverWelAtMidspanAndShearAtTheSupport) {
    std::vector<ProfileRow> rows;
    std::string error;
    ASSERT_TRUE(read_profile_table(RUMO_RESOURCES_DIR "profiles/IPE.csv", rows, error)) << error;
    const auto ipe = std::find_if(rows.begin(), rows.end(),
                                  [](const ProfileRow& r) { return r.name == "IPE 200"; });
    ASSERT_NE(ipe, rows.end());
    // The repository's dimensions and values against the published ones: Wel,y 194 cm³,
    // Iy 1943 cm⁴, tw 5.6 mm, Sy 110 cm³. Sy of half the section: flange, web between the
    // flanges and the two fillets (spandrels of (1 - pi/4) r² with their centroid 0.2234 r from
    // the flange).
    const double iy = ipe->iy, tw = ipe->tw / 10, h = ipe->h / 10, b = ipe->b / 10;
    const double tf = ipe->tf / 10, radius = ipe->r1 / 10;
    // 1943 / 10 = 194.3 cm³, within the 0.2 % allowed against the published 194. The dimensions
    // were divided by 10 above because the table gives them in millimetres, but Iy in cm⁴.
    const double wel = iy / (h / 2);
    const double spandrel = (1 - std::numbers::pi / 4) * radius * radius;
    const double spandrel_z =
        h / 2 - tf - radius * (10 - 3 * std::numbers::pi) / (12 - 3 * std::numbers::pi);
    // Flange 81.4, half the web 23.4 and the two fillets 5.5 add up to about 110.3 cm³. Leaving
    // out the fillets would miss the published value by some 5 %, ten times the tolerance below.
    const double sy =
        b * tf * (h - tf) / 2 + tw * (h / 2 - tf) * (h / 2 - tf) / 2 + 2 * spandrel * spandrel_z;
    EXPECT_DOUBLE_EQ(iy, 1943.0);
    EXPECT_DOUBLE_EQ(tw, 0.56);
    EXPECT_NEAR(wel / 194.0, 1.0, 0.002);
    EXPECT_NEAR(sy / 110.0, 1.0, 0.005);

    const int handle = object(profile_object(*ipe, ProfileShape::i_parallel));
    double angle = 0;
    // The type code is read from the object instead of being set by hand. The two assertions below
    // require it to lie in the thin-walled range, for which the shear stress at mid-height is
    // evaluated.
    QuerRecord q = quer(TEQEXT_GetInfo(handle, angle), handle);
    ASSERT_GE(q.IQT, 100);
    ASSERT_LE(q.IQT, 199);
    MateRecord m = steel_s235();
    m.extra1 = 1.0;
    const double L = 5.0, load = 10.0, fyd = 235.0 / 1.0;
    beam(L, load, q, m);

    const auto r = data_rows(document({11000, 11341}));
    ASSERT_EQ(r.size(), 3u);
    // 31.25 * 1000 / 194.3 = 160.8 N/mm², and divided by 235 a utilisation of 0.684. That is below
    // the plastic threshold of 1.0, so the elastic value is printed.
    const double sigma = load * L * L / 8 * 1000 / wel;  // N/mm² from kNm and cm³
    const double v = load * L / 2;
    // kN times cm³ over cm⁵ is kN/cm², hence the factor 10. At the supports 25 * 10 * 110.3 /
    // (1943 * 0.56) = 25.3 N/mm², and with the factor sqrt(3) a utilisation of about 0.187.
    const auto tau = [&](double s) { return v * 10 * s / (iy * tw); };  // N/mm² from kN, cm
    EXPECT_EQ(cells_of(r[1])[8], "\\qc\\f2 s");
    EXPECT_NEAR(utilisation_of(r[1]), sigma / fyd, 0.0015);
    // The two end rows differ in their place, 0 and 5 m, so comparing the text with r[0] tells
    // them apart. The shear force is +25 at the start and -25 at the end; 0.051 allows for the
    // rounding to one decimal.
    for (const std::string& support : {r[0], r[2]}) {
        EXPECT_EQ(cells_of(support)[8], "\\qc\\f2 t") << support;
        EXPECT_NEAR(utilisation_of(support), std::sqrt(3.0) * tau(sy) / fyd, 0.0015);
        EXPECT_NEAR(number_of(cells_of(support)[6]), v * (support == r[0] ? 1 : -1), 0.051);
    }
    EXPECT_NEAR(number_of(cells_of(r[1])[7]), load * L * L / 8, 0.051);
}

// A beam whose only action is permanent, combined by the Eurocode: the fundamental verification
// has combinations and gives rows; the accidental and the earthquake verification have none and
// say so in one line, in the checks per member and per cross-section alike.
struct NoCombinationRow {
    const char* name;
    int verification;  // 1-based, EN 1990: fundamental, accidental, earthquake
    bool combinations;
};

void PrintTo(const NoCombinationRow& row, std::ostream* os) {
    *os << row.name;
}

class VerificationCombinations : public CheckedBeam,
                                 public ::testing::WithParamInterface<NoCombinationRow> {
  protected:
    static constexpr const char* said =
        "#0 Ausgabe nicht möglich, da keine Kombinationen der Einwirkungen vorhanden sind!";

    // Calculates the beam first and then turns its load case into a permanent action. The
    // combinations are formed from the stored records when the document is written, so the change
    // needs no new run.
    void permanent_beam() {
        const int handle = object(make_welded_i(10, 0.85, 10, 0.85, 20, 0.56));
        MateRecord m = steel_s235();
        m.extra1 = 1.0;
        beam(4.0, 5.0, quer(150, handle), m);
        edit_system([](SystemRecord& s) {
            s.superposition = 3;
            s.gamma_g = 1.35;
        });
        StlbRecord lc;
        // Read back instead of built anew, because beam() has already set the output flag in this
        // record.
        ASSERT_GT(dbm_get(CHAP_STLB, 1, &lc), 0);
        lc.action = 1;
        lc.load_group = 0;  // permanent
        lc.load_cat = 0;
        lc.kled = KLED_PERMANENT;
        dbm_put(CHAP_STLB, 1, &lc);
        // SetUp registers just the checks per member. These documents also contain checks per
        // section, result tables and the chapters of combinations, whose writers have to be known
        // as well.
        rtf_register_section_checks();
        rtf_register_result_tables();
        rtf_register_combination_chapters();
    }
};

TEST_P(VerificationCombinations, WithoutCombinationsOneLineSaysSo) {
    const NoCombinationRow& row = GetParam();
    // A fatal assertion inside permanent_beam or beam leaves just that function. This wrapper ends
    // the test too, so it does not go on with a beam that was not calculated.
    ASSERT_NO_FATAL_FAILURE(permanent_beam());
    // The verification is the leading digit: 1 gives set 151000, 2 gives 251000 and 3 gives
    // 351000. Adding an item yields the code of one table of that set, for instance 151341.
    const int set = row.verification * 100000 + 51000;

    // Each kind of check gets a document of its own, so the reason must appear once in both and
    // cannot be supplied by the other kind.
    for (const int item : {341, 350}) {
        SCOPED_TRACE(item);
        const DocumentItems doc = document({set, set + item});
        int lines_said = 0;
        for (const std::string& l : doc.lines) lines_said += l == said;
        size_t rows = 0;
        // Rows per member open with the member in grey; blocks per section name the member.
        for (const std::string& l : doc.lines)
            rows += l.starts_with("| \\cf16 ") || l.find("Stab 1") != std::string::npos;
        EXPECT_EQ(lines_said, row.combinations ? 0 : 1) << ::testing::PrintToString(doc.lines);
        if (row.combinations)
            EXPECT_GT(rows, 0u) << ::testing::PrintToString(doc.lines);
        else
            EXPECT_EQ(rows, 0u) << ::testing::PrintToString(doc.lines);
    }
}

// A set with every result table and both kinds of checks gives its reason once: the tables of
// nodes and members do not blame an unset choice of governing quantities instead. A second set
// in the same document gives it again, once.
TEST_P(VerificationCombinations, AWholeSetGivesItsReasonOnce) {
    const NoCombinationRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(permanent_beam());
    edit_list([](ListRecord& l) { l.leading_mask = -1; });
    const int set = row.verification * 100000 + 51000;
    std::vector<int32_t> codes;
    for (int copy = 0; copy < 2; ++copy) {
        codes.push_back(set);
        for (const int item : {110, 130, 230, 310, 320, 341, 350}) codes.push_back(set + item);
    }
    const DocumentItems doc = document(codes);
    std::vector<size_t> said_at;
    // Counts lines that open like the expected reason but go on differently, that is, a wrong
    // explanation for the same empty result.
    int other_reasons = 0;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines[i] == said)
            said_at.push_back(i);
        else if (doc.lines[i].starts_with("#0 Ausgabe nicht möglich"))
            ++other_reasons;
    }
    EXPECT_EQ(other_reasons, 0) << ::testing::PrintToString(doc.lines);
    if (row.combinations) {
        EXPECT_TRUE(said_at.empty()) << ::testing::PrintToString(doc.lines);
        return;
    }
    // Nine result items share two sets' worth of output here, yet the count must be two: one
    // reason per set, not one per table.
    ASSERT_EQ(said_at.size(), 2u) << ::testing::PrintToString(doc.lines);
    // Each set's reason stands after that set's own tables of actions and combinations.
    for (size_t k = 0; k < 2; ++k) {
        // Finds the last heading of the combinations before the reason. For the second set it must
        // lie after the first set's reason; otherwise the second set would have skipped its own
        // tables and relied on those of the first.
        size_t heading = 0;
        for (size_t i = 0; i < said_at[k]; ++i)
            if (doc.lines[i] == "#3 Kombinationen der Einwirkungen") heading = i;
        EXPECT_GT(heading, k == 0 ? 0u : said_at[0]) << ::testing::PrintToString(doc.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(En1990, VerificationCombinations,
                         ::testing::Values(NoCombinationRow{"Fundamental", 1, true},
                                           NoCombinationRow{"Accidental", 2, false},
                                           NoCombinationRow{"Earthquake", 3, false}),
                         [](const ::testing::TestParamInfo<NoCombinationRow>& i) {
                             return std::string(i.param.name);
                         });

// C24 rectangle 10 x 20 cm, 4 m, q = 2 kN/m: M = 4 kNm, W = b h²/6 = 666.7 cm³, sigma_m,d =
// 6.0 N/mm². EN 1995-1-1 6.1.6: sigma_m,d <= k_h k_mod f_m,k / gamma_M with k_h = 1 for h >= 150
// mm (3.2). A load case of no duration class is checked with k_mod 1; a collective of medium
// duration in service class 2 with k_mod 0.8 (table 3.1, solid timber).
struct TimberBeamRow {
    const char* name;
    bool collective;
    double kmod;
    const char* classes;
};

void PrintTo(const TimberBeamRow& row, std::ostream* os) {
    *os << row.name;
}

class TimberBeam : public CheckedBeam, public ::testing::WithParamInterface<TimberBeamRow> {};

TEST_P(TimberBeam, BendingAtMidspanFollowsEn1995) {
    const int handle = object(make_solid_rectangle(10, 20));
    const double L = 4.0, load = 2.0;
    beam(L, load, quer(IQT_RECTANGLE, handle), timber_c24(2));
    // Set 11000 plus item 342, the timber checks per member of the load cases. The collective
    // variant switches to set 12000 below; `code - 342` recovers the set in both cases.
    int code = 11342;
    if (GetParam().collective) {
        edit_system([](SystemRecord& s) {
            s.theory = -1;
            s.max_iter = 10;
            s.delta = 0.1;
        });
        koll_set_factor(1, 0, 1.0);
        koll_set_factor(1, 1, 1.0);
        KollRecord k;
        dbm_get(CHAP_KOLL, 2, &k);
        // Record 2 is collective 1. Its duration is the quantity under test: together with service
        // class 2 it lowers k_mod from 1 to 0.8.
        k.kled = KLED_MEDIUM;
        dbm_put(CHAP_KOLL, 2, &k);
        // A second run after the linear one in beam(). As there, the output flag is set only when
        // the results exist, this time on the collective's record in CHAP_STNB.
        ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
        StnbRecord c;
        dbm_get(CHAP_STNB, 1, &c);
        c.output = 1;
        dbm_put(CHAP_STNB, 1, &c);
        code = 12342;
    }
    const auto r = data_rows(document({code - 342, code}));
    ASSERT_EQ(r.size(), 3u);
    // 4 kNm as 4e6 Nmm over 666667 mm³ gives 6.0 N/mm². The design strength is 24 / 1.3 = 18.46
    // for the load case and 0.8 * 18.46 = 14.77 for the collective, so the rows must show 0.325
    // and 0.406.
    const double sigma = load * L * L / 8 * 1e6 / (100.0 * 200 * 200 / 6);
    const double fmd = GetParam().kmod * 24.0 / 1.3;
    const auto c = cells_of(r[1]);
    EXPECT_EQ(c[5], GetParam().classes);
    // Index 9 and not 8 as for steel, because the class column stands at index 5.
    EXPECT_EQ(c[9], "\\qc\\f2 s");
    EXPECT_NEAR(utilisation_of(r[1]), sigma / fmd, 0.0006);
}

INSTANTIATE_TEST_SUITE_P(Durations, TimberBeam,
                         ::testing::Values(TimberBeamRow{"LoadCase", false, 1.0, "2/0"},
                                           TimberBeamRow{"MediumCollective", true, 0.8, "2/3"}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Cancel

// A walk that ends by an exception in its callback leaves no interpolated section object behind.
TEST_F(MemberChecks, WalkEndedInACallbackFreesTheInterpolatedSection) {
    QuerRecord q = quer(150, object(make_welded_i(10, 0.85, 10, 0.85, 20, 0.56)));
    q.npro = SECTION_POSITIONS;
    // The positions share one object except the last, whose web is 30 instead of 20. Between
    // stations the walk then has to build a temporary section, and freeing that object is what the
    // test is about.
    for (int k = 1; k < SECTION_POSITIONS; ++k) q.pro[k] = q.pro[0];
    q.pro[SECTION_POSITIONS - 1] = object(make_welded_i(10, 0.85, 10, 0.85, 30, 0.56));
    q.nr = 1;
    q.Ax = 30;
    q.I1 = 2000;
    q.I2 = 140;
    q.Ix = 5;
    dbm_put(CHAP_QUER, 1, &q);
    MateRecord m = steel_s235();
    dbm_put(CHAP_MATE, 1, &m);
    // The member is passed to the walk directly and nothing is calculated, so its length and its
    // single segment are filled in by hand and must agree with the nodes 4 m apart.
    StabRecord s;
    s.nr = 1;
    s.node_a = 1;
    s.node_b = 2;
    s.nseg = 1;
    s.seg_quer[0] = 1;
    s.length = 4.0;
    s.seg_len[0] = 4.0f;
    node(1, 0, 0, 0);
    node(2, 4, 0, 0);
    // Counted after the fixture's own objects were added, so any difference later on is an object
    // made by the walk.
    const int before = section_object_count();
    int calls = 0;
    // x = 1.3 m lies between the stations 0.3 and 0.4 of the haunch.
    EXPECT_THROW(
        member_point_results(RESULTS_LB, MEMBER_FORCES, 0, 0, POINTS_SINGLE, 1.3, s,
                             [&](int, int, int, int, const int*, const double*, double,
                                 int object_handle, const QuerRecord&, const MateRecord&) -> int {
                                 ++calls;
                                 // Proves that a temporary object exists at the moment of the
                                 // exception; without this the equal counts at the end would say
                                 // nothing about freeing it.
                                 EXPECT_GT(section_object_count(), before);
                                 EXPECT_GE(object_handle, 0);
                                 throw WorkerAbort(WORKER_CANCELLED);
                             }),
        WorkerAbort);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(section_object_count(), before);
}

// Asks for a cancel as soon as the status bar shows the steel chapter's title; the worker takes it
// up at the next point where it may stop (the walk's progress at the next member).
class CancelAtTitle final : public StatusBarSink {
  public:
    void set_text(int, int, std::string_view text) override {
        // The request comes from inside the status call, while the chapter is already being
        // written. The rows of the first member therefore still appear before the worker stops.
        if (text.starts_with("Nachweise für Stahl")) status_out(STATUS_CANCEL);
    }
    void clear() override {}
};

TEST_F(CheckedBeam, CancelInTheChapterLeavesAValidDocumentWithoutSectionObjects) {
    const int handle = object(make_welded_i(10, 0.85, 10, 0.85, 20, 0.56));
    double angle = 0;
    // Two spans give two members, so there is a second member at which the cancel can be taken up;
    // with one span the chapter would end before that point.
    beam(4.0, 5.0, quer(TEQEXT_GetInfo(handle, angle), handle), steel_s235(), 2);
    dbm_clear(CHAP_DOKU);
    int r = 0;
    // The last code stands for a table after the steel chapter. It must leave no line in the
    // document, which the comparison of the last line at the end verifies.
    for (const DokuRecord& rec : output_list_pack({11000, 11341, 11320}))
        dbm_put(CHAP_DOKU, ++r, &rec);
    const int objects = section_object_count();
    CancelAtTitle bar;
    status_attach(&bar, nullptr);
    // The document runs as a worker job here, because a cancel is taken up by the worker;
    // document() writes directly and expects success.
    calc_set_job_driver(RUN_DOCUMENT, rtf_document_job);
    const auto path = dir.path() / "cancelled.rtf";
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    EXPECT_EQ(calc_thread(RUN_DOCUMENT), RUN_CANCELLED);
    EXPECT_EQ(RTFX_CloseDoc(0), 1);
    // Driver, status bar and cancel flag are global. They are reset before the assertions on the
    // document, which may leave the test early, so that `bar` is detached before it goes out of
    // scope and later tests do not start cancelled.
    calc_set_job_driver(RUN_DOCUMENT, nullptr);
    status_attach(nullptr, nullptr);
    status_cancel_reset();
    EXPECT_EQ(section_object_count(), objects);
    const DocumentItems doc = read_document_items(path);
    const auto rows = data_rows(doc);
    // Three points of member 1 and none of member 2: the cancel ends the chapter between members,
    // not in the middle of one.
    ASSERT_EQ(rows.size(), 3u) << ::testing::PrintToString(doc.lines);
    for (const std::string& row : rows) EXPECT_TRUE(row.starts_with("| \\cf16 1 |")) << row;
    EXPECT_EQ(doc.lines.back(), rows.back());
}

}  // namespace
}  // namespace rumo::test
