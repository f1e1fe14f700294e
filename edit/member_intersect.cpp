// Intersecting members; see member_intersect.h.
#include "edit/member_intersect.h"

#include <cmath>
#include <cstring>
#include <string>

#include "edit/member_divide.h"
#include "edit/record_ops.h"
#include "engine/matrix.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {
namespace {

// Finds where the axes of two members cross or pass close to each other, and joins the members
// there. Each axis is read as a start point plus the vector to the end node, and a 2x2 system in
// one coordinate plane gives the fractions g and h along the two vectors. intersect_candidate()
// puts the rules of a mode on top of that result. intersect_apply() repeats this test before it
// changes the model, then gets its nodes first and divides or extends afterwards, because those
// steps take a node number.
struct Axis {
    StabRecord s;
    double a[3] = {};
    double d[3] = {};
};

// Fails when the member or either end node is missing; `out` may then be partly filled and must
// not be used.
bool read_axis(int member, Axis& out) {
    KnotRecord na, nb;
    if (!read_record(CHAP_STAB, member, out.s) || !read_record(CHAP_KNOT, out.s.node_a, na) ||
        !read_record(CHAP_KNOT, out.s.node_b, nb))
        return false;
    const double a[3] = {na.x, na.y, na.z};
    const double b[3] = {nb.x, nb.y, nb.z};
    for (int c = 0; c < 3; ++c) {
        out.a[c] = a[c];
        out.d[c] = b[c] - a[c];
    }
    return true;
}

int side_of(double t, double length) {
    if (t * length < -MIN_PART_LENGTH) return -1;
    if ((t - 1) * length > MIN_PART_LENGTH) return 1;
    return 0;
}

bool near_end(double t, double length) {
    return std::fabs(t * length) < MIN_PART_LENGTH || std::fabs((1 - t) * length) < MIN_PART_LENGTH;
}

// Solves g·D1 - h·D2 = W in coordinates (i, j); the residual in coordinate k.
bool solve_plane(const double* d1, const double* d2, const double* w, int i, int j, int k,
                 double tolerance, Intersection& r) {
    // Cramer's rule. For D1 = (4,0,0), D2 = (0,2,0) and W = (1,-1,0) the determinant is -8, g = -2
    // / -8 = 0.25 and h = -4 / -8 = 0.5. Axes whose projections are parallel give 0 and are
    // refused, and the negated comparison refuses NaN too.
    const double det = d1[j] * d2[i] - d1[i] * d2[j];
    if (!(std::fabs(det) > PLANE_DET_MIN)) return false;
    r.g = (d2[i] * w[j] - d2[j] * w[i]) / det;
    r.h = (d1[i] * w[j] - d1[j] * w[i]) / det;
    r.gap = std::fabs(r.g * d1[k] - r.h * d2[k] - w[k]);
    // Too large a gap clears only `ok`; the function still returns true, which means that the
    // plane was usable.
    r.ok = r.gap <= tolerance;
    // Millimetre steps along the members; std::round takes halves away from zero.
    r.g = std::round(r.g * 1000) / 1000;
    r.h = std::round(r.h * 1000) / 1000;
    return true;
}

// Divides member `m` at node `node`, which lies on its axis.
void divide_at_node(int m, int node, EditServices& services) {
    StabRecord s;
    KnotRecord a, k;
    if (!read_record(CHAP_STAB, m, s) || !read_record(CHAP_KNOT, s.node_a, a) ||
        !read_record(CHAP_KNOT, node, k) || !(s.length > 0))
        return;
    // The straight distance from the start node over the stored length is the fraction a division
    // entry expects; the length check above keeps the divisor positive.
    const double d = std::hypot(k.x - a.x, k.y - a.y, k.z - a.z);
    tbx_member_divide(m, member_reference_lengths(m), {{d / s.length, node}}, services);
}

}  // namespace

Intersection tbx_member_intersect(int m1, int m2, int plane_mode, double tolerance) {
    Intersection r;
    Axis x1, x2;
    if (m1 == m2 || !read_axis(m1, x1) || !read_axis(m2, x2)) return r;
    double a1[3], a2[3], d1[3], d2[3];
    std::memcpy(a1, x1.a, sizeof a1);
    std::memcpy(a2, x2.a, sizeof a2);
    std::memcpy(d1, x1.d, sizeof d1);
    std::memcpy(d2, x2.d, sizeof d2);
    // Start points and vectors are turned into the same local frame. A rotation keeps the
    // fractions along a line, so g and h found there also hold for the global axes.
    if (plane_mode >= 0) {
        const StabRecord& f = plane_mode <= 1 ? x1.s : x2.s;
        double rot[9];
        mat_rotation(f.phi_x, f.phi_y, f.phi_z, rot);
        for (double* v : {a1, a2, d1, d2}) mat_transform_vec3(v, rot, 3, 1);
    }
    const double w[3] = {a2[0] - a1[0], a2[1] - a1[1], a2[2] - a1[2]};
    // Planes as (i, j, residual k): xy, yz, zx.
    bool solved = false;
    // The next plane is tried only when the determinant of the one before is too small, not when
    // its gap is too large.
    if (plane_mode == PLANE_GLOBAL) {
        solved = solve_plane(d1, d2, w, 0, 1, 2, tolerance, r) ||
                 solve_plane(d1, d2, w, 1, 2, 0, tolerance, r) ||
                 solve_plane(d1, d2, w, 2, 0, 1, tolerance, r);
    } else if (plane_mode == 1 || plane_mode == 3) {
        solved = solve_plane(d1, d2, w, 0, 1, 2, tolerance, r);
    } else if (plane_mode == 0 || plane_mode == 2) {
        solved = solve_plane(d1, d2, w, 2, 0, 1, tolerance, r);
    }
    if (!solved || !r.ok) {
        r.ok = false;
        return r;
    }
    const double l1 = x1.s.length, l2 = x2.s.length;
    // Only a pair of ends is refused. An end of one member that meets the middle of the other
    // passes, since the other can still be divided.
    if (near_end(r.g, l1) && near_end(r.h, l2)) {
        r.ok = false;
        return r;
    }
    r.side1 = side_of(r.g, l1);
    r.side2 = side_of(r.h, l2);
    // Uses the unrotated axes, so both points are global whatever frame was solved in.
    for (int c = 0; c < 3; ++c) {
        r.p1[static_cast<size_t>(c)] = x1.a[c] + r.g * x1.d[c];
        r.p2[static_cast<size_t>(c)] = x2.a[c] + r.h * x2.d[c];
    }
    return r;
}

bool intersect_candidate(int m1, int m, int mode, double limit, Intersection* out) {
    if (m == m1) return false;
    // Modes 7..10 become planes 0..3; mode 8, for example, gives plane 1, the gap along z of
    // member 1.
    const int plane = mode >= INTERSECT_M1_Y ? mode - INTERSECT_M1_Y : PLANE_GLOBAL;
    const Intersection r = tbx_member_intersect(m1, m, plane, limit);
    // Filled before the tests, so the caller gets the result of a rejected pair as well.
    if (out) *out = r;
    if (!r.ok) return false;
    // Member 1 reaches the crossing point by an extension; the other member may need one too.
    if (mode == INTERSECT_EXTEND) return r.side1 != 0;
    return r.side1 == 0 && r.side2 == 0;
}

IntersectOutcome intersect_apply(int m1, int m2, int mode, double limit, bool make_coupling,
                                 EditServices& services) {
    IntersectOutcome out;
    Intersection r;
    if (mode < INTERSECT_EXTEND || mode > INTERSECT_M2_Z ||
        !intersect_candidate(m1, m2, mode, limit, &r))
        return out;
    StabRecord s1;
    if (!read_record(CHAP_STAB, m1, s1)) return out;
    // Set before any node is made: `done` with node1 still 0 means that no node could be had.
    out.done = true;
    if (mode <= INTERSECT_CROSS) {
        // Both members share the node at P1, even when P2 lies a little off within the limit.
        const int k = node_at_point(r.p1.data(), s1.node_a, services);
        if (k == 0) return out;
        out.node1 = out.node2 = k;
        if (r.side2 == 0) divide_at_node(m2, k, services);
        if (r.side1 == 0) {
            divide_at_node(m1, k, services);
            return out;
        }
        // Reached only in mode 5, because mode 6 accepts no pair with a nonzero side1.
        out.extension = member_extend_to(m1, r.side1 > 0, k, services);
        return out;
    }
    StabRecord s2;
    read_record(CHAP_STAB, m2, s2);
    const int k2 = node_at_point(r.p2.data(), s2.node_a, services);
    if (k2 == 0) return out;
    divide_at_node(m2, k2, services);
    const int k1 = node_at_point(r.p1.data(), s1.node_a, services);
    if (k1 == 0) return out;
    divide_at_node(m1, k1, services);
    out.node1 = k1;
    out.node2 = k2;
    // When P1 and P2 lie within MIN_PART_LENGTH of each other, the second search can return the
    // first node again, and a node is not coupled to itself.
    if (make_coupling && k1 != k2) {
        const int nr = lowest_free_number(CHAP_KOPP, MAX_OBJECT_NR - 1);
        if (nr > 0) {
            KoppRecord c;
            c.nr = nr;
            c.node_a = k1;
            c.node_b = k2;
            const std::string name = format_c("%i-%i", k1, k2);
            std::strncpy(c.name, name.c_str(), sizeof c.name - 1);
            dbm_put(CHAP_KOPP, nr, &c);
            dbm_sort(CHAP_KOPP, "pack");
            services.view().build_coupling(nr);
            out.coupling = nr;
        }
    }
    services.view().build_node(k1);
    services.view().build_node(k2);
    return out;
}

}  // namespace rumo
