// Products of tall blocks of vectors (many equations, few vectors) on threads of the engine's
// own. The BLAS's threads do not share such products well: packing the tall operand is most of
// the work, and the library packs it on one thread. Here every thread runs the BLAS on its own
// rows. All arrays are row-major.
#pragma once

#include <functional>

namespace rumo {

// Runs share(0) .. share(shares - 1), share 0 on the calling thread and the others on threads of
// their own, and returns when all have ended. Where no thread can be had, the calling thread
// runs the shares left. The BLAS is set to one thread first: threads of its own would contend
// with these.
void run_shares(int shares, const std::function<void(int)>& share);

// Runs rows(r0, r1) over shares of the rows [0, n), as the products below share them.
void for_row_shares(int n, int threads, const std::function<void(size_t, size_t)>& rows);

// C (n x m) = alpha A (n x k) B (k x m) + beta C, the rows of A and C shared among `threads`.
void tall_times_small(int n, int m, int k, double alpha, const double* a, int lda, const double* b,
                      int ldb, double beta, double* c, int ldc, int threads);

// C (k x m) = A^T B with A n x k and B n x m: each thread forms the product of its rows, and the
// parts are summed in a fixed order, so that the same threads give the same bits every run.
void tall_inner(int n, int k, int m, const double* a, int lda, const double* b, int ldb, double* c,
                int ldc, int threads);

// X (n x m) -= A (n x k) C0 (k x m), then C1 (k x m) = A^T diag(w) X of the updated X: one sweep
// over A, whose rows are still in the cache for the second product. The parts are summed as
// tall_inner sums them.
void tall_update_inner(int n, int k, int m, const double* a, int lda, const double* c0, double* x,
                       int ldx, const double* w, double* c1, int threads);

}  // namespace rumo
