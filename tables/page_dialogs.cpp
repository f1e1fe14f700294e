// Generator and selector dialogs of the table pages, without windows.
#include "tables/page_dialogs.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/text/c_format.h"
#include "store/value_limits.h"
#include "tables/cell_text.h"
#include "tables/table_page.h"

namespace rumo::tables {

namespace {

// Strips blanks and tabs only, so a line break or other character inside or around a number makes
// the parsers below refuse it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The whole trimmed text must be one decimal integer: "12a" and "3.0" stop the parse before the
// end, and a number beyond int range sets ec. `out` is written only on success, so a caller's
// default survives a refusal.
bool whole_int(std::string_view text, double& out) {
    text = trimmed(text);
    // from_chars accepts a leading minus but no plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool whole_real(std::string_view text, double& out) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    // from_chars ignores the locale: the decimal sign is a point, and "1,5" is refused because
    // parsing ends at the comma.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan" as numbers, hence the separate test for a finite
    // value.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return false;
    out = value;
    return true;
}

GeneratorCheck not_int(int field) {
    return {page_text("Geben Sie eine ganze Zahl ein."), field};
}

GeneratorCheck out_of_range(int field, int lo, int hi) {
    return {
        format_c(page_format("Geben Sie eine ganze Zahl zwischen %d und %d ein.").c_str(), lo, hi),
        field};
}

GeneratorCheck beyond_limit(int field, double max) {
    return {format_c(page_format("Geben Sie eine Zahl zwischen %g und %g ein.").c_str(), -max, max),
            field};
}

}  // namespace

GeneratorCheck read_generator(const GeneratorForm& setup, const std::string& count,
                              const std::vector<std::string>& first,
                              const std::vector<std::string>& step, GeneratorValues& out,
                              const std::vector<std::string>& fields) {
    // Values collect in a local object, so a refusal halfway through leaves `out` untouched.
    // Checks run in field order and the first failure is the one reported.
    GeneratorValues v;
    double n = 0;
    if (!whole_int(count, n)) return not_int(0);
    if (n < setup.count_min || n > setup.count_max)
        return out_of_range(0, setup.count_min, setup.count_max);
    v.count = static_cast<int>(n);
    const std::size_t lines = setup.lines.size();
    // The message must not be empty, because an empty one means accepted; this guards the indexing
    // of both lists below.
    if (first.size() < lines || step.size() < lines) return {"?", 0};
    for (std::size_t i = 0; i < lines; ++i) {
        const GeneratorLine& line = setup.lines[i];
        const int field = 1 + 2 * static_cast<int>(i);
        // A line without a step keeps d at 0, so the step list stays parallel to the lines.
        double a = 0, d = 0;
        if (line.real) {
            if (!whole_real(first[i], a)) return {page_text("Geben Sie eine Zahl ein."), field};
            if (line.has_step && !whole_real(step[i], d))
                return {page_text("Geben Sie eine Zahl ein."), field + 1};
            if (line.ranged && (a < line.lo || a > line.hi))
                return {format_c(page_format("Geben Sie eine Zahl zwischen %g und %g ein.").c_str(),
                                 line.lo, line.hi),
                        field};
            if (!input_fits(a, line.magnitude_max)) return beyond_limit(field, line.magnitude_max);
            // The values run linearly from the first to the last: both ends inside, all inside.
            const double last = a + (v.count > 1 ? (v.count - 1) * d : 0.0);
            if (!input_fits(last, line.magnitude_max))
                return {format_c(page_format("Der letzte erzeugte Wert %s liegt außerhalb des "
                                             "zulässigen Bereichs.")
                                     .c_str(),
                                 short_value(last).c_str()),
                        field + 1};
        } else {
            if (!whole_int(first[i], a)) return not_int(field);
            if (line.has_step && !whole_int(step[i], d)) return not_int(field + 1);
        }
        if (i == 0 && (a < setup.first_min || a > setup.first_max))
            return out_of_range(field, setup.first_min, setup.first_max);
        v.first.push_back(a);
        v.step.push_back(d);
    }
    for (std::size_t i = 0; i < setup.fields.size(); ++i) {
        // Fields are numbered after all the lines: with two lines, field 0 is 5.
        const int field = 1 + 2 * static_cast<int>(lines) + static_cast<int>(i);
        double a = 0;
        // Because `fields` may be left out by the caller, a missing text is refused like one that
        // is no number, and the size test must come first.
        if (i >= fields.size() || !whole_real(fields[i], a))
            return {page_text("Geben Sie eine Zahl ein."), field};
        if (!input_fits(a, setup.fields[i].magnitude_max))
            return beyond_limit(field, setup.fields[i].magnitude_max);
        v.fields.push_back(a);
    }
    out = std::move(v);
    return {};
}

std::string real_field_text(double value) {
    return cell_number("%.3lf", value);
}

std::string real_field_text(const std::string& text) {
    return real_field_text(c_atof(text));
}

bool generated_index(double value, int lo, int hi, int& out) {
    // The range test precedes the cast, since converting a double outside int range is undefined.
    // NaN would pass both comparisons, so it is caught separately. A fraction within the range is
    // cut: 2.7 gives 2.
    if (!std::isfinite(value) || value < lo || value > hi) return false;
    out = static_cast<int>(value);
    return true;
}

std::string selector_value_text(const SelectorForm& setup, int static_index, double value) {
    if (static_index < 0 || static_index >= static_cast<int>(setup.statics.size()) ||
        !setup.statics[static_cast<size_t>(static_index)].enabled)
        return {};
    const SelectorStatic& s = setup.statics[static_cast<size_t>(static_index)];
    // No blank is inserted before the unit; the default format brings its own at its end.
    return cell_number(s.format ? s.format : setup.format, value) + s.unit;
}

// The callbacks return one entry per static, in the order of `statics`, and run anew for each
// static asked for. A missing callback or short list gives an empty text, or the number 0.0 for a
// value static.
std::string selector_shown_text(const SelectorForm& setup, int static_index, int nr) {
    if (static_index < 0 || static_index >= static_cast<int>(setup.statics.size()) ||
        !setup.statics[static_cast<size_t>(static_index)].enabled)
        return {};
    const auto i = static_cast<size_t>(static_index);
    if (setup.statics[i].text) {
        const std::vector<std::string> t =
            setup.texts ? setup.texts(nr) : std::vector<std::string>{};
        return i < t.size() ? t[i] : std::string();
    }
    const std::vector<double> v = setup.values ? setup.values(nr) : std::vector<double>{};
    return selector_value_text(setup, static_index, i < v.size() ? v[i] : 0.0);
}

}  // namespace rumo::tables
