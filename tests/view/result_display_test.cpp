// The arithmetic of the result picture: set codes, scale groups, extremes, scales and animation,
// arrows and labels, force points, the trace decision and the selection cache; then reactions
// and a deformed node of beams solved by the engine, against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/calc_run.h"
#include "engine/combinations.h"
#include "engine/result_iter.h"
#include "tests/engine/model_fixture.h"
#include "view/result_display.h"

namespace rumo::test {
namespace {

// Set codes.
struct SetRow {
    const char* name;
    // The code packs a number, a kind and a rest as number × 100000 + kind × 1000 + rest; dyna is
    // a separate input that shifts the case only for some kinds.
    int code, dyna;
    ResultSet want;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// row type. Without it a failing row would be printed as raw bytes instead of by its name.
void PrintTo(const SetRow& row, std::ostream* os) {
    *os << row.name;
}
class SetCodes : public ::testing::TestWithParam<SetRow> {};
TEST_P(SetCodes, Decode) {
    const SetRow& r = GetParam();
    const ResultSet s = result_set_decode(r.code, r.dyna);
    EXPECT_EQ(s.kind, r.want.kind);
    EXPECT_EQ(s.source, r.want.source);
    EXPECT_EQ(s.combi_set, r.want.combi_set);
    EXPECT_EQ(s.case_filter, r.want.case_filter);
}
// In these rows the source is the last digit of the kind, and the rest is ignored: 311007 splits
// into number 3, kind 11, rest 7, and gives source 1 and case 3. For kind 23 the case counts on
// after the dyna modes, 1 + 4 = 5, whereas kind 13 keeps its 2 although dyna is 5. For kinds 22
// and 51 the number selects a combination set and the case filter stays 0.
INSTANTIATE_TEST_SUITE_P(
    Result, SetCodes,
    ::testing::Values(SetRow{"linear_case_3", 3 * 100000 + 11 * 1000 + 7, 0, {11, 1, 0, 3}},
                      SetRow{"eigenmode_2", 2 * 100000 + 13 * 1000, 5, {13, 3, 0, 2}},
                      SetRow{"first_iteration_1", 100000 + 14 * 1000, 0, {14, 4, 0, 1}},
                      SetRow{"dynamic_check_after_4_modes", 100000 + 23 * 1000, 4, {23, 3, 0, 5}},
                      SetRow{"nonlinear_group_2", 2 * 100000 + 22 * 1000, 0, {22, 2, 2, 0}},
                      SetRow{"verification_6", 6 * 100000 + 51 * 1000, 0, {51, 1, 6, 0}},
                      SetRow{"no_source", 40 * 1000, 0, {40, 0, 0, 0}}),
    [](const auto& i) { return std::string(i.param.name); });

// Quantities: family, iterator component, point mode, scale group.
struct QuantityRow {
    // The family is the hundreds digit in the rows below. A group of -1 means that the quantity
    // shares no stored reference, although its other three properties are still defined.
    int quantity, family, component, point_mode, group;
};

void PrintTo(const QuantityRow& row, std::ostream* os) {
    *os << "quantity " << row.quantity;
}
class Quantities : public ::testing::TestWithParam<QuantityRow> {};
TEST_P(Quantities, Classify) {
    const QuantityRow& r = GetParam();
    EXPECT_EQ(result_family(r.quantity), r.family);
    EXPECT_EQ(result_component(r.quantity), r.component);
    EXPECT_EQ(result_point_mode(r.quantity), r.point_mode);
    EXPECT_EQ(result_scale_group(r.quantity), r.group);
}
// Component and group are independent: 343 and 365 agree in family, component and point mode but
// keep separate references, 6 and 7. In the other direction 303 and 309 share group 0. The last
// three rows have no group.
INSTANTIATE_TEST_SUITE_P(
    Result, Quantities,
    ::testing::Values(QuantityRow{121, 1, 2, 1, 4}, QuantityRow{138, 1, 3, 1, 5},
                      QuantityRow{227, 2, 2, 1, 8}, QuantityRow{234, 2, 3, 1, 9},
                      QuantityRow{303, 3, 0, 1, 0}, QuantityRow{309, 3, 0, 1, 0},
                      QuantityRow{315, 3, 1, 1, 1}, QuantityRow{322, 3, 2, 1, 2},
                      QuantityRow{336, 3, 3, 1, 3}, QuantityRow{343, 3, 2, 2, 6},
                      QuantityRow{365, 3, 2, 2, 7}, QuantityRow{320, 3, 2, 1, -1},
                      QuantityRow{129, 1, 2, 1, -1}, QuantityRow{346, 3, 2, 2, -1}),
    [](const auto& i) { return "q" + std::to_string(i.param.quantity); });

// Index 0 holds the maximum and index 1 the minimum. The first value recorded has to fill both,
// whatever its sign; after that only a strictly larger or smaller value replaces an entry,
// together with its object, case and position.
TEST(ResultExtremesTest, TiesKeepTheEarlierObject) {
    ResultExtremes e;
    result_extreme_record(e, 2.0, 4, 1, 0.5);
    EXPECT_EQ(e.object[0], 4);
    EXPECT_EQ(e.object[1], 4);
    result_extreme_record(e, 2.0, 5, 2, 0);  // tie with both
    result_extreme_record(e, 7.0, 6, 3, 1.5);
    result_extreme_record(e, -1.0, 8, 4, 2.5);
    result_extreme_record(e, -1.0, 9, 5, 0);
    EXPECT_EQ(e.value[0], 7.0);
    EXPECT_EQ(e.object[0], 6);
    EXPECT_EQ(e.case_nr[0], 3);
    EXPECT_EQ(e.x[0], 1.5);
    EXPECT_EQ(e.value[1], -1.0);
    EXPECT_EQ(e.object[1], 8);
    EXPECT_EQ(e.x[1], 2.5);
    // An untouched record yields the minimum reference instead of 0, so a picture without values
    // still has a usable divisor.
    EXPECT_DOUBLE_EQ(result_reference_max(e), 7.0);
    EXPECT_DOUBLE_EQ(result_reference_max(ResultExtremes{}), RESULT_MIN_REFERENCE);
}

// Input for one picture, with object 1 entered for both extremes as if values had been recorded.
// The reference is derived from the extremes, so a row gives only max and min; the default radius
// of 10 makes a reference value at scale 100 one metre long.
ResultScaleInput picture(int quantity, int scale, double max, double min, double radius = 10) {
    ResultScaleInput in;
    in.quantity = quantity;
    in.scale = scale;
    in.extremes.value[0] = max;
    in.extremes.value[1] = min;
    in.extremes.object[0] = in.extremes.object[1] = 1;
    in.reference_max = result_reference_max(in.extremes);
    in.model_radius = radius;
    return in;
}

// Drawn length of a value under a scale (node arrows scale by the value, then by the list).
struct ScaleRow {
    const char* name;
    // All pictures of a row share one array of references, which is how a row shows what an
    // earlier picture leaves behind for a later one.
    std::vector<ResultScaleInput> pictures;  // built in order; the last one is measured
    double value;                            // value drawn in the last picture
    double want_x, want_z;                   // value times the factor along x and along z
};

void PrintTo(const ScaleRow& row, std::ostream* os) {
    *os << row.name;
}
class Scales : public ::testing::TestWithParam<ScaleRow> {};
TEST_P(Scales, DrawnLength) {
    const ScaleRow& r = GetParam();
    // Zero means that no reference is stored yet. The array has to live outside the loop, because
    // a negative scale reads what the picture before it stored.
    double refs[RESULT_SCALE_GROUPS] = {};
    ResultScale s;
    for (const ResultScaleInput& in : r.pictures) s = result_scale(in, refs);
    ASSERT_TRUE(s.ok);
    EXPECT_NEAR(s.xyz[0] * r.value, r.want_x, 1e-12);
    EXPECT_NEAR(s.xyz[2] * r.value, r.want_z, 1e-12);
}
// A deformed picture with extremes 20 and -4 at one phase of the animation. The rows step by 200
// phases, a quarter swing each: flat, full, flat, mirrored.
ResultScaleInput animated(int phase) {
    ResultScaleInput in = picture(309, 100, 20, -4);
    in.animate = true;
    in.phase = phase;
    return in;
}
// With equal_size the maximum must not matter: the rows draw a value of 1 with a factor of 1
// although the maximum is 3.
ResultScaleInput equal_size(double max) {
    ResultScaleInput in = picture(133, 100, max, 0);
    in.equal_size = true;
    return in;
}
// 131 and 133 share a group. After a maximum of 10, scale -100 keeps that reference and draws 5 as
// 5 / 10 = 0.5; scale 100 stores 5 and draws 1. 134 belongs to another group, whose slot is still
// 0, so even -100 takes its own 5. Length follows the model radius, 0.2 for 2 and 1 for 10, and
// couplings get half. Quantity 326 is scaled along z only: 40 stays 40 along x and becomes 0.5 at
// scale 50.
INSTANTIATE_TEST_SUITE_P(
    Result, Scales,
    ::testing::Values(
        ScaleRow{"reference_drawn_1m", {picture(133, 100, 8, -2)}, 8, 1, 1},
        ScaleRow{"negative_scale_keeps_the_reference",
                 {picture(131, 100, 10, 0), picture(133, -100, 5, 0)},
                 5,
                 0.5,
                 0.5},
        ScaleRow{"positive_scale_takes_a_new_reference",
                 {picture(131, 100, 10, 0), picture(133, 100, 5, 0)},
                 5,
                 1,
                 1},
        ScaleRow{"other_group_keeps_its_own",
                 {picture(131, 100, 10, 0), picture(134, -100, 5, 0)},
                 5,
                 1,
                 1},
        ScaleRow{"below_the_decimals_flat", {picture(133, 100, 0.004, -0.002)}, 0.004, 0, 0},
        ScaleRow{"model_of_2m", {picture(133, 100, 8, 0, 2)}, 8, 0.2, 0.2},
        ScaleRow{"model_of_10m", {picture(133, 100, 8, 0, 10)}, 8, 1, 1},
        ScaleRow{"couplings_half", {picture(231, 100, 6, 0)}, 6, 0.5, 0.5},
        ScaleRow{"equal_size_ignores_the_value", {equal_size(3)}, 1, 1, 1},
        ScaleRow{"member_quantity_only_along_z", {picture(326, 50, 40, -10)}, 40, 40, 0.5},
        ScaleRow{"phase_0_undeformed", {animated(0)}, 20, 0, 0},
        ScaleRow{"phase_200_full", {animated(200)}, 20, 1, 1},
        ScaleRow{"phase_400_undeformed", {animated(400)}, 20, 0, 0},
        ScaleRow{"phase_600_mirrored", {animated(600)}, 20, -1, -1}),
    [](const auto& i) { return std::string(i.param.name); });

// A quantity without a group must be refused before anything is stored, or it would overwrite the
// reference of a group that later pictures rely on.
TEST(ResultScaleTest, OutsideTheGroupsNothing) {
    double refs[RESULT_SCALE_GROUPS] = {};
    EXPECT_FALSE(result_scale(picture(320, 100, 1, 0), refs).ok);
    for (double r : refs) EXPECT_EQ(r, 0);
}

// Arrows of a node (N) or a coupling (C) from positive and negative values of component 2.
struct ArrowWant {
    // The value keeps its sign, while the label shows magnitudes only; colour 30 goes with
    // positive values and 31 with negative ones.
    double value;
    int colour;
    const char* label;
};
struct ArrowRow {
    const char* name;
    char kind;
    // Largest and smallest value of the component, despite the names: both may have the same sign,
    // as in 5 and 3 or -3 and -5.
    double pos, neg;
    std::vector<ArrowWant> want;
};

void PrintTo(const ArrowRow& row, std::ostream* os) {
    *os << row.name;
}
class Arrows : public ::testing::TestWithParam<ArrowRow> {};
TEST_P(Arrows, ValuesColoursLabels) {
    const ArrowRow& r = GetParam();
    ComponentValues v;
    v.pos[2] = r.pos;
    v.neg[2] = r.neg;
    const auto got = r.kind == 'N' ? result_node_arrows(v, 2) : result_coupling_arrows(v, 2);
    // The sizes must agree before the loop, which indexes the expected list by the position of the
    // arrow found.
    ASSERT_EQ(got.size(), r.want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].component, 2);
        EXPECT_EQ(got[k].value, r.want[k].value);
        EXPECT_EQ(got[k].colour, r.want[k].colour);
        EXPECT_EQ(got[k].label, r.want[k].label);
        // The two kinds point in opposite ways: a node arrow is turned round for a negative value,
        // a coupling arrow for a positive one.
        EXPECT_EQ(got[k].reversed, r.kind == 'N' ? got[k].value < 0 : got[k].value > 0);
    }
}
// For a node, two values of one sign share one arrow at the larger magnitude, labelled smaller /
// larger, so -3 and -5 give -5 with " 3.00 / 5.00". Opposite signs give two arrows, the positive
// first, and equal values a single number. A coupling never joins them: a negative maximum or a
// positive minimum is dropped. A value of 0.004 would read 0.00 and gets no arrow.
INSTANTIATE_TEST_SUITE_P(
    Result, Arrows,
    ::testing::Values(
        ArrowRow{"node_single_case_5", 'N', 5, 0, {{5, 30, " 5.00"}}},
        ArrowRow{"node_single_case_minus_3", 'N', 0, -3, {{-3, 31, " 3.00"}}},
        ArrowRow{"node_max5_min3", 'N', 5, 3, {{5, 30, " 3.00 / 5.00"}}},
        ArrowRow{"node_max_minus3_min_minus5", 'N', -3, -5, {{-5, 31, " 3.00 / 5.00"}}},
        ArrowRow{"node_max4_min_minus2", 'N', 4, -2, {{4, 30, " 4.00"}, {-2, 31, " 2.00"}}},
        ArrowRow{"node_equal", 'N', 2.5, 2.5, {{2.5, 30, " 2.50"}}},
        ArrowRow{"node_below_tolerance", 'N', 0.004, 0, {}},
        ArrowRow{"coupling_max4_min_minus2", 'C', 4, -2, {{4, 30, " 4.00"}, {-2, 31, " 2.00"}}},
        ArrowRow{"coupling_negative_maximum_hidden", 'C', -3, -5, {{-5, 31, " 5.00"}}},
        ArrowRow{"coupling_positive_minimum_hidden", 'C', 5, 3, {{5, 30, " 5.00"}}}),
    [](const auto& i) { return std::string(i.param.name); });

// Bit i of the result stands for component i, and only active components survive. In the plane
// array 0, 2 and 4 are active, so 127 keeps bits 0 and 2 (0x5), 138 keeps bit 4 (0x10), and 122,
// which asks for y alone, leaves nothing.
TEST(ResultComponentsTest, OnlyActiveDegreesOfFreedom) {
    const uint8_t plane[6] = {1, 0, 1, 0, 1, 0};
    const uint8_t space[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_EQ(result_components(127, plane), 0x5u);  // forces x and z
    EXPECT_EQ(result_components(138, plane), 0x10u);
    EXPECT_EQ(result_components(122, plane), 0u);
    EXPECT_EQ(result_components(237, space), 0x7u);
    EXPECT_EQ(result_components(225, space), 0x10u);
}

// The position is a fraction of the way from a to b. At 0.25, x is 1 + 0.25 × 4 = 2 and z is 3 -
// 0.25 × 4 = 2; at -1 the fraction becomes 0.5, giving 3 and 1.
TEST(ResultForcePointTest, NegativeHingePositionIsTheMiddle) {
    const double a[3] = {1, 2, 3}, b[3] = {5, 2, -1};
    double q[3];
    result_force_point(a, b, -1, q);
    EXPECT_DOUBLE_EQ(q[0], 3);
    EXPECT_DOUBLE_EQ(q[2], 1);
    result_force_point(a, b, 0.25, q);
    EXPECT_DOUBLE_EQ(q[0], 2);
    EXPECT_DOUBLE_EQ(q[2], 2);
}

TEST(ResultDeformedCouplingTest, ChainThroughTheForcePointOnlyWhenSideBMoved) {
    const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
    const double ua[3] = {0, 0, 1}, ub[3] = {0, 0, 2}, sa[3] = {0, 0, 3}, none[3] = {0, 0, 0};
    const double sb[3] = {0, 0, 4};
    // The chain is a, force point, force point, b with the displacements ua, sa, sb, ub. The force
    // point appears twice so that the gap between its two sides becomes visible.
    const DeformedCoupling chain = result_deformed_coupling(a, b, -1, ua, ub, sa, sb);
    ASSERT_EQ(chain.count, 4);
    EXPECT_EQ(chain.point[1][0], 2);  // middle for a negative hinge position
    EXPECT_EQ(chain.point[2][0], 2);
    EXPECT_EQ(chain.displacement[1][2], 3);
    EXPECT_EQ(chain.displacement[2][2], 4);
    EXPECT_EQ(chain.displacement[3][2], 2);
    // With sb zero the line runs straight from a to b, although sa is not zero: side B alone
    // decides.
    const DeformedCoupling straight = result_deformed_coupling(a, b, 0.25, ua, ub, sa, none);
    ASSERT_EQ(straight.count, 2);
    EXPECT_EQ(straight.point[1][0], 4);
    EXPECT_EQ(straight.displacement[1][2], 2);
}

// Length / radius × 1000, so 0.5 / 10 gives 50 points. A length of 0.05 would give 5 and is raised
// to 10, as is a length of zero.
TEST(ResultPiecePointsTest, ThousandPerModelRadiusAtLeastTen) {
    EXPECT_EQ(result_piece_points(0.5, 10), 50);
    EXPECT_EQ(result_piece_points(20, 10), 2000);
    EXPECT_EQ(result_piece_points(0.05, 10), 10);
    EXPECT_EQ(result_piece_points(0, 10), 10);
}

struct TraceRow {
    int quantity;
    int32_t flags;
    bool want;
};

void PrintTo(const TraceRow& row, std::ostream* os) {
    *os << "quantity " << row.quantity << ", flags " << row.flags;
}
class Trace : public ::testing::TestWithParam<TraceRow> {};
TEST_P(Trace, OnlyLongitudinalAndShearWithTheFlag) {
    EXPECT_EQ(result_trace_wanted(GetParam().quantity, GetParam().flags), GetParam().want);
}
// Only the lowest flag bit counts, so 0x11 still asks for a trace. Quantities 363 and 326 get none
// even with the bit set.
INSTANTIATE_TEST_SUITE_P(Result, Trace,
                         ::testing::Values(TraceRow{361, 1, true}, TraceRow{362, 0x11, true},
                                           TraceRow{361, 0, false}, TraceRow{363, 1, false},
                                           TraceRow{326, 1, false}),
                         [](const auto& i) {
                             // Quantity 361 occurs twice, so the flags are part of the name:
                             // GoogleTest requires unique names of letters, digits and
                             // underscores.
                             return "q" + std::to_string(i.param.quantity) + "_flags" +
                                    std::to_string(i.param.flags);
                         });

TEST(ResultTraceTest, NamedFromThePositionPath) {
    EXPECT_EQ(result_trace_path("/home/a/halle"), "/home/a/halle~beme.txt");
}

// Set code, quantity and scale must all match, the scale including its sign, and the entry must be
// valid. Quantity 133 is refused even when everything matches.
TEST(ResultSelectionTest, OnlyAMemberQuantityReusesThePicture) {
    ResultSelection s{11000 + 100000, 326, 100, 0, 0.5, true};
    EXPECT_TRUE(result_selection_cached(s, 111000, 326, 100));
    EXPECT_FALSE(result_selection_cached(s, 111000, 326, -100));
    EXPECT_FALSE(result_selection_cached(s, 211000, 326, 100));
    s.quantity = 133;
    EXPECT_FALSE(result_selection_cached(s, 111000, 133, 100));
    s.quantity = 326;
    s.valid = false;
    EXPECT_FALSE(result_selection_cached(s, 111000, 326, 100));
}

// Beams solved by the engine, their node rows collected as the picture collects them.
class SolvedBeams : public LinearFixture {
  protected:
    // Needs a finished calculation. Each node visited updates the extremes inside result_collect,
    // which also returns that node's own values; these are appended to per in the order of the
    // walk if the caller wants them.
    ResultExtremes collect(int quantity, int component,
                           std::vector<ComponentValues>* per = nullptr) {
        ResultExtremes e;
        // The mask comes from the active degrees of freedom of the current system, so a quantity
        // whose direction is inactive would collect nothing.
        const unsigned mask = result_components(quantity, system().dof_active);
        result_iter_nodes(
            RESULT_LINEAR, component, 0, 0,
            [&](int, int, int object, int rows, const int* cases, const double* values, double) {
                const ComponentValues v = result_collect(mask, object, rows, cases, values, e);
                if (per) per->push_back(v);
                return 1;
            });
        return e;
    }
};

// The first support holds x and z, the second only z, which makes the beam statically determinate:
// each reaction is 18 / 2 = 9 whatever the section.
TEST_F(SolvedBeams, SimplySupportedBeamReactionsAreHalfTheLoad) {
    use_system(SYS_PLANE_FRAME);
    const double L = 6.0, P = 18.0;
    section(1, Section{});
    gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
    gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});
    node(1, 0, 0, 0, 1);
    node(2, L / 2, 0, 0);
    node(3, L, 0, 0, 2);
    member(1, 1, 2);
    member(2, 2, 3);
    node_force(2, 1, 0, 0, P);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    std::vector<ComponentValues> per;
    const ResultExtremes e = collect(133, NODE_REACTIONS_GLOBAL, &per);
    ASSERT_EQ(per.size(), 2u);  // only supported nodes
    // Every node visited is checked, so an uneven split cannot hide behind the extremes.
    for (const ComponentValues& v : per) EXPECT_TRUE(near_rel(v.pos[2], P / 2, 1e-8));
    EXPECT_TRUE(near_rel(e.value[0], P / 2, 1e-8));
    EXPECT_TRUE(near_rel(e.value[1], P / 2, 1e-8));
    EXPECT_EQ(e.case_nr[0], 1);
    EXPECT_EQ(e.case_nr[1], 1);
    // Equal reactions: the first support keeps both extremes unless the other is larger.
    EXPECT_TRUE(e.object[0] == 1 || e.object[0] == 3);
    const auto arrows = result_node_arrows(per[0], 2);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0].label, " 9.00");
}

// Two alternative wind cases of one action at mid-span, 3 down and 5 up: the action's envelope
// of each reaction is the worse single case, +1.5 and -2.5, shown as two arrows.
TEST_F(SolvedBeams, CombinationGivesMaximumAndMinimumArrows) {
    use_system(SYS_PLANE_FRAME);
    const double L = 6.0;
    section(1, Section{});
    gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
    gele(2, {FREE, FREE, RIGID, FREE, FREE, FREE});
    node(1, 0, 0, 0, 1);
    node(2, L / 2, 0, 0);
    node(3, L, 0, 0, 2);
    member(1, 1, 2);
    member(2, 2, 3);
    // The same force direction with opposite signs: added together the cases would give (3 - 5) /
    // 2 = -1 at each support, so ±1.5 and 2.5 can only come from treating them as alternatives.
    node_force(2, 5, 0, 0, 3.0);
    node_force(2, 8, 0, 0, -5.0);
    lastfall_sync(system().self_weight_lc);
    // The records are read, changed and written back so that their other fields survive. Each case
    // must already have a record, which is why the cases are synchronised after the loads are
    // entered. Action 9 and load group 2 are common to both cases and tie them together as
    // alternatives.
    for (int lc : {5, 8}) {
        StlbRecord c;
        ASSERT_GT(dbm_get(CHAP_STLB, lc, &c), 0);
        c.action = 9;
        c.load_group = 2;  // alternatives
        c.load_cat = 8;    // wind
        c.kled = KLED_SHORT;
        dbm_put(CHAP_STLB, lc, &c);
    }
    edit_system([](SystemRecord& sys) { sys.superposition = 3; });
    ASSERT_EQ(calc_run(RUN_LINEAR), RUN_OK) << ::testing::PrintToString(texts());

    // The leading 9 is the action number given to both cases above.
    const ResultSet set = result_set_decode(9 * 100000 + RSET_LB_ACTION * 1000, 0);
    // The combination has to be prepared before the walk over the nodes and closed only after it:
    // collect itself asks for linear results, and the prepared combination turns them into
    // envelopes.
    combi_prepare(set.kind, set.combi_set);
    ASSERT_EQ(combi_mode(), RSET_LB_ACTION);
    std::vector<ComponentValues> per;
    const ResultExtremes e = collect(133, NODE_REACTIONS_GLOBAL, &per);
    combi_close();
    ASSERT_EQ(per.size(), 2u);
    EXPECT_TRUE(near_rel(e.value[0], 1.5, 1e-8));
    EXPECT_TRUE(near_rel(e.value[1], -2.5, 1e-8));
    // 1.5 and -2.5 differ in sign, so the node gets two arrows, maximum first, instead of one with
    // a joint label.
    const auto arrows = result_node_arrows(per[1], 2);
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_EQ(arrows[0].label, " 1.50");
    EXPECT_EQ(arrows[0].colour, 30);
    EXPECT_EQ(arrows[1].label, " 2.50");
    EXPECT_EQ(arrows[1].colour, 31);
}

// All the load goes into one clamped node, so the fixed-end moment is 10 × 4 = 40.
TEST_F(SolvedBeams, CantileverFixedEndMomentAndDeformedTip) {
    const Section s;
    const double L = 4.0, P = 10.0;
    section(1, s);
    gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
    node(1, 0, 0, 0, 1);
    node(2, L, 0, 0);
    member(1, 1, 2);
    node_force(2, 1, 0, 0, P);
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    const ResultExtremes m = collect(135, NODE_REACTIONS_GLOBAL);
    // Only the magnitude is compared, which keeps the check independent of the sign convention for
    // moments.
    EXPECT_TRUE(near_rel(std::fabs(m.value[0]), P * L, 1e-8));
    EXPECT_EQ(m.object[0], 1);
    EXPECT_EQ(m.case_nr[0], 1);

    // The tip in the deformed system: with its own deflection as the reference, at 100 % in a
    // 10 m model it is drawn 1 m from the undeformed tip along z.
    ResultExtremes d;
    double tip[3] = {};
    result_iter_nodes(RESULT_LINEAR, NODE_DISPLACEMENTS_GLOBAL, 2, 0,
                      [&](int, int, int, int rows, const int*, const double* values, double) {
                          EXPECT_GE(rows, 1);
                          // The first three values of a row are the displacements along x, y and
                          // z.
                          for (int k = 0; k < 3; ++k) tip[k] = values[k];
                          return 1;
                      });
    // Deflection of a cantilever from bending alone, P L³ / (3 EI) = 640 / (3 EI).
    const double delta = P * L * L * L / (3 * s.ei1());
    EXPECT_TRUE(near_rel(tip[2], delta, 1e-8));
    // The extreme is recorded times 1000, while the displacement passed to result_deformed_point
    // below stays unconverted. The drawn length of 1 depends on both keeping these units.
    result_extreme_record(d, tip[2] * 1000, 2, 1, 0);
    // Scale and model radius are not set here, so the expected metre rests on the defaults of the
    // structure, 100 and 10.
    ResultScaleInput in;
    in.quantity = RESULT_DEFORMED;
    in.extremes = d;
    in.reference_max = result_reference_max(d);
    double refs[RESULT_SCALE_GROUPS] = {};
    const ResultScale sc = result_scale(in, refs);
    const double point[3] = {L, 0, 0};
    double drawn[3];
    result_deformed_point(point, tip, sc.xyz[2], drawn);
    // The load acts across the beam, so x stays at L; a shift here would mean that the factor
    // reached the coordinate instead of the displacement.
    EXPECT_NEAR(drawn[0], L, 1e-9);
    EXPECT_NEAR(drawn[2], 1.0, 1e-9);
}

}  // namespace
}  // namespace rumo::test
