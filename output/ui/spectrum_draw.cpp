// Paints the plain drawing data of the spectrum picture.
#include "output/ui/spectrum_draw.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>
#include <QString>

#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

namespace {

QColor to_qcolor(const PlotColor& c) {
    return QColor(c.r, c.g, c.b);
}

}  // namespace

void spectrum_paint(QPainter& dc, const SpectrumPlot& plot) {
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.fillRect(QRect(0, 0, plot.width - 3, plot.height - 3), Qt::white);
    for (const PlotLine& line : plot.lines) {
        dc.setPen(QPen(to_qcolor(line.color), 0));
        QPolygonF points;
        for (std::size_t k = 0; k < line.x.size() && k < line.y.size(); ++k)
            points << QPointF(line.x[k], line.y[k]);
        dc.drawPolyline(points);
    }
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    dc.setFont(font);
    dc.setBackgroundMode(Qt::TransparentMode);
    // Texts are anchored at a corner: an area far larger than any label, placed so that the
    // anchor is its top-left or bottom-right corner.
    constexpr double kRoom = 1000;
    for (const PlotText& text : plot.texts) {
        dc.setPen(to_qcolor(text.color));
        const QString s =
            QString::fromUtf8(text.text.data(), static_cast<qsizetype>(text.text.size()));
        if (text.right_bottom)
            dc.drawText(QRectF(text.x - kRoom, text.y - kRoom, kRoom, kRoom),
                        Qt::AlignRight | Qt::AlignBottom | Qt::TextDontClip, s);
        else
            dc.drawText(QRectF(text.x, text.y, kRoom, kRoom),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
    }
    dc.restore();
}

void spectrum_draw(QPainter& dc, int width, int height, int dirs, double zoom, double period) {
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    spectrum_paint(dc, spectrum_plot(sys, width, height, dirs, period, 0, zoom));
}

}  // namespace rumo
