#include "engine/member_results.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/member_records.h"
#include "engine/member_stiffness.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/model_rules.h"

namespace rumo {
namespace {

// The interval made after every segment start, so that a point with the new section is
// delivered just behind it.
constexpr double SEGMENT_START_STEP = 1e-6;
// An interval end this close to the member end is moved onto it.
constexpr double END_SNAP = 1e-5;
// Shortest interval that is transferred (the same slack as the member element's walk, so both
// walks take the same decisions on a point load's 1e-5 interval).
constexpr double MIN_INTERVAL = 1e-5 * (1.0 - 1e-6);
// A load factor below this magnitude counts as absent.
constexpr double FACTOR_MIN = 0.001;
// Distance within which a haunch station's stored object is taken as it is [m].
constexpr double STATION_SNAP = 0.0001;

struct Row {
    StateVector z{};
    int case_nr = 0;
    double n2 = 0.0;              // axial force of second-order theory
    double elong = 0.0;           // axial elongation of a switched-off member
    std::array<double, 6> end{};  // displacements of the second node (member axes)
    int tie = -1;                 // its Tie, when the row is carried as one
};

// Bending components of the state: the unknown start forces Vy, Vz, My, Mz of a tie and the
// displacements v, w, phi_y, phi_z they are found from at the second node.
constexpr int TIE_FORCES[4] = {7, 8, 10, 11};
constexpr int TIE_DISPLACEMENTS[4] = {1, 2, 4, 5};

// A row under so much tension that rounding in its stored start state would grow along the
// member beyond the precision of the values: it is carried with the responses to its four
// bending start forces as well, and corrected at the end so that it meets the stored
// displacements of the second node.
struct Tie {
    std::array<double, 48> basis{};    // responses to unit start forces Vy, Vz, My, Mz
    double growth = 0.0;               // since the last orthonormal step
    std::vector<double> steps;         // per orthonormal step: R (16 values), then C (4)
    std::vector<double> coefficients;  // per step count: the correction of the basis (4)
};

// Solves the 4 x 4 system a * y = b (a by rows) as far as it determines y: rows scaled to a
// largest value of 1, complete pivoting, and an unknown whose pivot is negligible (a bending
// plane without flexibility, whose start forces move no displacement) left at 0. False when
// the values are not finite.
bool solve4(std::array<double, 16> a, std::array<double, 4> b, double y[4]) {
    auto at = [&a](int i, int j) -> double& { return a[static_cast<size_t>(4 * i + j)]; };
    for (int i = 0; i < 4; ++i) {
        double big = 0.0;
        for (int j = 0; j < 4; ++j) big = std::max(big, std::fabs(at(i, j)));
        if (!std::isfinite(big) || !std::isfinite(b[static_cast<size_t>(i)])) return false;
        if (big == 0.0) continue;
        for (int j = 0; j < 4; ++j) at(i, j) /= big;
        b[static_cast<size_t>(i)] /= big;
    }
    int col[4] = {0, 1, 2, 3};
    int rank = 0;
    for (; rank < 4; ++rank) {
        int pi = rank, pj = rank;
        for (int i = rank; i < 4; ++i)
            for (int j = rank; j < 4; ++j)
                if (std::fabs(at(i, j)) > std::fabs(at(pi, pj))) {
                    pi = i;
                    pj = j;
                }
        if (!(std::fabs(at(pi, pj)) > 1e-12)) break;
        for (int j = 0; j < 4; ++j) std::swap(at(rank, j), at(pi, j));
        std::swap(b[static_cast<size_t>(rank)], b[static_cast<size_t>(pi)]);
        for (int i = 0; i < 4; ++i) std::swap(at(i, rank), at(i, pj));
        std::swap(col[rank], col[pj]);
        for (int i = rank + 1; i < 4; ++i) {
            const double l = at(i, rank) / at(rank, rank);
            for (int j = rank; j < 4; ++j) at(i, j) -= l * at(rank, j);
            b[static_cast<size_t>(i)] -= l * b[static_cast<size_t>(rank)];
        }
    }
    double v[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = rank - 1; i >= 0; --i) {
        double t = b[static_cast<size_t>(i)];
        for (int j = i + 1; j < rank; ++j) t -= at(i, j) * v[j];
        v[i] = t / at(i, i);
    }
    for (int i = 0; i < 4; ++i) {
        y[col[i]] = v[i];
        if (!std::isfinite(v[i])) return false;
    }
    return true;
}

bool is_bow(int type) {
    return type == 26 || type == 27;
}
bool is_sway(int type) {
    return type == 28 || type == 29;
}

// Whether an interval end with `marks` is delivered in `mode`; `constant` says whether the
// point's segment has a constant section.
bool delivered(int mode, int marks, bool constant) {
    switch (mode) {
        case POINTS_DIVISIONS:
            return (marks & (POINT_MEMBER_END | POINT_DIVISION)) != 0;
        case POINTS_LOADS:
            return (marks & (POINT_MEMBER_END | POINT_DIVISION | POINT_LOAD_BOUNDARY)) != 0;
        case POINTS_SECTIONS:
            return (marks & (POINT_MEMBER_END | POINT_LOAD_BOUNDARY | POINT_SECTION)) != 0 ||
                   (constant && (marks & POINT_DIVISION) != 0);
        case POINTS_SINGLE:
            return (marks & POINT_REQUESTED) != 0;
        case POINTS_DENSE:
            return (marks & (POINT_MEMBER_END | POINT_LOAD_BOUNDARY | POINT_DIVISION)) != 0 ||
                   (constant && (marks & POINT_SECTION) != 0);
        default:
            return true;
    }
}

// The second-order axial force of a row as the walk uses it.
double second_order_force(int source, int theory, const ResultRecord& r) {
    if (source != RESULTS_NB) return 0.0;
    if (theory == 1) return r.val[24];
    if (theory == 0) return std::min(r.val[24], 0.0);
    return 0.0;
}

// Internal forces of state z turned onto the deformed axis, whose slopes against the member axis
// are the rotations plus the imperfection slopes sum_z, sum_y.
void deformed_axis_forces(const StateVector& z, double sum_z, double sum_y, double out[6]) {
    const double alpha = z[4] + std::atan(sum_z);
    const double beta = z[5] + std::atan(sum_y);
    const double s1 = std::sin(alpha), c1 = std::cos(alpha);
    const double s2 = std::sin(beta), c2 = std::cos(beta);
    const double n = z[6], vy = z[7], vz = z[8], mx = z[9], my = z[10], mz = z[11];
    out[0] = c1 * c2 * n + s2 * vy - s1 * vz;
    out[1] = c2 * vy - s2 * n;
    out[2] = s1 * n + c1 * vz;
    out[3] = c1 * c2 * mx + s2 * my - s1 * mz;
    out[4] = c2 * my - s2 * mx;
    out[5] = s1 * mx + c1 * mz;
}

// The section and material records of every segment; false when one is missing.
bool segment_records(const StabRecord& stab, std::vector<QuerRecord>& quer,
                     std::vector<MateRecord>& mate) {
    const int nseg = std::clamp(stab.nseg, 0, MAX_SEGMENTS);
    quer.assign(static_cast<size_t>(nseg), QuerRecord{});
    mate.assign(static_cast<size_t>(nseg), MateRecord{});
    for (int i = 0; i < nseg; ++i) {
        QuerRecord& q = quer[static_cast<size_t>(i)];
        if (stab.seg_quer[i] <= 0 || dbm_get(CHAP_QUER, stab.seg_quer[i], &q) <= 0) return false;
        if (q.material <= 0 || dbm_get(CHAP_MATE, q.material, &mate[static_cast<size_t>(i)]) <= 0)
            return false;
    }
    return nseg > 0;
}

double koll(int n, int i) {
    return koll_get_factor(n, i, nullptr);
}

}  // namespace

int member_point_results(int source, int component, int case_filter, int n, int point_mode,
                         double x_req, const StabRecord& stab, const member_row_fn& callback) {
    if (result_chapter(source) == 0) return 0;
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    const double length = stab.length;
    if (!(length > 0.0) || !std::isfinite(length)) return 0;

    if (component == MEMBER_FORCES_DEFORMED && (source != RESULTS_NB || sys.theory < 0))
        component = MEMBER_FORCES;
    if (component < MEMBER_DISPLACEMENTS || component > MEMBER_FORCES) component = MEMBER_FORCES;

    // Rows.
    const int slot = result_slot(source);
    std::vector<ResultRecord> records = result_rows(source, stab.res_first[slot], stab.nr,
                                                    result_row_count(source, sys), case_filter);
    if (source == RESULTS_DB && case_filter == 0 && !records.empty()) {
        // The modes the earthquake check uses and the static record.
        std::vector<ResultRecord> kept;
        const int used = std::max(sys.nfreq_used, 0);
        for (size_t i = 0; i < records.size(); ++i)
            if (static_cast<int>(i) < used || i + 1 == records.size()) kept.push_back(records[i]);
        records.swap(kept);
    }
    std::vector<Row> rows(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        Row& row = rows[i];
        std::copy(records[i].val, records[i].val + 12, row.z.begin());
        row.case_nr = records[i].case_nr;
        row.n2 = second_order_force(source, sys.theory, records[i]);
        row.elong = records[i].val[25];
        std::copy(records[i].val + 12, records[i].val + 18, row.end.begin());
    }
    const int nrows = static_cast<int>(rows.size());
    std::vector<int> cases(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) cases[i] = rows[i].case_nr;
    std::vector<double> values(6 * rows.size());

    // The member's frame, segments, breakpoints and load entries, as the element sees them.
    MemberData member;
    std::vector<QuerRecord> quer;
    std::vector<MateRecord> mate;
    if (!member_data_from_store(stab, member) || !segment_records(stab, quer, mate)) return 0;
    Rotation rot;
    const double angles[3] = {stab.phi_x, stab.phi_y, stab.phi_z};
    member_rotation(rot, angles);
    const ElementSystem esys = element_system(sys);
    const SectionValueSource* library = &section_library_values();
    MemberLayout layout;
    if (member_layout(esys, library, member, rot, layout) != MemberFailure::none) return 0;
    const std::vector<SectionBreakpoint>& bps = layout.breakpoints;
    const std::vector<MemberLoad>& entries = layout.entries;
    const int gamma_m_flag =
        (source == RESULTS_NB || source == RESULTS_N1) ? sys.gamma_m_reduce : 0;
    const bool space = sys.sys_type == SYS_SPACE_FRAME;
    // The case number of the dynamic source's static record.
    const int static_case = result_row_count(source, sys);

    if (point_mode == POINTS_SECTIONS && n > 0 && length / n < layout.longest_segment / 10.0)
        point_mode = POINTS_DENSE;

    // Rows carried as ties: under a tension whose growth over the member (the sum of k*dx,
    // k = sqrt(N/EI)) would let the rounding of the start state swamp the values.
    std::vector<Tie> ties;
    if (source == RESULTS_NB) {
        bool tension = false;
        for (const Row& row : rows)
            if (row.n2 > 0.0 && koll(row.case_nr, 0) != 0.0) tension = true;
        // The sum of sqrt(fl)*dx over the member's sections, fl as the walk takes it.
        double reach = 0.0;
        if (tension) {
            double from = 0.0;
            for (const SectionBreakpoint& b : bps) {
                const MemberSegment& seg = member.segments[static_cast<size_t>(b.segment)];
                FlexVector fb;
                Rotation rb;
                double hyb, hzb;
                if (!member_section_values(fb, rb, hyb, hzb, seg.section, breakpoint_slot(b),
                                           seg.material, gamma_m_flag, esys, library))
                    return 0;
                const double fl = space ? std::max(fb[4], fb[5]) : fb[4];
                reach += std::sqrt(std::max(fl, 0.0)) * std::max(b.x - from, 0.0);
                from = std::max(from, b.x);
            }
        }
        for (Row& row : rows) {
            if (!(row.n2 > 0.0) || koll(row.case_nr, 0) == 0.0) continue;
            if (!(std::sqrt(row.n2) * reach > TENSION_GROWTH_LIMIT)) continue;
            row.tie = static_cast<int>(ties.size());
            Tie tie;
            for (int j = 0; j < 4; ++j)
                tie.basis[static_cast<size_t>(12 * j + TIE_FORCES[j])] = 1.0;
            ties.push_back(tie);
        }
    }

    // Start hinge.
    if (member.hinge_a) {
        TransferMatrix h;
        member_unit_transfer(h, *member.hinge_a);
        for (Row& row : rows) member_transfer_apply(h, row.z.data(), 1);
        for (Tie& tie : ties) member_transfer_apply(h, tie.basis.data(), 4);
    }

    // What a point delivers, from the rows' states there.
    int result = 0;
    auto deliver = [&](double at, int segment, auto&& state_of) {
        for (int r = 0; r < nrows; ++r) {
            const Row& row = rows[static_cast<size_t>(r)];
            const StateVector& z = state_of(r);
            double* out = values.data() + 6 * r;
            switch (component) {
                case MEMBER_DISPLACEMENTS:
                case MEMBER_DISPLACEMENTS_GLOBAL:
                    std::copy(z.begin(), z.begin() + 6, out);
                    break;
                case MEMBER_FORCES_DEFORMED: {
                    double sum_z = 0.0, sum_y = 0.0;
                    if (row.n2 < 0.0) {
                        for (const MemberLoad& e : entries) {
                            if (e.lc == 0 || !(is_bow(e.type) || is_sway(e.type))) continue;
                            const double fe = koll(row.case_nr, e.lc);
                            if (!(std::fabs(fe) >= FACTOR_MIN)) continue;
                            const double k = is_bow(e.type) ? 2.0 * at / length - 1.0 : -1.0;
                            sum_z -= e.q[2] * k * fe;
                            sum_y += e.q[1] * k * fe;
                        }
                    }
                    deformed_axis_forces(z, sum_z, sum_y, out);
                    break;
                }
                default:
                    std::copy(z.begin() + 6, z.end(), out);
                    break;
            }
        }
        if (component == MEMBER_DISPLACEMENTS_GLOBAL)
            member_rotate_vectors(values.data(), rot, 6, nrows, -1);
        int created = 0;
        const int object = section_interpolate(stab, at, created);
        // Deleted however the call ends: a cancel ends the worker from inside the callback.
        const struct Made {
            int object;
            ~Made() {
                if (object >= 0) TEQ_PRO_Delete(object);
            }
        } made{created == 1 ? object : -1};
        if (callback) {
            result =
                callback(source, component, stab.nr, nrows, cases.data(), values.data(), at, object,
                         quer[static_cast<size_t>(segment)], mate[static_cast<size_t>(segment)]);
        }
    };

    // With ties the points are delivered once the walk has reached the second node: each keeps
    // the rows' states and the ties' bases there.
    struct Held {
        double x;
        int segment;
        std::vector<StateVector> states;
        std::vector<std::array<double, 48>> bases;
        std::vector<size_t> steps;
    };
    std::vector<Held> held;
    bool holding = true;  // false after the requested point of POINTS_SINGLE

    // Carries a row over a piece-wise interval: field matrices and the load terms of each
    // piece, point loads and jumps after the last. False when its axial force is unbounded.
    auto carry = [&](Row& row, double x, double x_next, double from, const FlexVector& f,
                     const Rotation& rp, double hy, double hz, const MemberMaterial& mat,
                     const TransferMatrix& first_order) {
        const bool second = source == RESULTS_NB;
        if (second && koll(row.case_nr, 0) == 0.0) return true;  // not carried
        const double dx = x_next - from;
        const bool field = dx >= MIN_INTERVAL;
        const double fl = space ? std::max(f[4], f[5]) : f[4];
        const int pieces = field && second ? member_second_order_pieces(row.n2, dx, fl) : 1;
        if (pieces == 0) return false;
        const double h = dx / pieces;
        const DxPowers p = DxPowers::of(h);
        SecondOrderSet f1 = FIRST_ORDER, f2 = FIRST_ORDER;
        TransferMatrix own;
        if (second) {
            member_second_order(f1, row.n2, h, f[4], 1);
            member_second_order(f2, row.n2, h, f[5], space ? 1 : 0);
            if (field) member_field_matrix(own, 1.0, p, rp, f, f1, f2);
        }
        const TransferMatrix& t = second ? own : first_order;
        Tie* tie = row.tie >= 0 ? &ties[static_cast<size_t>(row.tie)] : nullptr;
        const double piece_growth = tie ? member_tension_growth(row.n2, h, fl) : 0.0;
        for (int piece = 0; piece < pieces; ++piece) {
            const double x0 = piece == 0 ? from : from + piece * h;
            const bool last = piece == pieces - 1;
            if (field) {
                if (tie && tie->growth > 0.0 && tie->growth + piece_growth > TENSION_GROWTH_LIMIT) {
                    double r[16], c[4];
                    if (member_orthonormalize(tie->basis.data(), 4, row.z.data(), 1, r, c)) {
                        tie->steps.insert(tie->steps.end(), r, r + 16);
                        tie->steps.insert(tie->steps.end(), c, c + 4);
                    }
                    tie->growth = 0.0;
                }
                member_transfer_apply(t, row.z.data(), 1);
                if (tie) {
                    member_transfer_apply(t, tie->basis.data(), 4);
                    tie->growth += piece_growth;
                }
                if (second && row.elong != 0.0) row.z[0] += row.elong * h / length;
            }
            for (const MemberLoad& e : entries) {
                if (e.lc == 0 || !(e.start < x_next) || !(e.end > x)) continue;
                if (e.type < 13 && !(last && e.end <= x_next && length - e.end >= END_SNAP))
                    continue;
                if (e.type > 12 && !field) continue;
                double factor = 1.0;
                switch (source) {
                    case RESULTS_LB:
                        if (row.case_nr != e.lc) continue;
                        break;
                    case RESULTS_NB:
                    case RESULTS_N1:
                        factor = koll(row.case_nr, e.lc) * koll(row.case_nr, 0);
                        break;
                    default:  // dynamic: the static record only
                        if (row.case_nr != static_case) continue;
                        factor = koll(0, e.lc);
                        break;
                }
                if (!(std::fabs(factor) >= FACTOR_MIN)) continue;
                double* z = row.z.data();
                const double* q = e.q.data();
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
                        member_load_line(z, q, factor, x0, p, rp, f, f1, f2, 1.0);
                        break;
                    case 22:
                        member_load_torque(z, q, factor, x0, p, f);
                        break;
                    case 25:
                    case 30:
                    case 31:
                    case 32:
                        member_load_temperature(z, q, factor, x0, p, rp, f, f1, f2, mat.alpha_t, hy,
                                                hz);
                        break;
                    case 26:
                    case 27:
                    case 28:
                    case 29: {
                        if (!(row.n2 < 0.0)) break;
                        const double fn = koll(row.case_nr, e.lc) * row.n2;
                        if (is_bow(e.type))
                            member_load_bow(z, q, 2.0 * fn / length, p, rp, f, f1, f2,
                                            length / 2 - x0);
                        else
                            member_load_sway(z, q, fn, p, rp, f, f1, f2);
                        break;
                    }
                    default:
                        break;
                }
            }
        }
        return true;
    };

    FlexVector f{};
    Rotation rp{1, 0, 0, 0, 1, 0, 0, 0, 1};
    double hy = 0.0, hz = 0.0;
    int prev_bp = -1, prev_segment = -1;
    // x is where the walk stands; the rows hold the state at `carried`, which lags behind x only
    // after an interval too short to be carried (the point just behind a segment start, a
    // division point next to a load boundary). The next carried interval takes up that piece, so
    // no length of the member is lost.
    double x = 0.0, carried = 0.0;
    while (x < length) {
        // Where the interval ends, and what lies there.
        double x_next = length;
        int marks = 0;
        auto candidate = [&](double v, int mark) {
            if (!(x < v && v <= x_next)) return;
            marks = v < x_next ? mark : (marks | mark);
            x_next = v;
        };
        for (const MemberLoad& e : entries) {
            if (e.lc == 0) continue;
            candidate(e.start, POINT_LOAD_BOUNDARY);
            candidate(e.end, POINT_LOAD_BOUNDARY);
        }
        if (n > 0) {
            const double first = std::floor(x * n / length);
            for (double k = std::max(1.0, first); k <= n; k += 1.0) {
                const double v = k * length / n;
                if (v > x_next) break;
                candidate(v, POINT_DIVISION);
            }
        }
        if (point_mode == POINTS_SINGLE) candidate(x_req, POINT_REQUESTED);
        const int bp = breakpoint_at(bps, x);
        const SectionBreakpoint& here = bps[static_cast<size_t>(bp)];
        const MemberSection& section = member.segments[static_cast<size_t>(here.segment)].section;
        const bool constant = section.npro < 2;
        if (here.x > x && here.x <= x_next) {
            if (here.x < x_next) marks = 0;
            x_next = here.x;
            if (here.sub % 2 != 0 || constant) marks |= POINT_SECTION;
        }
        if (bp != prev_bp) {
            if (here.segment != prev_segment) {
                x_next = x + SEGMENT_START_STEP;
                marks = POINT_SECTION | POINT_DIVISION;
                prev_segment = here.segment;
            }
            const MemberSegment& seg = member.segments[static_cast<size_t>(here.segment)];
            if (!member_section_values(f, rp, hy, hz, seg.section, breakpoint_slot(here),
                                       seg.material, gamma_m_flag, esys, library))
                return result;
            prev_bp = bp;
        }
        if (length - x_next < END_SNAP) x_next = length;
        if (x == 0.0 || x_next == length) marks |= POINT_MEMBER_END;

        // Carry the rows over the interval.
        const double dx = x_next - carried;
        const bool field = dx >= MIN_INTERVAL;
        TransferMatrix first_order;
        if (field && source != RESULTS_NB)
            member_field_matrix(first_order, 1.0, DxPowers::of(dx), rp, f, FIRST_ORDER,
                                FIRST_ORDER);
        const MemberMaterial& mat = member.segments[static_cast<size_t>(here.segment)].material;
        for (Row& row : rows)
            if (!carry(row, x, x_next, carried, f, rp, hy, hz, mat, first_order)) return result;
        if (field) carried = x_next;

        // Deliver.
        if (delivered(point_mode, marks, constant)) {
            if (ties.empty()) {
                deliver(x_next, here.segment, [&](int r) -> const StateVector& {
                    return rows[static_cast<size_t>(r)].z;
                });
                if (result < 0) return result;
                if (point_mode == POINTS_SINGLE && marks == POINT_REQUESTED) return result;
            } else if (holding) {
                Held h{x_next, here.segment, {}, {}, {}};
                for (const Row& row : rows) h.states.push_back(row.z);
                for (const Tie& tie : ties) {
                    h.bases.push_back(tie.basis);
                    h.steps.push_back(tie.steps.size() / 20);
                }
                held.push_back(std::move(h));
                if (point_mode == POINTS_SINGLE && marks == POINT_REQUESTED) holding = false;
            }
        }
        x = x_next;
    }
    if (ties.empty()) return result;

    // The ties' corrections: the start forces that make each meet the second node's
    // displacements (through the end hinge), carried back through the orthonormal steps.
    FlexVector hinge_b{};
    if (member.hinge_b) hinge_b = *member.hinge_b;
    for (Row& row : rows) {
        if (row.tie < 0) continue;
        Tie& tie = ties[static_cast<size_t>(row.tie)];
        const size_t count = tie.steps.size() / 20;
        tie.coefficients.assign(4 * (count + 1), 0.0);
        std::array<double, 16> a{};
        std::array<double, 4> b{};
        for (int i = 0; i < 4; ++i) {
            const int d = TIE_DISPLACEMENTS[i];
            const double fb = hinge_b[static_cast<size_t>(d)];
            for (int j = 0; j < 4; ++j) {
                const double* v = tie.basis.data() + 12 * j;
                a[static_cast<size_t>(4 * i + j)] = v[d] + fb * v[6 + d];
            }
            b[static_cast<size_t>(i)] =
                row.end[static_cast<size_t>(d)] -
                (row.z[static_cast<size_t>(d)] + fb * row.z[static_cast<size_t>(6 + d)]);
        }
        double* y = tie.coefficients.data() + 4 * count;
        if (!solve4(a, b, y)) {
            // Ends that cannot be used: the states as carried from the start, whose coefficients
            // after each step are R*y + c of those before it.
            for (size_t s = 0; s < count; ++s) {
                const double* r = tie.steps.data() + 20 * s;
                const double* y0 = tie.coefficients.data() + 4 * s;
                double* y1 = tie.coefficients.data() + 4 * (s + 1);
                for (int i = 0; i < 4; ++i) {
                    y1[i] = r[16 + i];
                    for (int j = i; j < 4; ++j) y1[i] += r[4 * j + i] * y0[j];
                }
            }
            continue;
        }
        for (size_t s = count; s-- > 0;) {
            double* before = tie.coefficients.data() + 4 * s;
            std::copy(y, y + 4, before);
            member_coefficients_back(tie.steps.data() + 20 * s, 4, tie.steps.data() + 20 * s + 16,
                                     before);
            y = before;
        }
    }
    std::vector<StateVector> states(rows.size());
    for (const Held& h : held) {
        for (size_t r = 0; r < rows.size(); ++r) {
            StateVector z = h.states[r];
            const int t = rows[r].tie;
            if (t >= 0) {
                const Tie& tie = ties[static_cast<size_t>(t)];
                const double* y = tie.coefficients.data() + 4 * h.steps[static_cast<size_t>(t)];
                const std::array<double, 48>& basis = h.bases[static_cast<size_t>(t)];
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 12; ++i)
                        z[static_cast<size_t>(i)] += basis[static_cast<size_t>(12 * j + i)] * y[j];
            }
            states[r] = z;
        }
        deliver(h.x, h.segment,
                [&](int r) -> const StateVector& { return states[static_cast<size_t>(r)]; });
        if (result < 0) return result;
    }
    return result;
}

int section_interpolate(const StabRecord& stab, double x, int& created) {
    created = 0;
    // The segment whose end first reaches x, at most the last.
    MemberData shape;
    shape.length = stab.length;
    const int nseg = std::clamp(stab.nseg, 0, MAX_SEGMENTS);
    for (int i = 0; i < nseg; ++i)
        shape.segments.push_back({static_cast<double>(stab.seg_len[i]), {}, {}});
    MemberLayout layout;
    member_segment_layout(shape, layout);
    if (layout.segment_start.empty()) return -1;
    size_t i = 0;
    while (i + 1 < layout.segment_start.size() &&
           layout.segment_start[i] + layout.segment_length[i] < x)
        ++i;
    QuerRecord q;
    if (stab.seg_quer[i] <= 0 || dbm_get(CHAP_QUER, stab.seg_quer[i], &q) <= 0) return -1;

    const int npro = std::min(q.npro, SECTION_POSITIONS);
    if (npro <= 0) return -1;
    if (npro == 1) return q.pro[0];
    const double len = layout.segment_length[i];
    const double t = len > 0.0 ? std::clamp((x - layout.segment_start[i]) / len, 0.0, 1.0) : 0.0;
    for (int k = 0; k < npro; ++k)
        if (std::fabs(static_cast<double>(k) / (npro - 1) - t) * len < STATION_SNAP)
            return q.pro[k];

    const int s = q.pro[0], e = q.pro[npro - 1];
    if (s == e) return s;
    const int lines = TEQ_PRO_GetnWLine(s);
    if (lines < 1 || TEQ_PRO_GetnWLine(e) != lines) return -1;
    const int kind = TEQ_PRO_GetType(s);
    if (kind < 0) return -1;
    const int made = TEQ_PRO_Create();
    if (made < 0) return -1;
    auto fail = [made] {
        TEQ_PRO_Delete(made);
        return -1;
    };
    if (TEQ_PRO_Init(made, kind) < 0) return fail();
    int calc_type = 0;
    if (TEQ_PRO_GetCalcType(s, calc_type) >= 0) TEQ_PRO_SetCalcType(made, calc_type);
    for (int j = 0; j < lines; ++j) {
        WLine ls, le;
        if (TEQ_PRO_GetWLine(s, j, ls) < 0 || TEQ_PRO_GetWLine(e, j, le) < 0) return fail();
        WLine line = le;
        line.y1 = ls.y1 + t * (le.y1 - ls.y1);
        line.z1 = ls.z1 + t * (le.z1 - ls.z1);
        line.y2 = ls.y2 + t * (le.y2 - ls.y2);
        line.z2 = ls.z2 + t * (le.z2 - ls.z2);
        if (TEQ_PRO_AddWLine(made, line) < 0) return fail();
        int group = 0;
        if (TEQ_PRO_GetWLineGroup(s, j, group) >= 0) TEQ_PRO_SetWLineGroup(made, j, group);
    }
    SectionValues v;
    if (TEQ_PRO_Calculate(made) < 0 || TEQ_PRO_GetResultTqs(made, 0, v) < 0) return fail();
    const double yc = v.v[SV_YC], zc = v.v[SV_ZC];
    if (std::fabs(yc) > 0.01 || std::fabs(zc) > 0.01) {
        TEQ_PRO_Move(made, -yc, -zc);
        if (TEQ_PRO_Calculate(made) < 0) return fail();
    }
    created = 1;
    return made;
}

}  // namespace rumo
