// The work dialog " Stahlbauanschlüsse mit Idea-Connect" with its one tab "Knotenauswahl": a
// node, the member ends meeting there with their sections and materials (highlighted in the
// view), a result set and "Erstellen", which writes the exchange file "~conn.xml" beside the
// position. Control ids are the widgets' object names; the rules live in handover/idea_conn.h.
#pragma once

#include <QPointer>

#include "frame/toolbox/work_dialog.h"
#include "handover/idea_conn.h"

class QTabBar;
class QVBoxLayout;

namespace rumo {

class IdeaConnDialog final : public ModelessDialog {
  public:
    IdeaConnDialog(QWidget* parent, int placement_x);
    ~IdeaConnDialog() override;

    QTabBar* tabs() const { return tabs_; }
    QWidget* page() const { return page_; }
    // What the page highlights in the view now.
    const IdeaConnMembers& members() const;

    void on_pick(int number, int kind, int modifier) override;

  protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void show_tab(int tab);

    QTabBar* tabs_ = nullptr;
    QVBoxLayout* host_ = nullptr;
    QPointer<QWidget> page_;
    int shown_ = -1;
};

// The tab shown last, for the program run.
extern int g_idea_conn_tab;

}  // namespace rumo
