// Renumbering for a small bandwidth: hand-worked numberings, and the properties every numbering
// must have, checked from the members and couplings independently of the renumbering's own data.
#include "engine/band_optimize.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/model_fixture.h"

namespace rumo {
namespace {

using Relations = std::vector<std::pair<int, int>>;

// d * (1 + the largest difference of two related nodes' numbers).
int width_of(const Relations& rel, const std::vector<int>& number, int d) {
    int w = 0;
    for (auto [a, b] : rel) w = std::max(w, std::abs(number[a] - number[b]));
    return d * (w + 1);
}

TEST(BandNumber, ChainNumberedOutOfOrderIsWalkedFromTheEnd) {
    // Positions 0..4 joined as 0-2-4-1-3.
    const Relations rel = {{0, 2}, {2, 4}, {4, 1}, {1, 3}};
    const NodeGraph g = node_graph(5, rel);
    const BandNumbering b = band_number(g, 0, 3);
    ASSERT_TRUE(b.connected);
    EXPECT_EQ(b.final_number, (std::vector<int>{1, 4, 2, 5, 3}));
    EXPECT_EQ(b.half_band, 2 * 3);
    std::vector<int> identity(5);
    std::iota(identity.begin(), identity.end(), 1);
    EXPECT_EQ(width_of(rel, identity, 3), 4 * 3);
}

TEST(BandNumber, NeighboursAreTakenInTheOrderTheyWereFoundThenBackwardsByFallingNumber) {
    // A star: centre 0, leaves found in the order 3, 1, 2. The first walk numbers them 2, 3, 4;
    // the second starts at leaf 2 (first number 4), reaches the centre, then leaves 1 and 3 by
    // falling first number.
    const NodeGraph g = node_graph(4, Relations{{0, 3}, {0, 1}, {0, 2}});
    const BandNumbering b = band_number(g, 0, 6);
    EXPECT_EQ(b.final_number, (std::vector<int>{3, 2, 4, 1}));
    EXPECT_EQ(b.half_band, 3 * 6);
}

TEST(BandNumber, RepeatedRelationsCountOnce) {
    const NodeGraph once = node_graph(3, Relations{{0, 1}, {1, 2}});
    const NodeGraph twice =
        node_graph(3, Relations{{0, 1}, {1, 0}, {1, 2}, {0, 1}, {2, 2}, {1, 7}});
    EXPECT_EQ(once.adj, twice.adj);
    EXPECT_EQ(once.offset, twice.offset);
}

TEST(BandNumber, StartOffsetRotatesWhereTheWalkBegins) {
    // With 6 nodes and start 2, internal index 1 is the node at position 5 (0-based 4).
    const NodeGraph g = node_graph(6, Relations{{0, 1}, {2, 3}, {4, 5}});
    const BandNumbering b = band_number(g, 2, 3);
    EXPECT_FALSE(b.connected);
    EXPECT_EQ(b.half_band, 0);
    EXPECT_EQ(b.reached, (std::vector<char>{0, 0, 0, 0, 1, 1}));
}

// A trial told to give up at a width is abandoned exactly when its band would reach that width,
// and otherwise numbers as it would without the limit: the trials keep the same best.
TEST(BandNumber, GivingUpAtAWidthAbandonsExactlyTheTrialsThatReachIt) {
    std::mt19937 rng(777);
    for (int trial = 0; trial < 30; ++trial) {
        const int n = 2 + static_cast<int>(rng() % 200);
        Relations rel;
        for (int p = 1; p < n; ++p) rel.emplace_back(p, static_cast<int>(rng() % p));
        for (int k = 0; k < n / 3; ++k)
            rel.emplace_back(static_cast<int>(rng() % n), static_cast<int>(rng() % n));
        const int d = trial % 2 ? 3 : 6;
        const NodeGraph g = node_graph(n, rel);
        const int start = static_cast<int>(rng() % n);
        const BandNumbering full = band_number(g, start, d);
        ASSERT_TRUE(full.connected);
        for (int give_up : {full.half_band - d, full.half_band, full.half_band + 1}) {
            const BandNumbering b = band_number(g, start, d, give_up);
            const bool reaches = give_up > 0 && full.half_band >= give_up;
            EXPECT_EQ(b.abandoned, reaches) << "n " << n << ", give up at " << give_up;
            EXPECT_EQ(b.connected, !reaches);
            if (!reaches) {
                EXPECT_EQ(b.final_number, full.final_number);
                EXPECT_EQ(b.half_band, full.half_band);
            }
        }
    }
}

TEST(BandNumber, RandomStructuresGetAPermutationWithTheReportedWidth) {
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 40; ++trial) {
        const int n = 2 + static_cast<int>(rng() % 300);
        Relations rel;
        // A random spanning tree keeps it connected; extra relations add cycles.
        for (int p = 1; p < n; ++p) rel.emplace_back(p, static_cast<int>(rng() % p));
        for (int k = 0; k < n / 2; ++k)
            rel.emplace_back(static_cast<int>(rng() % n), static_cast<int>(rng() % n));
        std::shuffle(rel.begin(), rel.end(), rng);
        const int d = trial % 2 ? 3 : 6;
        const NodeGraph g = node_graph(n, rel);
        const BandNumbering b = band_number(g, static_cast<int>(rng() % n), d);
        ASSERT_TRUE(b.connected);
        std::vector<int> sorted = b.final_number;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[i], i + 1);
        EXPECT_EQ(b.half_band, width_of(rel, b.final_number, d));

        // Every relation lies inside the band rows of the profile.
        std::vector<int> lower, upper;
        band_profile(g, b, lower, upper);
        int widest = 0;
        for (auto [x, y] : rel) {
            if (x == y) continue;
            const int fa = std::min(b.final_number[x], b.final_number[y]);
            const int fb = std::max(b.final_number[x], b.final_number[y]);
            EXPECT_LE(fb, fa + upper[fa - 1]);
            EXPECT_GE(fa, fb - lower[fb - 1]);
        }
        for (int f = 1; f <= n; ++f) {
            widest = std::max(widest, upper[f - 1]);
            if (f > 1) {
                EXPECT_GE(upper[f - 1], upper[f - 2] - 1);  // rows never end earlier
            }
        }
        EXPECT_EQ(d * (widest + 1), b.half_band);
    }
}

// The renumbering written the long way, as a table of neighbour cells per internal index with
// membership found by scanning, a queue per walk and repeated smallest-value picks; a second
// method to compare the adjacency-list numbering with.
struct Literal {
    std::vector<int> final_by_position;  // 1-based
    int width = 0;
};
Literal literal_renumbering(int n, const Relations& rel, int start, int d) {
    std::vector<std::vector<int>> table(n + 1);  // by internal index, 1-based entries
    auto internal = [&](int p) { return ((start + p) % n) + 1; };
    for (auto [x, y] : rel) {
        const int a = internal(x), b = internal(y);
        if (std::find(table[b].begin(), table[b].end(), a) != table[b].end()) continue;
        table[b].push_back(a);
        table[a].push_back(b);
    }
    std::vector<int> first(n + 1, 0), queue;
    first[1] = 1;
    queue.push_back(1);
    int next = 2;
    for (size_t q = 0; next != n + 1; ++q) {
        if (q == queue.size()) return {};
        for (int nb : table[queue[q]])
            if (first[nb] == 0) {
                first[nb] = next++;
                queue.push_back(nb);
            }
    }
    // Lists in first numbers, ascending, by picking the smallest remaining value each time.
    std::vector<std::vector<int>> by_first(n + 1);
    for (int i = 1; i <= n; ++i) {
        std::vector<int> rest;
        for (int nb : table[i]) rest.push_back(first[nb]);
        while (!rest.empty()) {
            auto smallest = std::min_element(rest.begin(), rest.end());
            by_first[first[i]].push_back(*smallest);
            rest.erase(smallest);
        }
    }
    std::vector<int> final_of_first(n + 1, 0);
    std::vector<int> back = {n};
    final_of_first[n] = n;
    next = n - 1;
    for (size_t q = 0; next >= 1; ++q) {
        const std::vector<int>& list = by_first[back[q]];
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (final_of_first[*it] == 0) {
                final_of_first[*it] = next--;
                back.push_back(*it);
            }
    }
    Literal out;
    out.final_by_position.resize(n);
    for (int p = 0; p < n; ++p) out.final_by_position[p] = final_of_first[first[internal(p)]];
    out.width = width_of(rel, out.final_by_position, d);
    return out;
}

TEST(BandNumber, AdjacencyListsGiveTheSameNumberingAsTheNeighbourTable) {
    std::mt19937 rng(99);
    for (int trial = 0; trial < 60; ++trial) {
        const int n = 2 + static_cast<int>(rng() % 120);
        Relations rel;
        for (int p = 1; p < n; ++p) rel.emplace_back(static_cast<int>(rng() % p), p);
        for (int k = 0; k < n; ++k)
            rel.emplace_back(static_cast<int>(rng() % n), static_cast<int>(rng() % n));
        rel.erase(
            std::remove_if(rel.begin(), rel.end(), [](auto r) { return r.first == r.second; }),
            rel.end());
        std::shuffle(rel.begin(), rel.end(), rng);
        const int start = static_cast<int>(rng() % n);
        const Literal want = literal_renumbering(n, rel, start, 3);
        const BandNumbering got = band_number(node_graph(n, rel), start, 3);
        ASSERT_TRUE(got.connected);
        EXPECT_EQ(got.final_number, want.final_by_position) << "trial " << trial;
        EXPECT_EQ(got.half_band, want.width);
    }
}

class BandStoreTest : public test::CheckFixture {
  protected:
    // A plane grid of nx x nz nodes joined by members along both directions; node record numbers
    // follow `order` (the k-th node of the grid, row by row, gets record number order[k]).
    void grid(int nx, int nz, const std::vector<int>& order, bool braced = false) {
        use_system(SYS_PLANE_FRAME);
        for (int k = 0; k < nx * nz; ++k) node(order[k], k % nx, 0, k / nx);
        int m = 0;
        for (int k = 0; k < nx * nz; ++k) {
            if (k % nx + 1 < nx) member(++m, order[k], order[k + 1]);
            if (k + nx < nx * nz) member(++m, order[k], order[k + nx]);
            if (braced && k % nx + 1 < nx && k + nx < nx * nz)
                member(++m, order[k], order[k + nx + 1]);
        }
    }
    static Relations relations_by_record() {
        Relations rel;
        for (int i = 1; i <= dbm_mrec(CHAP_STAB); ++i) {
            StabRecord s;
            if (dbm_get(CHAP_STAB, i, &s)) rel.emplace_back(s.node_a, s.node_b);
        }
        for (int i = 1; i <= dbm_mrec(CHAP_KOPP); ++i) {
            KoppRecord c;
            if (dbm_get(CHAP_KOPP, i, &c)) rel.emplace_back(c.node_a, c.node_b);
        }
        return rel;
    }
    // Node numbers 1..n by record number: the stored first equation / d + 1.
    static std::vector<int> stored_numbers(int d) {
        std::vector<int> number(static_cast<size_t>(dbm_mrec(CHAP_KNOT)) + 1, 0);
        for (int i = 1; i < static_cast<int>(number.size()); ++i) {
            KnotRecord k;
            if (dbm_get(CHAP_KNOT, i, &k)) number[i] = k.mark / d + 1;
        }
        return number;
    }
    static std::vector<int> record_order() {
        std::vector<int> number(static_cast<size_t>(dbm_mrec(CHAP_KNOT)) + 1, 0);
        int p = 0;
        for (int i = 1; i < static_cast<int>(number.size()); ++i)
            if (dbm_get(CHAP_KNOT, i, nullptr)) number[i] = ++p;
        return number;
    }
};

TEST_F(BandStoreTest, GridsAreRenumberedIntoAPermutationNoWiderThanBefore) {
    std::mt19937 rng(7);
    struct Row {
        const char* name;
        int nx, nz;
        bool shuffled;
    } rows[] = {{"chain", 40, 1, true},
                {"row-wise grid", 12, 5, false},
                {"column-wise grid", 5, 12, false},
                {"shuffled grid", 9, 7, true},
                {"large shuffled grid", 30, 30, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const int n = r.nx * r.nz;
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 1);
        if (r.shuffled) std::shuffle(order.begin(), order.end(), rng);
        grid(r.nx, r.nz, order);
        const Relations rel = relations_by_record();
        const int d = 3;
        const int before = width_of(rel, record_order(), d);

        EXPECT_EQ(run([] { band_trials(1); }), WORKER_DONE);
        const std::vector<int> number = stored_numbers(d);
        std::vector<int> seen;
        for (int i = 1; i < static_cast<int>(number.size()); ++i)
            if (dbm_get(CHAP_KNOT, i, nullptr)) seen.push_back(number[i]);
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(static_cast<int>(seen.size()), n);
        for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], i + 1);
        const int after = width_of(rel, number, d);
        EXPECT_EQ(g_calc_header.half_band, after);
        EXPECT_LE(after, before);
    }
}

TEST_F(BandStoreTest, NumberingTheNodesAlreadyHaveIsKeptWhenTheWalksGiveAWiderBand) {
    // A braced frame three nodes wide, numbered row by row: every walk gives 6 equations per row
    // of nodes, the numbering as entered 5.
    std::vector<int> order(24);
    std::iota(order.begin(), order.end(), 1);
    grid(3, 8, order, true);
    const Relations rel = relations_by_record();
    ASSERT_EQ(band_number(node_graph_from_store(), 0, 3).half_band, 18);
    EXPECT_EQ(run([] { band_trials(1); }), WORKER_DONE);
    EXPECT_EQ(g_calc_header.half_band, 15);
    EXPECT_EQ(width_of(rel, stored_numbers(3), 3), 15);
    for (int nr = 1; nr <= 24; ++nr) EXPECT_EQ(get<KnotRecord>(CHAP_KNOT, nr).mark, (nr - 1) * 3);
}

TEST_F(BandStoreTest, ProfileIsStoredBySortPositionForTheNodeOfThatNumber) {
    std::vector<int> order(24);
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    grid(6, 4, order);
    coupling(1, order[0], order[23]);  // a long coupling widens the band
    EXPECT_EQ(run([] { band_trials(1); }), WORKER_DONE);
    const std::vector<int> number = stored_numbers(3);
    int widest = 0;
    for (auto [a, b] : relations_by_record()) {
        const int fa = std::min(number[a], number[b]), fb = std::max(number[a], number[b]);
        KnotRecord ra, rb;
        dbm_sget(CHAP_KNOT, fa, &ra);
        dbm_sget(CHAP_KNOT, fb, &rb);
        EXPECT_LE(fb, fa + ra.eq_max);
        EXPECT_GE(fa, fb - rb.eq_pos);
    }
    for (int f = 1; f <= 24; ++f) {
        KnotRecord k;
        dbm_sget(CHAP_KNOT, f, &k);
        widest = std::max(widest, k.eq_max);
    }
    EXPECT_EQ(g_calc_header.half_band, 3 * (widest + 1));
    EXPECT_EQ(g_calc_header.half_band, width_of(relations_by_record(), number, 3));
}

TEST_F(BandStoreTest, SeparatePartsStopTheRunWithTheNodesOutsideMarked) {
    grid(3, 2, {1, 2, 3, 4, 5, 6});
    node(7, 10, 0, 0);
    node(8, 11, 0, 0);
    node(9, 12, 0, 0);
    member(20, 8, 7);
    coupling(1, 8, 9);
    EXPECT_EQ(run([] { band_trials(0); }), WORKER_FAILED);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Das System ist nicht zusammenhängend!\nIn der 3D-Ansicht sind die "
                           "betroffenen Knoten markiert."}));
    EXPECT_EQ(g_calc_header.half_band, 0);
    for (int nr = 1; nr <= 9; ++nr)
        EXPECT_EQ(get<KnotRecord>(CHAP_KNOT, nr).mark, nr <= 6 ? 0 : -1) << nr;
}

struct Percents final : ProgressSink {
    void set_position(int percent) override { seen.push_back(percent); }
    std::vector<int> seen;
};

TEST_F(BandStoreTest, NumberOfTrialsFollowsTheNodeCount) {
    struct Row {
        int n, renumber;
        std::vector<int> percents;
    } rows[] = {
        {99, 1, {0, 100}}, {100, 1, {0, 50, 100}}, {150, 1, {0, 33, 66, 100}}, {150, 0, {0, 100}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        std::vector<int> order(r.n);
        std::iota(order.begin(), order.end(), 1);
        grid(r.n, 1, order);
        Percents p;
        status_attach(nullptr, &p);
        EXPECT_EQ(run([&] { band_trials(r.renumber); }), WORKER_DONE);
        status_attach(nullptr, nullptr);
        EXPECT_EQ(p.seen, r.percents);
    }
}

TEST_F(BandStoreTest, AmongEqualWidthsTheFirstTrialIsKept) {
    // A chain in record order gives the same width from every start; trial 0's numbering stays.
    std::vector<int> order(150);
    std::iota(order.begin(), order.end(), 1);
    grid(150, 1, order);
    EXPECT_EQ(run([] { band_trials(1); }), WORKER_DONE);
    const std::vector<int> stored = stored_numbers(3);
    const BandNumbering first = band_number(node_graph_from_store(), 0, 3);
    for (int p = 0; p < 150; ++p) EXPECT_EQ(stored[p + 1], first.final_number[p]);
    EXPECT_EQ(g_calc_header.half_band, 6);
}

// The trials written plainly: every start walked in full without giving up, the first of the
// narrowest kept, then the numbering the nodes have when that is narrower still.
BandNumbering plain_trials(const NodeGraph& g, int d) {
    const int step = std::max(50, g.n / 100);
    const int trials = std::max(1, g.n / step);
    BandNumbering best = band_number(g, 0, d);
    for (int i = 1; i < trials; ++i) {
        BandNumbering b = band_number(g, i * step, d);
        if (b.connected && b.half_band < best.half_band) best = std::move(b);
    }
    BandNumbering as_is;
    as_is.connected = true;
    as_is.final_number.resize(static_cast<size_t>(g.n));
    std::iota(as_is.final_number.begin(), as_is.final_number.end(), 1);
    int spread = 0;
    for (int p = 0; p < g.n; ++p)
        for (int q : g.neighbours(p)) spread = std::max(spread, std::abs(p - q));
    as_is.half_band = d * (spread + 1);
    return as_is.half_band < best.half_band ? as_is : best;
}

class BandTrialsTest;

// A model of some shape and size, its records numbered in one of several ways.
struct TrialModel {
    const char* name;
    void (*build)(BandTrialsTest&, std::mt19937&);
};
void PrintTo(const TrialModel& m, std::ostream* os) {
    *os << m.name;
}

class BandTrialsTest : public BandStoreTest, public ::testing::WithParamInterface<TrialModel> {
  public:
    static std::vector<int> numbers(int n, std::mt19937& rng, bool shuffled) {
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 1);
        if (shuffled) std::shuffle(order.begin(), order.end(), rng);
        return order;
    }
    void plane_grid(int nx, int nz, const std::vector<int>& order, bool braced) {
        grid(nx, nz, order, braced);
    }
    // nx x ny x nz nodes of a space frame, joined along all three directions.
    static void space_grid(int nx, int ny, int nz, const std::vector<int>& order) {
        const auto at = [&](int i, int j, int k) {
            return order[static_cast<size_t>((k * ny + j) * nx + i)];
        };
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) node(at(i, j, k), i, j, k);
        int m = 0;
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    if (i + 1 < nx) member(++m, at(i, j, k), at(i + 1, j, k));
                    if (j + 1 < ny) member(++m, at(i, j, k), at(i, j + 1, k));
                    if (k + 1 < nz) member(++m, at(i, j, k), at(i, j, k + 1));
                }
    }
    // A tree of n nodes with random parents, and couplings across it.
    static void random_tree(int n, std::mt19937& rng) {
        for (int nr = 1; nr <= n; ++nr) node(nr, nr, 0, 0);
        for (int nr = 2; nr <= n; ++nr) member(nr - 1, nr, 1 + static_cast<int>(rng() % (nr - 1)));
        for (int c = 1; c <= n / 10; ++c) {
            const int a = 1 + static_cast<int>(rng() % n), b = 1 + static_cast<int>(rng() % n);
            if (a != b) coupling(c, a, b);
        }
    }
};

// The renumbering step keeps exactly the numbering that the plain trials keep.
TEST_P(BandTrialsTest, KeepsTheNumberingOfThePlainTrials) {
    std::mt19937 rng(2024);
    GetParam().build(*this, rng);
    const NodeGraph g = node_graph_from_store();
    const int d = g_calc_header.ndof;
    const BandNumbering want = plain_trials(g, d);
    ASSERT_TRUE(want.connected);
    EXPECT_EQ(run([] { band_trials(1); }), WORKER_DONE);
    EXPECT_EQ(g_calc_header.half_band, want.half_band);
    std::vector<int> got(static_cast<size_t>(g.n));
    for (int p = 0; p < g.n; ++p) {
        KnotRecord k;
        ASSERT_TRUE(dbm_sget(CHAP_KNOT, p + 1, &k));
        got[static_cast<size_t>(p)] = k.mark / d + 1;
    }
    EXPECT_EQ(got, want.final_number);
}

using T = BandTrialsTest;
const TrialModel kTrialModels[] = {
    {"PlaneGridRowWise",
     [](T& t, std::mt19937& rng) { t.plane_grid(60, 40, T::numbers(2400, rng, false), false); }},
    {"PlaneGridShuffledBraced",
     [](T& t, std::mt19937& rng) { t.plane_grid(35, 50, T::numbers(1750, rng, true), true); }},
    {"FloorsShuffled",
     [](T&, std::mt19937& rng) { T::space_grid(9, 7, 25, T::numbers(9 * 7 * 25, rng, true)); }},
    {"FloorsInOrder",
     [](T&, std::mt19937& rng) {
         T::space_grid(12, 12, 40, T::numbers(12 * 12 * 40, rng, false));
     }},
    {"RandomTreeWithCouplings", [](T&, std::mt19937& rng) { T::random_tree(3000, rng); }},
    {"LongChainShuffled",
     [](T& t, std::mt19937& rng) { t.plane_grid(5300, 1, T::numbers(5300, rng, true), false); }},
};

std::string trial_model_name(const ::testing::TestParamInfo<TrialModel>& row) {
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, BandTrialsTest, ::testing::ValuesIn(kTrialModels),
                         trial_model_name);

}  // namespace
}  // namespace rumo
