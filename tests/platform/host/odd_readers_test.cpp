// The host's own readers beside a position and in the settings folder, met with a folder, a pipe
// nobody writes into or a link to /dev/zero: the settings file, the lock file and the commit
// journal. Each refuses at once, says why where a user would otherwise wonder, and goes on.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/ini_file.h"
#include "platform/host/plain_file.h"
#include "platform/host/position_lock.h"
#include "tests/support/odd_files.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {
namespace fs = std::filesystem;

std::string text_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class OddHostFile : public ::testing::TestWithParam<test::OddFile> {
  protected:
    void make(const fs::path& path) {
        test::make_odd_file(path, GetParam());
        // A folder with contents, so that no clean-up takes it away before it is met.
        if (GetParam() == test::OddFile::folder) std::ofstream(path / "inhalt") << "x";
    }
    test::TempDir dir;
};

TEST_P(OddHostFile, SettingsFileIsRefusedWithTheReasonAndDefaultsHold) {
    fs::create_directories(dir / "config");
    make(dir / "config" / "host.ini");
    IniFile ini;
    std::string why;
    EXPECT_FALSE(ini.load(dir / "config" / "host.ini", &why));
    EXPECT_EQ(why, kNotPlainFile);
    EXPECT_TRUE(ini.sections().empty());

    // The program's settings: one box names the file and the reason, and the values are the
    // defaults (none stored).
    test::RecordingMessages boxes;
    host_set_config_dir(dir / "config");
    EXPECT_FALSE(host_get("getp/Wsave").has_value());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find((dir / "config" / "host.ini").string()), std::string::npos);
    EXPECT_NE(boxes.boxes[0].text.find(kNotPlainFile), std::string::npos);
    host_set_config_dir(dir / "gone");
}

TEST_P(OddHostFile, LockFileIsNoLockAndNamesNoHolder) {
    std::ofstream(dir / "Halle.rmo") << "model";
    make(position_lock_file(dir / "Halle.rmo"));
    EXPECT_FALSE(position_lock_holder(dir / "Halle.rmo").has_value());
    PositionLock lock;
    EXPECT_EQ(lock.acquire(dir / "Halle.rmo"), PositionLock::Result::failed);
    EXPECT_FALSE(lock.held());
    // Not held, so the odd file is not taken away on letting go either.
    lock.release();
    EXPECT_TRUE(fs::exists(fs::symlink_status(position_lock_file(dir / "Halle.rmo"))));
}

TEST_P(OddHostFile, JournalThatIsNoFileRollsNothingBack) {
    const std::vector<fs::path> targets = {dir / "Halle.rmo", dir / "Halle.teq"};
    std::ofstream(targets[0]) << "model";
    std::ofstream(targets[1]) << "sections";
    make(fs::path(targets[0].string() + ".~pair"));
    recover_together(targets);
    EXPECT_EQ(text_of(targets[0]), "model");
    EXPECT_EQ(text_of(targets[1]), "sections");
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddHostFile, ::testing::ValuesIn(test::kOddFiles),
                         [](const ::testing::TestParamInfo<test::OddFile>& p) {
                             return test::odd_file_name(p.param);
                         });

TEST(SettingsFile, OneBeyondItsLimitIsRefusedAndNamed) {
    test::TempDir dir;
    fs::create_directories(dir / "config");
    std::ofstream(dir / "config" / "host.ini", std::ios::binary)
        << "[profile]\nA=1\n"
        << std::string(kMaxIniFileBytes, ';');
    IniFile ini;
    std::string why;
    EXPECT_FALSE(ini.load(dir / "config" / "host.ini", &why));
    EXPECT_EQ(why, "größer als 1 MB");
    test::RecordingMessages boxes;
    host_set_config_dir(dir / "config");
    EXPECT_FALSE(host_get("getp/A").has_value());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("größer als 1 MB"), std::string::npos);
    host_set_config_dir(dir / "gone");
}

}  // namespace
}  // namespace rumo
