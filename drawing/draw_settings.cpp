/*
 * Converts the drawing settings to and from their fixed byte layout and computes a checksum over
 * the same bytes. Writing and the checksum both start from pack_groups, which lays all fields out
 * in file order, so the two cannot drift apart. Read walks the same order field by field, because
 * it must cope with input that ends early. A change of layout therefore has to be made in
 * SettingsGroups, pack_groups, Read and AddToChecksum together.
 */
#include "drawing/draw_settings.h"

#include <bit>
#include <cstring>

namespace rumo {

CDrawSettings g_settings;

namespace {

// Groups of the settings part as they follow one another in the file and in the checksum.
struct SettingsGroups {
    // Byte arrays only, so the struct has no padding and can be written as one block; a double or
    // int16_t member here could bring padding in. The sizes add up to 235.
    uint8_t layers[6];
    uint8_t colours[14];
    uint8_t heights[24];
    uint8_t styles[66];
    uint8_t charWidth[8];
    uint8_t charSpacing[8];
    uint8_t lineSpacing[8];
    uint8_t dimStyle[2];
    uint8_t axisLinetype[2];
    // In the file this byte stands before viewScale, although CDrawSettings declares the two the
    // other way round.
    uint8_t showAxes[1];
    uint8_t viewScale[8];
    std::array<uint8_t, HeadingBlock::SIZE> heading;
    std::array<uint8_t, DimBlock::SIZE> dims;
    std::array<uint8_t, LabelBlock::SIZE> labels;
};

SettingsGroups pack_groups(const CDrawSettings& s) {
    SettingsGroups g{};
    const int16_t layers[3] = {s.sectionLayer, s.labelLayer, s.dimLayer};
    for (int i = 0; i < 3; ++i) store_i16(g.layers + 2 * i, layers[i]);
    const int16_t colours[7] = {s.edgeViewColour, s.edgeCutColour, s.axisColour,   s.labelColour,
                                s.headingColour,  s.dimTextColour, s.dimLineColour};
    for (int i = 0; i < 7; ++i) store_i16(g.colours + 2 * i, colours[i]);
    store_f64(g.heights, s.labelTextHeight);
    store_f64(g.heights + 8, s.headingTextHeight);
    store_f64(g.heights + 16, s.dimTextHeight);
    // All 33 bytes are copied, so whatever stands behind the NUL also reaches the file and the
    // checksum.
    std::memcpy(g.styles, s.labelTextStyle, 33);
    std::memcpy(g.styles + 33, s.headingTextStyle, 33);
    store_f64(g.charWidth, s.charWidth);
    store_f64(g.charSpacing, s.charSpacing);
    store_f64(g.lineSpacing, s.lineSpacing);
    store_i16(g.dimStyle, s.dimStyle);
    store_i16(g.axisLinetype, s.axisLinetype);
    g.showAxes[0] = s.showAxes;
    store_f64(g.viewScale, s.viewScale);
    g.heading = s.heading.Pack();
    g.dims = s.dims.Pack();
    g.labels = s.labels.Pack();
    return g;
}

// Byte 32 is overwritten in any case, so input without a NUL loses its last character instead of
// running past the field.
void copy_text(char (&field)[33], const uint8_t* in) {
    std::memcpy(field, in, 33);
    field[32] = '\0';
}

}  // namespace

std::array<uint8_t, HeadingBlock::SIZE> HeadingBlock::Pack() const {
    std::array<uint8_t, SIZE> b{};
    b[0] = show;
    std::memcpy(&b[1], text, 33);
    store_i16(&b[34], align);
    b[36] = underline;
    // The double starts at the odd offset 37 and fills the record up to byte 44, so it goes
    // through store_f64 rather than a direct double access.
    store_f64(&b[37], distance);
    return b;
}

void HeadingBlock::Unpack(const uint8_t* in) {
    show = in[0];
    copy_text(text, in + 1);
    align = load_i16(in + 34);
    underline = in[36];
    distance = load_f64(in + 37);
}

std::array<uint8_t, DimBlock::SIZE> DimBlock::Pack() const {
    std::array<uint8_t, SIZE> b{};
    // Six single bytes, then three doubles at 6, 14 and 22, which end at 30, the block's SIZE.
    // Unpack must use the same offsets.
    b[0] = horSingle;
    b[1] = horTotal;
    b[2] = verSingle;
    b[3] = verTotal;
    b[4] = horSide;
    b[5] = verSide;
    store_f64(&b[6], horDistance);
    store_f64(&b[14], verDistance);
    store_f64(&b[22], chainGap);
    return b;
}

void DimBlock::Unpack(const uint8_t* in) {
    horSingle = in[0];
    horTotal = in[1];
    verSingle = in[2];
    verTotal = in[3];
    horSide = in[4];
    verSide = in[5];
    horDistance = load_f64(in + 6);
    verDistance = load_f64(in + 14);
    chainGap = load_f64(in + 22);
}

std::array<uint8_t, LabelBlock::SIZE> LabelBlock::Pack() const {
    std::array<uint8_t, SIZE> b{};
    b[0] = show;
    store_i16(&b[1], side);
    store_i16(&b[3], align);
    store_f64(&b[5], distance);
    return b;
}

void LabelBlock::Unpack(const uint8_t* in) {
    show = in[0];
    side = load_i16(in + 1);
    align = load_i16(in + 3);
    distance = load_f64(in + 5);
}

CDrawSettings::CDrawSettings() {
    // Seven bytes are the six letters and the NUL; the rest of the field is already zero.
    std::memcpy(labelTextStyle, "NORMAL", 7);
    std::memcpy(headingTextStyle, "NORMAL", 7);
}

void CDrawSettings::Write(ByteWriter& out) const {
    const SettingsGroups g = pack_groups(*this);
    // The 2 bytes left out are the version, which is written separately in front of the groups.
    static_assert(sizeof(SettingsGroups) == SETTINGS_PART_SIZE - 2);
    out.put_i16(0);
    out.put_bytes(&g, sizeof g);
}

bool CDrawSettings::Read(ByteReader& in) {
    // A part that ends early is taken as far as it goes: a field whose bytes are not all there
    // keeps its value.
    uint8_t b[SETTINGS_PART_SIZE] = {};
    const size_t got = in.get_some(b, sizeof b);
    size_t at = 2;  // the part version is ignored
    // Moves past a field and tells whether its bytes were all read, so callers find the field at b
    // + at - size. The position advances even on failure, so after the first missing field all
    // later ones fail too. With 40 bytes read, the height at 30 to 37 is taken, the one at 38 to
    // 45 is not, and everything behind it keeps its value.
    const auto take = [&](size_t size) {
        const bool there = at + size <= got;
        at += size;
        return there;
    };
    int16_t* const shorts[10] = {&sectionLayer,  &labelLayer,   &dimLayer,    &edgeViewColour,
                                 &edgeCutColour, &axisColour,   &labelColour, &headingColour,
                                 &dimTextColour, &dimLineColour};
    for (int16_t* f : shorts)
        if (take(2)) *f = load_i16(b + at - 2);
    double* const heights[3] = {&labelTextHeight, &headingTextHeight, &dimTextHeight};
    for (double* f : heights)
        if (take(8)) *f = load_f64(b + at - 8);
    if (take(33)) copy_text(labelTextStyle, b + at - 33);
    if (take(33)) copy_text(headingTextStyle, b + at - 33);
    double* const factors[3] = {&charWidth, &charSpacing, &lineSpacing};
    for (double* f : factors)
        if (take(8)) *f = load_f64(b + at - 8);
    if (take(2)) dimStyle = load_i16(b + at - 2);
    if (take(2)) axisLinetype = load_i16(b + at - 2);
    if (take(1)) showAxes = b[at - 1];
    if (take(8)) viewScale = load_f64(b + at - 8);
    if (take(HeadingBlock::SIZE)) heading.Unpack(b + at - HeadingBlock::SIZE);
    if (take(DimBlock::SIZE)) dims.Unpack(b + at - DimBlock::SIZE);
    if (take(LabelBlock::SIZE)) labels.Unpack(b + at - LabelBlock::SIZE);
    return got == sizeof b;
}

// One call for each group, because the word index restarts and the last word is zero-filled in
// each call. Joining groups into one call would change the sum.
void CDrawSettings::AddToChecksum(uint32_t& sum) const {
    const SettingsGroups g = pack_groups(*this);
    ChecksumAdd(g.layers, sizeof g.layers, sum);
    ChecksumAdd(g.colours, sizeof g.colours, sum);
    ChecksumAdd(g.heights, sizeof g.heights, sum);
    ChecksumAdd(g.styles, sizeof g.styles, sum);
    ChecksumAdd(g.charWidth, 8, sum);
    ChecksumAdd(g.charSpacing, 8, sum);
    ChecksumAdd(g.lineSpacing, 8, sum);
    ChecksumAdd(g.dimStyle, 2, sum);
    ChecksumAdd(g.axisLinetype, 2, sum);
    ChecksumAdd(g.showAxes, 1, sum);
    ChecksumAdd(g.viewScale, 8, sum);
    ChecksumAdd(g.heading.data(), g.heading.size(), sum);
    ChecksumAdd(g.dims.data(), g.dims.size(), sum);
    ChecksumAdd(g.labels.data(), g.labels.size(), sum);
}

// Example with sum 0 and the bytes 01 00 02 00 03 00: word 0 is 0x00020001 and goes in unchanged;
// word 1 is 3, XOR 1 gives 2, rotated left by 1 gives 4, so the sum is 0x00020005. Adding the same
// bytes a second time would cancel them out.
void ChecksumAdd(const uint8_t* bytes, size_t length, uint32_t& sum) {
    for (size_t i = 0; 4 * i < length; ++i) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4 && 4 * i + k < length; ++k) {
            word |= static_cast<uint32_t>(bytes[4 * i + k]) << (8 * k);
        }
        // Mixing in the index makes the position count: even a zero word changes the sum, except
        // where i is 0.
        const uint32_t v = word ^ static_cast<uint32_t>(i);
        sum ^= std::rotl(v, static_cast<int>(i % 32));
    }
}

}  // namespace rumo
