// The member page's presenter; see member_page.h.
#include "edit/member_page.h"

#include <algorithm>
#include <cstring>

#include "edit/edit_texts.h"
#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "view/member_geometry.h"

namespace rumo {

namespace {

// Runs the page on which members are shown, created and edited. One static record is the working
// copy: load() fills it from the store, the enter and choose methods check a value, change the
// copy and write it back, and state() turns it into what the page displays. Changes that affect
// ends or segments go through store_geometry(), the others through store_plain(). Picks in the
// view are handled by mode, as a selection, a transfer of the record or the choice of end nodes. A
// record number of 0 means that no member is current, and the editing methods then change nothing.
constexpr size_t NAME_BYTES = 15;
// Both the smallest length that can normally be typed for a segment and the length an inserted one
// starts with.
constexpr double MIN_SEGMENT = 0.05;
constexpr double SEGMENT_OVERRUN = 0.1;

StabRecord fresh_member() {
    StabRecord s;
    s.node_a = 1;
    s.node_b = 2;
    s.nseg = 1;
    return s;
}

// The current member outlives the page, so it reopens on the member last shown.
StabRecord& run_member() {
    static StabRecord s = fresh_member();
    return s;
}

// The null buffer asks only whether the record is there; a result below 1 counts as missing.
bool node_missing(int nr) {
    return dbm_get(CHAP_KNOT, nr, nullptr) < 1;
}

// The number is put in by text replacement, so the translated string is never used as a format. A
// translation without "%i" stays as it is.
std::string undefined_section(int nr) {
    std::string text = edit_translate("%i: nicht definiert");
    const size_t at = text.find("%i");
    if (at != std::string::npos) text.replace(at, 2, format_c("%i", nr));
    return text;
}

std::string section_text(int nr) {
    QuerRecord q;
    if (!read_record(CHAP_QUER, nr, q)) return undefined_section(nr);
    return format_c("%i: ", nr) + record_name_get(q.name, sizeof q.name);
}

// Adding 0 turns -0 into 0, so a level member shows no "-0.000".
double degrees(double radians) {
    return radians / DEG_TO_RAD_MEMBER + 0.0;
}

}  // namespace

// The entry for section 0 must stay in front, because state() reuses that place for a section
// number that is not defined. Gaps in the numbering are skipped.
std::vector<ListEntry> section_combo_items() {
    std::vector<ListEntry> items{{edit_translate("0: nicht definiert"), 0}};
    for (int nr = 1; nr <= dbm_mrec(CHAP_QUER); ++nr)
        if (dbm_get(CHAP_QUER, nr, nullptr) > 0) items.push_back({section_text(nr), nr});
    return items;
}

MemberPage::MemberPage(EditServices& services) : LinkPage(services, CHAP_STAB, MAX_OBJECT_NR) {}

void MemberPage::reset_current() {
    run_member() = fresh_member();
}

const StabRecord& MemberPage::current() const {
    return run_member();
}

int MemberPage::current_number() const {
    return run_member().nr;
}

// Brings the page to its starting state: the combo lists are read afresh, half-picked ends are
// dropped and the mode goes back to showing. The mode is set before tell_pick_state() so that the
// new one is reported.
void MemberPage::refill() {
    slots_ = dbm_mrec(CHAP_STAB);
    hinge_items_ = hinge_combo_items();
    section_items_ = section_combo_items();
    ref_ = REFERENCE_LENGTH;
    load(list_.fill(CHAP_STAB, run_member().nr));
    ends_.clear();
    pending_ = false;
    mode_ = MODE_SHOW;
    tell_pick_state();
    show();
}

void MemberPage::close() {
    end_picking();
    // The larger of the two counts is used because the store may hold fewer members than when they
    // were marked; marks above the present top number are cleared as well.
    services_.view().unmark_all(MarkBlock::members, std::max(slots_, dbm_mrec(CHAP_STAB)));
    services_.view().repaint();
}

bool MemberPage::on_pick(int number, int kind, int modifier) {
    if (number < 1) return false;
    // The pick kind carries the segment index as an offset from PICK_SEGMENT_0. An index that a
    // loaded member does not have is set back to 0 by load().
    if (mode_ == MODE_SHOW && kind >= PICK_SEGMENT_0 && kind < PICK_SEGMENT_0 + MAX_SEGMENTS) {
        segment_ = kind - PICK_SEGMENT_0;
        select(number);
        name_focus_ = true;
        return true;
    }
    if (mode_ == MODE_TRANSFER && kind == PICK_MEMBER) {
        StabRecord picked;
        if (read_only() || !read_record(CHAP_STAB, number, picked)) return false;
        if (services_.is_outside(CHAP_STAB, number)) return false;
        // With Ctrl the picked member is made current and handed to remove() instead of receiving
        // the record.
        if (modifier == MODIFIER_CTRL) {
            select(number);
            return remove();
        }
        // The whole record goes over, group mask included; only number and nodes stay.
        StabRecord s = run_member();
        s.nr = picked.nr;
        s.node_a = picked.node_a;
        s.node_b = picked.node_b;
        dbm_put(CHAP_STAB, s.nr, &s);
        // The copied record still carries the length and angles of the member it came from, so
        // they are updated for the picked nodes before the member is built.
        services_.view().update_member_geometry(s.nr);
        services_.view().build_member(s.nr);
        services_.update_group_states();
        select(s.nr);
        return true;
    }
    if (mode_ == MODE_ENDS && kind == PICK_NODE) {
        return pick_end(number);
    }
    return false;
}

void MemberPage::load(int nr) {
    StabRecord& s = run_member();
    // With no member left the record stays the template of the next one.
    if (!read_record(CHAP_STAB, nr, s)) s.nr = 0;
    clamp_segment();
}

// Keeps the segment index valid after another record is loaded; with no segments it is 0 as well,
// so users of the index still check it against nseg.
void MemberPage::clamp_segment() {
    if (segment_ < 0 || segment_ >= run_member().nseg) segment_ = 0;
}

// The order matters: the update works on the stored record, so the copy is written first and read
// back afterwards. Without the second read, the next store would overwrite the updated values with
// old ones.
void MemberPage::store_geometry() {
    StabRecord& s = run_member();
    dbm_put(CHAP_STAB, s.nr, &s);
    services_.view().update_member_geometry(s.nr);
    read_record(CHAP_STAB, s.nr, s);
    services_.view().build_member(s.nr);
}

// For changes that leave the ends and segments alone, such as name, rotation and hinges; nothing
// is read back.
void MemberPage::store_plain() {
    StabRecord& s = run_member();
    dbm_put(CHAP_STAB, s.nr, &s);
    services_.view().build_member(s.nr);
}

// The current record is the template, so the new member takes over its hinges, sections and
// rotation. Its nodes are the template's too, unless two ends have been picked in MODE_ENDS.
void MemberPage::create(int nr) {
    StabRecord& s = run_member();
    if (mode_ == MODE_ENDS) {
        s.node_a = ends_.first;
        s.node_b = ends_.second;
    }
    record_name_set(s.name, sizeof s.name, format_c("S %i", nr), NAME_BYTES);
    // The copied chain ends after the segments in use.
    if (s.nseg >= 0 && s.nseg < MAX_SEGMENTS) s.seg_quer[s.nseg] = 0;
    s.nr = nr;
    // The group mask is made new and not inherited from the template.
    s.grp = new_object_group_mask(services_.group_b());
    dbm_put(CHAP_STAB, nr, &s);
    dbm_sort(CHAP_STAB, "pack");
    // Only grows here, so that unmarking still reaches the highest number seen since the last
    // refill.
    slots_ = std::max(slots_, dbm_mrec(CHAP_STAB));
    store_geometry();
    services_.update_group_states();
}

void MemberPage::deleted(int nr) {
    dbm_sort(CHAP_STAB, "pack");
    services_.update_group_states();
    services_.view().build_member(nr);
    services_.purge(2);
}

// Clears the marks of all members before marking the current one, so at most one stays marked, and
// repaints once at the end.
void MemberPage::show() {
    ViewSink& view = services_.view();
    view.unmark_all(MarkBlock::members, std::max(slots_, dbm_mrec(CHAP_STAB)));
    if (run_member().nr > 0) view.mark(MarkBlock::members, run_member().nr);
    view.repaint();
}

// Unlike the other fields, the name can be changed while read_only() holds; only a missing member
// blocks it.
void MemberPage::enter_name(std::string_view text) {
    StabRecord& s = run_member();
    if (s.nr <= 0) return;
    char field[sizeof s.name];
    // The text is first brought into its stored form, so input that ends in the same bytes causes
    // no store and no repaint.
    record_name_set(field, sizeof field, text, NAME_BYTES);
    if (std::memcmp(field, s.name, sizeof field) == 0) return;
    std::memcpy(s.name, field, sizeof field);
    store_plain();
    services_.view().repaint();
}

// An entry that is not allowed now comes back neither accepted nor with a message, a bad number
// comes back with a message, and an unchanged one is accepted without a store. Whether the node
// exists is not tested here; state() raises a warning for a missing one.
Entry MemberPage::enter_node(int end, std::string_view text) {
    Entry e;
    StabRecord& s = run_member();
    if (end < 0 || end > 1 || s.nr <= 0 || read_only() || mode_ == MODE_ENDS) return e;
    // A reference into the working copy, so the assignment further down changes the record that
    // store_geometry() writes.
    int& node = end == 0 ? s.node_a : s.node_b;
    const NumberCheck check = tool_number_check(text, 0, node, 1, MAX_OBJECT_NR);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    e.shown = check.shown;
    if (!check.changed) return e;
    node = static_cast<int>(check.value);
    store_geometry();
    show();
    services_.update_group_states();
    e.changed = true;
    return e;
}

Entry MemberPage::enter_rotation(std::string_view text) {
    Entry e;
    StabRecord& s = run_member();
    if (s.nr <= 0 || read_only() || services_.header().sys_type != SYS_SPACE_FRAME) return e;
    // Input and comparison are in degrees while the record holds radians: typing 90 stores about
    // 1.5708.
    const NumberCheck check = tool_number_check(text, 3, degrees(s.phi_x), -180, 180);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    e.shown = check.shown;
    if (!check.changed) return e;
    s.phi_x = check.value * DEG_TO_RAD_MEMBER;
    store_plain();
    services_.view().repaint();
    e.changed = true;
    return e;
}

bool MemberPage::segment_read_only() const {
    return read_only() || run_member().nr <= 0;
}

Entry MemberPage::enter_segment_length(std::string_view text) {
    Entry e;
    StabRecord& s = run_member();
    if (segment_read_only() || segment_ < 0 || segment_ >= s.nseg) return e;
    const double l = s.length;
    // The lower bound gives way for very short members. A 6 m member takes 0.05 to 6.1 m, a 0.03 m
    // member 0.03 to 0.13 m.
    const NumberCheck check = tool_number_check(text, 3, s.seg_len[segment_],
                                                std::min(l, MIN_SEGMENT), l + SEGMENT_OVERRUN);
    if (!check.accepted) {
        e.message = check.message;
        return e;
    }
    e.accepted = true;
    e.shown = check.shown;
    if (!check.changed) return e;
    s.seg_len[segment_] = static_cast<float>(check.value);
    store_geometry();
    show();
    e.changed = true;
    return e;
}

// A value of 0 is accepted and means no hinge; negative data, as from an empty selection, is
// ignored.
void MemberPage::choose_hinge(int end, int data) {
    StabRecord& s = run_member();
    if (end < 0 || end > 1 || s.nr <= 0 || data < 0 || read_only()) return;
    (end == 0 ? s.hinge_a : s.hinge_b) = data;
    store_plain();
    show();
    refresh_properties();
}

void MemberPage::choose_section(int data) {
    StabRecord& s = run_member();
    if (segment_read_only() || data < 0 || segment_ < 0 || segment_ >= s.nseg) return;
    if (s.seg_quer[segment_] == data) return;
    s.seg_quer[segment_] = data;
    // The section numbers also mark where the chain of segments ends, so a new one needs the full
    // update and not only a redraw.
    store_geometry();
    show();
    refresh_properties();
}

// Changes only which length is displayed; the record is not touched, so this also works while
// results lock the page.
void MemberPage::choose_reference(int index) {
    if (run_member().nr <= 0 || index < 0 || index >= REFERENCE_COUNT) return;
    ref_ = index;
}

void MemberPage::select_segment(int index) {
    if (index >= 0 && index < run_member().nseg) segment_ = index;
}

// The new segment goes in front of the selected one and takes its section. Sections 3, 5 with the
// first selected become 3, 3, 5, the first with length 0.05. nseg is not raised here; the count
// comes back with the record that store_geometry() reads again.
bool MemberPage::insert_segment() {
    StabRecord& s = run_member();
    if (segment_read_only() || s.nseg >= MAX_SEGMENTS || segment_ < 0 || segment_ >= s.nseg)
        return false;
    // Runs from the top down so that no entry is overwritten before it has been copied.
    for (int i = s.nseg; i > segment_; --i) {
        s.seg_quer[i] = s.seg_quer[i - 1];
        s.seg_len[i] = s.seg_len[i - 1];
    }
    s.seg_len[segment_] = static_cast<float>(MIN_SEGMENT);
    store_geometry();
    show();
    return true;
}

// The last remaining segment cannot be deleted. As with insertion, nseg still holds the old count
// until store_geometry() has read the record back.
bool MemberPage::delete_segment() {
    StabRecord& s = run_member();
    if (segment_read_only() || s.nseg <= 1 || segment_ < 0 || segment_ >= s.nseg) return false;
    for (int i = segment_; i < s.nseg - 1; ++i) {
        s.seg_quer[i] = s.seg_quer[i + 1];
        s.seg_len[i] = s.seg_len[i + 1];
    }
    // The chain ends one slot earlier, so the new last segment reaches the member's end.
    s.seg_quer[s.nseg - 1] = 0;
    // nseg - 2 is the last index after the deletion. Deleting the third of three segments moves
    // the selection from 2 to 1.
    segment_ = std::min(segment_, s.nseg - 2);
    store_geometry();
    show();
    return true;
}

// Builds the whole display from the working copy and changes nothing. Two conditions lock fields:
// read_only(), and having no current member.
MemberPageState MemberPage::state() const {
    MemberPageState st;
    const StabRecord& s = run_member();
    const bool current = s.nr > 0;
    const bool results = read_only();
    const bool ro = results || !current;
    const bool ends = mode_ == MODE_ENDS;
    st.mode = mode_;
    st.name.text = current ? record_name_get(s.name, sizeof s.name) : std::string();
    st.name.enabled = current;
    st.name.read_only = !current;
    // Until the first end is picked, the nodes of the current member stay visible. After that the
    // picked ones are shown, and an end still at 0 appears empty and disabled.
    const bool picking = ends && (ends_.first > 0 || ends_.second > 0);
    const int nodes[2] = {picking ? ends_.first : s.node_a, picking ? ends_.second : s.node_b};
    for (int i = 0; i < 2; ++i) {
        FieldState& f = st.node[i];
        f.enabled = picking ? nodes[i] > 0 : current;
        f.text = f.enabled ? format_c("%.0lf", static_cast<double>(nodes[i])) : std::string();
        f.read_only = ro || ends;
    }
    const int hinges[2] = {s.hinge_a, s.hinge_b};
    for (int i = 0; i < 2; ++i) {
        st.hinge[i].items = hinge_items_;
        st.hinge[i].selected = current ? index_of_data(hinge_items_, hinges[i]) : -1;
        st.hinge[i].enabled = !ro;
    }
    st.reference.items = reference_combo_items();
    st.reference.selected = ref_;
    st.reference.enabled = current;
    st.length = current ? format_c("%.3lf ", geo_node_distance(ref_, s.node_a, s.node_b)) : "";
    st.unit = reference_unit(ref_);
    st.rotation.enabled = current;
    st.rotation.text = current ? format_c("%.3lf", degrees(s.phi_x)) : std::string();
    st.rotation.read_only = ro || services_.header().sys_type != SYS_SPACE_FRAME;
    st.inclination = current ? format_c("%.3lf ", degrees(s.phi_y)) : std::string();
    st.plan_angle = current ? format_c("%.3lf ", degrees(s.phi_z)) : std::string();
    // The count is limited to the array size, so a stored record with an odd count cannot lead the
    // loop past the end.
    const int count = current ? std::clamp(s.nseg, 0, MAX_SEGMENTS) : 0;
    for (int i = 0; i < count; ++i)
        st.segments.push_back(
            {format_c("%.3f\t", static_cast<double>(s.seg_len[i])) + section_text(s.seg_quer[i]),
             s.seg_quer[i]});
    st.segment = count > 0 ? segment_ : -1;
    st.segments_enabled = current;
    st.section.items = section_items_;
    st.section.enabled = !ro;
    if (st.segment >= 0) {
        const int quer = s.seg_quer[st.segment];
        st.section.selected = index_of_data(section_items_, quer);
        if (st.section.selected < 0) {
            // Section 12 without a record would match no entry, so the front one becomes "12:
            // nicht definiert" and is selected. Only the copy in `st` changes; section_items_
            // keeps its entry for 0.
            st.section.items.front() = {undefined_section(quer), quer};
            st.section.selected = 0;
        }
        st.segment_length.text = format_c("%.3lf", static_cast<double>(s.seg_len[st.segment]));
    }
    st.segment_length.enabled = current;
    st.segment_length.read_only = ro;
    st.segment_insert_enabled = !ro && s.nseg < MAX_SEGMENTS;
    st.segment_delete_enabled = !ro && s.nseg > 1;
    // Two equal node numbers raise the warning at both ends, even if that node exists.
    st.warning[0] = current && (s.node_a == s.node_b || node_missing(s.node_a));
    st.warning[1] = current && (s.node_a == s.node_b || node_missing(s.node_b));
    // Hinge 0 stands for none and raises no warning; a positive number without a record does.
    st.warning[2] = current && s.hinge_a > 0 && dbm_get(CHAP_GELE, s.hinge_a, nullptr) < 1;
    st.warning[3] = current && s.hinge_b > 0 && dbm_get(CHAP_GELE, s.hinge_b, nullptr) < 1;
    st.modes_enabled = !results;
    st.list_enabled = !ends;
    // Does not depend on a current member, since the template record is enough to create the first
    // one; deletion does need one.
    st.insert_enabled = !results && !ends;
    st.delete_enabled = !ro && !ends;
    st.number_read_only = results;
    return st;
}

}  // namespace rumo
