#include "engine/calc_dynamic.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/assembly.h"
#include "engine/band_solver.h"
#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "engine/eigen_solver.h"
#include "engine/member_stiffness.h"
#include "engine/result_store.h"
#include "engine/run_messages.h"
#include "store/chapters.h"
#include "store/model_rules.h"

namespace rumo {
namespace {

constexpr const char* DYNAMIC_TEXT = "Dynamische Berechnung";
constexpr double FACTOR_MIN = 0.001;

void step(const char* text) {
    run_step_text(DYNAMIC_TEXT, "", text);
}

// Holds the run buffers, the solver's arrays and the hand-over from the assembly for one run, and
// releases them however the run ends.
struct DynamicRun {
    DynamicRun() {
        g_eigen_collect = [](int op, int index, const double* m) {
            eigen_calc(op, index, 0, const_cast<double*>(m));
        };
    }
    ~DynamicRun() {
        g_eigen_collect = nullptr;
        eigen_calc(EIGEN_FREE, 0, 0, nullptr);
        calc_buffers_free();
    }
    DynamicRun(const DynamicRun&) = delete;
    DynamicRun& operator=(const DynamicRun&) = delete;
};

}  // namespace

void calc_dynamic_masses() {
    const double* g = g_calc_header.gravity;
    const double length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    const int n = dbm_nrec(CHAP_KNOT);
    const int f = calc_dofs_per_node();
    for (int p = 1; p <= n; ++p) {
        run_progress(p, n);
        KnotRecord k;
        if (dbm_sget(CHAP_KNOT, p, &k) <= 0) continue;
        double force[6];
        calc_node_solution(k.mark, 1, force);
        // The weight is the force's component along gravity; without a gravity direction no
        // node has a mass.
        const double weight =
            length > 0 ? std::fabs(g[0] * force[0] + g[1] * force[1] + g[2] * force[2]) / length
                       : 0.0;
        // A factor of the weighting collective that is no finite number reaches the masses here.
        if (!std::isfinite(weight))
            run_message_field('X', "Ungültiger Wert in Knoten %i: %s ist keine endliche Zahl!",
                              k.nr, 0, "Masse");
        double mass[3] = {weight / 10.0, weight / 10.0, weight / 10.0};
        eigen_calc(EIGEN_ADD_MASS, k.mark / f, 0, mass);
        k.mass = weight;
        dbm_sput(CHAP_KNOT, p, &k);
    }
}

void calc_dynamic_store() {
    const int q = dbm_nrec(CHAP_DYNA);
    ResultStoreRules rules;
    rules.source = RESULT_DYNAMIC;
    rules.chapter = CHAP_EVDB;
    rules.index_slot = RES_EVDB;
    rules.calc_text = DYNAMIC_TEXT;
    // The modes, then the static response to the weighted loads.
    for (int c = 1; c <= q; ++c) rules.columns.push_back({.case_nr = c, .rhs = -1, .mode = c - 1});
    rules.columns.push_back({.case_nr = q + 1, .rhs = 0});
    // The weighted loads act in the static record only.
    rules.load_factor = [](const LastRecord& l, const ResultColumn& c) {
        if (c.rhs < 0) return 0.0;
        const double factor = koll_get_factor(0, l.lc, nullptr);
        return std::fabs(factor) >= FACTOR_MIN ? factor : 0.0;
    };
    result_store(rules);
}

namespace {

// The static solve in the sparse form, judged as the band judges its solution. False where the
// sparse form cannot judge the system: the run then goes again in the band.
bool sparse_static_solve() {
    if (asm_marked_singular()) return false;
    band_threads_from_setting();
    const int stride = calc_rhs_stride();
    return eigen_sparse_static(g_rhs.data(), stride, 2, band_threads()) &&
           band_run_solution_in_limits(2);
}

// One dynamic run; false when the sparse form gave up and the run must go again in the band.
bool dynamic_run(bool sparse_allowed, int& status) {
    DynamicRun run;
    eigen_calc(EIGEN_SETUP, g_calc_header.nfreq, 0, nullptr);
    // A large system is factorised in sparse form, which needs no band.
    const bool sparse = sparse_allowed && eigen_sparse_prepare(g_calc_header.half_band);
    // The band and the right-hand sides come zeroed from the allocation.
    calc_buffers_allocate(2, !sparse);
    asm_equation_table();

    int code = MEMBER_OK, place = 0;
    MemberFailure why = MemberFailure::none;
    asm_system(DYNAMIC_TEXT, "", 0, code, place, &why);
    if (code != MEMBER_OK) {
        status = dyn_member_failed(place / 10, why);
        run_member_failure(place / 10, member_failure_text(why));
    } else {
        step("Massenermittlung");
        calc_dynamic_masses();
        step("Gleichungssystem");
        if (sparse) {
            if (!sparse_static_solve()) return false;
            code = BAND_SOLVED;
        } else {
            band_solve(2, code, place);
        }
        if (code == BAND_SOLVED) {
            // The band holds the factor of the stiffness the solver was handed: it is
            // factorised once and held once.
            if (!sparse)
                eigen_lend_band(g_band_matrix.data(), g_calc_header.half_band,
                                band_solve_factors_in_blocks());
            step("Eigenfrequenzen");
            status = eigen_calc(EIGEN_SOLVE, 0, 0, nullptr);
            // The modes need the band no longer: its pages go back before the results
            // take as much fresh memory, which can then take the same pages again.
            eigen_lend_band(nullptr, 0, false);
            g_band_matrix.release();
            if (status == 0) calc_dynamic_store();
        } else {
            status = place * 10 + DYN_SINGULAR;
        }
    }
    return true;
}

}  // namespace

void calc_dynamic() {
    const auto start = std::chrono::steady_clock::now();
    g_calc_header.dyn_seconds = 0;
    calc_ensure_sorted({CHAP_KNOT, CHAP_KOPP, CHAP_STAB, CHAP_STLB});
    g_calc_mode = CALC_DYNAMIC;
    int status = EIGEN_NO_MASS;
    if (!dynamic_run(true, status)) dynamic_run(false, status);
    g_calc_header.dyn_status = status;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    g_calc_header.dyn_seconds =
        static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
}

}  // namespace rumo
