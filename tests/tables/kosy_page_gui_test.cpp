// The coordinate-system page and the table pages' generator and selector dialogs on real widgets
// (offscreen): the selector's result on OK and on "Abbrechen", the generator's hidden lines, its
// default button and its checks on OK, and the page generating through its dialog, with a picture
// of the page and the dialog.
#include "tables/ui/kosy_table_page.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "store/chapters.h"
#include "tables/kosy_table.h"
#include "tables/sheet_state.h"
#include "tables/ui/grid_table_model.h"
#include "tables/ui/grid_widget.h"
#include "tables/ui/page_dialogs.h"
#include "tables/ui/table_pages.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"

namespace rumo::tables {
namespace {

void put_kosy(int nr, double z, double y, double x) {
    KosyRecord r;
    r.nr = nr;
    r.phi_z = z;
    r.phi_y = y;
    r.phi_x = x;
    dbm_put(CHAP_KOSY, nr, &r);
}

class KosyGui : public ::testing::Test {
  protected:
    void SetUp() override { start(SYS_SPACE_FRAME); }
    void TearDown() override { dbm_free_chapters(); }
    void start(int type) {
        install_dialog_key_rules();
        model_init(type);
        set_system_type(g_tabHeader, type);
        g_testFlags = 0;
        put_kosy(3, 10, 20, 30);
        put_kosy(5, 50, 60, 70);
        dbm_sort(CHAP_KOSY, "pack");
    }
    template <class W>
    static W* child(QWidget& parent, int id) {
        return parent.findChild<W*>(QStringLiteral("ctl%1").arg(id));
    }
    test::RecordingMessages messages;
};

TEST_F(KosyGui, SelectorGivesTheChosenNumberOnOkAndThePresetOnCancel) {
    {
        SelectorDialog dialog(KosyTable::selector(5));
        dialog.show();
        ASSERT_EQ(dialog.list()->currentText(), "5");
        EXPECT_EQ(dialog.value_label(0)->text(), "50.000  °");
        dialog.list()->setCurrentIndex(1);  // system 3
        EXPECT_EQ(dialog.value_label(0)->text(), "10.000  °");
        EXPECT_EQ(dialog.value_label(2)->text(), "30.000  °");
        QTest::mouseClick(child<QPushButton>(dialog, 1), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.result_number(), 3);
    }
    {
        SelectorDialog dialog(KosyTable::selector(5));
        dialog.show();
        dialog.list()->setCurrentIndex(0);
        EXPECT_EQ(dialog.value_label(0)->text(), "0.000  °");
        auto* cancel = child<QPushButton>(dialog, 2);
        EXPECT_TRUE(cancel->isDefault());
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_EQ(dialog.result_number(), 5);
    }
}

TEST_F(KosyGui, SelectorOfAGrillageBlanksTheAnglesItDoesNotUse) {
    start(SYS_GRILLAGE);
    SelectorDialog dialog(KosyTable::selector(42));  // no such system: "0"
    dialog.show();
    EXPECT_EQ(dialog.list()->currentText(), "0");
    EXPECT_TRUE(dialog.value_label(0)->isEnabled());
    EXPECT_EQ(dialog.value_label(1)->text(), "");
    EXPECT_FALSE(dialog.value_label(1)->isEnabled());
    EXPECT_FALSE(dialog.value_label(2)->isEnabled());
}

TEST_F(KosyGui, GeneratorHidesLinesChecksOnOkAndReformatsRealFields) {
    start(SYS_PLANE_FRAME);
    GeneratorDialog dialog(KosyTable::generator());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_FALSE(child<QLineEdit>(dialog, 1462)->isVisible());  // phi.z
    EXPECT_TRUE(child<QLineEdit>(dialog, 1463)->isVisible());   // phi.y'
    EXPECT_FALSE(child<QLineEdit>(dialog, 1471)->isVisible());  // step of phi.x''
    EXPECT_FALSE(child<QLabel>(dialog, 1478)->isVisible());
    EXPECT_TRUE(dialog.cancel_button()->isDefault());
    EXPECT_EQ(dialog.count_edit()->text(), "1");
    EXPECT_EQ(dialog.first_edit(2)->text(), "0.000");

    // A real field is shown with three decimals when it is left; Enter moves on like Tab.
    dialog.first_edit(2)->setFocus();
    dialog.first_edit(2)->setText("12.34567");
    QTest::keyClick(dialog.first_edit(2), Qt::Key_Return);
    EXPECT_EQ(dialog.first_edit(2)->text(), "12.346");
    EXPECT_TRUE(dialog.step_edit(2)->hasFocus());
    EXPECT_TRUE(dialog.isVisible()) << "Enter never closes the dialog";

    // OK with a count outside 0..10000 says so and stays open, with the count in focus.
    dialog.count_edit()->setText("10001");
    QTest::mouseClick(child<QPushButton>(dialog, 1), Qt::LeftButton);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Geben Sie eine ganze Zahl zwischen 0 und 10000 ein.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.count_edit()->hasFocus());
    dialog.first_edit(0)->setText("0");
    dialog.count_edit()->setText("2");
    QTest::mouseClick(child<QPushButton>(dialog, 1), Qt::LeftButton);
    ASSERT_EQ(messages.boxes.size(), 2u);
    EXPECT_EQ(messages.boxes[1].text, "Geben Sie eine ganze Zahl zwischen 1 und 10000 ein.");
    dialog.first_edit(0)->setText("7");
    dialog.step_edit(0)->setText("1.5");
    QTest::mouseClick(child<QPushButton>(dialog, 1), Qt::LeftButton);
    ASSERT_EQ(messages.boxes.size(), 3u);
    EXPECT_EQ(messages.boxes[2].text, "Geben Sie eine ganze Zahl ein.");
    dialog.step_edit(0)->setText("2");
    QTest::mouseClick(child<QPushButton>(dialog, 1), Qt::LeftButton);
    EXPECT_EQ(messages.boxes.size(), 3u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.values().count, 2);
    EXPECT_EQ(dialog.values().first[0], 7);
    EXPECT_EQ(dialog.values().step[0], 2);
    EXPECT_EQ(dialog.values().first[2], 12.346);
}

// The page in a window of its own, generating through its button; a picture of the page with the
// open dialog goes to the shot folder.
TEST_F(KosyGui, PageGeneratesThroughItsDialogAndShowsTheResult) {
    QDialog host;
    auto* page = new KosyTablePage;
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(page);
    page->init_page();
    page->load();
    host.resize(720, 420);
    host.show();
    QApplication::setActiveWindow(&host);
    GridWidget* grid = page->grid_widget();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), "ctl1036");
    ASSERT_EQ(page->table().grid().data_row_count(), 2);

    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<GeneratorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        dialog->first_edit(0)->setText("11");
        dialog->first_edit(1)->setText("170");
        dialog->step_edit(1)->setText("20");
        dialog->count_edit()->setText("4");
        QApplication::processEvents();
        // The page and the dialog side by side.
        const QPixmap left = host.grab();
        const QPixmap right = dialog->grab();
        QPixmap both(left.width() + right.width() + 8, std::max(left.height(), right.height()));
        both.fill(Qt::white);
        QPainter p(&both);
        p.drawPixmap(0, 0, left);
        p.drawPixmap(left.width() + 8, 0, right);
        p.end();
        EXPECT_TRUE(both.save(test::shot_path("kosy_page_generator.png")));
        // The picture is the page: its grid shows black text on white.
        const QImage image = left.toImage();
        const QPoint at = grid->mapTo(&host, QPoint(0, 0));
        int dark = 0;
        for (int y = at.y(); y < at.y() + grid->height() && y < image.height(); ++y)
            for (int x = at.x(); x < at.x() + grid->width() && x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 80) ++dark;
        EXPECT_GT(dark, 200);
        QTest::mouseClick(dialog->findChild<QPushButton*>("ctl1"), Qt::LeftButton);
    });
    QTest::mouseClick(page->findChild<QPushButton*>("ctl1089"), Qt::LeftButton);
    EXPECT_TRUE(seen);

    GridModel& cells = page->table().grid();
    ASSERT_EQ(cells.data_row_count(), 6);
    const QAbstractItemModel* model = grid->model();
    const char* shown[] = {"170.000", "-170.000", "-150.000", "-130.000"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cells.value(3 + i, KOSY_NR), std::to_string(11 + i));
        const QString text = model->index(2 + i, KOSY_PHI_Z - 1).data().toString();
        EXPECT_EQ(text, shown[i]);
        // The column is wide enough for what it shows.
        EXPECT_GE(grid->columnWidth(KOSY_PHI_Z - 1), grid->fontMetrics().horizontalAdvance(text));
    }
    KosyRecord r;
    ASSERT_GT(dbm_get(CHAP_KOSY, 12, &r), 0);
    EXPECT_EQ(r.phi_z, -170);
}

TEST_F(KosyGui, PlaneFrameShowsOnlyPhiYAndCancelGeneratesNothing) {
    start(SYS_PLANE_FRAME);
    QDialog host;
    auto* page = new KosyTablePage;
    (new QVBoxLayout(&host))->addWidget(page);
    page->init_page();
    page->load();
    host.show();
    GridWidget* grid = page->grid_widget();
    EXPECT_TRUE(grid->isColumnHidden(KOSY_PHI_Z - 1));
    EXPECT_FALSE(grid->isColumnHidden(KOSY_PHI_Y - 1));
    EXPECT_TRUE(grid->isColumnHidden(KOSY_PHI_X - 1));
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<GeneratorDialog*>(QApplication::activeModalWidget()))
            QTest::mouseClick(d->cancel_button(), Qt::LeftButton);
    });
    QTest::mouseClick(page->findChild<QPushButton*>("ctl1089"), Qt::LeftButton);
    EXPECT_EQ(dbm_nrec(CHAP_KOSY), 2);
    EXPECT_EQ(page->table().grid().data_row_count(), 2);
}

TEST_F(KosyGui, TheSheetGetsTheCoordinateSystemPage) {
    std::unique_ptr<TabsPage> kosy(make_table_page(PAGE_KOSY));
    EXPECT_NE(dynamic_cast<KosyTablePage*>(kosy.get()), nullptr);
}

// A controller that notes, as it goes, how many of its page's grid windows still exist: a grid
// window that outlives the cells it shows touches freed memory when it closes.
struct GridsAtControllerEnd {
    std::vector<QPointer<GridWidget>> grids;
    int open = -1;
};

class WatchedKosyTable final : public RecordTablePage<KosyRecord> {
  public:
    explicit WatchedKosyTable(GridsAtControllerEnd& watch)
        : RecordTablePage(watched_setup()), watch_(watch) {}
    ~WatchedKosyTable() override {
        watch_.open = static_cast<int>(std::count_if(watch_.grids.begin(), watch_.grids.end(),
                                                     [](const auto& g) { return !g.isNull(); }));
    }
    // A second grid of the controller's own, as the member page's segment grid is.
    GridModel second;

  protected:
    void show(const KosyRecord& record, int row) override { set_number(row, 2, record.phi_z); }
    void read(int row, KosyRecord& record) override {
        record.phi_z = read_number(row, 2, record.phi_z);
    }

  private:
    static TableSetup watched_setup() {
        TableSetup setup;
        setup.chapter = CHAP_KOSY;
        setup.limit = MAX_KOSY_NR;
        setup.columns = {TableColumn("Nr", 50), TableColumn("phi.z [°]", 80, "%.3lf")};
        return setup;
    }
    GridsAtControllerEnd& watch_;
};

class TwoGridPage final : public TablePageWidget {
  public:
    explicit TwoGridPage(GridsAtControllerEnd& watch)
        : TablePageWidget(std::make_unique<WatchedKosyTable>(watch), 1036) {}
    GridWidget* second_grid = nullptr;

  protected:
    void add_controls(QVBoxLayout* side) override {
        GridModel& cells = static_cast<WatchedKosyTable&>(controller()).second;
        cells.set_col_count(2);
        cells.set_data_row_count(1);
        second_grid = new GridWidget(cells, 1344, this);
        side->addWidget(second_grid);
    }
};

// Closing a page with a cell editor open: both grid windows, the base page's and the one a
// derived page added, are gone before the controller with their cells is.
TEST_F(KosyGui, APageClosesItsGridWindowsBeforeTheCellsTheyShow) {
    GridsAtControllerEnd watch;
    {
        QWidget host;
        auto* page = new TwoGridPage(watch);
        (new QVBoxLayout(&host))->addWidget(page);
        page->init_page();
        page->load();
        host.show();
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        watch.grids = {page->grid_widget(), page->second_grid};
        ASSERT_TRUE(watch.grids[0] && watch.grids[1]);
        page->grid_widget()->setFocus();
        page->controller().grid().set_current_cell(1, 2);
        QTest::keyClick(page->grid_widget(), Qt::Key_7);
        ASSERT_TRUE(page->grid_widget()->editor_open());
    }
    EXPECT_EQ(watch.open, 0) << "grid windows still open when the page's cells went";
}

}  // namespace
}  // namespace rumo::tables
