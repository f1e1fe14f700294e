// Undo and redo of view actions: ten steps each way, one save per view per action, the redo
// stack emptied by a new action, deletions and new views put back at their places with the view
// count restored, tool tips, and random action sequences undone and redone to where they began.
#include "drawing/undo.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drawing/drawing_model.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/support/recording_sinks.h"

namespace rumo {
namespace {

// The views as the drawing file would hold them: every field byte for byte.
std::string undo_views_bytes(const CDrawing& d) {
    ByteWriter w;
    w.put_i32(d.GetViewCount());
    for (const CDrawingView& v : d.views) v.Write(w);
    return w.bytes();
}

// Seven views at x = 0, 10, ... 60, so a view's x tells which one it is after deletions and
// insertions. Undo is switched on by the 1 passed to Init, and the views are added outside any
// action, so both stacks start empty.
class UndoTest : public ::testing::Test {
  protected:
    UndoTest() {
        test::fill_project(project, 8);
        drawing.Init(&project, 1);
        for (int i = 0; i < 7; ++i) drawing.AddView(test::sample_view(drawing, {i}, 10.0 * i));
    }

    // Changes a copy and hands it to SetView, which saves a view only if the new one differs;
    // shifting the stored view in place would leave no difference to save. A failed assertion here
    // leaves only this helper, not the calling test.
    void move(int index, double dx) {
        CDrawingView v = drawing.views[index];
        v.position.x += dx;
        ASSERT_EQ(drawing.SetView(index, v), 1);
    }
    void move_action(int index, double dx) {
        drawing.BeginUndoAction(UNDO_CHANGE);
        move(index, dx);
        drawing.EndUndoAction();
    }
    std::vector<double> xs() const {
        std::vector<double> out;
        for (const CDrawingView& v : drawing.views) out.push_back(v.position.x);
        return out;
    }

    test::DrawGlobalsGuard globals;
    test::RecordingMessages messages;
    CProject project;
    CDrawing drawing;
};

// A level is the index of the newest step, so 9 means ten steps and -1 an empty stack. The view
// moves from 0 to 11; ten undos bring it back to 1, because the step from 0 to 1 was dropped when
// the eleventh arrived.
TEST_F(UndoTest, ElevenChangesKeepTenSteps) {
    for (int i = 0; i < 11; ++i) move_action(0, 1);
    EXPECT_EQ(drawing.GetUndoLevel(0), 9);
    EXPECT_EQ(drawing.undo.Stack(0).saved.size(), 10u);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(drawing.UndoRedo(0), 1) << i;
    EXPECT_EQ(drawing.UndoRedo(0), 0);
    EXPECT_EQ(drawing.views[0].position.x, 1) << "the first change is lost";
    EXPECT_EQ(drawing.GetUndoLevel(0), -1);
    EXPECT_EQ(drawing.GetUndoLevel(1), 9);
}

TEST_F(UndoTest, UndoingAndRedoingTenStepsReturnsEveryViewByteForByte) {
    // states[i] holds the views after i changes, so undo number k must give states[10 - k]. Ten
    // changes just fit the limit, and views 0 to 2 are changed twice, by different amounts, so
    // steps replayed in the wrong order would show.
    std::vector<std::string> states = {undo_views_bytes(drawing)};
    for (int i = 0; i < 10; ++i) {
        move_action(i % 7, 0.5 + i);
        states.push_back(undo_views_bytes(drawing));
    }
    for (int i = 9; i >= 0; --i) {
        ASSERT_EQ(drawing.UndoRedo(0), 1);
        EXPECT_EQ(undo_views_bytes(drawing), states[i]) << "after undo to " << i;
    }
    for (int i = 1; i <= 10; ++i) {
        ASSERT_EQ(drawing.UndoRedo(1), 1);
        EXPECT_EQ(undo_views_bytes(drawing), states[i]) << "after redo to " << i;
    }
    EXPECT_EQ(drawing.UndoRedo(1), 0);
}

// Redo is emptied by the first view an action really saves, not by BeginUndoAction. Level 0 on the
// redo side is the one undone step.
TEST_F(UndoTest, ANewActionEmptiesRedoAndAnEmptyOneKeepsIt) {
    move_action(1, 2);
    ASSERT_EQ(drawing.UndoRedo(0), 1);
    EXPECT_EQ(drawing.GetUndoLevel(1), 0);
    // An action that only sets equal views saves nothing and keeps the redo step.
    drawing.BeginUndoAction(UNDO_CHANGE);
    ASSERT_EQ(drawing.SetView(3, drawing.views[3]), 1);
    drawing.EndUndoAction();
    EXPECT_EQ(drawing.GetUndoLevel(1), 0);
    EXPECT_EQ(drawing.GetUndoLevel(0), -1);
    move_action(2, 1);
    EXPECT_EQ(drawing.GetUndoLevel(1), -1);
    EXPECT_EQ(drawing.UndoRedo(1), 0);
}

TEST_F(UndoTest, ADragSavesTheViewOnce) {
    const double start = drawing.views[4].position.x;
    drawing.BeginUndoAction(UNDO_CHANGE);
    for (int i = 0; i < 5; ++i) move(4, 0.25);
    // Back to where it was for a moment, then on: still one saved copy.
    CDrawingView v = drawing.views[4];
    // Five moves of 0.25 have already taken the view from 40 to 41.25, so this sets an equal view;
    // the last move ends at 42.25. Quarters are exact in binary, so the comparisons below can be
    // exact.
    v.position.x = start + 1.25;
    drawing.SetView(4, v);
    move(4, 1);
    // While the action is open the view's undoLevel is 0 and marks it as saved already, which
    // keeps later moves from saving it again. EndUndoAction must reset it to -1, or the next
    // action would take the view for saved.
    EXPECT_EQ(drawing.views[4].undoLevel, 0);
    drawing.EndUndoAction();
    EXPECT_EQ(drawing.views[4].undoLevel, -1);
    EXPECT_EQ(drawing.undo.Stack(0).GetCount(0), 1);
    ASSERT_EQ(drawing.UndoRedo(0), 1);
    EXPECT_EQ(drawing.views[4].position.x, start);
    ASSERT_EQ(drawing.UndoRedo(1), 1);
    EXPECT_EQ(drawing.views[4].position.x, start + 2.25);
}

TEST_F(UndoTest, DeletingViewsTwoAndFivePutsThemBackInPlace) {
    const std::string before = undo_views_bytes(drawing);
    drawing.BeginUndoAction(UNDO_DELETE);
    ASSERT_EQ(drawing.DeleteView(2), 1);
    ASSERT_EQ(drawing.DeleteView(4), 1);  // the old view 5
    drawing.EndUndoAction();
    const std::string after = undo_views_bytes(drawing);
    EXPECT_EQ(xs(), (std::vector<double>{0, 10, 30, 40, 60}));
    const CUndoStack& stack = drawing.undo.Stack(0);
    ASSERT_EQ(stack.GetCount(0), 2);
    // A saved copy's undoLevel is the index the view had when it was deleted, after the earlier
    // deletions. Putting back must therefore run backwards: 50 at index 4, then 20 at index 2.
    // Forwards, 50 would land before 40.
    EXPECT_EQ(stack.Saved(0, 0).undoLevel, 2);
    EXPECT_EQ(stack.Saved(0, 1).undoLevel, 4);
    EXPECT_EQ(stack.viewCount[0], 7);
    EXPECT_EQ(stack.type[0], UNDO_DELETE);

    ASSERT_EQ(drawing.UndoRedo(0), 1);
    EXPECT_EQ(drawing.GetViewCount(), 7);
    EXPECT_EQ(undo_views_bytes(drawing), before);
    // The redo step keeps the count from before the undo, five views, so that redo can return to
    // it.
    EXPECT_EQ(drawing.undo.Stack(1).viewCount[0], 5);
    ASSERT_EQ(drawing.UndoRedo(1), 1);
    EXPECT_EQ(undo_views_bytes(drawing), after);
}

TEST_F(UndoTest, DeletionsInDecreasingOrderAndSeveralNewViewsComeBackToo) {
    const std::string before = undo_views_bytes(drawing);
    drawing.BeginUndoAction(UNDO_DELETE);
    // Removes 50, then 10, then 20, since index 1 names the next view after each deletion.
    // Backwards, 20 and 10 go in at index 1 and 50 at index 5, which gives the old order again.
    drawing.DeleteView(5);
    drawing.DeleteView(1);
    drawing.DeleteView(1);
    drawing.EndUndoAction();
    const std::string deleted = undo_views_bytes(drawing);
    EXPECT_EQ(xs(), (std::vector<double>{0, 30, 40, 60}));
    ASSERT_EQ(drawing.UndoRedo(0), 1);
    EXPECT_EQ(undo_views_bytes(drawing), before);
    ASSERT_EQ(drawing.UndoRedo(1), 1);
    EXPECT_EQ(undo_views_bytes(drawing), deleted);
    // Back to seven views, so that the additions below start from the state in `before` and can be
    // compared with it.
    ASSERT_EQ(drawing.UndoRedo(0), 1);

    drawing.BeginUndoAction(UNDO_NEW);
    drawing.AddView(test::sample_view(drawing, {1, 2}, 100));
    drawing.AddView(test::sample_view(drawing, {3}, 110));
    drawing.EndUndoAction();
    const std::string added = undo_views_bytes(drawing);
    ASSERT_EQ(drawing.UndoRedo(0), 1);
    EXPECT_EQ(undo_views_bytes(drawing), before);
    ASSERT_EQ(drawing.UndoRedo(1), 1);
    EXPECT_EQ(undo_views_bytes(drawing), added);
}

TEST_F(UndoTest, UndoOfANewViewRemovesItAndRedoInsertsItAgain) {
    drawing.BeginUndoAction(UNDO_NEW);
    ASSERT_EQ(drawing.AddView(test::sample_view(drawing, {7}, 99)), 1);
    EXPECT_EQ(drawing.views[7].undoLevel, 0);
    drawing.EndUndoAction();
    EXPECT_EQ(drawing.views[7].undoLevel, -1);
    ASSERT_EQ(drawing.UndoRedo(0), 1);
    EXPECT_EQ(drawing.GetViewCount(), 7);
    ASSERT_EQ(drawing.UndoRedo(1), 1);
    ASSERT_EQ(drawing.GetViewCount(), 8);
    EXPECT_EQ(drawing.views[7].position.x, 99);
    // The view put in by redo is a saved copy, and it must still point to the drawing that holds
    // it.
    EXPECT_EQ(drawing.views[7].drawing, &drawing);
}

TEST_F(UndoTest, PutBackViewsLoseTheirMarks) {
    // The marks are set directly on the view, outside any action, so they make no step of their
    // own but are in the copy that the move saves.
    drawing.views[2].isBaseView = 1;
    drawing.views[2].members[0].mark = 1;
    drawing.views[2].marked = 1;
    drawing.BeginUndoAction(UNDO_CHANGE);
    move(2, 3);
    drawing.EndUndoAction();
    ASSERT_EQ(drawing.UndoRedo(0), 1);
    EXPECT_EQ(drawing.views[2].marked, 0);
    EXPECT_EQ(drawing.views[2].members[0].mark, 0);
    EXPECT_EQ(drawing.views[2].undoLevel, -1);
}

TEST_F(UndoTest, ToolTipsNameTheStepAndTheAction) {
    EXPECT_EQ(UndoToolTip(drawing, 0), "");
    move_action(0, 1);
    drawing.BeginUndoAction(UNDO_DELETE);
    drawing.DeleteView(6);
    drawing.EndUndoAction();
    drawing.BeginUndoAction(UNDO_NEW);
    drawing.AddView(test::sample_view(drawing, {0}));
    drawing.EndUndoAction();
    EXPECT_EQ(drawing.GetUndoActionType(0), UNDO_NEW);
    // The number shown is the level plus one. After two undos one step is left to undo, and the
    // redo stack holds the new view as step 1 and the deletion as step 2, so the deletion is the
    // next to be redone.
    EXPECT_EQ(UndoToolTip(drawing, 0), "3. zurücknehmen: Ansicht/Neu");
    drawing.UndoRedo(0);
    drawing.UndoRedo(0);
    EXPECT_EQ(UndoToolTip(drawing, 0), "1. zurücknehmen: Ansicht/Ändern");
    EXPECT_EQ(UndoToolTip(drawing, 1), "2. wiederherstellen: Ansicht/Löschen");
    EXPECT_EQ(UndoActionName(3), "");
}

// With 0 passed to Init the same calls still change the views, but no step is made and both stacks
// stay at level -1.
TEST_F(UndoTest, DisabledUndoSavesNothing) {
    CDrawing plain;
    plain.Init(&project, 0);
    plain.AddView(test::sample_view(plain, {0}));
    plain.BeginUndoAction(UNDO_CHANGE);
    CDrawingView v = plain.views[0];
    v.scale = 9;
    plain.SetView(0, v);
    plain.DeleteView(0);
    plain.EndUndoAction();
    EXPECT_EQ(plain.GetUndoLevel(0), -1);
    EXPECT_EQ(plain.GetUndoLevel(1), -1);
    EXPECT_EQ(plain.GetUndoActionType(0), -1);
    EXPECT_EQ(plain.UndoRedo(0), 0);
    EXPECT_TRUE(plain.undo.Stack(0).saved.empty());
}

TEST_F(UndoTest, RandomActionsUndoneAndRedoneEndWhereTheyBegan) {
    std::mt19937 rng(99);
    for (int round = 0; round < 40; ++round) {
        // At most ten actions a round, so no step of this round drops off the stack and `begin`
        // can be reached. The next round carries on from the state this one ends in.
        const int actions = 1 + static_cast<int>(rng() % 10);
        const std::string begin = undo_views_bytes(drawing);
        std::vector<int> counts;
        for (int a = 0; a < actions; ++a) {
            const int type = static_cast<int>(rng() % 3);
            const int countBefore = drawing.GetViewCount();
            drawing.BeginUndoAction(type);
            const int ops = 1 + static_cast<int>(rng() % 3);
            for (int o = 0; o < ops; ++o) {
                const int n = drawing.GetViewCount();
                if (type == UNDO_CHANGE && n > 0) {
                    move(static_cast<int>(rng() % n), 1.0 + o);
                } else if (type == UNDO_DELETE && n > 1) {
                    drawing.DeleteView(static_cast<int>(rng() % n));
                } else if (type == UNDO_NEW) {
                    drawing.AddView(test::sample_view(drawing, {static_cast<int>(rng() % 8)},
                                                      200.0 + static_cast<double>(rng() % 50)));
                }
            }
            // An action that found nothing to do made no step.
            if (drawing.undo.stepOpen) counts.push_back(countBefore);
            drawing.EndUndoAction();
        }
        const std::string end = undo_views_bytes(drawing);
        const int steps = static_cast<int>(counts.size());
        for (int a = steps - 1; a >= 0; --a) {
            ASSERT_EQ(drawing.UndoRedo(0), 1) << round;
            // counts[a] is the number of views before action a, which undoing that action must
            // restore.
            ASSERT_EQ(drawing.GetViewCount(), counts[a]) << round << " action " << a;
        }
        ASSERT_EQ(undo_views_bytes(drawing), begin) << "round " << round;
        for (int a = 0; a < steps; ++a) ASSERT_EQ(drawing.UndoRedo(1), 1);
        ASSERT_EQ(undo_views_bytes(drawing), end) << "round " << round;
    }
}

}  // namespace
}  // namespace rumo
