// The yoke pictures: lines and a small bitmap font on a grey canvas.
#include "generators/yoke_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/sections/section_picture.h"

namespace rumo {

namespace {

// Canvas pixels are 8-bit grey, 0 black to 255 white; outlines, text and points use this value,
// axes and dimension lines the lighter one below.
constexpr std::uint8_t kInk = 0;
constexpr std::uint8_t kGrey = 150;

// 5 × 7 glyphs, one row per byte, the highest of five bits the left column.
struct Glyph {
    char c;
    std::uint8_t rows[7];
};
// Holds just the characters the labels below use; a label with a new character needs its glyph
// added here, or text() leaves a gap.
constexpr Glyph kGlyphs[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
    {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'e', {0, 0, 14, 17, 31, 16, 14}},   {'x', {0, 0, 17, 10, 4, 10, 17}},
    {'l', {12, 4, 4, 4, 4, 4, 14}},      {'r', {0, 0, 22, 25, 16, 16, 16}},
    {'z', {0, 0, 31, 2, 4, 8, 31}},      {'Y', {17, 17, 10, 4, 4, 4, 4}},
    {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'-', {0, 0, 0, 14, 0, 0, 0}},
    {',', {0, 0, 0, 0, 12, 4, 8}},
};

class Canvas {
  public:
    // Starts all white. The product is formed as int before the cast, so width times height must
    // fit an int.
    Canvas(int w, int h) : p_{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w * h), 255)} {}

    // Clips to the canvas, so the other drawing methods may run over an edge without checks of
    // their own.
    void dot(int x, int y, std::uint8_t ink = kInk) {
        if (x >= 0 && y >= 0 && x < p_.width && y < p_.height)
            p_.grey[static_cast<size_t>(y * p_.width + x)] = ink;
    }

    // Bresenham's algorithm for all directions, both end points included; x0 and y0 serve as the
    // running position. From (0,0) to (3,1) it sets (0,0), (1,0), (2,1) and (3,1).
    void line(int x0, int y0, int x1, int y1, std::uint8_t ink = kInk) {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            dot(x0, y0, ink);
            if (x0 == x1 && y0 == y1) return;
            // Taken once before either correction, so that both tests see the same error; when
            // both hold, the step is diagonal.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }

    void rect(int x0, int y0, int x1, int y1, std::uint8_t ink = kInk) {
        line(x0, y0, x1, y0, ink);
        line(x1, y0, x1, y1, ink);
        line(x1, y1, x0, y1, ink);
        line(x0, y1, x0, y0, ink);
    }

    // Both corners are included, but unlike line() they must be ordered: x1 < x0 or y1 < y0 draws
    // nothing.
    void fill(int x0, int y0, int x1, int y1, std::uint8_t ink) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) dot(x, y, ink);
    }

    // A bearing: a triangle under (x, y).
    void bearing(int x, int y) {
        line(x, y, x - 5, y + 7);
        line(x, y, x + 5, y + 7);
        line(x - 7, y + 7, x + 7, y + 7);
    }

    // (x, y) is the top left pixel of the first character. Only set bits are drawn, so whatever
    // lies behind the text stays visible.
    void text(int x, int y, std::string_view s) {
        for (const char c : s) {
            for (const Glyph& g : kGlyphs) {
                if (g.c != c) continue;
                // Bit 16 is column 0 and bit 1 column 4, so a row value of 17 sets the two outer
                // columns.
                for (int r = 0; r < 7; ++r)
                    for (int b = 0; b < 5; ++b)
                        if (g.rows[r] & (16 >> b)) dot(x + b, y + r);
            }
            // Five columns plus one blank; dimension() relies on this advance. It also applies to
            // a character without a glyph.
            x += 6;
        }
    }

    // A dimension line with end ticks and its label centred above.
    void dimension(int x0, int x1, int y, std::string_view label) {
        line(x0, y, x1, y, kGrey);
        line(x0, y - 3, x0, y + 3, kGrey);
        line(x1, y - 3, x1, y + 3, kGrey);
        // Half of the 6-pixel advance is 3 per character: "exl" between 10 and 24 starts at 17 - 9
        // = 8. The seven rows end at y - 3, two blank rows above the line.
        text((x0 + x1) / 2 - static_cast<int>(label.size()) * 3, y - 9, label);
    }

    void point(int x, int y) { fill(x - 1, y - 1, x + 1, y + 1, kInk); }

    // Must be the last call: the pixels are moved out while width and height remain, so a later
    // dot() would pass its check without a buffer behind it.
    YokePicture take() { return std::move(p_); }

  private:
    YokePicture p_;
};

// Side view of a carrying yoke: deeper in the middle for the old type, with plates and
// stiffeners; bearings 11-14 and 21-24 at exl and exr from the ends.
YokePicture carrying_side(bool old_type) {
    Canvas c(200, 80);
    // The old type's ends are 6 pixels shallower than its middle; with 48 at both places the new
    // type's sloping pieces become level.
    const int top = 22, end_bottom = old_type ? 42 : 48, mid_bottom = 48;
    c.line(10, top, 190, top);
    c.line(10, top - 2, 190, top - 2);
    c.line(10, end_bottom, 50, mid_bottom);
    c.line(50, mid_bottom, 150, mid_bottom);
    c.line(150, mid_bottom, 190, end_bottom);
    c.line(10, top - 2, 10, end_bottom);
    c.line(190, top - 2, 190, end_bottom);
    // Stiffeners at 30, 58, 86, 114, 142 and 170. The outer two stop at 45, the height of the old
    // type's slope there, halfway between 42 and 48.
    for (int x = 30; x <= 170; x += 28) c.line(x, top, x, x < 50 || x > 150 ? 45 : mid_bottom);
    c.bearing(24, end_bottom + 1);
    c.bearing(176, end_bottom + 1);
    c.text(5, 60, "11-14");
    c.text(166, 60, "21-24");
    // The dimensions run from the yoke's ends at 10 and 190 to the bearings at 24 and 176; move
    // them together.
    c.dimension(10, 24, 8, "exl");
    c.dimension(176, 190, 8, "exr");
    return c.take();
}

YokePicture catching_side() {
    Canvas c(200, 80);
    c.line(10, 30, 190, 30);
    c.line(10, 42, 190, 42);
    c.line(10, 30, 10, 42);
    c.line(190, 30, 190, 42);
    for (int x = 40; x <= 160; x += 40) {
        c.fill(x - 3, 26, x + 3, 29, kGrey);
        c.fill(x - 3, 43, x + 3, 46, kGrey);
    }
    // Filled before the outline, because the fill covers columns 10 and 40 and would wipe out the
    // end line and the inner border.
    c.fill(10, 31, 40, 41, 220);  // strengthened part
    c.rect(10, 30, 40, 42);
    c.bearing(24, 43);
    c.bearing(176, 43);
    c.text(9, 60, "11,12");
    c.text(163, 60, "21,22");
    c.dimension(10, 24, 14, "exl");
    c.dimension(176, 190, 14, "exr");
    return c.take();
}

// The box with the chords at its corners: 1 top left, 2 top right, 3 bottom left, 4 bottom
// right, seen along x with Y to the left and Z downwards.
YokePicture carrying_section() {
    Canvas c(100, 85);
    c.rect(30, 18, 70, 62);
    c.rect(28, 16, 72, 64);
    c.point(30, 18);
    c.point(70, 18);
    c.point(30, 62);
    c.point(70, 62);
    c.text(20, 6, "1");
    c.text(75, 6, "2");
    c.text(20, 68, "3");
    c.text(75, 68, "4");
    // The Y and Z axes start at (50, 40), the centre of the box, each with a two-stroke arrowhead
    // at its far end.
    c.line(50, 40, 12, 40, kGrey);
    c.line(12, 40, 16, 37, kGrey);
    c.line(12, 40, 16, 43, kGrey);
    c.text(4, 44, "Y");
    c.line(50, 40, 50, 80, kGrey);
    c.line(50, 80, 47, 76, kGrey);
    c.line(50, 80, 53, 76, kGrey);
    c.text(55, 76, "Z");
    return c.take();
}

// Two I girders with the attack points above and below each at the eccentricity ez.
YokePicture catching_section() {
    Canvas c(100, 85);
    for (const int x : {30, 70}) {
        c.line(x - 8, 28, x + 8, 28);
        c.line(x - 8, 56, x + 8, 56);
        c.line(x, 28, x, 56);
    }
    c.line(22, 25, 78, 25, kGrey);
    c.line(22, 59, 78, 59, kGrey);
    // The attack points lie 28 pixels above and below the girders' mid-height of 42; the ez line
    // further down spans the upper distance, 14 to 42.
    c.point(30, 14);
    c.point(70, 14);
    c.point(30, 70);
    c.point(70, 70);
    c.text(20, 8, "1");
    c.text(75, 8, "2");
    c.text(20, 72, "3");
    c.text(75, 72, "4");
    c.line(90, 14, 90, 42, kGrey);
    c.text(86, 30, "ez");
    c.line(30, 42, 6, 42, kGrey);
    c.text(4, 46, "Y");
    c.line(50, 42, 50, 82, kGrey);
    c.text(55, 77, "Z");
    return c.take();
}

}  // namespace

YokePicture yoke_picture(int id) {
    switch (id) {
        case YOKE_PICTURE_OLD:
            return carrying_side(true);
        case YOKE_PICTURE_NEW:
            return carrying_side(false);
        case YOKE_PICTURE_CATCHING:
            return catching_side();
        case YOKE_PICTURE_SECTION:
            return carrying_section();
        case YOKE_PICTURE_CATCHING_SECTION:
            return catching_section();
        default:
            return {};
    }
}

std::vector<unsigned char> yoke_picture_png(int id) {
    const YokePicture p = yoke_picture(id);
    // An unknown id gives a picture without pixels, which is returned as no bytes instead of
    // reaching the encoder.
    if (p.grey.empty()) return {};
    return png_encode_grey(p.width, p.height, p.grey);
}

}  // namespace rumo
