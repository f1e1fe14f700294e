// The main frame.
#include "apps/rumoze/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

#include "apps/rumoze/commands.h"
#include "apps/rumoze/frame_commands.h"
#include "drawing/draw_messages.h"
#include "drawing/draw_paths.h"
#include "drawing/drawing_access.h"
#include "drawing/drawing_file.h"
#include "drawing/drawing_model.h"
#include "drawing/dwo_doc.h"
#include "drawing/ui/command_icons.h"
#include "drawing/ui/edit_area.h"
#include "drawing/ui/view_dialog.h"
#include "drawing/window_placement.h"

namespace rumo {

namespace {

// Builds the main window around panes that a factory makes, and keeps every command's state in
// step with the first pane's drawing. Create must follow the constructor: it makes the splitters
// and panes, then one action per command, then the bars and the menu that share those actions. A
// triggered action ends in OnCommand, which runs the command and then UpdateCommandUi; a timer
// repeats that update five times a second. An application-wide event filter takes accelerators and
// status tips before other widgets do. Closing may ask about saving, and only an agreed close
// writes the window settings.
constexpr int kIdleUpdateMs = 200;
const char* const kSettings = "Settings";

QString ui_text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace

// Any way out of the box other than the yes or no button counts as cancel, Escape included, so a
// dismissed question never loses changes.
int AskSaveChangesBox(QWidget* parent, const std::string& text) {
    QMessageBox box(parent);
    box.setObjectName("2051");
    box.setWindowTitle(ui_text(FrameString(STR_APP_NAME)));
    box.setText(ui_text(text));
    box.setIcon(QMessageBox::Question);
    QPushButton* yes = box.addButton("&Ja", QMessageBox::YesRole);
    QPushButton* no = box.addButton("&Nein", QMessageBox::NoRole);
    QPushButton* cancel = box.addButton("Abbrechen", QMessageBox::RejectRole);
    yes->setObjectName("yes");
    no->setObjectName("no");
    cancel->setObjectName("cancel");
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    // The buttons are custom ones, so exec's return value does not identify the choice;
    // clickedButton does.
    box.exec();
    if (box.clickedButton() == yes) return SAVE_YES;
    if (box.clickedButton() == no) return SAVE_NO;
    return SAVE_CANCEL;
}

CMainFrame::CMainFrame(CDwoDoc& doc, PaneFactory factory)
    : doc_(doc), factory_(std::move(factory)) {
    setObjectName("main_frame");
    setWindowTitle(ui_text(FrameString(STR_APP_NAME)));
}

// The panes are child widgets and go later, in the base class destructor. The document's pointer
// is cleared first so that it never points into a destroyed pane, and the filter is removed while
// this object is still complete.
CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    doc_.firstPaneDrawing = nullptr;
}

bool CMainFrame::Create() {
    // The bars are attempted only once the client area exists. BuildMenu comes after both because
    // it looks up the actions that CreateBars makes.
    if (!CreateClient() || !CreateBars()) return false;
    BuildMenu();
    // Decided when the position was opened; asked once rather than at every idle update.
    readOnly_ = DrawingReadOnly();
    // The document gets the drawing's address before initialUpdate fills that drawing.
    doc_.firstPaneDrawing = Drawing();
    if (factory_.initialUpdate) factory_.initialUpdate(panes_);
    LoadScreenColours();
    // Installed only after everything above has succeeded, so the filter does not see events for a
    // half-built frame.
    qApp->installEventFilter(this);
    idle_ = new QTimer(this);
    connect(idle_, &QTimer::timeout, this, &CMainFrame::UpdateCommandUi);
    idle_->start(kIdleUpdateMs);
    UpdateCommandUi();
    return true;
}

bool CMainFrame::CreateClient() {
    WindowPlacement placement;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a 1024 by 768 area stands in, so the placement still has limits to
    // work with.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (LoadWindowPlacement(placement, PLACEMENT_MAIN, paneWidth_, paneHeight_, avail.width(),
                            avail.height()))
        ApplyPlacement(this, placement);

    // Checked before any splitter is made; calling an empty std::function would throw.
    if (!factory_.view1 || !factory_.view2 || !factory_.view3) return false;
    outer_ = new QSplitter(Qt::Horizontal, this);
    outer_->setObjectName("outer_splitter");
    outer_->setChildrenCollapsible(false);
    panes_.view1 = factory_.view1(doc_, outer_);
    if (!panes_.view1) return false;
    outer_->addWidget(panes_.view1);
    inner_ = new QSplitter(Qt::Vertical, outer_);
    inner_->setObjectName("inner_splitter");
    inner_->setChildrenCollapsible(false);
    inner_->setFrameShape(QFrame::StyledPanel);
    outer_->addWidget(inner_);
    panes_.view2 = factory_.view2(doc_, inner_);
    panes_.view3 = factory_.view3(doc_, inner_);
    if (!panes_.view2 || !panes_.view3) return false;
    inner_->addWidget(panes_.view2);
    inner_->addWidget(panes_.view3);
    setCentralWidget(outer_);
    // Like the panes of a static splitter, the left and the top right pane keep their sizes when
    // the window changes; the last pane of each splitter takes the difference.
    outer_->setStretchFactor(0, 0);
    outer_->setStretchFactor(1, 1);
    inner_->setStretchFactor(0, 0);
    inner_->setStretchFactor(1, 1);
    // At least 100 pixels are reckoned for the second pane. With a window 800 wide and a first
    // pane of 300 the sizes are 300 and 500; with a first pane of 900 the width counts as 1000 and
    // they are 900 and 100. QSplitter then scales the pair to the room it really has.
    const int width = std::max(geometry().width(), paneWidth_ + 100);
    const int height = std::max(geometry().height(), paneHeight_ + 100);
    outer_->setSizes({paneWidth_, std::max(1, width - paneWidth_)});
    inner_->setSizes({paneHeight_, std::max(1, height - paneHeight_)});
    ActivateFirstPane();
    return true;
}

void CMainFrame::ActivateFirstPane() {
    if (panes_.view1) panes_.view1->setFocus(Qt::OtherFocusReason);
}

// Takes its actions from actions_, so they must exist already. A 0 in the list becomes a
// separator.
QToolBar* CMainFrame::MakeBar(int id, std::span<const int> buttons) {
    auto* bar = new QToolBar(this);
    // saveState and restoreState match bars by object name, so changing an id loses that bar's
    // stored position.
    bar->setObjectName(QString::number(id));
    bar->setIconSize(QSize(16, 16));
    for (const int command : buttons) {
        if (command == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = Action(command);
        bar->addAction(action);
        if (QWidget* button = bar->widgetForAction(action))
            button->setObjectName(QString::number(command));
    }
    return bar;
}

bool CMainFrame::CreateBars() {
    // Every command's action exists before the bars and the menu take it.
    const auto make_action = [this](int id, const char* menuText) {
        // The reference writes the new action straight into the map. An id met again returns
        // early, so the first caller's text stays; the menu therefore goes first, as the bars pass
        // no text.
        QAction*& action = actions_[id];
        if (action != nullptr) return;
        action = new QAction(menuText ? QString::fromUtf8(menuText) : QString(), this);
        action->setObjectName(QString::number(id));
        action->setData(id);
        action->setIcon(CommandIcon(id));
        action->setStatusTip(ui_text(FramePrompt(id)));
        // No drawing is at hand yet; UpdateCommandUi later replaces the undo and redo tips with
        // ones that name the step.
        action->setToolTip(ui_text(FrameToolTip(id, nullptr)));
        action->setCheckable(IsCheckButton(id) || id == ID_VIEW_BAR || id == ID_OPTION_BAR ||
                             id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    for (const FrameMenuEntry& e : kFrameMenu)
        if (e.kind == 'I') make_action(e.id, e.text);
    for (const int id : kStandardBarButtons)
        if (id != 0) make_action(id, nullptr);
    for (const int id : kViewBarButtons)
        if (id != 0) make_action(id, nullptr);
    // Each accelerator's id must already have an action from the menu or a bar, since operator[]
    // would otherwise yield a null pointer here.
    for (const FrameAccelerator& a : kFrameAccelerators)
        actions_[a.id]->setShortcut(QKeySequence(QString::fromLatin1(a.keys)));
    // Help for the whole frame (the framework's F1).
    make_action(ID_HELP, nullptr);
    actions_[ID_HELP]->setShortcut(QKeySequence(Qt::Key_F1));
    // A shortcut works only while its action belongs to a widget, so help is attached to the frame
    // itself and needs no menu item or button.
    addAction(actions_[ID_HELP]);

    standardBar_ = MakeBar(ID_VIEW_TOOLBAR, kStandardBarButtons);
    standardBar_->setWindowTitle(ui_text(FrameString(STR_BAR_STANDARD)));
    viewBar_ = MakeBar(ID_VIEW_BAR, kViewBarButtons);
    viewBar_->setWindowTitle(ui_text(FrameString(STR_BAR_VIEWS)));

    auto* status = new QStatusBar(this);
    status->setObjectName(QString::number(ID_VIEW_STATUS_BAR));
    panePrompt_ = new QLabel(ui_text(FrameString(STR_IDLE_PROMPT)), status);
    panePrompt_->setObjectName("pane0");
    paneSecond_ = new QLabel(status);
    paneSecond_->setObjectName("pane1");
    paneSecond_->setMinimumWidth(60);
    // The stretch of 1 gives the prompt all the width that the second pane leaves.
    status->addWidget(panePrompt_, 1);
    status->addPermanentWidget(paneSecond_);
    setStatusBar(status);

    // The option bar is required: a missing factory function and a null result both make Create
    // fail.
    panes_.optionBar = factory_.optionBar ? factory_.optionBar(doc_, this) : nullptr;
    if (!panes_.optionBar) return false;
    panes_.optionBar->setObjectName(QString::number(ID_OPTION_BAR));
    panes_.optionBar->setWindowTitle(ui_text(FrameString(STR_BAR_OPTIONS)));
    panes_.optionBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);

    addToolBar(Qt::TopToolBarArea, standardBar_);
    addToolBar(Qt::TopToolBarArea, panes_.optionBar);
    addToolBar(Qt::LeftToolBarArea, viewBar_);

    // Comes last because restoreState can only arrange bars that are already added and named.
    // Without a stored state the arrangement above stands.
    if (const auto state = GetProfileString(kSettings, "General"))
        restoreState(QByteArray::fromBase64(QByteArray::fromStdString(*state)));
    return true;
}

// Walks the table with a stack of open popups. Items and separators go to the innermost one, so
// each must stand between a 'P' and its 'E'; on an empty stack back() is undefined. Each popup is
// added to the menu bar itself, not to an enclosing popup.
void CMainFrame::BuildMenu() {
    std::vector<QMenu*> open;
    for (const FrameMenuEntry& e : kFrameMenu) {
        switch (e.kind) {
            case 'P':
                open.push_back(menuBar()->addMenu(QString::fromUtf8(e.text)));
                open.back()->setObjectName(QString::fromUtf8(e.text));
                break;
            case 'E':
                open.pop_back();
                break;
            case 'S':
                open.back()->addSeparator();
                break;
            default:
                // The menu shares the action with the bars, so one enabled or checked state serves
                // both.
                open.back()->addAction(actions_.at(e.id));
                break;
        }
    }
}

QAction* CMainFrame::Action(int id) const {
    // Uses find because operator[] would add a null entry for an unknown id, which the loop in
    // UpdateCommandUi would then dereference.
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QString CMainFrame::IdlePrompt() const {
    return ui_text(FrameString(placingView_ ? STR_PLACE_VIEW_PROMPT : STR_IDLE_PROMPT));
}

QLabel* CMainFrame::StatusPane(int index) const {
    return index == 0 ? panePrompt_ : index == 1 ? paneSecond_ : nullptr;
}

// Asked anew on each call instead of being stored, and null while the pane or the factory function
// is missing, so callers test the result.
CEditArea* CMainFrame::Area() const {
    return factory_.area && panes_.view1 ? factory_.area(panes_.view1) : nullptr;
}

CDrawing* CMainFrame::Drawing() const {
    return factory_.drawing && panes_.view1 ? factory_.drawing(panes_.view1) : nullptr;
}

void CMainFrame::OnCommand(int id) {
    RunFrameCommand(*this, id);
    // Updates at once, so buttons need not wait for the next timer tick to show the command's
    // effect.
    UpdateCommandUi();
}

void CMainFrame::UpdateCommandUi() {
    CEditArea* area = Area();
    const CDrawing* drawing = Drawing();
    FrameInputs in = FrameInputsOf(area ? &area->Logic() : nullptr, drawing);
    // isVisibleTo tells whether the bar would show if the frame did, so a hidden frame does not
    // make its bars count as switched off.
    in.viewBarShown = viewBar_ && viewBar_->isVisibleTo(this);
    in.optionBarShown = panes_.optionBar && panes_.optionBar->isVisibleTo(this);
    in.readOnly = readOnly_;
    for (const auto& [id, action] : actions_) {
        if (id == ID_VIEW_TOOLBAR) {
            action->setChecked(standardBar_->isVisibleTo(this));
            continue;
        }
        if (id == ID_VIEW_STATUS_BAR) {
            action->setChecked(statusBar()->isVisibleTo(this));
            continue;
        }
        const std::optional<CommandUi> ui = FrameCommandUi(id, in);
        // Commands without a rule keep the state they were created with.
        if (!ui) continue;
        // The inputs were collected before the loop, so a mode cleared here affects the other
        // commands' rules only at the next update.
        if (area) ApplyClearMode(*ui, area->Logic());
        // Without a drawing nothing acts on one.
        action->setEnabled(ui->enabled &&
                           (drawing != nullptr || id == ID_VIEW_BAR || id == ID_OPTION_BAR));
        // setChecked does not emit triggered, so matching the button to the state does not run the
        // command again.
        if (action->isCheckable()) action->setChecked(ui->checked);
    }
    // While a new view waits for its place, the status bar says so instead of the idle text.
    const bool placing = area && area->Logic().modes[AREA_MODE_NEW_VIEW] != 0;
    // The label is written only when the state changes; writing it at every tick would wipe out a
    // command prompt shown under the pointer.
    if (placing != placingView_) {
        placingView_ = placing;
        panePrompt_->setText(IdlePrompt());
    }
    actions_.at(ID_UNDO)->setToolTip(ui_text(FrameToolTip(ID_UNDO, drawing)));
    actions_.at(ID_REDO)->setToolTip(ui_text(FrameToolTip(ID_REDO, drawing)));
    if (factory_.updateUi) factory_.updateUi(panes_);
}

void CMainFrame::LoadScreenColours() {
    CEditArea* area = Area();
    const auto text = GetProfileString(kSettings, "ColSettings");
    if (!area || !text) return;
    // Reading stops at the first bad number: "1,2,x" replaces two colours and leaves the other
    // five as they were.
    ScanColSettings(*text, area->Logic().colours);
}

void CMainFrame::SaveScreenColours() {
    if (CEditArea* area = Area())
        WriteProfileString(kSettings, "ColSettings", FormatColSettings(area->Logic().colours));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    CDrawing* drawing = Drawing();
    // SAVE_NO is the starting value so that closing without a drawing, or with an unchanged
    // checksum, goes on without a question.
    int answer = SAVE_NO;
    if (drawing && drawing->Checksum() != g_drawingChecksum)
        answer = doc_.askSaveChanges(DrawString(MSG_SAVE_CHANGES, g_dwoPath.string()));
    if (answer == SAVE_CANCEL) {
        event->ignore();
        return;
    }
    // A failed save has said why; the window stays open and the question stays armed, so
    // nothing is lost by closing.
    if (answer == SAVE_YES && !SaveDrawingFile(g_dwoPath, drawing)) {
        event->ignore();
        return;
    }
    // Nothing is stored before this point, so a cancelled close leaves the settings untouched.
    WriteProfileString(kSettings, "General", saveState().toBase64().toStdString());
    // A minimized window keeps the placement and pane sizes stored earlier.
    if (!isMinimized()) {
        if (panes_.view1 && panes_.view2) {
            paneWidth_ = panes_.view1->width();
            paneHeight_ = panes_.view2->height();
        }
        WindowPlacement placement = PlacementOf(this);
        placement.flags = isMaximized() ? WindowPlacement::RESTORE_TO_MAXIMIZED : 0;
        SaveWindowPlacement(placement, PLACEMENT_MAIN, paneWidth_, paneHeight_);
    }
    SaveScreenColours();
    idle_->stop();
    event->accept();
}

// Compares the whole combination, modifiers included, so Ctrl+Shift+Z does not match an entry for
// Ctrl+Z.
int CMainFrame::AcceleratorOf(const QKeyEvent& key) const {
    const QKeySequence typed(key.keyCombination());
    for (const FrameAccelerator& a : kFrameAccelerators)
        if (QKeySequence(QString::fromLatin1(a.keys)) == typed) return a.id;
    return 0;
}

// Installed on the application, this sees the events of every object in the GUI thread. The window
// tests restrict it to this frame, so dialogs keep their own keys.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // The frame's accelerators come before the window that has the focus: Ctrl+Z in an edit
    // field of the option bar undoes a step of the drawing, not the field's typing. The field's
    // claim on the key is overruled, so the key arrives and is taken here, once.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const int id =
            widget->window() == this ? AcceleratorOf(*static_cast<QKeyEvent*>(event)) : 0;
        if (id != 0) {
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                // The enabled state may be as old as the last timer tick, so it is refreshed
                // before it decides whether the command runs.
                UpdateCommandUi();
                QAction* action = Action(id);
                if (action && action->isEnabled()) action->trigger();
            }
            // The key is consumed even when its command is disabled, so it does not fall through
            // to the focused field.
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && factory_.relayKey && panes_.view1) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys of the frame and its children, once (where they are first delivered) and before
        // their widget sees them; not consumed.
        const QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        // A key that a widget ignores is delivered again to its parent. Only the focus widget
        // passes this test, so the pane gets each key once.
        if (widget && widget == first && widget->window() == this)
            factory_.relayKey(panes_.view1, static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::StatusTip && watched == this) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // An empty tip means the pointer has left the command, which brings back the idle text.
        // Returning true keeps QMainWindow from showing the tip as a temporary message over the
        // label.
        panePrompt_->setText(tip.isEmpty() ? IdlePrompt() : tip);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace rumo
