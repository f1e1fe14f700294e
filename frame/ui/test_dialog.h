// The modeless support panel " Testeinstellungen" (dialog 112): test flags, the bit calculator,
// the store dump and the position's texts. It belongs to the view; one instance at a time lives in
// g_test_dlg.
#pragma once

#include "frame/test_settings.h"
#include "frame/toolbox/work_dialog.h"

class QLabel;
class QLineEdit;

namespace rumo {

class TestDialog final : public ModelessDialog {
    Q_OBJECT
  public:
    explicit TestDialog(QWidget* owner);

    // The position's folder, name, file version and the plastic checks' count again.
    void on_refresh() override;
    void on_pick(int number, int kind, int /*modifier*/) override {
        if (number == 0 && kind == 0) on_refresh();
    }
    // The view's rotation centre and its window coordinates.
    void show_rotation_centre(const double centre[3], const double window[3]);

    const BitCalc& bits() const { return calc_; }

  private:
    void bit_operation(BitOp op);

    BitCalc calc_;
    QLineEdit* pos_ = nullptr;
    QLabel* result_ = nullptr;
    QLabel* words_ = nullptr;
};

// Alt+T in the view: brings the open panel to the front or opens one owned by `owner` (the main
// window, the top-level window of the view).
void test_dialog_open(QWidget* owner);

}  // namespace rumo
