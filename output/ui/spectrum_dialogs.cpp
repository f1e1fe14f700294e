// The spectrum preview and the spectrum dialogs.
#include "output/ui/spectrum_dialogs.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "frame/position_start.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "frame/toolbox/work_dialog.h"
#include "output/ui/calc_dialog.h"
#include "output/ui/spectrum_draw.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// The text must be UTF-8, as QString::fromStdString reads it that way.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The preview zoom of each dialog, kept for the program's run.
double& dialog_zoom(int dialog) {
    // Dialogs 202, 203 and 204 use slots 0, 1 and 2, and any other number is clamped to the
    // nearest slot. The reference returned lets the slider's handler write the new zoom straight
    // into its slot, where the next opening of the same dialog finds it.
    static std::array<double, 3> zooms = {1.0, 1.0, 1.0};
    return zooms[static_cast<std::size_t>(std::clamp(dialog - 202, 0, 2))];
}

// Edits are made in g_header, but the preview draws from record 1. A change to g_header therefore
// shows only after this call and a redraw, in that order.
void store_header() {
    dbm_put(CHAP_RUMO, 1, &g_header);
}

}  // namespace

// ---- preview

SpectrumPreview::SpectrumPreview(QWidget* parent) : QWidget(parent) {
    setObjectName("c2577");
    setMinimumSize(200, 90);
}

// The three values stay in the members, so a later redraw() after a resize or a stored change
// repeats the same view without being given them again.
void SpectrumPreview::set_view(int dirs, double zoom, double period) {
    dirs_ = dirs;
    zoom_ = zoom;
    period_ = period;
    redraw();
}

void SpectrumPreview::redraw() {
    // A widget of 3 pixels or less in either direction has no room for a drawing; the previous
    // picture, if there is one, is kept.
    if (width() <= 3 || height() <= 3) return;
    QPixmap picture(size());
    picture.fill(palette().color(QPalette::Window));
    QPainter painter(&picture);
    spectrum_draw(painter, width(), height(), dirs_, zoom_, period_);
    // Painting must be finished before the pixmap is assigned to picture_, since a pixmap should
    // not be shared while a painter is still active on it.
    painter.end();
    picture_ = picture;
    update();
}

void SpectrumPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The picture stays null until a redraw() has found enough room, and until then nothing is
    // painted.
    if (!picture_.isNull()) painter.drawPixmap(0, 0, picture_);
}

void SpectrumPreview::resizeEvent(QResizeEvent*) {
    // The picture is made in exactly the widget's size and painted unscaled at 0,0, so a new size
    // needs a new drawing.
    redraw();
}

QSlider* spectrum_zoom_slider(QWidget* parent, double zoom) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName("c2578");
    tool_trackbar_init(slider, DB_ZOOM_MIN_POS, DB_ZOOM_MAX_POS, DB_ZOOM_STEP, DB_ZOOM_STEP);
    // The position is set before the caller connects valueChanged, so the starting zoom does not
    // run the caller's handler. db_zoom_of turns a position back into a zoom there.
    tool_trackbar_set_pos(slider, nullptr, db_zoom_position(zoom));
    return slider;
}

// ---- dialogs

SpectrumDialog::SpectrumDialog(QWidget* parent, int code)
    : QDialog(parent), dialog_(db_spectrum_dialog(code)), code_(code) {
    setObjectName(qs(format_c("dlg_%i", dialog_)));
    setModal(true);
    setWindowTitle(qs(spectrum_caption(dialog_, code_)));
    // The record is brought level with g_header first, so that the first preview shows the values
    // the fields are filled with. The values for Cancel are then kept before any control can
    // change them.
    store_header();
    keep_ = spectrum_keep(g_header);

    const std::array<const char*, 5> headings = spectrum_headings(dialog_);
    QLabel* heading[5] = {};
    // Label k is named c2510 + k, so k = 3 gives c2513, and a label with an empty text is hidden.
    // The grid below places them in the order 0, 1, 3, 2, 4, not by index.
    for (int k = 0; k < 5; ++k) {
        heading[k] = new QLabel(calc_text(headings[static_cast<std::size_t>(k)]), this);
        heading[k]->setObjectName(qs(format_c("c%i", 2510 + k)));
        heading[k]->setFont(frame_font_bold());
        heading[k]->setVisible(*headings[static_cast<std::size_t>(k)] != '\0');
    }
    for (int f = 0; f < SF_COUNT; ++f) {
        const auto field = static_cast<SpectrumField>(f);
        // Fields that this dialog does not show stay null in fields_, and check_field relies on
        // that.
        if (!spectrum_field_shown(dialog_, field)) continue;
        auto* edit = new QLineEdit(this);
        edit->setObjectName(qs(format_c("c%i", SPECTRUM_FIELDS[f].id)));
        edit->setText(qs(format_c(SPECTRUM_FIELDS[f].format, spectrum_field_get(g_header, field))));
        edit->setMaximumWidth(70);
        // The dialog watches each field's focus: losing it runs the check and gaining it selects
        // the text.
        edit->installEventFilter(this);
        fields_[static_cast<std::size_t>(f)] = edit;
    }

    auto* params = new QGridLayout;
    int row = 0;
    // Puts label, control and optional unit into columns 0 to 2 of the next row. The counter is
    // captured by reference, so these rows and the full-width ones added directly share one
    // sequence.
    const auto add_row = [&](const QString& label, QWidget* w, const QString& unit = {}) {
        params->addWidget(new QLabel(label, this), row, 0);
        params->addWidget(w, row, 1);
        if (!unit.isEmpty()) params->addWidget(new QLabel(unit, this), row, 2);
        ++row;
    };
    // Dialogs 202 and 203 choose zone and ground class by radio buttons; 204 takes the numbers of
    // the spectrum from fields instead, so zones_ and grounds_ stay null there.
    if (dialog_ != 204) {
        params->addWidget(heading[0], row++, 0, 1, 3);
        auto* zone_box = new QWidget(this);
        build_radios(zone_box, spectrum_zone_texts(dialog_), 1301, zones_, g_header.quake_zone);
        params->addWidget(zone_box, row++, 0, 1, 3);
        params->addWidget(heading[1], row++, 0, 1, 3);
        if (dialog_ == 202) {
            auto* columns = new QHBoxLayout;
            for (const char* text :
                 {" unverwit-\n terte Fels-\n gesteine",
                  " mäßig verw\n und gering\n feste Fels-\n gesteine", " Locker-\n gesteine"})
                columns->addWidget(new QLabel(calc_text(text), this));
            params->addLayout(columns, row++, 0, 1, 3);
        }
        auto* ground_box = new QWidget(this);
        build_radios(ground_box, spectrum_ground_texts(dialog_), 1311, grounds_,
                     g_header.ground_class);
        params->addWidget(ground_box, row++, 0, 1, 3);
    } else {
        params->addWidget(heading[0], row++, 0, 1, 3);
        add_row("a.gR", fields_[SF_AGR]);
        add_row("S", fields_[SF_S]);
        add_row("beta", fields_[SF_BETA]);
        add_row("T.B", fields_[SF_TB], "s");
        add_row("T.C", fields_[SF_TC], "s");
        add_row("T.D", fields_[SF_TD], "s");
    }
    params->addWidget(heading[3], row++, 0, 1, 3);
    // This table is only a reading aid made of labels; the factor that counts is the one in the
    // field below it.
    if (dialog_ == 202) {
        const char* const classes[4][3] = {{"I", " gering", "0.80 "},
                                           {"II", " gewöhnlich", "1.00 "},
                                           {"III", " wichtig", "1.20 "},
                                           {"IV", " sehr wichtig", "1.40 "}};
        auto* table = new QGridLayout;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                table->addWidget(new QLabel(calc_text(classes[r][c]), this), r, c);
        params->addLayout(table, row++, 0, 1, 3);
    }
    const QString gamma = dialog_ == 203 ? QString::fromUtf8("γf") : QString::fromUtf8("γI");
    add_row(gamma, fields_[SF_IMPORTANCE],
            dialog_ == 203 ? calc_text(" (I)1.0 (II)1.2 (III)1.4") : QString());
    params->addWidget(heading[2], row++, 0, 1, 3);
    if (dialog_ == 202) {
        auto* table = new QGridLayout;
        const std::array<std::string, 3> labels = spectrum_ductility_labels(code_);
        // Column 0 is left for the materials, so label c goes to column c + 1.
        for (int c = 0; c < 3; ++c) {
            auto* label = new QLabel(qs(labels[static_cast<std::size_t>(c)]), this);
            label->setObjectName(qs(format_c("c%i", 2530 + c)));
            table->addWidget(label, 0, c + 1);
        }
        const char* const kinds[3] = {" q (Beton)", " q (Stahl)", " q (Holz)"};
        for (int r = 0; r < 3; ++r)
            table->addWidget(new QLabel(calc_text(kinds[r]), this), r + 1, 0);
        // The lowest class has one value for every material; concrete has no highest class.
        table->addWidget(new QLabel(" 1.5", this), 1, 1, 3, 1, Qt::AlignVCenter);
        // Column 1 is taken by the value that spans all three rows, so these go to columns 2 and
        // 3. For steel, r = 1 puts " 1.5 ... 4.0" at row 2, column 2 and " >4.0" at row 2, column
        // 3.
        const char* const values[3][2] = {
            {" 1.7 ... 3.0", ""}, {" 1.5 ... 4.0", " >4.0"}, {" 2.5", "   4.0"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                table->addWidget(new QLabel(values[r][c], this), r + 1, c + 2);
        params->addLayout(table, row++, 0, 1, 3);
    }
    add_row(calc_text(" horizontal"), fields_[SF_Q_H]);
    add_row(calc_text(" orthogonal"), fields_[SF_Q_O]);
    add_row(calc_text(" vertikal"), fields_[SF_Q_V]);
    params->addWidget(heading[4], row++, 0, 1, 3);
    add_row(calc_text(" ansetzen mit"), fields_[SF_VERTICAL], calc_text(" % "));

    preview_ = new SpectrumPreview(this);
    preview_->setMinimumSize(dialog_ == 202 ? 420 : 260, dialog_ == 202 ? 300 : 150);
    QSlider* slider = spectrum_zoom_slider(this, dialog_zoom(dialog_));
    // The zoom is saved in the dialog's slot before the view is set from it. A period of 0 means
    // that no values are marked.
    connect(slider, &QSlider::valueChanged, this, [this](int pos) {
        dialog_zoom(dialog_) = db_zoom_of(pos);
        preview_->set_view(7, dialog_zoom(dialog_), 0);
    });

    ok_ = new QPushButton(calc_text("OK"), this);
    ok_->setObjectName("c1");
    cancel_ = new QPushButton(calc_text("Abbrechen"), this);
    cancel_->setObjectName("c2");
    // Push buttons in a dialog are auto-default unless told otherwise and would then react to
    // Return by themselves; switched off, the key is left to keyPressEvent.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });

    auto* right = new QVBoxLayout;
    right->addWidget(preview_, 1);
    right->addWidget(slider);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(params);
    layout->addLayout(right, 1);

    // The button id is stored directly as the zone, counted from 0. idClicked comes only from a
    // click, so checking the initial button in build_radios stores nothing.
    if (zones_)
        connect(zones_, &QButtonGroup::idClicked, this, [this](int id) {
            g_header.quake_zone = id;
            stored();
        });
    if (grounds_)
        connect(grounds_, &QButtonGroup::idClicked, this, [this](int id) {
            g_header.ground_class = id;
            stored();
        });
    preview_->set_view(7, dialog_zoom(dialog_), 0);
}

// `group` refers to the member pointer, so the call itself sets zones_ or grounds_. Ids run from 0
// in the order of the texts, and object names from first_id: with 1311, the third button has id 2
// and the name c1313. When `checked` matches no index, no button starts checked.
void SpectrumDialog::build_radios(QWidget* box, const std::vector<std::string>& texts, int first_id,
                                  QButtonGroup*& group, int checked) {
    group = new QButtonGroup(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < static_cast<int>(texts.size()); ++k) {
        auto* radio = new QRadioButton(qs(texts[static_cast<std::size_t>(k)]), box);
        radio->setObjectName(qs(format_c("c%i", first_id + k)));
        radio->setChecked(k == checked);
        group->addButton(radio, k);
        row->addWidget(radio);
    }
}

// The record is written first because the preview reads it; the other way round the drawing would
// lag one change behind.
void SpectrumDialog::stored() {
    store_header();
    preview_->redraw();
}

// The value starts as the one in g_header and is written back only when tool_check_double accepts
// the text; otherwise header, record and preview stay as they are. The range is asked for at each
// check because it is worked out from the current g_header, which other edits may have changed.
bool SpectrumDialog::check_field(SpectrumField f) {
    QLineEdit* edit = fields_[f];
    if (!edit) return false;
    const FieldRange range = spectrum_field_range(g_header, f);
    double value = spectrum_field_get(g_header, f);
    if (!tool_check_double(this, edit, FieldEvent::focus_out, SPECTRUM_FIELDS[f].decimals, value,
                           range.min, range.max))
        return false;
    spectrum_field_set(g_header, f, value);
    stored();
    return true;
}

bool SpectrumDialog::eventFilter(QObject* watched, QEvent* event) {
    // Looks up which field lost the focus and checks it. The event is not consumed: it goes on to
    // the base class, so the line edit still does its own focus handling.
    if (event->type() == QEvent::FocusOut)
        for (int f = 0; f < SF_COUNT; ++f)
            if (watched == fields_[static_cast<std::size_t>(f)]) {
                check_field(static_cast<SpectrumField>(f));
                break;
            }
    if (event->type() == QEvent::FocusIn)
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void SpectrumDialog::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    QWidget* focus = focusWidget();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // The closing buttons act only when they have the focus; elsewhere Return moves on and
        // Escape undoes the typing of the focused field.
        if (focus == cancel_) {
            cancel();
        } else if (focus == ok_) {
            // Escape on the OK button does nothing, but is still swallowed, so that QDialog does
            // not close the dialog on it.
            if (key != Qt::Key_Escape) done(1);
        } else if (key == Qt::Key_Escape) {
            if (auto* edit = qobject_cast<QLineEdit*>(focus)) edit->undo();
        } else {
            // Moving on takes the focus from the field, so Return also has its value checked and
            // stored, by way of eventFilter and check_field.
            focusNextChild();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void SpectrumDialog::reject() {
    // Closing from the title bar counts as Cancel.
    cancel();
}

// Accepted edits are already in both g_header and record 1, so both have to be put back: the
// header from keep_ first, then the record from the header. In the reverse order the record would
// be written with the edits again.
void SpectrumDialog::cancel() {
    spectrum_restore(g_header, keep_, dialog_);
    store_header();
    done(0);
}

// The dialog lives only for this call; what it leaves behind is g_header, record 1 and the zoom
// slot. The result is the number given to done().
int spectrum_dialog_exec(QWidget* parent, int code) {
    SpectrumDialog dialog(parent, code);
    return dialog.exec();
}

}  // namespace rumo
