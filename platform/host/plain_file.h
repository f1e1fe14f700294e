// Readers of outside files take plain files only: opening a named pipe blocks until someone writes
// into it, and a device or folder never gives a sensible end. These helpers tell such paths apart
// before anything blocks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace rumo {

// The reason shown for such a path, in German for the user.
inline constexpr const char* kNotPlainFile = "keine gewöhnliche Datei (Ordner, Pipe oder Gerät)";

// True when `path` exists and is not a plain file (following links).
bool is_special_file(const std::filesystem::path& path);

// False with `why` set when `path` exists and is not a plain file; true otherwise (a missing path
// is left to the caller's own handling).
bool is_plain_file(const std::filesystem::path& path, std::string& why);

// True when nothing at all is named `path`, not even a link: a link whose target is missing or
// that loops is not free. Only a free name may become a new file.
bool path_is_free(const std::filesystem::path& path);

// Opens `path` for binary reading without blocking on a pipe or device; nullptr when it cannot be
// opened or is not a plain file, with `special` telling the second case. When the file cannot be
// opened, errno tells why.
std::FILE* fopen_plain(const std::filesystem::path& path, bool& special);

enum class PlainRead { ok, missing, special, too_large, failed };

// Reads the whole of `path` into `bytes` when it is a plain file of at most `limit` bytes. Never
// blocks on a pipe and never reads more than limit + 1 bytes, so a file that grows while it is read
// (or a link to an endless device) cannot run away. On anything but ok, `bytes` is empty and `why`
// holds the German reason for the user ("keine gewöhnliche Datei ...", "größer als 64 MB", or the
// system's reason).
PlainRead read_plain_file(const std::filesystem::path& path, std::uintmax_t limit,
                          std::string& bytes, std::string& why);

// The reason for a file beyond `limit` bytes: "größer als 64 MB" (kB below a megabyte).
std::string too_large_reason(std::uintmax_t limit);

}  // namespace rumo
