// The 3D view window: a QWindow with its own OpenGL compatibility-profile context that lives as
// long as the window, so display lists can be built at any time (view_make_current). It turns
// mouse input into camera movements and picks (view_input.h), draws through the scene hook and
// shows the pick square, the view caption and a clock in the status bar.
#pragma once

#include <QWindow>

class QOpenGLContext;
class QTimer;
class QWidget;

namespace rumo {

class ViewWindow final : public QWindow {
    Q_OBJECT
  public:
    ViewWindow();
    ~ViewWindow() override;

    bool has_context() const { return context_ != nullptr; }
    // Makes the view's context current; false when there is none.
    bool make_current();
    // Draws one screen frame now and shows it.
    void draw_now();

  protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void set_camera_size();
    void draw_pick_square();

    QOpenGLContext* context_ = nullptr;
    QTimer* clock_ = nullptr;
};

// Creates the view window in a container widget child of `parent` (the main window's view place),
// with its context, the colours loaded from the host settings and the symbol lists built, and the
// view commands on their keys. Returns the container; the window is view_window().
QWidget* view_create(QWidget* parent);

// The one view window, nullptr before view_create or after it was destroyed.
ViewWindow* view_window();

// Makes the view's context current (for display-list builders); false without a view.
bool view_make_current();

// Asks the view for a new frame; nothing without a view.
void view_repaint();

}  // namespace rumo
