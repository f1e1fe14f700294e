// The load toolbox's dialog; see load_toolbox_dialog.h.
#include "edit/ui/load_toolbox_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "edit/edit_texts.h"
#include "edit/ui/page_parts.h"
#include "frame/toolbox/dialog_toolbox.h"

namespace rumo {

// Offers the operations on the loads of a load case as radio buttons with their inputs, and leaves
// the work to box_. Each choice goes to box_, and show_state() then rewrites the dialog from
// box_.state(), showing only the inputs that state asks for. The dialog ends through done() with
// the number returned by box_.run() or box_.cancel(), which exec() gives to its caller. Meanwhile
// the load page calls refresh() and reread() from within the event loop of exec(). updating_ and
// refusing_ keep factor_done() from reacting to the dialog's own changes.
LoadToolboxDialog::LoadToolboxDialog(QWidget* parent, EditServices& services, LastRecord& record,
                                     int template_load)
    : QDialog(parent), services_(services), box_(services, record, template_load) {
    setObjectName("132");
    setWindowModality(Qt::WindowModal);
    auto* grid = new QGridLayout(this);
    group_ = page_label(this, "", "2500");
    auto* groups = page_group_button(this, services_);
    grid->addWidget(group_, 0, 0, 1, 2);
    grid->addWidget(groups, 0, 2);

    // The first text is empty because show_state() writes it from put_on_all_text.
    const char* op_texts[LOAD_TOOL_OPERATIONS] = {"",
                                                  "Lasten aus diesem Lastfall löschen",
                                                  "Lasten in diesem Lastfall faktorisieren",
                                                  "Lasten in diesen Lastfall kopieren",
                                                  "Lasten in diesen Lastfall verschieben",
                                                  "Lasttypen in diesem Lastfall ändern"};
    for (int i = 0; i < LOAD_TOOL_OPERATIONS; ++i) {
        auto* r = new QRadioButton(page_text(op_texts[i]), this);
        r->setObjectName(QString::number(1300 + i));
        operations_[static_cast<size_t>(i)] = r;
        // Operation 0 stands in row 1 and the template's type below it in row 2; the others follow
        // from row 3, so operation 5 comes to row 7, just above the inputs.
        grid->addWidget(r, i == 0 ? 1 : i + 2, 0, 1, 3);
        connect(r, &QRadioButton::clicked, this, [this, i] {
            box_.choose_operation(i);
            show_state();
        });
    }
    template_type_ = page_label(this, "", "2501");
    grid->addWidget(template_type_, 2, 0, 1, 3);

    const char* label_texts[6] = {" mit Lasttyp", " aus Lastfall", " mit Faktor",
                                  " von Typ",     " in Typ",       " mit Faktor"};
    for (int i = 0; i < 6; ++i)
        labels_[static_cast<size_t>(i)] =
            page_label(this, label_texts[i], QString::number(2510 + i).toUtf8().constData());
    filter_ = page_combo(this, "2300");
    sources_ = page_combo(this, "2301");
    source_types_ = page_combo(this, "2302");
    target_types_ = page_combo(this, "2303");
    factor_ = page_field(this, "1402");
    type_factor_ = page_field(this, "1403");
    // The order must match label_texts above and both arrays in show_state(): one index ties
    // label, input and visibility together.
    QWidget* inputs[6] = {filter_, sources_, factor_, source_types_, target_types_, type_factor_};
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(labels_[static_cast<size_t>(i)], 8 + i, 0);
        grid->addWidget(inputs[i], 8 + i, 1, 1, 2);
    }
    auto* fixed = page_label(this,
                             " Diese Aktionen umfassen alle Knoten, Stäbe und Lasten\n in der "
                             "aktuell sichtbaren Gruppe A");
    grid->addWidget(fixed, 14, 0, 1, 3);
    ok_ = page_undo_ok(this, "OK (undo)");
    cancel_ = new QPushButton(page_text("Abbrechen"), this);
    cancel_->setObjectName("2");
    cancel_->setDefault(true);
    grid->addWidget(ok_, 15, 0);
    grid->addWidget(cancel_, 15, 2);

    connect(filter_, &QComboBox::activated, this, [this] {
        box_.choose_filter(tool_combo_get_data(filter_));
        show_state();
    });
    connect(sources_, &QComboBox::activated, this, [this] {
        box_.choose_source(tool_combo_get_data(sources_));
        show_state();
    });
    connect(source_types_, &QComboBox::activated, this, [this] {
        box_.choose_source_type(tool_combo_get_data(source_types_));
        show_state();
    });
    connect(target_types_, &QComboBox::activated, this, [this] {
        box_.choose_target_type(tool_combo_get_data(target_types_));
        show_state();
    });
    connect(factor_, &QLineEdit::editingFinished, this, [this] { factor_done(0, factor_); });
    connect(type_factor_, &QLineEdit::editingFinished, this,
            [this] { factor_done(1, type_factor_); });
    // The work is done before the dialog closes, and its return value becomes the result that the
    // load page hands to end_toolbox().
    connect(ok_, &QPushButton::clicked, this, [this] { done(box_.run()); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });

    box_.fill();
    show_state();
}

// Answers the refresh notification: only the group is read again, whereas reread() fills the whole
// box anew.
void LoadToolboxDialog::refresh() {
    box_.refresh_group();
    show_state();
}

void LoadToolboxDialog::reread() {
    box_.fill();
    show_state();
}

void LoadToolboxDialog::show_state() {
    updating_ = true;
    const LoadToolboxState s = box_.state();
    setWindowTitle(QString::fromStdString(s.caption));
    group_->setText(QString::fromStdString(s.group_line));
    operations_[0]->setText(QString::fromStdString(s.put_on_all_text));
    template_type_->setText(QString::fromStdString(s.template_type));
    for (size_t i = 0; i < operations_.size(); ++i) {
        operations_[i]->setEnabled(s.operation_enabled[i]);
        // Qt ignores the unchecking of the checked button in an exclusive set. Going from
        // operation 2 to 4, the pass at 2 has no effect and checking 4 clears 2.
        operations_[i]->setChecked(static_cast<int>(i) == s.operation);
    }
    show_combo(filter_, s.filter);
    show_combo(sources_, s.sources);
    show_combo(source_types_, s.source_types);
    show_combo(target_types_, s.target_types);
    show_field(factor_, s.factor);
    show_field(type_factor_, s.type_factor);
    // The last three rows belong to the change of type and appear together.
    const bool shown[6] = {s.filter_shown,      s.source_shown,      s.factor_shown,
                           s.type_change_shown, s.type_change_shown, s.type_change_shown};
    QWidget* inputs[6] = {filter_, sources_, factor_, source_types_, target_types_, type_factor_};
    for (size_t i = 0; i < 6; ++i) {
        labels_[i]->setVisible(shown[i]);
        inputs[i]->setVisible(shown[i]);
    }
    updating_ = false;
}

void LoadToolboxDialog::factor_done(int which, QLineEdit* field) {
    // The message box and the filling in show_state() can both take the focus from a field;
    // neither counts as an entry.
    if (updating_ || refusing_ || !field->isEnabled()) return;
    const Entry e = box_.enter_factor(which, field->text().toStdString());
    if (!e.accepted) {
        refusing_ = true;
        QMessageBox::warning(this, page_text("Unzulässiger Wert"),
                             QString::fromStdString(e.message));
        // Lowered before the focus goes back, so that the corrected factor is checked again.
        refusing_ = false;
        field->setFocus();
        field->selectAll();
        return;
    }
    // Shows the factor in the form box_ gives it; the rest of the dialog is not redrawn.
    field->setText(QString::fromStdString(e.shown));
}

// Escape and Return do not close the dialog: only "Abbrechen" does. Return moves to the next
// control; Escape is left to the application's rule (undo in the focused control).
void LoadToolboxDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == cancel_ || focusWidget() == ok_) return QDialog::keyPressEvent(event);
        // Moving on takes the focus from a factor field, which makes it report its text to
        // factor_done().
        focusNextChild();
        return;
    }
    // Handed on, Escape would make QDialog call reject() and close the dialog.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// Also reached when the window is closed by its title bar, since QDialog's close event calls
// reject(). box_.cancel() supplies the result in place of QDialog::Rejected.
void LoadToolboxDialog::reject() {
    done(box_.cancel());
}

}  // namespace rumo
