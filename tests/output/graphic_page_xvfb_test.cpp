// The graphic output page in the running program under a real X server, on the sample portal
// frame after its linear calculation: the bending moment of the load case with its extremes, the
// picture inserted into the graphic document, and the page's state kept over closing and
// reopening. With RUMO_SHOT_DIR set, pictures of the page and the view are saved there.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "engine/calc_run.h"
#include "frame/app_settings.h"
#include "frame/position_start.h"
#include "frame/toolbox/work_dialog.h"
#include "frame/ui/test_dialog.h"
#include "output/graphic_page_logic.h"
#include "output/ui/calc_dialog.h"
#include "output/ui/graphic_page.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/support/main_window_session.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "view/picture_output.h"
#include "view/scene/scene_draw.h"
#include "view/view_input.h"
#include "view/view_output.h"
#include "view/view_window.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

template <class W>
W* control(const char* name) {
    return g_work_dlg ? g_work_dlg->findChild<W*>(name) : nullptr;
}

QString text_of(const char* name) {
    auto* label = control<QLabel>(name);
    return label ? label->text() : QString("<none>");
}

bool select_data(QTreeWidget* tree, int data) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == data) {
            tree->setCurrentItem(*it);
            return true;
        }
    return false;
}

QTreeWidgetItem* item_of(QTreeWidget* tree, int data) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == data) return *it;
    return nullptr;
}

// A click on the item's text, as the user chooses it.
bool click_item(QTreeWidget* tree, int data) {
    QTreeWidgetItem* item = item_of(tree, data);
    if (!item) return false;
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    QApplication::processEvents();
    return true;
}

void shot(const QImage& image, const char* name) {
    if (const char* dir = std::getenv("RUMO_SHOT_DIR")) {
        fs::create_directories(dir);
        image.save(QString::fromStdString(std::string(dir) + "/" + name));
    }
}

class GraphicPageRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("graphic_page_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        calc_dialog_set_page_factory(TAB_GRAPHIC, graphic_page_create);
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "portal.rmo", 1000, 760));
        ASSERT_EQ(app_command(40032), 1);
        ASSERT_TRUE(g_work_dlg);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g_work_dlg.data()));
    }
    void TearDown() override {
        window.close();
        calc_dialog_set_page_factory(TAB_GRAPHIC, nullptr);
    }

    void open_graphic_tab() {
        control<QTabBar>("c1073")->setCurrentIndex(TAB_GRAPHIC);
        QApplication::processEvents();
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
};

// Without results the detail point's fields stay empty and disabled, even with the point on.
TEST_F(GraphicPageRun, DetailFieldsFollowTheResults) {
    ASSERT_FALSE(calc_results_exist());
    open_graphic_tab();
    control<QCheckBox>("c2164")->click();
    EXPECT_TRUE(control<QLineEdit>("c1402")->text().isEmpty());
    EXPECT_FALSE(control<QLineEdit>("c1402")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>("c1401")->isEnabled());
}

// A refresh that names a quantity shows it without changing the page's own choice, and the
// open test-settings dialog is told to show the new check value.
TEST_F(GraphicPageRun, RefreshNamesTheQuantityAndReachesTheTestDialog) {
    control<QTabBar>("c1073")->setCurrentIndex(TAB_LINEAR);
    QTest::mouseClick(control<QPushButton>("c1610"), Qt::LeftButton);
    ASSERT_TRUE(calc_results_exist());
    open_graphic_tab();
    ASSERT_TRUE(select_data(control<QTreeWidget>("c2601"), 111000));
    ASSERT_TRUE(select_data(control<QTreeWidget>("c2600"), 325));
    const QString moment = text_of("c2511");
    ASSERT_EQ(moment, " M.y Biegemoment [kNm]");

    test_dialog_open(window.get());
    ASSERT_TRUE(g_test_dlg);
    auto* name = g_test_dlg->findChild<QLabel*>("ctl_2501");
    ASSERT_NE(name, nullptr);
    name->clear();

    g_work_dlg->on_pick(321, 0, 0);
    EXPECT_NE(text_of("c2511"), moment);
    EXPECT_TRUE(text_of("c2511").contains("kN")) << text_of("c2511").toStdString();
    EXPECT_EQ(name->text(), "portal.rmo") << "the test dialog refreshed";
    g_work_dlg->on_pick(0, 0, 0);
    EXPECT_EQ(text_of("c2511"), moment) << "the page's own quantity is kept";
    g_test_dlg->close();
}

// Opened from the page, the reinforcement dialog makes the page show its result choice, and a
// section picked in the view meanwhile switches the dialog over.
TEST_F(GraphicPageRun, ReinforcementDialogDrivesThePageAndTakesViewPicks) {
    // The section's material, its values kept so that the frame still solves, as a concrete.
    QuerRecord q;
    ASSERT_GT(dbm_get(CHAP_QUER, 1, &q), 0);
    MateRecord concrete;
    ASSERT_GT(dbm_get(CHAP_MATE, q.material, &concrete), 0);
    concrete.nr = 9;
    concrete.kind = concrete.kind / 100 * 100 + MAT_CONCRETE;
    ASSERT_EQ(dbm_put(CHAP_MATE, 9, &concrete), 9);
    q.material = 9;
    q.btyp |= 1;  // with reinforcement data
    ASSERT_EQ(dbm_put(CHAP_QUER, 1, &q), 1);
    QuerRecord second = q;  // a second one to pick, without library objects of its own
    second.nr = 7;
    std::fill(std::begin(second.pro), std::end(second.pro), -1);
    ASSERT_EQ(dbm_put(CHAP_QUER, 7, &second), 7);
    control<QTabBar>("c1073")->setCurrentIndex(TAB_LINEAR);
    QTest::mouseClick(control<QPushButton>("c1610"), Qt::LeftButton);
    ASSERT_TRUE(calc_results_exist());
    open_graphic_tab();
    ASSERT_TRUE(select_data(control<QTreeWidget>("c2601"), 111000));
    ASSERT_TRUE(select_data(control<QTreeWidget>("c2600"), 325));
    auto* button = control<QPushButton>("c2645");
    ASSERT_TRUE(button && button->isEnabled());
    QPointer<QWidget> page = button->parentWidget();

    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* dlg = nullptr;
        for (int i = 0; i < 200 && !dlg; ++i) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "dlg_quer_reinforcement" && w->isVisible()) dlg = w;
            if (!dlg) QTest::qWait(10);
        }
        if (!dlg) return;
        seen = true;
        // The dialog's start told the page to show 361, beside the longitudinal reinforcement.
        EXPECT_TRUE(page->findChild<QLabel*>("c2511")->text().contains("[cm²]"))
            << page->findChild<QLabel*>("c2511")->text().toStdString();
        EXPECT_TRUE(dlg->windowTitle().contains("1:")) << dlg->windowTitle().toStdString();
        g_work_dlg->on_pick(7, 3, 0);  // section 7 picked in the view
        EXPECT_TRUE(dlg->windowTitle().contains("7:")) << dlg->windowTitle().toStdString();
        static_cast<QDialog*>(dlg)->done(0);
    });
    button->click();
    EXPECT_TRUE(seen) << "the reinforcement dialog did not open";
    EXPECT_EQ(text_of("c2511"), " M.y Biegemoment [kNm]") << "the page's own quantity again";
}

// The expand boxes carry their picture beside the set's and the quantity's text, and cover
// neither; a load case of the longest name and every quantity of it, its design checks among
// them, are shown whole.
TEST_F(GraphicPageRun, ExpandBoxesStandBesideTheTextsThatShowWhole) {
    StlbRecord lc;
    ASSERT_GT(dbm_get(CHAP_STLB, 1, &lc), 0);
    std::memcpy(lc.name, "Wind von links auf Halle", sizeof lc.name);
    ASSERT_EQ(dbm_put(CHAP_STLB, 1, &lc), 1);
    control<QTabBar>("c1073")->setCurrentIndex(TAB_LINEAR);
    QTest::mouseClick(control<QPushButton>("c1610"), Qt::LeftButton);
    ASSERT_TRUE(calc_results_exist());
    open_graphic_tab();
    auto* quantities = control<QTreeWidget>("c2600");
    ASSERT_TRUE(select_data(control<QTreeWidget>("c2601"), 111000));
    ASSERT_TRUE(select_data(quantities, 325));
    for (const char* ids : {"c1200 c2510", "c1201 c2511"}) {
        const QStringList pair = QString(ids).split(' ');
        auto* box = control<QCheckBox>(pair[0].toLatin1().constData());
        auto* text = control<QLabel>(pair[1].toLatin1().constData());
        ASSERT_TRUE(box && text);
        EXPECT_GT(test::picture_pixels(box), 30) << ids;
        EXPECT_FALSE(box->geometry().intersects(text->geometry())) << ids;
        EXPECT_GE(text->x(), box->geometry().right()) << ids;
    }
    auto* set_text = control<QLabel>("c2510");
    EXPECT_EQ(set_text->text(), " LB: L1 = Wind von links auf Halle");
    EXPECT_LE(set_text->fontMetrics().horizontalAdvance(set_text->text()),
              set_text->contentsRect().width());
    auto* text = control<QLabel>("c2511");
    int shown = 0;
    for (QTreeWidgetItemIterator it(quantities); *it; ++it) {
        const int q = (*it)->data(0, Qt::UserRole).toInt();
        if (q % 10 == 0) continue;
        quantities->setCurrentItem(*it);
        ++shown;
        EXPECT_LE(text->fontMetrics().horizontalAdvance(text->text()), text->contentsRect().width())
            << q << " " << text->text().toStdString();
    }
    EXPECT_GT(shown, 10);
    shot(g_work_dlg->grab().toImage(), "graphic_page_texts.png");
}

// A branch of the quantities that the user opened stays open when choosing another set rebuilds
// the quantity tree (a heading offers other branches than a load case).
TEST_F(GraphicPageRun, OpenedQuantityBranchStaysOpenWhenTheSetChanges) {
    control<QTabBar>("c1073")->setCurrentIndex(TAB_LINEAR);
    QTest::mouseClick(control<QPushButton>("c1610"), Qt::LeftButton);
    ASSERT_TRUE(calc_results_exist());
    open_graphic_tab();
    auto* sets = control<QTreeWidget>("c2601");
    auto* quantities = control<QTreeWidget>("c2600");
    ASSERT_TRUE(select_data(sets, 111000));
    ASSERT_TRUE(select_data(quantities, 309));
    // Every branch opened and closed again with the box beside the tree, then one opened.
    auto* all = control<QCheckBox>("c1201");
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(6, all->height() / 2));
    ASSERT_TRUE(item_of(quantities, 300)->isExpanded());
    QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(6, all->height() / 2));
    ASSERT_FALSE(item_of(quantities, 320)->isExpanded());
    ASSERT_TRUE(click_item(quantities, 320));
    QTest::keyClick(quantities, Qt::Key_Right);
    ASSERT_TRUE(item_of(quantities, 320)->isExpanded()) << "the key opens the forces";
    ASSERT_FALSE(item_of(quantities, 300)->isExpanded());

    ASSERT_TRUE(click_item(sets, 310000));  // the heading "Lastfälle (char.)"
    ASSERT_EQ(sets->currentItem()->data(0, Qt::UserRole).toInt(), 310000);
    ASSERT_EQ(item_of(quantities, 309), nullptr) << "the tree was rebuilt without 309";
    EXPECT_TRUE(item_of(quantities, 320)->isExpanded());
    ASSERT_TRUE(click_item(sets, 111000));  // the load case
    ASSERT_NE(item_of(quantities, 309), nullptr) << "rebuilt again with 309";
    EXPECT_TRUE(item_of(quantities, 320)->isExpanded());
    EXPECT_FALSE(item_of(quantities, 300)->isExpanded());
    EXPECT_EQ(quantities->currentItem()->data(0, Qt::UserRole).toInt(), 320);
}

TEST_F(GraphicPageRun, MomentOfTheLoadCaseMatchesThePortalFrameAndGoesIntoTheDocument) {
    control<QTabBar>("c1073")->setCurrentIndex(TAB_LINEAR);
    QTest::mouseClick(control<QPushButton>("c1610"), Qt::LeftButton);
    ASSERT_GT(dbm_nrec(CHAP_EVLB), 0);
    open_graphic_tab();
    auto* sets = control<QTreeWidget>("c2601");
    auto* quantities = control<QTreeWidget>("c2600");
    ASSERT_TRUE(sets && quantities);

    // A heading shows nothing.
    ASSERT_TRUE(select_data(sets, 310000));
    EXPECT_EQ(text_of("c2514"), " ");
    EXPECT_EQ(text_of("c2510"), " ");
    EXPECT_EQ(g_view_content, 0);

    ASSERT_TRUE(select_data(sets, 111000));
    // A plane frame in x-z: no V.y, no M.z.
    ASSERT_TRUE(select_data(quantities, 325));
    EXPECT_FALSE(select_data(quantities, 326));
    QApplication::processEvents();
    EXPECT_EQ(g_view_content, 2);

    // Fixed-base portal, equal EI, span 6 m, height 4 m, H = 10 kN at the top of a column:
    // k = (I.beam / I.col)(h / L) = 2/3, base moments H h / 2 · (3k + 1) / (6k + 1) = 12 kNm,
    // the corners 8 kNm; the bases are the extremes, at the start of member 1 and the end of
    // member 3.
    EXPECT_EQ(text_of("c2510"), " LB: L1 = Wind");
    EXPECT_EQ(text_of("c2511"), " M.y Biegemoment [kNm]");
    const double e1 = text_of("c2514").toDouble(), e2 = text_of("c2515").toDouble();
    EXPECT_NEAR(e1, 12.0, 0.12);
    EXPECT_NEAR(e2, -12.0, 0.12);
    const QString o1 = text_of("c2516"), o2 = text_of("c2517");
    EXPECT_TRUE((o1 == "S 1 (0.00) " && o2 == "S 3 (4.00) ") ||
                (o1 == "S 3 (4.00) " && o2 == "S 1 (0.00) "))
        << o1.toStdString() << " / " << o2.toStdString();
    EXPECT_EQ(text_of("c2518"), "aus L1 ");
    EXPECT_EQ(text_of("c2519"), "aus L1 ");
    EXPECT_NE(g_view_caption.find("M.y Biegemoment [kNm]"), std::string::npos) << g_view_caption;

    // The group heading clears the picture and the texts again; My comes back.
    ASSERT_TRUE(select_data(quantities, 320));
    EXPECT_EQ(g_view_content, 0);
    EXPECT_EQ(text_of("c2514"), " ");
    ASSERT_TRUE(select_data(quantities, 325));

    QTest::qWait(100);
    shot(g_work_dlg->grab().toImage(), "graphic_page.png");
    shot(view_picture(800, 600, 0, 800.0 / 600.0), "graphic_view.png");

    // "picture to document": one picture under one heading "Grafiken".
    QTest::mouseClick(control<QPushButton>("c2475"), Qt::LeftButton);
    std::string rtf;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".rtf") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream all;
            all << in.rdbuf();
            rtf = all.str();
        }
    ASSERT_FALSE(rtf.empty());
    size_t pictures = 0, headings = 0;
    for (size_t at = 0; (at = rtf.find("\\pngblip", at)) != std::string::npos; ++at) ++pictures;
    for (size_t at = 0; (at = rtf.find("Grafiken", at)) != std::string::npos; ++at) ++headings;
    EXPECT_EQ(pictures, 1u);
    EXPECT_EQ(headings, 1u);
    EXPECT_NE(rtf.find("M.y Biegemoment"), std::string::npos);
    // The caption names the group first, as the menu's picture does.
    EXPECT_NE(rtf.find("Gruppe 000 Gesamtsystem, LB: L1 = Wind, M.y Biegemoment [kNm]"),
              std::string::npos)
        << rtf.substr(0, 2000);

    // Closing and reopening keeps the choices.
    control<QSlider>("c1947")->setValue(150);
    control<QSlider>("c1949")->setValue(9);
    g_work_dlg->on_pick(2, 6, 0);  // a member picked: the detail member
    EXPECT_EQ(control<QLineEdit>("c1402")->text(), "2");
    EXPECT_EQ(control<QLineEdit>("c1401")->text(), "3.000");  // half of the 6 m beam
    const int phase = graphic_page_state().phase;
    close_work();
    QApplication::processEvents();
    ASSERT_EQ(app_command(40032), 1);
    QApplication::processEvents();
    ASSERT_NE(control<QTreeWidget>("c2601"), nullptr);
    EXPECT_EQ(control<QTreeWidget>("c2601")->currentItem()->data(0, Qt::UserRole).toInt(), 111000);
    EXPECT_EQ(control<QTreeWidget>("c2600")->currentItem()->data(0, Qt::UserRole).toInt(), 325);
    EXPECT_EQ(control<QSlider>("c1947")->value(), 150);
    EXPECT_EQ(control<QSlider>("c1949")->value(), 9);
    EXPECT_EQ(graphic_page_state().phase, phase);
    EXPECT_EQ(control<QLineEdit>("c1402")->text(), "2");
    EXPECT_EQ(text_of("c2510"), " LB: L1 = Wind");
}

}  // namespace
}  // namespace rumo
