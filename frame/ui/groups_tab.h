// The groups tab "Gruppen" of the display parameters: five sub-pages that show and change group A
// and group B, and put members and couplings into group A or take them out by clicking, by a
// slab between two clip planes, by a property or by a name or number pattern. The pages only
// collect choices; the rules are the group tools' (frame/group_tools.h). Controls carry their
// ids as object names ("ctl_<id>").
#pragma once

#include <QWidget>

#include "view/scene/pick.h"

namespace rumo {

class GroupsTab final : public QWidget, public ViewClient {
    Q_OBJECT
  public:
    explicit GroupsTab(QWidget* parent = nullptr);
    ~GroupsTab() override;

    // The template number of the shown sub-page: 157 current group, 160 click, 161 planes,
    // 158 properties, 159 patterns.
    int page() const { return page_; }
    // Shows the sub-page of template `page` as the radio buttons 2404..2408 do.
    void show_page(int page);

    // Picks of the view: objects go to the shown sub-page, a refresh updates the states.
    void on_pick(int number, int kind, int modifier) override;
    void on_refresh() override;
    void on_group_changed(int code) override;

    // The buttons that change group A work only while group A is a group.
    void set_group_buttons_enabled();

  private:
    QWidget* sub_ = nullptr;
    int page_ = 0;
};

// Whether the groups tab exists (g_group_page_open).
bool groups_tab_open();

// Refills the property page's list when it is shown, keeping the chosen entry where it still
// exists; the object pages call it after materials, sections, load cases or hinge types changed.
void groups_tab_refill_properties();

}  // namespace rumo
