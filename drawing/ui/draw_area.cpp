// The drawing area widget: white background, then the drawing or the empty frame.
#include "drawing/ui/draw_area.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include "drawing/ui/area_painter.h"

namespace rumo {

// own_ has to be declared before logic_: members are initialised in the order of declaration, and
// logic_ may take its pointer from own_.
CDrawArea::CDrawArea(QWidget* parent, DrawAreaLogic* logic)
    : QWidget(parent),
      own_(logic ? nullptr : std::make_unique<DrawAreaLogic>()),
      logic_(logic ? logic : own_.get()) {
    setObjectName(QStringLiteral("1200"));
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
}

CDrawArea::~CDrawArea() = default;

int CDrawArea::Bind(CDrawing* drawing, CDrawing* templateDrawing) {
    return logic_->Bind(this, drawing, templateDrawing);
}

void CDrawArea::SetEmptyFrame(bool on) {
    emptyFrame_ = on;
    update();
}

AreaRect CDrawArea::ScreenRect() const {
    const QPoint g = mapToGlobal(QPoint(0, 0));
    return {g.x(), g.y(), g.x() + width(), g.y() + height()};
}

// At 96 dpi this gives about 0.378, so 1000 units (100 mm) take about 378 pixels.
double CDrawArea::PixelsPerLogical() const {
    // A logical unit is 0.1 mm; an inch has 254 of them.
    return logicalDpiX() / 254.0;
}

int CDrawArea::ScrollBarExtent() const {
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

// The overlay runs last and so lies on top, over the empty frame as well.
void CDrawArea::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QtAreaPainter area(painter, PixelsPerLogical(), height());
    if (emptyFrame_ || logic_->drawing == nullptr)
        logic_->PaintEmptyFrame(area);
    else
        logic_->Paint(area);
    if (overlay) overlay(painter, area);
}

}  // namespace rumo
