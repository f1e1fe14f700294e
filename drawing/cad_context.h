// The program's one connection to the CAD, g_cad: it owns the drawing device and is the only code
// that calls it. On top of the device it keeps the current linetype for lines and arcs and the text
// style with its two factors, and it builds dimension chains: points in model units collected,
// converted into drawing units and handed to the device in one call.
//
// The device comes from a factory: by default the DXF device over the dimension styles of
// "DRAFBem.def", the hatch patterns of "DRAF.PAT" and the widths of the font its STYLE table
// names; tests plug in a recording device.
#pragma once

#include "drawing/point3d.h"
#include "platform/cad/cad_device.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rumo {

// The stages of an output, in their order.
enum class CadOutputStage { none, begin, exportViews, flush, save, end };

class CCadContext {
  public:
    using DeviceFactory = std::function<std::unique_ptr<CCadDevice>()>;

    CCadContext() = default;
    CCadContext(const CCadContext&) = delete;
    CCadContext& operator=(const CCadContext&) = delete;
    virtual ~CCadContext() = default;

    // Replaces the factory Connect makes its device with (empty: the DXF device).
    void SetDeviceFactory(DeviceFactory factory) { factory_ = std::move(factory); }
    // Makes a new device (the old one is deleted) and connects it; the device stays even when
    // its Connect fails.
    bool Connect();
    void Disconnect();
    CCadDevice* Device() { return device_.get(); }

    // 0 without a connected device.
    int BeginOutput();
    int EndOutput();
    int Update(int n);
    int SaveAs(const std::string& path);
    void SetLayer(int layer);
    void SetColor(int colour);
    void SetLinetype(int linetype) { linetype_ = linetype; }
    int Linetype() const { return linetype_; }

    // Line kind 2 draws in linetype 0, every other kind in the current linetype.
    void Line(const CPoint3D& p1, const CPoint3D& p2, int kind);
    void Circle(const CPoint3D& centre, double radius, int kind);
    void Arc(const CPoint3D& centre, const CPoint3D& start, const CPoint3D& end, int kind);

    void SetTextStyle(const std::string& style, double factorA, double factorB);
    // The device's text style with the stored name and the factors passed as (B, A).
    void ApplyTextStyle(const std::string& just, double height);
    void Text(const CPoint3D& p1, const CPoint3D& p2, const std::string& text);
    double TextWidth(const std::string& style, const std::string& text, double height,
                     double factorA, double factorB);
    const std::string& TextStyleName() const { return styleName_; }
    double FactorA() const { return factorA_; }
    double FactorB() const { return factorB_; }

    // Mode 0 plain, 1 around, 2 around in reverse order.
    void SetDimChainStyle(int style, int mode, bool showValue, int colour);
    void BeginDimChain(double textHeight, const CPoint3D& p1, const CPoint3D& p2,
                       const CPoint3D& p3, double scale);
    void AddDimPoint(double x, double y);
    // Draws the chain when it holds at least two points.
    void EndDimChain();
    const std::vector<double>& ChainXs() const { return chainX_; }
    const std::vector<double>& ChainYs() const { return chainY_; }
    double ChainScaleFactor() const { return chainScaleFactor_; }
    double ChainFactor() const { return chainFactor_; }

    int GetDimStyleCount();
    std::string GetDimStyleName(int i);
    int GetLinetypeCount();
    std::string GetLinetypeName(int i);
    int GetTextStyleCount();
    std::string GetTextStyleName(int i);
    std::string FileExtension() const;

    // One output in the order BeginOutput, `exportViews`, Update(0), SaveAs(`pathStem` with the
    // device's extension), EndOutput. Every stage reports: 0 when the start, the export, the
    // flush or the save failed (after a started output EndOutput still runs, nothing drawn is
    // dropped); `failed`, when given, receives the first stage that failed. A failed flush or save
    // leaves the device's reason in `error`, for the user (empty when the device cannot tell).
    int Output(const std::function<int()>& exportViews, const std::string& pathStem,
               std::string& error, CadOutputStage* failed = nullptr);

  private:
    DeviceFactory factory_;
    std::unique_ptr<CCadDevice> device_;
    int linetype_ = 0;
    std::string styleName_;
    double factorA_ = 0;
    double factorB_ = 0;

    std::vector<double> chainX_, chainY_;
    int chainStyle_ = 0;
    int chainMode_ = 0;
    bool chainShowValue_ = true;
    int chainColour_ = 0;
    double chainFactor_ = 1;
    double chainScaleFactor_ = 1;
    CPoint3D chainDirection_, chainLinePoint_;
};

extern CCadContext g_cad;

// The DXF device the program uses: lists from the configuration files, widths from the font.
std::unique_ptr<CCadDevice> MakeDxfDevice();

}  // namespace rumo
