#include "platform/host/temp_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rumo {

namespace fs = std::filesystem;

namespace {

constexpr size_t kRandomChars = 6;  // what mkostemp puts in place of "XXXXXX"

fs::path folder_of(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

bool same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` still names the file open as `fd`.
bool names_fd(const std::string& name, int fd) {
    struct stat by_fd {
    }, by_name{};
    return ::fstat(fd, &by_fd) == 0 && ::lstat(name.c_str(), &by_name) == 0 &&
           same_inode(by_fd, by_name);
}

bool random_tail(std::string_view s) {
    if (s.size() != kRandomChars) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Opens `path` for a lock without following a link or waiting on a pipe; -1 when it is not a
// `folder` (or a plain file) of this user. A plain file may have no other name, or `twin` as its
// only other name where that is a name of this very file.
int open_own(const fs::path& path, bool folder, const fs::path& twin = {}) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {
    }, other{};
    bool ours = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
                (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
    if (ours && !folder && st.st_nlink != 1)
        ours = st.st_nlink == 2 && !twin.empty() && ::lstat(twin.c_str(), &other) == 0 &&
               same_inode(st, other);
    if (ours) return fd;
    ::close(fd);
    return -1;
}

// Whether the folder open as `fd` holds nothing but entries named in `contents`.
bool holds_only(int fd, const std::vector<std::string>& contents) {
    const int list_fd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list_fd < 0) return false;
    DIR* dir = ::fdopendir(list_fd);
    if (!dir) {
        ::close(list_fd);
        return false;
    }
    bool only = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (std::find(contents.begin(), contents.end(), name) == contents.end()) {
            only = false;
            break;
        }
    }
    ::closedir(dir);
    return only;
}

// Removes the files named `contents` from the folder open as `fd`, then the folder `path`; a
// folder that holds anything else stays (rmdir refuses it). A folder that this process did not make
// (`made_here` false) is left whole then, the files of ours in it too: beside a file of someone
// else, they may be that one's as well.
void remove_folder_of(int fd, const fs::path& path, const std::vector<std::string>& contents,
                      bool made_here) {
    if (!made_here && !holds_only(fd, contents)) return;
    for (const std::string& name : contents) ::unlinkat(fd, name.c_str(), 0);
    ::rmdir(path.c_str());
}

// Removes `path` when it is a plain file (or a folder whose files are `contents`) of this user
// that nobody holds locked. The lock is taken before the file goes, so a writer cannot take it up
// in between; the name is checked to still be that file, so a name that was just reused is left
// alone.
bool remove_if_abandoned(const fs::path& path, bool folder = false,
                         const std::vector<std::string>& contents = {}) {
    if (!folder) return remove_abandoned(path);
    const int fd = open_own(path, folder);
    if (fd < 0) return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && names_fd(path.string(), fd)) {
        remove_folder_of(fd, path, contents, false);
        struct stat st {};
        removed = ::lstat(path.c_str(), &st) != 0;
    }
    ::close(fd);
    return removed;
}

// Looks through the folder of `anchor` for temporary files of the targets `ours` accepts (by
// their file names) and removes those that are abandoned.
template <class Ours>
void sweep(const fs::path& anchor, Ours ours) {
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder_of(anchor), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (const std::string_view target = temp_file_target(name); !target.empty() && ours(target))
            found.push_back(it->path());
    }
    for (const fs::path& p : found) remove_if_abandoned(p);
}

std::string key_of(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal().string();
}

// What this process has looked for already: single targets, and whole positions (the folder's key
// and the model file's name).
struct Looked {
    std::mutex mutex;
    std::set<std::string> targets;
    std::set<std::pair<std::string, std::string>> positions;

    bool has(const fs::path& target) const {
        if (targets.count(key_of(target)) > 0) return true;
        const std::string folder = key_of(folder_of(target));
        const std::string name = target.filename().string();
        for (const auto& [where, model] : positions)
            if (where == folder && written_beside_position(model, name)) return true;
        return false;
    }
};

Looked& looked() {
    static Looked l;
    return l;
}

}  // namespace

std::string_view temp_file_target(std::string_view name) {
    const std::string_view infix = kTempInfix;
    if (name.size() <= infix.size() + kRandomChars ||
        !random_tail(name.substr(name.size() - kRandomChars)))
        return {};
    const std::string_view rest = name.substr(0, name.size() - kRandomChars);
    if (!rest.ends_with(infix)) return {};
    return rest.substr(0, rest.size() - infix.size());
}

int take_abandoned(const fs::path& path, const fs::path& twin) {
    const int fd = open_own(path, false, twin);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && names_fd(path.string(), fd)) return fd;
    ::close(fd);
    return -1;
}

bool remove_abandoned(const fs::path& path, const fs::path& twin) {
    const int fd = take_abandoned(path, twin);
    if (fd < 0) return false;
    const bool removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

TempFile::~TempFile() {
    discard();
}

bool TempFile::create(const fs::path& target, mode_t mode) {
    discard();
    remove_stale_temps_once(std::span<const fs::path>(&target, 1));
    // A name a sweep is removing just now is given up for a new one.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = target.string() + kTempInfix + "XXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            continue;
        }
        // A file system without locks keeps the file unlocked: the sweeps cannot lock it either
        // and leave it alone.
        if (!names_fd(name, fd)) {
            ::close(fd);
            continue;
        }
        const int lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (lock_fd < 0) {
            const int error = errno;
            ::unlink(name.c_str());
            ::close(fd);
            errno = error;
            return false;
        }
        ::fchmod(fd, mode);
        fd_ = fd;
        lock_fd_ = lock_fd;
        name_ = std::move(name);
        return true;
    }
    errno = EEXIST;
    return false;
}

bool TempFile::close_fd() {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
}

bool TempFile::move_to(const fs::path& target) {
    if (name_.empty()) {
        errno = ENOENT;
        return false;
    }
    if (std::rename(name_.c_str(), target.c_str()) != 0) return false;
    name_.clear();
    discard();
    return true;
}

void TempFile::discard() {
    // Removed while still locked, so no sweep can mistake it for an abandoned one meanwhile.
    if (!name_.empty()) ::unlink(name_.c_str());
    name_.clear();
    if (fd_ >= 0) ::close(fd_);
    if (lock_fd_ >= 0) ::close(lock_fd_);
    fd_ = lock_fd_ = -1;
}

TempFolder::~TempFolder() {
    if (!path_.empty()) remove_folder_of(fd_, path_, contents_, true);
    if (fd_ >= 0) ::close(fd_);
}

bool TempFolder::create(const fs::path& base, const std::string& prefix,
                        std::vector<std::string> contents) {
    if (!path_.empty()) return true;
    std::error_code ec;
    std::vector<fs::path> left;
    for (fs::directory_iterator it(base, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + kRandomChars && name.starts_with(prefix) &&
            random_tail(std::string_view(name).substr(prefix.size())))
            left.push_back(it->path());
    }
    for (const fs::path& p : left) remove_if_abandoned(p, true, contents);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = (base / (prefix + "XXXXXX")).string();
        if (!::mkdtemp(name.data())) return false;
        const int fd = open_own(name, true);
        if (fd < 0) continue;  // taken away at once by another program's look
        if ((::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) || !names_fd(name, fd)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        path_ = name;
        contents_ = std::move(contents);
        return true;
    }
    errno = EEXIST;
    return false;
}

void remove_stale_temps(const fs::path& target) {
    remove_stale_temps(std::span<const fs::path>(&target, 1));
}

void remove_stale_temps(std::span<const fs::path> targets) {
    if (targets.empty()) return;
    std::set<std::string, std::less<>> files;
    for (const fs::path& t : targets) files.insert(t.filename().string());
    sweep(targets.front(), [&](std::string_view target) { return files.count(target) > 0; });
    Looked& l = looked();
    std::lock_guard lock(l.mutex);
    for (const fs::path& t : targets) l.targets.insert(key_of(t));
}

void remove_stale_temps_once(std::span<const fs::path> targets) {
    {
        Looked& l = looked();
        std::lock_guard lock(l.mutex);
        bool all = true;
        for (const fs::path& t : targets) all = all && l.has(t);
        if (all) return;
    }
    remove_stale_temps(targets);
}

bool written_beside_position(std::string_view model_name, std::string_view name) {
    const size_t dot = model_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view stem = model_name.substr(0, dot);
    // The model file under the name it has, its backup and the journal of a save of the pair.
    if (name.starts_with(model_name)) {
        const std::string_view after = name.substr(model_name.size());
        if (after.empty() || after == ".bak" || after == ".~pair") return true;
    }
    if (name.size() <= stem.size() || !name.starts_with(stem)) return false;
    const std::string_view rest = name.substr(stem.size());
    // Every "~" companion: undo copies and their journals, documents, pictures, protocols,
    // exchange and parameter files, and any other "~" file, which "Speichern unter" copies.
    if (rest.front() == '~') return true;
    static constexpr std::string_view kBeside[] = {
        ".rmo", ".rmo.bak", ".rmo.~pair", ".rdb", ".rdb.bak", ".rdb.~pair", ".teq", ".teq.bak",
        ".dwo", ".dwo.bak", ".dxf",       ".dbl", ".gen",     ".rtf",       ".bmp",
    };
    for (std::string_view known : kBeside)
        if (rest == known) return true;
    return false;
}

void remove_stale_position_temps(const fs::path& model_path) {
    const std::string model = model_path.filename().string();
    if (model_path.stem().empty()) return;
    sweep(model_path,
          [&](std::string_view target) { return written_beside_position(model, target); });
    Looked& l = looked();
    std::lock_guard lock(l.mutex);
    l.positions.insert({key_of(folder_of(model_path)), model});
}

}  // namespace rumo
