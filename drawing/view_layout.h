// The view layout: every view is laid out from its members, projected onto the view plane, its
// extents widened by the dimension chains and the heading, and scaled into sheet centimetres. The
// screen and the export take every sheet position from the same operations (the members of
// CDrawingView declared in drawing_model.h).
//
// Text widths come from g_cad; while g_firstLayout is set (the program has not laid out its first
// view yet) or no device is connected, every text counts 1.0 cm wide.
#pragma once

#include "drawing/drawing_model.h"

namespace rumo {

extern bool g_firstLayout;

// CDrawingView::Recalc through the view layout.
void LayoutView(CDrawingView& view);
// Installs LayoutView as the layout of every view.
void InstallViewLayout();

}  // namespace rumo
