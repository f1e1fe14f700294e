// Pictures of the steel-connection dialog; see steel_conn_pictures.h.
#include "handover/ui/steel_conn_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace rumo {

namespace {

const QColor kSteel(70, 90, 140);
const QColor kPlate(150, 150, 150);
const QColor kLeft(179, 179, 0);  // the slots' highlight colours
const QColor kRight(0, 179, 0);
const QColor kBottom(204, 0, 0);

// A member seen from the side as a band of width `w` from a to b.
void band(QPainter& p, QPointF a, QPointF b, double w, const QColor& c) {
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    QLineF axis(a, b);
    QLineF normal = axis.normalVector();
    normal.setLength(w / 2);
    const QPointF d = normal.p2() - normal.p1();
    const QPointF pts[] = {a + d, b + d, b - d, a - d};
    p.drawPolygon(pts, 4);
}

void arc_with_arrows(QPainter& p, QPointF centre, double r, double from_deg, double span_deg) {
    p.setPen(QPen(QColor(200, 0, 0), 1.2));
    p.setBrush(Qt::NoBrush);
    const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    p.drawArc(box, static_cast<int>(from_deg * 16), static_cast<int>(span_deg * 16));
}

}  // namespace

QIcon steel_conn_tab_icon(int image) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (image) {
        case 0:  // check: a magnifier over a node
            p.setPen(QPen(kSteel, 2));
            p.drawEllipse(QPointF(6.5, 6.5), 4, 4);
            p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
            break;
        case 1:  // column base
            band(p, {8, 1}, {8, 11}, 4, kSteel);
            p.fillRect(QRectF(2, 11, 12, 3), kPlate);
            break;
        case 2:  // hinged beam connection
            band(p, {8, 1}, {8, 15}, 4, kSteel);
            band(p, {1, 8}, {6, 8}, 3, kLeft);
            band(p, {10, 8}, {15, 8}, 3, kRight);
            break;
        case 3:  // splice
            band(p, {1, 8}, {7, 8}, 5, kSteel);
            band(p, {9, 8}, {15, 8}, 5, kSteel);
            p.fillRect(QRectF(7, 2, 2, 12), kPlate);
            break;
        case 4:  // frame corner
            band(p, {4, 15}, {4, 4}, 5, kSteel);
            band(p, {4, 4}, {15, 4}, 5, kSteel);
            break;
        case 5:  // position files: a sheet
            p.setPen(QPen(QColor(60, 60, 60), 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 1.5, 10, 13));
            for (int y = 5; y <= 11; y += 3) p.drawLine(5, y, 11, y);
            break;
        default:  // settings: an angle
            p.setPen(QPen(kSteel, 2));
            p.drawLine(QPointF(2, 14), QPointF(14, 14));
            p.drawLine(QPointF(2, 14), QPointF(12, 4));
            arc_with_arrows(p, {2, 14}, 8, 0, 45);
            break;
    }
    return QIcon(pixmap);
}

QPixmap steel_conn_picture(int id) {
    QPixmap pixmap(140, 100);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(70, 50);
    switch (id) {
        case 283:  // column base: the column on its plate with anchors
            band(p, {70, 8}, {70, 78}, 18, kBottom);
            p.fillRect(QRectF(40, 78, 60, 6), kPlate);
            p.setPen(QPen(Qt::black, 1.5));
            for (double x : {48.0, 92.0}) p.drawLine(QPointF(x, 84), QPointF(x, 96));
            break;
        case 284:  // hinged beam connection: the main girder in section, beams on cleats
            band(p, {70, 10}, {70, 90}, 16, kBottom);
            band(p, {8, 50}, {58, 50}, 12, kLeft);
            band(p, {82, 50}, {132, 50}, 12, kRight);
            p.setPen(QPen(Qt::black, 1));
            for (double x : {52.0, 88.0}) p.drawEllipse(QPointF(x, 50), 2, 2);
            break;
        case 285:  // splice: two members with end plates
            band(p, {8, 50}, {66, 50}, 22, kLeft);
            band(p, {74, 50}, {132, 50}, 22, kRight);
            p.fillRect(QRectF(66, 30, 8, 40), kPlate);
            break;
        case 286:  // frame corner: column, girders, column above
            band(p, c, {70, 96}, 18, kBottom);
            band(p, {70, 4}, c, 18, kBottom.lighter(160));
            band(p, {8, 50}, c, 16, kLeft);
            band(p, c, {132, 50}, 16, kRight);
            break;
        case 287:  // hinged connection: ± tolerance about the right angle
            band(p, {70, 96}, {70, 20}, 14, kSteel);
            band(p, {70, 58}, {130, 58}, 10, kSteel);
            p.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
            p.drawLine(QPointF(70, 58), QPointF(128, 48));
            p.drawLine(QPointF(70, 58), QPointF(128, 68));
            arc_with_arrows(p, {70, 58}, 40, -10, 20);
            break;
        case 288:  // splice: tolerance of the kink
            band(p, {6, 60}, {70, 60}, 12, kSteel);
            band(p, {70, 60}, {132, 40}, 12, kSteel);
            p.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
            p.drawLine(QPointF(70, 60), QPointF(134, 60));
            arc_with_arrows(p, {70, 60}, 44, 0, 18);
            break;
        default:  // frame corner: ± tolerance about the right angle
            band(p, {40, 96}, {40, 30}, 14, kSteel);
            band(p, {40, 30}, {130, 30}, 12, kSteel);
            p.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
            p.drawLine(QPointF(40, 30), QPointF(128, 14));
            p.drawLine(QPointF(40, 30), QPointF(128, 46));
            arc_with_arrows(p, {40, 30}, 60, -10, 20);
            break;
    }
    return pixmap;
}

}  // namespace rumo
