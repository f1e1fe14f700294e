// The CAD context.
#include "drawing/cad_context.h"

#include "drawing/dim_styles.h"
#include "drawing/hatch_patterns.h"
#include "platform/cad/dxf_device.h"
#include "platform/cad/font_measure.h"

#include <algorithm>

namespace rumo {

CCadContext g_cad;

std::unique_ptr<CCadDevice> MakeDxfDevice() {
    auto device = std::make_unique<CDxfDevice>([] {
        CadLists lists = DefaultCadLists();
        lists.dimStyles.clear();
        LoadDimStyles();
        for (const CDimStyle& s : g_dimStyles)
            lists.dimStyles.push_back({s.name, s.scaleBase, s.text12});
        lists.hatches.clear();
        const CHatchLibrary& hatches = HatchPatterns();
        for (int i = 0; i < hatches.GetCount(); ++i) lists.hatches.push_back(hatches.GetName(i));
        return lists;
    });
    device->SetMeasure(MakeFontMeasure());
    return device;
}

bool CCadContext::Connect() {
    device_.reset();
    device_ = factory_ ? factory_() : MakeDxfDevice();
    if (!device_) return false;
    return device_->Connect() != 0;
}

void CCadContext::Disconnect() {
    if (!device_) return;
    device_->Disconnect();
    device_.reset();
}

int CCadContext::BeginOutput() {
    if (!device_) return 0;
    device_->BeginOutput();
    return 1;
}

int CCadContext::EndOutput() {
    return device_->EndOutput();
}
int CCadContext::Update(int n) {
    return device_->Update(n);
}
int CCadContext::SaveAs(const std::string& path) {
    return device_->SaveAs(path);
}
void CCadContext::SetLayer(int layer) {
    device_->SetLayer(layer);
}
void CCadContext::SetColor(int colour) {
    device_->SetColor(colour);
}

void CCadContext::Line(const CPoint3D& p1, const CPoint3D& p2, int kind) {
    device_->SetLinetype(kind == 2 ? 0 : linetype_);
    device_->Line(p1.x, p1.y, p2.x, p2.y);
}

void CCadContext::Circle(const CPoint3D& centre, double radius, int kind) {
    device_->SetLinetype(kind == 2 ? 0 : linetype_);
    device_->Arc(centre.x, centre.y, radius, 0.0, 6.283184307179586);
}

void CCadContext::Arc(const CPoint3D& centre, const CPoint3D& start, const CPoint3D& end,
                      int kind) {
    device_->SetLinetype(kind == 2 ? 0 : linetype_);
    const CVector3D a(start - centre), b(end - centre);
    device_->Arc(centre.x, centre.y, a.Length(1.0), a.AngleInPlane(0), b.AngleInPlane(0));
}

void CCadContext::SetTextStyle(const std::string& style, double factorA, double factorB) {
    styleName_ = style;
    factorA_ = factorA;
    factorB_ = factorB;
}

void CCadContext::ApplyTextStyle(const std::string& just, double height) {
    device_->SetTextStyle(styleName_, height, just, factorB_, factorA_);
}

void CCadContext::Text(const CPoint3D& p1, const CPoint3D& p2, const std::string& text) {
    device_->FittedText(text, p1.x, p1.y, p2.x, p2.y);
}

double CCadContext::TextWidth(const std::string& style, const std::string& text, double height,
                              double factorA, double factorB) {
    SetTextStyle(style, factorA, factorB);
    ApplyTextStyle("ZU", height);
    return device_->TextWidth(text);
}

void CCadContext::SetDimChainStyle(int style, int mode, bool showValue, int colour) {
    chainStyle_ = style;
    device_->SetDimStyle(style);
    chainMode_ = mode;
    chainShowValue_ = showValue;
    chainColour_ = colour;
}

void CCadContext::BeginDimChain(double textHeight, const CPoint3D& p1, const CPoint3D& p2,
                                const CPoint3D& p3, double scale) {
    chainX_.clear();
    chainY_.clear();
    chainFactor_ = 1.0 / scale;
    const double s = device_->GetDimStyleScale(chainStyle_);
    chainScaleFactor_ = s > 0 ? textHeight / s : 1.0;
    const double f = chainFactor_;
    const CPoint3D a(p1.x * f, p1.y * f, 0), b(p2.x * f, p2.y * f, 0);
    if (chainMode_ == 0) {
        chainX_.push_back(a.x), chainY_.push_back(a.y);
        chainDirection_ = b;
    } else {
        chainDirection_ = a;
        chainX_.push_back(b.x), chainY_.push_back(b.y);
    }
    chainLinePoint_ = CPoint3D(p3.x * f, p3.y * f, 0);
}

void CCadContext::AddDimPoint(double x, double y) {
    chainX_.push_back(x * chainFactor_);
    chainY_.push_back(y * chainFactor_);
}

void CCadContext::EndDimChain() {
    const int n = static_cast<int>(chainX_.size());
    if (n < 2) return;
    // The device divides the points it is given; the collected chain stays as it is.
    std::vector<double> xs = chainX_, ys = chainY_;
    if (chainMode_ == 0) {
        device_->DimensionChain(xs.data(), ys.data(), n, chainDirection_.x, chainDirection_.y,
                                chainLinePoint_.x, chainLinePoint_.y, chainScaleFactor_,
                                chainFactor_, chainColour_, chainShowValue_);
        return;
    }
    if (chainMode_ == 2) {
        std::reverse(chainX_.begin(), chainX_.end());
        std::reverse(chainY_.begin(), chainY_.end());
        xs = chainX_, ys = chainY_;
    }
    device_->DimensionChainAround(xs.data(), ys.data(), n, chainDirection_.x, chainDirection_.y,
                                  chainLinePoint_.x, chainLinePoint_.y, chainScaleFactor_,
                                  chainFactor_, chainColour_, chainShowValue_);
}

int CCadContext::GetDimStyleCount() {
    return device_->GetDimStyleCount();
}
std::string CCadContext::GetDimStyleName(int i) {
    return device_->GetDimStyleName(i);
}
int CCadContext::GetLinetypeCount() {
    return device_->GetLinetypeCount();
}
std::string CCadContext::GetLinetypeName(int i) {
    return device_->GetLinetypeName(i);
}
int CCadContext::GetTextStyleCount() {
    return device_->GetTextStyleCount();
}
std::string CCadContext::GetTextStyleName(int i) {
    return device_->GetTextStyleName(i);
}
std::string CCadContext::FileExtension() const {
    return device_ ? device_->FileExtension() : std::string(".dxf");
}

int CCadContext::Output(const std::function<int()>& exportViews, const std::string& pathStem,
                        std::string& error, CadOutputStage* failed) {
    error.clear();
    CadOutputStage first = CadOutputStage::none;
    const auto fail = [&](CadOutputStage stage, std::string text) {
        if (first != CadOutputStage::none) return;
        first = stage;
        error = std::move(text);
    };
    if (!BeginOutput()) {
        fail(CadOutputStage::begin, "begin");
        if (failed) *failed = first;
        return 0;
    }
    if (exportViews && !exportViews()) fail(CadOutputStage::exportViews, "export");
    // The errors of the flush and the save are the device's reasons, for the user.
    if (!Update(0)) fail(CadOutputStage::flush, device_->FlushError());
    const std::string path = pathStem + device_->FileExtension();
    if (first == CadOutputStage::none && !SaveAs(path))
        fail(CadOutputStage::save, device_->SaveError());
    if (!EndOutput()) fail(CadOutputStage::end, device_->FlushError());
    if (failed) *failed = first;
    return first == CadOutputStage::none ? 1 : 0;
}

}  // namespace rumo
