// The program's main window on a working copy of the sample position, as the GUI tests start it.
#pragma once

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "frame/app_settings.h"
#include "frame/position_start.h"
#include "frame/toolbox/work_dialog.h"
#include "apps/rumo/commands.h"
#include "apps/rumo/main_window.h"
#include "apps/rumo/startup.h"
#include "platform/host/host.h"
#include "tests/support/gui_app.h"
#include "tests/support/temp_dir.h"
#include "view/view_input.h"

namespace rumo::test {

// A member of the fixture rather than its base, so fixtures with other bases can use it.
// Call open() and close() through ASSERT_NO_FATAL_FAILURE, as their checks end the test.
class MainWindowSession {
  public:
    // Whether open() installs the calculation's wait pump (and close() removes it).
    bool calc_pump = true;
    // Whether open() wires the program's scene into the view as rumo does (and close() removes
    // it); without it the view draws only its background and axis symbol.
    bool scene = false;

    MainWindow* get() const { return window_.get(); }
    MainWindow* operator->() const { return window_.get(); }

    // The host with its settings in `dir`, a fresh copy of the sample as its position, the main
    // window shown at the given size and the position opened in it.
    void open(const TempDir& dir, const char* file_name, int width, int height) {
        dir_ = dir.path();
        host_set_config_dir(dir_ / "config");
        RTFX_InitHost();
        app_settings_reset();
        if (scene) install_view_wiring();
        sample_on_command_line(dir, file_name);
        window_ = std::make_unique<MainWindow>();
        set_command_window(window_.get());
        if (calc_pump) install_calc_wait_pump();
        window_->resize(width, height);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        ASSERT_EQ(file_open(0), 1);
        app_position_opened();
    }

    void close() {
        close_work();
        close_display();
        QApplication::processEvents();
        set_command_window(nullptr);
        window_.reset();
        if (calc_pump) calc_set_wait_pump(nullptr);
        view_input_reset();
        if (scene) remove_view_wiring();
        // Settings written after the test go nowhere.
        host_set_config_dir(dir_ / "gone");
    }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace rumo::test
