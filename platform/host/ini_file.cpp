#include "platform/host/ini_file.h"

#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>


namespace rumo {

namespace {

std::string escape(const std::string& v) {
    std::string out;
    for (char c : v) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    // Keep leading and trailing blanks visible to the reader.
    if (!out.empty() && (out.front() == ' ' || out.back() == ' ')) out = "\"" + out + "\"";
    return out;
}

std::string unescape(std::string v) {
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

}  // namespace

bool IniFile::load(const std::filesystem::path& path) {
    sections_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return !ec;
    // A pipe or device would block here: only plain files are read.
    if (is_special_file(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        sections_[section][unescape(line.substr(0, eq))] = unescape(line.substr(eq + 1));
    }
    return !in.bad();
}

bool IniFile::save(const std::filesystem::path& path) const {
    std::ostringstream out;
    for (const auto& [section, values] : sections_) {
        if (values.empty()) continue;
        out << '[' << section << "]\n";
        for (const auto& [name, value] : values) {
            std::string key = escape(name);
            // '=' inside a name would split the line elsewhere on reading.
            for (char& c : key)
                if (c == '=') c = '_';
            out << key << '=' << escape(value) << '\n';
        }
        out << '\n';
    }
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    return write_file_atomic(path, out.str());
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
