// The hatch patterns the CAD device can name, read from "DRAF.PAT" in the configuration folder:
// the common ".pat" text format of CAD programs ('*' name, description, then line definitions of
// comma-separated numbers; ';' comments). Only the names are used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

struct CHatchLine {
    double angle = 0;
    double xOrigin = 0;
    double yOrigin = 0;
    double xOffset = 0;
    double yOffset = 0;
    std::vector<double> dashes;
};

struct CHatchPattern {
    std::string name;
    std::string description;
    std::vector<CHatchLine> lines;
};

class CHatchLibrary {
  public:
    // Replaces the patterns by those of the file's bytes (a CR before a line feed is dropped).
    void Parse(std::string_view bytes);
    // Reads `file`; a missing file leaves the library empty without a message, one that cannot
    // be read (not a plain file, larger than kHatchFileLimit, no permission) after a warning.
    void Read(const std::filesystem::path& file);
    static constexpr std::uintmax_t kHatchFileLimit = 4u * 1024 * 1024;

    int GetCount() const { return static_cast<int>(patterns.size()); }
    // The name of pattern i, "Unknown" for an index out of range.
    std::string GetName(int i) const;

    std::vector<CHatchPattern> patterns;
};

// The library of "DRAF.PAT" in g_cfDir, read on first use.
CHatchLibrary& HatchPatterns();

}  // namespace rumo
