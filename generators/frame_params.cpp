// Defaults, ranges and show rules of the frame and hall dialog.
#include "generators/frame_params.h"

#include <cmath>
#include <vector>

#include "generators/gen_framework.h"
#include "generators/gen_texts.h"

namespace rumo {

namespace {

// Holds the value ranges of the frame and hall dialog, decides from shape and code which labels
// and fields apply, and checks a parameter block against both. frame_check takes its height,
// purlin, snow and wind labels from frame_view, so a refusal names such a field as the dialog
// labels it. It collects the values in use for the given kind, code and loads flag, then returns
// the first one that refused() words as out of range. Nothing here keeps state between calls.
constexpr FrameRange kRanges[] = {
    {1401, 0.5, 100, 3}, {1402, 0.5, 100, 3}, {1403, 0.5, 100, 3},  {1404, 0.5, 100, 3},
    {1405, 1, 30, 0},    {1406, 0, 27, 0},    {1407, 0, 100, 2},    {1408, 0, 5000, 0},
    {1409, 0, 100, 2},   {1410, 0, 100, 2},   {1411, -100, 100, 2}, {1412, -100, 100, 2},
    {1413, 0, 100, 2},   {1415, 0, 10000, 2},
};

// Empty when `value` lies in the range of `control`, else "label: value op limit !".
std::string refused(int control, const std::string& label, double value) {
    // The result is used without a null test, so a control that frame_check lists needs a row in
    // kRanges.
    const FrameRange* r = frame_range(control);
    return gen_value_refused(label, value, r->min, r->max, r->decimals);
}

}  // namespace

FrameSections frame_default_sections() {
    FrameSections rows;
    // Only the names are filled in; `definition` stays empty in all five rows.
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

std::string frame_check(const FrameParams& p, int kind, int code, bool loads) {
    // Tested before frame_view, which takes any shape from 3 up as mono-pitch and would give
    // labels for a shape that does not exist.
    if (p.shape < 0 || p.shape >= FRAME_SHAPES)
        return gen_translate("Form") + ": " + std::to_string(p.shape) + " !";
    const FrameView v = frame_view(kind, p.shape, code, loads);
    struct Checked {
        int control;
        std::string label;
        double value;
    };
    // The order of this list decides which refusal is reported: with width and spacing both 0, the
    // text names the width.
    std::vector<Checked> values = {{1401, gen_translate("Gesamtbreite"), p.width},
                                   {1402, gen_translate(v.left_height.c_str()), p.eaves_height},
                                   {1403, gen_translate(v.right_height.c_str()), p.ridge_height},
                                   {1404, gen_translate("Rahmenabstand"), p.frame_spacing}};
    // A plane frame (kind 0) skips both counts, so a bay count of 0 does not refuse it.
    if (kind == 1) {
        values.push_back(
            {1405, gen_translate("Anzahl der Felder"), static_cast<double>(p.bay_count)});
        values.push_back(
            {1406, gen_translate(v.purlins.c_str()), static_cast<double>(p.purlins_per_side)});
    }
    // Only the entries the code uses are checked: code 2 reads snow[1] and wind[1] to wind[4], the
    // others snow[0] and wind[0].
    const int ci = frame_code_index(code);
    if (loads) {
        values.push_back({1407, "g", p.dead_load});
        values.push_back({1408, gen_translate("Schiefstellung H /"), p.sway_ratio});
        values.push_back({1409, v.snow_label, p.snow[ci]});
        values.push_back({1410, v.wind_label, p.wind[ci]});
        if (v.sia_fields) {
            values.push_back({1411, "w2", p.wind[2]});
            values.push_back({1412, "w3", p.wind[3]});
            values.push_back({1413, "w4", p.wind[4]});
        }
    }
    // The site's height goes into the system record: never a value that is not a number; its
    // range only where the dialog shows it.
    if (v.sia_fields || !std::isfinite(p.altitude))
        values.push_back({1415, gen_translate("H ü. NN"), p.altitude});
    // Stops at the first refusal. 28 purlins on a gable hall give "Pfetten je Seite: 28 > 27 !" in
    // German, the label's second line being cut out up to the colon.
    for (const Checked& c : values) {
        std::string m = refused(c.control, c.label, c.value);
        if (!m.empty()) {
            // A label of two lines is named by its first.
            if (const size_t nl = m.find('\n'); nl != std::string::npos && nl < m.find(':'))
                m.erase(nl, m.find(':') - nl);
            return m;
        }
    }
    return {};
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
    // At most one picture flag is set, and neither for codes other than 2.
    v.gable_picture = sia && !mono;
    v.mono_picture = sia && mono;
    return v;
}

}  // namespace rumo
