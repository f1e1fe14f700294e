// The load page of rumod without a window: chapter LAST, one row per load. Loads have no number of
// their own: column 1 holds the load case (1 .. 500, any number of rows may share one) and the
// chapter is written in the order of the rows. The load type decides which cells of a row can be
// edited and whether the load acts on a node or a member; for a member load the page shows the
// reference length L of the member and marks positions that lie beyond it. The page also holds the
// load case of the self weight (a field of the system record), and its generator writes loads of
// one type with stepped values.
//
// Values and positions are shown with the decimals the load-type catalogue gives the row's type,
// and a value nobody edited is written back as it was read, so small imposed displacements and
// imperfections survive opening and closing the page. Edited and generated values are rounded to
// single precision, as the chapter keeps them. A stored type that the page does not offer (the
// self weight of the sections, or a number outside the catalogue) is kept as long as its cell is
// not edited. Load-type and reference texts match the lists without regard to blanks around them
// (a spreadsheet drops the trailing blank of "a/L "); a text that still names nothing is refused
// with a message, never stored as another kind. The target kind is derived from the type when the
// chapter is written.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "tables/page_dialogs.h"
#include "tables/table_page.h"

namespace rumo::tables {

enum LastColumn : int {
    LAST_CASE = 1,
    LAST_TYPE,
    LAST_TARGET_KIND,
    LAST_TARGET,
    LAST_REF,
    LAST_LENGTH,
    LAST_A,
    LAST_B,
    LAST_X,
    LAST_Y,
    LAST_Z,
    LAST_COLUMNS = LAST_Z,
};

// The grid's row limit: at most this many loads.
constexpr int LAST_ROW_LIMIT = 99999;
// The background of the cells that show what cannot be edited.
inline constexpr std::uint32_t LAST_READ_ONLY = grid_rgb(0xF0, 0xF0, 0xF0);

// What a cell text stands for in CellTextToCode and CodeToCellText.
enum CellCodeKind : int { CODE_LOAD_TYPE = 0, CODE_REFERENCE = 1, CODE_TARGET = 2 };
// CellTextToCode's answer for a load-type or reference text that names nothing.
constexpr int CODE_NONE = -1;

// Kind 0: the first load type of 1 .. 32 whose translated code is the text; kind 1: the first
// reference kind of 1 .. 8 whose text ("a.x " .. "a/L ") is the text; CODE_NONE when none is.
// Kind 2: LOAD_ON_MEMBER for the translated " Stab", else LOAD_ON_NODE.
int CellTextToCode(std::string_view text, int kind);
// Kind 0: the translated code of a type of the catalogue (0 .. 32), the number for any other;
// kind 1: the reference text of a kind 1 .. 8, empty for any other; kind 2: the translated " Stab"
// for LOAD_ON_MEMBER, else " Knoten".
std::string CodeToCellText(int code, int kind);

// The length a member load's positions refer to: from the coordinates of the end node less those
// of the start node, |dx|, |dy|, |dz|, the length in the y-z, x-z and x-y planes, the length
// itself, and 1 for kind 8 (positions as fractions). 0 when the member or one of its nodes is
// missing, or for a kind outside 1 .. 8.
double ReferenceLength(int kind, int member);

// Whether the type (1 .. 32) has a value on a degree of freedom that the system has.
bool load_type_offered(int type, const std::uint8_t* dof_active);
// The types the page offers, in catalogue order.
std::vector<int> offered_load_types(const std::uint8_t* dof_active);

// The state of a cell of columns 5 .. 11 for a load type 1 .. 32: 1 editable, 0 neither editable
// nor showing its text; -1 (the cell is left as it is) for another type or column. Column 6 (L) is
// never editable whatever this says.
int load_cell_state(int type, int col, const std::uint8_t* dof_active);
// The printf format of a type's values and positions: its catalogue decimals but at least 3; 3 for
// a type the catalogue does not hold.
std::string load_value_format(int type);

// A number rounded to single precision as the chapter keeps it; beyond the range of a float the
// largest float of its sign, no number 0.
double single_precision(double value);

// The load generator's lines, in order: target, load case, a, b, X, Y, Z.
enum LoadGeneratorLine : int {
    GEN_TARGET = 0,
    GEN_CASE,
    GEN_A,
    GEN_B,
    GEN_X,
    GEN_Y,
    GEN_Z,
    GEN_LINES
};

// What the load generator shows for a type.
struct LoadGeneratorLayout {
    std::string target_label;                 // German: " Stab" or " Knoten"
    std::array<bool, GEN_LINES> enabled;      // per line
    std::array<std::string, 3> value_labels;  // " %s [%s]" of label and unit (UTF-8)
    std::string value_format;                 // "%.<decimals>lf"
};

struct LoadGeneration {
    int type = 0;
    int count = 0;
    std::array<double, GEN_LINES> first{};
    std::array<double, GEN_LINES> step{};
};

class LastTable final : public TablePage {
  public:
    LastTable();

    void model_to_grid() override;
    // False, after telling the user, when a row holds a load case outside 1 .. 500 or a load-type
    // text that names no type: nothing is written then.
    bool grid_to_model() override;

    // The load case of the self weight as the page holds it (written into the system record with
    // the chapter).
    int self_weight_case() const { return self_weight_; }
    // False for a case outside 0 .. MAX_LOAD_CASES, which is not taken.
    bool set_self_weight_case(int lc);

    // Whether "wählen" is offered: the current column is the target's and the chapter of the row's
    // target kind has records.
    bool target_select_enabled() const;
    // The selector of the target cell of the current row's kind; none for other columns.
    std::optional<SelectorForm> selector_for(int col, int preset) const;

    // The generator's list: one entry "%s %s" (translated code and description) per offered type.
    static std::vector<std::string> generator_entries();
    static LoadGeneratorLayout generator_layout(int type);
    // The rules by which the dialog's texts are read for a type (the lines it disables given as
    // "0").
    static GeneratorForm generator_form(int type);
    // Writes `count` loads of the type after the loads there are: node loads with reference 1,
    // member loads with reference 8 ("a/L "); from the first values on, the target, load case and
    // reals advancing by their steps. A load is stored when its load case is 1 .. 500 and its
    // target 1 .. 100000 (and the grid's row limit is not reached). False when the type is not
    // one of the catalogue's 1 .. 32 or the grid could not be written first.
    bool generate(const LoadGeneration& g);

    // Whether a row's type is one that was stored and is kept because its cell was not edited.
    bool keeps_stored_type(int row) const;

  protected:
    bool check_index_change(int row) override;
    void on_grid_append_row() override;
    void on_grid_paste() override;
    void check_page_cell(int row, int col) override;
    void record_to_row(const std::byte*, int) override {}
    void row_to_record(int, std::byte*) override {}

  private:
    struct RowState {
        LastRecord record;  // as stored; zero for a new row
        bool stored = false;
        std::array<std::string, LAST_COLUMNS + 1> shown;  // texts as loaded or last written
        int accepted_case = 0;
        std::string accepted_type;
    };
    RowState& row_state(int row);
    const RowState* find_row_state(int row) const;
    void show_record(const LastRecord& r, int row);
    void remember_shown(int row);
    LastRecord row_record(int row);
    // The type cell checked: a text that names no type (and is no kept stored type) is refused
    // with a message and the row's last accepted type comes back.
    void check_type(int row);
    void apply_type(int type, int row);
    void set_cell_state(int row, int col, int state);
    void update_length(int row);
    void colour_positions(int row);
    void colour_target(int row);
    bool is_member_row(int row) const;
    bool valid_type_text(int row, const std::string& type_text) const;
    // Whether the row's type has a reference and positions.
    bool uses_reference(int row) const;
    // A reference text is taken when it names a kind (blanks around it aside), is the stored
    // one unchanged, or the row's type has no reference.
    bool valid_reference_text(int row, const std::string& ref_text) const;
    // Type and reference texts that match without their blanks shown as the lists hold them.
    void normalise_lists(int row);

    std::map<std::uint64_t, RowState> rows_;
    std::uint64_t next_tag_ = 1;
    int self_weight_ = 0;
};

}  // namespace rumo::tables
