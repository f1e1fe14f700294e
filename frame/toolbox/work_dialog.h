// The modeless dialogs of the frame and their slots. At most one work dialog (object dialog,
// toolbox, calculation dialog or a hand-over dialog) is open: before another opens, the open one
// is cancelled, which closes and destroys it and empties the slot. Each dialog places itself at
// its slot of g_win_placement when shown and stores its position there when it moves.
#pragma once

#include <QDialog>
#include <QFont>
#include <QList>
#include <QPointer>
#include <functional>

#include "view/scene/pick.h"

namespace rumo {

class WaitingCall;

class ModelessDialog : public QDialog, public ViewClient {
    Q_OBJECT
  public:
    // `placement_x` is the g_win_placement index of the dialog's x (y follows).
    ModelessDialog(QWidget* parent, int placement_x);

    // The cancel request of the frame: the dialog's own closing work (reject), then it hides and
    // is deleted later (once no call of its own waits, see WaitingCall). The slot pointing to it
    // is empty at once.
    void cancel();

    // True while a call of the dialog's own waits in a local event loop (WaitingCall).
    bool waiting() const { return !calls_.isEmpty(); }

    // Messages of the view and the tool bar (ViewClient); every one does nothing here.
    void on_pick(int /*number*/, int /*kind*/, int /*modifier*/) override {}
    void on_refresh() override {}
    void on_group_changed(int /*code*/) override {}
    void on_reread() override {}

  protected:
    // Closing while a call of the dialog's own waits ends what the calls wait for and holds the
    // deletion until the last of them has returned.
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    friend class WaitingCall;
    void hold_deletion();

    int placement_x_;
    bool placed_ = false;
    bool closed_ = false;
    QList<WaitingCall*> calls_;
};

// A call of a modeless dialog's own (a page's) that waits in a local event loop for a dialog it
// opened, while the main window stays usable and its commands may close the dialog. Made on the
// call's stack before the wait: the dialog is then not deleted under the call. Its closing (a
// cancel, the close button) runs its closing work as always, ends the awaited dialog through
// `end` and hides it; the deletion follows once the last such call has returned. After the wait
// the call asks closed() and, when the dialog has closed, touches nothing of it any more.
// Outside a modeless dialog it does nothing.
class WaitingCall {
  public:
    WaitingCall(QWidget* inside, std::function<void()> end);
    ~WaitingCall();
    WaitingCall(const WaitingCall&) = delete;
    WaitingCall& operator=(const WaitingCall&) = delete;

    bool closed() const;

  private:
    friend class ModelessDialog;
    QPointer<ModelessDialog> dialog_;
    bool in_dialog_ = false;
    std::function<void()> end_;
};

extern QPointer<ModelessDialog> g_work_dlg;  // the one work dialog
extern QPointer<ModelessDialog> g_view_dlg;  // display parameters
extern QPointer<ModelessDialog> g_test_dlg;  // test settings

// Cancels the dialog in `slot` when one is open.
void close_dialog(QPointer<ModelessDialog>& slot);
// close_dialog(g_work_dlg) and close_dialog(g_view_dlg).
void close_work();
void close_display();

// Puts `dialog` into `slot` after cancelling the one there, and shows it.
void open_dialog(QPointer<ModelessDialog>& slot, ModelessDialog* dialog);

// Hides every visible window owned by `owner` (the main window's dialogs) for a modal step and
// shows them again when it ends.
class HiddenPopups {
  public:
    explicit HiddenPopups(QWidget* owner);
    ~HiddenPopups();
    HiddenPopups(const HiddenPopups&) = delete;
    HiddenPopups& operator=(const HiddenPopups&) = delete;

  private:
    QList<QPointer<QWidget>> hidden_;
};

// The two fonts of the dialogs: bold headings (14 pixels, weight 700, sans serif) and Greek
// letters ("Symbol", 14 pixels).
const QFont& frame_font_bold();
const QFont& frame_font_symbol();

}  // namespace rumo
