// Reading the standard profile tables.
#include "platform/sections_db/profile_table.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace rumo {

namespace {

constexpr std::array<ProfileSeries, 14> kSeries{{
    {"I", ProfileShape::i_tapered},
    {"IPE", ProfileShape::i_parallel},
    {"IPEo", ProfileShape::i_parallel},
    {"IPEv", ProfileShape::i_parallel},
    {"HEA", ProfileShape::i_parallel},
    {"HEB", ProfileShape::i_parallel},
    {"HEM", ProfileShape::i_parallel},
    {"HEAA", ProfileShape::i_parallel},
    {"IPEa", ProfileShape::i_parallel},
    {"HP", ProfileShape::i_parallel},
    {"U", ProfileShape::channel},
    {"T", ProfileShape::tee},
    {"LG", ProfileShape::angle},
    {"LU", ProfileShape::angle},
}};

constexpr std::string_view kHeader = "name,h,b,tw,tf,r1,r2,A,Iy,Iz,It,Iw,Iu,Iv,tana";
constexpr std::string_view kShortHeader = "name,h,b,tw,tf,r1,r2,A,Iy";
constexpr size_t kFields = 15;
constexpr size_t kShortFields = 9;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool parse_number(std::string_view s, double& out) {
    s = trim(s);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

std::span<const ProfileSeries> profile_series() {
    return kSeries;
}

bool parse_profile_table(std::string_view text, std::string_view source,
                         std::vector<ProfileRow>& rows, std::string& error) {
    rows.clear();
    std::vector<ProfileRow> out;
    size_t line_no = 0;
    bool header_seen = false;
    size_t fields = kFields;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++line_no;
        if (line.empty()) continue;
        auto fail = [&](std::string_view what) {
            error = std::string(source) + ", line " + std::to_string(line_no) + ": " +
                    std::string(what);
            return false;
        };
        if (!header_seen) {
            if (line != kHeader && line != kShortHeader)
                return fail("header expected: " + std::string(kHeader));
            fields = line == kHeader ? kFields : kShortFields;
            header_seen = true;
            continue;
        }
        std::array<std::string_view, kFields> f;
        size_t n = 0;
        while (true) {
            size_t comma = line.find(',');
            if (n == fields) return fail("too many fields");
            f[n++] = trim(line.substr(0, comma));
            if (comma == std::string_view::npos) break;
            line = line.substr(comma + 1);
        }
        if (n != fields) return fail(std::to_string(fields) + " fields expected");
        if (f[0].empty()) return fail("profile name missing");
        ProfileRow row;
        row.name = std::string(f[0]);
        double* values[] = {&row.h, &row.b, &row.tw, &row.tf, &row.r1, &row.r2, &row.area, &row.iy};
        for (size_t i = 0; i < 8; ++i) {
            if (!parse_number(f[i + 1], *values[i])) {
                return fail("not a number: \"" + std::string(f[i + 1]) + "\"");
            }
        }
        if (!(row.h > 0 && row.b > 0 && row.tw > 0 && row.tf > 0 && row.area > 0 && row.iy > 0 &&
              row.r1 >= 0 && row.r2 >= 0)) {
            return fail("dimensions and check values must be positive");
        }
        if (2 * row.tf >= row.h || row.tw >= row.b) return fail("thicknesses too large");
        std::optional<double>* optional[] = {&row.iz, &row.it, &row.iw,
                                             &row.iu, &row.iv, &row.tan_alpha};
        for (size_t i = kShortFields; i < n; ++i) {
            if (f[i].empty()) continue;
            double v = 0;
            if (!parse_number(f[i], v)) return fail("not a number: \"" + std::string(f[i]) + "\"");
            if (!(v > 0)) return fail("dimensions and check values must be positive");
            *optional[i - kShortFields] = v;
        }
        if (row.iu.has_value() != row.iv.has_value()) return fail("Iu and Iv go together");
        out.push_back(std::move(row));
    }
    if (!header_seen) {
        error = std::string(source) + ": empty table";
        return false;
    }
    rows = std::move(out);
    return true;
}

bool read_profile_table(const std::string& path, std::vector<ProfileRow>& rows,
                        std::string& error) {
    rows.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) {
        error = path + ": read error";
        return false;
    }
    return parse_profile_table(buf.str(), path, rows, error);
}

}  // namespace rumo
