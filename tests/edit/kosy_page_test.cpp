// The coordinate-system page's presenter without a window: which angles the system type opens,
// their range, new systems as copies of the current one, a full number range, and the assignment
// to nodes and couplings by pick with the group test.
#include "edit/kosy_page.h"

#include <string>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// Drives the coordinate-system page's presenter against the record store and a fake set of edit
// services. A test puts its records into the store, builds a page on the fixture's services, calls
// refill() and then acts through page calls. The outcome is read from three places: the records in
// the store, the state the page reports, and the calls the fake view has noted. The store and the
// page's current system are not tied to one page object, so SetUp renews both before a test
// starts.
class KosyPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        KosyPage::reset_current();
    }
    // The current system outlives the page object, so it is cleared here as well and the next test
    // in the same program does not start on a number left behind.
    void TearDown() override { KosyPage::reset_current(); }

    // Writes straight to the store and so bypasses the page's own checks. A page that is already
    // filled needs another refill() to take the record in.
    static void kosy(int nr, double phi_z, double phi_y, double phi_x) {
        KosyRecord k;
        k.nr = nr;
        k.phi_z = phi_z;
        k.phi_y = phi_y;
        k.phi_x = phi_x;
        k.rot[0] = 0.25;  // stands for the matrix the input check wrote
        dbm_put(CHAP_KOSY, nr, &k);
    }
    // The result of dbm_get is not looked at, so callers must pass a number that exists in the
    // chapter.
    static KosyRecord stored(int nr) {
        KosyRecord k;
        dbm_get(CHAP_KOSY, nr, &k);
        return k;
    }
    // The system type is held twice, in the model and in the services' system record, and both
    // must agree. Call it before putting records, because model_init sets the model up anew.
    void use_type(int type) {
        model_init(type);
        services.sys = default_system_record(type);
    }

    // The page works on this object by reference: tests read the view calls from it after the page
    // has acted. As a fixture member it outlives the page local to a test.
    FakeEditServices services;
};

// One typed angle. The field is an index into the page's angle fields, and the stored value is the
// new number after an accepted entry or the starting value after a refused one.
struct KosyAngleRow {
    const char* name;
    int sys_type;
    int field;
    bool open;  // the system type allows the angle
    const char* text;
    bool accepted;
    double stored;  // the field's angle afterwards
};

// GoogleTest finds this overload through the row's namespace and prints the row's name in a
// failure message instead of its raw bytes.
void PrintTo(const KosyAngleRow& row, std::ostream* os) {
    *os << row.name;
}

class KosyAngles : public KosyPageTest, public ::testing::WithParamInterface<KosyAngleRow> {};

TEST_P(KosyAngles, OnlyAllowedAnglesInRangeAreStored) {
    const KosyAngleRow& r = GetParam();
    use_type(r.sys_type);
    // Three different start values show which field was written: a refused entry must leave 1, 2
    // or 3 in its place.
    kosy(1, 1, 2, 3);
    KosyPage page(services);
    page.refill();
    // The order z, y, x matches the field index: the closed ANGLE_Z row expects 1, ANGLE_Y expects
    // 2 and ANGLE_X expects 3.
    const double before[3] = {1, 2, 3};
    EXPECT_EQ(page.state().angle[r.field].read_only, !r.open);
    // The entry is made even when the field is read-only, so the presenter itself has to refuse it
    // and cannot rely on a locked widget.
    const Entry e = page.enter_angle(r.field, r.text);
    EXPECT_EQ(e.accepted, r.accepted);
    const KosyRecord k = stored(1);
    const double after[3] = {k.phi_z, k.phi_y, k.phi_x};
    EXPECT_DOUBLE_EQ(after[r.field], r.stored);
    EXPECT_DOUBLE_EQ(k.rot[0], 0.25) << "the matrix is the input check's";
    // The two angles that were not typed must come through the write unchanged, since the record
    // is stored as a whole.
    for (int f = 0; f < 3; ++f) {
        if (f == r.field) continue;
        EXPECT_DOUBLE_EQ(after[f], before[f]) << "field " << f;
    }
}

// Closed fields get "9", which is inside the range, so their refusal can come only from the system
// type. Both -360 and 360 are accepted, so the limits belong to the range, while 360.001 is
// refused and leaves the 2. The text "7,25" is stored as 7.25.
INSTANTIATE_TEST_SUITE_P(
    Rows, KosyAngles,
    ::testing::Values(
        KosyAngleRow{"PlaneFrameMiddle", SYS_PLANE_FRAME, ANGLE_Y, true, "12.5", true, 12.5},
        KosyAngleRow{"PlaneFrameLeftClosed", SYS_PLANE_FRAME, ANGLE_Z, false, "9", false, 1},
        KosyAngleRow{"PlaneFrameRightClosed", SYS_PLANE_FRAME, ANGLE_X, false, "9", false, 3},
        KosyAngleRow{"GrillageLeft", SYS_GRILLAGE, ANGLE_Z, true, "-45", true, -45},
        KosyAngleRow{"GrillageMiddleClosed", SYS_GRILLAGE, ANGLE_Y, false, "9", false, 2},
        KosyAngleRow{"SpaceFrameRightMinus360", SYS_SPACE_FRAME, ANGLE_X, true, "-360", true, -360},
        KosyAngleRow{"SpaceFramePlus360", SYS_SPACE_FRAME, ANGLE_Z, true, "360", true, 360},
        KosyAngleRow{"CommaAsPoint", SYS_SPACE_FRAME, ANGLE_Y, true, "7,25", true, 7.25},
        KosyAngleRow{"AboveRangeRefused", SYS_SPACE_FRAME, ANGLE_Y, true, "360.001", false, 2}),
    EditRowName());

TEST_F(KosyPageTest, RefusalCarriesTheWarningText) {
    kosy(1, 0, 0, 0);
    KosyPage page(services);
    page.refill();
    const Entry e = page.enter_angle(ANGLE_Z, "-400");
    EXPECT_FALSE(e.accepted);
    // The message puts the refused value first and the limit it broke second, both with three
    // decimals.
    EXPECT_EQ(e.message, "-400.000 < -360.000 !");
}

TEST_F(KosyPageTest, NewSystemStartsWithTheAnglesOfTheCurrentOne) {
    kosy(3, 10, 20, 30);
    KosyPage page(services);
    page.refill();
    // Creating takes two steps: insert() opens the number edit with a proposal, and
    // accept_number() then completes the new system. With system 3 alone in the store the proposal
    // is 4, not the free number 1 below it.
    ASSERT_TRUE(page.insert());
    EXPECT_EQ(page.number_proposal(), "4");
    EXPECT_TRUE(page.accept_number("4").changed);
    const KosyRecord k = stored(4);
    EXPECT_EQ(k.nr, 4);
    EXPECT_DOUBLE_EQ(k.phi_z, 10);
    EXPECT_DOUBLE_EQ(k.phi_y, 20);
    EXPECT_DOUBLE_EQ(k.phi_x, 30);
    // The new system becomes the current one, so a following angle entry or pick works with 4 and
    // no longer with 3.
    EXPECT_EQ(page.current().nr, 4);
    EXPECT_TRUE(services.view_sink.saw("build all nodes"));
    EXPECT_TRUE(services.view_sink.saw("build all couplings"));
    EXPECT_TRUE(services.view_sink.saw("highlight kosy 4"));
}

TEST_F(KosyPageTest, InsertWithEveryNumberUsedDoesNothing) {
    // Fills the whole range from 1 to MAX_KOSY_NR, so no number is left to propose.
    for (int nr = 1; nr <= MAX_KOSY_NR; ++nr) kosy(nr, 0, 0, 0);
    KosyPage page(services);
    page.refill();
    EXPECT_FALSE(page.insert());
    // A refused insert must not leave the number edit open, or a later accept_number() would act
    // on a creation that never began.
    EXPECT_FALSE(page.number_editing());
    EXPECT_EQ(dbm_nrec(CHAP_KOSY), MAX_KOSY_NR);
}

TEST_F(KosyPageTest, DeleteKeepsTheNodesReference) {
    kosy(1, 0, 0, 0);
    kosy(2, 0, 0, 0);
    KnotRecord n;
    n.nr = 1;
    n.kosy = 2;
    dbm_put(CHAP_KNOT, 1, &n);
    KosyPage page(services);
    page.refill();
    // remove() works on the current system, so 2 has to be selected first.
    page.select(2);
    ASSERT_TRUE(page.remove());
    // With a null target dbm_get serves as a plain existence test, and 0 means that there is no
    // such record.
    EXPECT_EQ(dbm_get(CHAP_KOSY, 2, nullptr), 0);
    EXPECT_EQ(page.current().nr, 1);
    KnotRecord after;
    dbm_get(CHAP_KNOT, 1, &after);
    // Deleting a system does not rewrite the nodes that name it: node 1 still holds the number 2.
    EXPECT_EQ(after.kosy, 2);
}

TEST_F(KosyPageTest, PageSymbolsAreOnExactlyWhileThePageIsOpen) {
    KosyPage page(services);
    page.refill();
    EXPECT_TRUE(services.view_sink.saw("page symbols node axes on"));
    EXPECT_TRUE(services.view_sink.saw("page symbols coupling axes on"));
    page.close();
    EXPECT_TRUE(services.view_sink.saw("page symbols node axes off"));
    EXPECT_TRUE(services.view_sink.saw("page symbols coupling axes off"));
    // Closing also takes the highlight back by sending the number 0.
    EXPECT_TRUE(services.view_sink.saw("highlight kosy 0"));
}

TEST_F(KosyPageTest, WhileResultsExistNothingOpens) {
    kosy(1, 0, 0, 0);
    // Set before refill(), so the page is filled with the results already present.
    services.results = true;
    KosyPage page(services);
    page.refill();
    const KosyPageState s = page.state();
    for (const FieldState& f : s.angle) EXPECT_TRUE(f.read_only);
    // The three flags are joined by "or", so the check passes only if all of them are off.
    EXPECT_FALSE(s.insert_enabled || s.delete_enabled || s.modes_enabled);
    // Disabled buttons are not enough: the calls behind them must refuse as well.
    EXPECT_FALSE(page.insert());
    EXPECT_FALSE(page.remove());
}

// One pick and the systems it should leave. In these rows mode 1 assigns to nodes, 2 to couplings
// and 0 only shows; kind 4 is a node pick, 5 a coupling pick, and modifier 1 is Ctrl.
struct KosyAssignRow {
    const char* name;
    int mode;
    int kind;
    int number;
    int modifier;
    bool outside;
    int node_kosy;      // node 1's system afterwards (it starts with 5)
    int coupling_kosy;  // coupling 1's (starts with 5)
};

void PrintTo(const KosyAssignRow& row, std::ostream* os) {
    *os << row.name;
}

class KosyAssign : public KosyPageTest, public ::testing::WithParamInterface<KosyAssignRow> {};

// Both objects start with system 5 while 3 is current, so the number read afterwards tells the
// cases apart: 3 means the current system was taken, 0 the global one was set, and 5 nothing
// happened.
TEST_P(KosyAssign, PickSetsTheSystemOfNodeOrCoupling) {
    const KosyAssignRow& r = GetParam();
    kosy(3, 0, 0, 0);
    kosy(5, 0, 0, 0);
    KnotRecord n;
    n.nr = 1;
    n.kosy = 5;
    dbm_put(CHAP_KNOT, 1, &n);
    // The same record is reused for node 2, which therefore also carries system 5; only its number
    // and x differ.
    n.nr = 2;
    n.x = 1;
    dbm_put(CHAP_KNOT, 2, &n);
    KoppRecord c;
    c.nr = 1;
    c.node_a = 1;
    c.node_b = 2;
    c.kosy = 5;
    dbm_put(CHAP_KOPP, 1, &c);
    // Both objects are put outside the group as pairs of chapter and number, so the group test has
    // to stop the pick whichever of the two it hits.
    if (r.outside) services.outside = {{CHAP_KNOT, 1}, {CHAP_KOPP, 1}};
    KosyPage page(services);
    page.refill();
    // The pick assigns the current system, so 3 must be selected before it.
    page.select(3);
    page.choose_mode(r.mode);
    page.on_pick(r.number, r.kind, r.modifier);
    KnotRecord n1;
    KoppRecord c1;
    dbm_get(CHAP_KNOT, 1, &n1);
    dbm_get(CHAP_KOPP, 1, &c1);
    EXPECT_EQ(n1.kosy, r.node_kosy);
    EXPECT_EQ(c1.kosy, r.coupling_kosy);
    // The counts show that a pick of the missing number 9 does not create a record while trying to
    // assign to it.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2);
    EXPECT_EQ(dbm_nrec(CHAP_KOPP), 1);
}

// NodeTakesTheCurrent picks node 1 in mode 1, so the node goes from 5 to 3 and the coupling keeps
// 5. With Ctrl the node goes to 0, but not when it lies outside the group. A node pick in mode 2
// fits no coupling and changes neither object.
INSTANTIATE_TEST_SUITE_P(
    Rows, KosyAssign,
    ::testing::Values(KosyAssignRow{"NodeTakesTheCurrent", 1, 4, 1, 0, false, 3, 5},
                      KosyAssignRow{"CtrlSetsNodeGlobal", 1, 4, 1, 1, false, 0, 5},
                      KosyAssignRow{"NodeOutsideGroupUnchanged", 1, 4, 1, 0, true, 5, 5},
                      KosyAssignRow{"CtrlOnNodeOutsideGroupUnchanged", 1, 4, 1, 1, true, 5, 5},
                      KosyAssignRow{"CouplingTakesTheCurrent", 2, 5, 1, 0, false, 5, 3},
                      KosyAssignRow{"CtrlSetsCouplingGlobal", 2, 5, 1, 1, false, 5, 0},
                      KosyAssignRow{"NodePickInCouplingModeIgnored", 2, 4, 1, 0, false, 5, 5},
                      KosyAssignRow{"ShowModeChangesNothing", 0, 4, 1, 0, false, 5, 5},
                      KosyAssignRow{"MissingNodeWritesNothing", 1, 4, 9, 0, false, 5, 5},
                      KosyAssignRow{"MissingCouplingWritesNothing", 2, 5, 9, 1, false, 5, 5}),
    EditRowName());

TEST_F(KosyPageTest, ShowModePickOfASystemSelectsIt) {
    kosy(1, 0, 0, 0);
    kosy(2, 0, 0, 0);
    KosyPage page(services);
    page.refill();
    EXPECT_EQ(page.current().nr, 1);
    // No mode is chosen here, so the page is still in its starting mode. With the modifier set the
    // pick is not handled, and without it system 2 becomes current.
    EXPECT_FALSE(page.on_pick(2, KosyPage::PICK_KOSY, 1));
    EXPECT_TRUE(page.on_pick(2, KosyPage::PICK_KOSY, 0));
    EXPECT_EQ(page.current().nr, 2);
    // Number 0 names no system, so the pick is refused and the selection stays on 2.
    EXPECT_FALSE(page.on_pick(0, KosyPage::PICK_KOSY, 0));
    EXPECT_EQ(page.current().nr, 2);
}

}  // namespace
}  // namespace rumo
