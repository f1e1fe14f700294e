// The input limits and the short form in which messages quote a refused value.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "store/value_limits.h"

namespace rumo {
namespace {

// `max` is handed to input_fits as its second argument, so one table covers both the float limit
// and the coordinate limit.
struct FitsRow {
    const char* name;
    double value;
    double max;
    bool fits;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints the row's name
// instead of its raw bytes.
void PrintTo(const FitsRow& row, std::ostream* os) {
    *os << row.name;
}

class InputFits : public ::testing::TestWithParam<FitsRow> {};

TEST_P(InputFits, FiniteAndWithinTheMagnitude) {
    EXPECT_EQ(input_fits(GetParam().value, GetParam().max), GetParam().fits);
}

// 3.4028234663852886e38 is the largest finite float written as a double and must still pass, while
// 3.5e38 is a good double that a float can't hold. The last argument turns the row names into test
// names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, InputFits,
    ::testing::Values(FitsRow{"zero", 0, INPUT_REAL_MAX, true},
                      FitsRow{"largest_float", 3.4028234663852886e38, INPUT_REAL_MAX, true},
                      FitsRow{"past_a_float", 3.5e38, INPUT_REAL_MAX, false},
                      FitsRow{"minus_1e300", -1e300, INPUT_REAL_MAX, false},
                      FitsRow{"infinity", HUGE_VAL, INPUT_REAL_MAX, false},
                      FitsRow{"nan", std::nan(""), INPUT_REAL_MAX, false},
                      FitsRow{"coordinate_at_the_limit", -1e37, INPUT_COORD_MAX, true},
                      FitsRow{"coordinate_past_the_limit", 1.0000001e37, INPUT_COORD_MAX, false}),
    [](const auto& p) { return std::string(p.param.name); });

// Two nodes at opposite corners of the coordinate limit are a distance apart that a float holds.
TEST(InputLimits, TheLongestMemberFitsAFloat) {
    // The coordinate rows above put the limit at about 1e37, so `d` is 2e37 and the diagonal
    // 3.46e37, below the float's 3.4e38. The squares reach 1.2e75, which is why this is worked out
    // in double.
    const double d = 2 * INPUT_COORD_MAX;
    EXPECT_TRUE(input_fits(std::sqrt(3 * d * d)));
}

struct ShortRow {
    const char* name;
    std::string text;
    const char* shown;
};

void PrintTo(const ShortRow& row, std::ostream* os) {
    *os << row.name;
}

class ShortValueText : public ::testing::TestWithParam<ShortRow> {};

TEST_P(ShortValueText, QuotesReadably) {
    EXPECT_EQ(short_value_text(GetParam().text), GetParam().shown);
}

// Forty nines round up to 1e+40 at six significant digits. 400 zeros exceed a double's 1.8e308 and
// read as inf. Words are cut after 20 bytes, but in the umlaut row byte 20 is the first half of
// the two-byte ä, so the cut falls back to 19.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShortValueText,
    ::testing::Values(ShortRow{"short_as_typed", " 1e300 ", "1e300"},
                      ShortRow{"digits_301", "1" + std::string(300, '0'), "1e+300"},
                      ShortRow{"negative_digits", "-" + std::string(40, '9'), "-1e+40"},
                      ShortRow{"decimal_comma", "12345678901234567890123,5", "1.23457e+22"},
                      ShortRow{"past_a_double", "1" + std::string(400, '0'), "inf"},
                      ShortRow{"words_cut", std::string(30, 'a'), "aaaaaaaaaaaaaaaaaaaa..."},
                      ShortRow{"umlaut_kept_whole", std::string(19, 'a') + "äöü" + "bbbbbb",
                               "aaaaaaaaaaaaaaaaaaa..."}),
    [](const auto& p) { return std::string(p.param.name); });

// Without a second argument three decimals are shown; the 2 in the second check asks for two.
TEST(ShortValue, FixedBelowABillionElseShort) {
    EXPECT_EQ(short_value(1234.5), "1234.500");
    EXPECT_EQ(short_value(-0.25, 2), "-0.25");
    EXPECT_EQ(short_value(1e300), "1e+300");
    EXPECT_EQ(short_value(-HUGE_VAL), "-inf");
    EXPECT_EQ(short_value(std::nan("")), "nan");
}

}  // namespace
}  // namespace rumo
