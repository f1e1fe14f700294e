// The arithmetic and files behind the pictures of the view that leave the window: the printed
// page's geometry and title, the sizes of document pictures, bitmaps and the preview, the BMP
// files written and read (the background picture), the quarter turn of a document picture and
// the names of the files beside the position. No GL, no Qt: the window layers draw and print.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

// Indexes of the print settings ("Print"), in stored order.
enum PictureSetting : int {
    PIC_PREVIEW = 0,    // 1: write the preview bitmap when saving
    PIC_DOC_WIDTH = 1,  // width of document pictures [px]
    PIC_DIVISOR = 2,    // print resolution divisor 1, 2, 4, 8
    PIC_BMP_WIDTH = 3,  // width of saved bitmaps [px]
    PIC_MARGIN_L = 4,   // page margins [mm]: left, right, top, bottom
    PIC_MARGIN_R = 5,
    PIC_MARGIN_T = 6,
    PIC_MARGIN_B = 7,
    PIC_SETTING_COUNT = 8,
};

// The program binds its print settings at start (an array of PIC_SETTING_COUNT that outlives
// every output); nullptr binds the built-in copy with the defaults (tests change that copy).
void picture_bind_settings(int32_t* print);
int32_t* picture_settings();
void picture_reset_settings();

// What the view shows ("System", a load case, a result) and the current group, as the print
// title and the document caption name them. Set by the view and the group tools.
extern std::string g_view_caption;
extern std::string g_group_caption;

// A stored divisor as used: 1, 2, 4 or 8 (others to the next lower one, below 1 to 1). A margin
// as used: 0..50 mm. Out-of-range stored values must neither divide by zero nor leave no page.
int print_divisor(int stored);
int print_margin(int stored_mm);

// The printer page in device pixels: resolution, offset of the printable area from the sheet's
// corner, the sheet and the printable area.
struct PrintDevice {
    int dpi_x = 0, dpi_y = 0;
    int offset_x = 0, offset_y = 0;
    int physical_w = 0, physical_h = 0;
    int printable_w = 0, printable_h = 0;
};

// Where a print goes, in device pixels relative to the printable area: the picture's top-left
// (x0, y0) and the room (W, H) it may take, the title's character width cw and band tb below the
// picture, the off-screen picture (w, h) and its printed size (wp, hp) = divisor × (w, h).
struct PrintLayout {
    int x0 = 0, y0 = 0, room_w = 0, room_h = 0;
    int char_w = 0, title_band = 0;
    int w = 0, h = 0;
    int wp = 0, hp = 0;
};

// margins_mm: left, right, top, bottom (clamped as print_margin); divisor clamped as
// print_divisor; aspect = width / height of the view. w or h is 0 when the page leaves no room.
PrintLayout print_layout(const PrintDevice& device, const int margins_mm[4], int title_length,
                         int divisor, double aspect);

// "<name> <version>: <position>, <group>, <view> (dd.mm.yyyy)", at most 259 bytes.
std::string print_title(std::string_view name, std::string_view version, std::string_view position,
                        std::string_view group, std::string_view view, int day, int month,
                        int year);

// Size of a bitmap, preview or document picture of `width` pixels at `aspect`: upright pictures
// (aspect <= 1) take width × aspect; the width is rounded down to a multiple of 4 (rows of 24-bit
// pixels need no padding) and the height follows the aspect.
struct PictureSize {
    int w = 0, h = 0;
};
PictureSize picture_size(int width, double aspect);

// The 40-byte information header of a BMP file.
struct BmpInfoHeader {
    int32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;  // > 0: rows bottom-up
    uint16_t planes = 1;
    uint16_t bit_count = 24;
    uint32_t compression = 0;
    uint32_t image_size = 0;
    int32_t x_ppm = 0, y_ppm = 0;
    uint32_t colours_used = 0, colours_important = 0;
};

// The pixel bytes a header describes: its image size, or |height| × whole bytes per row.
uint32_t bmp_image_size(const BmpInfoHeader& info);

// Writes file header, information header and pixels (blue, green, red; rows as the header says).
// 0 written, -1 the file could not be made or a write fell short (`why` then says why, in German;
// a file of that name before stays as it was, and a folder, pipe or device of that name is
// refused).
int gl_write_bmp(const char* path, const BmpInfoHeader& info, const uint8_t* pixels,
                 std::string* why = nullptr);

// A BMP file read for drawing: 24 bits, rows bottom-up padded to 4 bytes, blue-green-red.
struct BmpPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;
};

// The largest BMP file read: 16384² pixels of 4 bytes, plus headers.
inline constexpr std::uintmax_t kMaxBmpFileBytes = 4ull * 16384 * 16384 + 4096;

// The bits per pixel a BMP file states (header offset 28), 0 when it is no readable BMP.
int bmp_bits_per_pixel(const std::string& path);

// Reads an uncompressed BMP of 24 or 32 bits per pixel (32 bits lose their alpha). False with the
// reason for anything else: no BMP, fewer bits, compression, sizes that do not fit the file or
// are too large (more than 16384 pixels a side).
bool bmp_read(const std::string& path, BmpPicture& out, std::string* why = nullptr);
bool bmp_parse(const uint8_t* data, size_t size, BmpPicture& out, std::string* why = nullptr);

// The quarter turn counter-clockwise of a picture of width × height: target pixel n (rows
// bottom-up, `height` pixels per row) takes source pixel (n mod height) × width + n / height of
// the source read top-down. The top-left source pixel ends bottom-left.
constexpr int64_t rotate_source_index(int64_t n, int64_t width, int64_t height) {
    return (n % height) * width + n / height;
}
// The whole turn: `source` has width × height pixels top-down; the result height × width
// pixels bottom-up. Empty when the sizes do not match.
std::vector<uint32_t> rotate_pixels(const std::vector<uint32_t>& source, int width, int height);

// The first "<base>~<i>.bmp" (i = 0, 1, ...) for which `exists` is false.
std::string bitmap_proposal(const std::string& base,
                            const std::function<bool(const std::string&)>& exists);

// The picture document beside the position: "<base>.rtf" when the name field (Windows-1252, or
// UTF-8 as the last build stored a typed name) is empty or blank, else "<base>~<name>.rtf" with
// every character that is no plain file-name character (separators, wildcards, quotes, control
// characters) replaced by "_" and the name's trailing blanks dropped. base = folder and name of the
// position without extension.
std::string picture_document_path(const std::string& base, const char* name_field,
                                  size_t field_size);

}  // namespace rumo
