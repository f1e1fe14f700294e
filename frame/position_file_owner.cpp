// See position_file_owner.h.
#include "frame/position_file_owner.h"

#include "frame/position_names.h"
#include "platform/host/host.h"

namespace rumo {

// Strips the extension from the host's current position and passes that base to
// other_position_document, whose search for longer position names decides.
std::string other_position_file(const std::filesystem::path& file) {
    const std::filesystem::path position = host_current_position();
    if (position.empty() || file.empty()) return {};
    return other_position_document(position_base(position), file);
}

}  // namespace rumo
