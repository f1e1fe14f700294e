// A control of fixed size on a fixed screen place, a painter that records what is drawn, and the
// sample drawing of the drawing-area tests: a plan of a frame with a column seen end-on as the base
// view, and a front view of the beam and the column.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "drawing/draw_area.h"
#include "drawing/view_layout.h"
#include "tests/drawing/drawing_fixture.h"

namespace rumo::test {

// 800 x 640 pixels at (100, 50) on the screen, 96 pixels per inch.
class FakeAreaSurface : public AreaSurface {
  public:
    AreaRect ScreenRect() const override { return rect; }
    double PixelsPerLogical() const override { return ppl; }
    int ScrollBarExtent() const override { return 16; }
    void Invalidate() override { ++invalidations; }

    AreaRect rect{100, 50, 900, 690};
    double ppl = 96.0 / 254.0;
    int invalidations = 0;
};

struct RecordedLine {
    AreaPoint p, q;
    AreaPen pen;
    int width;
    uint32_t colour;
};

struct RecordedText {
    AreaPoint at;
    int height, align;
    std::string text;
    uint32_t colour;
};

class RecordingPainter : public AreaPainter {
  public:
    void Line(AreaPoint p, AreaPoint q, AreaPen pen, int width, uint32_t colour) override {
        lines.push_back({p, q, pen, width, colour});
    }
    void Text(AreaPoint at, int height, int align, const std::string& text,
              uint32_t colour) override {
        texts.push_back({at, height, align, text, colour});
    }
    int Count(AreaPen pen, uint32_t colour) const {
        int n = 0;
        for (const RecordedLine& l : lines) n += l.pen == pen && l.colour == colour;
        return n;
    }

    std::vector<RecordedLine> lines;
    std::vector<RecordedText> texts;
};

// The project and drawing of the area tests, laid out with text widths of 1 cm. Undo is on.
struct SampleAreaDrawing {
    SampleAreaDrawing() {
        InstallViewLayout();
        g_settings.viewScale = 2.0;
        const CPoint3D ends[][2] = {{{0, 0, 0}, {6, 0, 0}},
                                    {{6, 0, 0}, {6, -4, 0}},
                                    {{6, -4, 0}, {0, -4, 0}},
                                    {{0, -4, 0}, {0, 0, 0}},
                                    {{0, 0, 0}, {0, 0, -3}}};
        for (const auto& e : ends) {
            CModelMember m;
            m.axis.SetPoints(e[0], e[1]);
            std::strcpy(m.sectionName, "HEB 200");
            project.AddMember(m);
        }
        drawing.Init(&project, 1);
        drawing.AddDefaultView();
        CDrawingView front;
        front.Init(&drawing);
        front.axis = 1;
        std::strcpy(front.heading.text, "Ansicht");
        front.AddViewMember(CViewMember{0, 0, 0});
        front.AddViewMember(CViewMember{4, 0, 0});
        front.position.Set(30, 5, 0);
        front.Recalc();
        drawing.AddView(front);
    }

    DrawGlobalsGuard globals;
    CProject project;
    CDrawing drawing;
};

}  // namespace rumo::test
