// Dialog 110.
#include "apps/rumo/tool_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "apps/rumo/commands.h"
#include "apps/rumo/menu_state.h"
#include "frame/frame_texts.h"
#include "frame/toolbox/work_dialog.h"
#include "view/camera.h"
#include "view/view_input.h"
#include "view/view_window.h"

namespace rumo {

// Builds a row of controls from one table and turns clicks into commands, undo steps or view
// changes. The constructor walks the table in order, making a button of each entry except 2717,
// which becomes the undo combo. A click ends in ToolBar::run, which handles undo and view ids
// itself and looks the others up in the table for the command to send. ToolBar::apply goes through
// the same table to carry a menu state over to the widgets. The undo ring is reached through
// g_undo alone, shared by all tool bars, and unset hooks simply do nothing.
const std::vector<ToolControl> kToolControls = {
    {1051, 40053, 40053, "Öf", false},   {1632, 40020, 40020, "Ende", false},
    {1626, 40054, 40054, "Sp", false},   {1064, 40060, 40060, "?", false},
    {1634, 40057, 0, "S+", true},        {2717, 0, 0, "", false},
    {1627, 40058, 0, "R", false},        {1633, 40038, 40038, "Ei", true},
    {1628, 40031, 40031, "Ob", false},   {1631, 40030, 40030, "Tb", false},
    {1630, 40048, 40048, "Tab", false},  {1549, 40040, 40040, "Lö", false},
    {1714, 40035, 40035, "Test", false}, {1557, 40032, 40032, "Ber", false},
    {1561, 40334, 40334, "CAD", true},   {1560, 40034, 40034, "ZE", false},
    {1739, 40036, 40036, "St", false},   {1740, 40039, 40039, "Ho", false},
    {1741, 40332, 40332, "BDK", false},  {1629, 40021, 40021, "Anz", true},
    {1024, 40217, 0, "[ ]", false},      {1025, 40073, 0, "iso", false},
    {1026, 40074, 0, "per", false},      {2628, 40138, 0, "-x", true},
    {2629, 40161, 0, "+x", false},       {2630, 40162, 0, "-y", false},
    {2631, 40163, 0, "+y", false},       {2632, 40199, 0, "-z", false},
    {2633, 40214, 0, "+z", false},       {2634, 0, 40339, "con", false},
};

namespace {

UndoHooks g_undo;

constexpr int kButtonW = 30;
constexpr int kButtonH = 27;

// Our icon: the glyph on a tile coloured by the control's group.
QIcon make_icon(const char* glyph, const QColor& tile) {
    // 26 by 22 pixels, the same as the icon size set on the buttons, so the icon is not scaled.
    QPixmap pixmap(kButtonW - 4, kButtonH - 5);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(tile.darker(160));
    p.setBrush(tile);
    // One pixel less in width and height, as the outline would otherwise fall outside the pixmap
    // at the right and bottom.
    p.drawRoundedRect(pixmap.rect().adjusted(0, 0, -1, -1), 3, 3);
    QFont font = p.font();
    // Three or more bytes get the smaller font: "BDK" is drawn at 9 pixels, "Sp" at 11. The tests
    // run from left to right and stop at the terminator, so nothing past a short glyph is read.
    font.setPixelSize(glyph[0] != '\0' && glyph[1] != '\0' && glyph[2] != '\0' ? 9 : 11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromUtf8(glyph));
    return QIcon(pixmap);
}

QColor tile_of(int id) {
    if (id >= 2628 && id <= 2633) return QColor(190, 215, 240);  // view directions
    if (id == 1024 || id == 1025 || id == 1026 || id == 1629) return QColor(200, 230, 200);
    if (id == 1634 || id == 1627) return QColor(240, 220, 170);  // undo
    if (id == 1549) return QColor(240, 190, 180);
    return QColor(225, 225, 225);
}

void repaint_view() {
    if (view_window()) view_window()->requestUpdate();
}

// Changes the camera and lets an open display dialog follow; the repaint is left to the end of
// ToolBar::run.
void set_view_angle(double degrees) {
    g_camera.view_angle = degrees;
    if (g_view_dlg) g_view_dlg->on_refresh();
}

}  // namespace

void toolbar_set_undo_hooks(UndoHooks hooks) {
    g_undo = std::move(hooks);
}

int toolbar_undo_levels() {
    return g_undo.levels ? g_undo.levels() : 0;
}

ToolBar::ToolBar(QWidget* parent) : QWidget(parent) {
    setObjectName("dlg_toolbar");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(1);
    for (const ToolControl& c : kToolControls) {
        if (c.gap_before) row->addSpacing(8);
        if (c.id == 2717) {
            combo_ = new QComboBox(this);
            combo_->setObjectName("ctl_2717");
            combo_->setFixedWidth(48);
            // A combo that loses its last row reports index -1, which is no choice of the user and
            // must not reach the ring.
            connect(combo_, &QComboBox::currentIndexChanged, this, [](int index) {
                if (g_undo.select && index >= 0) g_undo.select(index);
            });
            row->addWidget(combo_);
            continue;
        }
        auto* b = new QToolButton(this);
        b->setObjectName(QString("ctl_%1").arg(c.id));
        b->setFixedSize(kButtonW, kButtonH);
        b->setIcon(make_icon(c.glyph, tile_of(c.id)));
        b->setIconSize(QSize(kButtonW - 4, kButtonH - 5));
        if (c.tip > 0) {
            const QString tip = QString::fromStdString(frame_translate(frame_string(c.tip)));
            b->setToolTip(tip);
            b->setStatusTip(tip);
        }
        connect(b, &QToolButton::clicked, this, [this, id = c.id] { run(id); });
        // 1549 and 1714 follow each other and one of them is always hidden, so they share
        // one place in the row.
        row->addWidget(b);
    }
    // Takes up the spare width, so the controls stay together at the left.
    row->addStretch();
    setFixedHeight(kButtonH + 2);
    refresh_undo_list();
}

// Gives nullptr for an unknown id and also for 2717, whose widget is a combo and no button.
QAbstractButton* ToolBar::button(int id) const {
    return findChild<QAbstractButton*>(QString("ctl_%1").arg(id));
}

void ToolBar::apply(const MenuState& state, bool (*available)(int command)) {
    for (const ToolControl& c : kToolControls) {
        QWidget* w = findChild<QWidget*>(QString("ctl_%1").arg(c.id));
        if (!w) continue;
        const ControlState* rule = state.control(c.id);
        // A control without a rule is visible and, as far as the state goes, enabled.
        w->setVisible(!rule || rule->visible);
        // Both sides must agree: 1630 stays grey when its rule allows it but `available` rejects
        // 40048. Controls that send no command, and calls without an `available` function, depend
        // on the rule alone.
        w->setEnabled((!rule || rule->enabled) &&
                      (c.command == 0 || !available || available(c.command)));
    }
    refresh_undo_list();
}

void ToolBar::refresh_undo_list() {
    if (!combo_) return;
    // Clearing and refilling emit currentIndexChanged; the first row added already makes row 0
    // current. Unblocked, that would call g_undo.select(0) and overwrite the ring's selection
    // before it is read below.
    const bool blocked = combo_->blockSignals(true);
    combo_->clear();
    if (g_undo.list)
        for (const std::string& item : g_undo.list()) combo_->addItem(QString::fromStdString(item));
    if (g_undo.selected && combo_->count() > 0) combo_->setCurrentIndex(g_undo.selected());
    // Puts back the earlier blocking state instead of switching signals on, in case a caller had
    // blocked them itself.
    combo_->blockSignals(blocked);
}

int ToolBar::run(int id) {
    g_view_moving = 0;
    switch (id) {
        case 1634:
            if (g_undo.undo) g_undo.undo(0);
            refresh_undo_list();
            return 1;
        case 1627:
            // The display is closed before the restore and the work dialog rereads after it; in
            // the other order the dialog would take up the values from before the undo step.
            close_display();
            if (g_undo.undo) g_undo.undo(1);
            if (g_work_dlg) g_work_dlg->on_reread();
            refresh_undo_list();
            return 1;
        case 1024:
            view_fit();
            break;
        case 1025:
            set_view_angle(0.01);
            break;
        case 1026:
            set_view_angle(30);
            break;
        case 2628:
            view_set_angles(90, -90, 0);
            break;
        case 2629:
            view_set_angles(-90, 90, 180);
            break;
        case 2630:
            view_set_angles(90, 0, 0);
            break;
        case 2631:
            view_set_angles(-90, 0, 180);
            break;
        case 2632:
            view_set_angles(0, 0, 0);
            break;
        case 2633:
            view_set_angles(180, 0, 0);
            break;
        default:
            // Entries with command 0, such as 2717, are passed over and, like unknown ids, end
            // with a repaint and 0.
            for (const ToolControl& c : kToolControls)
                if (c.id == id && c.command > 0) {
                    app_command(c.command);
                    return 1;
                }
            break;
    }
    // Reached only by the cases that break; commands and undo steps have returned before.
    repaint_view();
    return 0;
}

}  // namespace rumo
