// The member page's presenter without a window: the segment chain under insert, delete, length
// entries and moved end nodes (its lengths always add up to the member length), new members from
// two picked nodes, property transfer, deleting a member with its loads, names in Windows-1252
// bytes and the read-only state while results exist.
#include "edit/member_page.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edit/edit_texts.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// Tests of the page's presenter on three nodes along the x axis. A test stores its members, lets
// the page load them with refill(), acts through the same methods a window would call, and then
// compares the page's state, the stored records and the calls noted by the fake services. The
// current member is static in the page, so it is reset before each test.
class MemberPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        MemberPage::reset_current();
        // Nodes at x = 0, 6 and 8 give the lengths used throughout: 6 m from node 1 to 2, 8 m from
        // 1 to 3 and 2 m from 2 to 3.
        node(1, 0);
        node(2, 6);
        node(3, 8);
        GeleRecord g;
        g.nr = 1;
        dbm_put(CHAP_GELE, 1, &g);
        g.nr = 2;
        dbm_put(CHAP_GELE, 2, &g);
    }

    // Sets only x, so the length of a member is simply the difference of its nodes' x values.
    static void node(int nr, double x) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    // Member `nr` from node 1 to node 2 (6 m) with the given segments, its geometry computed.
    static void member(int nr, const std::vector<float>& lengths,
                       const std::vector<int>& sections) {
        // Both lists must have the same size, as the loop takes its count from lengths alone. The
        // tests use at most eight segments.
        StabRecord s;
        s.nr = nr;
        s.node_a = 1;
        s.node_b = 2;
        s.nseg = static_cast<int>(lengths.size());
        for (size_t i = 0; i < lengths.size(); ++i) {
            s.seg_len[i] = lengths[i];
            s.seg_quer[i] = sections[i];
        }
        dbm_put(CHAP_STAB, nr, &s);
        // Reads the member from the store by number, so it has to follow the put.
        geo_update_members(nr);
    }
    // Copies only the nseg segments in use, so leftovers further back in the array do not enter a
    // comparison.
    static std::vector<float> lengths(const StabRecord& s) {
        return std::vector<float>(s.seg_len, s.seg_len + s.nseg);
    }
    static std::vector<int> sections(const StabRecord& s) {
        return std::vector<int>(s.seg_quer, s.seg_quer + s.nseg);
    }

    FakeEditServices services;
};

// The change applied to the chain. It selects the page method that the test calls.
enum class SegAction { insert, remove, length, move_end };

// One change to the segment chain of a 6 m member, with the chain expected afterwards. Rows that
// are refused repeat the starting chain, which checks that a refusal leaves nothing half changed.
struct SegRow {
    const char* name;
    std::vector<float> lengths;
    std::vector<int> sections;
    // Counted from zero; it is selected before the action, because insert, delete and length entry
    // work on the selected segment.
    int segment;
    SegAction action;
    const char* text;  // length or end node entered
    bool accepted;
    std::vector<float> expect_lengths;
    std::vector<int> expect_sections;
};

void PrintTo(const SegRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberSegments : public MemberPageTest, public ::testing::WithParamInterface<SegRow> {};

TEST_P(MemberSegments, ChainAfterChange) {
    const SegRow& r = GetParam();
    member(1, r.lengths, r.sections);
    MemberPage page(services);
    // Loads the current member from the store, so it must come after member().
    page.refill();
    page.select_segment(r.segment);
    bool accepted = false;
    switch (r.action) {
        case SegAction::insert:
            accepted = page.insert_segment();
            break;
        case SegAction::remove:
            accepted = page.delete_segment();
            break;
        case SegAction::length:
            accepted = page.enter_segment_length(r.text).accepted;
            break;
        case SegAction::move_end:
            // Index 1 is the end node, 0 the start node. The entered text is a node number.
            accepted = page.enter_node(1, r.text).accepted;
            break;
    }
    EXPECT_EQ(accepted, r.accepted);
    const StabRecord& s = page.current();
    // Fatal, because the loop below indexes the expected lengths by the page's own count.
    ASSERT_EQ(s.nseg, static_cast<int>(r.expect_lengths.size()));
    for (int i = 0; i < s.nseg; ++i)
        EXPECT_NEAR(s.seg_len[i], r.expect_lengths[i], 1e-5) << "segment " << i;
    EXPECT_EQ(sections(s), r.expect_sections);
    // The page holds what the store holds: the recomputed record was read back.
    StabRecord stored;
    ASSERT_GT(dbm_get(CHAP_STAB, 1, &stored), 0);
    // Exact comparison is right here: both sides should be copies of the same floats, not results
    // of two calculations.
    EXPECT_EQ(lengths(stored), lengths(s));
    EXPECT_DOUBLE_EQ(stored.length, s.length);
}

// The last segment takes up the difference. An insert into {2, 4} adds 0.05 with the selected
// segment's section and shortens the last to 3.95. Deleting the first of {1, 2, 3} lengthens the
// last to 4. Entering 5.5 after a first segment of 1 would reach 6.5, so it is cut to 5 and the
// third segment goes. An entry of 6.2 exceeds the member's 6 m by too much and is refused. Moving
// the end to node 3 makes 8 m, so the last becomes 6.
INSTANTIATE_TEST_SUITE_P(
    Rows, MemberSegments,
    ::testing::Values(
        SegRow{"insert_at_first",
               {2, 4},
               {3, 5},
               0,
               SegAction::insert,
               "",
               true,
               {0.05f, 2, 3.95f},
               {3, 3, 5}},
        SegRow{"delete_first_stretches_last",
               {1, 2, 3},
               {1, 2, 3},
               0,
               SegAction::remove,
               "",
               true,
               {2, 4},
               {2, 3}},
        SegRow{"delete_only_segment_refused", {6}, {1}, 0, SegAction::remove, "", false, {6}, {1}},
        SegRow{"insert_ninth_refused",
               {1, 1, 1, 1, 0.5, 0.5, 0.5, 0.5},
               {1, 2, 3, 4, 5, 6, 7, 8},
               3,
               SegAction::insert,
               "",
               false,
               {1, 1, 1, 1, 0.5, 0.5, 0.5, 0.5},
               {1, 2, 3, 4, 5, 6, 7, 8}},
        SegRow{"length_above_L_plus_overrun_refused",
               {2, 4},
               {3, 5},
               0,
               SegAction::length,
               "6.2",
               false,
               {2, 4},
               {3, 5}},
        SegRow{"length_below_minimum_refused",
               {2, 4},
               {3, 5},
               0,
               SegAction::length,
               "0.04",
               false,
               {2, 4},
               {3, 5}},
        SegRow{"length_past_the_rest_is_cut",
               {1, 2, 3},
               {1, 2, 3},
               1,
               SegAction::length,
               "5.5",
               true,
               {1, 5},
               {1, 2}},
        SegRow{"shorter_length_stretches_last",
               {2, 4},
               {3, 5},
               0,
               SegAction::length,
               "1.5",
               true,
               {1.5f, 4.5f},
               {3, 5}},
        SegRow{"moved_end_stretches_last",
               {2, 4},
               {3, 5},
               0,
               SegAction::move_end,
               "3",
               true,
               {2, 6},
               {3, 5}}),
    EditRowName{});

TEST_F(MemberPageTest, SegmentButtonsFollowTheCount) {
    MemberPage page(services);
    member(1, {6}, {1});
    member(2, {1, 1, 1, 1, 0.5, 0.5, 0.5, 0.5}, {1, 2, 3, 4, 5, 6, 7, 8});
    page.refill();
    MemberPageState one = page.state();
    // A single segment can't be deleted, since a member needs at least one, and eight is the most
    // it can hold.
    EXPECT_TRUE(one.segment_insert_enabled);
    EXPECT_FALSE(one.segment_delete_enabled);
    page.select(2);
    MemberPageState eight = page.state();
    EXPECT_FALSE(eight.segment_insert_enabled);
    EXPECT_TRUE(eight.segment_delete_enabled);
    ASSERT_EQ(eight.segments.size(), 8u);
    // The text is the length, a tab and the section. No test here stores a section record, so the
    // section's number is followed by the text for an undefined one.
    EXPECT_EQ(eight.segments[7].text, "0.500\t8: nicht definiert");
}

// A hinge type or a segment's section chosen for a member refills the group tools' property list,
// which selects members by those properties.
TEST_F(MemberPageTest, HingeAndSectionChangesRefreshThePropertyList) {
    MemberPage page(services);
    member(1, {6}, {1});
    page.refill();
    // Counted relative to this value, because loading the page may have refreshed the list
    // already.
    int before = services.property_refreshes;
    page.choose_hinge(0, 2);
    EXPECT_EQ(services.property_refreshes, before + 1);
    // Taken again so that the section change is counted apart from the hinge change.
    before = services.property_refreshes;
    page.select_segment(0);
    page.choose_section(3);
    EXPECT_EQ(services.property_refreshes, before + 1);
}

TEST_F(MemberPageTest, NewMemberFromTwoPickedNodes) {
    // Groups 0 and 2 hold every member and coupling, group 1 none, group 3 some; group B is 1.
    const int states[4] = {0, 1, 0, 2};
    // Group indices count from zero and record numbers from one, so group 0 is record 1.
    for (int g = 0; g < 4; ++g) {
        AgrpRecord a;
        a.nr = g + 1;
        a.state = states[g];
        dbm_put(CHAP_AGRP, g + 1, &a);
    }
    // Group B has state 1, which would hold no member. The new member must join it all the same,
    // which is why expect_in[1] is true below.
    services.group_b_nr = 1;
    member(1, {2, 4}, {3, 5});
    StabRecord m;
    dbm_get(CHAP_STAB, 1, &m);
    // Hinges are given to the current member so that the test can see them passed on to the new
    // one.
    m.hinge_a = 1;
    m.hinge_b = 2;
    dbm_put(CHAP_STAB, 1, &m);

    MemberPage page(services);
    page.refill();
    page.choose_mode(MODE_ENDS);
    EXPECT_TRUE(page.on_pick(1, PICK_NODE, 0));
    EXPECT_TRUE(services.view_sink.saw("pick mode 2 ends 1 0"));  // the rubber band starts
    EXPECT_TRUE(page.on_pick(3, PICK_NODE, 0));
    ASSERT_TRUE(page.number_editing());
    // Member 1 is the only one, so the next number is proposed. The test then enters 7 to show
    // that the proposal is not binding.
    EXPECT_EQ(page.number_proposal(), "2");
    EXPECT_FALSE(page.on_pick(2, PICK_NODE, 0));  // both ends are set
    const MemberPageState picking = page.state();
    // While the number is being entered the list and the insert button are locked, so the current
    // member can't change underneath it.
    EXPECT_FALSE(picking.list_enabled);
    EXPECT_FALSE(picking.insert_enabled);
    EXPECT_TRUE(picking.node[0].read_only);
    EXPECT_EQ(picking.node[1].text, "3");

    const int updates = services.group_updates;
    EXPECT_TRUE(page.accept_new_number("7").changed);
    StabRecord s;
    ASSERT_GT(dbm_get(CHAP_STAB, 7, &s), 0);
    EXPECT_EQ(s.node_a, 1);
    EXPECT_EQ(s.node_b, 3);
    // The new member is named after its own number, not after the member it takes its properties
    // from.
    EXPECT_EQ(record_name_get(s.name, sizeof s.name), "S 7");
    EXPECT_EQ(s.hinge_a, 1);
    EXPECT_EQ(s.hinge_b, 2);
    EXPECT_EQ(sections(s), (std::vector<int>{3, 5}));
    EXPECT_NEAR(s.length, 8.0, 1e-9);
    // The chain {2, 4} is copied from a 6 m member. The new one is 8 m long, so its last segment
    // grows to 6.
    EXPECT_EQ(lengths(s), (std::vector<float>{2, 6}));
    const bool expect_in[4] = {true, true, true, false};
    // Group 0 and 2 have state 0 and take the member, group 1 takes it as group B, and group 3,
    // which holds only some members, does not.
    for (int g = 0; g < 4; ++g) EXPECT_EQ(s.grp.contains(g), expect_in[g]) << "group " << g;
    EXPECT_GT(services.group_updates, updates);
    // The picked ends are cleared after storing, ready for the next pair.
    EXPECT_EQ(page.ends().first, 0);
    EXPECT_TRUE(services.view_sink.saw("pick mode 2 ends 0 0"));  // the rubber band ends
    EXPECT_TRUE(services.view_sink.saw("build member 7"));
}

TEST_F(MemberPageTest, AMemberWithOnePickedEndShowsNoLength) {
    // Member 1 runs from node 1 to node 2 (6 m): a member ending at node 1 must not show that.
    member(1, {0}, {1});
    MemberPage page(services);
    page.refill();
    page.choose_mode(MODE_ENDS);
    page.on_pick(1, PICK_NODE, 0);
    // With one end picked, no number entry starts by itself, so the insert is asked for
    // explicitly. The member is then stored with node_b 0.
    ASSERT_TRUE(page.insert_new());
    ASSERT_TRUE(page.accept_new_number("7").changed);
    StabRecord s;
    ASSERT_GT(dbm_get(CHAP_STAB, 7, &s), 0);
    ASSERT_EQ(s.node_b, 0);
    // Covers each of the seven length references, as none of them may fall back on the length of
    // another member.
    for (int reference = 0; reference <= 6; ++reference) {
        SCOPED_TRACE(reference);
        page.choose_reference(reference);
        // The trailing blank is part of the displayed text.
        EXPECT_EQ(page.state().length, "0.000 ");
    }
}

TEST_F(MemberPageTest, DeletingAMemberDeletesItsLoads) {
    member(1, {6}, {1});
    member(2, {6}, {1});
    // The third load acts on node 1, the same number as the deleted member. It has to survive, so
    // loads must be matched by kind and number together.
    const int targets[3][2] = {{LOAD_ON_MEMBER, 1}, {LOAD_ON_MEMBER, 2}, {LOAD_ON_NODE, 1}};
    for (const auto& t : targets) {
        LastRecord l;
        l.target_kind = t[0];
        l.target = t[1];
        l.lc = 1;
        // Record number 0 appends a new record, so the three loads do not overwrite each other.
        dbm_put(CHAP_LAST, 0, &l);
    }
    MemberPage page(services);
    page.refill();
    page.select(1);
    ASSERT_TRUE(page.remove());
    std::vector<std::pair<int, int>> left;
    LastRecord l;
    // Runs up to the highest record number and not the count, because deleting a load can leave a
    // gap that the check in the loop skips.
    for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i)
        if (dbm_get(CHAP_LAST, i, &l) > 0) left.emplace_back(l.target_kind, l.target);
    EXPECT_EQ(left, (std::vector<std::pair<int, int>>{{LOAD_ON_MEMBER, 2}, {LOAD_ON_NODE, 1}}));
    EXPECT_TRUE(services.view_sink.saw("remove member 1"));
    // The deleted member was the current one, so the page moves on to the one that is left.
    EXPECT_EQ(page.current().nr, 2);
}

TEST_F(MemberPageTest, TransferTakesPropertiesAndGroups) {
    member(1, {2, 4}, {3, 5});
    member(2, {6}, {1});
    StabRecord target;
    dbm_get(CHAP_STAB, 2, &target);
    // The target is made to differ in nodes, length and group 4, so the test can tell what is
    // transferred from what it keeps. Its nodes must stay.
    target.node_a = 2;
    target.node_b = 3;
    target.grp.set_member(4, false);
    dbm_put(CHAP_STAB, 2, &target);
    // The record was changed behind the page's back, so the length of 2 m must be computed before
    // the page loads it.
    geo_update_members(2);
    MemberPage page(services);
    page.refill();
    page.select(1);
    page.choose_hinge(0, 2);
    page.choose_mode(MODE_TRANSFER);
    EXPECT_FALSE(page.on_pick(9, MemberPage::PICK_MEMBER, 0));  // no such member: nothing read
    const int updates = services.group_updates;
    ASSERT_TRUE(page.on_pick(2, MemberPage::PICK_MEMBER, 0));
    StabRecord s;
    dbm_get(CHAP_STAB, 2, &s);
    EXPECT_EQ(s.node_a, 2);
    EXPECT_EQ(s.node_b, 3);
    EXPECT_EQ(s.hinge_a, 2);
    EXPECT_EQ(sections(s), (std::vector<int>{3}));  // a 2 m member holds the first 2 m only
    EXPECT_TRUE(s.grp.contains(4));                 // the current member's group mask went over
    EXPECT_GT(services.group_updates, updates);
    // After a transfer the target becomes the current member.
    EXPECT_EQ(page.current().nr, 2);
    // Ctrl deletes the picked member.
    ASSERT_TRUE(page.on_pick(2, MemberPage::PICK_MEMBER, MODIFIER_CTRL));
    // A null buffer only asks whether the record exists. A result below 1 means that it is gone.
    EXPECT_LT(dbm_get(CHAP_STAB, 2, nullptr), 1);
}

TEST_F(MemberPageTest, NameCountsWindows1252Bytes) {
    member(1, {6}, {1});
    MemberPage page(services);
    page.refill();
    // The text has 19 characters and 15 are kept. In Windows-1252 each umlaut and the ß take one
    // byte; counted in UTF-8 bytes, the limit would already fall after "Äußere Stütz".
    page.enter_name("Äußere Stütze 12345");
    StabRecord s;
    dbm_get(CHAP_STAB, 1, &s);
    EXPECT_EQ(record_name_get(s.name, sizeof s.name), "Äußere Stütze 1");
    EXPECT_EQ(page.state().name.text, "Äußere Stütze 1");
}

TEST_F(MemberPageTest, WhileResultsExistOnlyTheNameChanges) {
    member(1, {2, 4}, {3, 5});
    MemberPage page(services);
    page.refill();
    // Set after the page was filled, so the page has to ask for the results at each action and may
    // not rely on what it saw while loading.
    services.results = true;
    // A copy, not a reference, so that later changes to the current record would show up against
    // it.
    const StabRecord before = page.current();
    EXPECT_FALSE(page.enter_node(1, "3").accepted);
    EXPECT_FALSE(page.enter_rotation("30").accepted);
    EXPECT_FALSE(page.enter_segment_length("1").accepted);
    EXPECT_FALSE(page.insert_segment());
    EXPECT_FALSE(page.delete_segment());
    EXPECT_FALSE(page.insert_new());
    EXPECT_FALSE(page.remove());
    // These three return nothing to check here, so their refusal is seen in the stored record and
    // the page state below.
    page.choose_hinge(0, 1);
    page.choose_section(1);
    page.choose_mode(MODE_ENDS);
    StabRecord s;
    dbm_get(CHAP_STAB, 1, &s);
    EXPECT_EQ(s.node_b, before.node_b);
    EXPECT_EQ(s.hinge_a, 0);
    EXPECT_EQ(lengths(s), lengths(before));
    const MemberPageState st = page.state();
    EXPECT_FALSE(st.modes_enabled);
    // The name has no effect on the results, so it is the one field left open.
    EXPECT_FALSE(st.name.read_only);
    EXPECT_TRUE(st.node[0].read_only && st.rotation.read_only && st.segment_length.read_only);
    page.enter_name("Riegel");
    dbm_get(CHAP_STAB, 1, &s);
    EXPECT_EQ(record_name_get(s.name, sizeof s.name), "Riegel");
}

// One system type and whether the member rotation is read-only in it.
struct RotationRow {
    const char* name;
    int sys_type;
    bool read_only;
};

void PrintTo(const RotationRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberRotation : public MemberPageTest, public ::testing::WithParamInterface<RotationRow> {};

TEST_P(MemberRotation, DegreesShownRadiansStored) {
    // The page takes the system type from the services, so it is set there, although the model was
    // created as a space frame.
    services.sys.sys_type = static_cast<uint8_t>(GetParam().sys_type);
    member(1, {6}, {1});
    MemberPage page(services);
    page.refill();
    EXPECT_EQ(page.state().rotation.read_only, GetParam().read_only);
    const Entry e = page.enter_rotation("90");
    EXPECT_EQ(e.accepted, !GetParam().read_only);
    // The remaining checks need an accepted rotation, which only the space frame row gives.
    if (GetParam().read_only) return;
    StabRecord s;
    dbm_get(CHAP_STAB, 1, &s);
    // 90 degrees become 90 · π/180 = 1.5708 in the record, while the page goes on showing degrees
    // with three decimals.
    EXPECT_NEAR(s.phi_x, 3.14159265358979 / 2, 1e-9);
    EXPECT_EQ(page.state().rotation.text, "90.000");
    // Degrees above the permitted range are refused even where rotation can be edited.
    EXPECT_FALSE(page.enter_rotation("181").accepted);
}

INSTANTIATE_TEST_SUITE_P(Rows, MemberRotation,
                         ::testing::Values(RotationRow{"space_frame", SYS_SPACE_FRAME, false},
                                           RotationRow{"plane_frame", SYS_PLANE_FRAME, true},
                                           RotationRow{"grillage", SYS_GRILLAGE, true}),
                         EditRowName{});

}  // namespace
}  // namespace rumo
