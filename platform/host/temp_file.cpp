#include "platform/host/temp_file.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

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
    struct stat by_fd {}, by_name {};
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

// The name of the file that `name` is a temporary file of: "<target>.~savXXXXXX", or
// ".<target>.XXXXXX" for a document (".rtf") as earlier versions wrote one. Empty when it is none.
std::string_view temp_target(std::string_view name) {
    const std::string_view infix = kTempInfix;
    if (name.size() <= 2 + kRandomChars || !random_tail(name.substr(name.size() - kRandomChars)))
        return {};
    const std::string_view rest = name.substr(0, name.size() - kRandomChars);
    if (rest.size() > infix.size() && rest.ends_with(infix))
        return rest.substr(0, rest.size() - infix.size());
    if (rest.front() == '.' && rest.back() == '.' &&
        rest.substr(1, rest.size() - 2).ends_with(".rtf"))
        return rest.substr(1, rest.size() - 2);
    return {};
}

// Opens `path` for a lock without following a link or waiting on a pipe; -1 when it is not a
// `folder` (or a plain file) of this user.
int open_own(const fs::path& path, bool folder) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) &&
        st.st_uid == ::geteuid())
        return fd;
    ::close(fd);
    return -1;
}

// Removes `path` when it is a plain file of this user that nobody holds locked. The lock is taken
// before the file goes, so a writer cannot take it up in between; the name is checked to still
// be that file, so a name that was just reused is left alone.
bool remove_if_abandoned(const fs::path& path, bool folder = false) {
    const int fd = open_own(path, folder);
    if (fd < 0) return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && names_fd(path.string(), fd)) {
        std::error_code ec;
        removed = folder ? fs::remove_all(path, ec) > 0 : ::unlink(path.c_str()) == 0;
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
        if (const std::string_view target = temp_target(name); !target.empty() && ours(target))
            found.push_back(it->path());
    }
    for (const fs::path& p : found) remove_if_abandoned(p);
}

// The first time this process writes `target`, the leftovers of writers that died go.
void remove_stale_temps_once(const fs::path& target) {
    static std::mutex mutex;
    static std::set<std::string> looked;
    {
        std::lock_guard lock(mutex);
        std::error_code ec;
        const fs::path key = fs::absolute(target, ec);
        if (!looked.insert((ec ? target : key).lexically_normal().string()).second) return;
    }
    remove_stale_temps(target);
}

}  // namespace

TempFile::~TempFile() {
    discard();
}

bool TempFile::create(const fs::path& target, mode_t mode) {
    discard();
    remove_stale_temps_once(target);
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
    if (!path_.empty()) {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    if (fd_ >= 0) ::close(fd_);
}

bool TempFolder::create(const fs::path& base, const std::string& prefix) {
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
    for (const fs::path& p : left) remove_if_abandoned(p, true);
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
}

void remove_stale_position_temps(const fs::path& model_path) {
    const std::string stem = model_path.stem().string();
    if (stem.empty()) return;
    sweep(model_path, [&](std::string_view target) {
        return target.size() > stem.size() && target.starts_with(stem) &&
               (target[stem.size()] == '.' || target[stem.size()] == '~');
    });
}

}  // namespace rumo
