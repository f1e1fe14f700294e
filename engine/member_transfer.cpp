#include "engine/member_transfer.h"

#include <algorithm>
#include <cmath>

namespace rumo {
namespace {

double snap(double v) {
    return std::fabs(v) < 1e-5 ? 0.0 : v;
}

double& at(TransferMatrix& t, int i, int j) {
    return t[static_cast<size_t>(12 * j + i)];
}

// Principal-axes components of a member-axes triple: R^T * v.
void to_principal(const Rotation& r, double v[3]) {
    const double x = v[0], y = v[1], z = v[2];
    v[0] = r[0] * x + r[3] * y + r[6] * z;
    v[1] = r[1] * x + r[4] * y + r[7] * z;
    v[2] = r[2] * x + r[5] * y + r[8] * z;
}

// Adds the twelve terms, given in principal axes, to z in member axes.
void add_from_principal(double* z, double t[12], const Rotation& r) {
    member_rotate_vectors(t, r, 12, 1, -1);
    for (int i = 0; i < 12; ++i) z[i] += t[i];
}

// The series sum of (-lambda)^k / (2k + first)! with first = n0 + 1, starting at `start`. It
// runs until a term no longer changes the sum: s2..s6 follow from s0 and s1 by recurrences that
// multiply the truncation by lambda each step, so any looser stop shows in them.
double stability_series(double start, int n0, double lambda) {
    double term = start, sum = start;
    int n = n0;
    do {
        n += 2;
        term = -term * lambda / (static_cast<double>(n + 1) * n);
        sum += term;
    } while (std::fabs(term) > std::fabs(sum * 1e-17));
    return sum;
}

double dot12(const double* a, const double* b) {
    double s = 0.0;
    for (int i = 0; i < 12; ++i) s += a[i] * b[i];
    return s;
}

// Removes the components along the k orthonormal vectors q from v (twice, so that what rounding
// leaves of them is removed as well) and adds the removed amounts to c.
void remove_span(const double* q, int k, double* v, double* c) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < k; ++i) {
            const double* qi = q + 12 * i;
            const double d = dot12(qi, v);
            c[i] += d;
            for (int j = 0; j < 12; ++j) v[j] -= d * qi[j];
        }
    }
}

}  // namespace

void member_rotation(Rotation& r, const double angles[3]) {
    const double s0 = snap(std::sin(angles[0])), c0 = snap(std::cos(angles[0]));
    const double s1 = snap(std::sin(angles[1])), c1 = snap(std::cos(angles[1]));
    const double s2 = snap(std::sin(angles[2])), c2 = snap(std::cos(angles[2]));
    r = {c2 * c1,
         s1 * s0 * c2 - s2 * c0,
         s1 * c0 * c2 + s2 * s0,
         s2 * c1,
         s1 * s0 * s2 + c2 * c0,
         s1 * c0 * s2 - c2 * s0,
         -s1,
         c1 * s0,
         c1 * c0};
}

void member_transform(double* a, const Rotation& r, int n, int direction) {
    if (n <= 0 || (direction != 1 && direction != -1)) return;
    const int blocks = n / 3;
    for (int bi = 0; bi < blocks; ++bi) {
        for (int bj = 0; bj < blocks; ++bj) {
            double b[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) b[i][j] = a[(3 * bi + i) * n + 3 * bj + j];
            double out[3][3];
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    double s = 0.0;
                    for (int k = 0; k < 3; ++k) {
                        for (int l = 0; l < 3; ++l) {
                            // -1: R B R^T; +1: R^T B R.
                            const double left = direction < 0 ? r[i * 3 + k] : r[k * 3 + i];
                            const double right = direction < 0 ? r[j * 3 + l] : r[l * 3 + j];
                            s += left * b[k][l] * right;
                        }
                    }
                    out[i][j] = s;
                }
            }
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) a[(3 * bi + i) * n + 3 * bj + j] = out[i][j];
        }
    }
}

void member_rotate_vectors(double* v, const Rotation& r, int length, int count, int direction) {
    if (direction != 1 && direction != -1) return;
    for (int c = 0; c < count; ++c) {
        for (int base = 0; base + 3 <= length; base += 3) {
            double* t = v + c * length + base;
            const double x = t[0], y = t[1], z = t[2];
            if (direction < 0) {
                t[0] = r[0] * x + r[1] * y + r[2] * z;
                t[1] = r[3] * x + r[4] * y + r[5] * z;
                t[2] = r[6] * x + r[7] * y + r[8] * z;
            } else {
                t[0] = r[0] * x + r[3] * y + r[6] * z;
                t[1] = r[1] * x + r[4] * y + r[7] * z;
                t[2] = r[2] * x + r[5] * y + r[8] * z;
            }
        }
    }
}

void member_transfer_apply(const TransferMatrix& t, double* x, int count) {
    for (int c = 0; c < count; ++c) {
        double* v = x + 12 * c;
        double out[12] = {};
        for (int j = 0; j < 12; ++j) {
            const double vj = v[j];
            if (vj == 0.0) continue;
            const double* col = t.data() + 12 * j;
            for (int i = 0; i < 12; ++i) out[i] += col[i] * vj;
        }
        for (int i = 0; i < 12; ++i) v[i] = out[i];
    }
}

void member_unit_transfer(TransferMatrix& t, const FlexVector& f) {
    t.fill(0.0);
    for (int i = 0; i < 12; ++i) at(t, i, i) = 1.0;
    for (int i = 0; i < 6; ++i) at(t, i, 6 + i) = f[static_cast<size_t>(i)];
}

int member_second_order(SecondOrderSet& s, double n, double dx, double fl, int enabled) {
    s = FIRST_ORDER;
    if (std::fabs(n) <= 1e-5 || enabled <= 0) return MEMBER_OK;
    const double lambda = -n * dx * dx * fl;
    // The negated test also refuses a non-finite lambda.
    if (!(std::fabs(lambda) <= SECOND_ORDER_LIMIT)) return MEMBER_FAILED;
    s[0] = stability_series(1.0 / 120, 4, lambda);
    s[1] = stability_series(1.0 / 24, 3, lambda);
    s[2] = 1.0 / 6 - s[0] * lambda;
    s[3] = 0.5 - s[1] * lambda;
    s[4] = 1.0 - s[2] * lambda;
    s[5] = 1.0 - s[3] * lambda;
    s[6] = -s[4] * lambda;
    return MEMBER_OK;
}

int member_second_order_pieces(double n, double dx, double fl) {
    if (std::isnan(n)) return 0;
    if (std::fabs(n) <= 1e-5) return 1;
    const double lambda = std::fabs(n * dx * dx * fl);
    if (!std::isfinite(lambda)) return 0;
    if (lambda <= SECOND_ORDER_PIECE) return 1;
    const double pieces = std::ceil(std::sqrt(lambda / SECOND_ORDER_PIECE));
    return pieces <= SECOND_ORDER_PIECES_MAX ? static_cast<int>(pieces) : 0;
}

double member_tension_growth(double n, double dx, double fl) {
    const double lambda = n * dx * dx * fl;
    return lambda > 0.0 ? std::sqrt(lambda) : 0.0;
}

bool member_orthonormalize(double* basis, int k, double* rest, int count, double* r, double* c) {
    if (k < 1 || k > 6) return false;
    double q[72];
    std::copy(basis, basis + 12 * k, q);
    std::fill(r, r + k * k, 0.0);
    for (int j = 0; j < k; ++j) {
        double* v = q + 12 * j;
        remove_span(q, j, v, r + k * j);
        const double norm = std::sqrt(dot12(v, v));
        if (!(norm > 0.0) || !std::isfinite(norm)) return false;
        r[k * j + j] = norm;
        for (int i = 0; i < 12; ++i) v[i] /= norm;
    }
    std::copy(q, q + 12 * k, basis);
    for (int v = 0; v < count; ++v) {
        std::fill(c + k * v, c + k * v + k, 0.0);
        remove_span(q, k, rest + 12 * v, c + k * v);
    }
    return true;
}

void member_coefficients_back(const double* r, int k, const double* c, double* y) {
    for (int i = 0; i < k; ++i) y[i] -= c[i];
    for (int i = k - 1; i >= 0; --i) {
        double s = y[i];
        for (int j = i + 1; j < k; ++j) s -= r[k * j + i] * y[j];
        y[i] = s / r[k * i + i];
    }
}

bool member_section_values(FlexVector& f, Rotation& r, double& hy, double& hz,
                           const MemberSection& q, int slot, const MemberMaterial& m,
                           int gamma_m_flag, const ElementSystem& sys,
                           const SectionValueSource* library) {
    double area = q.area, it = q.it, i1 = q.i1, i2 = q.i2, phi = q.phi;
    hy = q.hy;
    hz = q.hz;
    if (q.npro >= 2) {
        if (library == nullptr) return false;
        const int last = std::min(q.npro, 11) - 1;
        const int own = std::clamp(slot, 0, last);
        SectionObjectValues v;
        if (!library->object_values(q.pro[static_cast<size_t>(own)], v)) return false;
        area = v.area;
        i1 = v.i1;
        i2 = v.i2;
        phi = v.phi;
        it = v.torsion_b + (v.torsion_a < 0.0001 ? q.it : v.torsion_a);
        hy = v.y_max - v.y_min;
        hz = v.z_max - v.z_min;
        if (own == 0 || own == last) {
            SectionObjectValues nb;
            const int other = own == 0 ? 1 : last - 1;
            if (!library->object_values(q.pro[static_cast<size_t>(other)], nb)) return false;
            area = 0.88 * area + 0.12 * nb.area;
            i1 = 0.88 * i1 + 0.12 * nb.i1;
            i2 = 0.88 * i2 + 0.12 * nb.i2;
        }
    }
    const double shear = static_cast<double>(sys.shear_def);
    const double ay = shear * q.a1, az = shear * q.a2;
    double e = m.e, g = m.g;
    if (gamma_m_flag == 1 && m.gamma_m > 0.0) {
        e /= m.gamma_m;
        g /= m.gamma_m;
    }
    r = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (std::fabs(phi) > 0.0017) {
        if (sys.sys_type == 3) {
            const double c = std::cos(phi), s = std::sin(phi);
            r = {1, 0, 0, 0, c, -s, 0, s, c};
        } else {
            // In-plane moment of inertia of the turned section (signed cos 2phi, so that a
            // section turned by more than 45 degrees bends about its weaker axis).
            i1 = 0.5 * (i1 + i2) + 0.5 * (i1 - i2) * std::cos(2.0 * phi);
        }
    }
    auto inv = [](double scale, double product) { return product > 0.0 ? scale / product : 0.0; };
    f[0] = inv(10.0, e * area);
    f[1] = inv(10.0, g * ay);
    f[2] = inv(10.0, g * az);
    f[3] = inv(100000.0, g * it);
    f[4] = inv(100000.0, e * i1);
    f[5] = inv(100000.0, e * i2);
    if (sys.sys_type == 1) f[3] = 1.0;
    return true;
}

void member_field_matrix(TransferMatrix& t, double axial, const DxPowers& p, const Rotation& r,
                         const FlexVector& f, const SecondOrderSet& b, const SecondOrderSet& c) {
    t.fill(0.0);
    for (int i : {0, 1, 2, 3, 6, 7, 8, 9}) at(t, i, i) = 1.0;
    const double l = p.dx, l2 = p.dx2, l3 = p.dx3;
    at(t, 0, 6) = axial * f[0] * l;
    at(t, 1, 5) = c[4] * l;
    at(t, 1, 7) = f[1] * l - c[2] * l3 * f[5];
    at(t, 1, 11) = c[3] * l2 * f[5];
    at(t, 2, 4) = -b[4] * l;
    at(t, 2, 8) = f[2] * l - b[2] * l3 * f[4];
    at(t, 2, 10) = -b[3] * l2 * f[4];
    at(t, 3, 9) = f[3] * l;
    at(t, 4, 4) = b[5];
    at(t, 4, 8) = b[3] * l2 * f[4];
    at(t, 4, 10) = b[4] * l * f[4];
    at(t, 5, 5) = c[5];
    at(t, 5, 7) = -c[3] * l2 * f[5];
    at(t, 5, 11) = c[4] * l * f[5];
    // A rigid bending plane (flexibility 0) has no second-order functions (lambda = 0, s6 = 0);
    // the quotient s6/(dx*f) is then 0, not 0/0.
    at(t, 10, 4) = f[4] > 0.0 ? b[6] / (l * f[4]) : 0.0;
    at(t, 10, 8) = b[4] * l;
    at(t, 10, 10) = b[5];
    at(t, 11, 5) = f[5] > 0.0 ? c[6] / (l * f[5]) : 0.0;
    at(t, 11, 7) = -c[4] * l;
    at(t, 11, 11) = c[5];
    member_transform(t.data(), r, 12, -1);
}

void member_load_line(double* z, const double q[6], double factor, double x0, const DxPowers& p,
                      const Rotation& r, const FlexVector& f, const SecondOrderSet& b,
                      const SecondOrderSet& c, double axial) {
    double i0[3] = {q[0], q[1], q[2]};
    double k[3] = {q[3], q[4], q[5]};
    to_principal(r, i0);
    to_principal(r, k);
    const double px = factor * (i0[0] + x0 * k[0]), dpx = factor * p.dx * k[0];
    const double py = factor * (i0[1] + x0 * k[1]), dpy = factor * p.dx * k[1];
    const double pz = factor * (i0[2] + x0 * k[2]), dpz = factor * p.dx * k[2];
    double t[12] = {};
    t[0] = -(dpx / 6 + px / 2) * p.dx2 * f[0] * axial;
    t[1] = (c[1] * py + c[0] * dpy) * p.dx4 * f[5] - (dpy / 6 + py / 2) * p.dx2 * f[1];
    t[2] = (b[1] * pz + b[0] * dpz) * p.dx4 * f[4] - (dpz / 6 + pz / 2) * p.dx2 * f[2];
    t[4] = -(b[2] * pz + b[1] * dpz) * p.dx3 * f[4];
    t[5] = (c[2] * py + c[1] * dpy) * p.dx3 * f[5];
    t[6] = -(px + dpx / 2) * p.dx;
    t[7] = -(py + dpy / 2) * p.dx;
    t[8] = -(pz + dpz / 2) * p.dx;
    t[10] = -(b[3] * pz + b[2] * dpz) * p.dx2;
    t[11] = (c[3] * py + c[2] * dpy) * p.dx2;
    add_from_principal(z, t, r);
}

void member_load_torque(double* z, const double q[6], double factor, double x0, const DxPowers& p,
                        const FlexVector& f) {
    const double m = factor * (q[0] + x0 * q[3]);
    const double dm = factor * q[3] * p.dx;
    z[3] += -(dm / 6 + m / 2) * p.dx2 * f[3];
    z[9] += -(dm / 2 + m) * p.dx;
}

bool member_load_temperature(double* z, const double q[6], double factor, double x0,
                             const DxPowers& p, const Rotation& r, const FlexVector& f,
                             const SecondOrderSet& b, const SecondOrderSet& c, double alpha_t,
                             double hy, double hz) {
    const bool across_y = q[1] != 0.0 || q[4] != 0.0;
    const bool across_z = q[2] != 0.0 || q[5] != 0.0;
    if ((across_y && !(hy > 0.0)) || (across_z && !(hz > 0.0))) return false;
    const double k = factor * alpha_t;
    const double ky = across_y ? k * 100.0 / hy : 0.0;
    const double kz = across_z ? k * 100.0 / hz : 0.0;
    double v0[3] = {k * (q[0] + x0 * q[3]), ky * (q[1] + x0 * q[4]), kz * (q[2] + x0 * q[5])};
    double dv[3] = {k * q[3] * p.dx, ky * q[4] * p.dx, kz * q[5] * p.dx};
    to_principal(r, v0);
    to_principal(r, dv);
    const double eps = v0[0], kap_y = v0[1], kap_z = v0[2];
    const double deps = dv[0], dkap_y = dv[1], dkap_z = dv[2];
    double t[12] = {};
    t[0] = (eps + deps / 2) * p.dx;
    t[1] = -(c[2] * dkap_y + c[3] * kap_y) * p.dx2;
    t[2] = -(b[2] * dkap_z + b[3] * kap_z) * p.dx2;
    t[4] = (b[4] * kap_z + b[3] * dkap_z) * p.dx;
    t[5] = -(c[4] * kap_y + c[3] * dkap_y) * p.dx;
    t[10] = f[4] > 0.0 ? -(1.0 - b[5]) * kap_z / f[4] : 0.0;
    t[11] = f[5] > 0.0 ? (1.0 - c[5]) * kap_y / f[5] : 0.0;
    add_from_principal(z, t, r);
    return true;
}

void member_load_bow(double* z, const double q[6], double a, const DxPowers& p, const Rotation& r,
                     const FlexVector& f, const SecondOrderSet& b, const SecondOrderSet& c,
                     double t_off) {
    double v[3] = {0.0, a * q[1], a * q[2]};
    to_principal(r, v);
    const double py = v[1], pz = v[2];
    const double e = p.dx2 / 2 - t_off * p.dx;
    double t[12] = {};
    t[1] = (c[1] * p.dx4 - c[2] * t_off * p.dx3) * py * f[5] - e * py * f[1];
    t[2] = (b[1] * p.dx4 - b[2] * t_off * p.dx3) * pz * f[4] - e * pz * f[2];
    t[4] = -(b[2] * p.dx3 - b[3] * t_off * p.dx2) * pz * f[4];
    t[5] = (c[2] * p.dx3 - c[3] * t_off * p.dx2) * py * f[5];
    t[10] = -(b[3] * p.dx2 - b[4] * t_off * p.dx) * pz;
    t[11] = (c[3] * p.dx2 - c[4] * t_off * p.dx) * py;
    add_from_principal(z, t, r);
}

void member_load_sway(double* z, const double q[6], double a, const DxPowers& p, const Rotation& r,
                      const FlexVector& f, const SecondOrderSet& b, const SecondOrderSet& c) {
    double v[3] = {0.0, a * q[1], a * q[2]};
    to_principal(r, v);
    const double py = v[1], pz = v[2];
    double t[12] = {};
    t[1] = -(c[2] * p.dx3 * f[5] + f[1] * p.dx) * py;
    t[2] = -(b[2] * p.dx3 * f[4] + f[2] * p.dx) * pz;
    t[4] = b[3] * pz * p.dx2 * f[4];
    t[5] = -c[3] * py * p.dx2 * f[5];
    t[10] = b[4] * pz * p.dx;
    t[11] = -c[4] * py * p.dx;
    add_from_principal(z, t, r);
}

void member_load_point(double* z, const double q[6], double factor) {
    for (int k = 0; k < 6; ++k) z[6 + k] -= factor * q[k];
}

void member_load_jump(double* z, const double q[6], double factor) {
    for (int k = 0; k < 6; ++k) z[k] += factor * q[k];
}

int member_solve_ends(double* x, int m) {
    const int cols = 24 + m;
    auto e = [x](int row, int col) -> double& { return x[12 * col + row]; };
    for (int k = 0; k < 12; ++k) {
        int piv = k;
        for (int i = k + 1; i < 12; ++i)
            if (std::fabs(e(i, k)) > std::fabs(e(piv, k))) piv = i;
        if (piv != k) {
            for (int j = 0; j < cols; ++j) {
                const double leaving = e(k, j);
                e(k, j) = e(piv, j);
                e(piv, j) = -leaving;
            }
        }
        const double pivot = e(k, k);
        if (!(std::fabs(pivot) >= 1e-150) || !std::isfinite(pivot)) return MEMBER_FAILED;
        for (int i = k + 1; i < 12; ++i) {
            const double l = e(i, k) / pivot;
            if (l == 0.0) continue;
            e(i, k) = 0.0;
            for (int j = k + 1; j < cols; ++j) e(i, j) -= l * e(k, j);
        }
    }
    for (int j = 12; j < cols; ++j) {
        for (int i = 11; i >= 0; --i) {
            double s = e(i, j);
            for (int k = i + 1; k < 12; ++k) s -= e(i, k) * e(k, j);
            e(i, j) = s / e(i, i);
        }
    }
    return MEMBER_OK;
}

}  // namespace rumo
