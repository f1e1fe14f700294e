// The reinforcement picture; see reinforcement_picture.h.
#include "platform/sections/reinforcement_picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/sections/teq.h"

namespace rumo {

namespace {

constexpr int BARS_ON_CIRCLE = 8;
constexpr double MARGIN_SHARE = 0.08;

}  // namespace

SectionSketch TEQEXT_Picture(int object, int width, int height, int size, std::string_view labels,
                             const double* data) {
    SectionSketch sk;
    sk.width = width;
    sk.height = height;
    sk.text_size = size;
    const int count = TEQ_PRO_GetDrawingPointsEx(object, -1, 3, nullptr);
    if (count <= 0 || width <= 0 || height <= 0) return sk;
    std::vector<OutlinePoint> points(static_cast<size_t>(count));
    TEQ_PRO_GetDrawingPointsEx(object, -1, 3, points.data());

    double lo_y = 1e300, hi_y = -1e300, lo_z = 1e300, hi_z = -1e300;
    for (const OutlinePoint& p : points) {
        lo_y = std::min(lo_y, p.y);
        hi_y = std::max(hi_y, p.y);
        lo_z = std::min(lo_z, p.z);
        hi_z = std::max(hi_z, p.z);
    }
    const double margin = MARGIN_SHARE * std::min(width, height) + size;
    const double span_y = std::max(hi_y - lo_y, 1e-9);
    const double span_z = std::max(hi_z - lo_z, 1e-9);
    sk.scale =
        std::max(std::min((width - 2 * margin) / span_y, (height - 2 * margin) / span_z), 1e-9);
    sk.origin = {width / 2.0 - sk.scale * (lo_y + hi_y) / 2,
                 height / 2.0 - sk.scale * (lo_z + hi_z) / 2};
    const auto at = [&](double y, double z) {
        return SketchPoint{sk.origin.x + sk.scale * y, sk.origin.y + sk.scale * z};
    };

    std::vector<SketchPoint> contour;
    for (const OutlinePoint& p : points) {
        if (p.pen == 0.0 && !contour.empty()) {
            sk.outline.push_back(std::move(contour));
            contour.clear();
        }
        contour.push_back(at(p.y, p.z));
    }
    if (!contour.empty()) sk.outline.push_back(std::move(contour));
    if (labels.find('u') == std::string_view::npos) sk.outline.clear();

    if (labels.find('K') != std::string_view::npos) {
        const double reach_y = std::max(std::abs(lo_y), std::abs(hi_y)) * 1.15;
        const double reach_z = std::max(std::abs(lo_z), std::abs(hi_z)) * 1.15;
        sk.axes.push_back({at(-reach_y, 0), at(reach_y, 0)});
        sk.axes.push_back({at(0, -reach_z), at(0, reach_z)});
        sk.texts.push_back({at(reach_y, 0), "y"});
        sk.texts.push_back({at(0, reach_z), "z"});
    }

    if (labels.find('b') == std::string_view::npos || !data) return sk;
    const double d_n = data[0];
    const double angle = data[2];
    const double d_m = data[3];
    double design_angle = 0;
    if (TEQEXT_GetInfo(object, design_angle) == TYPE_SOLID_CIRCLE) {
        const double radius = std::max({hi_y - lo_y, hi_z - lo_z}) / 2 - d_n;
        const double cy = (lo_y + hi_y) / 2, cz = (lo_z + hi_z) / 2;
        std::vector<SketchPoint> ring;
        for (int i = 0; i < BARS_ON_CIRCLE; ++i) {
            const double a = angle + 2 * std::numbers::pi * i / BARS_ON_CIRCLE;
            sk.bars.push_back(at(cy + radius * std::cos(a), cz + radius * std::sin(a)));
            ring.push_back(sk.bars.back());
        }
        ring.push_back(ring.front());
        sk.layers.push_back(std::move(ring));
    } else {
        // The extent in the design axes m (at `angle` from y) and n.
        const double c = std::cos(angle), s = std::sin(angle);
        double lo_m = 1e300, hi_m = -1e300, lo_n = 1e300, hi_n = -1e300;
        for (const OutlinePoint& p : points) {
            const double m = p.y * c + p.z * s, n = -p.y * s + p.z * c;
            lo_m = std::min(lo_m, m);
            hi_m = std::max(hi_m, m);
            lo_n = std::min(lo_n, n);
            hi_n = std::max(hi_n, n);
        }
        const double m0 = lo_m + d_m, m1 = hi_m - d_m, n0 = lo_n + d_n, n1 = hi_n - d_n;
        const auto from_mn = [&](double m, double n) { return at(m * c - n * s, m * s + n * c); };
        for (double n : {n0, n1}) {
            sk.layers.push_back({from_mn(m0, n), from_mn(m1, n)});
            sk.bars.push_back(from_mn(m0, n));
            sk.bars.push_back(from_mn(m1, n));
        }
    }
    sk.bar_radius = std::max(2.0, size / 5.0);
    return sk;
}

}  // namespace rumo
