#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CopyFileAtomic, ABackupReplacesALinkInsteadOfWritingThroughIt) {
    test::TempDir dir;
    std::ofstream(dir / "Halle.rmo", std::ios::binary) << "model";
    std::ofstream(dir / "brief.txt", std::ios::binary) << "user's own";
    fs::create_symlink(dir / "brief.txt", dir / "Halle.rmo.bak");
    std::string why;
    ASSERT_TRUE(copy_file_atomic(dir / "Halle.rmo", dir / "Halle.rmo.bak", why)) << why;
    EXPECT_EQ(slurp(dir / "brief.txt"), "user's own");
    EXPECT_FALSE(fs::is_symlink(dir / "Halle.rmo.bak"));
    EXPECT_EQ(slurp(dir / "Halle.rmo.bak"), "model");
}

class CopyOntoOddName : public ::testing::TestWithParam<test::OddFile> {};

TEST_P(CopyOntoOddName, IsRefusedWithTheReasonAndLeavesItAlone) {
    test::TempDir dir;
    std::ofstream(dir / "Halle.rmo", std::ios::binary) << "model";
    test::make_odd_file(dir / "Halle.rmo.bak", GetParam());
    std::string why;
    EXPECT_FALSE(copy_file_atomic(dir / "Halle.rmo", dir / "Halle.rmo.bak", why));
    EXPECT_EQ(why, kNameTakenNotPlain);
    EXPECT_TRUE(is_special_file(dir / "Halle.rmo.bak"));
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".~sav"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CopyOntoOddName, ::testing::ValuesIn(test::kOddFiles),
                         [](const ::testing::TestParamInfo<test::OddFile>& row) {
                             return test::odd_file_name(row.param);
                         });

class CopyFromOddFile : public ::testing::TestWithParam<test::OddFile> {};

TEST_P(CopyFromOddFile, IsRefusedAndTheOldBackupStays) {
    test::TempDir dir;
    test::make_odd_file(dir / "Halle.rmo", GetParam());
    std::ofstream(dir / "Halle.rmo.bak", std::ios::binary) << "older";
    std::string why;
    EXPECT_FALSE(copy_file_atomic(dir / "Halle.rmo", dir / "Halle.rmo.bak", why));
    EXPECT_EQ(why, kNotPlainFile);
    EXPECT_EQ(slurp(dir / "Halle.rmo.bak"), "older");
}

INSTANTIATE_TEST_SUITE_P(Kinds, CopyFromOddFile, ::testing::ValuesIn(test::kOddFiles),
                         [](const ::testing::TestParamInfo<test::OddFile>& row) {
                             return test::odd_file_name(row.param);
                         });

TEST(CopyFileAtomic, AFailedWriteKeepsTheOldBackupAndGivesTheReason) {
    test::TempDir dir;
    std::ofstream(dir / "Halle.rmo", std::ios::binary) << "model";
    std::ofstream(dir / "Halle.rmo.bak", std::ios::binary) << "older";
    AtomicFile::set_write_hook([](int, const void*, size_t) -> ssize_t {
        errno = EFBIG;
        return -1;
    });
    std::string why;
    const bool copied = copy_file_atomic(dir / "Halle.rmo", dir / "Halle.rmo.bak", why);
    AtomicFile::set_write_hook(nullptr);
    EXPECT_FALSE(copied);
    EXPECT_EQ(why, "Datei zu groß");
    EXPECT_EQ(slurp(dir / "Halle.rmo.bak"), "older");
}

}  // namespace
}  // namespace rumo
