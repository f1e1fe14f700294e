// The base behaviour of the CAD drawing device.
#include "platform/cad/cad_device.h"

#include "platform/text/c_format.h"

#include <cmath>

namespace rumo {

namespace {

// A whole number as text; huge or non-finite values (a wild divisor) must not reach an int cast.
std::string WholeText(double whole) {
    if (std::fabs(whole) < 2e9) return format_c("%d", static_cast<int>(whole));
    // NaN also lands here, because its comparison with 2e9 is false.
    return format_c("%.0f", whole);
}

}  // namespace

DimensionText FormatDimension(double metres) {
    const double v = std::trunc(metres * 1000 + 0.5) / 1000;
    // The small addend keeps binary fractions from losing a centimetre: 0.29 * 100 can come out
    // just below 29 and would truncate to 28.
    const double w = std::trunc((v + 0.000001) * 100);
    const double x = w / 100;
    const double z = std::trunc((v - x) * 1000 + 0.5);
    DimensionText out;
    out.main = x >= 1 ? format_c("%.2f", x) : WholeText(w);
    if (z > 0) out.raised = WholeText(z);
    return out;
}

// Leaves textHeight_ and just_ as they are, which is why DrawChainOnLine stores both itself after
// calling it.
int CCadDevice::SetTextStyle(const std::string&, double, const std::string&, double, double) {
    return 0;
}
int CCadDevice::SetHatch(const std::string&, double, double) {
    return 0;
}
void CCadDevice::MarkGroup(int, int) {}
int CCadDevice::SetCadWindowPos(int, int, int, int) {
    return 0;
}
std::string CCadDevice::GetTextStyleName(int) {
    return "Default";
}
int CCadDevice::GetTextStyleCount() {
    return 1;
}
std::string CCadDevice::GetHatchName(int) {
    return "Default";
}
int CCadDevice::GetHatchCount() {
    return 1;
}
int CCadDevice::SaveAs(const std::string&) {
    return 1;
}
double CCadDevice::GetDimStyleScale(int) {
    return 0.0;
}
std::string CCadDevice::GetDimStyleName(int) {
    return {};
}
int CCadDevice::GetDimStyleCount() {
    return 0;
}
std::string CCadDevice::GetLinetypeName(int) {
    return {};
}
int CCadDevice::GetLinetypeCount() {
    return 0;
}
// With a width of 0 the bottom edge of TextFrame has no length, so FittedText takes the text's
// angle from its two end points instead.
double CCadDevice::TextWidth(const std::string&) {
    return 0.0;
}
int CCadDevice::Flush() {
    return 1;
}

// Starts at the point left by the last MoveTo, Line or Polyline. Consecutive calls join up only
// because Line stores its end point, so an override of Line has to keep current_ up to date.
int CCadDevice::LineTo(double x, double y) {
    return Line(current_.x, current_.y, x, y);
}

int CCadDevice::MoveTo(double x, double y) {
    current_ = {x, y};
    return 1;
}

int CCadDevice::SetPrompt(const std::string&) {
    return 0;
}
int CCadDevice::SetLayer(int) {
    return 0;
}
// Does not store the colour: Colour() and the chains of DimensionChainAt keep using colour_ until
// a derived device changes that field.
int CCadDevice::SetColor(int) {
    return 0;
}
int CCadDevice::BeginGroup(int) {
    return 0;
}
int CCadDevice::WriteMarker(int, int) {
    return 0;
}
int CCadDevice::EndGroup() {
    return 0;
}
int CCadDevice::ReferToGroup(int) {
    return 0;
}
int CCadDevice::GetPolyline(const std::string&, double*, double*, int) {
    return 0;
}

// Prompts once for both picks and asks for the second point only after the first succeeded. When
// the second pick fails the result is 0, though x1 and y1 may already hold the first point.
int CCadDevice::GetTwoPoints(const std::string& prompt, double& x1, double& y1, double& x2,
                             double& y2) {
    SetPrompt(prompt);
    if (!GetPoint(x1, y1, false, 0, nullptr, nullptr, nullptr, nullptr)) return 0;
    return GetPoint(x2, y2, false, 0, nullptr, nullptr, nullptr, nullptr) ? 1 : 0;
}

// Leaves x and y untouched, so on this base GetTwoPoints ends with 0 after its first pick.
int CCadDevice::GetPoint(double&, double&, bool, int, const double*, const double*, const double*,
                         const double*) {
    return 0;
}

int CCadDevice::SetDimStyle(int) {
    return 0;
}
int CCadDevice::SetLinetype(int) {
    return 0;
}
int CCadDevice::HatchPolygon(const std::vector<double>&, const std::vector<double>&) {
    return 0;
}

int CCadDevice::Polyline(const std::vector<double>& xs, const std::vector<double>& ys) {
    // The length of xs decides which vertex is last: with 3 xs and 5 ys the point becomes (xs[2],
    // ys[2]). An empty xs or a shorter ys leaves the current point where it was.
    if (!xs.empty() && ys.size() >= xs.size()) current_ = {xs.back(), ys[xs.size() - 1]};
    return 1;
}

int CCadDevice::DimensionChain(double*, double*, int, double, double, double, double, double,
                               double, int, bool) {
    return 0;
}

int CCadDevice::DimensionChainAround(double*, double*, int, double, double, double, double, double,
                                     double, int, bool) {
    return 0;
}

// Builds the dimension line and one text per segment, then leaves the drawing to DrawChainOnLine.
// The direction may have any length but must not be zero, since Intersect then finds no crossing
// and answers (0, 0).
int CCadDevice::DimensionChainAt(const double* xs, const double* ys, int n, double dx, double dy,
                                 double offset, int side, double scaleFactor, double divisor,
                                 const char* text) {
    // A chain without points counts as done, not as a failure.
    if (n < 1 || !xs || !ys) return 1;
    const CVector2D dir(dx, dy);
    CPoint2D through(xs[0], ys[0]);
    // Perpendicular brings the direction to the length of the offset: direction (1, 0) with offset
    // 2 moves the line by (0, 2) on side 0 and by (0, -2) on side 1.
    if (std::fabs(offset) >= 0.0001) through = through + dir.Perpendicular(offset, side);
    std::vector<CPoint2D> points;
    for (int i = 0; i < n; ++i) points.emplace_back(xs[i], ys[i]);
    // n points have n - 1 segments; a single point gets its tick mark but no text. An empty string
    // stands for the measured value, so a null text and "" have the same effect.
    std::vector<std::string> texts(static_cast<size_t>(n > 1 ? n - 1 : 0),
                                   text ? std::string(text) : std::string());
    DrawChainOnLine(points, CLine2D(through, dir), scaleFactor, divisor, texts, colour_, colour_);
    return 1;
}

void CCadDevice::DrawChainOnLine(const std::vector<CPoint2D>& points, const CLine2D& dimLine,
                                 double scaleFactor, double divisor,
                                 const std::vector<std::string>& texts, int lineColour,
                                 int textColour) {
    const double h = textHeight_ * (scaleFactor > 0 ? scaleFactor : 1.0);
    // Each measured point is carried square onto the dimension line, so the segments show
    // distances along that line, not between the points themselves.
    const CVector2D across = dimLine.direction.Perpendicular(1, 0);
    std::vector<CPoint2D> q;
    for (const CPoint2D& p : points) q.push_back(dimLine.Intersect(CLine2D(p, across)));
    const size_t n = q.size();

    SetColor(lineColour);
    for (size_t i = 0; i + 1 < n; ++i) Line(q[i].x, q[i].y, q[i + 1].x, q[i + 1].y);
    for (const CPoint2D& p : q) {
        CVector2D v = dimLine.direction;
        // The tick mark is a short piece along the line, h / 5 to each side, and a slanted stroke
        // through the point. The factor 1.4142 is the diagonal of a square: with h = 0.5 on a
        // horizontal line the stroke runs from about (-0.1, -0.1) to (0.1, 0.1) around the point.
        v.SetLength(h / 5);
        Line(p.x - v.x, p.y - v.y, p.x + v.x, p.y + v.y);
        v.SetLength(h / 5 * 1.4142);
        v.Rotate(0.7853981633975);
        Line(p.x, p.y, p.x + v.x, p.y + v.y);
        v.Rotate(3.14159265359);
        Line(p.x, p.y, p.x + v.x, p.y + v.y);
    }

    SetColor(textColour);
    // Height and justification go both to the device and into the fields, because TextFrame reads
    // the fields. The last values remain set after the chain is drawn.
    const auto chainStyle = [this](double height) {
        SetTextStyle("standard", height, "ZU", 0.3, 0.75);
        textHeight_ = height;
        just_ = "ZU";
    };
    chainStyle(h);
    for (size_t i = 0; i + 1 < n; ++i) {
        CLine2D seg = CLine2D::FromPoints(q[i], q[i + 1]);
        const double angle = seg.direction.Angle();
        // Keeps texts readable: directions outside -45 to 135 degrees are turned round, starting
        // from the other end. A segment running right to left (180 degrees) is labelled left to
        // right, and one running down is labelled upwards.
        if (angle > 2.3561944901925003 || angle < -0.7853981633975) {
            seg = CLine2D(q[i + 1], CVector2D(-seg.direction.x, -seg.direction.y));
        }
        DimensionText label;
        if (i < texts.size() && !texts[i].empty()) {
            label.main = texts[i];
        } else {
            // Points (0, 0) and (4, 3) on a horizontal dimension line are 4 apart here; with
            // divisor 100 that is 0.4 m and reads "40".
            label = FormatDimension(q[i].Distance(q[i + 1]) * divisor / 1000);
        }
        const CLine2D mainLine = seg.Offset(h / 5, 0);
        const CPoint2D end = mainLine.PointAt(1);
        FittedText(label.main, mainLine.origin.x, mainLine.origin.y, end.x, end.y);
        if (label.raised.empty()) continue;
        // Has to be measured before the style changes to half height, or the raised digit would be
        // placed by the wrong width.
        const double mainWidth = TextWidth(label.main);
        chainStyle(h / 2);
        CVector2D along = seg.direction;
        along.SetLength(h / 5 + mainWidth / 2);
        CPoint2D start = seg.PointAt(0.5) + along;
        along.SetLength(TextWidth(label.raised));
        // Lifts the half-height digit so that its top nearly meets that of the main text: with h =
        // 0.3 the main text spans 0.06 to 0.36 above the line and the digit 0.2 to 0.35.
        const CVector2D up = seg.direction.Perpendicular(h / 1.5, 0);
        start = start + up;
        const CPoint2D stop = start + along;
        FittedText(label.raised, start.x, start.y, stop.x, stop.y);
        // The next segment's main text needs the full height again.
        chainStyle(h);
    }
}

int CCadDevice::FittedText(const std::string& text, double x1, double y1, double x2, double y2) {
    const CPoint2D p1(x1, y1), p2(x2, y2);
    const std::array<CPoint2D, 5> frame = TextFrame(TextWidth(text), p1, p2);
    CVector2D edge = frame[1] - frame[0];
    if (edge.Length() == 0) edge = p2 - p1;
    return Text(text, frame[0].x, frame[0].y, std::atan2(edge.y, edge.x));
}

std::array<CPoint2D, 5> CCadDevice::TextFrame(double w, const CPoint2D& p1,
                                              const CPoint2D& p2) const {
    const double h = textHeight_;
    const char horizontal = just_.size() > 0 ? just_[0] : 'Z';
    const char vertical = just_.size() > 1 ? just_[1] : 'U';
    const bool shrink = just_.size() > 2 && just_[2] == 'P';
    const double len = p1.Distance(p2);
    // A third letter 'P' limits the frame to the distance between the points.
    if (shrink && len < w) w = len;
    std::array<CPoint2D, 5> c;
    if (std::fabs(p2.x - p1.x) >= 0.0001 || std::fabs(p2.y - p1.y) >= 0.0001) {
        // Half the text width along the baseline; u is the text height turned a quarter to the
        // left. For (0, 0) to (4, 0) with w = 2, h = 1 and "ZU", a is (1, 0), u is (0, 1) and the
        // frame runs from (1, 0) to (3, 1).
        const CVector2D a = (p2 - p1) * (w / len / 2);
        const CVector2D u(-h * (p2.y - p1.y) / len, h * (p2.x - p1.x) / len);
        CPoint2D ref = horizontal == 'Z'   ? CPoint2D((p1.x + p2.x) / 2, (p1.y + p2.y) / 2)
                       : horizontal == 'L' ? p1
                                           : p2;
        // The reference point lies on the bottom edge, so 'M' lowers the frame by half its height
        // and 'O' by all of it; other letters leave the text standing on the line.
        if (vertical == 'M') ref = ref - u * 0.5;
        if (vertical == 'O') ref = ref - u;
        if (horizontal == 'Z') {
            c = {ref - a, ref + a, ref + a + u, ref - a + u, ref - a};
        } else if (horizontal == 'L') {
            c = {ref, ref + a * 2, ref + a * 2 + u, ref + u, ref};
        } else {
            c = {ref - a * 2, ref, ref + u, ref - a * 2 + u, ref - a * 2};
        }
        return c;
    }
    // Coinciding points give no direction, so the frame is laid out parallel to the axes.
    const CPoint2D at = horizontal == 'L' || horizontal == 'Z' ? p1 : p2;
    const double left = horizontal == 'Z' ? at.x - w / 2 : horizontal == 'L' ? at.x : at.x - w;
    double bottom = at.y;
    if (vertical == 'M') bottom -= h / 2;
    if (vertical == 'O') bottom -= h;
    c = {CPoint2D(left, bottom), CPoint2D(left + w, bottom), CPoint2D(left + w, bottom + h),
         CPoint2D(left, bottom + h), CPoint2D(left, bottom)};
    return c;
}

int CCadDevice::Text(const std::string&, double, double, double) {
    return 0;
}
int CCadDevice::Arc(double, double, double, double, double) {
    return 0;
}
int CCadDevice::Circle(double, double, double, double, double, int) {
    return 0;
}

int CCadDevice::Line(double, double, double x2, double y2) {
    current_ = {x2, y2};
    return 1;
}

int CCadDevice::Connect() {
    return 0;
}
int CCadDevice::Disconnect() {
    return 1;
}
int CCadDevice::Update(int) {
    return 1;
}
void CCadDevice::BeginOutput() {}
int CCadDevice::EndOutput() {
    return 1;
}
std::string CCadDevice::FileExtension() const {
    return ".dwg";
}
int CCadDevice::InitDefaults() {
    return 0;
}

// The name lookup is virtual, so a device that overrides the list also changes what an index
// selects here. The index is passed on unchecked.
int CCadDevice::SetHatchByIndex(int i, double scale, double angle) {
    return SetHatch(GetHatchName(i), scale, angle);
}

int CCadDevice::SetTextStyleByIndex(int i, double height, const std::string& just, double factor1,
                                    double factor2) {
    return SetTextStyle(GetTextStyleName(i), height, just, factor1, factor2);
}

}  // namespace rumo
