// The load toolbox without a window: each operation on a small frame with loads inside and
// outside group A, the factor floor, the type-change targets and the preview it asks the view for.
#include "edit/load_toolbox.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// Five members 1..5 on nodes 1..6; load case 1 is the toolbox's, load case 2 another one.
class LoadToolboxTest : public ::testing::Test {
  protected:
    // Builds the store from nothing, so record numbers start at 1 in every test. Also called by
    // hand inside one test to get a second clean model, which is why it sets the records and
    // settings itself instead of counting on a new fixture.
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        // The settings outlive a LoadToolbox, so an operation or factor left by an earlier test
        // would otherwise decide what the next box starts with.
        load_toolbox_settings() = LoadToolboxSettings{};
        for (int i = 1; i <= 6; ++i) {
            KnotRecord k;
            k.nr = i;
            k.x = i;
            dbm_put(CHAP_KNOT, i, &k);
        }
        for (int i = 1; i <= 5; ++i) {
            StabRecord s;
            s.nr = i;
            s.node_a = i;
            s.node_b = i + 1;
            s.nseg = 1;
            dbm_put(CHAP_STAB, i, &s);
        }
        for (int lc = 1; lc <= 2; ++lc) {
            StlbRecord s;
            s.nr = lc;
            s.output = 1;
            dbm_put(CHAP_STLB, lc, &s);
        }
        // The load page's template: an SPZ member load in case 1. Tests change it, and services
        // below, before they build the box.
        page_record.lc = 1;
        page_record.target_kind = LOAD_ON_MEMBER;
        page_record.type = LOAD_SPZ;
        page_record.ref = 8;
    }

    // Stores a member load under the first free number, so loads added to a new model are numbered
    // in the order of the calls.
    static void add(int lc, int member, int type, double x) {
        LastRecord l;
        l.lc = lc;
        l.target_kind = LOAD_ON_MEMBER;
        l.target = member;
        l.type = type;
        l.ref = 8;
        l.x = x;
        int nr = 1;
        while (dbm_get(CHAP_LAST, nr, nullptr) > 0) ++nr;
        dbm_put(CHAP_LAST, nr, &l);
    }
    // Gives copies of the loads in the order of their record numbers; numbers without a record are
    // passed over, so gaps left by a delete or a move do no harm.
    static std::vector<LastRecord> loads_of(int lc) {
        std::vector<LastRecord> out;
        LastRecord l;
        for (int nr = 1; nr <= dbm_mrec(CHAP_LAST); ++nr)
            if (dbm_get(CHAP_LAST, nr, &l) > 0 && l.lc == lc) out.push_back(l);
        return out;
    }

    FakeEditServices services;
    LastRecord page_record;
};

// The box is built with load 1 as the selected one. Its own member 3 must not get the load a
// second time, so five members end with five loads and not six.
TEST_F(LoadToolboxTest, PutOnAllSkipsTheMemberThatCarriesTheLoad) {
    add(1, 3, LOAD_SPZ, 5);
    LastRecord l;
    dbm_get(CHAP_LAST, 1, &l);
    page_record = l;
    // A sixth member outside group A gets nothing either.
    StabRecord s;
    // Member 6 is member 5 with a new number, on the same nodes.
    dbm_get(CHAP_STAB, 5, &s);
    s.nr = 6;
    dbm_put(CHAP_STAB, 6, &s);
    services.outside = {{CHAP_STAB, 6}};
    LoadToolbox box(services, page_record, 1);
    box.fill();
    EXPECT_EQ(box.run(), 1);
    const std::vector<LastRecord> loads = loads_of(1);
    ASSERT_EQ(loads.size(), 5u);
    std::vector<int> targets;
    for (const LastRecord& x : loads) {
        targets.push_back(x.target);
        EXPECT_EQ(x.type, LOAD_SPZ);
        EXPECT_EQ(x.x, 5);
    }
    // The old load keeps record 1 and therefore comes first; the new ones follow in member order,
    // without a second 3 and without the 6 from outside the group.
    EXPECT_EQ(targets, (std::vector<int>{3, 1, 2, 4, 5}));
}

// The counterpart of the test before: with 0 as the selected load, the target in the template
// counts for nothing, and member 3 gets its load like the other four.
TEST_F(LoadToolboxTest, PutOnAllFromATemplateOnNoObjectReachesEveryMember) {
    // The page shows a template whose target field still names member 3, but no load is selected.
    page_record.target = 3;
    LoadToolbox box(services, page_record, 0);
    box.fill();
    box.run();
    EXPECT_EQ(loads_of(1).size(), 5u);
}

// The page's template may be a node force made from a line load's values (p.za = 5, p.ze = 10):
// in a plane frame the loads put on every node keep no value on uy, which the frame does not show.
TEST_F(LoadToolboxTest, PutOnAllStoresNoValueThePlaneFrameDoesNotShow) {
    // This changes the system the services report; the six nodes stored by SetUp stay, which gives
    // one load for each of them.
    services.sys = default_system_record(SYS_PLANE_FRAME);
    page_record.target_kind = LOAD_ON_NODE;
    page_record.type = LOAD_FGK;
    page_record.x = 5;
    page_record.y = 10;
    page_record.z = 2;
    LoadToolbox box(services, page_record, 0);
    box.fill();
    box.run();
    const std::vector<LastRecord> loads = loads_of(1);
    ASSERT_EQ(loads.size(), 6u);
    for (const LastRecord& l : loads) {
        EXPECT_EQ(l.x, 5) << "node " << l.target;
        EXPECT_EQ(l.y, 0) << "node " << l.target;
        EXPECT_EQ(l.z, 2) << "node " << l.target;
    }
}

// One run of an operation and what it leaves. result is what run() returns: 2 in the rows where a
// load case disappears, otherwise 1.
struct ToolRunRow {
    const char* name;
    int operation;
    int filter;  // 0 all types
    double factor;
    // Also adds a third load to case 2, on member 5, so the rows with true start with three loads
    // there and the others with two.
    bool member5_outside;
    int result;
    size_t loads_1;
    size_t loads_2;  // 0: load case 2 is gone
    double sum_x_1;
};

void PrintTo(const ToolRunRow& row, std::ostream* os) {
    *os << row.name;
}

class LoadToolboxRun : public LoadToolboxTest, public ::testing::WithParamInterface<ToolRunRow> {};

// Case 1 starts with x values 2 + 2 + 1 = 5 and case 2 with 3 + 3, so the sum shows which loads
// were changed, added or left. The settings are written before the box is built, the filter and
// target type chosen after fill().
TEST_P(LoadToolboxRun, ActsOnTheLoadsInsideGroupA) {
    const ToolRunRow& row = GetParam();
    add(1, 1, LOAD_SPZ, 2);
    add(1, 5, LOAD_SPZ, 2);
    add(1, 2, LOAD_FLS, 1);
    add(2, 3, LOAD_SPZ, 3);
    add(2, 4, LOAD_SPZ, 3);
    if (row.member5_outside) {
        add(2, 5, LOAD_SPZ, 3);
        services.outside = {{CHAP_STAB, 5}};
    }
    load_toolbox_settings().operation = row.operation;
    // The type change has a factor of its own. Both get the row's value, so a row need not say
    // which of them its operation reads.
    load_toolbox_settings().factor = load_toolbox_settings().type_factor = row.factor;
    load_toolbox_settings().source_type = LOAD_SPZ;
    LoadToolbox box(services, page_record, 0);
    box.fill();
    box.choose_filter(row.filter);
    if (row.operation == LOAD_TOOL_CHANGE_TYPE) box.choose_target_type(LOAD_SPY);
    EXPECT_EQ(box.run(), row.result);
    const std::vector<LastRecord> in1 = loads_of(1);
    EXPECT_EQ(in1.size(), row.loads_1);
    EXPECT_EQ(loads_of(2).size(), row.loads_2);
    // Case 2 must exist exactly as long as it still has a load.
    EXPECT_EQ(dbm_get(CHAP_STLB, 2, nullptr) > 0, row.loads_2 > 0);
    double sum = 0;
    for (const LastRecord& l : in1) sum += l.x;
    EXPECT_DOUBLE_EQ(sum, row.sum_x_1);
    // A run makes one undo copy, however many loads it touches, and afterwards the preview is back
    // to the call seen when nothing is shown.
    EXPECT_EQ(services.undo_copies.size(), 1u);
    EXPECT_EQ(services.view_sink.calls.back(), "preview loads -1 0 0 1");
}

// With member 5 outside, scaling by 2 gives 4 on member 1 and 2 on member 2, while member 5 keeps
// its 2. Copying with factor 2 adds two loads of 3 * 2 = 6 to the 5 already there. Changing the
// type with -1 turns the SPZ load on member 1 into -2 and leaves member 5 and the FLS load alone.
INSTANTIATE_TEST_SUITE_P(
    Operations, LoadToolboxRun,
    ::testing::Values(
        ToolRunRow{"delete_all_types", LOAD_TOOL_DELETE, 0, 1, true, 1, 1, 3, 2},
        ToolRunRow{"delete_FLS", LOAD_TOOL_DELETE, LOAD_FLS, 1, true, 1, 2, 3, 4},
        ToolRunRow{"scale_by_2", LOAD_TOOL_SCALE, 0, 2, true, 1, 3, 3, 4 + 2 + 2},
        ToolRunRow{"copy_from_2", LOAD_TOOL_COPY, 0, 2, true, 1, 5, 3, 5 + 6 + 6},
        ToolRunRow{"move_leaves_outside_load", LOAD_TOOL_MOVE, 0, 1, true, 1, 5, 1, 5 + 3 + 3},
        ToolRunRow{"move_all_removes_case", LOAD_TOOL_MOVE, 0, 1, false, 2, 5, 0, 5 + 3 + 3},
        ToolRunRow{"change_SPZ_to_SPY", LOAD_TOOL_CHANGE_TYPE, 0, -1, true, 1, 3, 3, -2 + 2 + 1}),
    EditRowName{});

TEST_F(LoadToolboxTest, DeletingEveryLoadRemovesTheCaseUnlessItCarriesTheSelfWeight) {
    for (const int self_weight : {0, 1}) {
        // The first pass deletes load case 1, so the second needs the model built again. SetUp
        // does not touch services, whose self weight case is set on each pass.
        SetUp();
        services.sys.self_weight_lc = self_weight;
        add(1, 1, LOAD_SPZ, 2);
        add(2, 1, LOAD_SPZ, 2);
        load_toolbox_settings().operation = LOAD_TOOL_DELETE;
        LoadToolbox box(services, page_record, 0);
        box.fill();
        // An emptied case is removed and run() returns 2; the case named as the self weight's
        // stays without loads and run() returns 1.
        EXPECT_EQ(box.run(), self_weight ? 1 : 2) << "self weight in " << self_weight;
        EXPECT_EQ(dbm_get(CHAP_STLB, 1, nullptr) > 0, self_weight == 1);
    }
}

// stored is the factor in the settings after the entry. For a refused text that is the 1 from
// before, and shown is not compared.
struct FactorRow {
    const char* name;
    const char* text;
    bool accepted;
    double stored;
    const char* shown;
};

void PrintTo(const FactorRow& row, std::ostream* os) {
    *os << row.name;
}

class LoadToolboxFactor : public LoadToolboxTest,
                          public ::testing::WithParamInterface<FactorRow> {};

// The limit is on the size without the sign: -0.0009 becomes 1, while 0.001 and -2.5 are kept.
// Entry 0 is the factor, entry 1 the type change's factor, and both follow the same rule.
TEST_P(LoadToolboxFactor, BelowOneThousandthCountsAsOne) {
    const FactorRow& row = GetParam();
    load_toolbox_settings().operation = LOAD_TOOL_SCALE;
    LoadToolbox box(services, page_record, 0);
    box.fill();
    for (int which = 0; which < 2; ++which) {
        const Entry e = box.enter_factor(which, row.text);
        EXPECT_EQ(e.accepted, row.accepted);
        const LoadToolboxSettings& s = load_toolbox_settings();
        EXPECT_DOUBLE_EQ(which == 0 ? s.factor : s.type_factor, row.stored);
        if (row.accepted) {
            EXPECT_EQ(e.shown, row.shown);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, LoadToolboxFactor,
                         ::testing::Values(FactorRow{"half_thousandth", "0.0005", true, 1, "1.000"},
                                           FactorRow{"zero", "0", true, 1, "1.000"},
                                           FactorRow{"minus_0_0009", "-0.0009", true, 1, "1.000"},
                                           FactorRow{"one_thousandth", "0.001", true, 0.001,
                                                     "0.001"},
                                           FactorRow{"minus_2_5", "-2,5", true, -2.5, "-2.500"},
                                           FactorRow{"eleven", "11", false, 1, ""}),
                         EditRowName{});

// Multiplying by 0.0005 would leave 0.001; the entry counts as 1, so the load keeps its 2.
TEST_F(LoadToolboxTest, ScalingByHalfAThousandthLeavesTheValues) {
    add(1, 1, LOAD_SPZ, 2);
    load_toolbox_settings().operation = LOAD_TOOL_SCALE;
    LoadToolbox box(services, page_record, 0);
    box.fill();
    box.enter_factor(0, "0.0005");
    box.run();
    EXPECT_EQ(loads_of(1).front().x, 2);
}

// The targets are compared as a vector, so their order matters as well.
struct TargetRow {
    const char* name;
    int system;
    int type;
    std::vector<int> targets;
};

void PrintTo(const TargetRow& row, std::ostream* os) {
    *os << row.name;
}

// Needs no model: the targets follow from the type and the system record alone.
class LoadTypeTargets : public ::testing::TestWithParam<TargetRow> {};

TEST_P(LoadTypeTargets, LocalAndGlobalSwapLineLoadsGoToEachOther) {
    const TargetRow& row = GetParam();
    EXPECT_EQ(load_type_change_targets(row.type, default_system_record(row.system)), row.targets);
}

// A line load may become any of the other listed line loads but not itself: eight for SGZ in
// space. The plane frame drops the Y types, which leaves five for SLX. An empty list means the
// type cannot be changed.
INSTANTIATE_TEST_SUITE_P(
    Types, LoadTypeTargets,
    ::testing::Values(TargetRow{"FLK_to_FGK", SYS_SPACE_FRAME, LOAD_FLK, {LOAD_FGK}},
                      TargetRow{"MGS_to_MLS", SYS_SPACE_FRAME, LOAD_MGS, {LOAD_MLS}},
                      TargetRow{"SGZ_space_frame",
                                SYS_SPACE_FRAME,
                                LOAD_SGZ,
                                {LOAD_SLX, LOAD_SLY, LOAD_SLZ, LOAD_SGX, LOAD_SGY, LOAD_SPX,
                                 LOAD_SPY, LOAD_SPZ}},
                      TargetRow{"SLX_plane_frame",
                                SYS_PLANE_FRAME,
                                LOAD_SLX,
                                {LOAD_SLZ, LOAD_SGX, LOAD_SGZ, LOAD_SPX, LOAD_SPZ}},
                      TargetRow{"TMP_none", SYS_SPACE_FRAME, LOAD_TMP, {}}),
    EditRowName{});

// The last call to the view is read after fill(), after the choices and after cancel(), which must
// bring back the call from the start and return 0.
TEST_F(LoadToolboxTest, PreviewFollowsTheOperation) {
    LoadToolbox box(services, page_record, 0);
    box.fill();
    EXPECT_EQ(services.view_sink.calls.back(), "preview loads -1 0 0 1");  // operation 0
    box.choose_operation(LOAD_TOOL_COPY);
    box.choose_filter(LOAD_SPZ);
    EXPECT_EQ(services.view_sink.calls.back(), "preview loads 2 21 21 1");
    box.choose_operation(LOAD_TOOL_CHANGE_TYPE);
    box.choose_source_type(LOAD_FLS);
    EXPECT_EQ(services.view_sink.calls.back(), "preview loads 1 9 11 1");
    EXPECT_EQ(box.cancel(), 0);
    EXPECT_EQ(services.view_sink.calls.back(), "preview loads -1 0 0 1");
}

TEST_F(LoadToolboxTest, WithoutAnotherLoadCaseCopyAndMoveBecomeScaling) {
    // Must come before the box is built, with the stored operation still on moving: the box has to
    // replace a choice that is no longer possible, not just disable it.
    dbm_del(CHAP_STLB, 2);
    load_toolbox_settings().operation = LOAD_TOOL_MOVE;
    LoadToolbox box(services, page_record, 0);
    box.fill();
    const LoadToolboxState s = box.state();
    EXPECT_EQ(s.operation, LOAD_TOOL_SCALE);
    EXPECT_FALSE(s.operation_enabled[LOAD_TOOL_COPY]);
    EXPECT_FALSE(s.operation_enabled[LOAD_TOOL_MOVE]);
    EXPECT_EQ(s.caption, " Toolbox: Lastfall 1 ");
    EXPECT_EQ(s.group_line, " Gruppe 000 Gesamtsystem");
}

}  // namespace
}  // namespace rumo
