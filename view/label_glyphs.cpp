// Label glyphs from Qt fonts; see label_glyphs.h.
#include "view/label_glyphs.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/text/cp1252.h"

namespace rumo {
namespace {

// The application's font with the pixel size that makes its cell `height` pixels high.
QFont font_for(int height) {
    QFont font = QGuiApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    font.setPixelSize(height);
    // The pixel size does not fix the cell height, so it is scaled by the measured ratio: for
    // height 16 and a cell of 19, 16 · 16 / 19 rounds to 13.
    const int cell = QFontMetrics(font).height();
    if (cell > 0 && cell != height)
        font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(double(height) * height / cell))));
    return font;
}

}  // namespace

GlyphBitmap qt_label_glyph(unsigned char code, int height) {
    GlyphBitmap out;
    // Control codes return the default glyph without touching any font.
    if (code < 0x20 || code == 0x7F) return out;
    height = std::max(height, 1);
    const char byte = static_cast<char>(code);
    const QString text = QString::fromStdString(cp1252_to_utf8(std::string_view(&byte, 1)));
    const QFont font = font_for(height);
    const QFontMetrics fm(font);
    const QRect ink = fm.boundingRect(text);
    // The bitmap covers the pen's cell and whatever ink reaches beyond it.
    const int pad = 2;
    // Coordinates are relative to the pen on the baseline, y downwards, hence the negative ascent
    // below. Ink may start left of the pen; QRect::right() is the last pixel inside, so the right
    // edge needs + 1.
    const int x0 = std::min(0, ink.left()) - pad;
    const int x1 = std::max(fm.horizontalAdvance(text), ink.right() + 1) + pad;
    const int top = std::min(-fm.ascent(), ink.top()) - pad;
    const int bottom = std::max(fm.descent(), ink.bottom() + 1) + pad;
    QImage image(x1 - x0, bottom - top, QImage::Format_Grayscale8);
    image.fill(0);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::white);
        // Puts the pen at column −x0 and the baseline at row −top, so no ink falls at negative
        // coordinates.
        p.drawText(-x0, -top, text);
    }
    out.width = image.width();
    out.height = image.height();
    out.left = -x0;
    out.descent = bottom;
    out.advance = fm.horizontalAdvance(text);
    // Rows are padded to whole bytes: width 13 takes 2.
    const int stride = (out.width + 7) / 8;
    out.bits.assign(static_cast<size_t>(stride * out.height), 0);
    for (int row = 0; row < out.height; ++row) {
        // Row 0 of the output is the image's last line. Within a row the highest bit is leftmost:
        // x = 10 sets 0x20 in byte 1.
        const uchar* line = image.constScanLine(out.height - 1 - row);  // bottom up
        for (int x = 0; x < out.width; ++x)
            if (line[x] >= 128)
                out.bits[static_cast<size_t>(row * stride + x / 8)] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return out;
}

void install_qt_label_glyphs() {
    set_label_glyph_source(qt_label_glyph);
}

}  // namespace rumo
