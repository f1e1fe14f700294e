// Windows kept on their screen.
#include "frame/toolbox/screen_rules.h"

#include <QApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace rumo {

namespace {

// Windows that place themselves (menus, tips, completers) are left alone.
bool kept_window(const QWidget* w) {
    if (!w || !w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
}

void keep_later(QWidget* w) {
    QPointer<QWidget> window(w);
    // After the window's own placing (a stored position is applied in its show event).
    QMetaObject::invokeMethod(
        w, [window] { keep_on_screen(window); }, Qt::QueuedConnection);
}

}  // namespace

QRect frame_on_screen(const QRect& frame, const QSize& minimum, const QRect& screen) {
    if (screen.isEmpty()) return frame;
    QRect r = frame;
    r.setWidth(std::max(std::min(r.width(), screen.width()), minimum.width()));
    r.setHeight(std::max(std::min(r.height(), screen.height()), minimum.height()));
    if (r.right() > screen.right()) r.moveRight(screen.right());
    if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
    if (r.left() < screen.left()) r.moveLeft(screen.left());
    if (r.top() < screen.top()) r.moveTop(screen.top());
    return r;
}

QSize screen_room(const QWidget* widget) {
    if (!widget) return {};
    const QWidget* window = widget->window();
    const QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const auto frame_of = [](const QWidget* w) {
        return w->frameGeometry().size() - w->geometry().size();
    };
    QSize frame = frame_of(window);
    if (frame.isNull() && window->parentWidget())
        frame = frame_of(window->parentWidget()->window());
    return screen->availableGeometry().size() - frame;
}

void keep_on_screen(QWidget* window) {
    if (!kept_window(window) || !window->isVisible() || window->isMaximized() ||
        window->isMinimized() || window->isFullScreen())
        return;
    const QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // The title bar and borders around the client area (none before the window manager framed it).
    const int extra_w = frame.width() - inner.width();
    const int extra_h = frame.height() - inner.height();
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QRect want =
        frame_on_screen(frame, QSize(minimum.width() + extra_w, minimum.height() + extra_h), area);
    if (want == frame) return;
    if (want.size() != frame.size())
        window->resize(want.width() - extra_w, want.height() - extra_h);
    if (want.topLeft() != frame.topLeft()) window->move(want.topLeft());
}

bool ScreenRules::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Resize) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!kept_window(w)) return false;
    if (type == QEvent::Resize) {
        // Only growth can carry a window off its screen; a shrink never does.
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (!w->isVisible() || (resize->size().width() <= resize->oldSize().width() &&
                                resize->size().height() <= resize->oldSize().height()))
            return false;
    }
    keep_later(w);
    return false;
}

void install_screen_rules() {
    static QPointer<ScreenRules> rules;
    if (rules || !qApp) return;
    rules = new ScreenRules(qApp);
    qApp->installEventFilter(rules);
}

}  // namespace rumo
