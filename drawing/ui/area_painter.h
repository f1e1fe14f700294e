// The drawing area's painter on a QPainter: logical units (0.1 mm, y up, origin at the bottom-left
// corner) are mapped to the pixels of a device of the given height through a QTransform.
#pragma once

#include <QPainter>
#include <QTransform>

#include "drawing/draw_area.h"

namespace rumo {

class QtAreaPainter : public AreaPainter {
  public:
    // `pixelsPerLogical` as the area's surface gives it, `height` the device's height in pixels.
    QtAreaPainter(QPainter& painter, double pixelsPerLogical, int height);

    void Line(AreaPoint p, AreaPoint q, AreaPen pen, int width, uint32_t colour) override;
    void Text(AreaPoint at, int height, int align, const std::string& text,
              uint32_t colour) override;

    const QTransform& Transform() const { return transform_; }

  private:
    QPainter& painter_;
    double ppl_;
    QTransform transform_;
};

QColor AreaQColor(uint32_t colour);

}  // namespace rumo
