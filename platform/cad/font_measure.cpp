// Measuring texts with FreeType.
#include "platform/cad/font_measure.h"

#include "platform/text/cp1252.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace rumo {

namespace {

class Font {
  public:
    ~Font() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    bool Open(const std::string& file) {
        if (FT_Init_FreeType(&library) != 0) return false;
        if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
            face = nullptr;
            return false;
        }
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        capHeight = os2 && os2->version >= 2 && os2->sCapHeight > 0 ? os2->sCapHeight : 0;
        if (capHeight == 0 && FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE) == 0)
            capHeight = static_cast<double>(face->glyph->metrics.height);
        return capHeight > 0;
    }
    // The advance of the text in font units.
    double Advance(const std::string& cp1252) {
        const std::string utf8 = cp1252_to_utf8(cp1252);
        double sum = 0;
        for (size_t i = 0; i < utf8.size();) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            FT_ULong cp = len == 1 ? c : c & (0xFF >> (len + 1));
            for (int k = 1; k < len && i + static_cast<size_t>(k) < utf8.size(); ++k)
                cp = (cp << 6) |
                     (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
            i += static_cast<size_t>(len);
            if (FT_Load_Char(face, cp, FT_LOAD_NO_SCALE) != 0) return -1;
            sum += static_cast<double>(face->glyph->advance.x);
        }
        return sum;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    double capHeight = 0;
};

}  // namespace

TextMeasure MakeFontMeasure(const std::string& fontFile) {
    auto font = std::make_shared<Font>();
    if (!font->Open(fontFile)) return {};
    return [font](const std::string& text, double height, const std::string&, double wf) {
        const double advance = font->Advance(text);
        if (advance < 0) return -1.0;
        return advance / font->capHeight * height * wf;
    };
}

}  // namespace rumo
