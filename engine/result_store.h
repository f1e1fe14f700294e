// Storing a solved system as result records, shared by the linear, nonlinear and dynamic drivers:
// one record per object and column (a load case, a collective, an eigenmode or the static
// record), all nodes with all their columns first, then all members, then all couplings, each in
// the objects' sort order, in the free slots of the result chapter from its first record on.
// Nodes get their displacements and support reactions, members their end displacements and end
// forces in member axes, couplings the displacements of both sides of the hinge and the hinge
// forces. What differs between the drivers comes in as rules: the columns, which support DOFs
// act, how an imposed support displacement counts, the coupling hinge stiffness, extra member
// fields and the warning for a large rotation behind a member's start hinge.
//
// Also here: reading the solution of a node from the run buffers, which the drivers' equilibrium
// sums and state checks share with the store.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/member_transfer.h"
#include "store/records.h"

namespace rumo {

// One column of results: the case number written at +4, and where its values come from.
struct ResultColumn {
    int case_nr = 0;
    // Right-hand side whose solution and fixed-end forces the column holds; below 0 the column is
    // eigenmode `mode` (0-based), whose members carry no fixed-end forces.
    int rhs = 0;
    int mode = 0;
};

struct ResultStoreRules {
    int source = RESULT_LINEAR;  // +0 of every record
    int chapter = 0;
    int index_slot = -1;         // res_first slot pointed at an object's first record; -1 sets none
    std::string_view calc_text;  // the calculation's name on the status line
    std::string detail;          // and the detail text beside it
    std::vector<ResultColumn> columns;

    // Factor of a node load in a column, as the assembly applied it; 0 where the load takes no
    // part. A right-hand side's support reactions come from the equilibrium of the node (its
    // loads less the end forces of its members and couplings), which keeps their digits where a
    // settled support's penalty term S*u - S*delta would cancel them; an eigenmode's are S*u.
    std::function<double(const LastRecord& load, const ResultColumn& column)> load_factor;
    // Whether support DOF `dof` (0..5) of the node acts; null: every DOF acts.
    std::function<bool(const KnotRecord& node, int dof)> support_acts;
    // Hinge stiffness of the coupling at sort position p (1-based) with its hinge type (nullptr
    // without one); null: coupling_hinge_springs.
    std::function<std::array<double, 6>(int p, const GeleRecord* hinge)> coupling_springs;
    // A force against the direction of a one-sided hinge DOF is stored as 0.
    bool one_sided_couplings = false;
    // Fills further fields of a member's record from the member at sort position s (0-based) and
    // its twelve end displacements in member axes; null: none.
    std::function<void(int s, const StabRecord& member, const double u[12], ResultRecord& rec)>
        member_fields;
    // Told once about the first rotation above 45 degrees behind a member's start hinge, with
    // the column, member number * 10 + DOF code and the rotation; null: no such check.
    std::function<void(const ResultColumn& column, int place, double rotation)> hinge_warning;
};

// Writes the results of every column into rules.chapter. Returns the index in rules.columns of
// the column with the hinge warning, -1 when there was none.
int result_store(const ResultStoreRules& rules);

// Hinge stiffness of a coupling's six DOFs: 1e10 without a hinge type, else the spring values'
// magnitudes clamped to [1e-10, 1e10].
std::array<double, 6> coupling_hinge_springs(const GeleRecord* hinge);

// The six values of right-hand side `rhs` at the node whose first equation is `e` (inactive
// DOFs 0).
void calc_node_solution(int e, int rhs, double u[6]);
// The first equation of node `nr`, -1 when the node does not exist.
int calc_first_equation(int nr);
// The loads the load index of a node names that act on it.
std::vector<LastRecord> calc_node_loads(const KnotRecord& k);
// The rotation of coordinate system `nr`; false when there is none.
bool calc_kosy_rotation(int nr, Rotation& r);

// Hinge displacements of a coupling from the six displacements of both nodes (global): both
// sides carried to the hinge point (global), and their difference first side minus second side
// (global, or in the coupling's coordinate system when it has one).
struct CouplingMotion {
    double ua[6], ub[6], delta[6];
};
CouplingMotion coupling_motion(const KoppRecord& cp, const double node_a[6],
                               const double node_b[6]);

}  // namespace rumo
