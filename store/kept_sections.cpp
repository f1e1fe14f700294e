// The kept section database's mark: made by rumo for a hand-over, checked by the program it
// starts.
#include "store/kept_sections.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>

namespace rumo {

namespace {

// The fields that tell a file apart from another one at the same path, or from itself changed.
struct FileIdentity {
    std::array<std::uint64_t, 4> fields{};  // device, inode, size, modification time in ns
};

bool identity_of(const std::string& path, FileIdentity& out) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    out.fields = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                  static_cast<std::uint64_t>(st.st_size),
                  static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                      static_cast<std::uint64_t>(st.st_mtim.tv_nsec)};
    return true;
}

// One decimal field up to the next colon; digits only, no sign and no blank.
bool take_field(std::string_view& rest, std::uint64_t& value) {
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const char* first = rest.data();
    const char* last = rest.data() + colon;
    if (*first < '0' || *first > '9') return false;
    const auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr != last) return false;
    rest.remove_prefix(colon + 1);
    return true;
}

}  // namespace

std::string sections_kept_mark(const std::string& teq) {
    FileIdentity id;
    if (!identity_of(teq, id)) return {};
    std::string mark = std::to_string(static_cast<long>(::getpid()));
    for (const std::uint64_t f : id.fields) mark += ':' + std::to_string(f);
    return mark + ':' + teq;
}

bool sections_kept_mark_holds(std::string_view mark, const std::string& teq, long parent) {
    std::uint64_t pid = 0;
    FileIdentity marked;
    if (!take_field(mark, pid)) return false;
    for (std::uint64_t& f : marked.fields)
        if (!take_field(mark, f)) return false;
    if (parent <= 0 || pid != static_cast<std::uint64_t>(parent) || mark != teq) return false;
    FileIdentity now;
    return identity_of(teq, now) && now.fields == marked.fields;
}

}  // namespace rumo
