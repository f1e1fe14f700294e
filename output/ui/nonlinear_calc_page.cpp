// The nonlinear calculation page.
#include "output/ui/nonlinear_calc_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/calc_run.h"
#include "frame/position_start.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "output/calc_control.h"
#include "output/linear_page.h"
#include "output/nonlinear_page.h"
#include "output/ui/calc_dialog.h"
#include "output/ui/collective_dialog.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Builds the page that manages the load collectives, their factors and letters, and that starts,
// cancels or deletes the nonlinear calculation. Calculation settings go into the shared g_header,
// stored when the page closes, while the entry fields for factors, letter and free number live in
// nb_page_vars. The buttons pass the selected numbers to the calc_nb functions and then redraw
// through update_page, which refills the collectives and the load cases of the selected ones.
// During a run, notify receives each finished collective and brings its line up to date in the
// page's own thread. enable_controls derives what may be used from the run state.
CalcPageState g_nb_state = CALC_IDLE;
// tool_watch_number writes through a pointer to double, so the header's whole number needs this
// copy. It lies at file level because the change callback receives only the field.
double g_max_iter = 100;  // the field's value; the record keeps a whole number

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The button shows only an icon, so the tooltip is the one text that tells the user what it does.
QPushButton* button(QWidget* page, const char* name, QStyle::StandardPixmap icon, const char* tip) {
    auto* b = named(new QPushButton(page), name);
    b->setIcon(page->style()->standardIcon(icon));
    b->setToolTip(qs(lb_translate(tip)));
    return b;
}

// Tab stops of the lists in dialog units (collectives 30, 60, 75, 132, 190; load cases 30, 50)
// as column widths in pixels, the factor column a little wider for this program's font.
constexpr int kCollectiveColumns[] = {64, 50, 28, 105, 108, 70};
// The three entries have to match the column count passed to list(), which receives only a pointer
// and cannot check it.
constexpr int kCaseColumns[] = {64, 30, 120};

// Splits at tabs. Columns without text are emptied explicitly, because mode 3 refills an item that
// already holds text: "a\tb" over three columns gives "a", "b" and an empty third.
void fill_line(QTreeWidgetItem* item, const std::string& text, int columns) {
    std::size_t from = 0;
    for (int c = 0; c < columns; ++c) {
        if (from > text.size()) {
            item->setText(c, QString());
            continue;
        }
        // The last column takes the whole rest, even if it contains further tabs.
        const std::size_t tab =
            c + 1 < columns ? std::min(text.find('\t', from), text.size()) : text.size();
        item->setText(c, qs(text.substr(from, tab - from)));
        from = tab + 1;
    }
}

// widths needs at least as many entries as columns. Multi-selection lets one button act on several
// lines.
QTreeWidget* list(QWidget* page, const char* name, const int* widths, int columns) {
    auto* tree = named(new QTreeWidget(page), name);
    tree->setColumnCount(columns);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int c = 0; c < columns; ++c) tree->setColumnWidth(c, widths[c]);
    return tree;
}

// Widens the collectives' columns to the widest text each can show (every status code with its
// largest numbers), and the list to hold all columns, so no text needs scrolling sideways.
void fit_collective_columns(QTreeWidget* tree) {
    constexpr int kColumns = 6;
    const QFontMetrics fm = tree->fontMetrics();
    const int margin =
        2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1) + 6;
    std::array<int, kColumns> widths{};
    // The fixed widths are the lower bound; the samples measured below can only widen a column.
    for (int c = 0; c < kColumns; ++c) widths[static_cast<std::size_t>(c)] = kCollectiveColumns[c];
    // Splits a line the same way as fill_line, so that what is measured is what the list will
    // show.
    const auto take = [&](const std::string& line) {
        std::size_t from = 0;
        for (std::size_t c = 0; c < widths.size() && from <= line.size(); ++c) {
            const std::size_t tab =
                c + 1 < widths.size() ? std::min(line.find('\t', from), line.size()) : line.size();
            widths[c] = std::max(widths[c],
                                 fm.horizontalAdvance(qs(line.substr(from, tab - from))) + margin);
            from = tab + 1;
        }
    };
    // Sample for the first column: a factor with three decimals, the wide letter W and the highest
    // collective number.
    take(format_c("%6.3f x\t%c%i", 9.999, 'W', MAX_COLLECTIVES));
    for (int code = 0; code <= 8; ++code) {
        // One made-up record per status code, used for measuring and never stored. Letter 22
        // counts from A = 0 and is again W; the numbers are chosen long so that real lines should
        // need no more room.
        StnbRecord nb;
        nb.nr = MAX_COLLECTIVES;
        nb.letter = 22;
        nb.nl_code = code;
        nb.nl_pos = 99999 * 10 + 6;
        nb.nl_value = 9.999;
        nb.factor_reached = 999.999;
        std::string line;
        calc_nb_status_line(1, nb, line);
        take(line);
    }
    int total = 0;
    for (int c = 0; c < kColumns; ++c) {
        tree->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
        total += widths[static_cast<std::size_t>(c)];
    }
    // Besides the columns the list needs its frame on both sides and room for the vertical scroll
    // bar, which would otherwise cover part of the last column.
    tree->setMinimumWidth(total + 2 * tree->frameWidth() +
                          tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree));
}

// The list's top entry, kept across a refill.
int top_index(QTreeWidget* tree) {
    // itemAt counts in viewport coordinates, so (0, 0) hits the line currently at the top. An
    // empty list gives null, taken as 0.
    QTreeWidgetItem* top = tree->itemAt(0, 0);
    return top ? tree->indexOfTopLevelItem(top) : 0;
}

// The index may lie outside the list, for instance after lines were deleted; it is pulled to the
// nearest line. An empty list has to return first, since clamp with an upper limit of -1 is
// undefined.
void scroll_to(QTreeWidget* tree, int index) {
    const int n = tree->topLevelItemCount();
    if (n == 0) return;
    tree->scrollToItem(tree->topLevelItem(std::clamp(index, 0, n - 1)),
                       QAbstractItemView::PositionAtTop);
}

// Called after the field has written g_max_iter; carries the rounded value over into the header.
void max_iter_changed(QLineEdit*) {
    g_header.max_iter = static_cast<int>(std::lround(g_max_iter));
}

// The callback knows only the field, so it climbs the parent chain to the page that contains it.
// Outside such a page nothing happens.
void free_number_changed(QLineEdit* field) {
    for (QWidget* w = field; w; w = w->parentWidget())
        if (auto* page = qobject_cast<NonlinearCalcPage*>(w)) {
            page->free_number_typed();
            return;
        }
}

}  // namespace

// The controls and the layout come first, then the values from the header and the page variables,
// and the connections last. The lists have to be filled before the notification is attached,
// because notify updates existing lines.
NonlinearCalcPage::NonlinearCalcPage(QWidget* parent) : QWidget(parent) {
    setObjectName("page_nb");
    // Set before the first update_page, whose enable_controls derives the permitted controls and
    // the button text from it.
    g_nb_state = calc_page_open_state(CalcPage::nonlinear);
    NbPageVars& vars = nb_page_vars();

    theory_ = named(new QComboBox(this), "c2300");
    search_ = named(new QComboBox(this), "c2301");
    gamma_m_ =
        named(new QCheckBox(qs(lb_translate("Steifigkeiten mit γM abmindern")), this), "c1200");
    max_iter_ = named(new QLineEdit(this), "c1400");
    delta_ = named(new QLineEdit(this), "c1401");
    collectives_ = list(this, "c1620", kCollectiveColumns, 6);
    fit_collective_columns(collectives_);
    cases_ = list(this, "c1621", kCaseColumns, 3);
    case_heading_ = named(new QLabel(this), "c2501");
    generate_ = button(this, "c1604", QStyle::SP_FileDialogNewFolder, "Kollektive erzeugen");
    insert_ = button(this, "c1605", QStyle::SP_FileIcon, "Kollektiv einfügen");
    delete_ = button(this, "c1606", QStyle::SP_TrashIcon, "markierte Kollektive löschen");
    select_all_ = button(this, "c1607", QStyle::SP_DialogApplyButton, "alles auswählen");
    free_ = named(new QLineEdit(this), "c1411");
    own_off_ = button(this, "c1600", QStyle::SP_DialogDiscardButton, "Faktor entfernen");
    own_set_ = button(this, "c1601", QStyle::SP_ArrowLeft, "Faktor zuweisen");
    own_factor_ = named(new QLineEdit(this), "c1410");
    case_off_ = button(this, "c1602", QStyle::SP_DialogDiscardButton, "Faktor entfernen");
    case_set_ = button(this, "c1603", QStyle::SP_ArrowRight, "Faktor zuweisen");
    case_factor_ = named(new QLineEdit(this), "c1420");
    letter_set_ = button(this, "c1612", QStyle::SP_ArrowLeft, "Überlagerungsgruppe zuordnen");
    letter_ = named(new QComboBox(this), "c2302");
    run_ = named(new QPushButton(this), "c1610");
    status_ = named(new QLabel(this), "c2510");
    time_ = named(new QLabel(this), "c2511");

    // The theory on top, the two lists with their buttons between, the iteration limits and the
    // run below.
    auto* settings = new QHBoxLayout;
    settings->addWidget(theory_);
    settings->addWidget(search_);
    settings->addWidget(gamma_m_);
    settings->addStretch();
    calc_fit_field(max_iter_, "9999");
    calc_fit_field(delta_, "9.999");

    auto* left = new QVBoxLayout;
    auto* left_heading = new QHBoxLayout;
    left_heading->addWidget(new QLabel(qs(lb_translate(" Faktor x  Kollektiv")), this));
    left_heading->addWidget(new QLabel(qs(lb_translate(" Status der Berechnung")), this), 1);
    left->addLayout(left_heading);
    left->addWidget(collectives_, 1);

    auto* tools = new QGridLayout;
    tools->addWidget(generate_, 0, 0);
    tools->addWidget(select_all_, 0, 1);
    tools->addWidget(insert_, 1, 0);
    tools->addWidget(free_, 1, 1);
    tools->addWidget(delete_, 2, 0);
    tools->addWidget(letter_set_, 3, 0);
    tools->addWidget(new QLabel(qs(lb_translate("Gruppe")), this), 3, 1);
    tools->addWidget(letter_, 4, 1);
    tools->addWidget(own_off_, 5, 0);
    tools->addWidget(own_set_, 6, 0);
    tools->addWidget(new QLabel(qs(lb_translate("Faktor")), this), 5, 1);
    tools->addWidget(own_factor_, 6, 1);
    tools->setRowStretch(7, 1);
    calc_fit_field(free_, "1000");
    calc_fit_field(own_factor_, "9.000");
    calc_fit_field(case_factor_, "-9.000");

    auto* right = new QVBoxLayout;
    right->addWidget(case_heading_);
    right->addWidget(cases_, 1);
    auto* case_tools = new QVBoxLayout;
    case_tools->addWidget(case_off_);
    case_tools->addWidget(case_set_);
    case_tools->addWidget(new QLabel(qs(lb_translate("Faktor")), this));
    case_tools->addWidget(case_factor_);
    case_tools->addStretch();

    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 5);
    lists->addLayout(tools);
    lists->addLayout(right, 3);
    lists->addLayout(case_tools);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(qs(lb_translate("Iterationen max.")), this));
    bottom->addWidget(max_iter_);
    bottom->addWidget(new QLabel(qs(lb_translate("delta [%]")), this));
    bottom->addWidget(delta_);
    bottom->addSpacing(12);
    bottom->addWidget(status_, 1);
    bottom->addWidget(time_);
    bottom->addWidget(run_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(settings);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);

    for (const std::string& text : calc_nb_theory_texts()) theory_->addItem(qs(text));
    // The stored theory starts at -1, the combo at 0: theory -1 shows entry 0, theory 1 entry 2.
    // The handler below subtracts the 1 again. The clamp affects only the display, not the header.
    theory_->setCurrentIndex(std::clamp(g_header.theory + 1, 0, 2));
    for (const std::string& text : calc_nb_search_texts()) search_->addItem(qs(text));
    search_->setCurrentIndex(std::clamp(g_header.factor_mode, 0, 2));
    gamma_m_->setChecked(g_header.gamma_m_reduce != 0);
    g_max_iter = g_header.max_iter;
    max_iter_->setText(qs(format_c("%.0lf", g_max_iter)));
    delta_->setText(qs(format_c("%.3lf", g_header.delta)));
    own_factor_->setText(qs(format_c("%.3lf", vars.coll_factor)));
    case_factor_->setText(qs(format_c("%.3lf", vars.case_factor)));
    // The remembered number may have been taken since the page was last open, so it is determined
    // again before it is shown.
    vars.free_number = calc_nb_free_number(static_cast<int>(vars.free_number));
    // The entry's index is the stored letter: 0 for A, 25 for Z.
    for (int c = 0; c < 26; ++c) letter_->addItem(QString(QChar('A' + c)));
    letter_->setCurrentIndex(std::clamp(vars.letter, 0, 25));
    // Selects the first collective, so the load-case list has its lines before its columns are
    // fitted below.
    update_page(0, 0);
    // A negative factor is wider than the positive ones that may be listed now, so the column is
    // sized for "-9.999 x" plus 12 pixels.
    cases_->setColumnWidth(
        0, std::max(cases_->columnWidth(0),
                    cases_->fontMetrics().horizontalAdvance(qs(format_c("%6.3f x", -9.999))) + 12));
    calc_fit_columns(cases_);
    show_free_number();
    // From here on finished collectives are reported to notify; the destructor has to end this
    // again.
    status_attach_notify(this);

    connect(gamma_m_, &QCheckBox::clicked, this,
            [](bool on) { g_header.gamma_m_reduce = on ? 1 : 0; });
    connect(theory_, &QComboBox::activated, this, [](int i) { g_header.theory = i - 1; });
    connect(search_, &QComboBox::activated, this, [](int i) { g_header.factor_mode = i; });
    connect(letter_, &QComboBox::activated, this, [](int i) { nb_page_vars().letter = i; });
    // The field fills g_max_iter, and the callback then rounds it into the header.
    tool_watch_number(this, max_iter_, 0, &g_max_iter, 1, 9999, max_iter_changed);
    tool_watch_number(this, delta_, 3, &g_header.delta, 0.001, 9.999);
    tool_watch_number(this, own_factor_, 3, &vars.coll_factor, 0, 9);
    tool_watch_number(this, case_factor_, 3, &vars.case_factor, -9, 9);
    // The callback may replace the typed number, because it has to be one that can still be
    // inserted.
    tool_watch_number(this, free_, 0, &vars.free_number, 1, MAX_COLLECTIVES, free_number_changed);

    // Removing a factor is the same call with 0. The list is refilled afterwards because the
    // factor is part of the collective's line.
    const auto own = [this](bool on) {
        calc_nb_set_own_factor(selected_collectives(), on ? nb_page_vars().coll_factor : 0.0);
        update_page(0);
    };
    connect(own_off_, &QPushButton::clicked, this, [own] { own(false); });
    connect(own_set_, &QPushButton::clicked, this, [own] { own(true); });
    // Here 0 removes the factor as well. Mode 1 redraws only the load cases, so the collectives
    // stay selected and the next factor can be set at once.
    const auto factor = [this](bool on) {
        calc_nb_set_case_factor(selected_collectives(), selected_cases(),
                                on ? nb_page_vars().case_factor : 0.0);
        update_page(1);
    };
    connect(case_off_, &QPushButton::clicked, this, [factor] { factor(false); });
    connect(case_set_, &QPushButton::clicked, this, [factor] { factor(true); });
    connect(generate_, &QPushButton::clicked, this, [this] { generate(); });
    connect(insert_, &QPushButton::clicked, this, [this] { insert(); });
    connect(delete_, &QPushButton::clicked, this, [this] { remove(); });
    connect(select_all_, &QPushButton::clicked, this, [this] {
        collectives_->selectAll();
        update_page(1);
    });
    connect(letter_set_, &QPushButton::clicked, this, [this] {
        calc_nb_set_letter(selected_collectives(), nb_page_vars().letter);
        update_page(0);
    });
    // Also fires when the program changes the selection, which is why mode 0 blocks the list's
    // signals while it refills it.
    connect(collectives_, &QTreeWidget::itemSelectionChanged, this, [this] { update_page(1); });
    connect(run_, &QPushButton::clicked, this, [this] { run_clicked(); });
}

// Typed numbers are taken before the header is stored, or the last entry would be lost. The
// notification is detached while the page is still whole, so that no report reaches a destroyed
// one.
NonlinearCalcPage::~NonlinearCalcPage() {
    // A number typed and not left counts as it stands.
    tool_take_numbers(this);
    status_out(STATUS_NOTIFY_DETACH);
    dbm_put(CHAP_RUMO, 1, &g_header);
}

// Walks the lines from top to bottom instead of using selectedItems(), so the numbers come in the
// order of the list. With nothing selected the result is empty.
std::vector<int> NonlinearCalcPage::selected_collectives() const {
    std::vector<int> out;
    for (int i = 0, n = collectives_->topLevelItemCount(); i < n; ++i) {
        QTreeWidgetItem* item = collectives_->topLevelItem(i);
        if (item->isSelected()) out.push_back(item->data(0, Qt::UserRole).toInt());
    }
    return out;
}

// Gives the load-case numbers in list order, in the same way as selected_collectives.
std::vector<int> NonlinearCalcPage::selected_cases() const {
    std::vector<int> out;
    for (int i = 0, n = cases_->topLevelItemCount(); i < n; ++i) {
        QTreeWidgetItem* item = cases_->topLevelItem(i);
        if (item->isSelected()) out.push_back(item->data(0, Qt::UserRole).toInt());
    }
    return out;
}

// Mode 0 refills both lists, mode 1 only the load cases, and mode 3 redraws a single collective's
// line. The meaning of selection depends on the mode: a line index from 0 in mode 0, a position
// from 1 in mode 3. Returns the number of the selected collective if exactly one is selected,
// otherwise 0.
int NonlinearCalcPage::update_page(int mode, int selection) {
    if (mode == 3) {
        StnbRecord nb;
        QTreeWidgetItem* item = collectives_->topLevelItem(selection - 1);
        if (!item || dbm_sget(CHAP_STNB, selection, &nb) <= 0) return 0;
        std::string line;
        calc_nb_status_line(1, nb, line);
        fill_line(item, line, 6);
        scroll_to(collectives_, selection - 11);
        return 0;
    }
    if (mode == 0) {
        // Clearing and selecting would each run mode 1 through the selection signal; the code
        // below does that work once, when the refill is complete.
        const QSignalBlocker block(collectives_);
        // Has to be read before clear(), after which there is no top line to ask for.
        const int top = top_index(collectives_);
        collectives_->clear();
        const NbCollectiveLines all = calc_nb_collective_lines(g_header.nl_status);
        // Kept in the member because enable_controls also runs without a refill and needs it for
        // the status text.
        converged_ = all.converged;
        for (const NbLine& line : all.lines) {
            auto* item = new QTreeWidgetItem(collectives_);
            item->setData(0, Qt::UserRole, line.number);
            fill_line(item, line.text, 6);
        }
        // An index outside the list selects nothing; the list then returns to where it was
        // scrolled before.
        if (selection >= 0 && selection < collectives_->topLevelItemCount()) {
            collectives_->topLevelItem(selection)->setSelected(true);
            scroll_to(collectives_, selection);
        } else {
            scroll_to(collectives_, top);
        }
    }
    // Read only now, so that after mode 0 it reflects the new lines and their selection.
    const std::vector<int> chosen = selected_collectives();
    {
        const QSignalBlocker block(cases_);
        const int top = top_index(cases_);
        cases_->clear();
        for (const NbLine& line : calc_nb_case_lines(chosen)) {
            auto* item = new QTreeWidgetItem(cases_);
            item->setData(0, Qt::UserRole, line.number);
            fill_line(item, line.text, 3);
        }
        scroll_to(cases_, top);
    }
    case_heading_->setText(qs(calc_nb_case_heading(chosen)));
    enable_controls();
    return chosen.size() == 1 ? chosen.front() : 0;
}

// Derives everything from the run state and the system type, so it can be called after any change
// and in any order. The two lists are not among the controls switched here.
void NonlinearCalcPage::enable_controls() {
    const NbEnabled on = calc_nb_enabled(g_nb_state, g_header.sys_type);
    for (QWidget* w : std::initializer_list<QWidget*>{gamma_m_, max_iter_, delta_, own_factor_,
                                                      case_factor_, own_off_, own_set_, case_off_,
                                                      case_set_, generate_, delete_, search_})
        w->setEnabled(on.settings);
    // A number below 1 means that there is none to insert, so button and field are switched off
    // together.
    const bool free = nb_page_vars().free_number >= 1;
    insert_->setEnabled(on.settings && free);
    free_->setEnabled(on.settings && free);
    theory_->setEnabled(on.theory);
    letter_set_->setEnabled(on.letter_assign);
    const char* run_text = g_nb_state == CALC_RESULTS   ? "Ergebnisse löschen"
                           : g_nb_state == CALC_RUNNING ? "Berechnung abbrechen"
                                                        : "Berechnung durchführen";
    run_->setText(qs(lb_translate(run_text)));
    status_->setText(qs(calc_nb_status_text(converged_)));
    // While the run goes the dialog's clock counts in this text.
    if (g_nb_state != CALC_RUNNING) time_->setText(qs(lb_time_text(g_header.nl_seconds)));
}

void NonlinearCalcPage::show_free_number() {
    const double n = nb_page_vars().free_number;
    free_->setText(qs(format_c("%.0lf", n)));
    enable_controls();
}

// Replaces the typed number with the one calc_nb_free_number gives for it and shows that. generate
// and remove call it too, because they change which numbers are in use.
void NonlinearCalcPage::free_number_typed() {
    NbPageVars& vars = nb_page_vars();
    vars.free_number = calc_nb_free_number(static_cast<int>(vars.free_number));
    show_free_number();
}

// Can be called from the worker's thread, while widgets may be touched only in the page's own.
// Other messages are ignored; lparam carries the collective's position, counted from 1.
void NonlinearCalcPage::notify(unsigned message, std::intptr_t, std::intptr_t lparam) {
    if (message != MSG_COLLECTIVE_DONE) return;
    const int position = static_cast<int>(lparam);
    // position is captured by value, because a queued call runs after notify has returned.
    const auto done = [this, position] {
        // The line is drawn before the signal goes out, so receivers find it already up to date.
        update_page(3, position);
        Q_EMIT collective_shown(position);
    };
    // Without a pump the page's thread waits for the worker and could not answer a blocking call;
    // the line is then drawn when the page is refilled after the run.
    if (QThread::currentThread() == thread())
        done();
    else
        QMetaObject::invokeMethod(
            this, done, calc_has_wait_pump() ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

// A result of 0 leaves the page as it is. Otherwise the list is rebuilt with its first line
// selected, and the free number is determined again.
void NonlinearCalcPage::generate() {
    if (calc_nb_generate_dialog(this) == 0) return;
    update_page(0, 0);
    free_number_typed();
}

// Inserts one collective with the chosen number, letter and factor; 0 means that nothing was
// inserted, and the page stays unchanged.
void NonlinearCalcPage::insert() {
    NbPageVars& vars = nb_page_vars();
    const int n = calc_nb_insert(static_cast<int>(vars.free_number), vars.letter, vars.coll_factor);
    if (n == 0) return;
    // For the negated number calc_nb_free_number supplies the line index that mode 0 expects as
    // its selection, so the new collective ends up selected and in view.
    update_page(0, calc_nb_free_number(-n));
    // n has just been used, so the field moves on to the next number to offer.
    vars.free_number = calc_nb_free_number(n);
    show_free_number();
}

// The selection is read before the refill deletes the items. Deleting can release numbers, hence
// the new look for a free one.
void NonlinearCalcPage::remove() {
    calc_nb_delete(selected_collectives());
    update_page(0);
    free_number_typed();
}

// The controls follow g_nb_state and not the argument, which is only passed on to the dialog. The
// state therefore has to be set before this hook is called.
void NonlinearCalcPage::lock(bool locked) {
    enable_controls();
    calc_dialog_lock(this, locked);
}

// Collects the hooks for this click and leaves the choice between starting, cancelling and
// deleting to calc_page_click, which gets the state and the header.
void NonlinearCalcPage::run_clicked() {
    const CalcDialogServices& services = calc_dialog_services();
    CalcRunHooks hooks;
    hooks.lock = [this](bool on) { lock(on); };
    // Rebuilds both lists, because the status is part of each collective's line; the selection
    // goes back to the first line.
    hooks.refresh = [this] { update_page(0, 0); };
    hooks.clear_marked = services.clear_marked;
    hooks.show_marked = services.show_marked;
    hooks.request_cancel = [] { status_out(-1); };
    // Uses the dialog's runner with the window if one is set, otherwise calls calc_run directly.
    hooks.run = [this, &services](int job) {
        return services.run ? services.run(job, window()) : calc_run(job);
    };
    hooks.after_click = [&services] {
        // Either service may be unset, so each is checked before its call.
        if (services.update_menus) services.update_menus();
        if (services.repaint_view) services.repaint_view();
    };
    calc_page_click(CalcPage::nonlinear, g_nb_state, g_header, hooks);
}

// The parent owns the page and deletes it, which also stores the header through the page's
// destructor.
QWidget* nonlinear_page_create(QWidget* parent) {
    return new NonlinearCalcPage(parent);
}

}  // namespace rumo
