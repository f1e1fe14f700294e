// The catching-yoke generator.
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <set>

#include "generators/gen_texts.h"
#include "generators/gen_writers.h"
#include "generators/yoke_common.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "store/section_link.h"

namespace rumo {

namespace {

enum Part { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };

GroupMask parts(std::initializer_list<int> in) {
    GroupMask m;
    for (int k = 0; k < 4; ++k) m.set_member(k, false);
    for (int k : in) m.set_member(k, true);
    return m;
}

double mm(int64_t v) {
    return static_cast<double>(v);
}

// Builds the strengthened section from the girder's section object `girder` (record g+100):
// with a plate between the flange tips (IPE) or as the profile twice. A new object; -1 when the
// girder has no lines.
int strengthened_object(int girder, const QuerRecord& g100, const SectionValues& values, bool ipe) {
    const int n = TEQ_PRO_GetnWLine(girder);
    if (n <= 0) return -1;
    const int object = TEQ_PRO_Create();
    TEQ_PRO_Init(object, 0);
    WLine line;
    double ymin = 0, ymax = 0, zmin = 0, zmax = 0;
    for (int i = 0; i < n; ++i) {
        TEQ_PRO_GetWLine(girder, i, line);
        if (i == 0) {
            ymin = ymax = line.y1;
            zmin = zmax = line.z1;
        }
        ymin = std::min({ymin, line.y1, line.y2});
        ymax = std::max({ymax, line.y1, line.y2});
        zmin = std::min({zmin, line.z1, line.z2});
        zmax = std::max({zmax, line.z1, line.z2});
        TEQ_PRO_AddWLine(object, line);
    }
    line.t1 = line.t2 = 0;
    line.r_left1 = line.r_left2 = line.r_right1 = line.r_right2 = 0;
    const auto add = [&](int kind, double y1, double z1, double y2, double z2, double t) {
        line.kind = static_cast<int8_t>(kind);
        line.y1 = y1;
        line.z1 = z1;
        line.y2 = y2;
        line.z2 = z2;
        line.t1 = line.t2 = t;
        TEQ_PRO_AddWLine(object, line);
    };
    if (ipe) {
        const double c0 = values.v[SV_YMIN], c2 = values.v[SV_ZMIN], c3 = values.v[SV_ZMAX];
        const double t = 0.5;
        const double yp = c0 - t - 0.01;
        add(1, ymin, zmin, yp, c2 + t, 0);
        add(1, ymin, zmax, yp, c3 - t, 0);
        add(0, yp, c2 + t, yp, c3 - t, 2 * t);
    } else {
        const double d = g100.hy + 0.01;
        add(1, ymin, zmin, ymax - d, zmin, 0);
        add(1, ymin, zmax, ymax - d, zmax, 0);
        for (int i = 0; i < n; ++i) {
            TEQ_PRO_GetWLine(girder, i, line);
            line.y1 -= d;
            line.y2 -= d;
            TEQ_PRO_AddWLine(object, line);
        }
    }
    return object;
}

}  // namespace

std::string yoke_strengthened_name(const std::string& girder) {
    const std::string suffix = utf8_to_cp1252(gen_translate(" verstärkt")).substr(0, 31);
    const size_t room = 31 - suffix.size();
    return girder.substr(0, std::min(girder.size(), room)) + suffix;
}

int build_catching_yoke(GenServices& s, const YokeInput& in) {
    if (!yoke_values_accepted(s, in)) return 0;
    const YokeParams& p = in.params;
    std::string error;
    const std::optional<YokeBlock> block = yoke_block(in, 7, 5, error);
    if (!block) {
        s.message(error);
        return 0;
    }
    const std::vector<int>& P = block->type->p;
    const std::vector<int>& Lv = block->length->values;
    std::vector<YokeStation> st = block->stations;
    const int64_t L = Lv[0];
    const int g = Lv[1];
    std::set<int> have;
    std::string girder_name;
    for (const YokeSectionLine& l : block->type->sections) {
        have.insert(l.number);
        if (l.number == g) girder_name = l.name;
    }
    bool codes_ok = g > 0 && g < 100 && have.count(g);
    for (YokeStation& x : st) {
        x.top = std::abs(x.top);
        x.bottom = std::abs(x.bottom);
        for (int code : {x.top, x.bottom})
            codes_ok = codes_ok && (code == 0 || (code < 100 && have.count(code)));
    }
    if (!codes_ok) {
        s.message(format_c(
            gen_translate_format("Der Jochtyp %s nennt Querschnitte, die er nicht enthält.")
                .c_str(),
            block->type->name.c_str()));
        return 0;
    }
    const bool ipe = girder_name.find("IPE") != std::string::npos;
    int n = static_cast<int>(st.size()) - 1;
    // An IPE girder is strengthened over the last 700 mm too: a station 700 mm before the end,
    // unless the last segment is too short to take it.
    if (ipe && st[static_cast<size_t>(n - 1)].dx > 700) {
        st[static_cast<size_t>(n - 1)].dx -= 700;
        YokeStation last = st[static_cast<size_t>(n)];
        st[static_cast<size_t>(n)] = {700, 0, 0, 0};
        last.dx = 0;
        st.push_back(last);
        ++n;
    }
    const YokeTable distance = yoke_table(L, Lv[3], Lv[4], P[5], P[6]);
    const auto [xa, xb] = yoke_bearings(L, p.ex_left, p.ex_right);
    if (xa < 0 || xb > block->last) {
        s.message(gen_translate("Die Lager liegen nicht auf dem Joch."));
        return 0;
    }
    // Positions: stations, the transitions and the bearings inside segments.
    size_t positions = st.size() + 1;
    {
        int64_t at = 0;
        for (int k = 0; k < n; ++k) {
            positions += yoke_bearings_inside(at, st[static_cast<size_t>(k)].dx, xa, xb).size();
            at += st[static_cast<size_t>(k)].dx;
        }
        if (n >= 2) ++positions;
    }
    if (positions > 100) {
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
    need[CHAP_QUER] = static_cast<int>(block->type->sections.size()) + 3;
    need[CHAP_KNOT] = 2 * static_cast<int>(positions) + 4 * static_cast<int>(st.size());
    need[CHAP_STAB] = 2 * static_cast<int>(positions) + 2 * static_cast<int>(st.size());
    need[CHAP_KOPP] = 4 * static_cast<int>(st.size()) + 4;
    need[CHAP_STLB] = YOKE_LOAD_CASES;
    const int asked = imp_ask_mode(s, SYS_SPACE_FRAME, 1, need);
    if (asked == IMPORT_CANCELLED) return 0;
    const int mode = std::abs(asked);

    yoke_supports(s, p);
    MateRecord mat = in.material;
    mat.nr = imp_map_number(s, CHAP_MATE, 1);
    if (mat.nr > 0) dbm_put(CHAP_MATE, mat.nr, &mat);
    const int material = mat.nr;
    for (const YokeSectionLine& l : block->type->sections)
        yoke_put_section(s, l.number, l.name, material, 0, 0);

    // Girder sections, and the strengthened one built from the girder's lines as the refresh of
    // this call made them (never from a handle kept from earlier).
    yoke_put_section(s, g, girder_name, material, MIRROR_AT_Z, 0);
    yoke_put_section(s, g + 100, girder_name, material, 0, 0);
    s.sections_update();
    const QuerRecord g100 = yoke_get_section(s, g + 100);
    const std::array<double, 4> e100 = yoke_section_values(s, g + 100);
    SectionValues values;
    if (g100.pro[0] >= 0) TEQ_PRO_GetResultTqs(g100.pro[0], 0, values);
    const int object = g100.pro[0] >= 0 ? strengthened_object(g100.pro[0], g100, values, ipe) : -1;
    const std::string strong = yoke_strengthened_name(girder_name);
    if (object >= 0) {
        TEQ_DB_DeleteProject(g_section_db.project, "\\" + strong);
        TEQ_DB_AddProject(g_section_db.project, "\\" + strong, object);
        TEQ_PRO_Delete(object);
    }
    yoke_put_section(s, g + 200, strong, material, MIRROR_AT_Z, 0);
    yoke_put_section(s, g + 300, strong, material, 0, 0);
    s.sections_update();
    const double G0 = yoke_section_values(s, g + 300)[0] + (ipe ? 0.01 : 0);
    const double S0 = e100[0], S2 = e100[2], S3 = e100[3];
    const double pi = 4 * std::atan(1.0);

    const std::string plate_top = gen_name("Blech o"), plate_bottom = gen_name("Blech u");
    const std::string girder1 = gen_name("Träger 1"), girder2 = gen_name("Träger 2");
    const GroupMask top = parts({TOP}), bottom = parts({BOTTOM});

    std::vector<int64_t> pos;
    int j = 0;
    double offset = S0;
    int add = 0;
    const auto girder_nodes = [&](int64_t at, int support) {
        const double x = mm(at) / 1000;
        const double yh = mm(yoke_interpolate(distance, at).value) / 2000;
        gen_add_node(s, j + 100, 0, support, x, offset - yh, 0);
        gen_add_node(s, j + 200, 0, support ? support + 1 : 0, x, yh - offset, 0);
    };
    const auto couple_on = [&] {
        gen_add_coupling(s, j + 500, j + 100, j + 101, 0, 0, parts({TOP, LEFT}), "");
        gen_add_coupling(s, j + 600, j + 200, j + 201, 0, 0, parts({TOP, RIGHT}), "");
    };
    const auto girder_members = [&] {
        gen_add_member(s, j + 100, j + 100, j + 101, 0, 0, parts({TOP, LEFT}), g + add, 0, 0,
                       girder1);
        gen_add_member(s, j + 200, j + 200, j + 201, 0, 0, parts({TOP, RIGHT}), g + 100 + add, 0, 0,
                       girder2);
        ++j;
    };
    const auto strengthen = [&] {
        offset = G0;
        add = 200;
    };

    int64_t at = 0;
    for (int k = 0; k <= n; ++k) {
        const YokeStation& x = st[static_cast<size_t>(k)];
        const double xm = mm(at) / 1000;
        const double yh = mm(yoke_interpolate(distance, at).value) / 2000;
        double zo = 0;
        if (x.top > 0) {
            const auto e = yoke_section_values(s, x.top);
            // A plate less than half as deep as the girder lies on the girder's top.
            if ((S3 - S2) * 50 > (e[3] - e[2]) * 100) zo = S2 - e[2];
            gen_add_node(s, j + 500, 0, 0, xm, -yh, zo);
            gen_add_node(s, j + 600, 0, 0, xm, yh, zo);
            gen_add_member(s, j + 500, j + 500, j + 600, 0, 0, top, x.top, 0, 0, plate_top);
            gen_add_coupling(s, j + 100, j + 100, j + 500, 0, 0, top, "");
            gen_add_coupling(s, j + 200, j + 200, j + 600, 0, 0, top, "");
        }
        if (x.bottom > 0 && zo != 0) {
            const auto e = yoke_section_values(s, x.bottom);
            const double zu = e[2] + S3;
            gen_add_node(s, j + 700, 0, 0, xm, -yh, zu);
            gen_add_node(s, j + 800, 0, 0, xm, yh, zu);
            gen_add_member(s, j + 700, j + 700, j + 800, 0, 0, bottom, x.bottom, 0, pi,
                           plate_bottom);
            gen_add_coupling(s, j + 300, j + 100, j + 700, 0, 0, bottom, "");
            gen_add_coupling(s, j + 400, j + 200, j + 800, 0, 0, bottom, "");
        }
        if (ipe && (k < 2 || k == n)) {
            strengthen();
        } else {
            offset = S0;
            add = 0;
        }
        girder_nodes(at, yoke_support_base(at, xa, xb));
        if ((k == 1 && !ipe) || (k == n - 1 && ipe)) {
            couple_on();
            strengthen();
            pos.push_back(at);
            ++j;
            girder_nodes(at, 0);
        }
        pos.push_back(at);
        if (k == n) break;
        girder_members();
        for (const auto& [xbear, base] : yoke_bearings_inside(at, x.dx, xa, xb)) {
            girder_nodes(xbear, base);
            pos.push_back(xbear);
            girder_members();
        }
        at += x.dx;
        if (k == 1 && n >= 2) {
            couple_on();
            girder_nodes(at, 0);
            pos.push_back(at);
            ++j;
        }
    }
    const int nJ = j;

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
        for (int i = 0; i < nJ; ++i) {
            line(4, LOAD_SLY, i + 100, p.wind_line_load_1);
            line(5, LOAD_SLY, i + 200, -p.wind_line_load_1);
        }
    }
    if (gen_value_present(p.wind_line_load_2)) {
        flags[3] = flags[4] = 1;
        for (int i = 0; i < nJ; ++i) {
            line(4, LOAD_SLY, i + 200, p.wind_line_load_2);
            line(5, LOAD_SLY, i + 100, -p.wind_line_load_2);
        }
    }
    for (const YokeLoad& l : in.loads) {
        flags[static_cast<size_t>(l.load_case + 1)] = 1;
        const double e = (l.point <= 1 ? -1.0 : 1.0) * l.ez / 1000;
        const std::array<double, 3> moment = {-l.fy * e, l.fx * e, 0};
        yoke_single_load(s, l, (l.point % 2 + 1) * 100, pos, l.ez != 0 ? &moment : nullptr);
    }
    gen_yoke_load_cases(s, p, flags);
    return yoke_finish(
        s, p, format_c("QBN Abfangjoch %s (%s mm)", p.type_name.c_str(), p.length_text.c_str()),
        mode);
}

}  // namespace rumo
