// The project data of a document's cover page. They are kept with the position (a small INI
// file beside the model, "<position>.dbl") and fill the marks "@<key>@" that a style template's
// opening pages hold, when a new document starts from that template.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

struct CoverField {
    const char* key;      // the mark in the template is "@" + key + "@"
    const char* caption;  // the dialog's label
};

// The fields in the order the dialog shows them.
const std::vector<CoverField>& cover_fields();

using CoverData = std::map<std::string, std::string>;

// The project data file of the open position (its path with ".dbl"); empty when none is open.
std::filesystem::path cover_data_path();

// Reads the data; a missing file gives an empty set. False (and an empty set) when the file
// cannot be read.
bool cover_data_load(const std::filesystem::path& path, CoverData& data);
// Writes the data atomically: on failure the last good file stays and the result is false, with
// the reason alone (without the file) in `why` when given.
bool cover_data_save(const std::filesystem::path& path, const CoverData& data,
                     std::string* why = nullptr);

// The template text with every "@<key>@" of a known field replaced by its value as RTF text
// (escaped, 7-bit; an unset field gives nothing). Other text, also other "@…@", stays as it is.
std::string cover_fill(std::string_view rtf, const CoverData& data);

}  // namespace rumo
