// Slots and placement of the modeless dialogs.
#include "frame/toolbox/work_dialog.h"

#include <QApplication>
#include <QMoveEvent>
#include <QShowEvent>
#include <utility>

#include "frame/app_settings.h"
#include "frame/toolbox/dialog_toolbox.h"

namespace rumo {

QPointer<ModelessDialog> g_work_dlg;
QPointer<ModelessDialog> g_view_dlg;
QPointer<ModelessDialog> g_test_dlg;

ModelessDialog::ModelessDialog(QWidget* parent, int placement_x)
    : QDialog(parent), placement_x_(placement_x) {
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
}

void ModelessDialog::cancel() {
    for (QPointer<ModelessDialog>* slot : {&g_work_dlg, &g_view_dlg, &g_test_dlg})
        if (*slot == this) *slot = nullptr;
    reject();
    hide();
    if (waiting())
        hold_deletion();
    else
        deleteLater();
}

void ModelessDialog::done(int result) {
    if (waiting()) hold_deletion();
    QDialog::done(result);
}

void ModelessDialog::hold_deletion() {
    closed_ = true;
    // The closing would delete the dialog on the next return to an event loop, which may be the
    // one a call waits in.
    setAttribute(Qt::WA_DeleteOnClose, false);
    for (WaitingCall* call : QList<WaitingCall*>(calls_))
        if (std::function<void()> end = std::exchange(call->end_, nullptr)) end();
}

WaitingCall::WaitingCall(QWidget* inside, std::function<void()> end) : end_(std::move(end)) {
    for (QWidget* w = inside; w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<ModelessDialog*>(w)) {
            dialog_ = dialog;
            in_dialog_ = true;
            dialog->calls_.append(this);
            return;
        }
}

WaitingCall::~WaitingCall() {
    if (!dialog_) return;
    dialog_->calls_.removeOne(this);
    // Deferred once more: the rest of the call that made this returns before the deletion.
    if (!dialog_->waiting() && dialog_->closed_) dialog_->deleteLater();
}

bool WaitingCall::closed() const {
    return in_dialog_ && (!dialog_ || dialog_->closed_);
}

void ModelessDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!placed_ && placement_x_ >= 0 && placement_x_ + 1 < WP_COUNT) {
        placed_ = true;
        tool_keep_position(this, g_win_placement[placement_x_], g_win_placement[placement_x_ + 1],
                           1);
    }
}

void ModelessDialog::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (placed_ && isVisible() && placement_x_ >= 0 && placement_x_ + 1 < WP_COUNT)
        tool_keep_position(this, g_win_placement[placement_x_], g_win_placement[placement_x_ + 1],
                           0);
}

void close_dialog(QPointer<ModelessDialog>& slot) {
    if (ModelessDialog* d = slot) d->cancel();
    slot = nullptr;
}

void close_work() {
    close_dialog(g_work_dlg);
}
void close_display() {
    close_dialog(g_view_dlg);
}

void open_dialog(QPointer<ModelessDialog>& slot, ModelessDialog* dialog) {
    close_dialog(slot);
    slot = dialog;
    if (dialog) dialog->show();
}

HiddenPopups::HiddenPopups(QWidget* owner) {
    if (!owner) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != owner && w->isVisible() && w->parentWidget() == owner) {
            hidden_.append(w);
            w->hide();
        }
    }
}

HiddenPopups::~HiddenPopups() {
    for (const QPointer<QWidget>& w : hidden_)
        if (w) w->show();
}

const QFont& frame_font_bold() {
    static const QFont font = [] {
        QFont f;
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(14);
        f.setWeight(QFont::Bold);
        return f;
    }();
    return font;
}

const QFont& frame_font_symbol() {
    static const QFont font = [] {
        QFont f("Symbol");
        f.setPixelSize(14);
        return f;
    }();
    return font;
}

}  // namespace rumo
