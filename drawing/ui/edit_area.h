// The editing area: the drawing area (control 1200) with its status line 1250 and scroll bars
// 1600 and 1601, placed by the logic's layout. Mouse, scroll and key events of the control go to
// EditAreaLogic with screen positions; the area answers the logic as its host: status text, the
// mode cursors 200-204, the point dialog, the context menu 160. The rubber band and, where the
// cursor cannot be moved, the snap marker are painted from the logic's state.
#pragma once

#include <QWidget>

#include <functional>

#include "drawing/edit_area.h"

class QLabel;
class QMenu;
class QScrollBar;

namespace rumo {

class CDrawArea;
class CPointDlg;

class CEditArea : public QWidget, public EditAreaHost {
  public:
    explicit CEditArea(QWidget* parent = nullptr);
    ~CEditArea() override;

    EditAreaLogic& Logic() { return logic_; }
    CDrawArea& Control() { return *control_; }
    QLabel& Status() { return *status_; }
    QScrollBar& Bar(int id);

    // Binds the logic to the control and the drawings; 1 when a drawing is given.
    int Bind(CDrawing* drawing, CDrawing* templateDrawing = nullptr);
    // 1 in the main window (the other panes are refreshed), 0 in the view dialog.
    int update = 1;

    // Deletes the marked views as one undo step of type delete ("&Löschen").
    void DeleteMarkedViewsCommand();

    // What the context menu's commands (3107, 3104, 3205) and the other panes' refresh go to;
    // without a command handler the area deletes and moves itself and ignores 3107.
    std::function<void(int command)> onCommand;
    std::function<void()> onOtherPanes;
    // Runs the point dialog; tests replace it. The default shows it modally.
    std::function<bool(CPointDlg& dialog)> runPointDialog;
    // Shows the context menu at a screen position; tests replace it.
    std::function<void(QMenu& menu, QPoint at)> runMenu;

    // EditAreaHost.
    void SetStatusText(const std::string& text) override;
    void SetCursor(int resource) override;
    bool CanWarpCursor() const override;
    void WarpCursor(AreaPoint screen) override;
    bool PointDialog(const CPoint3D& a, const CPoint3D& b, int16_t& form, CPoint3D& out) override;
    void ContextMenu(AreaPoint screen, bool canDelete) override;
    void UpdateOtherPanes() override;
    void SetScrollBar(int id, int min, int max, int pos) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OnScroll(QScrollBar* bar, int action);
    void PaintBand(QPainter& painter, class QtAreaPainter& area);

    EditAreaLogic logic_;
    CDrawArea* control_;
    QLabel* status_;
    QScrollBar* hbar_;
    QScrollBar* vbar_;
    bool settingBars_ = false;
};

// The cursor of a mode's resource (200-204); the arrow for 0 and anything else.
QCursor AreaModeCursor(int resource);

}  // namespace rumo
