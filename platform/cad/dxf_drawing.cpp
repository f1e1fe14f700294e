// Writing the DXF file of a drawing.
#include "platform/cad/dxf_drawing.h"
#include "platform/host/atomic_file.h"

#include "platform/text/c_format.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <limits>

namespace rumo {

namespace {

class Out {
  public:
    void Code(int code, const std::string& value) {
        text += format_c("%3d\r\n", code);
        text += value;
        text += "\r\n";
    }
    void Num(int code, double v) { Code(code, format_c("%.12g", v)); }
    void Int(int code, int v) { Code(code, format_c("%d", v)); }
    std::string text;
};

}  // namespace

void CDxfDrawing::ClearEntities() {
    lines.clear();
    arcs.clear();
    texts.clear();
}

void CDxfDrawing::UseLayer(const std::string& name) {
    if (std::find(layers.begin(), layers.end(), name) == layers.end()) layers.push_back(name);
}

const DxfStyle& CDxfDrawing::UseStyle(const std::string& name, const std::string& font) {
    for (const DxfStyle& s : styles)
        if (::strcasecmp(s.name.c_str(), name.c_str()) == 0) return s;
    styles.push_back({name, font, 1.0, 0.0});
    return styles.back();
}

std::string CDxfDrawing::Write() const {
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = -minX, maxY = -minX;
    const auto grow = [&](double x, double y) {
        minX = std::min(minX, x), minY = std::min(minY, y);
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    };
    for (const DxfLine& l : lines) grow(l.x1, l.y1), grow(l.x2, l.y2);
    for (const DxfArc& a : arcs) grow(a.cx - a.r, a.cy - a.r), grow(a.cx + a.r, a.cy + a.r);
    for (const DxfText& t : texts) grow(t.x, t.y);
    if (minX > maxX) minX = minY = maxX = maxY = 0;

    Out o;
    o.Code(0, "SECTION");
    o.Code(2, "HEADER");
    o.Code(9, "$ACADVER");
    o.Code(1, "AC1009");
    o.Code(9, "$DWGCODEPAGE");
    o.Code(3, "ANSI_1252");
    o.Code(9, "$EXTMIN");
    o.Num(10, minX), o.Num(20, minY), o.Num(30, 0);
    o.Code(9, "$EXTMAX");
    o.Num(10, maxX), o.Num(20, maxY), o.Num(30, 0);
    o.Code(0, "ENDSEC");

    o.Code(0, "SECTION");
    o.Code(2, "TABLES");
    o.Code(0, "TABLE");
    o.Code(2, "LTYPE");
    o.Int(70, static_cast<int>(linetypes.size()));
    for (const DxfLinetype& lt : linetypes) {
        double total = 0;
        for (double d : lt.pattern) total += std::fabs(d);
        o.Code(0, "LTYPE");
        o.Code(2, lt.name);
        o.Int(70, 0);
        o.Code(3, lt.description);
        o.Int(72, 65);
        o.Int(73, static_cast<int>(lt.pattern.size()));
        o.Num(40, total);
        for (double d : lt.pattern) o.Num(49, d);
    }
    o.Code(0, "ENDTAB");
    o.Code(0, "TABLE");
    o.Code(2, "LAYER");
    o.Int(70, static_cast<int>(layers.size()));
    for (const std::string& name : layers) {
        o.Code(0, "LAYER");
        o.Code(2, name);
        o.Int(70, 0);
        o.Int(62, 7);
        o.Code(6, "CONTINUOUS");
    }
    o.Code(0, "ENDTAB");
    o.Code(0, "TABLE");
    o.Code(2, "STYLE");
    o.Int(70, static_cast<int>(styles.size()));
    for (const DxfStyle& s : styles) {
        o.Code(0, "STYLE");
        o.Code(2, s.name);
        o.Int(70, 0);
        o.Num(40, s.height);
        o.Num(41, s.widthFactor);
        o.Num(50, 0);
        o.Int(71, 0);
        o.Num(42, 0.2);
        o.Code(3, s.font);
        o.Code(4, "");
    }
    o.Code(0, "ENDTAB");
    o.Code(0, "TABLE");
    o.Code(2, "DIMSTYLE");
    o.Int(70, static_cast<int>(dimStyles.size()));
    for (const DxfDimStyle& d : dimStyles) {
        o.Code(0, "DIMSTYLE");
        o.Code(2, d.name);
        o.Int(70, 0);
        o.Num(40, 1.0);            // DIMSCALE
        o.Num(140, d.textHeight);  // DIMTXT
    }
    o.Code(0, "ENDTAB");
    o.Code(0, "ENDSEC");

    o.Code(0, "SECTION");
    o.Code(2, "ENTITIES");
    for (const DxfLine& l : lines) {
        o.Code(0, "LINE");
        o.Code(8, l.layer);
        o.Code(6, l.linetype);
        o.Int(62, l.colour);
        o.Num(10, l.x1), o.Num(20, l.y1), o.Num(30, 0);
        o.Num(11, l.x2), o.Num(21, l.y2), o.Num(31, 0);
    }
    for (const DxfArc& a : arcs) {
        o.Code(0, "ARC");
        o.Code(8, a.layer);
        o.Code(6, a.linetype);
        o.Int(62, a.colour);
        o.Num(10, a.cx), o.Num(20, a.cy), o.Num(30, 0);
        o.Num(40, a.r);
        o.Num(50, a.startDeg);
        o.Num(51, a.endDeg);
    }
    for (const DxfText& t : texts) {
        o.Code(0, "TEXT");
        o.Code(8, t.layer);
        o.Int(62, t.colour);
        o.Num(10, t.x), o.Num(20, t.y), o.Num(30, 0);
        o.Num(40, t.height);
        o.Code(1, t.text);
        o.Num(50, t.angleDeg);
        o.Num(41, t.widthFactor);
        o.Code(7, t.style);
    }
    o.Code(0, "ENDSEC");
    o.Code(0, "EOF");
    return o.text;
}

bool CDxfDrawing::Save(const std::string& path, std::string& error) const {
    // A fresh temporary name beside the file: a link, pipe or file the user left under any fixed
    // name stays untouched, and nothing blocks.
    AtomicFile file(path);
    if (file.write(Write()) && file.commit()) return true;
    error = file.reason();
    return false;
}

}  // namespace rumo
