// The three stress searches; see stress_search.h.
#include "engine/stress_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/combinations.h"
#include "engine/matrix.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"

namespace rumo {
namespace {

constexpr int kTimber = 2;
constexpr int kSteel = 1;
constexpr int kAluminium = 4;
constexpr int kMaxValues = 9;

// The searches' working storage for the most cases there may be: one block per thread (the
// document's worker and the view search at the same time), made by the thread's first search and
// used again by every later one, so that a search allocates nothing.
struct Scratch {
    std::array<double, static_cast<std::size_t>(STRESS_MAX_CASES) * kMaxValues> vec;
    std::array<int, STRESS_MAX_CASES> durations;
};

Scratch& scratch() {
    thread_local const std::unique_ptr<Scratch> s = std::make_unique<Scratch>();
    return *s;
}

int material_kind(const MateRecord& m) {
    return m.kind % 100;
}

// The common guards: a case count within the fixed storage and a section with values.
bool section_ok(int section, const QuerRecord& quer, int n, SectionValues& values,
                StressSearchStatus* status) {
    StressSearchStatus reason = SEARCH_DONE;
    if (n < 0 || n > STRESS_MAX_CASES)
        reason = SEARCH_TOO_MANY_CASES;
    else if (quer.npro == 0 || section < 0 || TEQEXT_GetValues(section, values) == 0)
        reason = SEARCH_NO_SECTION;
    if (status) *status = reason;
    return reason == SEARCH_DONE;
}

void clear(int n, StressHit* hits) {
    for (int j = 0; j < std::max(n, 3); ++j) hits[j] = StressHit{};
}

int refuse(StressSearchStatus* status, StressSearchStatus reason) {
    if (status) *status = reason;
    return -1;
}

bool positive(double x) {
    return std::isfinite(x) && x > 0.0;
}

// Case number and load-duration class of case j in per-case mode.
int case_number(int source, const int* cases, int j) {
    return source == 3 ? 0 : cases[j];
}
int case_duration(int source, int number) {
    if (source == 1) return -1;
    int kled = 0;
    koll_get_factor(number, 0, &kled);
    return kled;
}

struct Candidate {
    int kind;
    int case_number;
    int duration;
    int element;
    int edge;
    double position;
    double value;
    const double* forces;
};

// Strictly larger replaces; equal values keep the earlier hit.
void keep(StressHit& hit, const Candidate& c) {
    if (hit.kind != -1 && !(hit.utilisation < c.value)) return;
    hit.kind = c.kind;
    hit.case_number = c.case_number;
    hit.duration = c.duration;
    hit.element = c.element;
    hit.edge = c.edge;
    hit.position = c.position;
    hit.utilisation = c.value;
    std::copy(c.forces, c.forces + 6, hit.forces);
}

int governing_of(int count, const StressHit* hits) {
    int best = 0;
    for (int k = 1; k < count; ++k)
        if (hits[k].utilisation > hits[best].utilisation) best = k;
    return best;
}

// The timber design factor gamma_M / k_mod of a load-duration class.
double design_factor(const MateRecord& m, int duration) {
    const int selector = m.service_class + 10 * m.timber_kind;
    return m.gamma_m / timber_kmod(selector, duration);
}

double timber_rn(double sigma_n, const MateRecord& m, double g) {
    if (sigma_n > 0.0) return sigma_n / m.strength[0] * g;
    if (sigma_n < 0.0) return sigma_n / m.strength[1] * g;
    return 0.0;
}

bool timber_strengths_ok(const MateRecord& m) {
    return positive(m.gamma_m) && positive(m.strength[0]) && positive(m.strength[1]) &&
           positive(m.strength[2]) && positive(m.strength[3]);
}

// The spacing of stress points in the section [cm] from the document settings.
double point_spacing() {
    ListRecord list;
    return dbm_get(CHAP_LIST, 1, &list) > 0 ? list.stress_step_section : 8.0;
}

bool checks_shear(int type) {
    return (type >= 100 && type <= 199) || type == 206 || type == 207;
}

// Calls `f(element, edge, position, factors)` for every stress point of the section.
template <class F>
void for_each_point(int section, int type, const SectionValues& values, F&& f) {
    const int parts = TEQ_PRO_GetnTqe(section, 0);
    const double spacing = point_spacing();
    for (int e = 0; e < parts; ++e) {
        TqeRecord part;
        if (TEQ_PRO_GetResultTqe(section, 0, e, part) < 0) continue;
        if (type >= 100 && type <= 199 && part.kind == 1) continue;
        const int d = stress_point_divisions(part.length, spacing);
        for (int i = 0; i <= d; ++i) {
            const double t = static_cast<double>(i) / d;
            for (int edge = type / 100 - 2; edge < 2; edge += 2) {
                double k[K_COUNT];
                if (TEQEXT_Stresses(values, part, type, edge, t, 0, 0, k) != STRESS_OK) continue;
                f(e, edge, t, k);
            }
        }
    }
}

}  // namespace

int stress_point_divisions(double length, double spacing) {
    if (!(spacing > 0.0)) return 4;
    const double ratio = std::max(2.0, length / spacing);
    if (!std::isfinite(ratio) || ratio > 1e4) return 20000;
    return 2 * static_cast<int>(ratio);
}

TimberRectangle timber_rectangle(double area, double i1, double i2) {
    TimberRectangle r;
    r.d1 = std::sqrt(12.0 * i1 / area);
    r.d2 = std::sqrt(12.0 * i2 / area);
    r.b = std::min(r.d1, r.d2);
    r.h = std::max(r.d1, r.d2);
    r.an = area / 10.0;
    r.av = area / 15.0;
    r.w1 = i1 / (500.0 * r.d1);
    r.w2 = i2 / (500.0 * r.d2);
    r.k_shape = std::min(1.0 + 0.05 * r.h / r.b, 1.3);
    r.wt = area * r.b * (std::pow(r.h / r.b, -std::numbers::e / 2.0) + 1.6 - 1.6 * r.b / r.h) /
           4800.0 * r.k_shape;
    return r;
}

void steel_ratios(double sigma, double tau, double fy, double gamma_m, double limit, double r[3]) {
    r[0] = std::abs(sigma) / fy * gamma_m;
    r[1] = std::abs(tau) / fy * gamma_m * std::sqrt(3.0);
    r[2] = r[0] > limit && r[1] > limit ? std::sqrt(sigma * sigma + 3.0 * tau * tau) / fy * gamma_m
                                        : 0.0;
}

int stress_timber_rect(int source, int section, const QuerRecord& quer, const MateRecord& mate,
                       int n, const int* cases, const double* forces, StressHit* hits,
                       StressSearchStatus* status) {
    if (quer.IQT != IQT_RECTANGLE || material_kind(mate) != kTimber)
        return refuse(status, SEARCH_OTHER_MATERIAL);
    SectionValues v;
    if (!section_ok(section, quer, n, v, status)) return -1;
    const double area = v.v[SV_AREA], i1 = v.v[SV_I1], i2 = v.v[SV_I2];
    if (!positive(area) || !positive(i1) || !positive(i2))
        return refuse(status, SEARCH_SECTION_DEGENERATE);
    const double k_cr = mate.extra1, k_m = mate.extra3;
    if (!timber_strengths_ok(mate) || !positive(k_cr))
        return refuse(status, SEARCH_MATERIAL_DEGENERATE);
    clear(n, hits);
    const TimberRectangle rect = timber_rectangle(area, i1, i2);
    const double fm = mate.strength[2], fv = mate.strength[3];

    // Principal axes: a copy of the forces turned; every hit's forces turned back.
    const bool turn = std::abs(quer.phi_s) > 1e-6;
    double rot[9];
    mat_rotation(quer.phi_s, 0.0, 0.0, rot);
    std::array<double, 6> turned_case;
    const auto to_principal = [&](const double* f) {
        std::copy(f, f + 6, turned_case.begin());
        if (turn) mat_transform_vec3(turned_case.data(), rot, 6, 1);
        return turned_case;
    };
    const auto turn_back = [&](StressHit& h) {
        if (turn && h.kind != -1) mat_transform_vec3(h.forces, rot, 6, -1);
    };
    const auto normal_of = [&](double sigma_n, double sigma_my, double sigma_mz, double g) {
        const double rn = timber_rn(sigma_n, mate, g);
        const double rmy = std::abs(sigma_my) / fm * g;
        const double rmz = std::abs(sigma_mz) / fm * g;
        const double bending = std::max(k_m * rmy + rmz, k_m * rmz + rmy);
        if (rn >= 0.0) return rn + bending;
        if (rn * rn + bending > -rn && bending > 0.0) return rn * rn + bending;
        return -rn;
    };
    const auto shear_of = [&](const double* f, double g) {
        const double ty = std::abs(f[1]) / rect.av / fv * g / k_cr;
        const double tz = std::abs(f[2]) / rect.av / fv * g / k_cr;
        const double tt = std::abs(f[3]) / rect.wt / fv * g / k_cr;
        return std::max(std::max({ty, tz, tt}), ty * ty + tz * tz + tt);
    };

    if (combi_mode() == 0) {
        for (int j = 0; j < n; ++j) {
            const int number = case_number(source, cases, j);
            const int duration = case_duration(source, number);
            const double g = design_factor(mate, duration);
            const auto f = to_principal(forces + 6 * j);
            const double normal = normal_of(f[0] / rect.an, f[4] / rect.w1, f[5] / rect.w2, g);
            const double shear = shear_of(f.data(), g);
            // The caller's own forces: nothing to turn back.
            keep(hits[j], {shear > normal ? 1 : 0, number, duration, -1, 0, 0.0,
                           std::max(normal, shear), forces + 6 * j});
        }
        return 0;
    }

    double* const vec = scratch().vec.data();
    for (int j = 0; j < n; ++j) {
        const auto f = to_principal(forces + 6 * j);
        double* row = &vec[static_cast<std::size_t>(j) * kMaxValues];
        std::copy(f.begin(), f.end(), row);
        row[6] = f[0] / rect.an;
        row[7] = f[4] / rect.w1;
        row[8] = f[5] / rect.w2;
    }
    double out[kMaxValues];
    for (int code = 12; code <= 17; ++code) {
        int kled = -1;
        const int number = combi_extreme(n, kMaxValues, code, cases, vec, out, 0.01, &kled);
        const double g = design_factor(mate, kled);
        keep(hits[0], {0, number, kled, -1, 0, 0.0, normal_of(out[6], out[7], out[8], g), out});
    }
    turn_back(hits[0]);
    for (int step = 0; step < 36; ++step) {
        const double theta = step * 10.0 * std::numbers::pi / 180.0;
        for (int j = 0; j < n; ++j) {
            double* row = &vec[static_cast<std::size_t>(j) * kMaxValues];
            row[6] = std::abs(row[3]) / rect.wt +
                     (-row[1] * std::sin(theta) + row[2] * std::cos(theta)) / rect.av;
        }
        int kled = -1;
        const int number = combi_extreme(n, kMaxValues, 12, cases, vec, out, 0.01, &kled);
        const double g = design_factor(mate, kled);
        keep(hits[1], {1, number, kled, -1, 0, 0.0, out[6] / fv * g, out});
    }
    if (hits[1].kind != -1)
        hits[1].utilisation = shear_of(hits[1].forces, design_factor(mate, hits[1].duration));
    turn_back(hits[1]);
    return hits[1].utilisation > hits[0].utilisation ? 1 : 0;
}

int stress_timber_parts(int source, int section, const QuerRecord& quer, const MateRecord& mate,
                        int n, const int* cases, const double* forces, StressHit* hits,
                        StressSearchStatus* status) {
    if (material_kind(mate) != kTimber) return refuse(status, SEARCH_OTHER_MATERIAL);
    SectionValues v;
    if (!section_ok(section, quer, n, v, status)) return -1;
    if (!positive(v.v[SV_AREA])) return refuse(status, SEARCH_SECTION_DEGENERATE);
    if (!timber_strengths_ok(mate)) return refuse(status, SEARCH_MATERIAL_DEGENERATE);
    clear(n, hits);
    const int type = quer.IQT;
    const int checks = checks_shear(type) ? 2 : 1;
    const double fm = mate.strength[2], fv = mate.strength[3];
    const bool per_case = combi_mode() == 0;
    int* const durations = scratch().durations.data();
    if (per_case)
        for (int j = 0; j < n; ++j)
            durations[static_cast<std::size_t>(j)] =
                case_duration(source, case_number(source, cases, j));
    double* const vec = scratch().vec.data();
    const auto evaluate = [&](const double* row, double g, double ratios[2]) {
        const double rn = timber_rn(row[6], mate, g);
        const double rm = row[7] / fm * g;
        double normal = rn + rm;
        if (rn < 0.0) normal = rn * rn - rm > -rn ? rn * rn - rm : -rn;
        ratios[0] = normal;
        ratios[1] = std::abs(row[8]) / fv * g;
    };
    double out[kMaxValues];
    for_each_point(section, type, v, [&](int e, int edge, double t, const double* k) {
        for (int j = 0; j < n; ++j) {
            const double* f = forces + 6 * j;
            double* row = &vec[static_cast<std::size_t>(j) * kMaxValues];
            std::copy(f, f + 6, row);
            row[6] = 10.0 * f[0] * k[K_N];
            row[7] = 1000.0 * (f[4] * k[K_MY] + f[5] * k[K_MZ]);
            row[8] = 10.0 * (f[1] * k[K_VY] + f[2] * k[K_VZ]) + 1000.0 * f[3] * k[K_MX];
        }
        if (per_case) {
            for (int j = 0; j < n; ++j) {
                const int duration = durations[static_cast<std::size_t>(j)];
                double r[2];
                const double* row = &vec[static_cast<std::size_t>(j) * kMaxValues];
                evaluate(row, design_factor(mate, duration), r);
                for (int c = 0; c < checks; ++c)
                    keep(hits[j], {c, case_number(source, cases, j), duration, e, edge, t, r[c],
                                   forces + 6 * j});
            }
            return;
        }
        for (int code = 12; code <= (checks == 2 ? 17 : 15); ++code) {
            int kled = -1;
            const int number = combi_extreme(n, kMaxValues, code, cases, vec, out, 0.01, &kled);
            // Every governing combination is checked for both: the extreme of one stress need
            // not be the worst of the other, and its class changes k_mod.
            double r[2];
            evaluate(out, design_factor(mate, kled), r);
            for (int c = 0; c < checks; ++c)
                keep(hits[c], {c, number, kled, e, edge, t, r[c], out});
        }
    });
    return per_case ? 0 : governing_of(2, hits);
}

int stress_steel_parts(int source, int section, const QuerRecord& quer, const MateRecord& mate,
                       int n, const int* cases, const double* forces, StressHit* hits,
                       StressSearchStatus* status) {
    const int kind = material_kind(mate);
    if (kind != kSteel && kind != kAluminium) return refuse(status, SEARCH_OTHER_MATERIAL);
    SectionValues v;
    if (!section_ok(section, quer, n, v, status)) return -1;
    if (!positive(v.v[SV_AREA])) return refuse(status, SEARCH_SECTION_DEGENERATE);
    if (!positive(mate.strength[0]) || !positive(mate.gamma_m))
        return refuse(status, SEARCH_MATERIAL_DEGENERATE);
    clear(n, hits);
    const int type = quer.IQT;
    const int checks = checks_shear(type) ? 3 : 1;
    const double fy = mate.strength[0], gm = mate.gamma_m, limit = mate.extra3;
    const bool per_case = combi_mode() == 0;
    constexpr int kValues = 8;
    static_assert(kValues <= kMaxValues);
    double* const vec = scratch().vec.data();
    double out[kValues];
    for_each_point(section, type, v, [&](int e, int edge, double t, const double* k) {
        for (int j = 0; j < n; ++j) {
            const double* f = forces + 6 * j;
            double* row = &vec[static_cast<std::size_t>(j) * kValues];
            std::copy(f, f + 6, row);
            row[6] = 10.0 * f[0] * k[K_N] + 1000.0 * (f[4] * k[K_MY] + f[5] * k[K_MZ]);
            row[7] = 10.0 * (f[1] * k[K_VY] + f[2] * k[K_VZ]) + 1000.0 * f[3] * k[K_MX];
        }
        if (per_case) {
            for (int j = 0; j < n; ++j) {
                const double* row = &vec[static_cast<std::size_t>(j) * kValues];
                double r[3];
                steel_ratios(row[6], row[7], fy, gm, limit, r);
                for (int c = 0; c < checks; ++c)
                    keep(hits[j],
                         {c, case_number(source, cases, j), 0, e, edge, t, r[c], forces + 6 * j});
            }
            return;
        }
        for (int code = 12; code <= (checks == 3 ? 15 : 13); ++code) {
            const int number = combi_extreme(n, kValues, code, cases, vec, out, 0.001, nullptr);
            double r[3];
            steel_ratios(out[6], out[7], fy, gm, limit, r);
            for (int c = 0; c < checks; ++c) keep(hits[c], {c, number, 0, e, edge, t, r[c], out});
        }
    });
    if (per_case) return 0;
    if (hits[2].utilisation > hits[0].utilisation && hits[2].utilisation > hits[1].utilisation)
        return 2;
    return hits[1].utilisation > hits[0].utilisation ? 1 : 0;
}

}  // namespace rumo
