/*
 * Builds the dialog for the seven screen colours and the one for saving or loading defaults, and
 * runs both modally. A colour is stored as a packed integer and becomes a QColor for painting and
 * for the colour picker. A swatch reports a click, OnSwatch changes the dialog's working copy, and
 * accept() writes that copy through a reference into the caller's array. The run functions call
 * the redraw callback after the dialog has closed, so it already finds the new values.
 */
#include "drawing/ui/colour_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "drawing/option_pages.h"
#include "drawing/ui/help_button.h"

namespace rumo {

// The lowest byte is red: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor ColourFromRef(uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// The reverse packing: red 0, green 128, blue 255 gives 0x00FF8000. Alpha is dropped and the top
// byte stays 0.
uint32_t ColourRef(const QColor& colour) {
    return static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8) |
           (static_cast<uint32_t>(colour.blue()) << 16);
}

CDwoCDlg::CDwoCDlg(const QColor& initial, QWidget* parent) : QColorDialog(initial, parent) {
    setOption(QColorDialog::DontUseNativeDialog);
}

// The frame is measured after the base handler has run. The parent has to be a window, because a
// child widget's frameGeometry is relative to its own parent and not to the screen.
void CDwoCDlg::showEvent(QShowEvent* event) {
    QColorDialog::showEvent(event);
    QRect frame = frameGeometry();
    if (QWidget* p = parentWidget()) {
        frame.moveCenter(p->frameGeometry().center());
    } else if (QScreen* s = screen()) {
        frame.moveCenter(s->availableGeometry().center());
    }
    // move() on a window places the corner of its frame, so the frame's corner is passed and not
    // that of the contents.
    move(frame.topLeft());
}

ColourSwatch::ColourSwatch(int id, QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(id));
    setFixedSize(48, 18);
    setCursor(Qt::PointingHandCursor);
}

void ColourSwatch::SetColour(uint32_t colour) {
    colour_ = colour;
    // repaint() paints at once, where update() would wait for the event loop.
    repaint();
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ColourFromRef(colour_));
}

// The click counts on release and inside the field, so dragging off the swatch before letting go
// cancels it.
void ColourSwatch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

// The dialog keeps a reference to the caller's array, which must outlive it.
CColourDlg::CColourDlg(QWidget* parent, ScreenColours& areaColours)
    : QDialog(parent), area_(areaColours), working_(areaColours) {
    setObjectName("402");
    setWindowTitle(QStringLiteral("Einstellungen"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QString::fromUtf8("Bildschirmfarben"), this);
    auto* grid = new QGridLayout(box);
    const char* labels[7] = {
        "markierte Elemente", "Beschriftung/Maßketten",     "Fensterumrandung", "Stabachsen",
        "Rasterlinien",       "Koordinatenachsen/Ursprung", "Cursorlinien"};
    // One index ties label, swatch and colour together: row 2 is "Fensterumrandung", control 1252
    // and working_[2]. Reordering the labels alone would edit the wrong colours.
    for (int i = 0; i < 7; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), box), i, 0);
        swatches_[i] = new ColourSwatch(1250 + i, box);
        swatches_[i]->SetColour(working_[i]);
        grid->addWidget(swatches_[i], i, 1);
        connect(swatches_[i], &ColourSwatch::clicked, this, [this, i] { OnSwatch(i); });
    }
    layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("1");
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("2");
    AddHelpButton(this, buttons);
    // QDialog::accept is virtual, so this connection reaches CColourDlg::accept and its copy back.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CColourDlg::OnSwatch(int index) {
    if (index < 0 || index >= 7) return;
    CDwoCDlg dialog(ColourFromRef(working_[index]), this);
    if (dialog.exec() != QDialog::Accepted) return;
    working_[index] = ColourRef(dialog.selectedColor());
    swatches_[index]->SetColour(working_[index]);
}

// The copy comes before the base call, so the caller's array is up to date when exec() returns.
void CColourDlg::accept() {
    area_ = working_;
    QDialog::accept();
}

CDefaultsDlg::CDefaultsDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("403");
    setWindowTitle(QStringLiteral("Standardwerte"));
    auto* layout = new QVBoxLayout(this);
    save_ = new QRadioButton(QStringLiteral("Eingaben in Standardwertedatei speichern"), this);
    save_->setObjectName("1350");
    load_ = new QRadioButton(QStringLiteral("Standardwerte laden"), this);
    load_->setObjectName("1351");
    save_->setChecked(true);
    layout->addWidget(save_);
    layout->addWidget(load_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("1");
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("2");
    QPushButton* help = AddHelpButton(this, buttons);
    help->setText(QStringLiteral("Hilfe"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Radio buttons with the same parent exclude each other, so testing one of them is enough.
int CDefaultsDlg::Choice() const {
    return load_->isChecked() ? DEFAULTS_LOAD : DEFAULTS_SAVE;
}

int RunColourDialog(QWidget* parent, ScreenColours& areaColours,
                    const std::function<void()>& fitAndRedraw) {
    CColourDlg dialog(parent, areaColours);
    const int result = dialog.exec();
    if (result == QDialog::Accepted && fitAndRedraw) fitAndRedraw();
    return result;
}

// The return value is the dialog's result, not the success of the saving or loading: it is
// Accepted even when ApplyDefaultsChoice returns false, and then no redraw follows.
int RunDefaultsDialog(QWidget* parent, CDrawing& drawing,
                      const std::function<void()>& fitAndRedraw) {
    CDefaultsDlg dialog(parent);
    const int result = dialog.exec();
    if (result != QDialog::Accepted) return result;
    const int choice = dialog.Choice();
    if (ApplyDefaultsChoice(choice, drawing) && choice == DEFAULTS_LOAD && fitAndRedraw)
        fitAndRedraw();
    return result;
}

}  // namespace rumo
