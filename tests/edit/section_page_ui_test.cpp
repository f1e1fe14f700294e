// The cross-section page and the reinforcement dialog on the offscreen platform, found by their
// control ids, with pictures of both.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "edit/reinforcement.h"
#include "edit/section_page.h"
#include "edit/ui/object_dialog.h"
#include "edit/ui/reinforcement_dialog.h"
#include "edit/ui/section_page_widget.h"
#include "platform/host/host.h"
#include "platform/qt/section_dialogs.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/text/cp1252.h"
#include "store/messages.h"
#include "store/model_load.h"
#include "store/section_link.h"
#include "tests/edit/edit_fakes.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "view/scene/scene_settings.h"

namespace rumo {
namespace {

// Runs the section dialogs against a small model kept in process-wide chapters and databases, then
// reads widgets and stored records back to see what each action changed. The fixture fills the
// model with one concrete and two sections: number 1 a rolled profile, number 2 a 300x500
// rectangle. The tests set the last tab, build the dialog, select a section through the page
// object, reread the widget and show it. Because the chapters, database handles, current section
// and last tab outlive a dialog, SetUp resets most of them and each test sets its tab before
// building the dialog.
class SectionPageUi : public ::testing::Test {
  protected:
    // The order matters: the model is initialised before records are put into it, and both
    // databases are open before sections_update runs over the finished rows. The ASSERT on the
    // global handle ends the setup early when the profile library can't be opened, since the
    // profile tests need it.
    void SetUp() override {
        host_set_config_dir(dir.path());
        messages_reset();
        msg_out(MSGKIND_CAPTION, "KV-RUMO");
        model_init(SYS_SPACE_FRAME);
        section_db_connect();
        g_section_db.project = TEQ_DB_Open((dir / "pos.teq").string(), TEQ_DB_CREATE);
        g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        ASSERT_GE(g_section_db.global, 0);
        SectionPage::reset_current();
        ReinforcementEditor::reset_remembered();
        MateRecord m;
        m.nr = 1;
        m.kind = MAT_CONCRETE;
        set_field_text(m.name, sizeof m.name, "C30/37");
        dbm_put(CHAP_MATE, 1, &m);
        add("IPE 200", 1, 0);
        add("B1/B2=300x500", 2, 1);
        sections_update();
    }
    // Section objects are released while both databases are still open. The handles are then
    // reset, so the next test doesn't start with closed ones.
    void TearDown() override {
        section_objects_release();
        TEQ_DB_Close(g_section_db.project);
        TEQ_DB_Close(g_section_db.global);
        g_section_db = {};
        dbm_free_chapters();
    }
    // Writes a section row that is not linked yet: all entries of pro are -1 and npro is 1. The
    // first four factors are 1.0 and the last four 0.2, a known start that later checks of fv
    // compare against.
    static void add(std::string_view name, int nr, int material) {
        QuerRecord q;
        q.nr = nr;
        q.material = material;
        set_field_text(q.name, sizeof q.name, name);
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        for (int i = 0; i < 4; ++i) q.fv[i] = 1.0;
        for (int i = 4; i < 8; ++i) q.fv[i] = 0.2;
        q.npro = 1;
        dbm_put(CHAP_QUER, nr, &q);
    }

    // Holds the position database and the copied sample. As a member it is destroyed only after
    // TearDown, by which time the database file in it has been closed.
    test::TempDir dir;
    // Collects message boxes instead of leaving a test waiting for a user; the outside program
    // test counts them.
    test::RecordingMessages boxes;
};

TEST_F(SectionPageUi, PageShowsTheProfileAndTheOutsideProgramButtonChangesNothing) {
    // The tab is chosen before construction because the dialog opens on the last one used; the
    // cast below fails if tab 3 is not the section page.
    ObjectDialog::set_last_tab(3);
    auto services = std::make_unique<FakeEditServices>();
    ObjectDialog dlg(nullptr, 0, std::move(services));
    auto* page = dynamic_cast<SectionPageWidget*>(dlg.current_page());
    ASSERT_NE(page, nullptr);
    page->page().select(1);
    // The selection was made on the page object behind the widget, so the widget has to reread
    // before its fields show section 1.
    page->on_reread();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* area = dlg.findChild<QLineEdit*>("1089");
    ASSERT_NE(area, nullptr);
    // The ratio allows two percent either way, so about 27.9 to 29.0 cm2 passes.
    EXPECT_NEAR(area->text().toDouble() / 28.48, 1.0, 0.02);
    EXPECT_TRUE(area->isReadOnly());
    EXPECT_TRUE(dlg.findChild<QPushButton*>("1800")->isEnabled());

    QuerRecord before;
    dbm_get(CHAP_QUER, 1, &before);
    QTest::mouseClick(dlg.findChild<QPushButton*>("1141"), Qt::LeftButton);
    QuerRecord after;
    dbm_get(CHAP_QUER, 1, &after);
    // Comparing the whole record byte by byte also catches a change in a field the page doesn't
    // show.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(dlg.grab().save(rumo::test::shot_path("section_page.png")));
}

// In dialog test mode the caption of the values shows the codes, whole at the first size.
TEST_F(SectionPageUi, DialogTestModeCaptionIsWhole) {
    *scene_test_flags() |= TEST_DIALOG_MODE;
    ObjectDialog::set_last_tab(3);
    ObjectDialog dlg(nullptr, 0, std::make_unique<FakeEditServices>());
    auto* page = dynamic_cast<SectionPageWidget*>(dlg.current_page());
    ASSERT_NE(page, nullptr);
    page->page().select(1);
    page->on_reread();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    *scene_test_flags() &= ~TEST_DIALOG_MODE;
    auto* caption = dlg.findChild<QLabel*>("2500");
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->text().startsWith(" iqt=")) << caption->text().toStdString();
    // The label must be at least as wide as its text in its own font, otherwise the end of the
    // codes would be cut off.
    EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text()));
    EXPECT_TRUE(dlg.grab().save(rumo::test::shot_path("section_page_test_mode.png")));
}

TEST_F(SectionPageUi, ReinforcementDialogLocksTheStrutAngleWhenOptimised) {
    FakeEditServices services;
    ReinforcementDialog dlg(nullptr, 2, services, nullptr);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* optimised = dlg.findChild<QCheckBox*>("1207");
    auto* theta = dlg.findChild<QLineEdit*>("1412");
    ASSERT_TRUE(optimised && theta);
    ASSERT_TRUE(optimised->isEnabled());
    // Clicks only when the box is clear, so the checks below see it ticked whatever state the
    // dialog starts in.
    if (!optimised->isChecked()) QTest::mouseClick(optimised, Qt::LeftButton);
    EXPECT_EQ(theta->text(), "0.00");
    EXPECT_FALSE(theta->isEnabled());
    EXPECT_TRUE(dlg.grab().save(rumo::test::shot_path("reinforcement_dialog.png")));
}

// The opener's call waits until "Schließen", hears the result code at the start, and the typed
// change that was not applied leaves the section as it was.
TEST_F(SectionPageUi, OpenerWaitsForTheDialogAndHearsItsResultCode) {
    struct Owner final : ReinforcementOwner {
        std::vector<int> told;
        void show_reinforcement_result(int code) override { told.push_back(code); }
    } owner;
    FakeEditServices services;
    QPointer<QDialog> open;
    QuerRecord before;
    dbm_get(CHAP_QUER, 2, &before);
    // Queued before the blocking call below, so it runs inside the dialog's own event loop. By
    // then the opener has filled the pointer passed to it; without this timer nothing would close
    // the dialog.
    QTimer::singleShot(0, [&open] {
        ASSERT_TRUE(open);
        auto* d_n = open->findChild<QLineEdit*>("1410");
        d_n->setText("9");
        // setText doesn't emit editingFinished, so the signal is sent by hand to make the dialog
        // take the text as a finished entry.
        Q_EMIT d_n->editingFinished();
        QTest::mouseClick(open->findChild<QPushButton*>("2"), Qt::LeftButton);
    });
    EXPECT_EQ(open_reinforcement_dialog(nullptr, 2, services, &owner, &open), RESULT_LONGITUDINAL);
    EXPECT_FALSE(open);
    QuerRecord after;
    dbm_get(CHAP_QUER, 2, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(owner.told, std::vector<int>{RESULT_LONGITUDINAL});
    // No timer is queued this time, so the call must return at once for a section that doesn't
    // exist.
    EXPECT_EQ(open_reinforcement_dialog(nullptr, 9, services, &owner, &open), 0) << "no section 9";
}

// The shipped sample position opened as the program opens it (load, then the section refresh):
// its IPE 300 shows its name, and the shear areas of its web and flanges, 0.71 (30 - 1.07) and
// 2 x 15 x 1.07 cm2 from the published dimensions.
TEST_F(SectionPageUi, SamplePositionShowsItsProfileByName) {
    // Works on a copy in the temporary folder, so the shipped sample stays as it is.
    const std::filesystem::path copy = dir / "portal_frame.rmo";
    std::filesystem::copy_file(RUMO_SAMPLE_POSITION, copy);
    ASSERT_GE(model_load(copy.string().c_str(), 0), 0);
    // Reopens the profile library only if the handle is negative after loading; sections_update
    // needs it to resolve the profile.
    if (g_section_db.global < 0) g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
    sections_update();
    SectionPage::reset_current();

    ObjectDialog::set_last_tab(3);
    ObjectDialog dlg(nullptr, 0, std::make_unique<FakeEditServices>());
    auto* page = dynamic_cast<SectionPageWidget*>(dlg.current_page());
    ASSERT_NE(page, nullptr);
    page->on_reread();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* name = dlg.findChild<QLineEdit*>("1087");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "IPE 300");
    // Flanges: 2 x 15 x 1.07 = 32.1. The web on the next line gives 0.71 x 28.93 = 20.54, shown as
    // 20.5.
    EXPECT_EQ(dlg.findChild<QLineEdit*>("1090")->text(), "32.1");
    EXPECT_EQ(dlg.findChild<QLineEdit*>("1091")->text(), "20.5");
    // The name is shown whole: the field is at least as wide as its text.
    EXPECT_GE(name->contentsRect().width(), name->fontMetrics().horizontalAdvance(name->text()));
    EXPECT_TRUE(dlg.grab().save(test::shot_path("section_page_sample.png")));

    // The members' segment list names the section too.
    ObjectDialog::set_last_tab(6);
    ObjectDialog members(nullptr, 0, std::make_unique<FakeEditServices>());
    members.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&members));
    auto* segments = members.findChild<QListWidget*>("1079");
    ASSERT_NE(segments, nullptr);
    ASSERT_GE(segments->count(), 1);
    EXPECT_TRUE(segments->item(0)->text().endsWith("1: IPE 300"))
        << segments->item(0)->text().toStdString();
}

// A section picked in the view while the page's library dialog is open reaches the dialog: it
// shows the picked section, and what it reports on OK belongs to that section, now the page's
// current one, and leaves the section it was opened for alone. A picked section given by its
// static values closes the dialog without a report.
struct LibraryPickCase {
    // Also becomes the test's name suffix and part of the picture's file name, so it may hold only
    // letters, digits and underscores.
    const char* name;
    const char* button;  // 1143 parametrised section, 1802 haunch
    const char* dialog;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const LibraryPickCase& row, std::ostream* os) {
    *os << row.name;
}

class LibraryDialogPick : public SectionPageUi,
                          public ::testing::WithParamInterface<LibraryPickCase> {
  protected:
    // Lives as long as the test object, so the page's buttons can open the Qt dialogs throughout
    // the test.
    QtSectionDialogsInstalled dialogs;
};

TEST_P(LibraryDialogPick, PickedSectionReachesTheOpenDialog) {
    const LibraryPickCase& c = GetParam();
    QuerRecord second;
    dbm_get(CHAP_QUER, 2, &second);
    // Differs from the 1.0 of section 1, so the haunch dialog's first factor tells which section
    // it is showing.
    second.fv[0] = 2.0;  // stretched at the start
    dbm_put(CHAP_QUER, 2, &second);
    QuerRecord third;  // given by its static values
    third.nr = 3;
    third.material = 1;
    third.IQT = IQT_STATIC;
    third.Ax = 100;
    third.I1 = third.I2 = third.Ix = 1000;
    std::fill(std::begin(third.pro), std::end(third.pro), -1);
    dbm_put(CHAP_QUER, 3, &third);

    ObjectDialog::set_last_tab(3);
    ObjectDialog dlg(nullptr, 0, std::make_unique<FakeEditServices>());
    auto* page = dynamic_cast<SectionPageWidget*>(dlg.current_page());
    ASSERT_NE(page, nullptr);
    page->page().select(1);
    page->on_reread();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(dlg.findChild<QPushButton*>(c.button), Qt::LeftButton);
    // Turns null when the dialog is deleted, which is how the test tells an open dialog from a
    // closed one.
    QPointer<QWidget> open = page->sub_dialog();
    ASSERT_TRUE(open);
    ASSERT_EQ(open->objectName(), c.dialog);
    QuerRecord first_before;
    dbm_get(CHAP_QUER, 1, &first_before);

    page->on_pick(2, SectionPage::PICK_SECTION, 0);
    EXPECT_EQ(page->page().current().nr, 2);
    ASSERT_TRUE(open) << "the dialog stays open for the picked section";
    const bool editor = std::string(c.button) == "1143";
    if (editor) {
        EXPECT_EQ(open->findChild<QLineEdit*>("name")->text(), "B1/B2=300x500");
        auto* lines = open->findChild<QTableWidget*>("lines");
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->rowCount(), 4) << "the rectangle's four sides";
        // A = 30 x 50 cm2 of the picked rectangle, not the 28.5 cm2 of the IPE 200.
        EXPECT_NEAR(open->findChild<QLabel*>("value_A")->text().toDouble(), 1500.0, 1e-6);
    } else {
        EXPECT_TRUE(open->windowTitle().endsWith("B1/B2=300x500"))
            << open->windowTitle().toStdString();
        EXPECT_EQ(open->findChild<QDoubleSpinBox*>("factor_0")->value(), 2.0);
        // Only the second factor is edited. After OK section 2 must hold 2.0 and 1.5, which shows
        // that the untouched factor came from the picked section and not from section 1.
        open->findChild<QDoubleSpinBox*>("factor_1")->setValue(1.5);
    }
    EXPECT_TRUE(open->grab().save(test::shot_path(QString("library_pick_%1.png").arg(c.name))));
    QTest::mouseClick(open->findChild<QPushButton*>("ok"), Qt::LeftButton);

    QuerRecord first_after, second_after;
    dbm_get(CHAP_QUER, 1, &first_after);
    dbm_get(CHAP_QUER, 2, &second_after);
    EXPECT_EQ(field_text(first_after.name, sizeof first_after.name), "IPE 200");
    EXPECT_EQ(field_text(second_after.name, sizeof second_after.name), "B1/B2=300x500");
    // Section 1 must keep all eight factors, although the dialog was opened for it.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(first_after.fv[i], first_before.fv[i]) << i;
    if (!editor) {
        EXPECT_EQ(second_after.fv[0], 2.0);
        EXPECT_EQ(second_after.fv[1], 1.5);
    }

    // Opened again, then a static section is picked: nothing the dialog can show.
    page->page().select(1);
    page->on_reread();
    QTest::mouseClick(dlg.findChild<QPushButton*>(c.button), Qt::LeftButton);
    open = page->sub_dialog();
    ASSERT_TRUE(open);
    page->on_pick(3, SectionPage::PICK_SECTION, 0);
    EXPECT_EQ(page->page().current().nr, 3);
    // A deferred delete waits for the event loop, which isn't running here. Delivering those
    // events by hand destroys the closed dialog now, so the pointer can be checked on the next
    // line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(open) << "closed";
    QuerRecord third_after;
    dbm_get(CHAP_QUER, 3, &third_after);
    // A report from the closing dialog would show up here as a changed kind or a name in the
    // static section.
    EXPECT_EQ(third_after.IQT, IQT_STATIC);
    EXPECT_EQ(field_text(third_after.name, sizeof third_after.name), "");
}

// Runs the test once per dialog, with the row's name as suffix, for example
// Dialogs/LibraryDialogPick.PickedSectionReachesTheOpenDialog/haunch.
INSTANTIATE_TEST_SUITE_P(Dialogs, LibraryDialogPick,
                         ::testing::Values(LibraryPickCase{"parametrised", "1143",
                                                           "section_editor"},
                                           LibraryPickCase{"haunch", "1802", "haunch_editor"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo
