// Where a window is put so that it lies on the screen's free area: moved no further than needed,
// shrunk to the area but never below its minimum, and with its top-left corner on the area when it
// cannot lie wholly on it.
#include <QRect>

#include <gtest/gtest.h>

#include "frame/toolbox/screen_rules.h"

namespace rumo {
namespace {

struct OnScreenCase {
    const char* name;
    QRect frame;
    QSize minimum;
    QRect expected;
};

void PrintTo(const OnScreenCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameOnScreen : public ::testing::TestWithParam<OnScreenCase> {};

// A 1024 x 768 screen with a 30-pixel panel at its top.
const QRect kArea(0, 30, 1024, 738);

TEST_P(FrameOnScreen, LiesOnTheFreeArea) {
    const OnScreenCase& c = GetParam();
    EXPECT_EQ(frame_on_screen(c.frame, c.minimum, kArea), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameOnScreen,
    ::testing::Values(
        OnScreenCase{"AlreadyOnIt", {100, 100, 600, 400}, {0, 0}, {100, 100, 600, 400}},
        OnScreenCase{"PastTheRightEdge", {680, 120, 891, 500}, {0, 0}, {133, 120, 891, 500}},
        OnScreenCase{"BelowTheBottom", {10, 600, 500, 400}, {0, 0}, {10, 368, 500, 400}},
        OnScreenCase{"LeftOfAndAboveIt", {-50, 0, 500, 400}, {0, 0}, {0, 30, 500, 400}},
        OnScreenCase{"LargerThanTheArea", {300, 200, 1107, 772}, {0, 0}, {0, 30, 1024, 738}},
        OnScreenCase{
            "MinimumLargerThanTheArea", {300, 200, 1107, 772}, {1100, 700}, {0, 30, 1100, 738}}),
    [](const ::testing::TestParamInfo<OnScreenCase>& p) { return std::string(p.param.name); });

TEST(FrameOnScreenWithoutScreen, StaysWhereItIs) {
    EXPECT_EQ(frame_on_screen({5000, 10, 300, 200}, {0, 0}, QRect()), QRect(5000, 10, 300, 200));
}

}  // namespace
}  // namespace rumo
