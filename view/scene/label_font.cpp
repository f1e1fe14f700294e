// Glyph designs and their rasterising; see label_font.h.
//
// Each design lists its rows from the cap height down, '#' for a set pixel, rows separated by
// '|'; rows 7 and 8 reach below the baseline. Lowercase letters start at row 2 (x-height 5 rows).
#include "view/scene/label_font.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace rumo {
namespace {

struct Design {
    unsigned char code;
    const char* rows;
};

constexpr Design kDesigns[] = {
    {' ', "..."},
    {'!', "#|#|#|#|#|.|#"},
    {'"', "#.#|#.#|#.#"},
    {'#', ".#.#.|.#.#.|#####|.#.#.|#####|.#.#.|.#.#."},
    {'$', "..#..|.####|#.#..|.###.|..#.#|####.|..#.."},
    {'%', "##...|##..#|...#.|..#..|.#...|#..##|...##"},
    {'&', ".##..|#..#.|#.#..|.#...|#.#.#|#..#.|.##.#"},
    {'\'', "#|#|#"},
    {'(', "..#|.#.|#..|#..|#..|.#.|..#"},
    {')', "#..|.#.|..#|..#|..#|.#.|#.."},
    {'*', ".....|..#..|#.#.#|.###.|#.#.#|..#..|....."},
    {'+', ".....|..#..|..#..|#####|..#..|..#..|....."},
    {',', "..|..|..|..|..|.#|.#|#."},
    {'-', "....|....|....|####|....|....|...."},
    {'.', ".|.|.|.|.|.|#"},
    {'/', "....#|...#.|...#.|..#..|.#...|.#...|#...."},
    {'0', ".###.|#...#|#..##|#.#.#|##..#|#...#|.###."},
    {'1', "..#..|.##..|..#..|..#..|..#..|..#..|.###."},
    {'2', ".###.|#...#|....#|...#.|..#..|.#...|#####"},
    {'3', "#####|...#.|..#..|...#.|....#|#...#|.###."},
    {'4', "...#.|..##.|.#.#.|#..#.|#####|...#.|...#."},
    {'5', "#####|#....|####.|....#|....#|#...#|.###."},
    {'6', "..##.|.#...|#....|####.|#...#|#...#|.###."},
    {'7', "#####|....#|...#.|..#..|.#...|.#...|.#..."},
    {'8', ".###.|#...#|#...#|.###.|#...#|#...#|.###."},
    {'9', ".###.|#...#|#...#|.####|....#|...#.|.##.."},
    {':', ".|.|#|.|.|#|."},
    {';', "..|..|.#|..|..|.#|.#|#."},
    {'<', "...#|..#.|.#..|#...|.#..|..#.|...#"},
    {'=', "....|....|####|....|####|....|...."},
    {'>', "#...|.#..|..#.|...#|..#.|.#..|#..."},
    {'?', ".###.|#...#|....#|...#.|..#..|.....|..#.."},
    {'@', ".###.|#...#|#.###|#.#.#|#.###|#....|.####"},
    {'A', ".###.|#...#|#...#|#####|#...#|#...#|#...#"},
    {'B', "####.|#...#|#...#|####.|#...#|#...#|####."},
    {'C', ".###.|#...#|#....|#....|#....|#...#|.###."},
    {'D', "###..|#..#.|#...#|#...#|#...#|#..#.|###.."},
    {'E', "#####|#....|#....|####.|#....|#....|#####"},
    {'F', "#####|#....|#....|####.|#....|#....|#...."},
    {'G', ".###.|#...#|#....|#.###|#...#|#...#|.####"},
    {'H', "#...#|#...#|#...#|#####|#...#|#...#|#...#"},
    {'I', "###|.#.|.#.|.#.|.#.|.#.|###"},
    {'J', "..###|...#.|...#.|...#.|...#.|#..#.|.##.."},
    {'K', "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#"},
    {'L', "#....|#....|#....|#....|#....|#....|#####"},
    {'M', "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#"},
    {'N', "#...#|#...#|##..#|#.#.#|#..##|#...#|#...#"},
    {'O', ".###.|#...#|#...#|#...#|#...#|#...#|.###."},
    {'P', "####.|#...#|#...#|####.|#....|#....|#...."},
    {'Q', ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#"},
    {'R', "####.|#...#|#...#|####.|#.#..|#..#.|#...#"},
    {'S', ".####|#....|#....|.###.|....#|....#|####."},
    {'T', "#####|..#..|..#..|..#..|..#..|..#..|..#.."},
    {'U', "#...#|#...#|#...#|#...#|#...#|#...#|.###."},
    {'V', "#...#|#...#|#...#|#...#|#...#|.#.#.|..#.."},
    {'W', "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#."},
    {'X', "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#"},
    {'Y', "#...#|#...#|.#.#.|..#..|..#..|..#..|..#.."},
    {'Z', "#####|....#|...#.|..#..|.#...|#....|#####"},
    {'[', "###|#..|#..|#..|#..|#..|###"},
    {'\\', "#....|.#...|.#...|..#..|...#.|...#.|....#"},
    {']', "###|..#|..#|..#|..#|..#|###"},
    {'^', "..#..|.#.#.|#...#"},
    {'_', ".....|.....|.....|.....|.....|.....|.....|#####"},
    {'`', "#.|.#"},
    {'a', ".....|.....|.###.|....#|.####|#...#|.####"},
    {'b', "#....|#....|####.|#...#|#...#|#...#|####."},
    {'c', ".....|.....|.###.|#....|#....|#...#|.###."},
    {'d', "....#|....#|.####|#...#|#...#|#...#|.####"},
    {'e', ".....|.....|.###.|#...#|#####|#....|.###."},
    {'f', "..##|.#..|####|.#..|.#..|.#..|.#.."},
    {'g', ".....|.....|.####|#...#|#...#|#...#|.####|....#|.###."},
    {'h', "#....|#....|####.|#...#|#...#|#...#|#...#"},
    {'i', "#|.|#|#|#|#|#"},
    {'j', "..#|...|..#|..#|..#|..#|..#|#.#|.#."},
    {'k', "#...|#...|#..#|#.#.|##..|#.#.|#..#"},
    {'l', "#.|#.|#.|#.|#.|#.|.#"},
    {'m', ".....|.....|##.#.|#.#.#|#.#.#|#.#.#|#.#.#"},
    {'n', ".....|.....|####.|#...#|#...#|#...#|#...#"},
    {'o', ".....|.....|.###.|#...#|#...#|#...#|.###."},
    {'p', ".....|.....|####.|#...#|#...#|#...#|####.|#....|#...."},
    {'q', ".....|.....|.####|#...#|#...#|#...#|.####|....#|....#"},
    {'r', "....|....|#.##|##..|#...|#...|#..."},
    {'s', ".....|.....|.####|#....|.###.|....#|####."},
    {'t', ".#..|.#..|####|.#..|.#..|.#..|..##"},
    {'u', ".....|.....|#...#|#...#|#...#|#...#|.####"},
    {'v', ".....|.....|#...#|#...#|#...#|.#.#.|..#.."},
    {'w', ".....|.....|#...#|#...#|#.#.#|#.#.#|.#.#."},
    {'x', ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#"},
    {'y', ".....|.....|#...#|#...#|#...#|#...#|.####|....#|.###."},
    {'z', ".....|.....|#####|...#.|..#..|.#...|#####"},
    {'{', "..#|.#.|.#.|#..|.#.|.#.|..#"},
    {'|', "#|#|#|#|#|#|#|#"},
    {'}', "#..|.#.|.#.|..#|.#.|.#.|#.."},
    {'~', ".....|.....|.#...|#.#.#|...#."},
    // Windows-1252 signs.
    {0x80, "..###|.#...|####.|.#...|####.|.#...|..###"},  // euro
    {0x82, "..|..|..|..|..|.#|.#|#."},
    {0x84, "...|...|...|...|...|.#.#|.#.#|#.#."},
    {0x85, ".....|.....|.....|.....|.....|.....|#.#.#"},
    {0x91, ".#|#.|##"},
    {0x92, "##|.#|#."},
    {0x93, ".#.#|#.#.|##.##"},
    {0x94, "##.##|.#.#|#.#."},
    {0x95, ".....|.....|.###.|.###.|.###."},
    {0x96, "....|....|....|####"},
    {0x97, "......|......|......|######"},
    {0xA0, "..."},
    {0xA7, ".###|#...|.##.|#..#|.##.|...#|###."},  // section sign
    {0xAB, ".....|.....|..#.#|.#.#.|#.#..|.#.#.|..#.#"},
    {0xAD, "....|....|....|####"},
    {0xB0, ".#.|#.#|.#."},  // degree
    {0xB1, "..#..|..#..|#####|..#..|..#..|.....|#####"},
    {0xB2, "##.|..#|.#.|###"},
    {0xB3, "##.|..#|.#.|..#|##."},
    {0xB5, ".....|.....|#...#|#...#|#...#|##..#|#.##.|#....|#...."},  // micro
    {0xB7, ".|.|.|#"},
    {0xB9, ".#|##|.#|.#"},
    {0xBB, ".....|.....|#.#..|.#.#.|..#.#|.#.#.|#.#.."},
    {0xD7, ".....|#...#|.#.#.|..#..|.#.#.|#...#|....."},
    {0xDF, ".##..|#..#.|#.#..|#..#.|#...#|#...#|#.##."},  // sharp s
    {0xF7, ".....|..#..|.....|#####|.....|..#..|....."},
};

constexpr const char* kBox = "#####|#...#|#...#|#...#|#...#|#...#|#####";
constexpr const char* kDotlessI = ".|.|#|#|#|#|#";

// Marks placed above a base letter (two rows) or, for the cedilla, below it.
enum Mark { GRAVE, ACUTE, CIRCUMFLEX, TILDE, DIAERESIS, RING, CEDILLA, CARON };
constexpr const char* kMarks[] = {"#..|.#.", "..#|.#.", ".#.|#.#", ".#.#|#.#.",
                                  "#.#|...", ".#.|#.#", ".#.|#..", "#.#|.#."};

struct Composed {
    unsigned char code;
    char base;
    Mark mark;
};

constexpr Composed kComposed[] = {
    {0x8A, 'S', CARON},      {0x8E, 'Z', CARON},      {0x9A, 's', CARON},
    {0x9E, 'z', CARON},      {0x9F, 'Y', DIAERESIS},  {0xC0, 'A', GRAVE},
    {0xC1, 'A', ACUTE},      {0xC2, 'A', CIRCUMFLEX}, {0xC3, 'A', TILDE},
    {0xC4, 'A', DIAERESIS},  {0xC5, 'A', RING},       {0xC7, 'C', CEDILLA},
    {0xC8, 'E', GRAVE},      {0xC9, 'E', ACUTE},      {0xCA, 'E', CIRCUMFLEX},
    {0xCB, 'E', DIAERESIS},  {0xCC, 'I', GRAVE},      {0xCD, 'I', ACUTE},
    {0xCE, 'I', CIRCUMFLEX}, {0xCF, 'I', DIAERESIS},  {0xD1, 'N', TILDE},
    {0xD2, 'O', GRAVE},      {0xD3, 'O', ACUTE},      {0xD4, 'O', CIRCUMFLEX},
    {0xD5, 'O', TILDE},      {0xD6, 'O', DIAERESIS},  {0xD9, 'U', GRAVE},
    {0xDA, 'U', ACUTE},      {0xDB, 'U', CIRCUMFLEX}, {0xDC, 'U', DIAERESIS},
    {0xDD, 'Y', ACUTE},      {0xE0, 'a', GRAVE},      {0xE1, 'a', ACUTE},
    {0xE2, 'a', CIRCUMFLEX}, {0xE3, 'a', TILDE},      {0xE4, 'a', DIAERESIS},
    {0xE5, 'a', RING},       {0xE7, 'c', CEDILLA},    {0xE8, 'e', GRAVE},
    {0xE9, 'e', ACUTE},      {0xEA, 'e', CIRCUMFLEX}, {0xEB, 'e', DIAERESIS},
    {0xEC, 'i', GRAVE},      {0xED, 'i', ACUTE},      {0xEE, 'i', CIRCUMFLEX},
    {0xEF, 'i', DIAERESIS},  {0xF1, 'n', TILDE},      {0xF2, 'o', GRAVE},
    {0xF3, 'o', ACUTE},      {0xF4, 'o', CIRCUMFLEX}, {0xF5, 'o', TILDE},
    {0xF6, 'o', DIAERESIS},  {0xF9, 'u', GRAVE},      {0xFA, 'u', ACUTE},
    {0xFB, 'u', CIRCUMFLEX}, {0xFC, 'u', DIAERESIS},  {0xFD, 'y', ACUTE},
    {0xFF, 'y', DIAERESIS},
};

// The design on the 11-row grid, row 0 at the top; grid row 2 is the cap height.
struct Grid {
    int width = 0;
    bool cell[GLYPH_ROWS][8] = {};
};

void paint(Grid& g, std::string_view rows, int top, int left) {
    int r = top, c = left;
    for (char ch : rows) {
        if (ch == '|') {
            ++r;
            c = left;
            continue;
        }
        if (r >= 0 && r < GLYPH_ROWS && c >= 0 && c < 8) {
            if (ch == '#') g.cell[r][c] = true;
            g.width = std::max(g.width, c + 1);
        }
        ++c;
    }
}

int design_width(std::string_view rows) {
    int w = 0, c = 0;
    for (char ch : rows) {
        c = ch == '|' ? 0 : c + 1;
        w = std::max(w, c);
    }
    return w;
}

const char* design_of(unsigned char code) {
    for (const Design& d : kDesigns)
        if (d.code == code) return d.rows;
    return nullptr;
}

bool grid_of(unsigned char code, Grid& g) {
    if (code < 0x20 || code == 0x7F) return false;
    if (const char* rows = design_of(code)) {
        paint(g, rows, 2, 0);
        return true;
    }
    for (const Composed& k : kComposed) {
        if (k.code != code) continue;
        const bool lower = k.base >= 'a' && k.base <= 'z';
        const char* base =
            k.base == 'i' ? kDotlessI : design_of(static_cast<unsigned char>(k.base));
        paint(g, base, 2, 0);
        const char* mark = kMarks[k.mark];
        const int left = std::max(0, (design_width(base) - design_width(mark) + 1) / 2);
        if (k.mark == CEDILLA)
            paint(g, mark, 9, left);
        else
            paint(g, mark, lower ? 1 : 0, left);
        return true;
    }
    paint(g, kBox, 2, 0);
    return true;
}

// The installed source; the view and its pictures build fonts on the user interface's thread.
GlyphSource& glyph_source() {
    static GlyphSource source;
    return source;
}

}  // namespace

bool GlyphBitmap::pixel(int x, int row_from_bottom) const {
    if (x < 0 || x >= width || row_from_bottom < 0 || row_from_bottom >= height) return false;
    const int stride = (width + 7) / 8;
    return (bits[static_cast<size_t>(row_from_bottom * stride + x / 8)] >> (7 - x % 8)) & 1;
}

GlyphBitmap glyph_bitmap(unsigned char code, int height) {
    const int rows = std::max(GLYPH_ROWS, height);
    const double f = static_cast<double>(rows) / GLYPH_ROWS;
    GlyphBitmap out;
    // The baseline lies under the first row that samples a grid row above the descent.
    out.descent = (GLYPH_DESCENT * rows + GLYPH_ROWS - 1) / GLYPH_ROWS;
    Grid g;
    if (!grid_of(code, g)) return out;  // control codes: no pixels, no movement
    out.width = std::max(1, static_cast<int>(std::lround(g.width * f)));
    out.height = rows;
    out.advance = static_cast<int>(std::lround((g.width + 1) * f));
    const int stride = (out.width + 7) / 8;
    out.bits.assign(static_cast<size_t>(stride * out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        const int grid_row = GLYPH_ROWS - 1 - std::min(GLYPH_ROWS - 1, y * GLYPH_ROWS / rows);
        for (int x = 0; x < out.width; ++x)
            if (g.cell[grid_row][std::min(g.width - 1, x * g.width / out.width)])
                out.bits[static_cast<size_t>(y * stride + x / 8)] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return out;
}

void set_label_glyph_source(GlyphSource source) {
    glyph_source() = std::move(source);
}

GlyphBitmap label_glyph(unsigned char code, int height) {
    const GlyphSource& source = glyph_source();
    return source ? source(code, height) : glyph_bitmap(code, height);
}

}  // namespace rumo
