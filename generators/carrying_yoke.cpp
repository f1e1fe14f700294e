// The carrying-yoke generator.
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <set>

#include "generators/gen_texts.h"
#include "generators/gen_writers.h"
#include "generators/yoke_common.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// The working mask: outside every part (bits 0 to 3 set) except the parts listed.
GroupMask parts(std::initializer_list<int> in) {
    GroupMask m;
    for (int k = 0; k < 4; ++k) m.set_member(k, false);
    for (int k : in) m.set_member(k, true);
    return m;
}

// Millimetres of the catalogue (far below 2^53) as a double.
double mm(int64_t v) {
    return static_cast<double>(v);
}

enum Part { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };

// Refuses codes that name no section of the block; empty when all are there.
std::string missing_sections(const YokeBlock& b, int s1, int s2) {
    std::set<int> have;
    for (const YokeSectionLine& l : b.type->sections) have.insert(l.number);
    std::set<int> missing;
    const auto need = [&](int code) {
        if (code != 0 && !have.count(std::abs(code))) missing.insert(std::abs(code));
    };
    need(s1);
    need(s2);
    for (const YokeStation& st : b.stations) {
        need(st.top);
        need(st.bottom);
        if (std::abs(st.vertical) != 99) need(st.vertical);
    }
    std::string out;
    for (int n : missing) out += (out.empty() ? "" : ", ") + std::to_string(n);
    return out;
}

}  // namespace

int build_carrying_yoke(GenServices& s, const YokeInput& in) {
    if (!yoke_values_accepted(s, in)) return 0;
    const YokeParams& p = in.params;
    std::string error;
    const std::optional<YokeBlock> block = yoke_block(in, 9, 7, error);
    if (!block) {
        s.message(error);
        return 0;
    }
    const std::vector<int>& P = block->type->p;
    const std::vector<int>& Lv = block->length->values;
    const std::vector<YokeStation>& st = block->stations;
    const int last = static_cast<int>(st.size()) - 1;
    const int64_t L = Lv[0];
    const int s1 = Lv[1], s2 = Lv[2];
    for (const YokeStation& x : st)
        if (std::abs(x.vertical) > 99 || std::abs(x.top) >= 100 || std::abs(x.bottom) >= 100 ||
            x.vertical == -99) {
            s.message(gen_translate("Ein Querschnittscode einer Station ist ungültig."));
            return 0;
        }
    if (const std::string m = missing_sections(*block, s1, s2); !m.empty()) {
        s.message(format_c(
            gen_translate_format("Der Jochtyp %s nennt Querschnitte, die er nicht enthält: %s")
                .c_str(),
            block->type->name.c_str(), m.c_str()));
        return 0;
    }
    if (s1 <= 0 || s2 <= 0 || s1 >= 100 || s2 >= 100) {
        s.message(gen_translate("Die Gurtquerschnitte des Jochtyps sind ungültig."));
        return 0;
    }
    const YokeTable width = yoke_table(L, Lv[3], Lv[4], P[5], P[6]);
    const YokeTable height = yoke_table(L, Lv[5], Lv[6], P[7], P[8]);
    const auto [xa, xb] = yoke_bearings(L, p.ex_left, p.ex_right);
    if (xa < 0 || xb > block->last) {
        s.message(gen_translate("Die Lager liegen nicht auf dem Joch."));
        return 0;
    }
    // The positions: every station and each bearing inside a segment.
    std::vector<int64_t> planned;
    {
        int64_t at = 0;
        for (int k = 0; k <= last; ++k) {
            planned.push_back(at);
            if (k == last) break;
            for (const auto& b : yoke_bearings_inside(at, st[static_cast<size_t>(k)].dx, xa, xb))
                planned.push_back(b.first);
            at += st[static_cast<size_t>(k)].dx;
        }
    }
    if (planned.size() > 100) {
        s.message(gen_translate("Das Joch hätte mehr als 100 Querschnittspositionen."));
        return 0;
    }
    if (const std::string refused = yoke_loads_refused(in.loads, block->last); !refused.empty()) {
        s.message(refused);
        return 0;
    }

    ObjectCounts need{};
    need[CHAP_GELE] = 8;
    need[CHAP_MATE] = 1;
    need[CHAP_QUER] = 4 * static_cast<int>(block->type->sections.size()) + 2;
    need[CHAP_KNOT] = 4 * static_cast<int>(planned.size());
    need[CHAP_STAB] = 4 * static_cast<int>(planned.size() - 1);
    for (const YokeStation& x : st) {
        for (int code : {x.top, x.bottom}) {
            need[CHAP_KNOT] += code > 0 ? 2 : code < 0 ? 4 : 0;
            need[CHAP_STAB] += code > 0 ? 1 : code < 0 ? 2 : 0;
            need[CHAP_KOPP] += code > 0 ? 2 : code < 0 ? 4 : 0;
        }
        const int v = x.vertical;
        need[CHAP_KNOT] += v == 99 || v == 0 ? 0 : v > 0 ? 4 : 8;
        need[CHAP_STAB] += v == 99 || v == 0 ? 0 : v > 0 ? 2 : 4;
        need[CHAP_KOPP] += v == 0 ? 0 : v == 99 ? 2 : v > 0 ? 4 : 8;
    }
    need[CHAP_STLB] = YOKE_LOAD_CASES;
    const int asked = imp_ask_mode(s, SYS_SPACE_FRAME, 1, need);
    if (asked == IMPORT_CANCELLED) return 0;
    const int mode = std::abs(asked);

    yoke_supports(s, p);
    MateRecord mat = in.material;
    mat.nr = imp_map_number(s, CHAP_MATE, 1);
    if (mat.nr > 0) dbm_put(CHAP_MATE, mat.nr, &mat);
    const int material = mat.nr;

    // Catalogue pass 1: the sections of the type.
    for (const YokeSectionLine& l : block->type->sections)
        yoke_put_section(s, l.number, l.name, material, 0, 0);
    // Pass 2: the side sections turned upright, profiles with their mirrored copies.
    const double half_pi = 2 * std::atan(1.0);
    const double pi = 4 * std::atan(1.0);
    const auto name_of = [&s](int nr) {
        const QuerRecord q = yoke_get_section(s, nr);
        return std::string(field_text(q.name, sizeof q.name));
    };
    for (const YokeStation& x : st) {
        const int v = std::abs(x.vertical);
        if (v == 0 || v >= 99) continue;
        const std::string name = name_of(v);
        yoke_put_section(s, v, name, material, 0, half_pi);
        if (!yoke_is_plate(name)) {
            yoke_put_section(s, v + 100, name, material, MIRROR_AT_Z, half_pi);
            yoke_put_section(s, v + 200, name, material, MIRROR_AT_Y, half_pi);
            yoke_put_section(s, v + 300, name, material, MIRROR_AT_Y | MIRROR_AT_Z, half_pi);
        }
    }
    // Chord sections.
    const std::string top_chord = name_of(s1), bottom_chord = name_of(s2);
    yoke_put_section(s, s1, top_chord, material, 0, half_pi);
    yoke_put_section(s, s1 + 100, top_chord, material, MIRROR_AT_Z, -half_pi);
    yoke_put_section(s, s2, bottom_chord, material, MIRROR_AT_Z, half_pi);
    yoke_put_section(s, s2 + 100, bottom_chord, material, 0, -half_pi);
    s.sections_update();
    const std::array<double, 4> c1 = yoke_section_values(s, s1 + 100);
    const std::array<double, 4> c2 = yoke_section_values(s, s2 + 100);
    const double D1 = c1[0], E1 = c1[2], F1 = c1[3];
    const double G2 = c2[0], H2 = c2[2], I2 = c2[3];
    const double zt = -P[8] / 2000.0;

    const std::string plate_top = gen_name("Blech o"), plate_bottom = gen_name("Blech u"),
                      side = gen_name("Blech v");
    const std::string chord_names[4] = {gen_name("Gurt 1"), gen_name("Gurt 2"), gen_name("Gurt 3"),
                                        gen_name("Gurt 4")};
    const GroupMask top = parts({TOP}), bottom = parts({BOTTOM}), left = parts({LEFT}),
                    right = parts({RIGHT});

    std::vector<int64_t> pos;
    int j = 0;
    // Chord nodes at a position s [mm] with the box's width and height there.
    const auto chord_nodes = [&](int64_t at, int support) {
        const double x = mm(at) / 1000;
        const double yh = mm(yoke_interpolate(width, at).value) / 2000;
        const double h = mm(yoke_interpolate(height, at).value) / 1000;
        const int sup = support;
        gen_add_node(s, j + 100, 0, sup ? sup : 0, x, D1 - yh, zt - E1);
        gen_add_node(s, j + 200, 0, sup ? sup + 1 : 0, x, yh - D1, zt - E1);
        gen_add_node(s, j + 300, 0, sup ? sup + 2 : 0, x, G2 - yh, zt + h - I2);
        gen_add_node(s, j + 400, 0, sup ? sup + 3 : 0, x, yh - G2, zt + h - I2);
        pos.push_back(at);
    };
    const auto chord_members = [&] {
        gen_add_member(s, j + 100, j + 100, j + 101, 0, 0, parts({TOP, LEFT}), s1, 0, 0,
                       chord_names[0]);
        gen_add_member(s, j + 200, j + 200, j + 201, 0, 0, parts({TOP, RIGHT}), s1 + 100, 0, 0,
                       chord_names[1]);
        gen_add_member(s, j + 300, j + 300, j + 301, 0, 0, parts({BOTTOM, LEFT}), s2, 0, 0,
                       chord_names[2]);
        gen_add_member(s, j + 400, j + 400, j + 401, 0, 0, parts({BOTTOM, RIGHT}), s2 + 100, 0, 0,
                       chord_names[3]);
        ++j;
    };
    // A plate across at x with its two nodes, member and couplings to the chords c and c + 100.
    const auto plate = [&](int first, double x, double yh, double z, int section, double rotation,
                           int chord, int coupling, const GroupMask& mask,
                           const std::string& name) {
        gen_add_node(s, first, 0, 0, x, -yh, z);
        gen_add_node(s, first + 100, 0, 0, x, yh, z);
        gen_add_member(s, first, first, first + 100, 0, 0, mask, section, 0, rotation, name);
        gen_add_coupling(s, coupling, chord, first, 0, 0, mask, "");
        gen_add_coupling(s, coupling + 100, chord + 100, first + 100, 0, 0, mask, "");
    };
    // A side member from z1 to z2 at (x, y) between chord c (top) and c + 200 (bottom).
    const auto side_member = [&](int first, double x, double y, double z1, double z2, int section,
                                 double rotation, int chord, int coupling, const GroupMask& mask) {
        gen_add_node(s, first, 0, 0, x, y, z1);
        gen_add_node(s, first + 100, 0, 0, x, y, z2);
        gen_add_member(s, first, first, first + 100, 0, 0, mask, section, 0, rotation, side);
        gen_add_coupling(s, coupling, chord, first, 0, 0, mask, "");
        gen_add_coupling(s, coupling + 200, chord + 200, first + 100, 0, 0, mask, "");
    };

    int64_t at = 0;
    for (int k = 0; k <= last; ++k) {
        const YokeStation& x = st[static_cast<size_t>(k)];
        const double xm = mm(at) / 1000;
        const YokeInterpolated w = yoke_interpolate(width, at);
        const YokeInterpolated hh = yoke_interpolate(height, at);
        const double aW = std::atan2(mm(w.vb - w.va) / 2, mm(w.xb - w.xa));
        const double aH = std::atan2(mm(hh.vb - hh.va), mm(hh.xb - hh.xa));
        const double yh = mm(w.value) / 2000, h = mm(hh.value) / 1000;

        if (x.top > 0) {
            const auto e = yoke_section_values(s, x.top);
            plate(j + 500, xm, yh, zt - e[2], x.top, 0, j + 100, j + 100, top, plate_top);
        } else if (x.top < 0) {
            const auto e = yoke_section_values(s, -x.top);
            const double zo = zt - e[2], q = e[0];
            plate(j + 500, xm + q, yh, zo, -x.top, 0, j + 100, j + 100, top, plate_top);
            plate(j + 2500, xm - q, yh, zo, -x.top, 0, j + 100, j + 2100, top, plate_top);
        }
        if (x.bottom > 0) {
            const auto e = yoke_section_values(s, x.bottom);
            plate(j + 700, xm, yh, zt + h + e[2], x.bottom, pi - aH, j + 300, j + 300, bottom,
                  plate_bottom);
        } else if (x.bottom < 0) {
            const auto e = yoke_section_values(s, -x.bottom);
            const double zu = zt + h + e[2], q = e[0];
            plate(j + 700, xm + q, yh, zu, -x.bottom, 0, j + 300, j + 300, bottom, plate_bottom);
            plate(j + 2700, xm - q, yh, zu, -x.bottom, 0, j + 300, j + 2300, bottom, plate_bottom);
        }
        const int v = x.vertical;
        if (v == 99) {
            gen_add_coupling(s, j + 500, j + 100, j + 300, 0, 0, left, "");
            gen_add_coupling(s, j + 600, j + 200, j + 400, 0, 0, right, "");
        } else if (v != 0) {
            const int sec = std::abs(v);
            const auto e = yoke_section_values(s, sec);
            const bool profile = !yoke_is_plate(name_of(sec));
            const double yv = yh + e[1];
            const double z1 = zt + F1 - E1, z2 = zt + h - I2 + H2;
            if (v > 0) {
                int n = v + (profile && k < last / 2 ? 100 : 0);
                side_member(j + 900, xm, -yv, z1, z2, n, -aW, j + 100, j + 500, left);
                if (profile) n += 200;
                side_member(j + 1100, xm, yv, z1, z2, n, aW, j + 200, j + 600, right);
            } else {
                const double q = -e[1];
                const int step = profile ? 100 : 0;
                side_member(j + 900, xm + q, -yv, z1, z2, sec, -aW, j + 100, j + 500, left);
                side_member(j + 2900, xm - q, -yv, z1, z2, sec + step, -aW, j + 100, j + 2500,
                            left);
                side_member(j + 1100, xm + q, yv, z1, z2, sec + 2 * step, aW, j + 200, j + 600,
                            right);
                side_member(j + 3100, xm - q, yv, z1, z2, sec + 3 * step, aW, j + 200, j + 2600,
                            right);
            }
        }
        chord_nodes(at, yoke_support_base(at, xa, xb));
        if (k == last) break;
        chord_members();
        // Both bearings are inserted when they fall into one segment, so the yoke keeps its two
        // bearing lines.
        for (const auto& [xbear, base] : yoke_bearings_inside(at, x.dx, xa, xb)) {
            chord_nodes(xbear, base);
            chord_members();
        }
        at += x.dx;
    }
    const int nJ = j;

    // Loads.
    imp_map_number(s, CHAP_STLB, 1);
    YokeFlags flags{};
    flags[0] = 1;
    const auto line = [&s](int lc, int type, int member, double value) {
        gen_add_load(s, lc, type, LOAD_ON_MEMBER, 7, member, 0, 0, value, value, 0);
    };
    if (gen_value_present(p.snow_line_load)) {
        flags[2] = 1;
        for (int i = 0; i < nJ; ++i) {
            line(3, LOAD_SGZ, i + 100, p.snow_line_load / 2);
            line(3, LOAD_SGZ, i + 200, p.snow_line_load / 2);
        }
    }
    if (gen_value_present(p.wind_line_load_1)) {
        flags[3] = flags[4] = 1;
        const double w = p.wind_line_load_1 / 2;
        for (int i = 0; i < nJ; ++i) {
            line(4, LOAD_SLY, i + 100, w);
            line(4, LOAD_SLY, i + 300, w);
            line(5, LOAD_SLY, i + 200, -w);
            line(5, LOAD_SLY, i + 400, -w);
        }
    }
    if (gen_value_present(p.wind_line_load_2)) {
        flags[3] = flags[4] = 1;
        const double w = p.wind_line_load_2 / 2;
        for (int i = 0; i < nJ; ++i) {
            line(4, LOAD_SLY, i + 200, w);
            line(4, LOAD_SLY, i + 400, w);
            line(5, LOAD_SLY, i + 100, -w);
            line(5, LOAD_SLY, i + 300, -w);
        }
    }
    for (const YokeLoad& l : in.loads) {
        flags[static_cast<size_t>(l.load_case + 1)] = 1;
        yoke_single_load(s, l, (l.point + 1) * 100, pos, nullptr);
    }
    gen_yoke_load_cases(s, p, flags);
    return yoke_finish(
        s, p, format_c("QBN Tragjoch %s (%s mm)", p.type_name.c_str(), p.length_text.c_str()),
        mode);
}

}  // namespace rumo
