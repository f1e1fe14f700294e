// The cell kinds of rumod's tables by their ids, and the rules of the numeric cell that need no
// window: which text counts as a number, how a stored value is shown through the cell's printf
// format, and which typed text the cell accepts. Numbers are read and written in the "C" format
// whatever the locale, and a shown text never exceeds the 31 characters of the cell's buffer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rumo::tables {

// Control ids of a cell style: the cell kind.
inline constexpr int IDS_CTRL_BRIX_COMBOBOX = 6137;    // drop-down list
inline constexpr int IDS_CTRL_BRIX_COMBOEDIT = 6138;   // drop-down with an editable field
inline constexpr int IDS_CTRL_BRIX_EDIT = 6139;        // numeric edit
inline constexpr int IDS_CTRL_BRIX_TEXTEDIT = 6141;    // text edit
inline constexpr int IDS_CTRL_OGHEADER = 6142;         // row header
inline constexpr int IDS_CTRL_PLAIN_COMBOBOX = 52528;  // plain drop-down with an editable field

// User attributes of a cell style; their values are texts.
inline constexpr int IDS_UA_COMBO_LOCK = 6127;  // "TRUE" / "FALSE" of a drop-down cell
inline constexpr int IDS_UA_ALLOW_TEXT = 6128;  // "TRUE": a numeric cell takes any text too
inline constexpr int IDS_UA_FORMAT = 6129;      // printf format of a numeric cell
inline constexpr int IDS_UA_EDIT_LOCK = 6130;   // "TRUE" / "FALSE" of a numeric cell
inline constexpr int IDS_UA_TEXT_LOCK = 6136;   // "TRUE" / "FALSE" of a text cell

// Most characters a numeric cell shows.
inline constexpr std::size_t CELL_TEXT_MAX = 31;

// The lock attribute that belongs to a control (6139 -> 6130, 6141 -> 6136, 6137 -> 6127), or 0.
int lock_attribute_of(int control);

// Every character is a digit, "." or "-" (the empty text counts).
bool is_numeric_text(std::string_view text);

// A format whose conversion is d or i takes an integer; any other a double. A format that is no
// single printf conversion counts as integer when it contains the letter d.
bool is_integer_format(std::string_view format);

// atof and atoi of the C library in the "C" number format: leading blanks skipped, text after the
// number ignored, no number gives 0. atoi saturates at the ends of int instead of overflowing.
double c_atof(std::string_view text);
int c_atoi(std::string_view text);

// The text a numeric cell shows for its stored value: an empty or blank value stays as it is; a
// value that is not numeric stays as it is when `allow_text`; otherwise, with a format, the value
// converted as the format needs (atoi or atof, so a text without a number shows as the format of 0)
// and formatted. Without a usable format the value itself. The result has at most CELL_TEXT_MAX
// characters: a number too long for a fixed format is shown in exponent form with the format's
// decimals, or fewer where even that does not fit.
std::string numeric_display_text(std::string_view value, std::string_view format, bool allow_text);

// Whether a numeric cell accepts `text` as its edited text: digits and "-" always, "." unless the
// format is an integer format, and anything when `allow_text`.
bool numeric_text_allowed(std::string_view text, std::string_view format, bool allow_text);

// `text` cut to at most `max_bytes` bytes without splitting a UTF-8 character.
std::string bounded_text(std::string_view text, std::size_t max_bytes);

}  // namespace rumo::tables
