#include "drawing/dim_styles.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "drawing/draw_messages.h"
#include "drawing/draw_paths.h"
#include "drawing/draw_settings.h"
#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "platform/host/sinks.h"
#include "platform/text/c_format.h"

namespace rumo {

std::vector<CDimStyle> g_dimStyles;

namespace {

constexpr size_t kLineMax = 511;

void parse_text(const std::string& field, std::string& out) {
    char word[128];
    if (std::sscanf(field.c_str(), "%127s", word) == 1) out = word;
}

void parse_int(const std::string& field, int& out) {
    int v = 0;
    if (std::sscanf(field.c_str(), "%d", &v) == 1) out = v;
}

void parse_double(const std::string& field, double& out) {
    double v = 0;
    if (std::sscanf(field.c_str(), "%lf", &v) == 1) out = v;
}

}  // namespace

bool CDimStyle::Read(std::string_view line) {
    if (line.empty()) return false;
    const CLocaleScope c_numbers;
    int fields = 0;
    std::string field;
    // A field counts only when a tab or the line end closes it.
    const auto take = [&](int k) {
        switch (k) {
            case 0:
                parse_text(field, name);
                break;
            case 1:
                parse_int(field, int1);
                break;
            case 2:
                parse_int(field, int2);
                break;
            case 3:
                parse_int(field, int3);
                break;
            case 4:
                parse_double(field, double4);
                break;
            case 5:
                parse_text(field, text5);
                break;
            case 6:
                parse_text(field, text6);
                break;
            case 7:
                parse_double(field, double7);
                break;
            case 8:
                parse_int(field, int8);
                break;
            case 9:
                parse_int(field, int9);
                break;
            case 10:
                parse_int(field, int10);
                break;
            case 11:
                parse_text(field, text11);
                break;
            case 12:
                parse_text(field, text12);
                break;
            case 13:
                parse_double(field, scaleBase);
                break;
            case 14:
                parse_int(field, int14);
                break;
            case 15:
                parse_double(field, double15);
                break;
            default:
                break;
        }
    };
    for (const char c : line) {
        if (c == '\t' || c == '\n') {
            take(fields++);
            field.clear();
        } else {
            field += c;
        }
    }
    return fields >= 14;
}

namespace {

// A text field as the reader takes it again: its first word, at most 127 bytes.
std::string reader_word(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string::npos) return text;
    const size_t end = text.find_first_of(" \t\n\v\f\r", start);
    return text.substr(
        start, std::min<size_t>(end == std::string::npos ? text.size() - start : end - start, 127));
}

}  // namespace

std::string CDimStyle::Write() const {
    const auto line_of = [this](const std::string& n, const std::string& t5, const std::string& t6,
                                const std::string& t11, const std::string& t12) {
        std::string line = format_c("%s \t%d \t%d \t%d \t%g \t%s \t", n.c_str(), int1, int2, int3,
                                    double4, t5.c_str());
        line += format_c("%s \t%g \t%d \t%d \t%d \t%s \t", t6.c_str(), double7, int8, int9, int10,
                         t11.c_str());
        line += format_c("%s \t%g \t%d \t%g\r\n", t12.c_str(), scaleBase, int14, double15);
        return line;
    };
    const std::string line = line_of(name, text5, text6, text11, text12);
    if (line.size() <= kLineMax) return line;
    // A line the reader would take in pieces would come back as no style. The words are written
    // as the reader takes them, and the texts no one uses (fields 5, 6 and 11) lose bytes from
    // their ends, the longest first, until the line with its CR LF fits; the text style the DXF
    // takes (field 12) only once they are down to a byte each. The name and every number stay.
    // Even with the longest numbers, a name and a text style of 127 bytes each leave 96 bytes to
    // the three unused texts, so the text style is written whole.
    std::string words[5] = {reader_word(name), reader_word(text5), reader_word(text6),
                            reader_word(text11), reader_word(text12)};
    std::string* const unused_end = &words[4];
    size_t length = line_of(words[0], words[1], words[2], words[3], words[4]).size();
    while (length > kLineMax) {
        std::string* cut = &words[1];
        for (std::string* w = &words[2]; w != unused_end; ++w)
            if (w->size() > cut->size()) cut = w;
        if (cut->size() <= 1) cut = &words[4];
        if (cut->size() <= 1) break;
        cut->pop_back();
        --length;
    }
    return line_of(words[0], words[1], words[2], words[3], words[4]);
}

std::vector<CDimStyle> ParseDimStyles(std::string_view bytes) {
    std::vector<CDimStyle> styles;
    size_t at = 0;
    while (at < bytes.size()) {
        // One piece as a line reader of 512 bytes gives it: up to the line feed or 511 bytes.
        size_t end = at;
        while (end < bytes.size() && end - at < kLineMax && bytes[end] != '\n') ++end;
        if (end < bytes.size() && bytes[end] == '\n' && end - at < kLineMax) ++end;
        std::string line(bytes.substr(at, end - at));
        at = end;
        if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n') {
            line.erase(line.size() - 2, 1);
        }
        if (line.empty() || line[0] == '\n') continue;
        CDimStyle style;
        if (style.Read(line)) styles.push_back(style);
    }
    return styles;
}

std::vector<CDimStyle> DefaultDimStyles() {
    // The settings' default index must name a style of its own, so that the options page can
    // show it: the default style and as many numbered copies of it as reach that index.
    std::vector<CDimStyle> styles(static_cast<size_t>(std::max<int>(CDrawSettings().dimStyle, 0)) +
                                  1);
    for (size_t i = 1; i < styles.size(); ++i) styles[i].name = "Bemassung" + std::to_string(i);
    return styles;
}

int LoadDimStyles(const std::filesystem::path& file) {
    std::string bytes, why;
    const PlainRead read = read_plain_file(file, kDimStyleFileLimit, bytes, why);
    if (read == PlainRead::ok) {
        g_dimStyles = ParseDimStyles(bytes);
        return static_cast<int>(g_dimStyles.size());
    }
    g_dimStyles = DefaultDimStyles();
    if (read == PlainRead::missing) {
        std::string text;
        for (const CDimStyle& s : g_dimStyles) text += s.Write();
        std::string failed;
        // Said once per file and run: every connection of the CAD loads the styles anew.
        static std::set<std::string> told;
        if (!write_file_atomic(file, text, &failed) && told.insert(file.string()).second)
            show_box(BoxKind::warning, "KV-RUMO/ZE",
                     failed + "\nEs gelten die Standard-Bemaßungstypen.");
    } else {
        // A file that is there but cannot be read is the user's: it is left as it is.
        show_box(BoxKind::warning, "KV-RUMO/ZE",
                 DrawString(MSG_DIM_STYLES_UNREAD, file.string()) + "\n" + why +
                     "\nEs gelten die Standard-Bemaßungstypen; die Datei bleibt unverändert.");
    }
    return static_cast<int>(g_dimStyles.size());
}

int LoadDimStyles() {
    return LoadDimStyles(g_cfDir / "DRAFBem.def");
}

int SaveDimStyles(const std::filesystem::path& file) {
    std::string bytes;
    for (const CDimStyle& s : g_dimStyles) bytes += s.Write();
    std::string why;
    // A folder, pipe or device in the file's place is not the user's style file to replace.
    if (!is_plain_file(file, why) || !write_file_atomic(file, bytes)) return 0;
    return static_cast<int>(g_dimStyles.size());
}

int GetDimStyleCount() {
    if (g_dimStyles.empty()) LoadDimStyles();
    return static_cast<int>(g_dimStyles.size());
}

std::string GetDimStyleName(int i) {
    if (g_dimStyles.empty()) return CDimStyle().name;
    if (i < 0 || i >= static_cast<int>(g_dimStyles.size())) i = 0;
    return g_dimStyles[i].name;
}

double GetDimStyleScale(int i) {
    if (g_dimStyles.empty()) return CDimStyle().scaleBase;
    if (i < 0 || i >= static_cast<int>(g_dimStyles.size())) i = 0;
    return g_dimStyles[i].scaleBase;
}

}  // namespace rumo
