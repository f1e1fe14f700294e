// The drawing settings of the overview drawing: layers, colours, text sizes and styles, and the
// defaults of a new view's heading, dimension chains and member labels. The three blocks are
// byte-packed records without padding; they are kept as named fields and packed with explicit
// offsets, so a view's blocks compare and checksum as the bytes the file holds.
#pragma once

#include <array>
#include <cstdint>

#include "drawing/byte_stream.h"

namespace rumo {

struct HeadingBlock {
    static constexpr size_t SIZE = 45;

    uint8_t show = 1;
    char text[33] = {};  // NUL-terminated, at most 32 characters
    int16_t align = 0;   // 0 left, 1 centred, 2 right
    uint8_t underline = 2;
    double distance = 1.0;

    std::array<uint8_t, SIZE> Pack() const;
    // Takes the bytes as they are, except that the text is always NUL-terminated.
    void Unpack(const uint8_t* in);
};

struct DimBlock {
    static constexpr size_t SIZE = 30;

    uint8_t horSingle = 1;
    uint8_t horTotal = 1;
    uint8_t verSingle = 1;
    uint8_t verTotal = 1;
    uint8_t horSide = 0;  // 0 below, 2 above
    uint8_t verSide = 2;  // 0 left, 2 right
    double horDistance = 2.0;
    double verDistance = 2.0;
    double chainGap = 2.5;

    std::array<uint8_t, SIZE> Pack() const;
    void Unpack(const uint8_t* in);
};

struct LabelBlock {
    static constexpr size_t SIZE = 13;

    uint8_t show = 1;
    int16_t side = 0;   // 0 left, 2 right, looking along the member on the sheet
    int16_t align = 1;  // 0 at the start, 1 in the middle, 2 at the end
    double distance = 0.25;

    std::array<uint8_t, SIZE> Pack() const;
    void Unpack(const uint8_t* in);
};

// The settings part of the drawing file and of the defaults file.
constexpr size_t SETTINGS_PART_SIZE = 237;

class CDrawSettings {
  public:
    CDrawSettings();
    CDrawSettings(const CDrawSettings&) = default;
    CDrawSettings& operator=(const CDrawSettings&) = default;
    virtual ~CDrawSettings() = default;

    // The settings part: an int16 version 0, then the field groups in file order.
    void Write(ByteWriter& out) const;
    // Reads as far as the bytes go: a field not wholly there keeps its value, and the result is
    // false when fewer than 237 bytes were left. Text fields are NUL-terminated whatever the
    // file holds.
    bool Read(ByteReader& in);
    // Adds the field groups in file order, without the version, to a running checksum.
    void AddToChecksum(uint32_t& sum) const;

    int16_t sectionLayer = 1;
    int16_t labelLayer = 2;
    int16_t dimLayer = 3;
    int16_t edgeViewColour = 3;
    int16_t edgeCutColour = 3;
    int16_t axisColour = 1;
    int16_t labelColour = 2;
    int16_t headingColour = 3;
    int16_t dimTextColour = 2;
    int16_t dimLineColour = 1;
    double labelTextHeight = 0.25;
    double headingTextHeight = 0.7;
    double dimTextHeight = 0.25;
    char labelTextStyle[33] = {};
    char headingTextStyle[33] = {};
    double charWidth = 0.75;
    double charSpacing = 0.3;
    double lineSpacing = 2.0;
    int16_t dimStyle = 4;
    int16_t axisLinetype = 1;
    double viewScale = 1.0;
    uint8_t showAxes = 1;
    HeadingBlock heading;
    DimBlock dims;
    LabelBlock labels;
};

// The program's one instance, created with the defaults.
extern CDrawSettings g_settings;

// Folds `length` bytes into `sum`: 32-bit little-endian words (the last one zero-filled above),
// word i XOR i, rotated left by i mod 32 and XORed into the sum; i counts from 0 in each call.
void ChecksumAdd(const uint8_t* bytes, size_t length, uint32_t& sum);

}  // namespace rumo
