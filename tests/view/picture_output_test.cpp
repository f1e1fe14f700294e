// The arithmetic and files of the view's pictures without GL: page geometry worked out by hand
// from 25.4 mm per inch, picture sizes, BMP bytes checked field by field, the quarter turn,
// file-name proposals and the picture document's name.
#include "view/picture_output.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/host/atomic_file.h"
#include "platform/host/fpu_guard.h"
#include "platform/host/plain_file.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// A4 at 300 dpi is 2480 × 3508 pixels (210 mm and 297 mm × 300 / 25.4, truncated); 20 mm are
// 236 pixels, 10 mm 118, 30 mm 354; characters of 1.6 mm are 18 pixels.
PrintDevice a4_300(int offset = 0) {
    PrintDevice d;
    d.dpi_x = d.dpi_y = 300;
    d.offset_x = d.offset_y = offset;
    d.physical_w = 2480;
    d.physical_h = 3508;
    d.printable_w = 2480 - 2 * offset;
    d.printable_h = 3508 - 2 * offset;
    return d;
}

struct PageRow {
    const char* name;
    int margins[4];
    int offset;
    int title_length;
    int divisor;
    double aspect;
    PrintLayout want;  // x0, y0, room_w, room_h, char_w, title_band, w, h, wp, hp
};

void PrintTo(const PageRow& row, std::ostream* os) {
    *os << row.name;
}

const PageRow kPages[] = {
    // Room 2008 × 3036, band 36; the 4:3 view is wider than the room: full width, h = 2008 × 3/4.
    {"margins_20_all_round",
     {20, 20, 20, 20},
     0,
     60,
     1,
     4.0 / 3,
     {236, 236, 2008, 3036, 18, 36, 2008, 1506, 2008, 1506}},
    // 10 mm from the left, 20 mm from the top, the page width less 40 mm wide.
    {"margins_10_30_20_0",
     {10, 30, 20, 0},
     0,
     60,
     1,
     4.0 / 3,
     {118, 236, 2008, 3272, 18, 36, 2008, 1506, 2008, 1506}},
    // A title of 500 characters shrinks them to 2008 / 500 = 4 pixels.
    {"long_title",
     {20, 20, 20, 20},
     0,
     500,
     1,
     4.0 / 3,
     {236, 236, 2008, 3036, 4, 8, 2008, 1506, 2008, 1506}},
    // Divisor 8: 251 × 375 available, 251 × 188 at 4:3, printed 2008 × 1504.
    {"divisor_8",
     {20, 20, 20, 20},
     0,
     60,
     8,
     4.0 / 3,
     {236, 236, 2008, 3036, 18, 36, 251, 188, 2008, 1504}},
    // A tall view fills the height: 3000 × 0.25 = 750 wide.
    {"tall_view",
     {20, 20, 20, 20},
     0,
     60,
     1,
     0.25,
     {236, 236, 2008, 3036, 18, 36, 750, 3000, 750, 3000}},
    // Stored values out of range: divisor 0 is 1, 3 is 2; margins below 0 are 0, above 50 are 50.
    {"divisor_0_margins_clamped",
     {-5, 99, -1, 0},
     0,
     60,
     0,
     4.0 / 3,
     {0, 0, 1890, 3508, 18, 36, 1890, 1417, 1890, 1417}},
    {"divisor_3_is_2",
     {20, 20, 20, 20},
     0,
     60,
     3,
     4.0 / 3,
     {236, 236, 2008, 3036, 18, 36, 1004, 753, 2008, 1506}},
    // A printable area 50 pixels in: the margins count from the sheet's edge.
    {"physical_offset_50",
     {20, 20, 20, 20},
     50,
     60,
     1,
     4.0 / 3,
     {186, 186, 2008, 3036, 18, 36, 2008, 1506, 2008, 1506}},
};

class PrintLayoutTest : public ::testing::TestWithParam<PageRow> {};

TEST_P(PrintLayoutTest, PlacesPictureAndTitle) {
    const PageRow& r = GetParam();
    const PrintLayout p =
        print_layout(a4_300(r.offset), r.margins, r.title_length, r.divisor, r.aspect);
    const PrintLayout& w = r.want;
    EXPECT_EQ(p.x0, w.x0);
    EXPECT_EQ(p.y0, w.y0);
    EXPECT_EQ(p.room_w, w.room_w);
    EXPECT_EQ(p.room_h, w.room_h);
    EXPECT_EQ(p.char_w, w.char_w);
    EXPECT_EQ(p.title_band, w.title_band);
    EXPECT_EQ(p.w, w.w);
    EXPECT_EQ(p.h, w.h);
    EXPECT_EQ(p.wp, w.wp);
    EXPECT_EQ(p.hp, w.hp);
}

INSTANTIATE_TEST_SUITE_P(Pages, PrintLayoutTest, ::testing::ValuesIn(kPages),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PrintLayout, PageWithoutRoomGivesNoPicture) {
    PrintDevice d = a4_300();
    d.physical_w = 400;  // less than 100 mm of margins
    const int margins[4] = {50, 50, 50, 50};
    const PrintLayout p = print_layout(d, margins, 10, 1, 1.0);
    EXPECT_EQ(p.w, 0);
    EXPECT_EQ(p.h, 0);
}

TEST(PrintTitle, JoinsPartsAndDateAndKeepsTo259Bytes) {
    EXPECT_EQ(
        print_title("KV-RUMO", "2025.1", "halle", "Gruppe 000 Gesamtsystem", "System", 4, 7, 2026),
        "KV-RUMO 2025.1: halle, Gruppe 000 Gesamtsystem, System (04.07.2026)");
    const std::string long_name(300, 'x');
    EXPECT_EQ(print_title("KV-RUMO", "1", long_name, "g", "v", 1, 1, 2000).size(), 259u);
}

struct SizeRow {
    const char* name;
    int width;
    double aspect;
    int w, h;
};

void PrintTo(const SizeRow& row, std::ostream* os) {
    *os << row.name;
}
const SizeRow kSizes[] = {
    {"preview_300_at_4_3", 300, 4.0 / 3, 300, 225},
    {"document_1024_at_4_3", 1024, 4.0 / 3, 1024, 768},
    {"upright_view_takes_width_times_aspect", 1000, 0.75, 748, 997},
    {"width_rounded_down_to_4", 1023, 1.0, 1020, 1020},
    {"negative_width_counts_as_its_size", -300, 4.0 / 3, 300, 225},
};
class PictureSizeTest : public ::testing::TestWithParam<SizeRow> {};
TEST_P(PictureSizeTest, Size) {
    const PictureSize s = picture_size(GetParam().width, GetParam().aspect);
    EXPECT_EQ(s.w, GetParam().w);
    EXPECT_EQ(s.h, GetParam().h);
}
INSTANTIATE_TEST_SUITE_P(Pictures, PictureSizeTest, ::testing::ValuesIn(kSizes),
                         [](const auto& p) { return std::string(p.param.name); });

uint32_t le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::string file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Bmp, WritesTheLayoutFieldByFieldAndReadsItBack) {
    test::TempDir dir;
    const int w = 8, h = 2;
    std::vector<uint8_t> pixels(w * h * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 5);
    BmpInfoHeader info;
    info.width = w;
    info.height = h;
    const fs::path path = dir / "a.bmp";
    ASSERT_EQ(gl_write_bmp(path.c_str(), info, pixels.data()), 0);
    const std::string b = file_bytes(path);
    ASSERT_EQ(b.size(), 54u + 48u);
    struct Field {
        size_t at;
        int bytes;
        uint32_t value;
    };
    const Field fields[] = {
        {2, 4, 102}, {6, 2, 0},  {8, 2, 0},  {10, 4, 54}, {14, 4, 40},
        {18, 4, 8},  {22, 4, 2}, {26, 2, 1}, {28, 2, 24}, {30, 4, 0},
        {34, 4, 0},  {38, 4, 0}, {42, 4, 0}, {46, 4, 0},  {50, 4, 0},
    };
    EXPECT_EQ(b.substr(0, 2), "BM");
    for (const Field& f : fields) EXPECT_EQ(le(b, f.at, f.bytes), f.value) << "offset " << f.at;
    EXPECT_EQ(std::memcmp(b.data() + 54, pixels.data(), pixels.size()), 0);

    BmpPicture back;
    ASSERT_TRUE(bmp_read(path.string(), back));
    EXPECT_EQ(back.width, w);
    EXPECT_EQ(back.height, h);
    EXPECT_EQ(back.bgr, pixels);
    EXPECT_EQ(bmp_bits_per_pixel(path.string()), 24);
    EXPECT_EQ(gl_write_bmp((dir / "missing" / "a.bmp").c_str(), info, pixels.data()), -1);
}

// A picture that cannot be written completely (here: beyond the file-size limit) leaves the one
// before as it was and no part of itself; the reason is the system's, in German.
TEST(Bmp, AFailedWriteKeepsThePictureBefore) {
    test::TempDir dir;
    std::vector<uint8_t> pixels(300 * 225 * 3, 0x7f);
    BmpInfoHeader info;
    info.width = 4;
    info.height = 1;
    const fs::path path = dir / "portal.bmp";
    ASSERT_EQ(gl_write_bmp(path.c_str(), info, pixels.data()), 0);
    const std::string before = file_bytes(path);
    size_t room = 1000;  // bytes the limit lets through
    AtomicFile::set_write_hook([&room](int fd, const void* data, size_t size) -> ssize_t {
        if (room == 0) {
            errno = EFBIG;
            return -1;
        }
        const size_t n = std::min(room, size);
        room -= n;
        return ::write(fd, data, n);
    });
    info.width = 300;
    info.height = 225;
    std::string why;
    const int written = gl_write_bmp(path.c_str(), info, pixels.data(), &why);
    AtomicFile::set_write_hook(nullptr);
    EXPECT_EQ(written, -1);
    EXPECT_EQ(why, "Die Datei " + path.string() + " kann nicht geschrieben werden: Datei zu groß");
    EXPECT_EQ(file_bytes(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A BMP header of 14 + 40 bytes followed by `pixel_bytes` zero bytes.
std::vector<uint8_t> bmp_bytes(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                               size_t pixel_bytes) {
    std::vector<uint8_t> b(54 + pixel_bytes, 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(30, compression, 4);
    return b;
}

struct ParseRow {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
};

TEST(Bmp, ReadsOnly24And32BitPicturesThatFitTheFile) {
    const ParseRow rows[] = {
        {"24_bits", bmp_bytes(3, 2, 24, 0, 2 * 12), true},
        {"32_bits", bmp_bytes(3, 2, 32, 0, 2 * 12), true},
        {"top_down", bmp_bytes(3, -2, 24, 0, 2 * 12), true},
        {"8_bits", bmp_bytes(3, 2, 8, 0, 2 * 4), false},
        {"run_length", bmp_bytes(3, 2, 24, 1, 2 * 12), false},
        {"short_pixels", bmp_bytes(3, 2, 24, 0, 12), false},
        {"zero_width", bmp_bytes(0, 2, 24, 0, 0), false},
        {"huge", bmp_bytes(100000, 100000, 24, 0, 16), false},
        {"no_bmp", std::vector<uint8_t>(60, 'x'), false},
    };
    for (const ParseRow& r : rows) {
        BmpPicture p;
        std::string why;
        EXPECT_EQ(bmp_parse(r.bytes.data(), r.bytes.size(), p, &why), r.ok)
            << r.name << ": " << why;
        if (r.ok) {
            EXPECT_EQ(p.bgr.size(), 2u * 12u) << r.name;
        }
    }
}

TEST(Rotate, QuarterTurnCounterClockwise) {
    // Source 3 × 2, top-down:  a b c / d e f. Turned counter-clockwise it is 2 × 3, top-down:
    // c f / b e / a d, so bottom-up rows are: a d / b e / c f.
    const std::vector<uint32_t> src = {'a', 'b', 'c', 'd', 'e', 'f'};
    const std::vector<uint32_t> want = {'a', 'd', 'b', 'e', 'c', 'f'};
    EXPECT_EQ(rotate_pixels(src, 3, 2), want);
    EXPECT_TRUE(rotate_pixels(src, 4, 2).empty());
}

TEST(BitmapProposal, SavedBitmapsAreProposedAsTilde0ThenTilde1) {
    test::TempDir dir;
    const std::string base = (dir / "halle").string();
    const auto exists = [](const std::string& p) { return fs::exists(p); };
    BmpInfoHeader info;
    info.width = 4;
    info.height = 1;
    const uint8_t pixels[12] = {};
    const std::string first = bitmap_proposal(base, exists);
    EXPECT_EQ(first, base + "~0.bmp");
    ASSERT_EQ(gl_write_bmp(first.c_str(), info, pixels), 0);
    const std::string second = bitmap_proposal(base, exists);
    EXPECT_EQ(second, base + "~1.bmp");
}

TEST(PictureDocument, NameLiesBesideThePositionWithPlainCharactersOnly) {
    struct Row {
        const char* name;
        const char* field;
        const char* want;
    };
    const Row rows[] = {
        {"default", "grafik", "/p/halle~grafik.rtf"},
        {"blanks", "   ", "/p/halle.rtf"},
        {"empty", "", "/p/halle.rtf"},
        {"trailing_blanks", "fotos  ", "/p/halle~fotos.rtf"},
        {"parent_folder", "../../etc/x", "/p/halle~.._.._etc_x.rtf"},
        {"separators_and_wildcards", "a\\b:c*d?e\"f<g>h|i", "/p/halle~a_b_c_d_e_f_g_h_i.rtf"},
        {"windows_1252_umlaut", "H\xFClle", "/p/halle~H\xC3\xBClle.rtf"},
        // A name the last build stored as typed keeps naming its file.
        {"utf8_of_the_last_build", "H\xC3\xBClle", "/p/halle~H\xC3\xBClle.rtf"},
    };
    for (const Row& r : rows) {
        char field[32] = {};
        std::memcpy(field, r.field, std::min(sizeof field - 1, std::strlen(r.field)));
        EXPECT_EQ(picture_document_path("/p/halle", field, sizeof field), r.want) << r.name;
    }
}

TEST(FpuGuard, ForeignRoundingIsUndoneAfterTheCall) {
    const int before = std::fegetround();
    std::fesetround(FE_UPWARD);
    app_fpu_guard(1);
    std::fesetround(FE_DOWNWARD);  // what a driver might leave
    app_fpu_guard(0);              // a repaint inside draws with the program's rounding
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    app_fpu_guard(0);                // the repaint ends and saves the program's rounding again
    std::fesetround(FE_TOWARDZERO);  // the foreign call goes on
    app_fpu_guard(-1);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    app_fpu_guard(0);  // not armed: nothing
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    std::fesetround(before);
}

// A folder, a pipe or a link to /dev/zero where a picture is expected (the preview beside a
// position, a background picture): no picture, the reason given, nothing blocks or runs away.
class OddPictureFile : public ::testing::TestWithParam<test::OddFile> {};

TEST_P(OddPictureFile, IsNoPicture) {
    test::TempDir dir;
    const auto path = dir / "Halle.bmp";
    test::make_odd_file(path, GetParam());
    BmpPicture picture;
    std::string why;
    EXPECT_FALSE(bmp_read(path.string(), picture, &why));
    EXPECT_EQ(why, kNotPlainFile);
    EXPECT_EQ(bmp_bits_per_pixel(path.string()), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddPictureFile, ::testing::ValuesIn(test::kOddFiles),
                         [](const ::testing::TestParamInfo<test::OddFile>& p) {
                             return test::odd_file_name(p.param);
                         });

}  // namespace
}  // namespace rumo
