/*
 * Keeps window placements as comma-separated numbers in an ini file and fits a rectangle to the
 * screens present. Loading runs from GetProfileString through ScanWindowPlacement into the
 * caller's variables, saving from FormatWindowPlacement into WriteProfileString. Nothing is
 * cached: both profile functions read the file anew through load_profile, so a write keeps the
 * other entries as they are on disk at that moment. BringOntoScreens stands apart; loading does
 * not call it, so a caller that wants the rectangle checked has to do so itself.
 */
#include "drawing/window_placement.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <set>

#include "drawing/draw_messages.h"
#include "platform/host/host.h"
#include "platform/host/ini_file.h"
#include "platform/host/plain_file.h"
#include "platform/host/sinks.h"

namespace rumo {

namespace {

std::filesystem::path profile_path() {
    return host_config_dir() / "rumoze.ini";
}

// Far more than the few values the program keeps.
constexpr std::uintmax_t kProfileLimit = 1024 * 1024;

// The settings file as it is; false when it is there but cannot be read (said once per file and
// run): it is then neither read nor replaced.
bool load_profile(IniFile& ini) {
    const std::filesystem::path path = profile_path();
    std::string text, why;
    const PlainRead read = read_plain_file(path, kProfileLimit, text, why);
    // A missing file counts as empty settings and not as a failure, so the first write can go on
    // to save one.
    if (read == PlainRead::ok || read == PlainRead::missing) {
        ini.parse(text);
        return true;
    }
    static std::set<std::string> told;
    // insert reports true only for a path not yet in the set, which limits the message to one per
    // file while every later call still returns false.
    if (told.insert(path.string()).second)
        show_box(BoxKind::warning, "KV-RUMO/ZE",
                 DrawString(MSG_WINDOW_SETTINGS_UNREAD, path.string()) + "\n" + why +
                     "\nDie Fenster erscheinen, wie sie voreingestellt sind; ihre Einstellungen "
                     "werden nicht gespeichert, die Datei bleibt unverändert.");
    return false;
}

// One number as "%u" or "%d" read it: blanks skipped, an optional sign, digits; false when there
// is none or it does not fit 32 bits.
bool scan_number(std::string_view& text, bool isUnsigned, long long& out) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' ||
                                text[at] == '\r' || text[at] == '\f' || text[at] == '\v'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // The magnitude is read without its sign, and from_chars takes no sign for an unsigned type,
    // so "+-5" fails. Text and result change only on success.
    unsigned long long magnitude = 0;
    const char* begin = text.data() + at;
    const auto r = std::from_chars(begin, text.data() + text.size(), magnitude);
    if (r.ec != std::errc() || r.ptr == begin) return false;
    // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not. Either
    // limit fits easily into long long, so the conversion below cannot overflow.
    const unsigned long long limit =
        isUnsigned ? std::numeric_limits<uint32_t>::max()
                   : static_cast<unsigned long long>(INT32_MAX) + (negative ? 1 : 0);
    if (magnitude > limit) return false;
    long long v = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    // "%u" takes a negative number modulo 2^32, as sscanf's "%u" does: a stored -1 reads back.
    if (isUnsigned && negative) v = static_cast<long long>(static_cast<uint32_t>(v));
    out = v;
    text.remove_prefix(static_cast<size_t>(r.ptr - text.data()));
    return true;
}

constexpr const char* kSection = "Settings";
const char* value_name(int which) {
    return which == PLACEMENT_MAIN ? "MainWndPos" : "CopyWndPos";
}

}  // namespace

std::optional<std::string> GetProfileString(const std::string& section, const std::string& name) {
    IniFile ini;
    if (!load_profile(ini)) return std::nullopt;
    return ini.get(section, name);
}

bool WriteProfileString(const std::string& section, const std::string& name,
                        const std::string& value) {
    IniFile ini;
    if (!load_profile(ini)) return false;
    // A value as it stands costs no write: the program's end stores all of them.
    if (ini.get(section, name) == value) return true;
    ini.set(section, name, value);
    std::string why;
    if (ini.save(profile_path(), &why)) return true;
    // This set is separate from the one in load_profile, so a failed read and a failed write of
    // the same file are each reported once.
    static std::set<std::string> told;
    if (told.insert(profile_path().string()).second)
        show_box(BoxKind::warning, "KV-RUMO/ZE",
                 why + "\nDie Fenstereinstellungen werden nicht gespeichert.");
    return false;
}

std::string FormatWindowPlacement(const WindowPlacement& p, const int* panes) {
    char buffer[256];
    // Ten numbers of at most 11 characters and nine commas make at most 119, so the buffer holds
    // them all and n is the true length. A negative n, snprintf's error value, becomes an empty
    // text.
    int n = std::snprintf(buffer, sizeof buffer, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags,
                          p.showCmd, p.minX, p.minY, p.maxX, p.maxY, p.normal.left, p.normal.top,
                          p.normal.right, p.normal.bottom);
    std::string text(buffer, static_cast<size_t>(std::max(n, 0)));
    if (panes) {
        n = std::snprintf(buffer, sizeof buffer, ",%d,%d", panes[0], panes[1]);
        text.append(buffer, static_cast<size_t>(std::max(n, 0)));
    }
    return text;
}

int ScanWindowPlacement(std::string_view text, WindowPlacement& p, int panes[2]) {
    uint32_t* unsignedFields[2] = {&p.flags, &p.showCmd};
    // The order must match FormatWindowPlacement. The first two places are null because flags and
    // showCmd are unsigned and go through unsignedFields.
    int* fields[12] = {nullptr,         nullptr,          &p.minX,        &p.minY,
                       &p.maxX,         &p.maxY,          &p.normal.left, &p.normal.top,
                       &p.normal.right, &p.normal.bottom, &panes[0],      &panes[1]};
    int count = 0;
    for (int i = 0; i < 12; ++i) {
        if (i > 0) {
            // The comma has to follow the number directly, while blanks before a number are
            // skipped: "1, 2" gives two numbers, "1 ,2" only one. Anything after the twelfth
            // number is ignored.
            if (text.empty() || text.front() != ',') break;
            text.remove_prefix(1);
        }
        long long v = 0;
        if (!scan_number(text, i < 2, v)) break;
        if (i < 2)
            *unsignedFields[i] = static_cast<uint32_t>(v);
        else
            *fields[i] = static_cast<int>(v);
        ++count;
    }
    return count;
}

int LoadWindowPlacement(WindowPlacement& placement, int which, int& paneWidth, int& paneHeight,
                        int screenWidth, int screenHeight) {
    const std::optional<std::string> text = GetProfileString(kSection, value_name(which));
    // These defaults also serve when the settings file cannot be read, since that gives no value
    // either. A 1920 x 1080 screen gives panes of 1280 and 720. A main value that is there but too
    // short returns 0 below, without defaults.
    if (which == PLACEMENT_MAIN && !text) {
        placement = WindowPlacement();
        placement.normal = {0, 0, screenWidth, screenHeight};
        paneWidth = screenWidth * 2 / 3;
        paneHeight = screenHeight * 2 / 3;
        return 1;
    }
    if (!text) return 0;
    // The text is scanned into local variables, so a value that breaks off halfway leaves the
    // caller's placement and pane sizes untouched.
    WindowPlacement read;
    int panes[2] = {paneWidth, paneHeight};
    const int wanted = which == PLACEMENT_MAIN ? 12 : 10;
    if (ScanWindowPlacement(*text, read, panes) < wanted) return 0;
    placement = read;
    if (which == PLACEMENT_MAIN) {
        paneWidth = panes[0];
        paneHeight = panes[1];
    }
    return 1;
}

bool SaveWindowPlacement(const WindowPlacement& placement, int which, int paneWidth,
                         int paneHeight) {
    const int panes[2] = {paneWidth, paneHeight};
    // Pane sizes are written for the main window only; for the view dialog the two arguments are
    // ignored.
    return WriteProfileString(
        kSection, value_name(which),
        FormatWindowPlacement(placement, which == PLACEMENT_MAIN ? panes : nullptr));
}

PlacementRect BringOntoScreens(const PlacementRect& rect,
                               const std::vector<PlacementRect>& screens) {
    constexpr int kCorner = 32;
    if (screens.empty()) return rect;
    // A rectangle without size is left to the caller to refuse; one larger than any screen
    // arrangement is placed afresh.
    constexpr long long kLargest = 1 << 16;
    // The differences are taken in 64 bits because stored coordinates may be any int, and right
    // minus left could overflow one.
    const long long rectWidth = static_cast<long long>(rect.right) - rect.left;
    const long long rectHeight = static_cast<long long>(rect.bottom) - rect.top;
    if (rectWidth < 1 || rectHeight < 1) return rect;
    const bool sensible = rectWidth <= kLargest && rectHeight <= kLargest;
    for (const PlacementRect& s : screens) {
        if (!sensible) break;
        // The overlap is negative when the two lie apart. It has to reach the corner size in both
        // directions on one single screen; parts on two screens are not added up.
        const long long w =
            std::min<long long>(rect.right, s.right) - std::max<long long>(rect.left, s.left);
        const long long h =
            std::min<long long>(rect.bottom, s.bottom) - std::max<long long>(rect.top, s.top);
        if (w >= kCorner && h >= kCorner) return rect;
    }
    const PlacementRect& s = screens.front();
    // A first screen without size would give std::clamp an upper bound below its lower one, which
    // is undefined.
    if (static_cast<long long>(s.right) - s.left < 1 ||
        static_cast<long long>(s.bottom) - s.top < 1)
        return rect;
    // With a screen of 0,0 to 1920,1080 a rectangle of 3000,100 to 3800,700 keeps its 800 x 600
    // and moves to 1120,100 to 1920,700. Limiting the size first guarantees that the position
    // bounds below are in order.
    const long long width = std::clamp<long long>(static_cast<long long>(rect.right) - rect.left, 1,
                                                  static_cast<long long>(s.right) - s.left);
    const long long height = std::clamp<long long>(static_cast<long long>(rect.bottom) - rect.top,
                                                   1, static_cast<long long>(s.bottom) - s.top);
    const long long left = std::clamp<long long>(rect.left, s.left, s.right - width);
    const long long top = std::clamp<long long>(rect.top, s.top, s.bottom - height);
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + width),
            static_cast<int>(top + height)};
}

}  // namespace rumo
