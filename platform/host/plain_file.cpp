#include "platform/host/plain_file.h"

#include <cerrno>

#include "platform/host/system_reason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rumo {

bool is_special_file(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool is_plain_file(const std::filesystem::path& path, std::string& why) {
    if (!is_special_file(path)) return true;
    why = kNotPlainFile;
    return false;
}

bool path_is_free(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

std::FILE* fopen_plain(const std::filesystem::path& path, bool& special) {
    special = false;
    // O_NONBLOCK keeps open() itself from waiting for a pipe's writer; fstat then decides.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        special = is_special_file(path);
        errno = why;
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        special = true;
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

std::string too_large_reason(std::uintmax_t limit) {
    if (limit >= 1024 * 1024) return "größer als " + std::to_string(limit / (1024 * 1024)) + " MB";
    return "größer als " + std::to_string((limit + 1023) / 1024) + " kB";
}

PlainRead read_plain_file(const std::filesystem::path& path, std::uintmax_t limit,
                          std::string& bytes, std::string& why) {
    bytes.clear();
    why.clear();
    bool special = false;
    std::FILE* f = fopen_plain(path, special);
    if (!f) {
        if (special) {
            why = kNotPlainFile;
            return PlainRead::special;
        }
        const int error = errno;
        why = system_reason(error);
        return error == ENOENT ? PlainRead::missing : PlainRead::failed;
    }
    // The size at open decides first: a file far beyond the limit is neither read nor held.
    struct stat st {};
    bool too_large = ::fstat(::fileno(f), &st) == 0 && st.st_size > 0 &&
                     static_cast<std::uintmax_t>(st.st_size) > limit;
    if (!too_large && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    while (!too_large) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        if (n == 0) break;
        if (bytes.size() + n > limit) {
            too_large = true;
            break;
        }
        bytes.append(buffer, n);
    }
    const bool failed = !too_large && std::ferror(f);
    const int error = errno;
    std::fclose(f);
    if (too_large) {
        bytes.clear();
        why = too_large_reason(limit);
        return PlainRead::too_large;
    }
    if (failed) {
        bytes.clear();
        why = system_reason(error);
        return PlainRead::failed;
    }
    return PlainRead::ok;
}

}  // namespace rumo
