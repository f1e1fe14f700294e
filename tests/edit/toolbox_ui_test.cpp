// The toolbox on the offscreen platform, found by control ids: the tab it opens on, pages made
// per tab and plugged in per tab, what reaches a page from the view, the values the pages keep for
// the run, copies, moves and rotations done from their pages, and pictures of the pages.
#include "edit/ui/toolbox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "edit/copy_pages.h"
#include "edit/ui/toolbox_copy_pages.h"
#include "frame/app_settings.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"
#include "tests/support/shot_folder.h"
#include "view/camera.h"

namespace rumo {
namespace {

// A page that shows a preview and records what reaches it.
class RecordingPage final : public ToolboxPage {
  public:
    // Shows its preview already while it is being made, so the view sink has seen one line and one
    // point by the time open() returns.
    RecordingPage(QWidget* parent, EditServices& services, std::vector<std::string>& log)
        : ToolboxPage(parent, services), log_(log) {
        setObjectName("page_recording");
        status_line("verschoben");
        ToolboxPreview p;
        p.lines.push_back({{0, 0, 0}, {1, 0, 0}});
        p.points.push_back({1, 0, 0});
        show_preview(p);
    }
    QLabel* status() { return findChild<QLabel*>("2510"); }

  protected:
    // Joins the three numbers with spaces, so on_pick(7, 6, 1) arrives in the log as "7 6 1".
    void pick(int number, int kind, int modifier) override {
        log_.push_back(std::to_string(number) + " " + std::to_string(kind) + " " +
                       std::to_string(modifier));
    }
    void reread() override { log_.push_back("reread"); }

  private:
    // Owned by the test and held by reference, so the vector has to outlive the page.
    std::vector<std::string>& log_;
};

// Gives each test a small frame in the store and the run-wide toolbox state at known values. Tests
// reach the controls by object name and read the effects from the store, the fake services and
// g_camera.
class ToolboxTest : public ::testing::Test {
  protected:
    // The remembered tab, the page values and the camera live outside the toolbox and survive from
    // one test to the next, so they are put back here; otherwise a result would depend on the
    // order of the tests.
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        tbx_remember_tab(0);
        tbx_cleanup_page_values() = {};
        copy_pages_reset();
        g_camera = CameraBlock{};
        // A fixed start for the tests that watch the radius: 16 after two copies 3 apart, 10 again
        // when nothing was done.
        g_camera.model_radius = 10;
        // Nodes 1 to 3 at x = 1, 2 and 3 on the x axis.
        for (int i = 1; i <= 3; ++i) {
            KnotRecord k;
            k.nr = i;
            k.x = i;
            dbm_put(CHAP_KNOT, i, &k);
        }
        // Members 1-2 and 2-3 share node 2, so copying the frame once adds three nodes and two
        // members.
        for (int i = 1; i <= 2; ++i) {
            StabRecord s;
            s.nr = i;
            s.node_a = i;
            s.node_b = i + 1;
            s.nseg = 1;
            dbm_put(CHAP_STAB, i, &s);
        }
    }
    // Tests replace the page factory and the group opener with lambdas that hold references to
    // their own locals. Both are put back here, since those references dangle once the test body
    // has ended.
    void TearDown() override {
        toolbox_set_page_factory(TBX_SHIFT_COPY, [](QWidget* parent, EditServices& s) {
            return new CopyPageWidget(parent, s, PAGE_SHIFT_COPY);
        });
        toolbox_set_group_opener({});
        dbm_free_chapters();
    }

    // Opens the toolbox with `param`: a tab number, or -1 for the remembered tab. The toolbox
    // takes ownership of the services; `fake` is a plain pointer into them, so it is valid only
    // while the box lives and points to the newest one after each open().
    std::unique_ptr<Toolbox> open(int param) {
        auto services = std::make_unique<FakeEditServices>();
        fake = services.get();
        auto box = std::make_unique<Toolbox>(nullptr, WP_WORK_X, std::move(services), param);
        box->show();
        return box;
    }
    static QTabBar* tabs(Toolbox& t) { return t.findChild<QTabBar*>("1073"); }
    // Searches the current page and not the whole toolbox, because pages share ids: "1404" is the
    // angle when rotating but the number of copies when shifting. A missing control fails the test
    // but still returns null, and the test runs on.
    template <class W>
    static W* control(Toolbox& t, const char* id) {
        W* w = t.current_page() ? t.current_page()->findChild<W*>(id) : nullptr;
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // Types `text` into field `id` and presses Return.
    static void type(Toolbox& t, const char* id, const char* text) {
        // The assertion leaves this helper only; the calling test goes on after the failure.
        auto* field = control<QLineEdit>(t, id);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    static QString text(Toolbox& t, const char* id) {
        auto* field = control<QLineEdit>(t, id);
        return field ? field->text() : QString();
    }
    // Looks for the common base class, so it serves check boxes such as "2448" as well as radio
    // buttons such as "1300".
    static bool checked(Toolbox& t, const char* id) {
        auto* button = control<QAbstractButton>(t, id);
        return button && button->isChecked();
    }
    // Walks the sorted nodes by position, not by number, so a test need not know which numbers new
    // nodes were given. Each coordinate has to agree within 1e-9.
    static bool node_at(double x, double y, double z) {
        KnotRecord k;
        dbm_sort(CHAP_KNOT, "pack");
        for (int i = 1; i <= dbm_nrec(CHAP_KNOT); ++i)
            if (dbm_sget(CHAP_KNOT, i, &k) > 0 && std::fabs(k.x - x) < 1e-9 &&
                std::fabs(k.y - y) < 1e-9 && std::fabs(k.z - z) < 1e-9)
                return true;
        return false;
    }
    static void shot(Toolbox& t, const char* file) {
        EXPECT_TRUE(t.grab().save(rumo::test::shot_path(file)));
    }

    FakeEditServices* fake = nullptr;
};

TEST_F(ToolboxTest, OpensOnTabZeroThenTheMovePageForParameterTwo) {
    // An empty factory leaves tab 0 without a page, which brings up the placeholder text looked
    // for below.
    toolbox_set_page_factory(TBX_SHIFT_COPY, {});
    auto box = open(-1);
    EXPECT_EQ(box->windowTitle(), " Toolbox");
    ASSERT_EQ(tabs(*box)->count(), TBX_TABS);
    EXPECT_EQ(box->current_tab(), 0);
    EXPECT_EQ(tabs(*box)->tabText(8), "Teilbereiche Löschen");
    // A tab without a page of this version says so.
    EXPECT_NE(control<QLabel>(*box, "pending_text"), nullptr);
    // Closed explicitly before the next open(): a plain assignment would build the new toolbox
    // while the old one still exists and destroy the old one only afterwards.
    box.reset();
    box = open(2);
    EXPECT_EQ(tabs(*box)->tabText(tabs(*box)->currentIndex()), "Verschieben");
    box.reset();
    box = open(-1);
    EXPECT_EQ(box->current_tab(), 2) << "the move page is remembered";
    // Changing the tab by hand is remembered just like opening with a parameter.
    box->choose_tab(9);
    box.reset();
    EXPECT_EQ(open(-1)->current_tab(), 9);
}

TEST_F(ToolboxTest, APluggedInPageGetsPicksAndRereadsAndLosesItsPreview) {
    // Declared before the box, so it is destroyed after the page that writes into it.
    std::vector<std::string> log;
    toolbox_set_page_factory(TBX_SHIFT_COPY, [&log](QWidget* parent, EditServices& s) {
        return new RecordingPage(parent, s, log);
    });
    auto box = open(0);
    // The cast gives null if the toolbox made some other page than the factory's.
    auto* page = dynamic_cast<RecordingPage*>(box->current_page());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(fake->view_sink.saw("preview 1 lines 1 points"));
    // The group changes without the page being told. The member pick that follows leaves the
    // status line at 000; the pick of 0, 0, 0 renews it, and group index 4 is shown as 005.
    fake->sys.current_group = 4;
    box->on_pick(7, 6, 1);
    EXPECT_EQ(page->status()->text(),
              " Es werden alle Objekte der aktuellen Gruppe 000 verschoben");
    box->on_pick(0, 0, 0);  // after a change of groups
    EXPECT_EQ(page->status()->text(),
              " Es werden alle Objekte der aktuellen Gruppe 005 verschoben");
    box->on_reread();
    EXPECT_EQ(log, (std::vector<std::string>{"7 6 1", "0 0 0", "reread"}));
    // Leaving the tab sends the view an empty preview, so the lines of the old page do not stay on
    // the screen.
    box->choose_tab(TBX_DELETE);
    EXPECT_TRUE(fake->view_sink.saw("preview 0 lines 0 points"));
}

TEST_F(ToolboxTest, DeletePageRemovesTheGroupOnYes) {
    auto box = open(TBX_DELETE);
    auto* ok = control<QPushButton>(*box, "1");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK (undo)");
    EXPECT_FALSE(ok->icon().isNull());
    EXPECT_EQ(ok->toolTip(), "Diese Aktion kann rückgängig\ngemacht werden");
    EXPECT_EQ(control<QLabel>(*box, "2510")->text(),
              " Es werden alle Objekte der aktuellen Gruppe 000 gelöscht");
    shot(*box, "toolbox_delete_page.png");
    QWidget* opened_beside = nullptr;
    // The opener is handed the toolbox itself, not the page whose button was clicked.
    toolbox_set_group_opener([&](QWidget* t) { opened_beside = t; });
    QTest::mouseClick(control<QPushButton>(*box, "1010"), Qt::LeftButton);
    EXPECT_EQ(opened_beside, box.get());

    // With the answer no, the click asks its question and the store stays as it was. The second
    // click, answered yes, removes both members and also the three nodes. Each click asks once,
    // hence two questions.
    fake->answer = false;
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 2);
    fake->answer = true;
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 0);
    EXPECT_EQ(fake->questions.size(), 2u);
}

TEST_F(ToolboxTest, PagesReopenWithTheValuesOfTheirLastUse) {
    auto box = open(TBX_CLEANUP);
    auto* ok = control<QPushButton>(*box, "1");
    auto* db = control<QCheckBox>(*box, "1213");
    auto* field = control<QLineEdit>(*box, "1400");
    // With the values cleared in SetUp no box is checked, so there is nothing for OK to run. The
    // database box waits for "1203", and the field is open once "1208" is checked too.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(db->isEnabled());
    EXPECT_FALSE(field->isEnabled());
    QTest::mouseClick(control<QCheckBox>(*box, "1203"), Qt::LeftButton);
    EXPECT_TRUE(db->isEnabled());
    QTest::mouseClick(db, Qt::LeftButton);
    QTest::mouseClick(control<QCheckBox>(*box, "1208"), Qt::LeftButton);
    EXPECT_TRUE(ok->isEnabled());
    ASSERT_TRUE(field->isEnabled());
    field->setText("0.25");
    // The event is sent by hand, so the test does not depend on the offscreen window really
    // gaining and losing the focus.
    QFocusEvent leave(QEvent::FocusOut);  // leaving the field takes the value
    QApplication::sendEvent(field, &leave);
    // The number has reached the run-wide values without OK, which is what lets a later toolbox
    // show it. 0.25 is exact in binary, so a plain comparison will do.
    EXPECT_EQ(tbx_cleanup_page_values().a_over_l, 0.25);
    // Return in the field takes the value but never runs the clean-up: only a click does.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(fake->undo_pushes, 0);
    box->choose_tab(TBX_DELETE);
    // Checked here so that the last line of the test can show that this box, unlike those of the
    // clean-up page, is not kept.
    QTest::mouseClick(control<QCheckBox>(*box, "1200"), Qt::LeftButton);
    box.reset();

    box = open(TBX_CLEANUP);
    EXPECT_TRUE(control<QCheckBox>(*box, "1203")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(*box, "1213")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(*box, "1208")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*box, "1202")->isChecked());
    // Typed as 0.25, shown again with three decimals.
    EXPECT_EQ(control<QLineEdit>(*box, "1400")->text(), "0.250");
    shot(*box, "toolbox_cleanup_page.png");
    // "alles" and "nichts" leave the hinge box alone; the database box follows the sections.
    QTest::mouseClick(control<QPushButton>(*box, "1601"), Qt::LeftButton);
    EXPECT_TRUE(control<QCheckBox>(*box, "1207")->isChecked());
    QTest::mouseClick(control<QPushButton>(*box, "1600"), Qt::LeftButton);
    EXPECT_FALSE(control<QCheckBox>(*box, "1213")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(*box, "1208")->isChecked());
    box->choose_tab(TBX_DELETE);
    EXPECT_FALSE(control<QCheckBox>(*box, "1200")->isChecked()) << "unchecked at every opening";
}

TEST_F(ToolboxTest, ShiftCopyMakesTwoCopiesOfTheFrameAlongTheTypedVector) {
    auto box = open(TBX_SHIFT_COPY);
    auto* ok = control<QPushButton>(*box, "1");
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(control<QLabel>(*box, "2510")->text(),
              " Es werden alle Objekte der aktuellen Gruppe 000 kopiert");
    // "1403" is the z part of the vector and "1404" the number of copies.
    type(*box, "1403", "3");
    type(*box, "1404", "2");
    EXPECT_EQ(text(*box, "1403"), "3.000");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(fake->view_sink.saw("preview 4 lines 0 points")) << "two members, two copies";
    // 10 at the start plus two copies times 3 gives 16.
    EXPECT_DOUBLE_EQ(g_camera.model_radius, 16) << "the radius grows by the copies' reach";

    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(fake->undo_pushes, 1);
    // Three nodes plus two copies of three make 9; two members plus two copies of two make 6.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 9);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 6);
    // Copy number n lies n times the vector away, here at z = 3 and z = 6, and keeps its x.
    for (double z : {3.0, 6.0})
        for (double x : {1.0, 2.0, 3.0}) EXPECT_TRUE(node_at(x, 0, z)) << x << " " << z;
    EXPECT_EQ(text(*box, "1403"), "0.000") << "the vector starts again after OK";
    EXPECT_EQ(text(*box, "1404"), "2");
    // With the vector back at zero OK goes off, so a second click cannot lay the same copies on
    // top of the first ones. The number of copies stays.
    EXPECT_FALSE(ok->isEnabled());
    box.reset();
    EXPECT_DOUBLE_EQ(g_camera.model_radius, 16) << "the fit after OK is kept";
}

// Picks of kind 4 are nodes and work in pairs: the first gives the start, the second the end.
// Nodes 1 and 3 give 3 - 1 = 2 in x; the third pick starts a new pair.
TEST_F(ToolboxTest, TwoNodePicksGiveTheShiftVector) {
    auto box = open(TBX_SHIFT);
    box->on_pick(1, 4, 0);
    box->on_pick(3, 4, 0);
    EXPECT_EQ(text(*box, "1401"), "2.000");
    EXPECT_TRUE(control<QPushButton>(*box, "1")->isEnabled());
    box->on_pick(2, 4, 0);
    box->on_pick(2, 4, 0);  // the same node twice: no vector
    EXPECT_EQ(text(*box, "1401"), "0.000");
    EXPECT_FALSE(control<QPushButton>(*box, "1")->isEnabled());
    box.reset();
    // The preview had changed nothing in the store, so its larger radius goes with the toolbox.
    // After an OK the new radius stays, as the copying test shows.
    EXPECT_DOUBLE_EQ(g_camera.model_radius, 10) << "closing puts the radius back";
}

TEST_F(ToolboxTest, RotatePageTurnsTheNodesAboutAPickedCentre) {
    auto box = open(TBX_ROTATE);
    auto* axis = control<QComboBox>(*box, "2458");
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->currentText(), "phi.z");
    EXPECT_TRUE(axis->isEnabled()) << "a space frame turns about any axis";
    // A single node pick fills in the centre, here node 1 at (1, 0, 0).
    box->on_pick(1, 4, 0);
    EXPECT_EQ(text(*box, "1401"), "1.000");
    type(*box, "1404", "90");
    EXPECT_TRUE(fake->view_sink.saw("preview 2 lines 1 points")) << "the members and the centre";
    // Chooses to turn the nodes in place instead of the renumbering that "1300" starts with; the
    // lookup of node 3 below relies on it.
    QTest::mouseClick(control<QRadioButton>(*box, "1301"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(*box, "1"), Qt::LeftButton);
    // In place: node 3 keeps its number and goes from (3,0,0) to (1,2,0).
    KnotRecord k;
    // Seen from the centre, node 3 lies at (2, 0, 0). A quarter turn about z makes that (0, 2, 0),
    // and adding the centre gives (1, 2, 0).
    ASSERT_GT(dbm_get(CHAP_KNOT, 3, &k), 0);
    EXPECT_NEAR(k.x, 1, 1e-9);
    EXPECT_NEAR(k.y, 2, 1e-9);
    EXPECT_NEAR(k.z, 0, 1e-9);
    EXPECT_EQ(text(*box, "1404"), "0.000");
    box->choose_tab(TBX_SHIFT);
    box->choose_tab(TBX_ROTATE);
    EXPECT_TRUE(checked(*box, "1300")) << "every opening starts with renumbering";
}

TEST_F(ToolboxTest, CopyPagesReopenWithTheirCountsAndModes) {
    auto box = open(TBX_ROTATE_COPY);
    type(*box, "1401", "5");
    type(*box, "1404", "45");
    type(*box, "1405", "3");
    type(*box, "1406", "1000");
    // This box starts out checked, so the click clears it.
    QTest::mouseClick(control<QCheckBox>(*box, "2448"), Qt::LeftButton);
    QTest::mouseClick(control<QRadioButton>(*box, "1302"), Qt::LeftButton);
    // The other copying page has the same ids, so a 4 in its "1404" would show up on the rotating
    // page if the two shared their values.
    box->choose_tab(TBX_SHIFT_COPY);
    type(*box, "1404", "4");
    box.reset();

    box = open(TBX_ROTATE_COPY);
    EXPECT_EQ(text(*box, "1405"), "3");
    EXPECT_EQ(text(*box, "1406"), "1000");
    EXPECT_FALSE(checked(*box, "2448"));
    EXPECT_TRUE(checked(*box, "1302"));
    EXPECT_EQ(text(*box, "1401"), "0.000") << "centre and angle start at 0";
    EXPECT_EQ(text(*box, "1404"), "0.000");
    box->choose_tab(TBX_SHIFT_COPY);
    EXPECT_EQ(text(*box, "1404"), "4");
    // Still 0 although 1000 was typed into the same id on the rotating page.
    EXPECT_EQ(text(*box, "1406"), "0") << "each copying page keeps its own values";
    EXPECT_TRUE(checked(*box, "2448"));
    EXPECT_TRUE(checked(*box, "1300"));
}

// Which controls each page has, and a picture of it.
struct CopyPageRow {
    const char* name;
    int tab;
    int system_type;
    std::vector<const char*> present;
    std::vector<const char*> absent;
    const char* disabled;  // a field the system type switches off
};

// googletest finds this by argument type and prints the row's name in messages instead of its raw
// bytes.
void PrintTo(const CopyPageRow& row, std::ostream* os) {
    *os << row.name;
}

class CopyPageLayout : public ToolboxTest, public ::testing::WithParamInterface<CopyPageRow> {};

TEST_P(CopyPageLayout, HasItsControls) {
    const CopyPageRow& row = GetParam();
    auto box = open(row.tab);
    // open() makes the fake services, so the system type can be set only afterwards. The page was
    // built for the earlier one and has to reread before its fields follow.
    fake->sys = default_system_record(row.system_type);
    box->on_reread();
    for (const char* id : row.present) EXPECT_NE(control<QWidget>(*box, id), nullptr) << id;
    // Searched directly, because control() would report the wanted absence as a failure.
    for (const char* id : row.absent)
        EXPECT_EQ(box->current_page()->findChild<QWidget*>(id), nullptr) << id;
    // A plane frame switches off "1402" when shifting and the choice of axis when rotating; a
    // grillage switches off "1403", the z field.
    EXPECT_FALSE(control<QWidget>(*box, row.disabled)->isEnabled());
    shot(*box, (std::string("toolbox_") + row.name + ".png").c_str());
}

// The row's name becomes part of the test name, so it must be unique and made of letters and
// digits; it also names the picture, as in toolbox_Shift.png.
INSTANTIATE_TEST_SUITE_P(
    Pages, CopyPageLayout,
    ::testing::Values(CopyPageRow{"ShiftCopy",
                                  TBX_SHIFT_COPY,
                                  SYS_PLANE_FRAME,
                                  {"1401", "1404", "1406", "2448", "1302", "1010", "2510"},
                                  {"1405", "2458"},
                                  "1402"},
                      CopyPageRow{"RotateCopy",
                                  TBX_ROTATE_COPY,
                                  SYS_GRILLAGE,
                                  {"1404", "1405", "1406", "2448", "2458", "1302"},
                                  {},
                                  "1403"},
                      CopyPageRow{"Shift",
                                  TBX_SHIFT,
                                  SYS_GRILLAGE,
                                  {"1401", "1403", "1300", "1301", "1010", "2510"},
                                  {"1404", "1406", "2448", "2458", "1302"},
                                  "1403"},
                      CopyPageRow{"Rotate",
                                  TBX_ROTATE,
                                  SYS_PLANE_FRAME,
                                  {"1404", "2458", "1301"},
                                  {"1405", "1406", "2448", "1302"},
                                  "2458"}),
    [](const ::testing::TestParamInfo<CopyPageRow>& row) { return row.param.name; });

}  // namespace
}  // namespace rumo
