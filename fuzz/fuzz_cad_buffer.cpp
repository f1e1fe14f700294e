// Feeds bytes as a CAD command buffer. Records that were read must carry the field counts of
// their code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cad/command_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rumo::cadbuf::Buffer buffer;
    std::string error;
    rumo::cadbuf::ReadBuffer(bytes, buffer, error);
    for (const auto& r : buffer.records) {
        if (r.xs.size() != r.ys.size()) std::abort();
        if (r.code == rumo::cadbuf::kChainAt && !r.xs.empty() && r.s.size() != r.xs.size() - 1)
            std::abort();
    }
    return 0;
}
