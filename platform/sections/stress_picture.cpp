// The stress picture; see stress_picture.h.
#include "platform/sections/stress_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/sections/plastic_report.h"
#include "platform/sections/section_picture.h"
#include "platform/sections/teq.h"

namespace rumo {
namespace {

using P2 = std::array<double, 2>;
using Line = std::array<P2, 2>;

struct Ordinate {
    double y = 0.0, z = 0.0;  // object coordinates of the stress point
    double value = 0.0;
};

// Stress points along an element, as the searches place them (the drawing caps them).
int divisions(double length, double spacing) {
    if (!(spacing > 0.0)) return 4;
    const double ratio = std::max(2.0, length / spacing);
    return std::min(2 * static_cast<int>(std::min(ratio, 100.0)), 200);
}

double stress_of(int kind, const double f[8], const double k[K_COUNT]) {
    const double sigma = 10.0 * f[0] * k[K_N] + 1000.0 * f[4] * k[K_MY] + 1000.0 * f[5] * k[K_MZ] +
                         100000.0 * f[7] * k[K_MW];
    const double tau = 10.0 * f[1] * k[K_VY] + 10.0 * f[2] * k[K_VZ] + 1000.0 * f[3] * k[K_MX] +
                       1000.0 * f[6] * k[K_MXS];
    if (kind == 0) return sigma;
    if (kind == 1) return tau;
    return std::sqrt(sigma * sigma + 3.0 * tau * tau);
}

// The ordinates of every element, each element's points in order.
std::vector<std::vector<Ordinate>> ordinates(int object, int type, int kind, double spacing,
                                             const double f[8]) {
    std::vector<std::vector<Ordinate>> out;
    SectionValues values;
    if (TEQEXT_GetValues(object, values) == 0) return out;
    const int parts = TEQ_PRO_GetnTqe(object, 0);
    for (int e = 0; e < parts; ++e) {
        TqeRecord part;
        if (TEQ_PRO_GetResultTqe(object, 0, e, part) < 0 || part.kind == 1) continue;
        const int d = divisions(part.length, spacing);
        std::vector<Ordinate> line;
        for (int i = 0; i <= d; ++i) {
            const double t = static_cast<double>(i) / d;
            Ordinate o{part.y1_abs + t * (part.y2_abs - part.y1_abs),
                       part.z1_abs + t * (part.z2_abs - part.z1_abs), 0.0};
            bool found = false;
            for (int edge = type / 100 - 2; edge < 2; edge += 2) {
                double k[K_COUNT];
                if (TEQEXT_Stresses(values, part, type, edge, t, 0, 0, k) != STRESS_OK) continue;
                const double v = stress_of(kind, f, k);
                if (!found || std::abs(v) > std::abs(o.value)) o.value = v;
                found = true;
            }
            if (found && std::isfinite(o.value)) line.push_back(o);
        }
        if (!line.empty()) out.push_back(std::move(line));
    }
    return out;
}

// A grey raster with lines.
class Canvas {
  public:
    Canvas(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, 255) {}
    void line(P2 a, P2 b, std::uint8_t grey) {
        const int steps =
            static_cast<int>(std::ceil(std::max(std::abs(b[0] - a[0]), std::abs(b[1] - a[1])))) + 1;
        for (int s = 0; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            const int x = static_cast<int>(std::lround(a[0] + t * (b[0] - a[0])));
            const int y = static_cast<int>(std::lround(a[1] + t * (b[1] - a[1])));
            if (x < 0 || x >= width_ || y < 0 || y >= height_) continue;
            std::uint8_t& p = pixels_[static_cast<std::size_t>(y) * width_ + x];
            p = std::min(p, grey);
        }
    }
    std::vector<unsigned char> png() const { return png_encode_grey(width_, height_, pixels_); }

  private:
    int width_, height_;
    std::vector<std::uint8_t> pixels_;
};

constexpr std::uint8_t kOutline = 0;
constexpr std::uint8_t kDiagram = 0;
constexpr std::uint8_t kHatch = 150;

}  // namespace

RtfPicture TEQEXT_StressPicture(int object, double width_cm, double height_cm, double share,
                                int type, int code, double spacing, double governing,
                                const double forces[8]) {
    RtfPicture picture;
    picture.width_cm = width_cm;
    picture.height_cm = height_cm;
    if (!(width_cm >= 0.1) || !(height_cm >= 0.1) || width_cm > 100.0 || height_cm > 100.0)
        return picture;
    const int count = TEQ_PRO_GetDrawingPointsEx(object, -1, 3, nullptr);
    if (count <= 0) return picture;
    std::vector<OutlinePoint> outline(static_cast<std::size_t>(count));
    TEQ_PRO_GetDrawingPointsEx(object, -1, 3, outline.data());

    const Projection projection = check_projection();
    std::array<P2, 3> axis{};
    for (std::size_t k = 0; k < 3; ++k) {
        const double a = projection.angle[k] * std::numbers::pi / 180.0;
        axis[k] = {projection.scale[k] * std::cos(a), projection.scale[k] * std::sin(a)};
    }
    const auto project = [&](double x, double y, double z) -> P2 {
        return {x * axis[0][0] + y * axis[1][0] + z * axis[2][0],
                x * axis[0][1] + y * axis[1][1] + z * axis[2][1]};
    };

    struct Drawn {
        Line line;
        std::uint8_t grey;
    };
    std::vector<Drawn> lines;
    double lo_y = 1e300, hi_y = -1e300, lo_z = 1e300, hi_z = -1e300;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const OutlinePoint& p = outline[i];
        lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
        lo_z = std::min(lo_z, p.z), hi_z = std::max(hi_z, p.z);
        const bool closes = i + 1 == outline.size() || outline[i + 1].pen == 0.0;
        std::size_t first = i;
        while (first > 0 && outline[first].pen != 0.0) --first;
        const OutlinePoint& q = closes ? outline[first] : outline[i + 1];
        lines.push_back({{project(0.0, p.y, p.z), project(0.0, q.y, q.z)}, kOutline});
    }

    const double f[8] = {forces[0], forces[1], forces[2], forces[3],
                         forces[4], forces[5], forces[6], forces[7]};
    if (code & kStressDiagram) {
        const auto diagram = ordinates(object, type, code & 7, spacing, f);
        double reference = std::isfinite(governing) ? std::abs(governing) : 0.0;
        for (const auto& line : diagram)
            for (const Ordinate& o : line) reference = std::max(reference, std::abs(o.value));
        const double size = std::max(hi_y - lo_y, hi_z - lo_z);
        const double scale = reference > 0.0 ? std::clamp(share, 0.0, 2.0) * size / reference : 0.0;
        // Without stresses of the kind there is no diagram to draw.
        for (const auto& line : scale > 0.0 ? diagram : decltype(diagram){})
            for (std::size_t i = 0; i < line.size(); ++i) {
                const Ordinate& o = line[i];
                const P2 tip = project(o.value * scale, o.y, o.z);
                lines.push_back({{project(0.0, o.y, o.z), tip}, kHatch});
                if (i > 0) {
                    const Ordinate& b = line[i - 1];
                    lines.push_back({{project(b.value * scale, b.y, b.z), tip}, kDiagram});
                }
            }
    }

    const int width = static_cast<int>(std::lround(width_cm * kStressPicturePerCm));
    const int height = static_cast<int>(std::lround(height_cm * kStressPicturePerCm));
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const Drawn& d : lines)
        for (const P2& e : d.line)
            for (std::size_t k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], e[k]);
                hi[k] = std::max(hi[k], e[k]);
            }
    const double margin = 4.0;
    const double span = std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-9});
    const double zoom = std::min((width - 2 * margin) / std::max(hi[0] - lo[0], span * 1e-3),
                                 (height - 2 * margin) / std::max(hi[1] - lo[1], span * 1e-3));
    const double off_x = (width - (hi[0] - lo[0]) * zoom) / 2.0;
    const double off_y = (height - (hi[1] - lo[1]) * zoom) / 2.0;
    const auto pixel = [&](const P2& p) -> P2 {
        return {off_x + (p[0] - lo[0]) * zoom, height - off_y - (p[1] - lo[1]) * zoom};
    };
    Canvas canvas(width, height);
    for (const Drawn& d : lines) canvas.line(pixel(d.line[0]), pixel(d.line[1]), d.grey);
    picture.png = canvas.png();
    return picture;
}

}  // namespace rumo
