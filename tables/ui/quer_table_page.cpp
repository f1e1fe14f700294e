// The cross-section page of rumod's sheet.
#include "tables/ui/quer_table_page.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "tables/mate_table.h"
#include "tables/quer_table.h"
#include "tables/ui/grid_widget.h"

namespace rumo::tables {

namespace {

QString tr_text(const char* german) {
    return QString::fromStdString(page_text(german));
}

// The object name is more than a label here: field() looks controls up by it, and leave_field()
// reads the number back from its fourth character on. A prefix of another length would break both.
template <class W>
W* named(W* w, int id) {
    w->setObjectName(QStringLiteral("ctl%1").arg(id));
    return w;
}

// The small pictures of the section buttons, in the system's colours.
enum class Picture { Folder, Profile, Shapes, Haunch };

// Flange and web scale with the rectangle but stay at least 1.5 thick, so that the small profile
// remains visible: a 10 by 13 rectangle gives a flange of about 2.17 and a web of 2, a 5 by 7 one
// gives 1.5 for both. The fill takes the colour of the painter's pen, so the pen must be set
// before the call.
void draw_i_profile(QPainter& p, QRectF r) {
    const double flange = std::max(1.5, r.height() / 6);
    const double web = std::max(1.5, r.width() / 5);
    QPainterPath path;
    path.addRect(r.left(), r.top(), r.width(), flange);
    path.addRect(r.left(), r.bottom() - flange, r.width(), flange);
    path.addRect(r.center().x() - web / 2, r.top(), web, r.height());
    p.fillPath(path.simplified(), p.pen().color());
}

// A quadratic curve arrives at its end in the direction from the control point to the end point,
// so the head is laid along to - via. Its two strokes go 3 units back and 2 to either side. The
// lower bound on the length keeps the division defined when via and to coincide.
void draw_arrow(QPainter& p, QPointF from, QPointF via, QPointF to) {
    QPainterPath curve(from);
    curve.quadTo(via, to);
    p.drawPath(curve);
    const QPointF d = to - via;
    const double len = std::max(1e-9, std::hypot(d.x(), d.y()));
    const QPointF u(d.x() / len, d.y() / len), n(-u.y(), u.x());
    p.drawLine(to, to - 3 * u + 2 * n);
    p.drawLine(to, to - 3 * u - 2 * n);
}

QPixmap picture(Picture kind, const QPalette& palette) {
    // The haunch picture holds two profiles at different heights and an arrow below them, so it is
    // 2 pixels taller. The button takes its icon size from the pixmap and follows by itself.
    const QSize size(18, kind == Picture::Haunch ? 18 : 16);
    QPixmap pix(size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette.color(QPalette::ButtonText);
    p.setPen(QPen(ink, 1));
    switch (kind) {
        case Picture::Folder: {
            // An open folder with a curved arrow coming out of it.
            p.setBrush(QColor(230, 190, 60));
            p.drawPolygon(QPolygonF({QPointF(1, 6), QPointF(6, 6), QPointF(7.5, 8), QPointF(13, 8),
                                     QPointF(13, 15), QPointF(1, 15)}));
            p.setBrush(QColor(250, 220, 110));
            p.drawPolygon(
                QPolygonF({QPointF(3, 10), QPointF(16, 10), QPointF(13, 15), QPointF(1, 15)}));
            // drawPath also fills with the current brush, so without this the curve of the arrow
            // would be filled with the folder's yellow.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(ink, 1.2));
            draw_arrow(p, QPointF(8, 7), QPointF(9, 1), QPointF(16, 3));
            break;
        }
        case Picture::Profile:
            draw_i_profile(p, QRectF(4, 1.5, 10, 13));
            break;
        case Picture::Shapes:
            p.setPen(QPen(ink, 2));
            p.drawRect(QRectF(1.5, 3.5, 8, 9));
            p.setBrush(ink);
            // Without a pen the disc keeps its radius of 3.5 and ends at x = 17, inside the 18
            // pixels; the 2 pixel pen of the square would widen it.
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(13.5, 8), 3.5, 3.5);
            break;
        case Picture::Haunch:
            draw_i_profile(p, QRectF(1, 1, 7, 10));
            draw_i_profile(p, QRectF(12, 10, 5, 7));
            p.setPen(QPen(ink, 1.2));
            draw_arrow(p, QPointF(5, 13), QPointF(6, 17), QPointF(11, 15));
            break;
    }
    return pix;
}

}  // namespace

QuerTablePage::QuerTablePage(QWidget* parent)
    : TablePageWidget(std::make_unique<QuerTable>(), 1072, parent) {}

// The application still calls this page as a filter, so it is taken out before the base destructor
// deletes the child widgets, which can send events of their own. qApp is null when the application
// object has already gone.
QuerTablePage::~QuerTablePage() {
    if (qApp) qApp->removeEventFilter(this);
}

// The cast holds because the constructor hands a QuerTable to the base class, which keeps that
// controller for the life of the page.
QuerTable& QuerTablePage::table() {
    return static_cast<QuerTable&>(controller());
}

// The search goes through all descendants, which it must, because the fields are children of the
// group boxes and not of the page. Before add_controls has run the result is null.
QLineEdit* QuerTablePage::field(int id) const {
    return findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id));
}

// Runs from init_controls after the grid widget has been created, so its notifications can be
// connected here. The other methods take a null number_ as the sign that this has not run yet.
void QuerTablePage::add_controls(QVBoxLayout* side) {
    number_ = named(new QLabel(this), 1362);
    name_ = named(new QLabel(this), 1485);
    course_ = named(new QLabel(this), 1369);
    for (QLabel* l : {number_, name_, course_}) SetBoldFont(l);
    number_->setMinimumWidth(number_->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    auto* head = new QHBoxLayout;
    head->addWidget(number_);
    head->addWidget(name_, 1);
    side->addLayout(head);
    side->addWidget(course_);

    // The value fields in their groups: label, field, unit.
    struct FieldLine {
        int id;
        const char* label;
        const char* unit;
    };
    const struct {
        int id;
        const char* title;
        std::vector<FieldLine> lines;
    } groups[] = {
        {1358, " Höhen", {{1346, " h.y", " cm"}, {1348, " h.z", " cm"}}},
        {1357,
         " Flächen",
         {{1349, " A.x", " cm²"}, {1350, " A.1", " cm²"}, {1351, " A.2", " cm²"}}},
        {1359,
         "\n Trägheits-\n momente",
         {{1352, " I.x", " cm4"}, {1353, " I.1", " cm4"}, {1354, " I.2", " cm4"}}},
        {1361, " Hauptachse", {{1355, " phi.y-1", " °"}}},
        {1360, " Einbauwinkel", {{1356, " dphi", " °"}}},
    };
    // The titles are written for several lines and are joined here: "\n Trägheits-\n momente" is
    // trimmed, loses its hyphen with the line break and becomes "Trägheitsmomente".
    for (const auto& group : groups) {
        // A group title has one line.
        const QString title =
            tr_text(group.title).trimmed().replace(QStringLiteral("-\n "), QString()).simplified();
        auto* box = named(new QGroupBox(title, this), group.id);
        auto* g = new QGridLayout(box);
        int row = 0;
        for (const FieldLine& line : group.lines) {
            auto* edit = named(new QLineEdit(box), line.id);
            edit->setAlignment(Qt::AlignRight);
            edit->setMinimumWidth(
                edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000.0")) + 12);
            // The slot is the distance of the field's grid column from QUER_HY, and show_values
            // uses the same index for the values and the read-only flags. The ten lines above must
            // fill all ten slots, since show_values uses every pointer without a test.
            fields_[static_cast<size_t>(quer_field_column(line.id) - QUER_HY)] = edit;
            g->addWidget(new QLabel(tr_text(line.label), box), row, 0);
            g->addWidget(edit, row, 1);
            g->addWidget(new QLabel(tr_text(line.unit), box), row, 2);
            ++row;
        }
        side->addWidget(box);
    }

    compression_ = named(new QCheckBox(tr_text("Querschnitt nimmt Druckkraft auf"), this), 1370);
    tension_ = named(new QCheckBox(tr_text("Querschnitt nimmt Zugkraft auf"), this), 1371);
    side->addWidget(compression_);
    side->addWidget(tension_);
    auto* note = named(
        new QLabel(tr_text("Zug- oder Druckausschluss erfolgt nur bei nichtlinearer Berechnung!"),
                   this),
        1486);
    note->setWordWrap(true);
    SetBoldFont(note);
    side->addWidget(note);

    // The section buttons with their pictures and tool tips, "Ax" and the material's "wählen".
    auto* buttons = new QHBoxLayout;
    const struct {
        int id;
        Picture kind;
        const char* tip;
        int mode;
    } pictures[] = {
        {1363, Picture::Folder, "Querschnitt aus globaler Datenbank wählen", QUER_FROM_GLOBAL},
        {1364, Picture::Profile, "Querschnitt aus lokaler Datenbank wählen", QUER_FROM_PROJECT},
        {1365, Picture::Shapes, "Parametrisierten Querschnitt erzeugen", QUER_PARAMETRISED},
        {1368, Picture::Haunch, "Querschnitt als Voute definieren", QUER_HAUNCH},
    };
    for (const auto& b : pictures) {
        auto* button = named(new QPushButton(this), b.id);
        const QPixmap pix = picture(b.kind, palette());
        button->setIcon(QIcon(pix));
        button->setIconSize(pix.size());
        button->setToolTip(tr_text(b.tip));
        // In a dialog a push button is an auto-default button, and Return would click it; here
        // Return belongs to the grid and the fields.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        // The mode is copied because the lambda outlives the local array that b refers to.
        const int mode = b.mode;
        connect(button, &QPushButton::clicked, this, [this, mode] { section_database(mode); });
        if (b.id == 1368) haunch_ = button;
    }
    QPushButton* ax = add_button(buttons, 1366, "Ax");
    ax->setToolTip(tr_text("Statische Werte (kein Spannungsnachweis)"));
    connect(ax, &QPushButton::clicked, this, &QuerTablePage::static_values);
    buttons->addStretch();
    QPushButton* choose = add_button(buttons, 1250, "wählen");
    use_select_button(choose);
    side->addLayout(buttons);

    // Both states go to the table together, and show_values then displays what the table made of
    // them. The boxes are connected through clicked, which setChecked does not send, so filling
    // them from a row does not write back into it.
    auto boxes_clicked = [this] {
        if (showing_) return;
        table().compression_tension(compression_->isChecked(), tension_->isChecked());
        show_values();
        Q_EMIT modified();
    };
    connect(compression_, &QCheckBox::clicked, this, boxes_clicked);
    connect(tension_, &QCheckBox::clicked, this, boxes_clicked);
    // The refresh waits for the event loop, so the detail is read only after the grid has finished
    // the step it is reporting. With this page as the context object, a pending refresh is dropped
    // when the page is destroyed.
    connect(grid_widget(), &GridWidget::notified, this, [this](int code) {
        if (code == GN_ROWMOVED || code == GN_APPEND || code == GN_DELETED || code == GN_SORTROWS ||
            code == GN_PASTE || code == GN_MODIFIED)
            QTimer::singleShot(0, this, [this] { show_values(); });
    });
    // One filter for the keys of the grid and its editors and the focus of the fields.
    qApp->installEventFilter(this);
}

// The base class calls this from select() with the current cell's number as the preset. Columns
// other than the material have no selector, and select() then leaves the cell unchanged.
std::optional<SelectorForm> QuerTablePage::selector_for(int col, int preset) {
    if (col != QUER_MATERIAL) return std::nullopt;
    return MateTable::selector(preset);
}

// Copies the table's detail of the current row into the controls. If the detail is not valid, they
// keep what they showed before.
void QuerTablePage::show_values() {
    if (!number_) return;
    const QuerDetail d = table().detail();
    if (!d.valid) return;
    // While this is set, the check box handler and the FocusOut branch of eventFilter do nothing,
    // so filling the controls is not taken for input.
    showing_ = true;
    number_->setText(QString::fromStdString(d.number));
    name_->setText(QString::fromStdString(d.name));
    course_->setText(QString::fromStdString(d.course));
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        fields_[i]->setText(QString::fromStdString(d.values[i]));
        fields_[i]->setReadOnly(d.read_only[i]);
        // The modified flag marks text typed by the user, and leave_field writes only such fields.
        // It must be clear after each fill, or shown values would go back into the cells as
        // entries.
        fields_[i]->setModified(false);
    }
    compression_->setChecked(d.compression);
    tension_->setChecked(d.tension);
    haunch_->setEnabled(d.haunch);
    showing_ = false;
}

// Writes one field into the table and shows the row again, since one entry may alter other values.
// Null, read-only and untouched fields are skipped, so a repeated call for the same entry does
// nothing.
void QuerTablePage::leave_field(QLineEdit* edit) {
    if (!edit || edit->isReadOnly() || !edit->isModified()) return;
    // "ctl1356" without its first three characters gives 1356, the rotation field, which has its
    // own path through the table.
    const int id = edit->objectName().mid(3).toInt();
    if (id == QUER_FIELD_DPHI)
        table().check_rotation_change(edit->text().toStdString());
    else
        table().enter_value(id, edit->text().toStdString());
    edit->setModified(false);
    show_values();
    Q_EMIT modified();
}

// Needed before work on the whole row or a save, because a field that still has the focus has not
// been written by a FocusOut yet.
void QuerTablePage::store_fields() {
    for (QLineEdit* edit : fields_) leave_field(edit);
}

// The open cell editor and the typed fields are written first, so that the table works on the
// current input. The row is shown again even when the table reports no change.
void QuerTablePage::section_database(int mode) {
    grid_widget()->commit_editor();
    store_fields();
    if (table().section_database(mode)) Q_EMIT modified();
    show_values();
}

void QuerTablePage::static_values() {
    grid_widget()->commit_editor();
    store_fields();
    table().static_values();
    show_values();
    Q_EMIT modified();
}

// The fields go into their cells before the base class writes the grid to the model; the other way
// round the last entry would miss the save.
bool QuerTablePage::save() {
    if (number_) store_fields();
    return TablePageWidget::save();
}

// Being installed on the application, this sees the events of every object and must let through
// whatever does not concern the page. Only the two key jumps are consumed.
bool QuerTablePage::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusOut && !showing_) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && std::find(fields_.begin(), fields_.end(), edit) != fields_.end()) {
            QPointer<QLineEdit> target(edit);
            // A filter runs before the receiver, so the field has not handled its own FocusOut
            // yet; the entry is written once that is done. The guarded pointer covers a field
            // deleted in the meantime.
            QTimer::singleShot(0, this, [this, target] {
                if (target) leave_field(target);
            });
        }
        return false;
    }
    // isAncestorOf is true only within the same window, so keys typed in a dialog opened over the
    // page pass through, even if the page is its parent.
    if (event->type() != QEvent::KeyPress || !widget || !isAncestorOf(widget)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool forward = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                          key->key() == Qt::Key_Tab) &&
                         !(key->modifiers() & Qt::ShiftModifier);
    if (!forward) return false;
    GridWidget* grid = grid_widget();
    const auto current = table().grid().current();
    if ((widget == grid || grid->isAncestorOf(widget)) && current &&
        current->col == QUER_MATERIAL) {
        // The editor is committed before the focus leaves, so the material is in its cell when h.y
        // is entered. The text of h.y is selected, and typing replaces it.
        grid->commit_editor();
        QLineEdit* e = field(1346);
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        return true;
    }
    if (widget == field(QUER_FIELD_DPHI)) {
        // Written at once and not left to the queued FocusOut, because leave_to_grid changes the
        // current row and the angle would then meet another one. The queued call later finds the
        // field unmodified.
        leave_field(field(QUER_FIELD_DPHI));
        leave_to_grid();
        return true;
    }
    return false;
}

}  // namespace rumo::tables
