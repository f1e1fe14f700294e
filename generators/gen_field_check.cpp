// Number checks of the generator dialogs' fields.
#include "generators/gen_field_check.h"

#include <charconv>
#include <cmath>

#include "generators/gen_texts.h"
#include "platform/text/c_format.h"
#include "platform/text/number_text.h"

namespace rumo {

namespace {

// Turns the text typed into a dialog field into a number, or into a refusal that names the field.
// gen_field_check normalises the text, parses it, tests the range and then formats the result;
// what it returns as value is read back from that formatted text. The quoting helper keeps
// refusals short and cuts between UTF-8 characters. All functions work on their arguments alone.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A negative p selects the exponent form: 1234.5 gives "1.23e+03" for p = -2 and "1234.50" for p =
// 2.
std::string format_number(double value, int p) {
    const int d = p < 0 ? -p : p;
    return p < 0 ? format_c("%.*le", d, value) : format_c("%.*lf", d, value);
}

std::string named(std::string_view name, const std::string& message) {
    return name.empty() ? message : std::string(name) + ": " + message;
}

// The length of the UTF-8 sequence that starts with byte `c`.
std::size_t sequence_length(unsigned char c) {
    // A stray continuation byte also counts as one character, so the caller's loop still advances
    // on malformed text.
    if (c < 0xC0) return 1;
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    return 4;
}

}  // namespace

std::string gen_field_quote(std::string_view text, std::size_t max_chars) {
    std::size_t at = 0;
    std::size_t chars = 0;
    while (at < text.size() && chars < max_chars) {
        at += sequence_length(static_cast<unsigned char>(text[at]));
        ++chars;
    }
    // A sequence cut off at the end can carry `at` past the size; this test catches that before
    // substr, and also leaves a text of exactly max_chars uncut.
    if (at >= text.size()) return "\"" + std::string(text) + "\"";
    return "\"" + std::string(text.substr(0, at)) + "…\"";
}

std::string gen_field_name(std::string_view label) {
    std::string name;
    for (char c : label) name.push_back(c == '\n' || c == '\r' ? ' ' : c);
    // Blanks are trimmed again after each sign removed, so "Höhe\nlinks : =" becomes "Höhe links".
    std::string_view s = trimmed(name);
    while (!s.empty() && (s.back() == ':' || s.back() == '='))
        s = trimmed(s.substr(0, s.size() - 1));
    return std::string(s);
}

GenFieldCheck gen_field_check(std::string_view name, std::string_view text, int p, double old_value,
                              double min, double max) {
    GenFieldCheck r;
    std::string t(text);
    if (trimmed(t).empty()) t = "0";
    for (char& c : t)
        if (c == ',') c = '.';
    if (max < min) max = min;
    double v = 0;
    if (!parse_finite(t, v)) {
        r.message = named(name, format_c(gen_translate_format("%s ist keine Zahl !").c_str(),
                                         gen_field_quote(text).c_str()));
        return r;
    }
    r.value = v;
    // The range is tested on the value as typed, before it is rounded to the field's decimals.
    if (v < min || v > max) {
        std::string value = format_number(v, p);
        if (value.size() > kGenQuoteChars) value = gen_field_quote(trimmed(text));
        r.message = named(
            name, value + (v < min ? " < " : " > ") + format_number(v < min ? min : max, p) + " !");
        return r;
    }
    r.accepted = true;
    r.shown = format_number(v, p);
    // The value shown is the value taken; a zero rounded from a small negative stays a zero.
    double taken = v;
    parse_finite(r.shown, taken);
    // Typing -0.001 with p = 2 shows "-0.00", which reads back as a negative zero; adding 0.0
    // makes it a plain zero.
    r.value = taken + 0.0;
    // Comparing texts hides differences below the shown decimals: an old 2.351 against a typed
    // 2.35 is no change for p = 2.
    r.changed = r.shown != format_number(old_value, p);
    return r;
}

}  // namespace rumo
