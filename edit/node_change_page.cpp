// Presenter of the node change page; see node_change_page.h.
#include "edit/node_change_page.h"

#include "edit/edit_texts.h"
#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {
namespace {

// The page's values for the program's run.
struct NodeChangeStatics {
    int mode = 0;
    double distance = 0.01;
    double factor = 1.0;
};
// Shared by all instances of the page, so mode, distance and factor outlast closing and reopening
// it.
NodeChangeStatics g_node_change;

constexpr int kPickNode = 4;
constexpr int kDecimals = 3;
constexpr double kMaxDistance = 0.1;
constexpr double kMinFactor = 0.001;
constexpr double kMaxFactor = 1000;

// Maps a field's control to the mode that uses it: 1400 gives 0, 1401 gives 1, 1402 gives 2. Other
// controls fall outside 0..2, which the caller has to check.
int field_mode(int control) {
    return control - IDC_NCHG_DISTANCE;
}

}  // namespace

void node_change_page_reset() {
    g_node_change = NodeChangeStatics{};
}

NodeChangePage::NodeChangePage(EditServices& services) : services_(services) {
    open();
}

void NodeChangePage::reread() {
    open();
}

void NodeChangePage::open() {
    dbm_sort(CHAP_KNOT, "pack");
    rebuild_preview();
}

int NodeChangePage::mode() const {
    return g_node_change.mode;
}
double NodeChangePage::distance() const {
    return g_node_change.distance;
}
double NodeChangePage::factor() const {
    return g_node_change.factor;
}

void NodeChangePage::set_radio(int control) {
    const int m = control - IDC_NCHG_RADIO;
    // Choosing the mode that is already set skips the rebuild and its repaint.
    if (m < 0 || m > 2 || m == g_node_change.mode) return;
    g_node_change.mode = m;
    rebuild_preview();
}

FieldState NodeChangePage::field(int control) const {
    FieldState f;
    const int m = field_mode(control);
    if (m < 0 || m > 2) return f;
    // Modes 0 and 1 read the same distance, so both fields show one value.
    f.text = tool_format_number(m == 2 ? factor() : distance(), kDecimals);
    f.enabled = m == mode();
    return f;
}

Entry NodeChangePage::commit(int control, std::string_view text) {
    Entry e;
    if (!field(control).enabled) return e;
    const bool is_factor = field_mode(control) == 2;
    // A distance of 0 merges nothing, because nodes must lie strictly closer than it; the factor's
    // lower limit keeps scaling from collapsing the group into a point or mirroring it.
    const NumberCheck check =
        is_factor ? tool_number_check(text, kDecimals, factor(), kMinFactor, kMaxFactor)
                  : tool_number_check(text, kDecimals, distance(), 0, kMaxDistance);
    e.accepted = check.accepted;
    e.message = check.message;
    if (!check.accepted) return e;
    e.shown = check.shown;
    e.changed = check.changed;
    (is_factor ? g_node_change.factor : g_node_change.distance) = check.value;
    if (e.changed) rebuild_preview();
    return e;
}

std::string NodeChangePage::group_text() const {
    // Groups count from 0 in the header and from 1 on the page: group 0 shows as "001".
    return format_c("%.3i", current_group() + 1);
}

bool NodeChangePage::on_pick(int number, int kind, int /*modifier*/) {
    if (kind == 0) {  // the group may have changed
        rebuild_preview();
        return true;
    }
    if (kind != kPickNode || mode() != 0) return false;
    // No undo copy is made here: the merge around a node pushes its own just before the first node
    // it redirects. The result is 0 when the picked node has no record, and 1 even if no neighbour
    // was close enough.
    if (tbx_node_merge(number, distance(), services_) != 1) return false;
    rebuild_preview();
    return true;
}

bool NodeChangePage::ok() {
    if (mode() == 0) return false;
    // Scaled past the coordinate limit, members would get lengths no float holds.
    if (mode() == 2) {
        // Checked ahead of the undo copy, so a refusal leaves both the model and the undo state as
        // they were.
        if (const std::string refused = tbx_scale_refusal(factor(), current_group());
            !refused.empty()) {
            services_.message(tbx_translate("Das Skalieren wird nicht ausgeführt:") + "\n" +
                              refused + " " +
                              tbx_translate("liegt außerhalb des zulässigen Bereichs"));
            return false;
        }
    }
    // Needed here because neither the group merge nor the scaling makes an undo copy itself.
    services_.push_undo();
    if (mode() == 1)
        tbx_node_merge(0, distance(), services_);
    else
        tbx_scale_group(factor(), services_);
    rebuild_preview();
    return true;
}

void NodeChangePage::rebuild_preview() {
    // Cleared first because both branches below append to the preview, and lines or points of the
    // previous mode would otherwise remain.
    marked_.clear();
    preview_.clear();
    if (mode() == 2) {
        tbx_preview_lines_scaled(factor(), current_group(), preview_);
    } else {
        marked_ = tbx_merge_candidates(distance(), current_group());
        for (int n : marked_) {
            KnotRecord k;
            if (dbm_get(CHAP_KNOT, n, &k) > 0) preview_.points.push_back({k.x, k.y, k.z});
        }
    }
    services_.view().repaint();
}

void NodeChangePage::close() {
    marked_.clear();
    preview_.clear();
    services_.view().repaint();
}

}  // namespace rumo
