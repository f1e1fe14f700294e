// Lines and texts of the drawing area on a QPainter.
#include "drawing/ui/area_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace rumo {

QColor AreaQColor(uint32_t colour) {
    return QColor(static_cast<int>(AreaRed(colour)), static_cast<int>(AreaGreen(colour)),
                  static_cast<int>(AreaBlue(colour)));
}

QtAreaPainter::QtAreaPainter(QPainter& painter, double pixelsPerLogical, int height)
    : painter_(painter),
      ppl_(pixelsPerLogical),
      transform_(pixelsPerLogical, 0, 0, -pixelsPerLogical, 0, height) {}

void QtAreaPainter::Line(AreaPoint p, AreaPoint q, AreaPen pen, int width, uint32_t colour) {
    // A pen narrower than a pixel would vanish: every line is at least one pixel wide.
    const double pixels = std::max(1.0, std::round(width * ppl_));
    QPen qpen(AreaQColor(colour), pixels);
    qpen.setStyle(pen == AreaPen::Dotted   ? Qt::DotLine
                  : pen == AreaPen::Dashed ? Qt::DashLine
                                           : Qt::SolidLine);
    qpen.setCapStyle(Qt::FlatCap);
    painter_.setPen(qpen);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawLine(transform_.map(QPointF(p.x, p.y)), transform_.map(QPointF(q.x, q.y)));
}

void QtAreaPainter::Text(AreaPoint at, int height, int align, const std::string& text,
                         uint32_t colour) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(height * ppl_))));
    painter_.setFont(font);
    painter_.setPen(AreaQColor(colour));
    const QString s = QString::fromStdString(text);
    const QFontMetrics fm(font);
    const QPointF p = transform_.map(QPointF(at.x, at.y));
    double x = p.x(), y = p.y();
    const int horizontal = align & AREA_ALIGN_CENTER;
    if (horizontal == AREA_ALIGN_CENTER)
        x -= fm.horizontalAdvance(s) / 2.0;
    else if (horizontal == AREA_ALIGN_RIGHT)
        x -= fm.horizontalAdvance(s);
    // The point is the top of the text unless the bottom is asked for.
    y += (align & AREA_ALIGN_BOTTOM) ? -fm.descent() : fm.ascent();
    painter_.drawText(QPointF(x, y), s);
}

}  // namespace rumo
