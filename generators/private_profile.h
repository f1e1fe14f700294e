// The generators' parameter files: a small INI file whose rules are these. Sections and keys are
// found whatever their case, a value is read without the blanks around it (and without one pair
// of quotes around it), a key is written as "key=value" exactly, and writing a key without a value
// removes it. Lines the reader does not understand (comments, other sections) are kept as they
// were, so that a file edited by hand keeps its notes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

class PrivateProfile {
  public:
    // Longest value given back; a longer one is cut to it.
    static constexpr size_t kMaxValue = 255;
    // A larger file is no parameter file.
    static constexpr std::uintmax_t kMaxFileSize = 1 << 20;

    // Reads the file; a missing file gives an empty profile and true. A file that cannot be read,
    // is not a plain file or exceeds kMaxFileSize gives false, an empty profile and the reason in
    // error().
    bool load(const std::filesystem::path& path);
    // Why the last load failed (German), empty after a success.
    const std::string& error() const { return error_; }
    // Writes a temporary file beside `path` and renames it over `path`; false (old file kept)
    // when that failed, with the file and the reason in `why` when given.
    bool save(const std::filesystem::path& path, std::string* why = nullptr) const;

    void parse(std::string_view text);
    std::string text() const;

    // The value of `key` in `section`, at most kMaxValue characters.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    // Writes "key=value"; nullopt removes the key.
    void set(std::string_view section, std::string_view key,
             const std::optional<std::string>& value);

  private:
    struct Line {
        std::string text;
        std::string section;  // the section the line belongs to
        std::string key;      // empty for lines that hold no key
    };
    std::vector<Line> lines_;
    std::string error_;
};

}  // namespace rumo
