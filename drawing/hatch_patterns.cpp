/*
 * Turns the text of a hatch pattern file into a list of patterns addressed by index. Read loads
 * the bytes and hands them to Parse, which walks them one character at a time; the first character
 * of an item decides whether it is a comment, a header or a definition line, whose numbers then go
 * through read_number and to_number. The first call of HatchPatterns fills one shared library from
 * g_cfDir, so that folder has to be set before it.
 */
#include "drawing/hatch_patterns.h"

#include <cstdio>

#include "drawing/draw_messages.h"
#include "drawing/draw_paths.h"
#include "platform/host/plain_file.h"
#include "platform/host/sinks.h"
#include "platform/text/c_format.h"

namespace rumo {

namespace {

// Characters of the file with the CR of every CR LF dropped, as a text-mode reader sees them.
class PatChars {
  public:
    explicit PatChars(std::string_view bytes) : bytes_(bytes) {}

    int get() {
        if (at_ >= bytes_.size()) return EOF;
        if (bytes_[at_] == '\r' && at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '\n') ++at_;
        return static_cast<unsigned char>(bytes_[at_++]);
    }
    // Needs a preceding get that returned a character. It steps back over a whole CR LF, so the
    // next get yields one line feed again.
    void unget() {
        --at_;
        if (bytes_[at_] == '\n' && at_ > 0 && bytes_[at_ - 1] == '\r') --at_;
    }

  private:
    std::string_view bytes_;
    size_t at_ = 0;
};

// Reads up to a ',' (taken), a line feed (left for the next reading) or the end, keeping only
// digits, '.' and '-'.
std::string read_number(PatChars& in) {
    std::string kept;
    for (int c = in.get(); c != EOF; c = in.get()) {
        if (c == ',') break;
        if (c == '\n') {
            in.unget();
            break;
        }
        if ((c >= '0' && c <= '9') || c == '.' || c == '-') kept += static_cast<char>(c);
    }
    return kept;
}

// False means only that the field was empty; text without a readable number, such as "-", gives
// true and leaves `out` as it was.
bool to_number(const std::string& text, double& out) {
    if (text.empty()) return false;
    double v = 0;
    if (std::sscanf(text.c_str(), "%lf", &v) == 1) out = v;
    return true;
}

}  // namespace

void CHatchLibrary::Parse(std::string_view bytes) {
    // sscanf takes the decimal point from the locale; under a comma locale "0.5" would be read as
    // 0.
    const CLocaleScope c_numbers;
    patterns.clear();
    PatChars in(bytes);
    CHatchPattern current;
    bool header = false;
    for (int c = in.get(); c != EOF; c = in.get()) {
        if (c == ';') {
            while (c != EOF && c != '\n') c = in.get();
        } else if (c == '*') {
            // A pattern is stored only once the next header or the end shows that its lines are
            // complete.
            if (header) {
                patterns.push_back(current);
                current.lines.clear();
            }
            header = true;
            current.name.clear();
            current.description.clear();
            for (c = in.get(); c != EOF && c != ','; c = in.get())
                current.name += static_cast<char>(c);
            if (c == EOF) break;
            for (c = in.get(); c != EOF && c != '\n'; c = in.get())
                current.description += static_cast<char>(c);
        } else if (c != '\n') {
            in.unget();
            CHatchLine line;
            double* const fixed[5] = {&line.angle, &line.xOrigin, &line.yOrigin, &line.xOffset,
                                      &line.yOffset};
            for (double* field : fixed) to_number(read_number(in), *field);
            // The line feed stays unread, so a short line leaves its other fields at 0 and the
            // empty text ends the dashes: "45,0,0,0,3,1,-2" gives angle 45, yOffset 3 and the
            // dashes 1 and -2.
            for (double dash = 0; to_number(read_number(in), dash); dash = 0)
                line.dashes.push_back(dash);
            current.lines.push_back(line);
        }
    }
    if (header) patterns.push_back(current);
}

void CHatchLibrary::Read(const std::filesystem::path& file) {
    patterns.clear();
    std::string bytes, why;
    const PlainRead read = read_plain_file(file, kHatchFileLimit, bytes, why);
    if (read == PlainRead::ok) {
        Parse(bytes);
    } else if (read != PlainRead::missing) {
        show_box(BoxKind::warning, "KV-RUMO/ZE",
                 DrawString(MSG_HATCHES_UNREAD, file.string()) + "\n" + why +
                     "\nEs werden keine Schraffurmuster angeboten; die Datei bleibt unverändert.");
    }
}

std::string CHatchLibrary::GetName(int i) const {
    if (i < 0 || i >= GetCount()) return "Unknown";
    return patterns[i].name;
}

CHatchLibrary& HatchPatterns() {
    static CHatchLibrary library = [] {
        CHatchLibrary l;
        l.Read(g_cfDir / "DRAF.PAT");
        return l;
    }();
    return library;
}

}  // namespace rumo
