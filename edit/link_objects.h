// What the coupling and member pages share: both join two nodes, are made by picking those two
// nodes (with the view's rubber band from the first), take a hinge type from the support and hinge
// types, and show lengths in one of the eight length references.
#pragma once

#include <string>
#include <vector>

#include <string_view>

#include "edit/edit_services.h"
#include "edit/object_list.h"
#include "edit/object_page.h"

namespace rumo {

// Meaning of a pick on these pages.
enum AssignMode { MODE_SHOW = 0, MODE_TRANSFER = 1, MODE_ENDS = 2 };

constexpr int PICK_NODE = 4;
constexpr int MODIFIER_CTRL = 1;
constexpr int REFERENCE_COUNT = 8;
constexpr int REFERENCE_LENGTH = 6;    // the true length "L "
constexpr int REFERENCE_RELATIVE = 7;  // "L.rel ": D = 1

// The two end nodes picked for a new object (0 = none).
struct PickEnds {
    int first = 0;
    int second = 0;

    // A picked node: the first end; the first again forgets it; another one the second end.
    // Picks after both ends are ignored. True when this pick set the second end.
    bool pick(int node);
    bool complete() const { return first > 0 && second > 0; }
    void clear() { first = second = 0; }
};

// A page whose objects join two nodes: the pick modes (show, transfer, two-node creation) and the
// number edit of an object made from two picked ends.
class LinkPage : public ObjectPage {
  public:
    using ObjectPage::ObjectPage;

    // Insert key or button: the number edit for a new object.
    bool insert_new();
    // The number edit's text; see ObjectPage::accept_number. Takes the picked ends.
    Entry accept_new_number(std::string_view text);
    void choose_mode(int mode);
    // True once after a mode 0 pick: the name field takes the focus.
    bool take_name_focus();
    const PickEnds& ends() const { return ends_; }

  protected:
    // A node pick in mode 2: collects the ends and opens the number edit with the second.
    bool pick_end(int number);
    // Back to mode 0 without ends (the page closes).
    void end_picking();
    void tell_pick_state();

    int mode_ = MODE_SHOW;
    bool pending_ = false;
    bool name_focus_ = false;
    PickEnds ends_;
};

// "0: starr" and one entry "%i: " with "_", "S", "C" per degree of freedom per hinge type.
std::vector<ListEntry> hinge_combo_items();
// The list texts of the length references, "L.x " .. "L.rel ".
std::vector<ListEntry> reference_combo_items();
// The label text of reference `ref` ("a.x " .. "a/L ") and its unit ("m", or "÷" when relative).
std::string reference_label(int ref);
std::string reference_unit(int ref);

}  // namespace rumo
