// The calculation dialog.
#include "output/ui/calc_dialog.h"

#include <QCloseEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>
#include <array>

#include "frame/app_settings.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "frame/toolbox/work_dialog.h"
#include "output/calc_control.h"
#include "output/linear_page.h"
#include "output/ui/linear_calc_page.h"

namespace rumo {

namespace {

struct TabInfo {
    const char* text;
    const char* help;
};
constexpr std::array<TabInfo, CALC_TABS> kTabs = {{
    {"Lineare Berechnung", "/main_lb.htm"},
    {"Nichtlineare Berechnung", "/main_nb.htm"},
    {"Dynamische Berechnung", "/main_db.htm"},
    {"Grafische Ausgabe", "/main_graf.htm"},
    {"Numerische Ausgabe", "/main_num.htm"},
}};

int g_calc_tab = 0;
CalcDialogServices g_services;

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
// this program's larger dialog font (about 1.85 x 1.75 pixels).
constexpr int kWidth = 760, kHeight = 300;
constexpr int kPageX = 9, kPageY = 35, kPageW = 742, kPageH = 258;

class CalcDialog final : public ModelessDialog {
  public:
    CalcDialog(QWidget* parent, int parameter) : ModelessDialog(parent, WP_CALC_X) {
        setObjectName("dlg_calc");
        setWindowTitle(QString::fromStdString(lb_translate(" Berechnung und Ausgabe")));
        setFixedSize(kWidth, kHeight);
        g_calc_tab = calc_dialog_tab_for(parameter);
        tabs_ = new QTabBar(this);
        tabs_->setObjectName("c1073");
        tabs_->setGeometry(4, 4, kWidth - 8, kPageY - 6);
        tabs_->setExpanding(false);
        for (const TabInfo& tab : kTabs)
            tabs_->addTab(QString::fromStdString(lb_translate(tab.text)));
        tabs_->setCurrentIndex(g_calc_tab);
        show_page(g_calc_tab);
        connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
            g_calc_tab = tab;
            show_page(tab);
        });
    }

    void on_pick(int number, int kind, int modifier) override {
        if (auto* client = dynamic_cast<ViewClient*>(page_.data()))
            client->on_pick(number, kind, modifier);
    }

    void lock(bool locked) {
        locked_ = locked;
        tabs_->setEnabled(!locked);
    }

  protected:
    void reject() override {
        if (!locked_) ModelessDialog::reject();
    }
    void closeEvent(QCloseEvent* event) override {
        if (locked_) {
            event->ignore();
            return;
        }
        ModelessDialog::closeEvent(event);
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
            if (current_ >= 0) tool_help(this, kTabs[static_cast<size_t>(current_)].help);
            return true;
        }
        return ModelessDialog::event(e);
    }

  private:
    static int calc_dialog_tab_for(int parameter) { return calc_dialog_tab(parameter, g_calc_tab); }

    void show_page(int tab) {
        if (tab == current_ || tab < 0 || tab >= CALC_TABS) return;
        delete page_;
        current_ = tab;
        const CalcPageFactory& factory = factories()[static_cast<size_t>(tab)];
        page_ = factory ? factory(this) : pending_page(this);
        page_->setGeometry(kPageX, kPageY, kPageW, kPageH);
        page_->show();
    }

    QTabBar* tabs_ = nullptr;
    QPointer<QWidget> page_;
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

void calc_dialog_set_page_factory(int tab, CalcPageFactory factory) {
    if (tab >= 0 && tab < CALC_TABS) factories()[static_cast<size_t>(tab)] = std::move(factory);
}

ModelessDialog* calc_dialog_create(QWidget* parent, int parameter) {
    return new CalcDialog(parent, parameter);
}

int calc_dialog_tab() {
    return g_calc_tab;
}

void calc_dialog_lock(QWidget* page, bool locked) {
    for (QWidget* w = page; w; w = w->parentWidget())
        if (auto* dialog = dynamic_cast<CalcDialog*>(w)) {
            dialog->lock(locked);
            return;
        }
}

}  // namespace rumo
