// The page "Lineare Berechnung" of the calculation dialog: the calculation switches, the
// superposition rule with the action, load group, category and duration class of each load case,
// the model statistics, and the run button. Controls carry their ids as object names ("c1610").
#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace rumo {

class LbSession;

class LinearCalcPage final : public QWidget {
    Q_OBJECT
  public:
    explicit LinearCalcPage(QWidget* parent);
    ~LinearCalcPage() override;

    // Refreshes modes 0..4 (0 falls through 1 and 2, 1 through 2).
    void update_page(int mode);

  private:
    void code_chosen(int index);
    void case_selected();
    void assign();
    void run_clicked();
    void lock(bool locked);
    int width_of(std::string_view text) const;

    std::unique_ptr<LbSession> session_;
    QComboBox* code_ = nullptr;       // 2303
    QCheckBox* ginf_ = nullptr;       // 1201
    QCheckBox* gsup_ = nullptr;       // 1202
    QLabel* height_label_ = nullptr;  // 2520
    QLineEdit* height_ = nullptr;     // 1420
    QLabel* height_unit_ = nullptr;   // 2521
    QComboBox* action_ = nullptr;     // 2300
    QComboBox* group_ = nullptr;      // 2301
    QComboBox* category_ = nullptr;   // 2302
    QComboBox* kled_ = nullptr;       // 2304
    QPushButton* assign_ = nullptr;   // 1601
    QTreeWidget* cases_ = nullptr;    // 1620
    QTreeWidget* stats_ = nullptr;    // 1621
    QCheckBox* shear_ = nullptr;      // 1200
    QPushButton* run_ = nullptr;      // 1610
    QLabel* status_ = nullptr;        // 2510
    QLabel* time_ = nullptr;          // 2511
    bool locked_ = false;
};

}  // namespace rumo
