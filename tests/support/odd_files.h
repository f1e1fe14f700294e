// Things that can stand where a program expects a plain file beside a position: a folder, a named
// pipe nobody writes into, and a link to an endless device.
#pragma once

#include <filesystem>
#include <string>

namespace rumo::test {

enum class OddFile { folder, fifo, endless };

inline constexpr OddFile kOddFiles[] = {OddFile::folder, OddFile::fifo, OddFile::endless};

// "Folder", "Fifo", "LinkToDevZero": readable names for parameterised tests.
std::string odd_file_name(OddFile kind);

// Replaces whatever is at `path` by the odd file; fails the calling test when it cannot.
void make_odd_file(const std::filesystem::path& path, OddFile kind);

}  // namespace rumo::test
