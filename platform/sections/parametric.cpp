// Parametric section names and their shapes.
#include "platform/sections/parametric.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "platform/sections/shapes.h"

namespace rumo {

std::optional<std::vector<double>> parametric_numbers(std::string_view rest) {
    std::vector<double> out;
    size_t i = 0;
    while (i < rest.size()) {
        size_t j = rest.find_first_of(" /*xXm", i);
        if (j == std::string_view::npos) j = rest.size();
        std::string_view token = rest.substr(i, j - i);
        if (!token.empty()) {
            double v = 0;
            auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
            if (ec != std::errc() || end != token.data() + token.size() || !(v >= 0) || v > 1e6) {
                return std::nullopt;
            }
            out.push_back(v);
        }
        i = j + 1;
    }
    return out;
}

std::optional<SectionObject> parametric_shape(std::string_view prefix, std::string_view rest) {
    auto numbers = parametric_numbers(rest);
    if (!numbers) return std::nullopt;
    const std::vector<double>& n = *numbers;
    auto count = [&](size_t k) { return n.size() == k; };
    auto positive = [&](std::initializer_list<double> values) {
        return std::all_of(values.begin(), values.end(), [](double v) { return v > 0; });
    };
    // A wall must leave room inside the outline.
    auto wall_fits = [](double t, double smaller) { return t == 0 || 2 * t < smaller; };

    if (prefix == "MSHq" || prefix == "MSHr") {
        bool square = prefix == "MSHq";
        if (!count(square ? 2 : 3)) return std::nullopt;
        double h = n[0], b = square ? n[0] : n[1], t = n.back();
        if (!positive({h, b}) || !wall_fits(t, std::min(h, b))) return std::nullopt;
        if (t == 0) return make_solid_rectangle(b / 10, h / 10);
        double r = h <= 100 ? t : h <= 140 ? 1.4 * t : 2 * t;
        return make_hollow_rectangle(h / 10, b / 10, t / 10, r / 10, (r - t) / 10);
    }
    if (prefix == "B1/B2=" || prefix == "Bl." || prefix == "B1/B2/t=") {
        bool walled = prefix == "B1/B2/t=";
        if (!count(walled ? 3 : 2)) return std::nullopt;
        double b = n[0], h = n[1], t = walled ? n[2] : 0;
        if (!positive({b, h}) || !wall_fits(t, std::min(b, h))) return std::nullopt;
        if (t == 0) return make_solid_rectangle(b / 10, h / 10);
        return make_hollow_rectangle(h / 10, b / 10, t / 10, 0, 0);
    }
    if (prefix == "Rohr" || prefix == "RR" || prefix == "D/t=" || prefix == "D=" ||
        prefix == "D1/D2=" || prefix == "D1/D2/t=") {
        double d1, d2, t;
        if (prefix == "D=") {
            if (!count(1)) return std::nullopt;
            d1 = d2 = n[0], t = 0;
        } else if (prefix == "D1/D2=") {
            if (!count(2)) return std::nullopt;
            d1 = n[0], d2 = n[1], t = 0;
        } else if (prefix == "D1/D2/t=") {
            if (!count(3)) return std::nullopt;
            d1 = n[0], d2 = n[1], t = n[2];
        } else {
            if (!count(2)) return std::nullopt;
            d1 = d2 = n[0], t = n[1];
        }
        if (!positive({d1, d2}) || !wall_fits(t, std::min(d1, d2))) return std::nullopt;
        return make_ellipse(d1 / 10, d2 / 10, t / 10);
    }
    if (prefix == "BT") {
        if (!count(6)) return std::nullopt;
        double b1 = n[0], t1 = n[1], b2 = n[2], t2 = n[3], h = n[4], s = n[5];
        if (!positive({b1, t1, b2, t2, h, s}) || t1 + t2 >= h) return std::nullopt;
        return make_welded_i(b1 / 10, t1 / 10, b2 / 10, t2 / 10, h / 10, s / 10);
    }
    return std::nullopt;
}

std::span<const ParametricForm> parametric_forms() {
    static const std::vector<ParametricForm> forms = {
        {"MSHr", "Rechteckhohlprofil", {"h", "b", "t"}},
        {"MSHq", "Quadrathohlprofil", {"a", "t"}},
        {"B1/B2=", "Rechteck", {"b", "h"}},
        {"B1/B2/t=", "Hohlkasten", {"b", "h", "t"}},
        {"Rohr", "Rohr", {"D", "t"}},
        {"D=", "Kreis", {"D"}},
        {"D1/D2=", "Ellipse", {"D1", "D2"}},
        {"D1/D2/t=", "Ellipsenrohr", {"D1", "D2", "t"}},
        {"BT", "Geschweißter I-Querschnitt", {"b1", "t1", "b2", "t2", "h", "s"}},
    };
    return forms;
}

std::string parametric_name(std::string_view prefix, std::span<const double> numbers) {
    std::string name(prefix);
    name += ' ';
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) name += 'x';
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, numbers[i]);
        if (ec == std::errc()) name.append(buf, end);
    }
    return name;
}

}  // namespace rumo
