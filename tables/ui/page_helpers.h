// The helpers of the table input's pages and dialogs: the range check of a number field, a number
// shown in a field or blanked, and the cell editor opened in a grid cell. The number check and the
// number text are the dialog toolbox's (frame/toolbox), so rumo and rumod check alike.
#pragma once

#include "frame/toolbox/dialog_toolbox.h"

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace rumo::tables {

class GridWidget;

// On focus gain selects the field's text; on focus loss reads it (at most 63 characters, empty as
// 0, commas as points) and checks it against min..max (max below min counts as min) with
// |decimals| digits, fixed for decimals >= 0 and exponent form below. A refused text is shown as
// "%s !", "%.*lf < %.*lf !" or "%.*lf > %.*lf !" in a warning box "Unzulässiger Wert", the field
// gets the focus back with its text selected and *value is unchanged. An accepted value is written
// back formatted and stored; the result is non-zero exactly when the shown text differs from the
// old value formatted the same way. A disabled field and other events give 0.
int CheckEditRange(QWidget* dialog, QLineEdit* item, FieldEvent code, int decimals, double* value,
                   double min, double max);

// With `enable` the field shows the value in the printf `format` (one double conversion; a text
// that would not fit 63 characters is given in "%.6g" form) and is enabled; otherwise it is empty
// and disabled. Returns whether the field was disabled before (as EnableWindow reports).
bool SetDlgItemFormat(QLineEdit* item, bool enable, const char* format, double value);

// Opens the numeric editor (IDS_CTRL_BRIX_EDIT) of the grid cell (row, column), counted from 1 as
// the grid counts (row 1 and column 1 the first data cell), makes it current and leaves the caret
// after the first character, so that the user goes on typing in a new row. A cell with another
// control, a locked cell and one outside the grid are left alone.
void ActivateCellEditor(GridWidget* grid, int row, int column);

// The generator dialogs' row of "OK" (control 1, accepts) and "Abbrechen" (control 2, rejects, the
// default button) on the right; the cancel button is returned through `cancel`.
QHBoxLayout* GeneratorButtons(QDialog* dialog, QPushButton** cancel);

}  // namespace rumo::tables
