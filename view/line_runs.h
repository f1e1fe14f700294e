// Straight runs of line segments: segments that continue one another in a straight line (a
// continuous beam cut at every node, a column through the storeys) are found, so that each run
// can be drawn as one line. Rasterising a run as one line or as its segments gives the same
// pixels up to the rounding at the joints; the renderer's work per line is what is saved.
//
// A run never bends: every joint of a run lies on the line between the run's two ends within
// a few units of float rounding of the coordinates involved, which is as exactly as the
// segments themselves are stored for drawing.
#pragma once

#include <array>
#include <vector>

namespace rumo {

using Point3f = std::array<float, 3>;

struct LineSegment {
    Point3f a, b;
};

struct LineRun {
    Point3f a, b;   // the ends of the whole run
    int first = 0;  // into LineRuns::segments
    int count = 0;  // segments of the run
};

struct LineRuns {
    std::vector<LineRun> runs;
    std::vector<int> segments;  // segment indices, run by run, in order from `a` to `b`
};

// Every segment lands in exactly one run; a segment without a straight continuation is a run of
// its own. Segments of zero length and joints where more than a few segments meet are never
// joined.
LineRuns find_line_runs(const std::vector<LineSegment>& segments);

}  // namespace rumo
