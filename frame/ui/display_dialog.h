// The display parameters " Anzeigeparameter": a modeless dialog beside the view whose seven tabs
// set the view direction and stored views, the details, the labels, the groups, the interaction
// settings, the colours and the output. Only the chosen tab's page exists; it is created when
// the tab is chosen and destroyed (running its own closing steps) when another is chosen or the
// dialog closes. Every change writes its setting and repaints the view at once. The rules live
// in view/display_params.h; controls carry their ids as object names ("ctl_<id>").
#pragma once

#include <QPointer>

#include "frame/toolbox/work_dialog.h"

class QTabBar;
class QVBoxLayout;

namespace rumo {

class DisplayDialog final : public ModelessDialog {
    Q_OBJECT
  public:
    // `param` n > 0 opens on tab n − 1 and makes it the remembered tab; 0 opens the remembered
    // tab (the one used last in this run).
    DisplayDialog(QWidget* parent, int param);
    ~DisplayDialog() override;

    int shown_tab() const { return shown_; }
    QWidget* page() const { return page_; }
    // Chooses tab `index` as a click on it does.
    void choose_tab(int index);

    // Picks and refreshes of the view go on to the shown page.
    void on_pick(int number, int kind, int modifier) override;
    void on_refresh() override;
    void on_group_changed(int code) override;
    void on_reread() override;

  public Q_SLOTS:
    void reject() override;

  protected:
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void show_selected_tab();

    QTabBar* tabs_ = nullptr;
    QVBoxLayout* host_ = nullptr;
    QPointer<QWidget> page_;
    int shown_ = -1;
};

// The tab the dialog opens on with parameter 0 (0..6).
int display_remembered_tab();

// Opens the dialog in g_view_dlg (closing the open one first) with creation parameter `param`.
void display_open(int param);

// The help topic of tab `index` ("/view_Ansicht.htm", …), nullptr out of range.
const char* display_help_topic(int index);

}  // namespace rumo
