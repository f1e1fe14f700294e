// Values drawn evenly from [-1, 1), the same for the same seed: operands for the products' tests.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace rumo::test {

inline std::vector<double> random_values(size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(count);
    for (double& x : v) x = u(rng);
    return v;
}

}  // namespace rumo::test
