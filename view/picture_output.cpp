// Picture arithmetic and BMP files; see picture_output.h.
#include "view/picture_output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "platform/host/atomic_file.h"
#include "platform/host/plain_file.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"

namespace rumo {

// Computes the sizes of printed and saved pictures, forms titles and file names, and writes and
// reads BMP files. Settings come from one shared block, either the built-in one or one bound by
// the caller. For printing, the margins and the title take their room first, and the picture is
// fitted into the rest. BMP numbers are put together byte by byte, which makes them independent of
// the host's byte order. Reading loads the whole file and then parses it, with sizes and offsets
// checked before pixels are copied.
std::string g_view_caption = "System";
std::string g_group_caption;

namespace {

constexpr std::array<int32_t, PIC_SETTING_COUNT> kPictureDefaults = {1,  1024, 4,  1024,
                                                                     20, 20,   20, 20};
std::array<int32_t, PIC_SETTING_COUNT> g_builtin = kPictureDefaults;
int32_t* g_bound = nullptr;

// With 4 bytes per pixel the largest accepted picture needs 16384 * 65536 bytes, or 1 GiB, so the
// size products in bmp_parse cannot overflow.
constexpr int kMaxSide = 16384;

int mm_to_px(int mm, int dpi) {
    // An inch has 25.4 mm, written as 254 / 10 to stay with integers. 20 mm at 300 dpi is 60000 /
    // 254, cut to 236. The product is formed in 64 bits.
    return static_cast<int>(static_cast<int64_t>(mm) * dpi * 10 / 254);
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
uint32_t get16(const uint8_t* p) {
    return p[0] | (uint32_t(p[1]) << 8);
}
uint32_t get32(const uint8_t* p) {
    return get16(p) | (get16(p + 2) << 16);
}

// Always returns false, so a caller can set the reason and leave in one statement. The reason is
// dropped when why is null.
bool refuse(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

}  // namespace

void picture_bind_settings(int32_t* print) {
    // The pointer is kept, not the contents, so the bound block must outlive its use. Passing
    // nullptr returns to the built-in settings.
    g_bound = print;
}
int32_t* picture_settings() {
    return g_bound ? g_bound : g_builtin.data();
}
void picture_reset_settings() {
    // Only the built-in block is reset; a bound block keeps its values.
    g_builtin = kPictureDefaults;
}

// Rounds down to 1, 2, 4 or 8: a stored 5 gives 4, and 0 or a negative number gives 1.
int print_divisor(int stored) {
    if (stored >= 8) return 8;
    if (stored >= 4) return 4;
    if (stored >= 2) return 2;
    return 1;
}

int print_margin(int stored_mm) {
    return std::clamp(stored_mm, 0, 50);
}

PrintLayout print_layout(const PrintDevice& d, const int margins_mm[4], int title_length,
                         int divisor, double aspect) {
    PrintLayout p;
    if (d.dpi_x <= 0 || d.dpi_y <= 0) return p;
    const int left = mm_to_px(print_margin(margins_mm[0]), d.dpi_x);
    const int right = mm_to_px(print_margin(margins_mm[1]), d.dpi_x);
    const int top = mm_to_px(print_margin(margins_mm[2]), d.dpi_y);
    const int bottom = mm_to_px(print_margin(margins_mm[3]), d.dpi_y);
    // Margins count from the paper's edge, but positions from the printable area. A margin of 236
    // pixels with an offset of 100 starts at 136, and a margin smaller than the offset starts at
    // 0.
    p.x0 = std::max(0, left - d.offset_x);
    p.y0 = std::max(0, top - d.offset_y);
    p.room_w = std::max(0, std::min(d.printable_w, d.physical_w - (left + right)));
    p.room_h = std::max(0, std::min(d.printable_h, d.physical_h - (top + bottom)));
    // At 300 dpi this gives 4800 / 254, cut to 18 pixels. A long title gets narrower characters so
    // that it fits the room.
    const int widest = d.dpi_x * 16 / 254;  // characters at most 1.6 mm wide
    p.char_w = title_length > 0 ? std::min(p.room_w / title_length, widest) : widest;
    // The band is two character widths high, converted to the vertical resolution: 18 pixels at
    // 300 by 600 dpi give 72.
    p.title_band = 2 * p.char_w * d.dpi_y / d.dpi_x;
    const int q = print_divisor(divisor);
    // The picture is sized at 1/q of the room and wp and hp multiply it back. A room 2000 wide
    // with q = 4 gives w = 500 and wp = 2000.
    int w = p.room_w / q;
    int h = std::max(0, p.room_h - p.title_band) / q;
    // Written as a negated comparison so that a NaN aspect is refused as well. The title measures
    // already set are still returned.
    if (w <= 0 || h <= 0 || !(aspect > 0)) return p;
    // Shrinks the side that is too long for the aspect: 500 by 400 with aspect 2 becomes 500 by
    // 250.
    if (double(w) / h < aspect)
        h = static_cast<int>(w / aspect);
    else
        w = static_cast<int>(h * aspect);
    // An extreme aspect can truncate a side to 0, so the check is repeated.
    if (w <= 0 || h <= 0) return p;
    p.w = w;
    p.h = h;
    p.wp = w * q;
    p.hp = h * q;
    return p;
}

std::string print_title(std::string_view name, std::string_view version, std::string_view position,
                        std::string_view group, std::string_view view, int day, int month,
                        int year) {
    std::string t;
    t.append(name).append(" ").append(version).append(": ").append(position);
    t.append(", ").append(group).append(", ").append(view);
    t += format_c(" (%.2i.%.2i.%.4i)", day, month, year);
    if (t.size() > 259) {
        // t[cut] is the first byte to be dropped. If it continues a UTF-8 character, the cut moves
        // back to that character's first byte, so none is split.
        size_t cut = 259;
        while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
        t.resize(cut);
    }
    return t;
}

// The width names the longer side and its sign is ignored. A width of 1024 with aspect 0.5 gives
// 512 by 1024.
PictureSize picture_size(int width, double aspect) {
    if (!(aspect > 0)) return {};
    double r = std::abs(static_cast<double>(width));
    if (aspect <= 1) r *= aspect;
    PictureSize s;
    // Rounding down to a multiple of 4 makes rows of 3 bytes per pixel end on a 4-byte boundary
    // without padding: 1023 becomes 1020.
    s.w = static_cast<int>(r) / 4 * 4;
    s.h = static_cast<int>(s.w / aspect);
    if (s.w <= 0 || s.h <= 0) return {};
    return s;
}

uint32_t bmp_image_size(const BmpInfoHeader& info) {
    if (info.image_size != 0) return info.image_size;
    const uint64_t row = (uint64_t(info.bit_count) * uint64_t(std::abs(info.width)) + 7) / 8;
    return static_cast<uint32_t>(uint64_t(std::abs(info.height)) * row);
}

int gl_write_bmp(const char* path, const BmpInfoHeader& info, const uint8_t* pixels,
                 std::string* why) {
    if (!path) return -1;
    const uint32_t image = bmp_image_size(info);
    std::vector<uint8_t> file;
    file.push_back('B');
    file.push_back('M');
    // 54 is the 14-byte file header plus the 40 bytes of the info header, and therefore also the
    // offset of the pixels written below.
    put32(file, image + 54);
    put16(file, 0);
    put16(file, 0);
    put32(file, 54);
    // The fields are written singly, so padding inside the struct cannot reach the file.
    std::vector<uint8_t> head;
    put32(head, static_cast<uint32_t>(info.size));
    put32(head, static_cast<uint32_t>(info.width));
    put32(head, static_cast<uint32_t>(info.height));
    put16(head, info.planes);
    put16(head, info.bit_count);
    put32(head, info.compression);
    put32(head, info.image_size);
    put32(head, static_cast<uint32_t>(info.x_ppm));
    put32(head, static_cast<uint32_t>(info.y_ppm));
    put32(head, info.colours_used);
    put32(head, info.colours_important);
    // A folder, pipe or device under the picture's name stays as it is.
    if (is_special_file(path)) {
        if (why)
            *why = "Die Datei " + std::string(path) +
                   " kann nicht geschrieben werden: " + kNotPlainFile;
        return -1;
    }
    // A picture that could not be written completely never replaces the one before.
    AtomicFile out(path);
    // The chain stops at the first failure, and commit comes last, so it runs only after all parts
    // were written. Missing pixels count as a failure unless the image size is 0.
    const bool ok = out.write(file.data(), file.size()) && out.write(head.data(), head.size()) &&
                    (image == 0 || (pixels && out.write(pixels, image))) && out.commit();
    if (!ok && why) *why = out.error();
    return ok ? 0 : -1;
}

int bmp_bits_per_pixel(const std::string& path) {
    bool special = false;
    std::FILE* f = fopen_plain(path, special);
    if (!f) return 0;
    // The bit count lies in bytes 28 and 29, so the first 30 bytes are enough. A shorter file
    // gives 0.
    uint8_t head[30] = {};
    const bool read = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    if (!read) return 0;
    if (head[0] != 'B' || head[1] != 'M') return 0;
    return static_cast<int>(get16(head + 28));
}

bool bmp_parse(const uint8_t* data, size_t size, BmpPicture& out, std::string* why) {
    // The minimum of 54 bytes covers all fixed header reads below and keeps size - 14 from
    // wrapping around.
    if (size < 54 || data[0] != 'B' || data[1] != 'M') return refuse(why, "no BMP file");
    const uint32_t offset = get32(data + 10);
    const uint32_t header = get32(data + 14);
    if (header < 40 || header > size - 14) return refuse(why, "unknown BMP header");
    const int32_t width = static_cast<int32_t>(get32(data + 18));
    const int32_t height = static_cast<int32_t>(get32(data + 22));
    const uint32_t bits = get16(data + 28);
    const uint32_t compression = get32(data + 30);
    if (bits != 24 && bits != 32) return refuse(why, "fewer than 24 bits per pixel");
    // 32-bit pictures may name their channel masks (bit fields); the usual masks are assumed.
    if (compression != 0 && !(bits == 32 && compression == 3)) return refuse(why, "compressed BMP");
    // The range check must precede std::abs, which has no valid result for the smallest 32-bit
    // number.
    if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide)
        return refuse(why, "BMP size out of range");
    const int h = std::abs(height);
    const size_t bytes = bits / 8;
    // Stored rows are padded to 4 bytes: 5 pixels of 3 bytes take 16, not 15.
    const size_t in_row = (bytes * size_t(width) + 3) / 4 * 4;
    // The offset is compared first, because size - offset would wrap around if it lay beyond the
    // end.
    if (offset > size || size_t(h) * in_row > size - offset)
        return refuse(why, "BMP pixels beyond the file's end");
    const size_t out_row = (3 * size_t(width) + 3) / 4 * 4;
    BmpPicture p;
    p.width = width;
    p.height = h;
    p.bgr.assign(out_row * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        // Our rows run bottom-up; a negative height stores them top-down.
        const int src_y = height > 0 ? y : h - 1 - y;
        const uint8_t* src = data + offset + size_t(src_y) * in_row;
        uint8_t* dst = p.bgr.data() + size_t(y) * out_row;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) dst[3 * x + c] = src[bytes * x + c];
    }
    // The target is assigned only here, so a refused file leaves the caller's picture as it was.
    out = std::move(p);
    return true;
}

bool bmp_read(const std::string& path, BmpPicture& out, std::string* why) {
    std::string data, reason;
    if (read_plain_file(path, kMaxBmpFileBytes, data, reason) != PlainRead::ok)
        return refuse(why, reason.c_str());
    return bmp_parse(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out, why);
}

std::vector<uint32_t> rotate_pixels(const std::vector<uint32_t>& source, int width, int height) {
    if (width <= 0 || height <= 0 || source.size() != size_t(width) * size_t(height)) return {};
    std::vector<uint32_t> target(source.size());
    // Goes through the target and asks for the source index of each pixel, so no target pixel is
    // left unset.
    for (size_t n = 0; n < target.size(); ++n)
        target[n] = source[static_cast<size_t>(rotate_source_index(int64_t(n), width, height))];
    return target;
}

std::string bitmap_proposal(const std::string& base,
                            const std::function<bool(const std::string&)>& exists) {
    for (int i = 0;; ++i) {
        std::string name = base + "~" + std::to_string(i) + ".bmp";
        // Number 99999 is returned without asking whether it exists, which ends the search.
        if (i >= 99999 || !exists(name)) return name;
    }
}

std::string picture_document_path(const std::string& base, const char* name_field,
                                  size_t field_size) {
    // The field may be filled to its end without a terminating zero, so the search is bounded by
    // field_size.
    std::string name(name_field, std::find(name_field, name_field + field_size, '\0'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.find_first_not_of(' ') == std::string::npos) return base + ".rtf";
    static constexpr std::string_view kNotPlain = "/\\:*?\"<>|";
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Control characters and those with a meaning in paths become underscores: "A/B" turns
        // into "A_B". A name therefore cannot lead into another folder.
        if (u < 0x20 || u == 0x7F || kNotPlain.find(c) != std::string_view::npos) c = '_';
    }
    // A name the last build stored as typed (UTF-8) keeps the file it named.
    return base + "~" + cp1252_or_utf8_to_utf8(name) + ".rtf";
}

}  // namespace rumo
