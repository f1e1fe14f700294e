// A CAD device that writes every drawing operation as a record into a command buffer, a file in a
// private temporary folder, and on Flush hands the closed buffer to an executor, the part that
// draws the records (the DXF executor in the program, a recording one in tests).
//
// A flush whose executor fails returns 0 and keeps the buffer: the records stay and are executed
// by the next flush that succeeds, once each. A buffer that could not be written whole (a full
// disk, a file-size limit) cannot be drawn: its flush returns 0 with the reason in FlushError and
// starts a new buffer. Nothing waits for an outside program.
#pragma once

#include "platform/host/temp_file.h"

#include "platform/cad/cad_device.h"
#include "platform/cad/command_buffer.h"
#include "platform/cad/pick_exchange.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rumo {

// Executes a closed command buffer; false with `error` set when it could not.
class ICommandExecutor {
  public:
    virtual ~ICommandExecutor() = default;
    virtual bool Execute(const std::string& buffer, std::string& error) = 0;
};

// The lists a device offers, in the order whose indexes the drawing files store.
struct CadTextStyle {
    std::string name;
    double widthFactor = 1.0;
};
struct CadDimStyle {
    std::string name;
    double scale = 0.15;                 // the text height the style is made for
    std::string textStyle = "STANDARD";  // the text style of its texts
};
struct CadLists {
    std::vector<CadTextStyle> textStyles;
    std::vector<std::string> linetypes;
    std::vector<CadDimStyle> dimStyles;
    std::vector<std::string> hatches;
};

// The width in drawing units of a text in a style, height and width factor.
using TextMeasure = std::function<double(const std::string& text, double height,
                                         const std::string& style, double widthFactor)>;

class CBufferDevice : public CCadDevice {
  public:
    explicit CBufferDevice(ICommandExecutor& executor);
    ~CBufferDevice() override;

    void SetLists(CadLists lists) { lists_ = std::move(lists); }
    const CadLists& Lists() const { return lists_; }
    void SetMeasure(TextMeasure measure) { measure_ = std::move(measure); }
    // Devices that carry layers write a layer record on every SetLayer.
    void SetLayerRecords(bool on) { layerRecords_ = on; }

    int Connect() override;
    int Disconnect() override;
    int Flush() override;
    int Update(int n) override;
    void BeginOutput() override;
    int EndOutput() override;
    int InitDefaults() override;

    int SetColor(int colour) override;
    int SetLayer(int layer) override;
    int SetLinetype(int i) override;
    int SetDimStyle(int i) override;
    int SetHatch(const std::string& pattern, double scale, double angle) override;
    int SetTextStyle(const std::string& style, double height, const std::string& just,
                     double factor1, double factor2) override;
    int SetPrompt(const std::string& text) override;

    int GetLinetypeCount() override;
    std::string GetLinetypeName(int i) override;
    int GetTextStyleCount() override;
    std::string GetTextStyleName(int i) override;
    // With no dimension style at all, the built-in "Default" of scale 0.15 answers.
    int GetDimStyleCount() override;
    std::string GetDimStyleName(int i) override;
    double GetDimStyleScale(int i) override;
    int GetHatchCount() override;
    std::string GetHatchName(int i) override;

    // The width from the cache, else from the measure, with 0.14 * height added for texts of
    // fewer than 3 characters; widths above 0 are cached. A measure that fails (a negative or
    // not finite width) is asked kMeasureAttempts times; then the estimate
    // 0.6 * height * width factor per character answers, and is not cached.
    double TextWidth(const std::string& text) override;
    static constexpr int kMeasureAttempts = 3;

    int Line(double x1, double y1, double x2, double y2) override;
    int Arc(double cx, double cy, double r, double a1, double a2) override;
    int Circle(double cx, double cy, double r, double a1, double a2, int extra) override;
    int Text(const std::string& text, double x, double y, double angle) override;
    int Polyline(const std::vector<double>& xs, const std::vector<double>& ys) override;
    int HatchPolygon(const std::vector<double>& xs, const std::vector<double>& ys) override;
    int BeginGroup(int group) override;
    int EndGroup() override;
    int ReferToGroup(int group) override;
    int WriteMarker(int a, int b) override;
    int DimensionChain(double* xs, double* ys, int n, double ax, double ay, double cx, double cy,
                       double scaleFactor, double divisor, int colour, bool showValue) override;
    int DimensionChainAt(const double* xs, const double* ys, int n, double dx, double dy,
                         double offset, int side, double scaleFactor, double divisor,
                         const char* text) override;
    int DimensionChainAround(double* xs, double* ys, int n, double ax, double ay, double cx,
                             double cy, double scaleFactor, double divisor, int colour,
                             bool showValue) override;
    // Record 11: a drawing to take over.
    int ConvertRecord(const std::string& path);

    static std::string MakeGroupName(int group);

    // Picks go through the pick server (not owned); without one every pick returns 0.
    void SetPickServer(IPickServer* server) { pickServer_ = server; }
    int GetPolyline(const std::string& prompt, double* xs, double* ys, int maximum) override;
    // 1 with the picked point when exactly two points were picked.
    int GetTwoPoints(const std::string& prompt, double& x1, double& y1, double& x2,
                     double& y2) override;
    int GetPoint(double& x, double& y, bool fromLast, int lineCount, const double* x1s,
                 const double* y1s, const double* x2s, const double* y2s) override;

    // What the last failed flush or buffer write reported.
    const std::string& LastError() const { return lastError_; }
    // The buffer file and the system's reason when the last flush failed on it; empty when the
    // executor failed.
    std::string FlushError() const override { return flushError_; }
    const std::filesystem::path& BufferPath() const { return bufferPath_; }
    int LinetypeIndex() const { return linetype_; }
    int DimStyleIndex() const { return dimStyle_; }
    const std::string& TextStyleName() const { return styleName_; }
    double WidthFactor() const { return widthFactor_; }
    const std::string& HatchName() const { return hatchName_; }
    const std::string& Prompt() const { return prompt_; }

  protected:
    // Writes one record while a buffer is open; without one nothing is written.
    void Emit(const cadbuf::RecordWriter& record);
    // Opens the buffer anew with its header; `keep` appends to the records already there.
    bool OpenBuffer(bool keep);
    // False when the buffer could not be closed.
    bool CloseBuffer();
    // Keeps the first failure of the buffer file with errno's reason.
    void WriteFailed(const char* what);

    ICommandExecutor& executor_;
    CadLists lists_;
    TextMeasure measure_;
    bool layerRecords_ = false;

    TempFolder folder_;
    std::filesystem::path bufferPath_;
    std::FILE* file_ = nullptr;
    bool writeFailed_ = false;
    std::string lastError_;
    std::string flushError_;

    int linetype_ = 0;
    int dimStyle_ = 0;
    std::string hatchName_;
    double hatchScale_ = 0;
    double hatchAngle_ = 0;
    std::string styleName_;
    double widthFactor_ = 1.0;
    std::string prompt_;
    bool forceTextStyle_ = true;
    int chainColourArg_ = -1;
    int chainColourCurrent_ = -1;
    IPickServer* pickServer_ = nullptr;
    double lastPickX_ = 0;
    double lastPickY_ = 0;
};

}  // namespace rumo
