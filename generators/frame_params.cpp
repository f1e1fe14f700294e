// Defaults, ranges and show rules of the frame and hall dialog.
#include "generators/frame_params.h"

namespace rumo {

namespace {

constexpr FrameRange kRanges[] = {
    {1401, 0.5, 100, 3}, {1402, 0.5, 100, 3}, {1403, 0.5, 100, 3},  {1404, 0.5, 100, 3},
    {1405, 1, 30, 0},    {1406, 0, 27, 0},    {1407, 0, 100, 2},    {1408, 0, 5000, 0},
    {1409, 0, 100, 2},   {1410, 0, 100, 2},   {1411, -100, 100, 2}, {1412, -100, 100, 2},
    {1413, 0, 100, 2},   {1415, 0, 10000, 2},
};

}  // namespace

FrameSections frame_default_sections() {
    FrameSections rows;
    const char* names[FRAME_SECTION_ROWS] = {"IPE 270", "IPE 300", "IPE 100", "LG 80x8", "LG 80x8"};
    for (int i = 0; i < FRAME_SECTION_ROWS; ++i) rows[static_cast<size_t>(i)].name = names[i];
    return rows;
}

const FrameRange* frame_range(int control) {
    for (const FrameRange& r : kRanges)
        if (r.control == control) return &r;
    return nullptr;
}

int frame_code_index(int code) {
    return code == 2 ? 1 : 0;
}

FrameView frame_view(int kind, int shape, int code, bool loads) {
    FrameView v;
    v.hall_fields = kind == 1;
    v.loads_enabled = loads;
    const bool mono = shape >= 3;
    v.left_height = mono ? "Höhe links" : "Traufhöhe";
    v.right_height = mono ? "Höhe rechts" : "Firsthöhe";
    v.purlins =
        mono ? "Anzahl der Pfetten\n(ohne Randpfetten)" : "Pfetten je Seite\n(ohne First+Traufe)";
    const bool sia = code == 2;
    v.snow_label = sia ? "s" : "s0";
    v.wind_label = sia ? "w1" : "q0";
    v.sia_fields = sia;
    v.gable_picture = sia && !mono;
    v.mono_picture = sia && mono;
    return v;
}

}  // namespace rumo
