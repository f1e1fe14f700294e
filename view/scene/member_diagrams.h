// The member diagrams of the result picture: the member_row_fn callbacks of gl_results for the
// picture (list 1055) and for the member detail (list 1069), and gl_result_member, which draws one
// result point joined to the previous point of its member. What is drawn is decided in
// view/member_values.h and view/member_diagram.h; here it becomes GL. Needs the view's context
// current and a display list being compiled.
#pragma once

#include "engine/member_results.h"

namespace rumo {

// Draws one point (mode and values as in view/member_diagram.h) in the frame of `member`,
// opening the frame at the member's first point and closing it at its last. Returns 0.
int gl_result_member(int mode, int member, double x, const double values[4]);
// Forgets the member of the previous point, so that the next point opens its member's frame.
void gl_result_member_reset();

// The callbacks: values of the quantity being drawn, extremes into gl_result_extremes().
int gl_result_members(int source, int component, int member, int rows, const int* cases,
                      const double* values, double x, int section, const QuerRecord& quer,
                      const MateRecord& mate);
int gl_result_member_detail(int source, int component, int member, int rows, const int* cases,
                            const double* values, double x, int section, const QuerRecord& quer,
                            const MateRecord& mate);

}  // namespace rumo
