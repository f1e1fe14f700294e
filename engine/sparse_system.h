// Where a run factorises its stiffness in sparse form (SparseLdlt) instead of in the band, and
// how an element's matrix enters that form. The linear, the nonlinear and the dynamic runs follow
// the same rule: a large, wide system goes sparse where the sparse factor takes less room than the
// band and clearly less work; everything else stays in the band, whose results and messages are
// the reference. A sparse solution that cannot be judged as the band judges it sends the run back
// to the band.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/sparse_ldlt.h"

namespace rumo {

// The sparse form serves systems whose band factorisation takes at least this many
// multiplications, where the sparse factor takes less room than the band and at most this share
// of its operations. On smaller systems the band is as fast or faster, and its bits are known.
constexpr double SPARSE_MIN_BAND_WORK = 1e10;
constexpr double SPARSE_FLOP_SHARE = 0.8;

// The multiplications of the band factorisation of neq equations with half band w (about
// neq w^2 / 2).
double sparse_band_work(long long neq, int w);

// The form for a system of `nodes` nodes with f equations each, coupled by `pairs` (node indices),
// whose band has half width band_w. `mode`: -1 the band (nullptr), 1 the sparse form wherever the
// model allows it, 0 the rule above. Returns the analysed sparse matrix (values 0), or nullptr for
// the band, also where memory or the graph rules the sparse form out (the band's own check of the
// room then decides).
std::unique_ptr<SparseLdlt> sparse_choose(int mode, int nodes, int f,
                                          const std::vector<std::array<int, 2>>& pairs, int band_w);

// Adds a size x size matrix (row-major) of one node (b < 0 or size == f) or of two nodes (rows
// and columns of node a first, then of node b), f equations per node. A node index below 0 is
// left out, as the band leaves out the equations of a missing node; a matrix of both ends on one
// node folds onto its diagonal block.
void sparse_add_matrix(SparseLdlt& k, const double* m, int size, int f, int a, int b);

// Whether a factor allows the band's verdict on the solution and gives the band's numbers: every
// pivot above `min`, none that lost 11 digits against its diagonal (a system near a mechanism,
// where the verdict depends on the order of elimination), and no equation 12 orders of magnitude
// less stiff than the median one (its solution is rounding, which differs with the order).
bool sparse_pivots_sound(const SparseLdlt& k, double min);

// The form of the linear and the nonlinear run: -1 the band, 1 the sparse form wherever the model
// allows it, 0 (the default) the rule above.
void calc_set_sparse(int mode);
int calc_sparse_mode();
// Whether the last linear or nonlinear run solved (its last system) in sparse form.
bool calc_solved_sparse();
void calc_note_solved_sparse(bool sparse);

}  // namespace rumo
