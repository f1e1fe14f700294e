// The member-design position list over files the test writes itself: which files are listed, the
// line of a file, the settings the selection shares, and deleting exactly the chosen files with
// their companions whatever their module name and wherever the working folder is.
#include "handover/member_design_list.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A member-design position as the writers leave it, with the settings that the list reads.
void write_position(const fs::path& path, const std::string& module, int group, int plastic,
                    int lexz, int llnb, const char* lggf = "0.1", const char* lggm = "0.1") {
    std::string root = module.empty() ? "<root>" : "<root modulename=\"" + module + "\">";
    write_text(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root + "<rumo_bd Stabzug=\"" +
                         std::to_string(group) + "\" Plast=\"" + std::to_string(plastic) +
                         "\" Lexz=\"" + std::to_string(lexz) + "\" Llnb=\"" + std::to_string(llnb) +
                         "\" Lggf=\"" + lggf + "\" Lggm=\"" + lggm + "\"/><input/></root>\n");
}

std::vector<std::string> names(const std::vector<MemberDesignListLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.path.filename().string());
    return out;
}

TEST(MemberDesignList, ListsPositionsOfThisModelOnly) {
    test::TempDir dir;
    const fs::path model = dir / "Halle.rmo";
    write_position(dir / "Halle~BD-001.kvx", "S3", 0, 0, 0, 0);
    write_position(dir / "Halle~BD-001A.kvx", "S4", 0, 1, 0, 1);
    write_position(dir / "Other~BD-002.kvx", "S3", 1, 0, 0, 0);     // another model
    write_position(dir / "Halle~BD-0001A.kvx", "S3", 0, 0, 0, 0);   // five characters
    write_text(dir / "Halle~BD-003.kvx", "<root><input/></root>");  // no rumo_bd
    write_text(dir / "Halle~BD-004.kvx", "not xml at all");
    write_position(dir / "Halle~BD-005.txt", "S3", 0, 0, 0, 0);

    const auto lines = member_design_list(model);
    EXPECT_EQ(names(lines), (std::vector<std::string>{"Halle~BD-001.kvx", "Halle~BD-001A.kvx"}));
    for (const auto& l : lines) EXPECT_EQ(l.path.parent_path(), dir.path());
    // "dd.mm.yyyy  hh:mm   S3:  name": the file name at character 25 for a two-character module.
    ASSERT_FALSE(lines.empty());
    const std::string& text = lines[0].text;
    ASSERT_GT(text.size(), 25u);
    EXPECT_EQ(text.substr(2, 1), ".");
    EXPECT_EQ(text.substr(10, 2), "  ");
    EXPECT_EQ(text.substr(14, 1), ":");
    EXPECT_EQ(text.substr(17, 8), "   S3:  ");
    EXPECT_EQ(text.substr(25), "Halle~BD-001.kvx");
    EXPECT_TRUE(member_design_list(dir / "Empty.rmo").empty());
}

// The file to delete comes from the line's path, not from a column of its text: an empty or long
// module name deletes exactly the chosen file with its companions, and a same-named file in the
// working folder stays.
TEST(MemberDesignList, DeletesChosenFilesByPathWithCompanions) {
    test::TempDir dir;
    test::TempDir work;
    const fs::path model = dir / "Pos.rmo";
    write_position(dir / "Pos~BD-001.kvx", "", 0, 0, 0, 0);
    write_position(dir / "Pos~BD-002B.kvx", "S4-Biegedrillknicken-lang", 1, 1, 0, 2);
    write_position(dir / "Pos~BD-003.kvx", "S3", 2, 0, 0, 0);
    for (const char* stem : {"Pos~BD-001", "Pos~BD-002B", "Pos~BD-003"}) {
        write_text(dir / (std::string(stem) + ".teq"), "teq");
        write_text(dir / (std::string(stem) + ".rtf"), "rtf");
    }
    // The exchange file of the position "Pos~BD-004" beside it is that position's.
    write_position(dir / "Pos~BD-004.kvx", "S3", 0, 0, 0, 0);
    write_text(dir / "Pos~BD-004.rmo", "rmo");
    write_position(work / "Pos~BD-001.kvx", "S3", 0, 0, 0, 0);
    write_text(work / "Pos~BD-001.teq", "teq");
    const fs::path old_cwd = fs::current_path();
    fs::current_path(work.path());

    const auto lines = member_design_list(model);
    ASSERT_EQ(lines.size(), 3u);
    std::vector<fs::path> chosen;
    for (const auto& l : lines)
        if (l.path.filename() != "Pos~BD-003.kvx") chosen.push_back(l.path);
    EXPECT_EQ(member_design_delete(chosen), 2);
    fs::current_path(old_cwd);

    for (const char* gone : {"Pos~BD-001.kvx", "Pos~BD-001.teq", "Pos~BD-001.rtf",
                             "Pos~BD-002B.kvx", "Pos~BD-002B.teq", "Pos~BD-002B.rtf"})
        EXPECT_FALSE(fs::exists(dir / gone)) << gone;
    for (const char* kept : {"Pos~BD-003.kvx", "Pos~BD-003.teq", "Pos~BD-003.rtf"})
        EXPECT_TRUE(fs::exists(dir / kept)) << kept;
    EXPECT_TRUE(fs::exists(work / "Pos~BD-001.kvx"));
    EXPECT_TRUE(fs::exists(work / "Pos~BD-001.teq"));
    EXPECT_EQ(names(member_design_list(model)), (std::vector<std::string>{"Pos~BD-003.kvx"}));
}

struct CommonRow {
    const char* name;
    std::vector<std::vector<int>> files;  // group, plastic, lexz, llnb per file
    std::vector<std::string> modules;
    MemberDesignSettingsText expected;
};

void PrintTo(const CommonRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberDesignCommon : public ::testing::TestWithParam<CommonRow> {};

TEST_P(MemberDesignCommon, ShowsWhatTheSelectionShares) {
    const CommonRow& row = GetParam();
    test::TempDir dir;
    std::vector<fs::path> files;
    for (size_t i = 0; i < row.files.size(); ++i) {
        const auto& f = row.files[i];
        const fs::path p = dir / ("P~BD-00" + std::to_string(i + 1) + ".kvx");
        write_position(p, row.modules[i], f[0], f[1], f[2], f[3], "0.25", "1.5");
        files.push_back(p);
    }
    const MemberDesignSettings s = member_design_common(files);
    const MemberDesignSettingsText t = member_design_settings_text(s, s.group == 1 ? "Riegel" : "");
    EXPECT_EQ(t.group, row.expected.group);
    EXPECT_EQ(t.check, row.expected.check);
    EXPECT_EQ(t.load_point, row.expected.load_point);
    EXPECT_EQ(t.loads, row.expected.loads);
    EXPECT_EQ(t.force, row.expected.force);
    EXPECT_EQ(t.moment, row.expected.moment);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MemberDesignCommon,
    ::testing::Values(
        CommonRow{"none_selected", {}, {}, {"", "", "", "", "", ""}},
        CommonRow{"plast_with_s3_is_elastic",
                  {{-1, 1, 12, 0}},
                  {"S3"},
                  {" 000 Gesamtsystem", " Nachweis elastisch", " y.M / z.min", "0.25 ", "1.50 ",
                   " LB: Lastfälle + Einwirkungen"}},
        CommonRow{"plast_with_s4_is_plastic",
                  {{1, 1, 33, 3}},
                  {"S4"},
                  {" 002 Riegel", " Nachweis plastisch", " y.max / z.max", "0.25 ", "1.50 ",
                   " NB: Kollektive aus Gruppe C"}},
        CommonRow{"lb_and_nb_of_one_group",
                  {{1, 0, 0, 0}, {1, 0, 0, 1}},
                  {"S3", "S3"},
                  {" 002 Riegel", " Nachweis elastisch", " y.S / z.S", "0.25 ", "1.50 ", ""}},
        CommonRow{"different_groups_and_checks",
                  {{0, 0, 0, 1}, {1, 1, 0, 1}},
                  {"S3", "S4"},
                  {"", "", " y.S / z.S", "0.25 ", "1.50 ", " NB: Kollektive aus Gruppe A"}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo
