// The 3D view window; see view_window.h.
#include "view/view_window.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPointer>
#include <QShortcut>
#include <QSurfaceFormat>
#include <QTime>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <GL/gl.h>

#include "platform/host/fpu_guard.h"
#include "platform/translate/translate.h"
#include "store/messages.h"
#include "view/camera.h"
#include "view/label_glyphs.h"
#include "view/picture_output.h"
#include "view/scene/colours.h"
#include "view/scene/picture_draw.h"
#include "view/scene/scene_draw.h"
#include "view/scene/symbols.h"
#include "view/view_input.h"
#include "view/view_output.h"

namespace rumo {
namespace {

// Shared by the hooks set in the constructor and by the free functions at the end. A QPointer
// turns null by itself when the window's QObject part is destroyed, so each of them tests it first
// and does nothing without a view.
QPointer<ViewWindow> g_view;

// Modal; cancelling or leaving the selection empty gives an empty string, otherwise the first
// selected path is returned.
std::string choose_background(const std::string& folder, const std::string& proposal) {
    BackgroundDialog dialog(QApplication::activeWindow(), QString::fromStdString(folder),
                            QString::fromStdString(proposal));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first().toStdString();
}

// Until the scene drawing exists: the background, and the global axes symbol turned with the
// camera in the lower right corner.
void draw_placeholder(int /*mode*/, int /*x*/, int /*y*/) {
    float bg[4] = {1, 1, 1, 1};
    colour_rgba(0, bg);
    glClearColor(bg[0], bg[1], bg[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The symbol gets a square of at most 200 pixels. A view of 1000 × 600 gives side 200 at x =
    // 800; one only 150 high gives 150. OpenGL counts y from the bottom, so y = 0 is the lower
    // edge.
    const int side = std::min({g_camera.width, g_camera.height, 200});
    if (side <= 0) return;
    glViewport(g_camera.width - side, 0, side, side);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The arrow heads are lit cones: light and material as the colour table sets them.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // These lists run while the modelview matrix is still the identity. OpenGL transforms a light
    // position by the matrix current at the call, so calling them after the rotation would turn
    // such a position with the camera.
    for (GLuint id = COLOUR_LIST_BASE + 1; id <= COLOUR_LIST_BASE + 4; ++id) glCallList(id);
    glMultMatrixd(g_camera.rotation);
    // Vertices are scaled first and rotated afterwards. A point at distance 1 ends at 0.7 and
    // stays inside the -1 to 1 box at every rotation.
    glScaled(0.7, 0.7, 0.7);
    glCallList(COLOUR_LIST_BASE + 5);
    glListBase(LIST_FONT5);
    glCallList(LIST_AXES);
    glPopAttrib();
    // The viewport is not part of the attributes pushed above, so the full size is set again by
    // hand. The matrices are not restored either; what draws next must load its own, as
    // draw_pick_square does.
    glViewport(0, 0, g_camera.width, g_camera.height);
}

Qt::CursorShape cursor_shape(int index) {
    switch (index) {
        case 1:
            return Qt::ClosedHandCursor;  // rotation about the screen axes
        case 2:
            return Qt::SizeAllCursor;  // rotation about the line of sight
        case 3:
            return Qt::OpenHandCursor;  // pan
        case 4:
            return Qt::SizeVerCursor;  // zoom
        case 5:
            return Qt::CrossCursor;  // pick
        default:
            return Qt::ArrowCursor;
    }
}

// Packs held buttons and modifiers into one bit mask; left button with Shift gives KEY_LEFT |
// KEY_SHIFT. On a release Qt no longer reports the released button among the held ones, so its bit
// is missing there.
int key_state(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    int keys = 0;
    if (buttons & Qt::LeftButton) keys |= KEY_LEFT;
    if (buttons & Qt::RightButton) keys |= KEY_RIGHT;
    if (buttons & Qt::MiddleButton) keys |= KEY_MIDDLE;
    if (mods & Qt::ShiftModifier) keys |= KEY_SHIFT;
    if (mods & Qt::ControlModifier) keys |= KEY_CTRL;
    return keys;
}

// The one button that caused an event, in the same codes as key_state; other buttons, such as back
// and forward, give 0.
int button_of(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return KEY_LEFT;
        case Qt::RightButton:
            return KEY_RIGHT;
        case Qt::MiddleButton:
            return KEY_MIDDLE;
        default:
            return 0;
    }
}

}  // namespace

ViewWindow::ViewWindow() {
    setSurfaceType(QSurface::OpenGLSurface);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(24);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    // The format must be set before create(), because the native surface is made from it. create()
    // in turn is needed here because a context can only be made current on an existing surface,
    // and the window is not shown yet.
    setFormat(format);
    create();
    context_ = new QOpenGLContext(this);
    context_->setFormat(format);
    if (!context_->create()) {
        // With context_ back at null, make_current() returns false from now on and draw_now()
        // leaves early, so the window stays usable but empty.
        delete context_;
        context_ = nullptr;
    }
    make_current();
    install_qt_label_glyphs();

    // The callbacks capture nothing and go through g_view, so one that is called after the window
    // is gone has no effect. They cover an immediate frame, the cursor shape and rebuilding the
    // symbol lists, which needs the context current first.
    view_set_surface({[] {
                          if (g_view) g_view->draw_now();
                      },
                      [](int index) {
                          if (g_view) g_view->setCursor(QCursor(cursor_shape(index)));
                      },
                      [] {
                          if (g_view && g_view->make_current()) gl_symbols(SYM_ALL);
                      }});
    // Unlike the immediate draw above, this only requests a frame; event() draws it when the
    // UpdateRequest arrives.
    view_set_invalidate_hook([] {
        if (g_view) g_view->requestUpdate();
    });
    g_view = this;

    // The clock in the last part of the status bar.
    clock_ = new QTimer(this);
    connect(clock_, &QTimer::timeout, this, [] {
        const std::string now = QTime::currentTime().toString("hh:mm:ss").toStdString();
        status_out(STATUS_TEXT, 4, 0, now.c_str());
    });
    clock_->start(1000);
}

ViewWindow::~ViewWindow() {
    // Only the registered window takes its hooks down; a window replaced by a newer one must leave
    // the newer one's hooks alone. The comparison still works here because the QPointer is cleared
    // later, in the QObject destructor.
    if (g_view == this) {
        view_set_surface({});
        view_set_invalidate_hook(nullptr);
        set_label_glyph_source({});  // the fonts of the toolkit may go with the window
    }
    // The context is a child object and is deleted only after the QWindow part has gone, so it is
    // released while its surface still exists.
    if (context_) context_->doneCurrent();
}

bool ViewWindow::make_current() {
    return context_ && context_->makeCurrent(this);
}

// The camera works in device pixels while Qt sizes are logical: a width of 801 at ratio 1.5 gives
// 1201, the fraction being cut off. A height of 0 gives aspect 1.0 instead of a division by zero.
void ViewWindow::set_camera_size() {
    const qreal ratio = devicePixelRatio();
    g_camera.width = static_cast<int>(width() * ratio);
    g_camera.height = static_cast<int>(height() * ratio);
    g_camera.aspect = g_camera.height > 0 ? double(g_camera.width) / g_camera.height : 1.0;
}

void ViewWindow::draw_pick_square() {
    if (g_drag_mode != DRAG_PICK) return;
    const int* sq = view_pick_square();
    const qreal ratio = devicePixelRatio();
    glViewport(0, 0, g_camera.width, g_camera.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, g_camera.width, g_camera.height, 0, -1, 1);  // y downwards as the pointer
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LINE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_INVERT);  // visible on every background
    glLineWidth(1);
    glBegin(GL_LINE_LOOP);
    // The half pixel puts the line on pixel centres: a corner at 10 with ratio 1 is drawn at 10.5,
    // so the one-pixel line does not fall on the border between two pixels.
    glVertex2d(sq[0] * ratio + 0.5, sq[1] * ratio + 0.5);
    glVertex2d(sq[2] * ratio + 0.5, sq[1] * ratio + 0.5);
    glVertex2d(sq[2] * ratio + 0.5, sq[3] * ratio + 0.5);
    glVertex2d(sq[0] * ratio + 0.5, sq[3] * ratio + 0.5);
    glEnd();
    glPopAttrib();
}

// The camera size is set before the scene is drawn, since drawing reads it. The pick square comes
// last because it inverts the pixels already there, and the swap then shows both together. Nothing
// happens while the window is hidden or has no context.
void ViewWindow::draw_now() {
    if (!isExposed() || !make_current()) return;
    // A repaint inside a print dialog or a document call draws with the program's environment.
    app_fpu_guard(0);
    set_camera_size();
    glViewport(0, 0, g_camera.width, g_camera.height);
    if (view_hooks().draw)
        view_hooks().draw(DRAW_SCREEN, 0, 0);
    else
        draw_placeholder(DRAW_SCREEN, 0, 0);
    draw_pick_square();
    context_->swapBuffers(this);
    app_fpu_guard(0);

    // Translated once, on the first frame drawn, and kept for the rest of the run.
    static const std::string system = LOC_Translate("Brix Ausgabe", "rumo_o", "rumo", "System");
    // Only content 0 gets the standard caption; for other contents the caption already set is
    // shown unchanged.
    if (g_view_content == 0) g_view_caption = system;
    status_out(STATUS_TEXT, 1, 0, g_view_caption.c_str());
    status_out(STATUS_PROGRESS, 0, 1);
}

void ViewWindow::exposeEvent(QExposeEvent*) {
    // Qt also sends this event when the window becomes hidden, hence the test.
    if (isExposed()) draw_now();
}

void ViewWindow::resizeEvent(QResizeEvent*) {
    // Done even while hidden, so that g_camera already has the new size before the next frame.
    set_camera_size();
    if (isExposed()) draw_now();
}

bool ViewWindow::event(QEvent* e) {
    // This is the answer to requestUpdate(). Several requests made before it arrives end in a
    // single frame.
    if (e->type() == QEvent::UpdateRequest) {
        draw_now();
        return true;
    }
    if (e->type() == QEvent::Leave) view_pointer_left();
    return QWindow::event(e);
}

void ViewWindow::mousePressEvent(QMouseEvent* e) {
    // Pointer positions go on in device pixels, matching g_camera. The product is rounded to the
    // nearest pixel: (10, 21) at ratio 1.5 becomes (15, 32).
    const QPoint p = e->position().toPoint() * devicePixelRatio();
    view_button_down(button_of(e->button()), p.x(), p.y(), key_state(e->buttons(), e->modifiers()));
}

void ViewWindow::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint() * devicePixelRatio();
    view_button_up(p.x(), p.y(), key_state(e->buttons(), e->modifiers()));
}

void ViewWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint() * devicePixelRatio();
    view_double_click(button_of(e->button()), p.x(), p.y(),
                      key_state(e->buttons(), e->modifiers()));
}

void ViewWindow::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint() * devicePixelRatio();
    // A drag that leaves the view ends there (the implicit grab keeps sending moves).
    if (g_drag_mode != DRAG_NONE &&
        !QRect(QPoint(0, 0), size()).contains(e->position().toPoint())) {
        // The test above compares logical pixels with the logical window size, not the scaled p.
        // In a window 800 wide, x = 799 is still inside and x = 800 ends the drag.
        view_pointer_left();
        return;
    }
    view_mouse_move(p.x(), p.y(), key_state(e->buttons(), e->modifiers()));
}

void ViewWindow::wheelEvent(QWheelEvent* e) {
    // The vertical angle is passed on as Qt delivers it, in eighths of a degree: 120 for one notch
    // of a usual wheel, less for finer devices.
    view_wheel(e->angleDelta().y(), key_state(e->buttons(), e->modifiers()));
}

ViewWindow* view_window() {
    return g_view;
}

bool view_make_current() {
    return g_view && g_view->make_current();
}

void view_repaint() {
    if (g_view) g_view->requestUpdate();
}

QWidget* view_create(QWidget* parent) {
    auto* window = new ViewWindow;
    // The container takes ownership of the window, so deleting the container or its parent also
    // destroys the view.
    QWidget* container = QWidget::createWindowContainer(window, parent);
    container->setObjectName("view");
    container->setMinimumSize(16, 16);
    container->setFocusPolicy(Qt::StrongFocus);
    // Both calls build OpenGL state and need the context current. Without a context they are
    // skipped and the container is still returned.
    if (window->make_current()) {
        gl_colours(COL_LOAD);
        gl_symbols(SYM_ALL);
    }
    gl_background_set_chooser(choose_background);

    // The view commands work wherever the focus is, also in a modeless dialog.
    struct Key {
        int id;
        QKeySequence keys;
    };
    // The plus and minus entries carry the keypad modifier, so the same signs on the main keyboard
    // do not trigger them.
    const Key keys[] = {
        {40001, QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {40002, QKeySequence(Qt::CTRL | Qt::Key_Right)},
        {40003, QKeySequence(Qt::CTRL | Qt::Key_Down)},
        {40004, QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {40005,
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
        {40006,
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
        {40007, QKeySequence(Qt::ALT | Qt::Key_Up)},
        {40008, QKeySequence(Qt::ALT | Qt::Key_Down)},
        {40009, QKeySequence(Qt::ALT | Qt::Key_Left)},
        {40010, QKeySequence(Qt::ALT | Qt::Key_Right)},
        {40011, QKeySequence(QKeyCombination(Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Minus))},
        {40012, QKeySequence(QKeyCombination(Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Plus))},
        {40013, QKeySequence(Qt::ALT | Qt::Key_T)},
        {40014, QKeySequence(Qt::CTRL | Qt::Key_B)},
        {40015, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {40016, QKeySequence(Qt::ALT | Qt::Key_P)},
        {40017, QKeySequence(Qt::ALT | Qt::Key_L)},
        {40018, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {40340, QKeySequence(Qt::ALT | Qt::Key_X)},
    };
    for (const Key& k : keys) {
        // Owned by the container, so the keys stop working when the view is destroyed.
        auto* shortcut = new QShortcut(k.keys, container);
        shortcut->setContext(Qt::ApplicationShortcut);
        shortcut->setObjectName(QString("view_command_%1").arg(k.id));
        // The lambda runs long after this function has returned, when k and keys no longer exist,
        // so it keeps its own copy of the number.
        const int id = k.id;
        QObject::connect(shortcut, &QShortcut::activated, container, [id] { view_command(id); });
    }
    return container;
}

}  // namespace rumo
