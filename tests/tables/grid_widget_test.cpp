// The grid widget offscreen, driven with keys and the mouse as a user drives it: Insert, copy and
// paste through the clipboard, Escape in an open editor inside a dialog, a heading double click,
// typing into numeric cells, the drop-down keys and GN_COMBOSEL, the row-header indicators read
// back from the picture, and pictures of filled grids for a person to look at.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tables/grid_model.h"
#include "tables/ui/grid_table_model.h"
#include "tables/ui/grid_widget.h"
#include "tables/ui/row_header.h"
#include "tests/support/shot_folder.h"
#include "tests/support/text_room.h"

namespace rumo::tables {
namespace {

// A real as std::to_string writes it, but in the "C" number format whatever the locale.
std::string widget_fixed6(double v) {
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6).ptr;
    return std::string(buffer, end);
}

// Columns: 1 number "%d", 2 value "%.3lf", 3 name (text, left), 4 drop-down list, 5 drop-down
// with an edit field, 6 plain drop-down.
void fill_kinds_grid(GridModel& g, int rows) {
    g.set_col_count(6);
    g.set_first_numbered_row(1);
    g.set_heading_height(35);
    g.set_col_width(0, 40);
    CellStyle number;
    number.control = IDS_CTRL_BRIX_EDIT;
    number.set_attribute(IDS_UA_FORMAT, "%d");
    g.set_col_style(1, 1, number);
    CellStyle value;
    value.control = IDS_CTRL_BRIX_EDIT;
    value.set_attribute(IDS_UA_FORMAT, "%.3lf");
    value.set_attribute(IDS_UA_EDIT_LOCK, "FALSE");
    g.set_col_style(2, 2, value);
    CellStyle name;
    name.control = IDS_CTRL_BRIX_TEXTEDIT;
    name.horizontal_alignment = 0;
    g.set_col_style(3, 3, name);
    CellStyle list;
    list.control = IDS_CTRL_BRIX_COMBOBOX;
    list.choice_list = "Knoten\nStab\nFläche";
    list.horizontal_alignment = 0;
    g.set_col_style(4, 4, list);
    CellStyle edit_combo = list;
    edit_combo.control = IDS_CTRL_BRIX_COMBOEDIT;
    edit_combo.choice_list = "L\na\nb";
    g.set_col_style(5, 5, edit_combo);
    CellStyle plain = edit_combo;
    plain.control = IDS_CTRL_PLAIN_COMBOBOX;
    g.set_col_style(6, 6, plain);
    const char* headings[] = {"", "Nr.", "Wert\n[m]", "Bezeichnung", "Art", "Bezug\nL,a,b", "frei"};
    for (int c = 1; c <= 6; ++c) g.set_value(0, c, headings[c]);
    for (int c = 1; c <= 6; ++c) g.set_col_width(c, 60);
    g.set_col_width(2, 90);
    g.set_col_width(3, 110);
    g.set_data_row_count(rows);
    const char* kinds[] = {"Knoten", "Stab", "Fläche"};
    for (int r = 1; r <= rows; ++r) {
        g.set_value(r, 1, std::to_string(r));
        g.set_value(r, 2, widget_fixed6(r * 1.25));
        g.set_value(r, 3, "Träger " + std::to_string(r));
        g.set_value(r, 4, kinds[(r - 1) % 3]);
        g.set_value(r, 5, "L");
        g.set_value(r, 6, "a");
    }
}

struct Shown {
    std::unique_ptr<QDialog> dialog;
    GridWidget* grid = nullptr;
};

Shown show_grid(GridModel& model, int width = 560, int height = 260) {
    Shown s;
    s.dialog = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(s.dialog.get());
    s.grid = new GridWidget(model, 1036, s.dialog.get());
    layout->addWidget(s.grid);
    s.dialog->resize(width, height);
    s.dialog->show();
    QApplication::setActiveWindow(s.dialog.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(s.dialog.get()));
    s.grid->setFocus();
    QApplication::processEvents();
    return s;
}

struct Codes {
    std::vector<int> codes;
    void attach(GridWidget* g) {
        QObject::connect(g, &GridWidget::notified, g, [this](int code) { codes.push_back(code); });
    }
    int count(int code) const {
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }
};

QWidget* focused() {
    return QApplication::focusWidget();
}

class GridWidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_grid_beep([this] { ++beeps; });
    }
    void TearDown() override { set_grid_beep({}); }
    int beeps = 0;
};

TEST_F(GridWidgetTest, InsertKeyAddsARowBelowTheCurrentOne) {
    GridModel model;
    fill_kinds_grid(model, 4);
    Shown s = show_grid(model);
    Codes codes;
    codes.attach(s.grid);
    ASSERT_TRUE(model.set_current_cell(2, 2));
    QTest::keyClick(s.grid, Qt::Key_Insert);
    EXPECT_EQ(model.data_row_count(), 5);
    EXPECT_EQ(model.value(3, 1), "");
    EXPECT_EQ(model.value(4, 1), "3");
    EXPECT_EQ(model.current(), (GridCell{3, 1}));
    EXPECT_EQ(s.grid->currentIndex().row(), 2);
    EXPECT_EQ(s.grid->currentIndex().column(), 0);
    EXPECT_EQ(codes.count(GN_APPEND), 1);
    EXPECT_EQ(s.grid->model()->rowCount(), 6);
    // At the limit the key does nothing but beep.
    ASSERT_TRUE(model.set_max_rows(6));
    QTest::keyClick(s.grid, Qt::Key_Insert);
    EXPECT_EQ(model.data_row_count(), 6);
    QTest::keyClick(s.grid, Qt::Key_Insert);
    EXPECT_EQ(model.data_row_count(), 6);
    EXPECT_TRUE(model.is_at_row_limit());
    EXPECT_EQ(s.grid->model()->rowCount(), 6);
    EXPECT_EQ(beeps, 1);
}

TEST_F(GridWidgetTest, CopyAndPasteRowsThroughTheClipboard) {
    GridModel model;
    fill_kinds_grid(model, 5);
    Shown s = show_grid(model);
    Codes codes;
    codes.attach(s.grid);
    // Row 2 selected through its row header, as a user marks a row.
    QHeaderView* side = s.grid->verticalHeader();
    const QPoint at(side->width() / 2, side->sectionViewportPosition(1) + side->sectionSize(1) / 2);
    QTest::mouseClick(side->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(model.selected_rows(), std::vector<int>{2});
    QTest::keyClick(s.grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "2\t2.500000\tTräger 2\tStab\tL\ta\n");
    EXPECT_EQ(codes.count(GN_COPY), 1);

    // A click into row 5 moves the current cell and clears the row selection.
    const QRect cell = s.grid->visualRect(s.grid->model()->index(4, 1));
    QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(model.current(), (GridCell{5, 2}));
    EXPECT_TRUE(model.selected_rows().empty());
    QTest::keyClick(s.grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(codes.count(GN_PASTE), 1);
    EXPECT_EQ(model.value(5, 1), "2");
    EXPECT_EQ(model.value(5, 3), "Träger 2");
    EXPECT_EQ(s.grid->model()->index(4, 1).data().toString(), "2.500");
    // Delete without a marked row removes nothing.
    QTest::keyClick(s.grid, Qt::Key_Delete);
    EXPECT_EQ(model.data_row_count(), 5);
    EXPECT_EQ(beeps, 1);
}

TEST_F(GridWidgetTest, EscapeCancelsTheEditAndKeepsTheDialog) {
    GridModel model;
    fill_kinds_grid(model, 3);
    Shown s = show_grid(model);
    ASSERT_TRUE(model.set_current_cell(1, 3));
    QTest::keyClick(s.grid, Qt::Key_X);
    ASSERT_TRUE(s.grid->editor_open());
    auto* edit = qobject_cast<QLineEdit*>(focused());
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "yz");
    EXPECT_EQ(edit->text(), "xyz");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(s.grid->editor_open());
    EXPECT_EQ(model.value(1, 3), "Träger 1");
    EXPECT_TRUE(s.dialog->isVisible());
    // A second Escape, on the grid itself, leaves the dialog open too.
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_TRUE(s.dialog->isVisible());
    EXPECT_EQ(s.dialog->result(), 0);
}

// Focus into the grid activates it; focus to another field of the page commits the open editor
// and deactivates it, in that order.
TEST_F(GridWidgetTest, FocusActivatesAndLeavingCommitsThenDeactivates) {
    GridModel model;
    fill_kinds_grid(model, 3);
    QDialog page;
    auto* layout = new QVBoxLayout(&page);
    auto* field = new QLineEdit(&page);
    layout->addWidget(field);
    auto* grid = new GridWidget(model, 1036, &page);
    layout->addWidget(grid);
    page.resize(560, 260);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    field->setFocus();
    Codes codes;
    codes.attach(grid);
    grid->setFocus();
    EXPECT_EQ(codes.codes, (std::vector<int>{GN_ROWMOVED, GN_CELLMOVED, GN_ACTIVATE}));
    EXPECT_EQ(model.current(), (GridCell{1, 1}));
    ASSERT_TRUE(model.set_current_cell(2, 3));
    codes.codes.clear();
    QTest::keyClick(grid, Qt::Key_W);
    ASSERT_TRUE(grid->editor_open());
    EXPECT_TRUE(codes.codes.empty());
    field->setFocus();
    EXPECT_EQ(model.value(2, 3), "w");
    ASSERT_FALSE(codes.codes.empty());
    EXPECT_EQ(codes.codes.back(), GN_DEACTIVATE);
    EXPECT_EQ(codes.count(GN_MODIFIED), 1);
    EXPECT_EQ(codes.count(GN_ACTIVATE), 0);
}

TEST_F(GridWidgetTest, HeadingDoubleClickSortsTheRows) {
    GridModel model;
    fill_kinds_grid(model, 4);
    const char* names[] = {"Zug", "Anker", "Mast", "Binder"};
    for (int r = 1; r <= 4; ++r) model.set_value(r, 3, names[r - 1]);
    model.set_sort_rows_on_dbl_clk(true);
    Shown s = show_grid(model);
    Codes codes;
    codes.attach(s.grid);
    QHeaderView* top = s.grid->horizontalHeader();
    const QPoint at(top->sectionViewportPosition(2) + top->sectionSize(2) / 2, top->height() / 2);
    QTest::mouseDClick(top->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    std::vector<std::string> shown;
    for (int r = 0; r < 4; ++r)
        shown.push_back(s.grid->model()->index(r, 2).data().toString().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"Anker", "Binder", "Mast", "Zug"}));
    EXPECT_EQ(model.value(1, 1), "2");
    EXPECT_EQ(codes.count(GN_SORTROWS), 1);
}

// Typing into a numeric cell: the comma key types the decimal point of a decimal cell, as the
// keypad's key does; the shown value follows the format. An integer cell refuses both with a beep.
TEST_F(GridWidgetTest, NumericCellTakesTheCommaAsItsDecimalPoint) {
    GridModel model;
    fill_kinds_grid(model, 2);
    Shown s = show_grid(model);
    ASSERT_TRUE(model.set_current_cell(1, 2));
    QTest::keyClick(s.grid, Qt::Key_1, Qt::NoModifier);
    auto* edit = qobject_cast<QLineEdit*>(focused());
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Comma);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(edit->text(), "1.");
    QTest::keyClicks(edit, "5");
    EXPECT_EQ(edit->text(), "1.5");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(s.grid->editor_open());
    EXPECT_EQ(model.value(1, 2), "1.5");
    EXPECT_EQ(s.grid->model()->index(0, 1).data().toString(), "1.500");
    // Enter moved on to the next cell.
    EXPECT_EQ(model.current(), (GridCell{1, 3}));
    // The integer column refuses the point and the comma.
    ASSERT_TRUE(model.set_current_cell(2, 1));
    QTest::keyClick(s.grid, Qt::Key_7);
    QTest::keyClick(focused(), Qt::Key_Period);
    QTest::keyClick(focused(), Qt::Key_Comma);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(qobject_cast<QLineEdit*>(focused())->text(), "7");
}

// The drop-down editor of the current cell, opened with F2 (an editable one has its field focused).
QComboBox* open_combo(GridWidget* grid) {
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* w = focused();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) w = edit->parentWidget();
    return qobject_cast<QComboBox*>(w);
}

TEST_F(GridWidgetTest, EnterInAnOpenListClosesItAndKeepsTheCell) {
    GridModel model;
    fill_kinds_grid(model, 3);
    Shown s = show_grid(model);
    ASSERT_TRUE(model.set_current_cell(1, 4));
    QComboBox* combo = open_combo(s.grid);
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    QApplication::processEvents();
    ASSERT_TRUE(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_TRUE(s.grid->editor_open());
    EXPECT_EQ(model.current(), (GridCell{1, 4}));
    EXPECT_EQ(combo->currentText(), "Stab");
    // Enter with the list closed goes to the grid: committed, and on to the next cell.
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_FALSE(s.grid->editor_open());
    EXPECT_EQ(model.value(1, 4), "Stab");
    EXPECT_EQ(model.current(), (GridCell{1, 5}));
}

TEST_F(GridWidgetTest, ComboKeysTabMovesArrowsStay) {
    GridModel model;
    fill_kinds_grid(model, 3);
    Shown s = show_grid(model);
    ASSERT_TRUE(model.set_current_cell(2, 4));
    QComboBox* combo = open_combo(s.grid);
    ASSERT_NE(combo, nullptr);
    // Arrows change the choice and never move the current cell.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Right);
    QTest::keyClick(combo, Qt::Key_PageDown);
    EXPECT_EQ(model.current(), (GridCell{2, 4}));
    EXPECT_TRUE(s.grid->editor_open());
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_FALSE(s.grid->editor_open());
    EXPECT_EQ(model.current(), (GridCell{2, 5}));
    EXPECT_EQ(model.value(2, 4), "Fläche");
}

TEST_F(GridWidgetTest, ComboSelectionNotifiesBeforeTheCommit) {
    struct Seen {
        int code;
        std::string stored;
        std::string chosen;
    };
    std::vector<Seen> seen;  // outlives the window, whose end commits the open editor
    GridModel model;
    fill_kinds_grid(model, 3);
    Shown s = show_grid(model);
    model.add_listener([&](int code) {
        if (code == GN_COMBOSEL || code == GN_MODIFIED)
            seen.push_back({code, model.value(1, 4), model.get_combo_text(3, 0)});
    });
    ASSERT_TRUE(model.set_current_cell(1, 4));
    QComboBox* combo = open_combo(s.grid);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(seen.empty());
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, GN_COMBOSEL);
    EXPECT_EQ(seen[0].stored, "Knoten");
    EXPECT_EQ(seen[0].chosen, "Stab");
    EXPECT_EQ(model.get_combo_index(3, 0, -5), 1);
    QTest::keyClick(combo, Qt::Key_Return);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].code, GN_MODIFIED);
    EXPECT_EQ(seen[1].stored, "Stab");
    // The plain drop-down sends no GN_COMBOSEL.
    ASSERT_TRUE(model.set_current_cell(2, 6));
    QComboBox* plain = open_combo(s.grid);
    ASSERT_NE(plain, nullptr);
    QTest::keyClick(plain, Qt::Key_Down);
    EXPECT_EQ(seen.size(), 2u);
}

// Whether the row header shows `mark` on grid row `row`: every drawn pixel of its picture is
// where the picture puts it.
bool header_shows(GridWidget* grid, int row, RowMark mark) {
    const QImage shot = grid->grab().toImage();
    QHeaderView* side = grid->verticalHeader();
    const QRect section(side->geometry().left(),
                        side->geometry().top() + side->sectionViewportPosition(row - 1),
                        side->width(), side->sectionSize(row - 1));
    const QImage& picture = RowHeader::indicator(mark);
    const QRect where = RowHeader::indicator_rect(section, picture.size());
    if (where.isEmpty()) return false;
    const qreal dpr = shot.devicePixelRatio();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor want = picture.pixelColor(x, y);
            if (want.alpha() < 255) continue;
            const QColor got = shot.pixelColor(static_cast<int>((where.left() + x) * dpr),
                                               static_cast<int>((where.top() + y) * dpr));
            if (got.rgb() != want.rgb()) return false;
        }
    return true;
}

TEST_F(GridWidgetTest, RowHeaderShowsTheIndicators) {
    GridModel model;
    fill_kinds_grid(model, 3);
    Shown s = show_grid(model);
    ASSERT_TRUE(model.set_current_cell(2, 3));
    QApplication::processEvents();
    EXPECT_TRUE(header_shows(s.grid, 2, RowMark::Current));
    EXPECT_TRUE(header_shows(s.grid, 4, RowMark::Append));
    EXPECT_FALSE(header_shows(s.grid, 1, RowMark::Current));
    // An open editor: the row is being edited.
    QTest::keyClick(s.grid, Qt::Key_Q);
    ASSERT_TRUE(s.grid->editor_open());
    QApplication::processEvents();
    EXPECT_TRUE(header_shows(s.grid, 2, RowMark::Editing));
    QTest::keyClick(focused(), Qt::Key_Escape);

    // Typing a new record into the append row: it is edited, the row after it is the new append
    // row.
    ASSERT_TRUE(model.set_current_cell(4, 3));
    QTest::keyClick(s.grid, Qt::Key_N);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(model.data_row_count(), 4);
    EXPECT_EQ(model.value(4, 3), "n");
    ASSERT_TRUE(model.editing());
    EXPECT_TRUE(header_shows(s.grid, 4, RowMark::Editing));
    EXPECT_TRUE(header_shows(s.grid, 5, RowMark::Append));
    EXPECT_TRUE(s.grid->grab().save(rumo::test::shot_path("grid_indicators.png")));

    // Printing draws neither pictures nor numbers.
    s.grid->set_printing(true);
    EXPECT_FALSE(header_shows(s.grid, 4, RowMark::Editing));
    s.grid->set_printing(false);
}

// A filled grid: every heading, number and name has room; a locked cell is grey and blank; the
// picture is saved for a person.
TEST_F(GridWidgetTest, FilledGridShowsEveryTextWhole) {
    GridModel model;
    fill_kinds_grid(model, 12);
    model.set_value(3, 2, "1e300");
    model.lock_cells(1, 1, true);  // cell (2, 2)
    Shown s = show_grid(model, 600, 420);
    ASSERT_TRUE(model.set_current_cell(3, 3));
    QApplication::processEvents();
    QHeaderView* top = s.grid->horizontalHeader();
    for (int c = 1; c <= model.col_count(); ++c) {
        for (const QString& line : QString::fromStdString(model.value(0, c)).split('\n'))
            EXPECT_LE(top->fontMetrics().horizontalAdvance(line), s.grid->columnWidth(c - 1))
                << "heading of column " << c;
        const int lines =
            static_cast<int>(QString::fromStdString(model.value(0, c)).count('\n')) + 1;
        EXPECT_LE(lines * top->fontMetrics().lineSpacing(), top->height())
            << "heading of column " << c;
        for (int r = 1; r <= model.data_row_count(); ++r) {
            const QString shown = s.grid->model()->index(r - 1, c - 1).data().toString();
            const int margin =
                2 *
                (s.grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, s.grid) + 1);
            EXPECT_LE(s.grid->fontMetrics().horizontalAdvance(shown) + margin,
                      s.grid->columnWidth(c - 1))
                << "cell " << r << "," << c << " " << shown.toStdString();
        }
    }
    QHeaderView* side = s.grid->verticalHeader();
    QFont bold = side->font();
    bold.setBold(true);
    EXPECT_LT(QFontMetrics(bold).horizontalAdvance("12"), side->width());
    EXPECT_GE(side->width(), 40);
    EXPECT_GE(top->height(), 35);

    const QImage shot = s.grid->grab().toImage();
    const QRect locked = s.grid->visualRect(s.grid->model()->index(1, 1));
    const QPoint in_locked = locked.center() + s.grid->viewport()->geometry().topLeft();
    const qreal dpr = shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(static_cast<int>(in_locked.x() * dpr),
                              static_cast<int>(in_locked.y() * dpr)),
              QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(s.grid->model()->index(1, 1).data().toString(), "  ");
    EXPECT_FALSE(s.grid->model()->flags(s.grid->model()->index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(shot.save(rumo::test::shot_path("grid_filled.png")));

    // The same grid with a drop-down open for editing in the current row: the edit indicator.
    ASSERT_TRUE(model.set_current_cell(3, 4));
    QComboBox* combo = open_combo(s.grid);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), "Fläche");
    const auto cuts = rumo::test::texts_without_room(combo);
    EXPECT_TRUE(cuts.empty()) << rumo::test::describe(cuts);
    EXPECT_TRUE(header_shows(s.grid, 3, RowMark::Editing));
    EXPECT_TRUE(header_shows(s.grid, 13, RowMark::Append));
    EXPECT_TRUE(s.grid->grab().save(rumo::test::shot_path("grid_editing.png")));
}

}  // namespace
}  // namespace rumo::tables
