// The noise-wall generator.
#include "generators/lsw_wall.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "generators/gen_texts.h"
#include "generators/gen_writers.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Bounds by control id. The five counts at 1414, 1424, 1444, 1400 and 1401 are clamped to them,
// while lengths, dimensions and wind values outside them are refused. The upper bound 10 at 1401
// also protects the numbering, which leaves ten numbers for the members of one row.
constexpr LswRange kRanges[] = {
    {1414, 1, 20, 0},     {1424, 1, 20, 0},     {1444, 1, 20, 0},     {1400, 1, 9, 0},
    {1401, 1, 10, 0},     {1402, 1, 10, 2},     {1411, 0.5, 20, 1},   {1412, 40, 400, 1},
    {1413, 40, 2000, 1},  {1422, 40, 400, 1},   {1423, 40, 2000, 1},  {1441, 1, 20, 1},
    {1442, 200, 1000, 1}, {1445, 1, 20, 2},     {1406, 0, 10, 2},     {1407, 0, 10, 2},
    {1403, 0.2, 20, 2},   {1404, 0, 100000, 0}, {1405, 0, 100000, 0},
};

// The looked-up pointer is used without a test, so `control` must have an entry in kRanges.
// Example: 12 fields with control 1400 give 9, and 0 fields give 1.
int bounded(int value, int control) {
    const LswRange* r = lsw_wall_range(control);
    return std::clamp(value, static_cast<int>(r->min), static_cast<int>(r->max));
}

// Every node and member number the wall would write, in writing order.
void wall_numbers(const LswWallParams& p, std::vector<int>& nodes, std::vector<int>& members) {
    // Example with the defaults, first post: pile nodes 1000 to 1050 and pile members 100 to 104,
    // then R runs from 1050 to 1100 over the five rows, and the closing step adds node 1110 and
    // member 110. The numbers must stay the same as those build_noise_wall writes, because the
    // collision test and the announced object counts rest on this walk.
    const int n4 = p.pile_segments, div = p.member_division;
    for (int f = 0; f <= p.field_count; ++f) {
        const int B = (f + 1) * 1000;
        nodes.push_back(B);
        for (int k = 1; k <= p.pile_segments; ++k) {
            nodes.push_back(B + 10 * k);
            members.push_back((B + 10 * (k - 1)) / 10);
        }
        int R = B + 10 * n4;
        for (int row = 0; row < p.base_count + p.element_count; ++row) {
            nodes.push_back(R + 10);
            members.push_back(R / 10);
            if (f < p.field_count)
                for (int q = 0; q < div; ++q) {
                    // A row of `div` members needs div - 1 nodes between the posts. With R = 1050
                    // and div = 4 the members are 1060 to 1063 and the intermediate nodes 1061 to
                    // 1063; the last post starts no row.
                    members.push_back(R + 10 + q);
                    if (q < div - 1) nodes.push_back(R + 11 + q);
                }
            R += 10;
        }
        nodes.push_back(R + 10);
        members.push_back(R / 10);
    }
}

// Takes a copy, since sorting brings equal numbers together but would destroy the caller's writing
// order.
bool has_duplicate(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return std::adjacent_find(v.begin(), v.end()) != v.end();
}

}  // namespace

void lsw_wall_first_opening(LswWallParams& p) {
    // A layer count of zero marks the soil as not yet set, so existing layers survive a further
    // call.
    if (p.soil_layer_count == 0) {
        p.soil_layer_count = 1;
        p.soil_d[0] = 10.0;
        p.soil_k_top[0] = 1000;
        p.soil_k_bottom[0] = 2000;
    }
    if (p.section_names[2].empty()) p.section_names[2] = "HEB 160";
}

// Entry 2 is left out because the post profile is chosen by name. The other names follow the
// dimensions, so they have to be composed again after a dimension changes.
void lsw_wall_section_names(LswWallParams& p) {
    p.section_names[0] = lsw_element_section(p.element_d, p.element_h, p.element_t);
    p.section_names[1] = lsw_base_section(p.base_d, p.base_h);
    p.section_names[3] = lsw_pile_section(p.pile_d, p.pile_t);
}

const LswRange* lsw_wall_range(int control) {
    for (const LswRange& r : kRanges)
        if (r.control == control) return &r;
    return nullptr;
}

// Clamps the counts but leaves lengths and loads as they are, so that lsw_wall_check can still
// refuse them. Zero soil layers remain zero.
LswWallParams lsw_wall_bounded(const LswWallParams& p) {
    LswWallParams b = p;
    b.element_count = bounded(p.element_count, 1414);
    b.base_count = bounded(p.base_count, 1424);
    b.pile_segments = bounded(p.pile_segments, 1444);
    b.field_count = bounded(p.field_count, 1400);
    b.member_division = bounded(p.member_division, 1401);
    b.soil_layer_count = std::clamp(p.soil_layer_count, 0, LSW_MAX_LAYERS);
    return b;
}

std::string lsw_wall_check(const LswWallParams& in, bool loads) {
    const LswWallParams p = lsw_wall_bounded(in);
    std::vector<LswChecked> v = {{1402, gen_translate("Feldlänge"), p.field_length},
                                 {1411, "t1", p.element_t},
                                 {1412, "d1", p.element_d},
                                 {1413, "h1", p.element_h},
                                 {1422, "d2", p.base_d},
                                 {1423, "h2", p.base_h},
                                 {1441, "t4", p.pile_t},
                                 {1442, "d4", p.pile_d},
                                 {1445, "H4", p.pile_length}};
    // Wind values that will not be used must not block a wall built without loads.
    if (loads) {
        v.push_back({1406, gen_translate("Winddruck"), p.wind_pressure});
        v.push_back({1407, gen_translate("Windsog"), p.wind_suction});
    }
    lsw_soil_checks(v, p.soil_layer_count, p.soil_d, p.soil_k_top, p.soil_k_bottom);
    return lsw_first_refused(lsw_wall_range, v);
}

// Within the ranges this needs nine fields. Example: with one pile member and 19 rows the last
// post's members run from 1000 to 1020, and the first row of the first field also starts at member
// 1020. With five pile members that row starts at 1060, beyond the last post's 1045 even with 40
// rows.
bool lsw_wall_numbers_collide(const LswWallParams& p) {
    std::vector<int> nodes, members;
    wall_numbers(lsw_wall_bounded(p), nodes, members);
    return has_duplicate(nodes) || has_duplicate(members);
}

int build_noise_wall(GenServices& s, const LswWallParams& params, bool loads,
                     const std::array<std::string, LSW_PARTS>& materials, bool test_message) {
    // A value the dialog would refuse (not a number, out of its range) builds nothing.
    if (const std::string refused = lsw_wall_check(params, loads); !refused.empty()) {
        s.message(gen_translate("Unzulässiger Wert") + "\n" + refused);
        return 0;
    }
    // From here on the clamped copy counts; the caller's parameters and section names stay
    // unchanged.
    LswWallParams p = lsw_wall_bounded(params);
    lsw_wall_section_names(p);
    if (lsw_wall_numbers_collide(p)) {
        s.message(
            gen_translate("Mit dieser Anzahl an Feldern, Pfahlstäben und Elementen würden "
                          "sich Stabnummern des letzten Pfostens und des ersten Feldes "
                          "überschneiden.\nBitte weniger Felder oder Elemente oder mehr "
                          "Pfahlstäbe wählen."));
        return 0;
    }
    std::array<MateRecord, LSW_PARTS> mats;
    // The material records are prepared in `mats` before the user is asked, so an unknown name
    // ends the build while the model is still untouched.
    if (const std::vector<int> unknown =
            lsw_materials(s.header().norm, p.material_kinds, materials, mats);
        !unknown.empty()) {
        s.message(lsw_unknown_materials_text(materials, unknown));
        return 0;
    }

    const int n1 = p.element_count, n2 = p.base_count, n4 = p.pile_segments;
    const int nf = p.field_count, div = p.member_division;
    std::vector<int> node_numbers, member_numbers;
    wall_numbers(p, node_numbers, member_numbers);
    ObjectCounts need{};
    need[CHAP_MATE] = LSW_PARTS;
    need[CHAP_QUER] = LSW_PARTS;
    // One spring support for each of the n4 + 1 pile nodes, plus supports 100 and 101.
    need[CHAP_GELE] = n4 + 3;
    need[CHAP_KNOT] = static_cast<int>(node_numbers.size());
    need[CHAP_STAB] = static_cast<int>(member_numbers.size());
    need[CHAP_STLB] = 3;
    const int asked = imp_ask_mode(s, SYS_SPACE_FRAME, 1, need);
    if (asked == IMPORT_CANCELLED) return 0;
    // The sign of the answer carries the choice about loads and its absolute value the mode: a
    // negative answer builds the same wall without wind. The cancel value has to be sorted out
    // first.
    const int mode = std::abs(asked);
    const bool with_loads = loads && asked > 0;

    for (int i = 0; i < LSW_PARTS; ++i) {
        MateRecord& m = mats[static_cast<size_t>(i)];
        m.nr = imp_map_number(s, CHAP_MATE, i + 1);
        if (m.nr > 0) dbm_put(CHAP_MATE, m.nr, &m);
        // Section i + 1 refers to material i + 1. The post section alone gets the angle 2·atan(1)
        // = π/2.
        lsw_put_section(s, i + 1, p.section_names[static_cast<size_t>(i)], i + 1,
                        i == 2 ? 2 * std::atan(1.0) : 0.0);
    }

    gen_add_support(s, 100, 0, -1, -1, -1, -1, -1);
    gen_add_support(s, 101, -1, -1, -1, -1, -1, -1);
    const std::vector<double> c = lsw_soil_springs(p.soil(), p.pile_d, p.pile_length, n4);
    // Index 0 belongs to the pile top and n4 to its foot, where the third value is -1 instead of
    // 0. The supports take numbers 1 to n4 + 1, at most 21, and so stay clear of 100 and 101.
    for (int k = 0; k <= n4; ++k) {
        const double ck = c[static_cast<size_t>(k)];
        gen_add_support(s, k + 1, ck, ck, k == n4 ? -1 : 0, 0, 0, 0);
    }
    if (test_message) {
        double sum = 0;
        for (double ck : c) sum += ck;
        s.message(lsw_soil_test_text(lsw_soil_bedding(p.soil(), p.pile_d, p.pile_length), sum));
    }

    imp_map_number(s, CHAP_STLB, 1);
    GroupMask outside;
    // The bits of the four parts are cleared first, so that part() puts a member into its own part
    // alone. The bit order is pile, post, base, element, unlike the order of materials and
    // sections; it matches groups 1 to 4 created at the end.
    for (int g = 0; g < LSW_PARTS; ++g) outside.set_member(g, false);
    const auto part = [&outside](int bit) {
        GroupMask m = outside;
        m.set_member(bit, true);
        return m;
    };
    const std::string pile_word = gen_name("Gründung");
    const std::string post_word = gen_name("Stütze");
    const double step = p.pile_length / n4;
    for (int f = 0; f <= nf; ++f) {
        const int B = (f + 1) * 1000;
        const double x = f * p.field_length;
        const std::string number = " " + std::to_string(f + 1);
        // The pile is built from its foot upwards, with z pointing down, so the support numbers
        // fall as k rises. With five segments over 5 m, node 1000 at z = 5 takes support 6 and
        // node 1050 at z = 0 takes support 1.
        gen_add_node(s, B, 0, n4 + 1, x, 0, p.pile_length);
        for (int k = 1; k <= n4; ++k) {
            gen_add_node(s, B + 10 * k, 0, n4 + 1 - k, x, 0, p.pile_length - k * step);
            gen_add_member(s, (B + 10 * (k - 1)) / 10, B + 10 * (k - 1), B + 10 * k, 0, 0, part(0),
                           4, 0, 0, pile_word + number);
        }
        LswRows rows;
        // The rows continue from the top pile node, the same start as R in wall_numbers.
        rows.first_row = B + 10 * n4;
        rows.post_start = rows.first_row;
        rows.x = x;
        rows.field = f < nf;
        rows.dx = p.field_length / div;
        rows.division = div;
        rows.base_count = n2;
        rows.element_count = n1;
        rows.base_h = p.base_h;
        rows.element_h = p.element_h;
        rows.post_section = 3;
        rows.post_mask = part(1);
        rows.base_mask = part(2);
        rows.element_mask = part(3);
        rows.post_name = post_word + number;
        rows.loads = with_loads;
        rows.pressure = p.wind_pressure;
        rows.suction = p.wind_suction;
        lsw_write_rows(s, rows);
    }

    gen_add_load_case(s, 1, 1, 0, 0, 0, 0, gen_name("Eigengewicht"));
    // The case numbers are fixed: with suction but no pressure, case 3 exists without a case 2.
    if (with_loads && p.wind_pressure > 0)
        gen_add_load_case(s, 2, 2, 2, 0, 3, 0, gen_name("Winddruck"));
    if (with_loads && p.wind_suction > 0)
        gen_add_load_case(s, 3, 2, 2, 0, 3, 0, gen_name("Windsog"));
    gen_set_factor(s, 0, 1, 1.0);

    for (int ic : {CHAP_KOSY, CHAP_GELE, CHAP_MATE, CHAP_QUER, CHAP_KNOT, CHAP_KOPP, CHAP_STAB,
                   CHAP_LAST, CHAP_STLB})
        dbm_sort(ic, "pack");
    imp_group_new(s, 0, gen_name("LSW"));
    imp_group_new(s, 1, pile_word);
    imp_group_new(s, 2, gen_name("Stiele"));
    imp_group_new(s, 3, gen_name("Sockel"));
    imp_group_new(s, 4, gen_name("LS-Element"));
    imp_group_new(s, -1, "");

    // When the wall is added to an existing model, that model's header keeps its own self-weight
    // case.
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
