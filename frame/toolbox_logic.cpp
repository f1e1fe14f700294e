// Number checks, number formats, angle units and the version check of the dialog toolbox.
#include "frame/toolbox_logic.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "platform/host/host.h"
#include "platform/host/sinks.h"
#include "platform/text/c_format.h"
#include "platform/text/number_text.h"
#include "platform/translate/translate.h"
#include "store/value_limits.h"

namespace rumo {

namespace {

int g_angle_unit = 0;

std::string format_compare(const char* op, double value, double limit, int p) {
    const int d = p < 0 ? -p : p;
    if (p < 0) return format_c("%.*le %s %.*le !", d, value, op, d, limit);
    // A huge value in the fixed form would run to hundreds of digits.
    return short_value(value, d) + " " + op + " " + short_value(limit, d) + " !";
}

// Up to four numeric parts separated by '.' or ','; missing parts are 0.
std::array<long, 4> four_parts(std::string_view text) {
    std::array<long, 4> parts{};
    size_t i = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (i < parts.size() && p < end) {
        while (p < end && (*p < '0' || *p > '9')) ++p;
        long v = 0;
        const auto res = std::from_chars(p, end, v);
        if (res.ec != std::errc()) break;
        parts[i++] = v;
        p = res.ptr;
    }
    return parts;
}

}  // namespace

std::string tool_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "tool_dlg", text);
}

std::string tool_format_number(double value, int p) {
    const int d = p < 0 ? -p : p;
    return p < 0 ? format_c("%.*le", d, value) : format_c("%.*lf", d, value);
}

NumberCheck tool_number_check(std::string_view text, int p, double old_value, double min,
                              double max) {
    NumberCheck r;
    std::string t(text.substr(0, 63));
    const std::string typed = t;
    if (t.empty()) t.push_back('0');
    for (char& c : t)
        if (c == ',') c = '.';
    if (max < min) max = min;
    if (!parse_finite(t, r.value)) {
        r.value = 0;
        r.message = short_value_text(typed) + " !";
        return r;
    }
    if (r.value < min) {
        r.message = format_compare("<", r.value, min, p);
        return r;
    }
    if (r.value > max) {
        r.message = format_compare(">", r.value, max, p);
        return r;
    }
    r.accepted = true;
    r.shown = tool_format_number(r.value, p);
    r.changed = r.shown != tool_format_number(old_value, p);
    return r;
}

namespace {

// One conversion of a double in a printf format: flags, width and precision (two digits each), an
// optional 'l' and one of "fFeEgGaA"; "*" is refused, since it would read another argument.
bool one_double_conversion(const char* format) {
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        // Width and precision of at most two digits: a field holds no more.
        const auto digits = [&p] {
            int n = 0;
            for (; *p >= '0' && *p <= '9'; ++p) ++n;
            return n <= 2;
        };
        if (!digits()) return false;
        if (*p == '.') {
            ++p;
            if (!digits()) return false;
        }
        if (*p == 'l') ++p;  // "%Lf" would read a long double
        if (!*p || !std::strchr("fFeEgGaA", *p)) return false;
        ++conversions;
    }
    return conversions == 1;
}

}  // namespace

std::string tool_format_value(const char* format, double value) {
    if (!format || !one_double_conversion(format)) return {};
    std::string text = format_c(format, value);
    if (text.size() > 63) text = format_c("%.6g", value);
    return text;
}

void tool_format_spaced(std::string& text, const char* format, double value) {
    if (!format) {
        text.clear();
        return;
    }
    const std::string formatted = format_c(format, value);
    for (char c : formatted) {
        if (c == ' ' || c == '-') text += ' ';
        text += c;
    }
}

void tool_angle_set_unit(int unit) {
    g_angle_unit = unit;
}
int tool_angle_unit() {
    return g_angle_unit;
}

double tool_angle_from_rad(double x) {
    if (g_angle_unit == 1) return x * 180.0 / std::numbers::pi;
    if (g_angle_unit == 2) return x * 200.0 / std::numbers::pi;
    return x;
}

double tool_angle_to_rad(double x) {
    if (g_angle_unit == 1) return x * std::numbers::pi / 180.0;
    if (g_angle_unit == 2) return x * std::numbers::pi / 200.0;
    return x;
}

const char* tool_angle_unit_name() {
    if (g_angle_unit == 1) return "°";
    if (g_angle_unit == 2) return "gon";
    return "rad";
}

int tool_version_check_text(const char* file, std::string_view installed_text, double version) {
    double installed = 0;
    if (installed_text.size() > 1) {
        std::string_view rest = installed_text.substr(1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        double v = 0;
        const auto res = std::from_chars(rest.data(), rest.data() + rest.size(), v);
        if (res.ec == std::errc() && std::isfinite(v)) installed = v;
    }
    if (installed > version) return 1;
    if (installed == version) return 0;
    show_box(BoxKind::error, host_get("KV-Name/").value_or(""),
             format_c("%s Version %.2f oder höher erforderlich!", file ? file : "", version));
    return -1;
}

int tool_version_check(const char* file, double version) {
    const std::string name = file ? file : "";
    if (version >= 0)
        return tool_version_check_text(file, host_get("KV-Version/" + name).value_or(""), version);
    const double n_parts = -version;
    const size_t n = n_parts > 4 ? 4 : static_cast<size_t>(n_parts);
    const std::string base = name.substr(0, name.rfind('.'));
    const auto product = four_parts(host_get("ProductVersion/" + name).value_or(""));
    const auto stored = four_parts(host_get("getp/version_" + base).value_or(""));
    bool newer = false;
    for (size_t i = 0; i < n; ++i) {
        if (product[i] != stored[i]) {
            newer = product[i] > stored[i];
            break;
        }
    }
    if (!newer) return 0;
    host_set("setp/version_" + base,
             format_c("%ld,%ld,%ld,%ld", product[0], product[1], product[2], product[3]));
    return static_cast<int>(product[0]);
}

}  // namespace rumo
