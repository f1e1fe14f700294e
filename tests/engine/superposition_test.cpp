// The superposition of results end to end: models calculated by the linear, nonlinear and dynamic
// calculations, walked by the result iterators, with combi_extreme asked for the governing row of
// each value as the result display asks it (column 2i the greatest, 2i + 1 the smallest of value
// i). The truths: closed-form beam results combined by hand with the partial and combination
// factors of the design codes, the second-order closed form of a column, and the modal responses
// of two-mass cantilever columns whose modes follow from their 2x2 stiffness and mass matrices,
// combined by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/calc_nonlinear.h"
#include "engine/combinations.h"
#include "engine/result_iter.h"
#include "engine/spectra.h"
#include "tests/engine/model_fixture.h"

namespace rumo::test {
namespace {

constexpr double PI = std::numbers::pi;
constexpr size_t FX = 0, FZ = 2, VZ = 2, MY = 4;

// The governing rows of one object or point: per value its greatest [0] and smallest [1] value,
// the number combi_extreme returned and the load-duration class it gave.
struct Governing {
    std::array<std::array<double, 2>, 6> value{};
    std::array<std::array<int, 2>, 6> number{};
    std::array<std::array<int, 2>, 6> kled{};
};

Governing govern(int rows, const int* cases, const double* values, double threshold) {
    Governing g;
    for (size_t i = 0; i < 6; ++i) {
        for (size_t side = 0; side < 2; ++side) {
            double out[6];
            int kled = -1;
            const int column = static_cast<int>(2 * i + side);
            g.number[i][side] =
                combi_extreme(rows, 6, column, cases, values, out, threshold, &kled);
            g.value[i][side] = out[i];
            g.kled[i][side] = kled;
        }
    }
    return g;
}

struct MemberPoint {
    int member = 0;
    double x = 0;
    int rows = 0;
    Governing g;
};

// The governing rows at the points of every member (`divisions` per member).
std::vector<MemberPoint> member_extremes(int source, int component, int divisions,
                                         double threshold = 0) {
    std::vector<MemberPoint> points;
    result_iter_members(
        source, component, 0, 0, POINTS_DIVISIONS, divisions, 0.0,
        [&](int, int, int member, int rows, const int* cases, const double* values, double x, int,
            const QuerRecord&, const MateRecord&) {
            points.push_back({member, x, rows, govern(rows, cases, values, threshold)});
            return 1;
        });
    return points;
}

struct NodeRows {
    int node = 0;
    int rows = 0;
    Governing g;
};

std::vector<NodeRows> node_extremes(int source, int component, double threshold = 0) {
    std::vector<NodeRows> nodes;
    result_iter_nodes(
        source, component, 0, 0,
        [&](int, int, int node, int rows, const int* cases, const double* values, double) {
            nodes.push_back({node, rows, govern(rows, cases, values, threshold)});
            return 1;
        });
    return nodes;
}

const NodeRows& node_of(const std::vector<NodeRows>& nodes, int nr) {
    for (const NodeRows& n : nodes)
        if (n.node == nr) return n;
    ADD_FAILURE() << "node " << nr << " not delivered";
    return nodes.front();
}

class Superposition : public LinearFixture {
  protected:
    void TearDown() override {
        combi_close();
        LinearFixture::TearDown();
    }

    static void describe(int lc, int action, int group, int category, int kled) {
        StlbRecord s;
        ASSERT_GT(dbm_get(CHAP_STLB, lc, &s), 0) << lc;
        s.action = action;
        s.load_group = group;
        s.load_cat = category;
        s.kled = kled;
        dbm_put(CHAP_STLB, lc, &s);
    }
};

// --- a simply supported beam under permanent, imposed and two alternative wind loads
// --------------

// Uniform loads [kN/m] along +z (the direction of gravity) and how they are combined: EN 1990
// groups 0 permanent, 1 variable together, 2 variable alternatives; categories 0 homes (psi0
// 0.7) and 8 wind (psi0 0.6).
struct BeamCase {
    int lc;
    double q;
    int action, group, category, kled;
};
// Load-case and action numbers with gaps, so that rows, load cases and actions cannot be
// mistaken for one another.
constexpr BeamCase kBeamCases[] = {{2, 10.0, 3, 0, 0, KLED_PERMANENT},
                                   {3, 8.0, 5, 1, 0, KLED_MEDIUM},
                                   {5, 3.0, 9, 2, 8, KLED_SHORT},
                                   {8, -5.0, 9, 2, 8, KLED_SHORT}};
constexpr int LC_G = 2, LC_Q = 3, LC_W3 = 5, LC_W4 = 8;
constexpr double SPAN = 6.0;

// Per unit load along the span (pin at x = 0, roller at L): the moment x (L - x) / 2, the shear
// L/2 - x and the support reaction L/2.
double unit_moment(double x) {
    return x * (SPAN - x) / 2;
}
double unit_shear(double x) {
    return SPAN / 2 - x;
}

class BeamSuperposition : public Superposition {
  protected:
    void beam() {
        use_system(SYS_PLANE_FRAME);
        section(1, Section{});
        gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
        gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});
        node(1, 0, 0, 0, 1);
        node(2, SPAN / 2, 0, 0);
        node(3, SPAN, 0, 0, 2);
        member(1, 1, 2);
        member(2, 2, 3);
        for (const BeamCase& c : kBeamCases) {
            member_line_load(1, c.lc, 2, c.q);
            member_line_load(2, c.lc, 2, c.q);
        }
        lastfall_sync(0);
        for (const BeamCase& c : kBeamCases) describe(c.lc, c.action, c.group, c.category, c.kled);
        edit_system([](SystemRecord& s) { s.superposition = 3; });  // "EC"
    }

    // Checks the governing moments and shears at every point of both members and the support
    // reactions against the envelope [lo, hi] of the combined load intensity: a value k q has its
    // greatest value max(k lo, k hi).
    static void expect_envelope(int source, double lo, double hi, const char* what) {
        SCOPED_TRACE(what);
        const std::vector<MemberPoint> points = member_extremes(source, MEMBER_FORCES, 4);
        ASSERT_EQ(points.size(), 10u);  // 1e-6, L/8 .. L/2 on each member
        for (const MemberPoint& p : points) {
            const double x = (p.member == 1 ? 0.0 : SPAN / 2) + (p.x < 1e-5 ? 0.0 : p.x);
            ASSERT_EQ(p.rows, 4) << x;
            for (auto [k, i] : {std::pair{unit_moment(x), MY}, std::pair{unit_shear(x), VZ}}) {
                const double tol = 1e-7 * SPAN * SPAN * hi;
                EXPECT_NEAR(p.g.value[i][0], std::max(k * lo, k * hi), tol) << x << " value " << i;
                EXPECT_NEAR(p.g.value[i][1], std::min(k * lo, k * hi), tol) << x << " value " << i;
            }
        }
        const std::vector<NodeRows> nodes = node_extremes(source, NODE_REACTIONS_GLOBAL);
        ASSERT_EQ(nodes.size(), 2u);  // only the supported nodes
        for (int nr : {1, 3}) {
            const NodeRows& n = node_of(nodes, nr);
            EXPECT_NEAR(n.g.value[FZ][0], SPAN / 2 * hi, 1e-7 * hi) << nr;
            EXPECT_NEAR(n.g.value[FZ][1], SPAN / 2 * lo, 1e-7 * hi) << nr;
        }
    }
};

// The greatest and smallest combined intensity of the ultimate limit state, by hand:
// - EN 1990 (6.10) and DIN 1055-100 alike: 1.35 G + 1.5 Q + 0.6 * 1.5 W3 (Q leading; with the
//   wind leading 1.35 G + 1.5 W3 + 0.7 * 1.5 Q is smaller) and gamma_G,inf G + 1.5 W4 (suction
//   leading, Q absent); gamma_G,inf = 1.0 when permanent actions may act favourably, else
//   gamma_G,sup; gamma_G,sup follows SystemRecord +176.
// - SIA 260: as EN 1990, but gamma_G,inf = 0.8.
// - DIN 18800-1: each variable action alone with 1.5, or all of them with 0.9 * 1.5 = 1.35:
//   1.35 (G + Q + W3) governs; the smallest is 1.0 G + 1.5 W4.
// Both extremes hold the wind, whose class kurz is the shortest. With a timber selector each
// combination counts divided by k_mod of its shortest class: for service class 1 of solid timber
// 1.35 G + 1.5 Q (class mittel, k_mod 0.8) then governs over the combination with the wind
// (class kurz, 0.9).
struct CodeRow {
    int code;        // SystemRecord +88
    int favourable;  // SystemRecord +92
    double gamma_g;  // SystemRecord +176
    int timber;      // timber selector, 0 none
    double hi, lo;
    int kled_hi, kled_lo;  // class of the governing combinations at mid-span
};

void PrintTo(const CodeRow& row, std::ostream* os) {
    *os << "code " << row.code << ", favourable " << row.favourable << ", gamma_G " << row.gamma_g
        << ", timber " << row.timber;
}

class BeamCodes : public BeamSuperposition, public ::testing::WithParamInterface<CodeRow> {};

TEST_P(BeamCodes, GoverningCombinationOfTheVerification) {
    const CodeRow row = GetParam();
    beam();
    // Wind is category 8 of EN 1990 and 6 of DIN 1055-100 and SIA 260 (DIN 18800 has one).
    for (const BeamCase& c : kBeamCases)
        if (c.group == 2) describe(c.lc, c.action, c.group, row.code == 3 ? 8 : 6, c.kled);
    edit_system([&](SystemRecord& s) {
        s.superposition = row.code;
        s.kled_lin = row.favourable;
        s.gamma_g = row.gamma_g;
    });
    ASSERT_EQ(calc_run(RUN_LINEAR), RUN_OK) << ::testing::PrintToString(texts());

    combi_prepare(RSET_LB_LADEX, 1);  // the ultimate limit state, persistent and transient
    ASSERT_EQ(combi_mode(), RSET_LB_LADEX);
    combi_set_timber_class(row.timber);
    expect_envelope(RESULTS_LB, row.lo, row.hi, "linear");

    const std::vector<MemberPoint> points = member_extremes(RESULTS_LB, MEMBER_FORCES, 1);
    const MemberPoint& mid = points[1];
    ASSERT_EQ(mid.member, 1);
    EXPECT_EQ(mid.g.kled[MY][0], row.kled_hi);
    EXPECT_EQ(mid.g.kled[MY][1], row.kled_lo);
}

constexpr double EN_HI = 1.35 * 10 + 1.5 * 8 + 0.9 * 3;
constexpr int SHORT = KLED_SHORT;
INSTANTIATE_TEST_SUITE_P(
    Codes, BeamCodes,
    ::testing::Values(
        CodeRow{3, 1, 1.35, 0, EN_HI, 1.0 * 10 - 1.5 * 5, SHORT, SHORT},
        CodeRow{3, 0, 1.35, 0, EN_HI, 1.35 * 10 - 1.5 * 5, SHORT, SHORT},
        CodeRow{3, 0, 1.5, 0, 1.5 * 10 + 1.5 * 8 + 0.9 * 3, 1.5 * 10 - 1.5 * 5, SHORT, SHORT},
        CodeRow{3, 1, 1.35, 1, 1.35 * 10 + 1.5 * 8, 1.0 * 10 - 1.5 * 5, KLED_MEDIUM, SHORT},
        CodeRow{1, 1, 1.35, 0, EN_HI, 1.0 * 10 - 1.5 * 5, SHORT, SHORT},
        CodeRow{2, 1, 1.35, 0, EN_HI, 0.8 * 10 - 1.5 * 5, SHORT, SHORT},
        CodeRow{0, 1, 1.35, 0, 1.35 * (10 + 8 + 3), 1.0 * 10 - 1.5 * 5, SHORT, SHORT}));

// The load cases of one action: permanent ones add up, additive variable ones add where they
// make the extreme larger, alternatives give the worst single case (none when all relieve).
struct ActionRow {
    int action;
    double hi, lo;  // envelope of the intensity for a value with positive k
};

void PrintTo(const ActionRow& row, std::ostream* os) {
    *os << "action " << row.action;
}

class BeamActions : public BeamSuperposition, public ::testing::WithParamInterface<ActionRow> {};

TEST_P(BeamActions, EnvelopeOfOneAction) {
    const ActionRow row = GetParam();
    beam();
    ASSERT_EQ(calc_run(RUN_LINEAR), RUN_OK) << ::testing::PrintToString(texts());
    combi_prepare(RSET_LB_ACTION, row.action);
    ASSERT_EQ(combi_mode(), RSET_LB_ACTION);
    expect_envelope(RESULTS_LB, row.lo, row.hi, "action");
}

INSTANTIATE_TEST_SUITE_P(Actions, BeamActions,
                         ::testing::Values(ActionRow{3, 10.0, 10.0}, ActionRow{5, 8.0, 0.0},
                                           ActionRow{9, 3.0, -5.0}));

// Collectives generated for the same verification, calculated by the nonlinear calculation in
// first-order theory; the envelope over the collectives of one superposition group is that of
// the combinations, and a collective of another group takes no part.
TEST_F(BeamSuperposition, EnvelopeOverTheCollectivesOfOneGroup) {
    beam();
    edit_system([](SystemRecord& s) { s.theory = -1; });
    const int stored = combi_generate(3, 0, 0, 0, 0, 1, 1, STNB_LETTER_T, 0.0, 1.35);
    // Q leading (gamma_G 2, wind 3), wind leading (gamma_G 2, wind 2, Q 2), no variable one (2).
    ASSERT_EQ(stored, 6 + 8 + 2);
    // A collective of group A: 5 G.
    const int other = stored + 1;
    koll_set_factor(other, 0, 1.0);
    koll_set_factor(other, LC_G, 5.0);
    lastfall_sync(0);
    StnbRecord a;
    ASSERT_GT(dbm_get(CHAP_STNB, other, &a), 0);
    a.letter = 0;
    dbm_put(CHAP_STNB, other, &a);
    ASSERT_EQ(calc_run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());
    ASSERT_EQ(system().n_evnb_coll, stored + 1);

    const double hi = 1.35 * 10 + 1.5 * 8 + 0.9 * 3, lo = 1.0 * 10 - 1.5 * 5;
    // The final results and those of the first iteration (the same in first-order theory).
    for (auto [kind, source] :
         {std::pair{RSET_NB_GROUP, RESULTS_NB}, std::pair{RSET_N1_GROUP, RESULTS_N1}}) {
        SCOPED_TRACE(source);
        combi_prepare(kind, STNB_LETTER_T);
        ASSERT_EQ(combi_mode(), kind);
        const std::vector<MemberPoint> points = member_extremes(source, MEMBER_FORCES, 4);
        ASSERT_EQ(points.size(), 10u);
        for (const MemberPoint& p : points) {
            const double x = (p.member == 1 ? 0.0 : SPAN / 2) + (p.x < 1e-5 ? 0.0 : p.x);
            ASSERT_EQ(p.rows, stored + 1);
            const double k = unit_moment(x), tol = 1e-7 * SPAN * SPAN * hi;
            EXPECT_NEAR(p.g.value[MY][0], k * hi, tol) << x;
            EXPECT_NEAR(p.g.value[MY][1], k * lo, tol) << x;
        }
        // The governing collective at mid-span is the one with those factors.
        const MemberPoint& mid = points[4];
        const int n = mid.g.number[MY][0];
        ASSERT_GT(n, 0);
        EXPECT_NEAR(koll_get_factor(n, LC_G, nullptr), 1.35, 1e-12);
        EXPECT_NEAR(koll_get_factor(n, LC_Q, nullptr), 1.5, 1e-12);
        EXPECT_NEAR(koll_get_factor(n, LC_W3, nullptr), 0.9, 1e-12);
        EXPECT_EQ(koll_get_factor(n, LC_W4, nullptr), 0.0);
        const int m = mid.g.number[MY][1];
        EXPECT_NEAR(koll_get_factor(m, LC_G, nullptr), 1.0, 1e-12);
        EXPECT_NEAR(koll_get_factor(m, LC_W4, nullptr), 1.5, 1e-12);
        EXPECT_EQ(koll_get_factor(m, LC_Q, nullptr), 0.0);

        const std::vector<NodeRows> nodes = node_extremes(source, NODE_REACTIONS_GLOBAL);
        EXPECT_NEAR(node_of(nodes, 3).g.value[FZ][0], SPAN / 2 * hi, 1e-7 * hi);
        EXPECT_NEAR(node_of(nodes, 3).g.value[FZ][1], SPAN / 2 * lo, 1e-7 * hi);
        EXPECT_EQ(mid.g.kled[MY][0], KLED_SHORT);  // the wind is the shortest action in both
        EXPECT_EQ(mid.g.kled[MY][1], KLED_SHORT);
    }
    {
        // Solid timber, service class 1: each collective divided by k_mod of its class (EN
        // 1995-1-1 Table 3.1: medium 0.8, short 0.9). 1.35 G + 1.5 Q (medium-term) with
        // 25.5 / 0.8 = 31.9 then governs over the combination with the wind, 28.2 / 0.9 = 31.3;
        // the smallest stays 1.0 G + 1.5 W4 (2.5 / 0.9 against 1.0 G alone, 10 / 0.6).
        SCOPED_TRACE("timber");
        combi_prepare(RSET_NB_GROUP, STNB_LETTER_T);
        combi_set_timber_class(1);
        const MemberPoint mid = member_extremes(RESULTS_NB, MEMBER_FORCES, 4)[4];
        const double k = unit_moment(SPAN / 2), timber_hi = 1.35 * 10 + 1.5 * 8;
        EXPECT_NEAR(mid.g.value[MY][0], k * timber_hi, 1e-7 * SPAN * SPAN * hi);
        EXPECT_EQ(mid.g.kled[MY][0], KLED_MEDIUM);
        EXPECT_NEAR(mid.g.value[MY][1], k * lo, 1e-7 * SPAN * SPAN * hi);
        EXPECT_EQ(mid.g.kled[MY][1], KLED_SHORT);
    }
    combi_prepare(RSET_NB_GROUP, 0);
    {
        SCOPED_TRACE("group A");
        const std::vector<NodeRows> nodes = node_extremes(RESULTS_NB, NODE_REACTIONS_GLOBAL);
        for (size_t side = 0; side < 2; ++side) {
            EXPECT_NEAR(node_of(nodes, 1).g.value[FZ][side], SPAN / 2 * 50.0, 1e-6);
            EXPECT_EQ(node_of(nodes, 1).g.number[FZ][side], other);
        }
    }
}

// The earthquake superposition adds the static response to the weights, carried along the
// members with their span loads: a horizontal excitation of the beam moves it only axially, so
// the moments and shears are those of the weight alone.
TEST_F(BeamSuperposition, EarthquakeAddsTheStaticCaseAlongTheMembers) {
    beam();
    edit_system([](SystemRecord& s) {
        s.nfreq = 20;
        s.quake_dirs = QUAKE_BIT_H;
        s.quake_angle = 0;
    });
    koll_set_factor(0, LC_G, 1.0);  // the permanent load is the weight
    ASSERT_EQ(calc_run(RUN_DYNAMIC), RUN_OK) << ::testing::PrintToString(texts());
    ASSERT_EQ(system().dyn_status, 0);
    combi_prepare(RSET_DB_QUAKE, 0);
    ASSERT_EQ(combi_mode(), RSET_DB_QUAKE);
    const double g = kBeamCases[0].q;
    const std::vector<MemberPoint> points = member_extremes(RESULTS_DB, MEMBER_FORCES, 4, 1e-9);
    ASSERT_EQ(points.size(), 10u);
    for (const MemberPoint& p : points) {
        const double x = (p.member == 1 ? 0.0 : SPAN / 2) + (p.x < 1e-5 ? 0.0 : p.x);
        for (auto [k, i] : {std::pair{unit_moment(x), MY}, std::pair{unit_shear(x), VZ}}) {
            for (size_t side = 0; side < 2; ++side)
                EXPECT_NEAR(p.g.value[i][side], g * k, 1e-7 * g * SPAN * SPAN)
                    << x << " value " << i;
        }
    }
    const std::vector<NodeRows> nodes = node_extremes(RESULTS_DB, NODE_REACTIONS_GLOBAL, 1e-9);
    for (int nr : {1, 3})
        for (size_t side = 0; side < 2; ++side)
            EXPECT_NEAR(node_of(nodes, nr).g.value[FZ][side], g * SPAN / 2, 1e-7 * g * SPAN) << nr;
}

// Second-order theory: a cantilever column under compression N and a lateral tip load H has the
// tip deflection H (tan kL - kL) / (N k) and the moment H / k (tan kL cos kz - sin kz) at height
// z, k = sqrt(N / EI). Two collectives of group T push the top to either side, a third one of
// group A carries more load and takes no part.
TEST_F(Superposition, SecondOrderEnvelopeOfAColumn) {
    use_system(SYS_PLANE_FRAME);
    edit_system([](SystemRecord& s) {
        s.gamma_m_reduce = 0;
        s.theory = 0;
        s.factor_mode = NL_SEARCH_NEVER;
        s.max_iter = 100;
        s.delta = 0.01;
    });
    Section sec;
    sec.i2 = sec.i1;
    const double L = 4.0, ei = sec.ei1();
    const double p = 0.4 * PI * PI * ei / (4 * L * L), h = 10.0;
    section(1, sec);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, 0, 0, L);
    member(1, 1, 2);
    node_force(2, 1, 0, 0, -p);  // compression
    node_force(2, 2, h, 0, 0);
    struct Collective {
        int nr;
        double fp, fh;
        int letter;
    };
    const Collective colls[] = {
        {1, 1.35, 1.5, STNB_LETTER_T}, {2, 1.0, -1.5, STNB_LETTER_T}, {3, 1.5, 3.0, 0}};
    for (const Collective& c : colls) {
        koll_set_factor(c.nr, 0, 1.0);
        koll_set_factor(c.nr, 1, c.fp);
        koll_set_factor(c.nr, 2, c.fh);
    }
    lastfall_sync(0);
    for (const Collective& c : colls) {
        StnbRecord nb;
        ASSERT_GT(dbm_get(CHAP_STNB, c.nr, &nb), 0);
        nb.letter = c.letter;
        dbm_put(CHAP_STNB, c.nr, &nb);
    }
    ASSERT_EQ(calc_run(RUN_NONLINEAR), RUN_OK) << ::testing::PrintToString(texts());

    auto deflection = [&](const Collective& c) {
        const double n = c.fp * p, k = std::sqrt(n / ei);
        return c.fh * h * (std::tan(k * L) - k * L) / (n * k);
    };
    auto moment = [&](const Collective& c, double z) {
        const double k = std::sqrt(c.fp * p / ei);
        return std::fabs(c.fh * h / k * (std::tan(k * L) * std::cos(k * z) - std::sin(k * z)));
    };
    combi_prepare(RSET_NB_GROUP, STNB_LETTER_T);
    const NodeRows top = node_of(node_extremes(RESULTS_NB, NODE_DISPLACEMENTS_GLOBAL), 2);
    EXPECT_EQ(top.rows, 3);
    EXPECT_TRUE(near_rel(top.g.value[FX][0], deflection(colls[0]), 1e-5));
    EXPECT_TRUE(near_rel(top.g.value[FX][1], deflection(colls[1]), 1e-5));
    EXPECT_EQ(top.g.number[FX][0], 1);
    EXPECT_EQ(top.g.number[FX][1], 2);

    // Along the column the moments of the two collectives have opposite signs: the envelope
    // spans both, the greater magnitude being the more compressed one's.
    const std::vector<MemberPoint> points = member_extremes(RESULTS_NB, MEMBER_FORCES, 4);
    ASSERT_EQ(points.size(), 5u);
    const double tol = 1e-5 * moment(colls[0], 0);
    for (const MemberPoint& pt : points) {
        const double z = pt.x < 1e-5 ? 0.0 : pt.x;
        const double hi = pt.g.value[MY][0], lo = pt.g.value[MY][1];
        const double a = moment(colls[0], z), b = moment(colls[1], z);
        EXPECT_NEAR(hi - lo, a + b, tol) << z;
        EXPECT_NEAR(std::max(hi, -lo), a, tol) << z;
    }
}

// --- earthquake: cantilever columns carrying two equal masses ------------------------------------

// The modes of K phi = omega^2 m phi for a 2x2 stiffness matrix and equal masses m, shapes scaled
// to m phi^T phi = 1.
struct TwoModes {
    double omega2[2];
    double phi[2][2];  // [mode][mass]
    // Participation m (phi_1 + phi_2) of a unit ground motion along the masses' direction.
    double gamma(int i) const { return mass * (phi[i][0] + phi[i][1]); }
    double mass = 0;
};

TwoModes two_modes(double k11, double k12, double k22, double m) {
    TwoModes t;
    t.mass = m;
    const double mean = (k11 + k22) / 2, radius = std::hypot((k11 - k22) / 2, k12);
    for (int i = 0; i < 2; ++i) {
        const double lambda = i == 0 ? mean - radius : mean + radius;
        t.omega2[i] = lambda / m;
        double a = k12, b = lambda - k11;
        const double norm = std::sqrt(m * (a * a + b * b));
        t.phi[i][0] = a / norm;
        t.phi[i][1] = b / norm;
    }
    return t;
}

// Lateral stiffness of a cantilever with masses at h and 2h, from its flexibility
// h^3/(6 EI) [[2, 5], [5, 16]].
TwoModes bending_modes(double ei, double h, double m) {
    const double a = 6 * ei / (7 * h * h * h);
    return two_modes(16 * a, -5 * a, 2 * a, m);
}
// Axial stiffness EA/h [[2, -1], [-1, 1]].
TwoModes axial_modes(double ea, double h, double m) {
    const double k = ea / h;
    return two_modes(2 * k, -k, k, m);
}

// Peak modal responses of a two-mass column to a spectrum: displacement of each mass, base
// shear and base moment (masses at h and 2h).
struct ModalPeaks {
    double u[2][2];  // [mode][mass]
    double shear[2];
    double moment[2];
};

ModalPeaks modal_peaks(const TwoModes& t, double h, const SystemRecord& sys, int dir) {
    ModalPeaks p;
    for (int i = 0; i < 2; ++i) {
        const double period = 2 * PI / std::sqrt(t.omega2[i]);
        const double sd = spectrum_value(sys, period, dir);
        p.shear[i] = p.moment[i] = 0;
        for (int k = 0; k < 2; ++k) {
            p.u[i][k] = t.gamma(i) * t.phi[i][k] * sd / t.omega2[i];
            const double force = t.mass * t.omega2[i] * p.u[i][k];
            p.shear[i] += force;
            p.moment[i] += force * h * (k + 1);
        }
    }
    return p;
}

double srss(double a, double b) {
    return std::sqrt(a * a + b * b);
}

class QuakeColumn : public Superposition {
  protected:
    static constexpr double H = 3.0;       // storey height [m]
    static constexpr double WEIGHT = 100;  // weight of each mass [kN]
    static constexpr double MASS = WEIGHT / 10;

    // A column along z fixed at node 1 with the weights at nodes 2 (z = h) and 3 (z = 2h), and
    // the EN 1998-1 spectrum a_g 1.0, S 1.2, beta 0.2, T_B 0.15, T_C 0.5, T_D 2.0 with q 1.5 in
    // every direction.
    void column(int system_type, const Section& s) {
        use_system(system_type);
        section(1, s);
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        node(1, 0, 0, 0, 1);
        node(2, 0, 0, H);
        node(3, 0, 0, 2 * H);
        member(1, 1, 2);
        member(2, 2, 3);
        node_force(2, 1, 0, 0, WEIGHT);
        node_force(3, 1, 0, 0, WEIGHT);
        edit_system([](SystemRecord& sys) {
            sys.nfreq = 20;
            sys.quake_code = QUAKE_EN_1998;
            const double en[6] = {1.0, 1.2, 0.2, 0.15, 0.5, 2.0};
            std::copy(std::begin(en), std::end(en), sys.spectrum_en);
            sys.importance = 1.0;
            for (double& q : sys.behaviour) q = 1.5;
            sys.mass_fraction = 0.9;
        });
    }
    void calculate() {
        lastfall_sync(0);
        koll_set_factor(0, 1, 1.0);
        ASSERT_EQ(calc_run(RUN_DYNAMIC), RUN_OK) << ::testing::PrintToString(texts());
        ASSERT_EQ(system().dyn_status, 0);
    }
};

// One direction (h along x): the modes counted for 90 % of the mass, each scaled with
// S_d(T) / omega^2, combined by the square root of the sum of squares.
TEST_F(QuakeColumn, SpectrumOfOneDirection) {
    Section s;
    s.i2 = s.i1;
    column(SYS_PLANE_FRAME, s);
    ASSERT_NO_FATAL_FAILURE(calculate());
    edit_system([](SystemRecord& sys) {
        sys.quake_dirs = QUAKE_BIT_H;
        sys.quake_angle = 0;
    });
    const TwoModes bend = bending_modes(s.ei1(), H, MASS);
    ASSERT_EQ(dbm_nrec(CHAP_DYNA), 4);  // two bending and two axial modes
    for (int i = 0; i < 2; ++i) {
        DynaRecord d;
        dbm_get(CHAP_DYNA, i + 1, &d);
        EXPECT_TRUE(near_rel(d.omega2, bend.omega2[i], 1e-8)) << i;
    }

    combi_prepare(RSET_DB_SPECTRUM, 1);
    ASSERT_EQ(combi_mode(), RSET_DB_SPECTRUM);
    const SystemRecord sys = system();
    // The first mode carries less than 90 % of the mass: both bending modes count.
    const double first_share = bend.gamma(0) * bend.gamma(0) / (2 * MASS);
    ASSERT_LT(first_share, 0.9);
    EXPECT_EQ(sys.nfreq_used, 2);
    const ModalPeaks p = modal_peaks(bend, H, sys, QUAKE_H);

    const std::vector<NodeRows> disp = node_extremes(RESULTS_DB, NODE_DISPLACEMENTS_GLOBAL, 1e-12);
    for (int k = 0; k < 2; ++k) {
        const NodeRows& n = node_of(disp, k + 2);
        EXPECT_EQ(n.rows, 5);  // four modes and the static case
        const double expected = srss(p.u[0][k], p.u[1][k]);
        EXPECT_TRUE(near_rel(n.g.value[FX][0], expected, 1e-6)) << "node " << k + 2;
        EXPECT_TRUE(near_rel(n.g.value[FX][1], -expected, 1e-6)) << "node " << k + 2;
        EXPECT_EQ(n.g.number[FX][0], QUAKE_H + 1);
        EXPECT_EQ(n.g.kled[FX][0], sys.kled_dyn);
    }
    const std::vector<NodeRows> base = node_extremes(RESULTS_DB, NODE_REACTIONS_GLOBAL, 1e-12);
    ASSERT_EQ(base.size(), 1u);
    EXPECT_TRUE(near_rel(base[0].g.value[FX][0], srss(p.shear[0], p.shear[1]), 1e-6));
    EXPECT_TRUE(near_rel(base[0].g.value[MY][0], srss(p.moment[0], p.moment[1]), 1e-6));

    // Along the column: the moment at the base and, on the upper member, at the first mass.
    const std::vector<MemberPoint> points = member_extremes(RESULTS_DB, MEMBER_FORCES, 1, 1e-12);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].rows, 3);  // the modes in use and the static case
    EXPECT_TRUE(near_rel(points[0].g.value[MY][0], srss(p.moment[0], p.moment[1]), 1e-6));
    const double upper[2] = {MASS * bend.omega2[0] * p.u[0][1] * H,
                             MASS * bend.omega2[1] * p.u[1][1] * H};
    EXPECT_TRUE(near_rel(points[2].g.value[MY][0], srss(upper[0], upper[1]), 1e-6));
    EXPECT_TRUE(near_rel(points[2].g.value[MY][1], -srss(upper[0], upper[1]), 1e-6));
}

// All directions: h at 30 degrees from x, o orthogonal to it, v vertical at half the horizontal
// acceleration. The leading direction counts fully, the others with 30 %, and the static
// response to the weights is added.
TEST_F(QuakeColumn, AllDirectionsWithTheStaticCase) {
    Section s;
    s.i2 = s.i1;
    column(SYS_PLANE_FRAME, s);
    ASSERT_NO_FATAL_FAILURE(calculate());
    const double alpha = 30 * PI / 180;
    edit_system([](SystemRecord& sys) {
        sys.quake_dirs = QUAKE_BIT_H | QUAKE_BIT_O | QUAKE_BIT_V;
        sys.quake_angle = 30;
        sys.vertical_share = 0.5;
    });
    combi_prepare(RSET_DB_QUAKE, 0);
    ASSERT_EQ(combi_mode(), RSET_DB_QUAKE);
    const SystemRecord sys = system();
    // The plane frame moves in x only: h reaches cos^2 30 = 75 % of the mass, so every mode
    // counts.
    EXPECT_EQ(sys.nfreq_used, 4);

    const TwoModes bend = bending_modes(s.ei1(), H, MASS), axial = axial_modes(s.ea(), H, MASS);
    const ModalPeaks ph = modal_peaks(bend, H, sys, QUAKE_H);
    const ModalPeaks po = modal_peaks(bend, H, sys, QUAKE_O);
    const ModalPeaks pv = modal_peaks(axial, H, sys, QUAKE_V);
    // The spectra of h and o are the same here; h leads with cos 30 against sin 30.
    const double rule = std::cos(alpha) + 0.3 * std::sin(alpha);
    ASSERT_NEAR(srss(ph.shear[0], ph.shear[1]), srss(po.shear[0], po.shear[1]), 1e-12);

    const std::vector<NodeRows> disp = node_extremes(RESULTS_DB, NODE_DISPLACEMENTS_GLOBAL, 1e-12);
    const NodeRows& top = node_of(disp, 3);
    const double ux = rule * srss(ph.u[0][1], ph.u[1][1]);
    EXPECT_TRUE(near_rel(top.g.value[FX][0], ux, 1e-6));
    EXPECT_TRUE(near_rel(top.g.value[FX][1], -ux, 1e-6));
    EXPECT_EQ(top.g.number[FX][0], QUAKE_H + 1);
    // Vertically v leads; the weights stretch the column by (2W + W) h / EA.
    const double uz = srss(pv.u[0][1], pv.u[1][1]), uz_static = 3 * WEIGHT * H / s.ea();
    EXPECT_TRUE(near_rel(top.g.value[FZ][0], uz + uz_static, 1e-6));
    EXPECT_TRUE(near_rel(top.g.value[FZ][1], -uz + uz_static, 1e-6));
    EXPECT_EQ(top.g.number[FZ][0], QUAKE_V + 1);

    const std::vector<NodeRows> base = node_extremes(RESULTS_DB, NODE_REACTIONS_GLOBAL, 1e-12);
    ASSERT_EQ(base.size(), 1u);
    const double shear = rule * srss(ph.shear[0], ph.shear[1]);
    EXPECT_TRUE(near_rel(base[0].g.value[FX][0], shear, 1e-6));
    EXPECT_TRUE(near_rel(base[0].g.value[FX][1], -shear, 1e-6));
    const double fz = srss(pv.shear[0], pv.shear[1]);
    EXPECT_TRUE(near_rel(base[0].g.value[FZ][0], fz + 2 * WEIGHT, 1e-6));
    EXPECT_TRUE(near_rel(base[0].g.value[FZ][1], -fz + 2 * WEIGHT, 1e-6));

    // One direction at a time: o and v alone, without the static case.
    struct Single {
        int set;
        size_t value;
        double expected;
    };
    for (const Single& one :
         {Single{QUAKE_O + 1, FX, std::sin(alpha) * srss(po.u[0][1], po.u[1][1])},
          Single{QUAKE_V + 1, FZ, uz}}) {
        combi_prepare(RSET_DB_SPECTRUM, one.set);
        const NodeRows n = node_of(node_extremes(RESULTS_DB, NODE_DISPLACEMENTS_GLOBAL, 1e-12), 3);
        EXPECT_TRUE(near_rel(n.g.value[one.value][0], one.expected, 1e-6)) << one.set;
        EXPECT_TRUE(near_rel(n.g.value[one.value][1], -one.expected, 1e-6)) << one.set;
        EXPECT_EQ(n.g.number[one.value][0], one.set);
    }
}

// Two modes within 10 % of each other add up before squaring: a space-frame column whose
// bending stiffness about its second axis is 10 % higher, excited at 45 degrees, seen in a node
// system turned by 45 degrees where the x and y modes both move the node.
TEST_F(QuakeColumn, CloseModesAddUpBeforeSquaring) {
    Section s;
    s.i2 = 1.1 * s.i1;
    column(SYS_SPACE_FRAME, s);
    kosy(1, 0, 0, 45);
    KnotRecord top;
    dbm_get(CHAP_KNOT, 3, &top);
    top.kosy = 1;
    dbm_put(CHAP_KNOT, 3, &top);
    ASSERT_NO_FATAL_FAILURE(calculate());
    edit_system([](SystemRecord& sys) {
        sys.quake_dirs = QUAKE_BIT_H;
        sys.quake_angle = 45;
    });
    combi_prepare(RSET_DB_SPECTRUM, 1);
    const SystemRecord sys = system();
    EXPECT_EQ(sys.nfreq_used, 4);  // each axis takes half the mass of its modes

    const TwoModes a = bending_modes(s.ei1(), H, MASS), b = bending_modes(s.ei2(), H, MASS);
    ASSERT_GT(a.omega2[0] / b.omega2[0], 0.9 * 0.9);  // frequency ratio 1/sqrt(1.1) > 0.9
    const ModalPeaks pa = modal_peaks(a, H, sys, QUAKE_H), pb = modal_peaks(b, H, sys, QUAKE_H);
    // Each axis gets the ground motion times cos 45; the node axis sees each motion times
    // cos 45 again.
    const double group1 = 0.5 * (std::fabs(pa.u[0][1]) + std::fabs(pb.u[0][1]));
    const double group2 = 0.5 * (std::fabs(pa.u[1][1]) + std::fabs(pb.u[1][1]));
    const std::vector<NodeRows> disp = node_extremes(RESULTS_DB, NODE_DISPLACEMENTS, 1e-12);
    const NodeRows& n = node_of(disp, 3);
    EXPECT_TRUE(near_rel(n.g.value[FX][0], srss(group1, group2), 1e-6));
    EXPECT_TRUE(near_rel(n.g.value[FX][1], -srss(group1, group2), 1e-6));
}

}  // namespace
}  // namespace rumo::test
