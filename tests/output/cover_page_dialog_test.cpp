// The cover-page data dialog when something else stands where the position's project data belong:
// a folder, a pipe nobody writes into or a link to an endless device. No dialog opens, nothing
// blocks or is written, and the one message names the file and why.
#include "output/ui/cover_page_dialog.h"

#include <QApplication>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "tests/support/odd_files.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

class CoverPageOddData : public ::testing::TestWithParam<test::OddFile> {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        RTFX_SetCurrentFile((dir / "halle.rmo").c_str());
    }
    void TearDown() override {
        RTFX_SetCurrentFile("");
        host_set_config_dir(dir / "gone");
    }
    test::TempDir dir;
    test::RecordingMessages boxes;
};

TEST_P(CoverPageOddData, SaysWhyAndOpensNoDialog) {
    const fs::path data = dir / "halle.dbl";
    test::make_odd_file(data, GetParam());
    EXPECT_EQ(cover_page_dialog(nullptr), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::warning);
    EXPECT_EQ(boxes.boxes[0].text, "Die Projektdaten können nicht gelesen werden:\n" +
                                       data.string() + ": " + kNotPlainFile);
    EXPECT_FALSE(fs::is_regular_file(data)) << "left as it was";
}

INSTANTIATE_TEST_SUITE_P(Kinds, CoverPageOddData, ::testing::ValuesIn(test::kOddFiles),
                         [](const auto& kind) { return test::odd_file_name(kind.param); });

}  // namespace
}  // namespace rumo
