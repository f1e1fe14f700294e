// The node page's widget; see node_page_widget.h.
#include "edit/ui/node_page_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "edit/edit_texts.h"
#include "edit/ui/page_parts.h"
#include "frame/toolbox/dialog_toolbox.h"

namespace rumo {

// Runs the node page: a node list with an in-place number edit, three coordinates and two combos,
// all drawn by show_state() from page_. Inserting starts in start_insert(); if the page agrees,
// show_state() opens number_ over the selected row, and Return, loss of focus or Escape ends the
// edit through eventFilter(). Refused numbers and coordinates go to refuse(), which shows the
// message and returns to the field. updating_ silences handlers during a redraw, and refusing_
// does so while the message is open.
NodePageWidget::NodePageWidget(QWidget* parent, EditServices& services)
    : ObjectPageWidget(parent), page_(services) {
    setObjectName("dlg_obj_knot");
    auto* grid = new QGridLayout(this);

    auto* heading = page_label(this, " Knoten");
    grid->addWidget(heading, 0, 0, 1, 2);
    list_ = new QListWidget(this);
    list_->setObjectName("1076");
    list_->setFont(QFont("monospace"));
    list_->installEventFilter(this);
    grid->addWidget(list_, 1, 0, 4, 2);
    insert_ = new QPushButton(this);
    insert_->setObjectName("1885");
    insert_->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    insert_->setToolTip(page_text("Knoten einfügen <Einfg>"));
    delete_ = new QPushButton(this);
    delete_->setObjectName("1884");
    delete_->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    delete_->setToolTip(page_text("Knoten löschen <Entf>"));
    // Return belongs to the fields, never to a default button of the dialog.
    insert_->setAutoDefault(false);
    delete_->setAutoDefault(false);
    grid->addWidget(insert_, 5, 0);
    grid->addWidget(delete_, 5, 1);
    // The in-place number edit floats over the list's blank line.
    number_ = new QLineEdit(list_->viewport());
    number_->setObjectName("1883");
    number_->hide();
    // eventFilter() needs the keys and the loss of focus of this edit to accept or cancel the
    // number.
    number_->installEventFilter(this);

    auto* coords = new QGroupBox(page_text(" globale Koordinaten"), this);
    auto* cg = new QGridLayout(coords);
    const char* names[3] = {" X", " Y", " Z"};
    const char* ids[3] = {"1118", "1119", "1120"};
    // The axis index links name, id and row: axis 2 is " Z" with id 1120 in row 2.
    for (int axis = 0; axis < 3; ++axis) {
        cg->addWidget(page_label(coords, names[axis]), axis, 0);
        coord_[axis] = new QLineEdit(coords);
        coord_[axis]->setObjectName(ids[axis]);
        coord_[axis]->setAlignment(Qt::AlignRight);
        cg->addWidget(coord_[axis], axis, 1);
        cg->addWidget(page_label(coords, " m"), axis, 2);
        connect(coord_[axis], &QLineEdit::editingFinished, this,
                [this, axis] { coordinate_done(axis); });
    }
    grid->addWidget(coords, 0, 2, 3, 2);

    grid->addWidget(page_label(this, " lokales Koordinatensystem"), 3, 2, 1, 2);
    kosy_ = new QComboBox(this);
    kosy_->setObjectName("2300");
    kosy_warning_ = page_warning(this, "2520");
    grid->addWidget(kosy_, 4, 2);
    grid->addWidget(kosy_warning_, 4, 3);
    grid->addWidget(page_label(this, " Lagerung mit Gelenktyp"), 5, 2, 1, 2);
    support_ = new QComboBox(this);
    support_->setObjectName("2301");
    support_warning_ = page_warning(this, "2521");
    grid->addWidget(support_, 6, 2);
    grid->addWidget(support_warning_, 6, 3);
    grid->setColumnStretch(2, 1);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing and refilling the list also changes the current row; only a change outside
        // show_state() with a valid row counts as a selection.
        if (updating_ || row < 0) return;
        const int nr = list_->item(row)->data(Qt::UserRole).toInt();
        // An entry without a positive number stands for no node, so it is not passed to select().
        if (nr > 0) {
            page_.select(nr);
            show_state();
        }
    });
    connect(insert_, &QPushButton::clicked, this, [this] { start_insert(); });
    connect(delete_, &QPushButton::clicked, this, [this] { remove(); });
    connect(kosy_, &QComboBox::activated, this, [this] {
        page_.choose_kosy(tool_combo_get_data(kosy_));
        show_state();
    });
    connect(support_, &QComboBox::activated, this, [this] {
        page_.choose_support(tool_combo_get_data(support_));
        show_state();
    });

    // Comes last because show_state() touches every control built above and needs a filled page.
    page_.refill();
    show_state();
}

// Closes the page while it and the controls are still intact.
NodePageWidget::~NodePageWidget() {
    page_.close();
}

void NodePageWidget::on_pick(int number, int kind, int modifier) {
    if (page_.on_pick(number, kind, modifier)) show_state();
}

void NodePageWidget::on_reread() {
    page_.refill();
    show_state();
}

// Redraws list, number edit, fields and combos in one go. updating_ stays set to the last line,
// because clearing the list, moving the focus and setting rows can all trigger handlers.
void NodePageWidget::show_state() {
    updating_ = true;
    const NodePageState s = page_.state();
    const ObjectList& list = page_.list();
    list_->clear();
    for (const ListEntry& e : list.entries())
        tool_list_add_item(list_, e.data, QString::fromStdString(e.text));
    // Selecting a row can scroll the list, so the page's top entry is scrolled into place only
    // afterwards.
    list_->setCurrentRow(list.selected_index());
    if (list.top_index() < list_->count())
        list_->scrollToItem(list_->item(list.top_index()), QAbstractItemView::PositionAtTop);
    if (page_.number_editing()) {
        // Has to follow the scrolling, which moves the row. The rectangle is in viewport
        // coordinates, and number_ is a child of the viewport, so it can be used directly.
        const QRect r = list_->visualItemRect(list_->item(list.selected_index()));
        // A row at left 0, top 40, width 100 and height 16 gives an edit at 10, 42 with width 93
        // and height 17.
        number_->setGeometry(r.left() + 10, r.top() + 2, r.width() - 7, r.height() + 1);
        number_->setText(QString::fromStdString(page_.number_proposal()));
        number_->setReadOnly(s.number_read_only);
        number_->show();
        // Taking the focus may end the editing of a coordinate field; coordinate_done() ignores
        // that because updating_ is set.
        number_->setFocus();
        number_->selectAll();
    } else {
        // Hiding the focused edit can send FocusOut, but number_editing() is already false here,
        // so eventFilter() does not accept a number again.
        number_->hide();
    }
    for (int axis = 0; axis < 3; ++axis) {
        const FieldState& f = s.coord[axis];
        coord_[axis]->setText(QString::fromStdString(f.text));
        coord_[axis]->setEnabled(f.enabled);
        coord_[axis]->setReadOnly(f.read_only);
    }
    show_combo(kosy_, s.kosy);
    show_combo(support_, s.support);
    kosy_warning_->setVisible(s.kosy_warning);
    support_warning_->setVisible(s.support_warning);
    insert_->setEnabled(s.insert_enabled);
    delete_->setEnabled(s.delete_enabled);
    updating_ = false;
}

// The button and the Insert key both come here. The number edit is opened by show_state(), not by
// this method.
void NodePageWidget::start_insert() {
    if (page_.insert()) show_state();
}

void NodePageWidget::accept_number() {
    // Return and loss of focus both lead here; once one of them has ended the edit, a second call
    // does nothing.
    if (!page_.number_editing()) return;
    const Entry e = page_.accept_number(number_->text().toStdString());
    // On refusal there is no redraw, so the edit stays open with the typed text for correction.
    if (!e.accepted) {
        refuse(number_, e);
        return;
    }
    show_state();
    // The focus moves to the list after the edit has closed, so Insert and Delete work there at
    // once.
    list_->setFocus();
}

void NodePageWidget::remove() {
    if (page_.remove()) show_state();
}

void NodePageWidget::coordinate_done(int axis) {
    // Return in a read-only field also emits editingFinished, and a redraw or an open message can
    // end editing too; none of these is an entry by the user.
    if (updating_ || refusing_ || coord_[axis]->isReadOnly() || !coord_[axis]->isEnabled()) return;
    const Entry e = page_.enter_coordinate(axis, coord_[axis]->text().toStdString());
    if (!e.accepted) {
        refuse(coord_[axis], e);
        return;
    }
    // The field takes the page's form of the value even when nothing changed; the full redraw is
    // left for a real change.
    coord_[axis]->setText(QString::fromStdString(e.shown));
    if (e.changed) show_state();
}

// The message box runs its own event loop and takes the focus from the field. refusing_ covers
// that time, as the lost focus would otherwise submit the same text again and open a second
// message.
void NodePageWidget::refuse(QLineEdit* field, const Entry& entry) {
    refusing_ = true;
    QMessageBox::warning(this, page_text("Unzulässiger Wert"),
                         QString::fromStdString(entry.message));
    refusing_ = false;
    field->setFocus();
    field->selectAll();
}

bool NodePageWidget::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the number edit takes its number as Return does (not while a refusal is shown).
    if (watched == number_ && event->type() == QEvent::FocusOut && !refusing_ &&
        page_.number_editing()) {
        accept_number();
        // Returning false lets the line edit process its own loss of focus.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == list_ && key == Qt::Key_Insert) {
            start_insert();
            return true;
        }
        if (watched == list_ && key == Qt::Key_Delete) {
            remove();
            return true;
        }
        if (watched == number_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            accept_number();
            return true;
        }
        // Escape is consumed here, so it ends only the number edit and does not reach a
        // surrounding dialog. Cancelling comes before the redraw, which then hides the edit.
        if (watched == number_ && key == Qt::Key_Escape) {
            page_.cancel_number_edit();
            show_state();
            return true;
        }
    }
    return ObjectPageWidget::eventFilter(watched, event);
}

}  // namespace rumo
