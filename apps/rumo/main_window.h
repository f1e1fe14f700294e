// rumo's main window: menu, tool bar place, view place, status bar with five parts and the
// progress bar. It keeps its placement in g_win_placement, lays out the status parts by the
// frame's rules, routes menu commands to app_command and runs the close sequence.
#pragma once

#include <QMainWindow>
#include <memory>

class QToolBar;

namespace rumo {

class PartStatusBar;
class StatusSinks;
class ToolBar;
struct MenuState;

class MainWindow final : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow();
    ~MainWindow() override;

    PartStatusBar* part_status_bar() const { return status_; }
    QWidget* view() const { return view_; }
    QToolBar* tool_bar() const { return tool_bar_; }
    ToolBar* buttons() const { return buttons_; }

    // Greys the menu items whose command is not available.
    void update_command_states();
    // Applies the menu state: optional items, enabled items and the tool-bar controls.
    void apply_menu_state(const MenuState& state);
    // Builds menu and tool bar anew, so that their texts follow a changed input language.
    void rebuild_menu_and_tool_bar();
    // The size in which the menu bar and the tool bar show whole.
    QSize contents_size() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void layout_status();
    // Whether the window is maximized and really covers its screen's free area.
    bool fills_screen() const;
    void keep_placement();
    static constexpr int kMaximizedSlack = 40;
    void show_menu_help(int command);

    QToolBar* tool_bar_ = nullptr;
    ToolBar* buttons_ = nullptr;
    QWidget* view_ = nullptr;
    PartStatusBar* status_ = nullptr;
    std::unique_ptr<StatusSinks> sinks_;
};

// The main window's rectangle at start on a screen whose free area is `screen` (empty: unknown):
// the kept placement, at least the minimum size and no larger than the screen, moved onto it when
// it lies off it. While no placement was ever stored (`stored` false) the window is made as large
// as its contents need, and kept wholly on the screen.
QRect main_start_rectangle(const MainWindow& window, bool stored, const QRect& screen);

}  // namespace rumo
