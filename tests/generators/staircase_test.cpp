// The staircase generators against hand numbers: the derived totals and the refusal of derived
// steps out of range, the placement of the moving force, node coordinates on the helix and along
// the flight, numbering and member counts of every shape, the load rules and load-case plan, load
// totals per imposed load case against area load times tread area, refused parameter blocks, an
// add beside an existing staircase, and every shape solved by the engine with real sections and
// reactions that balance the loads.
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "generators/staircase.h"
#include "platform/sections_db/section_db.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/section_link.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Degrees times this factor are radians for std::sin and std::cos; an angle from std::atan is
// divided by it to come back to degrees.
constexpr double kDeg = std::numbers::pi / 180;

// The values are hand-set, so the tests that use this material do not depend on a material table.
// The builders get it as an argument, and the sections they write refer to it as material 1.
MateRecord st_steel() {
    MateRecord m;
    m.kind = 100 + MAT_STEEL;
    set_field_text(m.name, sizeof m.name, "S 235");
    m.E = 210000;
    m.G = 81000;
    m.gamma = 78.5;
    m.gamma_m = 1.1;
    return m;
}

// model_init comes first, so the build starts from an empty space frame even when a test builds
// twice in a row. The tests expect 1 for a staircase built this way, 2 when it is added to an
// existing model and 0 when nothing is built.
int st_spiral(FakeGenServices& gen, const SpiralStairParams& p) {
    model_init(SYS_SPACE_FRAME);
    return build_spiral_staircase(gen, p, st_steel(), stair_default_sections());
}

int st_straight(FakeGenServices& gen, const StairParams& p) {
    model_init(SYS_SPACE_FRAME);
    return build_straight_staircase(gen, p, st_steel(), stair_default_sections());
}

// EXPECT_EQ does not end the caller: a missing node is reported with its number, and the test goes
// on with the record as it was constructed. Further failures about the same node can then follow
// from this first one.
KnotRecord st_node(int nr) {
    KnotRecord k;
    EXPECT_EQ(dbm_get(CHAP_KNOT, nr, &k), nr) << "node " << nr;
    return k;
}

StabRecord st_member(int nr) {
    StabRecord m;
    EXPECT_EQ(dbm_get(CHAP_STAB, nr, &m), nr) << "member " << nr;
    return m;
}

// Walks the chapter up to its highest record number and skips gaps, so the result is in record
// order. Tests that look at element 0 therefore rely on the order in which the builder writes the
// loads of a case.
std::vector<LastRecord> st_loads(int lc) {
    std::vector<LastRecord> out;
    for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i) {
        LastRecord l;
        if (dbm_get(CHAP_LAST, i, &l) > 0 && l.lc == lc) out.push_back(l);
    }
    return out;
}

// The length comes from the stored node coordinates and not from the parameters, so wrongly placed
// nodes also show up in the load totals that use it.
double st_length(int member) {
    const StabRecord m = st_member(member);
    const KnotRecord a = st_node(m.node_a), b = st_node(m.node_b);
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                     (b.z - a.z) * (b.z - a.z));
}

// The total vertical load of a load case from its records: line loads integrated over their
// member (trapezoid), forces as they are.
double st_total(int lc) {
    // For a step 1 m long with 0.06526 at one end and 0.19579 at the other, the trapezoid gives
    // (0.06526 + 0.19579) / 2 · 1 = 0.13053. Any type other than LOAD_SGZ counts with its z value
    // alone.
    double total = 0;
    for (const LastRecord& l : st_loads(lc)) {
        if (l.type == LOAD_SGZ)
            total += (l.x + l.y) / 2 * st_length(l.target);
        else
            total += l.z;
    }
    return total;
}

// The default tolerance suits hand values written with five decimals, which are off by up to half
// of the last digit. Callers whose expected value is computed by a formula pass a much tighter
// one.
void st_expect_at(int nr, double x, double y, double z, double tol = 5e-6) {
    const KnotRecord k = st_node(nr);
    EXPECT_NEAR(k.x, x, tol) << "node " << nr;
    EXPECT_NEAR(k.y, y, tol) << "node " << nr;
    EXPECT_NEAR(k.z, z, tol) << "node " << nr;
}

// dbm_mrec bounds the numbers and may be larger than the count from dbm_nrec, because the
// numbering has gaps between the hundreds. The null buffer asks only whether a record exists.
// Comparing whole sets catches records that are missing as well as ones that should not be there.
std::set<int> st_numbers(int chapter) {
    std::set<int> out;
    for (int nr = 1; nr <= dbm_mrec(chapter); ++nr)
        if (dbm_get(chapter, nr, nullptr) > 0) out.insert(nr);
    return out;
}

// Both ends are included: st_range(100, 121) holds 22 numbers.
std::set<int> st_range(int first, int last, int step = 1) {
    std::set<int> out;
    for (int nr = first; nr <= last; nr += step) out.insert(nr);
    return out;
}

// --- What the dialogs derive -----------------------------------------------------------------

TEST(StairDerive, SpiralTotalsFollowTheStepsOrTheStepsTheTotals) {
    // The default spindle shape has 20 steps and one rise more than steps. 21 rises of 0.175 m
    // give 3.675 m, and 21 angles of 15° give 315°. An empty string from the derivation means that
    // nothing was refused.
    SpiralStairParams p;
    EXPECT_EQ(spiral_derive(p), "");
    EXPECT_NEAR(p.total_height, 21 * 0.175, 1e-12);
    EXPECT_NEAR(p.total_angle, 315, 1e-12);
    // The stepped shapes have no extra riser: n steps make the height.
    p.shape = 2;
    spiral_derive(p);
    EXPECT_NEAR(p.total_height, 20 * 0.175, 1e-12);
    p.shape = 3;
    spiral_derive(p);
    EXPECT_NEAR(p.total_angle, 21 * 15, 1e-12);

    // With input_by_total set, the derivation runs the other way and divides the totals by the
    // number of rises, again 21 and not 20: 3.0 / 21 = 0.142857 m and 360 / 21 = 17.142857°.
    SpiralStairParams t;
    t.input_by_total = 1;
    t.total_height = 3.0;
    t.total_angle = 360;
    EXPECT_EQ(spiral_derive(t), "");
    EXPECT_NEAR(t.step_height, 3.0 / 21, 1e-15);
    EXPECT_NEAR(t.step_angle, 360.0 / 21, 1e-13);
}

// The pitch is the angle whose tangent is step height over going: 0.175 / 0.25 = 0.7 gives
// 34.992°. It is tested once against the hand number and once against the formula, so an error in
// the formula itself would still show. The totals again count 21 rises, and 20 for the stepped
// shape: 20 · 0.25 = 5.0 m.
TEST(StairDerive, StraightPitchAndTotals) {
    StairParams p;
    EXPECT_EQ(straight_derive(p), "");
    EXPECT_NEAR(p.pitch, 34.992, 5e-4);
    EXPECT_NEAR(p.pitch, std::atan(0.7) / kDeg, 1e-12);
    EXPECT_NEAR(p.total_length, 5.25, 1e-12);
    EXPECT_NEAR(p.total_height, 3.675, 1e-12);
    p.shape = 1;  // stepped: n risers
    straight_derive(p);
    EXPECT_NEAR(p.total_length, 5.0, 1e-12);

    // Given the totals, the pitch is atan(3.0 / 4.0) = 36.870°. The number of rises cancels out of
    // it, but not out of step height and going, which are each a 21st of their total.
    StairParams t;
    t.input_by_total = 1;
    t.total_height = 3.0;
    t.total_length = 4.0;
    EXPECT_EQ(straight_derive(t), "");
    EXPECT_NEAR(t.pitch, 36.870, 5e-4);
    EXPECT_NEAR(t.pitch, std::atan(0.75) / kDeg, 1e-12);
    EXPECT_NEAR(t.step_height, 3.0 / 21, 1e-15);
    EXPECT_NEAR(t.going, 4.0 / 21, 1e-15);
}

// Derived steps out of the range a typed step has are refused; the totals then follow from the
// steps as they were.
struct DeriveRow {
    // GenRowName takes the test name from this field, so it must be unique within the suite and
    // may hold only letters, digits and underscores.
    const char* name;
    int spiral;  // 1 spiral, 0 straight
    int shape;
    double steps;
    double total_height;
    double total_other;  // angle (spiral) or length (straight)
    const char* message;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row by its name.
// Without it, a failure would show the raw bytes of the struct.
void PrintTo(const DeriveRow& row, std::ostream* os) {
    *os << row.name;
}

class StairDeriveRefused : public ::testing::TestWithParam<DeriveRow> {};

// A refusal has to leave the block consistent: the steps stay at their defaults and the totals
// typed in are replaced by those that the steps give.
TEST_P(StairDeriveRefused, RefusesAndKeepsTheSteps) {
    const DeriveRow& r = GetParam();
    if (r.spiral) {
        SpiralStairParams p;
        p.shape = r.shape;
        p.step_count = r.steps;
        p.input_by_total = 1;
        p.total_height = r.total_height;
        p.total_angle = r.total_other;
        EXPECT_EQ(spiral_derive(p), r.message);
        // Compared exactly on purpose: the steps must not have been touched at all, not even by a
        // division and a multiplication back.
        EXPECT_EQ(p.step_height, 0.175);
        EXPECT_EQ(p.step_angle, 15);
        // One step of shape 0 makes 1 + 1 = 2 rises, so the totals go back to 0.35 m and 30°. One
        // step of shape 2 makes a single rise: 0.175 m and 15°.
        const int rises = stair_steps(r.steps) + spiral_extra_step(r.shape);
        EXPECT_NEAR(p.total_height, rises * 0.175, 1e-12);
        EXPECT_NEAR(p.total_angle, rises * 15.0, 1e-12);
    } else {
        StairParams p;
        p.shape = r.shape;
        p.step_count = r.steps;
        p.input_by_total = 1;
        p.total_height = r.total_height;
        p.total_length = r.total_other;
        EXPECT_EQ(straight_derive(p), r.message);
        EXPECT_EQ(p.step_height, 0.175);
        EXPECT_EQ(p.going, 0.25);
        // The pitch must also belong to the kept steps (0.175 over 0.25) and not to the refused
        // totals.
        EXPECT_NEAR(p.pitch, std::atan(0.7) / kDeg, 1e-12);
    }
}

// The refused value is the total over the number of rises, so the same 50 m reads 50.000 for a
// stepped shape with one step and 25.000 for a shape with the extra rise. In the last row 0.09 /
// (49 + 1) = 0.0018 lies below the limit of 0.002, but both print as 0.002 with three decimals,
// which explains the odd looking message.
INSTANTIATE_TEST_SUITE_P(
    Rows, StairDeriveRefused,
    ::testing::Values(
        DeriveRow{"spiral_50m_over_one_step", 1, 2, 1, 50, 20, "Höhe: 50.000 > 1.000 !"},
        DeriveRow{"spiral_50m_over_two_rises", 1, 0, 1, 50, 20, "Höhe: 25.000 > 1.000 !"},
        DeriveRow{"spiral_angle_too_wide", 1, 1, 1, 1, 100, "Winkeldifferenz: 50.000 > 45.000 !"},
        DeriveRow{"straight_50m_over_one_step", 0, 3, 1, 50, 1, "Höhe: 50.000 > 1.000 !"},
        DeriveRow{"straight_going_too_long", 0, 0, 1, 1, 30, "Auftritt: 15.000 > 1.000 !"},
        DeriveRow{"straight_going_too_short", 0, 0, 49, 1, 0.09, "Auftritt: 0.002 < 0.002 !"}),
    GenRowName{});

// --- Where the moving force acts -------------------------------------------------------------

struct PlaceRow {
    const char* name;
    // The distance from the inner end of the step. With split set, the step consists of two
    // members that meet at a node in the middle, and position then counts from the start of the
    // half that is hit. For a force at a node, position is 0.
    double d;
    bool split;
    StairForceAt at;
    double position;
};

void PrintTo(const PlaceRow& row, std::ostream* os) {
    *os << row.name;
}

class StairForce : public ::testing::TestWithParam<PlaceRow> {};

// The step is 1 m wide, so the distances in the rows can be read as metres or as shares of the
// width.
TEST_P(StairForce, ThresholdsOfAOneMetreStep) {
    const PlaceRow& r = GetParam();
    const StairForcePlace place = stair_force_place(r.d, 1.0, r.split);
    EXPECT_EQ(place.at, r.at);
    EXPECT_NEAR(place.position, r.position, 1e-12);
}

// The rows sit on both sides of each threshold. Within 0.01 of an end, or of the middle node of a
// split step, the force goes to the node. The lower limit belongs to the member (0.01 is on the
// step, 0.0099 is not) and the upper one to the node (0.99 is at the outer node). On the outer
// half the position restarts at the middle: 0.7 becomes 0.2.
INSTANTIATE_TEST_SUITE_P(
    Rows, StairForce,
    ::testing::Values(
        PlaceRow{"whole_at_inner_end", 0.0, false, StairForceAt::inner_node, 0},
        PlaceRow{"whole_just_inside_inner", 0.0099, false, StairForceAt::inner_node, 0},
        PlaceRow{"whole_on_member_from_001", 0.01, false, StairForceAt::step, 0.01},
        PlaceRow{"whole_middle", 0.5, false, StairForceAt::step, 0.5},
        PlaceRow{"whole_before_outer", 0.9899, false, StairForceAt::step, 0.9899},
        PlaceRow{"whole_at_outer", 0.99, false, StairForceAt::outer_node, 0},
        PlaceRow{"whole_outermost", 1.0, false, StairForceAt::outer_node, 0},
        PlaceRow{"split_inner_end", 0.005, true, StairForceAt::inner_node, 0},
        PlaceRow{"split_inner_half", 0.3, true, StairForceAt::inner_half, 0.3},
        PlaceRow{"split_before_middle", 0.4899, true, StairForceAt::inner_half, 0.4899},
        PlaceRow{"split_middle_from_below", 0.49, true, StairForceAt::middle_node, 0},
        PlaceRow{"split_middle", 0.5, true, StairForceAt::middle_node, 0},
        PlaceRow{"split_outer_half", 0.7, true, StairForceAt::outer_half, 0.2},
        PlaceRow{"split_from_middle_above", 0.51, true, StairForceAt::outer_half, 0.01},
        PlaceRow{"split_outer_end", 0.995, true, StairForceAt::outer_node, 0}),
    GenRowName{});

// --- The spiral staircase --------------------------------------------------------------------

TEST(SpiralStair, ShapeOneNodesOnTheHelixAndTheLoadsOfAStep) {
    // Shape 1 has an inner stringer at radius 0.5 and an outer one at 1.5, numbered from 100 and
    // 200. The steps between them are numbered from 301.
    FakeGenServices gen;
    SpiralStairParams p;
    p.shape = 1;
    ASSERT_EQ(st_spiral(gen, p), 1);
    st_expect_at(100, 0.5, 0, 0);
    st_expect_at(200, 1.5, 0, 0);
    // The z axis points down, so a staircase that climbs has negative z. Node 101 is one rise up
    // and one angle round: 0.5 · cos 15° = 0.48296, 0.5 · sin 15° = 0.12941, z = -0.175.
    st_expect_at(101, 0.48296, 0.12941, -0.175);
    st_expect_at(201, 1.44889, 0.38823, -0.175);
    // The head after 21 rises: 315° round.
    st_expect_at(121, 0.5 * std::cos(315 * kDeg), 0.5 * std::sin(315 * kDeg), -3.675, 1e-9);
    // Both stringer heads have support 2 and the foot has support 1. The spindle's head has its
    // own support, number 3.
    EXPECT_EQ(st_node(121).support, 2);
    EXPECT_EQ(st_node(221).support, 2);
    EXPECT_EQ(st_node(100).support, 1);
    const StabRecord step = st_member(301);
    // A step runs from the inner to the outer stringer. This direction matters for the loads: x is
    // the value at the inner end, y the one at the outer end, and a is measured from the inside.
    EXPECT_EQ(step.node_a, 101);
    EXPECT_EQ(step.node_b, 201);
    EXPECT_EQ(step.seg_quer[0], 1);
    EXPECT_EQ(field_text(step.name, sizeof step.name), "Stufe");
    EXPECT_EQ(st_member(101).seg_quer[0], 2);
    EXPECT_EQ(field_text(st_member(221).name, 16), utf8_to_cp1252("Außenwange"));

    // W = 2 · 0.5 · sin 7.5° and U = 2 · 3.5 · sin 7.5°, times the radius at each end.
    const std::vector<LastRecord> dead = st_loads(1);
    ASSERT_EQ(dead.size(), 20u);
    EXPECT_EQ(dead[0].target, 301);
    EXPECT_EQ(dead[0].type, LOAD_SGZ);
    EXPECT_EQ(dead[0].ref, 7);
    EXPECT_NEAR(dead[0].x, 0.06526, 5e-6);
    EXPECT_NEAR(dead[0].y, 0.19579, 5e-6);
    // Dividing by the outer radius leaves W itself: 2 · 0.5 · sin 7.5° = 0.130526.
    EXPECT_NEAR(dead[0].y / 1.5, 0.130526, 5e-7);
    // An imposed case of the spiral staircase holds three neighbouring steps. 20 steps therefore
    // need seven cases, 2 to 8, and the last one is left with two steps. U = 2 · 3.5 · sin 7.5° =
    // 0.913683 gives 0.45684 at radius 0.5 and 1.37053 at radius 1.5.
    const std::vector<LastRecord> imposed = st_loads(2);
    ASSERT_EQ(imposed.size(), 3u);  // steps 0, 1, 2
    EXPECT_NEAR(imposed[0].x, 0.45684, 5e-6);
    EXPECT_NEAR(imposed[0].y, 1.37053, 5e-6);
    EXPECT_NEAR(imposed[0].y / 1.5, 0.913683, 5e-7);
    EXPECT_EQ(imposed[2].target, 303);
    EXPECT_EQ(st_loads(8).size(), 2u);  // steps 18 and 19
    // The moving force of step 0 in the middle of the step, of step 19 in case 28.
    const std::vector<LastRecord> moving = st_loads(9);
    ASSERT_EQ(moving.size(), 1u);
    EXPECT_EQ(moving[0].type, LOAD_FGS);
    EXPECT_EQ(moving[0].target, 301);
    EXPECT_NEAR(moving[0].a, 0.5, 1e-12);
    EXPECT_EQ(moving[0].z, 2.0);
    EXPECT_EQ(st_loads(28)[0].target, 320);

    // Load cases: 1, the imposed ones 2..8, the moving ones 9..28 (no railing case).
    EXPECT_EQ(st_numbers(CHAP_STLB), st_range(1, 28));
    struct Case {
        int nr, action, group, duration;
        const char* name;
    };
    // The first and the last case of the imposed and the moving kind are enough to pin down where
    // each block begins and ends.
    for (const Case& c : {Case{1, 1, 0, 0, "Eigengewicht"}, Case{2, 2, 1, 2, "Verkehrslast"},
                          Case{8, 2, 1, 2, "Verkehrslast"}, Case{9, 3, 3, 3, "Wanderlast"},
                          Case{28, 3, 3, 3, "Wanderlast"}}) {
        StlbRecord lc;
        ASSERT_GT(dbm_get(CHAP_STLB, c.nr, &lc), 0) << c.nr;
        EXPECT_EQ(lc.action, c.action) << c.nr;
        EXPECT_EQ(lc.load_group, c.group) << c.nr;
        EXPECT_EQ(lc.load_cat, 0) << c.nr;
        EXPECT_EQ(lc.kled, c.duration) << c.nr;
        EXPECT_EQ(field_text(lc.name, sizeof lc.name), c.name) << c.nr;
    }
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    // The self weight is tied to case 1 when loads are generated. A build without loads leaves
    // this field at 0.
    EXPECT_EQ(sys.self_weight_lc, 1);
    EXPECT_EQ(gen.refreshes, 1);
}

// The spindle is one line of nodes on the axis, 100 to 121, joined by 21 members. The steps stick
// out from it freely, so each adds one outer node and one member, 201 to 220. There is one spindle
// member more than there are steps because of the extra rise.
TEST(SpiralStair, SpindleDefaultsNumberingAndSupports) {
    FakeGenServices gen;
    ASSERT_EQ(st_spiral(gen, SpiralStairParams{}), 1);
    std::set<int> nodes = st_range(100, 121);
    nodes.merge(st_range(201, 220));
    EXPECT_EQ(st_numbers(CHAP_KNOT), nodes);
    std::set<int> members = st_range(101, 121);
    members.merge(st_range(201, 220));
    EXPECT_EQ(st_numbers(CHAP_STAB), members);
    st_expect_at(121, 0, 0, -3.675, 1e-12);
    EXPECT_EQ(st_node(121).support, 3);
    EXPECT_EQ(st_node(100).support, 1);
    // A step reaches out at the angle before its rise: step 0 along x, step 1 at 15°.
    st_expect_at(201, 1.0, 0, -0.175, 1e-12);
    st_expect_at(202, std::cos(15 * kDeg), std::sin(15 * kDeg), -0.35, 1e-12);
    EXPECT_EQ(st_member(201).node_a, 101);
    EXPECT_EQ(st_member(201).node_b, 201);
    EXPECT_EQ(field_text(st_member(121).name, 16), "Spindel");
    GeleRecord g;
    // One row for each support record, in the order of the numbers that the nodes refer to: 1 at
    // the foot, 2 at a stringer head, 3 at the spindle head.
    const double springs[3][6] = {
        {-1, -1, -1, 0, 0, -1}, {-1, -1, -1, 0, 0, 0}, {-1, -1, 0, 0, 0, 0}};
    for (int nr = 1; nr <= 3; ++nr) {
        ASSERT_GT(dbm_get(CHAP_GELE, nr, &g), 0);
        for (int d = 0; d < 6; ++d) EXPECT_EQ(g.spring[d], springs[nr - 1][d]) << nr << " " << d;
    }
    // The dead load grows from 0 at the spindle; no railing on the spindle.
    EXPECT_EQ(st_loads(1)[0].x, 0);
    QuerRecord q;
    ASSERT_GT(dbm_get(CHAP_QUER, 2, &q), 0);
    EXPECT_EQ(field_text(q.name, sizeof q.name), "MSHr 100/50/4.0");
    // The builder writes the section by name without its values. They are only filled in when
    // sections_update runs with the section databases open, as StairSolve does.
    EXPECT_EQ(q.IQT, IQT_UNRESOLVED);
    EXPECT_EQ(q.material, 1);
    AgrpRecord group;
    // Record 1 names the whole staircase, and the parts follow from record 2 on.
    const char* groups[] = {"Wendeltreppe", "Stufen", "Spindel"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(dbm_get(CHAP_AGRP, i + 1, &group), 0);
        EXPECT_EQ(field_text(group.name, sizeof group.name), groups[i]);
    }
    // Steps belong to part 0 only, the spindle to part 1 only.
    EXPECT_TRUE(st_member(201).grp.contains(1));
    EXPECT_FALSE(st_member(201).grp.contains(2));
    EXPECT_TRUE(st_member(101).grp.contains(2));
    EXPECT_FALSE(st_member(101).grp.contains(1));
}

// A stepped stringer has two members for each step, first the riser and then the tread, so risers
// have odd numbers and treads even ones. Three steps give members 101 to 106 and nodes 100 to 106
// on the inner side, and the same from 200 on the outer side.
TEST(SpiralStair, SteppedStringersWithThreeSteps) {
    FakeGenServices gen;
    SpiralStairParams p;
    p.shape = 2;
    p.step_count = 3;
    ASSERT_EQ(st_spiral(gen, p), 1);
    const double h = 0.175;
    // Treads run level, risers plumb; the head is 3 h up.
    for (int riser : {101, 103, 105, 201, 203, 205}) {
        const StabRecord m = st_member(riser);
        EXPECT_EQ(m.node_b, m.node_a + 1);
        // Start minus end, because z becomes smaller on the way up.
        EXPECT_NEAR(st_node(m.node_a).z - st_node(m.node_b).z, h, 1e-12) << riser;
        EXPECT_NEAR(st_node(m.node_a).x, st_node(m.node_b).x, 1e-12) << riser;
    }
    for (int tread : {102, 104, 106, 202, 204, 206}) {
        const StabRecord m = st_member(tread);
        EXPECT_NEAR(st_node(m.node_a).z, st_node(m.node_b).z, 1e-12) << tread;
        // A tread is the straight chord between two nodes on the circle and not the arc: 2 · 0.5 ·
        // sin 7.5° = 0.13053 inside and 2 · 1.5 · sin 7.5° = 0.39158 outside.
        EXPECT_NEAR(st_length(tread), 2 * (tread < 200 ? 0.5 : 1.5) * std::sin(7.5 * kDeg), 1e-12);
    }
    // The step members skip the even numbers, since each takes the number of the stringer node it
    // starts at plus 200: nodes 101, 103 and 105 carry steps 301, 303 and 305.
    EXPECT_EQ(st_numbers(CHAP_STAB), (std::set<int>{101, 102, 103, 104, 105, 106, 201, 202, 203,
                                                    204, 205, 206, 301, 303, 305}));
    EXPECT_EQ(st_node(106).support, 2);
    EXPECT_EQ(st_node(206).support, 2);
    st_expect_at(106, 0.5 * std::cos(45 * kDeg), 0.5 * std::sin(45 * kDeg), -3 * h, 1e-12);
    // Risers face the tangent: rotated by 90° less the angle they stand at.
    EXPECT_NEAR(st_member(101).phi_x, 90 * kDeg, 1e-12);
    EXPECT_NEAR(st_member(203).phi_x, 75 * kDeg, 1e-12);
    EXPECT_EQ(st_member(102).phi_x, 0);
    // The moving loads of the three steps go to cases 3, 4, 5 (imposed 2: one case of 3 steps).
    EXPECT_EQ(st_loads(3)[0].target, 301);
    EXPECT_EQ(st_loads(5)[0].target, 305);
    EXPECT_EQ(st_numbers(CHAP_STLB), st_range(1, 5));
}

// Turning the other way mirrors y, and falling mirrors z. Each is a change of sign against the
// numbers of the climbing staircase.
TEST(SpiralStair, TurningRightAndFalling) {
    FakeGenServices gen;
    SpiralStairParams p;
    p.shape = 1;
    p.turn_sense = -1;
    ASSERT_EQ(st_spiral(gen, p), 1);
    st_expect_at(101, 0.48296, -0.12941, -0.175);
    p.rise_sense = -1;
    // Returns 1 again and not 2, because st_spiral empties the model before the second build.
    ASSERT_EQ(st_spiral(gen, p), 1);
    st_expect_at(201, 1.44889, -0.38823, 0.175);
    st_expect_at(221, 1.5 * std::cos(315 * kDeg), -1.5 * std::sin(315 * kDeg), 3.675, 1e-9);
}

// The moving force by load offset and shape (w = 1, step 0 of each shape).
struct OffsetRow {
    // The offset is measured from the middle of the step, positive towards the outside, while a
    // counts from the start of the member that is hit. The target is a node number for LOAD_FLK
    // and a member number for LOAD_FGS, so 201 means different things in different rows.
    const char* name;
    int shape;
    double offset;
    int type;
    int target;
    double a;
};

void PrintTo(const OffsetRow& row, std::ostream* os) {
    *os << row.name;
}

class SpiralOffset : public ::testing::TestWithParam<OffsetRow> {};

// The 20 default steps put the dead load in case 1 and the imposed load in cases 2 to 8, so the
// first moving force is in case 9 whatever the shape.
TEST_P(SpiralOffset, MovingForceOfTheFirstStep) {
    const OffsetRow& r = GetParam();
    FakeGenServices gen;
    SpiralStairParams p;
    p.shape = r.shape;
    p.load_offset = r.offset;
    ASSERT_EQ(st_spiral(gen, p), 1);
    const std::vector<LastRecord> l = st_loads(9);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].type, r.type);
    EXPECT_EQ(l[0].target_kind, r.type == LOAD_FLK ? LOAD_ON_NODE : LOAD_ON_MEMBER);
    EXPECT_EQ(l[0].target, r.target);
    EXPECT_NEAR(l[0].a, r.a, 1e-12);
    EXPECT_EQ(l[0].z, 2.0);
}

// The distance from the inner end is 0.5 + offset. 0.3 gives 0.8 on the undivided step 301. With
// one stringer the step is split: -0.2 gives 0.3 on the inner half 201, and 0.2 gives 0.7, which
// is 0.2 on the outer half 301. Offsets of ±0.5 fall on the end nodes, and offset 0 falls on the
// stringer node 101.
INSTANTIATE_TEST_SUITE_P(
    Rows, SpiralOffset,
    ::testing::Values(OffsetRow{"two_stringers_outer_edge", 1, 0.5, LOAD_FLK, 201, 0},
                      OffsetRow{"two_stringers_inner_edge", 1, -0.5, LOAD_FLK, 101, 0},
                      OffsetRow{"two_stringers_inside", 1, 0.3, LOAD_FGS, 301, 0.8},
                      OffsetRow{"spindle_at_spindle", 0, -0.5, LOAD_FLK, 101, 0},
                      OffsetRow{"one_stringer_middle", 3, 0, LOAD_FLK, 101, 0},
                      OffsetRow{"one_stringer_inner_half", 3, -0.2, LOAD_FGS, 201, 0.3},
                      OffsetRow{"one_stringer_outer_half", 3, 0.2, LOAD_FGS, 301, 0.2},
                      OffsetRow{"one_stringer_outer_edge", 3, 0.5, LOAD_FLK, 301, 0},
                      OffsetRow{"stepped_one_stringer_inner", 4, -0.5, LOAD_FLK, 201, 0}),
    GenRowName{});

TEST(SpiralStair, RailingAndNoLoads) {
    FakeGenServices gen;
    SpiralStairParams p;
    p.shape = 3;
    p.railing_load = 1.0;
    ASSERT_EQ(st_spiral(gen, p), 1);
    // Case 2 is the railing: g2 · angle times the radius at both ends of every step.
    StlbRecord lc;
    ASSERT_GT(dbm_get(CHAP_STLB, 2, &lc), 0);
    EXPECT_EQ(field_text(lc.name, sizeof lc.name), utf8_to_cp1252("Geländer"));
    const std::vector<LastRecord> railing = st_loads(2);
    // Two forces for each of the 20 steps, the outer end written before the inner one. They follow
    // the arc, 15° in radians times the radius: 0.2618 · 1.5 = 0.3927 and 0.2618 · 0.5 = 0.1309.
    // The loads on the treads use the chord instead.
    ASSERT_EQ(railing.size(), 40u);
    EXPECT_EQ(railing[0].target, 301);
    EXPECT_NEAR(railing[0].z, 15 * kDeg * 1.5, 1e-12);
    EXPECT_EQ(railing[1].target, 201);
    EXPECT_NEAR(railing[1].z, 15 * kDeg * 0.5, 1e-12);
    // The railing case moves the later ones up by one: 1 + 1 + 7 + 20 = 29 cases.
    EXPECT_EQ(st_numbers(CHAP_STLB), st_range(1, 29));  // imposed 3..9, moving 10..29

    // Over a model with nodes the question offers system data only.
    FakeGenServices bare;
    bare.generate_answer = IMPORT_REPLACE_SYSTEM;
    p.with_loads = 0;
    ASSERT_EQ(build_spiral_staircase(bare, p, st_steel(), stair_default_sections()), 1);
    ASSERT_EQ(bare.generate_flags.size(), 1u);
    EXPECT_NE(bare.generate_flags[0] & IMPORT_FLAG_SYSTEM_ONLY, 0);
    // One load case remains even without loads, but it is empty and the self weight is not tied to
    // it.
    EXPECT_EQ(st_numbers(CHAP_STLB), std::set<int>{1});
    EXPECT_EQ(dbm_nrec(CHAP_LAST), 0);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    EXPECT_EQ(sys.self_weight_lc, 0);
}

// --- Numbering and member counts of every shape ----------------------------------------------

struct ShapeRow {
    const char* name;
    int spiral;
    int shape;
    // These counts and the groups are read by StairShapes only. The suites for load totals and for
    // solving reuse the struct with zeros and an empty list, and there just spiral and shape
    // matter.
    int nodes;  // hand counts for n = 4
    int members;
    int nodes49;  // and for n = 49
    int members49;
    std::vector<const char*> groups;
};

void PrintTo(const ShapeRow& row, std::ostream* os) {
    *os << row.name;
}

class StairShapes : public ::testing::TestWithParam<ShapeRow> {};

// Sets only shape and step count. The other parameters keep their defaults, which the hand numbers
// of the suites rely on.
int st_build(FakeGenServices& gen, const ShapeRow& r, int steps) {
    if (r.spiral) {
        SpiralStairParams p;
        p.shape = r.shape;
        p.step_count = steps;
        return st_spiral(gen, p);
    }
    StairParams p;
    p.shape = r.shape;
    p.step_count = steps;
    return st_straight(gen, p);
}

TEST_P(StairShapes, CountsGroupsAndTheNumberHundreds) {
    const ShapeRow& r = GetParam();
    FakeGenServices gen;
    ASSERT_EQ(st_build(gen, r, 4), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), r.nodes);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), r.members);
    // The names in the rows are UTF-8 and those in the store are cp1252, so the expected text is
    // converted first. Otherwise "Außenwange" would never match.
    for (size_t i = 0; i < r.groups.size(); ++i) {
        AgrpRecord g;
        ASSERT_GT(dbm_get(CHAP_AGRP, static_cast<int>(i) + 1, &g), 0);
        EXPECT_EQ(field_text(g.name, sizeof g.name), utf8_to_cp1252(r.groups[i]));
    }
    AgrpRecord extra;
    // The record after the last group may be absent or have a blank name. A name in it would mean
    // that the builder wrote one part too many.
    if (dbm_get(CHAP_AGRP, static_cast<int>(r.groups.size()) + 1, &extra) > 0) {
        EXPECT_EQ(field_text(extra.name, sizeof extra.name), "");
    }
    // Every member ends at nodes that exist; steps use section 1, the rest section 2.
    for (int nr : st_numbers(CHAP_STAB)) {
        const StabRecord m = st_member(nr);
        EXPECT_GT(dbm_get(CHAP_KNOT, m.node_a, nullptr), 0) << nr;
        EXPECT_GT(dbm_get(CHAP_KNOT, m.node_b, nullptr), 0) << nr;
        const bool step = field_text(m.name, sizeof m.name) == "Stufe";
        EXPECT_EQ(m.seg_quer[0], step ? 1 : 2) << nr;
        // Guards against members that have collapsed to a point. The shortest one to be expected
        // is the inner tread of a stepped spiral with 0.1305 m.
        EXPECT_GT(st_length(nr), 0.1) << nr;
    }
    // 49 steps, the most there may be, still keep the hundreds apart: no number is written twice.
    FakeGenServices most;
    // A stepped stringer needs 2 · 49 + 1 = 99 nodes, 100 to 198. A 50th step would reach 200 and
    // run into the numbers of the second stringer. An overwritten record would show up as a count
    // that is too small.
    ASSERT_EQ(st_build(most, r, 49), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), r.nodes49);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), r.members49);
    EXPECT_TRUE(most.messages.empty());
}

// With n steps the counts are: spindle 2n + 2 nodes and 2n + 1 members; two inclined stringers 2(n
// + 2) and 3n + 2; two stepped ones 2(2n + 1) and 5n; one inclined stringer 3n + 2 and 3n + 1; one
// stepped stringer 4n + 1 and 4n. For two inclined stringers n = 4 gives 12 and 14, and n = 49
// gives 102 and 149.
INSTANTIATE_TEST_SUITE_P(
    Rows, StairShapes,
    ::testing::Values(
        ShapeRow{"spiral_spindle", 1, 0, 10, 9, 100, 99, {"Wendeltreppe", "Stufen", "Spindel"}},
        ShapeRow{"spiral_inclined",
                 1,
                 1,
                 12,
                 14,
                 102,
                 149,
                 {"Wendeltreppe", "Stufen", "Innenwange", "Außenwange"}},
        ShapeRow{"spiral_stepped",
                 1,
                 2,
                 18,
                 20,
                 198,
                 245,
                 {"Wendeltreppe", "Stufen", "Innenwange", "Außenwange"}},
        ShapeRow{
            "spiral_middle_inclined", 1, 3, 14, 13, 149, 148, {"Wendeltreppe", "Stufen", "Wange"}},
        ShapeRow{
            "spiral_middle_stepped", 1, 4, 17, 16, 197, 196, {"Wendeltreppe", "Stufen", "Wange"}},
        ShapeRow{"straight_inclined",
                 0,
                 0,
                 12,
                 14,
                 102,
                 149,
                 {"Treppenlauf", "Stufen", "Wange links", "Wange rechts"}},
        ShapeRow{"straight_stepped",
                 0,
                 1,
                 18,
                 20,
                 198,
                 245,
                 {"Treppenlauf", "Stufen", "Wange links", "Wange rechts"}},
        ShapeRow{
            "straight_middle_inclined", 0, 2, 14, 13, 149, 148, {"Treppenlauf", "Stufen", "Wange"}},
        ShapeRow{
            "straight_middle_stepped", 0, 3, 17, 16, 197, 196, {"Treppenlauf", "Stufen", "Wange"}}),
    GenRowName{});

// --- The straight staircase ------------------------------------------------------------------

TEST(StraightStair, DefaultsGeometryLoadsAndLoadCases) {
    // The flight runs along x and its width along y, half to each side of the axis. The left
    // stringer, from 100, therefore lies at y = -0.5 and the right one, from 200, at y = 0.5.
    FakeGenServices gen;
    ASSERT_EQ(st_straight(gen, StairParams{}), 1);
    std::set<int> nodes = st_range(100, 121);
    nodes.merge(st_range(200, 221));
    EXPECT_EQ(st_numbers(CHAP_KNOT), nodes);
    std::set<int> members = st_range(101, 121);
    members.merge(st_range(201, 221));
    members.merge(st_range(301, 320));
    EXPECT_EQ(st_numbers(CHAP_STAB), members);
    st_expect_at(100, 0, -0.5, 0, 0);
    st_expect_at(200, 0, 0.5, 0, 0);
    st_expect_at(101, 0.25, -0.5, -0.175, 1e-12);
    st_expect_at(201, 0.25, 0.5, -0.175, 1e-12);
    // The head is 21 goings along and 21 rises up: 21 · 0.25 = 5.25 and 21 · 0.175 = 3.675.
    st_expect_at(221, 5.25, 0.5, -3.675, 1e-12);
    EXPECT_EQ(st_node(221).support, 2);
    EXPECT_EQ(field_text(st_member(101).name, 16), "Wange links");
    EXPECT_EQ(field_text(st_member(221).name, 16), "Wange rechts");

    // J = 0.5 · 0.25 and H = 3.5 · 0.25 along the step; the moving force in its middle.
    const std::vector<LastRecord> dead = st_loads(1);
    ASSERT_EQ(dead.size(), 20u);
    EXPECT_EQ(dead[0].target, 301);
    // Both ends carry the same value, since the tread of a straight flight is a rectangle and not
    // a trapezoid.
    EXPECT_DOUBLE_EQ(dead[0].x, 0.125);
    EXPECT_DOUBLE_EQ(dead[0].y, 0.125);
    // Unlike the spiral staircase, the straight one puts the imposed load of all 20 steps into a
    // single case. The moving forces therefore start at case 3 and end at case 22.
    const std::vector<LastRecord> imposed = st_loads(2);
    ASSERT_EQ(imposed.size(), 20u);
    EXPECT_DOUBLE_EQ(imposed[0].x, 0.875);
    const std::vector<LastRecord> moving = st_loads(3);
    ASSERT_EQ(moving.size(), 1u);
    EXPECT_EQ(moving[0].type, LOAD_FGS);
    EXPECT_EQ(moving[0].target, 301);
    EXPECT_DOUBLE_EQ(moving[0].a, 0.5);
    EXPECT_EQ(moving[0].z, 2.0);
    EXPECT_EQ(st_loads(22)[0].target, 320);

    EXPECT_EQ(st_numbers(CHAP_STLB), st_range(1, 22));
    StlbRecord lc;
    dbm_get(CHAP_STLB, 2, &lc);
    EXPECT_EQ(field_text(lc.name, sizeof lc.name), "Verkehrslast");
    EXPECT_EQ(lc.action, 2);
    dbm_get(CHAP_STLB, 22, &lc);
    EXPECT_EQ(field_text(lc.name, sizeof lc.name), "Wanderlast");
    EXPECT_EQ(lc.load_group, 3);
}

TEST(StraightStair, SteppedRailingAndFalling) {
    FakeGenServices gen;
    StairParams p;
    p.shape = 1;
    p.step_count = 3;
    p.railing_load = 0.8;
    ASSERT_EQ(st_straight(gen, p), 1);
    EXPECT_EQ(st_numbers(CHAP_STAB), (std::set<int>{101, 102, 103, 104, 105, 106, 201, 202, 203,
                                                    204, 205, 206, 301, 303, 305}));
    // The stepped shape has no extra rise, so three steps end at 3 · 0.25 = 0.75 along the flight
    // and 3 · 0.175 = 0.525 up.
    st_expect_at(106, 0.75, -0.5, -3 * 0.175, 1e-12);
    EXPECT_EQ(st_node(206).support, 2);
    // Railing case 2: G = 0.8 · 0.25 at both ends of each step; imposed 3; moving 4, 5, 6.
    const std::vector<LastRecord> railing = st_loads(2);
    ASSERT_EQ(railing.size(), 6u);
    // The right stringer comes first in each pair. The forces sit at the stringer nodes 201 and
    // 101, not on members.
    EXPECT_EQ(railing[0].target, 201);
    EXPECT_EQ(railing[1].target, 101);
    EXPECT_DOUBLE_EQ(railing[0].z, 0.2);
    EXPECT_EQ(st_loads(3).size(), 3u);
    EXPECT_EQ(st_loads(4)[0].target, 301);
    EXPECT_EQ(st_loads(5)[0].target, 303);
    EXPECT_EQ(st_loads(6)[0].target, 305);
    EXPECT_EQ(st_numbers(CHAP_STLB), st_range(1, 6));

    // Falling changes only the sign of z: the head is still 5.25 along the flight, but now at
    // +3.675.
    StairParams down;
    down.rise_sense = -1;
    ASSERT_EQ(st_straight(gen, down), 1);
    st_expect_at(121, 5.25, -0.5, 3.675, 1e-12);
}

TEST(StraightStair, MiddleStringerForceByOffset) {
    // Each row gives the offset, the load type and the target. Positive offsets go to the right
    // half, from 301, and negative ones to the left half, from 201. Offset 0 hits the stringer
    // node, and ±0.5 hits the free ends.
    const std::pair<double, std::pair<int, int>> rows[] = {{0.2, {LOAD_FGS, 301}},
                                                           {0.0, {LOAD_FLK, 101}},
                                                           {-0.3, {LOAD_FGS, 201}},
                                                           {0.5, {LOAD_FLK, 301}},
                                                           {-0.5, {LOAD_FLK, 201}}};
    for (const auto& [offset, expected] : rows) {
        FakeGenServices gen;
        StairParams p;
        p.shape = 2;
        p.load_offset = offset;
        ASSERT_EQ(st_straight(gen, p), 1);
        const std::vector<LastRecord> l = st_loads(3);
        ASSERT_EQ(l.size(), 1u) << offset;
        EXPECT_EQ(l[0].type, expected.first) << offset;
        EXPECT_EQ(l[0].target, expected.second) << offset;
        // An offset of 0.2 lies 0.2 from the start of the right half, and -0.3 lies 0.5 - 0.3 =
        // 0.2 from the start of the left one.
        if (l[0].type == LOAD_FGS) {
            // From the start of the half: the right half starts at the stringer.
            EXPECT_NEAR(l[0].a, offset > 0 ? offset : 0.5 + offset, 1e-12) << offset;
        }
    }
    FakeGenServices gen;
    StairParams p;
    p.shape = 2;
    ASSERT_EQ(st_straight(gen, p), 1);
    st_expect_at(201, 0.25, -0.5, -0.175, 1e-12);
    st_expect_at(301, 0.25, 0.5, -0.175, 1e-12);
    // Both halves run from left to right: the left one ends at the stringer node and the right one
    // starts there. The distances of the moving force depend on this direction.
    EXPECT_EQ(st_member(201).node_b, 101);
    EXPECT_EQ(st_member(301).node_a, 101);
}

// --- Load totals against area load times tread area ------------------------------------------

class StairTotals : public ::testing::TestWithParam<ShapeRow> {};

// Seven steps are used because they do not divide by three, so the imposed cases of the spiral end
// with one that is only partly filled.
TEST_P(StairTotals, ImposedCasesCarryAreaLoadTimesTreadArea) {
    const ShapeRow& r = GetParam();
    FakeGenServices gen;
    ASSERT_EQ(st_build(gen, r, 7), 1);
    if (r.spiral) {
        // The step takes the chord of its angle at each radius: a trapezoid of the chords at the
        // inner and outer edge, one step width deep. The chords come from the nodes written.
        const double ri = r.shape == 0 ? 0.0 : 0.5, ro = ri + 1.0;
        // Two neighbouring nodes on one radius: the spindle's step ends, else the foot of the
        // stringer and the node one step round.
        const int pair[SPIRAL_SHAPES][2] = {
            {201, 202}, {100, 101}, {100, 102}, {100, 101}, {100, 102}};
        // Only x and y are used below, so it does not matter that the two nodes also differ in
        // height for some shapes.
        const KnotRecord a = st_node(pair[r.shape][0]), b = st_node(pair[r.shape][1]);
        // The chord grows in proportion to the radius, so one pair of nodes is enough: divided by
        // its own radius it is the chord at radius 1, 2 · sin 7.5° = 0.26105.
        const double chord_at_1 = std::hypot(b.x - a.x, b.y - a.y) / std::hypot(a.x, a.y);
        // The mean of inner and outer chord times the step width of 1 m: 0.26105 m² between radii
        // 0.5 and 1.5, and 0.13053 m² for the spindle, where the inner chord is 0.
        const double tread = (chord_at_1 * ri + chord_at_1 * ro) / 2 * 1.0;
        EXPECT_NEAR(tread, std::sin(7.5 * kDeg) * (ro * ro - ri * ri), 1e-12);
        // 7 steps, 3 per case: 3, 3 and 1 steps in cases 2, 3, 4.
        const int per_case[] = {3, 3, 1};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(st_total(2 + c), 3.5 * tread * per_case[c], 1e-12) << "case " << 2 + c;
        EXPECT_NEAR(st_total(1), 0.5 * tread * 7, 1e-12);
        // Case 1 and three imposed cases come first, so the seven moving forces are in cases 5 to
        // 11. Each case must hold the full 2 kN, wherever on the step the force went.
        for (int c = 5; c <= 11; ++c) EXPECT_NEAR(st_total(c), 2.0, 1e-12) << "case " << c;
    } else {
        const double tread = 0.25 * 1.0;
        // One case holds all seven treads: 3.5 · 0.25 · 7 = 6.125, and the dead load is 0.5 · 0.25
        // · 7 = 0.875.
        EXPECT_NEAR(st_total(2), 3.5 * tread * 7, 1e-12);
        EXPECT_NEAR(st_total(1), 0.5 * tread * 7, 1e-12);
        for (int c = 3; c <= 9; ++c) EXPECT_NEAR(st_total(c), 2.0, 1e-12) << "case " << c;
    }
}

// Only the spiral flag and the shape are read here. The step count comes from the test and the
// remaining fields stay empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, StairTotals,
    ::testing::Values(ShapeRow{"spiral_spindle", 1, 0, 0, 0, 0, 0, {}},
                      ShapeRow{"spiral_inclined", 1, 1, 0, 0, 0, 0, {}},
                      ShapeRow{"spiral_stepped", 1, 2, 0, 0, 0, 0, {}},
                      ShapeRow{"spiral_middle_inclined", 1, 3, 0, 0, 0, 0, {}},
                      ShapeRow{"spiral_middle_stepped", 1, 4, 0, 0, 0, 0, {}},
                      ShapeRow{"straight_inclined", 0, 0, 0, 0, 0, 0, {}},
                      ShapeRow{"straight_stepped", 0, 1, 0, 0, 0, 0, {}},
                      ShapeRow{"straight_middle_inclined", 0, 2, 0, 0, 0, 0, {}},
                      ShapeRow{"straight_middle_stepped", 0, 3, 0, 0, 0, 0, {}}),
    GenRowName{});

// --- Refusals and adding ---------------------------------------------------------------------

TEST(StairBuild, AParameterBlockOutOfRangeChangesNothing) {
    model_init(SYS_SPACE_FRAME);
    // A snapshot of the whole store, so that a change in any record shows, not just one in the
    // chapters of a staircase.
    const std::string before = gen_store_bytes();
    FakeGenServices gen;
    SpiralStairParams spiral;
    // Each block is reset to its defaults before the next value is spoiled, so a refusal can only
    // come from that one value.
    spiral.step_count = 50;
    EXPECT_EQ(build_spiral_staircase(gen, spiral, st_steel(), stair_default_sections()), 0);
    spiral = SpiralStairParams{};
    spiral.step_height = 25;  // what 50 m over two rises would give
    EXPECT_EQ(build_spiral_staircase(gen, spiral, st_steel(), stair_default_sections()), 0);
    spiral = SpiralStairParams{};
    spiral.load_offset = 0.6;
    EXPECT_EQ(build_spiral_staircase(gen, spiral, st_steel(), stair_default_sections()), 0);
    spiral = SpiralStairParams{};
    // NaN is neither below a lower nor above an upper limit in a comparison, so a check that only
    // asks for values outside the range would let it through.
    spiral.step_angle = std::nan("");
    EXPECT_EQ(build_spiral_staircase(gen, spiral, st_steel(), stair_default_sections()), 0);
    StairParams straight;
    // A going of 0 would also leave the pitch without a meaning, as it divides the step height by
    // the going.
    straight.going = 0;
    EXPECT_EQ(build_straight_staircase(gen, straight, st_steel(), stair_default_sections()), 0);
    straight = StairParams{};
    // The straight staircase has the shapes 0 to 3. The spiral one has 4 as well.
    straight.shape = 4;
    EXPECT_EQ(build_straight_staircase(gen, straight, st_steel(), stair_default_sections()), 0);
    EXPECT_EQ(gen_store_bytes(), before);
    // The check comes before the question about the existing model, so a refused block does not
    // ask the user anything.
    EXPECT_TRUE(gen.generate_flags.empty());
    // One message for each refused build, in the order of the calls. The texts of number 3 (NaN)
    // and number 5 (shape) are not compared.
    ASSERT_EQ(gen.messages.size(), 6u);
    EXPECT_EQ(gen.messages[0], "Unzulässiger Wert\nAnzahl der Stufen: 50 > 49 !");
    EXPECT_EQ(gen.messages[1], "Unzulässiger Wert\nHöhe: 25.000 > 1.000 !");
    EXPECT_EQ(gen.messages[2], "Unzulässiger Wert\nAusmitte: 0.60 > 0.50 !");
    EXPECT_EQ(gen.messages[4], "Unzulässiger Wert\nAuftritt: 0.000 < 0.002 !");
}

TEST(StairBuild, CancelledQuestionWritesNothing) {
    model_init(SYS_SPACE_FRAME);
    // A single node is enough for the model not to be empty, so that the builder asks its question
    // and the answer can be to cancel.
    KnotRecord k;
    k.nr = 1;
    dbm_put(CHAP_KNOT, 1, &k);
    const std::string before = gen_store_bytes();
    FakeGenServices gen;
    gen.generate_answer = IMPORT_CANCELLED;
    EXPECT_EQ(
        build_spiral_staircase(gen, SpiralStairParams{}, st_steel(), stair_default_sections()), 0);
    EXPECT_EQ(gen_store_bytes(), before);
}

TEST(StairBuild, AddingBesideAStaircaseRenumbersAndPrefixes) {
    FakeGenServices gen;
    ASSERT_EQ(st_straight(gen, StairParams{}), 1);
    const int nodes = dbm_nrec(CHAP_KNOT), members = dbm_nrec(CHAP_STAB);
    // These counts from the first staircase also serve as limits further down: load cases up to
    // this number belong to it, higher ones to the added one.
    const int loads = dbm_nrec(CHAP_LAST), cases = dbm_nrec(CHAP_STLB);
    gen.generate_answer = IMPORT_ADD_ALL;
    // Stands in for the insert dialog: it fills in the prefix and accepts by returning true. The
    // builder puts an underscore between the prefix and each name.
    gen.insert_answer = [](InsertChoice& c) {
        c.prefix = "B";
        return true;
    };
    SpiralStairParams p;
    p.shape = 1;
    ASSERT_EQ(build_spiral_staircase(gen, p, st_steel(), stair_default_sections()), 2);
    // The spiral with two inclined stringers brings 2 · 22 = 44 nodes, 2 · 21 + 20 = 62 members
    // and 1 + 7 + 20 = 28 load cases, with 20 loads each for dead, imposed and moving load.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), nodes + 44);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), members + 62);
    EXPECT_EQ(dbm_nrec(CHAP_STLB), cases + 28);
    EXPECT_EQ(dbm_nrec(CHAP_LAST), loads + 20 + 20 + 20);
    // GoogleTest evaluates the streamed text only when the check fails, and then there is at least
    // one message. Element 0 is not touched when the list is empty.
    EXPECT_TRUE(gen.messages.empty()) << gen.messages[0];
    // The first staircase is untouched; every load of the new one refers to new objects.
    st_expect_at(101, 0.25, -0.5, -0.175, 1e-12);
    int prefixed = 0;
    for (int nr : st_numbers(CHAP_STAB)) {
        const StabRecord m = st_member(nr);
        if (field_text(m.name, sizeof m.name).rfind("B_", 0) == 0) {
            ++prefixed;
            // The first staircase ends at member 320 and node 221. A new member with a lower
            // number, or one that starts at a lower node, would have been mixed up with it.
            EXPECT_GT(nr, 320);
            EXPECT_GT(m.node_a, 221);
        }
    }
    EXPECT_EQ(prefixed, 62);
    for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i) {
        LastRecord l;
        // Skips gaps in the numbering as well as the loads of the first staircase.
        if (dbm_get(CHAP_LAST, i, &l) <= 0 || l.lc <= cases) continue;
        // The target number has to be looked up in the chapter that fits its kind, since nodes and
        // members are numbered independently.
        EXPECT_GT(dbm_get(l.target_kind == LOAD_ON_NODE ? CHAP_KNOT : CHAP_STAB, l.target, nullptr),
                  0);
    }
    StlbRecord lc;
    // The first 22 cases belong to the straight staircase, so number 24 is case 2 of the spiral:
    // the prefix is added to its name, and its action stays 2.
    ASSERT_GT(dbm_get(CHAP_STLB, cases + 2, &lc), 0);
    EXPECT_EQ(field_text(lc.name, sizeof lc.name), "B_Verkehrslast");
    EXPECT_EQ(lc.action, 2);
}

// --- Solved by the engine --------------------------------------------------------------------

// The staircase with its real sections from the profile database (IPE 80) and the parametric
// hollow section, solved linearly: no load case singular, reactions equal to the loads in force
// and moment about the origin, and the imposed and moving totals as by hand.
class StairSolve : public ::testing::TestWithParam<ShapeRow> {
  protected:
    // The profile database is opened as it is, while the project database is created in a
    // temporary directory of its own for each test. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        ASSERT_GE(g_section_db.global, 0);
        g_section_db.project = TEQ_DB_Open((dir_ / "treppe.teq").string(), TEQ_DB_CREATE);
        ASSERT_GE(g_section_db.project, 0);
    }
    // The section objects are released while the databases are still open. This also runs after a
    // failed SetUp, so only handles that are not negative are closed; they are set to -1 so that
    // the next test does not find a stale one.
    void TearDown() override {
        section_objects_release();
        for (int* db : {&g_section_db.project, &g_section_db.global}) {
            if (*db >= 0) TEQ_DB_Close(*db);
            *db = -1;
        }
        dbm_free_chapters();
    }

    // Being a member, the directory lives until after TearDown, by which time the project database
    // in it is closed.
    test::TempDir dir_;
};

TEST_P(StairSolve, NotSingularAndTheReactionsBalanceTheLoads) {
    const ShapeRow& r = GetParam();
    // Collects the message boxes of the run, so that their texts can be printed with a failed
    // check.
    test::RecordingMessages boxes;
    FakeGenServices gen;
    ASSERT_EQ(st_build(gen, r, 6), 1);
    // Must run before the calculation: the builder leaves the sections unresolved, and the engine
    // needs their values. The loop below makes sure that both got a real area.
    sections_update();
    for (int nr : {1, 2}) {
        QuerRecord q;
        ASSERT_GT(dbm_get(CHAP_QUER, nr, &q), 0);
        EXPECT_NE(q.IQT, IQT_UNRESOLVED) << nr;
        EXPECT_GT(q.Ax, 0) << nr;
        EXPECT_NE(q.IQT, IQT_STATIC) << nr;
    }
    // The engine works with the global header, so the system record is read into it first. The
    // self weight case for lastfall_sync comes from there.
    dbm_get(CHAP_RUMO, 1, &g_calc_header);
    lastfall_sync(g_calc_header.self_weight_lc);
    std::vector<std::string> texts;
    // The lambda runs only when the check fails, so collecting the texts costs nothing in a good
    // run.
    ASSERT_EQ(calc_run(RUN_LINEAR), RUN_OK) << [&] {
        for (const auto& b : boxes.boxes) texts.push_back(b.text);
        return ::testing::PrintToString(texts);
    }();
    std::vector<int> supported;
    for (int nr : st_numbers(CHAP_KNOT))
        if (st_node(nr).support != 0) supported.push_back(nr);
    const int cases = dbm_nrec(CHAP_STLB);
    // Six steps make two imposed cases of three steps for the spiral but a single one for the
    // straight flight, next to the dead load and six moving forces: 9 and 8 cases.
    ASSERT_EQ(cases, r.spiral ? 1 + 2 + 6 : 1 + 1 + 6);
    for (int pos = 1; pos <= cases; ++pos) {
        StlbRecord lc;
        ASSERT_GT(dbm_get(CHAP_STLB, pos, &lc), 0);
        EXPECT_EQ(lc.run_status, 1)
            << "load case " << pos << " at " << lc.sing_pos << " " << ::testing::PrintToString([&] {
                   std::vector<std::string> t;
                   for (const auto& b : boxes.boxes) t.push_back(b.text);
                   return t;
               }());
        double f[3] = {0, 0, 0}, m[3] = {0, 0, 0};
        for (int nr : supported) {
            const KnotRecord k = st_node(nr);
            KnotRecord rec;
            dbm_get(CHAP_KNOT, nr, &rec);
            ResultRecord res;
            // The results of a node lie one after the other, a record for each load case, so case
            // pos is found pos - 1 records after the first.
            ASSERT_GT(dbm_get(CHAP_EVLB, rec.res_first[RES_EVLB] + pos - 1, &res), 0);
            // The reactions start at the seventh value: three forces and then three moments.
            const double* R = res.val + 6;
            for (int d = 0; d < 3; ++d) f[d] += R[d];
            // Moves each reaction to the origin: its own moment plus position × force. Without the
            // lever arm, the moments of supports at different places could not be added up.
            m[0] += R[3] + k.y * R[2] - k.z * R[1];
            m[1] += R[4] + k.z * R[0] - k.x * R[2];
            m[2] += R[5] + k.x * R[1] - k.y * R[0];
        }
        // The tolerance grows with the vertical load but does not fall below the one for 1 kN, so
        // that small load cases are not held to rounding noise.
        const double scale = std::max(1.0, std::fabs(lc.sums[2]));
        for (int d = 0; d < 3; ++d) {
            // The sums hold three forces followed by three moments about the origin. The reactions
            // are stored with the sign that makes their total equal to the loads, and not opposite
            // to them.
            EXPECT_NEAR(f[d], lc.sums[d], 1e-9 * scale) << "load case " << pos << " force " << d;
            EXPECT_NEAR(m[d], lc.sums[3 + d], 1e-8 * scale)
                << "load case " << pos << " moment " << d;
        }
        EXPECT_NEAR(lc.sums[0], 0, 1e-12);
        EXPECT_NEAR(lc.sums[1], 0, 1e-12);
    }
    // The engine spreads a force on a member over 1e-5 m: its lever arm may differ by that much.
    constexpr double kPointLever = 2.0 * 1.5e-5;
    // The imposed load by hand (cases of 3 steps) and the last moving force, 2 kN at the middle
    // of the last step: a moment about x and y from where that step lies.
    StlbRecord lc;
    if (r.spiral) {
        // sin 7.5° · (ro² - ri²) is the area of a tread: 0.13053 for the spindle and 0.26105 for
        // the other shapes. Three treads at 3.5 carry 1.3705 and 2.7410.
        const double tread = std::sin(7.5 * kDeg) * (r.shape == 0 ? 1.0 : 1.5 * 1.5 - 0.25);
        dbm_get(CHAP_STLB, 2, &lc);
        EXPECT_NEAR(lc.sums[2], 3.5 * tread * 3, 1e-9);
        // Case 9 is the last one: 1 dead, 2 imposed and 6 moving. Its force acts on step 5,
        // counted from 0.
        dbm_get(CHAP_STLB, 9, &lc);
        // Step 5 lies at 75° (the spindle's step at 75° too: its angle before the rise).
        const double rho = r.shape == 0 ? 0.5 : 1.0;
        // For the inclined shapes a step lies at the node after its rise, so step 5 is at 6 · 15 =
        // 90°. The stepped shapes and the spindle have it at 5 · 15 = 75°.
        const double angle =
            (r.shape == 0 ? 75 : 5 * 15 + (r.shape == 2 || r.shape == 4 ? 0 : 15)) * kDeg;
        EXPECT_NEAR(lc.sums[2], 2.0, 1e-12);
        // A vertical force F at (x, y) has the moments y · F about x and -x · F about y. For the
        // inclined shapes, at radius 1.0 and 90°, this gives 2.0 and 0.
        EXPECT_NEAR(lc.sums[3], 2.0 * rho * std::sin(angle), kPointLever);
        EXPECT_NEAR(lc.sums[4], -2.0 * rho * std::cos(angle), kPointLever);
    } else {
        dbm_get(CHAP_STLB, 2, &lc);
        EXPECT_NEAR(lc.sums[2], 3.5 * 0.25 * 6, 1e-9);
        // The straight flight has one imposed case less, so its last moving force is in case 8.
        dbm_get(CHAP_STLB, 8, &lc);
        // The odd shapes are the stepped ones. Their last step starts after five goings, at 1.25
        // m, while on an inclined stringer it lies at the sixth node, at 1.50 m.
        const double x = r.shape % 2 == 1 ? 5 * 0.25 : 6 * 0.25;
        EXPECT_NEAR(lc.sums[2], 2.0, 1e-12);
        // The force acts at the middle of the step, on the axis y = 0, so no moment about x is
        // left.
        EXPECT_NEAR(lc.sums[3], 0, kPointLever);
        EXPECT_NEAR(lc.sums[4], -2.0 * x, kPointLever);
    }
}

// As for the load totals, only the spiral flag and the shape count in these rows. The test builds
// each shape with six steps.
INSTANTIATE_TEST_SUITE_P(
    Rows, StairSolve,
    ::testing::Values(ShapeRow{"spiral_spindle", 1, 0, 0, 0, 0, 0, {}},
                      ShapeRow{"spiral_inclined", 1, 1, 0, 0, 0, 0, {}},
                      ShapeRow{"spiral_stepped", 1, 2, 0, 0, 0, 0, {}},
                      ShapeRow{"spiral_middle_inclined", 1, 3, 0, 0, 0, 0, {}},
                      ShapeRow{"spiral_middle_stepped", 1, 4, 0, 0, 0, 0, {}},
                      ShapeRow{"straight_inclined", 0, 0, 0, 0, 0, 0, {}},
                      ShapeRow{"straight_stepped", 0, 1, 0, 0, 0, 0, {}},
                      ShapeRow{"straight_middle_inclined", 0, 2, 0, 0, 0, 0, {}},
                      ShapeRow{"straight_middle_stepped", 0, 3, 0, 0, 0, 0, {}}),
    GenRowName{});

}  // namespace
}  // namespace rumo
