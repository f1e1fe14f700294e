// Host services: settings in an INI file, the current position, start options and dialogs.
#include "platform/host/host.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/host/ini_file.h"
#include "platform/host/plain_file.h"
#include "platform/host/sinks.h"

#ifndef RUMO_VERSION
#define RUMO_VERSION "0.0.0"
#endif
#ifndef RUMO_DEFAULT_PROFILE_DB
#define RUMO_DEFAULT_PROFILE_DB ""
#endif
#ifndef RUMO_DEFAULT_COMMON_DIR
#define RUMO_DEFAULT_COMMON_DIR ""
#endif
#ifndef RUMO_DEFAULT_TEMPLATE_DIR
#define RUMO_DEFAULT_TEMPLATE_DIR ""
#endif

namespace fs = std::filesystem;

namespace rumo {

namespace {

constexpr const char* kProfile = "profile";
constexpr const char* kSuite = "suite";
constexpr const char* kHost = "host";

struct HostState {
    std::recursive_mutex mutex;
    fs::path config_dir;
    IniFile ini;
    bool loaded = false;
    std::vector<std::string> options;  // start options without the slash, in order of setting
    std::map<std::string, std::string> session;  // values kept for this run only ("autofile/s")
    bool save_failure_said = false;  // a failed write of the settings is said once a run
    std::string unread;              // why the settings file was not read, for the user
    bool say_unread = true;          // the load says it in a box of its own
    bool keep_unread = false;        // the file was not read and is never written over
    int batches = 0;                 // HostSettingsBatch objects alive: writes wait for the last
    // The values this program changed and has not yet written (a batch's, or a failed write's):
    // only these go into the file, so that what another program wrote meanwhile stays.
    std::map<std::pair<std::string, std::string>, std::string> own;
};

HostState& state() {
    static HostState s;
    return s;
}

fs::path default_config_dir() {
    if (const char* d = std::getenv("RUMO_CONFIG_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return fs::path(x) / "rumo";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".config" / "rumo";
    return fs::current_path() / ".rumo";
}

fs::path ini_path(HostState& s) {
    if (s.config_dir.empty()) s.config_dir = default_config_dir();
    return s.config_dir / "host.ini";
}

void ensure_loaded(HostState& s) {
    if (!s.loaded) {
        const fs::path path = ini_path(s);
        s.loaded = true;
        s.unread.clear();
        s.keep_unread = false;
        s.own.clear();
        // The program goes on with its defaults; the reason is told unless it is merely
        // unreadable, which the first save of the settings reports.
        if (std::string why; !s.ini.load(path, &why) &&
                             (why == kNotPlainFile || why == too_large_reason(kMaxIniFileBytes))) {
            s.unread = "Die Einstellungsdatei " + path.string() + " ist " + why +
                       " und wird nicht gelesen.";
            // A folder, pipe or device cannot take the settings either, and a file too large to
            // read is the user's, not to be replaced by the defaults: no save is made, and this
            // one box says it for all of them.
            std::string text = s.unread + "\nDie Einstellungen werden nicht gespeichert.";
            s.save_failure_said = true;
            s.keep_unread = true;
            if (s.say_unread) show_box(BoxKind::warning, "KV-RUMO", text);
        }
    }
}

// Writes the settings. A failure is said once a run, with the file and the reason: every later
// setting would fail the same way. The box comes after the lock is let go, as it waits for the
// user while the calculation worker may ask for a setting.
bool save_settings(HostState& s, std::unique_lock<std::recursive_mutex>& lock) {
    if (s.keep_unread) return false;
    // The other programs of the suite write the file too, and the user may edit it while a
    // program runs: it is read again, and only this program's own changes go into it. What the
    // program reads stays as it was loaded: another program's current position must not become
    // this one's.
    const fs::path path = ini_path(s);
    std::string why;
    IniFile now;
    bool saved = now.load(path, &why);
    if (!saved) why = "Die Datei " + path.string() + " kann nicht gelesen werden: " + why;
    if (saved) {
        for (const auto& [key, value] : s.own) now.set(key.first, key.second, value);
        saved = now.save(path, &why);
    }
    if (saved) {
        s.own.clear();
        return true;
    }
    if (s.save_failure_said) return false;
    s.save_failure_said = true;
    lock.unlock();
    show_box(BoxKind::warning, "KV-RUMO",
             "Die Einstellungen können nicht gespeichert werden:\n" + why);
    return false;
}

// Stores a value of the settings file and writes it, or, in a batch, notes whether it changed.
// A value as it stands is not written again: the file is the user's too, and a start that changes
// nothing leaves it alone.
bool store_setting(HostState& s, std::unique_lock<std::recursive_mutex>& lock,
                   const std::string& section, const std::string& name, const std::string& value) {
    if (s.ini.get(section, name) != value) {
        s.ini.set(section, name, value);
        s.own[{section, name}] = value;
    }
    // Written at once outside a batch, and again after a failed write: the file still lacks it.
    if (s.batches > 0 || s.own.empty()) return !s.keep_unread;
    return save_settings(s, lock);
}

fs::path program_path() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

// Path parts by letters: d drive (always empty: paths have no drive letter), p folder with a
// trailing separator, f name, e extension.
std::string path_parts(const fs::path& path, std::string_view letters) {
    if (path.empty()) return {};
    std::string out;
    for (char c : letters) {
        switch (c) {
            case 'd':
                break;
            case 'p': {
                std::string folder = path.parent_path().string();
                if (folder.empty() || folder.back() != '/') folder += '/';
                out += folder;
                break;
            }
            case 'f':
                out += path.stem().string();
                break;
            case 'e':
                out += path.extension().string();
                break;
            default:
                break;
        }
    }
    return out;
}

std::string options_text(const HostState& s) {
    std::string out;
    for (const std::string& o : s.options) {
        if (!out.empty()) out += ' ';
        out += '/' + o;
    }
    return out;
}

// Versions the companion modules report, as a letter followed by the number. The section
// libraries and the host services of the platform layer are built with the programs and always
// meet the versions the programs ask for. A module not listed is not installed.
const char* companion_version(std::string_view file) {
    static constexpr std::pair<const char*, const char*> kModules[] = {
        {"teqreg.dll", "V2019"},
        {"teqext.dll", "V2019"},
        {"brixrtfx.dll", "V4.12"},
        // The table input is built with the same store: it reads every model version rumo writes.
        {"rumo_d.exe", "V12.23"},
        // So is the overview drawing, which reads the position rumo hands it.
        {"rumoze.exe", "V2017"},
    };
    for (const auto& [module, version] : kModules) {
        if (file.size() != std::strlen(module)) continue;
        bool same = true;
        for (size_t i = 0; i < file.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(file[i])) == module[i];
        if (same) return version;
    }
    return nullptr;
}

std::optional<std::string> read_key(std::string_view key) {
    HostState& s = state();
    std::lock_guard lock(s.mutex);
    ensure_loaded(s);
    if (key == "Optionen") return options_text(s);
    const size_t slash = key.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string op(key.substr(0, slash));
    const std::string name(key.substr(slash + 1));
    if (op == "getp" || op == "setp") return s.ini.get(kProfile, name);
    if (op == "gets") {
        if (auto v = s.ini.get(kSuite, name)) return v;
        if (name == "common" && *RUMO_DEFAULT_COMMON_DIR)
            return std::string(RUMO_DEFAULT_COMMON_DIR);
        // Unless the settings name one, the global section database is the one built with the
        // programs.
        std::error_code ec;
        if (name == "Profil2" && *RUMO_DEFAULT_PROFILE_DB &&
            fs::exists(RUMO_DEFAULT_PROFILE_DB, ec))
            return std::string(RUMO_DEFAULT_PROFILE_DB);
        // The built-in common folder holds only what is shipped; the templates the user saves live
        // in the folder the build made. A common folder named in the settings keeps its
        // "vorlagen" there.
        if (name == "vorlagendir" && !s.ini.get(kSuite, "common") && *RUMO_DEFAULT_TEMPLATE_DIR &&
            fs::is_directory(RUMO_DEFAULT_TEMPLATE_DIR, ec))
            return std::string(RUMO_DEFAULT_TEMPLATE_DIR);
        return std::nullopt;
    }
    if (op == "Option")
        return std::string(
            std::find(s.options.begin(), s.options.end(), name) != s.options.end() ? "1" : "");
    if (op == "file") {
        auto current = s.ini.get(kHost, "current");
        if (!current || current->empty()) return std::nullopt;
        return path_parts(*current, name);
    }
    if (op == "prog") return path_parts(program_path(), name);
    if (op == "KV-Name") return std::string("KV-RUMO");
    if (op == "KV-Titel") return std::string("Räumliches Stabwerk");
    // A module's version only for the modules that are installed: a version check on any other
    // file must find none, not the programs' own version, so that it refuses to start it.
    if (op == "KV-Version" && !name.empty()) {
        const char* v = companion_version(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    if (op == "KV-Version" || op == "ProductVersion") return std::string(RUMO_VERSION);
    if (auto it = s.session.find(std::string(key)); it != s.session.end()) return it->second;
    return std::nullopt;
}

bool store_key(std::string_view key, std::string_view value) {
    HostState& s = state();
    std::unique_lock lock(s.mutex);
    ensure_loaded(s);
    const size_t slash = key.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string op(key.substr(0, slash));
    const std::string name(key.substr(slash + 1));
    if (op == "setp" || op == "getp")
        return store_setting(s, lock, kProfile, name, std::string(value));
    if (op == "seto") {
        if (std::find(s.options.begin(), s.options.end(), name) == s.options.end())
            s.options.push_back(name);
        return true;
    }
    if (op == "delo") {
        s.options.erase(std::remove(s.options.begin(), s.options.end(), name), s.options.end());
        return true;
    }
    if (op == "file" || op == "prog" || op == "gets" || op == "Option" || op.starts_with("KV-"))
        return false;
    s.session[std::string(key)] = std::string(value);
    return true;
}

void set_current(const fs::path& path) {
    HostState& s = state();
    std::unique_lock lock(s.mutex);
    ensure_loaded(s);
    std::error_code ec;
    const fs::path full = path.empty() ? path : fs::absolute(path, ec).lexically_normal();
    store_setting(s, lock, kHost, "current", full.string());
}

}  // namespace

void host_set_config_dir(const fs::path& folder) {
    HostState& s = state();
    std::lock_guard lock(s.mutex);
    s.config_dir = folder;
    s.loaded = false;
    s.save_failure_said = false;
    s.say_unread = true;
    s.options.clear();
    s.session.clear();
}

fs::path host_config_dir() {
    HostState& s = state();
    std::lock_guard lock(s.mutex);
    return ini_path(s).parent_path();
}

void host_parse_command_line(int argc, const char* const* argv) {
    bool have_position = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (arg.size() > 1 && arg[0] == '/' && arg.find('/', 1) == std::string_view::npos &&
            arg.find('.') == std::string_view::npos) {
            store_key("seto/" + std::string(arg.substr(1)), "");
        } else if (!have_position && !arg.empty()) {
            set_current(fs::path(arg));
            have_position = true;
        }
    }
}

void host_set_suite_value(const std::string& name, const std::string& value) {
    HostState& s = state();
    std::unique_lock lock(s.mutex);
    ensure_loaded(s);
    store_setting(s, lock, kSuite, name, value);
}

std::optional<std::string> host_get(std::string_view key) {
    return read_key(key);
}

bool host_set(std::string_view key, std::string_view value) {
    return store_key(key, value);
}

std::vector<int> host_get_ints(std::string_view key) {
    std::vector<int> out;
    const auto text = read_key(key);
    if (!text) return out;
    const char* p = text->data();
    const char* end = p + text->size();
    while (p < end) {
        while (p < end && (*p == ' ' || *p == ',')) ++p;
        if (p == end) break;
        int v = 0;
        const auto res = std::from_chars(p, end, v);
        if (res.ec != std::errc()) break;
        out.push_back(v);
        p = res.ptr;
    }
    return out;
}

bool host_set_ints(std::string_view key, const std::vector<int>& values) {
    std::string text;
    char buf[16];
    for (int v : values) {
        const auto res = std::to_chars(buf, buf + sizeof buf, v);
        text.append(buf, res.ptr);
        text += ',';
    }
    return store_key(key, text);
}

std::optional<double> host_get_double(std::string_view key) {
    const auto text = read_key(key);
    if (!text) return std::nullopt;
    double v = 0;
    const char* b = text->data();
    while (*b == ' ') ++b;
    const auto res = std::from_chars(b, text->data() + text->size(), v);
    if (res.ec != std::errc()) return std::nullopt;
    return v;
}

bool host_set_double(std::string_view key, double value) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return store_key(key, std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
}

void host_reload_settings(bool say_unread) {
    HostState& s = state();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.say_unread = say_unread;
    ensure_loaded(s);
}

std::string host_settings_unread() {
    HostState& s = state();
    std::lock_guard lock(s.mutex);
    ensure_loaded(s);
    return s.unread;
}

fs::path host_current_position() {
    const auto p = read_key("file/dpfe");
    return p ? fs::path(*p) : fs::path();
}

HostSettingsBatch::HostSettingsBatch() {
    HostState& s = state();
    std::lock_guard lock(s.mutex);
    ensure_loaded(s);
    ++s.batches;
}

HostSettingsBatch::~HostSettingsBatch() {
    HostState& s = state();
    std::unique_lock lock(s.mutex);
    if (--s.batches > 0 || s.own.empty()) return;
    save_settings(s, lock);
}

}  // namespace rumo

using namespace rumo;

void RTFX_InitHost() {
    host_reload_settings(true);
}

int RTFX_Setting(const char* key, char* buffer, int size) {
    if (!key) return 0;
    if (size == 0) return buffer && store_key(key, buffer) ? 1 : 0;
    if (size < 0 || !buffer) return 0;
    const auto value = read_key(key);
    if (!value) return 0;
    const size_t n = std::min(value->size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value->data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int RTFX_MessageBox(const char* text) {
    const std::string_view t = text ? text : "";
    const char kind = t.empty() ? 'w' : t[0];
    const std::string_view message = t.size() >= 2 && t[1] == ' ' ? t.substr(2) : t;
    const std::string caption = read_key("KV-Name/").value_or("");
    switch (kind) {
        case 'A':
            beep();
            [[fallthrough]];
        case 'a':
            return show_box(BoxKind::question, caption, message) == 1 ? 1 : 0;
        case 'X':
            beep();
            [[fallthrough]];
        case 'x':
            show_box(BoxKind::error, caption, message);
            return 0;
        case 'W':
            beep();
            [[fallthrough]];
        default:
            show_box(BoxKind::warning, caption, message);
            return 0;
    }
}

void RTFX_SetCurrentFile(const char* text) {
    std::string_view t = text ? text : "";
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    if (!t.empty() && t.front() == '"') {
        t.remove_prefix(1);
        t = t.substr(0, t.find('"'));
    } else if (const size_t opt = t.find(" /"); opt != std::string_view::npos) {
        t = t.substr(0, opt);
    }
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    set_current(fs::path(std::string(t)));
}

int RTFX_FileDialog(void* /*window*/, const char* title, const char* filter, const char* extension,
                    char* path, int size) {
    if (!path || size <= 0) return 0;
    std::string chosen(path, strnlen(path, static_cast<size_t>(size)));
    if (!ask_open_file(title ? title : "", filter ? filter : "", extension ? extension : "",
                       chosen))
        return 0;
    if (chosen.size() >= static_cast<size_t>(size)) return 0;
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return 1;
}
