// The picture the reinforcement dialog shows: a section object's outline fitted into a control,
// optionally with its axes and with the reinforcement the concrete design lays out (the bars at
// the edge distances, joined into their layers). The picture is plain geometry in the control's
// pixels (y to the right, z downwards), so the user interface paints it and tests measure it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rumo {

struct SketchPoint {
    double x = 0;
    double y = 0;
};

struct SketchText {
    SketchPoint at;
    std::string text;
};

struct SectionSketch {
    int width = 0;
    int height = 0;
    double text_size = 0;
    // A section point (y, z) lies at origin + scale * (y, z).
    SketchPoint origin;
    double scale = 0;
    std::vector<std::vector<SketchPoint>> outline;  // closed contours
    std::vector<std::vector<SketchPoint>> axes;     // open lines
    std::vector<std::vector<SketchPoint>> layers;   // reinforcement layers, open lines
    std::vector<SketchPoint> bars;
    double bar_radius = 0;
    std::vector<SketchText> texts;

    bool empty() const { return outline.empty(); }
};

// Draws section object `object` into `width` x `height` with texts of `size`. `labels`: 'u' the
// outline, 'K' the axes y and z, 'b' the reinforcement from `data` = {d.n, the section's rotation,
// the angle of the design axis m against y (rad), d.m} (cm). A circle (type code 207) gets eight
// bars on the circle d.n inside its edge; other sections a bar in each corner of the rectangle
// that lies d.m inside the faces across m and d.n inside those across n. Empty when the object
// has no outline.
SectionSketch TEQEXT_Picture(int object, int width, int height, int size, std::string_view labels,
                             const double* data);

}  // namespace rumo
