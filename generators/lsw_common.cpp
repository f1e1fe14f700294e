// Soil springs, names, materials and element rows of the noise walls.
#include "generators/lsw_common.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "generators/gen_texts.h"
#include "generators/gen_writers.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/material_db.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Every loop over layers goes through this bound, so a count outside 0..LSW_MAX_LAYERS cannot
// index past the fixed arrays.
int layer_count(const LswSoil& soil) {
    return std::clamp(soil.count, 0, LSW_MAX_LAYERS);
}

// Bedding modulus of layer j at depth z inside it (top at `top`).
double modulus(const LswSoil& soil, int j, double top, double z) {
    const auto i = static_cast<size_t>(j);
    const double d = soil.d[i];
    // A layer without thickness would divide by zero below, so its top modulus is returned.
    // Otherwise the modulus is linear in depth: top 2, d 4, moduli 1000 to 2000 give 1250 at z =
    // 3.
    if (d <= 0) return soil.k_top[i];
    return soil.k_top[i] + (soil.k_bottom[i] - soil.k_top[i]) * (z - top) / d;
}

void row_load(GenServices& s, int lc, int member, double value) {
    gen_add_load(s, lc, LOAD_SLY, LOAD_ON_MEMBER, 8, member, 0, 0, value, value, 0);
}

}  // namespace

std::string lsw_first_refused(const LswRange* (*range)(int),
                              const std::vector<LswChecked>& values) {
    // The order of `values` decides which refusal is reported. A control for which `range` knows
    // no entry is passed over unchecked.
    for (const LswChecked& c : values) {
        const LswRange* r = range(c.control);
        if (!r) continue;
        std::string m = gen_value_refused(c.label, c.value, r->min, r->max, r->decimals);
        if (!m.empty()) return m;
    }
    return {};
}

void lsw_soil_checks(std::vector<LswChecked>& out, int count,
                     const std::array<double, LSW_MAX_LAYERS>& d,
                     const std::array<double, LSW_MAX_LAYERS>& k_top,
                     const std::array<double, LSW_MAX_LAYERS>& k_bottom) {
    const std::string layer = gen_translate("Bodenschicht");
    // `count` comes in raw here, not through an LswSoil, so it is bounded on the spot. Labels
    // count from 1, array indices from 0.
    for (int j = 0; j < std::clamp(count, 0, LSW_MAX_LAYERS); ++j) {
        const auto i = static_cast<size_t>(j);
        const std::string name = layer + " " + std::to_string(j + 1) + ", ";
        out.push_back({1403, name + "d", d[i]});
        out.push_back({1404, name + "ko", k_top[i]});
        out.push_back({1405, name + "ku", k_bottom[i]});
    }
}

// LswSoil is passed by value but holds references, so the shifts and the new count land in the
// caller's parameter block.
int lsw_soil_add(LswSoil soil, int sel) {
    const int n = layer_count(soil);
    if (n <= 0) return 0;
    sel = std::clamp(sel, 0, n - 1);
    if (n >= LSW_MAX_LAYERS) return sel;
    for (auto* a : {&soil.d, &soil.k_top, &soil.k_bottom}) {
        // Runs from the back so that no value is overwritten before it has been copied. With n = 3
        // and sel = 0, slot 2 goes to 3, 1 to 2, and then 0 is copied to 1. The check above for a
        // full list keeps index n inside the array.
        for (int i = n; i > sel + 1; --i)
            (*a)[static_cast<size_t>(i)] = (*a)[static_cast<size_t>(i - 1)];
        (*a)[static_cast<size_t>(sel + 1)] = (*a)[static_cast<size_t>(sel)];
    }
    soil.count = n + 1;
    return sel;
}

int lsw_soil_remove(LswSoil soil, int sel) {
    const int n = layer_count(soil);
    if (n <= 1) return 0;
    sel = std::clamp(sel, 0, n - 1);
    // Closes the gap from the front and zeroes the vacated last slot, in all three arrays alike so
    // that they stay parallel.
    for (auto* a : {&soil.d, &soil.k_top, &soil.k_bottom}) {
        for (int i = sel; i < n - 1; ++i)
            (*a)[static_cast<size_t>(i)] = (*a)[static_cast<size_t>(i + 1)];
        (*a)[static_cast<size_t>(n - 1)] = 0;
    }
    soil.count = n - 1;
    // Removing the last layer moves the selection up: n = 3, sel = 2 returns 1.
    return std::min(sel, n - 2);
}

std::vector<double> lsw_soil_springs(const LswSoil& soil, double pile_d_mm, double pile_length,
                                     int segments) {
    const int n4 = std::max(segments, 1);
    const double D = pile_d_mm / 1000;
    const double step = pile_length / n4;
    std::vector<double> c(static_cast<size_t>(n4) + 1, 0.0);
    for (int k = 0; k <= n4; ++k) {
        // The end nodes get half an interval. A 5 m pile in 10 segments gives node 0 the depth 0
        // to 0.25, node 1 0.25 to 0.75 and node 10 4.75 to 5, so the intervals cover the pile
        // without gap or overlap.
        const double from = std::max(k * step - step / 2, 0.0);
        const double to = std::min(k * step + step / 2, pile_length);
        double top = 0;
        for (int j = 0; j < layer_count(soil); ++j) {
            const double bottom = top + soil.d[static_cast<size_t>(j)];
            // Where interval and layer do not meet, b is not above a and nothing is added. The
            // modulus is linear within a layer, so its midpoint value integrates the overlap
            // exactly; for positive thicknesses the springs therefore add up to lsw_soil_bedding,
            // apart from rounding.
            const double a = std::max(from, top), b = std::min(to, bottom);
            if (b > a)
                c[static_cast<size_t>(k)] += (b - a) * modulus(soil, j, top, (a + b) / 2) * D;
            top = bottom;
        }
    }
    return c;
}

double lsw_soil_bedding(const LswSoil& soil, double pile_d_mm, double pile_length) {
    const double D = pile_d_mm / 1000;
    double sum = 0, top = 0;
    for (int j = 0; j < layer_count(soil); ++j) {
        // A layer starting at or below the foot would give a zero or negative height, so the sum
        // ends here.
        if (top >= pile_length) break;
        // The layer reaching past the foot is cut there and its modulus interpolated at the cut.
        // With d 10, moduli 1000 to 2000, a 5 m pile and D 0.508, this gives 5 · (1000 + 1500) / 2
        // · 0.508 = 3175.
        const double b = std::min(top + soil.d[static_cast<size_t>(j)], pile_length);
        sum += (b - top) * (soil.k_top[static_cast<size_t>(j)] + modulus(soil, j, top, b)) / 2 * D;
        top += soil.d[static_cast<size_t>(j)];
    }
    return sum;
}

std::string lsw_soil_test_text(double bedding, double springs) {
    return format_c("Summe c.b = %.2f\nSumme c.c = %.2f", bedding, springs);
}

const char* const LSW_PROFILE_FOLDERS[LSW_PROFILE_FOLDER_COUNT] = {
    "HD", "HEA", "HEAA", "HEB", "HEM", "HL", "HP", "I", "IPE", "IPEa", "IPEo", "IPEv", "HX"};

bool lsw_profile_folder(std::string_view folder) {
    return std::find(std::begin(LSW_PROFILE_FOLDERS), std::end(LSW_PROFILE_FOLDERS), folder) !=
           std::end(LSW_PROFILE_FOLDERS);
}

std::string lsw_profile_folder_of(std::string_view profile) {
    // Without a blank, find returns npos and the whole name comes back as the folder.
    return std::string(profile.substr(0, profile.find(' ')));
}

std::string lsw_element_section(double d1, double h1, double t1) {
    return format_c("B1/B2/t=%.1fx%.1fx%.1f", d1, h1, t1);
}

std::string lsw_base_section(double d2, double h2) {
    return format_c("B1/B2=%.1fx%.1f", d2, h2);
}

std::string lsw_pile_section(double d4, double t4) {
    return format_c("D/t=%.1fx%.1f", d4, t4);
}

std::vector<int> lsw_materials(int norm, const std::array<int32_t, LSW_PARTS>& kinds,
                               const std::array<std::string, LSW_PARTS>& names,
                               std::array<MateRecord, LSW_PARTS>& out) {
    std::vector<int> unknown;
    for (size_t i = 0; i < LSW_PARTS; ++i) {
        // A fresh record per part: a failed lookup must not leave another part's values behind.
        out[i] = MateRecord{};
        // Only the size of the kind enters the key, so -4 and 4 find the same material; the sign
        // matters only after the lookup.
        const int key = norm + std::abs(kinds[i]);
        if (names[i].empty() || matdb_get(key, names[i].c_str(), nullptr, out[i]) != 1)
            unknown.push_back(static_cast<int>(i));
        else if (kinds[i] < 0)
            out[i].kind = out[i].kind / 100 * 100;  // stored without its kind: no design check
    }
    return unknown;
}

std::string lsw_unknown_materials_text(const std::array<std::string, LSW_PARTS>& names,
                                       const std::vector<int>& parts) {
    std::string text = gen_translate(
        "Folgende Materialien sind in der Materialdatenbank nicht "
        "vorhanden, es wurde nichts erzeugt:");
    // Indexed by the part numbers lsw_materials returns, so the order must match the order of the
    // parts there.
    static const char* const part_names[LSW_PARTS] = {"Lärmschutzelemente", "Sockel", "Pfosten",
                                                      "Gründung"};
    for (int i : parts) {
        const std::string& n = names[static_cast<size_t>(i)];
        text += "\n" + gen_translate(part_names[i]) + ": \"" +
                (n.empty() ? std::string() : cp1252_to_utf8(n)) + "\"";
    }
    return text;
}

void lsw_put_section(GenServices& s, int nr, const std::string& name, int material,
                     double rotation) {
    QuerRecord q;
    set_field_text(q.name, sizeof q.name, name);
    q.IQT = IQT_UNRESOLVED;
    q.npro = 1;
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
    q.nr = imp_map_number(s, CHAP_QUER, nr);
    q.material = imp_map_number(s, CHAP_MATE, material);
    q.dphi = rotation;
    // A mapped number that is not positive stores nothing.
    if (q.nr > 0) dbm_put(CHAP_QUER, q.nr, &q);
}

LswHeights lsw_heights(int n1, double h1_mm, int n2, double h2_mm, double pile_length, int n4) {
    LswHeights h;
    h.h1 = n1 * h1_mm / 1000;
    h.h2 = n2 * h2_mm / 1000;
    h.h3 = (n1 * h1_mm + n2 * h2_mm) / 1000;
    // Without segments the height is 0 instead of a division by zero.
    h.h4 = n4 > 0 ? pile_length / n4 : 0;
    return h;
}

int lsw_write_rows(GenServices& s, const LswRows& r) {
    const std::string base_name = gen_name("Sockel");
    const std::string element_name = gen_name("LS-Element");
    int R = r.first_row;
    int from = r.post_start;
    const int div = std::max(r.division, 1);
    // Each call writes one row and then advances `R` and `from`, so rows must be written from the
    // ground up for the post members to join end to end.
    const auto row = [&](double z, double h_mm, bool base) {
        gen_add_node(s, R + 10, 0, 0, r.x, r.y, z);
        // Dividing by 10 gives unique member numbers only while `first_row` is a multiple of 10:
        // from 1400, node 1410 gets member 140.
        gen_add_member(s, R / 10, from, R + 10, 0, 0, r.post_mask, r.post_section, 0,
                       r.post_rotation, r.post_name);
        from = R + 10;
        if (r.field) {
            for (int q = 0; q < div; ++q) {
                const int start = R + 10 + q;
                // The far end is the same row's node at the next post, 1000 higher, which this
                // call does not write. The next post therefore needs a `first_row` exactly 1000
                // higher. With division 3 the members run 1410 to 1411, 1411 to 1412 and 1412 to
                // 2410; above 10 the intermediate nodes would run into the next row's numbers.
                int end = R + 1010;
                if (q < div - 1) {
                    end = R + 11 + q;
                    gen_add_node(s, end, 0, 0, r.x + (q + 1) * r.dx, r.y + (q + 1) * r.dy, z);
                }
                // 100 and 101 are passed only at the two outer ends of the row; a single undivided
                // member gets both.
                gen_add_member(s, start, start, end, q == 0 ? 100 : 0, q == div - 1 ? 101 : 0,
                               base ? r.base_mask : r.element_mask, base ? 2 : 1, 0, 0,
                               base ? base_name : element_name);
                // Area load times row height gives a line load: 1.0 kN/m² on a 500 mm row is 0.5
                // kN/m, negative for pressure and positive for suction.
                if (r.loads && r.pressure > 0) row_load(s, 2, start, -r.pressure * h_mm / 1000);
                if (r.loads && r.suction > 0) row_load(s, 3, start, r.suction * h_mm / 1000);
            }
        }
        R += 10;
    };
    // Odd multiples of half the height put each row node at the middle of its element. One 900 mm
    // base lies at -0.45; 500 mm elements above it follow at -1.15 and -1.65.
    for (int p = 1; p <= 2 * r.base_count - 1; p += 2)
        row(-(r.base_h / 2 * p) / 1000, r.base_h, true);
    for (int p = 1; p <= 2 * r.element_count - 1; p += 2)
        row(-(r.base_count * r.base_h + r.element_h / 2 * p) / 1000, r.element_h, false);
    const double top = -(r.base_count * r.base_h + r.element_count * r.element_h) / 1000;
    // Closes the post from the last row's middle to the wall's upper edge. One base and four
    // elements from `first_row` 1400 leave R at 1450, hence node 1460 and member 145.
    gen_add_node(s, R + 10, 0, 0, r.x, r.y, top);
    gen_add_member(s, R / 10, from, R + 10, 0, 0, r.post_mask, r.post_section, 0, r.post_rotation,
                   r.post_name);
    return R + 10;
}

}  // namespace rumo
