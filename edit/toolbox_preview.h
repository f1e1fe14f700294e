// What a toolbox page shows before it acts: lines and points in model coordinates that the view
// compiles into its preview list and draws in every frame. Engines return it as plain data so
// that tests can read it without a window.
#pragma once

#include <array>
#include <vector>

namespace rumo {

using PreviewPoint = std::array<double, 3>;

constexpr int PREVIEW_COLOUR = 28;  // "Markierung 1"
constexpr int CANDIDATE_COLOUR = 29;

struct PreviewLine {
    PreviewPoint a{};
    PreviewPoint b{};
    int colour = PREVIEW_COLOUR;  // number in the view's colour table
};

struct ToolboxPreview {
    std::vector<PreviewLine> lines;
    std::vector<PreviewPoint> points;

    bool empty() const { return lines.empty() && points.empty(); }
    void clear() {
        lines.clear();
        points.clear();
    }
};

}  // namespace rumo
