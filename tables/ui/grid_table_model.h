// The Qt face of a GridModel: a table model whose rows and columns are the grid's data rows (with
// the append row) and columns counted from 0, whose headers are the headings and the row
// numbers, and whose roles carry the composed cell styles. It forwards the grid's structural
// changes to the view and holds no data of its own.
#pragma once

#include <QAbstractTableModel>

#include "tables/grid_model.h"

namespace rumo::tables {

class GridTableModel final : public QAbstractTableModel, public GridObserver {
    Q_OBJECT
  public:
    // The cell's control id (IDS_CTRL_*; 0 for a plain cell).
    static constexpr int ControlRole = Qt::UserRole + 1;

    explicit GridTableModel(GridModel& grid, QObject* parent = nullptr);
    ~GridTableModel() override;

    GridModel& grid() { return grid_; }
    const GridModel& grid() const { return grid_; }
    // Grid row and column of an index.
    static int grid_row(const QModelIndex& index) { return index.row() + 1; }
    static int grid_col(const QModelIndex& index) { return index.column() + 1; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // A committed editor text; refused texts leave the cell as it was.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void rows_about_to_insert(int first, int count) override;
    void rows_inserted() override;
    void rows_about_to_remove(int first, int count) override;
    void rows_removed() override;
    void about_to_reset() override;
    void reset_done() override;
    void cells_changed(int first_row, int first_col, int last_row, int last_col) override;
    void layout_changed() override;
    void current_changed() override;
    void selection_changed() override;

  Q_SIGNALS:
    void gridLayoutChanged();
    void gridCurrentChanged();
    void gridSelectionChanged();

  private:
    GridModel& grid_;
    int reset_depth_ = 0;
};

}  // namespace rumo::tables
