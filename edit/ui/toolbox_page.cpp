// The shared parts of the toolbox pages; see toolbox_page.h.
#include "edit/ui/toolbox_page.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

#include "edit/toolbox_pages.h"
#include "edit/ui/toolbox.h"
#include "frame/toolbox/dialog_toolbox.h"

namespace rumo {

QIcon toolbox_undo_icon() {
    // A curved arrow turning back to the left, the usual sign of an action that can be undone.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(30, 90, 170), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath arc;
    arc.moveTo(9, 13);
    arc.cubicTo(15, 6, 27, 8, 26, 18);
    arc.cubicTo(25, 25, 18, 27, 14, 26);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 170));
    const QPointF head[] = {{3, 12}, {13, 5}, {13, 19}};
    p.drawPolygon(head, 3);
    p.end();
    return QIcon(pixmap);
}

ToolboxPage::ToolboxPage(QWidget* parent, EditServices& services)
    : QWidget(parent), services_(services) {}

ToolboxPage::~ToolboxPage() {
    if (preview_shown_) services_.view().show_preview({});
}

void ToolboxPage::on_pick(int number, int kind, int modifier) {
    if (kind == 0) refresh_status_line();
    pick(number, kind, modifier);
}

void ToolboxPage::on_reread() {
    refresh_status_line();
    reread();
}

QPushButton* ToolboxPage::ok_button() {
    auto* ok = new QPushButton(QString::fromStdString(tbx_translate("OK (undo)")), this);
    ok->setObjectName("1");
    ok->setIcon(toolbox_undo_icon());
    ok->setIconSize(QSize(20, 20));
    // Return in a field takes the typed value; only a click carries the operation out.
    ok->setAutoDefault(false);
    ok->setDefault(false);
    tool_tooltip(this, ok, 40027);
    return ok;
}

QLabel* ToolboxPage::status_line(const char* verb) {
    verb_ = verb;
    status_ = new QLabel(this);
    status_->setObjectName("2510");
    refresh_status_line();
    return status_;
}

void ToolboxPage::refresh_status_line() {
    if (status_ && verb_)
        status_->setText(
            QString::fromStdString(tbx_status_line(services_.header().current_group, verb_)));
}

QPushButton* ToolboxPage::group_button() {
    auto* button =
        new QPushButton(QString::fromStdString(tbx_translate("Gruppe definieren")), this);
    button->setObjectName("1010");
    connect(button, &QPushButton::clicked, this, [this] { toolbox_open_group_dialog(window()); });
    return button;
}

void ToolboxPage::show_preview(const ToolboxPreview& preview) {
    services_.view().show_preview(preview);
    preview_shown_ = !preview.empty();
}

void ToolboxPage::clear_preview() {
    show_preview({});
}

}  // namespace rumo
