// Straight runs of segments: which segments join, for rows, bends, crossings, fold-backs,
// duplicates, zero lengths and crowded joints; and for every input, that each segment lies in
// exactly one run, a run's segments lead from its one end to the other, and no joint strays
// from its run's line by more than float rounding.
#include "view/line_runs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace rumo {
namespace {

LineSegment seg(float ax, float ay, float az, float bx, float by, float bz) {
    return {{ax, ay, az}, {bx, by, bz}};
}

using Groups = std::vector<std::vector<int>>;

// The runs as sets of segment indices, sorted, so that a row's direction does not matter.
Groups groups_of(const LineRuns& r) {
    Groups g;
    for (const LineRun& run : r.runs) {
        std::vector<int> s(r.segments.begin() + run.first,
                           r.segments.begin() + run.first + run.count);
        std::sort(s.begin(), s.end());
        g.push_back(s);
    }
    std::sort(g.begin(), g.end());
    return g;
}

double distance_from_line(const Point3f& a, const Point3f& b, const Point3f& p) {
    const double d[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double q[3] = {double(p[0]) - a[0], double(p[1]) - a[1], double(p[2]) - a[2]};
    const double x[3] = {d[1] * q[2] - d[2] * q[1], d[2] * q[0] - d[0] * q[2],
                         d[0] * q[1] - d[1] * q[0]};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    return std::sqrt((x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) / dd);
}

// Bit for bit, so that a point with a NaN equals itself.
bool same(const Point3f& p, const Point3f& q) {
    return std::memcmp(p.data(), q.data(), sizeof(p)) == 0;
}

// What holds for every input: a partition of the segments into chains from `a` to `b` whose
// joints lie on the line a-b within a few float units of the largest coordinate.
void expect_sound(const std::vector<LineSegment>& in, const LineRuns& out) {
    std::vector<int> seen(in.size(), 0);
    for (int s : out.segments) ++seen[static_cast<size_t>(s)];
    for (size_t s = 0; s < in.size(); ++s) EXPECT_EQ(seen[s], 1) << "segment " << s;
    for (const LineRun& run : out.runs) {
        ASSERT_GE(run.count, 1);
        const auto segment = [&](int k) -> const LineSegment& {
            return in[static_cast<size_t>(out.segments[static_cast<size_t>(k)])];
        };
        double m = 0;
        for (int k = run.first; k < run.first + run.count; ++k)
            for (const Point3f& p : {segment(k).a, segment(k).b})
                for (float c : p) m = std::max(m, double(std::fabs(c)));
        Point3f at = run.a;
        for (int k = run.first; k < run.first + run.count; ++k) {
            const LineSegment& g = segment(k);
            ASSERT_TRUE(same(g.a, at) || same(g.b, at))
                << "run from segment " << out.segments[static_cast<size_t>(run.first)];
            at = same(g.a, at) ? g.b : g.a;
            if (k + 1 < run.first + run.count) {
                EXPECT_LE(distance_from_line(run.a, run.b, at), 4 * FLT_EPSILON * m);
            }
        }
        EXPECT_TRUE(same(at, run.b));
    }
}

struct RunsRow {
    const char* name;
    std::vector<LineSegment> segments;
    Groups runs;
};

void PrintTo(const RunsRow& row, std::ostream* os) {
    *os << row.name;
}

class LineRunsCase : public ::testing::TestWithParam<RunsRow> {};

TEST_P(LineRunsCase, JoinsExactlyTheStraightContinuations) {
    const RunsRow& r = GetParam();
    const LineRuns out = find_line_runs(r.segments);
    expect_sound(r.segments, out);
    EXPECT_EQ(groups_of(out), r.runs);
}

const float kNan = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Rows, LineRunsCase,
    ::testing::Values(
        RunsRow{"row_in_order",
                {seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, 2, 0, 0), seg(2, 0, 0, 3, 0, 0)},
                {{0, 1, 2}}},
        RunsRow{"row_shuffled_and_turned",
                {seg(2, 5, 1, 1, 5, 1), seg(3, 5, 1, 4, 5, 1), seg(0, 5, 1, 1, 5, 1),
                 seg(3, 5, 1, 2, 5, 1)},
                {{0, 1, 2, 3}}},
        RunsRow{"diagonal_row", {seg(0, 0, 0, 1, 2, 3), seg(1, 2, 3, 2, 4, 6)}, {{0, 1}}},
        RunsRow{"bend", {seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, 1, 1, 0)}, {{0}, {1}}},
        RunsRow{"slight_bend", {seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, 2, 0.001f, 0)}, {{0}, {1}}},
        RunsRow{"crossing",
                {seg(0, 1, 0, 1, 1, 0), seg(1, 0, 0, 1, 1, 0), seg(1, 1, 0, 2, 1, 0),
                 seg(1, 1, 0, 1, 2, 0), seg(1, 1, 0, 1, 1, 1)},
                {{0, 2}, {1, 3}, {4}}},
        RunsRow{"folding_back", {seg(0, 0, 0, 2, 0, 0), seg(2, 0, 0, 1, 0, 0)}, {{0}, {1}}},
        RunsRow{"overlapping_twins",
                {seg(0, 0, 0, 1, 0, 0), seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, 2, 0, 0)},
                {{0, 2}, {1}}},
        RunsRow{"zero_length_between",
                {seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, 1, 0, 0), seg(1, 0, 0, 2, 0, 0)},
                {{0, 2}, {1}}},
        RunsRow{"not_a_number",
                {seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, kNan, 0, 0), seg(1, 0, 0, 2, 0, 0)},
                {{0, 2}, {1}}},
        RunsRow{"gap", {seg(0, 0, 0, 1, 0, 0), seg(1.0001f, 0, 0, 2, 0, 0)}, {{0}, {1}}},
        RunsRow{"crowded_joint",
                {seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, 2, 0, 0), seg(1, 0, 0, 1, 1, 0),
                 seg(1, 0, 0, 1, -1, 0), seg(1, 0, 0, 1, 0, 1), seg(1, 0, 0, 1, 0, -1),
                 seg(1, 0, 0, 2, 1, 0), seg(1, 0, 0, 2, -1, 0), seg(1, 0, 0, 0, 1, 0)},
                {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}}},
        RunsRow{"empty", {}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// A curve of many segments, each joint almost straight, never becomes one line: its runs
// follow it within float rounding.
TEST(LineRuns, SlightBendsAddingUpToACurveAreSplit) {
    std::vector<LineSegment> curve;
    const auto y = [](int k) { return 1e-4f * static_cast<float>(k * k); };
    for (int k = 0; k < 1000; ++k)
        curve.push_back(
            seg(static_cast<float>(k), y(k), 0, static_cast<float>(k + 1), y(k + 1), 0));
    const LineRuns out = find_line_runs(curve);
    expect_sound(curve, out);
    EXPECT_GT(out.runs.size(), 10u);
    EXPECT_LT(out.runs.size(), 1000u);
}

// The grid of a building: every row of beams and every stack of columns is one line.
TEST(LineRuns, GridRowsAndColumnStacksEachBecomeOneLine) {
    constexpr int kSide = 6, kStoreys = 4;
    std::vector<LineSegment> grid;
    for (int k = 0; k < kStoreys; ++k)
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i) {
                const float x = 6.0f * static_cast<float>(i), yy = 5.0f * static_cast<float>(j),
                            z = 3.5f * static_cast<float>(k);
                grid.push_back(seg(x, yy, z, x, yy, z + 3.5f));
                if (i + 1 < kSide) grid.push_back(seg(x, yy, z + 3.5f, x + 6, yy, z + 3.5f));
                if (j + 1 < kSide) grid.push_back(seg(x, yy, z + 3.5f, x, yy + 5, z + 3.5f));
            }
    const LineRuns out = find_line_runs(grid);
    expect_sound(grid, out);
    EXPECT_EQ(out.runs.size(), static_cast<size_t>(kSide * kSide + 2 * kSide * kStoreys));
}

}  // namespace
}  // namespace rumo
