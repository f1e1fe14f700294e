// Text handling of the RTF writer.
#include "platform/rtf/rtf_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/rtf/rtf_document.h"
#include "platform/text/cp1252.h"

namespace rumo {

namespace {

// Code points of the Windows-1252 bytes 0x80..0x9F, taken from the project's conversion.
const std::array<char32_t, 32>& high_table() {
    static const std::array<char32_t, 32> table = [] {
        std::array<char32_t, 32> t{};
        for (int b = 0; b < 32; ++b) {
            const std::string u = cp1252_to_utf8(std::string(1, static_cast<char>(0x80 + b)));
            char32_t cp = 0;
            if (u.size() == 2) cp = (char32_t(u[0] & 0x1F) << 6) | char32_t(u[1] & 0x3F);
            if (u.size() == 3)
                cp = (char32_t(u[0] & 0x0F) << 12) | (char32_t(u[1] & 0x3F) << 6) |
                     char32_t(u[2] & 0x3F);
            t[static_cast<size_t>(b)] = cp;
        }
        return t;
    }();
    return table;
}

char32_t from_cp1252(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? high_table()[b - 0x80] : b;
}

// The Windows-1252 byte of a code point, or -1.
int to_cp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    const auto& t = high_table();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == cp && (cp < 0x80 || cp > 0x9F)) return static_cast<int>(0x80 + i);
    return -1;
}

// Decodes one character at `i` and advances; malformed UTF-8 gives the byte as Windows-1252.
char32_t next_char(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    size_t len = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
    if (len != 0 && i + len <= s.size()) {
        char32_t cp = b0 & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        bool ok = true;
        for (size_t k = 1; k < len && ok; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (ok && !overlong && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            i += len;
            return cp;
        }
    }
    ++i;
    return from_cp1252(b0);
}

void append_hex_byte(std::string& out, int b) {
    static const char* digits = "0123456789abcdef";
    out += "\\'";
    out += digits[(b >> 4) & 0xF];
    out += digits[b & 0xF];
}

void append_unicode_unit(std::string& out, unsigned unit) {
    out += "\\u";
    out +=
        std::to_string(unit >= 0x8000 ? static_cast<int>(unit) - 0x10000 : static_cast<int>(unit));
    out += '?';
}

void append_char(std::string& out, char32_t cp) {
    if (cp == '\n') {
        out += "\\line ";
    } else if (cp == '\t') {
        out += "\\tab ";
    } else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
        // control characters carry nothing a reader should see
    } else if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (const int b = to_cp1252(cp); b >= 0) {
        append_hex_byte(out, b);
    } else if (cp <= 0xFFFF) {
        append_unicode_unit(out, static_cast<unsigned>(cp));
    } else {
        const char32_t v = cp - 0x10000;
        append_unicode_unit(out, static_cast<unsigned>(0xD800 + (v >> 10)));
        append_unicode_unit(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
    }
}

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Words that would end the writer's paragraph, cell, row or section, or read raw bytes.
bool is_structural(std::string_view word) {
    for (std::string_view w :
         {"cell",    "row",     "trowd",   "pard",    "sect",    "sectd",   "nestcell",
          "nestrow", "bin",     "page",    "column",  "rtf",     "header",  "footer",
          "headerl", "headerr", "headerf", "footerl", "footerr", "footerf", "info"})
        if (word == w) return true;
    return false;
}

}  // namespace

std::string rtf_encode_fragment(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 16);
    int depth = 0;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\\') {
            if (i + 1 >= s.size()) break;  // a lone backslash at the end
            const char n = s[i + 1];
            if (is_alpha(n)) {
                size_t j = i + 1;
                while (j < s.size() && is_alpha(s[j])) ++j;
                const std::string_view word = s.substr(i + 1, j - i - 1);
                size_t k = j;
                if (k < s.size() && s[k] == '-' && k + 1 < s.size() && is_digit(s[k + 1])) ++k;
                while (k < s.size() && is_digit(s[k])) ++k;
                const bool delimiter = k < s.size() && s[k] == ' ';
                if (word == "par" || word == "line") {
                    out += "\\line ";
                } else if (!is_structural(word)) {
                    out.append(s.substr(i, k - i));
                    if (delimiter) out += ' ';
                }
                i = delimiter ? k + 1 : k;
                continue;
            }
            if (n == '\'') {
                if (i + 4 <= s.size() && is_hex(s[i + 2]) && is_hex(s[i + 3])) {
                    out.append(s.substr(i, 4));
                    i += 4;
                } else {
                    i += 2;
                }
                continue;
            }
            if (static_cast<unsigned char>(n) < 0x80 && n >= 0x20) {
                out += '\\';
                out += n;
                i += 2;
                continue;
            }
            ++i;  // a backslash before a non-ASCII or control character stands for nothing
            continue;
        }
        if (c == '{') {
            ++depth;
            out += c;
            ++i;
            continue;
        }
        if (c == '}') {
            if (depth > 0) {
                --depth;
                out += c;
            }
            ++i;
            continue;
        }
        append_char(out, next_char(s, i));
    }
    out.append(static_cast<size_t>(depth), '}');
    return out;
}

std::string rtf_format_number(std::string_view format, double value) {
    size_t at = 0;
    while ((at = format.find('@', at)) != std::string_view::npos) {
        size_t d = at + 1;
        if (d < format.size() && format[d] == 'e') ++d;
        if (d < format.size() && is_digit(format[d])) break;
        ++at;
    }
    if (at == std::string_view::npos) return std::string(format);
    size_t d = at + 1;
    const bool exponent = format[d] == 'e';
    if (exponent) ++d;
    const int decimals = format[d] - '0';

    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value,
                             exponent ? std::chars_format::scientific : std::chars_format::fixed,
                             decimals);
    std::string number = res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("?");
    if (!number.empty() && number[0] == '-' && std::isfinite(value)) {
        bool zero = true;
        for (size_t k = 1; k < number.size() && number[k] != 'e'; ++k)
            if (number[k] != '0' && number[k] != '.') zero = false;
        if (zero) number.erase(0, 1);
    }
    std::string out(format.substr(0, at));
    out += number;
    out.append(format.substr(d + 1));
    return out;
}

std::string rtf_remap_tables(std::string_view rtf, int font_base, int colour_base) {
    std::string out;
    out.reserve(rtf.size() + 64);
    size_t i = 0;
    while (i < rtf.size()) {
        if (rtf[i] != '\\' || i + 1 >= rtf.size()) {
            out += rtf[i++];
            continue;
        }
        if (!is_alpha(rtf[i + 1])) {  // control symbol, "\\" among them
            out.append(rtf.substr(i, 2));
            i += 2;
            continue;
        }
        size_t j = i + 1;
        while (j < rtf.size() && is_alpha(rtf[j])) ++j;
        const std::string_view word = rtf.substr(i + 1, j - i - 1);
        size_t k = j;
        while (k < rtf.size() && is_digit(rtf[k])) ++k;
        if (k == j || k - j > 6) {
            out.append(rtf.substr(i, k - i));
            i = k;
            continue;
        }
        int n = 0;
        std::from_chars(rtf.data() + j, rtf.data() + k, n);
        out += '\\';
        out.append(word);
        if (word == "f") {
            n += font_base;
        } else if ((word == "cf" || word == "cb" || word == "clcbpat" || word == "chcbpat" ||
                    word == "highlight" || word == "brdrcf") &&
                   n > 0) {
            n += colour_base - 1;
        }
        out += std::to_string(n);
        i = k;
    }
    return out;
}

namespace {

// The extent [open, close] of the group that starts with `word` ("{\\fonttbl"), or npos.
std::pair<size_t, size_t> group_extent(std::string_view doc, std::string_view word) {
    const size_t open = doc.find(word);
    if (open == std::string_view::npos) return {std::string_view::npos, std::string_view::npos};
    int depth = 0;
    for (size_t i = open; i < doc.size(); ++i) {
        if (doc[i] == '\\') {
            ++i;
            continue;
        }
        if (doc[i] == '{') ++depth;
        if (doc[i] == '}' && --depth == 0) return {open, i};
    }
    return {std::string_view::npos, std::string_view::npos};
}

}  // namespace

ForeignTables rtf_adopt_tables(std::string_view doc, std::string_view our_fonts,
                               std::string_view our_colours) {
    ForeignTables t;
    std::string head(doc);
    // Fonts: ours after the highest number in use.
    if (auto [open, close] = group_extent(head, "{\\fonttbl"); open != std::string::npos) {
        int highest = -1;
        for (size_t at = head.find("\\f", open); at != std::string::npos && at < close;
             at = head.find("\\f", at + 2)) {
            size_t k = at + 2;
            int n = 0;
            auto res = std::from_chars(head.data() + k, head.data() + close, n);
            // RTF numbers are 16-bit words; a larger one is no font of a readable document.
            if (res.ec == std::errc() && res.ptr != head.data() + k && n <= 32767)
                highest = std::max(highest, n);
        }
        t.font_base = highest + 1;
        head.insert(close, rtf_remap_tables(our_fonts, t.font_base, 1));
    } else {
        const size_t after = std::min(head.size(), head.find_first_of("{\n", 1));
        head.insert(after, "{\\fonttbl" + std::string(our_fonts) + "}");
    }
    // Colours: ours after the entries there are.
    if (auto [open, close] = group_extent(head, "{\\colortbl"); open != std::string::npos) {
        int entries = 0;
        for (size_t i = open; i < close; ++i)
            if (head[i] == ';') ++entries;
        t.colour_base = entries;
        std::string colours(our_colours);
        if (colours.starts_with(";")) colours.erase(0, 1);  // our automatic colour is theirs too
        head.insert(close, colours);
    } else {
        const auto [fopen, fclose] = group_extent(head, "{\\fonttbl");
        head.insert(fclose == std::string::npos ? head.size() : fclose + 1,
                    "{\\colortbl" + std::string(our_colours) + "}");
        t.colour_base = 1;
    }
    t.head = std::move(head);
    return t;
}

std::optional<PngSize> png_size(const std::vector<unsigned char>& png) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (png.size() < 24) return std::nullopt;
    for (int k = 0; k < 8; ++k)
        if (png[static_cast<size_t>(k)] != sig[k]) return std::nullopt;
    if (png[12] != 'I' || png[13] != 'H' || png[14] != 'D' || png[15] != 'R') return std::nullopt;
    auto be32 = [&](size_t p) {
        return (std::uint32_t(png[p]) << 24) | (std::uint32_t(png[p + 1]) << 16) |
               (std::uint32_t(png[p + 2]) << 8) | std::uint32_t(png[p + 3]);
    };
    PngSize size{be32(16), be32(20)};
    if (size.width == 0 || size.height == 0 || size.width > 0x7FFFFFFF || size.height > 0x7FFFFFFF)
        return std::nullopt;
    return size;
}

std::string rtf_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            // control characters of a name show nothing
        } else {
            out += c;
        }
    }
    return out;
}

std::string rtf_escape_field(const char* field, std::size_t size) {
    return rtf_escape(cp1252_to_utf8(field_text(field, size)));
}

std::string rtf_option_block(std::initializer_list<std::string_view> options) {
    std::string out;
    for (std::string_view o : options) {
        out.append(o);
        out += '\0';
    }
    out += '\0';
    return out;
}

}  // namespace rumo
