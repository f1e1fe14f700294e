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
    double n2 = 0.0;     // axial force of second-order theory
    double elong = 0.0;  // axial elongation of a switched-off member
};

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

    // Start hinge.
    if (member.hinge_a) {
        TransferMatrix h;
        member_unit_transfer(h, *member.hinge_a);
        for (Row& row : rows) member_transfer_apply(h, row.z.data(), 1);
    }

    FlexVector f{};
    Rotation rp{1, 0, 0, 0, 1, 0, 0, 0, 1};
    double hy = 0.0, hz = 0.0;
    int prev_bp = -1, prev_segment = -1;
    int result = 0;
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
        const DxPowers p = DxPowers::of(dx);
        const bool field = dx >= MIN_INTERVAL;
        if (field) {
            TransferMatrix t;
            if (source != RESULTS_NB) {
                member_field_matrix(t, 1.0, p, rp, f, FIRST_ORDER, FIRST_ORDER);
                for (Row& row : rows) member_transfer_apply(t, row.z.data(), 1);
            } else {
                for (Row& row : rows) {
                    if (koll(row.case_nr, 0) == 0.0) continue;
                    SecondOrderSet f1, f2;
                    member_second_order(f1, row.n2, dx, f[4], 1);
                    member_second_order(f2, row.n2, dx, f[5], space ? 1 : 0);
                    member_field_matrix(t, 1.0, p, rp, f, f1, f2);
                    member_transfer_apply(t, row.z.data(), 1);
                    if (row.elong != 0.0) row.z[0] += row.elong * dx / length;
                }
            }
        }
        const double x0 = carried;
        if (field) carried = x_next;

        // Loads within the interval.
        for (const MemberLoad& e : entries) {
            if (e.lc == 0 || !(e.start < x_next) || !(e.end > x)) continue;
            if (e.type < 13 && !(e.end <= x_next && length - e.end >= END_SNAP)) continue;
            if (e.type > 12 && !field) continue;
            const double* q = e.q.data();
            for (Row& row : rows) {
                double factor = 1.0;
                SecondOrderSet f1 = FIRST_ORDER, f2 = FIRST_ORDER;
                switch (source) {
                    case RESULTS_LB:
                        if (row.case_nr != e.lc) continue;
                        break;
                    case RESULTS_NB:
                    case RESULTS_N1:
                        factor = koll(row.case_nr, e.lc) * koll(row.case_nr, 0);
                        if (source == RESULTS_NB) {
                            member_second_order(f1, row.n2, dx, f[4], 1);
                            member_second_order(f2, row.n2, dx, f[5], space ? 1 : 0);
                        }
                        break;
                    default:  // dynamic: the static record only
                        if (row.case_nr != static_case) continue;
                        factor = koll(0, e.lc);
                        break;
                }
                if (!(std::fabs(factor) >= FACTOR_MIN)) continue;
                double* z = row.z.data();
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
                    case 32: {
                        const MemberMaterial& m =
                            member.segments[static_cast<size_t>(here.segment)].material;
                        member_load_temperature(z, q, factor, x0, p, rp, f, f1, f2, m.alpha_t, hy,
                                                hz);
                        break;
                    }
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

        // Deliver.
        if (delivered(point_mode, marks, constant)) {
            for (int r = 0; r < nrows; ++r) {
                const Row& row = rows[static_cast<size_t>(r)];
                double* out = values.data() + 6 * r;
                switch (component) {
                    case MEMBER_DISPLACEMENTS:
                    case MEMBER_DISPLACEMENTS_GLOBAL:
                        std::copy(row.z.begin(), row.z.begin() + 6, out);
                        break;
                    case MEMBER_FORCES_DEFORMED: {
                        double sum_z = 0.0, sum_y = 0.0;
                        if (row.n2 < 0.0) {
                            for (const MemberLoad& e : entries) {
                                if (e.lc == 0 || !(is_bow(e.type) || is_sway(e.type))) continue;
                                const double fe = koll(row.case_nr, e.lc);
                                if (!(std::fabs(fe) >= FACTOR_MIN)) continue;
                                const double k =
                                    is_bow(e.type) ? 2.0 * x_next / length - 1.0 : -1.0;
                                sum_z -= e.q[2] * k * fe;
                                sum_y += e.q[1] * k * fe;
                            }
                        }
                        deformed_axis_forces(row.z, sum_z, sum_y, out);
                        break;
                    }
                    default:
                        std::copy(row.z.begin() + 6, row.z.end(), out);
                        break;
                }
            }
            if (component == MEMBER_DISPLACEMENTS_GLOBAL)
                member_rotate_vectors(values.data(), rot, 6, nrows, -1);
            int created = 0;
            const int object = section_interpolate(stab, x_next, created);
            if (callback) {
                result = callback(source, component, stab.nr, nrows, cases.data(), values.data(),
                                  x_next, object, quer[static_cast<size_t>(here.segment)],
                                  mate[static_cast<size_t>(here.segment)]);
            }
            if (created == 1) TEQ_PRO_Delete(object);
            if (result < 0) return result;
            if (point_mode == POINTS_SINGLE && marks == POINT_REQUESTED) return result;
        }
        x = x_next;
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
