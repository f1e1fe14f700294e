// rumoze's main frame: menu 128 with its accelerators, the standard tool bar (128), the view bar
// (302) and the option bar, the status bar, and two splitters holding the three panes of one
// document. It runs every command's update rule after each command and on a short idle timer,
// keeps the undo and redo tool tips current, relays keys to the first pane, and on closing asks
// whether changes are saved and stores the bar state, the placement and the screen colours.
// Ids are the object names of actions, bars and panes.
#pragma once

#include <QMainWindow>

#include <map>
#include <span>
#include <string>

#include "apps/rumoze/panes.h"

class QAction;
class QKeyEvent;
class QLabel;
class QSplitter;
class QTimer;
class QToolBar;

namespace rumo {

class CDwoDoc;
class CDrawing;
class CEditArea;

// The question whether changes are saved, with "Ja", "Nein" and "Abbrechen" (SaveAnswer).
int AskSaveChangesBox(QWidget* parent, const std::string& text);

class CMainFrame final : public QMainWindow {
    Q_OBJECT
  public:
    CMainFrame(CDwoDoc& doc, PaneFactory factory);
    ~CMainFrame() override;

    // Client area, bars, bar state and colours; false when a pane or bar cannot be made.
    bool Create();

    QAction* Action(int id) const;
    QToolBar* StandardBar() const { return standardBar_; }
    QToolBar* ViewBar() const { return viewBar_; }
    QToolBar* OptionBar() const { return panes_.optionBar; }
    QLabel* StatusPane(int index) const;
    const FramePanes& Panes() const { return panes_; }
    CDwoDoc& Doc() { return doc_; }
    const PaneFactory& Factory() const { return factory_; }
    CEditArea* Area() const;
    CDrawing* Drawing() const;

    // Runs command `id` as the menu, a button or an accelerator does; then the update rules.
    void OnCommand(int id);
    // Every command's enabled and checked state and the undo and redo tool tips.
    void UpdateCommandUi();
    // The first pane becomes the active one (the commands of the view modes act on it).
    void ActivateFirstPane();

    void LoadScreenColours();
    void SaveScreenColours();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool CreateClient();
    bool CreateBars();
    void BuildMenu();
    QToolBar* MakeBar(int id, std::span<const int> buttons);
    // The command of the accelerator a key is, 0 for none.
    int AcceleratorOf(const QKeyEvent& key) const;
    // The first status pane's text when no prompt is shown.
    QString IdlePrompt() const;

    CDwoDoc& doc_;
    PaneFactory factory_;
    FramePanes panes_;
    std::map<int, QAction*> actions_;
    QToolBar* standardBar_ = nullptr;
    QToolBar* viewBar_ = nullptr;
    QLabel* panePrompt_ = nullptr;
    QLabel* paneSecond_ = nullptr;
    QSplitter* outer_ = nullptr;
    QSplitter* inner_ = nullptr;
    QTimer* idle_ = nullptr;
    bool placingView_ = false;
    bool readOnly_ = false;  // the position is open read-only: what writes is greyed
    int paneWidth_ = 0;
    int paneHeight_ = 0;
};

}  // namespace rumo
