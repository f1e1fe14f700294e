/*
 * Turns command ids into tool-bar actions named after their id, passes a triggered action's id to
 * the handler, and refreshes the actions from the state query when the owner asks for it.
 */
#include "drawing/ui/dlg_tool_bar.h"

#include <QAction>

namespace rumo {

CDlgToolBar::CDlgToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName("dlg_tool_bar");
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

QAction* CDlgToolBar::AddCommand(int id, const QIcon& icon, const QString& toolTip,
                                 bool checkable) {
    QAction* action = addAction(icon, toolTip);
    action->setObjectName(QString::number(id));
    action->setToolTip(toolTip);
    action->setCheckable(checkable);
    // The handler is looked up at the click, so it may be set after the buttons have been added.
    connect(action, &QAction::triggered, this, [this, id] {
        if (handler_) handler_(id);
    });
    return action;
}

QAction* CDlgToolBar::Command(int id) const {
    return findChild<QAction*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

int CDlgToolBar::OnIdleUpdateCmdUI(bool disableIfNoHandler) {
    if (!isVisible() || parentWidget() == nullptr) return 0;
    for (QAction* action : actions()) {
        if (action->isSeparator()) continue;
        bool ok = false;
        const int id = action->objectName().toInt(&ok);
        // Actions whose name is not a number did not come from AddCommand and keep their state.
        if (!ok) continue;
        const std::optional<CommandUiState> state = query_ ? query_(id) : std::nullopt;
        // Without an answer the checked state stays as it was.
        if (!state) {
            if (disableIfNoHandler) action->setEnabled(false);
            continue;
        }
        action->setEnabled(state->enabled);
        if (action->isCheckable()) action->setChecked(state->checked);
    }
    return 0;
}

}  // namespace rumo
