// The point dialog's numbers without a window: a point entered relative to a start point as
// polar (length, angle in degrees), relative (dx, dy) or absolute (Px, Py) form, the other two
// forms recomputed from the edited one, every value within -100000 .. 100000.
#pragma once

#include <array>
#include <string>

#include "drawing/point3d.h"

namespace rumo {

enum PointForm : int { POINT_POLAR = 0, POINT_RELATIVE = 1, POINT_ABSOLUTE = 2 };

// The six fields in the order of their controls 1052 .. 1057.
enum PointField : int {
    POINT_LENGTH = 0,
    POINT_ANGLE = 1,
    POINT_DX = 2,
    POINT_DY = 3,
    POINT_PX = 4,
    POINT_PY = 5,
};
constexpr int POINT_FIELD_COUNT = 6;
constexpr int POINT_FIRST_FIELD_ID = 1052;
constexpr double POINT_LIMIT = 100000.0;

class PointEntry {
  public:
    // From start point a to end point b, in the remembered form.
    PointEntry(const CPoint3D& a, const CPoint3D& b, int form_);

    // The other two forms from the form that `field` belongs to.
    void Recompute(int field);
    // The values as the fields show them: rounded to 6 decimals.
    std::array<double, POINT_FIELD_COUNT> Shown() const;
    // The two fields of a form (first and second).
    static std::array<int, 2> FieldsOf(int form);

    double& Value(int field);
    double Value(int field) const;

    int form = POINT_POLAR;
    double length = 0, angle = 0;
    double dx = 0, dy = 0;
    double px = 0, py = 0;
    double startX = 0, startY = 0;
};

// Reads a field's text as a number within -100000 .. 100000 (a decimal comma counts as a point).
// False, with the refusal's text in `message` and `value` untouched, for anything else.
bool ReadPointValue(const std::string& text, double& value, std::string& message);

}  // namespace rumo
