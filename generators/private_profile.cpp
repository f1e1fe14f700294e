// The generators' parameter files (INI).
#include "generators/private_profile.h"

#include <algorithm>

#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"

namespace rumo {

namespace {

// Holds an INI text as a list of lines, each kept word for word together with the section and key
// it was recognised as. Lookups and changes compare only those two labels, while writing joins the
// stored texts, which is how unrecognised lines survive a round trip. The usual path is load, then
// get or set, then save; changes stay in memory until save is called.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Only the letters A to Z are folded. Other bytes, such as those of umlauts, must match exactly.
bool same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

}  // namespace

void PrivateProfile::parse(std::string_view text) {
    lines_.clear();
    std::string section;
    bool in_section = false;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        // A line break at the very end adds no empty line: "a\nb\n" gives two lines. As text()
        // ends each line with "\r\n", a file with plain "\n" is written back with the longer
        // ending.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        Line line{std::string(raw), section, {}};
        const std::string_view t = trim(raw);
        if (!t.empty() && t.front() == '[') {
            // Without a closing bracket the rest of the line is the name, so "[Abc" and "[Abc]"
            // both give "Abc". The header line itself is then assigned to the section it opens.
            const size_t close = t.find(']');
            section = std::string(
                trim(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1)));
            in_section = true;
            line.section = section;
        } else if (in_section && !t.empty() && t.front() != ';') {
            const size_t eq = t.find('=');
            if (eq != std::string_view::npos && eq > 0)
                line.key = std::string(trim(t.substr(0, eq)));
        }
        lines_.push_back(std::move(line));
    }
}

std::string PrivateProfile::text() const {
    std::string out;
    for (const Line& l : lines_) out += l.text + "\r\n";
    return out;
}

bool PrivateProfile::load(const std::filesystem::path& path) {
    lines_.clear();
    error_.clear();
    std::string text;
    switch (read_plain_file(path, kMaxFileSize, text, error_)) {
        case PlainRead::ok:
            parse(text);
            return true;
        case PlainRead::missing:
            error_.clear();
            return true;
        default:
            return false;
    }
}

bool PrivateProfile::save(const std::filesystem::path& path, std::string* why) const {
    return write_file_atomic(path, text(), why);
}

std::optional<std::string> PrivateProfile::get(std::string_view section,
                                               std::string_view key) const {
    for (const Line& l : lines_) {
        if (l.key.empty() || !same(l.section, section) || !same(l.key, key)) continue;
        std::string_view v = l.text;
        // A line with a key is certain to contain "=", and the first one separates: "a = b=c"
        // gives "b=c". A lone quote stays, since removing a pair needs two characters.
        v = trim(v.substr(v.find('=') + 1));
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        return std::string(v.substr(0, kMaxValue));
    }
    return std::nullopt;
}

void PrivateProfile::set(std::string_view section, std::string_view key,
                         const std::optional<std::string>& value) {
    const std::string text = std::string(key) + "=" + value.value_or("");
    const auto found = std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) {
        return !l.key.empty() && same(l.section, section) && same(l.key, key);
    });
    if (found != lines_.end()) {
        if (value)
            *found = Line{text, found->section, std::string(key)};
        else
            lines_.erase(found);
        return;
    }
    if (!value) return;
    // After the section's last line that is not blank, or a new section at the end.
    auto at = lines_.end();
    bool header = false;
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if (!same(it->section, section)) continue;
        if (!header && it->key.empty() && !trim(it->text).empty() && trim(it->text).front() == '[')
            header = true;
        // Blank lines that separate this section from the next stay below the new key. If the
        // section occurs twice, the key goes to the end of the later block.
        if (header && !trim(it->text).empty()) at = it + 1;
    }
    if (!header) {
        if (!lines_.empty() && !trim(lines_.back().text).empty()) lines_.push_back({"", "", {}});
        lines_.push_back({"[" + std::string(section) + "]", std::string(section), {}});
        // The insertions above may have moved the vector's storage, so the old iterator can no
        // longer be used.
        at = lines_.end();
    }
    lines_.insert(at, Line{text, std::string(section), std::string(key)});
}

}  // namespace rumo
