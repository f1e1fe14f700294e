// The response-spectrum picture on a QPainter: the preview of the dynamic page and the spectrum
// dialogs, and the pictures of the result document.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

#include "engine/spectra.h"

class QPainter;

namespace rumo {

// The texts of a picture as they are painted: each at its anchor, moved inside the white area
// where it would stick out, and moved right where it would run into the text before it on its
// row. When a row does not fit the picture's width so, the font is made smaller.
struct PlacedText {
    QString text;
    QColor color;
    QRectF box;
};
struct SpectrumTextLayout {
    QFont font;
    std::vector<PlacedText> texts;
};
SpectrumTextLayout spectrum_text_layout(const SpectrumPlot& plot);

// Paints a picture made by spectrum_plot: white area, grid, texts in "Arial" (14 px, smaller
// when a small picture needs it) with a transparent background, lines one pixel wide.
void spectrum_paint(QPainter& dc, const SpectrumPlot& plot);

// Draws the spectrum of the earthquake settings in record 1 of the store (read here, so callers
// store their copy first) over width x height pixels for the directions in `dirs` (bit 0 h, 1 o,
// 2 v), the values magnified by `zoom` (0 or less counts as 1), with the values at `period`
// marked when it is above 0.
void spectrum_draw(QPainter& dc, int width, int height, int dirs, double zoom, double period);

}  // namespace rumo
