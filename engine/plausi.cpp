// The input check: steps 1 to 7 and the order of all nine.
#include "engine/plausi.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "engine/band_optimize.h"
#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "engine/load_prep.h"
#include "engine/matrix.h"
#include "engine/run_messages.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kRigid = -1e15;
constexpr double kMinLength = PLAUSI_MIN_MEMBER_LENGTH;
constexpr double kMinGravity = 1e-9;
constexpr int kMaxIterations = 9999;
constexpr int kMaxFrequencies = 500;

bool exists(int ic, int nr) {
    return nr > 0 && dbm_get(ic, nr, nullptr) != 0;
}

// A reference that names no record becomes 0; returns whether it did.
bool drop_undefined(int32_t& nr, int ic) {
    if (nr == 0 || exists(ic, nr)) return false;
    nr = 0;
    return true;
}

// The stored frame matrix: the transpose of mat_rotation, so that its columns (read row by row)
// are the local axes in global components.
void frame_matrix(double phi_x, double phi_y, double phi_z, double out[9]) {
    double r[9];
    mat_rotation(phi_x, phi_y, phi_z, r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[3 * i + j] = r[3 * j + i];
}

struct NamedValue {
    const char* field;
    double value;
};

// Ends the worker naming the object and the first field that is not a finite number.
void require_finite(const char* format, int a, int b, std::initializer_list<NamedValue> values) {
    for (const NamedValue& v : values)
        if (!std::isfinite(v.value)) run_message_field('X', format, a, b, v.field);
}

template <class Record, class Fn>
void for_each_record(int ic, Fn&& fn) {
    Record r;
    const int mrec = dbm_mrec(ic);
    for (int irec = 1; irec <= mrec; ++irec)
        if (dbm_get(ic, irec, &r)) fn(irec, r);
}

}  // namespace

void plausi_check(int renumber) {
    SystemRecord& sys = g_calc_header;
    if (sys.sys_type == SYS_PLANE_FRAME) {
        sys.gravity[1] = 0;
    } else if (sys.sys_type == SYS_GRILLAGE) {
        sys.gravity[0] = 0;
        sys.gravity[1] = 0;
    }
    // Self weight needs a gravity direction that the system's plane keeps.
    if (sys.self_weight_lc != 0 &&
        !(std::hypot(sys.gravity[0], sys.gravity[1], sys.gravity[2]) >= kMinGravity))
        run_message_ints('X',
                         "Die Erdbeschleunigung hat keine Richtung in der Systemebene:\n"
                         "das Eigengewicht (Lastfall %i) kann nicht angesetzt werden!",
                         sys.self_weight_lc);
    run_status_step("Plausibilitätskontrolle");
    void (*const steps[])() = {plausi_kosy, plausi_gele, plausi_quer, plausi_materials,
                               plausi_knot, plausi_kopp, plausi_stab, plausi_last};
    int k = 0;
    for (auto step : steps) {
        step();
        run_progress(++k, 9);
    }
    band_trials(renumber);
}

void plausi_settings(int job) {
    const SystemRecord& sys = g_calc_header;
    // The components that plausi_check drops for the system type are not looked at.
    const char* const axes[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        const bool kept = sys.sys_type == SYS_SPACE_FRAME || i == 2 ||
                          (sys.sys_type == SYS_PLANE_FRAME && i == 0);
        if (kept && !std::isfinite(sys.gravity[i]))
            run_message_field('X',
                              "Ungültiger Wert im Richtungsvektor des Konstruktionsgewichts: "
                              "%s ist keine endliche Zahl!",
                              0, 0, axes[i]);
    }
    if (job == RUN_NONLINEAR) {
        if (sys.max_iter < 1 || sys.max_iter > kMaxIterations)
            run_message_field('X',
                              "Ungültige Einstellung der nichtlinearen Berechnung:\n"
                              "%s = %i liegt nicht zwischen 1 und %i!",
                              sys.max_iter, kMaxIterations, "Iterationen max.");
        if (!std::isfinite(sys.delta))
            run_message_field('X',
                              "Ungültige Einstellung der nichtlinearen Berechnung:\n"
                              "%s ist keine endliche Zahl!",
                              0, 0, "delta");
    }
    // No frequency asked for is a run that finds no mode; fewer is no count.
    if (job == RUN_DYNAMIC && (sys.nfreq < 0 || sys.nfreq > kMaxFrequencies))
        run_message_field('X',
                          "Ungültige Einstellung der dynamischen Berechnung:\n"
                          "%s = %i liegt nicht zwischen 0 und %i!",
                          sys.nfreq, kMaxFrequencies, "Anzahl der Eigenfrequenzen");
}

void plausi_kosy() {
    const int type = g_calc_header.sys_type;
    for_each_record<KosyRecord>(CHAP_KOSY, [&](int irec, KosyRecord& k) {
        if (type == SYS_PLANE_FRAME) {
            k.phi_x = 0;
            k.phi_z = 0;
        } else if (type == SYS_GRILLAGE) {
            k.phi_x = 0;
            k.phi_y = 0;
        }
        require_finite("Ungültiger Wert im Koordinatensystem %i: %s ist keine endliche Zahl!", irec,
                       0, {{"phi x", k.phi_x}, {"phi y", k.phi_y}, {"phi z", k.phi_z}});
        k.phi_x = std::fmod(k.phi_x, 360.0);
        k.phi_y = std::fmod(k.phi_y, 360.0);
        k.phi_z = std::fmod(k.phi_z, 360.0);
        frame_matrix(k.phi_x * kDegToRad, k.phi_y * kDegToRad, k.phi_z * kDegToRad, k.rot);
        dbm_put(CHAP_KOSY, irec, &k);
    });
    dbm_sort(CHAP_KOSY, "pack");
}

void plausi_gele() {
    const uint8_t* active = g_calc_header.dof_active;
    for_each_record<GeleRecord>(CHAP_GELE, [&](int irec, GeleRecord& g) {
        for (int k = 0; k < DOF_COUNT; ++k) {
            double& v = g.spring[k];
            if (active[k] && !std::isfinite(v))
                run_message_ints('X', "Ungültiger Federwert im Lager- oder Gelenktyp %i!", irec);
            if (!active[k] || !(v >= 0) || v > 1e15) v = kRigid;
            double f = v < 0 ? 0.0 : v > 0 ? 1.0 / v : FLEX_FREE;
            if (k >= DOF_RX) f = std::min(f, FLEX_MAX_ROTATION);
            g.flex[k] = f;
        }
        dbm_put(CHAP_GELE, irec, &g);
    });
    dbm_sort(CHAP_GELE, "pack");
}

void plausi_quer() {
    const bool keep_percent = (g_test_flags & TEST_FLAG_NKI_PERCENT) != 0;
    for_each_record<QuerRecord>(CHAP_QUER, [&](int irec, QuerRecord& q) {
        if (!keep_percent && q.DBZ % 10 != q.DBZ) {
            q.DBZ %= 10;
            dbm_put(CHAP_QUER, irec, &q);
        }
        if (!exists(CHAP_MATE, q.material))
            run_message_ints('X', "Nicht definiertes Material %i in Querschnitt %i!", q.material,
                             irec);
        require_finite("Ungültiger Wert in Querschnitt %i: %s ist keine endliche Zahl!", irec, 0,
                       {{"A", q.Ax},
                        {"A1", q.A1},
                        {"A2", q.A2},
                        {"Ix", q.Ix},
                        {"I1", q.I1},
                        {"I2", q.I2},
                        {"hy", q.hy},
                        {"hz", q.hz},
                        {"phi", q.phi_y1},
                        {"dphi", q.dphi}});
    });
    dbm_sort(CHAP_QUER, "pack");
    if (dbm_nrec(CHAP_QUER) == 0) run_message('X', "Es ist kein Querschnitt definiert!");
}

void plausi_materials() {
    if (dbm_nrec(CHAP_MATE) == 0) run_message('X', "Es ist kein Material definiert!");
    for_each_record<MateRecord>(CHAP_MATE, [](int irec, const MateRecord& m) {
        require_finite("Ungültiger Wert in Material %i: %s ist keine endliche Zahl!", irec, 0,
                       {{"E", m.E}, {"G", m.G}, {"alpha t", m.alpha_t}, {"gamma", m.gamma}});
    });
    dbm_sort(CHAP_MATE, "pack");
}

void plausi_knot() {
    const int type = g_calc_header.sys_type;
    bool kosy_removed = false, support_removed = false;
    int supported = 0;
    for_each_record<KnotRecord>(CHAP_KNOT, [&](int irec, KnotRecord& k) {
        kosy_removed |= drop_undefined(k.kosy, CHAP_KOSY);
        support_removed |= drop_undefined(k.support, CHAP_GELE);
        k.mark = 0;
        k.load_count = 0;
        k.load_first = 0;
        if (type == SYS_PLANE_FRAME) k.y = 0;
        if (type == SYS_GRILLAGE) k.z = 0;
        require_finite("Ungültiger Wert in Knoten %i: %s ist keine endliche Zahl!", irec, 0,
                       {{"x", k.x}, {"y", k.y}, {"z", k.z}});
        if (k.support > 0) ++supported;
        dbm_put(CHAP_KNOT, irec, &k);
    });
    dbm_sort(CHAP_KNOT, "pack");
    if (dbm_nrec(CHAP_KNOT) > 0) {
        if (kosy_removed)
            run_message('w', "Nicht definierte Koordinatensysteme wurden aus den Knoten entfernt!");
        if (support_removed)
            run_message('w', "Nicht definierte Lagertypen wurden aus den Knoten entfernt!");
    }
    if (dbm_nrec(CHAP_KNOT) == 0) run_message('X', "Es ist kein Knoten definiert!");
    if (supported == 0) run_message('X', "Es ist kein Auflager definiert!");
}

void plausi_kopp() {
    const int type = g_calc_header.sys_type;
    const bool any = dbm_nrec(CHAP_KOPP) > 0;
    bool kosy_removed = false, hinge_removed = false;
    int deleted = 0;
    for_each_record<KoppRecord>(CHAP_KOPP, [&](int irec, KoppRecord& c) {
        kosy_removed |= drop_undefined(c.kosy, CHAP_KOSY);
        hinge_removed |= drop_undefined(c.hinge, CHAP_GELE);
        KnotRecord a, b;
        if (c.node_a == c.node_b || c.node_a <= 0 || c.node_b <= 0 ||
            !dbm_get(CHAP_KNOT, c.node_a, &a) || !dbm_get(CHAP_KNOT, c.node_b, &b)) {
            dbm_del(CHAP_KOPP, irec);
            ++deleted;
            return;
        }
        const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        c.hinge_pos = std::min(c.hinge_pos, 1.0);
        double phi_y = 0, phi_z = 0;
        if (len < kMinLength || c.hinge_pos < 0) {
            c.dist = 0;
        } else {
            c.dist = len;
            if (type == SYS_PLANE_FRAME) {
                if (std::fabs(dx) >= 1e-4 || std::fabs(dz) >= 1e-4) phi_y = -std::atan2(dz, dx);
            } else {
                phi_y = -std::asin(std::clamp(dz / len, -1.0, 1.0));
                if (std::fabs(dx) >= 1e-4 || std::fabs(dy) >= 1e-4) phi_z = std::atan2(dy, dx);
            }
        }
        frame_matrix(0, phi_y, phi_z, c.rot);
        dbm_put(CHAP_KOPP, irec, &c);
    });
    dbm_sort(CHAP_KOPP, "pack");
    if (any) {
        if (kosy_removed)
            run_message('w',
                        "Nicht definierte Koordinatensysteme wurden aus den Kopplungen entfernt!");
        if (hinge_removed)
            run_message('w', "Nicht definierte Gelenktypen wurden aus den Kopplungen entfernt!");
    }
    if (deleted > 0)
        run_message_ints('w', "%i Kopplungen mit gleichen oder fehlenden Knoten wurden entfernt!",
                         deleted);
}

namespace {

// Whether the member's two hinge types are both free in the same force degree of freedom.
bool both_hinges_free(const StabRecord& s) {
    if (s.hinge_a <= 0 || s.hinge_b <= 0) return false;
    GeleRecord ga, gb;
    if (!dbm_get(CHAP_GELE, s.hinge_a, &ga) || !dbm_get(CHAP_GELE, s.hinge_b, &gb)) return false;
    for (int k : {DOF_UX, DOF_UY, DOF_UZ, DOF_RX})
        if (ga.spring[k] == 0 && gb.spring[k] == 0) return true;
    return false;
}

// A constant section must be stiff where the system bends and stretches it: E*A and E*I1 in a
// plane frame, E*I1 in a grillage, E*A, E*I1 and E*I2 in a space frame. The element would take a
// value of 0 as rigid. Haunched sections take their values from the section library and are
// checked by the element.
void check_stiffness(const QuerRecord& q, int section, int member) {
    if (q.npro >= 2) return;
    MateRecord m;
    const double e = dbm_get(CHAP_MATE, q.material, &m) ? m.E : 0.0;
    const int type = g_calc_header.sys_type;
    const bool stiff = e > 0 && q.I1 > 0 && (type == SYS_GRILLAGE || q.Ax > 0) &&
                       (type != SYS_SPACE_FRAME || q.I2 > 0);
    if (!stiff)
        run_message_ints('X',
                         "Querschnitt %i in Stab %i hat keine Dehn- oder Biegesteifigkeit\n"
                         "(E·A oder E·I nicht größer als Null)!",
                         section, member);
}

// Splits the member into its segments: each takes its stored length, at most what is left of the
// member; the last given section (or the eighth) and a length that is not positive run to the
// member end. Ends the worker when a segment's section is missing or the sections differ in their
// tension/compression property.
void normalise_segments(StabRecord& s, int irec, double len) {
    double pos = 0;
    int n = 0, dbz = 0;
    while (len - pos >= kMinLength && n < MAX_SEGMENTS) {
        ++n;
        s.nseg = n;
        double seg = s.seg_len[n - 1];
        if (n == MAX_SEGMENTS || s.seg_quer[n] == 0 || !(seg > 0)) seg = len;
        seg = std::min(seg, len - pos);
        s.seg_len[n - 1] = static_cast<float>(seg);
        pos += seg;
        QuerRecord q;
        if (s.seg_quer[n - 1] <= 0 || !dbm_get(CHAP_QUER, s.seg_quer[n - 1], &q))
            run_message_ints('X', "Nicht definierter Querschnitt %i in Stab %i!", s.seg_quer[n - 1],
                             irec);
        check_stiffness(q, s.seg_quer[n - 1], irec);
        if (n == 1)
            dbz = q.DBZ;
        else if (q.DBZ != dbz)
            run_message_ints('X',
                             "Die Eigenschaften (zugsteif/drucksteif) aller\n"
                             "Querschnitte in Stab %i müssen gleich sein!",
                             irec);
    }
}

}  // namespace

void plausi_stab() {
    const int type = g_calc_header.sys_type;
    const bool any = dbm_nrec(CHAP_STAB) > 0;
    bool hinge_removed = false, unstable = false;
    int deleted = 0;
    for_each_record<StabRecord>(CHAP_STAB, [&](int irec, StabRecord& s) {
        KnotRecord a, b;
        if (s.node_a == s.node_b || s.node_a <= 0 || s.node_b <= 0 ||
            !dbm_get(CHAP_KNOT, s.node_a, &a) || !dbm_get(CHAP_KNOT, s.node_b, &b)) {
            dbm_del(CHAP_STAB, irec);
            ++deleted;
            return;
        }
        const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        s.length = len;
        if (!(len >= kMinLength)) {
            dbm_del(CHAP_STAB, irec);
            ++deleted;
            return;
        }
        require_finite("Ungültiger Wert in Stab %i: %s ist keine endliche Zahl!", irec, 0,
                       {{"Drehwinkel", s.phi_x}});
        hinge_removed |= drop_undefined(s.hinge_a, CHAP_GELE);
        hinge_removed |= drop_undefined(s.hinge_b, CHAP_GELE);
        // A mark left from an earlier check goes; results do not exist while the check runs.
        s.res_first[RES_EVLB] = 0;
        if (both_hinges_free(s)) {
            s.res_first[RES_EVLB] = -1;
            unstable = true;
        }
        if (type == SYS_PLANE_FRAME) {
            s.phi_y = -std::atan2(dz, dx);
            s.phi_z = 0;
        } else {
            s.phi_y = -std::asin(std::clamp(dz / len, -1.0, 1.0));
            s.phi_z = std::sqrt(dx * dx + dy * dy) < 5e-4 ? 0.0 : std::atan2(dy, dx);
        }
        // The mark and the angles stay in the store even when a segment ends the worker.
        dbm_put(CHAP_STAB, irec, &s);
        normalise_segments(s, irec, len);
        s.load_count = 0;
        s.load_first = 0;
        dbm_put(CHAP_STAB, irec, &s);
    });
    dbm_sort(CHAP_STAB, "pack");
    if (any && hinge_removed)
        run_message('w', "Nicht definierte Gelenktypen wurden aus den Stäben entfernt!");
    if (deleted > 0)
        run_message_ints('w', "%i Stäbe ohne Länge oder mit fehlenden Knoten wurden entfernt!",
                         deleted);
    if (dbm_nrec(CHAP_STAB) == 0) run_message('X', "Es ist kein Stab definiert!");
    if (unstable)
        run_message(
            'X',
            "Beidseitige Normalkraft-, Querkraft- oder\nTorsionsgelenke können zu "
            "Instabilitäten führen!\n\nIn der 3D-Ansicht sind die betroffenen Stäbe markiert.");
}

}  // namespace rumo
