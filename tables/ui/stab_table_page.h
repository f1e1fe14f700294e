// The member page of rumod's sheet ("Stäbe"): the member grid of tables/stab_table.h and, beside
// it, the current member's number and length above the segment grid, and the buttons
// "generieren" and "wählen". Enter or Tab (without Shift) lead from the member grid's name column
// into the segment grid and from the segment grid's untouched append row back to the next member
// row; F8 opens the selector of the current reference cell of either grid.
#pragma once

#include "tables/ui/table_page_widget.h"

class QLabel;

namespace rumo::tables {

class StabTable;

class StabTablePage final : public TablePageWidget {
    Q_OBJECT
  public:
    explicit StabTablePage(QWidget* parent = nullptr);
    ~StabTablePage() override;

    StabTable& table();
    GridWidget* segment_widget() const { return segments_; }
    QLabel* number_label() const { return number_; }
    QLabel* length_label() const { return length_; }

    // "generieren": the generator dialog, then the members into the store and the grid.
    void generate();
    // "wählen" or F8: the selector of the active grid's current reference cell.
    void select() override;

  protected:
    void add_controls(QVBoxLayout* side) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_texts();
    bool inside(const QWidget* grid, const QWidget* widget) const;

    GridWidget* segments_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* length_ = nullptr;
};

}  // namespace rumo::tables
