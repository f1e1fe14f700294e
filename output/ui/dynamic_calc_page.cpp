// The dynamic calculation page.
#include "output/ui/dynamic_calc_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include <GL/gl.h>
#include <GL/glu.h>

#include "engine/calc_run.h"
#include "engine/eigen_solver.h"
#include "engine/spectra.h"
#include "frame/app_settings.h"
#include "frame/position_file_owner.h"
#include "frame/position_start.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "output/calc_control.h"
#include "output/dynamic_page.h"
#include "output/linear_page.h"
#include "output/ui/calc_dialog.h"
#include "output/ui/spectrum_dialogs.h"
#include "platform/host/host.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "view/camera.h"
#include "view/scene/list_layout.h"
#include "view/scene/result_lists.h"
#include "view/view_window.h"

namespace rumo {

namespace {

// Kept for the program's run.
CalcPageState g_db_state = CALC_IDLE;
// The factor that "←" gives the selected load cases. The factor field is watched with this
// variable as its target, so the number survives closing the page and fills the field when it
// opens again.
double g_db_factor = 1.0;
// The spectrum picture divides its top by the zoom, so 1 shows the whole curve.
double g_db_zoom = 1.0;

// Bit 2 of g_app.test_flags, value 4: flags of 5 (4 + 1) ask for the protocol, flags of 3 (2 + 1)
// do not.
constexpr int TEST_DYNAMICS_PROTOCOL = 1 << 2;

// Reads the bytes as UTF-8, so text from the store has to go through cp1252_to_utf8 first, as the
// load case names do in step 1.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Gives back the widget with its own type, so that creating, naming and storing it in a typed
// member fit in one expression.
template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The callback handed to tool_watch_number is a plain function without a page pointer, so it
// climbs the parent chain from the field until it meets the page. A field outside such a page
// reaches no parent that fits, and nothing happens.
void number_changed(QLineEdit* field) {
    for (QWidget* w = field; w; w = w->parentWidget())
        if (auto* page = dynamic_cast<DynamicCalcPage*>(w)) {
            page->field_changed(field);
            return;
        }
}

// Compiles the arrows of the active earthquake directions into the view's list; the scene calls
// it with the bitmap font as list base, so the labels are drawn through glCallLists.
void build_quake_list() {
    // The GL calls below need a current context; without one the list stays as it is.
    if (!view_make_current()) return;
    const QuakeArrows q = db_quake_arrows(g_header, g_camera.model_radius);
    glDeleteLists(LIST_QUAKE, 1);
    glNewList(LIST_QUAKE, GL_COMPILE);
    // Saves what the list changes: lighting and colour material switches, the current colour and
    // the raster position. Without the matching pop they would leak into whatever is drawn after
    // the list.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    glPushMatrix();
    glScaled(q.scale, q.scale, q.scale);
    glRotated(q.angle, 0, 0, 1);
    GLUquadric* quadric = gluNewQuadric();
    for (const QuakeArrow& a : q.arrows) {
        glPushMatrix();
        // An arrow with a zero axis keeps its direction along z, as glRotated needs an axis with a
        // length.
        if (a.axis[0] != 0 || a.axis[1] != 0 || a.axis[2] != 0)
            glRotated(a.turn, a.axis[0], a.axis[1], a.axis[2]);
        // Colour and lighting are set before glRasterPos3d because OpenGL fixes the colour of
        // bitmap text at that call. With lighting on, the label would take a lit colour instead of
        // this one.
        glColor3d(a.colour[0], a.colour[1], a.colour[2]);
        glDisable(GL_LIGHTING);
        glRasterPos3d(0, 0, -1.2);
        // While a list is compiled this stores the label's bytes, so the string need not outlive
        // the loop; the list base is applied when the arrow list is drawn.
        glCallLists(static_cast<GLsizei>(std::strlen(a.label)), GL_UNSIGNED_BYTE, a.label);
        glEnable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        // The tip lies at z = -1 and the cone widens to radius 0.125 at -0.75, where the disk
        // closes it. The shaft runs from there by 0.75 to the origin, so the label at -1.2 stands
        // just beyond the tip.
        glTranslated(0, 0, -1);
        glRotated(45, 0, 0, 1);
        gluCylinder(quadric, 0, 0.125, 0.25, 8, 1);
        glTranslated(0, 0, 0.25);
        gluDisk(quadric, 0, 0.125, 8, 1);
        gluCylinder(quadric, 0.025, 0.025, 0.75, 8, 1);
        glPopMatrix();
    }
    // The GLU calls have already put their geometry into the open list, so the quadric can go
    // before glEndList.
    gluDeleteQuadric(quadric);
    glPopMatrix();
    glPopAttrib();
    glEndList();
}

// The summary's column widths for the widest lines any code can show, with the largest values
// the spectrum dialogs accept; a line without a tab spans both columns.
struct SummaryWidths {
    int label = 0, value = 0, spanned = 0;
};
// Works on a copy of the header, so the trial values do not reach g_header. All four codes are
// measured in advance, which lets the columns keep their widths when the user switches the code.
// The margin is added to each text, as each cell has its own.
SummaryWidths summary_widths(const QFontMetrics& fm, int margin) {
    SystemRecord widest = g_header;
    widest.quake_zone = 3;
    widest.ground_class = 5;
    widest.importance = 10;
    widest.vertical_share = 1;
    for (double& q : widest.behaviour) q = 10;
    for (double& v : widest.spectrum_en) v = 5;
    SummaryWidths w;
    for (int code = 0; code < 4; ++code) {
        widest.quake_code = code;
        for (const std::string& line : db_summary_lines(widest)) {
            const std::size_t tab = line.find('\t');
            // A line without a tab counts towards the spanned width alone; otherwise one long
            // sentence would blow up the label column.
            if (tab == std::string::npos) {
                w.spanned = std::max(w.spanned, fm.horizontalAdvance(qs(line)) + margin);
                continue;
            }
            w.label = std::max(w.label, fm.horizontalAdvance(qs(line.substr(0, tab))) + margin);
            w.value = std::max(w.value, fm.horizontalAdvance(qs(line.substr(tab + 1))) + margin);
        }
    }
    return w;
}

// DYNA records count as found modes only while EVDB holds records too; with EVDB empty the status
// line gets 0, whatever DYNA contains.
int modes_found() {
    return dbm_nrec(CHAP_EVDB) > 0 ? dbm_nrec(CHAP_DYNA) : 0;
}

}  // namespace

// Builds the controls, lays them out, fills them from g_header and connects them last. The state
// is fetched first because the selected mode and the enabling of the controls depend on it.
DynamicCalcPage::DynamicCalcPage(QWidget* parent) : QWidget(parent) {
    setObjectName("page_db");
    g_db_state = calc_page_open_state(CalcPage::dynamic);

    cases_ = named(new QTreeWidget(this), "c1620");
    remove_ = named(new QPushButton(QString::fromUtf8("×"), this), "c1602");
    assign_ = named(new QPushButton(QString::fromUtf8("←"), this), "c1603");
    factor_ = named(new QLineEdit(this), "c1420");
    nfreq_ = named(new QLineEdit(this), "c1400");
    kled_ = named(new QComboBox(this), "c2301");
    modes_ = named(new QComboBox(this), "c2300");
    for (int k = 0; k < 3; ++k) {
        ratio_[k] = new QLabel(this);
        // Gives the ids c2512, c2513 and c2514 for x, y and z.
        ratio_[k]->setObjectName(qs(format_c("c%i", 2512 + k)));
        ratio_[k]->setMinimumWidth(54);
    }
    summary_ = named(new QTreeWidget(this), "c1621");
    spectrum_ = named(new QPushButton(calc_text("Spektrum definieren"), this), "c1600");
    code_ = named(new QComboBox(this), "c2302");
    preview_ = new SpectrumPreview(this);
    zoom_ = spectrum_zoom_slider(this, g_db_zoom);
    angle_ = named(new QLineEdit(this), "c1401");
    orthogonal_ = named(new QCheckBox(calc_text("orthogonal"), this), "c1201");
    vertical_ = named(new QCheckBox(calc_text("vertikal"), this), "c1202");
    mass_ = named(new QLineEdit(this), "c1403");
    reached_ = named(new QLabel(this), "c2506");
    run_ = named(new QPushButton(this), "c1610");
    status_ = named(new QLabel(this), "c2510");
    time_ = named(new QLabel(this), "c2511");
    tool_tooltip(this, remove_, 40259);
    tool_tooltip(this, assign_, 40260);
    // The sample texts match the ranges watched further down: the factor goes to 9 with three
    // decimals, the number of frequencies to 500, the angle from -90 to 90 with one decimal.
    calc_fit_field(factor_, "9.000");
    calc_fit_field(nfreq_, "500");
    calc_fit_field(angle_, "-90.0");
    calc_fit_field(mass_, "100.0");

    cases_->setColumnCount(3);
    cases_->setHeaderLabels({calc_text(" Faktor x"), calc_text(" Lastfall"), ""});
    cases_->setColumnWidth(0, 62);
    cases_->setColumnWidth(1, 36);
    cases_->setRootIsDecorated(false);
    cases_->setSelectionMode(QAbstractItemView::MultiSelection);
    summary_->setColumnCount(2);
    summary_->setHeaderHidden(true);
    summary_->setRootIsDecorated(false);
    // The space a cell needs beside its text: with a focus margin of 2 pixels this is 2 * (2 + 1)
    // + 4 = 10.
    const int cell_margin =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, summary_) + 1) + 4;
    const SummaryWidths sw = summary_widths(summary_->fontMetrics(), cell_margin);
    summary_->setColumnWidth(0, sw.label);
    summary_->setColumnWidth(1, sw.value);

    // Left: the check collective.
    auto* caption =
        new QLabel(calc_text(" Kollektiv zur\n Ermittlung\n der Eigen-\n frequenzen\n und "
                             "für den\n Erdbeben-\n nachweis"),
                   this);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* left = new QGridLayout;
    left->addWidget(caption, 0, 0);
    left->addWidget(cases_, 0, 1);
    auto* factor_row = new QHBoxLayout;
    factor_row->addWidget(remove_);
    factor_row->addWidget(assign_);
    factor_row->addWidget(new QLabel(calc_text("Faktor"), this));
    factor_row->addWidget(factor_);
    left->addLayout(factor_row, 1, 1);
    for (QPushButton* b : {remove_, assign_}) b->setFixedWidth(28);
    // Middle: the eigenfrequencies, the directions and the mass required.
    auto* middle = new QGridLayout;
    middle->setVerticalSpacing(2);
    // Counts the grid rows: a label that shares its row with a control uses row, and the last
    // widget of a row uses row++. Inserting a line therefore needs no renumbering below it.
    int row = 0;
    const auto label = [this](const char* text) { return new QLabel(calc_text(text), this); };
    auto* nfreq_row = new QHBoxLayout;
    nfreq_row->addWidget(label(" maximal"));
    nfreq_row->addWidget(nfreq_);
    nfreq_row->addStretch();
    middle->addLayout(nfreq_row, row++, 0, 1, 3);
    middle->addWidget(label(" Eigenfreqenzen ermitteln"), row++, 0, 1, 3);
    middle->addWidget(label(" Holz: KLED"), row, 0);
    middle->addWidget(kled_, row++, 1, 1, 2);
    middle->addWidget(label(" Frequenz [Hz]"), row, 0);
    middle->addWidget(modes_, row++, 1, 1, 2);
    const char* const axes[3] = {"x", "y", "z"};
    auto* ratios = new QHBoxLayout;
    for (int k = 0; k < 3; ++k) {
        ratios->addWidget(new QLabel(QString::fromUtf8("m%1:").arg(axes[k]), this));
        ratios->addWidget(ratio_[k]);
    }
    middle->addLayout(ratios, row++, 0, 1, 3);
    auto* angle_row = new QHBoxLayout;
    angle_row->addWidget(label(" Beschleunigungsrichtung"));
    angle_row->addWidget(angle_);
    angle_row->addWidget(label(" °"));
    angle_row->addStretch();
    middle->addLayout(angle_row, row++, 0, 1, 3);
    auto* checks = new QHBoxLayout;
    checks->addWidget(orthogonal_);
    checks->addWidget(vertical_);
    checks->addStretch();
    middle->addLayout(checks, row++, 0, 1, 3);
    middle->addWidget(label(" beteiligte Masse mindestens"), row++, 0, 1, 3);
    auto* mass_row = new QHBoxLayout;
    mass_row->addWidget(mass_);
    mass_row->addWidget(label(" %"));
    mass_row->addStretch();
    middle->addLayout(mass_row, row++, 0, 1, 3);
    middle->addWidget(reached_, row++, 0, 1, 3);
    // row is now 10, the first one without content; it takes the spare height, so the ten rows
    // above stay close together.
    middle->setRowStretch(row, 1);
    // Right: the spectrum.
    // Room for a scroll bar too, as a long summary may need one.
    summary_->setFixedWidth(std::max(sw.label + sw.value, sw.spanned) + 2 * summary_->frameWidth() +
                            style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, summary_));
    auto* spectrum_row = new QHBoxLayout;
    spectrum_row->addWidget(spectrum_);
    spectrum_row->addWidget(code_, 1);
    auto* picture = new QGridLayout;
    picture->addWidget(summary_, 0, 0, 2, 1);
    picture->addWidget(preview_, 0, 1);
    picture->addWidget(zoom_, 1, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(spectrum_row);
    right->addLayout(picture, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(middle);
    top->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(time_);
    bottom->addWidget(run_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    factor_->setText(qs(format_c("%.3lf", g_db_factor)));
    for (const char* text : LB_KLED_TEXTS) kled_->addItem(calc_text(text));
    for (const char* name : DB_CODE_NAMES) code_->addItem(calc_text(name));
    // With results the page starts on mode 1; if that record cannot be read, select_mode falls
    // back to no mode.
    select_mode(g_db_state == CALC_RESULTS ? 1 : 0);
    const bool space = db_orthogonal_available(g_header);
    orthogonal_->setEnabled(space);
    angle_->setEnabled(space);
    // The watches below get the addresses of these three members, and field_changed reads the
    // members rather than the fields' text. They have to follow g_header whenever it changes,
    // which step 2 sees to.
    nfreq_value_ = g_header.nfreq;
    angle_value_ = g_header.quake_angle;
    // The header holds a fraction and the field a percentage: 0.9 shows as 90.0. db_mass_fraction
    // leads back when the field changes.
    mass_percent_ = 100 * g_header.mass_fraction;
    tool_watch_number(this, factor_, 3, &g_db_factor, 0, 9, number_changed);
    tool_watch_number(this, nfreq_, 0, &nfreq_value_, 3, 500, number_changed);
    tool_watch_number(this, angle_, 1, &angle_value_, -90, 90, number_changed);
    tool_watch_number(this, mass_, 1, &mass_percent_, DB_MASS_MIN_PERCENT, DB_MASS_MAX_PERCENT,
                      number_changed);
    // Step 2 reads record 1 back into g_header, so the record must hold the header's present
    // values before the first refresh.
    dbm_put(CHAP_RUMO, 1, &g_header);
    update_page(0);
    // The factor column holds the largest factor; the list every load case's name.
    cases_->setColumnWidth(
        0, std::max(cases_->columnWidth(0),
                    cases_->fontMetrics().horizontalAdvance(qs(format_c("%6.3f x", 9.999))) + 12));
    calc_fit_columns(cases_);
    draw_preview();

    // Zooming concerns the picture alone: nothing is stored and the results stay valid.
    connect(zoom_, &QSlider::valueChanged, this, [this](int pos) {
        g_db_zoom = db_zoom_of(pos);
        draw_preview();
    });
    // clicked and the activated signals of the boxes below come from the user alone, not from
    // setChecked or setCurrentIndex. That is why the refresh can set these controls without
    // starting another refresh.
    connect(orthogonal_, &QCheckBox::clicked, this, [this](bool on) {
        // Bit 2 of the mask is the orthogonal direction and 4 the vertical one; the other bits
        // stay. From 1, switching on gives 3 and switching off again gives 1.
        g_header.quake_dirs = on ? g_header.quake_dirs | 2 : g_header.quake_dirs & ~2;
        draw_preview();
        gl_results_invalidate();
        store_and_refresh();
    });
    connect(vertical_, &QCheckBox::clicked, this, [this](bool on) {
        g_header.quake_dirs = on ? g_header.quake_dirs | 4 : g_header.quake_dirs & ~4;
        draw_preview();
        gl_results_invalidate();
        store_and_refresh();
    });
    connect(modes_, &QComboBox::activated, this, [this](int index) {
        // The list position stands for the DYNA record number, entry 0 for record 1; this holds as
        // long as the records run from 1 without gaps.
        select_mode(index + 1);
        draw_preview();
        store_and_refresh();
    });
    connect(kled_, &QComboBox::activated, this, [this](int index) {
        g_header.kled_dyn = index;
        gl_results_invalidate();
        store_and_refresh();
    });
    connect(code_, &QComboBox::activated, this, [this](int index) { code_chosen(index); });
    connect(spectrum_, &QPushButton::clicked, this, [this] { open_spectrum(); });
    connect(remove_, &QPushButton::clicked, this, [this] { set_factors(false); });
    connect(assign_, &QPushButton::clicked, this, [this] { set_factors(true); });
    connect(run_, &QPushButton::clicked, this, [this] { run_clicked(); });
}

// Runs while the child widgets still exist, since QWidget deletes them after this body. A number
// taken here can therefore still find its field and the page.
DynamicCalcPage::~DynamicCalcPage() {
    // A number typed and not left counts as it stands.
    tool_take_numbers(this);
    // Stands after the numbers are taken, so that the stored record contains them.
    dbm_put(CHAP_RUMO, 1, &g_header);
    // The arrows belong to the page: the view shows them only while it is open.
    if (view_make_current()) glDeleteLists(LIST_QUAKE, 1);
    calc_repaint_view();
}

// Turns a mode into the steps db_update_steps names for it, in that order. The arrows come after
// the steps, because step 2 may reload the header they are built from, and the repaint comes last
// to show the new list.
void DynamicCalcPage::update_page(int mode) {
    for (int s : db_update_steps(mode)) step(s);
    build_quake_list();
    calc_repaint_view();
}

// Refreshes one part of the page. Besides update_page, lock and run_clicked call step 3 directly,
// as it depends on the run state and the DYNA records but not on the header.
void DynamicCalcPage::step(int mode) {
    switch (mode) {
        case 0:
            // A stored value outside the list is drawn to the nearest entry, so 7 shows as entry
            // 5; the header itself keeps its value.
            kled_->setCurrentIndex(std::clamp(g_header.kled_dyn, 0, 5));
            code_->setCurrentIndex(std::clamp(g_header.quake_code, 0, 3));
            return;
        case 1: {
            // clear() loses the scroll position, so it is kept here and set again once the rows
            // are back. Otherwise the list would jump to its top after each change of a factor.
            const int top = cases_->verticalScrollBar()->value();
            cases_->clear();
            for (int nr = 1, n = dbm_mrec(CHAP_STLB); nr <= n; ++nr) {
                StlbRecord lc;
                // Numbers without a readable record are skipped, so a row's position may differ
                // from its load case number.
                if (dbm_get(CHAP_STLB, nr, &lc) < 1) continue;
                // The name may fill its whole array without a closing zero, so its length is
                // bounded by the array's size.
                const std::string name =
                    cp1252_to_utf8(std::string_view(lc.name, strnlen(lc.name, sizeof lc.name)));
                const std::string line =
                    db_case_line(nr, name.c_str(), koll_get_factor(0, nr, nullptr));
                auto* item = new QTreeWidgetItem(cases_);
                // The row carries its load case number, which set_factors uses to write the
                // factor.
                item->setData(0, Qt::UserRole, nr);
                // The line has two tabs. For "1.000 x", "3" and "Wind" they stand at 7 and 9: the
                // first cell takes characters 0 to 6, the second 9 - 7 - 1 = 1 character from 8,
                // the third the rest from 10.
                const std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
                item->setText(0, qs(line.substr(0, a)));
                item->setText(1, qs(line.substr(a + 1, b - a - 1)));
                item->setText(2, qs(line.substr(b + 1)));
            }
            cases_->verticalScrollBar()->setValue(top);
            return;
        }
        case 3: {
            modes_->clear();
            for (int nr = 1, n = dbm_mrec(CHAP_DYNA); nr <= n; ++nr) {
                DynaRecord d;
                if (dbm_get(CHAP_DYNA, nr, &d) >= 1)
                    tool_combo_add_item(modes_, nr, qs(db_mode_line(nr, d.freq)));
            }
            // Filling the box selects its first entry without touching mode_; run_clicked calls
            // select_mode itself so that both agree.
            if (modes_->count() > 0) modes_->setCurrentIndex(0);
            // The number of frequencies and the collective go into the calculation, so they can be
            // changed only while there are neither results nor a run.
            const bool idle = g_db_state == CALC_IDLE && !locked_;
            modes_->setEnabled(g_db_state == CALC_RESULTS && !locked_);
            for (QWidget* w : std::initializer_list<QWidget*>{nfreq_, factor_, remove_, assign_})
                w->setEnabled(idle);
            // The one run button serves all three states, and its text says what the next click
            // does.
            const char* run_text = g_db_state == CALC_RESULTS   ? "Ergebnisse löschen"
                                   : g_db_state == CALC_RUNNING ? "Berechnung abbrechen"
                                                                : "Eigenfrequenzen ermitteln";
            run_->setText(calc_text(run_text));
            return;
        }
        case 2: {
            const bool results = g_db_state == CALC_RESULTS;
            DynaRecord d;
            // mode_ is 0 when no mode is selected, and its record may be gone since; in both cases
            // the three ratios are left blank.
            const bool shown = mode_ > 0 && dbm_get(CHAP_DYNA, mode_, &d) >= 1;
            for (int k = 0; k < 3; ++k) {
                ratio_[k]->setText(shown ? qs(format_c("%.5lf ", d.mass_ratio[k])) : QString());
                ratio_[k]->setEnabled(results);
            }
            // The worker owns the store while it runs; quake_prepare writes the modes and
            // record 1.
            double reached = 0;
            if (!locked_) {
                reached = quake_prepare();
                // Takes over what quake_prepare wrote to record 1. Without it the page would show
                // the old values, and the next store would put them back over the new ones.
                dbm_get(CHAP_RUMO, 1, &g_header);
            }
            orthogonal_->setChecked(g_header.quake_dirs & 2);
            vertical_->setChecked(g_header.quake_dirs & 4);
            if (db_orthogonal_available(g_header)) {
                angle_value_ = g_header.quake_angle;
                tool_set_number(angle_, locked_ ? -1 : 1, "%.1lf", g_header.quake_angle);
            } else {
                // Without an orthogonal direction the field shows 0 and rests, while
                // g_header.quake_angle keeps its value.
                tool_set_number(angle_, 0, "%.1lf", 0);
                angle_->setEnabled(false);
            }
            mass_percent_ = 100 * g_header.mass_fraction;
            tool_set_number(mass_, locked_ ? -1 : 1, "%.1lf", mass_percent_);
            summary_->clear();
            for (const std::string& line : db_summary_lines(g_header)) {
                const std::size_t tab = line.find('\t');
                auto* item = new QTreeWidgetItem(summary_);
                // Without a tab, tab is npos and substr returns the whole line, which then spans
                // both columns.
                item->setText(0, qs(line.substr(0, tab)));
                if (tab != std::string::npos)
                    item->setText(1, qs(line.substr(tab + 1)));
                else
                    item->setFirstColumnSpanned(true);
            }
            reached_->setText(qs(db_mass_text(reached, g_header.nfreq_used)));
            reached_->setEnabled(results);
            nfreq_value_ = g_header.nfreq;
            tool_set_number(nfreq_, g_db_state == CALC_IDLE && !locked_ ? 1 : -1, "%.0lf",
                            nfreq_value_);
            status_->setText(qs(db_status_text(g_header, modes_found())));
            time_->setText(qs(lb_time_text(g_header.dyn_seconds)));
            vertical_->setEnabled(db_vertical_available(g_header) && !locked_);
            return;
        }
        default:
            return;
    }
}

// Sets the mode and its period together, so the picture cannot mark the period of another mode. A
// frequency of 2 Hz gives 0.5 s; a missing record or a frequency of 0 gives period 0.
void DynamicCalcPage::select_mode(int mode) {
    DynaRecord d;
    if (mode > 0 && dbm_get(CHAP_DYNA, mode, &d) >= 1) {
        mode_ = mode;
        period_ = d.freq > 0 ? 1 / d.freq : 0;
    } else {
        mode_ = 0;
        period_ = 0;
    }
}

void DynamicCalcPage::draw_preview() {
    // While a run owns the store the picture stays as it was.
    if (!locked_) preview_->set_view(g_header.quake_dirs, g_db_zoom, period_);
}

// The store must come first: step 2 reads record 1 back into g_header, and a change not yet stored
// would be lost there.
void DynamicCalcPage::store_and_refresh() {
    dbm_put(CHAP_RUMO, 1, &g_header);
    update_page(2);
}

// Called through number_changed with the value already in the watched variable. Angle and mass go
// into the header and invalidate the drawn results; the factor has no branch, as it takes effect
// only through set_factors.
void DynamicCalcPage::field_changed(QLineEdit* field) {
    if (field == nfreq_) {
        // Stored at once: a code switch and the mass count start from record 1, and must not
        // bring back the number the field held before.
        g_header.nfreq = static_cast<int>(nfreq_value_);
        dbm_put(CHAP_RUMO, 1, &g_header);
        return;
    }
    if (field == angle_) {
        g_header.quake_angle = angle_value_;
        gl_results_invalidate();
    } else if (field == mass_) {
        g_header.mass_fraction = db_mass_fraction(mass_percent_);
        gl_results_invalidate();
    }
    store_and_refresh();
}

// Writes to collective 0, the one step 1 shows. Removing a case means giving it the factor 0.
void DynamicCalcPage::set_factors(bool assign) {
    for (QTreeWidgetItem* item : cases_->selectedItems())
        koll_set_factor(0, item->data(0, Qt::UserRole).toInt(), assign ? g_db_factor : 0.0);
    update_page(1);
}

void DynamicCalcPage::code_chosen(int index) {
    // The switch works on record 1: it starts from what the page shows now.
    dbm_put(CHAP_RUMO, 1, &g_header);
    spectrum_value(-2, index);
    // Fetches what the switch wrote, before store_and_refresh puts g_header over record 1 again.
    dbm_get(CHAP_RUMO, 1, &g_header);
    draw_preview();
    gl_results_invalidate();
    store_and_refresh();
}

void DynamicCalcPage::open_spectrum() {
    // A return of 0 ends here, so the results stay valid and nothing is stored.
    if (spectrum_dialog_exec(this, g_header.quake_code) == 0) return;
    draw_preview();
    gl_results_invalidate();
    store_and_refresh();
}

void DynamicCalcPage::lock(bool locked) {
    // Every control whose change would write the check collective, the modes or record 1 rests
    // while the worker owns the store.
    locked_ = locked;
    for (QWidget* w :
         std::initializer_list<QWidget*>{remove_, assign_, factor_, nfreq_, kled_, modes_,
                                         spectrum_, code_, angle_, orthogonal_, vertical_, mass_})
        w->setEnabled(!locked);
    // The loop above enabled everything; this takes back what the model or the state does not
    // allow. step(3) reads locked_, so the flag has to be set before it. The vertical box gets its
    // own check in step 2.
    if (!locked) {
        const bool space = db_orthogonal_available(g_header);
        orthogonal_->setEnabled(space);
        angle_->setEnabled(space);
        step(3);
    }
    calc_dialog_lock(this, locked);
}

// Handles all three meanings of the run button. calc_page_click does the work according to the
// state and calls back through the hooks; afterwards the page is brought in line with the state it
// left.
void DynamicCalcPage::run_clicked() {
    const CalcDialogServices& services = calc_dialog_services();
    CalcRunHooks hooks;
    hooks.lock = [this](bool on) { lock(on); };
    hooks.refresh = [this] { step(3); };
    hooks.clear_marked = services.clear_marked;
    hooks.show_marked = services.show_marked;
    hooks.request_cancel = [] { status_out(-1); };
    hooks.run = [&services, this](int job) {
        // The solver's protocol goes beside the position when the test flag asks for it; without
        // a position there is none, as a bare name would land in the working folder. A protocol
        // that cannot be written is said once, with the file and the reason; the calculation
        // runs all the same.
        const std::string base = host_get("file/dpf").value_or("");
        // A position "P" gets the file "P~dyna.txt".
        const bool protocol = (g_app.test_flags & TEST_DYNAMICS_PROTOCOL) != 0 && !base.empty();
        bool said = false;
        if (protocol) {
            const std::string path = base + "~dyna.txt";
            // "<P>~dyna.txt" beside a position "<P>~dyna" is that position's file.
            if (const std::string other = other_position_file(path); !other.empty()) {
                msg_out('W', other.c_str());
                said = true;
            } else if (!eigen_debug_open(path.c_str())) {
                msg_out('W', eigen_debug_error().c_str());
                said = true;
            }
        }
        // The dialog's own runner gets the window as well; if none is set, calc_run does the job
        // directly.
        const int code = services.run ? services.run(job, window()) : calc_run(job);
        // The call with an empty name stands before the test of said, so it is made after each run
        // with a protocol, even when a message has already been given. said only holds back a
        // second message.
        if (protocol && !eigen_debug_open("") && !said) msg_out('W', eigen_debug_error().c_str());
        return code;
    };
    hooks.after_click = [&services] {
        if (services.update_menus) services.update_menus();
        if (services.repaint_view) services.repaint_view();
    };
    calc_page_click(CalcPage::dynamic, g_db_state, g_header, hooks);
    // The earlier mode may have no record any more, or the first one may have just been found, so
    // the choice starts again at mode 1 or none. This matches the first entry that step(3) selects
    // in the box.
    select_mode(g_db_state == CALC_RESULTS ? 1 : 0);
    step(3);
    draw_preview();
    store_and_refresh();
}

// The page belongs to the parent, which deletes it in Qt's usual way; the destructor then stores
// the header a last time.
QWidget* dynamic_page_create(QWidget* parent) {
    return new DynamicCalcPage(parent);
}

}  // namespace rumo
