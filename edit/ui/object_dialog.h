// The object dialog " Objektdialog": the work dialog with one page per input chapter in a tab
// control (1073). Only the current tab's page exists; a tab change destroys it and makes the new
// one, which fills itself from the store. The last chosen tab is kept for the program's run, the
// position in the work-dialog slot of the placement settings; picks and re-reads of the view go to
// the current page, F1 opens its help topic.
#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "edit/edit_services.h"
#include "frame/toolbox/work_dialog.h"

class QTabWidget;

namespace rumo {

// A page of the object dialog: what reaches it from the view.
class ObjectPageWidget : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    virtual void on_pick(int /*number*/, int /*kind*/, int /*modifier*/) {}
    virtual void on_reread() {}
};

class ObjectDialog final : public ModelessDialog {
    Q_OBJECT
  public:
    static constexpr int TAB_COUNT = 8;

    ObjectDialog(QWidget* parent, int placement_x, std::unique_ptr<EditServices> services);
    ~ObjectDialog() override;

    void on_pick(int number, int kind, int modifier) override;
    void on_refresh() override;
    void on_reread() override;

    int current_tab() const { return page_index_; }
    ObjectPageWidget* current_page() const { return page_; }
    // How many pages were made since the dialog opened (a click on the current tab makes none).
    int pages_made() const { return pages_made_; }

    // The tab chosen last in this program run (0 at its start).
    static int last_tab();
    static void set_last_tab(int tab);
    // The help topic of a tab ("/dlg_knot.htm"), nullptr for an invalid index.
    static const char* help_topic(int tab);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The position is kept by the base; the view repaints what the dialog uncovered.
    void moveEvent(QMoveEvent* event) override;

  private:
    void tab_changed();

    std::unique_ptr<EditServices> services_;
    QTabWidget* tabs_ = nullptr;
    QPointer<ObjectPageWidget> page_;
    int page_index_ = -1;
    int pages_made_ = 0;
};

}  // namespace rumo
