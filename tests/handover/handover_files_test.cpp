// Why a hand-over file cannot be written, as the dialogs say it: the sentence names the file and
// the first thing on the way that stops it. The cases are made so that root is stopped too (a
// folder without write permission would not stop root).
#include "handover/handover_files.h"

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/plain_file.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

struct FailureRow {
    const char* name;
    const char* file;                // below the test's folder
    const char* reason;              // "%" stands for the test's folder
    const char* writer_reason = "";  // what the writer that failed gave
};

void PrintTo(const FailureRow& row, std::ostream* os) {
    *os << row.name;
}

class HandoverWriteFailure : public ::testing::TestWithParam<FailureRow> {
  protected:
    void SetUp() override {
        std::ofstream(dir / "datei") << "x";
        fs::create_directory(dir / "ordner.kvx");
        std::ofstream(dir / "fest.kvx") << "x";
        fs::permissions(dir / "fest.kvx", fs::perms::owner_read | fs::perms::group_read);
    }
    test::TempDir dir;
};

TEST_P(HandoverWriteFailure, NamesTheFileAndTheCause) {
    std::string reason = GetParam().reason;
    if (const size_t at = reason.find('%'); at != std::string::npos)
        reason.replace(at, 1, dir.path().string());
    const fs::path file = dir / GetParam().file;
    EXPECT_EQ(handover_write_failure(file, GetParam().writer_reason),
              "Die Datei " + file.string() + " kann nicht geschrieben werden: " + reason + ".");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HandoverWriteFailure,
    ::testing::Values(
        FailureRow{"folder_missing", "fehlt/pos~BD-000.kvx", "der Ordner %/fehlt fehlt"},
        FailureRow{"folder_is_a_file", "datei/pos~BD-000.kvx",
                   "%/datei ist kein Ordner, sondern eine Datei"},
        FailureRow{"deeper_below_a_file", "datei/a/b/pos~BD-000.kvx",
                   "%/datei ist kein Ordner, sondern eine Datei"},
        FailureRow{"name_is_a_folder", "ordner.kvx", "unter diesem Namen steht ein Ordner"},
        FailureRow{"read_only_file", "fest.kvx", "sie ist schreibgeschützt"},
        // Where nothing on the way stops it, the writer's own reason (a file-size limit).
        FailureRow{"writer_reason", "neu.kvx", "Datei zu groß", "Datei zu groß"},
        FailureRow{"folder_before_writer_reason", "ordner.kvx",
                   "unter diesem Namen steht ein Ordner", "Ist ein Verzeichnis"}),
    [](const ::testing::TestParamInfo<FailureRow>& p) { return std::string(p.param.name); });

TEST(HandoverCopyTemplate, AMissingTemplateIsNamed) {
    test::TempDir dir;
    std::string why;
    EXPECT_FALSE(handover_copy_template(dir / "keine.kvx", dir / "pos~S3-1au.kvx", &why));
    EXPECT_EQ(why, "Die Vorlage " + (dir / "keine.kvx").string() + " kann nicht gelesen werden.");
    EXPECT_FALSE(fs::exists(dir / "pos~S3-1au.kvx"));
}

// A folder, a pipe nobody writes into or a link to an endless device in place of a template: it
// is never copied from, nothing is written, and why says what stands there.
class HandoverOddTemplate : public ::testing::TestWithParam<test::OddFile> {
  protected:
    test::TempDir dir;
};

TEST_P(HandoverOddTemplate, IsNeitherReadNorCopied) {
    const fs::path from = dir / "KV-PLOX_S3 Vorbelegung.kvx";
    test::make_odd_file(from, GetParam());
    const std::string said =
        "Die Vorlage " + from.string() + " kann nicht gelesen werden.\n" + kNotPlainFile;
    std::string bytes = "alt", why;
    EXPECT_EQ(handover_read_template(from, bytes, why), PlainRead::special);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(why, said);
    why.clear();
    EXPECT_FALSE(handover_copy_template(from, dir / "pos~S3-1au.kvx", &why));
    EXPECT_EQ(why, said);
    EXPECT_FALSE(fs::exists(dir / "pos~S3-1au.kvx"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, HandoverOddTemplate, ::testing::ValuesIn(test::kOddFiles),
                         [](const auto& kind) { return test::odd_file_name(kind.param); });

TEST(HandoverCopyTemplate, APlainTemplateIsCopiedWhole) {
    test::TempDir dir;
    const std::string text = "<?xml version=\"1.0\"?><root/>\n";
    std::ofstream(dir / "vorlage.kvx", std::ios::binary) << text;
    std::string bytes, why = "alt";
    EXPECT_EQ(handover_read_template(dir / "vorlage.kvx", bytes, why), PlainRead::ok);
    EXPECT_EQ(bytes, text);
    EXPECT_EQ(why, "");
    EXPECT_TRUE(handover_copy_template(dir / "vorlage.kvx", dir / "pos~S3-1au.kvx", &why));
    std::ifstream in(dir / "pos~S3-1au.kvx", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

}  // namespace
}  // namespace rumo
