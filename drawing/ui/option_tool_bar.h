// The option tool bar ("Optionsleiste", 4007) of rumoze's main window: the drawing area's grid,
// grid-snap, point-snap and member-label switches beside edit fields with spin buttons for their
// three spacings, and the model's selection groups in a drop-down list whose choice marks the
// group's members in the base view. It edits the drawing of the document's first pane directly.
//
// Fifteen slots: group list 2106 (150 px), separator, 3100, edit 2100 (60 px), spin 2103 (20 px),
// separator, 3101, edit 2101, spin 2104, separator, 3102, edit 2102, spin 2105, separator, 3108.
// Docked vertically, slot 0 is the group button 3109 (disabled: nothing serves it) instead of the
// list. Controls and actions are named after their ids.
#pragma once

#include <QToolBar>

#include "drawing/drawing_model.h"

class QComboBox;
class QLineEdit;
class QTimer;

namespace rumo {

class CDwoDoc;
class CDwoView1;

class OptionToolBar : public QToolBar {
    Q_OBJECT
  public:
    OptionToolBar(CDwoDoc& doc, QWidget* parent);
    ~OptionToolBar() override;

    // The drawing's three spacings into the edit fields ("%.3lf").
    void ShowSpacings();
    // The update rules: the group list filled once the model has used groups (item 0 shown, but
    // nothing marked) and enabled while it has any; the spacing controls enabled while their
    // switch is on; the switches checked from the drawing. Runs after every change the bar makes
    // and on a short timer, so that changes made elsewhere (the editing area, undo) show soon.
    void UpdateCmdUI();
    void LayoutHorizontal();
    void LayoutVertical();
    bool Vertical() const { return vertical_; }

    // A field applied as on focus loss or Return.
    void ApplyField(int editId);
    // Spin button `spinId` stepped `steps` times (up +1).
    void StepSpin(int spinId, int steps);
    // A group chosen from the list at `index`.
    void OnGroupSelected(int index);

    QComboBox* GroupList() const { return groups_; }
    QLineEdit* Edit(int editId) const;
    QWidget* Spin(int spinId) const;
    QAction* Command(int id) const;

  Q_SIGNALS:
    // A switch of the bar was used (3100, 3101, 3102 or 3108). While anything receives it, the
    // receiver carries the command out (the main window's command); else the bar does.
    void commandTriggered(int id);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CDwoView1* First() const;
    CDrawing* Drawing() const;
    void Redraw();

    CDwoDoc& doc_;
    QComboBox* groups_ = nullptr;
    QAction* groupsAction_ = nullptr;
    QAction* groupButton_ = nullptr;
    QLineEdit* edits_[3] = {};
    QWidget* spins_[3] = {};
    QTimer* idle_ = nullptr;
    bool vertical_ = false;
};

}  // namespace rumo
