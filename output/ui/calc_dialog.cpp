// The calculation dialog.
#include "output/ui/calc_dialog.h"

#include <QCloseEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "frame/app_settings.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "frame/toolbox/screen_rules.h"
#include "frame/toolbox/work_dialog.h"
#include "output/calc_control.h"
#include "output/linear_page.h"
#include "output/ui/linear_calc_page.h"

namespace rumo {

namespace {

// The German text is the key for translation when the tab is created; the help page is opened by
// F1.
struct TabInfo {
    const char* text;
    const char* help;
};
// The position in this list is the tab number used throughout, also as index into the page
// factories, so an entry cannot be moved without moving its factory.
constexpr std::array<TabInfo, CALC_TABS> kTabs = {{
    {"Lineare Berechnung", "/main_lb.htm"},
    {"Nichtlineare Berechnung", "/main_nb.htm"},
    {"Dynamische Berechnung", "/main_db.htm"},
    {"Grafische Ausgabe", "/main_graf.htm"},
    {"Numerische Ausgabe", "/main_num.htm"},
}};

// Lives outside the dialog, so the chosen tab survives its closing and is the current tab offered
// to calc_dialog_tab at the next opening.
int g_calc_tab = 0;
CalcDialogServices g_services;
CalcRunClock g_run_clock;

// Without an injected clock the steady clock is used, which does not jump when the system time is
// changed. Its zero point is arbitrary, so the result is good for differences alone.
double run_clock_now() {
    if (g_run_clock) return g_run_clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The local static is built at the first call, so a factory can be registered before or after any
// dialog exists. The tabs without an initial entry hold an empty factory, for which show_page
// builds the pending page.
std::array<CalcPageFactory, CALC_TABS>& factories() {
    static std::array<CalcPageFactory, CALC_TABS> all = {
        [](QWidget* parent) -> QWidget* { return new LinearCalcPage(parent); }};
    return all;
}

QWidget* pending_page(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* text = new QLabel(QString::fromStdString(lb_translate(
                                "Diese Seite ist in dieser Programmversion noch nicht enthalten.")),
                            page);
    text->setObjectName("pending_text");
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return page;
}

// Template 200: 410 x 170 dialog units with a page of 401 x 146 at 5, 20, at the dialog unit of
// this program's larger dialog font (about 1.85 x 1.75 pixels). The dialog grows beyond that when
// the tab texts or a page's texts need more room in the font of the desktop.
constexpr int kWidth = 760, kHeight = 300;
constexpr int kPageX = 9, kPageY = 35;
constexpr int kMarginRight = 9, kMarginBottom = 7;

// Shows one page at a time under the tab strip: changing the tab deletes the old page and builds
// the new one. During a run the dialog is locked, which blocks closing and tab changes and drives
// the run-time text by a timer.
class CalcDialog final : public ModelessDialog {
  public:
    CalcDialog(QWidget* parent, int parameter) : ModelessDialog(parent, WP_CALC_X) {
        setObjectName("dlg_calc");
        setWindowTitle(QString::fromStdString(lb_translate(" Berechnung und Ausgabe")));
        g_calc_tab = calc_dialog_tab_for(parameter);
        tabs_ = new QTabBar(this);
        tabs_->setObjectName("c1073");
        tabs_->setExpanding(false);
        // Every tab is seen whole: the strip never scrolls.
        tabs_->setUsesScrollButtons(false);
        tabs_->setElideMode(Qt::ElideNone);
        for (const TabInfo& tab : kTabs)
            tabs_->addTab(QString::fromStdString(lb_translate(tab.text)));
        tabs_->setCurrentIndex(g_calc_tab);
        clock_ = new QTimer(this);
        clock_->setInterval(200);
        connect(clock_, &QTimer::timeout, this, [this] { show_run_time(); });
        show_page(g_calc_tab);
        // Connected after the starting tab is set and its page shown, so setting the index in the
        // constructor does not trigger a second call of show_page.
        connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
            g_calc_tab = tab;
            show_page(tab);
        });
    }

    // The page may be gone after closing, or may not be a ViewClient. The cast yields null in both
    // cases and the pick is dropped.
    void on_pick(int number, int kind, int modifier) override {
        if (auto* client = dynamic_cast<ViewClient*>(page_.data()))
            client->on_pick(number, kind, modifier);
    }
    void on_refresh() override {
        if (auto* client = dynamic_cast<ViewClient*>(page_.data())) client->on_refresh();
    }

    // Locking remembers the start time and the page's label, shows the time at once and then lets
    // the timer refresh it. Unlocking stops the timer and forgets the label, so the last time
    // shown stays in the page.
    void lock(bool locked, QWidget* page) {
        locked_ = locked;
        tabs_->setEnabled(!locked);
        if (locked) {
            clock_label_ = page ? page->findChild<QLabel*>("c2511") : nullptr;
            clock_start_ = run_clock_now();
            show_run_time();
            clock_->start();
        } else {
            clock_->stop();
            clock_label_ = nullptr;
        }
    }

  protected:
    void reject() override {
        if (locked_) return;
        // The page ends with the dialog's closing, not when the dialog is deleted later: its
        // settings are in the model before the command that closed it saves, ends or opens
        // another position. A page whose own call waits (WaitingCall) is closed now and goes
        // with the dialog once that call has returned.
        if (waiting()) {
            if (page_) page_->close();
        } else {
            // Both pointers are QPointers and become null on deletion, so a later delete or cast
            // meets null and not a dead widget. The -1 lets show_page build a page again even for
            // the same tab.
            delete page_;
            delete scroller_;
            current_ = -1;
        }
        ModelessDialog::reject();
    }
    void closeEvent(QCloseEvent* event) override {
        // The window's close button arrives here and not in reject, so the lock has to be tested
        // in both.
        if (locked_) {
            event->ignore();
            return;
        }
        ModelessDialog::closeEvent(event);
    }
    bool event(QEvent* e) override {
        // F1 is caught before the usual key handling and counts as handled even when no page is
        // open, so it does not travel on to the parent.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
            if (current_ >= 0) tool_help(this, kTabs[static_cast<size_t>(current_)].help);
            return true;
        }
        return ModelessDialog::event(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        ModelessDialog::resizeEvent(e);
        if (scroller_)
            scroller_->setGeometry(kPageX, scroller_->y(), width() - kPageX - kMarginRight,
                                   height() - scroller_->y() - kMarginBottom);
    }

  private:
    static int calc_dialog_tab_for(int parameter) { return calc_dialog_tab(parameter, g_calc_tab); }

    void show_page(int tab) {
        // Repeating the current tab would throw away a live page for nothing, so it ends here, as
        // does a number outside the table.
        if (tab == current_ || tab < 0 || tab >= CALC_TABS) return;
        delete page_;
        delete scroller_;
        current_ = tab;
        const CalcPageFactory& factory = factories()[static_cast<size_t>(tab)];
        page_ = factory ? factory(this) : pending_page(this);
        // The size is settled before the page becomes visible, so it does not appear first at a
        // wrong place or size.
        fit_to(page_);
        page_->show();
    }

    // The dialog's size for `page`: the template's, or more where the tab strip or the page's
    // texts need it.
    void fit_to(QWidget* page) {
        const QSize strip = tabs_->sizeHint();
        const QSize least = page->minimumSizeHint().expandedTo(page->minimumSize());
        const int width =
            std::max({kWidth, strip.width() + 8, kPageX + least.width() + kMarginRight});
        // The page starts at 35, or 6 below the tab strip if that is lower. With a strip 40 high
        // and a page 300 high the candidates are 300, 342 and 353, so the height is 353 and the
        // page starts at 46.
        const int height = std::max({kHeight, kPageY + least.height() + kMarginBottom,
                                     strip.height() + 6 + least.height() + kMarginBottom});
        const int page_y = std::max(kPageY, strip.height() + 6);
        const QRect page_rect(kPageX, page_y, width - kPageX - kMarginRight,
                              height - page_y - kMarginBottom);
        // On a screen too small for the page the dialog takes what the screen has, and the page
        // scrolls in it at its own size.
        const QSize room = screen_room(this);
        // An empty room means no limit. Otherwise the width shrinks to the screen but not below
        // the template: 1000 wanted with 900 available gives 900, with 700 available it gives 760.
        const int w = room.isEmpty() ? width : std::min(width, std::max(room.width(), kWidth));
        const int h = room.isEmpty() ? height : std::min(height, std::max(room.height(), kHeight));
        setFixedSize(w, h);
        tabs_->setGeometry(4, 4, w - 8, page_y - 6);
        if (w == width && h == height) {
            page->setGeometry(page_rect);
            return;
        }
        // setWidget makes the scroll area the page's parent, so from here the page goes with it.
        // The page gets a fixed size because it must keep its full extent while the area shows a
        // part of it.
        scroller_ = new QScrollArea(this);
        scroller_->setObjectName("page_scroller");
        scroller_->setFrameShape(QFrame::NoFrame);
        page->setFixedSize(page_rect.size().expandedTo(page->sizeHint()));
        scroller_->setWidget(page);
        scroller_->setGeometry(kPageX, page_y, w - kPageX - kMarginRight,
                               h - page_y - kMarginBottom);
        scroller_->show();
    }

    // The seconds since the run began, in the page's run-time text.
    void show_run_time() {
        if (!clock_label_) return;
        // The lower bound keeps the text at zero should the injected clock run backwards. Rounding
        // down shows full seconds: 59.9 reads as 59.
        const double elapsed = std::max(0.0, run_clock_now() - clock_start_);
        clock_label_->setText(
            QString::fromStdString(lb_time_text(static_cast<int>(std::floor(elapsed)))));
    }

    QTabBar* tabs_ = nullptr;
    QTimer* clock_ = nullptr;
    // Becomes null by itself when the page is deleted, and show_run_time then does nothing.
    QPointer<QLabel> clock_label_;
    double clock_start_ = 0;
    QPointer<QWidget> page_;
    QPointer<QScrollArea> scroller_;  // holds the page when the screen is too small for it
    int current_ = -1;
    bool locked_ = false;
};

}  // namespace

void calc_dialog_set_services(CalcDialogServices services) {
    g_services = std::move(services);
}

const CalcDialogServices& calc_dialog_services() {
    return g_services;
}

void calc_repaint_view() {
    if (g_services.repaint_view) g_services.repaint_view();
}

QString calc_text(std::string_view german) {
    return QString::fromStdString(lb_translate(german));
}

// A number outside the tabs is ignored. The factory takes effect the next time the tab's page is
// built; a page already open stays as it is.
void calc_dialog_set_page_factory(int tab, CalcPageFactory factory) {
    if (tab >= 0 && tab < CALC_TABS) factories()[static_cast<size_t>(tab)] = std::move(factory);
}

// Widens columns to their header and the texts of the top-level items, and does not narrow one, so
// it can be called again after the list is refilled. Child items are not measured.
void calc_fit_columns(QTreeWidget* list) {
    const int margin =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 6;
    const QFontMetrics fm = list->fontMetrics();
    int total = 0;
    for (int c = 0; c < list->columnCount(); ++c) {
        int width = list->columnWidth(c);
        if (!list->isHeaderHidden() && !list->headerItem()->text(c).isEmpty())
            width = std::max(width, fm.horizontalAdvance(list->headerItem()->text(c)) + margin);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QString text = list->topLevelItem(i)->text(c);
            if (!text.isEmpty()) width = std::max(width, fm.horizontalAdvance(text) + margin);
        }
        list->setColumnWidth(c, width);
        total += width;
    }
    // Room for a vertical scroll bar is included, so that its appearance does not cut into the
    // last column.
    list->setMinimumWidth(total + 2 * list->frameWidth() +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

// `widest` is a sample text as wide as the widest expected input, read as Latin-1 and measured in
// the field's own font.
void calc_fit_field(QLineEdit* field, const char* widest) {
    const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
    const QMargins m = field->textMargins();
    // The edit's own margin of 2 pixels on either side and one for the cursor.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QString::fromLatin1(widest)) +
                         2 * frame + m.left() + m.right() + 2 * 2 + 1 + 4);
}

// The start of a run is taken from the clock in use at locking, so changing the clock during a run
// would mix two time bases.
void calc_dialog_set_run_clock(CalcRunClock clock) {
    g_run_clock = std::move(clock);
}

ModelessDialog* calc_dialog_create(QWidget* parent, int parameter) {
    return new CalcDialog(parent, parameter);
}

int calc_dialog_tab() {
    return g_calc_tab;
}

void calc_dialog_lock(QWidget* page, bool locked) {
    // Climbs from the page through its parents, because the page may sit directly in the dialog or
    // inside the scroll area. A page outside a calculation dialog, or a null page, changes
    // nothing.
    for (QWidget* w = page; w; w = w->parentWidget())
        if (auto* dialog = dynamic_cast<CalcDialog*>(w)) {
            dialog->lock(locked, page);
            return;
        }
}

}  // namespace rumo
