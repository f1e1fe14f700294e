// The base of every toolbox page: a child widget of the toolbox that lives only while its tab is
// chosen. It gives pages the toolbox's shared parts, so each page looks and behaves the same:
//
//  - ok_button(): "OK (undo)" (object name "1") with the undo bitmap 484 and tool tip 40027;
//  - status_line(verb): the static 2510 with " %s %.3i %s" of the current group and the verb,
//    refreshed by refresh_status_line() (the base does that on a re-read and on a pick of kind 0);
//  - group_button(): "Gruppe definieren" (1010), which opens the display parameters on their
//    groups tab beside the toolbox;
//  - show_preview(): the page's preview in the view's preview list; the list is deleted and the
//    view repainted when the page goes.
//
// A page overrides pick() and reread() for the messages of the view; the container calls
// on_pick() and on_reread(), which refresh the status line first. Every change is preceded by
// services().push_undo(). Engines report their progress themselves through status_out
// (STATUS_TEXT with the text, STATUS_PROGRESS with i of n); pages write no status-bar text.
#pragma once

#include <QPointer>
#include <QWidget>

#include "edit/edit_services.h"
#include "edit/toolbox_preview.h"

class QIcon;
class QLabel;
class QPushButton;

namespace rumo {

class ToolboxPage : public QWidget {
    Q_OBJECT
  public:
    ToolboxPage(QWidget* parent, EditServices& services);
    ~ToolboxPage() override;

    // From the container: a pick of the view (kind 4 node, 5 coupling, 6 member; kind 0 after a
    // change of groups; modifier 1 Ctrl) and a re-read after an undo restore.
    void on_pick(int number, int kind, int modifier);
    void on_reread();

  protected:
    virtual void pick(int /*number*/, int /*kind*/, int /*modifier*/) {}
    // Fill the page again from the store and the page's values, as when it was made.
    virtual void reread() {}

    EditServices& services() { return services_; }

    QPushButton* ok_button();
    QLabel* status_line(const char* verb);
    void refresh_status_line();
    QPushButton* group_button();

    void show_preview(const ToolboxPreview& preview);
    void clear_preview();

  private:
    EditServices& services_;
    QPointer<QLabel> status_;
    const char* verb_ = nullptr;
    bool preview_shown_ = false;
};

// The undo bitmap (484) of the OK buttons, drawn by the program.
QIcon toolbox_undo_icon();

}  // namespace rumo
