// Where the main frame's panes and option bar come from. The frame makes its splitter panes and
// its option bar through these factories and reaches the first pane's editing area, drawing and
// commands only through them, so the frame does not depend on the pane classes themselves.
#pragma once

#include <functional>

class QKeyEvent;
class QToolBar;
class QWidget;

namespace rumo {

class CDrawing;
class CDwoDoc;
class CEditArea;

// The panes as the frame holds them (not owned: the splitters and the frame own them).
struct FramePanes {
    QWidget* view1 = nullptr;  // left: the drawing that is edited, saved and written out
    QWidget* view2 = nullptr;  // right top: the list of views
    QWidget* view3 = nullptr;  // right bottom: the overview of the structure
    QToolBar* optionBar = nullptr;
};

struct PaneFactory {
    // The three panes and the option bar, made with their parent; nullptr when one cannot be
    // made (the frame then is not created).
    std::function<QWidget*(CDwoDoc&doc, QWidget*parent)> view1, view2, view3;
    std::function<QToolBar*(CDwoDoc& doc, QWidget* parent)> optionBar;
    // The first update of the panes after a new document: the first pane reads the drawing file
    // or makes the default drawing, the list and the overview follow.
    std::function<void(const FramePanes& panes)> initialUpdate;
    // The first pane's editing area and drawing; nullptr while it has none.
    std::function<CEditArea*(QWidget* view1)> area;
    std::function<CDrawing*(QWidget* view1)> drawing;
    // The commands the first pane carries out itself: 3104, 3107, 3203-3205 and 32772.
    std::function<void(QWidget* view1, int command)> command;
    // After an undo or redo step: the first pane redrawn, the list refilled, the overview's marks.
    std::function<void(const FramePanes& panes)> refresh;
    // Every key pressed in the frame goes here first (Escape, Delete); the key then goes on.
    std::function<void(QWidget* view1, QKeyEvent* key)> relayKey;
    // Runs with the frame's update rules (after every command and on the idle timer): the option
    // bar brings its own controls up to date.
    std::function<void(const FramePanes& panes)> updateUi;
    // The options sheet changed the spacings: the option bar shows them.
    std::function<void(QToolBar* optionBar)> showSpacings;
};

}  // namespace rumo
