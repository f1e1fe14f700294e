// Dialogs 173 (spiral staircase, " Wendeltreppen") and 174 (straight staircase, " Treppen"):
// the shape, the steps or the whole staircase, the loads, the material and the two sections. The
// values live for the program run, so a dialog offers the last ones again. Each edit is checked
// when it is left; a step height, angle or going derived from the totals is checked against the
// same range. OK asks replace or add and generates; a cancelled question keeps the dialog open
// with every value.
#pragma once

#include <QDialog>

#include <memory>
#include <vector>

#include "generators/gen_framework.h"
#include "generators/staircase.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace rumo {

class GenMaterialChoice;

// The dialogs' blocks for the program run.
SpiralStairParams& spiral_stair_params();
StairSections& spiral_stair_sections();
StairParams& stair_params();
StairSections& stair_sections();

// Runs dialog 173 (kind 0) or 174 (kind 1) modally; returns 1 (replaced), 2 (added) or 0.
int dlg_spiral_stair(QWidget* owner);
int dlg_stair(QWidget* owner);

class StairDialog final : public QDialog {
  public:
    enum Kind { spiral = 0, straight = 1 };
    // `services` stands in for the program's (tests); nullptr uses the program's own.
    StairDialog(QWidget* owner, Kind kind, GenServices* services = nullptr);
    ~StairDialog() override;

    // gen_spiral_show_values / gen_stair_show_values: derives the totals or the steps and shows
    // every value, with read-only and enabled fields for the input mode and the loads switch.
    void show_values();
    // An edit was left with a changed value.
    void changed(QLineEdit* field);

  private:
    QLineEdit* number_edit(int id, double* value);
    QLineEdit* field(int id) const;
    void shape_changed();
    // Derives the totals or the steps; a refused derived value is told in a warning box.
    void derive();
    // The step counts as whole numbers, as the fields show them.
    void whole_counts();
    void pick_section(int row, int code);
    void ok();

    Kind kind_;
    GenServices* services_;
    std::unique_ptr<GenServices> own_services_;
    SpiralStairParams sp_;
    StairParams tp_;
    StairSections* sections_;
    std::vector<QRadioButton*> shapes_;
    QCheckBox* loads_ = nullptr;
    QLineEdit* offset_ = nullptr;
    std::unique_ptr<GenMaterialChoice> material_;
};

}  // namespace rumo
