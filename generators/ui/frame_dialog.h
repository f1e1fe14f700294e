// Dialog 172: the parameters of the plane frame (parameter 0) and of the single-nave hall
// (parameter 1), their material and cross-sections. The values live for the program run, so the
// dialog offers the last ones again. OK asks replace or add and generates; a cancelled question
// keeps the dialog open with every value.
#pragma once

#include <QDialog>

#include <memory>

#include "generators/frame_params.h"
#include "generators/gen_framework.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace rumo {
class GenMaterialChoice;
}

namespace rumo {

// The dialog's blocks for the program run.
FrameParams& frame_params();
FrameSections& frame_sections();
int& frame_with_loads();

// Runs dialog 172 modally; returns 1 (replaced), 2 (added) or 0 (cancelled).
int dlg_frame_hall(QWidget* owner, int kind);

class FrameHallDialog final : public QDialog {
  public:
    // `services` stands in for the program's (tests); nullptr uses the program's own.
    FrameHallDialog(QWidget* owner, int kind, GenServices* services = nullptr);
    ~FrameHallDialog() override;

    // Mode 0 shows every value, mode 1 re-reads the shape and refreshes the load fields.
    void show_values(int mode);

  private:
    void ok();
    void pick_section(int row, int code);

    int kind_;
    int code_;
    GenServices* services_;
    std::unique_ptr<GenServices> own_services_;
    FrameParams p_;
    double bays_ = 0;
    double purlins_ = 0;
    QRadioButton* shapes_[FRAME_SHAPES] = {};
    QCheckBox* loads_ = nullptr;
    std::unique_ptr<GenMaterialChoice> material_;
};

}  // namespace rumo
