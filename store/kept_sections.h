// The mark with which rumo tells a program it starts on its position that the section database
// beside it could not be read and that the user chose to keep it (SECTIONS_KEPT_VARIABLE). The
// mark binds the process that made it and the file as it was then, so that a value exported in a
// shell or left over in an environment never silences the warning of another start.
#pragma once

#include <string>
#include <string_view>

namespace rumo {

// The mark for the section database `teq` made by this process:
// "<pid>:<device>:<inode>:<size>:<modification time in ns>:<path>". Empty when the file cannot
// be looked at (no mark is then given).
std::string sections_kept_mark(const std::string& teq);

// Whether `mark` was made by the process `parent` for the file `teq` (the same path, and the
// file at it unchanged since). Anything else, a value typed by hand among it, is not a mark.
bool sections_kept_mark_holds(std::string_view mark, const std::string& teq, long parent);

}  // namespace rumo
