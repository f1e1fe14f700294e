// The coupling page's presenter without a window: the hinge position shown and entered as a
// distance in the eight length references, new couplings from two picked nodes with their group
// mask, the collecting of picked ends, property transfer, and the read-only state.
#include "edit/coupling_page.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edit/edit_texts.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// Tests write records straight into the program-wide store, let a page built on the fake services
// work on them, and then read the store again. A check on stored() therefore covers what the page
// really saved, while a check on state() covers what it would show.
class CouplingPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        // The current coupling is kept outside the page object, so a new page alone would not
        // forget the one selected by the test before.
        CouplingPage::reset_current();
    }

    // With y and z left at 0 the nodes lie on the x axis, and the x difference is then also the
    // true length.
    static void node(int nr, double x, double y = 0, double z = 0) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    // hinge_pos is a fraction of the chosen reference length, not metres: 0.25 on a 4 m coupling
    // is shown as 1.000. The value -1 stands for a neglected length.
    static void coupling(int nr, int a, int b, double hinge_pos = 0) {
        KoppRecord c;
        c.nr = nr;
        c.node_a = a;
        c.node_b = b;
        c.hinge_pos = hinge_pos;
        dbm_put(CHAP_KOPP, nr, &c);
    }
    // The result of dbm_get is not looked at, so the caller has to know that the coupling exists.
    static KoppRecord stored(int nr) {
        KoppRecord c;
        dbm_get(CHAP_KOPP, nr, &c);
        return c;
    }

    FakeEditServices services;
};

// One entry into the distance field: the geometry and the fraction before it, the text typed, and
// what must be shown and stored. In a refused row `stored` equals `hinge_pos`.
struct DistanceRow {
    const char* name;
    double b[3];  // node 2; node 1 at the origin
    // 0 measures along x, 3 in the yz plane and 6 along the true length; 7 shows the fraction
    // itself.
    int reference;
    double hinge_pos;
    const char* shown;  // "" : read-only
    const char* text;
    bool accepted;
    double stored;
    bool hint;
};

// GoogleTest finds this overload by the argument's type and prints the row's name instead of its
// raw bytes.
void PrintTo(const DistanceRow& row, std::ostream* os) {
    *os << row.name;
}

class CouplingDistance : public CouplingPageTest,
                         public ::testing::WithParamInterface<DistanceRow> {};

TEST_P(CouplingDistance, ShownAndStored) {
    const DistanceRow& r = GetParam();
    node(1, 0);
    node(2, r.b[0], r.b[1], r.b[2]);
    coupling(1, 1, 2, r.hinge_pos);
    CouplingPage page(services);
    page.refill();
    page.choose_reference(r.reference);
    // Taken before the entry, because an accepted text changes the stored fraction and with it the
    // text shown.
    const CouplingPageState before = page.state();
    // An empty `shown` starts with the terminating zero, so the comparison is true just for the
    // rows that expect a read-only field.
    EXPECT_EQ(before.distance.read_only, *r.shown == 0);
    if (*r.shown) {
        EXPECT_EQ(before.distance.text, r.shown);
    }
    EXPECT_EQ(page.enter_distance(r.text).accepted, r.accepted);
    // Checked for refused texts too: they must leave the old fraction in place.
    EXPECT_DOUBLE_EQ(stored(1).hinge_pos, r.stored);
    EXPECT_EQ(page.state().neglect_hint, r.hint);
}

// The fraction is the distance over the reference length: 3 of 4 m gives 0.75, 2.5 of the true
// length 5 gives 0.5, and 1 of the yz length 5 gives 0.2, with the x difference of 7 left out.
// With equal x there is no length to divide by, so the field is read-only. Any negative distance
// is stored as -1, not as -0.5 / 4, and 4.5 lies beyond the 4 m. From -1, a valid entry of 2 leads
// back to 0.5.
INSTANTIATE_TEST_SUITE_P(
    Rows, CouplingDistance,
    ::testing::Values(
        DistanceRow{"x_difference", {4, 0, 0}, 0, 0.25, "1.000", "3", true, 0.75, false},
        DistanceRow{"same_x_is_read_only", {0, 3, 0}, 0, 0.25, "", "1", false, 0.25, false},
        DistanceRow{
            "negative_neglects_length", {4, 0, 0}, 0, 0.25, "1.000", "-0.5", true, -1, true},
        DistanceRow{"past_the_end_refused", {4, 0, 0}, 0, 0.25, "1.000", "4.5", false, 0.25, false},
        DistanceRow{"true_length_3_4_5", {3, 4, 0}, 6, 0.2, "1.000", "2.5", true, 0.5, false},
        DistanceRow{"yz_projection", {7, 3, 4}, 3, 0.4, "2.000", "1", true, 0.2, false},
        DistanceRow{"relative_is_d_over_D", {4, 0, 0}, 7, 0.25, "0.250", "0.5", true, 0.5, false},
        DistanceRow{
            "neglected_shows_minus_one", {4, 0, 0}, 0, -1, "-1.000", "2", true, 0.5, false}),
    EditRowName{});

// `first` and `second` are the ends held after all picks, where 0 means that no node is held.
struct EndsRow {
    const char* name;
    std::vector<int> picks;
    int first;
    int second;
};

void PrintTo(const EndsRow& row, std::ostream* os) {
    *os << row.name;
}

class PickedEnds : public ::testing::TestWithParam<EndsRow> {};

TEST_P(PickedEnds, Collect) {
    PickEnds ends;
    int completed = 0;
    // Adds up the results of pick, so a pair that reported itself complete twice would give 2.
    for (const int n : GetParam().picks) completed += ends.pick(n);
    EXPECT_EQ(ends.first, GetParam().first);
    EXPECT_EQ(ends.second, GetParam().second);
    EXPECT_EQ(completed, GetParam().second > 0 ? 1 : 0);
}

// Picking 3 twice clears the first end, so a following 5 starts a new pair as its first end. Once
// 3 and 8 are held, the 5 neither replaces an end nor completes the pair again.
INSTANTIATE_TEST_SUITE_P(Rows, PickedEnds,
                         ::testing::Values(EndsRow{"first", {3}, 3, 0},
                                           EndsRow{"same_twice_forgets", {3, 3}, 0, 0},
                                           EndsRow{"forgotten_then_another", {3, 3, 5}, 5, 0},
                                           EndsRow{"two_ends", {3, 8}, 3, 8},
                                           EndsRow{"after_both_ignored", {3, 8, 5}, 3, 8}),
                         EditRowName{});

TEST_F(CouplingPageTest, NewCouplingFromPickedNodesJoinsGroupB) {
    // Group 0 holds every member and coupling, group 1 none (group B), group 2 some.
    const int states[3] = {0, 1, 2};
    // The group mask and group_b count from 0 but the records from 1, so group g is stored as
    // record g + 1.
    for (int g = 0; g < 3; ++g) {
        AgrpRecord a;
        a.nr = g + 1;
        a.state = states[g];
        dbm_put(CHAP_AGRP, g + 1, &a);
    }
    services.group_b_nr = 1;
    node(3, 0);
    node(8, 2);
    // Coupling 1 already joins nodes 3 and 8, so the test also shows that a second coupling
    // between the same nodes is accepted.
    coupling(1, 3, 8);
    CouplingPage page(services);
    page.refill();
    page.choose_mode(MODE_ENDS);
    page.on_pick(3, PICK_NODE, 0);
    EXPECT_EQ(page.state().node[0].text, "3");
    EXPECT_FALSE(page.state().node[1].enabled);
    page.on_pick(8, PICK_NODE, 0);
    // The second pick only opens the number edit; the coupling is written once a number is
    // accepted.
    ASSERT_TRUE(page.number_editing());
    EXPECT_TRUE(page.accept_new_number("12").changed);
    const KoppRecord k = stored(12);
    EXPECT_EQ(k.nr, 12);
    EXPECT_EQ(k.node_a, 3);
    EXPECT_EQ(k.node_b, 8);
    EXPECT_EQ(record_name_get(k.name, sizeof k.name), "K 12");
    // Group 0 takes the new coupling because its state is 0, group 1 because it is group B despite
    // its state 1. Group 2, with state 2, stays out.
    EXPECT_TRUE(k.grp.contains(0));
    EXPECT_TRUE(k.grp.contains(1));
    EXPECT_FALSE(k.grp.contains(2));
    EXPECT_GT(services.group_updates, 0);
    for (const char* call : {"build coupling 12", "build node 3", "build node 8"})
        EXPECT_TRUE(services.view_sink.saw(call)) << call;
    EXPECT_EQ(page.current().nr, 12);
}

TEST_F(CouplingPageTest, ACouplingWithOnePickedEndMeasuresNothingUntilItsSecondEnd) {
    // Member 3 is 5 m long: a coupling ending at node 3 must not take that as its length.
    node(3, 0);
    node(8, 4);
    node(9, 3, 4, 0);
    // The member bears the same number as the picked node, so a lookup that took one for the other
    // would find a record.
    StabRecord m;
    m.nr = 3;
    m.node_a = 8;
    m.node_b = 9;
    dbm_put(CHAP_STAB, 3, &m);
    CouplingPage page(services);
    page.refill();
    page.choose_mode(MODE_ENDS);
    page.on_pick(3, PICK_NODE, 0);
    // With one end picked the number edit does not open by itself; insert_new asks for it, and the
    // coupling is stored with node_b 0.
    ASSERT_TRUE(page.insert_new());
    ASSERT_TRUE(page.accept_new_number("12").changed);
    ASSERT_EQ(stored(12).node_a, 3);
    ASSERT_EQ(stored(12).node_b, 0);
    // These seven references are lengths; the relative one, 7, is not part of the loop.
    for (int reference = 0; reference <= 6; ++reference) {
        SCOPED_TRACE(reference);
        page.choose_reference(reference);
        const CouplingPageState st = page.state();
        EXPECT_EQ(st.length, "0.000 ");
        EXPECT_TRUE(st.distance.read_only);
        EXPECT_FALSE(page.enter_distance("1").accepted);
    }
    EXPECT_TRUE(page.state().warning[1]);

    page.choose_mode(MODE_SHOW);
    ASSERT_TRUE(page.enter_node(1, "8").changed);
    // The loop leaves reference 6 chosen. Along x, node 8 at 4 and node 3 at 0 give the 4.000
    // expected below.
    page.choose_reference(0);
    EXPECT_EQ(page.state().length, "4.000 ");
    EXPECT_FALSE(page.state().distance.read_only);
    EXPECT_FALSE(page.state().warning[1]);
}

TEST_F(CouplingPageTest, ACancelledNumberLetsTheNextPickStartAgain) {
    node(3, 0);
    node(8, 2);
    node(9, 5);
    CouplingPage page(services);
    page.refill();
    page.choose_mode(MODE_ENDS);
    page.on_pick(3, PICK_NODE, 0);
    page.on_pick(8, PICK_NODE, 0);
    EXPECT_FALSE(page.on_pick(9, PICK_NODE, 0));  // the number edit is open
    page.cancel_number_edit();
    // Cancelling also drops both collected ends, so node 9 becomes a first end instead of being
    // ignored as a third pick.
    EXPECT_TRUE(page.on_pick(9, PICK_NODE, 0));
    EXPECT_EQ(page.ends().first, 9);
    EXPECT_EQ(page.ends().second, 0);
    EXPECT_EQ(dbm_nrec(CHAP_KOPP), 0);
}

TEST_F(CouplingPageTest, TransferModeTakesPropertiesAndCtrlDeletes) {
    node(1, 0);
    node(2, 4);
    coupling(1, 1, 2, 0.5);
    coupling(2, 2, 1, 0.1);
    KoppRecord target = stored(2);
    // Only coupling 2 leaves group 7, so finding it there again proves that the mask came from
    // coupling 1.
    target.grp.set_member(7, false);
    dbm_put(CHAP_KOPP, 2, &target);
    CouplingPage page(services);
    page.refill();
    page.choose_hinge(0);
    page.choose_mode(MODE_TRANSFER);
    const CouplingPageState st = page.state();
    EXPECT_TRUE(st.node[0].read_only && st.node[1].read_only);
    EXPECT_FALSE(st.insert_enabled || st.delete_enabled);
    EXPECT_FALSE(page.enter_node(0, "2").accepted);
    const int updates = services.group_updates;
    ASSERT_TRUE(page.on_pick(2, CouplingPage::PICK_COUPLING, 0));
    const KoppRecord k = stored(2);
    // Coupling 2 runs against coupling 1, from node 2 to node 1, which shows that a transfer
    // leaves the end nodes alone.
    EXPECT_EQ(k.node_a, 2);
    EXPECT_EQ(k.node_b, 1);
    EXPECT_DOUBLE_EQ(k.hinge_pos, 0.5);
    EXPECT_TRUE(k.grp.contains(7));  // the picked coupling takes the current one's groups
    EXPECT_GT(services.group_updates, updates);
    // The coupling deleted here is the current one, so the page has to move on to coupling 2.
    ASSERT_TRUE(page.on_pick(1, CouplingPage::PICK_COUPLING, MODIFIER_CTRL));
    EXPECT_LT(dbm_get(CHAP_KOPP, 1, nullptr), 1);
    EXPECT_EQ(page.current().nr, 2);
}

TEST_F(CouplingPageTest, WhileResultsExistOnlyTheNameChanges) {
    node(1, 0);
    node(2, 4);
    coupling(1, 1, 2, 0.5);
    CouplingPage page(services);
    page.refill();
    // Set after refill, so the page must ask the services at each action and not rely on what it
    // found when it was filled.
    services.results = true;
    EXPECT_FALSE(page.enter_node(1, "3").accepted);
    EXPECT_FALSE(page.enter_distance("1").accepted);
    EXPECT_FALSE(page.insert_new());
    EXPECT_FALSE(page.remove());
    // These two calls return nothing to check; the state and the stored record below show that
    // they had no effect.
    page.choose_hinge(1);
    page.choose_mode(MODE_ENDS);
    const CouplingPageState st = page.state();
    EXPECT_FALSE(st.modes_enabled || st.kosy.enabled || st.hinge.enabled);
    EXPECT_TRUE(st.node[1].read_only && st.distance.read_only);
    EXPECT_FALSE(st.name.read_only);
    page.enter_name("Gelenk Süd   ");
    const KoppRecord k = stored(1);
    EXPECT_EQ(k.node_b, 2);
    EXPECT_EQ(k.hinge, 0);
    EXPECT_DOUBLE_EQ(k.hinge_pos, 0.5);
    // The blanks typed at the end are gone, and the umlaut survives the way through the record's
    // name field.
    EXPECT_EQ(record_name_get(k.name, sizeof k.name), "Gelenk Süd");
}

}  // namespace
}  // namespace rumo
