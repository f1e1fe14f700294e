/*
 * Checks how read_plain_file sorts what stands under a path into PlainRead results, and what it
 * leaves in its two output strings. Odd files, sizes around the limit and missing or empty files
 * are each made in a fresh temporary folder and read once or twice. The result is compared
 * together with `bytes` and `why`, since a refusal must leave no content behind and must give its
 * reason.
 */
#include "platform/host/plain_file.h"

#include <filesystem>
#include <fstream>
#include <ostream>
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
    // Starting with "old" makes the emptiness check below prove that the call clears the string,
    // not merely that it added nothing.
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
    // `bytes` still holds the 100000 characters of the first read, so this refusal must also empty
    // it.
    EXPECT_EQ(read_plain_file(path, content.size() - 1, bytes, why), PlainRead::too_large);
    EXPECT_TRUE(bytes.empty());
    // The limit here is 99999 bytes: 99999 / 1024 = 97.66, which the text gives rounded as 98 kB.
    EXPECT_EQ(why, "größer als 98 kB");
    EXPECT_EQ(too_large_reason(64u << 20), "größer als 64 MB");
}

// Files of a given size (sparse: nothing of them is on the disk) against a reader's limit. A file
// over the limit is refused by its size alone: nothing is read into `bytes`, which never grows, so
// a file of gigabytes costs no memory.
struct SizeRow {
    const char* name;
    std::uintmax_t size;
    std::uintmax_t limit;
    PlainRead result;
};

void PrintTo(const SizeRow& row, std::ostream* out) {
    *out << row.name;
}

class PlainReadSize : public ::testing::TestWithParam<SizeRow> {};

TEST_P(PlainReadSize, IsTakenWithinTheLimitAndRefusedBeyondItUnread) {
    const SizeRow& row = GetParam();
    test::TempDir dir;
    const auto path = dir / "Halle.rmo";
    // resize_file needs an existing file, so an empty one is made first; the growth then reads
    // back as zero bytes.
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, row.size);
    std::string bytes, why;
    // An empty string that was never filled keeps this capacity; a larger one after a refusal
    // would mean that a buffer was allocated for the content.
    const auto unused = bytes.capacity();
    EXPECT_EQ(read_plain_file(path, row.limit, bytes, why), row.result);
    if (row.result == PlainRead::ok) {
        EXPECT_EQ(bytes, std::string(row.size, '\0'));
        EXPECT_TRUE(why.empty());
    } else {
        EXPECT_TRUE(bytes.empty());
        EXPECT_EQ(bytes.capacity(), unused) << "the refused file was read";
        EXPECT_EQ(why, too_large_reason(row.limit));
    }
}

// The 64-bit type keeps 3 * kGiB = 3221225472 from overflowing, as it would in a 32-bit int.
constexpr std::uintmax_t kGiB = std::uintmax_t{1} << 30;

INSTANTIATE_TEST_SUITE_P(
    Sizes, PlainReadSize,
    ::testing::Values(SizeRow{"JustAtTheLimit", 200000, 200000, PlainRead::ok},
                      SizeRow{"OneByteOver", 200001, 200000, PlainRead::too_large},
                      SizeRow{"ThreeGigabytesOverTwo", 3 * kGiB, 2 * kGiB, PlainRead::too_large}),
    [](const ::testing::TestParamInfo<SizeRow>& row) { return std::string(row.param.name); });

TEST(PlainReadTest, MissingAndEmptyFilesAreToldApart) {
    test::TempDir dir;
    std::string bytes, why;
    EXPECT_EQ(read_plain_file(dir / "fehlt.teq", 100, bytes, why), PlainRead::missing);
    EXPECT_EQ(why, "Datei oder Verzeichnis nicht gefunden");
    // The unnamed stream creates the file and closes it at the end of the statement, so it exists
    // with zero bytes before the read.
    std::ofstream(dir / "leer.teq");
    EXPECT_EQ(read_plain_file(dir / "leer.teq", 100, bytes, why), PlainRead::ok);
    EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace rumo
