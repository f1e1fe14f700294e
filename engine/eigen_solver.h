// The eigenvalue solver of the dynamic calculation: the lowest natural frequencies and mode shapes
// of K phi = omega^2 M phi, with the stiffness K of members, couplings and support springs and a
// lumped, diagonal mass matrix M. It solves by subspace iteration with a generalized Jacobi step
// for the projected matrices, and stores one DynaRecord per mode. Where a solve is costly (a wide
// band) the iteration starts from the Ritz vectors of a block Krylov sequence of K^-1 M, which
// holds the wanted modes nearly converged, so that a few passes confirm them. In the dynamic run K
// is factorised and solved in the run's band by the blocked band factorisation; the solver keeps
// the element matrices it was handed (far smaller than the band) to assemble K - sigma M into the
// same band for its check, so that its memory stays the band plus the subspace. The skyline form
// of the numerical core serves the tests as a second method.
//
// The solver iterates with twice as many vectors as modes are wanted, so that the wanted ones
// converge in a few passes even when many are asked for, reports a solve that did not converge as
// a failure, and after convergence counts the
// eigenvalues below the highest wanted one with a factorisation of K - sigma M (Sturm sequence);
// when that count shows a skipped mode it solves again with a larger subspace. Every shape is
// scaled to a generalized mass of 1 before its participation and effective mass are formed.
//
// Everything runs on the calculation worker through eigen_calc; the dynamic driver sets up,
// the assembly hands in springs and element matrices, the driver adds masses, solves, reads the
// shapes and frees.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/assembly.h"  // EIGEN_ADD_ELEMENT, EIGEN_ADD_SPRING
#include "engine/sparse_ldlt.h"
#include "platform/host/large_memory.h"

namespace rumo {

// Operation codes of eigen_calc besides EIGEN_ADD_ELEMENT (1) and EIGEN_ADD_SPRING (2).
constexpr int EIGEN_SETUP = 0;
constexpr int EIGEN_ADD_MASS = 3;
constexpr int EIGEN_SOLVE = 10;
constexpr int EIGEN_SHAPE = 11;
constexpr int EIGEN_FREE = -1;

// Results of EIGEN_SOLVE besides 0 and the place code node * 100 + DOF * 10 + 2.
constexpr int EIGEN_NO_MASS = 3;
constexpr int EIGEN_ITERATION_FAILED = 4;

// The driver operation.
//   EIGEN_SETUP: a = modes wanted; reads the system record and the nodes, members and couplings
//     (node index = the node's first equation / DOFs per node), sizes the stiffness's profile.
//   EIGEN_ADD_ELEMENT: a = element index (members in sort order, then couplings); values = 12x12
//     global stiffness, row-major, DOFs ux..rz of node 1 then node 2.
//   EIGEN_ADD_SPRING: a = node index; values = 6x6 global spring matrix, row-major.
//   EIGEN_ADD_MASS: a = node index; values[0..2] = masses in x, y, z (on the active
//     translations).
//   EIGEN_SOLVE: filters the masses, solves, writes chapter DYNA; 0, EIGEN_NO_MASS,
//     EIGEN_ITERATION_FAILED or node number * 100 + DOF * 10 + 2 for a stiffness that is not
//     positive definite there.
//   EIGEN_SHAPE: a = node index, b = mode (0-based); values = six doubles out, ux..rz, 0 for
//     inactive DOFs.
//   EIGEN_FREE: releases everything.
// Every operation but EIGEN_SETUP and EIGEN_FREE returns EIGEN_NO_MASS while nothing is set up
// or nothing is left to solve; an index outside the model returns EIGEN_NO_MASS too.
int eigen_calc(int op, int a, int b, double* values);

// Closes the protocol file of the solve that is open, which then replaces its target, and with a
// path starts a new one there (written beside it, never through a link or into a pipe); an empty
// path leaves none open. Returns false when the close or the open failed; eigen_debug_error then
// says why, with the file.
bool eigen_debug_open(const char* path);
const std::string& eigen_debug_error();

// ---------------------------------------------------------------------------------------------
// The numerical core, on plain arrays (0-based). Column j of a skyline matrix has its diagonal at
// maxa[j] and the entry of row j - k at maxa[j] + k, up to maxa[j + 1] - 1; maxa has neq + 1
// entries.

struct Skyline {
    int neq = 0;
    std::vector<int> maxa;
    std::vector<double> a;
    double& at(int row, int col) { return a[static_cast<size_t>(maxa[col] + col - row)]; }
};

// In-place LDL^T. An equation whose diagonal is exactly 0 before its reduction is skipped. A
// pivot <= 1e-15 does not stop the factorisation; the result is the 1-based number of the last
// such equation, 0 if none. `negatives` counts the negative pivots (the Sturm count).
int eigen_ldlt(Skyline& k, int& negatives, std::FILE* protocol = nullptr);

// Solves L D L^T v = v in place with a factorised skyline (a zero pivot gives 0).
void eigen_reduce_back(const Skyline& k, double* v);
// The same for `width` vectors at once, stored equation by equation (vector j of equation i at
// v[i * width + j]): one pass over the matrix serves them all.
void eigen_reduce_back(const Skyline& k, double* v, int width);

// Generalized Jacobi on the symmetric q x q matrices a and b (row-major, changed in place):
// eigenvalues into `values`, eigenvectors by columns into x (row-major q x q), each scaled to
// x^T b x = 1. Returns 0, 1 for a diagonal that is not positive, 2 for a negative discriminant.
int eigen_jacobi(std::vector<double>& a, std::vector<double>& b, int q, std::vector<double>& values,
                 std::vector<double>& x, double tolerance = 1e-6, int max_sweeps = 12);

// Vectors over all equations: hundreds of megabytes on large models, which come on huge pages
// (filling fresh memory page by page cost seconds).
using EigenVectors = std::vector<double, LargeAllocator<double>>;

struct EigenSolution {
    int modes = 0;               // the p lowest modes delivered
    std::vector<double> values;  // omega^2, ascending
    // Mass-normalised, equation by equation: the `modes` values of equation i from i * modes on.
    EigenVectors shapes;
    int passes = 0;        // subspace passes of the last attempt
    int subspace = 0;      // vectors of the last attempt
    int sturm_count = -1;  // eigenvalues found below the check shift (-1: not checked)

    double shape(int mode, int equation) const {
        return shapes[static_cast<size_t>(equation) * static_cast<size_t>(modes) +
                      static_cast<size_t>(mode)];
    }
};

// Passes of one subspace iteration before it gives up.
constexpr int EIGEN_PASS_LIMIT = 40;

// Solves K phi = lambda M phi for the `p` lowest modes (p <= equations with mass). K is
// factorised in place (the skyline form keeps a copy of K meanwhile). Returns 0, the 1-based
// equation of a pivot <= 1e-15 (K not positive definite), or -1 when the iteration failed or did
// not converge within `pass_limit` passes of each subspace it tried.
int eigen_subspace_solve(Skyline& k, const std::vector<double>& mass, int p, EigenSolution& out,
                         std::FILE* protocol = nullptr, int pass_limit = EIGEN_PASS_LIMIT);

// The stiffness as the subspace iteration uses it: factorised once, then solved for blocks of
// vectors. A count of the negative pivots of K - sigma M may take the factor's storage; the next
// solve then factorises K again.
class EigenStiffness {
  public:
    virtual ~EigenStiffness() = default;
    virtual int equations() const = 0;
    // The diagonal of K as assembled.
    virtual std::vector<double> diagonal() const = 0;
    // LDL^T of K, judged as eigen_ldlt judges it: the 1-based number of the last equation with a
    // pivot <= 1e-15 (an equation whose diagonal is exactly 0 left out), 0 if none.
    virtual int factorise(std::FILE* protocol) = 0;
    // Solves K x = v in place for `width` vectors stored equation by equation.
    virtual void solve(double* v, int width) = 0;
    // The number of negative pivots of K - sigma M (M diagonal, `mass`).
    virtual int negatives_below(double sigma, const std::vector<double>& mass) = 0;
    // Entries of the factor a solve goes over per equation and vector (the half band).
    virtual int solve_width() const = 0;
};

// K in a skyline, factorised by eigen_ldlt; keeps a copy of K for the count at a shift.
class EigenSkyline final : public EigenStiffness {
  public:
    explicit EigenSkyline(Skyline& k) : k_(k) {}
    int equations() const override { return k_.neq; }
    std::vector<double> diagonal() const override;
    int factorise(std::FILE* protocol) override;
    void solve(double* v, int width) override;
    int negatives_below(double sigma, const std::vector<double>& mass) override;
    int solve_width() const override;

  private:
    Skyline& k_;
    std::vector<double> original_;
};

// K in the band layout of the band solver (row r at band + r * w, entry (r, c), c >= r, at
// band + r * w + c - r), factorised in blocks by band_factor_all and solved by
// band_solve_factored. The band is the caller's and holds the factor afterwards; `assemble`
// writes K - shift * M into the zeroed band (mass null for a shift of 0) whenever K or a shifted
// K is needed again, so that no second band is kept.
class EigenBand final : public EigenStiffness {
  public:
    using Assemble =
        std::function<void(double* band, double shift, const std::vector<double>* mass)>;
    // Assembles K into the band now.
    EigenBand(int neq, int w, double* band, Assemble assemble);
    // The band already holds the blocked factor of K (band_solve_system factorised it in
    // blocks); `diagonal` is K's diagonal as assembled.
    EigenBand(int neq, int w, double* band, Assemble assemble, std::vector<double> diagonal);
    int equations() const override { return neq_; }
    std::vector<double> diagonal() const override { return diagonal_; }
    int factorise(std::FILE* protocol) override;
    void solve(double* v, int width) override;
    int negatives_below(double sigma, const std::vector<double>& mass) override;
    int solve_width() const override { return w_; }

  private:
    void refactorise();
    int neq_;
    int w_;
    double* band_;
    Assemble assemble_;
    std::vector<double> diagonal_;
    bool factorised_;
};

// K in sparse form, factorised in its own order on `threads` threads. The count at a shift
// factorises K - sigma M in the factor's storage; the next solve then factorises K again.
class EigenSparse final : public EigenStiffness {
  public:
    // `factorised`: k holds the factor of K already.
    EigenSparse(SparseLdlt& k, std::vector<double> diagonal, int threads, bool factorised);
    int equations() const override { return k_.equations(); }
    std::vector<double> diagonal() const override { return diagonal_; }
    // The smallest pivot is judged (the order is the factor's own): its 1-based equation when it
    // is <= 1e-15, else 0.
    int factorise(std::FILE* protocol) override;
    void solve(double* v, int width) override;
    int negatives_below(double sigma, const std::vector<double>& mass) override;
    int solve_width() const override;

  private:
    void factorise_k();
    SparseLdlt& k_;
    std::vector<double> diagonal_;
    int threads_;
    bool factorised_;
};

// eigen_subspace_solve on any form of K.
int eigen_subspace_solve(EigenStiffness& k, const std::vector<double>& mass, int p,
                         EigenSolution& out, std::FILE* protocol = nullptr,
                         int pass_limit = EIGEN_PASS_LIMIT);

// Lends EIGEN_SOLVE the dynamic run's band (the run's neq rows of w doubles) for its
// factorisation, so that the stiffness is held once. With `factorised` the band holds the blocked
// factor of the same stiffness already (band_solve_system factorised it in blocks). The solver
// overwrites the band. Without a loan, or with a band narrower than the elements need, EIGEN_SOLVE
// allocates a band of its own. EIGEN_SETUP and EIGEN_FREE end the loan.
void eigen_lend_band(double* band, int w, bool factorised);

// Where the dynamic run factorises its stiffness in sparse form instead of in the band: -1
// never, 1 wherever the model allows it, 0 (the default) by the rule of sparse_system.h (the
// band's factorisation would take 1e10 multiplications or more, the sparse factor takes less room
// than the band and at most four fifths of its operations).
void eigen_set_sparse(int mode);

// After EIGEN_SETUP: analyses the elements' graph and decides for the sparse form (true) or the
// band (false) of a run whose band has half width `band_w`. With the sparse form the run sizes
// no band, and the solver assembles K from the matrices it is handed.
bool eigen_sparse_prepare(int band_w);

// With the sparse form, after the assembly: factorises K on `threads` threads and solves the
// run's first `nrhs` right-hand sides (equation r's at rhs + r * stride) in place. False, with
// the right-hand sides of no use, where an equation has no stiffness, a pivot is not above
// 1e-15 or has lost 11 digits against its diagonal: the run then solves again in the band, whose
// judgement names the place. The factor serves EIGEN_SOLVE.
bool eigen_sparse_static(double* rhs, int stride, int nrhs, int threads);

// Whether the last EIGEN_SOLVE worked on the sparse form.
bool eigen_solved_sparse();

// What the solve is handed after the mass filter (for the tests that compare it with a dense
// solver): the assembled stiffness as a band (row r at band + r * w, entry (r, c), c >= r, at
// band + r * w + c - r) and the masses. An empty observer is not called.
using EigenObserver =
    std::function<void(int neq, int w, const double* band, const std::vector<double>& mass)>;
void eigen_set_observer(EigenObserver observer);

}  // namespace rumo
