// The load page of rumod's sheet ("Lasten"): the grid of tables/last_table.h, the buttons
// "generieren" and "wählen", and the load case of the self weight (edit 1374, 0 .. 500). The load
// generator dialog picks one load type from a list; its lines follow the type: the target's name,
// which positions and values it has, their labels, units and decimals.
#pragma once

#include <QPointer>

#include <array>
#include <optional>

#include "tables/last_table.h"
#include "tables/ui/table_page_widget.h"
#include "tables/ui/tabs_page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rumo::tables {

class LoadGeneratorDialog final : public PopupDialog {
    Q_OBJECT
  public:
    explicit LoadGeneratorDialog(QWidget* parent = nullptr);

    // What the last accepted OK read.
    const LoadGeneration& generation() const { return generation_; }
    QComboBox* types() const { return types_; }
    QLabel* label(int line) const { return labels_[static_cast<size_t>(line)]; }
    QLineEdit* first_edit(int line) const { return first_[static_cast<size_t>(line)]; }
    QLineEdit* step_edit(int line) const { return step_[static_cast<size_t>(line)]; }
    QLineEdit* count_edit() const { return count_; }
    QPushButton* cancel_button() const { return cancel_; }
    int type() const { return type_; }

    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void type_changed();
    // The real of an edit from its text, and the text again in the line's format.
    void take_real(QLineEdit* edit);
    const char* format_of(int line) const;

    std::vector<int> offered_;
    int type_ = 0;
    LoadGeneratorLayout layout_;
    LoadGeneration generation_;
    std::array<double, GEN_LINES> first_values_{};
    std::array<double, GEN_LINES> step_values_{};
    QComboBox* types_ = nullptr;
    std::array<QLabel*, GEN_LINES> labels_{};
    std::array<QLineEdit*, GEN_LINES> first_{};
    std::array<QLineEdit*, GEN_LINES> step_{};
    QLineEdit* count_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class LastTablePage final : public TablePageWidget {
    Q_OBJECT
  public:
    explicit LastTablePage(QWidget* parent = nullptr);

    LastTable& table();
    QLineEdit* self_weight_edit() const { return self_weight_; }
    QPushButton* target_select_button() const { return select_button_; }

    void load() override;
    bool save() override;
    // "generieren": the generator dialog, then the loads into the store and the grid.
    void generate();

  protected:
    void add_controls(QVBoxLayout* side) override;
    std::optional<SelectorForm> selector_for(int col, int preset) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void update_target_select();
    // The self-weight load case checked (0 .. 500) and taken; false, after the box, when refused.
    bool check_self_weight();
    void show_self_weight();

    QPointer<QPushButton> select_button_;
    QLineEdit* self_weight_ = nullptr;
    bool checking_ = false;
};

}  // namespace rumo::tables
