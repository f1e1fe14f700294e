// Undo and redo of view actions: two stacks of at most ten steps. While an action runs (between
// BeginAction and EndAction) every view that is changed, deleted or added is saved once, before
// its first change, into the action's step; undo puts the saved views back and keeps the
// replaced ones as the redo step, and the other way round.
#pragma once

#include <string>
#include <vector>

namespace rumo {

class CDrawing;
class CDrawingView;

enum UndoActionType : int {
    UNDO_CHANGE = 0,  // "Ansicht/Ändern"
    UNDO_DELETE = 1,  // "Ansicht/Löschen"
    UNDO_NEW = 2,     // "Ansicht/Neu"
};

constexpr int UNDO_MAX_STEPS = 10;

class CUndoStack {
  public:
    CUndoStack();
    ~CUndoStack();

    void Reset();
    // Opens a new step above `top`; an eleventh step drops the oldest.
    void Push(int& top);
    int GetCount(int step) const { return step < 0 ? 0 : count[step]; }
    // The saved view k of `step`.
    const CDrawingView& Saved(int step, int k) const;
    void Append(int step, const CDrawingView& view);

    int type[UNDO_MAX_STEPS] = {};
    int viewCount[UNDO_MAX_STEPS] = {};
    int first[UNDO_MAX_STEPS] = {};  // 1-based position in `saved`; first[0] is 1
    int count[UNDO_MAX_STEPS] = {};
    // The saved views of all steps back to back, step 0 first; a saved view's undoLevel holds
    // the index it had in the drawing.
    std::vector<CDrawingView> saved;
};

class CUndoManager {
  public:
    CUndoManager();
    ~CUndoManager();
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    void Reset(CDrawing* drawing_);
    void BeginAction(int type);
    // Saves view `index` into the running action's step; returns the step level, or -1 when
    // no action runs.
    int SaveView(int index);
    void EndAction();
    // 0 undo, 1 redo; 0 when that stack is empty.
    int Step(int redo);
    int GetActionType(int redo) const;
    int Top(int redo) const { return redo ? redoTop : undoTop; }
    const CUndoStack& Stack(int redo) const { return redo ? redoStack : undoStack; }

    int undoTop = -1;
    int redoTop = -1;
    CDrawing* drawing = nullptr;  // not owned
    bool recording = false;
    bool stepOpen = false;
    CUndoStack undoStack;
    CUndoStack redoStack;
    int actionType = 0;
    int actionViewCount = 0;
};

// The name of an action type (strings 3300-3302), empty for any other type.
std::string UndoActionName(int type);
// The tool tip of the undo (0) or redo (1) button, "%d. zurücknehmen: %s" or
// "%d. wiederherstellen: %s"; empty when that stack is empty or undo is disabled.
std::string UndoToolTip(const CDrawing& drawing, int redo);

}  // namespace rumo
