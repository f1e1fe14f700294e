// What the toolbox and its pages keep and decide without a window: the ten tabs with their
// labels and help topics, the tab remembered for the program's run, the status line of the group
// pages, and the values and rules of the delete and clean-up pages. The values live for the whole
// run, so a page shows those of its last use when it is made again.
#pragma once

#include <string>

#include "edit/edit_services.h"
#include "edit/edit_texts.h"
#include "edit/toolbox_cleanup.h"

namespace rumo {

enum ToolboxTab : int {
    TBX_SHIFT_COPY = 0,
    TBX_ROTATE_COPY = 1,
    TBX_SHIFT = 2,
    TBX_ROTATE = 3,
    TBX_DIVIDE = 4,
    TBX_INTERSECT = 5,
    TBX_MEMBER = 6,
    TBX_NODES = 7,
    TBX_DELETE = 8,
    TBX_CLEANUP = 9,
    TBX_TABS = 10,
};

// The tab's label (German source text) and help topic; nullptr for an index outside 0..9.
const char* tbx_tab_label(int tab);
const char* tbx_help_topic(int tab);

// The tab the toolbox opens on: `param` 0..9 becomes the remembered tab, anything else (-1 from
// the menu) keeps it. The remembered tab is 0 at the start of a run.
int tbx_open_tab(int param);
int tbx_remembered_tab();
void tbx_remember_tab(int tab);  // a tab change; indexes outside 0..9 are ignored

// " %s %.3i %s": the group text, the current group + 1 ("000" for the whole system) and the
// page's verb ("gelöscht"), translated.
std::string tbx_status_line(int current_group, const char* verb);

// The clean-up page's values: the mask (check box 1200 + i is bit i) and the hinge position a/L.
struct CleanupPageValues {
    int mask = 0;
    double a_over_l = 0.5;

    // Sets or clears one bit; bit 13 cannot stay set without bit 3.
    void set_bit(int bit, bool on);
    // "nichts" and "alles": bits 0..7 and 13 together; bit 8 keeps its state.
    void set_all(bool on);
    void normalise();
    bool a_over_l_enabled() const { return (mask & CLEAN_HINGE_POSITION) != 0; }
    bool database_box_enabled() const { return (mask & CLEAN_UNUSED_SECTIONS) != 0; }
    bool ok_enabled() const { return mask > 0; }
};
CleanupPageValues& tbx_cleanup_page_values();

// The project database and the second save path of the open position (its own ".teq", by the
// full path), whether the position's database file could not be read when it was opened, and why
// the position may not be written (open read-only or held by another program).
CleanupScope tbx_position_scope();

// The clean-up page's OK: an undo copy, the clean-up (bit 2 takes every node that nothing uses,
// as the user asked for by name), with bit 8 the couplings' hinge position,
// the load cases matched to the loads, the group states and the view updated.
CleanupReport tbx_cleanup_page_run(EditServices& services, const CleanupPageValues& values,
                                   const CleanupScope& scope);

// The delete page's OK: the question, then the group delete on Yes. false when the user said No
// (nothing changed).
bool tbx_delete_page_run(EditServices& services, bool full, const CleanupScope& scope,
                         CleanupReport* report = nullptr);

// The message for the failures of a clean-up's database part, "" when there were none.
std::string tbx_cleanup_failure_text(const CleanupReport& report);

}  // namespace rumo
