// Whether this program may write the drawing of its position. The drawing file lies beside the
// position and belongs to it: a position that another program (or another rumoze) holds, or that
// was opened read-only, is shown but its drawing is neither saved nor output.
#pragma once

#include <filesystem>
#include <string>

namespace rumo {

class CDrawing;

// Empty when the drawing of the current position may be written; else the German reason, with
// who holds the position when that can be told.
std::string DrawingWriteRefusal();
// True while the drawing of the current position may not be written: the title is marked and
// what writes it is greyed.
bool DrawingReadOnly();

// The drawing saved to `dwoPath` (WriteDwoFile), unless the position is open read-only: that is
// reported with the holder and nothing is written. True when the file was written.
bool SaveDrawingFile(const std::filesystem::path& dwoPath, CDrawing* drawing);

// Reports that the output is refused, when it is; true then.
bool RefuseDrawingOutput();

}  // namespace rumo
