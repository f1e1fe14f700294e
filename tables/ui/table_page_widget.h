// The window of a table page: the grid of its controller (tables/table_page.h) beside a column of
// the page's own controls. The controller holds every rule; this shows its grid, loads and saves
// it for the sheet, reports changes, keeps the "wählen" button enabled only where a selector has
// something to offer, and opens the selector of the current reference column.
//
// A page derives from it, adds its buttons and texts in add_controls and names the selector of
// each reference column in selector_for (tables/ui/kosy_table_page.h is the smallest one).
#pragma once

#include <QPointer>
#include <QPushButton>

#include <memory>
#include <optional>

#include "tables/page_dialogs.h"
#include "tables/table_page.h"
#include "tables/ui/tabs_page.h"

class QBoxLayout;
class QVBoxLayout;

namespace rumo::tables {

class GridWidget;

class TablePageWidget : public TabsPage {
    Q_OBJECT
  public:
    TablePageWidget(std::unique_ptr<TablePage> controller, int grid_id, QWidget* parent = nullptr);
    ~TablePageWidget() override;

    TablePage& controller() { return *controller_; }
    GridWidget* grid_widget() const { return grid_; }
    QPushButton* select_button() const { return select_; }

    // The chapter into the grid, the grid focused on its first cell.
    void load() override;
    bool save() override;

    // "wählen": the selector of the current reference column with its cell as the preset; the
    // chosen number goes into the cell. The current cell stays where it was.
    virtual void select();

  protected:
    void init_controls() override;
    // The page's controls beside the grid.
    virtual void add_controls(QVBoxLayout* /*side*/) {}
    // The selector of a reference column; none for other columns.
    virtual std::optional<SelectorForm> selector_for(int /*col*/, int /*preset*/) {
        return std::nullopt;
    }
    QPushButton* add_button(QBoxLayout* layout, int id, const char* german);
    // Makes `button` the page's "wählen" button.
    void use_select_button(QPushButton* button);
    // Runs a generator dialog; the values when the user pressed OK.
    std::optional<GeneratorValues> ask_generator(const GeneratorForm& setup);

    // "wählen" enabled where the controller offers a selector.
    void update_select_button();
    // From the page's own controls back into the grid: focus on the first cell of the row below
    // the current one (the last row stays).
    void leave_to_grid();

  private:
    std::unique_ptr<TablePage> controller_;
    int grid_id_ = 0;
    GridWidget* grid_ = nullptr;
    QPointer<QPushButton> select_;
};

}  // namespace rumo::tables
