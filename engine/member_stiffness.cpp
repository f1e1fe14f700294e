#include "engine/member_stiffness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace rumo {
namespace {

// Shortest interval that is transferred. A point load spans exactly this length; the slack keeps
// rounding of its position from deciding whether that piece of the member is counted.
constexpr double MIN_INTERVAL = 1e-5 * (1.0 - 1e-6);

bool is_haunched(const MemberSection& q) {
    return q.npro >= 2;
}
int haunch_stations(const MemberSection& q) {
    return std::min(q.npro, 11);
}

// Area [cm2] of a haunch station's object through the section library.
bool station_area(const MemberSection& q, int station, const SectionValueSource* lib,
                  double& area) {
    if (lib == nullptr) return false;
    SectionObjectValues v;
    if (!lib->object_values(q.pro[static_cast<size_t>(station)], v)) return false;
    area = v.area;
    return true;
}

double* vec(double* scratch, int v) {
    return scratch + 12 * v;
}

void apply_hinge(const std::optional<FlexVector>& hinge, double* scratch, int count) {
    if (!hinge) return;
    TransferMatrix h;
    member_unit_transfer(h, *hinge);
    member_transfer_apply(h, scratch, count);
}

bool is_point_force(int type) {
    return type == 9 || type == 11;
}
bool is_line_load(int type) {
    return type >= 13 && type <= 21;
}

int fail(MemberFailure reason, MemberFailure* why) {
    if (why != nullptr) *why = reason;
    return MEMBER_FAILED;
}

}  // namespace

const char* member_failure_text(MemberFailure why) {
    switch (why) {
        case MemberFailure::none:
            return "";
        case MemberFailure::second_order_limit:
            return "Die Normalkraft ist für die Theorie II. Ordnung zu groß.";
        case MemberFailure::singular:
            return "Die Steifigkeit des Stabes ist singulär.";
        case MemberFailure::bad_section:
            return "Die Querschnittswerte können nicht gelesen werden.";
        case MemberFailure::no_gravity:
            return "Das Eigengewicht hat keine Richtung in der Systemebene.";
        case MemberFailure::no_height:
            return "Ein Temperaturunterschied wirkt über einen Querschnitt ohne Höhe.";
        case MemberFailure::non_finite:
            return "Die Steifigkeit ist nicht endlich (Dehn- oder Biegesteifigkeit Null?).";
    }
    return "";
}

void member_segment_layout(const MemberData& member, MemberLayout& out) {
    const int count = std::min(static_cast<int>(member.segments.size()), MEMBER_SEGMENTS);
    out.segment_start.assign(static_cast<size_t>(count), 0.0);
    out.segment_length.assign(static_cast<size_t>(count), 0.0);
    out.longest_segment = 0.0;
    const double l = member.length;
    double pos = 0.0;
    for (int i = 0; i < count; ++i) {
        const double rest = std::max(0.0, l - pos);
        double len = member.segments[static_cast<size_t>(i)].length;
        if (!(len > 0.0)) len = 0.0;
        if (i == count - 1) len = rest;
        len = std::min(len, rest);
        out.segment_start[static_cast<size_t>(i)] = pos;
        out.segment_length[static_cast<size_t>(i)] = len;
        out.longest_segment = std::max(out.longest_segment, len);
        pos += len;
    }
    out.breakpoints.clear();
    for (int i = 0; i < count; ++i) {
        const MemberSection& q = member.segments[static_cast<size_t>(i)].section;
        const double x0 = out.segment_start[static_cast<size_t>(i)];
        const double len = out.segment_length[static_cast<size_t>(i)];
        const bool last = i == count - 1;
        if (!is_haunched(q)) {
            out.breakpoints.push_back({i, SECTION_CONSTANT, last ? l : x0 + len});
            continue;
        }
        const int n = 2 * haunch_stations(q) - 2;
        for (int k = 0; k < n; ++k) {
            double x = x0 + (k + 1) * len / n;
            if (last && k == n - 1) x = l;
            out.breakpoints.push_back({i, k, x});
        }
    }
}

int breakpoint_at(const std::vector<SectionBreakpoint>& bps, double x) {
    for (size_t i = 0; i < bps.size(); ++i)
        if (bps[i].x > x) return static_cast<int>(i);
    return static_cast<int>(bps.size()) - 1;
}

MemberFailure member_layout(const ElementSystem& sys, const SectionValueSource* sections,
                            const MemberData& member, const Rotation& r, MemberLayout& out) {
    member_segment_layout(member, out);
    out.entries.clear();
    const int count = static_cast<int>(out.segment_start.size());
    if (count == 0) return MemberFailure::bad_section;
    const double g_len = std::hypot(sys.gravity[0], sys.gravity[1], sys.gravity[2]);
    const bool active = sys.self_weight_lc != 0;
    if (active && !(g_len > 1e-9)) return MemberFailure::no_gravity;
    out.entries.reserve(static_cast<size_t>(count) + member.loads.size());
    for (int i = 0; i < count; ++i) {
        const MemberSegment& s = member.segments[static_cast<size_t>(i)];
        const double x0 = out.segment_start[static_cast<size_t>(i)];
        const double len = out.segment_length[static_cast<size_t>(i)];
        MemberLoad e;
        e.lc = sys.self_weight_lc;
        e.type = 13;
        e.start = x0;
        e.end = x0 + len;
        if (active) {
            double slope = 0.0, intercept = 0.0;
            if (!is_haunched(s.section)) {
                intercept = s.section.area * s.material.gamma * 0.0001;
            } else {
                double area_a = 0.0, area_e = 0.0;
                const int last = haunch_stations(s.section) - 1;
                if (!station_area(s.section, 0, sections, area_a) ||
                    !station_area(s.section, last, sections, area_e))
                    return MemberFailure::bad_section;
                const double wa = area_a * s.material.gamma * 0.0001;
                const double we = area_e * s.material.gamma * 0.0001;
                slope = len > 0.0 ? (we - wa) / len : 0.0;
                intercept = wa - slope * x0;
            }
            for (int k = 0; k < 3; ++k) {
                const double dir = sys.gravity[static_cast<size_t>(k)] / g_len;
                e.q[static_cast<size_t>(k)] = intercept * dir;
                e.q[static_cast<size_t>(k + 3)] = slope * dir;
            }
            member_rotate_vectors(e.q.data(), r, 6, 1, 1);
        }
        out.entries.push_back(e);
    }
    out.entries.insert(out.entries.end(), member.loads.begin(), member.loads.end());
    return MemberFailure::none;
}

int member_stiffness(const MemberRun& run, const MemberData& member, const Rotation& r,
                     double* scratch, double& n, double& a, MemberFailure* why) {
    if (why != nullptr) *why = MemberFailure::none;
    const ElementSystem& sys = run.system;
    const int m = std::max(run.m, 0);
    const int vectors = 24 + m;
    const double length = member.length;
    if (!std::isfinite(length)) return fail(MemberFailure::non_finite, why);

    MemberLayout layout;
    if (const MemberFailure bad = member_layout(sys, run.sections, member, r, layout);
        bad != MemberFailure::none)
        return fail(bad, why);
    const std::vector<SectionBreakpoint>& bps = layout.breakpoints;
    const std::vector<MemberLoad>& entries = layout.entries;

    // Axial state of the nonlinear run.
    const bool nonlinear = run.mode == CALC_NONLINEAR;
    const int dbz = member.segments.front().section.dbz;
    int gamma_m_flag = 0;
    double nx = 0.0;
    if (nonlinear) {
        gamma_m_flag = sys.gamma_m_reduce == 1 ? 1 : 0;
        if (dbz % 10 != 0) {
            if (static_cast<double>(dbz) * n < 0.0) {
                const double limit = dbz / 10 >= 1 ? std::fabs(run.nk) * (dbz / 10) * 0.01 : 1e-6;
                if (std::fabs(n) > limit) {
                    a *= std::fabs(n / 1e-6);
                    n = 0.0;
                }
            } else {
                a = 1.0;
            }
        }
        if (sys.theory < 0 || (sys.theory == 0 && n > 0.0)) n = 0.0;
    }

    // Unit start states, start hinge.
    std::fill(scratch, scratch + 12 * vectors, 0.0);
    for (int j = 0; j < 6; ++j) {
        vec(scratch, j)[6 + j] = 1.0;
        vec(scratch, 12 + j)[j] = 1.0;
    }
    apply_hinge(member.hinge_a, scratch, vectors);

    // Walk the axis. An interval is carried in equal pieces when its axial force is beyond the
    // range of the series (each piece with its own load terms, point loads and jumps after the
    // last). Across a tie the start-force responses (vectors 0..5) grow apart and are made
    // orthonormal again on the way; each such step is kept to carry the solved coefficients back.
    FlexVector f{};
    Rotation rp{1, 0, 0, 0, 1, 0, 0, 0, 1};
    double hy = 0.0, hz = 0.0;
    int prev_bp = -1;
    double x = 0.0;
    const bool space = sys.sys_type == 3;
    const int rest = vectors - 12;  // vectors 12 .. 23 + m
    std::vector<double> steps_r, steps_c, c_step;
    double growth = 0.0;
    // What the orthonormal steps took from the axial force of vector 24, so that the extreme
    // axial load term still sees the loads alone.
    double n_taken = 0.0;
    while (length >= 1e-5 && length - x >= 1e-5) {
        double x_next = length;
        for (const MemberLoad& e : entries) {
            if (x < e.start && e.start <= x_next) x_next = e.start;
            if (x < e.end && e.end <= x_next) x_next = e.end;
        }
        const int bp = breakpoint_at(bps, x);
        const SectionBreakpoint& here = bps[static_cast<size_t>(bp)];
        // A breakpoint behind x (rounding at the member end) only selects the section.
        if (here.x > x && here.x <= x_next) x_next = here.x;
        const MemberSegment& segment = member.segments[static_cast<size_t>(here.segment)];
        if (bp != prev_bp) {
            if (!member_section_values(f, rp, hy, hz, segment.section, breakpoint_slot(here),
                                       segment.material, gamma_m_flag, sys, run.sections))
                return fail(MemberFailure::bad_section, why);
            prev_bp = bp;
        }

        const double dx = x_next - x;
        const bool field = dx >= MIN_INTERVAL;
        const double fl = space ? std::max(f[4], f[5]) : f[4];
        const int pieces = field ? member_second_order_pieces(n, dx, fl) : 1;
        if (pieces == 0) return fail(MemberFailure::second_order_limit, why);
        const double h = dx / pieces;
        const DxPowers p = DxPowers::of(h);
        SecondOrderSet f1 = FIRST_ORDER, f2 = FIRST_ORDER;
        TransferMatrix t;
        if (field) {
            if (member_second_order(f1, n, h, f[4], 1) != MEMBER_OK ||
                member_second_order(f2, n, h, f[5], space ? 1 : 0) != MEMBER_OK)
                return fail(MemberFailure::second_order_limit, why);
            member_field_matrix(t, a, p, rp, f, f1, f2);
        }
        const double piece_growth = field ? member_tension_growth(n, h, fl) : 0.0;

        for (int piece = 0; piece < pieces; ++piece) {
            const double x0 = piece == 0 ? x : x + piece * h;
            const bool last = piece == pieces - 1;
            if (field) {
                if (growth > 0.0 && growth + piece_growth > TENSION_GROWTH_LIMIT) {
                    double r_step[36];
                    c_step.resize(static_cast<size_t>(6 * rest));
                    const double before = vectors > 24 ? vec(scratch, 24)[6] : 0.0;
                    if (member_orthonormalize(scratch, 6, vec(scratch, 12), rest, r_step,
                                              c_step.data())) {
                        steps_r.insert(steps_r.end(), r_step, r_step + 36);
                        steps_c.insert(steps_c.end(), c_step.begin(), c_step.end());
                        if (vectors > 24) n_taken += before - vec(scratch, 24)[6];
                    }
                    growth = 0.0;
                }
                member_transfer_apply(t, scratch, vectors);
                growth += piece_growth;
            }

            for (const MemberLoad& e : entries) {
                if (e.lc == 0 || !(e.start < x_next) || !(e.end > x)) continue;
                if (e.type < 13 && !(last && e.end <= x_next)) continue;
                if (e.type > 12 && !field) continue;
                int target = 24;
                double factor = 1.0;
                if (run.mode == CALC_LINEAR) {
                    if (e.lc < 0 || e.lc >= static_cast<int>(run.lc_index.size())) continue;
                    const int column = run.lc_index[static_cast<size_t>(e.lc)];
                    if (column < 1 || column > m) continue;
                    target = 23 + column;
                } else if (run.mode == CALC_NONLINEAR) {
                    factor = (run.koll_factor ? run.koll_factor(run.collective, e.lc) : 0.0) *
                             run.load_factor;
                } else {
                    factor = run.koll_factor ? run.koll_factor(0, e.lc) : 0.0;
                }
                if (target >= vectors) continue;
                if (!(std::fabs(factor) >= 0.001)) continue;
                const bool second = run.mode == CALC_DYNAMIC && m >= 2 &&
                                    (is_point_force(e.type) || is_line_load(e.type));
                double* z = vec(scratch, target);
                const double* q = e.q.data();
                bool applied = true;
                switch (e.type) {
                    case 7:
                    case 8:
                        member_load_jump(z, q, factor);
                        break;
                    case 9:
                    case 10:
                    case 11:
                    case 12:
                        member_load_point(z, q, factor);
                        if (second) member_load_point(vec(scratch, 25), q, factor);
                        break;
                    case 13:
                    case 14:
                    case 15:
                    case 16:
                    case 17:
                    case 18:
                    case 19:
                    case 20:
                    case 21:
                        member_load_line(z, q, factor, x0, p, rp, f, f1, f2, a);
                        if (second)
                            member_load_line(vec(scratch, 25), q, factor, x0, p, rp, f, f1, f2, a);
                        break;
                    case 22:
                        member_load_torque(z, q, factor, x0, p, f);
                        break;
                    case 25:
                    case 30:
                    case 31:
                    case 32:
                        if (!member_load_temperature(z, q, factor, x0, p, rp, f, f1, f2,
                                                     segment.material.alpha_t, hy, hz))
                            return fail(MemberFailure::no_height, why);
                        break;
                    case 26:
                    case 27:
                    case 28:
                    case 29: {
                        if (!nonlinear || !(n < 0.0)) {
                            applied = false;
                            break;
                        }
                        const double fn =
                            (run.koll_factor ? run.koll_factor(run.collective, e.lc) : 0.0) * n;
                        if (e.type <= 27)
                            member_load_bow(z, q, 2.0 * fn / length, p, rp, f, f1, f2,
                                            length / 2 - x0);
                        else
                            member_load_sway(z, q, fn, p, rp, f, f1, f2);
                        break;
                    }
                    default:
                        applied = false;
                        break;
                }
                if (applied && nonlinear && vectors > 24 && (sys.sys_type == 1 || space)) {
                    const double v = vec(scratch, 24)[6] + n_taken;
                    nx = dbz < 0 ? std::max(nx, v) : std::min(nx, v);
                }
            }
        }
        x = x_next;
    }

    // End hinge, end conditions.
    apply_hinge(member.hinge_b, scratch, vectors);
    for (int j = 0; j < 6; ++j) {
        double* fe = vec(scratch, 6 + j);
        double* de = vec(scratch, 18 + j);
        std::fill(fe, fe + 12, 0.0);
        std::fill(de, de + 12, 0.0);
        fe[6 + j] = 1.0;
        de[j] = -1.0;
    }
    if (member_solve_ends(scratch, m) != MEMBER_OK) return fail(MemberFailure::singular, why);
    // The solve found the coefficients of the last orthonormal basis; those of the unit start
    // forces are the first node's forces. A*Y = B makes each state B - basis*Y, so the
    // coefficients of the state are -Y.
    if (!steps_r.empty()) {
        for (int v = 0; v < rest; ++v) {
            double* y = vec(scratch, 12 + v);
            for (int i = 0; i < 6; ++i) y[i] = -y[i];
            for (size_t s = steps_r.size() / 36; s-- > 0;)
                member_coefficients_back(steps_r.data() + 36 * s, 6,
                                         steps_c.data() + 6 * (rest * s + v), y);
            for (int i = 0; i < 6; ++i) y[i] = -y[i];
        }
    }
    for (int i = 144; i < 12 * vectors; ++i)
        if (!std::isfinite(scratch[i])) return fail(MemberFailure::non_finite, why);

    if (nonlinear && m >= 1) {
        double* p0 = vec(scratch, 24);
        if (a > 1.0) {
            const double d = static_cast<double>(dbz);
            if (p0[0] * d > 0.0) {
                p0[6] += p0[0];
                p0[0] = 0.0;
            } else if (p0[6] * d < 0.0) {
                p0[0] += p0[6];
                p0[6] = 0.0;
            }
        }
        n = nx - p0[0];
    }
    return MEMBER_OK;
}

double member_stiffness_nl(const ElementSystem& sys, const MemberData& member,
                           const SectionValueSource* sections) {
    const double length = member.length;
    if (sys.sys_type == 2 || sys.theory < 0 || !(length >= 0.05)) return NK_NO_LIMIT;

    TransferMatrix ha, hb;
    const bool has_a = member.hinge_a.has_value(), has_b = member.hinge_b.has_value();
    if (has_a) member_unit_transfer(ha, *member.hinge_a);
    if (has_b) member_unit_transfer(hb, *member.hinge_b);

    struct Interval {
        FlexVector f;
        double width;
    };
    std::vector<Interval> intervals;
    MemberLayout seg;
    member_segment_layout(member, seg);
    double fmax = 0.0;
    Rotation rmax{1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (size_t i = 0; i < seg.segment_length.size(); ++i) {
        const MemberSegment& s = member.segments[i];
        const double len = seg.segment_length[i];
        const int n = is_haunched(s.section) ? 2 * haunch_stations(s.section) - 2 : 1;
        for (int k = 1; k <= n; ++k) {
            const int slot = is_haunched(s.section) ? k / 2 : 0;
            Interval iv{};
            Rotation rp;
            double hy, hz;
            if (!member_section_values(iv.f, rp, hy, hz, s.section, slot, s.material, 0, sys,
                                       sections))
                return NK_UNDETERMINED;
            iv.width = len / n;
            for (double fl : {iv.f[4], iv.f[5]}) {
                if (fl > fmax) {
                    fmax = fl;
                    rmax = rp;
                }
            }
            intervals.push_back(iv);
        }
    }
    if (intervals.empty() || !(fmax > 0.0)) return NK_UNDETERMINED;
    if (has_a) member_transform(ha.data(), rmax, 12, -1);
    if (has_b) member_transform(hb.data(), rmax, 12, -1);

    const Rotation identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Determinants of the end displacements of the member clamped at its first node, for the
    // bending planes x-z (dz) and x-y (dy).
    auto determinants = [&](double nf, double& dz, double& dy) {
        double x[48] = {};
        const int force[4] = {7, 8, 10, 11};  // Vy, Vz, My, Mz
        for (int c = 0; c < 4; ++c) x[12 * c + force[c]] = 1.0;
        if (has_a) member_transfer_apply(ha, x, 4);
        for (const Interval& iv : intervals) {
            if (iv.width < 0.001) continue;
            SecondOrderSet f1, f2;
            member_second_order(f1, nf, iv.width, iv.f[4], 1);
            member_second_order(f2, nf, iv.width, iv.f[5], 1);
            TransferMatrix t;
            member_field_matrix(t, 1.0, DxPowers::of(iv.width), identity, iv.f, f1, f2);
            member_transfer_apply(t, x, 4);
        }
        if (has_b) member_transfer_apply(hb, x, 4);
        const double* vy = x;
        const double* vz = x + 12;
        const double* my = x + 24;
        const double* mz = x + 36;
        dz = vz[2] * my[4] - my[2] * vz[4];
        dy = vy[1] * mz[5] - mz[1] * vy[5];
    };

    double dz0, dy0;
    determinants(0.0, dz0, dy0);
    // A plane without bending flexibility has no stability limit of its own.
    const bool use_z = std::isfinite(dz0) && dz0 != 0.0;
    const bool use_y = std::isfinite(dy0) && dy0 != 0.0;
    if (!use_z && !use_y) return NK_UNDETERMINED;

    double n_prev = 0.0, rz_prev = 1.0, ry_prev = 1.0;
    const double pi_l = std::numbers::pi / length;
    double nf = -0.25 * pi_l * pi_l / fmax;
    // The secant root of one plane; false when it cannot be formed.
    auto root = [](double r, double r_prev, double n_now, double n_before, double& out) {
        const double den = r - r_prev;
        if (den == 0.0) {
            if (std::fabs(r) > 1e-12) return false;
            out = n_now;
            return true;
        }
        out = (r * n_before - r_prev * n_now) / den;
        return std::isfinite(out);
    };
    for (int pass = 1; pass < 2000; ++pass) {
        double dz, dy;
        determinants(nf, dz, dy);
        const double rz = use_z ? dz / dz0 : 1.0;
        const double ry = use_y ? dy / dy0 : 1.0;
        double next = -std::numeric_limits<double>::infinity();
        double candidate;
        if (use_z) {
            if (!root(rz, rz_prev, nf, n_prev, candidate)) return NK_UNDETERMINED;
            next = std::max(next, candidate);
        }
        if (use_y) {
            if (!root(ry, ry_prev, nf, n_prev, candidate)) return NK_UNDETERMINED;
            next = std::max(next, candidate);
        }
        if (!std::isfinite(next) || next == 0.0) return NK_UNDETERMINED;
        // A root approached from the unstable side ends with a tiny negative ratio.
        const bool settled_z = rz > 0.0 || std::fabs(rz) < 1e-9;
        const bool settled_y = ry > 0.0 || std::fabs(ry) < 1e-9;
        if (std::fabs((nf - next) / next) < 1e-8 && settled_z && settled_y)
            return nf < 0.0 ? nf : NK_UNDETERMINED;
        n_prev = nf;
        rz_prev = rz;
        ry_prev = ry;
        nf = next;
    }
    return nf < 0.0 && std::isfinite(nf) ? nf : NK_UNDETERMINED;
}

}  // namespace rumo
