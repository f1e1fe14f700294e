// The toolbox pages that copy, move and rotate the current group: "Versch.+kopieren",
// "Drehen+kopieren", "Verschieben" and "Drehen". One widget serves all four; which controls it has
// follows the page (vector or centre, angle and axis, counts, group mode or kind of move). Values,
// checks, picks, the preview and the operation are the presenter's (edit/copy_pages.h).
//
// While the page is open the camera's model radius is enlarged so that the preview fits; the
// radius of the opening is put back when the page goes, and a new fit after OK becomes it.
#pragma once

#include <QPointer>

#include "edit/copy_pages.h"
#include "edit/ui/toolbox_page.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace rumo {

class CopyPageWidget final : public ToolboxPage {
    Q_OBJECT
  public:
    // `page` is one of PAGE_SHIFT_COPY, PAGE_ROTATE_COPY, PAGE_SHIFT, PAGE_ROTATE.
    CopyPageWidget(QWidget* parent, EditServices& services, int page);
    ~CopyPageWidget() override;

  protected:
    void pick(int number, int kind, int modifier) override;
    void reread() override;

  private:
    static constexpr int FIELDS = 6;  // 1401..1406

    QLineEdit* make_field(int control);
    void field_done(int control);
    void show_state();
    void ok();

    CopyPage page_;
    QLineEdit* fields_[FIELDS] = {};
    QCheckBox* loads_ = nullptr;
    QComboBox* axis_ = nullptr;
    QButtonGroup* radios_ = nullptr;
    QPushButton* ok_ = nullptr;
    double saved_radius_ = 0;
    bool updating_ = false;
    bool refusing_ = false;
};

}  // namespace rumo
