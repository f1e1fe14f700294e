// Feeds bytes as the dimension-style file (DRAFBem.def) or, built with FUZZ_HATCH, as the
// hatch-pattern file (DRAF.PAT). Styles that were read must write and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "drawing/dim_styles.h"
#include "drawing/hatch_patterns.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
#ifdef FUZZ_HATCH
    rumo::CHatchLibrary library;
    library.Parse(bytes);
    for (int i = 0; i < library.GetCount(); ++i) (void)library.GetName(i);
#else
    for (const rumo::CDimStyle& style : rumo::ParseDimStyles(bytes)) {
        // A style read is written as one line the reader takes whole, with its name, and that
        // line reads back as the style it was written from: writing it again gives the same line.
        const std::string line = style.Write();
        if (line.size() > 511) std::abort();
        const auto back = rumo::ParseDimStyles(line);
        if (back.size() != 1 || back[0].name != style.name || back[0].Write() != line) std::abort();
    }
#endif
    return 0;
}
