// Whether a file that a program names for the current position ("<P>~LK.rtf", "<P>~lsw.gen",
// "<P>~BD-001.kvx", ...) may be written: a name that belongs to another position (a position
// "<P>~LK" beside P) is that position's file and is never written over.
#pragma once

#include <filesystem>
#include <string>

namespace rumo {

// Why `file` is not written for the current position: the text of other_position_document, which
// names the file and the position it belongs to. Empty when the file is the current position's
// own or no position is open.
std::string other_position_file(const std::filesystem::path& file);

}  // namespace rumo
