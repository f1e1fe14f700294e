// The divide and extend page without a window; see divide_page.h.
#include "edit/divide_page.h"

#include <algorithm>
#include <cmath>

#include "edit/edit_texts.h"
#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_order.h"
#include "store/record_store.h"

namespace rumo {
namespace {

constexpr int PICK_MEMBER = 6;

// The page values for the program's run.
struct DivideStatics {
    // Kept outside the page object, so closing and reopening the page continues with the same
    // values.
    int member = 1;
    // Counted from 1. 7 is the member's own length, the entry that length() reads as ref_[6].
    int reference = 7;
    int mode = DIVIDE_AT;
    double position = 0.5;   // fraction of |ref|
    double extension = 1.0;  // [m] along the axis
    // A double because it goes through the number check, but it holds a whole number:
    // enter_parts() rounds before storing.
    double parts = 2;
};
DivideStatics g_divide;

std::vector<ListEntry> member_entries() {
    std::vector<ListEntry> out;
    for (int nr : dbm_records_in_order(CHAP_STAB)) out.push_back({format_c("%6i", nr), nr});
    return out;
}

}  // namespace

DividePage::DividePage(EditServices& services) : services_(services) {}

void DividePage::reset_statics() {
    g_divide = DivideStatics{};
}

int DividePage::member() const {
    return g_divide.member;
}

// A member deleted in the meantime is replaced by the first in sort order, or by 0 when there are
// no members.
void DividePage::open() {
    if (dbm_get(CHAP_STAB, g_divide.member, nullptr) < 1) {
        const std::vector<int> order = dbm_records_in_order(CHAP_STAB);
        g_divide.member = order.empty() ? 0 : order.front();
    }
    level0();
}

bool DividePage::on_pick(int kind, int number) {
    if (kind != PICK_MEMBER || dbm_get(CHAP_STAB, number, nullptr) < 1) return false;
    select_member(number);
    return true;
}

// The existence test is repeated here because callers may come without going through on_pick().
// The member list is unchanged, so the refresh starts at level1().
void DividePage::select_member(int nr) {
    if (dbm_get(CHAP_STAB, nr, nullptr) < 1) return;
    g_divide.member = nr;
    level1();
}

// The stored values do not change with the reference: position is a fraction and extension is in
// metres along the axis. Only the figures shown and typed are converted.
void DividePage::choose_reference(int k) {
    if (k < 1 || k > 8) return;
    g_divide.reference = k;
    level2();
}

void DividePage::choose_mode(int mode) {
    if (mode < DIVIDE_AT || mode > DIVIDE_AT_NODES) return;
    g_divide.mode = mode;
    level2();
}

// Text is read in the chosen reference and stored as a fraction. With a reference length of 4,
// position 0.5 shows as 2.000, and typing 1 stores 0.25.
Entry DividePage::enter_position(std::string_view text) {
    Entry e;
    const double r = abs_ref();
    const NumberCheck c = tool_number_check(text, 3, r * g_divide.position, 0, r);
    if (!c.accepted) {
        e.message = c.message;
        return e;
    }
    e.accepted = true;
    e.shown = c.shown;
    // With a reference length of 0, for instance a direction in which the member has no extent,
    // nothing is stored, as the division would fail.
    if (r > 0 && c.changed) {
        g_divide.position = c.value / r;
        e.changed = true;
        level2();
    }
    return e;
}

Entry DividePage::enter_extension(std::string_view text) {
    Entry e;
    const double r = abs_ref(), L = length();
    const double shown = L > 0 ? r * g_divide.extension / L : 0;
    const NumberCheck c = tool_number_check(text, 3, shown, 0, 999.9);
    if (!c.accepted) {
        e.message = c.message;
        return e;
    }
    e.accepted = true;
    e.shown = c.shown;
    if (r > 0 && c.changed) {
        g_divide.extension = c.value / r * L;
        e.changed = true;
        level2();
    }
    return e;
}

Entry DividePage::enter_parts(std::string_view text) {
    Entry e;
    // The upper limit follows from the length: a member of 1 m allows 1 / 0.2 = 5 parts.
    const NumberCheck c = tool_number_check(text, 0, g_divide.parts, 2, length() / DIVIDE_PART_MIN);
    if (!c.accepted) {
        e.message = c.message;
        return e;
    }
    e.accepted = true;
    e.shown = c.shown;
    if (c.changed) {
        // Rounded because ok() and level2() cast to int, which would cut 3.9999 down to 3.
        g_divide.parts = std::round(c.value);
        e.changed = true;
        level2();
    }
    return e;
}

void DividePage::ok() {
    if (!mode_ready(g_divide.mode)) return;
    services_.push_undo();
    // Cleared first, so that last_outcome() does not report an earlier division when this run ends
    // without one.
    outcome_ = DivideOutcome{};
    const int m = g_divide.member;
    switch (g_divide.mode) {
        case DIVIDE_AT:
            outcome_ = tbx_member_divide(m, ref_, {{g_divide.position, 0}}, services_);
            break;
        case DIVIDE_EQUAL: {
            // The list grows with the parts: no limit of its own on their number.
            const int n = static_cast<int>(g_divide.parts);
            // n parts need n - 1 entries, the last part being what remains. Each entry is a part's
            // own share, so 4 parts give three times 0.25, unlike the running i / n of the preview
            // points.
            std::vector<DivisionEntry> list(static_cast<size_t>(n - 1), {1.0 / n, 0});
            outcome_ = tbx_member_divide(m, ref_, std::move(list), services_);
            break;
        }
        case DIVIDE_AT_NODES: {
            bool too_close = false;
            // Uses the nodes that the last level2() collected, so they match the points in the
            // preview.
            std::vector<DivisionEntry> list = node_division_list(nodes_, length(), too_close);
            // Yes leaves the member undivided so that the nodes can be merged first; No divides in
            // spite of the short distances. The break leaves only the switch, so the refresh below
            // still runs.
            if (too_close &&
                services_.ask(tbx_translate("Der Abstand der Teilungsknoten ist < 1 cm.") + "\n" +
                              tbx_translate("Wollen Sie diese zunächst mit der Funktion") + "\n" +
                              tbx_translate("\"Knoten ändern\" zusammenfassen?")))
                break;
            outcome_ = tbx_member_divide(m, ref_, std::move(list), services_);
            break;
        }
        default: {
            // Both extend modes end here; the flag is true for the end and false for the start. A
            // result of 0 leaves the outcome without parts.
            const int nr =
                member_extend(m, g_divide.mode == DIVIDE_EXTEND_END, g_divide.extension, services_);
            if (nr) outcome_.parts = {m, nr};
            break;
        }
    }
    // Starts from the top because members may have been added and the length of the current one
    // may have changed.
    level0();
}

void DividePage::close() {
    services_.view().unmark_all(MarkBlock::members, dbm_mrec(CHAP_STAB));
    preview_.clear();
    services_.view().repaint();
}

// The refresh has three levels, each running the ones below it: the member list here, the
// reference lengths in level1(), then nodes, preview and highlight in level2(). Callers enter at
// the highest level their change affects.
void DividePage::level0() {
    members_ = member_entries();
    level1();
}

void DividePage::level1() {
    ref_ = member_reference_lengths(g_divide.member);
    level2();
}

// Preview and nodes are emptied first, so they stay empty when the member or one of its end nodes
// cannot be read. In the node mode that also closes the field, because field_ready() looks at
// nodes_.
void DividePage::level2() {
    preview_.clear();
    nodes_.clear();
    StabRecord s;
    KnotRecord a, b;
    if (valid() && read_record(CHAP_STAB, g_divide.member, s) &&
        read_record(CHAP_KNOT, s.node_a, a) && read_record(CHAP_KNOT, s.node_b, b) &&
        s.length > 0) {
        // The full vector from start to end node, so the factor passed to at() is a fraction of
        // the member: 0 stays at the given point, 1 moves one member length on.
        const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const PreviewPoint pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z};
        auto at = [&](const PreviewPoint& from, double f) {
            return PreviewPoint{from[0] + f * d[0], from[1] + f * d[1], from[2] + f * d[2]};
        };
        // Metres become a fraction of the length: 1 m on a member of 4 m is 0.25. The test for a
        // length above 0 protects this division.
        const double f = g_divide.extension / s.length;
        switch (g_divide.mode) {
            case DIVIDE_AT:
                preview_.points.push_back(at(pa, g_divide.position));
                break;
            case DIVIDE_EXTEND_START:
                // The negative factor leads away from the member, beyond its start node.
                preview_.points.push_back(at(pa, -f));
                preview_.lines.push_back({pa, at(pa, -f)});
                break;
            case DIVIDE_EXTEND_END:
                preview_.points.push_back(at(pb, f));
                preview_.lines.push_back({pb, at(pb, f)});
                break;
            case DIVIDE_EQUAL: {
                const int n = static_cast<int>(g_divide.parts);
                // Inner points only: 4 parts give points at 1/4, 2/4 and 3/4, without the end
                // nodes.
                for (int i = 1; i < n; ++i) preview_.points.push_back(at(pa, double(i) / n));
                break;
            }
            default:
                // Filled only in this mode; field_ready(), ok() and the count in state() depend on
                // it.
                nodes_ = nodes_on_member(g_divide.member);
                for (const NodeOnMember& n : nodes_) {
                    KnotRecord k;
                    if (read_record(CHAP_KNOT, n.node, k))
                        preview_.points.push_back({k.x, k.y, k.z});
                }
                break;
        }
    }
    highlight();
}

void DividePage::highlight() {
    ViewSink& view = services_.view();
    view.unmark_all(MarkBlock::members, dbm_mrec(CHAP_STAB));
    if (dbm_get(CHAP_STAB, g_divide.member, nullptr) > 0)
        view.mark(MarkBlock::members, g_divide.member);
    view.repaint();
}

bool DividePage::valid() const {
    return dbm_nrec(CHAP_STAB) <= TOOLBOX_OBJECT_LIMIT &&
           dbm_nrec(CHAP_KNOT) <= TOOLBOX_OBJECT_LIMIT;
}

double DividePage::abs_ref() const {
    // Components along a direction can be negative; the fields work with the absolute length. The
    // reference counts from 1, the array from 0.
    return std::fabs(ref_[static_cast<size_t>(g_divide.reference - 1)]);
}

bool DividePage::field_ready(int mode) const {
    if (!valid() || dbm_get(CHAP_STAB, g_divide.member, nullptr) < 1) return false;
    switch (mode) {
        case DIVIDE_AT:
        case DIVIDE_EXTEND_START:
        case DIVIDE_EXTEND_END:
            return abs_ref() > 0;
        case DIVIDE_EQUAL:
            // Two parts of the shortest length must fit, so the member needs at least about 0.4 m.
            return length() / DIVIDE_PART_MIN >= 2;
        default:
            return !nodes_.empty();
    }
}

bool DividePage::mode_ready(int mode) const {
    if (!field_ready(mode)) return false;
    // Parts shorter than 1 cm are not made; the field stays open so the value can be corrected.
    const double L = length();
    switch (mode) {
        case DIVIDE_AT: {
            // The distance from the start in metres; the pieces on both sides are tested. At L =
            // 2, position 0.004 would leave a piece of 8 mm, and OK stays off.
            const double s = g_divide.position * L;
            return s >= MIN_PART_LENGTH && L - s >= MIN_PART_LENGTH;
        }
        case DIVIDE_EXTEND_START:
        case DIVIDE_EXTEND_END:
            return g_divide.extension >= MIN_PART_LENGTH;
        default:
            return true;
    }
}

DividePageState DividePage::state() const {
    DividePageState st;
    st.members = members_;
    // The index stays -1 when the current member is not in the list.
    for (size_t i = 0; i < members_.size(); ++i)
        if (members_[i].data == g_divide.member) st.member_index = static_cast<int>(i);
    for (int k = 0; k < 8; ++k)
        st.reference_names[static_cast<size_t>(k)] =
            cp1252_to_utf8(loadtype_text(k, LTT_REF_LENGTH));
    st.reference = g_divide.reference;
    st.mode = g_divide.mode;
    const double r = abs_ref(), L = length();
    const bool ok = mode_ready(g_divide.mode);
    const bool field = field_ready(g_divide.mode);
    st.position = {tool_format_number(r * g_divide.position, 3),
                   g_divide.mode == DIVIDE_AT && field, false};
    st.extension = {tool_format_number(L > 0 ? r * g_divide.extension / L : 0, 3), false, false};
    st.extension_start_enabled = g_divide.mode == DIVIDE_EXTEND_START && field;
    st.extension_end_enabled = g_divide.mode == DIVIDE_EXTEND_END && field;
    // Start and end share one value, so the common field is open when either of the two is.
    st.extension.enabled = st.extension_start_enabled || st.extension_end_enabled;
    st.parts = {tool_format_number(g_divide.parts, 0), g_divide.mode == DIVIDE_EQUAL && field,
                false};
    st.reference_length = format_c("%.3lf ", r);
    // Reference 8 is shown as a ratio without a length unit.
    st.unit = g_divide.reference == 8 ? "÷" : "m";
    st.position_label = cp1252_to_utf8(loadtype_text(g_divide.reference - 1, LTT_REF_A));
    st.ok_enabled = ok;
    st.nodes_found = static_cast<int>(nodes_.size());
    return st;
}

}  // namespace rumo
