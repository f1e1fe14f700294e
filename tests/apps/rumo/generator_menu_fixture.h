// What the tests of the generators run from the menu of the running program share, under a real X
// server: the main window on a working copy of the sample with the program's scene in its view,
// steps run on modal dialogs as they open, and the check that the generated nodes lie in the
// view's picture with a member drawn at each.
#pragma once

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <initializer_list>

#include <gtest/gtest.h>

#include "frame/toolbox/work_dialog.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/support/main_window_session.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/shot_folder.h"
#include "tests/support/temp_dir.h"
#include "view/camera.h"
#include "view/view_window.h"

namespace rumo::test {

// Runs `step` on the next modal dialog once it is shown.
inline void on_modal(std::function<void(QWidget*)> step) {
    QTimer::singleShot(0, [step = std::move(step)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        step(modal);
    });
}

// Answers the generator's question (dialog 171) with "replace" once it opens.
inline void answer_replace() {
    on_modal([](QWidget* ask) {
        ASSERT_EQ(ask->objectName(), "dlg_171");
        ask->findChild<QPushButton*>("ctl_1600")->click();
    });
}

// The running program on a copy of the sample named `position`, its view exposed. A test program
// makes its application in its fixture's SetUpTestSuite.
class GeneratorMenu : public ::testing::Test {
  protected:
    explicit GeneratorMenu(const char* position = "portal.rmo") : position_(position) {}

    void SetUp() override {
        window.scene = true;
        ASSERT_NO_FATAL_FAILURE(window.open(dir, position_, 900, 700));
        ASSERT_NE(view_window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_window()));
    }
    void TearDown() override { window.close(); }

    // The view from a slant with the object dialog out of the way, its picture saved as `shot`;
    // every listed node lies in the picture with a member drawn at it.
    void expect_in_view(const char* shot, std::initializer_list<int> nodes) {
        close_work();
        view_set_angles(60, 0, 30);
        view_window()->draw_now();
        QApplication::processEvents();
        const QImage picture =
            QGuiApplication::primaryScreen()->grabWindow(view_window()->winId()).toImage();
        picture.save(shot_path(shot));
        const QRgb background = picture.pixel(2, 2);
        const double ratio = view_window()->devicePixelRatio();
        for (int nr : nodes) {
            KnotRecord k;
            ASSERT_GT(dbm_get(CHAP_KNOT, nr, &k), 0) << nr;
            const double point[3] = {k.x, k.y, k.z};
            double window_xy[3];
            view_project(point, window_xy);
            const int x = static_cast<int>(std::lround(window_xy[0] * ratio));
            const int y =
                picture.height() - 1 - static_cast<int>(std::lround(window_xy[1] * ratio));
            ASSERT_TRUE(picture.rect().contains(x, y)) << nr << " at " << x << ", " << y;
            bool drawn = false;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (picture.rect().contains(x + dx, y + dy) &&
                        picture.pixel(x + dx, y + dy) != background)
                        drawn = true;
            EXPECT_TRUE(drawn) << "node " << nr;
        }
    }

    TempDir dir;
    RecordingMessages boxes;
    MainWindowSession window;

  private:
    const char* position_;
};

}  // namespace rumo::test
