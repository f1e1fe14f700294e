// The row header of rumod's grids: row numbers, or a record indicator in place of the number: a
// pencil on the current row while its record is edited, a star on the append row, an arrow on the
// current row. The indicators are our own small pictures, drawn centred when the section has room
// for them; printing shows neither indicators nor numbers.
#pragma once

#include <QHeaderView>
#include <QImage>

#include "tables/grid_model.h"

namespace rumo::tables {

class GridWidget;

class RowHeader final : public QHeaderView {
    Q_OBJECT
  public:
    explicit RowHeader(GridWidget& grid);

    // The picture of an indicator (null for RowMark::None), in device-independent pixels.
    static const QImage& indicator(RowMark mark);
    // Where an indicator is drawn in a section's rectangle; an empty rectangle when it does not
    // fit.
    static QRect indicator_rect(const QRect& section, const QSize& picture);

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

  private:
    GridWidget& grid_;
};

}  // namespace rumo::tables
