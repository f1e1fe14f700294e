// Thin-walled section analysis; see thin_walled.h for the model.
//
// Open torsion per wall is (1/3) int t^3 ds over the length between the faces it butts against,
// less 0.105 t^4 at each free end (the end correction of the rectangle), plus at each T joint
// the junction term alpha D^4 of Roark's formulas for I and T beams (D the diameter of the circle
// inscribed in the joint, fillet radius included).
//
// A closed cell takes Bredt's formula along its mid-line, which at a rounded corner between two
// walls follows the arc of the mean of the inner and outer radius (as EN 10210-2 does for hollow
// sections): the enclosed area and the length of the path shrink accordingly. A wall that lies on
// a cell adds three quarters of its open-wall torsion, the share that makes a ring of any
// thickness exact (J = pi (D^4 - d^4) / 32 = Bredt + 3/4 of pi D_m t^3 / 3).
#include "platform/sections/thin_walled.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <queue>

namespace rumo {
namespace {

enum EndType { END_FREE, END_MITRE, END_TEE, END_FLAT };

struct Wall {
    Vec2 a, b;
    Vec2 d, n;  // unit direction and its left normal
    double len = 0.0;
    double t1 = 0.0, t2 = 0.0;
    bool material = false;  // a wall with thickness
    double thick(int end) const { return end == 0 ? t1 : t2; }
    Vec2 point(int end) const { return end == 0 ? a : b; }
    double thick_at(double s) const { return len > 0.0 ? t1 + (t2 - t1) * s / len : t1; }
};

struct End {
    EndType type = END_FREE;
    int other = -1;      // mitre partner or the wall butted against
    int other_end = -1;  // the partner's end at the joint
    double through_t = 0.0;
    Vec2 through_d;
    Vec2 left, right;   // face corners, in the wall's own left/right
    double trim = 0.0;  // mid-line length inside the wall butted against
};

double radius(const WLine& l, int end, bool left) {
    if (left) return end == 0 ? l.r_left1 : l.r_left2;
    return end == 0 ? l.r_right1 : l.r_right2;
}

// int t^3 ds over [s0, s1] of a wall whose thickness runs linearly.
double cube_integral(const Wall& w, double s0, double s1) {
    if (s1 <= s0) return 0.0;
    const double ta = w.thick_at(s0);
    const double tb = w.thick_at(s1);
    const double l = s1 - s0;
    if (std::abs(tb - ta) < 1e-12) return l * ta * ta * ta;
    return l * (tb * tb * tb * tb - ta * ta * ta * ta) / (4.0 * (tb - ta));
}

// int ds / t over [0, s] of a wall.
double flexibility(const Wall& w, double s0, double s1) {
    const double ta = w.thick_at(s0);
    const double tb = w.thick_at(s1);
    if (ta <= 0.0 || tb <= 0.0) return 0.0;
    if (std::abs(tb - ta) < 1e-9 * ta) return (s1 - s0) / ta;
    return (s1 - s0) * std::log(tb / ta) / (tb - ta);
}

struct Edge {
    int n1 = 0, n2 = 0;
    int wall = 0;
    double s1 = 0.0, s2 = 0.0;  // positions along the wall
    bool material = false;
};

}  // namespace

bool analyse_thin_walled(const std::vector<WLine>& lines, ThinWalledResult& out) {
    out = ThinWalledResult{};
    const std::size_t nl = lines.size();
    std::vector<Wall> walls(nl);
    double size = 0.0;
    bool any_material = false;
    for (std::size_t i = 0; i < nl; ++i) {
        const WLine& l = lines[i];
        Wall& w = walls[i];
        w.a = {l.y1, l.z1};
        w.b = {l.y2, l.z2};
        w.len = norm(w.b - w.a);
        w.t1 = std::max(l.t1, 0.0);
        w.t2 = std::max(l.t2, 0.0);
        w.material = l.kind == 0 && w.len > 0.0 && (w.t1 > 0.0 || w.t2 > 0.0);
        w.d = w.len > 0.0 ? (1.0 / w.len) * (w.b - w.a) : Vec2{1.0, 0.0};
        w.n = left_normal(w.d);
        size = std::max({size, std::abs(l.y1), std::abs(l.z1), std::abs(l.y2), std::abs(l.z2)});
        any_material = any_material || w.material;
    }
    if (!any_material) return false;
    const double tol = 1e-6 * (1.0 + size);

    // Distinct end points.
    std::vector<Vec2> nodes;
    const auto node_of = [&](Vec2 p) {
        for (std::size_t k = 0; k < nodes.size(); ++k)
            if (norm(nodes[k] - p) <= tol) return static_cast<int>(k);
        nodes.push_back(p);
        return static_cast<int>(nodes.size() - 1);
    };
    std::vector<std::array<int, 2>> end_node(nl);
    for (std::size_t i = 0; i < nl; ++i) end_node[i] = {node_of(walls[i].a), node_of(walls[i].b)};

    // Where a point lies inside another wall's mid-line: that wall and the position along it.
    const auto on_interior = [&](Vec2 p, std::size_t self, bool walls_only, double& s_out) -> int {
        for (std::size_t k = 0; k < nl; ++k) {
            if (k == self || walls[k].len <= 0.0) continue;
            if (walls_only && !walls[k].material) continue;
            const double s = dot(p - walls[k].a, walls[k].d);
            if (s <= tol || s >= walls[k].len - tol) continue;
            if (std::abs(cross(walls[k].d, p - walls[k].a)) <= tol) {
                s_out = s;
                return static_cast<int>(k);
            }
        }
        return -1;
    };

    // Ends of the material walls: how each one is joined.
    std::vector<std::array<End, 2>> ends(nl);
    for (std::size_t i = 0; i < nl; ++i) {
        const Wall& w = walls[i];
        if (!w.material) continue;
        for (int e = 0; e < 2; ++e) {
            End& end = ends[i][static_cast<std::size_t>(e)];
            const Vec2 p = w.point(e);
            const double t = w.thick(e);
            const Vec2 d_in = e == 1 ? w.d : -1.0 * w.d;  // towards the joint
            end.left = p + (t / 2.0) * w.n;
            end.right = p - (t / 2.0) * w.n;
            std::vector<std::pair<int, int>> shared;
            for (std::size_t k = 0; k < nl; ++k) {
                if (k == i || !walls[k].material) continue;
                for (int f = 0; f < 2; ++f)
                    if (end_node[k][static_cast<std::size_t>(f)] ==
                        end_node[i][static_cast<std::size_t>(e)])
                        shared.push_back({static_cast<int>(k), f});
            }
            const auto out_dir = [&](int k, int f) {
                return f == 0 ? walls[k].d : -1.0 * walls[k].d;
            };
            int through = -1;
            double through_t = 0.0;
            Vec2 through_d;
            if (shared.size() == 1) {
                const auto [k, f] = shared[0];
                const Vec2 d_out = out_dir(k, f);
                if (dot(d_in, d_out) < -0.999) continue;  // folds back on itself: treat as free
                end.type = END_MITRE;
                end.other = k;
                end.other_end = f;
                const Vec2 n_in = left_normal(d_in);
                const Vec2 n_out = left_normal(d_out);
                const double to = walls[k].thick(f);
                Vec2 cl, cr;
                if (std::abs(cross(d_in, d_out)) < 1e-6 ||
                    !intersect_lines(p + (t / 2.0) * n_in, d_in, p + (to / 2.0) * n_out, d_out,
                                     cl) ||
                    !intersect_lines(p - (t / 2.0) * n_in, d_in, p - (to / 2.0) * n_out, d_out,
                                     cr) ||
                    norm(cl - p) > 5.0 * std::max(t, to) || norm(cr - p) > 5.0 * std::max(t, to)) {
                    cl = p + (t / 2.0) * n_in;
                    cr = p - (t / 2.0) * n_in;
                }
                // The path's left is the wall's left when the wall runs into the joint.
                end.left = e == 1 ? cl : cr;
                end.right = e == 1 ? cr : cl;
                continue;
            }
            if (shared.size() >= 2) {
                bool continued = false;
                for (const auto& [k, f] : shared)
                    if (dot(d_in, out_dir(k, f)) > 0.999) continued = true;
                if (continued) {
                    end.type = END_FLAT;
                    continue;
                }
                for (std::size_t x = 0; x < shared.size() && through < 0; ++x)
                    for (std::size_t y = x + 1; y < shared.size(); ++y)
                        if (dot(out_dir(shared[x].first, shared[x].second),
                                out_dir(shared[y].first, shared[y].second)) < -0.999) {
                            through = shared[x].first;
                            through_t = std::max(walls[shared[x].first].thick(shared[x].second),
                                                 walls[shared[y].first].thick(shared[y].second));
                            through_d = walls[shared[x].first].d;
                            break;
                        }
                if (through < 0) {
                    end.type = END_FLAT;
                    continue;
                }
            } else {
                double s = 0.0;
                through = on_interior(p, i, true, s);
                if (through < 0) continue;  // free end
                through_t = walls[static_cast<std::size_t>(through)].thick_at(s);
                through_d = walls[static_cast<std::size_t>(through)].d;
            }
            // Butts against a wall: cut at its near face.
            if (std::abs(cross(w.d, through_d)) < 0.05) {
                end.type = END_FLAT;
                continue;
            }
            const Vec2 far = w.point(1 - e);
            const Vec2 nt = left_normal(through_d);
            const double side = cross(through_d, far - p) > 0.0 ? 1.0 : -1.0;
            const Vec2 face = p + (side * through_t / 2.0) * nt;
            Vec2 cl, cr, cm;
            if (!intersect_lines(p + (t / 2.0) * w.n, w.d, face, through_d, cl) ||
                !intersect_lines(p - (t / 2.0) * w.n, w.d, face, through_d, cr) ||
                !intersect_lines(p, w.d, face, through_d, cm)) {
                end.type = END_FLAT;
                continue;
            }
            end.type = END_TEE;
            end.other = through;
            end.through_t = through_t;
            end.through_d = through_d;
            end.left = cl;
            end.right = cr;
            end.trim = std::min(norm(cm - p), w.len / 2.0);
        }
    }

    // The real shape: wall quadrilaterals, fillets added and corners rounded off.
    struct Piece {
        std::vector<Vec2> poly;
        double sign;
    };
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < nl; ++i) {
        const Wall& w = walls[i];
        if (!w.material) continue;
        std::vector<Vec2> quad = {ends[i][0].right, ends[i][1].right, ends[i][1].left,
                                  ends[i][0].left};
        if (polygon_moments(quad).a < 0.0) std::reverse(quad.begin(), quad.end());
        pieces.push_back({quad, 1.0});
        out.contours.push_back(quad);
    }
    for (std::size_t i = 0; i < nl; ++i) {
        const Wall& w = walls[i];
        if (!w.material) continue;
        for (int e = 0; e < 2; ++e) {
            const End& end = ends[i][static_cast<std::size_t>(e)];
            const Vec2 d_in = e == 1 ? w.d : -1.0 * w.d;
            if (end.type == END_TEE) {
                for (bool left : {true, false}) {
                    const double r = radius(lines[i], e, left);
                    const Vec2 ns = left ? w.n : -1.0 * w.n;
                    const Vec2 v =
                        dot(end.through_d, ns) > 0.0 ? end.through_d : -1.0 * end.through_d;
                    auto poly = fillet_polygon(left ? end.left : end.right, -1.0 * d_in, v, r);
                    if (!poly.empty()) pieces.push_back({poly, 1.0});
                }
            } else if (end.type == END_MITRE && static_cast<int>(i) < end.other) {
                const std::size_t k = static_cast<std::size_t>(end.other);
                const int f = end.other_end;
                const Vec2 d_out = f == 0 ? walls[k].d : -1.0 * walls[k].d;
                const double turn = cross(d_in, d_out);
                if (std::abs(turn) < 1e-6) continue;
                // Radii on the path's left and right, as either wall gives them.
                const double r_pl =
                    std::max(radius(lines[i], e, e == 1), radius(lines[k], f, f == 0));
                const double r_pr =
                    std::max(radius(lines[i], e, e != 1), radius(lines[k], f, f != 0));
                const Vec2 c_pl = e == 1 ? end.left : end.right;
                const Vec2 c_pr = e == 1 ? end.right : end.left;
                // The inner corner of the turn gets a fillet, the outer one is rounded off.
                const double s_pl = turn > 0.0 ? 1.0 : -1.0;
                auto pl = fillet_polygon(c_pl, -1.0 * d_in, d_out, r_pl);
                if (!pl.empty()) pieces.push_back({pl, s_pl});
                auto pr = fillet_polygon(c_pr, -1.0 * d_in, d_out, r_pr);
                if (!pr.empty()) pieces.push_back({pr, -s_pl});
            }
        }
    }
    out.ymin = out.zmin = 1e300;
    out.ymax = out.zmax = -1e300;
    for (const auto& piece : pieces) {
        out.moments.add(polygon_moments(piece.poly), piece.sign);
        if (piece.sign < 0.0) continue;
        for (const Vec2 p : piece.poly) {
            out.ymin = std::min(out.ymin, p.y);
            out.ymax = std::max(out.ymax, p.y);
            out.zmin = std::min(out.zmin, p.z);
            out.zmax = std::max(out.zmax, p.z);
        }
    }

    // Open torsion.
    std::vector<double> wall_open(nl, 0.0);
    for (std::size_t i = 0; i < nl; ++i) {
        const Wall& w = walls[i];
        if (!w.material) continue;
        const double s0 = ends[i][0].type == END_TEE ? ends[i][0].trim : 0.0;
        const double s1 = w.len - (ends[i][1].type == END_TEE ? ends[i][1].trim : 0.0);
        wall_open[i] = cube_integral(w, s0, s1) / 3.0;
        out.it_open += wall_open[i];
        for (int e = 0; e < 2; ++e) {
            const End& end = ends[i][static_cast<std::size_t>(e)];
            const double t = w.thick(e);
            if (end.type == END_FREE) out.it_open -= 0.105 * t * t * t * t;
            if (end.type == END_TEE) {
                const double b = end.through_t;
                const double r = std::max(radius(lines[i], e, true), radius(lines[i], e, false));
                const double thin = std::min(b, t);
                const double thick = std::max(b, t);
                const double alpha = thin / thick * (0.15 + 0.10 * r / b);
                const double dd = ((b + r) * (b + r) + t * (r + t / 4.0)) / (2.0 * r + b);
                out.it_open += alpha * dd * dd * dd * dd;
            }
        }
    }

    // Rounded corners where two walls meet in a mitre: the mid-line arc's radius, the angle the
    // path turns by and the wall thickness there.
    struct Rounding {
        double r = 0.0, turn = 0.0, t = 0.0;
    };
    std::vector<Rounding> rounding(nodes.size());
    for (std::size_t i = 0; i < nl; ++i) {
        if (!walls[i].material) continue;
        for (int e = 0; e < 2; ++e) {
            const End& end = ends[i][static_cast<std::size_t>(e)];
            if (end.type != END_MITRE) continue;
            const std::size_t k = static_cast<std::size_t>(end.other);
            const int f = end.other_end;
            const Vec2 d_in = e == 1 ? walls[i].d : -1.0 * walls[i].d;
            const Vec2 d_out = f == 0 ? walls[k].d : -1.0 * walls[k].d;
            const double turn = std::acos(std::clamp(dot(d_in, d_out), -1.0, 1.0));
            const double r_pl = std::max(radius(lines[i], e, e == 1), radius(lines[k], f, f == 0));
            const double r_pr = std::max(radius(lines[i], e, e != 1), radius(lines[k], f, f != 0));
            const double r = (r_pl + r_pr) / 2.0;
            // The arc must fit on both walls.
            const double tangent = r * std::tan(turn / 2.0);
            if (r <= 0.0 || turn < 1e-6 || tangent > std::min(walls[i].len, walls[k].len) / 2.0)
                continue;
            rounding[static_cast<std::size_t>(end_node[i][static_cast<std::size_t>(e)])] = {
                r, turn, (walls[i].thick(e) + walls[k].thick(f)) / 2.0};
        }
    }

    // Mid-line graph: every line split where another line's end lies on it.
    std::vector<std::vector<std::pair<double, int>>> stops(nl);
    for (std::size_t i = 0; i < nl; ++i) {
        if (walls[i].len <= 0.0) continue;
        stops[i].push_back({0.0, end_node[i][0]});
        stops[i].push_back({walls[i].len, end_node[i][1]});
    }
    for (std::size_t i = 0; i < nl; ++i) {
        if (walls[i].len <= 0.0) continue;
        for (int e = 0; e < 2; ++e) {
            double s = 0.0;
            const int k = on_interior(walls[i].point(e), i, false, s);
            if (k >= 0)
                stops[static_cast<std::size_t>(k)].push_back(
                    {s, end_node[i][static_cast<std::size_t>(e)]});
        }
    }
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < nl; ++i) {
        auto& st = stops[i];
        std::sort(st.begin(), st.end());
        for (std::size_t k = 0; k + 1 < st.size(); ++k) {
            if (st[k].second == st[k + 1].second) continue;
            edges.push_back({st[k].second, st[k + 1].second, static_cast<int>(i), st[k].first,
                             st[k + 1].first, walls[i].material});
        }
    }
    const std::size_t nn = nodes.size();
    std::vector<std::vector<int>> adjacent(nn);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        adjacent[static_cast<std::size_t>(edges[e].n1)].push_back(static_cast<int>(e));
        adjacent[static_cast<std::size_t>(edges[e].n2)].push_back(static_cast<int>(e));
    }
    const auto edge_flex = [&](const Edge& ed) {
        return flexibility(walls[static_cast<std::size_t>(ed.wall)], ed.s1, ed.s2);
    };

    // Closed cells: fundamental cycles of a spanning forest over the walls with thickness.
    std::vector<int> parent_edge(nn, -1), depth(nn, -1);
    std::vector<bool> tree_edge(edges.size(), false);
    for (std::size_t root = 0; root < nn; ++root) {
        if (depth[root] >= 0) continue;
        depth[root] = 0;
        std::queue<int> todo;
        todo.push(static_cast<int>(root));
        while (!todo.empty()) {
            const int x = todo.front();
            todo.pop();
            for (int e : adjacent[static_cast<std::size_t>(x)]) {
                const Edge& ed = edges[static_cast<std::size_t>(e)];
                if (!ed.material) continue;
                const int y = ed.n1 == x ? ed.n2 : ed.n1;
                if (depth[static_cast<std::size_t>(y)] >= 0) continue;
                depth[static_cast<std::size_t>(y)] = depth[static_cast<std::size_t>(x)] + 1;
                parent_edge[static_cast<std::size_t>(y)] = e;
                tree_edge[static_cast<std::size_t>(e)] = true;
                todo.push(y);
            }
        }
    }
    struct Cycle {
        std::vector<std::pair<int, double>> edges;  // edge and direction (+1 along n1 -> n2)
        double area = 0.0;
    };
    std::vector<Cycle> cycles;
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (!edges[e].material || tree_edge[e]) continue;
        Cycle c;
        // n1 -> n2 along the edge, then from n2 back to n1 through the tree.
        std::vector<int> path_a, path_b;  // nodes from n2 (resp. n1) up to the common ancestor
        int a = edges[e].n2, b = edges[e].n1;
        std::vector<std::pair<int, double>> up_a, up_b;
        const auto step_up = [&](int& x, std::vector<std::pair<int, double>>& ups) {
            const int pe = parent_edge[static_cast<std::size_t>(x)];
            const Edge& ed = edges[static_cast<std::size_t>(pe)];
            const int y = ed.n1 == x ? ed.n2 : ed.n1;
            ups.push_back({pe, ed.n1 == x ? 1.0 : -1.0});
            x = y;
        };
        while (depth[static_cast<std::size_t>(a)] > depth[static_cast<std::size_t>(b)])
            step_up(a, up_a);
        while (depth[static_cast<std::size_t>(b)] > depth[static_cast<std::size_t>(a)])
            step_up(b, up_b);
        while (a != b) {
            step_up(a, up_a);
            step_up(b, up_b);
        }
        c.edges.push_back({static_cast<int>(e), 1.0});
        for (const auto& u : up_a) c.edges.push_back(u);
        for (auto it = up_b.rbegin(); it != up_b.rend(); ++it)
            c.edges.push_back({it->first, -it->second});
        std::vector<Vec2> poly;
        for (const auto& [ed, dir] : c.edges) {
            const Edge& x = edges[static_cast<std::size_t>(ed)];
            poly.push_back(nodes[static_cast<std::size_t>(dir > 0.0 ? x.n1 : x.n2)]);
        }
        c.area = polygon_moments(poly).a;
        cycles.push_back(std::move(c));
    }
    // A cell's rounded corners: less enclosed area and a shorter path (the arc instead of the two
    // tangents), and its walls' open torsion down to the share that belongs to the ring.
    std::vector<double> corner_flex(cycles.size(), 0.0);
    std::vector<bool> on_cell(nl, false);
    for (std::size_t c = 0; c < cycles.size(); ++c) {
        double cut = 0.0;
        for (const auto& [ed, dir] : cycles[c].edges) {
            const Edge& x = edges[static_cast<std::size_t>(ed)];
            on_cell[static_cast<std::size_t>(x.wall)] = true;
            const Rounding& rd = rounding[static_cast<std::size_t>(dir > 0.0 ? x.n1 : x.n2)];
            if (rd.r <= 0.0 ||
                adjacent[static_cast<std::size_t>(dir > 0.0 ? x.n1 : x.n2)].size() != 2)
                continue;
            const double half = std::tan(rd.turn / 2.0);
            cut += rd.r * rd.r * (half - rd.turn / 2.0);
            if (rd.t > 0.0) corner_flex[c] += rd.r * (2.0 * half - rd.turn) / rd.t;
        }
        cycles[c].area -= cycles[c].area < 0.0 ? -cut : cut;
    }
    for (std::size_t i = 0; i < nl; ++i)
        if (on_cell[i]) out.it_open -= wall_open[i] / 4.0;
    out.it_open = std::max(out.it_open, 0.0);
    std::vector<double> edge_flow(edges.size(), 0.0);
    if (!cycles.empty()) {
        const std::size_t m = cycles.size();
        std::vector<std::vector<double>> f(m, std::vector<double>(m, 0.0));
        std::vector<std::vector<double>> sign(m, std::vector<double>(edges.size(), 0.0));
        for (std::size_t c = 0; c < m; ++c)
            for (const auto& [ed, dir] : cycles[c].edges)
                sign[c][static_cast<std::size_t>(ed)] = dir;
        for (std::size_t e = 0; e < edges.size(); ++e) {
            const double w = edges[e].material ? edge_flex(edges[e]) : 0.0;
            for (std::size_t x = 0; x < m; ++x) {
                if (sign[x][e] == 0.0) continue;
                for (std::size_t y = 0; y < m; ++y) f[x][y] += sign[x][e] * sign[y][e] * w;
            }
        }
        for (std::size_t c = 0; c < m; ++c) f[c][c] -= corner_flex[c];
        std::vector<double> q(m);
        for (std::size_t c = 0; c < m; ++c) q[c] = 2.0 * cycles[c].area;
        if (solve_dense(f, q)) {
            for (std::size_t c = 0; c < m; ++c) {
                out.it_cells += 2.0 * cycles[c].area * q[c];
                for (std::size_t e = 0; e < edges.size(); ++e) edge_flow[e] += sign[c][e] * q[c];
            }
        }
    }

    // The partial elements: the mid-line edges, so that every stress along one runs smoothly.
    std::vector<bool> edge_in_cell(edges.size(), false);
    for (const auto& c : cycles)
        for (const auto& [ed, dir] : c.edges) edge_in_cell[static_cast<std::size_t>(ed)] = true;
    out.node_count = static_cast<int>(nn);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const Edge& ed = edges[e];
        const Wall& w = walls[static_cast<std::size_t>(ed.wall)];
        MidLineEdge m;
        m.n1 = ed.n1;
        m.n2 = ed.n2;
        m.a = w.a + ed.s1 * w.d;
        m.b = w.a + ed.s2 * w.d;
        m.material = ed.material;
        m.t1 = ed.material ? w.thick_at(ed.s1) : 0.0;
        m.t2 = ed.material ? w.thick_at(ed.s2) : 0.0;
        m.in_cell = edge_in_cell[e];
        m.cell_flow = edge_flow[e];
        out.midline.push_back(m);
        TqeRecord t;
        t.p1 = m.n1;
        t.p2 = m.n2;
        t.y1_abs = m.a.y;
        t.z1_abs = m.a.z;
        t.y2_abs = m.b.y;
        t.z2_abs = m.b.z;
        t.t1 = m.t1;
        t.t2 = m.t2;
        t.length = ed.s2 - ed.s1;
        t.kind = ed.material ? 0 : 1;
        out.parts.push_back(t);
    }

    // Sectorial coordinate with the pole in the mid-line centroid, by Simpson's rule along walls.
    constexpr int kSteps = 16;
    const auto for_each_station =
        [&](const std::function<void(const Edge&, std::size_t, double, double, Vec2)>& fn) {
            for (std::size_t e = 0; e < edges.size(); ++e) {
                const Edge& ed = edges[e];
                if (!ed.material) continue;
                const Wall& w = walls[static_cast<std::size_t>(ed.wall)];
                const double h = (ed.s2 - ed.s1) / kSteps;
                for (int k = 0; k <= kSteps; ++k) {
                    const double s = ed.s1 + k * h;
                    const double weight =
                        (k == 0 || k == kSteps ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0)) * h / 3.0;
                    fn(ed, e, s, weight * w.thick_at(s), w.a + s * w.d);
                }
            }
        };
    Moments mid;
    for_each_station([&](const Edge&, std::size_t, double, double wa, Vec2 p) {
        mid.a += wa;
        mid.sy += wa * p.y;
        mid.sz += wa * p.z;
    });
    if (mid.a <= 0.0) return true;
    const Vec2 pole{mid.sy / mid.a, mid.sz / mid.a};
    // Sectorial coordinate from the pole, walked through each connected group of walls; a group's
    // constant is free (connections without thickness carry no shear).
    std::vector<double> omega(nn, 0.0);
    std::vector<int> group(nn, -1);
    int groups = 0;
    for (std::size_t root = 0; root < nn; ++root) {
        if (group[root] >= 0) continue;
        group[root] = groups;
        std::queue<int> todo;
        todo.push(static_cast<int>(root));
        while (!todo.empty()) {
            const int x = todo.front();
            todo.pop();
            for (int e : adjacent[static_cast<std::size_t>(x)]) {
                const Edge& ed = edges[static_cast<std::size_t>(e)];
                const int y = ed.n1 == x ? ed.n2 : ed.n1;
                if (!ed.material || group[static_cast<std::size_t>(y)] >= 0) continue;
                const Wall& w = walls[static_cast<std::size_t>(ed.wall)];
                const Vec2 pa = w.a + ed.s1 * w.d;
                const double rho = cross(pa - pole, w.d);
                const double inc =
                    rho * (ed.s2 - ed.s1) - edge_flow[static_cast<std::size_t>(e)] * edge_flex(ed);
                omega[static_cast<std::size_t>(y)] =
                    omega[static_cast<std::size_t>(x)] + (ed.n1 == x ? inc : -inc);
                group[static_cast<std::size_t>(y)] = groups;
                todo.push(y);
            }
        }
        ++groups;
    }
    // The shear centre (a, b from the pole) and the groups' constants c minimise the integral of
    // (omega - a z + b y + c_group)^2 dA; the minimum is the warping constant.
    const std::size_t nb = 2 + static_cast<std::size_t>(groups);
    std::vector<std::vector<double>> gram(nb, std::vector<double>(nb, 0.0));
    std::vector<double> rhs(nb, 0.0);
    double omega_sq = 0.0;
    std::vector<double> basis(nb, 0.0);
    for_each_station([&](const Edge& ed, std::size_t e, double s, double wa, Vec2 p) {
        const Wall& w = walls[static_cast<std::size_t>(ed.wall)];
        const Vec2 pa = w.a + ed.s1 * w.d;
        const double rho = cross(pa - pole, w.d);
        const double om = omega[static_cast<std::size_t>(ed.n1)] + rho * (s - ed.s1) -
                          edge_flow[e] * flexibility(w, ed.s1, s);
        std::fill(basis.begin(), basis.end(), 0.0);
        basis[0] = -(p.z - pole.z);
        basis[1] = p.y - pole.y;
        basis[2 + static_cast<std::size_t>(group[static_cast<std::size_t>(ed.n1)])] = 1.0;
        for (std::size_t i = 0; i < nb; ++i) {
            if (basis[i] == 0.0) continue;
            rhs[i] -= wa * om * basis[i];
            for (std::size_t j = 0; j < nb; ++j) gram[i][j] += wa * basis[i] * basis[j];
        }
        omega_sq += wa * om * om;
    });
    // A direction without stiffness (a straight plate, a group without walls) stays at 0.
    double largest = 0.0;
    for (std::size_t i = 0; i < nb; ++i) largest = std::max(largest, gram[i][i]);
    for (std::size_t i = 0; i < nb; ++i) {
        if (gram[i][i] > 1e-10 * largest) continue;
        for (std::size_t j = 0; j < nb; ++j) gram[i][j] = gram[j][i] = 0.0;
        gram[i][i] = 1.0;
        rhs[i] = 0.0;
    }
    std::vector<double> x = rhs;
    if (solve_dense(gram, x)) {
        double dot_xr = 0.0;
        for (std::size_t i = 0; i < nb; ++i) dot_xr += x[i] * rhs[i];
        out.has_shear_centre = true;
        out.shear_centre = {pole.y + x[0], pole.z + x[1]};
        out.warping = std::max(omega_sq - dot_xr, 0.0);
        // The normalised sectorial coordinate at the ends of every wall piece.
        const auto normalised = [&](double om, Vec2 p, int node) {
            return om - x[0] * (p.z - pole.z) + x[1] * (p.y - pole.y) +
                   x[2 + static_cast<std::size_t>(group[static_cast<std::size_t>(node)])];
        };
        for (std::size_t e = 0; e < edges.size(); ++e) {
            const Edge& ed = edges[e];
            if (!ed.material) continue;
            const Wall& w = walls[static_cast<std::size_t>(ed.wall)];
            const Vec2 pa = w.a + ed.s1 * w.d;
            const double om1 = omega[static_cast<std::size_t>(ed.n1)];
            const double om2 =
                om1 + cross(pa - pole, w.d) * (ed.s2 - ed.s1) - edge_flow[e] * edge_flex(ed);
            out.midline[e].omega1 = normalised(om1, out.midline[e].a, ed.n1);
            out.midline[e].omega2 = normalised(om2, out.midline[e].b, ed.n1);
        }
    }

    // Design dimensions: the longest wall nearer to z than to y is the web.
    int web = -1;
    for (std::size_t i = 0; i < nl; ++i)
        if (walls[i].material && std::abs(walls[i].d.z) > std::abs(walls[i].d.y) &&
            (web < 0 || walls[i].len > walls[static_cast<std::size_t>(web)].len))
            web = static_cast<int>(i);
    out.sqs.total_height = out.zmax - out.zmin;
    out.sqs.total_width = out.ymax - out.ymin;
    if (web >= 0) {
        const Wall& w = walls[static_cast<std::size_t>(web)];
        const int upper = w.b.z > w.a.z ? 1 : 0;
        double height = w.len;
        for (int e = 0; e < 2; ++e) {
            const End& end = ends[static_cast<std::size_t>(web)][static_cast<std::size_t>(e)];
            if (end.other < 0 || (end.type != END_TEE && end.type != END_MITRE)) continue;
            const Wall& fl = walls[static_cast<std::size_t>(end.other)];
            const auto& fe = ends[static_cast<std::size_t>(end.other)];
            double lo = 1e300, hi = -1e300;
            for (const Vec2 p : {fe[0].left, fe[0].right, fe[1].left, fe[1].right}) {
                lo = std::min(lo, dot(p, fl.d));
                hi = std::max(hi, dot(p, fl.d));
            }
            const double thick = (fl.t1 + fl.t2) / 2.0;
            height -= thick / 2.0;
            if (e == upper) {
                out.sqs.upper_width = hi - lo;
                out.sqs.upper_thickness = thick;
            } else {
                out.sqs.lower_width = hi - lo;
                out.sqs.lower_thickness = thick;
            }
        }
        out.sqs.web_height = height;
        out.sqs.web_width = (w.t1 + w.t2) / 2.0;
    }
    return true;
}

}  // namespace rumo
