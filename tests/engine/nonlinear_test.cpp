// The second-order calculation against closed forms and a second model: a cantilever column with
// axial and lateral load (deflection and critical factor), a fixed-base portal against the same
// portal cut into short members, a tension-only X brace, a panel braced by a slender rod, the
// agreement with the linear calculation without normal forces, and a small model for each status
// code.
#include "engine/calc_nonlinear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assembly.h"
#include "engine/calc_state.h"
#include "engine/member_stiffness.h"

#include "tests/engine/model_fixture.h"

namespace rumo::test {
namespace {

constexpr double PI = std::numbers::pi;

class Nonlinear : public LinearFixture {
  protected:
    void plane(int theory = 0, int mode = NL_SEARCH_NEVER, int max_iter = 100) {
        use_system(SYS_PLANE_FRAME);
        edit_system([=](SystemRecord& s) {
            s.gamma_m_reduce = 0;
            s.theory = theory;
            s.factor_mode = mode;
            s.max_iter = max_iter;
            s.delta = 0.1;
        });
    }
    // Collective n: its own factor, and load case lc with factor f.
    static void collective(int n, double own, int lc, double f) {
        koll_set_factor(n, 0, own);
        koll_set_factor(n, lc, f);
    }
    static StnbRecord coll(int n) {
        StnbRecord s;
        EXPECT_GT(dbm_get(CHAP_STNB, n, &s), 0);
        return s;
    }
    // The result of an object in the collective at `position` among its collectives.
    static ResultRecord nl_result(ResultSlot slot, int kind, int nr, int position = 1) {
        int first = 0;
        if (kind == RESULT_NODE) {
            KnotRecord k;
            EXPECT_GT(dbm_get(CHAP_KNOT, nr, &k), 0);
            first = k.res_first[slot];
        } else if (kind == RESULT_MEMBER) {
            StabRecord s;
            EXPECT_GT(dbm_get(CHAP_STAB, nr, &s), 0);
            first = s.res_first[slot];
        } else {
            KoppRecord c;
            EXPECT_GT(dbm_get(CHAP_KOPP, nr, &c), 0);
            first = c.res_first[slot];
        }
        ResultRecord r;
        const int ic = slot == RES_EVN1 ? CHAP_EVN1 : CHAP_EVNB;
        EXPECT_GT(first, 0) << "kind " << kind << " object " << nr;
        EXPECT_GT(dbm_get(ic, first + position - 1, &r), 0);
        EXPECT_EQ(r.source, RESULT_NONLINEAR);
        EXPECT_EQ(r.kind, kind);
        EXPECT_EQ(r.obj, nr);
        return r;
    }
    static ResultRecord final_node(int nr, int position = 1) {
        return nl_result(RES_EVNB, RESULT_NODE, nr, position);
    }
    static ResultRecord final_member(int nr, int position = 1) {
        return nl_result(RES_EVNB, RESULT_MEMBER, nr, position);
    }

    // A cantilever column of length L in a plane frame, clamped at node 1, with a compression P
    // and a lateral load H at its top (node 2); equal bending stiffness about both axes.
    static constexpr double L = 4.0;
    Section column_section() const {
        Section s;
        s.i2 = s.i1;
        return s;
    }
    double euler_cantilever() const { return PI * PI * column_section().ei1() / (4 * L * L); }
    void cantilever(double p, double h, int mode = NL_SEARCH_NEVER, double own = 1.0,
                    int theory = 0) {
        plane(theory, mode);
        section(1, column_section());
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        node(1, 0, 0, 0, 1);
        node(2, 0, 0, L);
        member(1, 1, 2);
        node_force(2, 1, h, 0, -p);
        collective(1, own, 1, 1.0);
    }
};

// Tip deflection of a cantilever under axial compression P and lateral tip load H.
double cantilever_tip(double p, double h, double ei, double l) {
    const double k = std::sqrt(p / ei);
    return h * (std::tan(k * l) - k * l) / (p * k);
}

class CantileverShare : public Nonlinear, public ::testing::WithParamInterface<double> {};

TEST_P(CantileverShare, TipDeflectionMatchesTheClosedForm) {
    const double p = GetParam() * euler_cantilever();
    const double h = 10.0;
    cantilever(p, h);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
    const StnbRecord s = coll(1);
    EXPECT_EQ(s.nl_code, NL_CONVERGED);
    EXPECT_EQ(s.nl_pos, 20);  // the first iteration is linear, the second confirms N
    EXPECT_EQ(s.first_code, 1);
    EXPECT_EQ(s.factor_reached, -1.0);
    const double expected = cantilever_tip(p, h, column_section().ei1(), L);
    EXPECT_TRUE(near_rel(final_node(2).val[0], expected, 1e-6));
    // The first solution is the linear one: H L^3 / 3EI.
    const ResultRecord first = nl_result(RES_EVN1, RESULT_NODE, 2);
    EXPECT_TRUE(near_rel(first.val[0], h * L * L * L / (3 * column_section().ei1()), 1e-6));
    // The member keeps the normal force its last stiffness used; the support takes P and H.
    EXPECT_TRUE(near_rel(final_member(1).val[24], -p, 1e-9));
    const ResultRecord base = final_node(1);
    EXPECT_TRUE(near_rel(base.val[6], h, 1e-6));
    EXPECT_TRUE(near_rel(base.val[8], -p, 1e-9));
    const SystemRecord sys = system();
    EXPECT_EQ(sys.n_evn1_coll, 1);
    EXPECT_EQ(sys.n_evnb_coll, 1);
    EXPECT_EQ(sys.nl_status, 0);
}

INSTANTIATE_TEST_SUITE_P(ShareOfCritical, CantileverShare, ::testing::Values(0.3, 0.9));

struct SearchRow {
    int mode;
    double own;         // nominal collective factor
    int expected_code;  // final code at the nominal factor
};

void PrintTo(const SearchRow& row, std::ostream* os) {
    *os << "mode " << row.mode << ", factor " << row.own;
}

class CriticalFactor : public Nonlinear, public ::testing::WithParamInterface<SearchRow> {};

TEST_P(CriticalFactor, SearchFindsTheEulerLoadOfTheColumn) {
    // 1 kN per unit of the factor: the critical factor is the Euler load in kN.
    const SearchRow row = GetParam();
    cantilever(1.0, 0.0, row.mode, row.own);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
    const StnbRecord s = coll(1);
    EXPECT_TRUE(near_rel(s.factor_reached, euler_cantilever(), 1e-4));
    EXPECT_EQ(s.nl_code, row.expected_code);
}

INSTANTIATE_TEST_SUITE_P(Modes, CriticalFactor,
                         ::testing::Values(SearchRow{NL_SEARCH_ALWAYS, 400.0, NL_CONVERGED},
                                           SearchRow{NL_SEARCH_ON_FAILURE, 3000.0, NL_SINGULAR}));

TEST_F(Nonlinear, SearchOnFailureLeavesAConvergingCollectiveAlone) {
    cantilever(1000.0, 5.0, NL_SEARCH_ON_FAILURE);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK);
    EXPECT_EQ(coll(1).nl_code, NL_CONVERGED);
    EXPECT_EQ(coll(1).factor_reached, -1.0);
}

// Fixed-base portal: columns 4 m, beam 6 m, vertical loads on both corners and a horizontal one.
// Each member is cut into `pieces` members in a row.
struct PortalResult {
    double sway_linear, sway_nonlinear;
};

class Portal : public Nonlinear {
  protected:
    PortalResult portal(int pieces) {
        plane();
        section(1, Section{});
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        const double corners[4][2] = {{0, 0}, {0, 4}, {6, 4}, {6, 0}};
        int next_node = 1, next_member = 1;
        node(next_node++, 0, 0, 0, 1);
        int left_top = 0, right_top = 0;
        for (int m = 0; m < 3; ++m) {
            const double* a = corners[m];
            const double* b = corners[m + 1];
            for (int i = 1; i <= pieces; ++i) {
                const double t = static_cast<double>(i) / pieces;
                const bool last = m == 2 && i == pieces;
                node(next_node, a[0] + t * (b[0] - a[0]), 0, a[1] + t * (b[1] - a[1]),
                     last ? 1 : 0);
                member(next_member++, next_node - 1, next_node);
                if (m == 0 && i == pieces) left_top = next_node;
                if (m == 1 && i == pieces) right_top = next_node;
                ++next_node;
            }
        }
        node_force(left_top, 1, 20, 0, -1500);
        node_force(right_top, 1, 0, 0, -1500);
        collective(1, 1.0, 1, 1.0);
        EXPECT_EQ(run(RUN_LINEAR), RUN_OK) << ::testing::PrintToString(texts());
        const double lin = node_result(left_top).val[0];
        EXPECT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
        EXPECT_EQ(coll(1).nl_code, NL_CONVERGED);
        return {lin, final_node(left_top).val[0]};
    }
};

TEST_F(Portal, SwayAmplificationAgreesWithTheModelCutIntoShortMembers) {
    const PortalResult whole = portal(1);
    dbm_free_chapters();
    const PortalResult cut = portal(8);
    EXPECT_TRUE(near_rel(cut.sway_linear, whole.sway_linear, 1e-9));
    EXPECT_TRUE(near_rel(cut.sway_nonlinear, whole.sway_nonlinear, 1e-6));
    const double amplification = whole.sway_nonlinear / whole.sway_linear;
    EXPECT_GT(amplification, 1.05);
    EXPECT_TRUE(near_rel(cut.sway_nonlinear / cut.sway_linear, amplification, 1e-6));
}

// A pin-jointed square panel with two tension-only diagonals: under a horizontal load one
// diagonal carries H*sqrt(2) and the other goes slack; reversed, they swap.
TEST_F(Nonlinear, TensionOnlyBraceGoesSlackUnderReversedLoad) {
    plane(-1);
    Section frame;
    section(1, frame);
    Section brace;
    brace.area = 10.0;
    section(2, brace);
    QuerRecord q;
    dbm_get(CHAP_QUER, 2, &q);
    q.DBZ = 1;  // no compression
    dbm_put(CHAP_QUER, 2, &q);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});  // base
    gele(2, {FREE, RIGID, FREE, RIGID, RIGID, RIGID});    // top: only the rotation held
    gele(3, {RIGID, RIGID, RIGID, RIGID, FREE, RIGID});   // member-end pin
    node(1, 0, 0, 0, 1);
    node(2, 4, 0, 0, 1);
    node(3, 0, 0, 4, 2);
    node(4, 4, 0, 4, 2);
    member(1, 1, 3, 1, 3, 3);
    member(2, 2, 4, 1, 3, 3);
    member(3, 3, 4, 1, 3, 3);
    member(4, 1, 4, 2, 3, 3);  // tension under +H
    member(5, 2, 3, 2, 3, 3);  // tension under -H
    const double h = 50.0;
    node_force(3, 1, h, 0, 0);
    collective(1, 1.0, 1, 1.0);
    collective(2, 1.0, 1, -1.0);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
    for (int n : {1, 2}) {
        const StnbRecord s = coll(n);
        EXPECT_EQ(s.nl_code, NL_CONVERGED) << n;
        EXPECT_GE(s.nl_pos, 20) << n;
    }
    const double diagonal = h * std::sqrt(2.0);
    const int taut[2] = {4, 5}, slack[2] = {5, 4};
    for (int c = 0; c < 2; ++c) {
        const ResultRecord t = final_member(taut[c], c + 1);
        const ResultRecord s = final_member(slack[c], c + 1);
        EXPECT_TRUE(near_rel(std::fabs(t.val[6]), diagonal, 1e-6)) << t.val[6];
        EXPECT_EQ(t.val[25], 0.0);
        EXPECT_LT(std::fabs(s.val[6]), 1e-3) << s.val[6];
        EXPECT_LT(s.val[25], 0.0);  // the slack diagonal shortens
        // In the first solution both diagonals work.
        const ResultRecord first = nl_result(RES_EVN1, RESULT_MEMBER, slack[c], c + 1);
        EXPECT_GT(std::fabs(first.val[6]), 0.3 * diagonal);
    }
}

// A pin-jointed panel 5.6 m wide and 4.2 m high braced by one diagonal rod of 20 mm over 7 m,
// under second-order theory also in tension. A horizontal load of 32 kN at the top puts 40 kN
// into the rod: lambda = N L^2/EI = 1188, beyond the range of the stability series, which used to
// fail the whole collective. In the displaced position the compressed column under the rod's
// upper end (T sin a) leans by w/h and the rod's chord turns; the horizontal equilibrium of that
// node, with sin a/h = 1/L, gives H = T cos a (1 - d/L), d = w cos a + v sin a its displacement
// along the rod.
TEST_F(Nonlinear, BracedFrameWithASlenderTieConverges) {
    plane(1);
    section(1, Section{});
    Section rod;
    rod.area = PI;
    rod.i1 = rod.i2 = PI / 4;
    rod.it = PI / 2;
    section(2, rod);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});  // base
    gele(2, {FREE, RIGID, FREE, RIGID, RIGID, RIGID});    // top: only the rotation held
    gele(3, {RIGID, RIGID, RIGID, RIGID, FREE, RIGID});   // member-end pin
    const double b = 5.6, h = 4.2, l = 7.0, load = 32.0;
    node(1, 0, 0, 0, 1);
    node(2, b, 0, 0, 1);
    node(3, 0, 0, h, 2);
    node(4, b, 0, h, 2);
    member(1, 1, 3, 1, 3, 3);
    member(2, 2, 4, 1, 3, 3);
    member(3, 3, 4, 1, 3, 3);
    member(4, 1, 4, 2, 3, 3);  // the rod
    node_force(3, 1, load, 0, 0);
    collective(1, 1.0, 1, 1.0);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
    const StnbRecord s = coll(1);
    EXPECT_EQ(s.nl_code, NL_CONVERGED);
    EXPECT_EQ(s.nl_pos, 20);
    EXPECT_EQ(system().n_evnb_coll, 1);
    const ResultRecord tie = final_member(4), top = final_node(4);
    const double cos_a = b / l, sin_a = h / l;
    const double along = top.val[0] * cos_a + top.val[2] * sin_a;
    const double force = load / (cos_a * (1 - along / l));
    EXPECT_TRUE(near_rel(tie.val[6], force, 1e-6));
    // Second order used the tension of the iteration before, within delta (0.1 %).
    EXPECT_TRUE(near_rel(tie.val[24], force, 1e-3));
    EXPECT_TRUE(near_rel(along, tie.val[6] * l / rod.ea(), 1e-6));  // the rod stretches
}

// Without normal forces the second-order calculation is the linear one.
TEST_F(Nonlinear, AgreesWithTheLinearCalculationWithoutNormalForces) {
    plane();
    section(1, Section{});
    gele(1, {RIGID, RIGID, RIGID, RIGID, FREE, RIGID});
    gele(2, {FREE, RIGID, RIGID, RIGID, FREE, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, 5, 0, 0, 2);
    node(3, 11, 0, 0, 2);
    node(4, 13, 0, 0);
    member(1, 1, 2);
    member(2, 2, 3);
    member(3, 3, 4);
    member_line_load(1, 1, 2, 12.0);
    member_point_force(2, 1, 0.4, 0, 0, 30.0);
    node_moment(4, 1, 0, 15.0, 0);
    node_force(4, 1, 0, 0, 8.0);
    collective(1, 1.0, 1, 1.0);
    ASSERT_EQ(run(RUN_LINEAR), RUN_OK);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
    EXPECT_EQ(coll(1).nl_code, NL_CONVERGED);
    EXPECT_EQ(coll(1).nl_pos, 10);  // no normal force above 0.01 kN: the first iteration holds
    for (int nr = 1; nr <= 4; ++nr) {
        const ResultRecord lin = node_result(nr), nl = final_node(nr);
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(nl.val[i], lin.val[i], 1e-9 * (1 + std::fabs(lin.val[i])))
                << "node " << nr << " value " << i;
    }
    for (int nr = 1; nr <= 3; ++nr) {
        const ResultRecord lin = member_result(nr), nl = final_member(nr);
        for (int i = 0; i < 24; ++i)
            EXPECT_NEAR(nl.val[i], lin.val[i], 1e-9 * (1 + std::fabs(lin.val[i])))
                << "member " << nr << " value " << i;
    }
    double lin_sums[6], nl_sums[6];
    const StlbRecord l = load_case(1);
    const StnbRecord n = coll(1);
    for (int i = 0; i < 6; ++i) {
        lin_sums[i] = l.sums[i];
        nl_sums[i] = n.sums[i];
        EXPECT_NEAR(nl_sums[i], lin_sums[i], 1e-9 * (1 + std::fabs(lin_sums[i])));
    }
}

// The convergence rule on a solved cantilever whose normal force is known (-P): the previous
// iteration's force is set by hand before the check.
struct ChangeRow {
    double p;       // compression [kN]
    double prev;    // previous normal force [kN]
    int code;       // expected outcome of the member check
    double change;  // expected check value [%]
};

void PrintTo(const ChangeRow& row, std::ostream* os) {
    *os << "P " << row.p << " kN after " << row.prev << " kN";
}

class ConvergenceRule : public Nonlinear, public ::testing::WithParamInterface<ChangeRow> {
  protected:
    void TearDown() override {
        calc_set_job_driver(RUN_NONLINEAR, nullptr);
        Nonlinear::TearDown();
    }
};

TEST_P(ConvergenceRule, ChangeOfTheNormalForceAgainstDelta) {
    const ChangeRow row = GetParam();
    cantilever(row.p, 0.0);
    int code = 0, place = -1;
    double value = -1;
    calc_set_job_driver(RUN_NONLINEAR, [&] {
        g_calc_mode = CALC_NONLINEAR;
        calc_buffers_allocate(1);
        asm_equation_table();
        g_nl_members.assign(1, NlMemberState{});
        g_nl_factor = 1.0;
        calc_clear_system();
        asm_supports();
        asm_node_loads(1);
        int c = 0, pl = 0;
        asm_members(c, pl, 1);
        band_solve(1, c, pl);
        ASSERT_EQ(c, BAND_SOLVED);
        g_nl_members[0].n_prev = row.prev;
        code = NL_CONVERGED;
        nl_check_members(code, place, value);
        g_nl_members.clear();
    });
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK);
    EXPECT_EQ(code, row.code);
    EXPECT_EQ(place, row.code == NL_NO_CONVERGENCE ? 10 : 0);
    EXPECT_NEAR(value, row.change, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Delta, ConvergenceRule,
    ::testing::Values(ChangeRow{100.0, -100.05, NL_CONVERGED, 0.05 / 100.05 * 100},
                      ChangeRow{100.0, -101.0, NL_NO_CONVERGENCE, 1.0 / 101.0 * 100},
                      // a change of 0.005 kN is ignored however small the force
                      ChangeRow{0.5, -0.505, NL_CONVERGED, 0.0},
                      ChangeRow{0.5, -0.52, NL_NO_CONVERGENCE, 0.02 / 0.52 * 100}));

class CollectiveNotes final : public NotifySink {
  public:
    void notify(unsigned message, std::intptr_t, std::intptr_t lparam) override {
        if (message == MSG_COLLECTIVE_DONE) done.push_back(static_cast<int>(lparam));
    }
    std::vector<int> done;
};

TEST_F(Nonlinear, EveryCalculatedCollectiveIsReportedAndIndexed) {
    cantilever(500.0, 5.0);
    collective(2, 0.0, 1, 1.0);  // skipped
    collective(3, 2.0, 1, 1.0);
    CollectiveNotes notes;
    status_attach_notify(&notes);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK);
    status_attach_notify(nullptr);
    EXPECT_EQ(notes.done, (std::vector<int>{1, 3}));
    EXPECT_EQ(coll(2).nl_code, NL_NOT_CALCULATED);
    // Records sorted by kind, object and collective: node 1 (1, 3), node 2 (1, 3), member 1.
    ASSERT_EQ(dbm_nrec(CHAP_EVNB), 6);
    const int order[6][3] = {{RESULT_NODE, 1, 1}, {RESULT_NODE, 1, 3},   {RESULT_NODE, 2, 1},
                             {RESULT_NODE, 2, 3}, {RESULT_MEMBER, 1, 1}, {RESULT_MEMBER, 1, 3}};
    for (int i = 0; i < 6; ++i) {
        ResultRecord r;
        ASSERT_GT(dbm_get(CHAP_EVNB, i + 1, &r), 0);
        EXPECT_EQ(r.kind, order[i][0]) << i;
        EXPECT_EQ(r.obj, order[i][1]) << i;
        EXPECT_EQ(r.case_nr, order[i][2]) << i;
    }
    KnotRecord k;
    dbm_get(CHAP_KNOT, 2, &k);
    EXPECT_EQ(k.res_first[RES_EVNB], 3);
    EXPECT_EQ(k.res_first[RES_EVN1], 3);
    StabRecord m;
    dbm_get(CHAP_STAB, 1, &m);
    EXPECT_EQ(m.res_first[RES_EVNB], 5);
    // Twice the load: twice the first-order deflection, more than twice the second-order one.
    const double single = final_node(2, 1).val[0], twice = final_node(2, 2).val[0];
    EXPECT_GT(twice, 2 * single);
    EXPECT_TRUE(near_rel(nl_result(RES_EVN1, RESULT_NODE, 2, 2).val[0],
                         2 * nl_result(RES_EVN1, RESULT_NODE, 2, 1).val[0], 1e-9));
    EXPECT_EQ(system().n_evn1_coll, 2);
    EXPECT_EQ(system().n_evnb_coll, 2);
}

// --- one small model per status code -------------------------------------------------------

TEST_F(Nonlinear, CollectiveWithoutFactorIsNotCalculated) {
    cantilever(100.0, 5.0, NL_SEARCH_NEVER, 0.0);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK);
    const StnbRecord s = coll(1);
    EXPECT_EQ(s.nl_code, NL_NOT_CALCULATED);
    EXPECT_EQ(s.factor_reached, -1.0);
    EXPECT_EQ(dbm_nrec(CHAP_EVN1), 0);
    EXPECT_EQ(dbm_nrec(CHAP_EVNB), 0);
    EXPECT_EQ(system().nl_status, 1);
}

TEST_F(Nonlinear, IterationLimitLeavesNoConvergence) {
    cantilever(500.0, 5.0);
    edit_system([](SystemRecord& s) { s.max_iter = 1; });
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK);
    const StnbRecord s = coll(1);
    EXPECT_EQ(s.nl_code, NL_NO_CONVERGENCE);
    EXPECT_EQ(s.nl_pos, 10);
    EXPECT_NEAR(s.nl_value, 100.0, 1e-9);
    EXPECT_EQ(s.first_code, 1);
    EXPECT_GT(dbm_nrec(CHAP_EVN1), 0);
    EXPECT_EQ(dbm_nrec(CHAP_EVNB), 0);
    EXPECT_EQ(system().nl_status, 1);
}

TEST_F(Nonlinear, ColumnAboveItsBucklingLoadIsSingular) {
    cantilever(1.1 * euler_cantilever(), 1.0);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK);
    const StnbRecord s = coll(1);
    EXPECT_EQ(s.nl_code, NL_SINGULAR);
    EXPECT_EQ(s.nl_pos / 10, 2);  // the top node
    EXPECT_EQ(s.first_code, 1);
    EXPECT_EQ(system().n_evn1_coll, 1);
    EXPECT_EQ(system().n_evnb_coll, 0);
    EXPECT_EQ(dbm_nrec(CHAP_EVNB), 0);
}

// A pin-ended strut held at both nodes: the system stands, the member does not. Beyond the Euler
// load it is the check of N/Nk that stops the run, however far beyond (the element carries such
// a member in pieces); only an axial force no number of pieces bounds fails in the element.
struct StrutRow {
    const char* name;
    double lambda;         // P L^2 / EI
    double area, inertia;  // cm2, cm4
    int code;
    double ratio;  // expected N/Nk, the check value of code 4
    friend void PrintTo(const StrutRow& row, std::ostream* os) { *os << row.name; }
};

class Strut : public Nonlinear, public ::testing::WithParamInterface<StrutRow> {};

TEST_P(Strut, StopsOnceTheNormalForceIsKnown) {
    const StrutRow row = GetParam();
    plane();
    Section s;
    s.area = row.area;
    s.i1 = s.i2 = row.inertia;
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    gele(2, {RIGID, RIGID, FREE, RIGID, RIGID, RIGID});
    gele(3, {RIGID, RIGID, RIGID, RIGID, FREE, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, 0, 0, L, 2);
    member(1, 1, 2, 1, 3, 3);
    node_force(2, 1, 0, 0, -row.lambda * s.ei1() / (L * L));
    collective(1, 1.0, 1, 1.0);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
    const StnbRecord c = coll(1);
    EXPECT_EQ(c.nl_code, row.code);
    EXPECT_EQ(c.first_code, 1);  // the first iteration is linear
    EXPECT_EQ(c.nl_pos, 10);
    if (row.code == NL_ABOVE_CRITICAL) {
        EXPECT_TRUE(near_rel(c.nl_value, row.ratio, 1e-4));
    }
    EXPECT_EQ(dbm_nrec(CHAP_EVNB), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, Strut,
    ::testing::Values(StrutRow{"above_euler", 1.2 * PI* PI, 53.8, 8356.0, NL_ABOVE_CRITICAL, 1.2},
                      StrutRow{"beyond_the_series_range", 1500.0, 53.8, 8356.0, NL_ABOVE_CRITICAL,
                               1500.0 / (PI * PI)},
                      // 1e10: a section with next to no bending stiffness on an area that keeps the
                      // linear first iteration's shortening small.
                      StrutRow{"unbounded", 1e10, 1e6, 0.01, NL_MEMBER_FAILED, 0.0}),
    [](const ::testing::TestParamInfo<StrutRow>& p) { return std::string(p.param.name); });

// A horizontal cantilever whose tip rests on a support (or hangs on a coupling) that acts only
// in one direction; the load lifts the tip.
class OneSided : public Nonlinear {
  protected:
    void beam(int max_iter, double fz) {
        plane(0, NL_SEARCH_NEVER, max_iter);
        section(1, Section{});
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        node(1, 0, 0, 0, 1);
        member(1, 1, 2);
        node_force(2, 1, 0, 0, fz);
        collective(1, 1.0, 1, 1.0);
    }
    void on_support(int max_iter, double fz) {
        beam(max_iter, fz);
        gele(2, {FREE, RIGID, RIGID, RIGID, FREE, RIGID});
        GeleRecord g;
        dbm_get(CHAP_GELE, 2, &g);
        g.one_sided[2] = -1;  // holds the tip only against downward movement
        dbm_put(CHAP_GELE, 2, &g);
        node(2, 4, 0, 0, 2);
    }
    void on_coupling(int max_iter, double fz) {
        beam(max_iter, fz);
        node(2, 4, 0, 0);
        node(3, 4, 0, -1, 1);
        gele(2, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        GeleRecord g;
        dbm_get(CHAP_GELE, 2, &g);
        g.one_sided[2] = 1;
        dbm_put(CHAP_GELE, 2, &g);
        coupling(1, 2, 3, 2, 0.5);
    }
    double free_tip(double fz) const { return fz * 64.0 / (3 * Section{}.ei1()); }
};

TEST_F(OneSided, SupportLiftsOffAndStaysOff) {
    on_support(100, 10.0);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
    EXPECT_EQ(coll(1).nl_code, NL_CONVERGED);
    EXPECT_EQ(coll(1).nl_pos, 20);
    const ResultRecord tip = final_node(2);
    EXPECT_TRUE(near_rel(tip.val[2], free_tip(10.0), 1e-9));
    EXPECT_EQ(tip.val[8], 0.0);  // no reaction from the released support
}

TEST_F(OneSided, SupportPressedStaysActing) {
    on_support(100, -10.0);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK);
    EXPECT_EQ(coll(1).nl_code, NL_CONVERGED);
    EXPECT_EQ(coll(1).nl_pos, 10);
    EXPECT_NEAR(final_node(2).val[8], -10.0, 1e-6);
}

TEST_F(OneSided, SupportChangingInTheLastIteration) {
    on_support(1, 10.0);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK);
    const StnbRecord s = coll(1);
    EXPECT_EQ(s.nl_code, NL_SUPPORT_CHANGED);
    EXPECT_EQ(s.nl_pos, 23);
    EXPECT_GT(s.nl_value, 0.0);
    EXPECT_EQ(dbm_nrec(CHAP_EVNB), 0);
}

TEST_F(OneSided, CouplingHingeReleases) {
    on_coupling(100, 10.0);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
    EXPECT_EQ(coll(1).nl_code, NL_CONVERGED);
    EXPECT_EQ(coll(1).nl_pos, 20);
    // The coupling still holds the tip's rotation: a guided cantilever of stiffness 12 EI / L^3,
    // beside the 0.1 kN/m that a released hinge keeps in the assembly.
    const double guided = 12.0 * Section{}.ei1() / (L * L * L);
    EXPECT_TRUE(near_rel(final_node(2).val[2], 10.0 / (guided + 0.1), 1e-5));
    const ResultRecord c = nl_result(RES_EVNB, RESULT_COUPLING, 1);
    EXPECT_EQ(c.val[8], 0.0);  // the released one-sided hinge carries nothing
}

TEST_F(OneSided, CouplingHingeChangingInTheLastIteration) {
    on_coupling(1, 10.0);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK);
    const StnbRecord s = coll(1);
    EXPECT_EQ(s.nl_code, NL_HINGE_CHANGED);
    EXPECT_EQ(s.nl_pos, 13);
}

TEST_F(Nonlinear, LargeRotationBehindAMemberHinge) {
    // Pinned at its start through a hinge, clamped at its end, both nodes held: the nodes do not
    // turn, the member end behind the hinge turns by q L^3 / 48 EI.
    plane();
    Section soft;
    soft.i1 = soft.i2 = 10.0;
    section(1, soft);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    gele(2, {RIGID, RIGID, RIGID, RIGID, FREE, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0, 1);
    member(1, 1, 2, 1, 2, 0);
    member_line_load(1, 1, 2, 20.0);
    collective(1, 1.0, 1, 1.0);
    ASSERT_EQ(run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
    const StnbRecord s = coll(1);
    EXPECT_EQ(s.nl_code, NL_HINGE_ROTATION);
    EXPECT_EQ(s.nl_pos, 15);
    EXPECT_TRUE(near_rel(std::fabs(s.nl_value), 20.0 * L * L * L / (48 * soft.ei1()), 1e-4));
    EXPECT_EQ(system().nl_status, 1);
    EXPECT_EQ(system().n_evnb_coll, 1);
}

}  // namespace
}  // namespace rumo::test
