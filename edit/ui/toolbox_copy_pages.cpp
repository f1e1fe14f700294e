// The copy, move and rotate pages of the toolbox; see toolbox_copy_pages.h.
#include "edit/ui/toolbox_copy_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "edit/toolbox_pages.h"
#include "edit/ui/page_parts.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "view/camera.h"

namespace rumo {

namespace {

// One widget serves four pages: the constructor asks the presenter whether the page rotates and
// whether it makes copies, and builds the controls to match. Picks and field texts go to the
// presenter, and show_state then redraws the controls, the camera radius and the preview from it.
// The global camera is shared state: saved_radius_ holds the radius without the preview, from
// which each enlargement starts and to which the destructor returns. updating_ and refusing_ keep
// the widget's own changes and the message box from being taken as input.
QString qs(const char* text) {
    return QString::fromStdString(tbx_translate(text));
}

// Gives the participle for the status line; both copying pages share the default.
const char* verb_of(int page) {
    switch (page) {
        case PAGE_SHIFT:
            return "verschoben";
        case PAGE_ROTATE:
            return "gedreht";
        default:
            return "kopiert";
    }
}

}  // namespace

// saved_radius_ is read in the initializer list because show_state, at the end of the body,
// already enlarges the camera's radius.
CopyPageWidget::CopyPageWidget(QWidget* parent, EditServices& services, int page)
    : ToolboxPage(parent, services), page_(services, page), saved_radius_(g_camera.model_radius) {
    setObjectName(QString("page_%1").arg(page));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    const bool rotates = page_.rotates();
    grid->addWidget(new QLabel(rotates ? qs("Drehpunkt (Knoten picken)")
                                       : qs("Verschiebungsvektor (zwei Knoten picken)"),
                               this),
                    0, 0, 1, 6);
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(axes[i], this), 1, 2 * i, Qt::AlignRight);
        grid->addWidget(make_field(IDC_TBX_X + i), 1, 2 * i + 1);
    }
    int row = 2;
    if (rotates) {
        grid->addWidget(new QLabel(qs("Winkel [°]"), this), row, 0, Qt::AlignRight);
        // Control 1404 has two meanings: the angle on pages that rotate, the number of copies on
        // the one that shifts and copies. Rotating with copies therefore needs a separate control
        // for the count.
        grid->addWidget(make_field(IDC_TBX_1404), row, 1);
        grid->addWidget(new QLabel(qs("Achse"), this), row, 2, Qt::AlignRight);
        axis_ = page_combo(this, "2458");
        axis_->setFixedWidth(72);
        grid->addWidget(axis_, row, 3);
        connect(axis_, &QComboBox::activated, this, [this](int) {
            if (updating_) return;
            page_.set_axis(tool_combo_get_data(axis_));
            show_state();
        });
        ++row;
    }
    if (page_.makes_copies()) {
        grid->addWidget(new QLabel(qs("Kopien"), this), row, 0, Qt::AlignRight);
        grid->addWidget(make_field(rotates ? IDC_TBX_COPIES_186 : IDC_TBX_1404), row, 1);
        grid->addWidget(new QLabel(qs("Inkrement"), this), row, 2, Qt::AlignRight);
        grid->addWidget(make_field(IDC_TBX_INCREMENT), row, 3);
        ++row;
        // loads_ and axis_ remain null on pages without these controls, so any use outside the
        // branch that makes them needs a test, as in show_state.
        loads_ = new QCheckBox(qs("inklusive Belastung"), this);
        loads_->setObjectName("2448");
        grid->addWidget(loads_, row, 1, 1, 5, Qt::AlignLeft);
        connect(loads_, &QCheckBox::clicked, this, [this](bool on) { page_.set_loads(on); });
        ++row;
    }
    // Fields of one width in even columns; what is left goes to the right.
    grid->setColumnStretch(6, 1);
    layout->addLayout(grid);

    radios_ = new QButtonGroup(this);
    const char* copy_modes[] = {"Gruppenzuordnung übernehmen", "Kopien nach Gruppe B",
                                "Kopien nach Gruppe B exclusiv"};
    const char* move_kinds[] = {"neue Knotennummern", "Knotennummern beibehalten"};
    // Pages that copy offer three group modes, the others two kinds of move. Both sets use the
    // same ids from IDC_TBX_RADIO on, and the presenter knows which set is meant.
    const int radio_count = page_.makes_copies() ? 3 : 2;
    for (int k = 0; k < radio_count; ++k) {
        auto* radio =
            new QRadioButton(qs(page_.makes_copies() ? copy_modes[k] : move_kinds[k]), this);
        radio->setObjectName(QString::number(IDC_TBX_RADIO + k));
        radios_->addButton(radio, IDC_TBX_RADIO + k);
        layout->addWidget(radio);
    }
    connect(radios_, &QButtonGroup::idClicked, this, [this](int id) { page_.set_radio(id); });

    layout->addStretch(1);
    layout->addWidget(status_line(verb_of(page)));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(group_button());
    buttons->addStretch(1);
    ok_ = ok_button();
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] { ok(); });
    show_state();
}

CopyPageWidget::~CopyPageWidget() {
    // Undoes the enlargement for the preview; after a successful OK this is the newly fitted
    // radius, not that of the opening.
    g_camera.model_radius = saved_radius_;
}

QLineEdit* CopyPageWidget::make_field(int control) {
    // The temporary byte array lives until the full expression ends, so the pointer is valid
    // during the call.
    QLineEdit* field = page_field(this, QString::number(control).toLatin1().constData());
    field->setFixedWidth(72);
    // Slots run from IDC_TBX_X, so a control outside the FIELDS consecutive ids would write past
    // the array. Slots of controls a page lacks stay null.
    fields_[control - IDC_TBX_X] = field;
    connect(field, &QLineEdit::editingFinished, this, [this, control] { field_done(control); });
    return field;
}

// Return or leaving a field hands its text to the presenter; a refusal keeps the field.
void CopyPageWidget::field_done(int control) {
    QLineEdit* field = fields_[control - IDC_TBX_X];
    // The warning box takes the focus and can raise editingFinished again for the same text;
    // refusing_ stops a second box.
    if (updating_ || refusing_ || !field->isEnabled()) return;
    const Entry e = page_.commit(control, field->text().toStdString());
    if (!e.accepted) {
        if (e.message.empty()) return;
        refusing_ = true;
        QMessageBox::warning(this, qs("Unzulässiger Wert"), QString::fromStdString(e.message));
        refusing_ = false;
        field->setFocus();
        field->selectAll();
        return;
    }
    show_state();
}

void CopyPageWidget::pick(int number, int kind, int modifier) {
    // Picks of kind 0 are dropped here and never reach the presenter.
    if (kind != 0 && page_.on_pick(number, kind, modifier)) show_state();
}

void CopyPageWidget::reread() {
    page_.reread();
    show_state();
}

void CopyPageWidget::show_state() {
    updating_ = true;
    for (int i = 0; i < FIELDS; ++i)
        if (fields_[i]) show_field(fields_[i], page_.field(IDC_TBX_X + i));
    if (loads_) loads_->setChecked(page_.loads());
    if (axis_) show_combo(axis_, page_.axis_combo());
    if (QAbstractButton* radio = radios_->button(page_.radio())) radio->setChecked(true);
    ok_->setEnabled(page_.ok_enabled());
    updating_ = false;
    const double* c = g_camera.model_centre;
    // The saved radius goes in, not the current one, so enlargements do not add up: with 10 saved
    // and 14 set by the last refresh, the next one starts from 10 again and can shrink. The radius
    // is set before the preview is shown, which has to fit into it.
    g_camera.model_radius = page_.view_radius(saved_radius_, {c[0], c[1], c[2]});
    show_preview(page_.preview());
}

void CopyPageWidget::ok() {
    // After a failed run the camera still has the radius enlarged for the preview; saving that
    // would make it permanent, so nothing below may run.
    if (!page_.ok()) return;
    // The operation fitted the view anew: that radius is the one to keep.
    saved_radius_ = g_camera.model_radius;
    refresh_status_line();
    // Must follow the saving of the radius, because show_state computes the next enlargement from
    // saved_radius_.
    show_state();
}

}  // namespace rumo
