// The coordinate-system page's widget ("Ko.-systeme", dlg_obj_kosy): the controls of the page
// named by their ids, bound to KosyPage, which decides everything.
#pragma once

#include <array>
#include <memory>

#include "edit/kosy_page.h"
#include "edit/ui/page_parts.h"

class QLineEdit;

namespace rumo {

class KosyPageWidget final : public PickPageWidget {
    Q_OBJECT
  public:
    KosyPageWidget(QWidget* parent, EditServices& services);
    ~KosyPageWidget() override;

    void on_pick(int number, int kind, int modifier) override;
    void on_reread() override;

    KosyPage& page() { return page_; }

  protected:
    ObjectPage& object_page() override { return page_; }
    bool insert_new() override { return page_.insert(); }
    Entry accept_new_number(std::string_view text) override { return page_.accept_number(text); }
    void show_state() override;

  private:
    KosyPage page_;
    std::unique_ptr<ModeButtons> modes_;
    std::array<QLineEdit*, 3> angle_{};  // left to right: phi.z, phi.y', phi.x''
};

}  // namespace rumo
