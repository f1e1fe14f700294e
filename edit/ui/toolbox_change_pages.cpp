// The member and node change pages of the toolbox; see toolbox_change_pages.h.
#include "edit/ui/toolbox_change_pages.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "edit/edit_texts.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Two toolbox widgets that keep no edit state of their own: each holds a presenter, hands it
// picks, clicks and field texts, and then redraws its controls from it in show_state. Field texts
// arrive through the page's event filter, which turns Return or loss of focus into a commit.
// Filling the controls can itself raise signals and focus events, so show_state sets updating_ for
// its duration and the handlers for the list, the radios and the commits return early. refusing_
// does the same while the box about a refused text is open. On closing, both destructors close
// their presenter, and the node page first takes its marks out of the view.
QString qs(std::string_view text) {
    return QString::fromStdString(tbx_translate(text));
}

QLineEdit* number_field(QWidget* page, const char* id) {
    auto* field = new QLineEdit(page);
    field->setObjectName(id);
    field->setFixedWidth(80);
    // The page itself is the filter, so a field made here is committed only if the page's
    // eventFilter compares `watched` with it.
    field->installEventFilter(page);
    return field;
}

QLabel* wrapped(QWidget* page, const char* text) {
    auto* label = new QLabel(qs(text), page);
    label->setWordWrap(true);
    return label;
}

// Focus loss and Return take a field's text; Return never reaches a button of the dialog.
bool is_commit_event(QEvent* event) {
    if (event->type() == QEvent::FocusOut) return true;
    if (event->type() != QEvent::KeyPress) return false;
    // The cast holds because anything but a key press has returned by now. Key_Enter is the key of
    // the number pad, Key_Return the main one.
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A refused text: the box, then the field keeps the focus with its text selected.
void refuse(QWidget* page, QLineEdit* field, const Entry& entry, bool& refusing) {
    // The box takes the focus from the field, and that FocusOut would commit the same refused text
    // again and open a second box. The flag belongs to the page and is tested by its commit
    // method; it is cleared before the focus goes back.
    refusing = true;
    QMessageBox::warning(page, qs("Unzulässiger Wert"), QString::fromStdString(entry.message));
    refusing = false;
    field->setFocus();
    field->selectAll();
}

}  // namespace

// show_state must come last here, since it fills list_, number_ and swap_ without null checks.
MemberChangeWidget::MemberChangeWidget(QWidget* parent, EditServices& services)
    : ToolboxPage(parent, services), page_(services) {
    setObjectName("page_190");
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(qs(" Stab"), this));
    list_ = new QListWidget(this);
    list_->setObjectName("2449");
    list_->setFont(QFont("monospace"));
    list_->setFixedWidth(90);
    left->addWidget(list_, 1);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(qs("Stabnummer ändern in "), this));
    number_ = number_field(this, "1400");
    row->addWidget(number_);
    row->addStretch(1);
    right->addLayout(row);
    right->addWidget(wrapped(this, "alle Bezüge werden automatisch angepasst"));
    right->addSpacing(8);

    auto* orientation = new QGroupBox(qs("Orientierung"), this);
    auto* inner = new QHBoxLayout(orientation);
    inner->addWidget(new QLabel(qs("Anfangs- / Endknoten"), orientation));
    // No undo copy: reversing again undoes it, so the button has neither bitmap nor tool tip.
    swap_ = new QPushButton(qs("tauschen"), orientation);
    swap_->setObjectName("1");
    // Qt lets Return press an autoDefault button of a dialog; here that would reverse the member
    // while the user types a number.
    swap_->setAutoDefault(false);
    inner->addWidget(swap_);
    inner->addStretch(1);
    right->addWidget(orientation);
    right->addWidget(wrapped(this, "die Belastung bleibt unverändert erhalten"));
    right->addWidget(wrapped(this,
                             "die Zuordnung der Querschnitte ist manuell zu korrigieren, falls "
                             "diese gedreht, gespiegelt, unsymmetrisch oder gevoutet sind"));
    right->addStretch(1);
    layout->addLayout(right, 1);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row_index) {
        // clear() and setCurrentRow() in show_state raise this signal too, hence the flag. Row -1
        // means no current row, for which item() would give null.
        if (updating_ || row_index < 0) return;
        // The presenter is given the entry's stored data, not its row, so the two need not agree.
        if (page_.select(list_->item(row_index)->data(Qt::UserRole).toInt())) show_state();
    });
    connect(swap_, &QPushButton::clicked, this, [this] {
        page_.swap();
        show_state();
    });
    show_state();
}

// The body runs before the members and child widgets are destroyed, so the presenter is closed
// while page_ is still whole.
MemberChangeWidget::~MemberChangeWidget() {
    page_.close();
}

void MemberChangeWidget::pick(int number, int kind, int modifier) {
    // A pick the presenter does not take leaves the controls alone, and with them a text that is
    // still being typed.
    if (page_.on_pick(number, kind, modifier)) show_state();
}

// After an undo the model may have lost or renumbered the member, so the page reads it again.
void MemberChangeWidget::reread() {
    page_.reread();
    show_state();
}

void MemberChangeWidget::show_state() {
    updating_ = true;
    const auto& entries = page_.list();
    // With an equal count the items are kept and only overwritten, which avoids rebuilding the
    // list at each refresh. If 5 rows are shown and 4 entries come, the list is emptied and the
    // loop below adds 4 new rows.
    if (list_->count() != static_cast<int>(entries.size())) list_->clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        const int r = static_cast<int>(i);
        // After clear() the count grows by one per pass, so item(r) exists when it is fetched in
        // the next line.
        if (r >= list_->count()) list_->addItem(QString());
        QListWidgetItem* item = list_->item(r);
        item->setText(QString::fromStdString(entries[i].text));
        item->setData(Qt::UserRole, entries[i].data);
    }
    list_->setCurrentRow(page_.selected_index());
    // There is no current item when the list is empty or the index is -1, so the pointer is tested
    // before scrolling.
    if (list_->currentItem()) list_->scrollToItem(list_->currentItem());
    const FieldState f = page_.number_field();
    number_->setText(QString::fromStdString(f.text));
    number_->setEnabled(f.enabled);
    // Reversing depends on the same condition as renumbering, so the button takes its state from
    // the number field.
    swap_->setEnabled(f.enabled);
    updating_ = false;
}

void MemberChangeWidget::commit_number() {
    // Disabling a field that has the focus sends it a FocusOut in the middle of show_state;
    // updating_ keeps that from being taken as input.
    if (updating_ || refusing_ || !number_->isEnabled()) return;
    const Entry e = page_.commit_number(number_->text().toStdString());
    if (!e.accepted) {
        // A refusal without a message is silent: the text stays as typed and the focus goes where
        // the user sent it.
        if (!e.message.empty()) refuse(this, number_, e, refusing_);
        return;
    }
    // The presenter's own form of the number replaces the typed one even if nothing changed. The
    // full redraw is needed only after a change, as the list then holds other entries.
    number_->setText(QString::fromStdString(e.shown));
    if (e.changed) show_state();
}

bool MemberChangeWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == number_ && is_commit_event(event)) {
        commit_number();
        // Return is swallowed so that the dialog does not see it. A FocusOut goes on to the base
        // class, because the line edit needs it for its own handling. After Return the field still
        // has the focus, so leaving it commits the shown text once more.
        if (event->type() == QEvent::KeyPress) return true;
    }
    return ToolboxPage::eventFilter(watched, event);
}

NodeChangeWidget::NodeChangeWidget(QWidget* parent, EditServices& services)
    : ToolboxPage(parent, services), page_(services) {
    setObjectName("page_188");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 20);
    grid->setColumnStretch(2, 1);
    grid->setVerticalSpacing(3);
    struct Row {
        const char* radio;
        const char* scope;
        const char* field_label;
        bool metres;
    };
    const Row rows[3] = {
        {"Knoten zusammenfassen:", "per Mausklick", "wenn Abstand    <", true},
        {"Knoten zusammenfassen:", "aktuelle Gruppe", "wenn Abstand    <", true},
        {"Systemdaten skalieren:", "aktuelle Gruppe", "Skalierungsfaktor", false},
    };
    for (int m = 0; m < 3; ++m) {
        // Each mode takes two grid rows, the radio above and its scope and field below: mode 2 has
        // its radio in row 4 and its field in row 5.
        const int r = 2 * m;
        radios_[m] = new QRadioButton(qs(rows[m].radio), this);
        radios_[m]->setObjectName(QString::number(IDC_NCHG_RADIO + m));
        grid->addWidget(radios_[m], r, 0, 1, 5);
        auto* scope = new QHBoxLayout;
        scope->addWidget(new QLabel(qs(rows[m].scope), this));
        // The first mode works by mouse click and has no group name, so groups_ is shifted by one:
        // mode 1 uses groups_[0], mode 2 groups_[1].
        if (m > 0) {
            scope->addSpacing(6);
            groups_[m - 1] = new QLabel(this);
            groups_[m - 1]->setObjectName(QString::number(IDC_NCHG_GROUP + m - 1));
            scope->addWidget(groups_[m - 1]);
        }
        scope->addStretch(1);
        grid->addLayout(scope, r + 1, 1);
        grid->addWidget(new QLabel(qs(rows[m].field_label), this), r + 1, 2, Qt::AlignRight);
        fields_[m] = number_field(this, m == 0 ? "1400" : m == 1 ? "1401" : "1402");
        grid->addWidget(fields_[m], r + 1, 3);
        if (rows[m].metres) grid->addWidget(new QLabel(qs(" m"), this), r + 1, 4);
        // `m` is captured by value because the loop variable is gone when the click comes. The
        // signal clicked is not raised by setChecked, so show_state does not start it.
        connect(radios_[m], &QRadioButton::clicked, this, [this, m] {
            if (updating_) return;
            page_.set_radio(IDC_NCHG_RADIO + m);
            show_state();
        });
    }
    grid->setColumnMinimumWidth(4, 20);
    layout->addLayout(grid);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    define_ = group_button();
    define_->setAutoDefault(false);
    ok_ = ok_button();
    ok_->setAutoDefault(false);
    buttons->addWidget(define_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The state is shown again whatever ok() did, so that fields, marks and preview match the
        // presenter afterwards.
        page_.ok();
        show_state();
    });
    show_state();
}

NodeChangeWidget::~NodeChangeWidget() {
    // The marks are kept by the view, which outlives this page, so they would stay highlighted
    // after a tab change.
    services().view().unmark_all(MarkBlock::nodes, dbm_mrec(CHAP_KNOT));
    page_.close();
}

void NodeChangeWidget::pick(int number, int kind, int modifier) {
    if (page_.on_pick(number, kind, modifier)) show_state();
}

void NodeChangeWidget::reread() {
    page_.reread();
    show_state();
}

void NodeChangeWidget::show_state() {
    updating_ = true;
    for (int m = 0; m < 3; ++m) {
        // Radios of one parent exclude each other in Qt, and setChecked(false) does not clear the
        // checked one. Going from mode 0 to mode 2, radio 0 stays on until the last pass checks
        // radio 2.
        radios_[m]->setChecked(page_.radio() == IDC_NCHG_RADIO + m);
        const FieldState f = page_.field(IDC_NCHG_DISTANCE + m);
        fields_[m]->setText(QString::fromStdString(f.text));
        fields_[m]->setEnabled(f.enabled);
    }
    const QString group = QString::fromStdString(page_.group_text());
    for (QLabel* g : groups_) g->setText(group);
    define_->setEnabled(page_.define_enabled());
    ok_->setEnabled(page_.ok_enabled());
    mark_nodes();
    show_preview(page_.preview());
    updating_ = false;
}

// The nodes that would merge are drawn in the highlight colour.
void NodeChangeWidget::mark_nodes() {
    ViewSink& view = services().view();
    // Clearing first takes the mark from nodes that no longer qualify, for instance after a
    // smaller distance was entered. One repaint at the end covers both steps.
    view.unmark_all(MarkBlock::nodes, dbm_mrec(CHAP_KNOT));
    for (int n : page_.marked_nodes()) view.mark(MarkBlock::nodes, n);
    view.repaint();
}

void NodeChangeWidget::commit(int control) {
    // `control` must be IDC_NCHG_DISTANCE plus 0 to 2, as eventFilter passes it; it is the index
    // into fields_ without a range check.
    QLineEdit* field = fields_[control - IDC_NCHG_DISTANCE];
    if (updating_ || refusing_ || !field->isEnabled()) return;
    const Entry e = page_.commit(control, field->text().toStdString());
    if (!e.accepted) {
        if (!e.message.empty()) refuse(this, field, e, refusing_);
        return;
    }
    field->setText(QString::fromStdString(e.shown));
    if (e.changed) show_state();
}

bool NodeChangeWidget::eventFilter(QObject* watched, QEvent* event) {
    for (int m = 0; m < 3; ++m) {
        if (watched != fields_[m] || !is_commit_event(event)) continue;
        commit(IDC_NCHG_DISTANCE + m);
        // As on the member page, Return ends here, while a FocusOut runs on through the loop to
        // the base class.
        if (event->type() == QEvent::KeyPress) return true;
    }
    return ToolboxPage::eventFilter(watched, event);
}

}  // namespace rumo
