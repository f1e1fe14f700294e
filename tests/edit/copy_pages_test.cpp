// The copy, move and rotate pages without a window: picks, fields, the values kept for the run,
// the status line, the preview and what OK does.
#include "edit/copy_pages.h"

#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/edit/edit_fakes.h"

#include "store/chapters.h"

namespace rumo {
namespace {

class CopyPages : public ::testing::Test {
  protected:
    // The pages keep counts and modes outside the page objects, so they are reset before and after
    // each test.
    void SetUp() override {
        copy_pages_reset();
        use_system(SYS_SPACE_FRAME);
    }
    void TearDown() override {
        dbm_free_chapters();
        copy_pages_reset();
    }
    // Builds the model anew, so a test can call it again with another system type. Member 1 runs
    // from (0,0,0) to (2,0,0); node 3 belongs to no member and serves as a target for picks.
    void use_system(int type) {
        model_init(type);
        svc.sys = default_system_record(type);
        svc.sys.current_group = -1;
        node(1, 0, 0, 0);
        node(2, 2, 0, 0);
        node(3, 2, 1, 3);
        StabRecord s;
        s.nr = 1;
        s.node_a = 1;
        s.node_b = 2;
        s.seg_quer[0] = 1;
        dbm_put(CHAP_STAB, 1, &s);
    }
    static void node(int nr, double x, double y, double z) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        dbm_put(CHAP_KNOT, nr, &k);
    }

    FakeEditServices svc;
};

TEST_F(CopyPages, TwoNodePicksGiveTheVectorAndTheSameNodeTwiceClearsIt) {
    CopyPage page(svc, PAGE_SHIFT_COPY);
    EXPECT_FALSE(page.ok_enabled());
    EXPECT_TRUE(page.on_pick(1, 4, 0));
    EXPECT_EQ(page.first_pick(), 1);
    page.on_pick(3, 4, 0);
    // The vector is the second node less the first, (2,1,3) - (0,0,0). The pair is then used up
    // and first_pick is 0 again, so the next pick starts a new one.
    EXPECT_EQ(page.vector(), (Vec3{2, 1, 3}));
    EXPECT_EQ(page.first_pick(), 0);
    EXPECT_EQ(page.field(1403).text, "3.000");
    EXPECT_TRUE(page.ok_enabled());
    ASSERT_EQ(page.preview().lines.size(), 1u);
    // The end of the copied member: node 2 at (2,0,0) moved by (2,1,3).
    EXPECT_EQ(page.preview().lines[0].b, (PreviewPoint{4, 1, 3}));
    // The radius grows by the length of the vector, the root of 4 + 1 + 9.
    EXPECT_DOUBLE_EQ(page.view_radius(10, {1, 1, 1}), 10 + std::sqrt(14.0))
        << "the view reaches the copy";

    page.on_pick(2, 4, 0);
    page.on_pick(2, 4, 0);
    EXPECT_EQ(page.vector(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(page.ok_enabled());
    EXPECT_TRUE(page.preview().empty());
    EXPECT_FALSE(page.ok()) << "OK does nothing without a vector";
    EXPECT_FALSE(page.on_pick(1, 6, 0)) << "member picks are not used";
}

TEST_F(CopyPages, CountsAndModesLastTheRunWhileVectorsStartAnew) {
    {
        CopyPage page(svc, PAGE_SHIFT_COPY);
        EXPECT_TRUE(page.commit(1404, "3").accepted);
        EXPECT_TRUE(page.commit(1406, "1000").accepted);
        // A decimal comma is accepted as well as a point.
        EXPECT_TRUE(page.commit(1401, "1,5").accepted);
        page.set_radio(1302);
        page.set_loads(false);
        // One line for each member and copy: one member, three copies.
        EXPECT_EQ(page.preview().lines.size(), 3u);
    }
    CopyPage again(svc, PAGE_SHIFT_COPY);
    EXPECT_EQ(again.copies(), 3);
    EXPECT_EQ(again.increment(), 1000);
    EXPECT_EQ(again.radio(), 1302);
    EXPECT_FALSE(again.loads());
    EXPECT_EQ(again.vector(), (Vec3{0, 0, 0}));
    CopyPage rotate(svc, PAGE_ROTATE_COPY);
    EXPECT_EQ(rotate.copies(), 1) << "each page keeps its own";
    CopyPage move(svc, PAGE_SHIFT);
    move.set_radio(1301);
    CopyPage move_again(svc, PAGE_SHIFT);
    // Unlike the copy page, the move page does not remember its mode.
    EXPECT_EQ(move_again.radio(), 1300);
}

TEST_F(CopyPages, FieldsRefuseValuesOutsideTheirRange) {
    CopyPage page(svc, PAGE_SHIFT_COPY);
    const Entry none = page.commit(1404, "0");
    EXPECT_FALSE(none.accepted);
    EXPECT_FALSE(none.message.empty());
    EXPECT_EQ(page.copies(), 1);
    EXPECT_FALSE(page.commit(1401, "100.5").accepted);
    CopyPage rotate(svc, PAGE_ROTATE);
    // Field numbers are shared but mean different things: 1401 is part of the shift on the copy
    // page, where 100.5 is refused, and part of the centre here, where 9999 is fine. Likewise 1404
    // is the number of copies there and the angle here.
    EXPECT_TRUE(rotate.commit(1401, "9999").accepted);
    EXPECT_FALSE(rotate.commit(1404, "-361").accepted);
    EXPECT_FALSE(rotate.has_field(1406));
}

struct SystemRow {
    const char* name;
    int sys_type;
    int axis;
    bool combo;
    bool y_field;
    bool z_field;
};

void PrintTo(const SystemRow& r, std::ostream* os) {
    *os << r.name;
}

class CopyPageSystems : public CopyPages, public ::testing::WithParamInterface<SystemRow> {};

TEST_P(CopyPageSystems, AxisAndFieldsFollowTheSystemType) {
    const SystemRow& r = GetParam();
    // Replaces the space frame from SetUp before the page is made. In the two flat systems the
    // axis is fixed and the centre's coordinate along it is disabled: y for the plane frame, z for
    // the grillage.
    use_system(r.sys_type);
    CopyPage page(svc, PAGE_ROTATE_COPY);
    EXPECT_EQ(page.axis(), r.axis);
    EXPECT_EQ(page.axis_combo().enabled, r.combo);
    EXPECT_EQ(page.axis_combo().selected, r.axis);
    EXPECT_EQ(page.field(1402).enabled, r.y_field);
    EXPECT_EQ(page.field(1403).enabled, r.z_field);
    page.set_axis(0);
    // set_axis has no effect while the axis choice is disabled.
    EXPECT_EQ(page.axis(), r.combo ? 0 : r.axis);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CopyPageSystems,
    ::testing::Values(SystemRow{"PlaneFrame", SYS_PLANE_FRAME, 1, false, false, true},
                      SystemRow{"Grillage", SYS_GRILLAGE, 2, false, true, false},
                      SystemRow{"SpaceFrame", SYS_SPACE_FRAME, 2, true, true, true}),
    EditRowName{});

TEST_F(CopyPages, StatusLineNamesTheGroupAndTheVerb) {
    EXPECT_EQ(CopyPage(svc, PAGE_SHIFT_COPY).status_line(),
              " Es werden alle Objekte der aktuellen Gruppe 000 kopiert");
    // The line shows the group number plus one, with three digits: -1 gives 000 and 4 gives 005.
    svc.sys.current_group = 4;
    EXPECT_EQ(CopyPage(svc, PAGE_ROTATE).status_line(),
              " Es werden alle Objekte der aktuellen Gruppe 005 gedreht");
    EXPECT_EQ(CopyPage(svc, PAGE_SHIFT).status_line(),
              " Es werden alle Objekte der aktuellen Gruppe 005 verschoben");
}

TEST_F(CopyPages, RotationPreviewTurnsAboutThePickedCentre) {
    CopyPage page(svc, PAGE_ROTATE_COPY);
    // One pick is enough here, since it sets the centre and not a vector. OK still waits for an
    // angle.
    page.on_pick(2, 4, 0);
    EXPECT_EQ(page.vector(), (Vec3{2, 0, 0}));
    ASSERT_EQ(page.preview().points.size(), 1u);
    EXPECT_FALSE(page.ok_enabled());
    page.commit(1405, "2");
    page.commit(1404, "-90");
    EXPECT_TRUE(page.symbol_negative());
    ASSERT_EQ(page.preview().lines.size(), 2u);
    // Node 1 at (0,0,0) turned about z through (2,0,0) by -90 and -180 degrees.
    EXPECT_NEAR(page.preview().lines[0].a[1], 2, 1e-12);
    // Node 1 lies 2 to the left of the centre, so half a turn puts it 2 to the right, at x = 4.
    EXPECT_NEAR(page.preview().lines[1].a[0], 4, 1e-12);
}

TEST_F(CopyPages, OkCopiesAndStartsTheVectorAnew) {
    CopyPage page(svc, PAGE_SHIFT_COPY);
    page.commit(1404, "2");
    page.commit(1403, "4");
    EXPECT_TRUE(page.ok());
    EXPECT_EQ(svc.undo_pushes, 1);
    // The original member and its two copies, made in a single undo step.
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 3);
    EXPECT_EQ(page.vector(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(page.ok_enabled());

    // The centre was left at the origin, so a quarter turn takes node 2 from (2,0,0) to (0,2,0)
    // under its old number.
    CopyPage rotate(svc, PAGE_ROTATE);
    rotate.set_radio(1301);
    rotate.commit(1404, "90");
    EXPECT_TRUE(rotate.ok());
    KnotRecord k;
    dbm_get(CHAP_KNOT, 2, &k);
    EXPECT_NEAR(k.x, 0, 1e-12);
    EXPECT_NEAR(k.y, 2, 1e-12) << "node 2 turned in place about z";
    EXPECT_EQ(rotate.angle(), 0);
}

}  // namespace
}  // namespace rumo
