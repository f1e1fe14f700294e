// Member diagrams without GL: crossings, labels and the pieces drawn between result points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "view/member_diagram.h"

namespace rumo {
namespace {

// ---- crossings ---------------------------------------------------------------------------

struct Crossing {
    const char* name;
    double px, pv, x, v, limit;  // limit NAN: zero crossing
    double expected;
};

void PrintTo(const Crossing& row, std::ostream* os) {
    *os << row.name;
}

class Crossings : public ::testing::TestWithParam<Crossing> {};

TEST_P(Crossings, Abscissa) {
    const Crossing& c = GetParam();
    const double got = std::isnan(c.limit) ? diagram_zero_crossing(c.px, c.pv, c.x, c.v)
                                           : diagram_limit_crossing(c.px, c.pv, c.x, c.v, c.limit);
    EXPECT_NEAR(got, c.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    MemberDiagram, Crossings,
    ::testing::Values(Crossing{"TenToMinusFive", 0, 10, 1, -5, NAN, 2.0 / 3},
                      Crossing{"RisingThroughZero", 1, -2, 3, 2, NAN, 2},
                      Crossing{"OffsetSegment", 4, 3, 4.5, -1, NAN, 4.375},
                      Crossing{"UtilisationOverLimit", 0, 0.8, 1, 1.3, 1.0, 0.4},
                      Crossing{"UtilisationBackUnder", 2, 1.5, 3, 0.5, 1.0, 2.5}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- a diagram point by point ------------------------------------------------------------

struct Pt {
    double x;
    double v[3];
};

struct Label {
    double x, z, value;
    int colour;
    bool error;
    bool operator<(const Label& o) const {
        return std::tie(x, z, value, colour, error) <
               std::tie(o.x, o.z, o.value, o.colour, o.error);
    }
    bool operator==(const Label& o) const { return !(*this < o) && !(o < *this); }
};

double r6(double v) {
    return std::round(v * 1e6) / 1e6;
}

std::vector<DiagramStep> run(int mode, double length, const std::vector<Pt>& pts, bool all = false,
                             double angle = 0) {
    DiagramCursor c;
    std::vector<DiagramStep> steps;
    for (const Pt& p : pts) {
        DiagramPoint d;
        d.mode = mode;
        d.member = 7;
        d.x = p.x;
        std::copy(p.v, p.v + 3, d.values);
        d.values[3] = angle;
        d.length = length;
        d.all_values = all;
        steps.push_back(diagram_step(c, d));
    }
    return steps;
}

// Distinct labels of all steps (a label drawn twice on one spot shows once).
std::set<Label> labels(const std::vector<DiagramStep>& steps) {
    std::set<Label> out;
    for (const DiagramStep& s : steps)
        for (const DiagramOp& op : s.ops)
            if (op.kind == DiagramOp::LABEL)
                out.insert(
                    {r6(op.v[0].p[0]), r6(op.v[0].p[2]), r6(op.value), op.colour, op.error_code});
    return out;
}

std::string str(const std::set<Label>& ls) {
    std::string s;
    for (const Label& l : ls)
        s += "(" + std::to_string(l.x) + ", " + std::to_string(l.value) + ", c" +
             std::to_string(l.colour) + (l.error ? ", [n]" : "") + ") ";
    return s;
}

// A polygon with the colour in force when it was drawn (its first vertex's own colour if set).
struct Poly {
    int colour;
    std::vector<DiagramOp::Vertex> v;
};
std::vector<Poly> polygons(const DiagramStep& s) {
    std::vector<Poly> out;
    int colour = 0;
    for (const DiagramOp& op : s.ops) {
        if (op.kind == DiagramOp::COLOUR) colour = op.colour;
        if (op.kind == DiagramOp::POLYGON)
            out.push_back({op.v[0].colour ? op.v[0].colour : colour, op.v});
    }
    return out;
}

struct LabelCase {
    const char* name;
    int mode;
    double length;
    std::vector<Pt> pts;
    bool all;
    std::set<Label> expected;
};

void PrintTo(const LabelCase& row, std::ostream* os) {
    *os << row.name;
}

class Labels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Labels, AtEndsExtremesAndJumps) {
    const LabelCase& c = GetParam();
    const std::set<Label> got = labels(run(c.mode, c.length, c.pts, c.all));
    EXPECT_EQ(got, c.expected) << "got " << str(got) << "\nexpected " << str(c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    MemberDiagram, Labels,
    ::testing::Values(
        // The slope changes at x = 1: its -5 is labelled once, beside both ends.
        LabelCase{"SlopeChange",
                  DIAGRAM_SINGLE,
                  2,
                  {{0, {10, 10}}, {1, {-5, -5}}, {2, {-5, -5}}},
                  false,
                  {{0, 10, 10, 30, false}, {1, -5, -5, 31, false}, {2, -5, -5, 31, false}}},
        // A point load: two values at x = 1, both labelled.
        LabelCase{"Jump",
                  DIAGRAM_SINGLE,
                  2,
                  {{0, {5, 5}}, {1, {5, 5}}, {1, {-5, -5}}, {2, {-5, -5}}},
                  false,
                  {{0, 5, 5, 30, false},
                   {1, 5, 5, 30, false},
                   {1, -5, -5, 31, false},
                   {2, -5, -5, 31, false}}},
        LabelCase{"AllValues",
                  DIAGRAM_SINGLE,
                  2,
                  {{0, {1, 1}}, {0.5, {1.5, 1.5}}, {1, {2, 2}}, {2, {1, 1}}},
                  true,
                  {{0, 1, 1, 30, false},
                   {0.5, 1.5, 1.5, 30, false},
                   {1, 2, 2, 30, false},
                   {2, 1, 1, 30, false}}},
        // Both curves of an envelope are labelled whole, the maximum in 30, the minimum in 31.
        LabelCase{"Envelope",
                  DIAGRAM_ENVELOPE,
                  2,
                  {{0, {2, -1}}, {1, {3, -2}}, {2, {2, -1}}},
                  false,
                  {{0, 2, 2, 30, false},
                   {1, 3, 3, 30, false},
                   {2, 2, 2, 30, false},
                   {0, -1, -1, 31, false},
                   {1, -2, -2, 31, false},
                   {2, -1, -1, 31, false}}},
        LabelCase{"UtilisationOverLimit",
                  DIAGRAM_UTILISATION,
                  1,
                  {{0, {0.8, 1.0}}, {1, {1.3, 1.0}}},
                  false,
                  {{0, 0.8, 0.8, 30, false}, {1, 1.3, 1.3, 31, false}}},
        // The elastic value above the plastic one is written too.
        LabelCase{"UtilisationSecondValue",
                  DIAGRAM_UTILISATION + 3,
                  1,
                  {{0, {0.9, 1.0, 1.2}}, {1, {0.5, 1.0, 0.7}}},
                  false,
                  {{0, 0.9, 0.9, 30, false},
                   {0, 1.2, 1.2, 31, false},
                   {1, 0.5, 0.5, 30, false},
                   {1, 0.7, 0.7, 30, false}}},
        LabelCase{"StirrupErrorCode",
                  DIAGRAM_STIRRUPS,
                  2,
                  {{0, {1, 0, 0}}, {1, {-2, -2, -2}}, {2, {1, 0, 0}}},
                  false,
                  {{0, 1, 1, 30, false}, {1, 0, 2, 31, true}, {2, 1, 1, 30, false}}},
        LabelCase{"BendingPeak",
                  DIAGRAM_BENDING_RC,
                  3,
                  {{0, {1, 0}}, {1, {4, 0}}, {2, {2, 0}}, {3, {1, 0}}},
                  false,
                  {{0, 1, 1, 30, false}, {1, 4, 4, 30, false}, {3, 1, 1, 30, false}}}),
    [](const auto& row) { return std::string(row.param.name); });

bool near_vertex(const DiagramOp::Vertex& v, double x, double z) {
    return std::fabs(v.p[0] - x) < 1e-9 && std::fabs(v.p[2] - z) < 1e-9 && v.p[1] == 0;
}

// 10, -5, -5: the positive area ends and the negative begins exactly at x = 2/3.
TEST(MemberDiagramTest, AreasSplitAtZero) {
    const auto steps = run(DIAGRAM_SINGLE, 2, {{0, {10, 10}}, {1, {-5, -5}}, {2, {-5, -5}}});
    const std::vector<Poly> ps = polygons(steps[1]);
    ASSERT_EQ(ps.size(), 2u);
    EXPECT_EQ(ps[0].colour, COL_AREA_POS);
    EXPECT_TRUE(near_vertex(ps[0].v[0], 0, 0) && near_vertex(ps[0].v[1], 0, 10) &&
                near_vertex(ps[0].v[2], 2.0 / 3, 0));
    EXPECT_EQ(ps[1].colour, COL_AREA_POS + 1);
    EXPECT_TRUE(near_vertex(ps[1].v[1], 2.0 / 3, 0) && near_vertex(ps[1].v[2], 1, -5) &&
                near_vertex(ps[1].v[3], 1, 0));
    const std::vector<Poly> last = polygons(steps[2]);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].colour, COL_AREA_POS + 1);
    EXPECT_TRUE(steps[0].open_frame && !steps[1].open_frame);
    EXPECT_TRUE(steps[2].close_frame && !steps[1].close_frame);
}

// 0.8 to 1.3 over the limit 1.0: the band takes the exceedance colour from x = 0.4 on.
TEST(MemberDiagramTest, UtilisationBandChangesColourAtTheLimit) {
    const auto steps = run(DIAGRAM_UTILISATION + 1, 1, {{0, {0.8, 1.0}}, {1, {1.3, 1.0}}});
    const std::vector<Poly> ps = polygons(steps[1]);
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_EQ(ps[0].colour, COL_BAND + 1);  // the previous point's band up to the crossing
    EXPECT_TRUE(near_vertex(ps[0].v[1], 0, 0.8) && near_vertex(ps[0].v[2], 0.4, 1.0));
    EXPECT_EQ(ps[1].colour, COL_BAND + 1);
    EXPECT_TRUE(near_vertex(ps[1].v[1], 0.4, 1.0) && near_vertex(ps[1].v[2], 1, 1.0));
    EXPECT_EQ(ps[2].colour, COL_EXCEEDED);
    ASSERT_EQ(ps[2].v.size(), 3u);
    EXPECT_TRUE(near_vertex(ps[2].v[0], 0.4, 1.0) && near_vertex(ps[2].v[1], 1, 1.3) &&
                near_vertex(ps[2].v[2], 1, 1.0));
}

// An error code at x = 1 leaves both of its segments unfilled; the others fill.
TEST(MemberDiagramTest, ErrorCodeInterruptsTheBand) {
    const auto steps = run(DIAGRAM_STIRRUPS, 3,
                           {{0, {1, 1, 1}}, {1, {-2, -2, -2}}, {2, {1, 1, 1}}, {3, {2, 2, 2}}});
    EXPECT_TRUE(polygons(steps[1]).empty());
    EXPECT_TRUE(polygons(steps[2]).empty());
    EXPECT_EQ(polygons(steps[3]).size(), 3u);
}

class FirstSegment : public ::testing::TestWithParam<int> {};

TEST_P(FirstSegment, IsFilled) {
    const int mode = GetParam();
    const auto steps = run(mode, 2, {{0, {0.5, 1.0, 0.5}}, {1, {0.6, 1.0, 0.4}}});
    EXPECT_TRUE(polygons(steps[0]).empty());
    EXPECT_FALSE(polygons(steps[1]).empty());
}

INSTANTIATE_TEST_SUITE_P(MemberDiagram, FirstSegment,
                         ::testing::Values(DIAGRAM_SINGLE, DIAGRAM_ENVELOPE, DIAGRAM_UTILISATION,
                                           DIAGRAM_UTILISATION + 1, DIAGRAM_UTILISATION + 2,
                                           DIAGRAM_UTILISATION + 3, DIAGRAM_BENDING_RC,
                                           DIAGRAM_STIRRUPS),
                         [](const auto& row) { return "Mode" + std::to_string(row.param); });

// The deformed axis: about 1000 dots per model radius, vectors with the magnitude at the start
// and at the end of the member.
TEST(MemberDiagramTest, DeformedAxisDotsAndVectors) {
    DiagramCursor c;
    DiagramPoint p;
    p.mode = DIAGRAM_DEFORMED;
    p.member = 1;
    p.length = 1;
    p.model_radius = 10;
    p.values[2] = 3;  // 3 mm at the start
    diagram_step(c, p);
    p.x = 1;
    p.values[1] = 4;  // (0, 4, 3): 5 mm at the end
    const DiagramStep s = diagram_step(c, p);
    int points = 0, dashed = 0;
    std::vector<double> label_values;
    for (const DiagramOp& op : s.ops) {
        points += op.kind == DiagramOp::POINT;
        dashed += op.kind == DiagramOp::DASHED;
        if (op.kind == DiagramOp::LABEL) label_values.push_back(op.value);
    }
    EXPECT_EQ(points, 101);  // 100 steps and the end point
    EXPECT_EQ(dashed, 2);
    ASSERT_EQ(label_values.size(), 2u);
    EXPECT_DOUBLE_EQ(label_values[0], 3);
    EXPECT_DOUBLE_EQ(label_values[1], 5);
}

// The detail of a reinforcement point: an error code is written on the axis as "[n]".
TEST(MemberDiagramTest, DetailWritesErrorCodesOnTheAxis) {
    DetailValues d;
    d.quantity = 362;
    d.values[0] = -3;
    const DiagramOps ops = detail_ops(d);
    int lines = 0;
    for (const DiagramOp& op : ops) {
        lines += op.kind == DiagramOp::LINE;
        if (op.kind == DiagramOp::LABEL) {
            EXPECT_TRUE(op.error_code);
            EXPECT_EQ(op.value, 3);
            EXPECT_TRUE(near_vertex(op.v[0], 0, 0));
        }
    }
    EXPECT_EQ(lines, 0);
}

}  // namespace
}  // namespace rumo
