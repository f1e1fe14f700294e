// Every window of the program stays on its screen: an application event filter that, when a
// top-level window is shown or grows, shrinks it to the screen's free area (as far as its minimum
// size allows) and moves it wholly onto that area. Dialogs that place themselves at a stored
// position, and dialogs whose pages make them larger, all pass through it.
#pragma once

#include <QObject>
#include <QRect>

class QWidget;

namespace rumo {

// The rectangle a window with the frame rectangle `frame` (its title bar and borders included) and
// the given minimum size of its frame takes on a screen whose free area is `screen`: no larger
// than the area unless the minimum forbids it, and moved onto the area (its top-left corner first,
// when it cannot lie wholly on it).
QRect frame_on_screen(const QRect& frame, const QSize& minimum, const QRect& screen);

// Shrinks and moves the top-level window `window` onto the screen it is on.
void keep_on_screen(QWidget* window);

// The client size that the top-level window of `widget` can have on its screen: the screen's free
// area less the title bar and borders (those of the window, or before it is framed, those of the
// window it belongs to). Empty when there is no screen.
QSize screen_room(const QWidget* widget);

class ScreenRules final : public QObject {
    Q_OBJECT
  public:
    explicit ScreenRules(QObject* parent = nullptr) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs one filter on the application (idempotent); removed with the application.
void install_screen_rules();

}  // namespace rumo
