// The hatch-pattern reader: headers, descriptions with commas, line definitions with blanks and
// exponents, comments, CR LF, long lines, definitions before the first header, and a missing
// file.
#include "drawing/hatch_patterns.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/drawing/geometry_struct_io.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Feeds pattern text to CHatchLibrary, as strings through Parse and as a file through Read, and
// checks the patterns, line definitions and names that come out. Each test builds its own library,
// so the order of the tests does not matter. The helper below goes through GetCount and GetName,
// so one comparison with its result covers number, order and name lookup together, while details
// are read straight from the patterns vector.
std::vector<std::string> hatch_names(const CHatchLibrary& lib) {
    std::vector<std::string> names;
    for (int i = 0; i < lib.GetCount(); ++i) names.push_back(lib.GetName(i));
    return names;
}

TEST(HatchPatterns, APatternWithItsLineDefinition) {
    CHatchLibrary lib;
    lib.Parse("*LINES, Parallel lines, 45 degrees, thin\n45, 0,0, 0, .125\n");
    ASSERT_EQ(lib.GetCount(), 1);
    const CHatchPattern& p = lib.patterns[0];
    EXPECT_EQ(p.name, "LINES");
    // The first comma ends the name; later commas and the blank after the first one stay in the
    // description.
    EXPECT_EQ(p.description, " Parallel lines, 45 degrees, thin");
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.lines[0].angle, 45);
    EXPECT_EQ(p.lines[0].xOrigin, 0);
    EXPECT_EQ(p.lines[0].yOffset, 0.125);
    EXPECT_TRUE(p.lines[0].dashes.empty());
}

TEST(HatchPatterns, DashesExponentsCommentsAndEmptyHeaders) {
    CHatchLibrary lib;
    lib.Parse(
        "*DASH,dashed\n"
        "0, 0,0, 0,.125, .125,-.125\n"
        "; a comment between definitions, with *stars* and , commas\n"
        "90, 1e-3, +2, 0, .5\n"
        "*EMPTY,no lines\n"
        "*LAST,the last header");
    EXPECT_EQ(hatch_names(lib), (std::vector<std::string>{"DASH", "EMPTY", "LAST"}));
    const CHatchPattern& dash = lib.patterns[0];
    ASSERT_EQ(dash.lines.size(), 2u);
    EXPECT_EQ(dash.lines[0].dashes, (std::vector<double>{0.125, -0.125}));
    // The result is 1 and not 0.001: without its e the text is 1-3, and the number ends before the
    // second sign.
    EXPECT_EQ(dash.lines[1].xOrigin, 1) << "1e-3 is read as 1-3";
    EXPECT_EQ(dash.lines[1].yOrigin, 2) << "the plus sign is dropped";
    EXPECT_TRUE(lib.patterns[1].lines.empty());
    EXPECT_EQ(lib.patterns[2].description, "the last header");
    // With three patterns, 3 is the first index past the end; both ends of the range give a name
    // instead of failing.
    EXPECT_EQ(lib.GetName(3), "Unknown");
    EXPECT_EQ(lib.GetName(-1), "Unknown");
}

TEST(HatchPatterns, CommentsCrLfLongLinesAndEarlyDefinitionsKeepTheNamesInOrder) {
    const std::string longComment = ";" + std::string(300, 'c') + "\r\n";
    // 305 characters before the CR LF. Its offsets stand behind the blanks, so the yOffset of 4
    // checked below shows that the tail of a long line is read.
    const std::string longDefinition = "0," + std::string(296, ' ') + "1,2,3,4\r\n";
    const std::string text = "0, 0,0, 0,1\r\n" + longComment +
                             "*ANSI31, ANSI Iron, Brick, Stone masonry\r\n"
                             "45, 0,0, 0,.125\r\n"
                             "\r\n" +
                             longDefinition + "*ANSI32,ANSI Steel\r\n;end\r\n*ZIGZAG,Zig\r\n";
    CHatchLibrary lib;
    lib.Parse(text);
    EXPECT_EQ(hatch_names(lib), (std::vector<std::string>{"ANSI31", "ANSI32", "ZIGZAG"}));
    const CHatchPattern& first = lib.patterns[0];
    EXPECT_EQ(first.description, " ANSI Iron, Brick, Stone masonry") << "no CR kept";
    ASSERT_EQ(first.lines.size(), 3u) << "the definition before the header comes first";
    EXPECT_EQ(first.lines[0].yOffset, 1);
    EXPECT_EQ(first.lines[1].angle, 45);
    EXPECT_EQ(first.lines[2].yOffset, 4);
    EXPECT_EQ(lib.patterns[2].description, "Zig");
}

TEST(HatchPatterns, AHeaderWithoutCommaRunsToTheNextComma) {
    CHatchLibrary lib;
    lib.Parse("*ODD name\n1, 2, 3\n*NEXT,x\n");
    ASSERT_EQ(lib.GetCount(), 2);
    // The first comma after ODD stands behind the 1 of the next line, so the name takes in the
    // line break and the would-be definition becomes the description.
    EXPECT_EQ(lib.patterns[0].name, "ODD name\n1");
    EXPECT_EQ(lib.patterns[0].description, " 2, 3");
    EXPECT_EQ(lib.patterns[1].name, "NEXT");
}

TEST(HatchPatterns, AMissingFileGivesAnEmptyLibrary) {
    test::TempDir dir;
    CHatchLibrary lib;
    // Gives the library a pattern first, so the count of 0 shows that a failed Read also empties
    // it.
    lib.Parse("*A,b\n");
    lib.Read(dir / "DRAF.PAT");
    EXPECT_EQ(lib.GetCount(), 0);
    test::spill_bytes((dir / "DRAF.PAT").string(), "*SOLID, Solid fill\n45, 0,0, 0,.125\n");
    lib.Read(dir / "DRAF.PAT");
    EXPECT_EQ(hatch_names(lib), (std::vector<std::string>{"SOLID"}));
}

}  // namespace
}  // namespace rumo
