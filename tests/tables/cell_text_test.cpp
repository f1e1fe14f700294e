// The numeric cell's rules without a window: what it shows for a stored value through its format,
// and which typed text it takes.
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "tables/cell_text.h"

namespace rumo::tables {
namespace {

// One case: `value` as stored, passed through `format`, must come out as exactly `shown`.
struct ShownRow {
    // Ends up in the test's name, so it must be unique in the table and hold only letters, digits
    // and underscores.
    const char* name;
    const char* value;
    const char* format;
    bool allow_text;
    const char* shown;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the type; a failure
// then prints the case's name instead of raw bytes.
void PrintTo(const ShownRow& row, std::ostream* os) {
    *os << row.name;
}

// A value that is no number counts as 0, so "abc" gives "0.000" unless text is allowed. -0.25 lies
// exactly between -0.2 and -0.3 and goes to the even digit. 1e300 in fixed form would need 301
// digits before the point, so it changes to exponent form, and the forty nines become 1e40 as a
// double. A format without exactly one numeric conversion leaves the value as it is.
const ShownRow kShownRows[] = {
    {"fixed_three", "12.5", "%.3lf", false, "12.500"},
    {"fixed_from_half", "2.5", "%.3lf", false, "2.500"},
    {"text_shows_format_of_zero", "abc", "%.3lf", false, "0.000"},
    {"integer_cuts_decimals", "7.9", "%d", false, "7"},
    {"i_is_integer_too", "7.9", "%i", false, "7"},
    {"empty_stays_empty", "", "%.3lf", false, ""},
    {"locked_blanks_stay", "  ", "%.3lf", false, "  "},
    {"negative", "-0.25", "%.1lf", false, "-0.2"},
    {"literal_after_number", "3", "%.1lf ", false, "3.0 "},
    {"allowed_word_unformatted", "Wort", "%.3lf", true, "Wort"},
    {"allowed_number_formatted", "4", "%.2lf", true, "4.00"},
    {"no_format_shows_value", "1.25", "", false, "1.25"},
    {"format_without_conversion", "1.25", "abc", false, "1.25"},
    {"string_conversion_not_used", "1.25", "%s", false, "1.25"},
    {"two_conversions_not_used", "1.25", "%d %d", false, "1.25"},
    {"integer_overflow_saturates", "99999999999", "%d", false, "2147483647"},
    {"huge_fixed_goes_exponent", "1e300", "%.3lf", false, "1.000e+300"},
    {"huge_digits_go_exponent", "9999999999999999999999999999999999999999", "%.3lf", false,
     "1.000e+40"},
    {"wide_integer_field_dropped", "5", "%40d", false, "5"},
};

class CellShownText : public ::testing::TestWithParam<ShownRow> {};

TEST_P(CellShownText, ShowsTheFormattedValue) {
    const ShownRow& r = GetParam();
    const std::string shown = numeric_display_text(r.value, r.format, r.allow_text);
    EXPECT_EQ(shown, r.shown);
    EXPECT_LE(shown.size(), CELL_TEXT_MAX);
}

INSTANTIATE_TEST_SUITE_P(Rows, CellShownText, ::testing::ValuesIn(kShownRows),
                         [](const auto& row) { return std::string(row.param.name); });

// Whatever the magnitude or the format's width and decimals, the shown text fits the cell.
TEST(CellShownBound, NoTextPassesTheCellBuffer) {
    // Both signs, sizes near the ends of double's range and a 33-digit integer, each run through
    // every format below.
    const char* values[] = {"1e300", "-1e300", "1e308", "1e-300",
                            "123456789012345678901234567890123"};
    const char* formats[] = {"%.3lf", "%.40lf", "%99.3lf", "%-60.2f", "%e",
                             "%.30e", "%g",     "%d",      "%90i"};
    for (const char* v : values)
        for (const char* f : formats) {
            const std::string shown = numeric_display_text(v, f, false);
            EXPECT_LE(shown.size(), CELL_TEXT_MAX) << v << " " << f << ": " << shown;
            // An empty text would meet the length bound too, so it is ruled out separately.
            EXPECT_FALSE(shown.empty()) << v << " " << f;
        }
}

// A German desktop locale must not turn the point into a comma, neither shown nor read.
TEST(CellShownLocale, CommaLocaleKeepsThePoint) {
    // Copied into a string because a later setlocale call may overwrite the buffer it returns.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale changes nothing, so the skip has no locale to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not generated";
    const std::string shown = numeric_display_text("1.5", "%.3lf", false);
    const double read = c_atof("1.5");
    // The locale belongs to the whole process, so it is put back before the checks and before
    // other tests run.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(shown, "1.500");
    EXPECT_EQ(read, 1.5);
}

// Reading stops at the first character that cannot continue the number: "1.2.3" gives 1.2, and
// "--1" gives 0 because no digit follows the first sign.
TEST(CellNumbers, AtofAndAtoiAsTheCLibrary) {
    EXPECT_EQ(c_atof("  2.75xyz"), 2.75);
    EXPECT_EQ(c_atof("+3"), 3.0);
    EXPECT_EQ(c_atof("-.5"), -0.5);
    EXPECT_EQ(c_atof("1.2.3"), 1.2);
    EXPECT_EQ(c_atof("abc"), 0.0);
    EXPECT_EQ(c_atof(""), 0.0);
    EXPECT_EQ(c_atof("--1"), 0.0);
    EXPECT_EQ(c_atof("1e-999"), 0.0);
    EXPECT_EQ(c_atoi(" 42 "), 42);
    EXPECT_EQ(c_atoi("-7.9"), -7);
    EXPECT_EQ(c_atoi("x1"), 0);
    // Out of range stops at the smallest int, where the C library's atoi promises nothing. It is
    // written as a difference because 2147483648 does not fit an int.
    EXPECT_EQ(c_atoi("-99999999999"), -2147483647 - 1);
}

struct TypedRow {
    const char* name;
    const char* text;
    const char* format;
    bool allow_text;
    // Judges the whole text, not a single key.
    bool accepted;
};

void PrintTo(const TypedRow& row, std::ostream* os) {
    *os << row.name;
}

// A point needs a decimal format, no format or allowed text. The comma is refused here, though the
// grid takes "1,5" in a decimal cell and stores "1.5". Empty text passes, so a cell can be
// cleared.
const TypedRow kTypedRows[] = {
    {"digits_integer", "123", "%d", false, true},
    {"minus_integer", "-5", "%d", false, true},
    {"point_refused_in_integer", "1.", "%d", false, false},
    {"point_in_double", "1.5", "%.2lf", false, true},
    {"point_without_format", "1.5", "", false, true},
    {"comma_refused", "1,5", "%.3lf", false, false},
    {"letter_refused", "12a", "%.3lf", false, false},
    {"blank_refused", "1 2", "%.3lf", false, false},
    {"exponent_refused", "1e5", "%.3lf", false, false},
    {"letters_allowed_with_text", "Wort", "%.3lf", true, true},
    {"point_allowed_with_text_in_integer", "1.5", "%d", true, true},
    {"empty_accepted", "", "%d", false, true},
};

class CellTyping : public ::testing::TestWithParam<TypedRow> {};

TEST_P(CellTyping, FiltersTheTypedText) {
    const TypedRow& r = GetParam();
    EXPECT_EQ(numeric_text_allowed(r.text, r.format, r.allow_text), r.accepted);
}

INSTANTIATE_TEST_SUITE_P(Rows, CellTyping, ::testing::ValuesIn(kTypedRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(CellKinds, LockAttributePerControl) {
    EXPECT_EQ(lock_attribute_of(IDS_CTRL_BRIX_EDIT), IDS_UA_EDIT_LOCK);
    EXPECT_EQ(lock_attribute_of(IDS_CTRL_BRIX_TEXTEDIT), IDS_UA_TEXT_LOCK);
    EXPECT_EQ(lock_attribute_of(IDS_CTRL_BRIX_COMBOBOX), IDS_UA_COMBO_LOCK);
    // 0 means the control has no lock attribute.
    EXPECT_EQ(lock_attribute_of(IDS_CTRL_PLAIN_COMBOBOX), 0);
    EXPECT_EQ(lock_attribute_of(IDS_CTRL_OGHEADER), 0);
}

// The limit counts bytes, not characters.
TEST(CellKinds, BoundedTextKeepsWholeCharacters) {
    EXPECT_EQ(bounded_text("abc", 5), "abc");
    EXPECT_EQ(bounded_text("abcdef", 3), "abc");
    // "ä" is two bytes: a cut inside it leaves it out whole.
    EXPECT_EQ(bounded_text("a\xC3\xA4x", 2), "a");
    // One byte for "a" and two for "ä" fill the limit of 3 exactly, so only the "x" goes.
    EXPECT_EQ(bounded_text("a\xC3\xA4x", 3), "a\xC3\xA4");
}

}  // namespace
}  // namespace rumo::tables
