// The cross-section page's widget ("Querschnitte", dlg_obj_quer): the controls of the page named
// by their ids, bound to SectionPage, which decides everything. It owns the slot of the section
// library's modeless dialogs and of the reinforcement dialog while one is open, and forwards
// section picks to it.
#pragma once

#include <array>
#include <memory>

#include <QDialog>
#include <QPointer>
#include <QStyle>

#include "edit/section_page.h"
#include "edit/ui/page_parts.h"
#include "edit/ui/reinforcement_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rumo {

// The section toolbox " Toolbox Querschnitte" (dlg_quer_toolbox) on a section.
class SectionToolbox final : public QDialog {
    Q_OBJECT
  public:
    SectionToolbox(QWidget* parent, const QuerRecord& section, EditServices& services);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class SectionPageWidget final : public PickPageWidget,
                                public SectionDialogOwner,
                                public ReinforcementOwner {
    Q_OBJECT
  public:
    SectionPageWidget(QWidget* parent, EditServices& services);
    ~SectionPageWidget() override;

    void on_pick(int number, int kind, int modifier) override;
    void on_reread() override;
    void section_edited(int what, const SectionDialogBlock& block) override;
    void show_reinforcement_result(int) override {}

    SectionPage& page() { return page_; }
    // The open modeless library dialog or reinforcement dialog, if any.
    QWidget* sub_dialog() const;
    // Opens the reinforcement dialog on the current section (button 1803).
    void open_reinforcement();

  protected:
    ObjectPage& object_page() override { return page_; }
    bool insert_new() override { return page_.insert(); }
    Entry accept_new_number(std::string_view text) override { return page_.accept_number(text); }
    void show_state() override;

  private:
    QPushButton* tool_button(const char* id, const char* tip, QStyle::StandardPixmap icon,
                             const char* text = nullptr);

    SectionPage page_;
    EditServices& services_;
    std::unique_ptr<ModeButtons> modes_;
    QPointer<QWidget> library_dialog_;
    QPointer<QDialog> reinforcement_;
    QLabel* type_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* material_ = nullptr;
    QLabel* material_warning_ = nullptr;
    QComboBox* behaviour_ = nullptr;
    QComboBox* position_ = nullptr;
    std::array<QLineEdit*, FIELD_COUNT> value_{};
    QLineEdit* y_right_ = nullptr;
    QLineEdit* z_top_ = nullptr;
    QLineEdit* dphi_ = nullptr;
    QLabel* phi_ = nullptr;
    QLabel* values_caption_ = nullptr;
    QCheckBox* mirror_y_ = nullptr;
    QCheckBox* mirror_z_ = nullptr;
    QPushButton* toolbox_ = nullptr;
    QPushButton* choose_db_ = nullptr;
    QPushButton* pick_global_ = nullptr;
    QPushButton* pick_project_ = nullptr;
    QPushButton* program_ = nullptr;
    QPushButton* parametric_ = nullptr;
    QPushButton* to_static_ = nullptr;
    QPushButton* rotate_ = nullptr;
    QPushButton* haunch_ = nullptr;
    QPushButton* reinforcement_button_ = nullptr;
};

}  // namespace rumo
