// The check of a number typed into a field of a generator dialog. A refusal names the field by
// its label, so that the user knows which of many fields holds the value, and quotes a long
// typed text cut, so that the box stays readable.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rumo {

struct GenFieldCheck {
    bool accepted = false;
    double value = 0;      // the value as the field shows it after an accepted entry
    std::string message;   // the refusal, empty when accepted
    std::string shown;     // what the field shows after an accepted entry
    bool changed = false;  // `shown` differs from the old value formatted the same way
};

// The most characters of a typed text a refusal quotes.
constexpr std::size_t kGenQuoteChars = 40;

// `text` (UTF-8) in double quotes, cut after `max_chars` characters with "…".
std::string gen_field_quote(std::string_view text, std::size_t max_chars = kGenQuoteChars);

// A label's text as the name of its field: blanks at either end, a closing ':' or '=' and line
// breaks dropped.
std::string gen_field_name(std::string_view label);

// Checks `text` for the field named `name` (UTF-8; empty: no name). An empty text counts as 0
// and a comma as the decimal point. Precision p gives |p| decimals, fixed for p >= 0 and in the
// exponent form for p < 0; with max below min, max is taken as min. Refused: a text that is no
// finite number ("<name>: "<text>" ist keine Zahl !"), a value below min ("<name>: <value> <
// <min> !") or above max ("<name>: <value> > <max> !"; a value too long to read is quoted as
// typed). An accepted value is the one shown, rounded to the field's decimals.
GenFieldCheck gen_field_check(std::string_view name, std::string_view text, int p, double old_value,
                              double min, double max);

}  // namespace rumo
