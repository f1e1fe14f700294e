// The load page's widget ("Belastung", dlg_obj_last): the controls of the page named by their ids,
// bound to LoadPage, which decides everything; the widget forwards input and shows its state.
#pragma once

#include <array>

#include <QList>
#include <QPointer>

#include "edit/load_page.h"
#include "edit/ui/object_dialog.h"

// Declares the load page's widget together with the LoadPage it owns. Input arrives through
// signals, the event filter, on_pick() and on_reread(); the private methods pass it to page_, and
// show_state() copies the outcome into the controls. Two flags keep the widget's own changes from
// counting as input, and two guarded pointers lead to a running toolbox.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;

namespace rumo {
class ChainLoadsDialog;
class LoadToolboxDialog;
}  // namespace rumo

namespace rumo {

class LoadPageWidget final : public ObjectPageWidget {
    Q_OBJECT
  public:
    LoadPageWidget(QWidget* parent, EditServices& services);
    ~LoadPageWidget() override;

    void on_pick(int number, int kind, int modifier) override;
    void on_reread() override;

    // Lives as long as the widget. A change made through this reference is not visible until
    // show_state() runs again, for example by on_reread().
    LoadPage& page() { return page_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Runs a toolbox modally with the object dialog hidden and reads the loads anew after it.
    void run_toolbox(bool chain);
    void show_state();
    void start_insert();
    void accept_number();
    void delete_case();
    void field_done(QLineEdit* field, Entry (LoadPage::*enter)(int, std::string_view), int which);
    void refuse(QLineEdit* field, const Entry& entry);

    // Held by reference and passed on to the toolboxes, so the services must outlive the widget.
    EditServices& services_;
    LoadPage page_;
    bool updating_ = false;
    bool refusing_ = false;
    // The controls are owned by their Qt parents; these pointers are set once in the constructor
    // and not deleted here.
    QListWidget* cases_ = nullptr;
    QLineEdit* number_ = nullptr;
    QPushButton* case_insert_ = nullptr;
    QPushButton* case_delete_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* self_weight_ = nullptr;
    QLabel* weight_text_ = nullptr;
    QLabel* explanation_ = nullptr;
    QListWidget* loads_ = nullptr;
    QPushButton* load_insert_ = nullptr;
    QPushButton* load_delete_ = nullptr;
    QComboBox* types_ = nullptr;
    QLabel* target_label_ = nullptr;
    QLineEdit* target_ = nullptr;
    QComboBox* refs_ = nullptr;
    QLineEdit* ref_length_ = nullptr;
    std::array<QLabel*, 2> pos_labels_{};
    std::array<QLineEdit*, 2> pos_{};
    std::array<QLabel*, 3> units_m_{};
    QLabel* heading_ = nullptr;
    std::array<QLabel*, 3> value_labels_{};
    std::array<QLineEdit*, 3> values_{};
    std::array<QLabel*, 3> value_units_{};
    QLabel* warning_ = nullptr;
    QRadioButton* mode_show_ = nullptr;
    QRadioButton* mode_assign_ = nullptr;
    QPushButton* toolbox_ = nullptr;
    QPushButton* chain_toolbox_ = nullptr;
    QLabel* category_ = nullptr;
    QSlider* scale_ = nullptr;
    QLabel* scale_text_ = nullptr;
    QPushButton* scale_reset_ = nullptr;
    QCheckBox* equal_ = nullptr;
    QCheckBox* label_values_ = nullptr;
    QSlider* label_size_ = nullptr;
    QLabel* label_size_text_ = nullptr;
    QList<QWidget*> load_controls_;
    // Set only while run_toolbox() has the dialog open; the deletion of the dialog makes it null.
    QPointer<LoadToolboxDialog> load_toolbox_;
    QPointer<ChainLoadsDialog> chain_loads_;
};

}  // namespace rumo
