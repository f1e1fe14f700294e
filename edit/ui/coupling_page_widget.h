// The coupling page's widget ("Kopplungen", dlg_obj_kopp): the controls of the page named by their
// ids, bound to CouplingPage, which decides everything.
#pragma once

#include <array>
#include <memory>

#include "edit/coupling_page.h"
#include "edit/ui/page_parts.h"

// Declares a page widget whose controls are plain pointers to Qt children, while page_, held by
// value, carries the data they show. The protected overrides give the base class its way to that
// page: as an ObjectPage, for inserting, for a new number and for redrawing.
class QComboBox;
class QLabel;
class QLineEdit;

namespace rumo {

class CouplingPageWidget final : public PickPageWidget {
    Q_OBJECT
  public:
    CouplingPageWidget(QWidget* parent, EditServices& services);
    ~CouplingPageWidget() override;

    void on_pick(int number, int kind, int modifier) override;
    void on_reread() override;

    CouplingPage& page() { return page_; }

  protected:
    ObjectPage& object_page() override { return page_; }
    bool insert_new() override { return page_.insert_new(); }
    Entry accept_new_number(std::string_view text) override {
        return page_.accept_new_number(text);
    }
    void show_state() override;

  private:
    CouplingPage page_;
    // Null until the constructor has its grid; show_state() uses it unchecked.
    std::unique_ptr<ModeButtons> modes_;
    QLineEdit* name_ = nullptr;
    std::array<QLineEdit*, 2> node_{};
    QComboBox* kosy_ = nullptr;
    QComboBox* hinge_ = nullptr;
    QComboBox* reference_ = nullptr;
    QLineEdit* distance_ = nullptr;
    QLabel* length_ = nullptr;
    QLabel* length_unit_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* unit_ = nullptr;
    QLabel* hint_ = nullptr;
    // Index 0 and 1 belong to the nodes, 2 to kosy_, 3 to hinge_.
    std::array<QLabel*, 4> warning_{};
};

}  // namespace rumo
