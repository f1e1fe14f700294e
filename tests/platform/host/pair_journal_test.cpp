// The journal of a save of two files together, when something else stands under its name: a
// folder, a pipe nobody writes into or a link to an endless device is never read as a journal,
// so the start neither blocks nor runs away, and the pair and the odd file stay as they are.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string journal_test_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PairJournalOdd : public ::testing::TestWithParam<test::OddFile> {
  protected:
    test::TempDir dir;
};

TEST_P(PairJournalOdd, IsNotReadAndThePairStays) {
    const fs::path pair[] = {dir / "pos.rmo", dir / "pos.teq"};
    std::ofstream(pair[0], std::ios::binary) << "model";
    std::ofstream(pair[1], std::ios::binary) << "sections";
    test::make_odd_file(dir / "pos.rmo.~pair", GetParam());
    EXPECT_FALSE(recover_together(pair));
    EXPECT_EQ(journal_test_bytes(pair[0]), "model");
    EXPECT_EQ(journal_test_bytes(pair[1]), "sections");
    EXPECT_TRUE(is_special_file(dir / "pos.rmo.~pair")) << "it is none of ours: it stays";
}

INSTANTIATE_TEST_SUITE_P(Kinds, PairJournalOdd, ::testing::ValuesIn(test::kOddFiles),
                         [](const auto& kind) { return test::odd_file_name(kind.param); });

// The same targets with a sound journal of ours and the older pair beside them: rolled back, so
// the refusal above is of the odd file and not of every journal.
TEST(PairJournal, OursIsReadAndRollsBack) {
    test::TempDir dir;
    const fs::path pair[] = {dir / "pos.rmo", dir / "pos.teq"};
    std::ofstream(pair[0], std::ios::binary) << "new model";
    std::ofstream(pair[1], std::ios::binary) << "new sections";
    std::ofstream(dir / "pos.rmo.~old", std::ios::binary) << "model";
    std::ofstream(dir / "pos.teq.~old", std::ios::binary) << "sections";
    std::ofstream(dir / "pos.rmo.~pair", std::ios::binary) << "rumo-pair 1\n1\n1\n";
    EXPECT_TRUE(recover_together(pair));
    EXPECT_EQ(journal_test_bytes(pair[0]), "model");
    EXPECT_EQ(journal_test_bytes(pair[1]), "sections");
    EXPECT_FALSE(fs::exists(dir / "pos.rmo.~pair"));
}

}  // namespace
}  // namespace rumo
