// Template and companion-file names of the hand-overs; see handover_files.h.
#include "handover/handover_files.h"

#include "frame/position_names.h"
#include "platform/host/host.h"

namespace rumo {

std::filesystem::path handover_template_folder() {
    if (const auto dir = host_get("gets/vorlagendir"); dir && !dir->empty()) return *dir;
    if (const auto common = host_get("gets/common"); common && !common->empty())
        return std::filesystem::path(*common) / "vorlagen";
    return {};
}

std::filesystem::path handover_template(std::string_view name) {
    return handover_template_folder() / std::filesystem::path(std::string(name));
}

std::filesystem::path handover_file(std::string_view suffix) {
    const std::filesystem::path position = host_current_position();
    if (position.empty()) return {};
    return std::filesystem::path(position_base(position).string() + std::string(suffix));
}

bool handover_copy_template(const std::filesystem::path& from,
                            const std::filesystem::path& target) {
    return copy_file_replacing(from, target);
}

}  // namespace rumo
