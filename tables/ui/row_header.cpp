/*
 * Draws the header section of each grid row, either as the usual numbered section or as an empty
 * section with a small picture on it. paintSection asks the grid for the row's mark, indicator
 * turns the mark into a picture, and indicator_rect finds its place. A mark without a picture
 * falls back to the painting of QHeaderView. The header keeps no row state of its own, so the grid
 * has to repaint it when a mark changes.
 */
#include "tables/ui/row_header.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

#include <algorithm>

#include "tables/ui/grid_widget.h"

namespace rumo::tables {

namespace {

constexpr int kPictureW = 12;
constexpr int kPictureH = 14;

// A new QImage has undefined contents, so it is cleared before anything is drawn on it.
QImage blank_picture() {
    QImage p(kPictureW, kPictureH, QImage::Format_ARGB32_Premultiplied);
    p.fill(Qt::transparent);
    return p;
}

// A pencil pointing down to the left: the record is being changed.
QImage pencil() {
    QImage p = blank_picture();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(Qt::black);
    g.setBrush(QColor(255, 200, 0));
    const QPoint body[] = {{3, 10}, {9, 2}, {11, 4}, {5, 12}};
    g.drawPolygon(body, 4);
    g.setBrush(Qt::black);
    const QPoint tip[] = {{3, 10}, {5, 12}, {1, 13}};
    g.drawPolygon(tip, 3);
    return p;
}

// A star: the row where a new record starts.
QImage star() {
    QImage p = blank_picture();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(QPen(Qt::black, 2));
    g.drawLine(6, 2, 6, 12);
    g.drawLine(2, 4, 10, 10);
    g.drawLine(2, 10, 10, 4);
    return p;
}

// An arrow head pointing right: the current record.
QImage arrow() {
    QImage p = blank_picture();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(Qt::black);
    g.setBrush(Qt::black);
    const QPoint head[] = {{3, 2}, {9, 7}, {3, 12}};
    g.drawPolygon(head, 3);
    return p;
}

}  // namespace

RowHeader::RowHeader(GridWidget& grid) : QHeaderView(Qt::Vertical, &grid), grid_(grid) {
    setSectionsClickable(true);
    setHighlightSections(false);
}

// The pictures are drawn once, on the first call, and kept until the program ends, so the returned
// reference stays valid for callers.
const QImage& RowHeader::indicator(RowMark mark) {
    static const QImage none;
    static const QImage editing = pencil();
    static const QImage append = star();
    static const QImage current = arrow();
    switch (mark) {
        case RowMark::Editing:
            return editing;
        case RowMark::Append:
            return append;
        case RowMark::Current:
            return current;
        default:
            return none;
    }
}

// Centres the picture but keeps it at least 1 pixel from the left and top edges. A 12 by 14
// picture in a section of 30 by 20 starts 9 pixels from the left and 3 from the top.
QRect RowHeader::indicator_rect(const QRect& section, const QSize& picture) {
    if (section.width() < picture.width() || section.height() < picture.height()) return {};
    const int x = section.left() + std::max(1, (section.width() - picture.width()) / 2);
    const int y = section.top() + std::max(1, (section.height() - picture.height()) / 2);
    return QRect(QPoint(x, y), picture);
}

void RowHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const bool printing = grid_.printing() || painter->device()->devType() == QInternal::Printer;
    if (printing) return;
    // Header sections count from 0, grid rows from 1.
    const RowMark mark = grid_.row_mark(logicalIndex + 1);
    const QImage& picture = indicator(mark);
    if (picture.isNull()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The section without its number, then the picture.
    QStyleOptionHeader opt;
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    opt.text.clear();
    // The style leaves its own clip behind.
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
    const QRect where = indicator_rect(rect, picture.size());
    if (!where.isEmpty()) painter->drawImage(where.topLeft(), picture);
}

}  // namespace rumo::tables
