// Rules of the display-parameter pages without a window: slider conversions, label bits, the
// output units and qualities, clamping of damaged settings, the stored-views list and the view
// through three nodes, which is checked by turning the plane's normal with the camera's rotation.
#include "view/display_params.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/camera.h"

namespace rumo {
namespace {

TEST(DisplayParams, SliderConversions) {
    EXPECT_EQ(view_angle_from_slider(0), 0.01);
    EXPECT_EQ(view_angle_from_slider(45), 45.0);
    EXPECT_EQ(view_angle_from_slider(120), 90.0);
    EXPECT_EQ(view_angle_slider(0.01), 0);
    EXPECT_EQ(view_angle_slider(29.6), 30);
    EXPECT_EQ(view_angle_slider(NAN), 0);
    EXPECT_EQ(step_from_slider(150), 1.5);
    EXPECT_EQ(step_from_slider(0), 0.1);
    EXPECT_EQ(step_slider(0.25), 25);
    EXPECT_EQ(step_slider(7.0), 200);
}

TEST(DisplayParams, CheckBoxFlipsBitZeroWhateverItShowed) {
    // A box showing "on" over a stored 2 (bit 0 off) still turns the bit on: the click is a flip.
    for (int32_t v : {0, 1, 2, 3, 0x7e}) {
        int32_t value = v;
        // toggle_bit0 changes its argument in place and returns the new bit: 2 becomes 3 and
        // returns 1, 3 becomes 2 and returns 0. The second check makes sure no higher bit moves.
        EXPECT_EQ(toggle_bit0(value), (v & 1) ^ 1) << v;
        EXPECT_EQ(value & ~1, v & ~1) << v;
    }
}

TEST(DisplayParams, LabelRadioBitsKeepTheOthers) {
    const bool member[6] = {true, false, false, false, true, false};
    // Entry i sets bit i + 1, so entries 0 and 4 give 0x2 and 0x20. The old bits under 0x7e are
    // cleared first, while 0x1 and 0x80 lie outside that group and stay.
    EXPECT_EQ(member_label_bits(0x1 | 0x7e | 0x80, member), 0x1 | 0x2 | 0x20 | 0x80);
    const bool coupling[2] = {false, true};
    // The same scheme with two entries: 0x3 loses its 0x2, entry 1 adds 0x4 and bit 0 is kept,
    // giving 0x5.
    EXPECT_EQ(coupling_label_bits(0x3, coupling), 0x5);
}

struct QualityRow {
    const char* name;
    int index;
    int divisor;
};

void PrintTo(const QualityRow& row, std::ostream* os) {
    *os << row.name;
}

class PrintQuality : public ::testing::TestWithParam<QualityRow> {};

// The divisor is 1 shifted left by the index, for example index 3 and divisor 8. Both directions
// are checked so that the two functions stay inverse to each other.
TEST_P(PrintQuality, IndexIsTheDivisorsBit) {
    EXPECT_EQ(quality_divisor(GetParam().index), GetParam().divisor);
    EXPECT_EQ(print_quality_index(GetParam().divisor), GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Qualities, PrintQuality,
                         ::testing::Values(QualityRow{"sehr_fein", 0, 1}, QualityRow{"fein", 1, 2},
                                           QualityRow{"mittel", 2, 4}, QualityRow{"grob", 3, 8}),
                         [](const auto& row) { return std::string(row.param.name); });

struct MarginRow {
    const char* name;
    double cm;
    int mm;
};

void PrintTo(const MarginRow& row, std::ostream* os) {
    *os << row.name;
}

class Margins : public ::testing::TestWithParam<MarginRow> {};

// Centimetres are multiplied by ten and limited to 0..50 mm: 7.3 cm would be 73 and is stored as
// 50, while a negative or NaN entry becomes 0.
TEST_P(Margins, CentimetresTypedAreStoredAsMillimetres) {
    EXPECT_EQ(margin_mm_from_cm(GetParam().cm), GetParam().mm);
}

INSTANTIATE_TEST_SUITE_P(Typed, Margins,
                         ::testing::Values(MarginRow{"two_and_a_half", 2.5, 25},
                                           MarginRow{"zero", 0.0, 0}, MarginRow{"five", 5.0, 50},
                                           MarginRow{"above_range", 7.3, 50},
                                           MarginRow{"negative", -1.0, 0},
                                           MarginRow{"not_a_number", NAN, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(DisplayParams, DamagedSettingsAreClampedToTheTabs) {
    // Values outside their range mix with valid ones, because entries such as 20 and 50 must come
    // through unchanged. Each position has its own limits: a 0 in sizes becomes 2 at index 3 but 1
    // at index 0.
    int32_t print[8] = {1, 20000, 0, 500, -5, 20, 80, 50};
    int32_t sizes[8] = {0, 11, 0, 0, 0, 51, 10, -3};
    display_clamp_settings(print, sizes);
    const int32_t print_want[8] = {1, 14400, 4, 1024, 0, 20, 50, 50};
    const int32_t sizes_want[8] = {1, 10, 1, 2, 1, 50, 10, 1};
    for (int i = 0; i < 8; ++i) {
        // The messages count entries from 1, the arrays from 0.
        EXPECT_EQ(print[i], print_want[i]) << "Print " << i + 1;
        EXPECT_EQ(sizes[i], sizes_want[i]) << "Sizes " << i + 1;
    }
    EXPECT_EQ(margin_cm(25), 2.5);
}

TEST(DisplayParams, StoredViewsStopAtTheFirstMissingRecord) {
    model_init(SYS_SPACE_FRAME);  // with its default views
    for (int n : {1, 2, 3, 5}) {
        ViewRecord v;
        std::snprintf(v.name, sizeof v.name, "Ansicht%i", n);
        dbm_put(CHAP_VIEW, n, &v);
    }
    // Record 4 has to be deleted explicitly, because model_init may already have filled it. The
    // gap ends the list, so record 5 does not appear although it exists.
    dbm_del(CHAP_VIEW, 4);
    // The list leaves out record 1 and numbers the others by view index, one less than the record
    // number: record 2 appears as 01.
    EXPECT_EQ(stored_view_items(), (std::vector<std::string>{"01 Ansicht2", "02 Ansicht3"}));
    // Index 2 is record 3. The name is cut to 15 characters, and index 3, the deleted record 4,
    // reads back as an empty name.
    view_rename(2, "ein sehr langer Name");
    EXPECT_EQ(view_name(2), "ein sehr langer");
    EXPECT_EQ(view_name(3), "");
}

// The plane's unit normal turned by the camera's rotation (row i, column j at 4j + i).
void eye_normal(const double p[3][3], double out[3]) {
    // u and v are the edges from the first point and n is their cross product, so a shift of the
    // whole plane has no effect. The points must not lie on one line, since len would then be 0
    // and the division below meaningless.
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i) {
        out[i] = 0;
        for (int j = 0; j < 3; ++j) out[i] += g_camera.rotation[4 * j + i] * n[j] / len;
    }
}

struct PlaneRow {
    const char* name;
    double p[3][3];
    int axis;  // view_get_angles' code afterwards: 5/6 model z along the line of sight
};

void PrintTo(const PlaneRow& row, std::ostream* os) {
    *os << row.name;
}

// There is no SetUp here, so the test body has to reset the global camera itself.
class ThreeNodeView : public ::testing::TestWithParam<PlaneRow> {};

TEST_P(ThreeNodeView, PlaneFacesTheEye) {
    const PlaneRow& row = GetParam();
    g_camera = CameraBlock{};
    // Starting from an oblique view makes sure the plane does not face the eye already.
    view_set_angles(20, -35, 70);
    ASSERT_TRUE(view_by_three_points(row.p[0], row.p[1], row.p[2]));
    double n[3];
    eye_normal(row.p, n);
    EXPECT_NEAR(n[0], 0, 1e-9);
    EXPECT_NEAR(n[1], 0, 1e-9);
    // Either side of the plane may face the eye, so only the size of the z component counts.
    EXPECT_NEAR(std::fabs(n[2]), 1, 1e-9);

    // The stored angles of this view give the same line of sight.
    double a, b, c;
    const int axis = view_get_angles(&a, &b, &c);
    if (row.axis == 0)
        EXPECT_EQ(axis, VIEW_AXIS_NONE);
    else
        EXPECT_TRUE(axis == row.axis || axis == row.axis + 1) << axis;
    view_set_angles(a, b, c);
    eye_normal(row.p, n);
    // The tolerance is wider than above because the angles only approximate the rotation. As n has
    // unit length, |z| near 1 already implies that x and y are near 0.
    EXPECT_NEAR(std::fabs(n[2]), 1, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Planes, ThreeNodeView,
    ::testing::Values(PlaneRow{"tilted_yz", {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, 0},
                      PlaneRow{"xy", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 5},
                      PlaneRow{"yz_shifted", {{2, 0, 0}, {2, 3, 0}, {2, 0, 1}}, 1},
                      PlaneRow{"oblique", {{1, 2, 3}, {2, 4, 1}, {-1, 0, 2}}, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DisplayParams, ThreeNodesOnALineChangeNothing) {
    g_camera = CameraBlock{};
    view_set_angles(10, 20, 30);
    const CameraBlock before = g_camera;
    // The points lie on the diagonal x = y = z, so the cross product of their edges is zero and
    // there is no plane to face. The call must report false and leave the rotation identical byte
    // for byte.
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 1, 1}, p2[3] = {2, 2, 2};
    EXPECT_FALSE(view_by_three_points(p0, p1, p2));
    EXPECT_EQ(std::memcmp(before.rotation, g_camera.rotation, sizeof before.rotation), 0);
}

}  // namespace
}  // namespace rumo
