// The object dialog's widgets on the offscreen platform, found by their control ids: the
// remembered tab, one page per tab change, picks reaching the node page, the in-place number
// edit, and a picture of the node page.
#include "edit/ui/object_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "edit/ui/node_page_widget.h"
#include "frame/app_settings.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// Drives the object dialog over a small model of three nodes and checks both what its widgets show
// and what reaches the store. The remembered tab outlives a dialog, so SetUp sets it back to 0,
// and a test that wants another page sets it before it calls open(). open() hands the fake
// services over to the dialog and keeps only a bare pointer, so fake may be used only while that
// dialog lives. The tests then act by key and mouse events or through the dialog's pick and reread
// calls, and read the result from the widgets or from the node chapter.
class ObjectDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        ObjectDialog::set_last_tab(0);
        // Node 3 alone has z = 3.25, so the text "3.250" later proves that the page shows node 3,
        // or a node made from its values, and not node 1 or 2.
        const double xyz[3][3] = {{0, 0, 0}, {4.5, 0, 0}, {4.5, 0, 3.25}};
        for (int i = 0; i < 3; ++i) {
            KnotRecord k;
            k.nr = i + 1;
            k.x = xyz[i][0];
            k.y = xyz[i][1];
            k.z = xyz[i][2];
            // Only node 1 has a support, so the support box must change its text when a pick moves
            // from node 1 to node 3.
            k.support = i == 0 ? 1 : 0;
            dbm_put(CHAP_KNOT, k.nr, &k);
        }
        GeleRecord g;
        g.nr = 1;
        for (int d = 0; d < 3; ++d) g.spring[d] = -1;
        dbm_put(CHAP_GELE, 1, &g);
    }

    std::unique_ptr<ObjectDialog> open() {
        auto services = std::make_unique<FakeEditServices>();
        // The pointer is taken before the move below, because services is empty once the dialog
        // owns the object.
        fake = services.get();
        auto dlg = std::make_unique<ObjectDialog>(nullptr, WP_WORK_X, std::move(services));
        dlg->show();
        return dlg;
    }
    static QTabWidget* tabs(ObjectDialog& d) { return d.findChild<QTabWidget*>("1073"); }

    FakeEditServices* fake = nullptr;
};

TEST_F(ObjectDialogTest, FirstOpeningShowsCoordinateSystemsThenTheLastTab) {
    auto dlg = open();
    EXPECT_EQ(dlg->objectName(), "dlg_object");
    EXPECT_EQ(dlg->windowTitle(), " Objektdialog");
    QTabWidget* t = tabs(*dlg);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count(), 8);
    EXPECT_EQ(t->tabText(t->currentIndex()), "Ko.-systeme");
    EXPECT_EQ(t->tabText(6), "Stäbe");
    t->setCurrentIndex(6);
    // The first dialog is destroyed before the second is made. Assigning open() directly would
    // build the new one while the old one still lived, and a tab remembered at closing would come
    // too late.
    dlg.reset();
    dlg = open();
    EXPECT_EQ(tabs(*dlg)->currentIndex(), 6);
    EXPECT_EQ(dlg->current_tab(), 6);
}

// The cross-section page needs more room than the member page: after it, the member page comes
// back at its own size, its hinge labels right above their boxes as on a first opening.
TEST_F(ObjectDialogTest, MemberPageKeepsItsSizeAfterTheTallerSectionPage) {
    ObjectDialog::set_last_tab(6);
    auto dlg = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    // Measures the space between the label's bottom edge and the box below it. A missing widget
    // gives -1, which the ASSERT_GE on the first gap turns into a stop. The lambda returns a
    // value, so it can't use an ASSERT itself.
    auto gap = [&dlg] {
        auto* label = dlg->findChild<QWidget*>("2503");
        auto* combo = dlg->findChild<QComboBox*>("2301");
        EXPECT_TRUE(label && combo);
        return label && combo ? combo->y() - label->geometry().bottom() : -1;
    };
    const int first_gap = gap();
    const QSize first_size = dlg->size();
    ASSERT_GE(first_gap, 0);

    QTabBar* bar = tabs(*dlg)->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    // Layout work is posted as events, so they are run here before any size is read.
    QApplication::processEvents();
    ASSERT_EQ(dlg->current_tab(), 3);
    ASSERT_GT(dlg->height(), first_size.height()) << "the section page needs more room";

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(6).center());
    QApplication::processEvents();
    ASSERT_EQ(dlg->current_tab(), 6);
    EXPECT_EQ(dlg->size(), first_size);
    // One pixel of difference is allowed for the gap, while the size of the dialog has to match
    // exactly.
    EXPECT_LE(std::abs(gap() - first_gap), 1);
}

TEST_F(ObjectDialogTest, AClickOnTheCurrentTabMakesNoNewPage) {
    ObjectDialog::set_last_tab(4);
    auto dlg = open();
    QTabBar* bar = tabs(*dlg)->tabBar();
    // The counter is compared with its value after opening, so pages made while the dialog opened
    // don't matter.
    const int made = dlg->pages_made();
    ObjectPageWidget* page = dlg->current_page();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
    EXPECT_EQ(dlg->pages_made(), made);
    EXPECT_EQ(dlg->current_page(), page);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    // A real change makes exactly one page: a page made for the tab change and again for the click
    // would give made + 2.
    EXPECT_EQ(dlg->pages_made(), made + 1);
    EXPECT_EQ(dlg->current_page()->objectName(), "dlg_obj_mate");
    EXPECT_EQ(ObjectDialog::help_topic(4), std::string("/dlg_knot.htm"));
}

TEST_F(ObjectDialogTest, NodePageShowsPicksAndTakesNumbers) {
    ObjectDialog::set_last_tab(4);
    auto dlg = open();
    ASSERT_EQ(dlg->current_page()->objectName(), "dlg_obj_knot");
    auto* list = dlg->findChild<QListWidget*>("1076");
    auto* x = dlg->findChild<QLineEdit*>("1118");
    auto* z = dlg->findChild<QLineEdit*>("1120");
    auto* support = dlg->findChild<QComboBox*>("2301");
    auto* number = dlg->findChild<QLineEdit*>("1883");
    ASSERT_TRUE(list && x && z && support && number);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(x->text(), "0.000");
    EXPECT_EQ(support->currentText(), "1: SSS___");

    dlg->on_pick(3, 6, 0);  // a member: not this page's
    EXPECT_EQ(list->currentRow(), 0);
    // Kind 4 is a node pick. Node 3 is the third entry, so its row, counted from 0, is 2.
    dlg->on_pick(3, 4, 0);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(z->text(), "3.250");
    EXPECT_EQ(support->currentText(), "0: nicht gelagert");

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Insert);
    EXPECT_TRUE(number->isVisible());
    // Nodes 1 to 3 exist, so the number offered is 4. The list already counts the blank entry
    // being edited, which is why it has four rows before Return is pressed.
    EXPECT_EQ(number->text(), "4");
    EXPECT_EQ(list->count(), 4);
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_FALSE(number->isVisible());
    // Return turns the blank entry into node 4 instead of adding another row.
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentItem()->text(), "    4");
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 4);
    // The new node starts with the coordinates of node 3, which was selected when Insert was
    // pressed.
    EXPECT_EQ(z->text(), "3.250");

    // The picture is written only when the variable is set. The directory must exist already,
    // since saving a pixmap doesn't create it.
    if (const char* dir = std::getenv("EDIT_SHOT_DIR")) {
        const QPixmap shot = dlg->grab();
        EXPECT_TRUE(shot.save(QString(dir) + "/node_page.png"));
    }
}

// A coordinate typed and not left counts when its page goes: another tab is chosen, or the
// dialog closes (its close button, or the frame cancelling it).
class TypedNotLeft : public ObjectDialogTest, public ::testing::WithParamInterface<const char*> {};
TEST_P(TypedNotLeft, CoordinateIsStored) {
    ObjectDialog::set_last_tab(4);
    auto dlg = open();
    dlg->activateWindow();
    // A widget gets the keyboard focus only in an active window, and without the focus there would
    // be no unfinished entry to test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    auto* x = dlg->findChild<QLineEdit*>("1118");
    ASSERT_NE(x, nullptr);
    x->setFocus();
    // Selecting everything makes the typed "2.5" replace the old "0.000" instead of being inserted
    // into it.
    x->selectAll();
    QTest::keyClicks(x, "2.5");
    ASSERT_TRUE(x->hasFocus());
    // Copied into a std::string so that == compares the characters and not two pointers.
    const std::string how = GetParam();
    if (how == "another_tab")
        tabs(*dlg)->setCurrentIndex(0);
    else if (how == "close_button")
        dlg->close();
    else
        dlg->cancel();
    KnotRecord k;
    // The dialog object still exists here, so the value must have been stored by the tab change or
    // the closing, not by the destructor.
    ASSERT_GT(dbm_get(CHAP_KNOT, 1, &k), 0);
    EXPECT_DOUBLE_EQ(k.x, 2.5);
}
INSTANTIATE_TEST_SUITE_P(Endings, TypedNotLeft,
                         ::testing::Values("another_tab", "close_button", "cancelled"));

TEST_F(ObjectDialogTest, WhileResultsExistTheNodePageIsReadOnly) {
    ObjectDialog::set_last_tab(4);
    auto dlg = open();
    // The flag changes after the page was built for editing, so on_reread has to make the page ask
    // the services again.
    fake->results = true;
    dlg->on_reread();
    auto* list = dlg->findChild<QListWidget*>("1076");
    EXPECT_FALSE(dlg->findChild<QPushButton*>("1885")->isEnabled());
    EXPECT_FALSE(dlg->findChild<QPushButton*>("1884")->isEnabled());
    EXPECT_FALSE(dlg->findChild<QComboBox*>("2300")->isEnabled());
    for (const char* id : {"1118", "1119", "1120"})
        EXPECT_TRUE(dlg->findChild<QLineEdit*>(id)->isReadOnly()) << id;
    // The keys go straight to the list, past the disabled buttons, and must still add and delete
    // nothing.
    QTest::keyClick(list, Qt::Key_Insert);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 3);
    // Read-only stops editing but not selecting: a pick of node 2 still moves the list to row 1.
    dlg->on_pick(2, 4, 0);
    EXPECT_EQ(list->currentRow(), 1);
}

}  // namespace
}  // namespace rumo
