// The three panes under the offscreen platform, driven as a user drives them: the view list's
// title, heads, rows and column widths (against the hand rule and the texts' widths), its title
// colours and arrow buttons read back as pixels, selections by mouse (never the base view's row),
// the view dialog opened from the list and by command 3107, a new view made from a group, Delete
// and Escape relayed, the overview's marks in the mark colour, the drawing file read on the first
// run only, and the output command closing only when every stage succeeded.
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "drawing/draw_messages.h"
#include "drawing/drawing_file.h"
#include "drawing/edit_area.h"
#include "drawing/ui/area_painter.h"
#include "drawing/ui/draw_area.h"
#include "drawing/ui/edit_area.h"
#include "drawing/ui/view_dialog.h"
#include "drawing/undo.h"
#include "drawing/view_panes.h"
#include "platform/cad/dxf_device.h"
#include "platform/text/cp1252.h"
#include "tests/drawing/geometry_struct_io.h"
#include "tests/drawing/panes_fixture.h"
#include "tests/support/shot_folder.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// Adds helpers to the shared panes fixture. In the list, row 0 is the title and row 1 the heads,
// so the view at index i of the drawing stands in row i + 2: the base view in row 2, the front in
// 3, the side in 4. The tests use rows and view indices side by side on that footing.
class PanesUi : public ::testing::Test, public test::PanesFixture {
  protected:
    // Two views besides the base view: the front (members 0, 4) and the side (member 1).
    void two_views() {
        CDrawingView front = test::sample_view(drawing(), {0, 4}, 30);
        std::strcpy(front.heading.text, "Vorne");
        drawing().AddView(front);
        CDrawingView side = test::sample_view(drawing(), {1}, 45);
        std::strcpy(side.heading.text, "Seite");
        drawing().AddView(side);
        // The views were added straight to the drawing, so the other panes have to be told before
        // a test looks at the list or the overview.
        first->UpdateOtherPanes();
    }
    // visualItemRect answers in viewport coordinates, which is why the mouse events below go to
    // the viewport and not to the list itself.
    QPoint cell(int row, int column) {
        return list->visualItemRect(list->item(row, column)).center();
    }
    // The default column is the heading, where a click selects. Column 2 holds the arrow, where a
    // click opens the view dialog instead.
    void click_row(int row, Qt::KeyboardModifiers mods = Qt::NoModifier, int column = 1) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, cell(row, column));
        QApplication::processEvents();
    }
    std::set<int> selected_rows() {
        // The selection model reports one index per cell; the set folds the cells of a row into
        // one entry.
        std::set<int> rows;
        for (const QModelIndex& i : list->selectionModel()->selectedIndexes()) rows.insert(i.row());
        return rows;
    }
    // Returns member numbers, not positions in the array. The overview draws its members in a
    // single view, so marks from several views come together here: front {0, 4} and side {1} give
    // {0, 1, 4}.
    std::set<int> overview_marks() {
        std::set<int> marked;
        for (const CViewMember& m : overview->Overview().views[0].members)
            if (m.mark) marked.insert(m.member);
        return marked;
    }
    // Counts exact matches only. Pixels blended by smoothing do not count, so callers that expect
    // a colour ask for a lower bound and not for a fixed number.
    static int count_colour(const QImage& image, QColor colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
        return n;
    }
};

TEST_F(PanesUi, ListShowsTheTitleTheHeadsAndARowPerView) {
    two_views();
    // Title, heads and three views make five rows. A wrong count ends the test here, because
    // item() gives null for a cell outside the table and the lines below dereference it.
    ASSERT_EQ(list->rowCount(), 5);
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->item(0, 0)->text(), "Ansichten");
    // The title is one cell stretched over all three columns.
    EXPECT_EQ(list->columnSpan(0, 0), 3);
    EXPECT_EQ(list->item(1, 0)->text(), " ");
    EXPECT_EQ(list->item(1, 1)->text(), "Bezeichnung");
    EXPECT_EQ(list->item(1, 2)->text(), "P");
    const char* headings[] = {"Draufsicht", "Vorne", "Seite"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->item(i + 2, 0)->text(), QString::number(i + 1));
        EXPECT_EQ(list->item(i + 2, 1)->text(), headings[i]);
        EXPECT_EQ(list->item(i + 2, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
        // The arrow cell carries its picture's name as user data, so it is read by role and not as
        // the cell's text.
        EXPECT_EQ(list->item(i + 2, 2)->data(Qt::UserRole).toString(), "#BMP(250)");
    }
    // The heads and headings are readable in their columns.
    const QFontMetrics fm = list->fontMetrics();
    EXPECT_LT(fm.horizontalAdvance("Bezeichnung"), list->columnWidth(1));
    EXPECT_LT(fm.horizontalAdvance("Draufsicht"), list->columnWidth(1));
    EXPECT_LE(fm.horizontalAdvance("1"), list->columnWidth(0));

    // The clipboard commands are refused.
    QApplication::clipboard()->setText("vorher");
    list->setFocus();
    // Qt's item views answer Ctrl+C by copying the current cell's text. With "Vorne" current, a
    // copy that got through would replace "vorher" on the clipboard.
    list->setCurrentCell(3, 1);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "vorher");
}

TEST_F(PanesUi, ColumnWidthsFillTheUsableWidthWithTwoHundredPixelsAtLeast) {
    const int sb = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    struct Row {
        int window;
        // The usable width is the window less the scroll bar and one pixel, but at least 200. The
        // outer columns get a tenth, the middle one eight tenths, rounded down, and the last takes
        // the rest: 333 gives 33 and 266, leaving 34. A window of 150 is below the minimum and is
        // laid out as 200: 20, 160, 20.
        int widths[3];
    } rows[] = {{333 + sb + 1, {33, 266, 34}}, {150, {20, 160, 20}}, {sb + 1 + 500, {50, 400, 50}}};
    for (const Row& r : rows) {
        list->resize(r.window, 200);
        QApplication::processEvents();
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(list->columnWidth(c), r.widths[c])
                << "window " << r.window << " column " << c;
    }
    // With room enough the three columns end inside the viewport.
    list->resize(333 + sb + 1, 200);
    QApplication::processEvents();
    EXPECT_LE(list->columnViewportPosition(2) + list->columnWidth(2), list->viewport()->width());
}

TEST_F(PanesUi, TitleRowTakesTheCaptionColoursOfTheFocusAndRowsShowArrowButtons) {
    two_views();
    const QRect title = list->visualItemRect(list->item(0, 0));
    const auto title_pixel = [&] {
        // Each call grabs the list anew, so it sees the colours set just before. The point lies
        // close to the title's corner to hit background and not lettering, and rgb() compares
        // plain 8-bit values.
        return list->grab().toImage().pixelColor(title.left() + 3, title.top() + 2).rgb();
    };
    // The colours are switched directly, so the result does not hang on which window really has
    // the focus.
    list->SetTitleColours(false);
    EXPECT_EQ(title_pixel(), list->palette().color(QPalette::Active, QPalette::Mid).rgb());
    list->SetTitleColours(true);
    EXPECT_EQ(title_pixel(), list->palette().color(QPalette::Active, QPalette::Highlight).rgb());

    // Every view row's arrow cell holds dark arrow pixels; the heads' "P" cell holds text only.
    const QImage image = list->grab().toImage();
    for (int row = 2; row < 5; ++row) {
        const QRect r = list->visualItemRect(list->item(row, 2));
        int dark = 0;
        // QRect's bottom() and right() are the last pixels inside the rectangle, hence the
        // inclusive bounds.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) dark += image.pixelColor(x, y).value() < 60;
        EXPECT_GT(dark, 4) << "row " << row;
    }
    image.save(test::shot_path("rumoze_view_list.png"));
}

TEST_F(PanesUi, BaseViewRowIsNeverSelectedOtherRowsMarkTheirViews) {
    two_views();
    click_row(2);
    // Neither the list's selection nor the view's own mark may react to the base view's row.
    EXPECT_TRUE(selected_rows().empty());
    EXPECT_EQ(drawing().views[0].marked, 0);

    click_row(3);
    EXPECT_EQ(selected_rows(), (std::set<int>{3}));
    EXPECT_EQ(drawing().views[1].marked, 1);
    EXPECT_EQ(drawing().views[2].marked, 0);
    // Marks that come from a view yield this general heading; marks from a group yield the group's
    // name, as the new view test shows.
    EXPECT_EQ(first->HeadingProposal(), "Unbenannt");
    EXPECT_EQ(overview_marks(), (std::set<int>{0, 4}));

    // Ctrl adds the side view to the selection, so the overview's marks become the union of both
    // views' members.
    click_row(4, Qt::ControlModifier);
    EXPECT_EQ(selected_rows(), (std::set<int>{3, 4}));
    EXPECT_EQ(drawing().views[2].marked, 1);
    EXPECT_EQ(overview_marks(), (std::set<int>{0, 1, 4}));
    EXPECT_EQ(first->Area().Logic().markedViews, 2);

    // A drag from the base view's row is refused as a whole.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell(2, 1));
    // Built by hand so that the event carries the left button as held down, which is what makes
    // the movement a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(cell(4, 1)),
                     QPointF(list->viewport()->mapToGlobal(cell(4, 1))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell(4, 1));
    QApplication::processEvents();
    // The selection from the Ctrl click stands: the drag neither cleared it nor extended it.
    EXPECT_EQ(selected_rows(), (std::set<int>{3, 4}));
    EXPECT_EQ(drawing().views[1].marked + drawing().views[2].marked, 2);
}

TEST_F(PanesUi, ArrowOfTheBaseRowOpensTheDialogForTheBaseViewAndKeepsItsMarks) {
    two_views();
    // Set beforehand to show that the dialog leaves the base view's marks alone, whereas a changed
    // ordinary view loses its mark.
    drawing().views[0].members[1].mark = 1;
    int dialogs = 0;
    // Starts as true so that the check for false fails if the hook never looked at the box.
    bool directionEnabled = true;
    // The hook stands in for running the dialog modally. It sets the fields, accepts and returns
    // the outcome itself, so the test does not block.
    list->runViewDialog = [&](CViewDlg& dialog) {
        ++dialogs;
        directionEnabled = dialog.findChild<QComboBox*>("1150")->isEnabled();
        dialog.OnScaleChanged(7);  // 1:10
        dialog.accept();
        return true;
    };
    const int levels = drawing().GetUndoLevel(0);
    const CPoint3D position = drawing().views[0].position;
    click_row(2, Qt::NoModifier, 2);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(directionEnabled);
    EXPECT_EQ(drawing().views[0].scale, 10.0);
    EXPECT_TRUE(drawing().views[0].position == position);
    EXPECT_EQ(drawing().views[0].members[1].mark, 1);
    // One accepted dialog adds exactly one undo step.
    EXPECT_EQ(drawing().GetUndoLevel(0), levels + 1);
    EXPECT_EQ(drawing().GetUndoActionType(0), UNDO_CHANGE);

    // Return on the arrow cell of a view row opens the dialog once, when the key is released.
    list->setFocus();
    list->setCurrentCell(4, 2);
    QTest::keyPress(list, Qt::Key_Return);
    // The press alone must not open it; the count moves from 1 to 2 with the release.
    EXPECT_EQ(dialogs, 1);
    QTest::keyRelease(list, Qt::Key_Return);
    EXPECT_EQ(dialogs, 2);
}

TEST_F(PanesUi, ChangeCommandClearsTheViewsMarksAndLeavesItWhereItWas) {
    two_views();
    // A click on the side view marks it, as the user does in the area.
    EditAreaLogic& area = first->Area().Logic();
    CPoint3D lo, hi;
    ASSERT_EQ(drawing().GetViewRect(2, lo, hi), 1);
    const CPoint3D middle = (lo + hi) * 0.5;
    // The same point twice is a pick rectangle without extent, as a plain click gives. The pick
    // comes first, and CommitMarks then applies it to the drawing.
    ASSERT_EQ(area.PickMarks(middle, middle, 0), 1);
    area.CommitMarks(1);
    // The number is one above the index: 3 means views[2], which the list shows in row 4.
    ASSERT_EQ(area.lastMarkedView, 3);
    ASSERT_EQ(drawing().views[2].marked, 1);
    EXPECT_EQ(selected_rows(), (std::set<int>{4}));

    QString heading;
    first->runViewDialog = [&](CViewDlg& dialog) {
        heading = dialog.findChild<QLineEdit*>("1050")->text();
        dialog.accept();
        return true;
    };
    const CPoint3D position = drawing().views[2].position;
    ASSERT_TRUE(first->OnCommand(3107));
    // The heading proves that the command took the marked view, not the base view.
    EXPECT_EQ(heading, "Seite");
    EXPECT_EQ(drawing().views[2].marked, 0);
    EXPECT_TRUE(drawing().views[2].position == position);
    EXPECT_EQ(area.markedViews, 0);
    EXPECT_TRUE(selected_rows().empty());
}

TEST_F(PanesUi, NewViewFromAGroupIsNamedAfterItAndPlacedWithTheMouse) {
    bar->OnGroupSelected(0);
    EXPECT_EQ(first->HeadingProposal(), "Dach");
    EXPECT_EQ(first->Area().Logic().markedMembers, 2);

    QString heading;
    int direction = -2;
    // Captured by reference, so the same hook cancels the first run and accepts the second.
    bool accept = false;
    first->runViewDialog = [&](CViewDlg& dialog) {
        heading = dialog.findChild<QLineEdit*>("1050")->text();
        direction = dialog.DirectionIndex();
        if (accept) dialog.accept();
        return accept;
    };
    // Cancelled: the mode ends and nothing is added.
    ASSERT_TRUE(first->OnCommand(3204));
    EXPECT_EQ(heading, "Dach");
    EXPECT_EQ(direction, 2);  // members along x: the x-z plane
    EXPECT_EQ(first->Area().Logic().modes[AREA_MODE_NEW_VIEW], 0);
    EXPECT_EQ(drawing().GetViewCount(), 1);

    accept = true;
    ASSERT_TRUE(first->OnCommand(3204));
    EditAreaLogic& area = first->Area().Logic();
    ASSERT_EQ(area.modes[AREA_MODE_NEW_VIEW], 1);
    // Until it is placed, the new view waits in the template drawing and the real drawing still
    // has its base view alone.
    ASSERT_EQ(first->TemplateDrawing().GetViewCount(), 1);
    EXPECT_EQ(first->TemplateDrawing().views[0].GetMemberCount(), 2);
    // The click places it; the list gets its row.
    const AreaRect r = first->Area().Control().ScreenRect();
    // The click goes directly to the area's logic, at the middle of its screen rectangle. It moves
    // the view into the drawing, records the step and ends the mode.
    area.OnLButtonDown(AREA_MK_LBUTTON, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 1);
    ASSERT_EQ(drawing().GetViewCount(), 2);
    EXPECT_EQ(drawing().GetUndoActionType(0), UNDO_NEW);
    EXPECT_EQ(area.modes[AREA_MODE_NEW_VIEW], 0);
    ASSERT_EQ(list->rowCount(), 4);
    EXPECT_EQ(list->item(3, 1)->text(), "Dach");
}

TEST_F(PanesUi, DeleteKeyDeletesTheMarkedViewsAsOneStepEscapeEndsTheTools) {
    two_views();
    click_row(3);
    click_row(4, Qt::ControlModifier);
    ASSERT_EQ(first->Area().Logic().markedViews, 2);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_TRUE(first->RelayKey(del));
    // Both marked views go and the base view stays.
    EXPECT_EQ(drawing().GetViewCount(), 1);
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(drawing().GetUndoActionType(0), UNDO_DELETE);
    // A single undo brings the count from 1 back to 3, which shows that the two deletions share
    // one step.
    ASSERT_EQ(drawing().UndoRedo(0), 1);
    EXPECT_EQ(drawing().GetViewCount(), 3);
    // Nothing marked: Delete is not taken.
    first->Area().Logic().markedViews = 0;
    // The false result tells the caller that the key was not used.
    EXPECT_FALSE(first->RelayKey(del));

    ASSERT_TRUE(first->OnCommand(3202));
    ASSERT_EQ(first->Area().Logic().modes[AREA_MODE_PAN], 1);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(first->RelayKey(esc));
    EXPECT_EQ(first->Area().Logic().modes[AREA_MODE_PAN], 0);
}

TEST_F(PanesUi, OverviewShowsWhatIsMarkedInTheMarkColour) {
    two_views();
    overview->Redraw();
    QApplication::processEvents();
    const QColor marked = AreaQColor(kAreaDefaultColours[AREA_COL_MARKED]);
    const QColor members = AreaQColor(kAreaDefaultColours[AREA_COL_MEMBERS]);
    const QImage before = overview->Area().grab().toImage();
    // The zero beforehand shows that nothing else in the overview uses the mark colour, so the
    // pixels counted later come from the selection.
    EXPECT_EQ(count_colour(before, marked), 0);
    EXPECT_GT(count_colour(before, members), 0);
    click_row(4);  // the side view: member 1
    QApplication::processEvents();
    const QImage after = overview->Area().grab().toImage();
    EXPECT_GT(count_colour(after, marked), 20);
    after.save(test::shot_path("rumoze_overview.png"));
}

TEST_F(PanesUi, DrawingFileIsReadOnTheFirstRunOnlyNewDocumentStartsAfresh) {
    two_views();
    ASSERT_EQ(WriteDwoFile(g_dwoPath.string(), &drawing()), 1);
    // Puts the program back into its state before the first layout. OnInitialUpdate reads the file
    // while this flag is set and clears it.
    g_firstLayout = true;
    first->OnInitialUpdate();
    EXPECT_EQ(drawing().GetViewCount(), 3);
    EXPECT_EQ(list->rowCount(), 5);
    EXPECT_FALSE(g_firstLayout);
    EXPECT_EQ(bar->Edit(2100)->text(), "1.000");
    first->OnInitialUpdate();  // "&Neu"
    // The file with three views is still on disk, but with the flag cleared it is not read: the
    // base view alone remains, in a list of three rows.
    EXPECT_EQ(drawing().GetViewCount(), 1);
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(first->HeadingProposal(), "");
}

TEST_F(PanesUi, OutputClosesOnlyWhenEveryStageSucceeded) {
    // The factory has to be in place before Connect. The DXF device gets a simple rule for text
    // widths, so no fonts are needed: five letters of height 2 at width factor 1 measure 0.5 * 2 *
    // 5 = 5.
    g_cad.SetDeviceFactory([] {
        auto d = std::make_unique<CDxfDevice>();
        d->SetMeasure([](const std::string& text, double h, const std::string&, double wf) {
            return 0.5 * h * static_cast<double>(text.size()) * wf;
        });
        // Returning the base pointer explicitly fixes the lambda's return type to the one the
        // factory needs.
        return std::unique_ptr<CCadDevice>(std::move(d));
    });
    ASSERT_TRUE(g_cad.Connect());
    two_views();
    QSignalSpy closing(first, &CDwoView1::closeRequested);
    EXPECT_TRUE(first->RunOutput());
    EXPECT_EQ(closing.count(), 1);
    EXPECT_TRUE(fs::exists(dir / "Halle.dxf"));
    EXPECT_TRUE(fs::exists(g_dwoPath));
    EXPECT_TRUE(messages.boxes.empty());

    // The folder does not exist, so writing the drawing file fails while the CAD stage can still
    // succeed.
    g_dwoPath = dir / "missing" / "Halle.dwo";
    EXPECT_FALSE(first->RunOutput());
    // Still the one request from the successful run.
    EXPECT_EQ(closing.count(), 1);
    ASSERT_EQ(messages.boxes.size(), 2u);
    const std::string& text = messages.boxes.back().text;
    EXPECT_NE(text.find(DrawString(MSG_OUTPUT_DWO, g_dwoPath.string())), std::string::npos) << text;
    EXPECT_NE(text.find("Die CAD-Zeichnung"), std::string::npos) << text;
    EXPECT_NE(text.find("Das Programm bleibt geöffnet."), std::string::npos) << text;

    // A drawing file read incompletely, and "Nein" to replacing it: the CAD drawing is written,
    // the program stays open, and the warning says so instead of an output that did not finish.
    g_dwoPath = dir / "Halle.dwo";
    std::string cut = test::slurp_bytes(g_dwoPath.string());
    // Four bytes short, the file still reads with result 1, but the drawing then counts as
    // incompletely read, and output asks before replacing the file.
    cut.resize(cut.size() - 4);
    test::spill_bytes(g_dwoPath.string(), cut);
    ASSERT_EQ(ReadDwoFile(g_dwoPath.string(), &drawing()), 1);
    // Removed so that its presence afterwards proves this run wrote it.
    fs::remove(dir / "Halle.dxf");
    messages.boxes.clear();
    // Answers the coming question with "Nein".
    messages.answer(0);
    EXPECT_FALSE(first->RunOutput());
    EXPECT_EQ(closing.count(), 1);
    ASSERT_EQ(messages.boxes.size(), 2u) << "the question, then the report";
    EXPECT_EQ(messages.boxes[1].kind, BoxKind::warning);
    EXPECT_TRUE(messages.boxes[1].text.starts_with(
        DrawString(MSG_OUTPUT_CAD_DONE, (dir / "Halle.dxf").string())))
        << messages.boxes[1].text;
    EXPECT_EQ(messages.boxes[1].text.find("nicht abgeschlossen"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "Halle.dxf"));
    // After "Nein" the shortened file must be byte for byte as it was.
    EXPECT_EQ(test::slurp_bytes(g_dwoPath.string()), cut);
    // The CAD connection is global, so it is closed and the factory dropped before other tests use
    // it.
    g_cad.Disconnect();
    g_cad.SetDeviceFactory({});
}

TEST_F(PanesUi, ScreenshotOfThePanesAndTheOptionBar) {
    two_views();
    click_row(3);
    // The group's members are marked after the view was selected, so the picture has marked
    // members in the editing area.
    bar->OnGroupSelected(0);
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();
    EXPECT_TRUE(shot.save(test::shot_path("rumoze_panes.png")));
    // The editing area shows the members: black member pixels and red marked ones.
    const QImage area = first->Area().Control().grab().toImage();
    EXPECT_GT(count_colour(area, AreaQColor(kAreaDefaultColours[AREA_COL_MARKED])), 20);
    EXPECT_GT(count_colour(area, AreaQColor(kAreaDefaultColours[AREA_COL_MEMBERS])), 20);
}

}  // namespace
}  // namespace rumo
