// The window of a table page.
#include "tables/ui/table_page_widget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "tables/ui/grid_widget.h"
#include "tables/ui/page_dialogs.h"

namespace rumo::tables {

// Only stores its arguments. The widgets are made later in init_controls, because a virtual call
// from this constructor would not reach add_controls of the derived page.
TablePageWidget::TablePageWidget(std::unique_ptr<TablePage> controller, int grid_id,
                                 QWidget* parent)
    : TabsPage(parent), controller_(std::move(controller)), grid_id_(grid_id) {}

TablePageWidget::~TablePageWidget() {
    // The grids (this page's and any a derived page added) show the controller's cells and
    // release its cell editor when they go; they must go while the controller is still here,
    // not later with the rest of the children in QWidget's destructor.
    while (auto* child = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    grid_ = nullptr;
}

// The controller sets up its grid before a widget shows it, and grid_ is set before add_controls,
// since derived pages connect to the grid there.
void TablePageWidget::init_controls() {
    controller_->init_grid();
    grid_ = new GridWidget(controller_->grid(), grid_id_, this);
    auto* side = new QVBoxLayout;
    add_controls(side);
    side->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(side);
    connect(grid_, &GridWidget::notified, this, [this](int code) {
        if (TablePage::changes_contents(code)) Q_EMIT modified();
        if (code == GN_CELLMOVED) update_select_button();
    });
}

// The cells are filled even when the controls have not been built; focus and current cell need the
// widget.
void TablePageWidget::load() {
    controller_->model_to_grid();
    if (!grid_) return;
    grid_->setFocus();
    controller_->grid().set_current_cell(1, 1);
    update_select_button();
}

bool TablePageWidget::save() {
    // Text in an open editor is not in its cell yet and would be missing from the model.
    if (grid_) grid_->commit_editor();
    return controller_->grid_to_model();
}

QPushButton* TablePageWidget::add_button(QBoxLayout* layout, int id, const char* german) {
    auto* button = new QPushButton(QString::fromStdString(page_text(german)), this);
    button->setObjectName(QStringLiteral("ctl%1").arg(id));
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

void TablePageWidget::use_select_button(QPushButton* button) {
    select_ = button;
    connect(button, &QPushButton::clicked, this, &TablePageWidget::select);
    update_select_button();
}

// The row is read before the focus moves. With 5 rows, row 3 leads to row 4 and row 5 stays;
// without a current cell row 1 is assumed, which leads to row 2.
void TablePageWidget::leave_to_grid() {
    GridModel& cells = controller().grid();
    const auto current = cells.current();
    const int r = current ? current->row : 1;
    grid_widget()->setFocus();
    cells.set_current_cell(r < cells.row_count() ? r + 1 : r, 1);
}

// Does nothing on a page without such a button, or once the button has been deleted, as the
// guarded pointer is then null.
void TablePageWidget::update_select_button() {
    if (select_) select_->setEnabled(controller_->select_enabled());
}

// The number goes in as if the user had typed it, and check_cell then applies the controller's
// rules to it. Cell and focus are restored even if the column has no selector.
void TablePageWidget::select() {
    GridModel& grid = controller_->grid();
    const auto current = grid.current();
    if (!current) return;
    const auto setup =
        selector_for(current->col, c_atoi(grid.get_cell_text(current->row, current->col)));
    if (setup) {
        SelectorDialog dialog(*setup, this);
        dialog.exec();
        grid.user_set_text(current->row, current->col, std::to_string(dialog.result_number()));
        controller_->check_cell(current->row, current->col);
    }
    grid.set_current_cell(current->row, current->col);
    if (grid_) grid_->setFocus();
}

std::optional<GeneratorValues> TablePageWidget::ask_generator(const GeneratorForm& setup) {
    GeneratorDialog dialog(setup, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.values();
}

}  // namespace rumo::tables
