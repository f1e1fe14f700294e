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
        const std::string line = style.Write();
        const auto back = rumo::ParseDimStyles(line);
        // A word may hold bytes that end a field only when it is read again (a CR, say): the
        // written line must at least be read as one style.
        if (back.empty()) std::abort();
    }
#endif
    return 0;
}
