// The drawing device through which the overview drawing draws into a CAD: lines, arcs, texts,
// hatches and dimension chains in drawing units (sheet centimetres), and the lists of text styles,
// linetypes, hatch patterns and dimension styles the option pages offer. It keeps the drawing state
// (colour, layer, text height, justification, current point), so the drawing operations take only
// geometry. The base gives every operation a default: what it cannot do returns 0, list queries
// answer one "Default" entry or none, and lines, polylines, fitted texts and dimension chains are
// built from the simpler operations. A concrete device overrides what it can do natively.
//
// Results: 1 done, 0 not done. Texts are Windows-1252 bytes; angles are radians.
#pragma once

#include "platform/cad/cad_geometry.h"

#include <array>
#include <string>
#include <vector>

namespace rumo {

// The texts of one segment of a dimension chain: the main text and the raised millimetre digit
// (empty when there is none).
struct DimensionText {
    std::string main;
    std::string raised;
};

// The value of a segment of `metres` model metres: "%.2f" metres from 1 m on, else whole
// centimetres "%d", with the millimetre digit raised when it is not 0.
DimensionText FormatDimension(double metres);

class CCadDevice {
  public:
    CCadDevice() = default;
    CCadDevice(const CCadDevice&) = delete;
    CCadDevice& operator=(const CCadDevice&) = delete;
    virtual ~CCadDevice() = default;

    // State. The two factors of SetTextStyle are passed on by callers as 0.3 and 0.75; no device
    // uses them.
    virtual int SetTextStyle(const std::string& style, double height, const std::string& just,
                             double factor1, double factor2);
    virtual int SetHatch(const std::string& pattern, double scale, double angle);
    virtual void MarkGroup(int group, int flag);
    virtual int SetCadWindowPos(int left, int top, int right, int bottom);

    // Lists.
    virtual std::string GetTextStyleName(int i);
    virtual int GetTextStyleCount();
    virtual std::string GetHatchName(int i);
    virtual int GetHatchCount();
    virtual int SaveAs(const std::string& path);
    // Why the last SaveAs failed, in German for the user; empty when the device cannot tell.
    virtual std::string SaveError() const { return {}; }
    // Why the last Flush (Update, EndOutput) failed, in German for the user with the file that
    // failed; empty when the device cannot tell.
    virtual std::string FlushError() const { return {}; }
    virtual double GetDimStyleScale(int i);
    virtual std::string GetDimStyleName(int i);
    virtual int GetDimStyleCount();
    virtual std::string GetLinetypeName(int i);
    virtual int GetLinetypeCount();
    // The width of `text` in the current style and height.
    virtual double TextWidth(const std::string& text);
    virtual int Flush();

    virtual int LineTo(double x, double y);
    virtual int MoveTo(double x, double y);
    virtual int SetPrompt(const std::string& text);
    virtual int SetLayer(int layer);
    virtual int SetColor(int colour);
    virtual int BeginGroup(int group);
    virtual int WriteMarker(int a, int b);
    virtual int EndGroup();
    virtual int ReferToGroup(int group);

    // Picks. The base picks nothing; GetTwoPoints is two single picks.
    virtual int GetPolyline(const std::string& prompt, double* xs, double* ys, int maximum);
    virtual int GetTwoPoints(const std::string& prompt, double& x1, double& y1, double& x2,
                             double& y2);
    virtual int GetPoint(double& x, double& y, bool fromLast, int lineCount, const double* x1s,
                         const double* y1s, const double* x2s, const double* y2s);

    virtual int SetDimStyle(int i);
    virtual int SetLinetype(int i);
    virtual int HatchPolygon(const std::vector<double>& xs, const std::vector<double>& ys);
    virtual int Polyline(const std::vector<double>& xs, const std::vector<double>& ys);

    // A chain of n measured points (changed in place by devices that divide them by the
    // divisor), its direction through point A and its dimension line through point C.
    virtual int DimensionChain(double* xs, double* ys, int n, double ax, double ay, double cx,
                               double cy, double scaleFactor, double divisor, int colour,
                               bool showValue);
    // A chain along direction (dx, dy) offset from the first point by `offset` on `side`.
    // `text` null: every segment shows its value; else every segment shows `text`.
    //
    // The base draws it from lines and fitted texts. Two things differ from a plain reading of
    // the chain's arguments, because the callers hand over points already divided by the divisor
    // S (back in drawing units) and a text height of the dimension style's scale base:
    //   the value of a segment in metres is |Q(i+1) - Q(i)| * S / 1000, and
    //   the text height is the current text height times the scale factor E (when E > 0).
    virtual int DimensionChainAt(const double* xs, const double* ys, int n, double dx, double dy,
                                 double offset, int side, double scaleFactor, double divisor,
                                 const char* text);
    virtual int DimensionChainAround(double* xs, double* ys, int n, double ax, double ay, double cx,
                                     double cy, double scaleFactor, double divisor, int colour,
                                     bool showValue);
    // The text fitted between P1 and P2 in the current justification (see TextFrame), drawn
    // with Text at the frame's first corner.
    virtual int FittedText(const std::string& text, double x1, double y1, double x2, double y2);
    // A text with its lower-left corner at (x, y).
    virtual int Text(const std::string& text, double x, double y, double angle);
    virtual int Arc(double cx, double cy, double r, double a1, double a2);
    virtual int Circle(double cx, double cy, double r, double a1, double a2, int extra);
    // Always ends by setting the current point to (x2, y2).
    virtual int Line(double x1, double y1, double x2, double y2);

    virtual int Connect();
    virtual int Disconnect();
    // Update and EndOutput report whether what was drawn reached the drawing (1) or not (0).
    virtual int Update(int n);
    virtual void BeginOutput();
    virtual int EndOutput();
    // The extension of the files SaveAs writes.
    virtual std::string FileExtension() const;
    virtual int InitDefaults();

    void SetOwnerWindow(void* window) { ownerWindow_ = window; }
    int SetHatchByIndex(int i, double scale, double angle);
    int SetTextStyleByIndex(int i, double height, const std::string& just, double factor1,
                            double factor2);
    // The closed frame (corner 4 = corner 0) of a text of width w fitted between P1 and P2 in
    // the current height and justification.
    std::array<CPoint2D, 5> TextFrame(double w, const CPoint2D& p1, const CPoint2D& p2) const;

    double TextHeight() const { return textHeight_; }
    const std::string& Justification() const { return just_; }
    int Layer() const { return layer_; }
    int Colour() const { return colour_; }
    CPoint2D CurrentPoint() const { return current_; }

  protected:
    // The chain of the base on a given dimension line: lines in the current colour, texts
    // through FittedText. `texts` holds one text per segment (empty: the segment's value).
    void DrawChainOnLine(const std::vector<CPoint2D>& points, const CLine2D& dimLine,
                         double scaleFactor, double divisor, const std::vector<std::string>& texts,
                         int lineColour, int textColour);

    void* ownerWindow_ = nullptr;
    double textHeight_ = 0.1;
    std::string just_ = "ZU";
    int layer_ = 0;
    int colour_ = 0;
    CPoint2D current_;
};

}  // namespace rumo
