// Steel-connection positions: every entry of the table of positions becomes an exchange file
// beside the position, made from the connection program's template the first time and filled in
// place afterwards, so that what the engineer set there (plates, bolts, factors) survives a new
// hand-over while profiles, steel values, the connection's identity and its loads are brought up
// to date. Frame corners and splices, hinged beam connections and column bases each add their own
// elements; a column base also gets a section database of its own.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "handover/steel_conn.h"

namespace rumo {

// The position file of an entry: the position's path without extension + "~S" + the kind digit
// (column base "3", beam connection "2", splice and frame corner "1") + "-%i%c%c" per non-empty
// slot (member number, "a" or "e", slot letter l, r, u, o) + ".kvx". Empty when no position is
// current.
std::filesystem::path steel_conn_file_name(const SteelConnEntry& entry);

// The template of a connection type: "KV-PLOX_S%c Vorbelegung.kvx" with the kind digit in the
// suite's template folder.
std::filesystem::path steel_conn_template(int type);

// Writes every used entry of g_steel_conn_positions in table order with the result set `code`
// (a result-choice code) whose entry reads `text`. A missing template skips its entries with one
// warning per connection type. Files that cannot be written are named with the reason in one
// warning after the others have been written. Returns the number of files written.
int steel_conn_write_positions(int code, const std::string& text);

// The warning about positions that could not be written: one line per file, the first few only.
std::string steel_conn_failure_text(const std::vector<std::string>& failures);

// The writers of the kinds: fill the file at `path` (a new copy of the template when `is_new`)
// for the entry's slots. Return 1 when the file was written, 0 when it was left untouched (its
// reference member end is gone, or it could not be read or saved: then `why` names the file and
// the reason).
int steel_conn_write_corner(const std::filesystem::path& path, bool is_new, int type,
                            const std::array<int, SLOT_COUNT>& slots, int code,
                            const std::string& text, std::string* why = nullptr);
int steel_conn_write_beam(const std::filesystem::path& path, bool is_new,
                          const std::array<int, SLOT_COUNT>& slots, int code,
                          const std::string& text, std::string* why = nullptr);
int steel_conn_write_base(const std::filesystem::path& path, bool is_new,
                          const std::array<int, SLOT_COUNT>& slots, int code,
                          const std::string& text, std::string* why = nullptr);

// The profile values of a section object in millimetres: flange A (b1, t1), flange B (b2, t2),
// web height and thickness (b3, t3) and the largest corner radius a (t3 when there is none).
struct ConnProfile {
    double b1 = 0, t1 = 0, b2 = 0, t2 = 0, b3 = 0, t3 = 0, a = 0;
    double height() const { return b3 + t1 + t2; }
};
ConnProfile steel_conn_profile(int section_object);

// The plate values of a girder of a frame corner or splice with inclination `incline` [rad].
struct ConnPlate {
    int ueo = 0, ueu = 0, hp = 0, bp = 0, dp = 0, w1 = 0, w3 = 0, e3 = 0, a2 = 0;
};
ConnPlate steel_conn_plate(const ConnProfile& p, double incline);

// The angle-cleat values of a secondary beam `beam` on the main girder `main`.
struct ConnCleat {
    int notch = 0;  // "ausklinkung": 4 notched, 0 not
    double ho = 0, e = 0, n = 0, lw = 0, ue = 0;
};
ConnCleat steel_conn_cleat(const ConnProfile& beam, const ConnProfile& main);

}  // namespace rumo
