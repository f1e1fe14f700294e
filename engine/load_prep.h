// Load preparation, step 8 of the input check: turns the loads of chapter LAST as the user entered
// them into the normalised form the assembly and the member element read directly, and gives every
// node and member the number of its loads and the record number of the first one.
//
// Loads are sorted by target, load case, type and position and renumbered 1..n. Node loads get
// global components, member loads member-axis components with their start and end on the member
// axis [m], line loads an intercept and a slope (q(x) = c0..2 + c3..5 * x along the axis),
// imperfections slopes; components the system type does not carry are removed. Loads that act on
// nothing, lie outside their member or have no significant component are deleted; loads on a
// missing node or member or in a missing load case are deleted whole and reported.
#pragma once

namespace rumo {

// Needs the repaired nodes, members and support types of steps 1 to 7. Ends the worker when no
// load is left and no load case carries the self weight.
void plausi_last();

// The record numbers [begin, end) of chapter LAST that hold an object's loads, from the object's
// load count and first load as the check indexed them, clamped to the chapter: a position
// calculated before keeps its index, and a damaged file must not make the walk longer than the
// chapter. Empty when the object has no loads.
struct LoadRun {
    int begin = 1;
    int end = 1;
};
LoadRun load_run(int first, int count);

}  // namespace rumo
