// The work dialog " Biegedrillknicken mit KV-QUIL": a tab frame whose page is made anew at every
// tab change: a position from the linear calculation, one from the nonlinear calculation with its
// chosen collectives, and the list of the positions beside the model. Control ids are the
// widgets' object names. The pages' rules live in handover/member_design_pages.h and
// handover/member_design_list.h.
#pragma once

#include <QPointer>

#include "frame/toolbox/work_dialog.h"

class QTabBar;
class QVBoxLayout;

namespace rumo {

class MemberDesignDialog final : public ModelessDialog {
  public:
    MemberDesignDialog(QWidget* parent, int placement_x);

    // The page shown now (object name "231", "232" or "233").
    QWidget* page() const { return page_; }
    QTabBar* tabs() const { return tabs_; }

    void on_group_changed(int code) override;

    void reject() override;

  protected:
    // F1 opens the help topic of the page shown.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void show_tab(int tab);

    QTabBar* tabs_ = nullptr;
    QVBoxLayout* host_ = nullptr;
    QPointer<QWidget> page_;
    int shown_ = -1;
};

}  // namespace rumo
