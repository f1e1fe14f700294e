// The intersect page without a window; see intersect_page.h.
#include "edit/intersect_page.h"

#include "edit/divide_page.h"
#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/record_order.h"
#include "store/record_store.h"

namespace rumo {
namespace {

// Finds the members that can be joined with a chosen first member, previews the joints and carries
// out the selected one. The choices live in the static g_intersect; lists, hits and previews
// belong to the page object. Updates run as a chain: level0 fills the member list, level1 the
// reference lengths, level2 the candidates and level4 the marks and guide lines. Each level calls
// the next, so a change enters at the first level it affects. ok applies the joint and starts
// again at level0.
constexpr int PICK_MEMBER = 6;

// These initial values are also what reset_statics restores. Both limits lie inside the ranges
// their entry fields check, 0 to 0.5 and 0 to 999.9.
struct IntersectStatics {
    int member = 1;
    int mode = INTERSECT_EXTEND;
    double tolerance = 0.0005;
    double distance = 1.0;
    bool coupling = false;
};
IntersectStatics g_intersect;

// Relies on the order of the mode constants: those from INTERSECT_M1_Y on connect two points
// within the distance, those before it work with the tolerance. limit, the preview, the guide
// lines and the coupling option all follow this split.
bool connect_mode(int mode) {
    return mode >= INTERSECT_M1_Y;
}

}  // namespace

IntersectPage::IntersectPage(EditServices& services) : services_(services) {}

void IntersectPage::reset_statics() {
    g_intersect = IntersectStatics{};
}

int IntersectPage::member() const {
    return g_intersect.member;
}

void IntersectPage::open() {
    // The remembered member may be gone since the page was last open. The first member in order
    // then replaces it, or 0 if the model has none.
    if (dbm_get(CHAP_STAB, g_intersect.member, nullptr) < 1) {
        const std::vector<int> order = dbm_records_in_order(CHAP_STAB);
        g_intersect.member = order.empty() ? 0 : order.front();
    }
    level0();
}

// True means the pick was a valid member. A Ctrl pick of a member that is not a candidate also
// returns true, though the selection stays as it was.
bool IntersectPage::on_pick(int kind, int number, bool ctrl) {
    if (kind != PICK_MEMBER || dbm_get(CHAP_STAB, number, nullptr) < 1) return false;
    if (ctrl) {
        select_candidate(number);
    } else {
        select_member(number);
    }
    return true;
}

void IntersectPage::select_member(int nr) {
    if (dbm_get(CHAP_STAB, nr, nullptr) < 1) return;
    g_intersect.member = nr;
    // The member list itself is unaffected, so level0 can be left out.
    level1();
}

void IntersectPage::select_candidate(int nr) {
    // Accepts just numbers in the current list, so that a selected candidate has its entry in
    // hits_.
    for (const ListEntry& e : candidates_) {
        if (e.data != nr) continue;
        candidate_ = nr;
        level4();
        return;
    }
}

void IntersectPage::choose_mode(int mode) {
    if (mode < INTERSECT_EXTEND || mode > INTERSECT_M2_Z) return;
    g_intersect.mode = mode;
    level2();
}

Entry IntersectPage::enter_tolerance(std::string_view text) {
    Entry e;
    const NumberCheck c = tool_number_check(text, 4, g_intersect.tolerance, 0, 0.5);
    if (!c.accepted) {
        e.message = c.message;
        return e;
    }
    e.accepted = true;
    e.shown = c.shown;
    if (c.changed) {
        g_intersect.tolerance = c.value;
        e.changed = true;
        // The limit decides which members qualify, so the search runs again and the selection
        // returns to the first candidate.
        level2();
    }
    return e;
}

Entry IntersectPage::enter_distance(std::string_view text) {
    Entry e;
    const NumberCheck c = tool_number_check(text, 2, g_intersect.distance, 0, 999.9);
    if (!c.accepted) {
        e.message = c.message;
        return e;
    }
    e.accepted = true;
    e.shown = c.shown;
    if (c.changed) {
        g_intersect.distance = c.value;
        e.changed = true;
        level2();
    }
    return e;
}

// No update follows, because the option matters neither to the search nor to the preview; ok reads
// it when joining.
void IntersectPage::set_coupling(bool on) {
    g_intersect.coupling = on;
}

IntersectOutcome IntersectPage::ok() {
    IntersectOutcome out;
    if (!valid() || candidate_ == 0) return out;
    // Must precede the joining, so that the undo copy holds the model as it was before.
    services_.push_undo();
    out = intersect_apply(g_intersect.member, candidate_, g_intersect.mode, limit(),
                          g_intersect.coupling && connect_mode(g_intersect.mode), services_);
    // Joining may change the stored members, so the lists are rebuilt from the store instead of
    // being patched.
    level0();
    return out;
}

void IntersectPage::close() {
    services_.view().unmark_all(MarkBlock::members, dbm_mrec(CHAP_STAB));
    preview_.clear();
    guides_.clear();
    services_.view().repaint();
}

void IntersectPage::level0() {
    members_.clear();
    for (int nr : dbm_records_in_order(CHAP_STAB)) members_.push_back({format_c("%6i", nr), nr});
    level1();
}

void IntersectPage::level1() {
    ref_ = member_reference_lengths(g_intersect.member);
    level2();
}

// candidates_ and hits_ are cleared and filled together, so an index means the same member in
// both; level4 depends on this.
void IntersectPage::level2() {
    candidates_.clear();
    hits_.clear();
    preview_.clear();
    candidate_ = 0;
    // Above the object limit the search is skipped. The list stays empty, candidate_ stays 0 and
    // ok does nothing.
    if (valid()) {
        for (int nr : dbm_records_in_order(CHAP_STAB)) {
            Intersection r;
            if (!intersect_candidate(g_intersect.member, nr, g_intersect.mode, limit(), &r))
                continue;
            candidates_.push_back({format_c("%i", nr), nr});
            hits_.push_back(r);
            preview_.points.push_back(r.p1);
            // Three candidates thus give three preview points in the tolerance modes and six in
            // the connecting modes.
            if (connect_mode(g_intersect.mode)) preview_.points.push_back(r.p2);
        }
    }
    if (!candidates_.empty()) candidate_ = candidates_.front().data;
    level4();
}

void IntersectPage::level4() {
    guides_.clear();
    ViewSink& view = services_.view();
    // Earlier marks go first, or the previous member and candidate would stay marked beside the
    // new ones.
    view.unmark_all(MarkBlock::members, dbm_mrec(CHAP_STAB));
    if (dbm_get(CHAP_STAB, g_intersect.member, nullptr) > 0)
        view.mark(MarkBlock::members, g_intersect.member);
    if (candidate_ > 0) view.mark_candidate(MarkBlock::members, candidate_);
    // From the end of `member` that `side` extends to `to`.
    auto guide = [&](int member, int side, const PreviewPoint& to) {
        StabRecord s;
        KnotRecord k;
        // A negative side starts the line at node_a, a positive one at node_b. Side 0 means no
        // extension, and a record that cannot be read leaves the line out.
        if (side != 0 && read_record(CHAP_STAB, member, s) &&
            read_record(CHAP_KNOT, side < 0 ? s.node_a : s.node_b, k))
            guides_.lines.push_back({PreviewPoint{k.x, k.y, k.z}, to});
    };
    for (size_t i = 0; i < candidates_.size(); ++i) {
        if (candidates_[i].data != candidate_) continue;
        const Intersection& r = hits_[i];
        if (connect_mode(g_intersect.mode)) {
            guides_.lines.push_back({r.p1, r.p2, CANDIDATE_COLOUR});
        } else {
            guide(g_intersect.member, r.side1, r.p1);
            guide(candidate_, r.side2, r.p2);
        }
    }
    view.repaint();
}

bool IntersectPage::valid() const {
    return dbm_nrec(CHAP_STAB) <= TOOLBOX_OBJECT_LIMIT &&
           dbm_nrec(CHAP_KNOT) <= TOOLBOX_OBJECT_LIMIT;
}

// The search and ok both take their limit from here, so a pair is joined under the same limit that
// made it a candidate.
double IntersectPage::limit() const {
    return connect_mode(g_intersect.mode) ? g_intersect.distance : g_intersect.tolerance;
}

IntersectPageState IntersectPage::state() const {
    IntersectPageState st;
    st.members = members_;
    // The index stays -1 when the first member is not in the list, for instance in a model without
    // members.
    for (size_t i = 0; i < members_.size(); ++i)
        if (members_[i].data == g_intersect.member) st.member_index = static_cast<int>(i);
    st.candidates = candidates_;
    for (size_t i = 0; i < candidates_.size(); ++i)
        if (candidates_[i].data == candidate_) st.candidate_index = static_cast<int>(i);
    const bool any = valid() && !candidates_.empty();
    const bool connect = connect_mode(g_intersect.mode);
    st.candidates_enabled = any;
    st.ok_enabled = any;
    st.mode = g_intersect.mode;
    st.tolerance = {tool_format_number(g_intersect.tolerance, 4), !connect, false};
    st.distance = {tool_format_number(g_intersect.distance, 2), connect, false};
    st.coupling_checked = g_intersect.coupling;
    // The box keeps its check mark while disabled; ok ignores it outside the connecting modes.
    st.coupling_enabled = connect && any;
    return st;
}

}  // namespace rumo
