// Paints the plain drawing data of the spectrum picture.
#include "output/ui/spectrum_draw.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QString>

#include <algorithm>

#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

namespace {

QColor to_qcolor(const PlotColor& c) {
    return QColor(c.r, c.g, c.b);
}

constexpr int kFontPixels = 14, kSmallestFontPixels = 8;

// Places the texts in `font`; false when a row runs past the right edge.
bool place_texts(const SpectrumPlot& plot, const QFont& font, std::vector<PlacedText>& out) {
    // Fills one box per text in the order of plot.texts, then pushes boxes apart along each row.
    // Nothing is painted here, so the caller can try another font size with the same plot.
    const QFontMetricsF fm(font);
    const double right = plot.width - 3, bottom = plot.height - 3;
    out.clear();
    for (const PlotText& t : plot.texts) {
        const QString s = QString::fromUtf8(t.text.data(), static_cast<qsizetype>(t.text.size()));
        const double w = fm.horizontalAdvance(s), h = fm.height();
        // A right_bottom anchor is the box's lower right corner: anchor (100, 50) with a 30 x 16
        // text gives a box starting at (70, 34).
        QRectF box = t.right_bottom ? QRectF(t.x - w, t.y - h, w, h) : QRectF(t.x, t.y, w, h);
        // The inner max keeps the upper bound from falling below 0, which std::clamp does not
        // allow; a text wider than the area then starts at 0.
        box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, right - w)));
        box.moveTop(std::clamp(box.top(), 0.0, std::max(0.0, bottom - h)));
        out.push_back({s, to_qcolor(t.color), box});
    }
    // Texts anchored on one row follow each other from left to right.
    std::vector<std::size_t> order(out.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    // Only the indexes are sorted, because the loop below needs out[k] and plot.texts[k] to stay
    // the same text.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return out[a].box.left() < out[b].box.left();
    });
    bool fits = true;
    for (std::size_t i = 0; i < order.size(); ++i) {
        PlacedText& t = out[order[i]];
        for (std::size_t j = 0; j < i; ++j) {
            const PlacedText& before = out[order[j]];
            const bool same_row =
                before.box.top() < t.box.bottom() && t.box.top() < before.box.bottom();
            // Both anchors must have the same y, so texts that overlap by chance from different
            // rows stay put. A box starting at 52 behind one ending at 60 moves to 60.
            if (same_row && plot.texts[order[j]].y == plot.texts[order[i]].y &&
                !plot.texts[order[i]].right_bottom && before.box.right() > t.box.left())
                t.box.moveLeft(before.box.right());
        }
        if (t.box.right() > right + 0.5) fits = false;
    }
    return fits;
}

}  // namespace

SpectrumTextLayout spectrum_text_layout(const SpectrumPlot& plot) {
    SpectrumTextLayout layout;
    layout.font = QFont(QStringLiteral("Arial"));
    // If even the smallest size overruns, the loop ends without a break and its layout is kept.
    for (int pixels = kFontPixels; pixels >= kSmallestFontPixels; --pixels) {
        layout.font.setPixelSize(pixels);
        if (place_texts(plot, layout.font, layout.texts)) break;
    }
    return layout;
}

void spectrum_paint(QPainter& dc, const SpectrumPlot& plot) {
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.fillRect(QRect(0, 0, plot.width - 3, plot.height - 3), Qt::white);
    for (const PlotLine& line : plot.lines) {
        // A pen of width 0 is cosmetic in Qt: one pixel wide under whatever scaling the painter
        // has.
        dc.setPen(QPen(to_qcolor(line.color), 0));
        QPolygonF points;
        for (std::size_t k = 0; k < line.x.size() && k < line.y.size(); ++k)
            points << QPointF(line.x[k], line.y[k]);
        dc.drawPolyline(points);
    }
    const SpectrumTextLayout layout = spectrum_text_layout(plot);
    dc.setFont(layout.font);
    dc.setBackgroundMode(Qt::TransparentMode);
    for (const PlacedText& text : layout.texts) {
        dc.setPen(text.color);
        dc.drawText(text.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text.text);
    }
    dc.restore();
}

void spectrum_draw(QPainter& dc, int width, int height, int dirs, double zoom, double period) {
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    spectrum_paint(dc, spectrum_plot(sys, width, height, dirs, period, 0, zoom));
}

}  // namespace rumo
