// The load toolbox's dialog (template 132): a modal dialog over LoadToolbox, which decides
// everything; the dialog shows its state and forwards input. exec() returns the toolbox's result
// (0 closed, 1 an operation, 2 an operation that changed the number of load cases).
#pragma once

#include <array>

#include <QDialog>

#include "edit/load_toolbox.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rumo {

class LoadToolboxDialog final : public QDialog {
    Q_OBJECT
  public:
    LoadToolboxDialog(QWidget* parent, EditServices& services, LastRecord& record,
                      int template_load);

    LoadToolbox& toolbox() { return box_; }
    // The refresh notification and the re-read message of the load page.
    void refresh();
    void reread();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Closing the window: as "Abbrechen".
    void reject() override;

  private:
    void show_state();
    void factor_done(int which, QLineEdit* field);

    EditServices& services_;
    LoadToolbox box_;
    bool updating_ = false;
    bool refusing_ = false;
    QLabel* group_ = nullptr;
    QLabel* template_type_ = nullptr;
    std::array<QRadioButton*, LOAD_TOOL_OPERATIONS> operations_{};
    std::array<QLabel*, 6> labels_{};  // 2510..2515
    QComboBox* filter_ = nullptr;
    QComboBox* sources_ = nullptr;
    QComboBox* source_types_ = nullptr;
    QComboBox* target_types_ = nullptr;
    QLineEdit* factor_ = nullptr;
    QLineEdit* type_factor_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace rumo
