// Widths of cell text: the font's advance widths summed over the characters the reader sets, at
// the size, weight and script the fragment's markup gives them. Expected widths are worked by hand
// from Arial's published character widths (1/1000 em: a 556, b 556, m 833, o 556, s 500, x 500,
// K 667, space and full stop 278; bold: b 611, m 889, o 611, K 722); 1 pt = 20 twips.
#include "platform/rtf/rtf_metrics.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/rtf/rtf_text.h"

namespace rumo {
namespace {

struct WidthCase {
    const char* name;
    std::string fragment;
    int half_points;
    bool bold;
    double twips;
};

void PrintTo(const WidthCase& row, std::ostream* os) {
    *os << row.name;
}

class RtfFragmentWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(RtfFragmentWidth, IsTheSumOfTheSetCharacters) {
    const WidthCase& c = GetParam();
    // rounded up to whole twips
    EXPECT_NEAR(rtf_fragment_width(c.fragment, c.half_points, c.bold), c.twips, 1.5);
}

// twips of `thousandths` em at `points` size
constexpr double em(double thousandths, double points) {
    return thousandths / 1000.0 * points * 20.0;
}

const WidthCase kWidthCases[] = {
    {"max_at_8pt", "max", 16, false, em(833 + 556 + 500, 8)},
    {"size_from_markup", "\\b0\\fs16 max", 18, true, em(833 + 556 + 500, 8)},
    {"bold_from_the_row", "Komb.", 18, true, em(722 + 611 + 889 + 611 + 278, 9)},
    {"bold_ends_inside", "\\b0 Komb.", 18, true, em(667 + 556 + 833 + 556 + 278, 9)},
    {"bold_ends_with_its_group", "{\\b m}m", 18, false, em(889 + 833, 9)},
    {"widest_of_its_lines", "mm\\line mmm\\line m", 18, false, em(3 * 833, 9)},
    {"subscript_two_thirds", "a{\\sub mm}", 18, false, em(556 + 2 * 833 * 2.0 / 3.0, 9)},
    {"subscript_to_the_end", "a\\sub mm", 18, false, em(556 + 2 * 833 * 2.0 / 3.0, 9)},
    {"symbol_sign_without_its_fallback", rtf_encode_fragment("{\\f2 s}"), 18, false,
     em(1264.0 / 2.048, 9)},  // Liberation Sans σ: 1264 / 2048 em
    {"hex_escape_is_one_character", "\\'e4", 18, false, em(556, 9)},
    {"escaped_brace", "\\{", 18, false, em(334, 9)},
    {"footnote_takes_no_room", "a{\\footnote\\pard\\plain mmmm}", 18, false, em(556, 9)},
    {"ignorable_destination", "a{\\*\\bkmkstart mmmm}", 18, false, em(556, 9)},
    {"sign_no_text_font_holds_counts_one_em", "\\u8658\\'de", 18, false, em(1000, 9)},
    {"courier_is_fixed", "{\\f1 mi}", 18, false, em(2 * 600, 9)},
    {"blanks_count", "a b", 18, false, em(556 + 278 + 556, 9)},
    {"empty", "", 18, false, 0.0},
    {"size_of_a_damaged_fragment_bounded", "\\fs99999 m", 18, false, em(833, 1638)},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfFragmentWidth, ::testing::ValuesIn(kWidthCases),
                         [](const ::testing::TestParamInfo<WidthCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace rumo
