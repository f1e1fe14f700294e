// The translation library: language files in a format of the system's own, read on first use
// and kept until LOC_Clear.
#include "platform/translate/translate.h"

#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/host/host.h"
#include "platform/host/plain_file.h"

namespace fs = std::filesystem;

namespace rumo {

namespace {

constexpr std::uintmax_t kMaxFileSize = 16u * 1024u * 1024u;
constexpr const char* kDefaultLanguage = "deutsch";

// One language file: the common entries under the empty module name.
using Catalogue =
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;

struct LocState {
    std::mutex mutex;
    fs::path folder;  // empty: the default
    std::map<std::string, std::string, std::less<>> languages;
    std::map<fs::path, std::optional<Catalogue>> files;  // nullopt: no readable file
};

LocState& state() {
    static LocState s;
    return s;
}

std::string unescape(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char n = v[i + 1];
            if (n == 'n' || n == 't' || n == '\\') {
                out += n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
                ++i;
                continue;
            }
        }
        out += v[i];
    }
    return out;
}

std::optional<Catalogue> read_catalogue(const fs::path& path) {
    // Only a plain file: a pipe of that name would hold the program up at its start.
    std::string text, why;
    if (read_plain_file(path, kMaxFileSize, text, why) != PlainRead::ok) return std::nullopt;
    std::istringstream in(text);
    Catalogue cat;
    std::string line, module;
    std::optional<std::string> source;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '<') {
            source = unescape(std::string_view(line).substr(1));
            continue;
        }
        if (line.front() == '>' && source) {
            cat[module][*source] = unescape(std::string_view(line).substr(1));
            source.reset();
            continue;
        }
        source.reset();
        if (line.front() == '[' && line.back() == ']') module = line.substr(1, line.size() - 2);
    }
    if (in.bad()) return std::nullopt;
    return cat;
}

fs::path default_folder() {
    const std::string prog = host_get("prog/dp").value_or("");
    if (prog.empty()) return {};
    const size_t at = prog.find("prog/");
    if (at != std::string::npos && (at == 0 || prog[at - 1] == '/'))
        return fs::path(prog.substr(0, at)) / "loc";
    return fs::path(prog) / "loc";
}

fs::path folder_locked(LocState& s) {
    return s.folder.empty() ? default_folder() : s.folder;
}

std::string language_locked(LocState& s, std::string_view group) {
    if (auto it = s.languages.find(group); it != s.languages.end()) return it->second;
    std::string lang = host_get("getp/LOC/" + std::string(group)).value_or("");
    if (lang.empty()) lang = kDefaultLanguage;
    s.languages.emplace(std::string(group), lang);
    return lang;
}

std::optional<std::string> lookup(std::string_view group, std::string_view file,
                                  std::string_view module, std::string_view text) {
    LocState& s = state();
    std::lock_guard lock(s.mutex);
    const std::string lang = language_locked(s, group);
    if (lang == kDefaultLanguage) return std::nullopt;
    const fs::path path = folder_locked(s) / (std::string(file) + "." + lang + ".loc");
    auto it = s.files.find(path);
    if (it == s.files.end()) it = s.files.emplace(path, read_catalogue(path)).first;
    if (!it->second) return std::nullopt;
    const Catalogue& cat = *it->second;
    for (std::string_view m : {module, std::string_view()}) {
        if (auto sec = cat.find(m); sec != cat.end()) {
            if (auto e = sec->second.find(text); e != sec->second.end()) return e->second;
        }
    }
    return std::nullopt;
}

}  // namespace

fs::path loc_folder() {
    LocState& s = state();
    std::lock_guard lock(s.mutex);
    return folder_locked(s);
}

void loc_set_folder(const fs::path& folder) {
    LocState& s = state();
    std::lock_guard lock(s.mutex);
    s.folder = folder;
    s.files.clear();
}

std::string loc_language(std::string_view group) {
    LocState& s = state();
    std::lock_guard lock(s.mutex);
    return language_locked(s, group);
}

fs::path loc_file(std::string_view file, std::string_view language) {
    return loc_folder() / (std::string(file) + "." + std::string(language) + ".loc");
}

std::string loc_conversions(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            i = j;
            continue;
        }
        std::string conv;
        while (j < text.size() && std::string_view("-+ #0").find(text[j]) != std::string_view::npos)
            ++j;
        while (j < text.size() &&
               ((text[j] >= '0' && text[j] <= '9') || text[j] == '*' || text[j] == '.')) {
            if (text[j] == '*') conv += '*';
            ++j;
        }
        while (j < text.size() &&
               std::string_view("hlLqjzt").find(text[j]) != std::string_view::npos)
            conv += text[j++];
        if (j < text.size()) conv += text[j];
        out += conv;
        out += ' ';
        i = j;
    }
    return out;
}

}  // namespace rumo

std::string LOC_Translate(std::string_view group, std::string_view file, std::string_view module,
                          std::string_view text) {
    if (auto t = rumo::lookup(group, file, module, text)) return *t;
    return std::string(text);
}

std::string LOC_TranslateFormat(std::string_view group, std::string_view file,
                                std::string_view module, std::string_view text) {
    auto t = rumo::lookup(group, file, module, text);
    if (t && rumo::loc_conversions(*t) == rumo::loc_conversions(text)) return *t;
    return std::string(text);
}

void LOC_Clear() {
    rumo::LocState& s = rumo::state();
    std::lock_guard lock(s.mutex);
    s.files.clear();
    s.languages.clear();
}
