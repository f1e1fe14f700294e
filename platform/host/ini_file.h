// A small INI file of sections and "name=value" lines, written atomically.
//
// Values are text; line breaks, backslashes and leading blanks are escaped so any value survives a
// round trip. Reading tolerates unknown lines; it never fails on content, only on I/O.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace rumo {

class IniFile {
public:
    // Reads the file; a missing file gives an empty set and true, an unreadable one or one that is
    // not a plain file (never opened) false.
    bool load(const std::filesystem::path& path);
    // Writes a temporary file beside `path`, flushes it and renames it over `path`. On failure the
    // old file stays as it was and the result is false.
    bool save(const std::filesystem::path& path) const;

    std::optional<std::string> get(const std::string& section, const std::string& name) const;
    void set(const std::string& section, const std::string& name, const std::string& value);
    void erase(const std::string& section, const std::string& name);

private:
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace rumo
