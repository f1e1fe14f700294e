// The document writer's table of character widths against the fonts themselves: every character
// it sizes cells with has the advance width that Liberation Sans (Arial's metric twin, which the
// readers here set the document in) gives it, and a character the font lacks counts one em.
#include <QFont>
#include <QRawFont>
#include <QString>
#include <QVector>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtf/rtf_metrics.h"

namespace rumo {
namespace {

const char* const kLiberationDir = "/usr/share/fonts/truetype/liberation/";

std::vector<char32_t> sized_characters() {
    std::vector<char32_t> out;
    for (char32_t c = 0x20; c < 0x7F; ++c) out.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c) out.push_back(c);
    for (char32_t c = 0x384; c <= 0x3CE; ++c) out.push_back(c);
    for (char32_t c : {U'€', U'„', U'“', U'”', U'–', U'—', U'…', U'•', U'≤', U'≥', U'≠', U'≈',
                       U'√', U'∞', U'∑', U'∂', U'⇒', U'⇔', U'→', U'∫', U'−', U'×', U'ϕ', U'ϑ'})
        out.push_back(c);
    return out;
}

struct FontFace {
    const char* name;
    const char* file;
    bool bold;
};

void PrintTo(const FontFace& row, std::ostream* os) {
    *os << row.name;
}

class FontWidthTable : public ::testing::TestWithParam<FontFace> {};

TEST_P(FontWidthTable, AgreesWithTheInstalledFont) {
    const FontFace& face = GetParam();
    const std::string path = std::string(kLiberationDir) + face.file;
    if (!std::filesystem::exists(path)) {
        if (std::getenv("CI")) FAIL() << path << " is needed under CI (fonts-liberation)";
        GTEST_SKIP() << path << " not installed";
    }
    // At 2048 pixels an unhinted advance is the width in font units.
    const QRawFont font(QString::fromStdString(path), 2048.0, QFont::PreferNoHinting);
    ASSERT_TRUE(font.isValid());
    ASSERT_EQ(font.unitsPerEm(), 2048.0);
    for (char32_t c : sized_characters()) {
        const QString text = QString::fromUcs4(&c, 1);
        int expected = 2048;
        if (font.supportsCharacter(static_cast<uint>(c))) {
            const QVector<quint32> glyphs = font.glyphIndexesForString(text);
            ASSERT_EQ(glyphs.size(), 1);
            const QVector<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
            expected = static_cast<int>(std::lround(advances[0].x()));
        }
        EXPECT_EQ(rtf_char_advance(c, face.bold), expected)
            << face.name << " U+" << std::hex << static_cast<unsigned>(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, FontWidthTable,
                         ::testing::Values(FontFace{"Regular", "LiberationSans-Regular.ttf", false},
                                           FontFace{"Bold", "LiberationSans-Bold.ttf", true}),
                         [](const ::testing::TestParamInfo<FontFace>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace rumo
