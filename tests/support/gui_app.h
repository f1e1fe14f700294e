// The one QApplication of a GUI test program, and the working copy of the sample it starts on.
#pragma once

#include <QApplication>

#include <filesystem>
#include <string>

#include "platform/host/host.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {

// The suite's QApplication, made in SetUpTestSuite and deleted in TearDownTestSuite.
inline QApplication*& gui_app() {
    static QApplication* app = nullptr;
    return app;
}

inline void gui_app_start(const char* program) {
    // QApplication keeps argc and argv for its whole life.
    static std::string name;
    static int argc = 1;
    static char* argv[] = {nullptr, nullptr};
    name = program;
    argv[0] = name.data();
    gui_app() = new QApplication(argc, argv);
}

inline void gui_app_stop() {
    delete gui_app();
    gui_app() = nullptr;
}

// Copies the sample into `dir` as `file_name` and hands it to the host as the program's argument.
inline std::string sample_on_command_line(const TempDir& dir, const char* file_name) {
    std::filesystem::copy_file(RUMO_SAMPLE_POSITION, dir / file_name);
    const std::string position = (dir / file_name).string();
    const char* args[] = {"rumo", position.c_str()};
    host_parse_command_line(2, args);
    return position;
}

}  // namespace rumo::test
