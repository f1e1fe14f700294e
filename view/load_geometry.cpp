// Load placement and self weight; see load_geometry.h.
#include "view/load_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "view/member_geometry.h"
#include "view/scene/scene_settings.h"

namespace rumo {
namespace {

// Tolerance of positions at the member end [m].
constexpr double kEndTolerance = 0.01;

void set_points(double pos[3][4], const double p0[3], const double p1[3]) {
    for (int c = 0; c < 3; ++c) {
        pos[c][0] = pos[c][2] = p0[c];
        pos[c][1] = pos[c][3] = p1[c];
    }
}

bool is_line_load(int type) {
    return (type >= LOAD_SLX && type <= LOAD_SGZ) || (type >= LOAD_MLX && type <= LOAD_TMP) ||
           (type >= LOAD_TMX && type <= LOAD_TMZ);
}

int place_on_member(const LastRecord& rec, int type, double values[3], double pos[3][4],
                    double* loaded) {
    StabRecord s;
    KnotRecord a, b;
    if (dbm_get(CHAP_STAB, rec.target, &s) < 1 || dbm_get(CHAP_KNOT, s.node_a, &a) < 1 ||
        dbm_get(CHAP_KNOT, s.node_b, &b) < 1 || scene_outside_group(s.grp))
        return -1;
    const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double pa[3] = {a.x, a.y, a.z};
    const double mid[3] = {a.x + d[0] / 2, a.y + d[1] / 2, a.z + d[2] / 2};
    set_points(pos, mid, mid);
    const double L = s.length;
    if (L < MEMBER_MIN_LENGTH) return -2;

    const bool imperfection = type >= LOAD_VKA && type <= LOAD_VSR;
    // A reference outside the eight kinds (a zeroed or foreign record) cannot be placed.
    const int r = imperfection ? 7 : rec.ref - 1;
    if (r < 0 || r >= LOAD_REF_COUNT) return -2;
    const double ref_lengths[LOAD_REF_COUNT] = {std::fabs(d[0]),
                                                std::fabs(d[1]),
                                                std::fabs(d[2]),
                                                std::hypot(d[1], d[2]),
                                                std::hypot(d[0], d[2]),
                                                std::hypot(d[0], d[1]),
                                                L,
                                                1.0};
    const double ref = ref_lengths[r];
    if (ref < MEMBER_MIN_LENGTH) return -2;
    double start = rec.a * L / ref;
    double e = 0;
    if (type >= LOAD_TLS && type <= LOAD_MGS) {
        if (start > L + kEndTolerance) return -2;
    } else if (is_line_load(type) || (type >= LOAD_SPX && type <= LOAD_SPZ)) {
        if (type >= LOAD_SPX && type <= LOAD_SPZ) {
            const double projected[3] = {std::hypot(d[1], d[2]), std::hypot(d[0], d[2]),
                                         std::hypot(d[0], d[1])};
            if (projected[type - LOAD_SPX] < MEMBER_MIN_LENGTH) return -2;
        }
        if (start + kEndTolerance > L) return -2;
        const double e0 = rec.b >= MEMBER_MIN_LENGTH ? rec.b * L / ref : L - start;
        e = std::min(L - start, e0);
        // A trapezoid cut at the member end keeps its slope.
        if (type != LOAD_TMP && e0 > 0) values[1] = values[0] + (values[1] - values[0]) * e / e0;
    } else if (imperfection) {
        start = 0;
        e = L;
        if (type == LOAD_VKR || type == LOAD_VSR)
            for (int k = 1; k <= 2; ++k)
                if (values[k] != 0) values[k] = L / values[k];
    } else {
        return -2;
    }
    double p0[3], p1[3];
    for (int c = 0; c < 3; ++c) {
        p0[c] = pa[c] + start * d[c] / L;
        p1[c] = p0[c] + e * d[c] / L;
    }
    set_points(pos, p0, p1);
    *loaded = e;
    return 0;
}

double section_area(const QuerRecord& q, bool at_end) {
    const int last = std::min(q.npro, SECTION_POSITIONS) - 1;
    if (last >= 1) {
        SectionValues v;
        if (TEQ_PRO_GetResultTqs(q.pro[at_end ? last : 0], 0, v) >= 0) return v.v[SV_AREA];
    }
    return q.Ax;
}

}  // namespace

int load_arrow_steps(double length) {
    const double metres = std::floor(std::max(length, 0.0));
    return static_cast<int>(std::clamp(metres, 2.0, static_cast<double>(LOAD_MAX_ARROW_STEPS)));
}

int gl_load_geometry(const LastRecord& rec, int type, double values[3], double pos[3][4],
                     double* loaded, double factor) {
    const double raw[3] = {rec.x, rec.y, rec.z};
    for (int k = 0; k < 3; ++k) values[k] = loadtype_value(type, k) != 0 ? raw[k] * factor : 0;
    *loaded = 0;
    for (int c = 0; c < 3; ++c) std::fill(pos[c], pos[c] + 4, 0.0);
    if (type < 0 || type >= LOAD_TYPE_COUNT) return -2;

    int placed = -2;
    if (rec.target_kind == LOAD_ON_NODE) {
        KnotRecord n;
        if (dbm_get(CHAP_KNOT, rec.target, &n) < 1 || scene_outside_group(n.grp)) return -1;
        const double p[3] = {n.x, n.y, n.z};
        set_points(pos, p, p);
        placed = type >= LOAD_TLK && type <= LOAD_MGK ? 0 : -2;
    } else if (rec.target_kind == LOAD_ON_MEMBER) {
        placed = place_on_member(rec, type, values, pos, loaded);
        if (placed == -1) return -1;
    } else {
        return -1;
    }
    if (placed < 0) return -2;
    if (values[0] == 0 && values[1] == 0 && values[2] == 0) return -2;
    return loadtype_value(type, LTV_CATEGORY_INDEX);
}

void load_category_lengths(const int factors[LOAD_CATEGORIES], double model_radius,
                           double out[LOAD_CATEGORIES]) {
    const double base = std::min(model_radius / 10, 1.0);
    for (int c = 0; c < LOAD_CATEGORIES; ++c) out[c] = factors[c] / 100.0 * base;
}

SelfWeight self_weight_collect() {
    SelfWeight w;
    const int members = dbm_mrec(CHAP_STAB);
    for (int nr = 1; nr <= members; ++nr) {
        StabRecord s;
        KnotRecord a, b;
        if (dbm_get(CHAP_STAB, nr, &s) < 1 || s.length < MEMBER_MIN_LENGTH) continue;
        const bool nodes =
            dbm_get(CHAP_KNOT, s.node_a, &a) > 0 && dbm_get(CHAP_KNOT, s.node_b, &b) > 0;
        const bool drawn = nodes && !scene_outside_group(s.grp);
        double acc = 0;
        const int n = std::clamp(s.nseg, 0, MAX_SEGMENTS);
        for (int i = 0; i < n && acc < s.length; ++i) {
            const double len =
                s.seg_len[i] <= 0 ? s.length - acc : std::min<double>(s.seg_len[i], s.length - acc);
            SelfWeightSegment g;
            g.member = nr;
            QuerRecord q;
            MateRecord m;
            if (s.seg_quer[i] > 0 && dbm_get(CHAP_QUER, s.seg_quer[i], &q) > 0 && q.material > 0 &&
                dbm_get(CHAP_MATE, q.material, &m) > 0) {
                g.q_a = section_area(q, false) * m.gamma / 10000;
                g.q_e = section_area(q, true) * m.gamma / 10000;
            }
            w.total += (g.q_a + g.q_e) / 2 * len;
            if (drawn && (g.q_a != 0 || g.q_e != 0)) {
                const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
                const double pa[3] = {a.x, a.y, a.z};
                for (int c = 0; c < 3; ++c) {
                    g.start[c] = pa[c] + acc * d[c] / s.length;
                    g.end[c] = pa[c] + (acc + len) * d[c] / s.length;
                }
                w.q_max = std::max({w.q_max, std::fabs(g.q_a), std::fabs(g.q_e)});
                w.drawn.push_back(g);
            }
            acc += len;
        }
    }
    return w;
}

}  // namespace rumo
