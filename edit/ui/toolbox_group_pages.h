// The toolbox pages that remove objects: "Teilbereiche Löschen" deletes the current group and what
// it leaves unused, "System bereinigen" removes dangling and unused objects by check box and can
// set the hinge position of every coupling. Their rules live in edit/toolbox_pages.h.
#pragma once

#include "edit/ui/toolbox_page.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace rumo {

class DeletePage final : public ToolboxPage {
    Q_OBJECT
  public:
    DeletePage(QWidget* parent, EditServices& services);

  protected:
    void reread() override;

  private:
    void ok();

    QCheckBox* full_ = nullptr;
};

class CleanupPage final : public ToolboxPage {
    Q_OBJECT
  public:
    CleanupPage(QWidget* parent, EditServices& services);

  protected:
    void reread() override;

  private:
    void show_values();
    void ok();

    static constexpr int BOXES = 10;  // bits 0..8 and 13
    QCheckBox* boxes_[BOXES] = {};
    QLineEdit* a_over_l_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace rumo
