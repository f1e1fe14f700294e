// Stress searches at one result point of a member: for every case of the current result set, or
// for the governing combinations while a superposition is prepared, the governing stress
// utilisation of the member's cross-section, for timber (closed formulas on the solid rectangle,
// or at the stress points of the partial elements) and for steel and aluminium (at the stress
// points). Units: kN, kNm, cm, N/mm2; a utilisation of 1.0 is the limit.
//
// The searches keep no state; they read the combination state (engine/combinations.h) that their
// caller prepared, the document settings (record 1 of chapter LIST) and the section library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/records.h"

namespace rumo {

// One result of a search.
struct StressHit {
    // Timber 0 normal stress with bending, 1 shear stress with torsion; steel and aluminium
    // 0 normal, 1 shear, 2 equivalent stress; -1 nothing found.
    int32_t kind = -1;
    int32_t case_number = 0;  // the governing case or combination
    int32_t duration = 0;     // load-duration class used for k_mod; always 0 for steel
    int32_t element = 0;      // 0-based partial element, -1 for the solid rectangle
    int32_t edge = 0;         // edge of the element (-1, 0, +1); 0 for the rectangle
    double position = 0.0;    // along the element, 0..1; 0 for the rectangle
    double utilisation = 0.0;
    double forces[6] = {};  // N, Vy, Vz, Mx, My, Mz in the member's axes
};
static_assert(offsetof(StressHit, position) == 24 && offsetof(StressHit, utilisation) == 32);
static_assert(offsetof(StressHit, forces) == 40 && sizeof(StressHit) == 88);

constexpr int STRESS_MAX_CASES = 1001;

// Why a search did not apply (returned -1), for callers that want to say so.
enum StressSearchStatus : int {
    SEARCH_DONE = 0,
    SEARCH_NO_SECTION,           // no section object, or the library gives no values
    SEARCH_OTHER_MATERIAL,       // not the search's material kind (or section type)
    SEARCH_TOO_MANY_CASES,       // n beyond STRESS_MAX_CASES, or negative
    SEARCH_SECTION_DEGENERATE,   // zero area or second moment
    SEARCH_MATERIAL_DEGENERATE,  // a strength, gamma_M or k_cr of zero or less
};

// Each search: `source` the result source of the cases (1 linear load cases, 2 nonlinear
// collectives, 3 dynamic results, 4 first-order results of the nonlinear run); `section` the
// section library's object at this member point; copies of the member's section and material;
// n cases with their numbers and six forces each (N, Vy, Vz, Mx, My, Mz, member axes); `hits`
// at least max(n, 3) records. Returns -1 when the search does not apply (hits untouched, the
// reason in `status` when given); otherwise the governing hit: 0 in per-case mode (hit j belongs
// to case j), in combination mode the hit of the strictly largest utilisation, the lower index
// on a tie. The caller's forces are never changed.
int stress_timber_rect(int source, int section, const QuerRecord& quer, const MateRecord& mate,
                       int n, const int* cases, const double* forces, StressHit* hits,
                       StressSearchStatus* status = nullptr);
int stress_timber_parts(int source, int section, const QuerRecord& quer, const MateRecord& mate,
                        int n, const int* cases, const double* forces, StressHit* hits,
                        StressSearchStatus* status = nullptr);
int stress_steel_parts(int source, int section, const QuerRecord& quer, const MateRecord& mate,
                       int n, const int* cases, const double* forces, StressHit* hits,
                       StressSearchStatus* status = nullptr);

// Stress points along a partial element of `length` cm at the document's `spacing` [cm]: the
// positions i/d, i = 0..d, with d = 4 for a spacing of 0 or less, else 2 trunc(max(2, length /
// spacing)) (capped for absurd lengths).
int stress_point_divisions(double length, double spacing);

// Properties of the solid rectangle in the form that turns kN and kNm into N/mm2 (sigma = N/an,
// tau = V/av, sigma = M/w1, tau = Mx/wt), from the area and the principal moments.
struct TimberRectangle {
    double d1 = 0.0, d2 = 0.0;  // sides that belong to I1 and I2 [cm]
    double b = 0.0, h = 0.0;    // the smaller and the larger side
    double an = 0.0, av = 0.0;
    double w1 = 0.0, w2 = 0.0;
    double k_shape = 0.0;
    double wt = 0.0;  // with k_shape
};
TimberRectangle timber_rectangle(double area, double i1, double i2);

// Steel ratios at a point with normal stress sigma and shear stress tau [N/mm2]: r0 normal,
// r1 shear (with the root of 3), r2 equivalent stress when r0 and r1 both exceed `limit`, else 0.
void steel_ratios(double sigma, double tau, double fy, double gamma_m, double limit, double r[3]);

}  // namespace rumo
