// The view dialog on the offscreen platform, over an editing area of the test's own that draws
// the view's members and keeps the tool modes: the values it opens with, its tool bar following
// the area and the drawing, Escape switching the tools off without closing, the controls below
// the area keeping their distances from the right and bottom edges when the window grows, the
// scale list rescaling the view, OK keeping the chosen scale for the next new view, the Layout
// sheet, the dialog reopening where it was closed, and the heading kept in Windows-1252.
#include "drawing/ui/view_dialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "drawing/ui/colour_dialogs.h"
#include "drawing/ui/help_button.h"
#include "drawing/ui/option_sheets.h"
#include "drawing/ui/point_dialog.h"
#include "drawing/view_layout.h"
#include "platform/host/host.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_room.h"
#include "tests/support/typed_keys.h"

namespace rumo {
namespace {

// Draws the members of the drawing's views, fitted into the widget, and keeps the modes.
class MembersWidget : public QWidget {
  public:
    // Keeps a reference and reads the drawing again at each paint, so a changed view shows up
    // after a plain update(). The drawing must outlive the widget; in these tests the fixture
    // holds it and the dialogs are locals that go first.
    explicit MembersWidget(CDrawing& drawing) : drawing_(drawing) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // The limits start inside out so that the first point replaces all four. With no members
        // they would stay that way, which is why the empty case returns before they are used.
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        std::vector<std::pair<CPoint3D, CPoint3D>> lines;
        for (const CDrawingView& v : drawing_.views)
            for (int i = 0; i < v.GetMemberCount(); ++i) {
                CPoint3D a, b;
                // A member whose ends the view cannot give is neither drawn nor counted in the
                // box.
                if (!v.GetMemberEnds(i, a, b)) continue;
                lines.emplace_back(a, b);
                for (const CPoint3D& q : {a, b}) {
                    minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
                    minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
                }
            }
        if (lines.empty()) return;
        // Pixels per view unit, taken from the tighter direction and cut to 0.8 so that a tenth
        // stays free on either side. The floor of 1.0 avoids dividing by zero for members in one
        // line: a box 8 by 0 in a widget 400 by 300 gives 0.8 * min(50, 300) = 40, so the drawing
        // is 320 pixels wide.
        const double s = 0.8 * std::min(width() / std::max(maxX - minX, 1.0),
                                        height() / std::max(maxY - minY, 1.0));
        // Puts the middle of the box at the middle of the widget. The y term is subtracted because
        // Qt's y grows downwards.
        const auto at = [&](const CPoint3D& q) {
            return QPointF(width() / 2.0 + (q.x - (minX + maxX) / 2) * s,
                           height() / 2.0 - (q.y - (minY + maxY) / 2) * s);
        };
        p.setPen(QPen(Qt::black, 2));
        for (const auto& [a, b] : lines) p.drawLine(at(a), at(b));
    }

  private:
    CDrawing& drawing_;
};

// Stands between the dialog and the drawing: what the dialog asks for changes the drawing's flags
// or the modes here, and the counters let a test tell how often it asked for a fit or a redraw.
class TestArea : public ViewDialogArea {
  public:
    explicit TestArea(CDrawing& drawing) : drawing_(drawing), widget_(new MembersWidget(drawing)) {}
    QWidget* Widget() override { return widget_; }
    // Counting is enough for the fit, since the widget fits the members anew at each paint.
    // update() only schedules that paint, so it happens once events are processed.
    void FitAndRedraw() override {
        ++fits;
        widget_->update();
    }
    void Redraw() override {
        ++redraws;
        widget_->update();
    }
    // Clears the fourth mode as well, which switching between the first three leaves alone.
    void ToolsOff() override { modes = {}; }
    // This toggle and the next three flip the flag in the drawing itself and keep no copy, so a
    // tool bar state can only be right if it is read from the drawing. Negation gives 0 or 1,
    // which lets the tests compare a flag with 1.
    void ToggleGrid() override { drawing_.gridOn = !drawing_.gridOn; }
    void ToggleGridSnap() override { drawing_.gridSnapOn = !drawing_.gridSnapOn; }
    void TogglePointSnap() override { drawing_.pointSnapOn = !drawing_.pointSnapOn; }
    void ToggleLabels() override { drawing_.screenLabels = !drawing_.screenLabels; }
    // `mode` indexes `modes` directly and must lie in 0 to 3.
    void ToggleMode(int mode) override {
        // Read before the others are cleared. With mode 1 on, toggling it gives on = false and it
        // ends off; read after the clearing, it would seem off and be switched on again.
        const bool on = !modes[mode];
        // One view mode at a time.
        if (mode < 3) modes[0] = modes[1] = modes[2] = false;
        modes[mode] = on;
    }
    bool ModeOn(int mode) const override { return modes[mode]; }

    // Entries 0 to 2 exclude one another, entry 3 is independent. The tests reach them through the
    // commands 3200 to 3203, in the same order.
    std::array<bool, 4> modes{};
    int fits = 0;
    int redraws = 0;

  private:
    CDrawing& drawing_;
    QWidget* widget_;
};

// Once a window of type T is the active modal one, calls `work` with it.
template <class T>
void when_view_modal(std::function<void(T*)> work, QWidget* outer) {
    // Must be called before the click that opens the window: a window run modally holds up the
    // caller until it closes, and the timer then fires from the window's own event loop.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    // The lambda copies `work` and `outer`, because this function has returned by the first
    // timeout.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work, outer] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        // The cast gives null for no modal window and for one of another type. In these cases, and
        // for `outer` itself or a window not yet visible, the timer keeps polling.
        if (!modal || modal == outer || !modal->isVisible()) return;
        // Stopped first, so that events handled while `work` runs cannot start it a second time.
        // The timer is still emitting its signal here, hence deleteLater instead of delete.
        timer->stop();
        timer->deleteLater();
        work(modal);
    });
    timer->start();
}

// Gives each test a filled project and a drawing with one view, reached as drawing.views[0], and
// opens the dialog over both. The members are destroyed in reverse order, so the folder declared
// first goes last.
class ViewDialogUi : public ::testing::Test {
  protected:
    ViewDialogUi() {
        // Done first, so that settings such as the stored window placement go to this test's own
        // folder and do not carry over into the next test.
        host_set_config_dir(dir.path());
        test::fill_project(project, 4);
        drawing.Init(&project, 0);
        InstallViewLayout();
        CDrawingView v;
        v.Init(&drawing);
        // Axis 1 looks along y; the dialog lists it as "+Y-Achse".
        v.axis = 1;
        std::strcpy(v.heading.text, "Rahmen");
        // Three members in a row along x, seen in the x-z plane.
        for (int m = 0; m < 3; ++m) v.AddViewMember(CViewMember{m, 0, 0});
        v.Recalc();
        drawing.AddView(v);
    }
    ~ViewDialogUi() override {
        // Events still queued are delivered while the drawing and the folder exist, since the
        // members are destroyed after this body. The host is then pointed away from the folder
        // about to be removed.
        QApplication::processEvents();
        host_set_config_dir(dir / "gone");
    }
    std::unique_ptr<CViewDlg> open() {
        auto area = std::make_unique<TestArea>(drawing);
        // The pointer is taken before the move below, which leaves `area` empty. The dialog owns
        // the area from then on, so area_ is valid while that dialog lives, and a second open()
        // makes it point to the newer one.
        area_ = area.get();
        auto dialog = std::make_unique<CViewDlg>(nullptr, drawing, std::move(area), g_settings);
        dialog->show();
        // Lets the show and layout events run, so that the tests find the dialog fitted and with
        // its final geometry.
        QApplication::processEvents();
        return dialog;
    }
    // Finds a control by its type and by its id, which is its object name in decimal. A missing
    // one is reported with EXPECT because ASSERT cannot be used in a function that returns a
    // value; the caller still gets the null pointer.
    template <class T>
    T* control(QWidget* dialog, int id) {
        T* c = dialog->findChild<T*>(QString::number(id));
        EXPECT_NE(c, nullptr) << id;
        return c;
    }

    test::TempDir dir;
    test::DrawGlobalsGuard guard;
    CProject project;
    CDrawing drawing;
    TestArea* area_ = nullptr;
};

TEST_F(ViewDialogUi, OpensWithTheViewsValuesAndItsToolBar) {
    // Set before opening, so that the checked button further down must come from the drawing's
    // state and not from a click.
    drawing.gridOn = 1;
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), "Ansicht Neu/Ändern");
    EXPECT_EQ(drawing.sheetFrameOn, 0) << "the dialog's drawing shows no sheet";
    EXPECT_EQ(drawing.markingOn, 0) << "nor are its members marked";
    EXPECT_EQ(control<QLineEdit>(dialog.get(), 1050)->text(), "Rahmen");
    EXPECT_EQ(control<QLineEdit>(dialog.get(), 1050)->maxLength(), 32);
    auto* direction = control<QComboBox>(dialog.get(), 1150);
    EXPECT_EQ(direction->currentText(), "+Y-Achse");
    EXPECT_TRUE(direction->isEnabled());
    EXPECT_EQ(control<QComboBox>(dialog.get(), 1151)->currentText(), "100");
    // These controls are only looked up; control() itself records a failure for a missing id.
    for (int id : {1251, 1252, 1253}) control<QLabel>(dialog.get(), id);
    for (int id : {1000, 1, 2}) control<QPushButton>(dialog.get(), id);
    EXPECT_EQ(area_->fits, 1) << "fitted when first shown";

    CDlgToolBar* bar = dialog->ToolBar();
    const QList<QAction*> slots = bar->actions();
    ASSERT_EQ(slots.size(), 12);
    // The command ids in their order on the bar, with 0 for a separator: ten commands and two
    // separators make the twelve slots.
    const int want[12] = {3100, 3101, 3102, 0, 3108, 0, 3110, 3103, 3200, 3201, 3202, 3203};
    for (int i = 0; i < 12; ++i) {
        if (want[i] == 0) {
            EXPECT_TRUE(slots[i]->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(slots[i]->objectName().toInt(), want[i]) << i;
        EXPECT_FALSE(slots[i]->icon().isNull()) << want[i];
    }
    EXPECT_EQ(bar->Command(3100)->toolTip(), "Rasterteilung ein/aus");
    EXPECT_TRUE(bar->Command(3100)->isChecked()) << "the drawing's grid is on";
    EXPECT_TRUE(bar->Command(3101)->isChecked());
    EXPECT_FALSE(bar->Command(3110)->isEnabled()) << "no tool is on";

    const auto cuts = test::texts_without_room(dialog.get());
    EXPECT_TRUE(cuts.empty()) << test::describe(cuts);
    EXPECT_TRUE(dialog->grab().save(test::shot_path("view_dialog.png")));
}

TEST_F(ViewDialogUi, ABaseViewOffersNoDirectionAndAScaleBetweenShowsTheNextLarger) {
    drawing.views[0].isBaseView = 1;
    // The list shows 100 / scale, so 0.3 would be 333.3 and has no entry. The one shown is the
    // next larger scale, 0.4, as "250".
    drawing.views[0].scale = 0.3;
    auto dialog = open();
    auto* direction = control<QComboBox>(dialog.get(), 1150);
    EXPECT_FALSE(direction->isEnabled());
    EXPECT_EQ(direction->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>(dialog.get(), 1151)->currentText(), "250");
    // Accepting must not write the displayed 0.4 back: both the view and the kept setting hold
    // 0.3.
    dialog->accept();
    EXPECT_EQ(drawing.views[0].scale, 0.3) << "unchanged until another entry is chosen";
    EXPECT_EQ(g_settings.viewScale, 0.3);

    // Scale 25 would read "4", larger than any scale in the list, so there is no next larger entry
    // and nothing is selected.
    drawing.views[0].scale = 25;
    auto beyond = open();
    EXPECT_EQ(control<QComboBox>(beyond.get(), 1151)->currentIndex(), -1);
}

TEST_F(ViewDialogUi, EscapeSwitchesTheToolsOffAndLeavesTheDialogOpen) {
    auto dialog = open();
    CDlgToolBar* bar = dialog->ToolBar();
    // Triggering the action takes the same path as a click on its button: the area's mode changes,
    // then the bar shows the new state.
    bar->Command(3200)->trigger();
    EXPECT_TRUE(area_->ModeOn(0));
    EXPECT_TRUE(bar->Command(3200)->isChecked());
    EXPECT_TRUE(bar->Command(3110)->isEnabled());
    bar->Command(3202)->trigger();
    EXPECT_FALSE(bar->Command(3200)->isChecked()) << "one view mode at a time";
    EXPECT_TRUE(bar->Command(3202)->isChecked());

    // QDialog closes on Escape by default. The result 0 equals QDialog::Rejected, so it is the
    // visibility check that proves the dialog stayed open.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_FALSE(area_->ModeOn(2));
    EXPECT_FALSE(bar->Command(3202)->isChecked());
    EXPECT_FALSE(bar->Command(3110)->isEnabled());

    // Also from the heading's edit, and with no tool on.
    bar->Command(3203)->trigger();
    auto* heading = control<QLineEdit>(dialog.get(), 1050);
    heading->setFocus();
    // Sent to the edit, not to the dialog. The first Escape switches mode 3 off; the second finds
    // no tool on and must still not close the dialog.
    QTest::keyClick(heading, Qt::Key_Escape);
    QTest::keyClick(heading, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(area_->ModeOn(3));
    EXPECT_FALSE(bar->Command(3203)->isChecked());
}

TEST_F(ViewDialogUi, ToolBarFollowsTheDrawingsFlags) {
    auto dialog = open();
    CDlgToolBar* bar = dialog->ToolBar();
    EXPECT_FALSE(bar->Command(3100)->isChecked());
    bar->Command(3100)->trigger();
    EXPECT_EQ(drawing.gridOn, 1);
    EXPECT_TRUE(bar->Command(3100)->isChecked());
    // One trigger takes the flag to 0, so the labels were on when the dialog opened.
    bar->Command(3108)->trigger();
    EXPECT_EQ(drawing.screenLabels, 0);
    EXPECT_FALSE(bar->Command(3108)->isChecked());
    // Opening has already fitted once, so the test compares with the count taken just before the
    // command.
    const int fits = area_->fits;
    bar->Command(3103)->trigger();
    EXPECT_EQ(area_->fits, fits + 1);
}

TEST_F(ViewDialogUi, ResizingKeepsTheBottomControlsAnchored) {
    auto dialog = open();
    const std::vector<QWidget*>& bottom = dialog->BottomControls();
    // The nine controls that the opening test looks up by id, and the help button as the tenth.
    ASSERT_EQ(bottom.size(), 10u) << "with the help button";
    std::vector<QRect> before;
    for (QWidget* w : bottom) before.push_back(w->geometry());
    QWidget* area = dialog->findChild<QWidget*>("1200");
    ASSERT_NE(area, nullptr);
    const QRect areaBefore = area->geometry();
    // Every control lies below the area.
    for (const QRect& r : before) EXPECT_GE(r.top(), areaBefore.bottom());

    // Different amounts for width and height, so that a mix-up of the two directions would show.
    dialog->resize(dialog->width() + 150, dialog->height() + 100);
    QApplication::processEvents();
    for (size_t i = 0; i < bottom.size(); ++i) {
        // Moved by the full growth with its size unchanged, each control keeps its distance from
        // the right and bottom edges; the area alone takes up the extra space.
        EXPECT_EQ(bottom[i]->geometry(), before[i].translated(150, 100))
            << bottom[i]->objectName().toStdString();
    }
    EXPECT_EQ(area->width(), areaBefore.width() + 150);
    EXPECT_EQ(area->height(), areaBefore.height() + 100);
    EXPECT_TRUE(dialog->grab().save(test::shot_path("view_dialog_wider.png")));
}

TEST_F(ViewDialogUi, AScaleChoiceRescalesAndOKKeepsItForTheNextView) {
    drawing.views[0].position.Set(1.5, -2, 0);
    auto dialog = open();
    auto* scales = control<QComboBox>(dialog.get(), 1151);
    const double width = drawing.views[0].extentWidth;
    // Setting the index in code does not emit activated(), which Qt sends for a user's choice, so
    // the test emits it itself.
    scales->setCurrentIndex(4);
    Q_EMIT scales->activated(4);  // "50"
    // Entry "50" stands for 100 / 50 = 2, twice the scale the view opened with. Position and
    // extent on the sheet double with it: 1.5 becomes 3 and -2 becomes -4.
    EXPECT_EQ(drawing.views[0].scale, 2.0);
    EXPECT_DOUBLE_EQ(drawing.views[0].position.x, 3.0);
    EXPECT_DOUBLE_EQ(drawing.views[0].position.y, -4.0);
    EXPECT_DOUBLE_EQ(drawing.views[0].extentWidth, 2 * width);
    EXPECT_DOUBLE_EQ(drawing.originX, 3.0);

    scales->setCurrentIndex(6);
    Q_EMIT scales->activated(6);  // "20"
    // The field is not left before OK is clicked, so OK itself must take over the text.
    control<QLineEdit>(dialog.get(), 1050)->setText("Rahmen Achse A");
    control<QPushButton>(dialog.get(), 1)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(drawing.views[0].scale, 5.0);
    EXPECT_STREQ(drawing.views[0].heading.text, "Rahmen Achse A");
    CDrawingView next;
    next.Init(&drawing);
    EXPECT_EQ(next.scale, 5.0) << "the next new view starts at 1:20";
}

TEST_F(ViewDialogUi, ADirectionResetsThePointAndTheHeadingIsTakenOnLeavingIt) {
    drawing.views[0].position.Set(4, 4, 0);
    auto dialog = open();
    auto* direction = control<QComboBox>(dialog.get(), 1150);
    // Entry 1 is the x axis seen mirrored: axis 0 with mirror 1. The position (4, 4, 0) set above
    // must fall back to the origin.
    direction->setCurrentIndex(1);
    Q_EMIT direction->activated(1);
    EXPECT_EQ(drawing.views[0].axis, 0);
    EXPECT_EQ(drawing.views[0].mirror, 1);
    EXPECT_EQ(drawing.views[0].position, CPoint3D(0, 0, 0));

    auto* heading = control<QLineEdit>(dialog.get(), 1050);
    // The edit needs the focus first; otherwise moving it to the scale list would not count as
    // leaving the field.
    heading->setFocus();
    heading->setText("Giebel");
    // Read after the text is set and just before the focus moves, so that the one further redraw
    // belongs to leaving the field.
    const int redraws = area_->redraws;
    control<QComboBox>(dialog.get(), 1151)->setFocus();
    EXPECT_STREQ(drawing.views[0].heading.text, "Giebel");
    EXPECT_EQ(area_->redraws, redraws + 1);
}

// The heading typed with the keys is stored as Windows-1252 bytes when the field is left; a
// character Windows-1252 lacks is named in a box, and the field and the view keep the heading.
struct TypedHeading {
    const char* name;
    const char* typed;    // UTF-8
    const char* stored;   // the view's heading bytes afterwards
    const char* refused;  // the character the box names; nullptr: no box
};

// GoogleTest finds this by argument type and prints the row's name; otherwise it would show the
// raw bytes of the struct.
void PrintTo(const TypedHeading& row, std::ostream* os) {
    *os << row.name;
}

class ViewHeadings : public ViewDialogUi, public ::testing::WithParamInterface<TypedHeading> {};

TEST_P(ViewHeadings, AreStoredAsTheirBytesOrRefusedByName) {
    const TypedHeading& c = GetParam();
    test::RecordingMessages messages;
    // Byte FC is ü in Windows-1252, so the field must open with the decoded name, not with the raw
    // byte.
    std::strcpy(drawing.views[0].heading.text, "Gr\xFCn");
    auto dialog = open();
    auto* heading = control<QLineEdit>(dialog.get(), 1050);
    EXPECT_EQ(heading->text(), QString::fromUtf8("Grün"));
    heading->setFocus();
    // With everything selected, the first key typed replaces the old heading instead of adding to
    // it.
    heading->selectAll();
    test::type_text(heading, QString::fromUtf8(c.typed));
    control<QComboBox>(dialog.get(), 1151)->setFocus();
    QApplication::processEvents();
    EXPECT_STREQ(drawing.views[0].heading.text, c.stored);
    // A null `refused` means that no message box may have appeared.
    test::expect_refusal(messages, c.refused);
    if (c.refused) {
        EXPECT_EQ(heading->text(), QString::fromUtf8("Grün"));  // the field shows the stored name again
    }
}

// "S\xFC" and "d" are separate literals because d is a hex digit and would be read as part of the
// escape. The full field types 33 letters into an edit limited to 32, so the last ö is dropped and
// 32 bytes are stored.
INSTANTIATE_TEST_SUITE_P(
    Typed, ViewHeadings,
    ::testing::Values(TypedHeading{"euro_and_umlaut", "Achse Süd €",
                                   "Achse S\xFC"
                                   "d \x80",
                                   nullptr},
                      TypedHeading{"full_field", "ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäö",
                                   "\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xC4\xD6\xDC\xE4\xF6\xFC"
                                   "\xDF\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xC4\xD6\xDC\xE4\xF6"
                                   "\xFC\xDF\xC4\xD6\xDC\xE4",
                                   nullptr},
                      TypedHeading{"greek_letter", "Achse α", "Gr\xFCn", "α"}),
    [](const auto& p) { return std::string(p.param.name); });

// OK with a refused character in the field keeps the dialog open and the heading as it was.
TEST_F(ViewDialogUi, OKWithACharacterTheHeadingCannotHoldKeepsTheDialog) {
    test::RecordingMessages messages;
    auto dialog = open();
    auto* heading = control<QLineEdit>(dialog.get(), 1050);
    heading->setText(QString::fromUtf8("Schnitt ⌀ 20"));
    control<QPushButton>(dialog.get(), 1)->click();
    // Exactly one box: the character is refused once for the click. ASSERT also keeps the index
    // below from reading an empty list.
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_NE(messages.boxes[0].text.find("\"⌀\""), std::string::npos) << messages.boxes[0].text;
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_STREQ(drawing.views[0].heading.text, "Rahmen");
    EXPECT_EQ(heading->text(), "Rahmen");
}

TEST_F(ViewDialogUi, TheLayoutButtonOpensTheSheetOverViewZero) {
    auto dialog = open();
    // Away from the heading, whose losing the focus redraws as well.
    control<QComboBox>(dialog.get(), 1151)->setFocus();
    const int redraws = area_->redraws;
    // Set up before the click on the Layout button further down, which returns after the sheet has
    // been closed by its own OK. The dialog is passed as `outer` so that it is not taken for the
    // sheet.
    when_view_modal<CDwoPs1>(
        [](CDwoPs1* sheet) {
            sheet->Tabs()->setCurrentIndex(1);
            sheet->Page(1)->findChild<QLineEdit*>("1052")->setText("3.75");
            sheet->findChild<QPushButton*>("1")->click();
        },
        dialog.get());
    control<QPushButton>(dialog.get(), 1000)->click();
    // An exact comparison is fine because 3.75 has an exact binary value.
    EXPECT_EQ(drawing.views[0].dims.chainGap, 3.75);
    EXPECT_EQ(area_->redraws, redraws + 1);
}

TEST_F(ViewDialogUi, ReopensWhereItWasClosed) {
    {
        // The inner scope destroys the dialog, and the placement must be stored by the time it
        // ends.
        auto dialog = open();
        dialog->setGeometry(120, 90, 760, 540);
        QApplication::processEvents();
    }
    const std::optional<std::string> stored = GetProfileString("Settings", "CopyWndPos");
    ASSERT_TRUE(stored.has_value());
    // The last four numbers are left, top, right and bottom, with right = 120 + 760 = 880 and
    // bottom = 90 + 540 = 630.
    EXPECT_EQ(*stored, "0,1,-1,-1,-1,-1,120,90,880,630");
    auto again = open();
    EXPECT_EQ(again->geometry(), QRect(120, 90, 760, 540));

    // A placement beyond every screen comes back onto one.
    again.reset();
    // Written after the earlier dialog is gone, as closing that one stores its own placement and
    // would overwrite this. The rectangle is 700 by 500, and that size must survive the move onto
    // the screen.
    ASSERT_TRUE(
        WriteProfileString("Settings", "CopyWndPos", "0,1,-1,-1,-1,-1,9000,9000,9700,9500"));
    auto lost = open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(lost->geometry())) << lost->x() << "," << lost->y();
    EXPECT_EQ(lost->size(), QSize(700, 500));
}

TEST(DlgToolBar, TakesTheStatesOfItsParentsHandlersOnlyWhenShown) {
    QWidget parent;
    auto* bar = new CDlgToolBar(&parent);
    QAction* known = bar->AddCommand(1, QIcon(), "a", true);
    QAction* unknown = bar->AddCommand(2, QIcon(), "b", true);
    // Command 1 gets a state, enabled and checked; for any other id the empty optional means that
    // nobody handles it.
    bar->SetStateQuery([](int id) -> std::optional<CommandUiState> {
        if (id == 1) return CommandUiState{true, true};
        return std::nullopt;
    });
    // The parent has not been shown yet, so the bar is hidden and the call must change neither
    // action.
    bar->OnIdleUpdateCmdUI(true);
    EXPECT_FALSE(known->isChecked()) << "a hidden bar is left alone";
    EXPECT_TRUE(unknown->isEnabled());
    parent.show();
    QApplication::processEvents();
    bar->OnIdleUpdateCmdUI(true);
    EXPECT_TRUE(known->isChecked());
    EXPECT_FALSE(unknown->isEnabled()) << "no handler: disabled";
    // Enabled again by hand, because the call above disabled it. With false as the argument, a
    // command without a handler stays as it is.
    unknown->setEnabled(true);
    bar->OnIdleUpdateCmdUI(false);
    EXPECT_TRUE(unknown->isEnabled());
}

// The "&Hilfe" button of every dialog of the windows, and F1 in it, say that no help is
// installed, as F1 in the main window does; the button's text is shown whole.
TEST_F(ViewDialogUi, EveryDialogsHelpButtonAndF1SayThatNoHelpIsInstalled) {
    test::RecordingMessages messages;
    // The colours and `form` are handed to dialogs made below, so they are declared here to
    // outlive them.
    ScreenColours colours{};
    int16_t form = 0;
    // Each row holds a function rather than a dialog, so that a dialog is built when its turn
    // comes and is gone before the next one.
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        const char* buttonText;
    } rows[] = {
        {"view dialog 401", [&] { return std::unique_ptr<QDialog>(open().release()); }, "&Hilfe"},
        {"colour dialog 402",
         [&] { return std::unique_ptr<QDialog>(new CColourDlg(nullptr, colours)); }, "&Hilfe"},
        {"defaults dialog 403", [&] { return std::unique_ptr<QDialog>(new CDefaultsDlg(nullptr)); },
         "Hilfe"},
        {"point dialog",
         [&] {
             return std::unique_ptr<QDialog>(
                 new CPointDlg(nullptr, CPoint3D(1, 2, 0), CPoint3D(3, 2, 0), &form));
         },
         "&Hilfe"},
    };
    for (const auto& r : rows) {
        std::unique_ptr<QDialog> dialog = r.make();
        dialog->show();
        QApplication::processEvents();
        auto* help = dialog->findChild<QPushButton*>("57670");
        ASSERT_NE(help, nullptr) << r.name;
        EXPECT_EQ(help->text().toStdString(), r.buttonText) << r.name;
        EXPECT_TRUE(help->isEnabled()) << r.name;
        EXPECT_TRUE(help->isVisible()) << r.name;
        // The & marks the shortcut letter and is not drawn, so it is taken out before measuring.
        EXPECT_GE(help->width(), help->fontMetrics().horizontalAdvance(help->text().remove('&')))
            << r.name;
        messages.boxes.clear();
        QTest::mouseClick(help, Qt::LeftButton);
        ASSERT_EQ(messages.boxes.size(), 1u) << r.name;
        EXPECT_EQ(messages.boxes[0].kind, BoxKind::warning) << r.name;
        EXPECT_EQ(messages.boxes[0].text, MissingHelpText()) << r.name;
        // Checks the wording itself, since the comparison above would also hold if the shared text
        // were wrong.
        EXPECT_NE(messages.boxes[0].text.find("keine Hilfe installiert"), std::string::npos);
        EXPECT_TRUE(dialog->isVisible()) << r.name << " stays open";
        // Emptied again so that the box counted next can only come from F1, which is sent to the
        // dialog and not to the button.
        messages.boxes.clear();
        dialog->activateWindow();
        QTest::keyClick(dialog.get(), Qt::Key_F1);
        ASSERT_EQ(messages.boxes.size(), 1u) << r.name << ": F1";
        EXPECT_EQ(messages.boxes[0].text, MissingHelpText()) << r.name;
    }
}

}  // namespace
}  // namespace rumo
