// The coordinate-system page of rumod's sheet.
#include "tables/ui/kosy_table_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "tables/kosy_table.h"

namespace rumo::tables {

namespace {

// The pictures beside the texts, drawn in the system's colours: a local axis triad, a node
// supported in a rotated direction, two nodes coupled along a local axis.
enum class Picture { Axes, Support, Coupling };

// Draws one fixed 48 x 48 picture with the colours the palette holds at the call. The result is
// plain pixels, so a picture already set on a label keeps its colours when the palette changes
// later.
QPixmap picture(Picture kind, const QPalette& palette) {
    QPixmap pix(48, 48);
    pix.fill(palette.color(QPalette::Window));
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette.color(QPalette::WindowText), 2));
    const QPointF o(14, 34);
    switch (kind) {
        case Picture::Axes:
            p.drawLine(o, QPointF(40, 26));
            p.drawLine(o, QPointF(22, 8));
            p.drawLine(o, QPointF(6, 44));
            break;
        case Picture::Support:
            p.drawEllipse(QPointF(24, 18), 4, 4);
            // The apex (24, 22) touches the circle above it, whose centre is at y = 18 with radius
            // 4: 18 + 4 = 22. Moving one means moving the other.
            p.drawPolygon(QPolygonF({QPointF(24, 22), QPointF(12, 38), QPointF(36, 38)}));
            p.drawLine(QPointF(8, 42), QPointF(40, 42));
            break;
        case Picture::Coupling:
            p.drawEllipse(QPointF(10, 30), 4, 4);
            p.drawEllipse(QPointF(38, 18), 4, 4);
            // The dashed pen is set only after both circles are drawn, so they keep the solid
            // outline. The line runs from (14, 28) to (34, 20), just outside both circles.
            p.setPen(QPen(palette.color(QPalette::WindowText), 2, Qt::DashLine));
            p.drawLine(QPointF(14, 28), QPointF(34, 20));
            break;
    }
    return pix;
}

}  // namespace

KosyTablePage::KosyTablePage(QWidget* parent)
    : TablePageWidget(std::make_unique<KosyTable>(), 1036, parent) {}

KosyTable& KosyTablePage::table() {
    // The cast holds because the constructor hands the base class a KosyTable as its controller.
    return static_cast<KosyTable&>(controller());
}

void KosyTablePage::add_controls(QVBoxLayout* side) {
    QPushButton* generate_button = add_button(side, 1089, "generieren");
    connect(generate_button, &QPushButton::clicked, this, &KosyTablePage::generate);
    side->addSpacing(12);
    const struct {
        int id;
        Picture kind;
        const char* text;
    } lines[] = {
        {1458, Picture::Axes, "lokale Koordinatensysteme sind erforderlich"},
        {1457, Picture::Support, "um Knoten in lokaler Richtung zu lagern oder zu belasten"},
        {1456, Picture::Coupling, "um Kopplungen in lokaler Richtung zu definieren"},
    };
    for (const auto& line : lines) {
        auto* row = new QHBoxLayout;
        auto* pic = new QLabel(this);
        pic->setObjectName(QStringLiteral("ctl%1").arg(line.id));
        pic->setPixmap(picture(line.kind, palette()));
        auto* text = new QLabel(QString::fromStdString(page_text(line.text)), this);
        text->setWordWrap(true);
        // A wrapping label can be squeezed to a narrow column; the minimum width keeps the lines
        // readable.
        text->setMinimumWidth(160);
        row->addWidget(pic);
        row->addWidget(text, 1);
        side->addLayout(row);
    }
}

void KosyTablePage::generate() {
    const auto values = ask_generator(KosyTable::generator());
    // Without values from the dialog neither the table nor the modified state of the page changes.
    if (!values) return;
    table().generate(*values);
    Q_EMIT modified();
}

}  // namespace rumo::tables
