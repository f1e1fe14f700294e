// A file that replaces its target only when it was written completely: the bytes go to a
// temporary file in the same folder, which is flushed to disk and renamed over the target on
// commit; the folder is flushed after the rename so that a power cut cannot undo it. Until then,
// and on any failure, the target stays as it was.
//
// A target that exists and is write-protected, or is a folder, pipe or device (or a link to one),
// is never replaced: the file fails at once with the reason. Its mode bits decide, so that root,
// whom the system lets write anyway, keeps to them too.
//
// Files that belong together (a position and its section database) are replaced as one unit by
// commit_together: should the program die between the renames, recover_together, called before
// the files are next read, puts the complete older set back.
#pragma once

#include <sys/types.h>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host/temp_file.h"

namespace rumo {

class AtomicFile {
  public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();  // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the temporary file could not be created.
    bool ok() const { return ok_; }
    // Appends bytes (buffered); false once any write failed.
    bool write(const void* data, size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    // Flushes, syncs and closes the temporary file without renaming it; false when any step
    // failed. commit and commit_together call it themselves.
    bool finish();
    // Finishes and renames. False when any step failed; the target is then untouched, except
    // that a failed flush of the folder after the rename leaves the new file in place.
    bool commit();
    // What went wrong, in German for the user, empty when nothing did.
    const std::string& error() const { return error_; }
    // The system's reason alone ("Datei zu groß"), for callers that name the file themselves.
    const std::string& reason() const { return reason_; }
    const std::filesystem::path& target() const { return target_; }

    // Replaces the low-level write (tests simulate a full disk); nullptr restores ::write.
    using WriteHook = std::function<ssize_t(int fd, const void* data, size_t size)>;
    static void set_write_hook(WriteHook hook);

  private:
    friend bool commit_together(std::span<AtomicFile* const> files, std::string* error);
    void fail(const std::string& what);
    void fail(const std::string& what, const std::string& reason);
    // Fails with the reason when the target is (or links to) a folder, pipe or device.
    bool refuse_special();
    // Writes all of `data` to the temporary file; false once any write failed.
    bool write_out(const char* data, size_t size);
    bool flush();

    std::filesystem::path target_;
    TempFile temp_;
    bool ok_ = false;
    bool finished_ = false;
    bool committed_ = false;
    std::string buffer_;
    std::string error_;
    std::string reason_;
};

// False when `target` may not be replaced: it has no write permission bit at all, this process
// may not write it, or it is a link that loops or leads to a missing file (errno then tells why).
// A missing target is writable.
bool target_writable(const std::filesystem::path& target);

// Why `target` may not be replaced, in German with the file's name: write-protected, a link that
// loops, a link whose target is missing. Empty when it may be replaced.
std::string target_unwritable_reason(const std::filesystem::path& target);

// Writes `bytes` to `path` through an AtomicFile. On false, `why` (when given) holds the German
// message with the file and the reason.
bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes,
                       std::string* why = nullptr);

// The reason given when a name that a file should take belongs to a folder, pipe or device.
inline constexpr const char* kNameTakenNotPlain =
    "der Name gehört einem Ordner, einer Pipe oder einem Gerät, keiner gewöhnlichen Datei";

// Copies `from` to `to` (a backup such as "<name>.bak") through an AtomicFile: a link named `to`
// is replaced, never written through, and a copy that fails leaves the old `to` as it was. A `to`
// that is (or links to) a folder, pipe or device is left alone and refused with kNameTakenNotPlain.
// On false, `why` holds the reason alone (without the file name), for the caller's own message.
bool copy_file_atomic(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::string& why);

// Replaces every target of `files` with its new contents as one unit. The old targets are kept
// beside them ("<target>.~old") and a journal ("<first target>.~pair") is written before the
// first rename and removed after the last; both are held locked while the save works and are gone
// when the result is true. A file under one of these names that is not a leftover of ours (see
// take_abandoned; for the journal, also one of our form) stays, and the save is refused with its
// name. On false `error` says why and the old targets are back in place, unless only the last
// flush of the folder failed (the new set is then in place but may not survive a power cut).
bool commit_together(std::span<AtomicFile* const> files, std::string* error = nullptr);

// What stands under the name of a journal of commit_together ("<first target>.~pair") once
// remove_left_journal has looked at it.
enum class LeftJournal {
    free,      // nothing (any more): a leftover of ours went
    at_work,   // a save at work holds it
    not_ours,  // a file that is not a leftover of ours; it stays
};
// Removes `journal` when it is a leftover of a save by commit_together of at least `count` files:
// a plain file of this user that nobody holds (see take_abandoned) and that reads as a journal of
// ours. The check commit_together makes before it takes the name.
LeftJournal remove_left_journal(const std::filesystem::path& journal, size_t count);

// Called before files saved with commit_together are read: a journal of ours left by a save that
// did not finish puts the older files back; kept old files and the temporary files of writers that
// are gone, of our own naming, that belong to the targets are removed (the latter in one look
// through the folder, and none when this process has just looked for them:
// remove_stale_temps_once). Only leftovers of ours go (see take_abandoned; a kept old file may be
// a second name of its target). A journal that is not one of ours is not acted on, and the kept
// old files stay with it; such a file, or a kept old file that is not ours, is said in a box and
// left unchanged. Returns true when an unfinished save was rolled back.
bool recover_together(std::span<const std::filesystem::path> targets);

// The steps of commit_together, for tests that stop the program between them.
enum class CommitStep {
    written,    // all temporary files complete
    kept_old,   // old targets kept beside them
    journal,    // journal in place
    renamed,    // one more target replaced (once per file)
    committed,  // journal removed: the new set holds
    done,       // kept old targets removed
};
using CommitStepHook = std::function<void(CommitStep)>;
void set_commit_step_hook(CommitStepHook hook);

// Flushes the folder that holds `file` so that renames and removals in it persist; false on
// failure (a file system that cannot flush folders counts as success).
bool sync_folder_of(const std::filesystem::path& file);

}  // namespace rumo
