#include "engine/calc_linear.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/assembly.h"
#include "engine/band_solver.h"
#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "engine/member_stiffness.h"
#include "engine/result_store.h"
#include "engine/run_messages.h"
#include "store/chapters.h"

namespace rumo {
namespace {

constexpr const char* LINEAR_TEXT = "Lineare Berechnung";

void step(const char* text) {
    run_step_text(LINEAR_TEXT, "", text);
}

bool is_imposed_displacement(const LastRecord& l) {
    return l.type == 1 || l.type == 2;
}

std::vector<int> load_case_numbers() {
    const int nlc = dbm_nrec(CHAP_STLB);
    std::vector<int> numbers(static_cast<size_t>(nlc), 0);
    for (int c = 1; c <= nlc; ++c) {
        StlbRecord s;
        if (dbm_sget(CHAP_STLB, c, &s) > 0) numbers[static_cast<size_t>(c - 1)] = s.nr;
    }
    return numbers;
}

// Sizes the run buffers, without a band where the system is solved in sparse form, and releases
// them however the run ends.
struct RunBuffers {
    explicit RunBuffers(int m) {
        try {
            calc_buffers_allocate(m, !calc_sparse_prepare());
        } catch (...) {
            calc_sparse_release();
            throw;
        }
    }
    ~RunBuffers() {
        calc_sparse_release();
        calc_buffers_free();
    }
    RunBuffers(const RunBuffers&) = delete;
    RunBuffers& operator=(const RunBuffers&) = delete;
};

}  // namespace

void calc_linear_equilibrium() {
    const std::vector<int> lcs = load_case_numbers();
    const size_t nlc = lcs.size();
    std::vector<std::array<double, 6>> sums(nlc, std::array<double, 6>{});
    const int n = dbm_nrec(CHAP_KNOT);
    for (int p = 1; p <= n; ++p) {
        run_progress(p, n);
        KnotRecord k;
        if (dbm_sget(CHAP_KNOT, p, &k) <= 0) continue;
        const bool supported = k.support > 0;
        std::vector<LastRecord> loads;
        if (supported) loads = calc_node_loads(k);
        for (size_t c = 0; c < nlc; ++c) {
            double r[6];
            calc_node_solution(k.mark, static_cast<int>(c), r);
            for (const LastRecord& l : loads)
                if (is_imposed_displacement(l) && l.lc == lcs[c])
                    for (int i = 0; i < 6; ++i) r[i] -= l.comp[i];
            r[3] += r[2] * k.y - r[1] * k.z;
            r[4] += r[0] * k.z - r[2] * k.x;
            r[5] += r[1] * k.x - r[0] * k.y;
            for (int i = 0; i < 6; ++i) sums[c][static_cast<size_t>(i)] += r[i];
        }
    }
    for (size_t c = 0; c < nlc; ++c) {
        StlbRecord s;
        const int lr = static_cast<int>(c) + 1;
        if (dbm_sget(CHAP_STLB, lr, &s) <= 0) continue;
        for (int i = 0; i < 6; ++i) s.sums[i] += sums[c][static_cast<size_t>(i)];
        dbm_sput(CHAP_STLB, lr, &s);
    }
}

int calc_linear_store() {
    const std::vector<int> lcs = load_case_numbers();
    ResultStoreRules rules;
    rules.source = RESULT_LINEAR;
    rules.chapter = CHAP_EVLB;
    rules.index_slot = RES_EVLB;
    rules.calc_text = LINEAR_TEXT;
    for (size_t c = 0; c < lcs.size(); ++c)
        rules.columns.push_back({.case_nr = lcs[c], .rhs = static_cast<int>(c)});
    // A load counts in full in its own load case.
    rules.load_factor = [](const LastRecord& l, const ResultColumn& c) {
        return l.lc == c.case_nr ? 1.0 : 0.0;
    };
    int warned = 0;
    rules.hinge_warning = [&warned](const ResultColumn& c, int place, double rotation) {
        StlbRecord st;
        if (dbm_sget(CHAP_STLB, c.rhs + 1, &st) > 0) {
            st.run_status = LC_HINGE_ROTATION;
            st.sing_pos = place;
            st.run_value = rotation;
            dbm_sput(CHAP_STLB, c.rhs + 1, &st);
        }
        warned = c.case_nr;
    };
    result_store(rules);
    return warned;
}

void calc_linear() {
    const auto start = std::chrono::steady_clock::now();
    g_calc_header.lin_seconds = 0;
    calc_ensure_sorted({CHAP_KNOT, CHAP_KOPP, CHAP_STAB, CHAP_STLB});
    g_calc_mode = CALC_LINEAR;
    const int nlc = dbm_nrec(CHAP_STLB);
    {
        RunBuffers buffers(calc_rhs_columns());
        asm_equation_table();
        std::fill(g_lc_index.begin(), g_lc_index.end(), 0);
        for (int c = 1; c <= nlc; ++c) {
            StlbRecord s;
            if (dbm_sget(CHAP_STLB, c, &s) <= 0) continue;
            if (s.nr >= 1 && s.nr < LC_INDEX_SIZE) g_lc_index[static_cast<size_t>(s.nr)] = c;
            s.run_status = LC_SOLVED;
            s.sing_pos = 0;
            s.run_value = 0;
            std::fill(std::begin(s.sums), std::end(s.sums), 0.0);
            dbm_sput(CHAP_STLB, c, &s);
        }
        // The band and the right-hand sides come zeroed from the allocation.

        int code = MEMBER_OK, place = 0;
        MemberFailure why = MemberFailure::none;
        asm_system(LINEAR_TEXT, "", 0, code, place, &why);
        const bool member_failed = code != MEMBER_OK;
        if (!member_failed) {
            step("Gleichgewichtskontrolle");
            calc_linear_equilibrium();
            step("Gleichungssystem");
            calc_solve_system(nlc, code, place, [] {
                int again = MEMBER_OK, at = 0;
                asm_system(LINEAR_TEXT, "", 0, again, at);
                step("Gleichungssystem");
            });
        }

        if (!member_failed && code == BAND_SOLVED) {
            // The solutions are in the right-hand sides: the band's (or the sparse factor's)
            // pages go back before the results take fresh memory, which can then take the same
            // pages again.
            g_band_matrix.release();
            calc_sparse_release();
            g_calc_header.lin_status = calc_linear_store();
        } else {
            StlbRecord s;
            g_calc_header.lin_status = 0;
            if (nlc > 0 && dbm_sget(CHAP_STLB, 1, &s) > 0) {
                s.run_status = member_failed ? LC_MEMBER_FAILED : LC_SINGULAR;
                s.sing_pos = place;
                s.run_value = member_failed ? static_cast<double>(why) : 0.0;
                dbm_sput(CHAP_STLB, 1, &s);
                g_calc_header.lin_status = s.nr;
            }
            if (member_failed) run_member_failure(place / 10, member_failure_text(why));
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    g_calc_header.lin_seconds =
        static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
}

}  // namespace rumo
