// The cover page's project data: kept beside the position and filled into a template's marks.
#include "platform/rtf/rtf_cover.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

struct FillCase {
    const char* name;
    const char* rtf;
    const char* expected;
};

void PrintTo(const FillCase& row, std::ostream* os) {
    *os << row.name;
}

class CoverFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(CoverFill, MarksOfKnownFieldsTakeTheEscapedValue) {
    const CoverData data = {{"Projekt", "Halle Nord"},
                            {"Bauherr", "M\xC3\xBCller & {S\xC3\xB6hne}\\"}};
    EXPECT_EQ(cover_fill(GetParam().rtf, data), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoverFill,
    ::testing::Values(FillCase{"Plain", "Projekt: @Projekt@\\par", "Projekt: Halle Nord\\par"},
                      FillCase{"BracesBackslashAndUmlautsEscaped", "@Bauherr@",
                               "M\\'fcller & \\{S\\'f6hne\\}\\\\"},
                      FillCase{"UnsetFieldGivesNothing", "[@Datum@]", "[]"},
                      FillCase{"UnknownMarksStay", "a@b@ c@Projekt", "a@b@ c@Projekt"},
                      FillCase{"MarkAfterAnUnknownOne", "x@y@Projekt@", "x@yHalle Nord"},
                      FillCase{"TwoMarksInARow", "@Projekt@@Projekt@", "Halle NordHalle Nord"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CoverData, PathFollowsTheOpenPosition) {
    RTFX_SetCurrentFile("\"/data/Projekt A/halle.rmo\" /p");
    EXPECT_EQ(cover_data_path(), std::filesystem::path("/data/Projekt A/halle.dbl"));
}

TEST(CoverData, RoundTripAndAFailedSaveKeepsTheLastGoodFile) {
    test::TempDir dir;
    const auto path = dir.path() / "halle.dbl";
    CoverData missing;
    EXPECT_TRUE(cover_data_load(path, missing)) << "no file yet is no error";
    EXPECT_TRUE(missing.empty());

    const CoverData data = {
        {"Projekt", "  Halle = Nord  "}, {"Datum", "15.12.2026"}, {"Bemerkung", "not a field"}};
    ASSERT_TRUE(cover_data_save(path, data));
    CoverData back;
    ASSERT_TRUE(cover_data_load(path, back));
    EXPECT_EQ(back.at("Projekt"), "  Halle = Nord  ");
    EXPECT_EQ(back.at("Datum"), "15.12.2026");
    EXPECT_EQ(back.count("Bemerkung"), 0u);

    // A folder in the file's place cannot be replaced: the save fails and says so.
    const auto blocked = dir.path() / "blocked.dbl";
    std::filesystem::create_directories(blocked / "inside");
    EXPECT_FALSE(cover_data_save(blocked, data));
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
}

}  // namespace
}  // namespace rumo
