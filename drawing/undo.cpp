/*
 * Keeps up to ten earlier actions as copies of the views they touched and moves them between an
 * undo and a redo stack. BeginAction notes the action type and view count, SaveView opens the step
 * when the first view is really saved, and EndAction closes it. Step takes the top step of one
 * stack, builds its counterpart on the other and applies the copies to the drawing. Each stack
 * stores its views in one flat vector divided by first and count, so only the topmost step can
 * grow, and lowering a top index discards a step without freeing its views yet.
 */
#include "drawing/undo.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "drawing/draw_messages.h"
#include "drawing/drawing_model.h"

namespace rumo {

CUndoStack::CUndoStack() {
    Reset();
}
// Defined here because the header only forward-declares CDrawingView, and the vector needs the
// complete type to destroy its elements.
CUndoStack::~CUndoStack() = default;

void CUndoStack::Reset() {
    for (int i = 0; i < UNDO_MAX_STEPS; ++i) {
        type[i] = 0;
        viewCount[i] = 0;
        first[i] = 1;
        count[i] = 0;
    }
    saved.clear();
}

void CUndoStack::Push(int& top) {
    ++top;
    // With all ten steps in use the oldest goes: its count[0] views leave the front of the vector,
    // the arrays move down one place, and first is rebuilt from the counts. If the counts began 2,
    // 3, 1, they now begin 3, 1 and first begins 1, 4, 5.
    if (top >= UNDO_MAX_STEPS) {
        saved.erase(saved.begin(), saved.begin() + count[0]);
        for (int i = 1; i < UNDO_MAX_STEPS; ++i) {
            type[i - 1] = type[i];
            viewCount[i - 1] = viewCount[i];
            count[i - 1] = count[i];
        }
        first[0] = 1;
        for (int i = 1; i < UNDO_MAX_STEPS; ++i) first[i] = first[i - 1] + count[i - 1];
        top = UNDO_MAX_STEPS - 1;
    } else if (top > 0) {
        first[top] = first[top - 1] + count[top - 1];
    } else {
        first[0] = 1;
    }
    count[top] = 0;
    // Views of steps that were dropped from above this one are freed now.
    saved.resize(static_cast<size_t>(first[top] - 1));
}

const CDrawingView& CUndoStack::Saved(int step, int k) const {
    return saved[static_cast<size_t>(first[step] - 1 + k)];
}

// Pushes at the back of the shared vector, so step must be the one opened by the last Push;
// otherwise first and count no longer match the stored views.
void CUndoStack::Append(int step, const CDrawingView& view) {
    saved.push_back(view);
    ++count[step];
}

CUndoManager::CUndoManager() = default;
CUndoManager::~CUndoManager() = default;

void CUndoManager::Reset(CDrawing* drawing_) {
    recording = false;
    stepOpen = false;
    undoTop = -1;
    redoTop = -1;
    undoStack.Reset();
    redoStack.Reset();
    drawing = drawing_;
}

void CUndoManager::BeginAction(int type) {
    recording = true;
    stepOpen = false;
    actionType = type;
    actionViewCount = drawing ? drawing->GetViewCount() : 0;
}

int CUndoManager::SaveView(int index) {
    if (!recording || drawing == nullptr || index < 0 || index >= drawing->GetViewCount())
        return -1;
    CDrawingView& live = drawing->views[index];
    if (live.undoLevel != -1) return live.undoLevel;
    if (!stepOpen) {
        undoStack.Push(undoTop);
        undoStack.viewCount[undoTop] = actionViewCount;
        undoStack.type[undoTop] = actionType;
        // The new step makes the redo steps obsolete. As this waits for the first saved view, an
        // action that saves none leaves them available.
        redoTop = -1;
        stepOpen = true;
    }
    undoStack.Append(undoTop, live);
    undoStack.saved.back().undoLevel = index;
    return undoTop;
}

void CUndoManager::EndAction() {
    recording = false;
    if (stepOpen && drawing != nullptr) {
        for (int k = 0; k < undoStack.GetCount(undoTop); ++k) {
            const int index = undoStack.Saved(undoTop, k).undoLevel;
            if (index >= 0 && index < drawing->GetViewCount()) drawing->views[index].undoLevel = -1;
        }
    }
    stepOpen = false;
}

int CUndoManager::GetActionType(int redo) const {
    const int top = Top(redo);
    return top < 0 ? -1 : Stack(redo).type[top];
}

int CUndoManager::Step(int redo) {
    CUndoStack& source = redo ? redoStack : undoStack;
    CUndoStack& target = redo ? undoStack : redoStack;
    int& sourceTop = redo ? redoTop : undoTop;
    int& targetTop = redo ? undoTop : redoTop;
    if (sourceTop < 0 || drawing == nullptr) return 0;

    const int s = sourceTop;
    const int type = source.type[s];
    const int n = source.GetCount(s);
    const int wantCount = source.viewCount[s];
    std::vector<CDrawingView>& views = drawing->views;

    target.Push(targetTop);
    const int t = targetTop;
    target.viewCount[t] = drawing->GetViewCount();
    target.type[t] = type;

    // A restored copy still carries its index in undoLevel. Without the reset to -1, SaveView
    // would return that number at once and store nothing for the view.
    const auto put_back = [this](CDrawingView& v) {
        v.drawing = drawing;
        v.undoLevel = -1;
        v.ClearMarks();
        v.Recalc();
    };

    // The saved views go to the target in the step's order, so that the target step is undone
    // by the same rules.
    for (int k = 0; k < n; ++k) {
        const CDrawingView& saved = source.Saved(s, k);
        const int d = saved.undoLevel;
        // For a change the target receives the view as it stands now, so this loop must finish
        // before the next one overwrites it. For the other types the saved copy itself is handed
        // on.
        if (type == UNDO_CHANGE && d >= 0 && d < drawing->GetViewCount()) {
            target.Append(t, views[d]);
            target.saved.back().undoLevel = d;
        } else {
            target.Append(t, saved);
        }
    }

    // Every saved view carries the index it had when it was changed, deleted or added, one
    // after another. Undo therefore walks the step backwards and redo forwards; for several
    // deletions in increasing order this puts view k back at its saved index + k.
    const bool remove = (type == UNDO_NEW) != (redo != 0);
    // Example of a deletion step: from A B C D E, B is deleted at index 1 and then D at index 2.
    // Undo inserts D at 2 (A C D E), then B at 1, which restores the order. Inserting B first
    // would end in A B D C E.
    for (int i = 0; i < n; ++i) {
        const int k = redo ? i : n - 1 - i;
        const CDrawingView& saved = source.Saved(s, k);
        const int d = saved.undoLevel;
        if (type == UNDO_CHANGE) {
            if (d < 0 || d >= drawing->GetViewCount()) continue;
            views[d] = saved;
            put_back(views[d]);
        } else if (remove) {
            if (d >= 0 && d < drawing->GetViewCount()) views.erase(views.begin() + d);
        } else {
            // An index equal to the view count is valid and appends, which brings back a deleted
            // last view.
            const int at = std::clamp(d, 0, drawing->GetViewCount());
            views.insert(views.begin() + at, saved);
            put_back(views[at]);
        }
    }
    assert(drawing->GetViewCount() == wantCount);
    (void)wantCount;

    --sourceTop;
    return 1;
}

std::string UndoActionName(int type) {
    if (type < UNDO_CHANGE || type > UNDO_NEW) return {};
    return DrawString(STR_UNDO_CHANGE + type);
}

std::string UndoToolTip(const CDrawing& drawing, int redo) {
    const int level = drawing.GetUndoLevel(redo);
    if (level < 0) return {};
    const std::string name = UndoActionName(drawing.GetUndoActionType(redo));
    char text[128];
    // The level is the zero-based top index, so with three steps stored the tip starts with 3.
    std::snprintf(text, sizeof text, redo ? "%d. wiederherstellen: %s" : "%d. zurücknehmen: %s",
                  level + 1, name.c_str());
    return text;
}

}  // namespace rumo
