// Stress factors at the points of partial elements; see stresses.h for the methods.
#include "platform/sections/stresses.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/sections/section_values.h"
#include "platform/sections/stress_data.h"

namespace rumo {
namespace {

// Slots of an element's stress data: stress_data[0..6], then stress_data_tail[0..3].
enum ThinSlot : int {
    TW_QY = 0,  // shear flow per unit Vy at the start; its load density g at both ends
    TW_GY1,
    TW_GY2,
    TW_QZ,  // the same per unit Vz
    TW_GZ1,
    TW_GZ2,
    TW_QW,      // shear flow per unit Mxs at the start
    TW_INV_IW,  // 1 / the mid-line warping constant (the load density is omega times it)
    TW_OMEGA1,  // normalised sectorial coordinate at both ends
    TW_OMEGA2,
    TW_CELL_FLOW,  // Bredt flow per unit G times rate of twist
};
enum SolidSlot : int {
    SO_VY0 = 0,  // S / b across Vy at the start, middle and end
    SO_VY1,
    SO_VY2,
    SO_VZ0,  // the same across Vz
    SO_VZ1,
    SO_VZ2,
    SO_ACROSS,  // a rectangle's side across this one (0 on any other outline)
};
// stress_flag: thin-walled 1 open wall, 2 wall of a cell; solid +1 / -1 for an outline running
// counter-clockwise / clockwise.
constexpr int kOpenWall = 1;
constexpr int kCellWall = 2;

double& slot(TqeRecord& t, int i) {
    return i < 7 ? t.stress_data[i] : t.stress_data_tail[i - 7];
}
double slot(const TqeRecord& t, int i) {
    return i < 7 ? t.stress_data[i] : t.stress_data_tail[i - 7];
}

// Principal axes of the values: unit vectors of axis 1 (eta) and 2 (zeta) in y, z.
struct Axes {
    Vec2 e1, e2;
    explicit Axes(const SectionValues& v)
        : e1{std::cos(v.v[SV_PHI]), std::sin(v.v[SV_PHI])},
          e2{-std::sin(v.v[SV_PHI]), std::cos(v.v[SV_PHI])} {}
    Vec2 principal(Vec2 p) const { return {dot(p, e1), dot(p, e2)}; }
};

// int_0^(u L) g t ds for g and t running linearly from (g1, t1) to (g2, t2) over length L.
double load_integral(double g1, double g2, double t1, double t2, double len, double u) {
    const double dg = g2 - g1;
    const double dt = t2 - t1;
    return len * (g1 * t1 * u + (g1 * dt + dg * t1) * u * u / 2.0 + dg * dt * u * u * u / 3.0);
}

// int ds / t over the whole length of a linearly tapered wall; thickness floored at `floor`.
double wall_flexibility(double t1, double t2, double len, double floor) {
    t1 = std::max(t1, floor);
    t2 = std::max(t2, floor);
    if (std::abs(t2 - t1) < 1e-9 * t1) return len / t1;
    return len * std::log(t2 / t1) / (t2 - t1);
}

struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(int n) : parent(static_cast<std::size_t>(n)) {
        for (int i = 0; i < n; ++i) parent[static_cast<std::size_t>(i)] = i;
    }
    int root(int x) {
        while (parent[static_cast<std::size_t>(x)] != x)
            x = parent[static_cast<std::size_t>(x)] =
                parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
        return x;
    }
    void join(int a, int b) { parent[static_cast<std::size_t>(root(a))] = root(b); }
};

struct Spring {
    std::size_t a, b;
    double k;
};

// Solves the network's balance sum_k k (u_a - u_b) = r at every free node, u = 0 at the fixed
// ones; the solution replaces r. Small networks directly, large ones (nodes beyond what a dense
// matrix should hold) by conjugate gradients on the sparse springs.
bool solve_network(const std::vector<Spring>& springs, const std::vector<bool>& fixed,
                   std::vector<double>& r) {
    const std::size_t nn = r.size();
    for (std::size_t i = 0; i < nn; ++i)
        if (fixed[i]) r[i] = 0.0;
    constexpr std::size_t kDenseNodes = 400;
    if (nn <= kDenseNodes) {
        std::vector<std::vector<double>> k(nn, std::vector<double>(nn, 0.0));
        for (const Spring& s : springs) {
            k[s.a][s.a] += s.k;
            k[s.b][s.b] += s.k;
            k[s.a][s.b] -= s.k;
            k[s.b][s.a] -= s.k;
        }
        for (std::size_t i = 0; i < nn; ++i) {
            if (!fixed[i]) continue;
            for (std::size_t j = 0; j < nn; ++j) k[i][j] = k[j][i] = 0.0;
            k[i][i] = 1.0;
        }
        return solve_dense(std::move(k), r);
    }
    const auto apply = [&](const std::vector<double>& u, std::vector<double>& out) {
        std::fill(out.begin(), out.end(), 0.0);
        for (const Spring& s : springs) {
            const double f = s.k * (u[s.a] - u[s.b]);
            out[s.a] += f;
            out[s.b] -= f;
        }
        for (std::size_t i = 0; i < nn; ++i)
            if (fixed[i]) out[i] = u[i];
    };
    std::vector<double> diag(nn, 0.0);
    for (const Spring& s : springs) {
        diag[s.a] += s.k;
        diag[s.b] += s.k;
    }
    for (std::size_t i = 0; i < nn; ++i)
        if (fixed[i] || diag[i] <= 0.0) diag[i] = 1.0;
    std::vector<double> u(nn, 0.0), res = r, z(nn), p(nn), kp(nn);
    double norm0 = 0.0;
    for (double x : r) norm0 += x * x;
    if (norm0 == 0.0) return true;
    for (std::size_t i = 0; i < nn; ++i) z[i] = res[i] / diag[i];
    p = z;
    double rz = 0.0;
    for (std::size_t i = 0; i < nn; ++i) rz += res[i] * z[i];
    for (std::size_t it = 0; it < 10 * nn; ++it) {
        apply(p, kp);
        double pkp = 0.0;
        for (std::size_t i = 0; i < nn; ++i) pkp += p[i] * kp[i];
        if (!(pkp > 0.0)) return false;
        const double alpha = rz / pkp;
        double rr = 0.0;
        for (std::size_t i = 0; i < nn; ++i) {
            u[i] += alpha * p[i];
            res[i] -= alpha * kp[i];
            rr += res[i] * res[i];
        }
        if (rr <= 1e-28 * norm0) {
            r = u;
            return true;
        }
        double rz_next = 0.0;
        for (std::size_t i = 0; i < nn; ++i) {
            z[i] = res[i] / diag[i];
            rz_next += res[i] * z[i];
        }
        for (std::size_t i = 0; i < nn; ++i) p[i] = z[i] + rz_next / rz * p[i];
        rz = rz_next;
    }
    return false;
}

// Shear flow at the start of every edge for a load density g (linear along each edge, g1 at the
// start, g2 at the end) that integrates to zero over each connected part: free ends carry none,
// nodes balance, and each cell closes (int q / t ds = 0 around it). Solved for the nodes'
// longitudinal displacements; connections tie their end nodes together.
std::vector<double> shear_flow(const std::vector<MidLineEdge>& edges, int node_count,
                               const std::vector<double>& g1, const std::vector<double>& g2,
                               double t_floor) {
    UnionFind uf(node_count);
    for (const auto& e : edges)
        if (!e.material) uf.join(e.n1, e.n2);
    std::vector<int> index(static_cast<std::size_t>(node_count), -1);
    int n = 0;
    for (int i = 0; i < node_count; ++i) {
        const int r = uf.root(i);
        if (index[static_cast<std::size_t>(r)] < 0) index[static_cast<std::size_t>(r)] = n++;
    }
    const auto node = [&](int i) {
        return static_cast<std::size_t>(index[static_cast<std::size_t>(uf.root(i))]);
    };
    const std::size_t nn = static_cast<std::size_t>(n);
    std::vector<Spring> springs;
    std::vector<double> r(nn, 0.0);
    std::vector<double> stiff(edges.size(), 0.0), shift(edges.size(), 0.0);
    std::vector<std::vector<std::size_t>> adjacent(nn);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const MidLineEdge& ed = edges[e];
        if (!ed.material) continue;
        const double len = norm(ed.b - ed.a);
        // H = int_0^L G(s) / t(s) ds by Simpson's rule (exact for a constant thickness).
        constexpr int kPanels = 16;
        double h = 0.0;
        for (int i = 0; i <= kPanels; ++i) {
            const double u = static_cast<double>(i) / kPanels;
            const double w = (i == 0 || i == kPanels) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
            const double t = std::max(ed.t1 + (ed.t2 - ed.t1) * u, t_floor);
            h += w * load_integral(g1[e], g2[e], ed.t1, ed.t2, len, u) / t;
        }
        h *= len / (3.0 * kPanels);
        const double f = wall_flexibility(ed.t1, ed.t2, len, t_floor);
        stiff[e] = 1.0 / f;
        shift[e] = h;
        const std::size_t a = node(ed.n1), b = node(ed.n2);
        const double gl = load_integral(g1[e], g2[e], ed.t1, ed.t2, len, 1.0);
        springs.push_back({a, b, stiff[e]});
        r[a] += stiff[e] * h;
        r[b] += -stiff[e] * h + gl;
        adjacent[a].push_back(b);
        adjacent[b].push_back(a);
    }
    // One node of each connected part keeps its displacement at 0.
    std::vector<bool> seen(nn, false), fixed(nn, false);
    for (std::size_t s = 0; s < nn; ++s) {
        if (seen[s]) continue;
        std::vector<std::size_t> todo = {s};
        seen[s] = true;
        while (!todo.empty()) {
            const std::size_t x = todo.back();
            todo.pop_back();
            for (std::size_t y : adjacent[x])
                if (!seen[y]) {
                    seen[y] = true;
                    todo.push_back(y);
                }
        }
        fixed[s] = true;
    }
    std::vector<double> q(edges.size(), 0.0);
    if (!solve_network(springs, fixed, r)) return q;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (!edges[e].material) continue;
        q[e] = stiff[e] * (r[node(edges[e].n2)] - r[node(edges[e].n1)] + shift[e]);
    }
    return q;
}

// Pseudo-inverse of the symmetric 2 x 2 matrix [a b; b c]: a straight plate has stiffness in
// one direction only.
void pseudo_inverse(double a, double b, double c, double out[3]) {
    const double mean = (a + c) / 2.0;
    const double radius = std::hypot((a - c) / 2.0, b);
    const double l1 = mean + radius, l2 = mean - radius;
    const double theta = 0.5 * std::atan2(2.0 * b, a - c);
    const double cs = std::cos(theta), sn = std::sin(theta);
    const double i1 = l1 > 0.0 ? 1.0 / l1 : 0.0;
    const double i2 = l1 > 0.0 && l2 > 1e-12 * l1 ? 1.0 / l2 : 0.0;
    out[0] = i1 * cs * cs + i2 * sn * sn;
    out[1] = (i1 - i2) * cs * sn;
    out[2] = i1 * sn * sn + i2 * cs * cs;
}

// Area and first moment along `w` of the region of `rings` (signed per ring) where p.w >= level.
struct Beyond {
    double area = 0.0;
    double moment = 0.0;
};
Beyond beyond(const std::vector<std::vector<Vec2>>& rings, const std::vector<double>& sign, Vec2 w,
              double level) {
    Beyond out;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const auto& ring = rings[r];
        std::vector<Vec2> clipped;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Vec2 a = ring[i];
            const Vec2 b = ring[(i + 1) % ring.size()];
            const double da = dot(a, w) - level;
            const double db = dot(b, w) - level;
            if (da >= 0.0) clipped.push_back(a);
            if ((da >= 0.0) != (db >= 0.0)) clipped.push_back(a + (da / (da - db)) * (b - a));
        }
        if (clipped.size() < 3) continue;
        const Moments m = polygon_moments(clipped);
        out.area += sign[r] * m.a;
        out.moment += sign[r] * (w.y * m.sy + w.z * m.sz);
    }
    return out;
}

// S / b at point p for shear across the direction w: the first moment beyond p's level over the
// width of the chord there (the width from the area's change with the level).
double chord_shear(const std::vector<std::vector<Vec2>>& rings, const std::vector<double>& sign,
                   Vec2 w, Vec2 p, double size) {
    const double level = dot(p, w);
    const double delta = 1e-6 * size;
    const double s = beyond(rings, sign, w, level).moment;
    const double width =
        (beyond(rings, sign, w, level - delta).area - beyond(rings, sign, w, level + delta).area) /
        (2.0 * delta);
    if (width <= 1e-9 * size || std::abs(s) <= 1e-12 * size * size * size) return 0.0;
    return s / width;
}

// St-Venant shear stress on the side of length `len` of a rectangle whose other side is `across`,
// at distance u from the side's middle, per unit of G times the rate of twist (series solution
// of the stress function; tends to `across` in the middle of a long side).
double rectangle_edge_shear(double len, double across, double u) {
    const double pi = std::numbers::pi;
    const double x_end = pi * len / (2.0 * across);
    const double x_at = pi * std::abs(u) / across;
    double sum = 0.0;
    for (int n = 1; n < 200001; n += 2) {
        // cosh(n x_at) / cosh(n x_end) without overflow.
        const double ratio = std::exp(n * (x_at - x_end)) * (1.0 + std::exp(-2.0 * n * x_at)) /
                             (1.0 + std::exp(-2.0 * n * x_end));
        const double term = ratio / (static_cast<double>(n) * n);
        sum += term;
        if (term < 1e-17 * std::max(sum, 1e-300) && n > 7) break;
    }
    return std::max(8.0 * across / (pi * pi) * (pi * pi / 8.0 - sum), 0.0);
}

bool finite_record(const TqeRecord& t) {
    for (double x : {t.y1, t.y2, t.z1, t.z2, t.t1, t.t2, t.length})
        if (!std::isfinite(x)) return false;
    for (int i = 0; i < 11; ++i)
        if (!std::isfinite(slot(t, i))) return false;
    return true;
}

int fail(double out[K_COUNT], int status) {
    std::fill(out, out + K_COUNT, 0.0);
    return status;
}

}  // namespace

void add_thin_walled_stress_data(const ThinWalledResult& tw, const SectionValues& values,
                                 std::vector<TqeRecord>& parts) {
    const auto& edges = tw.midline;
    if (edges.size() != parts.size()) return;
    const Axes axes(values);
    const Vec2 c{values.v[SV_YC], values.v[SV_ZC]};
    // Mid-line moments (Simpson's rule is exact for these cubics), about the mid-line centroid.
    std::vector<Vec2> p1(edges.size()), p2(edges.size());
    double a = 0.0, s1 = 0.0, s2 = 0.0, tmax = 0.0;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        p1[e] = axes.principal(edges[e].a - c);
        p2[e] = axes.principal(edges[e].b - c);
        tmax = std::max({tmax, edges[e].t1, edges[e].t2});
    }
    const auto simpson = [&](std::size_t e, auto&& f) {
        const MidLineEdge& ed = edges[e];
        const double len = norm(ed.b - ed.a);
        const Vec2 pm = 0.5 * (p1[e] + p2[e]);
        return len / 6.0 *
               (f(p1[e], ed.omega1) * ed.t1 +
                4.0 * f(pm, 0.5 * (ed.omega1 + ed.omega2)) * 0.5 * (ed.t1 + ed.t2) +
                f(p2[e], ed.omega2) * ed.t2);
    };
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (!edges[e].material) continue;
        a += simpson(e, [](Vec2, double) { return 1.0; });
        s1 += simpson(e, [](Vec2 p, double) { return p.y; });
        s2 += simpson(e, [](Vec2 p, double) { return p.z; });
    }
    if (a <= 0.0) return;
    const Vec2 centre{s1 / a, s2 / a};
    double j11 = 0.0, j12 = 0.0, j22 = 0.0, iw = 0.0;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (!edges[e].material) continue;
        j11 += simpson(e, [&](Vec2 p, double) { return (p.y - centre.y) * (p.y - centre.y); });
        j12 += simpson(e, [&](Vec2 p, double) { return (p.y - centre.y) * (p.z - centre.z); });
        j22 += simpson(e, [&](Vec2 p, double) { return (p.z - centre.z) * (p.z - centre.z); });
        iw += simpson(e, [](Vec2, double om) { return om * om; });
    }
    double inv[3];
    pseudo_inverse(j11, j12, j22, inv);
    // A section that does not warp (a tube, a plate, walls meeting in one point) has no
    // warping shear, whatever rounding leaves of its warping constant.
    double size = 0.0;
    for (std::size_t e = 0; e < edges.size(); ++e)
        size = std::max({size, norm(p1[e] - centre), norm(p2[e] - centre)});
    const double inv_iw = iw > 1e-12 * (j11 + j22) * size * size ? 1.0 / iw : 0.0;
    // Load densities per unit Vy (along eta), Vz (along zeta) and Mxs at both ends of each edge.
    const std::size_t ne = edges.size();
    std::vector<double> gy1(ne), gy2(ne), gz1(ne), gz2(ne), gw1(ne), gw2(ne);
    for (std::size_t e = 0; e < ne; ++e) {
        const Vec2 d1 = p1[e] - centre, d2 = p2[e] - centre;
        gy1[e] = inv[0] * d1.y + inv[1] * d1.z;
        gy2[e] = inv[0] * d2.y + inv[1] * d2.z;
        gz1[e] = inv[1] * d1.y + inv[2] * d1.z;
        gz2[e] = inv[1] * d2.y + inv[2] * d2.z;
        gw1[e] = inv_iw * edges[e].omega1;
        gw2[e] = inv_iw * edges[e].omega2;
    }
    const double floor = 1e-6 * tmax;
    const auto qy = shear_flow(edges, tw.node_count, gy1, gy2, floor);
    const auto qz = shear_flow(edges, tw.node_count, gz1, gz2, floor);
    const auto qw = shear_flow(edges, tw.node_count, gw1, gw2, floor);
    for (std::size_t e = 0; e < ne; ++e) {
        TqeRecord& t = parts[e];
        if (!edges[e].material) continue;
        slot(t, TW_QY) = qy[e];
        slot(t, TW_GY1) = gy1[e];
        slot(t, TW_GY2) = gy2[e];
        slot(t, TW_QZ) = qz[e];
        slot(t, TW_GZ1) = gz1[e];
        slot(t, TW_GZ2) = gz2[e];
        slot(t, TW_QW) = qw[e];
        slot(t, TW_INV_IW) = inv_iw;
        slot(t, TW_OMEGA1) = edges[e].omega1;
        slot(t, TW_OMEGA2) = edges[e].omega2;
        slot(t, TW_CELL_FLOW) = edges[e].cell_flow;
        t.stress_flag = edges[e].in_cell ? kCellWall : kOpenWall;
    }
}

void add_solid_stress_data(const std::vector<std::vector<Vec2>>& rings,
                           const std::vector<bool>& hole, bool rectangle,
                           const SectionValues& values, std::vector<TqeRecord>& parts) {
    const Axes axes(values);
    const Vec2 c{values.v[SV_YC], values.v[SV_ZC]};
    std::vector<std::vector<Vec2>> centred = rings;
    std::vector<double> sign(rings.size());
    std::vector<int> orientation(rings.size());
    double size = 0.0;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        for (Vec2& p : centred[r]) {
            p = p - c;
            size = std::max({size, std::abs(p.y), std::abs(p.z)});
        }
        const double area = polygon_moments(rings[r]).a;
        orientation[r] = area >= 0.0 ? 1 : -1;
        sign[r] = (area < 0.0) != hole[r] ? -1.0 : 1.0;
    }
    std::size_t k = 0;
    for (std::size_t r = 0; r < centred.size(); ++r) {
        const auto& ring = centred[r];
        for (std::size_t i = 0; i < ring.size() && k < parts.size(); ++i, ++k) {
            TqeRecord& t = parts[k];
            const Vec2 a = ring[i];
            const Vec2 b = ring[(i + 1) % ring.size()];
            const Vec2 points[3] = {a, 0.5 * (a + b), b};
            for (int j = 0; j < 3; ++j) {
                slot(t, SO_VY0 + j) = chord_shear(centred, sign, axes.e1, points[j], size);
                slot(t, SO_VZ0 + j) = chord_shear(centred, sign, axes.e2, points[j], size);
            }
            if (rectangle) slot(t, SO_ACROSS) = norm(ring[(i + 2) % ring.size()] - b);
            t.stress_flag = orientation[r];
        }
    }
}

namespace {

int point_factors(const SectionValues& values, const TqeRecord& part, int type, int edge,
                  double position, double out[K_COUNT]) {
    const int cls = type / 100;
    const bool edge_ok =
        (cls == 1 && edge >= -1 && edge <= 1) || (cls == 2 && edge == 0) || (cls == 3 && edge == 1);
    if (type < 100 || !edge_ok) return STRESS_NO_POINT;
    for (double x : values.v)
        if (!std::isfinite(x)) return fail(out, STRESS_BAD_INPUT);
    if (!finite_record(part) || !std::isfinite(position) || position < 0.0 || position > 1.0)
        return fail(out, STRESS_BAD_INPUT);
    const double area = values.v[SV_AREA];
    const double i1 = values.v[SV_I1];
    const double i2 = values.v[SV_I2];
    if (!(area > 0.0) || !(i1 > 0.0) || !(i2 > 0.0)) return fail(out, STRESS_BAD_INPUT);
    if (cls == 1 && part.kind != 0) return STRESS_NO_POINT;

    const Axes axes(values);
    const Vec2 a{part.y1, part.z1};
    const Vec2 b{part.y2, part.z2};
    const double len = norm(b - a);
    Vec2 p = a + position * (b - a);
    const double thick = part.t1 + (part.t2 - part.t1) * position;
    const Vec2 d = len > 0.0 ? (1.0 / len) * (b - a) : Vec2{1.0, 0.0};
    if (cls == 1) {
        if (!(thick > 0.0) || !(len > 0.0)) return fail(out, STRESS_BAD_INPUT);
        p = p + (edge * thick / 2.0) * left_normal(d);
    }
    const Vec2 pp = axes.principal(p);
    out[K_N] = 1.0 / area;
    out[K_MY] = pp.z / i1;
    out[K_MZ] = -pp.y / i2;
    if (cls == 3) return STRESS_OK;

    const double it = values.v[SV_IT_OPEN] + values.v[SV_IT_CELLS];
    if (cls == 1) {
        const double omega =
            slot(part, TW_OMEGA1) + (slot(part, TW_OMEGA2) - slot(part, TW_OMEGA1)) * position;
        const double iw = values.v[SV_IW];
        if (iw > 0.0) out[K_MW] = omega / iw;
        const auto flow = [&](double q0, double g1, double g2) {
            return q0 - load_integral(g1, g2, part.t1, part.t2, len, position);
        };
        out[K_VY] = flow(slot(part, TW_QY), slot(part, TW_GY1), slot(part, TW_GY2)) / thick;
        out[K_VZ] = flow(slot(part, TW_QZ), slot(part, TW_GZ1), slot(part, TW_GZ2)) / thick;
        const double inv_iw = slot(part, TW_INV_IW);
        out[K_MXS] = flow(slot(part, TW_QW), inv_iw * slot(part, TW_OMEGA1),
                          inv_iw * slot(part, TW_OMEGA2)) /
                     thick;
        if (it > 0.0) {
            const double across = part.stress_flag == kCellWall ? 0.5 : 1.0;
            out[K_MX] = (slot(part, TW_CELL_FLOW) / thick - edge * across * thick) / it;
        }
        return STRESS_OK;
    }

    // Solid outline: parabola through the samples at the start, middle and end.
    const double u = position;
    const auto parabola = [&](int first) {
        const double f0 = slot(part, first), f1 = slot(part, first + 1), f2 = slot(part, first + 2);
        return f0 * (1.0 - u) * (1.0 - 2.0 * u) + 4.0 * f1 * u * (1.0 - u) +
               f2 * u * (2.0 * u - 1.0);
    };
    out[K_VY] = parabola(SO_VY0) / i2;
    out[K_VZ] = parabola(SO_VZ0) / i1;
    if (it > 0.0) {
        const double turn = part.stress_flag < 0 ? -1.0 : 1.0;
        const double across = slot(part, SO_ACROSS);
        double per_twist = 0.0;
        if (across > 0.0 && len > 0.0) {
            per_twist = rectangle_edge_shear(len, across, (position - 0.5) * len);
        } else {
            const Vec2 s{values.v[SV_YS], values.v[SV_ZS]};
            per_twist = norm(p - s);
        }
        out[K_MX] = turn * per_twist / it;
    }
    return STRESS_OK;
}

}  // namespace

int TEQEXT_Stresses(SectionValues values, TqeRecord part, int type, int edge, double position,
                    int /*reserved1*/, int /*reserved2*/, double out[K_COUNT]) {
    if (!out) return STRESS_BAD_INPUT;
    std::fill(out, out + K_COUNT, 0.0);
    const int status = point_factors(values, part, type, edge, position, out);
    // Degenerate shapes (walls of almost no thickness) may still overflow.
    for (int i = 0; i < K_COUNT; ++i)
        if (!std::isfinite(out[i])) return fail(out, STRESS_BAD_INPUT);
    return status;
}

}  // namespace rumo
