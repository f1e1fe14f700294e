// Tool-bar pictures: dark lines on transparent ground.
#include "drawing/ui/command_icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace rumo {

QIcon CommandIcon(int id) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPen pen(QColor(20, 20, 20), 1);
    p.setPen(pen);
    const auto dots = [&p] {
        for (int x = 2; x < 16; x += 4)
            for (int y = 2; y < 16; y += 4) p.drawPoint(x, y);
    };
    const auto frame = [&p] { p.drawRect(1, 2, 13, 11); };
    const auto magnifier = [&p](bool plus) {
        p.drawEllipse(1, 1, 9, 9);
        p.drawLine(3, 5, 8, 5);
        if (plus) p.drawLine(5, 3, 5, 8);
        p.drawLine(9, 9, 14, 14);
        p.drawLine(10, 9, 14, 13);
    };
    switch (id) {
        case 3100:  // grid
            dots();
            break;
        case 3101:  // grid snap: grid with a cross on one point
            dots();
            p.drawLine(6, 10, 14, 10);
            p.drawLine(10, 6, 10, 14);
            break;
        case 3102:  // point snap: a member end in a circle
            p.drawLine(1, 14, 8, 7);
            p.drawEllipse(6, 2, 8, 8);
            p.fillRect(9, 5, 2, 2, QColor(20, 20, 20));
            break;
        case 3108:  // member labels: a member with a text band
            p.drawLine(1, 13, 14, 13);
            p.drawRect(3, 3, 10, 6);
            p.drawLine(5, 6, 11, 6);
            break;
        case 3110: {  // tools off: the plain pointer
            QPainterPath arrow;
            arrow.moveTo(3, 1);
            arrow.lineTo(3, 13);
            arrow.lineTo(6, 10);
            arrow.lineTo(9, 15);
            arrow.lineTo(11, 14);
            arrow.lineTo(8, 9);
            arrow.lineTo(12, 9);
            arrow.closeSubpath();
            p.fillPath(arrow, Qt::white);
            p.drawPath(arrow);
            break;
        }
        case 3103:  // fit: a frame with corner arrows
            p.drawRect(4, 4, 7, 7);
            p.drawLine(0, 0, 3, 3);
            p.drawLine(15, 0, 12, 3);
            p.drawLine(0, 15, 3, 12);
            p.drawLine(15, 15, 12, 12);
            break;
        case 3200:
            magnifier(true);
            break;
        case 3201:
            magnifier(false);
            break;
        case 3202:  // pan: four arrows
            p.drawLine(8, 1, 8, 14);
            p.drawLine(1, 8, 14, 8);
            p.drawLine(8, 1, 6, 3);
            p.drawLine(8, 1, 10, 3);
            p.drawLine(8, 14, 6, 12);
            p.drawLine(8, 14, 10, 12);
            p.drawLine(1, 8, 3, 6);
            p.drawLine(1, 8, 3, 10);
            p.drawLine(14, 8, 12, 6);
            p.drawLine(14, 8, 12, 10);
            break;
        case 3203:  // origin: two axes from a point
            p.drawLine(3, 12, 14, 12);
            p.drawLine(3, 12, 3, 1);
            p.fillRect(2, 11, 3, 3, QColor(20, 20, 20));
            break;
        case 3204:  // new view: a sheet frame with a plus
            frame();
            p.drawLine(8, 5, 8, 11);
            p.drawLine(5, 8, 11, 8);
            break;
        case 3205:  // move views: a frame and an arrow to the lower right
            p.drawRect(1, 1, 7, 6);
            p.drawLine(6, 6, 14, 14);
            p.drawLine(14, 14, 14, 10);
            p.drawLine(14, 14, 10, 14);
            break;
        case 3104:  // delete views: a cross
            p.setPen(QPen(QColor(160, 20, 20), 2));
            p.drawLine(3, 3, 12, 12);
            p.drawLine(12, 3, 3, 12);
            break;
        case 3105:  // undo: a hook to the left
            p.drawArc(3, 4, 10, 9, 90 * 16, -200 * 16);
            p.drawLine(3, 4, 8, 4);
            p.drawLine(3, 4, 6, 1);
            p.drawLine(3, 4, 6, 7);
            break;
        case 3106:  // redo: a hook to the right
            p.drawArc(2, 4, 10, 9, 90 * 16, 200 * 16);
            p.drawLine(12, 4, 7, 4);
            p.drawLine(12, 4, 9, 1);
            p.drawLine(12, 4, 9, 7);
            break;
        case 32772:  // output: an arrow into a sheet
            p.drawRect(6, 5, 9, 10);
            p.drawLine(0, 3, 9, 10);
            p.drawLine(9, 10, 9, 6);
            p.drawLine(9, 10, 5, 10);
            break;
        case 32773:  // save: a disk
            p.drawRect(1, 1, 13, 13);
            p.drawRect(4, 1, 7, 5);
            p.fillRect(4, 9, 8, 5, QColor(20, 20, 20));
            break;
        case 57600:  // new: a blank page with a folded corner
            p.drawLine(3, 1, 10, 1);
            p.drawLine(10, 1, 13, 4);
            p.drawLine(13, 4, 13, 14);
            p.drawLine(13, 14, 3, 14);
            p.drawLine(3, 14, 3, 1);
            p.drawLine(10, 1, 10, 4);
            p.drawLine(10, 4, 13, 4);
            break;
        case 57664: {  // about: a question mark
            QFont font = p.font();
            font.setBold(true);
            font.setPixelSize(14);
            p.setFont(font);
            p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "?");
            break;
        }
        default:
            break;
    }
    return QIcon(pixmap);
}

}  // namespace rumo
