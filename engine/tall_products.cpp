#include "engine/tall_products.h"

#include <cblas.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/band_solver.h"

namespace rumo {

namespace {

// Rows per thread at least: below this a thread costs more to start than it saves.
constexpr int MIN_ROWS_PER_THREAD = 8192;

int shares_for(int n, int threads) {
    return std::clamp(n / MIN_ROWS_PER_THREAD, 1, std::max(threads, 1));
}

int share_start(int n, int shares, int t) {
    return static_cast<int>(static_cast<long long>(n) * t / shares);
}

}  // namespace

void run_shares(int shares, const std::function<void(int)>& share) {
    blas_set_threads(1);
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(shares));  // no allocation once threads run
    int started = 1;
    try {
        for (; started < shares; ++started) pool.emplace_back(share, started);
    } catch (const std::system_error&) {
        for (int t = started; t < shares; ++t) share(t);
    }
    share(0);
    for (std::thread& t : pool) t.join();
}

void for_row_shares(int n, int threads, const std::function<void(size_t, size_t)>& rows) {
    if (n <= 0) return;
    const int shares = shares_for(n, threads);
    run_shares(shares, [&](int t) {
        const int r0 = share_start(n, shares, t), r1 = share_start(n, shares, t + 1);
        if (r1 > r0) rows(static_cast<size_t>(r0), static_cast<size_t>(r1));
    });
}

void tall_times_small(int n, int m, int k, double alpha, const double* a, int lda, const double* b,
                      int ldb, double beta, double* c, int ldc, int threads) {
    if (n <= 0 || m <= 0) return;
    const int shares = shares_for(n, threads);
    run_shares(shares, [&](int t) {
        const int r0 = share_start(n, shares, t), r1 = share_start(n, shares, t + 1);
        if (r1 > r0)
            cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, r1 - r0, m, k, alpha,
                        a + static_cast<size_t>(r0) * lda, lda, b, ldb, beta,
                        c + static_cast<size_t>(r0) * ldc, ldc);
    });
}

void tall_inner(int n, int k, int m, const double* a, int lda, const double* b, int ldb, double* c,
                int ldc, int threads) {
    if (k <= 0 || m <= 0) return;
    const int shares = shares_for(n, threads);
    const size_t size = static_cast<size_t>(k) * static_cast<size_t>(m);
    std::vector<double> parts(size * static_cast<size_t>(shares - 1));
    run_shares(shares, [&](int t) {
        const int r0 = share_start(n, shares, t), r1 = share_start(n, shares, t + 1);
        double* const out = t == 0 ? nullptr : parts.data() + size * static_cast<size_t>(t - 1);
        if (t == 0)
            cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, k, m, r1 - r0, 1.0, a, lda, b, ldb,
                        0.0, c, ldc);
        else
            cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, k, m, r1 - r0, 1.0,
                        a + static_cast<size_t>(r0) * lda, lda, b + static_cast<size_t>(r0) * ldb,
                        ldb, 0.0, out, m);
    });
    for (int t = 1; t < shares; ++t) {
        const double* const part = parts.data() + size * static_cast<size_t>(t - 1);
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < m; ++j)
                c[static_cast<size_t>(i) * ldc + j] += part[static_cast<size_t>(i) * m + j];
    }
}

void tall_update_inner(int n, int k, int m, const double* a, int lda, const double* c0, double* x,
                       int ldx, const double* w, double* c1, int threads) {
    if (k <= 0 || m <= 0) return;
    if (n <= 0) {
        std::fill_n(c1, static_cast<size_t>(k) * static_cast<size_t>(m), 0.0);
        return;
    }
    // Rows a step: the step's rows of A stay in the cache between its two products.
    constexpr int STEP = 128;
    const int shares = shares_for(n, threads);
    const size_t size = static_cast<size_t>(k) * static_cast<size_t>(m);
    std::vector<double> parts(size * static_cast<size_t>(shares));
    run_shares(shares, [&](int t) {
        const int r0 = share_start(n, shares, t), r1 = share_start(n, shares, t + 1);
        double* const out = parts.data() + size * static_cast<size_t>(t);
        std::vector<double> wx(static_cast<size_t>(STEP) * static_cast<size_t>(m));
        for (int s0 = r0; s0 < r1; s0 += STEP) {
            const int rows = std::min(STEP, r1 - s0);
            const double* const as = a + static_cast<size_t>(s0) * lda;
            double* const xs = x + static_cast<size_t>(s0) * ldx;
            cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, rows, m, k, -1.0, as, lda, c0,
                        m, 1.0, xs, ldx);
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < m; ++j)
                    wx[static_cast<size_t>(i) * m + j] =
                        w[s0 + i] * xs[static_cast<size_t>(i) * ldx + j];
            cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, k, m, rows, 1.0, as, lda,
                        wx.data(), m, s0 == r0 ? 0.0 : 1.0, out, m);
        }
    });
    std::copy_n(parts.data(), size, c1);
    for (int t = 1; t < shares; ++t) {
        const double* const part = parts.data() + size * static_cast<size_t>(t);
        for (size_t i = 0; i < size; ++i) c1[i] += part[i];
    }
}

}  // namespace rumo
