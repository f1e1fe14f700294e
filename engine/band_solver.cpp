#include "engine/band_solver.h"

#include <cblas.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#include "engine/assembly.h"
#include "engine/calc_state.h"
#include "engine/run_messages.h"
#include "platform/host/host.h"
#include "store/chapters.h"

#ifdef RUMO_OPENBLAS
// OpenBLAS ends its worker threads with this (as before a fork); the next threaded call starts
// them again.
extern "C" int blas_thread_shutdown_(void);
#endif

namespace rumo {
namespace {

// One more than the last column (0-based) that row r may hold: its profile, cut at the band and
// the system.
int row_end(const BandSystem& s, int r) {
    return std::min({s.eq[r].last, r + s.w, s.neq});
}

// Row by row: row i is reduced against every earlier row k of its profile, using row k's entries
// as they stand after k's own reduction; each row then holds its row of the eliminated triangle.
bool forward_rows(const BandSystem& s, int nrhs, int& row) {
    const int n = s.neq;
    const int w = s.w;
    double* const a = s.a;
    double* const b = s.b;
    const int m = s.m;
    const long long steps = 2LL * n;
    for (int i = 1; i < n; ++i) {
        run_progress(i + 1, steps);
        const int c = std::clamp(s.eq[i].left, 0, std::min(i, w - 1));
        double* const ai = a + static_cast<size_t>(i) * w;
        double* const bi = nrhs > 0 ? b + static_cast<size_t>(i) * m : nullptr;
        for (int k = i - c; k < i; ++k) {
            const double* const ak = a + static_cast<size_t>(k) * w;
            const double pivot = ak[0];
            if (!(std::fabs(pivot) > BAND_PIVOT_MIN)) {
                row = k;
                return false;
            }
            const double f = ak[i - k] / pivot;
            if (!(std::fabs(f) > BAND_PIVOT_MIN)) continue;
            const int end = std::min(row_end(s, k), i + w);
            // a(i, t) at ai[t - i], a(k, t) at ak[t - k].
            const double* const src = ak + (i - k);
            for (int t = 0; t < end - i; ++t) ai[t] -= f * src[t];
            const double* const bk = nrhs > 0 ? b + static_cast<size_t>(k) * m : nullptr;
            for (int j = 0; j < nrhs; ++j) bi[j] -= f * bk[j];
        }
    }
    return true;
}

// Best of 16, 32, 64 and 128 on half bands of 150, 600 and 1266 (bench_band_solver, BM_BandBlock).
constexpr int DEFAULT_BLOCK = 32;
// On several threads larger products share better: 64 rows took 15 % less time than 32 on a half
// band of 1,266 and 15-20 % less on one of 3,186 (bench_band_solver, bench_linear); 96 and 128
// gained no more.
constexpr int THREADED_BLOCK = 64;
int g_threads = 0;
int g_block = 0;

// Rows per block of the factorisation of a band of half width w.
int block_for(int w);

// x / d, where a zero x stays zero even over a vanishing pivot: entries outside the profile must
// not turn into NaN before the pivot check has had its say.
double over(double x, double d) {
    return x == 0.0 ? 0.0 : x / d;
}

// The blocked factorisation reproduces the row-by-row one when each row ends right after the last
// row that reaches back to it (its fill, as the numbering's profile gives it) and its entries to
// the right say the same. `first` receives each row's first column left of the diagonal.
bool profile_consistent(const BandSystem& s, std::vector<int>& first) {
    const int n = s.neq;
    first.resize(static_cast<size_t>(n));
    std::vector<int> reach(static_cast<size_t>(n), 0);  // last row whose first column is k
    for (int i = 0; i < n; ++i) {
        const int f = i - std::clamp(s.eq[i].left, 0, std::min(i, s.w - 1));
        first[static_cast<size_t>(i)] = f;
        reach[static_cast<size_t>(f)] = std::max(reach[static_cast<size_t>(f)], i);
    }
    int last = 0;  // last row whose first column is at most k
    for (int k = 0; k < n; ++k) {
        last = std::max({last, k, reach[static_cast<size_t>(k)]});
        const int end = row_end(s, k);
        if (end != last + 1 || s.eq[k].right < end - k) return false;
    }
    return true;
}

// Whether band_solve_system factorises in blocks.
bool factorised_in_blocks(const BandSystem& s) {
    std::vector<int> first;
    const int nb = block_for(s.w);
    return s.w > nb && s.neq > nb && profile_consistent(s, first);
}

// The first row after k that reaches back to it; n when none does.
int first_user(const std::vector<int>& first, int k, int w) {
    const int n = static_cast<int>(first.size());
    for (int i = k + 1; i < n && i < k + w; ++i)
        if (first[static_cast<size_t>(i)] <= k) return i;
    return n;
}

// c -= v' t on the upper triangle of the m x m matrix c (row stride ldc); v and t are jb x m with
// row stride ldv. Halved until the diagonal pieces are small, so that most of the work is in few
// large products, which the BLAS threads share well.
void trailing_update(const double* v, const double* t, int m, int jb, double* c, int ldc, int ldv,
                     double* tmp, int small) {
    if (m <= small) {
        cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, m, m, jb, 1.0, v, ldv, t, ldv, 0.0,
                    tmp, m);
        for (int r = 0; r < m; ++r)
            for (int k = r; k < m; ++k)
                c[static_cast<size_t>(r) * ldc + k] -= tmp[static_cast<size_t>(r) * m + k];
        return;
    }
    const int h = m / 2;
    trailing_update(v, t, h, jb, c, ldc, ldv, tmp, small);
    cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, h, m - h, jb, -1.0, v, ldv, t + h, ldv,
                1.0, c + h, ldc);
    trailing_update(v + h, t + h, m - h, jb, c + static_cast<size_t>(h) * ldc + h, ldc, ldv, tmp,
                    small);
}

// y += f x over n entries that do not overlap.
void axpy(double f, const double* __restrict x, double* __restrict y, int n) {
    for (int c = 0; c < n; ++c) y[c] += f * x[c];
}

// y = f x over n entries that do not overlap.
void scaled(const double* __restrict x, double f, double* __restrict y, int n) {
    for (int c = 0; c < n; ++c) y[c] = f * x[c];
}

// Below this half band more threads made the job slower: every product of a block row waits for
// all threads, and the products of narrower bands are too small to pay for that (bench_linear:
// the building of half band 468 took four times as long on the default threads as on one).
constexpr int MIN_THREADED_BAND = 800;

// Threads of the default ("Threads=" 0 or none) at most.
constexpr int DEFAULT_MAX_THREADS = 4;

// From this many right-hand sides on the back substitution runs in blocks as well.
constexpr int MIN_BLOCKED_RHS = 2;

int threads_for(int w) {
    return w >= MIN_THREADED_BAND ? band_threads() : 1;
}

int block_for(int w) {
    if (g_block > 0) return g_block;
    return threads_for(w) > 1 ? THREADED_BLOCK : DEFAULT_BLOCK;
}

// x / d, and 0 over a pivot of exactly 0: such a row takes no further part in the elimination.
double over_or_zero(double x, double d) {
    return d != 0.0 ? x / d : 0.0;
}

// Forward pass in blocks of nb rows: the diagonal block is reduced row by row as before, the rows
// to its right by a triangular solve and the trailing band by matrix products. Returns false
// with `row` set when a pivot that a later row needs vanishes. With ALL every row is reduced,
// whatever its pivot, and a pivot of exactly 0 divides to 0.
template <bool ALL>
bool factor_blocked(const BandSystem& s, int nrhs, const std::vector<int>& first, int nb,
                    int& row) {
    const int n = s.neq;
    const int w = s.w;
    const int ld = w - 1;  // row r, column c of the upper triangle sits at a[r*ld + c]
    double* const a = s.a;
    double* const b = s.b;
    const int m = s.m;
    const long long steps = 2LL * n;
    auto at = [&](int r, int c) -> double& { return a[static_cast<size_t>(r) * ld + c]; };
    auto divide = [](double x, double d) { return ALL ? over_or_zero(x, d) : over(x, d); };

    // Entries outside the profile are ignored by the row-by-row pass; here they must be zero.
    for (int i = 1; i < n; ++i)
        for (int k = std::max(0, i - w + 1); k < first[static_cast<size_t>(i)]; ++k) at(k, i) = 0.0;

    std::vector<double> tri(static_cast<size_t>(nb) * nb);
    std::vector<double> t(static_cast<size_t>(nb) * ld);
    std::vector<double> v(static_cast<size_t>(nb) * ld);
    std::vector<double> tmp(static_cast<size_t>(nb) * nb);
    std::vector<double> bs(static_cast<size_t>(nb) * std::max(nrhs, 1));
    const BlasThreads threads(threads_for(w));
    int stop_at = n, stop_row = -1;

    for (int j = 0; j < n; j += nb) {
        const int jb = std::min(nb, n - j);
        for (int i = j; i < j + jb; ++i) {
            if (!ALL && i == stop_at) {
                row = stop_row;
                return false;
            }
            double* const bi = nrhs > 0 ? b + static_cast<size_t>(i) * m : nullptr;
            for (int k = j; k < i; ++k) {
                const double f = divide(at(k, i), at(k, k));
                if (f == 0.0) continue;
                axpy(-f, &at(k, i), &at(i, i), j + jb - i);
                const double* const bk = nrhs > 0 ? b + static_cast<size_t>(k) * m : nullptr;
                for (int q = 0; q < nrhs; ++q) bi[q] -= f * bk[q];
            }
            // The pivot is final. The row-by-row pass stops at the first row that needs a
            // vanishing pivot, at the lowest such pivot of that row; rows before it do not
            // depend on it (their entries in its row are zero), so the work goes on till then.
            if (!ALL && !(std::fabs(at(i, i)) > BAND_PIVOT_MIN)) {
                const int user = first_user(first, i, w);
                if (user < stop_at) {
                    stop_at = user;
                    stop_row = i;
                }
            }
        }
        const int c0 = j + jb;
        const int m2 = std::min(n, j + jb - 1 + w) - c0;
        if (m2 > 0) {
            for (int k = 0; k < jb; ++k) {
                const double d = at(j + k, j + k);
                for (int i = 0; i < jb; ++i)
                    tri[static_cast<size_t>(k) * jb + i] =
                        i > k ? divide(at(j + k, j + i), d) : 0.0;
            }
            // Row r of the block holds columns up to j + r + w - 1; the rest of its row in t is
            // fill that the solve must see as zero.
            auto in_band = [&](int r) { return std::min(m2, w - jb + r); };
            for (int r = 0; r < jb; ++r) {
                double* const tr = t.data() + static_cast<size_t>(r) * m2;
                const int nr = in_band(r);
                std::copy_n(&at(j + r, c0), nr, tr);
                std::fill(tr + nr, tr + m2, 0.0);
            }
            cblas_dtrsm(CblasRowMajor, CblasLeft, CblasUpper, CblasTrans, CblasUnit, jb, m2, 1.0,
                        tri.data(), jb, t.data(), m2);
            bool positive = true;
            for (int r = 0; r < jb; ++r) positive = positive && at(j + r, j + r) > 0.0;
            for (int r = 0; r < jb; ++r) {
                const double d = at(j + r, j + r);
                const double* const tr = t.data() + static_cast<size_t>(r) * m2;
                double* const vr = v.data() + static_cast<size_t>(r) * m2;
                std::copy_n(tr, in_band(r), &at(j + r, c0));
                // With positive pivots the update is the symmetric product x'x, x = t / sqrt(d).
                const double scale = positive ? 1.0 / std::sqrt(d) : 0.0;
                if (positive)
                    scaled(tr, scale, vr, m2);
                else
                    for (int c = 0; c < m2; ++c) vr[c] = divide(tr[c], d);
                if (positive)
                    for (int q = 0; q < nrhs; ++q)
                        bs[static_cast<size_t>(r) * nrhs + q] =
                            b[static_cast<size_t>(j + r) * m + q] * scale;
            }
            // Trailing band, upper triangle only: the square view's lower half aliases other rows.
            if (positive) {
                cblas_dsyrk(CblasRowMajor, CblasUpper, CblasTrans, m2, jb, -1.0, v.data(), m2, 1.0,
                            &at(c0, c0), ld);
                if (nrhs > 0)
                    cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, m2, nrhs, jb, -1.0,
                                v.data(), m2, bs.data(), nrhs, 1.0, b + static_cast<size_t>(c0) * m,
                                m);
            } else {
                trailing_update(v.data(), t.data(), m2, jb, &at(c0, c0), ld, m2, tmp.data(), nb);
                if (nrhs > 0)
                    cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, m2, nrhs, jb, -1.0,
                                v.data(), m2, b + static_cast<size_t>(j) * m, m, 1.0,
                                b + static_cast<size_t>(c0) * m, m);
            }
        }
        run_progress(j + jb, steps);
    }
    return true;
}

// Row by row from the last: each unknown from its row of the triangle and those below it.
bool back_rows(const BandSystem& s, int nrhs, int& row) {
    const int n = s.neq;
    const int w = s.w;
    const double* const a = s.a;
    double* const b = s.b;
    const int m = s.m;
    const long long steps = 2LL * n;
    for (int r = n - 1; r >= 0; --r) {
        run_progress(2LL * n - r, steps);
        const double* const ar = a + static_cast<size_t>(r) * w;
        const double pivot = ar[0];
        if (!(pivot > BAND_PIVOT_MIN)) {
            row = r;
            return false;
        }
        double* const br = b + static_cast<size_t>(r) * m;
        for (int j = 0; j < nrhs; ++j) br[j] /= pivot;
        const int reach = std::min(s.eq[r].right, row_end(s, r) - r);
        for (int t = 1; t < reach; ++t) {
            const double f = ar[t] / pivot;
            if (!(std::fabs(f) > BAND_PIVOT_MIN)) continue;
            const double* const bt = b + static_cast<size_t>(r + t) * m;
            for (int j = 0; j < nrhs; ++j) br[j] -= f * bt[j];
        }
    }
    return true;
}

// Pivots for the back substitution after the blocked factorisation: one that is not positive is
// refused, the last one first, as the row-by-row pass meets them.
bool back_pivots(const BandSystem& s, int& row) {
    for (int r = s.neq - 1; r >= 0; --r) {
        if (!(s.a[static_cast<size_t>(r) * s.w] > BAND_PIVOT_MIN)) {
            row = r;
            return false;
        }
    }
    return true;
}

// Back substitution of one right-hand side after the blocked factorisation: each unknown from
// the dot product of its band row with the unknowns below it. Entries of the band outside the
// profile are zero there.
bool back_single(const BandSystem& s, int& row) {
    if (!back_pivots(s, row)) return false;
    const int n = s.neq;
    const int w = s.w;
    const int m = s.m;
    double* const b = s.b;
    for (int r = n - 1; r >= 0; --r) {
        if (r % 4096 == 0) run_progress(2LL * n - r, 2LL * n);
        const double* const ar = s.a + static_cast<size_t>(r) * w;
        const int reach = std::min(w, n - r);
        double* const br = b + static_cast<size_t>(r) * m;
        const double sum = reach > 1 ? cblas_ddot(reach - 1, ar + 1, 1, br + m, m) : 0.0;
        *br = (*br - sum) / ar[0];
    }
    return true;
}

// Back substitution in blocks of nb rows from the last: the rows beyond a block enter by one
// matrix product for all right-hand sides, the block itself row by row. A pivot that is not
// positive is refused, the last one first, as the row-by-row pass meets them.
bool back_blocked(const BandSystem& s, int nrhs, int nb, int& row) {
    const int n = s.neq;
    const int w = s.w;
    const int ld = w - 1;
    const double* const a = s.a;
    double* const b = s.b;
    const int m = s.m;
    auto at = [&](int r, int c) -> const double& { return a[static_cast<size_t>(r) * ld + c]; };
    if (!back_pivots(s, row)) return false;
    std::vector<double> v(static_cast<size_t>(nb) * ld);
    for (int j = (n - 1) / nb * nb; j >= 0; j -= nb) {
        const int jb = std::min(nb, n - j);
        const int c0 = j + jb;
        const int m2 = std::min(n, j + jb - 1 + w) - c0;
        for (int r = j; r < c0; ++r) {
            const double d = at(r, r);
            for (int q = 0; q < nrhs; ++q) b[static_cast<size_t>(r) * m + q] /= d;
        }
        if (m2 > 0) {
            for (int r = 0; r < jb; ++r) {
                double* const vr = v.data() + static_cast<size_t>(r) * m2;
                const int nr = std::min(m2, w - jb + r);
                scaled(&at(j + r, c0), 1.0 / at(j + r, j + r), vr, nr);
                std::fill(vr + nr, vr + m2, 0.0);
            }
            cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, jb, nrhs, m2, -1.0, v.data(), m2,
                        b + static_cast<size_t>(c0) * m, m, 1.0, b + static_cast<size_t>(j) * m, m);
        }
        for (int r = c0 - 1; r >= j; --r) {
            double* const br = b + static_cast<size_t>(r) * m;
            for (int t = r + 1; t < c0; ++t) {
                const double f = at(r, t) / at(r, r);
                const double* const bt = b + static_cast<size_t>(t) * m;
                for (int q = 0; q < nrhs; ++q) br[q] -= f * bt[q];
            }
        }
        run_progress(2LL * n - j, 2LL * n);
    }
    return true;
}

// Row by row for bands no wider than a block: every row reduced, a zero pivot divides to zero.
void factor_rows_all(const BandSystem& s) {
    const int n = s.neq;
    const int w = s.w;
    double* const a = s.a;
    for (int i = 1; i < n; ++i) {
        double* const ai = a + static_cast<size_t>(i) * w;
        for (int k = std::max(0, i - w + 1); k < i; ++k) {
            const double* const ak = a + static_cast<size_t>(k) * w;
            const double f = over_or_zero(ak[i - k], ak[0]);
            if (f == 0.0) continue;
            const int end = std::min(n, k + w);
            const double* const src = ak + (i - k);
            for (int t = 0; t < end - i; ++t) ai[t] -= f * src[t];
        }
        if (i % 4096 == 0) run_progress(i, n);
    }
}

// Rows per block of the solves with a factorised band (bench_eigen).
constexpr int SOLVE_BLOCK = 64;

}  // namespace

BlasThreads::BlasThreads(int n) : threads_(std::max(n, 1)) {
    if (threads_ > 1) blas_set_threads(threads_);
}

BlasThreads::~BlasThreads() {
    if (threads_ > 1) blas_rest();
}

void band_factor_all(const BandSystem& s) {
    const int n = s.neq;
    const int w = s.w;
    if (n <= 0 || w <= 0) return;
    const int nb = block_for(w);
    if (w > nb && n > nb) {
        std::vector<int> first(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) first[static_cast<size_t>(i)] = std::max(0, i - w + 1);
        int row = 0;
        BandSystem f = s;
        f.b = nullptr;
        factor_blocked<true>(f, 0, first, nb, row);
    } else {
        factor_rows_all(s);
    }
}

namespace {

// A barrier whose threads spin while they wait: a block's wait is a few microseconds, and waking
// a sleeping thread costs more than that (on virtual machines, tens of microseconds).
class SpinBarrier {
  public:
    explicit SpinBarrier(int threads) : threads_(threads) {}
    void arrive_and_wait() {
        const unsigned phase = phase_.load(std::memory_order_acquire);
        if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == threads_) {
            arrived_.store(0, std::memory_order_relaxed);
            phase_.store(phase + 1, std::memory_order_release);
            return;
        }
        for (int spins = 0; phase_.load(std::memory_order_acquire) == phase; ++spins)
            if (spins >= SPINS_BEFORE_YIELD) std::this_thread::yield();
    }

  private:
    static constexpr int SPINS_BEFORE_YIELD = 1 << 14;
    const int threads_;
    std::atomic<int> arrived_{0};
    std::atomic<unsigned> phase_{0};
};

// The solve of band_solve_factored on `threads` threads that walk the blocks of rows together:
// the calling thread (share 0) solves each block's triangle, and the products of the block row
// with the band beyond it are shared by columns of the band, so that each part of the band is
// read by one thread only. Two barriers a block keep the threads in step.
class FactoredSolve {
  public:
    FactoredSolve(const BandSystem& s, int width, int threads)
        : s_(s),
          width_(width),
          threads_(threads),
          ld_(s.w - 1),
          nb_(std::min(SOLVE_BLOCK, s.w - 1)),
          partials_(threads > 1 ? static_cast<size_t>(threads) * nb_ * width : 0),
          edges_(static_cast<size_t>(threads) * nb_ * nb_),
          sync_(threads) {
        // Nothing is allocated on the way: a share that threw would leave the others waiting.
        tri_.reserve(static_cast<size_t>(nb_) * nb_);
    }

    // Share t's part of the whole solve.
    void run(int t) {
        const int n = s_.neq, w = s_.w;
        double* const edge = edges_.data() + static_cast<size_t>(t) * nb_ * nb_;
        // The factor is U' D^-1 U with U the band as it stands (D its diagonal): forward U' z = b
        // and y = D z, back U x = y. Both read U straight from the band.
        for (int j = 0; j < n; j += nb_) {
            const int jb = std::min(nb_, n - j);
            const int m2 = std::min(n, j + jb - 1 + w) - (j + jb);
            if (t == 0) diagonal_solve(j, jb, CblasTrans);
            wait();
            if (m2 > 0) forward_share(t, j, jb, m2, edge);
            wait();
            if (t == 0)
                for (int r = j; r < j + jb; ++r) {
                    const double d = pivot(r);
                    for (int q = 0; q < width_; ++q) rhs(r)[q] *= d;
                }
        }
        wait();
        for (int j = (n - 1) / nb_ * nb_; j >= 0; j -= nb_) {
            const int jb = std::min(nb_, n - j);
            const int m2 = std::min(n, j + jb - 1 + w) - (j + jb);
            if (m2 > 0) back_share(t, j, jb, m2, edge);
            wait();
            if (t == 0) {
                gather(j, jb, m2);
                diagonal_solve(j, jb, CblasNoTrans);
            }
            wait();
        }
    }

  private:
    double* rhs(int r) const { return s_.b + static_cast<size_t>(r) * s_.m; }
    double pivot(int r) const { return s_.a[static_cast<size_t>(r) * s_.w]; }
    const double* at(int r, int c) const { return s_.a + static_cast<size_t>(r) * ld_ + c; }
    void wait() {
        if (threads_ > 1) sync_.arrive_and_wait();
    }

    // The columns [begin, end) of the block row beyond its triangle that share t takes: the
    // first `rect` columns lie in every row's band and are split evenly; the `tail` beyond them
    // (row r reaches rect + r of them) goes to the last share.
    struct Columns {
        int begin, end;
        bool tail;
    };
    Columns share_columns(int t, int rect) const {
        return {static_cast<int>(static_cast<long long>(rect) * t / threads_),
                static_cast<int>(static_cast<long long>(rect) * (t + 1) / threads_),
                t == threads_ - 1};
    }

    // The tail as a full jb x tail block, zeros where the rows do not reach (the band's square
    // view holds the next rows' entries there).
    void copy_tail(int j, int jb, int c, int tail, double* edge) const {
        for (int r = 0; r < jb; ++r) {
            double* const er = edge + static_cast<size_t>(r) * tail;
            const int nr = std::clamp(r, 0, tail);
            std::copy_n(at(j + r, c), nr, er);
            std::fill(er + nr, er + tail, 0.0);
        }
    }

    // Forward: the block's solved rows x reduce the rows after it, y -= U(j.., c)' x.
    void forward_share(int t, int j, int jb, int m2, double* edge) {
        const int w = s_.w, m = s_.m, c0 = j + jb;
        const int rect = std::min(m2, w - jb), tail = m2 - rect;
        const Columns cols = share_columns(t, rect);
        if (cols.end > cols.begin)
            cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, cols.end - cols.begin, width_, jb,
                        -1.0, at(j, c0 + cols.begin), ld_, rhs(j), m, 1.0, rhs(c0 + cols.begin), m);
        if (cols.tail && tail > 0) {
            copy_tail(j, jb, c0 + rect, tail, edge);
            cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, tail, width_, jb, -1.0, edge, tail,
                        rhs(j), m, 1.0, rhs(c0 + rect), m);
        }
    }

    // Back: the rows after the block, solved, reduce its rows, x(j..) -= U(j.., c) x(c). One
    // thread updates the block in place; several each form their part, and share 0 sums them.
    void back_share(int t, int j, int jb, int m2, double* edge) {
        const int w = s_.w, m = s_.m, c0 = j + jb;
        const int rect = std::min(m2, w - jb), tail = m2 - rect;
        const Columns cols = share_columns(t, rect);
        double* out = rhs(j);
        int ldo = m;
        double alpha = -1.0, beta = 1.0;
        if (threads_ > 1) {
            out = partials_.data() + static_cast<size_t>(t) * nb_ * width_;
            ldo = width_;
            alpha = 1.0;
            beta = 0.0;
            std::fill_n(out, static_cast<size_t>(jb) * width_, 0.0);
        }
        if (cols.end > cols.begin)
            cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, jb, width_,
                        cols.end - cols.begin, alpha, at(j, c0 + cols.begin), ld_,
                        rhs(c0 + cols.begin), m, beta, out, ldo);
        if (cols.tail && tail > 0) {
            copy_tail(j, jb, c0 + rect, tail, edge);
            cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, jb, width_, tail, alpha, edge,
                        tail, rhs(c0 + rect), m, 1.0, out, ldo);
        }
    }

    // The shares' parts of the back reduction, summed in order into the block's rows.
    void gather(int j, int jb, int m2) {
        if (threads_ == 1 || m2 <= 0) return;
        for (int t = 0; t < threads_; ++t) {
            const double* const part = partials_.data() + static_cast<size_t>(t) * nb_ * width_;
            for (int r = 0; r < jb; ++r)
                for (int q = 0; q < width_; ++q)
                    rhs(j + r)[q] -= part[static_cast<size_t>(r) * width_ + q];
        }
    }

    // The block's rows solved with its triangle of U (transposed in the forward pass).
    void diagonal_solve(int j, int jb, CBLAS_TRANSPOSE trans) {
        const double* tri = nullptr;
        int ldt = 0;
        triangle(j, jb, tri, ldt);
        cblas_dtrsm(CblasRowMajor, CblasLeft, CblasUpper, trans, CblasNonUnit, jb, width_, 1.0, tri,
                    ldt, rhs(j), s_.m);
    }

    // The block's triangle of U; with a zero pivot a copy in which that row is the unit row, and
    // its unknown set to 0 beforehand: the equation takes no part.
    void triangle(int j, int jb, const double*& t, int& ldt) {
        bool zero = false;
        for (int r = j; r < j + jb; ++r) zero = zero || pivot(r) == 0.0;
        if (!zero) {
            t = at(j, j);
            ldt = ld_;
            return;
        }
        tri_.assign(static_cast<size_t>(jb) * jb, 0.0);
        for (int r = 0; r < jb; ++r) {
            double* const tr = tri_.data() + static_cast<size_t>(r) * jb;
            if (pivot(j + r) == 0.0) {
                tr[r] = 1.0;
                std::fill_n(rhs(j + r), width_, 0.0);
                for (int k = 0; k < r; ++k) tri_[static_cast<size_t>(k) * jb + r] = 0.0;
            } else {
                std::copy_n(at(j + r, j + r), jb - r, tr + r);
            }
        }
        t = tri_.data();
        ldt = jb;
    }

    const BandSystem& s_;
    const int width_, threads_, ld_, nb_;
    std::vector<double> partials_, edges_, tri_;
    SpinBarrier sync_;
};

}  // namespace

void band_solve_factored(const BandSystem& s, int width) {
    const int n = s.neq;
    const int w = s.w;
    if (n <= 0 || w <= 0 || width <= 0) return;
    if (w == 1) {
        for (int r = 0; r < n; ++r) {
            double* const v = s.b + static_cast<size_t>(r) * s.m;
            for (int q = 0; q < width; ++q) v[q] = over_or_zero(v[q], s.a[r]);
        }
        return;
    }
    const int threads = threads_for(w);
    if (threads <= 1) {
        FactoredSolve(s, width, 1).run(0);
        return;
    }
    // The threads wait until all of them have started: where one cannot be had, the others are
    // sent home and the calling thread solves alone (a barrier needs every share).
    blas_set_threads(1);
    FactoredSolve solve(s, width, threads);
    std::atomic<int> go{0};  // 1 run, -1 stop
    auto share = [&](int t) {
        go.wait(0);
        if (go.load() == 1) solve.run(t);
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads));  // no allocation once threads run
    try {
        for (int t = 1; t < threads; ++t) pool.emplace_back(share, t);
    } catch (const std::system_error&) {
        go = -1;
        go.notify_all();
        for (std::thread& t : pool) t.join();
        FactoredSolve(s, width, 1).run(0);
        return;
    }
    go = 1;
    go.notify_all();
    solve.run(0);
    for (std::thread& t : pool) t.join();
}

void band_set_threads(int n) {
    g_threads = n;
}

int band_threads() {
    if (g_threads > 0) return g_threads;
    // The processors this program may run on that are idle now, at most a few. Every product of
    // a block row waits for all its threads, so a thread that has to share its processor holds
    // up the others: on a machine busy with other work one thread is faster than several.
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    int n = cores;
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
#endif
    double load = 0;
    if (getloadavg(&load, 1) == 1 && std::isfinite(load))
        n = std::min(n, cores - static_cast<int>(std::lround(load)) + 1);
    return std::clamp(n, 1, DEFAULT_MAX_THREADS);
}

void blas_set_threads(int n) {
#ifdef RUMO_OPENBLAS
    openblas_set_num_threads(std::max(n, 1));
#else
    (void)n;
#endif
}

void blas_rest() {
#ifdef RUMO_OPENBLAS
    openblas_set_num_threads(1);
    // The library's workers spin for a while after each call and from the moment it is loaded;
    // ended here, they are started again by the next product that asks for threads.
    blas_thread_shutdown_();
#endif
}

const char* blas_kernels() {
#ifdef RUMO_OPENBLAS
    const char* name = openblas_get_corename();
    return name != nullptr ? name : "";
#else
    return "";
#endif
}

namespace {
// From the start of the program the BLAS runs on the calling thread alone.
[[maybe_unused]] const bool g_blas_resting = (blas_rest(), true);
}  // namespace

void band_set_block(int nb) {
    g_block = nb;
}

int band_block() {
    return g_block > 0 ? g_block : DEFAULT_BLOCK;
}

std::vector<EqRow> band_full_profile(int neq, int w) {
    std::vector<EqRow> eq(static_cast<size_t>(std::max(neq, 0)));
    for (int r = 0; r < neq; ++r) {
        EqRow& e = eq[static_cast<size_t>(r)];
        e.left = std::min(r, w - 1);
        e.last = std::min(neq, r + w);
        e.right = e.last - r;
    }
    return eq;
}

int band_solve_system(const BandSystem& s, int nrhs, int& row) {
    nrhs = std::clamp(nrhs, 0, s.m);

    std::vector<int> first;
    const int nb = block_for(s.w);
    const bool blocked = factorised_in_blocks(s);
    if (blocked) profile_consistent(s, first);
    if (blocked) {
        if (!factor_blocked<false>(s, nrhs, first, nb, row)) return BAND_SINGULAR;
    } else {
        if (!forward_rows(s, nrhs, row)) return BAND_SINGULAR;
    }
    if (blocked && nrhs >= MIN_BLOCKED_RHS) {
        if (!back_blocked(s, nrhs, nb, row)) return BAND_SINGULAR;
    } else if (blocked && nrhs == 1) {
        if (!back_single(s, row)) return BAND_SINGULAR;
    } else {
        if (!back_rows(s, nrhs, row)) return BAND_SINGULAR;
    }
    return band_solution_in_limits(s, nrhs, row) ? BAND_SOLVED : BAND_SINGULAR;
}

bool band_solution_in_limits(const BandSystem& s, int nrhs, int& row) {
    nrhs = std::clamp(nrhs, 0, s.m);
    // Rotation equations are the last sys_type equations of a node.
    for (int r = 0; r < s.neq; ++r) {
        const bool rotation = (r % s.d) >= s.d - s.sys_type;
        const double limit = rotation ? BAND_MAX_ROTATION : BAND_MAX_TRANSLATION;
        const double* const br = s.b + static_cast<size_t>(r) * s.m;
        for (int j = 0; j < nrhs; ++j) {
            if (!(std::fabs(br[j]) <= limit)) {
                row = r;
                return false;
            }
        }
    }
    return true;
}

namespace {

BandSystem calc_system() {
    BandSystem s;
    s.d = std::clamp<int>(g_calc_header.ndof, 1, 6);
    s.sys_type = g_calc_header.sys_type;
    s.neq = static_cast<int>(g_eq_table.size());
    s.w = g_calc_header.half_band;
    s.m = calc_rhs_stride();
    s.a = g_band_matrix.data();
    s.b = g_rhs.data();
    s.eq = g_eq_table.data();
    return s;
}

}  // namespace

bool band_run_solution_in_limits(int n) {
    int row = 0;
    return band_solution_in_limits(calc_system(), n, row);
}

bool band_solve_factors_in_blocks() {
    const BandSystem s = calc_system();
    return s.eq != nullptr && g_band_matrix.size() >= static_cast<size_t>(s.neq) * s.w &&
           factorised_in_blocks(s);
}

void band_solve(int n, int& code, int& place) {
    const BandSystem s = calc_system();
    code = BAND_SINGULAR;
    if (s.w <= 0 || g_band_matrix.size() < static_cast<size_t>(s.neq) * s.w ||
        g_rhs.size() < static_cast<size_t>(s.neq) * std::max(s.m, 1)) {
        band_singular_place(0, place);
        return;
    }
    band_threads_from_setting();
    int row = 0;
    code = band_solve_system(s, n, row);
    if (code != BAND_SOLVED) band_singular_place(row, place);
}

void band_threads_from_setting() {
    const std::vector<int> threads = host_get_ints("getp/Threads");
    band_set_threads(threads.empty() ? 0 : threads.front());
}

void band_singular_place(int r, int& place) {
    const int d = std::clamp<int>(g_calc_header.ndof, 1, 6);
    const int base = d * (r / d);
    const int j = r % d;
    int dof = j + 1;
    if (g_calc_header.sys_type == 1) dof = 2 * j + 1;
    if (g_calc_header.sys_type == 2) dof = j + 3;
    const int n = dbm_nrec(CHAP_KNOT);
    for (int p = 1; p <= n; ++p) {
        KnotRecord k;
        if (dbm_sget(CHAP_KNOT, p, &k) > 0 && k.mark == base) {
            place = k.nr * 10 + dof;
            return;
        }
    }
}

}  // namespace rumo
