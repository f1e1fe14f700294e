// Feeds bytes as the dimension-style file (DRAFBem.def) or, built with FUZZ_HATCH, as the
// hatch-pattern file (DRAF.PAT). Styles that were read must write and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "drawing/dim_styles.h"
#include "drawing/hatch_patterns.h"

#ifndef FUZZ_HATCH
namespace {

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "dimension style: %s\n", what);
    std::abort();
}

// What the file keeps of a number read: the value of its "%g" text (six significant digits),
// which is the number itself whenever that text holds it. Bit for bit, so that -0 and a NaN's
// sign count too.
bool kept(double back, double first) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", first);
    const double written = std::strtod(text, nullptr);
    return std::memcmp(&back, &written, sizeof back) == 0;
}

// A text that may give bytes for room: a head of what was read, never empty.
bool head_of(const std::string& back, const std::string& first) {
    return !back.empty() && first.compare(0, back.size(), back) == 0;
}

}  // namespace
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
#ifdef FUZZ_HATCH
    rumo::CHatchLibrary library;
    library.Parse(bytes);
    for (int i = 0; i < library.GetCount(); ++i) (void)library.GetName(i);
#else
    for (const rumo::CDimStyle& style : rumo::ParseDimStyles(bytes)) {
        // A style read is written as one line the reader takes whole, and that line reads back
        // as the style it was written from: the scale base and every other number as the file
        // keeps them, the name and the text style whole, the unused texts at least as their
        // heads and whole when the line had room. Writing it again gives the same line.
        const std::string line = style.Write();
        require(line.size() <= 511, "line longer than the reader takes");
        const auto back = rumo::ParseDimStyles(line);
        require(back.size() == 1, "line does not read back as one style");
        const rumo::CDimStyle& b = back[0];
        require(kept(b.scaleBase, style.scaleBase), "scale base changed");
        require(b.int1 == style.int1 && b.int2 == style.int2 && b.int3 == style.int3 &&
                    b.int8 == style.int8 && b.int9 == style.int9 && b.int10 == style.int10 &&
                    b.int14 == style.int14,
                "integer changed");
        require(kept(b.double4, style.double4) && kept(b.double7, style.double7) &&
                    kept(b.double15, style.double15),
                "number changed");
        require(b.name == style.name, "name changed");
        require(b.text12 == style.text12, "text style changed");
        const bool cut = line.size() == 511;
        require(cut ? head_of(b.text5, style.text5) && head_of(b.text6, style.text6) &&
                          head_of(b.text11, style.text11)
                    : b.text5 == style.text5 && b.text6 == style.text6 && b.text11 == style.text11,
                "unused text changed");
        require(b.Write() == line, "rewriting changes the line");
    }
#endif
    return 0;
}
