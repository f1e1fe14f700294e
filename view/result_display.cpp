// The arithmetic of the result picture; see result_display.h.
#include "view/result_display.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/combinations.h"
#include "platform/text/c_format.h"

namespace rumo {

namespace {

// Smallest value the picture still shows: 2 decimals give 0.01. result_scale and both arrow
// builders use it, so what would be labelled as zero is also drawn as nothing.
double tolerance(int decimals) {
    return std::pow(10.0, -decimals);
}

// Labels keep the decimal point whatever the locale.
std::string format_value(int decimals, double v) {
    return format_c(" %.*f", decimals, v);
}

std::string format_pair(int decimals, double a, double b) {
    return format_c(" %.*f / %.*f", decimals, a, decimals, b);
}

}  // namespace

// For 311000 the kind is 311 % 100 = 11, the source 1 and K = 3, so case_filter becomes 3. For
// 221000 the kind is 21 and K = 2 goes to combi_set instead. The field not chosen stays 0.
ResultSet result_set_decode(int set_code, int dyna_count) {
    ResultSet r;
    r.kind = (set_code / 1000) % 100;
    r.source = r.kind % 10;
    const int k = set_code / 100000;
    switch (r.kind) {
        case 11:
        case 12:
        case 13:
        case 14:
            r.case_filter = k;
            break;
        case 23:
            // The check collective sits one past the eigenmode records, so K is ignored for this
            // kind and combi_set stays 0.
            r.case_filter = dyna_count + 1;
            break;
        default:
            r.combi_set = k;
            break;
    }
    return r;
}

int result_family(int quantity) {
    const int f = quantity / 100;
    return f >= 1 && f <= 3 ? f : 0;
}

// The limit matters because 361 would otherwise give 6; it gives 2, while 325 gives 2 through its
// own tens digit.
int result_component(int quantity) {
    return quantity < 340 ? (quantity / 10) % 10 : 2;
}

int result_point_mode(int quantity) {
    return quantity < 340 ? 1 : 2;
}

int result_scale_group(int quantity) {
    // Must come before the digit split: 309 has last digit 9, which the 300 group below rejects.
    // It shares reference 0 with 301 to 303.
    if (quantity == RESULT_DEFORMED) return 0;
    const int head = quantity - quantity % 10;
    const int k = quantity % 10;
    // Headings end in 0 and have to go here, since the tests k <= 3 and k <= 5 below would accept
    // them.
    if (k == 0) return -1;
    switch (head) {
        case 120:
        case 130:
            // Digits 7 and 8 are the combined quantities that result_components expands to
            // components 0 to 2 and 3 to 5, so they share the reference of the single ones: 127
            // gives 4 like 121, 128 gives 5 like 124, and 129 gives -1.
            return k <= 3 || k == 7 ? 4 : k <= 6 || k == 8 ? 5 : -1;
        case 220:
        case 230:
            return k <= 3 || k == 7 ? 8 : k <= 6 || k == 8 ? 9 : -1;
        case 300:
        case 310:
            return k <= 3 ? 0 : k <= 6 ? 1 : -1;
        case 320:
        case 330:
            return k <= 3 ? 2 : k <= 6 ? 3 : -1;
        case 340:
            return k <= 5 ? 6 : -1;
        case 360:
            return k <= 5 ? 7 : -1;
        default:
            return -1;
    }
}

void result_extreme_record(ResultExtremes& e, double value, int object, int case_nr, double x) {
    // Object number 0 marks an empty record, so callers must pass nonzero numbers; with 0 each
    // call would start over and overwrite both extremes.
    if (e.object[0] == 0) {
        for (int i = 0; i < 2; ++i) {
            e.value[i] = value;
            e.object[i] = object;
            e.case_nr[i] = case_nr;
            e.x[i] = x;
        }
        return;
    }
    // The maximum is never below the minimum, so a value can pass only one of them. With extremes
    // 5 and 2, a 7 takes slot 0, a 1 takes slot 1, and a 5 or a 3 changes nothing.
    const int slot = value > e.value[0] ? 0 : e.value[1] > value ? 1 : -1;
    if (slot < 0) return;
    e.value[slot] = value;
    e.object[slot] = object;
    e.case_nr[slot] = case_nr;
    e.x[slot] = x;
}

double result_reference_max(const ResultExtremes& e) {
    // The lower bound keeps a picture of zeros from giving a reference of 0, which result_scale
    // would divide by.
    return std::max({std::fabs(e.value[0]), std::fabs(e.value[1]), RESULT_MIN_REFERENCE});
}

double result_animation_factor(int phase) {
    return std::sin(std::numbers::pi / 4 * 0.01 * phase);
}

ResultScale result_scale(const ResultScaleInput& in, double refs[RESULT_SCALE_GROUPS]) {
    ResultScale out;
    const int g = result_scale_group(in.quantity);
    if (g < 0) return out;
    out.ok = true;
    // A negative scale keeps the reference of an earlier picture, so pictures of one group stay
    // comparable. The test for 0 covers a group that has no reference yet.
    if (in.scale >= 0 || refs[g] == 0) refs[g] = in.reference_max;
    const double ref = refs[g];
    // Small models shrink the picture: at 100 percent a model radius of 5 gives 0.5, and from
    // radius 10 upwards the factor stays 1.
    double s = std::abs(in.scale) / 100.0 * std::min(in.model_radius / 10, 1.0);
    const double largest =
        std::max(std::fabs(in.extremes.value[0]), std::fabs(in.extremes.value[1]));
    // This looks at the current extremes and not at the reference: with 2 decimals and a largest
    // value of 0.004 the factor becomes 0 and the picture is flat.
    if (tolerance(in.decimals) > largest) s = 0;
    const int family = result_family(in.quantity);
    // Quantity 309 also belongs to family 3, so it has to be handled before the member branch; it
    // needs one factor for all three axes.
    if (in.quantity == RESULT_DEFORMED) {
        if (in.animate) s *= result_animation_factor(in.phase);
        s /= ref;
    } else if (family == 1 || family == 2) {
        // Without the division the factor no longer depends on the values, as arrows of one length
        // require.
        if (!in.equal_size) s /= ref;
        if (family == 2) s *= 0.5;
    } else {
        // Member results stretch only along z; x and y keep the factor 1, so the position along
        // the member is not distorted.
        out.xyz[2] = s / ref;
        return out;
    }
    out.xyz[0] = out.xyz[1] = out.xyz[2] = s;
    return out;
}

unsigned result_components(int quantity, const uint8_t dof_active[6]) {
    const int k = quantity % 10;
    unsigned mask = 0;
    if (k >= 1 && k <= 6) mask = 1u << (k - 1);
    // Digit 7 selects bits 0 to 2 and digit 8 bits 3 to 5. If the second degree of freedom is
    // inactive, the loop below reduces 0x7 to 0x5. Digits 0 and 9 select nothing.
    if (k == 7) mask = 0x7;
    if (k == 8) mask = 0x38;
    for (int i = 0; i < 6; ++i)
        if (!dof_active[i]) mask &= ~(1u << i);
    return mask;
}

ComponentValues result_collect(unsigned components, int object, int rows, const int* cases,
                               const double* values, ResultExtremes& extremes) {
    ComponentValues v;
    // Without rows all values stay 0 and the extremes are left untouched.
    if (rows <= 0) return v;
    if (combi_mode() == 0) {
        for (int i = 0; i < 6; ++i) {
            if (!(components & (1u << i))) continue;
            const double value = values[i];
            // Recorded before the split by sign, so a zero counts as an extreme too. The side that
            // does not get the value stays 0, which the arrow builders then drop.
            result_extreme_record(extremes, value, object, cases[0], 0);
            (value > 0 ? v.pos[i] : v.neg[i]) = value;
        }
        return v;
    }
    double governing[6];
    for (int col = 0; col < 12; ++col) {
        const int i = col / 2;
        if (!(components & (1u << i))) continue;
        // Columns 2i and 2i + 1 ask for the maximum and minimum of component i, and only entry i
        // of the result is used. Here pos can be negative and neg positive, when both extremes lie
        // on one side of zero.
        const int c = combi_extreme(rows, 6, col, cases, values, governing, 0.001, nullptr);
        const double value = governing[i];
        result_extreme_record(extremes, value, object, c, 0);
        (col % 2 == 0 ? v.pos[i] : v.neg[i]) = value;
    }
    return v;
}

std::vector<ResultArrow> result_node_arrows(const ComponentValues& v, int decimals) {
    const double t = tolerance(decimals);
    std::vector<ResultArrow> arrows;
    auto add = [&](int i, double w, std::string label) {
        if (std::fabs(w) < t) return;
        arrows.push_back({i, w, w < 0, w >= 0 ? 30 : 31, std::move(label)});
    };
    for (int i = 0; i < 6; ++i) {
        const double p = v.pos[i], n = v.neg[i];
        // Tested first so that equal extremes do not get a pair label such as "5.00 / 5.00".
        if (std::fabs(p - n) <= t) {
            add(i, p, format_value(decimals, std::fabs(p)));
        } else if (n <= -t && p <= -t) {
            // With p = -2 and n = -5 one arrow of -5 is drawn, labelled "2.00 / 5.00". Labels hold
            // magnitudes because the arrow's direction and colour show the sign.
            add(i, n, format_pair(decimals, std::fabs(p), std::fabs(n)));
        } else if (p >= t && n >= t) {
            add(i, p, format_pair(decimals, n, p));
        } else {
            // Extremes of opposite sign, or one near zero, come here; add drops the one below the
            // tolerance, so 3 and 0 give a single arrow.
            add(i, p, format_value(decimals, std::fabs(p)));
            add(i, n, format_value(decimals, std::fabs(n)));
        }
    }
    return arrows;
}

std::vector<ResultArrow> result_coupling_arrows(const ComponentValues& v, int decimals) {
    const double t = tolerance(decimals);
    std::vector<ResultArrow> arrows;
    for (int col = 0; col < 12; ++col) {
        const int i = col / 2;
        const bool even = col % 2 == 0;
        const double w = even ? v.pos[i] : v.neg[i];
        // Unlike the node arrows, a value exactly at the tolerance is left out, and a positive
        // minimum or negative maximum gets no arrow: 5 and 2 show only the 5.
        if (even ? !(w > t) : !(w < -t)) continue;
        arrows.push_back({i, w, w > 0, even ? 30 : 31, format_value(decimals, std::fabs(w))});
    }
    return arrows;
}

void result_force_point(const double a[3], const double b[3], double hinge_pos, double out[3]) {
    // The position is a fraction of the way from a to b: 0.3 between 0 and 10 gives 3. It is not
    // limited to 1.
    const double t = hinge_pos < 0 ? 0.5 : hinge_pos;
    for (int k = 0; k < 3; ++k) out[k] = a[k] + t * (b[k] - a[k]);
}

void result_deformed_point(const double point[3], const double displacement_m[3], double scale,
                           double out[3]) {
    // The factor 1000 turns metres into millimetres: 0.002 m at scale 50 moves the point by 100.
    for (int k = 0; k < 3; ++k) out[k] = point[k] + displacement_m[k] * 1000 * scale;
}

DeformedCoupling result_deformed_coupling(const double a[3], const double b[3], double hinge_pos,
                                          const double disp_a[3], const double disp_b[3],
                                          const double side_a[3], const double side_b[3]) {
    DeformedCoupling d;
    double q[3];
    result_force_point(a, b, hinge_pos, q);
    auto add = [&d](const double p[3], const double u[3]) {
        std::copy(p, p + 3, d.point[d.count]);
        std::copy(u, u + 3, d.displacement[d.count]);
        ++d.count;
    };
    add(a, disp_a);
    // Both middle points start at the same place q and differ only in displacement, which lets a
    // gap open at the hinge. Only an exact zero on B's side leaves them out, whatever side_a
    // holds. The order A, q, q, B is the drawing order, and four calls fill the arrays.
    if (side_b[0] != 0 || side_b[1] != 0 || side_b[2] != 0) {
        add(q, side_a);
        add(q, side_b);
    }
    add(b, disp_b);
    return d;
}

int result_piece_points(double length, double model_radius) {
    // A length of 2 at radius 10 gives 200 points, a length of 0.05 gives 5 and is raised to 10. A
    // radius of 0 also ends at 10 instead of dividing by zero.
    const double n = model_radius > 0 ? length / model_radius * 1000 : 0;
    return n >= 10 ? static_cast<int>(n) : 10;
}

bool result_trace_wanted(int quantity, int32_t test_flags) {
    return (quantity == 361 || quantity == 362) && (test_flags & TEST_CONCRETE_TRACE);
}

std::string result_trace_path(std::string_view position_path) {
    return std::string(position_path) + "~beme.txt";
}

namespace {
TraceFileCheck& trace_file_check() {
    // Built on first use, so the check can be set even while other files' static objects are still
    // being initialised.
    static TraceFileCheck check;
    return check;
}
}  // namespace

void set_trace_file_check(TraceFileCheck check) {
    trace_file_check() = std::move(check);
}

std::string result_trace_refusal(const std::string& base, const std::string& file) {
    const TraceFileCheck& check = trace_file_check();
    // Calling an empty std::function throws, so an unset check is answered here with the empty
    // text that means no refusal.
    return check ? check(base, file) : std::string();
}

bool result_selection_cached(const ResultSelection& s, int set_code, int quantity, int scale) {
    // Member and x are not compared, as they do not decide what the picture shows. Whoever changes
    // the results must clear valid, or the old picture is reused.
    return s.valid && s.set_code == set_code && s.quantity == quantity && s.scale == scale &&
           result_family(quantity) == 3;
}

}  // namespace rumo
