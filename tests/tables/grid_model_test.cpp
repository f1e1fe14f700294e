// The grid model without a window: the append row and the row limit, the notifications and their
// order with the packed cells, the Insert key, copy and paste with the lock flags, deletion,
// sorting and the lock rendering of styles.
#include <charconv>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tables/grid_model.h"

namespace rumo::tables {
namespace {

struct Note {
    int code;
    std::uint32_t from;
    std::uint32_t to;
};

// Records every notification with the packed cells as they were when it was sent.
struct NoteLog {
    std::vector<Note> notes;
    void attach(GridModel& g) {
        g.add_listener([this](int code) {
            notes.push_back({code, GridModel::move_from(), GridModel::move_to()});
        });
    }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const Note& n : notes) out.push_back(n.code);
        return out;
    }
    int count(int code) const {
        int n = 0;
        for (const Note& x : notes) n += x.code == code;
        return n;
    }
};

// A real as std::to_string writes it, but in the "C" number format whatever the locale.
std::string model_fixed6(double v) {
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6).ptr;
    return std::string(buffer, end);
}

// A grid as a page sets it up: column 1 the number (integer format), column 2 a value with three
// decimals, column 3 a name.
void set_up_page_grid(GridModel& g, int rows, int limit = 99999) {
    g.set_col_count(3);
    g.set_first_numbered_row(1);
    ASSERT_TRUE(g.set_max_rows(limit));
    CellStyle number;
    number.control = IDS_CTRL_BRIX_EDIT;
    number.set_attribute(IDS_UA_FORMAT, "%d");
    g.set_col_style(1, 1, number);
    CellStyle value;
    value.control = IDS_CTRL_BRIX_EDIT;
    value.set_attribute(IDS_UA_FORMAT, "%.3lf");
    g.set_col_style(2, 2, value);
    CellStyle name;
    name.control = IDS_CTRL_BRIX_TEXTEDIT;
    g.set_col_style(3, 3, name);
    g.set_data_row_count(rows);
    for (int r = 1; r <= rows; ++r) {
        g.set_value(r, 1, std::to_string(r));
        g.set_value(r, 2, model_fixed6(r * 1.5));
        g.set_value(r, 3, "S" + std::to_string(r));
    }
}

struct AppendRow {
    const char* name;
    int rows;
    int limit;
    int typed_row;       // into this row
    bool appended;       // a row was added with GN_APPEND
    bool append_after;   // an append row is offered afterwards
    bool editing_after;  // the new record is still being edited
};

void PrintTo(const AppendRow& row, std::ostream* os) {
    *os << row.name;
}

const AppendRow kAppendRows[] = {
    {"empty_grid", 0, 99999, 1, true, true, true},
    {"below_two_rows", 2, 99999, 3, true, true, true},
    {"last_row_below_limit_commits", 2, 3, 3, true, false, false},
    {"into_a_data_row_no_append", 2, 99999, 2, false, true, true},
};

class GridAppend : public ::testing::TestWithParam<AppendRow> {};

TEST_P(GridAppend, TypingIntoTheAppendRowAddsARow) {
    const AppendRow& r = GetParam();
    GridModel g;
    set_up_page_grid(g, r.rows, r.limit);
    NoteLog log;
    log.attach(g);
    ASSERT_TRUE(g.set_current_cell(r.typed_row, 3));
    log.notes.clear();
    ASSERT_TRUE(g.user_set_text(r.typed_row, 3, "neu"));
    EXPECT_EQ(g.data_row_count(), r.rows + (r.appended ? 1 : 0));
    EXPECT_EQ(g.value(r.typed_row, 3), "neu");
    EXPECT_EQ(log.count(GN_APPEND), r.appended ? 1 : 0);
    EXPECT_EQ(log.count(GN_EDIT), r.appended ? 0 : 1);
    EXPECT_EQ(log.codes().back(), GN_MODIFIED);
    EXPECT_EQ(log.notes.back().to, pack_cell({r.typed_row, 3}));
    EXPECT_EQ(g.offers_append_row(), r.append_after);
    EXPECT_EQ(g.is_at_row_limit(), !r.append_after);
    EXPECT_EQ(g.editing(), r.editing_after);
}

INSTANTIATE_TEST_SUITE_P(Rows, GridAppend, ::testing::ValuesIn(kAppendRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(GridLimit, AtTheLimitNoAppendRowAndNoInsert) {
    GridModel g;
    set_up_page_grid(g, 3, 3);
    EXPECT_FALSE(g.offers_append_row());
    EXPECT_EQ(g.row_count(), 3);
    EXPECT_TRUE(g.is_at_row_limit());
    EXPECT_EQ(g.row_count_with_limit_row(), 4);
    ASSERT_TRUE(g.set_current_cell(2, 1));
    NoteLog log;
    log.attach(g);
    EXPECT_FALSE(g.insert_key());
    EXPECT_FALSE(g.user_set_text(4, 1, "4"));
    EXPECT_EQ(g.data_row_count(), 3);
    EXPECT_TRUE(log.notes.empty());
    // A limit below the rows is refused; raising it offers the append row again.
    EXPECT_FALSE(g.set_max_rows(2));
    EXPECT_EQ(g.max_rows(), 3);
    EXPECT_TRUE(g.set_max_rows(10));
    EXPECT_TRUE(g.offers_append_row());
    EXPECT_FALSE(g.is_at_row_limit());
    EXPECT_EQ(g.row_count(), 4);
}

struct MoveRow {
    const char* name;
    GridCell from;
    GridCell to;
    std::vector<int> codes;
};

void PrintTo(const MoveRow& row, std::ostream* os) {
    *os << row.name;
}

const MoveRow kMoveRows[] = {
    {"other_row", {3, 2}, {5, 4}, {GN_CANSELECT, GN_ROWMOVED, GN_CELLMOVED}},
    {"same_row", {3, 2}, {3, 3}, {GN_CANSELECT, GN_CELLMOVED}},
    {"same_cell", {3, 2}, {3, 2}, {}},
};

class GridMove : public ::testing::TestWithParam<MoveRow> {};

TEST_P(GridMove, NotifiesInOrderWithThePackedCells) {
    const MoveRow& r = GetParam();
    GridModel g;
    set_up_page_grid(g, 6);
    g.set_col_count(4);
    ASSERT_TRUE(g.set_current_cell(r.from.row, r.from.col));
    NoteLog log;
    log.attach(g);
    ASSERT_TRUE(g.set_current_cell(r.to.row, r.to.col));
    EXPECT_EQ(log.codes(), r.codes);
    for (const Note& n : log.notes) {
        if (n.code == GN_CANSELECT) {
            EXPECT_EQ(n.from, pack_cell(r.from));
        }
        EXPECT_EQ(n.to, pack_cell(r.to));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, GridMove, ::testing::ValuesIn(kMoveRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(GridMove, PackedCellsAsThePagesReadThem) {
    EXPECT_EQ(pack_cell({3, 2}), (2u << 16) | 1u);
    EXPECT_EQ(pack_cell({5, 4}), (4u << 16) | 3u);
}

// A page that moves the current cell or modifies cells while handling a notification gets no
// nested notification of the same kind; the grid ends where the last move put it.
TEST(GridMove, ReentryGuardsKeepHandlersFromNesting) {
    GridModel g;
    set_up_page_grid(g, 6);
    ASSERT_TRUE(g.set_current_cell(1, 1));
    NoteLog log;
    log.attach(g);
    int react_to = GN_CANSELECT;
    bool once = false;
    g.add_listener([&](int code) {
        if (code == react_to && !once) {
            once = true;
            g.set_current_cell(2, 2);
        }
        if (code == GN_MODIFIED) g.user_set_text(4, 3, "again");
    });
    ASSERT_TRUE(g.set_current_cell(5, 3));
    EXPECT_EQ(log.count(GN_CANSELECT), 1);
    EXPECT_EQ(g.current(), (GridCell{5, 3}));

    react_to = GN_CELLMOVED;
    once = false;
    log.notes.clear();
    ASSERT_TRUE(g.set_current_cell(6, 1));
    EXPECT_EQ(log.codes(),
              (std::vector<int>{GN_CANSELECT, GN_ROWMOVED, GN_CELLMOVED, GN_CANSELECT}));
    EXPECT_EQ(g.current(), (GridCell{2, 2}));

    log.notes.clear();
    ASSERT_TRUE(g.user_set_text(2, 3, "x"));
    EXPECT_EQ(log.count(GN_MODIFIED), 1);
    EXPECT_EQ(g.value(4, 3), "again");
}

// The Insert key works on this grid's current row, whatever another grid moved last.
TEST(GridInsertKey, InsertsBelowTheCurrentRowOfThisGrid) {
    GridModel members, segments;
    set_up_page_grid(members, 5);
    set_up_page_grid(segments, 8);
    ASSERT_TRUE(members.set_current_cell(2, 2));
    ASSERT_TRUE(members.set_current_cell(3, 2));
    // The other grid leaves its row 7 last.
    ASSERT_TRUE(segments.set_current_cell(7, 1));
    ASSERT_TRUE(segments.set_current_cell(8, 1));
    NoteLog log;
    log.attach(members);
    ASSERT_TRUE(members.insert_key());
    EXPECT_EQ(members.data_row_count(), 6);
    EXPECT_EQ(members.value(3, 1), "3");
    EXPECT_EQ(members.value(4, 1), "");
    EXPECT_EQ(members.value(5, 1), "4");
    EXPECT_EQ(members.current(), (GridCell{4, 1}));
    EXPECT_EQ(members.selected_rows(), std::vector<int>{4});
    EXPECT_EQ(log.codes().back(), GN_APPEND);
    EXPECT_EQ(log.count(GN_APPEND), 1);
}

TEST(GridInsertKey, SwitchedOffOrWithoutCurrentCell) {
    GridModel g;
    set_up_page_grid(g, 2);
    g.enable_insert_key(false);
    EXPECT_FALSE(g.insert_key());
    g.enable_insert_key(true);
    ASSERT_TRUE(g.insert_key());
    EXPECT_EQ(g.data_row_count(), 3);
    EXPECT_EQ(g.current(), (GridCell{3, 1}));
}

void lock_cell(GridModel& g, int row, int col, const char* flag) {
    CellStyle s;
    s.set_attribute(lock_attribute_of(g.style(row, col).control.value_or(0)), flag);
    g.set_cell_style(row, col, s);
}

// Copy of row 4 whose numeric cell in column 2 is locked, paste of two rows into row 7: only row 7
// takes the flags; its column 2 is grey, read-only, disabled and blank, column 3 says "FALSE".
TEST(GridPaste, LockFlagsGoToTheFirstTargetRowOnly) {
    GridModel g;
    set_up_page_grid(g, 9);
    lock_cell(g, 4, 2, "TRUE");
    lock_cell(g, 4, 3, "FALSE");
    CellStyle disabled;
    disabled.enabled = false;
    g.set_cell_style(4, 2, disabled);
    lock_cell(g, 7, 3, "TRUE");
    g.select_rows(4, 5);
    NoteLog log;
    log.attach(g);
    const auto text = g.copy();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "4\t6.000000\tS4\n5\t7.500000\tS5\n");
    EXPECT_EQ(g.copy_source_row(), 3);
    EXPECT_EQ(log.codes().back(), GN_COPY);

    ASSERT_TRUE(g.set_current_cell(7, 2));
    log.notes.clear();
    ASSERT_TRUE(g.paste(*text));
    EXPECT_EQ(log.count(GN_PASTE), 1);
    EXPECT_EQ(g.value(7, 1), "4");
    EXPECT_EQ(g.value(8, 3), "S5");

    const CellStyle locked = g.style(7, 2);
    EXPECT_TRUE(locked.attribute_is(IDS_UA_EDIT_LOCK, "TRUE"));
    EXPECT_EQ(locked.interior, GRID_LOCKED_GREY);
    EXPECT_EQ(locked.read_only, true);
    EXPECT_EQ(locked.enabled, false);
    EXPECT_EQ(g.value(7, 2), "  ");
    EXPECT_FALSE(g.is_cell_editable(7, 2));
    const CellStyle unlocked = g.style(7, 3);
    EXPECT_TRUE(unlocked.attribute_is(IDS_UA_TEXT_LOCK, "FALSE"));
    EXPECT_EQ(unlocked.interior, GRID_WHITE);
    EXPECT_TRUE(g.is_cell_editable(7, 3));
    // The second target row keeps its own styles.
    EXPECT_EQ(g.style(8, 2).attribute(IDS_UA_EDIT_LOCK), nullptr);
    EXPECT_TRUE(g.is_cell_editable(8, 2));
    EXPECT_EQ(g.value(8, 2), "7.500000");
    EXPECT_TRUE(g.editing());
    EXPECT_EQ(g.current(), (GridCell{7, 1}));
}

TEST(GridPaste, WritesThroughReadOnlyCellsButTheUserCannot) {
    GridModel g;
    set_up_page_grid(g, 3);
    CellStyle ro;
    ro.read_only = true;
    g.set_col_style(3, 3, ro);
    ASSERT_TRUE(g.set_current_cell(2, 1));
    EXPECT_FALSE(g.user_set_text(2, 3, "typed"));
    ASSERT_TRUE(g.paste("9\t1.5\tpasted\n"));
    EXPECT_EQ(g.value(2, 3), "pasted");
    EXPECT_FALSE(g.user_set_text(2, 3, "typed"));
    EXPECT_EQ(g.value(2, 3), "pasted");
}

TEST(GridPaste, BeyondTheLimitChangesNothing) {
    GridModel g;
    set_up_page_grid(g, 3, 4);
    ASSERT_TRUE(g.set_current_cell(3, 1));
    EXPECT_FALSE(g.paste("7\t0\ta\n8\t0\tb\n9\t0\tc\n"));
    EXPECT_EQ(g.data_row_count(), 3);
    EXPECT_EQ(g.value(3, 1), "3");
    // Two rows fit: the second becomes the last row, and the limit is reached.
    ASSERT_TRUE(g.paste("7\t0\ta\n8\t0\tb\n"));
    EXPECT_EQ(g.data_row_count(), 4);
    EXPECT_EQ(g.value(4, 3), "b");
    EXPECT_TRUE(g.is_at_row_limit());
}

TEST(GridPaste, HugeTextIsRefusedWhole) {
    GridModel g;
    set_up_page_grid(g, 2, 1000);
    ASSERT_TRUE(g.set_current_cell(1, 1));
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "1\t2\t3\n";
    EXPECT_FALSE(g.paste(text));
    EXPECT_EQ(g.data_row_count(), 2);
    EXPECT_EQ(g.value(1, 3), "S1");
}

// Pasted text that this grid did not copy brings no flags, though this grid copied a locked row
// before.
TEST(GridPaste, ForeignTextBringsNoFlags) {
    GridModel g;
    set_up_page_grid(g, 5);
    lock_cell(g, 1, 2, "TRUE");
    ASSERT_TRUE(g.set_current_cell(1, 1));
    ASSERT_TRUE(g.copy());
    ASSERT_TRUE(g.set_current_cell(4, 1));
    ASSERT_TRUE(g.paste("11\t2.5\tfremd\n"));
    EXPECT_EQ(g.style(4, 2).attribute(IDS_UA_EDIT_LOCK), nullptr);
    EXPECT_EQ(g.value(4, 2), "2.5");
}

// With column 2 hidden, a copy gives the shown columns, a text from elsewhere fills them in their
// order, and the grid's own copy pasted as it was brings the hidden column back too.
TEST(GridPaste, ShownColumnsOnlyUnlessItIsTheGridsOwnCopy) {
    GridModel g;
    set_up_page_grid(g, 3);
    g.hide_cols(2, 2);
    ASSERT_TRUE(g.set_current_cell(1, 1));
    const auto copied = g.copy();
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, "1\tS1\n");
    ASSERT_TRUE(g.set_current_cell(3, 1));
    ASSERT_TRUE(g.paste("7\tfremd\n"));
    EXPECT_EQ(g.value(3, 1), "7");
    EXPECT_EQ(g.value(3, 2), "4.500000") << "the hidden column keeps its value";
    EXPECT_EQ(g.value(3, 3), "fremd");
    ASSERT_TRUE(g.set_current_cell(2, 1));
    ASSERT_TRUE(g.paste(*copied));
    EXPECT_EQ(g.value(2, 2), "1.500000");
    EXPECT_EQ(g.value(2, 3), "S1");
}

// The page's paste check sees the cells as they will be stored (the comma of a decimal cell a
// point) before anything changes; a refusal changes nothing and sends nothing. A page that takes
// a paste back while it is told gets the grid back as it was.
TEST(GridPaste, CheckSeesTheCellsFirstAndAPasteCanBeTakenBack) {
    GridModel g;
    set_up_page_grid(g, 2);
    std::vector<GridModel::PastedRow> seen;
    bool accept = false;
    g.set_paste_check([&](const std::vector<GridModel::PastedRow>& rows) {
        seen = rows;
        return accept;
    });
    NoteLog log;
    log.attach(g);
    ASSERT_TRUE(g.set_current_cell(2, 1));
    EXPECT_FALSE(g.paste("5\t2,5\tx\n6\t3\ty\n"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].row, 2);
    EXPECT_EQ(seen[1].row, 3);
    EXPECT_EQ(seen[0].cells[1], (std::pair<int, std::string>{2, "2.5"}));
    EXPECT_EQ(log.count(GN_PASTE), 0);
    EXPECT_EQ(g.data_row_count(), 2);
    EXPECT_EQ(g.value(2, 1), "2");

    accept = true;
    g.add_listener([&g](int code) {
        if (code == GN_PASTE) g.take_back_paste();
    });
    EXPECT_FALSE(g.paste("5\t2,5\tx\n6\t3\ty\n"));
    EXPECT_TRUE(g.paste_taken_back());
    EXPECT_EQ(g.data_row_count(), 2);
    EXPECT_EQ(g.value(2, 1), "2");
    EXPECT_EQ(g.value(2, 3), "S2");
    EXPECT_FALSE(g.editing());
}

TEST(GridCopyPaste, SwitchedOffDoesNothing) {
    GridModel g;
    set_up_page_grid(g, 3);
    g.enable_copy_paste(false);
    ASSERT_TRUE(g.set_current_cell(1, 1));
    NoteLog log;
    log.attach(g);
    EXPECT_FALSE(g.copy());
    EXPECT_FALSE(g.cut());
    EXPECT_FALSE(g.paste("1\t2\t3\n"));
    EXPECT_TRUE(log.notes.empty());
    EXPECT_EQ(g.data_row_count(), 3);
}

// A page keeps its own number with each row: it moves with the row through sorting, insertion
// and deletion; new rows, appended or pasted, start without one, and overwritten rows keep theirs.
TEST(GridRowTag, MovesWithItsRowAndNewRowsHaveNone) {
    GridModel g;
    g.set_col_count(2);
    g.set_data_row_count(3);
    for (int r = 1; r <= 3; ++r) {
        g.set_value(r, 1, std::to_string(4 - r));
        g.set_row_tag(r, 100 + r);
    }
    g.sort_rows(1);
    EXPECT_EQ(g.row_tag(1), 103u);
    EXPECT_EQ(g.row_tag(3), 101u);
    g.set_current_cell(1, 1);
    ASSERT_TRUE(g.insert_key());
    EXPECT_EQ(g.row_tag(2), 0u);
    EXPECT_EQ(g.row_tag(3), 102u);
    g.select_rows(1, 1);
    ASSERT_TRUE(g.delete_records());
    EXPECT_EQ(g.row_tag(1), 0u);
    EXPECT_EQ(g.row_tag(2), 102u);
    g.set_current_cell(2, 1);
    ASSERT_TRUE(g.paste("7\tx\n8\ty\n9\tz\n"));
    EXPECT_EQ(g.last_paste(), (std::pair<int, int>{2, 3}));
    EXPECT_EQ(g.row_tag(2), 102u);  // overwritten
    EXPECT_EQ(g.row_tag(3), 101u);
    EXPECT_EQ(g.row_tag(4), 0u);  // added by the paste
    EXPECT_EQ(g.row_tag(0), 0u);
    EXPECT_EQ(g.row_tag(99), 0u);
    g.set_data_row_count(1);
    EXPECT_EQ(g.row_tag(1), 0u);
}

TEST(GridDelete, SelectedRowsGoWithOneNotification) {
    GridModel g;
    set_up_page_grid(g, 6);
    ASSERT_TRUE(g.set_current_cell(6, 2));
    g.select_rows(2, 3);
    g.select_rows(5, 5, true);
    NoteLog log;
    log.attach(g);
    ASSERT_TRUE(g.delete_records());
    EXPECT_EQ(log.codes(), std::vector<int>{GN_DELETED});
    ASSERT_EQ(g.data_row_count(), 3);
    EXPECT_EQ(g.value(1, 1), "1");
    EXPECT_EQ(g.value(2, 1), "4");
    EXPECT_EQ(g.value(3, 1), "6");
    EXPECT_EQ(g.current(), (GridCell{3, 2}));
    EXPECT_TRUE(g.selected_rows().empty());
    // Nothing selected: nothing deleted, nothing sent.
    log.notes.clear();
    EXPECT_FALSE(g.delete_records());
    EXPECT_TRUE(log.notes.empty());
}

TEST(GridDelete, CutCopiesThenDeletes) {
    GridModel g;
    set_up_page_grid(g, 4);
    g.select_rows(2, 2);
    NoteLog log;
    log.attach(g);
    const auto text = g.cut();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "2\t3.000000\tS2\n");
    EXPECT_EQ(g.data_row_count(), 3);
    const std::vector<int> codes = log.codes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()),
              (std::vector<int>{GN_COPY, GN_DELETED, GN_CUT}));
}

// The page's check sees the rows before Delete or Cut removes them; a refusal keeps every row,
// sends nothing and the cut gives no text.
TEST(GridDelete, ThePagesCheckCanKeepTheRows) {
    GridModel g;
    set_up_page_grid(g, 4);
    std::vector<std::vector<int>> asked;
    bool allow = false;
    g.set_delete_check([&](const std::vector<int>& rows) {
        asked.push_back(rows);
        return allow;
    });
    g.select_rows(2, 3);
    NoteLog log;
    log.attach(g);
    EXPECT_FALSE(g.delete_records());
    EXPECT_FALSE(g.cut().has_value());
    EXPECT_EQ(g.data_row_count(), 4);
    EXPECT_TRUE(log.notes.empty());
    EXPECT_EQ(asked, (std::vector<std::vector<int>>{{2, 3}, {2, 3}}));
    allow = true;
    EXPECT_TRUE(g.delete_records());
    EXPECT_EQ(g.data_row_count(), 2);
    EXPECT_EQ(log.codes(), std::vector<int>{GN_DELETED});
}

// A heading double click sorts by that column, numbers by value; a second one reverses.
TEST(GridSort, HeadingDoubleClickSortsWhenSwitchedOn) {
    GridModel g;
    set_up_page_grid(g, 4);
    const char* numbers[] = {"10", "9", "abc", "-2"};
    for (int r = 1; r <= 4; ++r) g.set_value(r, 1, numbers[r - 1]);
    NoteLog log;
    log.attach(g);
    g.double_click(0, 1);
    EXPECT_EQ(log.codes(), std::vector<int>{GN_DBLCLK});
    EXPECT_EQ(g.value(1, 1), "10");

    g.set_sort_rows_on_dbl_clk(true);
    log.notes.clear();
    g.double_click(0, 1);
    EXPECT_EQ(log.codes(), (std::vector<int>{GN_DBLCLK, GN_SORTROWS}));
    std::vector<std::string> order;
    for (int r = 1; r <= 4; ++r) order.push_back(g.value(r, 1));
    EXPECT_EQ(order, (std::vector<std::string>{"-2", "9", "10", "abc"}));
    // The other cells went with their rows.
    EXPECT_EQ(g.value(2, 3), "S2");
    g.double_click(0, 1);
    EXPECT_EQ(g.value(1, 1), "abc");
    EXPECT_EQ(g.value(4, 1), "-2");
}

struct LockRow {
    const char* name;
    int control;
    int attribute;
    const char* flag;
    bool grey;
};

void PrintTo(const LockRow& row, std::ostream* os) {
    *os << row.name;
}

const LockRow kLockRows[] = {
    {"numeric_locked", IDS_CTRL_BRIX_EDIT, IDS_UA_EDIT_LOCK, "TRUE", true},
    {"numeric_unlocked", IDS_CTRL_BRIX_EDIT, IDS_UA_EDIT_LOCK, "FALSE", false},
    {"text_locked", IDS_CTRL_BRIX_TEXTEDIT, IDS_UA_TEXT_LOCK, "TRUE", true},
    {"combo_not_composed", IDS_CTRL_BRIX_COMBOBOX, IDS_UA_COMBO_LOCK, "TRUE", false},
    {"numeric_with_text_flag", IDS_CTRL_BRIX_EDIT, IDS_UA_TEXT_LOCK, "TRUE", false},
};

class GridLockStyle : public ::testing::TestWithParam<LockRow> {};

// The lock flag wins over a stored style that says white and editable.
TEST_P(GridLockStyle, LockedCellsAreGreyAndReadOnly) {
    const LockRow& r = GetParam();
    GridModel g;
    g.set_col_count(2);
    g.set_data_row_count(2);
    CellStyle s;
    s.control = r.control;
    s.interior = GRID_WHITE;
    s.read_only = false;
    s.set_attribute(r.attribute, r.flag);
    g.set_cell_style(1, 2, s);
    const CellStyle composed = g.style(1, 2);
    EXPECT_EQ(composed.interior == GRID_LOCKED_GREY, r.grey);
    EXPECT_EQ(composed.read_only.value_or(false), r.grey);
    EXPECT_EQ(g.is_cell_editable(1, 2), !r.grey);
}

INSTANTIATE_TEST_SUITE_P(Rows, GridLockStyle, ::testing::ValuesIn(kLockRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(GridLockCells, RowsColumnsAndFlags) {
    GridModel g;
    set_up_page_grid(g, 3);
    g.set_value(0, 2, "Wert");
    g.lock_cells(1, -1, true);  // column 2
    EXPECT_EQ(g.value(0, 2), "  ");
    EXPECT_FALSE(g.is_cell_editable(3, 2));
    g.lock_cells(-1, 0, true);  // row 1
    EXPECT_EQ(g.row_header_text(1), "  ");
    EXPECT_FALSE(g.is_cell_editable(1, 3));
    g.lock_cells(2, 1, false);  // cell (2, 3) unlocked over its row
    EXPECT_TRUE(g.is_cell_editable(2, 3));
    g.set_cell_flag(0, 2, true);
    EXPECT_TRUE(g.style(3, 1).attribute_is(IDS_UA_EDIT_LOCK, "TRUE"));
    EXPECT_FALSE(g.is_cell_editable(3, 1));
    g.set_cell_flag(0, 2, false);
    EXPECT_TRUE(g.style(3, 1).attribute_is(IDS_UA_EDIT_LOCK, "FALSE"));
}

TEST(GridCells, NumericCellsTakeOnlyWhatTheirFilterAllows) {
    GridModel g;
    set_up_page_grid(g, 2);
    EXPECT_FALSE(g.user_set_text(1, 1, "1.5"));
    EXPECT_FALSE(g.user_set_text(1, 1, "1,5"));
    // In a decimal cell the comma is the decimal point.
    EXPECT_TRUE(g.user_set_text(1, 2, "1,5"));
    EXPECT_EQ(g.value(1, 2), "1.5");
    EXPECT_TRUE(g.user_set_text(1, 2, "2.5"));
    EXPECT_EQ(g.display_text(1, 2), "2.500");
    EXPECT_TRUE(g.user_set_text(1, 3, "beliebig, Text"));
    EXPECT_EQ(g.display_text(1, 3), "beliebig, Text");
    // No cell outside the grid.
    EXPECT_FALSE(g.user_set_text(9, 1, "1"));
    EXPECT_FALSE(g.user_set_text(1, 4, "1"));
    EXPECT_FALSE(g.set_value(9, 1, "1"));
    EXPECT_EQ(g.value(9, 1), "");
}

TEST(GridCells, ShownTextsAreBounded) {
    GridModel g;
    set_up_page_grid(g, 1);
    g.set_value(1, 2, "1e300");
    g.set_value(1, 3, std::string(1000, 'x'));
    EXPECT_LE(g.display_text(1, 2).size(), CELL_TEXT_MAX);
    EXPECT_EQ(g.display_text(1, 3).size(), SHOWN_TEXT_MAX);
}

struct HeaderRow {
    const char* name;
    int first_numbered;
    int row;
    const char* text;
};

void PrintTo(const HeaderRow& row, std::ostream* os) {
    *os << row.name;
}

const HeaderRow kHeaderRows[] = {
    {"kit_numbers", 0, 3, "3"},
    {"one_keeps_numbers", 1, 3, "3"},
    {"before_first_blank", 3, 2, " "},
    {"from_first_less_one", 3, 4, "3"},
};

class GridRowHeader : public ::testing::TestWithParam<HeaderRow> {};

TEST_P(GridRowHeader, NumbersFromTheFirstNumberedRow) {
    const HeaderRow& r = GetParam();
    GridModel g;
    g.set_col_count(1);
    g.set_data_row_count(5);
    g.set_first_numbered_row(r.first_numbered);
    EXPECT_EQ(g.row_header_text(r.row), r.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, GridRowHeader, ::testing::ValuesIn(kHeaderRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(GridRowMarks, CurrentEditingAndAppendRows) {
    GridModel g;
    set_up_page_grid(g, 2);
    ASSERT_TRUE(g.set_current_cell(1, 1));
    EXPECT_EQ(g.row_mark(1), RowMark::Current);
    EXPECT_EQ(g.row_mark(2), RowMark::None);
    EXPECT_EQ(g.row_mark(3), RowMark::Append);
    ASSERT_TRUE(g.user_set_text(1, 3, "x"));
    EXPECT_EQ(g.row_mark(1), RowMark::Editing);
    // Typing into the append row: the new row is edited, the row after it is the append row.
    ASSERT_TRUE(g.set_current_cell(3, 3));
    EXPECT_FALSE(g.editing());
    ASSERT_TRUE(g.user_set_text(3, 3, "neu"));
    EXPECT_EQ(g.row_mark(3), RowMark::Editing);
    EXPECT_EQ(g.row_mark(4), RowMark::Append);
    g.update();
    EXPECT_EQ(g.row_mark(3), RowMark::Current);
}

TEST(GridActivate, SetsTheCurrentCellAndNotifies) {
    GridModel g;
    set_up_page_grid(g, 2);
    NoteLog log;
    log.attach(g);
    g.activate(true);
    EXPECT_EQ(g.current(), (GridCell{1, 1}));
    EXPECT_EQ(log.codes(), (std::vector<int>{GN_ROWMOVED, GN_CELLMOVED, GN_ACTIVATE}));
    bool committed = false;
    g.set_editor({{1, 1},
                  [] { return std::string("5"); },
                  [] { return -1; },
                  [] { return true; },
                  [&] { committed = true; }});
    EXPECT_EQ(g.get_text(0, 0), "5");
    EXPECT_EQ(g.get_cell_text(1, 1), "5");
    EXPECT_EQ(g.get_cell_text(1, 2), "1.500000");
    EXPECT_EQ(g.get_int(0, 0), 5);
    log.notes.clear();
    g.activate(false);
    EXPECT_TRUE(committed);
    EXPECT_EQ(log.codes(), std::vector<int>{GN_DEACTIVATE});
}

TEST(GridAccess, ZeroBasedPutAndGet) {
    GridModel g;
    set_up_page_grid(g, 2);
    g.put_int(0, 1, 42);
    g.put_double(1, 1, 0.1);
    g.put_text(2, 1, "Name");
    EXPECT_EQ(g.get_int(0, 1), 42);
    EXPECT_EQ(g.get_double(1, 1), 0.1);
    EXPECT_EQ(g.get_text(2, 1), "Name");
    EXPECT_EQ(g.display_text(2, 2), "0.100");
    EXPECT_EQ(g.get_combo_text(2, 1), "");
    EXPECT_EQ(g.get_combo_index(2, 1, 7), 7);
    ASSERT_TRUE(g.move_to_cell(2, 1));
    EXPECT_EQ(GridModel::move_from(), pack_cell({2, 3}));
    EXPECT_EQ(g.get_current_cell_packed(), pack_cell({2, 3}));
    EXPECT_EQ(GridModel::move_to(), pack_cell({2, 3}));
    EXPECT_FALSE(g.is_current_row_last());
    ASSERT_TRUE(g.set_current_cell(3, 1));
    EXPECT_TRUE(g.is_current_row_last());
}

}  // namespace
}  // namespace rumo::tables
