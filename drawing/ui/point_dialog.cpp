// The point dialog's controls over PointEntry.
#include "drawing/ui/point_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "drawing/draw_paths.h"
#include "drawing/ui/help_button.h"
#include "platform/text/c_format.h"

namespace rumo {

namespace {

// Two fields per form, in form order: form f owns fields 2f and 2f + 1, so form 1 has fields 2 and
// 3, dx and dy. The constructor builds its rows by this rule.
const char* const kFieldLabels[POINT_FIELD_COUNT] = {"Länge", "Winkel", "dx", "dy", "Px", "Py"};
const char* const kFormTexts[3] = {"polar", "kartesisch relativ", "kartesisch absolut"};

// Rounding comes first so that tiny remainders vanish: 2.0000001 becomes 2 and shows as "2", while
// %.15g alone would print all its digits.
QString ShownNumber(double v) {
    // Fifteen significant digits of the value rounded to six decimals: 5 stays "5".
    return QString::fromStdString(format_c("%.15g", RoundDecimals(v, 6)));
}

}  // namespace

// Without `rememberedForm` the dialog starts with form 0, polar. The pointer is kept until OK, so
// the caller's variable must outlive the dialog.
CPointDlg::CPointDlg(QWidget* parent, const CPoint3D& a, const CPoint3D& b, int16_t* rememberedForm)
    : QDialog(parent),
      entry_(a, b, rememberedForm ? *rememberedForm : 0),
      remembered_(rememberedForm) {
    setObjectName(QStringLiteral("400"));
    setWindowTitle(QStringLiteral("Anfangs-/Endpunkt setzen"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (int f = 0; f < 3; ++f) {
        auto* r = new QRadioButton(QString::fromUtf8(kFormTexts[f]), this);
        r->setObjectName(QString::number(1352 + f));
        grid->addWidget(r, f, 0);
        radios_[static_cast<size_t>(f)] = r;
        // clicked comes from a click, not from setChecked, so preselecting the form below does not
        // reach OnRadio.
        connect(r, &QRadioButton::clicked, this, [this, f] { OnRadio(f); });
        for (int k = 0; k < 2; ++k) {
            const int field = 2 * f + k;
            auto* label = new QLabel(QString::fromUtf8(kFieldLabels[field]), this);
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QString::number(POINT_FIRST_FIELD_ID + field));
            label->setBuddy(edit);
            edit->installEventFilter(this);
            grid->addWidget(label, f, 1 + 2 * k);
            grid->addWidget(edit, f, 2 + 2 * k);
            fields_[static_cast<size_t>(field)] = edit;
        }
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    AddHelpButton(this, buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPointDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPointDlg::reject);
    layout->addWidget(buttons);

    warn = [this](const QString& text) {
        QMessageBox::warning(this, QStringLiteral("Unzulässiger Wert"), text);
    };
    // The form serves as an index here, so it must be 0 to 2.
    radios_[static_cast<size_t>(entry_.form)]->setChecked(true);
    WriteAll();
    EnableFields();
}

// Fields before the refused one are already stored in `entry_` when this returns false; the form
// is not, as the radio buttons are read only after every field has passed. Disabled fields are
// read too.
bool CPointDlg::ReadAll() {
    for (int f = 0; f < POINT_FIELD_COUNT; ++f) {
        QLineEdit* edit = fields_[static_cast<size_t>(f)];
        double v = entry_.Value(f);
        std::string message;
        if (!ReadPointValue(edit->text().toStdString(), v, message)) {
            if (warn) warn(QString::fromStdString(message));
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        entry_.Value(f) = v;
    }
    for (int f = 0; f < 3; ++f)
        if (radios_[static_cast<size_t>(f)]->isChecked()) entry_.form = f;
    return true;
}

void CPointDlg::WriteAll() {
    for (int f = 0; f < POINT_FIELD_COUNT; ++f) {
        // The text as written is kept so that accept() can tell which field the user has typed
        // into since.
        shown_[static_cast<size_t>(f)] = ShownNumber(entry_.Value(f));
        fields_[static_cast<size_t>(f)]->setText(shown_[static_cast<size_t>(f)]);
    }
}

void CPointDlg::EnableFields() {
    const auto on = PointEntry::FieldsOf(entry_.form);
    for (int f = 0; f < POINT_FIELD_COUNT; ++f)
        fields_[static_cast<size_t>(f)]->setEnabled(f == on[0] || f == on[1]);
}

void CPointDlg::OnRadio(int /*form*/) {
    // ReadAll takes the newly checked form into `entry_`, and EnableFields goes by that form, so
    // the order matters.
    if (ReadAll()) EnableFields();
}

bool CPointDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        for (int f = 0; f < POINT_FIELD_COUNT; ++f) {
            if (watched != fields_[static_cast<size_t>(f)]) continue;
            // The warning box of a refused value takes the focus away once more: that loss is
            // not checked again.
            if (checking_ || !fields_[static_cast<size_t>(f)]->isEnabled()) break;
            checking_ = true;
            if (ReadAll()) {
                // The field just left is the source and the others are brought into line with it;
                // this needs its value in `entry_`, which ReadAll has just stored.
                entry_.Recompute(f);
                WriteAll();
            }
            checking_ = false;
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CPointDlg::accept() {
    // Typed into a field of the chosen form and confirmed by the Return key, the field never
    // lost the focus: the other forms are recomputed from it here, else the point would be the
    // one from before the typing.
    const auto own = PointEntry::FieldsOf(entry_.form);
    // -1 means that no field of the chosen form was typed into since the last WriteAll. If both
    // differ, the later one in `own` is taken.
    int typed = -1;
    for (int f : own)
        if (fields_[static_cast<size_t>(f)]->text() != shown_[static_cast<size_t>(f)]) typed = f;
    if (!ReadAll()) return;
    if (typed >= 0) {
        entry_.Recompute(typed);
        WriteAll();
    }
    // Written only on this path, so a cancelled dialog leaves the caller's form as it was.
    if (remembered_) *remembered_ = static_cast<int16_t>(entry_.form);
    QDialog::accept();
}

}  // namespace rumo
