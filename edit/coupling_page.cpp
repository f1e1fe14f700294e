// The coupling page's presenter; see coupling_page.h.
#include "edit/coupling_page.h"

#include <algorithm>
#include <cstring>

#include "edit/edit_texts.h"
#include "edit/node_page.h"
#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "view/member_geometry.h"

namespace rumo {

namespace {

constexpr size_t NAME_BYTES = 15;
constexpr double MIN_LENGTH = 0.01;  // below it the distance cannot be divided by D

// The number keeps its default of 0, which the rest of the page treats as "no current coupling";
// the nodes 1 and 2 serve as a template for the first one created.
KoppRecord fresh_coupling() {
    KoppRecord k;
    k.node_a = 1;
    k.node_b = 2;
    return k;
}

// The current coupling outlives the page, so it reopens on the coupling last shown.
KoppRecord& run_coupling() {
    static KoppRecord k = fresh_coupling();
    return k;
}

// A null target asks only whether the record is there; a result below 1 counts as missing.
bool node_missing(int nr) {
    return dbm_get(CHAP_KNOT, nr, nullptr) < 1;
}

}  // namespace

CouplingPage::CouplingPage(EditServices& services) : LinkPage(services, CHAP_KOPP, MAX_OBJECT_NR) {}

void CouplingPage::reset_current() {
    run_coupling() = fresh_coupling();
}

const KoppRecord& CouplingPage::current() const {
    return run_coupling();
}

int CouplingPage::current_number() const {
    return run_coupling().nr;
}

// Reading the model again keeps the current coupling but drops everything that belongs to the open
// page: reference direction, half-picked ends and the pick mode. Ends and mode are reset before
// tell_pick_state(), so what it passes on is already the cleared state.
void CouplingPage::refill() {
    slots_ = dbm_mrec(CHAP_KOPP);
    kosy_items_ = kosy_combo_items();
    hinge_items_ = hinge_combo_items();
    ref_ = REFERENCE_RELATIVE;
    // The list is offered the number last shown and returns the one to load; load() falls back to
    // number 0 when that record cannot be read.
    load(list_.fill(CHAP_KOPP, run_coupling().nr));
    ends_.clear();
    pending_ = false;
    mode_ = MODE_SHOW;
    tell_pick_state();
    show();
}

void CouplingPage::close() {
    end_picking();
    // The larger of the two counts is used because the chapter may have shrunk since slots_ was
    // taken. With slots_ at 12 and a chapter now ending at 10, the marks of 11 and 12 are still
    // removed.
    services_.view().unmark_all(MarkBlock::couplings, std::max(slots_, dbm_mrec(CHAP_KOPP)));
    services_.view().repaint();
}

// The meaning of a pick depends on the mode: it selects a coupling, overwrites or deletes one, or
// supplies an end node. False means the pick was not used, which includes transfer picks while
// results exist or on couplings outside the current group.
bool CouplingPage::on_pick(int number, int kind, int modifier) {
    if (number < 1) return false;
    if (mode_ == MODE_SHOW && kind == PICK_COUPLING) {
        select(number);
        name_focus_ = true;
        return true;
    }
    if (mode_ == MODE_TRANSFER && kind == PICK_COUPLING) {
        KoppRecord picked;
        if (read_only() || !read_record(CHAP_KOPP, number, picked)) return false;
        if (services_.is_outside(CHAP_KOPP, number)) return false;
        if (modifier == MODIFIER_CTRL) {
            select(number);
            return remove();
        }
        // The whole record goes over, group mask included; only number and nodes stay.
        KoppRecord k = run_coupling();
        // k is a copy, so the current coupling stays as it is until select() below. If coupling 3
        // is current and 8 (nodes 10 and 11) is picked, record 8 keeps its number and nodes and
        // takes name, hinge type, hinge position and coordinate system from 3.
        k.nr = picked.nr;
        k.node_a = picked.node_a;
        k.node_b = picked.node_b;
        dbm_put(CHAP_KOPP, k.nr, &k);
        services_.view().build_coupling(k.nr);
        services_.update_group_states();
        select(k.nr);
        return true;
    }
    if (mode_ == MODE_ENDS && kind == PICK_NODE) {
        return pick_end(number);
    }
    return false;
}

// Reads straight into the shared record. Number 0 is the mark that the entry methods and state()
// test before they touch a coupling.
void CouplingPage::load(int nr) {
    KoppRecord& k = run_coupling();
    // With no coupling left the record stays the template of the next one.
    if (!read_record(CHAP_KOPP, nr, k)) k.nr = 0;
}

// The new coupling inherits whatever the current record holds, such as hinge type, hinge position
// and coordinate system. Nodes are replaced only when they were picked; a coupling made by number
// takes over the nodes of the current one. Number 7 is named "K 7".
void CouplingPage::create(int nr) {
    KoppRecord& k = run_coupling();
    if (mode_ == MODE_ENDS) {
        k.node_a = ends_.first;
        k.node_b = ends_.second;
    }
    record_name_set(k.name, sizeof k.name, format_c("K %i", nr), NAME_BYTES);
    k.nr = nr;
    k.grp = new_object_group_mask(services_.group_b());
    dbm_put(CHAP_KOPP, nr, &k);
    dbm_sort(CHAP_KOPP, "pack");
    // Raised here so that a later unmark also reaches the new number.
    slots_ = std::max(slots_, dbm_mrec(CHAP_KOPP));
    services_.update_group_states();
    ViewSink& view = services_.view();
    view.build_coupling(nr);
    view.build_node(k.node_a);
    view.build_node(k.node_b);
}

// Runs while the record still exists: the end nodes are noted here because deleted() has to redraw
// them once they can no longer be read. Zeros mean there is nothing to redraw. The local record
// keeps the current coupling from being overwritten.
void CouplingPage::before_delete(int nr) {
    KoppRecord k;
    deleted_nodes_[0] = deleted_nodes_[1] = 0;
    if (read_record(CHAP_KOPP, nr, k)) {
        deleted_nodes_[0] = k.node_a;
        deleted_nodes_[1] = k.node_b;
    }
}

void CouplingPage::deleted(int nr) {
    dbm_sort(CHAP_KOPP, "pack");
    services_.update_group_states();
    ViewSink& view = services_.view();
    // The record is gone by now, so this build removes the coupling's display list.
    view.build_coupling(nr);
    for (const int n : deleted_nodes_)
        if (n > 0) view.build_node(n);
}

void CouplingPage::show() {
    ViewSink& view = services_.view();
    view.unmark_all(MarkBlock::couplings, std::max(slots_, dbm_mrec(CHAP_KOPP)));
    if (run_coupling().nr > 0) view.mark(MarkBlock::couplings, run_coupling().nr);
    view.repaint();
}

// Writes under the record's own number, so callers must have made sure that it is above 0. It does
// not repaint; callers do that themselves or through show().
void CouplingPage::store() {
    KoppRecord& k = run_coupling();
    dbm_put(CHAP_KOPP, k.nr, &k);
    services_.view().build_coupling(k.nr);
}

// Results do not block this entry: unlike nodes, hinge and distance, the name stays editable while
// the page is read-only.
void CouplingPage::enter_name(std::string_view text) {
    KoppRecord& k = run_coupling();
    if (k.nr <= 0) return;
    char field[sizeof k.name];
    // The text is first brought into its stored form and compared as such, so an entry that yields
    // the same field causes no write and no rebuild.
    record_name_set(field, sizeof field, text, NAME_BYTES);
    if (std::memcmp(field, k.name, sizeof field) == 0) return;
    std::memcpy(k.name, field, sizeof field);
    store();
    services_.view().repaint();
}

Entry CouplingPage::enter_node(int end, std::string_view text) {
    Entry e;
    KoppRecord& k = run_coupling();
    if (end < 0 || end > 1 || k.nr <= 0 || read_only() || mode_ == MODE_TRANSFER) return e;
    // A reference into the shared record: assigning to it below changes the current coupling,
    // which store() then writes.
    int& node = end == 0 ? k.node_a : k.node_b;
    // Only the number range is checked. A node that does not exist, or one equal to the other end,
    // is accepted and reported through the warnings in state().
    const NumberCheck check = tool_number_check(text, 0, node, 1, MAX_OBJECT_NR);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    e.shown = check.shown;
    if (!check.changed) return e;
    services_.view().build_node(node);
    node = static_cast<int>(check.value);
    services_.view().build_node(node);
    store();
    show();
    services_.update_group_states();
    e.changed = true;
    return e;
}

// Computed anew on each call, so it follows a change of nodes or reference without any cached
// value to refresh.
double CouplingPage::length_d() const {
    return geo_node_distance(ref_, run_coupling().node_a, run_coupling().node_b);
}

// hinge_pos is a fraction of D: 0.25 with D = 4 shows 1.000. Any negative fraction shows as -1,
// whatever D is.
double CouplingPage::shown_distance() const {
    const KoppRecord& k = run_coupling();
    return k.hinge_pos < 0 ? -1 : k.hinge_pos * length_d();
}

// Also the guard for enter_distance(), which divides by D.
bool CouplingPage::distance_read_only() const {
    return read_only() || run_coupling().nr <= 0 || length_d() < MIN_LENGTH;
}

Entry CouplingPage::enter_distance(std::string_view text) {
    Entry e;
    if (distance_read_only()) return e;
    const double d = length_d();
    const NumberCheck check = tool_number_check(text, 3, shown_distance(), -1, d);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    e.shown = check.shown;
    if (!check.changed) return e;
    // Entries from -1 up to but not including 0 all become -1, the value that turns on the neglect
    // hint. Others are stored as a fraction: 1.5 with D = 6 gives 0.25, so the hinge keeps its
    // relative place when the reference changes.
    run_coupling().hinge_pos = check.value < 0 ? -1 : check.value / d;
    store();
    show();
    e.changed = true;
    return e;
}

// 0 is a valid choice that refers to no record, so state() gives no warning for it; negative data
// is ignored.
void CouplingPage::choose_kosy(int data) {
    if (run_coupling().nr <= 0 || data < 0 || read_only()) return;
    run_coupling().kosy = data;
    store();
    show();
}

void CouplingPage::choose_hinge(int data) {
    if (run_coupling().nr <= 0 || data < 0 || read_only()) return;
    run_coupling().hinge = data;
    store();
    show();
}

// Changes only how the distance is shown, not the record, and is therefore allowed while results
// exist.
void CouplingPage::choose_reference(int index) {
    if (run_coupling().nr <= 0 || index < 0 || index >= REFERENCE_COUNT) return;
    ref_ = index;
}

CouplingPageState CouplingPage::state() const {
    CouplingPageState s;
    const KoppRecord& k = run_coupling();
    const bool current = k.nr > 0;
    const bool results = read_only();
    const bool ro = results || !current;
    const bool transfer = mode_ == MODE_TRANSFER;
    s.mode = mode_;
    s.name.text = current ? record_name_get(k.name, sizeof k.name) : std::string();
    s.name.enabled = current;
    s.name.read_only = !current;
    // While ends are picked the fields show them.
    const bool picking = mode_ == MODE_ENDS && (ends_.first > 0 || ends_.second > 0);
    // With only the first end picked, say node 12, the fields show "12" and a blank, disabled
    // second one, not the current coupling's nodes.
    const int nodes[2] = {picking ? ends_.first : k.node_a, picking ? ends_.second : k.node_b};
    for (int i = 0; i < 2; ++i) {
        FieldState& f = s.node[i];
        f.enabled = picking ? nodes[i] > 0 : current;
        f.text = f.enabled ? format_c("%.0lf", static_cast<double>(nodes[i])) : std::string();
        f.read_only = ro || transfer;
    }
    s.kosy.items = kosy_items_;
    s.hinge.items = hinge_items_;
    s.reference.items = reference_combo_items();
    s.kosy.selected = current ? index_of_data(kosy_items_, k.kosy) : -1;
    s.hinge.selected = current ? index_of_data(hinge_items_, k.hinge) : -1;
    s.reference.selected = ref_;
    s.kosy.enabled = s.hinge.enabled = !ro;
    s.reference.enabled = current;
    const double shown = shown_distance();
    s.distance.enabled = current;
    s.distance.text = current ? format_c("%.3lf", shown) : std::string();
    s.distance.read_only = distance_read_only();
    s.length = current ? format_c("%.3lf ", length_d()) : std::string();
    s.label = reference_label(ref_);
    s.unit = reference_unit(ref_);
    s.neglect_hint = current && shown < 0;
    // Equal nodes raise the warning at both ends, since either one may be the wrong entry.
    s.warning[0] = current && (k.node_a == k.node_b || node_missing(k.node_a));
    s.warning[1] = current && (k.node_a == k.node_b || node_missing(k.node_b));
    s.warning[2] = current && k.kosy > 0 && dbm_get(CHAP_KOSY, k.kosy, nullptr) < 1;
    s.warning[3] = current && k.hinge > 0 && dbm_get(CHAP_GELE, k.hinge, nullptr) < 1;
    // Needs no current coupling, so the first one can be made on an empty page; deleting does need
    // one.
    s.modes_enabled = !results;
    s.insert_enabled = !results && !transfer;
    s.delete_enabled = !ro && !transfer;
    s.number_read_only = results;
    return s;
}

}  // namespace rumo
