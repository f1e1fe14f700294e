// The cross-section page's widget and the section toolbox; see section_page_widget.h.
#include "edit/ui/section_page_widget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "edit/edit_texts.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "frame/toolbox/work_dialog.h"
#include "platform/text/c_format.h"

namespace rumo {

// ---- the section toolbox ----

SectionToolbox::SectionToolbox(QWidget* parent, const QuerRecord& section, EditServices& services)
    : QDialog(parent) {
    setObjectName("dlg_quer_toolbox");
    setWindowTitle(page_text(" Toolbox Querschnitte"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page_label(this, " Querschnitt auf die gesamte aktuelle Gruppe aufbringen:"));
    // Section 3 named "IPE 200" gives " 3: IPE 200". The size passed along bounds the read of the
    // fixed name field in the record.
    const std::string shown =
        format_c(" %i: %s", section.nr, record_name_get(section.name, sizeof section.name).c_str());
    layout->addWidget(page_label(this, "", "2500"));
    // The label is found again by the id given as its object name one line above. The search
    // covers the children of this dialog, so the page's own label "2500" does not get in the way.
    findChild<QLabel*>("2500")->setText(QString::fromStdString(shown));
    auto* buttons = new QHBoxLayout;
    auto* group = new QPushButton(page_text("Gruppe definieren"), this);
    group->setObjectName("1010");
    auto* ok = new QPushButton(page_text("OK (undo)"), this);
    ok->setObjectName("1");
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    ok->setToolTip(page_text("Diese Aktion kann rückgängig") + "\n" + page_text("gemacht werden"));
    auto* cancel = new QPushButton(page_text("Abbrechen"), this);
    cancel->setObjectName("2");
    // A push button in a dialog is auto-default unless told otherwise and would click itself on
    // Return. With that off, Return on these two reaches keyPressEvent below, which moves the
    // focus on, and Abbrechen remains the default button.
    for (QPushButton* b : {group, ok}) b->setAutoDefault(false);
    cancel->setDefault(true);
    buttons->addWidget(group);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The number is copied because the click comes after the constructor has returned, when the
    // reference to the record may no longer hold. The services are captured by reference and must
    // outlive the dialog.
    const int nr = section.nr;
    // Leaves the dialog open, so the group can be defined first and the section applied to it
    // afterwards.
    connect(group, &QPushButton::clicked, this, [&services] { services.open_groups(); });
    // The result 1 tells the caller that the model was changed and the view needs a repaint;
    // Abbrechen ends with 0 and causes none.
    connect(ok, &QPushButton::clicked, this, [this, nr, &services] {
        section_to_group(nr, services);
        done(1);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
}

// Return walks through the controls like Tab and does not apply the section by itself; on
// Abbrechen ("2") it closes with 0. Escape undoes the typing in a line edit if one has the focus
// and is otherwise swallowed, so it does not close the dialog as QDialog would.
void SectionToolbox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() && focusWidget()->objectName() == "2") {
            done(0);
            return;
        }
        focusNextChild();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (auto* f = qobject_cast<QLineEdit*>(focusWidget())) f->undo();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the page ----

QPushButton* SectionPageWidget::tool_button(const char* id, const char* tip,
                                            QStyle::StandardPixmap icon, const char* text) {
    // With a text the icon argument is ignored: the "Ax" button passes SP_CustomBase merely to
    // fill the parameter.
    auto* b = new QPushButton(this);
    b->setObjectName(id);
    if (text)
        b->setText(page_text(text));
    else
        b->setIcon(style()->standardIcon(icon));
    if (tip) b->setToolTip(page_text(tip));
    // Keeps Return typed in a field from pressing a tool button of the surrounding dialog.
    b->setAutoDefault(false);
    return b;
}

// Builds the controls and connects them to page_. The handlers share one pattern: hand the input
// to page_, then let show_state redraw everything from page_.state(), so no control keeps a value
// of its own that page_ does not know. The first show_state comes last because it dereferences the
// control pointers set up here.
SectionPageWidget::SectionPageWidget(QWidget* parent, EditServices& services)
    : PickPageWidget(parent), page_(services), services_(services) {
    setObjectName("dlg_obj_quer");
    auto* grid = new QGridLayout(this);
    make_list(grid, 0, "Querschnitt", "Querschnitt einfügen <Einfg>", "Querschnitt löschen <Entf>");

    type_ = page_label(this, "", "1518");
    type_->setToolTip(page_text("Querschnittstyp"));
    grid->addWidget(type_, 0, 2, 1, 2);
    name_ = page_field(this, "1087");
    name_->setReadOnly(true);
    grid->addWidget(name_, 0, 4, 1, 3);

    grid->addWidget(page_label(this, " Material "), 1, 2);
    material_ = page_combo(this, "2264");
    grid->addWidget(material_, 1, 3, 1, 3);
    material_warning_ = page_warning(this, "2520");
    grid->addWidget(material_warning_, 1, 6);
    // activated comes from a choice by the user and not from setting the index in code, so
    // show_state can refill the combo without calling back into page_. What is passed is the data
    // of the chosen item, not its index, so the order of the list does not matter.
    connect(material_, &QComboBox::activated, this, [this] {
        page_.choose_material(tool_combo_get_data(material_));
        show_state();
    });
    behaviour_ = page_combo(this, "2296");
    behaviour_->setToolTip(page_text("Tragfähigkeit für Normalkraft"));
    grid->addWidget(behaviour_, 2, 3, 1, 3);
    connect(behaviour_, &QComboBox::activated, this, [this] {
        page_.choose_behaviour(tool_combo_get_data(behaviour_));
        show_state();
    });

    values_caption_ = page_label(this, " Querschnittswerte", "2500");
    grid->addWidget(values_caption_, 3, 2, 1, 2);
    position_ = page_combo(this, "2295");
    grid->addWidget(position_, 3, 4, 1, 3);
    // Unlike material and behaviour, the position is passed as the index in the list, so the order
    // of the entries has a meaning here.
    connect(position_, &QComboBox::activated, this, [this](int index) {
        page_.choose_position(index);
        show_state();
    });

    // Two columns of values: heights, edges and angles; areas and moments of inertia.
    const struct {
        // Serves both as the slot in value_ and as the field number given to enter_value.
        int field;
        const char* id;
        const char* label;
        const char* unit;
        // The cell of the label; the field and the unit take the next two columns. A.x at column 5
        // has its field in column 6 and its unit in column 7.
        int row, col;
    } values[FIELD_COUNT] = {
        {FIELD_HY, "1096", " h.y ", " cm", 4, 2},  {FIELD_HZ, "1097", " h.z ", " cm", 5, 2},
        {FIELD_AX, "1089", "A.x ", " cm²", 4, 5},  {FIELD_A1, "1090", "A.1 ", " cm²", 5, 5},
        {FIELD_A2, "1091", "A.2 ", " cm²", 6, 5},  {FIELD_IX, "1092", " I.x  ", " cm4", 7, 5},
        {FIELD_I1, "1093", " I.1 ", " cm4", 8, 5}, {FIELD_I2, "1094", " I.2 ", " cm4", 9, 5},
    };
    // The rows must cover the field numbers 0 to FIELD_COUNT - 1 once each, since show_state runs
    // over all slots of value_. A new field without a row would leave a zero-filled entry here and
    // a null pointer in its slot.
    for (const auto& v : values) {
        QLabel* l = page_label(this, v.label,
                               v.field == FIELD_A1   ? "2575"
                               : v.field == FIELD_A2 ? "2576"
                                                     : nullptr);
        // Zero is a valid entry for the two shear areas: it means that shear deformation is
        // neglected, which the tooltip tells the user.
        if (v.field == FIELD_A1 || v.field == FIELD_A2)
            l->setToolTip(page_text("Schubfläche (0=Querkraftverformungen werden vernachlässigt)"));
        grid->addWidget(l, v.row, v.col);
        QLineEdit* f = page_field(this, v.id);
        f->setAlignment(Qt::AlignRight);
        value_[v.field] = f;
        grid->addWidget(f, v.row, v.col + 1);
        grid->addWidget(page_label(this, v.unit), v.row, v.col + 2);
        // A copy for the handler: the table is local to the constructor and is gone when the user
        // types.
        const int field = v.field;
        // editingFinished comes on Return and also when the focus leaves the field, so a typed
        // value is taken over without being confirmed. field_done receives the function that hands
        // the text to page_.
        connect(f, &QLineEdit::editingFinished, this, [this, f, field] {
            field_done(f,
                       [this, field](const std::string& t) { return page_.enter_value(field, t); });
        });
    }
    // Takes the member pointer by reference and sets it, so one call creates the label, the field
    // and the unit in columns 2 to 4 and stores the field. Capturing by reference is fine as the
    // lambda is called within the constructor and not kept.
    const auto read_only_field = [&](QLineEdit*& f, const char* id, const char* label,
                                     const char* tip, int row) {
        QLabel* l = page_label(this, label);
        grid->addWidget(l, row, 2);
        f = page_field(this, id);
        f->setReadOnly(true);
        f->setAlignment(Qt::AlignRight);
        f->setToolTip(page_text(tip));
        grid->addWidget(f, row, 3);
        grid->addWidget(page_label(this, " cm"), row, 4);
    };
    read_only_field(y_right_, "1100", " y.r ", "Abstand des rechten Randes von der Stabachse", 6);
    read_only_field(z_top_, "1101", " z.o ", "Abstand des oberen Randes von der Stabachse", 7);
    grid->addWidget(page_label(this, " d-phi  "), 8, 2);
    dphi_ = page_field(this, "1517");
    dphi_->setAlignment(Qt::AlignRight);
    dphi_->setToolTip(page_text("Einbauwinkel"));
    grid->addWidget(dphi_, 8, 3);
    grid->addWidget(page_label(this, " °"), 8, 4);
    connect(dphi_, &QLineEdit::editingFinished, this, [this] {
        field_done(dphi_, [this](const std::string& t) { return page_.enter_dphi(t); });
    });
    grid->addWidget(page_label(this, " phi.y-1   "), 9, 2);
    // A label and not a field: this angle is shown from the state, while d-phi above it is the one
    // that can be typed.
    phi_ = page_label(this, "", "1516");
    phi_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(phi_, 9, 3);
    grid->addWidget(page_label(this, " °"), 9, 4);

    // The tool row: databases, editors, shape and reinforcement.
    auto* tools = new QHBoxLayout;
    choose_db_ =
        tool_button("1801", "Globale Querschnittsdatenbank wählen", QStyle::SP_DriveHDIcon);
    pick_global_ =
        tool_button("1139", "Querschnitt aus globaler Datenbank wählen", QStyle::SP_DirOpenIcon);
    pick_project_ = tool_button("1138", "Querschnitt aus lokaler Datenbank wählen",
                                QStyle::SP_FileDialogContentsView);
    program_ = tool_button("1141", "Querschnitte in lokaler Datenbank bearbeiten",
                           QStyle::SP_ComputerIcon);
    parametric_ = tool_button("1143", "Parametrisierten Querschnitt erzeugen",
                              QStyle::SP_FileDialogDetailedView);
    to_static_ = tool_button("1145", "Statische Werte (kein Spannungsnachweis)",
                             QStyle::SP_CustomBase, "Ax");
    rotate_ = tool_button("1800", "Querschnitt um 90° drehen", QStyle::SP_BrowserReload);
    mirror_y_ = new QCheckBox(page_text("y"), this);
    mirror_y_->setObjectName("2340");
    mirror_y_->setToolTip(page_text("Querschnitt an der y-Achse spiegeln"));
    mirror_z_ = new QCheckBox(page_text("z"), this);
    mirror_z_->setObjectName("2341");
    mirror_z_->setToolTip(page_text("Querschnitt an der z-Achse spiegeln"));
    haunch_ = tool_button("1802", "Querschnitt als Voute definieren", QStyle::SP_ArrowUp);
    reinforcement_button_ =
        tool_button("1803", "Angaben zur Bewehrung", QStyle::SP_FileDialogListView);
    // Left out of the tool row below; it goes beside the mouse modes in row 11.
    toolbox_ = tool_button("1631", "Toolbox Querschnitte", QStyle::SP_DialogOkButton);
    for (QWidget* w : std::initializer_list<QWidget*>{
             choose_db_, pick_global_, pick_project_, program_, parametric_, to_static_, rotate_,
             mirror_y_, mirror_z_, haunch_, reinforcement_button_})
        tools->addWidget(w);
    tools->addStretch(1);
    grid->addLayout(tools, 10, 2, 1, 7);

    connect(choose_db_, &QPushButton::clicked, this, [this] {
        // Blocks the main window behind the object dialog for the length of the call. The parent
        // may be null, hence the test both before and after.
        if (QWidget* main = window()->parentWidget()) main->setEnabled(false);
        page_.choose_global_database();
        if (QWidget* main = window()->parentWidget()) main->setEnabled(true);
        show_state();
    });
    connect(pick_global_, &QPushButton::clicked, this, [this] {
        page_.pick_global();
        show_state();
    });
    connect(pick_project_, &QPushButton::clicked, this, [this] {
        page_.pick_project();
        show_state();
    });
    connect(program_, &QPushButton::clicked, this, [this] {
        page_.section_program();
        show_state();
    });
    // The library puts its modeless dialog into library_dialog_ and reports through
    // section_edited. The call can return with that dialog still open, so page_ is told from the
    // pointer whether there is one; the pointer turns null by itself when the dialog is destroyed.
    // The haunch button works the same way.
    connect(parametric_, &QPushButton::clicked, this, [this] {
        page_.parametric(&library_dialog_, this);
        page_.set_sub_dialog_open(!library_dialog_.isNull());
        show_state();
    });
    connect(to_static_, &QPushButton::clicked, this, [this] {
        page_.to_static();
        show_state();
    });
    connect(rotate_, &QPushButton::clicked, this, [this] {
        page_.rotate();
        show_state();
    });
    for (QCheckBox* m : {mirror_y_, mirror_z_})
        connect(m, &QCheckBox::clicked, this, [this] {
            // Both boxes are passed whichever was clicked: with y ticked and z clear, page_ gets
            // (true, false). It receives the wanted state and not a toggle.
            page_.mirror(mirror_y_->isChecked(), mirror_z_->isChecked());
            show_state();
        });
    connect(haunch_, &QPushButton::clicked, this, [this] {
        page_.haunch(&library_dialog_, this);
        page_.set_sub_dialog_open(!library_dialog_.isNull());
        show_state();
    });
    connect(reinforcement_button_, &QPushButton::clicked, this, [this] { open_reinforcement(); });
    connect(toolbox_, &QPushButton::clicked, this, [this] {
        // Runs modally on the current section. The view is repainted when the result is not 0,
        // that is after OK; cancelling leaves it alone.
        SectionToolbox box(this, page_.current(), services_);
        if (box.exec() != 0) services_.view().repaint();
    });

    modes_ = std::make_unique<ModeButtons>(
        this, grid, 11, 0, page_text("Maus = einem Stababschnitt zuordnen"), [this](int mode) {
            page_.choose_mode(mode);
            show_state();
        });
    // This page offers two mouse modes, so the third button of the shared row is hidden.
    if (QAbstractButton* third = modes_->group->button(2)) third->hide();
    grid->addWidget(toolbox_, 11, 2);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(6, 1);

    // The page's data is filled before it is displayed; on_reread keeps the same order.
    page_.refill();
    show_state();
}

// Deleting a null pointer does nothing, so this also holds with no library dialog open. page_ is
// closed after that, while it can no longer be reached by a late section_edited.
SectionPageWidget::~SectionPageWidget() {
    // The library's dialog reports to this page: it goes first.
    delete library_dialog_.data();
    page_.close();
}

// The reinforcement dialog takes precedence over a library dialog; the result is null when neither
// is open.
QWidget* SectionPageWidget::sub_dialog() const {
    if (reinforcement_) return reinforcement_.data();
    return library_dialog_.data();
}

// Called by the library's dialog while it is open. The report goes on unchanged to page_, and the
// redraw then shows the edited section.
void SectionPageWidget::section_edited(int what, const SectionDialogBlock& block) {
    page_.section_edited(what, block);
    show_state();
}

// Hides the object dialog, waits until the reinforcement dialog is closed and then restores the
// page. Events are handled during the wait, so picks arrive in on_pick and the page itself may be
// closed before the call returns.
void SectionPageWidget::open_reinforcement() {
    // Saved first, since the next line overwrites the mode that is put back after the wait.
    const int mode = page_.state().mode;
    page_.choose_mode(SectionPage::MODE_SUB_DIALOG);
    QWidget* work = window();
    // The main window stays usable meanwhile: a command there that closes the object dialog
    // ends the reinforcement dialog with it.
    const WaitingCall call(this, [this] {
        // Rejecting the dialog ends its wait, so open_reinforcement_dialog below returns and this
        // function can finish.
        if (reinforcement_) reinforcement_->reject();
    });
    work->hide();
    // The parent is the main window, as the object dialog is hidden meanwhile. The page is passed
    // as owner but ignores the result codes, and the returned code is not needed either.
    // reinforcement_ is filled for the duration of the call, which is how on_pick finds the
    // dialog.
    open_reinforcement_dialog(work->parentWidget(), page_.current().nr, services_, this,
                              &reinforcement_);
    // After a close neither the page nor its window may be touched. call lives on the stack of
    // this function, so it can still be asked.
    if (call.closed()) return;
    work->show();
    // Plain section picks went to the dialog and not to page_, so the page returns to its own
    // section, selected anew after the dialog may have changed its data.
    page_.select(page_.current().nr);
    page_.choose_mode(mode);
    show_state();
}

void SectionPageWidget::on_pick(int number, int kind, int modifier) {
    // Refreshed at each pick because the dialogs can close without telling the page; the guarded
    // pointers show what is still open.
    page_.set_sub_dialog_open(!library_dialog_.isNull() || !reinforcement_.isNull());
    // A section pick without a modifier belongs to the open reinforcement dialog and stops here.
    // Other kinds, and section picks with a modifier, still go to page_.
    if (reinforcement_ && kind == SectionPage::PICK_SECTION && modifier == 0) {
        if (auto* d = qobject_cast<ReinforcementDialog*>(reinforcement_.data()))
            d->on_pick(number, kind);
        return;
    }
    // page_ answers false when the pick calls for no redraw.
    if (!page_.on_pick(number, kind, modifier)) return;
    show_state();
}

void SectionPageWidget::on_reread() {
    page_.refill();
    show_state();
}

// Writes one snapshot of the state into the controls. updating_ marks the whole refill and is
// cleared as the last step, so a return added in between would leave it set.
void SectionPageWidget::show_state() {
    updating_ = true;
    const SectionPageState s = page_.state();
    show_list(s.number_read_only);
    type_->setText(QString::fromStdString(s.type_text));
    show_field(name_, s.name);
    // Repeated after show_field so that the name stays read-only whatever that call did to the
    // field.
    name_->setReadOnly(true);
    show_combo(material_, s.material);
    material_warning_->setVisible(s.material_warning);
    show_combo(behaviour_, s.behaviour);
    show_combo(position_, s.position);
    // The loop index is the field number, matching the slots filled from the table in the
    // constructor.
    for (int f = 0; f < FIELD_COUNT; ++f) show_field(value_[f], s.value[f]);
    y_right_->setText(QString::fromStdString(s.y_right));
    z_top_->setText(QString::fromStdString(s.z_top));
    show_field(dphi_, s.dphi);
    phi_->setText(QString::fromStdString(s.phi));
    values_caption_->setText(QString::fromStdString(s.values_caption));
    // setChecked does not emit clicked, so this does not call page_.mirror again.
    mirror_y_->setChecked(s.mirror_y);
    mirror_z_->setChecked(s.mirror_z);
    mirror_y_->setEnabled(s.mirror_enabled);
    mirror_z_->setEnabled(s.mirror_enabled);
    toolbox_->setEnabled(s.toolbox);
    choose_db_->setEnabled(s.choose_global_db);
    pick_global_->setEnabled(s.pick_global);
    pick_project_->setEnabled(s.pick_project);
    program_->setEnabled(s.section_program);
    parametric_->setEnabled(s.parametric);
    to_static_->setEnabled(s.to_static);
    rotate_->setEnabled(s.rotate);
    haunch_->setEnabled(s.haunch);
    reinforcement_button_->setEnabled(s.reinforcement);
    modes_->show(s.mode, s.modes_enabled);
    objects_->insert->setEnabled(s.insert_enabled);
    objects_->remove->setEnabled(s.delete_enabled);
    updating_ = false;
}

}  // namespace rumo
