// The page logic of the options and layout sheets without windows: the format list byte for
// byte, format and orientation changes, rounding on OK, the spin steps, the colour range, the
// style lists (long names left out, a stored index beyond the list), the presets of the layout
// pages, and the defaults file saved and loaded again.
#include "drawing/option_pages.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "drawing/cad_context.h"
#include "drawing/dim_styles.h"
#include "drawing/draw_paths.h"
#include "drawing/drawing_file.h"
#include "platform/text/cp1252.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Drives the page classes CDwoPp1 to CDwoPp7 as a sheet would. A page is built over the drawing or
// the settings, most load their values in OnInitDialog, Fill hands out the contents of the
// controls, and Read or an event handler takes changed contents back. OnOK then stores the page's
// values, while OnPreset writes to g_settings at once. Refused input returns false and names the
// control in an ExchangeError. The fixture replaces the view layout with a counter, so tests can
// see how many views were laid out.
int g_pagesLayouts = 0;
// Stands in for the layout of a view: it leaves the view as it is and counts the call.
void count_pages_layout(CDrawingView&) {
    ++g_pagesLayouts;
}

// The member order matters: guard is built before the constructor body changes globals and
// destroyed last, and project outlives drawing, which receives its address in Init.
class OptionPages : public ::testing::Test {
  protected:
    OptionPages() {
        test::fill_project(project, 4);
        drawing.Init(&project, 0);
        // The counter is global and would otherwise carry the calls of an earlier test in the same
        // run.
        g_pagesLayouts = 0;
        SetViewLayout(count_pages_layout);
    }
    // A drawing with one view of members 0..2, as the view dialog holds it.
    void add_view() {
        CDrawingView v = test::sample_view(drawing, {0, 1, 2});
        drawing.AddView(v);
    }

    test::DrawGlobalsGuard guard;
    CProject project;
    CDrawing drawing;
};

TEST_F(OptionPages, FormatListTextsByteForByte) {
    // The blanks belong to the texts as the program shows them ("84.1x 59.4  cm").
    const char* want[7] = {"DIN A0 (118.9 x 84.1cm)",
                           "DIN A1 (84.1x 59.4  cm)",
                           "DIN A2 (59.4 x 42.0 cm)",
                           "DIN A3 (42.0 x 29.7 cm)",
                           "DIN A4 (29.7 x 21.0 cm)",
                           "DIN A5 (21.0 x 14.8 cm)",
                           "Benutzer"};
    // The index is the format number used throughout the page tests: 4 is DIN A4 and 6 the user's
    // own size. Comparing the lengths first makes a lost or doubled blank easy to spot, which the
    // printed texts alone hardly show.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(std::strlen(kSheetFormatTexts[i]), std::strlen(want[i])) << i;
        EXPECT_STREQ(kSheetFormatTexts[i], want[i]) << i;
    }
}

// A format step and what the page shows afterwards.
struct FormatStep {
    const char* name;
    int format;       // chosen in the list (-1: not changed)
    int orientation;  // clicked (-1: not clicked)
    // Texts typed into the size fields before an orientation click; null leaves what the page
    // shows.
    const char* width;
    const char* height;
    const char* wantWidth;
    const char* wantHeight;
    // 0 is landscape and 1 portrait: A4 with 1 shows 21 by 29.7.
    int wantOrientation;
    bool wantSizeEnabled;
};

void PrintTo(const FormatStep& row, std::ostream* os) {
    *os << row.name;
}

// OptionPages already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SheetFormat : public OptionPages, public ::testing::WithParamInterface<FormatStep> {};

TEST_P(SheetFormat, ChangesSizesAndEnablesTheirFields) {
    const FormatStep& s = GetParam();
    // Starting from the program's default sheet, DIN A2 landscape.
    CDwoPp1 page(drawing);
    page.OnInitDialog();
    CDwoPp1::Controls c = page.Fill();
    EXPECT_EQ(c.width, "59.4");
    EXPECT_EQ(c.height, "42");
    ExchangeError error;
    if (s.format >= 0) {
        c.format = s.format;
        ASSERT_TRUE(page.OnFormatChanged(c, error)) << error.message;
        // The controls are a copy, so they must be fetched again after the handler to show the
        // sizes of the new format.
        c = page.Fill();
    }
    if (s.width) c.width = s.width;
    if (s.height) c.height = s.height;
    // The click comes after the format change, so a row with both turns the new sheet: A4 first
    // shows 29.7 by 21, then 21 by 29.7.
    if (s.orientation >= 0) {
        c.orientation = s.orientation;
        ASSERT_TRUE(page.OnOrientationChanged(c, error)) << error.message;
        c = page.Fill();
    }
    EXPECT_EQ(c.width, s.wantWidth);
    EXPECT_EQ(c.height, s.wantHeight);
    EXPECT_EQ(c.orientation, s.wantOrientation);
    EXPECT_EQ(c.sizeEnabled, s.wantSizeEnabled);
    // The size fields and the orientation buttons exclude each other: a DIN sheet can be turned
    // but not resized, a user sheet the other way round.
    EXPECT_EQ(c.radiosEnabled, !s.wantSizeEnabled);
}

// The user format has no size of its own, so it takes over the 59.4 by 42 shown before. The last
// row changes no format and turns the default sheet.
INSTANTIATE_TEST_SUITE_P(
    Rows, SheetFormat,
    ::testing::Values(
        FormatStep{"A4_landscape", 4, -1, nullptr, nullptr, "29.7", "21", 0, false},
        FormatStep{"A4_turned_to_portrait", 4, 1, nullptr, nullptr, "21", "29.7", 1, false},
        FormatStep{"A0_long_side_as_width", 0, -1, nullptr, nullptr, "118.9", "84.1", 0, false},
        FormatStep{"user_keeps_the_last_size", 6, -1, nullptr, nullptr, "59.4", "42", 0, true},
        FormatStep{"same_format_keeps_portrait", -1, 1, nullptr, nullptr, "42", "59.4", 1, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(OptionPages, AUserSizeIsStoredToOneDecimal) {
    CDwoPp1 page(drawing);
    page.OnInitDialog();
    CDwoPp1::Controls c = page.Fill();
    c.format = SHEET_FORMAT_USER;
    ExchangeError error;
    ASSERT_TRUE(page.OnFormatChanged(c, error));
    // Fetched again before typing, so that the sizes go into controls that already belong to the
    // user format.
    c = page.Fill();
    c.width = "50.04";
    c.height = "30.06";
    ASSERT_TRUE(page.Read(c, error)) << error.message;
    page.OnOK();
    EXPECT_EQ(drawing.format, 6);
    // 50.04 rounds down to 50.0 and 30.06 up to 30.1. The rounding happens on the way into the
    // drawing, after Read has taken the typed values.
    EXPECT_EQ(drawing.width, 50.0);
    EXPECT_EQ(drawing.height, 30.1);
}

TEST_F(OptionPages, AFormatChangeWithABadSizeKeepsTheOldFormat) {
    CDwoPp1 page(drawing);
    page.OnInitDialog();
    CDwoPp1::Controls c = page.Fill();
    c.format = 4;
    // The handler reads the size fields along with the new format, so a bad width stops the change
    // as a whole. The page must then still show format 2 and its width, not a mixture of A4 and
    // the old sheet.
    c.width = "abc";
    ExchangeError error;
    EXPECT_FALSE(page.OnFormatChanged(c, error));
    EXPECT_EQ(error.control, 1050);
    EXPECT_EQ(page.Fill().format, 2);
    EXPECT_EQ(page.Fill().width, "59.4");
}

// One text and the range it is read against; want counts only where ok is true.
struct NumberRow {
    const char* name;
    const char* text;
    double min, max;
    bool ok;
    double want;
};

void PrintTo(const NumberRow& row, std::ostream* os) {
    *os << row.name;
}

class PageNumbers : public ::testing::TestWithParam<NumberRow> {};

TEST_P(PageNumbers, AreReadWithAPointWithinTheirRange) {
    const NumberRow& r = GetParam();
    // No row expects -7, so finding it afterwards proves that a refused text left the variable
    // alone.
    double v = -7;
    ExchangeError error;
    EXPECT_EQ(ReadPageNumber(r.text, r.min, r.max, 1050, v, error), r.ok) << error.message;
    if (r.ok) {
        EXPECT_EQ(v, r.want);
    } else {
        EXPECT_EQ(v, -7) << "a refused value is not taken";
        EXPECT_EQ(error.control, 1050);
        EXPECT_FALSE(error.message.empty());
    }
}

// The limits belong to the range: 0.001 is taken at a minimum of 0.001, 0.0009 is not. The whole
// text must be a number, so 2cm is refused here although the option bar takes the number before
// such text. A nan needs its own row because it compares false with both limits and would slip
// through a plain range test.
INSTANTIATE_TEST_SUITE_P(
    Rows, PageNumbers,
    ::testing::Values(NumberRow{"point", "0.7", 0.001, 1e5, true, 0.7},
                      NumberRow{"blanks_around", "  1.5 ", 0.001, 1e5, true, 1.5},
                      NumberRow{"plus_sign", "+2", 0.001, 1e5, true, 2},
                      NumberRow{"exponent", "1e3", 0.001, 1e5, true, 1000},
                      NumberRow{"negative_distance", "-2.5", -1e5, 1e5, true, -2.5},
                      NumberRow{"lowest", "0.001", 0.001, 1e5, true, 0.001},
                      NumberRow{"comma_is_the_decimal_point", "1,5", 0.001, 1e5, true, 1.5},
                      NumberRow{"two_commas_are_no_number", "1,5,2", 0.001, 1e5, false, 0},
                      NumberRow{"word", "abc", 0.001, 1e5, false, 0},
                      NumberRow{"empty", "", 0.001, 1e5, false, 0},
                      NumberRow{"trailing_text", "2cm", 0.001, 1e5, false, 0},
                      NumberRow{"below_range", "0.0009", 0.001, 1e5, false, 0},
                      NumberRow{"above_range", "100000.1", 0.001, 1e5, false, 0},
                      NumberRow{"not_a_number", "nan", 0.001, 1e5, false, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// Fifteen digits hide the binary rounding of typed decimals: 0.7 would show as 0.69999999999999996
// with seventeen. Trailing zeros go as well, so 2.0 is shown as 2.
TEST(PageNumberText, ShowsFifteenSignificantDigitsWithAPoint) {
    EXPECT_EQ(FormatPageNumber(0.7), "0.7");
    EXPECT_EQ(FormatPageNumber(1.049), "1.049");
    EXPECT_EQ(FormatPageNumber(2.0), "2");
    EXPECT_EQ(FormatPageNumber(-0.25), "-0.25");
    EXPECT_EQ(FormatPageNumber(1.0 / 3.0), "0.333333333333333");
}

// One click on a spin control, with d as its direction. In rows that are refused, want repeats
// start.
struct SpinRow {
    const char* name;
    const char* start;
    int d;
    const char* want;
};

void PrintTo(const SpinRow& row, std::ostream* os) {
    *os << row.name;
}

class GridSpin : public OptionPages, public ::testing::WithParamInterface<SpinRow> {};

TEST_P(GridSpin, StepsByFiveHundredthsWithinTheRange) {
    const SpinRow& r = GetParam();
    CDwoPp2 page(drawing);
    page.OnInitDialog();
    // The three spacings take the same row one after another on one page, so the later spins run
    // with the earlier results in place. A step that would leave the range still returns true; it
    // just leaves the text as it was.
    for (int which = 0; which < 3; ++which) {
        CDwoPp2::Controls c = page.Fill();
        c.spacings[which] = r.start;
        ExchangeError error;
        ASSERT_TRUE(page.OnSpin(which, r.d, c, error)) << error.message;
        EXPECT_EQ(page.Fill().spacings[which], r.want) << "spin " << 1400 + which;
    }
}

// Going up, 0.12345 + 0.05 = 0.17345 is shown as 0.173. Going down, 0.051 - 0.05 lands on the
// lowest value and is taken, while 0.03 - 0.05 = -0.02 is dropped and not raised to 0.001.
INSTANTIATE_TEST_SUITE_P(
    Rows, GridSpin,
    ::testing::Values(SpinRow{"up_from_0_999", "0.999", 1, "1.049"},
                      SpinRow{"down_to_the_lowest", "0.051", -1, "0.001"},
                      SpinRow{"down_below_the_lowest_refused", "0.03", -1, "0.03"},
                      SpinRow{"up_beyond_the_highest_refused", "100000", 1, "100000"},
                      SpinRow{"rounded_to_three_decimals", "0.12345", 1, "0.173"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(OptionPages, GridPageStoresFlagsAndSpacingsOnOK) {
    CDwoPp2 page(drawing);
    page.OnInitDialog();
    CDwoPp2::Controls c = page.Fill();
    // The checks stand for grid, grid snap, point snap and screen labels, in this order. The extra
    // parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(c.checks, (std::array<bool, 4>{false, true, true, true}));
    c.checks = {true, false, false, false};
    c.spacings = {"2.5", "0.5", "0.1"};
    ExchangeError error;
    // A bad spacing makes the spin do nothing.
    CDwoPp2::Controls bad = c;
    bad.spacings[2] = "0";
    // The spin turns the first spacing, yet the zero in the third stops it, because the handler
    // reads the whole page first; the error therefore names 1052 and not the field being turned.
    EXPECT_FALSE(page.OnSpin(0, 1, bad, error));
    EXPECT_EQ(error.control, 1052);
    ASSERT_TRUE(page.Read(c, error));
    page.OnOK();
    EXPECT_EQ(drawing.gridOn, 1);
    EXPECT_EQ(drawing.gridSnapOn, 0);
    EXPECT_EQ(drawing.pointSnapOn, 0);
    EXPECT_EQ(drawing.screenLabels, 0);
    EXPECT_EQ(drawing.gridSpacing, 2.5);
    EXPECT_EQ(drawing.gridSnap, 0.5);
    EXPECT_EQ(drawing.snapRadius, 0.1);
}

struct ColourRow {
    const char* name;
    const char* text;
    bool ok;
};

void PrintTo(const ColourRow& row, std::ostream* os) {
    *os << row.name;
}

class ColourRange : public OptionPages, public ::testing::WithParamInterface<ColourRow> {};

TEST_P(ColourRange, TakesOneTo255) {
    const ColourRow& r = GetParam();
    CDwoPp3 page(g_settings);
    // The other nine entries keep the values from the settings, so a refusal can come from the
    // changed one alone. Entry 5 reports control 1055.
    CDwoPp3::Controls c = page.Fill();
    c[5] = r.text;  // "Profilachsen"
    ExchangeError error;
    EXPECT_EQ(page.Read(c, error), r.ok);
    if (!r.ok) {
        EXPECT_EQ(error.control, 1055);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ColourRange,
                         ::testing::Values(ColourRow{"zero_refused", "0", false},
                                           ColourRow{"one", "1", true},
                                           ColourRow{"highest", "255", true},
                                           ColourRow{"256_refused", "256", false},
                                           ColourRow{"fraction_refused", "2.5", false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(OptionPages, ColourPageKeepsTheLowByteAndStoresAllTen) {
    // 0x0105 is 256 + 5, and the page shows its low byte, 5. OK then writes 5 back, so the high
    // byte is gone even though the user did not touch this entry.
    g_settings.sectionLayer = 0x0105;
    g_settings.dimLineColour = 7;
    CDwoPp3 page(g_settings);
    CDwoPp3::Controls c = page.Fill();
    EXPECT_EQ(c[0], "5");
    EXPECT_EQ(c[9], "7");
    c[3] = "200";
    ExchangeError error;
    ASSERT_TRUE(page.Read(c, error));
    page.OnOK();
    EXPECT_EQ(g_settings.sectionLayer, 5);
    EXPECT_EQ(g_settings.edgeViewColour, 200);
    EXPECT_EQ(g_settings.dimLineColour, 7);
}

TEST_F(OptionPages, TextPageOffersStylesOfAtMost32CharactersSorted) {
    // The two names lie on either side of the limit: 32 characters are offered, 33 are left out of
    // the list.
    const std::string name32(32, 'L');
    const std::string name33(33, 'M');
    set_field_text(g_settings.labelTextStyle, sizeof g_settings.labelTextStyle, "UNBEKANNT");
    CDwoPp4 page(g_settings, drawing);
    page.OnInitDialog({"standard", name33, "Schmal", name32, "ARIAL"});
    EXPECT_EQ(page.styleList, (std::vector<std::string>{"ARIAL", name32, "Schmal", "standard"}));
    // The stored style shows even when the CAD does not know it.
    EXPECT_EQ(page.Fill().styles[0], "UNBEKANNT");

    CDwoPp4::Controls c = page.Fill();
    // The limit holds for the field too, not just for the list: a name of 33 characters is
    // refused, here with the control of the second style.
    c.styles[1] = name33;
    ExchangeError error;
    EXPECT_FALSE(page.Read(c, error));
    EXPECT_EQ(error.control, 1151);
    c.styles[1] = name32;
    // Read succeeds although the first style is still UNBEKANNT, which the list does not offer; a
    // stored style unknown to the CAD must not block the page.
    EXPECT_TRUE(page.Read(c, error));
}

TEST_F(OptionPages, TextPageOKStoresAndLaysOutEveryView) {
    add_view();
    add_view();
    CDwoPp4 page(g_settings, drawing);
    // With no styles offered, the names already stored and the new Schmal still pass Read: the
    // list makes suggestions and does not limit the entry.
    page.OnInitDialog({});
    CDwoPp4::Controls c = page.Fill();
    EXPECT_EQ(c.numbers, (std::array<std::string, 6>{"0.3", "2", "0.75", "0.25", "0.7", "0.25"}));
    c.numbers[4] = "1.25";
    c.styles[0] = "Schmal";
    ExchangeError error;
    ASSERT_TRUE(page.Read(c, error));
    // Set back after the views were added and the page was filled, so the 2 expected below counts
    // the layouts of OnOK, one for each view.
    g_pagesLayouts = 0;
    page.OnOK();
    EXPECT_EQ(g_settings.headingTextHeight, 1.25);
    EXPECT_STREQ(g_settings.labelTextStyle, "Schmal");
    EXPECT_EQ(g_pagesLayouts, 2);
}

// Selections are positions in the page's list, with -1 for nothing selected; the stored values are
// the numbers held in the settings. For dimension styles the two agree, for line types the
// position is the number less one, because number 0 is not offered.
struct StyleRow {
    const char* name;
    int dimStyles;  // how many the CAD offers
    int16_t storedDim;
    int wantDimSelection;
    int16_t wantDimStored;
    int linetypes;  // how many the CAD offers, number 0 included
    int16_t storedLinetype;
    int wantLinetypeSelection;
    int16_t wantLinetypeStored;
};

void PrintTo(const StyleRow& row, std::ostream* os) {
    *os << row.name;
}

class GeneralPage : public OptionPages, public ::testing::WithParamInterface<StyleRow> {};

// A stored value the list cannot show selects nothing and is kept by OK: looking at the page
// changes nothing.
TEST_P(GeneralPage, SelectsTheStoredEntryOrNothingAndKeepsIt) {
    const StyleRow& r = GetParam();
    CadStyleLists lists;
    for (int i = 0; i < r.dimStyles; ++i) lists.dimStyles.push_back("Stil " + std::to_string(i));
    for (int i = 0; i < r.linetypes; ++i) lists.linetypes.push_back("Typ " + std::to_string(i));
    g_settings.dimStyle = r.storedDim;
    g_settings.axisLinetype = r.storedLinetype;
    CDwoPp5 page(g_settings);
    page.OnInitDialog(lists);
    EXPECT_EQ(page.Fill().dimStyle, r.wantDimSelection);
    EXPECT_EQ(page.Fill().linetype, r.wantLinetypeSelection);
    // With number 0 left out, a CAD offering one line type or none leaves nothing to show, and
    // front() on an empty vector is undefined.
    if (r.linetypes > 1) {
        EXPECT_EQ(page.linetypeList.front(), "Typ 1") << "line type 0 is not offered";
    }
    if (r.dimStyles == 0) {
        EXPECT_EQ(page.dimStyleList, (std::vector<std::string>{"Default"}));
    }
    // Called without Read, as when the user opens the page and confirms it; the stored numbers
    // must survive even where the selection is -1.
    page.OnOK();
    EXPECT_EQ(g_settings.dimStyle, r.wantDimStored);
    EXPECT_EQ(g_settings.axisLinetype, r.wantLinetypeStored);
}

// Traced for the first row: line types 0 to 3 are offered as Typ 1 to Typ 3, so the stored 3 sits
// at position 2. In the second row style 4 has no place among three styles: the selection is -1
// and OK leaves 4. With no styles at all, the single entry Default stands for index 0 and for no
// other stored index.
INSTANTIATE_TEST_SUITE_P(
    Rows, GeneralPage,
    ::testing::Values(StyleRow{"stored_entries", 5, 4, 4, 4, 4, 3, 2, 3},
                      StyleRow{"style_beyond_the_list_is_kept", 3, 4, -1, 4, 3, 1, 0, 1},
                      StyleRow{"negative_style_is_kept", 3, -1, -1, -1, 3, 2, 1, 2},
                      StyleRow{"no_styles_show_the_default", 0, 4, -1, 4, 3, 1, 0, 1},
                      StyleRow{"no_styles_index_0_is_the_default", 0, 0, 0, 0, 3, 1, 0, 1},
                      StyleRow{"linetype_0_is_kept", 2, 1, 1, 1, 3, 0, -1, 0},
                      StyleRow{"linetype_beyond_the_list_is_kept", 2, 1, 1, 1, 3, 9, -1, 9},
                      StyleRow{"no_linetypes_keep_the_stored_one", 2, 1, 1, 1, 0, 5, -1, 5}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(OptionPages, GeneralPageOverAStyleFileOfThreeStyles) {
    test::TempDir dir;
    const std::filesystem::path keepCf = g_cfDir;
    g_cfDir = dir.path();
    // Emptied here and again at the end, so that styles of another test do not mix with the three
    // from the file.
    g_dimStyles.clear();
    std::string file;
    for (const char* name : {"Fein", "Mittel", "Grob"}) {
        CDimStyle s;
        s.name = name;
        file += s.Write();
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the CAD context connects and the lists are read. Binary mode keeps the bytes as Write made
    // them.
    std::ofstream(dir / "DRAFBem.def", std::ios::binary) << file;
    ASSERT_TRUE(g_cad.Connect());
    const CadStyleLists lists = ReadCadStyleLists(g_cad);
    EXPECT_EQ(lists.dimStyles, (std::vector<std::string>{"Fein", "Mittel", "Grob"}));

    // Styles count from zero, so 4 means a fifth style, while the file gives the numbers 0 to 2.
    g_settings.dimStyle = 4;
    CDwoPp5 page(g_settings);
    page.OnInitDialog(lists);
    EXPECT_EQ(page.Fill().dimStyle, -1) << "the list has no fifth style to show";
    page.OnOK();
    EXPECT_EQ(g_settings.dimStyle, 4);

    g_cad.Disconnect();
    g_dimStyles.clear();
    g_cfDir = keepCf;
}

// Uses a context of its own that was never connected, so the result does not depend on what other
// tests did with g_cad.
TEST(CadStyleListsWithoutDevice, AreEmpty) {
    CCadContext cad;
    const CadStyleLists lists = ReadCadStyleLists(cad);
    EXPECT_TRUE(lists.textStyles.empty());
    EXPECT_TRUE(lists.dimStyles.empty());
    EXPECT_TRUE(lists.linetypes.empty());
}

TEST_F(OptionPages, HeadingPageShowsViewZeroAndReplacesItOnOK) {
    add_view();
    // The list has two entries, standing for the stored sides 0 and 2. Side 1 matches neither and
    // falls back to the first entry.
    drawing.views[0].labels.side = 1;  // not a side the list knows: shows as "links"
    CDwoPp6 page(drawing, g_settings);
    page.OnInitDialog();
    CDwoPp6::Controls c = page.Fill();
    EXPECT_EQ(c.lists[2], 0);
    EXPECT_EQ(c.lists[3], 2);  // sample view: labels at the end
    EXPECT_EQ(c.numbers[2], "1.25");
    // The second entry is stored as side 2, not 1; the position in the list is not the stored
    // value. The alignment in the first list is stored unchanged.
    c.lists[2] = 1;
    c.lists[0] = 1;
    c.checks[2] = false;
    c.numbers = {"-1.5", "0.5", "2"};
    ExchangeError error;
    ASSERT_TRUE(page.Read(c, error));
    g_pagesLayouts = 0;
    page.OnOK();
    const CDrawingView& v = drawing.views[0];
    EXPECT_EQ(v.labels.side, 2);
    EXPECT_EQ(v.heading.align, 1);
    EXPECT_EQ(v.visible, 0);
    EXPECT_EQ(v.heading.distance, -1.5);
    EXPECT_EQ(v.labels.distance, 0.5);
    EXPECT_EQ(v.textFactor, 2.0);
    EXPECT_STREQ(v.heading.text, "Ansicht A") << "the heading text is the view dialog's";
    // OnOK replaces the view, so whatever the page does not show, such as the members and the
    // heading text, has to be carried over from the old one.
    EXPECT_EQ(v.GetMemberCount(), 3);
    EXPECT_EQ(g_pagesLayouts, 1);
}

TEST_F(OptionPages, HeadingPresetChangesTheDefaultsButNotTheView) {
    add_view();
    // A copy, not a reference: it must hold the state from before the page so that the comparison
    // further down can detect a change.
    const CDrawingView before = drawing.views[0];
    CDwoPp6 page(drawing, g_settings);
    page.OnInitDialog();
    CDwoPp6::Controls c = page.Fill();
    // The third check is the output flag and the third number the text factor. Both differ here
    // from what a new view starts with, so the checks on the fresh view would notice if they were
    // preset.
    c.checks = {false, false, false, true};
    c.lists = {2, 1, 1, 0};
    c.numbers = {"3", "0.75", "4"};
    ExchangeError error;
    ASSERT_TRUE(page.OnPreset(c, error));
    EXPECT_EQ(g_settings.heading.show, 0);
    EXPECT_EQ(g_settings.labels.show, 0);
    EXPECT_EQ(g_settings.showAxes, 1);
    EXPECT_EQ(g_settings.heading.align, 2);
    EXPECT_EQ(g_settings.heading.underline, 1);
    EXPECT_EQ(g_settings.labels.side, 2);
    EXPECT_EQ(g_settings.labels.align, 0);
    EXPECT_EQ(g_settings.heading.distance, 3.0);
    EXPECT_EQ(g_settings.labels.distance, 0.75);
    // A new view takes them; the output flag and the text factor are not preset.
    CDrawingView fresh;
    fresh.Init(&drawing);
    EXPECT_EQ(fresh.heading.align, 2);
    EXPECT_EQ(fresh.visible, 1);
    EXPECT_EQ(fresh.textFactor, 1.0);
    // Without OK (the sheet cancelled) the view stays as it was.
    EXPECT_TRUE(drawing.views[0].IsEqual(before));
    // A bad number presets nothing.
    c.numbers[0] = "x";
    // Neither the 3 preset before nor a value in the controls, so a preset that stored part of the
    // page before failing would show.
    g_settings.heading.distance = 9;
    EXPECT_FALSE(page.OnPreset(c, error));
    EXPECT_EQ(g_settings.heading.distance, 9.0);
}

TEST_F(OptionPages, ChainPageMapsSidesAndPresetsAllNineValues) {
    add_view();
    CDwoPp7 page(drawing, g_settings);
    page.OnInitDialog();
    CDwoPp7::Controls c = page.Fill();
    EXPECT_EQ(c.lists, (std::array<int, 2>{1, 1}));  // sample view: above, right
    // The order is horizontal single and total, then vertical single and total. The mixed pattern
    // shows a swap between single and total.
    c.checks = {false, true, true, false};
    c.lists = {0, 0};
    c.numbers = {"1.5", "-2", "3.25"};
    ExchangeError error;
    ASSERT_TRUE(page.OnPreset(c, error));
    // Refers to the settings and not to the view: the preset writes there, and the view gets its
    // values later through Read and OnOK.
    const DimBlock& d = g_settings.dims;
    EXPECT_EQ(d.horSingle, 0);
    EXPECT_EQ(d.horTotal, 1);
    EXPECT_EQ(d.verSingle, 1);
    EXPECT_EQ(d.verTotal, 0);
    EXPECT_EQ(d.horSide, 0);
    EXPECT_EQ(d.verSide, 0);
    EXPECT_EQ(d.horDistance, 1.5);
    EXPECT_EQ(d.verDistance, -2.0);
    EXPECT_EQ(d.chainGap, 3.25);
    c.lists = {1, 1};
    ASSERT_TRUE(page.Read(c, error));
    page.OnOK();
    // Position 1 in either side list is stored as 2, and 0 as 0, as the preset above shows; the
    // positions must be mapped both when filling and when storing.
    EXPECT_EQ(drawing.views[0].dims.horSide, 2);
    EXPECT_EQ(drawing.views[0].dims.verSide, 2);
    EXPECT_EQ(drawing.views[0].dims.chainGap, 3.25);
}

TEST_F(OptionPages, DefaultsSavedAndLoadedGiveTheSameFileAndSettings) {
    test::TempDir dir;
    test::RecordingMessages messages;
    const std::filesystem::path keepCf = g_cfDir;
    g_cfDir = dir.path();
    const std::filesystem::path cfg = dir / "RUMOZE.CFG";
    add_view();
    add_view();

    // Three values that differ from fresh settings, so that loading them back cannot be confused
    // with the defaults restored further down.
    g_settings.headingTextHeight = 0.9;
    g_settings.dims.chainGap = 3.5;
    set_field_text(g_settings.headingTextStyle, sizeof g_settings.headingTextStyle, "schmal");
    ASSERT_EQ(ApplyDefaultsChoice(DEFAULTS_SAVE, drawing), 1);
    ASSERT_EQ(std::filesystem::file_size(cfg), 289u);
    // The bytes built from the settings in memory serve as the reference; the file itself is
    // compared with them after the second save.
    const std::string saved = DwoFileBytes(nullptr);

    // Wipes the changed values, so what the checks find after loading must come from the file.
    g_settings = CDrawSettings();
    g_pagesLayouts = 0;
    ASSERT_EQ(ApplyDefaultsChoice(DEFAULTS_LOAD, drawing), 1);
    EXPECT_EQ(g_settings.headingTextHeight, 0.9);
    EXPECT_EQ(g_settings.dims.chainGap, 3.5);
    EXPECT_STREQ(g_settings.headingTextStyle, "schmal");
    EXPECT_EQ(g_pagesLayouts, 2) << "every view laid out again";
    EXPECT_EQ(DwoFileBytes(nullptr), saved);

    ASSERT_EQ(ApplyDefaultsChoice(DEFAULTS_SAVE, drawing), 1);
    std::ifstream in(cfg, std::ios::binary);
    const std::string again{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(again, saved);
    // Saving and loading that succeed stay silent; the one message box expected at the end belongs
    // to the missing file.
    EXPECT_TRUE(messages.boxes.empty());

    // Loading a missing file says so and changes nothing.
    std::filesystem::remove(cfg);
    // Differs from the 0.9 in the removed file and thus shows that a failed load leaves the
    // current settings in place, not the saved ones.
    g_settings.headingTextHeight = 2;
    EXPECT_EQ(ApplyDefaultsChoice(DEFAULTS_LOAD, drawing), 0);
    EXPECT_EQ(g_settings.headingTextHeight, 2.0);
    EXPECT_EQ(messages.boxes.size(), 1u);
    g_cfDir = keepCf;
}

}  // namespace
}  // namespace rumo
