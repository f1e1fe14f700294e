// The support and hinge type page's widget ("Lager + Gelenke", dlg_obj_gele): a row of controls
// per degree of freedom, named by their ids, bound to GelePage, which decides everything.
#pragma once

#include <array>
#include <memory>

#include "edit/gele_page.h"
#include "edit/ui/page_parts.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace rumo {

class GelePageWidget final : public PickPageWidget {
    Q_OBJECT
  public:
    GelePageWidget(QWidget* parent, EditServices& services);
    ~GelePageWidget() override;

    void on_pick(int number, int kind, int modifier) override;
    void on_reread() override;

    GelePage& page() { return page_; }

  protected:
    ObjectPage& object_page() override { return page_; }
    bool insert_new() override { return page_.insert(); }
    Entry accept_new_number(std::string_view text) override { return page_.accept_number(text); }
    void show_state() override;

  private:
    struct Row {
        QLabel* label = nullptr;
        QCheckBox* plus = nullptr;
        QCheckBox* minus = nullptr;
        std::array<QRadioButton*, 3> holding{};  // frei, starr, C=
        QLineEdit* spring = nullptr;
    };

    GelePage page_;
    std::unique_ptr<ModeButtons> modes_;
    std::array<Row, 6> rows_;
};

}  // namespace rumo
