// Small projects and drawings made by the tests themselves, and a guard that restores the
// global drawing settings and checksum after each test.
#pragma once

#include <cstring>
#include <string>

#include "drawing/drawing_model.h"

namespace rumo::test {

// Keeps g_settings and g_drawingChecksum as a test found them.
class DrawGlobalsGuard {
  public:
    DrawGlobalsGuard() : settings_(g_settings), checksum_(g_drawingChecksum) {
        g_settings = CDrawSettings();
        g_drawingChecksum = 0;
    }
    ~DrawGlobalsGuard() {
        g_settings = settings_;
        g_drawingChecksum = checksum_;
        SetViewLayout(nullptr);
    }

  private:
    CDrawSettings settings_;
    int32_t checksum_;
};

// A project of n members along x, member i from (i, 0, 0) to (i + 1, 0, 0), named "IPE i".
inline void fill_project(CProject& project, int n) {
    project.Reset();
    for (int i = 0; i < n; ++i) {
        CModelMember m;
        m.axis.SetPoints(CPoint3D(i, 0, 0), CPoint3D(i + 1, 0, 0));
        const std::string name = "IPE " + std::to_string(i);
        std::memcpy(m.sectionName, name.c_str(), name.size() + 1);
        project.AddMember(m);
    }
}

// A view of the given members with values that differ from the defaults everywhere.
inline CDrawingView sample_view(CDrawing& drawing, std::initializer_list<int> members,
                                double x = 3.5) {
    CDrawingView v;
    v.Init(&drawing);
    v.visible = 1;
    v.position.Set(x, 7.25, 0);
    v.shiftX = 0.125;
    v.shiftY = -1.5;
    v.scale = 2.0;
    v.textFactor = 1.25;
    v.projection = 2;
    v.axis = 1;
    v.mirror = 1;
    std::strcpy(v.heading.text, "Ansicht A");
    v.dims.horSide = 2;
    v.labels.align = 2;
    v.showAxes = 0;
    for (int m : members) v.AddViewMember(CViewMember{m, 0, 0});
    return v;
}

}  // namespace rumo::test
