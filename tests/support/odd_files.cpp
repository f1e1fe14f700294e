/*
 * Puts a folder, a named pipe or a link to /dev/zero in the place of a plain file, clearing the
 * path first and ending the calling test function's helper with a fatal failure if the new entry
 * can't be made.
 */
#include "tests/support/odd_files.h"

#include <system_error>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace rumo::test {

std::string odd_file_name(OddFile kind) {
    switch (kind) {
        case OddFile::folder:
            return "Folder";
        case OddFile::fifo:
            return "Fifo";
        case OddFile::endless:
            return "LinkToDevZero";
    }
    return "Unknown";
}

void make_odd_file(const std::filesystem::path& path, OddFile kind) {
    std::error_code ec;
    // A missing path is no error here, and a link is removed itself, not its target.
    std::filesystem::remove_all(path, ec);
    switch (kind) {
        case OddFile::folder:
            std::filesystem::create_directories(path, ec);
            ASSERT_FALSE(ec) << path << ": " << ec.message();
            break;
        case OddFile::fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
            break;
        case OddFile::endless:
            std::filesystem::create_symlink("/dev/zero", path, ec);
            ASSERT_FALSE(ec) << path << ": " << ec.message();
            break;
    }
}

}  // namespace rumo::test
