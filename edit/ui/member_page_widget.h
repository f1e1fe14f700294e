// The member page's widget ("Stäbe", dlg_obj_stab): the controls of the page named by their ids,
// bound to MemberPage, which decides everything.
#pragma once

#include <array>
#include <memory>

#include "edit/member_page.h"
#include "edit/ui/page_parts.h"

// Declares the widget that joins a MemberPage to the shared list and number entry of
// PickPageWidget. Requests from the base class arrive through the overrides and are passed to
// page_, and show_state() paints the result. The control pointers are not owning: the controls
// belong to their Qt parent.
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace rumo {

class MemberPageWidget final : public PickPageWidget {
    Q_OBJECT
  public:
    MemberPageWidget(QWidget* parent, EditServices& services);
    ~MemberPageWidget() override;

    void on_pick(int number, int kind, int modifier) override;
    void on_reread() override;

    MemberPage& page() { return page_; }

  protected:
    ObjectPage& object_page() override { return page_; }
    bool insert_new() override { return page_.insert_new(); }
    Entry accept_new_number(std::string_view text) override {
        return page_.accept_new_number(text);
    }
    void show_state() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    MemberPage page_;
    // Declared after page_ and therefore destroyed before it, as its callback uses page_.
    std::unique_ptr<ModeButtons> modes_;
    QLineEdit* name_ = nullptr;
    std::array<QLineEdit*, 2> node_{};
    // Index 0 is the member's start, 1 its end, as in node_.
    std::array<QComboBox*, 2> hinge_{};
    QComboBox* reference_ = nullptr;
    QLabel* length_ = nullptr;
    QLabel* unit_ = nullptr;
    QListWidget* segments_ = nullptr;
    QComboBox* section_ = nullptr;
    QLineEdit* segment_length_ = nullptr;
    QPushButton* segment_insert_ = nullptr;
    QPushButton* segment_delete_ = nullptr;
    QLineEdit* rotation_ = nullptr;
    QLabel* inclination_ = nullptr;
    QLabel* plan_angle_ = nullptr;
    // Entries 0 and 1 go with node_, 2 and 3 with hinge_.
    std::array<QLabel*, 4> warning_{};
};

}  // namespace rumo
