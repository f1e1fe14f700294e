// The member page of rumod's sheet.
#include "tables/ui/stab_table_page.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "tables/stab_table.h"
#include "tables/ui/grid_widget.h"
#include "tables/ui/page_dialogs.h"

namespace rumo::tables {

StabTablePage::StabTablePage(QWidget* parent)
    : TablePageWidget(std::make_unique<StabTable>(), 1343, parent) {}

// The controller lives until the base destructor has deleted the child widgets, so its callback,
// which writes to the labels of this page, must be cleared first. The application filter is
// removed for the same reason.
StabTablePage::~StabTablePage() {
    table().on_segments_shown = nullptr;
    if (qApp) qApp->removeEventFilter(this);
}

StabTable& StabTablePage::table() {
    return static_cast<StabTable&>(controller());
}

void StabTablePage::add_controls(QVBoxLayout* side) {
    number_ = new QLabel(this);
    number_->setObjectName(QStringLiteral("ctl1345"));
    SetBoldFont(number_);
    length_ = new QLabel(this);
    length_->setObjectName(QStringLiteral("ctl1347"));
    SetBoldFont(length_);
    side->addWidget(number_);
    side->addWidget(length_);

    // The page's second grid shows the segment cells that belong to the same controller, beside
    // the member grid made by the base class.
    segments_ = new GridWidget(table().segments(), 1344, this);
    // Room for the heading and eight rows without a scroll bar.
    const int rows = table().segments().max_rows();
    segments_->setMinimumHeight(segments_->horizontalHeader()->height() +
                                rows * segments_->verticalHeader()->defaultSectionSize() +
                                2 * segments_->frameWidth() + 2);
    // Row header, frame and all columns are added up, then the width of a scroll bar, so that the
    // bar does not cover the last column when it appears.
    int width = segments_->verticalHeader()->width() + 2 * segments_->frameWidth() + 2;
    for (int c = 0; c < table().segments().col_count(); ++c) width += segments_->columnWidth(c);
    segments_->setFixedWidth(width + segments_->verticalScrollBar()->sizeHint().width());
    side->addWidget(segments_);
    side->addSpacing(12);

    connect(add_button(side, 1154, "generieren"), &QPushButton::clicked, this,
            &StabTablePage::generate);
    use_select_button(add_button(side, 1251, "wählen"));

    // The controller reports through this when it has put other segments into the grid. The direct
    // call after it fills the labels for the first time.
    table().on_segments_shown = [this] { show_texts(); };
    show_texts();
    connect(segments_, &GridWidget::notified, this, [this](int code) {
        if (TablePage::changes_contents(code)) Q_EMIT modified();
        if (code == GN_CELLMOVED || code == GN_ACTIVATE) update_select_button();
    });
    // The base class already handles changes and cell moves of the member grid; only its
    // activation is added here, because the button depends on which of the two grids is active.
    connect(grid_widget(), &GridWidget::notified, this, [this](int code) {
        if (code == GN_ACTIVATE) update_select_button();
    });
    // One filter for the keys of both grids and their cell editors.
    qApp->installEventFilter(this);
}

void StabTablePage::show_texts() {
    if (!number_) return;
    number_->setText(QString::fromStdString(table().number_text()));
    length_->setText(QString::fromStdString(table().length_text()));
}

// A cancelled dialog gives no values and changes nothing. The page moves to the first cell and
// reports a change only if the table accepted the values.
void StabTablePage::generate() {
    if (const auto values = ask_generator(StabTable::generator())) {
        if (table().generate(*values)) {
            table().grid().set_current_cell(1, 1);
            Q_EMIT modified();
        }
    }
}

// Replaces the base version because the reference cell may lie in either grid; the controller
// knows which one is active and offers the selector. Afterwards the cell is made current again and
// the focus returns to the grid it came from.
void StabTablePage::select() {
    const bool in_segments = table().active_grid() == StabGrid::segments;
    GridModel& cells = in_segments ? table().segments() : table().grid();
    const auto current = cells.current();
    if (!current) return;
    if (const auto setup = table().selector_here()) {
        SelectorDialog dialog(*setup, this);
        dialog.exec();
        table().take_selection(dialog.result_number());
        Q_EMIT modified();
    }
    cells.set_current_cell(current->row, current->col);
    (in_segments ? segments_ : grid_widget())->setFocus();
    update_select_button();
}

// While a cell is edited, the key goes to an editor inside the grid, so descendants count as well.
// A null grid or widget gives false.
bool StabTablePage::inside(const QWidget* grid, const QWidget* widget) const {
    return grid && widget && (widget == grid || grid->isAncestorOf(widget));
}

// Sees the key presses of the whole application and handles only those from widgets in this page's
// own window. F8 without a selector to offer is passed on.
bool StabTablePage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isAncestorOf(widget)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F8) {
        if (!table().select_enabled()) return false;
        select();
        return true;
    }
    const bool forward = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                          key->key() == Qt::Key_Tab) &&
                         !(key->modifiers() & Qt::ShiftModifier);
    if (!forward) return false;
    GridWidget* members = grid_widget();
    const bool in_members = inside(members, widget);
    const bool in_segments = inside(segments_, widget);
    if (!in_members && !in_segments) return false;
    // The controller names the grid that should have the focus, and it is asked before the commit
    // below can alter the cells. A jump happens only if that is not the grid the key came from;
    // otherwise the grid handles the key itself.
    const StabGrid to = table().key_jump();
    if (to == StabGrid::segments && in_members) {
        // The order matters: the open editor is stored first, then the focus moves, and then the
        // controller is told to enter the segments.
        members->commit_editor();
        segments_->setFocus(Qt::TabFocusReason);
        table().enter_segments();
        return true;
    }
    if (to == StabGrid::members && in_segments) {
        segments_->commit_editor();
        members->setFocus(Qt::TabFocusReason);
        table().leave_segments();
        return true;
    }
    return false;
}

}  // namespace rumo::tables
