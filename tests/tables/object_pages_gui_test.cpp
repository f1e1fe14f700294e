// The support and hinge, node and coupling pages on real widgets (offscreen): what they show,
// read back from their pictures (the red cell of a missing support), the "wählen" button and its
// selector writing the chosen number into the cell, and a picture of each page.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "tables/gele_table.h"
#include "tables/knot_table.h"
#include "tables/kopp_table.h"
#include "tables/sheet_state.h"
#include "tables/ui/grid_widget.h"
#include "tables/ui/object_table_pages.h"
#include "tables/ui/page_dialogs.h"
#include "tables/ui/table_pages.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"

namespace rumo::tables {
namespace {

// Puts one small model into the store and shows a single table page on it in a dialog. show() lays
// the page into the host, initialises and loads it, and activates the window; the tests then read
// the item model, sample pixels or click. Grid edits stay in the page until save() writes them,
// after which the record is read back. Selector dialogs are modal, so the code that operates them
// is queued on a timer before the click that opens them.
class ObjectPagesGui : public ::testing::Test {
  protected:
    void SetUp() override {
        install_dialog_key_rules();
        model_init(SYS_SPACE_FRAME);
        set_system_type(g_tabHeader, SYS_SPACE_FRAME);
        g_testFlags = 0;
        KosyRecord kosy;
        kosy.nr = 2;
        kosy.phi_z = 30;
        dbm_put(CHAP_KOSY, 2, &kosy);
        GeleRecord gele;
        gele.nr = 1;
        // The three displacements are rigid (-1), the spring of 2500 sits on a rotation, and the
        // third sign flag is "+", so one record covers each kind of cell the support page shows.
        for (int i = 0; i < 3; ++i) gele.spring[i] = -1;
        gele.spring[4] = 2500;
        gele.one_sided[2] = 1;
        dbm_put(CHAP_GELE, 1, &gele);
        const double xs[] = {0, 4.5, 9};
        for (int i = 0; i < 3; ++i) {
            KnotRecord n;
            n.nr = i + 1;
            n.x = xs[i];
            n.z = i == 1 ? -1.25 : 0;
            // Node 1 has a valid support, node 2 has none and node 3 points to a missing one,
            // which gives the colour test a good and a bad reference in the same column.
            n.support = i == 0 ? 1 : (i == 2 ? 7 : 0);  // 7 does not exist
            dbm_put(CHAP_KNOT, n.nr, &n);
        }
        KoppRecord k;
        k.nr = 1;
        k.node_a = 1;
        k.node_b = 2;
        k.hinge = 1;
        k.hinge_pos = 0.5;
        std::snprintf(k.name, sizeof k.name, "K 1");
        dbm_put(CHAP_KOPP, 1, &k);
        for (int ic : {CHAP_KOSY, CHAP_GELE, CHAP_KNOT, CHAP_KOPP}) dbm_sort(ic, "pack");
    }
    void TearDown() override { dbm_free_chapters(); }

    // The page shown in a window of its own, as the sheet shows it.
    TablePageWidget* show(TablePageWidget* page) {
        (new QVBoxLayout(&host))->addWidget(page);
        // The grid has to be set up before load() fills it. Events are processed at the end so
        // that layout and painting are done before anything is grabbed.
        page->init_page();
        page->load();
        host.resize(900, 360);
        host.show();
        QApplication::setActiveWindow(&host);
        QApplication::processEvents();
        return page;
    }
    void shot(const char* file) { EXPECT_TRUE(host.grab().save(test::shot_path(file))); }

    // The colour in the middle of a grid cell, from the page's picture.
    QColor cell_colour(TablePageWidget* page, int row, int col) {
        GridWidget* grid = page->grid_widget();
        // Grid rows and columns count from 1, Qt's model indexes from 0. visualRect is in viewport
        // coordinates, so the viewport is grabbed and not the whole widget, whose headers would
        // shift the point.
        const QRect r = grid->visualRect(grid->model()->index(row - 1, col - 1));
        const QImage image = grid->viewport()->grab().toImage();
        // Taken three pixels below the top edge, where the sample stays off the digits in the
        // middle of the cell.
        return image.pixelColor(r.center().x(), r.top() + 3);
    }

    QDialog host;
    test::RecordingMessages messages;
};

TEST_F(ObjectPagesGui, SupportPageShowsSignsAndSpringsWithItsLegend) {
    auto* page = show(new GeleTablePage);
    EXPECT_EQ(page->grid_widget()->objectName(), "ctl1039");
    const QAbstractItemModel* m = page->grid_widget()->model();
    EXPECT_EQ(m->index(0, gele_value_column(0) - 1).data().toString(), "-1.0");
    EXPECT_EQ(m->index(0, gele_value_column(4) - 1).data().toString(), "2500.0");
    EXPECT_EQ(m->index(0, gele_sign_column(2) - 1).data().toString(), "+");
    // A value column is wide enough for what it shows.
    GridWidget* grid = page->grid_widget();
    EXPECT_GE(grid->columnWidth(gele_value_column(4) - 1),
              grid->fontMetrics().horizontalAdvance("2500.0"));
    EXPECT_EQ(page->select_button(), nullptr);
    shot("gele_page.png");
    // Opened and closed: the springs as they were.
    ASSERT_TRUE(page->save());
    GeleRecord g;
    ASSERT_GT(dbm_get(CHAP_GELE, 1, &g), 0);
    EXPECT_EQ(g.spring[4], 2500);
}

TEST_F(ObjectPagesGui, NodePageShowsAMissingSupportRedAndSelectsASystem) {
    auto* page = show(new KnotTablePage);
    auto& cells = static_cast<KnotTablePage*>(page)->table().grid();
    EXPECT_EQ(page->grid_widget()->objectName(), "ctl1046");
    const QColor missing = cell_colour(page, 3, KNOT_SUPPORT);
    EXPECT_EQ(missing, QColor(255, 0, 0));
    EXPECT_EQ(cell_colour(page, 1, KNOT_SUPPORT), QColor(255, 255, 255));
    EXPECT_TRUE(page->grid_widget()->isColumnHidden(KNOT_SHOW - 1));
    shot("knot_page.png");

    QPushButton* select = page->select_button();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->objectName(), "ctl1247");
    cells.set_current_cell(2, KNOT_X);
    EXPECT_FALSE(select->isEnabled());
    cells.set_current_cell(2, KNOT_KOSY);
    EXPECT_TRUE(select->isEnabled());
    // The click below does not return until the dialog closes, so this must be queued first; it
    // then runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<SelectorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // Entry 0 is "none", so the only stored system is entry 1.
        d->list()->setCurrentIndex(1);  // system 2
        QTest::mouseClick(d->findChild<QPushButton*>("ctl1"), Qt::LeftButton);
    });
    QTest::mouseClick(select, Qt::LeftButton);
    EXPECT_EQ(cells.value(2, KNOT_KOSY), "2");
    ASSERT_TRUE(cells.current());
    EXPECT_EQ(cells.current()->col, KNOT_KOSY);
    // Until here the chosen number is only in the cell. The z of -1.25 checked below shows that
    // saving leaves the node's other values alone.
    ASSERT_TRUE(page->save());
    KnotRecord n;
    ASSERT_GT(dbm_get(CHAP_KNOT, 2, &n), 0);
    EXPECT_EQ(n.kosy, 2);
    EXPECT_EQ(n.z, -1.25);
}

TEST_F(ObjectPagesGui, CouplingPageSelectorShowsNoHingeAsRigid) {
    auto* page = show(new KoppTablePage);
    auto& cells = static_cast<KoppTablePage*>(page)->table().grid();
    EXPECT_EQ(page->grid_widget()->objectName(), "ctl1047");
    EXPECT_EQ(cells.value(1, KOPP_NAME), "K 1");
    shot("kopp_page.png");
    cells.set_current_cell(1, KOPP_HINGE);
    ASSERT_TRUE(page->select_button()->isEnabled());
    QString shown;
    // Capturing shown by reference is sound because the click returns only after this has run and
    // closed the dialog.
    QTimer::singleShot(0, [&shown] {
        auto* d = qobject_cast<SelectorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->list()->setCurrentIndex(0);  // "0": no hinge
        shown = d->value_label(0)->text();
        QTest::mouseClick(d->findChild<QPushButton*>("ctl2"), Qt::LeftButton);  // Abbrechen
    });
    QTest::mouseClick(page->select_button(), Qt::LeftButton);
    EXPECT_EQ(shown, "-1.0  kN/m");
    // The selection had moved to 0 in the dialog; cancelling leaves the cell at hinge 1.
    EXPECT_EQ(cells.value(1, KOPP_HINGE), "1");  // the preset came back
}

TEST_F(ObjectPagesGui, TheSheetGetsThePagesThatExist) {
    for (int p : {PAGE_GELE, PAGE_KNOT, PAGE_KOPP}) {
        // make_table_page hands over ownership. The cast tells a real table page from any other
        // TabsPage.
        std::unique_ptr<TabsPage> page(make_table_page(p));
        EXPECT_NE(dynamic_cast<TablePageWidget*>(page.get()), nullptr) << p;
    }
}

}  // namespace
}  // namespace rumo::tables
