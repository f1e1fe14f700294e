// The load page's "Werte" and font-size slider in the running program under a real X server: they
// switch the view's value labels and their font, and the picture shows it. A node load made on the
// page from a line load's values stores none along an axis the plane frame does not show.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "edit/ui/object_dialog.h"
#include "frame/toolbox/work_dialog.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"
#include "view/scene/scene_settings.h"
#include "view/view_window.h"

namespace rumo {
namespace {

constexpr int TAB_LOADS = 7;
constexpr int FONT_VALUES = SIZE_FONT0 + 3;

class LoadValues : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("load_values_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        window.scene = true;
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "portal.rmo", 900, 700));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_window()));
        scene_draw_settings()[DRAW_LABEL_SWITCHES] = 0;
        scene_size_settings()[FONT_VALUES] = 10;
    }
    void TearDown() override { window.close(); }

    void open_load_page() {
        ObjectDialog::set_last_tab(TAB_LOADS);
        ASSERT_EQ(app_command(40031), 1);
        ASSERT_TRUE(g_work_dlg);
        values = g_work_dlg->findChild<QCheckBox*>("2738");
        size = g_work_dlg->findChild<QSlider*>("2736");
        ASSERT_NE(values, nullptr);
        ASSERT_NE(size, nullptr);
        QApplication::processEvents();
    }

    static QImage view_picture() {
        view_window()->draw_now();
        QApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(view_window()->winId()).toImage();
    }
    // Pixels of the view that differ, leaving out where the dialog lies over it.
    static int changed_pixels(const QImage& a, const QImage& b) {
        const QRect dialog(view_window()->mapFromGlobal(g_work_dlg->frameGeometry().topLeft()),
                           g_work_dlg->frameGeometry().size());
        int n = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                if (!dialog.contains(x, y) && a.pixel(x, y) != b.pixel(x, y)) ++n;
        return n;
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
    QCheckBox* values = nullptr;
    QSlider* size = nullptr;
};

TEST_F(LoadValues, WerteAndTheSliderChangeTheLabelsTheViewDraws) {
    ASSERT_GT(dbm_nrec(CHAP_LAST), 0) << "the sample has loads to label";
    ASSERT_NO_FATAL_FAILURE(open_load_page());
    EXPECT_FALSE(values->isChecked());
    EXPECT_FALSE(size->isEnabled()) << "the size follows the switch";
    const QImage plain = view_picture();

    values->click();
    EXPECT_EQ(scene_draw_settings()[DRAW_LABEL_SWITCHES] & 1, 1);
    EXPECT_TRUE(size->isEnabled());
    const QImage labelled = view_picture();
    EXPECT_GT(changed_pixels(plain, labelled), 30) << "value labels appear";

    size->setValue(40);
    EXPECT_EQ(scene_size_settings()[FONT_VALUES], 40);
    const QImage large = view_picture();
    EXPECT_GT(changed_pixels(labelled, large), 30) << "the labels grow with the font";

    size->setValue(10);
    values->click();
    EXPECT_EQ(scene_draw_settings()[DRAW_LABEL_SWITCHES] & 1, 0);
    EXPECT_FALSE(size->isEnabled());
    EXPECT_EQ(changed_pixels(plain, view_picture()), 0)
        << "without labels the picture is as before";
}

// The page shows the view's switch as it finds it, also when another page set it.
TEST_F(LoadValues, ThePageShowsTheViewsSwitchAndSize) {
    scene_draw_settings()[DRAW_LABEL_SWITCHES] = 1;
    scene_size_settings()[FONT_VALUES] = 25;
    ASSERT_NO_FATAL_FAILURE(open_load_page());
    EXPECT_TRUE(values->isChecked());
    EXPECT_TRUE(size->isEnabled());
    EXPECT_EQ(size->value(), 25);
}

// The sample is a plane frame (ux, uz, ry). Its first load made a line load p.za = 5,
// p.ze = 10 kN/m; then "Last einfügen", the type FGK chosen by its letters and node 2 typed: the
// new force takes F.xg = 5 from the template, and nothing along y.
TEST_F(LoadValues, ANewNodeForceInAPlaneFrameStoresNothingAlongY) {
    SystemRecord sys;
    ASSERT_GT(dbm_get(CHAP_RUMO, 1, &sys), 0);
    ASSERT_EQ(sys.sys_type, SYS_PLANE_FRAME);
    ASSERT_NO_FATAL_FAILURE(open_load_page());
    auto* cases = g_work_dlg->findChild<QListWidget*>("1991");
    auto* loads = g_work_dlg->findChild<QListWidget*>("1076");
    auto* types = g_work_dlg->findChild<QComboBox*>("2195");
    auto* target = g_work_dlg->findChild<QLineEdit*>("1400");
    auto* insert = g_work_dlg->findChild<QAbstractButton*>("1885");
    QLineEdit* fields[2] = {g_work_dlg->findChild<QLineEdit*>("1404"),
                            g_work_dlg->findChild<QLineEdit*>("1405")};
    ASSERT_TRUE(cases && loads && types && target && insert && fields[0] && fields[1]);
    ASSERT_GT(cases->count(), 1);
    QTest::mouseClick(cases->viewport(), Qt::LeftButton, {},
                      cases->visualItemRect(cases->item(0)).center());
    QApplication::processEvents();
    ASSERT_GT(loads->count(), 0) << "the first load case has loads";
    const auto choose = [&](const char* code, int type) {
        types->setFocus();
        // Letters typed within the interval add to the last search.
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        QTest::keyClicks(types, code);
        QApplication::processEvents();
        ASSERT_EQ(types->currentData().toInt(), type) << code;
    };
    const auto enter = [](QLineEdit* field, const char* text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
    };
    ASSERT_NO_FATAL_FAILURE(choose("SPZ", LOAD_SPZ));
    enter(fields[0], "5");
    enter(fields[1], "10");
    QTest::mouseClick(insert, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(choose("FGK", LOAD_FGK));
    const int before = dbm_nrec(CHAP_LAST);
    enter(target, "2");
    ASSERT_EQ(dbm_nrec(CHAP_LAST), before + 1) << "a new load";

    bool found = false;
    LastRecord l;
    for (int nr = 1; nr <= dbm_mrec(CHAP_LAST) && !found; ++nr)
        found = dbm_get(CHAP_LAST, nr, &l) > 0 && l.type == LOAD_FGK &&
                l.target_kind == LOAD_ON_NODE && l.target == 2;
    ASSERT_TRUE(found);
    EXPECT_EQ(l.x, 5);
    EXPECT_EQ(l.y, 0) << "no force along y, which the plane frame does not show";
}

}  // namespace
}  // namespace rumo
