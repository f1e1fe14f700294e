// Straight runs of line segments; see line_runs.h.
#include "view/line_runs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace rumo {
namespace {

// Joints where more segments meet are left as they are: pairing them up would cost more than
// it saves.
constexpr int kMaxJoint = 8;

using Vec = std::array<double, 3>;

Vec vec(const Point3f& p) {
    return {p[0], p[1], p[2]};
}

Vec minus(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double magnitude(const Point3f& p) {
    return std::max({std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
}

// A few units of float rounding at coordinates of size `m`.
double tolerance(double m) {
    return 4 * FLT_EPSILON * m;
}

// Distance of `p` from the line through `a` and `c`, or from `a` where they coincide.
double off_line(const Vec& a, const Vec& c, const Vec& p) {
    const Vec d = minus(c, a), ap = minus(p, a);
    const double dd = dot(d, d);
    if (dd == 0) return std::sqrt(dot(ap, ap));
    const Vec x = cross(d, ap);
    return std::sqrt(dot(x, x) / dd);
}

bool finite(const Point3f& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

}  // namespace

LineRuns find_line_runs(const std::vector<LineSegment>& segments) {
    const int n = static_cast<int>(segments.size());
    // End e of segment e / 2: its start for even e, its end for odd e.
    const auto point = [&](int e) -> const Point3f& {
        const LineSegment& s = segments[static_cast<size_t>(e / 2)];
        return e % 2 ? s.b : s.a;
    };

    std::vector<int> ends;
    ends.reserve(static_cast<size_t>(2 * n));
    for (int s = 0; s < n; ++s) {
        const LineSegment& g = segments[static_cast<size_t>(s)];
        if (g.a == g.b || !finite(g.a) || !finite(g.b)) continue;
        ends.push_back(2 * s);
        ends.push_back(2 * s + 1);
    }
    std::sort(ends.begin(), ends.end(), [&](int x, int y) {
        const Point3f &p = point(x), &q = point(y);
        return p != q ? p < q : x < y;
    });

    // At each shared point, pair the ends whose segments go on in a straight line.
    std::vector<int> link(static_cast<size_t>(2 * n), -1);
    const auto straight = [&](int p, int q) {
        const Vec j = vec(point(p)), a = vec(point(p ^ 1)), c = vec(point(q ^ 1));
        if (dot(minus(a, j), minus(c, j)) >= 0) return false;
        const double m =
            std::max({magnitude(point(p)), magnitude(point(p ^ 1)), magnitude(point(q ^ 1))});
        return off_line(a, c, j) <= tolerance(m);
    };
    for (size_t i = 0; i < ends.size();) {
        size_t j = i + 1;
        while (j < ends.size() && point(ends[j]) == point(ends[i])) ++j;
        if (j - i >= 2 && j - i <= static_cast<size_t>(kMaxJoint)) {
            for (size_t u = i; u < j; ++u)
                for (size_t v = u + 1; v < j && link[static_cast<size_t>(ends[u])] < 0; ++v) {
                    const int p = ends[u], q = ends[v];
                    if (link[static_cast<size_t>(q)] >= 0 || p / 2 == q / 2 || !straight(p, q))
                        continue;
                    link[static_cast<size_t>(p)] = q;
                    link[static_cast<size_t>(q)] = p;
                }
        }
        i = j;
    }

    LineRuns out;
    out.segments.reserve(static_cast<size_t>(n));
    std::vector<char> seen(static_cast<size_t>(n), 0);
    std::vector<int> chain;       // segments in order
    std::vector<Point3f> points;  // the chain's joints, from its first end to its last
    std::vector<std::pair<int, int>> pending;
    for (int s = 0; s < n; ++s) {
        if (seen[static_cast<size_t>(s)]) continue;
        // Back to a free end (or once round a closed chain), then forward along the chain.
        int start = 2 * s;
        for (int steps = 0; steps < n; ++steps) {
            const int o = link[static_cast<size_t>(start)];
            if (o < 0 || o / 2 == s) break;
            start = o ^ 1;
        }
        chain.clear();
        points.assign(1, point(start));
        for (int e = start;;) {
            const int g = e / 2;
            seen[static_cast<size_t>(g)] = 1;
            chain.push_back(g);
            points.push_back(point(e ^ 1));
            const int o = link[static_cast<size_t>(e ^ 1)];
            if (o < 0 || seen[static_cast<size_t>(o / 2)]) break;
            e = o;
        }
        // Split where a joint strays from the line between the ends of its piece, so that a
        // long chain of slight bends never becomes one straight line.
        pending.assign(1, {0, static_cast<int>(chain.size())});
        while (!pending.empty()) {
            const auto [lo, hi] = pending.back();
            pending.pop_back();
            double m = 0;
            for (int k = lo; k <= hi; ++k)
                m = std::max(m, magnitude(points[static_cast<size_t>(k)]));
            int worst = -1;
            double far = tolerance(m);
            for (int k = lo + 1; k < hi; ++k) {
                const double d = off_line(vec(points[static_cast<size_t>(lo)]),
                                          vec(points[static_cast<size_t>(hi)]),
                                          vec(points[static_cast<size_t>(k)]));
                if (d > far) {
                    far = d;
                    worst = k;
                }
            }
            if (worst >= 0) {
                pending.push_back({worst, hi});
                pending.push_back({lo, worst});
                continue;
            }
            LineRun r;
            r.a = points[static_cast<size_t>(lo)];
            r.b = points[static_cast<size_t>(hi)];
            r.first = static_cast<int>(out.segments.size());
            r.count = hi - lo;
            out.segments.insert(out.segments.end(), chain.begin() + lo, chain.begin() + hi);
            out.runs.push_back(r);
        }
    }
    return out;
}

}  // namespace rumo
