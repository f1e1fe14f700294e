// Field and cell helpers of the table input.
#include "tables/ui/page_helpers.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "tables/cell_text.h"
#include "tables/table_page.h"
#include "tables/ui/grid_table_model.h"
#include "tables/ui/grid_widget.h"

namespace rumo::tables {

int CheckEditRange(QWidget* dialog, QLineEdit* item, FieldEvent code, int decimals, double* value,
                   double min, double max) {
    // The pointer is dereferenced for the call below, so a null one ends here as "not changed".
    if (!value) return 0;
    return tool_check_double(dialog, item, code, decimals, *value, min, max);
}

bool SetDlgItemFormat(QLineEdit* item, bool enable, const char* format, double value) {
    if (!item) return false;
    // Must be read before tool_set_number, which changes the enabled state. Enabling a disabled
    // field gives true, repeating the call false.
    const bool was_disabled = !item->isEnabled();
    tool_set_number(item, enable ? 1 : 0, format, value);
    return was_disabled;
}

void ActivateCellEditor(GridWidget* grid, int row, int column) {
    if (!grid || !grid->model() || row < 1 || column < 1) return;
    // The model counts from 0: cell (1, 1) is index (0, 0).
    const QModelIndex index = grid->model()->index(row - 1, column - 1);
    if (!index.isValid() || index.data(GridTableModel::ControlRole).toInt() != IDS_CTRL_BRIX_EDIT ||
        !(index.flags() & Qt::ItemIsEditable))
        return;
    grid->setCurrentIndex(index);
    grid->scrollTo(index);
    grid->edit(index);
    // The open editor is the view's focus child inside its viewport.
    for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>()) {
        if (!editor->isVisible()) continue;
        // Qt selects the whole text on opening, and the first key would replace it. With "0.000"
        // the caret goes to position 1; an empty text allows only 0.
        editor->deselect();
        editor->setCursorPosition(editor->text().isEmpty() ? 0 : 1);
    }
}

// `cancel` must not be null. Both buttons belong to the dialog, but the returned row has no parent
// until the caller adds it to a layout.
QHBoxLayout* GeneratorButtons(QDialog* dialog, QPushButton** cancel) {
    auto* ok = new QPushButton(QString::fromStdString(page_text("OK")), dialog);
    ok->setObjectName(QStringLiteral("ctl1"));
    *cancel = new QPushButton(QString::fromStdString(page_text("Abbrechen")), dialog);
    (*cancel)->setObjectName(QStringLiteral("ctl2"));
    ok->setAutoDefault(false);
    (*cancel)->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    // The stretch comes first and takes the spare width, pushing the buttons to the right.
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(*cancel);
    return buttons;
}

}  // namespace rumo::tables
