/*
 * Keeps the contents and behaviour of a table without a window: cell texts, layered styles,
 * current cell, selection, edit state, clipboard and sorting. Rows and columns count from 1, with
 * row 0 for the headings and column 0 for the row headers; methods with col0 and row0 parameters
 * count from 0 and take the column first. User input passes the checks in user_set_text or paste,
 * while set_value writes directly. The observer is told about changes to redraw, and listeners
 * receive GN_ codes, during which they may change the grid again, so several methods read their
 * state anew after notifying.
 */
#include "tables/grid_model.h"

#include <algorithm>
#include <charconv>

#include "platform/text/c_format.h"

namespace rumo::tables {

namespace {

// Shared by all grids of the process and overwritten by the next move or edit, so a listener
// should read them while it handles the notification.
std::uint32_t g_cell_move_from = 0;
std::uint32_t g_cell_move_to = 0;

// Lets value() return a reference even for a cell that does not exist.
const std::string& empty_text() {
    static const std::string empty;
    return empty;
}

// Increments a re-entry counter for the scope.
class Guard {
  public:
    // The count drops again on every way out of the scope, an exception from a listener included.
    // A copy would decrement twice, hence the deleted copy operations.
    explicit Guard(int& counter) : counter_(counter) { ++counter_; }
    ~Guard() { --counter_; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    int& counter_;
};

// A whole text that is a number, for sorting.
std::optional<double> sort_number(const std::string& text) {
    // The character test keeps out texts from_chars would accept, such as "inf" or "1e5"; these
    // sort as text.
    if (text.empty() || !is_numeric_text(text)) return std::nullopt;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1-2" passes the character test, but parsing stops at the second character, so it is no
    // number either.
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Splits text into lines and tab-separated cells: "a\tb\r\nc\n" gives {a, b} and {c}. A final line
// end adds no row, while an empty line in between gives a row with one empty cell.
std::vector<std::vector<std::string>> split_clipboard(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string> cells;
        for (;;) {
            const std::size_t tab = line.find('\t');
            cells.emplace_back(line.substr(0, tab));
            if (tab == std::string_view::npos) break;
            line = line.substr(tab + 1);
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

}  // namespace

// ---- CellStyle --------------------------------------------------------------------------------

CellStyle& CellStyle::set_attribute(int id, std::string value) {
    // Replacing an existing entry keeps each id unique, which attribute() relies on when it
    // returns the first match.
    for (auto& [key, text] : user_attributes)
        if (key == id) {
            text = std::move(value);
            return *this;
        }
    user_attributes.emplace_back(id, std::move(value));
    return *this;
}

// Null means the attribute is not set, which differs from one set to an empty text. The pointer
// goes into this style's own list and is good only until that list changes.
const std::string* CellStyle::attribute(int id) const {
    for (const auto& [key, text] : user_attributes)
        if (key == id) return &text;
    return nullptr;
}

bool CellStyle::attribute_is(int id, std::string_view value) const {
    const std::string* text = attribute(id);
    return text && *text == value;
}

// Lays `over` on top of this style: what it leaves unset stays as it was. The tests ask whether a
// value is present, not whether it is true, so a read_only of false does override an earlier true.
void CellStyle::apply(const CellStyle& over) {
    if (over.control) control = over.control;
    if (over.interior) interior = over.interior;
    if (over.text_colour) text_colour = over.text_colour;
    if (over.read_only) read_only = over.read_only;
    if (over.enabled) enabled = over.enabled;
    if (over.horizontal_alignment) horizontal_alignment = over.horizontal_alignment;
    if (over.bold) bold = over.bold;
    if (over.choice_list) choice_list = over.choice_list;
    // Attributes merge id by id, so an overlay that sets only a lock keeps the number format below
    // it.
    for (const auto& [id, text] : over.user_attributes) set_attribute(id, text);
}

// The 0-based row goes into the high 16 bits and the 0-based column into the low 16: row 3, column
// 2 gives 0x00020001. The cell {0, 0}, used for "no current cell", gives 0xFFFFFFFF.
std::uint32_t pack_cell(GridCell cell) {
    return (static_cast<std::uint32_t>(cell.row - 1) & 0xFFFFu) << 16 |
           (static_cast<std::uint32_t>(cell.col - 1) & 0xFFFFu);
}

// ---- GridModel --------------------------------------------------------------------------------

GridModel::GridModel() {
    // The look every grid starts with: right-aligned text on white, word wrap being the view's.
    standard_.horizontal_alignment = 2;
    standard_.interior = GRID_WHITE;
    // Creates entry 0 of the per-column lists, so that column 0 can be indexed before any column
    // exists.
    set_col_count(0);
}

void GridModel::add_listener(Listener listener) {
    listeners_.push_back(std::move(listener));
}

std::uint32_t GridModel::move_from() {
    return g_cell_move_from;
}

std::uint32_t GridModel::move_to() {
    return g_cell_move_to;
}

void GridModel::notify(int code) {
    // A listener may add listeners; walk by index.
    for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i](code);
}

bool GridModel::valid_cell(int row, int col) const {
    return row >= 1 && row <= data_row_count() && col >= 1 && col <= col_count_;
}

// Without an append row there is no limit to report. Whatever changes the row count, the limit or
// the append permission has to call this afterwards.
void GridModel::refresh_limit() {
    if (!append_allowed_)
        at_limit_ = false;
    else
        at_limit_ = data_row_count() >= max_rows_;
}

// While updates are locked the exact range is dropped and only the fact of a change is kept;
// lock_update(false) then redraws everything.
void GridModel::changed(int r1, int c1, int r2, int c2) {
    if (!observer_) return;
    if (update_locked_) {
        changed_while_locked_ = true;
        return;
    }
    observer_->cells_changed(r1, c1, r2, c2);
}

void GridModel::set_col_count(int count) {
    count = std::max(count, 0);
    if (observer_) observer_->about_to_reset();
    col_count_ = count;
    for (Row& r : rows_) r.cells.resize(static_cast<std::size_t>(count));
    // The per-column lists have one entry more than the cells of a row, because entry 0 belongs to
    // the row header. Column c is therefore index c here but index c - 1 in Row::cells.
    const auto n = static_cast<std::size_t>(count) + 1;
    headings_.resize(n);
    heading_styles_.resize(n);
    col_styles_.resize(n);
    // Only added columns get the width 64; existing ones keep theirs. Column 0 goes back to 22 on
    // each call.
    col_widths_.resize(n, 64);
    col_widths_[0] = 22;
    hidden_.resize(n, false);
    if (current_ && current_->col > count) current_.reset();
    if (observer_) observer_->reset_done();
}

void GridModel::set_data_row_count(int count) {
    count = std::max(count, 0);
    if (observer_) observer_->about_to_reset();
    // Old rows are discarded even when the count stays the same: texts, styles and tags start
    // empty, and current cell, selection and edit state go with them.
    rows_.clear();
    rows_.resize(static_cast<std::size_t>(count));
    for (Row& r : rows_) r.cells.resize(static_cast<std::size_t>(col_count_));
    current_.reset();
    selected_.clear();
    editing_ = false;
    refresh_limit();
    if (observer_) observer_->reset_done();
}

// The limit may not fall below the rows now shown, the append row included: with 10 data rows and
// an append row, 10 is refused and 11 accepted. Raising a full grid of 10 rows to 12 brings the
// append row back, so `after` is 11 and one inserted row is announced.
bool GridModel::set_max_rows(int limit) {
    if (limit < 0 || static_cast<unsigned>(limit) < static_cast<unsigned>(row_count()))
        return false;
    const int before = row_count();
    const int after = data_row_count() + (append_allowed_ && data_row_count() < limit ? 1 : 0);
    if (observer_ && after > before) observer_->rows_about_to_insert(before + 1, after - before);
    if (observer_ && after < before) observer_->rows_about_to_remove(after + 1, before - after);
    // The new limit takes effect between the two observer calls, so the announcement is made while
    // the old row count still holds.
    max_rows_ = limit;
    if (observer_ && after > before) observer_->rows_inserted();
    if (observer_ && after < before) observer_->rows_removed();
    refresh_limit();
    fix_current_after_rows_changed();
    return true;
}

void GridModel::set_append_allowed(bool on) {
    if (on == append_allowed_) return;
    // A grid already at its row limit shows no append row either way, so the view must not be told
    // of one coming or going.
    const bool row_changes = data_row_count() < max_rows_;
    const int before = row_count();
    if (observer_ && row_changes) {
        if (on)
            observer_->rows_about_to_insert(before + 1, 1);
        else
            observer_->rows_about_to_remove(before, 1);
    }
    append_allowed_ = on;
    if (observer_ && row_changes) {
        if (on)
            observer_->rows_inserted();
        else
            observer_->rows_removed();
    }
    refresh_limit();
}

void GridModel::hide_cols(int first, int last, bool hide) {
    first = std::max(first, 1);
    last = std::min(last, col_count_);
    for (int c = first; c <= last; ++c) hidden_[static_cast<std::size_t>(c)] = hide;
    if (observer_) observer_->layout_changed();
}

bool GridModel::is_col_hidden(int col) const {
    return col >= 0 && col <= col_count_ && hidden_[static_cast<std::size_t>(col)];
}

void GridModel::set_col_width(int col, int width) {
    if (col < 0 || col > col_count_) return;
    // The row header column may shrink to nothing; the others keep the minimum width.
    col_widths_[static_cast<std::size_t>(col)] = std::max(width, col == 0 ? 0 : min_col_width());
    if (observer_) observer_->layout_changed();
}

int GridModel::col_width(int col) const {
    return col >= 0 && col <= col_count_ ? col_widths_[static_cast<std::size_t>(col)] : 0;
}

void GridModel::set_heading_height(int height) {
    heading_height_ = std::max(height, min_row_height());
    if (observer_) observer_->layout_changed();
}

void GridModel::set_row_height(int height) {
    row_height_ = std::max(height, min_row_height());
    if (observer_) observer_->layout_changed();
}

// ---- values -----------------------------------------------------------------------------------

const std::string& GridModel::value(int row, int col) const {
    // Anything outside the grid reads as empty, and so does the append row, which has no stored
    // row yet. The reference is good only until the grid changes.
    if (col < 0 || col > col_count_) return empty_text();
    if (row == 0) return headings_[static_cast<std::size_t>(col)];
    if (row < 1 || row > data_row_count()) return empty_text();
    const Row& r = rows_[static_cast<std::size_t>(row - 1)];
    return col == 0 ? r.header : r.cells[static_cast<std::size_t>(col - 1)];
}

// Writes without looking at styles, locks or text_check_ and without notifying listeners, so it
// suits code that fills the grid. The append row is refused, since only data rows have storage.
bool GridModel::set_value(int row, int col, std::string text) {
    if (col < 0 || col > col_count_) return false;
    if (row == 0) {
        headings_[static_cast<std::size_t>(col)] = std::move(text);
        if (observer_) observer_->layout_changed();
        return true;
    }
    if (row < 1 || row > data_row_count()) return false;
    Row& r = rows_[static_cast<std::size_t>(row - 1)];
    (col == 0 ? r.header : r.cells[static_cast<std::size_t>(col - 1)]) = std::move(text);
    changed(row, col, row, col);
    return true;
}

std::string GridModel::row_header_text(int row) const {
    if (row < 1 || row > row_count()) return {};
    if (row <= data_row_count() && !rows_[static_cast<std::size_t>(row - 1)].header.empty())
        return rows_[static_cast<std::size_t>(row - 1)].header;
    // With a first numbered row of 3, rows 1 and 2 show a blank, row 3 shows "2" and row 4 shows
    // "3". With 1 or less each row shows its own number.
    const int n = first_numbered_row_;
    if (n <= 1) return std::to_string(row);
    if (row < n) return " ";
    return std::to_string(row - 1);
}

std::string GridModel::display_text(int row, int col) const {
    if (col == 0) return row_header_text(row);
    const std::string& text = value(row, col);
    if (row == 0) return bounded_text(text, SHOWN_TEXT_MAX);
    const CellStyle s = style(row, col);
    // Only the numeric edit goes through its format. The stored text keeps all its digits, so the
    // shown text must not be taken for the value.
    if (s.control == IDS_CTRL_BRIX_EDIT) {
        const std::string* format = s.attribute(IDS_UA_FORMAT);
        return numeric_display_text(text, format ? *format : std::string_view(),
                                    s.attribute_is(IDS_UA_ALLOW_TEXT, "TRUE"));
    }
    return bounded_text(text, SHOWN_TEXT_MAX);
}

// Takes a text as if typed: refuses locked cells, turns the decimal comma into a point, applies
// the numeric rule and then text_check_, and only then stores it. Typing into the append row
// creates a data row. An unchanged text returns true without any notification.
bool GridModel::user_set_text(int row, int col, std::string text) {
    const bool into_append = offers_append_row() && row == append_row();
    if (!into_append && !valid_cell(row, col)) return false;
    if (col < 1 || col > col_count_) return false;
    const CellStyle s = style(row, col);
    if (s.read_only.value_or(false) || !s.enabled.value_or(true)) return false;
    // Has to come before the numeric check, which would refuse the comma: "1,5" arrives there as
    // "1.5".
    text = decimal_text(row, col, std::move(text));
    if (s.control == IDS_CTRL_BRIX_EDIT) {
        const std::string* format = s.attribute(IDS_UA_FORMAT);
        if (!numeric_text_allowed(text, format ? *format : std::string_view(),
                                  s.attribute_is(IDS_UA_ALLOW_TEXT, "TRUE")))
            return false;
    }
    // The check is skipped when a data cell would keep its text, so an old value that would fail
    // today does not block leaving the cell. In the append row it is asked in any case.
    if (text_check_ && !(!into_append && value(row, col) == text) && !text_check_(row, col, text))
        return false;
    if (into_append) {
        insert_data_rows(row, 1);
        rows_[static_cast<std::size_t>(row - 1)].cells[static_cast<std::size_t>(col - 1)] =
            std::move(text);
        changed(row, 1, row, col_count_);
        // Set before GN_APPEND, so listeners already find the new row in edit state.
        editing_ = true;
        notify(GN_APPEND);
        // When this row fills the grid, its edit state ends right away.
        if (data_row_count() >= max_rows_) update();
    } else {
        std::string& cell =
            rows_[static_cast<std::size_t>(row - 1)].cells[static_cast<std::size_t>(col - 1)];
        if (cell == text) return true;
        if (!editing_) edit(row);
        // The row may have gone in the page's reaction to GN_EDIT.
        if (!valid_cell(row, col)) return false;
        // The cell is looked up afresh instead of through `cell`, because listeners of GN_EDIT may
        // have inserted or removed rows and left that reference dangling.
        rows_[static_cast<std::size_t>(row - 1)].cells[static_cast<std::size_t>(col - 1)] =
            std::move(text);
        changed(row, col, row, col);
    }
    // A listener that sets further cells from within GN_MODIFIED gets them stored but triggers no
    // nested GN_MODIFIED, which prevents endless recursion.
    if (modify_guard_ == 0) {
        Guard guard(modify_guard_);
        g_cell_move_to = pack_cell({row, col});
        notify(GN_MODIFIED);
    }
    return true;
}

// ---- styles -----------------------------------------------------------------------------------

void GridModel::set_col_style(int first, int last, const CellStyle& s) {
    first = std::max(first, 1);
    last = std::min(last, col_count_);
    for (int c = first; c <= last; ++c) col_styles_[static_cast<std::size_t>(c)].apply(s);
    // At least row 1 is reported, even when the grid has no rows.
    changed(1, first, std::max(row_count(), 1), last);
}

void GridModel::set_row_style(int first, int last, const CellStyle& s) {
    first = std::max(first, 1);
    last = std::min(last, data_row_count());
    for (int r = first; r <= last; ++r) {
        auto& rs = rows_[static_cast<std::size_t>(r - 1)].row_style;
        // Rows carry a style of their own only once one is set. The append row cannot have one, as
        // the range ends at the last data row.
        if (!rs) rs.emplace();
        rs->apply(s);
    }
    changed(first, 1, last, col_count_);
}

void GridModel::set_cell_style(int row, int col, const CellStyle& s) {
    if (col < 0 || col > col_count_) return;
    if (row == 0) {
        heading_styles_[static_cast<std::size_t>(col)].apply(s);
        if (observer_) observer_->layout_changed();
        return;
    }
    if (row < 1 || row > data_row_count()) return;
    auto& styles = rows_[static_cast<std::size_t>(row - 1)].styles;
    // Each row holds a short list of column and style pairs with at most one entry per column; a
    // second style for the same cell is merged into the first.
    auto it =
        std::find_if(styles.begin(), styles.end(), [col](const auto& p) { return p.first == col; });
    if (it == styles.end()) {
        styles.emplace_back(col, s);
    } else {
        it->second.apply(s);
    }
    changed(row, col, row, col);
}

const CellStyle* GridModel::cell_style(int row, int col) const {
    if (row < 1 || row > data_row_count()) return nullptr;
    for (const auto& [c, s] : rows_[static_cast<std::size_t>(row - 1)].styles)
        if (c == col) return &s;
    return nullptr;
}

// Composes the effective style in rising priority: grid standard, column, row, cell. The append
// row has only the first two, so a new row looks the way its append row did.
CellStyle GridModel::style(int row, int col) const {
    CellStyle s = standard_;
    if (col < 0 || col > col_count_) return s;
    if (row == 0) {
        s.apply(heading_styles_[static_cast<std::size_t>(col)]);
        return s;
    }
    s.apply(col_styles_[static_cast<std::size_t>(col)]);
    if (row >= 1 && row <= data_row_count()) {
        const Row& r = rows_[static_cast<std::size_t>(row - 1)];
        if (r.row_style) s.apply(*r.row_style);
        if (const CellStyle* own = cell_style(row, col)) s.apply(*own);
    }
    // Lock rendering of numeric and text cells.
    if ((s.control == IDS_CTRL_BRIX_EDIT && s.attribute_is(IDS_UA_EDIT_LOCK, "TRUE")) ||
        (s.control == IDS_CTRL_BRIX_TEXTEDIT && s.attribute_is(IDS_UA_TEXT_LOCK, "TRUE"))) {
        s.interior = GRID_LOCKED_GREY;
        s.read_only = true;
    }
    return s;
}

bool GridModel::is_cell_editable(int row, int col) const {
    // The limit is row_count(), so the append row counts as editable when its column style allows
    // it.
    if (col < 1 || col > col_count_ || row < 1 || row > row_count()) return false;
    const CellStyle s = style(row, col);
    return !s.read_only.value_or(false) && s.enabled.value_or(true) &&
           s.control != IDS_CTRL_OGHEADER;
}

// A negative index stands for the whole direction: (2, -1) locks column 3, (-1, 2) locks row 3,
// and two negative indexes do nothing. Locking also overwrites the cell, the heading or the row
// header with LOCKED_TEXT, and unlocking does not bring the former text back.
void GridModel::lock_cells(int col0, int row0, bool lock) {
    CellStyle s;
    if (lock) {
        s.enabled = false;
        s.interior = GRID_LOCKED_GREY;
        s.read_only = true;
    } else {
        // Unlocking sets each value explicitly. An unset one would leave the lock's value in
        // place, because styles are merged.
        s.interior = GRID_WHITE;
        s.read_only = false;
        s.enabled = true;
    }
    const int row = row0 + 1, col = col0 + 1;
    if (col0 >= 0 && row0 >= 0) {
        if (!valid_cell(row, col)) return;
        set_cell_style(row, col, s);
        if (lock) set_value(row, col, LOCKED_TEXT);
    } else if (row0 < 0 && col0 >= 0) {
        if (col < 1 || col > col_count_) return;
        set_col_style(col, col, s);
        if (lock) set_value(0, col, LOCKED_TEXT);
    } else if (col0 < 0 && row0 >= 0) {
        if (row < 1 || row > data_row_count()) return;
        set_row_style(row, row, s);
        if (lock) set_value(row, 0, LOCKED_TEXT);
    }
}

void GridModel::set_cell_flag(int col0, int row0, bool lock) {
    const int row = row0 + 1, col = col0 + 1;
    if (!valid_cell(row, col)) return;
    // The control decides which attribute holds the lock, for instance 6130 for the numeric edit
    // 6139. A control without a lock attribute leaves the cell as it is.
    const int attribute = lock_attribute_of(style(row, col).control.value_or(0));
    if (attribute == 0) return;
    CellStyle s;
    s.set_attribute(attribute, lock ? "TRUE" : "FALSE");
    set_cell_style(row, col, s);
}

// ---- 0-based access ---------------------------------------------------------------------------

void GridModel::put_int(int col0, int row0, int v) {
    // Column first and counted from 0: put_int(0, 2, 5) writes "5" into row 3, column 1.
    set_value(row0 + 1, col0 + 1, std::to_string(v));
}

void GridModel::put_text(int col0, int row0, std::string_view text) {
    set_value(row0 + 1, col0 + 1, std::string(text));
}

void GridModel::put_double(int col0, int row0, double v) {
    // As the kit stores a double: the shortest text that reads back the same.
    char buffer[32];
    // The shortest form of a double needs at most 24 characters, as in -1.7976931348623157e+308,
    // so the buffer has room to spare.
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    set_value(row0 + 1, col0 + 1, ec == std::errc() ? std::string(buffer, ptr) : std::string("0"));
}

std::string GridModel::get_text(int col0, int row0) const {
    const GridCell cell{row0 + 1, col0 + 1};
    // Text still in the open editor wins over the stored value, but only once the user has changed
    // it and only in the current cell.
    if (editor_ && editor_->cell == cell && current_ == cell && editor_->modified &&
        editor_->modified() && editor_->text)
        return editor_->text();
    return value(cell.row, cell.col);
}

std::string GridModel::get_cell_text(int row, int col) const {
    const GridCell cell{row, col};
    // Unlike get_text, this takes the editor's text even when it is unmodified. Its arguments
    // count from 1, row first.
    if (editor_ && editor_->cell == cell && current_ == cell && editor_->text)
        return editor_->text();
    return value(row, col);
}

int GridModel::get_combo_index(int col0, int row0, int fallback) const {
    const GridCell cell{row0 + 1, col0 + 1};
    // The grid stores texts, not list positions, so only an open, modified editor knows an index;
    // every other cell gives `fallback`.
    if (editor_ && editor_->cell == cell && editor_->modified && editor_->modified() &&
        editor_->combo_index)
        return editor_->combo_index();
    return fallback;
}

std::string GridModel::get_combo_text(int col0, int row0) const {
    const int control = style(row0 + 1, col0 + 1).control.value_or(0);
    // Other controls give an empty text, the drop-down with an editable field (6138) included.
    if (control != IDS_CTRL_PLAIN_COMBOBOX && control != IDS_CTRL_BRIX_COMBOBOX) return {};
    return get_text(col0, row0);
}

// ---- current cell, editing --------------------------------------------------------------------

bool GridModel::set_current_cell(int row, int col) {
    // Moves in a fixed order: GN_CANSELECT with the old cell still current, end of editing when
    // the row is left, the move itself, GN_ROWMOVED if the row changed, then GN_CELLMOVED.
    // GN_CANSELECT returns no answer, so listeners cannot refuse the move through it. Moving to
    // the cell that is already current returns true and notifies nobody.
    if (row < 1 || row > row_count() || col < 1 || col > col_count_) return false;
    const GridCell to{row, col};
    const std::optional<GridCell> from = current_;
    if (from == to) return true;
    if (from && canselect_guard_ == 0) {
        Guard guard(canselect_guard_);
        g_cell_move_from = pack_cell(*from);
        g_cell_move_to = pack_cell(to);
        notify(GN_CANSELECT);
    }
    // The page's reaction may have changed the rows.
    if (row > row_count()) return false;
    // current_ is read again because a GN_CANSELECT listener may have moved it. Moving within the
    // edited row keeps the row in edit state.
    if (editing_ && (!current_ || current_->row != row)) update();
    const std::optional<GridCell> previous = current_;
    current_ = to;
    if (observer_) observer_->current_changed();
    if (moved_guard_ == 0) {
        Guard guard(moved_guard_);
        g_cell_move_to = pack_cell(to);
        // Compared with the cell that was current just before the move, not with the one at the
        // start of the call, for the same reason.
        if (!previous || previous->row != row) notify(GN_ROWMOVED);
        notify(GN_CELLMOVED);
    }
    return true;
}

bool GridModel::move_to_cell(int col0, int row0) {
    // Stays in force only when set_current_cell sends no GN_CANSELECT, such as when there is no
    // current cell; otherwise the cell being left replaces it.
    g_cell_move_from = pack_cell({row0 + 1, col0 + 1});
    return set_current_cell(row0 + 1, col0 + 1);
}

void GridModel::set_move_target(int col0, int row0) {
    g_cell_move_to = pack_cell({row0 + 1, col0 + 1});
}

std::uint32_t GridModel::get_current_cell_packed() const {
    const GridCell cell = current_.value_or(GridCell{0, 0});
    // Although const, this also updates the shared move target. Without a current cell both are
    // 0xFFFFFFFF.
    g_cell_move_to = pack_cell(cell);
    return g_cell_move_to;
}

bool GridModel::is_current_row_last() const {
    // row_count() includes the append row, so the last data row does not count as last while an
    // append row is shown below it.
    return current_ && current_->row == row_count();
}

// Does not test whether editing is already on, so a repeated call sends GN_EDIT again;
// user_set_text asks first. Only the row header is redrawn, as it carries the edit mark.
void GridModel::edit(int row) {
    if (row < 1 || row > data_row_count()) return;
    editing_ = true;
    changed(row, 0, row, 0);
    notify(GN_EDIT);
}

// Ends the edit state without telling listeners; the texts were stored when they were entered, and
// only the row marks need redrawing.
void GridModel::update() {
    if (!editing_) return;
    editing_ = false;
    changed(1, 0, std::max(row_count(), 1), 0);
}

void GridModel::transfer_current_cell() {
    if (editor_ && editor_->commit) editor_->commit();
}

void GridModel::combo_selection_changed() {
    notify(GN_COMBOSEL);
}

void GridModel::activate(bool on) {
    if (on) {
        // With a current cell this changes nothing. Otherwise cell (1, 1) is chosen first, so that
        // GN_ACTIVATE finds a current cell.
        if (current_)
            set_current_cell(current_->row, current_->col);
        else if (row_count() >= 1 && col_count_ >= 1)
            set_current_cell(1, 1);
        notify(GN_ACTIVATE);
    } else {
        // The open editor is committed first, so listeners of GN_DEACTIVATE read the final text.
        transfer_current_cell();
        notify(GN_DEACTIVATE);
    }
}

void GridModel::double_click(int row, int col) {
    notify(GN_DBLCLK);
    if (row == 0 && col >= 1 && col <= col_count_ && sort_on_dbl_clk_) {
        // The first double click on a heading sorts upwards, the next on the same heading
        // downwards, then upwards again. Another column starts upwards.
        const bool ascending = !(col == last_sort_col_ && last_sort_ascending_);
        sort_rows(col, ascending);
    }
}

// The order of the tests is the priority: an edited row shows Editing, and a current append row
// shows Append rather than Current.
RowMark GridModel::row_mark(int row) const {
    const bool current = row > 0 && current_ && current_->row == row;
    const bool append = offers_append_row() && row == append_row();
    if (current && editing_) return RowMark::Editing;
    if (append) return RowMark::Append;
    if (current) return RowMark::Current;
    return RowMark::None;
}

// ---- rows -------------------------------------------------------------------------------------

void GridModel::insert_data_rows(int at, int count) {
    // Does not check the row limit; callers do so beforehand. Any `at` past the last data row
    // means the end.
    const int data_before = data_row_count();
    const int before = row_count();
    Row blank;
    blank.cells.resize(static_cast<std::size_t>(col_count_));
    if (at > data_before) {
        // At the end: the append row becomes the first new data row, so that an editor open on
        // it stays with its row; the view sees rows added below it.
        const int data_after = data_before + count;
        // With 3 data rows and an append row, `before` is 4. One more row gives 4 data rows and
        // `after` 5, so the view is told of a new row 5 while row 4 turns from append row into
        // data. With a limit of 4 both counts are 4 and nothing is announced.
        const int after = data_after + (append_allowed_ && data_after < max_rows_ ? 1 : 0);
        if (observer_ && after > before)
            observer_->rows_about_to_insert(before + 1, after - before);
        rows_.insert(rows_.end(), static_cast<std::size_t>(count), blank);
        if (observer_ && after > before) observer_->rows_inserted();
        changed(data_before + 1, 0, data_after, col_count_);
    } else {
        const bool had_append = offers_append_row();
        if (observer_) observer_->rows_about_to_insert(at, count);
        rows_.insert(rows_.begin() + (at - 1), static_cast<std::size_t>(count), blank);
        // Selection and current cell move with their rows. Shifting all entries from `at` on by
        // the same amount keeps selected_ sorted.
        for (int& r : selected_)
            if (r >= at) r += count;
        if (current_ && current_->row >= at && current_->row <= data_before) current_->row += count;
        if (observer_) observer_->rows_inserted();
        // At the limit the append row goes.
        if (had_append && !offers_append_row() && observer_) {
            observer_->rows_about_to_remove(data_row_count() + 1, 1);
            observer_->rows_removed();
        }
    }
    refresh_limit();
}

// Expects a valid data row and leaves selection and current cell to the caller. Deleting from a
// full grid brings the append row back, which is announced as a separate insertion.
void GridModel::remove_data_row(int row) {
    const bool had_append = offers_append_row();
    if (observer_) observer_->rows_about_to_remove(row, 1);
    rows_.erase(rows_.begin() + (row - 1));
    if (observer_) observer_->rows_removed();
    if (!had_append && offers_append_row() && observer_) {
        observer_->rows_about_to_insert(data_row_count() + 1, 1);
        observer_->rows_inserted();
    }
}

// A current cell past the end moves to the last remaining row and keeps its column.
void GridModel::fix_current_after_rows_changed() {
    if (!current_) return;
    if (row_count() == 0) {
        current_.reset();
    } else if (current_->row > row_count()) {
        current_->row = row_count();
    }
    if (observer_) observer_->current_changed();
}

void GridModel::select_rows(int first, int last, bool add) {
    if (!add) selected_.clear();
    first = std::max(first, 1);
    last = std::min(last, data_row_count());
    for (int r = first; r <= last; ++r) selected_.push_back(r);
    // Sorted and free of duplicates: is_row_selected searches it by halves, copy() takes the front
    // as the topmost row, and remove_rows walks it from the end.
    std::sort(selected_.begin(), selected_.end());
    selected_.erase(std::unique(selected_.begin(), selected_.end()), selected_.end());
    if (observer_) observer_->selection_changed();
}

void GridModel::clear_selection() {
    if (selected_.empty()) return;
    selected_.clear();
    if (observer_) observer_->selection_changed();
}

std::vector<int> GridModel::selected_rows() const {
    return selected_;
}

bool GridModel::is_row_selected(int row) const {
    return std::binary_search(selected_.begin(), selected_.end(), row);
}

bool GridModel::insert_key() {
    if (!insert_key_ || data_row_count() >= max_rows_) return false;
    if (editing_) update();
    // Below the current row of this grid; without one, or from the append row, at the end.
    const int at =
        current_ ? std::min(current_->row + 1, data_row_count() + 1) : data_row_count() + 1;
    insert_data_rows(at, 1);
    set_current_cell(at, 1);
    select_rows(at, at);
    notify(GN_APPEND);
    return true;
}

std::string GridModel::cell_text_for_copy(int row) const {
    // What the user sees: the shown columns in their order.
    std::string line;
    bool first = true;
    for (int c = 1; c <= col_count_; ++c) {
        if (is_col_hidden(c)) continue;
        if (!first) line.push_back('\t');
        first = false;
        // Copies the stored value, not display_text, so digits hidden by the format are kept. Tabs
        // and line breaks become blanks, since they would split the cell when pasted.
        for (char ch : value(row, c))
            line.push_back(ch == '\t' || ch == '\n' || ch == '\r' ? ' ' : ch);
    }
    return line;
}

std::optional<std::string> GridModel::copy() {
    if (!copy_paste_) return std::nullopt;
    std::vector<int> rows = selected_rows();
    // Without a selection the current row is copied, unless it is the append row, which holds no
    // data.
    if (rows.empty() && current_ && current_->row <= data_row_count())
        rows.push_back(current_->row);
    if (rows.empty()) return std::nullopt;
    const int first = rows.front();
    // Changing the current cell notifies listeners, which may remove rows; this is why the loop
    // below checks each row number again.
    if (!current_ || current_->row != first) set_current_cell(first, current_ ? current_->col : 1);
    std::string text;
    copied_rows_.clear();
    for (int r : rows) {
        if (r > data_row_count()) continue;
        text += cell_text_for_copy(r);
        text += '\n';
        // Kept beside the text so that a paste into this grid also restores hidden columns and the
        // original tabs and line breaks.
        copied_rows_.push_back(rows_[static_cast<std::size_t>(r - 1)].cells);
    }
    copy_source_row_ = first - 1;
    copied_text_ = text;
    // Lock flags are taken from the first copied row only, with entry c for column c.
    copied_flags_.assign(static_cast<std::size_t>(col_count_) + 1, CopiedFlag{});
    for (int c = 1; c <= col_count_; ++c) {
        const CellStyle s = style(first, c);
        const int control = s.control.value_or(0);
        const int attribute = lock_attribute_of(control);
        if (attribute == 0) continue;
        if (const std::string* v = s.attribute(attribute)) {
            CopiedFlag& f = copied_flags_[static_cast<std::size_t>(c)];
            f.control = control;
            f.value = *v;
            f.disabled = !s.enabled.value_or(true);
        }
    }
    notify(GN_COPY);
    return text;
}

std::optional<std::string> GridModel::cut() {
    if (!copy_paste_) return std::nullopt;
    std::vector<int> rows = selected_rows();
    if (rows.empty() && current_ && current_->row <= data_row_count())
        rows.push_back(current_->row);
    // Permission to delete is asked before copying, so a refused cut leaves the earlier copy
    // untouched. An accepted one sends GN_COPY, GN_DELETED and GN_CUT in this order.
    if (rows.empty() || !may_delete(rows)) return std::nullopt;
    auto text = copy();
    if (!text) return std::nullopt;
    remove_rows(rows);
    notify(GN_CUT);
    return text;
}

std::string GridModel::decimal_text(int row, int col, std::string text) const {
    const CellStyle s = style(row, col);
    if (s.control != IDS_CTRL_BRIX_EDIT || s.attribute_is(IDS_UA_ALLOW_TEXT, "TRUE")) return text;
    const std::string* format = s.attribute(IDS_UA_FORMAT);
    // An integer format keeps the comma, so the check in user_set_text refuses "1,5" instead of
    // taking it as "1.5".
    if (format && !format->empty() && is_integer_format(*format)) return text;
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// Plans the whole paste first and changes the grid only after all checks have passed. Then it
// takes a snapshot, adds missing rows, writes the cells and sends GN_PASTE, during which a
// listener may undo everything through take_back_paste.
bool GridModel::paste(std::string_view text) {
    paste_taken_back_ = false;
    if (!copy_paste_) return false;
    // A last line without a line end counts too: "a\nb" and "a\nb\n" are both 2 lines. Too long a
    // text is turned away before it is split.
    const auto line_count =
        std::count(text.begin(), text.end(), '\n') + (!text.empty() && text.back() != '\n');
    if (line_count > max_rows_) return false;
    const auto lines = split_clipboard(text);
    if (lines.empty() || col_count_ == 0) return false;
    const int target = current_ ? std::min(current_->row, data_row_count() + 1) : 1;
    const int last = target + static_cast<int>(lines.size()) - 1;
    // Rows past the present data need both the append permission and room below the limit; a paste
    // that does not fit is refused whole, not cut short.
    if (last > data_row_count() && (!append_allowed_ || last > max_rows_)) return false;

    // The grid's own copy comes back whole; any other text goes into the shown columns.
    const bool own = text == copied_text_ && copied_rows_.size() == lines.size();
    std::vector<int> shown;
    for (int c = 1; c <= col_count_; ++c)
        if (!is_col_hidden(c)) shown.push_back(c);
    std::vector<PastedRow> plan(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        PastedRow& p = plan[i];
        p.row = target + static_cast<int>(i);
        if (own) {
            const auto& cells = copied_rows_[i];
            for (int c = 1; c <= col_count_ && c <= static_cast<int>(cells.size()); ++c)
                p.cells.emplace_back(c, cells[static_cast<std::size_t>(c - 1)]);
            continue;
        }
        // Surplus cells of a line are dropped, and a line with fewer cells leaves the remaining
        // columns as they are.
        const std::size_t n = std::min(shown.size(), lines[i].size());
        for (std::size_t k = 0; k < n; ++k) {
            // A row past the data rows composes the column's style, as the new row will.
            p.cells.emplace_back(shown[k], decimal_text(p.row, shown[k], lines[i][k]));
        }
    }
    if (paste_check_ && !paste_check_(plan)) return false;

    if (editing_) update();
    // Taken after update(), so a paste that is taken back returns to a grid that is not being
    // edited.
    paste_snapshot_ = PasteSnapshot{rows_, current_, selected_, editing_};
    if (last > data_row_count()) insert_data_rows(data_row_count() + 1, last - data_row_count());
    {
        GridUpdateLock lock(*this);
        for (const PastedRow& p : plan)
            for (const auto& [c, cell] : p.cells) set_value(p.row, c, cell);
        // Set directly instead of through edit(), so no GN_EDIT is sent; listeners learn of the
        // change by GN_PASTE.
        editing_ = true;
        // Lock flags of the row this grid copied, onto the first target row only; a text copied
        // elsewhere brings none.
        if (own && copy_source_row_ >= 0) {
            for (int c = 1; c <= col_count_ && c < static_cast<int>(copied_flags_.size()); ++c) {
                const CopiedFlag& f = copied_flags_[static_cast<std::size_t>(c)];
                if (f.control == 0) continue;
                const int attribute = lock_attribute_of(f.control);
                CellStyle s;
                // Runs after the values are written, so a column locked in the source row ends up
                // with LOCKED_TEXT rather than the pasted text. "FALSE" unlocks the target cell.
                if (f.value == "TRUE") {
                    s.set_attribute(attribute, "TRUE");
                    if (f.disabled) s.enabled = false;
                    set_cell_style(target, c, s);
                    lock_cells(c - 1, target - 1, true);
                } else if (f.value == "FALSE") {
                    s.set_attribute(attribute, "FALSE");
                    set_cell_style(target, c, s);
                    lock_cells(c - 1, target - 1, false);
                }
            }
        }
    }
    // Set before GN_PASTE, so a listener can ask which rows were filled.
    last_paste_ = {target, static_cast<int>(lines.size())};
    notify(GN_PASTE);
    // From here on the paste can no longer be taken back.
    paste_snapshot_.reset();
    if (paste_taken_back_) {
        last_paste_ = {0, 0};
        return false;
    }
    set_current_cell(target, 1);
    return true;
}

void GridModel::take_back_paste() {
    // Works only while paste() is sending GN_PASTE, and only once, because the snapshot exists no
    // longer than that. Rows the paste added disappear too, since the whole row list is put back.
    if (!paste_snapshot_) return;
    if (observer_) observer_->about_to_reset();
    rows_ = std::move(paste_snapshot_->rows);
    current_ = paste_snapshot_->current;
    selected_ = std::move(paste_snapshot_->selected);
    editing_ = paste_snapshot_->editing;
    paste_snapshot_.reset();
    paste_taken_back_ = true;
    refresh_limit();
    if (observer_) observer_->reset_done();
    if (observer_) observer_->current_changed();
    if (observer_) observer_->selection_changed();
}

bool GridModel::delete_records() {
    const std::vector<int> rows = selected_rows();
    // Needs a selection; unlike cut(), it does not fall back to the current row.
    if (rows.empty() || !may_delete(rows)) return false;
    remove_rows(rows);
    return true;
}

void GridModel::remove_rows(const std::vector<int>& rows) {
    if (editing_) update();
    selected_.clear();
    // Goes from the last row to the first, so the numbers still to come stay valid: for {2, 5},
    // row 5 goes before row 2. This needs `rows` in ascending order.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int r = *it;
        // A current row 6 ends up as row 4 when rows 2 and 5 go, and so stays on the same data. If
        // the current row itself is removed, the row that followed it takes its place.
        if (current_ && current_->row > r) --current_->row;
        remove_data_row(r);
    }
    refresh_limit();
    fix_current_after_rows_changed();
    if (observer_) observer_->selection_changed();
    notify(GN_DELETED);
}

void GridModel::sort_rows(int col, bool ascending) {
    if (col < 1 || col > col_count_) return;
    if (editing_) update();
    if (observer_) observer_->about_to_reset();
    const auto idx = static_cast<std::size_t>(col - 1);
    // Descending order swaps the operands instead of negating the result, so rows with equal
    // values keep their order both ways. Whole rows move, with header, styles and tag.
    std::stable_sort(rows_.begin(), rows_.end(), [idx, ascending](const Row& a, const Row& b) {
        const std::string& x = ascending ? a.cells[idx] : b.cells[idx];
        const std::string& y = ascending ? b.cells[idx] : a.cells[idx];
        const auto nx = sort_number(x), ny = sort_number(y);
        // Numbers compare by value, so 9 comes before 10, and stand ahead of texts; descending
        // order puts the texts first. An empty cell counts as text.
        if (nx && ny) return *nx < *ny;
        if (nx || ny) return nx.has_value();
        return x < y;
    });
    // The selection holds row numbers, which now belong to other rows. The current cell keeps its
    // position, so its contents may differ, hence the current_changed call below.
    selected_.clear();
    last_sort_col_ = col;
    last_sort_ascending_ = ascending;
    if (observer_) observer_->reset_done();
    if (observer_) observer_->current_changed();
    notify(GN_SORTROWS);
}

std::uint64_t GridModel::row_tag(int row) const {
    // Gives 0 for rows without storage, such as the append row.
    return row >= 1 && row <= data_row_count() ? rows_[static_cast<std::size_t>(row - 1)].tag : 0;
}

void GridModel::set_row_tag(int row, std::uint64_t tag) {
    if (row >= 1 && row <= data_row_count()) rows_[static_cast<std::size_t>(row - 1)].tag = tag;
}

void GridModel::refresh() {
    if (observer_ && !update_locked_)
        observer_->cells_changed(0, 0, std::max(row_count(), 1), col_count_);
}

bool GridModel::lock_update(bool on) {
    // Returns the former state so that a nested lock can restore it instead of unlocking too
    // early. The redraw on unlocking happens only if something changed in the meantime.
    const bool previous = update_locked_;
    update_locked_ = on;
    if (!on && changed_while_locked_) {
        changed_while_locked_ = false;
        if (observer_) observer_->cells_changed(0, 0, std::max(row_count(), 1), col_count_);
    }
    return previous;
}

}  // namespace rumo::tables
