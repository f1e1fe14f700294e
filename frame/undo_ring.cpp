// The undo ring: numbering, the list, and the copies on disk.
#include "frame/undo_ring.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <tuple>

#include "frame/position_names.h"
#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "platform/host/temp_file.h"
#include "platform/sections_db/section_db_schema.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/messages.h"
#include "store/model_file_format.h"

namespace rumo {
namespace fs = std::filesystem;

namespace {

bool both_exist(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::is_regular_file(a, ec) && fs::is_regular_file(b, ec);
}

// A position's file or copy: only a plain file within what its format allows is read, so a
// folder, pipe or device under such a name neither blocks nor runs away.
std::optional<std::string> read_all(const fs::path& p, std::uintmax_t limit,
                                    std::string* reason = nullptr) {
    std::string bytes, why;
    if (read_plain_file(p, limit, bytes, why) != PlainRead::ok) {
        if (reason) *reason = "Die Datei " + p.string() + " kann nicht gelesen werden: " + why;
        return std::nullopt;
    }
    return bytes;
}

constexpr std::uintmax_t kSectionsLimit = teq_schema::kMaxFileBytes;

// Writes a model file and its section database as one unit: both targets change, or neither.
bool write_pair(const std::string& model, const std::string& sections, const fs::path& model_to,
                const fs::path& sections_to, std::string* why) {
    for (const fs::path& p : {model_to, sections_to}) make_owner_writable(p);
    AtomicFile a(model_to), b(sections_to);
    if (!a.write(model) || !b.write(sections)) {
        if (why) *why = a.error().empty() ? b.error() : a.error();
        return false;
    }
    AtomicFile* files[] = {&a, &b};
    return commit_together(files, why);
}

// Copies a model file and its section database onto another pair as one unit: both targets
// change, or neither.
bool copy_pair(const fs::path& model_from, const fs::path& sections_from, const fs::path& model_to,
               const fs::path& sections_to, std::string* why = nullptr) {
    std::string reason;
    const auto model = read_all(model_from, MODEL_FILE_MAX_BYTES, &reason);
    const auto sections = model ? read_all(sections_from, kSectionsLimit, &reason) : std::nullopt;
    if (!model || !sections) {
        if (why) *why = reason;
        return false;
    }
    // A pair that holds these bytes already is left alone: a write-protected position stays so.
    if (read_all(model_to, MODEL_FILE_MAX_BYTES) == model &&
        read_all(sections_to, kSectionsLimit) == sections)
        return true;
    return write_pair(*model, *sections, model_to, sections_to, why);
}

// Whether the copies live in the position's own folder in the private folder, which the reset
// removes once it is empty: that folder, else an empty path.
fs::path own_private_folder(const UndoNames& names) {
    const fs::path own = private_undo_folder(names.model());
    return !own.empty() && names.undo_base.parent_path() == own ? own : fs::path();
}

// A copy that goes into that folder makes it again (for its owner only).
void make_own_folder(const UndoNames& names) {
    if (const fs::path own = own_private_folder(names); !own.empty()) ::mkdir(own.c_str(), 0700);
}

}  // namespace

FileStamp file_stamp(const fs::path& path) {
    struct stat st {};
    FileStamp stamp;
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp.kind = S_ISREG(st.st_mode) ? FileStamp::Kind::plain : FileStamp::Kind::other;
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ctime_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

fs::path UndoNames::model() const {
    return fs::path(position.string() + ".rmo");
}

fs::path UndoNames::sections() const {
    return fs::path(position.string() + ".teq");
}

UndoRing& undo_ring() {
    static UndoRing ring;
    return ring;
}

void remove_undo_copies(const UndoNames& names) {
    std::error_code ec;
    std::vector<fs::path> written;
    std::string strangers;
    for (int k = 0; k < UNDO_LEVELS_MAX; ++k) {
        const fs::path model = undo_model_copy(names.undo_base, k);
        for (const fs::path& copy : {model, undo_section_copy(names.undo_base, k)}) {
            fs::remove(copy, ec);
            // What a program that died while writing the copy left beside it: the kept old copy
            // and the temporary files of writers that are gone; each only as a leftover of ours
            // (a second name of another file, or a file held, stays).
            remove_abandoned(copy.string() + ".~old", copy);
            written.push_back(copy);
        }
        // The pair's journal, named after the model copy, goes as the pair's save takes it: only
        // a journal of ours for the copy alone or with its section database. Any other file
        // under its name is the user's and stays, said as the recovery of a pair says it.
        const fs::path journal = model.string() + ".~pair";
        if (remove_left_journal(journal, 1) == LeftJournal::not_ours)
            strangers +=
                (strangers.empty() ? "" : "\n") +
                format_c(LOC_TranslateFormat(
                             "Brix Eingabe", "rumo_i", "rumo_file",
                             "Die Datei %s stammt nicht von KV-RUMO und bleibt unverändert.")
                             .c_str(),
                         journal.c_str());
        written.push_back(journal);
    }
    // Beside the position the start has looked for these already.
    remove_stale_temps_once(written);
    // The position's own folder in the private folder goes once nothing is left in it.
    if (const fs::path own = own_private_folder(names); !own.empty()) ::rmdir(own.c_str());
    if (!strangers.empty()) msg_out('W', strangers.c_str());
}

void UndoRing::clear(const UndoNames& names, int levels) {
    remove_undo_copies(names);
    levels_ = clamp_undo_levels(levels);
    last_ = count_ = current_ = selection_ = 0;
    copy0_known_ = false;
    rebuild();
}

void UndoRing::forget() {
    last_ = count_ = current_ = selection_ = 0;
    copy0_known_ = false;
    rebuild();
}

bool UndoRing::push(UndoStore& store, const UndoNames& names) {
    if (count_ == 0) return false;
    int next = copy_at(current_) + 1;
    if (next >= levels_) next = 1;
    // The new copy is complete before the undone states it replaces are deleted.
    // A copy that cannot be written was reported by the store, with its reason.
    make_own_folder(names);
    if (!store.save_copy(undo_model_copy(names.undo_base, next))) return false;
    std::error_code ec;
    for (int i = 0; i < current_; ++i) {
        const int n = copy_at(i);
        if (n == next) continue;
        fs::remove(undo_model_copy(names.undo_base, n), ec);
        fs::remove(undo_section_copy(names.undo_base, n), ec);
    }
    last_ = next;
    count_ = std::min(count_ - current_ + 1, levels_);
    current_ = selection_ = 0;
    rebuild();
    return true;
}

bool UndoRing::restore(UndoStore& store, const UndoNames& names) {
    if (count_ == 0) return false;
    const int index = std::clamp(selection_, 0, count_ - 1);
    const int n = copy_at(index);
    const fs::path model = undo_model_copy(names.undo_base, n);
    const fs::path sections = undo_section_copy(names.undo_base, n);
    if (!both_exist(model, sections)) {
        warn_file(
            "Der gesicherte Bearbeitungsstand \"%s\" ist nicht vorhanden; der aktuelle Stand "
            "bleibt erhalten.",
            model);
        return false;
    }
    if (!store.load(model)) {
        warn_file(
            "Der gesicherte Bearbeitungsstand \"%s\" kann nicht gelesen werden; der aktuelle "
            "Stand bleibt erhalten.",
            model);
        return false;
    }
    // The model holds the copy now; the position's files follow it, unless one of them could
    // not be read: that is replaced only by a save, which asks first.
    if (!store.files_unread(names.model())) {
        if (std::string why; copy_pair(model, sections, names.model(), names.sections(), &why))
            store.bind(names.model());
        else
            warn_file("Die Dateien der Position \"%s\" können nicht überschrieben werden.",
                      names.model(), why);
    }
    current_ = index;
    selection_ = std::min(current_ + 1, count_ - 1);
    rebuild();
    return true;
}

bool UndoRing::write_initial(UndoStore& store, const UndoNames& names) {
    // The position's files as they are now; a file that was not read when the position was
    // opened is not read here either.
    SavedFiles files;
    std::string model, sections;
    const bool unread = store.files_unread(names.model());
    for (auto [file, path, limit, bytes] :
         {std::tuple{&files.model, names.model(), MODEL_FILE_MAX_BYTES, &model},
          std::tuple{&files.sections, names.sections(), kSectionsLimit, &sections}}) {
        // Taken before the file is read: a file that changes meanwhile is copied again later.
        file->stamp = file_stamp(path);
        if (unread || file->stamp.kind != FileStamp::Kind::plain) continue;
        if (std::optional<std::string> read = read_all(path, limit, &file->why)) {
            *bytes = std::move(*read);
            file->bytes = bytes;
        }
    }
    return write_saved(store, names, files);
}

bool UndoRing::write_saved(UndoStore& store, const UndoNames& names, const SavedFiles& files) {
    // The position's own files byte for byte; what it lacks (a new position, one read from an
    // old format, a missing section database) comes from the model in memory. So does the whole
    // copy of a position with a file that could not be read (one too large to copy among them):
    // the copy never goes back onto such a file, and it holds the state the model began with.
    const fs::path model = undo_model_copy(names.undo_base, 0);
    const fs::path sections = undo_section_copy(names.undo_base, 0);
    copy0_known_ = false;
    const bool unread = store.files_unread(names.model());
    const bool have_model = !unread && files.model.stamp.kind == FileStamp::Kind::plain;
    const bool have_sections = !unread && files.sections.stamp.kind == FileStamp::Kind::plain;
    const bool copied = have_model && have_sections;
    std::string why;
    bool ok = true;
    // A file that is there but was not read cannot be followed.
    for (const auto& [have, file] :
         {std::pair{have_model, &files.model}, std::pair{have_sections, &files.sections}})
        if (ok && have && !file->bytes) {
            ok = false;
            why = file->why;
        }
    make_own_folder(names);
    bool reported = false;
    if (ok && copied) {
        ok = write_pair(*files.model.bytes, *files.sections.bytes, model, sections, &why);
    } else if (ok) {
        ok = store.save_copy(model);
        reported = !ok;
        if (ok && have_model != have_sections) {
            const fs::path& to = have_model ? model : sections;
            make_owner_writable(to);
            ok = write_file_atomic(to, have_model ? *files.model.bytes : *files.sections.bytes,
                                   &why);
        }
    }
    if (!ok && !reported)
        warn_file("Der Bearbeitungsstand kann nicht gesichert werden (\"%s\").", model, why);
    if (ok) {
        copy0_known_ = true;
        copy0_model_ = files.model.stamp;
        copy0_sections_ = files.sections.stamp;
    }
    return ok;
}

bool UndoRing::take_initial(UndoStore& store, const UndoNames& names) {
    if (!write_initial(store, names)) {
        rebuild();
        return false;
    }
    current_ = selection_ = 0;
    count_ = std::min(count_ + 1, levels_);
    rebuild();
    return true;
}

bool UndoRing::follow_saved(UndoStore& store, const UndoNames& names, const SavedFiles& files) {
    // An empty ring has no copies to keep: the position was closed, or it keeps none.
    if (count_ == 0) return true;
    // Copy 00 was taken from these very files (at the open or the save that wrote them).
    if (copy0_known_ && files.model.stamp == copy0_model_ &&
        files.sections.stamp == copy0_sections_)
        return true;
    return write_saved(store, names, files);
}

bool UndoRing::back_to_saved(UndoStore& store, const UndoNames& names, bool reload) {
    if (count_ == 0) return true;
    const fs::path model = undo_model_copy(names.undo_base, 0);
    const fs::path sections = undo_section_copy(names.undo_base, 0);
    std::string why;
    // Files that could not be read were never written since: they stay as they are.
    const bool unread = store.files_unread(names.model());
    if (!unread && (!both_exist(model, sections) ||
                    !copy_pair(model, sections, names.model(), names.sections(), &why))) {
        warn_file(
            "Der zuletzt gespeicherte Stand \"%s\" kann nicht zurückgeschrieben werden; die "
            "gesicherten Stände bleiben erhalten.",
            model, why);
        return false;
    }
    // The position's files hold copy 00 now.
    if (!unread) {
        copy0_known_ = true;
        copy0_model_ = file_stamp(names.model());
        copy0_sections_ = file_stamp(names.sections());
    }
    if (reload && !store.load(names.model())) {
        warn_file("Die Position \"%s\" kann nicht gelesen werden.", names.model());
        return false;
    }
    current_ = count_ - 1;
    selection_ = std::min(current_ + 1, count_ - 1);
    rebuild();
    return true;
}

void UndoRing::move(const fs::path& from, const fs::path& to) const {
    if (from == to) return;
    std::error_code ec;
    for (int k = 0; k < UNDO_LEVELS_MAX; ++k) {
        for (const auto name : {&undo_model_copy, &undo_section_copy}) {
            const fs::path source = name(from, k);
            if (fs::exists(source, ec)) move_file(source, name(to, k));
        }
    }
}

void UndoRing::select(int i) {
    if (i >= 0 && i < static_cast<int>(list_.size())) selection_ = i;
}

int UndoRing::copy_at(int index) const {
    if (index < 0 || index >= static_cast<int>(list_.size())) return 0;
    return list_[static_cast<size_t>(index)].copy;
}

void UndoRing::rebuild() {
    list_.clear();
    if (count_ > 0) {
        int k = last_;
        for (int i = 0; i < count_ - 1; ++i) {
            if (k <= 0) k = levels_ - 1;
            list_.push_back({format_c("%.2i%s", k, i == current_ ? "*" : ""), k});
            --k;
        }
        list_.push_back({current_ == count_ - 1 ? "A*" : "A", 0});
    }
    selection_ = list_.empty() ? 0 : std::clamp(selection_, 0, count_ - 1);
    notify();
}

}  // namespace rumo
