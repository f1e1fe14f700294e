// The toolbox page "Stab teilen,anfügen" without a window: one member divided at a position, into
// equal parts or at the nodes that lie on it, or extended at its start or end. The page's values
// (member, reference direction, mode, position, extension, parts) live for the program's run; the
// preview comes back as plain data for the view.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "edit/member_divide.h"
#include "edit/object_list.h"
#include "edit/object_page.h"
#include "edit/toolbox_preview.h"

namespace rumo {

enum DivideMode : int {
    DIVIDE_AT = 0,
    DIVIDE_EXTEND_START = 1,
    DIVIDE_EXTEND_END = 2,
    DIVIDE_EQUAL = 3,
    DIVIDE_AT_NODES = 4,
};

// Shortest equal part [m]: the number of parts runs up to L / DIVIDE_PART_MIN.
constexpr double DIVIDE_PART_MIN = 0.2;
// While members or nodes number more, the page does nothing.
constexpr int TOOLBOX_OBJECT_LIMIT = 99997;

struct DividePageState {
    std::vector<ListEntry> members;              // list 2449 ("%6i", data the number)
    int member_index = -1;                       // selected entry, -1 none
    std::array<std::string, 8> reference_names;  // combo 2300, UTF-8
    int reference = 7;                           // 1..8
    int mode = DIVIDE_AT;
    FieldState position;   // 1400
    FieldState extension;  // 1401 and 1402 share the value; enabled is the mode's
    FieldState parts;      // 1403
    bool extension_start_enabled = false;
    bool extension_end_enabled = false;
    std::string reference_length;  // 2509
    std::string unit;              // 2519, 2510..2512
    std::string position_label;    // 2500..2502
    bool ok_enabled = false;
    int nodes_found = 0;  // mode 4
};

class DividePage {
  public:
    explicit DividePage(EditServices& services);

    // The page values back to their starts (a new run of the program).
    static void reset_statics();

    // Opening and a re-read of the model: keeps the member when it still exists, else the first
    // of the sort order.
    void open();
    // A pick in the view: member picks (kind 6) select the member; true when taken.
    bool on_pick(int kind, int number);
    void select_member(int nr);
    void choose_reference(int k);  // 1..8
    void choose_mode(int mode);
    Entry enter_position(std::string_view text);
    Entry enter_extension(std::string_view text);
    Entry enter_parts(std::string_view text);

    // "OK (undo)": pushes the undo copy and carries the mode out. Mode 4 with points closer than
    // 1 cm asks first; Yes ends without dividing.
    void ok();

    // Deletes the highlight and the preview.
    void close();

    DividePageState state() const;
    const ToolboxPreview& preview() const { return preview_; }
    const ReferenceLengths& reference_lengths() const { return ref_; }
    int member() const;
    const DivideOutcome& last_outcome() const { return outcome_; }

  private:
    void level0();
    void level1();
    void level2();
    void highlight();
    bool valid() const;
    double abs_ref() const;
    double length() const { return ref_[6]; }
    // The mode's field is open (the reference length is above 0, parts or nodes are possible).
    bool field_ready(int mode) const;
    // OK is offered: the field is open and no part shorter than 1 cm would be made.
    bool mode_ready(int mode) const;

    EditServices& services_;
    std::vector<ListEntry> members_;
    ReferenceLengths ref_{};
    std::vector<NodeOnMember> nodes_;
    ToolboxPreview preview_;
    DivideOutcome outcome_;
};

}  // namespace rumo
