// The load page's presenter; see load_page.h.
#include "edit/load_page.h"

#include <algorithm>
#include <cmath>

#include "edit/edit_texts.h"
#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "view/load_geometry.h"
#include "view/member_geometry.h"

namespace rumo {

namespace {

// Edits load cases, their loads and the self-weight direction through one record, g_record, which
// is the selected load while load_nr_ > 0 and a template otherwise. The entry methods check their
// input, change that record, let store_current write it to its slot and then call show, which
// redraws the view. state() derives what the widget displays from the record, the header and the
// lists. refill has to run first, because it builds the type, reference and load lists that the
// other methods search.
constexpr double POS_MAX = 9999.999;
constexpr double VALUE_LIMIT = 9999.999;
// A load record counts references from 1, the catalogue from 0. The relative reference is
// therefore 8 here and row 7 in the catalogue, which is why lookups use r.ref - 1.
constexpr int REF_RELATIVE = 8;
constexpr int MAX_TARGET = 100000;

LastRecord start_record() {
    LastRecord r;
    r.target_kind = LOAD_ON_MEMBER;
    r.type = LOAD_SPZ;
    r.ref = REF_RELATIVE;
    return r;
}

// Shared by all LoadPage objects, so the chosen load case and the template values outlive a single
// page.
LastRecord g_record = start_record();

std::string catalogue_text(int index, int what) {
    return cp1252_to_utf8(loadtype_text(index, what));
}

std::string output_translate(std::string_view text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo", text);
}

// Relies on the numbering of the load types: those below LOAD_TLS act on nodes, the rest on
// members.
int kind_of_type(int type) {
    return type < LOAD_TLS ? LOAD_ON_NODE : LOAD_ON_MEMBER;
}

// Walks the slots up to the highest one; a free slot fails read_record and is passed over.
bool load_case_has_loads(int lc) {
    LastRecord l;
    for (int nr = 1; nr <= dbm_mrec(CHAP_LAST); ++nr)
        if (read_record(CHAP_LAST, nr, l) && l.lc == lc) return true;
    return false;
}

}  // namespace

LoadDisplaySettings& load_display_settings() {
    static LoadDisplaySettings settings;
    return settings;
}

std::vector<ListEntry> load_type_items(const SystemRecord& sys) {
    std::vector<ListEntry> items;
    for (int t = 1; t < LOAD_TYPE_COUNT; ++t) {
        // One acting component out of three is enough. Skipped types leave gaps, so an entry's
        // position is not its type, and lookups go through the data value.
        bool acts = false;
        for (int slot = 0; slot < 3; ++slot)
            acts = acts || loadtype_value(t, LTV_COMPONENT0 + slot, sys.dof_active) > 0;
        if (!acts) continue;
        items.push_back({format_c("%s %s", edit_translate(catalogue_text(t, LTT_CODE)).c_str(),
                                  edit_translate(catalogue_text(t, LTT_TEXT)).c_str()),
                         t});
    }
    return items;
}

LoadPage::LoadPage(EditServices& services) : ObjectPage(services, CHAP_STLB, MAX_LOAD_CASES) {}

LastRecord& LoadPage::record() {
    return g_record;
}

void LoadPage::reset_record() {
    g_record = start_record();
}

void LoadPage::refill() {
    type_items_ = load_type_items(services_.header());
    ref_items_.clear();
    for (int k = 0; k < LOAD_REF_COUNT; ++k)
        ref_items_.push_back({catalogue_text(k, LTT_REF_LENGTH), k + 1});
    const int lc = record().lc;
    const int selected = list_.fill(CHAP_STLB, lc);
    // Case 0 has no record in CHAP_STLB, so it is kept as it is, whatever the list selected.
    choose_case(lc > 0 ? selected : 0);
    show();
}

// The case number must be set before fill_loads, which filters by it. No slot has the number -1,
// so the first load of the case becomes the current one.
void LoadPage::choose_case(int lc) {
    record().lc = lc;
    fill_loads(-1);
    set_mode_after_choice();
}

// An editable load case without loads starts in assign mode, as there is nothing to select yet. A
// case with a selected load, a read-only page and the self-weight entry get mode 0.
void LoadPage::set_mode_after_choice() {
    mode_ = !read_only() && record().lc > 0 && load_nr_ == 0 ? 1 : 0;
}

// Rebuilds the list for the current case and copies the chosen load into the shared record. With
// loads in slots 3 and 7, select 7 takes 7, while -1 or a slot of another case takes 3. Without
// loads the record stays untouched and serves as the template.
void LoadPage::fill_loads(int select) {
    loads_.clear();
    const int lc = record().lc;
    LastRecord l;
    if (lc > 0)
        for (int nr = 1; nr <= dbm_mrec(CHAP_LAST); ++nr)
            if (read_record(CHAP_LAST, nr, l) && l.lc == lc)
                loads_.push_back(
                    {format_c("%s %5i  %s",
                              edit_translate(l.target_kind == LOAD_ON_NODE ? "K" : "S").c_str(),
                              l.target, edit_translate(catalogue_text(l.type, LTT_CODE)).c_str()),
                     nr});
    // Reset before the early return: an old slot number left here would make store_current write
    // the template over a load of another case.
    load_nr_ = 0;
    if (loads_.empty()) return;
    const int i = index_of_data(loads_, select);
    load_nr_ = i >= 0 ? select : loads_.front().data;
    read_record(CHAP_LAST, load_nr_, record());
}

// The self-weight entry is not part of list_, so it bypasses select() and has to end an open
// number edit itself.
void LoadPage::choose_load_case(int lc) {
    if (lc <= 0) {
        if (list_.editing()) list_.cancel_number_edit();
        choose_case(0);
        show();
        return;
    }
    select(lc);
}

void LoadPage::load(int nr) {
    choose_case(nr);
}

void LoadPage::create(int nr) {
    StlbRecord s;
    s.nr = nr;
    s.output = 1;
    dbm_put(CHAP_STLB, nr, &s);
    choose_case(nr);
}

// Returns false both when deleting is not allowed and when the user declines. An empty load case
// goes without a question.
bool LoadPage::delete_load_case() {
    const int lc = record().lc;
    if (read_only() || lc <= 0) return false;
    if (load_case_has_loads(lc) &&
        !services_.ask(edit_translate("Diesen Lastfall mit allen\nzugehörigen Lasten löschen?")))
        return false;
    return remove();
}

// The header names the self-weight case by number. Clearing it to 0, unassigned, keeps the weight
// from passing to a later case that gets the same number.
void LoadPage::before_delete(int nr) {
    SystemRecord sys = services_.header();
    if (sys.self_weight_lc != nr) return;
    sys.self_weight_lc = 0;
    services_.set_header(sys);
}

// Loads refer to their case by number only, and new cases take the first free number. Loads left
// behind would turn up in the next case with this number.
void LoadPage::deleted(int nr) {
    LastRecord l;
    for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i)
        if (read_record(CHAP_LAST, i, l) && l.lc == nr) dbm_del(CHAP_LAST, i);
    load_nr_ = 0;
}

Entry LoadPage::enter_name(std::string_view text) {
    Entry e;
    const int lc = record().lc;
    StlbRecord s;
    // The name stays editable while results exist: it changes no result.
    if (lc <= 0 || !read_record(CHAP_STLB, lc, s)) return e;
    e.accepted = true;
    const std::string old = record_name_get(s.name, sizeof s.name);
    record_name_set(s.name, sizeof s.name, text, sizeof s.name - 1);
    // Read back from the record, because the name may have been cut to the field's size. Both the
    // shown text and the changed flag follow what is really stored.
    e.shown = record_name_get(s.name, sizeof s.name);
    e.changed = e.shown != old;
    if (!e.changed) return e;
    dbm_put(CHAP_STLB, lc, &s);
    services_.view().set_caption(state().caption);
    services_.view().repaint();
    refresh_properties();
    return e;
}

// The header has room for one case number, so switching this on takes the self weight away from
// the case that had it before.
void LoadPage::assign_self_weight(bool on) {
    const int lc = record().lc;
    if (lc <= 0 || read_only()) return;
    SystemRecord sys = services_.header();
    sys.self_weight_lc = on ? lc : 0;
    services_.set_header(sys);
    show();
}

void LoadPage::choose_load(int nr) {
    LastRecord l;
    // The record also carries the current load case, so taking over a load of another case would
    // switch the case without refilling the list.
    if (!read_record(CHAP_LAST, nr, l) || l.lc != record().lc) return;
    record() = l;
    load_nr_ = nr;
    set_mode_after_choice();
    show();
}

// Writes nothing yet: the record merely loses its slot and becomes a template with the last load's
// values. A pick or a target number then stores the new load.
void LoadPage::insert_load() {
    if (read_only()) return;
    load_nr_ = 0;
    if (record().lc > 0) mode_ = 1;
    show();
}

// Expects load_nr_ to be listed in loads_. After the last load is gone its values stay in the
// record as the template, and the page changes to assign mode.
bool LoadPage::delete_load() {
    if (read_only() || load_nr_ <= 0) return false;
    int i = index_of_data(loads_, load_nr_);
    dbm_del(CHAP_LAST, load_nr_);
    loads_.erase(loads_.begin() + i);
    // Selects the load above the deleted one. From slots 3, 7, 9 with 7 deleted, i goes from 1 to
    // 0 and picks 3; deleting 3 keeps i at 0 and picks 7.
    i = std::max(i - 1, 0);
    fill_loads(loads_.empty() ? -1 : loads_[static_cast<size_t>(i)].data);
    set_mode_after_choice();
    show();
    return true;
}

// A template has no slot, so for it this does nothing. For a stored load the list is rebuilt too,
// since its text contains target and type code, and the same load stays selected.
void LoadPage::store_current() {
    if (load_nr_ <= 0) return;
    dbm_put(CHAP_LAST, load_nr_, &record());
    fill_loads(load_nr_);
}

void LoadPage::choose_type(int type) {
    if (read_only() || type < 1 || type >= LOAD_TYPE_COUNT || record().lc <= 0) return;
    LastRecord& r = record();
    // The target number stays: when it names no object of the new kind, the warning says so.
    r.type = type;
    r.target_kind = kind_of_type(type);
    // The old type's values move to slots the new type may not show.
    if (load_nr_ > 0) load_clear_hidden_values(r, services_.header().dof_active);
    // With the relative reference, positions 0 and 1 are the two ends, so these types start out
    // covering the whole member.
    if (type >= LOAD_VKA && type <= LOAD_VSR) {
        r.a = 0;
        r.b = 1;
        r.ref = REF_RELATIVE;
    }
    store_current();
    show();
}

// Only the reference changes; a and b keep their numbers. A position of 0.5 is half the length
// under the relative reference and 0.5 m under another one.
void LoadPage::choose_reference(int ref) {
    if (read_only() || ref < 1 || ref > LOAD_REF_COUNT || record().lc <= 0) return;
    record().ref = ref;
    store_current();
    show();
}

// The load must belong to the current case, or fill_loads would not find the new slot and would
// select the first load instead. The new load becomes the current one, while mode_ stays, so
// further picks can go on placing loads.
int LoadPage::add_load(const LastRecord& load) {
    const int nr = first_free_load_slot();
    // The template may carry values of a type with other slots: the load keeps those shown.
    LastRecord stored = load;
    load_clear_hidden_values(stored, services_.header().dof_active);
    dbm_put(CHAP_LAST, nr, &stored);
    fill_loads(nr);
    return nr;
}

Entry LoadPage::enter_target(std::string_view text) {
    Entry e;
    if (read_only() || record().lc <= 0) return e;
    // A template's target counts as 0, the number state() displays for it. Typing 12 is then a
    // change even if the last load was on 12, and it stores a new load there. The object need not
    // exist; state() raises the warning.
    const double old = load_nr_ > 0 ? record().target : 0;
    const NumberCheck check = tool_number_check(text, 0, old, 0, MAX_TARGET);
    e.message = check.message;
    e.accepted = check.accepted;
    e.shown = check.shown;
    if (!check.accepted || !check.changed) return e;
    record().target = static_cast<int>(check.value);
    if (load_nr_ > 0)
        store_current();
    else
        add_load(record());
    e.changed = true;
    show();
    return e;
}

Entry LoadPage::enter_position(int which, std::string_view text) {
    Entry e;
    if (read_only() || which < 0 || which > 1 || record().lc <= 0) return e;
    // Refers straight into the shared record, so a template takes the new position as well;
    // store_current writes it only for a stored load.
    double& v = which == 0 ? record().a : record().b;
    const NumberCheck check = tool_number_check(text, 3, v, 0, POS_MAX);
    e.message = check.message;
    e.accepted = check.accepted;
    e.shown = check.shown;
    if (!check.accepted || !check.changed) return e;
    v = check.value;
    e.changed = true;
    store_current();
    show();
    return e;
}

Entry LoadPage::enter_value(int which, std::string_view text) {
    Entry e;
    if (read_only() || which < 0 || which > 2) return e;
    const int lc = record().lc;
    // On the self-weight entry the three fields are the gravity direction in the header, not a
    // load.
    if (lc == 0) {
        SystemRecord sys = services_.header();
        const NumberCheck check = tool_number_check(text, loadtype_value(LOAD_QEG, LTV_DECIMALS),
                                                    sys.gravity[which], -VALUE_LIMIT, VALUE_LIMIT);
        e.message = check.message;
        e.accepted = check.accepted;
        e.shown = check.shown;
        if (!check.accepted || !check.changed) return e;
        sys.gravity[which] = check.value;
        // A zero vector has no direction, so it falls back to Z. Entering 0 for Z in (0, 0, 1)
        // gives (0, 0, 1) again, and the field must show the restored 1 instead of the typed 0.
        if (sys.gravity[0] == 0 && sys.gravity[1] == 0 && sys.gravity[2] == 0) {
            sys.gravity[2] = 1;
            e.shown = tool_format_number(sys.gravity[which], 3);
        }
        services_.set_header(sys);
        e.changed = true;
        show();
        return e;
    }
    double* values[3] = {&record().x, &record().y, &record().z};
    const NumberCheck check = tool_number_check(text, loadtype_value(record().type, LTV_DECIMALS),
                                                *values[which], -VALUE_LIMIT, VALUE_LIMIT);
    e.message = check.message;
    e.accepted = check.accepted;
    e.shown = check.shown;
    if (!check.accepted || !check.changed) return e;
    *values[which] = check.value;
    e.changed = true;
    store_current();
    show();
    return e;
}

// Mode 0 selects the picked load. In assign mode a plain pick puts the template on a node or
// member, and one with PICK_CTRL deletes the picked load. False means the page had no use for the
// pick.
bool LoadPage::on_pick(int number, int kind, int modifier) {
    if (kind == 0 && modifier == 0) {
        rebuild();
        return true;
    }
    const int lc = record().lc;
    if (lc <= 0) return false;
    if (mode_ == 0) {
        if (kind != PICK_LOAD) return false;
        choose_load(number);
        return true;
    }
    if (read_only()) return false;
    if (modifier == PICK_CTRL) {
        if (kind != PICK_LOAD) return false;
        LastRecord l;
        if (!read_record(CHAP_LAST, number, l) || l.lc != lc) return false;
        // delete_load works on the current load, so the picked one has to become current first.
        record() = l;
        load_nr_ = number;
        delete_load();
        return true;
    }
    const bool node = record().target_kind == LOAD_ON_NODE;
    const int chapter = node ? CHAP_KNOT : CHAP_STAB;
    // The template's type decides what can be hit: with a member load, node picks are refused.
    // Objects that do not exist or lie outside the shown part take no load.
    if (kind != (node ? PICK_NODE : PICK_MEMBER) || dbm_get(chapter, number, nullptr) < 1 ||
        services_.is_outside(chapter, number))
        return false;
    LastRecord l = record();
    l.target = number;
    l.lc = lc;
    add_load(l);
    show();
    return true;
}

int LoadPage::begin_toolbox() {
    const int former = mode_;
    mode_ = 0;
    return former;
}

void LoadPage::end_toolbox(int result, int former_mode) {
    if (result == 0) {
        mode_ = former_mode;
        return;
    }
    int lc = record().lc;
    if (result == 2) {
        list_.fill(CHAP_STLB, lc);
        // The toolbox may have removed the current case. The first listed case replaces it, or the
        // self-weight entry when none is left.
        if (dbm_get(CHAP_STLB, lc, nullptr) < 1)
            lc = list_.entries().empty() ? 0 : list_.entries().front().data;
        list_.select(lc);
    }
    choose_case(lc);
    show();
}

void LoadPage::close() {
    mode_ = 0;
    // While results exist the page changed nothing, and the clean-up would drop load cases that
    // still have results.
    if (!read_only()) {
        // Packing may move loads to other slots, so load_nr_ and loads_ are not to be used again
        // before refill.
        dbm_sort(CHAP_LAST, "pack");
        const SystemRecord sys = services_.header();
        dbm_put(CHAP_RUMO, 1, &sys);
        lastfall_sync(sys.self_weight_lc);
    }
    // -1 and not 0, because 0 would stand for the self-weight entry.
    services_.view().build_loads(-1, 0, load_display_settings().scales.data());
    services_.view().repaint();
}

void LoadPage::rebuild() {
    services_.view().build_loads(record().lc, load_nr_, load_display_settings().scales.data());
    services_.view().set_caption(state().caption);
    services_.view().repaint();
}

void LoadPage::show() {
    rebuild();
}

void LoadPage::set_scale(int percent) {
    // The scale belongs to the category of the current type, so it affects the other types of that
    // category too. state() keeps the category within the array's bounds.
    const int cat = state().category;
    load_display_settings().scales[static_cast<size_t>(cat)] = std::clamp(percent, 0, 500);
    rebuild();
}

void LoadPage::reset_scales() {
    load_display_settings().scales.fill(100);
    rebuild();
}

void LoadPage::set_equal_size(bool on) {
    load_display_settings().equal_size = on;
    services_.view().set_equal_loads(on);
    rebuild();
}

void LoadPage::set_values_shown(bool on) {
    services_.view().set_value_labels(on);
    services_.view().repaint();
}

void LoadPage::set_label_size(int size) {
    services_.view().set_value_font_size(std::clamp(size, 1, 50));
    services_.view().repaint();
}

bool LoadPage::values_shown() {
    return services_.view().value_labels();
}

int LoadPage::label_size() {
    return std::clamp(services_.view().value_font_size(), 1, 50);
}

bool LoadPage::target_exists() const {
    const LastRecord& r = rec();
    const int chapter = r.target_kind == LOAD_ON_NODE ? CHAP_KNOT : CHAP_STAB;
    return r.target > 0 && dbm_get(chapter, r.target, nullptr) > 0;
}

bool LoadPage::dof_active(int type, int slot) const {
    return loadtype_value(type, LTV_COMPONENT0 + slot, services_.header().dof_active) > 0;
}

double LoadPage::total_weight() const {
    return self_weight_collect().total;
}

// Builds everything anew on each call and changes nothing. rebuild uses it for the caption and
// set_scale for the category, so it must not call either of them.
LoadPageState LoadPage::state() const {
    LoadPageState s;
    const SystemRecord& sys = services_.header();
    const LastRecord& r = rec();
    const bool ro = read_only();
    const int lc = r.lc;
    const bool selected = load_nr_ > 0;

    for (const ListEntry& e : list_.entries())
        s.cases.push_back(
            {e.data > 0 && e.data == sys.self_weight_lc ? e.text + "+G" : e.text, e.data});
    s.cases.push_back({"* G *", 0});
    // list_ does not know the appended self-weight entry. With three cases it sits at index 3, the
    // new size minus 1. During a number edit the list's own selection counts.
    s.case_selected =
        lc == 0 && !list_.editing() ? static_cast<int>(s.cases.size()) - 1 : list_.selected_index();
    s.self_weight_entry = lc == 0;
    s.case_insert_enabled = !ro;
    s.case_delete_enabled = s.self_weight_enabled = !ro && lc > 0;
    s.self_weight_checked = lc > 0 && lc == sys.self_weight_lc;
    s.name.enabled = true;

    // The self weight has no load record; LOAD_QEG stands in to supply its labels, category and
    // active components.
    const int type = lc == 0 ? LOAD_QEG : r.type;
    s.category = std::clamp(loadtype_value(type, LTV_CATEGORY_INDEX), 0, LOAD_CATEGORIES - 1);
    static const char* const CATEGORY_TEXTS[LOAD_CATEGORIES] = {"T** R**", "F** M**", "S**", "TM*",
                                                                "V**"};
    s.category_text = edit_translate(CATEGORY_TEXTS[s.category]);
    s.assign_mode = mode_;

    for (int i = 0; i < 3; ++i) s.value_labels[static_cast<size_t>(i)] = catalogue_text(type, i);

    if (lc == 0) {
        const double total = total_weight();
        s.name.text = edit_translate("Konstruktionsgewicht");
        s.name.read_only = true;
        s.weight_text =
            sys.self_weight_lc == 0
                ? format_c(" %.2lf kN (%s)", total, edit_translate("nicht zugeordnet").c_str())
                : format_c(" %.2lf kN (%s %i)", total, edit_translate("zugeordnet zu Lf").c_str(),
                           sys.self_weight_lc);
        s.heading = edit_translate(" Richtungsvektor     normiert");
        s.caption =
            format_c("%s = %.2f kN", output_translate("Konstruktionsgewicht").c_str(), total);
        const double* g = sys.gravity;
        // The fields show the vector as entered, the unit column its normalised form: (3, 0, 4)
        // has length 5 and gives 0.600, 0.000, 0.800. A zero length yields zeros instead of a
        // division by zero.
        const double len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        for (size_t i = 0; i < 3; ++i) {
            const bool shown = dof_active(LOAD_QEG, static_cast<int>(i));
            s.value_shown[i] = shown;
            s.values[i].text = format_c("%.3lf", g[i]);
            s.values[i].enabled = shown;
            s.values[i].read_only = ro;
            s.value_units[i] = format_c("%.3lf", len > 0 ? g[i] / len : 0.0);
        }
        // Leaves load_controls false and the load fields at their defaults.
        return s;
    }

    StlbRecord st;
    const std::string name = read_record(CHAP_STLB, lc, st) ? record_name_get(st.name, 24) : "";
    s.name.text = name;
    s.heading = edit_translate(" Belastung");
    s.caption = format_c("%s %i %s", output_translate("Lastfall").c_str(), lc, name.c_str());

    s.load_controls = true;
    s.loads = loads_;
    s.load_selected = index_of_data(loads_, load_nr_);
    s.load_list_enabled = selected;
    s.load_insert_enabled = s.load_delete_enabled = !ro;
    s.mode_assign_enabled = s.toolboxes_enabled = !ro;
    s.mode_show_enabled = !ro && selected;

    const bool has_a = loadtype_value(type, LTV_HAS_A) != 0;
    const bool has_b = loadtype_value(type, LTV_HAS_B) != 0;
    s.types.items = type_items_;
    // Becomes negative when the load's type does not act in the current system and is therefore
    // missing from the list.
    s.types.selected = index_of_data(type_items_, type);
    s.types.enabled = !ro;
    s.references.items = ref_items_;
    s.references.selected = r.ref - 1;
    s.references.enabled = !ro && has_a;

    s.target_label = edit_translate(r.target_kind == LOAD_ON_NODE ? "Knoten " : "Stab ");
    s.target.text = format_c("%.0lf", selected ? static_cast<double>(r.target) : 0.0);
    s.target.enabled = true;
    s.target.read_only = ro;

    // Only member loads have a length to refer to; a node load shows 0.
    s.ref_length.enabled = has_a;
    s.ref_length.read_only = true;
    if (has_a)
        s.ref_length.text = format_c(
            "%.3lf", r.target_kind == LOAD_ON_MEMBER ? geo_distance(r.ref - 1, r.target, 0) : 0.0);
    const bool flags[2] = {has_a, has_b};
    const double pos[2] = {r.a, r.b};
    for (size_t i = 0; i < 2; ++i) {
        s.pos[i].enabled = flags[i];
        s.pos[i].read_only = ro;
        if (!flags[i]) continue;
        s.pos[i].text = format_c("%.3lf", pos[i]);
        s.pos_labels[i] = catalogue_text(r.ref - 1, i == 0 ? LTT_REF_A : LTT_REF_B);
    }
    s.units_m = has_a && r.ref != REF_RELATIVE;

    const int decimals = loadtype_value(type, LTV_DECIMALS);
    const double values[3] = {r.x, r.y, r.z};
    const std::string unit = catalogue_text(type, LTT_UNIT);
    for (size_t i = 0; i < 3; ++i) {
        const bool shown = dof_active(type, static_cast<int>(i));
        s.value_shown[i] = shown;
        s.values[i].enabled = shown;
        s.values[i].read_only = ro;
        if (!shown) continue;
        s.values[i].text = tool_format_number(values[i], decimals);
        s.value_units[i] = unit;
    }
    // A template has no target of its own yet, so it raises no warning.
    s.target_warning = selected && !target_exists();
    return s;
}

}  // namespace rumo
