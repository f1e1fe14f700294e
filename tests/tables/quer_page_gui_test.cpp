// The cross-section page on real widgets (offscreen), over the real section databases and the
// section library's Qt dialogs: the detail fields of a new row, the picture buttons with their
// tool tips, the dialogs the buttons open (a cancel changes nothing, a pick fills the row,
// results make the dialogs read-only), the keyboard path between grid and fields, with pictures
// of the page and the dialogs.
#include "tables/ui/quer_table_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <functional>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/qt/section_dialogs.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/section_link.h"
#include "tables/quer_table.h"
#include "tables/sheet_state.h"
#include "tables/ui/grid_widget.h"
#include "tables/ui/page_dialogs.h"
#include "tables/ui/table_pages.h"
#include "tests/platform/qt/qt_test_app.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"

namespace rumo::tables {
namespace {

// Answers the next modal dialog with `work`; one that `work` left open is cancelled.
void answer_dialog(std::function<void(QDialog*)> work) {
    // The callback takes the work by move, because it runs later, when the dialog opens inside a
    // click. Locals that a test's lambda captures by reference are still alive then, as the click
    // does not return before the dialog has closed.
    test::when_modal_opens([work = std::move(work)](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        // A fatal assertion leaves just this callback, not the test that armed it.
        ASSERT_NE(dialog, nullptr);
        work(dialog);
        // A dialog still open here would keep its modal loop running, and the click that opened it
        // would never return to the test.
        if (dialog->isVisible()) dialog->reject();
    });
}

// Pixels of `image` darker than the background in the rectangle.
int ink(const QImage& image, QRect r) {
    // The rectangle is clipped to the image. QRect's right and bottom are the last pixels inside
    // it, so the loops include them: an 18 x 16 rectangle at the origin runs over x = 0..17 and y
    // = 0..15. The alpha test comes first because a fully transparent pixel can have a gray value
    // of 0 and would otherwise count as ink.
    int n = 0;
    for (int y = std::max(r.top(), 0); y <= r.bottom() && y < image.height(); ++y)
        for (int x = std::max(r.left(), 0); x <= r.right() && x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 120) ++n;
    return n;
}

// Runs the page on process-wide state: the record store, the message captions, the sheet's header
// and test flags, and the two database handles. SetUp builds all of it anew and TearDown takes it
// down, so that no test sees another's records. A test stores its sections first and calls open()
// afterwards, since the page reads the store when it loads.
class QuerGui : public ::testing::Test {
  protected:
    void SetUp() override {
        install_dialog_key_rules();
        host_set_config_dir(dir.path());
        messages_reset();
        msg_out(MSGKIND_CAPTION, "KV-RUMO");
        model_init(SYS_SPACE_FRAME);
        set_system_type(g_tabHeader, SYS_SPACE_FRAME);
        g_testFlags = 0;
        section_db_connect();
        g_section_db.project = TEQ_DB_Open((dir / "pos.teq").string(), TEQ_DB_CREATE);
        g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        // A fatal failure in SetUp skips the test body, but TearDown still runs and then closes
        // whatever handles it finds.
        ASSERT_GE(g_section_db.project, 0);
        ASSERT_GE(g_section_db.global, 0) << TEQ_DB_LastError();
        // Material 1 is the one that add_profile and the hand-made records refer to.
        MateRecord m;
        m.nr = 1;
        m.kind = MAT_STEEL;
        dbm_put(CHAP_MATE, 1, &m);
    }
    void TearDown() override {
        // The page is a child of the host, so resetting the host deletes it; the plain pointer is
        // cleared first. The widgets go before the databases are closed and the chapters freed,
        // because the page works on both.
        page = nullptr;
        host.reset();
        section_objects_release();
        TEQ_DB_Close(g_section_db.project);
        TEQ_DB_Close(g_section_db.global);
        g_section_db = {};
        dbm_free_chapters();
    }

    // Stores a record that holds little more than the profile's name, as a position does;
    // sections_update then resolves the name into section values. The section objects are released
    // at once, so that a later count of held objects shows just what the page itself has left
    // behind.
    void add_profile(int nr, std::string_view name) {
        QuerRecord q;
        q.nr = nr;
        q.material = 1;
        set_field_text(q.name, sizeof q.name, name);
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        q.npro = 1;
        dbm_put(CHAP_QUER, nr, &q);
        sections_update();
        section_objects_release();
    }

    // The order matters: the store is sorted before the page reads it, and the layout hands the
    // page to the host, which owns it from then on. The values are shown once more after the
    // events of the first showing have been handled. Call it after the sections are stored.
    QuerTablePage& open() {
        dbm_sort(CHAP_QUER, "pack");
        host = std::make_unique<QDialog>();
        page = new QuerTablePage;
        (new QVBoxLayout(host.get()))->addWidget(page);
        page->init_page();
        page->load();
        host->resize(900, 620);
        host->show();
        // Keyboard focus needs an active window; without this the hasFocus() check of the Return
        // test could not hold.
        QApplication::setActiveWindow(host.get());
        QApplication::processEvents();
        page->show_values();
        return *page;
    }
    // The page's widgets are found by object name, "ctl" and the control's number, for example
    // "ctl1346". A wrong id or a wrong widget type records a failure and gives null.
    template <class W>
    W* child(int id) {
        W* w = page->findChild<W*>(QStringLiteral("ctl%1").arg(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // A snapshot of the model's whole row, whether or not a column is shown. Grid columns count
    // from 1, so element 0 is column 1.
    std::vector<std::string> row(int r) {
        std::vector<std::string> cells;
        for (int c = 1; c <= QUER_COLUMNS; ++c) cells.push_back(page->table().grid().value(r, c));
        return cells;
    }

    // Declared first and so destroyed last: the project database file lies in this folder.
    test::TempDir dir;
    test::RecordingMessages boxes;
    QtSectionDialogsInstalled dialogs;
    std::unique_ptr<QDialog> host;
    QuerTablePage* page = nullptr;
};

// Typing a number into row 1 of an empty page makes the row, and the page fills in the default
// rectangle by itself.
TEST_F(QuerGui, ANewRowShowsTheDefaultSectionInTheFields) {
    QuerTablePage& p = open();
    GridModel& cells = p.table().grid();
    cells.set_current_cell(1, QUER_NR);
    ASSERT_TRUE(cells.user_set_text(1, QUER_NR, "1"));
    QApplication::processEvents();  // the fields are filled
    QApplication::processEvents();  // and laid out
    // The rectangle is 12 wide and 18 high: A = 12·18 = 216, I.1 = 12·18³/12 = 5832, I.2 =
    // 18·12³/12 = 2592. The fields run h.y, h.z, A.x, A.1, A.2, I.x, I.1, I.2, phi, dphi; both
    // angles are locked for a section given by static values.
    const struct {
        int id;
        const char* text;
        bool read_only;
    } expected[] = {{1346, "12.0", false},   {1348, "18.0", false},   {1349, "216.0", false},
                    {1350, "0.0", false},    {1351, "0.0", false},    {1352, "6082.7", false},
                    {1353, "5832.0", false}, {1354, "2592.0", false}, {1355, "0.0", true},
                    {1356, "0.0", true}};
    for (const auto& e : expected) {
        QLineEdit* f = p.field(e.id);
        ASSERT_NE(f, nullptr) << e.id;
        EXPECT_EQ(f->text().toStdString(), e.text) << e.id;
        EXPECT_EQ(f->isReadOnly(), e.read_only) << e.id;
        // The field is wide enough for what it shows.
        EXPECT_GE(f->width(), f->fontMetrics().horizontalAdvance(f->text())) << e.id;
    }
    EXPECT_EQ(child<QLabel>(1362)->text(), "1");
    EXPECT_EQ(child<QLabel>(1369)->text(), "konstant");
    for (int id : {1362, 1369}) {
        QLabel* l = child<QLabel>(id);
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << id;
    }
    EXPECT_EQ(child<QGroupBox>(1359)->title(), "Trägheitsmomente");
    EXPECT_TRUE(child<QCheckBox>(1370)->isChecked());
    EXPECT_TRUE(child<QCheckBox>(1371)->isChecked());
    EXPECT_FALSE(child<QPushButton>(1368)->isEnabled()) << "no haunch of static values";
    EXPECT_TRUE(child<QPushButton>(1366)->isEnabled());

    // Unchecking tension leaves compression only; unchecking compression as well checks both.
    child<QCheckBox>(1371)->click();
    // Box 1371 is tension and 1370 compression. The code is -1 for compression alone and 0 for
    // both.
    EXPECT_EQ(cells.value(1, QUER_DBZ), "-1");
    child<QCheckBox>(1370)->click();
    EXPECT_EQ(cells.value(1, QUER_DBZ), "0");
    EXPECT_TRUE(child<QCheckBox>(1370)->isChecked());
    EXPECT_TRUE(child<QCheckBox>(1371)->isChecked());
}

// The picture buttons carry their pictures and tool tips; "Ax" its text and tip.
TEST_F(QuerGui, SectionButtonsShowPicturesAndToolTips) {
    // A named profile is needed here, as the haunch button 1368 is disabled for static values.
    add_profile(1, "IPE 200");
    QuerTablePage& p = open();
    const struct {
        int id;
        const char* tip;
        QSize size;
    } buttons[] = {{1363, "Querschnitt aus globaler Datenbank wählen", QSize(18, 16)},
                   {1364, "Querschnitt aus lokaler Datenbank wählen", QSize(18, 16)},
                   {1365, "Parametrisierten Querschnitt erzeugen", QSize(18, 16)},
                   {1368, "Querschnitt als Voute definieren", QSize(18, 18)}};
    // One picture of the whole host serves all buttons, which is why each button's corner is
    // mapped into the host's coordinates below.
    const QImage shot = host->grab().toImage();
    for (const auto& b : buttons) {
        auto* button = child<QPushButton>(b.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip().toStdString(), b.tip);
        EXPECT_EQ(button->iconSize(), b.size);
        const QImage icon = button->icon().pixmap(b.size).toImage();
        EXPECT_GT(ink(icon, icon.rect()), 8) << "a picture, drawn in ink: " << b.id;
        // And the button shows it on the page.
        const QRect on_page(button->mapTo(host.get(), QPoint(0, 0)), button->size());
        EXPECT_GT(ink(shot, on_page), 8) << b.id;
        EXPECT_TRUE(button->isEnabled()) << "a profile has a haunch: " << b.id;
    }
    auto* ax = child<QPushButton>(1366);
    EXPECT_EQ(ax->text(), "Ax");
    EXPECT_EQ(ax->toolTip().toStdString(), "Statische Werte (kein Spannungsnachweis)");
    EXPECT_TRUE(shot.save(test::shot_path("quer_page.png")));
    EXPECT_EQ(p.table().detail().name, "IPE 200");
    // The labels of the name and the course must not cut off their texts.
    for (int id : {1485, 1369}) {
        QLabel* l = child<QLabel>(id);
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << id;
    }
}

// Each section button opens the section library's dialog; a cancel leaves the row as it was.
TEST_F(QuerGui, CancelledDialogsChangeNothing) {
    add_profile(1, "IPE 200");
    open();
    const std::vector<std::string> before = row(1);
    const struct {
        int id;
        const char* dialog;
        const char* shot;
    } cases[] = {{1363, "profile_picker", "quer_page_global.png"},
                 {1364, "profile_picker", "quer_page_project.png"},
                 {1365, "section_editor", "quer_page_parametrised.png"},
                 {1368, "haunch_editor", "quer_page_haunch.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Stays empty if the button opens nothing, and the comparison of names then fails.
        QString opened;
        // Armed before the click, since the click blocks until the dialog is closed.
        answer_dialog([&](QDialog* d) {
            opened = d->objectName();
            EXPECT_TRUE(d->grab().save(test::shot_path(c.shot)));
            d->reject();
        });
        QTest::mouseClick(child<QPushButton>(c.id), Qt::LeftButton);
        EXPECT_EQ(opened.toStdString(), c.dialog);
        EXPECT_EQ(row(1), before);
        EXPECT_EQ(section_objects_held(), 0);
    }
}

// HEB 200 picked in the global database's tree: the row takes it and shows its values.
TEST_F(QuerGui, APickFromTheTreeFillsTheRow) {
    // A static section with every value at 1 makes the change to the picked profile visible in
    // each field checked below.
    QuerRecord q;
    q.nr = 1;
    q.IQT = IQT_STATIC;
    q.material = 1;
    q.Ax = 1;
    q.I1 = q.I2 = q.Ix = 1;
    dbm_put(CHAP_QUER, 1, &q);
    QuerTablePage& p = open();
    answer_dialog([](QDialog* d) {
        auto* tree = d->findChild<QTreeWidget*>("profiles");
        ASSERT_NE(tree, nullptr);
        // Without the recursive flag the search covers the top level of the tree, so it finds the
        // folder HEB and not the profiles in it.
        const auto folders = tree->findItems("HEB", Qt::MatchExactly, 0);
        ASSERT_EQ(folders.size(), 1);
        folders[0]->setExpanded(true);
        for (int i = 0; i < folders[0]->childCount(); ++i)
            if (folders[0]->child(i)->text(0) == "HEB 200")
                tree->setCurrentItem(folders[0]->child(i));
        d->findChild<QAbstractButton*>("ok")->click();
    });
    QTest::mouseClick(child<QPushButton>(1363), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(1485)->text(), "HEB 200");
    // Two percent of 78.1 is about 1.6, so a text from roughly 76.6 to 79.6 passes; this leaves
    // room for the rounding in the field.
    EXPECT_NEAR(p.field(1349)->text().toDouble() / 78.1, 1.0, 0.02);  // published A
    EXPECT_TRUE(p.field(1349)->isReadOnly());
    EXPECT_FALSE(p.field(1350)->isReadOnly()) << "shear areas stay the user's";
    EXPECT_TRUE(child<QPushButton>(1368)->isEnabled());
    EXPECT_EQ(section_objects_held(), 0);
}

// While results exist the editors open read-only: nothing in them can be changed.
TEST_F(QuerGui, ResultsMakeTheEditorsReadOnly) {
    add_profile(1, "MSHr 200x100x8");
    // One stored result record is enough to lock the editors. It is put in before the page opens.
    ResultRecord r;
    dbm_put(CHAP_EVLB, 1, &r);
    open();
    const std::vector<std::string> before = row(1);
    // The checks sit inside the callback and would be skipped unnoticed if no dialog came up; the
    // flag proves that one did.
    bool editor_seen = false;
    answer_dialog([&](QDialog* d) {
        editor_seen = true;
        EXPECT_EQ(d->objectName(), "section_editor");
        for (const char* name : {"name", "kind", "form", "lines", "generate"}) {
            auto* w = d->findChild<QWidget*>(name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_FALSE(w->isEnabled()) << name;
        }
        EXPECT_TRUE(d->grab().save(test::shot_path("quer_page_editor_results.png")));
        // Confirmed with OK, not cancelled: even an accepted dialog must leave the row alone while
        // results exist.
        d->findChild<QAbstractButton*>("ok")->click();
    });
    QTest::mouseClick(child<QPushButton>(1365), Qt::LeftButton);
    EXPECT_TRUE(editor_seen);
    bool haunch_seen = false;
    answer_dialog([&](QDialog* d) {
        haunch_seen = true;
        EXPECT_EQ(d->objectName(), "haunch_editor");
        for (int i = 0; i < 8; ++i) {
            auto* factor = d->findChild<QDoubleSpinBox*>(QString("factor_%1").arg(i));
            ASSERT_NE(factor, nullptr) << i;
            EXPECT_FALSE(factor->isEnabled()) << i;
        }
        d->accept();
    });
    QTest::mouseClick(child<QPushButton>(1368), Qt::LeftButton);
    EXPECT_TRUE(haunch_seen);
    EXPECT_EQ(row(1), before);
}

// Return in the material column goes to h.y; Return in dphi to column 1 of the next row.
TEST_F(QuerGui, ReturnLeadsFromTheGridToTheFieldsAndBack) {
    // Two sections, because Return in the last field of row 1 needs a next row to go to.
    add_profile(1, "IPE 200");
    add_profile(2, "HEB 200");
    QuerTablePage& p = open();
    GridWidget* grid = p.grid_widget();
    GridModel& cells = p.table().grid();
    grid->setFocus();
    cells.set_current_cell(1, QUER_MATERIAL);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(p.field(1346)->hasFocus());
    QLineEdit* dphi = p.field(1356);
    dphi->setFocus();
    QTest::keyClick(dphi, Qt::Key_Return);
    ASSERT_TRUE(cells.current().has_value());
    EXPECT_EQ(cells.current()->row, 2);
    EXPECT_EQ(cells.current()->col, 1);
}

// The member page's selector: the name, type and course as texts, the values with their units,
// each shown whole.
TEST_F(QuerGui, TheSectionSelectorShowsTextsAndValues) {
    add_profile(1, "IPE 200");
    add_profile(2, "HEB 200");
    // The dialog opens on section 2, which is the second entry of the list.
    SelectorDialog dialog(QuerTable::selector(2));
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.list()->currentText(), "2");
    EXPECT_EQ(dialog.value_label(0)->text(), "HEB 200");
    EXPECT_EQ(dialog.value_label(2)->text(), "konstant");
    EXPECT_EQ(dialog.value_label(3)->text(), "20.00  cm");
    EXPECT_TRUE(dialog.value_label(0)->alignment() & Qt::AlignLeft);
    // Index 0 is section 1, so the labels must follow the list. The widths below are measured with
    // this section's texts.
    dialog.list()->setCurrentIndex(0);
    EXPECT_EQ(dialog.value_label(0)->text(), "IPE 200");
    for (int i = 0; i < 11; ++i) {
        QLabel* l = dialog.value_label(i);
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << i;
    }
    dialog.reject();
    // Section 1 was chosen in the list, yet a rejected dialog gives back the number it was opened
    // with.
    EXPECT_EQ(dialog.result_number(), 2);
}

// The factory returns the base type, so the cast proves which page was made; the caller owns it.
TEST_F(QuerGui, TheSheetGetsTheCrossSectionPage) {
    std::unique_ptr<TabsPage> quer(make_table_page(PAGE_QUER));
    EXPECT_NE(dynamic_cast<QuerTablePage*>(quer.get()), nullptr);
}

}  // namespace
}  // namespace rumo::tables
