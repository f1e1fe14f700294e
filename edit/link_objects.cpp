// Shared parts of the coupling and member pages; see link_objects.h.
#include "edit/link_objects.h"

#include "edit/edit_texts.h"
#include "edit/node_page.h"
#include "store/load_types.h"

namespace rumo {

// Turns node picks into a pair of ends and opens the number edit for the object between them.
// pick_end feeds nodes to PickEnds; the second end calls insert_new, which sets pending_ once
// insert() succeeds. accept_new_number does nothing unless pending_ is set, and a refused number
// keeps both ends for another try. mode_ and ends_ reach the view through tell_pick_state.
bool LinkPage::insert_new() {
    if (!insert()) return false;
    pending_ = true;
    return true;
}

Entry LinkPage::accept_new_number(std::string_view text) {
    if (!pending_) return Entry{};
    Entry e = accept_number(text);
    if (!e.accepted) return e;
    ends_.clear();
    pending_ = false;
    tell_pick_state();
    services_.view().repaint();
    return e;
}

void LinkPage::choose_mode(int mode) {
    if (mode < MODE_SHOW || mode > MODE_ENDS || read_only()) return;
    mode_ = mode;
    ends_.clear();
    tell_pick_state();
    services_.view().repaint();
}

bool LinkPage::take_name_focus() {
    const bool f = name_focus_;
    name_focus_ = false;
    return f;
}

bool LinkPage::pick_end(int number) {
    // A number edit left with Escape took no number: the next pick starts a new pair.
    if (ends_.complete() && !number_editing()) {
        ends_.clear();
        pending_ = false;
    }
    if (read_only() || ends_.complete()) return false;
    const bool both = ends_.pick(number);
    tell_pick_state();
    services_.view().repaint();
    if (both) insert_new();
    return true;
}

void LinkPage::end_picking() {
    mode_ = MODE_SHOW;
    ends_.clear();
    tell_pick_state();
}

void LinkPage::tell_pick_state() {
    services_.view().pick_state(mode_, ends_.first, ends_.second);
}

// Picks 5, 5, 7, 9 end as the pair 7 and 9: the second 5 drops the first, and 9 returns true. A
// further pick returns false until clear().
bool PickEnds::pick(int node) {
    if (node < 1 || complete()) return false;
    if (first == 0) {
        first = node;
        second = 0;
        return false;
    }
    if (node == first) {
        first = 0;
        return false;
    }
    second = node;
    return true;
}

std::vector<ListEntry> hinge_combo_items() {
    std::vector<ListEntry> items = support_combo_items();
    // Relabels the first support entry in place and keeps its data, so support_combo_items must
    // return at least one entry.
    items.front().text = edit_translate("0: starr");
    return items;
}

std::vector<ListEntry> reference_combo_items() {
    std::vector<ListEntry> items;
    for (int r = 0; r < REFERENCE_COUNT; ++r)
        items.push_back({loadtype_text(r, LTT_REF_LENGTH), r});
    return items;
}

std::string reference_label(int ref) {
    return loadtype_text(ref, LTT_REF_A);
}

std::string reference_unit(int ref) {
    return ref == REFERENCE_RELATIVE ? "÷" : "m";
}

}  // namespace rumo
