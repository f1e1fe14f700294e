// Dividing and extending one member: the division at points along its axis (a new node or an
// existing one at each), the split of a haunched section at a point inside its segment, the loads
// and imperfections of the member distributed onto the parts, the extension by a new member on the
// same axis, and the search for existing nodes that lie on the member.
//
// Parts shorter than MIN_PART_LENGTH are never made: a division point that close to the previous
// point or to the member's end is left out, and an extension must be at least that long.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_services.h"
#include "store/records.h"

namespace rumo {

constexpr double MIN_PART_LENGTH = 0.01;  // [m]
// Nodes on a member: most found, and the per-component tolerance of their direction.
constexpr int MAX_NODES_ON_MEMBER = 100;
constexpr double NODE_DIRECTION_TOLERANCE = 0.01;

// The eight reference lengths of a member, indexed by reference kind 0..7 (a load's `ref` - 1):
// dx, dy, dz with sign, sqrt(dy²+dz²), sqrt(dx²+dz²), sqrt(dx²+dy²), the member length and 1.
using ReferenceLengths = std::array<double, 8>;

// Of member `member` from its end nodes and its stored length; all 0 but the last when the member
// or an end node is missing.
ReferenceLengths member_reference_lengths(int member);

// One division point: `distance` a fraction of the reference length 7 (the member length) measured
// from the previous point, the first from the start node; `node` the existing node to divide at,
// 0 for a new node.
struct DivisionEntry {
    double distance = 0;
    int node = 0;
};

// Completes a new section record after its haunch parameters changed, and releases the section
// objects of a record that is about to be deleted. The program's ones go through the section
// link; tests plug in a library of their own.
class SectionRebuilder {
  public:
    virtual ~SectionRebuilder() = default;
    virtual void complete(QuerRecord& rec) = 0;
    virtual void release(QuerRecord& rec) = 0;
};
SectionRebuilder& program_sections();

struct DivideOutcome {
    std::vector<int> parts;   // the member numbers, first part first
    int divisions = 0;        // division points used
    int skipped = 0;          // points left out as too close to the previous one or an end
    bool model_full = false;  // stopped with "W Teilung nicht möglich!"
};

// Divides `member` at the entries of `list` (any length) with the member's reference lengths
// `ref`. Every part keeps the member's record but its ends, and the loads follow their positions.
// Packs nodes, members and couplings and updates the group states at the end.
DivideOutcome tbx_member_divide(int member, ReferenceLengths ref, std::vector<DivisionEntry> list,
                                EditServices& services,
                                SectionRebuilder& sections = program_sections());

// Orders division points: 1 when a > b, -1 when a < b, else 0.
int tbx_compare_double(double a, double b);

// Extends `member` at its start (at_end false) or end by a new member of `length` metres on its
// axis to a new node. Returns the new member's number, 0 when the length is below
// MIN_PART_LENGTH, the member has no length or the model is full.
int member_extend(int member, bool at_end, double length, EditServices& services);

// The new member of an extension, from the member's start (at_end false) or end to `node`: a copy
// of its record without hinges, with the section of the end it continues. Packs nodes, members
// and couplings and updates the group states. Returns its number, 0 when none is free.
int member_extend_to(int member, bool at_end, int node, EditServices& services);

// A node that lies on a member, `distance` metres from its start node.
struct NodeOnMember {
    int node = 0;
    double distance = 0;
};

// The nodes other than the member's ends, in the node sort order, whose distance from the start
// node lies in [MIN_PART_LENGTH, L - MIN_PART_LENGTH] and whose direction from it matches the
// member's within NODE_DIRECTION_TOLERANCE per component; at most MAX_NODES_ON_MEMBER.
std::vector<NodeOnMember> nodes_on_member(int member);

// The division list of the nodes found on a member of length `length`: sorted along the member,
// each distance relative to its predecessor. `too_close` tells whether two points lie less than
// MIN_PART_LENGTH apart (the question to the user).
std::vector<DivisionEntry> node_division_list(std::vector<NodeOnMember> nodes, double length,
                                              bool& too_close);

// The lowest free number of `chapter` in 1..max_nr, 0 when none.
int lowest_free_number(int chapter, int max_nr);

// A new node: a copy of node `from` with the lowest free number, global coordinate system, no
// support, at `xyz` (stored through single precision). Returns its number, 0 when full.
int new_node_from(int from, const double xyz[3], EditServices& services);

// The node at `p`: the first node of the sort order within MIN_PART_LENGTH moved exactly onto
// `p`, else a new node there (copy of node `like`). Returns its number, 0 when full.
int node_at_point(const double p[3], int like, EditServices& services);

}  // namespace rumo
