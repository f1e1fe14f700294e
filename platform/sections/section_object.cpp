// Geometry operations and the byte layout of a section object.
//
// Byte layout (little-endian): "RSEC", u32 layout version, i32 kind, i32 calc type, u32 line
// count, then per line the kind byte, 7 zero bytes and the ten doubles of WLine in field order,
// then one i32 group per line. Version 1 ends there. Version 2, written only for an object with
// published values, appends a u32 mask of the values given (bit 0 area, 1 iy, 2 iz, 3 iyz, 4 it,
// 5 iw) and the six doubles in that order (0 where not given). Both are read. Layout numbers must
// never be reused for another layout.
#include "platform/sections/section_object.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace rumo {
namespace {

constexpr uint32_t kLayoutPlain = 1;
constexpr uint32_t kLayoutPublished = 2;
constexpr std::size_t kHeaderSize = 4 + 4 + 4 + 4 + 4;
constexpr std::size_t kLineSize = 88;
constexpr std::size_t kPublishedSize = 4 + 6 * 8;
constexpr uint32_t kPublishedMask = 0x3f;

constexpr std::optional<double> PublishedValues::*kPublishedFields[6] = {
    &PublishedValues::area, &PublishedValues::iy, &PublishedValues::iz,
    &PublishedValues::iyz,  &PublishedValues::it, &PublishedValues::iw};

void put_u32(std::vector<std::byte>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xffu));
}

void put_f64(std::vector<std::byte>& out, double d) {
    const auto v = std::bit_cast<uint64_t>(d);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xffu));
}

uint32_t get_u32(std::span<const std::byte> in, std::size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    return v;
}

double get_f64(std::span<const std::byte> in, std::size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(in[at + i]) << (8 * i);
    return std::bit_cast<double>(v);
}

constexpr double WLine::*kLineFields[10] = {
    &WLine::y1, &WLine::z1,      &WLine::y2,      &WLine::z2,       &WLine::t1,
    &WLine::t2, &WLine::r_left1, &WLine::r_left2, &WLine::r_right1, &WLine::r_right2};

}  // namespace

void SectionObject::init(int new_kind) {
    kind = new_kind == SECTION_SOLID ? SECTION_SOLID : SECTION_THIN_WALLED;
    calc_type = 0;
    lines.clear();
    groups.clear();
    published.reset();
}

void SectionObject::add_line(const WLine& line, int group) {
    lines.push_back(line);
    groups.push_back(group);
}

void SectionObject::move(double dy, double dz) {
    for (auto& l : lines) {
        l.y1 += dy;
        l.y2 += dy;
        l.z1 += dz;
        l.z2 += dz;
    }
}

bool SectionObject::mirror(int mode) {
    if (mode < 0 || mode > 2) return false;
    const bool flip_z = mode == 0 || mode == 2;
    const bool flip_y = mode == 1 || mode == 2;
    for (auto& l : lines) {
        if (flip_z) {
            l.z1 = -l.z1;
            l.z2 = -l.z2;
        }
        if (flip_y) {
            l.y1 = -l.y1;
            l.y2 = -l.y2;
        }
        // One reflection turns the wall's left into its right; two cancel.
        if (flip_y != flip_z) {
            std::swap(l.r_left1, l.r_right1);
            std::swap(l.r_left2, l.r_right2);
        }
    }
    if (published && published->iyz && flip_y != flip_z) published->iyz = -*published->iyz;
    return true;
}

void SectionObject::rotate(double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (auto& l : lines) {
        const double y1 = c * l.y1 - s * l.z1;
        const double z1 = s * l.y1 + c * l.z1;
        const double y2 = c * l.y2 - s * l.z2;
        const double z2 = s * l.y2 + c * l.z2;
        l.y1 = y1;
        l.z1 = z1;
        l.y2 = y2;
        l.z2 = z2;
    }
    if (!published || angle == 0.0) return;
    PublishedValues& p = *published;
    if (p.iy && p.iz && p.iyz) {
        // iz = int y^2, iy = int z^2, iyz = int y z of the turned body.
        const double iz = *p.iz, iy = *p.iy, iyz = *p.iyz;
        p.iz = c * c * iz - 2.0 * c * s * iyz + s * s * iy;
        p.iy = s * s * iz + 2.0 * c * s * iyz + c * c * iy;
        p.iyz = c * s * (iz - iy) + (c * c - s * s) * iyz;
    } else {
        // Without the whole tensor the turned moments are unknown; the lines give them.
        p.iy.reset();
        p.iz.reset();
        p.iyz.reset();
    }
}

std::vector<std::byte> SectionObject::serialise() const {
    std::vector<std::byte> out;
    out.reserve(kHeaderSize + lines.size() * (kLineSize + 4));
    for (char c : {'R', 'S', 'E', 'C'}) out.push_back(static_cast<std::byte>(c));
    put_u32(out, published ? kLayoutPublished : kLayoutPlain);
    put_u32(out, static_cast<uint32_t>(kind));
    put_u32(out, static_cast<uint32_t>(calc_type));
    put_u32(out, static_cast<uint32_t>(lines.size()));
    for (const auto& l : lines) {
        out.push_back(static_cast<std::byte>(static_cast<uint8_t>(l.kind)));
        for (int i = 0; i < 7; ++i) out.push_back(std::byte{0});
        for (auto field : kLineFields) put_f64(out, l.*field);
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        put_u32(out, static_cast<uint32_t>(i < groups.size() ? groups[i] : 0));
    if (published) {
        uint32_t mask = 0;
        for (int k = 0; k < 6; ++k)
            if ((*published).*kPublishedFields[k]) mask |= 1u << k;
        put_u32(out, mask);
        for (auto field : kPublishedFields) put_f64(out, ((*published).*field).value_or(0.0));
    }
    return out;
}

std::optional<SectionObject> SectionObject::deserialise(std::span<const std::byte> in) {
    if (in.size() < kHeaderSize || std::memcmp(in.data(), "RSEC", 4) != 0) return std::nullopt;
    const uint32_t layout = get_u32(in, 4);
    if (layout != kLayoutPlain && layout != kLayoutPublished) return std::nullopt;
    const std::size_t tail = layout == kLayoutPublished ? kPublishedSize : 0;
    const auto kind = static_cast<int32_t>(get_u32(in, 8));
    if (kind != SECTION_THIN_WALLED && kind != SECTION_SOLID) return std::nullopt;
    const uint32_t count = get_u32(in, 16);
    // Compare without multiplying first, so a huge count cannot overflow.
    if (in.size() < kHeaderSize + tail) return std::nullopt;
    if (count > (in.size() - kHeaderSize - tail) / (kLineSize + 4)) return std::nullopt;
    if (in.size() != kHeaderSize + static_cast<std::size_t>(count) * (kLineSize + 4) + tail)
        return std::nullopt;
    SectionObject obj;
    obj.kind = kind;
    obj.calc_type = static_cast<int32_t>(get_u32(in, 12));
    std::size_t at = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        WLine l;
        l.kind = static_cast<int8_t>(in[at]);
        std::size_t field_at = at + 8;
        for (auto field : kLineFields) {
            l.*field = get_f64(in, field_at);
            if (!std::isfinite(l.*field)) return std::nullopt;
            field_at += 8;
        }
        obj.lines.push_back(l);
        at += kLineSize;
    }
    for (uint32_t i = 0; i < count; ++i, at += 4)
        obj.groups.push_back(static_cast<int32_t>(get_u32(in, at)));
    if (layout == kLayoutPublished) {
        const uint32_t mask = get_u32(in, at);
        if ((mask & ~kPublishedMask) != 0) return std::nullopt;
        at += 4;
        PublishedValues p;
        for (int k = 0; k < 6; ++k, at += 8) {
            const double v = get_f64(in, at);
            if (!std::isfinite(v)) return std::nullopt;
            if (mask & (1u << k)) p.*kPublishedFields[k] = v;
        }
        obj.published = p;
    }
    return obj;
}

}  // namespace rumo
