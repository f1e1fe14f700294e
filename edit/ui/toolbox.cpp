// The toolbox container; see toolbox.h.
#include "edit/ui/toolbox.h"

#include <array>

#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

#include "edit/edit_texts.h"
#include "edit/ui/toolbox_change_pages.h"
#include "edit/ui/toolbox_copy_pages.h"
#include "edit/ui/toolbox_group_pages.h"
#include "edit/ui/toolbox_member_pages.h"
#include "frame/toolbox/dialog_toolbox.h"

namespace rumo {

namespace {

// Template 180 (220 x 164 dialog units) with pages of 211 x 121 at 5, 40, at this program's
// dialog unit of about 1.85 x 1.75 pixels.
constexpr int WIDTH = 420, HEIGHT = 300;
// The page ends at 9 + 402 = 411 of 420 across and at 40 + 252 = 292 of 300 down, which leaves a
// margin of 9 and 8 pixels. A change of the dialog size needs these adjusted too.
constexpr int PAGE_X = 9, PAGE_Y = 40, PAGE_W = 402, PAGE_H = 252;

// The table is built on first use, so toolbox_set_page_factory can be called at any time during
// startup, whatever the order in which static objects are initialised. A tab without an entry
// keeps an empty factory.
std::array<ToolboxPageFactory, TBX_TABS>& factories() {
    static std::array<ToolboxPageFactory, TBX_TABS> all = [] {
        std::array<ToolboxPageFactory, TBX_TABS> f;
        // The four shift and rotate tabs share one widget class and differ in the page constant
        // they pass. The parent given to a page owns it.
        f[TBX_SHIFT_COPY] = [](QWidget* parent, EditServices& s) -> ToolboxPage* {
            return new CopyPageWidget(parent, s, PAGE_SHIFT_COPY);
        };
        f[TBX_ROTATE_COPY] = [](QWidget* parent, EditServices& s) -> ToolboxPage* {
            return new CopyPageWidget(parent, s, PAGE_ROTATE_COPY);
        };
        f[TBX_SHIFT] = [](QWidget* parent, EditServices& s) -> ToolboxPage* {
            return new CopyPageWidget(parent, s, PAGE_SHIFT);
        };
        f[TBX_ROTATE] = [](QWidget* parent, EditServices& s) -> ToolboxPage* {
            return new CopyPageWidget(parent, s, PAGE_ROTATE);
        };
        f[TBX_DIVIDE] = [](QWidget* parent, EditServices& s) -> ToolboxPage* {
            return new DividePageWidget(parent, s);
        };
        f[TBX_INTERSECT] = [](QWidget* parent, EditServices& s) -> ToolboxPage* {
            return new IntersectPageWidget(parent, s);
        };
        f[TBX_MEMBER] = [](QWidget* parent, EditServices& s) -> ToolboxPage* {
            return new MemberChangeWidget(parent, s);
        };
        f[TBX_NODES] = [](QWidget* parent, EditServices& s) -> ToolboxPage* {
            return new NodeChangeWidget(parent, s);
        };
        f[TBX_DELETE] = [](QWidget* parent, EditServices& s) -> ToolboxPage* {
            return new DeletePage(parent, s);
        };
        f[TBX_CLEANUP] = [](QWidget* parent, EditServices& s) -> ToolboxPage* {
            return new CleanupPage(parent, s);
        };
        return f;
    }();
    return all;
}

// Created on first use like the page table, and empty until toolbox_set_group_opener is called.
std::function<void(QWidget*)>& group_opener() {
    static std::function<void(QWidget*)> opener;
    return opener;
}

// The place of a page that this version of the program does not have yet.
class PendingPage final : public ToolboxPage {
  public:
    PendingPage(QWidget* parent, EditServices& services) : ToolboxPage(parent, services) {
        setObjectName("page_pending");
        auto* layout = new QVBoxLayout(this);
        auto* text = new QLabel(
            QString::fromStdString(tbx_translate(
                "Diese Seite der Toolbox ist in dieser Programmversion noch nicht enthalten.")),
            this);
        text->setObjectName("pending_text");
        text->setAlignment(Qt::AlignCenter);
        // The sentence is wider than the page and would otherwise be cut off.
        text->setWordWrap(true);
        layout->addWidget(text);
    }
};

}  // namespace

// A tab number out of range is ignored. The new factory counts from the next time the tab is
// built; a page already on display stays. An empty factory brings the placeholder page back.
void toolbox_set_page_factory(int tab, ToolboxPageFactory factory) {
    if (tab >= 0 && tab < TBX_TABS) factories()[static_cast<size_t>(tab)] = std::move(factory);
}

void toolbox_set_group_opener(std::function<void(QWidget*)> opener) {
    group_opener() = std::move(opener);
}

// Does nothing while no opener has been set.
void toolbox_open_group_dialog(QWidget* toolbox) {
    if (group_opener()) group_opener()(toolbox);
}

// Takes ownership of the services; the pages get a plain reference to them and so must not outlive
// the toolbox.
Toolbox::Toolbox(QWidget* parent, int placement_x, std::unique_ptr<EditServices> services,
                 int param)
    : ModelessDialog(parent, placement_x), services_(std::move(services)) {
    setObjectName("dlg_toolbox");
    setWindowTitle(QString::fromStdString(tbx_translate(" Toolbox")));
    setFixedSize(WIDTH, HEIGHT);
    const int tab = tbx_open_tab(param);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName("1073");
    // The bar ends at 4 + 34 = 38, two pixels above the page.
    tabs_->setGeometry(4, 4, WIDTH - 8, PAGE_Y - 6);
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    for (int t = 0; t < TBX_TABS; ++t)
        tabs_->addTab(QString::fromStdString(tbx_translate(tbx_tab_label(t))));
    // The index is set before the signal is connected, and tab_changed is then called by hand.
    // This builds the first page exactly once, also for tab 0: that one is current as soon as it
    // is added, so setting it would emit no signal.
    tabs_->setCurrentIndex(tab);
    tab_changed(tab);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int t) { tab_changed(t); });
}

// Left to Qt, the page would be deleted with the other children in the base class destructor, when
// services_ is already destroyed.
Toolbox::~Toolbox() {
    // The page goes first: it still uses the services to delete its preview.
    delete page_.data();
}

// Goes through the tab bar, whose signal leads to tab_changed, so the bar and the page stay in
// step. Choosing the current tab has no effect.
void Toolbox::choose_tab(int tab) {
    if (tab >= 0 && tab < TBX_TABS) tabs_->setCurrentIndex(tab);
}

void Toolbox::tab_changed(int tab) {
    // The tab bar reports -1 when no tab is current.
    if (tab < 0 || tab >= TBX_TABS) return;
    // Remembered before the test below, so a tab already on display is recorded as well.
    tbx_remember_tab(tab);
    if (tab == page_index_) return;
    // The old page goes before the new one is made, so its preview is removed before the next page
    // can draw its own.
    delete page_.data();
    page_index_ = tab;
    const ToolboxPageFactory& factory = factories()[static_cast<size_t>(tab)];
    // An empty factory and one that returns null both end in the placeholder page.
    ToolboxPage* page = factory ? factory(this, *services_) : nullptr;
    if (!page) page = new PendingPage(this, *services_);
    page_ = page;
    page->setGeometry(PAGE_X, PAGE_Y, PAGE_W, PAGE_H);
    // A child created after its parent has become visible stays hidden until it is shown
    // explicitly.
    page->show();
}

void Toolbox::on_pick(int number, int kind, int modifier) {
    if (page_) page_->on_pick(number, kind, modifier);
}

// A refresh of the view comes as the pick of kind 0 that follows a change of groups.
void Toolbox::on_refresh() {
    if (page_) page_->on_pick(0, 0, 0);
}

void Toolbox::on_reread() {
    if (page_) page_->on_reread();
}

void Toolbox::moveEvent(QMoveEvent* event) {
    ModelessDialog::moveEvent(event);
    services_->view().repaint();
}

void Toolbox::keyPressEvent(QKeyEvent* event) {
    // F1 is consumed even when the current tab has no help topic.
    if (event->key() == Qt::Key_F1) {
        if (const char* topic = tbx_help_topic(page_index_)) tool_help(this, topic);
        return;
    }
    // Return in a field takes the typed value (the field has seen it already); the dialog must
    // not pass it on to a button, or typing a value would carry out the page's operation.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    ModelessDialog::keyPressEvent(event);
}

}  // namespace rumo
