#include "engine/sparse_ldlt.h"

#include <cblas.h>
#include <metis.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <queue>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "engine/band_solver.h"
#include "engine/narrow_products.h"
#include "engine/tall_products.h"

namespace rumo {
namespace {

size_t sz(long long v) {
    return static_cast<size_t>(v);
}

// Two stacks of update blocks at the ends of a range of doubles, growing towards each other. A
// block given back keeps its room until the blocks above it are given back too. Without a range
// (base null, a length beyond any need) it only counts: `most` is then the room the same steps
// need.
struct TwoStacks {
    double* base = nullptr;
    size_t length = 0;
    std::array<size_t, 2> top{};  // the low stack's end, the high one's start
    std::array<std::vector<std::pair<size_t, bool>>, 2> on;  // (offset, given back)
    size_t most = 0;

    void reset(double* b, size_t n) {
        base = b;
        length = n;
        top = {0, n};
        on[0].clear();
        on[1].clear();
        most = 0;
    }
    size_t used() const { return top[0] + (length - top[1]); }
    bool fits(size_t n) const { return top[1] - top[0] >= n; }
    size_t push(size_t n, int side) {
        const size_t at = side == 0 ? top[0] : top[1] - n;
        top[sz(side)] = side == 0 ? at + n : at;
        on[sz(side)].emplace_back(at, false);
        most = std::max(most, used());
        return at;
    }
    void pop(size_t at, int side) {
        std::vector<std::pair<size_t, bool>>& s = on[sz(side)];
        for (auto it = s.rbegin(); it != s.rend(); ++it)
            if (it->first == at) {
                it->second = true;
                break;
            }
        while (!s.empty() && s.back().second) {
            top[sz(side)] =
                side == 0 ? s.back().first : (s.size() > 1 ? s[s.size() - 2].first : length);
            s.pop_back();
        }
    }
};

// An update matrix's block: on two stacks, or apart.
struct UpdateBlock {
    double* p = nullptr;
    size_t length = 0;  // doubles held
    size_t at = 0;
    TwoStacks* stacks = nullptr;
    int side = -1;
    double* data() const { return p; }
};

// Graphs smaller than this are kept in their natural order: nested dissection gains nothing
// there, and some METIS versions stumble over very small graphs.
constexpr int kMetisMinNodes = 16;
// Fixed seed: the same ordering every run.
constexpr idx_t kMetisSeed = 4711;
static_assert(std::is_same_v<idx_t, int>, "the node graph is handed to METIS as it is");

// Columns per panel and per wide panel of the dense kernel, and columns per product of the
// updates.
constexpr int kPanel = 64;
constexpr int kWide = 256;
constexpr int kUpdateBlock = 256;
static_assert(kWide == kUpdateBlock, "a wide panel of the front is one block of its columns");

// An update matrix (m x m) keeps its lower triangle by blocks of kUpdateBlock columns, each block
// from its diagonal down by columns. The index of column j's row 0 (rows from the block's first
// column on are valid), and the size of the whole. A supernode's columns of L (m rows) are kept
// the same way, so that the upper triangles of its diagonal block take no room beyond those of
// the blocks; its dense kernel works on them block by block (kWide columns).
std::ptrdiff_t packed_column(int m, int j) {
    const std::ptrdiff_t b = j / kUpdateBlock, u0 = b * kUpdateBlock, bw = kUpdateBlock;
    const std::ptrdiff_t before = bw * (b * m - bw * b * (b - 1) / 2);
    return before + (j - u0) * (m - u0) - u0;
}

// Entries of the first n columns of m rows so kept.
size_t packed_columns(int m, int n) {
    size_t e = 0;
    for (int u0 = 0; u0 < n; u0 += kUpdateBlock)
        e += sz(m - u0) * sz(std::min(kUpdateBlock, n - u0));
    return e;
}

size_t packed_size(int m) {
    return packed_columns(m, m);
}

// Entries of a supernode's lower trapezoid: n columns, r rows (units of nodes or equations).
double trapezoid(double n, double r) {
    return n * r - n * (n - 1) / 2;
}

// Multiplications of a front with nc pivots and nr rows.
double front_cost(double nc, double nr) {
    return 0.5 * (nc * nr * nr - nr * nc * nc + nc * nc * nc / 3) + nc * nr;
}

// LDL^T of the first nc columns of a front (nr rows, by blocks of columns as packed_column says)
// and the Schur complement of the remaining m = nr - nc rows added into u (m x m, lower triangle
// packed the same way). On return the columns hold L (unit diagonal implied) and d the pivots.
// Blocked twice: a panel of kPanel columns is factorised column by column on its
// diagonal block, with one triangular solve for the rows below, and updates the rest of its wide
// panel (kWide columns); a wide panel updates the columns right of it with products of depth
// kWide on W = L * D, the lower part only, in blocks wide enough for several BLAS threads.
void factor_front(double* a, int nr, int nc, double* u, double* d, std::vector<double>& w,
                  std::vector<double>& wide) {
    const int m = nr - nc;
    const auto col = [a, nr](int j) { return a + packed_column(nr, j); };  // its row 0
    w.resize(sz(nr) * sz(std::min(kPanel, nc)));
    for (int q0 = 0; q0 < nc; q0 += kWide) {
        const int qe = std::min(q0 + kWide, nc);
        const int lq = nr - q0;  // the leading dimension of the wide panel's block
        for (int k0 = q0; k0 < qe; k0 += kPanel) {
            const int kb = std::min(kPanel, qe - k0);
            const int ke = k0 + kb;
            // The panel's diagonal block column by column...
            for (int j = k0; j < ke; ++j) {
                double* cj = col(j);
                const double pivot = cj[j];
                d[j] = pivot;
                const double inv = pivot != 0.0 ? 1.0 / pivot : 0.0;
                double* wj = w.data() + sz(j - k0) * sz(nr);
                if (pivot != 0.0)
                    for (int i = j + 1; i < ke; ++i) wj[i] = cj[i];
                else
                    for (int i = j + 1; i < ke; ++i) wj[i] = 0.0;
                for (int i = j + 1; i < ke; ++i) cj[i] *= inv;
                for (int c = j + 1; c < ke; ++c) {
                    const double wc = wj[c];
                    if (wc == 0.0) continue;
                    double* cc = col(c);
                    for (int i = c; i < ke; ++i) cc[i] -= cj[i] * wc;
                }
            }
            // ...and the rows below in one solve: W21 = A21 L11^-T, L21 = W21 D^-1 (0 where the
            // pivot is 0, which passes nothing on).
            if (ke < nr) {
                const int below = nr - ke;
                for (int j = k0; j < ke; ++j)
                    std::copy_n(col(j) + ke, below, w.data() + sz(j - k0) * sz(nr) + sz(ke));
                cblas_dtrsm(CblasColMajor, CblasRight, CblasLower, CblasTrans, CblasUnit, below, kb,
                            1.0, col(k0) + k0, lq, w.data() + ke, nr);
                for (int j = k0; j < ke; ++j) {
                    double* const cj = col(j);
                    double* const wj = w.data() + sz(j - k0) * sz(nr);
                    if (d[j] != 0.0) {
                        const double inv = 1.0 / d[j];
                        for (int i = ke; i < nr; ++i) cj[i] = wj[i] * inv;
                    } else {
                        for (int i = ke; i < nr; ++i) {
                            cj[i] *= 0.0;
                            wj[i] = 0.0;
                        }
                    }
                }
            }
            for (int c0 = ke; c0 < qe; c0 += kPanel) {
                const int cb = std::min(kPanel, qe - c0);
                cblas_dgemm(CblasColMajor, CblasNoTrans, CblasTrans, nr - c0, cb, kb, -1.0,
                            col(k0) + c0, lq, w.data() + c0, nr, 1.0, col(c0) + c0, lq);
            }
        }
        if (qe == nc) break;
        const int ld = nr - qe, qb = qe - q0;
        wide.resize(sz(ld) * sz(qb));
        for (int j = q0; j < qe; ++j) {
            const double* lj = col(j) + qe;
            double* wj = wide.data() + sz(j - q0) * sz(ld);
            const double dj = d[j];
            for (int i = 0; i < ld; ++i) wj[i] = lj[i] * dj;
        }
        for (int c0 = qe; c0 < nc; c0 += kUpdateBlock) {
            const int cb = std::min(kUpdateBlock, nc - c0);
            cblas_dgemm(CblasColMajor, CblasNoTrans, CblasTrans, nr - c0, cb, qb, -1.0,
                        col(q0) + c0, lq, wide.data() + (c0 - qe), ld, 1.0, col(c0) + c0, nr - c0);
        }
    }
    if (m == 0 || nc == 0) return;
    // The update by blocks of columns, each with W = L21 * D of its rows: a product for each
    // block of L's columns.
    wide.resize(sz(std::min(kUpdateBlock, m)) * sz(nc));
    for (int u0 = 0; u0 < m; u0 += kUpdateBlock) {
        const int ub = std::min(kUpdateBlock, m - u0);
        for (int j = 0; j < nc; ++j) {
            const double* lj = col(j) + nc + u0;
            double* wj = wide.data() + sz(j) * sz(ub);
            const double dj = d[j];
            for (int i = 0; i < ub; ++i) wj[i] = lj[i] * dj;
        }
        for (int b0 = 0; b0 < nc; b0 += kWide)
            cblas_dgemm(CblasColMajor, CblasNoTrans, CblasTrans, m - u0, ub,
                        std::min(kWide, nc - b0), -1.0, col(b0) + nc + u0, nr - b0,
                        wide.data() + sz(b0) * sz(ub), ub, 1.0, u + (packed_column(m, u0) + u0),
                        m - u0);
    }
}

// The trees of `parent` (-1 at a root) in postorder, each vertex's children in the order
// `before` gives (ascending by default); only the vertices `in` takes part, and the parent of
// one that does takes part too.
template <class In, class Before = std::less<int>>
std::vector<int> postorder(const std::vector<int>& parent, In in, Before before = {}) {
    const int n = static_cast<int>(parent.size());
    std::vector<int> head(sz(n), -1), next(sz(n), -1), by(sz(n));
    for (int k = 0; k < n; ++k) by[sz(k)] = k;
    std::sort(by.begin(), by.end(), before);
    for (int q = n - 1; q >= 0; --q) {
        const int k = by[sz(q)];
        if (in(k) && parent[sz(k)] != -1) {
            next[sz(k)] = head[sz(parent[sz(k)])];
            head[sz(parent[sz(k)])] = k;
        }
    }
    std::vector<int> post, stack;
    post.reserve(sz(n));
    for (int r = 0; r < n; ++r) {
        if (!in(r) || parent[sz(r)] != -1) continue;
        stack.push_back(r);
        while (!stack.empty()) {
            const int top = stack.back();
            const int c = head[sz(top)];
            if (c == -1) {
                post.push_back(top);
                stack.pop_back();
            } else {
                head[sz(top)] = next[sz(c)];
                stack.push_back(c);
            }
        }
    }
    return post;
}

// The elimination tree of a graph (neighbours of v at adj[xadj[v] .. xadj[v + 1])) in the order
// perm (new -> old; iperm its inverse), postordered so that every subtree is a range of
// columns: perm and iperm are renumbered, and the parents come in the new numbering.
std::vector<int> postordered_tree(const std::vector<int>& xadj, const std::vector<int>& adj,
                                  std::vector<int>& perm, std::vector<int>& iperm) {
    const int n = static_cast<int>(perm.size());
    std::vector<int> parent(sz(n), -1), ancestor(sz(n), -1);
    for (int k = 0; k < n; ++k) {
        const int v = perm[sz(k)];
        for (int p = xadj[sz(v)]; p < xadj[sz(v) + 1]; ++p) {
            int i = iperm[sz(adj[sz(p)])];
            while (i != -1 && i < k) {
                const int next = ancestor[sz(i)];
                ancestor[sz(i)] = k;
                if (next == -1) parent[sz(i)] = k;
                i = next;
            }
        }
    }
    const std::vector<int> post = postorder(parent, [](int) { return true; });
    std::vector<int> where(sz(n));
    for (int i = 0; i < n; ++i) where[sz(post[sz(i)])] = i;
    std::vector<int> np(sz(n)), nparent(sz(n), -1);
    for (int i = 0; i < n; ++i) {
        np[sz(i)] = perm[sz(post[sz(i)])];
        const int p = parent[sz(post[sz(i)])];
        nparent[sz(i)] = p == -1 ? -1 : where[sz(p)];
    }
    perm.swap(np);
    for (int i = 0; i < n; ++i) iperm[sz(perm[sz(i)])] = i;
    return nparent;
}

// Column counts of the factor of a postordered tree (in nodes, the diagonal included): the
// structure of column j is its own entries below the diagonal merged with those of its
// children. In postorder the children's structures are the topmost on a stack.
std::vector<int> column_counts(const std::vector<int>& xadj, const std::vector<int>& adj,
                               const std::vector<int>& perm, const std::vector<int>& iperm,
                               const std::vector<int>& parent) {
    const int n = static_cast<int>(perm.size());
    std::vector<int> count(sz(n), 1), children(sz(n), 0);
    for (int k = 0; k < n; ++k)
        if (parent[sz(k)] != -1) ++children[sz(parent[sz(k)])];
    std::vector<int> mark(sz(n), -1), stack, tmp;
    std::vector<size_t> starts;
    for (int j = 0; j < n; ++j) {
        tmp.clear();
        mark[sz(j)] = j;
        const int v = perm[sz(j)];
        for (int p = xadj[sz(v)]; p < xadj[sz(v) + 1]; ++p) {
            const int i = iperm[sz(adj[sz(p)])];
            if (i > j && mark[sz(i)] != j) {
                mark[sz(i)] = j;
                tmp.push_back(i);
            }
        }
        const int nc = children[sz(j)];
        if (nc > 0) {
            const size_t from = starts[starts.size() - sz(nc)];
            for (size_t q = from; q < stack.size(); ++q) {
                const int i = stack[q];
                if (mark[sz(i)] != j) {
                    mark[sz(i)] = j;
                    tmp.push_back(i);
                }
            }
            stack.resize(from);
            starts.resize(starts.size() - sz(nc));
        }
        count[sz(j)] = 1 + static_cast<int>(tmp.size());
        if (parent[sz(j)] != -1) {
            starts.push_back(stack.size());
            stack.insert(stack.end(), tmp.begin(), tmp.end());
        }
    }
    return count;
}

// About the multiplications of the factorisation an order (new -> old) of the graph gives,
// with f equations a node: a column of c nodes costs f (c f)^2 / 2.
double order_work(const std::vector<int>& xadj, const std::vector<int>& adj,
                  const std::vector<int>& order, int f) {
    std::vector<int> perm = order, iperm(order.size());
    for (size_t i = 0; i < perm.size(); ++i) iperm[sz(perm[i])] = static_cast<int>(i);
    const std::vector<int> parent = postordered_tree(xadj, adj, perm, iperm);
    double work = 0;
    for (const int c : column_counts(xadj, adj, perm, iperm, parent))
        work += 0.5 * f * (static_cast<double>(c) * f) * (static_cast<double>(c) * f);
    return work;
}

// Where the first order's factorisation takes at least this many multiplications, the orders
// of the draws below are tried as well.
constexpr double kOrderTrialWork = 2e10;
// METIS's balance of the parts (its UFACTOR) and seed of each further draw: a looser balance
// often finds smaller separators.
constexpr std::array<std::pair<idx_t, idx_t>, 3> kOrderTrials{{{400, 4711}, {300, 1}, {500, 1}}};

// Runs job(i, t) for every i below count on up to `threads` threads, t the thread (0 the
// caller), each i once. The first failure stops the others (they look at `stop` between steps)
// and is thrown on the calling thread once all are joined.
template <class Job>
void run_jobs(size_t count, int threads, std::atomic<bool>& stop, const Job& job) {
    std::atomic<size_t> next{0};
    std::mutex failure_lock;
    std::exception_ptr failure;
    const int shares = static_cast<int>(std::clamp<size_t>(count, 1, sz(std::max(threads, 1))));
    run_shares(shares, [&](int t) {
        try {
            for (size_t i = next++; i < count && !stop; i = next++) job(i, t);
        } catch (...) {
            stop = true;
            const std::lock_guard<std::mutex> lock(failure_lock);
            if (!failure) failure = std::current_exception();
        }
    });
    if (failure) std::rethrow_exception(failure);
}

// The solves of a front of kSolveBlockedRows rows or more go by blocks of kSolveBlock columns, and
// the rows below each block by chunks of kSolveChunk rows, which threads can share at the top of
// the tree. Both are fixed by the front's size alone, so that every number of threads gives the
// same bits; smaller fronts, where many short products would cost more than they share, go in
// one product each.
constexpr int kSolveBlockedRows = 2048;
constexpr int kSolveBlock = 256;
constexpr int kSolveChunk = 256;
static_assert(kSolveChunk >= kSolveBlock, "the first chunk of a step holds the next block");
static_assert(kSolveBlock == kUpdateBlock, "a block of the solve is one block of L's columns");

int solve_chunks(int r0, int nr) {
    return nr > r0 ? (nr - r0 + kSolveChunk - 1) / kSolveChunk : 0;
}

// Runs step(t, shares, sync) on up to `threads` threads (t = 0 the caller) that meet at
// `sync()`; one thread runs it alone without meeting anybody. The threads wait until all have
// been started, so that they share the work by the number that runs: a thread that cannot be
// started leaves its share to the others, not a barrier waiting for it.
template <class Step>
void in_step(int threads, const Step& step) {
    if (threads <= 1) {
        step(0, 1, [] {});
        return;
    }
    blas_set_threads(1);
    std::mutex lock;
    std::condition_variable started;
    int shares = 0;  // known once all threads that could be started run
    std::optional<std::barrier<>> meet;
    auto run = [&](int t) {
        {
            std::unique_lock<std::mutex> guard(lock);
            started.wait(guard, [&] { return shares > 0; });
        }
        step(t, shares, [&] { meet->arrive_and_wait(); });
    };
    std::vector<std::thread> pool;
    pool.reserve(sz(threads));
    try {
        for (int t = 1; t < threads; ++t) pool.emplace_back(run, t);
    } catch (const std::system_error&) {
        // Fewer threads share the steps.
    }
    meet.emplace(static_cast<std::ptrdiff_t>(pool.size()) + 1);
    {
        const std::lock_guard<std::mutex> guard(lock);
        shares = static_cast<int>(pool.size()) + 1;
    }
    started.notify_all();
    run(0);
    for (std::thread& t : pool) t.join();
}

// The products of the solves, x's rows (leading dimension nr) against a block of L (leading
// dimension ldl): narrow blocks of vectors in place, wider ones through the BLAS, which packs L
// first. y -= L x.
void solve_minus(int m, int width, int k, const double* l, int ldl, const double* x, double* y,
                 int nr) {
    if (width <= kNarrowWidth)
        narrow_minus_product(m, width, k, l, ldl, x, nr, y, nr);
    else
        cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m, width, k, -1.0, l, ldl, x, nr,
                    1.0, y, nr);
}

// y (k x width, leading dimension ldy) = L^T x, or y -= L^T x with `subtract`.
void solve_inner(int k, int width, int m, const double* l, int ldl, const double* x, int nr,
                 double* y, int ldy, bool subtract) {
    if (width <= kNarrowWidth)
        narrow_inner_product(k, width, m, l, ldl, x, nr, y, ldy, subtract);
    else
        cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, k, width, m, subtract ? -1.0 : 1.0, l,
                    ldl, x, nr, subtract ? 1.0 : 0.0, y, ldy);
}

// The diagonal of the block of L's columns from k0 on, kept as packed_column says, with the
// rows below it at leading dimension nr - k0.
const double* l_block(const double* l, int nr, int k0) {
    return l + packed_column(nr, k0) + k0;
}

// x (nr x width, column-major, leading dimension nr) := L^-1 x for the front's columns, and the
// rows below them updated: L is the front's nr x nc trapezoid with a unit diagonal, by blocks of
// kSolveBlock columns. Thread 0 takes the first chunk of each step, which holds the next block's
// rows, and solves that block while the others finish.
void front_forward(const double* l, int nr, int nc, double* x, int width, int threads) {
    auto diagonal = [&](int k0) {
        cblas_dtrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit,
                    std::min(kSolveBlock, nc - k0), width, 1.0, l_block(l, nr, k0), nr - k0, x + k0,
                    nr);
    };
    if (nr < kSolveBlockedRows) {
        for (int k0 = 0; k0 < nc; k0 += kSolveBlock) {
            const int kb = std::min(kSolveBlock, nc - k0), r0 = k0 + kb;
            diagonal(k0);
            if (nr > r0)
                solve_minus(nr - r0, width, kb, l_block(l, nr, k0) + kb, nr - k0, x + k0, x + r0,
                            nr);
        }
        return;
    }
    in_step(threads, [&](int t, int shares, const auto& sync) {
        if (t == 0) diagonal(0);
        sync();
        for (int k0 = 0; k0 < nc; k0 += kSolveBlock) {
            const int kb = std::min(kSolveBlock, nc - k0), r0 = k0 + kb;
            const double* const lk = l_block(l, nr, k0);
            for (int c = t; c < solve_chunks(r0, nr); c += shares) {
                const int a = r0 + c * kSolveChunk, b = std::min(nr, a + kSolveChunk);
                solve_minus(b - a, width, kb, lk + (a - k0), nr - k0, x + k0, x + a, nr);
            }
            if (t == 0 && r0 < nc) diagonal(r0);
            sync();
        }
    });
}

// x's first nc rows := L^-T (x - L21^T x's rows below), those rows being final already. `parts`
// holds the chunks' products, summed in their order.
void front_backward(const double* l, int nr, int nc, double* x, int width, int threads,
                    std::vector<double>& parts) {
    const int last = (nc - 1) / kSolveBlock * kSolveBlock;
    if (nr < kSolveBlockedRows) {
        for (int k0 = last; k0 >= 0; k0 -= kSolveBlock) {
            const int kb = std::min(kSolveBlock, nc - k0), r0 = k0 + kb;
            const double* const lk = l_block(l, nr, k0);
            if (nr > r0)
                solve_inner(kb, width, nr - r0, lk + kb, nr - k0, x + r0, nr, x + k0, nr, true);
            cblas_dtrsm(CblasColMajor, CblasLeft, CblasLower, CblasTrans, CblasUnit, kb, width, 1.0,
                        lk, nr - k0, x + k0, nr);
        }
        return;
    }
    parts.resize(sz(kSolveBlock) * sz(width) * sz(solve_chunks(std::min(nc, kSolveBlock), nr)));
    in_step(threads, [&](int t, int shares, const auto& sync) {
        for (int k0 = last; k0 >= 0; k0 -= kSolveBlock) {
            const int kb = std::min(kSolveBlock, nc - k0), r0 = k0 + kb;
            const double* const lk = l_block(l, nr, k0);
            const size_t part = sz(kb) * sz(width);
            const int chunks = solve_chunks(r0, nr);
            for (int c = t; c < chunks; c += shares) {
                const int a = r0 + c * kSolveChunk, b = std::min(nr, a + kSolveChunk);
                solve_inner(kb, width, b - a, lk + (a - k0), nr - k0, x + a, nr,
                            parts.data() + sz(c) * part, kb, false);
            }
            sync();
            if (t == 0) {
                for (int c = 0; c < chunks; ++c)
                    for (int j = 0; j < width; ++j)
                        for (int i = 0; i < kb; ++i)
                            x[sz(k0 + i) + sz(j) * sz(nr)] -=
                                parts[sz(c) * part + sz(j) * sz(kb) + sz(i)];
                cblas_dtrsm(CblasColMajor, CblasLeft, CblasLower, CblasTrans, CblasUnit, kb, width,
                            1.0, lk, nr - k0, x + k0, nr);
            }
            sync();
        }
    });
}

}  // namespace

// Working memory of one thread, kept from one factorisation to the next.
struct SparseLdlt::Work {
    std::vector<int> where;  // local row of a node in the current front
    std::vector<int> pos;
    std::vector<double> panel;
    std::vector<double> wide;
    std::vector<UpdateBlock>* updates = nullptr;
    Pool* pool = nullptr;
    const std::vector<char>* sides = nullptr;  // the stack of each supernode's update
    TwoStacks* stacks = nullptr;               // where the updates go
    int threads = 1;                           // threads the BLAS has for this front
};

// The blocks of the update matrices: fresh memory costs a page fault per page (on virtual
// machines more than filling it), and a factorisation goes through gigabytes of updates, growing
// towards the root. So one block, kept for the next factorisation, holds two stacks of them by
// the depth of their supernode in the tree (its parity): a supernode's children are then on top
// of their stack when it runs, and what it leaves goes on the other stack. A subtree that runs on
// a thread of its own has two stacks in a range of its own in the middle, from which its root's
// update moves onto the shared stacks when its phase ends. The block is sized beforehand by the
// same steps done on counts alone, so that the updates never take more than the most they need
// at once.
struct SparseLdlt::Pool {
    static constexpr size_t kAlign = 8;                         // doubles (a cache line)
    static constexpr size_t kSharedClearing = size_t{1} << 19;  // doubles (4 MB)

    LargeBlock memory;
    size_t length = 0;  // doubles
    TwoStacks shared;
    std::mutex lock;
    std::map<double*, std::pair<LargeBlock, size_t>> spare;  // where the room ran out

    static size_t aligned(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

    // Before a factorisation: `room` doubles for the stacks, nothing in use (what a failed one
    // held is free again). A block much larger than needed is given back.
    void begin(size_t room) {
        if (length < room || length > room + room / 4) {
            memory.reset();
            length = 0;
            if (room > 0) memory = large_block(room * sizeof(double));
            length = room;
        }
        shared.reset(reinterpret_cast<double*>(memory.get()), room);
        spare.clear();
    }
    // n zeros on `side` of the stacks `on`. At the top of the tree, where the updates are largest
    // and the first touch of their pages is most of clearing them, `threads` share the clearing.
    UpdateBlock take(size_t n, int threads, TwoStacks* on, int side) {
        UpdateBlock b;
        b.length = aligned(n);
        if (on->fits(b.length)) {
            b.at = on->push(b.length, side);
            b.p = on->base + b.at;
            b.stacks = on;
            b.side = side;
        } else {
            // Not with the room counted beforehand; kept apart all the same.
            LargeBlock block = large_block(b.length * sizeof(double));
            b.p = reinterpret_cast<double*>(block.get());
            const std::lock_guard<std::mutex> guard(lock);
            spare.emplace(b.p, std::make_pair(std::move(block), b.length));
        }
        if (threads > 1 && n >= kSharedClearing) {
            run_shares(threads, [&](int t) {
                const size_t t0 = n * sz(t) / sz(threads), t1 = n * sz(t + 1) / sz(threads);
                std::fill(b.p + t0, b.p + t1, 0.0);
            });
            blas_set_threads(threads);  // the shares leave the BLAS on one thread
        } else {
            std::fill_n(b.p, n, 0.0);
        }
        return b;
    }
    void give(UpdateBlock& b) {
        if (b.p == nullptr) return;
        if (b.stacks != nullptr) {
            b.stacks->pop(b.at, b.side);
        } else {
            const std::lock_guard<std::mutex> guard(lock);
            spare.erase(b.p);
        }
        b = UpdateBlock();
    }
    // Moves a subtree root's update from its subtree's stacks onto the shared ones, on its side
    // (apart where the room counted beforehand would not hold it).
    void lift(UpdateBlock& b) {
        if (b.p == nullptr || b.stacks == nullptr || b.stacks == &shared) return;
        if (shared.fits(b.length)) {
            const size_t at = shared.push(b.length, b.side);
            std::memmove(shared.base + at, b.p, b.length * sizeof(double));
            b.p = shared.base + at;
            b.at = at;
            b.stacks = &shared;
            return;
        }
        LargeBlock block = large_block(b.length * sizeof(double));
        double* p = reinterpret_cast<double*>(block.get());
        std::memcpy(p, b.p, b.length * sizeof(double));
        b.p = p;
        b.stacks = nullptr;
        const std::lock_guard<std::mutex> guard(lock);
        spare.emplace(p, std::make_pair(std::move(block), b.length));
    }
    size_t bytes() {
        const std::lock_guard<std::mutex> guard(lock);
        size_t n = length;
        for (const auto& [p, block] : spare) n += block.second;
        return n * sizeof(double);
    }
};

SparseLdlt::SparseLdlt() = default;
SparseLdlt::~SparseLdlt() = default;

void SparseLdlt::release_work() {
    works_.clear();
    pool_.reset();
}

void SparseLdlt::reset() {
    nodes_ = 0;
    f_ = 1;
    neq_ = 0;
    factorised_ = false;
    perm_.clear();
    iperm_.clear();
    a_start_.assign(1, 0);
    a_rows_.clear();
    a_.clear();
    sn_.clear();
    rows_.clear();
    child_start_.assign(1, 0);
    child_.clear();
    l_.release();
    d_.clear();
    held_.clear();
    release_work();
    flops_ = 0;
    negatives_ = 0;
    smallest_pivot_ = std::numeric_limits<double>::infinity();
    smallest_equation_ = -1;
}

void SparseLdlt::order_nodes(const std::vector<int>& xadj, const std::vector<int>& adj) {
    const int n = nodes_;
    perm_.clear();
    perm_.reserve(sz(n));
    // Nodes coupled to nothing first: each is a front of its own.
    std::vector<int> sub;
    for (int v = 0; v < n; ++v) {
        if (xadj[sz(v)] == xadj[sz(v) + 1])
            perm_.push_back(v);
        else
            sub.push_back(v);
    }
    const int m = static_cast<int>(sub.size());
    bool ordered = false;
    if (m >= kMetisMinNodes) {
        std::vector<int> local(sz(n), -1);
        for (int i = 0; i < m; ++i) local[sz(sub[sz(i)])] = i;
        std::vector<idx_t> sxadj(sz(m) + 1, 0), sadj;
        sadj.reserve(adj.size());
        for (int i = 0; i < m; ++i) {
            const int v = sub[sz(i)];
            for (int p = xadj[sz(v)]; p < xadj[sz(v) + 1]; ++p)
                sadj.push_back(local[sz(adj[sz(p)])]);
            sxadj[sz(i) + 1] = static_cast<idx_t>(sadj.size());
        }
        // METIS's order with the given balance (0: its default) and seed; false where it gives
        // none. mperm[new] = old is checked to be a permutation before it is trusted.
        auto metis = [&](idx_t ufactor, idx_t seed, std::vector<idx_t>& mperm) {
            std::vector<idx_t> options(METIS_NOPTIONS), miperm(sz(m));
            METIS_SetDefaultOptions(options.data());
            options[METIS_OPTION_NUMBERING] = 0;
            options[METIS_OPTION_SEED] = seed;
            if (ufactor > 0) options[METIS_OPTION_UFACTOR] = ufactor;
            mperm.assign(sz(m), 0);
            idx_t nv = m;
            const int rc = METIS_NodeND(&nv, sxadj.data(), sadj.data(), nullptr, options.data(),
                                        mperm.data(), miperm.data());
            if (rc == METIS_ERROR_MEMORY) throw std::bad_alloc();
            if (rc != METIS_OK) return false;
            std::vector<char> seen(sz(m), 0);
            for (idx_t v : mperm) {
                if (v < 0 || v >= m || seen[sz(v)]) return false;
                seen[sz(v)] = 1;
            }
            return true;
        };
        std::vector<idx_t> best;
        if (metis(0, kMetisSeed, best)) {
            ordered = true;
            // Nested dissection's separators, and so the factor's work, vary much with METIS's
            // random choices: where the factorisation is large, a few other draws are tried and
            // the cheapest order kept. The draws are fixed, so the order is the same every run.
            double least = order_work(sxadj, sadj, best, f_);
            if (least >= kOrderTrialWork) {
                std::vector<idx_t> trial;
                for (const auto& [ufactor, seed] : kOrderTrials)
                    if (metis(ufactor, seed, trial)) {
                        const double work = order_work(sxadj, sadj, trial, f_);
                        if (work < least) {
                            least = work;
                            best.swap(trial);
                        }
                    }
            }
            for (idx_t v : best) perm_.push_back(sub[sz(v)]);
        }
    }
    if (!ordered) perm_.insert(perm_.end(), sub.begin(), sub.end());
    iperm_.assign(sz(n), 0);
    for (int i = 0; i < n; ++i) iperm_[sz(perm_[sz(i)])] = i;
}

void SparseLdlt::analyse(int nodes, int f, const std::vector<std::array<int, 2>>& pairs) {
    analyse(nodes, f, pairs, {});
}

void SparseLdlt::analyse(int nodes, int f, const std::vector<std::array<int, 2>>& pairs,
                         const std::vector<int>& order) {
    if (!order.empty()) {
        if (order.size() != sz(nodes))
            throw std::invalid_argument("SparseLdlt::analyse: order of another node count");
        std::vector<char> seen(sz(nodes), 0);
        for (const int v : order) {
            if (v < 0 || v >= nodes || seen[sz(v)])
                throw std::invalid_argument("SparseLdlt::analyse: order is no permutation");
            seen[sz(v)] = 1;
        }
    }
    if (nodes < 0 || f < 1 || f > 6 || static_cast<long long>(nodes) * f > INT_MAX / 2)
        throw std::invalid_argument("SparseLdlt::analyse: node count or block size out of range");
    for (const auto& p : pairs)
        if (p[0] < 0 || p[0] >= nodes || p[1] < 0 || p[1] >= nodes)
            throw std::invalid_argument("SparseLdlt::analyse: node out of range");
    reset();
    try {
        nodes_ = nodes;
        f_ = f;
        const int n = nodes;

        // The node graph, each neighbour once.
        std::vector<int> xadj(sz(n) + 1, 0), adj;
        for (const auto& p : pairs)
            if (p[0] != p[1]) {
                ++xadj[sz(p[0]) + 1];
                ++xadj[sz(p[1]) + 1];
            }
        for (int v = 0; v < n; ++v) xadj[sz(v) + 1] += xadj[sz(v)];
        adj.resize(sz(xadj[sz(n)]));
        {
            std::vector<int> fill(xadj.begin(), xadj.end() - 1);
            for (const auto& p : pairs)
                if (p[0] != p[1]) {
                    adj[sz(fill[sz(p[0])]++)] = p[1];
                    adj[sz(fill[sz(p[1])]++)] = p[0];
                }
            int out = 0;
            for (int v = 0; v < n; ++v) {
                const auto b = adj.begin() + xadj[sz(v)];
                const auto e = adj.begin() + xadj[sz(v) + 1];
                std::sort(b, e);
                const int len = static_cast<int>(std::unique(b, e) - b);
                xadj[sz(v)] = out;
                for (int i = 0; i < len; ++i) adj[sz(out + i)] = *(b + i);
                out += len;
            }
            xadj[sz(n)] = out;
            adj.resize(sz(out));
        }

        if (order.empty()) {
            order_nodes(xadj, adj);
        } else {
            perm_ = order;
            iperm_.assign(sz(n), 0);
            for (int i = 0; i < n; ++i) iperm_[sz(perm_[sz(i)])] = i;
        }

        const std::vector<int> parent = postordered_tree(xadj, adj, perm_, iperm_);
        const std::vector<int> count = column_counts(xadj, adj, perm_, iperm_, parent);

        // Supernodes: chains of columns whose structures nest exactly.
        std::vector<int> sfirst, snodes, slen, sof(sz(n));
        std::vector<double> sreal;
        for (int j = 0; j < n; ++j) {
            const bool joins =
                j > 0 && parent[sz(j - 1)] == j && count[sz(j - 1)] == count[sz(j)] + 1;
            if (!joins) {
                sfirst.push_back(j);
                snodes.push_back(0);
                slen.push_back(count[sz(j)]);
                sreal.push_back(0);
            }
            ++snodes.back();
            sreal.back() += count[sz(j)];
            sof[sz(j)] = static_cast<int>(sfirst.size()) - 1;
        }
        const int ns0 = static_cast<int>(sfirst.size());
        std::vector<int> sparent(sz(ns0), -1);
        for (int s = 0; s < ns0; ++s) {
            const int top = sfirst[sz(s)] + snodes[sz(s)] - 1;
            if (parent[sz(top)] != -1) sparent[sz(s)] = sof[sz(parent[sz(top)])];
        }

        // Relaxed amalgamation: a child joins its parent where the front grows by few zeros;
        // small fronts join more freely, since a front has a fixed cost of its own.
        std::vector<int> rep(sz(ns0));
        for (int s = 0; s < ns0; ++s) rep[sz(s)] = s;
        {
            std::vector<int> chead(sz(ns0), -1), cnext(sz(ns0), -1);
            for (int s = ns0 - 1; s >= 0; --s)
                if (sparent[sz(s)] != -1) {
                    cnext[sz(s)] = chead[sz(sparent[sz(s)])];
                    chead[sz(sparent[sz(s)])] = s;
                }
            std::vector<double> nodes_of(snodes.begin(), snodes.end()),
                len(slen.begin(), slen.end());
            for (int p = 0; p < ns0; ++p)
                for (int c = chead[sz(p)]; c != -1; c = cnext[sz(c)]) {
                    const double nsm = nodes_of[sz(p)] + nodes_of[sz(c)];
                    const double lm = len[sz(p)] + nodes_of[sz(c)];
                    const double entries = trapezoid(nsm, lm);
                    const double zeros = (entries - sreal[sz(p)] - sreal[sz(c)]) / entries;
                    const double cols = nsm * f;
                    const bool join = cols <= 16 || (cols <= 48 && zeros < 0.8) ||
                                      (cols <= 96 && zeros < 0.1) || zeros < 0.05;
                    if (!join) continue;
                    rep[sz(c)] = p;
                    nodes_of[sz(p)] = nsm;
                    len[sz(p)] = lm;
                    sreal[sz(p)] += sreal[sz(c)];
                }
        }
        // Representative of each original supernode (children come before parents, so one pass
        // from the top down settles the chains).
        for (int s = ns0 - 1; s >= 0; --s)
            if (rep[sz(s)] != s) rep[sz(s)] = rep[sz(rep[sz(s)])];

        // The final supernodes in postorder (fpost: the supernodes by their representatives),
        // each with its columns in their present order.
        std::vector<int> final_parent(sz(ns0), -1);
        for (int s = 0; s < ns0; ++s)
            if (rep[sz(s)] == s && sparent[sz(s)] != -1)
                final_parent[sz(s)] = rep[sz(sparent[sz(s)])];
        const std::vector<int> post_perm = perm_;
        auto lay_out = [&](const std::vector<int>& fpost) {
            const int nsn = static_cast<int>(fpost.size());
            sn_.clear();
            rows_.clear();
            flops_ = 0;
            std::vector<int> index_of(sz(ns0), -1);
            for (int i = 0; i < nsn; ++i) index_of[sz(fpost[sz(i)])] = i;
            std::vector<int> member_start(sz(nsn) + 1, 0), members(sz(n));
            for (int j = 0; j < n; ++j) ++member_start[sz(index_of[sz(rep[sz(sof[sz(j)])])]) + 1];
            for (int i = 0; i < nsn; ++i) member_start[sz(i) + 1] += member_start[sz(i)];
            {
                std::vector<int> fill(member_start.begin(), member_start.end() - 1);
                for (int j = 0; j < n; ++j)
                    members[sz(fill[sz(index_of[sz(rep[sz(sof[sz(j)])])])]++)] = j;
            }
            {
                std::vector<int> np(sz(n));
                for (int i = 0; i < n; ++i) np[sz(i)] = post_perm[sz(members[sz(i)])];
                perm_.swap(np);
                for (int i = 0; i < n; ++i) iperm_[sz(perm_[sz(i)])] = i;
            }
            sn_.resize(sz(nsn));
            for (int i = 0; i < nsn; ++i) {
                Supernode& s = sn_[sz(i)];
                s.first = member_start[sz(i)];
                s.nodes = member_start[sz(i) + 1] - member_start[sz(i)];
                const int fp = final_parent[sz(fpost[sz(i)])];
                s.parent = fp == -1 ? -1 : index_of[sz(fp)];
            }
            child_start_.assign(sz(nsn) + 1, 0);
            for (const Supernode& s : sn_)
                if (s.parent != -1) ++child_start_[sz(s.parent) + 1];
            for (int i = 0; i < nsn; ++i) child_start_[sz(i) + 1] += child_start_[sz(i)];
            child_.resize(sz(child_start_[sz(nsn)]));
            {
                std::vector<int> fill(child_start_.begin(), child_start_.end() - 1);
                for (int i = 0; i < nsn; ++i)
                    if (sn_[sz(i)].parent != -1) child_[sz(fill[sz(sn_[sz(i)].parent)]++)] = i;
            }

            // Row structure of each supernode: its columns, then the rows below them from its own
            // columns of A and from its children's updates.
            {
                std::vector<int> mark(sz(n), -1), tmp;
                size_t l_at = 0;
                for (int i = 0; i < nsn; ++i) {
                    Supernode& s = sn_[sz(i)];
                    const int last = s.first + s.nodes - 1;
                    tmp.clear();
                    for (int j = s.first; j <= last; ++j) {
                        const int v = perm_[sz(j)];
                        for (int p = xadj[sz(v)]; p < xadj[sz(v) + 1]; ++p) {
                            const int r = iperm_[sz(adj[sz(p)])];
                            if (r > last && mark[sz(r)] != i) {
                                mark[sz(r)] = i;
                                tmp.push_back(r);
                            }
                        }
                    }
                    for (int q = child_start_[sz(i)]; q < child_start_[sz(i) + 1]; ++q) {
                        const Supernode& c = sn_[sz(child_[sz(q)])];
                        for (size_t t = c.row_at + sz(c.nodes); t < c.row_at + sz(c.rows); ++t) {
                            const int r = rows_[t];
                            if (r > last && mark[sz(r)] != i) {
                                mark[sz(r)] = i;
                                tmp.push_back(r);
                            }
                        }
                    }
                    std::sort(tmp.begin(), tmp.end());
                    s.row_at = rows_.size();
                    for (int j = s.first; j <= last; ++j) rows_.push_back(j);
                    rows_.insert(rows_.end(), tmp.begin(), tmp.end());
                    s.rows = s.nodes + static_cast<int>(tmp.size());
                    s.l_at = l_at;
                    l_at += packed_columns(s.rows * f, s.nodes * f);
                    s.cost = front_cost(static_cast<double>(s.nodes) * f,
                                        static_cast<double>(s.rows) * f);
                    flops_ += s.cost;
                }
                l_size_ = l_at;
            }
        };
        const auto in = [&rep](int r) { return rep[sz(r)] == r; };
        const std::vector<int> fpost = postorder(final_parent, in);
        lay_out(fpost);
        // Liu's order of the children: the update matrices wait on a stack until their parent
        // takes them, and a subtree needs most while it runs (its peak) and its update after.
        // Children taken by their peak less their update, the largest first, keep the stack
        // lowest.
        const int nsn = static_cast<int>(sn_.size());
        std::vector<double> rank(sz(ns0), 0.0);
        {
            auto update_size = [&](int i) {
                const int m = (sn_[sz(i)].rows - sn_[sz(i)].nodes) * f;
                return m > 0 ? static_cast<double>(packed_size(m)) : 0.0;
            };
            std::vector<double> peak(sz(nsn), 0.0);
            std::vector<int> kids;
            for (int i = 0; i < nsn; ++i) {
                kids.assign(child_.begin() + child_start_[sz(i)],
                            child_.begin() + child_start_[sz(i) + 1]);
                std::stable_sort(kids.begin(), kids.end(), [&](int x, int y) {
                    return peak[sz(x)] - update_size(x) > peak[sz(y)] - update_size(y);
                });
                double held = 0;
                for (const int c : kids) {
                    peak[sz(i)] = std::max(peak[sz(i)], held + peak[sz(c)]);
                    held += update_size(c);
                }
                peak[sz(i)] = std::max(peak[sz(i)], held + update_size(i));
                rank[sz(fpost[sz(i)])] = update_size(i) - peak[sz(i)];
            }
        }
        const std::vector<int> liu = postorder(final_parent, in, [&rank](int x, int y) {
            return rank[sz(x)] != rank[sz(y)] ? rank[sz(x)] < rank[sz(y)] : x < y;
        });
        if (liu != fpost) lay_out(liu);

        // A by node columns in the final order, its blocks at and below the diagonal.
        a_start_.assign(sz(n) + 1, 0);
        for (int c = 0; c < n; ++c) {
            const int v = perm_[sz(c)];
            int below = 0;
            for (int p = xadj[sz(v)]; p < xadj[sz(v) + 1]; ++p)
                if (iperm_[sz(adj[sz(p)])] > c) ++below;
            a_start_[sz(c) + 1] = a_start_[sz(c)] + 1 + below;
        }
        a_rows_.resize(sz(a_start_[sz(n)]));
        for (int c = 0; c < n; ++c) {
            const int v = perm_[sz(c)];
            size_t q = sz(a_start_[sz(c)]);
            a_rows_[q++] = c;
            for (int p = xadj[sz(v)]; p < xadj[sz(v) + 1]; ++p) {
                const int r = iperm_[sz(adj[sz(p)])];
                if (r > c) a_rows_[q++] = r;
            }
            std::sort(a_rows_.begin() + a_start_[sz(c)] + 1, a_rows_.begin() + a_start_[sz(c) + 1]);
        }
        a_.assign(a_rows_.size() * sz(f) * sz(f), 0.0);
        neq_ = n * f;
    } catch (...) {
        reset();
        throw;
    }
}

void SparseLdlt::clear_values() {
    std::fill(a_.begin(), a_.end(), 0.0);
}

int SparseLdlt::block_at(int column, int row) const {
    const auto b = a_rows_.begin() + a_start_[sz(column)];
    const auto e = a_rows_.begin() + a_start_[sz(column) + 1];
    const auto it = std::lower_bound(b, e, row);
    if (it == e || *it != row) return -1;
    return static_cast<int>(it - a_rows_.begin());
}

void SparseLdlt::add_block(int a, int b, const double* k, int ld) {
    if (a < 0 || a >= nodes_ || b < 0 || b >= nodes_)
        throw std::invalid_argument("SparseLdlt::add_block: node out of range");
    const int pa = iperm_[sz(a)], pb = iperm_[sz(b)];
    const int f = f_;
    if (pa == pb) {
        double* blk = a_.data() + sz(a_start_[sz(pa)]) * sz(f) * sz(f);
        for (int r = 0; r < f; ++r)
            for (int c = 0; c < f; ++c) blk[r * f + c] += k[sz(r) * sz(ld) + sz(c)];
        return;
    }
    const int col = std::min(pa, pb), row = std::max(pa, pb);
    const int at = block_at(col, row);
    if (at < 0) throw std::invalid_argument("SparseLdlt::add_block: nodes not coupled");
    double* blk = a_.data() + sz(at) * sz(f) * sz(f);
    if (pa > pb) {
        for (int r = 0; r < f; ++r)
            for (int c = 0; c < f; ++c) blk[r * f + c] += k[sz(r) * sz(ld) + sz(c)];
    } else {
        for (int r = 0; r < f; ++r)
            for (int c = 0; c < f; ++c) blk[r * f + c] += k[sz(c) * sz(ld) + sz(r)];
    }
}

void SparseLdlt::add_diagonal(int equation, double value) {
    if (equation < 0 || equation >= neq_)
        throw std::invalid_argument("SparseLdlt::add_diagonal: equation out of range");
    const int f = f_, k = equation % f;
    a_[sz(a_start_[sz(iperm_[sz(equation / f)])]) * sz(f) * sz(f) + sz(k * f + k)] += value;
}

double SparseLdlt::diagonal(int equation) const {
    if (equation < 0 || equation >= neq_)
        throw std::invalid_argument("SparseLdlt::diagonal: equation out of range");
    const int f = f_, k = equation % f;
    return a_[sz(a_start_[sz(iperm_[sz(equation / f)])]) * sz(f) * sz(f) + sz(k * f + k)];
}

void SparseLdlt::factor_supernode(int s, Work& w, double shift, const double* mass) {
    const Supernode& sn = sn_[sz(s)];
    const int f = f_;
    const int nc = sn.nodes * f, nr = sn.rows * f, m = nr - nc;
    double* a = l_.data() + sn.l_at;
    std::fill(a, a + packed_columns(nr, nc), 0.0);
    const int* rows = rows_.data() + sn.row_at;
    for (int t = 0; t < sn.rows; ++t) w.where[sz(rows[t])] = t;

    // The columns of A, then the shift on the diagonal.
    for (int c = 0; c < sn.nodes; ++c) {
        const int col = sn.first + c;
        for (int p = a_start_[sz(col)]; p < a_start_[sz(col) + 1]; ++p) {
            const int lr = w.where[sz(a_rows_[sz(p)])];
            const double* blk = a_.data() + sz(p) * sz(f) * sz(f);
            for (int kc = 0; kc < f; ++kc) {
                double* dst = a + (packed_column(nr, c * f + kc) + lr * f);
                for (int kr = lr == c ? kc : 0; kr < f; ++kr) dst[kr] += blk[kr * f + kc];
            }
        }
        for (int k = 0; k < f; ++k) {
            double& diag = a[packed_column(nr, c * f + k) + (c * f + k)];
            if (mass != nullptr && shift != 0.0)
                diag -= shift * mass[sz(perm_[sz(col)]) * sz(f) + sz(k)];
            held_[sz(col * f + k)] = diag != 0.0;
            shifted_[sz(col * f + k)] = diag;
        }
    }

    std::vector<UpdateBlock>& updates = *w.updates;
    UpdateBlock& u = updates[sz(s)];
    if (m > 0) u = w.pool->take(packed_size(m), w.threads, w.stacks, (*w.sides)[sz(s)]);

    // Extend-add of the children's updates.
    for (int q = child_start_[sz(s)]; q < child_start_[sz(s) + 1]; ++q) {
        const int ch = child_[sz(q)];
        const Supernode& cs = sn_[sz(ch)];
        const int mn = cs.rows - cs.nodes;
        UpdateBlock& uc = updates[sz(ch)];
        if (mn > 0) {
            const int mc = mn * f;
            w.pos.resize(sz(mn));
            for (int t = 0; t < mn; ++t)
                w.pos[sz(t)] = w.where[sz(rows_[cs.row_at + sz(cs.nodes) + sz(t)])];
            for (int tc = 0; tc < mn; ++tc) {
                const int pc = w.pos[sz(tc)];
                for (int kc = 0; kc < f; ++kc) {
                    const int pj = pc * f + kc;
                    // Entry (row i, this column) of the child at uc[from + i], of the front
                    // at to[base + i].
                    const std::ptrdiff_t from = packed_column(mc, tc * f + kc);
                    double* to = a;
                    std::ptrdiff_t base = packed_column(nr, pj);
                    if (pj >= nc) {
                        to = u.data();
                        base = packed_column(m, pj - nc) - nc;
                    }
                    for (int tr = tc; tr < mn; ++tr) {
                        double* d = to + (base + w.pos[sz(tr)] * f);
                        const double* sr = uc.data() + (from + tr * f);
                        for (int kr = tr == tc ? kc : 0; kr < f; ++kr) d[kr] += sr[kr];
                    }
                }
            }
        }
        w.pool->give(uc);
    }

    factor_front(a, nr, nc, u.data(), d_.data() + sz(sn.first) * sz(f), w.panel, w.wide);
}

SparseLdlt::Split SparseLdlt::split_tree(int threads, int shares) const {
    const int nsn = static_cast<int>(sn_.size());
    Split split;
    std::vector<double> subtree(sz(nsn), 0.0);
    split.first_desc.resize(sz(nsn));
    for (int s = 0; s < nsn; ++s) split.first_desc[sz(s)] = s;
    for (int s = 0; s < nsn; ++s) {
        subtree[sz(s)] += sn_[sz(s)].cost;
        const int p = sn_[sz(s)].parent;
        if (p != -1) {
            subtree[sz(p)] += subtree[sz(s)];
            split.first_desc[sz(p)] = std::min(split.first_desc[sz(p)], split.first_desc[sz(s)]);
        }
    }
    split.top.assign(sz(nsn), threads > 1 ? 0 : 1);
    if (threads <= 1) return split;
    auto less = [&](int x, int y) {
        return subtree[sz(x)] != subtree[sz(y)] ? subtree[sz(x)] < subtree[sz(y)] : x > y;
    };
    std::priority_queue<int, std::vector<int>, decltype(less)> heap(less);
    for (int s = 0; s < nsn; ++s)
        if (sn_[sz(s)].parent == -1) heap.push(s);
    const double target = flops_ / (static_cast<double>(shares) * threads);
    while (!heap.empty()) {
        const int s = heap.top();
        if (subtree[sz(s)] <= target) break;
        heap.pop();
        if (child_start_[sz(s)] == child_start_[sz(s) + 1]) {
            split.parts.push_back(s);
            continue;
        }
        split.top[sz(s)] = 1;
        for (int q = child_start_[sz(s)]; q < child_start_[sz(s) + 1]; ++q)
            heap.push(child_[sz(q)]);
    }
    while (!heap.empty()) {
        split.parts.push_back(heap.top());
        heap.pop();
    }
    std::sort(split.parts.begin(), split.parts.end(), [&](int x, int y) {
        return subtree[sz(x)] != subtree[sz(y)] ? subtree[sz(x)] > subtree[sz(y)] : x < y;
    });
    return split;
}

size_t SparseLdlt::plan_phases(Split& split, int threads, const std::vector<char>& sides,
                               std::vector<size_t>& part_room) const {
    constexpr size_t kUnbounded = size_t{1} << 60;
    const int nsn = static_cast<int>(sn_.size());
    std::vector<size_t> at(sz(nsn), 0);
    auto length = [&](int s) {
        const Supernode& sn = sn_[sz(s)];
        const int m = (sn.rows - sn.nodes) * f_;
        return m > 0 ? Pool::aligned(packed_size(m)) : size_t{0};
    };
    auto run = [&](TwoStacks& on, int s) {
        if (const size_t len = length(s); len > 0) at[sz(s)] = on.push(len, sides[sz(s)]);
        for (int q = child_start_[sz(s)]; q < child_start_[sz(s) + 1]; ++q) {
            const int c = child_[sz(q)];
            if (length(c) > 0) on.pop(at[sz(c)], sides[sz(c)]);
        }
    };
    // The room of all supernodes one after the other; the phases may take an eighth more.
    TwoStacks shared, own;
    shared.reset(nullptr, kUnbounded);
    for (int s = 0; s < nsn; ++s) run(shared, s);
    const size_t budget = shared.most + shared.most / 8;
    const size_t n = split.parts.size();
    part_room.assign(n, 0);
    std::vector<size_t> by_place(n);
    for (size_t i = 0; i < n; ++i) {
        by_place[i] = i;
        own.reset(nullptr, kUnbounded);
        const int root = split.parts[i];
        for (int s = split.first_desc[sz(root)]; s <= root; ++s) run(own, s);
        part_room[i] = own.most;
    }
    std::sort(by_place.begin(), by_place.end(),
              [&](size_t x, size_t y) { return split.parts[x] < split.parts[y]; });
    // Each phase takes the next subtrees in the order of the tree while their ranges and what
    // the shared stacks hold stay within the budget (one at least); then the supernodes of the
    // top whose subtrees are all done. A tighter budget holds less at once but leaves threads
    // idle more often.
    split.phase.assign(sz(nsn), -1);
    std::vector<char> dissolved(n, 0);
    shared.reset(nullptr, kUnbounded);
    size_t room = 0, next = 0;
    int ph = 0, next_top = 0;
    for (;; ++ph) {
        const size_t first = next;
        size_t ranges = 0;
        while (next < n &&
               (next == first || shared.used() + ranges + part_room[by_place[next]] <= budget)) {
            ranges += part_room[by_place[next]];
            split.phase[sz(split.parts[by_place[next]])] = ph;
            ++next;
        }
        if (next - first == 1 && threads > 1) {
            // A subtree alone in its phase runs as the top does, on all threads.
            const int root = split.parts[by_place[first]];
            for (int s = split.first_desc[sz(root)]; s <= root; ++s) split.top[sz(s)] = 1;
            dissolved[by_place[first]] = 1;
            ranges = 0;
        }
        room = std::max(room, shared.used() + ranges);
        for (size_t k = first; k < next; ++k) {
            if (dissolved[by_place[k]]) continue;
            const int root = split.parts[by_place[k]];
            if (const size_t len = length(root); len > 0)
                at[sz(root)] = shared.push(len, sides[sz(root)]);
        }
        const int ready = next < n ? split.first_desc[sz(split.parts[by_place[next]])] : nsn;
        for (; next_top < ready; ++next_top)
            if (split.top[sz(next_top)]) {
                split.phase[sz(next_top)] = ph;
                run(shared, next_top);
            }
        if (next == n) break;
    }
    split.phases = ph + 1;
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
        if (!dissolved[i]) {
            split.parts[kept] = split.parts[i];
            part_room[kept] = part_room[i];
            ++kept;
        }
    split.parts.resize(kept);
    part_room.resize(kept);
    return std::max(room, shared.most);
}

void SparseLdlt::factorise(double shift, const double* mass, int threads,
                           const std::function<void(long long, long long)>& progress) {
    factorised_ = false;
    negatives_ = 0;
    smallest_pivot_ = std::numeric_limits<double>::infinity();
    smallest_equation_ = -1;
    threads = std::max(threads, 1);
    // Fresh pages come cleared and are first touched by the thread that factorises their
    // supernode (which clears its block anyway), so that the page faults are shared out too.
    if (l_.size() != l_size_) {
        l_.assign_zeros(l_size_);
        // The top of the tree runs on the calling thread: its pages are touched here, shared
        // among the threads, before the subtrees start.
        if (threads > 1) {
            constexpr size_t chunk = size_t{1} << 21;  // doubles
            std::atomic<bool> stop{false};
            run_jobs((l_size_ + chunk - 1) / chunk, threads, stop, [&](size_t i, int) {
                double* p = l_.data() + i * chunk;
                const size_t n = std::min(chunk, l_size_ - i * chunk);
                for (size_t k = 0; k < n; k += 512) p[k] = 0.0;
            });
        }
    }
    d_.assign(sz(neq_), 0.0);
    held_.assign(sz(neq_), 0);
    shifted_.assign(sz(neq_), 0.0);
    smallest_ratio_ = std::numeric_limits<double>::infinity();
    const int nsn = static_cast<int>(sn_.size());
    std::vector<UpdateBlock> updates(sz(nsn));
    const long long total = static_cast<long long>(flops_) + 1;
    std::atomic<long long> done{0};
    long long reported = -1;
    const long long step = total / 100 + 1;
    auto report = [&] {
        if (!progress) return;
        const long long now = done.load();
        if (reported < 0 || now - reported >= step) {
            reported = now;
            progress(now, total);
        }
    };
    if (!pool_) pool_ = std::make_unique<Pool>();
    // The stack of each update by the depth of its supernode.
    std::vector<char> sides(sz(nsn));
    for (int s = nsn - 1; s >= 0; --s) {
        const int p = sn_[sz(s)].parent;
        sides[sz(s)] = p == -1 ? 0 : static_cast<char>(1 - sides[sz(p)]);
    }
    // Subtrees half as large as the solve's fit a phase more often and so keep the threads
    // busier; where they would need more room than the solve's, those are taken.
    Split split = split_tree(threads, 8);
    std::vector<size_t> part_room;
    size_t room = plan_phases(split, threads, sides, part_room);
    if (threads > 1) {
        Split larger = split_tree(threads, 4);
        std::vector<size_t> larger_room;
        const size_t need = plan_phases(larger, threads, sides, larger_room);
        if (need < room) {
            split = std::move(larger);
            part_room.swap(larger_room);
            room = need;
        }
    }
    pool_->begin(room);
    TwoStacks& shared = pool_->shared;
    while (works_.size() < sz(threads)) works_.push_back(std::make_unique<Work>());
    auto work = [&](int t) -> Work& {
        Work& w = *works_[sz(t)];
        w.where.resize(sz(nodes_));
        w.updates = &updates;
        w.pool = pool_.get();
        w.sides = &sides;
        w.threads = 1;
        return w;
    };
    report();

    std::atomic<bool> stop{false};
    std::vector<int> parts;
    std::vector<std::pair<int, size_t>> wave;  // (root, index in split.parts)
    std::vector<TwoStacks> own(split.parts.size());
    for (int ph = 0; ph < split.phases; ++ph) {
        // The subtrees of the phase, costliest first, each with two stacks in a range of the
        // middle of the shared block: in the order of the tree, those whose root goes on the low
        // stack from its end up, the others from the high stack's start down.
        parts.clear();
        wave.clear();
        for (size_t i = 0; i < split.parts.size(); ++i)
            if (split.phase[sz(split.parts[i])] == ph) {
                parts.push_back(split.parts[i]);
                wave.emplace_back(split.parts[i], i);
            }
        std::sort(wave.begin(), wave.end());
        std::array<size_t, 2> edge = shared.top;
        for (const auto& [root, i] : wave) {
            const size_t len = part_room[i];
            if (edge[1] - edge[0] < len) throw std::logic_error("SparseLdlt: update room");
            const int side = sides[sz(root)];
            if (side == 1) edge[1] -= len;
            own[i].reset(shared.base + (side == 0 ? edge[0] : edge[1]), len);
            if (side == 0) edge[0] += len;
        }
        run_jobs(parts.size(), threads, stop, [&](size_t j, int t) {
            Work& w = work(t);
            const int root = parts[j];
            size_t i = 0;
            while (split.parts[i] != root) ++i;
            w.stacks = &own[i];
            for (int s = split.first_desc[sz(root)]; s <= root && !stop; ++s) {
                factor_supernode(s, w, shift, mass);
                done += static_cast<long long>(sn_[sz(s)].cost);
                if (t == 0) report();
            }
        });
        // The roots' updates onto the shared stacks, in the order of the tree: each moves down
        // the low stack or up the high one, never onto a range not yet moved.
        for (const auto& [root, i] : wave) pool_->lift(updates[sz(root)]);
        Work& w = work(0);
        w.stacks = &shared;
        const BlasThreads blas(threads);
        w.threads = threads;
        for (int s = 0; s < nsn; ++s) {
            if (!split.top[sz(s)] || split.phase[sz(s)] != ph) continue;
            factor_supernode(s, w, shift, mass);
            done += static_cast<long long>(sn_[sz(s)].cost);
            report();
        }
    }

    const int f = f_;
    for (int e = 0; e < neq_; ++e) {
        if (!held_[sz(e)]) continue;
        const double p = d_[sz(e)];
        if (p < 0) ++negatives_;
        if (p < smallest_pivot_) {
            smallest_pivot_ = p;
            smallest_equation_ = perm_[sz(e / f)] * f + e % f;
        }
        smallest_ratio_ = std::min(smallest_ratio_, p / std::fabs(shifted_[sz(e)]));
    }

    factorised_ = true;
    if (progress) progress(total, total);
}

void SparseLdlt::solve(double* v, int width, int stride, int threads) const {
    if (!factorised_) throw std::logic_error("SparseLdlt::solve: not factorised");
    if (width <= 0) return;
    threads = std::max(threads, 1);
    const int f = f_;
    const int nsn = static_cast<int>(sn_.size());
    auto eq_of = [&](int node, int k) { return sz(perm_[sz(node)]) * sz(f) + sz(k); };
    struct Buffers {
        std::vector<int> where;
        std::vector<double> front;  // rows of a supernode x width, by columns
        std::vector<double> parts;
    };
    std::vector<Buffers> buffers(sz(threads));
    // What each supernode's forward step leaves for its parent's rows (row by row), as the
    // factorisation passes its updates up: subtrees on different threads never share a vector.
    std::vector<std::vector<double>> passed(sz(nsn));

    // Forward: L y = b.
    auto forward = [&](int s, Buffers& w, int top_threads) {
        const Supernode& sn = sn_[sz(s)];
        const int nc = sn.nodes * f, nr = sn.rows * f, m = nr - nc;
        const double* l = l_.data() + sn.l_at;
        const int* rows = rows_.data() + sn.row_at;
        w.where.resize(sz(nodes_));
        w.front.assign(sz(nr) * sz(width), 0.0);
        double* buf = w.front.data();
        for (int t = 0; t < sn.rows; ++t) w.where[sz(rows[t])] = t;
        for (int t = 0; t < sn.nodes; ++t)
            for (int k = 0; k < f; ++k) {
                const double* src = v + eq_of(rows[t], k) * sz(stride);
                for (int j = 0; j < width; ++j) buf[sz(t * f + k) + sz(j) * sz(nr)] = src[j];
            }
        for (int q = child_start_[sz(s)]; q < child_start_[sz(s) + 1]; ++q) {
            const Supernode& cs = sn_[sz(child_[sz(q)])];
            std::vector<double>& from = passed[sz(child_[sz(q)])];
            for (int t = 0; t < cs.rows - cs.nodes; ++t) {
                const int p = w.where[sz(rows_[cs.row_at + sz(cs.nodes) + sz(t)])];
                for (int k = 0; k < f; ++k) {
                    const double* src = from.data() + sz(t * f + k) * sz(width);
                    double* dst = buf + sz(p * f + k);
                    for (int j = 0; j < width; ++j) dst[sz(j) * sz(nr)] += src[j];
                }
            }
            std::vector<double>().swap(from);
        }
        front_forward(l, nr, nc, buf, width, top_threads);
        for (int t = 0; t < sn.nodes; ++t)
            for (int k = 0; k < f; ++k) {
                double* dst = v + eq_of(rows[t], k) * sz(stride);
                for (int j = 0; j < width; ++j) dst[j] = buf[sz(t * f + k) + sz(j) * sz(nr)];
            }
        if (m == 0) return;
        std::vector<double>& out = passed[sz(s)];
        out.resize(sz(m) * sz(width));
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < width; ++j)
                out[sz(i) * sz(width) + sz(j)] = buf[sz(nc + i) + sz(j) * sz(nr)];
    };
    // Backward: L^T x = z, the rows below a supernode's columns being final already.
    auto backward = [&](int s, Buffers& w, int top_threads) {
        const Supernode& sn = sn_[sz(s)];
        const int nc = sn.nodes * f, nr = sn.rows * f;
        const double* l = l_.data() + sn.l_at;
        const int* rows = rows_.data() + sn.row_at;
        w.front.resize(sz(nr) * sz(width));
        double* buf = w.front.data();
        for (int t = 0; t < sn.rows; ++t)
            for (int k = 0; k < f; ++k) {
                const double* src = v + eq_of(rows[t], k) * sz(stride);
                for (int j = 0; j < width; ++j) buf[sz(t * f + k) + sz(j) * sz(nr)] = src[j];
            }
        front_backward(l, nr, nc, buf, width, top_threads, w.parts);
        for (int t = 0; t < sn.nodes; ++t)
            for (int k = 0; k < f; ++k) {
                double* dst = v + eq_of(rows[t], k) * sz(stride);
                for (int j = 0; j < width; ++j) dst[j] = buf[sz(t * f + k) + sz(j) * sz(nr)];
            }
    };

    // The subtrees on the threads, the top of the tree on the calling thread, which shares the
    // rows of its fronts among the threads: upwards in the forward pass, downwards in the
    // backward pass.
    const Split split = split_tree(threads, 4);
    std::atomic<bool> stop{false};
    run_jobs(split.parts.size(), threads, stop, [&](size_t i, int t) {
        const int root = split.parts[i];
        for (int s = split.first_desc[sz(root)]; s <= root; ++s) forward(s, buffers[sz(t)], 1);
    });
    for (int s = 0; s < nsn; ++s)
        if (split.top[sz(s)]) forward(s, buffers[0], threads);
    // The pivots; a pivot of 0 gives 0.
    for (int e = 0; e < neq_; ++e) {
        const double p = d_[sz(e)];
        const double inv = p != 0.0 ? 1.0 / p : 0.0;
        double* x = v + eq_of(e / f, e % f) * sz(stride);
        for (int j = 0; j < width; ++j) x[j] *= inv;
    }
    for (int s = nsn - 1; s >= 0; --s)
        if (split.top[sz(s)]) backward(s, buffers[0], threads);
    run_jobs(split.parts.size(), threads, stop, [&](size_t i, int t) {
        const int root = split.parts[i];
        for (int s = root; s >= split.first_desc[sz(root)]; --s) backward(s, buffers[sz(t)], 1);
    });
}

long long SparseLdlt::factor_entries() const {
    long long n = 0;
    for (const Supernode& s : sn_)
        n += static_cast<long long>(
            trapezoid(static_cast<double>(s.nodes) * f_, static_cast<double>(s.rows) * f_));
    return n;
}

size_t SparseLdlt::bytes() const {
    return sizeof(double) * (std::max(l_.size(), l_size_) + a_.capacity() + d_.capacity()) +
           sizeof(int) *
               (perm_.capacity() + iperm_.capacity() + a_start_.capacity() + a_rows_.capacity() +
                rows_.capacity() + child_start_.capacity() + child_.capacity()) +
           sizeof(Supernode) * sn_.capacity() + held_.capacity() + work_bytes();
}

size_t SparseLdlt::work_bytes() const {
    size_t b = pool_ ? pool_->bytes() : 0;
    for (const auto& w : works_)
        b += sizeof(int) * (w->where.capacity() + w->pos.capacity()) +
             sizeof(double) * (w->panel.capacity() + w->wide.capacity());
    return b;
}

}  // namespace rumo
