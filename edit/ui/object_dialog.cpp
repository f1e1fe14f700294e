// The object dialog's container; see object_dialog.h.
#include "edit/ui/object_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "edit/edit_texts.h"
#include "edit/ui/coupling_page_widget.h"
#include "edit/ui/gele_page_widget.h"
#include "edit/ui/kosy_page_widget.h"
#include "edit/ui/load_page_widget.h"
#include "edit/ui/material_page_widget.h"
#include "edit/ui/member_page_widget.h"
#include "edit/ui/node_page_widget.h"
#include "edit/ui/section_page_widget.h"
#include "frame/toolbox/dialog_toolbox.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

namespace {

struct TabDef {
    const char* text;
    const char* help;
};

constexpr TabDef TABS[ObjectDialog::TAB_COUNT] = {
    {"Ko.-systeme", "/dlg_kosy.htm"}, {"Lager + Gelenke", "/dlg_gele.htm"},
    {"Materialien", "/dlg_mate.htm"}, {"Querschnitte", "/dlg_quer.htm"},
    {"Knoten", "/dlg_knot.htm"},      {"Kopplungen", "/dlg_kopp.htm"},
    {"Stäbe", "/dlg_stab.htm"},       {"Belastung", "/dlg_last.htm"},
};
constexpr int TAB_SECTIONS = 3;
constexpr int TAB_KOSY = 0;
constexpr int TAB_GELE = 1;
constexpr int TAB_MATERIALS = 2;
constexpr int TAB_NODES = 4;
constexpr int TAB_COUPLINGS = 5;
constexpr int TAB_MEMBERS = 6;
constexpr int TAB_LOADS = 7;

int g_last_tab = 0;

// Template 120 in pixels.
constexpr int kTemplateWidth = 680, kTemplateHeight = 330;

QString qs(std::string_view text) {
    return QString::fromStdString(edit_translate(text));
}

// The place of a page that this version of the program does not have yet.
class PendingPage final : public ObjectPageWidget {
  public:
    explicit PendingPage(QWidget* parent) : ObjectPageWidget(parent) {
        setObjectName("page_pending");
        auto* layout = new QVBoxLayout(this);
        auto* text =
            new QLabel(qs("Diese Seite ist in dieser Programmversion noch nicht enthalten."), this);
        text->setObjectName("pending_text");
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
    }
};

}  // namespace

int ObjectDialog::last_tab() {
    return g_last_tab;
}

void ObjectDialog::set_last_tab(int tab) {
    if (tab >= 0 && tab < TAB_COUNT) g_last_tab = tab;
}

const char* ObjectDialog::help_topic(int tab) {
    return tab >= 0 && tab < TAB_COUNT ? TABS[tab].help : nullptr;
}

ObjectDialog::ObjectDialog(QWidget* parent, int placement_x, std::unique_ptr<EditServices> services)
    : ModelessDialog(parent, placement_x), services_(std::move(services)) {
    setObjectName("dlg_object");
    setWindowTitle(qs(" Objektdialog"));
    // No member or node stays marked from an earlier dialog or toolbox.
    services_->view().unmark_all(MarkBlock::members, dbm_mrec(CHAP_STAB));
    services_->view().unmark_all(MarkBlock::nodes, dbm_mrec(CHAP_KNOT));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("1073");
    // The tabs only switch; the one page lives beside them (below), as in a tab control.
    for (const TabDef& t : TABS) {
        auto* blank = new QWidget;
        blank->setFixedHeight(0);
        tabs_->addTab(blank, qs(t.text));
    }
    tabs_->setCurrentIndex(g_last_tab);
    tabs_->setDocumentMode(true);
    tabs_->setUsesScrollButtons(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(tabs_);
    layout->addStretch(0);
    connect(tabs_, &QTabWidget::tabBarClicked, this, [this] { tab_changed(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { tab_changed(); });
    tab_changed();
}

ObjectDialog::~ObjectDialog() {
    // The page closes first: it may still use the services.
    delete page_.data();
}

void ObjectDialog::tab_changed() {
    const int tab = tabs_->currentIndex();
    if (tab < 0) return;
    g_last_tab = tab;
    if (tab == page_index_) return;
    // What was typed into the page and not left counts before the page goes.
    tool_finish_typing(page_);
    delete page_.data();
    ObjectPageWidget* page = nullptr;
    if (tab == TAB_SECTIONS)
        page = new SectionPageWidget(this, *services_);
    else if (tab == TAB_KOSY)
        page = new KosyPageWidget(this, *services_);
    else if (tab == TAB_GELE)
        page = new GelePageWidget(this, *services_);
    else if (tab == TAB_MATERIALS)
        page = new MaterialPageWidget(this, *services_);
    else if (tab == TAB_NODES)
        page = new NodePageWidget(this, *services_);
    else if (tab == TAB_COUPLINGS)
        page = new CouplingPageWidget(this, *services_);
    else if (tab == TAB_MEMBERS)
        page = new MemberPageWidget(this, *services_);
    else if (tab == TAB_LOADS)
        page = new LoadPageWidget(this, *services_);
    else
        page = new PendingPage(this);
    page_ = page;
    page_index_ = tab;
    ++pages_made_;
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, page, 1);
    page->show();
    // Each page at the template's size, or at what it needs when that is more: a page made
    // larger by the one before would spread its fields away from their labels.
    layout()->activate();
    const QSize need = minimumSizeHint().expandedTo(minimumSize());
    resize(std::max(kTemplateWidth, need.width()), std::max(kTemplateHeight, need.height()));
}

void ObjectDialog::on_pick(int number, int kind, int modifier) {
    if (page_) page_->on_pick(number, kind, modifier);
}

void ObjectDialog::on_refresh() {
    if (page_) page_->on_pick(0, 0, 0);
}

void ObjectDialog::on_reread() {
    if (page_) page_->on_reread();
}

void ObjectDialog::moveEvent(QMoveEvent* event) {
    ModelessDialog::moveEvent(event);
    services_->view().repaint();
}

void ObjectDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        if (const char* topic = help_topic(page_index_)) tool_help(this, topic);
        return;
    }
    ModelessDialog::keyPressEvent(event);
}

}  // namespace rumo
