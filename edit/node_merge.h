// Merging nodes that lie closer together than a distance, around one node or within the current
// group, and scaling the current group's geometry about the global origin.
//
// A merge redirects every reference to a merged node (coupling and member ends, node loads) to the
// node that takes its place and then deletes the merged nodes. Couplings whose ends become one
// node are deleted; members whose ends become one node stay. A reference to a node that does not
// exist is left as it is.
#pragma once

#include <string>
#include <vector>

#include "edit/edit_services.h"
#include "edit/toolbox_preview.h"

namespace rumo {

// Merges nodes closer than `distance`. Node 0: within the current group, where the nodes are
// taken in the order of x, then y, then z; each one not yet merged gathers the later ones closer
// than the distance, and a node already merged passes its target on to those it gathers. Every
// survivor moves to the average position of itself and the nodes merged into it. Another node:
// every other node closer than the distance to it, inside the group or not, merges into it, and
// it keeps its position; an undo copy is pushed before the first change. Status progress "i of
// 6" per step. Updates the group states, member geometry and display lists. Returns 0 when the
// given node does not exist, else 1.
int tbx_node_merge(int node, double distance, EditServices& services);

// The nodes of the current group that have a partner of the group closer than `distance`, in
// number order.
std::vector<int> tbx_merge_candidates(double distance, int current_group);

// Scales the current group about the global origin by `factor`: node coordinates, the segment
// lengths of its members and the absolute positions (not "L.rel ") of loads on its nodes and
// members; then the member geometry, the display lists and the view's fit.
void tbx_scale_group(double factor, EditServices& services);

// Empty when every node of the group scaled by `factor` keeps its coordinates within the
// coordinate limit (store/value_limits.h); else the first node and coordinate that would not
// ("Knoten 5, x: 1e+40").
std::string tbx_scale_refusal(double factor, int current_group);

// Lines between the end nodes' positions times `factor` for every member of the current group.
void tbx_preview_lines_scaled(double factor, int current_group, ToolboxPreview& out);

}  // namespace rumo
