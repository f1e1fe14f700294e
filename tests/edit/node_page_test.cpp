// The node page's presenter without a window: numbers of new nodes, coordinates through single
// precision, read-only fields by system type and while results exist, creating a node from the
// current one, deleting a node with what hangs on it, and the combos' texts.
#include "edit/node_page.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// Each test starts from an empty model made by SetUp, puts its records straight into the store,
// and only then builds a NodePage on the fake services and calls refill(). It drives the page the
// way its controls would, and compares three things: the stored records, the page's state, and
// what the services recorded. GoogleTest makes a new fixture object for each test, so the counters
// and messages in `services` start afresh too.
class NodePageTest : public ::testing::Test {
  protected:
    void SetUp() override { model_init(SYS_SPACE_FRAME); }

    // The defaults give a node at the origin with system 0 and support 0, the numbers the combos
    // show as "global" and "nicht gelagert". Group membership stays as a new KnotRecord has it.
    static void node(int nr, double x = 0, double y = 0, double z = 0, int kosy = 0,
                     int support = 0) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        k.kosy = kosy;
        k.support = support;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    // No length is worked out here. These members serve only as references to nodes, and the tests
    // ask no more than whether they still exist.
    static void member(int nr, int a, int b) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.nseg = 1;
        s.seg_quer[0] = 1;
        dbm_put(CHAP_STAB, nr, &s);
    }
    static void coupling(int nr, int a, int b) {
        KoppRecord c;
        c.nr = nr;
        c.node_a = a;
        c.node_b = b;
        dbm_put(CHAP_KOPP, nr, &c);
    }
    // Record number 0 lets the store pick the number, so several loads can be put one after the
    // other without overwriting each other.
    static void load(int kind, int target) {
        LastRecord l;
        l.target_kind = kind;
        l.target = target;
        l.lc = 1;
        dbm_put(CHAP_LAST, 0, &l);
    }
    // Kind and target of the loads still stored, in the order of their record numbers. Numbers run
    // up to dbm_mrec, and dbm_get returns 0 for a deleted one, which is skipped.
    static std::vector<std::pair<int, int>> loads() {
        std::vector<std::pair<int, int>> out;
        LastRecord l;
        for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i)
            if (dbm_get(CHAP_LAST, i, &l)) out.emplace_back(l.target_kind, l.target);
        return out;
    }

    // Carries the inputs a test sets (sys, results) as well as the outputs it checks (messages,
    // group_updates, view_sink).
    FakeEditServices services;
};

// The numbers in use, the node selected before Insert, and the number Insert should propose. The
// empty chapter has nothing to select, so its current number is 0.
struct FreeRow {
    const char* name;
    std::vector<int> records;
    int current;
    int expect;  // 0: Insert does nothing
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages;
// without it a failing row would appear as raw bytes.
void PrintTo(const FreeRow& row, std::ostream* os) {
    *os << row.name;
}

class NodeNextFree : public NodePageTest, public ::testing::WithParamInterface<FreeRow> {};

TEST_P(NodeNextFree, InsertProposes) {
    const FreeRow& r = GetParam();
    for (const int nr : r.records) node(nr);
    NodePage page(services);
    page.refill();
    page.select(r.current);
    EXPECT_EQ(page.insert(), r.expect > 0);
    EXPECT_EQ(page.number_proposal(), r.expect > 0 ? std::to_string(r.expect) : "");
}

// Numbers 1 to MAX_OBJECT_NR without the gaps. The gaps must be ascending and distinct, since one
// cursor waits for the next gap: with {40, 17} it is still waiting for 40 when 17 comes by, so 17
// would stay in the list.
std::vector<int> full_range_but(std::vector<int> gaps) {
    std::vector<int> out;
    for (int nr = 1, g = 0; nr <= MAX_OBJECT_NR; ++nr) {
        if (g < static_cast<int>(gaps.size()) && gaps[g] == nr) {
            ++g;
            continue;
        }
        out.push_back(nr);
    }
    return out;
}

// The search goes upward from the current node first: with 1, 2, 4 and current 2 it gives 3. From
// the highest number there is nothing above, so it takes the lowest gap, 17 and not 40. With no
// gap left, insert() returns false and the proposal stays empty.
INSTANTIATE_TEST_SUITE_P(Rows, NodeNextFree,
                         ::testing::Values(FreeRow{"gap_above_current", {1, 2, 4}, 2, 3},
                                           FreeRow{"after_the_last", {1, 2, 3, 4, 5}, 5, 6},
                                           FreeRow{"highest_current_takes_lowest_gap",
                                                   full_range_but({17, 40}), 100000, 17},
                                           FreeRow{"empty_chapter", {}, 0, 1},
                                           FreeRow{"range_full", full_range_but({}), 50000, 0}),
                         EditRowName());

TEST_F(NodePageTest, NumberZeroCreatesNothingAndAnExistingNumberChangesNothing) {
    node(1, 5, 6, 7);
    node(2, 1, 1, 1);
    NodePage page(services);
    page.refill();
    ASSERT_TRUE(page.insert());
    // Zero is a valid entry that ends the number editing without creating a node, hence accepted
    // but not changed.
    const Entry zero = page.accept_number("0");
    EXPECT_TRUE(zero.accepted);
    EXPECT_FALSE(zero.changed);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2);
    EXPECT_FALSE(page.number_editing());

    page.select(2);
    ASSERT_TRUE(page.insert());
    // A number in use creates nothing: the page reports it and moves from node 2 to the existing
    // node 1, in the list as well.
    const Entry existing = page.accept_number("1");
    EXPECT_FALSE(existing.changed);
    EXPECT_EQ(services.messages, std::vector<std::string>{"breits vorhanden"});
    EXPECT_EQ(page.current().nr, 1);
    EXPECT_EQ(page.current().x, 5);  // node 1 unchanged and now current
    EXPECT_EQ(page.list().selected(), 1);

    ASSERT_TRUE(page.insert());
    // One above the highest number. Unlike zero, this entry is refused, and the number field stays
    // in editing.
    const Entry refused = page.accept_number("100001");
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.message, "100001 > 100000 !");
    EXPECT_TRUE(page.number_editing());
}

TEST_F(NodePageTest, ANewNodeIsACopyOfTheCurrentOne) {
    node(7, 1, 2, 3, 2, 3);
    node(9);
    // A node stored by node() belongs to every group. Taking node 7 out of group 4 makes it differ
    // from that default, so node 8 can lack group 4 only by having been copied from node 7.
    KnotRecord k;
    dbm_get(CHAP_KNOT, 7, &k);
    k.grp.set_member(4, false);
    dbm_put(CHAP_KNOT, 7, &k);
    NodePage page(services);
    page.refill();
    page.select(7);
    ASSERT_TRUE(page.insert());
    EXPECT_EQ(page.number_proposal(), "8");
    EXPECT_TRUE(page.accept_number("8").changed);
    KnotRecord n;
    ASSERT_EQ(dbm_get(CHAP_KNOT, 8, &n), 8);
    EXPECT_EQ(n.nr, 8);
    EXPECT_EQ(n.x, 1);
    EXPECT_EQ(n.y, 2);
    EXPECT_EQ(n.z, 3);
    EXPECT_EQ(n.kosy, 2);
    EXPECT_EQ(n.support, 3);
    EXPECT_FALSE(n.grp.contains(4));
    EXPECT_EQ(page.current().nr, 8);
    EXPECT_EQ(services.group_updates, 1);
    EXPECT_TRUE(services.view_sink.saw("build node 8"));
    EXPECT_TRUE(services.view_sink.saw("mark nodes 8"));
}

// With no current node there is nothing to copy, so the new node gets zeros throughout. Until then
// the coordinate fields are blank and disabled, and Insert is the way in.
TEST_F(NodePageTest, FirstNodeOfAnEmptyChapterLiesAtTheOrigin) {
    NodePage page(services);
    page.refill();
    const NodePageState empty = page.state();
    for (const FieldState& f : empty.coord) {
        EXPECT_EQ(f.text, "");
        EXPECT_FALSE(f.enabled);
    }
    EXPECT_FALSE(empty.delete_enabled);
    EXPECT_TRUE(empty.insert_enabled);
    ASSERT_TRUE(page.insert());
    EXPECT_EQ(page.number_proposal(), "1");
    page.accept_number("1");
    KnotRecord n;
    ASSERT_EQ(dbm_get(CHAP_KNOT, 1, &n), 1);
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.kosy, 0);
    EXPECT_EQ(n.support, 0);
}

struct CoordRow {
    const char* name;
    int axis;
    const char* typed;
    // Compared with EXPECT_EQ, so a value kept in double precision fails: 0.1f is about
    // 0.1000000015, which is not the double 0.1.
    double stored;  // exact single-precision value
    const char* shown;
};

void PrintTo(const CoordRow& row, std::ostream* os) {
    *os << row.name;
}

class NodeCoordinate : public NodePageTest, public ::testing::WithParamInterface<CoordRow> {};

// 0.1f = 13421773 / 2^27, 1.1f = 9227469 / 2^23, -2.7f = -11324621 / 2^22.
TEST_P(NodeCoordinate, StoredThroughSinglePrecision) {
    const CoordRow& r = GetParam();
    node(3, 0.5, 0.25, 0.125);
    NodePage page(services);
    page.refill();
    const Entry e = page.enter_coordinate(r.axis, r.typed);
    ASSERT_TRUE(e.accepted);
    EXPECT_TRUE(e.changed);
    KnotRecord k;
    dbm_get(CHAP_KNOT, 3, &k);
    const double xyz[3] = {k.x, k.y, k.z};
    EXPECT_EQ(xyz[r.axis], r.stored);
    EXPECT_EQ(page.state().coord[r.axis].text, r.shown);
    EXPECT_TRUE(services.view_sink.saw("build node 3"));
}

// The divisors are 2^27, 2^23 and 2^22, so the quotients are exact in double. The last row also
// shows that a comma is taken as the decimal sign.
INSTANTIATE_TEST_SUITE_P(
    Rows, NodeCoordinate,
    ::testing::Values(CoordRow{"x_tenth", 0, "0.1", 13421773.0 / 134217728.0, "0.100"},
                      CoordRow{"y_one_point_one", 1, "1.1", 9227469.0 / 8388608.0, "1.100"},
                      CoordRow{"z_comma_negative", 2, "-2,7", -11324621.0 / 4194304.0, "-2.700"}),
    EditRowName());

TEST_F(NodePageTest, CoordinateOutsideTheRangeIsRefused) {
    node(3, 1, 2, 3);
    NodePage page(services);
    page.refill();
    const Entry e = page.enter_coordinate(0, "10000.5");
    EXPECT_FALSE(e.accepted);
    EXPECT_EQ(e.message, "10000.500 > 10000.000 !");
    EXPECT_EQ(page.current().x, 1);
}

struct TypeRow {
    const char* name;
    int sys_type;
    bool ro[3];
};

void PrintTo(const TypeRow& row, std::ostream* os) {
    *os << row.name;
}

class NodeReadOnlyByType : public NodePageTest, public ::testing::WithParamInterface<TypeRow> {};

TEST_P(NodeReadOnlyByType, FieldsOutsideThePlaneAreReadOnly) {
    const TypeRow& r = GetParam();
    // SetUp initialises the model as a space frame for every row; the type that decides which
    // fields are read-only comes from the services' system record.
    services.sys = default_system_record(r.sys_type);
    node(1, 1, 2, 3);
    NodePage page(services);
    page.refill();
    const NodePageState s = page.state();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(s.coord[axis].read_only, r.ro[axis]) << axis;
        // The node lies at 1, 2, 3, so typing 4 is a real change on each axis, and `changed` is
        // false only where the field is read-only.
        EXPECT_EQ(page.enter_coordinate(axis, "4").changed, !r.ro[axis]) << axis;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NodeReadOnlyByType,
    ::testing::Values(TypeRow{"plane_frame", SYS_PLANE_FRAME, {false, true, false}},
                      TypeRow{"grillage", SYS_GRILLAGE, {false, false, true}},
                      TypeRow{"space_frame", SYS_SPACE_FRAME, {false, false, false}}),
    EditRowName());

// Node 2 carries members 1 and 2, coupling 1 and a load, and both members carry loads of their
// own. Member 3 and coupling 2 join nodes 1 and 3, so they stay, as do the loads on node 3 and
// member 3.
TEST_F(NodePageTest, DeletingANodeDeletesWhatHangsOnItAndTheirLists) {
    node(1);
    node(2, 1);
    node(3, 2);
    member(1, 1, 2);
    member(2, 2, 3);
    member(3, 1, 3);
    coupling(1, 2, 3);
    coupling(2, 1, 3);
    load(LOAD_ON_NODE, 2);
    load(LOAD_ON_MEMBER, 1);
    load(LOAD_ON_MEMBER, 2);
    load(LOAD_ON_NODE, 3);
    load(LOAD_ON_MEMBER, 3);
    NodePage page(services);
    page.refill();
    page.select(2);
    // Drops the calls made by refill() and select(), so that the checks below see only what
    // remove() sent to the view.
    services.view_sink.calls.clear();
    ASSERT_TRUE(page.remove());

    // With a null buffer dbm_get only tests for existence: it returns the record's number, or 0
    // when there is none.
    EXPECT_EQ(dbm_get(CHAP_KNOT, 2, nullptr), 0);
    EXPECT_EQ(dbm_get(CHAP_STAB, 1, nullptr), 0);
    EXPECT_EQ(dbm_get(CHAP_STAB, 2, nullptr), 0);
    EXPECT_EQ(dbm_get(CHAP_STAB, 3, nullptr), 3);
    EXPECT_EQ(dbm_get(CHAP_KOPP, 1, nullptr), 0);
    EXPECT_EQ(dbm_get(CHAP_KOPP, 2, nullptr), 2);
    EXPECT_EQ(loads(), (std::vector<std::pair<int, int>>{{LOAD_ON_NODE, 3}, {LOAD_ON_MEMBER, 3}}));

    const RecordingView& v = services.view_sink;
    for (const char* call :
         {"remove node 2", "remove member 1", "remove member 2", "remove coupling 1"})
        EXPECT_TRUE(v.saw(call)) << call;
    EXPECT_FALSE(v.saw("build member 3"));
    // One group update for the whole deletion, however many records went with the node.
    EXPECT_EQ(services.group_updates, 1);
    EXPECT_EQ(page.current().nr, 1);
    EXPECT_TRUE(v.saw("mark nodes 1"));
}

TEST_F(NodePageTest, WhileResultsExistNothingChangesButPicksStillSelect) {
    node(1, 1, 2, 3);
    node(2, 4, 5, 6);
    // Support 1 exists, so choose_support(1) below has something to choose and can fail to take
    // effect only because results exist.
    GeleRecord g;
    g.nr = 1;
    dbm_put(CHAP_GELE, 1, &g);
    services.results = true;
    NodePage page(services);
    page.refill();

    EXPECT_FALSE(page.insert());
    EXPECT_FALSE(page.remove());
    EXPECT_FALSE(page.enter_coordinate(0, "9").changed);
    page.choose_support(1);
    EXPECT_EQ(page.current().support, 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2);
    KnotRecord k;
    dbm_get(CHAP_KNOT, 1, &k);
    EXPECT_EQ(k.x, 1);

    const NodePageState s = page.state();
    // A space frame has no read-only coordinates of its own, so here the results alone lock them.
    for (const FieldState& f : s.coord) EXPECT_TRUE(f.read_only);
    EXPECT_FALSE(s.insert_enabled);
    EXPECT_FALSE(s.delete_enabled);
    EXPECT_FALSE(s.kosy.enabled);
    EXPECT_FALSE(s.support.enabled);
    EXPECT_TRUE(s.number_read_only);

    EXPECT_TRUE(page.on_pick(2, NodePage::PICK_NODE, 0));
    EXPECT_EQ(page.current().nr, 2);
    EXPECT_EQ(page.state().coord[0].text, "4.000");
}

struct PickRow {
    const char* name;
    int kind;
    int modifier;
    bool shows;
};

void PrintTo(const PickRow& row, std::ostream* os) {
    *os << row.name;
}

class NodePick : public NodePageTest, public ::testing::WithParamInterface<PickRow> {};

// Every row picks number 2, which is also a stored node, so the kind of pick alone decides. A pick
// of another kind returns false and leaves node 1, shown since refill(), as the current one.
TEST_P(NodePick, OnlyNodePicksShowANode) {
    const PickRow& r = GetParam();
    node(1);
    node(2);
    NodePage page(services);
    page.refill();
    EXPECT_EQ(page.on_pick(2, r.kind, r.modifier), r.shows);
    EXPECT_EQ(page.current().nr, r.shows ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, NodePick,
                         ::testing::Values(PickRow{"node", 4, 0, true},
                                           PickRow{"node_ctrl", 4, 1, true},
                                           PickRow{"coupling", 5, 0, false},
                                           PickRow{"member", 6, 0, false},
                                           PickRow{"segment_first", 10, 0, false},
                                           PickRow{"segment_last", 17, 0, false}),
                         EditRowName());

TEST_F(NodePageTest, CombosNameTheirObjectsAndWarnOfMissingOnes) {
    KosyRecord ks;
    ks.nr = 4;
    // Three different angles reveal the order in the combo's text: "30 20 10" is phi_z, phi_y,
    // phi_x.
    ks.phi_x = 10;
    ks.phi_y = 20;
    ks.phi_z = 30;
    dbm_put(CHAP_KOSY, 4, &ks);
    GeleRecord g;
    g.nr = 2;
    // One letter for each spring in order: -1 gives S, 0 gives an underscore and the positive 5000
    // gives C, hence "S_C__S".
    const double springs[6] = {-1, 0, 5000, 0, 0, -1};
    for (int i = 0; i < 6; ++i) g.spring[i] = springs[i];
    dbm_put(CHAP_GELE, 2, &g);
    node(1, 0, 0, 0, 4, 2);
    node(2, 0, 0, 0, 5, 9);
    NodePage page(services);
    page.refill();

    NodePageState s = page.state();
    ASSERT_EQ(s.kosy.items.size(), 2u);
    EXPECT_EQ(s.kosy.items[0].text, "0: global");
    EXPECT_EQ(s.kosy.items[1].text, "4: 30 20 10");
    ASSERT_EQ(s.support.items.size(), 2u);
    EXPECT_EQ(s.support.items[0].text, "0: nicht gelagert");
    EXPECT_EQ(s.support.items[1].text, "2: S_C__S");
    // `selected` is a position in the items, not a record number: system 4 and support 2 both
    // stand at position 1, after the entry for 0.
    EXPECT_EQ(s.kosy.selected, 1);
    EXPECT_EQ(s.support.selected, 1);
    EXPECT_FALSE(s.kosy_warning || s.support_warning);

    // Node 2 refers to system 5 and support 9, neither of which is stored, so the combo has no
    // item to select and the page warns.
    page.select(2);
    s = page.state();
    EXPECT_EQ(s.kosy.selected, -1);
    EXPECT_TRUE(s.kosy_warning);
    EXPECT_TRUE(s.support_warning);

    page.choose_support(0);
    KnotRecord k;
    dbm_get(CHAP_KNOT, 2, &k);
    EXPECT_EQ(k.support, 0);
    EXPECT_EQ(k.kosy, 5);  // the missing system stays as it was
    EXPECT_FALSE(page.state().support_warning);
}

}  // namespace
}  // namespace rumo
