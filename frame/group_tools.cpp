// Group membership, group states, titles and the rules of the group tools; see group_tools.h.
#include "frame/group_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/position_start.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo {
namespace {

GroupHooks g_hooks;
std::string g_caption;

template <class Record>
bool change_record(int chapter, int nr, int group, GroupOp op) {
    Record r;
    if (dbm_get(chapter, nr, &r) < 1 || !grp_apply(r.grp, group, op)) return false;
    return dbm_put(chapter, nr, &r) > 0;
}

// Calls draw(nr, record) for every existing record of the chapter, in slot order.
template <class Record, class F>
void each_record(int chapter, F f) {
    const int slots = dbm_mrec(chapter);
    for (int nr = 1; nr <= slots; ++nr) {
        Record r;
        if (dbm_get(chapter, nr, &r) > 0) f(nr, r);
    }
}

void mask_or(GroupMask& into, const GroupMask& m) {
    for (int w = 0; w < GROUP_MASK_WORDS; ++w) into.bits[w] |= m.bits[w];
}
void mask_and(GroupMask& into, const GroupMask& m) {
    for (int w = 0; w < GROUP_MASK_WORDS; ++w) into.bits[w] &= m.bits[w];
}
bool mask_bit(const GroupMask& m, int b) {
    return (m.bits[b / 32] >> (b % 32)) & 1u;
}
GroupMask all_ones() {
    GroupMask m;
    for (uint32_t& w : m.bits) w = ~uint32_t{0};
    return m;
}

// A name field as text: up to its terminator or its end.
template <size_t N>
std::string field(const char (&s)[N]) {
    return std::string(s, strnlen(s, N));
}

std::string view_text(bool output, const char* text) {
    return output ? LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_dlg_view", text)
                  : LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_view", text);
}

}  // namespace

void grp_set_hooks(GroupHooks hooks) {
    g_hooks = std::move(hooks);
}

void grp_repaint() {
    if (g_hooks.repaint) g_hooks.repaint();
}

void grp_notify_work(int code) {
    if (g_hooks.work_group_changed) g_hooks.work_group_changed(code);
}

void grp_refresh_work() {
    if (g_hooks.work_refresh) g_hooks.work_refresh();
}

bool grp_apply(GroupMask& mask, int group, GroupOp op) {
    if (group < 0 || group >= MAX_GROUPS) return false;
    switch (op) {
        case GRP_ADD:
            return mask.set_member(group, true);
        case GRP_REMOVE:
            return mask.set_member(group, false);
        case GRP_INVERT:
            return mask.set_member(group, !mask.contains(group));
    }
    return false;
}

bool grp_change(int chapter, int nr, GroupOp op) {
    const int group = g_header.current_group;
    if (chapter == CHAP_STAB) return change_record<StabRecord>(chapter, nr, group, op);
    if (chapter == CHAP_KOPP) return change_record<KoppRecord>(chapter, nr, group, op);
    return false;
}

int grp_change_by_group(int group_b, GroupOp op) {
    int changed = 0;
    const auto in_b = [group_b](const GroupMask& m) { return group_b < 0 || m.contains(group_b); };
    each_record<StabRecord>(CHAP_STAB, [&](int nr, const StabRecord& s) {
        if (in_b(s.grp) && grp_change(CHAP_STAB, nr, op)) ++changed;
    });
    each_record<KoppRecord>(CHAP_KOPP, [&](int nr, const KoppRecord& c) {
        if (in_b(c.grp) && grp_change(CHAP_KOPP, nr, op)) ++changed;
    });
    return changed;
}

int grp_apply_objects(int chapter, const std::vector<int>& numbers, GroupOp op) {
    int changed = 0;
    for (int nr : numbers)
        if (grp_change(chapter, nr, op)) ++changed;
    grp_update_states();
    return changed;
}

bool grp_click(int number, int kind, int modifier, bool couplings) {
    constexpr int kPickCoupling = 5, kPickMember = 6;
    if (modifier != 0 || kind != (couplings ? kPickCoupling : kPickMember)) return false;
    if (!grp_change(couplings ? CHAP_KOPP : CHAP_STAB, number, GRP_INVERT)) return false;
    grp_update_states();
    return true;
}

void grp_set_current(int group) {
    g_header.current_group = group >= 0 && group < MAX_GROUPS ? group : -1;
    header_store();
    grp_refresh_work();
    grp_set_title();
    grp_repaint();
}

int grp_update_states() {
    const int nodes = dbm_mrec(CHAP_KNOT);
    const GroupMask ones = all_ones();
    for (int nr = 1; nr <= nodes; ++nr) {
        KnotRecord k;
        if (dbm_get(CHAP_KNOT, nr, &k) < 1) continue;
        k.grp = ones;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    GroupMask some_outside, all_outside = ones;
    // Bit NEW_OBJECT_BIT of a node stays set until an object reaches it.
    const auto visit = [&](const GroupMask& m, int a, int b) {
        mask_or(some_outside, m);
        mask_and(all_outside, m);
        for (int n : {a, b}) {
            KnotRecord k;
            if (n < 1 || dbm_get(CHAP_KNOT, n, &k) < 1) continue;
            mask_and(k.grp, m);
            k.grp.set_new_object(false);
            dbm_put(CHAP_KNOT, n, &k);
        }
    };
    each_record<StabRecord>(CHAP_STAB,
                            [&](int, const StabRecord& s) { visit(s.grp, s.node_a, s.node_b); });
    each_record<KoppRecord>(CHAP_KOPP,
                            [&](int, const KoppRecord& c) { visit(c.grp, c.node_a, c.node_b); });
    for (int nr = 1; nr <= nodes; ++nr) {
        KnotRecord k;
        if (dbm_get(CHAP_KNOT, nr, &k) < 1 || !k.grp.is_new_object()) continue;
        k.grp = GroupMask{};
        dbm_put(CHAP_KNOT, nr, &k);
    }
    for (int g = 0; g < MAX_GROUPS; ++g) {
        AgrpRecord a;
        if (dbm_get(CHAP_AGRP, g + 1, &a) < 1) continue;
        a.state = !mask_bit(some_outside, g) ? GROUP_ALL_IN
                  : mask_bit(all_outside, g) ? GROUP_NONE_IN
                                             : GROUP_SOME_IN;
        dbm_put(CHAP_AGRP, g + 1, &a);
    }
    grp_notify_work(GROUP_CHANGED_STATES);
    grp_refresh_work();
    grp_repaint();
    return 0;
}

std::string grp_title(bool output) {
    const std::string word = view_text(output, "Gruppe");
    AgrpRecord a;
    const int group = g_header.current_group;
    if (group < 0 || group >= MAX_GROUPS || dbm_get(CHAP_AGRP, group + 1, &a) < 1)
        return format_c("%s %.3i %s", word.c_str(), 0, view_text(output, "Gesamtsystem").c_str());
    return format_c("%s %.3i %s", word.c_str(), a.nr, cp1252_to_utf8(field(a.name)).c_str());
}

void grp_set_title() {
    status_out(STATUS_TEXT, 2, 0, grp_title(false).c_str());
    g_caption = grp_title(true);
    grp_notify_work(GROUP_CHANGED_STATES);
}

const std::string& grp_caption() {
    return g_caption;
}

bool grp_set_name(int group, std::string_view name) {
    if (group < 0 || group >= MAX_GROUPS) return false;
    AgrpRecord a;
    if (dbm_get(CHAP_AGRP, group + 1, &a) < 1) a = AgrpRecord{};
    a.nr = group + 1;
    std::memset(a.name, 0, sizeof a.name);
    const size_t n = std::min<size_t>(name.size(), GROUP_NAME_LENGTH);
    std::memcpy(a.name, name.data(), n);
    return dbm_put(CHAP_AGRP, group + 1, &a) > 0;
}

bool slab_contains(const GroupSlab& slab, const double centre[3], const double x[3]) {
    const double c0 =
        slab.p + slab.n[0] * centre[0] + slab.n[1] * centre[1] + slab.n[2] * centre[2];
    const double s = slab.n[0] * x[0] + slab.n[1] * x[1] + slab.n[2] * x[2];
    return c0 - slab.d <= s && s <= c0 + slab.d;
}

bool slab_from_points(const double p1[3], const double p2[3], const double p3[3], GroupSlab& slab) {
    const double u[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double v[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
    const double m[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    if (len < 0.01) return false;
    for (int i = 0; i < 3; ++i) slab.n[i] = m[i] / len;
    slab.p = (p1[0] * m[0] + p1[1] * m[1] + p1[2] * m[2]) / len;
    return true;
}

bool grp_plane_from_nodes(const int k[3], const double centre[3], GroupSlab& slab) {
    double p[3][3];
    bool found = true;
    for (int i = 0; i < 3; ++i) {
        KnotRecord r;
        found = found && dbm_get(CHAP_KNOT, k[i], &r) > 0;
        p[i][0] = r.x - centre[0];
        p[i][1] = r.y - centre[1];
        p[i][2] = r.z - centre[2];
    }
    if (found && slab_from_points(p[0], p[1], p[2], slab)) return true;
    msg_out('W', LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_view",
                               "Die gewählten Knoten definieren keine Ebene")
                     .c_str());
    return false;
}

int grp_apply_slab(const GroupSlab& slab, const double centre[3], int choice, GroupOp op) {
    const int group = g_header.current_group;
    if (group < 0 || group >= MAX_GROUPS || (op != GRP_ADD && op != GRP_REMOVE)) return 0;
    each_record<KnotRecord>(CHAP_KNOT, [&](int nr, KnotRecord k) {
        const double x[3] = {k.x, k.y, k.z};
        k.grp.set_member(group, slab_contains(slab, centre, x));
        dbm_put(CHAP_KNOT, nr, &k);
    });
    const auto both_in = [group](int a, int b) {
        KnotRecord ka, kb;
        return dbm_get(CHAP_KNOT, a, &ka) > 0 && dbm_get(CHAP_KNOT, b, &kb) > 0 &&
               ka.grp.contains(group) && kb.grp.contains(group);
    };
    int changed = 0;
    if (choice & 1)
        each_record<StabRecord>(CHAP_STAB, [&](int nr, const StabRecord& s) {
            if (both_in(s.node_a, s.node_b) && grp_change(CHAP_STAB, nr, op)) ++changed;
        });
    if (choice & 2)
        each_record<KoppRecord>(CHAP_KOPP, [&](int nr, const KoppRecord& c) {
            if (both_in(c.node_a, c.node_b) && grp_change(CHAP_KOPP, nr, op)) ++changed;
        });
    grp_update_states();
    return changed;
}

bool grp_pattern_matches(std::string_view pattern, std::string_view candidate, bool number_mode) {
    const size_t len = pattern.size();
    if (len == 0 || (number_mode && candidate.size() != len)) return false;
    for (size_t i = 0; i < len; ++i) {
        if (pattern[i] == '*') continue;
        if (i >= candidate.size() || pattern[i] != candidate[i]) return false;
    }
    return true;
}

std::vector<int> grp_pattern_objects(std::string_view pattern, bool couplings, bool number_mode) {
    pattern = pattern.substr(0, GROUP_NAME_LENGTH);
    std::vector<int> found;
    const auto test = [&](int nr, const std::string& name) {
        const std::string candidate = number_mode ? std::to_string(nr) : name;
        if (grp_pattern_matches(pattern, candidate, number_mode)) found.push_back(nr);
    };
    if (couplings)
        each_record<KoppRecord>(CHAP_KOPP,
                                [&](int nr, const KoppRecord& c) { test(nr, field(c.name)); });
    else
        each_record<StabRecord>(CHAP_STAB,
                                [&](int nr, const StabRecord& s) { test(nr, field(s.name)); });
    return found;
}

std::vector<std::string> grp_property_lines() {
    std::vector<std::string> lines;
    each_record<MateRecord>(CHAP_MATE, [&](int nr, const MateRecord& m) {
        lines.push_back(format_c("M %4i\t%s", nr, cp1252_to_utf8(field(m.name)).c_str()));
    });
    each_record<QuerRecord>(CHAP_QUER, [&](int nr, const QuerRecord& q) {
        lines.push_back(format_c("Q %4i\t%s", nr, cp1252_to_utf8(field(q.name)).c_str()));
    });
    each_record<StlbRecord>(CHAP_STLB, [&](int nr, const StlbRecord& l) {
        lines.push_back(format_c("L %4i\t%s", nr, cp1252_to_utf8(field(l.name)).c_str()));
    });
    const std::string hinge =
        LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_dlg_view", "G %4i\tGelenk %s");
    each_record<GeleRecord>(CHAP_GELE, [&](int nr, const GeleRecord& g) {
        char flags[7] = {};
        for (int i = 0; i < 6; ++i) flags[i] = g.spring[i] < 0 ? 'S' : g.spring[i] > 0 ? 'C' : '_';
        lines.push_back(format_c(hinge.c_str(), nr, flags));
    });
    return lines;
}

std::vector<int> grp_property_members(std::string_view entry) {
    std::vector<int> found;
    if (entry.size() < 2) return found;
    const char kind = entry[0];
    if (kind != 'M' && kind != 'Q' && kind != 'L' && kind != 'G') return found;
    const int number = std::atoi(std::string(entry.substr(1)).c_str());
    std::vector<char> loaded;
    if (kind == 'L') {
        loaded.assign(static_cast<size_t>(dbm_mrec(CHAP_STAB)) + 1, 0);
        each_record<LastRecord>(CHAP_LAST, [&](int, const LastRecord& l) {
            if (l.lc == number && l.target_kind == LOAD_ON_MEMBER && l.target >= 1 &&
                l.target < static_cast<int>(loaded.size()))
                loaded[static_cast<size_t>(l.target)] = 1;
        });
    }
    each_record<StabRecord>(CHAP_STAB, [&](int nr, const StabRecord& s) {
        bool match = false;
        if (kind == 'L') {
            match = loaded[static_cast<size_t>(nr)] != 0;
        } else if (kind == 'G') {
            match = number > 0 && (s.hinge_a == number || s.hinge_b == number);
        } else {
            const int segs = std::clamp<int>(s.nseg, 0, MAX_SEGMENTS);
            for (int i = 0; i < segs && !match; ++i) {
                if (kind == 'Q') {
                    match = s.seg_quer[i] == number;
                } else {
                    QuerRecord q;
                    match = s.seg_quer[i] > 0 && dbm_get(CHAP_QUER, s.seg_quer[i], &q) > 0 &&
                            q.material == number;
                }
            }
        }
        if (match) found.push_back(nr);
    });
    return found;
}

}  // namespace rumo
