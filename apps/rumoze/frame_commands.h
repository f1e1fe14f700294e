// rumoze's main frame without windows: its menu, accelerators and tool-bar resources as tables,
// the frame's string table (each command's "status prompt\ntool tip"), the update rule of every
// command as a function of the editing area and the drawing, the tool tips with the undo and redo
// levels, and the text of the screen colours ("ColSettings"). The main window applies all of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rumo {

class CDrawing;
class EditAreaLogic;

// Command and window ids of the frame (the framework's own ids among them).
enum FrameId : int {
    ID_GRID = 3100,
    ID_GRID_SNAP = 3101,
    ID_POINT_SNAP = 3102,
    ID_FIT = 3103,
    ID_DELETE_VIEWS = 3104,
    ID_UNDO = 3105,
    ID_REDO = 3106,
    ID_CHANGE_VIEW = 3107,
    ID_LABELS = 3108,
    ID_TOOLS_OFF = 3110,
    ID_ZOOM_IN = 3200,
    ID_ZOOM_OUT = 3201,
    ID_PAN = 3202,
    ID_ORIGIN = 3203,
    ID_NEW_VIEW = 3204,
    ID_MOVE_VIEWS = 3205,
    ID_OPTIONS = 32771,
    ID_OUTPUT = 32772,
    ID_SAVE = 32773,
    ID_COLOURS = 32774,
    ID_DEFAULTS = 32775,
    ID_VIEW_BAR = 4006,
    ID_OPTION_BAR = 4007,
    ID_FILE_NEW = 57600,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_DEFAULT_HELP = 57671,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

// Strings of the frame.
enum FrameStringId : int {
    STR_NO_CAD = 2003,
    STR_BAR_STANDARD = 2200,
    STR_BAR_OPTIONS = 2201,
    STR_BAR_VIEWS = 2202,
    STR_SHEET_OPTIONS = 2250,
    STR_APP_NAME = 57344,
    STR_IDLE_PROMPT = 57345,
    // The prompt while a new view waits for the click that places it.
    STR_PLACE_VIEW_PROMPT = 2052,
};

// The string `id` of the frame's table ("prompt\ntip" for a command); empty for an unknown id.
std::string FrameString(int id);
// The status prompt of a command: its string up to the first line break.
std::string FramePrompt(int id);

// One line of menu 128: 'P' opens a popup with its text, 'E' ends it, 'S' is a separator and 'I'
// an item with its command id and text (mnemonics and the accelerator after a tab, as shown).
struct FrameMenuEntry {
    char kind;
    int id;
    const char* text;
};
extern const std::array<FrameMenuEntry, 37> kFrameMenu;

// Accelerators 128, keys in the portable text form of QKeySequence ("Ctrl+S").
struct FrameAccelerator {
    const char* keys;
    int id;
};
extern const std::array<FrameAccelerator, 4> kFrameAccelerators;

// Tool-bar resources 128 (standard bar) and 302 (view bar): command ids, 0 a separator.
extern const std::array<int, 13> kStandardBarButtons;
extern const std::array<int, 5> kViewBarButtons;
// Buttons that stay pressed while their mode is on.
bool IsCheckButton(int id);

// What the update rules read.
struct FrameInputs {
    int markedMembers = 0;
    int markedViews = 0;
    int lastMarkedView = 0;
    std::array<int, 6> modes{};  // the area's modes 3200..3205 in order
    bool haveDrawing = false;
    int viewCount = 0;
    int undoLevel = -1;
    int redoLevel = -1;
    bool gridOn = false;
    bool gridSnapOn = false;
    bool pointSnapOn = false;
    bool screenLabels = false;
    bool viewBarShown = false;
    bool optionBarShown = false;
    bool readOnly = false;  // the position is open read-only: nothing writes its drawing
};
// The inputs from the first pane's area and drawing (either may be missing); the bars' flags stay
// false for the caller to fill.
FrameInputs FrameInputsOf(const EditAreaLogic* area, const CDrawing* drawing);

struct CommandUi {
    bool enabled = true;
    bool checked = false;
    // A mode (0..5) whose flag the rule clears along with disabling its command, else -1.
    int clearMode = -1;
    bool operator==(const CommandUi&) const = default;
};
// The update rule of command `id`; nullopt for a command without one (always enabled).
std::optional<CommandUi> FrameCommandUi(int id, const FrameInputs& in);
// Clears the mode flag a rule asks to clear, and the edit-mode state when no edit mode is left.
void ApplyClearMode(const CommandUi& ui, EditAreaLogic& area);

// The tool tip of a button: the second part of its string; for undo (redo) with a step to take
// "%d. zurücknehmen: %s" ("%d. wiederherstellen: %s") with the level + 1 and the action's name.
// At most 80 characters.
std::string FrameToolTip(int id, const CDrawing* drawing);

// "ColSettings": the seven screen colours as "%u,%u,%u,%u,%u,%u,%u".
std::string FormatColSettings(const std::array<uint32_t, 7>& colours);
// Reads numbers in order the way the format reads them, stopping at the first that does not fit
// (or is out of range); colours without a number keep their values. Returns how many were read.
int ScanColSettings(std::string_view text, std::array<uint32_t, 7>& colours);

}  // namespace rumo
