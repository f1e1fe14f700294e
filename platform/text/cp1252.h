// Conversion between Windows-1252 bytes (names inside records, translation keys) and UTF-8 (what
// Qt shows and takes, and our source texts).
#pragma once

#include <string>
#include <string_view>

namespace rumo {

// Every byte maps to a character; the five bytes that Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 control of the same number.
std::string cp1252_to_utf8(std::string_view bytes);

// Characters without a Windows-1252 byte, and malformed UTF-8, become `replacement`.
std::string utf8_to_cp1252(std::string_view text, char replacement = '?');

// A text typed for a record field of `size` bytes, in Windows-1252. One byte is one character,
// so a text cut at the field's length is cut between characters.
struct FieldText {
    std::string bytes;  // at most `size` bytes
    // The first character (UTF-8) that Windows-1252 cannot hold; empty if none.
    std::string refused;
    bool cut = false;  // the text held more characters than the field
};
FieldText utf8_to_field(std::string_view text, size_t size);

// A field that one build wrote as UTF-8 (the document title) read for showing: as Windows-1252,
// except a text that is valid UTF-8 with at least one multi-byte sequence and only characters
// that Windows-1252 holds, which reads as typed ("\xC3\xBC" is "ü", never "Ã¼"; "Ma\xDF\xB0"
// stays "Maß°"). Every other field is plain Windows-1252 (cp1252_to_utf8).
std::string cp1252_or_utf8_to_utf8(std::string_view bytes);

// Whether `text` is well-formed UTF-8 (a plain ASCII text is). An outside file's text that is not
// reads as Windows-1252.
bool valid_utf8(std::string_view text);

// The encoding of an outside file's text, decided once for the whole file: UTF-8 when it starts
// with the UTF-8 byte-order mark or is well-formed UTF-8 throughout, Windows-1252 otherwise. A
// Windows-1252 "Maß°" (DF B0) is well-formed UTF-8 on its own, but a whole file of Windows-1252
// text rarely is; deciding per field would read such a name as another character.
bool file_text_is_utf8(std::string_view text);

// The length of the well-formed UTF-8 sequence at text[i], with its code point in `c`; 0 when it
// is malformed (cut, a stray continuation byte, an overlong form, a surrogate, past U+10FFFF).
size_t utf8_sequence_at(std::string_view text, size_t i, char32_t& c);

// An outside file's whole text as UTF-8, its encoding decided by file_text_is_utf8; a UTF-8
// byte-order mark is dropped.
std::string file_text_to_utf8(std::string_view text);

// The character of a Windows-1252 byte, as cp1252_to_utf8 gives it.
char32_t cp1252_char(unsigned char byte);
// The Windows-1252 byte of a character, or -1 when Windows-1252 has none.
int cp1252_byte(char32_t c);

// A fixed-length text field: the bytes up to the first NUL or the end of the field.
inline std::string_view field_text(const char* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != '\0') ++n;
    return {field, n};
}

// Copies `text` into a fixed-length field, NUL-padded; a text of `size` bytes or more fills the
// field without terminator, as the record layouts allow.
void set_field_text(char* field, size_t size, std::string_view text);

}  // namespace rumo
