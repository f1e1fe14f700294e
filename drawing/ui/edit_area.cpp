// The editing area widget: events to the logic, the logic's requests to Qt.
#include "drawing/ui/edit_area.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include "drawing/ui/area_painter.h"
#include "drawing/ui/draw_area.h"
#include "drawing/ui/point_dialog.h"
#include "drawing/undo.h"

namespace rumo {

namespace {

// Packs Qt's button and modifier state into the one flag word the logic's mouse handlers take: a
// left press with Shift held gives AREA_MK_LBUTTON | AREA_MK_SHIFT. The middle button and Alt have
// no bit here and are dropped.
int MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    int flags = 0;
    if (buttons & Qt::LeftButton) flags |= AREA_MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= AREA_MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= AREA_MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= AREA_MK_CONTROL;
    return flags;
}

// A 32 x 32 cursor drawn in black with a white outline, hot spot in the middle.
QCursor DrawnCursor(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    // `draw` runs twice, first with the 3-pixel white pen, then with the 1-pixel black one over
    // it, which leaves a white rim of one pixel on either side of each line. A `draw` function
    // must therefore not set a pen of its own.
    for (const auto& [colour, width] : {std::pair{Qt::white, 3}, std::pair{Qt::black, 1}}) {
        p.setPen(QPen(colour, width));
        p.setBrush(Qt::NoBrush);
        draw(p);
    }
    // The painter has to let go of the pixmap before the cursor is made from it.
    p.end();
    return QCursor(pixmap, 16, 16);
}

}  // namespace

QCursor AreaModeCursor(int resource) {
    const auto magnifier = [](bool plus) {
        return DrawnCursor([plus](QPainter& p) {
            p.drawEllipse(QPoint(16, 16), 8, 8);
            // The handle starts just outside the lens: a circle of radius 8 around (16, 16)
            // crosses the diagonal at about 21.7, so 22 is the first free pixel.
            p.drawLine(22, 22, 29, 29);
            p.drawLine(12, 16, 20, 16);
            if (plus) p.drawLine(16, 12, 16, 20);
        });
    };
    switch (resource) {
        case 200:
            return magnifier(true);
        case 201:
            return magnifier(false);
        case 202:
            return DrawnCursor([](QPainter& p) {
                p.drawLine(4, 16, 28, 16);
                p.drawLine(16, 4, 16, 28);
                p.drawPolyline(QPolygon({QPoint(8, 12), QPoint(4, 16), QPoint(8, 20)}));
                p.drawPolyline(QPolygon({QPoint(24, 12), QPoint(28, 16), QPoint(24, 20)}));
                p.drawPolyline(QPolygon({QPoint(12, 8), QPoint(16, 4), QPoint(20, 8)}));
                p.drawPolyline(QPolygon({QPoint(12, 24), QPoint(16, 28), QPoint(20, 24)}));
            });
        case 203:
            return DrawnCursor([](QPainter& p) {
                p.drawLine(0, 16, 31, 16);
                p.drawLine(16, 0, 16, 31);
            });
        case 204:
            return DrawnCursor([](QPainter& p) {
                p.drawLine(0, 16, 31, 16);
                p.drawLine(16, 0, 16, 31);
                p.drawRect(20, 4, 8, 8);
            });
        default:
            return QCursor(Qt::ArrowCursor);
    }
}

CEditArea::CEditArea(QWidget* parent)
    : QWidget(parent),
      control_(new CDrawArea(this, &logic_)),
      status_(new QLabel(this)),
      hbar_(new QScrollBar(Qt::Horizontal, this)),
      vbar_(new QScrollBar(Qt::Vertical, this)) {
    // The object names are the control numbers as text, so a child can be looked up by its number.
    status_->setObjectName(QString::number(AREA_ID_STATUS));
    hbar_->setObjectName(QString::number(AREA_ID_HSCROLL));
    vbar_->setObjectName(QString::number(AREA_ID_VSCROLL));
    // Without tracking, Qt would send move events only while a button is held, and the logic would
    // not see the pointer hovering.
    control_->setMouseTracking(true);
    control_->installEventFilter(this);
    control_->overlay = [this](QPainter& painter, QtAreaPainter& area) {
        PaintBand(painter, area);
    };
    setFocusPolicy(Qt::StrongFocus);
    logic_.SetHost(this);
    // The control is the area's surface from the start, so the layout has the real bar widths
    // before a drawing is bound.
    control_->Bind(nullptr);
    // actionTriggered reports what the user does to a bar; setting range or value from code does
    // not emit it.
    for (QScrollBar* bar : {hbar_, vbar_})
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int a) { OnScroll(bar, a); });
    runPointDialog = [](CPointDlg& dialog) { return dialog.exec() == QDialog::Accepted; };
    runMenu = [](QMenu& menu, QPoint at) { menu.exec(at); };
}

CEditArea::~CEditArea() {
    // The child widgets are deleted by the QWidget base destructor, after logic_ and the other
    // members are gone. Detaching the overlay and the filter first keeps the control from calling
    // back into an object that is already half destroyed.
    control_->overlay = nullptr;
    control_->removeEventFilter(this);
}

QScrollBar& CEditArea::Bar(int id) {
    // Any id other than AREA_ID_VSCROLL yields the horizontal bar.
    return id == AREA_ID_VSCROLL ? *vbar_ : *hbar_;
}

int CEditArea::Bind(CDrawing* drawing, CDrawing* templateDrawing) {
    return control_->Bind(drawing, templateDrawing);
}

void CEditArea::resizeEvent(QResizeEvent* /*event*/) {
    // No Qt layout manages the children, so this is where they get their places; the boxes are
    // relative to this widget.
    const EditAreaLayout l = logic_.Layout(width(), height(), 0);
    const auto place = [](QWidget* w, const AreaBox& b) {
        w->setGeometry(b.x, b.y, b.width, b.height);
    };
    place(control_, l.control);
    place(status_, l.status);
    place(hbar_, l.hscroll);
    place(vbar_, l.vscroll);
}

// Serves Escape when the focus is on the area itself; with the focus on the control, eventFilter
// takes it. Other keys go to QWidget, which ignores them so that they travel on to the parent.
void CEditArea::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        logic_.ToolsOff();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CEditArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched != control_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            // The logic works in screen positions, while Qt gives the position within the control.
            const QPoint g = control_->mapToGlobal(e->position().toPoint());
            // On a release, buttons() no longer contains the button that was let go, so button()
            // is added to name it. For a move button() is NoButton and adds nothing.
            int flags = MouseFlags(e->buttons() | e->button(), e->modifiers());
            const bool right = e->button() == Qt::RightButton;
            if (event->type() == QEvent::MouseMove) {
                logic_.OnMouseMove(flags, g.x(), g.y());
            } else if (event->type() == QEvent::MouseButtonPress) {
                // With the focus on the control, a later Escape arrives at the KeyPress case
                // below.
                control_->setFocus();
                if (right)
                    logic_.OnRButtonDown(flags, g.x(), g.y(), update);
                else if (e->button() == Qt::LeftButton)
                    logic_.OnLButtonDown(flags, g.x(), g.y(), update);
            } else if (event->type() == QEvent::MouseButtonDblClick) {
                // Qt sends press, release, double click, release. The logic has thus already
                // handled a single click when this runs, and for the left button OnButtonUp still
                // follows.
                if (right)
                    logic_.OnRButtonDblClk(flags, g.x(), g.y(), update);
                else if (e->button() == Qt::LeftButton)
                    logic_.OnLButtonDblClk(flags, g.x(), g.y(), update);
            } else if (e->button() == Qt::LeftButton) {
                // The released button must not count as held: letting go of left with Shift down
                // passes AREA_MK_SHIFT alone.
                flags &= ~AREA_MK_LBUTTON;
                logic_.OnButtonUp(flags, g.x(), g.y(), update);
            }
            // All four mouse events end here, including those of buttons that have no handler, so
            // the control's own mouse handlers do not see them.
            return true;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                logic_.ToolsOff();
                return true;
            }
            break;
        case QEvent::Leave:
            // The event is only noted, not consumed; the control still receives it.
            logic_.resync = 1;
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void CEditArea::OnScroll(QScrollBar* bar, int action) {
    if (settingBars_) return;
    int code = -1;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = AREA_SB_LINELEFT;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = AREA_SB_LINERIGHT;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = AREA_SB_PAGELEFT;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = AREA_SB_PAGERIGHT;
            break;
        case QAbstractSlider::SliderMove:
            // Both bars share these codes, so the vertical bar reports a line up as
            // AREA_SB_LINELEFT. Jumps to either end of the range fall to the default and are not
            // passed on.
            code = AREA_SB_THUMBTRACK;
            break;
        default:
            return;
    }
    // While actionTriggered is being sent, sliderPosition() is already the new place and value()
    // still the old one: a single step of 1 from 40 reads 41 here, where value() would give 40.
    const int position = bar->sliderPosition();
    if (bar == hbar_)
        logic_.OnHScroll(code, position);
    else
        logic_.OnVScroll(code, position);
}

void CEditArea::PaintBand(QPainter& painter, QtAreaPainter& area) {
    const uint32_t colour = logic_.colours[AREA_COL_CURSOR];
    for (const RubberLine& l : logic_.RubberLines())
        area.Line(logic_.WorldToLogical(l.a), logic_.WorldToLogical(l.b), AreaPen::Solid, 1,
                  colour);
    if (logic_.snapMarkerOn) {
        // The marker's centre is mapped to painter coordinates and the square is drawn there
        // directly, so it stays 8 units wide at any zoom: a centre of (100, 50) gives 96 to 104 by
        // 46 to 54.
        const QPointF c = area.Transform().map(QPointF(logic_.WorldToLogical(logic_.snapMarker).x,
                                                       logic_.WorldToLogical(logic_.snapMarker).y));
        painter.setPen(QPen(AreaQColor(colour), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(c.x() - 4, c.y() - 4, 8, 8));
    }
}

void CEditArea::SetStatusText(const std::string& text) {
    status_->setText(QString::fromStdString(text));
}

void CEditArea::SetCursor(int resource) {
    // Unsetting lets the control take over its parent's cursor again instead of fixing the arrow
    // on it.
    if (resource == 0)
        control_->unsetCursor();
    else
        control_->setCursor(AreaModeCursor(resource));
}

bool CEditArea::CanWarpCursor() const {
    // X11 lets a program put the pointer; Wayland and the offscreen platform do not.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void CEditArea::WarpCursor(AreaPoint screen) {
    QCursor::setPos(screen.x, screen.y);
}

bool CEditArea::PointDialog(const CPoint3D& a, const CPoint3D& b, int16_t& form, CPoint3D& out) {
    // The dialog writes to a copy, so on cancel, or with no runner set, `form` and `out` keep
    // their values.
    int16_t chosen = form;
    CPointDlg dialog(this, a, b, &chosen);
    if (!runPointDialog || !runPointDialog(dialog)) return false;
    form = chosen;
    out = dialog.Point();
    return true;
}

void CEditArea::ContextMenu(AreaPoint screen, bool canDelete) {
    // The menu is a local object, so runMenu must not return before the choice is made; the
    // default's exec blocks until the menu closes.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("160"));
    const auto add = [&](const char* text, int command) {
        QAction* action = menu.addAction(QString::fromUtf8(text));
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] {
            // A set handler receives every command; the area's own actions are only the fallback.
            if (onCommand) {
                onCommand(command);
            } else if (command == 3104) {
                DeleteMarkedViewsCommand();
            } else if (command == 3205) {
                logic_.ToggleEditMode(command);
            }
        });
        return action;
    };
    add("&Ändern", 3107);
    add("&Löschen", 3104)->setEnabled(canDelete);
    add("&Verschieben", 3205);
    if (window()) window()->activateWindow();
    if (runMenu) runMenu(menu, QPoint(screen.x, screen.y));
}

void CEditArea::DeleteMarkedViewsCommand() {
    // Without a bound drawing there is no undo step to open. Past this check, the begin and end
    // calls must stay paired around the deletion.
    if (logic_.drawing == nullptr) return;
    logic_.drawing->BeginUndoAction(UNDO_DELETE);
    logic_.DeleteMarkedViews(update);
    logic_.drawing->EndUndoAction();
}

void CEditArea::UpdateOtherPanes() {
    if (onOtherPanes) onOtherPanes();
}

void CEditArea::SetScrollBar(int id, int min, int max, int pos) {
    QScrollBar& bar = Bar(id);
    settingBars_ = true;
    // The range comes before the value because setValue clamps to the current range: going from
    // 0..100 to 0..500 with position 300, the reverse order would stop at 100. A max below min
    // collapses the range to min alone.
    bar.setRange(min, std::max(min, max));
    bar.setValue(pos);
    settingBars_ = false;
}

}  // namespace rumo
