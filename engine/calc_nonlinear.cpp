#include "engine/calc_nonlinear.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "engine/assembly.h"
#include "engine/band_solver.h"
#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "engine/member_records.h"
#include "engine/member_stiffness.h"
#include "engine/result_store.h"
#include "engine/run_messages.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_rules.h"

namespace rumo {
namespace {

constexpr const char* NONLINEAR_TEXT = "Nichtlineare Berechnung";
constexpr double COUPLING_MIN_SPRING = 1e-10;
constexpr double COUPLING_MIN_ROTATION_SPRING = 0.1;
constexpr double COUPLING_MAX_SPRING = 1e10;  // also the stiffness of a released hinge DOF
constexpr double FACTOR_MIN = 0.01;           // collectives and search steps below this are not run
constexpr double NODE_LOAD_FACTOR_MIN = 0.001;
constexpr double FORCE_CHANGE_MIN = 0.01;  // kN; smaller changes of a normal force are ignored

// The step text shown on the status line during the current iteration.
std::string g_detail;

void step(const char* text) {
    run_step_text(NONLINEAR_TEXT, g_detail, text);
}

// Index of each active DOF among the active ones (-1 for an inactive DOF).
std::array<int, 6> packed_dofs() {
    std::array<int, 6> q;
    int next = 0;
    for (size_t k = 0; k < 6; ++k) q[k] = g_calc_header.dof_active[k] ? next++ : -1;
    return q;
}

// The factor of a node load in collective n at the current load factor, as the assembly applies
// it; 0 for factors too small to count.
double node_load_factor(const LastRecord& l, int n) {
    const double f = koll_get_factor(n, l.lc, nullptr) * g_nl_factor;
    return std::fabs(f) >= NODE_LOAD_FACTOR_MIN ? f : 0.0;
}

// The same for an imposed support displacement; 0 for other loads.
double imposed_factor(const LastRecord& l, int n) {
    return l.type == 1 || l.type == 2 ? node_load_factor(l, n) : 0.0;
}

// The normal force the element used for the member's last stiffness: the previous iteration's
// force, unless a tension-only or compression-only member was switched off or the theory leaves
// second order out for it.
double normal_force_used(const StabRecord& stab, const NlMemberState& nl) {
    double n = nl.n_prev;
    MemberData data;
    if (member_data_from_store(stab, data) && !data.segments.empty()) {
        const int dbz = data.segments.front().section.dbz;
        if (dbz % 10 != 0 && static_cast<double>(dbz) * n < 0.0) {
            const double limit = dbz / 10 >= 1 ? std::fabs(nl.nk) * (dbz / 10) * 0.01 : 1e-6;
            if (std::fabs(n) > limit) n = 0.0;
        }
    }
    if (g_calc_header.theory < 0 || (g_calc_header.theory == 0 && n > 0.0)) n = 0.0;
    return n;
}

// Sorts a result chapter by object and collective, renumbers it and points every object at its
// first record.
void index_results(int ic, ResultSlot slot) {
    for (int p = 1; p <= dbm_nrec(CHAP_KNOT); ++p) {
        KnotRecord k;
        if (dbm_sget(CHAP_KNOT, p, &k) <= 0) continue;
        k.res_first[slot] = 0;
        dbm_sput(CHAP_KNOT, p, &k);
    }
    for (int p = 1; p <= dbm_nrec(CHAP_STAB); ++p) {
        StabRecord s;
        if (dbm_sget(CHAP_STAB, p, &s) <= 0) continue;
        s.res_first[slot] = 0;
        dbm_sput(CHAP_STAB, p, &s);
    }
    for (int p = 1; p <= dbm_nrec(CHAP_KOPP); ++p) {
        KoppRecord c;
        if (dbm_sget(CHAP_KOPP, p, &c) <= 0) continue;
        c.res_first[slot] = 0;
        dbm_sput(CHAP_KOPP, p, &c);
    }
    if (dbm_nrec(ic) <= 0) return;
    dbm_sort(ic, "i4:8 i4:12 i4:4 ");
    dbm_sort(ic, "perm");
    const int n = dbm_nrec(ic);
    int kind = 0, obj = 0;
    for (int r = 1; r <= n; ++r) {
        ResultRecord rec;
        if (dbm_get(ic, r, &rec) <= 0) continue;
        if (rec.kind == kind && rec.obj == obj) continue;
        kind = rec.kind;
        obj = rec.obj;
        if (kind == RESULT_NODE) {
            KnotRecord k;
            if (dbm_get(CHAP_KNOT, obj, &k) <= 0) continue;
            k.res_first[slot] = r;
            dbm_put(CHAP_KNOT, obj, &k);
        } else if (kind == RESULT_MEMBER) {
            StabRecord s;
            if (dbm_get(CHAP_STAB, obj, &s) <= 0) continue;
            s.res_first[slot] = r;
            dbm_put(CHAP_STAB, obj, &s);
        } else if (kind == RESULT_COUPLING) {
            KoppRecord c;
            if (dbm_get(CHAP_KOPP, obj, &c) <= 0) continue;
            c.res_first[slot] = r;
            dbm_put(CHAP_KOPP, obj, &c);
        }
    }
}

// Releases the run buffers and the nonlinear state however the run ends.
struct RunBuffers {
    RunBuffers() {
        try {
            calc_buffers_allocate(1, !calc_sparse_prepare());
        } catch (...) {
            calc_sparse_release();
            throw;
        }
        try {
            const size_t d = static_cast<size_t>(calc_dofs_per_node());
            const size_t nodes = static_cast<size_t>(std::max(dbm_nrec(CHAP_KNOT), 0));
            const size_t couplings = static_cast<size_t>(std::max(dbm_nrec(CHAP_KOPP), 1));
            const size_t members = static_cast<size_t>(std::max(dbm_nrec(CHAP_STAB), 0));
            g_nl_support_state.assign(d * nodes, 1);
            g_nl_coupling_state.assign(d * couplings, 1);
            g_nl_members.assign(members, NlMemberState{});
        } catch (const std::bad_alloc&) {
            release();
            run_message('X', "Nicht genügend Speicher für die Berechnung!");
        }
    }
    ~RunBuffers() { release(); }
    RunBuffers(const RunBuffers&) = delete;
    RunBuffers& operator=(const RunBuffers&) = delete;
    static void release() {
        calc_sparse_release();
        calc_buffers_free();
        std::vector<int>().swap(g_nl_support_state);
        std::vector<int>().swap(g_nl_coupling_state);
        std::vector<NlMemberState>().swap(g_nl_members);
    }
};

// Every member without normal force, every support and hinge acting: the start of a load step.
void reset_load_step() {
    for (NlMemberState& m : g_nl_members) {
        m.n = 0.0;
        m.n_prev = 0.0;
        m.a = 1.0;
    }
    std::fill(g_nl_support_state.begin(), g_nl_support_state.end(), 1);
    std::fill(g_nl_coupling_state.begin(), g_nl_coupling_state.end(), 1);
}

struct Outcome {
    int code = 0, place = 0;
    double value = 0;
    int first_code = 0;
    MemberFailure why = MemberFailure::none;
};

// Iterates one load step at the current load factor. `first` marks the first iteration of the
// collective's first load step, whose solution is stored in EVN1.
Outcome iterate(const StnbRecord& coll, int j, int step_nr, int& evn1, double& value) {
    const int max_it = std::max(g_calc_header.max_iter, 1);
    const char letter = static_cast<char>('A' + std::clamp(coll.letter, 0, 25));
    Outcome o;
    reset_load_step();
    for (int it = 1; it <= max_it; ++it) {
        const bool first = step_nr == 1 && it == 1;
        g_detail = format_c(", %8.3lf x %c %i ( %i / %i / %i )", g_nl_factor, letter, coll.nr, it,
                            step_nr, max_it);
        calc_clear_system();
        MemberFailure why = MemberFailure::none;
        // The assembly moves the normal forces on; a system assembled again for the band starts
        // from the same ones.
        std::vector<NlMemberState> members_before;
        if (calc_sparse_active()) members_before = g_nl_members;
        asm_system(NONLINEAR_TEXT, g_detail, coll.nr, o.code, o.place, &why);
        if (o.code != MEMBER_OK) {
            // Only the series' range depends on the load factor; other causes end the collective.
            o.code =
                why == MemberFailure::second_order_limit ? NL_MEMBER_FAILED : NL_ELEMENT_FAILED;
            value = static_cast<double>(why);
            o.why = why;
            break;
        }
        step("Gleichgewichtskontrolle");
        if (first) calc_nonlinear_equilibrium(coll.nr);
        step("Gleichungssystem");
        calc_solve_system(1, o.code, o.place, [&coll, &members_before] {
            g_nl_members = members_before;
            int again = MEMBER_OK, at = 0;
            asm_system(NONLINEAR_TEXT, g_detail, coll.nr, again, at);
            step("Gleichungssystem");
        });
        if (first) {
            o.first_code = o.code;
            if (o.code == BAND_SOLVED) {
                calc_nonlinear_store(j, CHAP_EVN1);
                ++evn1;
            }
        }
        if (o.code != BAND_SOLVED) {
            o.code = NL_SINGULAR;
            break;
        }
        step("Konvergenz, Stabilität");
        o.code = NL_CONVERGED;
        nl_check_members(o.code, o.place, value);
        if (o.code == NL_ABOVE_CRITICAL) break;
        if (o.code == NL_NO_CONVERGENCE) continue;
        nl_check_supports(o.code, o.place, value);
        if (o.code != NL_SUPPORT_CHANGED) nl_check_couplings(o.code, o.place, value);
        if (o.code == NL_SUPPORT_CHANGED || o.code == NL_HINGE_CHANGED) continue;
        o.code = NL_CONVERGED;
        o.place = it * 10;
        break;
    }
    return o;
}

}  // namespace

void calc_nonlinear_equilibrium(int n) {
    double sums[6] = {};
    const int nodes = dbm_nrec(CHAP_KNOT);
    for (int p = 1; p <= nodes; ++p) {
        run_progress(p, nodes);
        KnotRecord k;
        if (dbm_sget(CHAP_KNOT, p, &k) <= 0) continue;
        double r[6];
        calc_node_solution(k.mark, 0, r);
        if (k.support > 0)
            for (const LastRecord& l : calc_node_loads(k)) {
                const double f = imposed_factor(l, n);
                if (f != 0.0)
                    for (int i = 0; i < 6; ++i) r[i] -= f * l.comp[i];
            }
        r[3] += r[2] * k.y - r[1] * k.z;
        r[4] += r[0] * k.z - r[2] * k.x;
        r[5] += r[1] * k.x - r[0] * k.y;
        for (int i = 0; i < 6; ++i) sums[i] += r[i];
    }
    StnbRecord s;
    if (dbm_get(CHAP_STNB, n, &s) <= 0) return;
    for (int i = 0; i < 6; ++i) s.sums[i] += sums[i];
    dbm_put(CHAP_STNB, n, &s);
}

void nl_check_members(int& code, int& place, double& value) {
    if (g_calc_header.sys_type == SYS_GRILLAGE) return;
    const int n = dbm_nrec(CHAP_STAB);
    double max_change = 0.0, max_ratio = 0.0;
    int change_member = 0, ratio_member = 0;
    for (int s = 0; s < n && static_cast<size_t>(s) < g_nl_members.size(); ++s) {
        run_progress(s + 1, n);
        StabRecord stab;
        if (dbm_sget(CHAP_STAB, s + 1, &stab) <= 0) continue;
        const int ea = calc_first_equation(stab.node_a), eb = calc_first_equation(stab.node_b);
        if (ea < 0 || eb < 0) continue;
        NlMemberState& nl = g_nl_members[static_cast<size_t>(s)];
        double u[12];
        calc_node_solution(ea, 0, u);
        calc_node_solution(eb, 0, u + 6);
        member_rotate_vectors(u, member_rot_at(s), 12, 1, +1);
        const double normal =
            nl.n - (member_stiff_at(s, 0, 0) * u[0] + member_stiff_at(s, 0, 6) * u[6]);
        nl.n = normal;
        // A critical force that could not be determined sets no limit.
        if (std::fabs(nl.nk) > NK_UNDETERMINED && nl.a <= 1.0) {
            const double ratio = nl.n_prev / nl.nk;
            if (ratio > max_ratio) {
                max_ratio = ratio;
                ratio_member = stab.nr;
            }
        }
        const double diff = std::fabs(nl.n_prev - normal);
        const double larger = std::max(std::fabs(nl.n_prev), std::fabs(normal));
        if (diff >= FORCE_CHANGE_MIN && larger >= FORCE_CHANGE_MIN) {
            const double change = 100.0 * diff / larger;
            if (change > max_change) {
                max_change = change;
                change_member = stab.nr;
            }
        }
    }
    if (max_change > g_calc_header.delta) {
        code = NL_NO_CONVERGENCE;
        place = change_member * 10;
        value = max_change;
    } else if (max_ratio > 1.0) {
        code = NL_ABOVE_CRITICAL;
        place = ratio_member * 10;
        value = max_ratio;
    } else {
        code = NL_CONVERGED;
        place = 0;
        value = max_change;
    }
}

void nl_check_supports(int& code, int& place, double& value) {
    const int n = dbm_nrec(CHAP_KNOT);
    const std::array<int, 6> packed = packed_dofs();
    for (int p = 1; p <= n; ++p) {
        KnotRecord k;
        if (dbm_sget(CHAP_KNOT, p, &k) <= 0) continue;
        GeleRecord g;
        if (k.support <= 0 || dbm_get(CHAP_GELE, k.support, &g) <= 0) continue;
        double u[6];
        calc_node_solution(k.mark, 0, u);
        Rotation r;
        if (calc_kosy_rotation(k.kosy, r)) member_rotate_vectors(u, r, 6, 1, +1);
        for (int q = 0; q < 6; ++q) {
            if (g.one_sided[q] == 0 || g.spring[q] == 0.0 || packed[static_cast<size_t>(q)] < 0)
                continue;
            const size_t state = static_cast<size_t>(k.mark + packed[static_cast<size_t>(q)]);
            if (state >= g_nl_support_state.size()) continue;
            const int acting = g.one_sided[q] * u[q] > 0.0 ? 1 : 0;
            if (acting == g_nl_support_state[state]) continue;
            g_nl_support_state[state] = acting;
            code = NL_SUPPORT_CHANGED;
            place = k.nr * 10 + q + 1;
            value = u[q];
        }
    }
}

void nl_check_couplings(int& code, int& place, double& value) {
    const int n = dbm_nrec(CHAP_KOPP);
    const int d = calc_dofs_per_node();
    const std::array<int, 6> packed = packed_dofs();
    for (int p = 1; p <= n; ++p) {
        run_progress(p, n);
        KoppRecord cp;
        if (dbm_sget(CHAP_KOPP, p, &cp) <= 0) continue;
        GeleRecord g;
        if (cp.hinge <= 0 || dbm_get(CHAP_GELE, cp.hinge, &g) <= 0) continue;
        const int ea = calc_first_equation(cp.node_a), eb = calc_first_equation(cp.node_b);
        if (ea < 0 || eb < 0) continue;
        double ua[6], ub[6];
        calc_node_solution(ea, 0, ua);
        calc_node_solution(eb, 0, ub);
        const CouplingMotion m = coupling_motion(cp, ua, ub);
        for (int k = 0; k < 6; ++k) {
            const int pk = packed[static_cast<size_t>(k)];
            if (pk < 0) continue;
            const size_t state = static_cast<size_t>((p - 1) * d + pk);
            if (state >= g_nl_coupling_state.size()) continue;
            const double floor = k < 3 ? COUPLING_MIN_SPRING : COUPLING_MIN_ROTATION_SPRING;
            const double c = std::clamp(std::fabs(g.spring[k]), floor, COUPLING_MAX_SPRING);
            const double delta = -m.delta[k];  // second side minus first side
            const double f = g.one_sided[k] * delta * c;
            if (!(std::fabs(f) >= 1e-4)) continue;
            int& s = g_nl_coupling_state[state];
            if ((f > 0 && s == 0) || (f < 0 && s == 1)) {
                s = f > 0 ? 1 : 0;
                code = NL_HINGE_CHANGED;
                place = cp.nr * 10 + k + 1;
                value = delta;
            }
        }
    }
}

int calc_nonlinear_store(int j, int chapter) {
    StnbRecord coll;
    if (dbm_sget(CHAP_STNB, j, &coll) <= 0) return 0;
    const char letter = static_cast<char>('A' + std::clamp(coll.letter, 0, 25));
    ResultStoreRules rules;
    rules.source = RESULT_NONLINEAR;
    rules.chapter = chapter;
    rules.calc_text = NONLINEAR_TEXT;
    rules.detail = format_c("(%c%i)", letter, coll.nr);
    rules.columns.push_back({.case_nr = coll.nr, .rhs = 0});
    rules.load_factor = [n = coll.nr](const LastRecord& l, const ResultColumn&) {
        return node_load_factor(l, n);
    };
    // Only the support DOFs that act in the final state carry a reaction.
    const std::array<int, 6> packed = packed_dofs();
    rules.support_acts = [packed](const KnotRecord& k, int q) {
        const int pq = packed[static_cast<size_t>(q)];
        if (pq < 0) return true;
        const size_t state = static_cast<size_t>(k.mark + pq);
        return state >= g_nl_support_state.size() || g_nl_support_state[state] != 0;
    };
    // A released hinge DOF keeps the rigid stiffness, ry and rz at least the assembly's floor.
    rules.coupling_springs = [packed, d = calc_dofs_per_node()](int p, const GeleRecord* hinge) {
        std::array<double, 6> spring = coupling_hinge_springs(hinge);
        if (hinge == nullptr) return spring;
        for (size_t k = 0; k < 6; ++k) {
            const size_t state = static_cast<size_t>((p - 1) * d + packed[k]);
            if (packed[k] >= 0 && state < g_nl_coupling_state.size() &&
                g_nl_coupling_state[state] == 0)
                spring[k] = COUPLING_MAX_SPRING;
            if (k >= 4) spring[k] = std::max(spring[k], COUPLING_MIN_ROTATION_SPRING);
        }
        return spring;
    };
    rules.one_sided_couplings = true;
    rules.member_fields = [](int s, const StabRecord& stab, const double u[12], ResultRecord& rec) {
        const NlMemberState& nl = g_nl_members[static_cast<size_t>(s)];
        rec.val[24] = normal_force_used(stab, nl);
        rec.val[25] = nl.a > 1.0 ? u[6] - u[0] : 0.0;
    };
    rules.hinge_warning = [j](const ResultColumn&, int place, double rotation) {
        StnbRecord st;
        if (dbm_sget(CHAP_STNB, j, &st) > 0) {
            st.nl_code = NL_HINGE_ROTATION;
            st.nl_pos = place;
            st.nl_value = rotation;
            dbm_sput(CHAP_STNB, j, &st);
        }
    };
    return result_store(rules) >= 0 ? 1 : 0;
}

void calc_nonlinear() {
    const auto start = std::chrono::steady_clock::now();
    g_calc_header.nl_seconds = 0;
    calc_ensure_sorted({CHAP_KNOT, CHAP_KOPP, CHAP_STAB, CHAP_STNB});
    g_calc_mode = CALC_NONLINEAR;
    int run_flag = 1;
    int evn1 = 0, evnb = 0;
    {
        RunBuffers buffers;
        asm_equation_table();
        const int members = dbm_nrec(CHAP_STAB);
        for (int s = 0; s < members; ++s) {
            run_progress(s + 1, members);
            StabRecord stab;
            if (dbm_sget(CHAP_STAB, s + 1, &stab) <= 0) continue;
            g_nl_members[static_cast<size_t>(s)].nk = member_stiffness_nl(g_calc_header, stab);
        }
        g_calc_header.n_evn1_coll = 0;
        g_calc_header.n_evnb_coll = 0;
        const int ncoll = dbm_nrec(CHAP_STNB);
        for (int j = 1; j <= ncoll; ++j) {
            StnbRecord s;
            if (dbm_sget(CHAP_STNB, j, &s) <= 0) continue;
            std::fill(std::begin(s.sums), std::end(s.sums), 0.0);
            s.nl_code = NL_NOT_CALCULATED;
            s.factor_reached = -1.0;
            s.first_code = 0;
            dbm_sput(CHAP_STNB, j, &s);
        }

        const int max_steps = std::max(g_calc_header.max_iter, 1);
        std::set<std::pair<int, int>> warned;
        for (int j = 1; j <= ncoll; ++j) {
            StnbRecord coll;
            if (dbm_sget(CHAP_STNB, j, &coll) <= 0) continue;
            const double nominal = koll_get_factor(coll.nr, 0, nullptr);
            if (!(nominal >= FACTOR_MIN)) continue;
            g_nl_factor = nominal;
            // 1 search after a failure, 2 always search, 3 no search (or the last run).
            int state =
                std::clamp(g_calc_header.factor_mode, NL_SEARCH_ON_FAILURE, NL_SEARCH_NEVER) + 1;
            double t = g_nl_factor;
            double reached = -1.0;
            double value = 0.0;
            int step_nr = 1;
            Outcome o;
            int first_code = 0;
            for (;;) {
                o = iterate(coll, j, step_nr, evn1, value);
                if (step_nr == 1) first_code = o.first_code;
                bool store = false;
                if (state == 3 || o.code == NL_ELEMENT_FAILED) {
                    store = true;
                } else if (o.code == NL_CONVERGED) {
                    if (state == 1)
                        store = true;
                    else if (t < 0)
                        t = -0.4 * t;
                } else if (o.code == NL_SINGULAR || o.code == NL_ABOVE_CRITICAL ||
                           o.code == NL_MEMBER_FAILED) {
                    if (state == 1) state = 2;
                    if (t > 0) t = -0.4 * t;
                    if (g_nl_factor <= -t) t = -0.8 * g_nl_factor;
                } else {
                    store = true;
                }
                if (store) break;
                if (std::fabs(t) < FACTOR_MIN || step_nr >= max_steps) {
                    reached = g_nl_factor;
                    g_nl_factor = nominal;
                    state = 3;
                } else {
                    g_nl_factor += t;
                }
                ++step_nr;
            }

            if (o.why != MemberFailure::none) {
                // One warning per member and cause, however many collectives meet it.
                const int member = o.place / 10;
                if (warned.insert({member, static_cast<int>(o.why)}).second)
                    run_member_failure(member, member_failure_text(o.why));
            }
            if (dbm_sget(CHAP_STNB, j, &coll) > 0) {
                coll.nl_code = o.code;
                coll.nl_pos = o.place;
                coll.nl_value = value;
                coll.factor_reached = reached;
                coll.first_code = first_code;
                dbm_sput(CHAP_STNB, j, &coll);
            }
            if (o.code == NL_CONVERGED) {
                run_flag = calc_nonlinear_store(j, CHAP_EVNB);
                ++evnb;
            } else {
                run_flag = 1;
            }
            status_out(STATUS_COLLECTIVE_DONE, j, 0, nullptr);
        }

        index_results(CHAP_EVN1, RES_EVN1);
        index_results(CHAP_EVNB, RES_EVNB);
    }
    g_calc_header.n_evn1_coll = evn1;
    g_calc_header.n_evnb_coll = evnb;
    g_calc_header.nl_status = run_flag;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    g_calc_header.nl_seconds =
        static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
}

}  // namespace rumo
