// Node merge and group scaling: a near-coincident cluster against its hand-computed average,
// references that follow the survivor, a chain of merges, the search and the whole merge against
// a test of every pair, and scaling against doubled coordinates.
#include "edit/node_merge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/edit/edit_fakes.h"

#include "edit/node_change_page.h"
#include "edit/record_ops.h"
#include "store/load_types.h"

namespace rumo {
namespace {

class NodeMergeFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        svc.sys = default_system_record(SYS_SPACE_FRAME);
        svc.sys.current_group = -1;
        node_change_page_reset();
    }
    void TearDown() override { dbm_free_chapters(); }

    // A node in the groups listed (every group when none are).
    static void node(int nr, double x, double y, double z, std::vector<int> groups = {}) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        set_groups(k.grp, groups);
        dbm_put(CHAP_KNOT, nr, &k);
    }
    static void member(int nr, int a, int b, std::vector<int> groups = {}) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.nseg = 1;
        s.seg_quer[0] = 1;
        set_groups(s.grp, groups);
        dbm_put(CHAP_STAB, nr, &s);
        geo_update_members(nr);
    }
    static void coupling(int nr, int a, int b) {
        KoppRecord c;
        c.nr = nr;
        c.node_a = a;
        c.node_b = b;
        dbm_put(CHAP_KOPP, nr, &c);
    }
    static int load(int kind, int target, int type, double a = 0, double b = 0, int ref = 7) {
        LastRecord l;
        l.target_kind = kind;
        l.target = target;
        l.lc = 1;
        l.type = type;
        l.ref = ref;
        l.a = a;
        l.b = b;
        l.x = 1;
        return dbm_put(CHAP_LAST, 0, &l);
    }
    static void set_groups(GroupMask& m, const std::vector<int>& groups) {
        if (groups.empty()) return;
        for (int g = 0; g < MAX_GROUPS; ++g) m.set_member(g, false);
        for (int g : groups) m.set_member(g, true);
    }
    template <class R>
    static R get(int ic, int nr) {
        R r;
        EXPECT_GT(dbm_get(ic, nr, &r), 0) << "chapter " << ic << " record " << nr;
        return r;
    }
    static bool exists(int ic, int nr) { return dbm_get(ic, nr, nullptr) > 0; }

    FakeEditServices svc;
};

// Three nodes within 5 mm; node 9 is first by x, then y, then z although it has the highest
// number. Node 4 lies 11 mm away and stays.
TEST_F(NodeMergeFixture, AClusterSurvivesAsItsAverageInTheFirstNodeByPosition) {
    node(1, 2.003, 1.002, 0.003);
    node(5, 2.000, 1.004, 0.000);
    node(9, 2.000, 1.002, 0.001);
    node(4, 2.014, 1.000, 0.000);
    node(6, 5, 1, 0);
    member(1, 1, 6);
    member(2, 6, 5);
    coupling(1, 1, 5);  // collapses
    coupling(2, 5, 6);
    const int on_1 = load(LOAD_ON_NODE, 1, LOAD_FGK);
    const int on_5 = load(LOAD_ON_NODE, 5, LOAD_FGK);
    const int on_4 = load(LOAD_ON_NODE, 4, LOAD_FGK);

    NodeChangePage page(svc);
    EXPECT_EQ(page.marked_nodes(), (std::vector<int>{1, 5, 9}));
    EXPECT_FALSE(page.ok_enabled());
    page.set_radio(IDC_NCHG_RADIO + 1);
    EXPECT_TRUE(page.field(IDC_NCHG_DISTANCE2).enabled);
    EXPECT_FALSE(page.field(IDC_NCHG_DISTANCE).enabled);
    EXPECT_EQ(page.field(IDC_NCHG_DISTANCE2).text, "0.010");
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(svc.undo_pushes, 1);

    EXPECT_FALSE(exists(CHAP_KNOT, 1));
    EXPECT_FALSE(exists(CHAP_KNOT, 5));
    const auto k = get<KnotRecord>(CHAP_KNOT, 9);
    EXPECT_NEAR(k.x, 6.003 / 3, 1e-6);
    EXPECT_NEAR(k.y, 3.008 / 3, 1e-6);
    EXPECT_NEAR(k.z, 0.004 / 3, 1e-6);
    EXPECT_EQ(get<KnotRecord>(CHAP_KNOT, 4).x, 2.014);
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 1).node_a, 9);
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 2).node_b, 9);
    EXPECT_NEAR(get<StabRecord>(CHAP_STAB, 1).length, 5 - k.x, 1e-5);
    EXPECT_FALSE(exists(CHAP_KOPP, 1));
    EXPECT_EQ(get<KoppRecord>(CHAP_KOPP, 2).node_a, 9);
    EXPECT_EQ(get<LastRecord>(CHAP_LAST, on_1).target, 9);
    EXPECT_EQ(get<LastRecord>(CHAP_LAST, on_5).target, 9);
    EXPECT_EQ(get<LastRecord>(CHAP_LAST, on_4).target, 4);
    EXPECT_TRUE(svc.view_sink.saw("remove coupling 1"));
    EXPECT_TRUE(svc.view_sink.saw("remove node 5"));
    EXPECT_TRUE(page.marked_nodes().empty());
}

TEST_F(NodeMergeFixture, MergingBothEndsOfAMemberKeepsItOnOneNode) {
    node(1, 0, 0, 0);
    node(2, 0.005, 0, 0);
    member(3, 1, 2);
    ASSERT_EQ(tbx_node_merge(0, 0.01, svc), 1);
    const auto s = get<StabRecord>(CHAP_STAB, 3);
    EXPECT_EQ(s.node_a, 1);
    EXPECT_EQ(s.node_b, 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 1);
}

// 0, 8 and 16 mm with 10 mm: the middle node joins the first and passes it on to the last, so
// all three end in the first node, which takes the average of all three.
TEST_F(NodeMergeFixture, AChainEndsInOneSurvivorAtTheAverageOfAll) {
    node(1, 0, 0, 0);
    node(2, 0.008, 0, 0);
    node(3, 0.016, 0, 0);
    node(4, 1, 0, 0);
    member(1, 3, 4);
    member(2, 99, 4);  // a start that does not exist stays as it is
    ASSERT_EQ(tbx_node_merge(0, 0.01, svc), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2);
    EXPECT_NEAR(get<KnotRecord>(CHAP_KNOT, 1).x, 0.008, 1e-7);
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 1).node_a, 1);
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 2).node_a, 99);
}

// Around a picked node: a node of another group joins, the picked node stays where it is.
TEST_F(NodeMergeFixture, APickMergesAroundTheNodeInAnyGroup) {
    svc.sys.current_group = 0;
    node(1, 1, 1, 1, {0});
    node(2, 1.006, 1, 1, {1});
    node(3, 1.02, 1, 1, {0});
    member(1, 2, 3, {1});
    NodeChangePage page(svc);
    EXPECT_TRUE(page.marked_nodes().empty());  // node 2's partner lies in another group
    svc.sys.current_group = -1;
    EXPECT_TRUE(page.on_pick(0, 0, 0));
    EXPECT_EQ(page.marked_nodes(), (std::vector<int>{1, 2}));
    svc.sys.current_group = 0;
    EXPECT_FALSE(page.on_pick(77, 4, 0));  // no such node
    EXPECT_EQ(svc.undo_pushes, 0);
    ASSERT_TRUE(page.on_pick(1, 4, 0));
    EXPECT_EQ(svc.undo_pushes, 1);
    EXPECT_FALSE(exists(CHAP_KNOT, 2));
    EXPECT_EQ(get<KnotRecord>(CHAP_KNOT, 1).x, 1);
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 1).node_a, 1);
    EXPECT_TRUE(exists(CHAP_KNOT, 3));
    page.set_radio(IDC_NCHG_RADIO + 1);
    EXPECT_FALSE(page.on_pick(3, 4, 0));  // picks merge only in mode 0
}

// The sweep breaks off at dx >= distance; it must find exactly the pairs a test of every pair
// finds, also where many nodes share one x.
struct CloudRow {
    std::string name;
    int nodes;
    double spread;  // of x; y and z spread over 0.05
};
void PrintTo(const CloudRow& r, std::ostream* os) {
    *os << r.name;
}

class MergeCandidates : public NodeMergeFixture, public ::testing::WithParamInterface<CloudRow> {};

TEST_P(MergeCandidates, SweepFindsWhatEveryPairFinds) {
    const CloudRow& row = GetParam();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(0, row.spread), yz(0, 0.05);
    std::vector<std::array<double, 3>> p;
    for (int i = 1; i <= row.nodes; ++i) {
        p.push_back({std::round(x(rng) * 1000) / 1000, yz(rng), yz(rng)});
        node(i, p.back()[0], p.back()[1], p.back()[2]);
    }
    const double d = 0.01;
    std::set<int> want;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t k = i + 1; k < p.size(); ++k)
            if (std::hypot(p[i][0] - p[k][0], p[i][1] - p[k][1], p[i][2] - p[k][2]) < d) {
                want.insert(static_cast<int>(i) + 1);
                want.insert(static_cast<int>(k) + 1);
            }
    const std::vector<int> got = tbx_merge_candidates(d, -1);
    EXPECT_EQ(std::set<int>(got.begin(), got.end()), want);
    EXPECT_FALSE(want.empty());
}

INSTANTIATE_TEST_SUITE_P(Clouds, MergeCandidates,
                         ::testing::Values(CloudRow{"Wide", 400, 2.0},
                                           CloudRow{"ManyOnOneX", 300, 0.004}),
                         EditRowName{});

// The whole group merge against a direct reading of its rule, every pair tested: the nodes in the
// order of x, then y, then z (equal positions by number), each one gathering the later ones
// closer than the distance (a gathered node passing its survivor on), every survivor at the
// average of what it gathered, members following. The rows put pairs just inside and just
// outside the distance across the borders of any cell a faster search could use, around zero,
// far from the origin, beyond any such cell's range, and in a crowded cloud of chains.
struct MergeRow {
    std::string name;
    double distance;
    std::vector<std::array<double, 3>> points;
    std::vector<int> outside;  // nodes (1-based) outside group 0; the merge runs in group 0
};
void PrintTo(const MergeRow& r, std::ostream* os) {
    *os << r.name;
}

MergeRow border_row(std::string name, double d, double at) {
    // Pairs whose halves lie on either side of `at` in each axis and diagonally, one pair per
    // line at 0.999 d (merges) and one at 1.001 d (stays), the lines 1 m apart.
    MergeRow r{std::move(name), d, {}, {}};
    double line = 0;
    for (const std::array<double, 3> dir :
         {std::array<double, 3>{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}) {
        const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (const double f : {0.999, 1.001, 0.5, 0.25}) {
            const double h = f * d / len / 2;
            line += 1;
            std::array<double, 3> a{}, b{};
            for (int k = 0; k < 3; ++k) {
                const double base = (k == 1 && dir[1] == 0) ? line : at;
                a[k] = base - h * dir[k];
                b[k] = base + h * dir[k];
            }
            r.points.push_back(a);
            r.points.push_back(b);
        }
    }
    return r;
}

MergeRow cloud_row(std::string name, double d, int n, double spread, unsigned seed) {
    MergeRow r{std::move(name), d, {}, {}};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-spread, spread);
    for (int i = 0; i < n; ++i) r.points.push_back({u(rng), u(rng), u(rng) / 4});
    for (int i = 1; i <= n; i += 7) r.outside.push_back(i);
    return r;
}

std::vector<MergeRow> merge_rows() {
    std::vector<MergeRow> rows;
    rows.push_back(border_row("BordersAtZero", 0.01, 0.0));
    rows.push_back(border_row("BordersOfFourDistances", 0.01, 0.04));
    rows.push_back(border_row("BordersOfOneDistance", 0.01, 0.03));
    rows.push_back(border_row("HalfwayBetweenFourDistanceMarks", 0.01, 0.02));
    rows.push_back(border_row("NegativeHalfwayBetweenMarks", 0.01, -0.06));
    rows.push_back(border_row("FarFromTheOrigin", 0.001, 123456.789));
    rows.push_back(border_row("FarAndHalfwayBetweenMarks", 0.001, 123456.79));
    rows.push_back(border_row("BeyondAnyCellRange", 1e-9, 5e4));
    rows.push_back(cloud_row("CrowdedChains", 0.05, 300, 0.4, 11));
    rows.push_back(cloud_row("SparseCloud", 0.01, 400, 5.0, 12));
    MergeRow twins{"TwinsOnOnePosition", 0.01, {}, {}};
    for (int i = 0; i < 6; ++i) twins.points.push_back({1.0, 2.0, i < 3 ? 0.0 : 0.004});
    rows.push_back(twins);
    return rows;
}

class GroupMergeRule : public NodeMergeFixture, public ::testing::WithParamInterface<MergeRow> {};

TEST_P(GroupMergeRule, MergesAsEveryPairInOrderSays) {
    const MergeRow& row = GetParam();
    svc.sys.current_group = 0;
    const int n = static_cast<int>(row.points.size());
    std::set<int> outside(row.outside.begin(), row.outside.end());
    for (int i = 1; i <= n; ++i) {
        const auto& p = row.points[static_cast<size_t>(i - 1)];
        node(i, p[0], p[1], p[2], outside.count(i) ? std::vector<int>{1} : std::vector<int>{0});
    }
    for (int i = 1; i < n; ++i) member(i, i, i + 1, {1});

    // The rule, every pair tested.
    std::vector<int> order;
    for (int i = 1; i <= n; ++i)
        if (!outside.count(i)) order.push_back(i);
    auto at = [&](int nr) { return row.points[static_cast<size_t>(nr - 1)]; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return at(a) < at(b); });
    std::vector<int> into(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) into[static_cast<size_t>(i)] = i;
    for (size_t i = 0; i < order.size(); ++i)
        for (size_t k = i + 1; k < order.size(); ++k) {
            const auto a = at(order[i]), b = at(order[k]);
            const double dist =
                std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                          (a[2] - b[2]) * (a[2] - b[2]));
            if (dist < row.distance)
                into[static_cast<size_t>(order[k])] = into[static_cast<size_t>(order[i])];
        }
    std::map<int, std::array<double, 4>> gathered;  // survivor: sums and count
    for (int nr : order) {
        auto& g = gathered[into[static_cast<size_t>(nr)]];
        for (int k = 0; k < 3; ++k) g[static_cast<size_t>(k)] += at(nr)[static_cast<size_t>(k)];
        g[3] += 1;
    }
    int merges = 0;
    for (int i = 1; i <= n; ++i) merges += into[static_cast<size_t>(i)] != i;

    ASSERT_EQ(tbx_node_merge(0, row.distance, svc), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), n - merges);
    for (int i = 1; i <= n; ++i) {
        const int t = into[static_cast<size_t>(i)];
        EXPECT_EQ(exists(CHAP_KNOT, i), t == i) << "node " << i;
        if (t != i) continue;
        const auto k = get<KnotRecord>(CHAP_KNOT, i);
        const auto it = gathered.find(i);
        std::array<double, 3> want = at(i);
        if (it != gathered.end() && it->second[3] >= 2)
            for (int c = 0; c < 3; ++c)
                want[static_cast<size_t>(c)] =
                    store_coordinate(it->second[static_cast<size_t>(c)] / it->second[3]);
        EXPECT_EQ(k.x, want[0]) << "node " << i;
        EXPECT_EQ(k.y, want[1]) << "node " << i;
        EXPECT_EQ(k.z, want[2]) << "node " << i;
    }
    for (int m = 1; m < n; ++m) {
        const auto s = get<StabRecord>(CHAP_STAB, m);
        EXPECT_EQ(s.node_a, into[static_cast<size_t>(m)]) << "member " << m;
        EXPECT_EQ(s.node_b, into[static_cast<size_t>(m + 1)]) << "member " << m;
    }
    if (row.name.rfind("Borders", 0) == 0) {
        EXPECT_GT(merges, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, GroupMergeRule, ::testing::ValuesIn(merge_rows()), EditRowName{});

TEST_F(NodeMergeFixture, ScalingDoublesTheGroupAndKeepsRelativePositions) {
    svc.sys.current_group = 0;
    node(1, 1, 2, 3, {0});
    node(2, 4, 2, 3, {0});
    node(3, 7, 7, 7, {1});
    member(1, 1, 2, {0});
    member(2, 2, 3, {1});
    StabRecord s = get<StabRecord>(CHAP_STAB, 1);
    s.nseg = 2;
    s.seg_quer[1] = 1;
    s.seg_len[0] = 1;
    s.seg_len[1] = 2;
    dbm_put(CHAP_STAB, 1, &s);
    const int absolute = load(LOAD_ON_MEMBER, 1, LOAD_SGZ, 0.5, 1.5);
    const int relative = load(LOAD_ON_MEMBER, 1, LOAD_SGZ, 0.25, 0.5, 8);
    const int outside = load(LOAD_ON_MEMBER, 2, LOAD_SGZ, 0.5, 1);

    NodeChangePage page(svc);
    page.set_radio(IDC_NCHG_RADIO + 2);
    EXPECT_EQ(page.group_text(), "001");
    EXPECT_TRUE(page.commit(IDC_NCHG_FACTOR, "2").changed);
    ASSERT_EQ(page.preview().lines.size(), 1u);
    EXPECT_EQ(page.preview().lines[0].b, (PreviewPoint{8, 4, 6}));
    ASSERT_TRUE(page.ok());

    const auto a = get<KnotRecord>(CHAP_KNOT, 1);
    EXPECT_EQ(a.x, 2);
    EXPECT_EQ(a.y, 4);
    EXPECT_EQ(a.z, 6);
    EXPECT_EQ(get<KnotRecord>(CHAP_KNOT, 2).x, 8);
    EXPECT_EQ(get<KnotRecord>(CHAP_KNOT, 3).x, 7);
    const auto m = get<StabRecord>(CHAP_STAB, 1);
    EXPECT_DOUBLE_EQ(m.length, 6);
    EXPECT_FLOAT_EQ(m.seg_len[0], 2);
    EXPECT_FLOAT_EQ(m.seg_len[1], 4);
    EXPECT_DOUBLE_EQ(get<LastRecord>(CHAP_LAST, absolute).a, 1);
    EXPECT_DOUBLE_EQ(get<LastRecord>(CHAP_LAST, absolute).b, 3);
    EXPECT_DOUBLE_EQ(get<LastRecord>(CHAP_LAST, relative).a, 0.25);
    EXPECT_DOUBLE_EQ(get<LastRecord>(CHAP_LAST, outside).a, 0.5);
    EXPECT_TRUE(svc.view_sink.saw("fit"));
    EXPECT_FALSE(page.commit(IDC_NCHG_DISTANCE, "0.02").accepted);  // not this mode's field
}

// Scaling that would carry a node past the coordinate limit (members of lengths no float holds) is
// refused with the node, the coordinate and the value in a short form; nothing changes, not even
// the undo ring. Just inside, it is done.
struct ScaleLimitRow {
    const char* name;
    double x;
    const char* factor;
    const char* refused;  // nullptr: scaled
};

void PrintTo(const ScaleLimitRow& row, std::ostream* os) {
    *os << row.name;
}

class ScaleLimit : public NodeMergeFixture, public ::testing::WithParamInterface<ScaleLimitRow> {};

TEST_P(ScaleLimit, ScalingPastTheCoordinateLimitIsRefused) {
    const ScaleLimitRow& row = GetParam();
    node(1, 0, 0, 0);
    node(2, row.x, 0, 0);
    member(1, 1, 2);
    NodeChangePage page(svc);
    page.set_radio(IDC_NCHG_RADIO + 2);
    ASSERT_TRUE(page.commit(IDC_NCHG_FACTOR, row.factor).accepted);
    const double factor = std::stod(row.factor);
    if (!row.refused) {
        ASSERT_TRUE(page.ok());
        EXPECT_EQ(get<KnotRecord>(CHAP_KNOT, 2).x,
                  static_cast<double>(static_cast<float>(row.x * factor)));
        EXPECT_TRUE(std::isfinite(get<StabRecord>(CHAP_STAB, 1).seg_len[0]));
        return;
    }
    const float length = get<StabRecord>(CHAP_STAB, 1).seg_len[0];
    EXPECT_FALSE(page.ok());
    EXPECT_EQ(get<KnotRecord>(CHAP_KNOT, 2).x, row.x);
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 1).seg_len[0], length);
    EXPECT_EQ(svc.undo_pushes, 0);
    ASSERT_EQ(svc.messages.size(), 1u);
    EXPECT_EQ(svc.messages[0], std::string("Das Skalieren wird nicht ausgeführt:\n") + row.refused +
                                   " liegt außerhalb des zulässigen Bereichs");
}

INSTANTIATE_TEST_SUITE_P(Rows, ScaleLimit,
                         ::testing::Values(ScaleLimitRow{"past_the_limit", 1e35, "1000",
                                                         "Knoten 2, x: 1e+38"},
                                           ScaleLimitRow{"negative_past_the_limit", -2e34, "1000",
                                                         "Knoten 2, x: -2e+37"},
                                           ScaleLimitRow{"just_inside", 1e34, "1000", nullptr}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo
