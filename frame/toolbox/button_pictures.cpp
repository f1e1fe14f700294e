// The pictures of the picture buttons; see button_pictures.h.
#include "frame/toolbox/button_pictures.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace rumo {
namespace {

// Paints the icons of the dialogs' picture buttons on a 20 x 20 pixel canvas. tool_picture turns a
// picture number into either a drawing function or a four-bit pattern for four_objects, prepares a
// transparent pixmap with an antialiasing painter and lets the chosen function draw on it. The
// drawing functions set the pens and brushes they need and rely on order, as later shapes cover
// earlier ones. tool_set_picture puts the result on a button.
constexpr int kSide = 20;

const QColor kInk(40, 40, 40);
const QColor kBlue(30, 90, 170);
const QColor kLight(150, 190, 235);
const QColor kRed(200, 40, 30);

void expand_all(QPainter& p) {
    // An opened node with its items below it, each item's line drawn.
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 7, 7);
    p.drawLine(3, 5, 6, 5);
    p.drawLine(4, 9, 4, 17);
    p.drawLine(4, 12, 8, 12);
    p.drawLine(4, 17, 8, 17);
    // Without a pen the bars fill exactly 9 x 3 pixels; an outline would make them larger.
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(10, 3, 9, 3);
    p.drawRect(10, 11, 9, 3);
    p.drawRect(10, 16, 9, 3);
}

void frame_lines(QPainter& p, const QColor& colour) {
    // Square caps reach half the pen width past each end, so the three separate lines fill their
    // shared corners.
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(4, 17, 4, 6);
    p.drawLine(4, 6, 16, 6);
    p.drawLine(16, 6, 16, 17);
}

void group_current(QPainter& p) {
    // A frame with a part of it enclosed.
    frame_lines(p, kBlue);
    p.setPen(QPen(kRed, 1.5, Qt::DashLine));
    // Unfilled, so that the blue frame drawn before stays visible inside the red outline.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 2.5, 9, 16), 2, 2);
}

void group_click(QPainter& p) {
    // The mouse pointer on a member.
    p.setPen(QPen(kBlue, 2.5));
    p.drawLine(2, 16, 18, 16);
    const QPointF arrow[] = {{6, 1},   {6, 15},      {9.5, 11.5}, {12, 17},
                             {14, 16}, {11.5, 10.5}, {16, 10.5}};
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    // The count must match the array, because drawPolygon gets only a pointer; it closes the
    // outline itself.
    p.drawPolygon(arrow, 7);
}

void group_planes(QPainter& p) {
    // Two parallel planes with a member passing between them.
    p.setPen(QPen(kBlue, 1));
    p.setBrush(kLight);
    const QPointF back[] = {{8, 1}, {14, 4}, {14, 19}, {8, 16}};
    p.drawPolygon(back, 4);
    const QPointF front[] = {{2, 1}, {8, 4}, {8, 19}, {2, 16}};
    p.drawPolygon(front, 4);
    // Drawn last, so that the member crosses over both planes.
    p.setPen(QPen(kRed, 2));
    p.drawLine(0, 10, 19, 10);
}

void group_property(QPainter& p) {
    // A rolled I-section: the property shared by the members chosen.
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(3, 2, 14, 3);
    // The web starts at y = 5, where the upper flange ends (2 + 3), and ends at 15, where the
    // lower one starts.
    p.drawRect(8, 5, 4, 10);
    p.drawRect(3, 15, 14, 3);
}

void group_name(QPainter& p) {
    // A name tag.
    const QPointF tag[] = {{1, 5}, {13, 5}, {19, 10}, {13, 15}, {1, 15}};
    p.setPen(QPen(kInk, 1));
    p.setBrush(kLight);
    p.drawPolygon(tag, 5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(14, 10), 1.5, 1.5);
    p.setPen(QPen(kBlue, 1.5));
    p.drawLine(4, 9, 10, 9);
    p.drawLine(4, 12, 8, 12);
}

// Four objects, those whose bit is set in `filled` drawn as chosen.
void four_objects(QPainter& p, int filled) {
    // The index is the bit number: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    const QRect cells[4] = {{2, 2, 6, 6}, {12, 2, 6, 6}, {2, 12, 6, 6}, {12, 12, 6, 6}};
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(filled & (1 << i) ? QBrush(kBlue) : QBrush(Qt::white));
        p.drawRect(cells[i]);
    }
}

}  // namespace

QIcon tool_picture(int picture) {
    void (*draw)(QPainter&) = nullptr;
    // Read only when draw stays null; each case sets one of the two.
    int objects = -1;
    switch (picture) {
        case PICTURE_EXPAND_ALL:
            draw = expand_all;
            break;
        case PICTURE_GROUP_CURRENT:
            draw = group_current;
            break;
        case PICTURE_GROUP_CLICK:
            draw = group_click;
            break;
        case PICTURE_GROUP_PLANES:
            draw = group_planes;
            break;
        case PICTURE_GROUP_PROPERTY:
            draw = group_property;
            break;
        case PICTURE_GROUP_NAME:
            draw = group_name;
            break;
        case PICTURE_SELECT_ALL:
            objects = 0xf;
            break;
        case PICTURE_SELECT_NONE:
            objects = 0;
            break;
        case PICTURE_SELECT_INVERT:
            // Bits 0 and 3: the top left and bottom right squares are filled, the other two white.
            objects = 0x9;
            break;
        default:
            return {};
    }
    QPixmap pixmap(kSide, kSide);
    // A new pixmap's contents are undefined, so it must be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (draw)
        draw(p);
    else
        four_objects(p, objects);
    // The painter must let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

// The button must not be null. A number without a picture gives an empty icon, which removes the
// one the button had.
void tool_set_picture(QAbstractButton* button, int picture) {
    button->setIcon(tool_picture(picture));
    button->setIconSize(QSize(kSide, kSide));
}

}  // namespace rumo
