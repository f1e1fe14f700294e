// Character widths of the document's fonts and the width of RTF fragments; see rtf_metrics.h.
#include "platform/rtf/rtf_metrics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/text/cp1252.h"

namespace rumo {

namespace {

struct Advance {
    char32_t cp;
    short regular;
    short bold;
};

// Advance widths in 1/2048 em of Liberation Sans Regular and Bold (metric-compatible with Arial),
// read from the fonts' horizontal metrics; sorted by code point.
constexpr Advance kArial[] = {
    {0x0020, 569, 569},   {0x0021, 569, 682},   {0x0022, 727, 971},   {0x0023, 1139, 1139},
    {0x0024, 1139, 1139}, {0x0025, 1821, 1821}, {0x0026, 1366, 1479}, {0x0027, 391, 487},
    {0x0028, 682, 682},   {0x0029, 682, 682},   {0x002A, 797, 797},   {0x002B, 1196, 1196},
    {0x002C, 569, 569},   {0x002D, 682, 682},   {0x002E, 569, 569},   {0x002F, 569, 569},
    {0x0030, 1139, 1139}, {0x0031, 1139, 1139}, {0x0032, 1139, 1139}, {0x0033, 1139, 1139},
    {0x0034, 1139, 1139}, {0x0035, 1139, 1139}, {0x0036, 1139, 1139}, {0x0037, 1139, 1139},
    {0x0038, 1139, 1139}, {0x0039, 1139, 1139}, {0x003A, 569, 682},   {0x003B, 569, 682},
    {0x003C, 1196, 1196}, {0x003D, 1196, 1196}, {0x003E, 1196, 1196}, {0x003F, 1139, 1251},
    {0x0040, 2079, 1997}, {0x0041, 1366, 1479}, {0x0042, 1366, 1479}, {0x0043, 1479, 1479},
    {0x0044, 1479, 1479}, {0x0045, 1366, 1366}, {0x0046, 1251, 1251}, {0x0047, 1593, 1593},
    {0x0048, 1479, 1479}, {0x0049, 569, 569},   {0x004A, 1024, 1139}, {0x004B, 1366, 1479},
    {0x004C, 1139, 1251}, {0x004D, 1706, 1706}, {0x004E, 1479, 1479}, {0x004F, 1593, 1593},
    {0x0050, 1366, 1366}, {0x0051, 1593, 1593}, {0x0052, 1479, 1479}, {0x0053, 1366, 1366},
    {0x0054, 1251, 1251}, {0x0055, 1479, 1479}, {0x0056, 1366, 1366}, {0x0057, 1933, 1933},
    {0x0058, 1366, 1366}, {0x0059, 1366, 1366}, {0x005A, 1251, 1251}, {0x005B, 569, 682},
    {0x005C, 569, 569},   {0x005D, 569, 682},   {0x005E, 961, 1196},  {0x005F, 1139, 1139},
    {0x0060, 682, 682},   {0x0061, 1139, 1139}, {0x0062, 1139, 1251}, {0x0063, 1024, 1139},
    {0x0064, 1139, 1251}, {0x0065, 1139, 1139}, {0x0066, 569, 682},   {0x0067, 1139, 1251},
    {0x0068, 1139, 1251}, {0x0069, 455, 569},   {0x006A, 455, 569},   {0x006B, 1024, 1139},
    {0x006C, 455, 569},   {0x006D, 1706, 1821}, {0x006E, 1139, 1251}, {0x006F, 1139, 1251},
    {0x0070, 1139, 1251}, {0x0071, 1139, 1251}, {0x0072, 682, 797},   {0x0073, 1024, 1139},
    {0x0074, 569, 682},   {0x0075, 1139, 1251}, {0x0076, 1024, 1139}, {0x0077, 1479, 1593},
    {0x0078, 1024, 1139}, {0x0079, 1024, 1139}, {0x007A, 1024, 1024}, {0x007B, 684, 797},
    {0x007C, 532, 573},   {0x007D, 684, 797},   {0x007E, 1196, 1196}, {0x00A0, 569, 569},
    {0x00A1, 682, 682},   {0x00A2, 1139, 1139}, {0x00A3, 1139, 1139}, {0x00A4, 1139, 1139},
    {0x00A5, 1139, 1139}, {0x00A6, 532, 573},   {0x00A7, 1139, 1139}, {0x00A8, 682, 682},
    {0x00A9, 1509, 1509}, {0x00AA, 758, 758},   {0x00AB, 1139, 1139}, {0x00AC, 1196, 1196},
    {0x00AD, 682, 682},   {0x00AE, 1509, 1509}, {0x00AF, 1131, 1131}, {0x00B0, 819, 819},
    {0x00B1, 1124, 1124}, {0x00B2, 682, 682},   {0x00B3, 682, 682},   {0x00B4, 682, 682},
    {0x00B5, 1180, 1180}, {0x00B6, 1100, 1139}, {0x00B7, 569, 569},   {0x00B8, 682, 682},
    {0x00B9, 682, 682},   {0x00BA, 748, 748},   {0x00BB, 1139, 1139}, {0x00BC, 1708, 1708},
    {0x00BD, 1708, 1708}, {0x00BE, 1708, 1708}, {0x00BF, 1251, 1251}, {0x00C0, 1366, 1479},
    {0x00C1, 1366, 1479}, {0x00C2, 1366, 1479}, {0x00C3, 1366, 1479}, {0x00C4, 1366, 1479},
    {0x00C5, 1366, 1479}, {0x00C6, 2048, 2048}, {0x00C7, 1479, 1479}, {0x00C8, 1366, 1366},
    {0x00C9, 1366, 1366}, {0x00CA, 1366, 1366}, {0x00CB, 1366, 1366}, {0x00CC, 569, 569},
    {0x00CD, 569, 569},   {0x00CE, 569, 569},   {0x00CF, 569, 569},   {0x00D0, 1479, 1479},
    {0x00D1, 1479, 1479}, {0x00D2, 1593, 1593}, {0x00D3, 1593, 1593}, {0x00D4, 1593, 1593},
    {0x00D5, 1593, 1593}, {0x00D6, 1593, 1593}, {0x00D7, 1196, 1196}, {0x00D8, 1593, 1593},
    {0x00D9, 1479, 1479}, {0x00DA, 1479, 1479}, {0x00DB, 1479, 1479}, {0x00DC, 1479, 1479},
    {0x00DD, 1366, 1366}, {0x00DE, 1366, 1366}, {0x00DF, 1251, 1251}, {0x00E0, 1139, 1139},
    {0x00E1, 1139, 1139}, {0x00E2, 1139, 1139}, {0x00E3, 1139, 1139}, {0x00E4, 1139, 1139},
    {0x00E5, 1139, 1139}, {0x00E6, 1821, 1821}, {0x00E7, 1024, 1139}, {0x00E8, 1139, 1139},
    {0x00E9, 1139, 1139}, {0x00EA, 1139, 1139}, {0x00EB, 1139, 1139}, {0x00EC, 569, 569},
    {0x00ED, 569, 569},   {0x00EE, 569, 569},   {0x00EF, 569, 569},   {0x00F0, 1139, 1251},
    {0x00F1, 1139, 1251}, {0x00F2, 1139, 1251}, {0x00F3, 1139, 1251}, {0x00F4, 1139, 1251},
    {0x00F5, 1139, 1251}, {0x00F6, 1139, 1251}, {0x00F7, 1124, 1124}, {0x00F8, 1251, 1251},
    {0x00F9, 1139, 1251}, {0x00FA, 1139, 1251}, {0x00FB, 1139, 1251}, {0x00FC, 1139, 1251},
    {0x00FD, 1024, 1139}, {0x00FE, 1139, 1251}, {0x00FF, 1024, 1139}, {0x0152, 2048, 2048},
    {0x0153, 1933, 1933}, {0x0160, 1366, 1366}, {0x0161, 1024, 1139}, {0x0178, 1366, 1366},
    {0x017D, 1251, 1251}, {0x017E, 1024, 1024}, {0x0192, 1139, 1139}, {0x02C6, 682, 682},
    {0x02DC, 682, 682},   {0x0384, 682, 682},   {0x0385, 682, 952},   {0x0386, 1367, 1479},
    {0x0387, 569, 682},   {0x0388, 1606, 1747}, {0x0389, 1716, 1855}, {0x038A, 786, 970},
    {0x038C, 1586, 1689}, {0x038E, 1752, 1899}, {0x038F, 1541, 1716}, {0x0390, 455, 569},
    {0x0391, 1366, 1479}, {0x0392, 1366, 1479}, {0x0393, 1128, 1231}, {0x0394, 1368, 1472},
    {0x0395, 1366, 1366}, {0x0396, 1251, 1251}, {0x0397, 1479, 1479}, {0x0398, 1593, 1593},
    {0x0399, 569, 569},   {0x039A, 1366, 1479}, {0x039B, 1368, 1366}, {0x039C, 1706, 1706},
    {0x039D, 1479, 1479}, {0x039E, 1331, 1318}, {0x039F, 1593, 1593}, {0x03A0, 1479, 1479},
    {0x03A1, 1366, 1366}, {0x03A3, 1266, 1229}, {0x03A4, 1251, 1251}, {0x03A5, 1366, 1366},
    {0x03A6, 1634, 1681}, {0x03A7, 1366, 1366}, {0x03A8, 1711, 1657}, {0x03A9, 1531, 1642},
    {0x03AA, 569, 569},   {0x03AB, 1366, 1366}, {0x03AC, 1184, 1259}, {0x03AD, 913, 924},
    {0x03AE, 1139, 1251}, {0x03AF, 455, 569},   {0x03B0, 1120, 1192}, {0x03B1, 1184, 1259},
    {0x03B2, 1178, 1250}, {0x03B3, 1024, 1139}, {0x03B4, 1140, 1242}, {0x03B5, 913, 972},
    {0x03B6, 903, 943},   {0x03B7, 1139, 1251}, {0x03B8, 1139, 1107}, {0x03B9, 455, 569},
    {0x03BA, 1024, 1142}, {0x03BB, 1024, 1139}, {0x03BC, 1180, 1253}, {0x03BD, 1024, 1139},
    {0x03BE, 917, 912},   {0x03BF, 1139, 1251}, {0x03C0, 1413, 1568}, {0x03C1, 1165, 1267},
    {0x03C2, 987, 1065},  {0x03C3, 1264, 1401}, {0x03C4, 809, 914},   {0x03C5, 1120, 1192},
    {0x03C6, 1328, 1465}, {0x03C7, 1075, 1179}, {0x03C8, 1460, 1543}, {0x03C9, 1599, 1730},
    {0x03CA, 455, 569},   {0x03CB, 1120, 1192}, {0x03CC, 1139, 1251}, {0x03CD, 1120, 1192},
    {0x03CE, 1599, 1730}, {0x2013, 1139, 1139}, {0x2014, 2048, 2048}, {0x2018, 455, 569},
    {0x2019, 455, 569},   {0x201A, 455, 569},   {0x201C, 682, 1024},  {0x201D, 682, 1024},
    {0x201E, 682, 1024},  {0x2020, 1139, 1139}, {0x2021, 1139, 1139}, {0x2022, 717, 717},
    {0x2026, 2048, 2048}, {0x2030, 2048, 2048}, {0x2032, 384, 491},   {0x2033, 725, 981},
    {0x2039, 682, 682},   {0x203A, 682, 682},   {0x203E, 682, 682},   {0x2044, 342, 342},
    {0x20AC, 1139, 1139}, {0x2122, 2048, 2048}, {0x2126, 1573, 1573}, {0x2190, 2048, 2048},
    {0x2191, 1024, 1024}, {0x2192, 2048, 2048}, {0x2193, 1024, 1024}, {0x2194, 2048, 2048},
    {0x2202, 1012, 1012}, {0x2206, 1253, 1253}, {0x220F, 1686, 1686}, {0x2211, 1460, 1460},
    {0x2212, 1196, 1196}, {0x221A, 1124, 1124}, {0x221E, 1460, 1460}, {0x2229, 1472, 1479},
    {0x222B, 561, 561},   {0x2248, 1124, 1124}, {0x2260, 1124, 1124}, {0x2261, 1195, 1195},
    {0x2264, 1124, 1124}, {0x2265, 1124, 1124}, {0x2320, 1237, 1237}, {0x2321, 1237, 1237},
    {0x25CA, 1012, 1012}, {0x2660, 1088, 1088}, {0x2663, 1344, 1344}, {0x2665, 1216, 1216},
    {0x2666, 1045, 1045},
};

constexpr int kEm = 2048;
constexpr int kCourier = 1229;  // every character of Courier New
// Sizes and widths from a fragment stay in bounds: RTF sizes are 16-bit half points, and no line is
// measured wider than about 17 m.
constexpr int kMaxHalfPoints = 3276;
constexpr double kMaxWidth = 1e7;

// Sub- and superscripts are set smaller; two thirds is the larger of the readers' sizes.
constexpr double kScriptScale = 2.0 / 3.0;

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

struct State {
    int font = 0;
    int half_points = 24;
    bool bold = false;
    bool script = false;
    int skip = 1;  // fallback characters after "\uN"
};

// Destinations whose text is not set in the line.
bool hidden_destination(std::string_view word) {
    return word == "footnote" || word == "pict" || word == "fldinst" || word == "header" ||
           word == "footer" || word == "info" || word == "fonttbl" || word == "colortbl" ||
           word == "stylesheet";
}

// The index just past the group that opens at `open`.
size_t skip_group(std::string_view s, size_t open) {
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '{') {
            ++depth;
        } else if (s[i] == '}' && --depth == 0) {
            return i + 1;
        }
    }
    return s.size();
}

}  // namespace

int rtf_char_advance(char32_t cp, bool bold, bool fixed_pitch) {
    if (fixed_pitch) return kCourier;
    const auto* end = std::end(kArial);
    const auto* it = std::lower_bound(std::begin(kArial), end, cp,
                                      [](const Advance& a, char32_t c) { return a.cp < c; });
    if (it == end || it->cp != cp) return kEm;
    return bold ? it->bold : it->regular;
}

int rtf_fragment_width(std::string_view s, int half_points, bool bold) {
    std::vector<State> stack;
    State st;
    st.half_points = half_points;
    st.bold = bold;
    double line = 0.0;
    double widest = 0.0;
    int pending_skip = 0;
    auto add = [&](char32_t cp) {
        if (pending_skip > 0) {
            --pending_skip;
            return;
        }
        const double size = st.script ? st.half_points * kScriptScale : st.half_points;
        // twips = advance / em * points * 20, points = half points / 2
        line += rtf_char_advance(cp, st.bold, st.font == 1) * size * 10.0 / kEm;
    };
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '{') {
            const size_t j = i + 1;
            if (s.substr(j, 2) == "\\*") {
                i = skip_group(s, i);
                continue;
            }
            if (j < s.size() && s[j] == '\\') {
                size_t k = j + 1;
                while (k < s.size() && is_alpha(s[k])) ++k;
                if (hidden_destination(s.substr(j + 1, k - j - 1))) {
                    i = skip_group(s, i);
                    continue;
                }
            }
            stack.push_back(st);
            ++i;
            continue;
        }
        if (c == '}') {
            if (!stack.empty()) {
                st = stack.back();
                stack.pop_back();
            }
            ++i;
            continue;
        }
        if (c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        if (c != '\\') {
            add(static_cast<unsigned char>(c));
            ++i;
            continue;
        }
        if (i + 1 >= s.size()) break;
        const char n = s[i + 1];
        if (n == '\'') {
            int b = '?';
            if (i + 4 <= s.size()) std::from_chars(s.data() + i + 2, s.data() + i + 4, b, 16);
            add(cp1252_char(static_cast<unsigned char>(b)));
            i += 4;
            continue;
        }
        if (!is_alpha(n)) {
            if (n == '~')
                add(U' ');
            else if (n == '_')
                add(U'-');
            else if (n != '-')
                add(static_cast<unsigned char>(n));
            i += 2;
            continue;
        }
        size_t j = i + 1;
        while (j < s.size() && is_alpha(s[j])) ++j;
        const std::string_view word = s.substr(i + 1, j - i - 1);
        size_t k = j;
        if (k < s.size() && s[k] == '-') ++k;
        while (k < s.size() && is_digit(s[k])) ++k;
        const bool has_value = k > j;
        int value = 0;
        if (has_value) std::from_chars(s.data() + j, s.data() + k, value);
        i = k < s.size() && s[k] == ' ' ? k + 1 : k;
        pending_skip = 0;
        if (word == "b") {
            st.bold = !has_value || value != 0;
        } else if (word == "fs" && value > 0) {
            st.half_points = std::min(value, kMaxHalfPoints);
        } else if (word == "f") {
            st.font = value;
        } else if (word == "sub" || word == "super") {
            st.script = true;
        } else if (word == "nosupersub") {
            st.script = false;
        } else if (word == "plain") {
            const int skip = st.skip;
            st = State{};
            st.skip = skip;
        } else if (word == "line") {
            widest = std::max(widest, line);
            line = 0.0;
        } else if (word == "tab") {
            line = (std::floor(line / 720.0) + 1.0) * 720.0;  // default tab stops
        } else if (word == "uc" && value >= 0) {
            st.skip = value;
        } else if (word == "u") {
            add(static_cast<char32_t>(value < 0 ? value + 0x10000 : value));
            pending_skip = st.skip;
        }
    }
    widest = std::max(widest, line);
    return static_cast<int>(std::ceil(std::min(widest, kMaxWidth)));
}

}  // namespace rumo
