// The member element's transfer matrices. A state vector of twelve values (u, v, w, phi_x, phi_y,
// phi_z, N, Vy, Vz, Mx, My, Mz in member axes; m, rad, kN, kNm; forces on the cut face whose
// outward normal points in +x) is carried along the member axis: across an interval of constant
// section by a field matrix, across a hinge by a point matrix, across a load by adding a load
// term. Without loads and axial force the field matrix realises u' = N/EA, v' = phi_z + Vy/GAy,
// w' = -phi_y + Vz/GAz, phi_x' = Mx/GIt, phi_y' = My/EIy, phi_z' = Mz/EIz, My' = Vz, Mz' = -Vy.
//
// Second order is the exact solution of the bending equations under a constant axial force,
// expressed by seven stability functions per bending plane (never a linearised geometric
// stiffness). All routines work on caller-owned arrays and allocate nothing.
#pragma once

#include <array>

namespace rumo {

using StateVector = std::array<double, 12>;
// T(i, j) at 12*j + i: column j is the response to a unit value of component j.
using TransferMatrix = std::array<double, 144>;
// Rotation matrices are stored row by row.
using Rotation = std::array<double, 9>;
// f0 = 1/EA, f1 = 1/GAy, f2 = 1/GAz [1/kN], f3 = 1/GIt, f4 = 1/EIy, f5 = 1/EIz [1/(kN m2)]; 0
// means rigid in that component.
using FlexVector = std::array<double, 6>;
// Stability functions s0..s6 of one bending plane; first order 1/120, 1/24, 1/6, 1/2, 1, 1, 0.
using SecondOrderSet = std::array<double, 7>;
constexpr SecondOrderSet FIRST_ORDER{1.0 / 120, 1.0 / 24, 1.0 / 6, 0.5, 1.0, 1.0, 0.0};

constexpr int MEMBER_OK = 1;
constexpr int MEMBER_FAILED = 5;

// Axial force beyond which the series of the stability functions is not evaluated: |N dx2/EI|.
constexpr double SECOND_ORDER_LIMIT = 1000.0;
// Largest |N dx2/EI| of one piece of an interval: below it the series keeps full precision in
// compression (alternating terms) and a piece's field matrix grows by at most e^6.3 in tension.
constexpr double SECOND_ORDER_PIECE = 40.0;
// Growth exponent (member_tension_growth) up to which state vectors carried across a tie keep
// their precision: e^4, about 55 times the rounding.
constexpr double TENSION_GROWTH_LIMIT = 4.0;
// Most pieces an interval is cut into (|N dx2/EI| up to 4e9); beyond, an axial force counts as
// unbounded.
constexpr int SECOND_ORDER_PIECES_MAX = 10000;

struct DxPowers {
    double dx = 0, dx2 = 0, dx3 = 0, dx4 = 0;
    static DxPowers of(double dx) { return {dx, dx * dx, dx * dx * dx, dx * dx * dx * dx}; }
};

// What the element reads of a cross-section (section dimensions in cm, areas cm2, moments of
// inertia cm4, angle rad). A haunched section (npro >= 2) names the section-library objects of its
// stations x/L = 0, 0.1 .. 1.0 in `pro`; the constant values are then used only for the shear
// areas and as the torsion fallback.
struct MemberSection {
    int npro = 1;
    std::array<int, 11> pro{};
    int dbz = 0;  // tension/compression property (last digit: >0 no compression, <0 no tension)
    double phi = 0, hy = 0, hz = 0;
    double area = 0, a1 = 0, a2 = 0;
    double it = 0, i1 = 0, i2 = 0;
};

// What the element reads of a material: E and G in N/mm2, alpha_t per K, gamma kN/m3.
struct MemberMaterial {
    double e = 0, g = 0, alpha_t = 0, gamma = 0, gamma_m = 1.0;
};

// Values of one section-library object (cm units, angle rad).
struct SectionObjectValues {
    double y_min = 0, y_max = 0, z_min = 0, z_max = 0;
    double phi = 0;
    double area = 0;
    double torsion_a = 0, torsion_b = 0;  // the two parts of the torsion constant
    double i2 = 0, i1 = 0;
};

// The section library as the element sees it: values of a haunch station's object.
class SectionValueSource {
  public:
    virtual ~SectionValueSource() = default;
    // False when the object cannot be read.
    virtual bool object_values(int object, SectionObjectValues& out) const = 0;
};

// System-wide settings the element reads.
struct ElementSystem {
    int sys_type = 3;  // 1 plane frame, 2 grillage, 3 space frame
    int shear_def = 0;
    int self_weight_lc = 0;
    std::array<double, 3> gravity{0, 0, 1};
    int theory = 0;  // -1 first order, 0 second order in compression only, 1 also in tension
    int gamma_m_reduce = 1;
};

// Member frame from (phi_x, phi_y, phi_z) in rad: the member axes as columns in global
// components, R = Rz*Ry*Rx, the transpose of mat_rotation.
void member_rotation(Rotation& r, const double angles[3]);

// Every 3x3 block B of the n x n matrix A in place: direction -1 B := R*B*R^T, +1 B := R^T*B*R.
// Only whole blocks are turned (n a multiple of 3); nothing for n <= 0.
void member_transform(double* a, const Rotation& r, int n, int direction);

// `count` vectors of `length` doubles; each whole triple t becomes R*t (-1) or R^T*t (+1).
void member_rotate_vectors(double* v, const Rotation& r, int length, int count, int direction);

// Each of `count` state vectors in X (12 doubles each) := T*x.
void member_transfer_apply(const TransferMatrix& t, double* x, int count);

// Point matrix of a spring hinge: displacement i jumps by f[i] times force i.
void member_unit_transfer(TransferMatrix& t, const FlexVector& f);

// Stability functions for axial force N [kN, tension positive] over an interval dx with the
// bending flexibility fl. Gives the first-order set when |N| <= 1e-5 or `enabled` <= 0. Returns
// MEMBER_OK, or MEMBER_FAILED (set left at first order) when |N dx2 fl| exceeds the limit.
int member_second_order(SecondOrderSet& s, double n, double dx, double fl, int enabled);

// Number of equal pieces an interval dx is cut into so that |N dx2 fl| of each stays within
// SECOND_ORDER_PIECE; fl is the larger flexibility of the bending planes that take second order.
// 1 for a small axial force; 0 when the axial force is not finite or would need more than
// SECOND_ORDER_PIECES_MAX pieces.
int member_second_order_pieces(double n, double dx, double fl);

// Sum of k*dx over a piece under tension (k = sqrt(N fl)): the exponent by which the field
// matrix lets state vectors grow apart; 0 under compression.
double member_tension_growth(double n, double dx, double fl);

// Carrying unknown start values across a tie: the k state vectors in `basis` (12 doubles each)
// respond to k unknown start values, the `count` vectors in `rest` are carried with coefficient
// 1. Under tension the basis vectors all turn towards the growing solution and lose the others
// to rounding, so they are made orthonormal again on the way: basis := Q with basis = Q*R, and
// rest := rest - Q*C. R (k x k upper triangle, R(i, j) at r[k*j + i]) and C (k values per rest
// vector, at c[k*v + i]) carry the coefficients back, see member_coefficients_back. False when
// the basis vectors are not independent (nothing is changed then).
bool member_orthonormalize(double* basis, int k, double* rest, int count, double* r, double* c);

// Coefficients y (k values) of a state rest + basis*y after member_orthonormalize turned into
// those of the basis before it: y := R^-1 * (y - c), c the rest vector's k values of C.
void member_coefficients_back(const double* r, int k, const double* c, double* y);

// Flexibilities, principal-axes matrix and section heights [cm] of a section at haunch slot
// 0..10. `library` may be null for constant sections. Returns false when a haunch object cannot
// be read (the outputs are then not usable).
bool member_section_values(FlexVector& f, Rotation& r, double& hy, double& hz,
                           const MemberSection& q, int slot, const MemberMaterial& m,
                           int gamma_m_flag, const ElementSystem& sys,
                           const SectionValueSource* library);

// Field matrix of one interval; `axial` multiplies only the axial flexibility.
void member_field_matrix(TransferMatrix& t, double axial, const DxPowers& p, const Rotation& r,
                         const FlexVector& f, const SecondOrderSet& f1, const SecondOrderSet& f2);

// Load terms added to the state vector z. q holds the six components of the load entry in member
// axes: for distributed loads the intensity at x = 0 (q0..q2) and its increase per metre (q3..q5).
void member_load_line(double* z, const double q[6], double factor, double x0, const DxPowers& p,
                      const Rotation& r, const FlexVector& f, const SecondOrderSet& f1,
                      const SecondOrderSet& f2, double axial);
void member_load_torque(double* z, const double q[6], double factor, double x0, const DxPowers& p,
                        const FlexVector& f);
// Temperatures in K, alpha_t per K, section heights in cm. Returns false when a temperature
// difference acts across a height that is not positive (no term is added then).
bool member_load_temperature(double* z, const double q[6], double factor, double x0,
                             const DxPowers& p, const Rotation& r, const FlexVector& f,
                             const SecondOrderSet& f1, const SecondOrderSet& f2, double alpha_t,
                             double hy, double hz);
// Bow imperfection: callers pass a = 2*factor*N/L and t = L/2 - x0.
void member_load_bow(double* z, const double q[6], double a, const DxPowers& p, const Rotation& r,
                     const FlexVector& f, const SecondOrderSet& f1, const SecondOrderSet& f2,
                     double t);
// Sway imperfection: callers pass a = factor*N.
void member_load_sway(double* z, const double q[6], double a, const DxPowers& p, const Rotation& r,
                      const FlexVector& f, const SecondOrderSet& f1, const SecondOrderSet& f2);
void member_load_point(double* z, const double q[6], double factor);
void member_load_jump(double* z, const double q[6], double factor);

// X holds 24 + m state vectors read as the 12 x (24 + m) matrix [A | B], A = vectors 0..11.
// Solves A*Y = B by elimination with partial pivoting; Y replaces B. Returns MEMBER_OK, or
// MEMBER_FAILED when a pivot is below 1e-150 in magnitude or not finite (X is then undefined).
int member_solve_ends(double* x, int m);

}  // namespace rumo
