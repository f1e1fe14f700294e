// The toolbox page "Stab verschneiden" without a window: a first member, the members that qualify
// as its partner in the chosen mode, and the joining of the two. The page's values (first member,
// mode, tolerance, maximum distance, coupling) live for the program's run; the preview comes back
// as plain data for the view.
#pragma once

#include <string_view>
#include <vector>

#include "edit/member_divide.h"
#include "edit/member_intersect.h"
#include "edit/object_list.h"
#include "edit/object_page.h"
#include "edit/toolbox_preview.h"

namespace rumo {

struct IntersectPageState {
    std::vector<ListEntry> members;  // list 1620 ("%6i")
    int member_index = -1;
    std::vector<ListEntry> candidates;  // list 1621 ("%i")
    int candidate_index = -1;
    bool candidates_enabled = false;
    int mode = INTERSECT_EXTEND;    // radio buttons 1305..1310
    FieldState tolerance;           // 1401, modes 5 and 6
    FieldState distance;            // 1400, modes 7..10
    bool coupling_checked = false;  // 1200
    bool coupling_enabled = false;
    bool ok_enabled = false;
};

class IntersectPage {
  public:
    explicit IntersectPage(EditServices& services);

    static void reset_statics();

    // Opening and a re-read of the model: keeps the first member when it still exists.
    void open();
    // A member pick (kind 6): with Ctrl it selects a candidate, else it sets the first member.
    bool on_pick(int kind, int number, bool ctrl);
    void select_member(int nr);
    void select_candidate(int nr);
    void choose_mode(int mode);
    Entry enter_tolerance(std::string_view text);
    Entry enter_distance(std::string_view text);
    void set_coupling(bool on);

    // "OK (undo)": pushes the undo copy and joins the first member with the selected candidate.
    IntersectOutcome ok();
    void close();

    IntersectPageState state() const;
    // The points of every candidate (modes 7..10 also their second points).
    const ToolboxPreview& preview() const { return preview_; }
    // The guide lines of the selected candidate: the extension of mode 5, the connection of
    // modes 7..10.
    const ToolboxPreview& guides() const { return guides_; }
    const ReferenceLengths& reference_lengths() const { return ref_; }
    int member() const;
    int candidate() const { return candidate_; }

  private:
    void level0();
    void level1();
    void level2();
    void level4();
    bool valid() const;
    double limit() const;

    EditServices& services_;
    std::vector<ListEntry> members_;
    std::vector<ListEntry> candidates_;
    std::vector<Intersection> hits_;  // of the candidates
    int candidate_ = 0;
    ReferenceLengths ref_{};
    ToolboxPreview preview_;
    ToolboxPreview guides_;
};

}  // namespace rumo
