// The material page of rumod.
#include "tables/mate_table.h"

#include <cstddef>
#include <cstring>

#include "platform/host/sinks.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/material_db.h"
#include "tables/sheet_state.h"

namespace rumo::tables {

namespace {

// The utilisation limits as this page names them: "ab lim.S/R " before the plastic and the
// equivalent-stress limit, "max.S/R " without a unit before the marking limit.
void rename_threshold(int kind, int row, std::string& label, std::string& unit) {
    // Works on the texts detail() has already filled from the catalogue row. Combinations not
    // named here, such as row 4 of a timber, keep the catalogue's label and unit.
    const bool steel_like = kind == MAT_STEEL || kind == MAT_ALUMINIUM;
    if (steel_like && row == 4) {
        label = page_text("ab lim.S/R ");
        unit = page_text(" plastisch");
    } else if ((steel_like || kind == MAT_TIMBER) && row == 5) {
        label = "max.S/R ";
        unit = " ";
    } else if (steel_like && row == 6) {
        label = page_text("ab lim.S/R ");
        unit = " sigma.v";
    }
}

// Of the four columns only the number can be typed. The other three show texts derived from the
// record, so they carry the grey read-only look.
TableSetup mate_setup() {
    CellStyle read_only;
    read_only.horizontal_alignment = 0;
    read_only.read_only = true;
    read_only.enabled = false;
    read_only.interior = grid_rgb(0xF0, 0xF0, 0xF0);
    TableSetup setup;
    setup.chapter = CHAP_MATE;
    setup.limit = MAX_MATE_NR;
    setup.record_size = sizeof(MateRecord);
    setup.columns = {
        TableColumn("Material", 50).translate(),
        TableColumn("Typ", 60).translate().with_look(read_only),
        TableColumn("Bezeichnung", 140).translate().with_look(read_only),
        TableColumn(" ", 60).with_look(read_only),
    };
    return setup;
}

// The kind field holds two things: the remainder by 100 is the material kind, and a hundreds part
// of at least 1 marks values taken from the database. Code comparing with a MAT_ constant has to
// take the remainder first.
bool is_concrete(const MateRecord& m) {
    return m.kind % 100 == MAT_CONCRETE;
}

// A concrete shares its name field with its reinforcing steel: the first MATE_CONCRETE_NAME bytes
// are the concrete's name and the steel's follows. Other kinds use the whole field for one name.
std::string name_of(const MateRecord& m) {
    return cp1252_to_utf8(field_text(m.name, is_concrete(m) ? MATE_CONCRETE_NAME : sizeof m.name));
}

// Meaningful for a concrete only; for another kind these bytes belong to the single long name.
std::string rebar_of(const MateRecord& m) {
    return cp1252_to_utf8(field_text(m.name + MATE_CONCRETE_NAME, MATE_CONCRETE_NAME));
}

// Cut at `max` bytes and stored NUL-terminated in a field of max + 1 bytes.
void set_name(char* field, std::size_t max, std::string_view utf8) {
    // Converted before cutting, so `max` counts cp1252 bytes, one per character. Cutting the UTF-8
    // text could split an umlaut in two.
    const std::string bytes = utf8_to_cp1252(utf8).substr(0, max);
    set_field_text(field, max + 1, bytes);
}

int index_of(const std::vector<std::string>& list, const std::string& text) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == text) return static_cast<int>(i);
    return -1;
}

// Walks the sections by position and stops at the first that refers to the number; deleted() asks
// this before it removes a material.
bool used_by_a_section(int nr) {
    const int n = dbm_nrec(CHAP_QUER);
    for (int j = 1; j <= n; ++j) {
        QuerRecord q;
        if (dbm_sget(CHAP_QUER, j, &q) > 0 && q.material == nr) return true;
    }
    return false;
}

}  // namespace

FieldRange basic_range(int field) {
    // In the order E, G, alpha_t, gamma, gamma_m, the same as in detail() and set_basic(). The
    // third number agrees with the decimals detail() prints: 6 for alpha_t, 2 for gamma.
    static const FieldRange kRanges[MATE_BASICS] = {
        {1, 9999999999.0, 0}, {0, 9999999999.0, 0}, {0, 1, 6}, {0, 9999, 2}, {0.1, 10, 2}};
    return field >= 0 && field < MATE_BASICS ? kRanges[field] : FieldRange{};
}

// Gives the record with the lowest number, or the database's default steel when the chapter has
// none.
MateRecord first_material(int base) {
    MateRecord m;
    for (int i = 1; i <= dbm_mrec(CHAP_MATE); ++i)
        if (dbm_get(CHAP_MATE, i, &m) > 0) return m;
    m = MateRecord{};
    matdb_get(base + MAT_STEEL, nullptr, nullptr, m);
    // Number 0 marks a material that is not in the chapter: store() skips it and detail() reports
    // it as not valid.
    m.nr = 0;
    return m;
}

MateTable::MateTable() : TablePage(mate_setup()) {
    // The database has to be open before first_material(), which reads from it when the chapter is
    // empty. The destructor makes the matching call with 0.
    matdb_open(1);
    current_ = first_material(base());
}

MateTable::~MateTable() {
    matdb_open(0);
}

int MateTable::base() const {
    return g_tabHeader.norm;
}

int MateTable::current_row() const {
    const auto c = grid().current();
    return c ? c->row : 0;
}

void MateTable::store() {
    // A record whose number lies outside 1 .. MAX_MATE_NR is silently not written, which covers
    // the placeholder with number 0.
    if (current_.nr >= 1 && current_.nr <= MAX_MATE_NR) dbm_put(CHAP_MATE, current_.nr, &current_);
}

// Writes the texts of current_, whatever number the row shows. The caller must have made current_
// the row's record first.
void MateTable::update_row_texts(int row) {
    if (row < 1 || row > grid().data_row_count()) return;
    const int kind = current_.kind % 100;
    // Kind 0 gets an empty cell instead of a catalogue text.
    set_text(row, MATE_KIND, kind == 0 ? std::string() : page_text(matkind_text(kind, 0)));
    set_text(row, MATE_NAME, name_of(current_));
    if (kind == MAT_CONCRETE)
        set_text(row, MATE_EXTRA, rebar_of(current_));
    else if (kind == MAT_TIMBER)
        set_text(row, MATE_EXTRA, format_c("NKL %d", current_.service_class));
    else
        set_text(row, MATE_EXTRA, "");
}

void MateTable::model_to_grid() {
    const int n = dbm_nrec(CHAP_MATE);
    GridUpdateLock lock(grid());
    grid().set_data_row_count(n);
    // The loop uses current_ as its work record because update_row_texts() reads from there, so
    // the material shown is put aside and restored afterwards.
    const MateRecord shown = current_;
    for (int i = 1; i <= n; ++i) {
        dbm_sget(CHAP_MATE, i, &current_);
        set_text(i, MATE_NR, cell_int(current_.nr));
        update_row_texts(i);
    }
    current_ = shown;
    // Reads the record of the cursor's row afresh, since that row may now hold another number.
    show_material_values();
}

bool MateTable::grid_to_model() {
    // The text still being edited has to reach its cell before the check that follows. The edits
    // themselves were stored as they were made, so all that is left is to pack the chapter.
    grid().transfer_current_cell();
    on_grid_can_select();
    dbm_sort(CHAP_MATE, "pack");
    return true;
}

void MateTable::show_material_values() {
    const int row = current_row();
    const int v = row >= 1 ? read_int(row, MATE_NR) : 0;
    // Without a current row the number becomes 0, so later calls of store() write nothing, while
    // the other values stay and can serve as the pattern for an appended material.
    current_.nr = v;
    if (v >= 1) dbm_get(CHAP_MATE, v, &current_);
    if (current_.kind % 100 == MAT_TIMBER) {
        // The product bounds the service class; stored with the next change.
        const int most = timber_max_service_class(current_.timber_kind);
        // The upper bound is applied first and the lower last, so the result is at least 1. With a
        // bound of 2, a stored 3 becomes 2 and a stored 0 becomes 1. detail() relies on this when
        // it subtracts 1 for the list index.
        if (current_.service_class > most) current_.service_class = most;
        if (current_.service_class < 1) current_.service_class = 1;
    }
}

// Builds everything the detail part of the page shows from current_ and writes nothing back. Call
// it again after each change, as the result is a copy.
MateDetail MateTable::detail() const {
    const MateRecord& m = current_;
    MateDetail d;
    d.valid = m.nr >= 1;
    d.number = m.nr;
    d.kind = m.kind % 100;
    d.from_database = m.kind / 100 >= 1;
    d.concrete = d.kind == MAT_CONCRETE;
    d.timber = d.kind == MAT_TIMBER;
    d.kinds = material_kind_list(base());
    for (std::string& k : d.kinds) k = page_text(k.c_str());
    matdb_fill_list(base() + d.kind, d.names);
    matdb_fill_list(base() + MAT_REBAR, d.rebars);
    d.name = name_of(m);
    d.rebar_name = rebar_of(m);
    // An index of -1 means no list entry: either the values are the user's own or the stored name
    // is not in the list.
    d.name_index = d.from_database ? index_of(d.names, d.name) : -1;
    d.rebar_index = d.from_database && d.concrete ? index_of(d.rebars, d.rebar_name) : -1;
    if (d.timber) {
        d.product = timber_product_text(m.timber_kind);
        d.service_classes = service_class_texts(timber_max_service_class(m.timber_kind));
        d.service_index = m.service_class - 1;
    }
    const double basics[MATE_BASICS] = {m.E, m.G, m.alpha_t, m.gamma, m.gamma_m};
    const char* formats[MATE_BASICS] = {"%.0lf", "%.0lf", "%.6lf", "%.2lf", "%.2lf"};
    for (int i = 0; i < MATE_BASICS; ++i) {
        d.basic[static_cast<size_t>(i)] = d.valid ? cell_number(formats[i], basics[i]) : "";
        // A database material fixes the values up to MATE_ALPHA_T; gamma and gamma_m stay
        // editable.
        d.basic_read_only[static_cast<size_t>(i)] = d.from_database && i <= MATE_ALPHA_T;
    }
    for (int r = 0; r < MATERIAL_VALUE_COUNT; ++r) {
        const MaterialValueRow& def = material_value_row(d.kind, r);
        MateDetail::Row& row = d.rows[static_cast<size_t>(r)];
        row.used = d.valid && def.role != MaterialValueRole::absent;
        if (!row.used) continue;
        // Only strengths are locked for a database material; its other rows, such as limits with a
        // different role, can still be edited.
        row.read_only = d.from_database && def.role == MaterialValueRole::strength;
        row.label = page_text(def.label);
        row.unit = page_text(def.unit);
        // Must follow the two assignments above, which would otherwise overwrite the page's own
        // names.
        rename_threshold(d.kind, r, row.label, row.unit);
        row.text = cell_number("%.2lf", material_value(m, r));
        row.min = def.min;
        row.max = def.max;
    }
    // The last field depends on how many value rows the kind has: timber ends at row 5, the kinds
    // from MAT_STEEL to MAT_ALUMINIUM at row 6, and the rest at gamma_m.
    d.last_field = d.timber                                         ? mate_row_field(5)
                   : d.kind >= MAT_STEEL && d.kind <= MAT_ALUMINIUM ? mate_row_field(6)
                                                                    : MATE_FIELD_GAMMA_M;
    return d;
}

void MateTable::take(int key, const char* name, const char* rebar) {
    // A concrete found without its reinforcing steel stays itself with the first steel.
    if (matdb_get(key, name, rebar, current_) == 0 && matdb_get(key, name, nullptr, current_) == 0)
        matdb_get(key, nullptr, nullptr, current_);
    // Stored before the next call, which reads the record back from the chapter and would
    // otherwise drop the change. The row texts come last so that they show the service class
    // already brought into its bounds.
    store();
    show_material_values();
    update_row_texts(current_row());
}

void MateTable::choose_kind(int kind) {
    // The names are copied because take() has current_ overwritten while it still needs them for
    // the search. Passing them on keeps the same grade where the new kind has it.
    const std::string name(field_text(current_.name, sizeof current_.name));
    const std::string rebar(field_text(current_.name + MATE_CONCRETE_NAME, MATE_CONCRETE_NAME));
    take(base() + kind, name.c_str(), rebar.c_str());
}

void MateTable::choose_source(bool from_database) {
    const std::string name(field_text(current_.name, sizeof current_.name));
    const std::string rebar(field_text(current_.name + MATE_CONCRETE_NAME, MATE_CONCRETE_NAME));
    // The key's hundreds part selects the source. With a base of 200 and a kind of 203, true gives
    // 200 + 3 = 203 and false gives 0 + 3 = 3.
    take((from_database ? base() : 0) + current_.kind % 100, name.c_str(), rebar.c_str());
}

bool MateTable::choose_database(const std::string& name, const std::string& rebar) {
    // An empty answer means the choice was taken. Otherwise the reason is shown and the function
    // leaves before store(), so the chapter keeps its record.
    const std::string why = matdb_choose(base() + current_.kind % 100, name, rebar, current_);
    if (!why.empty()) {
        show_box(BoxKind::warning, "", why + " " + page_text("Das Material bleibt, wie es war."));
        return false;
    }
    store();
    show_material_values();
    update_row_texts(current_row());
    return true;
}

void MateTable::choose_service_class(int index) {
    // The list counts from 0 and the classes from 1: index 0 is class 1, the reverse of
    // service_index in detail().
    current_.service_class = index + 1;
    store();
    update_row_texts(current_row());
}

void MateTable::enter_name(std::string_view text) {
    // For a concrete only the first part of the field is written, so the name of the reinforcing
    // steel behind it survives. The byte taken off is for the closing NUL.
    if (is_concrete(current_))
        set_name(current_.name, MATE_CONCRETE_NAME - 1, text);
    else
        set_name(current_.name, sizeof current_.name - 1, text);
    store();
    update_row_texts(current_row());
}

void MateTable::enter_rebar_name(std::string_view text) {
    set_name(current_.name + MATE_CONCRETE_NAME, MATE_CONCRETE_NAME - 1, text);
    store();
    update_row_texts(current_row());
}

void MateTable::set_basic(int field, double value) {
    // Same order as the values in detail(). The row texts are not refreshed, because no column of
    // the grid shows one of these numbers.
    double* fields[MATE_BASICS] = {&current_.E, &current_.G, &current_.alpha_t, &current_.gamma,
                                   &current_.gamma_m};
    if (field < 0 || field >= MATE_BASICS) return;
    *fields[field] = value;
    store();
}

void MateTable::set_value(int row, double value) {
    if (row < 0 || row >= MATERIAL_VALUE_COUNT) return;
    // material_value() gives access to the record's own field, so the assignment changes current_
    // before it is stored.
    material_value(current_, row) = value;
    store();
}

void MateTable::on_notify(int code) {
    switch (code) {
        case GN_DEACTIVATE:
            on_grid_can_select();
            break;
        case GN_ROWMOVED:
            show_material_values();
            break;
        // After sorting, the cursor's row may hold another material, so current_ has to be read
        // again as after a move.
        case GN_SORTROWS:
            show_material_values();
            break;
        case GN_DELETED:
            deleted();
            break;
        default:
            TablePage::on_notify(code);
            break;
    }
}

bool MateTable::check_index_change(int row) {
    const int v = read_int(row, MATE_NR);
    // The old number comes from current_, not from the cell, which already holds the new text.
    // This needs current_ to be the record of the edited row.
    const int old = current_.nr;
    const char* what = nullptr;
    if (v < 1 || v > MAX_MATE_NR)
        what = "Index %d ist nicht erlaubt";
    else if (held_by_other_row(v, row))
        what = "Index %d ist schon vorhanden";
    if (what) {
        show_box(BoxKind::warning, "", format_c(page_format(what).c_str(), v));
        set_text(row, MATE_NR, cell_int(old));
        return false;
    }
    if (v == old) return true;
    // Renumbering 3 to 7 turns material 3 into 7 in the sections, deletes record 3 and stores the
    // same values under 7. The contents survive the deletion because current_ holds them.
    rewrite_references({int32_references(CHAP_QUER, {offsetof(QuerRecord, material)})},
                       NumberMap{{old, v}});
    if (old >= 1) dbm_del(CHAP_MATE, old);
    current_.nr = v;
    store();
    show_material_values();
    return true;
}

void MateTable::on_grid_append_row() {
    const auto c = grid().current();
    if (!c || c->row > grid().data_row_count()) return;
    const int r = c->row;
    grid().transfer_current_cell();
    const int k = free_number(r);
    // The number must be in the cell and the record in the chapter before show_material_values(),
    // which finds the record through the cell.
    set_text(r, MATE_NR, cell_int(k));
    // A copy of the material shown before the row was added.
    current_.nr = k;
    store();
    update_row_texts(r);
    show_material_values();
}

void MateTable::on_grid_paste() {
    // Numbers first, as on every page; then each pasted number without a material becomes a copy
    // of the material shown, and the grid shows the store again.
    if (!settle_paste()) return;
    const auto [first, count] = grid().last_paste();
    const MateRecord shown = current_;
    for (int r = first; r < first + count && r <= grid().data_row_count(); ++r) {
        const int k = read_int(r, MATE_NR);
        // Numbers outside the range are passed over, and a material that already exists keeps its
        // values; pasting its number does not overwrite it.
        if (k < 1 || k > MAX_MATE_NR || dbm_get(CHAP_MATE, k, nullptr) > 0) continue;
        MateRecord copy = shown;
        copy.nr = k;
        dbm_put(CHAP_MATE, k, &copy);
    }
    dbm_sort(CHAP_MATE, "pack");
    model_to_grid();
}

// The rows are already gone from the grid, so the deletion is found by comparison: with materials
// 1, 2, 3 stored and 1, 3 left in the grid, number 2 is removed unless a section uses it.
void MateTable::deleted() {
    std::vector<bool> shown(MAX_MATE_NR + 1, false);
    for (int r = 1; r <= grid().data_row_count(); ++r) {
        const int v = read_int(r, MATE_NR);
        if (v >= 1 && v <= MAX_MATE_NR) shown[static_cast<size_t>(v)] = true;
    }
    std::string kept;
    for (int i = 1; i <= dbm_mrec(CHAP_MATE); ++i) {
        if (i <= MAX_MATE_NR && shown[static_cast<size_t>(i)]) continue;
        if (dbm_get(CHAP_MATE, i, nullptr) < 1) continue;
        if (used_by_a_section(i)) {
            if (!kept.empty()) kept += '\n';
            kept += format_c(
                page_format("Material %d wird von Querschnitten verwendet und nicht gelöscht")
                    .c_str(),
                i);
            continue;
        }
        dbm_del(CHAP_MATE, i);
    }
    // Materials still in use stayed in the chapter, so the grid is rebuilt from it to bring their
    // rows back. One message lists them all.
    if (!kept.empty()) {
        show_box(BoxKind::warning, "", kept);
        dbm_sort(CHAP_MATE, "pack");
        model_to_grid();
        return;
    }
    show_material_values();
}

SelectorForm MateTable::selector(int preset) {
    SelectorForm s;
    s.caption = " Auswahl: Material";
    s.list_id = 1259;
    s.statics = {SelectorStatic(1261, " E-Modul", " N/mm²", true, "%.1lf "),
                 SelectorStatic(1262, " G-Modul", " N/mm²", true, "%.1lf "),
                 SelectorStatic(1265, " gamma", " kN/m³", true, "%.1lf "),
                 SelectorStatic(1263, " alfa. t", " 1/°C", true, "%.8lf ")};
    s.numbers = selector_numbers(CHAP_MATE, false);
    s.preset = preset;
    // The values must follow the order of the statics above, with gamma before alpha_t. A number
    // without a record gives four zeros, one for each static.
    s.values = [](int nr) {
        MateRecord m;
        if (nr < 1 || dbm_get(CHAP_MATE, nr, &m) < 1) return std::vector<double>(4, 0.0);
        return std::vector<double>{m.E, m.G, m.gamma, m.alpha_t};
    };
    return s;
}

}  // namespace rumo::tables
