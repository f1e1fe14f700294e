// Shared pieces of the page widgets; see page_parts.h.
#include "edit/ui/page_parts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "edit/edit_texts.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "platform/qt/record_text.h"

namespace rumo {

// Creates and fills the controls that the page widgets share, and runs the object list for pages
// built on PickPageWidget. Input from the list, its buttons, its keys and the number edit goes to
// the page behind object_page(), and show_state() then writes the resulting state back into the
// controls. Because filling the controls fires some of the same signals, handlers drop input while
// updating_ is set, and refusing_ stops a refusal box from causing a second one. make_list() has
// to run before show_list(), as it creates objects_.
QString page_text(std::string_view text) {
    return QString::fromStdString(edit_translate(text));
}

QLabel* page_label(QWidget* parent, std::string_view text, const char* id) {
    auto* l = new QLabel(page_text(text), parent);
    if (id) l->setObjectName(id);
    return l;
}

QLabel* page_warning(QWidget* parent, const char* id) {
    auto* w = new QLabel(parent);
    w->setObjectName(id);
    w->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    return w;
}

QLineEdit* page_field(QWidget* parent, const char* id) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(id);
    return f;
}

QComboBox* page_combo(QWidget* parent, const char* id) {
    auto* c = new QComboBox(parent);
    c->setObjectName(id);
    return c;
}

// The click handler keeps a reference to the services, so they must outlive `parent`. ObjectDialog
// keeps to this by deleting its page before its services go.
QPushButton* page_group_button(QWidget* parent, EditServices& services) {
    auto* b = new QPushButton(page_text("Gruppe definieren"), parent);
    b->setObjectName("1010");
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, parent, [&services] { services.open_groups(); });
    return b;
}

QPushButton* page_undo_ok(QWidget* parent, std::string_view text) {
    auto* ok = new QPushButton(page_text(text), parent);
    ok->setObjectName("1");
    ok->setIcon(parent->style()->standardIcon(QStyle::SP_DialogApplyButton));
    ok->setToolTip(page_text("Diese Aktion kann rückgängig\ngemacht werden"));
    ok->setAutoDefault(false);
    return ok;
}

// The selection is set after the items because adding the first item to an empty combo makes it
// current. Clearing and filling also emit currentIndexChanged, so a page that listens to that
// signal has to ignore it meanwhile.
void show_combo(QComboBox* combo, const ComboState& state) {
    combo->clear();
    for (const ListEntry& e : state.items)
        tool_combo_add_item(combo, e.data, QString::fromStdString(e.text));
    combo->setCurrentIndex(state.selected);
    combo->setEnabled(state.enabled);
}

// The limit is read from the field, so maxLength() must be set to what the record holds before
// this is called; a QLineEdit left alone allows 32767 characters.
bool typed_name_fits(const QLineEdit* field) {
    return typed_record_text(field->text(), static_cast<size_t>(field->maxLength())).has_value();
}

// setText() emits neither textEdited nor editingFinished, so filling a field does not count as an
// entry by the user.
void show_field(QLineEdit* field, const FieldState& state) {
    field->setText(QString::fromStdString(state.text));
    field->setEnabled(state.enabled);
    field->setReadOnly(state.read_only);
}

// Takes eight grid rows from `row`: with row 0 the heading is in row 0, the list in rows 1 to 6
// and the buttons in row 7. The page becomes the event filter of the list and of the number edit,
// so it sees their keys first.
ObjectListControls::ObjectListControls(QWidget* page, QGridLayout* grid, int row,
                                       std::string_view heading, std::string_view insert_tip,
                                       std::string_view delete_tip) {
    grid->addWidget(page_label(page, heading), row, 0, 1, 2);
    list = new QListWidget(page);
    list->setObjectName("1076");
    list->setFont(QFont("monospace"));
    list->installEventFilter(page);
    grid->addWidget(list, row + 1, 0, 6, 2);
    insert = new QPushButton(page);
    insert->setObjectName("1885");
    insert->setIcon(page->style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    insert->setToolTip(page_text(insert_tip));
    remove = new QPushButton(page);
    remove->setObjectName("1884");
    remove->setIcon(page->style()->standardIcon(QStyle::SP_TrashIcon));
    remove->setToolTip(page_text(delete_tip));
    // Return belongs to the fields, never to a default button of the dialog.
    insert->setAutoDefault(false);
    remove->setAutoDefault(false);
    grid->addWidget(insert, row + 7, 0);
    grid->addWidget(remove, row + 7, 1);
    // A child of the viewport, outside the grid, so that item rectangles can be used directly as
    // its position.
    number = new QLineEdit(list->viewport());
    number->setObjectName("1883");
    number->hide();
    number->installEventFilter(page);
}

// Refills the list from the page. Setting the row emits currentRowChanged, which the handler from
// make_list() ignores only while updating_ is set.
void ObjectListControls::show(const ObjectPage& page, bool number_read_only) {
    const ObjectList& l = page.list();
    list->clear();
    for (const ListEntry& e : l.entries())
        tool_list_add_item(list, e.data, QString::fromStdString(e.text));
    // The row comes before the scrolling, since making a row current can itself scroll the list.
    // The check on the top index keeps an empty list from being asked for an item.
    list->setCurrentRow(l.selected_index());
    if (l.top_index() < list->count())
        list->scrollToItem(list->item(l.top_index()), QAbstractItemView::PositionAtTop);
    if (page.number_editing()) {
        // Measured after the scrolling, as the rectangle depends on the scroll position. A row at
        // (0, 40) of 200 by 16 pixels puts the edit at (10, 42) with 193 by 17.
        const QRect r = list->visualItemRect(list->item(l.selected_index()));
        number->setGeometry(r.left() + 10, r.top() + 2, r.width() - 7, r.height() + 1);
        number->setText(QString::fromStdString(page.number_proposal()));
        number->setReadOnly(number_read_only);
        number->show();
        number->setFocus();
        number->selectAll();
    } else {
        // Hiding the edit while it has the focus sends it a FocusOut; number_editing() is already
        // false here, so the event filter takes no number from it.
        number->hide();
    }
}

// The button id in the group is the mode itself, and the object name is 2333 plus the mode, so
// mode 2 is "2335". The icons repeat after four modes.
ModeButtons::ModeButtons(QWidget* page, QGridLayout* grid, int row, int column,
                         const std::vector<QString>& tips, std::function<void(int)> chosen) {
    group = new QButtonGroup(page);
    auto* box = new QHBoxLayout;
    const QStyle::StandardPixmap icons[] = {QStyle::SP_FileDialogInfoView, QStyle::SP_ArrowRight,
                                            QStyle::SP_LineEditClearButton,
                                            QStyle::SP_DialogApplyButton};
    constexpr int ICON_COUNT = sizeof icons / sizeof icons[0];
    for (int m = 0; m < static_cast<int>(tips.size()); ++m) {
        auto* b = new QRadioButton(page);
        b->setObjectName(QString::number(2333 + m));
        b->setIcon(page->style()->standardIcon(icons[m % ICON_COUNT]));
        b->setToolTip(tips[static_cast<size_t>(m)]);
        group->addButton(b, m);
        box->addWidget(b);
    }
    grid->addLayout(box, row, column, 1, 2);
    QObject::connect(group, &QButtonGroup::idClicked, page, std::move(chosen));
}

// `transfer_tip` is used as it comes, so the caller passes it already translated, while the other
// two tips are translated here.
ModeButtons::ModeButtons(QWidget* page, QGridLayout* grid, int row, int column,
                         const QString& transfer_tip, std::function<void(int)> chosen)
    : ModeButtons(page, grid, row, column,
                  {page_text("Maus = Objekt anzeigen"), transfer_tip,
                   page_text("Maus = Anfangs- und Endknoten")},
                  std::move(chosen)) {}

// setChecked() does not emit idClicked, so showing a mode never calls `chosen`. A mode without a
// button leaves the checked button as it was.
void ModeButtons::show(int mode, bool enabled) {
    if (QAbstractButton* b = group->button(mode)) b->setChecked(true);
    for (QAbstractButton* b : group->buttons()) b->setEnabled(enabled);
}

void PickPageWidget::make_list(QGridLayout* grid, int row, std::string_view heading,
                               std::string_view insert_tip, std::string_view delete_tip) {
    objects_ =
        std::make_unique<ObjectListControls>(this, grid, row, heading, insert_tip, delete_tip);
    connect(objects_->list, &QListWidget::currentRowChanged, this, [this](int row_nr) {
        // Clearing the list reports row -1, which must not reach item().
        if (updating_ || row_nr < 0) return;
        const int nr = objects_->list->item(row_nr)->data(Qt::UserRole).toInt();
        if (nr > 0) {
            object_page().select(nr);
            show_state();
        }
    });
    connect(objects_->insert, &QPushButton::clicked, this, [this] {
        if (insert_new()) show_state();
    });
    connect(objects_->remove, &QPushButton::clicked, this, [this] {
        if (object_page().remove()) show_state();
    });
}

void PickPageWidget::show_list(bool number_read_only) {
    objects_->show(object_page(), number_read_only);
}

// A refusal with a message opens the box; one without a message leaves the typed text standing. An
// accepted entry is rewritten in the form the page returns, and the whole page is refreshed only
// when something changed. The refusing_ check matters because the box takes the focus from the
// field, which can report the same entry again.
void PickPageWidget::field_done(QLineEdit* field,
                                const std::function<Entry(const std::string&)>& enter) {
    if (updating_ || refusing_ || field->isReadOnly() || !field->isEnabled()) return;
    const Entry e = enter(field->text().toStdString());
    if (!e.accepted && !e.message.empty()) {
        refuse(field, e);
        return;
    }
    if (e.accepted) field->setText(QString::fromStdString(e.shown));
    if (e.changed) show_state();
}

// Return and the loss of focus both lead here; the first check drops the call that comes after the
// edit has ended. The focus then goes to the list, where Insert and Delete work at once.
void PickPageWidget::accept_number() {
    if (!object_page().number_editing()) return;
    const Entry e = accept_new_number(objects_->number->text().toStdString());
    if (!e.accepted) {
        refuse(objects_->number, e);
        return;
    }
    show_state();
    objects_->list->setFocus();
}

void PickPageWidget::refuse(QLineEdit* field, const Entry& entry) {
    // Set before the box opens, because the box takes the focus from the number edit and the
    // FocusOut would otherwise submit the refused number again.
    refusing_ = true;
    QMessageBox::warning(this, page_text("Unzulässiger Wert"),
                         QString::fromStdString(entry.message));
    refusing_ = false;
    field->setFocus();
    field->selectAll();
}

// Before make_list() both pointers are null and match no watched object. Keys handled here are
// consumed, so Return and Escape in the number edit do not travel on to the dialog; a FocusOut is
// passed on, since the edit still needs it.
bool PickPageWidget::eventFilter(QObject* watched, QEvent* event) {
    QLineEdit* number = objects_ ? objects_->number : nullptr;
    QListWidget* list = objects_ ? objects_->list : nullptr;
    // Leaving the number edit takes its number as Return does (not while a refusal is shown).
    if (watched == number && event->type() == QEvent::FocusOut && !refusing_ &&
        object_page().number_editing()) {
        accept_number();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == list && key == Qt::Key_Insert) {
            if (insert_new()) show_state();
            return true;
        }
        if (watched == list && key == Qt::Key_Delete) {
            if (object_page().remove()) show_state();
            return true;
        }
        if (watched == number && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            accept_number();
            return true;
        }
        if (watched == number && key == Qt::Key_Escape) {
            // Cancelled before the refresh: show_state() hides the edit, and its FocusOut would
            // take the number if editing were still on.
            object_page().cancel_number_edit();
            show_state();
            return true;
        }
    }
    return ObjectPageWidget::eventFilter(watched, event);
}

}  // namespace rumo
