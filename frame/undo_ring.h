// The undo ring of a position: numbered copies of the model file and its section database from
// which the user restores an earlier state. Copy 00 ("A") holds the state of the last open or
// save; copies 01 .. M-1 are written by pushes and reused in a ring. The list shown in the tool
// bar's combo box runs from the newest copy down to "A".
//
// The ring only names, copies and deletes files; the model itself is written and read through an
// UndoStore, so that the arithmetic can be driven without the program's store.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rumo {

// What the ring needs of the model store.
class UndoStore {
  public:
    virtual ~UndoStore() = default;
    // Writes the model in memory into the model file `path` and its section database into the
    // file named by section_db_path(path), without moving the open database's own file. True
    // when both are complete on disk; a failure is reported by the store, with its reason.
    virtual bool save_copy(const std::filesystem::path& path) = 0;
    // Makes the model file `path` with the section database beside it the model in memory. False
    // leaves the model and its open database as they were.
    virtual bool load(const std::filesystem::path& path) = 0;
    // The open section database belongs from now on to the position `path` (whose ".teq" holds
    // the same state): saves without a name go there.
    virtual bool bind(const std::filesystem::path& path) = 0;
    // Whether a file of the position whose model file is `model` could not be read when it was
    // opened (an incomplete model file, a section database that is damaged or too large) and has
    // not been replaced with the user's consent since. The ring then leaves the position's files
    // alone: only a save, which asks first, may replace them.
    virtual bool files_unread(const std::filesystem::path& /*model*/) { return false; }
};

// Where a position's files and its copies are.
struct UndoNames {
    std::filesystem::path position;          // the position's folder and name without extension
    std::filesystem::path undo_base;         // the copies' folder and name
    std::filesystem::path model() const;     // position + ".rmo"
    std::filesystem::path sections() const;  // position + ".teq"
};

// Which version of a file is on disk, told without reading it: a save gives the file a new inode
// or at least new times. Missing files compare equal.
struct FileStamp {
    enum class Kind { missing, plain, other } kind = Kind::missing;
    dev_t dev = 0;
    ino_t ino = 0;
    std::int64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::int64_t ctime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of `path`, following links as the readers do.
FileStamp file_stamp(const std::filesystem::path& path);

// The position's files as the caller read them after a save: each file's stamp, taken before it
// was read, and its bytes (null when it was not read: missing, not a plain file, too large, or
// unreadable, `why` then saying the reason where there is one).
struct SavedFile {
    FileStamp stamp;
    const std::string* bytes = nullptr;
    std::string why;
};
struct SavedFiles {
    SavedFile model, sections;
};

// One line of the combo box.
struct UndoEntry {
    std::string text;  // "%.2i%c" or "A%c", marked with '*' when the model holds this state
    int copy = 0;      // copy number, 0 for "A"
};

// Deletes every copy under the undo base (all UNDO_LEVELS_MAX numbers) with what killed writes of
// them left, and then the position's folder in the private folder when the copies were there and
// it is empty now.
void remove_undo_copies(const UndoNames& names);

class UndoRing {
  public:
    // Empties the ring and deletes every copy the position may have (remove_undo_copies: all
    // numbers, so that a smaller ring size leaves nothing behind); `levels` (clamped to 2..100)
    // is the size M from now on.
    void clear(const UndoNames& names, int levels);
    // Empties the list and leaves the copies on disk: they are all that is left of a position
    // that can no longer be read.
    void forget();
    // Stores the current model as a new copy; the states undone since the last push are
    // discarded. False when the copy could not be written (reported by the store; the ring is
    // then as before).
    bool push(UndoStore& store, const UndoNames& names);
    // Restores the state selected in the list. Both copy files are checked and the copy is loaded
    // before anything else changes; on failure the model and the ring stay as they were (reported).
    // The position's files follow the model, unless one of them was not read (files_unread).
    bool restore(UndoStore& store, const UndoNames& names);
    // Takes copy 00 after an open or a save: the state the model now holds becomes "A" (the
    // position's files when it has them and they were read, else the model written by the store).
    bool take_initial(UndoStore& store, const UndoNames& names);
    // After the position's files were saved again (also by a program the position was handed
    // to): copy 00 takes the state they hold, as take_initial does, and the list stays. The
    // bytes come from `files`, as the caller read them; nothing is read or written when copy 00
    // was taken from the files with these stamps already. Nothing when the ring is empty. False
    // when the copy could not be written (reported).
    bool follow_saved(UndoStore& store, const UndoNames& names, const SavedFiles& files);
    // Puts copy 00 back onto the position's files (not onto those that were not read:
    // files_unread), and with `reload` into the model as well. False when copy 00 is missing or
    // could not be copied (reported; nothing changed then).
    bool back_to_saved(UndoStore& store, const UndoNames& names, bool reload);
    // Moves every copy from the undo base `from` to `to` (the list stays).
    void move(const std::filesystem::path& from, const std::filesystem::path& to) const;

    // The list as the combo box shows it, and the index it selects.
    const std::vector<UndoEntry>& entries() const { return list_; }
    int selection() const { return selection_; }
    // The user picked index i in the combo box.
    void select(int i);
    int current() const { return current_; }
    int levels() const { return levels_; }
    int last_number() const { return last_; }
    // Restore and the combo box are usable only with entries and without results.
    bool restore_enabled(bool results_exist) const { return !list_.empty() && !results_exist; }

    // Called after every change of the list (the tool bar shows it).
    void set_listener(std::function<void()> listener) { listener_ = std::move(listener); }
    void notify() const {
        if (listener_) listener_();
    }

  private:
    bool write_initial(UndoStore& store, const UndoNames& names);
    bool write_saved(UndoStore& store, const UndoNames& names, const SavedFiles& files);
    void rebuild();
    int copy_at(int index) const;

    int levels_ = 100;
    int last_ = 0;
    int count_ = 0;
    int current_ = 0;
    int selection_ = 0;
    std::vector<UndoEntry> list_;
    std::function<void()> listener_;
    // The stamps of the position's files whose state copy 00 holds, when it is known.
    bool copy0_known_ = false;
    FileStamp copy0_model_, copy0_sections_;
};

// The program's one ring.
UndoRing& undo_ring();

}  // namespace rumo
