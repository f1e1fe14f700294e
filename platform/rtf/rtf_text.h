// Text handling of the RTF writer: turning UTF-8 fragments into 7-bit RTF, escaping plain text and
// formatting cell numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

// A UTF-8 RTF fragment as 7-bit RTF source: characters of Windows-1252 as "\'hh", others as
// "\uN?" (pairs of surrogates beyond U+FFFF). A byte that begins no well-formed UTF-8 sequence
// (utf8_sequence_at) is taken as Windows-1252. Text from an outside file is made UTF-8 as a whole
// before it comes here (file_text_to_utf8): a Windows-1252 "ß°" is a UTF-8 sequence on its own.
// Braces are balanced (a stray "}" is dropped, missing ones are added), control words that end a
// paragraph, cell, row or section or start binary data are dropped ("\par" becomes "\line"), a
// line break becomes "\line", a tab "\tab", other control characters are dropped.
std::string rtf_encode_fragment(std::string_view fragment);

// Replaces the first "@N" or "@eN" mark of `format` by `value` (see RTFX_CellDouble).
std::string rtf_format_number(std::string_view format, double value);

// Shifts the font numbers of "\fN" by `font_base` and the colour numbers above 0 of "\cfN",
// "\cbN", "\clcbpatN", "\chcbpatN", "\highlightN" and "\brdrcfN" to `colour_base` + N - 1:
// our markup written into a document whose own font and colour tables come first.
std::string rtf_remap_tables(std::string_view rtf, int font_base, int colour_base);

// Makes the font and colour tables of a document we did not write hold ours as well: our fonts
// are appended to its font table, our colours to its colour table (each table is added when
// missing). Returns the changed document start and the bases for rtf_remap_tables.
struct ForeignTables {
    std::string head;
    int font_base = 0;
    int colour_base = 1;
};
ForeignTables rtf_adopt_tables(std::string_view doc, std::string_view our_fonts,
                               std::string_view our_colours);

struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// The pixel size from a PNG's header; nullopt when the bytes are no PNG.
std::optional<PngSize> png_size(const std::vector<unsigned char>& png);

}  // namespace rumo
