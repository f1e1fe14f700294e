// Where the hand-overs find the design programs' templates and put the files they make: every
// file beside the position is named from the position's full path, never from the working folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/host/plain_file.h"

namespace rumo {

// The suite's template folder: "gets/vorlagendir", else "gets/common" + "vorlagen", else empty.
std::filesystem::path handover_template_folder();

// The template `name` in that folder.
std::filesystem::path handover_template(std::string_view name);

// The current position's path without its extension followed by `suffix` ("~BD-001.kvx"); empty
// when no position is current.
std::filesystem::path handover_file(std::string_view suffix);

// Reads a template whole when it is a plain file of sane size. Otherwise `bytes` is empty and
// `why` says "Die Vorlage ... kann nicht gelesen werden." followed, unless the template is
// missing, by the reason on a line of its own (a folder, pipe or device in its place included).
PlainRead handover_read_template(const std::filesystem::path& from, std::string& bytes,
                                 std::string& why);

// Copies the template onto `target` through a temporary file beside it, so that `target` is the
// old file or the whole template. False when it failed; `why` then names the file that could not
// be read or written and the reason.
bool handover_copy_template(const std::filesystem::path& from, const std::filesystem::path& target,
                            std::string* why = nullptr);

// Why `file` cannot be written, in German for the user: the sentence names the file and the
// cause (a folder on the way that is missing or is a file, a folder in place of the file, a
// write-protected file or folder, else `reason`, the writer's own reason when it has one, or what
// the file system answers when it is tried).
std::string handover_write_failure(const std::filesystem::path& file,
                                   const std::string& reason = {});

}  // namespace rumo
