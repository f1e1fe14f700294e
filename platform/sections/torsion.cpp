// The stress function phi satisfies laplace(phi) = -2 in the material, phi = 0 on every outer
// boundary and phi = k_i on the boundary of hole i, where k_i is fixed by the circulation around
// the hole (the flux of grad(phi) into the hole equals twice the hole's area). The constant is
// J = 2 int(phi) dA + 2 sum(k_i A_i).
//
// Grid rows and columns are cut against the polygons by scanlines. A link from an inner node to a
// boundary at a fraction theta of the grid step becomes the coefficient 1/theta (symmetric,
// second-order discretisation of the Dirichlet condition); a hole is one more unknown that is
// linked to the nodes next to it in the same way. The symmetric positive definite system is
// solved by conjugate gradients with a diagonal preconditioner.
//
// The warping function follows from the same solution: its gradient is (z + phi_z, -y - phi_y).
// It is summed along the grid links of a spanning tree that runs through the inside of the walls,
// and nodes near the boundary count with the part of their cell inside the material.
#include "platform/sections/torsion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <queue>

namespace rumo {
namespace {

struct Crossing {
    double at;
    int ring;
};

// Crossings of the line (coordinate `c` fixed along axis `axis`: 0 means z = c, scanning y)
// with every ring, sorted along the line.
std::vector<Crossing> scan(const std::vector<std::vector<Vec2>>& rings, int axis, double c) {
    std::vector<Crossing> out;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const auto& ring = rings[r];
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Vec2 a = ring[i];
            const Vec2 b = ring[(i + 1) % n];
            const double ca = axis == 0 ? a.z : a.y;
            const double cb = axis == 0 ? b.z : b.y;
            // Half-open rule: a vertex on the line counts once.
            if ((ca <= c && c < cb) || (cb <= c && c < ca)) {
                const double t = (c - ca) / (cb - ca);
                const double pa = axis == 0 ? a.y : a.z;
                const double pb = axis == 0 ? b.y : b.z;
                out.push_back({pa + t * (pb - pa), static_cast<int>(r)});
            }
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Crossing& x, const Crossing& y) { return x.at < y.at; });
    return out;
}

bool point_in_ring(const std::vector<Vec2>& ring, Vec2 p) {
    bool in = false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = ring[i];
        const Vec2 b = ring[j];
        if ((a.z > p.z) != (b.z > p.z) && p.y < (b.y - a.y) * (p.z - a.z) / (b.z - a.z) + a.y)
            in = !in;
    }
    return in;
}

double ring_area(const std::vector<Vec2>& ring) {
    return std::abs(polygon_moments(ring).a);
}

}  // namespace

double rectangle_torsion(double a, double b) {
    if (a < b) std::swap(a, b);
    if (b <= 0.0) return 0.0;
    const double pi = std::numbers::pi;
    double sum = 0.0;
    for (int n = 1; n < 200; n += 2) {
        const double term = std::tanh(n * pi * a / (2.0 * b)) / std::pow(n, 5);
        sum += term;
        if (term < 1e-16) break;
    }
    return a * b * b * b / 3.0 * (1.0 - 192.0 / std::pow(pi, 5) * (b / a) * sum);
}

double prandtl_torsion(const std::vector<std::vector<Vec2>>& rings, int target_nodes) {
    return solid_torsion(rings, target_nodes).torsion;
}

namespace {
std::atomic<int> g_solid_grid_nodes{20000};
}  // namespace

void set_solid_grid_nodes(int target_nodes) {
    g_solid_grid_nodes = std::max(target_nodes, 100);
}

int solid_grid_nodes() {
    return g_solid_grid_nodes;
}

SolidTorsion solid_torsion(const std::vector<std::vector<Vec2>>& rings, int target_nodes) {
    SolidTorsion result;
    if (rings.empty()) return result;
    // Holes: rings inside an odd number of other rings.
    const std::size_t nr = rings.size();
    std::vector<int> hole_of_ring(nr, -1);
    std::vector<double> hole_area;
    double material = 0.0;
    for (std::size_t r = 0; r < nr; ++r) {
        int depth = 0;
        for (std::size_t o = 0; o < nr; ++o)
            if (o != r && !rings[r].empty() && point_in_ring(rings[o], rings[r][0])) ++depth;
        const double area = ring_area(rings[r]);
        if (depth % 2 == 1) {
            hole_of_ring[r] = static_cast<int>(hole_area.size());
            hole_area.push_back(area);
            material -= area;
        } else {
            material += area;
        }
    }
    if (material <= 0.0) return result;

    double ymin = 1e300, ymax = -1e300, zmin = 1e300, zmax = -1e300;
    for (const auto& ring : rings)
        for (const Vec2 p : ring) {
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
            zmin = std::min(zmin, p.z);
            zmax = std::max(zmax, p.z);
        }
    // The grid also covers the empty parts of the bounding box: keep it within a fixed budget.
    constexpr double kMaxGridPoints = 2.0e6;
    const double h_wanted = std::sqrt(material / std::max(target_nodes, 100));
    const double h = std::max(h_wanted, std::sqrt((ymax - ymin + 3.0 * h_wanted) *
                                                  (zmax - zmin + 3.0 * h_wanted) / kMaxGridPoints));
    if (!std::isfinite(h) || h <= 0.0) return result;
    // Irrational offsets keep grid nodes off straight edges and vertices.
    const double y0 = ymin - h + 0.3183098861837907 * h;
    const double z0 = zmin - h + 0.2718281828459045 * h;
    // The budget holds for sensible outlines; a sliver whose length dwarfs its width by hundreds of
    // orders (a damaged section object) gets no grid rather than grid indexes that do not fit.
    const double ny_wanted = (ymax - y0) / h + 2.0, nz_wanted = (zmax - z0) / h + 2.0;
    if (!(ny_wanted >= 1.0 && nz_wanted >= 1.0 && ny_wanted * nz_wanted <= 2.0 * kMaxGridPoints))
        return result;
    const int ny = static_cast<int>(ny_wanted);
    const int nz = static_cast<int>(nz_wanted);
    const auto gy = [&](int i) { return y0 + i * h; };
    const auto gz = [&](int j) { return z0 + j * h; };

    // Inside flags and cut fractions from row scans (east, west) and column scans (north, south).
    constexpr double kNone = -1.0;
    const std::size_t cells = static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
    std::vector<int> index(cells, -1);
    std::vector<double> cut(cells * 4,
                            kNone);  // theta per direction: 0 east, 1 west, 2 north, 3 south
    std::vector<int> cut_ring(cells * 4, -1);
    std::vector<std::pair<int, int>> node_at;  // grid position of each unknown
    const auto at = [&](int i, int j) { return static_cast<std::size_t>(j) * ny + i; };
    int unknowns = 0;
    for (int j = 0; j < nz; ++j) {
        const auto xs = scan(rings, 0, gz(j));
        std::size_t k = 0;
        for (int i = 0; i < ny; ++i) {
            const double y = gy(i);
            while (k < xs.size() && xs[k].at <= y) ++k;
            if (k % 2 == 0) continue;  // an even number of crossings to the left: outside
            const std::size_t c = at(i, j);
            index[c] = unknowns++;
            node_at.push_back({i, j});
            if (k < xs.size() && xs[k].at < y + h) {
                cut[c * 4 + 0] = (xs[k].at - y) / h;
                cut_ring[c * 4 + 0] = xs[k].ring;
            }
            if (xs[k - 1].at > y - h) {
                cut[c * 4 + 1] = (y - xs[k - 1].at) / h;
                cut_ring[c * 4 + 1] = xs[k - 1].ring;
            }
        }
    }
    for (int i = 0; i < ny; ++i) {
        const auto xs = scan(rings, 1, gy(i));
        std::size_t k = 0;
        for (int j = 0; j < nz; ++j) {
            const double z = gz(j);
            while (k < xs.size() && xs[k].at <= z) ++k;
            const std::size_t c = at(i, j);
            if (index[c] < 0 || k % 2 == 0) continue;
            if (k < xs.size() && xs[k].at < z + h) {
                cut[c * 4 + 2] = (xs[k].at - z) / h;
                cut_ring[c * 4 + 2] = xs[k].ring;
            }
            if (xs[k - 1].at > z - h) {
                cut[c * 4 + 3] = (z - xs[k - 1].at) / h;
                cut_ring[c * 4 + 3] = xs[k - 1].ring;
            }
        }
    }
    if (unknowns == 0) return result;

    // Assemble rows: for each node its diagonal, up to four node neighbours and hole links.
    const int nh = static_cast<int>(hole_area.size());
    const int n = unknowns + nh;
    std::vector<double> diag(static_cast<std::size_t>(n), 0.0);
    std::vector<int> nb(static_cast<std::size_t>(unknowns) * 4, -1);
    struct HoleLink {
        int node;
        int hole;
        double coef;
    };
    std::vector<HoleLink> hole_links;
    std::vector<double> rhs(static_cast<std::size_t>(n), 0.0);
    const int di[4] = {1, -1, 0, 0};
    const int dj[4] = {0, 0, 1, -1};
    for (int j = 0; j < nz; ++j) {
        for (int i = 0; i < ny; ++i) {
            const std::size_t c = at(i, j);
            const int p = index[c];
            if (p < 0) continue;
            rhs[static_cast<std::size_t>(p)] = 2.0 * h * h;
            for (int d = 0; d < 4; ++d) {
                const double theta = cut[c * 4 + static_cast<std::size_t>(d)];
                const int qi = i + di[d];
                const int qj = j + dj[d];
                int q = -1;
                if (theta == kNone && qi >= 0 && qi < ny && qj >= 0 && qj < nz)
                    q = index[at(qi, qj)];
                if (theta == kNone && q >= 0) {
                    diag[static_cast<std::size_t>(p)] += 1.0;
                    nb[static_cast<std::size_t>(p) * 4 + static_cast<std::size_t>(d)] = q;
                    continue;
                }
                const double coef = 1.0 / std::max(theta == kNone ? 1.0 : theta, 1e-3);
                diag[static_cast<std::size_t>(p)] += coef;
                const int ring = cut_ring[c * 4 + static_cast<std::size_t>(d)];
                const int hole = ring >= 0 ? hole_of_ring[static_cast<std::size_t>(ring)] : -1;
                if (hole >= 0) {
                    hole_links.push_back({p, hole, coef});
                    diag[static_cast<std::size_t>(unknowns + hole)] += coef;
                }
            }
        }
    }
    for (int k = 0; k < nh; ++k) {
        const auto sk = static_cast<std::size_t>(unknowns + k);
        if (diag[sk] > 0.0) {
            rhs[sk] = 2.0 * hole_area[static_cast<std::size_t>(k)];
        } else {
            // A hole finer than the grid touches no node: it carries no flow.
            diag[sk] = 1.0;
            hole_area[static_cast<std::size_t>(k)] = 0.0;
        }
    }

    const auto multiply = [&](const std::vector<double>& x, std::vector<double>& y) {
        for (int p = 0; p < unknowns; ++p) {
            const auto sp = static_cast<std::size_t>(p);
            double s = diag[sp] * x[sp];
            for (int d = 0; d < 4; ++d) {
                const int q = nb[sp * 4 + static_cast<std::size_t>(d)];
                if (q >= 0) s -= x[static_cast<std::size_t>(q)];
            }
            y[sp] = s;
        }
        for (int k = 0; k < nh; ++k) {
            const auto sk = static_cast<std::size_t>(unknowns + k);
            y[sk] = diag[sk] * x[sk];
        }
        for (const auto& l : hole_links) {
            const auto sp = static_cast<std::size_t>(l.node);
            const auto sk = static_cast<std::size_t>(unknowns + l.hole);
            y[sp] -= l.coef * x[sk];
            y[sk] -= l.coef * x[sp];
        }
    };

    // Preconditioned conjugate gradients.
    const auto sn = static_cast<std::size_t>(n);
    std::vector<double> x(sn, 0.0), r = rhs, zv(sn), pvec(sn), qv(sn);
    for (std::size_t k = 0; k < sn; ++k) zv[k] = r[k] / diag[k];
    pvec = zv;
    double rz = 0.0, r0 = 0.0;
    for (std::size_t k = 0; k < sn; ++k) {
        rz += r[k] * zv[k];
        r0 += r[k] * r[k];
    }
    const int max_iter = 20 * (ny + nz) + 1000;
    for (int it = 0; it < max_iter; ++it) {
        multiply(pvec, qv);
        double pq = 0.0;
        for (std::size_t k = 0; k < sn; ++k) pq += pvec[k] * qv[k];
        if (pq <= 0.0) break;
        const double alpha = rz / pq;
        double rr = 0.0;
        for (std::size_t k = 0; k < sn; ++k) {
            x[k] += alpha * pvec[k];
            r[k] -= alpha * qv[k];
            rr += r[k] * r[k];
        }
        if (rr <= 1e-20 * r0) break;
        double rz_new = 0.0;
        for (std::size_t k = 0; k < sn; ++k) {
            zv[k] = r[k] / diag[k];
            rz_new += r[k] * zv[k];
        }
        const double beta = rz_new / rz;
        rz = rz_new;
        for (std::size_t k = 0; k < sn; ++k) pvec[k] = zv[k] + beta * pvec[k];
    }

    // Each node stands for the part of its grid cell inside the material: half a step each way,
    // less where the boundary is nearer.
    std::vector<double> weight(static_cast<std::size_t>(unknowns));
    for (int p = 0; p < unknowns; ++p) {
        const auto sp = static_cast<std::size_t>(p);
        const std::size_t c = at(node_at[sp].first, node_at[sp].second);
        double ext[4];
        for (int k = 0; k < 4; ++k) {
            const double theta = cut[c * 4 + static_cast<std::size_t>(k)];
            ext[k] = theta == kNone ? 0.5 : std::min(theta, 0.5);
        }
        weight[sp] = (ext[0] + ext[1]) * (ext[2] + ext[3]);
    }
    double integral = 0.0;
    for (int p = 0; p < unknowns; ++p)
        integral += weight[static_cast<std::size_t>(p)] * x[static_cast<std::size_t>(p)];
    double j = 2.0 * integral * h * h;
    for (int k = 0; k < nh; ++k)
        j += 2.0 * x[static_cast<std::size_t>(unknowns + k)] *
             hole_area[static_cast<std::size_t>(k)];
    result.torsion = j;

    // Warping function psi from the stress function: psi_y = z + phi_z, psi_z = -y - phi_y
    // (twist about the origin), integrated along the grid links from one node of each body.
    const auto su = static_cast<std::size_t>(unknowns);
    std::vector<double> phi_y(su), phi_z(su);
    for (int p = 0; p < unknowns; ++p) {
        const auto sp = static_cast<std::size_t>(p);
        const std::size_t c = at(node_at[sp].first, node_at[sp].second);
        double f[4], d[4];
        for (int k = 0; k < 4; ++k) {
            const int q = nb[sp * 4 + static_cast<std::size_t>(k)];
            if (q >= 0) {
                f[k] = x[static_cast<std::size_t>(q)];
                d[k] = h;
                continue;
            }
            const double theta = cut[c * 4 + static_cast<std::size_t>(k)];
            const int ring = cut_ring[c * 4 + static_cast<std::size_t>(k)];
            const int hole = ring >= 0 ? hole_of_ring[static_cast<std::size_t>(ring)] : -1;
            f[k] = hole >= 0 ? x[su + static_cast<std::size_t>(hole)] : 0.0;
            d[k] = std::max(theta == kNone ? 1.0 : theta, 1e-3) * h;
        }
        // Three points where the boundary is not too near; next to it the node's own value, which
        // is small and carries the discretisation error, would be divided by a tiny distance.
        const auto derivative = [&](int plus, int minus) {
            const double a = d[plus], b = d[minus];
            if (std::min(a, b) < 0.25 * h) return (f[plus] - f[minus]) / (a + b);
            return (b * b * f[plus] - a * a * f[minus] + (a * a - b * b) * x[sp]) /
                   (a * b * (a + b));
        };
        phi_y[sp] = derivative(0, 1);
        phi_z[sp] = derivative(2, 3);
    }
    // The walk follows the ridge of the stress function first (a spanning tree grown from the
    // highest node, always by the link to the highest node not yet reached), so that values are
    // carried through the inside of each wall, where the derivatives are most accurate.
    std::vector<double> psi(su, 0.0);
    std::vector<int> body(su, -1);
    int bodies = 0;
    std::vector<int> by_height(su);
    for (std::size_t k = 0; k < su; ++k) by_height[k] = static_cast<int>(k);
    std::sort(by_height.begin(), by_height.end(), [&](int a, int b) {
        return x[static_cast<std::size_t>(a)] > x[static_cast<std::size_t>(b)];
    });
    struct Link {
        double height;
        int from;
        int dir;
        bool operator<(const Link& o) const { return height < o.height; }
    };
    for (int root : by_height) {
        if (body[static_cast<std::size_t>(root)] >= 0) continue;
        body[static_cast<std::size_t>(root)] = bodies;
        std::priority_queue<Link> links;
        const auto offer = [&](int p) {
            const auto sp = static_cast<std::size_t>(p);
            for (int k = 0; k < 4; ++k) {
                const int q = nb[sp * 4 + static_cast<std::size_t>(k)];
                if (q >= 0 && body[static_cast<std::size_t>(q)] < 0)
                    links.push({x[static_cast<std::size_t>(q)], p, k});
            }
        };
        offer(root);
        while (!links.empty()) {
            const Link l = links.top();
            links.pop();
            const auto sp = static_cast<std::size_t>(l.from);
            const int q = nb[sp * 4 + static_cast<std::size_t>(l.dir)];
            const auto sq = static_cast<std::size_t>(q);
            if (body[sq] >= 0) continue;
            const double y = gy(node_at[sp].first);
            const double z = gz(node_at[sp].second);
            double step = 0.0;
            if (l.dir < 2)
                step = h * (z + (phi_z[sp] + phi_z[sq]) / 2.0) * (l.dir == 0 ? 1.0 : -1.0);
            else
                step = h * (-y - (phi_y[sp] + phi_y[sq]) / 2.0) * (l.dir == 2 ? 1.0 : -1.0);
            psi[sq] = psi[sp] + step;
            body[sq] = bodies;
            offer(q);
        }
        ++bodies;
    }
    // The shear centre M and each body's constant minimise int (psi + yM z - zM y + c)^2 dA.
    double yc = 0.0, zc = 0.0;
    double total = 0.0;
    for (int p = 0; p < unknowns; ++p) {
        const auto sp = static_cast<std::size_t>(p);
        yc += weight[sp] * gy(node_at[sp].first);
        zc += weight[sp] * gz(node_at[sp].second);
        total += weight[sp];
    }
    yc /= total;
    zc /= total;
    const std::size_t nbasis = 2 + static_cast<std::size_t>(bodies);
    std::vector<std::vector<double>> gram(nbasis, std::vector<double>(nbasis, 0.0));
    std::vector<double> right(nbasis, 0.0);
    double psi_sq = 0.0;
    for (int p = 0; p < unknowns; ++p) {
        const auto sp = static_cast<std::size_t>(p);
        const double basis[3] = {gz(node_at[sp].second) - zc, -(gy(node_at[sp].first) - yc), 1.0};
        const std::size_t idx[3] = {0, 1, 2 + static_cast<std::size_t>(body[sp])};
        const double w = weight[sp];
        for (int a = 0; a < 3; ++a) {
            right[idx[a]] -= w * psi[sp] * basis[a];
            for (int b = 0; b < 3; ++b) gram[idx[a]][idx[b]] += w * basis[a] * basis[b];
        }
        psi_sq += w * psi[sp] * psi[sp];
    }
    std::vector<double> coef = right;
    if (solve_dense(gram, coef)) {
        double dot = 0.0;
        for (std::size_t k = 0; k < nbasis; ++k) dot += coef[k] * right[k];
        result.has_shear_centre = true;
        result.shear_centre = {coef[0], coef[1]};
        result.warping = std::max((psi_sq - dot) * h * h, 0.0);
    }
    return result;
}

}  // namespace rumo
