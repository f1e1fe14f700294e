// Member diagrams without GL; see member_diagram.h.
#include "view/member_diagram.h"

#include <algorithm>
#include <cmath>

namespace rumo {

double diagram_zero_crossing(double px, double pv, double x, double v) {
    return px - (x - px) / (v - pv) * pv;
}

double diagram_limit_crossing(double px, double pu, double x, double u, double b) {
    return px - (x - px) / (u - pu) * (pu - b);
}

namespace {

using Vertex = DiagramOp::Vertex;

// Builds the ops of one point.
class Ops {
  public:
    explicit Ops(DiagramOps& ops) : ops_(ops) {}

    void simple(DiagramOp::Kind k, double value = 0) {
        DiagramOp op;
        op.kind = k;
        op.value = value;
        ops_.push_back(std::move(op));
    }
    void colour(int c) {
        DiagramOp op;
        op.kind = DiagramOp::COLOUR;
        op.colour = c;
        ops_.push_back(std::move(op));
    }
    void shape(DiagramOp::Kind k, std::vector<Vertex> v) {
        DiagramOp op;
        op.kind = k;
        op.v = std::move(v);
        ops_.push_back(std::move(op));
    }
    void line(double x0, double z0, double x1, double z1) {
        shape(DiagramOp::LINE, {at(x0, z0), at(x1, z1)});
    }
    void quad(double x0, double z0, double x1, double z1, double x2, double z2, double x3,
              double z3) {
        shape(DiagramOp::POLYGON, {at(x0, z0), at(x1, z1), at(x2, z2), at(x3, z3)});
    }
    // A filled piece outlined on top: the outline before and after the area, as the picture
    // keeps it visible whichever is drawn last.
    void area(double x0, double z0, double x1, double z1) {
        line(x0, z0, x1, z1);
        quad(x0, 0, x0, z0, x1, z1, x1, 0);
        line(x0, z0, x1, z1);
    }
    void label(double x, double z, double value, int colour, bool error = false,
               const double* at3 = nullptr) {
        if (value == 0) return;  // a zero never carries a label
        // Once per spot within the current frame (a PUSH starts another frame).
        for (auto it = ops_.rbegin(); !at3 && it != ops_.rend() && it->kind != DiagramOp::PUSH;
             ++it)
            if (it->kind == DiagramOp::LABEL && it->value == value && it->v[0].p[0] == x &&
                it->v[0].p[2] == z)
                return;
        DiagramOp op;
        op.kind = DiagramOp::LABEL;
        op.value = value;
        op.colour = colour;
        op.error_code = error;
        op.v = {at3 ? Vertex{{at3[0], at3[1], at3[2]}, 0} : at(x, z)};
        ops_.push_back(std::move(op));
    }
    static Vertex at(double x, double z, int colour = 0) { return Vertex{{x, 0, z}, colour}; }

  private:
    DiagramOps& ops_;
};

bool changes_slope(double d, double pd) {
    return d * pd <= 0 && (std::fabs(d) > 1e-10 || std::fabs(pd) > 1e-10);
}

// Modes 0 and 3.
void two_sided(DiagramCursor& c, const DiagramPoint& p, bool at_end, bool prev_at_end, Ops& o) {
    const bool envelope = p.mode == DIAGRAM_ENVELOPE;
    const double x = p.x, px = c.px;
    o.simple(DiagramOp::PUSH);
    o.simple(DiagramOp::ROTATE_X, p.values[3]);
    o.simple(DiagramOp::SCALE);
    for (int i = 0; i < 2; ++i) {
        const double v = p.values[i], pv = c.prev[i];
        const double d = v - pv, pd = c.prev_diff[i];
        c.diff[i] = d;
        // The side's own values: positive for the first, negative for the second.
        auto own = [i](double w) { return i == 0 ? w > 0 : w < 0; };
        // A value is labelled on the side of its sign only (both curves of an envelope are
        // labelled whole), so that no value is written twice in two colours.
        auto labelled = [&](double w) { return envelope || own(w); };
        const int lc = COL_LABEL_POS + i;
        if (labelled(v) && (p.all_values || at_end)) o.label(x, v, v, lc);
        if (!p.all_values && px >= 0) {
            if (changes_slope(d, pd) && !prev_at_end && labelled(pv)) o.label(px, pv, pv, lc);
            if (std::fabs(px - x) < 0.001 && pv != v) {
                if (labelled(pv)) o.label(px, pv, pv, lc);
                if (labelled(v)) o.label(x, v, v, lc);
            }
        }
        o.colour(COL_AREA_POS + i);
        if (own(v)) o.line(x, 0, x, v);
        if (px < 0) continue;
        double xe = x, e = v;
        if (pv * v < 0) {
            e = 0;
            xe = diagram_zero_crossing(px, pv, x, v);
        }
        if (own(pv) || own(e))
            o.area(px, pv, xe, e);
        else if (envelope)
            o.line(px, pv, xe, e);
        if (x > xe) {
            if (own(e) || own(v))
                o.area(xe, e, x, v);
            else if (envelope)
                o.line(xe, e, x, v);
        }
    }
    o.simple(DiagramOp::POP);
}

double magnitude(const double* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Mode 6: dots along the deformed axis, vectors with labels at the start, at extremes of the
// displacement's magnitude and at the end.
void deformed(DiagramCursor& c, const DiagramPoint& p, Ops& o) {
    const double x = p.x, px = c.px;
    if (px < 0) return;
    int n = static_cast<int>((x - px) / p.model_radius * 1000);
    n = std::max(n, 1);
    const double dx = (x - px) / n;
    double du[3];
    for (int k = 0; k < 3; ++k) du[k] = (p.values[k] - c.prev[k]) / n;
    const double growth = magnitude(p.values) - magnitude(c.prev);
    if (growth != 0) c.diff[0] = growth;
    const int last = std::fabs(x - c.length) < 0.001 ? 1 : 0;
    o.colour(COL_DEFORMED_AXIS);
    for (int k = 0; k <= n - 1 + last; ++k) {
        double q[3];
        for (int j = 0; j < 3; ++j) q[j] = c.prev[j] + k * du[j];
        o.simple(DiagramOp::PUSH);
        o.simple(DiagramOp::TRANSLATE_X, px + k * dx);
        o.simple(DiagramOp::SCALE);
        const bool vector = (k == 0 && (std::fabs(px) < 0.001 || c.diff[0] * c.prev_diff[0] <= 0 ||
                                        p.all_values)) ||
                            k == n;
        const double r = magnitude(q);
        if (vector && r != 0) {
            o.label(0, 0, r, COL_LABEL_POS + 1, false, q);
            o.colour(COL_DEFORMED_AXIS);
            o.shape(DiagramOp::DASHED, {Vertex{{q[0], q[1], q[2]}, 0}});
        }
        o.shape(DiagramOp::POINT, {Vertex{{q[0], q[1], q[2]}, 0}});
        o.simple(DiagramOp::POP);
    }
}

// Modes 10 to 13: the band below the limit in the check's colour, above it in the exceedance
// colour; returns the band colour.
int utilisation(DiagramCursor& c, const DiagramPoint& p, bool at_end, bool prev_at_end, Ops& o) {
    const int a = p.mode + 30;
    const double x = p.x, px = c.px;
    const double u = p.values[0], b = p.values[1], s = p.values[2];
    const double pu = c.prev[0], ps = c.prev[2];
    const int pa = c.prev_colour;
    c.diff[0] = u - pu;
    auto lc = [b](double w) { return b >= w ? COL_LABEL_POS : COL_LABEL_POS + 1; };
    o.simple(DiagramOp::PUSH);
    o.simple(DiagramOp::ROTATE_X, p.values[3]);
    o.simple(DiagramOp::SCALE);
    if (p.all_values || at_end) {
        o.label(x, u, u, lc(u));
        if (s > u) o.label(x, s, s, lc(s));
    }
    if (!p.all_values && px >= 0 && !prev_at_end && changes_slope(c.diff[0], c.prev_diff[0])) {
        o.label(px, pu, pu, lc(pu));
        if (ps > pu) o.label(px, ps, ps, lc(ps));
    }
    o.colour(a);
    o.line(x, 0, x, std::min(u, b));
    if (u > b) {
        o.colour(COL_EXCEEDED);
        o.line(x, b, x, u);
    }
    if (s > u) {
        o.colour(COL_EXCEEDED);
        o.line(x, u, x, s);
    }
    if (px >= 0) {
        using V = DiagramOp::Vertex;
        const double pm = std::min(pu, b), m = std::min(u, b);
        if (ps > pu || s > u) {
            o.colour(COL_EXCEEDED);
            o.line(px, ps, x, s);
        }
        if ((pu - b) * (u - b) >= 0) {
            o.shape(DiagramOp::POLYGON,
                    {Ops::at(px, 0, pa), Ops::at(px, pm, pa), Ops::at(x, m, a), Ops::at(x, 0, a)});
            o.shape(DiagramOp::LINE, {Ops::at(px, pm, pa), Ops::at(x, m, a)});
            if (pu > b || u > b) {
                o.colour(COL_EXCEEDED);
                o.quad(px, b, px, pu, x, u, x, b);
                o.line(px, pu, x, u);
            }
        } else {
            const double xc = diagram_limit_crossing(px, pu, x, u, b);
            o.colour(pa);
            o.quad(px, 0, px, pm, xc, b, xc, 0);
            o.line(px, pm, xc, b);
            o.colour(a);
            o.quad(xc, 0, xc, b, x, m, x, 0);
            o.line(xc, b, x, m);
            o.colour(COL_EXCEEDED);
            if (pu > b) {
                o.shape(DiagramOp::POLYGON,
                        {V{{px, 0, b}, 0}, V{{px, 0, pu}, 0}, V{{xc, 0, b}, 0}});
                o.line(px, pu, xc, b);
            }
            if (u > b) {
                o.shape(DiagramOp::POLYGON, {V{{xc, 0, b}, 0}, V{{x, 0, u}, 0}, V{{x, 0, b}, 0}});
                o.line(xc, b, x, u);
            }
        }
    }
    o.simple(DiagramOp::POP);
    return a;
}

// Modes 30 and 31; an error code (negative) interrupts the band on both sides.
void reinforcement(DiagramCursor& c, const DiagramPoint& p, bool at_end, bool prev_at_end, Ops& o) {
    const bool stirrups = p.mode == DIAGRAM_STIRRUPS;
    const double x = p.x, px = c.px;
    for (int j = 0; j < (stirrups ? 3 : 2); ++j) {
        const double v = p.values[j], pv = c.prev[j];
        c.diff[j] = v - pv;
        const int a = stirrups ? COL_RC_STIRRUPS + j : COL_RC_BENDING;
        o.simple(DiagramOp::PUSH);
        o.simple(DiagramOp::ROTATE_X, p.values[3] + (stirrups ? (j + 1) * 90.0 : j * 180.0));
        o.simple(DiagramOp::SCALE);
        if (p.all_values || at_end || v < 0) {
            if (v >= 0)
                o.label(x, v, v, COL_LABEL_POS);
            else
                o.label(x, 0, -v, COL_LABEL_POS + 1, true);
        }
        if (!p.all_values && px >= 0 && !prev_at_end && c.diff[j] * c.prev_diff[j] < 0 && pv >= 0)
            o.label(px, pv, pv, COL_LABEL_POS);
        if (v > 0) {
            o.colour(a);
            o.line(x, 0, x, v);
        }
        o.colour(a);
        if (px >= 0 && pv >= 0 && v >= 0) {
            o.quad(px, 0, px, pv, x, v, x, 0);
            o.line(px, pv, x, v);
        }
        o.simple(DiagramOp::POP);
    }
}

}  // namespace

DiagramStep diagram_step(DiagramCursor& c, const DiagramPoint& p) {
    DiagramStep step;
    if (p.member != c.member) {
        c = DiagramCursor{};
        c.member = p.member;
        c.length = p.length;
        step.open_frame = true;
    }
    const double x = p.x;
    const bool at_end = std::fabs(x - c.length) < 0.001 || std::fabs(x) < 0.001;
    // The previous point's own label was drawn there already when it lay at an end.
    const bool prev_at_end = std::fabs(c.px - c.length) < 0.001 || std::fabs(c.px) < 0.001;
    Ops o(step.ops);
    int colour = c.prev_colour;
    if (p.mode != DIAGRAM_DEFORMED)
        for (int k = 0; k < 3; ++k) c.diff[k] = 0;
    switch (p.mode) {
        case DIAGRAM_SINGLE:
        case DIAGRAM_ENVELOPE:
            two_sided(c, p, at_end, prev_at_end, o);
            break;
        case DIAGRAM_DEFORMED:
            deformed(c, p, o);
            break;
        case DIAGRAM_UTILISATION:
        case DIAGRAM_UTILISATION + 1:
        case DIAGRAM_UTILISATION + 2:
        case DIAGRAM_UTILISATION + 3:
            colour = utilisation(c, p, at_end, prev_at_end, o);
            break;
        case DIAGRAM_BENDING_RC:
        case DIAGRAM_STIRRUPS:
            reinforcement(c, p, at_end, prev_at_end, o);
            break;
        default:
            break;
    }
    c.px = x;
    for (int k = 0; k < 3; ++k) {
        c.prev_diff[k] = c.diff[k];
        c.prev[k] = p.values[k];
    }
    c.prev_colour = colour;
    if (std::fabs(x - c.length) < 0.00001) step.close_frame = true;
    return step;
}

DiagramOps detail_ops(const DetailValues& d) {
    DiagramOps ops;
    Ops o(ops);
    const int q = d.quantity;
    const double* v = d.values;
    if (q == 309) {
        o.simple(DiagramOp::SCALE);
        o.shape(DiagramOp::LINE, {Ops::at(0, 0), DiagramOp::Vertex{{v[0], v[1], v[2]}, 0}});
        o.label(0, 0, d.label, 0, false, v);
    } else if (q >= 361 && q <= 365) {
        for (int j = 0; j < 3; ++j) {
            if (std::fabs(v[j]) < 0.0001) continue;
            o.simple(DiagramOp::PUSH);
            o.simple(DiagramOp::ROTATE_X, v[3] + (q == 361 ? j * 180.0 : (j + 1) * 90.0));
            o.simple(DiagramOp::SCALE);
            if (v[j] >= 0) {
                o.line(0, 0, 0, v[j]);
                o.label(0, v[j], v[j], 0);
            } else {
                o.label(0, 0, -v[j], 0, true);
            }
            o.simple(DiagramOp::POP);
        }
    } else {
        o.simple(DiagramOp::ROTATE_X, v[3]);
        o.simple(DiagramOp::SCALE);
        for (int j = 0; j < 2; ++j) {
            if (std::fabs(v[j]) < 0.0001) continue;
            o.line(0, 0, 0, v[j]);
            o.label(0, v[j], v[j], 0);
        }
    }
    return ops;
}

}  // namespace rumo
