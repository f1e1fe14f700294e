// The linear calculation page.
#include "output/ui/linear_calc_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/calc_run.h"
#include "frame/position_start.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "output/calc_control.h"
#include "output/linear_page.h"
#include "output/ui/calc_dialog.h"
#include "platform/host/host.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Builds the page that gives load cases their action, group, category and duration class and that
// starts, cancels or deletes the linear calculation. The switches write straight into the shared
// g_header, which the destructor stores as record 1; load cases are changed through lb_assign.
// Drawing goes through update_page, whose modes fill the dependent combos from left to right, then
// the statistics and the case list. The run state lives at file level and is handed to
// calc_page_click with the header on each click; the lock and refresh hooks bring the outcome back
// to the controls.
CalcPageState g_lb_state = CALC_IDLE;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Returns the same pointer with its own type, so a control can be created, named and stored in its
// member in one expression without a cast.
template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The load-case list's columns: number, name (cut to 140 pixels), action, group (cut to 120),
// category (cut to 200) and duration class; each wide enough for the longest it can show.
void size_case_columns(QTreeWidget* list) {
    const QFontMetrics fm = list->fontMetrics();
    // Focus frame plus one pixel on both sides, then 6 spare pixels: a style margin of 2 gives 2 *
    // (2 + 1) + 6 = 12.
    const int margin =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 6;
    int kled = 0;
    // Measured after translation, as the list shows the translated text and its length can differ
    // from the source text.
    for (const char* text : LB_KLED_TEXTS)
        kled = std::max(kled, fm.horizontalAdvance(qs(lb_translate(text))));
    const int widths[] = {
        fm.horizontalAdvance("500"), 140, fm.horizontalAdvance("15"), 120, 200, kled};
    for (int c = 0; c < 6; ++c) list->setColumnWidth(c, widths[c] + margin);
}

}  // namespace

// The order matters: the session and the run state come first because update_page reads them, then
// the controls, the layout and the first fill. The signals are connected last, so filling the page
// cannot run a handler.
LinearCalcPage::LinearCalcPage(QWidget* parent)
    : QWidget(parent), session_(std::make_unique<LbSession>()) {
    setObjectName("page_lb");
    // Asked anew at each opening, since the variable outlives the page. Mode 3 below takes the
    // button text and the shear switch's state from it.
    g_lb_state = calc_page_open_state(CalcPage::linear);

    code_ = named(new QComboBox(this), "c2303");
    ginf_ = named(new QCheckBox(QString::fromUtf8("incl. γG,inf"), this), "c1201");
    gsup_ = named(new QCheckBox(QString::fromUtf8("γG,sup=1.5"), this), "c1202");
    height_label_ = named(new QLabel(qs(lb_translate(" Höhe über NN")), this), "c2520");
    height_ = named(new QLineEdit(this), "c1420");
    height_unit_ = named(new QLabel(qs(lb_translate(" m")), this), "c2521");
    action_ = named(new QComboBox(this), "c2300");
    group_ = named(new QComboBox(this), "c2301");
    category_ = named(new QComboBox(this), "c2302");
    kled_ = named(new QComboBox(this), "c2304");
    assign_ = named(new QPushButton(">>", this), "c1601");
    cases_ = named(new QTreeWidget(this), "c1620");
    stats_ = named(new QTreeWidget(this), "c1621");
    shear_ =
        named(new QCheckBox(
                  qs(lb_translate("Berechnung unter Berücksichtigung der Schubsteifigkeit")), this),
              "c1200");
    run_ = named(new QPushButton(this), "c1610");
    status_ = named(new QLabel(this), "c2510");
    time_ = named(new QLabel(this), "c2511");
    tool_tooltip(this, assign_, 40282);
    // 5000 is also the upper limit watched further down, so the largest permitted height fits.
    calc_fit_field(height_, "5000");

    cases_->setColumnCount(6);
    cases_->setHeaderLabels({"", qs(lb_translate(" Lastfall")), "", qs(lb_translate(" Gruppe")),
                             qs(lb_translate(" Kategorie")), qs(lb_translate(" KLED"))});
    size_case_columns(cases_);
    cases_->setRootIsDecorated(false);
    // Each click toggles one line without dropping the others, so one assignment can cover several
    // load cases.
    cases_->setSelectionMode(QAbstractItemView::MultiSelection);
    stats_->setColumnCount(2);
    stats_->setHeaderHidden(true);
    stats_->setRootIsDecorated(false);
    stats_->setColumnWidth(0, 95);

    auto* rule = new QGridLayout;
    rule->addWidget(new QLabel(qs(lb_translate(" Überlagerungsvorschrift")), this), 0, 0);
    rule->addWidget(code_, 0, 1);
    rule->addWidget(ginf_, 0, 2);
    rule->addWidget(gsup_, 0, 3);
    auto* height_row = new QHBoxLayout;
    height_row->addWidget(height_label_);
    height_row->addWidget(height_);
    height_row->addWidget(height_unit_);
    rule->addLayout(height_row, 0, 4);
    rule->addWidget(new QLabel(qs(lb_translate(" Lastfallgruppe / Einwirkung")), this), 1, 0);
    rule->addWidget(action_, 1, 1);
    rule->addWidget(group_, 1, 2);
    rule->addWidget(category_, 1, 3);
    auto* kled_row = new QHBoxLayout;
    kled_row->addWidget(new QLabel(qs(lb_translate(" Holz: KLED")), this));
    kled_row->addWidget(kled_);
    kled_row->addWidget(assign_);
    rule->addLayout(kled_row, 1, 4);
    auto* lists = new QHBoxLayout;
    lists->addWidget(cases_, 3);
    lists->addWidget(stats_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(shear_);
    bottom->addStretch();
    bottom->addWidget(status_);
    bottom->addWidget(time_);
    bottom->addWidget(run_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(rule);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);

    // The header itself is corrected, not just the display: a stored 7 becomes 3 here and is
    // written back as 3 when the page closes. The value serves directly as the combo's index.
    g_header.superposition = std::clamp(g_header.superposition, 0, 3);
    for (const std::string& name : lb_code_names()) code_->addItem(qs(name));
    code_->setCurrentIndex(g_header.superposition);
    for (const char* text : LB_KLED_TEXTS) kled_->addItem(qs(lb_translate(text)));
    kled_->setCurrentIndex(0);
    // Mode 0 comes first because it gives the session its code and runs modes 1 and 2 itself; mode
    // 4 then draws the case lines from that session.
    update_page(0);
    update_page(3);
    update_page(4);
    calc_fit_columns(cases_);
    calc_fit_columns(stats_);

    // activated comes only from a choice by the user, not from setCurrentIndex, so update_page can
    // set the combos without calling these handlers.
    connect(code_, &QComboBox::activated, this, [this](int index) { code_chosen(index); });
    connect(action_, &QComboBox::activated, this, [this] { update_page(1); });
    connect(group_, &QComboBox::activated, this, [this] { update_page(2); });
    connect(cases_, &QTreeWidget::itemSelectionChanged, this, [this] { case_selected(); });
    connect(assign_, &QPushButton::clicked, this, [this] { assign(); });
    // The header keeps this switch in kled_lin, and mode 0 reads it back from there.
    connect(ginf_, &QCheckBox::clicked, this, [](bool on) {
        g_header.kled_lin = on ? 1 : 0;
        calc_repaint_view();
    });
    // Mode 0 compares gamma_g with 1.35 exactly and shows any other value as checked, so the
    // number written here and the one compared there have to stay the same.
    connect(gsup_, &QCheckBox::clicked, this, [](bool on) {
        g_header.gamma_g = on ? 1.5 : 1.35;
        calc_repaint_view();
    });
    connect(shear_, &QCheckBox::clicked, this, [](bool on) { g_header.shear_def = on ? 1 : 0; });
    // The field writes directly into the global header, which outlives the page; the range is 0 to
    // 5000 metres.
    tool_watch_number(this, height_, 0, &g_header.height_nn, 0, 5000);
    connect(run_, &QPushButton::clicked, this, [this] { run_clicked(); });
}

// The number fields are still alive here, because Qt deletes the child widgets only after this
// body. Taking their values has to come before the store, or the last typed height would be
// missing from the record.
LinearCalcPage::~LinearCalcPage() {
    // A number typed and not left counts as it stands.
    tool_take_numbers(this);
    dbm_put(CHAP_RUMO, 1, &g_header);
    calc_repaint_view();
}

// Handed to lb_case_lines as its measure, in the page's own font. The length is passed along
// because a string_view need not end in a zero byte.
int LinearCalcPage::width_of(std::string_view text) const {
    return fontMetrics().horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void LinearCalcPage::update_page(int mode) {
    // Read before the switch, so it is out of date once mode 0 has refilled the action combo. That
    // is why the modes chain by calling update_page again instead of falling through: each call
    // reads the action afresh.
    const int action = tool_combo_get_data(action_);
    switch (mode) {
        case 0: {
            session_->set_code(g_header.superposition);
            height_->setText(qs(format_c("%.0lf", g_header.height_nn)));
            const bool sia = lb_height_shown(g_header.superposition);
            height_label_->setVisible(sia);
            height_->setVisible(sia);
            height_unit_->setVisible(sia);
            ginf_->setChecked(g_header.kled_lin != 0);
            gsup_->setChecked(g_header.gamma_g != 1.35);
            shear_->setChecked(g_header.shear_def != 0);
            action_->clear();
            // Each entry carries its own data value, and that value, not the entry's index, is
            // what later decides about groups and is passed to lb_assign.
            for (const LbAction& item : lb_action_items())
                tool_combo_add_item(action_, item.data, qs(item.text));
            action_->setCurrentIndex(0);
            update_page(1);
            return;
        }
        case 1:
            group_->clear();
            // Without a real action there is no group to offer. Mode 2 is still called below, so
            // that category and duration class are emptied or reset as well.
            if (action <= 0) {
                group_->setEnabled(false);
            } else {
                for (int g = 0; g < session_->groups(); ++g)
                    group_->addItem(qs(session_->group_text(g)));
                group_->setCurrentIndex(0);
                // A single group leaves nothing to choose. locked_ is asked too, so that a refill
                // cannot open the combo during a run.
                group_->setEnabled(!locked_ && session_->groups() > 1);
            }
            update_page(2);
            return;
        case 2: {
            category_->clear();
            if (action <= 0) {
                category_->setEnabled(false);
                kled_->setEnabled(false);
                kled_->setCurrentIndex(0);
                return;
            }
            // An empty combo reports -1, which counts as group 0.
            const int group = std::max(group_->currentIndex(), 0);
            kled_->setEnabled(!locked_ && group > 0);
            kled_->setCurrentIndex(lb_default_kled(group));
            // set_group has to come before category_text, as it selects the group whose categories
            // are then listed and returns their count.
            const int categories = session_->set_group(group);
            // With one category or none the combo stays empty and its index is -1; assign turns
            // that into category 0.
            if (categories > 1)
                for (int c = 0; c < categories; ++c)
                    category_->addItem(qs(session_->category_text(c)));
            category_->setCurrentIndex(0);
            category_->setEnabled(!locked_ && categories > 1);
            return;
        }
        case 3: {
            // The switch can be changed only while the page is idle, unlocked and no results
            // exist.
            shear_->setEnabled(!locked_ && g_lb_state == CALC_IDLE && !calc_results_exist());
            const char* run_text = g_lb_state == CALC_RESULTS   ? "Ergebnisse löschen"
                                   : g_lb_state == CALC_RUNNING ? "Berechnung abbrechen"
                                                                : "Berechnung durchführen";
            run_->setText(qs(lb_translate(run_text)));
            stats_->clear();
            for (const std::string& line : lb_statistics_lines(g_header)) {
                // Each line needs a tab between name and value. Without one, tab + 1 would wrap to
                // 0 and the second column would repeat the whole line.
                const std::size_t tab = line.find('\t');
                auto* item = new QTreeWidgetItem(stats_);
                item->setText(0, qs(line.substr(0, tab)));
                item->setText(1, qs(line.substr(tab + 1)));
            }
            if (stats_->topLevelItemCount() > 0) stats_->setCurrentItem(stats_->topLevelItem(0));
            status_->setText(qs(lb_status_text(g_header)));
            // While the run goes the dialog's clock counts in this text.
            if (g_lb_state != CALC_RUNNING) time_->setText(qs(lb_time_text(g_header.lin_seconds)));
            return;
        }
        case 4: {
            // Clearing the list changes its selection, which would run case_selected and replace
            // the values just chosen in the combos. The block lasts to the end of this case.
            const QSignalBlocker block(cases_);
            cases_->clear();
            const auto width = [this](std::string_view s) { return width_of(s); };
            for (const LbListLine& line : lb_case_lines(*session_, width)) {
                auto* item = new QTreeWidgetItem(cases_);
                // case_selected and assign find the load case by this number, not by the text
                // shown.
                item->setData(0, Qt::UserRole, line.number);
                std::size_t from = 0;
                // For "12\tWind\t3" (9 characters) from runs 0, 3, 8 and then 10, which is past
                // the end, so the remaining columns stay empty.
                for (int c = 0; c < 6 && from <= line.text.size(); ++c) {
                    const std::size_t tab = std::min(line.text.find('\t', from), line.text.size());
                    item->setText(c, qs(line.text.substr(from, tab - from)));
                    from = tab + 1;
                }
            }
            cases_->clearSelection();
            return;
        }
        default:
            return;
    }
}

// The header keeps the old rule until the question is confirmed, so a refusal only has to set the
// combo back. Choosing the current entry again also emits activated, hence the early return.
void LinearCalcPage::code_chosen(int index) {
    if (index == g_header.superposition) return;
    // The text is looked up without its first two characters, and "a " is put in front of the
    // translated rest.
    const std::string question =
        "a " + lb_translate(std::string_view(LB_CODE_CHANGE_QUESTION).substr(2));
    if (RTFX_MessageBox(question.c_str()) == 1) {
        g_header.superposition = index;
        update_page(0);
        update_page(3);
        update_page(4);
        calc_repaint_view();
    } else {
        code_->setCurrentIndex(g_header.superposition);
    }
}

// Shows the values of one selected load case in the combos. Mode 1 refills the groups and mode 2
// the categories, so each index is set only after its list exists. The duration class comes last
// because mode 2 overwrites it with the group's default.
void LinearCalcPage::case_selected() {
    const QList<QTreeWidgetItem*> chosen = cases_->selectedItems();
    if (chosen.isEmpty()) return;
    StlbRecord lc;
    if (dbm_get(CHAP_STLB, chosen.front()->data(0, Qt::UserRole).toInt(), &lc) < 1) return;
    // The entries lie one above the stored action: action 2 selects entry 3, action -1 entry 0.
    // The clamp keeps a stray value inside the list.
    action_->setCurrentIndex(std::clamp(lc.action + 1, 0, action_->count() - 1));
    update_page(1);
    group_->setCurrentIndex(lc.load_group);
    update_page(2);
    category_->setCurrentIndex(lc.load_cat);
    kled_->setCurrentIndex(std::clamp(lc.kled, 0, 5));
}

// The numbers are collected first, since mode 4 deletes the items. The refill drops the selection
// but leaves the combos, so the same values can be given to further load cases.
void LinearCalcPage::assign() {
    std::vector<int> selected;
    for (QTreeWidgetItem* item : cases_->selectedItems())
        selected.push_back(item->data(0, Qt::UserRole).toInt());
    lb_assign(selected, tool_combo_get_data(action_), std::max(group_->currentIndex(), 0),
              std::max(category_->currentIndex(), 0), std::max(kled_->currentIndex(), 0));
    update_page(4);
    calc_repaint_view();
}

void LinearCalcPage::lock(bool locked) {
    // Every control that could write a load case or record 1 rests while the worker owns them.
    locked_ = locked;
    for (QWidget* w : std::initializer_list<QWidget*>{code_, ginf_, gsup_, height_, action_, group_,
                                                      category_, kled_, assign_, cases_, shear_})
        w->setEnabled(!locked);
    // The loop above has just enabled every listed control. Mode 1 closes again those combos that
    // offer no choice, and mode 3 does the same for the shear switch. Mode 1 also puts group and
    // category back to their first entries.
    if (!locked) {
        update_page(1);
        update_page(3);
    }
    calc_dialog_lock(this, locked);
}

// Only collects what the click may need; whether to start, cancel or delete is left to
// calc_page_click, which gets the state and the header.
void LinearCalcPage::run_clicked() {
    const CalcDialogServices& services = calc_dialog_services();
    CalcRunHooks hooks;
    hooks.lock = [this](bool on) { lock(on); };
    // Mode 3 redraws button, statistics and status but not the case list, so its selection
    // survives.
    hooks.refresh = [this] { update_page(3); };
    hooks.clear_marked = services.clear_marked;
    hooks.show_marked = services.show_marked;
    hooks.request_cancel = [] { status_out(-1); };
    // The dialog's runner is preferred and gets the window as well as the job; if none is set,
    // calc_run is called directly.
    hooks.run = [this, &services](int job) {
        return services.run ? services.run(job, window()) : calc_run(job);
    };
    hooks.after_click = [&services] {
        if (services.update_menus) services.update_menus();
        if (services.repaint_view) services.repaint_view();
    };
    calc_page_click(CalcPage::linear, g_lb_state, g_header, hooks);
}

}  // namespace rumo
