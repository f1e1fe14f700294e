// A small INI file of sections and "name=value" lines, written atomically.
//
// Names and values are text; line breaks, backslashes, '=' in names and a leading mark that the
// reader would take for a comment or a section are escaped, and a text that begins or ends with a
// blank or a quote is written in quotes, so every name and value survives a round trip. Reading
// tolerates unknown lines; it never fails on content, only on I/O. Blanks and tabs around a line,
// a name or a value do not belong to them ("Threads = 2" is the name Threads with the value 2).
//
// The file is kept line by line, as a user may have edited it: comments, blank lines and lines the
// reader does not understand stay where they are. A changed value replaces its own line's value
// (the name and the blanks around '=' stay as written), a new one goes after the last line of its
// section (a new section at the end), and setting a value as it stands changes nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

// Settings files are small; anything beyond this is no settings file of ours.
inline constexpr std::uintmax_t kMaxIniFileBytes = 1024 * 1024;

class IniFile {
public:
  // Reads the file; a missing file gives an empty set and true, an unreadable one, one that is
  // not a plain file (never opened) or one beyond kMaxIniFileBytes false, with the reason for
  // the user in `why` when given.
  bool load(const std::filesystem::path& path, std::string* why = nullptr);
  // Writes a temporary file beside `path`, flushes it and renames it over `path`. A `path` that is
  // a symbolic link (settings files are often kept so by the user's tools) is written where it
  // leads, beside that file, and stays a link; a link that leads nowhere is refused. On failure
  // the old file stays as it was and the result is false, with the message naming the file and
  // the reason in `why` when given.
  bool save(const std::filesystem::path& path, std::string* why = nullptr) const;

  // The same as text: `parse` replaces the contents by those of `text`; `text` gives what `save`
  // writes.
  void parse(std::string_view text);
  std::string text() const;

  std::optional<std::string> get(const std::string& section, const std::string& name) const;
  void set(const std::string& section, const std::string& name, const std::string& value);
  void erase(const std::string& section, const std::string& name);

  using Sections = std::map<std::string, std::map<std::string, std::string>>;
  const Sections& sections() const { return sections_; }

private:
  struct Line {
      std::string text;                 // as in the file, without its line break
      bool cr = false;                  // the line ends in "\r\n"
      std::string section;              // the section the line stands in
      bool header = false;              // the line "[section]"
      std::optional<std::string> name;  // the name a value line gives a value
      size_t value_at = 0;              // where the value begins in `text` (value lines)
  };
  // Where a new value of `section` goes.
  size_t insert_at(const std::string& section);

  std::vector<Line> lines_;
  Sections sections_;  // the values the lines give: the last line of a name counts
  bool crlf_ = false;  // the file's first line ends in "\r\n": new lines do so too
};

}  // namespace rumo
