// Pieces that the object page widgets share: translated labels, warning bitmaps,
// combos, fields and the object list with its in-place number edit, the insert and delete
// buttons and the pick-mode radio buttons, all named after their control ids.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>

#include "edit/object_page.h"
#include "edit/ui/object_dialog.h"

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace rumo {

QString page_text(std::string_view text);
QLabel* page_label(QWidget* parent, std::string_view text, const char* id = nullptr);
QLabel* page_warning(QWidget* parent, const char* id);
QLineEdit* page_field(QWidget* parent, const char* id);
QComboBox* page_combo(QWidget* parent, const char* id);
// "Gruppe definieren" (1010): opens the display parameters on their groups tab.
QPushButton* page_group_button(QWidget* parent, EditServices& services);
// The OK button (1) of an operation that can be undone, with its tool tip; Return does not
// press it, so typing a value never carries the operation out.
QPushButton* page_undo_ok(QWidget* parent, std::string_view text);
void show_combo(QComboBox* combo, const ComboState& state);
void show_field(QLineEdit* field, const FieldState& state);
// Whether the record can hold the name typed into `field` (counted in its maximal length); a
// character Windows-1252 lacks is named in a box, and the caller keeps the stored name.
bool typed_name_fits(const QLineEdit* field);

// List 1076 with edit 1883 and buttons 1885 (insert) and 1884 (delete); the owner forwards the
// list's keys and the number edit's events through `filter`.
struct ObjectListControls {
    QListWidget* list = nullptr;
    QLineEdit* number = nullptr;
    QPushButton* insert = nullptr;
    QPushButton* remove = nullptr;

    ObjectListControls(QWidget* page, QGridLayout* grid, int row, std::string_view heading,
                       std::string_view insert_tip, std::string_view delete_tip);
    // Shows the page's list and, while a number is entered, the edit over the blank line.
    void show(const ObjectPage& page, bool number_read_only);
};

// Radio buttons 2333, 2334, ... for pick modes 0, 1, ..., one per tooltip in `tips`.
struct ModeButtons {
    QButtonGroup* group = nullptr;

    ModeButtons(QWidget* page, QGridLayout* grid, int row, int column,
                const std::vector<QString>& tips, std::function<void(int)> chosen);
    // Modes 0 show, 1 transfer, 2 the ends of a new object.
    ModeButtons(QWidget* page, QGridLayout* grid, int row, int column, const QString& transfer_tip,
                std::function<void(int)> chosen);
    void show(int mode, bool enabled);
};

// The part of the object page widgets around their object list: Insert and Delete
// keys, the number edit, and numeric fields that refuse a value with a box and keep the focus.
class PickPageWidget : public ObjectPageWidget {
    Q_OBJECT
  public:
    using ObjectPageWidget::ObjectPageWidget;

  protected:
    virtual ObjectPage& object_page() = 0;
    virtual bool insert_new() = 0;
    virtual Entry accept_new_number(std::string_view text) = 0;
    virtual void show_state() = 0;

    // Builds the list controls in rows row.. of `grid` and connects them.
    void make_list(QGridLayout* grid, int row, std::string_view heading,
                   std::string_view insert_tip, std::string_view delete_tip);
    void show_list(bool number_read_only);
    // A numeric field lost the focus: `enter` takes its text; a refusal keeps the focus.
    void field_done(QLineEdit* field, const std::function<Entry(const std::string&)>& enter);
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool updating_ = false;
    bool refusing_ = false;
    std::unique_ptr<ObjectListControls> objects_;

  private:
    void accept_number();
    void refuse(QLineEdit* field, const Entry& entry);
};

}  // namespace rumo
