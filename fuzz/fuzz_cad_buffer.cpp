// Feeds bytes as a CAD command buffer, to the reader and to the DXF executor. Records that were
// read must carry the field counts of their code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cad/command_buffer.h"
#include "platform/cad/dxf_device.h"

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
    rumo::CDxfDrawing drawing;
    const rumo::CadLists lists = rumo::DefaultCadLists();
    const rumo::TextMeasure measure;
    rumo::CDxfExecutor executor(drawing, lists, measure);
    executor.Execute(std::string(bytes), error);
    (void)drawing.Write();
    return 0;
}
