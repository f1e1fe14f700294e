// Displacements and internal forces anywhere along a member. The result chapters keep one state
// vector per member and case: the member's state at its first node. member_point_results carries
// those start states along the member with the same field matrices, sections and load terms the
// calculation used, and hands the values at a chosen set of points to a callback. Each walk keeps
// its breakpoints and rows in storage of its own call, so it never disturbs a running
// calculation's member element and a callback may itself start a walk.
//
// Second order carries the rows in pieces wherever the axial force is beyond the range of the
// stability series. Under tension the rounding of a stored start state grows by e^kx along the
// member, so a row whose growth over the member is large (a slender tie) is also carried with
// the responses to its bending start forces and corrected to meet the stored displacements of
// its second node; its points are then delivered once the walk has reached that node.
//
// section_interpolate gives, for a point of a member, the section-library object that belongs
// there, interpolating a haunched section where no stored station object fits.
#pragma once

#include <functional>

#include "engine/result_rows.h"
#include "store/records.h"

namespace rumo {

// Components of member values (six per row and point).
constexpr int MEMBER_DISPLACEMENTS = 0;         // u, v, w, phi_x, phi_y, phi_z in member axes
constexpr int MEMBER_DISPLACEMENTS_GLOBAL = 1;  // the same in global axes
constexpr int MEMBER_FORCES_DEFORMED = 2;       // N .. Mz referred to the deformed axis
constexpr int MEMBER_FORCES = 3;                // N, Vy, Vz, Mx, My, Mz in member axes

// Point modes: which points of the walk are delivered.
constexpr int POINTS_DIVISIONS = 0;  // member ends and division points k*L/n
constexpr int POINTS_LOADS = 1;      // as POINTS_DIVISIONS, plus load boundaries
// Member ends, load boundaries, division points in segments of constant section, segment ends
// and the stations of haunched segments; becomes POINTS_DENSE when L/n is below a tenth of the
// longest segment.
constexpr int POINTS_SECTIONS = 2;
constexpr int POINTS_SINGLE = 3;  // only the requested position
// Member ends, load boundaries, division points and the ends of segments of constant section.
constexpr int POINTS_DENSE = 4;

// Marks of an interval end.
constexpr int POINT_LOAD_BOUNDARY = 1;
constexpr int POINT_DIVISION = 2;
constexpr int POINT_REQUESTED = 4;
constexpr int POINT_SECTION = 8;  // end of a segment, or a station 0.1 .. 1.0 of a haunch
constexpr int POINT_MEMBER_END = 32;

// What a walk hands over at one point: `rows` rows with their case numbers and six values each
// (valid only during the call), the position x [m] from the first node, the section-library
// object of the point (-1 none) and copies of the point's section and material records. A
// negative return value ends the walk (and the iterator that started it).
using member_row_fn = std::function<int(
    int source, int component, int member, int rows, const int* cases, const double* values,
    double x, int section_object, const QuerRecord& quer, const MateRecord& mate)>;

// Walks member `stab` and calls `callback` at the points that `point_mode` selects.
// `case_filter` 0 takes every row, else only rows of that case; `n` is the number of divisions
// (0: no division points); `x` the requested position of POINTS_SINGLE [m]. A request for
// MEMBER_FORCES_DEFORMED is answered with MEMBER_FORCES where no second-order result exists; the
// callback receives the component actually delivered. A member without rows is still walked (rows
// = 0). Returns the last callback value, 0 when no callback was made, a negative value when a
// callback stopped the walk. Nothing is delivered for a member of length <= 0, an unknown source,
// or a member whose sections or materials are missing.
int member_point_results(int source, int component, int case_filter, int n, int point_mode,
                         double x, const StabRecord& stab, const member_row_fn& callback);

// The section-library object at position x [m] of member `stab`: the section's object for a
// constant section, the stored station object of a haunch when x lies within 0.0001 m of it,
// otherwise a new object interpolated between the haunch's end objects (`created` 1: the caller
// deletes it with TEQ_PRO_Delete). -1 when the section has no object or the library fails.
int section_interpolate(const StabRecord& stab, double x, int& created);

}  // namespace rumo
