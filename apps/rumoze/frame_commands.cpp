// The main frame's tables and rules.
#include "apps/rumoze/frame_commands.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "drawing/drawing_model.h"
#include "drawing/edit_area.h"
#include "drawing/undo.h"
#include "drawing/view_dialog_logic.h"

namespace rumo {

namespace {

// Holds the frame's texts, menu, keys and button rows as tables, and the rules that decide how
// each command looks at a given moment. The state of the edit area and the drawing is first copied
// into a plain FrameInputs, and FrameCommandUi judges a command from that copy alone, without
// changing anything. When its answer names a mode to clear, ApplyClearMode carries that out on the
// area as a separate step. The colour settings are written and read back here as one
// comma-separated text.
struct FrameText {
    int id;
    const char* text;
};

// A command's text is its status prompt, a line break, then its short tool tip; texts without a
// break are used whole.
constexpr FrameText kTexts[] = {
    {STR_NO_CAD, "Keine Verbindung zum CAD-System herstellbar!"},
    {STR_BAR_STANDARD, "Standardleiste"},
    {STR_BAR_OPTIONS, "Optionsleiste"},
    {STR_BAR_VIEWS, "Ansichtsleiste"},
    {STR_SHEET_OPTIONS, "Optionen"},
    {STR_APP_NAME, "KV-RUMO/ZE"},
    {STR_IDLE_PROMPT, "Drücken Sie F1, um Hilfe zu erhalten."},
    {STR_PLACE_VIEW_PROMPT,
     "Klicken Sie in die Zeichnung, um die neue Ansicht abzulegen (Esc bricht ab)."},
    {ID_DELETE_VIEWS, "Markierte Ansichten löschen.\nAnsichten löschen"},
    {ID_UNDO, "Macht die letzte Aktion rückgängig.\nRückgängig"},
    {ID_REDO, "Wiederholt die vorher rückgängig gemachte Aktion.\nWiederherstellen"},
    {ID_CHANGE_VIEW, "Markierte Ansicht ändern.\nAnsicht ändern"},
    {ID_NEW_VIEW, "Neue Ansicht aus markierten Stäben erzeugen.\nAnsicht neu"},
    {ID_MOVE_VIEWS, "Markierte Ansichten verschieben.\nAnsichten verschieben"},
    {ID_OPTIONS, "Zeichnungsoptionen setzen.\nZeichnungsoptionen"},
    {ID_OUTPUT, "Ausgabe der Übersichtszeichnung nach DRAF.\nAusgabe"},
    {ID_SAVE, "Speichert die aktive Datei.\nSpeichern"},
    {ID_COLOURS, "Einstellungen für Farben\nEinstellungen"},
    {ID_DEFAULTS, "Laden oder speichern der Standardeinstellungen.\nStandard"},
    {ID_VIEW_BAR,
     "Blendet die 1. Werkzeugleiste ein oder aus.\n1. Werkzeugleiste ein-/ausschalten"},
    {ID_OPTION_BAR, "Blendet die Optionsleiste ein oder aus.\nOptionsleiste ein-/ausschalten"},
};

// Both ends of the range are included, and both must be valid indexes into the modes.
bool any_mode(const FrameInputs& in, int first, int last) {
    for (int m = first; m <= last; ++m)
        if (in.modes[static_cast<size_t>(m)]) return true;
    return false;
}

}  // namespace

// 'P' opens a popup, 'E' closes it, 'I' is a command and 'S' a separator, so every 'P' needs its
// 'E'. The array size must follow the entries: too large a size leaves zeroed entries at the end
// without an error.
const std::array<FrameMenuEntry, 37> kFrameMenu = {{
    {'P', 0, "&Datei"},
    {'I', ID_FILE_NEW, "&Neu\tStrg+N"},
    {'I', ID_SAVE, "S&peichern\tStrg+S"},
    {'I', ID_DEFAULTS, "&Voreinstellung..."},
    {'S', 0, nullptr},
    {'I', ID_OPTIONS, "&Optionen..."},
    {'I', ID_OUTPUT, "&Ausgabe"},
    {'I', ID_APP_EXIT, "&Beenden"},
    {'E', 0, nullptr},
    {'P', 0, "&Bearbeiten"},
    {'I', ID_NEW_VIEW, "Ansicht  &Neu"},
    {'I', ID_MOVE_VIEWS, "Ansichten &Verschieben"},
    {'I', ID_DELETE_VIEWS, "Ansichten &Löschen\tEntf"},
    {'I', ID_CHANGE_VIEW, "Ansicht &Ändern"},
    {'I', ID_ORIGIN, "&Ursprung setzen"},
    {'S', 0, nullptr},
    {'I', ID_UNDO, "&Rückgängig\tStrg+Z"},
    {'I', ID_REDO, "Wi&ederherstellen\tStrg+Y"},
    {'E', 0, nullptr},
    {'P', 0, "&Ansicht"},
    {'I', ID_VIEW_TOOLBAR, "&Symbolleiste"},
    {'I', ID_VIEW_STATUS_BAR, "S&tatusleiste"},
    {'I', ID_VIEW_BAR, "&Ansichtsleiste"},
    {'I', ID_OPTION_BAR, "&Optionsleiste"},
    {'S', 0, nullptr},
    {'I', ID_FIT, "&Bildschirmfüllend"},
    {'I', ID_ZOOM_IN, "Ver&größern"},
    {'I', ID_ZOOM_OUT, "Ver&kleinern"},
    {'I', ID_PAN, "&Verschieben"},
    {'S', 0, nullptr},
    {'I', ID_COLOURS, "&Einstellungen..."},
    {'E', 0, nullptr},
    {'P', 0, "&Hilfe"},
    {'I', ID_HELP_FINDER, "&Hilfethemen"},
    {'S', 0, nullptr},
    {'I', ID_APP_ABOUT, "&Info über KV-RUMO/ZE"},
    {'E', 0, nullptr},
}};

const std::array<FrameAccelerator, 4> kFrameAccelerators = {{
    {"Ctrl+N", ID_FILE_NEW},
    {"Ctrl+S", ID_SAVE},
    {"Ctrl+Y", ID_REDO},
    {"Ctrl+Z", ID_UNDO},
}};

// A 0 is no command but a gap between groups of buttons.
const std::array<int, 13> kStandardBarButtons = {
    ID_FILE_NEW, ID_SAVE, ID_OUTPUT, 0,       ID_NEW_VIEW, ID_MOVE_VIEWS, ID_DELETE_VIEWS,
    ID_ORIGIN,   0,       ID_UNDO,   ID_REDO, 0,           ID_APP_ABOUT};
const std::array<int, 5> kViewBarButtons = {ID_TOOLS_OFF, ID_FIT, ID_ZOOM_IN, ID_ZOOM_OUT, ID_PAN};

bool IsCheckButton(int id) {
    // Relies on the zoom and pan ids lying together in value; an id placed between them becomes a
    // check button too.
    return (id >= ID_ZOOM_IN && id <= ID_PAN) || id == ID_NEW_VIEW || id == ID_MOVE_VIEWS ||
           id == ID_ORIGIN;
}

std::string FrameString(int id) {
    // The commands the view dialog's bar shares with the frame keep their texts there.
    if (std::string text = ViewDialogCommandText(id); !text.empty()) return text;
    for (const FrameText& t : kTexts)
        if (t.id == id) return t.text;
    return {};
}

std::string FramePrompt(int id) {
    const std::string text = FrameString(id);
    // Without a line break find gives npos and substr returns the whole text; an unknown id gives
    // an empty prompt.
    return text.substr(0, text.find('\n'));
}

FrameInputs FrameInputsOf(const EditAreaLogic* area, const CDrawing* drawing) {
    // A null area or drawing leaves its fields at their defaults. The read-only state and the
    // visibility of the bars are not set here either.
    FrameInputs in;
    if (area != nullptr) {
        in.markedMembers = area->markedMembers;
        in.markedViews = area->markedViews;
        in.lastMarkedView = area->lastMarkedView;
        std::copy(std::begin(area->modes), std::end(area->modes), in.modes.begin());
    }
    if (drawing != nullptr) {
        in.haveDrawing = true;
        in.viewCount = drawing->GetViewCount();
        in.undoLevel = drawing->GetUndoLevel(0);
        in.redoLevel = drawing->GetUndoLevel(1);
        in.gridOn = drawing->gridOn != 0;
        in.gridSnapOn = drawing->gridSnapOn != 0;
        in.pointSnapOn = drawing->pointSnapOn != 0;
        in.screenLabels = drawing->screenLabels != 0;
    }
    return in;
}

std::optional<CommandUi> FrameCommandUi(int id, const FrameInputs& in) {
    const auto mode = [&in](int m) { return in.modes[static_cast<size_t>(m)] != 0; };
    switch (id) {
        case ID_GRID:
            return CommandUi{true, in.gridOn};
        case ID_GRID_SNAP:
            return CommandUi{true, in.gridSnapOn};
        case ID_POINT_SNAP:
            return CommandUi{true, in.pointSnapOn};
        case ID_LABELS:
            return CommandUi{true, in.screenLabels};
        case ID_FIT:
        case ID_OPTIONS:
        case ID_COLOURS:
        case ID_DEFAULTS:
            return CommandUi{};
        case ID_DELETE_VIEWS:
            return CommandUi{in.markedViews > 0};
        // Level 0 still counts as a step to undo; only a negative level disables the command. Redo
        // follows the same rule.
        case ID_UNDO:
            return CommandUi{in.undoLevel >= 0};
        case ID_REDO:
            return CommandUi{in.redoLevel >= 0};
        case ID_CHANGE_VIEW:
            // Needs exactly one marked view and also a known last marked one, since the count
            // alone does not say which view is meant.
            return CommandUi{in.markedViews == 1 && in.lastMarkedView != 0};
        case ID_TOOLS_OFF:
            return CommandUi{any_mode(in, AREA_MODE_ZOOM_IN, AREA_MODE_MOVE)};
        case ID_ZOOM_IN:
        case ID_ZOOM_OUT:
        case ID_PAN:
        case ID_ORIGIN:
            // The mode's index is the id's distance from AREA_CMD_FIRST_MODE, so the command ids
            // and the area modes must keep the same order.
            return CommandUi{true, mode(id - AREA_CMD_FIRST_MODE)};
        case ID_NEW_VIEW:
            if (in.markedMembers != 0 && in.viewCount < DRAW_MAX_VIEWS)
                return CommandUi{true, mode(AREA_MODE_NEW_VIEW)};
            // Besides disabling the button this names the mode to end: when the last member is
            // unmarked while the mode is on, it would otherwise stay on with no button to leave
            // it.
            return CommandUi{false, false, AREA_MODE_NEW_VIEW};
        case ID_MOVE_VIEWS:
            if (in.markedViews > 0 || in.markedMembers > 0)
                return CommandUi{true, mode(AREA_MODE_MOVE)};
            return CommandUi{false, false, AREA_MODE_MOVE};
        case ID_OUTPUT:
        case ID_SAVE:
            return CommandUi{in.viewCount >= 1 && !in.readOnly};
        case ID_VIEW_BAR:
            return CommandUi{true, in.viewBarShown};
        case ID_OPTION_BAR:
            return CommandUi{true, in.optionBarShown};
        default:
            // No rule for this id, which differs from a rule that disables the command.
            return std::nullopt;
    }
}

void ApplyClearMode(const CommandUi& ui, EditAreaLogic& area) {
    // A negative clearMode means that there is nothing to clear; the upper bound keeps the index
    // inside the modes.
    if (ui.clearMode < 0 || ui.clearMode >= AREA_MODE_COUNT) return;
    area.modes[ui.clearMode] = 0;
    // The edit flag is shared by three modes and falls only with the last: clearing the new-view
    // mode while the origin mode is on leaves it set.
    if (!area.modes[AREA_MODE_ORIGIN] && !area.modes[AREA_MODE_NEW_VIEW] &&
        !area.modes[AREA_MODE_MOVE])
        area.editModeActive = 0;
}

std::string FrameToolTip(int id, const CDrawing* drawing) {
    if ((id == ID_UNDO || id == ID_REDO) && drawing != nullptr) {
        const int redo = id == ID_REDO ? 1 : 0;
        // A negative action type means there is no step to name, and the command's fixed text is
        // used instead.
        if (drawing->GetUndoActionType(redo) >= 0) {
            const std::string tip = UndoToolTip(*drawing, redo);
            // The leading line break leaves the prompt part empty, so that the tip stands where
            // the table's texts have theirs.
            if (!tip.empty()) return CommandToolTip("\n" + tip);
        }
    }
    return CommandToolTip(FrameString(id));
}

std::string FormatColSettings(const std::array<uint32_t, 7>& colours) {
    std::string text;
    for (size_t i = 0; i < colours.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(colours[i]);
    }
    return text;
}

// Returns how many colours were read from the front; the rest keep the values the caller put in.
// "255, 12,x" sets the first two and returns 2.
int ScanColSettings(std::string_view text, std::array<uint32_t, 7>& colours) {
    size_t at = 0;
    int read = 0;
    for (uint32_t& colour : colours) {
        if (read > 0) {
            // The comma must follow the number directly, as blanks are skipped only before a
            // number: "1,2 ,3" ends after 2.
            if (at >= text.size() || text[at] != ',') break;
            ++at;
        }
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        // from_chars accepts no plus sign, so one is skipped here; a minus makes the unsigned read
        // fail and ends the scan.
        if (at < text.size() && text[at] == '+') ++at;
        uint64_t value = 0;
        const auto res = std::from_chars(text.data() + at, text.data() + text.size(), value);
        // Reading into 64 bits lets 4294967296 be seen as too large instead of being cut to 0. The
        // colour is written only after this test.
        if (res.ec != std::errc() || value > std::numeric_limits<uint32_t>::max()) break;
        colour = static_cast<uint32_t>(value);
        at = static_cast<size_t>(res.ptr - text.data());
        ++read;
    }
    return read;
}

}  // namespace rumo
