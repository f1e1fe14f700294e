// The noise-wall generator with cantilevers and a polygonal layout.
#include "generators/lsw_cantilever.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "generators/gen_texts.h"
#include "generators/gen_writers.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Builds a noise wall along a polygon of fields: per post a spring-bedded pile, where wanted a
// cantilever beam that sets the pile off from the post, and the wall rows up to the next post. F
// fields have F + 1 posts, and the editing functions keep both sets of parallel arrays in step.
// build_cantilever_wall checks the parameters, resolves the materials, asks for the mode, stores
// sections and supports and then walks the posts, carrying the plan position in px and py. Post j
// numbers its nodes from (j + 1)·1000. z points down, with the foot of the wall at 0.
constexpr double kDeg = std::numbers::pi / 180;

// Control number first, then the lower and upper bound. lsw_cant_check looks its limits up here
// too, so a changed bound also changes what the build refuses.
constexpr LswRange kRanges[] = {
    {1414, 1, 20, 0},   {1411, 0.5, 20, 1},   {1412, 40, 400, 1},    {1413, 40, 2000, 1},
    {1424, 1, 20, 0},   {1422, 40, 400, 1},   {1423, 40, 2000, 1},   {1444, 5, 20, 0},
    {1441, 1, 20, 1},   {1442, 200, 1000, 1}, {1445, 2.5, 20, 2},    {1406, 0, 10, 2},
    {1407, 0, 10, 2},   {1403, 0.2, 20, 2},   {1404, 0, 1000000, 0}, {1405, 0, 1000000, 0},
    {1400, 1, 30, 3},   {1401, -90, 90, 2},   {1402, 1, 10, 0},      {1450, 0, 5, 3},
    {1451, 0, 1000, 1}, {1452, 160, 1000, 1}, {1453, -180, 180, 2},
};

// Mask bits: 0 "Gründung", 1 "Stiele", 2 "Sockel", 3 "LS-Element", 4 + j post j.
constexpr int kPostBit = 4;

template <class A>
void shift_up(A& a, int from, int count) {
    // Runs from the top down so that no value is overwritten before it has moved; the array needs
    // count + 1 slots. From 1 with count 3, {a, b, c} becomes {a, b, b, c}: slot `from` keeps its
    // old value until the caller sets it.
    for (int i = count; i > from; --i) a[static_cast<size_t>(i)] = a[static_cast<size_t>(i - 1)];
}

template <class A>
void shift_down(A& a, int at, int count) {
    // Closes the gap at `at` and leaves the last used slot as a stale copy: {a, b, c} at 0 becomes
    // {b, c, c}. The caller must lower its count.
    for (int i = at; i < count - 1; ++i) a[static_cast<size_t>(i)] = a[static_cast<size_t>(i + 1)];
}

}  // namespace

// Points into the static table, so the result stays valid; null for a control without a row.
const LswRange* lsw_cant_range(int control) {
    for (const LswRange& r : kRanges)
        if (r.control == control) return &r;
    return nullptr;
}

// In radians, with the sign opposite to the field angles. An end post follows its only field, an
// inner post the mean of its neighbours: 10 and 30 degrees give -20 degrees, about -0.349.
double lsw_cant_post_rotation(const LswCantileverParams& p, int j) {
    const int F = std::clamp(p.field_count, 1, LSW_CANT_MAX_FIELDS);
    const auto& phi = p.field_angles;
    if (j <= 0) return -phi[0] * kDeg;
    if (j >= F) return -phi[static_cast<size_t>(F - 1)] * kDeg;
    return -(phi[static_cast<size_t>(j - 1)] + phi[static_cast<size_t>(j)]) / 2 * kDeg;
}

int lsw_cant_field_add(LswCantileverParams& p, int sel) {
    const int F = std::clamp(p.field_count, 1, LSW_CANT_MAX_FIELDS);
    sel = std::clamp(sel, 0, F - 1);
    // A full wall stays unchanged, so there is room for the extra field and post below.
    if (F >= LSW_CANT_MAX_FIELDS) return sel;
    // The direction moves with its field, so the plan of the later fields stays as it was.
    shift_up(p.field_lengths, sel + 1, F);
    shift_up(p.field_angles, sel + 1, F);
    shift_up(p.field_divisions, sel + 1, F);
    // The new field is a copy of the selected one, inserted right after it.
    p.field_lengths[static_cast<size_t>(sel + 1)] = p.field_lengths[static_cast<size_t>(sel)];
    p.field_angles[static_cast<size_t>(sel + 1)] = p.field_angles[static_cast<size_t>(sel)];
    p.field_divisions[static_cast<size_t>(sel + 1)] = p.field_divisions[static_cast<size_t>(sel)];
    const int posts = F + 1;
    // Field sel lies between posts sel and sel + 1, so the new post becomes sel + 1 and the old
    // one moves to sel + 2. It starts without a cantilever, but keeps the beam height and head
    // length copied from the post that moved.
    shift_up(p.cant_lengths, sel + 1, posts);
    shift_up(p.cant_angles, sel + 1, posts);
    shift_up(p.cant_heights, sel + 1, posts);
    shift_up(p.head_lengths, sel + 1, posts);
    p.cant_lengths[static_cast<size_t>(sel + 1)] = 0;
    p.cant_angles[static_cast<size_t>(sel + 1)] = 0;
    p.field_count = F + 1;
    return sel;
}

// Removes the field together with the post at its end; the post at its start stays. A wall keeps
// at least one field. Both selections are pulled back into the smaller ranges: going from 3 fields
// to 2 leaves fields 0..1 and posts 0..2.
void lsw_cant_field_remove(LswCantileverParams& p, int& field_sel, int& post_sel) {
    const int F = std::clamp(p.field_count, 1, LSW_CANT_MAX_FIELDS);
    if (F <= 1) return;
    const int s = std::clamp(field_sel, 0, F - 1);
    shift_down(p.field_lengths, s, F);
    shift_down(p.field_angles, s, F);
    shift_down(p.field_divisions, s, F);
    const int posts = F + 1;
    shift_down(p.cant_lengths, s + 1, posts);
    shift_down(p.cant_angles, s + 1, posts);
    shift_down(p.cant_heights, s + 1, posts);
    shift_down(p.head_lengths, s + 1, posts);
    p.field_count = F - 1;
    field_sel = std::min(s, F - 2);
    post_sel = std::clamp(post_sel, 0, F - 1);
}

// Clamps only the counts, which drive loops and array indices. Lengths, angles and thicknesses
// pass through unchanged and are left to lsw_cant_check.
LswCantileverParams lsw_cant_bounded(const LswCantileverParams& in) {
    LswCantileverParams p = in;
    p.element_count = std::clamp(p.element_count, 1, 20);
    p.base_count = std::clamp(p.base_count, 1, 20);
    p.pile_segments = std::clamp(p.pile_segments, 1, 20);
    p.field_count = std::clamp(p.field_count, 1, LSW_CANT_MAX_FIELDS);
    p.soil_layer_count = std::clamp(p.soil_layer_count, 0, LSW_MAX_LAYERS);
    for (int32_t& d : p.field_divisions) d = std::clamp(d, 1, 10);
    return p;
}

// Empty when all values pass. Counts are bounded first, so a count out of range is corrected
// silently while a dimension out of range is refused.
std::string lsw_cant_check(const LswCantileverParams& in) {
    const LswCantileverParams p = lsw_cant_bounded(in);
    std::vector<LswChecked> v = {{1411, "t1", p.element_t}, {1412, "d1", p.element_d},
                                 {1413, "h1", p.element_h}, {1422, "d2", p.base_d},
                                 {1423, "h2", p.base_h},    {1441, "t4", p.pile_t},
                                 {1442, "d4", p.pile_d},    {1445, "H4", p.pile_length}};
    if (p.with_wind != 0) {
        v.push_back({1406, gen_translate("Druck"), p.wind_pressure});
        v.push_back({1407, gen_translate("Sog"), p.wind_suction});
    }
    lsw_soil_checks(v, p.soil_layer_count, p.soil_d, p.soil_k_top, p.soil_k_bottom);
    const std::string field = gen_translate("Feld"), post = gen_translate("Stütze");
    for (int j = 0; j < p.field_count; ++j) {
        const auto i = static_cast<size_t>(j);
        const std::string name = field + " " + std::to_string(j + 1) + ", ";
        v.push_back({1400, name + "Li", p.field_lengths[i]});
        v.push_back({1401, name + "φi", p.field_angles[i]});
    }
    for (int j = 0; j <= p.field_count; ++j) {
        const auto i = static_cast<size_t>(j);
        const std::string name = post + " " + std::to_string(j + 1) + ", ";
        v.push_back({1450, name + "Le", p.cant_lengths[i]});
        v.push_back({1451, name + "d.e", p.head_lengths[i]});
        // Without a cantilever the beam height and angle have no effect, so a 0 there, below the
        // 160 minimum, must not block the build.
        if (p.cant_lengths[i] > 0) {
            v.push_back({1452, name + "h.e", p.cant_heights[i]});
            v.push_back({1453, name + "φe", p.cant_angles[i]});
        }
    }
    return lsw_first_refused(lsw_cant_range, v);
}

int build_cantilever_wall(GenServices& s, const LswCantileverParams& params,
                          const std::array<std::string, LSW_PARTS>& materials, bool test_message) {
    // A value the dialog would refuse (not a number, out of its range) builds nothing.
    if (const std::string refused = lsw_cant_check(params); !refused.empty()) {
        s.message(gen_translate("Unzulässiger Wert") + "\n" + refused);
        return 0;
    }
    LswCantileverParams p = lsw_cant_bounded(params);
    std::array<MateRecord, LSW_PARTS> mats;
    // Still before the mode question, so an unknown material leaves the model untouched.
    if (const std::vector<int> unknown =
            lsw_materials(s.header().norm, p.material_kinds, materials, mats);
        !unknown.empty()) {
        s.message(lsw_unknown_materials_text(materials, unknown));
        return 0;
    }

    const int n1 = p.element_count, n2 = p.base_count, n4 = p.pile_segments;
    const int F = p.field_count, rows = n1 + n2;
    int row_members = 0, intermediate = 0, cantilevers = 0;
    for (int j = 0; j < F; ++j) {
        // Each division adds a member per row, and one node fewer per row lies between the posts:
        // 5 rows in 2 divisions give 10 members and 5 intermediate nodes.
        row_members += rows * p.field_divisions[static_cast<size_t>(j)];
        intermediate += rows * (p.field_divisions[static_cast<size_t>(j)] - 1);
    }
    for (int j = 0; j <= F; ++j)
        if (p.cant_lengths[static_cast<size_t>(j)] != 0) ++cantilevers;
    ObjectCounts need{};
    need[CHAP_MATE] = LSW_PARTS;
    need[CHAP_QUER] = 3 + (F + 1) + 2 * cantilevers;
    need[CHAP_GELE] = n4 + 3;
    // Counted for the fullest case: the head nodes are included for every post, although a head of
    // 5 mm or less does without them.
    need[CHAP_KNOT] = (F + 1) * (n4 + 1 + 1 + rows + 1) + 5 * cantilevers + intermediate;
    need[CHAP_KOPP] = 2 * cantilevers;
    need[CHAP_STAB] = (F + 1) * (n4 + 1 + rows + 1) + 4 * cantilevers + row_members;
    need[CHAP_STLB] = 3;
    const int asked = imp_ask_mode(s, SYS_SPACE_FRAME, 1, need);
    if (asked == IMPORT_CANCELLED) return 0;
    const int mode = std::abs(asked);
    const bool with_wind = p.with_wind != 0 && asked > 0;

    const std::array<std::string, LSW_PARTS> names = {
        lsw_element_section(p.element_d, p.element_h, p.element_t),
        lsw_base_section(p.base_d, p.base_h), p.profile_name, lsw_pile_section(p.pile_d, p.pile_t)};
    for (int i = 0; i < LSW_PARTS; ++i) {
        MateRecord& m = mats[static_cast<size_t>(i)];
        m.nr = imp_map_number(s, CHAP_MATE, i + 1);
        if (m.nr > 0) dbm_put(CHAP_MATE, m.nr, &m);
        // The post profile (index 2) is left out because every post gets its own section record
        // below, turned by a quarter circle for the upright post and unturned for the cantilever
        // parts.
        if (i != 2) lsw_put_section(s, i + 1, names[static_cast<size_t>(i)], i + 1, 0);
    }
    for (int j = 0; j <= F; ++j) {
        lsw_put_section(s, 30 + j, p.profile_name, 3, 2 * std::atan(1.0));
        if (p.cant_lengths[static_cast<size_t>(j)] != 0) {
            lsw_put_section(s, 50 + j, p.profile_name, 3, 0);
            lsw_put_section(s, 60 + j, p.profile_name, 3, 0);
        }
    }

    // Numbers 100 and 101 stay clear of the pile springs, which use 1..n4 + 1 and so at most 21.
    gen_add_support(s, 100, -1, -1, -1, -1, 0, 0);
    gen_add_support(s, 101, 0, -1, -1, 0, 0, 0);
    const std::vector<double> c = lsw_soil_springs(p.soil(), p.pile_d, p.pile_length, n4);
    for (int k = 0; k <= n4; ++k) {
        const double ck = c[static_cast<size_t>(k)];
        // The spring acts equally in x and y. Only the last support, at the pile toe, carries
        // vertically, and rz is held at every pile node.
        gen_add_support(s, k + 1, ck, ck, k == n4 ? -1 : 0, 0, 0, -1);
    }
    if (test_message) {
        double sum = 0;
        for (double ck : c) sum += ck;
        s.message(lsw_soil_test_text(lsw_soil_bedding(p.soil(), p.pile_d, p.pile_length), sum));
    }

    imp_map_number(s, CHAP_STLB, 1);
    GroupMask outside;
    // Clears the bits of all parts and posts, so part() can copy the mask and set only what a
    // member belongs to.
    for (int g = 0; g <= F + kPostBit; ++g) outside.set_member(g, false);
    const auto part = [&outside](int bit, int post = -1) {
        GroupMask m = outside;
        m.set_member(bit, true);
        if (post >= 0) m.set_member(kPostBit + post, true);
        return m;
    };
    const std::string pile_word = gen_name("Gründung");
    const std::string cant_word = gen_name("Kragarm");
    const std::string post_word = gen_name("Stütze");
    const double step = p.pile_length / n4;
    double px = 0, py = 0;
    for (int j = 0; j <= F; ++j) {
        const auto js = static_cast<size_t>(j);
        const int B = (j + 1) * 1000;
        const std::string number = " " + std::to_string(j + 1);
        const double psi = lsw_cant_post_rotation(p, j);
        const double le = p.cant_lengths[js], he = p.cant_heights[js], de = p.head_lengths[js];
        const double e = p.cant_angles[js] * kDeg;
        const double ux = std::cos(e), uy = std::sin(e);
        // The plan line belongs to the post; the pile stands away from it by the cantilever
        // length, in the direction of the cantilever angle.
        const double pile_x = px + le * ux, pile_y = py + le * uy;
        // Depth of the pile head below the foot of the wall in metres, from millimetres: a head
        // length of 200 and a beam of 400 give 0.6.
        const double head = de / 1000 + (le > 0 ? he / 1000 : 0);

        gen_add_node(s, B, 0, n4 + 1, pile_x, pile_y, p.pile_length + head);
        // The pile is numbered from the toe up while the springs run from the head down, hence n4
        // + 1 - k: with 5 segments the toe node B gets support 6 and the head B + 50 support 1. A
        // pile 4 long under a head depth of 0.6 goes from z = 4.6 up to 0.6 in steps of 0.8.
        for (int k = 1; k <= n4; ++k) {
            gen_add_node(s, B + 10 * k, 0, n4 + 1 - k, pile_x, pile_y,
                         p.pile_length + head - k * step);
            gen_add_member(s, (B + 10 * (k - 1)) / 10, B + 10 * (k - 1), B + 10 * k, 0, 0, part(0),
                           4, 0, psi, pile_word + number);
        }
        const int pile_head = B + 10 * n4;
        int post_start = pile_head;
        if (le == 0) {
            // A head of up to 5 mm gets no member of its own; the post then starts directly at the
            // pile head node.
            if (de > 5) {
                gen_add_node(s, B + 400, 0, 0, px, py, 0);
                gen_add_member(s, (B + 400) / 10 - 1, pile_head, B + 400, 0, 0, part(0), 30 + j, 0,
                               psi, pile_word + number);
                post_start = B + 400;
            }
        } else {
            // The beam axis lies half the beam height below the wall foot, and the beam overhangs
            // post and pile by the same half height. Height 400 and length 1 put the nodes at
            // -0.2, 0, 1 and 1.2 along the beam, at z = 0.2.
            const double z = he / 2000, half = he / 2000;
            gen_add_node(s, B + 300, 0, 0, px - half * ux, py - half * uy, z);
            gen_add_node(s, B + 301, 0, 0, px, py, z);
            gen_add_node(s, B + 302, 0, 0, px + le * ux, py + le * uy, z);
            gen_add_node(s, B + 303, 0, 0, px + (le + half) * ux, py + (le + half) * uy, z);
            // A longer head becomes a member up to the beam's underside, and the coupling bridges
            // from there to the beam axis. Otherwise the coupling starts at the pile head itself.
            if (de > 5) {
                gen_add_node(s, B + 304, 0, 0, pile_x, pile_y, he / 1000);
                gen_add_member(s, B + 303, pile_head, B + 304, 0, 0, part(0), 60 + j, 0, -e,
                               pile_word + number);
                gen_add_coupling(s, B + 300, B + 304, B + 302, 0, 0, part(0), pile_word + number);
            } else {
                gen_add_coupling(s, B + 300, pile_head, B + 302, 0, 0, part(0), pile_word + number);
            }
            for (int m = 0; m < 3; ++m)
                gen_add_member(s, B + 300 + m, B + 300 + m, B + 301 + m, 0, 0, part(0), 50 + j, 0,
                               0, cant_word + number);
            gen_add_node(s, B + 400, 0, 0, px, py, 0);
            // Bridges the upper half of the beam, from its axis to the foot of the post.
            gen_add_coupling(s, B + 301, B + 301, B + 400, 0, 0, part(0), cant_word + number);
            post_start = B + 400;
        }

        LswRows r;
        r.first_row = B + 400;
        r.post_start = post_start;
        r.x = px;
        r.y = py;
        r.field = j < F;
        // The last post has no field after it, so division and step keep their defaults.
        if (r.field) {
            const double a = p.field_angles[js] * kDeg;
            r.division = p.field_divisions[js];
            const double l = p.field_lengths[js] / r.division;
            // Step of one division, not of the whole field: length 6 in 2 divisions at 30 degrees
            // gives 2.598 and 1.5.
            r.dx = std::cos(a) * l;
            r.dy = std::sin(a) * l;
        }
        r.base_count = n2;
        r.element_count = n1;
        r.base_h = p.base_h;
        r.element_h = p.element_h;
        r.post_section = 30 + j;
        r.post_rotation = psi;
        r.post_mask = part(1, j);
        r.base_mask = part(2);
        r.element_mask = part(3);
        r.post_name = post_word + number;
        r.loads = with_wind;
        r.pressure = p.wind_pressure;
        r.suction = p.wind_suction;
        lsw_write_rows(s, r);
        if (r.field) {
            const double a = p.field_angles[js] * kDeg;
            // Moves on only after the rows are written, since they start at this post.
            px += std::cos(a) * p.field_lengths[js];
            py += std::sin(a) * p.field_lengths[js];
        }
    }

    // The self weight takes part in the combinations, as in the straight wall.
    gen_add_load_case(s, 1, 1, 0, 0, 0, 0, gen_name("Eigengewicht"));
    // A wind case exists only for a value above 0, so pressure and suction can appear
    // independently.
    if (with_wind && p.wind_pressure > 0)
        gen_add_load_case(s, 2, 2, 2, 0, 3, 0, gen_name("Winddruck"));
    if (with_wind && p.wind_suction > 0)
        gen_add_load_case(s, 3, 2, 2, 0, 3, 0, gen_name("Windsog"));
    // Takes effect only when the model is replaced with loads; otherwise the writer stores
    // nothing.
    gen_set_factor(s, 0, 1, 1.0);

    for (int ic : {CHAP_KOSY, CHAP_GELE, CHAP_MATE, CHAP_QUER, CHAP_KNOT, CHAP_KOPP, CHAP_STAB,
                   CHAP_LAST, CHAP_STLB})
        dbm_sort(ic, "pack");
    imp_group_new(s, 0, gen_name("LSW"));
    imp_group_new(s, 1, pile_word);
    imp_group_new(s, 2, gen_name("Stiele"));
    imp_group_new(s, 3, gen_name("Sockel"));
    imp_group_new(s, 4, gen_name("LS-Element"));
    const std::string stiel = gen_name("Stiel");
    // The group number is the mask bit plus one, so 5 here is kPostBit + 1 and must change with
    // it.
    for (int j = 0; j <= F; ++j) imp_group_new(s, j + 5, stiel + " " + std::to_string(j + 1));
    imp_group_new(s, -1, "");

    // The header changes only in a replace; an add keeps the user's self-weight setting.
    if (mode == 1) {
        SystemRecord sys = s.header();
        sys.self_weight_lc = 1;
        s.set_header(sys);
    }
    imp_end(s);
    s.app_refresh();
    return mode;
}

}  // namespace rumo
