// Dialogs 173 and 174.
#include "generators/ui/stair_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "frame/toolbox/dialog_toolbox.h"
#include "generators/gen_texts.h"
#include "generators/ui/gen_dialog_parts.h"
#include "generators/ui/gen_number_field.h"
#include "generators/ui/live_gen_services.h"
#include "platform/host/sinks.h"
#include "store/material_db.h"

namespace rumo {

namespace {

// Serves two staircase dialogs with one class, where kind_ decides between the spiral block sp_
// and the straight block tp_. The constructor copies both blocks, builds the controls, sets their
// state and only then connects the signals. An accepted edit writes into the block and reaches
// changed(), which calls derive() and then show_values(), so fields and read-only states follow
// from the block. ok() stores the block and passes it with the material and the sections to the
// builder. The destructor stores it too, so cancelled values are offered again; sections are
// changed in place.
constexpr QSize kShapeIcon(56, 44);

// Bitmaps 358..362 (spiral, seen from the side: spindle or stringers with the steps) and 363..366
// (straight flight from the side; the middle stringer drawn as one thick line, the two stringers
// as two thin ones).
QIcon shape_icon(StairDialog::Kind kind, int shape) {
    QPixmap pixmap(kShapeIcon);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen thin(Qt::black, 1.2), thick(Qt::black, 3), step(QColor(150, 90, 30), 2);
    if (kind == StairDialog::spiral) {
        if (shape == 0) {
            p.setPen(thick);
            p.drawLine(28, 4, 28, 40);
            p.setPen(step);
            for (int i = 0; i < 5; ++i) {
                // The five steps climb 7 pixels each, from y 36 to y 8, and alternate between x 48
                // and x 8, which suggests a turn around the spindle at x 28.
                const int y = 36 - 7 * i;
                p.drawLine(28, y, i % 2 == 0 ? 48 : 8, y - 2);
            }
            return QIcon(pixmap);
        }
        // An ellipse for the turn, the stringers as rising curves around it.
        p.setPen(QPen(QColor(180, 180, 180), 1));
        p.drawEllipse(QRectF(6, 14, 44, 16));
        // Shape 0 has returned above, so 1 and 2 are the pairs of stringers and 3 and 4 the single
        // one; the even number of each two is drawn with steps.
        const bool stepped = shape == 2 || shape == 4;
        const bool two = shape <= 2;
        // Draws a rising curve through nine points. The angle runs from 0 to 5.6 radians, a bit
        // less than a full turn, while y loses 4 per point; the factor 0.35 flattens the circle so
        // that it looks tilted. The first point only sets the start, as there is no line to draw
        // yet.
        const auto stringer = [&](double r, const QPen& pen) {
            p.setPen(pen);
            QPointF last;
            for (int i = 0; i <= 8; ++i) {
                const double a = i * 0.7;
                const QPointF pt(28 + r * std::cos(a), 36 - 4 * i + 0.35 * r * std::sin(a));
                if (i > 0) {
                    if (stepped) {
                        p.drawLine(last, QPointF(last.x(), pt.y()));
                        p.drawLine(QPointF(last.x(), pt.y()), pt);
                    } else {
                        p.drawLine(last, pt);
                    }
                }
                last = pt;
            }
        };
        if (two) {
            stringer(10, thin);
            stringer(22, thin);
        } else {
            stringer(16, thick);
        }
        return QIcon(pixmap);
    }
    // Here the odd shapes have steps and shapes 0 and 1 have two stringers, so shape 3 is the
    // single stepped one.
    const bool stepped = shape % 2 == 1;
    const bool two = shape <= 1;
    // dy shifts the whole flight down. Both forms join the same ends: six steps of 7 by 6 pixels
    // lead from (6, 38) to (48, 2), just where the straight line ends.
    const auto flight = [&](int dy, const QPen& pen) {
        p.setPen(pen);
        if (stepped) {
            for (int i = 0; i < 6; ++i) {
                const int x = 6 + 7 * i, y = 38 - 6 * i + dy;
                p.drawLine(x, y, x, y - 6);
                p.drawLine(x, y - 6, x + 7, y - 6);
            }
        } else {
            p.drawLine(6, 38 + dy, 48, 2 + dy);
        }
    };
    if (two) {
        flight(0, thin);
        flight(4, thin);
    } else {
        flight(2, thick);
    }
    return QIcon(pixmap);
}

// The object name is the key by which the dialog finds the control again; findChild() also
// searches the nested boxes into which the layouts move it.
QRadioButton* radio(QWidget* parent, int id, const QString& text) {
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QString("ctl_%1").arg(id));
    return r;
}

}  // namespace

SpiralStairParams& spiral_stair_params() {
    static SpiralStairParams p;
    return p;
}

// Filled from stair_default_sections() at the first call only. The dialog keeps a pointer to these
// rows, so a picked section stays changed even when the dialog is cancelled.
StairSections& spiral_stair_sections() {
    static StairSections rows = stair_default_sections();
    return rows;
}

StairParams& stair_params() {
    static StairParams p;
    return p;
}

StairSections& stair_sections() {
    static StairSections rows = stair_default_sections();
    return rows;
}

// exec() returns the number that ok() passes to done(), or 0 when the dialog is rejected.
int dlg_spiral_stair(QWidget* owner) {
    StairDialog dialog(owner, StairDialog::spiral);
    return dialog.exec();
}

int dlg_stair(QWidget* owner) {
    StairDialog dialog(owner, StairDialog::straight);
    return dialog.exec();
}

// The number fields keep pointers into sp_ and tp_, so these blocks must be members and not
// locals. The sections are not copied like the parameters; sections_ points at the rows of this
// kind.
StairDialog::StairDialog(QWidget* owner, Kind kind, GenServices* services)
    : QDialog(owner),
      kind_(kind),
      services_(services),
      sp_(spiral_stair_params()),
      tp_(stair_params()),
      sections_(kind == spiral ? &spiral_stair_sections() : &stair_sections()) {
    // own_services_ owns the replacement, while services_ is the plain pointer the other methods
    // use. It has to be set before the material choice below takes *services_.
    if (!services_) {
        own_services_ = std::make_unique<LiveGenServices>(this);
        services_ = own_services_.get();
    }
    const bool sp = kind_ == spiral;
    setObjectName(sp ? "dlg_173" : "dlg_174");
    setWindowTitle(gen_tr(sp ? " Wendeltreppen" : " Treppen"));
    // Comes before the material choice is built; the destructor makes the matching call with 0.
    matdb_open(1);

    auto* layout = new QVBoxLayout(this);
    auto* shape_row = new QHBoxLayout;
    const int shapes = sp ? SPIRAL_SHAPES : STRAIGHT_SHAPES;
    for (int i = 0; i < shapes; ++i) {
        QRadioButton* b = radio(this, 1301 + i, QString());
        b->setIcon(shape_icon(kind_, i));
        b->setIconSize(kShapeIcon);
        b->setToolTip(gen_tr(sp ? spiral_shape_tip(i) : straight_shape_tip(i)));
        shape_row->addWidget(b);
        // The position in shapes_ is the shape number that shape_changed() stores, so the buttons
        // must be added in the order of the shapes.
        shapes_.push_back(b);
    }
    shape_row->addStretch();
    layout->addLayout(shape_row);

    // Geometry: the step on the left, the whole staircase on the right.
    auto* geometry = new QGroupBox(gen_tr(" Geometrie"), this);
    auto* g = new QGridLayout(geometry);
    int row = 0;
    // Adds one row in columns 0 to 2 and moves row on. A unit id of 0 leaves the unit label
    // unnamed; 2501 needs its name because shape_changed() hides it together with the radius.
    const auto line = [&](int label_id, const char* label, int id, double* value, const char* unit,
                          int unit_id = 0) {
        g->addWidget(gen_named_label(this, label_id, gen_tr(label)), row, 0);
        g->addWidget(number_edit(id, value), row, 1);
        g->addWidget(unit_id ? gen_named_label(this, unit_id, QString::fromUtf8(unit))
                             : new QLabel(QString::fromUtf8(unit), this),
                     row, 2);
        ++row;
    };
    if (sp) {
        line(2500, "Innenradius", 1400, &sp_.inner_radius, "m", 2501);
        line(2502, "Stufenbreite", 1401, &sp_.step_width, "m", 2503);
    } else {
        line(2500, "Auftritt", 1400, &tp_.going, "m", 2501);
        line(2502, "Stufenbreite", 1401, &tp_.step_width, "m", 2503);
    }
    // The spiral dialog uses 1310 and 1311 for the sense of turn, so its input mode moves to 1312
    // and 1313.
    auto* by_steps = radio(this, sp ? 1312 : 1310, gen_tr("Stufen"));
    auto* by_total = radio(this, sp ? 1313 : 1311, gen_tr("Treppe"));
    g->addWidget(by_steps, row, 1);
    g->addWidget(by_total, row, 4);
    ++row;
    // Remembered because line() moves row on. Two geometry rows and the radio row come first, so
    // this is 3, and the totals land in rows 3 and 4 beside the first two step values.
    const int first_total_row = row;
    if (sp) {
        line(2504, "Höhe", 1402, &sp_.step_height, "m");
        line(2505, "Winkeldifferenz", 1403, &sp_.step_angle, "°");
    } else {
        line(2504, "Höhe", 1402, &tp_.step_height, "m");
        line(2505, "Steigung", 1403, &tp_.pitch, "°");
    }
    // The totals beside the step values.
    const auto total = [&](int r, int label_id, const char* label, int id, double* value,
                           const char* unit) {
        g->addWidget(gen_named_label(this, label_id, gen_tr(label)), r, 3);
        g->addWidget(number_edit(id, value), r, 4);
        g->addWidget(new QLabel(QString::fromUtf8(unit), this), r, 5);
    };
    if (sp) {
        total(first_total_row, 2510, "Höhe", 1412, &sp_.total_height, "m");
        total(first_total_row + 1, 2511, "Winkel", 1413, &sp_.total_angle, "°");
    } else {
        total(first_total_row, 2510, "Höhe", 1412, &tp_.total_height, "m");
        // Control 1410 is the total length here but the steps per load case in the spiral dialog,
        // which is why number_edit() looks up the range by kind as well as by id.
        total(first_total_row + 1, 2511, "Länge", 1410, &tp_.total_length, "m");
    }
    line(2506, "Anzahl der Stufen", 1404, sp ? &sp_.step_count : &tp_.step_count, "");
    auto* senses = new QHBoxLayout;
    if (sp) {
        // Turn and rise each need a box of their own. Qt makes radio buttons exclude each other
        // among the children of one parent, so in the geometry box they would join the choice
        // between steps and staircase.
        auto* turn = new QGroupBox(this);
        auto* t = new QVBoxLayout(turn);
        t->addWidget(radio(this, 1310, gen_tr("linksdrehend")));
        t->addWidget(radio(this, 1311, gen_tr("rechtssdrehend")));
        senses->addWidget(turn);
    }
    auto* rise = new QGroupBox(this);
    auto* rl = new QVBoxLayout(rise);
    rl->addWidget(radio(this, 1320, gen_tr("steigend")));
    rl->addWidget(radio(this, 1321, gen_tr("fallend")));
    senses->addWidget(rise);
    senses->addStretch();
    g->addLayout(senses, row, 0, 1, 6);
    // The step column's read-only pitch never takes input.
    if (!sp) field(1403)->setReadOnly(true);

    auto* load_box = new QGroupBox(this);
    auto* l = new QGridLayout(load_box);
    loads_ = new QCheckBox(gen_tr("Belastung"), this);
    loads_->setObjectName("ctl_1200");
    l->addWidget(loads_, 0, 0, 1, 4);
    struct LoadLine {
        int id;
        const char* symbol;
        const char* label;
        const char* unit;
    };
    const LoadLine load_lines[] = {{1405, "g1", "Stufen, Belag", "kN/m²"},
                                   {1406, "g2", "Geländer", "kN/m"},
                                   {1407, "p", "Verkehrslast", "kN/m²"},
                                   {1408, "P", "Wanderlast", "kN"},
                                   {1409, "e", "Ausmitte", "m"}};
    // Runs parallel to load_lines: entry i belongs to the field 1405 + i. show_values() lists the
    // loads in the same order, so a new load has to be added in all three places.
    double* load_values[] = {
        sp ? &sp_.finish_load : &tp_.finish_load, sp ? &sp_.railing_load : &tp_.railing_load,
        sp ? &sp_.live_load : &tp_.live_load, sp ? &sp_.moving_load : &tp_.moving_load,
        sp ? &sp_.load_offset : &tp_.load_offset};
    for (int i = 0; i < 5; ++i) {
        const LoadLine& ll = load_lines[i];
        l->addWidget(new QLabel(QString::fromUtf8(ll.symbol), this), i + 1, 0);
        l->addWidget(gen_named_label(this, 2530 + i, gen_tr(ll.label)), i + 1, 1);
        if (ll.id == 1409) {
            offset_ = new QLineEdit(this);
            offset_->setObjectName("ctl_1409");
            offset_->setAlignment(Qt::AlignRight);
            offset_->setFixedWidth(gen_number_width(offset_));
            // The offset's range follows the step width.
            const double* width = sp ? &sp_.step_width : &tp_.step_width;
            // The range is a function and not a fixed pair, and it reads the width through a
            // pointer to the member, so it works with the current width instead of the one at
            // construction.
            gen_watch_number(
                offset_,
                [width] {
                    const FrameRange r = stair_offset_range(*width);
                    return GenFieldRange{r.min, r.max, r.decimals};
                },
                load_values[i], [this](QLineEdit* f) { changed(f); });
            l->addWidget(offset_, i + 1, 2);
        } else {
            l->addWidget(number_edit(ll.id, load_values[i]), i + 1, 2);
        }
        l->addWidget(new QLabel(QString::fromUtf8(ll.unit), this), i + 1, 3);
    }
    l->addWidget(gen_named_label(this, 2570,
                                 gen_tr(sp ? "(>0 nach außen / <0 nach innen)"
                                           : "(>0 nach rechts / <0 nach links)")),
                 6, 1, 1, 3);
    if (sp) {
        auto* per_case = new QHBoxLayout;
        per_case->addWidget(gen_named_label(this, 2571, gen_tr("verteilt auf je")));
        per_case->addWidget(number_edit(1410, &sp_.steps_per_case));
        per_case->addWidget(gen_named_label(this, 2572, gen_tr(" Stufe(n)/Lastfall")));
        per_case->addStretch();
        l->addLayout(per_case, 7, 0, 1, 4);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(geometry);
    top->addWidget(load_box);
    layout->addLayout(top);

    material_ = std::make_unique<GenMaterialChoice>(this, *services_);
    layout->addWidget(gen_material_box(this, *material_));

    auto* section_box = new QGroupBox(gen_tr(" Querschnitte"), this);
    auto* s = new QGridLayout(section_box);
    // Row 0 is the section of the steps and row 1 that of the carrier. The carrier's label starts
    // empty, as its text depends on the shape and comes from shape_changed().
    for (int r = 0; r < 2; ++r) {
        QLabel* label = r == 0 ? gen_named_label(this, 2524, gen_tr(" Stufen"))
                               : gen_named_label(this, 2523, QString());
        s->addWidget(label, r, 0);
        auto* name = gen_named_label(this, 2521 + r,
                                     gen_from_record((*sections_)[static_cast<size_t>(r)].name));
        name->setFrameShape(QFrame::StyledPanel);
        name->setMinimumWidth(name->fontMetrics().horizontalAdvance("MSHr 100/50/4.0") + 24);
        s->addWidget(name, r, 1);
        // r is captured by value because the loop variable is gone when a button is pressed.
        gen_section_buttons(this, s, r, [this, r](int code) { pick_section(r, code); });
    }
    layout->addWidget(section_box);

    gen_ok_cancel_row(this, layout, [this] { ok(); });

    // The state before the signals, so setting it runs nothing.
    const int shape = sp ? sp_.shape : tp_.shape;
    // The clamp keeps a stored shape number outside the list from indexing past shapes_.
    shapes_[static_cast<size_t>(std::clamp(shape, 0, shapes - 1))]->setChecked(true);
    const int input = sp ? sp_.input_by_total : tp_.input_by_total;
    (input == 1 ? by_total : by_steps)->setChecked(true);
    if (sp)
        findChild<QRadioButton*>(sp_.turn_sense < 0 ? "ctl_1311" : "ctl_1310")->setChecked(true);
    const int rise_sense = sp ? sp_.rise_sense : tp_.rise_sense;
    findChild<QRadioButton*>(rise_sense < 0 ? "ctl_1321" : "ctl_1320")->setChecked(true);
    loads_->setChecked((sp ? sp_.with_loads : tp_.with_loads) != 0);

    // A change of shape toggles two buttons, one off and one on. Only the one switched on counts,
    // so shape_changed() runs once.
    for (QRadioButton* b : shapes_)
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) shape_changed();
        });
    // One connection is enough for the pair: by_total also toggles when by_steps is chosen, and
    // then on is false. The mode must be stored before derive(), which computes in the direction
    // it gives.
    connect(by_total, &QRadioButton::toggled, this, [this](bool on) {
        (kind_ == spiral ? sp_.input_by_total : tp_.input_by_total) = on ? 1 : 0;
        derive();
        show_values();
    });
    if (sp)
        connect(findChild<QRadioButton*>("ctl_1311"), &QRadioButton::toggled, this,
                [this](bool on) { sp_.turn_sense = on ? -1 : 1; });
    connect(findChild<QRadioButton*>("ctl_1321"), &QRadioButton::toggled, this,
            [this](bool on) { (kind_ == spiral ? sp_.rise_sense : tp_.rise_sense) = on ? -1 : 1; });
    connect(loads_, &QCheckBox::toggled, this, [this](bool on) {
        (kind_ == spiral ? sp_.with_loads : tp_.with_loads) = on ? 1 : 0;
        show_values();
    });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] {
        tool_help(this, kind_ == spiral ? "/para_Wendeltreppe.htm" : "/para_Treppenlauf.htm");
    });

    // The number fields are still empty up to here. This call derives, fills them and sets the
    // carrier's label, so a stored value that the derivation refuses is reported while the dialog
    // is being built.
    shape_changed();
}

// Runs after OK and after cancelling alike. Only the block of this kind is written back; the other
// one was copied but not edited.
StairDialog::~StairDialog() {
    if (kind_ == spiral)
        spiral_stair_params() = sp_;
    else
        stair_params() = tp_;
    matdb_open(0);
}

// value must outlive the edit, as accepted input is written through it. An id without a range for
// this kind gives a plain edit that is not watched, so its input would not reach value.
QLineEdit* StairDialog::number_edit(int id, double* value) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString("ctl_%1").arg(id));
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(gen_number_width(e));
    const FrameRange* r = kind_ == spiral ? spiral_range(id) : straight_range(id);
    if (r)
        gen_watch_number(e, r->decimals, value, r->min, r->max,
                         [this](QLineEdit* field) { changed(field); });
    return e;
}

QLineEdit* StairDialog::field(int id) const {
    return findChild<QLineEdit*>(QString("ctl_%1").arg(id));
}

// Takes the shape from the checked button, then adapts what depends on it. In the spiral dialog
// the label, edit and unit of the inner radius are shown or hidden together.
void StairDialog::shape_changed() {
    for (size_t i = 0; i < shapes_.size(); ++i)
        if (shapes_[i]->isChecked())
            (kind_ == spiral ? sp_.shape : tp_.shape) = static_cast<int>(i);
    if (kind_ == spiral) {
        const StairView v = spiral_view(sp_);
        findChild<QLabel*>("ctl_2523")->setText(gen_tr(v.carrier.c_str()));
        for (const char* id : {"ctl_2500", "ctl_1400", "ctl_2501"})
            findChild<QWidget*>(id)->setVisible(v.inner_radius);
    } else {
        findChild<QLabel*>("ctl_2523")->setText(gen_tr(straight_view(tp_).carrier.c_str()));
    }
    derive();
    show_values();
}

void StairDialog::whole_counts() {
    // Counts are shown without decimals; the staircase gets the count shown.
    for (double* count : {&sp_.step_count, &sp_.steps_per_case, &tp_.step_count})
        *count = std::nearbyint(*count);
}

// The order matters: the counts are rounded and the offset is limited before derive() computes
// from the block, and the fields are written last.
void StairDialog::changed(QLineEdit* changed_field) {
    whole_counts();
    // Cuts off the four characters of "ctl_", so "ctl_1401" gives 1401.
    const int id = changed_field->objectName().mid(4).toInt();
    if (id == 1401) {
        // The offset stays on the step.
        double& w = kind_ == spiral ? sp_.step_width : tp_.step_width;
        double& e = kind_ == spiral ? sp_.load_offset : tp_.load_offset;
        // With an offset of 0.5 m, narrowing the step to 0.8 m moves the offset to 0.4 m, the edge
        // of the step.
        e = std::clamp(e, -w / 2, w / 2);
    }
    derive();
    show_values();
}

// An empty text means the derived values were accepted. The box appears only from here, since
// show_values() derives again without looking at the answer.
void StairDialog::derive() {
    const std::string refused = kind_ == spiral ? spiral_derive(sp_) : straight_derive(tp_);
    if (!refused.empty()) show_box(BoxKind::warning, gen_translate("Unzulässiger Wert"), refused);
}

// Derives once more so that the fields also fit the block when it is called alone, as by the loads
// switch.
void StairDialog::show_values() {
    const bool sp = kind_ == spiral;
    if (sp)
        spiral_derive(sp_);
    else
        straight_derive(tp_);
    const StairView v = sp ? spiral_view(sp_) : straight_view(tp_);
    const auto show = [this](int id, const char* format, double value) {
        tool_set_number(field(id), 1, format, value);
    };
    if (sp) {
        show(1400, "%.3lf", sp_.inner_radius);
        show(1401, "%.3lf", sp_.step_width);
        show(1402, "%.3lf", sp_.step_height);
        show(1403, "%.3lf", sp_.step_angle);
        show(1404, "%.0lf", sp_.step_count);
        show(1412, "%.3lf", sp_.total_height);
        show(1413, "%.3lf", sp_.total_angle);
    } else {
        show(1400, "%.3lf", tp_.going);
        show(1401, "%.3lf", tp_.step_width);
        show(1402, "%.3lf", tp_.step_height);
        show(1403, "%.3lf", tp_.pitch);
        show(1404, "%.0lf", tp_.step_count);
        show(1410, "%.3lf", tp_.total_length);
        show(1412, "%.3lf", tp_.total_height);
    }
    // The two fields that the input mode locks on each side. The straight pitch 1403 is left out
    // on purpose of this list, so it keeps the read-only state set in the constructor.
    const int steps[2] = {sp ? 1402 : 1400, sp ? 1403 : 1402};
    const int totals[2] = {1412, sp ? 1413 : 1410};
    for (int i = 0; i < 2; ++i) {
        field(steps[i])->setReadOnly(!v.steps_editable);
        field(totals[i])->setReadOnly(!v.totals_editable);
    }
    // Without loads the load values stay visible, greyed.
    const int state = v.loads_enabled ? 1 : -1;
    const double loads[] = {
        sp ? sp_.finish_load : tp_.finish_load, sp ? sp_.railing_load : tp_.railing_load,
        sp ? sp_.live_load : tp_.live_load, sp ? sp_.moving_load : tp_.moving_load,
        sp ? sp_.load_offset : tp_.load_offset};
    for (int i = 0; i < 5; ++i) tool_set_number(field(1405 + i), state, "%.2lf", loads[i]);
    if (sp) tool_set_number(field(1410), state, "%.0lf", sp_.steps_per_case);
}

// row 0 is control 2521 and row 1 is 2522. The name is refreshed only when gen_pick_section()
// reports a change.
void StairDialog::pick_section(int row, int code) {
    FrameSection& f = (*sections_)[static_cast<size_t>(row)];
    if (gen_pick_section(this, f, row + 1, code))
        findChild<QLabel*>(QString("ctl_%1").arg(2521 + row))->setText(gen_from_record(f.name));
}

void StairDialog::ok() {
    // Comes first, because a refused field must stop the generation before the block is used.
    if (!gen_fields_accept(this)) return;
    whole_counts();
    const std::optional<MateRecord> material = material_->record();
    // Without a material nothing is built and the dialog stays open.
    if (!material) return;
    int result = 0;
    if (kind_ == spiral) {
        spiral_stair_params() = sp_;
        result = build_spiral_staircase(*services_, sp_, *material, *sections_);
    } else {
        stair_params() = tp_;
        result = build_straight_staircase(*services_, tp_, *material, *sections_);
    }
    // A result of 0 means nothing was generated; the dialog then stays open. Any other number
    // becomes the return value of exec().
    if (result != 0) done(result);
}

}  // namespace rumo
