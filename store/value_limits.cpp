// The input value limit and the short form of refused values.
#include "store/value_limits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/text/c_format.h"

namespace rumo {

namespace {

constexpr std::size_t kShownAsTyped = 24;
constexpr std::size_t kCutAt = 20;

}  // namespace

bool input_fits(double value, double max) {
    return std::isfinite(value) && std::fabs(value) <= max;
}

std::string short_value(double value, int decimals) {
    if (std::isfinite(value) && std::fabs(value) < 1e9)
        return format_c("%.*f", std::clamp(decimals, 0, 20), value);
    return format_c("%g", value);
}

std::string short_value_text(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text.size() <= kShownAsTyped) return std::string(text);
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    const bool negative = !number.empty() && number.front() == '-';
    const std::size_t from = !number.empty() && (number.front() == '-' || number.front() == '+');
    double value = 0;
    const char* begin = number.data() + from;
    const char* end = number.data() + number.size();
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (stop == end && from < number.size() && *begin != '-' && *begin != '+') {
        // Past the range of a double the value is infinite, or zero below it.
        if (ec == std::errc::result_out_of_range) {
            const char* e = std::find_if(begin, end, [](char c) { return c == 'e' || c == 'E'; });
            value = e + 1 < end && e[1] == '-' ? 0.0 : HUGE_VAL;
        } else if (ec != std::errc()) {
            return std::string(text.substr(0, kCutAt)) + "...";
        }
        return format_c("%g", negative ? -value : value);
    }
    // Cut on a character's first byte, so a UTF-8 text stays whole.
    std::size_t cut = kCutAt;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

}  // namespace rumo
