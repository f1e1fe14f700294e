// The member-chain load toolbox's dialog; see chain_loads_dialog.h.
#include "edit/ui/chain_loads_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include "edit/ui/page_parts.h"
#include "frame/toolbox/dialog_toolbox.h"

namespace rumo {

// Puts a ChainLoadToolbox on screen and passes the user's input to it. The constructor builds and
// connects the controls, fills the toolbox and shows its state. After that a control's signal
// calls a method of box_, and show_state copies the resulting ChainLoadState back into the
// widgets, so the rules and values stay in box_. The flags updating_ and refusing_ keep signals
// caused by the dialog itself from being taken as entries. Both ways of closing, reject and a
// failed reread, call box_.close() first.
ChainLoadsDialog::ChainLoadsDialog(QWidget* parent, EditServices& services, int load_case)
    : QDialog(parent), services_(services), box_(services, load_case) {
    setObjectName("221");
    setWindowModality(Qt::WindowModal);
    auto* grid = new QGridLayout(this);
    auto* heading = page_label(this, " Stabzug", "2522");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, 0, 1, 3);
    group_ = page_label(this, "", "2520");
    auto* groups = page_group_button(this, services_);
    grid->addWidget(group_, 1, 0, 1, 2);
    grid->addWidget(groups, 1, 2);
    message_ = page_label(this, "", "2521");
    grid->addWidget(message_, 2, 0, 1, 3);
    types_ = page_combo(this, "2300");
    grid->addWidget(types_, 3, 0, 1, 3);
    refs_ = page_combo(this, "2301");
    s_ = page_label(this, "", "2501");
    grid->addWidget(refs_, 4, 0);
    grid->addWidget(s_, 4, 1);
    grid->addWidget(page_label(this, "m"), 4, 2);
    const char* pos_label_ids[2] = {"2502", "2503"};
    const char* pos_ids[2] = {"1402", "1403"};
    for (size_t i = 0; i < 2; ++i) {
        pos_labels_[i] = page_label(this, "", pos_label_ids[i]);
        pos_[i] = page_field(this, pos_ids[i]);
        pos_[i]->setAlignment(Qt::AlignRight);
        pos_units_[i] = page_label(this, "m");
        // The positions take grid rows 5 and 6, the values below them rows 7 to 9 and the buttons
        // row 10; another field in either loop would run into the next block.
        const int row = 5 + static_cast<int>(i);
        grid->addWidget(pos_labels_[i], row, 0);
        grid->addWidget(pos_[i], row, 1);
        grid->addWidget(pos_units_[i], row, 2);
        // `i` is captured by value because the signal comes long after the loop has ended.
        connect(pos_[i], &QLineEdit::editingFinished, this, [this, i] {
            field_done(pos_[i], &ChainLoadToolbox::enter_position, static_cast<int>(i));
        });
    }
    const char* label_ids[3] = {"2504", "2505", "2506"};
    const char* value_ids[3] = {"1404", "1405", "1406"};
    const char* unit_ids[3] = {"2514", "2515", "2516"};
    for (size_t i = 0; i < 3; ++i) {
        value_labels_[i] = page_label(this, "", label_ids[i]);
        values_[i] = page_field(this, value_ids[i]);
        values_[i]->setAlignment(Qt::AlignRight);
        value_units_[i] = page_label(this, "", unit_ids[i]);
        const int row = 7 + static_cast<int>(i);
        grid->addWidget(value_labels_[i], row, 0);
        grid->addWidget(values_[i], row, 1);
        grid->addWidget(value_units_[i], row, 2);
        connect(values_[i], &QLineEdit::editingFinished, this, [this, i] {
            field_done(values_[i], &ChainLoadToolbox::enter_value, static_cast<int>(i));
        });
    }
    ok_ = page_undo_ok(this, "OK");
    close_ = new QPushButton(page_text("Schließen"), this);
    close_->setObjectName("2");
    // As the default button it would be pressed by Return from any field, which keyPressEvent
    // prevents.
    close_->setDefault(true);
    grid->addWidget(ok_, 10, 0);
    grid->addWidget(close_, 10, 2);

    // `activated` comes only from a choice by the user, so filling the combo in show_state does
    // not lead back here.
    connect(types_, &QComboBox::activated, this, [this] {
        box_.choose_type(tool_combo_get_data(types_));
        show_state();
    });
    connect(refs_, &QComboBox::activated, this, [this] {
        box_.choose_reference(tool_combo_get_data(refs_));
        show_state();
    });
    connect(ok_, &QPushButton::clicked, this, [this] {
        box_.commit();
        show_state();
    });
    connect(close_, &QPushButton::clicked, this, [this] { reject(); });

    // A constructor cannot return the result, so it is kept in valid_; the state is shown either
    // way.
    valid_ = box_.fill();
    show_state();
}

void ChainLoadsDialog::refresh() {
    box_.refresh();
    show_state();
}

void ChainLoadsDialog::reread() {
    // If the toolbox can no longer be filled, it is closed and the dialog ends with the fixed
    // result 2, without showing a state.
    if (!box_.fill()) {
        box_.close();
        done(2);
        return;
    }
    show_state();
}

void ChainLoadsDialog::show_state() {
    // Disabling or hiding the field that has the focus can make it emit editingFinished; while
    // this flag is set, field_done ignores that.
    updating_ = true;
    const ChainLoadState s = box_.state();
    setWindowTitle(QString::fromStdString(s.caption));
    group_->setText(QString::fromStdString(s.group_line));
    message_->setText(QString::fromStdString(s.chain_message));
    show_combo(types_, s.types);
    show_combo(refs_, s.references);
    s_->setText(QString::fromStdString(s.s.text));
    s_->setEnabled(s.s.enabled);
    for (size_t i = 0; i < 2; ++i) {
        show_field(pos_[i], s.pos[i]);
        pos_labels_[i]->setText(QString::fromStdString(s.pos_labels[i]));
        pos_labels_[i]->setEnabled(s.pos[i].enabled);
        pos_units_[i]->setEnabled(s.pos[i].enabled);
    }
    for (size_t i = 0; i < 3; ++i) {
        show_field(values_[i], s.values[i]);
        value_labels_[i]->setText(QString::fromStdString(s.value_labels[i]));
        value_units_[i]->setText(QString::fromStdString(s.value_units[i]));
        // A value that does not apply disappears with its label and unit, whereas an unused
        // position above is only disabled.
        for (QWidget* w :
             {static_cast<QWidget*>(values_[i]), static_cast<QWidget*>(value_labels_[i]),
              static_cast<QWidget*>(value_units_[i])})
            w->setVisible(s.values[i].enabled);
    }
    ok_->setEnabled(s.ok_enabled);
    // Must be reached on every path, or field_done would ignore all later entries.
    updating_ = false;
}

void ChainLoadsDialog::field_done(QLineEdit* field,
                                  Entry (ChainLoadToolbox::*enter)(int, std::string_view),
                                  int which) {
    // The warning box takes the focus from the field, which can emit editingFinished again;
    // without refusing_ the same text would be refused a second time.
    if (updating_ || refusing_ || !field->isEnabled()) return;
    const Entry e = (box_.*enter)(which, field->text().toStdString());
    if (!e.accepted) {
        refusing_ = true;
        QMessageBox::warning(this, page_text("Unzulässiger Wert"),
                             QString::fromStdString(e.message));
        // Cleared only after the box has closed and before the focus returns, so that the
        // corrected text is checked again.
        refusing_ = false;
        field->setFocus();
        field->selectAll();
        return;
    }
    // Shows the text as the toolbox returns it, which may differ from what was typed.
    field->setText(QString::fromStdString(e.shown));
    // An entry can alter other controls too, so the whole state is shown again, but only when
    // something changed.
    if (e.changed) show_state();
}

// Only "Schließen" closes; Return moves to the next control, Escape is left to the application's
// rule (undo in the focused control).
void ChainLoadsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // On the two buttons Return keeps its usual meaning and presses them.
        if (focusWidget() == close_ || focusWidget() == ok_) return QDialog::keyPressEvent(event);
        focusNextChild();
        return;
    }
    // Returning without the base class matters, as QDialog would answer Escape with reject().
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// Qt also calls this when the window is closed from its title bar, so the toolbox is closed there
// too; what box_.close() returns becomes the dialog's result.
void ChainLoadsDialog::reject() {
    done(box_.close());
}

}  // namespace rumo
