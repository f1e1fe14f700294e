// The counting rules of the nonlinear member-design position: which prepared member loads count as
// concentrated (A) or distributed (B) loads in one segment, and where the limit of 400 lies.
#include "handover/member_design_select.h"

#include <string>

#include <gtest/gtest.h>

#include "store/load_types.h"

namespace rumo {
namespace {

struct CountRow {
    const char* name;
    int type;
    double a, b;
    double comp[6];
    double factor;
    double s0, s1;
    int expect_a, expect_b;
};

class MemberDesignCount : public ::testing::TestWithParam<CountRow> {};

TEST_P(MemberDesignCount, CountsPerSegment) {
    const CountRow& r = GetParam();
    LoadTotals t;
    member_design_count_load(r.type, r.a, r.b, r.comp, r.factor, r.s0, r.s1, t);
    EXPECT_EQ(t.a, r.expect_a);
    EXPECT_EQ(t.b, r.expect_b);
}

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
    const double comp[6] = {0, 0, 3, 0, 0, 0};
    LoadTotals t;
    for (double s0 : {0.0, 2.0, 4.0})
        member_design_count_load(LOAD_SLZ, 0, 6, comp, 1, s0, s0 + 2, t);
    EXPECT_EQ(t.b, 3);
    LoadTotals full;
    const double point[6] = {1, 0, 0, 0, 0, 0};
    for (int i = 0; i < MEMBER_DESIGN_LOAD_LIMIT; ++i)
        member_design_count_load(LOAD_FLS, 1, 1, point, 1, 0, 2, full);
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

}  // namespace
}  // namespace rumo
