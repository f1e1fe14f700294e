// Host services of the suite: settings, the current position and its path parts, the program
// folder, start options, typed message boxes and the file dialog.
//
// Settings live in "host.ini" in the configuration folder: $RUMO_CONFIG_DIR, else
// $XDG_CONFIG_HOME/rumo, else ~/.config/rumo. Every stored value is written through at once,
// except while a HostSettingsBatch lives. A write reads the file again and puts only the values
// this program changed into it: what another program or the user changed meanwhile stays. A
// "host.ini" that is a symbolic link is read and written where it leads, and stays a link.
// A key is an operation, a slash and a name ("getp/Test", "file/dpfe", "Option/call").
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// First call of every program: reads the settings file (again).
void RTFX_InitHost();

// size > 0: reads the value into `buffer` (NUL-terminated, cut to size-1) and returns its length;
// a result below 1 means "not set", the caller then uses its own default.
// size == 0: stores `buffer` under the key; returns 1, or 0 when the key cannot be stored or the
// settings file cannot be written.
int RTFX_Setting(const char* key, char* buffer, int size);

// `text` is a kind letter, a blank and the message ('w'/'W' warning, 'a'/'A' question, 'x'/'X'
// error). A question returns 1 for Yes.
int RTFX_MessageBox(const char* text);

// Makes `text` the current position: a path, optionally quoted and followed by options (" /p").
void RTFX_SetCurrentFile(const char* text);

// Shows the file-open dialog; `path` (capacity `size`) holds the proposal and receives the choice.
// Returns 1 when a file was chosen, 0 when cancelled.
int RTFX_FileDialog(void* window, const char* title, const char* filter, const char* extension,
                    char* path, int size);

namespace rumo {

// Where the settings file lives; tests point it at a temporary folder.
void host_set_config_dir(const std::filesystem::path& folder);
std::filesystem::path host_config_dir();

// Takes the current position and the start options from a command line: arguments beginning with
// '/' are options ("/call"), the first other argument is the position.
void host_parse_command_line(int argc, const char* const* argv);

// A suite-wide value ("gets/<name>"), kept in the settings' [suite] section: the common folder,
// the template folder, the global section database.
void host_set_suite_value(const std::string& name, const std::string& value);

// Convenience forms over RTFX_Setting.
std::optional<std::string> host_get(std::string_view key);
bool host_set(std::string_view key, std::string_view value);
// Integer lists are stored as "%i," per value.
std::vector<int> host_get_ints(std::string_view key);
bool host_set_ints(std::string_view key, const std::vector<int>& values);
// Numbers are written and read independently of the locale.
std::optional<double> host_get_double(std::string_view key);
bool host_set_double(std::string_view key, double value);

// Reads the settings file again, as RTFX_InitHost does; with `say_unread` false a file that is
// not read (a folder, pipe or device, or one far too large) is not said in a box of its own: the
// program names it where it has to give up for want of it (host_settings_unread).
void host_reload_settings(bool say_unread);
// Why the settings file was not read ("Die Einstellungsdatei … ist … und wird nicht gelesen."),
// empty when it was read or there is none.
std::string host_settings_unread();

// The current position as a full path, empty when none is set.
std::filesystem::path host_current_position();

// While one lives, stored values are kept in memory only; when the outermost one ends the
// settings file is written once, and only when a value changed (each write is a temporary file,
// two flushes and a rename). A failed write is said as a single write's failure is; a settings
// file that is not written at all (see host_reload_settings) stays unwritten.
class HostSettingsBatch {
  public:
    HostSettingsBatch();
    ~HostSettingsBatch();
    HostSettingsBatch(const HostSettingsBatch&) = delete;
    HostSettingsBatch& operator=(const HostSettingsBatch&) = delete;
};

}  // namespace rumo
