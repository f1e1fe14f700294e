// rumoze's command line: the last plain parameter is the model, flags change nothing, absolute
// paths begin with "/" and are never flags, and the drawing path replaces only the file
// name's extension, taking a relative model from the current folder.
#include "apps/rumoze/command_line.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

struct LineRow {
    const char* name;
    std::vector<std::string> params;
    const char* currentDir;
    const char* model;    // the model path the parser takes
    const char* drawing;  // the drawing path made from it
};

void PrintTo(const LineRow& row, std::ostream* os) {
    *os << row.name;
}

class CommandLineRows : public ::testing::TestWithParam<LineRow> {};

TEST_P(CommandLineRows, GiveTheModelAndTheDrawingPath) {
    const LineRow& r = GetParam();
    const DwoCommandLine line = ParseDwoCommandLine(r.params);
    EXPECT_EQ(line.modelPath, r.model);
    EXPECT_EQ(DwoPathFromModel(line.modelPath, r.currentDir), r.drawing);
}

const LineRow kLineRows[] = {
    {"DotsInFolderAndName",
     {"/home/u/P.1/Pos.1.rmo"},
     "/x",
     "/home/u/P.1/Pos.1.rmo",
     "/home/u/P.1/Pos.1.dwo"},
    {"NoExtensionInADottedFolder",
     {"/home/u/P.1/Pos"},
     "/x",
     "/home/u/P.1/Pos",
     "/home/u/P.1/Pos.dwo"},
    {"FromDrafAfterThePath",
     {"/home/u/Pos.rmo", "-FromDRAF"},
     "/x",
     "/home/u/Pos.rmo",
     "/home/u/Pos.dwo"},
    {"FromDrafLowerCaseFirst",
     {"--fromdraf", "/home/u/Pos.rmo"},
     "/x",
     "/home/u/Pos.rmo",
     "/home/u/Pos.dwo"},
    {"TwoPlainParametersTheLastWins",
     {"/a/One.rmo", "/b/Two.rmo"},
     "/x",
     "/b/Two.rmo",
     "/b/Two.dwo"},
    {"RumosStartOptionsAfterThePath",
     {"/home/u/Pos.rmo", "/call", "/norda"},
     "/x",
     "/home/u/Pos.rmo",
     "/home/u/Pos.dwo"},
    {"AFileInTheRootIsAPath", {"/Pos1.rmo"}, "/x", "/Pos1.rmo", "/Pos1.dwo"},
    {"NameOnlyFromTheCurrentFolder", {"Pos1.rmo"}, "/home/u", "Pos1.rmo", "/home/u/Pos1.dwo"},
    {"NameOnlyInTheRootFolder", {"Pos1.rmo"}, "", "Pos1.rmo", "/Pos1.dwo"},
    {"RelativeWithAFolder", {"sub.d/Pos"}, "/home/u", "sub.d/Pos", "/home/u/sub.d/Pos.dwo"},
    {"NoParameter", {}, "/home/u", "", "/home/u/.dwo"},
    {"OnlyFlags", {"-x", "/opt"}, "/home/u", "", "/home/u/.dwo"},
};

INSTANTIATE_TEST_SUITE_P(Rumoze, CommandLineRows, ::testing::ValuesIn(kLineRows),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CommandLine, FlagsBeginWithADashOrAreTheSuitesOptionWords) {
    const struct {
        const char* param;
        bool flag;
    } rows[] = {
        {"-FromDRAF", true}, {"--FromDRAF", true}, {"/call", true}, {"/home/u/P.rmo", false},
        {"/P.rmo", false},   {"Pos.rmo", false},   {"-", false},    {"/", false},
        {"", false},         {"FromDRAF", false},
    };
    for (const auto& r : rows) EXPECT_EQ(IsDwoFlag(r.param), r.flag) << r.param;
}

// rumo asks for a new drawing in place of the one beside the position with "-NewDrawing"; the
// word must match whole, and a plain word of that name is a model path.
TEST(CommandLine, TheNewDrawingFlagInAnyCaseAndPlace) {
    const struct {
        std::vector<std::string> params;
        bool newDrawing;
        const char* model;
    } rows[] = {
        {{"/home/u/P.rmo", "-NewDrawing"}, true, "/home/u/P.rmo"},
        {{"--newdrawing", "/home/u/P.rmo", "/call"}, true, "/home/u/P.rmo"},
        {{"/home/u/P.rmo", "/NEWDRAWING"}, true, "/home/u/P.rmo"},
        {{"/home/u/P.rmo"}, false, "/home/u/P.rmo"},
        {{"/home/u/P.rmo", "-FromDRAF"}, false, "/home/u/P.rmo"},
        {{"/home/u/P.rmo", "-NewDrawings"}, false, "/home/u/P.rmo"},
        {{"/home/u/P.rmo", "-New"}, false, "/home/u/P.rmo"},
        {{"NewDrawing"}, false, "NewDrawing"},
    };
    for (const auto& r : rows) {
        const DwoCommandLine line = ParseDwoCommandLine(r.params);
        EXPECT_EQ(line.newDrawing, r.newDrawing) << r.params.back();
        EXPECT_EQ(line.modelPath, r.model) << r.params.back();
    }
}

// A model name that is only an extension is what a caller makes of an empty position name: it
// would give the drawing ".dwo" and a lock in the working folder.
TEST(CommandLine, ANameOfOnlyAnExtensionNamesNoPosition) {
    const struct {
        const char* model;
        bool names;
    } rows[] = {
        {".rmo", false},           {"/home/u/.rmo", false},
        {"/home/u/", false},       {"Pos.rmo", true},
        {"/home/u/P.1/Pos", true}, {"/home/.u/Pos.rmo", true},
        {"/home/u/a.b", true},     {"Pos", true},
    };
    for (const auto& r : rows) EXPECT_EQ(NamesPosition(r.model), r.names) << r.model;
}

TEST(CommandLine, TheCurrentFolderHasNoTrailingSlash) {
    const std::filesystem::path keep = std::filesystem::current_path();
    const test::TempDir dir;
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(GetCurrentDir(), std::filesystem::canonical(dir.path()).string());
    std::filesystem::current_path("/");
    EXPECT_EQ(GetCurrentDir(), "");
    std::filesystem::current_path(keep);
}

}  // namespace
}  // namespace rumo
