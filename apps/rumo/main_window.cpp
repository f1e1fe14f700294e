// The main window.
#include "apps/rumo/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QToolBar>
#include <algorithm>

#include "apps/rumo/commands.h"
#include "apps/rumo/menu.h"
#include "apps/rumo/menu_state.h"
#include "apps/rumo/tool_bar.h"
#include "frame/app_settings.h"
#include "frame/frame_layout.h"
#include "frame/frame_texts.h"
#include "frame/position_start.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "frame/toolbox/work_dialog.h"
#include "platform/host/host.h"
#include "platform/qt/status_bar.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "view/view_window.h"

namespace rumo {

// The status bar and progress bar as the store's status output sees them.
class StatusSinks final : public StatusBarSink, public ProgressSink {
  public:
    // The bar is only borrowed. It is a child widget of the main window, deleted after the
    // window's own members, so it outlives this object.
    explicit StatusSinks(PartStatusBar* bar) : bar_(bar) {}
    void set_text(int part, int /*flags*/, std::string_view text) override {
        bar_->post_text(part, text);
    }
    void clear() override { bar_->post_clear(); }
    void set_position(int percent) override { bar_->post_progress(percent); }

  private:
    PartStatusBar* bar_;
};

MainWindow::MainWindow() {
    setObjectName("main_window");
    setWindowTitle("KV-RUMO");
    setMinimumSize(MAIN_MIN_WIDTH, MAIN_MIN_HEIGHT);

    // The items carry only command numbers: a click goes to app_command, a hover to
    // show_menu_help. rebuild_menu_and_tool_bar passes the same two callbacks.
    build_main_menu(
        menuBar(), [](int id) { app_command(id); }, [this](int id) { show_menu_help(id); });

    tool_bar_ = addToolBar("toolbar");
    tool_bar_->setObjectName("toolbar");
    tool_bar_->setMovable(false);
    tool_bar_->setFloatable(false);
    tool_bar_->setMinimumHeight(28);
    buttons_ = new ToolBar(tool_bar_);
    tool_bar_->addWidget(buttons_);

    view_ = view_create(this);
    setCentralWidget(view_);

    status_ = new PartStatusBar(STATUS_PARTS, 3, this);
    status_->setSizeGripEnabled(true);
    // The parts are laid out for the window's width: they never hold the window at its width when
    // the user makes it narrower.
    status_->setSizePolicy(QSizePolicy::Ignored, status_->sizePolicy().verticalPolicy());
    setStatusBar(status_);
    // One object serves as both the text and the progress sink. It is attached before the first
    // status_out, so that the ready text already reaches the bar.
    sinks_ = std::make_unique<StatusSinks>(status_);
    status_attach(sinks_.get(), sinks_.get());
    status_out(STATUS_TEXT, 0, 0, frame_ready_text().c_str());
    msg_out(MSGKIND_CAPTION, host_get("KV-Name/").value_or("").c_str());

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { tool_help(this, "/rumo_window.htm"); });

    // Comes last because apply_menu_state walks the finished menu and uses buttons_.
    update_command_states();
}

MainWindow::~MainWindow() {
    // A destructor's body runs before the members are destroyed, so sinks_ still exists when the
    // detach is sent.
    status_out(STATUS_DETACH);
}

void MainWindow::rebuild_menu_and_tool_bar() {
    // The old menus may still be on the call stack (the command came from one of them): they
    // leave the bar at once and are deleted later.
    for (QMenu* m : menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        // Nested popups are children of their menu and go with it. Detaching also takes the old
        // items out of the reach of find_command, which searches the bar's descendants by name and
        // could otherwise return an old item.
        m->setParent(nullptr);
        m->deleteLater();
    }
    menuBar()->clear();
    build_main_menu(
        menuBar(), [](int id) { app_command(id); }, [this](int id) { show_menu_help(id); });
    delete buttons_;
    tool_bar_->clear();
    buttons_ = new ToolBar(tool_bar_);
    tool_bar_->addWidget(buttons_);
    buttons_->refresh_undo_list();
    // build_main_menu knows only its fixed table and leaves each item enabled, so the optional
    // items and the greying have to be applied again.
    update_command_states();
}

QSize MainWindow::contents_size() const {
    const QSize hint = sizeHint();
    return {std::max({hint.width(), menuBar()->sizeHint().width(), tool_bar_->sizeHint().width()}),
            hint.height()};
}

// Settles the size first and the position afterwards, because the shifts onto the screen are
// computed from the final width and height.
QRect main_start_rectangle(const MainWindow& window, bool stored, const QRect& screen) {
    QRect r(g_win_placement[WP_MAIN_X], g_win_placement[WP_MAIN_Y], g_win_placement[WP_MAIN_W],
            g_win_placement[WP_MAIN_H]);
    // Grows before the clamps below, so the screen's size still limits what the contents ask for.
    if (!stored) r.setSize(r.size().expandedTo(window.contents_size()));
    // With an unknown screen the rectangle is returned as it is, without even the minimum size
    // being enforced.
    if (screen.isEmpty()) return r;
    // std::clamp needs a lower bound no greater than the upper one. The inner max ensures this on
    // a screen smaller than the minimum, where the window then gets the minimum size.
    r.setWidth(std::clamp(r.width(), MAIN_MIN_WIDTH, std::max(MAIN_MIN_WIDTH, screen.width())));
    r.setHeight(
        std::clamp(r.height(), MAIN_MIN_HEIGHT, std::max(MAIN_MIN_HEIGHT, screen.height())));
    // Only a first placement is pulled wholly onto the screen; a stored one may hang over an edge
    // as long as part of it still meets the screen.
    if (!stored) {
        // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1919, a window
        // at x 1500 and 800 wide ends at 2299 and moves to 1919 + 1 - 800 = 1120. The outer max
        // keeps the left edge visible when the window is too wide.
        if (r.right() > screen.right())
            r.moveLeft(std::max(screen.left(), screen.right() + 1 - r.width()));
        if (r.bottom() > screen.bottom())
            r.moveTop(std::max(screen.top(), screen.bottom() + 1 - r.height()));
    }
    // A monitor that is gone.
    if (!screen.intersects(r)) r.moveTopLeft(screen.topLeft() + QPoint(10, 10));
    return r;
}

void MainWindow::update_command_states() {
    // Works on this window directly and leaves g_results_exist alone, unlike app_update_menus.
    apply_menu_state(menu_state(menu_inputs(g_app.test_flags, toolbar_undo_levels())));
}

void MainWindow::apply_menu_state(const MenuState& state) {
    for (const OptionalItem& o : kOptionalItems)
        menu_set_optional(menuBar(), o.command, o.before, o.text, state.has(o.command),
                          [](int id) { app_command(id); });
    // Runs after the optional items are in place, so that they are greyed by the same rule. The
    // search is recursive and reaches the submenus.
    for (QAction* a : menuBar()->findChildren<QAction*>()) {
        // Separators and popup titles carry no data, which reads as 0, so they are skipped.
        const int id = a->data().toInt();
        // An item needs an entry in the command table and no objection from the state; a command
        // the state says nothing about stays enabled.
        if (id > 0) a->setEnabled(app_command_available(id) && state.is_enabled(id).value_or(true));
    }
    buttons_->apply(state, app_command_available);
}

// Command 0, sent when a menu hides, and a command without a help text both bring back the ready
// text.
void MainWindow::show_menu_help(int command) {
    const std::string text = command > 0 ? frame_string(command) : std::string();
    status_->set_part_text(
        0, QString::fromStdString(text.empty() ? frame_ready_text() : frame_translate(text)));
}

void MainWindow::layout_status() {
    const auto e = status_part_edges(width(), status_->height(), isMaximized(),
                                     status_->width_for(STATUS_CLOCK_PART, "00:00:00"));
    status_->set_part_edges(std::vector<int>(e.begin(), e.end()));
}

// With a free area of 1920 x 1040 and the slack of 40, a maximized window counts as filling the
// screen from a frame of 1880 x 1000 upwards.
bool MainWindow::fills_screen() const {
    if (!isMaximized()) return false;
    const QScreen* s = screen();
    if (!s) return true;
    // Without a window manager the maximized state is only asked for, and the window keeps the
    // size the user gives it: that size is a placement like any other.
    const QSize area = s->availableGeometry().size();
    const QSize frame = frameGeometry().size();
    return frame.width() >= area.width() - kMaximizedSlack &&
           frame.height() >= area.height() - kMaximizedSlack;
}

void MainWindow::keep_placement() {
    const QRect r = geometry();
    keep_main_placement(isMinimized() || fills_screen(), r.x(), r.y(), r.width(), r.height());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layout_status();
    keep_placement();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    keep_placement();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The part edges depend on isMaximized() as well as on the width, so a change of state needs a
    // new layout of its own.
    if (event->type() == QEvent::WindowStateChange) {
        layout_status();
        keep_placement();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (frame_calc_running()) {  // the worker still uses the model
        event->ignore();
        return;
    }
    close_work();
    close_display();
    // A result of 0 keeps the window open. Nothing of the model has been released by then, but the
    // dialogs stay closed.
    if (file_save(0) == 0) {
        event->ignore();
        return;
    }
    // The position is closed and the chapters are freed only once the save has let the close go
    // on, since there is no way back after this.
    position_close();
    dbm_free_chapters();
    event->accept();
    QCoreApplication::exit(0);
}

}  // namespace rumo
