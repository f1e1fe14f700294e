#include "platform/host/ini_file.h"

#include <system_error>

#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"

namespace rumo {

namespace {

// A section line is "[...]"; a line that starts with ';' or '#' is a comment.
bool is_mark(char c) {
    return c == '[' || c == ';' || c == '#';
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
    const auto edge = [](char c) { return c == ' ' || c == '"'; };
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

}  // namespace

void IniFile::parse(std::string_view text) {
    sections_.clear();
    std::string section;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = std::string(line.substr(1, line.size() - 2));
            continue;
        }
        const size_t eq = name_end(line);
        if (eq == std::string_view::npos) continue;
        sections_[section][unescape(line.substr(0, eq))] = unescape(line.substr(eq + 1));
    }
}

std::string IniFile::text() const {
    std::string out;
    for (const auto& [section, values] : sections_) {
        if (values.empty()) continue;
        out += '[' + section + "]\n";
        for (const auto& [name, value] : values)
            out += escape(name, true) + '=' + escape(value, false) + '\n';
        out += '\n';
    }
    return out;
}

bool IniFile::load(const std::filesystem::path& path, std::string* why) {
    sections_.clear();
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
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    return write_file_atomic(path, text(), why);
}

std::optional<std::string> IniFile::get(const std::string& section, const std::string& name) const {
    const auto s = sections_.find(section);
    if (s == sections_.end()) return std::nullopt;
    const auto v = s->second.find(name);
    if (v == s->second.end()) return std::nullopt;
    return v->second;
}

void IniFile::set(const std::string& section, const std::string& name, const std::string& value) {
    sections_[section][name] = value;
}

void IniFile::erase(const std::string& section, const std::string& name) {
    const auto s = sections_.find(section);
    if (s != sections_.end()) s->second.erase(name);
}

}  // namespace rumo
