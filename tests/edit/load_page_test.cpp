// The load page's presenter without a window: type and reference rules, the self-weight direction
// and total, creating loads by target number and by picks, deleting load cases, and what closing
// the page leaves in the model.
#include "edit/load_page.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edit/edit_texts.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// Exercises the load page's presenter on a model built directly in the record store, with fake
// services for the system record, questions and view. The page keeps one shared record that serves
// both as the selected load and as the template for the next one; its load case number also says
// which case is current, with 0 for the self-weight entry. Tests store their objects, set that
// record where needed, call refill() and then use the page's entry and pick methods. A load stored
// after the last refill() is not yet known to the page.
class LoadPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        // The page's record is static, so without this reset a test would start with the load case
        // and template of the one before.
        LoadPage::reset_record();
        // Gives the self-weight direction a known start of (0, 0, 1) that the direction rows build
        // on.
        services.sys.gravity[2] = 1;
    }

    static void node(int nr, double x, double y, double z) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    // The length is stored as given and not worked out from the nodes. The default of 1 suits
    // tests that do not depend on it, while the weight test passes the real lengths.
    static void member(int nr, int a, int b, int quer = 0, double length = 1) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.nseg = 1;
        s.seg_quer[0] = quer;
        s.length = length;
        dbm_put(CHAP_STAB, nr, &s);
    }
    static void load_case(int nr) {
        StlbRecord s;
        s.nr = nr;
        s.output = 1;
        dbm_put(CHAP_STLB, nr, &s);
    }
    // The slot is the record number in the load chapter and is independent of the load case, so a
    // test can leave holes on purpose. Positions and values keep the record's defaults.
    static void load(int slot, int lc, int kind, int target, int type) {
        LastRecord l;
        l.lc = lc;
        l.target_kind = kind;
        l.target = target;
        l.type = type;
        l.ref = 8;
        dbm_put(CHAP_LAST, slot, &l);
    }
    // Reports an empty slot as a failure but still returns a default record, since an ASSERT
    // cannot be used in a function with a return value.
    static LastRecord load_at(int slot) {
        LastRecord l;
        EXPECT_GT(dbm_get(CHAP_LAST, slot, &l), 0) << "slot " << slot;
        return l;
    }
    // Loads may have holes between them, so this walks up to the highest record number instead of
    // stopping at the first gap. The load case is compared only after a successful read, because
    // the record is reused from slot to slot.
    static int load_count(int lc) {
        int n = 0;
        LastRecord l;
        for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i)
            if (dbm_get(CHAP_LAST, i, &l) > 0 && l.lc == lc) ++n;
        return n;
    }
    // Two members 1 (nodes 1-2) and 2 (nodes 2-3), load case 1 current.
    LoadPage& open_frame() {
        node(1, 0, 0, 0);
        node(2, 0, 0, 4);
        node(3, 5, 0, 4);
        member(1, 1, 2);
        member(2, 2, 3);
        load_case(1);
        // Must be set before refill(), which would otherwise open on the self-weight entry. Loads
        // already stored are taken in by that refill; those added later need another one.
        LoadPage::record().lc = 1;
        page.refill();
        return page;
    }

    FakeEditServices services;
    // Declared after the services because members are built in order of declaration and the page
    // needs them in its constructor.
    LoadPage page{services};
};

TEST_F(LoadPageTest, StartsOnTheSelfWeightEntryWithAMemberTemplate) {
    load_case(1);
    page.refill();
    const LoadPageState s = page.state();
    EXPECT_TRUE(s.self_weight_entry);
    // One stored load case gives two entries, since the self-weight entry is appended at the end;
    // its index is therefore 1.
    ASSERT_EQ(s.cases.size(), 2u);
    EXPECT_EQ(s.cases.back().text, "* G *");
    EXPECT_EQ(s.case_selected, 1);
    EXPECT_EQ(LoadPage::record().type, LOAD_SPZ);
    EXPECT_EQ(LoadPage::record().target_kind, LOAD_ON_MEMBER);
    EXPECT_EQ(LoadPage::record().ref, 8);
}

// The state expected after a type is chosen: the positions and reference in the record, and which
// of the three value fields are shown.
struct LoadTypeRow {
    const char* name;
    int type;
    int kind;
    double a, b;
    int ref;
    bool units_m;
    std::vector<bool> values_shown;
};

void PrintTo(const LoadTypeRow& row, std::ostream* os) {
    *os << row.name;
}

class LoadTypeChoice : public LoadPageTest, public ::testing::WithParamInterface<LoadTypeRow> {};

TEST_P(LoadTypeChoice, SetsKindPositionsAndReference) {
    const LoadTypeRow& r = GetParam();
    open_frame();
    // Sets a reference and positions that differ from 8, 0 and 1, so that it shows whether
    // choosing the type keeps or replaces them.
    page.choose_reference(7);
    page.enter_position(0, "2");
    page.enter_position(1, "3");
    page.choose_type(r.type);
    const LastRecord& rec = LoadPage::record();
    EXPECT_EQ(rec.target_kind, r.kind);
    EXPECT_EQ(rec.a, r.a);
    EXPECT_EQ(rec.b, r.b);
    EXPECT_EQ(rec.ref, r.ref);
    const LoadPageState s = page.state();
    EXPECT_EQ(s.units_m, r.units_m);
    EXPECT_EQ(std::vector<bool>(s.value_shown.begin(), s.value_shown.end()), r.values_shown);
    EXPECT_EQ(s.target_label, r.kind == LOAD_ON_NODE ? "Knoten " : "Stab ");
}

// VKR resets the positions from 2 and 3 to 0 and 1 and the reference from 7 to 8. SLZ leaves 2, 3
// and 7 alone. FGK leaves them in the record too but makes the load a node load, so the label
// changes to "Knoten ".
INSTANTIATE_TEST_SUITE_P(
    Types, LoadTypeChoice,
    ::testing::Values(
        LoadTypeRow{"VKR_relative_whole_member",
                    LOAD_VKR,
                    LOAD_ON_MEMBER,
                    0,
                    1,
                    8,
                    false,
                    {false, true, true}},
        LoadTypeRow{
            "SLZ_keeps_positions", LOAD_SLZ, LOAD_ON_MEMBER, 2, 3, 7, true, {true, true, false}},
        LoadTypeRow{
            "FGK_is_a_node_load", LOAD_FGK, LOAD_ON_NODE, 2, 3, 7, false, {true, true, true}}),
    EditRowName{});

// The entries are typed in the listed order. One result is the vector as stored in the system
// record, the other its three components as the page displays them.
struct SelfWeightRow {
    const char* name;
    std::vector<std::pair<int, const char*>> entries;
    double expect[3];
    std::vector<std::string> normalised;
};

void PrintTo(const SelfWeightRow& row, std::ostream* os) {
    *os << row.name;
}

class SelfWeightDirection : public LoadPageTest,
                            public ::testing::WithParamInterface<SelfWeightRow> {};

TEST_P(SelfWeightDirection, ZeroVectorBecomesDown) {
    const SelfWeightRow& r = GetParam();
    // No load case exists, so the page is on the self-weight entry and the value fields edit the
    // direction instead of a load.
    page.refill();
    // The zero vector is handled after each single entry, so the order matters: with x = 2 typed
    // first, a later z = 0 leaves (2, 0, 0), whereas z = 0 on its own would leave nothing and
    // becomes (0, 0, 1).
    for (const auto& [axis, text] : r.entries) EXPECT_TRUE(page.enter_value(axis, text).accepted);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(services.sys.gravity[i], r.expect[i]) << i;
    const LoadPageState s = page.state();
    EXPECT_EQ(std::vector<std::string>(s.value_units.begin(), s.value_units.end()), r.normalised);
}

// The stored vector is not scaled; only the display is. For (3, 0, -4) the length is 5, which
// gives 0.600, 0.000 and -0.800, while the system record keeps 3 and -4.
INSTANTIATE_TEST_SUITE_P(
    Directions, SelfWeightDirection,
    ::testing::Values(
        SelfWeightRow{"zero_gives_0_0_1", {{2, "0"}}, {0, 0, 1}, {"0.000", "0.000", "1.000"}},
        SelfWeightRow{"three_four_normalised",
                      {{0, "3"}, {2, "-4"}},
                      {3, 0, -4},
                      {"0.600", "0.000", "-0.800"}},
        SelfWeightRow{
            "x_then_zero_z", {{0, "2"}, {2, "0"}}, {2, 0, 0}, {"1.000", "0.000", "0.000"}}),
    EditRowName{});

TEST_F(LoadPageTest, TargetWithNoLoadSelectedCreatesALoadInTheFirstFreeSlot) {
    open_frame();
    load(2, 1, LOAD_ON_MEMBER, 1, LOAD_SPZ);  // slot 1 stays free
    page.refill();
    // Clears the selection. The value then goes into the template, and the target number creates a
    // load instead of moving the one in slot 2.
    page.insert_load();
    page.enter_value(2, "7.5");
    const Entry e = page.enter_target("2");
    EXPECT_TRUE(e.changed);
    // The load number is the slot, so the new load gets 1 although it was made after the load in
    // slot 2.
    EXPECT_EQ(page.load_number(), 1);
    const LastRecord l = load_at(1);
    EXPECT_EQ(l.lc, 1);
    EXPECT_EQ(l.target, 2);
    EXPECT_EQ(l.z, 7.5);
    EXPECT_EQ(page.state().loads.size(), 2u);
}

// One pick with a template of a given type. The last field is the number of loads the pick should
// add, 1 or 0.
struct LoadPickRow {
    const char* name;
    int type;  // the template's type
    int kind;
    int number;
    int added;
};

void PrintTo(const LoadPickRow& row, std::ostream* os) {
    *os << row.name;
}

class LoadPick : public LoadPageTest, public ::testing::WithParamInterface<LoadPickRow> {};

TEST_P(LoadPick, AppliesTheTemplateOnlyToItsKind) {
    const LoadPickRow& r = GetParam();
    open_frame();
    page.choose_type(r.type);
    // Picks create loads from the template in this mode.
    page.set_assign_mode(1);
    const bool handled = page.on_pick(r.number, r.kind, 0);
    // A pick that adds nothing must also be reported as not handled.
    EXPECT_EQ(handled, r.added > 0);
    EXPECT_EQ(load_count(1), r.added);
    // Read only when a load was made, because otherwise there is no new slot to look at.
    if (r.added) {
        EXPECT_EQ(load_at(page.load_number()).target, r.number);
    }
}

// The template's type decides the kind it fits: SPZ goes on members and FGK on nodes, so the
// crossed pairs add nothing. Member 9 is of the right kind but does not exist in the frame, and
// that adds nothing either.
INSTANTIATE_TEST_SUITE_P(
    Picks, LoadPick,
    ::testing::Values(
        LoadPickRow{"member_template_on_member", LOAD_SPZ, LoadPage::PICK_MEMBER, 2, 1},
        LoadPickRow{"member_template_on_node", LOAD_SPZ, LoadPage::PICK_NODE, 2, 0},
        LoadPickRow{"node_template_on_node", LOAD_FGK, LoadPage::PICK_NODE, 3, 1},
        LoadPickRow{"node_template_on_member", LOAD_FGK, LoadPage::PICK_MEMBER, 1, 0},
        LoadPickRow{"member_template_on_missing_member", LOAD_SPZ, LoadPage::PICK_MEMBER, 9, 0}),
    EditRowName{});

TEST_F(LoadPageTest, CtrlPickDeletesTheLoadAndSelectsTheOneBefore) {
    open_frame();
    page.set_assign_mode(1);
    // Three picks fill slots 1 to 3. Member 1 is picked twice and gets two loads, so an existing
    // load on the same member does not block another.
    for (int m : {1, 2, 1}) page.on_pick(m, LoadPage::PICK_MEMBER, 0);
    ASSERT_EQ(load_count(1), 3);
    EXPECT_TRUE(page.on_pick(2, LoadPage::PICK_LOAD, LoadPage::PICK_CTRL));
    EXPECT_EQ(load_count(1), 2);
    // Slot 2 is left empty and the third load is not moved down. The selection goes to slot 1, the
    // load before the deleted one, and the view is told load case 1 with load 1.
    EXPECT_EQ(dbm_get(CHAP_LAST, 2, nullptr), 0);
    EXPECT_EQ(page.load_number(), 1);
    EXPECT_TRUE(services.view_sink.saw("loads 1 1"));
}

// A selected load that changes between node and member types keeps its target number and takes
// the kind of the new type; it is never moved to another object. When the number names no object
// of the new kind, the warning picture says so.
struct LoadRetargetRow {
    const char* name;
    int kind, target, old_type, new_type;
    int expect_kind;
    bool warning;
};

void PrintTo(const LoadRetargetRow& row, std::ostream* os) {
    *os << row.name;
}

class LoadRetarget : public LoadPageTest, public ::testing::WithParamInterface<LoadRetargetRow> {};

TEST_P(LoadRetarget, KeepsTheTargetNumber) {
    const LoadRetargetRow& r = GetParam();
    open_frame();
    load(1, 1, r.kind, r.target, r.old_type);
    // The load was stored after open_frame() had filled the page, so a second refill() is needed
    // to select it.
    page.refill();
    ASSERT_EQ(page.load_number(), 1);
    // With a load selected, choosing a type rewrites that stored load and not just the template.
    page.choose_type(r.new_type);
    EXPECT_EQ(load_at(1).target, r.target);
    EXPECT_EQ(load_at(1).target_kind, r.expect_kind);
    EXPECT_EQ(load_at(1).type, r.new_type);
    EXPECT_EQ(page.state().target_warning, r.warning);
}

// The frame has nodes 1 to 3 and members 1 and 2. Number 2 exists as both, so turning the member
// load into a node load gives no warning; 3 is a node but no member, so the opposite change does.
INSTANTIATE_TEST_SUITE_P(
    Retargets, LoadRetarget,
    ::testing::Values(LoadRetargetRow{"member_2_to_node_2", LOAD_ON_MEMBER, 2, LOAD_SPZ, LOAD_FGK,
                                      LOAD_ON_NODE, false},
                      LoadRetargetRow{"node_3_to_missing_member_3", LOAD_ON_NODE, 3, LOAD_FGK,
                                      LOAD_SLZ, LOAD_ON_MEMBER, true},
                      LoadRetargetRow{"node_7_to_missing_member_7", LOAD_ON_NODE, 7, LOAD_FGK,
                                      LOAD_SLZ, LOAD_ON_MEMBER, true},
                      LoadRetargetRow{"same_kind_keeps", LOAD_ON_MEMBER, 1, LOAD_SPZ, LOAD_SLZ,
                                      LOAD_ON_MEMBER, false}),
    EditRowName{});

// A line load p.za = 5, p.ze = 10 kN/m is the last load; a node load made from it, or the load
// turned into a node load, keeps only the values the system shows. In a plane frame (ux, uz, ry)
// the forces keep x and the moments y; in a grillage (uz, rx, ry) the forces nothing and the
// moments x and y; in a space frame every value stays.
enum class NewLoadBy { pick, target_number, type_change };

// The last three numbers are the values expected in the resulting node load, made from a line load
// with x = 5, y = 10 and z left at its default.
struct HiddenValueRow {
    const char* name;
    int system;
    int type;
    NewLoadBy by;
    double x, y, z;
};

void PrintTo(const HiddenValueRow& r, std::ostream* os) {
    *os << r.name;
}

class HiddenValues : public LoadPageTest, public ::testing::WithParamInterface<HiddenValueRow> {};

TEST_P(HiddenValues, AreStoredAsZero) {
    const HiddenValueRow& r = GetParam();
    // The services' system record is exchanged while the model keeps its type, so the values that
    // are kept follow from that record.
    services.sys = default_system_record(r.system);
    LastRecord line;
    line.lc = 1;
    line.target_kind = LOAD_ON_MEMBER;
    line.target = 1;
    line.type = LOAD_SPZ;
    line.ref = 8;
    line.a = 0;
    line.b = 1;
    line.x = 5;
    line.y = 10;
    // Stored before open_frame(), whose refill() then selects it and brings its 5 and 10 into the
    // page's record.
    dbm_put(CHAP_LAST, 1, &line);
    open_frame();
    ASSERT_EQ(page.load_number(), 1);
    int made = 1;
    // Deselecting keeps the line load's values in the template, from which the new load is made.
    // In the type change case the line load stays selected and is converted itself.
    if (r.by != NewLoadBy::type_change) page.insert_load();
    page.choose_type(r.type);
    switch (r.by) {
        case NewLoadBy::pick:
            // No assign mode is set here: after insert_load() the pick on node 3 already creates
            // the load.
            ASSERT_TRUE(page.on_pick(3, LoadPage::PICK_NODE, 0));
            made = page.load_number();
            break;
        case NewLoadBy::target_number:
            ASSERT_TRUE(page.enter_target("3").changed);
            made = page.load_number();
            break;
        case NewLoadBy::type_change:
            break;
    }
    const LastRecord l = load_at(made);
    EXPECT_EQ(l.type, r.type);
    EXPECT_EQ(l.target_kind, LOAD_ON_NODE);
    EXPECT_EQ(l.x, r.x);
    EXPECT_EQ(l.y, r.y);
    EXPECT_EQ(l.z, r.z);
    // Where a new load was made, the original must still have its 10. After a type change there is
    // no separate original to compare.
    if (r.by != NewLoadBy::type_change) {
        EXPECT_EQ(load_at(1).y, 10) << "the line load itself keeps p.ze";
    }
}

// From 5, 10, 0 the plane frame's force keeps 5, 0, 0 and its moment 0, 10, 0. The grillage's
// force keeps nothing and its moment 5, 10, 0. The space frame loses no value, and the route by
// which the load is made does not alter these results.
INSTANTIATE_TEST_SUITE_P(
    Systems, HiddenValues,
    ::testing::Values(
        HiddenValueRow{"plane_force_by_pick", SYS_PLANE_FRAME, LOAD_FGK, NewLoadBy::pick, 5, 0, 0},
        HiddenValueRow{"plane_force_by_number", SYS_PLANE_FRAME, LOAD_FLK, NewLoadBy::target_number,
                       5, 0, 0},
        HiddenValueRow{"plane_force_by_type_change", SYS_PLANE_FRAME, LOAD_FGK,
                       NewLoadBy::type_change, 5, 0, 0},
        HiddenValueRow{"plane_moment_by_pick", SYS_PLANE_FRAME, LOAD_MGK, NewLoadBy::pick, 0, 10,
                       0},
        HiddenValueRow{"grillage_force_by_pick", SYS_GRILLAGE, LOAD_FGK, NewLoadBy::pick, 0, 0, 0},
        HiddenValueRow{"grillage_moment_by_pick", SYS_GRILLAGE, LOAD_MGK, NewLoadBy::pick, 5, 10,
                       0},
        HiddenValueRow{"space_force_by_pick", SYS_SPACE_FRAME, LOAD_FGK, NewLoadBy::pick, 5, 10, 0},
        HiddenValueRow{"space_moment_by_type_change", SYS_SPACE_FRAME, LOAD_MGK,
                       NewLoadBy::type_change, 5, 10, 0}),
    EditRowName{});

// The load list shows each load as "%s %5i  %s": the kind letter, the target and the type code.
TEST_F(LoadPageTest, ListLinesFollowTheListFormat) {
    open_frame();
    load(1, 1, LOAD_ON_NODE, 3, LOAD_FGK);
    load(2, 1, LOAD_ON_MEMBER, 12345, LOAD_SPZ);
    page.refill();
    const LoadPageState st = page.state();
    ASSERT_EQ(st.loads.size(), 2u);
    // The target is padded to five places: 3 gets four extra blanks, while 12345 fills the field
    // exactly.
    EXPECT_EQ(st.loads[0].text, "K     3  FGK");
    EXPECT_EQ(st.loads[1].text, "S 12345  SPZ");
}

// "=" switches the view's equal-size display of loads and rebuilds the load display with it.
TEST_F(LoadPageTest, EqualSizeReachesTheView) {
    open_frame();
    // Opening the page has already sent calls to the view, so the list is emptied to let the index
    // checks start at the switch.
    services.view_sink.calls.clear();
    page.set_equal_size(true);
    const std::vector<std::string>& calls = services.view_sink.calls;
    ASSERT_GE(calls.size(), 2u);
    // The order matters: the view must know the new setting before the loads are rebuilt, or they
    // would be drawn with the old one.
    EXPECT_EQ(calls[0], "equal loads on");
    EXPECT_EQ(calls[1], "loads 1 0");
    page.set_equal_size(false);
    EXPECT_TRUE(services.view_sink.saw("equal loads off"));
}

// "Werte" and the font slider are the view's value labels, not settings of the page's own.
TEST_F(LoadPageTest, ValuesAndFontSizeAreTheViews) {
    open_frame();
    page.set_values_shown(true);
    EXPECT_TRUE(services.view_sink.labels_on);
    page.set_label_size(80);
    // A size above the range ends at the upper limit, so 80 becomes 50. The lower limit shows
    // below, where a font size of 0 is reported as 1.
    EXPECT_EQ(services.view_sink.font_size, 50);
    services.view_sink.labels_on = false;  // switched off elsewhere, e.g. on the graphic page
    services.view_sink.font_size = 0;
    EXPECT_FALSE(page.values_shown());
    EXPECT_EQ(page.label_size(), 1);
}

// While results exist the name of a load case stays editable (it changes no result); the target,
// positions and values are read-only, and the self-weight entry's name always.
TEST_F(LoadPageTest, NameStaysEditableWhileResultsExist) {
    open_frame();
    load(1, 1, LOAD_ON_MEMBER, 1, LOAD_SPZ);
    services.results = true;
    page.refill();
    LoadPageState st = page.state();
    EXPECT_FALSE(st.name.read_only);
    EXPECT_TRUE(st.target.read_only);
    EXPECT_TRUE(st.pos[0].read_only);
    EXPECT_TRUE(st.values[2].read_only);
    const Entry e = page.enter_name("Wind");
    EXPECT_TRUE(e.accepted);
    StlbRecord s;
    ASSERT_GT(dbm_get(CHAP_STLB, 1, &s), 0);
    EXPECT_EQ(record_name_get(s.name, sizeof s.name), "Wind");
    EXPECT_TRUE(services.view_sink.saw("caption Lastfall 1 Wind"));
    EXPECT_EQ(services.property_refreshes, 1);  // load cases are in the group tools' list
    // Load case 0 is the self-weight entry, whose name is fixed.
    page.choose_load_case(0);
    EXPECT_TRUE(page.state().name.read_only);
}

// The answer is what the fake replies if the page asks for confirmation.
struct LoadCaseDeleteRow {
    const char* name;
    bool with_loads;
    bool answer;
    bool deleted;
};

void PrintTo(const LoadCaseDeleteRow& row, std::ostream* os) {
    *os << row.name;
}

class LoadCaseDelete : public LoadPageTest,
                       public ::testing::WithParamInterface<LoadCaseDeleteRow> {};

TEST_P(LoadCaseDelete, AsksOnlyWhenLoadsHang) {
    const LoadCaseDeleteRow& r = GetParam();
    open_frame();
    // A second load case is there so that the page has one to move to after case 1 is deleted.
    load_case(2);
    if (r.with_loads) load(1, 1, LOAD_ON_MEMBER, 1, LOAD_SPZ);
    // The self-weight belongs to the case being deleted, so the assignment has to go back to 0
    // with it and must stay when the user declines.
    services.sys.self_weight_lc = 1;
    services.answer = r.answer;
    page.refill();
    EXPECT_EQ(page.delete_load_case(), r.deleted);
    // The question appears only for a case that holds loads, and then exactly once.
    EXPECT_EQ(services.questions.size(), r.with_loads ? 1u : 0u);
    EXPECT_EQ(dbm_get(CHAP_STLB, 1, nullptr) > 0, !r.deleted);
    EXPECT_EQ(load_count(1), r.with_loads && !r.deleted ? 1 : 0);
    EXPECT_EQ(services.sys.self_weight_lc, r.deleted ? 0 : 1);
    if (r.deleted) {
        EXPECT_EQ(page.load_case(), 2);
    }
}

// The empty case has the answer "no" and is deleted all the same, which shows that the answer is
// not consulted there. With loads, "no" keeps the case, its load and the self-weight assignment.
INSTANTIATE_TEST_SUITE_P(Cases, LoadCaseDelete,
                         ::testing::Values(LoadCaseDeleteRow{"empty_no_question", false, false,
                                                             true},
                                           LoadCaseDeleteRow{"loads_yes", true, true, true},
                                           LoadCaseDeleteRow{"loads_no", true, false, false}),
                         EditRowName{});

struct LoadCloseRow {
    const char* name;
    bool assign_self_weight;
    bool stays;
};

void PrintTo(const LoadCloseRow& row, std::ostream* os) {
    *os << row.name;
}

class LoadPageClose : public LoadPageTest, public ::testing::WithParamInterface<LoadCloseRow> {};

TEST_P(LoadPageClose, EmptyNewLoadCaseGoesUnlessItHoldsTheSelfWeight) {
    const LoadCloseRow& r = GetParam();
    open_frame();
    ASSERT_TRUE(page.insert());
    // The proposal is only an offer: 4 is accepted although 2 and 3 are free.
    EXPECT_TRUE(page.accept_number("4").changed);
    EXPECT_EQ(page.load_case(), 4);
    // A new load case starts in the assign mode, ready for picks that add loads.
    EXPECT_EQ(page.state().assign_mode, 1);
    if (r.assign_self_weight) page.assign_self_weight(true);
    page.close();
    EXPECT_EQ(dbm_get(CHAP_STLB, 4, nullptr) > 0, r.stays);
    // Closing also writes the services' system record to the store, so the assignment is read from
    // there and not from the fake.
    SystemRecord written;
    ASSERT_GT(dbm_get(CHAP_RUMO, 1, &written), 0);
    EXPECT_EQ(written.self_weight_lc, r.assign_self_weight ? 4 : 0);
    EXPECT_TRUE(services.view_sink.saw("loads -1 0"));
}

INSTANTIATE_TEST_SUITE_P(Closing, LoadPageClose,
                         ::testing::Values(LoadCloseRow{"left_empty", false, false},
                                           LoadCloseRow{"with_self_weight", true, true}),
                         EditRowName{});

// The stored load cases and the current one, with the number that a new case should be offered.
struct ProposalRow {
    const char* name;
    std::vector<int> existing;
    int current;           // 0: the self-weight entry
    const char* proposed;  // "": nothing is free
};

void PrintTo(const ProposalRow& row, std::ostream* os) {
    *os << row.name;
}

class LoadCaseProposal : public LoadPageTest, public ::testing::WithParamInterface<ProposalRow> {};

TEST_P(LoadCaseProposal, IsTheFirstFreeNumberFromOne) {
    const ProposalRow& r = GetParam();
    for (const int lc : r.existing) load_case(lc);
    // Makes the wanted load case current before the page is filled; 0 leaves the page on the
    // self-weight entry.
    LoadPage::record().lc = r.current;
    page.refill();
    const bool started = page.insert();
    EXPECT_EQ(started, *r.proposed != 0);
    if (started) {
        EXPECT_EQ(page.number_proposal(), r.proposed);
    }
}

// Lists the numbers from 1 to MAX_LOAD_CASES without the given one. Passing 0, which lies outside
// the range, leaves nothing out and gives a full list.
std::vector<int> all_load_cases_but(int missing) {
    std::vector<int> cases;
    for (int lc = 1; lc <= MAX_LOAD_CASES; ++lc)
        if (lc != missing) cases.push_back(lc);
    return cases;
}

// The search starts from 1 and not from the current case: with 1 and 3 stored it offers 2 whether
// 3 or 1 is current, and with 2 and 3 stored it offers 1. Coordinate systems differ here, as they
// may be offered a higher number while lower ones are free.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoadCaseProposal,
    ::testing::Values(ProposalRow{"gap_below_the_current", {1, 3}, 3, "2"},
                      ProposalRow{"gap_below_the_current_on_the_first", {1, 3}, 1, "2"},
                      ProposalRow{"none_yet", {}, 0, "1"},
                      ProposalRow{"from_the_self_weight_entry", {2, 3}, 0, "1"},
                      ProposalRow{"after_a_run", {1, 2, 3}, 2, "4"},
                      ProposalRow{"only_the_last_free", all_load_cases_but(500), 7, "500"},
                      ProposalRow{"all_used", all_load_cases_but(0), 7, ""}),
    EditRowName{});

// Copies the records of chapters 1 to 21 into one list that can be compared with a plain equality.
// A chapter the store does not have is skipped.
std::vector<std::vector<std::byte>> model_snapshot() {
    std::vector<std::vector<std::byte>> out;
    for (int ic = 1; ic <= 21; ++ic) {
        const DbmChapter* c = dbm_store().chapter(ic);
        if (!c) continue;
        for (int i = 1; i <= c->mrec; ++i) {
            // An entry is the record number in four bytes followed by the record's bytes. The
            // vector starts zeroed, so a hole still gives an entry of its own, and a load moved
            // from slot 3 to slot 1 would change the list.
            std::vector<std::byte> rec(static_cast<size_t>(c->lrec) + 4);
            std::memcpy(rec.data(), &i, 4);
            if (const std::byte* p = dbm_store().record(ic, i))
                std::memcpy(rec.data() + 4, p, static_cast<size_t>(c->lrec));
            out.push_back(std::move(rec));
        }
    }
    return out;
}

TEST_F(LoadPageTest, WithResultsClosingChangesNothing) {
    open_frame();
    load_case(3);                             // without loads, as the table program leaves it
    load(3, 1, LOAD_ON_MEMBER, 1, LOAD_SPZ);  // a hole before it, which packing would close
    services.results = true;
    page.refill();
    // Taken after refill(), so the comparison covers the editing attempts and the closing but not
    // the filling.
    const auto before = model_snapshot();
    EXPECT_FALSE(page.insert());
    page.choose_type(LOAD_FGK);
    page.enter_target("2");
    page.set_assign_mode(1);
    EXPECT_FALSE(page.on_pick(2, LoadPage::PICK_MEMBER, 0));
    // Without results, closing may drop an empty new load case, close holes between loads and
    // write the system record. None of this may happen while results depend on the model.
    page.close();
    EXPECT_EQ(model_snapshot(), before);
}

TEST_F(LoadPageTest, PlaneFrameOffersNoTypeActingOnlyOnInactiveFreedoms) {
    services.sys = default_system_record(SYS_PLANE_FRAME);
    const std::vector<ListEntry> items = load_type_items(services.sys);
    ASSERT_FALSE(items.empty());
    for (const ListEntry& e : items) {
        bool in_plane = false;
        // A type passes if at least one of its three components acts in the plane. The table holds
        // the freedoms counted from 1, hence the + 1 on each constant.
        for (int slot = 0; slot < 3; ++slot) {
            const int dof = g_load_types[e.data].components[slot];
            in_plane = in_plane || dof == DOF_UX + 1 || dof == DOF_UZ + 1 || dof == DOF_RY + 1;
        }
        EXPECT_TRUE(in_plane) << e.text;
    }
    // The space frame offers every type with a degree of freedom; the plane frame fewer.
    EXPECT_LT(items.size(), load_type_items(default_system_record(SYS_SPACE_FRAME)).size());
}

// Column HEA 200 (A = 53.8 cm²), 4 m, and beam IPE 200 (A = 28.5 cm²), 5 m, steel 78.5 kN/m³:
// 53.8·78.5/10⁴·4 + 28.5·78.5/10⁴·5 = 1.68932 + 1.11863 = 2.80795 kN.
TEST_F(LoadPageTest, SelfWeightTotalIsTheSumOfAreaTimesUnitWeightTimesLength) {
    MateRecord steel;
    steel.nr = 1;
    steel.gamma = 78.5;
    dbm_put(CHAP_MATE, 1, &steel);
    const double areas[2] = {53.8, 28.5};
    for (int q = 1; q <= 2; ++q) {
        QuerRecord rec;
        rec.nr = q;
        rec.material = 1;
        // Areas are in cm² and the unit weight in kN/m³, so the total needs the factor 1/10⁴ shown
        // above.
        rec.Ax = areas[q - 1];
        dbm_put(CHAP_QUER, q, &rec);
    }
    node(1, 0, 0, 0);
    node(2, 0, 0, 4);
    node(3, 5, 0, 4);
    // The lengths 4 and 5 are passed explicitly and match the node distances, because the helper
    // stores what it is given.
    member(1, 1, 2, 1, 4);
    member(2, 2, 3, 2, 5);
    page.refill();
    const LoadPageState s = page.state();
    EXPECT_EQ(s.weight_text, " 2.81 kN (nicht zugeordnet)");
    EXPECT_EQ(s.caption, "Konstruktionsgewicht = 2.81 kN");
    services.sys.self_weight_lc = 1;
    // The assignment shows without another refill(), since state() is worked out from the system
    // record at the time of the call.
    EXPECT_EQ(page.state().weight_text, " 2.81 kN (zugeordnet zu Lf 1)");
}

TEST_F(LoadPageTest, NameIsLimitedTo23Windows1252Bytes) {
    open_frame();
    const Entry e = page.enter_name("Ärger über Schnee + Wind + Temperatur");
    EXPECT_TRUE(e.changed);
    StlbRecord s;
    ASSERT_GT(dbm_get(CHAP_STLB, 1, &s), 0);
    // The limit counts bytes in the stored encoding, where Ä and ü take one byte each. "Ärger über
    // Schnee + Win" is therefore exactly 23, although the same text is longer in UTF-8.
    EXPECT_EQ(std::strlen(s.name), 23u);
    // The entry returns the shortened text, so the field shows what was stored and not what was
    // typed; the view's caption gets the same text.
    EXPECT_EQ(e.shown, "Ärger über Schnee + Win");
    EXPECT_TRUE(services.view_sink.saw("caption Lastfall 1 Ärger über Schnee + Win"));
}

}  // namespace
}  // namespace rumo
