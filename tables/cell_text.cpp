/*
 * Converts between the text of a table cell and numbers, and shapes a number by the cell's printf
 * format. A format is first parsed into its parts and a new one is built from them, so that width,
 * precision and conversion can be changed when the result is too long. numeric_display_text joins
 * the steps: it classifies the text, parses the format, reads the number with c_atoi or c_atof,
 * prints it and keeps the result within CELL_TEXT_MAX. The functions share no state; the character
 * test for entered text and the lock attribute lookup stand on their own.
 */
#include "tables/cell_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

#include "platform/text/c_format.h"

namespace rumo::tables {

namespace {

// One printf conversion with the literal text around it.
struct Conversion {
    std::string prefix;
    std::string flags;
    // -1 means the format gave none, which differs from 0: "%f" prints six decimals, "%.0f" none.
    int width = -1;
    int precision = -1;
    char conv = 0;  // d, i, f, F, e, E, g, G
    std::string suffix;
    bool integer() const { return conv == 'd' || conv == 'i'; }
};

// Parses a format of exactly one conversion; "%%" is literal text. Width and precision up to 99;
// no "*", no length other than "l" (and "h" for integers), no other conversions.
std::optional<Conversion> parse_format(std::string_view format) {
    Conversion c;
    // Literal text goes to the prefix until the conversion letter has been read, then to the
    // suffix.
    std::string* literal = &c.prefix;
    bool seen = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            literal->push_back(format[i]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            // The percent sign stays doubled because the literal text becomes part of a format
            // again and is halved only when printed.
            literal->append("%%");
            ++i;
            continue;
        }
        // A second conversion would need a second argument, and the format functions below pass
        // just one.
        if (seen) return std::nullopt;
        seen = true;
        ++i;
        while (i < format.size() &&
               std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            c.flags.push_back(format[i++]);
        // Reads up to three digits and fails on the third, so 99 passes and 100 does not. Without
        // digits it stores 0, which gives "%.f" the precision 0, as in printf.
        const auto number = [&](int& out) {
            int n = 0, digits = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9' && digits < 3) {
                n = n * 10 + (format[i++] - '0');
                ++digits;
            }
            if (digits == 3) return false;
            out = n;
            return true;
        };
        if (i < format.size() && format[i] >= '0' && format[i] <= '9' && !number(c.width))
            return std::nullopt;
        if (i < format.size() && format[i] == '.') {
            ++i;
            c.precision = 0;
            if (!number(c.precision)) return std::nullopt;
        }
        bool half = false;
        // The length letters are read but not stored. The rebuilt format then matches the int or
        // double passed: "%ld" becomes "%d".
        while (i < format.size() && (format[i] == 'l' || format[i] == 'h'))
            half |= format[i++] == 'h';
        if (i >= format.size()) return std::nullopt;
        c.conv = format[i];
        if (std::string_view("diIfFeEgG").find(c.conv) == std::string_view::npos || c.conv == 'I')
            return std::nullopt;
        if (half && !c.integer()) return std::nullopt;
        literal = &c.suffix;
    }
    if (!seen) return std::nullopt;
    return c;
}

// A negative width or precision is left out. Flags "-", width 8, precision 2 and 'f' with the
// suffix " mm" give "%-8.2f mm".
std::string conversion_text(const Conversion& c, int width, int precision, char conv) {
    std::string f = c.prefix + "%" + c.flags;
    if (width >= 0) f += std::to_string(width);
    if (precision >= 0) f += "." + std::to_string(precision);
    f.push_back(conv);
    return f + c.suffix;
}

std::string format_int(const Conversion& c, int value, int width) {
    const std::string f = conversion_text(c, width, c.precision, 'd');
    char buffer[256];
    snprintf_c(buffer, sizeof buffer, f.c_str(), value);
    return buffer;
}

// `conv` is separate from c.conv so that the caller can switch to 'e' and keep the prefix, flags
// and suffix.
std::string format_double(const Conversion& c, double value, int width, int precision, char conv) {
    const std::string f = conversion_text(c, width, precision, conv);
    char buffer[256];
    snprintf_c(buffer, sizeof buffer, f.c_str(), value);
    return buffer;
}

}  // namespace

// 0 means that the control has no lock attribute here.
int lock_attribute_of(int control) {
    switch (control) {
        case IDS_CTRL_BRIX_EDIT:
            return IDS_UA_EDIT_LOCK;
        case IDS_CTRL_BRIX_TEXTEDIT:
            return IDS_UA_TEXT_LOCK;
        case IDS_CTRL_BRIX_COMBOBOX:
            return IDS_UA_COMBO_LOCK;
        default:
            return 0;
    }
}

// Looks at the characters only: "1-2" and an empty text pass, while "1e5", "+3" and "3,5" do not.
bool is_numeric_text(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char ch) { return (ch >= '0' && ch <= '9') || ch == '.' || ch == '-'; });
}

// A format that parse_format refuses, such as "%d/%d", counts as integer as soon as it contains a
// 'd'.
bool is_integer_format(std::string_view format) {
    if (const auto c = parse_format(format)) return c->integer();
    return format.find('d') != std::string_view::npos;
}

// Reads the longest number at the start and ignores what follows, so "12.5 mm" gives 12.5.
// from_chars does not depend on the locale.
double c_atof(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars takes no sign of its own before the digits we already passed.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0.0;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double: as strtod, infinity of the sign, or 0 for an underflow.
        const auto e =
            std::find_if(text.data() + i, ptr, [](char ch) { return ch == 'e' || ch == 'E'; });
        // `ptr` ends the matched number, so an 'e' in the text behind it is not taken for an
        // exponent.
        const bool small = e + 1 < ptr && e[1] == '-';
        value = small ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

int c_atoi(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping at 2147483648 keeps long runs of digits from overflowing. The value is one
        // above INT_MAX because its negative is exactly INT_MIN; the clamp below lowers a positive
        // one to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string numeric_display_text(std::string_view value, std::string_view format, bool allow_text) {
    // Empty and blank cells (a locked cell shows two blanks) stay as they are.
    if (value.find_first_not_of(' ') == std::string_view::npos)
        return std::string(value.substr(0, CELL_TEXT_MAX));
    const bool numeric = is_numeric_text(value);
    if (allow_text && !numeric) return bounded_text(value, CELL_TEXT_MAX);
    const auto c = format.empty() ? std::nullopt : parse_format(format);
    if (!c) return bounded_text(value, CELL_TEXT_MAX);

    if (c->integer()) {
        // c_atoi stops at the point, so "12.7" is shown as 12 under "%d", without rounding.
        const int n = c_atoi(value);
        std::string text = format_int(*c, n, c->width);
        // The field width is given up before any digit is cut.
        if (text.size() > CELL_TEXT_MAX) text = format_int(*c, n, -1);
        return bounded_text(text, CELL_TEXT_MAX);
    }
    double x = c_atof(value);
    // Keeps "inf" out of the cell: a run of 400 nines reads as infinity and is shown as zero.
    if (!std::isfinite(x)) x = 0.0;
    std::string text = format_double(*c, x, c->width, c->precision, c->conv);
    if (text.size() <= CELL_TEXT_MAX) return text;
    // Too long for the cell (a large magnitude in a fixed format, or a wide field): the exponent
    // form with the format's decimals, as many of them as fit.
    int decimals = c->precision >= 0 ? c->precision : 6;
    // For 1234567 the steps from two decimals are "1.23e+06", "1.2e+06" and "1e+06". If even the
    // last is too long with its prefix and suffix, it is cut below.
    for (; decimals >= 0; --decimals) {
        text = format_double(*c, x, -1, decimals, 'e');
        if (text.size() <= CELL_TEXT_MAX) return text;
    }
    return bounded_text(text, CELL_TEXT_MAX);
}

// Checks characters, not the form of the number: "12.5" is refused for "%d" and allowed for
// "%.1f", and an empty text is allowed.
bool numeric_text_allowed(std::string_view text, std::string_view format, bool allow_text) {
    if (allow_text) return true;
    const bool point = format.empty() || !is_integer_format(format);
    return std::all_of(text.begin(), text.end(), [point](char ch) {
        return (ch >= '0' && ch <= '9') || ch == '-' || (ch == '.' && point);
    });
}

// The limit is in bytes. text[n] exists because the text is longer than the limit; "aü" cut to 2
// bytes gives "a", as byte 2 continues the "ü".
std::string bounded_text(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return std::string(text);
    std::size_t n = max_bytes;
    // Back off continuation bytes so that no character is split.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.substr(0, n));
}

}  // namespace rumo::tables
