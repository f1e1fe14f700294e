// The load page of rumod.
#include "tables/last_table.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "platform/host/sinks.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tables/knot_table.h"
#include "tables/sheet_state.h"
#include "tables/stab_table.h"

namespace rumo::tables {

namespace {

// The types that can be picked run from here to LAST_TYPE_NO. A stored record may hold a type
// outside this range, and several rules below exist to carry such a row through unchanged.
constexpr int FIRST_TYPE = LOAD_TLK;
constexpr int LAST_TYPE_NO = LOAD_TYPE_COUNT - 1;
constexpr int REF_ALONG = 7;     // "a ", positions in metres along the member
constexpr int REF_RELATIVE = 8;  // "a/L "
constexpr int GENERATOR_COUNT_MAX = LAST_ROW_LIMIT;

bool in_catalogue(int type) {
    return type >= FIRST_TYPE && type <= LAST_TYPE_NO;
}

int target_kind_of(int type) {
    // The kind of target follows from the order of the type numbers: from LOAD_TLS on they are
    // member loads. A new type has to be placed on the right side of this border.
    return type >= LOAD_TLS ? LOAD_ON_MEMBER : LOAD_ON_NODE;
}

void tell(const std::string& text) {
    show_box(BoxKind::warning, "", text);
}

// A list text without the blanks around it: a spreadsheet gives "a/L" where the list holds "a/L ".
std::string_view bare(std::string_view text) {
    // Blanks alone are trimmed, no tabs. The result points into the text passed in and is valid
    // only as long as that text lives; the comparisons below use it within one expression, so a
    // temporary is enough.
    const std::size_t a = text.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

std::string catalogue(int index, int what) {
    // The catalogue is kept in Windows-1252, while the grid and its comparisons use UTF-8.
    return cp1252_to_utf8(loadtype_text(index, what));
}

std::string type_code(int type) {
    return page_text(loadtype_text(type, LTT_CODE));
}

// A choice list is one string with an entry per line and no line break at its end.
std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) {
        if (!out.empty()) out += '\n';
        out += s;
    }
    return out;
}

TableSetup last_setup() {
    CellStyle left;
    left.horizontal_alignment = 0;
    CellStyle right;
    right.horizontal_alignment = 2;
    // The starting look of the cells whose use depends on the load type. A row gets them opened or
    // closed by apply_type once its type is known.
    CellStyle grey;
    grey.read_only = true;
    grey.enabled = false;
    grey.interior = LAST_READ_ONLY;
    grey.horizontal_alignment = 2;

    CellStyle type_list = left;
    type_list.control = IDS_CTRL_BRIX_COMBOBOX;
    type_list.enabled = true;
    std::vector<std::string> codes;
    // The list is made once, when the page is built, from the degrees of freedom active at that
    // moment; g_tabHeader has to be filled before.
    for (int t : offered_load_types(g_tabHeader.dof_active)) codes.push_back(type_code(t));
    type_list.choice_list = join(codes);

    CellStyle target_text = grey;
    target_text.control = IDS_CTRL_BRIX_TEXTEDIT;
    target_text.horizontal_alignment = 0;

    CellStyle ref_list = grey;
    ref_list.control = IDS_CTRL_BRIX_COMBOBOX;
    ref_list.horizontal_alignment = 0;
    std::vector<std::string> refs;
    // References count from 1, and the list shows the same texts that CellTextToCode looks for.
    for (int k = 1; k <= LOAD_REF_COUNT; ++k) refs.push_back(CodeToCellText(k, CODE_REFERENCE));
    ref_list.choice_list = join(refs);

    // The target texts, positions and values are wide enough for " Knoten" in full and the five
    // decimals of small displacements and imperfections.
    TableSetup setup;
    setup.chapter = CHAP_LAST;
    setup.limit = LAST_ROW_LIMIT;
    // Load cases repeat from row to row, so the first column is no unique number as on the other
    // pages. The value formats here are a start; apply_type sets the decimals for each row.
    setup.columns = {
        TableColumn("Last-\nfall", 50).translate(),
        TableColumn("Last-\ntyp", 50).translate().with_look(type_list),
        TableColumn(" ", 60).with_look(target_text),
        TableColumn(" ", 50, "%d").with_look(right),
        TableColumn("Bezug\nL,a,b", 50).translate().with_look(ref_list),
        TableColumn("L\n[m],[÷]", 50, "%.3f").with_look(grey),
        TableColumn("a\n[m],[÷]", 60, "%.3f").with_look(grey).single_precision(),
        TableColumn("b\n[m],[÷]", 60, "%.3f").with_look(grey).single_precision(),
        TableColumn("X-Wert\nAnfang", 75, "%.3f").translate().with_look(grey).single_precision(),
        TableColumn("Y-Wert\nEnde", 75, "%.3f").translate().with_look(grey).single_precision(),
        TableColumn("Z-Wert\n ", 75, "%.3f").translate().with_look(grey).single_precision(),
    };
    return setup;
}

}  // namespace

// ---- catalogue rules --------------------------------------------------------------------------

int CellTextToCode(std::string_view text, int kind) {
    switch (kind) {
        case CODE_LOAD_TYPE:
            // A blank cell is answered first, so it cannot match a catalogue text that is blank
            // itself.
            if (bare(text).empty()) return CODE_NONE;
            for (int t = FIRST_TYPE; t <= LAST_TYPE_NO; ++t)
                if (bare(text) == bare(type_code(t))) return t;
            return CODE_NONE;
        case CODE_REFERENCE:
            if (bare(text).empty()) return CODE_NONE;
            // Reference codes start at 1 and catalogue entries at 0, hence k - 1. Blanks are
            // ignored on both sides: "a/L" finds the entry "a/L ".
            for (int k = 1; k <= LOAD_REF_COUNT; ++k)
                if (bare(text) == bare(loadtype_text(k - 1, LTT_REF_A))) return k;
            return CODE_NONE;
        default:
            // The target kind has no "unknown": a text other than " Stab" counts as a node.
            return text == page_text(" Stab") ? LOAD_ON_MEMBER : LOAD_ON_NODE;
    }
}

std::string CodeToCellText(int code, int kind) {
    switch (kind) {
        case CODE_LOAD_TYPE:
            // This accepts more than the way back. A type below FIRST_TYPE is shown by its code
            // and one beyond the catalogue by its number, yet CellTextToCode answers CODE_NONE for
            // both unless a type that can be picked has the same text. valid_type_text covers such
            // rows.
            return code >= 0 && code < LOAD_TYPE_COUNT ? type_code(code) : cell_int(code);
        case CODE_REFERENCE:
            return code >= 1 && code <= LOAD_REF_COUNT ? catalogue(code - 1, LTT_REF_A)
                                                       : std::string();
        default:
            return page_text(code == LOAD_ON_MEMBER ? " Stab" : " Knoten");
    }
}

// Gives the L that the positions a and b are compared with. A missing member or end node gives 0,
// as does an unknown kind, and then a positive position turns red. For a member from (0, 0, 0) to
// (3, 0, 4), kind 1 gives 3, kind 3 gives 4, and kinds 5 and 7 give 5.
double ReferenceLength(int kind, int member) {
    StabRecord s;
    KnotRecord a, b;
    if (member < 1 || dbm_get(CHAP_STAB, member, &s) <= 0) return 0;
    if (s.node_a < 1 || dbm_get(CHAP_KNOT, s.node_a, &a) <= 0) return 0;
    if (s.node_b < 1 || dbm_get(CHAP_KNOT, s.node_b, &b) <= 0) return 0;
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    switch (kind) {
        case 1:
            return std::fabs(dx);
        case 2:
            return std::fabs(dy);
        case 3:
            return std::fabs(dz);
        case 4:
            return std::sqrt(dy * dy + dz * dz);
        case 5:
            return std::sqrt(dx * dx + dz * dz);
        case 6:
            return std::sqrt(dx * dx + dy * dy);
        case 7:
            return std::sqrt(dx * dx + dy * dy + dz * dz);
        case 8:
            // Relative positions are parts of the member length, so the whole member is 1 whatever
            // its size.
            return 1.0;
        default:
            return 0;
    }
}

bool load_type_offered(int type, const std::uint8_t* dof_active) {
    if (!in_catalogue(type)) return false;
    // A type is offered as soon as one of its three components acts in an active degree of
    // freedom; a type without one would leave no value to enter.
    for (int j = 0; j < 3; ++j)
        if (loadtype_value(type, LTV_COMPONENT0 + j, dof_active) != 0) return true;
    return false;
}

std::vector<int> offered_load_types(const std::uint8_t* dof_active) {
    std::vector<int> types;
    for (int t = FIRST_TYPE; t <= LAST_TYPE_NO; ++t)
        if (load_type_offered(t, dof_active)) types.push_back(t);
    return types;
}

// Answers 1 for a cell to be edited, 0 for a greyed one and -1 for one to be left as it is.
// Reference, length and position a go together: without a position none of them has a meaning.
int load_cell_state(int type, int col, const std::uint8_t* dof_active) {
    if (!in_catalogue(type)) return -1;
    switch (col) {
        case LAST_REF:
        case LAST_LENGTH:
        case LAST_A:
            return loadtype_value(type, LTV_HAS_A) != 0 ? 1 : 0;
        case LAST_B:
            return loadtype_value(type, LTV_HAS_B) != 0 ? 1 : 0;
        case LAST_X:
        case LAST_Y:
        case LAST_Z:
            // The component index is the distance from LAST_X, so the three value columns must
            // stay next to each other and in this order.
            return loadtype_value(type, LTV_COMPONENT0 + (col - LAST_X), dof_active) != 0 ? 1 : 0;
        default:
            return -1;
    }
}

std::string load_value_format(int type) {
    // Never fewer than the three decimals every load showed before.
    const int decimals = type >= 0 && type < LOAD_TYPE_COUNT
                             ? std::clamp(loadtype_value(type, LTV_DECIMALS), 3, 9)
                             : 3;
    // The doubled percent sign leaves one in the result: 5 decimals give "%.5lf". The limit of 9
    // keeps the number to one digit.
    return format_c("%%.%ilf", decimals);
}

double single_precision(double value) {
    // The order matters: converting a double beyond the float range is undefined, so NaN and
    // values too large are dealt with first. Infinity ends at FLT_MAX. What returns is a double
    // that a float holds exactly; 0.1 comes back as about 0.1000000015.
    if (std::isnan(value)) return 0;
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<double>(static_cast<float>(value));
}

// ---- the page ---------------------------------------------------------------------------------

LastTable::LastTable() : TablePage(last_setup()) {}

LastTable::RowState& LastTable::row_state(int row) {
    // A row's state is found by a tag kept on the grid row, not by the row number. A row without a
    // tag, or with one that rows_ does not know, gets a new tag and an empty state.
    std::uint64_t tag = grid().row_tag(row);
    if (tag == 0 || !rows_.count(tag)) {
        tag = next_tag_++;
        grid().set_row_tag(row, tag);
        rows_[tag] = RowState{};
    }
    return rows_[tag];
}

const LastTable::RowState* LastTable::find_row_state(int row) const {
    // The const lookup creates nothing: a row without a state gives a null pointer, which the
    // callers test.
    const auto it = rows_.find(grid().row_tag(row));
    return it == rows_.end() ? nullptr : &it->second;
}

void LastTable::show_record(const LastRecord& r, int row) {
    set_text(row, LAST_CASE, cell_int(r.lc));
    set_text(row, LAST_TYPE, CodeToCellText(r.type, CODE_LOAD_TYPE));
    set_text(row, LAST_TARGET_KIND, CodeToCellText(r.target_kind, CODE_TARGET));
    set_text(row, LAST_TARGET, cell_int(r.target));
    set_text(row, LAST_REF, CodeToCellText(r.ref, CODE_REFERENCE));
    // L is no part of the record. It starts at 0 and is worked out by update_length for member
    // loads.
    set_text(row, LAST_LENGTH, cell_number("%.3f", 0.0));
    const std::string format = load_value_format(r.type);
    const double values[] = {r.a, r.b, r.x, r.y, r.z};
    // Relies on LAST_A to LAST_Z being consecutive and in the order of the array.
    for (int i = 0; i < 5; ++i) set_text(row, LAST_A + i, cell_number(format.c_str(), values[i]));
}

void LastTable::remember_shown(int row) {
    RowState& s = row_state(row);
    // The texts as shown are the yardstick for "unchanged": row_record keeps the stored value of a
    // cell whose text still equals the one remembered here.
    for (int c = 1; c <= LAST_COLUMNS; ++c) s.shown[static_cast<size_t>(c)] = text(row, c);
}

void LastTable::model_to_grid() {
    const int n = dbm_nrec(CHAP_LAST);
    GridUpdateLock lock(grid());
    // The old rows and their states go before the new rows are made, so no earlier state can be
    // taken for a freshly loaded load.
    grid().set_data_row_count(0);
    rows_.clear();
    grid().set_data_row_count(n);
    for (int i = 1; i <= n; ++i) {
        LastRecord r;
        dbm_sget(CHAP_LAST, i, &r);
        show_record(r, i);
        RowState& s = row_state(i);
        // Record, stored flag and shown texts have to be in place before check_page_cell. It asks
        // them whether a type outside the catalogue may stay; without them such a row would be
        // changed to LOAD_FLK with a warning.
        s.record = r;
        s.stored = true;
        s.accepted_case = r.lc;
        s.accepted_type = text(i, LAST_TYPE);
        remember_shown(i);
        check_page_cell(i, -1);
    }
    // The page works on its own copy, which goes back to the header when grid_to_model succeeds.
    self_weight_ = g_tabHeader.self_weight_lc;
}

bool LastTable::keeps_stored_type(int row) const {
    // True for a stored type that cannot be picked, as long as its cell still shows the same text.
    // row_record then leaves type and target kind as they are stored.
    const RowState* s = find_row_state(row);
    return s && s->stored && !in_catalogue(s->record.type) &&
           text(row, LAST_TYPE) == s->shown[LAST_TYPE];
}

bool LastTable::valid_type_text(int row, const std::string& type_text) const {
    if (CellTextToCode(type_text, CODE_LOAD_TYPE) != CODE_NONE) return true;
    const RowState* s = find_row_state(row);
    // A text that names no type is accepted only as the unchanged text of a stored record whose
    // type lies outside the catalogue. The text is an argument because callers also test
    // candidates not yet in the cell.
    return s && s->stored && !in_catalogue(s->record.type) && type_text == s->shown[LAST_TYPE];
}

bool LastTable::uses_reference(int row) const {
    const RowState* s = find_row_state(row);
    const int t = keeps_stored_type(row) && s
                      ? s->record.type
                      : CellTextToCode(text(row, LAST_TYPE), CODE_LOAD_TYPE);
    // A kept type lies outside the catalogue and so has no use for a reference.
    return in_catalogue(t) && loadtype_value(t, LTV_HAS_A) != 0;
}

bool LastTable::valid_reference_text(int row, const std::string& ref_text) const {
    // Three ways to pass: the text is a known reference, it is what the stored row showed from the
    // start, or the type has no position, so the reference has no effect.
    if (CellTextToCode(ref_text, CODE_REFERENCE) != CODE_NONE) return true;
    const RowState* s = find_row_state(row);
    if (s && s->stored && ref_text == s->shown[LAST_REF]) return true;
    return !uses_reference(row);
}

void LastTable::normalise_lists(int row) {
    // What matched without its blanks is shown as the list holds it.
    const int t = CellTextToCode(text(row, LAST_TYPE), CODE_LOAD_TYPE);
    // Cells are written only on a difference. A text that matches nothing is left alone for the
    // validity checks that follow.
    if (t != CODE_NONE && text(row, LAST_TYPE) != CodeToCellText(t, CODE_LOAD_TYPE))
        set_text(row, LAST_TYPE, CodeToCellText(t, CODE_LOAD_TYPE));
    const int k = CellTextToCode(text(row, LAST_REF), CODE_REFERENCE);
    if (k != CODE_NONE && text(row, LAST_REF) != CodeToCellText(k, CODE_REFERENCE))
        set_text(row, LAST_REF, CodeToCellText(k, CODE_REFERENCE));
}

LastRecord LastTable::row_record(int row) {
    const RowState& s = row_state(row);
    // A stored row starts from its record, so whatever the user did not touch keeps its full
    // precision: a value 1.23456 shown as 1.235 is stored as 1.23456 again, not as the rounded
    // text.
    LastRecord r = s.stored ? s.record : LastRecord{};
    const auto unchanged = [&](int col) { return s.stored && text(row, col) == s.shown[col]; };
    r.lc = read_int(row, LAST_CASE);
    // The target kind is derived together with the type; a kept type also keeps the kind stored
    // with it.
    if (!keeps_stored_type(row)) {
        r.type = CellTextToCode(text(row, LAST_TYPE), CODE_LOAD_TYPE);
        r.target_kind = target_kind_of(r.type);
    }
    r.target = read_int(row, LAST_TARGET);
    if (!unchanged(LAST_REF)) {
        // A text that names no reference passed the checks only where the type has none.
        const int ref = CellTextToCode(text(row, LAST_REF), CODE_REFERENCE);
        // An unknown text leaves a stored row its former reference; a new row has none to fall
        // back on and gets the true length.
        if (ref != CODE_NONE)
            r.ref = ref;
        else if (!s.stored)
            r.ref = REF_ALONG;
    }
    double* values[] = {&r.a, &r.b, &r.x, &r.y, &r.z};
    for (int i = 0; i < 5; ++i)
        if (!unchanged(LAST_A + i)) *values[i] = single_precision(c_atof(text(row, LAST_A + i)));
    // A value the system does not show is one that the row above or a former type left in its
    // cell: a new row or a new type stores 0 there. A row kept as it was stays byte for byte.
    const bool same_type = s.stored && r.type == s.record.type;
    // Indices 2 to 4 are x, y and z, so i - 2 is the component. If the type changes from one that
    // shows y to one that hides it, y becomes 0 even though its text is unchanged.
    for (int i = 2; i < 5; ++i)
        if (in_catalogue(r.type) && !(same_type && unchanged(LAST_A + i)) &&
            load_value_hidden(r.type, i - 2, g_tabHeader.dof_active))
            *values[i] = 0;
    return r;
}

bool LastTable::grid_to_model() {
    // The cell still being edited is taken over first, or its text would be missing from the
    // checks and from the records.
    grid().transfer_current_cell();
    on_grid_can_select();
    const int n = grid().data_row_count();

    // Problems of all rows are collected and told in one box. Nothing in the store has changed up
    // to that point, so a refusal leaves the model as it was.
    std::string problems;
    const auto problem = [&](const std::string& line) {
        if (!problems.empty()) problems += '\n';
        problems += line;
    };
    for (int r = 1; r <= n; ++r) {
        const int lc = read_int(r, LAST_CASE);
        if (lc < 1 || lc > MAX_LOAD_CASES)
            problem(format_c(page_format("Index %d ist nicht erlaubt").c_str(), lc));
        // The reference is looked at only in a row whose type passed, because the type decides
        // whether a reference is needed.
        if (!valid_type_text(r, text(r, LAST_TYPE)))
            problem(format_c(page_format("Der Lasttyp \"%s\" ist nicht bekannt").c_str(),
                             text(r, LAST_TYPE).c_str()));
        else if (!valid_reference_text(r, text(r, LAST_REF)))
            problem(format_c(page_format("Der Bezug \"%s\" ist nicht bekannt").c_str(),
                             text(r, LAST_REF).c_str()));
    }
    if (!problems.empty()) {
        tell(problems);
        return false;
    }

    std::vector<LastRecord> records;
    records.reserve(static_cast<size_t>(n));
    // The records are complete before the chapter is cleared, and from there to the new snapshots
    // no check can refuse.
    for (int r = 1; r <= n; ++r) records.push_back(row_record(r));
    dbm_clear(CHAP_LAST);
    // A load has no number of its own, so 0 is passed for each one; loads are counted with
    // dbm_nrec and read in sequence with dbm_sget.
    for (LastRecord& r : records) dbm_put(CHAP_LAST, 0, &r);
    g_tabHeader.self_weight_lc = self_weight_;
    dbm_sort(CHAP_LAST, "pack");
    // Rows are paired with the local vector, not with the store, whose order may differ from the
    // grid after the sort. The new snapshot makes the saved state the one that later changes are
    // measured against.
    for (int r = 1; r <= n; ++r) {
        RowState& s = row_state(r);
        s.record = records[static_cast<size_t>(r - 1)];
        s.stored = true;
        remember_shown(r);
    }
    return true;
}

bool LastTable::set_self_weight_case(int lc) {
    // 0 is accepted here, unlike in the load case column. The value stays in the page until
    // grid_to_model writes it.
    if (lc < 0 || lc > MAX_LOAD_CASES) return false;
    self_weight_ = lc;
    return true;
}

bool LastTable::check_index_change(int row) {
    if (row < 1 || row > grid().data_row_count()) return false;
    RowState& s = row_state(row);
    const int v = read_int(row, LAST_CASE);
    if (v < 1 || v > MAX_LOAD_CASES) {
        tell(format_c(page_format("Index %d ist nicht erlaubt").c_str(), v));
        // The cell goes back to the last case that passed: with 3 accepted and 0 typed, the user
        // gets the warning and sees 3 again.
        set_text(row, LAST_CASE, cell_int(s.accepted_case));
        return false;
    }
    s.accepted_case = v;
    return true;
}

void LastTable::check_page_cell(int row, int col) {
    // Column -1 stands for the whole row. Load case and values have no effect on other cells, so
    // they end here.
    switch (col) {
        case -1:
        case LAST_TYPE:
        case LAST_TARGET:
        case LAST_REF:
        case LAST_A:
        case LAST_B:
            break;
        default:
            return;
    }
    // The type comes first because it sets the target kind, which update_length and colour_target
    // read to tell a member from a node.
    if (col == -1 || col == LAST_TYPE) check_type(row);
    // A new type, reference or member changes L; the positions compare with the new L at once.
    if (col == -1 || col == LAST_TYPE || col == LAST_REF || col == LAST_TARGET) update_length(row);
    colour_positions(row);
    if (col == -1 || col == LAST_TYPE || col == LAST_TARGET) colour_target(row);
}

void LastTable::check_type(int row) {
    RowState& s = row_state(row);
    // get_combo_text counts rows and columns from 0, the rest of the page from 1.
    std::string t_text = grid().get_combo_text(LAST_TYPE - 1, row - 1);
    if (!valid_type_text(row, t_text)) {
        tell(format_c(page_format("Der Lasttyp \"%s\" ist nicht bekannt").c_str(), t_text.c_str()));
        // The last accepted type is tested again before it is put back; if it is not valid for
        // this row, LOAD_FLK takes its place.
        t_text = valid_type_text(row, s.accepted_type) ? s.accepted_type
                                                       : CodeToCellText(LOAD_FLK, CODE_LOAD_TYPE);
    }
    const int named = CellTextToCode(t_text, CODE_LOAD_TYPE);
    if (named != CODE_NONE) t_text = CodeToCellText(named, CODE_LOAD_TYPE);
    if (text(row, LAST_TYPE) != t_text) set_text(row, LAST_TYPE, t_text);
    s.accepted_type = t_text;
    // Asked after the cell has its final text, which this test compares with the one first shown.
    if (keeps_stored_type(row)) {
        set_text(row, LAST_TARGET_KIND, CodeToCellText(s.record.target_kind, CODE_TARGET));
        apply_type(s.record.type, row);
        return;
    }
    const int t = CellTextToCode(t_text, CODE_LOAD_TYPE);
    set_text(row, LAST_TARGET_KIND, CodeToCellText(target_kind_of(t), CODE_TARGET));
    apply_type(t, row);
}

void LastTable::apply_type(int type, int row) {
    // The format needs a catalogue entry, the cell states a type that can be picked. A kept type
    // between the two limits therefore gets its decimals, while its cells stay as they are.
    if (type < 0 || type >= LOAD_TYPE_COUNT) return;
    CellStyle format;
    format.set_attribute(IDS_UA_FORMAT, load_value_format(type));
    for (int c = LAST_A; c <= LAST_Z; ++c) grid().set_cell_style(row, c, format);
    if (!in_catalogue(type)) return;
    for (int c = LAST_REF; c <= LAST_Z; ++c)
        set_cell_state(row, c, load_cell_state(type, c, g_tabHeader.dof_active));
    // Set after the loop, which opens L together with a. L is calculated and must stay locked. The
    // text colour is not touched here, so L is readable where the type has a position and hidden
    // where it has none.
    CellStyle length;
    length.interior = LAST_READ_ONLY;
    length.read_only = true;
    length.enabled = false;
    grid().set_cell_style(row, LAST_LENGTH, length);
}

void LastTable::set_cell_state(int row, int col, int state) {
    CellStyle s;
    if (state == 0) {
        s.interior = LAST_READ_ONLY;
        // Text in the colour of the ground makes the value invisible, but it is still in the cell.
        // row_record therefore has to clear hidden components itself.
        s.text_colour = LAST_READ_ONLY;
        s.read_only = true;
        s.enabled = false;
    } else if (state == 1) {
        s.interior = GRID_WHITE;
        s.text_colour = grid_rgb(0, 0, 0);
        s.read_only = false;
        s.enabled = true;
    } else {
        return;
    }
    grid().set_cell_style(row, col, s);
}

bool LastTable::is_member_row(int row) const {
    return text(row, LAST_TARGET_KIND) == page_text(" Stab");
}

void LastTable::update_length(int row) {
    // L belongs to member loads; in a node row the cell keeps its text.
    if (!is_member_row(row)) return;
    const int member = read_int(row, LAST_TARGET);
    const std::string ref = grid().get_combo_text(LAST_REF - 1, row - 1);
    set_text(row, LAST_LENGTH,
             cell_number("%.3f", ReferenceLength(CellTextToCode(ref, CODE_REFERENCE), member)));
}

void LastTable::colour_positions(int row) {
    const GridModel& g = grid();
    const double l = c_atof(g.get_cell_text(row, LAST_LENGTH));
    const double a = c_atof(g.get_cell_text(row, LAST_A));
    const double b = c_atof(g.get_cell_text(row, LAST_B));
    // L is read from a cell rounded to three decimals, and 0.0005 is half of the last one. With L
    // = 3.3333 shown as 3.333, a = 1.3333 and b = 2.0 still fit. Locked cells are passed over so
    // that they keep their grey.
    if (!g.style(row, LAST_B).read_only.value_or(false))
        set_interior(row, LAST_B, l + 0.0005 >= a + b ? GRID_WHITE : REF_MISSING);
    if (!g.style(row, LAST_A).read_only.value_or(false))
        set_interior(row, LAST_A, l >= a ? GRID_WHITE : REF_MISSING);
}

void LastTable::colour_target(int row) {
    const int nr = read_int(row, LAST_TARGET);
    const int chapter = is_member_row(row) ? CHAP_STAB : CHAP_KNOT;
    // With a null pointer the store is asked only whether the record exists.
    set_interior(row, LAST_TARGET,
                 nr >= 1 && dbm_get(chapter, nr, nullptr) > 0 ? GRID_WHITE : REF_MISSING);
}

void LastTable::on_grid_append_row() {
    const auto current = grid().current();
    if (!current || current->row < 1 || current->row > grid().data_row_count()) return;
    // The column the user is in is remembered, since its content is what started the new row and
    // must not be overwritten by the copy.
    const int r = current->row, c = current->col;
    grid().transfer_current_cell();
    GridUpdateLock lock(grid());
    // What the user typed or chose in the new row stays; the rest comes from the row above.
    if (r == 1) {
        if (c != LAST_TYPE) set_text(r, LAST_TYPE, CodeToCellText(LOAD_FLK, CODE_LOAD_TYPE));
        if (c != LAST_CASE) set_text(r, LAST_CASE, "1");
        if (c != LAST_TARGET) set_text(r, LAST_TARGET, "1");
        set_text(r, LAST_REF, CodeToCellText(REF_ALONG, CODE_REFERENCE));
        for (int j = LAST_LENGTH; j <= LAST_Z; ++j) set_text(r, j, "0.000");
    } else {
        // L and the target kind are copied too and then set right by check_page_cell at the end.
        for (int j = 1; j <= LAST_COLUMNS; ++j)
            if (j != c) set_text(r, j, text(r - 1, j));
    }
    RowState& s = row_state(r);
    // A new row must not inherit a stored record, or row_record would treat its cells as unchanged
    // values of that record.
    s = RowState{};
    const int lc = read_int(r, LAST_CASE);
    const int above = r > 1 ? read_int(r - 1, LAST_CASE) : 1;
    // A typed case out of range is not remembered as accepted; check_index_change would otherwise
    // put the bad number back.
    s.accepted_case = lc >= 1 && lc <= MAX_LOAD_CASES ? lc : above;
    s.accepted_type = r > 1 ? text(r - 1, LAST_TYPE) : CodeToCellText(LOAD_FLK, CODE_LOAD_TYPE);
    check_page_cell(r, -1);
}

void LastTable::on_grid_paste() {
    const auto [first, count] = grid().last_paste();
    std::string told;
    const auto note = [&](const std::string& line) {
        if (!told.empty()) told += '\n';
        told += line;
    };
    GridUpdateLock lock(grid());
    // The pasted range is cut off at the ends of the grid. Rows are handled from top to bottom, so
    // the row above is already corrected when its case is borrowed below.
    for (int r = first; r < first + count && r >= 1 && r <= grid().data_row_count(); ++r) {
        RowState& s = row_state(r);
        const int v = read_int(r, LAST_CASE);
        if (v < 1 || v > MAX_LOAD_CASES) {
            // Fallbacks in turn: the case last accepted in this row, the case of the row above,
            // then 1.
            int k = s.accepted_case;
            if (k < 1 || k > MAX_LOAD_CASES) k = r > 1 ? read_int(r - 1, LAST_CASE) : 1;
            if (k < 1 || k > MAX_LOAD_CASES) k = 1;
            set_text(r, LAST_CASE, cell_int(k));
            note(format_c(
                page_format("Index %d ist nicht erlaubt, die Zeile erhält den Index %d").c_str(), v,
                k));
        }
        s.accepted_case = read_int(r, LAST_CASE);
        // Before the checks, so that a text differing from the list only in its blanks is put into
        // the list's form and not reported.
        normalise_lists(r);
        const std::string typed = text(r, LAST_TYPE);
        if (!valid_type_text(r, typed)) {
            const std::string k = valid_type_text(r, s.accepted_type)
                                      ? s.accepted_type
                                      : CodeToCellText(LOAD_FLK, CODE_LOAD_TYPE);
            set_text(r, LAST_TYPE, k);
            note(format_c(
                page_format("Der Lasttyp \"%s\" ist nicht bekannt, die Zeile erhält den Lasttyp %s")
                    .c_str(),
                typed.c_str(), k.c_str()));
        }
        // Read after the type is settled, since a type without a position lets an unknown
        // reference pass.
        const std::string ref = text(r, LAST_REF);
        if (!valid_reference_text(r, ref)) {
            // A stored row returns to the reference it showed; a new one becomes relative to the
            // member length.
            const std::string k = s.stored && valid_reference_text(r, s.shown[LAST_REF])
                                      ? s.shown[LAST_REF]
                                      : CodeToCellText(REF_RELATIVE, CODE_REFERENCE);
            set_text(r, LAST_REF, k);
            note(format_c(
                page_format("Der Bezug \"%s\" ist nicht bekannt, die Zeile erhält den Bezug \"%s\"")
                    .c_str(),
                ref.c_str(), k.c_str()));
        }
        // The target kind, the editable cells and L follow the pasted type.
        check_page_cell(r, -1);
    }
    // One message for the whole paste, after the last row has been corrected.
    if (!told.empty()) tell(told);
}

bool LastTable::target_select_enabled() const {
    const auto current = grid().current();
    if (!current || current->col != LAST_TARGET) return false;
    const std::string& kind = text(current->row, LAST_TARGET_KIND);
    // The selector is offered only when there is something to choose: at least one member or one
    // node, depending on the row's target kind.
    if (kind == page_text(" Stab")) return dbm_nrec(CHAP_STAB) > 0;
    if (kind == page_text(" Knoten")) return dbm_nrec(CHAP_KNOT) > 0;
    return false;
}

std::optional<SelectorForm> LastTable::selector_for(int col, int preset) const {
    const auto current = grid().current();
    if (col != LAST_TARGET || !current) return std::nullopt;
    // The column alone does not decide here: the same cell refers to a member or to a node, so the
    // current row is asked.
    if (is_member_row(current->row)) return StabTable::selector(preset);
    return KnotTable::selector(preset);
}

// ---- the generator ----------------------------------------------------------------------------

std::vector<std::string> LastTable::generator_entries() {
    std::vector<std::string> entries;
    // The entries follow offered_load_types one to one, so the position of a choice leads back to
    // its type through the same list.
    for (int t : offered_load_types(g_tabHeader.dof_active))
        entries.push_back(format_c("%s %s", type_code(t).c_str(),
                                   page_text(catalogue(t, LTT_TEXT).c_str()).c_str()));
    return entries;
}

LoadGeneratorLayout LastTable::generator_layout(int type) {
    LoadGeneratorLayout l;
    // The same border as in target_kind_of; the two must agree, or the label would name another
    // target than the one stored.
    l.target_label = type >= LOAD_TLS ? " Stab" : " Knoten";
    l.enabled[GEN_TARGET] = true;
    l.enabled[GEN_CASE] = true;
    l.enabled[GEN_A] = loadtype_value(type, LTV_HAS_A) != 0;
    l.enabled[GEN_B] = loadtype_value(type, LTV_HAS_B) != 0;
    const std::string unit = catalogue(type, LTT_UNIT);
    for (int j = 0; j < 3; ++j) {
        // A component that is switched off still gets its label below, so the three lines keep
        // their positions.
        l.enabled[static_cast<size_t>(GEN_X + j)] =
            loadtype_value(type, LTV_COMPONENT0 + j, g_tabHeader.dof_active) != 0;
        l.value_labels[static_cast<size_t>(j)] = format_c(
            " %s [%s]", page_text(catalogue(type, LTT_LABEL0 + j).c_str()).c_str(), unit.c_str());
    }
    l.value_format = load_value_format(type);
    return l;
}

GeneratorForm LastTable::generator_form(int type) {
    const LoadGeneratorLayout l = generator_layout(type);
    GeneratorForm g;
    g.caption = " Generierung: Lasten";
    g.help_topic = "/tab_last.htm";
    // The order is target, load case, a, b and then the three components. Positions are entered
    // relative to the length, which matches the reference generate gives a member load.
    g.lines = {GeneratorLine(l.target_label, false, 1, 0), GeneratorLine(" Lastfall", false, 1, 0),
               GeneratorLine(" a/L", true, 0, 0, l.enabled[GEN_A]),
               GeneratorLine(" b/L", true, 0, 0, l.enabled[GEN_B])};
    for (int j = 0; j < 3; ++j)
        g.lines.emplace_back(l.value_labels[static_cast<size_t>(j)], true, 0, 0,
                             l.enabled[static_cast<size_t>(GEN_X + j)]);
    // The count starts at 0, so confirming the form untouched generates no load.
    g.count = 0;
    g.count_min = 0;
    g.count_max = GENERATOR_COUNT_MAX;
    // The first target is not checked: a target outside 1 .. 100000 is only skipped.
    g.first_min = INT_MIN;
    g.first_max = INT_MAX;
    return g;
}

bool LastTable::generate(const LoadGeneration& g) {
    // Tested before begin_generate, so an unknown type leaves the grid unsaved and the model as it
    // is.
    if (!in_catalogue(g.type)) return false;
    if (!begin_generate()) return false;
    // One record serves the whole run: type, target kind and reference stay the same. Case and
    // target are both filled again before a put, so a skipped pass leaves nothing behind in a
    // stored load.
    LastRecord r;
    r.type = g.type;
    r.target_kind = target_kind_of(g.type);
    r.ref = r.target_kind == LOAD_ON_MEMBER ? REF_RELATIVE : 1;
    double target = g.first[GEN_TARGET], lc = g.first[GEN_CASE];
    std::array<double, 5> reals{};
    // Relies on GEN_A being followed by the other position and the three components, in the order
    // of the record's fields.
    for (size_t i = 0; i < reals.size(); ++i) reals[i] = single_precision(g.first[GEN_A + i]);
    for (int n = 0; n < g.count; ++n) {
        // The row count is asked in each pass. Once the limit is reached the remaining loads are
        // dropped, and the run still ends normally with true. Targets from -1 with step 1 and
        // count 4 load targets 1 and 2.
        if (generated_index(lc, 1, MAX_LOAD_CASES, r.lc) &&
            generated_index(target, 1, MAX_OBJECT_NR, r.target) &&
            dbm_nrec(CHAP_LAST) < LAST_ROW_LIMIT) {
            r.a = reals[0];
            r.b = reals[1];
            r.x = reals[2];
            r.y = reals[3];
            r.z = reals[4];
            dbm_put(CHAP_LAST, 0, &r);
        }
        target += g.step[GEN_TARGET];
        lc += g.step[GEN_CASE];
        // The sum is rounded to single precision after each step, so the next step starts from the
        // value as stored, not from a more exact one.
        for (size_t i = 0; i < reals.size(); ++i)
            reals[i] = single_precision(reals[i] + g.step[GEN_A + i]);
    }
    end_generate();
    return true;
}

}  // namespace rumo::tables
