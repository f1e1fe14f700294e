// Group copy, move and rotation: how copies join the structure and are numbered, the group modes,
// what belongs to the group, and rotations against Rodrigues' formula for points, local member
// axes and coordinate systems.
#include "edit/copy_transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/edit/edit_fakes.h"

#include "edit/edit_texts.h"
#include "store/chapters.h"
#include "store/messages.h"

namespace rumo {
namespace {

constexpr double kPi = 3.14159265358979323846;
using V = std::array<double, 3>;

V cross(const V& a, const V& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const V& a, const V& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
V unit(const V& a) {
    const double n = std::sqrt(dot(a, a));
    return {a[0] / n, a[1] / n, a[2] / n};
}

// Rodrigues: v turned by `deg` right-handed about the unit vector e.
V rodrigues(const V& e, double deg, const V& v) {
    const double t = deg * kPi / 180, c = std::cos(t), s = std::sin(t);
    const V exv = cross(e, v);
    const double ev = dot(e, v);
    V out;
    for (size_t i = 0; i < 3; ++i) out[i] = v[i] * c + exv[i] * s + e[i] * ev * (1 - c);
    return out;
}
V axis_vector(int axis) {
    V e{0, 0, 0};
    e[static_cast<size_t>(axis)] = 1;
    return e;
}

// The member's local axes from their geometric definition: x from start to end; with no roll y
// lies horizontal, square to x (global y for a vertical member and in every plane frame); the roll
// turns y towards z = x × y.
std::array<V, 3> member_axes(const StabRecord& s, int sys_type) {
    KnotRecord a, b;
    dbm_get(CHAP_KNOT, s.node_a, &a);
    dbm_get(CHAP_KNOT, s.node_b, &b);
    const V x = unit({b.x - a.x, b.y - a.y, b.z - a.z});
    const bool vertical = std::hypot(x[0], x[1]) < 1e-9;
    const V y0 = sys_type == SYS_PLANE_FRAME || vertical ? V{0, 1, 0} : unit(cross({0, 0, 1}, x));
    const V z0 = cross(x, y0);
    const double c = std::cos(s.phi_x), sn = std::sin(s.phi_x);
    V y;
    for (size_t i = 0; i < 3; ++i) y[i] = c * y0[i] + sn * z0[i];
    return {x, y, cross(x, y)};
}

void expect_near(const V& got, const V& want, const std::string& what) {
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " component " << i;
}

class CopyFixture : public ::testing::Test {
  protected:
    void SetUp() override { use_system(SYS_SPACE_FRAME); }
    void TearDown() override { dbm_free_chapters(); }

    void use_system(int type) {
        model_init(type);
        svc.sys = default_system_record(type);
        svc.sys.current_group = -1;
    }
    static void node(int nr, double x, double y, double z, int kosy = 0) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        k.kosy = kosy;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    // A member that lies only in the groups listed (every group when none are).
    static void member(int nr, int a, int b, std::vector<int> groups = {}, double roll = 0) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.seg_quer[0] = 1;
        s.phi_x = roll;
        if (!groups.empty()) {
            for (int g = 0; g < MAX_GROUPS; ++g) s.grp.set_member(g, false);
            for (int g : groups) s.grp.set_member(g, true);
        }
        dbm_put(CHAP_STAB, nr, &s);
    }
    static void coupling(int nr, int a, int b, std::vector<int> groups) {
        KoppRecord c;
        c.nr = nr;
        c.node_a = a;
        c.node_b = b;
        for (int g = 0; g < MAX_GROUPS; ++g) c.grp.set_member(g, false);
        for (int g : groups) c.grp.set_member(g, true);
        dbm_put(CHAP_KOPP, nr, &c);
    }
    static int load(int kind, int target) {
        LastRecord l;
        l.target_kind = kind;
        l.target = target;
        l.lc = 1;
        l.type = kind == LOAD_ON_NODE ? 5 : 18;
        l.x = 7;
        return dbm_put(CHAP_LAST, 0, &l);
    }
    static StabRecord stab(int nr) {
        StabRecord s;
        EXPECT_GT(dbm_get(CHAP_STAB, nr, &s), 0) << "member " << nr;
        return s;
    }
    static KnotRecord knot(int nr) {
        KnotRecord k;
        EXPECT_GT(dbm_get(CHAP_KNOT, nr, &k), 0) << "node " << nr;
        return k;
    }
    static std::vector<LastRecord> loads() {
        std::vector<LastRecord> out;
        for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i) {
            LastRecord l;
            if (dbm_get(CHAP_LAST, i, &l) > 0) out.push_back(l);
        }
        return out;
    }
    CopyOutcome shift(int copies, V v, int increment = 0, int group_mode = 0) {
        CopyTransform t;
        t.copies = copies;
        t.vector = v;
        t.increment = increment;
        t.group_mode = group_mode;
        return tbx_copy_transform(t, svc);
    }

    FakeEditServices svc;
};

TEST_F(CopyFixture, CopiesAlongTheMemberAxisJoinEndToEnd) {
    const double L = 3.5;
    node(1, 0, 0, 0);
    node(2, L, 0, 0);
    member(1, 1, 2);
    const CopyOutcome out = shift(3, {L, 0, 0});
    EXPECT_EQ(out.members, 3);
    EXPECT_EQ(out.nodes, 3);  // each copy's start is the previous end
    ASSERT_EQ(dbm_nrec(CHAP_STAB), 4);
    std::vector<double> starts;
    for (int m = 1; m <= 4; ++m) {
        const StabRecord s = stab(m);
        EXPECT_NEAR(knot(s.node_b).x - knot(s.node_a).x, L, 1e-12);
        starts.push_back(knot(s.node_a).x);
        if (m > 1) {
            EXPECT_NEAR(s.length, L, 1e-12) << "member " << m;
            EXPECT_EQ(s.node_a, stab(m - 1).node_b) << "member " << m;
        }
    }
    EXPECT_EQ(starts, (std::vector<double>{0, L, 2 * L, 3 * L}));
}

// Group 0 holds member 1 (nodes 1-2); member 2 (nodes 2-3) lies outside. A copy by one bay falls
// on nodes 2 and 3 and on member 2: nothing new, and no load follows.
TEST_F(CopyFixture, ACopyOntoTheStructureReusesItsNodesAndMembers) {
    svc.sys.current_group = 0;
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    node(3, 6.0004, 0, 0);  // within the tolerance
    member(1, 1, 2, {0});
    member(2, 2, 3, {1});
    coupling(1, 1, 2, {0});
    coupling(2, 3, 2, {1});  // joins the same nodes as the copy, in the other order
    load(LOAD_ON_NODE, 1);
    load(LOAD_ON_MEMBER, 1);
    const CopyOutcome out = shift(1, {3, 0, 0});
    EXPECT_EQ(out.nodes, 0);
    EXPECT_EQ(out.members, 0);
    EXPECT_EQ(out.couplings, 0);
    EXPECT_EQ(out.loads, 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 3);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 2);
    EXPECT_EQ(dbm_nrec(CHAP_KOPP), 2);
    EXPECT_EQ(dbm_nrec(CHAP_LAST), 2);
}

TEST_F(CopyFixture, LoadsFollowNewNodesAndMembers) {
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    member(1, 1, 2);
    load(LOAD_ON_NODE, 2);
    load(LOAD_ON_MEMBER, 1);
    shift(1, {0, 0, 4});
    const auto all = loads();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2].target_kind, LOAD_ON_NODE);
    EXPECT_NEAR(knot(all[2].target).z, 4, 1e-12);
    EXPECT_NEAR(knot(all[2].target).x, 3, 1e-12);
    EXPECT_EQ(all[3].target_kind, LOAD_ON_MEMBER);
    EXPECT_EQ(all[3].target, 2);
    EXPECT_EQ(all[3].x, 7);
}

// The second copy lands on a member outside the group: that pass makes nothing, so the loads
// follow the first pass's new node and member only.
TEST_F(CopyFixture, LoadsFollowOnlyWhatEachPassMakes) {
    svc.sys.current_group = 0;
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    member(1, 1, 2);
    node(3, 0, 0, 8);
    node(4, 3, 0, 8);
    member(2, 3, 4, {1});
    load(LOAD_ON_NODE, 2);
    load(LOAD_ON_MEMBER, 1);
    const CopyOutcome out = shift(2, {0, 0, 4});
    EXPECT_EQ(out.nodes, 2);
    EXPECT_EQ(out.members, 1);
    EXPECT_EQ(out.loads, 2);
    const auto all = loads();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2].target_kind, LOAD_ON_NODE);
    EXPECT_EQ(all[2].target, 6);
    EXPECT_EQ(all[3].target_kind, LOAD_ON_MEMBER);
    EXPECT_EQ(all[3].target, 3);
}

class StatusRecorder final : public StatusBarSink, public ProgressSink {
  public:
    std::vector<std::string> texts;
    int last_percent = -1;
    void set_text(int part, int, std::string_view text) override {
        if (part == 0) texts.emplace_back(text);
    }
    void clear() override {}
    void set_position(int percent) override { last_percent = percent; }
};

TEST_F(CopyFixture, EachPassShowsItsStepsAndProgress) {
    StatusRecorder status;
    status_attach(&status, &status);
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    member(1, 1, 2);
    load(LOAD_ON_NODE, 1);
    shift(2, {0, 1, 0});
    status_attach(nullptr, nullptr);
    EXPECT_EQ(status.texts,
              (std::vector<std::string>{"1.Kopie, Knoten", "1.Kopie, Stäbe", "1.Kopie, Kopplungen",
                                        "1.Kopie, Lasten", "2.Kopie, Knoten", "2.Kopie, Stäbe",
                                        "2.Kopie, Kopplungen", "2.Kopie, Lasten"}));
    EXPECT_EQ(status.last_percent, 100);
}

struct NumberRow {
    const char* name;
    int increment;
    int copies;
    std::vector<int> copy_numbers;  // of node 5, pass by pass
};

void PrintTo(const NumberRow& r, std::ostream* os) {
    *os << r.name;
}

class CopyNumbering : public CopyFixture, public ::testing::WithParamInterface<NumberRow> {};

TEST_P(CopyNumbering, NodeFiveGetsItsCopyNumbers) {
    const NumberRow& r = GetParam();
    node(5, 0, 0, 0);
    node(6, 1, 0, 0);
    member(7, 5, 6);
    shift(r.copies, {0, 2, 0}, r.increment);
    for (int i = 0; i < r.copies; ++i) {
        const KnotRecord k = knot(r.copy_numbers[static_cast<size_t>(i)]);
        EXPECT_EQ(k.x, 0) << "pass " << i + 1;
        EXPECT_EQ(k.y, 2.0 * (i + 1)) << "pass " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CopyNumbering,
    ::testing::Values(NumberRow{"Increment1000", 1000, 2, {1005, 2005}},
                      // node 6's copies take 1 and 3 after node 5's
                      NumberRow{"IncrementZeroTakesTheFirstFreeSlots", 0, 2, {1, 3}},
                      // 120005 lies beyond the node numbers: the first free slot
                      NumberRow{"AboveTheRangeTakesTheFirstFreeSlot", 60000, 2, {60005, 1}}),
    EditRowName{});

TEST_F(CopyFixture, NoFreeCoordinateSystemRefusesTheNodeWithAMessage) {
    for (int k = 1; k <= MAX_KOSY_NR; ++k) {
        KosyRecord r;
        r.nr = k;
        dbm_put(CHAP_KOSY, k, &r);
    }
    node(1, 1, 0, 0, 1);
    node(2, 2, 0, 0);
    member(1, 1, 2);
    CopyTransform t;
    t.axis = 2;
    t.angle = 90;
    const CopyOutcome out = tbx_copy_transform(t, svc);
    EXPECT_EQ(out.refused, 1);
    EXPECT_EQ(out.members, 0);  // one end has no copy
    EXPECT_EQ(dbm_nrec(CHAP_KOSY), MAX_KOSY_NR);
    ASSERT_EQ(svc.messages.size(), 1u);
}

struct GroupRow {
    const char* name;
    int mode;
    int group_b;
    int current;
    std::vector<int> source_groups;  // groups of member 1 afterwards
    std::vector<int> copy_groups;    // of the copy, among groups 0..3
    std::string b_name;
};

void PrintTo(const GroupRow& r, std::ostream* os) {
    *os << r.name;
}

class CopyGroups : public CopyFixture, public ::testing::WithParamInterface<GroupRow> {};

// Member 1 lies in groups 0, 1 and 3; group 3 holds every member, group 1 only some.
TEST_P(CopyGroups, CopiesJoinGroupB) {
    const GroupRow& r = GetParam();
    svc.group_b_nr = r.group_b;
    svc.sys.current_group = r.current;
    for (int g = 0; g < 4; ++g) {
        AgrpRecord a;
        a.nr = g + 1;
        a.state = g == 3 ? GROUP_ALL_IN : g == 2 ? GROUP_NONE_IN : GROUP_SOME_IN;
        record_name_set(a.name, sizeof a.name, "alt", 15);
        dbm_put(CHAP_AGRP, g + 1, &a);
    }
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    node(3, 9, 0, 0);
    member(1, 1, 2, {0, 1, 3});
    member(2, 2, 3, {3});
    shift(1, {0, 0, 3}, 0, r.mode);
    auto groups_of = [](const StabRecord& s) {
        std::vector<int> in;
        for (int g = 0; g < 4; ++g)
            if (s.grp.contains(g)) in.push_back(g);
        return in;
    };
    EXPECT_EQ(groups_of(stab(1)), r.source_groups);
    ASSERT_EQ(dbm_nrec(CHAP_STAB), 3) << "the copy was made";
    EXPECT_EQ(groups_of(stab(3)), r.copy_groups);
    AgrpRecord b;
    dbm_get(CHAP_AGRP, std::max(r.group_b, 0) + 1, &b);
    EXPECT_EQ(record_name_get(b.name, sizeof b.name), r.b_name);
    EXPECT_EQ(svc.group_updates, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CopyGroups,
    ::testing::Values(GroupRow{"KeepTheSourceGroups", 0, 2, 0, {0, 1, 3}, {0, 1, 3}, "alt"},
                      GroupRow{
                          "IntoGroupBOutOfPartlyFilledGroups", 1, 2, 0, {0, 1, 3}, {2, 3}, "alt"},
                      GroupRow{"OnlyTheCopiesInGroupB", 2, 1, 0, {0, 3}, {1, 3}, "Kopie"},
                      // group B is the current group: its members are copied all the same
                      GroupRow{"GroupBIsTheCurrentGroup", 2, 0, 0, {1, 3}, {0, 3}, "Kopie"}),
    EditRowName{});

// A node that no member uses lies in no named group, and leftover values in the node and member
// fields that once held the copy map change nothing.
TEST_F(CopyFixture, OnlyTheGroupsNodesAreCopiedWhateverTheirRecordsHold) {
    svc.sys.current_group = 0;
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    node(3, 20, 0, 0);  // isolated
    node(4, 30, 0, 0);  // used only outside the group
    node(5, 33, 0, 0);
    member(1, 1, 2, {0});
    member(2, 4, 5, {1});
    for (int n = 1; n <= 5; ++n) {
        KnotRecord k = knot(n);
        k.res_first[0] = 1;
        k.res_first[2] = 5;           // a stale map pointing at node 5
        k.grp.set_member(0, n != 1);  // stale node bits: node 1 claimed outside
        dbm_put(CHAP_KNOT, n, &k);
    }
    const CopyOutcome out = shift(1, {0, 0, 1});
    EXPECT_EQ(out.nodes, 2);
    const StabRecord c = stab(3);
    EXPECT_EQ(knot(c.node_a).x, 0);
    EXPECT_EQ(knot(c.node_b).x, 3);
    EXPECT_EQ(knot(c.node_a).z, 1);
    EXPECT_EQ(knot(1).res_first[2], 5) << "the source records are left as they were";
}

TEST_F(CopyFixture, AMoveRetargetsNodeLoadsAndDropsTheOldNodes) {
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    node(3, 3, 0, 4);
    member(1, 1, 2, {0});
    node(4, 9, 9, 9);      // isolated: neither moved nor deleted
    member(2, 2, 3, {1});  // outside: stays on node 2
    load(LOAD_ON_NODE, 1);
    svc.sys.current_group = 0;
    const int deleted = tbx_move_renumbering(-1, 0, {0, 5, 0}, svc);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(dbm_get(CHAP_KNOT, 1, nullptr), 0);
    EXPECT_EQ(knot(4).y, 9);
    const StabRecord m = stab(1);
    EXPECT_EQ(knot(m.node_a).y, 5);
    EXPECT_EQ(knot(m.node_b).y, 5);
    EXPECT_EQ(stab(2).node_a, 2);
    EXPECT_EQ(loads()[0].target, m.node_a);
}

// The whole system moved by the renumbering kind: every node gets a new number and the old ones
// go; a node that lands on another merges with it.
TEST_F(CopyFixture, RenumberingMoveOfTheWholeSystem) {
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    node(3, 6, 0, 0);
    member(1, 1, 2);
    coupling(1, 2, 3, {});
    EXPECT_EQ(tbx_move_renumbering(-1, 0, {0, 0, 2}, svc), 3);
    EXPECT_EQ(stab(1).node_a, 4);
    EXPECT_EQ(stab(1).node_b, 5);
    KoppRecord c;
    ASSERT_GT(dbm_get(CHAP_KOPP, 1, &c), 0);
    EXPECT_EQ(c.node_a, 5);
    EXPECT_EQ(c.node_b, 6);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 3);

    EXPECT_EQ(tbx_move_renumbering(-1, 0, {3, 0, 0}, svc), 1);  // 4 -> 5, 5 -> 6, 6 -> new
    EXPECT_EQ(stab(1).node_a, 5);
    EXPECT_EQ(stab(1).node_b, 6);
    EXPECT_EQ(knot(6).x, 6);
}

TEST_F(CopyFixture, InPlaceMoveKeepsNumbersAndLeavesIsolatedNodes) {
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    node(3, 3, 0, 4);
    node(4, 9, 9, 9);  // isolated
    member(1, 1, 2, {0});
    member(2, 2, 3, {1});
    svc.sys.current_group = 0;
    tbx_transform_in_place(-1, 0, {1, 0, 0}, svc);
    EXPECT_EQ(knot(1).x, 1);
    EXPECT_EQ(knot(2).x, 4);
    EXPECT_EQ(knot(3).x, 3);
    EXPECT_EQ(knot(4).x, 9);
    EXPECT_NEAR(stab(2).length, std::sqrt(17.0), 1e-12) << "the outside member follows its node";
}

struct TurnRow {
    const char* name;
    int sys_type;
    V start, end;
    double roll_deg;
    int axis;
    double angle;
};

void PrintTo(const TurnRow& r, std::ostream* os) {
    *os << r.name;
}

class Rotation : public CopyFixture, public ::testing::WithParamInterface<TurnRow> {};

// Copy, renumbering rotation and rotation in place: nodes at c + R(p - c) and the copy's local
// axes equal R applied to the source's, so no section and no local load turns over.
TEST_P(Rotation, NodesAndLocalAxesTurnAsRodriguesSays) {
    const TurnRow& r = GetParam();
    const V c{1.5, -0.5, 2};
    for (int op = 0; op < 3; ++op) {
        use_system(r.sys_type);
        node(1, r.start[0], r.start[1], r.start[2]);
        node(2, r.end[0], r.end[1], r.end[2]);
        member(1, 1, 2, {}, r.roll_deg * kPi / 180);
        const std::array<V, 3> before = member_axes(stab(1), r.sys_type);
        int turned = 1;
        if (op == 0) {
            CopyTransform t;
            t.axis = r.axis;
            t.angle = r.angle;
            t.vector = c;
            tbx_copy_transform(t, svc);
            turned = 2;
        } else if (op == 1) {
            tbx_move_renumbering(r.axis, r.angle, c, svc);
        } else {
            tbx_transform_in_place(r.axis, r.angle, c, svc);
        }
        const char* what = op == 0 ? "copy" : op == 1 ? "renumbering" : "in place";
        const StabRecord s = stab(turned);
        const V e = axis_vector(r.axis);
        const KnotRecord a = knot(s.node_a), b = knot(s.node_b);
        V want_a = rodrigues(e, r.angle, {r.start[0] - c[0], r.start[1] - c[1], r.start[2] - c[2]});
        V want_b = rodrigues(e, r.angle, {r.end[0] - c[0], r.end[1] - c[1], r.end[2] - c[2]});
        for (size_t i = 0; i < 3; ++i) {
            want_a[i] += c[i];
            want_b[i] += c[i];
        }
        expect_near({a.x, a.y, a.z}, want_a, std::string(what) + " start");
        expect_near({b.x, b.y, b.z}, want_b, std::string(what) + " end");
        const std::array<V, 3> after = member_axes(s, r.sys_type);
        for (size_t k = 0; k < 3; ++k)
            expect_near(after[k], rodrigues(e, r.angle, before[k]),
                        std::string(what) + " axis " + "xyz"[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Rotation,
    ::testing::Values(
        TurnRow{"PlaneAlongXBy10", SYS_PLANE_FRAME, {0, 0, 0}, {4, 0, 0}, 0, 1, 10},
        TurnRow{"PlaneAlongXBy90", SYS_PLANE_FRAME, {0, 0, 0}, {4, 0, 0}, 0, 1, 90},
        TurnRow{"PlaneAlongXBy135", SYS_PLANE_FRAME, {0, 0, 0}, {4, 0, 0}, 0, 1, 135},
        TurnRow{"PlaneAlongXBy180", SYS_PLANE_FRAME, {0, 0, 0}, {4, 0, 0}, 0, 1, 180},
        TurnRow{"PlaneAlongXByMinus100", SYS_PLANE_FRAME, {0, 0, 0}, {4, 0, 0}, 0, 1, -100},
        TurnRow{"PlaneAlongMinusXBy10", SYS_PLANE_FRAME, {4, 0, 0}, {0, 0, 0}, 0, 1, 10},
        TurnRow{"PlaneInclinedBy70", SYS_PLANE_FRAME, {0, 0, 0}, {3, 0, 4}, 0, 1, 70},
        TurnRow{"SpaceBeamDownBy90AboutY", SYS_SPACE_FRAME, {0, 0, 0}, {4, 0, 0}, 30, 1, 90},
        TurnRow{"SpaceBeamUpByMinus90AboutY", SYS_SPACE_FRAME, {0, 0, 0}, {4, 0, 0}, 30, 1, -90},
        TurnRow{"SpaceColumnAboutX", SYS_SPACE_FRAME, {1, 1, 0}, {1, 1, 3}, 0, 0, 45},
        TurnRow{"SpaceColumnAboutZ", SYS_SPACE_FRAME, {1, 1, 0}, {1, 1, 3}, 15, 2, 60},
        TurnRow{"SpaceDiagonalAboutZ", SYS_SPACE_FRAME, {0, 0, 0}, {1, 2, 3}, 20, 2, 135},
        TurnRow{"SpaceDiagonalAboutX", SYS_SPACE_FRAME, {0, 0, 0}, {1, 2, 3}, -40, 0, -100},
        TurnRow{"GrillageAboutZ", SYS_GRILLAGE, {0, 0, 0}, {4, 1, 0}, 0, 2, 90}),
    EditRowName{});

// Frame axes of a coordinate system from its definition: turned about z, then y', then x''.
std::array<V, 3> kosy_axes(const KosyRecord& k) {
    std::array<V, 3> f{axis_vector(0), axis_vector(1), axis_vector(2)};
    for (auto& v : f) v = rodrigues(axis_vector(2), k.phi_z, v);
    const V y1 = f[1];
    for (auto& v : f) v = rodrigues(y1, k.phi_y, v);
    const V x2 = f[0];
    for (auto& v : f) v = rodrigues(x2, k.phi_x, v);
    return f;
}

// A copied node falls on the lowest-numbered node within the tolerance (1 mm in x, y and z),
// found by testing every node: candidates just inside and just outside the tolerance on both sides
// of the copy, in every axis, on and beside the borders of any cell a faster search could use.
struct LandingRow {
    std::string name;
    double target;  // x of the copy of node 1
};
void PrintTo(const LandingRow& r, std::ostream* os) {
    *os << r.name;
}

class CopyLanding : public CopyFixture, public ::testing::WithParamInterface<LandingRow> {};

TEST_P(CopyLanding, OnTheLowestNodeEveryPairTestFinds) {
    const double t = GetParam().target;
    const std::vector<std::array<double, 3>> offsets = {
        {0.0011, 0, 0},       {-0.00101, 0, 0},     {0, 0.0010001, 0}, {0, 0, -0.0011},
        {0.0009, 0.0009, 0},  {-0.0009, 0, 0.0009}, {0.00099, 0, 0},   {0, -0.00099, 0},
        {0.0005, 0, -0.0005}, {-0.0002, 0.0002, 0}, {0, 0, 0.000999},  {0.0019, 0.0001, 0},
        {-0.00099, 0, 0},     {0, 0.00099, 0},      {0, 0, -0.00099},  {0.0009, -0.0009, 0.0009}};
    const int n = static_cast<int>(offsets.size());
    // Each candidate in turn takes the lowest number.
    for (int first = 0; first < n; ++first) {
        use_system(SYS_SPACE_FRAME);
        svc.sys.current_group = 0;
        node(1, 0, 0, 0);
        node(2, 0, 5, 0);
        member(1, 1, 2, {0});
        for (int i = 0; i < n; ++i) {
            const auto& o = offsets[static_cast<size_t>(i)];
            node(10 + (i - first + n) % n, t + o[0], o[1], o[2]);
        }
        int want = 0;
        for (int nr = 1; nr <= dbm_mrec(CHAP_KNOT); ++nr) {
            KnotRecord k;
            if (dbm_get(CHAP_KNOT, nr, &k) < 1) continue;
            if (std::fabs(k.x - t) < 0.001 && std::fabs(k.y) < 0.001 && std::fabs(k.z) < 0.001 &&
                (want == 0 || k.nr < want))
                want = k.nr;
        }
        ASSERT_NE(want, 0);
        shift(1, {t, 0, 0});
        StabRecord copy;
        ASSERT_GT(dbm_get(CHAP_STAB, 2, &copy), 0) << "first " << first;
        EXPECT_EQ(copy.node_a, want) << "first " << first;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CopyLanding,
    ::testing::Values(LandingRow{"OnACellBorder", 4.0}, LandingRow{"MidCell", 4.001},
                      LandingRow{"JustBesideABorder", 4.0019999},
                      LandingRow{"NearTheOrigin", 0.002}, LandingRow{"NegativeBorder", -6.002},
                      LandingRow{"FarAway", 98765.432}, LandingRow{"BeyondAnyCellNumber", 1.0e19},
                      LandingRow{"HalfwayBetweenEightMillimetreMarks", 4.004},
                      LandingRow{"JustBelowHalfway", 4.0039999},
                      LandingRow{"JustAboveHalfway", 4.0040001},
                      LandingRow{"NegativeHalfway", -6.004},
                      LandingRow{"HalfwayNearTheOrigin", 0.004},
                      LandingRow{"OnAnEightMillimetreMark", 0.008}),
    EditRowName{});

// A group copied into a generated model joins the existing nodes and members that a test of every
// pair finds: each copied node on the lowest node within the tolerance, each copied member left
// out when a member already joins its two ends. Around the places the copies fall lie nodes just
// inside and just outside the tolerance, twin members and members in either direction.
struct JoinRow {
    std::string name;
    V shift;
};
void PrintTo(const JoinRow& r, std::ostream* os) {
    *os << r.name;
}

class CopyJoins : public CopyFixture, public ::testing::WithParamInterface<JoinRow> {};

TEST_P(CopyJoins, AsEveryPairTestFinds) {
    const V by = GetParam().shift;
    std::mt19937 rng(41);
    const auto offset = [&rng] {
        const double steps[] = {0, 0.0004, -0.0009, 0.00099, -0.0011, 0.0012, 0.003};
        return steps[rng() % 7];
    };
    // The group: a 6 x 6 grid at 1 m in x-y, members along x and y, in group 0 only.
    svc.sys.current_group = 0;
    int m = 0;
    for (int k = 0; k < 36; ++k) node(k + 1, k % 6, k / 6, 0);
    for (int k = 0; k < 36; ++k) {
        if (k % 6 < 5) member(++m, k + 1, k + 2, {0});
        if (k < 30) member(++m, k + 1, k + 7, {0});
    }
    // The rest, outside group 0: up to three nodes near each grid point of x 8..16, y -1..6, and
    // members between neighbours, some twice, some reversed.
    int nr = 100;
    std::vector<int> near;
    for (int x = 8; x <= 16; ++x)
        for (int y = -1; y <= 6; ++y)
            for (int c = static_cast<int>(rng() % 4); c > 0; --c) {
                node(++nr, x + offset(), y + offset(), offset());
                near.push_back(nr);
            }
    m = 1000;
    for (size_t i = 0; i + 1 < near.size(); ++i) {
        const int a = near[i], b = near[(i + 1 + rng() % 12) % near.size()];
        if (a == b) continue;
        member(++m, rng() % 2 ? a : b, rng() % 2 ? b : a, {1});
        if (rng() % 5 == 0) member(++m, b, a, {1});
    }

    // The rule read directly: copies and joins over every node and member before the copy.
    struct Pos {
        int nr;
        V at;
    };
    std::vector<Pos> before;
    for (int i = 1; i <= dbm_mrec(CHAP_KNOT); ++i) {
        KnotRecord k;
        if (dbm_get(CHAP_KNOT, i, &k) > 0) before.push_back({i, {k.x, k.y, k.z}});
    }
    std::vector<StabRecord> members_before;
    for (int i = 1; i <= dbm_mrec(CHAP_STAB); ++i) {
        StabRecord s;
        if (dbm_get(CHAP_STAB, i, &s) > 0) members_before.push_back(s);
    }
    const auto copy_of = [&](int n) {
        const V& p = before[static_cast<size_t>(n - 1)].at;
        return V{p[0] + by[0], p[1] + by[1], p[2] + by[2]};
    };
    const auto landing = [&](const V& c) {
        int best = 0;
        for (const Pos& q : before)
            if (std::fabs(q.at[0] - c[0]) < 0.001 && std::fabs(q.at[1] - c[1]) < 0.001 &&
                std::fabs(q.at[2] - c[2]) < 0.001 && (best == 0 || q.nr < best))
                best = q.nr;
        return best;
    };
    // An end as a number before the copy, or minus the group node whose new copy it is.
    const auto end_of = [&](int n) {
        const int l = landing(copy_of(n));
        return l != 0 ? l : -n;
    };
    std::vector<std::pair<int, int>> want;
    int new_nodes = 0;
    for (int n = 1; n <= 36; ++n) new_nodes += end_of(n) < 0;
    for (const StabRecord& s : members_before) {
        if (s.nr > 60) break;
        const int a = end_of(s.node_a), b = end_of(s.node_b);
        bool joined = false;
        for (const StabRecord& o : members_before)
            joined = joined || (o.node_a == a && o.node_b == b) || (o.node_a == b && o.node_b == a);
        if (!joined) want.emplace_back(std::min(a, b), std::max(a, b));
    }
    std::sort(want.begin(), want.end());

    const CopyOutcome out = shift(1, by);
    EXPECT_EQ(out.nodes, new_nodes);
    std::vector<std::pair<int, int>> got;
    const auto named = [&](int n) {
        for (const Pos& q : before)
            if (q.nr == n) return n;
        const KnotRecord k = knot(n);
        for (int g = 1; g <= 36; ++g)
            if (copy_of(g) == V{k.x, k.y, k.z}) return -g;
        return 0;
    };
    for (int i = 1; i <= dbm_mrec(CHAP_STAB); ++i) {
        StabRecord s;
        if (dbm_get(CHAP_STAB, i, &s) < 1) continue;
        const bool old = std::any_of(members_before.begin(), members_before.end(),
                                     [&](const StabRecord& o) { return o.nr == s.nr; });
        if (old) continue;
        const int a = named(s.node_a), b = named(s.node_b);
        got.emplace_back(std::min(a, b), std::max(a, b));
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    EXPECT_GT(GetParam().name == "Beside" ? 1 : static_cast<int>(36 - new_nodes), 0)
        << "the row lands no copy";
}

INSTANTIATE_TEST_SUITE_P(Rows, CopyJoins,
                         ::testing::Values(JoinRow{"Beside", {0, 0, 5}},
                                           JoinRow{"OntoTheNodesNearby", {10, 0, 0}},
                                           JoinRow{"PartlyOntoThem", {13, -1, 0}},
                                           JoinRow{"OntoItself", {0, 0, 0}},
                                           JoinRow{"AcrossAWideCellBorderInX", {10.0035, 0, 0}},
                                           JoinRow{"AcrossAWideCellBorderInY", {10, -0.9965, 0}}),
                         EditRowName{});

TEST_F(CopyFixture, NodesSharingACoordinateSystemShareItsTurnedCopy) {
    KosyRecord k;
    k.nr = 1;
    k.phi_x = 10;
    k.phi_y = 20;
    k.phi_z = 30;
    dbm_put(CHAP_KOSY, 1, &k);
    node(1, 0, 0, 0, 1);
    node(2, 3, 0, 0, 1);
    member(1, 1, 2);
    CopyTransform t;
    t.copies = 2;
    t.axis = 0;
    t.angle = 40;
    t.vector = {0, 5, 0};
    const CopyOutcome out = tbx_copy_transform(t, svc);
    EXPECT_EQ(out.kosys, 2);  // one per copy
    const std::array<V, 3> source = kosy_axes(k);
    for (int pass = 1; pass <= 2; ++pass) {
        const StabRecord s = stab(1 + pass);
        const int ka = knot(s.node_a).kosy;
        EXPECT_EQ(knot(s.node_b).kosy, ka);
        KosyRecord turned;
        ASSERT_GT(dbm_get(CHAP_KOSY, ka, &turned), 0);
        const std::array<V, 3> got = kosy_axes(turned);
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = 0; j < 3; ++j)
                EXPECT_NEAR(got[i][j], rodrigues(axis_vector(0), 40.0 * pass, source[i])[j], 1e-6)
                    << "pass " << pass << " axis " << i;
    }
}

}  // namespace
}  // namespace rumo
