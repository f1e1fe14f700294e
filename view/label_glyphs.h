// The labels' glyphs rasterised from a real font with Qt: the application's font at the label's
// height, one bit per pixel as the view's bitmap fonts need them.
#pragma once

#include "view/scene/label_font.h"

namespace rumo {

// The glyph of Windows-1252 `code` in the application's font made `height` pixels high (ascent
// plus descent, the cell of the character). Control codes give an empty glyph. Needs a
// QGuiApplication.
GlyphBitmap qt_label_glyph(unsigned char code, int height);

// Makes the view's label fonts come from qt_label_glyph.
void install_qt_label_glyphs();

}  // namespace rumo
