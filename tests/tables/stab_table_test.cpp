// The member page without a window: the segment text, the member length against the node
// distance, the red segment lengths past the member's end, the segment grid writing back into its
// member row, segment lists longer than the record holds, new and pasted rows, renumbering into the
// member loads, the generator against hand-computed members and angles, and the way the keys lead
// between the two grids.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "tables/sheet_state.h"
#include "tables/stab_table.h"
#include "tests/support/recording_sinks.h"
#include "tests/tables/table_test_helpers.h"

namespace rumo::tables {
namespace {

// Writes straight into the store, so a test sets up its geometry without the node page. Fields not
// named here keep the defaults of KnotRecord.
void put_node(int nr, double x, double y, double z) {
    KnotRecord n;
    n.nr = nr;
    n.x = x;
    n.y = y;
    n.z = z;
    dbm_put(CHAP_KNOT, nr, &n);
}

// The height of 20 comes back as "20.00  cm" in the selector test near the end, so the two have to
// change together.
void put_section(int nr) {
    QuerRecord q;
    q.nr = nr;
    q.hy = 20;
    q.Ax = 28.5;
    dbm_put(CHAP_QUER, nr, &q);
}

// The count comes from the whole list while the copy stops at MAX_SEGMENTS, so a longer list would
// give a record whose count exceeds its filled slots. The name follows the "S <number>" form that
// the page gives to new rows.
StabRecord member(int nr, int a, int b, std::vector<std::pair<int, float>> segments = {}) {
    StabRecord s;
    s.nr = nr;
    s.node_a = a;
    s.node_b = b;
    s.nseg = static_cast<int>(segments.size());
    // The second bound keeps a long list from writing past the record's fixed arrays.
    for (std::size_t i = 0; i < segments.size() && i < MAX_SEGMENTS; ++i) {
        s.seg_quer[i] = segments[i].first;
        s.seg_len[i] = segments[i].second;
    }
    std::snprintf(s.name, sizeof s.name, "S %d", nr);
    return s;
}

void put_member(const StabRecord& s) {
    dbm_put(CHAP_STAB, s.nr, &s);
}

// The usual course of a test is to put records, call open(), edit through the grids, call
// grid_to_model() and read the store back with stored(). Chapters are global, so TearDown() frees
// them before the next test starts.
class StabPage : public ::testing::Test {
  protected:
    void SetUp() override { start(SYS_SPACE_FRAME); }
    void TearDown() override { dbm_free_chapters(); }
    // The system type is kept in the model and in the table header, and both are set together. The
    // test flags are cleared because they are global and one test below switches a flag on. A test
    // wanting another system calls this again before it puts its records.
    void start(int type) {
        model_init(type);
        set_system_type(g_tabHeader, type);
        g_testFlags = 0;
    }
    // Returns with row 1 as the current member, so the segment grid already holds the segments of
    // that row. Records must be in the store before the call, since the grids are filled here.
    std::unique_ptr<StabTable> open() {
        for (int ic : {CHAP_GELE, CHAP_QUER, CHAP_KNOT, CHAP_STAB, CHAP_LAST}) dbm_sort(ic, "pack");
        auto page = std::make_unique<StabTable>();
        page->init_grid();
        page->model_to_grid();
        page->grid().set_current_cell(1, 1);
        return page;
    }
    // Typed into the segment grid, which stays active.
    static void type_segment(StabTable& page, int row, int col, const std::string& text) {
        // Unlike type() in the helpers, the current cell is not moved away afterwards. The text
        // therefore stays in the segment grid until a test leaves that grid with activate(false)
        // or does something else that hands it back.
        GridModel& s = page.segments();
        s.set_current_cell(row, col);
        s.user_set_text(row, col, text);
    }
    // A cell without a colour of its own reads as 0.
    static std::uint32_t interior(const GridModel& g, int row, int col) {
        return g.style(row, col).interior.value_or(0);
    }
    // Collects the message boxes so that tests can count and compare them. GoogleTest builds a new
    // fixture for each test, so the count starts afresh.
    test::RecordingMessages messages;
};

// ---- the segment text -------------------------------------------------------------------------

struct SegmentTextRow {
    // Also becomes the suffix of the test name, so it must be unique in the list and made of
    // letters, digits and underscores.
    const char* name;
    const char* text;
    // What Parse() must return. It is false when the named count is negative, above eight or not
    // covered by the pairs that follow.
    bool complete;
    // Segments kept, which can be more than 0 even when Parse() returns false.
    int count;
    int first_section;
    double last_length;  // of segment `count`
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of its raw bytes.
void PrintTo(const SegmentTextRow& row, std::ostream* os) {
    *os << row.name;
}

class SegmentTextRows : public ::testing::TestWithParam<SegmentTextRow> {};

TEST_P(SegmentTextRows, ParsedAndHeldToEightSegments) {
    const SegmentTextRow& row = GetParam();
    SegmentList l;
    EXPECT_EQ(l.Parse(row.text), row.complete);
    // An ASSERT rather than an EXPECT, because the count is used as an index just below.
    ASSERT_EQ(l.count, row.count);
    ASSERT_LE(l.count, MAX_SEGMENTS);
    // With no segments, count - 1 would become a huge index after the cast.
    if (row.count > 0) {
        EXPECT_EQ(l.items[0].section, row.first_section);
        EXPECT_DOUBLE_EQ(l.items[static_cast<std::size_t>(row.count - 1)].length, row.last_length);
    }
}

// In "3,1,1.0,2" three segments are named, the pair 1 and 1.0 is complete, and the 2 has no
// length, so one segment is kept and the result is false. Surplus pairs are different:
// "1,4,2.5,6,7.0" reads its one segment, ignores the rest and counts as complete. The huge count
// is the largest 32-bit int, which would overflow if it were doubled to count the fields.
INSTANTIATE_TEST_SUITE_P(
    Rows, SegmentTextRows,
    ::testing::Values(SegmentTextRow{"empty", "", true, 0, 0, 0},
                      SegmentTextRow{"none", "0", true, 0, 0, 0},
                      SegmentTextRow{"two_segments", "2,5,1.500,7,2.000", true, 2, 5, 2.0},
                      SegmentTextRow{"as_loaded", "1,4,0.000000", true, 1, 4, 0.0},
                      SegmentTextRow{"count_without_pairs", "3", false, 0, 0, 0},
                      SegmentTextRow{"fewer_pairs_than_named", "3,1,1.0,2", false, 1, 1, 1.0},
                      SegmentTextRow{"negative_count", "-1,1,2.0", false, 0, 0, 0},
                      SegmentTextRow{"nine_named_and_given",
                                     "9,1,1,2,1,3,1,4,1,5,1,6,1,7,1,8,1,9,1", false, 8, 1, 1.0},
                      SegmentTextRow{"huge_count", "2147483647,3,0.5", false, 1, 3, 0.5},
                      SegmentTextRow{"more_pairs_than_named", "1,4,2.5,6,7.0", true, 1, 4, 2.5}),
    [](const auto& row) { return std::string(row.param.name); });

// The caller chooses the length format, and both forms occur in the member rows: six decimals for
// lists as loaded, three for lists written back from the segment grid. That makes it visible in
// later tests which way a text came.
TEST(SegmentText, WrittenWithTheLengthFormatAndReadBack) {
    SegmentList l;
    ASSERT_TRUE(l.Parse("2,5,1.5,7,2"));
    EXPECT_EQ(l.Text("%.3f"), "2,5,1.500,7,2.000");
    EXPECT_EQ(l.Text("%f"), "2,5,1.500000,7,2.000000");
    SegmentList back;
    ASSERT_TRUE(back.Parse(l.Text("%.3f")));
    EXPECT_EQ(back.count, 2);
    EXPECT_EQ(back.items[1].section, 7);
    EXPECT_EQ(back.items[1].length, 2.0);
}

// ---- length and colours -----------------------------------------------------------------------

TEST_F(StabPage, LengthIsTheNodeDistanceAndSegmentsPastTheEndAreRed) {
    put_node(1, 0, 0, 0);
    put_node(2, 3, 4, 0);  // 3-4-5 triangle
    put_section(2);
    put_member(member(3, 1, 2, {{2, 2.0f}, {2, 4.0f}}));
    // Same end nodes as member 3, so only the segment lengths can make the colours differ.
    put_member(member(4, 1, 2, {{2, 2.0f}, {2, 3.0f}}));
    auto page = open();
    GridModel& g = page->grid();
    // A reference to the live grid, not a copy: once the current member row changes below, it
    // shows the segments of the new member.
    const GridModel& s = page->segments();
    EXPECT_EQ(g.value(1, STAB_LENGTH), "5.000");
    EXPECT_EQ(page->number_text(), "3 ");
    EXPECT_EQ(page->length_text(), "L=5.000 m ");
    ASSERT_EQ(s.data_row_count(), 2);
    EXPECT_EQ(s.value(1, SEGMENT_LENGTH), "2.000");
    // The lengths are summed from the start node. The first segment ends at 2 m and stays white
    // although the list as a whole is too long.
    EXPECT_EQ(interior(s, 1, SEGMENT_LENGTH), GRID_WHITE);
    EXPECT_EQ(interior(s, 2, SEGMENT_LENGTH), REF_MISSING);  // 2 + 4 > 5
    EXPECT_EQ(interior(s, 1, SEGMENT_SECTION), GRID_WHITE);

    g.set_current_cell(2, 1);  // member 4: 2 + 3 = 5 ends at the node
    EXPECT_EQ(page->number_text(), "4 ");
    EXPECT_EQ(interior(s, 1, SEGMENT_LENGTH), GRID_WHITE);
    EXPECT_EQ(interior(s, 2, SEGMENT_LENGTH), GRID_WHITE);
    // A third segment of 1 mm reaches past the end.
    page->segments().activate(true);
    // Row 3 is the append row, and a length alone is enough to create the segment. The sum is 2 +
    // 3 + 0.001 = 5.001 against 5, so any tolerance in the comparison has to be smaller than 1 mm.
    type_segment(*page, 3, SEGMENT_LENGTH, "0.001");
    EXPECT_EQ(s.value(3, SEGMENT_SECTION), "0");
    EXPECT_EQ(interior(s, 3, SEGMENT_SECTION), REF_MISSING);  // section 0 does not exist
    EXPECT_EQ(interior(s, 3, SEGMENT_LENGTH), REF_MISSING);
    EXPECT_EQ(interior(s, 2, SEGMENT_LENGTH), GRID_WHITE);
}

TEST_F(StabPage, AChangedEndNodeGivesANewLengthWhenTheCellIsLeft) {
    put_node(1, 0, 0, 0);
    put_node(2, 3, 4, 0);
    put_node(3, 0, 0, 2);
    put_member(member(1, 1, 2, {{1, 4.0f}}));
    auto page = open();
    GridModel& g = page->grid();
    EXPECT_EQ(interior(page->segments(), 1, SEGMENT_LENGTH), GRID_WHITE);
    // type() moves to the first column afterwards, and leaving the cell is what triggers the new
    // length. Node 3 lies 2 m from node 1, so the unchanged 4 m segment now reaches past the end.
    type(g, 1, STAB_NODE_B, "3");
    EXPECT_EQ(g.value(1, STAB_LENGTH), "2.000");
    EXPECT_EQ(page->length_text(), "L=2.000 m ");
    EXPECT_EQ(interior(page->segments(), 1, SEGMENT_LENGTH), REF_MISSING);  // 4 > 2
    // A missing node: length 0, the node cell red, every positive segment red.
    type(g, 1, STAB_NODE_B, "9");
    EXPECT_EQ(g.value(1, STAB_LENGTH), "0.000");
    EXPECT_EQ(interior(g, 1, STAB_NODE_B), REF_MISSING);
    EXPECT_EQ(interior(g, 1, STAB_NODE_A), GRID_WHITE);
    // Shown red, stored all the same.
    ASSERT_TRUE(page->grid_to_model());
    // The red cell is a hint and does not block the save: the number of the missing node reaches
    // the record as typed.
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 1).node_b, 9);
}

// Works without the fixture, so it starts the model and frees the chapters itself. The nodes are
// not sorted first, which means the length has to be found in a chapter as it stands after
// dbm_put().
TEST(MemberLengthOf, NodeDistanceOrZeroWhenANodeIsMissing) {
    model_init(SYS_SPACE_FRAME);
    put_node(1, 1, 2, 3);
    put_node(2, 3, 5, 9);  // (2, 3, 6): 7
    EXPECT_DOUBLE_EQ(MemberLength(1, 2), 7.0);
    EXPECT_DOUBLE_EQ(MemberLength(2, 1), 7.0);
    EXPECT_EQ(MemberLength(1, 5), 0.0);
    // Numbers of 0 and below must give 0 like any other missing node.
    EXPECT_EQ(MemberLength(0, 2), 0.0);
    EXPECT_EQ(MemberLength(-3, 2), 0.0);
    dbm_free_chapters();
}

// ---- the segment grid -------------------------------------------------------------------------

TEST_F(StabPage, SegmentsTypedReachTheirRowWhenTheGridIsLeftAndAreStored) {
    put_node(1, 0, 0, 0);
    put_node(2, 6, 0, 0);
    put_member(member(1, 1, 2));
    auto page = open();
    GridModel& g = page->grid();
    // A member without segments has no data row, so the first typed segment below goes into the
    // append row.
    EXPECT_EQ(page->segments().data_row_count(), 0);
    page->segments().activate(true);
    EXPECT_EQ(page->active_grid(), StabGrid::segments);
    type_segment(*page, 1, SEGMENT_SECTION, "4");
    type_segment(*page, 1, SEGMENT_LENGTH, "2.5");
    type_segment(*page, 2, SEGMENT_SECTION, "5");
    type_segment(*page, 2, SEGMENT_LENGTH, "3.25");
    // While the segment grid is active it alone holds the typed segments. Code that reads the
    // member row at this point still sees the old list.
    EXPECT_EQ(g.value(1, STAB_SEGMENTS), "0") << "not before the segment grid is left";
    page->segments().activate(false);
    // Leaving the grid rewrites the list with three decimals, so the typed "2.5" becomes "2.500",
    // and the number of parts follows.
    EXPECT_EQ(g.value(1, STAB_SEGMENTS), "2,4,2.500,5,3.250");
    EXPECT_EQ(g.value(1, STAB_PARTS), "2");
    ASSERT_TRUE(page->grid_to_model());
    const auto s = stored<StabRecord>(CHAP_STAB, 1);
    EXPECT_EQ(s.nseg, 2);
    EXPECT_EQ(s.seg_quer[1], 5);
    // 2.5 and 3.25 are exact in binary, so a plain comparison with the stored floats holds.
    EXPECT_EQ(s.seg_len[0], 2.5f);
    EXPECT_EQ(s.seg_len[1], 3.25f);
    // The slot behind the last segment must read 0.
    EXPECT_EQ(s.seg_quer[2], 0);
}

TEST_F(StabPage, SegmentGridHoldsEightRowsAndDeletedRowsAreStored) {
    // Seven segments leave room for exactly one more, which puts the test right at the edge of the
    // record.
    put_member(member(1, 1, 2, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}));
    auto page = open();
    GridModel& s = page->segments();
    ASSERT_EQ(s.data_row_count(), 7);
    ASSERT_TRUE(s.offers_append_row());
    s.activate(true);
    // No length is typed for the eighth segment, so it appears with 0.000 in the list below.
    type_segment(*page, 8, SEGMENT_SECTION, "8");
    EXPECT_EQ(s.data_row_count(), 8);
    EXPECT_FALSE(s.offers_append_row());
    EXPECT_FALSE(s.user_set_text(9, SEGMENT_SECTION, "9")) << "no ninth row";
    // Of the sections 1 to 8, rows 2 and 3 go, which leaves 1, 4, 5, 6, 7 and 8. The list must
    // therefore begin with a count of 6.
    s.select_rows(2, 3);
    ASSERT_TRUE(s.delete_records());
    s.activate(false);
    EXPECT_EQ(page->grid().value(1, STAB_SEGMENTS),
              "6,1,1.000,4,1.000,5,1.000,6,1.000,7,1.000,8,0.000");
    ASSERT_TRUE(page->grid_to_model());
    const auto m = stored<StabRecord>(CHAP_STAB, 1);
    EXPECT_EQ(m.nseg, 6);
    EXPECT_EQ(m.seg_quer[5], 8);
    // This slot held section 7 in the stored record, so the save has to clear what the shorter
    // list no longer uses.
    EXPECT_EQ(m.seg_quer[6], 0);
}

// A length the record's float cannot hold is refused, typed or pasted, with row and column named;
// the segment keeps what it had.
TEST_F(StabPage, ALengthPastTheRangeOfTheRecordsFloatIsRefused) {
    put_member(member(1, 1, 2));
    auto page = open();
    GridModel& s = page->segments();
    s.activate(true);
    type_segment(*page, 1, SEGMENT_SECTION, "1");
    type_segment(*page, 1, SEGMENT_LENGTH, "2.5");
    // A float ends near 3.4e38, so 1e40 fits a double but not the record.
    type_segment(*page, 1, SEGMENT_LENGTH, "1" + std::string(40, '0'));  // 1e40
    ASSERT_EQ(messages.boxes.size(), 1u);
    // The 41 digits are quoted in the short form.
    EXPECT_EQ(messages.boxes[0].text,
              "Zeile 1, Spalte \"L.i[m]\": 1e+40 liegt außerhalb des zulässigen Bereichs");
    // The cell keeps the text as it was typed, "2.5" and not "2.500", because the refused entry
    // must not reformat it either.
    EXPECT_EQ(s.value(1, SEGMENT_LENGTH), "2.5");
    // A paste starts at the current cell. Column 1 is needed so that the 1 lands in the section
    // and "inf" in the length.
    s.set_current_cell(1, 1);
    EXPECT_FALSE(s.paste("1\tinf\n"));
    ASSERT_EQ(messages.boxes.size(), 2u);
    EXPECT_EQ(messages.boxes[1].text,
              "Das Einfügen wird nicht ausgeführt:\n"
              "Zeile 1, Spalte \"L.i[m]\": inf liegt außerhalb des "
              "zulässigen Bereichs");
    s.activate(false);
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 1).seg_len[0], 2.5f);
}

// The typed segments belong to member 1, but a sort moves that member to another row. They have to
// be handed back before the rows move; written to the same row number afterwards, they would end
// up in member 2.
TEST_F(StabPage, SortingTheMembersNeverHandsTypedSegmentsToAnotherMember) {
    put_member(member(1, 1, 2, {{1, 1.0f}}));
    put_member(member(2, 2, 3, {{2, 2.0f}}));
    auto page = open();
    page->segments().activate(true);
    type_segment(*page, 1, SEGMENT_SECTION, "9");
    // Sorted by number downwards while the segment grid still holds member 1's segments.
    page->grid().sort_rows(STAB_NR, false);
    ASSERT_EQ(page->grid().value(1, STAB_NR), "2");
    // Six decimals show that this list is still the one loaded, while the three decimals in row 2
    // show a list written back from the segment grid.
    EXPECT_EQ(page->grid().value(1, STAB_SEGMENTS), "1,2,2.000000");
    EXPECT_EQ(page->grid().value(2, STAB_SEGMENTS), "1,9,1.000");
    // The segment grid must be refilled as well, because row 1 now holds member 2.
    EXPECT_EQ(page->segments().value(1, SEGMENT_SECTION), "2");
}

TEST_F(StabPage, AnEmptyPageShowsNoSegmentsAndNumberZero) {
    auto page = open();
    EXPECT_EQ(page->grid().data_row_count(), 0);
    EXPECT_EQ(page->segments().row_count(), 0) << "no segment without a member";
    EXPECT_EQ(page->number_text(), "0 ");
    EXPECT_EQ(page->length_text(), "L=0.000 m ");
}

// ---- more segments than the record holds -----------------------------------------------------

TEST_F(StabPage, ARecordWithNineSegmentsIsShownWithEightAndSavedWithEight) {
    StabRecord s =
        member(1, 1, 2, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}});
    // Only the count is raised. The arrays still hold eight pairs, so a loader that trusted the
    // count would read past them.
    s.nseg = 9;
    put_member(s);
    auto page = open();
    // The box comes while the page is loading, before anything is edited.
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text,
              "Stab 1: 9 Teile gespeichert, höchstens 8 sind möglich; gezeigt und gespeichert "
              "werden 8.");
    EXPECT_EQ(page->grid().value(1, STAB_PARTS), "8");
    EXPECT_EQ(page->segments().data_row_count(), 8);
    ASSERT_TRUE(page->grid_to_model());
    const auto back = stored<StabRecord>(CHAP_STAB, 1);
    // Saving an untouched row also puts the count right in the store.
    EXPECT_EQ(back.nseg, 8);
    for (int i = 0; i < MAX_SEGMENTS; ++i) {
        EXPECT_EQ(back.seg_quer[i], i + 1);
        EXPECT_EQ(back.seg_len[i], 1.0f);
    }
}

struct TypedList {
    const char* name;
    const char* text;
    const char* message;  // nullptr: taken as typed
    // Expected both in the parts column and as the count in the saved record.
    int stored_count;
};

void PrintTo(const TypedList& row, std::ostream* os) {
    *os << row.name;
}

// StabPage is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TypedSegmentLists : public StabPage, public ::testing::WithParamInterface<TypedList> {};

TEST_P(TypedSegmentLists, HeldToWhatTheRecordHolds) {
    // Set after SetUp() has cleared the flags and before open() sets up the grid, so that the list
    // column is shown and can be typed into.
    g_testFlags = TEST_SHOW_INTERNAL;
    put_member(member(1, 1, 2, {{3, 1.0f}}));
    auto page = open();
    EXPECT_FALSE(page->grid().is_col_hidden(STAB_SEGMENTS));
    type(page->grid(), 1, STAB_SEGMENTS, GetParam().text);
    if (GetParam().message) {
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].text, GetParam().message);
    } else {
        EXPECT_TRUE(messages.boxes.empty());
    }
    EXPECT_EQ(page->grid().value(1, STAB_PARTS), std::to_string(GetParam().stored_count));
    ASSERT_TRUE(page->grid_to_model());
    const auto s = stored<StabRecord>(CHAP_STAB, 1);
    EXPECT_EQ(s.nseg, GetParam().stored_count);
    // Nothing beyond the segments: the rotation behind the lengths is untouched.
    EXPECT_EQ(s.phi_x, 0.0);
}

// Two rules meet here. A list with more segments than the record holds is cut to the first eight,
// and a list whose count does not match its pairs keeps the complete pairs found. "3,4,1.0" names
// three but holds one, so one is stored; a negative count stores none.
INSTANTIATE_TEST_SUITE_P(
    Rows, TypedSegmentLists,
    ::testing::Values(
        TypedList{"two", "2,4,1.0,5,2.0", nullptr, 2},
        TypedList{"ten_named", "10,1,1,2,1,3,1,4,1,5,1,6,1,7,1,8,1,9,1,10,1",
                  "Stab 1: 10 Teile, höchstens 8 sind möglich; übernommen werden die ersten 8.", 8},
        TypedList{"fewer_pairs", "3,4,1.0", "Stab 1: die Teileliste nennt 3 Teile und enthält 1.",
                  1},
        TypedList{"negative", "-5,1,1", "Stab 1: die Teileliste nennt -5 Teile und enthält 0.", 0}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- rows -------------------------------------------------------------------------------------

TEST_F(StabPage, NewRowsStartFromTheRowAboveWithANameOfTheirOwn) {
    put_node(1, 0, 0, 0);
    put_node(2, 0, 0, 4);
    auto page = open();
    GridModel& g = page->grid();
    // Typing in one column of the append row creates the whole row. The hinge column is used so
    // that the number, nodes and name can be seen with their starting values.
    type(g, 1, STAB_HINGE_A, "0");
    EXPECT_EQ(g.value(1, STAB_NR), "1");
    EXPECT_EQ(g.value(1, STAB_NODE_A), "0");
    EXPECT_EQ(g.value(1, STAB_NAME), "S 1");
    EXPECT_EQ(g.value(1, STAB_PARTS), "0");
    EXPECT_EQ(g.value(1, STAB_SEGMENTS), "0");
    EXPECT_EQ(interior(g, 1, STAB_NODE_A), REF_MISSING);  // node 0 does not exist
    EXPECT_EQ(interior(g, 1, STAB_NODE_B), REF_MISSING);
    type(g, 1, STAB_NODE_A, "1");
    type(g, 1, STAB_NODE_B, "2");
    // The segment grid works on the current member row, so row 1 has to be current before it is
    // entered.
    g.set_current_cell(1, 1);
    page->segments().activate(true);
    type_segment(*page, 1, SEGMENT_SECTION, "3");
    type_segment(*page, 1, SEGMENT_LENGTH, "4");
    page->segments().activate(false);
    type(g, 1, STAB_ROTATION, "15");
    // Only a hinge is typed. The nodes, rotation and segments checked below must come from row 1,
    // while the number and the name are the new row's own.
    type(g, 2, STAB_HINGE_B, "0");
    EXPECT_EQ(g.value(2, STAB_NR), "2");
    EXPECT_EQ(g.value(2, STAB_NODE_B), "2");
    EXPECT_EQ(g.value(2, STAB_ROTATION), "15");
    EXPECT_EQ(g.value(2, STAB_NAME), "S 2");
    EXPECT_EQ(g.value(2, STAB_SEGMENTS), "1,3,4.000");
    EXPECT_EQ(g.value(2, STAB_PARTS), "1");
    EXPECT_EQ(g.value(2, STAB_SHOW), "0");
    EXPECT_EQ(g.value(2, STAB_LENGTH), "4.000");
    ASSERT_TRUE(page->grid_to_model());
    const auto s2 = stored<StabRecord>(CHAP_STAB, 2);
    EXPECT_STREQ(s2.name, "S 2");
    EXPECT_EQ(s2.nseg, 1);
    EXPECT_EQ(s2.seg_quer[0], 3);
    // atan(1) is a quarter of pi, so atan(1) / 45 is one degree in radians. The cell takes degrees
    // and the record keeps radians: 15 degrees are about 0.2618.
    EXPECT_NEAR(s2.phi_x, 15 * std::atan(1.0) / 45, 1e-9);
    EXPECT_TRUE(s2.grp.contains(0));
}

TEST_F(StabPage, AMemberWrittenFromThePageKeepsItsLoadLinksResultsAndEveryDigit) {
    // This length has more digits than either text form shows. If the save went through the cell
    // text, 1.2345678 would come back as 1.234568 or 1.235.
    StabRecord s = member(5, 1, 2, {{1, 1.2345678f}});
    s.length = 7.25;
    // Shown in degrees with three decimals, so the exact comparison below passes only if an
    // unedited rotation is not converted back from its cell.
    s.phi_x = 0.123456789;
    s.phi_y = 0.5;
    s.load_count = 3;
    s.load_first = 12;
    for (int i = 0; i < RES_SLOTS; ++i) s.res_first[i] = 30 + i;
    s.grp.set_member(4, false);
    put_member(s);
    StabRecord other = member(6, 2, 1);
    other.length = 99;  // read after member 5: nothing of it may reach member 5
    put_member(other);
    auto page = open();
    // A column unrelated to the checked fields is edited, so the row has changed and everything
    // else must still come from the stored record.
    type(page->grid(), 1, STAB_NAME, "Riegel");
    ASSERT_TRUE(page->grid_to_model());
    const auto back = stored<StabRecord>(CHAP_STAB, 5);
    EXPECT_STREQ(back.name, "Riegel");
    EXPECT_EQ(back.length, 7.25);
    EXPECT_EQ(back.phi_x, 0.123456789);
    EXPECT_EQ(back.phi_y, 0.5);
    EXPECT_EQ(back.load_count, 3);
    EXPECT_EQ(back.load_first, 12);
    for (int i = 0; i < RES_SLOTS; ++i) EXPECT_EQ(back.res_first[i], 30 + i);
    EXPECT_EQ(back.seg_len[0], 1.2345678f);
    EXPECT_FALSE(back.grp.contains(4));
}

TEST_F(StabPage, RenumberingAMemberRewritesItsMemberLoadsOnly) {
    put_node(4, 0, 0, 0);
    put_member(member(4, 4, 5));
    LastRecord on_member;
    on_member.target_kind = LOAD_ON_MEMBER;
    on_member.target = 4;
    on_member.lc = 1;
    dbm_put(CHAP_LAST, 0, &on_member);
    // Same target number as the load on the member, so only the kind tells the two apart.
    // Renumbering that looked at the number alone would move this load to a node 40.
    LastRecord on_node = on_member;
    on_node.target_kind = LOAD_ON_NODE;
    dbm_put(CHAP_LAST, 0, &on_node);
    auto page = open();
    type(page->grid(), 1, STAB_NR, "40");
    ASSERT_TRUE(page->grid_to_model());
    // The member starts at node 4, the same number as its own old one, and that reference must
    // stay.
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 40).node_a, 4);
    EXPECT_EQ(dbm_get(CHAP_STAB, 4, nullptr), 0);
    const auto loads = all<LastRecord>(CHAP_LAST);
    ASSERT_EQ(loads.size(), 2u);
    for (const LastRecord& l : loads)
        EXPECT_EQ(l.target, l.target_kind == LOAD_ON_MEMBER ? 40 : 4) << l.target_kind;
}

TEST_F(StabPage, AMemberPastedOntoATakenNumberGetsAFreeOneAndATellingMessage) {
    put_member(member(1, 1, 2, {{7, 2.0f}}));
    put_member(member(2, 2, 3));
    auto page = open();
    GridModel& g = page->grid();
    g.set_current_cell(1, 1);
    const auto copied = g.copy();
    ASSERT_TRUE(copied);
    g.set_current_cell(3, 1);  // the append row
    ASSERT_TRUE(g.paste(*copied));
    ASSERT_EQ(messages.boxes.size(), 1u);
    // Numbers 1 and 2 are taken, so 3 is the free one.
    EXPECT_EQ(messages.boxes[0].text, "Index 1 ist schon vorhanden, die Zeile erhält den Index 3");
    EXPECT_EQ(g.value(3, STAB_NR), "3");
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 3);
    const auto pasted = stored<StabRecord>(CHAP_STAB, 3);
    EXPECT_EQ(pasted.node_b, 2);
    // The segments have to travel with the copied row.
    EXPECT_EQ(pasted.seg_quer[0], 7);
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 1).nseg, 1);
}

// ---- generator ----------------------------------------------------------------------------------

GeneratorValues gen(int count, std::vector<double> first, std::vector<double> step) {
    // Member i gets first + i * step in each position. Index 0 is the number, 1 and 2 are the end
    // nodes, 3 is a hinge, 5 the rotation in degrees and 6 the section.
    return GeneratorValues{count, std::move(first), std::move(step), {}};
}

TEST_F(StabPage, GeneratorWritesNewMembersWithOneSegmentAndTheirNames) {
    // Number 11 falls inside the generated range 10 to 12. It carries a load count, a length and a
    // missing group, so that leftovers of the old record would show.
    StabRecord old = member(11, 7, 8, {{9, 3.0f}});
    old.load_count = 5;
    old.length = 3;
    old.grp.set_member(2, false);
    std::snprintf(old.name, sizeof old.name, "alt");
    put_member(old);
    put_member(member(20, 1, 2));
    auto page = open();
    ASSERT_TRUE(page->generate(gen(3, {10, 1, 2, 0, 0, 0, 4}, {1, 1, 1, 0, 0, 0, 0})));
    // Member 11 is replaced, not added, so 10, 11, 12 and 20 remain.
    ASSERT_EQ(dbm_nrec(CHAP_STAB), 4);
    for (int i = 0; i < 3; ++i) {
        const auto s = stored<StabRecord>(CHAP_STAB, 10 + i);
        EXPECT_EQ(s.node_a, 1 + i);
        EXPECT_EQ(s.node_b, 2 + i);
        EXPECT_EQ(s.nseg, 1);
        EXPECT_EQ(s.seg_quer[0], 4);
        EXPECT_EQ(s.seg_len[0], 0.0f);
        EXPECT_EQ(s.name, "S " + std::to_string(10 + i));
        // A new record: nothing of member 11 stored before, in every group.
        EXPECT_EQ(s.load_count, 0);
        EXPECT_EQ(s.length, 0);
        EXPECT_TRUE(s.grp.contains(2));
    }
    // The rows appear sorted after the reload.
    GridModel& g = page->grid();
    ASSERT_EQ(g.data_row_count(), 4);
    const char* order[] = {"10", "11", "12", "20"};
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(g.value(r, STAB_NR), order[r - 1]);
    EXPECT_EQ(g.value(1, STAB_SEGMENTS), "1,4,0.000000");
    EXPECT_EQ(g.value(1, STAB_SHOW), "10 0 0 0 0 0 0 0 0 0 0");
}

TEST_F(StabPage, GeneratorBringsTheRotationIntoPlusMinusPiOnce) {
    auto page = open();
    // 350° is -10°; then +20° steps from the reduced value: 10°, 30°.
    ASSERT_TRUE(page->generate(gen(3, {1, 1, 2, 0, 0, 350, 1}, {1, 0, 0, 0, 0, 20, 0})));
    const double deg = std::atan(1.0) / 45;
    EXPECT_NEAR(stored<StabRecord>(CHAP_STAB, 1).phi_x, -10 * deg, 1e-12);
    // A figure worked out by hand, independent of the degree factor used in the other checks. The
    // tolerance matches its four decimals.
    EXPECT_NEAR(stored<StabRecord>(CHAP_STAB, 1).phi_x, -0.1745, 5e-5);
    EXPECT_NEAR(stored<StabRecord>(CHAP_STAB, 2).phi_x, 10 * deg, 1e-12);
    EXPECT_NEAR(stored<StabRecord>(CHAP_STAB, 3).phi_x, 30 * deg, 1e-12);
    EXPECT_EQ(page->grid().value(1, STAB_ROTATION), "-10.000");
    // Below -180 it goes up by 360 once: -190° is 170°.
    ASSERT_TRUE(page->generate(gen(1, {4, 1, 2, 0, 0, -190, 1}, {1, 0, 0, 0, 0, 0, 0})));
    EXPECT_NEAR(stored<StabRecord>(CHAP_STAB, 4).phi_x, 170 * deg, 1e-12);
}

struct SkipRow {
    const char* name;
    std::vector<double> first;
    std::vector<double> step;
    // Ascending numbers, because all() reads the chapter in its sort order, which generate() is
    // expected to leave in place.
    std::vector<int> stored;
};

void PrintTo(const SkipRow& row, std::ostream* os) {
    *os << row.name;
}

class GeneratorSkips : public StabPage, public ::testing::WithParamInterface<SkipRow> {};

TEST_P(GeneratorSkips, InvalidMembersAreLeftOutAndTheLaterOnesStored) {
    auto page = open();
    ASSERT_TRUE(page->generate(gen(4, GetParam().first, GetParam().step)));
    std::vector<int> numbers;
    for (const StabRecord& s : all<StabRecord>(CHAP_STAB)) numbers.push_back(s.nr);
    EXPECT_EQ(numbers, GetParam().stored);
    EXPECT_TRUE(messages.boxes.empty()) << "skipped without a message";
}

// With four members asked for, the numbers run 99999, 100000, 100001, 100002, and the first two
// are stored, so 100000 itself is allowed. The hinges run 999, 1000, 1001, 1002, and again the
// first two pass. The sections run -1, 0, 1, 2, and only the members with 1 and 2 remain.
INSTANTIATE_TEST_SUITE_P(
    Rows, GeneratorSkips,
    ::testing::Values(
        // Start node 1, 2, 3, 4 against end node 3: the third member would begin and end at 3.
        SkipRow{"equal_nodes", {1, 1, 3, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 0, 0}, {1, 2, 4}},
        SkipRow{"number_past_the_limit",
                {99999, 1, 2, 0, 0, 0, 1},
                {1, 0, 0, 0, 0, 0, 0},
                {99999, 100000}},
        SkipRow{"hinge_past_1000", {1, 1, 2, 999, 0, 0, 1}, {1, 0, 0, 1, 0, 0, 0}, {1, 2}},
        SkipRow{"section_zero", {1, 1, 2, 0, 0, 0, -1}, {1, 0, 0, 0, 0, 0, 1}, {3, 4}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(StabPage, PlaneFrameHidesTheRotationAndKeepsAStoredOneExactly) {
    // Has to come before the record is put and the page opened, since the hidden columns depend on
    // the system type.
    start(SYS_PLANE_FRAME);
    StabRecord s = member(1, 1, 2);
    s.phi_x = 0.7;
    put_member(s);
    auto page = open();
    EXPECT_TRUE(page->grid().is_col_hidden(STAB_ROTATION));
    EXPECT_TRUE(page->grid().is_col_hidden(STAB_SEGMENTS));
    EXPECT_FALSE(StabTable::generator().lines[5].shown);
    ASSERT_TRUE(page->grid_to_model());
    // Nobody can see or edit this rotation in a plane frame, yet the save must not reset it to 0.
    EXPECT_EQ(stored<StabRecord>(CHAP_STAB, 1).phi_x, 0.7);
    // The generator form follows the current system type on each call, so its rotation line is
    // shown again without a new page.
    start(SYS_SPACE_FRAME);
    EXPECT_TRUE(StabTable::generator().lines[5].shown);
    EXPECT_EQ(StabTable::generator().count_max, 5000);
}

// ---- keys and selectors -----------------------------------------------------------------------

TEST_F(StabPage, EnterLeadsFromTheNameIntoTheSegmentsAndFromTheirAppendRowToTheNextMember) {
    put_member(member(1, 1, 2, {{1, 1.0f}}));
    put_member(member(2, 2, 3));
    auto page = open();
    GridModel& g = page->grid();
    g.activate(true);
    EXPECT_EQ(page->active_grid(), StabGrid::members);
    g.set_current_cell(1, STAB_ROTATION);
    // key_jump() only tells where Enter should lead. Changing the active grid and entering it are
    // separate steps, which the test does itself.
    EXPECT_EQ(page->key_jump(), StabGrid::none);
    g.set_current_cell(1, STAB_NAME);
    ASSERT_EQ(page->key_jump(), StabGrid::segments);
    page->segments().activate(true);
    page->enter_segments();
    EXPECT_EQ(page->segments().current(), (GridCell{1, 1}));
    EXPECT_EQ(page->key_jump(), StabGrid::none) << "row 1 holds a segment";
    // Here an empty row means that the segments are finished, so Enter goes back to the members.
    page->segments().set_current_cell(2, SEGMENT_SECTION);  // the append row
    ASSERT_EQ(page->key_jump(), StabGrid::members);
    page->leave_segments();
    EXPECT_EQ(g.current(), (GridCell{2, 1}));
    EXPECT_EQ(page->number_text(), "2 ");
    // From the last member the way leads to the append row, and from there it stays.
    g.set_current_cell(2, STAB_NAME);
    page->segments().activate(true);
    page->enter_segments();
    page->leave_segments();
    EXPECT_EQ(g.current(), (GridCell{3, 1}));
    g.set_current_cell(3, STAB_NAME);
    page->segments().activate(true);
    page->leave_segments();
    EXPECT_EQ(g.current(), (GridCell{3, 1}));
}

TEST_F(StabPage, SelectorIsOfferedWhereItsChapterHasRecordsAndWritesTheChoice) {
    put_node(1, 0, 0, 0);
    put_member(member(1, 1, 2, {{1, 1.0f}}));
    auto page = open();
    GridModel& g = page->grid();
    g.activate(true);
    g.set_current_cell(1, STAB_NODE_B);
    EXPECT_TRUE(page->select_enabled());
    ASSERT_TRUE(page->selector_here());
    EXPECT_EQ(page->selector_here()->list_id, 1230);
    // Node 2 is not in the store. The preset is simply the number in the cell.
    EXPECT_EQ(page->selector_here()->preset, 2);
    g.set_current_cell(1, STAB_HINGE_A);
    EXPECT_FALSE(page->select_enabled()) << "no hinge types";
    g.set_current_cell(1, STAB_NAME);
    EXPECT_FALSE(page->select_enabled());
    page->segments().activate(true);
    page->segments().set_current_cell(1, SEGMENT_SECTION);
    EXPECT_FALSE(page->select_enabled()) << "no sections";
    put_section(6);
    put_section(2);
    // These sections are put after open() sorted the chapters, so this one is sorted again. They
    // are put as 6, then 2, which lets the check of the numbers show the order.
    dbm_sort(CHAP_QUER, "pack");
    EXPECT_TRUE(page->select_enabled());
    const auto form = page->selector_here();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->numbers, (std::vector<int>{2, 6}));
    // The cross-section page's selector: name, type and course, then h.y.
    EXPECT_EQ(selector_value_text(*form, 3, form->values(6)[3]), "20.00  cm");
    page->take_selection(6);
    // A selection reaches the member row at once, while typed segments wait until the segment grid
    // is left.
    EXPECT_EQ(g.value(1, STAB_SEGMENTS), "1,6,1.000");
    EXPECT_EQ(interior(page->segments(), 1, SEGMENT_SECTION), GRID_WHITE);
    page->segments().set_current_cell(1, SEGMENT_LENGTH);
    EXPECT_FALSE(page->select_enabled());
}

TEST_F(StabPage, MemberSelectorShowsNodesHingesSegmentsAndTheRotationInDegrees) {
    StabRecord s = member(7, 3, 4, {{1, 1.0f}, {2, 1.0f}});
    s.hinge_b = 2;
    s.phi_x = -std::atan(1.0);  // -45°
    put_member(s);
    put_member(member(9, 1, 2));
    // No page is opened here, so the test has to sort the chapter itself.
    dbm_sort(CHAP_STAB, "pack");
    const SelectorForm f = StabTable::selector(9);
    EXPECT_EQ(f.list_id, 1258);
    EXPECT_EQ(f.numbers, (std::vector<int>{7, 9}));
    // The index counts from 0, so member 9 is the second entry.
    EXPECT_EQ(selector_index(f.numbers, 9), 1);
    const auto v = f.values(7);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(selector_value_text(f, 0, v[0]), "3 ");
    EXPECT_EQ(selector_value_text(f, 3, v[3]), "2 ");
    // The second hinge above is also 2. This value is the number of segments.
    EXPECT_EQ(selector_value_text(f, 4, v[4]), "2 ");
    EXPECT_EQ(selector_value_text(f, 5, v[5]), "-45.000 ");
}

}  // namespace
}  // namespace rumo::tables
