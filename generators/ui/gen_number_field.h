// The number fields of the generator dialogs. Each field is checked when it is left; a refused
// text is named by the field's label in a box, the field keeps the focus and the value behind it
// stays unchanged. OK asks gen_fields_accept first, so that a dialog never builds with a value
// other than the one its fields show.
#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace rumo {

// The range of a field at the moment it is checked.
struct GenFieldRange {
    double min;
    double max;
    int decimals;
};

// Watches `field` for a value in [min, max] shown with |p| decimals, kept in `*value`;
// `on_change` runs after an accepted change. The watcher lives as long as the field.
void gen_watch_number(QLineEdit* field, int p, double* value, double min, double max,
                      std::function<void(QLineEdit*)> on_change = {});
// The same for a range that follows other values of the dialog.
void gen_watch_number(QLineEdit* field, std::function<GenFieldRange()> range, double* value,
                      std::function<void(QLineEdit*)> on_change = {});

// Names `field` in refusals where the label beside it does not (one label over several fields).
void gen_set_field_name(QLineEdit* field, const QString& name);
// The name a refusal gives `field`: the one set, else the text of the label before it in its
// layout (or before the layout cell that holds it), as shown now.
QString gen_field_name_of(const QLineEdit* field);

// Checks `field` as if it were left now (a field still holding the focus before a command acts);
// false when it was refused.
bool gen_field_leave(QLineEdit* field);

// Checks every watched field of `dialog` that takes input (shown, enabled, not read-only) as if
// it were left now. The first refused one gets the focus, and a box unless the same refusal was
// just shown; false then. Otherwise every field's value is taken as shown and true returned.
bool gen_fields_accept(QWidget* dialog);

}  // namespace rumo
