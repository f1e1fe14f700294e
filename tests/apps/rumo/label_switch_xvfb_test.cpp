// The label switches of the "Schrift" tab in the running rumo under a real X server, with the
// program's scene in its view: a click on "Stäbe" or "Kopplungen" shows the members' or the
// couplings' labels in the view, a second click takes them away again. The labels' radio buttons
// keep a member label setting's other bits set whether the switch is on or not, so the picture
// is read back after each click.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "frame/toolbox/work_dialog.h"
#include "frame/ui/display_dialog.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "view/camera.h"
#include "view/scene/model_lists.h"
#include "view/scene/scene_settings.h"
#include "view/view_input.h"
#include "view/view_window.h"

namespace rumo {
namespace {

// The window pixel (x right, y down) of a model point through the camera's matrices.
std::array<double, 2> project(const double p[3]) {
    double proj[16], mv[16], eye[4] = {}, clip[4] = {};
    view_projection(proj);
    view_modelview(mv);
    for (int i = 0; i < 4; ++i)
        eye[i] = mv[i] * p[0] + mv[4 + i] * p[1] + mv[8 + i] * p[2] + mv[12 + i];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) clip[i] += proj[4 * k + i] * eye[k];
    return {(clip[0] / clip[3] + 1) / 2 * g_camera.width,
            (1 - clip[1] / clip[3]) / 2 * g_camera.height};
}

std::array<double, 2> node_at(int nr) {
    KnotRecord k;
    EXPECT_GT(dbm_get(CHAP_KNOT, nr, &k), 0) << "node " << nr;
    const double p[3] = {k.x, k.y, k.z};
    return project(p);
}

// Pixels that differ between two pictures within `reach` of the middle of a line from a to b.
int changed_near(const QImage& one, const QImage& other, std::array<double, 2> a,
                 std::array<double, 2> b, int reach) {
    const int cx = static_cast<int>(std::lround((a[0] + b[0]) / 2));
    const int cy = static_cast<int>(std::lround((a[1] + b[1]) / 2));
    int changed = 0;
    for (int y = cy - reach; y <= cy + reach; ++y)
        for (int x = cx - reach; x <= cx + reach; ++x)
            if (one.rect().contains(x, y) && one.pixel(x, y) != other.pixel(x, y)) ++changed;
    return changed;
}

struct SwitchRow {
    const char* name;
    int box;         // the check box of the "Schrift" tab
    int draw_index;  // its display switch
    int chapter;     // whose labels it shows
};

void PrintTo(const SwitchRow& row, std::ostream* os) {
    *os << row.name;
}

class LabelSwitch : public ::testing::TestWithParam<SwitchRow> {
  protected:
    static void SetUpTestSuite() { test::gui_app_start("label_switch_xvfb_test"); }
    static void TearDownTestSuite() { test::gui_app_stop(); }

    void SetUp() override {
        window.calc_pump = false;
        window.scene = true;
        ASSERT_NO_FATAL_FAILURE(window.open(dir, "portal.rmo", 900, 700));
        ASSERT_NE(view_window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_window()));
        // A coupling between the columns' feet, below the frame's beam.
        KoppRecord c;
        c.nr = 1;
        c.node_a = 1;
        c.node_b = 4;
        ASSERT_EQ(dbm_put(CHAP_KOPP, 1, &c), 1);
        ASSERT_TRUE(view_make_current());
        gl_build_nodes(0);
        gl_build_couplings(0);
        QTest::qWait(50);
    }
    void TearDown() override { window.close(); }

    // What the X server shows of the view now.
    static QImage view_picture() {
        view_window()->draw_now();
        QApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(view_window()->winId()).toImage();
    }

    test::TempDir dir;
    test::RecordingMessages boxes;
    test::MainWindowSession window;
};

TEST_P(LabelSwitch, AClickShowsTheLabelsAndASecondTakesThemAway) {
    const SwitchRow& row = GetParam();
    // The label setting as the radio buttons leave it: numbers chosen, the switch off.
    scene_draw_settings()[row.draw_index] = 2;
    ASSERT_TRUE(view_make_current());
    gl_build_members(0);
    gl_build_couplings(0);
    const QImage before = view_picture();

    display_open(3);
    ASSERT_TRUE(g_view_dlg);
    // Beside the main window, so that the view is seen whole.
    g_view_dlg->move(window->frameGeometry().right() + 10, 0);
    QApplication::processEvents();
    ASSERT_FALSE(g_view_dlg->frameGeometry().intersects(
        QRect(view_window()->mapToGlobal(QPoint(0, 0)), view_window()->size())));
    // Labels large enough to be read: the font of members and couplings at 24 pixels.
    auto* size = g_view_dlg->findChild<QSlider*>("ctl_1071");
    ASSERT_NE(size, nullptr);
    size->setValue(24);
    auto* box = g_view_dlg->findChild<QCheckBox*>(QString("ctl_%1").arg(row.box));
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->isChecked());

    // On the box itself: the check box may be wider than its text.
    const QPoint on_box(6, box->height() / 2);
    QTest::mouseClick(box, Qt::LeftButton, {}, on_box);
    ASSERT_TRUE(box->isChecked());
    EXPECT_EQ(scene_draw_settings()[row.draw_index], 3);
    const QImage on = view_picture();
    QTest::mouseClick(box, Qt::LeftButton, {}, on_box);
    ASSERT_FALSE(box->isChecked());
    EXPECT_EQ(scene_draw_settings()[row.draw_index], 2);
    const QImage off = view_picture();
    on.save(test::shot_path(QString("labels_%1_on.png").arg(row.name)));
    off.save(test::shot_path(QString("labels_%1_off.png").arg(row.name)));

    int objects = 0;
    for (int nr = 1; nr <= dbm_mrec(row.chapter); ++nr) {
        int a = 0, b = 0;
        if (row.chapter == CHAP_STAB) {
            StabRecord s;
            if (dbm_get(CHAP_STAB, nr, &s) < 1) continue;
            a = s.node_a, b = s.node_b;
        } else {
            KoppRecord c;
            if (dbm_get(CHAP_KOPP, nr, &c) < 1) continue;
            a = c.node_a, b = c.node_b;
        }
        ++objects;
        const auto pa = node_at(a), pb = node_at(b);
        EXPECT_GT(changed_near(on, off, pa, pb, 40), 20) << row.name << " " << nr << " labelled";
        EXPECT_EQ(changed_near(before, off, pa, pb, 40), 0) << row.name << " " << nr;
    }
    EXPECT_GT(objects, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, LabelSwitch,
    ::testing::Values(SwitchRow{"members", 1059, DRAW_LABELS_MEMBERS, CHAP_STAB},
                      SwitchRow{"couplings", 1066, DRAW_LABELS_COUPLINGS, CHAP_KOPP}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace rumo
