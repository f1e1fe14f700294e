// The material page of rumod's sheet.
#include "tables/ui/mate_table_page.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "frame/toolbox/dialog_toolbox.h"
#include "frame/toolbox_logic.h"
#include "platform/qt/record_text.h"
#include "tables/mate_table.h"
#include "tables/ui/grid_widget.h"

namespace rumo::tables {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QString tr_text(const char* german) {
    return qs(page_text(german));
}

template <class W>
W* named(W* w, int id) {
    w->setObjectName(QStringLiteral("ctl%1").arg(id));
    return w;
}

// A field the user cannot change looks it: the background of the page instead of the white of
// an edit.
void show_field(QLineEdit* edit, bool enabled, bool read_only) {
    edit->setEnabled(enabled);
    edit->setReadOnly(read_only);
    QPalette p = edit->palette();
    // The normal background is taken from the parent, because the edit's own Base colour may be
    // the one an earlier call set. Read from the edit itself, a field once shown as locked would
    // stay grey after it is released.
    const QPalette page = edit->parentWidget() ? edit->parentWidget()->palette() : QPalette();
    p.setColor(QPalette::Base,
               read_only || !enabled ? page.color(QPalette::Window) : page.color(QPalette::Base));
    edit->setPalette(p);
}

// Refilling a box this way sends no activated signal, which comes only from the user. The handlers
// connected in add_controls() therefore do not write the displayed choice back into the table. An
// index of -1 leaves nothing selected.
void set_items(QComboBox* box, const std::vector<std::string>& items, int index) {
    box->clear();
    for (const std::string& s : items) box->addItem(qs(s));
    box->setCurrentIndex(index);
}

}  // namespace

MateTablePage::MateTablePage(QWidget* parent)
    : TablePageWidget(std::make_unique<MateTable>(), 1040, parent) {}

MateTablePage::~MateTablePage() {
    // The filter sits on the application, not on a child, so it is taken off here. qApp is null
    // when the application object has gone before the page.
    if (qApp) qApp->removeEventFilter(this);
}

MateTable& MateTablePage::table() {
    // Valid because the constructor passes a MateTable to the base class.
    return static_cast<MateTable&>(controller());
}

// Looks the field up by its object name, so it finds only edits that were given an id through
// named(), and returns null for an unknown id.
QLineEdit* MateTablePage::field(int id) const {
    return findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id));
}

void MateTablePage::add_controls(QVBoxLayout* side) {
    auto* g = new QGridLayout;
    number_ = named(new QLabel(this), 1376);
    SetBoldFont(number_);
    g->addWidget(number_, 0, 0);
    database_ = named(new QRadioButton(tr_text("Auswahl"), this), 1492);
    input_ = named(new QRadioButton(tr_text("Eingabe"), this), 1493);
    g->addWidget(database_, 0, 1);
    g->addWidget(input_, 0, 2);
    kinds_ = named(new QComboBox(this), 1487);
    g->addWidget(kinds_, 1, 0, 1, 3);

    g->addWidget(new QLabel(tr_text(" Name"), this), 2, 0);
    // The choice from the database and the free text share one grid cell; show_values() brings the
    // matching one to the front.
    name_stack_ = new QStackedWidget(this);
    names_ = named(new QComboBox(name_stack_), 1488);
    name_ = named(new QLineEdit(name_stack_), 1377);
    name_stack_->addWidget(names_);
    name_stack_->addWidget(name_);
    g->addWidget(name_stack_, 2, 1, 1, 2);

    extra_label_stack_ = new QStackedWidget(this);
    rebar_label_ = named(new QLabel(tr_text(" Betonstahl"), extra_label_stack_), 1494);
    product_ = named(new QLabel(extra_label_stack_), 1495);
    extra_label_stack_->addWidget(rebar_label_);
    extra_label_stack_->addWidget(product_);
    // An empty page for materials with neither rebar nor service class. show_values() selects it
    // by its position, 2 here and 3 in extra_stack_, so pages must not be added before it or
    // reordered without changing those numbers.
    extra_label_stack_->addWidget(new QWidget(extra_label_stack_));
    g->addWidget(extra_label_stack_, 3, 0);
    extra_stack_ = new QStackedWidget(this);
    rebars_ = named(new QComboBox(extra_stack_), 1489);
    rebar_ = named(new QLineEdit(extra_stack_), 1378);
    classes_ = named(new QComboBox(extra_stack_), 1490);
    extra_stack_->addWidget(rebars_);
    extra_stack_->addWidget(rebar_);
    extra_stack_->addWidget(classes_);
    extra_stack_->addWidget(new QWidget(extra_stack_));
    g->addWidget(extra_stack_, 3, 1, 1, 2);

    // The order is that of basic_, and check_field() relies on the same index for the record's
    // values, basic_range() and set_basic().
    const char* const labels[5][2] = {{" E-Modul", " N/mm²"},
                                      {" G-Modul", " N/mm²"},
                                      {" alfa.t", " 1/°C"},
                                      {" spezif.Gewicht ", " kN/m³"},
                                      {" gamma.M ", ""}};
    // The row counter runs on through both loops: the five basic values take grid rows 4 to 8, the
    // seven variable rows 9 to 15.
    int row = 4;
    for (int i = 0; i < 5; ++i, ++row) {
        g->addWidget(new QLabel(tr_text(labels[i][0]), this), row, 0);
        basic_[static_cast<size_t>(i)] = named(new QLineEdit(this), 1380 + i);
        g->addWidget(basic_[static_cast<size_t>(i)], row, 1);
        g->addWidget(new QLabel(tr_text(labels[i][1]), this), row, 2);
    }
    for (int j = 0; j < 7; ++j, ++row) {
        row_labels_[static_cast<size_t>(j)] = named(new QLabel(this), 1410 + j);
        rows_[static_cast<size_t>(j)] = named(new QLineEdit(this), 1390 + j);
        row_units_[static_cast<size_t>(j)] = named(new QLabel(this), 1430 + j);
        g->addWidget(row_labels_[static_cast<size_t>(j)], row, 0);
        g->addWidget(rows_[static_cast<size_t>(j)], row, 1);
        g->addWidget(row_units_[static_cast<size_t>(j)], row, 2);
    }
    side->addLayout(g);
    // Searches the whole page below this widget, so it has to run after the last field has been
    // created. Names are aligned left, numbers right.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setAlignment(e == name_ || e == rebar_ ? Qt::AlignLeft : Qt::AlignRight);
    // One filter for the keys of the grid and its editors and the focus of the fields.
    qApp->installEventFilter(this);

    // The handlers below follow one pattern: change the table, show the result, report the change.
    // They use activated and clicked, which setCurrentIndex() and setChecked() do not send, so
    // show_values() cannot trigger them.
    connect(kinds_, &QComboBox::activated, this, [this](int index) {
        table().choose_kind(index);
        show_values();
        Q_EMIT modified();
    });
    connect(database_, &QRadioButton::clicked, this, [this] {
        table().choose_source(true);
        show_values();
        Q_EMIT modified();
    });
    connect(input_, &QRadioButton::clicked, this, [this] {
        table().choose_source(false);
        show_values();
        Q_EMIT modified();
    });
    auto database_choice = [this] {
        const bool taken = table().choose_database(names_->currentText().toStdString(),
                                                   rebars_->currentText().toStdString());
        // The fields are shown again even if the choice was not taken, which puts the boxes back
        // to what the table holds. Only a choice that was taken marks the page as modified.
        show_values();
        if (taken) Q_EMIT modified();
    };
    connect(names_, &QComboBox::activated, this, database_choice);
    connect(rebars_, &QComboBox::activated, this, database_choice);
    connect(classes_, &QComboBox::activated, this, [this](int index) {
        table().choose_service_class(index);
        Q_EMIT modified();
    });
    // These are the notifications after which another material may be current or its data may have
    // changed. The display is deferred to the event loop, so it reads the table after the handling
    // of the notification has finished.
    connect(grid_widget(), &GridWidget::notified, this, [this](int code) {
        if (code == GN_ROWMOVED || code == GN_APPEND || code == GN_DELETED || code == GN_SORTROWS ||
            code == GN_PASTE)
            QTimer::singleShot(0, this, [this] { show_values(); });
    });
}

// Fills all controls from one MateDetail of the table. Before add_controls() has run there is
// nothing to fill. While showing_ is set, eventFilter() ignores lost focus: disabling a field or
// switching a stacked page can take the focus away, and that must not start a check.
void MateTablePage::show_values() {
    if (!number_) return;
    showing_ = true;
    const MateDetail d = table().detail();
    number_->setText(d.valid ? QString::number(d.number) : QString());
    database_->setChecked(d.from_database);
    input_->setChecked(!d.from_database);
    set_items(kinds_, d.kinds, d.kind);
    set_items(names_, d.names, d.name_index);
    name_->setText(qs(d.name));
    name_->setMaxLength(d.concrete ? 15 : 31);
    name_stack_->setCurrentWidget(d.from_database ? static_cast<QWidget*>(names_) : name_);
    set_items(rebars_, d.rebars, d.rebar_index);
    rebar_->setText(qs(d.rebar_name));
    set_items(classes_, d.service_classes, d.service_index);
    product_->setText(qs(d.product));
    // Concrete is tested first and shows the rebar as a list or a text field, depending on the
    // source. Timber shows the product and the service class, and other materials get the two
    // empty pages.
    if (d.concrete) {
        extra_label_stack_->setCurrentWidget(rebar_label_);
        extra_stack_->setCurrentWidget(d.from_database ? static_cast<QWidget*>(rebars_) : rebar_);
    } else if (d.timber) {
        extra_label_stack_->setCurrentWidget(product_);
        extra_stack_->setCurrentWidget(classes_);
    } else {
        extra_label_stack_->setCurrentIndex(2);
        extra_stack_->setCurrentIndex(3);
    }
    for (int i = 0; i < 5; ++i) {
        QLineEdit* e = basic_[static_cast<size_t>(i)];
        e->setText(qs(d.basic[static_cast<size_t>(i)]));
        show_field(e, d.valid, d.basic_read_only[static_cast<size_t>(i)]);
    }
    for (int j = 0; j < 7; ++j) {
        const MateDetail::Row& r = d.rows[static_cast<size_t>(j)];
        row_labels_[static_cast<size_t>(j)]->setText(qs(r.label));
        row_units_[static_cast<size_t>(j)]->setText(qs(r.unit));
        rows_[static_cast<size_t>(j)]->setText(qs(r.text));
        // A row the material does not use is disabled, which also makes check_field() skip it.
        show_field(rows_[static_cast<size_t>(j)], r.used, r.read_only);
    }
    // Still inside showing_, since disabling the control that has the focus moves the focus on.
    for (QWidget* w : std::initializer_list<QWidget*>{database_, input_, kinds_, names_, name_,
                                                      rebars_, rebar_, classes_})
        w->setEnabled(d.valid);
    // The id of the field from which Enter or Tab leads back to the grid. It comes with each
    // material's detail, and eventFilter() compares against it.
    last_field_ = d.last_field;
    showing_ = false;
}

// Takes one field the user has left into the table. Names are stored after a test of their
// characters, numbers after a range check that may open a box. Fields that are disabled or
// read-only, and an invalid current material, are passed over.
void MateTablePage::check_field(QLineEdit* edit) {
    if (!edit || checking_ || !edit->isEnabled() || edit->isReadOnly()) return;
    const MateDetail d = table().detail();
    if (!d.valid) return;
    if (edit == name_ || edit == rebar_) {
        edit->setModified(false);
        // A character the record cannot hold leaves the stored name as it was.
        if (!typed_record_text(edit->text(), static_cast<std::size_t>(edit->maxLength()))) {
            edit->setText(qs(edit == name_ ? d.name : d.rebar_name));
            return;
        }
    }
    if (edit == name_) {
        table().enter_name(edit->text().toStdString());
        Q_EMIT modified();
        return;
    }
    if (edit == rebar_) {
        table().enter_rebar_name(edit->text().toStdString());
        Q_EMIT modified();
        return;
    }
    const MateRecord& m = table().current();
    // Set before any box can open: the box takes the focus, and a check started by that would run
    // inside this one.
    checking_ = true;
    edit->setModified(false);
    for (int i = 0; i < 5; ++i) {
        if (edit != basic_[static_cast<size_t>(i)]) continue;
        // The numbers are copied out of the record, so values[i] is still the former value after
        // set_basic() has changed the record. The last line of the loop needs it for its own check
        // of the text.
        const double values[5] = {m.E, m.G, m.alpha_t, m.gamma, m.gamma_m};
        double v = values[i];
        const FieldRange r = basic_range(i);
        // Read before tool_check_double(), which is given the edit and v. The copy makes sure that
        // the modified flag is decided by what the user typed.
        const std::string typed = edit->text().toStdString();
        if (tool_check_double(this, edit, FieldEvent::focus_out, r.decimals, v, r.min, r.max)) {
            table().set_basic(i, v);
            Q_EMIT modified();
        }
        // A refused text is checked again when the field is left the next time.
        edit->setModified(!tool_number_check(typed, r.decimals, values[i], r.min, r.max).accepted);
    }
    for (int j = 0; j < 7; ++j) {
        if (edit != rows_[static_cast<size_t>(j)]) continue;
        double v = material_value(m, j);
        // Refers to the local detail, not to the table, so the limits stay the same after
        // set_value(). These rows are checked with two decimals, while the basic values bring
        // their own number.
        const MateDetail::Row& r = d.rows[static_cast<size_t>(j)];
        const std::string typed = edit->text().toStdString();
        const double old = v;
        if (tool_check_double(this, edit, FieldEvent::focus_out, 2, v, r.min, r.max)) {
            table().set_value(j, v);
            Q_EMIT modified();
        }
        edit->setModified(!tool_number_check(typed, 2, old, r.min, r.max).accepted);
    }
    checking_ = false;
}

// Being installed on the application, this sees the events of every object in the program. Each
// branch therefore first makes sure that the object lies inside this page, and false lets the
// event go its normal way.
bool MateTablePage::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusOut && !showing_) {
        // Edits inside the grid are its cell editors; their text is committed by the grid and does
        // not belong to check_field().
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->parent() != nullptr &&
                                                            isAncestorOf(edit) &&
                                                            !grid_widget()->isAncestorOf(edit)) {
            // Checked from the event loop: a box of a refused value then takes the focus only
            // after this focus change has ended. Only a field the user changed is checked, and
            // only while its material is still the one shown.
            if (!edit->isModified()) return false;
            // The field may be destroyed before the event loop gets to the check; the QPointer is
            // then null and the check is dropped.
            QPointer<QLineEdit> target(edit);
            const int material = table().current().nr;
            QTimer::singleShot(0, this, [this, target, material] {
                if (target && table().current().nr == material) check_field(target);
            });
        }
        return false;
    }
    // Key events also pass through window objects that are no widgets, for which the cast above
    // gives null.
    if (event->type() != QEvent::KeyPress || !widget || !isAncestorOf(widget)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool forward = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                          key->key() == Qt::Key_Tab) &&
                         !(key->modifiers() & Qt::ShiftModifier);
    // With Shift held the key is left to the normal handling, so Shift+Tab still goes backwards.
    if (!forward) return false;
    GridWidget* grid = grid_widget();
    const auto current = table().grid().current();
    if ((widget == grid || grid->isAncestorOf(widget)) && current && current->col == 1) {
        // The cell's text has to be in the table before the focus moves on to the fields. If the E
        // field is disabled, the key goes on to the grid with the editor already committed.
        grid->commit_editor();
        QLineEdit* e = field(MATE_FIELD_E);
        if (!e->isEnabled()) return false;
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        return true;
    }
    if (widget == field(last_field_)) {
        leave_to_grid();
        // True consumes the key; otherwise the normal Tab handling would move the focus once more.
        return true;
    }
    return false;
}

}  // namespace rumo::tables
