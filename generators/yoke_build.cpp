// Dispatch to the yoke generators and what they share.
#include "generators/yoke_build.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "generators/gen_texts.h"
#include "generators/gen_writers.h"
#include "generators/yoke_common.h"
#include "platform/sections/teq.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"

namespace rumo {

// Returns the message for the first value out of its range, or an empty string when all pass. Once
// `m` holds a text, `check` leaves it alone, so the order of the calls decides which value is
// reported. The position `ex` of a single load is not tested here, since its limit depends on the
// stations; yoke_loads_refused does that.
std::string yoke_values_refused(const YokeParams& p, const std::vector<YokeLoad>& loads) {
    const auto out = [](const std::string& label, double v, double lo, double hi) {
        // Asked as "inside the range" so that NaN, for which both comparisons are false, falls
        // through and is refused; testing for v < lo or v > hi would let it pass.
        if (v >= lo && v <= hi) return std::string();
        return label + ": " + (std::isnan(v) ? std::string("nan") : format_c("%g", v)) + " !";
    };
    std::string m;
    const auto check = [&](const std::string& label, double v, double lo, double hi) {
        if (m.empty()) m = out(label, v, lo, hi);
    };
    check("exl [mm]", p.ex_left, 0, 40000);
    check("exr [mm]", p.ex_right, 0, 40000);
    // The lower limit is -1 and not 0 because yoke_supports passes -1 to gen_add_support as well
    // as the entered value.
    check("Cxl [kN/m]", p.c_left, -1, 1e15);
    check("Cxr [kN/m]", p.c_right, -1, 1e15);
    check(gen_translate("Höhe über NN"), p.site_height, 0, 5000);
    // Line loads as a rule may set them, beyond the range of the free entry.
    check("s", p.snow_line_load, -999.999, 999.999);
    check(gen_translate("w1 Ebene 1"), p.wind_line_load_1, -999.999, 999.999);
    check(gen_translate("w2 Ebene 2"), p.wind_line_load_2, -999.999, 999.999);
    for (size_t i = 0; i < p.load_factors.size(); ++i)
        check(gen_translate("Faktor") + " " + std::to_string(i + 1), p.load_factors[i], 0, 10);
    for (size_t i = 0; i < loads.size() && m.empty(); ++i) {
        const std::string n = gen_translate("Einzellast") + " " + std::to_string(i + 1) + ", ";
        check(n + "ez [mm]", loads[i].ez, -5000, 5000);
        check(n + "Fx [kN]", loads[i].fx, -1000, 1000);
        check(n + "Fy [kN]", loads[i].fy, -1000, 1000);
        check(n + "Fz [kN]", loads[i].fz, -1000, 1000);
    }
    return m;
}

// Shows the refusal itself, so a caller only has to stop on false.
bool yoke_values_accepted(GenServices& s, const YokeInput& in) {
    const std::string refused = yoke_values_refused(in.params, in.loads);
    if (refused.empty()) return true;
    s.message(gen_translate("Unzulässiger Wert") + "\n" + refused);
    return false;
}

int yoke_generate(GenServices& s, const YokeInput& in) {
    // Only a capital T as first letter leads to the carrying yoke; an empty name goes to the other
    // generator.
    if (!in.params.type_name.empty() && in.params.type_name[0] == 'T')
        return build_carrying_yoke(s, in);
    return build_catching_yoke(s, in);
}

// Builds a profile symmetrical about mid-length: the end value up to x1, a straight change to the
// middle value at x2, and the same mirrored. Length 10000, x1 1000 and x2 3000 give the points 0,
// 1000, 3000, 7000, 9000, 10000.
YokeTable yoke_table(int64_t length, int64_t x1, int64_t x2, int64_t end_value,
                     int64_t middle_value) {
    // With x1 and x2 both 0 the table starts 0, 1, 2, so the first intervals keep a width to
    // divide by.
    if (x1 < 2) x1 = 1;
    if (x2 < 3) x2 = 2;
    YokeTable t;
    t.x = {0, x1, x2, length - x2, length - x1, length};
    t.v = {end_value, end_value, middle_value, middle_value, end_value, end_value};
    return t;
}

// Returns the value at s together with the ends of the interval it lies in. Beyond the last point
// `i` stays at 5, and the last interval of a yoke_table is flat, so the end value results.
YokeInterpolated yoke_interpolate(const YokeTable& t, int64_t s) {
    YokeInterpolated r;
    size_t i = 1;
    while (i < 5 && t.x[i] < s) ++i;
    // t.x[i-1] < s <= t.x[i] (or s = 0), so the interval is never empty.
    r.xa = t.x[i - 1];
    r.xb = t.x[i];
    r.va = t.v[i - 1];
    r.vb = t.v[i];
    if (r.xb <= r.xa) {
        r.value = r.va;
        return r;
    }
    // Integer arithmetic: multiplying before dividing keeps the precision, and the quotient is cut
    // towards zero. From 100 at 1000 to 205 at 3000, s = 1500 gives 100 + 105 * 500 / 2000 = 126.
    r.value = r.va + ((r.vb - r.va) * (s - r.xa)) / (r.xb - r.xa);
    return r;
}

// Checks the catalogue entry before a generator builds from it. `p_values` and `l_values` are the
// least counts the entry must have; `l_values` must be at least 1, because values[0] is read as
// the length. On failure `error` holds the text and nothing is returned.
std::optional<YokeBlock> yoke_block(const YokeInput& in, size_t p_values, size_t l_values,
                                    std::string& error) {
    YokeBlock b;
    b.type = yoke_find_type(in.catalogue, in.params.type_name);
    if (!b.type) {
        error = format_c(gen_translate_format("Der Jochtyp %s fehlt im Katalog.").c_str(),
                         in.params.type_name.c_str());
        return std::nullopt;
    }
    if (b.type->p.size() < p_values) {
        error = format_c(
            gen_translate_format("Der Jochtyp %s hat keine vollständige Zeile \"P=\".").c_str(),
            b.type->name.c_str());
        return std::nullopt;
    }
    b.length = yoke_find_length(*b.type, in.params.length_text);
    if (!b.length || b.length->values.size() < l_values) {
        error = format_c(
            gen_translate_format("Die Länge %s des Jochtyps %s fehlt oder ist unvollständig.")
                .c_str(),
            in.params.length_text.c_str(), b.type->name.c_str());
        return std::nullopt;
    }
    if (!b.length->fault.empty()) {
        error = b.length->fault;
        return std::nullopt;
    }
    const int64_t length = b.length->values[0];
    const size_t n = b.length->stations.size();
    if (!b.length->closed || n < 2 || n > static_cast<size_t>(YOKE_MAX_STATIONS)) {
        error = format_c(
            gen_translate_format("Die Länge %s des Jochtyps %s braucht 2 bis %i Stationen, die "
                                 "letzte mit dem Abstand 0.")
                .c_str(),
            b.length->text.c_str(), b.type->name.c_str(), YOKE_MAX_STATIONS);
        return std::nullopt;
    }
    b.stations = b.length->stations;
    // Stops before the last station, whose distance is the closing 0. Distances 2000, 3000, 0 add
    // 5000 to `last`. Refusing anything not above 0 keeps the station positions strictly rising.
    for (size_t k = 0; k + 1 < n; ++k) {
        if (b.stations[k].dx <= 0) {
            error = gen_translate("Die Abstände der Stationen müssen größer als 0 sein.");
            return std::nullopt;
        }
        b.last += b.stations[k].dx;
    }
    // The last station may lie short of the full length, but not past it.
    if (length <= 0 || b.last > length) {
        error = format_c(
            gen_translate_format("Die Stationen reichen über die Länge %s hinaus.").c_str(),
            b.length->text.c_str());
        return std::nullopt;
    }
    return b;
}

// Each overhang is measured from its own end. The left bearing stays at least 1000 mm before the
// right end, and the right one at least 1000 mm beyond the left. Length 10000 with overhangs 9500
// and 500 gives 9000 and 10000.
std::pair<int64_t, int64_t> yoke_bearings(int64_t length, int ex_left, int ex_right) {
    const int64_t xa = std::min<int64_t>(length - 1000, ex_left);
    const int64_t xb = std::max<int64_t>(length - ex_right, xa + 1000);
    return {xa, xb};
}

// Finds the bearings within the field from s to s + dx, paired with their first support number.
// One within 10 mm of either end is left out, because yoke_support_base assigns it to the station
// there; the two tolerances must stay equal, or a bearing is lost or counted twice.
std::vector<std::pair<int64_t, int>> yoke_bearings_inside(int64_t s, int64_t dx, int64_t xa,
                                                          int64_t xb) {
    std::vector<std::pair<int64_t, int>> out;
    for (const auto& [x, base] : {std::pair{xa, 11}, std::pair{xb, 21}})
        if (s + 10 < x && x < s + dx - 10) out.emplace_back(x, base);
    std::sort(out.begin(), out.end());
    return out;
}

int yoke_support_base(int64_t s, int64_t xa, int64_t xb) {
    if (std::llabs(s - xa) <= 10) return 11;
    if (std::llabs(s - xb) <= 10) return 21;
    return 0;
}

// Measures against the last station, not the catalogue length, because yoke_single_load finds no
// place for a load beyond the last position and adds nothing.
std::string yoke_loads_refused(const std::vector<YokeLoad>& loads, int64_t last) {
    std::string numbers;
    int count = 0;
    for (size_t i = 0; i < loads.size(); ++i) {
        if (loads[i].ex >= 0 && loads[i].ex <= last) continue;
        // Counting goes on past 20 so that the dots can be added below, while the list of numbers
        // stays short.
        if (++count <= 20) numbers += (count > 1 ? ", " : "") + std::to_string(i + 1);
    }
    if (count == 0) return {};
    if (count > 20) numbers += ", ...";
    return format_c(
        gen_translate_format("Einzellasten außerhalb des Jochs (0 bis %i mm): %s").c_str(),
        static_cast<int>(last), numbers.c_str());
}

bool yoke_is_plate(const std::string& name) {
    return name.size() >= 3 && (name[0] == 'B' || name[0] == 'b') &&
           (name[1] == 'L' || name[1] == 'l') && name[2] == '.';
}

// Four zeros stand for every failure: no mapped number, no record, no profile yet or no result.
std::array<double, 4> yoke_section_values(GenServices& s, int nr) {
    std::array<double, 4> e{};
    QuerRecord q;
    const int mapped = imp_map_number(s, CHAP_QUER, nr);
    if (mapped <= 0 || dbm_get(CHAP_QUER, mapped, &q) <= 0 || q.pro[0] < 0) return e;
    SectionValues v;
    if (TEQ_PRO_GetResultTqs(q.pro[0], 0, v) < 0) return e;
    for (size_t i = 0; i < 4; ++i) e[i] = v.v[i] / 100;
    return e;
}

void yoke_put_section(GenServices& s, int nr, const std::string& name, int material, int mirr,
                      double dphi) {
    QuerRecord q;
    q.nr = imp_map_number(s, CHAP_QUER, nr);
    if (q.nr <= 0) return;
    set_field_text(q.name, sizeof q.name, name);
    q.IQT = IQT_UNRESOLVED;
    q.npro = 1;
    // The profile slots stay at -1 until the section is resolved; until then yoke_section_values
    // returns zeros for it.
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
    q.material = material;
    q.mirr = mirr;
    q.dphi = dphi;
    dbm_put(CHAP_QUER, q.nr, &q);
}

QuerRecord yoke_get_section(GenServices& s, int nr) {
    QuerRecord q;
    const int mapped = imp_map_number(s, CHAP_QUER, nr);
    if (mapped > 0) dbm_get(CHAP_QUER, mapped, &q);
    return q;
}

// Four nodes per bearing, 11 to 14 and 21 to 24, counted from the bases that yoke_support_base
// returns.
void yoke_supports(GenServices& s, const YokeParams& p) {
    for (int k = 0; k < 4; ++k) gen_add_support(s, 11 + k, p.c_left, -1, -1, 0, 0, 0);
    for (int k = 0; k < 4; ++k) gen_add_support(s, 21 + k, p.c_right, -1, -1, 0, 0, 0);
}

// Expects rising positions, with node `base + i` at pos[i] and member `base + i` running from
// there to the next. With base 101, positions 0, 2000, 5000 and ex 3200, the load goes on member
// 102 at 1.2 m. A load exactly on a position goes on the node. `moment` may be null; otherwise it
// is applied at the same place.
void yoke_single_load(GenServices& s, const YokeLoad& l, int base, const std::vector<int64_t>& pos,
                      const std::array<double, 3>* moment) {
    // Load case 0 becomes 2, which keeps clear of case 1, set for self-weight in yoke_finish.
    const int lc = l.load_case + 2;
    for (size_t i = 0; i < pos.size(); ++i) {
        const int at = base + static_cast<int>(i);
        if (pos[i] > l.ex && i > 0) {
            const double a = static_cast<double>(l.ex - pos[i - 1]) / 1000;
            gen_add_load(s, lc, LOAD_FGS, LOAD_ON_MEMBER, 1, at - 1, a, 0, l.fx, l.fy, l.fz);
            if (moment)
                gen_add_load(s, lc, LOAD_MGS, LOAD_ON_MEMBER, 1, at - 1, a, 0, (*moment)[0],
                             (*moment)[1], (*moment)[2]);
            return;
        }
        if (pos[i] == l.ex) {
            gen_add_load(s, lc, LOAD_FGK, LOAD_ON_NODE, 1, at, 0, 0, l.fx, l.fy, l.fz);
            if (moment)
                gen_add_load(s, lc, LOAD_MGK, LOAD_ON_NODE, 1, at, 0, 0, (*moment)[0], (*moment)[1],
                             (*moment)[2]);
            return;
        }
    }
}

// Last step of a generation, to be called once all records are written.
int yoke_finish(GenServices& s, const YokeParams& p, const std::string& title, int mode) {
    ListRecord list;
    if (dbm_get(CHAP_LIST, 1, &list) > 0) {
        set_field_text(list.title, sizeof list.title, title);
        list.stress_step_member = 0.1;
        list.stress_step_section = 4.0;
        dbm_put(CHAP_LIST, 1, &list);
    }
    for (int ic : {CHAP_KOSY, CHAP_GELE, CHAP_MATE, CHAP_QUER, CHAP_KNOT, CHAP_KOPP, CHAP_STAB,
                   CHAP_LAST, CHAP_STLB})
        dbm_sort(ic, "pack");
    imp_group_new(s, 0, p.type_name);
    imp_group_new(s, 1, gen_name("(-Z) oben"));
    imp_group_new(s, 2, gen_name("(+Z) unten"));
    imp_group_new(s, 3, gen_name("(-Y) links"));
    imp_group_new(s, 4, gen_name("(+Y) rechts"));
    imp_group_new(s, -1, "");
    // Only a full replacement sets self-weight case and site height; when adding, the header of
    // the existing position stays as it is.
    if (mode == IMPORT_REPLACE_ALL) {
        SystemRecord sys = s.header();
        sys.self_weight_lc = 1;
        sys.height_nn = p.site_height;
        s.set_header(sys);
    }
    imp_end(s);
    s.app_refresh();
    return mode;
}

}  // namespace rumo
