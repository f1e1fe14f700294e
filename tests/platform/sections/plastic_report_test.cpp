// The section library's blocks in a result document. The plastic check: titles shown as typed,
// the forces, the utilisation and one picture that is a valid PNG. The section block of the input
// data: its picture by size, the plate list, the reinforcement rows and the mirror note by mode.
#include <gtest/gtest.h>
#include <zlib.h>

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
#include "platform/sections/section_report.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "platform/text/c_format.h"
#include "tests/output/document_items.h"
#include "tests/platform/sections/check_document.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so the bytes come back exactly as written. A file that cannot be opened
// gives an empty string, which then fails the callers' searches.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Resumes one character after each hit, so overlapping matches count too: "aa" occurs twice in
// "aaa".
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
    // The digits are taken only from the line after the control word, since "pngblip" itself
    // contains a hex digit, the b. Without a line break, at becomes npos, the loop below does not
    // run and the result is empty.
    at = rtf.find('\n', at);
    std::string hex;
    while (at < rtf.size() && rtf[at] != '}') {
        if (std::isxdigit(static_cast<unsigned char>(rtf[at]))) hex += rtf[at];
        ++at;
    }
    // Two digits make one byte, "89" giving 0x89. An odd digit left at the end is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Gives each test its own directory. The open document is state outside the fixture, so TearDown
// discards it; a test that stops at a failed ASSERT therefore leaves no document open for the next
// one. TearDown runs before dir is destroyed.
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
    // In the RTF source the typed braces and backslashes are escaped, and an empty group, which
    // shows nothing, splits the "[@" of the title.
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

// The grey pixels of a PNG as written by png_encode_grey (deflated by zlib, filter 0).
std::vector<unsigned char> grey_pixels(const std::vector<unsigned char>& png, int width) {
    std::vector<unsigned char> z;
    std::size_t height = 0;
    // The first chunk follows the eight-byte PNG signature. A chunk is a big-endian length, a
    // type, the data and a checksum, four bytes each apart from the data, hence the step of 12 +
    // len. In IHDR the width comes first, so the height sits at offset 12.
    std::size_t at = 8;
    while (at + 8 <= png.size()) {
        const std::size_t len = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                                (std::size_t{png[at + 2]} << 8) | png[at + 3];
        const std::string type(png.begin() + static_cast<long>(at) + 4,
                               png.begin() + static_cast<long>(at) + 8);
        if (type == "IHDR")
            height = (std::size_t{png[at + 12]} << 24) | (std::size_t{png[at + 13]} << 16) |
                     (std::size_t{png[at + 14]} << 8) | png[at + 15];
        // The image data is a single zlib stream that may be spread over several IDAT chunks, so
        // they are joined before inflating.
        if (type == "IDAT")
            z.insert(z.end(), png.begin() + static_cast<long>(at) + 8,
                     png.begin() + static_cast<long>(at + 8 + len));
        at += 12 + len;
    }
    // Each row is preceded by its filter byte. For 101 x 61 pixels that makes 102 * 61 = 6222
    // bytes, of which 6161 are pixels. A width that differs from the picture's shows up in the
    // size check below.
    std::vector<unsigned char> raw((static_cast<std::size_t>(width) + 1) * height);
    uLongf size = static_cast<uLongf>(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &size, z.data(), static_cast<uLong>(z.size())), Z_OK);
    EXPECT_EQ(size, raw.size());
    std::vector<unsigned char> pixels;
    for (std::size_t row = 0; row * (static_cast<std::size_t>(width) + 1) < raw.size(); ++row) {
        // The + 1 steps over the filter byte; with filter 0 the bytes after it are the grey values
        // themselves.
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
    // Deleted before the first ASSERT, so that a failure does not leave the object behind.
    TEQ_PRO_Delete(object);
    ASSERT_TRUE(png_size(png).has_value());
    const auto pixels = grey_pixels(png, 101);
    ASSERT_EQ(pixels.size(), 101u * 61u);
    // The bounds start inverted, so the first black pixel sets all four. With no black pixel the
    // spans would be -102 and -62, and the comparison of width and height below fails.
    int left = 101, right = -1, top = 61, bottom = -1;
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 101; ++x)
            if (pixels[static_cast<std::size_t>(y * 101 + x)] == 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_NEAR(right - left, bottom - top, 1);
    // left + right is twice the centre: columns run from 0 to 100 and rows from 0 to 60, so a
    // centred figure gives 100 and 60. The tolerance of 1 allows half a pixel off centre.
    EXPECT_NEAR(left + right, 100, 1);
    EXPECT_NEAR(top + bottom, 60, 1);
    EXPECT_TRUE(section_picture_png(-1, straight, 64, 64).empty());
}

// Relies on no earlier test having left a document open, which the fixture's TearDown sees to. The
// -1 in u shows that a refused check leaves the output untouched.
TEST(PlasticReportGuards, NothingWithoutAnOpenDocument) {
    const int object = section_object_add(make_solid_rectangle(10, 20));
    const std::array<double, 8> f = {1, 0, 0, 0, 0, 0, 0, 0};
    double u = -1.0;
    EXPECT_EQ(TEQEXT_Check(object, &u, 200.0, f.data(), "a", "b"), 0);
    EXPECT_EQ(u, -1.0);
    TEQ_PRO_Delete(object);
}

// One call and what its block must contain. In the rows below, modes ending in 1 give the 440
// pixel picture and those ending in 2 the 800 pixel one, 21 and 22 add the reinforcement rows, and
// -2 adds the plate list. mirror_note is null where no note may appear.
struct BlockRow {
    const char* name;
    int mode;
    int mirror;
    unsigned picture_width;  // pixels, 0 for no block at all
    bool plate_list;
    bool concrete;
    const char* mirror_note;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes.
void PrintTo(const BlockRow& row, std::ostream* os) {
    *os << row.name;
}

// PlasticReport is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class SectionBlock : public PlasticReport, public ::testing::WithParamInterface<BlockRow> {};

// A solid rectangle 10 x 20 cm: four edges of 10 and 20 cm, their ends 5 and 10 cm from the
// centroid.
TEST_P(SectionBlock, ShowsWhatItsModeAsksFor) {
    const BlockRow& row = GetParam();
    const int object = section_object_add(make_solid_rectangle(10, 20));
    // Going by the rows expected below, entry 0 is the unit weight behind g, entry 5 is printed as
    // d n and entry 8 as d m.
    const double values[SB_COUNT] = {25.0, 1.0, 2.0, 3.0, 0.0, 4.0, 0.0, 0.0, 5.0};
    const fs::path file = dir / "block.rtf";
    ASSERT_EQ(RTFX_OpenDoc(file.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    const int written = TEQEXT_Reinforcement(object, row.mode, 0, "", row.mirror, values);
    // The document has to be closed before the file is read back.
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    TEQ_PRO_Delete(object);
    EXPECT_EQ(written, row.picture_width ? 1 : 0);
    const std::string rtf = read_all(file);
    const auto lines = test::read_document_items(file).lines;
    // Counts matching lines rather than finding one, so a row written twice fails as well.
    const auto has = [&](const std::string& start) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.starts_with(start); });
    };
    // A refused mode must leave the document without a single line, and there is nothing further
    // to inspect.
    if (!row.picture_width) {
        EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
        return;
    }
    EXPECT_EQ(occurrences(rtf, "\\pngblip"), 1u);
    const auto size = png_size(first_png(rtf));
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, row.picture_width);
    // g = 25 kN/m³ x 200 cm² = 0.5 kN/m.
    EXPECT_EQ(has("| \\ql g  | \\qc = | 0.500 | \\ql kN/m | \\ql A\\sub X  | \\qc = | 200.00"), 1);
    EXPECT_EQ(has("| Nr | y\\sub 1 [cm]"), row.plate_list ? 1 : 0);
    if (row.plate_list) {
        // The rows after the plate list's head end with the plate's length.
        auto at = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.starts_with("| Nr |"); });
        std::vector<std::string> lengths;
        // The plate rows end at the first line that is not a table row. The text after the last "
        // | " is the length.
        for (++at; at != lines.end() && at->starts_with("| "); ++at)
            lengths.push_back(at->substr(at->rfind(" | ") + 3));
        // Sorted so that the test does not depend on the order in which the edges are listed.
        std::sort(lengths.begin(), lengths.end());
        EXPECT_EQ(lengths, (std::vector<std::string>{"10.00", "10.00", "20.00", "20.00"}));
    }
    EXPECT_EQ(has("| \\ql d\\sub n  | \\qc = | 4.0 | \\ql cm | \\ql d\\sub m  | \\qc = | 5.0"),
              row.concrete ? 1 : 0);
    // The bare prefix matches a note of either wording, so a count of 0 rules out both; the
    // wording itself is checked next.
    EXPECT_EQ(has("#0 \\ql gespiegelt"), row.mirror_note ? 1 : 0);
    if (row.mirror_note) {
        EXPECT_EQ(has(std::string("#0 \\ql ") + row.mirror_note), 1);
    }
}

// The last two rows are refusals: an unknown mode, and the concrete mode 21 with the minus sign
// that asks for a plate list. The names become part of the test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, SectionBlock,
    ::testing::Values(BlockRow{"Normal", 1, 0, 440, false, false, nullptr},
                      BlockRow{"LargeWithPlateList", -2, 0, 800, true, false, nullptr},
                      BlockRow{"ConcreteMirroredAtZ", 21, 2, 440, false, true,
                               "gespiegelt an der z-Achse"},
                      BlockRow{"LargeConcreteMirroredAtBoth", 22, 3, 800, false, true,
                               "gespiegelt an der y- und an der z-Achse"},
                      BlockRow{"UnknownModeWritesNothing", 3, 0, 0, false, false, nullptr},
                      BlockRow{"ConcreteTakesNoPlateList", -21, 0, 0, false, false, nullptr}),
    [](const ::testing::TestParamInfo<BlockRow>& p) { return std::string(p.param.name); });

// Takes away one requirement at a time: first no document is open, then the values are null, then
// the object's number is no longer valid because it has been deleted.
TEST(SectionBlockGuards, NothingWithoutDocumentValuesOrObject) {
    const int object = section_object_add(make_solid_rectangle(10, 20));
    const double values[SB_COUNT] = {};
    EXPECT_EQ(TEQEXT_Reinforcement(object, 1, 0, "", 0, values), 0);
    test::TempDir dir;
    host_set_config_dir(dir / "config");
    const fs::path file = dir / "block.rtf";
    ASSERT_EQ(RTFX_OpenDoc(file.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    EXPECT_EQ(TEQEXT_Reinforcement(object, 1, 0, "", 0, nullptr), 0);
    TEQ_PRO_Delete(object);
    EXPECT_EQ(TEQEXT_Reinforcement(object, 1, 0, "", 0, values), 0);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    // The return values alone would not show a partly written block; the empty document does.
    EXPECT_TRUE(test::read_document_items(file).lines.empty());
}

}  // namespace
}  // namespace rumo
