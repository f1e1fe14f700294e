// Dialog 172.
#include "generators/ui/frame_dialog.h"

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

#include "engine/combinations.h"
#include "frame/position_start.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "generators/gen_texts.h"
#include "generators/hall.h"
#include "generators/plane_frame.h"
#include "generators/ui/gen_dialog_parts.h"
#include "generators/ui/gen_number_field.h"
#include "generators/ui/live_gen_services.h"
#include "platform/text/cp1252.h"
#include "store/material_db.h"
#include "store/section_link.h"

namespace rumo {

namespace {

// Shows one modal dialog for either a plane frame or a hall and hands the gathered shape, sizes,
// loads, material and sections to the matching generator. The constructor takes a working copy of
// the run-wide parameters and binds the number fields to addresses in it, so a field's value
// arrives there when the field is left or OK accepts it. show_values carries the state the other
// way, from the copy to the widgets, and adapts labels and visibility to shape and design code.
// The copy goes back to the run-wide block in ok() and again in the destructor, while section
// choices are written to the shared rows at once.
const char* const kRowLabels[FRAME_SECTION_ROWS] = {" Stützen", " Riegel", " Pfetten",
                                                    " Dachverband", " Längsverband"};

// Bitmaps 350..355: the frame shape, its bases (clamped: a bar, pinned: a triangle) and hinge.
QIcon shape_icon(int shape) {
    QPixmap pixmap(56, 40);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    // The shape number holds two choices: 0..2 have a gable roof and 3..5 a single slope, and
    // within each three the order is clamped, pinned, pinned with a hinge. Shape 4, for example,
    // is neither gable nor clamped and gets no circle, so it shows a single slope on two
    // triangles.
    const bool gable = shape < 3;
    // With a single slope, c is the top of the right column, so the line from c to e below draws
    // that column; with a gable, c is the ridge.
    const QPointF a(8, 32), b(8, 16), c = gable ? QPointF(28, 6) : QPointF(48, 8),
                                      d = gable ? QPointF(48, 16) : QPointF(48, 32), e(48, 32);
    p.drawLine(a, b);
    p.drawLine(b, c);
    if (gable) {
        p.drawLine(c, d);
        p.drawLine(d, e);
    } else {
        p.drawLine(c, e);
    }
    const bool clamped = shape == 0 || shape == 3;
    for (const QPointF& base : {a, e}) {
        if (clamped) {
            p.drawLine(base + QPointF(-6, 0), base + QPointF(6, 0));
            // Four hatch strokes start at -6, -3, 0 and 3; the last one ends at +6, flush with the
            // end of the bar.
            for (int i = -6; i <= 3; i += 3)
                p.drawLine(base + QPointF(i, 0), base + QPointF(i + 3, 4));
        } else {
            const QPointF tri[] = {base, base + QPointF(-4, 6), base + QPointF(4, 6)};
            p.drawPolygon(tri, 3);
        }
    }
    if (shape == 2 || shape == 5) {
        // The white fill hides the frame lines inside the hinge circle. Shape 2 has it centred on
        // the ridge; for shape 5 it moves down by its radius of 3, so it sits on the right column
        // just under the corner.
        p.setBrush(Qt::white);
        p.drawEllipse(c + (shape == 5 ? QPointF(0, 3) : QPointF(0, 0)), 3, 3);
    }
    return QIcon(pixmap);
}

// Pictures 356 (gable roof) and 357 (mono-pitch roof) with the surfaces w1..w4 of SIA 260.
QPixmap wind_picture(bool gable) {
    QPixmap pixmap(140, 70);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    const QPointF a(30, 62), b(30, 32), c = gable ? QPointF(70, 14) : QPointF(110, 18),
                                        d = gable ? QPointF(110, 32) : QPointF(110, 62), e(110, 62);
    p.drawLine(a, b);
    p.drawLine(b, c);
    if (gable) p.drawLine(c, d);
    p.drawLine(d, e);
    p.setFont(QFont(p.font().family(), 7));
    p.drawText(QPointF(8, 50), "w1");
    // The text starts from the middle of the roof line: for the gable that is (50, 23), shifted to
    // (36, 19), which puts it above the slope.
    p.drawText((b + c) / 2 + QPointF(-14, -4), "w2");
    if (gable) p.drawText((c + d) / 2 + QPointF(2, -4), "w3");
    p.drawText(QPointF(116, 50), "w4");
    p.setPen(QPen(QColor(0, 80, 200), 1.2));
    // Three strokes from x = 2 to 22 stop short of the left wall at x = 30 and stand for wind
    // blowing from the left.
    for (int y : {38, 48, 58}) p.drawLine(2, y, 22, y);
    return pixmap;
}

}  // namespace

// Returns a reference to a block built on the first call, so what the dialog writes here is what
// its next constructor copies.
FrameParams& frame_params() {
    static FrameParams p;
    return p;
}

// The defaults are fetched on the first call only; later calls return the rows as pick_section
// last left them.
FrameSections& frame_sections() {
    static FrameSections rows = frame_default_sections();
    return rows;
}

// Starts at 1, so the load box is ticked the first time the dialog opens.
int& frame_with_loads() {
    static int loads = 1;
    return loads;
}

// The dialog is a local object, so its destructor has stored the values before the caller gets the
// result, after a cancel as well.
int dlg_frame_hall(QWidget* owner, int kind) {
    FrameHallDialog dialog(owner, kind);
    return dialog.exec();
}

// Widgets are created first and filled last: show_values finds them by object name and needs them
// to exist.
FrameHallDialog::FrameHallDialog(QWidget* owner, int kind, GenServices* services)
    : QDialog(owner), kind_(kind), services_(services), p_(frame_params()) {
    // Services passed in stay the caller's and must outlive the dialog; the dialog owns only the
    // ones it creates here.
    if (!services_) {
        own_services_ = std::make_unique<LiveGenServices>(this);
        services_ = own_services_.get();
    }
    setObjectName("dlg_172");
    setWindowTitle(gen_tr(kind == 1 ? " 3D-Einschiffige Halle" : " ER-Einfeldrahmen"));
    // Paired with matdb_open(0) in the destructor, and called before GenMaterialChoice lists its
    // materials.
    matdb_open(1);

    SystemRecord header = services_->header();
    // Keeps the code number within 0..n-1, where n is norm_value(-1): with n = 5, a stored 7
    // becomes 4. n must be at least 1, because std::clamp needs an upper bound not below the lower
    // one.
    code_ = std::clamp(header.superposition, 0, norm_value(-1) - 1);
    // The altitude comes from the model each time the dialog opens, replacing the one remembered
    // from the last run.
    p_.altitude = header.height_nn;
    // Number fields write through a double pointer, so the two counts are edited as doubles and
    // turned back with gen_whole_count before they are stored.
    bays_ = p_.bay_count;
    purlins_ = p_.purlins_per_side;

    auto* layout = new QVBoxLayout(this);
    auto* shapes = new QHBoxLayout;
    for (int i = 0; i < FRAME_SHAPES; ++i) {
        shapes_[i] = new QRadioButton(this);
        shapes_[i]->setObjectName(QString("ctl_%1").arg(1301 + i));
        shapes_[i]->setIcon(shape_icon(i));
        shapes_[i]->setIconSize(QSize(56, 40));
        shapes->addWidget(shapes_[i]);
        // Choosing a shape toggles two buttons, the old one off and the new one on; reacting to
        // "on" alone refreshes the dialog once.
        connect(shapes_[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) show_values(1);
        });
    }
    layout->addLayout(shapes);

    // Makes a checked number field. The id must have an entry in frame_range, since the result is
    // used without a null test, and `value` must stay valid as long as the field, which writes
    // through it.
    const auto edit = [this](int id, double* value, QGridLayout* grid, int row, int column) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString("ctl_%1").arg(id));
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(gen_number_width(e));
        const FrameRange* r = frame_range(id);
        gen_watch_number(e, r->decimals, value, r->min, r->max);
        grid->addWidget(e, row, column);
        return e;
    };

    auto* geometry = new QGroupBox(gen_tr(" Geometrie [m]"), this);
    auto* g = new QGridLayout(geometry);
    // The label in the column left of a field also names that field in the box that refuses a
    // wrong value, so the pair must stay side by side. Labels created empty here get their text in
    // show_values.
    g->addWidget(gen_named_label(this, 2081, gen_tr("Gesamtbreite")), 0, 0);
    edit(1401, &p_.width, g, 0, 1);
    g->addWidget(gen_named_label(this, 2083, QString()), 1, 0);
    edit(1402, &p_.eaves_height, g, 1, 1);
    g->addWidget(gen_named_label(this, 2082, QString()), 2, 0);
    edit(1403, &p_.ridge_height, g, 2, 1);
    g->addWidget(gen_named_label(this, 2084, gen_tr("Rahmenabstand")), 3, 0);
    edit(1404, &p_.frame_spacing, g, 3, 1);
    g->addWidget(gen_named_label(this, 2386, gen_tr("Anzahl der Felder")), 4, 0);
    edit(1405, &bays_, g, 4, 1);
    g->addWidget(gen_named_label(this, 2385, QString()), 5, 0);
    edit(1406, &purlins_, g, 5, 1);

    auto* load_box = new QGroupBox(this);
    auto* l = new QGridLayout(load_box);
    loads_ = new QCheckBox(gen_tr("Belastung [kN/m²]"), this);
    loads_->setObjectName("ctl_1200");
    loads_->setChecked(frame_with_loads() != 0);
    l->addWidget(loads_, 0, 0, 1, 2);
    auto* code_name = gen_named_label(this, 2517, QString::fromStdString(norm_name(code_ + 100)));
    l->addWidget(code_name, 0, 2, 1, 2);
    // The snow and wind fields are bound to the entry of the current design code; show_values must
    // use the same index to display the value being edited.
    const int ci = frame_code_index(code_);
    l->addWidget(gen_named_label(this, 2372, "g"), 1, 0);
    edit(1407, &p_.dead_load, l, 1, 1);
    l->addWidget(gen_named_label(this, 2373, gen_tr("Schiefstellung H /")), 1, 2);
    edit(1408, &p_.sway_ratio, l, 1, 3);
    l->addWidget(gen_named_label(this, 2374, QString()), 2, 0);
    edit(1409, &p_.snow[ci], l, 2, 1);
    l->addWidget(gen_named_label(this, 2375, QString()), 2, 2);
    edit(1410, &p_.wind[ci], l, 2, 3);
    l->addWidget(gen_named_label(this, 2376, "w2"), 3, 0);
    edit(1411, &p_.wind[2], l, 3, 1);
    l->addWidget(gen_named_label(this, 2377, "w3"), 3, 2);
    edit(1412, &p_.wind[3], l, 3, 3);
    l->addWidget(gen_named_label(this, 2378, "w4"), 4, 0);
    edit(1413, &p_.wind[4], l, 4, 1);
    l->addWidget(gen_named_label(this, 2515, gen_tr("H ü. NN ")), 4, 2);
    // This field shares its cell with the unit label. As nothing stands before it in the inner
    // row, the search for its name moves on to the cell left of the row, "H ü. NN".
    auto* altitude = new QHBoxLayout;
    auto* height = new QLineEdit(this);
    height->setObjectName("ctl_1415");
    height->setAlignment(Qt::AlignRight);
    height->setFixedWidth(gen_number_width(height));
    const FrameRange* hr = frame_range(1415);
    gen_watch_number(height, hr->decimals, &p_.altitude, hr->min, hr->max);
    altitude->addWidget(height);
    altitude->addWidget(gen_named_label(this, 2516, gen_tr(" m")));
    l->addLayout(altitude, 4, 3);
    auto* gable_wind = gen_named_label(this, 2388, QString());
    gable_wind->setPixmap(wind_picture(true));
    auto* mono_wind = gen_named_label(this, 2387, QString());
    mono_wind->setPixmap(wind_picture(false));
    l->addWidget(gable_wind, 5, 0, 1, 4);
    l->addWidget(mono_wind, 6, 0, 1, 4);

    auto* top = new QHBoxLayout;
    top->addWidget(geometry);
    top->addWidget(load_box);
    layout->addLayout(top);

    material_ = std::make_unique<GenMaterialChoice>(this, *services_);
    layout->addWidget(gen_material_box(this, *material_));

    auto* section_box = new QGroupBox(gen_tr(" Querschnitte"), this);
    auto* s = new QGridLayout(section_box);
    const int label_ids[FRAME_SECTION_ROWS] = {2380, 2381, 2382, 2383, 2384};
    for (int row = 0; row < FRAME_SECTION_ROWS; ++row) {
        s->addWidget(gen_named_label(this, label_ids[row], gen_tr(kRowLabels[row])), row, 0);
        // The number 2241 + row is the key pick_section uses to find this label again: row 2 is
        // ctl_2243.
        auto* name = gen_named_label(
            this, 2241 + row, gen_from_record(frame_sections()[static_cast<size_t>(row)].name));
        name->setFrameShape(QFrame::StyledPanel);
        name->setMinimumWidth(110);
        s->addWidget(name, row, 1);
        gen_section_buttons(this, s, row, [this, row](int code) { pick_section(row, code); });
    }
    layout->addWidget(section_box);

    gen_ok_cancel_row(this, layout, [this] { ok(); });
    connect(loads_, &QCheckBox::toggled, this, [this] { show_values(1); });
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this,
            [this] { tool_help(this, kind_ == 1 ? "/para_Halle.htm" : "/para_Rahmen.htm"); });

    const bool hall = kind_ == 1;
    // The plane frame has no use for section rows 2..4 or the bay and purlin counts. The buttons
    // of those rows are 2247 + row and 2252 + row, hence 2249..2251 and 2254..2256. Hidden number
    // fields are skipped by the check on OK and keep their values.
    for (int id : {2382, 2383, 2384, 2385, 2386, 2243, 2244, 2245, 2249, 2250, 2251, 2254, 2255,
                   2256, 1405, 1406})
        if (QWidget* w = findChild<QWidget*>(QString("ctl_%1").arg(id))) w->setVisible(hall);
    show_values(0);
}

// Runs after a cancel too, so values already taken from the fields are offered next time. The
// widgets are deleted later by the base class, so loads_ can still be read here.
FrameHallDialog::~FrameHallDialog() {
    p_.bay_count = gen_whole_count(bays_);
    p_.purlins_per_side = gen_whole_count(purlins_);
    frame_params() = p_;
    frame_with_loads() = loads_->isChecked() ? 1 : 0;
    matdb_open(0);
}

void FrameHallDialog::show_values(int mode) {
    if (mode != 0 && mode != 1) return;
    if (mode == 0) {
        // Checking a button that is not yet checked fires its toggled signal and so runs
        // show_values(1) inside this call, before the fields below are filled. The clamp keeps a
        // stored shape outside the range from indexing past the buttons.
        shapes_[std::clamp(p_.shape, 0, FRAME_SHAPES - 1)]->setChecked(true);
        const std::pair<int, double> geometry[] = {{1401, p_.width},
                                                   {1402, p_.eaves_height},
                                                   {1403, p_.ridge_height},
                                                   {1404, p_.frame_spacing}};
        for (const auto& [id, value] : geometry)
            tool_set_number(findChild<QLineEdit*>(QString("ctl_%1").arg(id)), 1, "%.3lf", value);
        tool_set_number(findChild<QLineEdit*>("ctl_1405"), 1, "%.0lf", bays_);
        tool_set_number(findChild<QLineEdit*>("ctl_1406"), 1, "%.0lf", purlins_);
        tool_set_number(findChild<QLineEdit*>("ctl_1415"), 1, "%.0lf", p_.altitude);
    }
    // Must come before frame_view, which chooses labels and pictures by p_.shape.
    for (int i = 0; i < FRAME_SHAPES; ++i)
        if (shapes_[i]->isChecked()) {
            p_.shape = i;
            break;
        }
    const bool loads = loads_->isChecked();
    const int ci = frame_code_index(code_);
    // The load fields are rewritten in both modes from p_, which holds the last accepted numbers
    // and not text still being typed.
    const std::pair<int, double> values[] = {
        {1407, p_.dead_load}, {1408, p_.sway_ratio}, {1409, p_.snow[ci]}, {1410, p_.wind[ci]},
        {1411, p_.wind[2]},   {1412, p_.wind[3]},    {1413, p_.wind[4]}};
    for (const auto& [id, value] : values)
        tool_set_number(findChild<QLineEdit*>(QString("ctl_%1").arg(id)), loads ? 1 : 0, "%.2lf",
                        value);
    const FrameView v = frame_view(kind_, p_.shape, code_, loads);
    findChild<QLabel*>("ctl_2083")->setText(QString::fromStdString(gen_translate(v.left_height)));
    findChild<QLabel*>("ctl_2082")->setText(QString::fromStdString(gen_translate(v.right_height)));
    findChild<QLabel*>("ctl_2385")->setText(QString::fromStdString(gen_translate(v.purlins)));
    findChild<QLabel*>("ctl_2374")->setText(QString::fromStdString(v.snow_label));
    findChild<QLabel*>("ctl_2375")->setText(QString::fromStdString(v.wind_label));
    for (int id : {2376, 1411, 2377, 1412, 2378, 1413, 2515, 1415, 2516})
        findChild<QWidget*>(QString("ctl_%1").arg(id))->setVisible(v.sia_fields);
    findChild<QWidget*>("ctl_2388")->setVisible(v.gable_picture);
    findChild<QWidget*>("ctl_2387")->setVisible(v.mono_picture);
}

// Changes the shared row directly, so a section chosen here stays chosen even if the dialog is
// then cancelled. Rows count from 0 and record numbers from 1.
void FrameHallDialog::pick_section(int row, int code) {
    FrameSection& f = frame_sections()[static_cast<size_t>(row)];
    if (gen_pick_section(this, f, row + 1, code))
        findChild<QLabel*>(QString("ctl_%1").arg(2241 + row))->setText(gen_from_record(f.name));
}

void FrameHallDialog::ok() {
    // Comes first because it also moves the accepted texts into p_, bays_ and purlins_; the counts
    // converted below would otherwise be stale. On a refusal the focus is on the offending field
    // and nothing is generated.
    if (!gen_fields_accept(this)) return;
    const std::optional<MateRecord> material = material_->record();
    // record() has already told the user why, so the dialog just stays open.
    if (!material) return;
    p_.bay_count = gen_whole_count(bays_);
    p_.purlins_per_side = gen_whole_count(purlins_);
    frame_params() = p_;
    const bool loads = loads_->isChecked();
    int result = 0;
    if (kind_ == 0)
        result = build_plane_frame(*services_, loads, p_, *material, frame_sections());
    else
        result = build_hall(*services_, loads, p_, *material, frame_sections());
    // A result of 0 means the replace-or-add question was cancelled, and the dialog stays open; 1
    // or 2 closes it and becomes the value returned by exec().
    if (result != 0) done(result);
}

}  // namespace rumo
