// Dialog 176 " Lärmschutzwände": the noise wall with cantilevers on a polygonal line. Its
// parameters are read from the position's "~lsw.gen" when it opens and written there after a
// generation; fields, posts and soil layers are edited in three lists.
#pragma once

#include <QDialog>

#include <array>
#include <memory>

#include "generators/gen_framework.h"
#include "generators/lsw_cantilever.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace rumo {

class LswProfilePicker;

// The parameters and the selections of the program run.
LswCantileverParams& lsw_cant_params();
struct LswCantSelection {
    int soil = 0, field = 0, post = 0;
};
LswCantSelection& lsw_cant_selection();

// Runs dialog 176 modally; returns 1 (replaced), 2 (added) or 0 (cancelled).
int dlg_lsw_profiles(QWidget* owner);

class LswCantileverDialog final : public QDialog {
  public:
    // `services` stands in for the program's (tests); nullptr uses the program's own.
    explicit LswCantileverDialog(QWidget* owner, GenServices* services = nullptr);
    ~LswCantileverDialog() override;

    void show_values();
    void edited(QLineEdit* edit);

  private:
    QLineEdit* edit(int id) const;
    void take_counts();
    void load_selected();
    void ok();

    GenServices* services_;
    std::unique_ptr<GenServices> own_services_;
    std::unique_ptr<LswProfilePicker> profiles_;
    LswCantileverParams& p_;
    std::array<double, 3> counts_{};  // n1, n2, n4
    std::array<double, 3> layer_{};   // d, ko, ku
    std::array<double, 3> field_{};   // Li, φi, division
    std::array<double, 4> post_{};    // Le, d.e, h.e, φe
    QCheckBox* wind_ = nullptr;
    std::array<QCheckBox*, LSW_PARTS> checks_{};
    std::array<QComboBox*, LSW_PARTS> materials_{};
    QComboBox* folders_ = nullptr;
    QComboBox* profile_ = nullptr;
    QListWidget* soil_ = nullptr;
    QListWidget* fields_ = nullptr;
    QListWidget* posts_ = nullptr;
    std::array<QPushButton*, 4> buttons_{};  // 1600, 1601, 1602, 1603
};

}  // namespace rumo
