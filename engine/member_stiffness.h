// The member element: the 12x12 stiffness matrix and the fixed-end forces of every right-hand
// side of a run, found by carrying unit start states and the member's loads along the axis with
// the transfer matrices (through end hinges, segments and haunch sub-intervals) and solving the
// twelve end conditions; and the member's critical axial force for the nonlinear run. An
// interval whose axial force lies beyond the range of the stability series is carried in equal
// pieces, so second order stays exact for slender ties and struts alike.
//
// Rows and columns are ordered first node (u, v, w, phi_x, phi_y, phi_z resp. N, Vy, Vz, Mx, My,
// Mz), then second node; forces are those acting on the member at its ends, in member axes, and
// P = K*d + P0 with d the twelve end displacements.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/member_transfer.h"

namespace rumo {

// Kinds of run (the element reads loads and factors differently in each).
constexpr int CALC_LINEAR = 1;
constexpr int CALC_NONLINEAR = 2;
constexpr int CALC_DYNAMIC = 3;

// Returned by member_stiffness_nl when no stability limit applies, and when the critical force
// cannot be determined.
constexpr double NK_NO_LIMIT = 1e10;
constexpr double NK_UNDETERMINED = 1e-10;

// A member load as normalised by the input check: load case, load type (the load-type catalogue
// number), start and end on the member axis [m], and the six components in member axes.
struct MemberLoad {
    int lc = 0;
    int type = 0;
    double start = 0, end = 0;
    std::array<double, 6> q{};
};

struct MemberSegment {
    double length = 0;  // <= 0 runs to the member end
    MemberSection section;
    MemberMaterial material;
};

struct MemberData {
    double length = 0;
    std::optional<FlexVector> hinge_a, hinge_b;  // flexibilities of the end hinge types
    std::vector<MemberSegment> segments;         // 1..8 (more are ignored)
    std::vector<MemberLoad> loads;
};

// What a run hands to the element besides the member.
struct MemberRun {
    int mode = CALC_LINEAR;
    int m = 1;  // right-hand sides
    ElementSystem system;
    // Linear run: the 1-based right-hand-side column of each load-case number.
    std::span<const int> lc_index;
    // Nonlinear and dynamic runs: the factor of a load case in a collective (collective 0 in the
    // dynamic run); nonlinear: the collective being calculated and the load factor.
    std::function<double(int collective, int lc)> koll_factor;
    int collective = 0;
    double load_factor = 1.0;
    double nk = NK_NO_LIMIT;  // the member's critical axial force (nonlinear)
    const SectionValueSource* sections = nullptr;
};

// Why member_stiffness failed. The values are stored in the run's status fields, so they are
// never reused.
enum class MemberFailure {
    none = 0,
    second_order_limit = 1,  // an axial force that is not finite, or too large for any pieces
    singular = 2,            // end conditions cannot be solved (e.g. zero length, rigid components)
    bad_section = 3,         // no segment, or a haunch section the library cannot read
    no_gravity = 4,          // self weight without a gravity direction
    no_height = 5,           // a temperature difference across a section height of 0
    non_finite = 6,          // a result that is not a finite number
};

// The German source text of a failure's cause, for the run's message.
const char* member_failure_text(MemberFailure why);

// At most this many segments of a member are read.
constexpr int MEMBER_SEGMENTS = 8;
// Sub-interval of a constant section in the breakpoint table.
constexpr int SECTION_CONSTANT = -3;

// Where the section of a segment, or of a haunch sub-interval, ends along the member axis [m].
struct SectionBreakpoint {
    int segment;
    int sub;  // haunch sub-interval 0 .. 2*npro - 3, or SECTION_CONSTANT
    double x;
};
// Haunch slot whose section values hold up to the breakpoint: the station nearest the middle of
// the sub-interval; 0 for a constant section.
inline int breakpoint_slot(const SectionBreakpoint& b) {
    return std::max(0, (b.sub + 1) / 2);
}

// The breakpoint whose sub-interval a walk standing at x is in: the first that lies beyond x,
// else the last (x at or past the member end); -1 for an empty table.
int breakpoint_at(const std::vector<SectionBreakpoint>& bps, double x);

// What a walk along a member works from: the segments with their lengths made safe, the
// breakpoint table, and the entry list (one self-weight entry per segment, then the member's
// loads). Segment lengths are clamped to what is left of the member (a length that is not
// positive counts as 0) and the last segment reaches the member end, so a walk never reads past
// the segments whatever the stored lengths are.
struct MemberLayout {
    std::vector<double> segment_start, segment_length;
    double longest_segment = 0;
    std::vector<SectionBreakpoint> breakpoints;
    std::vector<MemberLoad> entries;
};

// Segments and breakpoints only.
void member_segment_layout(const MemberData& member, MemberLayout& out);
// The whole layout; `r` turns the self weight into member axes. Fails with bad_section (no
// segment, haunch end areas unreadable) or no_gravity (self weight without gravity direction).
MemberFailure member_layout(const ElementSystem& sys, const SectionValueSource* sections,
                            const MemberData& member, const Rotation& r, MemberLayout& out);

// Scratch size in doubles for m right-hand sides: 24 + m state vectors.
constexpr size_t member_scratch_size(int m) {
    return static_cast<size_t>(12 * (24 + m));
}
// After success K(i, k) is scratch[144 + 12*k + i] and the fixed-end force i of right-hand side
// r is scratch[288 + 12*r + i].
inline double member_k(const double* scratch, int i, int k) {
    return scratch[144 + 12 * k + i];
}
inline double member_fef(const double* scratch, int r, int i) {
    return scratch[288 + 12 * r + i];
}

// Stiffness and fixed-end forces of one member into `scratch` (member_scratch_size(run.m)
// doubles). `r` is the member frame (member_rotation). `n` and `a` are the member's axial force
// and axial factor: the nonlinear run passes its state and gets the updated values back; other
// runs pass 0 and 1. Returns MEMBER_OK or MEMBER_FAILED; `why` (optional) says why.
int member_stiffness(const MemberRun& run, const MemberData& member, const Rotation& r,
                     double* scratch, double& n, double& a, MemberFailure* why = nullptr);

// Critical axial force [kN, negative] of the member clamped at its first node with its hinges;
// NK_NO_LIMIT for a grillage, first-order theory or a member shorter than 0.05 m;
// NK_UNDETERMINED when it cannot be determined.
double member_stiffness_nl(const ElementSystem& sys, const MemberData& member,
                           const SectionValueSource* sections);

}  // namespace rumo
