// The option tool bar under the offscreen platform: its fifteen slots with their widths, the
// spacing fields typed and stepped as a user does (with the redraws counted on the drawing area),
// the fields following their switches, the group list and the vertical layout.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/ui/draw_area.h"
#include "drawing/ui/edit_area.h"
#include "tests/drawing/panes_fixture.h"
#include "tests/support/shot_folder.h"

namespace rumo {
namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
  public:
    // Installed on the widget from outside; Qt drops the filter by itself when the counter is
    // destroyed.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Counts paint events, not requests: Qt may merge several updates into one event. The
        // tests therefore ask for none or more than none, not for an exact number.
        if (event->type() == QEvent::Paint) ++paints;
        // The base class returns false, so the event goes on to the widget and it still paints.
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

class OptionBarUi : public ::testing::Test, public test::PanesFixture {
  protected:
    // Types into a field and leaves it with Return or by losing the focus.
    void type(int id, const QString& text, bool withReturn) {
        QLineEdit* edit = bar->Edit(id);
        edit->setFocus();
        // The typed text has to replace the old value, not be added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (withReturn) {
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            // Sent straight to the field, so leaving it needs no second widget to take the focus
            // and no active window.
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(edit, &out);
        }
        QApplication::processEvents();
    }
    int paints_after(const std::function<void()>& work) {
        // Paints still pending from earlier steps are let through before counting starts. The
        // second processEvents delivers those caused by `work`, as an update only queues its
        // paint.
        QApplication::processEvents();
        PaintCounter counter(&first->Area().Control());
        work();
        QApplication::processEvents();
        return counter.paints;
    }
    void spin(int id, const char* arrow) {
        // The arrows are two tool buttons inside the spin control, named "up" and "down".
        QTest::mouseClick(bar->Spin(id)->findChild<QToolButton*>(arrow), Qt::LeftButton);
        QApplication::processEvents();
    }
};

TEST_F(OptionBarUi, FifteenSlotsWithTheirWidths) {
    std::vector<std::string> slots;
    for (QAction* a : bar->actions()) {
        // The group button 3109 is hidden while the bar is horizontal and must not count as a
        // slot.
        if (!a->isVisible()) continue;
        if (a->isSeparator()) {
            slots.push_back("sep");
            continue;
        }
        QWidget* w = bar->widgetForAction(a);
        // Commands carry their id on the action; fields and lists put into the bar carry it on the
        // widget, so that name is used when the action has none.
        slots.push_back(a->objectName().isEmpty() ? w->objectName().toStdString()
                                                  : a->objectName().toStdString());
    }
    EXPECT_EQ(slots, (std::vector<std::string>{"2106", "sep", "3100", "2100", "2103", "sep", "3101",
                                               "2101", "2104", "sep", "3102", "2102", "2105", "sep",
                                               "3108"}));
    // The height of a command button is the measure for the fields and arrows beside it. Arrow ids
    // are the field ids plus 3: 2100 goes with 2103.
    const int h = bar->widgetForAction(bar->Command(3100))->height();
    EXPECT_EQ(bar->GroupList()->width(), 150);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(bar->Edit(2100 + k)->width(), 60);
        EXPECT_EQ(bar->Edit(2100 + k)->height(), h);
        EXPECT_EQ(bar->Spin(2103 + k)->width(), 20);
        EXPECT_EQ(bar->Spin(2103 + k)->height(), h);
    }
    EXPECT_EQ(bar->Edit(2101)->toolTip(), QString::fromUtf8("Rasterschnappgröße"));
    EXPECT_EQ(bar->GroupList()->toolTip(), QString::fromUtf8("Stabauswahlgruppe wählen"));
    // Three decimals fit in a field.
    EXPECT_LT(bar->Edit(2100)->fontMetrics().horizontalAdvance("0.250"),
              bar->Edit(2100)->contentsRect().width());
    bar->grab().save(test::shot_path("rumoze_option_bar.png"));
}

TEST_F(OptionBarUi, TypedSpacingsFollowTheRulesAndOnlyGridAndRadiusRedraw) {
    // The spacing field is disabled while the grid is off, so the grid is switched on before
    // anything is typed.
    drawing().gridOn = 1;
    bar->UpdateCmdUI();
    EXPECT_EQ(bar->Edit(2100)->text(), "1.000");
    EXPECT_EQ(bar->Edit(2101)->text(), "0.010");
    EXPECT_EQ(bar->Edit(2102)->text(), "0.250");

    // "0,5": the comma is the decimal point.
    EXPECT_GT(paints_after([&] { type(2100, "0,5", false); }), 0);
    EXPECT_EQ(drawing().gridSpacing, 0.5);
    EXPECT_EQ(bar->Edit(2100)->text(), "0.500");

    // "abc" is no number: the field shows the old value again.
    EXPECT_EQ(paints_after([&] { type(2100, "abc", false); }), 0);
    EXPECT_EQ(drawing().gridSpacing, 0.5);
    EXPECT_EQ(bar->Edit(2100)->text(), "0.500");

    EXPECT_GT(paints_after([&] { type(2100, "0.75", true); }), 0);
    EXPECT_EQ(drawing().gridSpacing, 0.75);
    EXPECT_EQ(bar->Edit(2100)->text(), "0.750");
    // After Return the new text is selected, so the next value can be typed over it straight away.
    EXPECT_EQ(bar->Edit(2100)->selectedText(), "0.750");
    EXPECT_GT(paints_after([&] { type(2100, "0.5", true); }), 0);
    EXPECT_EQ(drawing().gridSpacing, 0.5);
    EXPECT_EQ(bar->Edit(2100)->text(), "0.500");
    EXPECT_EQ(bar->Edit(2100)->selectedText(), "0.500");

    // The same value again: nothing changes, nothing is drawn.
    EXPECT_EQ(paints_after([&] { type(2100, "0.500", true); }), 0);

    // The snap spacing is stored, but the drawing area has nothing to paint anew for it; the snap
    // radius below does cause a redraw.
    EXPECT_EQ(paints_after([&] { type(2101, "0.02", true); }), 0);
    EXPECT_EQ(drawing().gridSnap, 0.02);
    EXPECT_GT(paints_after([&] { type(2102, "0.4", false); }), 0);
    EXPECT_EQ(drawing().snapRadius, 0.4);
}

TEST_F(OptionBarUi, SpinsStepByFiveHundredthsAndStopAboveAThousandth) {
    drawing().gridOn = 1;
    drawing().gridSpacing = 0.999;
    drawing().gridSnap = 0.04;
    bar->UpdateCmdUI();
    // The spacings were set directly in the drawing, so the fields must be brought up to date
    // before stepping from them.
    bar->ShowSpacings();
    EXPECT_GT(paints_after([&] { spin(2103, "up"); }), 0);
    // 0.999 plus 0.05. Compared with a tolerance because the sum of two binary fractions need not
    // be exactly 1.049.
    EXPECT_NEAR(drawing().gridSpacing, 1.049, 1e-12);
    EXPECT_EQ(bar->Edit(2100)->text(), "1.049");
    // A step down from 0.04 would give -0.01, so it is refused outright: the value stays 0.04 and
    // is not set to the lower limit.
    spin(2104, "down");
    EXPECT_EQ(drawing().gridSnap, 0.04);
    EXPECT_EQ(bar->Edit(2101)->text(), "0.040");
    EXPECT_EQ(paints_after([&] { spin(2104, "up"); }), 0);
    EXPECT_NEAR(drawing().gridSnap, 0.09, 1e-12);
}

TEST_F(OptionBarUi, FieldsFollowTheirSwitches) {
    drawing().gridOn = 0;
    bar->UpdateCmdUI();
    EXPECT_FALSE(bar->Edit(2100)->isEnabled());
    EXPECT_FALSE(bar->Spin(2103)->isEnabled());
    EXPECT_FALSE(bar->Command(3100)->isChecked());
    EXPECT_TRUE(bar->Edit(2101)->isEnabled());
    // Triggering the command switches the grid on and refreshes its field and arrows, with no
    // UpdateCmdUI call from the test.
    bar->Command(3100)->trigger();
    EXPECT_EQ(drawing().gridOn, 1);
    EXPECT_TRUE(bar->Edit(2100)->isEnabled());
    EXPECT_TRUE(bar->Spin(2103)->isEnabled());
    EXPECT_TRUE(bar->Command(3100)->isChecked());
    // Point snapping starts switched on, so the first trigger turns it off and locks its field.
    bar->Command(3102)->trigger();
    EXPECT_EQ(drawing().pointSnapOn, 0);
    EXPECT_FALSE(bar->Edit(2102)->isEnabled());
}

TEST_F(OptionBarUi, GroupListShowsUsedGroupsAndMarksOnlyWhenChosen) {
    QComboBox* groups = bar->GroupList();
    ASSERT_EQ(groups->count(), 1);
    EXPECT_EQ(groups->itemText(0), "( 3) Dach");
    EXPECT_EQ(groups->currentIndex(), 0);
    EXPECT_TRUE(groups->isEnabled());
    // Shown as chosen, but nothing is marked until the user chooses.
    EXPECT_EQ(first->Area().Logic().markedMembers, 0);
    // QComboBox emits `activated` for a user's choice, not for setCurrentIndex, so the signal is
    // emitted here by hand. Members 0 and 2 of the view belong to the group, which gives the count
    // of 2, and the group's name becomes the proposed heading.
    groups->activated(0);
    EXPECT_EQ(first->Area().Logic().markedMembers, 2);
    EXPECT_EQ(drawing().views[0].members[0].mark, 1);
    EXPECT_EQ(drawing().views[0].members[2].mark, 1);
    EXPECT_EQ(first->HeadingProposal(), "Dach");
    // Filled once: later groups do not enter the list.
    doc.project.groups[5].used = 1;
    bar->UpdateCmdUI();
    EXPECT_EQ(groups->count(), 1);
}

TEST(OptionBarUiEmpty, ModelWithoutUsedGroupsGivesAnEmptyDisabledList) {
    CDwoDoc doc;
    // Freshly built groups are not marked as used, so the list finds none to show. The bar has its
    // own document here, without the panes of the fixture.
    doc.project.groups.assign(DRAW_GROUP_COUNT, CSelGroup());
    OptionToolBar bar(doc, nullptr);
    bar.UpdateCmdUI();
    EXPECT_EQ(bar.GroupList()->count(), 0);
    EXPECT_FALSE(bar.GroupList()->isEnabled());
    // Without a first pane the spacing controls have nothing to edit.
    EXPECT_FALSE(bar.Edit(2100)->isEnabled());
}

TEST_F(OptionBarUi, VerticalLayoutShowsTheDisabledGroupButtonInPlaceOfTheList) {
    QAction* button = bar->Command(3109);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    bar->setOrientation(Qt::Vertical);
    // The change of orientation is given time to take effect before visibility is read.
    QApplication::processEvents();
    EXPECT_TRUE(bar->Vertical());
    EXPECT_TRUE(button->isVisible());
    // The button only holds the place of the list, which is not shown in a vertical bar; it cannot
    // be clicked.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(bar->GroupList()->isVisible());
    EXPECT_EQ(button->toolTip(), "Auswahlgruppen");
    // Turning back must undo both changes, with the list shown and the button hidden again.
    bar->setOrientation(Qt::Horizontal);
    QApplication::processEvents();
    EXPECT_FALSE(bar->Vertical());
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(bar->GroupList()->isVisible());
}

}  // namespace
}  // namespace rumo
