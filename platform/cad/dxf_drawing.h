// A drawing in memory and its DXF file: R12 ASCII (AC1009) with the LTYPE, LAYER, STYLE and
// DIMSTYLE tables, LINE, ARC and TEXT entities, coordinates in sheet centimetres, Windows-1252
// texts under $DWGCODEPAGE ANSI_1252, numbers written without the locale.
#pragma once

#include <string>
#include <vector>

namespace rumo {

struct DxfLine {
    std::string layer, linetype;
    int colour = 256;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct DxfArc {
    std::string layer, linetype;
    int colour = 256;
    double cx = 0, cy = 0, r = 0, startDeg = 0, endDeg = 0;
};
struct DxfText {
    std::string layer, style, text;  // text in Windows-1252
    int colour = 256;
    double x = 0, y = 0, height = 0, angleDeg = 0, widthFactor = 1;
};
// A linetype: its name and dash pattern (positive dash, negative gap) in drawing units.
struct DxfLinetype {
    std::string name, description;
    std::vector<double> pattern;
};
struct DxfStyle {
    std::string name, font;
    double widthFactor = 1;
    double height = 0;  // 0: each text gives its own
};
// A dimension style: its name and text height (DIMTXT); its text style is in the STYLE table.
struct DxfDimStyle {
    std::string name;
    double textHeight = 0.15;
};

class CDxfDrawing {
  public:
    std::vector<DxfLinetype> linetypes;
    std::vector<std::string> layers;
    std::vector<DxfStyle> styles;
    std::vector<DxfDimStyle> dimStyles;
    std::vector<DxfLine> lines;
    std::vector<DxfArc> arcs;
    std::vector<DxfText> texts;

    void ClearEntities();
    // Adds a layer name once.
    void UseLayer(const std::string& name);
    // The text style of that name (letter case aside), added with `font` and width factor 1
    // when it is not in the table yet.
    const DxfStyle& UseStyle(const std::string& name, const std::string& font);
    // The whole file.
    std::string Write() const;
    // Writes the file through a temporary file of a new name beside `path` and renames it into
    // place (a link at `path` is replaced, never written through); false with `error` set to the
    // system's reason (German, for the user) when any step fails, the old file then stays as it
    // was.
    bool Save(const std::string& path, std::string& error) const;
};

}  // namespace rumo
