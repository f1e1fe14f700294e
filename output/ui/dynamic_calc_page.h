// The page "Dynamische Berechnung" of the calculation dialog: the dynamic check collective, the
// number of eigenfrequencies, the earthquake code with its spectrum preview, the directions of
// the earthquake action with their arrows in the 3D view, the participating mass required, and
// after a run the eigenfrequencies with their mass ratios. Controls carry their ids as object
// names ("c1610").
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTreeWidget;

namespace rumo {

class SpectrumPreview;

class DynamicCalcPage final : public QWidget {
    Q_OBJECT
  public:
    explicit DynamicCalcPage(QWidget* parent);
    ~DynamicCalcPage() override;

    // Runs the refresh steps of `mode` (0 runs 0, 1, 3, 2), then rebuilds the arrows and repaints
    // the view.
    void update_page(int mode);

    // A number field's accepted change (called by the field watchers).
    void field_changed(QLineEdit* field);

  private:
    void step(int mode);
    void select_mode(int mode);
    void draw_preview();
    void store_and_refresh();
    void set_factors(bool assign);
    void code_chosen(int index);
    void open_spectrum();
    void run_clicked();
    void lock(bool locked);

    QTreeWidget* cases_ = nullptr;     // 1620
    QPushButton* remove_ = nullptr;    // 1602
    QPushButton* assign_ = nullptr;    // 1603
    QLineEdit* factor_ = nullptr;      // 1420
    QLineEdit* nfreq_ = nullptr;       // 1400
    QComboBox* kled_ = nullptr;        // 2301
    QComboBox* modes_ = nullptr;       // 2300
    QLabel* ratio_[3] = {};            // 2512 .. 2514
    QTreeWidget* summary_ = nullptr;   // 1621
    QPushButton* spectrum_ = nullptr;  // 1600
    QComboBox* code_ = nullptr;        // 2302
    SpectrumPreview* preview_ = nullptr;
    QSlider* zoom_ = nullptr;          // 2578
    QLineEdit* angle_ = nullptr;       // 1401
    QCheckBox* orthogonal_ = nullptr;  // 1201
    QCheckBox* vertical_ = nullptr;    // 1202
    QLineEdit* mass_ = nullptr;        // 1403
    QLabel* reached_ = nullptr;        // 2506
    QPushButton* run_ = nullptr;       // 1610
    QLabel* status_ = nullptr;         // 2510
    QLabel* time_ = nullptr;           // 2511
    int mode_ = 0;                     // selected eigenmode, 0 none
    double period_ = 0;                // its period, 0 none
    double nfreq_value_ = 0;
    double angle_value_ = 0;
    double mass_percent_ = 0;
    bool locked_ = false;
};

// The page's factory for the calculation dialog.
QWidget* dynamic_page_create(QWidget* parent);

}  // namespace rumo
