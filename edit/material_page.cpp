// The material page's presenter; see material_page.h.
#include "edit/material_page.h"

#include <algorithm>

#include "edit/edit_texts.h"
#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/material_db.h"
#include "view/scene/scene_settings.h"

namespace rumo {

namespace {

// Edits one current material that all instances of the page share. Choices and typed entries
// change that record in place, and store() then writes it under its number; a record numbered 0 or
// less stays in memory only. The state shown on the page is computed from the record and two name
// lists, which fill_lists() must renew when the material kind changes. A kind code holds the
// material in its last two digits and the database's code base in the hundreds, which are missing
// for an entered material. The material database stays open while the page lives, except while the
// outside editor runs.
constexpr int REBAR_KIND = MAT_REBAR;

struct BasicRule {
    const char* format;
    int decimals;
    double min;
    double max;
    bool database_read_only;  // fixed by the database entry
};

// Indexed by the BASIC_ field number, so the rows must keep the order of those constants. `format`
// and `decimals` have to agree, or state() would show a value with another precision than
// enter_basic() checks.
constexpr BasicRule BASIC_RULES[5] = {
    {"%.0lf", 0, 1, 9999999999.0, true},
    {"%.0lf", 0, 0, 9999999999.0, true},
    {"%.6lf", 6, 0, 1, true},
    {"%.1lf", 1, 0, 9999, false},
    {"%.2lf", 2, 0.1, 10, false},
};

// The current material outlives the page, so it reopens on the one last shown.
MateRecord& run_mate() {
    static MateRecord m;
    return m;
}

// Each number that is not one of the four cases ends at gamma_m, so callers must check the range
// first.
double& basic_of(MateRecord& m, int field) {
    switch (field) {
        case BASIC_E:
            return m.E;
        case BASIC_G:
            return m.G;
        case BASIC_ALPHA_T:
            return m.alpha_t;
        case BASIC_GAMMA:
            return m.gamma;
        default:
            return m.gamma_m;
    }
}

bool concrete(const MateRecord& m) {
    return m.kind % 100 == MAT_CONCRETE;
}

// In a concrete record the name field is split: the first MATE_CONCRETE_NAME bytes name the
// concrete, the next ones its reinforcing steel. Using the full size there would run the two names
// together.
size_t name_size(const MateRecord& m) {
    return concrete(m) ? MATE_CONCRETE_NAME : sizeof m.name;
}

// The name bytes (Windows-1252) of the record.
std::string name_bytes(const MateRecord& m) {
    return std::string(field_text(m.name, name_size(m)));
}

// Meaningful for concrete only; in other records these bytes are part of the one long name.
std::string rebar_bytes(const MateRecord& m) {
    return std::string(field_text(m.name + MATE_CONCRETE_NAME, MATE_CONCRETE_NAME));
}

// The database's names (UTF-8) with the record's name (Windows-1252) selected.
ComboState combo_of(const std::vector<std::string>& names, std::string_view selected,
                    bool enabled) {
    ComboState c;
    c.enabled = enabled;
    const std::string shown = cp1252_to_utf8(selected);
    for (size_t i = 0; i < names.size(); ++i) {
        c.items.push_back({names[i], static_cast<int>(i)});
        // The test for a negative selection keeps the first of several equal names; a name missing
        // from the list selects nothing.
        if (names[i] == shown && c.selected < 0) c.selected = static_cast<int>(i);
    }
    return c;
}

}  // namespace

MaterialPage::MaterialPage(EditServices& services) : ObjectPage(services, CHAP_MATE, MAX_MATE_NR) {
    // The lists are still empty after construction; refill() has to run before a choice by index
    // can succeed.
    matdb_open(1);
}

MaterialPage::~MaterialPage() {
    matdb_open(0);
}

void MaterialPage::reset_current() {
    run_mate() = MateRecord{};
}

const MateRecord& MaterialPage::current() const {
    return run_mate();
}

int MaterialPage::current_number() const {
    return run_mate().nr;
}

// Added to a material number this gives the database key, while the bare number stands for an
// entered material.
int MaterialPage::base() const {
    return services_.header().norm;
}

// A kind of 302 and a kind of 2 both give 2; from_database() tells them apart, since 302 / 100 is
// 3 and 2 / 100 is 0.
int MaterialPage::kind() const {
    return run_mate().kind % 100;
}

bool MaterialPage::from_database() const {
    return run_mate().kind / 100 >= 1;
}

void MaterialPage::refill() {
    const int nr = list_.fill(CHAP_MATE, run_mate().nr);
    load(nr);
    if (nr <= 0) {
        // Without materials the page proposes the first steel of the database, unstored.
        MateRecord& m = run_mate();
        m = MateRecord{};
        matdb_get(base() + MAT_STEEL, nullptr, nullptr, m);
        // The zero keeps the proposal out of the store: the editing methods and store() stop at
        // such a number, while create() can still write the record under a new one.
        m.nr = 0;
        correct_service_class();
    }
    // load() filled the lists already, but the proposal may have brought another kind, and the
    // kind decides which names belong in db_names_.
    fill_lists();
    choose_mode(0);
    show();
}

// Only picking and highlighting are reset; the current record stays, so that the next refill() can
// ask for its number.
void MaterialPage::close() {
    mode_ = 0;
    ViewSink& view = services_.view();
    view.pick_state(0, 0, 0);
    view.highlight(HighlightKind::material, 0);
    view.repaint();
}

// Can change the record as well as the lists: when the database has no names for a steel to
// aluminium material, the kind loses its hundreds, and state() then unlocks the fields a database
// entry fixes. The stored record follows only with a later store().
void MaterialPage::fill_lists() {
    const int k = kind();
    matdb_fill_list(base() + REBAR_KIND, rebar_names_);
    if (matdb_fill_list(base() + k, db_names_) == 0 && k >= MAT_STEEL && k <= MAT_ALUMINIUM)
        run_mate().kind = k;  // nothing to choose from: an entered material, not stored
}

// Only ever lowers the class: with a maximum of 2, class 3 becomes 2 and class 1 stays. It must
// run after the record is loaded or replaced, because another timber kind may allow fewer classes
// and state() would then select an entry beyond its list.
void MaterialPage::correct_service_class() {
    MateRecord& m = run_mate();
    if (m.kind % 100 != MAT_TIMBER) return;
    m.service_class = std::min(m.service_class, timber_max_service_class(m.timber_kind));
}

void MaterialPage::store() {
    MateRecord& m = run_mate();
    if (m.nr <= 0) return;
    dbm_put(CHAP_MATE, m.nr, &m);
    refresh_properties();
}

// Fills the record in up to three tries, each asking for less: both names, the main name alone,
// then the key alone. A result of 0 from matdb_get() leads to the next try.
void MaterialPage::take(int key, const char* name, const char* rebar) {
    MateRecord& m = run_mate();
    // A concrete found without its reinforcing steel stays itself with the first steel.
    if (matdb_get(key, name, rebar, m) == 0 && matdb_get(key, name, nullptr, m) == 0)
        matdb_get(key, nullptr, nullptr, m);
    correct_service_class();
}

void MaterialPage::choose_kind(int k) {
    if (read_only() || run_mate().nr <= 0 || k < 0 || k > MAT_ALUMINIUM) return;
    // The names are copied out first because take() passes this same record as the output of
    // matdb_get(), and a later try still needs the old names.
    const std::string name = name_bytes(run_mate());
    const std::string rebar = rebar_bytes(run_mate());
    take(base() + k, name.c_str(), rebar.c_str());
    store();
    fill_lists();
    show();
}

void MaterialPage::choose_source(bool database) {
    const int k = kind();
    if (read_only() || run_mate().nr <= 0 || k < MAT_STEEL || k > MAT_ALUMINIUM) return;
    const std::string name = name_bytes(run_mate());
    const std::string rebar = rebar_bytes(run_mate());
    // The key alone decides the source: with base 300 and material 2, 302 asks for the database
    // entry and 2 for the entered material.
    take(database ? base() + k : k, name.c_str(), rebar.c_str());
    store();
    fill_lists();
    show();
}

void MaterialPage::choose_database(int index) {
    if (read_only() || run_mate().nr <= 0 || index < 0 ||
        index >= static_cast<int>(db_names_.size()))
        return;
    // Concrete and reinforcing steel are chosen one at a time, so each choice hands on the other
    // name from the record, converted to UTF-8 like the list names.
    take_chosen(db_names_[index], cp1252_to_utf8(rebar_bytes(run_mate())));
}

void MaterialPage::choose_rebar(int index) {
    if (read_only() || run_mate().nr <= 0 || index < 0 ||
        index >= static_cast<int>(rebar_names_.size()))
        return;
    take_chosen(cp1252_to_utf8(name_bytes(run_mate())), rebar_names_[index]);
}

void MaterialPage::take_chosen(const std::string& name, const std::string& rebar) {
    // An empty answer means success. Otherwise it is the reason, which goes into the message, and
    // store() is not reached.
    const std::string why = matdb_choose(base() + kind(), name, rebar, run_mate());
    if (!why.empty()) {
        services_.message(why + " " + edit_translate("Das Material bleibt, wie es war."));
        show();
        return;
    }
    correct_service_class();
    store();
    show();
}

// The index counts from 0 and the class from 1: index 0 stores class 1, and with a maximum of 2 an
// index of 2 is refused.
void MaterialPage::choose_service_class(int index) {
    MateRecord& m = run_mate();
    if (read_only() || m.nr <= 0 || kind() != MAT_TIMBER) return;
    if (index < 0 || index >= timber_max_service_class(m.timber_kind)) return;
    m.service_class = index + 1;
    store();
}

void MaterialPage::enter_name(std::string_view text) {
    MateRecord& m = run_mate();
    if (read_only() || m.nr <= 0) return;
    const size_t size = name_size(m);
    // The limit of size - 1 keeps the last byte free of text. For concrete, `size` covers the
    // first part only, so the steel's name survives.
    record_name_set(m.name, size, text, size - 1);
    store();
}

// Refused for other materials, where writing at this offset would damage the middle of the long
// name.
void MaterialPage::enter_rebar_name(std::string_view text) {
    MateRecord& m = run_mate();
    if (read_only() || m.nr <= 0 || !concrete(m)) return;
    record_name_set(m.name + MATE_CONCRETE_NAME, MATE_CONCRETE_NAME, text, MATE_CONCRETE_NAME - 1);
    store();
}

Entry MaterialPage::enter_basic(int field, std::string_view text) {
    Entry e;
    if (field < BASIC_E || field > BASIC_GAMMA_M) return e;
    // state() decides whether the field is open, so the locking rules exist once; a locked field
    // returns the untouched Entry without a message.
    const MaterialPageState s = state();
    if (!s.basic[field].enabled || s.basic[field].read_only) return e;
    const BasicRule& rule = BASIC_RULES[field];
    double& value = basic_of(run_mate(), field);
    const NumberCheck check = tool_number_check(text, rule.decimals, value, rule.min, rule.max);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    e.shown = check.shown;
    // Text that leaves the number as it was is accepted, but nothing is written.
    if (!check.changed) return e;
    value = check.value;
    store();
    e.changed = true;
    return e;
}

Entry MaterialPage::enter_value(int row, std::string_view text) {
    Entry e;
    if (row < 0 || row >= MATERIAL_VALUE_COUNT) return e;
    const MaterialPageState s = state();
    if (!s.values[row].field.enabled || s.values[row].field.read_only) return e;
    const MaterialValueRow& r = material_value_row(kind(), row);
    double& value = material_value(run_mate(), row);
    // Two decimals match the format state() uses for these rows; the limits come from the row and
    // so depend on the material.
    const NumberCheck check = tool_number_check(text, 2, value, r.min, r.max);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    e.shown = check.shown;
    if (!check.changed) return e;
    value = check.value;
    store();
    // Utilisations are drawn against these values.
    services_.view().invalidate_result_scale();
    services_.view().repaint();
    e.changed = true;
    return e;
}

void MaterialPage::choose_mode(int mode) {
    if (mode < 0 || mode > MODE_SECTIONS) return;
    mode_ = mode;
    services_.view().pick_state(mode_, 0, 0);
}

// Returns true when the pick was used. Mode 0 makes a picked material the current one;
// MODE_SECTIONS gives the current material to the picked member segment, whose index is the
// distance from PICK_SEGMENT_FIRST, so the first kind is segment 0.
bool MaterialPage::on_pick(int number, int kind_picked, int modifier) {
    if (number < 1 || modifier != 0) return false;
    if (mode_ == 0 && kind_picked == PICK_MATERIAL) {
        select(number);
        return true;
    }
    if (mode_ == MODE_SECTIONS && kind_picked >= PICK_SEGMENT_FIRST &&
        kind_picked <= PICK_SEGMENT_LAST)
        return assign(number, kind_picked - PICK_SEGMENT_FIRST);
    return false;
}

// The material is stored in the cross-section, not in the member, so every segment using that
// section changes with it, and the member display is rebuilt as a whole. `segment` must be a valid
// index into seg_quer; on_pick() bounds it by the segment pick kinds. A segment without a section
// is refused.
bool MaterialPage::assign(int member, int segment) {
    const int material = run_mate().nr;
    if (read_only() || material <= 0 || services_.is_outside(CHAP_STAB, member)) return false;
    StabRecord s;
    if (!read_record(CHAP_STAB, member, s)) return false;
    const int section = s.seg_quer[segment];
    QuerRecord q;
    if (section <= 0 || !read_record(CHAP_QUER, section, q)) return false;
    q.material = material;
    dbm_put(CHAP_QUER, section, &q);
    services_.view().build_all(MarkBlock::members);
    services_.view().repaint();
    return true;
}

void MaterialPage::run_editor(ProgramLauncher& launcher) {
    if (read_only() || run_mate().nr <= 0) return;
    // Closed while the other program runs and opened again before the result is examined, because
    // both ways out read the names anew through fill_lists().
    matdb_open(0);
    const std::vector<std::string> args = material_editor_args(run_mate());
    // Any setting other than empty or "0" shows the command line first. It is for display only;
    // the launcher receives the argument list.
    if (const std::string call = host_get("Option/call").value_or(""); !call.empty() && call != "0")
        show_box(BoxKind::warning, "KV-RUMO", material_editor_command_line(MATERIAL_EDITOR, args));
    const LaunchResult result = launcher.run(MATERIAL_EDITOR, args);
    matdb_open(1);
    if (result == LaunchResult::not_started) {
        // An editor that is not there shows nothing; the page stays as it was.
        fill_lists();
        show();
        return;
    }
    fill_lists();
    // Reached after a finished and a cancelled run alike. Here store() follows fill_lists(), so a
    // kind that just lost its hundreds is written too.
    store();
    show();
}

void MaterialPage::load(int nr) {
    MateRecord& m = run_mate();
    // A number that cannot be read yields a blank record instead of the material shown before.
    if (!read_record(CHAP_MATE, nr, m)) m = MateRecord{};
    correct_service_class();
    fill_lists();
}

// A new material starts as a copy of the current record, or of the proposal from refill(); only
// the number is new.
void MaterialPage::create(int nr) {
    MateRecord& m = run_mate();
    m.nr = nr;
    dbm_put(CHAP_MATE, nr, &m);
    dbm_sort(CHAP_MATE, "pack");
    services_.view().build_all(MarkBlock::members);
    fill_lists();
}

void MaterialPage::deleted(int /*nr*/) {
    // Sections keep the number; the input check reports it.
    dbm_sort(CHAP_MATE, "pack");
    services_.view().build_all(MarkBlock::members);
}

void MaterialPage::show() {
    services_.view().highlight(HighlightKind::material, run_mate().nr);
    services_.view().repaint();
}

// Besides feeding the display, `enabled` and `read_only` are the gate that enter_basic() and
// enter_value() check, so a change here also changes which entries are accepted.
MaterialPageState MaterialPage::state() const {
    MaterialPageState s;
    const MateRecord& m = run_mate();
    const int k = kind();
    const bool selected = m.nr > 0;
    const bool ro = read_only();
    const bool database = from_database();
    const bool editable = selected && !ro;

    const std::vector<std::string> kinds = material_kind_list(base());
    for (size_t i = 0; i < kinds.size(); ++i)
        s.kinds.items.push_back({kinds[i], static_cast<int>(i)});
    // The list position is the material number itself, which lets choose_kind() add its argument
    // to base() directly.
    s.kinds.selected = k >= 0 && k <= MAT_ALUMINIUM ? k : -1;
    s.kinds.enabled = editable;
    s.from_database = database;
    s.source_enabled = editable && k >= MAT_STEEL && k <= MAT_ALUMINIUM;
    s.database = combo_of(db_names_, name_bytes(m), editable);
    s.rebars = combo_of(rebar_names_, rebar_bytes(m), editable);
    s.concrete = k == MAT_CONCRETE;
    s.timber = k == MAT_TIMBER;
    s.name_max = s.concrete ? static_cast<int>(MATE_CONCRETE_NAME) - 1 : 31;
    if (*scene_test_flags() & 8) {
        s.test_texts = {format_c("ssk=%.0lf", static_cast<double>(base())),
                        format_c("msk=%.0lf", static_cast<double>(m.kind)),
                        format_c("nkl=%.0lf", static_cast<double>(m.service_class))};
    }
    s.name = {record_name_get(m.name, name_size(m)), selected, ro};
    s.rebar_name = {s.concrete ? record_name_get(m.name + MATE_CONCRETE_NAME, MATE_CONCRETE_NAME)
                               : std::string(),
                    selected && s.concrete, ro};

    if (s.timber) {
        for (const std::string& t : service_class_texts(timber_max_service_class(m.timber_kind)))
            s.service_class.items.push_back({t, static_cast<int>(s.service_class.items.size())});
        // Class 1 is entry 0, the reverse of the step in choose_service_class().
        s.service_class.selected = m.service_class - 1;
        s.service_class.enabled = editable;
        s.product = timber_product_text(m.timber_kind);
    }

    for (int f = BASIC_E; f <= BASIC_GAMMA_M; ++f) {
        FieldState& b = s.basic[f];
        b.enabled = selected;
        // basic_of() returns a writable reference for enter_basic(); the value is only read here,
        // so the cast changes nothing.
        b.text = selected ? format_c(BASIC_RULES[f].format, basic_of(const_cast<MateRecord&>(m), f))
                          : std::string();
        b.read_only = ro || (BASIC_RULES[f].database_read_only && database);
    }

    for (int row = 0; row < MATERIAL_VALUE_COUNT; ++row) {
        const MaterialValueRow& r = material_value_row(k, row);
        MaterialValueState& v = s.values[row];
        v.label = r.label;
        v.unit = r.unit;
        v.tooltip = r.tooltip;
        const bool present = r.role != MaterialValueRole::absent;
        v.field.enabled = selected && present;
        v.field.text = selected && present ? format_c("%.2lf", material_value(m, row)) : "";
        // A row the material does not have is locked in any case. A strength is locked by a
        // read-only page or a database material; the other roles stay open in both.
        v.field.read_only = !present || (r.role == MaterialValueRole::strength && (ro || database));
    }

    s.mode = mode_;
    s.modes_enabled = editable;
    s.editor_enabled = editable;
    // Inserting needs no selected material, so the first one can be created from the proposal.
    s.insert_enabled = !ro;
    s.delete_enabled = editable;
    s.number_read_only = ro;
    return s;
}

}  // namespace rumo
