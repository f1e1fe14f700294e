// The page "Nichtlineare Berechnung" of the calculation dialog: the collectives of the
// second-order calculation with their status lines and factors, their creation one by one or
// through the collective generation, the iteration settings and the run button. While the page
// exists it receives the worker's report of each finished collective and redraws that one line
// while the worker waits. Controls carry their ids as object names ("c1610").
#pragma once

#include <QWidget>
#include <vector>

#include "store/messages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace rumo {

class NonlinearCalcPage final : public QWidget, public NotifySink {
    Q_OBJECT
  public:
    explicit NonlinearCalcPage(QWidget* parent);
    ~NonlinearCalcPage() override;

    // Mode 0 refills the collectives (selecting the entry `selection` when it is 0 or more, else
    // keeping the top entry) and goes on as mode 1, which refills the load cases; mode 3 replaces
    // the line of the collective at 1-based position `selection` only. Returns the selected
    // collective when exactly one is selected, else 0.
    int update_page(int mode, int selection = -1);

    // From the worker: MSG_COLLECTIVE_DONE is handed to the page's thread and the worker waits
    // until its line is drawn.
    void notify(unsigned message, std::intptr_t wparam, std::intptr_t lparam) override;

    // The free collective number was typed: search from it and show the result.
    void free_number_typed();

  Q_SIGNALS:
    // A finished collective's line was replaced (position in the collectives' order, from 1).
    void collective_shown(int position);

  private:
    std::vector<int> selected_collectives() const;
    std::vector<int> selected_cases() const;
    void show_free_number();
    void enable_controls();
    void generate();
    void insert();
    void remove();
    void run_clicked();
    void lock(bool locked);

    QComboBox* theory_ = nullptr;         // 2300
    QComboBox* search_ = nullptr;         // 2301
    QCheckBox* gamma_m_ = nullptr;        // 1200
    QLineEdit* max_iter_ = nullptr;       // 1400
    QLineEdit* delta_ = nullptr;          // 1401
    QTreeWidget* collectives_ = nullptr;  // 1620
    QTreeWidget* cases_ = nullptr;        // 1621
    QLabel* case_heading_ = nullptr;      // 2501
    QPushButton* generate_ = nullptr;     // 1604
    QPushButton* insert_ = nullptr;       // 1605
    QPushButton* delete_ = nullptr;       // 1606
    QPushButton* select_all_ = nullptr;   // 1607
    QLineEdit* free_ = nullptr;           // 1411
    QPushButton* own_off_ = nullptr;      // 1600
    QPushButton* own_set_ = nullptr;      // 1601
    QLineEdit* own_factor_ = nullptr;     // 1410
    QPushButton* case_off_ = nullptr;     // 1602
    QPushButton* case_set_ = nullptr;     // 1603
    QLineEdit* case_factor_ = nullptr;    // 1420
    QPushButton* letter_set_ = nullptr;   // 1612
    QComboBox* letter_ = nullptr;         // 2302
    QPushButton* run_ = nullptr;          // 1610
    QLabel* status_ = nullptr;            // 2510
    QLabel* time_ = nullptr;              // 2511
    int converged_ = 0;
};

// The page as the calculation dialog's factory makes it.
QWidget* nonlinear_page_create(QWidget* parent);

}  // namespace rumo
