// Drawing of section outlines with QPainter.
#include "platform/qt/section_outline.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <vector>

#include "platform/sections/section_values.h"

namespace rumo {

SectionOutlineView::SectionOutlineView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(160, 160);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

QSize SectionOutlineView::sizeHint() const {
    return {240, 240};
}

void SectionOutlineView::set_sections(const std::vector<SectionObject>& sections) {
    drawn_.clear();
    for (const SectionObject& s : sections) {
        SectionResults r;
        if (!compute_section(s, r) || r.outline.empty()) continue;
        drawn_.push_back(
            {r.outline, r.values.v[SV_YC], r.values.v[SV_ZC], s.kind == SECTION_SOLID});
    }
    update();
}

int SectionOutlineView::contour_count() const {
    int n = 0;
    for (const Drawn& d : drawn_)
        for (const OutlinePoint& p : d.outline)
            if (p.pen == 0.0) ++n;
    return n;
}

void SectionOutlineView::paintEvent(QPaintEvent*) {
    if (drawn_.empty()) return;
    double ymin = 1e300, ymax = -1e300, zmin = 1e300, zmax = -1e300;
    for (const Drawn& d : drawn_) {
        for (const OutlinePoint& p : d.outline) {
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
            zmin = std::min(zmin, p.z);
            zmax = std::max(zmax, p.z);
        }
    }
    const double margin = 16.0;
    const double span = std::max({ymax - ymin, zmax - zmin, 1e-9});
    const double scale = std::min(width() - 2 * margin, height() - 2 * margin) / span;
    const double cy = (ymin + ymax) / 2.0, cz = (zmin + zmax) / 2.0;
    const auto at = [&](double y, double z) {
        return QPointF(width() / 2.0 + (y - cy) * scale, height() / 2.0 - (z - cz) * scale);
    };

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Axes through the centroid of the first section.
    const QPointF centre = at(drawn_.front().yc, drawn_.front().zc);
    painter.setPen(QPen(QColor(180, 0, 0), 1, Qt::DashDotLine));
    painter.drawLine(QPointF(4, centre.y()), QPointF(width() - 4, centre.y()));
    painter.drawLine(QPointF(centre.x(), 4), QPointF(centre.x(), height() - 4));
    painter.drawText(QPointF(width() - 14, centre.y() - 4), "y");
    painter.drawText(QPointF(centre.x() + 4, 14), "z");

    for (std::size_t k = 0; k < drawn_.size(); ++k) {
        std::vector<QPolygonF> contours;
        for (const OutlinePoint& p : drawn_[k].outline) {
            if (p.pen == 0.0 || contours.empty()) contours.emplace_back();
            contours.back() << at(p.y, p.z);
        }
        if (k == 0) {
            painter.setPen(QPen(QColor(20, 40, 120), 1.5));
            painter.setBrush(QColor(170, 190, 230));
        } else {
            painter.setPen(QPen(QColor(20, 120, 40), 1.5, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
        }
        if (drawn_[k].solid) {
            // Holes lie inside their outline: even-odd filling leaves them open.
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (const QPolygonF& c : contours) {
                path.addPolygon(c);
                path.closeSubpath();
            }
            painter.drawPath(path);
        } else {
            for (const QPolygonF& c : contours) painter.drawPolygon(c);
        }
    }
}

}  // namespace rumo
