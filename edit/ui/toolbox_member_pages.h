// The toolbox pages that work on single members: "Stab teilen,anfügen" divides a member or extends
// it, "Stab verschneiden" joins a member to the members that cross it or pass near it. Both are
// thin widgets over DividePage and IntersectPage, which hold the values for the program's run and
// decide what the controls show.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "edit/divide_page.h"
#include "edit/intersect_page.h"
#include "edit/ui/toolbox_page.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace rumo {

// A page whose numeric fields are taken on Return and when they lose the focus; a refused text
// is reported with the services' message and the field keeps the focus.
class MemberToolboxPage : public ToolboxPage {
    Q_OBJECT
  public:
    using ToolboxPage::ToolboxPage;

  protected:
    using Enter = std::function<Entry(const std::string&)>;
    void watch(QLineEdit* field, Enter enter);
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void show_state() = 0;

    bool updating_ = false;

  private:
    void take(QLineEdit* field);

    std::vector<std::pair<QLineEdit*, Enter>> fields_;
    bool refusing_ = false;
};

class DividePageWidget final : public MemberToolboxPage {
    Q_OBJECT
  public:
    DividePageWidget(QWidget* parent, EditServices& services);
    ~DividePageWidget() override;

  protected:
    void pick(int number, int kind, int modifier) override;
    void reread() override;
    void show_state() override;

  private:
    DividePage page_;
    QListWidget* members_ = nullptr;
    QComboBox* reference_ = nullptr;
    QLabel* reference_length_ = nullptr;
    QLabel* units_[4] = {};
    QLabel* position_labels_[3] = {};
    QButtonGroup* modes_ = nullptr;
    QLineEdit* position_ = nullptr;
    QLineEdit* extension_start_ = nullptr;
    QLineEdit* extension_end_ = nullptr;
    QLineEdit* parts_ = nullptr;
    QPushButton* ok_ = nullptr;
};

class IntersectPageWidget final : public MemberToolboxPage {
    Q_OBJECT
  public:
    IntersectPageWidget(QWidget* parent, EditServices& services);
    ~IntersectPageWidget() override;

  protected:
    void pick(int number, int kind, int modifier) override;
    void reread() override;
    void show_state() override;

  private:
    IntersectPage page_;
    QListWidget* members_ = nullptr;
    QListWidget* candidates_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QLineEdit* tolerance_ = nullptr;
    QLineEdit* distance_ = nullptr;
    QCheckBox* coupling_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace rumo
