// The member page on real widgets (offscreen): Return from the name column into the segment grid,
// a segment typed there and the way back from its append row to the next member row, F8 opening
// the selector of either grid, and a picture of the page with both grids whose red segment length
// and texts above the segment grid are read back from the picture and the labels.
#include "tables/ui/stab_table_page.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "tables/sheet_state.h"
#include "tables/stab_table.h"
#include "tables/ui/grid_widget.h"
#include "tables/ui/page_dialogs.h"
#include "tables/ui/table_pages.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"

namespace rumo::tables {
namespace {

QWidget* focused() {
    return QApplication::focusWidget();
}

class StabGui : public ::testing::Test {
  protected:
    void SetUp() override {
        install_dialog_key_rules();
        model_init(SYS_SPACE_FRAME);
        set_system_type(g_tabHeader, SYS_SPACE_FRAME);
        g_testFlags = 0;
        const double xyz[3][3] = {{0, 0, 0}, {3, 4, 0}, {6, 4, 0}};
        for (int i = 0; i < 3; ++i) {
            KnotRecord n;
            n.nr = i + 1;
            n.x = xyz[i][0];
            n.y = xyz[i][1];
            n.z = xyz[i][2];
            dbm_put(CHAP_KNOT, n.nr, &n);
        }
        for (int nr : {2, 3}) {
            QuerRecord q;
            q.nr = nr;
            q.hy = 10.0 * nr;
            dbm_put(CHAP_QUER, nr, &q);
        }
        put_member(1, 1, 2, {{2, 2.0f}, {2, 4.0f}});  // 2 + 4 > 5: the second length red
        put_member(2, 2, 3, {{3, 3.0f}});
        for (int ic : {CHAP_QUER, CHAP_KNOT, CHAP_STAB}) dbm_sort(ic, "pack");
        page = new StabTablePage;
        (new QVBoxLayout(&host))->addWidget(page);
        page->init_page();
        page->load();
        host.resize(1000, 420);
        host.show();
        QApplication::setActiveWindow(&host);
        settle();
    }
    void TearDown() override {
        host.hide();
        delete page;
        dbm_free_chapters();
    }
    static void put_member(int nr, int a, int b, std::vector<std::pair<int, float>> segments) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.nseg = static_cast<int>(segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            s.seg_quer[i] = segments[i].first;
            s.seg_len[i] = segments[i].second;
        }
        std::snprintf(s.name, sizeof s.name, "S %d", nr);
        dbm_put(CHAP_STAB, nr, &s);
    }
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    GridModel& members() { return page->table().grid(); }
    GridModel& segments() { return page->table().segments(); }
    bool focus_in(QWidget* w) { return focused() == w || w->isAncestorOf(focused()); }
    // The colour in a cell of a grid, beside its right-aligned text, from the picture of the
    // whole page.
    QColor cell_colour(GridWidget* grid, int row, int col) {
        const QRect r = grid->visualRect(grid->model()->index(row - 1, col - 1));
        const QPoint at = grid->viewport()->mapTo(&host, QPoint(r.left() + 3, r.center().y()));
        return host.grab().toImage().pixelColor(at);
    }

    test::RecordingMessages messages;
    QDialog host;
    StabTablePage* page = nullptr;
};

TEST_F(StabGui, ReturnInTheNameColumnLandsInTheSegmentGrid) {
    GridWidget* grid = page->grid_widget();
    EXPECT_EQ(grid->objectName(), "ctl1343");
    EXPECT_EQ(page->segment_widget()->objectName(), "ctl1344");
    grid->setFocus();
    members().set_current_cell(1, STAB_NAME);
    settle();
    // The name is typed, and Return commits it on the way.
    QTest::keyClick(grid, Qt::Key_R);
    ASSERT_TRUE(grid->editor_open());
    QTest::keyClicks(focused(), "iegel");
    QTest::keyClick(focused(), Qt::Key_Return);
    settle();
    EXPECT_EQ(members().value(1, STAB_NAME), "riegel");
    EXPECT_TRUE(focus_in(page->segment_widget()));
    EXPECT_EQ(segments().current(), (GridCell{1, 1}));
    EXPECT_EQ(page->table().active_grid(), StabGrid::segments);
    // Return in another column of the member grid only moves on.
    grid->setFocus();
    members().set_current_cell(2, STAB_NODE_B);
    settle();
    QTest::keyClick(grid, Qt::Key_Return);
    settle();
    EXPECT_TRUE(focus_in(grid));
    EXPECT_EQ(members().current(), (GridCell{2, STAB_HINGE_A}));
}

TEST_F(StabGui, ASegmentTypedAndTheAppendRowLeadBackToTheNextMemberRow) {
    GridWidget* grid = page->grid_widget();
    GridWidget* seg = page->segment_widget();
    grid->setFocus();
    members().set_current_cell(1, STAB_NAME);
    settle();
    QTest::keyClick(grid, Qt::Key_Tab);
    settle();
    ASSERT_TRUE(focus_in(seg));
    // Down to the append row (row 3), a new segment of section 3 over 0.5 m.
    segments().set_current_cell(3, SEGMENT_SECTION);
    settle();
    QTest::keyClick(seg, Qt::Key_3);
    QTest::keyClick(focused(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(focus_in(seg)) << "a section typed into the append row goes on to its length";
    EXPECT_EQ(segments().current(), (GridCell{3, SEGMENT_LENGTH}));
    QTest::keyClick(seg, Qt::Key_0);
    QTest::keyClicks(focused(), ".5");
    QTest::keyClick(focused(), Qt::Key_Return);
    settle();
    EXPECT_EQ(segments().current(), (GridCell{4, SEGMENT_SECTION}));
    // Return in the untouched append row: back to column 1 of member row 2.
    QTest::keyClick(seg, Qt::Key_Return);
    settle();
    EXPECT_TRUE(focus_in(grid));
    EXPECT_EQ(members().current(), (GridCell{2, 1}));
    EXPECT_EQ(members().value(1, STAB_SEGMENTS), "3,2,2.000,2,4.000,3,0.500");
    EXPECT_EQ(members().value(1, STAB_PARTS), "3");
    EXPECT_EQ(page->number_label()->text(), "2 ");
    EXPECT_EQ(segments().data_row_count(), 1);
    ASSERT_TRUE(page->save());
    StabRecord s;
    ASSERT_GT(dbm_get(CHAP_STAB, 1, &s), 0);
    EXPECT_EQ(s.nseg, 3);
    EXPECT_EQ(s.seg_quer[2], 3);
    EXPECT_EQ(s.seg_len[2], 0.5f);
    for (const auto& b : messages.boxes) ADD_FAILURE() << b.caption << ": " << b.text;
}

TEST_F(StabGui, F8OpensTheSelectorOfTheCurrentReferenceCell) {
    GridWidget* grid = page->grid_widget();
    grid->setFocus();
    members().set_current_cell(1, STAB_NODE_B);
    settle();
    ASSERT_TRUE(page->select_button()->isEnabled());
    EXPECT_EQ(page->select_button()->objectName(), "ctl1251");
    QString caption;
    QTimer::singleShot(0, [&caption] {
        auto* d = qobject_cast<SelectorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        caption = d->windowTitle();
        d->list()->setCurrentIndex(2);  // node 3
        QTest::mouseClick(d->findChild<QPushButton*>("ctl1"), Qt::LeftButton);
    });
    QTest::keyClick(grid, Qt::Key_F8);
    settle();
    EXPECT_FALSE(caption.isEmpty()) << "no selector opened";
    EXPECT_EQ(members().value(1, STAB_NODE_B), "3");
    // (0,0,0) to (6,4,0): the square root of 52.
    EXPECT_EQ(members().value(1, STAB_LENGTH), "7.211");

    // F8 where nothing can be chosen does nothing.
    members().set_current_cell(1, STAB_NAME);
    settle();
    EXPECT_FALSE(page->select_button()->isEnabled());
    QTest::keyClick(grid, Qt::Key_F8);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // In the segment grid it offers the sections.
    members().set_current_cell(2, 1);
    QApplication::setActiveWindow(&host);  // back from the dialog
    page->segment_widget()->setFocus();
    settle();
    segments().set_current_cell(1, SEGMENT_SECTION);
    settle();
    EXPECT_TRUE(page->select_button()->isEnabled());
    int list_id = 0;
    QTimer::singleShot(0, [&list_id] {
        auto* d = qobject_cast<SelectorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        list_id = d->list()->objectName().mid(3).toInt();
        d->list()->setCurrentIndex(0);  // section 2
        QTest::mouseClick(d->findChild<QPushButton*>("ctl1"), Qt::LeftButton);
    });
    QTest::keyClick(page->segment_widget(), Qt::Key_F8);
    settle();
    EXPECT_EQ(list_id, 1298);
    EXPECT_EQ(segments().value(1, SEGMENT_SECTION), "2");
    EXPECT_EQ(members().value(2, STAB_SEGMENTS), "1,2,3.000");
}

TEST_F(StabGui, PictureOfThePageWithBothGrids) {
    members().set_current_cell(1, 1);
    settle();
    EXPECT_TRUE(host.grab().save(test::shot_path("stab_page.png")));
    EXPECT_EQ(page->number_label()->text(), "1 ");
    EXPECT_EQ(page->length_label()->text(), "L=5.000 m ");
    // The labels are wide enough for their texts in the bold font.
    for (QLabel* l : {page->number_label(), page->length_label()})
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->objectName().toStdString();
    GridWidget* seg = page->segment_widget();
    ASSERT_TRUE(seg->isVisible());
    const QAbstractItemModel* m = seg->model();
    EXPECT_EQ(m->index(1, SEGMENT_LENGTH - 1).data().toString(), "4.000");
    EXPECT_EQ(cell_colour(seg, 1, SEGMENT_LENGTH), QColor(255, 255, 255));
    EXPECT_EQ(cell_colour(seg, 2, SEGMENT_LENGTH), QColor(255, 0, 0));
    EXPECT_EQ(cell_colour(seg, 2, SEGMENT_SECTION), QColor(255, 255, 255));
    // Both columns of the segment grid show what they hold without a scroll bar.
    for (int c = 0; c < 2; ++c)
        EXPECT_GE(seg->columnWidth(c),
                  seg->fontMetrics().horizontalAdvance(m->index(1, c).data().toString()));
    EXPECT_GE(seg->viewport()->width(), seg->columnWidth(0) + seg->columnWidth(1));
    // The member grid's length column is internal: hidden without the test flag.
    EXPECT_TRUE(page->grid_widget()->isColumnHidden(STAB_LENGTH - 1));
    EXPECT_FALSE(page->grid_widget()->isColumnHidden(STAB_ROTATION - 1));
}

TEST_F(StabGui, GeneratorButtonAddsMembersAndTheSheetGetsThePage) {
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<GeneratorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->first_edit(0)->setText("10");
        d->first_edit(6)->setText("3");
        d->count_edit()->setText("2");
        QTest::mouseClick(d->findChild<QPushButton*>("ctl1"), Qt::LeftButton);
    });
    QTest::mouseClick(page->findChild<QPushButton*>("ctl1154"), Qt::LeftButton);
    settle();
    ASSERT_EQ(members().data_row_count(), 4);
    EXPECT_EQ(members().value(3, STAB_NR), "10");
    EXPECT_EQ(members().value(4, STAB_NAME), "S 11");
    EXPECT_EQ(members().value(4, STAB_NODE_A), "2");

    std::unique_ptr<TabsPage> made(make_table_page(PAGE_STAB));
    EXPECT_NE(dynamic_cast<StabTablePage*>(made.get()), nullptr);
}

}  // namespace
}  // namespace rumo::tables
