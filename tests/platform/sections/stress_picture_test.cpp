// The stress picture: its pixel size follows the size in cm, the code's diagram bit adds the
// ordinates of the stresses to the outline and nothing else does, and forces without stresses of
// the kind drawn leave the outline alone.
#include "platform/sections/stress_picture.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/sections/plastic_report.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"

namespace rumo {
namespace {

// The section type of a solid rectangle (type 1 of the solid class).
constexpr int kRectangle = 206;

// The grey pixels of one of our PNGs (8-bit grey, deflated by zlib, filter 0 on every row).
std::vector<std::uint8_t> pixels_of(const std::vector<unsigned char>& png, int& width,
                                    int& height) {
    const auto be32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 |
               png[at + 3];
    };
    width = static_cast<int>(be32(16));
    height = static_cast<int>(be32(20));
    std::vector<unsigned char> z;
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t n = be32(at);
        if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "IDAT")
            z.insert(z.end(), png.begin() + at + 8, png.begin() + at + 8 + n);
        at += 12 + n;
    }
    std::vector<unsigned char> raw(static_cast<std::size_t>(width + 1) *
                                   static_cast<std::size_t>(height));
    uLongf size = static_cast<uLongf>(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &size, z.data(), static_cast<uLong>(z.size())), Z_OK);
    EXPECT_EQ(size, raw.size());
    std::vector<std::uint8_t> out;
    for (int y = 0; y < height; ++y) {
        const auto row = raw.begin() + y * (width + 1) + 1;
        out.insert(out.end(), row, row + width);
    }
    return out;
}

int dark(const std::vector<std::uint8_t>& pixels) {
    int n = 0;
    for (std::uint8_t p : pixels) n += p < 255;
    return n;
}

struct PictureCase {
    const char* name;
    int code;
    double forces[8];
    bool diagram;  // more than the outline is drawn
};

void PrintTo(const PictureCase& row, std::ostream* os) {
    *os << row.name;
}

class StressPicture : public ::testing::TestWithParam<PictureCase> {
  protected:
    void SetUp() override {
        handle = section_object_add(make_solid_rectangle(10, 20));
        TEQEXT_SetCheckParams(7, 138, 90, 1, 0.5, 1);
    }
    void TearDown() override { TEQ_PRO_Delete(handle); }
    int handle = -1;
};

TEST_P(StressPicture, DrawsTheDiagramOnlyWithItsBitAndStresses) {
    const PictureCase& c = GetParam();
    const RtfPicture p =
        TEQEXT_StressPicture(handle, 4.4, 3.6, 0.2, kRectangle, c.code, 2.0, 0.0, c.forces);
    EXPECT_EQ(p.width_cm, 4.4);
    EXPECT_EQ(p.height_cm, 3.6);
    int w = 0, h = 0;
    const auto pixels = pixels_of(p.png, w, h);
    EXPECT_EQ(w, static_cast<int>(std::lround(4.4 * kStressPicturePerCm)));
    EXPECT_EQ(h, static_cast<int>(std::lround(3.6 * kStressPicturePerCm)));
    const double none[8] = {};
    const RtfPicture outline =
        TEQEXT_StressPicture(handle, 4.4, 3.6, 0.2, kRectangle, 0, 2.0, 0.0, none);
    if (c.diagram) {
        EXPECT_GT(dark(pixels), dark(pixels_of(outline.png, w, h)));
    } else {
        EXPECT_EQ(p.png, outline.png);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StressPicture,
    ::testing::Values(PictureCase{"NormalStressDiagram", 8, {0, 0, 0, 0, 4, 0, 0, 0}, true},
                      PictureCase{"ShearDiagram", 9, {0, 0, 40, 0, 0, 0, 0, 0}, true},
                      PictureCase{"OutlineOnlyWithoutTheBit", 0, {0, 0, 0, 0, 4, 0, 0, 0}, false},
                      PictureCase{
                          "ShearOfABendingMomentIsNone", 9, {0, 0, 0, 0, 4, 0, 0, 0}, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StressPictureSize, BelowAMillimetreGivesNoPicture) {
    const int handle = section_object_add(make_solid_rectangle(10, 20));
    const double forces[8] = {0, 0, 0, 0, 4, 0, 0, 0};
    EXPECT_TRUE(
        TEQEXT_StressPicture(handle, 0.05, 3.6, 0.2, kRectangle, 8, 2.0, 0.0, forces).png.empty());
    TEQ_PRO_Delete(handle);
}

}  // namespace
}  // namespace rumo
