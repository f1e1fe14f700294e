// Where a test saves pictures of its windows for a person to look at: the folder RUMO_SHOT_DIR
// names, else a folder of the test program's own under the temporary folder (removed at its end),
// so that test runs at the same time never write to the same file.
#pragma once

#include <QString>

#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace rumo::test {

inline QString shot_path(const QString& file) {
    static const TempDir own;
    const char* chosen = std::getenv("RUMO_SHOT_DIR");
    const std::filesystem::path folder =
        chosen && *chosen ? std::filesystem::path(chosen) : own.path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return QString::fromStdString((folder / file.toStdString()).string());
}

}  // namespace rumo::test
