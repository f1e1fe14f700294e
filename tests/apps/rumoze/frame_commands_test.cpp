// The main frame's rules without a window: each command's update rule over the area's marks and
// modes and the drawing, the undo and redo tool tips after real view actions, and the text of the
// screen colours.
#include "apps/rumoze/frame_commands.h"

#include <array>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "drawing/drawing_model.h"
#include "drawing/edit_area.h"
#include "drawing/undo.h"
#include "tests/drawing/drawing_fixture.h"

namespace rumo {
namespace {

// A row names a command, changes the shared starting inputs through `set` and states the whole
// expected answer. `set` may be null when the starting inputs already are the case to test.
struct RuleRow {
    const char* name;
    int id;
    std::function<void(FrameInputs&)> set;
    // An empty optional means that the command has no update rule at all, which differs from a
    // rule that answers "disabled".
    std::optional<CommandUi> expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of RuleRow.
// Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const RuleRow& row, std::ostream* os) {
    *os << row.name;
}

class UpdateRules : public ::testing::TestWithParam<RuleRow> {};

// Every row starts from a drawing with one view and nothing else set, so a row shows only what
// matters to its rule. A change to this start shifts the meaning of all rows with a null `set`.
TEST_P(UpdateRules, EnableCheckAndClear) {
    const RuleRow& r = GetParam();
    FrameInputs in;
    in.haveDrawing = true;
    in.viewCount = 1;
    // Calling an empty std::function throws, and rows with nullptr hold one.
    if (r.set) r.set(in);
    EXPECT_EQ(FrameCommandUi(r.id, in), r.expected);
}

// The values of CommandUi are, in order, enabled, checked and the mode to clear; a row that leaves
// out the later ones expects their defaults. Undo levels count from 0: level 0 already enables
// undo.
const RuleRow kRules[] = {
    {"UndoWithoutStepDisabled", ID_UNDO, nullptr, CommandUi{false}},
    {"UndoWithStepEnabled", ID_UNDO, [](FrameInputs& in) { in.undoLevel = 0; }, CommandUi{true}},
    {"RedoFollowsItsOwnLevel", ID_REDO, [](FrameInputs& in) { in.undoLevel = 3; },
     CommandUi{false}},
    {"DeleteWithoutMarkedViews", ID_DELETE_VIEWS, nullptr, CommandUi{false}},
    {"DeleteWithMarkedViews", ID_DELETE_VIEWS, [](FrameInputs& in) { in.markedViews = 2; },
     CommandUi{true}},
    {"ChangeOneMarkedView", ID_CHANGE_VIEW,
     [](FrameInputs& in) {
         // Change needs exactly one marked view and a known last one. The next two rows each break
         // one of these conditions and keep the other.
         in.markedViews = 1;
         in.lastMarkedView = 2;
     },
     CommandUi{true}},
    {"ChangeNotWithoutALastView", ID_CHANGE_VIEW, [](FrameInputs& in) { in.markedViews = 1; },
     CommandUi{false}},
    {"ChangeNotWithTwoViews", ID_CHANGE_VIEW,
     [](FrameInputs& in) {
         // The last view is set here too, so only the count of two can be the reason for the
         // refusal.
         in.markedViews = 2;
         in.lastMarkedView = 2;
     },
     CommandUi{false}},
    {"ToolsOffWithoutModes", ID_TOOLS_OFF, nullptr, CommandUi{false}},
    {"ToolsOffWithAViewMode", ID_TOOLS_OFF, [](FrameInputs& in) { in.modes[AREA_MODE_PAN] = 1; },
     CommandUi{true}},
    {"ToolsOffWithAnEditMode", ID_TOOLS_OFF, [](FrameInputs& in) { in.modes[AREA_MODE_MOVE] = 1; },
     CommandUi{true}},
    {"ZoomInCheckedInItsMode", ID_ZOOM_IN, [](FrameInputs& in) { in.modes[AREA_MODE_ZOOM_IN] = 1; },
     CommandUi{true, true}},
    {"PanNotCheckedInZoomMode", ID_PAN, [](FrameInputs& in) { in.modes[AREA_MODE_ZOOM_IN] = 1; },
     CommandUi{true, false}},
    {"OriginCheckedInItsMode", ID_ORIGIN, [](FrameInputs& in) { in.modes[AREA_MODE_ORIGIN] = 1; },
     CommandUi{true, true}},
    {"NewViewWithMarkedMembers", ID_NEW_VIEW,
     [](FrameInputs& in) {
         in.markedMembers = 3;
         in.modes[AREA_MODE_NEW_VIEW] = 1;
     },
     CommandUi{true, true}},
    {"NewViewWithoutMarksClearsItsMode", ID_NEW_VIEW,
     [](FrameInputs& in) { in.modes[AREA_MODE_NEW_VIEW] = 1; },
     CommandUi{false, false, AREA_MODE_NEW_VIEW}},
    {"NewViewNotAtTheViewLimit", ID_NEW_VIEW,
     [](FrameInputs& in) {
         // A member is marked, so only the full number of views can refuse. The rule names the
         // mode to clear although the mode is not on in this row.
         in.markedMembers = 1;
         in.viewCount = DRAW_MAX_VIEWS;
     },
     CommandUi{false, false, AREA_MODE_NEW_VIEW}},
    {"MoveWithMarkedMembers", ID_MOVE_VIEWS, [](FrameInputs& in) { in.markedMembers = 1; },
     CommandUi{true, false}},
    {"MoveWithMarkedViews", ID_MOVE_VIEWS,
     [](FrameInputs& in) {
         // Marked views are enough without marked members; the row before shows the reverse.
         in.markedViews = 1;
         in.modes[AREA_MODE_MOVE] = 1;
     },
     CommandUi{true, true}},
    {"MoveWithoutMarksClearsItsMode", ID_MOVE_VIEWS, nullptr,
     CommandUi{false, false, AREA_MODE_MOVE}},
    {"OutputWithAView", ID_OUTPUT, nullptr, CommandUi{true}},
    {"OutputWithoutViews", ID_OUTPUT, [](FrameInputs& in) { in.viewCount = 0; }, CommandUi{false}},
    {"SaveWithoutViews", ID_SAVE, [](FrameInputs& in) { in.viewCount = 0; }, CommandUi{false}},
    {"SaveReadOnly", ID_SAVE, [](FrameInputs& in) { in.readOnly = true; }, CommandUi{false}},
    {"OutputReadOnly", ID_OUTPUT, [](FrameInputs& in) { in.readOnly = true; }, CommandUi{false}},
    {"OptionsReadOnly", ID_OPTIONS, [](FrameInputs& in) { in.readOnly = true; }, CommandUi{true}},
    {"GridCheckedWhenOn", ID_GRID, [](FrameInputs& in) { in.gridOn = true; },
     CommandUi{true, true}},
    {"LabelsUncheckedWhenOff", ID_LABELS, nullptr, CommandUi{true, false}},
    {"ViewBarCheckedWhileShown", ID_VIEW_BAR, [](FrameInputs& in) { in.viewBarShown = true; },
     CommandUi{true, true}},
    {"OptionBarUncheckedWhileHidden", ID_OPTION_BAR, nullptr, CommandUi{true, false}},
    {"ColoursAlwaysEnabled", ID_COLOURS, nullptr, CommandUi{true}},
    {"NewDocumentHasNoRule", ID_FILE_NEW, nullptr, std::nullopt},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rumoze, UpdateRules, ::testing::ValuesIn(kRules),
                         [](const auto& p) { return std::string(p.param.name); });

// The marks and the mode are written straight into the area, so the test covers the copying into
// FrameInputs and not how marks arise.
TEST(FrameRules, TheInputsComeFromTheAreaAndTheDrawing) {
    test::DrawGlobalsGuard globals;
    CProject project;
    test::fill_project(project, 3);
    CDrawing drawing;
    drawing.Init(&project, 1);
    drawing.AddDefaultView();
    // The two switches get opposite values, so that mixing them up would fail.
    drawing.gridOn = 1;
    drawing.screenLabels = 0;
    EditAreaLogic area;
    area.markedMembers = 2;
    area.markedViews = 1;
    area.lastMarkedView = 1;
    area.modes[AREA_MODE_MOVE] = 1;
    const FrameInputs in = FrameInputsOf(&area, &drawing);
    EXPECT_EQ(in.markedMembers, 2);
    EXPECT_EQ(in.markedViews, 1);
    EXPECT_EQ(in.lastMarkedView, 1);
    EXPECT_EQ(in.modes[AREA_MODE_MOVE], 1);
    EXPECT_EQ(in.viewCount, 1);
    // The default view was added outside BeginUndoAction and EndUndoAction and left no step; -1 is
    // the level without one.
    EXPECT_EQ(in.undoLevel, -1);
    EXPECT_TRUE(in.gridOn);
    EXPECT_FALSE(in.screenLabels);
    // Null for both is allowed and gives inputs without a drawing, for which Save is disabled.
    const FrameInputs none = FrameInputsOf(nullptr, nullptr);
    EXPECT_FALSE(none.haveDrawing);
    EXPECT_EQ(FrameCommandUi(ID_SAVE, none), CommandUi{false});
}

TEST(FrameRules, AClearedModeLeavesNoEditModeActive) {
    EditAreaLogic area;
    area.ToggleEditMode(ID_NEW_VIEW);
    ASSERT_EQ(area.editModeActive, 1);
    // No member is marked, so the rule for a new view asks for its mode to be cleared.
    const FrameInputs in = FrameInputsOf(&area, nullptr);
    const auto ui = FrameCommandUi(ID_NEW_VIEW, in);
    ASSERT_TRUE(ui);
    ApplyClearMode(*ui, area);
    EXPECT_EQ(area.modes[AREA_MODE_NEW_VIEW], 0);
    // The mode and the flag must fall together, or the area would count as editing with no edit
    // mode on.
    EXPECT_EQ(area.editModeActive, 0);
    // A rule that clears nothing leaves the modes alone.
    area.ToggleEditMode(ID_ORIGIN);
    ApplyClearMode(CommandUi{true, true}, area);
    EXPECT_EQ(area.modes[AREA_MODE_ORIGIN], 1);
    EXPECT_EQ(area.editModeActive, 1);
}

// Three actions on a drawing with undo: change, delete, new view, each one step.
class UndoTips : public ::testing::Test {
  protected:
    void SetUp() override {
        test::fill_project(project, 4);
        drawing.Init(&project, 1);
        drawing.AddDefaultView();
        drawing.AddView(test::sample_view(drawing, {0, 1}));
        drawing.AddView(test::sample_view(drawing, {2}));
    }
    // Runs one change between BeginUndoAction and EndUndoAction, so each call makes one step. Any
    // type other than change or delete adds a view.
    void Act(int type) {
        drawing.BeginUndoAction(type);
        if (type == UNDO_CHANGE) {
            CDrawingView v;
            drawing.GetView(1, v);
            // `v` is a local view, so the shift reaches the drawing only through SetView.
            v.shiftX += 1;
            drawing.SetView(1, v);
        } else if (type == UNDO_DELETE) {
            drawing.DeleteView(2);
        } else {
            drawing.AddView(test::sample_view(drawing, {3}));
        }
        drawing.EndUndoAction();
    }

    // Members are destroyed in reverse order: the drawing goes before the project whose address
    // Init received, and the guard goes last.
    test::DrawGlobalsGuard globals;
    CProject project;
    CDrawing drawing;
};

// The undo tip numbers the steps still done, the redo tip those taken back, and each names the
// action its button would handle next. After three actions and one undo, undo shows 2 with the
// deletion and redo shows 1 with the new view.
TEST_F(UndoTips, NameTheLevelAndTheAction) {
    EXPECT_EQ(FrameToolTip(ID_UNDO, &drawing), "Rückgängig");
    EXPECT_EQ(FrameToolTip(ID_REDO, &drawing), "Wiederherstellen");
    Act(UNDO_CHANGE);
    Act(UNDO_DELETE);
    Act(UNDO_NEW);
    EXPECT_EQ(FrameToolTip(ID_UNDO, &drawing), "3. zurücknehmen: Ansicht/Neu");
    EXPECT_EQ(FrameToolTip(ID_REDO, &drawing), "Wiederherstellen");
    ASSERT_EQ(drawing.UndoRedo(0), 1);
    EXPECT_EQ(FrameToolTip(ID_UNDO, &drawing), "2. zurücknehmen: Ansicht/Löschen");
    EXPECT_EQ(FrameToolTip(ID_REDO, &drawing), "1. wiederherstellen: Ansicht/Neu");
    ASSERT_EQ(drawing.UndoRedo(0), 1);
    EXPECT_EQ(FrameToolTip(ID_UNDO, &drawing), "1. zurücknehmen: Ansicht/Ändern");
    EXPECT_EQ(FrameToolTip(ID_REDO, &drawing), "2. wiederherstellen: Ansicht/Löschen");
}

TEST_F(UndoTips, OtherButtonsShowTheSecondPartOfTheirString) {
    const struct {
        int id;
        const char* tip;
        const char* prompt;
    } rows[] = {
        {ID_NEW_VIEW, "Ansicht neu", "Neue Ansicht aus markierten Stäben erzeugen."},
        {ID_ZOOM_IN, "Zeichnung vergrößern", "Zeichnung um Mauszeigerzentrum vergrößern."},
        {ID_TOOLS_OFF, "Zoom-/Zeichenfunktionen aus", "Zoom- und Zeichenfunktionen ausschalten"},
        {ID_VIEW_BAR, "1. Werkzeugleiste ein-/ausschalten",
         "Blendet die 1. Werkzeugleiste ein oder aus."},
        {ID_OUTPUT, "Ausgabe", "Ausgabe der Übersichtszeichnung nach DRAF."},
    };
    // With a step present, the undo tip would carry a number; the other buttons' tips must stay
    // fixed.
    Act(UNDO_NEW);
    for (const auto& r : rows) {
        EXPECT_EQ(FrameToolTip(r.id, &drawing), r.tip) << r.id;
        EXPECT_EQ(FramePrompt(r.id), r.prompt) << r.id;
    }
}

TEST(ColSettings, WrittenAndReadBackAsTheSameText) {
    // The values include 0 and 4294967295, the ends of the unsigned 32-bit range. They are written
    // in decimal: 0xc0c0c0 becomes 12632256.
    const std::array<uint32_t, 7> colours = {0xff, 0, 0xffffff, 0x7f7f7f, 4294967295u, 1, 0xc0c0c0};
    const std::string text = FormatColSettings(colours);
    EXPECT_EQ(text, "255,0,16777215,8355711,4294967295,1,12632256");
    std::array<uint32_t, 7> read{};
    // The count matters besides the comparison below: the second colour is 0, as the array was
    // before, so a skipped 0 would not show there.
    EXPECT_EQ(ScanColSettings(text, read), 7);
    EXPECT_EQ(read, colours);
    EXPECT_EQ(FormatColSettings(read), text);
}

// Reading goes from the left and stops at the first field that is no number, keeping what was read
// so far. "10,x,30" gives one colour, and the 30 is not taken.
TEST(ColSettings, OnlyTheColoursWithANumberChange) {
    const struct {
        const char* name;
        const char* text;
        int read;
    } rows[] = {
        {"three of seven", "10,20,30", 3},
        {"blank before a number", " 10, 20", 2},
        {"blank before a comma stops", "10 ,20", 1},
        {"a word stops", "10,x,30", 1},
        {"negative is no colour", "-1,20", 0},
        {"beyond 32 bits", "4294967296,20", 0},
        {"plus sign", "+10", 1},
        {"empty", "", 0},
        {"more than seven", "1,2,3,4,5,6,7,8", 7},
    };
    for (const auto& r : rows) {
        std::array<uint32_t, 7> colours;
        // No row's text contains 99, so an entry that still holds it was not written.
        colours.fill(99);
        EXPECT_EQ(ScanColSettings(r.text, colours), r.read) << r.name;
        // Holds only three values, which is enough for rows reading up to three colours. The row
        // with eight numbers is picked out by its name below and expects 1 to 7; renaming it, or
        // adding another row that reads more than three, would index past this array.
        const uint32_t expect[] = {10, 20, 30};
        for (int i = 0; i < 7; ++i) {
            if (i >= r.read)
                EXPECT_EQ(colours[static_cast<size_t>(i)], 99u) << r.name << " colour " << i;
            else if (std::string(r.name) == "more than seven")
                EXPECT_EQ(colours[static_cast<size_t>(i)], static_cast<uint32_t>(i + 1)) << r.name;
            else
                EXPECT_EQ(colours[static_cast<size_t>(i)], expect[i]) << r.name << " colour " << i;
        }
    }
}

}  // namespace
}  // namespace rumo
