// The cross-section page of rumod's sheet ("Querschnitte"): the grid of tables/quer_table.h and,
// beside it, the current row's section: number, name and course in bold, the heights, areas,
// moments of inertia and the two angles in fields, the picture buttons of the section databases
// with their tool tips, "Ax" for static values, the two check boxes of compression and tension
// and "wählen" for the material. A field changes its cell only when the user typed into it.
//
// Return and Tab (without Shift) jump from the material column of the grid to h.y (1346), and
// from dphi (1356) to column 1 of the next row (of the same row when it is the last).
#pragma once

#include <array>

#include "tables/ui/table_page_widget.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace rumo::tables {

class QuerTable;

class QuerTablePage final : public TablePageWidget {
    Q_OBJECT
  public:
    explicit QuerTablePage(QWidget* parent = nullptr);
    ~QuerTablePage() override;

    QuerTable& table();
    // The detail fields shown again from the current row; nothing on the append row.
    void show_values();
    QLineEdit* field(int id) const;

    // The buttons: 1363, 1364, 1365, 1368 and "Ax".
    void section_database(int mode);
    void static_values();

    bool save() override;

  protected:
    void add_controls(QVBoxLayout* side) override;
    std::optional<SelectorForm> selector_for(int col, int preset) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The fields the user typed into go into their cells (dphi turns the section).
    void store_fields();
    void leave_field(QLineEdit* edit);

    QLabel* number_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* course_ = nullptr;
    std::array<QLineEdit*, 10> fields_{};
    QCheckBox* compression_ = nullptr;
    QCheckBox* tension_ = nullptr;
    QPushButton* haunch_ = nullptr;
    bool showing_ = false;
};

}  // namespace rumo::tables
