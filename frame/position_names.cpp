// Names of a position's files and the file operations the position commands share.
#include "frame/position_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>

#include "frame/undo_ring.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/host/position_lock.h"
#include "platform/host/temp_file.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/messages.h"
#include "store/model_file_format.h"
#include "store/model_load.h"

namespace rumo {
namespace fs = std::filesystem;

namespace {

fs::path g_undo_root_override;

// 64-bit FNV-1a: a stable key of a path, the same in every run.
uint64_t path_key(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Makes `folder` (mode 0700) unless it exists or `make` is false; true when it is a real folder of
// ours that nobody else may read or write.
bool private_folder(const fs::path& folder, bool make = true) {
    if (make) ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool equal_no_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether `name` ends in "<dot><extension>" with an extension of a model file (".rmo", ".rdb"),
// and then the length of the name without it.
size_t model_stem_length(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return 0;
    const std::string_view ext = name.substr(dot);
    return equal_no_case(ext, ".rmo") || equal_no_case(ext, ".rdb") ? dot : 0;
}

// A temporary file of a write ("<name>.~savXXXXXX", live or dead) or a lock file: never a
// position's file to delete or copy.
bool transient_name(std::string_view name) {
    return !temp_file_target(name).empty() || name.ends_with(".~lck");
}

// Whether `name` is one of the undo copies beside the position `stem` ("<stem>~NN.~rmo" or
// ".~teq").
bool undo_copy_name(std::string_view stem, std::string_view name) {
    if (name.size() != stem.size() + 8 || !name.starts_with(stem)) return false;
    const std::string_view tail = name.substr(stem.size());
    return tail[0] == '~' && std::isdigit(static_cast<unsigned char>(tail[1])) &&
           std::isdigit(static_cast<unsigned char>(tail[2])) &&
           (tail.substr(3) == ".~rmo" || tail.substr(3) == ".~teq");
}

// The position among `positions` that claims the file `name` before `stem` does: the longest name
// "<stem>.x…" or "<stem>~x…" that ends where `name` has a "." or "~". Empty when none does.
std::string_view longer_claim(std::string_view stem, std::string_view name,
                              const PositionFolder& folder) {
    for (size_t i = name.size() - 1; i > stem.size(); --i)
        if ((name[i] == '.' || name[i] == '~') && folder.is_position(name.substr(0, i)))
            return name.substr(0, i);
    return {};
}

// Whether the file `name` is one of the position whose name is `stem`. Its files are `stem` + "."
// + an extension without further dots (`with_dot`) and `stem` + "~" + anything (`with_tilde`) that
// no longer position claims: "<stem>~x.*", "<stem>~x~…" and "<stem>.b~…" are the files of
// "<stem>~x" and "<stem>.b" where those are positions.
bool own_name(std::string_view stem, std::string_view name, const PositionFolder& folder,
              bool with_dot, bool with_tilde) {
    if (stem.empty() || name.size() <= stem.size() + 1 || !name.starts_with(stem)) return false;
    const char mark = name[stem.size()];
    if (transient_name(name)) return false;
    if (mark == '.') {
        if (!with_dot || name.find('.', stem.size() + 1) != std::string_view::npos) return false;
    } else if (mark != '~' || !with_tilde) {
        return false;
    }
    return longer_claim(stem, name, folder).empty();
}

}  // namespace

PositionFolder::PositionFolder(const fs::path& folder, std::string_view prefix)
    : folder_(folder), read_(folder.empty() ? fs::path(".") : folder) {
    std::error_code ec;
    fs::directory_iterator it(read_, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        if (const size_t n = model_stem_length(name); n > 0) models_.insert(name.substr(0, n));
        // Whether a lock is live is asked when it matters: most never do.
        if (const std::string model = locked_model_name(name); !model.empty())
            locked_.insert(model.substr(0, model.size() - 4));
        // The kind as the listing gives it, without a look at each file where it can.
        std::error_code ec2;
        const fs::file_type type = it->is_symlink(ec2)        ? fs::file_type::symlink
                                   : it->is_regular_file(ec2) ? fs::file_type::regular
                                   : it->is_directory(ec2)    ? fs::file_type::directory
                                                              : fs::file_type::unknown;
        entries_.emplace_back(std::move(name), type);
    }
    std::sort(entries_.begin(), entries_.end());
}

PositionFolder::Entries::const_iterator PositionFolder::first_with(std::string_view stem) const {
    // The names beginning with `stem` stand together in the sorted list, from here on.
    return std::lower_bound(entries_.begin(), entries_.end(), stem,
                            [](const auto& e, std::string_view s) { return e.first < s; });
}

std::vector<fs::path> PositionFolder::own(std::string_view stem, bool with_dot,
                                          bool with_tilde) const {
    std::vector<fs::path> out;
    if (stem.empty()) return out;
    auto it = first_with(stem);
    for (; it != entries_.end() && std::string_view(it->first).starts_with(stem); ++it)
        if (it->second == fs::file_type::regular &&
            own_name(stem, it->first, *this, with_dot, with_tilde))
            out.push_back(folder_ / it->first);
    return out;
}

bool PositionFolder::contains(std::string_view name) const {
    const auto it = first_with(name);
    return it != entries_.end() && it->first == name;
}

std::vector<fs::path> PositionFolder::files(std::string_view stem) const {
    return own(stem, true, true);
}

std::vector<fs::path> PositionFolder::companions(std::string_view stem) const {
    return own(stem, false, true);
}

std::vector<fs::path> PositionFolder::undo_copies(std::string_view stem) const {
    std::vector<fs::path> out;
    auto it = first_with(stem);
    for (; it != entries_.end() && std::string_view(it->first).starts_with(stem); ++it)
        if (it->second == fs::file_type::regular && undo_copy_name(stem, it->first))
            out.push_back(folder_ / it->first);
    return out;
}

fs::path PositionFolder::claiming(std::string_view stem, std::string_view name) const {
    if (stem.empty() || !name.starts_with(stem) || name.size() <= stem.size() + 1 ||
        (name[stem.size()] != '~' && name[stem.size()] != '.'))
        return {};
    const std::string_view other = longer_claim(stem, name, *this);
    return other.empty() ? fs::path() : folder_ / std::string(other);
}

std::string PositionFolder::held_undo_copy(std::string_view name) const {
    if (name.size() <= 8) return {};
    const std::string_view stem = name.substr(0, name.size() - 8);
    return undo_copy_name(stem, name) && is_held(stem) ? std::string(stem) : std::string();
}

bool PositionFolder::is_held(std::string_view stem) const {
    if (locked_.count(stem) == 0) return false;
    auto it = live_.find(stem);
    if (it == live_.end())
        it = live_
                 .emplace(std::string(stem),
                          position_lock_holder(read_ / (std::string(stem) + ".rmo")).has_value())
                 .first;
    return it->second;
}

bool PositionFolder::is_position(std::string_view stem) const {
    return models_.count(stem) > 0 || is_held(stem);
}

void make_owner_writable(const fs::path& file) {
    // Only a plain file itself: the mode of what a link leads to is not ours to change.
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        ::chmod(file.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

int clamp_undo_levels(int levels) {
    return std::clamp(levels, UNDO_LEVELS_MIN, UNDO_LEVELS_MAX);
}

fs::path position_base(const fs::path& position) {
    fs::path p = position;
    return p.replace_extension();
}

fs::path undo_model_copy(const fs::path& undo_base, int n) {
    return fs::path(undo_base.string() + format_c("~%.2i.~rmo", n));
}

fs::path undo_section_copy(const fs::path& undo_base, int n) {
    return fs::path(undo_base.string() + format_c("~%.2i.~teq", n));
}

namespace {

// The private folder, made when `make` and it is missing.
fs::path undo_root(bool make) {
    if (!g_undo_root_override.empty()) return g_undo_root_override;
    fs::path base;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && run[0] == '/') base = run;
    std::error_code ec;
    if (base.empty() || !fs::is_directory(base, ec)) base = fs::temp_directory_path(ec);
    if (base.empty()) return {};
    const fs::path root = base / ("rumo-undo-" + std::to_string(::getuid()));
    return private_folder(root, make) ? root : fs::path();
}

// The position's folder below `root`, named by the key of its full path.
fs::path key_folder(const fs::path& root, const fs::path& position) {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::absolute(position, ec), ec);
    if (ec) full = fs::absolute(position, ec).lexically_normal();
    return root / format_c("%016llx", static_cast<unsigned long long>(path_key(full.string())));
}

}  // namespace

fs::path private_undo_root() {
    return undo_root(true);
}

void set_private_undo_root(const fs::path& root) {
    g_undo_root_override = root;
}

fs::path undo_base_for(const fs::path& position, bool in_temp) {
    const fs::path base = position_base(position);
    if (!in_temp) return base;
    const fs::path root = private_undo_root();
    if (root.empty()) return base;
    const fs::path folder = key_folder(root, position);
    if (!private_folder(folder)) return base;
    return folder / base.filename();
}

fs::path save_as_model_path(const fs::path& chosen) {
    fs::path target = chosen;
    const std::string ext = target.extension().string();
    if (ext == ".rmo") return target;
    if (equal_no_case(ext, ".rmo") || equal_no_case(ext, ".rdb"))
        return target.replace_extension(".rmo");
    return target += ".rmo";
}

fs::path private_undo_folder(const fs::path& position) {
    const fs::path root = undo_root(false);
    return root.empty() ? fs::path() : key_folder(root, position);
}

void remove_private_undo_copies(const fs::path& position) {
    const fs::path folder = private_undo_folder(position);
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(fs::symlink_status(folder, ec))) return;
    const fs::path base = position_base(position);
    remove_undo_copies({base, folder / base.filename()});
}

PositionPlace position_place(const fs::path& chosen) {
    const fs::path folder = chosen.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        const fs::file_status st = fs::status(folder, ec);
        // A folder that cannot be looked at (no permission) is left to the load, which says why.
        const bool known =
            !ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
        if (known && !fs::is_directory(st)) return PositionPlace::folder_missing;
    }
    // A dangling link or a link loop is something that exists and cannot be read, never room for
    // a new position.
    if (!path_is_free(model_path_for_load(chosen.string()))) return PositionPlace::existing;
    return PositionPlace::new_position;
}

bool deletable_position_name(std::string_view typed) {
    if (typed.find_first_not_of(" \t") == std::string_view::npos) return false;
    // A name of the folder itself: "/" would lead out of it, "." and ".." are folders.
    return typed.find('/') == std::string_view::npos && typed != "." && typed != "..";
}

std::string position_name_in_folder(const fs::path& folder, std::string_view typed) {
    if (typed.find('/') == std::string_view::npos)
        return deletable_position_name(typed) ? std::string(typed) : std::string();
    const fs::path path{std::string(typed)};
    const std::string name = path.filename().string();
    if (!deletable_position_name(name)) return {};
    const fs::path in = path.is_absolute() ? path.parent_path() : folder / path.parent_path();
    std::error_code ec;
    return fs::equivalent(in, folder, ec) && !ec ? name : std::string();
}

std::vector<fs::path> position_files(const fs::path& base) {
    const std::string stem = base.filename().string();
    if (stem.empty()) return {};
    return PositionFolder(base.parent_path(), stem).files(stem);
}

std::vector<fs::path> position_companions(const fs::path& base) {
    const std::string stem = base.filename().string();
    if (stem.empty()) return {};
    return PositionFolder(base.parent_path(), stem).companions(stem);
}

namespace {

// The companions among `companions` that "Speichern unter..." copies.
std::vector<fs::path> save_as_only(const std::vector<fs::path>& companions) {
    std::vector<fs::path> out;
    for (const fs::path& p : companions) {
        // The journal and kept old file of a save of the pair belong to that save alone.
        const std::string ext = p.extension().string();
        if (!equal_no_case(ext, ".rtf") && !equal_no_case(ext, ".bmp") && ext != ".~pair" &&
            ext != ".~old")
            out.push_back(p);
    }
    return out;
}

}  // namespace

std::vector<fs::path> save_as_companions(const fs::path& base) {
    return save_as_only(position_companions(base));
}

std::string locked_model_name(std::string_view name) {
    constexpr std::string_view tail = ".rmo.~lck";
    if (name.size() <= tail.size() || !name.ends_with(tail)) return {};
    return std::string(name.substr(0, name.size() - 5));
}

namespace {

// Whether something (a file, link, folder, ...) is named `path`.
bool named(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Whether `stem` is a position in `folder`, looked up by its names rather than by reading the
// folder: a model file "<stem>.rmo" or "<stem>.rdb" in any case, or a live lock.
bool position_named(const fs::path& folder, std::string_view stem) {
    std::string path = (folder / std::string(stem)).string() + ".rmo";
    const size_t ext = path.size() - 3;
    for (const std::string_view lower : {"rmo", "rdb"})
        for (unsigned spelling = 0; spelling < 8; ++spelling) {
            for (size_t k = 0; k < 3; ++k)
                path[ext + k] =
                    (spelling >> k) & 1u
                        ? static_cast<char>(std::toupper(static_cast<unsigned char>(lower[k])))
                        : lower[k];
            if (named(path)) return true;
        }
    path.replace(ext, 3, "rmo");
    return position_lock_holder(path).has_value();
}

}  // namespace

fs::path claiming_position(const fs::path& base, const fs::path& file) {
    const std::string stem = base.filename().string();
    const std::string name = file.filename().string();
    if (stem.empty() || !name.starts_with(stem) || name.size() <= stem.size() + 1 ||
        (name[stem.size()] != '~' && name[stem.size()] != '.'))
        return {};
    // Only the names that `name` extends can claim it: a few lookups, longest first, where a
    // reading of the folder would cost every save in a large one.
    const fs::path folder = base.parent_path();
    const fs::path read = folder.empty() ? fs::path(".") : folder;
    for (size_t i = name.size() - 1; i > stem.size(); --i)
        if ((name[i] == '.' || name[i] == '~') && position_named(read, name.substr(0, i)))
            return folder / name.substr(0, i);
    return {};
}

fs::path position_model_file(const fs::path& base) {
    const fs::path rmo = base.string() + ".rmo";
    const fs::path rdb = base.string() + ".rdb";
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(rmo, ec)) && fs::exists(fs::symlink_status(rdb, ec)))
        return rdb;
    return rmo;
}

std::string other_position_document(const fs::path& base, const fs::path& document) {
    const fs::path other = claiming_position(base, document);
    if (other.empty()) return {};
    return format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                        "Das Dokument \"%s\" gehört zur Position \"%s\"; bitte "
                                        "einen anderen Namen wählen.")
                        .c_str(),
                    document.c_str(), position_model_file(other).c_str());
}

std::vector<fs::path> PositionFolder::model_files(std::string_view stem) const {
    std::vector<fs::path> out;
    auto it = first_with(stem);
    for (; it != entries_.end() && std::string_view(it->first).starts_with(stem); ++it)
        if (it->first.size() == stem.size() + 4 && model_stem_length(it->first) == stem.size())
            out.push_back(folder_ / it->first);
    return out;
}

namespace {

// The first `n` characters that `a` and `b` share.
std::string common_start(std::string_view a, std::string_view b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return std::string(a.substr(0, n));
}

bool same_folder(const fs::path& a, const fs::path& b) {
    const fs::path x = a.empty() ? fs::path(".") : a;
    const fs::path y = b.empty() ? fs::path(".") : b;
    std::error_code ec;
    if (const bool same = fs::equivalent(x, y, ec); !ec) return same;
    return x.lexically_normal() == y.lexically_normal();
}

}  // namespace

SaveAsFiles save_as_files(const fs::path& from, const fs::path& model, bool with_sections) {
    SaveAsFiles out;
    const fs::path to = position_base(model);
    const std::string to_stem = to.filename().string();
    const std::string stem = from.filename().string();
    out.written.push_back(model);
    if (with_sections) out.written.emplace_back(section_db_path(model.string()));
    // Each folder is read once: the new name's for the positions that claim its names, the old
    // one's for its companions; one reading serves both where they are the same folder.
    const bool one_folder = !from.empty() && same_folder(from.parent_path(), to.parent_path());
    const PositionFolder there(to.parent_path(),
                               one_folder ? common_start(stem, to_stem) : to_stem);
    // The new position's model file in another spelling ("Q.RMO", an old database "Q.rdb"): the
    // copy is written as "Q.rmo" and takes its place.
    for (const fs::path& p : there.model_files(to_stem)) {
        std::error_code ec;
        const fs::file_type type = fs::symlink_status(p, ec).type();
        if (p.filename() != model.filename() &&
            (type == fs::file_type::regular || type == fs::file_type::symlink))
            out.replaced.push_back(p);
    }
    if (from.empty()) return out;
    std::optional<PositionFolder> elsewhere;
    if (!one_folder) elsewhere.emplace(from.parent_path(), stem);
    const PositionFolder& here = one_folder ? there : *elsewhere;
    for (const fs::path& p : save_as_only(here.companions(stem))) {
        const std::string name = p.filename().string();
        // The undo copies go before "Speichern unter..." copies the companions, and the copy
        // takes its own.
        if (undo_copy_name(stem, name)) continue;
        const std::string target_name = to_stem + name.substr(stem.size());
        const fs::path target = to.parent_path() / target_name;
        if (const fs::path other = there.claiming(to_stem, target_name); !other.empty()) {
            out.refused.push_back({p, target, position_model_file(other)});
            continue;
        }
        out.copies.emplace_back(p, target);
    }
    const fs::path gen = from.string() + ".gen";
    std::error_code ec;
    if (fs::exists(gen, ec)) out.copies.emplace_back(gen, to.string() + ".gen");
    for (const auto& copy : out.copies) out.written.push_back(copy.second);
    return out;
}

std::vector<fs::path> existing_files(const std::vector<fs::path>& files) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const fs::path& p : files)
        if (fs::exists(fs::symlink_status(p, ec))) out.push_back(p);
    return out;
}

std::string save_as_replace_question(const std::vector<fs::path>& existing) {
    std::string list;
    for (size_t i = 0; i < existing.size(); ++i) {
        if (i == SAVE_AS_LISTED) {
            list += "…\n";
            break;
        }
        list += existing[i].string() + "\n";
    }
    return format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                        "Diese Dateien existieren bereits:\n%s"
                                        "Sollen sie überschrieben werden?")
                        .c_str(),
                    list.c_str());
}

std::string save_as_refused_note(const std::vector<SaveAsFiles::Refused>& refused) {
    std::string text;
    for (const SaveAsFiles::Refused& r : refused)
        text += (text.empty() ? "" : "\n") +
                format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                             "Die Datei \"%s\" wird nicht mitkopiert: ihr neuer "
                                             "Name \"%s\" gehört zur Position \"%s\".")
                             .c_str(),
                         r.file.c_str(), r.target.c_str(), r.other.c_str());
    return text;
}

fs::path defaults_template(const fs::path& fallback_folder, bool* configured) {
    const char* const name = "KV-RUMO Vorbelegung.rmo";
    if (configured) *configured = true;
    if (auto dir = host_get("gets/vorlagendir"); dir && !dir->empty()) return fs::path(*dir) / name;
    if (auto common = host_get("gets/common"); common && !common->empty())
        return fs::path(*common) / "vorlagen" / name;
    if (configured) *configured = false;
    return fallback_folder / name;
}

bool copy_file_replacing(const fs::path& from, const fs::path& to, std::string* why) {
    std::string bytes, reason;
    const PlainRead read = read_plain_file(from, MODEL_FILE_MAX_BYTES, bytes, reason);
    if (read != PlainRead::ok) {
        if (why && read != PlainRead::missing) *why = reason;
        return false;
    }
    make_owner_writable(to);
    AtomicFile out(to);
    if (out.write(bytes) && out.commit()) return true;
    if (why) *why = out.error();
    return false;
}

bool move_file(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (!copy_file_replacing(from, to)) return false;
    fs::remove(from, ec);
    return true;
}

void warn_file(const char* format, const std::filesystem::path& path, const std::string& why) {
    std::string text = format_c(
        LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file", format).c_str(), path.c_str());
    if (!why.empty()) text += "\n" + why;
    msg_out('W', text.c_str());
}

}  // namespace rumo
