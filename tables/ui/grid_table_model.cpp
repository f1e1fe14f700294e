/*
 * Translates between a Qt view and a GridModel, whose cells count from 1 and whose row 0 and
 * column 0 hold headings and row numbers. Qt pulls texts, styles and flags, and each request asks
 * the grid afresh. In the other direction the class is the grid's observer and turns its notices
 * into Qt signals; row changes and resets must arrive as pairs around the change. While
 * reset_depth_ is above 0, row, cell and layout notices are dropped, since the end of the reset
 * makes the view read everything again.
 */
#include "tables/ui/grid_table_model.h"

#include <QColor>
#include <QFont>

#include <algorithm>

#include "platform/qt/record_text.h"

namespace rumo::tables {

namespace {

// Takes 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. A top byte is ignored.
QColor colour(std::uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// Has to agree with cell_alignment() of the delegates, or a text would jump when its editor opens.
Qt::Alignment alignment(int kit) {
    const Qt::Alignment h = kit == 0 ? Qt::AlignLeft : kit == 1 ? Qt::AlignHCenter : Qt::AlignRight;
    return h | Qt::AlignVCenter;
}

}  // namespace

GridTableModel::GridTableModel(GridModel& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    // From here on the grid calls into this object, so the destructor has to withdraw the pointer.
    grid_.set_observer(this);
}

GridTableModel::~GridTableModel() {
    grid_.set_observer(nullptr);
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent must give 0.
    return parent.isValid() ? 0 : grid_.row_count();
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.col_count();
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = grid_row(index), col = grid_col(index);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The editor receives the same formatted text that the cell shows; setData relies on
            // this to recognise a text left unchanged.
            return QString::fromStdString(grid_.display_text(row, col));
        case Qt::BackgroundRole: {
            const CellStyle s = grid_.style(row, col);
            // An empty QVariant leaves the colour to the view's palette.
            return s.interior ? QVariant(colour(*s.interior)) : QVariant();
        }
        case Qt::ForegroundRole: {
            const CellStyle s = grid_.style(row, col);
            return s.text_colour ? QVariant(colour(*s.text_colour)) : QVariant();
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                alignment(grid_.style(row, col).horizontal_alignment.value_or(2)));
        case Qt::FontRole: {
            if (!grid_.style(row, col).bold.value_or(false)) return {};
            QFont f;
            f.setBold(true);
            return f;
        }
        case ControlRole:
            // GridWidget chooses the delegate by this role; 0 leads to the plain line edit.
            return grid_.style(row, col).control.value_or(0);
        default:
            return {};
    }
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const int row = grid_row(index), col = grid_col(index);
    // Every cell ends in a record as Windows-1252 bytes: a character they cannot hold is refused
    // by name, never stored as "?".
    if (!typed_record_text(value.toString(), SHOWN_TEXT_MAX)) return false;
    const std::string text = value.toString().toStdString();
    // An editor opened on a formatted number and left as it was changes nothing.
    if (row <= grid_.data_row_count() && text == grid_.display_text(row, col)) return true;
    // In a row beyond the data rows even a text equal to the shown one gets here, because the
    // shortcut above covers data rows only. A false result makes the delegate beep.
    return grid_.user_set_text(row, col, text);
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const int row = grid_row(index), col = grid_col(index);
    Qt::ItemFlags f = Qt::ItemIsSelectable;
    if (grid_.style(row, col).enabled.value_or(true)) f |= Qt::ItemIsEnabled;
    // Independent of the enabled flag: a cell can be enabled and selectable and still never open
    // an editor.
    if (grid_.is_cell_editable(row, col)) f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Section 0 is grid column 1, whose heading is the text of cell (0, 1).
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return QString::fromStdString(grid_.display_text(0, section + 1));
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
        return {};
    }
    if (role == Qt::DisplayRole) return QString::fromStdString(grid_.row_header_text(section + 1));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    // GridWidget measures the row numbers in bold for this reason; the two have to stay alike.
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

void GridTableModel::rows_about_to_insert(int first, int count) {
    if (reset_depth_) return;
    // The grid gives a first row from 1 and a count, Qt wants first and last from 0, both
    // included: first 3 and count 2 give 2 to 3.
    beginInsertRows(QModelIndex(), first - 1, first + count - 2);
}

// The reset depth must be the same here as at the announcement, or Qt would see a begin without
// its end.
void GridTableModel::rows_inserted() {
    if (reset_depth_) return;
    endInsertRows();
}

void GridTableModel::rows_about_to_remove(int first, int count) {
    if (reset_depth_) return;
    // Same conversion as for inserting. Qt has to hear of it while the rows still exist.
    beginRemoveRows(QModelIndex(), first - 1, first + count - 2);
}

void GridTableModel::rows_removed() {
    if (reset_depth_) return;
    endRemoveRows();
}

void GridTableModel::about_to_reset() {
    // Resets may nest, and only the outermost pair reaches Qt: two calls raise the depth to 2, and
    // the second reset_done ends the reset.
    if (reset_depth_++ == 0) beginResetModel();
}

void GridTableModel::reset_done() {
    if (--reset_depth_ == 0) {
        endResetModel();
        // Sent after endResetModel, because the receiver sets widths column by column and the view
        // must know the new columns by then.
        Q_EMIT gridLayoutChanged();
    }
}

// Cuts the range down to the cells Qt knows and reports column 0 apart, as a change of the row
// numbers. In a grid of 5 rows and 4 columns, rows 0 to 2 and columns 0 to 3 become header
// sections 0 to 1 and the cells (0, 0) to (1, 2). Row 0 is cut off: changed headings are announced
// by layout_changed.
void GridTableModel::cells_changed(int first_row, int first_col, int last_row, int last_col) {
    if (reset_depth_) return;
    const int rows = rowCount(), cols = columnCount();
    first_row = std::max(first_row, 1);
    last_row = std::min(last_row, rows);
    if (first_row > last_row) return;
    if (first_col <= 0) Q_EMIT headerDataChanged(Qt::Vertical, first_row - 1, last_row - 1);
    first_col = std::max(first_col, 1);
    last_col = std::min(last_col, cols);
    if (first_col <= last_col)
        Q_EMIT dataChanged(index(first_row - 1, first_col - 1), index(last_row - 1, last_col - 1));
}

void GridTableModel::layout_changed() {
    if (reset_depth_) return;
    // The guards keep a last section of -1 from being sent for an empty grid.
    if (columnCount() > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0) Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    Q_EMIT gridLayoutChanged();
}

void GridTableModel::current_changed() {
    Q_EMIT gridCurrentChanged();
}

void GridTableModel::selection_changed() {
    Q_EMIT gridSelectionChanged();
}

}  // namespace rumo::tables
