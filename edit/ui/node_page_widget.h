// The node page's widget ("Knoten", dlg_obj_knot): the controls of the page named by their ids,
// bound to NodePage, which decides everything; the widget forwards input and shows its state.
#pragma once

#include <array>

#include "edit/node_page.h"
#include "edit/ui/object_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace rumo {

class NodePageWidget final : public ObjectPageWidget {
    Q_OBJECT
  public:
    NodePageWidget(QWidget* parent, EditServices& services);
    ~NodePageWidget() override;

    void on_pick(int number, int kind, int modifier) override;
    void on_reread() override;

    NodePage& page() { return page_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_state();
    void start_insert();
    void accept_number();
    void remove();
    void coordinate_done(int axis);
    // Shows a refused entry and gives the field the focus back.
    void refuse(QLineEdit* field, const Entry& entry);

    NodePage page_;
    bool updating_ = false;
    bool refusing_ = false;  // a refusal box is open
    QListWidget* list_ = nullptr;
    QLineEdit* number_ = nullptr;
    QPushButton* insert_ = nullptr;
    QPushButton* delete_ = nullptr;
    std::array<QLineEdit*, 3> coord_{};
    QComboBox* kosy_ = nullptr;
    QComboBox* support_ = nullptr;
    QLabel* kosy_warning_ = nullptr;
    QLabel* support_warning_ = nullptr;
};

}  // namespace rumo
