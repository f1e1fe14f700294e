// Feeds bytes as a drawing file to its reader with a project of five members. What the reader
// accepts must write out and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "drawing/drawing_file.h"
#include "platform/host/sinks.h"

namespace {

class SilentBoxes final : public rumo::MessageSink {
  public:
    int show(rumo::BoxKind, std::string_view, std::string_view) override { return 0; }
    void beep() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentBoxes boxes;
    rumo::set_message_sink(&boxes);
    rumo::g_settings = rumo::CDrawSettings();
    rumo::CProject project;
    for (int i = 0; i < 5; ++i) project.AddMember(rumo::CModelMember());
    rumo::CDrawing drawing;
    drawing.Init(&project, 1);
    if (!rumo::ReadDwoBytes(std::span(data, size), "fuzz.dwo", &drawing)) return 0;

    const std::string written = rumo::DwoFileBytes(&drawing);
    rumo::CDrawing again;
    again.Init(&project, 1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(written.data());
    if (!rumo::ReadDwoBytes(std::span(bytes, written.size()), "fuzz.dwo", &again)) std::abort();
    if (rumo::DwoFileBytes(&again) != written) std::abort();
    if (again.Checksum() != drawing.Checksum()) std::abort();
    return 0;
}
