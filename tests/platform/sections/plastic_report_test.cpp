// The plastic check's block in a result document: titles shown as typed, the forces, the
// utilisation and one picture that is a valid PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "platform/rtf/rtf_text.h"
#include "platform/sections/plastic_report.h"
#include "platform/sections/section_picture.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "platform/text/c_format.h"
#include "tests/platform/sections/check_document.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The hex digits of the first \pngblip picture as bytes.
std::vector<unsigned char> first_png(const std::string& rtf) {
    std::size_t at = rtf.find("\\pngblip");
    std::vector<unsigned char> out;
    if (at == std::string::npos) return out;
    at = rtf.find('\n', at);
    std::string hex;
    while (at < rtf.size() && rtf[at] != '}') {
        if (std::isxdigit(static_cast<unsigned char>(rtf[at]))) hex += rtf[at];
        ++at;
    }
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

class PlasticReport : public ::testing::Test {
  protected:
    void SetUp() override { host_set_config_dir(dir / "config"); }
    void TearDown() override { rtf_discard_document(); }

    test::TempDir dir;
};

TEST_F(PlasticReport, WritesTitlesForcesUtilisationAndOnePicture) {
    double u = 0.0;
    test::write_check_document(dir / "check.rtf", u);
    const std::string rtf = read_all(dir / "check.rtf");
    EXPECT_NE(rtf.find("Stab 12 \\{\\\\b fett\\} [{}@Fussnote@] \\\\par"), std::string::npos);
    EXPECT_NE(rtf.find(test::kCheckTitle2), std::string::npos);
    for (const char* number : {"120.50", "35.25", "22.75"})
        EXPECT_NE(rtf.find(number), std::string::npos);
    // The document's numbers do not follow the locale.
    EXPECT_NE(rtf.find(format_c("%.3f", u)), std::string::npos);
    EXPECT_EQ(occurrences(rtf, "\\pngblip"), 1u);
    const auto size = png_size(first_png(rtf));
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 440u);
    EXPECT_EQ(size->height, 360u);
}

// The grey pixels of a PNG as written by png_encode_grey (stored zlib blocks, filter 0).
std::vector<unsigned char> grey_pixels(const std::vector<unsigned char>& png, int width) {
    std::vector<unsigned char> raw;
    std::size_t at = 8;
    while (at + 8 <= png.size()) {
        const std::size_t len = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                                (std::size_t{png[at + 2]} << 8) | png[at + 3];
        if (std::string(png.begin() + static_cast<long>(at) + 4,
                        png.begin() + static_cast<long>(at) + 8) == "IDAT") {
            std::size_t z = at + 8 + 2;
            bool last = false;
            while (!last) {
                last = png[z] & 1;
                const std::size_t n = png[z + 1] | (std::size_t{png[z + 2]} << 8);
                raw.insert(raw.end(), png.begin() + static_cast<long>(z) + 5,
                           png.begin() + static_cast<long>(z + 5 + n));
                z += 5 + n;
            }
        }
        at += 12 + len;
    }
    std::vector<unsigned char> pixels;
    for (std::size_t row = 0; row * (static_cast<std::size_t>(width) + 1) < raw.size(); ++row) {
        const auto begin = raw.begin() + static_cast<long>(row * (width + 1) + 1);
        pixels.insert(pixels.end(), begin, begin + width);
    }
    return pixels;
}

TEST(SectionPicture, StraightViewOfASquareTubeIsACentredSquare) {
    // x drawn to nothing, y to the right, z upwards: the tube's faces are two concentric squares,
    // centred in the picture.
    const int object = section_object_add(make_hollow_rectangle(10, 10, 1.0, 0, 0));
    const Projection straight{{0.0, 0.0, 90.0}, {0.0, 1.0, 1.0}};
    const auto png = section_picture_png(object, straight, 101, 61);
    TEQ_PRO_Delete(object);
    ASSERT_TRUE(png_size(png).has_value());
    const auto pixels = grey_pixels(png, 101);
    ASSERT_EQ(pixels.size(), 101u * 61u);
    int left = 101, right = -1, top = 61, bottom = -1;
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 101; ++x)
            if (pixels[static_cast<std::size_t>(y * 101 + x)] == 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_NEAR(right - left, bottom - top, 1);
    EXPECT_NEAR(left + right, 100, 1);
    EXPECT_NEAR(top + bottom, 60, 1);
    EXPECT_TRUE(section_picture_png(-1, straight, 64, 64).empty());
}

TEST(PlasticReportGuards, NothingWithoutAnOpenDocument) {
    const int object = section_object_add(make_solid_rectangle(10, 20));
    const std::array<double, 8> f = {1, 0, 0, 0, 0, 0, 0, 0};
    double u = -1.0;
    EXPECT_EQ(TEQEXT_Check(object, &u, 200.0, f.data(), "a", "b"), 0);
    EXPECT_EQ(u, -1.0);
    TEQ_PRO_Delete(object);
}

}  // namespace
}  // namespace rumo
