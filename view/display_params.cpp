// Rules of the display-parameter pages; see display_params.h.
#include "view/display_params.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/matrix.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/camera.h"

namespace rumo {

namespace {

// Converts and limits the values behind the display-parameter pages and reads, names and builds
// views. The slider and margin conversions come in pairs, one per direction, and go through the
// ranges of the header, so out-of-range input ends at a limit. The view list and names work on the
// VIEW records, where view k is record k + 1. The three-point view first computes its turns
// without touching the camera, then applies them through view_move.
void (*g_repaint)() = nullptr;

// Indexes of "Print" and "Sizes" (the frame owns the arrays; the layout is the settings file's).
constexpr int kPrintDocWidth = 1, kPrintDivisor = 2, kPrintBmpWidth = 3, kPrintMargin0 = 4;
constexpr int kSizeLine = 0, kSizePoint = 1, kSizeSymbol = 2, kSizeSnap = 3, kSizeFont0 = 4;

}  // namespace

double view_angle_from_slider(int pos) {
    const int p = RANGE_VIEW_ANGLE.clamp(pos);
    // view_distance and view_projection divide by the tangent of half this angle, so 0 must not
    // get through.
    return p == 0 ? 0.01 : p;
}

int view_angle_slider(double angle) {
    if (!std::isfinite(angle)) return RANGE_VIEW_ANGLE.min;
    // Limited before rounding, so that a huge value such as 1e300 still fits the integer types.
    // 0.01 rounds to 0, the position it came from.
    return RANGE_VIEW_ANGLE.clamp(static_cast<int>(std::lround(std::clamp(angle, -1e6, 1e6))));
}

double step_from_slider(int pos) {
    return RANGE_SPEED.clamp(pos) / 100.0;
}

int step_slider(double step) {
    // Infinity and NaN fall back to position 100, which is factor 1.
    if (!std::isfinite(step)) return 100;
    return RANGE_SPEED.clamp(static_cast<int>(std::lround(std::clamp(step, -1e6, 1e6) * 100)));
}

int toggle_bit0(int32_t& value) {
    value ^= 1;
    return value & 1;
}

int32_t member_label_bits(int32_t value, const bool checked[6]) {
    for (int i = 0; i < 6; ++i) {
        // Entry i owns bit i + 1, so bit 0 is never touched: value 1 with only checked[2] set
        // becomes 1 | 8 = 9.
        const int32_t bit = int32_t{1} << (i + 1);
        value = checked[i] ? (value | bit) : (value & ~bit);
    }
    return value;
}

int32_t coupling_label_bits(int32_t value, const bool checked[2]) {
    for (int i = 0; i < 2; ++i) {
        const int32_t bit = int32_t{1} << (i + 1);
        value = checked[i] ? (value | bit) : (value & ~bit);
    }
    return value;
}

int quality_divisor(int quality_index) {
    return 1 << std::clamp(quality_index, 0, 3);
}

int print_quality_index(int32_t divisor) {
    for (int i = 0; i < 4; ++i)
        if (divisor == (1 << i)) return i;
    // Only exact powers match: 3 or 16 gives index 2, that is divisor 4.
    return 2;
}

int32_t margin_mm_from_cm(double cm) {
    if (!std::isfinite(cm)) return RANGE_MARGIN_MM.min;
    // Rounds to whole millimetres, then limits: 2.54 cm gives 25, 7 cm gives 50.
    return RANGE_MARGIN_MM.clamp(static_cast<int>(std::lround(std::clamp(cm, -1e6, 1e6) * 10)));
}

double margin_cm(int32_t mm) {
    return RANGE_MARGIN_MM.clamp(mm) / 10.0;
}

// Either pointer may be null and is then skipped; an array that is passed needs at least 8
// entries, since the margins and the fonts each take indexes 4 to 7.
void display_clamp_settings(int32_t* print, int32_t* sizes) {
    if (print) {
        print[kPrintDocWidth] = RANGE_PRINT_WIDTH.clamp(print[kPrintDocWidth]);
        print[kPrintBmpWidth] = RANGE_PRINT_WIDTH.clamp(print[kPrintBmpWidth]);
        // Going to the index and back keeps 1, 2, 4 and 8 and turns any other divisor into 4.
        print[kPrintDivisor] = quality_divisor(print_quality_index(print[kPrintDivisor]));
        for (int i = 0; i < 4; ++i)
            print[kPrintMargin0 + i] = RANGE_MARGIN_MM.clamp(print[kPrintMargin0 + i]);
    }
    if (sizes) {
        sizes[kSizeLine] = RANGE_THICKNESS.clamp(sizes[kSizeLine]);
        sizes[kSizePoint] = RANGE_THICKNESS.clamp(sizes[kSizePoint]);
        sizes[kSizeSymbol] = RANGE_SYMBOL.clamp(sizes[kSizeSymbol]);
        sizes[kSizeSnap] = RANGE_SNAP.clamp(sizes[kSizeSnap]);
        for (int i = kSizeFont0; i < kSizeFont0 + 4; ++i) sizes[i] = RANGE_FONT.clamp(sizes[i]);
    }
}

std::string view_item_text(int k, const std::string& name) {
    // Pads to two digits: 3 and "Top" give "03 Top".
    return format_c("%.2i ", k) + name;
}

std::vector<std::string> stored_view_items() {
    std::vector<std::string> items;
    const int slots = dbm_mrec(CHAP_VIEW);
    ViewRecord rec;
    // Starts at view 1, leaving out view 0, and stops at the first gap, so the position in the
    // list always matches the view number.
    for (int k = 1; k < slots && dbm_get(CHAP_VIEW, k + 1, &rec) > 0; ++k)
        items.push_back(
            view_item_text(k, std::string(rec.name, strnlen(rec.name, sizeof rec.name))));
    return items;
}

std::string view_name(int k) {
    ViewRecord rec;
    if (k < 0 || dbm_get(CHAP_VIEW, k + 1, &rec) < 1) return {};
    // strnlen bounds the read, as a name filling the whole field may have no terminating zero.
    return std::string(rec.name, strnlen(rec.name, sizeof rec.name));
}

void view_rename(int k, const std::string& name) {
    ViewRecord rec;
    if (k < 0 || dbm_get(CHAP_VIEW, k + 1, &rec) < 1) rec = ViewRecord{};
    std::memset(rec.name, 0, sizeof rec.name);
    // One byte less than the field, so the zero from memset always ends the name; longer names are
    // cut.
    std::memcpy(rec.name, name.data(), std::min(name.size(), sizeof rec.name - 1));
    dbm_put(CHAP_VIEW, k + 1, &rec);
}

bool plane_view_turns(const double p0[3], const double p1[3], const double p2[3], double* a,
                      double* b, double* c) {
    const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    // The length of u × v is twice the triangle's area, so coinciding or collinear points fail
    // here, before any output is written.
    if (std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) <= 0.001) return false;
    // Turn u onto the x axis first; the normal then lies in the y-z plane, and c turns it onto z.
    const double ra = std::atan2(u[1], u[0]);
    const double rb = std::atan2(u[2], std::sqrt(u[0] * u[0] + u[1] * u[1]));
    double r[9];
    mat_rotation(0, -rb, ra, r);
    double nr[3];
    for (int i = 0; i < 3; ++i) nr[i] = r[3 * i] * n[0] + r[3 * i + 1] * n[1] + r[3 * i + 2] * n[2];
    *a = ra;
    *b = rb;
    *c = std::atan2(nr[1], nr[2]);
    return true;
}

bool view_by_three_points(const double p0[3], const double p1[3], const double p2[3]) {
    double a, b, c;
    if (!plane_view_turns(p0, p1, p2, &a, &b, &c)) return false;
    view_set_angles(0, 0, 0);
    // Three calls are needed because a single view_move turns about x first, while these turns
    // must run z, y, x. For (0,0,0), (1,1,0), (0,1,0) a is 45 degrees and b and c are 0: turning
    // by −45 about z lays the first edge on the x axis.
    view_move(0, 0, 0, 0, 0, -a);
    view_move(0, 0, 0, 0, b, 0);
    view_move(0, 0, 0, c, 0, 0);
    return true;
}

void display_set_repaint(void (*repaint)()) {
    g_repaint = repaint;
}

void display_repaint() {
    if (g_repaint) g_repaint();
}

}  // namespace rumo
