// Load preparation: normalising, clipping and indexing the loads.
#include "engine/load_prep.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/calc_state.h"
#include "engine/matrix.h"
#include "engine/run_messages.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo {

namespace {

constexpr double kMinLength = 0.001;
constexpr double kPointBehindEnd = 1.5e-5;  // a point load at the member end sits this far inside
constexpr double kPointWidth = 1e-5;
constexpr double kBeyondEnd = 0.01;  // how far a load may start beyond the member end
constexpr double kSignificant = 1e-5;
constexpr double kClipTolerance = 1e-6;  // a line load reaching this far past the end is clipped

// What the loads of one target need to know of it.
struct Target {
    int kind = 0, nr = 0;
    bool valid = false;
    // Node: its support type and coordinate-system matrix.
    bool supported = false;
    GeleRecord support;
    bool local = false;
    double kosy_rot[9] = {};
    // Member: the length, the reference lengths by reference kind 1..8 (index 0 unused) and the
    // member frame (rows: member axes in global components).
    double length = 0;
    double ref_len[9] = {};
    double frame[9] = {};
};

Target read_target(int kind, int nr) {
    Target t;
    t.kind = kind;
    t.nr = nr;
    if (nr <= 0) return t;
    if (kind == LOAD_ON_NODE) {
        KnotRecord k;
        if (!dbm_get(CHAP_KNOT, nr, &k)) return t;
        t.valid = true;
        t.supported = k.support > 0 && dbm_get(CHAP_GELE, k.support, &t.support);
        KosyRecord c;
        if (k.kosy > 0 && dbm_get(CHAP_KOSY, k.kosy, &c)) {
            t.local = true;
            std::copy(std::begin(c.rot), std::end(c.rot), t.kosy_rot);
        }
    } else if (kind == LOAD_ON_MEMBER) {
        StabRecord s;
        KnotRecord a, b;
        if (!dbm_get(CHAP_STAB, nr, &s) || !dbm_get(CHAP_KNOT, s.node_a, &a) ||
            !dbm_get(CHAP_KNOT, s.node_b, &b))
            return t;
        t.valid = true;
        const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        t.length = s.length;
        t.ref_len[1] = std::fabs(dx);
        t.ref_len[2] = std::fabs(dy);
        t.ref_len[3] = std::fabs(dz);
        t.ref_len[4] = std::sqrt(dy * dy + dz * dz);
        t.ref_len[5] = std::sqrt(dx * dx + dz * dz);
        t.ref_len[6] = std::sqrt(dx * dx + dy * dy);
        t.ref_len[7] = s.length;
        t.ref_len[8] = 1;
        mat_rotation(s.phi_x, s.phi_y, s.phi_z, t.frame);
    }
    return t;
}

// The reference length of the load's reference kind; 0 (unusable) outside 1..8.
double reference_length(const Target& t, int ref) {
    return ref >= 1 && ref <= 8 ? t.ref_len[ref] : 0.0;
}

bool node_load(LastRecord& l, const Target& t) {
    const int type = l.type;
    if (type < LOAD_TLK || type > LOAD_MGK) return true;  // no components: removed afterwards
    const int block = type % 2 == 1 ? 0 : 3;
    const double v[3] = {l.x, l.y, l.z};
    double* c = l.comp;
    if (type <= LOAD_RLK) {
        if (!t.supported) return false;
        for (int k = 0; k < 3; ++k) c[block + k] = std::fabs(t.support.spring[block + k]) * v[k];
    } else {
        for (int k = 0; k < 3; ++k) c[block + k] = v[k];
    }
    // Components in the node's coordinate system turn into global ones.
    if (type <= LOAD_MLK && t.local) mat_transform_vec3(c, t.kosy_rot, 6, +1);
    return true;
}

bool point_load(LastRecord& l, const Target& t) {
    const double len = t.length;
    const double tr = reference_length(t, l.ref);
    if (!(tr >= kMinLength)) return false;
    const double x = l.a * len / tr;
    if (!(x <= len + kBeyondEnd)) return false;
    l.pos_start = std::clamp(x, 0.0, len - kPointBehindEnd);
    l.pos_end = l.pos_start + kPointWidth;
    const int block = l.type % 2 == 1 ? 0 : 3;
    const double v[3] = {l.x, l.y, l.z};
    for (int k = 0; k < 3; ++k) l.comp[block + k] = v[k];
    if (l.type == LOAD_FGS || l.type == LOAD_MGS) mat_transform_vec3(l.comp, t.frame, 6, +1);
    return true;
}

// What the preparation changed or removed without being asked, for its warnings.
struct Tally {
    int without_target = 0, without_case = 0, unplaceable = 0, zero = 0, clipped = 0;
};

bool distributed_load(LastRecord& l, const Target& t, Tally& tally) {
    const int type = l.type;
    const double len = t.length;
    const double tr = reference_length(t, l.ref);
    if (!(tr >= kMinLength)) return false;
    const double xa = l.a * len / tr;
    double lb = l.b * len / tr;
    if (!(xa + kBeyondEnd <= len)) return false;
    if (!(lb >= kMinLength)) lb = len - xa;  // b = 0: up to the member end
    const double run = std::min(lb, len - xa);
    if (lb - run > kClipTolerance) ++tally.clipped;
    l.a = tr * xa / len;
    l.b = tr * run / len;
    l.pos_start = xa;
    l.pos_end = xa + run;
    if (type != LOAD_TMP) l.y = l.x + (l.y - l.x) * run / lb;  // the value at the clipped end
    const double slope = (l.y - l.x) / run;
    const double i0 = l.x - xa * slope;
    double* c = l.comp;
    if (type >= LOAD_SLX && type <= LOAD_SLZ) {
        c[type - LOAD_SLX] = i0;
        c[type - LOAD_SLX + 3] = slope;
    } else if (type >= LOAD_SGX && type <= LOAD_SGZ) {
        c[type - LOAD_SGX] = i0;
        c[type - LOAD_SGX + 3] = slope;
        mat_transform_vec3(c, t.frame, 6, +1);
    } else if (type >= LOAD_SPX && type <= LOAD_SPZ) {
        // Given per metre of the projection: per metre of the member it is smaller by f.
        const double f = t.ref_len[4 + type - LOAD_SPX] / len;
        const double k = (l.y - l.x) * f / run;
        c[type - LOAD_SPX] = l.x * f - xa * k;
        c[type - LOAD_SPX + 3] = k;
        mat_transform_vec3(c, t.frame, 6, +1);
    } else if (type >= LOAD_MLX && type <= LOAD_MLZ) {
        c[type - LOAD_MLX] = i0;
        c[type - LOAD_MLX + 3] = slope;
    } else if (type == LOAD_TMP) {
        c[0] = l.x;
        c[1] = l.y;
        c[2] = l.z;
    } else {  // LOAD_TMX .. LOAD_TMZ
        c[type - LOAD_TMX] = i0;
        c[type - LOAD_TMX + 3] = slope;
    }
    return true;
}

void imperfection(LastRecord& l, const Target& t) {
    const double len = t.length;
    l.pos_start = 0;
    l.pos_end = len;
    double* c = l.comp;
    switch (l.type) {
        case LOAD_VKA:
            c[1] = -4 * l.y / len;
            c[2] = -4 * l.z / len;
            break;
        case LOAD_VKR:
            if (l.y != 0) c[1] = -4 / l.y;
            if (l.z != 0) c[2] = -4 / l.z;
            break;
        case LOAD_VSA:
            c[1] = -l.y / len;
            c[2] = -l.z / len;
            break;
        default:  // LOAD_VSR
            if (l.y != 0) c[1] = -1 / l.y;
            if (l.z != 0) c[2] = -1 / l.z;
            break;
    }
}

bool member_load(LastRecord& l, const Target& t, Tally& tally) {
    const int type = l.type;
    if (type >= LOAD_TLS && type <= LOAD_MGS) return point_load(l, t);
    if ((type >= LOAD_SLX && type <= LOAD_TMP) || (type >= LOAD_TMX && type <= LOAD_TMZ))
        return distributed_load(l, t, tally);
    if (type >= LOAD_VKA && type <= LOAD_VSR) imperfection(l, t);
    return true;  // the self-weight entry and unknown types get no components
}

// Removes the components that the system type does not carry.
void drop_inactive(LastRecord& l, int sys_type) {
    if (sys_type != SYS_PLANE_FRAME && sys_type != SYS_GRILLAGE) return;
    const bool plane = sys_type == SYS_PLANE_FRAME;
    const int type = l.type;
    double* c = l.comp;
    if (type >= LOAD_TLK && type <= LOAD_MGS) {
        c[1] = 0;
        c[5] = 0;
        if (plane)
            c[3] = 0;
        else
            c[0] = 0;
    } else if (type >= LOAD_MLX && type <= LOAD_MLZ) {
        c[2] = 0;
        c[5] = 0;
        if (plane) c[0] = c[3] = 0;
    } else if ((type >= LOAD_SLX && type <= LOAD_SPZ) || type == LOAD_TMP ||
               (type >= LOAD_TMX && type <= LOAD_TMZ)) {
        c[1] = 0;
        c[4] = 0;
        if (!plane) c[0] = c[3] = 0;
    } else if (type >= LOAD_VKA && type <= LOAD_VSR) {
        c[1] = 0;
        if (!plane) c[2] = 0;
    }
}

// A temperature difference across a constant section needs the section's height in that
// direction; ends the worker when a section the load covers has none. Haunched sections take
// their heights from the section library and are checked by the element.
void check_temperature_heights(const LastRecord& l) {
    if (l.type != LOAD_TMP && (l.type < LOAD_TMX || l.type > LOAD_TMZ)) return;
    const double* c = l.comp;
    const bool across_y = c[1] != 0.0 || c[4] != 0.0;
    const bool across_z = c[2] != 0.0 || c[5] != 0.0;
    StabRecord s;
    if ((!across_y && !across_z) || !dbm_get(CHAP_STAB, l.target, &s)) return;
    double x0 = 0;
    for (int n = 0; n < std::min(s.nseg, MAX_SEGMENTS); ++n) {
        const double x1 = x0 + s.seg_len[n];
        QuerRecord q;
        if (x1 > l.pos_start && x0 < l.pos_end && dbm_get(CHAP_QUER, s.seg_quer[n], &q) &&
            q.npro < 2 && ((across_y && !(q.hy > 0)) || (across_z && !(q.hz > 0))))
            run_message_ints('X',
                             "Temperaturunterschied auf Stab %i:\n"
                             "Querschnitt %i hat in dieser Richtung keine Höhe!",
                             l.target, s.seg_quer[n]);
        x0 = x1;
    }
}

bool significant(const LastRecord& l) {
    return std::any_of(std::begin(l.comp), std::end(l.comp),
                       [](double v) { return std::fabs(v) > kSignificant; });
}

void write_index(int kind, int nr, int count, int first) {
    if (kind == LOAD_ON_NODE) {
        KnotRecord k;
        if (!dbm_get(CHAP_KNOT, nr, &k)) return;
        k.load_count = count;
        k.load_first = first;
        dbm_put(CHAP_KNOT, nr, &k);
    } else {
        StabRecord s;
        if (!dbm_get(CHAP_STAB, nr, &s)) return;
        s.load_count = count;
        s.load_first = first;
        dbm_put(CHAP_STAB, nr, &s);
    }
}

}  // namespace

void plausi_last() {
    const int sys_type = g_calc_header.sys_type;
    dbm_sort(CHAP_LAST, "i4:0 i4:4 i4:8 i4:12 r8:24 ");
    dbm_sort(CHAP_LAST, "perm");

    Tally tally;
    Target target;
    LastRecord l;
    const int n = dbm_mrec(CHAP_LAST);
    for (int i = 1; i <= n; ++i) {
        if (!dbm_get(CHAP_LAST, i, &l)) continue;
        if (l.ref == 0) l.ref = 8;
        std::fill(std::begin(l.comp), std::end(l.comp), 0.0);
        // Every load of a missing target goes, not only the first of its run.
        if (l.target_kind != target.kind || l.target != target.nr || i == 1)
            target = read_target(l.target_kind, l.target);
        if (!target.valid) {
            ++tally.without_target;
            dbm_del(CHAP_LAST, i);
            continue;
        }
        if (l.lc < 1 || l.lc > MAX_LOAD_CASES || !dbm_get(CHAP_STLB, l.lc, nullptr)) {
            ++tally.without_case;
            dbm_del(CHAP_LAST, i);
            continue;
        }
        // A value that is no finite number cannot be placed or summed: the check ends here rather
        // than carry it into the system of equations.
        for (const auto& [field, v] :
             {std::pair{"a", l.a}, std::pair{"b", l.b}, std::pair{"X", l.x}, std::pair{"Y", l.y},
              std::pair{"Z", l.z}})
            if (!std::isfinite(v))
                run_message_field('X',
                                  l.target_kind == LOAD_ON_NODE
                                      ? "Ungültiger Wert in einer Last auf Knoten %i im "
                                        "Lastfall %i: %s ist keine endliche Zahl!"
                                      : "Ungültiger Wert in einer Last auf Stab %i im "
                                        "Lastfall %i: %s ist keine endliche Zahl!",
                                  l.target, l.lc, field);
        const bool kept =
            l.target_kind == LOAD_ON_NODE ? node_load(l, target) : member_load(l, target, tally);
        if (kept) drop_inactive(l, sys_type);
        if (kept && significant(l)) {
            if (l.target_kind == LOAD_ON_MEMBER) check_temperature_heights(l);
            dbm_put(CHAP_LAST, i, &l);
        } else {
            ++(kept ? tally.zero : tally.unplaceable);
            dbm_del(CHAP_LAST, i);
        }
    }
    dbm_sort(CHAP_LAST, "pack");
    dbm_sort(CHAP_LAST, "perm");

    if (tally.without_target > 0)
        run_message_ints('w', "%i Lasten auf nicht definierten Knoten oder Stäben wurden entfernt!",
                         tally.without_target);
    if (tally.without_case > 0)
        run_message_ints('w', "%i Lasten in nicht definierten Lastfällen wurden entfernt!",
                         tally.without_case);
    if (tally.unplaceable > 0)
        run_message_ints('w',
                         "%i Lasten außerhalb ihres Stabes oder auf Knoten ohne Auflager "
                         "wurden entfernt!",
                         tally.unplaceable);
    if (tally.zero > 0) run_message_ints('w', "%i Lasten ohne Wert wurden entfernt!", tally.zero);
    if (tally.clipped > 0)
        run_message_ints('w', "%i Streckenlasten reichten über das Stabende und wurden gekürzt!",
                         tally.clipped);

    const int count = dbm_nrec(CHAP_LAST);
    if (count == 0 && g_calc_header.self_weight_lc == 0)
        run_message('X', "Es ist keine Last definiert!");

    int run_kind = 0, run_nr = 0, run_first = 0, run_count = 0;
    for (int i = 1; i <= count + 1; ++i) {
        const bool more = i <= count && dbm_get(CHAP_LAST, i, &l);
        if (more && l.target_kind == run_kind && l.target == run_nr) {
            ++run_count;
            continue;
        }
        if (run_count > 0) write_index(run_kind, run_nr, run_count, run_first);
        if (!more) break;
        run_kind = l.target_kind;
        run_nr = l.target;
        run_first = i;
        run_count = 1;
    }
}

LoadRun load_run(int first, int count) {
    const long long end = std::min(static_cast<long long>(first) + std::max(count, 0),
                                   static_cast<long long>(dbm_mrec(CHAP_LAST)) + 1);
    LoadRun run;
    run.begin = std::max(first, 1);
    run.end = static_cast<int>(std::max<long long>(end, run.begin));
    return run;
}

}  // namespace rumo
