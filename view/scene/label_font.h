// The glyphs of the view's labels. The program installs a source that rasterises a real font at
// the label's height (the window toolkit's fonts); without one, as in headless drawing, the
// glyphs come from a small proportional design of our own, drawn on a grid of 5 columns and 11
// rows (2 rows for accents above capitals, 7 rows from the cap height to the baseline, 2 rows
// below it) and resampled to the height. The design covers the printable ASCII characters and
// the Windows-1252 letters and signs that German and the neighbouring languages use; other codes
// draw an open box. Control codes draw nothing in either.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace rumo {

constexpr int GLYPH_ROWS = 11;
constexpr int GLYPH_DESCENT = 2;  // rows below the baseline

// One glyph ready for glBitmap: rows from the bottom up, each row ceil(width / 8) bytes with the
// leftmost pixel in the high bit; the baseline lies `descent` rows above the bottom row.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int descent = 0;
    int left = 0;     // columns of the bitmap left of the pen position
    int advance = 0;  // pen movement to the next character [px]
    std::vector<uint8_t> bits;

    bool pixel(int x, int row_from_bottom) const;
};

// The glyph of Windows-1252 code `code` of the built-in design for a font `height` pixels high
// (the full cell: accents, capitals and descenders); below 11 pixels it stays 11 rows high.
GlyphBitmap glyph_bitmap(unsigned char code, int height);

// A source of glyphs: the glyph of Windows-1252 `code` for a font `height` pixels high.
using GlyphSource = std::function<GlyphBitmap(unsigned char code, int height)>;

// Installs the source the label fonts are built from; an empty one restores the built-in design.
void set_label_glyph_source(GlyphSource source);

// The glyph from the installed source (or the built-in design).
GlyphBitmap label_glyph(unsigned char code, int height);

}  // namespace rumo
