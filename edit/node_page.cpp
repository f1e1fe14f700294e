// The node page's presenter; see node_page.h.
#include "edit/node_page.h"

#include "edit/edit_texts.h"
#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"

namespace rumo {

namespace {

// Keeps one current node record in step with the object list, the view's mark and the fields a
// widget shows. The base class drives selection, insertion and deletion and calls back into load,
// create, before_delete, deleted and show. The coordinate and combo handlers change the current
// record, store it under its number and have the view rebuild the node. state() computes texts,
// enabling and warnings from that record and from the combo items gathered at the last refill.
constexpr double COORD_LIMIT = 10000;

}  // namespace

// Numbers without a record are skipped, so an entry's index can differ from its number: with
// records 1 and 3, number 3 stands at index 2. Selections therefore go by item data.
std::vector<ListEntry> kosy_combo_items() {
    std::vector<ListEntry> items{{edit_translate("0: global"), 0}};
    KosyRecord k;
    for (int nr = 1; nr <= dbm_mrec(CHAP_KOSY); ++nr)
        if (read_record(CHAP_KOSY, nr, k))
            items.push_back({format_c("%i: %.0lf %.0lf %.0lf", nr, k.phi_z, k.phi_y, k.phi_x), nr});
    return items;
}

std::vector<ListEntry> support_combo_items() {
    std::vector<ListEntry> items{{edit_translate("0: nicht gelagert"), 0}};
    GeleRecord g;
    for (int nr = 1; nr <= dbm_mrec(CHAP_GELE); ++nr) {
        if (!read_record(CHAP_GELE, nr, g)) continue;
        std::string text = format_c("%i: ", nr);
        // The sign picks the letter: values 0, -1 and 250 append "_SC".
        for (const double v : g.spring) text += v == 0 ? '_' : (v < 0 ? 'S' : 'C');
        items.push_back({text, nr});
    }
    return items;
}

NodePage::NodePage(EditServices& services) : ObjectPage(services, CHAP_KNOT, MAX_OBJECT_NR) {}

void NodePage::refill() {
    node_ = KnotRecord{};
    node_slots_ = dbm_mrec(CHAP_KNOT);
    // Number 0 matches no entry, so the list selects its first record; an empty list gives
    // load(0), which clears the node.
    load(list_.fill(CHAP_KNOT, 0));
    fill_combos();
    show();
}

void NodePage::fill_combos() {
    kosy_items_ = kosy_combo_items();
    support_items_ = support_combo_items();
}

bool NodePage::on_pick(int number, int kind, int /*modifier*/) {
    if (kind != PICK_NODE || number < 1) return false;
    select(number);
    return true;
}

void NodePage::close() {
    services_.view().unmark_all(MarkBlock::nodes, node_slots_);
    services_.view().repaint();
}

void NodePage::load(int nr) {
    // read_record leaves its target untouched on failure; without the reset the previous node
    // would stay current.
    if (!read_record(CHAP_KNOT, nr, node_)) node_ = KnotRecord{};
}

void NodePage::create(int nr) {
    node_ = node_create(node_, nr, services_);
    node_slots_ = std::max(node_slots_, dbm_mrec(CHAP_KNOT));
}

// Collected while the attached records still exist: node_deleted purges them and afterwards needs
// their numbers to rebuild their display lists.
void NodePage::before_delete(int nr) {
    members_ = members_at_node(nr);
    couplings_ = couplings_at_node(nr);
}

void NodePage::deleted(int nr) {
    node_deleted(nr, members_, couplings_, services_);
    members_.clear();
    couplings_.clear();
}

void NodePage::show() {
    ViewSink& view = services_.view();
    // Takes the larger of the remembered and the present slot count, so that marks on numbers past
    // a shrunken chapter are cleared too.
    view.unmark_all(MarkBlock::nodes, std::max(node_slots_, dbm_mrec(CHAP_KNOT)));
    if (node_.nr > 0) view.mark(MarkBlock::nodes, node_.nr);
    view.repaint();
}

bool NodePage::coordinate_read_only(int axis) const {
    if (read_only() || node_.nr <= 0) return true;
    const int type = services_.header().sys_type;
    return (axis == 1 && type == SYS_PLANE_FRAME) || (axis == 2 && type == SYS_GRILLAGE);
}

Entry NodePage::enter_coordinate(int axis, std::string_view text) {
    Entry e;
    if (axis < 0 || axis > 2 || coordinate_read_only(axis)) return e;
    double xyz[3] = {node_.x, node_.y, node_.z};
    const NumberCheck check = tool_number_check(text, 3, xyz[axis], -COORD_LIMIT, COORD_LIMIT);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    e.shown = check.shown;
    if (!check.changed) return e;
    xyz[axis] = check.value;
    node_move(node_, xyz, services_);
    e.changed = true;
    return e;
}

// 0 is a valid choice and returns the node to the global system; a negative number, no current
// node or existing results leave everything as it was.
void NodePage::choose_kosy(int data) {
    if (node_.nr <= 0 || data < 0 || read_only()) return;
    node_.kosy = data;
    dbm_put(CHAP_KNOT, node_.nr, &node_);
    services_.view().build_node(node_.nr);
    show();
}

void NodePage::choose_support(int data) {
    if (node_.nr <= 0 || data < 0 || read_only()) return;
    node_.support = data;
    dbm_put(CHAP_KNOT, node_.nr, &node_);
    services_.view().build_node(node_.nr);
    show();
}

NodePageState NodePage::state() const {
    NodePageState s;
    const bool current = node_.nr > 0;
    const bool ro = read_only();
    const double xyz[3] = {node_.x, node_.y, node_.z};
    for (int axis = 0; axis < 3; ++axis) {
        FieldState& f = s.coord[axis];
        f.enabled = current;
        f.text = current ? format_c("%.3lf", xyz[axis]) : std::string();
        f.read_only = coordinate_read_only(axis);
    }
    s.kosy.items = kosy_items_;
    s.support.items = support_items_;
    s.kosy.selected = current ? index_of_data(kosy_items_, node_.kosy) : -1;
    s.support.selected = current ? index_of_data(support_items_, node_.support) : -1;
    s.kosy.enabled = s.support.enabled = current && !ro;
    s.kosy_warning = current && node_.kosy > 0 && dbm_get(CHAP_KOSY, node_.kosy, nullptr) < 1;
    s.support_warning =
        current && node_.support > 0 && dbm_get(CHAP_GELE, node_.support, nullptr) < 1;
    s.insert_enabled = !ro;
    s.delete_enabled = !ro && current;
    s.number_read_only = ro;
    return s;
}

}  // namespace rumo
