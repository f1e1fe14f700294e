// The DXF device and the executor of its command buffer.
#include "platform/cad/dxf_device.h"

#include "platform/text/c_format.h"

#include <strings.h>
#include <cmath>
#include <numbers>

namespace rumo {

namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;
// The font every text style names: the one the text widths are measured with.
constexpr const char* kDxfFont = "DejaVuSans.ttf";

int Aci(int colour) {
    return colour < 0 || colour > 256 ? 256 : colour;
}

// Draws the generic dimension chain straight into the drawing.
class ChainPen : public CCadDevice {
  public:
    ChainPen(CDxfDrawing& drawing, const std::string& layer, const TextMeasure& measure,
             double widthFactor)
        : drawing_(drawing), layer_(layer), measure_(measure), widthFactor_(widthFactor) {}

    void Draw(const std::vector<CPoint2D>& points, const CLine2D& line, double height,
              double scaleFactor, double divisor, const std::vector<std::string>& texts,
              int lineColour, int textColour) {
        textHeight_ = height;
        DrawChainOnLine(points, line, scaleFactor, divisor, texts, lineColour, textColour);
    }
    int SetColor(int colour) override {
        colour_ = colour;
        return 1;
    }
    int SetTextStyle(const std::string&, double height, const std::string& just, double,
                     double) override {
        textHeight_ = height;
        just_ = just;
        return 1;
    }
    double TextWidth(const std::string& text) override {
        return measure_ ? measure_(text, textHeight_, "standard", widthFactor_) : 0.0;
    }
    int Line(double x1, double y1, double x2, double y2) override {
        drawing_.lines.push_back({layer_, "CONTINUOUS", Aci(colour_), x1, y1, x2, y2});
        return CCadDevice::Line(x1, y1, x2, y2);
    }
    int Text(const std::string& text, double x, double y, double angle) override {
        drawing_.texts.push_back({layer_, "standard", text, Aci(colour_), x, y, textHeight_,
                                  angle * kDeg, widthFactor_});
        return 1;
    }

  private:
    CDxfDrawing& drawing_;
    std::string layer_;
    const TextMeasure& measure_;
    double widthFactor_;
};

}  // namespace

CadLists DefaultCadLists() {
    return {{{"standard", 1.0}, {"schmal", 0.8}},
            {"CONTINUOUS", "MITTE"},
            {{"Default", 0.15}},
            {"FINETTA"}};
}

bool CDxfExecutor::Execute(const std::string& buffer, std::string& error) {
    cadbuf::Buffer parsed;
    if (!cadbuf::ReadBuffer(buffer, parsed, error)) {
        error = "command buffer: " + error;
        return false;
    }
    const auto linetypeOf = [&](const std::string& name) {
        for (const DxfLinetype& lt : drawing_.linetypes)
            if (::strcasecmp(lt.name.c_str(), name.c_str()) == 0) return lt.name;
        return std::string("CONTINUOUS");
    };
    // A style the CAD does not list (the drawing's own, such as "NORMAL") is defined with the
    // font of the others, so that the text keeps the style it names.
    const auto styleOf = [&](const std::string& name, double& widthFactor) {
        const DxfStyle& s = drawing_.UseStyle(name.empty() ? "STANDARD" : name, kDxfFont);
        widthFactor = s.widthFactor;
        return s.name;
    };
    const auto dimScale = [&](int i) {
        const auto& d = lists_.dimStyles;
        if (d.empty()) return 0.15;
        return d[static_cast<size_t>(i >= 0 && i < static_cast<int>(d.size()) ? i : 0)].scale;
    };
    // Entities are made only after the whole buffer was read: a broken buffer adds nothing.
    for (const cadbuf::Record& r : parsed.records) {
        switch (r.code) {
            case cadbuf::kLayer:
                layer_ = format_c("%d", r.i[0]);
                drawing_.UseLayer(layer_);
                break;
            case cadbuf::kLine:
                drawing_.UseLayer(layer_);
                drawing_.lines.push_back(
                    {layer_, linetypeOf(r.s[0]), Aci(r.i[0]), r.d[0], r.d[1], r.d[3], r.d[4]});
                break;
            case cadbuf::kArc:
                drawing_.UseLayer(layer_);
                drawing_.arcs.push_back({layer_, linetypeOf(r.s[0]), Aci(r.i[0]), r.d[0], r.d[1],
                                         r.d[3], r.d[4] * kDeg, r.d[5] * kDeg});
                break;
            case cadbuf::kText: {
                drawing_.UseLayer(layer_);
                double wf = 1.0;
                const std::string style = styleOf(r.s[0], wf);
                drawing_.texts.push_back({layer_, style, r.s[1], Aci(r.i[0]), r.d[0], r.d[1],
                                          r.d[4], r.d[3] * kDeg, wf});
                break;
            }
            case cadbuf::kChainAt: {
                if (r.xs.size() < 2) break;
                drawing_.UseLayer(layer_);
                std::vector<CPoint2D> points;
                for (size_t k = 0; k < r.xs.size(); ++k) points.emplace_back(r.xs[k], r.ys[k]);
                const CLine2D line(CPoint2D(r.d[0], r.d[1]), CVector2D(r.d[2], r.d[3]));
                if (line.direction.Length() == 0) break;
                double wf = 1.0;
                styleOf("standard", wf);
                const int textColour = r.i[2];
                const int lineColour = r.i[1] != -1 ? r.i[1] : textColour;
                ChainPen pen(drawing_, layer_, measure_, wf);
                pen.Draw(points, line, dimScale(r.i[0]), r.d[4], r.d[5], r.s, lineColour,
                         textColour);
                break;
            }
            default:
                break;
        }
    }
    return true;
}

CDxfDevice::CDxfDevice(std::function<CadLists()> loadLists)
    : CBufferDevice(executor_),
      loadLists_(std::move(loadLists)),
      executor_(drawing_, lists_, measure_) {
    SetLayerRecords(true);
}

void CDxfDevice::ResetTables() {
    drawing_ = CDxfDrawing{};
    drawing_.linetypes.push_back({"CONTINUOUS", "Solid line", {}});
    for (const std::string& name : lists_.linetypes) {
        if (::strcasecmp(name.c_str(), "CONTINUOUS") == 0) continue;
        // A centre line in sheet centimetres: long dash, gap, dot, gap.
        drawing_.linetypes.push_back({name, "Mittellinie", {1.0, -0.25, 0.0, -0.25}});
    }
    for (const CadTextStyle& s : lists_.textStyles)
        drawing_.styles.push_back({s.name, kDxfFont, s.widthFactor, 0.0});
    // Every dimension style of the list, with the height of its texts and their style.
    for (const CadDimStyle& d : lists_.dimStyles) {
        drawing_.dimStyles.push_back({d.name, d.scale});
        if (!d.textStyle.empty()) drawing_.UseStyle(d.textStyle, kDxfFont);
    }
    drawing_.UseLayer("0");
    executor_.ResetLayer();
}

int CDxfDevice::Connect() {
    lists_ = loadLists_ ? loadLists_() : DefaultCadLists();
    ResetTables();
    return CBufferDevice::Connect();
}

void CDxfDevice::BeginOutput() {
    CBufferDevice::BeginOutput();
    drawing_.ClearEntities();
    executor_.ResetLayer();
}

int CDxfDevice::SaveAs(const std::string& path) {
    std::string error;
    saveError_.clear();
    if (!drawing_.Save(path, error)) {
        lastError_ = "\"" + path + "\": " + error;
        saveError_ = error;
        return 0;
    }
    return 1;
}

}  // namespace rumo
