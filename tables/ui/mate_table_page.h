// The material page of rumod's sheet ("Materialien"): the grid of tables/mate_table.h and, beside
// it, the fields of the current row's material: number, "Auswahl" or "Eingabe", kind, name or
// database name, reinforcing steel or service class and timber product, the five basic values and
// the seven values of the kind. A field is checked when it is left, the box of a refused value
// shown from the event loop afterwards so that the focus change is not re-entered.
//
// Return and Tab (without Shift) jump from column 1 of the grid to "E-Modul" (1380), and from the
// last detail field to column 1 of the next row (of the same row when it is the last).
#pragma once

#include <QPointer>

#include <array>

#include "tables/ui/table_page_widget.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;

namespace rumo::tables {

class MateTable;

class MateTablePage final : public TablePageWidget {
    Q_OBJECT
  public:
    explicit MateTablePage(QWidget* parent = nullptr);
    ~MateTablePage() override;

    MateTable& table();
    // The detail fields shown again from the current row's material.
    void show_values();
    QLineEdit* field(int id) const;

  protected:
    void add_controls(QVBoxLayout* side) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void check_field(QLineEdit* edit);

    QLabel* number_ = nullptr;
    QRadioButton* database_ = nullptr;
    QRadioButton* input_ = nullptr;
    QComboBox* kinds_ = nullptr;
    QStackedWidget* name_stack_ = nullptr;
    QComboBox* names_ = nullptr;
    QLineEdit* name_ = nullptr;
    QStackedWidget* extra_label_stack_ = nullptr;
    QLabel* rebar_label_ = nullptr;
    QLabel* product_ = nullptr;
    QStackedWidget* extra_stack_ = nullptr;
    QComboBox* rebars_ = nullptr;
    QLineEdit* rebar_ = nullptr;
    QComboBox* classes_ = nullptr;
    std::array<QLineEdit*, 5> basic_{};
    std::array<QLabel*, 7> row_labels_{};
    std::array<QLineEdit*, 7> rows_{};
    std::array<QLabel*, 7> row_units_{};
    int last_field_ = 1384;
    bool showing_ = false;
    bool checking_ = false;
};

}  // namespace rumo::tables
