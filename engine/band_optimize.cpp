// Bandwidth-reducing renumbering of the nodes over adjacency lists.
#include "engine/band_optimize.h"

#include <algorithm>
#include <cstdlib>
#include <new>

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

BandNumbering band_number(const NodeGraph& g, int start, int d, int give_up) {
    BandNumbering b;
    const int n = g.n;
    b.final_number.assign(static_cast<size_t>(n), 0);
    b.reached.assign(static_cast<size_t>(n), 0);
    if (n == 0) return b;

    // First walk, breadth-first from internal index 1.
    std::vector<int> first(static_cast<size_t>(n), 0);
    std::vector<int> order(static_cast<size_t>(n));  // positions by first number
    const int s = static_cast<int>(((start % n) + n) % n);
    const int p0 = (n - s) % n;
    first[p0] = 1;
    order[0] = p0;
    int next = 2, head = 0, tail = 1;
    while (next != n + 1) {
        if (head == tail) return b;  // not connected: `reached` tells which nodes the walk took
        const int p = order[head++];
        b.reached[p] = 1;
        for (int q : g.neighbours(p)) {
            if (first[q] != 0) continue;
            first[q] = next++;
            order[tail++] = q;
        }
    }

    // Second walk, backwards from the node numbered last, neighbours by falling first number.
    std::vector<int> queue(static_cast<size_t>(n));
    std::vector<int> scratch;
    queue[0] = order[n - 1];
    b.final_number[queue[0]] = n;
    next = n - 1;
    head = 0;
    tail = 1;
    while (next >= 1) {
        if (head == tail) return b;
        const int p = queue[head++];
        scratch.clear();
        for (int q : g.neighbours(p))
            if (b.final_number[q] == 0) scratch.push_back(q);
        std::sort(scratch.begin(), scratch.end(),
                  [&](int x, int y) { return first[x] > first[y]; });
        for (int q : scratch) {
            b.final_number[q] = next--;
            queue[tail++] = q;
        }
        // Every neighbour of p is numbered now, each pair for good: the band is at least as
        // wide as the farthest of them.
        if (give_up > 0) {
            const int f = b.final_number[p];
            int reach = 0;
            for (int q : g.neighbours(p)) reach = std::max(reach, std::abs(b.final_number[q] - f));
            if (static_cast<long long>(reach + 1) * d >= give_up) {
                b.abandoned = true;
                return b;
            }
        }
    }
    b.connected = true;
    std::fill(b.reached.begin(), b.reached.end(), 1);

    b.half_band = band_width(g, b.final_number, d);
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
    Record r;
    for (int lr = 1; lr <= nrec; ++lr) {
        if (!dbm_store().get(ic, dbm_store().sorted_record(ic, lr), &r)) continue;
        out.emplace_back(pos(r.node_a), pos(r.node_b));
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

        BandNumbering best;
        for (int i = 0; i < trials; ++i) {
            // A later trial counts only when it is narrower than the best so far.
            BandNumbering b = band_number(g, i * step, d, i == 0 ? 0 : best.half_band);
            run_progress(i, trials);
            if (i == 0) {
                if (!b.connected || b.half_band == 0) {
                    band_store(g, b, d);
                    run_message('X',
                                "Das System ist nicht zusammenhängend!\n"
                                "In der 3D-Ansicht sind die betroffenen Knoten markiert.");
                }
                best = std::move(b);
            } else if (b.connected && b.half_band < best.half_band) {
                best = std::move(b);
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
