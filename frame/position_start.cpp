// Opening, saving and importing positions, and the undo ring of the open one.
#include "frame/position_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "frame/app_settings.h"
#include "frame/position_names.h"
#include "frame/reaction_export.h"
#include "frame/undo_ring.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/host/position_lock.h"
#include "platform/host/sinks.h"
#include "platform/host/system_reason.h"
#include "platform/host/temp_file.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_schema.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_file.h"
#include "store/model_file_format.h"
#include "store/model_load.h"
#include "store/record_store.h"
#include "store/section_link.h"

namespace rumo {

SystemRecord g_header;

namespace {

namespace fs = std::filesystem;

YesNoCancel g_ask;
YesNoCancel g_ask_elsewhere;
PositionDialog g_open_dialog;
PositionDialog g_save_as_dialog;
std::function<void(int)> g_preview;
std::function<void()> g_settings_dialog;
std::function<void()> g_refresh;
PositionImport* g_import = nullptr;

// The lock of the open position; none when the position was opened read-only (g_read_only names
// it then).
std::unique_ptr<PositionLock> g_lock;
fs::path g_read_only;
fs::path g_suspended;  // the position whose lock a launched program has for the time being

std::string file_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_file", text);
}

void refresh() {
    if (g_refresh) g_refresh();
}

bool read_only_open() {
    return !g_read_only.empty();
}

fs::path with_extension(fs::path p, const char* ext) {
    return p.replace_extension(ext);
}

// Whether this program may write the files of `position` (and its undo copies): nobody else
// holds it, and it was not opened read-only.
bool may_write(const fs::path& position) {
    const PositionAccess access = position_access(with_extension(position, ".rmo"));
    return access == PositionAccess::own || access == PositionAccess::free;
}

// The claim on a position about to be opened: its lock, or read-only.
struct Claim {
    bool granted = false;
    bool keep = false;  // the open position itself: its lock stays
    std::unique_ptr<PositionLock> lock;
    fs::path read_only;
    std::string unwritable;  // why the position cannot be written where it is
    std::string unlocked;    // why its lock cannot be made
};

// Why the position `rmo` cannot be saved where it is: its model file or section database cannot
// be replaced (write-protected, a link that loops or leads nowhere), or the folder is
// write-protected. Empty when it can. As for the files, the folder's mode bits
// decide even where the system would let the caller write (root).
std::string unwritable_reason(const fs::path& rmo) {
    for (const fs::path& file : {rmo, fs::path(section_db_path(rmo.string()))})
        if (std::string why = target_unwritable_reason(file); !why.empty()) return why;
    const fs::path folder = rmo.has_parent_path() ? rmo.parent_path() : fs::path(".");
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    int error = 0;
    if ((st.st_mode & 0222) == 0)
        error = EACCES;
    else if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
        error = errno;
    if (error == 0) return {};
    return "Der Ordner " + folder.string() + " ist schreibgeschützt: " + system_reason(error);
}

// Takes the lock of the position `rmo`; when another program holds it the user is told who and
// may open it read-only. A position whose lock cannot be made, or that cannot be written where it
// is, opens read-only. Not granted when the user declines.
Claim claim_position(const fs::path& rmo) {
    Claim c;
    if (g_lock && g_lock->held() && fs::path(g_lock->model_path()) == rmo) {
        c.granted = c.keep = true;
        return c;
    }
    c.lock = std::make_unique<PositionLock>();
    const PositionLock::Result result = c.lock->acquire(rmo);
    if (result != PositionLock::Result::held_elsewhere) {
        c.granted = true;
        // A position that cannot be written where it is opens read-only, as one that another
        // program holds; so does one whose lock cannot be made, since nothing would keep a second
        // program from changing it at the same time. One reason is said, when it is open: a
        // write-protected place is why its lock cannot be made there either.
        c.unwritable = unwritable_reason(rmo);
        if (c.unwritable.empty() && result == PositionLock::Result::failed)
            c.unlocked = c.lock->error();
        if (!c.unwritable.empty() || !c.unlocked.empty()) {
            c.lock.reset();
            c.read_only = rmo;
        }
        return c;
    }
    const std::string text =
        format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                     "Die Position \"%s\" wird gerade von %s bearbeitet.\n"
                                     "Soll sie schreibgeschützt geöffnet werden?")
                     .c_str(),
                 rmo.c_str(), lock_holder_text(c.lock->holder()).c_str());
    c.lock.reset();
    if (msg_out('a', text.c_str()) != 1) return c;
    c.granted = true;
    c.read_only = rmo;
    return c;
}

// The claimed position is the open one now: the lock of the one before goes.
void adopt_claim(Claim& c) {
    if (c.keep) return;
    if (read_only_open()) position_mark_read_only(g_read_only, false);
    g_lock = std::move(c.lock);
    if (g_lock) g_lock->hold_model();
    g_read_only = c.read_only;
    if (read_only_open()) position_mark_read_only(g_read_only, true);
    g_suspended.clear();
}

// A position that cannot be read, with the system's reason when the file could not be opened.
void report_unreadable(const fs::path& path) {
    warn_file("Die Position \"%s\" kann nicht gelesen werden.", path, model_open_error());
}

// The model as a save would write it (the model file's bytes and the section database's
// contents), or the position's files as they are on disk (the bytes of both).
struct PositionImage {
    std::string model, sections;
    bool operator==(const PositionImage&) const = default;
};
struct SavedState {
    PositionImage written;  // what a save would have written then
    PositionImage on_disk;  // the position's files then
};
std::optional<SavedState> g_saved;
// The ring's restore wrote one of its copies onto the position's files, and they have not been
// saved since: only then does "Speichern unter..." put the last saved state back into them.
bool g_files_restored = false;

// A file's bytes for telling whether it changed. Only a plain file within `limit` is read: a
// folder, pipe or device there (or a file beyond any position's size) stands as its kind, so
// that it compares equal to itself and unequal to any file. `file`, when given, gets the file's
// stamp, taken before the read, and the reason it was not read; `read` whether it was.
std::string file_bytes(const fs::path& path, std::uintmax_t limit, SavedFile* file = nullptr,
                       bool* read = nullptr) {
    if (file) file->stamp = file_stamp(path);
    std::string bytes, why;
    const PlainRead result = read_plain_file(path, limit, bytes, why);
    if (file) file->why = why;
    if (read) *read = result == PlainRead::ok;
    switch (result) {
        case PlainRead::ok:
        case PlainRead::missing:
            return bytes;
        case PlainRead::special:
            return std::string(1, '\0') + "special";
        case PlainRead::too_large:
            return std::string(1, '\0') + "too large";
        case PlainRead::failed:
            break;
    }
    return std::string(1, '\0') + "unreadable";
}

// The sections of a folder of a section database and of the folders below it, with their paths.
void append_folder(int db, const std::string& folder, std::string& out) {
    std::vector<std::pair<int, std::string>> members;  // 1 folder, 0 section
    std::string name;
    for (int kind = TEQ_DB_GetFirstFolderMember(db, folder, name); kind >= 0;
         kind = TEQ_DB_GetNextFolderMember(db, name))
        members.emplace_back(kind, name);
    for (const auto& [kind, member] : members) {
        const std::string path = (folder == "\\" ? folder : folder + "\\") + member;
        out += (kind == 1 ? 'D' : 'S') + path + '\0';
        if (kind == 1) {
            append_folder(db, path, out);
            continue;
        }
        SectionEntry entry;
        if (TEQ_DB_GetProject(db, path, entry) != 0) continue;
        out += std::to_string(entry.type) + ':' + std::to_string(entry.data.size()) + ':';
        out.append(reinterpret_cast<const char*>(entry.data.data()), entry.data.size());
    }
}

// What a section database holds, independent of how its file lays it out: a database read back
// from its file and the one that was saved into it give the same text.
std::string section_db_contents(int db) {
    std::string out;
    GraficOptions options{};
    if (TEQ_DB_GetGraficOptions(db, options) == 0)
        out.append(reinterpret_cast<const char*>(options.data()), options.size());
    append_folder(db, "\\", out);
    return out;
}

// What a save would write now, without changing the store: the system record as the save stores
// it (the program's copy with the version of this program), then the model file and the project
// section database. The model file's bytes are made in memory by the save's own writer, so that no
// copy of the model is written to disk (nor left there by a program that is killed meanwhile).
// Empty when it cannot be written (the save question is then asked).
std::optional<PositionImage> written_image() {
    SystemRecord kept{};
    const bool had = dbm_get(CHAP_RUMO, 1, &kept) > 0;
    SystemRecord saved = g_header;
    saved.version = PROGRAM_VERSION;
    dbm_put(CHAP_RUMO, 1, &saved);
    PositionImage image;
    const bool written = model_file_bytes(dbm_store(), image.model);
    if (had)
        dbm_put(CHAP_RUMO, 1, &kept);
    else
        dbm_del(CHAP_RUMO, 1);
    if (!written) return std::nullopt;
    if (g_section_db.project >= 0) image.sections = section_db_contents(g_section_db.project);
    return image;
}

// The position's files as they are on disk; with `files`, their stamps and which were read, for
// the undo ring's copy 00 (whose bytes the caller points at where it keeps the image).
PositionImage disk_image(const fs::path& position, SavedFiles* files = nullptr,
                         bool* model_read = nullptr, bool* sections_read = nullptr) {
    PositionImage image;
    image.model =
        file_bytes(position, MODEL_FILE_MAX_BYTES, files ? &files->model : nullptr, model_read);
    image.sections = file_bytes(section_db_path(position.string()),
                                static_cast<std::uintmax_t>(teq_schema::kMaxFileBytes),
                                files ? &files->sections : nullptr, sections_read);
    return image;
}

// The program's store behind the undo ring.
class ProgramStore final : public UndoStore {
  public:
    bool save_copy(const fs::path& path) override {
        header_store();
        return model_save(path.c_str()) == 1;
    }
    bool load(const fs::path& path) override { return model_load(path.c_str(), 0) >= 0; }
    bool bind(const fs::path& path) override { return model_bind_section_db(path.c_str()) == 1; }
    bool files_unread(const fs::path& model) override {
        return model_section_db_unread(model.string()) || model_file_incomplete(model.string());
    }
};

ProgramStore g_store;

UndoNames names_of(const fs::path& position) {
    return {position_base(position), undo_base_for(position, g_undo_in_temp == 1)};
}

// The start folder of the dialogs: the position's folder, else the recent ones.
std::string start_folder() {
    for (const char* key : {"file/dp", "getp/RecentDir", "gets/RecentDir"})
        if (auto v = host_get(key); v && !v->empty()) return *v;
    return {};
}

// `folder`, when not empty, is where the dialog starts instead of the usual folders.
bool ask_position(const char* title, std::string& path, const std::string& folder = {}) {
    const std::string t = file_translate(title);
    path = folder.empty() ? start_folder() : folder;
    if (g_open_dialog) return g_open_dialog(t, path, path);
    return ask_open_file(t, "KV-RUMO (*.rmo);;KV-RUMO-Classic (*.rdb)", "rmo", path);
}

void remove_files(std::vector<fs::path>& files) {
    std::error_code ec;
    for (const fs::path& p : files) fs::remove(p, ec);
    files.clear();
}

// A new position: the defaults template copied onto the chosen name (never over an existing
// file), else an empty model. Its system type is 0 until the settings dialog chose one. The files
// copied from the template are added to `created`.
bool create_position(const fs::path& chosen, std::vector<fs::path>& created) {
    const fs::path rmo = with_extension(chosen, ".rmo");
    const fs::path model_template = defaults_template(chosen.parent_path());
    std::error_code ec;
    // A template that is no plain file, or whose copy cannot be written, is named with the reason;
    // the position then starts empty.
    const auto refused = [](const fs::path& file, const std::string& why) {
        if (!why.empty())
            warn_file(
                "Die Vorbelegung \"%s\" wird nicht übernommen; die neue Position beginnt leer.",
                file, why);
    };
    if (fs::exists(model_template, ec) && !fs::exists(rmo, ec)) {
        std::string why;
        if (copy_file_replacing(model_template, rmo, &why)) created.push_back(rmo);
        refused(model_template, why);
        const fs::path teq = with_extension(model_template, ".teq");
        if (why.empty() && fs::exists(teq, ec) && !fs::exists(with_extension(rmo, ".teq"), ec)) {
            if (copy_file_replacing(teq, with_extension(rmo, ".teq"), &why))
                created.push_back(with_extension(rmo, ".teq"));
            if (!why.empty()) warn_file("Die Datei \"%s\" wird nicht mitkopiert.", teq, why);
        }
    }
    if (!(fs::exists(rmo, ec) && model_load(rmo.c_str(), 0) >= 0)) {
        // A template that cannot be read is not left behind as the new position's file.
        remove_files(created);
        if (model_load(rmo.c_str(), SYS_SPACE_FRAME) < 0) return false;
    }
    header_read();
    g_header.sys_type = 0;
    header_store();
    return true;
}

// A new position chooses its system type; false when it was not chosen.
bool choose_system_type() {
    header_read();
    if (g_header.sys_type != 0) return true;
    if (g_settings_dialog) {
        g_settings_dialog();
        header_read();
        return g_header.sys_type != 0;
    }
    const SystemRecord space = default_system_record(SYS_SPACE_FRAME);
    g_header.sys_type = space.sys_type;
    g_header.ndof = space.ndof;
    std::copy(std::begin(space.dof_active), std::end(space.dof_active), g_header.dof_active);
    header_store();
    return true;
}

// The position that was open before another one was loaded for opening comes back, because the
// other was not opened after all. When it cannot be read again, no position stays current, so
// that no save can write the other model over its file, and the program lets go of it as at the
// end: its undo copies go while they are still ours, then its lock.
void reopen_position(const fs::path& old) {
    const DbfRefusalAsReason one_message;
    if (model_load(old.c_str(), 0) < 0) {
        // Its undo copies stay: the last saved state in copy 00 and the pushed ones may be all
        // that is left of it, and they are named. Its lock goes as at the end, and a later open
        // of the position takes the copies.
        std::string why = model_open_error();
        const fs::path saved = undo_model_copy(names_of(old).undo_base, 0);
        std::error_code ec;
        if (may_write(old) && fs::is_regular_file(saved, ec))
            why += (why.empty() ? "" : "\n") +
                   format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                                "Der zuletzt gespeicherte Stand bleibt in \"%s\" "
                                                "erhalten.")
                                .c_str(),
                            saved.c_str());
        warn_file(
            "Die Position \"%s\" kann nicht wieder geöffnet werden; ihre Dateien bleiben "
            "unverändert.",
            old, why);
        undo_ring().forget();
        position_close();
        RTFX_SetCurrentFile("");
    }
    header_read();
    refresh();
}

// `declined`: the user chose not to open a position that another program holds.
enum class Opening { opened, not_opened, no_system_type, declined };

// Opens or creates the position `chosen` in place of `old` (empty when none is open). Nothing of
// the old position (model, undo copies, current name) changes before the new one is complete:
// a name that cannot be opened is reported once and leaves everything as it was; a new position
// whose system type was not chosen is not created, and the old position is loaded again.
Opening open_chosen(const fs::path& chosen, const fs::path& old) {
    std::vector<fs::path> created;
    const PositionPlace place = position_place(chosen);
    if (place == PositionPlace::folder_missing) {
        warn_file("Der Ordner \"%s\" existiert nicht.", chosen.parent_path());
        return Opening::not_opened;
    }
    Claim claim = claim_position(with_extension(chosen, ".rmo"));
    if (!claim.granted) return Opening::declined;
    if (place == PositionPlace::existing) {
        // An existing file that cannot be read, a dangling link or a link loop is never replaced
        // by a new position. One message says why.
        const DbfRefusalAsReason one_message;
        if (model_load(chosen.c_str(), 0) < 0) {
            report_unreadable(chosen);
            return Opening::not_opened;
        }
    } else if (!create_position(chosen, created)) {
        return Opening::not_opened;
    }
    if (!choose_system_type()) {
        remove_files(created);
        if (!old.empty()) reopen_position(old);
        return Opening::no_system_type;
    }
    // The copies of the position that was open go only now that the new one is in memory; at
    // start, those a previous run of the chosen position left behind. Copies of a position that
    // another program may hold (this one reads it only) are the holder's.
    if (old.empty() ? claim.read_only.empty() && may_write(chosen) : may_write(old))
        undo_ring().clear(names_of(old.empty() ? chosen : old), g_undo_max);
    if (!claim.unwritable.empty())
        warn_file(
            "Die Position \"%s\" kann hier nicht gespeichert werden; sie ist schreibgeschützt "
            "geöffnet.",
            with_extension(chosen, ".rmo"), claim.unwritable);
    else if (!claim.unlocked.empty())
        warn_file(
            "Die Position \"%s\" kann nicht gesperrt werden; sie ist schreibgeschützt geöffnet.",
            with_extension(chosen, ".rmo"), claim.unlocked);
    adopt_claim(claim);
    RTFX_SetCurrentFile((with_extension(chosen, ".rmo").string() + " /p").c_str());
    header_read();
    file_undo(10);
    return Opening::opened;
}

// Writes the position's model and section database (with the support-reaction export before and
// the preview after). The open section database then belongs to the saved files, also after an
// import or a save under another name.
bool save_position(const fs::path& position) {
    // A position opened read-only is left alone, its companions too; the store says why.
    if (read_only_open()) return model_save(position.c_str()) == 1;
    file_export_reactions(g_header);
    header_store();
    if (model_save(position.c_str()) != 1) return false;
    model_bind_section_db(position.c_str());
    // The preview follows the saved model: a preview that cannot be written (reported) costs
    // the model nothing.
    if (g_preview) g_preview(300);
    return true;
}

bool copy_generator_file(const fs::path& from_base, const fs::path& to_base) {
    const fs::path gen = fs::path(from_base.string() + ".gen");
    std::error_code ec;
    if (!fs::exists(gen, ec)) return true;
    std::string why;
    if (copy_file_replacing(gen, fs::path(to_base.string() + ".gen"), &why)) return true;
    if (!why.empty()) warn_file("Die Datei \"%s\" wird nicht mitkopiert.", gen, why);
    return false;
}

int import_position() {
    if (!g_import) {
        msg_out('W', file_translate("Der Import aus einer anderen Position ist in dieser "
                                    "Programmversion noch nicht verfügbar.")
                         .c_str());
        return 0;
    }
    std::string chosen;
    if (!ask_position("Position importieren", chosen)) return 0;
    if (!g_import->check(chosen)) return 0;
    const int mode = g_import->ask_mode();
    if (mode == 2 || mode == -2) {
        g_import->read_model(chosen, mode == 2 ? 1 : 0);
        header_read();
        refresh();
        return 2;
    }
    if (mode != 1 && mode != -1) return 0;
    const DbfRefusalAsReason one_message;
    if (model_load(chosen.c_str(), 0) < 0) {
        // The question emptied the model after its undo copy: that copy comes back.
        report_unreadable(chosen);
        file_undo(1);
        return 0;
    }
    const fs::path position = host_current_position();
    header_read();
    if (mode == -1) {
        g_header.self_weight_lc = 0;
        dbm_clear(CHAP_LAST);
    }
    // Without a position there is nowhere to write: the model waits for a name, which the end
    // asks for.
    if (position.empty()) {
        header_store();
        refresh();
        return 1;
    }
    const bool saved = save_position(position);
    copy_generator_file(position_base(chosen), position_base(position));
    refresh();
    if (saved) position_take_saved_state();
    return 1;
}

// Save as: the model goes to the new name first; only then does the old position return to its
// last saved state and lose its undo copies, and the new one become current.
int save_as() {
    const fs::path old = host_current_position();
    std::string chosen = start_folder();
    if (!g_save_as_dialog ||
        !g_save_as_dialog(file_translate("Position als Kopie sichern und öffnen"), chosen, chosen))
        return 0;
    const fs::path target = save_as_model_path(chosen);
    std::error_code ec;
    if (!old.empty() && fs::equivalent(target, old, ec)) return file_save(4);
    // The copy is the open position from now on: it is locked before it is written (a copy that
    // another program holds is refused by the save). One whose lock cannot be made is not
    // written: nothing would keep another program off it.
    Claim claim;
    claim.granted = true;
    claim.lock = std::make_unique<PositionLock>();
    const PositionLock::Result locked = claim.lock->acquire(target);
    if (locked == PositionLock::Result::failed) {
        warn_file("Die Position \"%s\" kann nicht gesperrt werden; sie wird nicht gespeichert.",
                  with_extension(target, ".rmo"), claim.lock->error());
        return 0;
    }
    if (locked != PositionLock::Result::taken) claim.lock.reset();
    // What the copy writes is known before anything is written: files that exist under those
    // names (the user's own, where the new name has no model file) are replaced only after the
    // question. A save that is refused anyway (another program holds the name) says so instead.
    const SaveAsFiles files = save_as_files(old.empty() ? fs::path() : position_base(old), target,
                                            g_section_db.project >= 0);
    if (model_save_refusal(target.string()).empty()) {
        std::vector<fs::path> existing = existing_files(files.written);
        existing.insert(existing.end(), files.replaced.begin(), files.replaced.end());
        if (!existing.empty() && msg_out('a', save_as_replace_question(existing).c_str()) != 1)
            return 0;
    }
    header_store();
    if (model_save(target.c_str()) != 1) return 0;
    // The new position's model file in another spelling ("Q.RMO", "Q.rdb") is replaced by the
    // copy now that it is written; one that is the copy itself (a folder that ignores case) or
    // that a program has open stays.
    for (const fs::path& p : files.replaced) {
        if (fs::equivalent(p, target, ec) || position_model_in_use(p)) continue;
        if (!fs::remove(p, ec) && ec)
            warn_file("Die Datei \"%s\" kann nicht gelöscht werden.", p, system_reason(ec));
    }
    if (!old.empty()) {
        const UndoNames names = names_of(old);
        // A position opened read-only is left as it is on disk, with the copies of its holder.
        // Its files keep what was saved into them last; only a restore from the ring that was not
        // saved since is taken back.
        if (!read_only_open() &&
            (!g_files_restored || undo_ring().back_to_saved(g_store, names, false)))
            undo_ring().clear(names, g_undo_max);
        // A companion whose new name belongs to yet another position stays behind, said once.
        if (!files.refused.empty()) msg_out('W', save_as_refused_note(files.refused).c_str());
        for (const auto& [from, to] : files.copies) {
            std::string why;
            copy_file_replacing(from, to, &why);
            if (!why.empty()) warn_file("Die Datei \"%s\" wird nicht mitkopiert.", from, why);
        }
    }
    adopt_claim(claim);
    RTFX_SetCurrentFile((with_extension(target, ".rmo").string() + " /p").c_str());
    model_bind_section_db(target.c_str());
    file_undo(-1);
    file_undo(10);
    position_take_saved_state();
    return 1;
}

int save_template() {
    bool configured = false;
    const fs::path model_template = defaults_template({}, &configured);
    if (!configured) return 1;
    header_read();
    const uint8_t type = g_header.sys_type;
    g_header.sys_type = 0;
    header_store();
    const int saved = model_save(model_template.c_str());
    g_header.sys_type = type;
    header_store();
    return saved == 1 ? 1 : 0;
}

}  // namespace

void header_read() {
    if (dbm_get(CHAP_RUMO, 1, &g_header) < 1) g_header = default_system_record(SYS_SPACE_FRAME);
}

void header_store() {
    dbm_put(CHAP_RUMO, 1, &g_header);
}

int frame_model_load(const char* path) {
    return model_load(path, 0) >= 0 ? 1 : -1;
}

int frame_model_save(const char* path) {
    return model_save(path) == 1 ? 1 : -1;
}

std::string app_title_text() {
    const char* code = g_header.sys_type == SYS_PLANE_FRAME   ? "ER"
                       : g_header.sys_type == SYS_GRILLAGE    ? "TR"
                       : g_header.sys_type == SYS_SPACE_FRAME ? "3D"
                                                              : "  ";
    // A position that another program holds is marked, so that the two windows differ.
    const std::string mark =
        read_only_open() ? " (" + file_translate("schreibgeschützt") + ")" : std::string();
    std::string title = host_get("KV-Name/").value_or("") + "/" + code +
                        host_get("KV-Version/").value_or("") + " - " +
                        host_get("file/dpfe").value_or("");
    if (title.size() + mark.size() > 259) title.resize(259 - std::min<size_t>(mark.size(), 259));
    return title + mark;
}

void set_yes_no_cancel(YesNoCancel ask) {
    g_ask = std::move(ask);
}

void set_save_elsewhere_question(YesNoCancel ask) {
    g_ask_elsewhere = std::move(ask);
}

void set_position_dialogs(PositionDialog open, PositionDialog save_as) {
    g_open_dialog = std::move(open);
    g_save_as_dialog = std::move(save_as);
}

void set_preview_writer(std::function<void(int)> writer) {
    g_preview = std::move(writer);
}

void set_settings_dialog(std::function<void()> dialog) {
    g_settings_dialog = std::move(dialog);
}

void set_position_refresh(std::function<void()> refresh_fn) {
    g_refresh = std::move(refresh_fn);
}

void set_position_import(PositionImport* import) {
    g_import = import;
}

namespace {

fs::path folder_of(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Whether two paths name the same file or folder: the same inode where it exists, else the same
// absolute name.
bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (const bool same = fs::equivalent(a, b, ec); !ec) return same;
    return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

// Whether the model files `a` and `b` ("<base>.rmo") are of one position: the same model file, or
// the same folder and name.
bool same_position(const fs::path& a, const fs::path& b) {
    return same_file(a, b) ||
           (a.filename() == b.filename() && same_file(folder_of(a), folder_of(b)));
}

// A file by what it is, not by its name: device and inode.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    auto operator<=>(const FileId&) const = default;
};
using FileIds = std::set<FileId>;

std::optional<FileId> file_id(const fs::path& p, bool follow) {
    struct stat st {};
    if ((follow ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The files a program that has the position `base` open works on: its model file and section
// database, where links lead, its own files and its undo copies beside it, as `read` has them.
FileIds files_in_use(const PositionFolder& read, const fs::path& base) {
    FileIds ids;
    const std::string stem = base.filename().string();
    for (const char* ext : {".rmo", ".rdb", ".teq"})
        if (read.contains(stem + ext))
            if (auto id = file_id(fs::path(base.string() + ext), true)) ids.insert(*id);
    for (const std::vector<fs::path>& list : {read.files(stem), read.undo_copies(stem)})
        for (const fs::path& p : list)
            if (auto id = file_id(p, false)) ids.insert(*id);
    return ids;
}

FileIds files_in_use(const fs::path& base) {
    return files_in_use(PositionFolder(base.parent_path(), base.filename().string()), base);
}

// The box that the position `rmo` is not deleted since another program holds the position
// `model`: that position itself (no `shared`), or another one that has rmo's file `shared` too.
void say_held(const fs::path& rmo, const fs::path& model, const LockHolder& holder,
              const fs::path& shared = {}) {
    if (shared.empty()) {
        msg_out('W', format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                                  "Die Position \"%s\" wird gerade von %s "
                                                  "bearbeitet; sie wird nicht gelöscht.")
                                  .c_str(),
                              model.c_str(), lock_holder_text(holder).c_str())
                         .c_str());
        return;
    }
    msg_out('W',
            format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                         "Die Position \"%s\" wird nicht gelöscht: ihre "
                                         "Datei \"%s\" gehört auch zur Position \"%s\", "
                                         "die gerade von %s bearbeitet wird.")
                         .c_str(),
                     rmo.c_str(), shared.c_str(), model.c_str(), lock_holder_text(holder).c_str())
                .c_str());
}

bool is_model_file(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".rmo" || ext == ".rdb";
}

// Whether the position `base` has a model file: a file, or a link, named "<base>.rmo" or
// "<base>.rdb" in any case.
bool has_model_file(const fs::path& base) {
    for (const char* ext : {".rmo", ".rdb"})
        if (struct stat st{}; ::lstat((base.string() + ext).c_str(), &st) == 0) return true;
    const std::vector<fs::path> files = position_files(base);
    return std::any_of(files.begin(), files.end(), is_model_file);
}

// Whether another program works on one of `files`: it holds a position in their folder (a live
// lock "<name>.rmo.~lck") to which one of them belongs, also through a link or a second name, or
// it has one of their model files open read-only. The box says who or that one does, and which
// position and file are the reason. `read` is the folder as the caller read it (it is read here
// when none is given).
bool in_use_elsewhere(const fs::path& folder, const fs::path& rmo,
                      const std::vector<fs::path>& files, const PositionFolder* read = nullptr) {
    std::optional<PositionFolder> own_read;
    if (!read) read = &own_read.emplace(folder);
    std::vector<std::pair<fs::path, FileId>> ids;
    for (const fs::path& p : files)
        if (auto id = file_id(p, false)) ids.emplace_back(p, *id);
    for (const std::string& stem : read->locked()) {
        const fs::path model = folder / (stem + ".rmo");
        const FileIds theirs = files_in_use(*read, position_base(model));
        const auto shared = std::find_if(
            ids.begin(), ids.end(), [&](const auto& file) { return theirs.count(file.second); });
        if (shared == ids.end()) continue;
        // Locks of this program are those of the open position, whose files are left out, and of
        // the position being deleted.
        if (position_access(model) != PositionAccess::other) continue;
        const std::optional<LockHolder> holder = position_lock_holder(model);
        if (!holder) continue;
        say_held(rmo, model, *holder, shared->first);
        return true;
    }
    for (const fs::path& p : files) {
        if (!is_model_file(p) || !position_model_in_use(p)) continue;
        warn_file(
            "Die Position \"%s\" ist in einem anderen Programm geöffnet; sie wird nicht "
            "gelöscht.",
            rmo);
        return true;
    }
    return false;
}

}  // namespace

int file_delete_position(const std::string& folder, const std::string& typed) {
    // A name in the folder, or the full path of a position in it; a name of another folder or of
    // none is said, a blank one is nothing typed.
    const std::string name = position_name_in_folder(folder, typed);
    if (name.empty()) {
        if (typed.find_first_not_of(" \t") != std::string::npos)
            msg_out('W', format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                                      "\"%s\" ist kein Name einer Position im "
                                                      "Ordner \"%s\"; nichts wurde gelöscht.")
                                      .c_str(),
                                  typed.c_str(), folder.c_str())
                             .c_str());
        return -1;
    }
    fs::path base = fs::path(folder) / name;
    std::string ext = base.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (ext == ".rmo" || ext == ".rdb") base.replace_extension();
    // "A.b" is a position of its own, whose model file is "A.b.rmo".
    const fs::path rmo = fs::path(base.string() + ".rmo");
    const fs::path open = host_current_position();
    // The open position is never deleted, under whatever name it is typed.
    if (!open.empty() && same_position(rmo, with_extension(open, ".rmo"))) {
        warn_file("Die Position \"%s\" ist geöffnet; sie wird nicht gelöscht.", rmo);
        return -1;
    }
    // A position that another program holds is its holder's. The lock of one with a model file is
    // held from here until its files are gone, so that nobody opens it meanwhile. A name without
    // one is a position by a live lock alone: a lock of ours would make it one and take files of a
    // shorter name's position (its undo copies "<name>~00.~rmo") from that position.
    PositionLock lock;
    if (!has_model_file(base)) {
        if (const std::optional<LockHolder> holder = position_lock_holder(rmo)) {
            say_held(rmo, rmo, *holder);
            return -1;
        }
    } else {
        switch (lock.acquire(rmo)) {
            case PositionLock::Result::taken:
                break;
            case PositionLock::Result::held_elsewhere:
                say_held(rmo, rmo, lock.holder());
                return -1;
            case PositionLock::Result::failed:
                warn_file(
                    "Die Position \"%s\" kann nicht gesperrt werden; sie wird nicht gelöscht.", rmo,
                    lock.error());
                return -1;
        }
    }
    // The folder is read once before the question and once after it: the files to delete, the
    // open position's and those of every position that another program holds come from that
    // reading.
    const fs::path where = folder_of(rmo);
    const std::string stem = base.filename().string();
    const bool open_here = !open.empty() && same_file(folder_of(open), where);
    const FileIds open_elsewhere =
        open.empty() || open_here ? FileIds() : files_in_use(position_base(open));
    // An undo copy of a held position that the name extends stays, and is said where it is all
    // the name has.
    fs::path kept_copy;
    const auto deletable = [&](const PositionFolder& read) {
        // No file of the open position goes, whatever its name: a second name or the file a
        // link of the open position leads to.
        const FileIds open_files =
            open_here ? files_in_use(read, position_base(open)) : open_elsewhere;
        std::vector<fs::path> files;
        for (const fs::path& p : read.files(stem)) {
            // The undo copies of a position that a program holds are its own ("P~00.~rmo" while
            // P is held), never those of a position "P~00" whose name they extend.
            if (const std::string holder = read.held_undo_copy(p.filename().string());
                !holder.empty() && holder != stem) {
                if (kept_copy.empty()) kept_copy = p;
                continue;
            }
            if (auto id = file_id(p, false); id && open_files.count(*id) == 0) files.push_back(p);
        }
        return files;
    };
    std::optional<PositionFolder> read(std::in_place, where);
    std::vector<fs::path> files = deletable(*read);
    if (files.empty()) {
        const std::string copy = kept_copy.filename().string();
        const fs::path holder_model =
            kept_copy.empty() ? fs::path() : where / (copy.substr(0, copy.size() - 8) + ".rmo");
        if (const std::optional<LockHolder> holder =
                holder_model.empty() ? std::nullopt : position_lock_holder(holder_model))
            say_held(rmo, holder_model, *holder, kept_copy);
        else
            warn_file("Zur Position \"%s\" gibt es keine Dateien; nichts wurde gelöscht.", rmo);
        return -1;
    }
    if (in_use_elsewhere(where, rmo, files, &*read)) return -1;
    const std::string question = format_c(
        LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                            "Soll die Position\n\n\"%s\"\n\nmit allen zugehörigen Dateien\n"
                            "wirklich gelöscht werden?")
            .c_str(),
        base.c_str());
    if (RTFX_MessageBox(("A " + question).c_str()) != 1) return -1;
    // While the question was open another program may have opened a position with these files.
    read.emplace(where);
    files = deletable(*read);
    if (in_use_elsewhere(where, rmo, files, &*read)) return -1;
    int deleted = 0;
    std::vector<fs::path> gone;
    std::string failed;  // the files that stay, each with the system's reason
    for (const fs::path& p : files) {
        make_owner_writable(p);
        std::error_code ec;
        if (fs::remove(p, ec)) {
            ++deleted;
            gone.push_back(p);
        } else if (ec) {
            failed += "\n" + p.string() + ": " + system_reason(ec);
        }
    }
    if (!failed.empty())
        msg_out(
            'W',
            (file_translate("Diese Dateien der Position wurden nicht gelöscht:") + failed).c_str());
    // Temporary files that writes of the deleted files left when they were killed.
    remove_stale_temps(gone);
    // Its undo copies in the private temporary folder go too, unless another program has taken
    // it meanwhile (a position without a model file is not locked here).
    if (position_access(rmo) != PositionAccess::other) remove_private_undo_copies(rmo);
    return deleted;
}

int file_open(int mode) {
    if (mode == 2) return import_position();
    // At start nothing is open yet; later the current position is the one in memory.
    const fs::path old = mode == 0 ? fs::path() : host_current_position();
    std::string path = mode == 0 ? host_get("file/dpfe").value_or("") : std::string();
    std::string folder;
    for (;;) {
        if (path.empty() &&
            !ask_position("Neue Position anlegen / vorhandene Position öffnen", path, folder))
            return 0;
        fs::path chosen(path);
        if (!chosen.has_extension()) chosen += ".rmo";
        switch (open_chosen(chosen, old)) {
            case Opening::opened:
                return 1;
            case Opening::no_system_type:
            case Opening::declined:
                return 0;
            case Opening::not_opened:
                break;
        }
        if (mode != 0) return 0;
        // A position that cannot be opened at start is not kept as the current one, so the next
        // start does not fail on it again; the user chooses another here.
        RTFX_SetCurrentFile("");
        std::error_code ec;
        folder = fs::is_directory(chosen.parent_path(), ec) ? chosen.parent_path().string() : "";
        path.clear();
    }
}

int file_save(int mode) {
    const fs::path position = host_current_position();
    switch (mode) {
        case 0:
        case 1: {
            // Nothing to lose: the model and the files are as they were at the last open or save.
            if (!position.empty() && !position_changed()) {
                if (mode == 0) file_undo(-1);
                return 1;
            }
            // A position that cannot be saved where it is (open read-only, or another program
            // has taken it) is not offered a save there: only one under another name. So is a
            // model of no position (the open one could not be read again; an import then came
            // into none).
            const std::string refusal =
                position.empty() ? std::string() : model_save_refusal(position.string());
            std::string elsewhere;
            if (position.empty())
                elsewhere = file_translate(
                    "Das Modell gehört zu keiner Position.\n"
                    "Soll es unter einem Namen gespeichert werden?");
            else if (!refusal.empty())
                elsewhere =
                    refusal + "\n" +
                    format_c(LOC_TranslateFormat(
                                 "Brix Eingabe", "rumo_i", "rumo_file",
                                 "Die Änderungen an \"%s\" können dort nicht gespeichert werden.\n"
                                 "Sollen sie unter einem anderen Namen gespeichert werden?")
                                 .c_str(),
                             host_get("file/fe").value_or("").c_str());
            if (!elsewhere.empty()) {
                const YesNoCancel& ask = g_ask_elsewhere ? g_ask_elsewhere : g_ask;
                const int answer = ask ? ask("KV-RUMO", elsewhere) : 0;
                if (answer < 0) return 0;
                if (answer > 0) {
                    if (save_as() == 0) return 0;
                    // The copy is the open position now: its undo copies go at the end too.
                    if (mode == 0) file_undo(-1);
                    return 1;
                }
                if (mode == 1) file_undo(12);
                return 1;
            }
            const std::string text =
                format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                             "Änderungen unter \"%s\" speichern?")
                             .c_str(),
                         host_get("file/fe").value_or("").c_str());
            const int answer = g_ask ? g_ask("KV-RUMO", text) : 0;
            if (answer < 0) return 0;
            if (answer > 0) {
                if (!save_position(position)) return 0;
                if (mode == 0) file_undo(-1);
                position_take_saved_state();
                return 1;
            }
            if (mode == 1) {
                file_undo(12);
                return 1;
            }
            // Without its last saved state back on disk the copies are the only way to it.
            if (file_undo(11) == 0) return 0;
            file_undo(-1);
            return 1;
        }
        case 2:
            return save_as();
        case 3:
            return save_template();
        case 4:
            if (position.empty()) {
                msg_out('W', file_translate("Es ist keine Position geöffnet; nichts wurde "
                                            "gespeichert.")
                                 .c_str());
                return 0;
            }
            if (!save_position(position)) return 0;
            file_undo(-1);
            file_undo(10);
            position_take_saved_state();
            return 1;
        default:
            return 1;
    }
}

bool position_read_only() {
    return read_only_open();
}

void position_lock_suspend() {
    if (!g_lock || !g_lock->held()) return;
    g_suspended = g_lock->model_path();
    g_lock->release();
}

bool position_lock_resume() {
    if (g_suspended.empty()) return true;
    const fs::path rmo = g_suspended;
    g_suspended.clear();
    if (!g_lock) g_lock = std::make_unique<PositionLock>();
    const PositionLock::Result result = g_lock->acquire(rmo);
    if (result == PositionLock::Result::taken) {
        g_lock->hold_model();
        return true;
    }
    // Without its lock back the position is read-only, whether someone took it meanwhile or
    // the lock can no longer be made.
    const std::string text =
        result == PositionLock::Result::held_elsewhere
            ? format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                           "Die Position \"%s\" wird inzwischen von %s "
                                           "bearbeitet.\nSie ist nun schreibgeschützt geöffnet.")
                           .c_str(),
                       rmo.c_str(), lock_holder_text(g_lock->holder()).c_str())
            : format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_file",
                                           "Die Position \"%s\" kann nicht wieder gesperrt "
                                           "werden; sie ist nun schreibgeschützt geöffnet.")
                           .c_str(),
                       rmo.c_str()) +
                  "\n" + g_lock->error();
    g_lock.reset();
    // A read-only position keeps no undo copies: the ring's copies go now, while they are still
    // ours, as they would at the end. A program that took the position meanwhile has them.
    if (may_write(rmo)) undo_ring().clear(names_of(rmo), g_undo_max);
    g_read_only = rmo;
    position_mark_read_only(rmo, true);
    msg_out('W', text.c_str());
    return false;
}

void position_close() {
    g_suspended.clear();
    if (read_only_open()) position_mark_read_only(g_read_only, false);
    g_read_only.clear();
    g_lock.reset();
}

void position_take_saved_state() {
    const fs::path position = host_current_position();
    std::optional<PositionImage> written = written_image();
    if (position.empty() || !written) {
        g_saved.reset();
        return;
    }
    SavedFiles files;
    bool model_read = false, sections_read = false;
    g_saved =
        SavedState{std::move(*written), disk_image(position, &files, &model_read, &sections_read)};
    // The position's files hold the saved state now: copy 00, which "Nein" at the end and
    // "Speichern unter..." put back, follows them, from the bytes just read. An empty ring (the
    // end, or a position that keeps no copies) has nothing to follow and no folder to make.
    g_files_restored = false;
    UndoRing& ring = undo_ring();
    if (read_only_open() || ring.entries().empty()) return;
    if (model_read) files.model.bytes = &g_saved->on_disk.model;
    if (sections_read) files.sections.bytes = &g_saved->on_disk.sections;
    ring.follow_saved(g_store, names_of(position), files);
}

bool position_changed() {
    const fs::path position = host_current_position();
    if (!g_saved || position.empty()) return true;
    const std::optional<PositionImage> written = written_image();
    return !written || !(*written == g_saved->written) ||
           !(disk_image(position) == g_saved->on_disk);
}

int file_undo(int op) {
    UndoRing& ring = undo_ring();
    if (op == -3) {
        ring.notify();
        return 1;
    }
    const fs::path position = host_current_position();
    if (position.empty()) return 0;
    const UndoNames names = names_of(position);
    // The copies belong to the program that holds the position: one that only reads it keeps
    // none and never writes the position's files.
    if (read_only_open()) {
        if (op == 12 && model_load(names.model().c_str(), 0) >= 0) {
            header_read();
            refresh();
        }
        return op == 0 || op == 1 ? 0 : 1;
    }
    switch (op) {
        case -1:
            ring.clear(names, g_undo_max);
            return 1;
        case 0:
            header_store();
            return ring.push(g_store, names) ? 1 : 0;
        case 1:
            if (!ring.restore(g_store, names)) return 0;
            g_files_restored = true;
            header_read();
            refresh();
            return 1;
        case 10:
            g_files_restored = false;
            return ring.take_initial(g_store, names) ? 1 : 0;
        case 11:
            if (!ring.back_to_saved(g_store, names, false)) return 0;
            g_files_restored = false;
            return 1;
        case 12: {
            const uint8_t type = g_header.sys_type;
            if (!ring.back_to_saved(g_store, names, true)) return 0;
            g_files_restored = false;
            header_read();
            g_header.sys_type = std::max(g_header.sys_type, type);
            header_store();
            refresh();
            position_take_saved_state();
            return 1;
        }
        case 20: {
            const fs::path from = undo_base_for(position, g_undo_in_temp != 1);
            ring.move(from, names.undo_base);
            // The position's folder in the private folder, emptied by the move, goes.
            if (from.parent_path() == private_undo_folder(position))
                ::rmdir(from.parent_path().c_str());
            return 1;
        }
        default:
            return 0;
    }
}

}  // namespace rumo
