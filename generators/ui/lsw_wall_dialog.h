// Dialog 175 " Lärmschutzwände": the parameters of the straight noise wall on piles, its soil
// layers, the materials of its four parts and the post profile. The values live for the program
// run, so the dialog offers the last ones again. OK asks replace or add and generates; a cancelled
// question or a refused input keeps the dialog open with every value.
#pragma once

#include <QDialog>

#include <array>
#include <memory>

#include "generators/gen_framework.h"
#include "generators/lsw_wall.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace rumo {

class LswProfilePicker;

// The dialog's blocks for the program run.
LswWallParams& lsw_wall_params();
int& lsw_wall_with_loads();
int& lsw_wall_soil_sel();

// Runs dialog 175 modally; returns 1 (replaced), 2 (added) or 0 (cancelled).
int dlg_lsw(QWidget* owner);

class LswWallDialog final : public QDialog {
  public:
    // `services` stands in for the program's (tests); nullptr uses the program's own.
    explicit LswWallDialog(QWidget* owner, GenServices* services = nullptr);
    ~LswWallDialog() override;

    // Shows every value, the derived heights, the soil list and the composed section names.
    void show_values();
    // An accepted change of an edit.
    void edited(QLineEdit* edit);

  private:
    QLineEdit* edit(int id) const;
    void take_counts();
    void load_soil_edits();
    void soil_add();
    void soil_remove();
    void ok();

    GenServices* services_;
    std::unique_ptr<GenServices> own_services_;
    std::unique_ptr<LswProfilePicker> profiles_;
    LswWallParams& p_;
    // The integer fields as the edits hold them, and the selected soil layer's values.
    std::array<double, 5> counts_{};  // n1, n2, n4, nf, division
    std::array<double, 3> layer_{};   // d, ko, ku
    QCheckBox* loads_ = nullptr;
    std::array<QComboBox*, LSW_PARTS> materials_{};
    QComboBox* folders_ = nullptr;
    QComboBox* profile_ = nullptr;
    QListWidget* soil_ = nullptr;
    QPushButton* soil_minus_ = nullptr;
    QPushButton* soil_plus_ = nullptr;
};

}  // namespace rumo
