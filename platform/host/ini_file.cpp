#include "platform/host/ini_file.h"

#include <cstddef>
#include <system_error>
#include <utility>

#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "platform/host/system_reason.h"

namespace rumo {

namespace {

// A section line is "[...]"; a line that starts with ';' or '#' is a comment.
bool is_mark(char c) {
    return c == '[' || c == ';' || c == '#';
}

// Blanks around a line, a name or a value are not part of them, as other readers of the format
// take them too ("Threads = 2" gives Threads the value 2).
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view v) {
    while (!v.empty() && is_blank(v.front())) v.remove_prefix(1);
    while (!v.empty() && is_blank(v.back())) v.remove_suffix(1);
    return v;
}

std::string escape(const std::string& v, bool name) {
    std::string out;
    for (char c : v) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '=': out += name ? "\\=" : "="; break;
            default: out += c;
        }
    }
    // Blanks and quotes at either end are kept by quoting the whole text; the reader takes off
    // exactly one pair.
    const auto edge = [](char c) { return is_blank(c) || c == '"'; };
    if (!out.empty() && (edge(out.front()) || edge(out.back()))) out = "\"" + out + "\"";
    if (name && !out.empty() && is_mark(out.front())) out = "\\" + out;
    return out;
}

std::string unescape(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char n = v[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

// The '=' that ends the name: the first one not escaped by a backslash.
size_t name_end(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return std::string_view::npos;
}

// Where the value of a line begins: after its '=' and the blanks that follow.
size_t value_start(std::string_view line, size_t eq) {
    size_t at = eq + 1;
    while (at < line.size() && is_blank(line[at])) ++at;
    return at;
}

}  // namespace

void IniFile::parse(std::string_view text) {
    lines_.clear();
    sections_.clear();
    crlf_ = false;
    std::string section;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        Line l;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            l.cr = true;
        }
        if (lines_.empty()) crlf_ = l.cr;
        l.text = std::string(line);
        const std::string_view body = trimmed(line);
        if (!body.empty() && body[0] != ';' && body[0] != '#') {
            if (body.size() >= 2 && body.front() == '[' && body.back() == ']') {
                section = std::string(body.substr(1, body.size() - 2));
                l.header = true;
            } else if (const size_t eq = name_end(line); eq != std::string_view::npos) {
                l.name = unescape(trimmed(line.substr(0, eq)));
                l.value_at = value_start(line, eq);
                sections_[section][*l.name] = unescape(trimmed(line.substr(eq + 1)));
            }
        }
        l.section = section;
        lines_.push_back(std::move(l));
    }
}

std::string IniFile::text() const {
    std::string out;
    for (const Line& l : lines_) out += l.text + (l.cr ? "\r\n" : "\n");
    return out;
}

bool IniFile::load(const std::filesystem::path& path, std::string* why) {
    parse({});
    // A pipe or device would block or never end: only plain files of a sane size are read.
    std::string text, reason;
    switch (read_plain_file(path, kMaxIniFileBytes, text, reason)) {
        case PlainRead::ok:
            parse(text);
            return true;
        case PlainRead::missing:
            return true;
        case PlainRead::special:
        case PlainRead::too_large:
        case PlainRead::failed:
            break;
    }
    if (why) *why = reason;
    return false;
}

bool IniFile::save(const std::filesystem::path& path, std::string* why) const {
    std::error_code ec;
    std::filesystem::path target = path;
    // Replacing a link by a plain file would leave the user's own file behind, no longer read.
    if (std::filesystem::is_symlink(path, ec)) {
        target = std::filesystem::canonical(path, ec);
        if (ec) {
            if (why) {
                *why = target_unwritable_reason(path);
                if (why->empty())
                    *why = "Die Datei " + path.string() +
                           " kann nicht ersetzt werden: " + system_reason(ec);
            }
            return false;
        }
    } else if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    return write_file_atomic(target, text(), why);
}

std::optional<std::string> IniFile::get(const std::string& section, const std::string& name) const {
    const auto s = sections_.find(section);
    if (s == sections_.end()) return std::nullopt;
    const auto v = s->second.find(name);
    if (v == s->second.end()) return std::nullopt;
    return v->second;
}

// After the last value of the section's last part, else after its header; a comment or free line
// after it stays with what follows. The values before the first header have no section name.
size_t IniFile::insert_at(const std::string& section) {
    std::optional<size_t> at;
    if (section.empty()) at = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.section == section && (l.header || l.name)) at = i + 1;
    }
    if (at) return *at;
    // A new section at the end, a blank line before it.
    if (!lines_.empty() && lines_.back().text.find_first_not_of(" \t") != std::string::npos)
        lines_.push_back({"", crlf_, lines_.back().section, false, std::nullopt, 0});
    lines_.push_back({'[' + section + ']', crlf_, section, true, std::nullopt, 0});
    return lines_.size();
}

void IniFile::set(const std::string& section, const std::string& name, const std::string& value) {
    // A value as it stands keeps its line as it was written.
    if (get(section, name) == value) return;
    sections_[section][name] = value;
    // The reader takes a name's last line: its value is changed, and the name as the user wrote
    // it, with the blanks around '=', stays.
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        if (it->name == name && it->section == section) {
            it->text = it->text.substr(0, it->value_at) + escape(value, false);
            return;
        }
    }
    std::string text = escape(name, true) + '=';
    const size_t value_at = text.size();
    text += escape(value, false);
    const size_t at = insert_at(section);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                  Line{std::move(text), crlf_, section, false, name, value_at});
}

void IniFile::erase(const std::string& section, const std::string& name) {
    const auto s = sections_.find(section);
    if (s == sections_.end() || !s->second.erase(name)) return;
    if (s->second.empty()) sections_.erase(s);
    // Every line of the name goes, so that no earlier one takes its place.
    std::erase_if(lines_, [&](const Line& l) { return l.name == name && l.section == section; });
}

}  // namespace rumo
