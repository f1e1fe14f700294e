// Section pictures and the small PNG writer they need.
#include "platform/sections/section_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <zlib.h>

#include "platform/sections/teq.h"

namespace rumo {
namespace {

std::uint32_t crc32(const unsigned char* data, std::size_t n, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

void chunk(std::vector<unsigned char>& out, const char* type,
           const std::vector<unsigned char>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<unsigned char> png_encode_grey(int width, int height,
                                           const std::vector<std::uint8_t>& pixels) {
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return {};
    std::vector<unsigned char> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace
    chunk(out, "IHDR", header);
    // Scanlines with filter byte 0, deflated: the pictures are mostly white, and a document with
    // many of them is read much faster by word processors when they are small.
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(width + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
        raw.insert(raw.end(), row, row + width);
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    z.resize(size);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

std::vector<unsigned char> section_picture_png(int object, const Projection& projection, int width,
                                               int height) {
    const int count = TEQ_PRO_GetDrawingPointsEx(object, -1, 3, nullptr);
    if (count <= 0 || width < 8 || height < 8) return {};
    std::vector<OutlinePoint> points(static_cast<std::size_t>(count));
    TEQ_PRO_GetDrawingPointsEx(object, -1, 3, points.data());
    double size = 0.0;
    for (const auto& p : points) size = std::max({size, std::abs(p.y), std::abs(p.z)});
    const double depth = size;
    std::array<double, 3> ux{}, uy{};
    for (int k = 0; k < 3; ++k) {
        const double a = projection.angle[k] * std::numbers::pi / 180.0;
        ux[static_cast<std::size_t>(k)] = projection.scale[k] * std::cos(a);
        uy[static_cast<std::size_t>(k)] = projection.scale[k] * std::sin(a);
    }
    const auto project = [&](double x, double y, double z) {
        return std::array<double, 2>{x * ux[0] + y * ux[1] + z * ux[2],
                                     x * uy[0] + y * uy[1] + z * uy[2]};
    };
    // Segments of both outlines and the lines that join them.
    std::vector<std::array<std::array<double, 2>, 2>> lines;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const OutlinePoint& p = points[i];
        const bool closes = i + 1 == points.size() || points[i + 1].pen == 0.0;
        std::size_t first = i;
        while (first > 0 && points[first].pen != 0.0) --first;
        const OutlinePoint& q = closes ? points[first] : points[i + 1];
        for (double x : {0.0, depth}) lines.push_back({project(x, p.y, p.z), project(x, q.y, q.z)});
        lines.push_back({project(0.0, p.y, p.z), project(depth, p.y, p.z)});
    }
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const auto& l : lines)
        for (const auto& e : l)
            for (int k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], e[static_cast<std::size_t>(k)]);
                hi[k] = std::max(hi[k], e[static_cast<std::size_t>(k)]);
            }
    const double margin = 4.0;
    const double span = std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-9});
    const double zoom = std::min((width - 2 * margin) / std::max(hi[0] - lo[0], span * 1e-3),
                                 (height - 2 * margin) / std::max(hi[1] - lo[1], span * 1e-3));
    // Centred in the picture.
    const double off_x = (width - (hi[0] - lo[0]) * zoom) / 2.0;
    const double off_y = (height - (hi[1] - lo[1]) * zoom) / 2.0;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 255);
    const auto plot = [&](double px, double py) {
        const int x = static_cast<int>(std::lround(px));
        const int y = static_cast<int>(std::lround(py));
        if (x >= 0 && x < width && y >= 0 && y < height)
            pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] = 0;
    };
    for (const auto& l : lines) {
        const double x0 = off_x + (l[0][0] - lo[0]) * zoom;
        const double y0 = height - off_y - (l[0][1] - lo[1]) * zoom;
        const double x1 = off_x + (l[1][0] - lo[0]) * zoom;
        const double y1 = height - off_y - (l[1][1] - lo[1]) * zoom;
        const int steps =
            static_cast<int>(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)))) + 1;
        for (int s = 0; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            plot(x0 + t * (x1 - x0), y0 + t * (y1 - y0));
        }
    }
    return png_encode_grey(width, height, pixels);
}

}  // namespace rumo
