// Number checks of edit fields, number formats, angle units and the version check.
#include "frame/toolbox_logic.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "store/chapters.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Checks the input and display helpers of the edit fields and the version check of companion
// modules, mostly through tables of input and expected result. Number entries pass through
// parsing, range check and formatting in one call, whose result holds either the text to show or
// the refusal. The angle unit is shared state that its test puts back to radians. The version
// tests collect message boxes in a recorder, so both the return value and the text shown to the
// user can be compared.
TEST(NumberCheck, TableOfEntries) {
    struct Row {
        const char* name;
        const char* text;
        // Number of decimals; a negative value asks for exponent form with that many digits, so -2
        // shows -2 as -2.00e+00.
        int p;
        double old_value, min, max;
        bool accepted;
        // An entry that is no number gives 0, while one that is only out of range still gives the
        // number read.
        double value;
        // The formatted value if the entry is accepted, otherwise the refusal text.
        const char* shown_or_message;
        // Decided by the text shown, not by the value: 1.501 against an old 1.5 is no change,
        // because both show as 1.50 with two decimals.
        bool changed;
    } rows[] = {
        {"comma becomes point", "1,5", 2, 1.2, 0, 10, true, 1.5, "1.50", true},
        {"same value is no change", "1,5", 2, 1.5, 0, 10, true, 1.5, "1.50", false},
        {"change hidden by the precision", "1.501", 2, 1.5, 0, 10, true, 1.501, "1.50", false},
        {"empty counts as zero", "", 2, 3, 0, 10, true, 0, "0.00", true},
        {"empty below min", "", 2, 3, 1, 10, false, 0, "0.00 < 1.00 !", false},
        {"max below min refuses below", "4", 2, 5, 5, 2, false, 4, "4.00 < 5.00 !", false},
        {"max below min refuses above", "6", 2, 5, 5, 2, false, 6, "6.00 > 5.00 !", false},
        {"max below min takes min", "5", 2, 6, 5, 2, true, 5, "5.00", true},
        {"above max", "10.5", 1, 0, 0, 10, false, 10.5, "10.5 > 10.0 !", false},
        {"no decimals", "7,6", 0, 7, 0, 10, true, 7.6, "8", true},
        {"exponent form", "12345", -3, 0, 0, 1e9, true, 12345, "1.234e+04", true},
        {"exponent form refusal", "-2", -2, 0, 0, 1, false, -2, "-2.00e+00 < 0.00e+00 !", false},
        {"blanks and plus sign", " +2,25 ", 2, 0, 0, 10, true, 2.25, "2.25", true},
        {"not a number", "abc", 2, 1, 0, 10, false, 0, "abc !", false},
        {"trailing garbage", "1.5m", 2, 1, 0, 10, false, 0, "1.5m !", false},
        {"two commas", "1,5,0", 2, 1, 0, 10, false, 0, "1,5,0 !", false},
        {"nan refused", "nan", 2, 1, -1e300, 1e300, false, 0, "nan !", false},
        {"inf refused", "inf", 2, 1, -1e300, 1e300, false, 0, "inf !", false},
        {"negative infinity refused", "-Infinity", 2, 1, -1e300, 1e300, false, 0, "-Infinity !",
         false},
        {"overflow refused", "1e999", 2, 1, -1e300, 1e300, false, 0, "1e999 !", false},
        // A huge value is quoted short, not in hundreds of fixed digits.
        {"huge above max quoted short", "1e300", 3, 1, -1e4, 1e4, false, 1e300,
         "1e+300 > 10000.000 !", false},
        {"huge below min quoted short", "-2.5e20", 3, 1, -1e4, 1e4, false, -2.5e20,
         "-2.5e+20 < -10000.000 !", false},
        {"long text cut", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 2, 1, 0, 10, false, 0,
         "xxxxxxxxxxxxxxxxxxxx... !", false},
    };
    for (const Row& r : rows) {
        // Adds the row's name to each failure, since all rows run within one test.
        SCOPED_TRACE(r.name);
        const NumberCheck c = tool_number_check(r.text, r.p, r.old_value, r.min, r.max);
        EXPECT_EQ(c.accepted, r.accepted);
        EXPECT_DOUBLE_EQ(c.value, r.value);
        EXPECT_EQ(r.accepted ? c.shown : c.message, r.shown_or_message);
        EXPECT_EQ(c.changed, r.changed);
    }
}

// The x is the 64th character and would make the entry invalid if it were read. The 63 digits
// before it give about 1.1e62, well below the maximum.
TEST(NumberCheck, ReadsAtMost63Characters) {
    const std::string long_text = std::string(63, '1') + "x";
    const NumberCheck c = tool_number_check(long_text, 0, 0, 0, 1e300);
    EXPECT_TRUE(c.accepted) << c.message;
}

TEST(NumberFormat, SpacedColumnsLineUp) {
    std::string text = "a";
    tool_format_spaced(text, "%6.2f", -1.5);
    EXPECT_EQ(text, "a   -1.50");  // " -1.50" with a blank added before the blank and the minus
    text = "x";
    // Without a format the text is emptied, not left as it was.
    tool_format_spaced(text, nullptr, 1);
    EXPECT_EQ(text, "");
}

// A field shows what the format makes of one double; a format that would read anything else
// (another type, a second value, a width from the arguments) shows nothing.
TEST(NumberFormat, FieldTextsTakeOneDoubleAndStayShort) {
    const struct {
        const char* format;
        double value;
        const char* text;
    } rows[] = {
        {"%.1lf ", 2.5, "2.5 "},
        {"%8.3f", -1.0, "  -1.000"},
        {"%+.2e", 1500.0, "+1.50e+03"},
        {"%g %%", 0.5, "0.5 %"},
        {"%.1lf", 1e300, "1e+300"},
        {"%d", 1.0, ""},
        {"%s", 1.0, ""},
        {"%f %f", 1.0, ""},
        {"%*f", 1.0, ""},
        {"no conversion", 1.0, ""},
        {"%", 1.0, ""},
        {"%.3Lf", 1.0, ""},
    };
    // A value too long for a field falls back to a short form: 1e300 with "%.1lf" would need over
    // 300 digits and shows as 1e+300.
    for (const auto& r : rows) EXPECT_EQ(tool_format_value(r.format, r.value), r.text) << r.format;
    EXPECT_EQ(tool_format_value(nullptr, 1.0), "");
    EXPECT_LE(tool_format_value("%.20f", -1e300).size(), 63u);
    EXPECT_EQ(tool_format_value("%99999999999f", 1.0), "") << "no width beyond a field";
    EXPECT_EQ(tool_format_value("%.999f", 1.0), "");
}

// An eighth of a full circle in each unit: π/4 in radians, 45 of 360 degrees, 50 of 400 gon.
TEST(Angles, UnitsConvertBothWays) {
    const double rad = std::numbers::pi / 4;
    struct Row {
        int unit;
        double shown;
        const char* name;
    } rows[] = {{0, rad, "rad"}, {1, 45.0, "°"}, {2, 50.0, "gon"}};
    for (const Row& r : rows) {
        tool_angle_set_unit(r.unit);
        EXPECT_NEAR(tool_angle_from_rad(rad), r.shown, 1e-12) << r.unit;
        EXPECT_NEAR(tool_angle_to_rad(r.shown), rad, 1e-15) << r.unit;
        EXPECT_STREQ(tool_angle_unit_name(), r.name);
    }
    // The unit stays set between calls, so it goes back to radians for later tests.
    tool_angle_set_unit(0);
}

// Gives each test its own configuration folder and an empty list of recorded message boxes.
class VersionCheck : public ::testing::Test {
  protected:
    void SetUp() override { host_set_config_dir(dir.path()); }
    void TearDown() override { host_set_config_dir(dir.path() / "gone"); }
    test::TempDir dir;
    test::RecordingMessages boxes;
};

// The result compares the module's version with the required one: 1 for newer, 0 for equal and -1
// for too old. Anything from 0 up passes and must not open a box.
TEST_F(VersionCheck, CompanionModulesOfThisProgramPass) {
    EXPECT_GE(tool_version_check("teqreg.dll", 2019), 0);
    EXPECT_GE(tool_version_check("teqext.dll", 2019), 0);
    EXPECT_GE(tool_version_check("brixrtfx.dll", 4.12), 0);
    // The table input is built with this store: it takes every position rumo writes.
    EXPECT_EQ(tool_version_check("RUMO_D.EXE", PROGRAM_VERSION), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

// One hundredth above the program's own version is enough to be refused, with exactly one box
// naming the module.
TEST_F(VersionCheck, TheTableInputRefusesAPositionOfANewerProgram) {
    EXPECT_EQ(tool_version_check("RUMO_D.EXE", PROGRAM_VERSION + 0.01), -1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("RUMO_D.EXE Version"), std::string::npos);
}

TEST_F(VersionCheck, OlderModuleShowsTheStopBox) {
    // teqreg.dll reports "V2019": one hundredth more is required.
    EXPECT_EQ(tool_version_check("teqreg.dll", 2019.01), -1);
    // Ends the test if no box was recorded, because the next lines read the first entry.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, BoxKind::error);
    EXPECT_EQ(boxes.boxes[0].caption, "KV-RUMO");
    EXPECT_EQ(boxes.boxes[0].text, "teqreg.dll Version 2019.01 oder höher erforderlich!");
    // The module is found whatever the case of its name, and a lower requirement makes it count as
    // newer.
    EXPECT_EQ(tool_version_check("TEQREG.DLL", 2018.9), 1);
    // An outside program that is not installed is refused, even for a low minimum.
    EXPECT_EQ(tool_version_check("VELM.EXE", 2.8), -1);
    EXPECT_EQ(tool_version_check("ICAD.EXE", 0.05), -1);
    EXPECT_EQ(boxes.boxes.back().text, "ICAD.EXE Version 0.05 oder höher erforderlich!");
}

// The first character is skipped whatever the rest holds: "V2019.1" reads as 2019.1 and exceeds
// 2019. Text without a number counts as 0, which meets a minimum of 0 but not one of 0.5. The box
// shows the required version with two decimals.
TEST_F(VersionCheck, NumberIsReadFromTheSecondCharacter) {
    EXPECT_EQ(tool_version_check_text("teqreg.dll", "V2019.1", 2019), 1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(tool_version_check_text("teqreg.dll", "V2018.9", 2019), -1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "teqreg.dll Version 2019.00 oder höher erforderlich!");
    EXPECT_EQ(tool_version_check_text("x.dll", "", 0), 0);  // no value counts as 0
    EXPECT_EQ(tool_version_check_text("x.dll", "V", 0.5), -1);
    EXPECT_EQ(tool_version_check_text("x.dll", "Vnan", 0), 0);  // not a number counts as 0
}

// The minimum -4 asks for a comparison with the stored version instead of a fixed number. The
// first call reports the update and stores the new version, so the second finds nothing newer and
// returns 0.
TEST_F(VersionCheck, NewerProductIsReportedOnce) {
    // This program's own version: the first start after an update gives its first part, then 0.
    host_set("setp/version_rumo", "0,0,0,0");
    const std::string product = host_get("ProductVersion/rumo.exe").value_or("");
    const int first = tool_version_check("rumo.exe", -4);
    EXPECT_EQ(host_get("getp/version_rumo").has_value(), true);
    EXPECT_EQ(tool_version_check("rumo.exe", -4), 0);
    // atoi stops at the first character that is not a digit, which leaves the leading part of the
    // product version.
    EXPECT_EQ(first, std::atoi(product.c_str()));
    // A stored version newer than the product is left alone.
    host_set("setp/version_rumo", "999,0,0,0");
    EXPECT_EQ(tool_version_check("rumo.exe", -4), 0);
    EXPECT_EQ(host_get("getp/version_rumo").value_or(""), "999,0,0,0");
}

}  // namespace
}  // namespace rumo
