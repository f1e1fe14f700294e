// A tool bar inside a dialog. A dialog gets no idle processing that would keep the buttons of its
// bars current, so the dialog calls OnIdleUpdateCmdUI after every change of its state; the bar then
// asks the dialog for each command's state (enabled, checked).
#pragma once

#include <QToolBar>

#include <functional>
#include <optional>

namespace rumo {

struct CommandUiState {
    bool enabled = true;
    bool checked = false;
};

class CDlgToolBar : public QToolBar {
    Q_OBJECT
  public:
    // nullopt: the dialog has no update handler for the command.
    using StateQuery = std::function<std::optional<CommandUiState>(int id)>;

    explicit CDlgToolBar(QWidget* parent);
    // A button for command `id` (its action named after the id); `triggered` runs with the id.
    QAction* AddCommand(int id, const QIcon& icon, const QString& toolTip, bool checkable);
    QAction* Command(int id) const;
    void SetStateQuery(StateQuery query) { query_ = std::move(query); }
    void SetCommandHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }

    // When the bar is visible and has a parent: every button takes the state the parent's update
    // handler gives; without a handler it is disabled when `disableIfNoHandler` is set.
    int OnIdleUpdateCmdUI(bool disableIfNoHandler = true);

  private:
    StateQuery query_;
    std::function<void(int)> handler_;
};

}  // namespace rumo
