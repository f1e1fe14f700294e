// The stress verification of one governing point, as the design checks per cross-section end
// each check: a stress picture of the section beside three tables (a header with the member and
// the point, the internal forces with the stresses they cause and the design values, and the check
// formula with its value and verdict). Four writers of one family:
//
// - rtf_stress_steel_a: steel or aluminium at a point of a partial element, small picture;
// - rtf_stress_steel_b: the same with the large picture ("große Grafik"), one value per row;
// - rtf_stress_timber: timber at a point of a partial element;
// - rtf_stress_timber_principal: a timber rectangle about its principal axes 1 and 2.
//
// The writers compute the stresses at the point themselves from the forces they are given, so
// that the printed values are those of the check. The picture column is the tables' negative
// first width, merged down all three tables by the document. The member and case texts are RTF
// fragments: model data in them must be escaped by the caller. Worker thread only, while the
// builder's document is open; the writers leave no table open.
#pragma once

#include <string_view>

namespace rumo {

// The stresses of a point [N/mm2] from the eight forces N, Vy, Vz, Mx, My, Mz, Mxs, Mw (kN, kNm,
// kNm2) and the point's eight stress factors (platform/sections/stresses.h).
struct PointStresses {
    double sigma_n = 0, sigma_my = 0, sigma_mz = 0, sigma_mw = 0;
    double tau_vy = 0, tau_vz = 0, tau_mx = 0, tau_mxs = 0;
    double sum_sigma = 0, sum_tau = 0;
    double sigma_v = 0;  // sqrt(sum_sigma^2 + 3 sum_tau^2)
};
PointStresses point_stresses(const double forces[8], const double factors[8]);

// Four cells: `label`, "=", `value` in `format` and `unit`; four empty cells when not `present`.
void rtf_stress_cells(bool present, std::string_view label, std::string_view format,
                      std::string_view unit, double value);

// `kind` as the search's: 0 normal, 1 shear, 2 equivalent stress. `element`, `edge` and
// `position` name the point (StressHit); `spacing` is the stress-point spacing in the section
// [cm]; f_y,d = f_y,k / gamma_M.
void rtf_stress_steel_a(int kind, int object, int type, int element, int edge, double position,
                        double spacing, double fyd, double gamma_m, const double forces[8],
                        std::string_view member_text, std::string_view case_text);
void rtf_stress_steel_b(int kind, int object, int type, int element, int edge, double position,
                        double spacing, double fyd, double gamma_m, const double forces[8],
                        std::string_view member_text, std::string_view case_text);

// `kind` 0 normal stress with bending, 1 shear with torsion; the writer refines 0 by the sign of
// sigma_N (2 tension, 3 compression). `strengths`: f_t,0,d, f_c,0,d, f_m,d, f_v,d; `duration` is
// the load-duration class (shown plus one).
void rtf_stress_timber(int kind, int object, int type, int element, int edge, double position,
                       double spacing, const double strengths[4], double gamma_m, double k_mod,
                       int service_class, int duration, const double forces[8],
                       std::string_view member_text, std::string_view case_text);
// `angle` the principal-axis angle [rad]; `design` f_t,0,d, f_c,0,d, f_m,d, f_v,d, k_cr, k_m.
void rtf_stress_timber_principal(int kind, int object, int type, double angle, double spacing,
                                 const double design[6], double gamma_m, double k_mod,
                                 int service_class, int duration, const double forces[8],
                                 std::string_view member_text, std::string_view case_text);

}  // namespace rumo
