/*
 * Shows a GridModel as a Qt table: keys, clicks and clipboard commands become calls on the grid,
 * and its changes come back through the signals of GridTableModel. Current cell and selected rows
 * exist twice, in Qt's selection model and in the grid; syncing_ is set while one side updates the
 * other, so that the echo is not sent back. After handing over a change the widget compares with
 * the grid again, since the grid may have settled on something else. Sizes follow the grid's
 * layout, but never fall below what the texts need.
 */
#include "tables/ui/grid_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>

#include <algorithm>
#include <limits>

#include "platform/qt/record_text.h"

#include "tables/ui/cell_delegates.h"
#include "tables/ui/grid_table_model.h"
#include "tables/ui/row_header.h"

namespace rumo::tables {

namespace {

// One hook shared by all grids. Being a local static it is built on first use, so it can be set at
// any point of the program's start.
std::function<void()>& beep_function() {
    static std::function<void()> beep;
    return beep;
}

// Black grid lines, as every table of the program draws them.
class GridLineStyle final : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_Table_GridLineColor) return static_cast<int>(qRgb(0, 0, 0));
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// The room a heading's lines need in a header of `header`'s font.
QSize heading_size(const QHeaderView* header, const QString& text) {
    const QFontMetrics fm = header->fontMetrics();
    int width = 0;
    const QStringList lines = text.split('\n');
    for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return {width + 2 * margin + 4, static_cast<int>(lines.size()) * fm.lineSpacing() + 2 * margin};
}

}  // namespace

// Passing an empty function brings back the application's own beep.
void set_grid_beep(std::function<void()> beep) {
    beep_function() = std::move(beep);
}

void grid_beep() {
    if (beep_function())
        beep_function()();
    else
        QApplication::beep();
}

// The two calls at the end take over the state the grid already has, since whatever happened
// before the connections were made was not signalled to this widget.
GridWidget::GridWidget(GridModel& grid, int control_id, QWidget* parent)
    : QTableView(parent), grid_(grid), factory_(std::make_unique<ControlFactory>(*this)) {
    if (control_id) setObjectName(QString("ctl%1").arg(control_id));
    auto* lines = new GridLineStyle;
    // setStyle does not take ownership, so the style is made a child and dies with the widget.
    lines->setParent(this);
    setStyle(lines);
    table_ = new GridTableModel(grid_, this);
    row_header_ = new RowHeader(*this);
    setVerticalHeader(row_header_);
    setModel(table_);

    // The look of every table: solid grid lines, right-aligned cells on white, word wrap.
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    setTabKeyNavigation(true);
    setSortingEnabled(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionsMovable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QPointer<GridWidget> self(this);
    // The grid may keep this listener longer than the widget lives; the QPointer is null by then
    // and the call does nothing.
    grid_.add_listener([self](int code) {
        if (self) Q_EMIT self->notified(code);
    });
    connect(table_, &GridTableModel::gridLayoutChanged, this, [this] { apply_layout(); });
    connect(table_, &GridTableModel::gridCurrentChanged, this,
            [this] { sync_current_from_grid(); });
    connect(table_, &GridTableModel::gridSelectionChanged, this,
            [this] { sync_selection_from_grid(); });
    // New rows can make the highest row number longer, as from 99 to 100, and the header has to
    // widen with it.
    connect(table_, &QAbstractItemModel::rowsInserted, this, [this] { apply_row_header_width(); });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focus_moved(now); });
    // Row 0 stands for the headings in the grid's own count.
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { grid_.double_click(0, section + 1); });
    apply_layout();
    sync_current_from_grid();
}

GridWidget::~GridWidget() {
    // The link's callbacks point to this view and its delegates, so it is withdrawn before they
    // are destroyed.
    grid_.clear_editor();
}

void GridWidget::apply_layout() {
    QHeaderView* top = horizontalHeader();
    QHeaderView* side = verticalHeader();
    top->setMinimumSectionSize(grid_.min_col_width());
    side->setMinimumSectionSize(grid_.min_row_height());
    // Kit units are pixels at 96 dpi, which Qt's device-independent pixels are; a heading or a
    // row number never gets less room than its text needs.
    int heading = grid_.heading_height();
    for (int c = 1; c <= grid_.col_count(); ++c) {
        const QString text = QString::fromStdString(grid_.display_text(0, c));
        const QSize need = heading_size(top, text);
        // All columns share one heading height, so the tallest heading decides, hidden columns
        // included. A set height of 20 grows to 38 if one heading needs 38; likewise a column set
        // to 60 becomes 82 wide if its heading needs 82.
        heading = std::max(heading, need.height());
        setColumnHidden(c - 1, grid_.is_col_hidden(c));
        setColumnWidth(c - 1, std::max(grid_.col_width(c), need.width()));
    }
    top->setFixedHeight(heading);
    // A row is at least as high as one line of the cell font plus 4 pixels.
    side->setDefaultSectionSize(std::max(grid_.row_height(), fontMetrics().height() + 4));
    apply_row_header_width();
}

// Takes the largest of three widths: the grid's column 0, the highest row number in bold, and the
// mark of the current row. With 120 rows "120" is measured; an empty grid is measured as if it had
// one row.
void GridWidget::apply_row_header_width() {
    QHeaderView* side = verticalHeader();
    const QString widest_number = QString::number(std::max(grid_.row_count(), 1));
    QFont bold = side->font();
    bold.setBold(true);
    const int number_width = QFontMetrics(bold).horizontalAdvance(widest_number) + 8;
    side->setFixedWidth(std::max(
        {grid_.col_width(0), number_width, RowHeader::indicator(RowMark::Current).width() + 2}));
}

// The width has room for all visible columns and a vertical scroll bar, so that no sideways
// scrolling is needed; the height is left to Qt.
QSize GridWidget::sizeHint() const {
    const int scroll_bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {
        2 * frameWidth() + verticalHeader()->width() + horizontalHeader()->length() + scroll_bar,
        QTableView::sizeHint().height()};
}

RowMark GridWidget::row_mark(int row) const {
    const RowMark mark = grid_.row_mark(row);
    const auto current = grid_.current();
    // An open editor belongs to the current cell, so only the current row can show the editing
    // mark, which then replaces the grid's own.
    if (editor_open() && current && current->row == row) return RowMark::Editing;
    return mark;
}

void GridWidget::set_printing(bool on) {
    printing_ = on;
    row_header_->viewport()->update();
}

QAbstractItemDelegate* GridWidget::itemDelegateForIndex(const QModelIndex& index) const {
    if (!index.isValid()) return QTableView::itemDelegateForIndex(index);
    // The control id comes from the cell's style on each request, so neighbouring cells can have
    // different editors and a changed style takes effect at the next request.
    return factory_->delegate_for(index.data(GridTableModel::ControlRole).toInt());
}

// Makes the connections QAbstractItemView would make in setItemDelegate, which these delegates
// never pass through.
void GridWidget::adopt_delegate(QAbstractItemDelegate* delegate) {
    connect(delegate, &QAbstractItemDelegate::commitData, this, &GridWidget::commitData);
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, &GridWidget::closeEditor);
}

void GridWidget::sync_current_from_grid() {
    if (syncing_) return;
    // Makes currentChanged return early, so the grid's own cell is not written back to it.
    syncing_ = true;
    const auto cell = grid_.current();
    const QModelIndex want = cell ? table_->index(cell->row - 1, cell->col - 1) : QModelIndex();
    if (selectionModel() && currentIndex() != want) {
        // NoUpdate moves the current cell without touching the selected rows. A grid without a
        // current cell gives an invalid index, which clears Qt's current cell too.
        selectionModel()->setCurrentIndex(want, QItemSelectionModel::NoUpdate);
        if (want.isValid()) scrollTo(want);
    }
    syncing_ = false;
    row_header_->viewport()->update();
}

void GridWidget::sync_selection_from_grid() {
    if (syncing_ || !selectionModel()) return;
    syncing_ = true;
    QItemSelection selection;
    const int last_col = std::max(grid_.col_count() - 1, 0);
    for (int r : grid_.selected_rows())
        selection.select(table_->index(r - 1, 0), table_->index(r - 1, last_col));
    // The selection is collected first and applied in one step, so the old rows go and the new
    // ones come in a single change.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
}

void GridWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid()) return;
    // Keeps a signal the grid raises during this call from moving Qt's current cell while the
    // change is still under way; the sync below picks up the result.
    syncing_ = true;
    grid_.set_current_cell(current.row() + 1, current.column() + 1);
    syncing_ = false;
    // The page may have moved the current cell elsewhere while it was told.
    sync_current_from_grid();
}

void GridWidget::selectionChanged(const QItemSelection& selected,
                                  const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    if (syncing_ || !selectionModel()) return;
    syncing_ = true;
    // The grid's selection is rebuilt from Qt's full list of rows rather than from the two
    // differences, so the two sides cannot drift apart.
    grid_.clear_selection();
    const QModelIndexList rows = selectionModel()->selectedRows();
    for (const QModelIndex& i : rows) grid_.select_rows(i.row() + 1, i.row() + 1, true);
    syncing_ = false;
    // The append row is never selected.
    if (static_cast<std::size_t>(rows.size()) != grid_.selected_rows().size())
        sync_selection_from_grid();
}

QItemSelectionModel::SelectionFlags GridWidget::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const {
    // Rows are selected through the row header (which asks without an event); a click or a key in
    // the cells only moves the current cell.
    if (event &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
         event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick))
        return QItemSelectionModel::Clear;
    return QTableView::selectionCommand(index, event);
}

// Moves to the next visible cell: to the right first, then to the first visible column of the row
// below. With four columns and column 3 hidden the path is (2, 2), (2, 4), (3, 1). Past the last
// visible cell of the last row nothing happens, and without a current cell it starts at (1, 1).
void GridWidget::step_next() {
    const auto cell = grid_.current();
    if (!cell) {
        grid_.set_current_cell(1, 1);
        return;
    }
    for (int c = cell->col + 1; c <= grid_.col_count(); ++c)
        if (!grid_.is_col_hidden(c)) {
            grid_.set_current_cell(cell->row, c);
            return;
        }
    if (cell->row >= grid_.row_count()) return;
    for (int c = 1; c <= grid_.col_count(); ++c)
        if (!grid_.is_col_hidden(c)) {
            grid_.set_current_cell(cell->row + 1, c);
            return;
        }
}

// Reached through the commit callback of the editor's link. The text is written by the delegate's
// setModelData, and the editor stays open.
void GridWidget::commit_editor() {
    if (editor_open() && open_editor_) commitData(open_editor_);
}

void GridWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Tab and Shift+Tab move on without opening the next cell's editor.
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
    QTableView::closeEditor(editor, next || previous ? QAbstractItemDelegate::NoHint : hint);
    // Qt destroys the editor only later, so the link is dropped here, before the moves below
    // change the current cell.
    grid_.clear_editor();
    if (next) step_next();
    if (previous) {
        const auto cell = grid_.current();
        if (cell) {
            // Unlike step_next this stays within the row: from the first visible column Shift+Tab
            // closes the editor and moves nowhere.
            for (int c = cell->col - 1; c >= 1; --c)
                if (!grid_.is_col_hidden(c)) {
                    grid_.set_current_cell(cell->row, c);
                    break;
                }
        }
    }
    row_header_->viewport()->update();
}

void GridWidget::copy_rows(bool cut) {
    const auto text = cut ? grid_.cut() : grid_.copy();
    // Without a text the clipboard keeps what it held.
    if (!text) {
        grid_beep();
        return;
    }
    QApplication::clipboard()->setText(QString::fromStdString(*text));
}

void GridWidget::paste_rows() {
    // The text can span many cells, so it is checked without a length limit, whereas setData
    // limits the text of a single cell.
    const QString pasted = QApplication::clipboard()->text();
    // As in a typed cell: a character the records cannot hold refuses the whole paste.
    if (!typed_record_text(pasted, std::numeric_limits<std::size_t>::max())) return;
    const std::string text = pasted.toStdString();
    // A paste the page took back after asking the user needs no beep.
    if (!grid_.paste(text) && !grid_.paste_taken_back()) grid_beep();
}

void GridWidget::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Enter on the keypad carries the keypad modifier, which would make the comparisons with
    // NoModifier fail.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // The clipboard shortcuts are tested first because a platform may bind some of them to Insert
    // or Delete with a modifier; the plain keys below require that none is held.
    if (event->matches(QKeySequence::Copy)) {
        copy_rows(false);
    } else if (event->matches(QKeySequence::Cut)) {
        copy_rows(true);
    } else if (event->matches(QKeySequence::Paste)) {
        paste_rows();
    } else if (key == Qt::Key_Insert && mods == Qt::NoModifier) {
        if (!grid_.insert_key()) grid_beep();
    } else if (key == Qt::Key_Delete && mods == Qt::NoModifier) {
        if (!grid_.delete_records()) grid_beep();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        step_next();
    } else if (key == Qt::Key_Escape) {
        // The grid takes every key: Escape never closes the dialog around it.
    } else {
        // Qt's own handling moves the current cell and opens an editor on a typed character. It
        // also decides whether the event is accepted, hence the early return.
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
    // Any of these commands can change the row marks, which the row header paints.
    row_header_->viewport()->update();
}

void GridWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // The grid hears of the double click before the base class, which may open the cell's editor.
    if (index.isValid()) grid_.double_click(index.row() + 1, index.column() + 1);
    QTableView::mouseDoubleClickEvent(event);
}

void GridWidget::focus_moved(QWidget* now) {
    // Another window (a message box of the page) or a drop-down's list takes the focus only for a
    // while: the grid stays as it is.
    if (!now || now->window() != window() || QApplication::activePopupWidget()) return;
    // Headers and open editors are descendants of the grid, so moving between a cell and its
    // editor does not count as leaving. active_ lets only real changes through, each reported to
    // the grid once.
    const bool inside = now == this || isAncestorOf(now);
    if (inside && !active_) {
        active_ = true;
        // If the grid picks a current cell while it is being activated, Qt takes it over in one
        // step afterwards.
        syncing_ = true;
        grid_.activate(true);
        syncing_ = false;
        sync_current_from_grid();
    } else if (!inside && active_) {
        // An editor that lost the focus has been committed by its delegate already.
        active_ = false;
        grid_.activate(false);
    }
}

}  // namespace rumo::tables
