// Member diagrams of the result picture without GL: a diagram is built one result point at a
// time, each point joined to the previous point of the same member. diagram_step decides what
// one point draws (areas split at zero or at the utilisation limit, ordinates, the dotted
// deformed axis, labels at the ends, at local extremes and at jumps) and returns it as a short
// list of drawing operations in the member's frame; view/scene/member_diagrams.cpp replays them
// as GL calls. The values of the detail diagram (one point of one member) are planned here too.
#pragma once

#include <vector>

namespace rumo {

// Drawing modes of a point.
constexpr int DIAGRAM_SINGLE = 0;        // one case: positive parts and negative parts
constexpr int DIAGRAM_ENVELOPE = 3;      // combination: maximum and minimum curve
constexpr int DIAGRAM_DEFORMED = 6;      // deformed axis, values ux, uy, uz [mm]
constexpr int DIAGRAM_UTILISATION = 10;  // 10..13: utilisation band, check kind = mode - 10
constexpr int DIAGRAM_BENDING_RC = 30;   // lower and upper reinforcement
constexpr int DIAGRAM_STIRRUPS = 31;     // stirrups for Vm, Vn, Mx

// Colour numbers of the colour table used by the diagrams.
constexpr int COL_DEFORMED_AXIS = 17;
constexpr int COL_AREA_POS = 18;   // + 1: negative / minimum
constexpr int COL_LABEL_POS = 30;  // + 1: negative / minimum, beyond the limit, displacements
constexpr int COL_BAND = 40;       // + check kind
constexpr int COL_EXCEEDED = 44;
constexpr int COL_RC_BENDING = 45;
constexpr int COL_RC_STIRRUPS = 46;  // + 0 Vm, 1 Vn, 2 Mx

// Where a line from (px, pv) to (x, v) meets zero.
double diagram_zero_crossing(double px, double pv, double x, double v);
// Where a band from (px, pu) to (x, u) meets the limit b.
double diagram_limit_crossing(double px, double pu, double x, double u, double b);

// One drawing operation in the current frame. Vertices carry their colour (0: the current one),
// so that a band can blend from the previous point's colour into this one's.
struct DiagramOp {
    enum Kind {
        PUSH,
        POP,
        ROTATE_X,     // turn about the member axis by `value` degrees
        TRANSLATE_X,  // move along the member axis by `value`
        SCALE,        // the scale list of the result picture
        COLOUR,
        LINE,     // two vertices
        POLYGON,  // three or more vertices
        POINT,    // one vertex
        DASHED,   // the dashed unit line stretched to the vertex
        LABEL,    // `value` at the vertex: " %.*lf", or "[n]" of |value| for an error code
    };
    Kind kind = PUSH;
    double value = 0;
    int colour = 0;
    bool error_code = false;
    struct Vertex {
        double p[3] = {0, 0, 0};
        int colour = 0;
    };
    std::vector<Vertex> v;
};
using DiagramOps = std::vector<DiagramOp>;

// The state between the points of one picture.
struct DiagramCursor {
    int member = -1;  // -1 before the first point of a picture
    double px = -1;   // previous abscissa, -1 at the start of a member
    double prev[3] = {0, 0, 0};
    double diff[3] = {0, 0, 0};
    double prev_diff[3] = {0, 0, 0};
    double length = 0;
    int prev_colour = 0;
};

struct DiagramPoint {
    int mode = DIAGRAM_SINGLE;
    int member = 0;
    double x = 0;
    double values[4] = {0, 0, 0, 0};  // first, second, third, angle of the diagram plane [deg]
    double length = 0;                // the member's length, read when the member changes
    bool all_values = false;          // labels at every point
    double model_radius = 10;
};

// What one point draws: open_frame asks the caller to open the member's frame before the ops,
// close_frame to close it after them (the member's last point).
struct DiagramStep {
    bool open_frame = false;
    bool close_frame = false;
    DiagramOps ops;
};
DiagramStep diagram_step(DiagramCursor& cursor, const DiagramPoint& point);

// Values of the detail diagram at one point, in the frame moved to the point.
struct DetailValues {
    int quantity = 0;
    double values[4] = {0, 0, 0, 0};
    double label = 0;  // the deformed system's label: the displacement's magnitude
};
DiagramOps detail_ops(const DetailValues& d);

}  // namespace rumo
