// The coordinate-system page of rumod's sheet ("Ko.-Systeme"): the grid of tables/kosy_table.h,
// the button "generieren" and the three texts, each with its picture, on what local systems are
// for.
#pragma once

#include "tables/ui/table_page_widget.h"

namespace rumo::tables {

class KosyTable;

class KosyTablePage final : public TablePageWidget {
    Q_OBJECT
  public:
    explicit KosyTablePage(QWidget* parent = nullptr);

    KosyTable& table();
    // "generieren": the generator dialog, then the systems into the store and the grid.
    void generate();

  protected:
    void add_controls(QVBoxLayout* side) override;
};

}  // namespace rumo::tables
