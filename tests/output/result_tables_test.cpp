// The result tables written through the document builder: number cells, closed-form results of
// the engine in the tables, superposition rows, and what a chapter writes when nothing is chosen.
#include "output/result_tables.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/output_codes.h"
#include "output/result_document.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/c_format.h"
#include "tests/engine/model_fixture.h"
#include "tests/output/document_items.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {
namespace {

// Checks the text of the result tables exactly, down to the RTF markup kept in the cells. A test
// first fills the database chapters, either with hand-made result records or by running the engine
// on a small beam, and flags a load case for output. document() then stores the packed output
// list, has the registered writers produce an RTF file and reads it back as paragraphs and rows
// for comparison. Chapters, the list record and the writer registry are shared state outside the
// fixture, so records and flags must be in place before document() runs, and TearDown has to reset
// the registry.
class ResultTables : public LinearFixture {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path() / "config");
        use_system(SYS_PLANE_FRAME);
        rtf_register_result_tables();
    }
    // Discarding comes first, for a test that ended with its document still open. The writer
    // registry is global, so it is put back to its default before the base fixture cleans up;
    // otherwise the writers registered in SetUp would carry over into the next test.
    void TearDown() override {
        rtf_discard_document();
        rtf_writers() = RtfWriters{};
        combi_close();
        LinearFixture::TearDown();
    }

    // The document of the output list `codes`: its paragraphs and rows.
    DocumentItems document(const std::vector<int32_t>& codes) {
        // The chapter is emptied first because a shorter list would otherwise leave the tail of an
        // earlier one behind. Records are numbered from 1.
        dbm_clear(CHAP_DOKU);
        int r = 0;
        for (const DokuRecord& rec : output_list_pack(codes)) dbm_put(CHAP_DOKU, ++r, &rec);
        const auto path = dir.path() / "doc.rtf";
        // EXPECT rather than ASSERT, because the fatal macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
        EXPECT_EQ(rtf_write_document(), 1);
        EXPECT_EQ(RTFX_CloseDoc(0), 1);
        return read_document_items(path);
    }
    // Reads record 1, changes it and writes it back, so the settings the callback leaves alone
    // keep their values. The parameter is a plain function pointer, so only a lambda without
    // captures fits.
    static void edit_list(void (*edit)(ListRecord&)) {
        ListRecord l;
        dbm_get(CHAP_LIST, 1, &l);
        edit(l);
        dbm_put(CHAP_LIST, 1, &l);
    }

    // Node `nr` (supported) with one result row per case in chapter `ic`: displacements and
    // global reactions.
    static void node_results(int ic, int nr, const std::vector<std::array<double, 12>>& rows) {
        // The node has to be stored before it is read back below, since the link to its results is
        // added to the existing record.
        node(nr, 0, 0, 0, 1);
        KnotRecord k;
        dbm_get(CHAP_KNOT, nr, &k);
        // The rows are appended behind the results already in the chapter, and the node remembers
        // where its block starts. With an empty chapter and three rows, first is 1 and the records
        // are 1, 2 and 3.
        const int first = dbm_nrec(ic) + 1;
        k.res_first[ic == CHAP_EVLB ? RES_EVLB : RES_EVNB] = first;
        dbm_put(CHAP_KNOT, nr, &k);
        int c = 0;
        for (const auto& v : rows) {
            ResultRecord r;
            r.source = ic == CHAP_EVLB ? RESULT_LINEAR : RESULT_NONLINEAR;
            // Case numbers follow the order of the rows from 1, so the caller needs load cases or
            // collectives with these numbers.
            r.case_nr = ++c;
            r.kind = RESULT_NODE;
            r.obj = nr;
            // The twelve values are two halves of six: displacements and rotations at 0 to 5,
            // forces and moments at 6 to 11.
            std::copy(v.begin(), v.end(), r.val);
            dbm_put(ic, first + c - 1, &r);
        }
    }
    static void flagged_load_case(int nr, int output) {
        StlbRecord lc;
        dbm_get(CHAP_STLB, nr, &lc);
        // The number is set as well, because tests with hand-made results do not create the load
        // case themselves.
        lc.nr = nr;
        lc.output = output;
        dbm_put(CHAP_STLB, nr, &lc);
        dbm_sort(CHAP_STLB, "pack");  // as the calculation leaves it
    }

    // Holds both the configuration directory and doc.rtf. As a member it outlives TearDown, so the
    // document is discarded before its directory goes. A second document() call in one test writes
    // to the same path.
    TempDir dir;
};

// One stored value in a node table with two decimals: the whole row of node 1.
struct NumberRow {
    const char* name;
    int item;   // 110 displacements, 130 reactions (global)
    int index;  // into ResultRecord::val
    // In the stored unit: metres and radians for item 110, kN and kNm for item 130.
    double value;
    const char* row;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the type. Failure messages then show the case name instead of the bytes of the struct.
void PrintTo(const NumberRow& row, std::ostream* os) {
    *os << row.name;
}

// Takes WithParamInterface and not TestWithParam, because the fixture already has the GoogleTest
// base class and a second one would make it ambiguous.
class ResultTableNumbers : public ResultTables, public ::testing::WithParamInterface<NumberRow> {};

TEST_P(ResultTableNumbers, ShowTheValueInItsColumn) {
    // All other values stay zero, so a value that lands in the wrong column changes the row.
    std::array<double, 12> v{};
    v[static_cast<size_t>(GetParam().index)] = GetParam().value;
    node_results(CHAP_EVLB, 1, {v});
    flagged_load_case(1, 1);
    const DocumentItems doc = document({11000, 11000 + GetParam().item});
    // Five lines precede the only body row: the heading of the set, the heading of the table, a
    // note and two header rows. The check is fatal because index 5 is read next.
    ASSERT_EQ(doc.lines.size(), 6u) << ::testing::PrintToString(doc.lines);
    EXPECT_EQ(doc.lines[5], GetParam().row);
}

// The three value columns are indices 0, 2 and 4 of a half, so 6 + 2 is the middle one and 6 + 4
// the last. Displacements and rotations are multiplied by 1000 for display: 0.0123 m gives 12.30,
// and -0.000004 m is -0.004 mm, which rounds to 0.00 and must lose its sign. Halves round away
// from zero, as 0.005 to 0.01 and -12.345 to -12.35.
INSTANTIATE_TEST_SUITE_P(
    Values, ResultTableNumbers,
    ::testing::Values(NumberRow{"ForceBelowHalfACentIsZero", 130, 6 + 2, 0.004,
                                "| \\b 1 | 1 |   | 0.00 | 0.00 | 0.00"},
                      NumberRow{"NegativeForceBelowHalfACentHasNoSign", 130, 6 + 2, -0.004,
                                "| \\b 1 | 1 |   | 0.00 | 0.00 | 0.00"},
                      NumberRow{"HalfACentRoundsUp", 130, 6 + 2, 0.005,
                                "| \\b 1 | 1 |   | 0.00 | 0.01 | 0.00"},
                      NumberRow{"MomentInItsOwnColumn", 130, 6 + 4, -12.345,
                                "| \\b 1 | 1 |   | 0.00 | 0.00 | -12.35"},
                      NumberRow{"DisplacementInMillimetres", 110, 2, 0.0123,
                                "| \\b 1 | 1 |   | 0.00 | 12.30 | 0.00"},
                      NumberRow{"RotationInRadTimesThousand", 110, 4, 0.002,
                                "| \\b 1 | 1 |   | 0.00 | 0.00 | 2.00"},
                      NumberRow{"TinyNegativeDisplacementHasNoSign", 110, 0, -0.000004,
                                "| \\b 1 | 1 |   | 0.00 | 0.00 | 0.00"}),
    [](const ::testing::TestParamInfo<NumberRow>& p) { return std::string(p.param.name); });

TEST_F(ResultTables, NodeTableOfAPlaneFrameHasThreeValueColumns) {
    // The inner braces are one result row of zeros; an empty outer list would store no result at
    // all.
    node_results(CHAP_EVLB, 1, {{}});
    flagged_load_case(1, 1);
    const DocumentItems doc = document({11000, 11130});
    EXPECT_EQ(doc.lines, (std::vector<std::string>{
                             "#2 LB Lastfälle einzeln (charakteristische Werte)",
                             "#3 Lagerreaktionen global",
                             "#0 Die Ergebnisse sind bezogen auf das globale Koordinatensystem",
                             "| Knoten | Ursache | A\\sub XG | A\\sub ZG | M\\sub YG",
                             "|   | Lastf. | [kN] | [kN] | [kNm]",
                             "| \\b 1 | 1 |   | 0.00 | 0.00 | 0.00",
                         }));
    // Widths 1.6, 1.7, 3 x 2.0 cm for the header; 1.6, 0.9, 0.8, 3 x 2.0 for the body.
    EXPECT_EQ(doc.cellx[3], (std::vector<int>{907, 1871, 3005, 4139, 5273}));
    // The numbers are right cell edges in twips, about 567 to the centimetre, added up from the
    // left: 1.6 cm ends at 907, 2.5 cm at 1417, 3.3 cm at 1871, and each value column adds 1134.
    // The body splits the 1.7 cm header cell into 0.9 and 0.8, so from 1871 on the edges of both
    // coincide.
    EXPECT_EQ(doc.cellx[5], (std::vector<int>{907, 1417, 1871, 3005, 4139, 5273}));
}

// A cantilever of length L with a tip force P: reactions P and P·L at the fixed end, the tip
// deflection P·L³/3EI and rotation P·L²/2EI.
TEST_F(ResultTables, CantileverShowsItsClosedFormsInTheTables) {
    const Section s;
    const double L = 4.0, P = 10.0;
    section(1, s);
    // The order is three displacements, then three rotations. Here x, z and the rotation about y
    // are held, which makes a clamped end in the plane.
    gele(1, {RIGID, FREE, RIGID, FREE, RIGID, FREE});
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0);
    member(1, 1, 2);
    node_force(2, 1, 0, 0, P);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    flagged_load_case(1, 1);
    // The factor 1000 turns metres into the millimetres of the table, and below it radians into
    // thousandths. The rotation is negative for a tip that moves in positive z.
    const double w = P * L * L * L / (3 * s.ei1()) * 1000;
    const double phi = -P * L * L / (2 * s.ei1()) * 1000;

    const DocumentItems doc = document({11000, 11130, 11110});
    // Node 2 has no support and so no reaction row. The first table therefore ends at index 5, and
    // the second takes one heading, three lines and two node rows: 6 + 1 + 3 + 2 = 12.
    ASSERT_EQ(doc.lines.size(), 12u) << ::testing::PrintToString(doc.lines);
    // With P = 10 and L = 4 the row ends in 10.00 and -40.00.
    EXPECT_EQ(doc.lines[5], format_c("| \\b 1 | 1 |   | 0.00 | %.2f | %.2f", P, -P * L));
    EXPECT_EQ(doc.lines[6], "#3 Knotenverformungen global");
    EXPECT_EQ(doc.lines[10], "| \\b 1 | 1 |   | 0.00 | 0.00 | 0.00");
    EXPECT_EQ(doc.lines[11], format_c("| \\b 2 | 1 |   | 0.00 | %.2f | %.2f", w, phi));
}

// A simply supported beam under q: reactions qL/2, shear qL/2 at the ends, moment qL²/8 at
// midspan (tension below: positive), at the points L/2 apart.
TEST_F(ResultTables, SimplySupportedBeamShowsQLOverTwoAndQLSquaredOverEight) {
    const Section s;
    const double L = 6.0, q = 12.0;
    section(1, s);
    gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
    // Only z is held at the far end. With both rotations free the beam is statically determinate,
    // so the expected values do not depend on the section.
    gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});
    node(1, 0, 0, 0, 1);
    // The end node is number 3 and not 2, so the block header shows whether node numbers are
    // printed or merely a count.
    node(3, L, 0, 0, 2);
    member(1, 1, 3);
    member_line_load(1, 1, 2, q);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    flagged_load_case(1, 1);
    // Two divisions of 6 m give points at 0, 3 and 6 m. With the points at discontinuities
    // switched off, these three rows are the whole block.
    edit_list([](ListRecord& l) {
        l.at_discontinuities = 0;
        l.divisions = 2;
    });

    // Linear results have one table of internal forces: item 330 is item 320.
    const DocumentItems doc = document({11000, 11130, 11330});
    // q = 12 and L = 6 give 36.00 for the half and 54.00 for the eighth.
    const std::string half = format_c("%.2f", q * L / 2);
    const std::string eighth = format_c("%.2f", q * L * L / 8);
    EXPECT_EQ(doc.lines[5], "| \\b 1 | 1 |   | 0.00 | " + half + " | 0.00");
    EXPECT_EQ(doc.lines[6], "| \\b 3 | 1 |   | 0.00 | " + half + " | 0.00");
    EXPECT_EQ(doc.lines[7], "#3 Stabschnittgrößen");
    EXPECT_EQ(doc.lines[8], "| Stab | Stelle | Lastf. | N\\sub X | V\\sub Z | M\\sub Y");
    EXPECT_EQ(doc.lines[9], "|   | [m] |   | [kN] | [kN] | [kNm]");
    EXPECT_EQ(doc.lines[10], "| \\b 1 | \\b ( 1 {\\f2Þ} 3 ) | \\b ");
    EXPECT_EQ(doc.lines[11], "| \\cf16 1 | 0.000 | 1 |   | 0.00 | " + half + " | 0.00");
    EXPECT_EQ(doc.lines[12], "| \\cf16 1 | 3.000 | 1 |   | 0.00 | 0.00 | " + eighth);
    EXPECT_EQ(doc.lines[13], "| \\cf16 1 | 6.000 | 1 |   | 0.00 | -" + half + " | 0.00");
    // The block's value part is 3 x 1.9 = 5.7 cm wide.
    ASSERT_EQ(doc.cellx[10].size(), 3u);
    // The block header has one cell over the three value columns: 5.7 cm times 567 is 3231.9
    // twips.
    EXPECT_EQ(doc.cellx[10][2] - doc.cellx[10][1], 3232);
    // Member, position, load case, an empty cell and the three forces.
    EXPECT_EQ(doc.cellx[11].size(), 7u);
}

// Coupling 1 of nodes 3 and 4 with its hinge at a quarter of 2 m, a name of markup that fills its
// field, and forces in two load cases.
TEST_F(ResultTables, CouplingRowsFollowTheirBlock) {
    KoppRecord k;
    k.nr = 1;
    k.node_a = 3;
    k.node_b = 4;
    // A fraction of dist, not a length: 0.25 of 2.0 m is the 0.500 in the table.
    k.hinge_pos = 0.25;
    k.dist = 2.0;
    k.res_first[RES_EVLB] = 1;
    // The text must fill the field to its last byte, leaving no room for a terminating zero. The
    // case then covers a name that ends only with its field, and the assertion stops the build if
    // the field changes size.
    static_assert(sizeof "Kopp{1}\\par xy\\b" - 1 == sizeof k.name);
    std::memcpy(k.name, "Kopp{1}\\par xy\\b", sizeof k.name);
    dbm_put(CHAP_KOPP, 1, &k);
    for (int c : {1, 2}) {
        ResultRecord r;
        r.source = RESULT_LINEAR;
        r.case_nr = c;
        r.kind = RESULT_COUPLING;
        r.obj = 1;
        // Case 2 gets twice the forces of case 1, so swapped or repeated rows would show.
        r.val[6 + 0] = 1.5 * c;
        r.val[6 + 2] = -2.0 * c;
        r.val[6 + 4] = 0.25 * c;
        dbm_put(CHAP_EVLB, c, &r);
        flagged_load_case(c, 1);
    }
    // Braces and backslashes of the name must come out escaped, as text and not as markup. The
    // name stands only in the block row; the two load case rows below repeat the coupling number
    // and the hinge position.
    EXPECT_EQ(
        document({11000, 11230}).lines,
        (std::vector<std::string>{
            "#2 LB Lastfälle einzeln (charakteristische Werte)", "#3 Koppelkräfte global",
            "#0 Die Ergebnisse sind bezogen auf das globale Koordinatensystem",
            "#0 Die ausgewiesenen Kopplungskräfte wirken im angegebenen Abstand auf den ersten "
            "Knoten der Kopplung. Sie sind positiv, wenn sie in positiver Koordinatenrichtung "
            "wirken",
            "| \\qc Kopp- | Stelle | Ursache | F\\sub XG | F\\sub ZG | M\\sub YG",
            "| \\qc lung | [m] | Lastf. | [kN] | [kN] | [kNm]",
            "| \\b 1 | \\b ( 3 {\\f2Þ} 4 ) | \\b Kopp\\{1\\}\\\\par xy\\\\b",
            "| \\cf16 1 | \\b 0.500 | 1 |   | 1.50 | -2.00 | 0.25",
            "| \\cf16 1 | \\cf16 0.500 | 2 |   | 3.00 | -4.00 | 0.50"}));
}

// Three collectives of group A with nonlinear results of node 1 (ux, uz [m], ry [rad]).
void three_collectives_of_group_a() {
    SystemRecord s;
    dbm_get(CHAP_RUMO, 1, &s);
    // The count has to match the records stored below and the three result rows the test gives
    // node 1.
    s.n_evnb_coll = 3;
    dbm_put(CHAP_RUMO, 1, &s);
    for (int n = 1; n <= 3; ++n) {
        StnbRecord c;
        c.nr = n;
        c.nl_code = 1;
        dbm_put(CHAP_STNB, n, &c);
    }
}

struct SuperpositionRow {
    const char* name;
    // One bit per value index: 1 << 2 chooses uz, -1 chooses everything and 0 nothing.
    int mask;
    int item;
    std::vector<std::string> rows;  // the lines after the header
};

void PrintTo(const SuperpositionRow& row, std::ostream* os) {
    *os << row.name;
}

class ResultTableSuperposition : public ResultTables,
                                 public ::testing::WithParamInterface<SuperpositionRow> {};

TEST_P(ResultTableSuperposition, WritesTheGoverningRowsThatShow) {
    three_collectives_of_group_a();
    // ux: 0.004 mm at most; uz and ry both ways. Reactions: Az 5, -3, 1 kN.
    node_results(CHAP_EVNB, 1,
                 {{0.000004, 0, 0.010, 0, 0, 0, 0, 0, 5, 0, 0, 0},
                  {-0.002, 0, -0.004, 0, 0.003, 0, 0, 0, -3, 0, 0, 0},
                  {-0.001, 0, 0.002, 0, -0.001, 0, 0, 0, 1, 0, 0, 0}});
    ListRecord l;
    dbm_get(CHAP_LIST, 1, &l);
    l.leading_mask = GetParam().mask;
    dbm_put(CHAP_LIST, 1, &l);
    const DocumentItems doc = document({22000, 22000 + GetParam().item});
    std::vector<std::string> rows;
    // Body rows begin with markup in their first cell and header rows do not, so this keeps the
    // body and the message that replaces it, and drops headings and the other notes.
    for (size_t i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].starts_with("| \\") || doc.lines[i].starts_with("#0 Ausgabe"))
            rows.push_back(doc.lines[i]);
    EXPECT_EQ(rows, GetParam().rows) << ::testing::PrintToString(doc.lines);
}

// The governing value carries \cf6\b; the other columns show what the same collective gives at
// that moment, not their own extremes. The maximum comes before the minimum. For the reactions Az
// is 5.00 in collective 1 and -3.00 in collective 2, and collective 3 with 1 governs nothing. That
// table ignores the mask, so it is written even with 0.
INSTANTIATE_TEST_SUITE_P(
    Masks, ResultTableSuperposition,
    ::testing::Values(SuperpositionRow{"EveryDeformationGoverns",
                                       -1,
                                       110,
                                       {"| \\b 1 | 2 | min | \\cf6\\b -2.00 | -4.00 | 3.00",
                                        "| \\cf16 1 | 1 | max | 0.00 | \\cf6\\b 10.00 | 0.00",
                                        "| \\cf16 1 | 2 | min | -2.00 | \\cf6\\b -4.00 | 3.00",
                                        "| \\cf16 1 | 2 | max | -2.00 | -4.00 | \\cf6\\b 3.00",
                                        "| \\cf16 1 | 3 | min | -1.00 | 2.00 | \\cf6\\b -1.00"}},
                      SuperpositionRow{"OnlyTheChosenQuantity",
                                       1 << 2,
                                       110,
                                       {"| \\b 1 | 1 | max | 0.00 | \\cf6\\b 10.00 | 0.00",
                                        "| \\cf16 1 | 2 | min | -2.00 | \\cf6\\b -4.00 | 3.00"}},
                      SuperpositionRow{
                          "NothingChosenSaysSo",
                          0,
                          110,
                          {"#0 Ausgabe nicht möglich, da Auswahl der Leitgrößen für Überlagerung "
                           "nicht gesetzt!"}},
                      SuperpositionRow{"ReactionsGovernWithoutAChoice",
                                       0,
                                       130,
                                       {"| \\b 1 | 1 | max | 0.00 | \\cf6\\b 5.00 | 0.00",
                                        "| \\cf16 1 | 2 | min | 0.00 | \\cf6\\b -3.00 | 0.00"}}),
    [](const ::testing::TestParamInfo<SuperpositionRow>& p) { return std::string(p.param.name); });

// A single set whose flags are all 0 on a calculated beam: nodes and members say so, couplings
// write nothing.
struct EmptyRow {
    const char* name;
    int item;
    // What follows the heading of the set; empty means that the heading stands alone.
    std::vector<std::string> lines;
};

void PrintTo(const EmptyRow& row, std::ostream* os) {
    *os << row.name;
}

class ResultTableEmpty : public ResultTables, public ::testing::WithParamInterface<EmptyRow> {};

TEST_P(ResultTableEmpty, SaysWhyNothingIsWritten) {
    section(1, Section{});
    gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
    gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});
    node(1, 0, 0, 0, 1);
    node(2, 6, 0, 0, 2);
    member(1, 1, 2);
    member_line_load(1, 1, 2, 12);
    // A real calculation, so that results exist and the missing flag is the only reason left for
    // writing nothing.
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    flagged_load_case(1, 0);
    std::vector<std::string> lines = {"#2 LB Lastfälle einzeln (charakteristische Werte)"};
    lines.insert(lines.end(), GetParam().lines.begin(), GetParam().lines.end());
    EXPECT_EQ(document({11000, 11000 + GetParam().item}).lines, lines);
}

INSTANTIATE_TEST_SUITE_P(
    Items, ResultTableEmpty,
    ::testing::Values(
        EmptyRow{"Nodes",
                 110,
                 {"#0 Ausgabe nicht möglich, da Auswahl für Einzelausgabe nicht gesetzt!"}},
        EmptyRow{"Members",
                 320,
                 {"#0 Ausgabe nicht möglich, da Auswahl für Einzelausgabe nicht gesetzt!"}},
        EmptyRow{"Couplings", 230, {}}),
    [](const ::testing::TestParamInfo<EmptyRow>& p) { return std::string(p.param.name); });

// A set whose results are gone (none stored): the reason is that there are none, whatever the
// flags or the governing quantities say.
struct NoResultRow {
    const char* name;
    int set;
    int item;
    // The whole document including the heading, since that differs between the two sets.
    std::vector<std::string> lines;
};

void PrintTo(const NoResultRow& row, std::ostream* os) {
    *os << row.name;
}

class ResultTableNoResults : public ResultTables,
                             public ::testing::WithParamInterface<NoResultRow> {};

TEST_P(ResultTableNoResults, SaysThatThereAreNone) {
    node(1, 0, 0, 0, 1);
    // The load case is flagged for output, so the message cannot come from a missing choice; no
    // result record has been stored.
    flagged_load_case(1, 1);
    EXPECT_EQ(document({GetParam().set, GetParam().set + GetParam().item}).lines, GetParam().lines);
}

// Couplings stay silent here too: only the heading of the set remains, without a reason.
INSTANTIATE_TEST_SUITE_P(
    Items, ResultTableNoResults,
    ::testing::Values(
        NoResultRow{"SingleNodes",
                    11000,
                    110,
                    {"#2 LB Lastfälle einzeln (charakteristische Werte)",
                     "#0 Ausgabe nicht möglich, da keine Ergebnisse vorhanden sind!"}},
        NoResultRow{"SingleMembers",
                    11000,
                    320,
                    {"#2 LB Lastfälle einzeln (charakteristische Werte)",
                     "#0 Ausgabe nicht möglich, da keine Ergebnisse vorhanden sind!"}},
        NoResultRow{"GroupNodes",
                    22000,
                    110,
                    {"#2 NB Kollektive Gruppe A alternativ",
                     "#0 Ausgabe nicht möglich, da keine Ergebnisse vorhanden sind!"}},
        NoResultRow{
            "SingleCouplings", 11000, 230, {"#2 LB Lastfälle einzeln (charakteristische Werte)"}}),
    [](const ::testing::TestParamInfo<NoResultRow>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo::test
