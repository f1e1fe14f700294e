// Steel connections at the nodes: the member ends meeting at each node, the rules by which they
// form a column base, a hinged beam connection, a splice or a frame corner, the table of positions
// the steel-connection dialog works on, the stored position files read back into it, and the
// colours in which a position's member ends are highlighted.
//
// A member end is a signed member number: minus the member number for its start (first node),
// plus it for its end, 0 for none. The member ends and nodes are built when the dialog opens and
// do not follow later changes of the model. Everything runs on the user-interface thread.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "store/records.h"

namespace rumo {

constexpr int STEEL_CONN_MAX_ENDS = 20;        // member ends kept per node
constexpr int STEEL_CONN_MAX_POSITIONS = 200;  // entries of the table of positions
// The section kind read as two flanges and a web.
constexpr int STEEL_CONN_DOUBLE_T = 136;
// Top column continuing above a frame corner: within this of a straight line [rad].
constexpr double STEEL_CONN_TOP_TOLERANCE = 0.0174533;

// Connection types (the position file stores the type minus 1 as "typ").
enum SteelConnType : int {
    CONN_NONE = 0,
    CONN_COLUMN_BASE = 1,
    CONN_BEAM = 2,
    CONN_SPLICE = 3,
    CONN_CORNER = 4,
};

// Slots of a position, in the order the position files and dialogs use.
enum SteelConnSlot : int { SLOT_LEFT = 0, SLOT_RIGHT, SLOT_BOTTOM, SLOT_TOP, SLOT_COUNT };

struct SteelConnEnd {
    int member = 0;        // signed member end
    int node = 0;          // node at that end
    int section = 0;       // cross-section at that end
    int section_kind = 0;  // IQT, STEEL_CONN_DOUBLE_T for I and channel profiles; 0 not steel
    int hinge_class = 0;   // -1 rigid, 1 pinned, 0 other
    double angle_x = 0;    // member rotation + section angle [rad]
    double angle_y = 0;
    double angle_z = 0;
    double section_angle = 0;  // principal-axis angle of the section [rad]
    std::string section_name;  // Windows-1252 bytes, the profile name in the section database
    double sign() const { return member < 0 ? 1.0 : -1.0; }  // x axis times this points away
    int member_nr() const { return member < 0 ? -member : member; }
};

struct SteelConnNode {
    int node = 0;
    int support = 0;
    int count = 0;
    std::array<int, STEEL_CONN_MAX_ENDS> ends{};  // indices into g_steel_conn_ends
};

struct SteelConnEntry {
    int type = CONN_NONE;  // 0: free entry
    std::array<int, SLOT_COUNT> slots{};
    bool operator==(const SteelConnEntry&) const = default;
};

extern std::vector<SteelConnEnd> g_steel_conn_ends;
extern std::vector<SteelConnNode> g_steel_conn_nodes;
extern std::array<double, 3> g_steel_conn_tol;  // beam connection, splice, frame corner [rad]
extern std::array<SteelConnEntry, STEEL_CONN_MAX_POSITIONS> g_steel_conn_positions;

// Test bit that lets aluminium sections take part.
constexpr int TEST_FLAG_ALUMINIUM_CONNECTIONS = 1 << 5;

// Fills the member ends (two per existing member with a length, start first, in member order; a
// member without length, which the calculation's check would remove, has none), the nodes and
// the tolerances (from the document-settings record `list`, degrees). Returns the numbers of the
// nodes that have more member ends than STEEL_CONN_MAX_ENDS; only the first ones are kept there.
std::vector<int> steel_conn_build_ends(const ListRecord& list, int test_flags);

// The text that tells the user which nodes lost member ends; empty when none did.
std::string steel_conn_overfull_text(const std::vector<int>& nodes);

// The index of the member end `signed_end` in g_steel_conn_ends, -1 when there is none.
int steel_conn_find_end(int signed_end);
// The node entry of node number `node`, null when there is none.
const SteelConnNode* steel_conn_node(int node);

// The ends of `node` offered for the first slot of a connection type (bottom; left for splices),
// in the node's end order.
std::vector<int> steel_conn_first_candidates(const SteelConnNode& node, int type);
// For the chosen first end `first` (index), the ends of the node offered for `slot`.
std::vector<int> steel_conn_partners(const SteelConnNode& node, int type, int first, int slot);
// Whether the node is listed on the page of the type.
inline bool steel_conn_node_listed(const SteelConnNode& node, int type) {
    return !steel_conn_first_candidates(node, type).empty();
}

// Whether a stored position of type `type` (1..4) with these slots still fits the model.
bool steel_conn_check(int type, const std::array<int, SLOT_COUNT>& slots);

// The position files of the current position ("~S*.kvx" beside it).
std::vector<std::filesystem::path> steel_conn_position_files();

// Clears the table and enters every stored position file that passes its check, in file-name
// order, while the table has room. Returns the number entered.
int steel_conn_scan_positions();

// Adds a position; returns its index, the index of an equal entry that exists already, or -1
// when the table is full.
int steel_conn_add_position(const SteelConnEntry& entry);
// Frees the entry.
void steel_conn_delete_position(int index);

// A member end as lists show it: the member number in five characters and "a" or "e".
std::string steel_conn_end_text(int signed_end);
// A line of the list of positions: per slot the member end and a tab, six blanks for an empty one.
std::string steel_conn_position_line(const SteelConnEntry& entry);

// A member end to highlight and its colour.
struct SteelConnHighlight {
    int member = 0;  // signed member end
    std::array<float, 3> rgb{};
};
// The colour of a slot's member end in the view: left yellow, right green, bottom and top red.
std::array<float, 3> steel_conn_slot_colour(int slot);
// The highlights of the given entries in their slots' colours.
std::vector<SteelConnHighlight> steel_conn_highlights(const std::vector<int>& entries);

}  // namespace rumo
