// The load page on real widgets (offscreen): what it shows, read back from its picture (red
// positions and targets, cells whose text is hidden), the type list of the cell editor, "wählen"
// choosing a member and L following it, the self-weight load case and its range, and the load
// generator with its lines following the type, with pictures of the page and the dialog.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/load_types.h"
#include "tables/last_table.h"
#include "tables/sheet_state.h"
#include "tables/ui/grid_widget.h"
#include "tables/ui/last_table_page.h"
#include "tables/ui/page_dialogs.h"
#include "tables/ui/table_pages.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"

namespace rumo::tables {
namespace {

// Loads are put under number 0, and each call adds a record instead of replacing one: four calls
// give the four rows of the tests. Tests then address them by position.
void put_load(int kind, int target, int lc, int type, int ref, double a, double b, double x) {
    LastRecord r;
    r.target_kind = kind;
    r.target = target;
    r.lc = lc;
    r.type = type;
    r.ref = ref;
    r.a = a;
    r.b = b;
    r.x = x;
    dbm_put(CHAP_LAST, 0, &r);
}

// Shows the page inside a real dialog, filled from a small model of three nodes, two members and
// four loads. The page belongs to the dialog through its layout and must not be deleted by a test.
class LoadPageGui : public ::testing::Test {
  protected:
    void SetUp() override { start(SYS_SPACE_FRAME); }
    void TearDown() override { dbm_free_chapters(); }
    void start(int type) {
        install_dialog_key_rules();
        model_init(type);
        set_system_type(g_tabHeader, type);
        g_tabHeader.self_weight_lc = 2;
        g_testFlags = 0;
        // Nodes 1, 2 and 3 lie at (0, 0), (6, 8) and (3, 0) in x and z. Member 4 is thus 10 long,
        // the root of 36 + 64, and member 5 is 3 long; the expected values of L rest on this.
        const double xs[] = {0, 6, 3};
        const double zs[] = {0, 8, 0};
        for (int i = 0; i < 3; ++i) {
            KnotRecord n;
            n.nr = i + 1;
            n.x = xs[i];
            n.z = zs[i];
            dbm_put(CHAP_KNOT, n.nr, &n);
        }
        // Member 4 from (0, 0, 0) to (6, 0, 8), member 5 from (0, 0, 0) to (3, 0, 0).
        for (int m = 4; m <= 5; ++m) {
            StabRecord s;
            s.nr = m;
            s.node_a = 1;
            s.node_b = m == 4 ? 2 : 3;
            s.nseg = 1;
            dbm_put(CHAP_STAB, m, &s);
        }
        // Each load serves a check: a tiny value that needs five decimals, positions beyond the
        // relative length 1, a node 7 that does not exist, and a load whose L is the true member
        // length. They are put in order of load case, and the tests count on these rows 1 to 4.
        put_load(LOAD_ON_NODE, 1, 1, LOAD_TLK, 1, 0, 0, -0.0004);
        put_load(LOAD_ON_MEMBER, 4, 2, LOAD_SLZ, 8, 0.6, 0.41, 5);
        put_load(LOAD_ON_NODE, 7, 2, LOAD_FLK, 1, 0, 0, -1250.5);
        put_load(LOAD_ON_MEMBER, 4, 3, LOAD_SLZ, 7, 1, 2, 5);
        for (int ic : {CHAP_KNOT, CHAP_STAB, CHAP_LAST}) dbm_sort(ic, "pack");
    }
    // Call this once per test, after any further start(): host can hold only one layout, and the
    // page takes its rows from the chapters on load().
    LastTablePage* show() {
        auto* page = new LastTablePage;
        (new QVBoxLayout(&host))->addWidget(page);
        page->init_page();
        page->load();
        host.resize(980, 380);
        host.show();
        QApplication::setActiveWindow(&host);
        // Lets Qt lay out and paint the window first; cell rectangles and pictures taken earlier
        // could be wrong.
        QApplication::processEvents();
        return page;
    }
    // The colour near the top of a grid cell (clear of its text), from the page's picture.
    static QColor cell_colour(LastTablePage* page, int row, int col) {
        GridWidget* grid = page->grid_widget();
        // Rows and columns count from 1 in the tests and from 0 in the Qt model. The rectangle is
        // in viewport coordinates, which is why the picture is taken of the viewport and not of
        // the whole widget.
        const QRect r = grid->visualRect(grid->model()->index(row - 1, col - 1));
        const QImage image = grid->viewport()->grab().toImage();
        return image.pixelColor(r.center().x(), r.top() + 3);
    }
    // Dark pixels inside a cell: its text, when it shows one.
    static int ink(LastTablePage* page, int row, int col) {
        GridWidget* grid = page->grid_widget();
        const QRect r = grid->visualRect(grid->model()->index(row - 1, col - 1));
        const QImage image = grid->viewport()->grab().toImage();
        int dark = 0;
        // The outermost pixels are left out so that grid lines do not count as text. The limit of
        // 100 lets white and the light grey pass, but pure red has a grey value of 87 and would
        // count as dark, so this suits only cells that are not red.
        for (int y = r.top() + 1; y < r.bottom(); ++y)
            for (int x = r.left() + 1; x < r.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100) ++dark;
        return dark;
    }
    // The text as the widget displays it, with the decimals of the load type, which need not equal
    // the text held in the GridModel.
    static QString shown(LastTablePage* page, int row, int col) {
        return page->grid_widget()->model()->index(row - 1, col - 1).data().toString();
    }

    QDialog host;
    test::RecordingMessages messages;
};

TEST_F(LoadPageGui, ShowsLoadsWithTheirDecimalsColoursAndHiddenCells) {
    LastTablePage* page = show();
    GridWidget* grid = page->grid_widget();
    EXPECT_EQ(grid->objectName(), "ctl1059");
    ASSERT_EQ(page->table().grid().data_row_count(), 4);
    EXPECT_EQ(shown(page, 1, LAST_X), "-0.00040");
    EXPECT_EQ(shown(page, 2, LAST_TYPE), "SLZ");
    EXPECT_EQ(shown(page, 2, LAST_TARGET_KIND), " Stab");
    // This load counts its positions relative to the length, so L reads 1.000 although member 4 is
    // 10 long; the load in row 4 on the same member shows 10.000.
    EXPECT_EQ(shown(page, 2, LAST_LENGTH), "1.000");
    EXPECT_EQ(shown(page, 4, LAST_LENGTH), "10.000");
    // Every shown text fits its column with the cell's margins, so none is cut short.
    for (int row = 1; row <= 4; ++row)
        for (int col = LAST_CASE; col <= LAST_Z; ++col)
            EXPECT_GE(grid->columnWidth(col - 1),
                      grid->fontMetrics().horizontalAdvance(shown(page, row, col)) + 10)
                << row << "," << col << " " << shown(page, row, col).toStdString();

    // 0.6 + 0.41 is beyond L = 1; node 7 does not exist.
    EXPECT_EQ(cell_colour(page, 2, LAST_B), QColor(255, 0, 0));
    // Only the second position turns red. 0.6 alone lies within L; it is the sum 1.01 that goes
    // beyond it.
    EXPECT_EQ(cell_colour(page, 2, LAST_A), QColor(255, 255, 255));
    EXPECT_EQ(cell_colour(page, 3, LAST_TARGET), QColor(255, 0, 0));
    EXPECT_EQ(cell_colour(page, 1, LAST_TARGET), QColor(255, 255, 255));
    // A node load has no reference, L or positions: grey cells with no text to see.
    const QColor grey(0xF0, 0xF0, 0xF0);
    for (int col : {LAST_REF, LAST_LENGTH, LAST_A, LAST_B}) {
        EXPECT_EQ(cell_colour(page, 1, col), grey) << col;
        // The text is hidden by the painting, so it takes the picture and not the model to prove
        // that nothing is seen.
        EXPECT_EQ(ink(page, 1, col), 0) << col;
    }
    EXPECT_GT(ink(page, 2, LAST_LENGTH), 0) << "a member load shows L";
    EXPECT_GT(ink(page, 1, LAST_X), 0);

    auto* label = page->findChild<QLabel*>("ctl1375");
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->font().weight(), QFont::Bold);
    EXPECT_EQ(page->self_weight_edit()->text(), "2");
    EXPECT_TRUE(host.grab().save(test::shot_path("last_page.png")));
}

TEST_F(LoadPageGui, TypeListOfAPlaneFrameAndAChosenType) {
    start(SYS_PLANE_FRAME);
    LastTablePage* page = show();
    GridWidget* grid = page->grid_widget();
    GridModel& cells = page->table().grid();
    cells.set_current_cell(3, LAST_TYPE);
    // Index 2 is row 3, the load on node 7. The cell editor is a child of the viewport and is
    // searched for there.
    grid->edit(grid->model()->index(2, LAST_TYPE - 1));
    QApplication::processEvents();
    auto* combo = grid->viewport()->findChild<QComboBox*>("cellCombo");
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    EXPECT_EQ(items.size(), 25);
    for (const char* code : {"SLY", "SGY", "SPY", "TMY", "MLX", "MLY", "MLZ"})
        EXPECT_FALSE(items.contains(code)) << code;
    EXPECT_EQ(combo->currentText(), "FLK");
    combo->setCurrentIndex(combo->findText("SGZ"));
    // Leaving the cell hands the chosen type over to the grid; before that only the combo box has
    // it.
    cells.set_current_cell(3, LAST_CASE);
    QApplication::processEvents();
    EXPECT_EQ(cells.value(3, LAST_TYPE), "SGZ");
    // The type decides what a load acts on: going from FLK to SGZ turns the node target into a
    // member target and opens the position cells.
    EXPECT_EQ(cells.value(3, LAST_TARGET_KIND), " Stab");
    EXPECT_TRUE(cells.is_cell_editable(3, LAST_A));
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(LoadPageGui, SelectChoosesAMemberAndLFollows) {
    LastTablePage* page = show();
    GridModel& cells = page->table().grid();
    QPushButton* select = page->target_select_button();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->objectName(), "ctl1249");
    cells.set_current_cell(4, LAST_X);
    // The button works only while the current cell is in the target column.
    EXPECT_FALSE(select->isEnabled());
    cells.set_current_cell(4, LAST_TARGET);
    EXPECT_TRUE(select->isEnabled());
    QString caption;
    // The click below does not return until the modal dialog closes, so its handling is queued
    // beforehand and runs in the dialog's own event loop. A failing ASSERT in here leaves only the
    // lambda, not the test.
    QTimer::singleShot(0, [&caption] {
        auto* d = qobject_cast<SelectorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        caption = d->windowTitle();
        EXPECT_EQ(d->list()->currentText(), "4");
        d->list()->setCurrentIndex(1);  // member 5
        EXPECT_EQ(d->value_label(1)->text(), "3 ");
        QTest::mouseClick(d->findChild<QPushButton*>("ctl1"), Qt::LeftButton);
    });
    QTest::mouseClick(select, Qt::LeftButton);
    EXPECT_EQ(caption, " Auswahl: Stäbe");
    EXPECT_EQ(cells.value(4, LAST_TARGET), "5");
    // L follows the new target at once, before anything is saved: it was 10.000 for member 4.
    EXPECT_EQ(shown(page, 4, LAST_LENGTH), "3.000") << "along member 5 from (0,0,0) to (3,0,0)";
    ASSERT_TRUE(page->save());
    LastRecord r;
    ASSERT_GT(dbm_sget(CHAP_LAST, 4, &r), 0);
    EXPECT_EQ(r.target, 5);
}

TEST_F(LoadPageGui, SelfWeightLoadCaseIsCheckedAndSavedWithThePage) {
    LastTablePage* page = show();
    QLineEdit* edit = page->self_weight_edit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->objectName(), "ctl1374");
    edit->setText("501");
    // setText() clears the modified flag of a QLineEdit, so the test sets it by hand to stand for
    // typing by the user.
    edit->setModified(true);
    EXPECT_FALSE(page->save()) << "the page stays";
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].caption, "Unzulässiger Wert");
    // A refused value leaves the stored load case alone, and the false from save() keeps the user
    // on the page.
    EXPECT_EQ(g_tabHeader.self_weight_lc, 2);
    edit->setText("7");
    edit->setModified(true);
    EXPECT_TRUE(page->save());
    EXPECT_EQ(g_tabHeader.self_weight_lc, 7);
    page->load();
    EXPECT_EQ(edit->text(), "7");
}

TEST_F(LoadPageGui, GeneratorLinesFollowTheTypeAndItsLoadsJoinTheGrid) {
    LastTablePage* page = show();
    // Shows that the lambda found the dialog; without it the test could not tell a dialog that
    // never opened from one that was handled.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<LoadGeneratorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->windowTitle(), " Generierung: Lasten");
        // With Cancel as the default button, a plain Enter does not generate loads.
        EXPECT_TRUE(d->cancel_button()->isDefault());
        QComboBox* types = d->types();
        EXPECT_EQ(types->objectName(), "ctl1141");
        EXPECT_EQ(types->itemText(0), "TLK Translationen, lokal im Knoten");
        // A node displacement: five decimals, no positions.
        EXPECT_EQ(d->label(GEN_TARGET)->text(), " Knoten");
        EXPECT_EQ(d->first_edit(GEN_X)->text(), "0.00000");
        EXPECT_FALSE(d->first_edit(GEN_A)->isEnabled());
        EXPECT_EQ(d->first_edit(GEN_A)->text(), "");
        EXPECT_EQ(d->label(GEN_A)->text(), "");
        // A line load in z on members.
        types->setCurrentIndex(types->findData(LOAD_SLZ));
        EXPECT_EQ(d->label(GEN_TARGET)->text(), " Stab");
        EXPECT_EQ(d->label(GEN_A)->text(), " a/L");
        EXPECT_EQ(d->label(GEN_X)->text(), " q.za  [kN/m]");
        EXPECT_EQ(d->first_edit(GEN_X)->text(), "0.000");
        EXPECT_TRUE(d->first_edit(GEN_B)->isEnabled());
        EXPECT_FALSE(d->first_edit(GEN_Z)->isEnabled());
        // Three loads in load case 2: the targets run 1, 2, 3 and the values 5, 6, 7. The steps
        // not set here leave the load case at 2.
        d->first_edit(GEN_TARGET)->setText("1");
        d->step_edit(GEN_TARGET)->setText("1");
        d->first_edit(GEN_CASE)->setText("2");
        d->first_edit(GEN_B)->setText("1");
        d->first_edit(GEN_X)->setText("5");
        d->step_edit(GEN_X)->setText("1");
        d->count_edit()->setText("3");
        QApplication::processEvents();
        // The page and the dialog side by side.
        const QPixmap left = host.grab();
        const QPixmap right = d->grab();
        QPixmap both(left.width() + right.width() + 8, std::max(left.height(), right.height()));
        both.fill(Qt::white);
        QPainter p(&both);
        p.drawPixmap(0, 0, left);
        p.drawPixmap(left.width() + 8, 0, right);
        // The painter has to finish before the pixmap is saved.
        p.end();
        EXPECT_TRUE(both.save(test::shot_path("last_page_generator.png")));
        // The dialog's labels are readable: each fits its place.
        for (int line : {GEN_TARGET, GEN_CASE, GEN_X})
            EXPECT_GE(d->label(line)->width(),
                      d->label(line)->fontMetrics().horizontalAdvance(d->label(line)->text()))
                << line << " " << d->label(line)->text().toStdString() << " " << d->width();
        QTest::mouseClick(d->findChild<QPushButton*>("ctl1"), Qt::LeftButton);
    });
    QTest::mouseClick(page->findChild<QPushButton*>("ctl1143"), Qt::LeftButton);
    ASSERT_TRUE(seen);
    GridModel& cells = page->table().grid();
    // Four loads from start() and three generated ones. The new ones stand in rows 5 to 7, behind
    // the load of case 3, although they belong to case 2.
    ASSERT_EQ(cells.data_row_count(), 7);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cells.value(5 + i, LAST_TARGET), std::to_string(1 + i));
        EXPECT_EQ(cells.value(5 + i, LAST_CASE), "2");
        EXPECT_EQ(cells.value(5 + i, LAST_REF), "a/L ");
        EXPECT_EQ(shown(page, 5 + i, LAST_X), QString::number(5 + i) + ".000");
    }
    // The generated loads are already in the chapter, without a save() of the page.
    EXPECT_EQ(dbm_nrec(CHAP_LAST), 7);
}

// The count is changed before cancelling, so that a dialog which acted on its fields in spite of
// the cancel would add rows here.
TEST_F(LoadPageGui, CancelledGeneratorWritesNothing) {
    LastTablePage* page = show();
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<LoadGeneratorDialog*>(QApplication::activeModalWidget())) {
            d->count_edit()->setText("5");
            QTest::mouseClick(d->cancel_button(), Qt::LeftButton);
        }
    });
    QTest::mouseClick(page->findChild<QPushButton*>("ctl1143"), Qt::LeftButton);
    EXPECT_EQ(dbm_nrec(CHAP_LAST), 4);
    EXPECT_EQ(page->table().grid().data_row_count(), 4);
}

TEST_F(LoadPageGui, TheSheetGetsTheLoadPage) {
    // The factory returns the page by its base type, so a cast has to show which page it made. It
    // has no parent widget here, and the unique_ptr deletes it.
    std::unique_ptr<TabsPage> page(make_table_page(PAGE_LAST));
    EXPECT_NE(dynamic_cast<LastTablePage*>(page.get()), nullptr);
}

}  // namespace
}  // namespace rumo::tables
