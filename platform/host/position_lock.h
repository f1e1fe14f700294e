// The lock of a position shared by the programs of the suite: a program that opens a position
// holds an advisory lock (flock) on a lock file beside its model file ("<model file>.~lck"), so a
// second opener, in another program or another copy of the same one, learns who has it and may
// only read it. The kernel lets go of the lock when the holder dies; a lock file left behind then
// means nothing. The holder writes its program name, process id, user and host into the file.
//
// The process keeps a table of the positions it holds or opened read-only; the store asks it before
// it saves or tidies up after a save that did not finish.
#pragma once

#include <sys/types.h>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rumo {

// Who holds a position's lock, as written into the lock file.
struct LockHolder {
    std::string program;
    long pid = 0;
    std::string user;
    std::string host;
};

// "rumo (Prozess 4711, anna@werkstatt)", for the user.
std::string lock_holder_text(const LockHolder& holder);

// The lock file of a model file: "<model file>.~lck".
std::filesystem::path position_lock_file(const std::filesystem::path& model_path);

class PositionLock {
  public:
    enum class Result {
        taken,           // the lock is held now
        held_elsewhere,  // another process (or another lock of this one) has it: see holder()
        failed,          // the lock file cannot be made or locked: see error()
    };

    PositionLock() = default;
    ~PositionLock();  // lets go of the lock
    PositionLock(const PositionLock&) = delete;
    PositionLock& operator=(const PositionLock&) = delete;

    // Takes the lock of the position whose model file is `model_path`, without waiting, and writes
    // this process into the lock file under `program` (the process's own name when empty). A lock
    // held already is let go first, unless it is the same position's.
    Result acquire(const std::filesystem::path& model_path, std::string_view program = {});
    // Lets go of the lock and removes the lock file; nothing when none is held.
    void release();
    // While the lock is held, keeps the position's model file (".rmo" and ".rdb" of the name,
    // following links) open under a shared read lock, as a read-only opener does, so that
    // position_model_in_use sees the position held by the model file itself, wherever it was
    // opened from. A program that has the position open calls it; a save that replaces the model
    // file moves the read lock onto the new file (position_models_follow). Goes with the lock.
    void hold_model();

    bool held() const { return fd_ >= 0; }
    const std::filesystem::path& model_path() const { return path_; }
    // After held_elsewhere: who has it (as far as the lock file says).
    const LockHolder& holder() const { return holder_; }
    // After failed: why, in German for the user, with the lock file's name; a link, folder, pipe
    // or device in its place is named as what it is.
    const std::string& error() const { return error_; }

  private:
    int fd_ = -1;
    std::filesystem::path path_;
    LockHolder holder_;
    std::string error_;
};

// Who holds the lock of `model_path` now, when anyone does (this process through a PositionLock
// included); nullopt when it is free or cannot be told.
std::optional<LockHolder> position_lock_holder(const std::filesystem::path& model_path);

// How this process may treat a position's files.
enum class PositionAccess {
    free,       // nobody holds it
    own,        // a PositionLock of this process holds it
    read_only,  // opened without the lock: it is only read
    other,      // another process holds it
};
PositionAccess position_access(const std::filesystem::path& model_path);
// Marks a position as opened read-only by this process (or no longer, with `on` false). While it
// is marked, the process keeps its model file (".rmo" and ".rdb" of the name, following links)
// open under a shared read lock, which position_model_in_use sees: a read-only opener holds no
// lock file, and the position must not be deleted under it all the same.
void position_mark_read_only(const std::filesystem::path& model_path, bool on);

// Whether a program has the model file `file` (a plain file, not followed when it is a link) open
// read-only, as position_mark_read_only keeps it, or open as its position (hold_model), in this
// process through another descriptor too.
bool position_model_in_use(const std::filesystem::path& file);

// Moves the read locks of hold_model onto the files now under the held names, where a save
// replaced a model file (or wrote the first one of a new position); the writes that replace a file
// call it.
void position_models_follow();

}  // namespace rumo
