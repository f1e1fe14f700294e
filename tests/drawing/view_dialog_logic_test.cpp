// The view dialog's rules without a window: the direction and scale lists, the rescale of the
// placement point on a scale change, the heading, OK keeping the chosen scale for the next new
// view; and the window placements "MainWndPos" and "CopyWndPos" written, read, refused when short
// and brought back onto a screen.
#include "drawing/view_dialog_logic.h"
#include "drawing/window_placement.h"

#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "drawing/view_layout.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// A want of -1 stands for a view without a direction; its text is then not looked at.
struct DirectionRow {
    const char* name;
    uint8_t axis;
    int mirror;
    uint8_t isBaseView;
    int want;
    const char* text;
};

// GoogleTest finds this overload by argument type and prints the row's name in a failure message
// instead of the raw bytes of the struct.
void PrintTo(const DirectionRow& row, std::ostream* os) {
    *os << row.name;
}

class ViewDirection : public ::testing::TestWithParam<DirectionRow> {};

TEST_P(ViewDirection, IsTwiceTheAxisPlusTheMirror) {
    const DirectionRow& r = GetParam();
    CDrawingView v;
    v.axis = r.axis;
    v.mirror = r.mirror;
    v.isBaseView = r.isBaseView;
    EXPECT_EQ(ViewDirectionIndex(v), r.want);
    // Leaves before -1 could be used as an index into the text table.
    if (r.want < 0) return;
    EXPECT_STREQ(kViewDirectionTexts[r.want], r.text);
    // And back: the index chosen sets axis and mirror.
    CDrawingView back;
    // The way back splits the index again: 5 = 2 * 2 + 1 must give axis 2 and mirror 1.
    ASSERT_EQ(SetViewDirection(back, r.want), 1);
    EXPECT_EQ(back.axis, r.axis);
    EXPECT_EQ(back.mirror, r.mirror);
}

// The last argument turns each row's name into the test's name, so the names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ViewDirection,
                         ::testing::Values(DirectionRow{"xy_plain", 0, 0, 0, 0, "-Z-Achse"},
                                           DirectionRow{"xy_mirrored", 0, 1, 0, 1, "+Z-Achse"},
                                           DirectionRow{"xz_plain", 1, 0, 0, 2, "+Y-Achse"},
                                           DirectionRow{"xz_mirrored", 1, 1, 0, 3, "-Y-Achse"},
                                           DirectionRow{"yz_plain", 2, 0, 0, 4, "-X-Achse"},
                                           DirectionRow{"yz_mirrored", 2, 1, 0, 5, "+X-Achse"},
                                           DirectionRow{"base_view_has_none", 1, 0, 1, -1, ""}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ViewDirectionOutOfRange, ChangesNothing) {
    CDrawingView v;
    // Both fields start away from zero, so a refused index that reset them would show. Index 6 is
    // the first one past the six directions, 0 to 5.
    v.axis = 2;
    v.mirror = 1;
    EXPECT_EQ(SetViewDirection(v, 6), 0);
    EXPECT_EQ(SetViewDirection(v, -1), 0);
    EXPECT_EQ(v.axis, 2);
    EXPECT_EQ(v.mirror, 1);
}

struct ScaleRow {
    const char* name;
    double scale;
    int want;  // 9: none selected
};

void PrintTo(const ScaleRow& row, std::ostream* os) {
    *os << row.name;
}

class ViewScaleList : public ::testing::TestWithParam<ScaleRow> {};

TEST_P(ViewScaleList, SelectsTheFirstListedScaleNotBelow) {
    const ScaleRow& r = GetParam();
    EXPECT_EQ(ViewScaleIndex(r.scale), r.want);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ViewScaleList,
    ::testing::Values(ScaleRow{"one_to_100", 1.0, 3}, ScaleRow{"between_shows_250", 0.3, 1},
                      ScaleRow{"one_to_500", 0.2, 0}, ScaleRow{"below_500", 0.05, 0},
                      ScaleRow{"within_the_tolerance_below", 0.9995, 3},
                      ScaleRow{"beyond_the_tolerance", 1.0015, 4}, ScaleRow{"one_to_5", 20.0, 8},
                      ScaleRow{"just_above_20_within", 20.0009, 8},
                      ScaleRow{"above_20_001_none", 20.002, 9},
                      ScaleRow{"one_to_1_none", 100.0, 9}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ViewScaleTexts, StandForOneHundredOverN) {
    // The text is the N of a scale 1:N, so "50" must stand beside 100 / 50 = 2.0. Each text has to
    // begin with a number, since std::stod throws when it finds none.
    for (int i = 0; i < VIEW_SCALE_COUNT; ++i)
        EXPECT_DOUBLE_EQ(kViewScales[i], 100.0 / std::stod(kViewScaleTexts[i]))
            << kViewScaleTexts[i];
}

class ViewDialogRules : public ::testing::Test {
  protected:
    ViewDialogRules() {
        test::fill_project(project, 3);
        drawing.Init(&project, 0);
        InstallViewLayout();
        CDrawingView v;
        v.Init(&drawing);
        v.axis = 0;  // the x-y plane: the members' 3 m along x lie across the sheet
        // The two coordinates differ and are not zero, so a rescale, a reset or a swap of x and y
        // is visible in the tests below.
        v.position.Set(3, 4, 0);
        for (int m = 0; m < 3; ++m) v.AddViewMember(CViewMember{m, 0, 0});
        v.Recalc();
        drawing.AddView(v);
    }
    // Members are built in this order and destroyed in reverse: the guard outlives the other two,
    // and the project, whose address Init is given, outlives the drawing.
    test::DrawGlobalsGuard guard;
    CProject project;
    CDrawing drawing;
};

// The point moves by the ratio of new to old scale, here 2.0 / 1.0, so (3, 4) becomes (6, 8) and
// the extent grows from 3 to 6.
TEST_F(ViewDialogRules, AScaleFrom100To50DoublesThePointAndTheExtent) {
    ASSERT_EQ(drawing.views[0].scale, 1.0);
    EXPECT_DOUBLE_EQ(drawing.views[0].extentWidth, 3.0);  // 3 m at 1 cm per m
    ASSERT_EQ(ChangeViewScale(drawing, 4), 1);            // "50"
    const CDrawingView& v = drawing.views[0];
    EXPECT_EQ(v.scale, 2.0);
    EXPECT_DOUBLE_EQ(v.position.x, 6.0);
    EXPECT_DOUBLE_EQ(v.position.y, 8.0);
    EXPECT_DOUBLE_EQ(v.extentWidth, 6.0);
    // The drawing's origin follows the placement point.
    EXPECT_DOUBLE_EQ(drawing.originX, 6.0);
    EXPECT_DOUBLE_EQ(drawing.originY, 8.0);
    // 9 is the index for no selection. It must be refused and leave the scale just set.
    EXPECT_EQ(ChangeViewScale(drawing, 9), 0);
    EXPECT_EQ(drawing.views[0].scale, 2.0);
}

TEST_F(ViewDialogRules, ADirectionResetsThePlacementPoint) {
    // Index 5 decodes to axis 2 with mirror 1. The view starts at axis 0 and point (3, 4), so
    // direction and point both have to change.
    ASSERT_EQ(ChangeViewDirection(drawing, 5), 1);
    const CDrawingView& v = drawing.views[0];
    EXPECT_EQ(v.axis, 2);
    EXPECT_EQ(v.mirror, 1);
    EXPECT_EQ(v.position, CPoint3D(0, 0, 0));
    // Seen along x the three members collapse to one point.
    EXPECT_DOUBLE_EQ(v.extentWidth, 0.0);
}

TEST_F(ViewDialogRules, OKKeepsTheChosenScaleForTheNextNewView) {
    ASSERT_EQ(ChangeViewScale(drawing, 6), 1);  // "20"
    // The settings object passed in is the global one, so the effect of OK reaches beyond this
    // drawing.
    ASSERT_EQ(ViewDialogOK(drawing, "Rahmen Achse 1", g_settings), 1);
    EXPECT_EQ(drawing.views[0].scale, 5.0) << "the chosen scale stays the view's";
    EXPECT_STREQ(drawing.views[0].heading.text, "Rahmen Achse 1");
    EXPECT_EQ(g_settings.viewScale, 5.0);
    CDrawingView next;
    next.Init(&drawing);
    EXPECT_EQ(next.scale, 5.0);
}

TEST_F(ViewDialogRules, AHeadingKeepsAtMost32Characters) {
    const std::string longer(40, 'H');
    // Text that is too long is cut, not refused: the call still reports 1.
    ASSERT_EQ(ChangeViewHeading(drawing, longer), 1);
    EXPECT_EQ(std::string(drawing.views[0].heading.text), std::string(32, 'H'));
}

// The tool tip is the part of a command text after its line break; a text without a break gives an
// empty one.
TEST(CommandTexts, GiveTheirToolTipsOfAtMost80Characters) {
    EXPECT_EQ(CommandToolTip(ViewDialogCommandText(3100)), "Rasterteilung ein/aus");
    EXPECT_EQ(CommandToolTip(ViewDialogCommandText(3200)), "Zeichnung vergrößern");
    EXPECT_EQ(CommandToolTip(ViewDialogCommandText(3110)), "Zoom-/Zeichenfunktionen aus");
    // 79 x and one ä make 80 characters but 81 bytes in UTF-8, so the limit has to count
    // characters and must not split the last letter.
    EXPECT_EQ(CommandToolTip("a\n" + std::string(79, 'x') + "äb"), std::string(79, 'x') + "ä");
    EXPECT_EQ(CommandToolTip("no break"), "");
    EXPECT_EQ(ViewDialogCommandText(3204), "");
}

class Placements : public ::testing::Test {
  protected:
    Placements() { host_set_config_dir(dir.path()); }
    // This body runs before dir is destroyed, so dir can still form the path. Afterwards the
    // settings no longer point at this test's own directory.
    ~Placements() override { host_set_config_dir(dir / "gone"); }
    test::TempDir dir;
};

// The numbers stand in the order flags, show command, minimum x and y, maximum x and y, then left,
// top, right and bottom. The main window adds its two pane sizes, which makes 12 numbers against
// the dialog's 10.
TEST_F(Placements, AreWrittenAndReadBackAsTheSameText) {
    WindowPlacement main;
    main.flags = WindowPlacement::RESTORE_TO_MAXIMIZED;
    main.showCmd = 3;
    main.normal = {10, 20, 810, 620};
    ASSERT_TRUE(SaveWindowPlacement(main, PLACEMENT_MAIN, 500, 300));
    EXPECT_EQ(GetProfileString("Settings", "MainWndPos"), "2,3,-1,-1,-1,-1,10,20,810,620,500,300");
    WindowPlacement read;
    int paneWidth = 0, paneHeight = 0;
    ASSERT_EQ(LoadWindowPlacement(read, PLACEMENT_MAIN, paneWidth, paneHeight, 1920, 1080), 1);
    EXPECT_EQ(read, main);
    const int panes[2] = {paneWidth, paneHeight};
    // Formatting what was read also covers the pane sizes, which are not part of the compared
    // placement.
    EXPECT_EQ(FormatWindowPlacement(read, panes), "2,3,-1,-1,-1,-1,10,20,810,620,500,300");

    WindowPlacement copy;
    copy.normal = {-7, 5, 600, 400};
    ASSERT_TRUE(SaveWindowPlacement(copy, PLACEMENT_VIEW_DIALOG));
    EXPECT_EQ(GetProfileString("Settings", "CopyWndPos"), "0,1,-1,-1,-1,-1,-7,5,600,400");
    // A screen size of 0 by 0 has no effect on the result here, because a complete stored value is
    // found.
    ASSERT_EQ(LoadWindowPlacement(read, PLACEMENT_VIEW_DIALOG, paneWidth, paneHeight, 0, 0), 1);
    EXPECT_EQ(read, copy);
    EXPECT_EQ(paneWidth, 500) << "the dialog's value has no pane sizes";
}

// The program's end stores every window value: one as it stands costs no write of the file.
TEST_F(Placements, AValueAsItStandsIsNotWrittenAgain) {
    std::set<std::filesystem::path> temporaries;  // one temporary file per write
    // The hook takes the place of the write call, so it must do the writing itself and return the
    // result.
    AtomicFile::set_write_hook([&](int fd, const void* data, size_t size) -> ssize_t {
        std::error_code ec;
        // On Linux this link names the file behind the descriptor, which is all the hook is given.
        const auto file = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
        // The set counts a file once even when its content goes out in several calls; the prefix
        // keeps other files out of the count.
        if (!ec && file.filename().string().starts_with("rumoze.ini.")) temporaries.insert(file);
        return ::write(fd, data, size);
    });
    const struct {
        const char* value;
        size_t writes;  // so far
    } rows[] = {{"1,2,3", 1}, {"1,2,3", 1}, {"1,2,4", 2}, {"1,2,4", 2}};
    for (const auto& r : rows) {
        EXPECT_TRUE(WriteProfileString("Settings", "ColSettings", r.value));
        EXPECT_EQ(temporaries.size(), r.writes) << r.value;
        EXPECT_EQ(GetProfileString("Settings", "ColSettings"), r.value);
    }
    // The hook refers to the local set and must be gone before the set is. The checks in the loop
    // are EXPECTs, so a failed one still reaches this line.
    AtomicFile::set_write_hook(nullptr);
}

TEST_F(Placements, MissingValuesGiveTheDefaultsOrNothing) {
    WindowPlacement read;
    read.normal = {1, 2, 3, 4};
    int paneWidth = 0, paneHeight = 0;
    // With nothing stored, the main window gets the whole 1000 x 700 area, with panes of 2000 / 3
    // = 666 and 1400 / 3 = 466. The dialog has no defaults: its load returns 0 and changes
    // nothing.
    ASSERT_EQ(LoadWindowPlacement(read, PLACEMENT_MAIN, paneWidth, paneHeight, 1000, 700), 1);
    EXPECT_EQ(read.flags, 0u);
    EXPECT_EQ(read.showCmd, 1u);
    EXPECT_EQ(read.minX, -1);
    EXPECT_EQ(read.maxY, -1);
    EXPECT_EQ(read.normal, (PlacementRect{0, 0, 1000, 700}));
    EXPECT_EQ(paneWidth, 666);  // two thirds, truncated
    EXPECT_EQ(paneHeight, 466);
    WindowPlacement untouched;
    untouched.normal = {1, 2, 3, 4};
    EXPECT_EQ(
        LoadWindowPlacement(untouched, PLACEMENT_VIEW_DIALOG, paneWidth, paneHeight, 1000, 700), 0);
    EXPECT_EQ(untouched.normal, (PlacementRect{1, 2, 3, 4}));
}

struct ShortRow {
    const char* name;
    int which;
    const char* text;
    int wantNumbers;
};

void PrintTo(const ShortRow& row, std::ostream* os) {
    *os << row.name;
}

// Placements is already a test fixture, so the parameter comes in through the interface class, not
// through a second fixture base.
class ShortPlacements : public Placements, public ::testing::WithParamInterface<ShortRow> {};

TEST_P(ShortPlacements, AreNotApplied) {
    const ShortRow& r = GetParam();
    WindowPlacement probe;
    int panes[2] = {0, 0};
    // The scan reports how many numbers it read before it stopped; the load below accepts nothing
    // less than the full count.
    EXPECT_EQ(ScanWindowPlacement(r.text, probe, panes), r.wantNumbers);
    ASSERT_TRUE(WriteProfileString(
        "Settings", r.which == PLACEMENT_MAIN ? "MainWndPos" : "CopyWndPos", r.text));
    WindowPlacement read;
    read.normal = {1, 2, 3, 4};
    // Recognisable values, so that a load which fails halfway and still writes a pane size is
    // noticed.
    int paneWidth = 11, paneHeight = 12;
    EXPECT_EQ(LoadWindowPlacement(read, r.which, paneWidth, paneHeight, 1920, 1080), 0);
    EXPECT_EQ(read.normal, (PlacementRect{1, 2, 3, 4}));
    EXPECT_EQ(paneWidth, 11);
    EXPECT_EQ(paneHeight, 12);
}

// A blank before a comma ends the scan, so "0 ,1" yields one number. 99999999999 exceeds an int
// and is the ninth number, so eight count. A stored word gives 0, not the defaults that a missing
// main value gets.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShortPlacements,
    ::testing::Values(
        ShortRow{"main_with_11_numbers", PLACEMENT_MAIN, "0,1,-1,-1,-1,-1,0,0,800,600,500", 11},
        ShortRow{"dialog_with_9_numbers", PLACEMENT_VIEW_DIALOG, "0,1,-1,-1,-1,-1,0,0,800", 9},
        ShortRow{"blank_before_a_comma", PLACEMENT_VIEW_DIALOG, "0 ,1,-1,-1,-1,-1,0,0,800,600", 1},
        ShortRow{"a_word", PLACEMENT_MAIN, "Fenster", 0},
        ShortRow{"beyond_int", PLACEMENT_VIEW_DIALOG, "0,1,-1,-1,-1,-1,0,0,99999999999,600", 8},
        ShortRow{"empty", PLACEMENT_MAIN, "", 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PlacementScan, ReadsBlanksAfterCommasAndSigns) {
    WindowPlacement p;
    int panes[2] = {0, 0};
    EXPECT_EQ(ScanWindowPlacement("2, 3,-1,+4,-1,-1, 10,20,810,620,7,8", p, panes), 12);
    EXPECT_EQ(p.showCmd, 3u);
    EXPECT_EQ(p.minY, 4);
    EXPECT_EQ(p.normal.left, 10);
    EXPECT_EQ(panes[1], 8);
}

struct ScreenRow {
    const char* name;
    PlacementRect rect;
    PlacementRect want;
};

void PrintTo(const ScreenRow& row, std::ostream* os) {
    *os << row.name;
}

class OffScreenPlacements : public ::testing::TestWithParam<ScreenRow> {};

TEST_P(OffScreenPlacements, AreBroughtOntoAScreen) {
    const ScreenRow& r = GetParam();
    // The second screen adjoins the first on the right and is less high, 1024 against 1080.
    const std::vector<PlacementRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    EXPECT_EQ(BringOntoScreens(r.rect, screens), r.want);
}

// A window that shows enough stays put, even across both screens. Others move onto the first
// screen with their size kept: 4000 to 4800 is 800 wide and lands at 1920 - 800 = 1120. Showing
// only 20 units is too little, so that row moves to left 0 and top 1080 - 600 = 480. Larger
// windows are cut to the screen. The width from INT32_MIN to INT32_MAX does not fit a 32-bit int,
// so it needs wider arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Rows, OffScreenPlacements,
    ::testing::Values(
        ScreenRow{"on_the_first_screen", {100, 100, 900, 700}, {100, 100, 900, 700}},
        ScreenRow{"on_the_second_screen", {2000, 100, 2800, 700}, {2000, 100, 2800, 700}},
        ScreenRow{"across_both", {1500, 100, 2300, 700}, {1500, 100, 2300, 700}},
        ScreenRow{"right_of_all", {4000, 100, 4800, 700}, {1120, 100, 1920, 700}},
        ScreenRow{"far_above_left", {-5000, -5000, -4000, -4000}, {0, 0, 1000, 1000}},
        ScreenRow{"only_a_sliver_on_screen", {-780, 500, 20, 1100}, {0, 480, 800, 1080}},
        ScreenRow{"larger_than_the_screen", {-9000, 0, 0, 3000}, {0, 0, 1920, 1080}},
        ScreenRow{
            "spanning_all_ints", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 1920, 1080}},
        ScreenRow{"turned_inside_out_left_as_it_is", {900, 700, 100, 100}, {900, 700, 100, 100}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace rumo
