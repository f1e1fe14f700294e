// The option bar's rules without a window: numbers read as the C library reads them ("0,5" is 0),
// typed and stepped spacings with their lower limit and which of them redraw, the enabling of the
// fields and the list of used selection groups.
#include "drawing/option_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/drawing/drawing_fixture.h"

namespace rumo {
namespace {

// Checks the option bar functions that work on a CDrawing or a CProject alone. The typed and the
// spin tests run alike: they put a start value into the spacing that SpacingValue finds for an id,
// apply a text or a number of steps, and compare the stored value with the returned SpacingChange.
// Ids 2100 and 2103 follow the grid switch, 2101 and 2104 the grid snap, 2102 and 2105 the point
// snap, while 2106 has no spacing.
TEST(OptionBar, LeadingNumberReadsAsTheCLibraryDoes) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* text;
        double want;
    } rows[] = {{"0,5", 0.0},   {"0.5", 0.5},    {"  1.25abc", 1.25}, {"abc", 0.0},
                {"", 0.0},      {"-2", -2.0},    {"+3", 3.0},         {"+-1", 0.0},
                {".5", 0.5},    {"1e3", 1000.0}, {"1e999", inf},      {"\t0.75\n", 0.75},
                {"1e-999", 0.0}};
    for (const Row& r : rows) EXPECT_EQ(LeadingNumber(r.text), r.want) << '"' << r.text << '"';
    EXPECT_TRUE(std::isnan(LeadingNumber("nan")));
}

// One text typed into a field. For refused input want equals start, and shown is the old value
// again with three decimals.
struct BarTypedRow {
    const char* name;
    int id;
    double start;
    const char* text;
    double want;
    bool changed;
    bool redraw;
    const char* shown;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the row type; failures then print the row's name instead of its bytes.
void PrintTo(const BarTypedRow& row, std::ostream* os) {
    *os << row.name;
}

class SpacingTyped : public ::testing::TestWithParam<BarTypedRow> {};

TEST_P(SpacingTyped, StoredWhenAtLeastAThousandthAndDifferent) {
    const BarTypedRow& row = GetParam();
    CDrawing drawing;
    *SpacingValue(drawing, row.id) = row.start;
    const SpacingChange c = ApplySpacingText(drawing, row.id, row.text);
    EXPECT_EQ(*SpacingValue(drawing, row.id), row.want);
    EXPECT_EQ(c.changed, row.changed);
    EXPECT_EQ(c.redraw, row.redraw);
    EXPECT_EQ(c.text, row.shown);
}

// The comma counts as a decimal point here, though LeadingNumber alone stops at it. A stored
// 0.0125 shows as 0.013: typing 0.013 matches the shown text and keeps 0.0125, while 0.0130 is
// another text and stores 0.013. Infinity would pass a mere lower limit, so it has a row of its
// own.
INSTANTIATE_TEST_SUITE_P(
    Rows, SpacingTyped,
    ::testing::Values(
        BarTypedRow{"CommaIsTheDecimalPoint", 2100, 1.0, "0,5", 0.5, true, true, "0.500"},
        BarTypedRow{"CommaBeforeTextTakesTheNumber", 2102, 0.25, "1,25 cm", 1.25, true, true,
                    "1.250"},
        BarTypedRow{"PointIsTaken", 2100, 1.0, "0.5", 0.5, true, true, "0.500"},
        BarTypedRow{"SnapSpacingNeverRedraws", 2101, 0.01, "0.02", 0.02, true, false, "0.020"},
        BarTypedRow{"RadiusRedraws", 2102, 0.25, "0.3", 0.3, true, true, "0.300"},
        BarTypedRow{"AThousandthIsTheLeast", 2101, 0.01, "0.001", 0.001, true, false, "0.001"},
        BarTypedRow{"BelowAThousandthRefused", 2100, 1.0, "0.0009", 1.0, false, false, "1.000"},
        BarTypedRow{"NegativeRefused", 2102, 0.25, "-1", 0.25, false, false, "0.250"},
        BarTypedRow{"TextRefused", 2100, 1.0, "abc", 1.0, false, false, "1.000"},
        BarTypedRow{"SameValueChangesNothing", 2100, 1.0, "1", 1.0, false, false, "1.000"},
        // Leaving a field as it shows a value of more decimals keeps the value.
        BarTypedRow{"UntouchedFieldKeepsDecimals", 2102, 0.0125, "0.013", 0.0125, false, false,
                    "0.013"},
        BarTypedRow{"OtherTextStillTaken", 2102, 0.0125, "0.0130", 0.013, true, true, "0.013"},
        BarTypedRow{"InfinityRefused", 2100, 1.0, "1e999", 1.0, false, false, "1.000"},
        BarTypedRow{"NanRefused", 2100, 1.0, "nan", 1.0, false, false, "1.000"}),
    [](const auto& p) { return std::string(p.param.name); });

// One turn of a spin control; steps is signed and counts steps of 0.05.
struct BarSpinRow {
    const char* name;
    int id;
    double start;
    int steps;
    double want;
    bool changed;
    bool redraw;
    const char* shown;
};

void PrintTo(const BarSpinRow& row, std::ostream* os) {
    *os << row.name;
}

class SpacingSpin : public ::testing::TestWithParam<BarSpinRow> {};

TEST_P(SpacingSpin, StepsOfFiveHundredthsDownToAThousandth) {
    const BarSpinRow& row = GetParam();
    CDrawing drawing;
    *SpacingValue(drawing, row.id) = row.start;
    const SpacingChange c = SpinSpacing(drawing, row.id, row.steps);
    // 0.05 has no exact binary form, so sums such as 0.999 + 0.05 are compared with a tolerance,
    // unlike typed values.
    EXPECT_NEAR(*SpacingValue(drawing, row.id), row.want, 1e-12);
    EXPECT_EQ(c.changed, row.changed);
    EXPECT_EQ(c.redraw, row.redraw);
    EXPECT_EQ(c.text, row.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SpacingSpin,
    ::testing::Values(BarSpinRow{"GridUpOneStep", 2103, 0.999, 1, 1.049, true, true, "1.049"},
                      BarSpinRow{"SnapUpNeverRedraws", 2104, 1.0, 1, 1.05, true, false, "1.050"},
                      BarSpinRow{"RadiusDown", 2105, 0.25, -1, 0.2, true, true, "0.200"},
                      BarSpinRow{"BelowAThousandthIgnored", 2104, 0.04, -1, 0.04, false, false,
                                 "0.040"},
                      BarSpinRow{"NoUpperLimit", 2103, 1000.0, 3, 1000.15, true, true, "1000.150"},
                      BarSpinRow{"TwoStepsDown", 2103, 1.0, -2, 0.9, true, true, "0.900"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(OptionBar, FieldsAndSpinsFollowTheirSwitch) {
    CDrawing drawing;
    drawing.gridOn = 0;
    drawing.gridSnapOn = 1;
    drawing.pointSnapOn = 0;
    const struct {
        int id;
        bool want;
    } rows[] = {{2100, false}, {2103, false}, {2101, true}, {2104, true},
                {2102, false}, {2105, false}, {2106, false}};
    for (const auto& r : rows) EXPECT_EQ(SpacingEnabled(drawing, r.id), r.want) << r.id;
    drawing.gridOn = 1;
    EXPECT_TRUE(SpacingEnabled(drawing, 2100));
    EXPECT_TRUE(SpacingEnabled(drawing, 2103));
    // An id without a spacing gives a null pointer, so callers must test it before use;
    // SpinSpacing accepts such an id and reports no change.
    EXPECT_EQ(SpacingValue(drawing, 2106), nullptr);
    EXPECT_EQ(SpinSpacing(drawing, 2106, 1).changed, false);
}

TEST(OptionBar, GroupListHoldsTheUsedGroupsNumberedFromOne) {
    CProject project;
    // The groups must exist before they are named below, up to index 299.
    project.groups.assign(DRAW_GROUP_COUNT, CSelGroup());
    // The copy does not check the length, so a text must fit the name field with its terminating
    // zero.
    const auto name = [&](int index, const char* text, bool used) {
        std::strcpy(project.groups[static_cast<size_t>(index)].name, text);
        project.groups[static_cast<size_t>(index)].used = used ? 1 : 0;
    };
    name(2, "Dach", true);
    // Named but not used: the used flag decides what is listed, not the name.
    name(0, "Frei", false);
    // One byte for the umlaut. The escape ends at n because n is no hex digit; a letter from a to
    // f there would be read into it.
    name(11, "W\xE4nde", true);
    name(299, "Letzte", true);
    const std::vector<GroupListItem> items = GroupListItems(project);
    ASSERT_EQ(items.size(), 3u);
    // The text shows index + 1 padded to two places, so index 2 gives ( 3) and 299 widens to
    // (300); the group member keeps the index from zero.
    EXPECT_EQ(items[0].text, "( 3) Dach");
    EXPECT_EQ(items[0].group, 2);
    EXPECT_EQ(items[1].text, "(12) W\xE4nde");
    EXPECT_EQ(items[1].group, 11);
    EXPECT_EQ(items[2].text, "(300) Letzte");
    EXPECT_EQ(items[2].group, 299);
    EXPECT_TRUE(GroupListItems(CProject()).empty());
}

}  // namespace
}  // namespace rumo
