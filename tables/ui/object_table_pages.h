// The support and hinge, node and coupling pages of rumod's sheet: each the grid of its
// controller (tables/gele_table.h, tables/knot_table.h, tables/kopp_table.h) with the page's
// buttons and texts.
#pragma once

#include "tables/ui/table_page_widget.h"

namespace rumo::tables {

class GeleTable;
class KnotTable;
class KoppTable;

// "Lager + Gelenke": the legend of the sign and value columns; no buttons.
class GeleTablePage final : public TablePageWidget {
    Q_OBJECT
  public:
    explicit GeleTablePage(QWidget* parent = nullptr);
    GeleTable& table();

  protected:
    void add_controls(QVBoxLayout* side) override;
};

// "Knoten": "linear generieren", "polar generieren" and "wählen".
class KnotTablePage final : public TablePageWidget {
    Q_OBJECT
  public:
    explicit KnotTablePage(QWidget* parent = nullptr);
    KnotTable& table();
    void generate_linear();
    void generate_polar();

  protected:
    void add_controls(QVBoxLayout* side) override;
    std::optional<SelectorForm> selector_for(int col, int preset) override;
};

// "Kopplungen": "generieren", "wählen", the hinge picture and the note on a negative d/D.
class KoppTablePage final : public TablePageWidget {
    Q_OBJECT
  public:
    explicit KoppTablePage(QWidget* parent = nullptr);
    KoppTable& table();
    void generate();

  protected:
    void add_controls(QVBoxLayout* side) override;
    std::optional<SelectorForm> selector_for(int col, int preset) override;
};

}  // namespace rumo::tables
