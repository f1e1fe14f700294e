// The presenter of the toolbox page "Stab ändern" (template 190): a list of all members, the
// selected member highlighted with its reference lengths, a field that gives it a new number, and
// "tauschen", which reverses it. The selected member lives for the program's run. The page reads
// the model again on every re-read (after an undo, for one) and checks before each operation that
// its member still exists. A Qt page shows what this computes and forwards input.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "edit/edit_services.h"
#include "edit/member_change.h"
#include "edit/object_list.h"
#include "edit/object_page.h"

namespace rumo {

constexpr int PAGE_MEMBER_CHANGE = 190;

// Controls (objectNames of the Qt page).
constexpr int IDC_MCHG_LIST = 2449;    // list box " Stab"
constexpr int IDC_MCHG_NUMBER = 1400;  // "Stabnummer ändern in "
constexpr int IDC_MCHG_SWAP = 1;       // "tauschen" in "Orientierung", "Anfangs- / Endknoten"

// Puts the selected member back to its start, 1 (a new run; tests).
void member_change_page_reset();

class MemberChangePage {
  public:
    // When the page opens: keeps the selected member while it exists, else takes the first.
    explicit MemberChangePage(EditServices& services);

    // On WM_REREAD, as at opening, so a model brought back by an undo is what the page works on.
    void reread();
    // When the page closes, the highlight goes and the view is repainted.
    void close();

    // All members as "%6i" with their numbers, in number order, and the selected entry's index
    // (-1 when there is no member).
    const std::vector<ListEntry>& list() const { return list_; }
    int selected_index() const;
    int selected() const;
    const std::array<double, 8>& reference_lengths() const { return ref_; }

    // A selection in the list (by member number) or a member pick (kind 6) selects that member;
    // false when nothing changed.
    bool select(int member);
    bool on_pick(int number, int kind, int modifier);

    // Field 1400: the selected member's number ("%.0lf"), 1..100000. A new number that another
    // member has is refused with the message "Die neue Stabnummer ist schon vergeben" and the
    // field shows the selected member's number again.
    FieldState number_field() const;
    Entry commit_number(std::string_view text);

    // "tauschen": reverses the selected member. False when it no longer exists.
    bool swap();
    const AxisSigns& last_signs() const { return signs_; }

  private:
    void open();
    void show_selected();
    bool selected_exists() const;

    EditServices& services_;
    std::vector<ListEntry> list_;
    std::array<double, 8> ref_{};
    AxisSigns signs_;
};

}  // namespace rumo
