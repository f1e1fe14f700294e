// The dimension styles the user can choose for dimension chains: "DRAFBem.def" in the
// configuration folder, one style per line, sixteen fields each followed by " \t" (the last by
// the line end, CR LF on disk). The name (field 0), the text style of the style's texts (field 12,
// handed to the DXF) and the scale base (field 13) are used; the other fields are kept and
// written back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

class CDimStyle {
  public:
    CDimStyle() = default;
    CDimStyle(const CDimStyle&) = default;
    CDimStyle& operator=(const CDimStyle&) = default;
    virtual ~CDimStyle() = default;

    // Parses one line (without its line end); true when it held at least 14 fields. Fields
    // that cannot be parsed keep their defaults; words are cut to 127 characters.
    bool Read(std::string_view line);
    // The record as one line, ended by CR LF, of at most 511 bytes with them, so that the
    // reader takes it whole. A record too long for that is written with its words as the reader
    // takes them (the first word, 127 bytes at most) and its unused texts (fields 5, 6 and 11)
    // cut from their ends; the text style (field 12) only after them.
    std::string Write() const;

    std::string name = "Default";
    int int1 = 0;
    int int2 = 200;
    int int3 = 1;
    double double4 = 0.75;
    std::string text5 = "CONTINUOUS";
    std::string text6 = "MSTRICH";
    double double7 = 0.1;
    int int8 = 1;
    int int9 = 7;
    int int10 = 7;
    std::string text11 = "CONTINUOUS";
    std::string text12 = "STANDARD";
    double scaleBase = 0.15;
    int int14 = 0;
    double double15 = 0.5;
};

// The styles, filled on first use.
extern std::vector<CDimStyle> g_dimStyles;

// The styles of a file's bytes: lines of at most 511 characters (longer ones are taken in
// pieces), a CR before the line feed dropped, lines with fewer than 14 fields skipped.
std::vector<CDimStyle> ParseDimStyles(std::string_view bytes);

// The styles a new file is made with: the default style "Default" (index 0) and the numbered
// copies "Bemassung1" .. up to the default index of the drawing settings (4), each with the
// default values.
std::vector<CDimStyle> DefaultDimStyles();

// Beyond this a style file is not read.
inline constexpr std::uintmax_t kDimStyleFileLimit = 4u * 1024 * 1024;

// Fills g_dimStyles from `file` and returns their count. A missing file gives the default
// styles and is created with them (a file that cannot be created is said once per run, with the
// reason); one that cannot be read (not a plain file, larger than
// kDimStyleFileLimit, no permission) gives them after a warning and stays as it is; an empty
// file gives no styles.
int LoadDimStyles(const std::filesystem::path& file);
// The same for "DRAFBem.def" in g_cfDir.
int LoadDimStyles();
// Writes every style of g_dimStyles to `file` (replacing it) and returns their count; 0 when it
// cannot, or when a folder, pipe or device stands in its place.
int SaveDimStyles(const std::filesystem::path& file);

// What the CAD device answers: the count (loading the file while the list is empty), and the
// name and scale base of style i, taking style 0 for an index out of range. With no style at
// all, the built-in default style "Default" with scale 0.15 answers.
int GetDimStyleCount();
std::string GetDimStyleName(int i);
double GetDimStyleScale(int i);

}  // namespace rumo
