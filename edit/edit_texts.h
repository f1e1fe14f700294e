// The texts of the object dialog and the names inside records.
//
// Names in records are Windows-1252 bytes in fixed fields; the limits count those bytes, never the
// UTF-8 bytes that Qt hands over, so an umlaut takes one byte of a name and is never cut in half.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rumo {

// A text of the object dialog and its pages, translated (group "Brix Eingabe", file "rumo_i",
// section "rumo_dlg_rumo").
std::string edit_translate(std::string_view text);

// A text of the toolbox and its pages (section "rumo_dlg_gen").
std::string tbx_translate(std::string_view text);

// Writes the UTF-8 `text` as Windows-1252 bytes into `field` of `size` bytes: at most `max_bytes`
// bytes (and at most size - 1), trailing blanks removed, the rest of the field zeroed. Returns the
// bytes stored.
size_t record_name_set(char* field, size_t size, std::string_view text, size_t max_bytes);

// The name in a record field (NUL-terminated or full) as UTF-8.
std::string record_name_get(const char* field, size_t size);

}  // namespace rumo
