// The support and hinge, node and coupling pages of rumod's sheet.
#include "tables/ui/object_table_pages.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "tables/gele_table.h"
#include "tables/knot_table.h"
#include "tables/kopp_table.h"

namespace rumo::tables {

namespace {

// With translate false the text is shown as written, read as UTF-8; the legend's signs need this.
// Otherwise it goes through page_text. Word wrap is on for each label made here, so a width limit
// set later breaks the text into lines.
QLabel* label(QWidget* parent, const char* german, bool translate = true) {
    auto* l = new QLabel(
        translate ? QString::fromStdString(page_text(german)) : QString::fromUtf8(german), parent);
    l->setWordWrap(true);
    return l;
}

// A hinge between two coupled nodes at the distance d of the length D.
QPixmap hinge_picture(const QPalette& palette) {
    // The coordinates are fixed to this 120 x 44 pixmap: nodes at x = 10 and 110, the hinge at 46.
    // The dimension line d is therefore 36 long and D 100, a drawn ratio d/D of 0.36. Moving the
    // hinge means moving the end of the d line and its text box too.
    QPixmap pix(120, 44);
    pix.fill(palette.color(QPalette::Window));
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette.color(QPalette::WindowText);
    p.setPen(QPen(ink, 2));
    p.drawLine(QPointF(10, 16), QPointF(110, 16));
    p.setBrush(ink);
    p.drawEllipse(QPointF(10, 16), 4, 4);
    p.drawEllipse(QPointF(110, 16), 4, 4);
    // The hinge is filled with the background colour and drawn after the beam, so it covers the
    // line and reads as an open ring between the two solid nodes.
    p.setBrush(palette.color(QPalette::Window));
    p.drawEllipse(QPointF(46, 16), 5, 5);
    p.setPen(QPen(ink, 1));
    p.drawLine(QPointF(10, 30), QPointF(46, 30));
    p.drawLine(QPointF(10, 40), QPointF(110, 40));
    p.drawText(QRectF(10, 22, 36, 10), Qt::AlignCenter, QStringLiteral("d"));
    p.drawText(QRectF(60, 30, 36, 12), Qt::AlignCenter, QStringLiteral("D"));
    return pix;
}

}  // namespace

// ---- supports and hinges ----------------------------------------------------------------------

GeleTablePage::GeleTablePage(QWidget* parent)
    : TablePageWidget(std::make_unique<GeleTable>(), 1039, parent) {}

GeleTable& GeleTablePage::table() {
    // The cast is unchecked. It relies on the constructor having handed the base a GeleTable.
    return static_cast<GeleTable&>(controller());
}

void GeleTablePage::add_controls(QVBoxLayout* side) {
    auto* legend = new QGridLayout;
    const char* const rows[][2] = {
        {"<0", " starr"},
        {"=0", " frei"},
        {">0", " Federsteifigkeit"},
        {"+", " Feder ist nur bei positiver Kraft/Moment wirksam"},
        {"-", " Feder ist nur bei negativer Kraft/Moment wirksam"},
        {"", " Feder ist immer wirksam"},
    };
    int r = 0;
    for (const auto& row : rows) {
        QLabel* mark = label(this, row[0], false);
        // Rows 0 to 2 explain values, rows 3 to 5 signs. The test goes by position, so a row
        // inserted into the first group must move this limit as well.
        if (r >= 3) {
            // The sign cells' look: dark red and bold in a small box.
            mark->setFrameShape(QFrame::Box);
            mark->setAlignment(Qt::AlignCenter);
            mark->setStyleSheet(QStringLiteral("color: rgb(120, 0, 0); font-weight: bold;"));
            // The fixed width also gives the last mark, whose text is empty, a box as wide as
            // those of "+" and "-".
            mark->setFixedWidth(18);
        }
        legend->addWidget(mark, r, 0);
        legend->addWidget(label(this, row[1]), r, 1);
        ++r;
    }
    side->addLayout(legend);
    side->addSpacing(12);
    side->addWidget(label(this,
                          " Federn sind immer wirksam:\n - bei linearer Berechnung\n - bei "
                          "Verwendung als Stabendgelenk"));
}

// ---- nodes ------------------------------------------------------------------------------------

KnotTablePage::KnotTablePage(QWidget* parent)
    : TablePageWidget(std::make_unique<KnotTable>(), 1046, parent) {}

KnotTable& KnotTablePage::table() {
    return static_cast<KnotTable&>(controller());
}

void KnotTablePage::add_controls(QVBoxLayout* side) {
    connect(add_button(side, 1109, "linear generieren"), &QPushButton::clicked, this,
            &KnotTablePage::generate_linear);
    connect(add_button(side, 1110, "polar generieren"), &QPushButton::clicked, this,
            &KnotTablePage::generate_polar);
    side->addSpacing(12);
    // This button is not connected here but handed to the base class; the page's own part in the
    // selection is selector_for.
    use_select_button(add_button(side, 1247, "wählen"));
}

std::optional<SelectorForm> KnotTablePage::selector_for(int col, int preset) {
    return table().selector_for(col, preset);
}

void KnotTablePage::generate_linear() {
    // An empty result leaves the table untouched and sends no signal. Otherwise the table is
    // changed first, so that whoever receives modified() already finds the generated nodes.
    if (const auto values = ask_generator(KnotTable::linear_generator())) {
        table().generate_linear(*values);
        Q_EMIT modified();
    }
}

void KnotTablePage::generate_polar() {
    // The form asked for and the method that takes its values belong together: values read with
    // the polar form must not reach generate_linear.
    if (const auto values = ask_generator(KnotTable::polar_generator())) {
        table().generate_polar(*values);
        Q_EMIT modified();
    }
}

// ---- couplings --------------------------------------------------------------------------------

KoppTablePage::KoppTablePage(QWidget* parent)
    : TablePageWidget(std::make_unique<KoppTable>(), 1047, parent) {}

KoppTable& KoppTablePage::table() {
    return static_cast<KoppTable&>(controller());
}

void KoppTablePage::add_controls(QVBoxLayout* side) {
    connect(add_button(side, 1112, "generieren"), &QPushButton::clicked, this,
            &KoppTablePage::generate);
    side->addSpacing(12);
    use_select_button(add_button(side, 1229, "wählen"));
    side->addSpacing(12);
    side->addWidget(label(this, "Gelenk"));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ctl1455"));
    // The picture is painted once, here, in the colours the page's palette has at this moment.
    picture->setPixmap(hinge_picture(palette()));
    side->addWidget(picture);
    QLabel* note = label(this,
                         "Bei einem negativen Gelenkabstand (d/D<0) wird die Exzentrizität "
                         "(D) in der Berechnung vernachlässigt");
    // The limit works together with the word wrap set in label(): the long sentence breaks into
    // lines instead of widening the side column.
    note->setMaximumWidth(200);
    side->addWidget(note);
}

std::optional<SelectorForm> KoppTablePage::selector_for(int col, int preset) {
    return table().selector_for(col, preset);
}

void KoppTablePage::generate() {
    // As with the node generators, modified() follows the change and is left out when no values
    // come back.
    if (const auto values = ask_generator(KoppTable::generator())) {
        table().generate(*values);
        Q_EMIT modified();
    }
}

}  // namespace rumo::tables
