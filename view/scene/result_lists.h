// The result picture of the 3D view: list 1055 with the arrows of support reactions and coupling
// forces, the member diagrams of an injected callback and the deformed nodes; list 1056 with its
// one scaling, recompiled alone for a new scale or animation phase; list 1069 the member detail.
// The arithmetic lives in view/result_display.h; this file turns it into GL. Needs the view's
// context current.
#pragma once

#include "engine/member_results.h"
#include "view/result_display.h"

namespace rumo {

// Operations of gl_results.
enum ResultOp : int {
    RES_REBUILD = -1,  // rebuild from the stored selection
    RES_QUERY = 0,     // return M
    RES_SELECT = 1,  // store set, quantity, scale (member > 0: member and x); rebuild unless cached
    RES_RESCALE = 2,  // store the scale, recompile list 1056
    RES_ANIMATE = 3,  // list 1056 for quantity 309 at phase = scale argument
    RES_DETAIL = 4,   // member > 0: store member and x; rebuild list 1069, then 1056
};

// Returns M (the reference maximum of the last rebuild), or 0 when nothing was built (no result
// source, a heading, a quantity outside the scale groups). The outputs may be null; each receives
// the maximum first, then the minimum.
double gl_results(int op, int set_code, int quantity, int scale, int member, double x,
                  double max_min[2], int objects[2], int cases[2], double positions[2]);

// The member diagrams and the detail diagram: gl_result_members and gl_result_member_detail
// unless replaced (null draws nothing). The callbacks record into gl_result_extremes().
void gl_results_set_member_callbacks(member_row_fn diagram, member_row_fn detail);
ResultExtremes& gl_result_extremes();
// The selected quantity, the one the callbacks draw.
int gl_results_quantity();

// Clears the validity so that the next selection rebuilds.
void gl_results_invalidate();
// Builds the shown picture again when the colours changed since it was built (its diagrams hold
// their colours themselves); the view's context must be current.
void gl_results_follow_colours();
// Number of rebuilds of list 1055 so far (tests).
int gl_results_build_count();

}  // namespace rumo
