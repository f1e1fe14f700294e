// The group tools' rules without a window: node membership and group states, the title, names,
// group B, the plane through three nodes and its slab, name and number patterns, and the
// property list with the members each entry names.
#include "frame/group_tools.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/position_start.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tests/support/recording_sinks.h"

namespace rumo {
namespace {

// A mask that is in exactly the groups given.
GroupMask only(std::set<int> groups) {
    GroupMask m;
    for (int g = 0; g < MAX_GROUPS; ++g) m.set_member(g, groups.count(g) > 0);
    return m;
}

struct Calls {
    std::vector<int> changed;
    int refreshed = 0, repainted = 0;
};
Calls g_calls;

class GroupTools : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        g_header = default_system_record(SYS_SPACE_FRAME);
        g_calls = {};
        grp_set_hooks({[](int code) { g_calls.changed.push_back(code); },
                       [] { ++g_calls.refreshed; }, [] { ++g_calls.repainted; }});
    }
    void TearDown() override { grp_set_hooks({}); }

    static void node(int nr, double x = 0, double y = 0, double z = 0, GroupMask m = {}) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        k.grp = m;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    static void member(int nr, int a, int b, GroupMask m = {}, const char* name = "") {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.nseg = 1;
        s.grp = m;
        std::strncpy(s.name, name, sizeof s.name - 1);
        dbm_put(CHAP_STAB, nr, &s);
    }
    static void coupling(int nr, int a, int b, GroupMask m = {}) {
        KoppRecord c;
        c.nr = nr;
        c.node_a = a;
        c.node_b = b;
        c.grp = m;
        dbm_put(CHAP_KOPP, nr, &c);
    }
    static void group(int g) {
        AgrpRecord a;
        a.nr = g + 1;
        a.state = 9;
        dbm_put(CHAP_AGRP, g + 1, &a);
    }
    static int state(int g) {
        AgrpRecord a;
        dbm_get(CHAP_AGRP, g + 1, &a);
        return a.state;
    }
    static GroupMask node_mask(int nr) {
        KnotRecord k;
        dbm_get(CHAP_KNOT, nr, &k);
        return k.grp;
    }
    static bool member_in(int nr, int g) {
        StabRecord s;
        dbm_get(CHAP_STAB, nr, &s);
        return s.grp.contains(g);
    }
    static bool coupling_in(int nr, int g) {
        KoppRecord c;
        dbm_get(CHAP_KOPP, nr, &c);
        return c.grp.contains(g);
    }
};

TEST_F(GroupTools, WithoutMembersAndCouplingsEveryStateIsAllInAndEveryNodeInEveryGroup) {
    node(1, 0, 0, 0, only({}));
    node(2, 0, 0, 0, only({3}));
    for (int g : {0, 5, 299}) group(g);
    grp_update_states();
    for (int g : {0, 5, 299}) EXPECT_EQ(state(g), GROUP_ALL_IN) << g;
    for (int n : {1, 2})
        for (int w = 0; w < GROUP_MASK_WORDS; ++w) EXPECT_EQ(node_mask(n).bits[w], 0u) << n;
    EXPECT_EQ(g_calls.changed, std::vector<int>{GROUP_CHANGED_STATES});
    EXPECT_EQ(g_calls.refreshed, 1);
    EXPECT_EQ(g_calls.repainted, 1);
}

// Member 1 at nodes 1-2 in groups 0 and 1, member 2 at 2-3 in group 1, coupling 1 at 3-4 in
// groups 1 and 2; node 5 is attached to nothing and starts outside every group.
TEST_F(GroupTools, NodesFollowTheirObjectsAndStatesCountThem) {
    for (int n = 1; n <= 4; ++n) node(n, 0, 0, 0, only({7}));
    node(5, 0, 0, 0, only({}));
    member(1, 1, 2, only({0, 1}));
    member(2, 2, 3, only({1}));
    coupling(1, 3, 4, only({1, 2}));
    for (int g = 0; g <= 4; ++g) group(g);
    for (int pass = 0; pass < 2; ++pass) {  // a second update gives the same
        grp_update_states();
        const std::set<int> at_node[6] = {{}, {0, 1}, {0, 1}, {1, 2}, {1, 2}, {}};
        for (int n = 1; n <= 5; ++n)
            for (int g = 0; g < MAX_GROUPS; ++g)
                EXPECT_EQ(node_mask(n).contains(g), n == 5 || at_node[n].count(g) > 0)
                    << "node " << n << " group " << g;
        struct Row {
            int group, state;
        } rows[] = {{0, GROUP_SOME_IN},
                    {1, GROUP_ALL_IN},
                    {2, GROUP_SOME_IN},
                    {3, GROUP_NONE_IN},
                    {4, GROUP_NONE_IN}};
        for (const Row& r : rows) EXPECT_EQ(state(r.group), r.state) << "group " << r.group;
    }
    // Group 1 emptied through the one way of changing membership.
    g_header.current_group = 1;
    EXPECT_EQ(grp_change_by_group(-1, GRP_REMOVE), 3);
    grp_update_states();
    EXPECT_EQ(state(1), GROUP_NONE_IN);
    EXPECT_FALSE(node_mask(2).contains(1));
}

TEST_F(GroupTools, ChangesActOnGroupAOnly) {
    member(1, 1, 2, only({2}));
    coupling(1, 1, 2, only({}));
    struct Row {
        const char* name;
        int chapter, group, op;
        bool done, in_after;
    } rows[] = {
        {"invert_member_out", CHAP_STAB, 2, GRP_INVERT, true, false},
        {"invert_member_back", CHAP_STAB, 2, GRP_INVERT, true, true},
        {"add_coupling", CHAP_KOPP, 4, GRP_ADD, true, true},
        {"remove_coupling", CHAP_KOPP, 4, GRP_REMOVE, true, false},
        {"whole_system_changes_nothing", CHAP_STAB, -1, GRP_INVERT, false, false},
        {"nodes_are_derived", CHAP_KNOT, 2, GRP_ADD, false, false},
    };
    for (const Row& r : rows) {
        g_header.current_group = r.group;
        EXPECT_EQ(grp_change(r.chapter, 1, static_cast<GroupOp>(r.op)), r.done) << r.name;
        if (!r.done) continue;
        const bool in = r.chapter == CHAP_STAB ? member_in(1, r.group) : coupling_in(1, r.group);
        EXPECT_EQ(in, r.in_after) << r.name;
    }
    EXPECT_FALSE(grp_change(CHAP_STAB, 9, GRP_ADD));  // no such member
}

class StatusRecorder final : public StatusBarSink {
  public:
    void set_text(int part, int, std::string_view text) override {
        if (part == 2) part2 = std::string(text);
    }
    void clear() override { part2.clear(); }
    std::string part2;
};

struct ClickRow {
    const char* name;
    int number, kind, modifier;
    bool couplings, member_changed, coupling_changed;
};

void PrintTo(const ClickRow& row, std::ostream* os) {
    *os << row.name;
}

class ClickPage : public GroupTools, public ::testing::WithParamInterface<ClickRow> {};

// Picks as the view sends them to the click page, with group A = 2.
TEST_P(ClickPage, InvertsTheChosenKindOnly) {
    const ClickRow& r = GetParam();
    member(1, 1, 2, only({}));
    coupling(1, 1, 2, only({}));
    g_header.current_group = 2;
    const bool changed = r.member_changed || r.coupling_changed;
    EXPECT_EQ(grp_click(r.number, r.kind, r.modifier, r.couplings), changed);
    EXPECT_EQ(member_in(1, 2), r.member_changed);
    EXPECT_EQ(coupling_in(1, 2), r.coupling_changed);
    EXPECT_EQ(g_calls.repainted, changed ? 1 : 0);  // through grp_update_states
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClickPage,
    ::testing::Values(ClickRow{"member", 1, 6, 0, false, true, false},
                      ClickRow{"coupling", 1, 5, 0, true, false, true},
                      ClickRow{"member_while_couplings_chosen", 1, 6, 0, true, false, false},
                      ClickRow{"coupling_while_members_chosen", 1, 5, 0, false, false, false},
                      ClickRow{"node", 1, 4, 0, false, false, false},
                      ClickRow{"with_ctrl", 1, 6, 1, false, false, false},
                      ClickRow{"with_shift", 1, 6, 2, false, false, false},
                      ClickRow{"missing_member", 9, 6, 0, false, false, false}),
    [](const ::testing::TestParamInfo<ClickRow>& p) { return std::string(p.param.name); });

TEST_F(GroupTools, SettingGroupAStoresItAndRetitles) {
    StatusRecorder bar;
    status_attach(&bar, nullptr);
    grp_set_name(2, "Stiel");
    grp_set_current(2);
    SystemRecord stored;
    ASSERT_EQ(dbm_get(CHAP_RUMO, 1, &stored), 1);
    EXPECT_EQ(stored.current_group, 2);
    EXPECT_EQ(bar.part2, "Gruppe 003 Stiel");
    EXPECT_EQ(g_calls.refreshed, 1);
    grp_set_current(-1);
    EXPECT_EQ(bar.part2, "Gruppe 000 Gesamtsystem");
    status_attach(nullptr, nullptr);
}

TEST_F(GroupTools, GroupBIntoGroupA) {
    struct Row {
        const char* name;
        int group_b;
        std::set<int> members, couplings;  // in group A afterwards
    } rows[] = {{"alle_Gruppen", -1, {1, 2, 3}, {1, 2}}, {"group_7", 7, {2}, {2}}};
    for (const Row& r : rows) {
        model_init(SYS_SPACE_FRAME);
        member(1, 1, 2, only({}));
        member(2, 1, 2, only({7}));
        member(3, 1, 2, only({5}));
        coupling(1, 1, 2, only({}));
        coupling(2, 1, 2, only({7}));
        g_header.current_group = 3;
        grp_change_by_group(r.group_b, GRP_ADD);
        for (int m = 1; m <= 3; ++m) EXPECT_EQ(member_in(m, 3), r.members.count(m) > 0) << r.name;
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(coupling_in(c, 3), r.couplings.count(c) > 0) << r.name;
    }
}

TEST_F(GroupTools, TitleNamesGroupAOrTheWholeSystem) {
    grp_set_name(4, "Dach Tr\xE4ger");  // the record's Windows-1252
    dbm_del(CHAP_AGRP, 8);
    struct Row {
        int current;
        const char* title;
    } rows[] = {{-1, "Gruppe 000 Gesamtsystem"},
                {4, "Gruppe 005 Dach Träger"},
                {7, "Gruppe 000 Gesamtsystem"}};  // a group without a record
    StatusRecorder bar;
    status_attach(&bar, nullptr);
    for (const Row& r : rows) {
        g_header.current_group = r.current;
        g_calls = {};
        grp_set_title();
        EXPECT_EQ(bar.part2, r.title);
        EXPECT_EQ(grp_caption(), r.title);
        EXPECT_EQ(g_calls.changed, std::vector<int>{GROUP_CHANGED_STATES});
    }
    status_attach(nullptr, nullptr);
}

TEST_F(GroupTools, NamesAreCutToFifteenCharacters) {
    ASSERT_TRUE(grp_set_name(2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    AgrpRecord a;
    ASSERT_EQ(dbm_get(CHAP_AGRP, 3, &a), 3);
    EXPECT_EQ(a.nr, 3);
    EXPECT_EQ(std::string(a.name), "ABCDEFGHIJKLMNO");
    EXPECT_FALSE(grp_set_name(MAX_GROUPS, "x"));
    EXPECT_FALSE(grp_set_name(-1, "x"));
}

struct PlaneRow {
    const char* name;
    double p[3][3];
    bool ok;
    double n[3];  // up to its sign
    double p_along;
};

void PrintTo(const PlaneRow& row, std::ostream* os) {
    *os << row.name;
}

class PlaneThroughPoints : public ::testing::TestWithParam<PlaneRow> {};

TEST_P(PlaneThroughPoints, NormalAndPosition) {
    const PlaneRow& r = GetParam();
    GroupSlab slab;
    slab.n[0] = 0.6;
    slab.n[1] = 0.8;
    slab.n[2] = 0;
    slab.p = 0.25;
    slab.d = 0.5;
    const GroupSlab before = slab;
    ASSERT_EQ(slab_from_points(r.p[0], r.p[1], r.p[2], slab), r.ok);
    const GroupSlab& want = r.ok ? GroupSlab{{r.n[0], r.n[1], r.n[2]}, r.p_along, 0.5} : before;
    const double sign =
        slab.n[0] * want.n[0] + slab.n[1] * want.n[1] + slab.n[2] * want.n[2] < 0 ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(slab.n[i], sign * want.n[i], 1e-12);
    EXPECT_NEAR(slab.p, sign * want.p, 1e-12);
    EXPECT_EQ(slab.d, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlaneThroughPoints,
    ::testing::Values(
        PlaneRow{"xy_plane", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, {0, 0, 1}, 0},
        PlaneRow{"xy_plane_at_z2", {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, true, {0, 0, 1}, 2},
        PlaneRow{"x_plus_y_is_2",
                 {{2, 0, 0}, {0, 2, 0}, {0, 2, 5}},
                 true,
                 {std::sqrt(0.5), std::sqrt(0.5), 0},
                 std::sqrt(2.0)},
        PlaneRow{"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, false, {}, 0},
        PlaneRow{"area_below_the_limit", {{0, 0, 0}, {0.05, 0, 0}, {0, 0.05, 0}}, false, {}, 0}),
    [](const ::testing::TestParamInfo<PlaneRow>& p) { return std::string(p.param.name); });

TEST_F(GroupTools, CollinearNodesWarnAndKeepThePlane) {
    test::RecordingMessages messages;
    msg_out('I', "KV-RUMO");
    node(1, 1, 1, 1);
    node(2, 2, 2, 2);
    node(3, 4, 4, 4);
    node(4, 1, 2, 3);
    const double centre[3] = {1, 1, 1};
    GroupSlab slab;
    const int collinear[3] = {1, 2, 3};
    EXPECT_FALSE(grp_plane_from_nodes(collinear, centre, slab));
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Die gewählten Knoten definieren keine Ebene");
    EXPECT_EQ(slab.n[0], 1);
    EXPECT_EQ(slab.p, 0);
    // Through nodes 1, 2, 4 relative to the centre: the plane holds all three.
    const int spanning[3] = {1, 2, 4};
    ASSERT_TRUE(grp_plane_from_nodes(spanning, centre, slab));
    slab.d = 1e-9;
    for (int n : {1, 2, 4}) {
        KnotRecord k;
        dbm_get(CHAP_KNOT, n, &k);
        const double x[3] = {k.x, k.y, k.z};
        EXPECT_TRUE(slab_contains(slab, centre, x)) << n;
    }
}

TEST(GroupSlabBounds, BoundsAreInside) {
    GroupSlab slab;  // n = (1, 0, 0)
    slab.p = 0.5;
    slab.d = 1;
    const double centre[3] = {1, 7, 7};  // c0 = 1.5: the slab 0.5 <= x <= 2.5
    struct Row {
        double x;
        bool in;
    } rows[] = {{0.5, true}, {2.5, true}, {1.5, true}, {0.49, false}, {2.51, false}};
    for (const Row& r : rows) {
        const double x[3] = {r.x, -3, 9};
        EXPECT_EQ(slab_contains(slab, centre, x), r.in) << r.x;
    }
}

TEST_F(GroupTools, SlabButtonsTakeObjectsWithBothNodesInside) {
    node(1, 0, 0, 0);
    node(2, 1, 0, 0);
    node(3, 3, 0, 0);
    member(1, 1, 2, only({}));
    member(2, 2, 3, only({}));
    coupling(1, 1, 2, only({}));
    g_header.current_group = 0;
    GroupSlab slab;
    slab.p = 0.5;
    slab.d = 0.5;  // 0 <= x <= 1 around the centre 0
    const double centre[3] = {0, 0, 0};
    EXPECT_EQ(grp_apply_slab(slab, centre, 1, GRP_ADD), 1);
    EXPECT_TRUE(member_in(1, 0));
    EXPECT_FALSE(member_in(2, 0));
    EXPECT_FALSE(coupling_in(1, 0));  // couplings not chosen
    EXPECT_FALSE(node_mask(3).contains(0));
    EXPECT_EQ(grp_apply_slab(slab, centre, 3, GRP_REMOVE), 2);
    EXPECT_FALSE(member_in(1, 0));
    EXPECT_FALSE(coupling_in(1, 0));
}

struct PatternRow {
    const char* name;
    const char* pattern;
    const char* candidate;
    bool number_mode, match;
};

void PrintTo(const PatternRow& row, std::ostream* os) {
    *os << row.name;
}

class Pattern : public ::testing::TestWithParam<PatternRow> {};

TEST_P(Pattern, Matches) {
    const PatternRow& r = GetParam();
    EXPECT_EQ(grp_pattern_matches(r.pattern, r.candidate, r.number_mode), r.match);
}

INSTANTIATE_TEST_SUITE_P(Rows, Pattern,
                         ::testing::Values(PatternRow{"number_10", "1*", "10", true, true},
                                           PatternRow{"number_19", "1*", "19", true, true},
                                           PatternRow{"number_1", "1*", "1", true, false},
                                           PatternRow{"number_100", "1*", "100", true, false},
                                           PatternRow{"number_21", "1*", "21", true, false},
                                           PatternRow{"name_AB", "AB*", "AB", false, true},
                                           PatternRow{"name_ABC", "AB*", "ABC", false, true},
                                           PatternRow{"name_ABCD", "AB*", "ABCD", false, true},
                                           PatternRow{"prefix_ABX", "AB", "ABX", false, true},
                                           PatternRow{"prefix_A", "AB", "A", false, false},
                                           PatternRow{"wildcard_inside", "A*C", "ABC", false, true},
                                           PatternRow{"empty_pattern", "", "", false, false}),
                         [](const ::testing::TestParamInfo<PatternRow>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(GroupTools, NumberPatternPicksMembers10To19) {
    std::vector<int> want;
    for (int nr : {1, 9, 10, 11, 15, 19, 20, 100, 101}) {
        member(nr, 1, 2, {}, nr == 20 ? "AB" : "");
        if (nr >= 10 && nr <= 19) want.push_back(nr);
    }
    EXPECT_EQ(grp_pattern_objects("1*", false, true), want);
    EXPECT_EQ(grp_pattern_objects("AB*", false, false), std::vector<int>{20});
    EXPECT_TRUE(grp_pattern_objects("1*", true, true).empty());  // no couplings
}

TEST_F(GroupTools, PropertyListAndTheMembersOfAnEntry) {
    MateRecord steel, timber;
    steel.nr = 1;
    std::strcpy(steel.name, "S 235");
    timber.nr = 2;
    std::strcpy(timber.name, "C24");
    dbm_put(CHAP_MATE, 1, &steel);
    dbm_put(CHAP_MATE, 2, &timber);
    QuerRecord ipe, beam;
    ipe.nr = 1;
    ipe.material = 1;
    std::strcpy(ipe.name, "IPE 200");
    beam.nr = 2;
    beam.material = 2;
    std::strcpy(beam.name, "B/H 10/20");
    dbm_put(CHAP_QUER, 1, &ipe);
    dbm_put(CHAP_QUER, 2, &beam);
    StlbRecord wind;
    wind.nr = 3;
    std::strcpy(wind.name, "Wind \x80");  // the record's Windows-1252: "Wind €"
    dbm_put(CHAP_STLB, 3, &wind);
    GeleRecord hinge;
    hinge.nr = 2;
    const double springs[6] = {-1, 0, 500, 0, 0, -1};
    std::copy(springs, springs + 6, hinge.spring);
    dbm_put(CHAP_GELE, 2, &hinge);
    member(1, 1, 2);
    StabRecord s;
    dbm_get(CHAP_STAB, 1, &s);
    s.seg_quer[0] = 1;
    dbm_put(CHAP_STAB, 1, &s);
    s.nr = 2;
    s.nseg = 2;
    s.seg_quer[0] = 2;
    s.seg_quer[1] = 1;
    s.hinge_b = 2;
    dbm_put(CHAP_STAB, 2, &s);
    s.nr = 3;
    s.nseg = 1;  // the second slot's section lies beyond the segments
    s.hinge_b = 0;
    dbm_put(CHAP_STAB, 3, &s);
    const auto load = [](int nr, int kind, int target) {
        LastRecord l;
        l.target_kind = kind;
        l.target = target;
        l.lc = 3;
        dbm_put(CHAP_LAST, nr, &l);
    };
    load(1, LOAD_ON_MEMBER, 3);
    load(2, LOAD_ON_NODE, 1);     // node 1, not member 1
    load(3, LOAD_ON_MEMBER, 99);  // a member that does not exist

    const std::vector<std::string> lines = grp_property_lines();
    const std::vector<std::string> want = {"M    1\tS 235",   "M    2\tC24",
                                           "Q    1\tIPE 200", "Q    2\tB/H 10/20",
                                           "L    3\tWind €",  "G    2\tGelenk S_C__S"};
    EXPECT_EQ(lines, want);
    struct Row {
        const char* entry;
        std::vector<int> members;
    } rows[] = {{"M    1\tS 235", {1, 2}},   {"M    2\tC24", {2, 3}},
                {"Q    1\tIPE 200", {1, 2}}, {"Q    2\tB/H 10/20", {2, 3}},
                {"L    3\tWind", {3}},       {"G    2\tGelenk S_C__S", {2}},
                {"X    1\tfoo", {}},         {"", {}}};
    for (const Row& r : rows) EXPECT_EQ(grp_property_members(r.entry), r.members) << r.entry;
}

}  // namespace
}  // namespace rumo
