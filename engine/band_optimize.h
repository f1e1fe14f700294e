// Renumbering of the nodes for a small bandwidth of the system of equations: a breadth-first walk
// from a start node, then a second walk backwards from the last node reached (reverse
// Cuthill-McKee without degree ordering), the first equation of every node, the half-bandwidth
// and the row profile of the band. The first walk is also the connectivity test of the structure.
//
// Nodes are known by their sort position in chapter KNOT; their record numbers never change, only
// the derived fields of KnotRecord do: `mark` (+12) the first equation, `eq_pos`/`eq_max`
// (+16/+20) the lower and upper reach of the band row of the node whose final number equals the
// record's sort position. Neighbour relations are kept as adjacency lists, so memory grows with
// nodes plus members, not with the square of the node count.
#pragma once

#include <span>
#include <utility>
#include <vector>

namespace rumo {

// Neighbour lists by sort position (0-based), each in the order its neighbours were first found
// (members before couplings), without duplicates.
struct NodeGraph {
    int n = 0;
    std::vector<int> offset;  // n + 1 entries into `adj`
    std::vector<int> adj;

    std::span<const int> neighbours(int p) const {
        return {adj.data() + offset[p], static_cast<size_t>(offset[p + 1] - offset[p])};
    }
};

// The graph of `n` nodes from relations in the order they are found; a relation naming a
// position outside 0..n-1 or the same node twice adds nothing.
NodeGraph node_graph(int n, std::span<const std::pair<int, int>> relations);

// One renumbering.
struct BandNumbering {
    bool connected = false;
    // By sort position: the final number 1..n (0 when the structure is not connected), and
    // whether the first walk reached the node.
    std::vector<int> final_number;
    std::vector<char> reached;
    int half_band = 0;  // in equations, diagonal included; 0 when not connected
    bool abandoned = false;
};

// Renumbers with the walk starting at the node of internal index 1, where the node at sort
// position p (1-based) has internal index ((start + p - 1) mod n) + 1. `d` is the number of
// equations per node. A connected numbering whose half band would reach `give_up` or more is
// abandoned as soon as that shows: it comes back not connected, with `abandoned` set, no final
// numbers and every node reached.
BandNumbering band_number(const NodeGraph& g, int start, int d, int give_up = 0);

// Row profile of a connected numbering, by final number (index f - 1): how far the band row of
// node f reaches to the left (lower) and to the right (upper), in nodes.
void band_profile(const NodeGraph& g, const BandNumbering& b, std::vector<int>& lower,
                  std::vector<int>& upper);

// The graph of the nodes, members and couplings of the program's store, in their sort order.
// Chapters that have no valid sort order are given the record order ("pack") first.
NodeGraph node_graph_from_store();

// Writes a numbering into the store and g_calc_header.half_band: a connected numbering gives every
// node its first equation and the row profile; otherwise reached nodes get mark 0, the others -1.
void band_store(const NodeGraph& g, const BandNumbering& b, int d);

// Renumbers all nodes of the store with one start offset; leaves the half-bandwidth 0 when the
// structure is not connected.
void band_optimize(int start);

// Step 9 of the input check: tries start offsets spread over the sort order (one trial only when
// `renumber` is 0) and keeps the first of the smallest half-bandwidths; when numbering the nodes
// in their sort order gives a smaller one still, that numbering is kept. Ends the worker with a
// message when the structure is not connected; the nodes it does not reach stay marked.
void band_trials(int renumber);

}  // namespace rumo
