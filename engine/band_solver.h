// The solver of the assembled system K*u = F: Gaussian elimination without pivoting on the upper
// half of a symmetric band, row by row inside each row's profile, for all right-hand sides in one
// pass, followed by a judgement of the solution. A pivot that vanishes, a negative pivot in the
// back substitution, a translation above 1e6 m, a rotation above 45 degrees or any value that is
// not a finite number marks the system as singular; the equation where it showed is turned into
// a node number and degree of freedom for the user.
#pragma once

#include <vector>

namespace rumo {

// The profile of one band row (one entry of the equation table).
struct EqRow {
    int left = 0;   // band entries to the left of the diagonal
    int last = 0;   // 1-based number of the last equation the row reaches
    int right = 0;  // entries from the diagonal to the end of the row, diagonal included
};

constexpr int BAND_SOLVED = 1;
constexpr int BAND_SINGULAR = 3;

// Limits of the solution check.
constexpr double BAND_PIVOT_MIN = 1e-150;
constexpr double BAND_MAX_TRANSLATION = 1e6;
constexpr double BAND_MAX_ROTATION = 0.7853981633974483;  // pi/4

// One band system, all arrays owned by the caller. Element (r, k) of the upper triangle, k >= r,
// is a[r*w + k - r]; right-hand side j of row r is b[r*m + j].
struct BandSystem {
    int neq = 0;
    int w = 0;  // half-bandwidth, diagonal included
    double* a = nullptr;
    double* b = nullptr;
    int m = 1;  // stride of the right-hand sides
    const EqRow* eq = nullptr;
    int d = 3;         // equations per node
    int sys_type = 3;  // 1 plane frame, 2 grillage, 3 space frame
};

// Solves the first `nrhs` right-hand sides in place (displacements replace them; the band holds
// the factorised upper triangle). Returns BAND_SOLVED, or BAND_SINGULAR with the 0-based
// equation concerned in `row`; the arrays are then partly reduced and of no further use. Reports
// progress per row in both passes (2*neq steps), where a pending cancel request ends the worker.
// Profiles that reach outside the band or the system are cut at its edge.
int band_solve_system(const BandSystem& s, int nrhs, int& row);

// Threads of the BLAS products of the blocked factorisation, of the solves with its factor and of
// the eigen solver's products over all equations; 0 or less restores the default: the processors
// the program may run on that are idle when a factorisation starts (by the load average), at most
// four. Narrow bands, where threads do not pay, run on one. One thread gives the same bits every
// run.
void band_set_threads(int n);
int band_threads();
// band_set_threads from the setting "Threads" (none: the default).
void band_threads_from_setting();

// Threads of the BLAS library for the products that follow; BlasThreads sets them for a scope.
void blas_set_threads(int n);
// Back to one thread, and the library's idle workers ended (they spin while they wait). The
// engine rests the BLAS so when the program starts.
void blas_rest();
// The name of the kernels the BLAS runs ("" where the library does not tell).
const char* blas_kernels();

// Runs the BLAS products that follow on n threads, and on one again when it goes out of scope:
// outside a factorisation that asks for them the BLAS threads rest.
class BlasThreads {
  public:
    explicit BlasThreads(int n);
    ~BlasThreads();
    BlasThreads(const BlasThreads&) = delete;
    BlasThreads& operator=(const BlasThreads&) = delete;

  private:
    int threads_;
};

// The judgement of a solution (s.b, the first nrhs columns; s.a is not read): false with `row`
// at the first equation whose translation or rotation is beyond its limit or not a finite number.
bool band_solution_in_limits(const BandSystem& s, int nrhs, int& row);

// LDL^T of the band in place for the eigenvalue solver: every row is reduced whatever its pivot
// (nothing is judged here), and a pivot of exactly 0 divides to 0, so that its equation takes no
// further part. The band then holds the factor as band_solve_system leaves it. s.b is not used.
void band_factor_all(const BandSystem& s);

// Solves `width` right-hand sides (s.b, row r at r * s.m) in place with a band factorised by
// band_factor_all or band_solve_system; an equation with a pivot of 0 gets 0.
void band_solve_factored(const BandSystem& s, int width);

// Rows per block of the blocked factorisation; 0 or less restores the default (the value
// band_block gives, and twice as many rows where the factorisation runs on several threads). Bands
// no wider than a block are solved row by row.
void band_set_block(int nb);
int band_block();

// The equation table of a plain band: every row reaches w - 1 entries each side, cut at the
// edges of the system.
std::vector<EqRow> band_full_profile(int neq, int w);

// On the calculation's band (g_band_matrix, g_rhs, g_eq_table, g_calc_header): code
// BAND_SOLVED, or BAND_SINGULAR with `place` = node number * 10 + DOF code of the equation
// concerned. Callers pass the number of right-hand sides of the run.
void band_solve(int n, int& code, int& place);

// band_solution_in_limits on the calculation's first n right-hand sides, for a solution found
// without the band.
bool band_run_solution_in_limits(int n);

// Whether band_solve factorises the calculation's band in blocks: afterwards the band then holds
// the factor of the whole band (zero outside the profile), which band_solve_factored can use.
bool band_solve_factors_in_blocks();

// place := node number * 10 + DOF code (1 ux .. 6 rz) of equation r (0-based), for the first node
// in sort order whose first equation is that of r; unchanged when there is none.
void band_singular_place(int r, int& place);

}  // namespace rumo
