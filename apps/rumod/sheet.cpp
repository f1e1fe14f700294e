// rumod's property sheet.
#include "apps/rumod/sheet.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "frame/toolbox/dialog_toolbox.h"
#include "platform/host/host.h"
#include "platform/host/position_lock.h"
#include "platform/translate/translate.h"
#include "tables/sheet_state.h"
#include "tables/ui/tabs_page.h"

namespace rumo {

using namespace tables;

namespace {

// A tab whose table comes with a later version says so.
class PendingPage final : public TabsPage {
  public:
    using TabsPage::TabsPage;

  protected:
    void init_controls() override {
        auto* layout = new QVBoxLayout(this);
        auto* text = new QLabel(
            table_text("Diese Tabelle ist in dieser Version noch nicht enthalten."), this);
        text->setObjectName(QStringLiteral("pending"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
};

}  // namespace

QString table_text(const char* german) {
    return QString::fromStdString(LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_tab", german));
}

TableSheet::TableSheet(std::function<bool()> write, PageFactory pages, QWidget* parent)
    : QDialog(parent),
      write_(std::move(write)),
      cycle_(PAGE_COUNT, {[this](int i) { pages_[static_cast<size_t>(i)]->init_page(); },
                          [this](int i) { pages_[static_cast<size_t>(i)]->load(); },
                          [this](int i) { return pages_[static_cast<size_t>(i)]->save(); }}) {
    setObjectName(QStringLiteral("table_sheet"));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pages"));
    for (int i = 0; i < PAGE_COUNT; ++i) {
        TabsPage* page = pages ? pages(i) : nullptr;
        if (!page) page = new PendingPage;
        page->setObjectName(QStringLiteral("page%1").arg(i));
        pages_.push_back(page);
        tabs_->addTab(page, table_text(page_caption(i)));
        connect(page, &TabsPage::modified, this, [this, i] { cycle_.mark_modified(i); });
    }
    buttons_ = new QDialogButtonBox(this);
    buttons_->addButton(table_text("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("ok"));
    buttons_->addButton(table_text("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &TableSheet::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &TableSheet::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons_);

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &TableSheet::help);

    // A position that is only read is marked, as rumo marks it.
    const std::string position = host_get("file/dpfe").value_or("");
    const bool read_only =
        !position.empty() && position_access(position) == PositionAccess::read_only;
    setWindowTitle(QStringLiteral("KV-RUMO - ") + QString::fromStdString(position) +
                   (read_only ? QStringLiteral(" (schreibgeschützt)") : QString()));
    char where[260] = {};
    const SheetPosition at = RTFX_Setting("getp/WsaveTD", where, sizeof where) > 0
                                 ? sheet_position_from_text(where)
                                 : SheetPosition{};
    move(at.x, at.y);

    cycle_.activate(0);
    connect(tabs_, &QTabWidget::currentChanged, this, &TableSheet::page_changed);
    fit_pages();
}

TableSheet::~TableSheet() = default;

TabsPage* TableSheet::page(int index) const {
    return index >= 0 && index < static_cast<int>(pages_.size())
               ? pages_[static_cast<size_t>(index)]
               : nullptr;
}

void TableSheet::page_changed(int index) {
    if (switching_) return;
    if (!cycle_.activate(index)) {
        switching_ = true;
        tabs_->setCurrentIndex(cycle_.active());
        switching_ = false;
    }
    // The controls of a page made just now are shown by the next turn of the event loop; until
    // then its layout does not count them.
    QMetaObject::invokeMethod(this, &TableSheet::fit_pages, Qt::QueuedConnection);
}

void TableSheet::fit_pages() {
    if (QWidget* current = tabs_->currentWidget()) current->updateGeometry();
    tabs_->updateGeometry();
    // The tab widget asks for a part of its strip only, as it could scroll it.
    const QMargins m = layout()->contentsMargins();
    QSize want = sizeHint();
    want.setWidth(
        std::max(want.width(), tabs_->tabBar()->sizeHint().width() + m.left() + m.right() +
                                   2 * tabs_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth)));
    if (const QScreen* s = screen()) {
        // Room for the window's frame.
        const QRect frame = frameGeometry(), inner = geometry();
        const QSize decoration(frame.width() - inner.width(), frame.height() - inner.height());
        want = want.boundedTo(s->availableGeometry().size() - decoration);
    }
    // Before its first showing the sheet has no size of its own yet.
    if (testAttribute(Qt::WA_Resized) || isVisible()) want = want.expandedTo(size());
    if (want != size()) resize(want);
    // A shown sheet that grew past the screen's edge moves back onto it; the place it opens at
    // is the stored one.
    const QScreen* s = screen();
    if (!isVisible() || !s) return;
    const QRect room = s->availableGeometry(), frame = frameGeometry();
    QPoint shift(std::min(0, room.right() - frame.right()),
                 std::min(0, room.bottom() - frame.bottom()));
    shift.setX(std::max(shift.x(), room.left() - frame.left()));
    shift.setY(std::max(shift.y(), room.top() - frame.top()));
    if (!shift.isNull()) move(pos() + shift);
}

void TableSheet::help() {
    const char* topic = page_help_topic(tabs_->currentIndex());
    if (topic) tool_help(this, topic);
}

bool TableSheet::save_all() {
    if (!cycle_.close()) {
        switching_ = true;
        tabs_->setCurrentIndex(cycle_.active());
        switching_ = false;
        return false;
    }
    if (write_ && !write_()) {
        save_failed_ = true;
        // The purges may have removed rows the page still shows.
        cycle_.reload_active();
        return false;
    }
    return true;
}

void TableSheet::accept() {
    if (save_all()) QDialog::accept();
}

void TableSheet::reject() {
    if (RTFX_MessageBox("a Änderungen sichern?") != 1) {
        QDialog::reject();
        return;
    }
    if (save_all()) QDialog::accept();
}

}  // namespace rumo
