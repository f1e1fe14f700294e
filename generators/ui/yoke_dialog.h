// Dialog 177: the railway-yoke generation. The user chooses a catalogue type and length, the
// steel, the bearings, the factor rule with its snow and wind choices, and edits the list of single
// loads; OK generates through the yoke generators and then writes the parameter file beside the
// position. The parameters and loads live for the program run, and every opening reads the
// position's parameter file again.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

#include "generators/gen_framework.h"
#include "generators/yoke_catalogue.h"
#include "generators/yoke_params.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace rumo {

// The dialog's blocks for the program run.
YokeParams& yoke_params();
YokeLoadList& yoke_loads();

// Runs dialog 177 modally; returns 1 (replaced), 2 (added) or 0 (cancelled).
int dlg_yoke(QWidget* owner);

class YokeDialog final : public QDialog {
  public:
    // `services` stands in for the program's (tests); nullptr uses the program's own.
    explicit YokeDialog(QWidget* owner, GenServices* services = nullptr);
    ~YokeDialog() override;

    // After a type change (mode 1: lengths, line loads, pictures) or a change of the rule
    // inputs (mode 3): factors and line loads recomputed and shown.
    void read_catalogue(int mode);
    // Mode 0/1 rebuild the list and select the entry, 2 only shows the entry, 3 rewrites the
    // selected line.
    void show_loads(int mode);

    const YokeCatalogue& catalogue() const { return catalogue_; }

  private:
    QLineEdit* number(int id, int decimals, double min, double max, double* value,
                      std::function<void()> changed = {});
    void show_rule();
    void list_command(void (*op)(YokeLoadList&));
    void store_current();
    void take_choices();
    bool loads_fit_the_yoke();
    void write_report(int close_flag);
    void ok();

    GenServices* services_;
    std::unique_ptr<GenServices> own_services_;
    YokeParams p_;
    YokeLoadList list_;
    YokeCatalogue catalogue_;
    YokeLineLoads line_loads_;
    int code_ = 0;
    // Doubles for the int fields and the selected load while they are edited.
    double ex_left_ = 0, ex_right_ = 0;
    double load_ex_ = 0, load_ez_ = 0, load_fx_ = 0, load_fy_ = 0, load_fz_ = 0;
    bool filling_ = false;

    QComboBox* types_ = nullptr;
    QComboBox* lengths_ = nullptr;
    QComboBox* steels_ = nullptr;
    QComboBox* cases_ = nullptr;
    QListWidget* list_box_ = nullptr;
    QRadioButton* modes_[4] = {};
    QRadioButton* snow_[2] = {};
    QRadioButton* wind_[3] = {};
    QRadioButton* points_[4] = {};
    QCheckBox* extra_ = nullptr;
};

}  // namespace rumo
