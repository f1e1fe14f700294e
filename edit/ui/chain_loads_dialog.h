// The member-chain load toolbox's dialog (template 221): a modal dialog over ChainLoadToolbox,
// which decides everything. OK keeps the dialog open; exec() returns 2 when OK was used (or the
// load case is gone), else 0.
#pragma once

#include <array>

#include <QDialog>

#include "edit/chain_loads.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rumo {

class ChainLoadsDialog final : public QDialog {
    Q_OBJECT
  public:
    ChainLoadsDialog(QWidget* parent, EditServices& services, int load_case);

    ChainLoadToolbox& toolbox() { return box_; }
    // False when the load case does not exist; exec() then must not run.
    bool valid() const { return valid_; }
    // The refresh notification and the re-read message of the load page.
    void refresh();
    void reread();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Closing the window: as "Schließen".
    void reject() override;

  private:
    void show_state();
    void field_done(QLineEdit* field, Entry (ChainLoadToolbox::*enter)(int, std::string_view),
                    int which);

    EditServices& services_;
    ChainLoadToolbox box_;
    bool valid_ = false;
    bool updating_ = false;
    bool refusing_ = false;
    QLabel* group_ = nullptr;
    QLabel* message_ = nullptr;
    QComboBox* types_ = nullptr;
    QComboBox* refs_ = nullptr;
    QLabel* s_ = nullptr;
    std::array<QLabel*, 2> pos_labels_{};
    std::array<QLineEdit*, 2> pos_{};
    std::array<QLabel*, 2> pos_units_{};
    std::array<QLabel*, 3> value_labels_{};
    std::array<QLineEdit*, 3> values_{};
    std::array<QLabel*, 3> value_units_{};
    QPushButton* ok_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace rumo
