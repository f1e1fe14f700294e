// Widths of document text as a reader sets it, from the advance widths of the fonts the document
// names: Arial (whose widths Liberation Sans shares) in regular and bold, and Courier New. Tables
// are sized with them so that no heading or value wraps in its cell.
#pragma once

#include <string_view>

namespace rumo {

// Advance width of one character in 1/2048 em. A character Arial does not hold is set by the
// reader in a fallback font; it counts one em, wider than any fallback sets it.
int rtf_char_advance(char32_t cp, bool bold, bool fixed_pitch = false);

// The width in twips of the widest line of a 7-bit RTF fragment (as rtf_encode_fragment writes
// it), begun in font 0 of `half_points` size and bold when `bold`. Font, size, bold and sub- and
// superscript changes inside are followed; "\line" begins a new line; ignorable destinations,
// footnotes and pictures take no width.
int rtf_fragment_width(std::string_view rtf, int half_points, bool bold);

}  // namespace rumo
