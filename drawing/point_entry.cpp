// The point dialog's forms and its number check.
#include "drawing/point_entry.h"

#include <charconv>
#include <cmath>

#include "drawing/draw_paths.h"
#include "platform/text/c_format.h"

namespace rumo {

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

}  // namespace

// Derives all three forms from the step a to b, ignoring z: from (1, 1) to (4, 5) the length is 5,
// the angle about 53.13 degrees, dx 3 and dy 4. An unknown form becomes POINT_POLAR.
PointEntry::PointEntry(const CPoint3D& a, const CPoint3D& b, int form_)
    : form(form_ >= POINT_POLAR && form_ <= POINT_ABSOLUTE ? form_ : POINT_POLAR) {
    const CVector3D d(b.x - a.x, b.y - a.y, 0);
    length = std::hypot(d.x, d.y);
    angle = d.AngleInPlane(0) * kRadToDeg;
    dx = d.x;
    dy = d.y;
    px = b.x;
    py = b.y;
    startX = a.x;
    startY = a.y;
}

// Takes the pair that field belongs to as given and derives the other two pairs; the start point
// stays fixed. Call it after changing a value, since Value only hands out a reference. An unknown
// field changes nothing.
void PointEntry::Recompute(int field) {
    switch (field) {
        case POINT_LENGTH:
        case POINT_ANGLE:
            px = startX + length * std::cos(angle * kDegToRad);
            py = startY + length * std::sin(angle * kDegToRad);
            dx = px - startX;
            dy = py - startY;
            break;
        case POINT_DX:
        case POINT_DY:
            length = std::hypot(dx, dy);
            angle = CVector3D(dx, dy, 0).AngleInPlane(0) * kRadToDeg;
            px = startX + length * std::cos(angle * kDegToRad);
            py = startY + length * std::sin(angle * kDegToRad);
            break;
        case POINT_PX:
        case POINT_PY:
            dx = px - startX;
            dy = py - startY;
            length = std::hypot(dx, dy);
            angle = CVector3D(dx, dy, 0).AngleInPlane(0) * kRadToDeg;
            break;
        default:
            break;
    }
}

// Rounds copies only, so Recompute keeps working with the full precision of the fields.
std::array<double, POINT_FIELD_COUNT> PointEntry::Shown() const {
    std::array<double, POINT_FIELD_COUNT> out{};
    for (int f = 0; f < POINT_FIELD_COUNT; ++f)
        out[static_cast<size_t>(f)] = RoundDecimals(Value(f), 6);
    return out;
}

std::array<int, 2> PointEntry::FieldsOf(int form) {
    switch (form) {
        case POINT_RELATIVE:
            return {POINT_DX, POINT_DY};
        case POINT_ABSOLUTE:
            return {POINT_PX, POINT_PY};
        default:
            return {POINT_LENGTH, POINT_ANGLE};
    }
}

// A number outside the listed fields ends up at py, so callers must pass a valid one.
double& PointEntry::Value(int field) {
    switch (field) {
        case POINT_LENGTH:
            return length;
        case POINT_ANGLE:
            return angle;
        case POINT_DX:
            return dx;
        case POINT_DY:
            return dy;
        case POINT_PX:
            return px;
        default:
            return py;
    }
}

double PointEntry::Value(int field) const {
    return const_cast<PointEntry*>(this)->Value(field);
}

// Accepts a decimal comma: "3,5" is read as 3.5, but "1.234,5" becomes "1.234.5" and is refused.
// On failure value is left alone and message is set.
bool ReadPointValue(const std::string& text, double& value, std::string& message) {
    std::string s = text;
    for (char& c : s)
        if (c == ',') c = '.';
    const size_t first = s.find_first_not_of(" \t");
    const size_t last = s.find_last_not_of(" \t");
    if (first != std::string::npos) s = s.substr(first, last - first + 1);
    // std::from_chars does not accept a leading plus.
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end check refuses trailing text such as "12abc", and isfinite refuses "inf" and "nan",
    // which std::from_chars would accept. Blank input fails here as well.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
        message = format_c("%s !", text.c_str());
        return false;
    }
    if (v < -POINT_LIMIT || v > POINT_LIMIT) {
        message =
            format_c("Geben Sie eine Zahl zwischen %.0f und %.0f ein.", -POINT_LIMIT, POINT_LIMIT);
        return false;
    }
    value = v;
    return true;
}

}  // namespace rumo
