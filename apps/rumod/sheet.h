// rumod's property sheet: one modal dialog with a tab per input chapter in the order of the
// program, OK and Cancel. Each tab holds a page of the table page base (tables/ui/tabs_page.h),
// made on its first showing; the sheet's page life is tables/page_cycle.h.
//
// The sheet opens wide enough for its whole tab strip and its first page, and widens (never
// beyond the screen) when a page made later needs more room for its grid and controls.
//
// OK saves the pages into the store and writes the position; Cancel asks "Änderungen sichern?"
// and does the same on Yes. When the position cannot be written the sheet stays open, so that the
// user can try again (or give up with Cancel and No); save_failed() then tells the program to end
// with a code that rumo reports.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

#include "tables/page_cycle.h"

class QDialogButtonBox;
class QTabWidget;

namespace rumo {

namespace tables {
class TabsPage;
}

class TableSheet final : public QDialog {
    Q_OBJECT
  public:
    using PageFactory = std::function<tables::TabsPage*(int page)>;
    // `write` writes the store into the position's files and returns true when they were written.
    // `pages` makes the page of each tab (nullptr: a page that says it is not there yet).
    explicit TableSheet(std::function<bool()> write, PageFactory pages = {},
                        QWidget* parent = nullptr);
    ~TableSheet() override;

    QTabWidget* tabs() const { return tabs_; }
    tables::TabsPage* page(int index) const;
    tables::PageCycle& cycle() { return cycle_; }
    bool save_failed() const { return save_failed_; }

    // The active page's help topic (F1); nothing outside the eight pages.
    void help();

  public Q_SLOTS:
    void accept() override;
    void reject() override;

  private:
    void page_changed(int index);
    // Grows the sheet to what its tabs and made pages ask for, within the screen.
    void fit_pages();
    // Pages into the store, then the position's files; false keeps the sheet open.
    bool save_all();

    std::function<bool()> write_;
    QTabWidget* tabs_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    std::vector<tables::TabsPage*> pages_;
    tables::PageCycle cycle_;
    bool switching_ = false;
    bool save_failed_ = false;
};

// The sheet's translated texts (group "Brix Eingabe", module "rumo_dlg_tab").
QString table_text(const char* german);

}  // namespace rumo
