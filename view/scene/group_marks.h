// What the group tools draw: marks on objects through their state lists and the pair of clip
// planes of the plane tool. A mark makes an object's state list a call of colour "Markierung 2"
// (colour number 29); deleting the state list removes it, without any object list being rebuilt.
// Every function needs the view's GL context current.
#pragma once

#include "view/scene/list_layout.h"

namespace rumo {

// Marks object `nr` of a state block (member states A and B, node or coupling states).
void gl_group_mark(ListBlock block, int nr);

// Removes the marks of every object of a state block.
void gl_group_unmark(ListBlock block);

// Compiles list 1065 with clip plane 0 = (-n, c0 + d) and clip plane 1 = (n, d - c0), so that the
// slab c0 - d <= n·x <= c0 + d stays visible while the scene draws the section planes.
void gl_group_clip_planes(const double n[3], double c0, double d);

}  // namespace rumo
