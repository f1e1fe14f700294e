// The toolbox pages that change single objects: "Stab ändern" renumbers or reverses a member,
// "Knoten ändern" merges close nodes or scales the current group. Their rules live in the
// presenters edit/member_change_page.h and edit/node_change_page.h; these widgets only show what
// those compute and forward input.
#pragma once

#include "edit/member_change_page.h"
#include "edit/node_change_page.h"
#include "edit/ui/toolbox_page.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace rumo {

class MemberChangeWidget final : public ToolboxPage {
    Q_OBJECT
  public:
    MemberChangeWidget(QWidget* parent, EditServices& services);
    ~MemberChangeWidget() override;

  protected:
    void pick(int number, int kind, int modifier) override;
    void reread() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_state();
    void commit_number();

    MemberChangePage page_;
    QListWidget* list_ = nullptr;
    QLineEdit* number_ = nullptr;
    QPushButton* swap_ = nullptr;
    bool updating_ = false;
    bool refusing_ = false;
};

class NodeChangeWidget final : public ToolboxPage {
    Q_OBJECT
  public:
    NodeChangeWidget(QWidget* parent, EditServices& services);
    ~NodeChangeWidget() override;

  protected:
    void pick(int number, int kind, int modifier) override;
    void reread() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_state();
    void commit(int control);
    void mark_nodes();

    NodeChangePage page_;
    QRadioButton* radios_[3] = {};
    QLineEdit* fields_[3] = {};
    QLabel* groups_[2] = {};
    QPushButton* define_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool updating_ = false;
    bool refusing_ = false;
};

}  // namespace rumo
