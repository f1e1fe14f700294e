// The reinforcement dialog " Bewehrungsangaben" (dlg_quer_reinforcement): the reinforcement data
// of a concrete section with its picture, over ReinforcementEditor. Opened from the cross-section
// page and from the graphic-output page, whose call waits until it is closed; while it is open
// its opener forwards section picks of the view to it.
#pragma once

#include <QDialog>
#include <QPointer>

#include "edit/edit_services.h"
#include "edit/reinforcement.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rumo {

// The opener of the dialog: told which reinforcement result to show (361 or 362) when the dialog
// starts, after a result choice and after applying.
class ReinforcementOwner {
  public:
    virtual ~ReinforcementOwner() = default;
    virtual void show_reinforcement_result(int result_code) = 0;
};

// Opens the dialog on section `section` and returns, once it is closed, the result code
// it asked its opener to show last (361 or 362), or 0 when it could not be opened (no such
// section). `open` receives the dialog while it runs, so the opener can forward picks to it
// (ReinforcementDialog::on_pick); it is cleared when the dialog ends. `owner` may be null.
int open_reinforcement_dialog(QWidget* parent, int section, EditServices& services,
                              ReinforcementOwner* owner, QPointer<QDialog>* open = nullptr);

class ReinforcementDialog final : public QDialog {
    Q_OBJECT
  public:
    ReinforcementDialog(QWidget* parent, int section, EditServices& services,
                        ReinforcementOwner* owner);
    ~ReinforcementDialog() override;

    // A pick of the view: a section (kind 3) is shown instead, dropping unapplied changes.
    void on_pick(int number, int kind);
    ReinforcementEditor& editor() { return editor_; }
    void show_state();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void field_done(QLineEdit* field, int id);
    void tell_owner();

    ReinforcementEditor editor_;
    ReinforcementOwner* owner_;
    bool updating_ = false;
    QWidget* picture_ = nullptr;
    QRadioButton* result_[2] = {};
    QRadioButton* arrangement_[3] = {};
    QCheckBox* n_mm_only_ = nullptr;
    QCheckBox* stirrups_[3] = {};  // 1206 M.x, 1204 V.m, 1205 V.n
    QCheckBox* optimised_ = nullptr;
    QCheckBox* show_sections_ = nullptr;
    QLineEdit* d_n_ = nullptr;
    QLineEdit* d_m_ = nullptr;
    QLineEdit* min_ = nullptr;
    QLineEdit* max_ = nullptr;
    QLineEdit* theta_ = nullptr;
    QLabel* heading_ = nullptr;
    QPushButton* apply_all_ = nullptr;
    QPushButton* apply_ = nullptr;
};

}  // namespace rumo
