// The toolbox " Toolbox": the work dialog for operations on many objects at once. Ten tabs in a
// fixed order (see ToolboxTab in edit/toolbox_pages.h); only the chosen tab's page exists, a tab
// change destroys it and makes the next one. The chosen tab is remembered for the program's run,
// the position kept in the work-dialog slot of the placement settings; picks and re-reads of the
// view go to the page, F1 opens its help topic.
//
// Pages are plugged in per tab with toolbox_set_page_factory; a tab without a factory shows a page
// that says it is not in this version yet. The program's own pages are the defaults.
#pragma once

#include <functional>
#include <memory>

#include "edit/edit_services.h"
#include "edit/toolbox_pages.h"
#include "edit/ui/toolbox_page.h"
#include "frame/toolbox/work_dialog.h"

class QTabBar;

namespace rumo {

// Makes the page of a tab as a child of `parent`; `services` outlive the page.
using ToolboxPageFactory = std::function<ToolboxPage*(QWidget* parent, EditServices& services)>;
// Sets (or with an empty factory removes) the page of `tab` 0..9; other indexes are ignored.
void toolbox_set_page_factory(int tab, ToolboxPageFactory factory);

// What "Gruppe definieren" does, set by the main window: open the display parameters on their
// groups tab beside `toolbox`. Unset, the button does nothing.
void toolbox_set_group_opener(std::function<void(QWidget* toolbox)> opener);
void toolbox_open_group_dialog(QWidget* toolbox);

class Toolbox final : public ModelessDialog {
    Q_OBJECT
  public:
    // `param` 0..9 opens that tab and remembers it; -1 opens the remembered tab.
    Toolbox(QWidget* parent, int placement_x, std::unique_ptr<EditServices> services, int param);
    ~Toolbox() override;

    void on_pick(int number, int kind, int modifier) override;
    void on_refresh() override;
    void on_reread() override;

    int current_tab() const { return page_index_; }
    ToolboxPage* current_page() const { return page_; }
    // Chooses `tab` as a click on it does.
    void choose_tab(int tab);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    void tab_changed(int tab);

    std::unique_ptr<EditServices> services_;
    QTabBar* tabs_ = nullptr;
    QPointer<ToolboxPage> page_;
    int page_index_ = -1;
};

}  // namespace rumo
