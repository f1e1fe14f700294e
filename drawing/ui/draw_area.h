// The screen drawing area: a widget (the control 1200 of the windows that show a drawing) that
// paints a drawing through the area's logic and gives that logic its place and size on the screen.
// It never changes the drawing.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "drawing/draw_area.h"

namespace rumo {

class QtAreaPainter;

class CDrawArea : public QWidget, public AreaSurface {
  public:
    // With `logic` null the area keeps a logic of its own; else it paints that one (not owned).
    explicit CDrawArea(QWidget* parent = nullptr, DrawAreaLogic* logic = nullptr);
    ~CDrawArea() override;

    DrawAreaLogic& Logic() { return *logic_; }
    const DrawAreaLogic& Logic() const { return *logic_; }
    // Binds the logic to this control and the drawings; 1 when a drawing is given.
    int Bind(CDrawing* drawing, CDrawing* templateDrawing = nullptr);
    // Shows the outline and diagonals of an empty area instead of the drawing.
    void SetEmptyFrame(bool on);

    AreaRect ScreenRect() const override;
    double PixelsPerLogical() const override;
    int ScrollBarExtent() const override;
    void Invalidate() override { update(); }

    // Painted after the drawing, on the same painter (the editing area's rubber band).
    std::function<void(QPainter&, QtAreaPainter&)> overlay;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::unique_ptr<DrawAreaLogic> own_;
    DrawAreaLogic* logic_;
    bool emptyFrame_ = false;
};

}  // namespace rumo
