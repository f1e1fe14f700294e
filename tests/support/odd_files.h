// Things that can stand where a program expects a plain file beside a position: a folder, a named
// pipe nobody writes into, and a link to an endless device.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace rumo::test {

enum class OddFile { folder, fifo, endless };

inline constexpr OddFile kOddFiles[] = {OddFile::folder, OddFile::fifo, OddFile::endless};

// "Folder", "Fifo", "LinkToDevZero": readable names for parameterised tests.
std::string odd_file_name(OddFile kind);
// What a failing case prints for its parameter: the same name.
inline void PrintTo(OddFile kind, std::ostream* os) {
    *os << odd_file_name(kind);
}

// Replaces whatever is at `path` by the odd file; fails the calling test when it cannot.
void make_odd_file(const std::filesystem::path& path, OddFile kind);

}  // namespace rumo::test
