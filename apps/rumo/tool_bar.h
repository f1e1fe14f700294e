// The tool bar under the menu (dialog 110): a row of buttons that mostly send main-window
// commands, the undo controls, and the view-direction buttons. Each control is named
// "ctl_<id>"; the tool tips are the commands' status texts.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QAbstractButton;

namespace rumo {

struct MenuState;

// One control of the row, in the row's order.
struct ToolControl {
    int id;
    int tip;            // command whose status text is the tool tip, 0 none
    int command;        // main-window command it sends, 0 for the undo and view controls
    const char* glyph;  // what our icon shows
    bool gap_before;    // a small gap separates groups
};
extern const std::vector<ToolControl> kToolControls;

// The undo ring as the tool bar sees it: push a copy (mode 0) and restore the selected one
// (mode 1); the list to show with its preselected row. Unset: nothing happens.
struct UndoHooks {
    std::function<int(int mode)> undo;
    std::function<int()> levels;
    std::function<std::vector<std::string>()> list;
    std::function<int()> selected;
    std::function<void(int index)> select;  // the user chose a row of the combo
};
void toolbar_set_undo_hooks(UndoHooks hooks);
// The number of copies the ring holds, 0 without hooks.
int toolbar_undo_levels();

class ToolBar final : public QWidget {
    Q_OBJECT
  public:
    explicit ToolBar(QWidget* parent = nullptr);

    // Shows, hides, enables and greys the controls: the menu state's rule, and a control that
    // sends a command this version lacks (`available` false) greyed like its menu item.
    void apply(const MenuState& state, bool (*available)(int command));
    // Fills the undo combo from the ring.
    void refresh_undo_list();

    QAbstractButton* button(int id) const;
    QComboBox* undo_combo() const { return combo_; }

    // Runs the control's action as a click does. Returns 1 when a main-window command or an undo
    // step ran, 0 for the view buttons.
    int run(int id);

  private:
    QComboBox* combo_ = nullptr;
};

}  // namespace rumo
