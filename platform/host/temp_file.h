// The temporary file a writer fills before it replaces its target: made exclusively beside the
// target under a name of our own ("<target>.~savXXXXXX") and locked (flock) from the moment it
// exists until the writer lets go of it. The kernel lets go of the lock when the writer dies, so a
// temporary file that can be locked belongs to nobody: it is what a write that was killed left
// behind, and the sweeps below remove it. A file still locked is a write at work (in this or
// another program) and is never touched.
#pragma once

#include <sys/types.h>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

class TempFile {
  public:
    TempFile() = default;
    ~TempFile();  // removes the file unless it was moved to its target
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Makes a new, empty, locked file beside `target` with the permissions `mode`; false with
    // errno set when it cannot be made. A file left by a writer that died is removed first.
    bool create(const std::filesystem::path& target, mode_t mode);
    // The descriptor to write to; -1 before create and after close_fd.
    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    // Closes the descriptor that writes, with close's own result (false, errno set); the file
    // stays locked.
    bool close_fd();
    // Renames the file over `target` and lets go of the lock; false with errno set.
    bool move_to(const std::filesystem::path& target);
    // Removes the file (unless it was moved) and lets go of it.
    void discard();

  private:
    int fd_ = -1;
    int lock_fd_ = -1;  // shares the lock with fd_ and keeps it after close_fd
    std::string name_;
};

// A private folder for a program's scratch files ("<base>/<prefix>XXXXXX", for the owner only),
// locked as a TempFile is for as long as this object lives. The program puts only the files named
// in `contents` into it; at the end those go and then the folder, and folders of the same prefix
// whose programs died go the same way when a new one is made. A folder that holds anything else
// is none of ours alone and stays.
class TempFolder {
  public:
    TempFolder() = default;
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // False with errno set when the folder cannot be made.
    bool create(const std::filesystem::path& base, const std::string& prefix,
                std::vector<std::string> contents);
    const std::filesystem::path& path() const { return path_; }

  private:
    int fd_ = -1;
    std::filesystem::path path_;
    std::vector<std::string> contents_;
};

// The name of a temporary file of `target` carries this infix and six characters after it.
inline constexpr const char* kTempInfix = ".~sav";
// The name of the file that `name` is a temporary file of ("<target>.~savXXXXXX"); empty when it
// is none.
std::string_view temp_file_target(std::string_view name);

// The sweeps below remove a temporary file only when it is a plain file of this user with no
// other name (a hard link is someone's file) that nobody holds locked, and only for a target that
// the programs write.

// Opens `path` and holds it locked when it is a plain file of this user that nobody holds locked,
// with no other name, or with `twin` as its only other name (a name the caller made for the same
// file); -1 when it is not, and then it is someone's. The caller closes the descriptor, which lets
// go of the lock.
int take_abandoned(const std::filesystem::path& path, const std::filesystem::path& twin = {});
// Removes `path` when take_abandoned takes it; true when it went.
bool remove_abandoned(const std::filesystem::path& path, const std::filesystem::path& twin = {});

// Removes the temporary files of `target` whose writers are gone.
void remove_stale_temps(const std::filesystem::path& target);
// The same for several targets in one folder (that of the first), looked through once.
void remove_stale_temps(std::span<const std::filesystem::path> targets);
// The same, but without a look when this process has looked for all of `targets` before (by the
// calls above, a sweep of their position, or an earlier call of this one). TempFile::create looks
// this way: a writer of this process that dies takes the process with it, and writers of other
// programs that die leave theirs to the next start.
void remove_stale_temps_once(std::span<const std::filesystem::path> targets);

// Whether the programs write the file `name` beside the position whose model file is named
// `model_name` ("P.rmo"): the model file, its section database, drawing, DXF drawing, cover data,
// generator parameters, main document and preview picture, the backups and journals of these, and
// every "~" companion ("P~…": undo copies, documents, pictures, protocols, exchange files, and a
// file of the user such as "P~notes", which "Speichern unter" copies to the new name). A file of
// another name that merely starts with the position's name ("P.txt") is not.
bool written_beside_position(std::string_view model_name, std::string_view name);

// Removes the temporary files whose writers are gone of every file that the programs write beside
// the position `model_path` (see written_beside_position), in one look through its folder.
void remove_stale_position_temps(const std::filesystem::path& model_path);

}  // namespace rumo
