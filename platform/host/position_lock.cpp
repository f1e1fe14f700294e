#include "platform/host/position_lock.h"
#include "platform/host/plain_file.h"
#include "platform/host/system_reason.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rumo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLockSuffix = ".~lck";

// The positions this process holds or reads. Made at first use and never destroyed: the
// programs keep the lock of their position in a static that ends with the process, in an order
// against this file's statics that nothing fixes, and its release must still find the table.
struct Held {
    std::mutex mutex;
    std::map<std::string, int> own;  // positions held by locks of this process
    // Positions opened read-only, with the descriptors that keep their model files read-locked.
    std::map<std::string, std::vector<int>> read_only;
    // The model files of positions open under a lock of this process (hold_model), likewise.
    struct Model {
        fs::path path;
        std::vector<int> fds;
    };
    std::map<const PositionLock*, Model> models;
};

Held& held_positions() {
    static Held* const held = new Held;
    return *held;
}

// One name per position, however the path was spelt.
std::string key_of(const fs::path& p) {
    std::error_code ec;
    const fs::path a = fs::absolute(p, ec);
    return (ec ? p : a).lexically_normal().string();
}

std::string this_user() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
    return std::to_string(::geteuid());
}

std::string this_host() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string holder_file_text(const LockHolder& h) {
    std::ostringstream out;
    out << "program=" << h.program << "\npid=" << h.pid << "\nuser=" << h.user
        << "\nhost=" << h.host << "\n";
    return out.str();
}

LockHolder read_holder(int fd) {
    char buffer[1024] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    LockHolder h;
    if (n <= 0) return h;
    std::istringstream in(std::string(buffer, static_cast<size_t>(n)));
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "program") h.program = value;
        if (key == "user") h.user = value;
        if (key == "host") h.host = value;
        if (key == "pid") h.pid = std::strtol(value.c_str(), nullptr, 10);
    }
    return h;
}

bool is_plain_fd(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Why the lock file `file` could not be opened (errno `error`), for the user: a link or a folder
// in its place is named as such, not by what the system said about opening it.
std::string unusable_reason(const fs::path& file, int error) {
    const std::string name = "Die Sperrdatei " + file.string();
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        return name + " kann nicht angelegt werden: " + system_reason(error);
    if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        return name + " ist eine symbolische Verknüpfung auf " +
               fs::read_symlink(file, ec).string() + ", keine gewöhnliche Datei.";
    }
    if (!S_ISREG(st.st_mode)) return name + " ist " + kNotPlainFile + ".";
    return name + " kann nicht geöffnet werden: " + system_reason(error);
}

// A lock of the whole file open as `fd` (F_RDLCK or F_WRLCK). These are open-file-description
// locks, of a kind apart from flock: the saves lock the names of their files with flock (a kept old
// file is a second name of the model file), and a reader must never stand in their way.
struct flock whole_file(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

bool has_model_extension(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".rmo" || ext == ".rdb";
}

// Opens the model files of a position opened read-only and read-locks them: the file named and,
// for a model file's name, the other model file of the name, since an old ".rdb" position is read
// from that one. Links are followed: the lock is on the file that was read.
std::vector<int> read_lock_models(const fs::path& model_path) {
    std::vector<fs::path> names{model_path};
    if (has_model_extension(model_path))
        names = {fs::path(model_path).replace_extension(".rmo"),
                 fs::path(model_path).replace_extension(".rdb")};
    std::vector<int> fds;
    for (const fs::path& name : names) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct flock lock = whole_file(F_RDLCK);
        if (is_plain_fd(fd) && ::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            fds.push_back(fd);
        else
            ::close(fd);
    }
    return fds;
}

bool same_file(int fd, const fs::path& path) {
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// Whether the descriptors `fds` are the model files now under the names of `model_path`: each
// one of them, and each of those files one of the descriptors.
bool locks_current(const fs::path& model_path, const std::vector<int>& fds) {
    std::vector<fs::path> names{model_path};
    if (has_model_extension(model_path))
        names = {fs::path(model_path).replace_extension(".rmo"),
                 fs::path(model_path).replace_extension(".rdb")};
    size_t present = 0;
    for (const fs::path& name : names) {
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        ++present;
        if (std::none_of(fds.begin(), fds.end(), [&](int fd) { return same_file(fd, name); }))
            return false;
    }
    return present == fds.size();
}

void close_all(std::vector<int>& fds) {
    for (int fd : fds) ::close(fd);
    fds.clear();
}

}  // namespace

std::string lock_holder_text(const LockHolder& h) {
    std::string text = h.program.empty() ? std::string("einem anderen Programm") : h.program;
    if (h.pid > 0 || !h.user.empty() || !h.host.empty()) {
        text += " (";
        if (h.pid > 0) text += "Prozess " + std::to_string(h.pid);
        if (!h.user.empty() || !h.host.empty()) {
            if (h.pid > 0) text += ", ";
            text += h.user + "@" + h.host;
        }
        text += ")";
    }
    return text;
}

fs::path position_lock_file(const fs::path& model_path) {
    return fs::path(model_path.string() + std::string(kLockSuffix));
}

PositionLock::~PositionLock() {
    release();
}

PositionLock::Result PositionLock::acquire(const fs::path& model_path, std::string_view program) {
    if (held() && key_of(path_) == key_of(model_path)) return Result::taken;
    release();
    holder_ = LockHolder{};
    error_.clear();
    const fs::path file = position_lock_file(model_path);
    // The last holder removes the file as it lets go: a lock taken on a file that is no longer
    // there is tried again on a new one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_NONBLOCK: a pipe of that name must not hold the program up; only a plain file is
        // a lock file.
        const int fd =
            ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (fd < 0) {
            error_ = unusable_reason(file, errno);
            return Result::failed;
        }
        if (!is_plain_fd(fd)) {
            ::close(fd);
            error_ = "Die Sperrdatei " + file.string() + " ist " + kNotPlainFile + ".";
            return Result::failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            if (why == EWOULDBLOCK) holder_ = read_holder(fd);
            ::close(fd);
            if (why == EWOULDBLOCK) return Result::held_elsewhere;
            error_ = "Die Sperrdatei " + file.string() +
                     " kann nicht gesperrt werden: " + system_reason(why);
            return Result::failed;
        }
        if (!same_file(fd, file)) {
            ::close(fd);
            continue;
        }
        LockHolder me;
        me.program =
            program.empty() ? std::string(program_invocation_short_name) : std::string(program);
        me.pid = ::getpid();
        me.user = this_user();
        me.host = this_host();
        const std::string text = holder_file_text(me);
        // Who holds it is information only: the lock holds without it.
        [[maybe_unused]] const bool written =
            ::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.data(), text.size(), 0) > 0;
        fd_ = fd;
        path_ = model_path;
        Held& h = held_positions();
        std::lock_guard lock(h.mutex);
        ++h.own[key_of(path_)];
        return Result::taken;
    }
    error_ = "Die Sperrdatei " + file.string() + " kann nicht gesperrt werden.";
    return Result::failed;
}

void PositionLock::release() {
    if (fd_ < 0) return;
    {
        Held& h = held_positions();
        std::lock_guard lock(h.mutex);
        const auto it = h.own.find(key_of(path_));
        if (it != h.own.end() && --it->second <= 0) h.own.erase(it);
        if (const auto m = h.models.find(this); m != h.models.end()) {
            close_all(m->second.fds);
            h.models.erase(m);
        }
    }
    // Removed while still locked, so nobody takes a lock on a file that is about to go.
    const fs::path file = position_lock_file(path_);
    if (same_file(fd_, file)) ::unlink(file.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

void PositionLock::hold_model() {
    if (!held()) return;
    std::vector<int> fds = read_lock_models(path_);
    Held& h = held_positions();
    std::lock_guard lock(h.mutex);
    Held::Model& m = h.models[this];
    close_all(m.fds);
    m.path = path_;
    m.fds = std::move(fds);
}

void position_models_follow() {
    Held& h = held_positions();
    std::lock_guard lock(h.mutex);
    for (auto& [owner, m] : h.models) {
        if (locks_current(m.path, m.fds)) continue;
        // The new file is locked before the old one's lock goes.
        std::vector<int> fds = read_lock_models(m.path);
        close_all(m.fds);
        m.fds = std::move(fds);
    }
}

std::optional<LockHolder> position_lock_holder(const fs::path& model_path) {
    const fs::path file = position_lock_file(model_path);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    if (!is_plain_fd(fd)) {
        ::close(fd);
        return std::nullopt;
    }
    std::optional<LockHolder> holder;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) holder = read_holder(fd);
    } else {
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return holder;
}

PositionAccess position_access(const fs::path& model_path) {
    {
        const std::string key = key_of(model_path);
        Held& h = held_positions();
        std::lock_guard lock(h.mutex);
        if (h.own.count(key)) return PositionAccess::own;
        if (h.read_only.count(key)) return PositionAccess::read_only;
    }
    return position_lock_holder(model_path) ? PositionAccess::other : PositionAccess::free;
}

void position_mark_read_only(const fs::path& model_path, bool on) {
    const std::string key = key_of(model_path);
    std::vector<int> fds = on ? read_lock_models(model_path) : std::vector<int>();
    Held& h = held_positions();
    std::lock_guard lock(h.mutex);
    const auto it = h.read_only.find(key);
    if (it != h.read_only.end()) {
        for (int fd : it->second) ::close(fd);
        h.read_only.erase(it);
    }
    if (on) h.read_only.emplace(key, std::move(fds));
}

bool position_model_in_use(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    // A write lock that could not be placed: a reader's read lock is on the file.
    struct flock lock = whole_file(F_WRLCK);
    const bool used =
        is_plain_fd(fd) && ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return used;
}

}  // namespace rumo
