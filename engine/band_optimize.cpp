// Bandwidth-reducing renumbering of the nodes over adjacency lists.
#include "engine/band_optimize.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "engine/calc_state.h"
#include "engine/run_messages.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo {

NodeGraph node_graph(int n, std::span<const std::pair<int, int>> relations) {
    NodeGraph g;
    g.n = std::max(n, 0);
    const auto valid = [&](const std::pair<int, int>& r) {
        return r.first != r.second && r.first >= 0 && r.second >= 0 && r.first < g.n &&
               r.second < g.n;
    };
    // Both directions of every relation, kept in the order found (a counting sort by node).
    std::vector<int> count(static_cast<size_t>(g.n) + 1, 0);
    for (const auto& r : relations) {
        if (!valid(r)) continue;
        ++count[static_cast<size_t>(r.first) + 1];
        ++count[static_cast<size_t>(r.second) + 1];
    }
    for (int p = 0; p < g.n; ++p) count[p + 1] += count[p];
    std::vector<int> raw(static_cast<size_t>(count[g.n]));
    std::vector<int> fill(count.begin(), count.end() - 1);
    for (const auto& r : relations) {
        if (!valid(r)) continue;
        raw[fill[r.first]++] = r.second;
        raw[fill[r.second]++] = r.first;
    }
    // Drop repeated neighbours, keeping the first occurrence.
    g.offset.assign(static_cast<size_t>(g.n) + 1, 0);
    g.adj.reserve(raw.size());
    std::vector<int> seen(static_cast<size_t>(g.n), -1);
    for (int p = 0; p < g.n; ++p) {
        for (int k = count[p]; k < count[p + 1]; ++k) {
            const int q = raw[k];
            if (seen[q] == p) continue;
            seen[q] = p;
            g.adj.push_back(q);
        }
        g.offset[p + 1] = static_cast<int>(g.adj.size());
    }
    return g;
}

namespace {

// Half-bandwidth of a numbering (final numbers by sort position) over the carried reach of the
// band rows: d * (1 + the largest step from a node to a higher-numbered neighbour).
int band_width(const NodeGraph& g, const std::vector<int>& final_number, int d) {
    const int n = g.n;
    // By final number: the highest neighbour's number, 0 without neighbours.
    std::vector<int> highest(static_cast<size_t>(n) + 1, 0);
    for (int p = 0; p < n; ++p) {
        const int f = final_number[p];
        for (int q : g.neighbours(p)) highest[f] = std::max(highest[f], final_number[q]);
    }
    long long reach = 0, width = 0;
    for (int f = 1; f <= n; ++f) {
        --reach;
        if (highest[f] == 0) continue;
        reach = std::max<long long>(reach, highest[f] - f);
        width = std::max(width, (reach + 1) * d);
    }
    return static_cast<int>(width);
}

}  // namespace

namespace {

// A graph as the walks read it, with the storage of the walks kept from one trial to the next.
// A node's state and the start of its neighbour list share a cache line: a walk over a large
// structure visits its nodes far apart in memory.
struct WalkWork {
    struct Node {
        // First walk: the first number, 0 while not reached. Second walk: minus the final number
        // once the node has one.
        int state;
        int begin;  // of the neighbour list in `adj`; the next node's begin ends it
    };
    int n = 0;
    std::vector<Node> node;  // n + 1 entries
    const int* adj = nullptr;
    std::vector<int> queue;
    std::vector<uint64_t> keys;  // first number << 32 | node, of the neighbours to number

    // Takes the graph, which must outlive the walks.
    explicit WalkWork(const NodeGraph& g) : n(g.n), adj(g.adj.data()) {
        node.resize(static_cast<size_t>(n) + 1);
        for (size_t p = 0; p < node.size() && p < g.offset.size(); ++p) node[p] = {0, g.offset[p]};
        queue.resize(static_cast<size_t>(n));
    }
    int state(int p) const { return node[static_cast<size_t>(p)].state; }
};

enum class Walk { not_connected, abandoned, done };

// Internal index 1 of a start offset: the sort position (0-based) the first walk begins at.
int start_position(int n, int start) {
    if (n <= 0) return 0;
    const int s = ((start % n) + n) % n;
    return (n - s) % n;
}

// The two walks from position p0. On `done` the state holds minus the final number of every node;
// on `not_connected` the nodes the first walk reached have a state other than 0.
Walk walk(WalkWork& w, int p0, int d, int give_up) {
    const int n = w.n;
    if (n == 0) return Walk::not_connected;
    WalkWork::Node* const node = w.node.data();
    const int* const adj = w.adj;
    int* const queue = w.queue.data();
    for (int p = 0; p < n; ++p) node[p].state = 0;

    // First walk, breadth-first; the queue lists the nodes by first number.
    node[p0].state = 1;
    queue[0] = p0;
    int next = 2, head = 0, tail = 1;
    while (next != n + 1) {
        if (head == tail) return Walk::not_connected;
        const int p = queue[head++];
        for (int k = node[p].begin, end = node[p + 1].begin; k < end; ++k) {
            const int q = adj[k];
            if (node[q].state != 0) continue;
            node[q].state = next++;
            queue[tail++] = q;
        }
    }

    // Second walk, backwards from the node numbered last, neighbours by falling first number. The
    // queue is taken again: only its last entry of the first walk is still needed.
    const int last = queue[n - 1];
    node[last].state = -n;
    queue[0] = last;
    next = n - 1;
    head = 0;
    tail = 1;
    while (next >= 1) {
        if (head == tail) return Walk::not_connected;
        const int p = queue[head++];
        const int begin = node[p].begin, end = node[p + 1].begin;
        w.keys.clear();
        for (int k = begin; k < end; ++k) {
            const int q = adj[k];
            if (node[q].state > 0)
                w.keys.push_back(uint64_t{static_cast<uint32_t>(node[q].state)} << 32 |
                                 static_cast<uint32_t>(q));
        }
        std::sort(w.keys.begin(), w.keys.end(), std::greater<>());
        for (uint64_t key : w.keys) {
            const int q = static_cast<int>(key & 0xffffffffU);
            node[q].state = -(next--);
            queue[tail++] = q;
        }
        // Every neighbour of p is numbered now, each pair for good: the band is at least as
        // wide as the farthest of them.
        if (give_up > 0) {
            const int f = -node[p].state;
            int reach = 0;
            for (int k = begin; k < end; ++k)
                reach = std::max(reach, std::abs(-node[adj[k]].state - f));
            if (static_cast<long long>(reach + 1) * d >= give_up) return Walk::abandoned;
        }
    }
    return Walk::done;
}

// The numbering a walk left in `w`, into `b` (its vectors reused).
void take_numbering(const NodeGraph& g, Walk result, const WalkWork& w, int d, BandNumbering& b) {
    const size_t n = static_cast<size_t>(g.n);
    b.connected = result == Walk::done;
    b.abandoned = result == Walk::abandoned;
    b.half_band = 0;
    b.final_number.assign(n, 0);
    b.reached.assign(n, 1);
    if (result == Walk::not_connected) {
        for (size_t p = 0; p < n; ++p) b.reached[p] = w.state(static_cast<int>(p)) != 0;
    } else if (result == Walk::done) {
        for (size_t p = 0; p < n; ++p) b.final_number[p] = -w.state(static_cast<int>(p));
        b.half_band = band_width(g, b.final_number, d);
    }
}

}  // namespace

BandNumbering band_number(const NodeGraph& g, int start, int d, int give_up) {
    BandNumbering b;
    WalkWork w(g);
    const Walk result = walk(w, start_position(g.n, start), d, give_up);
    take_numbering(g, result, w, d, b);
    return b;
}

void band_profile(const NodeGraph& g, const BandNumbering& b, std::vector<int>& lower,
                  std::vector<int>& upper) {
    const int n = g.n;
    std::vector<int> low(static_cast<size_t>(n) + 1, 0), high(static_cast<size_t>(n) + 1, 0);
    std::vector<char> any(static_cast<size_t>(n) + 1, 0);
    for (int p = 0; p < n; ++p) {
        const int f = b.final_number[p];
        for (int q : g.neighbours(p)) {
            const int h = b.final_number[q];
            low[f] = std::max(low[f], f - h);
            if (!any[f] || h - f > high[f]) high[f] = h - f;
            any[f] = 1;
        }
    }
    lower.assign(static_cast<size_t>(n), 0);
    upper.assign(static_cast<size_t>(n), 0);
    int up = 0;
    for (int f = 1; f <= n; ++f) {
        --up;
        if (any[f]) up = std::max(up, high[f]);
        lower[f - 1] = low[f];
        upper[f - 1] = up;
    }
}

namespace {

// Makes sure sort position lr of the chapter is valid for 1..nrec.
void ensure_sorted(int ic) {
    const DbmChapter* c = dbm_store().chapter(ic);
    if (c && c->nsrt != c->nrec) dbm_sort(ic, "pack");
}

template <class Record>
void add_relations(int ic, const std::vector<int>& position,
                   std::vector<std::pair<int, int>>& out) {
    ensure_sorted(ic);
    const int nrec = dbm_nrec(ic);
    const auto pos = [&](int node) {
        return node >= 1 && node < static_cast<int>(position.size()) ? position[node] : -1;
    };
    // Only the two end fields of each record are read: the records of a large model do not fit
    // in any cache, their ends do.
    for (int lr = 1; lr <= nrec; ++lr) {
        const std::byte* rec = dbm_store().record(ic, dbm_store().sorted_record(ic, lr));
        if (rec == nullptr) continue;
        int a = 0, b = 0;
        std::memcpy(&a, rec + offsetof(Record, node_a), sizeof a);
        std::memcpy(&b, rec + offsetof(Record, node_b), sizeof b);
        out.emplace_back(pos(a), pos(b));
    }
}

}  // namespace

NodeGraph node_graph_from_store() {
    ensure_sorted(CHAP_KNOT);
    const int n = dbm_nrec(CHAP_KNOT);
    std::vector<int> position(static_cast<size_t>(dbm_mrec(CHAP_KNOT)) + 1, -1);
    for (int lr = 1; lr <= n; ++lr) position[dbm_store().sorted_record(CHAP_KNOT, lr)] = lr - 1;
    std::vector<std::pair<int, int>> relations;
    relations.reserve(static_cast<size_t>(dbm_nrec(CHAP_STAB) + dbm_nrec(CHAP_KOPP)));
    add_relations<StabRecord>(CHAP_STAB, position, relations);
    add_relations<KoppRecord>(CHAP_KOPP, position, relations);
    return node_graph(n, relations);
}

void band_store(const NodeGraph& g, const BandNumbering& b, int d) {
    ensure_sorted(CHAP_KNOT);
    g_calc_header.half_band = b.connected ? b.half_band : 0;
    std::vector<int> lower, upper;
    if (b.connected) band_profile(g, b, lower, upper);
    KnotRecord k;
    for (int p = 0; p < g.n && p < dbm_nrec(CHAP_KNOT); ++p) {
        if (!dbm_sget(CHAP_KNOT, p + 1, &k)) continue;
        if (b.connected) {
            k.mark = (b.final_number[p] - 1) * d;
            k.eq_pos = lower[p];
            k.eq_max = upper[p];
        } else {
            k.mark = b.reached[p] ? 0 : -1;
        }
        dbm_sput(CHAP_KNOT, p + 1, &k);
    }
}

void band_optimize(int start) {
    run_status_step("Bandbreite optimieren");
    g_calc_header.half_band = 0;
    const NodeGraph g = node_graph_from_store();
    run_progress(4, 10);
    const BandNumbering b = band_number(g, start, g_calc_header.ndof);
    run_progress(8, 10);
    band_store(g, b, g_calc_header.ndof);
    run_progress(10, 10);
}

void band_trials(int renumber) {
    try {
        run_status_step("Bandbreite optimieren");
        const NodeGraph g = node_graph_from_store();
        const int n = g.n;
        const int d = g_calc_header.ndof;
        const int step = std::max(50, n / 100);
        const int trials = renumber ? std::max(1, n / step) : 1;

        BandNumbering best, trial;
        WalkWork work(g);
        for (int i = 0; i < trials; ++i) {
            // A later trial counts only when it is narrower than the best so far.
            const Walk result =
                walk(work, start_position(n, i * step), d, i == 0 ? 0 : best.half_band);
            run_progress(i, trials);
            if (i == 0) {
                take_numbering(g, result, work, d, best);
                if (!best.connected || best.half_band == 0) {
                    band_store(g, best, d);
                    run_message('X',
                                "Das System ist nicht zusammenhängend!\n"
                                "In der 3D-Ansicht sind die betroffenen Knoten markiert.");
                }
            } else if (result == Walk::done) {
                take_numbering(g, result, work, d, trial);
                if (trial.half_band < best.half_band) std::swap(best, trial);
            }
        }
        // A renumbering must not widen the band of the numbering the nodes already have.
        BandNumbering as_is;
        as_is.connected = true;
        as_is.reached.assign(static_cast<size_t>(n), 1);
        as_is.final_number.resize(static_cast<size_t>(n));
        for (int p = 0; p < n; ++p) as_is.final_number[p] = p + 1;
        as_is.half_band = band_width(g, as_is.final_number, d);
        if (as_is.half_band < best.half_band) best = std::move(as_is);
        band_store(g, best, d);
        run_progress(9, 9);
    } catch (const std::bad_alloc&) {
        run_message('X', "Nicht genügend Speicher für die Bandbreitenoptimierung!");
    }
}

}  // namespace rumo
