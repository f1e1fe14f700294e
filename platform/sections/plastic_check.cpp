// Plastic check of thin-walled sections; see plastic_check.h for the method.
#include "platform/sections/plastic_check.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "platform/sections/teq.h"

namespace rumo {
namespace {

std::atomic<int> g_checks{0};

constexpr int kFibresPerWall = 32;

// A fibre: area [cm2], principal coordinates [cm] and the shear stress it carries per unit
// load factor [N/mm2].
struct Fibre {
    double area = 0.0;
    double eta = 0.0, zeta = 0.0;
    double tau = 0.0;
};

// The least of sum f_i |c_i + beta d_i| over beta (a weighted median of the kinks).
double line_minimum(const std::vector<double>& f, const std::vector<double>& c,
                    const std::vector<double>& d, std::vector<std::pair<double, double>>& kinks) {
    kinks.clear();
    double total = 0.0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const double w = f[i] * std::abs(d[i]);
        if (w > 0.0) {
            kinks.push_back({-c[i] / d[i], w});
            total += w;
        }
    }
    double beta = 0.0;
    if (!kinks.empty()) {
        std::sort(kinks.begin(), kinks.end());
        double sum = 0.0;
        for (const auto& [x, w] : kinks) {
            sum += w;
            if (sum >= total / 2.0) {
                beta = x;
                break;
            }
        }
    }
    double value = 0.0;
    for (std::size_t i = 0; i < f.size(); ++i) value += f[i] * std::abs(c[i] + beta * d[i]);
    return value;
}

// Utilisation of the normal forces `load` (N, My, Mz) by fibres of strengths f: 1 / the largest
// factor with which the load stays within {sum sigma_i a_i : |sigma_i| <= f_i}.
double normal_utilisation(const std::vector<std::array<double, 3>>& a, const std::vector<double>& f,
                          const std::array<double, 3>& load) {
    const double size = std::sqrt(load[0] * load[0] + load[1] * load[1] + load[2] * load[2]);
    if (size == 0.0) return 0.0;
    // w = w0 + alpha u + beta v with w0 along the load and u, v across it.
    const std::array<double, 3> n = {load[0] / size, load[1] / size, load[2] / size};
    std::array<double, 3> u{}, v{};
    {
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (std::abs(n[i]) < std::abs(n[k])) k = i;
        std::array<double, 3> e{};
        e[k] = 1.0;
        const double p = e[0] * n[0] + e[1] * n[1] + e[2] * n[2];
        for (int i = 0; i < 3; ++i) u[i] = e[i] - p * n[i];
        const double un = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        for (double& x : u) x /= un;
        v = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    }
    const std::size_t m = a.size();
    std::vector<double> c0(m), cu(m), dv(m), c(m);
    for (std::size_t i = 0; i < m; ++i) {
        c0[i] = (n[0] * a[i][0] + n[1] * a[i][1] + n[2] * a[i][2]) / size;
        cu[i] = u[0] * a[i][0] + u[1] * a[i][1] + u[2] * a[i][2];
        dv[i] = v[0] * a[i][0] + v[1] * a[i][1] + v[2] * a[i][2];
    }
    std::vector<std::pair<double, double>> kinks;
    const auto h = [&](double alpha) {
        for (std::size_t i = 0; i < m; ++i) c[i] = c0[i] + alpha * cu[i];
        return line_minimum(f, c, dv, kinks);
    };
    // Bracket the minimum of the convex h, then golden sections.
    double step = 1.0 / size;
    const double h0 = h(0.0);
    double lo = -step, hi = step;
    for (int i = 0; i < 200 && h(lo) < h0; ++i) lo *= 2.0;
    for (int i = 0; i < 200 && h(hi) < h0; ++i) hi *= 2.0;
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
    double h1 = h(x1), h2 = h(x2);
    for (int i = 0; i < 160 && hi - lo > 1e-15 * (std::abs(lo) + std::abs(hi)); ++i) {
        if (h1 <= h2) {
            hi = x2;
            x2 = x1;
            h2 = h1;
            x1 = hi - ratio * (hi - lo);
            h1 = h(x1);
        } else {
            lo = x1;
            x1 = x2;
            h1 = h2;
            x2 = lo + ratio * (hi - lo);
            h2 = h(x2);
        }
    }
    const double best = std::min({h0, h1, h2});
    if (!(best > 0.0)) return std::numeric_limits<double>::infinity();
    return 1.0 / best;
}

// The elastic von Mises utilisation at the stress points of a section.
double elastic_value(const SectionValues& values, int object, int type, double fyd,
                     const double* forces) {
    double worst = 0.0;
    const int parts = TEQ_PRO_GetnTqe(object, 0);
    for (int e = 0; e < parts; ++e) {
        TqeRecord part;
        if (TEQ_PRO_GetResultTqe(object, 0, e, part) < 0) continue;
        for (int i = 0; i <= 8; ++i)
            for (int edge = type / 100 - 2; edge < 2; edge += 2) {
                double k[K_COUNT];
                if (TEQEXT_Stresses(values, part, type, edge, i / 8.0, 0, 0, k) != STRESS_OK)
                    continue;
                const double sigma = 10.0 * forces[0] * k[K_N] +
                                     1000.0 * (forces[4] * k[K_MY] + forces[5] * k[K_MZ]) +
                                     100000.0 * forces[7] * k[K_MW];
                const double tau = 10.0 * (forces[1] * k[K_VY] + forces[2] * k[K_VZ]) +
                                   1000.0 * (forces[3] * k[K_MX] + forces[6] * k[K_MXS]);
                worst = std::max(worst, std::sqrt(sigma * sigma + 3.0 * tau * tau) / fyd);
            }
    }
    return worst;
}

double plastic_value(const SectionValues& values, int object, double fyd, const double* forces,
                     bool& fallback) {
    fallback = false;
    const double phi = values.v[SV_PHI];
    const double cs = std::cos(phi), sn = std::sin(phi);
    struct Wall {
        double area;
        double dy, dz;  // unit direction in principal axes
        double tau_torsion;
        std::vector<Fibre> fibres;
    };
    std::vector<Wall> walls;
    const int parts = TEQ_PRO_GetnTqe(object, 0);
    for (int e = 0; e < parts; ++e) {
        TqeRecord p;
        if (TEQ_PRO_GetResultTqe(object, 0, e, p) < 0 || p.kind != 0 || !(p.length > 0.0)) continue;
        Wall w;
        const double ey = (p.y2 - p.y1) / p.length, ez = (p.z2 - p.z1) / p.length;
        w.dy = cs * ey + sn * ez;
        w.dz = -sn * ey + cs * ez;
        w.area = 0.5 * (p.t1 + p.t2) * p.length;
        w.tau_torsion = 0.0;
        for (int edge : {-1, 1})
            for (double t : {0.0, 0.5, 1.0}) {
                double k[K_COUNT];
                if (TEQEXT_Stresses(values, p, 100, edge, t, 0, 0, k) == STRESS_OK)
                    w.tau_torsion = std::max(w.tau_torsion, std::abs(1000.0 * forces[3] * k[K_MX]));
            }
        for (int i = 0; i < kFibresPerWall; ++i) {
            const double s = (i + 0.5) / kFibresPerWall;
            const double y = p.y1 + s * (p.y2 - p.y1), z = p.z1 + s * (p.z2 - p.z1);
            const double t = p.t1 + s * (p.t2 - p.t1);
            w.fibres.push_back(
                {t * p.length / kFibresPerWall, cs * y + sn * z, -sn * y + cs * z, 0});
        }
        walls.push_back(std::move(w));
    }
    if (walls.empty()) {
        fallback = true;
        return 0.0;
    }
    // Uniform shear per wall: tau_w = d_w . G^+ V with G = sum A_w d_w d_w^T (stresses in N/mm2
    // from kN over cm2).
    double g11 = 0.0, g12 = 0.0, g22 = 0.0;
    for (const Wall& w : walls) {
        g11 += w.area * w.dy * w.dy;
        g12 += w.area * w.dy * w.dz;
        g22 += w.area * w.dz * w.dz;
    }
    const double vy = forces[1], vz = forces[2];
    const double det = g11 * g22 - g12 * g12;
    double xy = 0.0, xz = 0.0;
    const double scale = g11 + g22;
    if (det > 1e-12 * scale * scale) {
        xy = (g22 * vy - g12 * vz) / det;
        xz = (g11 * vz - g12 * vy) / det;
    } else if (scale > 0.0) {
        // Walls all along one direction: they carry only the shear along it.
        const double ly = std::sqrt(g11 / scale), lz = std::sqrt(g22 / scale) * (g12 < 0 ? -1 : 1);
        const double along = vy * ly + vz * lz;
        if (std::abs(vy - along * ly) + std::abs(vz - along * lz) >
            1e-9 * (std::abs(vy) + std::abs(vz))) {
            fallback = true;
            return 0.0;
        }
        xy = along * ly / scale;
        xz = along * lz / scale;
    }
    std::vector<std::array<double, 3>> a;
    std::vector<double> tau;
    for (Wall& w : walls) {
        const double tau_v = 10.0 * std::abs(w.dy * xy + w.dz * xz);
        for (const Fibre& f : w.fibres) {
            // kN and kNm per N/mm2 of fibre stress.
            a.push_back({f.area / 10.0, f.area * f.zeta / 1000.0, -f.area * f.eta / 1000.0});
            tau.push_back(tau_v + w.tau_torsion);
        }
    }
    const std::array<double, 3> load = {forces[0], forces[4], forces[5]};
    const double tau_max = *std::max_element(tau.begin(), tau.end());
    std::vector<double> f(tau.size(), fyd);
    // A normal force or moment the mid-line cannot carry at all (a plate bent about its
    // thickness): the mid-line model does not describe the section, the elastic values do.
    if (!std::isfinite(normal_utilisation(a, f, load))) {
        fallback = true;
        return 0.0;
    }
    const auto strengths = [&](double lambda) {
        for (std::size_t i = 0; i < tau.size(); ++i) {
            const double t = lambda * tau[i];
            f[i] = std::sqrt(std::max(fyd * fyd - 3.0 * t * t, 0.0));
        }
    };
    if (!(tau_max > 0.0)) {
        strengths(0.0);
        return normal_utilisation(a, f, load);
    }
    const double lambda_shear = fyd / (std::sqrt(3.0) * tau_max);
    if (load[0] == 0.0 && load[1] == 0.0 && load[2] == 0.0) return 1.0 / lambda_shear;
    const auto feasible = [&](double lambda) {
        strengths(lambda);
        return lambda * normal_utilisation(a, f, load) <= 1.0;
    };
    if (feasible(lambda_shear)) return 1.0 / lambda_shear;
    double lo = 0.0, hi = lambda_shear;
    for (int i = 0; i < 100 && hi - lo > 1e-14 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (feasible(mid) ? lo : hi) = mid;
    }
    return 1.0 / (0.5 * (lo + hi));
}

}  // namespace

double elastic_check_value(int object, double fyd, const double forces[8]) {
    SectionValues values;
    double angle = 0.0;
    if (!forces || !(fyd > 0.0) || TEQEXT_GetValues(object, values) == 0) return -1.0;
    const int type = TEQEXT_GetInfo(object, angle);
    return elastic_value(values, object, type, fyd, forces);
}

double TEQEXT_CheckValue(int object, double fyd, const double* forces) {
    if (object == -1) {
        g_checks = 0;
        return 0.0;
    }
    if (object == -2) return g_checks.load();
    SectionValues values;
    double angle = 0.0;
    if (!forces || !(fyd > 0.0) || TEQEXT_GetValues(object, values) == 0) return -1.0;
    for (int i = 0; i < 8; ++i)
        if (!std::isfinite(forces[i])) return -1.0;
    ++g_checks;
    const int type = TEQEXT_GetInfo(object, angle);
    if (type / 100 != 1) return elastic_value(values, object, type, fyd, forces);
    bool fallback = false;
    const double u = plastic_value(values, object, fyd, forces, fallback);
    return fallback ? elastic_value(values, object, type, fyd, forces) : u;
}

}  // namespace rumo
