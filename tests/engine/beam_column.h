// Closed forms of a prismatic beam-column under a constant axial force N (tension > 0) and a
// uniform transverse load q, solutions of EI w'''' - N w'' = q with k = sqrt(|N|/EI): hyperbolic
// under tension, trigonometric under compression. w is along q, M = -EI w'' sags positive.
#pragma once

#include <cmath>

namespace rumo::test {

struct BeamColumn {
    double ei, n, l, q;

    double k() const { return std::sqrt(std::fabs(n) / ei); }
    double lambda() const { return n * l * l / ei; }

    // Both ends held against deflection and free to turn.
    double pinned_moment(double x) const {
        const double k = this->k(), c = x - l / 2;
        if (n > 0) return q / (k * k) * (1 - std::cosh(k * c) / std::cosh(k * l / 2));
        return q / (k * k) * (std::cos(k * c) / std::cos(k * l / 2) - 1);
    }
    double pinned_shear(double x) const {
        const double k = this->k(), c = x - l / 2;
        if (n > 0) return -q / k * std::sinh(k * c) / std::cosh(k * l / 2);
        return -q / k * std::sin(k * c) / std::cos(k * l / 2);
    }
    // N w'' = M'' + q and the ends: N w = q x (l - x)/2 - M.
    double pinned_deflection(double x) const {
        return (q * x * (l - x) / 2 - pinned_moment(x)) / n;
    }
    double pinned_slope(double x) const { return (q * (l - 2 * x) / 2 - pinned_shear(x)) / n; }

    // Both ends clamped: the moment that holds each end (hogging, as a magnitude).
    double clamped_end_moment() const {
        const double k = this->k(), a = k * l / 2;
        if (n > 0) return q / (k * k) * (a / std::tanh(a) - 1);
        return q / (k * k) * (1 - a / std::tan(a));
    }
};

}  // namespace rumo::test
