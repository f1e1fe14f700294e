// Response spectra per code, the modal factors of the earthquake directions, and the spectrum
// picture.
#include "engine/spectra.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {
namespace {

// Per ground class: S, T_B, T_C, T_D.
struct GroundRow {
    double s, tb, tc, td;
};

// DIN 4149 and DIN EN 1998-1 with the German annex share zones and classes A-R .. C-S.
constexpr double kDinAg[3] = {0.4, 0.6, 0.8};
constexpr GroundRow kDinGround[6] = {{1.0, 0.05, 0.2, 2.0}, {1.25, 0.05, 0.25, 2.0},
                                     {1.5, 0.05, 0.3, 2.0}, {1.0, 0.1, 0.3, 2.0},
                                     {1.25, 0.1, 0.4, 2.0}, {0.75, 0.1, 0.5, 2.0}};
constexpr double kSiaAg[4] = {0.6, 1.0, 1.3, 1.6};
constexpr GroundRow kSiaGround[5] = {{1.0, 0.15, 0.4, 2.0},
                                     {1.2, 0.15, 0.5, 2.0},
                                     {1.15, 0.2, 0.6, 2.0},
                                     {1.35, 0.2, 0.8, 2.0},
                                     {1.4, 0.15, 0.5, 2.0}};

// EN 1998-1 Table 3.4: corner periods of the vertical spectrum, the same for types 1 and 2 (the
// ratio a_vg / a_g, 0.90 or 0.45 there, is the record's vertical ratio).
constexpr GroundRow kEnVertical = {1.0, 0.05, 0.15, 1.0};

int clamp_index(int v, int n) {
    return std::clamp(v, 0, n - 1);
}

int effective_code(int code) {
    return code == QUAKE_DIN_4149 || code == QUAKE_SIA_261 || code == QUAKE_DIN_EN_1998
               ? code
               : QUAKE_EN_1998;
}

double zone_ag(int code, int zone) {
    if (code == QUAKE_SIA_261) return kSiaAg[clamp_index(zone, 4)];
    return kDinAg[clamp_index(zone, 3)];
}

GroundRow ground_row(int code, int ground) {
    if (code == QUAKE_SIA_261) return kSiaGround[clamp_index(ground, 5)];
    return kDinGround[clamp_index(ground, 6)];
}

double direction_projection(const double part[3], double c, double s, int i) {
    if (i == QUAKE_H) return part[0] * c + part[1] * s;
    if (i == QUAKE_O) return part[1] * c - part[0] * s;
    return -part[2];
}

}  // namespace

SpectrumParams spectrum_params(const SystemRecord& sys, int i) {
    const int code = effective_code(sys.quake_code);
    const int dir = std::clamp(i, 0, 2);
    const double gamma = sys.importance;
    const double ratio = dir == QUAKE_V ? sys.vertical_share : 1.0;
    SpectrumParams p;
    p.q = sys.behaviour[dir] > 0 ? sys.behaviour[dir] : 1.0;
    double ag = 0, s = 0;
    if (code == QUAKE_EN_1998) {
        ag = sys.spectrum_en[0];
        p.low_start = 2.0 / 3.0;
        if (dir == QUAKE_V) {
            // EN 1998-1 3.2.2.5(6): expressions (3.13)-(3.16) of the design spectrum, plateau
            // factor 2.5 included (3.0 belongs to the elastic vertical spectrum), with a_vg =
            // ratio * a_g, S = 1 and the periods of Table 3.4; the record has no vertical ones.
            s = kEnVertical.s;
            p.tb = kEnVertical.tb;
            p.tc = kEnVertical.tc;
            p.td = kEnVertical.td;
        } else {
            s = sys.spectrum_en[1];
            p.tb = sys.spectrum_en[3];
            p.tc = sys.spectrum_en[4];
            p.td = sys.spectrum_en[5];
        }
        // Lower bound beta * a_g, or beta * a_vg for the vertical direction.
        p.floor = sys.spectrum_en[2] * gamma * ag * ratio;
        p.floor_from = p.tc;
    } else {
        ag = zone_ag(code, sys.quake_zone);
        const GroundRow row = ground_row(code, sys.ground_class);
        s = row.s;
        p.tb = row.tb;
        p.tc = row.tc;
        p.td = row.td;
        if (dir == QUAKE_V && code == QUAKE_DIN_4149) {
            p.tc = 0.2;
            p.td = 2.0;
        } else if (dir == QUAKE_V && code == QUAKE_DIN_EN_1998) {
            p.tb = 0.05;
            p.tc = 0.2;
            p.td = 2.0;
        }
        if (code == QUAKE_DIN_EN_1998 && dir == QUAKE_V) p.eta = 3.0;
        if (code == QUAKE_SIA_261) {
            p.low_start = 0.67;
            p.floor = 0.1 * gamma * ag;
            p.floor_from = p.td;
        }
    }
    p.base = s * ag * gamma * ratio;
    p.plateau = p.eta * p.base / p.q;
    return p;
}

double spectrum_value(const SystemRecord& sys, double t, int i) {
    const SpectrumParams p = spectrum_params(sys, i);
    if (t < 0) return std::max(p.base, p.plateau);
    double v;
    if (t < p.tb) {
        v = ((p.eta / p.q - p.low_start) * t / p.tb + p.low_start) * p.base;
    } else if (t < p.tc || t <= 0) {
        v = p.plateau;
    } else if (t < p.td) {
        v = p.plateau * p.tc / t;
    } else {
        v = p.plateau * p.tc * p.td / (t * t);
    }
    if (p.floor > 0 && t >= p.floor_from) v = std::max(v, p.floor);
    return v;
}

void spectrum_switch_code(SystemRecord& sys, int code) {
    if (code == sys.quake_code) return;
    if (code == QUAKE_DIN_4149 || code == QUAKE_DIN_EN_1998) {
        sys.quake_zone = std::min(sys.quake_zone, 2);
    } else if (code == QUAKE_SIA_261) {
        sys.ground_class = std::min(sys.ground_class, 4);
    } else if (code == QUAKE_EN_1998) {
        const int from = effective_code(sys.quake_code);
        if (from != QUAKE_EN_1998) {
            const GroundRow row = ground_row(from, sys.ground_class);
            sys.spectrum_en[0] = zone_ag(from, sys.quake_zone);
            sys.spectrum_en[1] = row.s;
            sys.spectrum_en[2] = from == QUAKE_SIA_261 ? 0.1 : 0.0;
            sys.spectrum_en[3] = row.tb;
            sys.spectrum_en[4] = row.tc;
            sys.spectrum_en[5] = row.td;
        }
    }
    sys.quake_code = code;
}

double spectrum_value(double t, int i) {
    SystemRecord sys;
    if (!dbm_get(CHAP_RUMO, 1, &sys)) return 0;
    if (t == -2.0) {
        spectrum_switch_code(sys, i);
        dbm_put(CHAP_RUMO, 1, &sys);
        return 0;
    }
    return spectrum_value(sys, t, i);
}

ModalShare quake_mode_share(const SystemRecord& sys, const DynaRecord& mode) {
    ModalShare out;
    if (!(mode.omega2 > 0) || !std::isfinite(mode.omega2)) return out;
    // Shapes that are not scaled to a generalized mass of 1 are divided by it.
    const double rm = mode.rm > 0 ? mode.rm : 1.0;
    const double alpha = std::numbers::pi / 4 * sys.quake_angle / 45;
    const double c = std::cos(alpha), s = std::sin(alpha);
    const double period = 2 * std::numbers::pi / std::sqrt(mode.omega2);
    // The total mass of each direction follows from its ratio = part² / M; a direction without
    // participation takes that of another.
    double total[3] = {0, 0, 0}, any = 0;
    for (int k = 0; k < 3; ++k) {
        if (mode.mass_ratio[k] > 0 && mode.part[k] != 0) {
            total[k] = mode.part[k] * mode.part[k] / mode.mass_ratio[k];
            if (any == 0) any = total[k];
        }
    }
    for (double& m : total)
        if (m == 0) m = any;
    // The mass of an oblique direction is the total mass projected on it.
    const double dir_total[3] = {total[0] * c * c + total[1] * s * s,
                                 total[1] * c * c + total[0] * s * s, total[2]};
    for (int i = 0; i < 3; ++i) {
        const double part = direction_projection(mode.part, c, s, i);
        out.factor[i] = spectrum_value(sys, period, i) / mode.omega2 * part / rm;
        out.mass[i] = dir_total[i] > 0 ? part * part / (rm * dir_total[i]) : 0.0;
    }
    out.usable = true;
    return out;
}

double quake_prepare() {
    SystemRecord sys;
    if (!dbm_get(CHAP_RUMO, 1, &sys)) return 0;
    int flags = sys.quake_dirs;
    if (sys.vertical_share == 0) flags &= ~QUAKE_BIT_V;
    sys.quake_dirs = flags;
    double limit[3];
    for (int i = 0; i < 3; ++i) limit[i] = (flags & (1 << i)) ? sys.mass_fraction : 0.0;

    double sum[3] = {0, 0, 0};
    double reached = 0;
    const int modes = dbm_mrec(CHAP_DYNA);
    int last = 0;
    for (int j = 1; j <= modes; ++j) {
        DynaRecord mode;
        if (!dbm_get(CHAP_DYNA, j, &mode)) continue;
        last = j;
        const ModalShare share = quake_mode_share(sys, mode);
        for (int i = 0; i < 3; ++i) mode.quake_factor[i] = share.factor[i];
        reached = 1;
        for (int i = 0; i < 3; ++i) {
            if (sum[i] < limit[i]) {
                sum[i] += share.mass[i];
                if (sum[i] <= 1) reached = std::min(reached, sum[i]);
            }
        }
        dbm_put(CHAP_DYNA, j, &mode);
        if (reached >= sys.mass_fraction) break;
    }
    sys.nfreq_used = std::min(last, modes);
    dbm_put(CHAP_RUMO, 1, &sys);
    return reached;
}

double SpectrumPlot::x_of(double t) const {
    return (std::log10(t) + 2) * (width - 33) / 3.0 + 22;
}

double SpectrumPlot::y_of(double v) const {
    return (1 - v / top) * (height - 45) + 28;
}

namespace {

// Splits a polyline at the horizontal line y = limit and keeps the parts with y >= limit (the
// plot's y grows downwards, so these are the values below the top).
void add_cut_at_top(std::vector<PlotLine>& lines, const PlotLine& line, double limit) {
    PlotLine part{line.color, {}, {}};
    auto flush = [&] {
        if (part.x.size() >= 2) lines.push_back(part);
        part.x.clear();
        part.y.clear();
    };
    for (std::size_t k = 0; k < line.x.size(); ++k) {
        const bool inside = line.y[k] >= limit - 1e-9;
        if (k > 0 && inside != (line.y[k - 1] >= limit - 1e-9)) {
            const double f = (limit - line.y[k - 1]) / (line.y[k] - line.y[k - 1]);
            part.x.push_back(line.x[k - 1] + f * (line.x[k] - line.x[k - 1]));
            part.y.push_back(limit);
            if (!inside) flush();
        }
        if (inside) {
            part.x.push_back(line.x[k]);
            part.y.push_back(line.y[k]);
        }
    }
    flush();
}

}  // namespace

SpectrumPlot spectrum_plot(const SystemRecord& sys, int width, int height, int dirs, double t1,
                           double t2, double zoom) {
    static constexpr PlotColor kGrid{196, 196, 196}, kBlack{0, 0, 0};
    static constexpr PlotColor kDir[3] = {{0, 0, 200}, {0, 150, 200}, {150, 0, 200}};
    static constexpr char kLetter[3] = {'h', 'o', 'v'};
    SpectrumPlot plot;
    plot.width = width;
    plot.height = height;
    double top = 0;
    for (int i = 0; i < 3; ++i) top = std::max(top, spectrum_value(sys, -1, i));
    plot.top = std::max(0.1, zoom > 0 ? top / zoom : top);
    const double top_y = plot.y_of(plot.top);
    const double w = width - 33, h = height - 45;
    const double axis = h + 28;

    for (int decade = -2; decade <= 1; ++decade) {
        const double unit = std::pow(10.0, decade);
        for (int k = 1; k <= (decade == 1 ? 1 : 9); ++k) {
            const double t = k * unit;
            const double x = plot.x_of(t);
            plot.lines.push_back({kGrid, {x, x}, {23, axis}});
            if (k == 1) {
                const int decimals = std::max(0, -decade);
                plot.texts.push_back({kBlack, x, axis, false, format_c("%.*lfs", decimals, t)});
            }
        }
    }
    plot.texts.push_back({kBlack, 22, 19, true, "m/s²"});

    const double third = plot.top / 3;
    const double power = std::pow(10.0, std::floor(std::log10(third)));
    const double step = std::floor(third / power) * power;
    for (int k = 0; k * step <= plot.top * (1 + 1e-12); ++k) {
        const double v = k * step;
        const double y = plot.y_of(v);
        plot.lines.push_back({kGrid, {22, w + 22}, {y, y}});
        if (k > 0) plot.texts.push_back({kBlack, 22, y, true, format_c("%.1lf ", v)});
    }

    const double marks[2] = {t1, t2};
    static constexpr PlotColor kMark[2] = {{200, 0, 0}, {0, 150, 0}};
    for (int m = 0; m < 2; ++m) {
        if (marks[m] > 0) {
            const double row = m == 0 ? 15 : 26;
            double highest = 0;
            for (int i = 0; i < 3; ++i) {
                if (!(dirs & (1 << i))) continue;
                const double v = spectrum_value(sys, marks[m], i);
                highest = std::max(highest, v);
                plot.texts.push_back({kDir[i], (i + 1) * w / 4 + 22, row, false,
                                      format_c("  a%c=%.3lf ", kLetter[i], v)});
            }
            plot.texts.push_back({kMark[m], 22, row, false, format_c("  T=%6.3lfs ", marks[m])});
            const double lg = std::log10(marks[m]);
            if (lg >= -2 && lg <= 1) {
                const double x = plot.x_of(marks[m]);
                plot.lines.push_back(
                    {kMark[m], {x, x}, {axis, std::max(top_y, plot.y_of(highest))}});
            }
        }
    }

    for (int i = 2; i >= 0; --i) {
        if (!(dirs & (1 << i))) continue;
        PlotLine curve{kDir[i], {}, {}};
        for (int k = 0; k <= 75; ++k) {
            const double t = std::pow(10.0, -2 + 0.04 * k);
            curve.x.push_back(plot.x_of(t));
            curve.y.push_back(plot.y_of(spectrum_value(sys, t, i)));
        }
        add_cut_at_top(plot.lines, curve, top_y);
    }
    return plot;
}

}  // namespace rumo
