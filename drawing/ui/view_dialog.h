// The view dialog (401, "Ansicht Neu/Ändern"): one view of its own small drawing shown in an
// editing area with a tool bar, its heading, viewing direction and scale, and the "Layout" sheet.
// It is resizable: the area fills the window, the controls below it keep their distances from the
// right and bottom edges. Escape only switches the area's tools off. The dialog reopens where it
// was last closed ("CopyWndPos").
//
// The caller prepares the dialog drawing (one view at index 0, the sheet of the program's drawing)
// and the area (started from the main area's settings, counts and modes reset), runs the
// dialog and reads view 0 and the drawing's origin back afterwards.
#pragma once

#include <QDialog>
#include <QIcon>

#include <memory>
#include <vector>

#include "drawing/drawing_model.h"
#include "drawing/ui/dlg_tool_bar.h"
#include "drawing/window_placement.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rumo {

// What the view dialog needs of its editing area; the program's editing area provides it.
class ViewDialogArea {
  public:
    virtual ~ViewDialogArea() = default;
    // The area with its status line and scroll bars, bound to the dialog drawing; the dialog
    // makes it its child and gives it the room between the tool bar and the controls.
    virtual QWidget* Widget() = 0;
    virtual void FitAndRedraw() = 0;
    virtual void Redraw() = 0;
    virtual void ToolsOff() = 0;
    virtual void ToggleGrid() = 0;
    virtual void ToggleGridSnap() = 0;
    virtual void TogglePointSnap() = 0;
    virtual void ToggleLabels() = 0;
    // Modes 0 zoom in, 1 zoom out, 2 pan (view modes), 3 set origin (edit mode).
    virtual void ToggleMode(int mode) = 0;
    virtual bool ModeOn(int mode) const = 0;
};

// The placement of a top-level widget, and a placement applied to one (its normal rectangle
// brought onto the screens first).
WindowPlacement PlacementOf(const QWidget* window);
void ApplyPlacement(QWidget* window, const WindowPlacement& placement);

class CViewDlg : public QDialog {
    Q_OBJECT
  public:
    CViewDlg(QWidget* parent, CDrawing& dialogDrawing, std::unique_ptr<ViewDialogArea> area,
             CDrawSettings& settings);
    ~CViewDlg() override;

    int DirectionIndex() const { return direction_; }
    int ScaleIndex() const { return scale_; }
    CDlgToolBar* ToolBar() const { return toolBar_; }
    ViewDialogArea* Area() const { return area_.get(); }
    // The controls below the drawing band, in the order their distances are kept.
    const std::vector<QWidget*>& BottomControls() const { return bottom_; }

    void OnCommand(int id);
    std::optional<CommandUiState> CommandState(int id) const;
    void OnHeadingChanged();
    void OnDirectionChanged(int index);
    void OnScaleChanged(int index);
    void OnLayout();

    void accept() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void MoveBottomControls();
    void RefreshToolBar();

    CDrawing& drawing_;
    CDrawSettings& settings_;
    std::unique_ptr<ViewDialogArea> area_;
    int direction_ = -1;
    int scale_ = 9;
    CDlgToolBar* toolBar_ = nullptr;
    QLineEdit* heading_ = nullptr;
    QComboBox* directions_ = nullptr;
    QComboBox* scales_ = nullptr;
    std::vector<QWidget*> bottom_;
    std::vector<QPoint> distances_;  // from the right and bottom edges of the client area
    int bandHeight_ = 0;             // kept below the drawing band
    bool fitted_ = false;
};

}  // namespace rumo
