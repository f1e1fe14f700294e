// Model texts between their records and the screen. Records hold Windows-1252 bytes in
// fixed-length fields; every widget, caption, status bar and list that shows or takes such a text
// goes through this pair, so a text keeps its bytes from the file to the screen and back.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace rumo {

// A record's text (up to its first NUL) as shown.
QString record_qstring(std::string_view cp1252);
// The same for a fixed-length field of `size` bytes.
QString record_qstring(const char* field, size_t size);

// The Windows-1252 bytes of `text` typed for a record field of `size` bytes, cut at the field's
// length (between characters). A character that Windows-1252 cannot hold is never stored in its
// place: a warning names it and nullopt is returned.
std::optional<std::string> typed_record_text(const QString& text, size_t size);

// The warning for a character that Windows-1252 cannot hold ("Das Zeichen "α" ...").
std::string refused_character_message(std::string_view character_utf8);

}  // namespace rumo
