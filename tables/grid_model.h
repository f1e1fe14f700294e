// The table behind every grid of rumod, without a window: text cells with composed styles, the
// heading row and the row-header column, hidden columns, the append row below the data rows while
// the row limit allows one more, the current cell, the row selection and the record being edited,
// copy, cut, paste and deletion of whole rows, sorting, and the notifications a page reacts to.
// Tests and page logic drive it directly; GridWidget (tables/ui) shows it and forwards keys and
// mouse to it.
//
// Coordinates are those of the pages: rows and columns count from 1, row 0 is the heading row and
// column 0 the row-header column. row_count() includes the append row when one is offered, so the
// data rows are 1 .. data_row_count(). Functions marked 0-based take (column, row) counted from 0,
// as the pages call them.
//
// Texts are UTF-8, as shown; pages convert record names when they fill and read the grid.
//
// How the grid behaves where a choice had to be made:
// - Enter moves to the next cell to the right, after the last visible column to the first of the
//   next row, committing an open editor (as Tab does). It never opens an editor by itself.
// - Editing starts by typing into a cell, F2 or a double click.
// - The program setting the current cell (whatever flags it passes) scrolls it into view and sends
//   the move notifications like a move by the user.
// - Rows are selected as a whole through the row header (click, Shift and Ctrl extend); a click
//   into a cell only moves the current cell and clears the row selection, so Delete never removes
//   a row the user did not mark.
// - Delete removes the selected rows without asking; the sheet's Cancel is the way back.
// - Cut copies the rows and then deletes them like Delete (GN_DELETED, then GN_CUT), so that a
//   page that keeps its records in the store while they are edited also sees a cut row go.
// - Paste overwrites rows from the current row on and appends rows past the last one; a paste
//   that would pass the row limit is refused whole. Values reach read-only cells; the user still
//   cannot edit them. Copy gives the shown columns in their order, and a text from elsewhere
//   fills the shown columns in that order; only the grid's own last copy, pasted as it was,
//   brings the hidden columns along. A comma in a number of a decimal cell is its decimal point,
//   typed or pasted.
// - Sorting reorders the rows of the grid (what a page reads back); the pages write records by
//   their number, so only a page that stores rows in their order keeps the sorted order.
// - Moving the current cell sends GN_CANSELECT (from, to), then GN_ROWMOVED when the row changes,
//   then GN_CELLMOVED; a first current cell (none before) sends only the latter two.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tables/cell_text.h"

namespace rumo::tables {

// Notification codes sent to the page.
inline constexpr int GN_ACTIVATE = 0x01;
inline constexpr int GN_DEACTIVATE = 0x02;
inline constexpr int GN_CELLMOVED = 0x03;
inline constexpr int GN_DBLCLK = 0x04;
inline constexpr int GN_APPEND = 0x11;
inline constexpr int GN_ROWMOVED = 0x12;
inline constexpr int GN_MODIFIED = 0x13;
inline constexpr int GN_DELETED = 0x14;
inline constexpr int GN_CANSELECT = 0x18;
inline constexpr int GN_PASTE = 0x24;
inline constexpr int GN_CUT = 0x25;
inline constexpr int GN_COPY = 0x26;
inline constexpr int GN_EDIT = 0x27;
inline constexpr int GN_COMBOSEL = 0x28;
inline constexpr int GN_SORTROWS = 0x41;
inline constexpr int GN_SORTCOLS = 0x42;

inline constexpr std::uint32_t GRID_WHITE = 0xFFFFFF;
inline constexpr std::uint32_t GRID_LOCKED_GREY = 0x808080;
// The text a locked cell shows.
inline constexpr const char* LOCKED_TEXT = "  ";
// Most bytes any cell shows.
inline constexpr std::size_t SHOWN_TEXT_MAX = 255;

// 0xRRGGBB.
constexpr std::uint32_t grid_rgb(int r, int g, int b) {
    return (static_cast<std::uint32_t>(r & 0xFF) << 16) |
           (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF);
}

// A cell style. Unset members take the value of the style below when styles are composed
// (standard, column, row, cell).
struct CellStyle {
    std::optional<int> control;                // IDS_CTRL_*; none: a plain text cell
    std::optional<std::uint32_t> interior;     // background, 0xRRGGBB
    std::optional<std::uint32_t> text_colour;  // 0xRRGGBB
    std::optional<bool> read_only;
    std::optional<bool> enabled;
    std::optional<int> horizontal_alignment;  // 0 left, 1 centre, 2 right
    std::optional<bool> bold;
    std::optional<std::string> choice_list;                    // drop-down items separated by "\n"
    std::vector<std::pair<int, std::string>> user_attributes;  // IDS_UA_* -> text

    CellStyle& set_attribute(int id, std::string value);
    // The attribute's text, or nullptr when the style carries none.
    const std::string* attribute(int id) const;
    bool attribute_is(int id, std::string_view value) const;
    // The members `over` sets replace those of this style.
    void apply(const CellStyle& over);
};

struct GridCell {
    int row = 0;
    int col = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// A cell packed as the notifications carry it: (row - 1) in the high and (column - 1) in the low
// 16 bits.
std::uint32_t pack_cell(GridCell cell);

// What the row header shows for a row instead of its number.
enum class RowMark { None, Editing, Append, Current };

// The open editor of the current cell, as the grid's widget reports it: pages read a value that is
// being typed or chosen before it is committed.
struct CellEditorLink {
    GridCell cell;
    std::function<std::string()> text;  // the editor's current text
    std::function<int()> combo_index;   // the drop-down's selection, -1 for none
    std::function<bool()> modified;     // changed since it opened
    std::function<void()> commit;       // writes the text into the cell (TransferCurrentCell)
};

// Structural changes for a view over the model. Inserts and removals are announced before they
// happen; row numbers are the model's (from 1).
class GridObserver {
  public:
    virtual ~GridObserver() = default;
    virtual void rows_about_to_insert(int first, int count) = 0;
    virtual void rows_inserted() = 0;
    virtual void rows_about_to_remove(int first, int count) = 0;
    virtual void rows_removed() = 0;
    virtual void about_to_reset() = 0;
    virtual void reset_done() = 0;
    virtual void cells_changed(int first_row, int first_col, int last_row, int last_col) = 0;
    virtual void layout_changed() = 0;  // widths, heights, hidden columns, headings
    virtual void current_changed() = 0;
    virtual void selection_changed() = 0;
};

class GridModel {
  public:
    using Listener = std::function<void(int code)>;

    GridModel();
    GridModel(const GridModel&) = delete;
    GridModel& operator=(const GridModel&) = delete;

    // Notifications: every listener gets every code, in the order they were added.
    void add_listener(Listener listener);
    void set_observer(GridObserver* observer) { observer_ = observer; }

    // The packed cells of the last notifications, shared by all grids of the program.
    static std::uint32_t move_from();
    static std::uint32_t move_to();

    // ---- shape -------------------------------------------------------------------------------
    void set_col_count(int count);
    int col_count() const { return col_count_; }
    int data_row_count() const { return static_cast<int>(rows_.size()); }
    int row_count() const { return data_row_count() + (offers_append_row() ? 1 : 0); }
    // Data rows 0 .. count, all empty; the current cell and the selection are dropped.
    void set_data_row_count(int count);
    // Row count 0 (ClearRows).
    void clear_rows() { set_data_row_count(0); }

    // Refuses (false) a limit below row_count().
    bool set_max_rows(int limit);
    int max_rows() const { return max_rows_; }
    bool is_at_row_limit() const { return at_limit_; }
    int row_count_with_limit_row() const { return row_count() + (at_limit_ ? 1 : 0); }
    // Whether the grid appends rows at all (the kit's own switch); on by default.
    void set_append_allowed(bool on);
    bool offers_append_row() const { return append_allowed_ && data_row_count() < max_rows_; }
    int append_row() const { return offers_append_row() ? data_row_count() + 1 : -1; }

    void set_first_numbered_row(int n) { first_numbered_row_ = n; }
    int first_numbered_row() const { return first_numbered_row_; }
    void enable_insert_key(bool on) { insert_key_ = on; }
    void enable_copy_paste(bool on) { copy_paste_ = on; }
    void set_sort_rows_on_dbl_clk(bool on) { sort_on_dbl_clk_ = on; }
    bool sort_rows_on_dbl_clk() const { return sort_on_dbl_clk_; }

    void hide_cols(int first, int last, bool hide = true);
    bool is_col_hidden(int col) const;
    // Widths and heights in the kit's units (pixels at 96 dpi); column 0 is the row header, row 0
    // the heading row. Data rows share one height.
    void set_col_width(int col, int width);
    int col_width(int col) const;
    void set_heading_height(int height);
    int heading_height() const { return heading_height_; }
    void set_row_height(int height);
    int row_height() const { return row_height_; }
    int min_row_height() const { return 18; }
    int min_col_width() const { return 20; }

    // ---- values ------------------------------------------------------------------------------
    // The stored text; row 0 gives the heading, column 0 the row header's own text (empty unless
    // locked). Out of range: the empty text.
    const std::string& value(int row, int col) const;
    // Stores the text as it stands (no check, no notification; read-only cells too). Row 0 sets a
    // heading. False for a cell outside the data rows.
    bool set_value(int row, int col, std::string text);
    // The text the cell shows: a numeric cell through its format (numeric_display_text), every
    // cell at most SHOWN_TEXT_MAX bytes, the row header its number.
    std::string display_text(int row, int col) const;
    std::string row_header_text(int row) const;

    // The user typed `text` into the cell and committed it. Refused (false, nothing changed) for a
    // read-only, disabled or unknown cell, for a numeric cell that does not accept the text and
    // for a text the page's check refuses. A comma in a decimal cell counts as its point.
    // Into the append row: a new row is added (GN_APPEND), committed at once when it reaches the
    // limit. Into a data row: the record goes into edit mode (GN_EDIT) when it is not already.
    // A changed value then sends GN_MODIFIED.
    bool user_set_text(int row, int col, std::string text);

    // ---- styles ------------------------------------------------------------------------------
    CellStyle& standard_style() { return standard_; }
    void set_col_style(int first, int last, const CellStyle& style);
    void set_row_style(int first, int last, const CellStyle& style);
    // Merged into the cell's own style (a data row or the heading row).
    void set_cell_style(int row, int col, const CellStyle& style);
    // The composed style; a numeric or text cell whose lock attribute is "TRUE" is grey and
    // read-only whatever its stored style says.
    CellStyle style(int row, int col) const;
    bool is_cell_editable(int row, int col) const;

    // 0-based. Lock 1: {disabled, grey, read-only} and the two-blank text; lock 0: {white,
    // editable, enabled}. Row -1 is the whole column (its heading blanked when locking), column -1
    // the whole row (its row header blanked).
    void lock_cells(int col0, int row0, bool lock);
    // 0-based: the lock attribute of the cell's control set to "TRUE" or "FALSE"; other controls:
    // nothing.
    void set_cell_flag(int col0, int row0, bool lock);

    // ---- 0-based access as the pages use it --------------------------------------------------
    void put_int(int col0, int row0, int value);
    void put_text(int col0, int row0, std::string_view text);
    void put_double(int col0, int row0, double value);
    void put_double_row_col(int row, int col, double value) { put_double(col - 1, row - 1, value); }
    // The open editor's text while it is on this cell (row and column from 1), else the stored
    // value.
    std::string get_cell_text(int row, int col) const;
    // The editor's text while it is open on this cell and modified, else the stored value.
    std::string get_text(int col0, int row0) const;
    double get_double(int col0, int row0) const { return c_atof(get_text(col0, row0)); }
    int get_int(int col0, int row0) const { return c_atoi(get_text(col0, row0)); }
    // The drop-down's selection while its editor is open on this cell and modified; else
    // `fallback`.
    int get_combo_index(int col0, int row0, int fallback) const;
    // For drop-down cells (6137, 52528): the chosen item's text while the editor is modified, else
    // the stored value; other cells: the empty text.
    std::string get_combo_text(int col0, int row0) const;

    // ---- current cell, editing ---------------------------------------------------------------
    std::optional<GridCell> current() const { return current_; }
    // Moves the current cell with its notifications; false for a cell outside the grid. The
    // record being edited is committed when the row changes.
    bool set_current_cell(int row, int col);
    // 0-based: remembers the cell as move_from(), then moves there.
    bool move_to_cell(int col0, int row0);
    void set_move_target(int col0, int row0);
    std::uint32_t get_current_cell_packed() const;
    bool is_current_row_last() const;

    bool editing() const { return editing_; }
    // Puts the row's record into edit mode (GN_EDIT).
    void edit(int row);
    // Commits the record being edited.
    void update();
    // Writes the text of an open editor into its cell.
    void transfer_current_cell();
    void set_editor(CellEditorLink link) { editor_ = std::move(link); }
    void clear_editor() { editor_.reset(); }
    const std::optional<CellEditorLink>& editor() const { return editor_; }

    // The drop-down of the current cell changed its selection (before the value is committed).
    void combo_selection_changed();

    // The grid gained (GN_ACTIVATE, the current cell set again or (1, 1)) or lost the focus
    // (GN_DEACTIVATE, after the open editor was committed).
    void activate(bool on);
    // A double click on a cell; on a heading it sorts when sorting on double click is on.
    void double_click(int row, int col);

    RowMark row_mark(int row) const;

    // ---- selection and whole rows ------------------------------------------------------------
    void select_rows(int first, int last, bool add = false);
    void clear_selection();
    // Selected data rows, ascending.
    std::vector<int> selected_rows() const;
    bool is_row_selected(int row) const;

    // The Insert key: one empty row below the current row (at the end when there is none), made
    // current in column 1 and selected, then GN_APPEND. Nothing at the limit or when switched off.
    bool insert_key();
    // The selected rows (the current row when none is selected) as clipboard text: one line per
    // row, cells of columns 1 .. col_count() separated by tabs. nullopt when switched off or
    // nothing to copy. Sends GN_COPY.
    std::optional<std::string> copy();
    std::optional<std::string> cut();
    // Pastes clipboard text at the current row. When the text is what this grid copied last, the
    // rows come back with every column and the lock flags of its first copied row go to the first
    // target row; any other text fills the shown columns in their order. The page's paste check
    // sees the cells before anything changes and may refuse the paste. Sends GN_PASTE; the page
    // may take the paste back while it is told (take_back_paste). Text with more lines than the
    // rows left below the limit is refused whole, before it is split.
    bool paste(std::string_view text);
    // While GN_PASTE is being handled: the grid as it was before the paste (rows, current cell,
    // selection). paste() then answers false and paste_taken_back() true.
    void take_back_paste();
    bool paste_taken_back() const { return paste_taken_back_; }

    // The cells a paste is about to write: for each pasted line its grid row and (column, text)
    // pairs, the texts as they will be stored.
    struct PastedRow {
        int row = 0;
        std::vector<std::pair<int, std::string>> cells;
    };
    // Asked before a paste changes anything; false refuses it (the check tells the user why).
    void set_paste_check(std::function<bool(const std::vector<PastedRow>& rows)> check) {
        paste_check_ = std::move(check);
    }
    // Asked before a typed text is committed into a cell; false refuses it (the check tells the
    // user why).
    void set_text_check(std::function<bool(int row, int col, const std::string& text)> check) {
        text_check_ = std::move(check);
    }
    // A text for a decimal numeric cell with its commas read as points; other cells' texts as
    // they are.
    std::string decimal_text(int row, int col, std::string text) const;
    // Deletes the selected data rows: GN_DELETED once. False when none is selected or the page's
    // check refused them.
    bool delete_records();
    // Asked with the rows before Delete or Cut removes them (ascending); false keeps every row and
    // the cut copies nothing. The check tells the user why.
    void set_delete_check(std::function<bool(const std::vector<int>& rows)> check) {
        delete_check_ = std::move(check);
    }
    // Stable sort of the data rows by a column: numbers by value before other texts. GN_SORTROWS.
    void sort_rows(int col, bool ascending = true);
    int copy_source_row() const { return copy_source_row_; }
    // The rows the last paste wrote (first row and count; count 0 before any paste).
    std::pair<int, int> last_paste() const { return last_paste_; }

    // A number a page keeps with a data row: it moves with its row through sorting, insertion
    // and deletion and is 0 on every new row (appended, inserted or added by a paste); rows that
    // a paste overwrites keep theirs. 0 outside the data rows.
    std::uint64_t row_tag(int row) const;
    void set_row_tag(int row, std::uint64_t tag);

    // Drawing lock: while on, cell changes reach the observer as one refresh at the unlock.
    bool lock_update(bool on);
    // Redraws the whole grid.
    void refresh();

  private:
    struct Row {
        std::vector<std::string> cells;  // columns 1 .. col_count
        std::string header;              // the row header's own text
        std::vector<std::pair<int, CellStyle>> styles;
        std::optional<CellStyle> row_style;
        std::uint64_t tag = 0;
    };
    struct CopiedFlag {
        int control = 0;
        std::string value;  // "TRUE" or "FALSE"
        bool disabled = false;
    };

    void notify(int code);
    bool may_delete(const std::vector<int>& rows) const {
        return !delete_check_ || delete_check_(rows);
    }
    void remove_rows(const std::vector<int>& rows);
    bool valid_cell(int row, int col) const;
    void refresh_limit();
    void insert_data_rows(int at, int count);
    void remove_data_row(int row);
    void changed(int r1, int c1, int r2, int c2);
    void fix_current_after_rows_changed();
    const CellStyle* cell_style(int row, int col) const;
    std::string cell_text_for_copy(int row) const;

    std::vector<Row> rows_;
    std::vector<std::string> headings_;  // columns 0 .. col_count
    std::vector<CellStyle> heading_styles_;
    std::vector<CellStyle> col_styles_;
    std::vector<int> col_widths_;
    std::vector<bool> hidden_;
    CellStyle standard_;
    int col_count_ = 0;
    int max_rows_ = 99999;
    bool at_limit_ = false;
    bool append_allowed_ = true;
    int first_numbered_row_ = 0;
    int copy_source_row_ = -1;
    std::pair<int, int> last_paste_{0, 0};
    bool insert_key_ = true;
    bool copy_paste_ = true;
    bool sort_on_dbl_clk_ = false;
    int heading_height_ = 30;
    int row_height_ = 18;
    int last_sort_col_ = 0;
    bool last_sort_ascending_ = false;

    std::optional<GridCell> current_;
    bool editing_ = false;
    std::vector<int> selected_;
    std::optional<CellEditorLink> editor_;

    std::string copied_text_;
    std::vector<std::vector<std::string>> copied_rows_;  // every column of the copied rows
    std::vector<CopiedFlag> copied_flags_;

    struct PasteSnapshot {
        std::vector<Row> rows;
        std::optional<GridCell> current;
        std::vector<int> selected;
        bool editing = false;
    };
    std::optional<PasteSnapshot> paste_snapshot_;
    bool paste_taken_back_ = false;
    std::function<bool(const std::vector<PastedRow>&)> paste_check_;
    std::function<bool(int, int, const std::string&)> text_check_;

    int canselect_guard_ = 0;
    int modify_guard_ = 0;
    int moved_guard_ = 0;
    bool update_locked_ = false;
    bool changed_while_locked_ = false;

    std::vector<Listener> listeners_;
    GridObserver* observer_ = nullptr;
    std::function<bool(const std::vector<int>&)> delete_check_;
};

// Scope object: drawing locked while it lives; at its end the previous lock state is restored and
// the grid refreshed.
class GridUpdateLock {
  public:
    explicit GridUpdateLock(GridModel& grid) : grid_(grid), previous_(grid.lock_update(true)) {}
    ~GridUpdateLock() { grid_.lock_update(previous_); }
    GridUpdateLock(const GridUpdateLock&) = delete;
    GridUpdateLock& operator=(const GridUpdateLock&) = delete;

  private:
    GridModel& grid_;
    bool previous_;
};

}  // namespace rumo::tables
