// Where rumoze's windows stand between runs: the main window's placement with its two pane sizes
// ("MainWndPos") and the view dialog's placement ("CopyWndPos"), kept as text in the section
// "Settings" of the program's settings file ("rumoze.ini" in the host's configuration folder).
// A value with fewer numbers than its format holds is not applied.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

// The program's settings, written through at once when a value changes: nullopt for a value never
// stored. A settings
// file that is there but cannot be read (not a plain file, over 1 MB, no permission) is said
// once, gives no values and is never replaced. A value that cannot be written gives false; the
// first such failure of a run is said with the file and the reason.
std::optional<std::string> GetProfileString(const std::string& section, const std::string& name);
bool WriteProfileString(const std::string& section, const std::string& name,
                        const std::string& value);

struct PlacementRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PlacementRect&) const = default;
};

// A window's placement as the settings keep it: its normal rectangle, the points of its
// minimised and maximised forms and how it is shown; flags 2: restore to maximised.
struct WindowPlacement {
    static constexpr uint32_t RESTORE_TO_MAXIMIZED = 2;
    uint32_t flags = 0;
    uint32_t showCmd = 1;
    int minX = -1, minY = -1;
    int maxX = -1, maxY = -1;
    PlacementRect normal;
    bool operator==(const WindowPlacement&) const = default;
};

enum PlacementWhich : int { PLACEMENT_MAIN = 0, PLACEMENT_VIEW_DIALOG = 1 };

// "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d" and, for the main window, ",%d,%d" with the pane sizes.
std::string FormatWindowPlacement(const WindowPlacement& placement, const int* panes = nullptr);
// How many numbers a text gives, read the way the format reads them (stopping at the first that
// does not fit); the placement and panes take what was read.
int ScanWindowPlacement(std::string_view text, WindowPlacement& placement, int panes[2]);

// which 0: "MainWndPos" with the pane sizes; without a value the defaults (normal window over
// the whole screen, panes 2/3 of its width and height) and 1. which 1: "CopyWndPos", 0 without a
// value. A value with fewer than 12 (10) numbers gives 0.
int LoadWindowPlacement(WindowPlacement& placement, int which, int& paneWidth, int& paneHeight,
                        int screenWidth, int screenHeight);
bool SaveWindowPlacement(const WindowPlacement& placement, int which, int paneWidth = 0,
                         int paneHeight = 0);

// The normal rectangle moved onto the screens when it does not overlap any of them by at least
// a corner of 32 pixels, or is wider or higher than 65536 pixels: onto the first screen, no larger
// than it. A rectangle without size comes back as it is.
PlacementRect BringOntoScreens(const PlacementRect& rect,
                               const std::vector<PlacementRect>& screens);

}  // namespace rumo
