// Pieces the generator dialogs share: translated texts, the section buttons' pictures, edit
// widths and named labels, the material choice (combo boxes 2300..2302) and the choice of a
// section row from the global database or as a parametrised section.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "generators/frame_params.h"
#include "generators/gen_framework.h"

class QBoxLayout;
class QComboBox;
class QDialog;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace rumo {

// A German text translated for the generator dialogs.
QString gen_tr(const char* german);
// A Windows-1252 text of a record for Qt.
QString gen_from_record(const std::string& bytes);

// Bitmaps 400 (from the database: a stack of sheets) and 407 (parametrised: an I with arrows).
QIcon gen_section_button_icon(bool parametric);

// Room for the longest number an edit takes ("-10000.000") with the frame's margins.
int gen_number_width(const QLineEdit* edit);

// A label named "ctl_<id>".
QLabel* gen_named_label(QWidget* parent, int id, const QString& text);

// The material of a generator: kind (2300), material of that kind (2301) and reinforcing steel
// (2302, shown for concrete only), listed from the material database for the model's design code.
class GenMaterialChoice {
  public:
    GenMaterialChoice(QWidget* dialog, GenServices& services);

    QComboBox* kinds() const { return kinds_; }
    QComboBox* materials() const { return materials_; }
    QComboBox* rebars() const { return rebars_; }
    // The chosen material as record 1; nullopt, after a box naming it, when the record cannot
    // hold its name or it is not in the database.
    std::optional<MateRecord> record() const;

  private:
    void kind_changed();

    GenServices& services_;
    QComboBox* kinds_;
    QComboBox* materials_;
    QComboBox* rebars_;
};

// The group " Material" around the three combos of `choice`.
QGroupBox* gen_material_box(QWidget* dialog, const GenMaterialChoice& choice);

// The two buttons of section row `row` in columns 2 and 3 of `grid`: 2247 + row chooses from the
// global database, 2252 + row makes a parametrised section; a click runs `pick` with the code of
// gen_pick_section (0 or 2).
void gen_section_buttons(QWidget* dialog, QGridLayout* grid, int row,
                         std::function<void(int code)> pick);

// "OK" (ctl_1) and "Abbrechen" (ctl_2) at the right of a row added to `layout`, neither of them a
// default button: OK runs `ok`, Abbrechen rejects the dialog.
void gen_ok_cancel_row(QDialog* dialog, QBoxLayout* layout, std::function<void()> ok);

// Chooses the section of `row` (record number `number`) from the global database (code 0) or
// as a parametrised section (code 2). The row keeps the name and, where the position's database
// holds one, the definition by value; true when a section was chosen.
bool gen_pick_section(QWidget* dialog, FrameSection& row, int number, int code);

}  // namespace rumo
