// Text handling of the RTF writer.
#include "platform/rtf/rtf_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/rtf/rtf_document.h"
#include "platform/text/cp1252.h"

namespace rumo {

namespace {

// The Windows-1252 byte of a code point, or -1; the C1 controls, which stand for their own bytes
// there, are no text.
int to_cp1252(char32_t cp) {
    // The range check is on the code point, not the byte: U+0085 gives -1, while the euro sign
    // U+20AC still gets its byte 0x80.
    return cp >= 0x80 && cp < 0xA0 ? -1 : cp1252_byte(cp);
}

// Decodes one character at `i` and advances; a byte that begins no well-formed UTF-8 sequence is
// taken as Windows-1252.
char32_t next_char(std::string_view s, size_t& i) {
    char32_t cp = 0;
    // A length of 0 means no well-formed sequence starts here; exactly one byte is then consumed,
    // so callers that loop on `i` still move forward.
    if (const size_t len = utf8_sequence_at(s, i, cp); len != 0) {
        i += len;
        return cp;
    }
    return cp1252_char(static_cast<unsigned char>(s[i++]));
}

// The signs the Symbol font shows at its bytes 0x20..0xFE (its code chart as Unicode); 0 where it
// shows nothing.
char32_t symbol_sign(unsigned char b) {
    // Entry 0 belongs to byte 0x20, so 0x61 reads entry 0x41, the small alpha.
    static const char32_t low[95] = {
        U' ',      U'!',      U'\u2200', U'#',      U'\u2203', U'%',      U'&',      U'\u220B',
        U'(',      U')',      U'\u2217', U'+',      U',',      U'\u2212', U'.',      U'/',
        U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
        U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
        U'\u2245', U'\u0391', U'\u0392', U'\u03A7', U'\u0394', U'\u0395', U'\u03A6', U'\u0393',
        U'\u0397', U'\u0399', U'\u03D1', U'\u039A', U'\u039B', U'\u039C', U'\u039D', U'\u039F',
        U'\u03A0', U'\u0398', U'\u03A1', U'\u03A3', U'\u03A4', U'\u03A5', U'\u03C2', U'\u03A9',
        U'\u039E', U'\u03A8', U'\u0396', U'[',      U'\u2234', U']',      U'\u22A5', U'_',
        U'\u203E', U'\u03B1', U'\u03B2', U'\u03C7', U'\u03B4', U'\u03B5', U'\u03C6', U'\u03B3',
        U'\u03B7', U'\u03B9', U'\u03D5', U'\u03BA', U'\u03BB', U'\u03BC', U'\u03BD', U'\u03BF',
        U'\u03C0', U'\u03B8', U'\u03C1', U'\u03C3', U'\u03C4', U'\u03C5', U'\u03D6', U'\u03C9',
        U'\u03BE', U'\u03C8', U'\u03B6', U'{',      U'|',      U'}',      U'\u223C',
    };
    // Entry 0 belongs to byte 0xA0. The single 0, entry 80, is byte 0xF0, for which append_symbol
    // then writes nothing.
    static const char32_t high[95] = {
        U'\u20AC', U'\u03D2', U'\u2032', U'\u2264', U'\u2044', U'\u221E', U'\u0192', U'\u2663',
        U'\u2666', U'\u2665', U'\u2660', U'\u2194', U'\u2190', U'\u2191', U'\u2192', U'\u2193',
        U'\u00B0', U'\u00B1', U'\u2033', U'\u2265', U'\u00D7', U'\u221D', U'\u2202', U'\u2022',
        U'\u00F7', U'\u2260', U'\u2261', U'\u2248', U'\u2026', U'\u23D0', U'\u23AF', U'\u21B5',
        U'\u2135', U'\u2111', U'\u211C', U'\u2118', U'\u2297', U'\u2295', U'\u2205', U'\u2229',
        U'\u222A', U'\u2283', U'\u2287', U'\u2284', U'\u2282', U'\u2286', U'\u2208', U'\u2209',
        U'\u2220', U'\u2207', U'\u00AE', U'\u00A9', U'\u2122', U'\u220F', U'\u221A', U'\u22C5',
        U'\u00AC', U'\u2227', U'\u2228', U'\u21D4', U'\u21D0', U'\u21D1', U'\u21D2', U'\u21D3',
        U'\u25CA', U'\u2329', U'\u00AE', U'\u00A9', U'\u2122', U'\u2211', U'\u239B', U'\u239C',
        U'\u239D', U'\u23A1', U'\u23A2', U'\u23A3', U'\u23A7', U'\u23A8', U'\u23A9', U'\u23AA',
        0,         U'\u232A', U'\u222B', U'\u2320', U'\u23AE', U'\u2321', U'\u239E', U'\u239F',
        U'\u23A0', U'\u23A4', U'\u23A5', U'\u23A6', U'\u23AB', U'\u23AC', U'\u23AD',
    };
    // Bytes 0x00..0x1F, 0x7F..0x9F and 0xFF lie outside both tables and fall through to 0.
    if (b >= 0x20 && b <= 0x7E) return low[b - 0x20];
    if (b >= 0xA0 && b <= 0xFE) return high[b - 0xA0];
    return 0;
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

// A sign of the Symbol font as its Unicode character, with the Symbol byte as the fallback of
// readers without Unicode. Readers differ in what they make of Symbol bytes: some show the sign,
// some a private-use code that shows nothing without a Symbol font.
void append_symbol(std::string& out, unsigned char b) {
    const char32_t cp = symbol_sign(b);
    if (cp == 0) return;
    // Signs that are the same in ASCII, such as digits, are written as they are. Braces need their
    // backslash or they would open or close a group; the byte 0x5C stands for another sign and
    // does not come this way.
    if (cp < 0x80 && cp == b) {
        if (b == '{' || b == '}') out += '\\';
        out += static_cast<char>(b);
        return;
    }
    out += "\\u";
    out += std::to_string(static_cast<int>(cp));
    append_hex_byte(out, b);
}

void append_char(std::string& out, char32_t cp) {
    if (cp == '\n') {
        // The blank ends the control word; without it a following letter would become part of the
        // word.
        out += "\\line ";
    } else if (cp == '\t') {
        out += "\\tab ";
    } else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
        // control characters carry nothing a reader should see
    } else if (cp < 0x80) {
        // Backslash and braces are handled by rtf_encode_fragment before it gets here, so plain
        // ASCII needs no escape.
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
    // Whole words are compared, so "\pard" is caught while words that merely begin alike pass.
    // "\par" is not listed because the encoder turns it into "\line" before asking here.
    for (std::string_view w :
         {"cell",    "row",     "trowd",   "pard",    "sect",    "sectd",   "nestcell",
          "nestrow", "bin",     "page",    "column",  "rtf",     "header",  "footer",
          "headerl", "headerr", "headerf", "footerl", "footerr", "footerf", "info"})
        if (word == w) return true;
    return false;
}

}  // namespace

// One pass over the bytes in which each branch moves `i` on: control words, hex bytes, control
// symbols and braces are consumed as units, and what is left is read as characters. The two stacks
// grow and shrink together, with one base entry below the open groups, so a font set inside braces
// ends with them.
std::string rtf_encode_fragment(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 16);
    // Whether the Symbol font (font 2) is current, per open group; its bytes are written as the
    // signs they stand for. A blank in it goes into a group of the text font current before
    // (`text_font`): readers without a Symbol font show a Symbol blank as a private-use sign.
    std::vector<bool> symbol = {false};
    std::vector<std::string> text_font = {"0"};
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
                // A minus belongs to the word only when a digit follows: "\li-70" keeps its
                // number, while in "\b-x" the hyphen is text.
                if (k < s.size() && s[k] == '-' && k + 1 < s.size() && is_digit(s[k + 1])) ++k;
                while (k < s.size() && is_digit(s[k])) ++k;
                // One blank after a control word is part of the word and not text; a second blank
                // would be printed.
                const bool delimiter = k < s.size() && s[k] == ' ';
                if (word == "par" || word == "line") {
                    out += "\\line ";
                } else if (!is_structural(word)) {
                    if (word == "f" || word == "plain") {
                        const std::string_view number = s.substr(j, k - j);
                        // "\f2" switches Symbol on but leaves `text_font` alone, so after "\f1
                        // a\f2 b c" the blank between b and c is written as "{\f1  }": the first
                        // blank ends the word, the second is the text.
                        symbol.back() = number == "2";
                        if (word == "plain")
                            text_font.back() = "0";
                        else if (!symbol.back() && !number.empty())
                            text_font.back() = number;
                    }
                    out.append(s.substr(i, k - i));
                    if (delimiter) out += ' ';
                }
                // A dropped word takes its number and its blank with it, so "\sect b" leaves just
                // "b".
                i = delimiter ? k + 1 : k;
                continue;
            }
            if (n == '\'') {
                // All four bytes of "\'hh" must be there. Otherwise the backslash and quote are
                // dropped, and what follows is read as ordinary text.
                if (i + 4 <= s.size() && is_hex(s[i + 2]) && is_hex(s[i + 3])) {
                    if (symbol.back()) {
                        int b = 0;
                        // Both digits were checked above, so the conversion cannot fail and `b`
                        // lies within 0..255.
                        std::from_chars(s.data() + i + 2, s.data() + i + 4, b, 16);
                        if (b == ' ')
                            out += "{\\f" + text_font.back() + "  }";
                        else
                            append_symbol(out, static_cast<unsigned char>(b));
                    } else {
                        out.append(s.substr(i, 4));
                    }
                    i += 4;
                } else {
                    i += 2;
                }
                continue;
            }
            // Control symbols are copied as a pair. Taking both characters at once keeps an
            // escaped brace from being counted as the start or end of a group.
            if (static_cast<unsigned char>(n) < 0x80 && n >= 0x20) {
                out += '\\';
                out += n;
                i += 2;
                continue;
            }
            // The character after it stays in place and is read in the next round.
            ++i;  // a backslash before a non-ASCII or control character stands for nothing
            continue;
        }
        if (c == '{') {
            // A new group starts with the font state of the one around it.
            symbol.push_back(symbol.back());
            text_font.push_back(text_font.back());
            out += c;
            ++i;
            continue;
        }
        if (c == '}') {
            // The base entry has to stay, since back() is called on both stacks throughout; a "}"
            // that would remove it has no open group and is dropped.
            if (symbol.size() > 1) {
                symbol.pop_back();
                text_font.pop_back();
                out += c;
            }
            ++i;
            continue;
        }
        const char32_t cp = next_char(s, i);
        if (symbol.back() && cp == ' ') {
            // Tab and line break have bytes below 0x20 and go to append_char even in Symbol, as do
            // characters Windows-1252 lacks, which are written as Unicode.
            out += "{\\f" + text_font.back() + "  }";
        } else if (const int b = to_cp1252(cp); symbol.back() && b >= 0x20) {
            append_symbol(out, static_cast<unsigned char>(b));
        } else {
            append_char(out, cp);
        }
    }
    // Entries above the base are groups still open: "{\b x" gets one closing brace.
    out.append(symbol.size() - 1, '}');
    return out;
}

std::string rtf_format_number(std::string_view format, double value) {
    size_t at = 0;
    // Finds the first complete mark. An "@" without a digit behind it, directly or after an "e",
    // is ordinary text and the search goes on. Leaving the loop by the break guarantees that the
    // digit read below exists.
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
    // The count is a single digit, 0 to 9: in "@12" the 1 is the number of decimals and the 2
    // stays as text.
    const int decimals = format[d] - '0';

    // The largest double has 309 digits before the point; with sign, point and nine decimals it
    // still fits.
    char buf[400];
    // to_chars ignores the locale, so the decimal sign is a point. With "@e2", 1234.5 becomes
    // "1.23e+03".
    auto res = std::to_chars(buf, buf + sizeof buf, value,
                             exponent ? std::chars_format::scientific : std::chars_format::fixed,
                             decimals);
    std::string number = res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("?");
    // A value that rounds to zero loses its minus: -0.004 with "@2" would read "-0.00" and becomes
    // "0.00". The loop stops at "e" because the exponent's digits say nothing about the value
    // being zero.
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
        // Both characters are copied together, so in "\\f1" the second backslash is not mistaken
        // for the start of a font word.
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
        // Words without a number stay as they are, and so do negative ones, as the minus is no
        // digit and is copied as the next character. The limit of six digits keeps the conversion
        // within an int.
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
            // Colour 0 is the automatic one and is not shifted. Ours start at 1, hence the - 1:
            // with a base of 18, "\cf6" becomes "\cf23".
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
        // The character after a backslash is skipped, so escaped braces do not change the depth. A
        // group that is never closed gives npos, just like a missing one.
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
        // Starting at -1 makes the base 0 for a table without numbered fonts.
        int highest = -1;
        // The search also hits words such as "\fswiss" and "\fcharset0"; no number follows the
        // "\f" there, so from_chars fails and they are passed over.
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
        // Inserted before the table's closing brace. If 4 was the highest number, our "\f0" is
        // entered as "\f5"; the colour base 1 changes nothing.
        head.insert(close, rtf_remap_tables(our_fonts, t.font_base, 1));
    } else {
        // Without a font table ours goes before the first brace or line end after the opening
        // brace, behind the leading header words. The minimum covers a text that has neither. The
        // font base stays 0, as our numbers need no shift.
        const size_t after = std::min(head.size(), head.find_first_of("{\n", 1));
        head.insert(after, "{\\fonttbl" + std::string(our_fonts) + "}");
    }
    // Colours: ours after the entries there are.
    if (auto [open, close] = group_extent(head, "{\\colortbl"); open != std::string::npos) {
        // Each colour entry ends with a semicolon, so their count is the next free number. A table
        // ";\red0\green0\blue0;" has two, and our colour 1 becomes 2, provided our leading empty
        // entry is removed before the insertion.
        int entries = 0;
        for (size_t i = open; i < close; ++i)
            if (head[i] == ';') ++entries;
        t.colour_base = entries;
        std::string colours(our_colours);
        if (colours.starts_with(";")) colours.erase(0, 1);  // our automatic colour is theirs too
        head.insert(close, colours);
    } else {
        // Searched anew because the font insertion above moved the positions. Our table is added
        // whole, with its automatic entry, so the base 1 leaves our numbers as they are.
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
    // Eight signature bytes, four of chunk length, four of chunk type, then width and height of
    // four bytes each: the reads below go up to index 23.
    if (png.size() < 24) return std::nullopt;
    for (int k = 0; k < 8; ++k)
        if (png[static_cast<size_t>(k)] != sig[k]) return std::nullopt;
    if (png[12] != 'I' || png[13] != 'H' || png[14] != 'D' || png[15] != 'R') return std::nullopt;
    auto be32 = [&](size_t p) {
        // The bytes are widened to unsigned 32 bits before shifting; as an int, a first byte of
        // 0x80 or more would overflow.
        return (std::uint32_t(png[p]) << 24) | (std::uint32_t(png[p + 1]) << 16) |
               (std::uint32_t(png[p + 2]) << 8) | std::uint32_t(png[p + 3]);
    };
    PngSize size{be32(16), be32(20)};
    // PNG allows sizes from 1 to 2^31 - 1. Nothing behind the header is looked at, so a size does
    // not prove that the picture is complete.
    if (size.width == 0 || size.height == 0 || size.width > 0x7FFFFFFF || size.height > 0x7FFFFFFF)
        return std::nullopt;
    return size;
}

std::string rtf_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters below, which would drop every non-ASCII letter. They pass through unchanged,
        // so the result is not yet 7-bit and still has to go through rtf_encode_fragment.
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
    // Converted before escaping, because rtf_escape passes high bytes on and the encoder expects
    // UTF-8.
    return rtf_escape(cp1252_to_utf8(field_text(field, size)));
}

std::string rtf_option_block(std::initializer_list<std::string_view> options) {
    std::string out;
    for (std::string_view o : options) {
        out.append(o);
        out += '\0';
    }
    // The extra NUL is the empty option at which parse_rtf_options stops: "toc" and "ebl" give
    // "toc\0ebl\0\0". An empty option within the list would therefore hide those after it.
    out += '\0';
    return out;
}

}  // namespace rumo
