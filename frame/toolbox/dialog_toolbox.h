// Small helpers every dialog of rumo uses over its Qt controls: the number check of edit fields,
// numbers shown in fields, lists and combo boxes with item data, trees with three-state check
// marks, tooltips, trackbars, window positions and the help launcher. The controls are found by
// the dialogs through their objectNames, which carry the control ids.
#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QObject;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace rumo {

// The edit-field notifications tool_check_double acts on.
enum class FieldEvent { focus_in, focus_out, other };

// Checks the number in `field` on its notifications (see tool_number_check for the rules). Focus
// gain selects the whole text. Focus loss parses the text; a refused text is shown in a warning
// box "Unzulässiger Wert" and the field gets the focus back with its text selected, `value`
// unchanged. An accepted value is shown again formatted with |p| decimals and stored in `value`;
// the result is non-zero exactly when that text differs from the old value formatted the same way.
// A disabled field and other notifications give 0.
int tool_check_double(QWidget* dialog, QLineEdit* field, FieldEvent event, int p, double& value,
                      double min, double max);

// Routes the focus notifications of `field` to tool_check_double with the given arguments;
// `on_change` runs after each accepted change. The watcher lives as long as the field.
void tool_watch_number(QWidget* dialog, QLineEdit* field, int p, double* value, double min,
                       double max, void (*on_change)(QLineEdit*) = nullptr);

// Takes what was typed into the watched fields inside `within` and not yet left (a page or dialog
// stores or closes while a field has the focus) as the focus loss would, but without a box: a
// text the field would refuse leaves its value. A field not typed into since it was set, or
// disabled, is left alone.
void tool_take_numbers(QWidget* within);

// Ends the typing in the field inside `within` that has the focus, as leaving the field does (its
// own checks, with their boxes): for a dialog whose page goes (the dialog closes, another tab is
// chosen) while a field is being typed in. Escape has already undone what it undoes.
void tool_finish_typing(QWidget* within);

// state 0 empties the field; otherwise it shows `value` with the printf `format` (through
// tool_format_value: one double conversion, at most 63 characters). The field is enabled for
// state >= 1 and disabled otherwise.
void tool_set_number(QLineEdit* field, int state, const char* format, double value);

// Lists and combo boxes with an int per item. get_data gives -1 when nothing is selected;
// select_data selects the first item with that data, or item 0 when none has it, and returns the
// index selected.
int tool_list_add_item(QListWidget* list, int data, const QString& text);
int tool_list_get_data(QListWidget* list);
int tool_list_select_data(QListWidget* list, int data);
int tool_combo_add_item(QComboBox* combo, int data, const QString& text);
int tool_combo_get_data(QComboBox* combo);
int tool_combo_select_data(QComboBox* combo, int data);

// Trees with check states 0 off, 1 on, 2 mixed and -1 none. One tree is filled at a time.
// reset: removes every item, remembers the preselect data and the numbered mode ("[%.8i] %s"
// texts) and whether items get the three images (0 leaf, 1 closed, 2 open).
void tool_tree_reset(QTreeWidget* tree, int preselect_data, bool numbered, bool images);
// Appends an item as last child of `parent` (nullptr: top level). The first item inserted becomes
// the preselected one; a later item whose data equals the preselect data replaces it.
QTreeWidgetItem* tool_tree_insert_item(QTreeWidget* tree, QTreeWidgetItem* parent, int image,
                                       int check, int data, const QString& text);
QTreeWidgetItem* tool_tree_get_preselect();
void tool_tree_set_check(QTreeWidget* tree, QTreeWidgetItem* item, int state);
int tool_tree_get_check(QTreeWidget* tree, QTreeWidgetItem* item);
void tool_tree_set_check_all(QTreeWidget* tree, QTreeWidgetItem* item, int state);
// A parent's state becomes the common state of its children, or 2 when they differ; leaves keep
// theirs. nullptr processes every top-level item and returns their combined state.
int tool_tree_sync_check(QTreeWidget* tree, QTreeWidgetItem* item);
// Depth-first successor, nullptr after the last item.
QTreeWidgetItem* tool_tree_next_item(QTreeWidget* tree, QTreeWidgetItem* item);
// Of `item`, or of the current item when nullptr; data -1 and an empty text without an item.
int tool_tree_get_data(QTreeWidget* tree, QTreeWidgetItem* item);
QString tool_tree_get_text(QTreeWidget* tree, QTreeWidgetItem* item);
void tool_tree_expand_all(QTreeWidget* tree, bool expand);

// Tooltips from the program's texts: id > 0 sets the text of that id (translated) as the
// control's tip, id < 0 removes it, id 0 does nothing (Qt always has a tooltip window).
void tool_tooltip(QWidget* dialog, QWidget* control, int string_id);

// mode 0 stores the window's screen position in x and y; mode 1 moves it there, size unchanged.
void tool_keep_position(QWidget* window, int& x, int& y, int mode);

// Trackbars; the text control (QLabel or QLineEdit, may be nullptr) shows the position as "%i".
void tool_trackbar_init(QSlider* slider, int min, int max, int page, int tic);
void tool_trackbar_set_pos(QSlider* slider, QWidget* text, int pos);
int tool_trackbar_get_pos(QSlider* slider, QWidget* text);

// Bitmap scale factors set once by the main window from the screen.
void tool_set_scale(double x, double y);
double tool_scale_x();
double tool_scale_y();

// Opens the help at `topic` ("/tab_knot.htm"; nullptr the start page). No help files are
// installed with this program: says so in a box.
void tool_help(QWidget* window, const char* topic);

}  // namespace rumo
