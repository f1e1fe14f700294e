// The reinforcement dialog; see reinforcement_dialog.h.
#include "edit/ui/reinforcement_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>

#include "edit/edit_texts.h"
#include "edit/ui/page_parts.h"
#include "platform/sections/reinforcement_picture.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "view/scene/colours.h"

namespace rumo {

namespace {

// Shows and edits the reinforcement settings of one section beside a picture of it. The values
// live in the ReinforcementEditor: input from the controls goes to the editor, and show_state()
// copies the editor's state back into them. open_reinforcement_dialog() holds its caller in a
// local event loop until the dialog ends, while on_pick() can move the open dialog to another
// section. The editor's begin() follows the choice of the first section, and its end() is tied to
// the finished signal. The owner, if there is one, is told the result code at the start, on a
// choice of result and after applying.
constexpr int COLOUR_STIRRUPS_MX = 48;
constexpr int COLOUR_STIRRUPS_VM = 46;
constexpr int COLOUR_STIRRUPS_VN = 47;

// The grey set beforehand stays if colour_rgba() writes nothing. The alpha value is dropped, so
// the colour is opaque.
QColor colour_of(int number) {
    float rgba[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    colour_rgba(number, rgba);
    return QColor::fromRgbF(rgba[0], rgba[1], rgba[2]);
}

// Control 2577: the section drawn by the section library, with its reinforcement when the data
// is active.
class ReinforcementPicture final : public QWidget {
  public:
    ReinforcementPicture(QWidget* parent, const ReinforcementEditor& editor)
        : QWidget(parent), editor_(editor) {
        setObjectName("2577");
        setMinimumSize(260, 200);
    }

  protected:
    // Reads the editor anew on each paint, so a change of section or edge distance needs no more
    // than update() to appear.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const QuerRecord& q = editor_.record();
        const ReinforcementValues& v = editor_.values();
        // The two pixels taken off leave a margin of one pixel on each side, together with the
        // translate() below. A control of 262 by 202 pixels gives 260 by 200, thus a sketch of
        // 2600 by 2000 units and (2600 + 2000) / 40 = 115 for the argument after the height.
        const int w = width() - 2, h = height() - 2;
        const bool active = editor_.state().active;
        // d_n and d_m come from the editor's values, the two between them from the section's
        // record. The library receives them by position, so their order must stay.
        const double block[4] = {v.d_n, q.dphi, q.phi_s, v.d_m};
        // The library draws in tenths of the control's pixels.
        const SectionSketch sk =
            TEQEXT_Picture(q.nr > 0 ? q.pro[0] : -1, 10 * w, 10 * h, (10 * w + 10 * h) / 40,
                           active ? "uKb" : "uK", active ? block : nullptr);
        // Without a sketch the control stays a white area.
        if (sk.empty()) return;
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(1, 1);
        // Brings the sketch units back to pixels, 2600 units to 260 pixels. From here on pen
        // widths, font size and text offsets count in tenths as well: a pen of 12 is 1.2 pixels
        // wide.
        p.scale(0.1, 0.1);
        // The contours share one path because its default odd-even rule leaves a contour inside
        // another one unfilled, as a hole. Drawn one by one, the inner contour would be filled
        // too.
        QPainterPath body;
        for (const auto& contour : sk.outline) {
            QPolygonF poly;
            for (const SketchPoint& pt : contour) poly << QPointF(pt.x, pt.y);
            body.addPolygon(poly);
            body.closeSubpath();
        }
        p.setPen(QPen(Qt::black, 12));
        p.setBrush(QColor(225, 225, 225));
        p.drawPath(body);
        p.setPen(QPen(Qt::darkGray, 8, Qt::DashDotLine));
        for (const auto& axis : sk.axes)
            p.drawLine(QPointF(axis[0].x, axis[0].y), QPointF(axis[1].x, axis[1].y));
        QFont font = p.font();
        // The size is in sketch units, so a text_size of 120 appears 12 pixels high.
        font.setPixelSize(static_cast<int>(sk.text_size));
        p.setFont(font);
        p.setPen(Qt::black);
        for (const SketchText& t : sk.texts)
            p.drawText(QPointF(t.at.x + 20, t.at.y - 20), QString::fromStdString(t.text));
        p.setPen(QPen(Qt::red, 10));
        p.setBrush(Qt::NoBrush);
        for (const auto& layer : sk.layers) {
            QPolygonF line;
            for (const SketchPoint& pt : layer) line << QPointF(pt.x, pt.y);
            p.drawPolyline(line);
        }
        p.setBrush(Qt::red);
        for (const SketchPoint& b : sk.bars)
            p.drawEllipse(QPointF(b.x, b.y), sk.bar_radius, sk.bar_radius);
    }

  private:
    // The editor belongs to the dialog that is this widget's parent; the reference lets the
    // picture follow it without copies of its own.
    const ReinforcementEditor& editor_;
};

QLabel* swatch(QWidget* parent, const char* id, int colour) {
    auto* s = new QLabel(parent);
    s->setObjectName(id);
    s->setFixedSize(24, 12);
    // A label does not paint its Window colour by itself; without this the swatch would show no
    // colour.
    s->setAutoFillBackground(true);
    QPalette pal = s->palette();
    pal.setColor(QPalette::Window, colour_of(colour));
    s->setPalette(pal);
    return s;
}

}  // namespace

// Returns 0 without opening anything when the section number is below 1 or its record does not
// exist. Otherwise it returns only after the dialog has ended, with the editor's result code. That
// code is read through the class, not through `dialog`, which may be gone by then.
int open_reinforcement_dialog(QWidget* parent, int section, EditServices& services,
                              ReinforcementOwner* owner, QPointer<QDialog>* open) {
    if (section < 1 || dbm_get(CHAP_QUER, section, nullptr) < 1) return 0;
    // The call waits like a modal dialog, but the view stays usable: its section picks switch
    // the dialog to the picked section.
    auto* dialog = new ReinforcementDialog(parent, section, services, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The caller's pointer is valid while the loop runs, so that picks can be passed to the dialog
    // from outside. It is cleared by hand afterwards because a dialog that deletes itself on
    // closing may live a little longer than the loop.
    if (open) *open = dialog;
    QEventLoop loop;
    QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    // A dialog destroyed along with its parent need not emit finished; without this second
    // connection the loop would then never end.
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog->show();
    loop.exec();
    if (open) *open = nullptr;
    return ReinforcementEditor::result_code();
}

// Creates all controls first, then sets the section and fills them last, since show_state() uses
// the controls without checking for null. `owner` may be null.
ReinforcementDialog::ReinforcementDialog(QWidget* parent, int section, EditServices& services,
                                         ReinforcementOwner* owner)
    : QDialog(parent), editor_(services), owner_(owner) {
    setObjectName("dlg_quer_reinforcement");
    auto* grid = new QGridLayout(this);
    picture_ = new ReinforcementPicture(this, editor_);
    grid->addWidget(picture_, 0, 0, 9, 1);

    const char* result_ids[2] = {"1310", "1311"};
    for (int i = 0; i < 2; ++i) {
        result_[i] = new QRadioButton(this);
        result_[i]->setObjectName(result_ids[i]);
        connect(result_[i], &QRadioButton::clicked, this, [this, i] {
            // The button index is added to the first result code, so the two codes must be
            // consecutive; show_state() relies on the same pairing.
            editor_.choose_result(RESULT_LONGITUDINAL + i);
            tell_owner();
        });
    }
    // Radio buttons with the same parent exclude one another unless they are grouped. Separate
    // groups let a result and an arrangement be checked at the same time.
    auto* result_group = new QButtonGroup(this);
    result_group->addButton(result_[0]);
    result_group->addButton(result_[1]);

    grid->addWidget(page_label(this, " Längsbewehrung:"), 0, 1, 1, 3);
    grid->addWidget(result_[0], 0, 4);
    const char* arr_ids[3] = {"1300", "1301", "1302"};
    const char* arr_texts[3] = {"unsymmetrisch: Aso / Asu", "symmetrisch:     Aso = Asu",
                                "8 Eisen über Umfang verteilt"};
    auto* arr_group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        arrangement_[i] = new QRadioButton(page_text(arr_texts[i]), this);
        arrangement_[i]->setObjectName(arr_ids[i]);
        arr_group->addButton(arrangement_[i]);
        grid->addWidget(arrangement_[i], 1 + i, 1, 1, 2);
    }
    for (int i = 0; i < 2; ++i)
        connect(arrangement_[i], &QRadioButton::clicked, this, [this] {
            // Both buttons share this handler, and the second one decides: with "1301" checked the
            // reinforcement is symmetric, with "1300" checked it is not.
            editor_.set_symmetric(arrangement_[1]->isChecked());
            show_state();
        });
    n_mm_only_ = new QCheckBox(page_text("nur für N und M.m bemessen"), this);
    n_mm_only_->setObjectName("1202");
    grid->addWidget(n_mm_only_, 4, 1, 1, 2);
    // Connected to clicked rather than toggled: setChecked() in show_state() emits only toggled,
    // so refreshing the box does not send its value back to the editor.
    connect(n_mm_only_, &QCheckBox::clicked, this, [this](bool on) {
        editor_.set_option(1202, on);
        show_state();
    });

    grid->addWidget(page_label(this, " Randabstand"), 1, 3);
    // Places label, field and unit in three neighbouring columns starting at `col`; d.n with
    // column 3 thus fills columns 3, 4 and 5.
    const auto add_field = [&](QLineEdit*& f, const char* id, const char* label, const char* unit,
                               int row, int col) {
        grid->addWidget(page_label(this, label), row, col);
        f = page_field(this, id);
        f->setAlignment(Qt::AlignRight);
        f->setMaximumWidth(70);
        grid->addWidget(f, row, col + 1);
        grid->addWidget(page_label(this, unit), row, col + 2);
        // The object name doubles as the number under which the editor knows the field, so "1410"
        // becomes 1410. A name that is not a number would become 0.
        const int nr = QString(id).toInt();
        connect(f, &QLineEdit::editingFinished, this, [this, f, nr] { field_done(f, nr); });
    };
    add_field(d_n_, "1410", "d.n ", " cm", 2, 3);
    add_field(d_m_, "1411", "d.m ", " cm", 3, 3);
    add_field(min_, "1400", "min.mü ", "%", 4, 3);
    add_field(max_, "1401", "max.mü ", "%", 5, 3);

    heading_ = page_label(this, "", "2500");
    grid->addWidget(heading_, 5, 1, 1, 2);
    grid->addWidget(result_[1], 5, 6);
    auto* shear = new QGridLayout;
    shear->addWidget(page_label(this, " erf.as ermitteln für"), 0, 0);
    shear->addWidget(page_label(this, " Mindestbew. für"), 0, 1);
    shear->addWidget(page_label(this, "1 Schenkel"), 0, 2);
    shear->addWidget(page_label(this, "Summe aller Schenkel"), 0, 3);
    // The ids, texts, swatch ids and colours here and the array in show_state() all follow the
    // order M.x, V.m, V.n. A change of order in one of them has to be made in all.
    const char* st_ids[3] = {"1206", "1204", "1205"};
    const char* st_texts[3] = {"M.x", "V.m", "V.n"};
    const char* sw_ids[3] = {"2732", "2730", "2731"};
    const int sw_colours[3] = {COLOUR_STIRRUPS_MX, COLOUR_STIRRUPS_VM, COLOUR_STIRRUPS_VN};
    for (int i = 0; i < 3; ++i) {
        stirrups_[i] = new QCheckBox(QString::fromUtf8(st_texts[i]), this);
        stirrups_[i]->setObjectName(st_ids[i]);
        shear->addWidget(stirrups_[i], 1 + i, 1);
        shear->addWidget(swatch(this, sw_ids[i], sw_colours[i]), 1 + i, 2);
        const int id = QString(st_ids[i]).toInt();
        connect(stirrups_[i], &QCheckBox::clicked, this, [this, id](bool on) {
            editor_.set_option(id, on);
            show_state();
        });
    }
    grid->addLayout(shear, 6, 1, 1, 6);

    optimised_ = new QCheckBox(page_text("optimiert"), this);
    optimised_->setObjectName("1207");
    optimised_->setToolTip(page_text("für Querkräfte theta vorgeben") + "\n" +
                           page_text("oder für min.Asw optimieren"));
    grid->addWidget(page_label(this, " Druckstr.-winkel"), 7, 1);
    grid->addWidget(optimised_, 7, 2);
    theta_ = page_field(this, "1412");
    theta_->setAlignment(Qt::AlignRight);
    theta_->setMaximumWidth(70);
    grid->addWidget(theta_, 7, 4);
    grid->addWidget(page_label(this, " °"), 7, 5);
    grid->addWidget(page_label(this, "45.00°"), 7, 6);
    connect(optimised_, &QCheckBox::clicked, this, [this](bool on) {
        editor_.set_optimised(on);
        show_state();
    });
    connect(theta_, &QLineEdit::editingFinished, this, [this] { field_done(theta_, 1412); });

    show_sections_ = new QCheckBox(page_text("QS einblenden"), this);
    show_sections_->setObjectName("1210");
    grid->addWidget(page_label(this, " QS Auswahl"), 9, 0);
    grid->addWidget(show_sections_, 10, 0);
    connect(show_sections_, &QCheckBox::clicked, this,
            [this](bool on) { editor_.set_show_sections(on); });

    apply_all_ = new QPushButton(page_text("Für alle QS. übernehmen"), this);
    apply_all_->setObjectName("1600");
    apply_ = new QPushButton(page_text("Übernehmen"), this);
    apply_->setObjectName("1601");
    auto* close = new QPushButton(page_text("Schließen"), this);
    close->setObjectName("2");
    close->setDefault(true);
    for (QPushButton* b : {apply_all_, apply_}) b->setAutoDefault(false);
    grid->addWidget(apply_all_, 9, 1, 1, 2);
    grid->addWidget(apply_, 9, 3, 1, 2);
    grid->addWidget(close, 10, 3, 1, 2);
    connect(apply_, &QPushButton::clicked, this, [this] {
        // The owner hears of it only when apply() reports success, while the controls are
        // refreshed in either case.
        if (editor_.apply()) tell_owner();
        show_state();
    });
    connect(apply_all_, &QPushButton::clicked, this, [this] {
        editor_.apply_to_all();
        tell_owner();
        show_state();
    });
    // done() emits finished, which ends both the editor's work and the waiting loop in
    // open_reinforcement_dialog().
    connect(close, &QPushButton::clicked, this, [this] { done(0); });

    editor_.show_section(section);
    editor_.begin();
    // Ended while the services are sure to live: the dialog itself may be deleted later.
    connect(this, &QDialog::finished, this, [this] { editor_.end(); });
    // The owner learns the current code before the user has chosen anything, so its display agrees
    // with the dialog from the start.
    tell_owner();
    show_state();
}

ReinforcementDialog::~ReinforcementDialog() = default;

void ReinforcementDialog::tell_owner() {
    if (owner_) owner_->show_reinforcement_result(ReinforcementEditor::result_code());
}

// Picks of a kind other than 3 are ignored. The switch does not call apply() for the section shown
// before.
void ReinforcementDialog::on_pick(int number, int kind) {
    if (kind != 3) return;
    editor_.show_section(number);
    show_state();
}

// Hands the text to the editor under the field's number. A refused entry stays in the field for
// correction and the focus goes back there; an accepted one is replaced by the editor's own form
// of it. Read-only fields can still lose the focus, so they are turned away first.
void ReinforcementDialog::field_done(QLineEdit* field, int id) {
    if (updating_ || field->isReadOnly()) return;
    const Entry e = editor_.enter(id, field->text().toStdString());
    if (!e.accepted) {
        QMessageBox::warning(this, page_text("Unzulässiger Wert"),
                             QString::fromStdString(e.message));
        field->setFocus();
        return;
    }
    field->setText(QString::fromStdString(e.shown));
    // Of the editable values the picture draws only these two distances, so the others need no
    // repaint.
    if (e.changed && (id == FIELD_DN || id == FIELD_DM)) picture_->update();
}

// Copies the editor's state into the controls. updating_ stays set throughout, because disabling a
// field that has the focus can make it report an entry, which field_done() must not take.
void ReinforcementDialog::show_state() {
    updating_ = true;
    const ReinforcementState s = editor_.state();
    setWindowTitle(QString::fromStdString(s.caption));
    for (int i = 0; i < 2; ++i) {
        result_[i]->setEnabled(s.results_enabled);
        // Within an exclusive group, unchecking the checked button has no effect; it goes off when
        // another one is checked. Changing from the first result to the second, the pass for i = 0
        // does nothing and the pass for i = 1 switches both. The arrangement buttons below work
        // the same way.
        result_[i]->setChecked(s.result == RESULT_LONGITUDINAL + i);
    }
    for (int i = 0; i < 3; ++i) {
        arrangement_[i]->setChecked(s.arrangement[i]);
        arrangement_[i]->setEnabled(s.arrangement_enabled[i]);
    }
    n_mm_only_->setChecked(s.n_mm_only);
    const bool st[3] = {s.stirrups_mx, s.stirrups_vm, s.stirrups_vn};
    for (int i = 0; i < 3; ++i) {
        stirrups_[i]->setChecked(st[i]);
        stirrups_[i]->setEnabled(s.options_enabled);
    }
    n_mm_only_->setEnabled(s.options_enabled);
    optimised_->setChecked(s.optimised);
    optimised_->setEnabled(s.options_enabled);
    show_field(d_n_, s.d_n);
    show_field(d_m_, s.d_m);
    show_field(min_, s.min_ratio);
    show_field(max_, s.max_ratio);
    show_field(theta_, s.theta);
    // Has to follow the show_field() calls, as it replaces the enabled state they set: here a
    // field is enabled exactly when it is not read-only.
    for (QLineEdit* f : {d_n_, d_m_, min_, max_, theta_}) f->setEnabled(!f->isReadOnly());
    heading_->setText(QString::fromStdString(s.shear_heading));
    show_sections_->setChecked(s.show_sections);
    apply_->setEnabled(s.apply_enabled);
    apply_all_->setEnabled(s.apply_enabled);
    picture_->update();
    updating_ = false;
}

// Keeps these keys from QDialog, which would press the default button on Return and reject the
// dialog on Escape.
void ReinforcementDialog::keyPressEvent(QKeyEvent* event) {
    // Return moves on and Escape undoes the typing; only "Schließen" closes.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The close button is recognised by its object name "2", so renaming it would stop Return
        // from closing the dialog there.
        if (focusWidget() && focusWidget()->objectName() == "2") {
            done(0);
            return;
        }
        focusNextChild();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // The cast gives null when the focus is on another kind of control or nowhere; Escape then
        // does nothing.
        if (auto* f = qobject_cast<QLineEdit*>(focusWidget())) f->undo();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace rumo
