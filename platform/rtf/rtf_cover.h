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

// Reads the data as UTF-8 texts. The file's encoding is decided once for the whole file
// (file_text_is_utf8: UTF-8, or Windows-1252 as a file from another installation or an editor may
// be): a Windows-1252 "Maß°" is a UTF-8 sequence on its own. A missing file gives an empty set.
// False (and an empty set) when the file cannot be read.
bool cover_data_load(const std::filesystem::path& path, CoverData& data);

// A field whose new text the file's encoding cannot hold: its key and the first such character
// (UTF-8).
struct CoverRefusal {
    std::string key;
    std::string character;
};

// Sets the fields that `data` holds (UTF-8; other keys are no fields and ignored) in the file as
// it stands, in the file's own encoding: every other line, and each field whose text is already
// so, keeps its bytes; a field missing from the file gets a line only when its text is not empty;
// with nothing to change nothing is written. A new file, and one of plain ASCII, is written as
// UTF-8. A Windows-1252 file stays one: a character it cannot hold is not written in another's
// place nor as UTF-8 beside its Windows-1252 lines; the save is refused (false, the file as it
// was, the field and character in `refused` when given). Only when its remaining non-ASCII bytes
// would all form UTF-8 after the change, and so read as other characters, is it written as UTF-8
// as a whole, every text as it was. The write is atomic: on failure the last good file stays and
// the result is false, with the reason alone (without the file) in `why` when given.
bool cover_data_save(const std::filesystem::path& path, const CoverData& data,
                     std::string* why = nullptr, CoverRefusal* refused = nullptr);

// The template text with every "@<key>@" of a known field replaced by its value as RTF text
// (escaped, 7-bit; an unset field gives nothing). Other text, also other "@…@", stays as it is.
std::string cover_fill(std::string_view rtf, const CoverData& data);

}  // namespace rumo
