// The presenter of the toolbox page "Knoten ändern" (template 188): merge nodes closer than a
// distance around a picked node (mode 0) or within the current group (mode 1), or scale the
// current group (mode 2). Mode, distance and factor live for the program's run. The preview marks
// the nodes that would merge (their numbers, and their positions as preview points) or shows the
// scaled members as lines. A Qt page shows what this computes and forwards input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_services.h"
#include "edit/node_merge.h"
#include "edit/object_page.h"
#include "edit/toolbox_preview.h"

namespace rumo {

constexpr int PAGE_NODE_CHANGE = 188;

// Controls (objectNames of the Qt page).
constexpr int IDC_NCHG_RADIO = 1300;      // 1300 "per Mausklick", 1301 and 1302 "aktuelle Gruppe"
constexpr int IDC_NCHG_DISTANCE = 1400;   // "wenn Abstand    <" of mode 0
constexpr int IDC_NCHG_DISTANCE2 = 1401;  // the same value, field of mode 1
constexpr int IDC_NCHG_FACTOR = 1402;     // "Skalierungsfaktor"
constexpr int IDC_NCHG_GROUP = 2501;      // 2501, 2502: the current group + 1 as "%.3i"
constexpr int IDC_NCHG_DEFINE = 1010;     // "Gruppe definieren"
constexpr int IDC_NCHG_OK = 1;            // "OK (undo)"

// Puts mode 0, distance 0.01 and factor 1 back (a new run; tests).
void node_change_page_reset();

class NodeChangePage {
  public:
    // When the page opens: the nodes are packed and the preview is drawn.
    explicit NodeChangePage(EditServices& services);
    // On WM_REREAD, as at opening.
    void reread();
    // When the page closes, the preview goes and the view is repainted.
    void close();

    int mode() const;
    // The checked radio button, 1300 + mode; choosing one sets the mode.
    int radio() const { return IDC_NCHG_RADIO + mode(); }
    void set_radio(int control);

    // Fields 1400, 1401 ("%.3lf", 0..0.1) and 1402 ("%.3lf", 0.001..1000); only the current
    // mode's field is enabled. A distance accepted in one field shows in the other.
    FieldState field(int control) const;
    Entry commit(int control, std::string_view text);
    double distance() const;
    double factor() const;

    // Statics 2501 and 2502.
    std::string group_text() const;
    bool ok_enabled() const { return mode() != 0; }
    bool define_enabled() const { return mode() != 0; }

    // WM_PICK: a node pick (kind 4) in mode 0 merges around that node; kind 0 refreshes the group
    // numbers and the preview. True when the page or the model changed.
    bool on_pick(int number, int kind, int modifier);
    // OK: an undo copy, then the merge within the group (mode 1) or the scaling (mode 2). True
    // when something was done.
    bool ok();

    const std::vector<int>& marked_nodes() const { return marked_; }
    const ToolboxPreview& preview() const { return preview_; }

  private:
    void open();
    void rebuild_preview();
    int current_group() const { return services_.header().current_group; }

    EditServices& services_;
    std::vector<int> marked_;
    ToolboxPreview preview_;
};

}  // namespace rumo
