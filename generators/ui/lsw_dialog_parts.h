// What the two noise-wall dialogs (175 and 176) share: number edits named by control id, lists
// whose lines are laid out at tab stops, the material combos of the four parts, the post profile
// picked from the folders of the global section database, and the picture of the wall.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "generators/lsw_common.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;

namespace rumo {

QString lsw_tr(const char* german);

// An edit for control `id` checked on leaving (range and decimals), with room for its numbers;
// `on_change` runs after an accepted change.
QLineEdit* lsw_number_edit(QWidget* dialog, int id, double* value, double min, double max,
                           int decimals, void (*on_change)(QLineEdit*) = nullptr);
QLabel* lsw_label(QWidget* dialog, int id, const QString& text);
// Names the edits of a row by the parts of the one label under them ("d [m], ko, ku [kN/m³]").
void lsw_name_fields(const std::vector<QLineEdit*>& fields, const QString& names);

// The dimensions of the parts in the parts grid, as both dialogs show them: each edit comes from
// `number` (control id, value) behind its label.
struct LswPartValues {
    double* element_t;
    double* element_d;
    double* element_h;
    double* element_count;
    double* base_d;
    double* base_h;
    double* base_count;
    double* pile_t;
    double* pile_d;
    double* pile_length;
    double* pile_count;
};
struct LswProfileCombos {
    QComboBox* folders;  // 2304
    QComboBox* profile;  // 2305
};
// Rows 1 (t1, d1, h1, n1, H1), 3 (d2, h2, n2, H2), 5 (the post profile's combos, H3) and 7 (t4,
// d4, H4, n4, h4) of `grid`, from column 2 on; the heights H1, H2, H3 and h4 are labels 2515,
// 2525, 2535 and 2543 that the dialog fills.
LswProfileCombos lsw_part_dimensions(
    QWidget* dialog, QGridLayout* grid, const LswPartValues& v,
    const std::function<QLineEdit*(int id, double* value)>& number);

// A list whose lines hold tabs, shown at the tab stops given in dialog units (a quarter of the
// font's mean character width).
QListWidget* lsw_tab_list(QWidget* dialog, int id, std::vector<int> stops);
// Replaces the lines and selects line `sel`.
void lsw_list_set(QListWidget* list, const std::vector<std::string>& lines, int sel);

// Fills a material combo from the database (key: design code + kind) and selects `choice`; a
// choice at or beyond the end becomes the last entry. Returns the choice selected.
int lsw_fill_materials(QComboBox* combo, int key, int choice);
// The selected material of each part (of the list of design code `norm` + the part's kind) in the
// records' bytes; nullopt when a record cannot hold one, and `why` then names it.
std::optional<std::array<std::string, LSW_PARTS>> lsw_combo_names(
    const std::array<QComboBox*, LSW_PARTS>& combos, int norm,
    const std::array<int32_t, LSW_PARTS>& kinds, std::string& why);

// The post profile: the global section database open while the dialog lives, its folders that
// offer post profiles in one combo and the folder's sections in the other.
class LswProfilePicker {
  public:
    LswProfilePicker(QComboBox* folders, QComboBox* profiles);
    ~LswProfilePicker();
    LswProfilePicker(const LswProfilePicker&) = delete;
    LswProfilePicker& operator=(const LswProfilePicker&) = delete;

    // Fills both combos for `profile` (Windows-1252): its folder (else the first) and the profile
    // (else the folder's first). Returns the profile selected, or `profile` when the database
    // offers none.
    std::string select(const std::string& profile);
    // After a change of the folder: its first section.
    std::string folder_changed();
    std::string current() const;
    // Closes the database (also done when the picker ends).
    void close();

  private:
    void fill_profiles(const std::string& wanted);

    QComboBox* folders_;
    QComboBox* profiles_;
    int db_ = -1;
};

// The picture of the wall on the static: post on its pile, base and elements, with the numbers of
// the four parts.
QPixmap lsw_wall_picture(bool cantilever);

}  // namespace rumo
