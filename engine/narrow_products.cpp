#include "engine/narrow_products.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RUMO_NARROW_AVX2 1
#endif

namespace rumo {
namespace {

size_t zu(int v) {
    return static_cast<size_t>(v);
}

// Plain loops, where the processor has no AVX2 and FMA.
void minus_plain(int m, int w, int k, const double* a, size_t lda, const double* b, size_t ldb,
                 double* c, size_t ldc) {
    for (int j = 0; j < w; ++j)
        for (int p = 0; p < k; ++p) {
            const double bj = b[zu(p) + zu(j) * ldb];
            const double* ap = a + zu(p) * lda;
            double* cj = c + zu(j) * ldc;
            for (int i = 0; i < m; ++i) cj[i] -= ap[i] * bj;
        }
}

void inner_plain(int k, int w, int m, const double* a, size_t lda, const double* b, size_t ldb,
                 double* c, size_t ldc, bool subtract) {
    for (int j = 0; j < w; ++j)
        for (int q = 0; q < k; ++q) {
            const double* aq = a + zu(q) * lda;
            const double* bj = b + zu(j) * ldb;
            double s = 0;
            for (int i = 0; i < m; ++i) s += aq[i] * bj[i];
            double& out = c[zu(q) + zu(j) * ldc];
            out = subtract ? out - s : s;
        }
}

#ifdef RUMO_NARROW_AVX2

// A tile walks its rows of A across the columns, a stride the processor does not foresee: each
// column's rows four tiles further down are fetched ahead, and the next tile's columns in the
// products with A^T. Fetching ahead never faults, also past the end of A.
constexpr int kAhead = 32;  // rows

[[gnu::target("avx2,fma")]] inline void fetch_ahead(const double* p, size_t doubles) {
    // By address: the place may lie past the end of the array.
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) +
                                               doubles * sizeof(double)),
                 _MM_HINT_T0);
}

// Rows i0.. of C (R = 8 or 4 of them) times NC columns: the sums over all k in registers, then
// taken from C once.
template <int R, int NC>
[[gnu::target("avx2,fma")]] void minus_tile(int k, const double* a, size_t lda, const double* b,
                                             size_t ldb, double* c, size_t ldc) {
    constexpr int V = R / 4;
    __m256d acc[V][NC];
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v)
#pragma GCC unroll 8
        for (int j = 0; j < NC; ++j) acc[v][j] = _mm256_setzero_pd();
    for (int p = 0; p < k; ++p) {
        const double* ap = a + zu(p) * lda;
        fetch_ahead(ap, kAhead);
        __m256d av[V];
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) av[v] = _mm256_loadu_pd(ap + 4 * v);
#pragma GCC unroll 8
        for (int j = 0; j < NC; ++j) {
            const __m256d bj = _mm256_broadcast_sd(b + zu(p) + zu(j) * ldb);
#pragma GCC unroll 8
            for (int v = 0; v < V; ++v) acc[v][j] = _mm256_fmadd_pd(av[v], bj, acc[v][j]);
        }
    }
#pragma GCC unroll 8
    for (int j = 0; j < NC; ++j)
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            double* cj = c + zu(j) * ldc + 4 * v;
            _mm256_storeu_pd(cj, _mm256_sub_pd(_mm256_loadu_pd(cj), acc[v][j]));
        }
}

// Column j of C's rows below the last whole group of four, one by one.
void minus_rows(int r0, int m, int k, const double* a, size_t lda, const double* bj, double* cj) {
    for (int i = r0; i < m; ++i) {
        double s = 0;
        for (int p = 0; p < k; ++p) s += a[zu(i) + zu(p) * lda] * bj[p];
        cj[i] -= s;
    }
}

// Rows i0 .. i0 + R of C, all w columns in blocks of six: A's rows are read from memory for the
// first block and from the cache for the others.
template <int R>
[[gnu::target("avx2,fma")]] void minus_rows_all(int w, int k, const double* a, size_t lda,
                                                 const double* b, size_t ldb, double* c,
                                                 size_t ldc) {
    for (int j0 = 0; j0 < w; j0 += 6) {
        const double* bj = b + zu(j0) * ldb;
        double* cj = c + zu(j0) * ldc;
        switch (w - j0 < 6 ? w - j0 : 6) {
            case 1: minus_tile<R, 1>(k, a, lda, bj, ldb, cj, ldc); break;
            case 2: minus_tile<R, 2>(k, a, lda, bj, ldb, cj, ldc); break;
            case 3: minus_tile<R, 3>(k, a, lda, bj, ldb, cj, ldc); break;
            case 4: minus_tile<R, 4>(k, a, lda, bj, ldb, cj, ldc); break;
            case 5: minus_tile<R, 5>(k, a, lda, bj, ldb, cj, ldc); break;
            default: minus_tile<R, 6>(k, a, lda, bj, ldb, cj, ldc); break;
        }
    }
}

[[gnu::target("avx2,fma")]] void minus_avx2(int m, int w, int k, const double* a, size_t lda,
                                             const double* b, size_t ldb, double* c, size_t ldc) {
    int i = 0;
    for (; i + 8 <= m; i += 8) minus_rows_all<8>(w, k, a + i, lda, b, ldb, c + i, ldc);
    for (; i + 4 <= m; i += 4) minus_rows_all<4>(w, k, a + i, lda, b, ldb, c + i, ldc);
    for (int j = 0; j < w; ++j) minus_rows(i, m, k, a, lda, b + zu(j) * ldb, c + zu(j) * ldc);
}

[[gnu::target("avx2,fma")]] inline double sum4(__m256d v) {
    const __m128d s = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
    return _mm_cvtsd_f64(_mm_add_sd(s, _mm_unpackhi_pd(s, s)));
}

// KA columns of A against NC columns of B: the sums go down the rows in groups of four, the
// rows left over are added one by one.
template <int KA, int NC>
[[gnu::target("avx2,fma")]] void inner_tile(int m, const double* a, size_t lda, const double* b,
                                             size_t ldb, double* c, size_t ldc, bool subtract) {
    __m256d acc[KA][NC];
#pragma GCC unroll 8
    for (int q = 0; q < KA; ++q)
#pragma GCC unroll 8
        for (int j = 0; j < NC; ++j) acc[q][j] = _mm256_setzero_pd();
    int i = 0;
    for (; i + 4 <= m; i += 4) {
#pragma GCC unroll 8
        for (int q = 0; q < KA; ++q)
            fetch_ahead(a, zu(i) + zu(KA + q) * lda);
        __m256d av[KA];
#pragma GCC unroll 8
        for (int q = 0; q < KA; ++q) av[q] = _mm256_loadu_pd(a + zu(i) + zu(q) * lda);
#pragma GCC unroll 8
        for (int j = 0; j < NC; ++j) {
            __m256d bj = _mm256_loadu_pd(b + zu(i) + zu(j) * ldb);
            // One load for all KA products: left to itself the compiler loads it for each.
            __asm__("" : "+x"(bj));
#pragma GCC unroll 8
            for (int q = 0; q < KA; ++q) acc[q][j] = _mm256_fmadd_pd(av[q], bj, acc[q][j]);
        }
    }
    for (int q = 0; q < KA; ++q)
        for (int j = 0; j < NC; ++j) {
            double s = sum4(acc[q][j]);
            for (int r = i; r < m; ++r) s += a[zu(r) + zu(q) * lda] * b[zu(r) + zu(j) * ldb];
            double& out = c[zu(q) + zu(j) * ldc];
            out = subtract ? out - s : s;
        }
}

// Columns q0 .. q0 + KA of A against all w columns of B in blocks of six: A's columns are read
// from memory for the first block and from the cache for the others.
template <int KA>
[[gnu::target("avx2,fma")]] void inner_columns_all(int w, int m, const double* a, size_t lda,
                                                    const double* b, size_t ldb, double* c,
                                                    size_t ldc, bool subtract) {
    for (int j0 = 0; j0 < w; j0 += 6) {
        const double* bj = b + zu(j0) * ldb;
        double* cj = c + zu(j0) * ldc;
        switch (w - j0 < 6 ? w - j0 : 6) {
            case 1: inner_tile<KA, 1>(m, a, lda, bj, ldb, cj, ldc, subtract); break;
            case 2: inner_tile<KA, 2>(m, a, lda, bj, ldb, cj, ldc, subtract); break;
            case 3: inner_tile<KA, 3>(m, a, lda, bj, ldb, cj, ldc, subtract); break;
            case 4: inner_tile<KA, 4>(m, a, lda, bj, ldb, cj, ldc, subtract); break;
            case 5: inner_tile<KA, 5>(m, a, lda, bj, ldb, cj, ldc, subtract); break;
            default: inner_tile<KA, 6>(m, a, lda, bj, ldb, cj, ldc, subtract); break;
        }
    }
}

[[gnu::target("avx2,fma")]] void inner_avx2(int k, int w, int m, const double* a, size_t lda,
                                             const double* b, size_t ldb, double* c, size_t ldc,
                                             bool subtract) {
    int q = 0;
    for (; q + 2 <= k; q += 2)
        inner_columns_all<2>(w, m, a + zu(q) * lda, lda, b, ldb, c + q, ldc, subtract);
    if (q < k) inner_columns_all<1>(w, m, a + zu(q) * lda, lda, b, ldb, c + q, ldc, subtract);
}

bool have_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}

#endif

}  // namespace

void narrow_minus_product(int m, int w, int k, const double* a, int lda, const double* b, int ldb,
                          double* c, int ldc) {
    if (m <= 0 || w <= 0 || k <= 0) return;
#ifdef RUMO_NARROW_AVX2
    if (have_avx2()) {
        minus_avx2(m, w, k, a, zu(lda), b, zu(ldb), c, zu(ldc));
        return;
    }
#endif
    minus_plain(m, w, k, a, zu(lda), b, zu(ldb), c, zu(ldc));
}

void narrow_inner_product(int k, int w, int m, const double* a, int lda, const double* b, int ldb,
                          double* c, int ldc, bool subtract) {
    if (k <= 0 || w <= 0) return;
    if (m < 0) m = 0;
#ifdef RUMO_NARROW_AVX2
    if (have_avx2()) {
        inner_avx2(k, w, m, a, zu(lda), b, zu(ldb), c, zu(ldc), subtract);
        return;
    }
#endif
    inner_plain(k, w, m, a, zu(lda), b, zu(ldb), c, zu(ldc), subtract);
}

}  // namespace rumo
