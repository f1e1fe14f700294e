// Design response spectra of the earthquake check and the modal factors of the earthquake
// directions h (horizontal, at an angle to x), o (horizontal, orthogonal to h) and v (vertical).
//
// Every parameter lives in the system record (record 1 of chapter 1); the store-reading forms read
// it when they start. Four codes: 0 DIN 4149, 1 SIA 261, 2 EN 1998-1 (its own a_g, S, beta, T_B,
// T_C, T_D in the record; the vertical direction takes a_g times the vertical ratio, S 1 and the
// periods of EN 1998-1 Table 3.4), 3 DIN EN 1998-1 with the German annex; any other code counts
// as 2. Values in m/s², periods in s.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

namespace rumo {

constexpr int QUAKE_DIN_4149 = 0;
constexpr int QUAKE_SIA_261 = 1;
constexpr int QUAKE_EN_1998 = 2;
constexpr int QUAKE_DIN_EN_1998 = 3;

// Direction indexes and the bits of SystemRecord::quake_dirs.
constexpr int QUAKE_H = 0;
constexpr int QUAKE_O = 1;
constexpr int QUAKE_V = 2;
constexpr int QUAKE_BIT_H = 1;
constexpr int QUAKE_BIT_O = 2;
constexpr int QUAKE_BIT_V = 4;

// The corner values of one code, zone, ground class and direction.
struct SpectrumParams {
    double base = 0;     // A: ground acceleration times soil factor, importance and vertical ratio
    double plateau = 0;  // P: the value between T_B and T_C
    double eta = 2.5;    // plateau factor before division by q
    double q = 1;        // behaviour factor
    double tb = 0, tc = 0, td = 0;
    double low_start = 1;   // value / A at T = 0 before the behaviour factor (1 or 2/3 or 0.67)
    double floor = 0;       // lower bound of the falling branches, 0 none
    double floor_from = 0;  // period from which the lower bound holds (T_C or T_D)
};

// Corner values of direction i (0 h, 1 o, 2 v) for the record's code. Zone and ground-class
// indexes outside the tables count as the nearest entry; a behaviour factor of 0 or less counts
// as 1.
SpectrumParams spectrum_params(const SystemRecord& sys, int i);

// S_d(T) of direction i for T >= 0; for T < 0 the top of the curve, max(A, P).
double spectrum_value(const SystemRecord& sys, double t, int i);

// The store form: T >= 0 or T < 0 as above; T = -2 switches the earthquake code to i (below) and
// returns 0.
double spectrum_value(double t, int i);

// Switches the record's earthquake code to `code`, limits the zone and ground-class indexes to
// the new code's tables and, for EN 1998-1, fills its parameters from the current code's tables.
void spectrum_switch_code(SystemRecord& sys, int code);

// Modal factor and participating mass of one mode in the three directions: quake_factor of the
// direction and its share of the total mass.
struct ModalShare {
    double factor[3] = {};
    double mass[3] = {};
    bool usable = false;  // false for a mode without a positive eigenvalue
};

// The factor of each direction is S_d(T)/ω² times the mode's participation projected on the
// direction, divided by the mode's generalized mass, so shapes of any scaling give the same
// response; the mass share is the projected participation squared over generalized and total
// mass (the cross term of an oblique direction included).
ModalShare quake_mode_share(const SystemRecord& sys, const DynaRecord& mode);

// Fills quake_factor of the modes in ascending order until the required participating mass is
// reached in every flagged direction, writes nfreq_used into record 1 (and clears the v flag when
// the vertical ratio is 0) and returns the participating mass reached (0..1).
double quake_prepare();

// The picture of the spectrum for the dialogs and the document: lines, polylines and texts in
// pixel coordinates of a width x height area, in drawing order.
struct PlotColor {
    int r = 0, g = 0, b = 0;
    bool operator==(const PlotColor&) const = default;
};
struct PlotLine {
    PlotColor color;
    std::vector<double> x, y;  // two points for a line, more for a polyline
};
struct PlotText {
    PlotColor color;
    double x = 0, y = 0;
    bool right_bottom = false;  // aligned at its right and bottom edge, else left and top
    std::string text;           // UTF-8
};
struct SpectrumPlot {
    int width = 0, height = 0;  // the white fill covers (0, 0, width - 3, height - 3)
    double top = 0;             // value at the top of the plot
    std::vector<PlotLine> lines;
    std::vector<PlotText> texts;
    // x and y of a period and a value in the plot.
    double x_of(double t) const;
    double y_of(double v) const;
};

// The curves of the directions flagged in `dirs` and the periods T1 and T2, each marked with its
// values when above 0. Font "Arial", 14 pixels, transparent text. A zoom above 1 magnifies the
// values (the top of the plot is divided by it; 0 or less counts as 1); curves and marks that
// leave the plot at its top are cut there.
SpectrumPlot spectrum_plot(const SystemRecord& sys, int width, int height, int dirs, double t1,
                           double t2, double zoom = 1.0);

}  // namespace rumo
