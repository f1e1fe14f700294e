// Text widths from the metrics of a TrueType font, for the texts the DXF device writes: the sum
// of the glyph advances of the Windows-1252 text, scaled so that the font's capital height equals
// the text height, times the width factor. The DXF's STYLE table names the same font,
// "DejaVuSans.ttf" of Debian's fonts-dejavu-core.
#pragma once

#include "platform/cad/buffer_device.h"

#include <memory>
#include <string>

namespace rumo {

inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A measure over the font file; null when the file cannot be read as a font. The measure
// returns -1 for a text it cannot measure.
TextMeasure MakeFontMeasure(const std::string& fontFile = kDefaultFontFile);

}  // namespace rumo
