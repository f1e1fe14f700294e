// The load page without a window: reference lengths against hand-computed member geometry, the
// position colours at their limits, values kept byte for byte through opening and closing, the
// types a system offers, cell states by type, load cases, pasted rows, the self-weight load case
// and the generator.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/load_types.h"
#include "tables/last_table.h"
#include "tables/sheet_state.h"
#include "tests/support/recording_sinks.h"

namespace rumo::tables {
namespace {

// Reads the load chapter back record by record, from position 1 up to dbm_nrec inclusive, so index
// 0 of the result is the first record. The vector holds copies taken at the time of the call;
// after a later grid_to_model or generate it must be read again.
std::vector<LastRecord> stored_loads() {
    std::vector<LastRecord> out;
    for (int i = 1; i <= dbm_nrec(CHAP_LAST); ++i) {
        LastRecord r;
        dbm_sget(CHAP_LAST, i, &r);
        out.push_back(r);
    }
    return out;
}

// No argument is checked, so a test can build loads that a user could not type: a missing target,
// type 99 or reference 0.
LastRecord load(int kind, int target, int lc, int type, int ref, double a, double b, double x,
                double y, double z) {
    // The members not assigned below, such as comp and unused20, stay as the construction of
    // LastRecord leaves them. The byte comparison further down changes two of them on purpose.
    LastRecord r;
    r.target_kind = kind;
    r.target = target;
    r.lc = lc;
    r.type = type;
    r.ref = ref;
    r.a = a;
    r.b = b;
    r.x = x;
    r.y = y;
    r.z = z;
    return r;
}

// Each test gets its own fixture object and a rebuilt store. The usual order is: put loads, open
// the page, edit cells through type, call grid_to_model, then read the result with stored_loads.
// Loads put after open are not in the grid until model_to_grid runs again.
class LoadPage : public ::testing::Test {
  protected:
    // The space frame is only the starting point. A test that needs another system calls start
    // again, before it puts loads or opens the page, because start empties the chapters.
    void SetUp() override { start(SYS_SPACE_FRAME); }
    void TearDown() override { dbm_free_chapters(); }
    void start(int type) {
        dbm_free_chapters();
        model_init(type);
        set_system_type(g_tabHeader, type);
        g_testFlags = 0;
        // Member 4 from (0, 0, 0) to (6, 0, 8): length 10; member 5 ends at a missing node.
        node(1, 0, 0, 0);
        // The differences are 6, 0 and 8, and sqrt(36 + 64) = 10. The numbers are chosen so that
        // the projections on axes and planes come out whole as well.
        node(2, 6, 0, 8);
        member(4, 1, 2);
        // Node 9 is not created, so member 5 exists as a target but has no length that could be
        // computed.
        member(5, 1, 9);
    }
    // The node is filed under its own number, which is what the targets of node loads and the
    // member ends refer to.
    static void node(int nr, double x, double y, double z) {
        KnotRecord n;
        n.nr = nr;
        n.x = x;
        n.y = y;
        n.z = z;
        dbm_put(CHAP_KNOT, nr, &n);
    }
    static void member(int nr, int a, int b) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.nseg = 1;
        dbm_put(CHAP_STAB, nr, &s);
    }
    // Loads have no number of their own: index 0 appends the record. The order of the put calls is
    // therefore the order of the rows and of stored_loads.
    static void put(const LastRecord& r) { dbm_put(CHAP_LAST, 0, &r); }
    std::unique_ptr<LastTable> open() {
        // The three chapters the page works with are sorted and packed before it reads them, since
        // the puts above only add records.
        for (int ic : {CHAP_KNOT, CHAP_STAB, CHAP_LAST}) dbm_sort(ic, "pack");
        auto page = std::make_unique<LastTable>();
        // The grid must be set up before model_to_grid can fill its rows.
        page->init_grid();
        page->model_to_grid();
        return page;
    }
    // Typed (or chosen) into a cell, which is then left for the first column or the second.
    static void type(GridModel& g, int row, int col, const std::string& text) {
        // The cell has to be the current one before text is entered, as it would be for a user.
        g.set_current_cell(row, col);
        // An ASSERT in a helper returns from the helper only, so after a failure here the calling
        // test still runs on. Refused load cases and types pass this line too: the tests see the
        // refusal in the message box and in the restored value.
        ASSERT_TRUE(g.user_set_text(row, col, text)) << "cell " << row << "," << col;
        // The move has to end in a different cell, or the edited one would not be left. From
        // column 1 it goes to column 2, from any other column to column 1.
        g.set_current_cell(row, col == 1 ? 2 : 1);
    }
    // A style without an interior colour comes back as 0, so the tests can compare plain numbers
    // instead of optionals.
    static std::uint32_t interior(const GridModel& g, int row, int col) {
        return g.style(row, col).interior.value_or(0);
    }
    static bool editable(const GridModel& g, int row, int col) {
        return g.is_cell_editable(row, col);
    }
    // Neither editable nor showing its text.
    static bool hidden(const GridModel& g, int row, int col) {
        // Text and background share the colour LAST_READ_ONLY, so the cell looks empty although
        // the grid still holds a value in it. Tests read that value with g.value.
        const CellStyle s = g.style(row, col);
        return !g.is_cell_editable(row, col) && s.text_colour == LAST_READ_ONLY &&
               s.interior == LAST_READ_ONLY;
    }
    // Collects the message boxes in place of showing them. Nothing clears the list during a test,
    // so boxes.size() counts from the start of the test.
    test::RecordingMessages messages;
};

// ---- what a text stands for -------------------------------------------------------------------

struct CodeRow {
    // Becomes part of the test name through the lambda at the instantiation, so it must be unique
    // in its table and consist of letters, digits and underscores.
    const char* name;
    const char* text;
    int kind;
    // The expected code, or CODE_NONE where the text must not be recognised.
    int code;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CodeRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const CodeRow& row, std::ostream* os) {
    *os << row.name;
}

class CellCodes : public ::testing::TestWithParam<CodeRow> {};

TEST_P(CellCodes, TextToCode) {
    EXPECT_EQ(CellTextToCode(GetParam().text, GetParam().kind), GetParam().code);
}

// Blanks around a text are ignored, so "a/L" and "a/L " both give 8, but case counts: "a/l" is
// unknown. A target kind has no unknown result, because whatever is not the member text becomes a
// node.
INSTANTIATE_TEST_SUITE_P(
    Rows, CellCodes,
    ::testing::Values(CodeRow{"first_node_load", "TLK", CODE_LOAD_TYPE, 1},
                      CodeRow{"node_force", "FLK", CODE_LOAD_TYPE, 3},
                      CodeRow{"first_member_load", "TLS", CODE_LOAD_TYPE, 7},
                      CodeRow{"last_type", "TMZ", CODE_LOAD_TYPE, 32},
                      CodeRow{"self_weight_is_not_offered", "QEG", CODE_LOAD_TYPE, CODE_NONE},
                      CodeRow{"unknown_code", "XYZ", CODE_LOAD_TYPE, CODE_NONE},
                      CodeRow{"code_with_blanks_around", " FLK ", CODE_LOAD_TYPE, 3},
                      CodeRow{"blanks_only", "   ", CODE_LOAD_TYPE, CODE_NONE},
                      CodeRow{"empty_type", "", CODE_LOAD_TYPE, CODE_NONE},
                      CodeRow{"along_x", "a.x ", CODE_REFERENCE, 1},
                      CodeRow{"along_member", "a ", CODE_REFERENCE, 7},
                      CodeRow{"relative", "a/L ", CODE_REFERENCE, 8},
                      CodeRow{"along_member_without_blank", "a", CODE_REFERENCE, 7},
                      CodeRow{"relative_without_blank", "a/L", CODE_REFERENCE, 8},
                      CodeRow{"along_x_with_leading_blank", " a.x", CODE_REFERENCE, 1},
                      CodeRow{"unknown_reference", "a/l", CODE_REFERENCE, CODE_NONE},
                      CodeRow{"empty_reference", "", CODE_REFERENCE, CODE_NONE},
                      CodeRow{"member", " Stab", CODE_TARGET, LOAD_ON_MEMBER},
                      CodeRow{"node", " Knoten", CODE_TARGET, LOAD_ON_NODE},
                      CodeRow{"anything_else_is_a_node", "x", CODE_TARGET, LOAD_ON_NODE}),
    [](const auto& row) { return std::string(row.param.name); });

// The way back is wider than the way in. Type 0 shows as "QEG" although that text is not accepted
// as input, and a type outside the catalogue shows its number, so a stored load stays
// recognisable. References outside 1 to 8 show as empty text.
TEST(CellCodes, CodesShowAsTexts) {
    EXPECT_EQ(CodeToCellText(0, CODE_LOAD_TYPE), "QEG");
    EXPECT_EQ(CodeToCellText(15, CODE_LOAD_TYPE), "SLZ");
    EXPECT_EQ(CodeToCellText(99, CODE_LOAD_TYPE), "99");
    EXPECT_EQ(CodeToCellText(6, CODE_REFERENCE), "a.xy ");
    EXPECT_EQ(CodeToCellText(0, CODE_REFERENCE), "");
    EXPECT_EQ(CodeToCellText(9, CODE_REFERENCE), "");
    EXPECT_EQ(CodeToCellText(LOAD_ON_MEMBER, CODE_TARGET), " Stab");
    EXPECT_EQ(CodeToCellText(LOAD_ON_NODE, CODE_TARGET), " Knoten");
}

// ---- reference length -------------------------------------------------------------------------

struct LengthRow {
    const char* name;
    int kind;
    double length;  // of member 4, d = (6, 0, 8), by hand
    // The same length as the L column prints it, with three decimals.
    const char* shown;
};

void PrintTo(const LengthRow& row, std::ostream* os) {
    *os << row.name;
}

// LoadPage is already a GoogleTest fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would add a second Test base class.
class ReferenceLengths : public LoadPage, public ::testing::WithParamInterface<LengthRow> {};

// The function and the page's L column for each reference kind of an "SLZ" on member 4.
TEST_P(ReferenceLengths, OfMemberFromSixZeroEight) {
    const LengthRow& row = GetParam();
    // First the function alone, then the same length through the page, so a failure tells whether
    // the geometry or the refresh of the cell is wrong.
    EXPECT_DOUBLE_EQ(ReferenceLength(row.kind, 4), row.length);
    put(load(LOAD_ON_MEMBER, 4, 1, LOAD_SLZ, 8, 0, 0, 1, 1, 0));
    auto page = open();
    GridModel& g = page->grid();
    // The kind goes in as the text a user would choose. Leaving the cell must bring L up to date
    // without reloading the page.
    type(g, 1, LAST_REF, CodeToCellText(row.kind, CODE_REFERENCE));
    EXPECT_EQ(g.value(1, LAST_LENGTH), row.shown);
}

// Kinds 1 to 3 take one component of (6, 0, 8). Kinds 4 to 6 take the length projected on a plane:
// yz gives sqrt(0 + 64) = 8, xz gives 10, xy gives 6. Kind 7 is the true length, and kind 8 is 1
// because a and b are then fractions of the member.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReferenceLengths,
    ::testing::Values(LengthRow{"along_x", 1, 6, "6.000"}, LengthRow{"along_y", 2, 0, "0.000"},
                      LengthRow{"along_z", 3, 8, "8.000"}, LengthRow{"plane_yz", 4, 8, "8.000"},
                      LengthRow{"plane_xz", 5, 10, "10.000"}, LengthRow{"plane_xy", 6, 6, "6.000"},
                      LengthRow{"member", 7, 10, "10.000"}, LengthRow{"relative", 8, 1, "1.000"}),
    [](const auto& row) { return std::string(row.param.name); });

// A length that cannot be determined is 0 and not an error. Kinds 0 and 9 lie just outside the
// valid range 1 to 8, while member 4 itself is in order.
TEST_F(LoadPage, ReferenceLengthIsZeroWithoutMemberNodeOrKind) {
    EXPECT_EQ(ReferenceLength(7, 5), 0) << "end node missing";
    EXPECT_EQ(ReferenceLength(7, 6), 0) << "member missing";
    EXPECT_EQ(ReferenceLength(7, 0), 0);
    EXPECT_EQ(ReferenceLength(0, 4), 0);
    EXPECT_EQ(ReferenceLength(9, 4), 0);
}

// ---- colours ----------------------------------------------------------------------------------

struct PositionRow {
    const char* name;
    int ref;
    // The positions as typed. Their limit is the reference length that belongs to ref: 1 for
    // relative, 10 along member 4, 6 along x.
    const char* a;
    const char* b;
    bool a_red;
    bool b_red;
};

void PrintTo(const PositionRow& row, std::ostream* os) {
    *os << row.name;
}

class PositionColours : public LoadPage, public ::testing::WithParamInterface<PositionRow> {};

TEST_P(PositionColours, AgainstTheReferenceLength) {
    const PositionRow& row = GetParam();
    put(load(LOAD_ON_MEMBER, 4, 1, LOAD_SLZ, row.ref, 0, 0, 1, 1, 0));
    auto page = open();
    GridModel& g = page->grid();
    // Both cells start at 0. The colours are read only after both have been typed, because the
    // colour of b depends on a as well.
    type(g, 1, LAST_A, row.a);
    type(g, 1, LAST_B, row.b);
    // The alternative to red is plain white, so this also fails if a valid position gets some
    // other colour.
    EXPECT_EQ(interior(g, 1, LAST_A), row.a_red ? REF_MISSING : GRID_WHITE);
    EXPECT_EQ(interior(g, 1, LAST_B), row.b_red ? REF_MISSING : GRID_WHITE);
    // Only shown: the load is stored as typed.
    ASSERT_TRUE(page->grid_to_model());
    // An edited value is rounded to single precision when stored, so 0.4004 would not equal the
    // double parsed from its text. Both sides are compared as floats.
    EXPECT_FLOAT_EQ(static_cast<float>(stored_loads().at(0).b), static_cast<float>(c_atof(row.b)));
}

// The cell a is red when a alone passes the length, b when a + b does, with a tolerance of 0.0005.
// For length 1, 0.6 + 0.4004 = 1.0004 still passes and 0.6 + 0.41 = 1.01 turns only b red. With a
// = 1.2 and b = 0 the sum is too large as well, so both are red. For length 10, 10.001 is over by
// more than the tolerance.
INSTANTIATE_TEST_SUITE_P(
    Rows, PositionColours,
    ::testing::Values(PositionRow{"relative_sum_one", 8, "0.6", "0.4", false, false},
                      PositionRow{"relative_sum_within_half_a_thousandth", 8, "0.6", "0.4004",
                                  false, false},
                      PositionRow{"relative_sum_beyond", 8, "0.6", "0.41", false, true},
                      PositionRow{"relative_a_beyond_one", 8, "1.2", "0", true, true},
                      PositionRow{"along_member_at_the_end", 7, "10", "0", false, false},
                      PositionRow{"along_member_past_the_end", 7, "10.001", "0", true, true},
                      PositionRow{"along_x_beyond_six", 1, "6.5", "0", true, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LoadPage, MissingTargetsAreRedAndStoredUnchanged) {
    // Only nodes 1 and 2 and members 4 and 5 exist, so the first and third loads point at nothing,
    // and the second and fourth are their valid counterparts.
    put(load(LOAD_ON_NODE, 7, 1, LOAD_FLK, 1, 0, 0, 1, 0, 0));
    put(load(LOAD_ON_NODE, 2, 1, LOAD_FLK, 1, 0, 0, 1, 0, 0));
    put(load(LOAD_ON_MEMBER, 6, 1, LOAD_SLZ, 8, 0, 1, 1, 1, 0));
    put(load(LOAD_ON_MEMBER, 4, 1, LOAD_SLZ, 8, 0, 1, 1, 1, 0));
    auto page = open();
    GridModel& g = page->grid();
    EXPECT_EQ(interior(g, 1, LAST_TARGET), REF_MISSING);
    EXPECT_EQ(interior(g, 2, LAST_TARGET), GRID_WHITE);
    EXPECT_EQ(interior(g, 3, LAST_TARGET), REF_MISSING);
    EXPECT_EQ(interior(g, 4, LAST_TARGET), GRID_WHITE);
    // Node 4 does not exist, member 4 does: changing the type changes what the target means.
    type(g, 4, LAST_TYPE, "FLK");
    EXPECT_EQ(g.value(4, LAST_TARGET_KIND), " Knoten");
    EXPECT_EQ(interior(g, 4, LAST_TARGET), REF_MISSING);
    ASSERT_TRUE(page->grid_to_model());
    // A missing target is marked but does not stop the write: all four loads come back, the first
    // still with node 7.
    EXPECT_EQ(stored_loads().size(), 4u);
    EXPECT_EQ(stored_loads()[0].target, 7);
}

// ---- values kept ------------------------------------------------------------------------------

TEST_F(LoadPage, OpenedAndClosedKeepsEveryLoadByteForByte) {
    // Self-weight is a type the user cannot choose, yet a stored load of that type must pass
    // through the page unharmed.
    LastRecord self = load(LOAD_ON_MEMBER, 4, 3, LOAD_QEG, 8, 0, 0, 0, 0, 1);
    // Type 99 is outside the catalogue and reference 0 shows as empty text, so neither could be
    // rebuilt from what the cells display.
    LastRecord strange = load(LOAD_ON_NODE, 1, 4, 99, 0, 0.1234567, 0, 7, 8, 9);
    // The grid test looks at these two members only through the stored bytes. They survive only if
    // the page keeps the original record and does not build a new one from the cells.
    strange.unused20 = 77;
    strange.comp[2] = 0.5;
    // The values are picked to be lost by a round trip through display text or float: 1.0 / 3.0
    // and 1.23456789 have more digits than either keeps, and -0.00017 would vanish with three
    // decimals.
    const std::vector<LastRecord> before = {
        load(LOAD_ON_NODE, 1, 1, LOAD_TLK, 0, 0, 0, 0.0004, 0, -0.00017),
        load(LOAD_ON_MEMBER, 4, 1, LOAD_RLS, 8, 0.3, 0, 0, 0.0002, 0),
        load(LOAD_ON_MEMBER, 4, 2, LOAD_VKA, 1, 0, 0, 0, 0.0033, 0.0033),
        load(LOAD_ON_MEMBER, 4, 2, LOAD_SLZ, 7, 1.23456789, 2.5, 1.0 / 3.0, 2.0 / 3.0, 0),
        self,
        strange,
    };
    for (const LastRecord& r : before) put(r);
    auto page = open();
    GridModel& g = page->grid();
    // Displacements, strains and similar small values show five decimals, the line load in row 4
    // only three. The display is rounded, the stored value is not.
    EXPECT_EQ(g.display_text(1, LAST_X), "0.00040");
    EXPECT_EQ(g.display_text(2, LAST_Y), "0.00020");
    EXPECT_EQ(g.display_text(3, LAST_Y), "0.00330");
    EXPECT_EQ(g.display_text(4, LAST_X), "0.333");
    EXPECT_EQ(g.value(5, LAST_TYPE), "QEG");
    EXPECT_EQ(g.value(5, LAST_TARGET_KIND), " Stab");
    ASSERT_TRUE(page->grid_to_model());
    const auto after = stored_loads();
    ASSERT_EQ(after.size(), before.size());
    // memcmp covers the whole record, including members without a column, so comparing the visible
    // values would be a weaker test.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof(LastRecord)), 0) << "load " << i + 1;
    // A second round changes nothing either.
    page->model_to_grid();
    // After the first write the page is filled again from its own output. Storing that must give
    // the same bytes, or a load would drift each time the page is opened.
    ASSERT_TRUE(page->grid_to_model());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(std::memcmp(&stored_loads()[i], &before[i], sizeof(LastRecord)), 0)
            << "load " << i + 1;
}

TEST_F(LoadPage, AStoredTypeOutsideTheOfferKeepsItsTypeWhenOtherCellsChange) {
    // QEG is shown but not offered, so reading the type cell back as text would give CODE_NONE.
    // The type has to come from the stored record.
    put(load(LOAD_ON_MEMBER, 4, 3, LOAD_QEG, 8, 0, 0, 0, 0, 1));
    auto page = open();
    GridModel& g = page->grid();
    EXPECT_FALSE(editable(g, 1, LAST_Z)) << "its values are shown, not edited";
    type(g, 1, LAST_CASE, "5");
    // Only the number changes. The target kind stays member, although it is otherwise derived from
    // the type in the row.
    type(g, 1, LAST_TARGET, "5");
    ASSERT_TRUE(page->grid_to_model());
    const LastRecord r = stored_loads().at(0);
    EXPECT_EQ(r.type, LOAD_QEG);
    EXPECT_EQ(r.target_kind, LOAD_ON_MEMBER);
    EXPECT_EQ(r.lc, 5);
    EXPECT_EQ(r.target, 5);
    EXPECT_EQ(r.z, 1);
    // Editing another cell of the row must not raise the message about an unknown type.
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(LoadPage, EditedValuesAreStoredInSinglePrecision) {
    put(load(LOAD_ON_NODE, 1, 1, LOAD_TLK, 1, 0, 0, 0, 0, 0));
    auto page = open();
    GridModel& g = page->grid();
    // The expected value is 0.00041f widened to double, which differs from the double 0.00041. An
    // edited cell is rounded, an untouched one keeps its full precision.
    type(g, 1, LAST_X, "0.00041");
    g.set_value(1, LAST_Z, "1e300");  // as a paste could bring it
    ASSERT_TRUE(page->grid_to_model());
    const LastRecord r = stored_loads().at(0);
    EXPECT_EQ(r.x, static_cast<double>(0.00041f));
    EXPECT_EQ(r.z, static_cast<double>(FLT_MAX)) << "beyond a float: the largest one";
    // Values without a usable float are replaced: NaN becomes 0, and a number beyond the range
    // becomes the largest float of the same sign.
    EXPECT_EQ(single_precision(std::nan("")), 0);
    EXPECT_EQ(single_precision(-1e300), -static_cast<double>(FLT_MAX));
}

// ---- types and cell states --------------------------------------------------------------------

std::vector<std::string> offered_codes(int system) {
    SystemRecord sys;
    // The active degrees of freedom of the system decide the offer, so no model or store is needed
    // for these tests.
    set_system_type(sys, system);
    std::vector<std::string> codes;
    for (int t : offered_load_types(sys.dof_active)) codes.push_back(CodeToCellText(t, 0));
    return codes;
}

TEST(LoadTypes, APlaneFrameOffersNoTypeActingOnlyOnUyRxOrRz) {
    // The plane frame has ux, uz and ry; by the catalogue's degrees of freedom, SLY, SGY, SPY
    // and TMY act only on uy, MLX only on rx, MLY and MLZ on nothing.
    const std::vector<std::string> plane = {
        "TLK", "RLK", "FLK", "MLK", "FGK", "MGK", "TLS", "RLS", "FLS", "MLS", "FGS", "MGS", "SLX",
        "SLZ", "SGX", "SGZ", "SPX", "SPZ", "TMP", "VKA", "VKR", "VSA", "VSR", "TMX", "TMZ"};
    // The vectors are compared in order, so this fixes the sequence of the catalogue as well as
    // its contents.
    EXPECT_EQ(offered_codes(SYS_PLANE_FRAME), plane);
    // The grillage has uz, rx and ry: the loads along x and y go, MLX stays.
    const std::vector<std::string> grillage = {
        "TLK", "RLK", "FLK", "MLK", "FGK", "MGK", "TLS", "RLS", "FLS", "MLS", "FGS",
        "MGS", "SLZ", "SGZ", "SPZ", "MLX", "TMP", "VKA", "VKR", "VSA", "VSR", "TMZ"};
    EXPECT_EQ(offered_codes(SYS_GRILLAGE), grillage);
    // The codes run from 1 to 32, and 32 - 2 = 30.
    EXPECT_EQ(offered_codes(SYS_SPACE_FRAME).size(), 30u) << "all but MLY and MLZ";
}

TEST_F(LoadPage, TheTypeListOfAPlaneFrameIsTheOffer) {
    // Replaces the space frame from SetUp. It has to happen before open, because the page builds
    // its choice list for the current system.
    start(SYS_PLANE_FRAME);
    auto page = open();
    // There are no loads, so row 1 is the empty row for new input. It must offer the types before
    // it holds any data.
    const CellStyle s = page->grid().style(1, LAST_TYPE);
    ASSERT_TRUE(s.choice_list.has_value());
    EXPECT_EQ(s.control, IDS_CTRL_BRIX_COMBOBOX);
    EXPECT_EQ(s.choice_list->find("SLY"), std::string::npos);
    EXPECT_EQ(s.choice_list->find("MLX"), std::string::npos);
    // Choices are separated by line feeds, and two codes with their separators make up the 8
    // characters.
    EXPECT_EQ(s.choice_list->substr(0, 8), "TLK\nRLK\n");
    const CellStyle r = page->grid().style(1, LAST_REF);
    // The texts stand in the order of codes 1 to 8 and keep their trailing blanks, which are part
    // of the cell text.
    EXPECT_EQ(*r.choice_list, "a.x \na.y \na.z \na.yz \na.xz \na.xy \na \na/L ");
}

struct StateRow {
    const char* name;
    int type;
    // 1 means the type uses the column, 0 that it does not and the cell is hidden, -1 that the
    // type is not one the user can choose, so its values are shown but not edited.
    int ref, a, b, x, y, z;  // expected states in a space frame
};

void PrintTo(const StateRow& row, std::ostream* os) {
    *os << row.name;
}

class CellStates : public ::testing::TestWithParam<StateRow> {};

TEST_P(CellStates, ByTypeInASpaceFrame) {
    SystemRecord sys;
    set_system_type(sys, SYS_SPACE_FRAME);
    const StateRow& row = GetParam();
    EXPECT_EQ(load_cell_state(row.type, LAST_REF, sys.dof_active), row.ref);
    // L has no state of its own: it is used exactly when the reference is. That the L cell still
    // cannot be edited is decided by the page, not here.
    EXPECT_EQ(load_cell_state(row.type, LAST_LENGTH, sys.dof_active), row.ref);
    EXPECT_EQ(load_cell_state(row.type, LAST_A, sys.dof_active), row.a);
    EXPECT_EQ(load_cell_state(row.type, LAST_B, sys.dof_active), row.b);
    EXPECT_EQ(load_cell_state(row.type, LAST_X, sys.dof_active), row.x);
    EXPECT_EQ(load_cell_state(row.type, LAST_Y, sys.dof_active), row.y);
    EXPECT_EQ(load_cell_state(row.type, LAST_Z, sys.dof_active), row.z);
}

// A member moment acts at one point and needs a but not b. A line load needs both, and uses x and
// y for its start and end values, which leaves z unused. Type 33 is one past the last code.
INSTANTIATE_TEST_SUITE_P(Types, CellStates,
                         ::testing::Values(StateRow{"node_force", LOAD_FLK, 0, 0, 0, 1, 1, 1},
                                           StateRow{"member_moment", LOAD_MGS, 1, 1, 0, 1, 1, 1},
                                           StateRow{"line_load", LOAD_SLZ, 1, 1, 1, 1, 1, 0},
                                           StateRow{"torsion_line", LOAD_MLX, 1, 1, 1, 1, 1, 0},
                                           StateRow{"temperature", LOAD_TMP, 1, 1, 1, 1, 1, 1},
                                           StateRow{"imperfection", LOAD_VKA, 0, 0, 0, 0, 1, 1},
                                           StateRow{"linear_temp", LOAD_TMZ, 1, 1, 1, 1, 1, 0},
                                           StateRow{"self_weight", LOAD_QEG, -1, -1, -1, -1, -1,
                                                    -1},
                                           StateRow{"outside", 33, -1, -1, -1, -1, -1, -1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LoadPage, NodeForceBecomesALineLoadWhenItsTypeChanges) {
    // A node force does not use a reference, but the stored 7 must not be lost, since it becomes
    // meaningful again once the type changes.
    put(load(LOAD_ON_NODE, 1, 1, LOAD_FLK, 7, 0, 0, 1, 2, 3));
    auto page = open();
    GridModel& g = page->grid();
    for (int c : {LAST_REF, LAST_LENGTH, LAST_A, LAST_B}) EXPECT_TRUE(hidden(g, 1, c)) << c;
    EXPECT_TRUE(editable(g, 1, LAST_Y));
    // Member 1 does not exist: take member 4 first, then the type.
    type(g, 1, LAST_TARGET, "4");
    type(g, 1, LAST_TYPE, "SLZ");
    EXPECT_EQ(g.value(1, LAST_TARGET_KIND), " Stab");
    for (int c : {LAST_REF, LAST_A, LAST_B, LAST_X, LAST_Y}) EXPECT_TRUE(editable(g, 1, c)) << c;
    EXPECT_FALSE(editable(g, 1, LAST_LENGTH));
    // Hidden and read-only are different states: L cannot be edited, but its text must be readable
    // for a member load.
    EXPECT_NE(g.style(1, LAST_LENGTH).text_colour, LAST_READ_ONLY) << "L is shown";
    EXPECT_EQ(g.value(1, LAST_LENGTH), "10.000");  // "a ", along the member
    EXPECT_TRUE(hidden(g, 1, LAST_Z));
    ASSERT_TRUE(page->grid_to_model());
    const LastRecord r = stored_loads().at(0);
    EXPECT_EQ(r.type, LOAD_SLZ);
    EXPECT_EQ(r.target_kind, LOAD_ON_MEMBER);
    // The reference came through the time it was hidden.
    EXPECT_EQ(r.ref, 7);
}

TEST_F(LoadPage, UnknownTypeTextIsRefusedAndThePreviousTypeReturns) {
    put(load(LOAD_ON_NODE, 1, 1, LOAD_FGK, 1, 0, 0, 1, 2, 3));
    auto page = open();
    GridModel& g = page->grid();
    // The text is accepted into the cell and judged when the edit is finished. The row falls back
    // to its old type, which is why the write below can succeed.
    type(g, 1, LAST_TYPE, "XYZ");
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Der Lasttyp \"XYZ\" ist nicht bekannt");
    EXPECT_EQ(g.value(1, LAST_TYPE), "FGK");
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(stored_loads().at(0).type, LOAD_FGK);
}

// ---- rows -------------------------------------------------------------------------------------

TEST_F(LoadPage, AFirstRowIsANodeForceAndALaterOneRepeatsTheRowAbove) {
    start(SYS_PLANE_FRAME);
    auto page = open();
    GridModel& g = page->grid();
    // Row 1 exists on screen as the input row but does not count as data until something is
    // entered in it.
    ASSERT_EQ(g.data_row_count(), 0);
    type(g, 1, LAST_CASE, "3");
    ASSERT_EQ(g.data_row_count(), 1);
    EXPECT_EQ(g.value(1, LAST_CASE), "3");
    EXPECT_EQ(g.value(1, LAST_TYPE), "FLK");
    EXPECT_EQ(g.value(1, LAST_TARGET_KIND), " Knoten");
    EXPECT_EQ(g.value(1, LAST_TARGET), "1");
    // The reference is filled in although a node force hides it, so it is ready if the type
    // becomes a member load.
    EXPECT_EQ(g.value(1, LAST_REF), "a ");
    // The loop relies on the columns from LAST_LENGTH to LAST_Z being numbered without a gap.
    for (int c = LAST_LENGTH; c <= LAST_Z; ++c) EXPECT_EQ(g.value(1, c), "0.000") << c;
    for (int c : {LAST_REF, LAST_LENGTH, LAST_A, LAST_B}) EXPECT_TRUE(hidden(g, 1, c)) << c;
    EXPECT_TRUE(hidden(g, 1, LAST_Y)) << "a plane frame has no uy";
    EXPECT_TRUE(editable(g, 1, LAST_X));
    type(g, 1, LAST_X, "12.5");

    // The second row: the type chosen in the new row stays, the rest comes from above.
    type(g, 2, LAST_TYPE, "SLZ");
    ASSERT_EQ(g.data_row_count(), 2);
    EXPECT_EQ(g.value(2, LAST_TYPE), "SLZ");
    EXPECT_EQ(g.value(2, LAST_CASE), "3");
    EXPECT_EQ(g.value(2, LAST_X), "12.5");
    // The row above is a node force, yet the kind is " Stab": it follows the type of the new row
    // and is not copied.
    EXPECT_EQ(g.value(2, LAST_TARGET_KIND), " Stab");
    // Row 3 takes its type from row 2, not from row 1, so the stored result is FLK, SLZ, SLZ.
    type(g, 3, LAST_CASE, "3");
    ASSERT_TRUE(page->grid_to_model());
    const auto loads = stored_loads();
    ASSERT_EQ(loads.size(), 3u) << "the same load case in every row";
    EXPECT_EQ(loads[0].type, LOAD_FLK);
    EXPECT_EQ(loads[0].target_kind, LOAD_ON_NODE);
    EXPECT_EQ(loads[0].x, 12.5);
    EXPECT_EQ(loads[1].type, LOAD_SLZ);
    EXPECT_EQ(loads[1].target_kind, LOAD_ON_MEMBER);
    EXPECT_EQ(loads[2].type, LOAD_SLZ);
}

// A line load p.za = 5, p.ze = 10 kN/m in a plane frame (ux, uz, ry). Turned into a node force,
// or repeated in a new row as a node moment, it keeps only the values the frame shows; the row
// left as it was keeps its values.
TEST_F(LoadPage, ANewRowOrTypeStoresNoValueThePlaneFrameDoesNotShow) {
    start(SYS_PLANE_FRAME);
    put(load(LOAD_ON_MEMBER, 4, 1, LOAD_SPZ, 8, 0, 1, 5, 10, 0));
    put(load(LOAD_ON_MEMBER, 4, 1, LOAD_SPZ, 8, 0, 1, 5, 10, 0));
    auto page = open();
    GridModel& g = page->grid();
    // With ux, uz and ry active, a node force has x and z but no y, so the 10 in y is hidden here
    // and must not reach the store.
    type(g, 2, LAST_TYPE, "FGK");
    EXPECT_TRUE(hidden(g, 2, LAST_Y));
    // Row 3 is the input row and repeats row 2. Its type leaves only the moment about y, so x is
    // hidden.
    type(g, 3, LAST_TYPE, "MGK");
    ASSERT_EQ(g.data_row_count(), 3);
    EXPECT_TRUE(hidden(g, 3, LAST_X));
    ASSERT_TRUE(page->grid_to_model());
    const auto loads = stored_loads();
    ASSERT_EQ(loads.size(), 3u);
    // Row 1 is untouched. Row 2 loses y and keeps x = 5. Row 3 keeps y = 10, taken over from the
    // hidden cell of row 2, and loses x. Hidden values thus remain in the grid and are dropped
    // only on the way to the store.
    const double expect[3][3] = {{5, 10, 0}, {5, 0, 0}, {0, 10, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(loads[i].x, expect[i][0]) << "row " << i + 1;
        EXPECT_EQ(loads[i].y, expect[i][1]) << "row " << i + 1;
        EXPECT_EQ(loads[i].z, expect[i][2]) << "row " << i + 1;
    }
}

struct CaseRow {
    const char* name;
    const char* typed;
    bool refused;
};

void PrintTo(const CaseRow& row, std::ostream* os) {
    *os << row.name;
}

class LoadCases : public LoadPage, public ::testing::WithParamInterface<CaseRow> {};

TEST_P(LoadCases, RangeOneToFiveHundred) {
    // The old value 7 is what a refused entry must return to. The neighbour with 8 is there for
    // the row that types 8: load cases may repeat, unlike the numbers of nodes or members.
    put(load(LOAD_ON_NODE, 1, 7, LOAD_FLK, 1, 0, 0, 1, 0, 0));
    put(load(LOAD_ON_NODE, 1, 8, LOAD_FLK, 1, 0, 0, 1, 0, 0));
    auto page = open();
    GridModel& g = page->grid();
    type(g, 1, LAST_CASE, GetParam().typed);
    if (GetParam().refused) {
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].text,
                  std::string("Index ") + GetParam().typed + " ist nicht erlaubt");
        EXPECT_EQ(g.value(1, LAST_CASE), "7");
    } else {
        EXPECT_TRUE(messages.boxes.empty());
        EXPECT_EQ(g.value(1, LAST_CASE), GetParam().typed);
    }
    ASSERT_TRUE(page->grid_to_model());
    // After a refusal the stored load case is still 7, so the restored cell and the store agree.
    EXPECT_EQ(stored_loads().at(0).lc, GetParam().refused ? 7 : std::stoi(GetParam().typed));
}

// The limits themselves, 1 and 500, are accepted, and 0 and 501 next to them are refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoadCases,
    ::testing::Values(CaseRow{"zero", "0", true}, CaseRow{"beyond", "501", true},
                      CaseRow{"negative", "-3", true}, CaseRow{"first", "1", false},
                      CaseRow{"last", "500", false}, CaseRow{"same_as_next_row", "8", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LoadPage, RowsAreStoredInTheirOrderAfterSorting) {
    // The values 1, 2 and 3 in x mark the loads, so the checks can tell that whole records moved
    // with their rows and not just the load cases.
    put(load(LOAD_ON_NODE, 1, 9, LOAD_FLK, 1, 0, 0, 1, 0, 0));
    put(load(LOAD_ON_NODE, 1, 2, LOAD_FLK, 1, 0, 0, 2, 0, 0));
    put(load(LOAD_ON_NODE, 1, 5, LOAD_FLK, 1, 0, 0, 3, 0, 0));
    auto page = open();
    page->grid().sort_rows(LAST_CASE);
    ASSERT_TRUE(page->grid_to_model());
    const auto loads = stored_loads();
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0].lc, 2);
    EXPECT_EQ(loads[0].x, 2);
    EXPECT_EQ(loads[1].lc, 5);
    EXPECT_EQ(loads[2].lc, 9);
    EXPECT_EQ(loads[2].x, 1);
}

TEST_F(LoadPage, PastedRowsGetAValidLoadCaseAndTypeAndTheirOwnTargetKind) {
    put(load(LOAD_ON_NODE, 1, 4, LOAD_FLK, 1, 0, 0, 1, 0, 0));
    auto page = open();
    GridModel& g = page->grid();
    // The paste begins in the input row below the only load, so both lines become new rows.
    g.set_current_cell(2, 1);
    // Each line has all eleven columns. The first has a bad load case and a bad type; the second
    // names a node although SLZ acts on members, and carries L as 0.000.
    const std::string rows =
        "0\tABC\t Knoten\t1\ta \t0.000\t0.000\t0.000\t5.000\t0.000\t0.000\n"
        "6\tSLZ\t Knoten\t4\ta/L \t0.000\t0.200\t0.500\t2.000\t2.000\t0.000\n";
    ASSERT_TRUE(g.paste(rows));
    ASSERT_EQ(g.data_row_count(), 3);
    // The corrections of one paste are gathered in one box, a line for each, and do not interrupt
    // once per cell.
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text,
              "Index 0 ist nicht erlaubt, die Zeile erhält den Index 4\n"
              "Der Lasttyp \"ABC\" ist nicht bekannt, die Zeile erhält den Lasttyp FLK");
    EXPECT_EQ(g.value(2, LAST_CASE), "4");
    EXPECT_EQ(g.value(2, LAST_TYPE), "FLK");
    EXPECT_EQ(g.value(3, LAST_TARGET_KIND), " Stab") << "from the pasted type";
    // L is worked out again from the reference "a/L " and not taken from the pasted 0.000.
    EXPECT_EQ(g.value(3, LAST_LENGTH), "1.000");
    ASSERT_TRUE(page->grid_to_model());
    const auto loads = stored_loads();
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[2].target_kind, LOAD_ON_MEMBER);
    EXPECT_EQ(loads[2].ref, 8);
    EXPECT_EQ(loads[2].b, static_cast<double>(0.5f));
}

TEST_F(LoadPage, AGridWithARowThatSlippedPastTheChecksIsNotWritten) {
    put(load(LOAD_ON_NODE, 1, 4, LOAD_FLK, 1, 0, 0, 1, 0, 0));
    put(load(LOAD_ON_NODE, 1, 5, LOAD_FLK, 1, 0, 0, 1, 0, 0));
    auto page = open();
    GridModel& g = page->grid();
    // set_value writes straight to the grid without the checks of typing or pasting, which is how
    // the row gets into this state.
    g.set_value(2, LAST_CASE, "600");
    g.set_value(2, LAST_TYPE, "Q");
    g.set_current_cell(1, 1);
    // The write is all or nothing: one bad row keeps the good one from being written too, and a
    // single box lists both faults.
    EXPECT_FALSE(page->grid_to_model());
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text,
              "Index 600 ist nicht erlaubt\nDer Lasttyp \"Q\" ist nicht bekannt");
    EXPECT_EQ(stored_loads().at(1).lc, 5) << "the chapter as it was";
}

TEST_F(LoadPage, SelfWeightLoadCaseStaysWithinZeroToFiveHundred) {
    // Must be set before open, since the page takes its value from the header when it loads.
    g_tabHeader.self_weight_lc = 3;
    auto page = open();
    EXPECT_EQ(page->self_weight_case(), 3);
    // A refused value returns false and leaves the current one in place. Unlike in a load row, 0
    // is allowed here.
    EXPECT_FALSE(page->set_self_weight_case(501));
    EXPECT_FALSE(page->set_self_weight_case(-1));
    EXPECT_EQ(page->self_weight_case(), 3);
    EXPECT_TRUE(page->set_self_weight_case(0));
    EXPECT_TRUE(page->set_self_weight_case(500));
    ASSERT_TRUE(page->grid_to_model());
    // The last accepted value reaches the header with grid_to_model.
    EXPECT_EQ(g_tabHeader.self_weight_lc, 500);
}

TEST_F(LoadPage, SelectIsOfferedInTheTargetColumnWhenItsChapterHasRecords) {
    put(load(LOAD_ON_NODE, 1, 1, LOAD_FLK, 1, 0, 0, 1, 0, 0));
    put(load(LOAD_ON_MEMBER, 4, 1, LOAD_SLZ, 8, 0, 1, 1, 1, 0));
    auto page = open();
    GridModel& g = page->grid();
    // What can be selected depends on the current row: its target kind decides between nodes and
    // members.
    g.set_current_cell(1, LAST_TARGET);
    EXPECT_TRUE(page->target_select_enabled());
    EXPECT_EQ(page->selector_for(LAST_TARGET, 1)->caption, " Auswahl: Knoten");
    g.set_current_cell(2, LAST_TARGET);
    EXPECT_TRUE(page->target_select_enabled());
    const auto members = page->selector_for(LAST_TARGET, 4);
    // Member 5 is offered although its end node is missing, as the list goes by the records in the
    // chapter.
    EXPECT_EQ(members->numbers, (std::vector<int>{4, 5}));
    EXPECT_EQ(members->values(4)[1], 2) << "end node";
    g.set_current_cell(2, LAST_CASE);
    EXPECT_FALSE(page->target_select_enabled());
    EXPECT_FALSE(page->selector_for(LAST_CASE, 1).has_value());
    // Both members have to go, and the chapter is packed afterwards so that it counts as empty.
    dbm_del(CHAP_STAB, 4);
    dbm_del(CHAP_STAB, 5);
    dbm_sort(CHAP_STAB, "pack");
    // The current cell was moved to the load case column above, where the choice is disabled
    // anyway. It must return to the target column for this check to mean something.
    g.set_current_cell(2, LAST_TARGET);
    EXPECT_FALSE(page->target_select_enabled()) << "no member to choose";
}

// ---- generator --------------------------------------------------------------------------------

LoadGeneration generation(int type, int count) {
    LoadGeneration g;
    g.type = type;
    g.count = count;
    return g;
}

TEST_F(LoadPage, GeneratorWritesSteppedLoadsAfterTheOthers) {
    put(load(LOAD_ON_NODE, 2, 1, LOAD_FLK, 1, 0, 0, 1, 0, 0));
    auto page = open();
    LoadGeneration g = generation(LOAD_SLZ, 3);
    // The seven values are target, load case, a, b, x, y and z. Load i gets first + i * step, so
    // the targets are 1, 2, 3, x is 5, 6, 7 and y is 0.1, 0.2, 0.3.
    g.first = {1, 2, 0, 1, 5, 0.1, 0};
    g.step = {1, 0, 0, 0, 1, 0.1, 0};
    ASSERT_TRUE(page->generate(g));
    const auto loads = stored_loads();
    ASSERT_EQ(loads.size(), 4u);
    EXPECT_EQ(loads[0].type, LOAD_FLK);
    for (int i = 0; i < 3; ++i) {
        // Index 0 is the load that was there before, so the generated ones start at 1. Members 1
        // to 3 do not exist, and the generator stores loads on them all the same.
        const LastRecord& r = loads[static_cast<size_t>(i + 1)];
        EXPECT_EQ(r.target, i + 1);
        EXPECT_EQ(r.target_kind, LOAD_ON_MEMBER);
        EXPECT_EQ(r.lc, 2);
        // Not given in the test: a generated member load is relative to the length, a generated
        // node load gets reference 1.
        EXPECT_EQ(r.ref, 8);
        EXPECT_EQ(r.b, 1);
        EXPECT_EQ(r.x, 5 + i);
        // The sum is formed in double and rounded to float once at the end, as for a typed value.
        EXPECT_EQ(r.y, static_cast<double>(static_cast<float>(0.1 * (i + 1))));
    }
    // generate also refreshes the grid, so the new rows appear without a call to model_to_grid.
    EXPECT_EQ(page->grid().data_row_count(), 4);
    EXPECT_EQ(page->grid().value(4, LAST_REF), "a/L ");
}

TEST_F(LoadPage, GeneratorSkipsLoadsOutsideTheRanges) {
    auto page = open();
    LoadGeneration g = generation(LOAD_FLK, 4);
    // The first load fails on target 0 although case 499 is valid; the last two fail on cases 501
    // and 502 although their targets are valid.
    g.first = {0, 499, 0, 0, 1, 0, 0};
    g.step = {1, 1, 0, 0, 0, 0, 0};
    // Targets 0, 1, 2, 3 in load cases 499, 500, 501, 502: only the second is stored.
    ASSERT_TRUE(page->generate(g));
    const auto loads = stored_loads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].target, 1);
    EXPECT_EQ(loads[0].lc, 500);
    EXPECT_EQ(loads[0].ref, 1);
    EXPECT_EQ(loads[0].target_kind, LOAD_ON_NODE);
    // A count of 0 is a success that stores nothing, and skipped loads do not turn the result into
    // a failure either. Only a type that is not offered, such as QEG or 40, returns false.
    EXPECT_TRUE(page->generate(generation(LOAD_FLK, 0)));
    EXPECT_EQ(stored_loads().size(), 1u);
    EXPECT_FALSE(page->generate(generation(LOAD_QEG, 1)));
    EXPECT_FALSE(page->generate(generation(40, 1)));
}

TEST_F(LoadPage, GeneratorShowsWhatTheTypeHas) {
    start(SYS_PLANE_FRAME);
    // The generator functions are static and need no open page. They take the system from the
    // header that start has set.
    const std::vector<std::string> entries = LastTable::generator_entries();
    // The same 25 types that the type column offers for a plane frame, each with its code in front
    // of the description.
    ASSERT_EQ(entries.size(), 25u);
    EXPECT_EQ(entries[0], "TLK Translationen, lokal im Knoten");
    EXPECT_EQ(entries[2], "FLK Kräfte, lokal im Knoten");
    const LoadGeneratorLayout slz = LastTable::generator_layout(LOAD_SLZ);
    EXPECT_EQ(slz.target_label, " Stab");
    EXPECT_TRUE(slz.enabled[GEN_A] && slz.enabled[GEN_B]);
    EXPECT_TRUE(slz.enabled[GEN_X] && slz.enabled[GEN_Y]);
    EXPECT_FALSE(slz.enabled[GEN_Z]);
    EXPECT_EQ(slz.value_labels[0], " q.za  [kN/m]");
    EXPECT_EQ(slz.value_format, "%.3lf");
    const LoadGeneratorLayout tlk = LastTable::generator_layout(LOAD_TLK);
    EXPECT_EQ(tlk.target_label, " Knoten");
    EXPECT_FALSE(tlk.enabled[GEN_A] || tlk.enabled[GEN_B]);
    EXPECT_FALSE(tlk.enabled[GEN_Y]) << "no uy in a plane frame";
    // Translations are small, so they get five decimals as in the grid, where the forces get
    // three.
    EXPECT_EQ(tlk.value_format, "%.5lf");
    const GeneratorForm form = LastTable::generator_form(LOAD_TLK);
    // One line for each of the seven values in first and step, addressed by the GEN_ constants.
    ASSERT_EQ(form.lines.size(), 7u);
    EXPECT_EQ(form.caption, " Generierung: Lasten");
    EXPECT_EQ(form.lines[GEN_CASE].label, " Lastfall");
    // Targets are whole numbers, so their line takes no decimals, unlike the load values.
    EXPECT_FALSE(form.lines[GEN_TARGET].real);
    EXPECT_TRUE(form.lines[GEN_X].real);
}

}  // namespace
}  // namespace rumo::tables
