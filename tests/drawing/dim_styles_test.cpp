// The dimension-style file: the default line byte for byte, lines of 13, 14, 16 and 20 fields,
// words, long lines, CR LF, a missing file created with the default style, and an empty file
// whose callers fall back on the built-in default.
#include "drawing/dim_styles.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "drawing/draw_paths.h"
#include "drawing/draw_settings.h"
#include "tests/drawing/geometry_struct_io.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

const char kDefaultStyleLine[] =
    "Default \t0 \t200 \t1 \t0.75 \tCONTINUOUS \tMSTRICH \t0.1 \t1 \t7 \t7 \tCONTINUOUS "
    "\tSTANDARD \t0.15 \t0 \t0.5\r\n";

class DimStyles : public ::testing::Test {
  protected:
    DimStyles() : keepCf(g_cfDir) {
        g_cfDir = dir.path();
        g_dimStyles.clear();
    }
    ~DimStyles() override {
        g_cfDir = keepCf;
        g_dimStyles.clear();
    }
    std::filesystem::path file() const { return dir / "DRAFBem.def"; }

    test::TempDir dir;
    std::filesystem::path keepCf;
};

TEST_F(DimStyles, TheDefaultStyleIsWrittenByteForByte) {
    EXPECT_EQ(CDimStyle().Write(), kDefaultStyleLine);
    CDimStyle s;
    s.name = "Fein";
    s.double4 = 1e-5;
    s.scaleBase = 0.125;
    s.double15 = 1234567;
    EXPECT_EQ(s.Write(),
              "Fein \t0 \t200 \t1 \t1e-05 \tCONTINUOUS \tMSTRICH \t0.1 \t1 \t7 \t7 \tCONTINUOUS "
              "\tSTANDARD \t0.125 \t0 \t1.23457e+06\r\n");
}

// A missing file is made with the styles the default settings name: the default style and its
// numbered copies up to the settings' default index 4, which the options page then shows.
TEST_F(DimStyles, AMissingFileIsCreatedWithTheStylesTheDefaultsName) {
    ASSERT_EQ(CDrawSettings().dimStyle, 4);
    EXPECT_EQ(LoadDimStyles(), 5);
    std::string expected = kDefaultStyleLine;
    for (int i = 1; i <= 4; ++i) {
        std::string line = kDefaultStyleLine;
        line.replace(0, 7, "Bemassung" + std::to_string(i));
        expected += line;
    }
    EXPECT_EQ(test::slurp_bytes(file().string()), expected);
    EXPECT_EQ(GetDimStyleName(CDrawSettings().dimStyle), "Bemassung4");
    // And reads back as those styles.
    g_dimStyles.clear();
    ASSERT_EQ(LoadDimStyles(), 5);
    EXPECT_EQ(g_dimStyles[0].Write(), kDefaultStyleLine);
    EXPECT_EQ(g_dimStyles[4].name, "Bemassung4");
    EXPECT_EQ(g_dimStyles[4].scaleBase, CDimStyle().scaleBase);
}

struct LineRow {
    std::string name;
    std::string bytes;
    int styles;
    std::string firstName;
    double scale;
    int int14;
    double double15;
};

void PrintTo(const LineRow& row, std::ostream* os) {
    *os << row.name;
}

class DimStyleLines : public DimStyles, public ::testing::WithParamInterface<LineRow> {};

TEST_P(DimStyleLines, ReadAsTheRulesSay) {
    const LineRow& r = GetParam();
    test::spill_bytes(file().string(), r.bytes);
    ASSERT_EQ(LoadDimStyles(), r.styles);
    if (r.styles == 0) return;
    EXPECT_EQ(g_dimStyles[0].name, r.firstName);
    EXPECT_EQ(g_dimStyles[0].scaleBase, r.scale);
    EXPECT_EQ(g_dimStyles[0].int14, r.int14);
    EXPECT_EQ(g_dimStyles[0].double15, r.double15);
}

std::string dim_fields(int n, const char* end = "\n") {
    std::string line = "Mass";
    for (int k = 1; k < n; ++k) line += "\t" + std::to_string(k == 13 ? 0 : k);
    if (n > 13) line.replace(line.find("\t0", line.find("\t12")), 2, "\t0.2");
    return line + end;
}

INSTANTIATE_TEST_SUITE_P(
    Drawing, DimStyleLines,
    ::testing::Values(
        LineRow{"default_line", kDefaultStyleLine, 1, "Default", 0.15, 0, 0.5},
        LineRow{"fourteen_fields", dim_fields(14), 1, "Mass", 0.2, 0, 0.5},
        LineRow{"fourteen_without_line_end", dim_fields(14, ""), 0, "", 0, 0, 0},
        LineRow{"sixteen_fields", dim_fields(16), 1, "Mass", 0.2, 14, 15},
        LineRow{"twenty_fields", dim_fields(20), 1, "Mass", 0.2, 14, 15},
        LineRow{"two_words", "Two Words" + dim_fields(14).substr(4), 1, "Two", 0.2, 0, 0.5},
        LineRow{"empty_file", "", 0, "", 0, 0, 0},
        LineRow{"empty_lines", "\n\r\n\n", 0, "", 0, 0, 0},
        LineRow{"second_line_only", dim_fields(13) + std::string(kDefaultStyleLine), 1, "Default",
                0.15, 0, 0.5},
        LineRow{"long_word", std::string(300, 'W') + dim_fields(14).substr(4), 1,
                std::string(127, 'W'), 0.2, 0, 0.5},
        LineRow{"german_decimal_comma", "Komma\t1\t2\t3\t0,5\tA\tB\t0,1\t1\t7\t7\tC\tD\t0,25\n", 1,
                "Komma", 0.0, 0, 0.5}),
    [](const ::testing::TestParamInfo<LineRow>& p) { return p.param.name; });

TEST_F(DimStyles, ALineLongerThan511IsTakenInPieces) {
    // 600 bytes before the line end: the first piece has no tab beyond its 511 bytes, the rest
    // is a line of its own that holds the fields.
    const std::string line = std::string(511, 'x') + dim_fields(14);
    test::spill_bytes(file().string(), line);
    ASSERT_EQ(LoadDimStyles(), 1);
    EXPECT_EQ(g_dimStyles[0].name, "Mass");
}

TEST_F(DimStyles, AnEmptyListFallsBackOnTheDefaultAndReloads) {
    test::spill_bytes(file().string(), "");
    EXPECT_EQ(GetDimStyleCount(), 0);
    EXPECT_EQ(GetDimStyleName(4), "Default");
    EXPECT_EQ(GetDimStyleScale(0), 0.15);
    // The file is asked again while the list is empty.
    test::spill_bytes(file().string(), dim_fields(14) + kDefaultStyleLine);
    EXPECT_EQ(GetDimStyleCount(), 2);
    EXPECT_EQ(GetDimStyleName(5), "Mass") << "out of range takes style 0";
    EXPECT_EQ(GetDimStyleName(1), "Default");
    EXPECT_EQ(GetDimStyleScale(-1), 0.2);
}

TEST_F(DimStyles, SaveWritesEveryStyle) {
    test::spill_bytes(file().string(), dim_fields(16) + kDefaultStyleLine);
    ASSERT_EQ(LoadDimStyles(), 2);
    const std::filesystem::path out = dir / "copy.def";
    ASSERT_EQ(SaveDimStyles(out), 2);
    std::vector<CDimStyle> back = ParseDimStyles(test::slurp_bytes(out.string()));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Write(), g_dimStyles[0].Write());
    EXPECT_EQ(back[1].Write(), kDefaultStyleLine);
}

// Words of 127 bytes and the longest numbers make a line longer than the reader takes whole:
// it is written within 511 bytes and reads back as the same style, the name and every number
// kept, the unused texts cut from their ends, the longest first.
TEST_F(DimStyles, AStyleTooLongForOneLineIsWrittenSoThatItReadsBack) {
    CDimStyle s;
    s.name = std::string(127, 'N');
    s.text5 = std::string(127, 'a');
    s.text6 = "kurz";
    s.text11 = std::string(127, 'b');
    s.text12 = std::string(100, 'c');
    s.int1 = s.int2 = s.int3 = s.int8 = s.int9 = s.int10 = s.int14 = -2147483647 - 1;
    s.double4 = s.double7 = s.double15 = -1.5e-300;
    s.scaleBase = 0.123456;
    const std::string line = s.Write();
    EXPECT_EQ(line.size(), 511u);
    const std::vector<CDimStyle> back = ParseDimStyles(line + s.Write());
    ASSERT_EQ(back.size(), 2u);
    const CDimStyle& b = back[0];
    EXPECT_EQ(b.name, s.name);
    EXPECT_EQ(b.scaleBase, 0.123456);
    EXPECT_EQ(b.int1, s.int1);
    EXPECT_EQ(b.int14, s.int14);
    EXPECT_EQ(b.double15, -1.5e-300);
    EXPECT_EQ(b.text6, "kurz");
    // 511 - 2 (CR LF) - 30 (blanks and tabs) - 127 (name) - 7 * 11 - 3 * 9 - 8 (numbers) = 240
    // bytes for the four texts: the text style keeps its 100 and "kurz" its 4, the two long
    // unused texts are cut to share the other 136 evenly.
    EXPECT_EQ(b.text12, s.text12);
    EXPECT_EQ(b.text5, std::string(68, 'a'));
    EXPECT_EQ(b.text11, std::string(68, 'b'));
    EXPECT_EQ(b.Write(), line);
    // Saved and loaded, the file gives the same two styles.
    g_dimStyles = {s, CDimStyle()};
    ASSERT_EQ(SaveDimStyles(file()), 2);
    g_dimStyles.clear();
    ASSERT_EQ(LoadDimStyles(), 2);
    EXPECT_EQ(g_dimStyles[0].Write(), line);
    EXPECT_EQ(g_dimStyles[1].Write(), kDefaultStyleLine);
}

// Which texts give bytes to a line too long: the unused ones (fields 5, 6, 11) from their ends,
// the longest first, and the text style the DXF takes (field 12) not while they can; a line that
// fits is written whole, and a cut one takes all 511 bytes.
struct TextCutRow {
    std::string name;
    bool longestNumbers;  // otherwise the default numbers
    size_t text5, text6, text11, text12;
    size_t kept5, kept6, kept11;  // what reads back of each; field 12 always whole
};

void PrintTo(const TextCutRow& row, std::ostream* os) {
    *os << row.name;
}

class DimStyleCuts : public DimStyles, public ::testing::WithParamInterface<TextCutRow> {};

TEST_P(DimStyleCuts, TheUnusedTextsGiveWayBeforeTheTextStyle) {
    const TextCutRow& r = GetParam();
    CDimStyle s;
    s.name = std::string(127, 'N');
    s.text5 = std::string(r.text5, 'a');
    s.text6 = std::string(r.text6, 'b');
    s.text11 = std::string(r.text11, 'c');
    s.text12 = std::string(r.text12, 'd');
    if (r.longestNumbers) {
        // 7 * 11 + 4 * 13 bytes: 350 are left to the five texts, 96 beside two of 127.
        s.int1 = s.int2 = s.int3 = s.int8 = s.int9 = s.int10 = s.int14 = -2147483647 - 1;
        s.double4 = s.double7 = s.scaleBase = s.double15 = -1.23457e-300;
    }
    const std::string line = s.Write();
    const std::vector<CDimStyle> back = ParseDimStyles(line);
    ASSERT_EQ(back.size(), 1u);
    const CDimStyle& b = back[0];
    EXPECT_EQ(b.name, s.name);
    EXPECT_EQ(b.text12, s.text12);
    EXPECT_EQ(b.text5, std::string(r.kept5, 'a'));
    EXPECT_EQ(b.text6, std::string(r.kept6, 'b'));
    EXPECT_EQ(b.text11, std::string(r.kept11, 'c'));
    EXPECT_EQ(b.int1, s.int1);
    EXPECT_EQ(b.scaleBase, s.scaleBase);
    EXPECT_EQ(b.double15, s.double15);
    EXPECT_LE(line.size(), 511u);
    if (r.kept5 != r.text5 || r.kept6 != r.text6 || r.kept11 != r.text11) {
        EXPECT_EQ(line.size(), 511u) << "no byte more is cut than needed";
    }
    EXPECT_EQ(b.Write(), line);
}

INSTANTIATE_TEST_SUITE_P(
    Drawing, DimStyleCuts,
    ::testing::Values(
        // 350 - 127 - 127 = 96 for fields 5, 6 and 11.
        TextCutRow{"fits_exactly", true, 32, 32, 32, 127, 32, 32, 32},
        TextCutRow{"text_style_longest", true, 40, 40, 40, 127, 32, 32, 32},
        TextCutRow{"unused_longest_first", true, 127, 10, 60, 127, 43, 10, 43},
        TextCutRow{"text_style_short", true, 127, 127, 127, 20, 67, 68, 68},
        // The default numbers take 23 bytes: 202 for the three beside name and text style.
        TextCutRow{"default_numbers", false, 127, 127, 127, 127, 67, 67, 68},
        TextCutRow{"default_numbers_fit", false, 127, 1, 74, 127, 127, 1, 74}),
    [](const ::testing::TestParamInfo<TextCutRow>& p) { return p.param.name; });

// The written words are what the reader takes: the first word of at most 127 bytes.
TEST_F(DimStyles, ALongLineIsWrittenWithTheWordsTheReaderTakes) {
    CDimStyle s;
    s.name = "  Zwei Worte";
    s.text5 = std::string(300, 'x');
    s.text11 = std::string(300, 'y');
    const std::string line = s.Write();
    ASSERT_LE(line.size(), 511u);
    const std::vector<CDimStyle> back = ParseDimStyles(line);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, "Zwei");
    EXPECT_EQ(back[0].text5, std::string(127, 'x'));
    EXPECT_EQ(back[0].text11, std::string(127, 'y'));
    EXPECT_EQ(back[0].Write(), line);
}

}  // namespace
}  // namespace rumo
