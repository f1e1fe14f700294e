// The work dialog " Stahlbauanschlüsse mt KV-PLOX": a tab frame whose page is made anew at every
// tab change: four candidate pages (column bases, hinged beam connections, splices, frame
// corners), the positions page, the check page when results exist, and the tolerance angles.
// Control ids are the widgets' object names. The pages' rules live in handover/steel_conn_pages.h.
#pragma once

#include <QPointer>

#include <vector>

#include "frame/toolbox/work_dialog.h"
#include "handover/steel_conn_pages.h"

class QTabBar;
class QVBoxLayout;

namespace rumo {

class SteelConnDialog final : public ModelessDialog {
  public:
    SteelConnDialog(QWidget* parent, int placement_x);
    ~SteelConnDialog() override;

    QTabBar* tabs() const { return tabs_; }
    // The page shown now (object name "141" to "147").
    QWidget* page() const { return page_; }
    // The tabs' page kinds in tab order.
    const std::vector<SteelConnTab>& tab_list() const { return tab_list_; }
    // The member ends the dialog highlights in the view now, with their colours.
    const std::vector<SteelConnHighlight>& highlights() const { return highlights_; }

    void on_pick(int number, int kind, int modifier) override;

  protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void show_tab(int tab);
    void highlight(const std::vector<SteelConnHighlight>& ends);
    void finish();

    QTabBar* tabs_ = nullptr;
    QVBoxLayout* host_ = nullptr;
    QPointer<QWidget> page_;
    int shown_ = -1;
    bool finished_ = false;
    std::vector<SteelConnTab> tab_list_;
    std::vector<SteelConnHighlight> highlights_;
};

}  // namespace rumo
