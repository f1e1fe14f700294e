// The grid window of rumod: a table view over a GridModel, with the look all tables share (heading
// row, row header with record indicators, right-aligned cells, locked cells grey with two blanks),
// the cell editors of the control factory, and the keys and mouse forwarded to the model. The
// model's notifications arrive as the signal notified(code), as a page's message map would get
// them. The decisions on Enter, selection and starting an edit are those of tables/grid_model.h.
//
// Keys: Insert adds a row below the current one; Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste
// whole rows through the clipboard; Delete removes the selected rows; Enter moves to the next
// cell; Escape cancels an open edit and never reaches the dialog, since the grid takes every key.
// A refused key or paste beeps.
//
// Activation: the grid is active while it or its open cell editor has the focus. Gaining it sends
// GN_ACTIVATE (the current cell set again, or (1, 1)); losing it to another widget commits an open
// editor and sends GN_DEACTIVATE. A drop-down's list, or the whole window losing the focus (a
// message box of the page), does not count as leaving the grid.
#pragma once

#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>

#include "tables/grid_model.h"

namespace rumo::tables {

class ControlFactory;
class GridTableModel;
class RowHeader;

// The system beep of refused keys; tests replace it to count beeps. An empty function restores
// the application's beep.
void set_grid_beep(std::function<void()> beep);
void grid_beep();

class GridWidget final : public QTableView {
    Q_OBJECT
  public:
    // `control_id`, when given, names the widget "ctl<id>". The model must outlive the widget.
    explicit GridWidget(GridModel& grid, int control_id = 0, QWidget* parent = nullptr);
    ~GridWidget() override;

    GridModel& grid() { return grid_; }
    GridTableModel* table_model() const { return table_; }
    RowHeader* row_header() const { return row_header_; }

    // While set, the row header draws neither numbers nor indicators.
    void set_printing(bool on);
    bool printing() const { return printing_; }

    // What the row header shows for a grid row: the model's mark, and the edit indicator on the
    // current row while an editor is open in it.
    RowMark row_mark(int row) const;
    bool editor_open() const { return state() == QAbstractItemView::EditingState; }

    // The next cell to the right, after the last visible column the first of the next row.
    void step_next();
    // Commits the open editor's text into its cell.
    void commit_editor();
    // Connects a delegate of the control factory as the view connects its own item delegate.
    void adopt_delegate(QAbstractItemDelegate* delegate);
    // The delegates report the editor they opened.
    void editor_opened(QWidget* editor) { open_editor_ = editor; }

    QAbstractItemDelegate* itemDelegateForIndex(const QModelIndex& index) const override;
    // Wide enough for the row header and every shown column beside a vertical scroll bar, so
    // that a layout with room to spare shows the whole row.
    QSize sizeHint() const override;

  Q_SIGNALS:
    void notified(int code);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    void apply_layout();
    void focus_moved(QWidget* now);
    void apply_row_header_width();
    void sync_current_from_grid();
    void sync_selection_from_grid();
    void copy_rows(bool cut);
    void paste_rows();

    GridModel& grid_;
    GridTableModel* table_ = nullptr;
    RowHeader* row_header_ = nullptr;
    std::unique_ptr<ControlFactory> factory_;
    QPointer<QWidget> open_editor_;
    bool syncing_ = false;
    bool active_ = false;
    bool printing_ = false;
};

}  // namespace rumo::tables
