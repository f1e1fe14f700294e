#include "platform/host/plain_file.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

class OddReadTest : public ::testing::TestWithParam<test::OddFile> {};

TEST_P(OddReadTest, IsRefusedAtOnceWithTheReason) {
    test::TempDir dir;
    const auto path = dir / "Halle.teq";
    test::make_odd_file(path, GetParam());
    std::string bytes = "old", why;
    EXPECT_EQ(read_plain_file(path, 1 << 20, bytes, why), PlainRead::special);
    EXPECT_EQ(why, kNotPlainFile);
    EXPECT_TRUE(bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddReadTest, ::testing::ValuesIn(test::kOddFiles),
                         [](const ::testing::TestParamInfo<test::OddFile>& row) {
                             return test::odd_file_name(row.param);
                         });

TEST(PlainReadTest, TakesAFileUpToItsLimitAndRefusesOneByteMore) {
    test::TempDir dir;
    const auto path = dir / "a.bin";
    const std::string content(100000, 'x');
    std::ofstream(path, std::ios::binary) << content;
    std::string bytes, why;
    EXPECT_EQ(read_plain_file(path, content.size(), bytes, why), PlainRead::ok);
    EXPECT_EQ(bytes, content);
    EXPECT_EQ(read_plain_file(path, content.size() - 1, bytes, why), PlainRead::too_large);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(why, "größer als 98 kB");
    EXPECT_EQ(too_large_reason(64u << 20), "größer als 64 MB");
}

TEST(PlainReadTest, MissingAndEmptyFilesAreToldApart) {
    test::TempDir dir;
    std::string bytes, why;
    EXPECT_EQ(read_plain_file(dir / "fehlt.teq", 100, bytes, why), PlainRead::missing);
    EXPECT_EQ(why, "Datei oder Verzeichnis nicht gefunden");
    std::ofstream(dir / "leer.teq");
    EXPECT_EQ(read_plain_file(dir / "leer.teq", 100, bytes, why), PlainRead::ok);
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace rumo
