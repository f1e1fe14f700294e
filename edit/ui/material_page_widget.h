// The material page's widget ("Materialien", dlg_obj_mate): the controls named by their ids,
// bound to MaterialPage, which decides everything.
#pragma once

#include <array>
#include <memory>

#include "edit/material_page.h"
#include "edit/ui/page_parts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rumo {

class MaterialPageWidget final : public PickPageWidget {
    Q_OBJECT
  public:
    MaterialPageWidget(QWidget* parent, EditServices& services);
    ~MaterialPageWidget() override;

    void on_pick(int number, int kind, int modifier) override;
    void on_reread() override;

    MaterialPage& page() { return page_; }
    // The editor is started through `launcher` (tests put a stub in); null restores the default.
    void set_launcher(ProgramLauncher* launcher) { launcher_ = launcher; }

  protected:
    ObjectPage& object_page() override { return page_; }
    bool insert_new() override { return page_.insert(); }
    Entry accept_new_number(std::string_view text) override { return page_.accept_number(text); }
    void show_state() override;

  private:
    void run_editor();

    MaterialPage page_;
    ProgramLauncher* launcher_ = nullptr;
    std::unique_ptr<ModeButtons> modes_;
    QComboBox* kinds_ = nullptr;
    QRadioButton* database_ = nullptr;
    QRadioButton* entered_ = nullptr;
    QComboBox* names_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* rebars_ = nullptr;
    QLineEdit* rebar_name_ = nullptr;
    QLabel* rebar_label_ = nullptr;
    QComboBox* service_class_ = nullptr;
    QLabel* product_ = nullptr;
    std::array<QLabel*, 3> test_texts_{};
    QPushButton* editor_ = nullptr;
    std::array<QLineEdit*, 5> basic_{};
    std::array<QLabel*, MATERIAL_VALUE_COUNT> labels_{};
    std::array<QLineEdit*, MATERIAL_VALUE_COUNT> values_{};
    std::array<QLabel*, MATERIAL_VALUE_COUNT> units_{};
};

}  // namespace rumo
