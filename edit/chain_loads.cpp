// The member-chain load toolbox's presenter; see chain_loads.h.
#include "edit/chain_loads.h"

#include <algorithm>
#include <cmath>

#include "edit/edit_texts.h"
#include "edit/load_page.h"
#include "edit/load_toolbox.h"
#include "edit/record_ops.h"
#include "frame/toolbox_logic.h"
#include "handover/chain_build.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "view/member_geometry.h"

namespace rumo {

namespace {

// Place in the list of references, counted from 0; a load record stores it plus 1, so relative
// positions are written as 8.
constexpr int REF_RELATIVE_INDEX = 7;
constexpr int REF_ALONG_MEMBER_INDEX = 6;
constexpr double POS_MAX = 9999.999;
constexpr double VALUE_LIMIT = 9999.999;
// In chain units: a load that reaches into a member by no more than this gets no piece there.
constexpr double CUT_TOLERANCE = 0.001;
// Bow and sway components up to this size count as zero.
constexpr double IMPERFECTION_FLOOR = 0.0001;

// The load case is left open here: build_preview sets the preview case and commit() later replaces
// it with the real one.
LastRecord piece(int member, int ref) {
    LastRecord l;
    l.target_kind = LOAD_ON_MEMBER;
    l.target = member;
    l.ref = ref;
    return l;
}

// Walks along the chain until the running distance reaches the load. With spans of 4 and 6, a = 5
// falls on the second member at 1, and a relative 0.5 on the same member at 1/6. A load exactly on
// a joint goes to the earlier member, and one beyond the chain gives no piece. Relative positions
// need walk to equal length, as total adds up lengths; update() measures both the same way.
void point_pieces(const std::vector<ChainSpan>& chain, int type, int reference, double a,
                  const std::array<double, 3>& v, double total, std::vector<LastRecord>& out) {
    const bool relative = reference == REF_RELATIVE_INDEX;
    const double e = relative ? a * total : a;
    double c0 = 0;
    for (const ChainSpan& m : chain) {
        const double c1 = c0 + m.walk;
        if (c1 >= e) {
            LastRecord l = piece(m.member, reference + 1);
            l.type = type;
            l.a = relative ? (e - c0) / (c1 - c0) : e - c0;
            l.x = v[0];
            l.y = v[1];
            l.z = v[2];
            out.push_back(l);
            return;
        }
        c0 = c1;
    }
}

// Cuts the loaded stretch from e to f at the joints. Spans of 4 and 6 with a = 2, b = 5 and values
// 0 to 10 give e = 2, f = 7 and a slope of 2: the first member gets a = 2, b = 2 with 0 to 4, the
// second a = 0, b = 3 with 4 to 10.
void line_pieces(const std::vector<ChainSpan>& chain, int type, int reference, double a, double b,
                 double s, const std::array<double, 3>& v, double total,
                 std::vector<LastRecord>& out) {
    const bool relative = reference == REF_RELATIVE_INDEX;
    double e = a;
    // A length b of 0 means up to the end of the chain. For relative positions the caller passes s
    // = 1, which the scaling below turns into total.
    double f = b == 0 ? s : a + b;
    if (relative) {
        e *= total;
        f *= total;
    }
    const double slope = f > e ? (v[1] - v[0]) / (f - e) : 0;
    double c0 = 0;
    for (const ChainSpan& m : chain) {
        const double c1 = c0 + m.walk;
        // Drops slivers at a joint, such as a load ending 0.0005 into the next member. A short
        // load inside one member still passes, because both distances are taken to the member's
        // ends.
        if (f - c0 > CUT_TOLERANCE && c1 - e > CUT_TOLERANCE) {
            const double from = std::max(e, c0);
            const double to = std::min(c1, f);
            // Relative pieces are fractions of their own member and no longer of the chain.
            const double scale = relative ? c1 - c0 : 1;
            LastRecord l = piece(m.member, reference + 1);
            l.type = type;
            l.a = (from - c0) / scale;
            l.b = (to - from) / scale;
            // The two values of this type are not a start and an end along the chain, so each
            // piece takes them whole instead of interpolated ones.
            if (type == LOAD_TMP) {
                l.x = v[0];
                l.y = v[1];
            } else {
                l.x = v[0] + slope * (from - e);
                l.y = v[0] + slope * (to - e);
            }
            l.z = v[2];
            out.push_back(l);
        }
        c0 = c1;
    }
}

// The bow of one parabola over the chain, as bows and sways of its members.
void bow_pieces(const std::vector<ChainSpan>& chain, int type, const std::array<double, 3>& v,
                double total, std::vector<LastRecord>& out) {
    // In the ratio form a value is the divisor of the length: 200 on a chain of 10 is a bow of
    // 0.05. The sums are done with real offsets, and add() turns each result back into a ratio of
    // the member's own length. Zero stays zero and is not divided by.
    const bool ratio = type == LOAD_VKR;
    double fy = v[1], fz = v[2];
    if (ratio) {
        fy = fy != 0 ? total / fy : 0;
        fz = fz != 0 ? total / fz : 0;
    }
    const auto add = [&](const ChainSpan& m, int t, double y, double z) {
        // A member with nothing left in either direction gets no load; the middle one of three
        // equal members, for example, has a bow but no sway.
        if (std::abs(y) <= IMPERFECTION_FLOOR && std::abs(z) <= IMPERFECTION_FLOOR) return;
        LastRecord l = piece(m.member, REF_RELATIVE_INDEX + 1);
        l.type = t;
        if (ratio) {
            // A component near zero is written as 0, since dividing by it would give a huge ratio.
            y = std::abs(y) > IMPERFECTION_FLOOR ? m.length / y : 0;
            z = std::abs(z) > IMPERFECTION_FLOOR ? m.length / z : 0;
        }
        l.y = y;
        l.z = z;
        out.push_back(l);
    };
    double x0 = 0;
    for (const ChainSpan& m : chain) {
        const double x1 = x0 + m.length;
        const double r = m.length / total;
        // A part r of a parabola's length bows from its own chord by r squared of the whole rise.
        // Two equal members under a bow of 0.05 get 0.0125 each.
        add(m, type, fy * r * r, fz * r * r);
        const double xi0 = x0 / total, xi1 = x1 / total;
        // Difference of the parabola's height between the member's ends, as a share of the rise: 1
        // and -1 for two equal members, so they sway by 0.05 and -0.05. The parabola is zero at
        // both chain ends, so the sways add up to zero.
        const double c = 4 * (xi1 * (1 - xi1) - xi0 * (1 - xi0));
        // Counts on the numbering of the load types: the sway type has to stand two after the bow
        // type of the same kind.
        add(m, type + 2, fy * c, fz * c);
        x0 = x1;
    }
}

void sway_pieces(const std::vector<ChainSpan>& chain, int type, const std::array<double, 3>& v,
                 double total, std::vector<LastRecord>& out) {
    for (const ChainSpan& m : chain) {
        // An absolute sway is shared out by length, 0.1 over members of 4 and 6 giving 0.04 and
        // 0.06. As a ratio it is an inclination and the same for every member.
        const double r = type == LOAD_VSA ? m.length / total : 1;
        LastRecord l = piece(m.member, REF_RELATIVE_INDEX + 1);
        l.type = type;
        l.y = v[1] * r;
        l.z = v[2] * r;
        out.push_back(l);
    }
}

std::string catalogue(int index, int what) {
    return cp1252_to_utf8(loadtype_text(index, what));
}

}  // namespace

// One set of entries for the whole program: it outlives the toolbox, so the next one opens with
// the last type, reference and numbers.
ChainLoadSettings& chain_load_settings() {
    static ChainLoadSettings settings;
    return settings;
}

// Turns one load on the chain into loads on its members. The positions a and b and the chain's
// measure s are in the units of the reference; bows and sways use none of them. A type outside the
// branches gives no pieces.
std::vector<LastRecord> chain_load_pieces(const std::vector<ChainSpan>& chain, int type,
                                          int reference, double a, double b, double s,
                                          const std::array<double, 3>& values) {
    std::vector<LastRecord> out;
    double total = 0;
    for (const ChainSpan& m : chain) total += m.length;
    // The length is a divisor in the pieces below, so a chain without length ends here.
    if (chain.empty() || total <= 0) return out;
    // The ranges rest on the numeric order of the load types; a type numbered in between is
    // treated like its neighbours.
    if (type >= LOAD_TLS && type <= LOAD_MGS)
        point_pieces(chain, type, reference, a, values, total, out);
    else if ((type >= LOAD_SLX && type <= LOAD_TMP) || (type >= LOAD_TMX && type <= LOAD_TMZ))
        line_pieces(chain, type, reference, a, b, s, values, total, out);
    else if (type == LOAD_VKA || type == LOAD_VKR)
        bow_pieces(chain, type, values, total, out);
    else if (type == LOAD_VSA || type == LOAD_VSR)
        sway_pieces(chain, type, values, total, out);
    return out;
}

ChainLoadToolbox::ChainLoadToolbox(EditServices& services, int load_case)
    : services_(services), lc_(load_case) {}

// Without a stored load case it fails before anything is changed. Otherwise it has to run before
// the toolbox is used, since choose_type accepts only types from the list built here.
bool ChainLoadToolbox::fill() {
    StlbRecord st;
    if (lc_ < 1 || dbm_get(CHAP_STLB, lc_, &st) < 1) return false;
    caption_ = format_c(" %s: %s %i %s", edit_translate("Stabzug").c_str(),
                        edit_translate("Lastfall").c_str(), lc_,
                        record_name_get(st.name, sizeof st.name).c_str());
    type_items_.clear();
    for (const ListEntry& e : load_type_items(services_.header()))
        if (e.data >= LOAD_TLS) type_items_.push_back(e);
    ChainLoadSettings& set = chain_load_settings();
    // The remembered type may be missing from this model's list; the first entry then replaces it,
    // in the shared settings too.
    if (index_of_data(type_items_, set.type) < 0 && !type_items_.empty())
        set.type = type_items_.front().data;
    update(0);
    return true;
}

// The mode tells how much is stale, and each step includes the later ones: up to 1 the chain is
// built anew from the current group, up to 2 its members are measured again, and the preview is
// always rebuilt. fill() passes 0, a new type or reference 2, a new number 3.
void ChainLoadToolbox::update(int mode) {
    ChainLoadSettings& set = chain_load_settings();
    if (mode <= 1) {
        group_line_ = toolbox_group_line(services_.header().current_group);
        MemberChain chain{};
        n_ = chain_build(services_.header().current_group, CHAIN_LOADS, chain, message_);
        total_ = 0;
        for (int k = 0; k < n_; ++k) total_ += geo_distance(6, chain[static_cast<size_t>(k)], 0);
        chain_.clear();
        for (int k = 0; k < n_; ++k) {
            const int m = chain[static_cast<size_t>(k)];
            // The walk stays 0 only until the next block, which runs for every mode that gets
            // here.
            chain_.push_back({m, 0, geo_distance(6, m, 0)});
        }
    }
    if (mode <= 2) {
        // Relative positions have no distance of their own, so the walk is measured along the
        // member and the chain's measure is set to 1 below.
        const int walk_mode = std::min(set.reference, REF_ALONG_MEMBER_INDEX);
        s_ = 0;
        for (ChainSpan& m : chain_) {
            m.walk = geo_distance(walk_mode, m.member, 0);
            s_ += geo_distance(set.reference, m.member, 0);
        }
        if (set.reference == REF_RELATIVE_INDEX) s_ = 1;
    }
    build_preview();
}

bool ChainLoadToolbox::active(int slot) const {
    return loadtype_value(chain_load_settings().type, LTV_COMPONENT0 + slot,
                          services_.header().dof_active) > 0;
}

// A value entered for a component the type does not use stays in the settings but counts as zero,
// so it returns when a fitting type is chosen again.
std::array<double, 3> ChainLoadToolbox::active_values() const {
    std::array<double, 3> v = chain_load_settings().values;
    for (int i = 0; i < 3; ++i)
        if (!active(i)) v[static_cast<size_t>(i)] = 0;
    return v;
}

// OK needs a chain, a position within it where the type has one, and at least one nonzero value
// among the active components. With relative positions s_ is 1, so a may be at most 1.
bool ChainLoadToolbox::ok_enabled() const {
    const ChainLoadSettings& set = chain_load_settings();
    if (n_ <= 0) return false;
    // The position only counts for types that have one: for the others the field is disabled,
    // and a remembered position beyond the chain must not block OK.
    if (loadtype_value(set.type, LTV_HAS_A) != 0 && (s_ <= 0 || s_ < set.a)) return false;
    const std::array<double, 3> v = active_values();
    return v[0] != 0 || v[1] != 0 || v[2] != 0;
}

// Preview loads lie in the same chapter as the real ones and are told apart only by their load
// case, so no real load may carry CHAIN_PREVIEW_CASE.
void ChainLoadToolbox::remove_preview() {
    LastRecord l;
    for (int nr = 1; nr <= dbm_mrec(CHAP_LAST); ++nr)
        if (dbm_get(CHAP_LAST, nr, &l) > 0 && l.lc == CHAIN_PREVIEW_CASE) dbm_del(CHAP_LAST, nr);
}

// The old pieces go first, otherwise each change would add another set of loads. The view is
// rebuilt even without a chain, so that removed pieces do not stay on the screen.
void ChainLoadToolbox::build_preview() {
    remove_preview();
    if (n_ > 0) {
        const ChainLoadSettings& set = chain_load_settings();
        for (LastRecord l : chain_load_pieces(chain_, set.type, set.reference, set.a, set.b, s_,
                                              active_values())) {
            l.lc = CHAIN_PREVIEW_CASE;
            // The slot is looked up anew for each piece, after the one before has taken its place.
            dbm_put(CHAP_LAST, first_free_load_slot(), &l);
        }
    }
    services_.view().build_preview_loads(CHAIN_PREVIEW_CASE, 0, 0, 1.0);
    services_.view().repaint();
}

void ChainLoadToolbox::choose_type(int type) {
    if (index_of_data(type_items_, type) < 0) return;
    chain_load_settings().type = type;
    update(2);
}

void ChainLoadToolbox::choose_reference(int reference) {
    if (reference < 0 || reference >= LOAD_REF_COUNT) return;
    chain_load_settings().reference = reference;
    update(2);
}

// which 0 is the start a, 1 the length b. A rejected text leaves the stored number as it was and
// returns only the check's message and the text to show.
Entry ChainLoadToolbox::enter_position(int which, std::string_view text) {
    Entry e;
    if (which < 0 || which > 1) return e;
    double& v = which == 0 ? chain_load_settings().a : chain_load_settings().b;
    const NumberCheck check = tool_number_check(text, 3, v, 0, POS_MAX);
    e.accepted = check.accepted;
    e.message = check.message;
    e.shown = check.shown;
    if (!check.accepted) return e;
    // Has to be compared before the assignment, because v refers to the stored setting itself.
    e.changed = check.value != v;
    v = check.value;
    if (e.changed) update(3);
    return e;
}

Entry ChainLoadToolbox::enter_value(int which, std::string_view text) {
    Entry e;
    if (which < 0 || which > 2) return e;
    double& v = chain_load_settings().values[static_cast<size_t>(which)];
    // The type decides the number of decimals. Unlike positions, values may be negative.
    const NumberCheck check =
        tool_number_check(text, loadtype_value(chain_load_settings().type, LTV_DECIMALS), v,
                          -VALUE_LIMIT, VALUE_LIMIT);
    e.accepted = check.accepted;
    e.message = check.message;
    e.shown = check.shown;
    if (!check.accepted) return e;
    e.changed = check.value != v;
    v = check.value;
    if (e.changed) update(3);
    return e;
}

// The pieces committed are the preview records themselves, so the model gets exactly what was
// shown. Their order matters: collect, delete, save the undo state, then write them back.
void ChainLoadToolbox::commit() {
    if (!ok_enabled()) return;
    // The undo copy must not hold the preview: undoing to it would bring loads of a load case
    // that does not exist back into the model.
    std::vector<std::pair<int, LastRecord>> pieces;
    LastRecord l;
    for (int nr = 1; nr <= dbm_mrec(CHAP_LAST); ++nr)
        if (dbm_get(CHAP_LAST, nr, &l) > 0 && l.lc == CHAIN_PREVIEW_CASE)
            pieces.emplace_back(nr, l);
    remove_preview();
    services_.push_undo();
    committed_ = true;
    for (auto& [nr, piece_load] : pieces) {
        piece_load.lc = lc_;
        // The record numbers were freed by remove_preview() just before, so each piece returns to
        // its own slot with only its load case changed.
        dbm_put(CHAP_LAST, nr, &piece_load);
    }
    ViewSink& view = services_.view();
    view.build_preview_loads(-1, 0, 0, 1.0);
    view.build_loads(lc_, 0, load_display_settings().scales.data());
    view.repaint();
}

// Removes just the preview; committed loads stay. The result is 2 when commit() has stored loads
// during this toolbox's life, otherwise 0.
int ChainLoadToolbox::close() {
    remove_preview();
    services_.view().build_preview_loads(-1, 0, 0, 1.0);
    services_.view().repaint();
    return committed_ ? 2 : 0;
}

// Built afresh from the settings and the measured chain at each call. Without a chain the fields
// are disabled but keep their texts, and chain_message carries what chain_build reported.
ChainLoadState ChainLoadToolbox::state() const {
    ChainLoadState st;
    const ChainLoadSettings& set = chain_load_settings();
    const bool chain = n_ > 0;
    const bool has_a = loadtype_value(set.type, LTV_HAS_A) != 0;
    const bool has_b = loadtype_value(set.type, LTV_HAS_B) != 0;
    st.caption = caption_;
    st.group_line = group_line_;
    st.chain_message = message_;
    st.types.items = type_items_;
    st.types.selected = index_of_data(type_items_, set.type);
    st.types.enabled = chain;
    for (int k = 0; k < LOAD_REF_COUNT; ++k)
        st.references.items.push_back({catalogue(k, LTT_REF_LENGTH), k});
    st.references.selected = set.reference;
    st.references.enabled = has_a && chain;
    st.s.text = format_c("%.3lf ", s_);
    st.s.enabled = has_a && chain;
    st.s.read_only = true;
    const bool flags[2] = {has_a, has_b};
    const double pos[2] = {set.a, set.b};
    for (size_t i = 0; i < 2; ++i) {
        // Labels of the positions follow the reference, those of the values and their unit follow
        // the type.
        st.pos_labels[i] = catalogue(set.reference, i == 0 ? LTT_REF_A : LTT_REF_B);
        st.pos[i].text = format_c("%.3lf", pos[i]);
        st.pos[i].enabled = flags[i] && chain;
    }
    const int decimals = loadtype_value(set.type, LTV_DECIMALS);
    const std::string unit = catalogue(set.type, LTT_UNIT);
    for (size_t i = 0; i < 3; ++i) {
        st.value_labels[i] = catalogue(set.type, static_cast<int>(i));
        // Shows the remembered number even where the component is inactive; the loads use
        // active_values(), where it is zero.
        st.values[i].text = tool_format_number(set.values[i], decimals);
        st.values[i].enabled = active(static_cast<int>(i)) && chain;
        st.value_units[i] = unit;
    }
    st.ok_enabled = ok_enabled();
    return st;
}

}  // namespace rumo
