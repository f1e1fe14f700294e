// The yoke catalogue "rumo.qbn" of the suite's common folder: per yoke type ("T=" line) its line
// loads and family values ("P=" line) followed by its section lines, and per standard length ("L="
// line) the length's values followed by its station lines. Keys are recognised at the start of a
// line in any case; section and station lines begin with two blanks.
//
// The catalogue is read whole into this structure, so lines of any length are taken as one line,
// and the dialog and both generators work from the same reading. Types and lengths are found by
// their whole text (trimmed, any case): "TA 1" never finds "TA 10".
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

constexpr const char* YOKE_CATALOGUE_FILE = "rumo.qbn";
constexpr int YOKE_MAX_STATIONS = 100;
// A larger file is no catalogue.
constexpr size_t YOKE_CATALOGUE_MAX_BYTES = 4u << 20;

// Reads numbers one after the other as "%i" and "%lf" would (decimal integers, numbers in the
// "C" format), each after optional blanks; a value that cannot be read (or does not fit an int)
// stops the scan.
class YokeScanner {
  public:
    explicit YokeScanner(std::string_view text) : rest_(text) {}
    bool next_int(int& value);
    bool next_double(double& value);
    // Up to `max` integers into `out`; the number read.
    size_t ints(int* out, size_t max);
    // What is left after the values read.
    std::string_view rest() const { return rest_; }

  private:
    void skip_blanks();
    std::string_view rest_;
};

struct YokeSectionLine {
    int number = 0;
    std::string name;  // Windows-1252, at most 31 bytes
};

struct YokeStation {
    int dx = 0;        // to the next station [mm]; 0: the last station
    int vertical = 0;  // section codes: 0 none, n one member, -n two members; 99 couplings only
    int top = 0;
    int bottom = 0;
};

struct YokeLength {
    std::string text;         // the length as written (up to the first blank)
    std::vector<int> values;  // the integers after "L=", the length first
    std::vector<YokeStation> stations;
    bool closed = false;  // a station with dx 0 ended the list
    std::string fault;    // German, when a station line could not be read
};

struct YokeType {
    std::string name;    // the text after "T=" without trailing blanks
    std::vector<int> p;  // the integers of the (last) "P=" line
    bool has_p = false;
    std::vector<YokeSectionLine> sections;
    std::vector<YokeLength> lengths;
};

struct YokeCatalogue {
    std::vector<YokeType> types;
};

YokeCatalogue yoke_catalogue_parse(std::string_view text);
// Reads the file; false with a German message when it cannot be read or is too large.
bool yoke_catalogue_load(const std::filesystem::path& path, YokeCatalogue& out, std::string& error);
// The common folder's catalogue ("gets/common" + "rumo.qbn"); empty without the setting.
std::filesystem::path yoke_catalogue_path();

// Whole-text comparison, trailing and leading blanks removed, ASCII letters in any case.
bool yoke_same_text(std::string_view a, std::string_view b);
const YokeType* yoke_find_type(const YokeCatalogue& c, std::string_view name);
// The last length of that text (a later line of the same length replaces an earlier one).
const YokeLength* yoke_find_length(const YokeType& t, std::string_view text);
// The length texts for the dialog, in file order, each once.
std::vector<std::string> yoke_length_texts(const YokeType& t);

}  // namespace rumo
