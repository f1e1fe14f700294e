// The coordinate-system page's widget; see kosy_page_widget.h.
#include "edit/ui/kosy_page_widget.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace rumo {

namespace {

// A turn about an axis seen along it: the axis as a dot in a circle, the turning arrow around it
// and the axis name.
QPixmap rotation_picture(const QString& axis) {
    QPixmap pm(60, 44);
    // A new pixmap has undefined contents, so it has to be filled before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkBlue, 2));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc runs from 30 to 330 degrees and leaves a gap of 60 on the right; the next two lines draw
    // the arrow head near its start.
    p.drawArc(QRect(8, 8, 32, 32), 30 * 16, 300 * 16);
    p.drawLine(QPoint(36, 12), QPoint(38, 19));
    p.drawLine(QPoint(36, 12), QPoint(30, 14));
    p.setBrush(Qt::darkBlue);
    // (24, 24) is the centre of the arc's rectangle: 8 + 32 / 2.
    p.drawEllipse(QPoint(24, 24), 3, 3);
    p.setPen(Qt::black);
    // Starts at x = 42, just right of the circle, and uses the remaining 18 of the 60 pixels.
    p.drawText(QRect(42, 24, 18, 20), Qt::AlignLeft | Qt::AlignTop, axis);
    return pm;
}

// The angle's symbol beside its field.
QPixmap angle_symbol(const QString& axis) {
    QPixmap pm(40, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // 0x03C6 is the Greek letter phi, so the axis "z" gives "φ.z".
    p.drawText(pm.rect(), Qt::AlignCenter, QString(QChar(0x03C6)) + "." + axis);
    return pm;
}

}  // namespace

// Index f means the same place from left to right throughout: in the id tables, in angle_, in
// enter_angle() and in KosyPageState::angle.
KosyPageWidget::KosyPageWidget(QWidget* parent, EditServices& services)
    : PickPageWidget(parent), page_(services) {
    setObjectName("dlg_obj_kosy");
    auto* grid = new QGridLayout(this);
    make_list(grid, 0, "", "Koordinatensystem einfügen <Einfg>",
              "Koordinatensystem löschen <Entf>");

    auto* purpose =
        page_label(this,
                   " lokale Koordinatensysteme werden benötigt um:\n - Knoten in lokaler "
                   "Richtung zu lagern oder zu belasten\n - Kopplungen in lokaler "
                   "Richtung zu definieren");
    grid->addWidget(purpose, 0, 2, 2, 9);

    // Left to right in the order of the turns: z, then y', then x''.
    const char* axes[3] = {"z", "y'", "x''"};
    const char* picture_ids[3] = {"2439", "2440", "2441"};
    // The symbol and field ids fall from left to right while the picture ids rise, so none can be
    // derived from another by adding f.
    const char* symbol_ids[3] = {"2503", "2502", "2501"};
    const char* field_ids[3] = {"1147", "1146", "1145"};
    for (int f = 0; f < 3; ++f) {
        // Each turn takes four columns: symbol, field, degree sign and the arrow to the next one.
        // They start at columns 2, 6 and 10.
        const int col = 2 + 4 * f;
        QLabel* picture = page_label(this, "", picture_ids[f]);
        picture->setPixmap(rotation_picture(axes[f]));
        grid->addWidget(picture, 2, col, 1, 3, Qt::AlignCenter);
        // The last turn has no successor, so only two arrows are drawn.
        if (f < 2) grid->addWidget(page_label(this, "=>"), 2, col + 3, Qt::AlignCenter);
        QLabel* symbol = page_label(this, "", symbol_ids[f]);
        symbol->setPixmap(angle_symbol(axes[f]));
        grid->addWidget(symbol, 3, col);
        angle_[f] = page_field(this, field_ids[f]);
        angle_[f]->setAlignment(Qt::AlignRight);
        angle_[f]->setMinimumWidth(90);
        grid->addWidget(angle_[f], 3, col + 1);
        grid->addWidget(page_label(this, " ° "), 3, col + 2);
        connect(angle_[f], &QLineEdit::editingFinished, this, [this, f] {
            field_done(angle_[f],
                       [this, f](const std::string& t) { return page_.enter_angle(f, t); });
        });
    }

    modes_ = std::make_unique<ModeButtons>(
        this, grid, 7, 2,
        std::vector<QString>{
            page_text("Maus = Objekt anzeigen"),
            page_text("Maus = einem Knoten zuordnen\nStrg+Maus = von Knoten entfernen"),
            page_text("Maus = einer Kopplung zuordnen\nStrg+Maus = von Kopplung entfernen")},
        [this](int mode) {
            page_.choose_mode(mode);
            show_state();
        });
    // Row 5 lies between the angle fields and the mode buttons and takes the spare height; column
    // 14, right of the last turn, takes the spare width.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(14, 1);

    // refill() comes before the first show_state(), which relies on modes_ and the angle fields
    // existing.
    page_.refill();
    show_state();
}

KosyPageWidget::~KosyPageWidget() {
    page_.close();
}

// Redraws only if the page reports that the pick concerned it.
void KosyPageWidget::on_pick(int number, int kind, int modifier) {
    if (page_.on_pick(number, kind, modifier)) show_state();
}

void KosyPageWidget::on_reread() {
    page_.refill();
    show_state();
}

// updating_ stays set for the whole transfer and is cleared as the last step, so an early return
// must not be added.
void KosyPageWidget::show_state() {
    updating_ = true;
    const KosyPageState s = page_.state();
    show_list(s.number_read_only);
    for (int f = 0; f < 3; ++f) show_field(angle_[f], s.angle[f]);
    modes_->show(s.mode, s.modes_enabled);
    objects_->insert->setEnabled(s.insert_enabled);
    objects_->remove->setEnabled(s.delete_enabled);
    updating_ = false;
}

}  // namespace rumo
