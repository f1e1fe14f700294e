// The drawing file ".dwo" and the defaults file "RUMOZE.CFG": a 52-byte header, the settings
// part and, in the drawing file, the drawing part with its views. All numbers little-endian,
// written and read field by field.
//
// Layout (do not change the meaning of any number: files of older runs must still read):
//   header    0  char[36] "DWOFILE KV-RUMO/ZE V 1.00", NUL-terminated
//            36  int32 file type 4000
//            40  int32 format version 1 (versions 0 and 1 are read)
//            44  int32 0 (anything else is refused)
//            48  int32 0 (not checked)
//   settings 237 bytes (draw_settings.h)
//   drawing  80 bytes of sheet fields ending in the int32 view count, then the views:
//            158 + 12 per member, view version 3; versions 0..2 lack isBaseView (2),
//            textFactor (1) and scale (0).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "drawing/drawing_model.h"

namespace rumo {

constexpr int32_t DWO_FILE_TYPE = 4000;
constexpr int32_t DWO_FORMAT_VERSION = 1;
constexpr int16_t DWO_VIEW_VERSION = 3;
constexpr size_t DWO_HEADER_SIZE = 52;
constexpr size_t DWO_SHEET_PART_SIZE = 80;
constexpr size_t DWO_VIEW_SIZE = 158;  // plus 12 per member
constexpr char DWO_HEADER_TEXT[] = "DWOFILE KV-RUMO/ZE V 1.00";
// Beyond this a file is not read: even a view of 64000 members takes only 768 kB.
constexpr std::uintmax_t DWO_FILE_LIMIT = 64u * 1024 * 1024;

// Reads the file at `path`: the settings into g_settings and, with a drawing, the drawing part
// into it, then g_drawingChecksum. Only a plain file of at most DWO_FILE_LIMIT bytes is read.
// Returns 1, or 0 after showing message 2008 (cannot open or read, with the reason and what
// follows: the base view, or the settings kept), 2009 (wrong file type) or 2010 (newer
// version); on 0 neither g_settings nor the drawing has changed. A file that ends early is read as
// far as it goes (fields not wholly there keep their values, views left without members are
// dropped) and gives 1 after a warning that it was incomplete. A file that was not read fully (cut,
// refused, unreadable) is replaced by the next WriteDwoFile only after the user agreed, and is kept
// as "<name>.bak" first.
int ReadDwoFile(const std::string& path, CDrawing* drawing);
// The same over bytes already in memory; `path` only names the file in messages.
int ReadDwoBytes(std::span<const uint8_t> bytes, const std::string& path, CDrawing* drawing);

// Writes g_settings and, with a drawing, the drawing part to `path` through a temporary file
// beside it, so that a failed save leaves the old file as it was. Returns 1 and updates
// g_drawingChecksum, or 0 with the checksum unchanged: after message 2008 (with the reason), when
// the user would not replace a file that was not read fully (`declined` then set), or when it could
// not be kept as "<name>.bak". A folder, pipe or device at `path` is never replaced (message 2008
// with why).
int WriteDwoFile(const std::string& path, const CDrawing* drawing, bool* declined = nullptr);
// False while the file at `path` was not read fully in this run and not written since.
bool DwoFileReadFully(const std::string& path);
// The bytes WriteDwoFile writes.
std::string DwoFileBytes(const CDrawing* drawing);

}  // namespace rumo
