// The arithmetic of the result picture, kept apart from the GL lists that show it: what a set code
// and a quantity select, the extremes recorded while the picture is built, the scale of the
// picture per scale group and animation phase, the values of one node or coupling per component,
// which arrows show them with which label, a coupling's force point and the deformed position of
// a point. None of it needs a GL context.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rumo {

// What a set code K * 100000 + D * 1000 selects (digits below 1000 ignored).
struct ResultSet {
    int kind = 0;         // D, the result-set kind
    int source = 0;       // D mod 10: 1 linear, 2 nonlinear, 3 dynamic, 4 first iteration
    int combi_set = 0;    // K for the combination kinds, else 0
    int case_filter = 0;  // K for the single kinds, the check collective for kind 23, else 0
};

// `dyna_count` is the number of eigenmode records (the check collective follows them).
ResultSet result_set_decode(int set_code, int dyna_count);

// Families by the hundreds digit: 1 nodes, 2 couplings, 3 members; 0 for anything else.
int result_family(int quantity);
// Iterator component: (quantity / 10) mod 10 below 340, else 2.
int result_component(int quantity);
// Point mode of the member walk: 1 below 340, 2 from 340 on.
int result_point_mode(int quantity);
// Index into the ten scale references, -1 for a heading or a quantity outside the groups.
int result_scale_group(int quantity);

constexpr int RESULT_DEFORMED = 309;
constexpr int RESULT_SCALE_GROUPS = 10;
constexpr double RESULT_MIN_REFERENCE = 0.00001;

// Extremes of one picture; index 0 the maximum, 1 the minimum. object[0] == 0: nothing recorded.
struct ResultExtremes {
    double value[2] = {0, 0};
    int object[2] = {0, 0};
    int case_nr[2] = {0, 0};
    double x[2] = {0, 0};
};

// The first value sets both; later ones replace only when strictly beyond, so ties keep the
// earlier object.
void result_extreme_record(ResultExtremes& e, double value, int object, int case_nr, double x);

// M: the larger magnitude of maximum and minimum, at least RESULT_MIN_REFERENCE.
double result_reference_max(const ResultExtremes& e);

// sin(pi/4 * phase / 100): 0 at phases 0 and 400, 1 at 200, -1 at 600.
double result_animation_factor(int phase);

// Inputs of the scale list of one picture.
struct ResultScaleInput {
    int quantity = 0;
    int scale = 100;       // stored scale percent; negative keeps the group's reference
    bool animate = false;  // animation step at `phase` (quantity 309 only)
    int phase = 0;
    double reference_max = RESULT_MIN_REFERENCE;  // M of the last rebuild
    ResultExtremes extremes;
    double model_radius = 10;
    int decimals = 2;         // decimals of result values; values below 10^-decimals draw flat
    bool equal_size = false;  // node and coupling arrows drawn at one length
};

// The factors of the scale list: x, y, z. Updates refs[group] as the scale rule says. A quantity
// outside the scale groups gives ok = false and changes nothing.
struct ResultScale {
    bool ok = false;
    double xyz[3] = {1, 1, 1};
};
ResultScale result_scale(const ResultScaleInput& in, double refs[RESULT_SCALE_GROUPS]);

// Components (bit i = component i: forces x, y, z, moments x, y, z) a node or coupling quantity
// selects, restricted to the active degrees of freedom (dof_active, one byte each).
unsigned result_components(int quantity, const uint8_t dof_active[6]);

// For each component the positive (maximum) and negative (minimum) value.
struct ComponentValues {
    double pos[6] = {};
    double neg[6] = {};
};

// Collects the selected components of an object's rows into `out` and records them as extremes.
// Outside combination mode the first row counts; in combination mode each even column asks the
// prepared superposition for the maximum and each odd column for the minimum, and the governing
// combination is recorded as the case.
ComponentValues result_collect(unsigned components, int object, int rows, const int* cases,
                               const double* values, ResultExtremes& extremes);

// One arrow or moment symbol with its label. colour 30 positive / maximum, 31 negative / minimum.
struct ResultArrow {
    int component = 0;
    double value = 0;  // signed length before scaling
    bool reversed = false;
    int colour = 30;
    std::string label;
};

// Node arrows: equal values give one arrow; two of one sign one arrow for the larger magnitude
// labelled "small / large"; else one arrow each for the positive and the negative value. Arrows
// shorter than 10^-decimals are left out. A negative value is drawn reversed.
std::vector<ResultArrow> result_node_arrows(const ComponentValues& v, int decimals);
// Coupling arrows: only positive maxima and negative minima beyond the tolerance, each with its
// own label; a positive value is drawn reversed.
std::vector<ResultArrow> result_coupling_arrows(const ComponentValues& v, int decimals);

// A coupling's force point: a + t (b - a) with t the hinge position, 0.5 when negative.
void result_force_point(const double a[3], const double b[3], double hinge_pos, double out[3]);

// A point drawn in the deformed system: the undeformed point plus the displacement [m] shown in
// millimetres times the uniform scale of the picture.
void result_deformed_point(const double point[3], const double displacement_m[3], double scale,
                           double out[3]);

// A deformed coupling: node A, the force point on A's side, the force point on B's side, node B,
// with their displacements [m]; only node A and node B when B's side did not move at all.
struct DeformedCoupling {
    int count = 0;
    double point[4][3] = {};
    double displacement[4][3] = {};
};
DeformedCoupling result_deformed_coupling(const double a[3], const double b[3], double hinge_pos,
                                          const double disp_a[3], const double disp_b[3],
                                          const double side_a[3], const double side_b[3]);
// Dots along a deformed piece of `length`: about 1000 per model radius, at least 10.
int result_piece_points(double length, double model_radius);

// The concrete-design trace: only for quantities 361 and 362 with test flag 1.
constexpr int32_t TEST_CONCRETE_TRACE = 0x1;
bool result_trace_wanted(int quantity, int32_t test_flags);
// The trace file beside the position: its full path without the extension and "~beme.txt".
std::string result_trace_path(std::string_view position_path);
// Asked before the trace file `file` of the position `base` (its path without extension) is
// opened: a text refuses the file and is said as the trace's failure; empty lets it be written.
// The program plugs in that another position's file is not written; unset, none is refused.
using TraceFileCheck = std::function<std::string(const std::string& base, const std::string& file)>;
void set_trace_file_check(TraceFileCheck check);
std::string result_trace_refusal(const std::string& base, const std::string& file);

// The selection the picture was built for. A member quantity selected again with the same set
// and scale while the picture is valid reuses it; node and coupling pictures always rebuild.
struct ResultSelection {
    int set_code = 0;
    int quantity = 0;
    int scale = 100;
    int member = 0;
    double x = 0.5;
    bool valid = false;
};
bool result_selection_cached(const ResultSelection& s, int set_code, int quantity, int scale);

}  // namespace rumo
