// Where the hand-overs find the design programs' templates and put the files they make: every
// file beside the position is named from the position's full path, never from the working folder.
#pragma once

#include <filesystem>
#include <string_view>

namespace rumo {

// The suite's template folder: "gets/vorlagendir", else "gets/common" + "vorlagen", else empty.
std::filesystem::path handover_template_folder();

// The template `name` in that folder.
std::filesystem::path handover_template(std::string_view name);

// The current position's path without its extension followed by `suffix` ("~BD-001.kvx"); empty
// when no position is current.
std::filesystem::path handover_file(std::string_view suffix);

// Copies the template onto `target` through a temporary file beside it, so that `target` is the
// old file or the whole template. False when it failed.
bool handover_copy_template(const std::filesystem::path& from, const std::filesystem::path& target);

}  // namespace rumo
