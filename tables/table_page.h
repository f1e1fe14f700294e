// What every table page of rumod shares, without a window: one grid row per record of a chapter,
// column 1 the record number. The page sets up its grid from a column table, loads the chapter in
// its sort order, checks a number when its cell is left, gives an appended row the smallest free
// number and the cells of the row above, checks pasted rows, colours reference cells by whether
// the referenced record exists, and writes the grid back into the chapter.
//
// Each row keeps its own record: the fields no column shows come from the record the row was
// loaded from (read again from the store at the save), and a new row starts zeroed, so nothing
// leaks from one record into another. Renumbering is applied once, when the grid is written: every
// stored row maps its number at the load to its number now, and the references of the dependent
// chapters follow that map in one pass, so a number changed twice (5 to 9 and back) leaves them
// where they were. A grid that holds a number outside 1 .. limit or the same number twice is not
// written; the user is told which and the page stays. A paste that gives stored rows other
// numbers renumbers them the same way, but only after the user has seen which rows and how many
// references follow, and agreed; a typed renumbering is taken as it is. Numeric cells take only
// what their field can hold, typed or pasted.
//
// A page is a RecordTablePage<Record> that says how its columns show and read its record; see
// tables/kosy_table.h for the pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "store/group_mask.h"
#include "store/value_limits.h"
#include "tables/grid_model.h"

namespace rumo::tables {

// System types in TableColumn::hidden_for.
constexpr int HIDE_PLANE = 1 << 1;     // plane frame in x-z
constexpr int HIDE_GRILLAGE = 1 << 2;  // grillage in x-y

inline constexpr std::uint32_t REF_MISSING = grid_rgb(255, 0, 0);

struct TableColumn {
    // A numeric column with a printf format, or (format nullptr) a text column.
    TableColumn(const char* heading_, int width_, const char* format_ = nullptr)
        : heading(heading_), width(width_), format(format_) {}
    TableColumn& translate() {
        translated = true;
        return *this;
    }
    TableColumn& hide_for(int types) {
        hidden_for = types;
        return *this;
    }
    TableColumn& internal_only() {
        internal = true;
        return *this;
    }
    TableColumn& refers_to(int chapter, bool zero_missing = false) {
        ref_chapter = chapter;
        zero_is_missing = zero_missing;
        return *this;
    }
    TableColumn& with_look(const CellStyle& style) {
        look = style;
        return *this;
    }
    // A field kept in single precision: a value beyond the range of a float is refused.
    TableColumn& single_precision() {
        magnitude_max = INPUT_REAL_MAX;
        return *this;
    }
    // A node coordinate: a value beyond the coordinate limit is refused.
    TableColumn& coordinate() {
        magnitude_max = INPUT_COORD_MAX;
        return *this;
    }

    const char* heading = "";
    bool translated = false;  // the heading passes through the translation
    int width = 80;           // in the kit's units
    // A numeric editor with this printf format; nullptr: a text cell.
    const char* format = nullptr;
    int hidden_for = 0;     // HIDE_* of the system types that leave the column out
    bool internal = false;  // shown only with the test flag 8, hidden otherwise
    // A reference column: the chapter of the referenced records. Its cell is red while the record
    // does not exist; 0 counts as "none" and is white unless zero_is_missing.
    int ref_chapter = 0;
    bool zero_is_missing = false;
    CellStyle look;  // alignment, colour, font beyond the kind
    // The largest magnitude a numeric cell of the column may hold; 0: what its field type holds
    // (an int for an integer format, the input limit of store/value_limits.h otherwise).
    double magnitude_max = 0;
};

// old number -> new number.
using NumberMap = std::map<int, int>;

// How the references of one chapter to the page's records are rewritten.
struct DependentChapter {
    int chapter = 0;
    // Maps the references inside one record (its bytes); true when one changed.
    std::function<bool(std::byte* record, const NumberMap& map)> rewrite;
};

// The 32-bit reference fields at these offsets.
DependentChapter int32_references(int chapter, std::vector<int> offsets);

// Rewrites every record of the chapters through the map, each record that changed put back in
// place; returns how many records changed.
int rewrite_references(const std::vector<DependentChapter>& dependents, const NumberMap& map);

struct TableSetup {
    int chapter = 0;
    int limit = 0;  // highest record number, also the grid's row limit
    std::size_t record_size = 0;
    std::vector<TableColumn> columns;  // column 1 first
    std::vector<DependentChapter> dependents;
};

// The translated page texts (group "Brix Eingabe", module "rumo_dlg_tab"); a text used as a format
// keeps its conversions, or the German text is taken.
std::string page_text(const char* german);
std::string page_format(const char* german);

// The plural name of a chapter's objects in messages ("Stäbe", "Lasten", ...).
std::string chapter_objects(int chapter);

// How many records of the chapters the map would change, one entry per chapter.
std::vector<std::pair<int, int>> count_references(const std::vector<DependentChapter>& dependents,
                                                  const NumberMap& map);

// "1, 2, 5" of the numbers.
std::string number_list(const std::vector<int>& numbers);

// What the store removes with deleted nodes and members when the model file is written: the
// members and couplings that lose a node, and the loads on a deleted node or a member that goes
// (as rows of the load page, counted from 1).
struct DependentRemoval {
    std::vector<int> members;
    std::vector<int> couplings;
    std::vector<int> load_rows;
    bool empty() const { return members.empty() && couplings.empty() && load_rows.empty(); }
};
DependentRemoval removal_with(const std::vector<int>& nodes, const std::vector<int>& members);

// Before stored nodes or members are deleted whose users would go with them: names them and
// asks; false (No) keeps the rows. `one` and `many` name the deleted objects ("Stab", "Stäbe").
bool confirm_removal(const std::string& one, const std::string& many,
                     const std::vector<int>& numbers, const DependentRemoval& removal);

// Why a numeric cell cannot hold the text (a line naming row and column), or empty when it can:
// an integer cell takes a whole number of an int, a decimal cell a finite number of at most
// `magnitude_max` (0: any finite double); an empty or blank text is always taken. Text cells and
// cells that take any text are not checked.
std::string refused_number(const GridModel& grid, int row, int col, const std::string& text,
                           double magnitude_max, const std::string& column);
// A heading as one line, for messages; the column number when it has none.
std::string heading_line(const GridModel& grid, int col);
// Tells the user why a paste is not done when any reason is given; true then.
bool refuse_pasted_numbers(const std::vector<std::string>& reasons);

// A number as a cell shows it: the printf format in the "C" number format.
std::string cell_number(const char* format, double value);
std::string cell_int(int value);

// The internal group-mask text: "10" and then each of the ten words as " %d".
std::string group_mask_text(const GroupMask& mask);
// Reads a group-mask text: a count, then that many words, each the number after the next blank.
// At most GROUP_MASK_WORDS words are taken; the words the text does not give keep their value.
// False when the count is outside 0..GROUP_MASK_WORDS or the text holds fewer words than its
// count (what it gives is still taken).
bool group_mask_from_text(std::string_view text, GroupMask& mask);

class TablePage {
  public:
    explicit TablePage(TableSetup setup);
    virtual ~TablePage() = default;
    TablePage(const TablePage&) = delete;
    TablePage& operator=(const TablePage&) = delete;

    GridModel& grid() { return grid_; }
    const GridModel& grid() const { return grid_; }
    const TableSetup& setup() const { return spec_; }
    int col_count() const { return static_cast<int>(spec_.columns.size()); }

    // Once, before the first load: columns, styles, headings, sizes, hidden columns.
    virtual void init_grid();
    // The chapter into the grid, in its sort order.
    virtual void model_to_grid();
    // The grid into the chapter. False, after telling the user, when a row holds a number outside
    // 1 .. limit or one that another row holds: nothing is written then.
    virtual bool grid_to_model();

    // The grid's notifications (the page listens to its own grid).
    void on_grid_can_select();
    virtual void on_grid_append_row();
    virtual void on_grid_paste();

    // refused_number for a cell of the page's grid, with its column's range.
    std::string refused_value(int row, int col, const std::string& text) const;

    // The check after leaving a cell; column -1 colours every reference cell of the row.
    void check_cell(int row, int col);
    // The number of the row checked against the range and the other rows: on a refusal the user is
    // told and the row's previous number comes back (false).
    virtual bool check_index_change(int row);
    // The number a row had when it last passed the check (0 for none).
    int remembered_number(int row) const;
    // The number a row had when the chapter was loaded or last written (0 for a new row).
    int original_number(int row) const;
    // The stored numbers of the rows (rows not yet stored left out), ascending.
    std::vector<int> original_numbers(const std::vector<int>& rows) const;

    // The smallest number in 1 .. limit that no data row but `except_row` holds; 0 when none.
    int free_number(int except_row) const;
    bool is_reference_column(int col) const;
    const TableColumn& column(int col) const { return spec_.columns[static_cast<size_t>(col - 1)]; }
    // Whether "wählen" is offered: the current column refers to a chapter that has records.
    virtual bool select_enabled() const;

    // A generator first writes the grid (false: it was not, and nothing is generated); after its
    // records are in the store, the chapter is packed and shown again.
    bool begin_generate();
    void end_generate();

    // Whether a notification changes what the page holds.
    static bool changes_contents(int code);

  protected:
    // The grid's notifications; a page that reacts to more extends it.
    virtual void on_notify(int code);
    // The pasted rows' numbers settled: a number out of range or held twice is replaced (the
    // user is told); stored rows that the paste gives another number are named to the user
    // with the references that would follow them, and on No the paste is taken back (false).
    bool settle_paste();
    // The paste check of the grid: every pasted value the numeric cells can hold.
    virtual bool check_paste(const std::vector<GridModel::PastedRow>& rows);
    // The check of a typed text.
    virtual bool check_typed(int row, int col, const std::string& text);
    // A heading as one line, for messages; the column number when it has none.
    std::string column_name(int col) const;
    // Whether another data row holds the number in column 1.
    bool held_by_other_row(int number, int row) const;
    // The record into row `row`: every column but 1.
    virtual void record_to_row(const std::byte* record, int row) = 0;
    // The shown fields of row `row` into the record (its number is set by the caller).
    virtual void row_to_record(int row, std::byte* record) = 0;
    // The text of column `col` in a first appended row.
    virtual std::string first_row_default(int col) const;
    // The text of column `col` in an appended row, from the row above's text.
    virtual std::string appended_text(int row, int col, std::string above) const;
    // Rules of a page's own columns when a cell is left (col -1: all of them).
    virtual void check_page_cell(int /*row*/, int /*col*/) {}

    // Cell helpers for the pages.
    std::string text(int row, int col) const { return grid_.value(row, col); }
    void set_text(int row, int col, std::string value) {
        grid_.set_value(row, col, std::move(value));
    }
    void set_number(int row, int col, double value);
    // The cell's value; when the cell still shows `old` as its column formats it, `old` itself, so
    // a value nobody edited keeps every digit.
    double read_number(int row, int col, double old) const;
    // The same where the page showed `old` as `shown_old`.
    double read_number(int row, int col, double old, const std::string& shown_old) const;
    int read_int(int row, int col) const;
    void colour_reference(int row, int col);
    void set_interior(int row, int col, std::uint32_t colour);

  private:
    struct RowState {
        int original = 0;
        int accepted = 0;
    };
    RowState& state(int row);
    const RowState* find_state(int row) const;
    bool is_data_row(int row) const { return row >= 1 && row <= grid_.data_row_count(); }

    TableSetup spec_;
    GridModel grid_;
    std::map<std::uint64_t, RowState> rows_;
    std::uint64_t next_tag_ = 1;
};

// The pattern with a typed record.
template <class Record>
class RecordTablePage : public TablePage {
  public:
    explicit RecordTablePage(TableSetup setup) : TablePage(with_size(std::move(setup))) {}

  protected:
    virtual void show(const Record& record, int row) = 0;
    virtual void read(int row, Record& record) = 0;

    void record_to_row(const std::byte* bytes, int row) final {
        Record r;
        std::memcpy(static_cast<void*>(&r), bytes, sizeof r);
        show(r, row);
    }
    void row_to_record(int row, std::byte* bytes) final {
        Record r;
        std::memcpy(static_cast<void*>(&r), bytes, sizeof r);
        read(row, r);
        std::memcpy(bytes, static_cast<const void*>(&r), sizeof r);
    }

  private:
    static TableSetup with_size(TableSetup setup) {
        setup.record_size = sizeof(Record);
        return setup;
    }
};

// The entries of a selector: "0" first where the reference may be none, then every record's
// number in the chapter's order.
std::vector<int> selector_numbers(int chapter, bool with_zero);
// The entry that shows the preset, else the first.
int selector_index(const std::vector<int>& numbers, int preset);

}  // namespace rumo::tables
