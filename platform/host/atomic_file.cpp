#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "platform/host/position_lock.h"
#include "platform/host/sinks.h"
#include "platform/host/system_reason.h"
#include "platform/host/temp_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rumo {

namespace fs = std::filesystem;

namespace {

constexpr size_t kBufferSize = 1 << 20;
// Names of our own beside a target; recover_together removes leftovers of exactly these forms, and
// only those that the sweeps of temporary files would take too.
constexpr std::string_view kOldSuffix = ".~old";
constexpr std::string_view kJournalSuffix = ".~pair";
constexpr std::string_view kJournalHead = "rumo-pair 1";

std::mutex g_hook_mutex;
AtomicFile::WriteHook g_hook;
CommitStepHook g_step_hook;

ssize_t raw_write(int fd, const void* data, size_t size) {
    std::lock_guard lock(g_hook_mutex);
    return g_hook ? g_hook(fd, data, size) : ::write(fd, data, size);
}

void step(CommitStep s) {
    CommitStepHook hook;
    {
        std::lock_guard lock(g_hook_mutex);
        hook = g_step_hook;
    }
    if (hook) hook(s);
}

std::string with_suffix(const fs::path& p, std::string_view suffix) {
    return p.string() + std::string(suffix);
}

fs::path folder_of(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

std::string file_reason(const fs::path& file, const char* what) {
    return "Die Datei " + file.string() + " " + what + ": " + system_reason(errno);
}

std::string not_ours(const fs::path& file) {
    return "Die Datei " + file.string() + " stammt nicht von KV-RUMO und bleibt unverändert.";
}

// Descriptors that hold the names of a save of the pair locked while it works, so that no
// recovery takes them meanwhile.
struct HeldNames {
    std::vector<int> fds;
    HeldNames() = default;
    HeldNames(const HeldNames&) = delete;
    HeldNames& operator=(const HeldNames&) = delete;
    ~HeldNames() {
        for (int fd : fds) ::close(fd);
    }
    void hold(int fd) {
        if (fd >= 0) fds.push_back(fd);
    }
};

// Opens `name` and locks it where the file system has locks.
int lock_name(const fs::path& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

// Whether a plain file of this user stands under `name` that another descriptor holds locked:
// a save at work, not a stranger.
bool held_at_work(const fs::path& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool held = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                      ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool name_taken(const fs::path& name) {
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0;
}

// Makes room for the name `old` of a kept target: a leftover of ours (see take_abandoned; a second
// name of `target` itself is one) goes. Anything else stays and refuses the save.
bool clear_old_name(const fs::path& old, const fs::path& target, std::string& why) {
    if (!name_taken(old) || remove_abandoned(old, target)) return true;
    why = not_ours(old);
    return false;
}

// Keeps the target's present contents as "<target>.~old": a hard link where the file system
// has them, else a flushed copy. The name stays locked in `held` until the save is over.
bool keep_old(const fs::path& target, HeldNames& held, std::string& why) {
    const std::string old = with_suffix(target, kOldSuffix);
    if (::link(target.c_str(), old.c_str()) == 0) {
        held.hold(lock_name(old));
        return true;
    }
    std::error_code ec;
    if (!fs::copy_file(target, old, fs::copy_options::none, ec)) {
        why = "Die Datei " + target.string() + " kann nicht gesichert werden: " + system_reason(ec);
        return false;
    }
    const int fd = lock_name(old);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    held.hold(fd);
    if (!synced) why = file_reason(target, "kann nicht gesichert werden");
    return synced;
}

// Puts the set named in a journal back as it was before the save; the journal lists per target
// whether it existed (1) or not (0). Only kept old targets of ours (`old_ours`) are put back.
void roll_back(std::span<const fs::path> targets, const std::vector<int>& existed,
               const std::vector<bool>& old_ours) {
    for (size_t i = 0; i < targets.size() && i < existed.size(); ++i) {
        const std::string old = with_suffix(targets[i], kOldSuffix);
        std::error_code ec;
        if (i < old_ours.size() && old_ours[i]) {
            // A second name of the target itself (kept, but not yet replaced) is left by rename;
            // the caller removes it.
            std::rename(old.c_str(), targets[i].c_str());
        } else if (existed[i] == 0) {
            fs::remove(targets[i], ec);
        }
    }
}

// The targets' flags from a journal; empty when it is not one of ours for this many targets.
std::vector<int> read_journal(const fs::path& journal, size_t count) {
    // Ours is a head line and a flag per target; anything else, a pipe or a device in its
    // place included, is not read at all.
    std::string bytes, why;
    if (read_plain_file(journal, 64 * 1024, bytes, why) != PlainRead::ok) return {};
    std::istringstream in(bytes);
    std::string head;
    if (!std::getline(in, head) || head != kJournalHead) return {};
    std::vector<int> existed;
    int flag;
    while (existed.size() < count && in >> flag) existed.push_back(flag != 0);
    if (existed.size() != count) return {};
    return existed;
}

}  // namespace

LeftJournal remove_left_journal(const fs::path& journal, size_t count) {
    if (!name_taken(journal)) return LeftJournal::free;
    const int fd = take_abandoned(journal);
    const bool ours =
        fd >= 0 && !read_journal(journal, count).empty() && ::unlink(journal.c_str()) == 0;
    if (fd >= 0) ::close(fd);
    if (ours) return LeftJournal::free;
    return held_at_work(journal) ? LeftJournal::at_work : LeftJournal::not_ours;
}

bool target_writable(const fs::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) return false;  // a link loop, a folder that may not be searched
        // A link to a missing file: saving would put a file in place of the link.
        struct stat link {};
        return ::lstat(target.c_str(), &link) != 0;
    }
    if (!S_ISREG(st.st_mode)) return true;
    // The mode bits decide even where the access check would let the caller through (root).
    if ((st.st_mode & 0222) == 0) {
        errno = EACCES;
        return false;
    }
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

std::string target_unwritable_reason(const fs::path& target) {
    if (target_writable(target)) return {};
    const int error = errno;
    const std::string file = "Die Datei " + target.string();
    if (error == EACCES || error == EPERM || error == EROFS)
        return file + " ist schreibgeschützt: " + system_reason(error);
    struct stat link {};
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && error != ELOOP) {
        std::error_code ec;
        return file + " ist eine symbolische Verknüpfung auf die fehlende Datei " +
               fs::read_symlink(target, ec).string();
    }
    return file + " kann nicht ersetzt werden: " + system_reason(error);
}

void AtomicFile::set_write_hook(WriteHook hook) {
    std::lock_guard lock(g_hook_mutex);
    g_hook = std::move(hook);
}

void set_commit_step_hook(CommitStepHook hook) {
    std::lock_guard lock(g_hook_mutex);
    g_step_hook = std::move(hook);
}

bool sync_folder_of(const fs::path& file) {
    const int fd = ::open(folder_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return ok;
}

AtomicFile::AtomicFile(fs::path target) : target_(std::move(target)) {
    if (!target_writable(target_)) {
        fail(errno == EACCES || errno == EPERM || errno == EROFS ? "ist schreibgeschützt"
                                                                 : "kann nicht ersetzt werden");
        return;
    }
    if (refuse_special()) return;
    // Keep the permissions of the file being replaced.
    struct stat st {};
    if (!temp_.create(target_, ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644)) {
        fail("kann nicht angelegt werden");
        return;
    }
    ok_ = true;
    buffer_.reserve(kBufferSize);
}

AtomicFile::~AtomicFile() = default;

void AtomicFile::fail(const std::string& what) {
    fail(what, system_reason(errno));
}

void AtomicFile::fail(const std::string& what, const std::string& reason) {
    if (error_.empty()) {
        reason_ = reason;
        error_ = "Die Datei " + target_.string() + " " + what + ": " + reason;
    }
    ok_ = false;
}

bool AtomicFile::refuse_special() {
    // A pipe or device would be replaced by a plain file, a folder cannot be: neither is what
    // the user meant to overwrite.
    struct stat st {};
    if (::stat(target_.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
    fail("kann nicht ersetzt werden", S_ISDIR(st.st_mode) ? system_reason(EISDIR) : kNotPlainFile);
    return true;
}

bool AtomicFile::write_out(const char* data, size_t size) {
    size_t done = 0;
    while (ok_ && done < size) {
        const ssize_t n = raw_write(temp_.fd(), data + done, std::min(size - done, kBufferSize));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            fail("kann nicht geschrieben werden");
            break;
        }
        done += static_cast<size_t>(n);
    }
    return ok_;
}

bool AtomicFile::flush() {
    write_out(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok_;
}

bool AtomicFile::write(const void* data, size_t size) {
    if (!ok_ || finished_) return false;
    const char* p = static_cast<const char*>(data);
    // A piece as large as the buffer goes out as it is, after what the buffer holds: copying it
    // first would only cost time.
    if (size >= kBufferSize) return flush() && write_out(p, size);
    while (size > 0) {
        const size_t room = kBufferSize - buffer_.size();
        const size_t n = size < room ? size : room;
        buffer_.append(p, n);
        p += n;
        size -= n;
        if (buffer_.size() == kBufferSize && !flush()) return false;
    }
    return true;
}

bool AtomicFile::finish() {
    if (finished_) return ok_;
    if (!ok_ || committed_) return false;
    finished_ = true;
    if (!flush()) return false;
    if (::fsync(temp_.fd()) != 0) fail("kann nicht gesichert werden");
    if (!temp_.close_fd()) fail("kann nicht geschlossen werden");
    return ok_;
}

bool AtomicFile::commit() {
    if (!finish()) return false;
    if (refuse_special()) return false;
    if (!temp_.move_to(target_)) {
        fail("kann nicht ersetzt werden");
        return false;
    }
    committed_ = true;
    // A position's model file replaced: its holder's read lock moves onto the new file.
    position_models_follow();
    if (!sync_folder_of(target_)) {
        fail("kann nicht gesichert werden");
        return false;
    }
    return true;
}

bool write_file_atomic(const fs::path& path, std::string_view bytes, std::string* why) {
    AtomicFile file(path);
    if (file.write(bytes) && file.commit()) return true;
    if (why) *why = file.error();
    return false;
}

bool copy_file_atomic(const fs::path& from, const fs::path& to, std::string& why) {
    why.clear();
    if (is_special_file(to)) {
        why = kNameTakenNotPlain;
        return false;
    }
    bool special = false;
    std::FILE* in = fopen_plain(from, special);
    if (!in) {
        why = special ? std::string(kNotPlainFile) : system_reason(errno);
        return false;
    }
    AtomicFile out(to);
    char buffer[64 * 1024];
    bool read_failed = false;
    while (out.ok()) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, in);
        if (n == 0) {
            read_failed = std::ferror(in) != 0;
            break;
        }
        if (!out.write(buffer, n)) break;
    }
    const int read_error = errno;
    std::fclose(in);
    if (read_failed) {
        why = system_reason(read_error);
        return false;
    }
    if (out.commit()) return true;
    why = out.reason();
    return false;
}

bool commit_together(std::span<AtomicFile* const> files, std::string* error) {
    // Whether the new files hold or the old ones are back, a holder's read lock follows the model
    // file now under its name.
    struct Follow {
        ~Follow() { position_models_follow(); }
    } follow;
    auto failed = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (files.empty()) return true;
    for (AtomicFile* f : files)
        if (!f->finish()) return failed(f->error());
    step(CommitStep::written);

    // The names of our own are taken only from leftovers of ours; a file of the user under one
    // of them stays, and the save is refused with its name.
    std::vector<fs::path> targets;
    for (AtomicFile* f : files) targets.push_back(f->target());
    const fs::path journal = with_suffix(targets.front(), kJournalSuffix);
    if (remove_left_journal(journal, targets.size()) != LeftJournal::free)
        return failed(not_ours(journal));
    for (const fs::path& t : targets) {
        std::string why;
        if (!clear_old_name(with_suffix(t, kOldSuffix), t, why)) return failed(why);
    }

    HeldNames held;
    std::vector<fs::path> kept;
    auto drop_kept = [&] {
        for (const fs::path& old : kept) ::unlink(old.c_str());
    };
    std::vector<bool> old_ours;
    std::ostringstream journal_text;
    journal_text << kJournalHead << '\n';
    for (const fs::path& t : targets) {
        std::error_code ec;
        const bool existed = fs::exists(t, ec);
        std::string why;
        if (existed && !keep_old(t, held, why)) {
            drop_kept();
            return failed(why);
        }
        if (existed) kept.push_back(with_suffix(t, kOldSuffix));
        old_ours.push_back(existed);
        journal_text << (existed ? 1 : 0) << '\n';
    }
    step(CommitStep::kept_old);

    {
        AtomicFile j(journal);
        if (!j.write(journal_text.str()) || !j.commit()) {
            if (j.committed_) ::unlink(journal.c_str());
            drop_kept();
            return failed(j.error());
        }
    }
    held.hold(lock_name(journal));
    step(CommitStep::journal);

    std::vector<int> existed = read_journal(journal, targets.size());
    auto undo = [&] {
        roll_back(targets, existed, old_ours);
        ::unlink(journal.c_str());
        drop_kept();
        sync_folder_of(journal);
    };
    for (AtomicFile* f : files) {
        if (!f->temp_.move_to(f->target())) {
            f->fail("kann nicht ersetzt werden");
            const std::string why = f->error();
            undo();
            return failed(why);
        }
        f->committed_ = true;
        step(CommitStep::renamed);
    }
    if (!sync_folder_of(journal)) {
        undo();
        errno = EIO;
        return failed(file_reason(targets.front(), "kann nicht gesichert werden"));
    }
    // Removing the journal is the moment the new set holds.
    ::unlink(journal.c_str());
    if (!sync_folder_of(journal)) {
        errno = EIO;
        return failed(file_reason(targets.front(), "kann nicht gesichert werden"));
    }
    step(CommitStep::committed);
    drop_kept();
    step(CommitStep::done);
    return true;
}

bool recover_together(std::span<const fs::path> targets) {
    if (targets.empty()) return false;
    const fs::path journal = with_suffix(targets.front(), kJournalSuffix);
    std::vector<fs::path> ours(targets.begin(), targets.end());
    ours.push_back(journal);
    std::vector<std::string> strangers;
    bool rolled_back = false;
    bool removed = false;
    bool pair_free = true;
    if (name_taken(journal)) {
        const int fd = take_abandoned(journal);
        const std::vector<int> existed =
            fd >= 0 ? read_journal(journal, targets.size()) : std::vector<int>();
        if (!existed.empty()) {
            // Only the kept old targets of ours are put back, each held while it is.
            HeldNames held;
            std::vector<bool> old_ours;
            for (const fs::path& t : targets) {
                const int old_fd = take_abandoned(with_suffix(t, kOldSuffix), t);
                old_ours.push_back(old_fd >= 0);
                held.hold(old_fd);
            }
            roll_back(targets, existed, old_ours);
            for (size_t i = 0; i < targets.size(); ++i) {
                const fs::path old = with_suffix(targets[i], kOldSuffix);
                if (old_ours[i])
                    ::unlink(old.c_str());
                else if (name_taken(old) && !held_at_work(old))
                    strangers.push_back(not_ours(old));
            }
            ::unlink(journal.c_str());
            rolled_back = removed = true;
        } else {
            // A journal that is not one of ours (or one a save at work holds): the pair is not
            // touched on its word.
            pair_free = false;
        }
        if (fd >= 0) ::close(fd);
        if (!pair_free && !held_at_work(journal)) strangers.push_back(not_ours(journal));
    }
    if (pair_free && !rolled_back) {
        for (const fs::path& t : targets) {
            const fs::path old = with_suffix(t, kOldSuffix);
            if (!name_taken(old)) continue;
            if (remove_abandoned(old, t))
                removed = true;
            else if (!held_at_work(old))
                strangers.push_back(not_ours(old));
        }
    }
    remove_stale_temps_once(ours);
    if (removed) sync_folder_of(targets.front());
    if (!strangers.empty()) {
        std::string text;
        for (const std::string& line : strangers) text += (text.empty() ? "" : "\n") + line;
        show_box(BoxKind::warning, "KV-RUMO", text);
    }
    return rolled_back;
}

}  // namespace rumo
