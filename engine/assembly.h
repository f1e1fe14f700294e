// Equation numbering and assembly of the system K*u = F shared by the linear, nonlinear and
// dynamic drivers. Every node owns d consecutive equations from its first equation (written by
// the renumbering); the stiffness is a symmetric band of half-bandwidth w (g_calc_header), the
// right-hand sides one column per load case (linear), one (nonlinear) or two (dynamic). Four steps
// add supports, couplings, node loads, and members with their loads; each reads the kind of run
// from g_calc_mode.
//
// The buffers below live for one run: the driver sizes them with calc_buffers_allocate and lets
// go of them with calc_buffers_free (also when the worker ends early). While a job runs only the
// worker touches them.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "engine/band_solver.h"
#include "engine/member_stiffness.h"
#include "engine/member_transfer.h"
#include "engine/zeroed_buffer.h"

namespace rumo {

// The stride of the right-hand sides: 1 nonlinear, 2 dynamic, otherwise the number of load cases.
int calc_rhs_columns();
// The stride of g_rhs as allocated for the run (at least 1).
int calc_rhs_stride();

// Equations per node: the system's DOF count (g_calc_header), 1..6.
int calc_dofs_per_node();
// Gives each chapter its record order where its sort order does not cover every record, so that
// sort positions 1..nrec are valid.
void calc_ensure_sorted(std::initializer_list<int> chapters);

// Sizes every run buffer for the model in the store (nodes, members, g_calc_header's DOFs and
// half-bandwidth, `m` right-hand sides) and zeroes it. A model too large for memory ends the
// worker with a message. Without `band` the band is left out and the assembly fills only the
// right-hand sides and the member buffers (the dynamic run then factorises the stiffness it
// hands to the eigen solver).
void calc_buffers_allocate(int m, bool band = true);
// The stiffness of the linear and the nonlinear run in sparse form. Called once the nodes carry
// their first equations and before calc_buffers_allocate: decides the form by the rule of
// sparse_system.h (calc_sparse_mode()); with the sparse form (true) the run sizes no band and the
// assembly adds the stiffness to the sparse form instead. calc_sparse_release gives it up (the
// driver, however the run ends).
bool calc_sparse_prepare();
bool calc_sparse_active();
void calc_sparse_release();
// Sizes the band of a run sized without one (zeroed), with the same check of the room.
void calc_buffers_add_band();
// Solves the first n right-hand sides of the assembled system as band_solve does (code, place).
// In sparse form the solution is judged as the band judges it; where the sparse form cannot judge
// the system (a coupling that could not be formed, an equation without stiffness, a pivot near a
// mechanism, a solution beyond the limits) or finds no room for its factor, the sparse form is
// given up, the band sized and cleared,
// `assemble_again` assembles the system anew and band_solve decides.
void calc_solve_system(int n, int& code, int& place, const std::function<void()>& assemble_again);
// Whether the last assembly met a coupling it could not form and marked its node singular in
// the band (a run without a band learns it only from here).
bool asm_marked_singular();
// The memory a run may size its band and right-hand sides for, in bytes; 0 or less restores the
// default, the machine's physical memory.
void calc_set_memory_limit(double bytes);
void calc_buffers_free();

// Zeroes the band and the right-hand sides before an assembly.
void calc_clear_system();

// Fills g_eq_table from the nodes' profiles (stored by sort position) after checking that the
// nodes' first equations are a numbering of the system that fits the half-bandwidth; a numbering
// that does not fit ends the worker with a message.
void asm_equation_table();

// Member buffers: the local stiffness (i, k) and the negated local fixed-end force i of
// right-hand side j of the member at sort position s (0-based).
double& member_stiff_at(int s, int i, int k);
// The member's 144 local stiffness entries at once, (i, k) at 12 i + k.
const double* member_stiff_block(int s);
double& member_fef_at(int s, int i, int j);
const Rotation& member_rot_at(int s);
// The global 12x12 stiffness of the coupling at sort position p (0-based) as assembled last;
// nullptr outside the run's buffers. Zero for a coupling that added nothing.
const double* coupling_stiff_at(int p);

int asm_pack_dofs(const double six[6], double* out, const unsigned char active[6]);
int asm_pack_dof_ints(const int six[6], int* out, const unsigned char active[6]);
int asm_unpack_dofs(const double* packed, const unsigned char active[6], double out[6],
                    double fill);
int asm_unpack_dof_ints(const int* packed, const unsigned char active[6], int out[6], int fill);

// Copies the rows x columns block that starts at the 1-based (first_row, first_column) of the
// row-major source into the destination from its first row. Returns 1, or 0 (nothing copied)
// when a dimension is not positive, the block reaches beyond the source or the destination is
// smaller than the block.
int asm_submatrix(const double* src, double* dst, int src_rows, int src_columns, int dst_rows,
                  int dst_columns, int first_row, int first_column, int rows, int columns);

void asm_supports();
void asm_couplings();
// Collective `n` (0 in the linear run).
void asm_node_loads(int n);
// code := 1 when every member was assembled, else the member element's failure code, and place
// := member number * 10 of the last member handled; `why` (optional) says why it failed.
void asm_members(int& code, int& place, int n, MemberFailure* why = nullptr);

// The four steps above in their order for collective `n`, each announced on the status line with
// the run's name and detail text ("Auflager", "Kopplungen", "Knotenlasten", "Stäbe und
// Stablasten"); code, place and why as asm_members.
void asm_system(std::string_view calculation, std::string_view detail, int n, int& code, int& place,
                MemberFailure* why = nullptr);

// Handed the support springs and element matrices in the dynamic run (the eigenvalue solver's
// collecting calls); not called when empty.
constexpr int EIGEN_ADD_ELEMENT = 1;
constexpr int EIGEN_ADD_SPRING = 2;
using EigenCollector = std::function<void(int op, int index, const double* matrix)>;

}  // namespace rumo

// Kind of run being assembled: CALC_LINEAR, CALC_NONLINEAR or CALC_DYNAMIC.
extern int g_calc_mode;
// Three entries per equation: left entries, last equation reached (1-based), entries to the right.
extern std::vector<rumo::EqRow> g_eq_table;
extern rumo::ZeroedBuffer<double> g_band_matrix;  // neq rows of w
extern std::vector<double> g_rhs;                 // neq rows of m
extern std::vector<double> g_calc_scratch;        // the member element's scratch
// For a load-case number, its 1-based right-hand-side column (0: none).
extern std::vector<int> g_lc_index;
constexpr int LC_INDEX_SIZE = 1001;

// Nonlinear run: per equation 1 when the support acts; d entries per coupling (sort order), 1
// when its hinge acts; per member the normal force of the previous iteration and the current one,
// the critical normal force and the axial factor; the load factor of the collective.
struct NlMemberState {
    double n_prev = 0, n = 0, nk = 0, a = 1;
};
extern std::vector<int> g_nl_support_state;
extern std::vector<int> g_nl_coupling_state;
extern std::vector<NlMemberState> g_nl_members;
extern double g_nl_factor;

// Dynamic run: where supports and elements go besides the band.
extern rumo::EigenCollector g_eigen_collect;
