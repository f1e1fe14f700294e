// Choosing the nonlinear collectives of a member-design position; see member_design_select.h.
#include "handover/member_design_select.h"

#include <algorithm>
#include <cmath>

#include "engine/combinations.h"
#include "engine/load_prep.h"
#include "engine/member_results.h"
#include "engine/result_iter.h"
#include "engine/stress_search.h"
#include "handover/member_design.h"
#include "platform/sections/plastic_check.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/model_rules.h"
#include "store/record_store.h"

namespace rumo {

// Finds which collectives of one letter govern, keeps the marks for listing and picking them, and
// checks that the chosen ones stay within the load limits. The search fills the two extreme arrays
// and clears g_collective_marks; the list reads the holders and sets the listed bit, picking sets
// the other bit, and the load count takes collectives that have both. That is also the order the
// calls need, and the count further needs g_member_chain to be built beforehand.
std::array<int, MEMBER_DESIGN_CRITERIA> g_nb_extreme_holder{};
// Belongs to the holder at the same index and means something just while that holder is not 0; 0
// stands for no extreme yet.
std::array<double, MEMBER_DESIGN_CRITERIA> g_nb_extreme_value{};

namespace {

constexpr int kSourceNonlinear = 2;
constexpr double kLoadThreshold = 0.001;
constexpr double kFactorThreshold = 0.01;
constexpr double kPositionTolerance = 0.01;

std::string quil_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_quilx", text);
}

// Numbers below 1 or past the last record are rejected before the store is asked, so callers may
// pass unchecked references.
template <class R>
bool get_record(int chapter, int nr, R& r) {
    return nr >= 1 && nr <= dbm_mrec(chapter) && dbm_get(chapter, nr, &r) > 0;
}

std::array<bool, 6> active_dofs() {
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    std::array<bool, 6> a{};
    for (size_t k = 0; k < 6; ++k) a[k] = sys.dof_active[k] != 0;
    return a;
}

// Criterion 12 at one point: the governing steel utilisation, plastic above the material's limit.
void steel_point(int rows, const int* cases, const double* values, int section_object,
                 const QuerRecord& quer, const MateRecord& mate) {
    if (section_object < 0 || mate.kind % 100 != MAT_STEEL || rows <= 0 || rows > STRESS_MAX_CASES)
        return;
    combi_set_timber_class(0);
    // Sized for one hit per row but never fewer than three, even with one or two rows.
    std::vector<StressHit> hits(static_cast<size_t>(std::max(rows, 3)));
    const int g = stress_steel_parts(kSourceNonlinear, section_object, quer, mate, rows, cases,
                                     values, hits.data());
    if (g < 0) return;
    const StressHit& hit = hits[static_cast<size_t>(g)];
    double u = hit.utilisation;
    // For section types 100 to 199, a utilisation above the material's own limit is replaced by
    // the result of the plastic check, made with the hit's six forces, two zeros to fill the
    // array, and the strength divided by gamma_m.
    if (quer.IQT / 100 == 1 && u > mate.extra1) {
        const double f8[8] = {hit.forces[0], hit.forces[1], hit.forces[2], hit.forces[3],
                              hit.forces[4], hit.forces[5], 0.0,           0.0};
        u = TEQEXT_CheckValue(section_object, mate.strength[0] / mate.gamma_m, f8);
    }
    int& holder = g_nb_extreme_holder[MEMBER_DESIGN_CRITERION_SR];
    double& value = g_nb_extreme_value[MEMBER_DESIGN_CRITERION_SR];
    // A strictly larger value keeps its holder; on a tie the later point takes over.
    if (holder != 0 && value > u) return;
    holder = hit.case_number;
    value = u;
}

}  // namespace

// Each active direction k owns two slots: 2k for the largest value and 2k + 1 for the smallest, so
// k = 2 fills 4 and 5. Slots of inactive directions keep holder 0 and can never star a collective.
void member_design_nb_point(const std::array<bool, 6>& active, int rows, const int* cases,
                            const double* values) {
    if (rows <= 0) return;
    for (int k = 0; k < 6; ++k) {
        if (!active[static_cast<size_t>(k)]) continue;
        double v[6];
        int c = combi_extreme(rows, 6, 2 * k, cases, values, v, 0.0, nullptr);
        if (c > 0) {
            int& holder = g_nb_extreme_holder[static_cast<size_t>(2 * k)];
            double& value = g_nb_extreme_value[static_cast<size_t>(2 * k)];
            // Holder 0 must be tested first, since the initial 0.0 would otherwise beat negative
            // maxima. With 5, 8 and 8 from collectives 2, 4 and 7, the slot ends at 8 held by 7.
            if (holder == 0 || !(value > v[k])) {
                holder = c;
                value = v[k];
            }
        }
        c = combi_extreme(rows, 6, 2 * k + 1, cases, values, v, 0.0, nullptr);
        if (c > 0) {
            int& holder = g_nb_extreme_holder[static_cast<size_t>(2 * k + 1)];
            double& value = g_nb_extreme_value[static_cast<size_t>(2 * k + 1)];
            // The mirrored test for the minimum: an equal or smaller value replaces the held one.
            if (holder == 0 || !(v[k] > value)) {
                holder = c;
                value = v[k];
            }
        }
    }
}

// Clearing comes before the letter test, so a call with a negative letter wipes the extremes and
// marks of the previous one and does no search.
void member_design_nb_search(int letter) {
    g_nb_extreme_holder.fill(0);
    g_nb_extreme_value.fill(0.0);
    if (letter >= 0) {
        const std::array<bool, 6> active = active_dofs();
        // The defaults supply the step when there is no list record.
        ListRecord list = default_list_record();
        if (dbm_mrec(CHAP_LIST) >= 1) dbm_get(CHAP_LIST, 1, &list);
        // Prepares the letter's collectives for the iteration below; combi_close has to follow it.
        combi_prepare(RSET_NB_GROUP, letter);
        result_iter_members(
            kSourceNonlinear, MEMBER_FORCES, 0, 0, POINTS_DIVISIONS, -4,
            4.0 * list.stress_step_member,
            [&](int, int, int, int rows, const int* cases, const double* values, double, int object,
                const QuerRecord& quer, const MateRecord& mate) {
                member_design_nb_point(active, rows, cases, values);
                steel_point(rows, cases, values, object, quer, mate);
                return 1;
            });
        combi_close();
    }
    // Old picks belong to the former letter or results, so list and pick must run again before
    // anything counts as taken.
    g_collective_marks.fill(0);
}

// Criteria come in pairs per direction, so halving gives the direction: 6 and 7 both give 3. The
// steel criterion is handled first because halving its index would run past the array.
bool member_design_criterion_enabled(int criterion, const std::array<bool, 6>& active,
                                     bool steel_in_system) {
    if (criterion == MEMBER_DESIGN_CRITERION_SR) return steel_in_system;
    if (criterion < 0 || criterion > MEMBER_DESIGN_CRITERION_SR) return false;
    return active[static_cast<size_t>(criterion / 2)];
}

std::vector<CollectiveLine> member_design_nb_list(int letter, int mask) {
    std::vector<CollectiveLine> out;
    dbm_sort(CHAP_STNB, "pack");
    const int n = dbm_nrec(CHAP_STNB);
    for (int p = 1; p <= n; ++p) {
        StnbRecord c;
        const int nr = dbm_sget(CHAP_STNB, p, &c);
        if (nr < 1 || nr > MAX_COLLECTIVES || c.nl_code != 1 || c.letter != letter) continue;
        // Starts at the value for "holds no extreme"; the loop ends at the first criterion in the
        // mask that this collective holds.
        int s = MEMBER_DESIGN_CRITERIA;
        for (int i = 0; i < MEMBER_DESIGN_CRITERIA && s == MEMBER_DESIGN_CRITERIA; ++i)
            if ((mask & (1 << i)) && g_nb_extreme_holder[static_cast<size_t>(i)] == nr) s = i;
        int& mark = g_collective_marks[static_cast<size_t>(nr)];
        // Just the listed bit is dropped. A picked collective hidden by the filter goes from 3 to
        // 2 and is not taken, yet shows as picked again once it is back in the list.
        mark &= ~COLLECTIVE_LISTED;
        if ((mask & MEMBER_DESIGN_ONLY_STARRED) && s == MEMBER_DESIGN_CRITERIA) continue;
        mark |= COLLECTIVE_LISTED;
        out.push_back({format_c("%s\t%c%i", s < MEMBER_DESIGN_CRITERIA ? "*" : " ",
                                'A' + std::clamp(letter, 0, 25), nr),
                       nr, (mark & COLLECTIVE_PICKED) != 0});
    }
    return out;
}

// `picked` is the full selection among the listed lines: a listed number missing from it is
// unpicked, while unlisted ones keep their bit.
void member_design_nb_pick(const std::vector<int>& picked) {
    for (size_t nr = 1; nr < g_collective_marks.size(); ++nr) {
        int& mark = g_collective_marks[nr];
        if (!(mark & COLLECTIVE_LISTED)) continue;
        const bool on =
            std::find(picked.begin(), picked.end(), static_cast<int>(nr)) != picked.end();
        mark = on ? (mark | COLLECTIVE_PICKED) : (mark & ~COLLECTIVE_PICKED);
    }
}

void member_design_count_load(int type, double a, double b, const double* comp, double factor,
                              double s0, double s1, LoadTotals& totals) {
    if (std::fabs(factor) < kFactorThreshold) return;
    auto above = [](double v) { return std::fabs(v) > kLoadThreshold; };
    if (type < LOAD_SLX) {
        // A load counts in the segment where it starts, so one from 1 to 5 over segments 0 to 3
        // and 3 to 6 is counted once, in the first.
        if (!(s0 <= a && a < s1 && a <= s1 - kPositionTolerance && b >= s0 + kPositionTolerance))
            return;
        // Start and end values count separately here, up to six per load. The branches below add
        // at most three and have no position test, so they add again for each segment of the
        // member.
        for (int q = 0; q < 3; ++q) totals.a += above(comp[q]) + above(comp[q + 3]);
    } else if (type <= LOAD_MLZ || (type >= LOAD_TMX && type <= LOAD_TMZ)) {
        for (int q = 0; q < 3; ++q) totals.b += above(comp[q]) || above(comp[q + 3]);
    } else if (type == LOAD_TMP) {
        for (int q = 0; q < 3; ++q) totals.b += above(comp[q]);
    }
}

// Returns 1 when the taken collectives fit, otherwise 0, with a message saying why unless the
// letter is negative.
int member_design_count_loads(int letter, double force_limit, double moment_limit,
                              std::string& message) {
    message.clear();
    if (letter < 0) return 0;
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    std::vector<StabRecord> chain;
    for (int i = 0; i < std::clamp(g_member_chain_count, 0, CHAIN_MAX_MEMBERS); ++i) {
        StabRecord s;
        if (get_record(CHAP_STAB, g_member_chain[static_cast<size_t>(i)], s)) chain.push_back(s);
    }
    LoadTotals totals;
    int accepted = 0;
    dbm_sort(CHAP_STNB, "pack");
    const int n = dbm_nrec(CHAP_STNB);
    for (int p = 1; p <= n; ++p) {
        StnbRecord c;
        const int nr = dbm_sget(CHAP_STNB, p, &c);
        if (nr < 1 || nr > MAX_COLLECTIVES || c.letter != letter ||
            g_collective_marks[static_cast<size_t>(nr)] != COLLECTIVE_TAKEN)
            continue;
        // Factor of the collective itself, multiplied into each load case's factor: 1.1 and 1.5
        // give 1.65. The product is compared with the factor threshold, while the load components
        // are tested unfactored.
        const double own = koll_get_factor(nr, 0, nullptr);
        for (const StabRecord& s : chain) {
            const LoadRun run = load_run(s.load_first, s.load_count);
            double s0 = 0;
            for (int g = 0; g < std::clamp(s.nseg, 0, MAX_SEGMENTS); ++g) {
                const double s1 = s0 + s.seg_len[g];
                for (int l_nr = run.begin; l_nr < run.end; ++l_nr) {
                    LastRecord l;
                    if (!get_record(CHAP_LAST, l_nr, l) || l.target_kind != LOAD_ON_MEMBER ||
                        l.target != s.nr)
                        continue;
                    member_design_count_load(l.type, l.pos_start, l.pos_end, l.comp,
                                             koll_get_factor(nr, l.lc, nullptr) * own, s0, s1,
                                             totals);
                }
                s0 = s1;
            }
        }
        // Loads from adjoining members and supports at the joints, as the writer forms them.
        double f[6] = {};
        // Runs one step past the last member, because n members have n + 1 joints. f carries the
        // negated end values of the member before, so a joint's load is what the two sides do not
        // balance: f = 5 and a start value of 3 leave 2, equal values leave nothing.
        for (size_t m = 0; m <= chain.size(); ++m) {
            double j[6];
            if (m < chain.size()) {
                ResultRecord r;
                bool found = false;
                for (int i = 0; i < std::max(sys.n_evnb_coll, 0) && !found; ++i)
                    found = get_record(CHAP_EVNB, chain[m].res_first[RES_EVNB] + i, r) &&
                            r.kind == RESULT_MEMBER && r.obj == chain[m].nr && r.case_nr == nr;
                // A member without a result for this collective adds no joint, and f stays as the
                // previous member left it.
                if (!found) continue;
                for (int i = 0; i < 6; ++i) {
                    j[i] = f[i] - r.val[6 + i];
                    f[i] = -r.val[18 + i];
                }
            } else {
                for (int i = 0; i < 6; ++i) j[i] = f[i];
            }
            // Pairs force 1 with moment 5 and force 2 with moment 4. Force and moment of a pair
            // count once together, so a joint adds at most three.
            constexpr int kForce[3] = {0, 1, 2};
            constexpr int kMoment[3] = {3, 5, 4};
            for (int d = 0; d < 3; ++d)
                if (std::fabs(j[kForce[d]]) >= force_limit ||
                    std::fabs(j[kMoment[d]]) >= moment_limit)
                    ++totals.a;
        }
        // The totals run on over the collectives, and reaching the limit exactly still passes. If
        // the third taken collective exceeds it, accepted is 2, the number the message names.
        if (totals.a > MEMBER_DESIGN_LOAD_LIMIT || totals.b > MEMBER_DESIGN_LOAD_LIMIT) {
            message = format_c(" %s %i %s", quil_translate("Es sind maximal").c_str(), accepted,
                               quil_translate("Kollektive möglich").c_str());
            return 0;
        }
        ++accepted;
    }
    if (accepted == 0) {
        message = format_c(
            " %s",
            quil_translate("Markieren Sie bitte die zu berücksichtigenden Kollektive").c_str());
        return 0;
    }
    return 1;
}

}  // namespace rumo
