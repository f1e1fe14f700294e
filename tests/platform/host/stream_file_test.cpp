// A stream file (a protocol or trace beside a position) with something planted under its name:
// a link to a user's file is replaced when it closes, a pipe and a folder are refused at once, a
// failed write makes the close fail with the file and the reason, and the target stays as it was.
#include "platform/host/stream_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "platform/host/system_reason.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// Opening follows a symbolic link, so this gives the content behind a link; whether the link
// itself is gone needs a check of its own.
std::string sf_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

enum class Planted { nothing, link_to_users_file, fifo, folder, failed_write };

struct StreamRow {
    const char* name;
    Planted planted;
    int error;  // of the close; 0 when the file replaces its target, kRefused when never opened
};

// Negative, so it can be confused neither with 0 for success nor with an errno value such as EIO,
// which is positive.
constexpr int kRefused = -1;

void PrintTo(const StreamRow& row, std::ostream* out) {
    *out << row.name;
}

class StreamTarget : public ::testing::TestWithParam<StreamRow> {
  protected:
    // The hook is static and would outlive the test; clearing it here also covers an ASSERT that
    // leaves the body early, so that later tests write normally.
    void TearDown() override { AtomicFile::set_write_hook(nullptr); }
    test::TempDir dir;
};

// Rows with kRefused end right after open. The others write one line, close, and are judged by
// `error`: 0 wants the new text under the target, an errno value wants the older text kept and
// that reason in the message.
TEST_P(StreamTarget, ReplacesItOnCloseOrSaysWhy) {
    const StreamRow& row = GetParam();
    const fs::path target = dir / "Halle~dyna.txt";
    const fs::path user_file = dir / "Brief.txt";
    // Written in every row, not only for the link, so the check of its content and the count of
    // folder entries hold for all of them.
    std::ofstream(user_file, std::ios::binary) << "user's own";
    switch (row.planted) {
        case Planted::nothing:
            break;
        case Planted::link_to_users_file:
            fs::create_symlink(user_file, target);
            break;
        case Planted::fifo:
            ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
            break;
        case Planted::folder:
            // The inner folder makes the target non-empty, so it could not be replaced by a plain
            // rename or removed as an empty directory.
            fs::create_directories(target / "inhalt");
            break;
        case Planted::failed_write:
            std::ofstream(target, std::ios::binary) << "older";
            // Every write through the hook fails with EIO, the same value the row carries in
            // `error`, so the message can be matched against it below.
            AtomicFile::set_write_hook([](int, const void*, size_t) -> ssize_t {
                errno = EIO;
                return -1;
            });
            break;
    }
    StreamFile file;
    if (row.error == kRefused) {
        EXPECT_FALSE(file.open(target));
        // A folder is refused with the system's own text for EISDIR, the pipe with the fixed text
        // for things that are not plain files.
        const std::string reason =
            row.planted == Planted::folder ? system_reason(EISDIR) : std::string(kNotPlainFile);
        EXPECT_EQ(file.error(),
                  "Die Datei " + target.string() + " kann nicht ersetzt werden: " + reason);
        EXPECT_EQ(file.stream(), nullptr);
        EXPECT_TRUE(is_special_file(target));
        // The two entries are Brief.txt and the planted target; a third would be a file that the
        // refused open left behind. The iterator does not descend, so "inhalt" is not counted.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
        return;
    }
    ASSERT_TRUE(file.open(target)) << file.error();
    ASSERT_NE(file.stream(), nullptr);
    // The result is not checked here: a failed write has to be reported by close, whose return
    // value decides the row.
    std::fprintf(file.stream(), "Eigenwert %d\n", 1);
    const bool closed = file.close();
    AtomicFile::set_write_hook(nullptr);
    EXPECT_EQ(file.stream(), nullptr);
    EXPECT_EQ(sf_bytes(user_file), "user's own");
    if (row.error == 0) {
        EXPECT_TRUE(closed) << file.error();
        // symlink_status looks at the name itself. Had the stream written through the link, it
        // would still be a link here, and Brief.txt would hold the new line.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_EQ(sf_bytes(target), "Eigenwert 1\n");
    } else {
        EXPECT_FALSE(closed);
        // rfind from position 0 can only match at the start, so this asks for the message to begin
        // with the file's path.
        EXPECT_EQ(file.error().rfind("Die Datei " + target.string(), 0), 0u) << file.error();
        EXPECT_NE(file.error().find(system_reason(row.error)), std::string::npos) << file.error();
        if (row.planted == Planted::folder) {
            EXPECT_TRUE(fs::is_directory(target / "inhalt"));
        } else {
            EXPECT_EQ(sf_bytes(target), "older");
        }
    }
    // Holds after success and failure alike: no entry with ".~sav" in its name may remain beside
    // the target.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".~sav"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Planted, StreamTarget,
    ::testing::Values(StreamRow{"Nothing", Planted::nothing, 0},
                      StreamRow{"LinkToAUsersFile", Planted::link_to_users_file, 0},
                      StreamRow{"Fifo", Planted::fifo, kRefused},
                      StreamRow{"Folder", Planted::folder, kRefused},
                      StreamRow{"FailedWrite", Planted::failed_write, EIO}),
    [](const ::testing::TestParamInfo<StreamRow>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo
