// The table page pattern on the coordinate-system page, without a window: loading and writing the
// chapter, the number check and its messages, renumbering with the references of nodes and
// couplings, appended and pasted rows, the fields no column shows, the generator and the selector.
#include "tables/kosy_table.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "tables/sheet_state.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo::tables {
namespace {

// Every record gets the same matrix, 0.5 up to 8.5 with no entry at zero, so a test can tell a
// kept matrix from that of a fresh record. The chapter has to be sorted with dbm_sort afterwards,
// before a page loads from it.
void put_kosy(int nr, double z, double y, double x) {
    KosyRecord r;
    r.nr = nr;
    r.phi_z = z;
    r.phi_y = y;
    r.phi_x = x;
    for (int i = 0; i < 9; ++i) r.rot[i] = 0.5 + i;
    dbm_put(CHAP_KOSY, nr, &r);
}

// The system number 0 stands for a node without a system. x only repeats the number and plays no
// part in the checks.
void put_node(int nr, int kosy) {
    KnotRecord n;
    n.nr = nr;
    n.kosy = kosy;
    n.x = nr;
    dbm_put(CHAP_KNOT, nr, &n);
}

// Both node numbers are fixed, as the tests look only at the system reference; nodes 1 and 2 are
// among those start() stores.
void put_coupling(int nr, int kosy) {
    KoppRecord k;
    k.nr = nr;
    k.node_a = 1;
    k.node_b = 2;
    k.kosy = kosy;
    dbm_put(CHAP_KOPP, nr, &k);
}

// A missing node gives -1, which keeps it apart from 0, the valid answer for a node without a
// system.
int node_kosy(int nr) {
    KnotRecord n;
    return dbm_get(CHAP_KNOT, nr, &n) > 0 ? n.kosy : -1;
}

int coupling_kosy(int nr) {
    KoppRecord k;
    return dbm_get(CHAP_KOPP, nr, &k) > 0 ? k.kosy : -1;
}

// Reads by position, 1 to dbm_nrec, and not by number. The result therefore shows the order of the
// chapter as well as its content, and {3, 5} does not match a chapter holding 5 before 3.
std::vector<int> kosy_numbers() {
    std::vector<int> out;
    for (int i = 1; i <= dbm_nrec(CHAP_KOSY); ++i) {
        KosyRecord r;
        dbm_sget(CHAP_KOSY, i, &r);
        out.push_back(r.nr);
    }
    return out;
}

// Each test gets a small model in the global chapters and a page loaded from it. Edits reach the
// chapters through grid_to_model() or generate(), so a test calls one of these before it looks at
// stored records. TearDown frees the chapters while the page object still exists; the page goes
// later, with the fixture.
class KosyPage : public ::testing::Test {
  protected:
    void SetUp() override { start(SYS_SPACE_FRAME); }
    void TearDown() override { dbm_free_chapters(); }

    // Systems 3 and 5; nodes 1..4 use 5, 3, 0, 5; couplings 1 and 2 use 5 and 3.
    void start(int type) {
        // A test may call start() again for another system type. The page is then replaced by a
        // new one, so a grid reference taken earlier must not be used any more. The type is set
        // and the records are sorted before the page is built and loaded.
        model_init(type);
        set_system_type(g_tabHeader, type);
        // The flags are global and outlive a test, so each start resets them.
        g_testFlags = 0;
        // The six angles all differ, so a value that lands in the wrong column or row is noticed.
        put_kosy(3, 10, 20, 30);
        put_kosy(5, 50, 60, 70);
        put_node(1, 5);
        put_node(2, 3);
        put_node(3, 0);
        put_node(4, 5);
        put_coupling(1, 5);
        put_coupling(2, 3);
        dbm_sort(CHAP_KOSY, "pack");
        dbm_sort(CHAP_KNOT, "pack");
        dbm_sort(CHAP_KOPP, "pack");
        page = std::make_unique<KosyTable>();
        page->init_grid();
        page->model_to_grid();
    }

    GridModel& grid() { return page->grid(); }

    // Finds a row by the text of its number cell, which changes with each renumbering and each
    // sort, so look the row up again after either.
    int row_of(int nr) {
        for (int r = 1; r <= grid().data_row_count(); ++r)
            if (grid().value(r, 1) == std::to_string(nr)) return r;
        // Row 0 is the heading row, so 0 can serve as "not found"; a caller must not type into it.
        return 0;
    }

    // Types into a cell and leaves it for the next column, as the user does.
    void type(int row, int col, const std::string& text) {
        grid().set_current_cell(row, col);
        grid().user_set_text(row, col, text);
        // Leaving the cell is what runs the number check, so messages and restored numbers appear
        // only after this move. From column 1 it goes to column 2 and from any other column to 1,
        // so the cell is really left.
        grid().set_current_cell(row, col == 1 ? 2 : 1);
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& b : messages.boxes) out.push_back(b.text);
        return out;
    }

    // Collects the message boxes so that tests can count and read them. It is declared before the
    // page and therefore destroyed after it.
    test::RecordingMessages messages;
    std::unique_ptr<KosyTable> page;
};

TEST_F(KosyPage, LoadsEveryRecordInNumberOrderWithThreeDecimals) {
    ASSERT_EQ(grid().data_row_count(), 2);
    EXPECT_EQ(grid().row_count(), 3);  // and the append row
    EXPECT_EQ(grid().value(1, KOSY_NR), "3");
    EXPECT_EQ(grid().value(1, KOSY_PHI_Z), "10.000");
    EXPECT_EQ(grid().value(1, KOSY_PHI_Y), "20.000");
    EXPECT_EQ(grid().value(1, KOSY_PHI_X), "30.000");
    EXPECT_EQ(grid().value(2, KOSY_NR), "5");
    // Row 0 holds the headings; data rows start at 1.
    EXPECT_EQ(grid().value(0, KOSY_PHI_Y), "phi.y' [°]");
    EXPECT_EQ(grid().max_rows(), 10000);
    EXPECT_EQ(grid().heading_height(), 35);
    EXPECT_EQ(grid().col_width(0), 40);
    EXPECT_EQ(grid().col_width(KOSY_NR), 50);
}

// ---- renumbering ----------------------------------------------------------------------------

struct RenumberCase {
    const char* name;
    std::vector<std::pair<int, int>> edits;  // (number in the cell, number typed)
    int kosy_of_node_1;                      // was 5
    int kosy_of_node_2;                      // was 3
    std::vector<int> stored;
};

// GoogleTest calls this to show a parameter in its output; without it the struct would be printed
// as raw bytes.
void PrintTo(const RenumberCase& row, std::ostream* os) {
    *os << row.name;
}

class KosyRenumber : public KosyPage, public ::testing::WithParamInterface<RenumberCase> {};

TEST_P(KosyRenumber, ReferencesFollowEachSystemFromItsLoadedToItsWrittenNumber) {
    const RenumberCase& c = GetParam();
    for (const auto& [from, to] : c.edits) {
        // Looked up for each edit, because the edit before may have changed the number: in
        // "5_to_9_then_to_7" the second edit finds the row under 9.
        const int row = row_of(from);
        ASSERT_GT(row, 0) << from;
        type(row, KOSY_NR, std::to_string(to));
    }
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(messages.boxes.empty()) << texts().front();
    // The references are compared only after this write, when each row has its final number. In
    // "swap_through_8" the row loaded as 5 ends as 3 and the one loaded as 3 ends as 5. Node 1
    // must go from 5 to 3 and node 2 from 3 to 5; replacing the numbers one after the other in the
    // nodes would move some of them twice.
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(node_kosy(1), c.kosy_of_node_1);
    EXPECT_EQ(node_kosy(4), c.kosy_of_node_1);
    EXPECT_EQ(coupling_kosy(1), c.kosy_of_node_1);
    EXPECT_EQ(node_kosy(2), c.kosy_of_node_2);
    EXPECT_EQ(coupling_kosy(2), c.kosy_of_node_2);
    EXPECT_EQ(node_kosy(3), 0);  // none stays none
    EXPECT_EQ(kosy_numbers(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KosyRenumber,
    ::testing::Values(RenumberCase{"none", {}, 5, 3, {3, 5}},
                      RenumberCase{"once_5_to_9", {{5, 9}}, 9, 3, {3, 9}},
                      RenumberCase{"5_to_9_and_back_to_5", {{5, 9}, {9, 5}}, 5, 3, {3, 5}},
                      RenumberCase{"5_to_9_then_to_7", {{5, 9}, {9, 7}}, 7, 3, {3, 7}},
                      RenumberCase{"swap_through_8", {{5, 8}, {3, 5}, {8, 3}}, 3, 5, {3, 5}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(KosyPage, RenumberedSystemKeepsItsAngles) {
    type(row_of(5), KOSY_NR, "9");
    ASSERT_TRUE(page->grid_to_model());
    KosyRecord r;
    ASSERT_GT(dbm_get(CHAP_KOSY, 9, &r), 0);
    EXPECT_DOUBLE_EQ(r.phi_z, 50);
    // With no record to fill, the call only asks whether the number is stored. The old number must
    // be gone, or the system would exist twice.
    EXPECT_EQ(dbm_get(CHAP_KOSY, 5, nullptr), 0);
}

TEST_F(KosyPage, ANewRowRenumberedRewritesNothing) {
    // A new row takes number 1 (the smallest free); renumbering it before it is stored must not
    // touch the nodes that use 3 or 5.
    type(3, KOSY_PHI_Z, "1");
    ASSERT_EQ(grid().value(3, KOSY_NR), "1");
    type(3, KOSY_NR, "4");
    ASSERT_TRUE(page->grid_to_model());
    // The step from 1 to 4 belongs to a row that was not loaded from the chapter, so it gives no
    // old number for references to follow.
    EXPECT_EQ(node_kosy(1), 5);
    EXPECT_EQ(node_kosy(2), 3);
    EXPECT_EQ(kosy_numbers(), (std::vector<int>{3, 4, 5}));
}

// ---- the number check -----------------------------------------------------------------------

struct RefusedCase {
    const char* name;
    std::string typed;
    std::string message;
};

void PrintTo(const RefusedCase& row, std::ostream* os) {
    *os << row.name;
}

class KosyRefused : public KosyPage, public ::testing::WithParamInterface<RefusedCase> {};

// A refused number costs one message and leaves no trace: the cell shows 5 again, and neither the
// chapter nor node 1 changes on writing.
TEST_P(KosyRefused, TellsOnceAndPutsThePreviousNumberBack) {
    const int row = row_of(5);
    type(row, KOSY_NR, GetParam().typed);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, GetParam().message);
    EXPECT_EQ(grid().value(row, KOSY_NR), "5");
    // Leaving the cell again checks again and finds nothing.
    grid().set_current_cell(row, KOSY_NR);
    grid().set_current_cell(row, KOSY_PHI_Z);
    EXPECT_EQ(messages.boxes.size(), 1u);
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(kosy_numbers(), (std::vector<int>{3, 5}));
    EXPECT_EQ(node_kosy(1), 5);
}

// Allowed numbers run from 1 to 10000. An emptied cell counts as 0 and gets the same message as a
// typed 0, while a number in range can still be refused because another row has it.
INSTANTIATE_TEST_SUITE_P(
    Cases, KosyRefused,
    ::testing::Values(RefusedCase{"zero", "0", "Index 0 ist nicht erlaubt"},
                      RefusedCase{"emptied", "", "Index 0 ist nicht erlaubt"},
                      RefusedCase{"negative", "-2", "Index -2 ist nicht erlaubt"},
                      RefusedCase{"above_limit", "10001", "Index 10001 ist nicht erlaubt"},
                      RefusedCase{"used", "3", "Index 3 ist schon vorhanden"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(KosyPage, ARefusedNumberAfterAnAcceptedChangeGoesBackToTheAcceptedOne) {
    const int row = row_of(5);
    type(row, KOSY_NR, "9");
    type(row, KOSY_NR, "3");
    // The number put back is the last accepted one, 9, and not the loaded 5. The references still
    // count from the loaded number, so node 1 goes from 5 to 9.
    EXPECT_EQ(grid().value(row, KOSY_NR), "9");
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(node_kosy(1), 9);
}

TEST_F(KosyPage, LimitIsTheLastAllowedNumber) {
    type(row_of(5), KOSY_NR, "10000");
    EXPECT_TRUE(messages.boxes.empty());
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(kosy_numbers(), (std::vector<int>{3, 10000}));
}

TEST_F(KosyPage, TranslatedMessagesAreUsedOnlyWithTheSameConversions) {
    test::TempDir dir;
    host_set_config_dir(dir / "config");
    RTFX_InitHost();
    std::filesystem::create_directory(dir / "loc");
    loc_set_folder(dir / "loc");
    // The stream is a temporary that ends with this statement, so the file is closed and complete
    // before any text is looked up.
    std::ofstream(dir / "loc" / "rumo_i.englisch.loc")
        << "<Index %d ist nicht erlaubt\n>Index %s is not allowed\n"
        << "<Index %d ist schon vorhanden\n>Index %d exists already\n";
    ASSERT_TRUE(host_set("setp/LOC/Brix Eingabe", "englisch"));
    // Clears the loaded texts once folder, file and language are in place, so that the messages
    // below are looked up afresh.
    LOC_Clear();
    type(row_of(5), KOSY_NR, "0");
    type(row_of(5), KOSY_NR, "3");
    // The folder and the texts are global. They are put back before the assertions, since a
    // failing ASSERT leaves the test at once and would skip a later cleanup.
    loc_set_folder({});
    LOC_Clear();
    ASSERT_EQ(messages.boxes.size(), 2u);
    // "%s" would read an int as a pointer: the German text is taken instead.
    EXPECT_EQ(messages.boxes[0].text, "Index 0 ist nicht erlaubt");
    EXPECT_EQ(messages.boxes[1].text, "Index 3 exists already");
}

// ---- new rows -------------------------------------------------------------------------------

TEST_F(KosyPage, FirstRowOfAnEmptyChapterGetsNumberOneAndZeros) {
    dbm_clear(CHAP_KOSY);
    page->model_to_grid();
    ASSERT_EQ(grid().data_row_count(), 0);
    ASSERT_EQ(grid().row_count(), 1);  // only the append row
    type(1, KOSY_PHI_Y, "12.5");
    ASSERT_EQ(grid().data_row_count(), 1);
    EXPECT_EQ(grid().value(1, KOSY_NR), "1");
    // There is no row above to copy from, so the angles not typed start as "0". Cells filled from
    // the chapter would read "0.000" instead.
    EXPECT_EQ(grid().value(1, KOSY_PHI_Z), "0");
    EXPECT_EQ(grid().value(1, KOSY_PHI_Y), "12.5");
    EXPECT_EQ(grid().value(1, KOSY_PHI_X), "0");
}

TEST_F(KosyPage, AppendedRowFillsTheFirstGapAndCopiesTheRowAboveButTheTypedCell) {
    // Row 3 is the append row below the two loaded ones; typing into it makes it a data row and
    // opens a new append row 4. With 3 and 5 in use the free numbers are handed out as 1, then 2.
    type(3, KOSY_PHI_Y, "99");
    ASSERT_EQ(grid().data_row_count(), 3);
    EXPECT_EQ(grid().value(3, KOSY_NR), "1");
    EXPECT_EQ(grid().value(3, KOSY_PHI_Z), "50.000");
    EXPECT_EQ(grid().value(3, KOSY_PHI_Y), "99");
    EXPECT_EQ(grid().value(3, KOSY_PHI_X), "70.000");
    type(4, KOSY_PHI_Z, "1");
    EXPECT_EQ(grid().value(4, KOSY_NR), "2");
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(KosyPage, ANumberTypedIntoTheAppendRowStaysWhenItIsFree) {
    // Only a number already in use is replaced in a new row; a loaded row would get its previous
    // number back instead.
    type(3, KOSY_NR, "42");
    EXPECT_EQ(grid().value(3, KOSY_NR), "42");
    type(4, KOSY_NR, "42");  // taken: the smallest free number instead
    EXPECT_EQ(grid().value(4, KOSY_NR), "1");
}

TEST_F(KosyPage, InsertKeyRowTakesAFreeNumberAndTheValuesAbove) {
    grid().set_current_cell(1, KOSY_PHI_Z);
    ASSERT_TRUE(grid().insert_key());
    // The new row stands below the current one, between 3 and 5, and copies the angles of row 1.
    // Its place in the grid does not decide its place in the chapter, where number 1 comes first.
    EXPECT_EQ(grid().value(2, KOSY_NR), "1");
    EXPECT_EQ(grid().value(2, KOSY_PHI_Z), "10.000");
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(kosy_numbers(), (std::vector<int>{1, 3, 5}));
}

TEST_F(KosyPage, RowsAtTheLimitOfferNoAppendRow) {
    dbm_clear(CHAP_KOSY);
    for (int nr = 1; nr <= MAX_KOSY_NR; ++nr) put_kosy(nr, 0, 0, 0);
    dbm_sort(CHAP_KOSY, "pack");
    page->model_to_grid();
    // With every number taken, the row count equals the data rows: there is no append row, and the
    // insert key is refused as well.
    EXPECT_EQ(grid().row_count(), MAX_KOSY_NR);
    EXPECT_FALSE(grid().insert_key());
    // 0 is not an allowed number, so here it means that none is free.
    EXPECT_EQ(page->free_number(0), 0);
}

// ---- paste ----------------------------------------------------------------------------------

TEST_F(KosyPage, APastedCopyInTheAppendRowGetsAFreeNumberWithAMessageAndNothingIsLost) {
    grid().set_current_cell(row_of(5), 1);
    // With the current cell in column 1 the copied text starts with the number, so the paste below
    // brings a second 5 into the grid.
    const auto copied = grid().copy();
    ASSERT_TRUE(copied);
    grid().set_current_cell(3, 1);  // the append row
    ASSERT_TRUE(grid().paste(*copied));
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Index 5 ist schon vorhanden, die Zeile erhält den Index 1");
    EXPECT_EQ(grid().value(3, KOSY_NR), "1");
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(kosy_numbers(), (std::vector<int>{1, 3, 5}));
    KosyRecord copy;
    ASSERT_GT(dbm_get(CHAP_KOSY, 1, &copy), 0);
    EXPECT_DOUBLE_EQ(copy.phi_z, 50);
    EXPECT_EQ(copy.rot[0], 0.0);  // a new record: nothing from another one
    EXPECT_EQ(node_kosy(1), 5);
}

TEST_F(KosyPage, PastedRowsOutOfRangeOrRepeatedAmongThemselvesAreRenumbered) {
    grid().set_current_cell(3, 1);
    // Columns are parted by tabs and rows by line ends, in the order number, phi.z, phi.y, phi.x.
    // The 0 becomes 1, the first 20 is free and stays, and the second 20 becomes 2, because 1 has
    // just been given away. Both changes share one message box.
    ASSERT_TRUE(grid().paste("0\t1\t2\t3\n20\t4\t5\t6\n20\t7\t8\t9\n"));
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text,
              "Index 0 ist nicht erlaubt, die Zeile erhält den Index 1\n"
              "Index 20 ist schon vorhanden, die Zeile erhält den Index 2");
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(kosy_numbers(), (std::vector<int>{1, 2, 3, 5, 20}));
}

TEST_F(KosyPage, AStoredRowPastedOverKeepsItsOwnNumberAndReferences) {
    grid().set_current_cell(row_of(5), 1);
    const auto copied = grid().copy();
    grid().set_current_cell(row_of(3), 1);
    ASSERT_TRUE(grid().paste(*copied));
    // Pasting over a loaded row replaces its angles but not its number. Taking over the 5 would
    // repeat a number and cut node 2 off from system 3.
    EXPECT_EQ(grid().value(1, KOSY_NR), "3");
    EXPECT_EQ(grid().value(1, KOSY_PHI_Z), "50.000");
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(node_kosy(2), 3);
    EXPECT_EQ(kosy_numbers(), (std::vector<int>{3, 5}));
}

TEST_F(KosyPage, AGridWithARepeatedNumberIsNotWrittenAndSaysWhy) {
    // Past every check, as a stale text could arrive: the chapter stays as it was.
    grid().set_value(row_of(3), KOSY_NR, "5");
    grid().set_current_cell(2, KOSY_PHI_Z);
    // Writing checks the numbers once more and does not rely on the check of the cell. Two rows
    // with number 5 would otherwise fall onto one record.
    EXPECT_FALSE(page->grid_to_model());
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Index 5 ist schon vorhanden");
    EXPECT_EQ(kosy_numbers(), (std::vector<int>{3, 5}));
}

// ---- the fields of each record --------------------------------------------------------------

TEST_F(KosyPage, EachRecordKeepsItsUnshownFieldsAndItsUneditedDigits) {
    KosyRecord fine;
    fine.nr = 7;
    // More digits than the three the grid shows. Written back from the cell text this would turn
    // into 12.346, and the -0.0004 below would be lost altogether.
    fine.phi_z = 12.3456789;
    fine.phi_y = -0.0004;
    fine.rot[4] = 42;
    dbm_put(CHAP_KOSY, 7, &fine);
    dbm_sort(CHAP_KOSY, "pack");
    page->model_to_grid();
    type(row_of(7), KOSY_PHI_X, "1.5");
    ASSERT_TRUE(page->grid_to_model());
    KosyRecord r;
    ASSERT_GT(dbm_get(CHAP_KOSY, 7, &r), 0);
    // Compared exactly and not with a tolerance: an angle that was not edited must come back with
    // each of its digits.
    EXPECT_EQ(r.phi_z, 12.3456789);
    EXPECT_EQ(r.phi_y, -0.0004);
    EXPECT_EQ(r.phi_x, 1.5);
    EXPECT_EQ(r.rot[4], 42);
    ASSERT_GT(dbm_get(CHAP_KOSY, 3, &r), 0);
    EXPECT_EQ(r.rot[8], 8.5);  // its own matrix, not that of the record read last
}

TEST_F(KosyPage, SortingChangesOnlyTheView) {
    // The false sorts downwards, so row 1 now shows 5. The edit that follows must still reach the
    // record of system 5, and loading again brings back the order by number.
    grid().sort_rows(KOSY_NR, false);
    EXPECT_EQ(grid().value(1, KOSY_NR), "5");
    type(row_of(5), KOSY_NR, "9");
    ASSERT_TRUE(page->grid_to_model());
    page->model_to_grid();
    EXPECT_EQ(grid().value(1, KOSY_NR), "3");
    EXPECT_EQ(grid().value(2, KOSY_NR), "9");
    EXPECT_EQ(node_kosy(1), 9);
}

TEST_F(KosyPage, DeletedRowsLeaveTheChapter) {
    grid().select_rows(row_of(3), row_of(3));
    ASSERT_TRUE(grid().delete_records());
    ASSERT_TRUE(page->grid_to_model());
    EXPECT_EQ(kosy_numbers(), (std::vector<int>{5}));
}

// ---- columns by system type -----------------------------------------------------------------

struct HiddenCase {
    const char* name;
    int type;
    bool z, y, x;  // hidden
};

void PrintTo(const HiddenCase& row, std::ostream* os) {
    *os << row.name;
}

class KosyColumns : public KosyPage, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(KosyColumns, HiddenBySystemTypeAndStillSaved) {
    // SetUp has already built a space frame; this replaces it by the type under test.
    start(GetParam().type);
    EXPECT_EQ(grid().is_col_hidden(KOSY_PHI_Z), GetParam().z);
    EXPECT_EQ(grid().is_col_hidden(KOSY_PHI_Y), GetParam().y);
    EXPECT_EQ(grid().is_col_hidden(KOSY_PHI_X), GetParam().x);
    EXPECT_FALSE(grid().is_col_hidden(KOSY_NR));
    // An appended row copies the hidden angles too, and they are written.
    type(3, KOSY_NR, "8");
    ASSERT_TRUE(page->grid_to_model());
    KosyRecord r;
    ASSERT_GT(dbm_get(CHAP_KOSY, 8, &r), 0);
    // The angles come from the row of system 5 above, 50, 60 and 70, also where the type hides
    // their columns.
    EXPECT_DOUBLE_EQ(r.phi_z, 50);
    EXPECT_DOUBLE_EQ(r.phi_y, 60);
    EXPECT_DOUBLE_EQ(r.phi_x, 70);
}

INSTANTIATE_TEST_SUITE_P(
    Types, KosyColumns,
    ::testing::Values(HiddenCase{"plane_frame", SYS_PLANE_FRAME, true, false, true},
                      HiddenCase{"grillage", SYS_GRILLAGE, false, true, true},
                      HiddenCase{"space_frame", SYS_SPACE_FRAME, false, false, false}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- the generator --------------------------------------------------------------------------

GeneratorValues values(int count, std::vector<double> first, std::vector<double> step) {
    // Each list holds four entries: the number first, then phi.z, phi.y and phi.x.
    return {count, std::move(first), std::move(step), {}};
}

double stored_phi_z(int nr) {
    KosyRecord r;
    // The -999 marks a missing record; no test stores that angle.
    return dbm_get(CHAP_KOSY, nr, &r) > 0 ? r.phi_z : -999;
}

TEST_F(KosyPage, GeneratorBringsAnglesAbove180DownOnceAndStepsOnFromThere) {
    // By hand: 170; 190 > 180 gives -170; -150; -130.
    ASSERT_TRUE(page->generate(values(4, {11, 170, 0, 0}, {1, 20, 0, 0})));
    EXPECT_EQ(stored_phi_z(11), 170);
    EXPECT_EQ(stored_phi_z(12), -170);
    EXPECT_EQ(stored_phi_z(13), -150);
    EXPECT_EQ(stored_phi_z(14), -130);
    // 600 once reduced is 240; -500 is left alone.
    ASSERT_TRUE(page->generate(values(1, {20, 600, -500, 0}, {1, 0, 0, 0})));
    KosyRecord r;
    ASSERT_GT(dbm_get(CHAP_KOSY, 20, &r), 0);
    // 600 - 360 = 240 is still above 180, yet a second turn is not taken off.
    EXPECT_EQ(r.phi_z, 240);
    EXPECT_EQ(r.phi_y, -500);
    // The grid shows the store again, in number order.
    EXPECT_EQ(grid().data_row_count(), 7);
    EXPECT_EQ(grid().value(3, KOSY_NR), "11");
    EXPECT_EQ(grid().value(4, KOSY_PHI_Z), "-170.000");
}

TEST_F(KosyPage, GeneratorSkipsNumbersOutOfRangeAndReplacesStoredOnes) {
    // The numbers are 9999, 10000 and 10001. The last is dropped without failing the call, so two
    // records join the two from start().
    ASSERT_TRUE(page->generate(values(3, {9999, 1, 0, 0}, {1, 1, 0, 0})));
    EXPECT_EQ(stored_phi_z(9999), 1);
    EXPECT_EQ(stored_phi_z(10000), 2);
    EXPECT_EQ(dbm_nrec(CHAP_KOSY), 4);
    ASSERT_TRUE(page->generate(values(2, {3, 7, 0, 0}, {2, 0, 0, 0})));
    EXPECT_EQ(stored_phi_z(3), 7);
    EXPECT_EQ(stored_phi_z(5), 7);
    EXPECT_EQ(dbm_nrec(CHAP_KOSY), 4);
    // Step 0 for the number: the last one stays.
    ASSERT_TRUE(page->generate(values(3, {30, 1, 0, 0}, {0, 1, 0, 0})));
    // All three records go to number 30 with the angles 1, 2 and 3, each replacing the one before.
    EXPECT_EQ(stored_phi_z(30), 3);
    // Count 0 writes nothing; a huge step never wraps around into the range.
    ASSERT_TRUE(page->generate(values(0, {40, 1, 0, 0}, {1, 0, 0, 0})));
    ASSERT_TRUE(page->generate(values(3, {2147483647, 1, 0, 0}, {2147483647, 0, 0, 0})));
    EXPECT_EQ(dbm_nrec(CHAP_KOSY), 5);
}

TEST_F(KosyPage, GeneratorKeepsTheGridsEditsMadeBefore) {
    type(row_of(5), KOSY_NR, "9");
    type(row_of(3), KOSY_PHI_Z, "33");
    ASSERT_TRUE(page->generate(values(1, {100, 0, 0, 0}, {1, 0, 0, 0})));
    // The generator stores the open edits before it adds its records and reloads the grid; without
    // that the reload would throw away the 9 and the 33.
    EXPECT_EQ(kosy_numbers(), (std::vector<int>{3, 9, 100}));
    EXPECT_EQ(stored_phi_z(3), 33);
    EXPECT_EQ(node_kosy(1), 9);
}

TEST_F(KosyPage, GeneratorDialogLinesFollowTheSystemType) {
    start(SYS_PLANE_FRAME);
    const GeneratorForm g = KosyTable::generator();
    // Lines that the type does not use stay in the list and are only marked as not shown, so index
    // 0 is always the number and 1 to 3 are phi.z, phi.y and phi.x.
    ASSERT_EQ(g.lines.size(), 4u);
    EXPECT_TRUE(g.lines[0].shown);
    EXPECT_FALSE(g.lines[1].shown);
    EXPECT_TRUE(g.lines[2].shown);
    EXPECT_FALSE(g.lines[3].shown);
    EXPECT_EQ(g.lines[3].label, " 3. phi.x''  [°]");
    EXPECT_EQ(g.count_max, 10000);
}

// ---- the selector ---------------------------------------------------------------------------

TEST_F(KosyPage, SelectorListsNoneAndEverySystemAndShowsTheirAngles) {
    const SelectorForm s = KosyTable::selector(5);
    EXPECT_EQ(s.numbers, (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(selector_index(s.numbers, 5), 2);
    EXPECT_EQ(selector_index(s.numbers, 4), 0);  // no such system: "0"
    // The angles are asked for by system number, not by position in the list; 0 gives three zeros.
    EXPECT_EQ(s.values(5), (std::vector<double>{50, 60, 70}));
    EXPECT_EQ(s.values(0), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(selector_value_text(s, 0, 50), "50.000  °");
    start(SYS_GRILLAGE);
    const SelectorForm g = KosyTable::selector(0);
    EXPECT_EQ(selector_value_text(g, 0, 50), "50.000  °");
    EXPECT_EQ(selector_value_text(g, 1, 60), "");  // alpha.y' is not used by a grillage
    EXPECT_EQ(selector_value_text(g, 2, 70), "");
}

}  // namespace
}  // namespace rumo::tables
