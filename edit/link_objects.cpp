// Shared parts of the coupling and member pages; see link_objects.h.
#include "edit/link_objects.h"

#include "edit/edit_texts.h"
#include "edit/node_page.h"
#include "store/load_types.h"

namespace rumo {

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
