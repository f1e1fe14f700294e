// Products of a tall matrix with a few vectors, as the solves with a factor form them: every entry
// of the tall matrix is used only `w` times, so the BLAS's copy of it into packed panels costs as
// much as the product. These walk it in place. All arrays are column-major.
#pragma once

namespace rumo {

// Vectors up to this many go through the products below in the solves; wider blocks use the BLAS.
inline constexpr int kNarrowWidth = 24;

// C (m x w) -= A (m x k) B (k x w).
void narrow_minus_product(int m, int w, int k, const double* a, int lda, const double* b, int ldb,
                          double* c, int ldc);

// C (k x w) = A^T B, or C -= A^T B with `subtract`, for A m x k and B m x w.
void narrow_inner_product(int k, int w, int m, const double* a, int lda, const double* b, int ldb,
                          double* c, int ldc, bool subtract);

}  // namespace rumo
