// The yoke catalogue reader.
#include "generators/yoke_catalogue.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "generators/gen_texts.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/text/c_format.h"

namespace rumo {

namespace {

// Turns the text of the yoke catalogue into types, sections and lengths in one pass over its
// lines, and looks types and lengths up in the result. The parser is a small state machine: a type
// line opens a block, and a section or station list opens below its key line and stays open only
// while indented lines follow. The scanner moves past a number only after reading it, so a failed
// read leaves the text where it stopped. Lookups return pointers into the catalogue, which must
// outlive them and stay unchanged.
constexpr size_t kSectionNameMax = 31;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// The key of a line ('t', 'p', 'l'), 's' for a line beginning with two blanks, 0 otherwise.
char line_kind(std::string_view line) {
    // The key must stand in the first column with '=' right behind it: "t=TA 1" is a type line, "T
    // =TA 1" is none. A line indented by a tab or a single blank has kind 0 and so ends an open
    // list.
    if (line.size() >= 2 && line[1] == '=') {
        const char k = lower(line[0]);
        if (k == 't' || k == 'p' || k == 'l') return k;
    }
    if (line.size() >= 2 && line[0] == ' ' && line[1] == ' ') return 's';
    return 0;
}

std::vector<int> all_ints(std::string_view text) {
    std::vector<int> out;
    YokeScanner scan(text);
    // Stops at the first text that is no integer, so "120 80 x 5" gives 120 and 80; the limit of
    // 64 bounds what one long line can store.
    int v = 0;
    while (out.size() < 64 && scan.next_int(v)) out.push_back(v);
    return out;
}

}  // namespace

void YokeScanner::skip_blanks() {
    while (!rest_.empty() && is_blank(rest_.front())) rest_.remove_prefix(1);
}

bool YokeScanner::next_int(int& value) {
    skip_blanks();
    std::string_view s = rest_;
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // from_chars takes a minus sign itself, so a digit is demanded here to refuse "+-5".
    if (s.empty() || s.front() < '0' || s.front() > '9') return false;
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The wider type lets the sign be applied before the range check, so -2147483648 still fits
    // while 2147483648 is refused.
    if (ec != std::errc() || (negative ? -v : v) < std::numeric_limits<int>::min() ||
        (negative ? -v : v) > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(negative ? -v : v);
    // Reached only on success; "12abc" yields 12 and leaves "abc" for the next read or for rest().
    rest_.remove_prefix(static_cast<size_t>(end - rest_.data()));
    return true;
}

bool YokeScanner::next_double(double& value) {
    skip_blanks();
    std::string_view s = rest_;
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // from_chars would take a second sign; sscanf does not.
        if (!s.empty() && s.front() == '-') return false;
    }
    double v = 0;
    // from_chars reads the "C" format whatever the locale is, but it also takes "inf" and "nan",
    // so a caller has to check the range itself.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc()) return false;
    value = v;
    rest_.remove_prefix(static_cast<size_t>(end - rest_.data()));
    return true;
}

size_t YokeScanner::ints(int* out, size_t max) {
    size_t n = 0;
    while (n < max && next_int(out[n])) ++n;
    return n;
}

bool yoke_same_text(std::string_view a, std::string_view b) {
    a = trim(a);
    b = trim(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

YokeCatalogue yoke_catalogue_parse(std::string_view text) {
    YokeCatalogue c;
    // Both pointers refer to elements of growing vectors; each is set again right after the
    // emplace_back that could move its element.
    YokeType* type = nullptr;
    YokeLength* length = nullptr;
    enum { none, sections, stations } list = none;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const char kind = line_kind(line);
        // An empty line counts here too: indented lines after it are skipped until the next key
        // line.
        if (kind != 's') list = none;
        if (kind == 't') {
            c.types.emplace_back();
            type = &c.types.back();
            type->name = std::string(trim(line.substr(2)));
            // The old length belongs to the previous type and must not collect stations of this
            // one.
            length = nullptr;
            continue;
        }
        if (!type) continue;
        if (kind == 'p') {
            type->p = all_ints(line.substr(2));
            type->has_p = true;
            list = sections;
        } else if (kind == 'l') {
            std::string_view rest = line.substr(2);
            const size_t blank = rest.find_first_of(" \t");
            type->lengths.emplace_back();
            length = &type->lengths.back();
            // "L=12000 3 4" gives the text "12000" and the values 12000, 3, 4; without a blank the
            // whole rest is the text.
            length->text = std::string(rest.substr(0, blank));
            length->values = all_ints(rest);
            list = stations;
        } else if (kind == 's' && list == sections) {
            YokeScanner scan(line);
            YokeSectionLine s;
            if (!scan.next_int(s.number)) {
                list = none;
                continue;
            }
            // The number 0 is the end mark of the section list and is not stored.
            if (s.number == 0) {
                list = none;
                continue;
            }
            // The name is the rest of the line after the number.
            std::string_view name = trim(scan.rest());
            // The name is held in a single-byte encoding, so a cut at a byte splits no character.
            if (name.size() > kSectionNameMax) name = name.substr(0, kSectionNameMax);
            s.name = std::string(name);
            type->sections.push_back(std::move(s));
        } else if (kind == 's' && list == stations && length) {
            int v[4] = {};
            YokeScanner scan(line);
            if (scan.ints(v, 4) < 4) {
                if (length->fault.empty())
                    length->fault = format_c(
                        gen_translate_format("Stationszeile %i der Länge %s ist unvollständig.")
                            .c_str(),
                        static_cast<int>(length->stations.size()) + 1, length->text.c_str());
                list = none;
                continue;
            }
            // Stored before the end test, because the station with dx 0 is itself the last
            // station. "  500 1 2 3" followed by "  0 1 0 0" gives two stations and a closed list.
            length->stations.push_back({v[0], v[1], v[2], v[3]});
            if (v[0] == 0) {
                length->closed = true;
                list = none;
            } else if (length->stations.size() > YOKE_MAX_STATIONS) {
                // More than the generators take: no need to keep reading the list.
                list = none;
            }
        }
    }
    return c;
}

bool yoke_catalogue_load(const std::filesystem::path& path, YokeCatalogue& out,
                         std::string& error) {
    std::string text, why;
    switch (read_plain_file(path, YOKE_CATALOGUE_MAX_BYTES, text, why)) {
        case PlainRead::ok:
            // The output is assigned on success alone; after a failure the caller's catalogue is
            // as it was.
            out = yoke_catalogue_parse(text);
            return true;
        case PlainRead::too_large:
            error = gen_translate("Der Jochkatalog ist zu groß:") + "\n" + path.string();
            return false;
        default:
            error = gen_translate("Der Jochkatalog kann nicht gelesen werden:") + "\n" +
                    path.string() + (why.empty() ? "" : ": " + why);
            return false;
    }
}

std::filesystem::path yoke_catalogue_path() {
    const auto common = host_get("gets/common");
    if (!common || common->empty()) return {};
    return std::filesystem::path(*common) / YOKE_CATALOGUE_FILE;
}

const YokeType* yoke_find_type(const YokeCatalogue& c, std::string_view name) {
    // The first of several types with the same name wins, unlike lengths, where the last one does.
    for (const YokeType& t : c.types)
        if (yoke_same_text(t.name, name)) return &t;
    return nullptr;
}

const YokeLength* yoke_find_length(const YokeType& t, std::string_view text) {
    const YokeLength* found = nullptr;
    for (const YokeLength& l : t.lengths)
        if (yoke_same_text(l.text, text)) found = &l;
    return found;
}

std::vector<std::string> yoke_length_texts(const YokeType& t) {
    std::vector<std::string> out;
    for (const YokeLength& l : t.lengths) {
        bool seen = false;
        // Compares as the lookup does, so spellings that differ only in case give one entry, shown
        // as first written.
        for (const std::string& o : out) seen = seen || yoke_same_text(o, l.text);
        if (!seen) out.push_back(l.text);
    }
    return out;
}

}  // namespace rumo
