// The section library's dialogs with Qt widgets: the profile picker over a section database, the
// section editor of a project database entry and the editor of a section record's eight haunch
// parameters, and the SectionDialogs that shows them for TEQ_DB_ProjectDialog,
// TEQEXT_EditDialog and TEQEXT_EditValuesDialog.
//
// The editors stay open (modeless) when the call gives both a sub-dialog slot and an owner:
// `sub_dialog` is then a QPointer<QWidget>* that receives the open dialog (a dialog already in the
// slot is closed first), and `owner` a SectionDialogOwner* that is told what the user confirms.
// The call itself returns at once as cancelled. When the owner is also a QWidget the dialog is its
// child. Without a slot or owner the dialogs are modal.
//
// Read-only (results exist): every input is disabled and OK only closes; nothing is stored or
// reported.
//
// A section picked in the view while a modeless editor is open (TEQEXT_DialogPick) becomes the
// editor's section: it shows that section, dropping what was not confirmed, and reports for it
// from then on. A picked section without a name (given by its static values) is nothing the
// editors can work on: the editor closes without reporting.
//
// Controls are found by their objectNames: "profiles", "outline", "name", "kind", "form",
// "number_0".."number_5", "generate", "lines", "add_line", "delete_line", "value_A", "value_Iy",
// "value_Iz", "value_I1", "value_I2", "value_It", "factor_0".."factor_7", "ok", "cancel".
#pragma once

#include <QDialog>
#include <string>
#include <string_view>

#include "platform/sections/section_object.h"
#include "platform/sections/teq.h"

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace rumo {

class SectionOutlineView;

// The folders and sections of database `db` as a tree with the main values of each section
// (A, I1, I2, It), filled folder by folder as they open, and the outline of the current one.
class ProfilePicker : public QDialog {
    Q_OBJECT
  public:
    // `current` (Windows-1252, may be empty) is the section the caller has now: its entry is the
    // current item when the database holds it.
    ProfilePicker(int db, std::string_view current, QWidget* parent);

    // After acceptance: the section's name (without its folders, Windows-1252) and the section.
    const std::string& picked_name() const { return picked_name_; }
    const SectionObject& picked_section() const { return picked_; }

    void accept() override;

  private:
    void fill(QTreeWidgetItem* folder_item, const std::string& folder);
    void show_current();
    void select(std::string_view name);

    int db_;
    QTreeWidget* tree_;
    SectionOutlineView* outline_;
    QPushButton* ok_;
    std::string picked_name_;
    SectionObject picked_;
};

// The section stored under "\" + name in database `db`: its lines (kind, ends, thicknesses and
// corner radii in mm) or solid outlines, a parametric form that builds them, live values and
// the outline. OK stores the section under its name (replacing the entry).
class SectionEditor : public QDialog {
    Q_OBJECT
  public:
    // `name` in Windows-1252; `rename` lets the user change the name (a modeless editor reports
    // it, a modal one cannot).
    SectionEditor(int db, std::string_view name, bool read_only, bool rename, QWidget* parent);

    // The section as the table shows it.
    const SectionObject& section() const { return section_; }
    // The name as entered, in Windows-1252, at most kSectionNameBytes.
    std::string name() const;
    // True when OK stored the section.
    bool stored() const { return stored_; }

    void accept() override;

    // Shows the section `name` (Windows-1252) of the database instead, as if opened for it.
    void show_section(std::string_view name);

  private:
    void load(int db, std::string_view name);
    void show_lines();
    void read_lines();
    void refresh();
    void generate();
    void form_changed();

    int db_;
    bool read_only_;
    bool stored_ = false;
    bool filling_ = false;
    SectionObject section_;
    QLineEdit* name_;
    QComboBox* kind_;
    QComboBox* form_;
    QLabel* number_labels_[6];
    QLineEdit* numbers_[6];
    QTableWidget* lines_;
    SectionOutlineView* outline_;
    QLabel* values_[6];
    QPushButton* ok_;
};

// The eight haunch parameters: the stretch factors of y and z at the start and the end
// (0.1..10; 0 stands for 1) and the parts of the y and z ranges below and above the stretched
// zone (0..1, the two of an axis together at most 1), with the outlines of the start and the end.
class HaunchValuesEditor : public QDialog {
    Q_OBJECT
  public:
    HaunchValuesEditor(int db, std::string_view name, bool read_only, const double values[8],
                       QWidget* parent);

    void values(double out[8]) const;

    // Shows the section `name` with its haunch parameters `values` instead.
    void show_section(std::string_view name, const double values[8]);

  private:
    void set_values(const double values[8]);
    void limit_parts();
    void refresh();

    int db_;
    std::string name_;
    bool filling_ = false;
    QDoubleSpinBox* factors_[8];
    SectionOutlineView* outline_;
};

class QtSectionDialogs final : public SectionDialogs {
  public:
    bool pick_profile(int db, std::string& name, SectionObject& section) override;
    bool edit_section(int db, std::string_view name, int flags, bool read_only, void* sub_dialog,
                      void* owner) override;
    bool edit_values(int db, std::string_view name, bool read_only, double values[8],
                     void* sub_dialog, void* owner) override;
    bool pick(void* sub_dialog, const SectionDialogBlock& block) override;
};

// Installs QtSectionDialogs for the whole process and removes them when it ends.
class QtSectionDialogsInstalled {
  public:
    QtSectionDialogsInstalled() { set_section_dialogs(&dialogs_); }
    ~QtSectionDialogsInstalled() { set_section_dialogs(nullptr); }
    QtSectionDialogsInstalled(const QtSectionDialogsInstalled&) = delete;
    QtSectionDialogsInstalled& operator=(const QtSectionDialogsInstalled&) = delete;

  private:
    QtSectionDialogs dialogs_;
};

}  // namespace rumo
