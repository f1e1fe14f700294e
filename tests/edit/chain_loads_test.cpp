// The member-chain load toolbox without a window: the pieces of point loads, line loads and
// imperfections against hand numbers and closed forms (resultant and moment of a cut line load,
// the parabola of a bow), and the preview load case, which neither closing nor undo may leave.
#include "edit/chain_loads.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// a is the start of the load and b its length, both from the chain start; b = 0 means up to the
// chain end. With reference 6 they are metres, with 7 fractions of the chain. Pieces are measured
// along their own member: half of a 2 m and 6 m chain is 4 m, which is 2 m into member 2, hence
// 1/3.
struct PieceRow {
    const char* name;
    std::vector<double> lengths;
    int type;
    int reference;
    double a, b;
    // Which entries count depends on the type: a line load has its start value in the first and
    // its end value in the second, an imperfection uses the second, and the point loads here use
    // the third.
    std::array<double, 3> values;
    // Expected pieces: member (1-based position), type, a, b, x, y, z.
    struct Piece {
        int member;
        int type;
        double a, b, x, y, z;
    };
    std::vector<Piece> pieces;
};

void PrintTo(const PieceRow& row, std::ostream* os) {
    *os << row.name;
}

// Numbers the members from 1, which is what the target of a piece is compared with. Both length
// fields get the same value.
std::vector<ChainSpan> straight_spans(const std::vector<double>& lengths) {
    std::vector<ChainSpan> spans;
    for (size_t k = 0; k < lengths.size(); ++k)
        spans.push_back({static_cast<int>(k) + 1, lengths[k], lengths[k]});
    return spans;
}

class ChainPieces : public ::testing::TestWithParam<PieceRow> {};

TEST_P(ChainPieces, MatchHandNumbers) {
    const PieceRow& row = GetParam();
    const std::vector<ChainSpan> spans = straight_spans(row.lengths);
    // The chain length has to be in the same measure as a and b: the sum of the members for
    // reference 6, but 1 for reference 7, where positions are fractions.
    double s = 0;
    for (const double l : row.lengths) s += l;
    if (row.reference == 7) s = 1;
    const std::vector<LastRecord> got =
        chain_load_pieces(spans, row.type, row.reference, row.a, row.b, s, row.values);
    // An assertion and not an expectation, because the loop below indexes row.pieces by the
    // position in got.
    ASSERT_EQ(got.size(), row.pieces.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const auto& want = row.pieces[i];
        SCOPED_TRACE("piece " + std::to_string(i));
        EXPECT_EQ(got[i].target_kind, LOAD_ON_MEMBER);
        EXPECT_EQ(got[i].target, want.member);
        EXPECT_EQ(got[i].type, want.type);
        // The range test relies on the imperfection types lying next to each other, from LOAD_VKA
        // to LOAD_VSR.
        const bool imperfection = want.type >= LOAD_VKA && want.type <= LOAD_VSR;
        // A stored load numbers its reference one higher than the toolbox does, so 6 becomes 7 and
        // 7 becomes 8. Imperfection pieces are expected with 8 whatever the row's reference.
        EXPECT_EQ(got[i].ref, imperfection ? 8 : row.reference + 1);
        EXPECT_NEAR(got[i].a, want.a, 1e-12);
        EXPECT_NEAR(got[i].b, want.b, 1e-12);
        EXPECT_NEAR(got[i].x, want.x, 1e-12);
        EXPECT_NEAR(got[i].y, want.y, 1e-12);
        EXPECT_NEAR(got[i].z, want.z, 1e-12);
    }
}

// By hand: the SGZ load climbs from 1 to 4 over 9 m, so it is 2 at 3 m and 3 at 6 m. The TMP load
// covers 1 m to 5 m, 2 m on each member, and its values are not interpolated. A bow of 0.03 cut in
// half leaves each half a quarter of the sag, 0.0075, and a sway of plus or minus 0.03 to
// mid-chain. The VSA sway of 0.02 is shared by length: a quarter for 1 m, three quarters for 3 m.
INSTANTIATE_TEST_SUITE_P(
    Loads, ChainPieces,
    ::testing::Values(
        PieceRow{"FLS_at_7_5_on_three_3m",
                 {3, 3, 3},
                 LOAD_FLS,
                 6,
                 7.5,
                 0,
                 {0, 0, 10},
                 {{3, LOAD_FLS, 1.5, 0, 0, 0, 10}}},
        PieceRow{"FLS_beyond_the_chain", {3, 3, 3}, LOAD_FLS, 6, 9.5, 0, {0, 0, 10}, {}},
        PieceRow{"SGZ_1_to_4_on_three_3m",
                 {3, 3, 3},
                 LOAD_SGZ,
                 6,
                 0,
                 0,
                 {1, 4, 0},
                 {{1, LOAD_SGZ, 0, 3, 1, 2, 0},
                  {2, LOAD_SGZ, 0, 3, 2, 3, 0},
                  {3, LOAD_SGZ, 0, 3, 3, 4, 0}}},
        PieceRow{"TMP_keeps_its_values",
                 {3, 3},
                 LOAD_TMP,
                 6,
                 1,
                 4,
                 {5, 5, 0},
                 {{1, LOAD_TMP, 1, 2, 5, 5, 0}, {2, LOAD_TMP, 0, 2, 5, 5, 0}}},
        PieceRow{"relative_half_on_2m_and_6m",
                 {2, 6},
                 LOAD_FLS,
                 7,
                 0.5,
                 0,
                 {0, 0, 1},
                 {{2, LOAD_FLS, 1.0 / 3, 0, 0, 0, 1}}},
        PieceRow{"VKA_0_03_on_two_equal",
                 {2, 2},
                 LOAD_VKA,
                 7,
                 0,
                 1,
                 {0, 0.03, 0},
                 {{1, LOAD_VKA, 0, 0, 0, 0.0075, 0},
                  {1, LOAD_VSA, 0, 0, 0, 0.03, 0},
                  {2, LOAD_VKA, 0, 0, 0, 0.0075, 0},
                  {2, LOAD_VSA, 0, 0, 0, -0.03, 0}}},
        // L/f = 100 over 4 m is a sag of 0.04; each half gets 0.01 = 2 m / 200, sways 0.04.
        PieceRow{"VKR_100_on_two_equal",
                 {2, 2},
                 LOAD_VKR,
                 7,
                 0,
                 1,
                 {0, 100, 0},
                 {{1, LOAD_VKR, 0, 0, 0, 200, 0},
                  {1, LOAD_VSR, 0, 0, 0, 50, 0},
                  {2, LOAD_VKR, 0, 0, 0, 200, 0},
                  {2, LOAD_VSR, 0, 0, 0, -50, 0}}},
        PieceRow{"VSA_0_02_on_1m_and_3m",
                 {1, 3},
                 LOAD_VSA,
                 7,
                 0,
                 1,
                 {0, 0.02, 0},
                 {{1, LOAD_VSA, 0, 0, 0, 0.005, 0}, {2, LOAD_VSA, 0, 0, 0, 0.015, 0}}}),
    EditRowName{});

// Resultant and moment about the chain start of q(t) = X + (Y - X)(t - e)/(f - e) on [e, f].
struct LineLoadTotals {
    double force = 0;
    // Taken about the chain start for every piece, so the moments of the pieces can simply be
    // added.
    double moment = 0;
};

LineLoadTotals linear_totals(double qe, double qf, double e, double f) {
    // A trapezoid: its area and first moment about t = 0.
    const double len = f - e;
    const double force = (qe + qf) / 2 * len;
    // The rectangle qe acts at the middle, the triangle (qf - qe) / 2 at two thirds from the
    // start; for a falling load the triangle is negative and the formula still holds. From 1 to 4
    // over 0 to 9 m the force is 22.5 and the moment 40.5 + 81 = 121.5.
    const double moment = qe * len * (e + len / 2) + (qf - qe) / 2 * len * (e + 2 * len / 3);
    return {force, moment};
}

TEST(ChainLoadConservation, PiecesKeepResultantAndMoment) {
    // The fixed seed repeats the same trials with the same standard library, so a reported trial
    // number can be run again.
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> length(0.5, 5), unit(0, 1), value(-20, 20);
    for (int trial = 0; trial < 200; ++trial) {
        // unit stays below 1, so this gives one to six members.
        const int n = 1 + static_cast<int>(unit(rng) * 6);
        std::vector<double> lengths;
        double total = 0;
        for (int k = 0; k < n; ++k) total += lengths.emplace_back(length(rng));
        const bool relative = trial % 2 == 1;
        double e = 0, f = 0;
        bool clear = false;
        while (!clear) {  // cuts away from the joints, where the 1 mm tolerance would act
            e = unit(rng) * total * 0.9;
            // About three loads in ten end exactly at the chain end, the case in which b is passed
            // as 0.
            f = unit(rng) < 0.3 ? total : e + unit(rng) * (total - e);
            clear = f - e > 0.01;
            double c = 0;
            for (const double l : lengths) {
                c += l;
                // The last joint is the chain end itself. A load ending there has to be let
                // through, and the comparison can be exact because f was assigned from total.
                clear = clear && std::abs(c - e) > 0.002 && (std::abs(c - f) > 0.002 || f == total);
            }
        }
        const double x = value(rng), y = value(rng);
        const double a = relative ? e / total : e;
        // b is a length, not an end position, so it is f - e that is scaled for relative trials.
        const double b = f == total ? 0 : (relative ? (f - e) / total : f - e);
        const std::vector<LastRecord> pieces =
            chain_load_pieces(straight_spans(lengths), LOAD_SGZ, relative ? 7 : 6, a, b,
                              relative ? 1 : total, {x, y, 0});
        LineLoadTotals sum;
        for (const LastRecord& p : pieces) {
            double start = 0;
            for (int k = 1; k < p.target; ++k) start += lengths[static_cast<size_t>(k - 1)];
            // Pieces of a relative load give a and b as fractions of their own member, so they are
            // multiplied by that member's length, not by the chain's.
            const double scale = relative ? lengths[static_cast<size_t>(p.target - 1)] : 1;
            const double from = start + p.a * scale;
            const LineLoadTotals t = linear_totals(p.x, p.y, from, from + p.b * scale);
            sum.force += t.force;
            sum.moment += t.moment;
        }
        const LineLoadTotals want = linear_totals(x, y, e, f);
        // The 1 in the tolerance keeps it usable when start and end values nearly cancel and the
        // total is close to 0.
        ASSERT_NEAR(sum.force, want.force, 1e-9 * (1 + std::abs(want.force))) << "trial " << trial;
        ASSERT_NEAR(sum.moment, want.moment, 1e-9 * (1 + std::abs(want.moment)))
            << "trial " << trial;
    }
}

TEST(ChainLoadConservation, BowPiecesLieOnOneParabola) {
    std::mt19937 rng(51);
    std::uniform_real_distribution<double> length(0.3, 4), sag(-0.1, 0.1);
    for (int trial = 0; trial < 100; ++trial) {
        std::vector<double> lengths;
        double total = 0;
        // Two to six members, so the bow is cut at least once in every trial.
        for (int k = 0; k < 2 + trial % 5; ++k) total += lengths.emplace_back(length(rng));
        const double fy = sag(rng);
        const std::vector<LastRecord> pieces =
            chain_load_pieces(straight_spans(lengths), LOAD_VKA, 7, 0, 1, 1, {0, fy, 0});
        // The whole bow: zero at both chain ends and fy at the middle, where the product is 4 * fy
        // * 1/2 * 1/2.
        const auto w = [&](double x) { return 4 * fy * x / total * (1 - x / total); };
        double x0 = 0, sway_sum = 0;
        for (size_t k = 0; k < lengths.size(); ++k) {
            const double x1 = x0 + lengths[k];
            // Both start at 0, so a piece that was left out for being too small reads as 0 below.
            double bow = 0, sway = 0;
            for (const LastRecord& p : pieces) {
                if (p.target != static_cast<int>(k) + 1) continue;
                (p.type == LOAD_VKA ? bow : sway) = p.y;
            }
            // The sway is the rise of the parabola over the member, the bow its sag below the
            // chord at mid-member (pieces under 0.0001 are left out).
            const double rise = w(x1) - w(x0);
            // For a parabola this equals fy times the square of the member's share of the chain:
            // 0.03 over half the chain gives 0.03 / 4 = 0.0075.
            const double mid_sag = w((x0 + x1) / 2) - (w(x0) + w(x1)) / 2;
            EXPECT_NEAR(sway, std::abs(rise) > 1e-4 ? rise : 0, 1e-12);
            EXPECT_NEAR(bow, std::abs(mid_sag) > 1e-4 ? mid_sag : 0, 1e-12);
            // Adds the exact rise, not the sway read from the pieces, since small sways are
            // dropped. The rises telescope to w(total) - w(0), which is 0.
            sway_sum += rise;
            x0 = x1;
        }
        EXPECT_NEAR(sway_sum, 0, 1e-12);
    }
}

// Three 3 m members along x in group A (the whole system), load case 1.
class ChainToolboxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        // These settings outlive a toolbox, and several tests write to them; without the reset one
        // test would start with the values of another.
        chain_load_settings() = ChainLoadSettings{};
        for (int i = 1; i <= 4; ++i) {
            KnotRecord k;
            k.nr = i;
            k.x = 3.0 * (i - 1);
            dbm_put(CHAP_KNOT, i, &k);
        }
        for (int i = 1; i <= 3; ++i) {
            StabRecord s;
            s.nr = i;
            s.node_a = i;
            // Each member starts at the node where the one before it ended, which is what makes
            // the group a chain.
            s.node_b = i + 1;
            s.nseg = 1;
            dbm_put(CHAP_STAB, i, &s);
        }
        StlbRecord st;
        st.nr = 1;
        dbm_put(CHAP_STLB, 1, &st);
    }
    static int loads_in(int lc) {
        int n = 0;
        LastRecord l;
        // Numbers up to the highest may be unused; dbm_get returns a value above 0 only for those
        // that hold a record.
        for (int nr = 1; nr <= dbm_mrec(CHAP_LAST); ++nr)
            if (dbm_get(CHAP_LAST, nr, &l) > 0 && l.lc == lc) ++n;
        return n;
    }
    FakeEditServices services;
};

TEST_F(ChainToolboxTest, PreviewGoesWithClosingAndNeverComesBackWithUndo) {
    ChainLoadToolbox box(services, 1);
    ASSERT_TRUE(box.fill());
    EXPECT_EQ(box.members(), 3);
    EXPECT_DOUBLE_EQ(box.chain_length(), 9);
    box.choose_type(LOAD_SGZ);
    box.enter_value(0, "1");
    box.enter_value(1, "4");
    // Still one preview load per member after two entries, so each entry replaces the preview
    // rather than adding to it.
    EXPECT_EQ(loads_in(CHAIN_PREVIEW_CASE), 3);
    EXPECT_EQ(services.view_sink.calls.back(), "preview loads 501 0 0 1");
    box.commit();
    EXPECT_EQ(loads_in(1), 3);
    EXPECT_EQ(loads_in(CHAIN_PREVIEW_CASE), 0);
    ASSERT_EQ(services.undo_copies.size(), 1u);
    // The undo copy has to be free of preview loads, because undoing restores it and would bring
    // them back.
    for (const auto& [nr, l] : services.undo_copies.back().loads)
        EXPECT_NE(l.lc, CHAIN_PREVIEW_CASE) << "load " << nr << " in the undo copy";
    box.enter_value(1, "5");  // a new preview
    EXPECT_EQ(loads_in(CHAIN_PREVIEW_CASE), 3);
    // Undo takes away the committed loads and also the preview made after the commit, which was
    // never part of a copy.
    services.undo();
    EXPECT_EQ(loads_in(1), 0);
    EXPECT_EQ(loads_in(CHAIN_PREVIEW_CASE), 0);
    EXPECT_EQ(box.close(), 2);
    EXPECT_EQ(loads_in(CHAIN_PREVIEW_CASE), 0);
}

TEST_F(ChainToolboxTest, ClosingWithoutOkLeavesNoPreviewLoad) {
    ChainLoadToolbox box(services, 1);
    ASSERT_TRUE(box.fill());
    box.enter_position(0, "7.5");
    box.enter_value(2, "10");
    LastRecord l;
    int found = 0;
    for (int nr = 1; nr <= dbm_mrec(CHAP_LAST); ++nr)
        if (dbm_get(CHAP_LAST, nr, &l) > 0 && l.lc == CHAIN_PREVIEW_CASE) {
            ++found;
            // 7.5 m along the chain is 1.5 m into member 3, as in the first row of the table
            // above.
            EXPECT_EQ(l.target, 3);
            EXPECT_DOUBLE_EQ(l.a, 1.5);
        }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(box.close(), 0);
    EXPECT_EQ(loads_in(CHAIN_PREVIEW_CASE), 0);
    // Nothing was committed, so closing must not leave an undo step either.
    EXPECT_EQ(services.undo_copies.size(), 0u);
}

struct OkRow {
    const char* name;
    int type;
    int reference;
    double a;
    std::array<double, 3> values;
    bool enabled;
};

void PrintTo(const OkRow& row, std::ostream* os) {
    *os << row.name;
}

// Joins the toolbox fixture with the parameter interface, so each row starts from the same
// three-member chain.
class ChainToolboxOk : public ChainToolboxTest, public ::testing::WithParamInterface<OkRow> {};

// The settings are written before the toolbox is made, which starts from them. For a point load
// the position may be the chain end, 9, but not 9.001. Imperfections act on whole members, so
// neither a remembered position of 50 nor a chain of length 0 blocks OK.
TEST_P(ChainToolboxOk, NeedsAChainAPositionOnItAndAValue) {
    const OkRow& row = GetParam();
    chain_load_settings().type = row.type;
    chain_load_settings().reference = row.reference;
    chain_load_settings().a = row.a;
    chain_load_settings().values = row.values;
    ChainLoadToolbox box(services, 1);
    ASSERT_TRUE(box.fill());
    EXPECT_EQ(box.state().ok_enabled, row.enabled);
}

// Reference 2 measures along z, so the chain along x is 0 long in it.
INSTANTIATE_TEST_SUITE_P(
    Rules, ChainToolboxOk,
    ::testing::Values(OkRow{"FLS_on_the_chain", LOAD_FLS, 6, 9, {0, 0, 1}, true},
                      OkRow{"FLS_beyond_the_chain", LOAD_FLS, 6, 9.001, {0, 0, 1}, false},
                      OkRow{"FLS_without_value", LOAD_FLS, 6, 1, {0, 0, 0}, false},
                      OkRow{"FLS_chain_without_length_along_z", LOAD_FLS, 2, 0, {0, 0, 1}, false},
                      OkRow{"VKA_with_a_remembered_beyond", LOAD_VKA, 6, 50, {0, 0.01, 0}, true},
                      OkRow{
                          "VSA_chain_without_length_along_z", LOAD_VSA, 2, 0, {0, 0.01, 0}, true}),
    EditRowName{});

TEST_F(ChainToolboxTest, GroupThatIsNoChainShowsWhyAndMakesNoPreview) {
    StabRecord s;
    dbm_get(CHAP_STAB, 2, &s);
    // Member 2 now runs from node 3 to node 2, while member 1 ends at node 2, so the chain breaks
    // at member 2.
    std::swap(s.node_a, s.node_b);
    dbm_put(CHAP_STAB, 2, &s);
    // With a value present, OK can only be off because of the broken chain.
    chain_load_settings().values = {0, 0, 1};
    ChainLoadToolbox box(services, 1);
    // A broken chain is no reason to refuse the dialog: it opens and shows the message, unlike a
    // missing load case.
    ASSERT_TRUE(box.fill());
    const ChainLoadState st = box.state();
    EXPECT_EQ(st.chain_message, " Kein Stabzug, nicht fortlaufend am Stab 2");
    EXPECT_FALSE(st.ok_enabled);
    EXPECT_FALSE(st.values[2].enabled);
    EXPECT_EQ(loads_in(CHAIN_PREVIEW_CASE), 0);
}

TEST_F(ChainToolboxTest, MissingLoadCaseEndsTheDialog) {
    // SetUp stores a record for load case 1 only.
    ChainLoadToolbox box(services, 2);
    EXPECT_FALSE(box.fill());
}

}  // namespace
}  // namespace rumo
