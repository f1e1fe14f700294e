#include "platform/text/cp1252.h"

#include <cstring>

namespace rumo {

namespace {

// Code points of bytes 0x80..0x9F.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int to_cp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return 0x80 + i;
    return -1;
}

size_t decode_utf8(std::string_view text, size_t i, char32_t& c) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t len = b < 0x80           ? 1
                       : (b >> 5) == 0x6  ? 2
                       : (b >> 4) == 0xE  ? 3
                       : (b >> 3) == 0x1E ? 4
                                          : 0;
    if (len == 0 || i + len > text.size()) return 0;
    c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < len; ++k) {
        const auto n = static_cast<unsigned char>(text[i + k]);
        if ((n & 0xC0) != 0x80) return 0;
        c = (c << 6) | (n & 0x3F);
    }
    if ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000)) return 0;
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
    return len;
}

}  // namespace

std::string cp1252_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) append_utf8(out, cp1252_char(b));
    return out;
}

std::string utf8_to_cp1252(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const size_t len = decode_utf8(text, i, c);
        const int byte = len == 0 ? -1 : to_cp1252(c);
        out += byte < 0 ? replacement : static_cast<char>(byte);
        i += len == 0 ? 1 : len;
    }
    return out;
}

FieldText utf8_to_field(std::string_view text, size_t size) {
    FieldText out;
    size_t i = 0;
    while (i < text.size()) {
        if (out.bytes.size() == size) {
            out.cut = true;
            break;
        }
        char32_t c = 0;
        const size_t len = decode_utf8(text, i, c);
        const int byte = len == 0 ? -1 : to_cp1252(c);
        if (byte < 0) {
            out.refused = std::string(text.substr(i, len == 0 ? 1 : len));
            break;
        }
        out.bytes += static_cast<char>(byte);
        i += len;
    }
    return out;
}

std::string cp1252_or_utf8_to_utf8(std::string_view bytes) {
    bool multi = false;
    for (size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const size_t len = decode_utf8(bytes, i, c);
        // UTF-8 only when every character is one Windows-1252 holds: a Windows-1252 "Maß°"
        // (DF B0) is valid UTF-8 too, but for a sign (U+07F0) that no title holds.
        if (len == 0 || to_cp1252(c) < 0) return cp1252_to_utf8(bytes);
        multi = multi || len > 1;
        i += len;
    }
    return multi ? std::string(bytes) : cp1252_to_utf8(bytes);
}

bool valid_utf8(std::string_view text) {
    char32_t c = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t len = decode_utf8(text, i, c);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

bool file_text_is_utf8(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF" || valid_utf8(text);
}

size_t utf8_sequence_at(std::string_view text, size_t i, char32_t& c) {
    return i < text.size() ? decode_utf8(text, i, c) : 0;
}

std::string file_text_to_utf8(std::string_view text) {
    if (!file_text_is_utf8(text)) return cp1252_to_utf8(text);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return std::string(text);
}

char32_t cp1252_char(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

int cp1252_byte(char32_t c) {
    return to_cp1252(c);
}

void set_field_text(char* field, size_t size, std::string_view text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

}  // namespace rumo
