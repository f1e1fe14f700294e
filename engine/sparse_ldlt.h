// A sparse LDL^T of a symmetric matrix whose equations come in node blocks, for the eigenvalue
// solver's factorisations of stiffness matrices too large for a band. The nodes are ordered by
// nested dissection (METIS) on the node graph; the factor is built supernode by supernode,
// multifrontal, with the dense work in level-3 BLAS. No pivoting: a pivot of exactly 0 divides to
// 0 and its equation takes no further part, as in band_factor_all.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/zeroed_buffer.h"
#include "platform/host/large_memory.h"

namespace rumo {

// Symmetric matrix whose equations come in node blocks: equation = node * f + k, k < f.
class SparseLdlt {
  public:
    SparseLdlt();
    ~SparseLdlt();
    SparseLdlt(const SparseLdlt&) = delete;
    SparseLdlt& operator=(const SparseLdlt&) = delete;

    // Orders the nodes (nested dissection on the node graph) and finds the factor's structure.
    // `pairs`: nodes coupled by an element (either order, duplicates and a == b allowed). Nodes
    // coupled to nothing are fine. f in 1..6; a node outside 0..nodes-1 or another f gives
    // std::invalid_argument. Throws std::bad_alloc like any allocation; the object is then empty.
    // The values of A are 0 afterwards.
    void analyse(int nodes, int f, const std::vector<std::array<int, 2>>& pairs);
    // The same with the caller's fill-reducing order in place of nested dissection: order[i] is
    // the node eliminated i-th (a permutation of 0..nodes-1, else std::invalid_argument).
    void analyse(int nodes, int f, const std::vector<std::array<int, 2>>& pairs,
                 const std::vector<int>& order);
    int equations() const { return neq_; }

    // The matrix A (kept apart from the factor, so that it can be factorised again at a shift).
    void clear_values();
    // Adds the f x f block of A coupling node a (rows) with node b (columns), row-major with row
    // stride ld. For a == b the whole symmetric block is given (its lower triangle is used). a and
    // b must be coupled in `pairs` (or equal); otherwise std::invalid_argument.
    void add_block(int a, int b, const double* k, int ld);
    void add_diagonal(int equation, double value);
    double diagonal(int equation) const;  // of A

    // LDL^T of A - shift * diag(mass) without pivoting (mass may be null for shift 0), in the
    // nested-dissection order, on `threads` threads: independent subtrees on threads of their
    // own with one BLAS thread each, then the top of the tree on the calling thread with
    // `threads` BLAS threads (rested afterwards). The same number of threads gives the same bits
    // every run; other numbers differ by rounding. A pivot of exactly 0
    // divides to 0: its equation takes no further part and solves to 0. Calls progress(done,
    // total) on the calling thread now and then if given; an exception from it (or a
    // std::bad_alloc) ends the factorisation, the object stays fit to be factorised again.
    void factorise(double shift, const double* mass, int threads,
                   const std::function<void(long long, long long)>& progress = {});
    bool factorised() const { return factorised_; }

    // After factorise: the number of negative pivots among the equations whose diagonal of
    // A - shift*M was not exactly 0 (Sturm count), the smallest pivot among those (infinity when
    // there is none), and the 0-based equation (original numbering) of that smallest pivot (-1
    // when there is none).
    int negatives() const { return negatives_; }
    double smallest_pivot() const { return smallest_pivot_; }
    int smallest_pivot_equation() const { return smallest_equation_; }
    // The smallest ratio of a pivot to its equation's diagonal of A - shift*M (infinity when
    // there is none): how many digits the elimination lost there, as near a mechanism.
    double smallest_pivot_ratio() const { return smallest_ratio_; }

    // Solves (LDL^T) x = v in place for `width` vectors stored equation by equation, equation i's
    // vector j at v[i * stride + j] (stride >= width). Equations with a zero pivot get 0.
    // Independent subtrees run on `threads` threads; the result has the same bits whatever the
    // number of threads. std::logic_error before a factorisation has ended.
    void solve(double* v, int width, int stride, int threads) const;

    // Entries of the factor L (diagonal included), for memory figures and the solve's cost.
    long long factor_entries() const;
    // Multiplications of the factorisation (about).
    double factor_flops() const { return flops_; }
    int supernodes() const { return static_cast<int>(sn_.size()); }
    // Bytes held (factor + A + structure + working memory); the factor counts from analyse on,
    // though it is only allocated by the first factorise.
    size_t bytes() const;
    // The working memory kept for the next factorisation (update matrices, buffers of the
    // threads): it is as large as the most the updates take at once.
    size_t work_bytes() const;
    // Gives the working memory back; the next factorisation takes it again.
    void release_work();

  private:
    struct Supernode {
        int first = 0;      // first node (new order)
        int nodes = 0;      // nodes of its columns
        int rows = 0;       // nodes of its rows, its own first
        size_t row_at = 0;  // where its row nodes start in rows_
        size_t l_at = 0;    // where its columns of L start (rows*f each, by blocks)
        int parent = -1;    // supernode
        double cost = 0;    // multiplications of its front
    };
    struct Work;
    struct Pool;
    // Independent subtrees for threads (roots, costliest first; each subtree is the range
    // first_desc[root] .. root) and the supernodes above them.
    struct Split {
        std::vector<int> parts;
        std::vector<int> first_desc;
        std::vector<char> top;
        // The factorisation runs in phases (plan_phases), each some subtrees on the threads
        // and then the supernodes of the top they complete, so that the updates of the
        // subtrees are taken up as they would be on one thread, not all held until the end.
        // The phase of a subtree's root and of a supernode of the top.
        std::vector<int> phase;
        int phases = 1;
    };
    // Each subtree takes about a share of the work of 1 / (shares * threads) at most.
    Split split_tree(int threads, int shares) const;
    // The phases of the split on `threads` threads, the update of supernode s on stack
    // sides[s], and the room (doubles) the updates take in them; part_room: the room of each
    // subtree of the split. A subtree that would be alone in its phase joins the top.
    size_t plan_phases(Split& split, int threads, const std::vector<char>& sides,
                       std::vector<size_t>& part_room) const;

    void reset();
    void factor_supernode(int s, Work& w, double shift, const double* mass);
    void order_nodes(const std::vector<int>& xadj, const std::vector<int>& adj);
    int block_at(int column, int row) const;

    int nodes_ = 0;
    int f_ = 1;
    int neq_ = 0;
    bool factorised_ = false;
    std::vector<int> perm_;   // new node -> original node
    std::vector<int> iperm_;  // original node -> new node

    // A by node columns (new order): rows at and below the diagonal, each an f x f block stored
    // row-major (rows of the row node, columns of the column node).
    std::vector<int> a_start_;
    std::vector<int> a_rows_;
    std::vector<double, LargeAllocator<double>> a_;

    std::vector<Supernode> sn_;
    std::vector<int> rows_;         // row nodes of the supernodes
    std::vector<int> child_start_;  // children of supernode s: child_[child_start_[s] ..]
    std::vector<int> child_;
    ZeroedBuffer<double> l_;  // allocated by the first factorise
    size_t l_size_ = 0;
    std::vector<double> d_;        // pivots by new equation
    std::vector<char> held_;       // diagonal of A - shift*M not 0, by new equation
    std::vector<double> shifted_;  // that diagonal, by new equation
    std::unique_ptr<Pool> pool_;
    std::vector<std::unique_ptr<Work>> works_;
    double flops_ = 0;

    int negatives_ = 0;
    double smallest_pivot_ = 0;
    int smallest_equation_ = -1;
    double smallest_ratio_ = 0;
};

}  // namespace rumo
