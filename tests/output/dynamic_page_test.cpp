// The dynamic page's rules and its spectrum dialogs' fields: status and summary texts, the zoom
// scale, the arrows of the earthquake directions, the moving period limits and what Cancel puts
// back.
#include "output/dynamic_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/spectra.h"
#include "store/chapters.h"

namespace rumo {
namespace {

// Gives each test its own record of defaults, so a test sets just the fields it is about. Some
// expected texts, such as q.o and q.v of 2.50 in the summary, come from these defaults and change
// with them.
SystemRecord space_frame() {
    return default_system_record(SYS_SPACE_FRAME);
}

// ---- status text by the last digit of the dynamic status

struct StatusRow {
    const char* name;
    // Packed as node * 100 + degree of freedom * 10 + kind of failure; the last digit picks the
    // text.
    int status;
    // Number of frequencies found so far. It shows up in the text just when the last digit of the
    // status is 0.
    int found;
    const char* text;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// the row type. Without it a failing row would be printed as raw bytes.
void PrintTo(const StatusRow& row, std::ostream* os) {
    *os << row.name;
}

class DynamicStatus : public ::testing::TestWithParam<StatusRow> {};

TEST_P(DynamicStatus, TextFollowsTheLastDigit) {
    SystemRecord h = space_frame();
    h.nfreq = 12;
    h.dyn_status = GetParam().status;
    EXPECT_EQ(db_status_text(h, GetParam().found), GetParam().text);
}

// Status 5 * 100 + 3 * 10 + 1 = 531 splits into kind 1, digit 3 for w.z and node 5. A middle digit
// without a name, the 9 in 792, gives "?" and still reports the node. Kinds 3 and 4 name no node.
INSTANTIATE_TEST_SUITE_P(
    Rows, DynamicStatus,
    ::testing::Values(
        StatusRow{"before_any_run", 0, 0, " 0 von 12 Eigenfrequenzen ermittelt"},
        StatusRow{"found", 0, 7, " 7 von 12 Eigenfrequenzen ermittelt"},
        StatusRow{"singular_node_5_uz", 5 * 100 + 3 * 10 + 1, 0, " (1) instabil: w.z=oo, Knoten 5"},
        StatusRow{"not_definite_node_12_ry", 12 * 100 + 5 * 10 + 2, 0,
                  " (2) instabil: Ø.y=oo, Knoten 12"},
        StatusRow{"unknown_dof_digit", 7 * 100 + 9 * 10 + 2, 0, " (2) instabil: ?=oo, Knoten 7"},
        StatusRow{"no_mass", 3, 0, " (3) keine bewegliche Masse"},
        StatusRow{"iteration", 4, 0, " (4) Fehler in Iteration"}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- summary lines per code

struct SummaryRow {
    const char* name;
    // Zone and ground class are zero-based indices into the lists of the chosen code, not the
    // printed numbers.
    int code, zone, ground;
    std::vector<std::string> head;  // the lines before the common ones
};

void PrintTo(const SummaryRow& row, std::ostream* os) {
    *os << row.name;
}

class DynamicSummary : public ::testing::TestWithParam<SummaryRow> {};

TEST_P(DynamicSummary, LinesOfTheCode) {
    SystemRecord h = space_frame();
    h.quake_code = GetParam().code;
    h.quake_zone = GetParam().zone;
    h.ground_class = GetParam().ground;
    // Set apart from the 2.50 of the other two factors, so that a mix-up between q.h, q.o and q.v
    // would show.
    h.behaviour[0] = 1.5;
    h.vertical_share = 0.7;
    std::vector<std::string> want = GetParam().head;
    for (const char* tail :
         {"q.h=\t1.50", "q.o=\t2.50", "q.v=\t2.50", "gam.I=\t1.00", "vertikal 70%"})
        want.push_back(tail);
    EXPECT_EQ(db_summary_lines(h), want);
}

// Zone index 2 prints as "3" under code 0, while index 3 prints as "3b" under code 1. An index
// outside the code's own list gives "?" instead of reading past it: ground class 5 is "C-S" under
// code 0 but does not exist under code 1. Code 2 has neither line and lists five parameters
// instead.
INSTANTIATE_TEST_SUITE_P(
    Rows, DynamicSummary,
    ::testing::Values(SummaryRow{"din_4149", 0, 2, 5, {"Zone\t3", "Baugr.\tC-S"}},
                      SummaryRow{"din_en_annex", 3, 0, 3, {"Zone\t1", "Baugr.\tB-T"}},
                      SummaryRow{"sia_261", 1, 3, 4, {"Zone\t3b", "Baugr.\tE"}},
                      SummaryRow{"zone_from_file_outside", 0, 7, -1, {"Zone\t?", "Baugr.\t?"}},
                      SummaryRow{"sia_ground_of_din_size", 1, 0, 5, {"Zone\t1", "Baugr.\t?"}},
                      SummaryRow{
                          "en_1998",
                          2,
                          0,
                          0,
                          {"a.gR=\t0.60", "S=\t1.25", "T.B=\t0.05", "T.C=\t0.25", "T.D=\t2.00"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DynamicPage, SwitchingDinToEnFillsTheFiveEnParameters) {
    SystemRecord h = space_frame();
    h.quake_code = 0;
    h.quake_zone = 2;
    h.ground_class = 1;
    // Goes through the switch function instead of assigning quake_code, since the test is about
    // the record that a change of code leaves behind.
    spectrum_switch_code(h, 2);
    const std::vector<std::string> lines = db_summary_lines(h);
    ASSERT_GE(lines.size(), 5u);
    const char* const names[] = {"a.gR=\t", "S=\t", "T.B=\t", "T.C=\t", "T.D=\t"};
    // rfind with position 0 matches only at the start of the line, which makes this a prefix test;
    // the values after the tab are left open.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(lines[static_cast<size_t>(k)].rfind(names[k], 0), 0u);
    // Five parameter lines plus the five lines common to the codes.
    EXPECT_EQ(lines.size(), 10u);
}

// ---- small rules of the page

TEST(DynamicPage, ZoomScaleIsLogarithmic) {
    // The scale has 1000 steps per decade, zoom = 10^(position / 1000), so -2000 gives 0.01 and 0
    // gives 1.
    EXPECT_DOUBLE_EQ(db_zoom_of(1000), 10.0);
    EXPECT_DOUBLE_EQ(db_zoom_of(-2000), 0.01);
    EXPECT_DOUBLE_EQ(db_zoom_of(0), 1.0);
    // The way back has to round to the nearest step: a logarithm that lands just below 400 would
    // become 399 if it were cut off.
    for (int pos : {-2000, -1300, 0, 400, 1000}) EXPECT_EQ(db_zoom_position(db_zoom_of(pos)), pos);
    EXPECT_EQ(db_zoom_position(0.01), -2000);
    // 1e6 would be position 6000; the result is held at the upper end, 1000.
    EXPECT_EQ(db_zoom_position(1e6), 1000);
}

TEST(DynamicPage, MassPercentAndMassText) {
    EXPECT_DOUBLE_EQ(db_mass_fraction(95), 0.95);
    EXPECT_EQ(db_mass_text(0.9234, 3), " => vorh. 92.3 % mit 3 EF");
}

TEST(DynamicPage, UpdateChainAndAvailability) {
    // Mode 0 stands for the whole chain, in which step 3 comes before step 2; the other modes run
    // just their own step.
    EXPECT_EQ(db_update_steps(0), (std::vector<int>{0, 1, 3, 2}));
    for (int mode : {1, 2, 3}) EXPECT_EQ(db_update_steps(mode), std::vector<int>{mode});
    SystemRecord plane = default_system_record(SYS_PLANE_FRAME);
    EXPECT_FALSE(db_orthogonal_available(plane));
    EXPECT_TRUE(db_orthogonal_available(space_frame()));
    SystemRecord h = space_frame();
    h.vertical_share = 0;
    EXPECT_FALSE(db_vertical_available(h));
    h.vertical_share = 0.5;
    EXPECT_TRUE(db_vertical_available(h));
    EXPECT_EQ(db_mode_line(2, 20.51), "2: 20.5100");
    // A factor this small leaves the first column empty, but the tab stays so that number and name
    // keep their columns.
    EXPECT_EQ(db_case_line(4, "Wind", 0.0005), "\t4\tWind");
    EXPECT_EQ(db_case_line(4, "Wind", 1.5), " 1.500 x\t4\tWind");
}

// ---- arrows: each active direction gets two arrows, pointing along its axis in both senses

struct ArrowRow {
    const char* name;
    // Bit mask: 1 switches on direction 0, 2 direction 1 and 4 direction 2, so 3 means the first
    // two together.
    int dirs;
    // Expected direction of each arrow in ascending order; each active direction appears twice.
    std::vector<int> directions;
};

void PrintTo(const ArrowRow& row, std::ostream* os) {
    *os << row.name;
}

class QuakeArrowsRows : public ::testing::TestWithParam<ArrowRow> {};

// The label position (0, 0, -1.2) turned by the arrow's rotation (Rodrigues).
std::array<double, 3> turned_label(const QuakeArrow& a) {
    const double t = a.turn * std::acos(-1.0) / 180;
    // The formula below holds only for an axis of unit length.
    const std::array<double, 3> v{0, 0, -1.2}, k = a.axis;
    const double c = std::cos(t), s = std::sin(t);
    const double kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    const std::array<double, 3> kxv{k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2],
                                    k[0] * v[1] - k[1] * v[0]};
    std::array<double, 3> r{};
    // Example: axis y and a turn of 90 degrees give k x v = (-1.2, 0, 0) and k.v = 0, so the label
    // ends at (-1.2, 0, 0); a turn of -90 degrees puts it at +1.2.
    for (int i = 0; i < 3; ++i) r[i] = v[i] * c + kxv[i] * s + k[i] * kv * (1 - c);
    return r;
}

TEST_P(QuakeArrowsRows, TwoOppositeArrowsPerDirection) {
    SystemRecord h = space_frame();
    h.quake_dirs = GetParam().dirs;
    h.quake_angle = 30;
    const QuakeArrows q = db_quake_arrows(h, 25);
    EXPECT_DOUBLE_EQ(q.scale, 2.5);
    // The angle is handed on beside the arrows and is not part of their own turns. That is why the
    // axis check below holds although the angle is 30.
    EXPECT_DOUBLE_EQ(q.angle, 30);
    std::vector<int> got;
    const char* const labels[] = {"ah", "ao", "av"};
    const double blue[3][3] = {{0, 0, 0.78}, {0, 0.59, 0.78}, {0.59, 0, 0.78}};
    double sum[3][3] = {};
    for (const QuakeArrow& a : q.arrows) {
        got.push_back(a.direction);
        EXPECT_STREQ(a.label, labels[a.direction]);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(a.colour[i], blue[a.direction][i]);
        // h lies along x, o along y, v along z of the turned frame.
        const std::array<double, 3> p = turned_label(a);
        // A rotation keeps the length of 1.2, so a component of that size leaves nothing for the
        // other two axes. The absolute value admits either sense.
        EXPECT_NEAR(std::fabs(p[a.direction]), 1.2, 1e-12) << a.label;
        for (int i = 0; i < 3; ++i) sum[a.direction][i] += p[i];
    }
    // Two labels at +1.2 and -1.2 cancel out; two arrows pointing the same way would leave 2.4.
    // Directions that are switched off stay at zero.
    for (auto& s : sum)
        for (double v : s) EXPECT_NEAR(v, 0, 1e-12);  // opposite senses
    // The order in which the arrows are built is left open; only their number per direction
    // counts.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, GetParam().directions);
}

INSTANTIATE_TEST_SUITE_P(Rows, QuakeArrowsRows,
                         ::testing::Values(ArrowRow{"horizontal", 1, {0, 0}},
                                           ArrowRow{"horizontal_orthogonal", 3, {0, 0, 1, 1}},
                                           ArrowRow{"all", 7, {0, 0, 1, 1, 2, 2}},
                                           ArrowRow{"vertical", 4, {2, 2}},
                                           ArrowRow{"none", 0, {}}),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- spectrum dialogs

struct PeriodRow {
    const char* name;
    SpectrumField field;
    double tb, tc, td;
    double min, max;
};

void PrintTo(const PeriodRow& row, std::ostream* os) {
    *os << row.name;
}

class SpectrumPeriods : public ::testing::TestWithParam<PeriodRow> {};

TEST_P(SpectrumPeriods, LimitsKeepTheOrderWithTheGap) {
    SystemRecord h = space_frame();
    h.spectrum_en[3] = GetParam().tb;
    h.spectrum_en[4] = GetParam().tc;
    h.spectrum_en[5] = GetParam().td;
    const FieldRange r = spectrum_field_range(h, GetParam().field);
    EXPECT_DOUBLE_EQ(r.min, GetParam().min);
    EXPECT_DOUBLE_EQ(r.max, GetParam().max);
}

// Neighbouring periods keep a gap of 0.01: with T.B = 0.05 and T.D = 2.0, T.C may run from 0.06 to
// 1.99. The outer ends, 0.01 for T.B and 5.0 for T.D, are fixed. In "tb_close_tc" the maximum is
// 0.11 - 0.01 = 0.1, so T.B already sits on its limit. The ranges of q and a.gR do not depend on
// the periods.
INSTANTIATE_TEST_SUITE_P(
    Rows, SpectrumPeriods,
    ::testing::Values(PeriodRow{"tb_below_tc", SF_TB, 0.05, 0.25, 2.0, 0.01, 0.24},
                      PeriodRow{"tc_between", SF_TC, 0.05, 0.25, 2.0, 0.06, 1.99},
                      PeriodRow{"td_above_tc", SF_TD, 0.05, 0.25, 2.0, 0.26, 5.0},
                      PeriodRow{"tb_close_tc", SF_TB, 0.1, 0.11, 2.0, 0.01, 0.1},
                      PeriodRow{"q_fixed", SF_Q_H, 0.05, 0.25, 2.0, 0.1, 10.0},
                      PeriodRow{"agr_fixed", SF_AGR, 0.05, 0.25, 2.0, 0.1, 5.0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SpectrumDialog, CancelPutsBackAllButTheVerticalShare) {
    for (int dialog : {202, 203, 204}) {
        SCOPED_TRACE(dialog);
        SystemRecord h = space_frame();
        const SystemRecord before = h;
        // Has to be taken before the edits, as it is what the restore puts back.
        const SpectrumKeep keep = spectrum_keep(h);
        h.quake_zone = 0;
        h.ground_class = 4;
        spectrum_field_set(h, SF_IMPORTANCE, 1.4);
        spectrum_field_set(h, SF_Q_H, 4.0);
        spectrum_field_set(h, SF_Q_V, 1.5);
        // The field takes percent while the record holds a fraction, hence the 0.5 expected below.
        spectrum_field_set(h, SF_VERTICAL, 50);
        spectrum_field_set(h, SF_TB, 0.1);
        spectrum_restore(h, keep, dialog);
        EXPECT_EQ(h.quake_zone, before.quake_zone);
        EXPECT_EQ(h.ground_class, before.ground_class);
        EXPECT_EQ(h.importance, before.importance);
        EXPECT_EQ(h.behaviour[0], before.behaviour[0]);
        EXPECT_EQ(h.behaviour[2], before.behaviour[2]);
        EXPECT_EQ(h.vertical_share, 0.5);
        // The period is put back only for dialog 204. The other two leave the 0.1 in place, as the
        // restore covers the EN parameters just for the dialog that edits them.
        EXPECT_EQ(h.spectrum_en[3], dialog == 204 ? before.spectrum_en[3] : 0.1);
    }
}

TEST(SpectrumDialog, TextsByDialogAndCode) {
    EXPECT_EQ(db_spectrum_dialog(0), 202);
    EXPECT_EQ(db_spectrum_dialog(3), 202);
    EXPECT_EQ(db_spectrum_dialog(1), 203);
    EXPECT_EQ(db_spectrum_dialog(2), 204);
    // Codes 0 and 3 share dialog 202, so caption and ductility labels need the code as well as the
    // dialog number.
    EXPECT_EQ(spectrum_caption(202, 3), " DIN EN 1998-1/NA:2011-01");
    EXPECT_EQ(spectrum_caption(202, 0), " DIN 4149:2005-04");
    EXPECT_EQ(spectrum_ductility_labels(3), (std::array<std::string, 3>{"DCL", "DCM", "DCH"}));
    EXPECT_EQ(spectrum_ductility_labels(0), (std::array<std::string, 3>{"1", "2", "3"}));
    EXPECT_EQ(spectrum_zone_texts(203).size(), 4u);
    EXPECT_EQ(spectrum_ground_texts(202).size(), 6u);
    // Dialog 204 offers no zones to choose from; it shows fields such as T.B for direct entry
    // instead.
    EXPECT_TRUE(spectrum_zone_texts(204).empty());
    EXPECT_FALSE(spectrum_field_shown(202, SF_TB));
    EXPECT_TRUE(spectrum_field_shown(204, SF_TB));
}

}  // namespace
}  // namespace rumo
