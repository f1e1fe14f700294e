// Stiffness matrices of generated steel buildings for the solver benchmarks: a grid of nx x ny
// nodes a level and nz levels above a fixed base, beams in both directions on every level and
// columns between the levels, six equations a node.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace rumo::bench {

constexpr double E = 210e9, G = 81e9;

struct Section {
    double a, iy, iz, j;  // iy: strong axis (bending in the local x-z plane)
};
constexpr Section COLUMN{1.49e-2, 2.517e-4, 8.56e-5, 1.85e-6};  // HEB 300
constexpr Section BEAM{8.45e-3, 2.313e-4, 1.318e-5, 5.1e-7};    // IPE 400
constexpr double BAY_X = 6.0, BAY_Y = 5.0, STOREY = 3.5;

using Matrix12 = std::array<double, 144>;

// Stiffness of a straight 3D beam in its local axes (x along the member), ends i and j with
// (ux, uy, uz, rx, ry, rz) each.
inline Matrix12 beam_local(double l, const Section& s) {
    Matrix12 k{};
    auto set = [&k](int i, int j, double v) { k[i * 12 + j] = k[j * 12 + i] = v; };
    const double a = E * s.a / l, t = G * s.j / l;
    set(0, 0, a), set(6, 6, a), set(0, 6, -a);
    set(3, 3, t), set(9, 9, t), set(3, 9, -t);
    const double z12 = 12 * E * s.iz / (l * l * l), z6 = 6 * E * s.iz / (l * l),
                 z4 = 4 * E * s.iz / l, z2 = 2 * E * s.iz / l;
    set(1, 1, z12), set(7, 7, z12), set(1, 7, -z12);
    set(1, 5, z6), set(1, 11, z6), set(5, 7, -z6), set(7, 11, -z6);
    set(5, 5, z4), set(11, 11, z4), set(5, 11, z2);
    const double y12 = 12 * E * s.iy / (l * l * l), y6 = 6 * E * s.iy / (l * l),
                 y4 = 4 * E * s.iy / l, y2 = 2 * E * s.iy / l;
    set(2, 2, y12), set(8, 8, y12), set(2, 8, -y12);
    set(2, 4, -y6), set(2, 10, -y6), set(4, 8, y6), set(8, 10, y6);
    set(4, 4, y4), set(10, 10, y4), set(4, 10, y2);
    return k;
}

// T^T K T with T = diag(R, R, R, R), R's rows the local axes in global coordinates.
inline Matrix12 to_global(const Matrix12& k, const double r[3][3]) {
    Matrix12 t{}, out{};
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) t[(3 * b + i) * 12 + 3 * b + j] = r[i][j];
    Matrix12 kt{};
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            double s = 0;
            for (int l = 0; l < 12; ++l) s += k[i * 12 + l] * t[l * 12 + j];
            kt[i * 12 + j] = s;
        }
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            double s = 0;
            for (int l = 0; l < 12; ++l) s += t[l * 12 + i] * kt[l * 12 + j];
            out[i * 12 + j] = s;
        }
    return out;
}

struct BuildingMatrix {
    int nx = 0, ny = 0, nz = 0, nodes = 0, neq = 0, w = 0;
    std::vector<std::array<int, 2>> pairs;  // members between nodes above the base
    std::vector<Matrix12> k;                // their stiffness
    std::vector<int> grounded;              // nodes of the first level
    Matrix12 ground{};                      // a base column: its upper end's block (rows 6..11)
};

inline void fill_building(BuildingMatrix* b, int nx, int ny, int nz) {
    b->nx = nx, b->ny = ny, b->nz = nz;
    b->nodes = nx * ny * nz;
    b->neq = 6 * b->nodes;
    const double along_x[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double along_y[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    const double along_z[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    const Matrix12 kx = to_global(beam_local(BAY_X, BEAM), along_x);
    const Matrix12 ky = to_global(beam_local(BAY_Y, BEAM), along_y);
    const Matrix12 kz = to_global(beam_local(STOREY, COLUMN), along_z);
    b->ground = kz;
    auto id = [&](int i, int j, int l) { return (l * ny + j) * nx + i; };
    for (int l = 0; l < nz; ++l)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                if (i + 1 < nx)
                    b->pairs.push_back({id(i, j, l), id(i + 1, j, l)}), b->k.push_back(kx);
                if (j + 1 < ny)
                    b->pairs.push_back({id(i, j, l), id(i, j + 1, l)}), b->k.push_back(ky);
                if (l + 1 < nz)
                    b->pairs.push_back({id(i, j, l), id(i, j, l + 1)}), b->k.push_back(kz);
                if (l == 0) b->grounded.push_back(id(i, j, l));
            }
    int reach = 0;
    for (const auto& p : b->pairs) reach = std::max(reach, std::abs(p[0] - p[1]));
    b->w = 6 * (reach + 1);
}

// Adds the building's stiffness to a matrix through add_block(a, b, k, ld) as SparseLdlt takes
// it: the f x f block coupling node a (rows) with node b (columns), row stride ld.
template <class AddBlock>
void add_building(const BuildingMatrix& b, AddBlock add_block) {
    for (size_t e = 0; e < b.pairs.size(); ++e) {
        const double* k = b.k[e].data();
        const int na = b.pairs[e][0], nb = b.pairs[e][1];
        add_block(na, na, k, 12);
        add_block(na, nb, k + 6, 12);
        add_block(nb, nb, k + 6 * 12 + 6, 12);
    }
    for (const int n : b.grounded) add_block(n, n, b.ground.data() + 6 * 12 + 6, 12);
}

}  // namespace rumo::bench
