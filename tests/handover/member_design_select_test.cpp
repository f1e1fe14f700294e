// The extreme search at the points of a member against a brute-force scan, and the list lines it
// stars. The counting rules of the nonlinear member-design position: which prepared member loads
// count as concentrated (A) or distributed (B) loads in one segment, and where the limit of 400
// lies.
#include "handover/member_design_select.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/combinations.h"
#include "handover/member_design.h"
#include "handover/member_design_pages.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"

namespace rumo {
namespace {

// One member load against one segment: a and b are the start and end of the load on the axis, comp
// holds its two component triples, and s0 to s1 is the segment. The expected counts are what a
// single call adds.
struct CountRow {
    const char* name;
    int type;
    double a, b;
    double comp[6];
    double factor;
    double s0, s1;
    int expect_a, expect_b;
};

void PrintTo(const CountRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberDesignCount : public ::testing::TestWithParam<CountRow> {};

TEST_P(MemberDesignCount, CountsPerSegment) {
    const CountRow& r = GetParam();
    LoadTotals t;
    member_design_count_load(r.type, r.a, r.b, r.comp, r.factor, r.s0, r.s1, t);
    EXPECT_EQ(t.a, r.expect_a);
    EXPECT_EQ(t.b, r.expect_b);
}

// A point load counts once per component above 0.001 in magnitude: {5, 0, -3} gives 2, exactly
// 0.001 gives 0. The segment end is exclusive, as 1.99 counts in 0 to 2 and 2 does not. The factor
// works by magnitude, so -1 counts and 0.009 does not. A distributed load adds one however many
// components it has, and a moment is read from the second triple.
INSTANTIATE_TEST_SUITE_P(
    Rows, MemberDesignCount,
    ::testing::Values(
        CountRow{"force_two_components", LOAD_FLS, 1, 1, {5, 0, -3, 0, 0, 0}, 1, 0, 2, 2, 0},
        CountRow{"moment_from_second_triple", LOAD_MLS, 1, 1, {0, 0, 0, 0, 2, 0}, 1, 0, 2, 1, 0},
        CountRow{"force_in_other_segment", LOAD_FLS, 3, 3, {5, 0, 0, 0, 0, 0}, 1, 0, 2, 0, 0},
        CountRow{"force_at_segment_end", LOAD_FLS, 2, 2, {5, 0, 0, 0, 0, 0}, 1, 0, 2, 0, 0},
        CountRow{"force_just_inside_end", LOAD_FLS, 1.99, 1.99, {5, 0, 0, 0, 0, 0}, 1, 0, 2, 1, 0},
        CountRow{"component_at_threshold", LOAD_FLS, 1, 1, {0.001, 0, 0, 0, 0, 0}, 1, 0, 2, 0, 0},
        CountRow{"factor_below_limit", LOAD_FLS, 1, 1, {5, 0, 0, 0, 0, 0}, 0.009, 0, 2, 0, 0},
        CountRow{"negative_factor_counts", LOAD_FLS, 1, 1, {5, 0, 0, 0, 0, 0}, -1, 0, 2, 1, 0},
        CountRow{"distributed_any_segment", LOAD_SLZ, 0, 6, {0, 0, 2, 0, 0, 1}, 1, 4, 6, 0, 1},
        CountRow{"distributed_slope_only", LOAD_SGX, 0, 6, {0, 0, 0, 0.5, 0, 0}, 1, 0, 2, 0, 1},
        CountRow{"constant_temperature_c0", LOAD_TMP, 0, 6, {0, 0, 0, 0, 0, 9}, 1, 0, 2, 0, 0},
        CountRow{"constant_temperature", LOAD_TMP, 0, 6, {20, 0, 0, 0, 0, 0}, 1, 0, 2, 0, 1},
        CountRow{"linear_temperature", LOAD_TMZ, 0, 6, {0, 0, 0, 0, 0, 10}, 1, 0, 2, 0, 1},
        CountRow{"imperfection_nothing", LOAD_VKA, 0, 6, {1, 1, 1, 1, 1, 1}, 1, 0, 2, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// A distributed load over a member of three segments counts three times; 400 loads still fit and
// the 401st does not.
TEST(MemberDesignCount, DistributedLoadCountsInEverySegmentAndLimitIs400) {
    // The load covers 0 to 6, so the three segments of length 2 each add one to the same totals:
    // 1, 2, 3.
    const double comp[6] = {0, 0, 3, 0, 0, 0};
    LoadTotals t;
    for (double s0 : {0.0, 2.0, 4.0})
        member_design_count_load(LOAD_SLZ, 0, 6, comp, 1, s0, s0 + 2, t);
    EXPECT_EQ(t.b, 3);
    LoadTotals full;
    // Exactly one component, so each call moves the A count by one and the loop stops right at the
    // limit.
    const double point[6] = {1, 0, 0, 0, 0, 0};
    for (int i = 0; i < MEMBER_DESIGN_LOAD_LIMIT; ++i)
        member_design_count_load(LOAD_FLS, 1, 1, point, 1, 0, 2, full);
    // The literal pins the value of MEMBER_DESIGN_LOAD_LIMIT, which the loop alone would not
    // notice changing.
    EXPECT_EQ(full.a, 400);
    EXPECT_FALSE(full.a > MEMBER_DESIGN_LOAD_LIMIT);
    member_design_count_load(LOAD_FLS, 1, 1, point, 1, 0, 2, full);
    EXPECT_TRUE(full.a > MEMBER_DESIGN_LOAD_LIMIT);
}

TEST(MemberDesignCriteria, PlaneFrameLeavesVyMxMzDisabled) {
    const std::array<bool, 6> plane{true, false, true, false, true, false};
    const char* names[13] = {"max.Nx", "min.Nx", "max.Vy", "min.Vy", "max.Vz", "min.Vz", "max.Mx",
                             "min.Mx", "max.My", "min.My", "max.Mz", "min.Mz", "max.S/R"};
    const bool expected[13] = {true,  true, false, false, true,  true, false,
                               false, true, true,  false, false, true};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(member_design_criterion_enabled(i, plane, true), expected[i]) << names[i];
    EXPECT_FALSE(member_design_criterion_enabled(MEMBER_DESIGN_CRITERION_SR, plane, false));
}

// Pins the boundary: 1000 still gives the plain line, 1001 the warning and a different hint.
TEST(MemberDesignLbTexts, MoreThan1000CombinationsWarnWithBlanksAround) {
    std::string line, hint;
    member_design_lb_texts(1000, line, hint);
    EXPECT_EQ(line, " => ca.1000 Kombinationen in KV-QUIL");
    EXPECT_EQ(hint, " Lagerungsbedingungen in KV-QUIL anpassen!");
    member_design_lb_texts(1001, line, hint);
    EXPECT_EQ(line, " => ca.1001 >1000 Kombinationen in KV-QUIL");
    EXPECT_EQ(hint, " Die Anzahl der Kombinationen kann zu Problemen führen ");
}

// Collectives 1..8, letters A and B alternating (B the even ones), all calculated.
class MemberDesignExtremes : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        for (int nr = 1; nr <= kCollectives; ++nr) {
            StnbRecord c;
            c.nr = nr;
            c.nl_code = 1;
            c.letter = nr % 2 == 0 ? 1 : 0;
            dbm_put(CHAP_STNB, nr, &c);
        }
        // The marks are global and would otherwise carry picks over from a test that ran before.
        g_collective_marks.fill(0);
    }
    void TearDown() override { combi_close(); }

    static constexpr int kCollectives = 8;
    static constexpr int kPoints = 5;

    // Values with ties across points and rows: small integers from a fixed sequence.
    static double value(int point, int row, int k) {
        // The result is a whole number from -4 to 4. For point 1, row 2, k 1: (7 + 10 + 3) * 13 =
        // 260, 260 % 9 = 8, value 4. Whole numbers this small are exact in double, so ties are
        // true ties.
        return static_cast<double>(((point * 7 + row * 5 + k * 3) * 13) % 9) - 4.0;
    }

    // Runs the search over kPoints points of all collectives for letter A.
    void search(const std::array<bool, 6>& active) {
        // The search folds each point into these globals; without the reset the plane-frame pass
        // would start with the holders of the space-frame pass.
        g_nb_extreme_holder.fill(0);
        g_nb_extreme_value.fill(0);
        combi_prepare(RSET_NB_GROUP, 0);
        for (int p = 0; p < kPoints; ++p) {
            int cases[kCollectives];
            double values[kCollectives * 6];
            for (int r = 0; r < kCollectives; ++r) {
                // Row r carries collective r + 1, with its six values one after another. Rows of
                // letter B are handed over too, so the search itself has to pass over them.
                cases[r] = r + 1;
                for (int k = 0; k < 6; ++k) values[r * 6 + k] = value(p, r, k);
            }
            member_design_nb_point(active, kCollectives, cases, values);
        }
    }
};

TEST_F(MemberDesignExtremes, HoldersAreWhatABruteForceScanFinds) {
    for (const bool plane : {false, true}) {
        SCOPED_TRACE(plane ? "plane frame" : "space frame");
        const std::array<bool, 6> active =
            plane ? std::array<bool, 6>{true, false, true, false, true, false}
                  : std::array<bool, 6>{true, true, true, true, true, true};
        search(active);
        for (int k = 0; k < 6; ++k) {
            // Ties go to the later point and, within a point, to the later row.
            int max_holder = 0, min_holder = 0;
            double max_value = 0, min_value = 0;
            for (int p = 0; p < kPoints; ++p)
                for (int r = 0; r < kCollectives; ++r) {
                    if ((r + 1) % 2 == 0) continue;  // letter B
                    const double v = value(p, r, k);
                    // The holder test takes the first candidate whatever its value, since the
                    // starting 0 is no candidate. After that, >= and <= let a later equal value
                    // replace the earlier holder.
                    if (max_holder == 0 || v >= max_value) max_holder = r + 1, max_value = v;
                    if (min_holder == 0 || v <= min_value) min_holder = r + 1, min_value = v;
                }
            // An inactive component must stay without a holder, although the scan above found one.
            if (!active[static_cast<size_t>(k)]) max_holder = min_holder = 0;
            EXPECT_EQ(g_nb_extreme_holder[static_cast<size_t>(2 * k)], max_holder) << "max " << k;
            EXPECT_EQ(g_nb_extreme_holder[static_cast<size_t>(2 * k + 1)], min_holder)
                << "min " << k;
            if (max_holder) {
                EXPECT_EQ(g_nb_extreme_value[static_cast<size_t>(2 * k)], max_value);
            }
            if (min_holder) {
                EXPECT_EQ(g_nb_extreme_value[static_cast<size_t>(2 * k + 1)], min_value);
            }
        }
    }
}

TEST_F(MemberDesignExtremes, ListStarsTheHoldersOfTickedCriteria) {
    g_nb_extreme_holder.fill(0);
    g_nb_extreme_holder[0] = 3;  // max.Nx
    g_nb_extreme_holder[1] = 3;  // min.Nx as well: listed once
    g_nb_extreme_holder[9] = 5;  // min.My
    g_collective_marks[5] = COLLECTIVE_PICKED;
    // Bit i of the mask ticks criterion i, whose holder stands in slot i of g_nb_extreme_holder.
    const int mask = (1 << 0) | (1 << 1) | (1 << 9);
    const auto lines = member_design_nb_list(0, mask);
    ASSERT_EQ(lines.size(), 4u);
    const char* expected[4] = {" \tA1", "*\tA3", "*\tA5", " \tA7"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i].text, expected[i]);
    EXPECT_TRUE(lines[2].selected);
    // Listing turns a picked collective into a taken one; dropping out of the list turns it back
    // to picked, as checked further down, so a pick survives a change of filter.
    EXPECT_EQ(g_collective_marks[5], COLLECTIVE_TAKEN);
    EXPECT_EQ(g_collective_marks[2], 0);  // letter B is not listed

    // Only starred: the criterion of collective 5 unticked leaves collective 3.
    const auto starred = member_design_nb_list(0, MEMBER_DESIGN_ONLY_STARRED | 1);
    ASSERT_EQ(starred.size(), 1u);
    EXPECT_EQ(starred[0].text, "*\tA3");
    EXPECT_EQ(g_collective_marks[5], COLLECTIVE_PICKED);  // no longer listed
    EXPECT_TRUE(member_design_nb_list(0, MEMBER_DESIGN_ONLY_STARRED).empty());

    // Picks change only listed collectives; nothing picked gives the count's message.
    member_design_nb_list(0, mask);
    // The list call before it brings all four collectives back, so the empty pick also clears
    // collective 5.
    member_design_nb_pick({});
    std::string message;
    g_member_chain_count = 0;
    EXPECT_EQ(member_design_count_loads(0, 0.1, 0.1, message), 0);
    EXPECT_EQ(message, " Markieren Sie bitte die zu berücksichtigenden Kollektive");
    // With -1 in place of a letter the message is emptied, so the text of the call before does not
    // linger.
    EXPECT_EQ(member_design_count_loads(-1, 0.1, 0.1, message), 0);
    EXPECT_EQ(message, "");
}

}  // namespace
}  // namespace rumo
