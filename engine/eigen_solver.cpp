#include "engine/eigen_solver.h"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>

#include "engine/band_solver.h"
#include "engine/calc_run.h"
#include "engine/run_messages.h"
#include "engine/sparse_system.h"
#include "engine/tall_products.h"
#include "platform/host/stream_file.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo {
namespace {

constexpr double PIVOT_MIN = 1e-15;
constexpr double MASS_FILTER = 1e10;  // spring / mass at or above this: the mass is held
constexpr double ITERATION_TOLERANCE = 1e-8;
constexpr int ATTEMPTS = 3;            // subspace sizes tried before giving up
constexpr double STURM_MARGIN = 1e-6;  // the check shift lies this much above the last mode

std::FILE* g_eigen_file = nullptr;
// The protocol behind g_eigen_file, and why its last open or close failed.
StreamFile g_eigen_protocol;
std::string g_eigen_protocol_error;
EigenObserver g_observer;

// The state of one dynamic run, from EIGEN_SETUP to EIGEN_FREE.
struct SolverState {
    int f = 0;
    std::array<int, 6> act{};  // active DOFs in order
    int nodes = 0;
    int elements = 0;
    int p = 0;  // modes wanted; 0 while idle
    int neq = 0;
    std::vector<int> directory;    // two node indices per element, -1 where a node is missing
    std::vector<int> node_number;  // by node index
    int w = 0;                     // half band (diagonal included) that the elements need
    // The condensed matrices as handed in, in their order, to assemble K again: node indices a
    // and b (b = -1 for a node's spring matrix), their values from `at` on, `size` rows.
    struct Entry {
        int a = -1, b = -1;
        size_t at = 0;
        int size = 0;
    };
    std::vector<Entry> entries;
    EigenVectors values;
    std::vector<double> diagonal;  // of K, summed as handed in
    double* lent = nullptr;        // the run's band, when lent
    int lent_w = 0;
    bool lent_factorised = false;
    std::vector<double> own;             // a band of its own without a loan
    std::unique_ptr<SparseLdlt> sparse;  // K in sparse form, when the run chose it
    bool sparse_factorised = false;      // it holds the factor of K
    int sparse_threads = 1;
    std::vector<double> mass;
    std::vector<double> spring;
    std::array<double, 4> total_mass{};
    EigenSolution solution;
    bool solved = false;
};

SolverState g_eigen;
int g_sparse_mode = 0;
bool g_solved_sparse = false;

const double PI = 4.0 * std::atan(1.0);

void protocol(const char* format, ...) __attribute__((format(printf, 1, 2)));
void protocol(const char* format, ...) {
    if (g_eigen_file == nullptr) return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf_c(buffer, sizeof buffer, format, args);
    va_end(args);
    std::fputs(buffer, g_eigen_file);
}

void file_protocol(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void file_protocol(std::FILE* file, const char* format, ...) {
    if (file == nullptr) return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf_c(buffer, sizeof buffer, format, args);
    va_end(args);
    std::fputs(buffer, file);
}

// A rows x columns matrix stored column after column, written one row per line.
template <class T>
void print_matrix(std::FILE* file, const char* name, int start, const T* v, int rows, int columns) {
    if (file == nullptr) return;
    file_protocol(file, " MATRIX ->%s<- ia = %d ma = %d na = %d\n", name, start, rows, columns);
    auto one = [file](const char* lead, T x) {
        if constexpr (std::is_integral_v<T>)
            file_protocol(file, "%s%d", lead, static_cast<int>(x));
        else
            file_protocol(file, "%s%.2e", lead, static_cast<double>(x));
    };
    if (columns == 1) {
        for (int i = 0; i < rows; ++i) one(" ", v[i]);
        std::fputc('\n', file);
        return;
    }
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j)
            one("  ",
                v[static_cast<size_t>(j) * static_cast<size_t>(rows) + static_cast<size_t>(i)]);
        std::fputc('\n', file);
    }
}

size_t idx(int i) {
    return static_cast<size_t>(i);
}

// The 1-based equation numbers of the active DOFs of a node index (0 for a missing node).
void lm_vector(int node_index, int* lm) {
    for (int k = 0; k < g_eigen.f; ++k) lm[k] = node_index < 0 ? 0 : node_index * g_eigen.f + k + 1;
}

// The 1-based equations of an entry's rows.
void entry_lm(const SolverState::Entry& e, int* lm) {
    lm_vector(e.a, lm);
    if (e.size > g_eigen.f) lm_vector(e.b, lm + g_eigen.f);
}

// Keeps a condensed (size x size) matrix for the assembly and adds its diagonal to K's, in the
// order in which a skyline would sum them.
void keep(const std::vector<double>& condensed, int a, int b, int size) {
    SolverState::Entry e{a, b, g_eigen.values.size(), size};
    g_eigen.values.insert(g_eigen.values.end(), condensed.begin(), condensed.end());
    g_eigen.entries.push_back(e);
    std::array<int, 12> lm{};
    entry_lm(e, lm.data());
    for (int i = 0; i < size; ++i) {
        if (lm[idx(i)] <= 0) continue;
        for (int j = 0; j < size; ++j)
            if (lm[idx(j)] == lm[idx(i)])
                g_eigen.diagonal[idx(lm[idx(i)] - 1)] += condensed[idx(i * size + j)];
    }
}

// K - shift * M into a zeroed band of half band w: every entry kept, in its order, the upper
// triangle from the rows of the later equation as a skyline takes it.
void assemble_band(double* band, int w, double shift, const std::vector<double>* mass) {
    const size_t neq = idx(g_eigen.neq);
    std::fill(band, band + neq * idx(w), 0.0);
    std::array<int, 12> lm{};
    for (const SolverState::Entry& e : g_eigen.entries) {
        entry_lm(e, lm.data());
        const double* m = g_eigen.values.data() + e.at;
        for (int i = 0; i < e.size; ++i) {
            const int li = lm[idx(i)];
            if (li <= 0) continue;
            for (int j = 0; j < e.size; ++j) {
                const int lj = lm[idx(j)];
                if (lj <= 0 || li < lj) continue;
                band[idx(lj - 1) * idx(w) + idx(li - lj)] += m[idx(i * e.size + j)];
            }
        }
    }
    if (mass != nullptr && shift != 0.0)
        for (size_t r = 0; r < neq; ++r) band[r * idx(w)] -= shift * (*mass)[r];
}

// K into its sparse form, entry by entry in their order: the blocks of nodes that are missing
// (index -1) are left out, as the band leaves out their equations.
void assemble_sparse(SparseLdlt& k) {
    k.clear_values();
    for (const SolverState::Entry& e : g_eigen.entries)
        sparse_add_matrix(k, g_eigen.values.data() + e.at, e.size, g_eigen.f, e.a, e.b);
}

// Condenses a row-major square matrix of `blocks` nodes (6 DOFs each) to the active DOFs.
std::vector<double> condense(const double* full, int blocks) {
    const int f = g_eigen.f;
    const int size = blocks * f;
    std::vector<double> out(idx(size * size));
    for (int bi = 0; bi < blocks; ++bi)
        for (int i = 0; i < f; ++i)
            for (int bj = 0; bj < blocks; ++bj)
                for (int j = 0; j < f; ++j)
                    out[idx((bi * f + i) * size + bj * f + j)] =
                        full[(bi * 6 + g_eigen.act[idx(i)]) * 6 * blocks + bj * 6 +
                             g_eigen.act[idx(j)]];
    return out;
}

void print_packed(const std::vector<double>& m, int size) {
    if (g_eigen_file == nullptr) return;
    std::vector<double> packed;
    for (int i = 0; i < size; ++i)
        for (int j = i; j < size; ++j) packed.push_back(m[idx(i * size + j)]);
    print_matrix(g_eigen_file, "Elementmatrix- K", 1, packed.data(),
                 static_cast<int>(packed.size()), 1);
}

int setup(int wanted) {
    g_eigen = SolverState{};
    g_solved_sparse = false;
    SystemRecord sys;
    if (dbm_get(CHAP_RUMO, 1, &sys) <= 0) return 0;
    int f = 0;
    for (int d = 0; d < 6; ++d)
        if (sys.dof_active[d]) g_eigen.act[idx(f++)] = d;
    if (f == 0) return 0;
    g_eigen.f = f;
    g_eigen.nodes = std::max(dbm_nrec(CHAP_KNOT), 0);
    const long long neq = static_cast<long long>(g_eigen.nodes) * f;
    if (wanted <= 0 || neq <= 0 || neq > (1LL << 30)) return 0;
    const int members = std::max(dbm_nrec(CHAP_STAB), 0);
    const int couplings = std::max(dbm_nrec(CHAP_KOPP), 0);
    g_eigen.elements = members + couplings;
    g_eigen.neq = static_cast<int>(neq);
    protocol("Eigenfrequenzberechnung\n nkoor= %d\n nele = %d\n fw   = %d\n\n", g_eigen.nodes,
             g_eigen.elements, f);

    // Node index (first equation / f) of every node number, and the reverse.
    g_eigen.node_number.assign(idx(g_eigen.nodes), 0);
    auto node_index = [](int nr) {
        KnotRecord k;
        if (nr <= 0 || dbm_get(CHAP_KNOT, nr, &k) <= 0) return -1;
        if (k.mark < 0 || k.mark % g_eigen.f != 0 || k.mark / g_eigen.f >= g_eigen.nodes) return -1;
        return k.mark / g_eigen.f;
    };
    for (int s = 1; s <= g_eigen.nodes; ++s) {
        KnotRecord k;
        if (dbm_sget(CHAP_KNOT, s, &k) <= 0) continue;
        const int i = node_index(k.nr);
        if (i >= 0) g_eigen.node_number[idx(i)] = k.nr;
    }
    g_eigen.directory.reserve(idx(2 * g_eigen.elements));
    for (int s = 1; s <= members; ++s) {
        StabRecord m;
        const bool ok = dbm_sget(CHAP_STAB, s, &m) > 0;
        g_eigen.directory.push_back(ok ? node_index(m.node_a) : -1);
        g_eigen.directory.push_back(ok ? node_index(m.node_b) : -1);
    }
    run_progress(1, 6);
    for (int s = 1; s <= couplings; ++s) {
        KoppRecord c;
        const bool ok = dbm_sget(CHAP_KOPP, s, &c) > 0;
        g_eigen.directory.push_back(ok ? node_index(c.node_a) : -1);
        g_eigen.directory.push_back(ok ? node_index(c.node_b) : -1);
    }
    run_progress(2, 6);
    print_matrix(g_eigen_file, "Elementverzeichnis", 1, g_eigen.directory.data(), 2,
                 g_eigen.elements);

    // Column heights from the elements' equations; every node's own block is always inside.
    std::vector<int> height(idx(g_eigen.neq), 0);
    for (int i = 0; i < g_eigen.neq; ++i) height[idx(i)] = i % f;
    std::vector<int> lm(idx(2 * f));
    for (int e = 0; e < g_eigen.elements; ++e) {
        lm_vector(g_eigen.directory[idx(2 * e)], lm.data());
        lm_vector(g_eigen.directory[idx(2 * e + 1)], lm.data() + f);
        print_matrix(g_eigen_file, "lm-vektor", 1, lm.data(), 2 * f, 1);
        int low = 0;
        for (int v : lm)
            if (v > 0 && (low == 0 || v < low)) low = v;
        for (int v : lm)
            if (v > 0) height[idx(v - 1)] = std::max(height[idx(v - 1)], v - low);
    }
    // The skyline's length, for the protocol, and the band that holds every column.
    long long nwk = 0;
    for (int i = 0; i < g_eigen.neq; ++i) {
        if (i > 0) height[idx(i)] = std::max(height[idx(i)], 1);
        nwk += height[idx(i)] + 1;
        g_eigen.w = std::max(g_eigen.w, height[idx(i)] + 1);
    }
    run_progress(3, 6);
    g_eigen.diagonal.assign(idx(g_eigen.neq), 0.0);
    g_eigen.mass.assign(idx(g_eigen.neq), 0.0);
    g_eigen.spring.assign(idx(g_eigen.neq), 0.0);
    // Every element hands in a matrix of (2 f)^2: room for them at once, not grown copy by copy.
    g_eigen.values.reserve(idx(g_eigen.elements) * idx(4 * f * f));
    g_eigen.entries.reserve(idx(g_eigen.elements));
    g_eigen.p = static_cast<int>(std::min<long long>(wanted, neq));
    protocol("\n nband = %lld\n rfa   = %lld\n neq   = %d\n\n", nwk,
             1 + 8LL * f * f + 2LL * g_eigen.neq + nwk, g_eigen.neq);
    return 0;
}

int add_element(int e, const double* values) {
    if (e < 0 || e >= g_eigen.elements || values == nullptr) return EIGEN_NO_MASS;
    const int f = g_eigen.f;
    const std::vector<double> m = condense(values, 2);
    print_matrix(g_eigen_file, "emat", 1, m.data(), 2 * f, 2 * f);
    print_packed(m, 2 * f);
    keep(m, g_eigen.directory[idx(2 * e)], g_eigen.directory[idx(2 * e + 1)], 2 * f);
    run_progress(4, 6);
    return 0;
}

int add_spring(int node, const double* values) {
    if (node < 0 || node >= g_eigen.nodes || values == nullptr) return EIGEN_NO_MASS;
    const int f = g_eigen.f;
    const std::vector<double> m = condense(values, 1);
    print_matrix(g_eigen_file, "cmat", 1, m.data(), f, f);
    print_packed(m, f);
    keep(m, node, -1, f);
    for (int k = 0; k < f; ++k) g_eigen.spring[idx(node * f + k)] = m[idx(k * f + k)];
    run_progress(5, 6);
    return 0;
}

int add_mass(int node, const double* values) {
    if (node < 0 || node >= g_eigen.nodes || values == nullptr) return EIGEN_NO_MASS;
    for (int k = 0; k < g_eigen.f; ++k) {
        const int d = g_eigen.act[idx(k)];
        if (d < 3) g_eigen.mass[idx(node * g_eigen.f + k)] += values[d];
    }
    run_progress(6, 6);
    return 0;
}

// The place code node * 100 + DOF * 10 + 2 of a 1-based equation.
int pivot_place(int r) {
    const int f = g_eigen.f;
    const int k = (r - 1) % f + 1;
    const int node_index = (r - k) / f;
    const int nr =
        node_index >= 0 && node_index < g_eigen.nodes ? g_eigen.node_number[idx(node_index)] : 0;
    return nr * 100 + (g_eigen.act[idx(k - 1)] + 1) * 10 + 2;
}

void write_modes() {
    const EigenSolution& s = g_eigen.solution;
    const int f = g_eigen.f;
    // The sums of all modes in one walk over the shapes, equation by equation: each mode's sums
    // in the order of the equations.
    std::vector<DynaRecord> records(idx(s.modes));
    for (int e = 0; e < g_eigen.neq; ++e) {
        const double m = g_eigen.mass[idx(e)];
        const int d = g_eigen.act[idx(e % f)];
        for (int i = 0; i < s.modes; ++i) {
            DynaRecord& r = records[idx(i)];
            const double v = s.shape(i, e);
            r.rm += v * v * m;
            r.part_all += m * v;
            if (d < 3) {
                r.part[d] += m * v;
                r.shape_max = std::max(r.shape_max, std::fabs(v));
            }
        }
    }
    std::vector<double> phi;
    for (int i = 0; i < s.modes; ++i) {
        DynaRecord& r = records[idx(i)];
        r.omega2 = s.values[idx(i)];
        r.freq = std::sqrt(std::max(r.omega2, 0.0)) * 0.5 / PI;
        for (int d = 0; d < 3; ++d)
            if (g_eigen.total_mass[idx(d)] > 0)
                r.mass_ratio[d] = r.part[d] * r.part[d] / g_eigen.total_mass[idx(d)];
        if (g_eigen.total_mass[3] > 0)
            r.mass_ratio_all = r.part_all * r.part_all / g_eigen.total_mass[3];
        dbm_put(CHAP_DYNA, i + 1, &r);
        protocol("%2i.Eigenwert: omega\xb2 = %e,  rm = %.5lf, f = %.3lf Hz\n", i + 1, r.omega2,
                 r.rm, r.freq);
        if (g_eigen_file != nullptr) {
            phi.resize(idx(g_eigen.neq));
            for (int e = 0; e < g_eigen.neq; ++e) phi[idx(e)] = s.shape(i, e);
            print_matrix(g_eigen_file, "Eigenvektor", 1, phi.data(), g_eigen.neq, 1);
        }
    }
}

int finish_solve(int rt);

int solve() {
    const int f = g_eigen.f;
    print_matrix(g_eigen_file, "Masse", 1, g_eigen.mass.data(), f, g_eigen.nodes);
    // A mass held by a stiff support, or on an equation that nothing holds at all, takes no part.
    int mass_dofs = 0;
    g_eigen.total_mass = {};
    for (int e = 0; e < g_eigen.neq; ++e) {
        double& m = g_eigen.mass[idx(e)];
        const double diagonal = g_eigen.diagonal[idx(e)];
        if (m > 0 && g_eigen.spring[idx(e)] / m < MASS_FILTER && diagonal != 0.0) {
            ++mass_dofs;
            g_eigen.total_mass[3] += m;
        } else {
            m = 0;
        }
    }
    g_eigen.p = std::min(g_eigen.p, mass_dofs);
    print_matrix(g_eigen_file, "Masse", 1, g_eigen.mass.data(), f, g_eigen.nodes);
    for (int k = 0; k < f; ++k) {
        const int d = g_eigen.act[idx(k)];
        if (d >= 3) continue;
        for (int n = 0; n < g_eigen.nodes; ++n)
            g_eigen.total_mass[idx(d)] += g_eigen.mass[idx(n * f + k)];
    }
    if (g_eigen.p == 0) return EIGEN_NO_MASS;
    if (g_observer) {
        std::vector<double> k(idx(g_eigen.neq) * idx(g_eigen.w));
        assemble_band(k.data(), g_eigen.w, 0.0, nullptr);
        g_observer(g_eigen.neq, g_eigen.w, k.data(), g_eigen.mass);
    }

    g_solved_sparse = g_eigen.sparse != nullptr;
    if (g_eigen.sparse) {
        if (!g_eigen.sparse_factorised) assemble_sparse(*g_eigen.sparse);
        int rt = 0;
        {
            EigenSparse k(*g_eigen.sparse, g_eigen.diagonal, g_eigen.sparse_threads,
                          g_eigen.sparse_factorised);
            rt = eigen_subspace_solve(k, g_eigen.mass, g_eigen.p, g_eigen.solution, g_eigen_file);
        }
        // The modes need the factor no longer: its memory goes before the results take theirs.
        g_eigen.sparse.reset();
        g_eigen.sparse_factorised = false;
        return finish_solve(rt);
    }
    // The run's band when it is lent and wide enough, else one of the solver's own.
    const bool lent = g_eigen.lent != nullptr && g_eigen.lent_w >= g_eigen.w;
    const int w = lent ? g_eigen.lent_w : g_eigen.w;
    double* band = g_eigen.lent;
    if (!lent) {
        g_eigen.own.assign(idx(g_eigen.neq) * idx(w), 0.0);
        band = g_eigen.own.data();
    }
    EigenBand::Assemble assemble = [w](double* a, double shift, const std::vector<double>* mass) {
        assemble_band(a, w, shift, mass);
    };
    std::unique_ptr<EigenBand> k;
    if (lent && g_eigen.lent_factorised)
        k = std::make_unique<EigenBand>(g_eigen.neq, w, band, assemble, g_eigen.diagonal);
    else
        k = std::make_unique<EigenBand>(g_eigen.neq, w, band, assemble);
    const int rt =
        eigen_subspace_solve(*k, g_eigen.mass, g_eigen.p, g_eigen.solution, g_eigen_file);
    k.reset();
    std::vector<double>().swap(g_eigen.own);
    return finish_solve(rt);
}

int finish_solve(int rt) {
    protocol("RT = %d\n", rt);
    if (rt < 0) return EIGEN_ITERATION_FAILED;
    if (rt > 0) return pivot_place(rt);
    g_eigen.p = g_eigen.solution.modes;
    g_eigen.solved = true;
    write_modes();
    return 0;
}

int shape(int node, int mode, double* values) {
    if (node < 0 || node >= g_eigen.nodes || values == nullptr || !g_eigen.solved || mode < 0 ||
        mode >= g_eigen.solution.modes)
        return EIGEN_NO_MASS;
    for (int d = 0; d < 6; ++d) values[d] = 0;
    for (int k = 0; k < g_eigen.f; ++k)
        values[g_eigen.act[idx(k)]] = g_eigen.solution.shape(mode, node * g_eigen.f + k);
    return 0;
}

// --- subspace iteration ------------------------------------------------------------------------

// Vectors solved together in one pass over a factorised skyline. The iteration vectors are
// stored equation by equation, so that the solve, the projections and the product with the
// subspace eigenvectors all run over contiguous rows.
constexpr int BLOCK = 32;

// A column-major copy of `width` vectors stored equation by equation, for the protocol.
std::vector<double> by_columns(const EigenVectors& rows, int neq, int width) {
    std::vector<double> out(rows.size());
    for (int i = 0; i < neq; ++i)
        for (int j = 0; j < width; ++j)
            out[idx(j) * idx(neq) + idx(i)] = rows[idx(i) * idx(width) + idx(j)];
    return out;
}

// Start vectors: the mass vector, then unit vectors at the equations with the largest ratio of
// mass to stiffness, spread over the system. `r` holds q values per equation.
void start_vectors(const std::vector<double>& diagonal, const std::vector<double>& mass, int q,
                   EigenVectors& r, std::FILE* file) {
    const int neq = static_cast<int>(mass.size());
    std::fill(r.begin(), r.end(), 0.0);
    for (int i = 0; i < neq; ++i) r[idx(i) * idx(q)] = mass[idx(i)];
    std::vector<double> w(idx(neq), 0.0);
    for (int i = 0; i < neq; ++i)
        if (diagonal[idx(i)] != 0) w[idx(i)] = mass[idx(i)] / diagonal[idx(i)];
    const int s = neq / q;
    int l = neq - s;
    std::vector<int> chosen;
    for (int j = 1; j < q; ++j) {
        double best = 0;
        int at = -1;
        for (int i = 0; i < l; ++i)
            if (w[idx(i)] >= best && w[idx(i)] > 0) {
                best = w[idx(i)];
                at = i;
            }
        for (int i = std::max(l - 1, 0); i < neq; ++i)
            if (w[idx(i)] > best) {
                best = w[idx(i)];
                at = i;
            }
        if (at < 0) break;  // the caller keeps q within the equations with mass and stiffness
        w[idx(at)] = 0;
        r[idx(at) * idx(q) + idx(j)] = 1.0;
        chosen.push_back(at + 1);
        l -= s;
    }
    if (file != nullptr) {
        print_matrix(file, "angeregt", 1, chosen.data(), static_cast<int>(chosen.size()), 1);
        print_matrix(file, "Startvektoren", 1, by_columns(r, neq, q).data(), neq, q);
    }
}

// The Krylov sequence that gives the subspace iteration its start: blocks of KRYLOV_BLOCK
// vectors, at most KRYLOV_BLOCKS blocks beyond the subspace, grown until the p lowest Ritz values
// change by no more than KRYLOV_TOLERANCE from one block to the next. A vector that keeps less
// than KRYLOV_DEFLATION of its length when made orthogonal to the others is left out. Narrow
// blocks reach a higher power of K^-1 M for the same number of vectors: the values settle with
// fewer vectors (240 of 12 against 359 of 24 for 50 modes of a large building), which keeps the
// sequence cheaper to hold orthogonal, while the solves, narrower but more of them, take about as
// long; and where the band caps the sequence, the same room holds a better start.
constexpr int KRYLOV_BLOCK = 12;
constexpr int KRYLOV_BLOCKS = 32;
constexpr double KRYLOV_TOLERANCE = 1e-10;
constexpr double KRYLOV_DEFLATION = 1e-8;
constexpr int KRYLOV_MIN_WIDTH = 4;  // half band per vector of the subspace

// Vectors stored equation by equation, `ld` values per equation.
struct Columns {
    double* v;
    size_t ld;
    double& at(size_t i, size_t j) const { return v[i * ld + j]; }
};

// scratch := M times the bb columns of v from `from` on, packed (bb values per equation).
void mass_times(const Columns& v, size_t n, int from, int bb, const std::vector<double>& mass,
                EigenVectors& scratch, int threads) {
    scratch.resize(n * idx(bb));
    for_row_shares(static_cast<int>(n), threads, [&](size_t i0, size_t i1) {
        for (size_t i = i0; i < i1; ++i)
            for (int j = 0; j < bb; ++j)
                scratch[i * idx(bb) + idx(j)] = mass[i] * v.at(i, idx(from + j));
    });
}

// The ratio of what is left of a vector to its length below which the Gram matrix no longer tells
// it reliably from the vectors before it; such a block goes vector by vector.
constexpr double GRAM_SAFE_RATIO = 1e-5;

// Makes the bb columns from `from` on M-orthonormal to each other as Gram-Schmidt does, through
// their Gram matrix: V := V R^-1 with R^T R = V^T M V, twice (the second pass restores the digits
// the first lost to the condition). Two passes over the vectors instead of one per pair. Returns
// false when a vector keeps less than GRAM_SAFE_RATIO of its length; v then spans what it spanned.
bool gram_orthonormalise(const Columns& v, int neq, int from, int bb,
                         const std::vector<double>& mass, EigenVectors& scratch, int threads) {
    const size_t n = idx(neq);
    std::vector<double> g(idx(bb) * idx(bb));
    for (int pass = 0; pass < 2; ++pass) {
        mass_times(v, n, from, bb, mass, scratch, threads);
        tall_inner(neq, bb, bb, v.v + from, static_cast<int>(v.ld), scratch.data(), bb, g.data(),
                   bb, threads);
        // Cholesky, upper: row j of R from the Gram matrix's row j.
        for (int j = 0; j < bb; ++j) {
            double* const rj = g.data() + idx(j) * idx(bb);
            const double before = rj[j];
            double d = before;
            for (int l = 0; l < j; ++l) {
                const double r = g[idx(l) * idx(bb) + idx(j)];
                d -= r * r;
            }
            if (!(before > 0) || !std::isfinite(d) ||
                !(d > GRAM_SAFE_RATIO * GRAM_SAFE_RATIO * before))
                return false;
            rj[j] = std::sqrt(d);
            for (int c = j + 1; c < bb; ++c) {
                double x = rj[c];
                for (int l = 0; l < j; ++l)
                    x -= g[idx(l) * idx(bb) + idx(j)] * g[idx(l) * idx(bb) + idx(c)];
                rj[c] = x / rj[j];
            }
        }
        // V := V R^-1 as one product (R^-1 is small; a triangular solve with many rows and few
        // columns runs far below the speed of a product).
        std::vector<double> ri(idx(bb) * idx(bb), 0.0);
        for (int c = 0; c < bb; ++c) {
            // Column c of R^-1 by back substitution.
            ri[idx(c) * idx(bb) + idx(c)] = 1.0 / g[idx(c) * idx(bb) + idx(c)];
            for (int r = c - 1; r >= 0; --r) {
                double x = 0;
                for (int l = r + 1; l <= c; ++l)
                    x += g[idx(r) * idx(bb) + idx(l)] * ri[idx(l) * idx(bb) + idx(c)];
                ri[idx(r) * idx(bb) + idx(c)] = -x / g[idx(r) * idx(bb) + idx(r)];
            }
        }
        for_row_shares(neq, threads, [&](size_t i0, size_t i1) {
            for (size_t i = i0; i < i1; ++i)
                for (int j = 0; j < bb; ++j) scratch[i * idx(bb) + idx(j)] = v.at(i, idx(from + j));
        });
        tall_times_small(neq, bb, bb, 1.0, scratch.data(), bb, ri.data(), bb, 0.0, v.v + from,
                         static_cast<int>(v.ld), threads);
    }
    return true;
}

// The bb columns of x M-orthonormal to each other vector by vector, on a copy that holds each
// vector in one piece, which tells how much of each vector is left to the last digits: for a
// block whose vectors are nearly dependent. Dependent ones are dropped, the rest moved together;
// returns the columns kept.
int orthonormalise_one_by_one(const Columns& v, int neq, int bb, const std::vector<double>& mass) {
    const size_t n = idx(neq);
    EigenVectors x(idx(bb) * n);
    for (size_t i = 0; i < n; ++i)
        for (int j = 0; j < bb; ++j) x[idx(j) * n + i] = v.at(i, idx(j));
    auto m_dot = [&](const double* a, const double* b) {
        double sum = 0;
        for (size_t i = 0; i < n; ++i) sum += a[i] * mass[i] * b[i];
        return sum;
    };
    int kept = 0;
    for (int j = 0; j < bb; ++j) {
        double* const xj = x.data() + idx(j) * n;
        const double before = std::sqrt(std::max(m_dot(xj, xj), 0.0));
        for (int sweep = 0; sweep < 2; ++sweep)
            for (int l = 0; l < kept; ++l) {
                const double* const xl = x.data() + idx(l) * n;
                const double c = m_dot(xl, xj);
                for (size_t i = 0; i < n; ++i) xj[i] -= c * xl[i];
            }
        const double after = std::sqrt(std::max(m_dot(xj, xj), 0.0));
        if (!(after > KRYLOV_DEFLATION * before) || !std::isfinite(after)) continue;
        double* const xk = x.data() + idx(kept) * n;
        for (size_t i = 0; i < n; ++i) xk[i] = xj[i] / after;
        ++kept;
    }
    for (size_t i = 0; i < n; ++i)
        for (int j = 0; j < kept; ++j) v.at(i, idx(j)) = x[idx(j) * n + i];
    return kept;
}

// Makes the bb columns of x M-orthonormal to columns [0, from) of v (twice, as one pass loses
// orthogonality) and to each other, and stores them in v from column `from` on; columns that are
// (nearly) dependent are dropped and the rest moved together, in x too. Returns the columns kept.
// The block is worked on in x, whose rows are short, and stored in v once. `known`, where given,
// holds the first sweep's V_old^T M X (from x bb), which the caller has formed already.
int m_orthonormalise(const Columns& v, int neq, int from, const Columns& x, int bb,
                     const std::vector<double>& mass, EigenVectors& scratch, int threads,
                     const std::vector<double>* known) {
    const size_t n = idx(neq);
    if (from > 0) {
        // c = V_old^T M X, X -= V_old c; the first sweep's update and the second's product in one
        // pass over V_old.
        std::vector<double> c(idx(from) * idx(bb)), c2(c.size());
        if (known != nullptr) {
            c = *known;
        } else {
            mass_times(x, n, 0, bb, mass, scratch, threads);
            tall_inner(neq, from, bb, v.v, static_cast<int>(v.ld), scratch.data(), bb, c.data(), bb,
                       threads);
        }
        tall_update_inner(neq, from, bb, v.v, static_cast<int>(v.ld), c.data(), x.v,
                          static_cast<int>(x.ld), mass.data(), c2.data(), threads);
        tall_times_small(neq, bb, from, -1.0, v.v, static_cast<int>(v.ld), c2.data(), bb, 1.0, x.v,
                         static_cast<int>(x.ld), threads);
    }
    const int kept = gram_orthonormalise(x, neq, 0, bb, mass, scratch, threads)
                         ? bb
                         : orthonormalise_one_by_one(x, neq, bb, mass);
    for_row_shares(neq, threads, [&](size_t i0, size_t i1) {
        for (size_t i = i0; i < i1; ++i)
            for (int j = 0; j < kept; ++j) v.at(i, idx(from + j)) = x.at(i, idx(j));
    });
    return kept;
}

// Start vectors from a block Krylov sequence of K^-1 M that begins with the first block of the
// plain start `r`: the Ritz vectors of the q lowest eigenvalues of the whole space, which holds
// the p lowest modes nearly converged, so that the subspace iteration needs few passes. With V
// M-orthonormal the Ritz values are the inverses of the eigenvalues of V^T M K^-1 M V. On
// success `r` holds M times the Ritz vectors and `values` their eigenvalues; false leaves `r` as
// it was.
bool krylov_start(EigenStiffness& k, const std::vector<double>& diagonal,
                  const std::vector<double>& mass, int p, int q, EigenVectors& r,
                  std::vector<double>& values) {
    const int neq = k.equations();
    const size_t n = idx(neq);
    int usable = 0;
    for (size_t i = 0; i < n; ++i)
        if (mass[i] > 0 && diagonal[i] != 0) ++usable;
    // Where a solve costs little against keeping the sequence orthogonal (narrow bands), the
    // plain subspace iteration is faster; the sequence holds at most half as much as the band.
    if (k.solve_width() < KRYLOV_MIN_WIDTH * q) return false;
    const int b = std::min(KRYLOV_BLOCK, q);
    const int threads = band_threads();
    const int cap = std::min({usable, q + KRYLOV_BLOCKS * b, k.solve_width() / 2});
    if (cap < q + b) return false;
    const size_t ld = idx(cap);
    // Only the columns the sequence has reached are ever read: the block is not cleared, and its
    // pages are first touched by the threads that store the first block.
    const LargeBlock vv = large_block(n * ld * sizeof(double));
    // The block the sequence goes on with (x_ld values per equation), then its images.
    EigenVectors xs(n * idx(b)), block, scratch;
    size_t x_ld = idx(b);
    const Columns v{reinterpret_cast<double*>(vv.get()), ld};
    // The first block: the plain start vectors divided by the mass again.
    for_row_shares(neq, threads, [&](size_t i0, size_t i1) {
        for (size_t i = i0; i < i1; ++i)
            for (int j = 0; j < b; ++j)
                xs[i * x_ld + idx(j)] = mass[i] > 0 ? r[i * idx(q) + idx(j)] / mass[i] : 0.0;
    });
    std::vector<double> t(ld * ld, 0.0), y, theta, previous, ritz;
    // The eigenvalues of T's first `size` rows and columns in theta (ascending), with job 'V' their
    // vectors in y.
    auto t_eigen = [&](int size, char job) {
        y.resize(idx(size) * idx(size));
        for (int i = 0; i < size; ++i)
            std::copy_n(t.data() + idx(i) * ld, size, y.data() + idx(i) * idx(size));
        theta.resize(idx(size));
        return LAPACKE_dsyev(LAPACK_ROW_MAJOR, job, 'U', size, y.data(), size, theta.data()) == 0;
    };
    int m = 0;
    int used = 0;  // basis vectors of the last Ritz step, its vectors in y
    int next = b;
    // V^T M of the block the sequence goes on with, known from T's new columns.
    std::vector<double> known;
    bool have_known = false;
    while (next > 0) {
        run_progress(m, cap);
        const Columns xb{xs.data(), x_ld};
        const int kept = m_orthonormalise(v, neq, m, xb, next, mass, scratch, threads,
                                          have_known ? &known : nullptr);
        if (kept == 0) break;
        // The new block's images K^-1 M V, solved together; T's new columns V^T M (K^-1 M V).
        mass_times(xb, n, 0, kept, mass, block, threads);
        k.solve(block.data(), kept);
        const int total = m + kept;
        scratch.resize(n * idx(kept));
        for_row_shares(neq, threads, [&](size_t i0, size_t i1) {
            for (size_t i = i0; i < i1; ++i)
                for (int j = 0; j < kept; ++j)
                    scratch[i * idx(kept) + idx(j)] = mass[i] * block[i * idx(kept) + idx(j)];
        });
        std::vector<double> c(idx(total) * idx(kept));
        tall_inner(neq, total, kept, v.v, static_cast<int>(ld), scratch.data(), kept, c.data(),
                   kept, threads);
        for (int i = 0; i < total; ++i)
            for (int j = 0; j < kept; ++j) {
                const size_t col = idx(m + j);
                const double x = c[idx(i) * idx(kept) + idx(j)];
                if (idx(i) < idx(m) || idx(i) <= col) {
                    t[idx(i) * ld + col] = x;
                    t[col * ld + idx(i)] = x;
                } else {
                    // Within the new block both halves were computed: their mean keeps T
                    // symmetric.
                    t[idx(i) * ld + col] = t[col * ld + idx(i)] = 0.5 * (x + t[idx(i) * ld + col]);
                }
            }
        m = total;
        next = std::min(kept, cap - m);
        // The next block is this one's images, whose V^T M the new columns of T hold already.
        have_known = next == kept;
        if (have_known) known = std::move(c);
        if (m >= q) {
            // The values tell when the sequence has settled; the vectors are needed of the last
            // step only.
            if (!t_eigen(m, 'N')) return false;
            // Ascending theta: the lowest eigenvalues are the inverses of the last ones.
            if (!(theta[idx(m - q)] > 0)) return false;
            ritz.resize(idx(q));
            for (int j = 0; j < q; ++j) ritz[idx(j)] = 1.0 / theta[idx(m - 1 - j)];
            bool settled = previous.size() == idx(q);
            for (int i = 0; i < p && settled; ++i)
                settled = std::fabs(ritz[idx(i)] - previous[idx(i)]) <=
                          KRYLOV_TOLERANCE * std::fabs(ritz[idx(i)]);
            previous = ritz;
            used = m;
            if (settled) break;
        }
        // The next block: the images of this one.
        xs.swap(block);
        x_ld = idx(kept);
    }
    if (used < q) return false;
    // The vectors of the last Ritz step: T's first `used` rows and columns have not changed since.
    if (!t_eigen(used, 'V')) return false;
    // The q lowest Ritz vectors V y, times M.
    std::vector<double> ys(idx(used) * idx(q));
    for (int i = 0; i < used; ++i)
        for (int j = 0; j < q; ++j)
            ys[idx(i) * idx(q) + idx(j)] = y[idx(i) * idx(used) + idx(used - 1 - j)];
    tall_times_small(neq, q, used, 1.0, v.v, static_cast<int>(ld), ys.data(), q, 0.0, r.data(), q,
                     threads);
    for_row_shares(neq, threads, [&](size_t i0, size_t i1) {
        for (size_t i = i0; i < i1; ++i)
            for (int j = 0; j < q; ++j) r[i * idx(q) + idx(j)] *= mass[i];
    });
    values = previous;
    return true;
}

// The subspace's eigenproblem AR x = lambda BR x by a Cholesky factor of BR and a symmetric
// eigensolver: the values ascending, the vectors BR-orthonormal in the columns of x (row-major).
// For where the generalized Jacobi gives up on a sound subspace: when its eigenvalues come in equal
// pairs (the two bending planes of a doubly symmetric member), the rotations of nearly equal pairs
// are nearly singular, and rounding then leaves a diagonal entry that is not positive. False when
// BR is not positive definite or an eigenvalue is not positive.
bool projected_eigen(std::vector<double> a, std::vector<double> b, int q,
                     std::vector<double>& values, std::vector<double>& x) {
    std::vector<double> w(idx(q));
    if (LAPACKE_dsygv(LAPACK_ROW_MAJOR, 1, 'V', 'U', q, a.data(), q, b.data(), q, w.data()) != 0)
        return false;
    if (!std::all_of(w.begin(), w.end(), [](double v) { return v > 0 && std::isfinite(v); }))
        return false;
    values = std::move(w);
    x = std::move(a);
    return true;
}

// One subspace iteration with q vectors on the factorised K; 0 when the p lowest eigenvalues
// converged, -1 otherwise. A retry starts from the vectors the previous attempt reached (`warm`,
// `warm_width` per equation).
int iterate(EigenStiffness& k, const std::vector<double>& diagonal, const std::vector<double>& mass,
            int p, int q, int pass_limit, EigenSolution& out, std::FILE* file,
            const EigenVectors& warm, int warm_width) {
    const int neq = k.equations();
    const size_t n = idx(neq);
    const size_t w = idx(q);
    EigenVectors r(n * w);
    start_vectors(diagonal, mass, q, r, file);
    run_step_text("Dynamische Berechnung", "", "Eigenfrequenzen Iteration");
    std::vector<double> ar(w * w), br(w * w), x, values, previous(w, 0.0);
    if (warm_width > 0 && warm.size() == n * idx(warm_width)) {
        const size_t reached = std::min(idx(warm_width), w);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < reached; ++j)
                r[i * w + j] = mass[i] * warm[i * idx(warm_width) + j];
    } else {
        // The first pass then compares with the Ritz values of the Krylov space.
        std::vector<double> ritz;
        if (krylov_start(k, diagonal, mass, p, q, r, ritz)) previous = ritz;
    }
    file_protocol(file, "nach h4805\n");
    EigenVectors mr(n * w);
    const int threads = band_threads();
    int converged = 0;  // 1 converged, 2 gave up
    int pass = 0;
    for (;;) {
        run_progress(pass, pass_limit);
        ++pass;
        file_protocol(file, "************** nite = %d\n", pass);
        // From the second pass on R := M R; MR := R to be solved.
        for_row_shares(neq, threads, [&](size_t i0, size_t i1) {
            for (size_t i = i0; i < i1; ++i)
                for (size_t j = 0; j < w; ++j) {
                    if (pass > 1) r[i * w + j] *= mass[i];
                    mr[i * w + j] = r[i * w + j];
                }
        });

        // AR = R^T K^-1 R, all vectors solved in one pass; R is then replaced by K^-1 R.
        k.solve(mr.data(), q);
        tall_inner(neq, q, q, mr.data(), q, r.data(), q, ar.data(), q, threads);
        for (int j = 0; j < q; ++j)
            for (int l = j; l < q; ++l) {
                const double v = ar[idx(j * q + l)];
                ar[idx(l * q + j)] = v;
                file_protocol(file, " ar: ij = %d art = %e\n", j * q + l + 1, v);
            }
        r.swap(mr);

        // BR = R^T M R.
        for_row_shares(neq, threads, [&](size_t i0, size_t i1) {
            for (size_t i = i0; i < i1; ++i)
                for (size_t j = 0; j < w; ++j) mr[i * w + j] = mass[i] * r[i * w + j];
        });
        tall_inner(neq, q, q, r.data(), q, mr.data(), q, br.data(), q, threads);
        for (int j = 0; j < q; ++j)
            for (int l = j; l < q; ++l) {
                br[idx(l * q + j)] = br[idx(j * q + l)];
                file_protocol(file, " br: ij = %d brt = %e\n", j * q + l + 1, br[idx(j * q + l)]);
            }

        const std::vector<double> ar_kept = ar, br_kept = br;
        const int jacobi = eigen_jacobi(ar, br, q, values, x);
        file_protocol(file, " RT(4801) = %d\n", jacobi);
        if (jacobi != 0) {
            if (!projected_eigen(ar_kept, br_kept, q, values, x)) return -1;
            file_protocol(file, " Cholesky und symmetrische Eigenwerte statt Jacobi\n");
        }

        // Ascending order, columns of x with their values.
        std::vector<int> order(w);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&values](int a, int b) { return values[idx(a)] < values[idx(b)]; });
        std::vector<double> sorted(w), xs(w * w);
        for (int j = 0; j < q; ++j) {
            sorted[idx(j)] = values[idx(order[idx(j)])];
            for (int i = 0; i < q; ++i) xs[idx(i * q + j)] = x[idx(i * q + order[idx(j)])];
        }
        values = sorted;

        // R := R X.
        tall_times_small(neq, q, q, 1.0, r.data(), q, xs.data(), q, 0.0, mr.data(), q, threads);
        r.swap(mr);
        if (converged > 0) break;

        bool all = true;
        for (int i = 0; i < p; ++i) {
            const double change = std::fabs(values[idx(i)] - previous[idx(i)]);
            if (!(change <= ITERATION_TOLERANCE * std::fabs(values[idx(i)]))) all = false;
        }
        if (all)
            converged = 1;
        else if (pass < pass_limit)
            previous = values;
        else
            converged = 2;
    }
    out.values = values;
    out.shapes = std::move(r);
    out.passes = pass;
    out.subspace = q;
    return converged == 1 ? 0 : -1;
}

// Whether a factorisation of K - sigma M finds more eigenvalues below sigma than the iteration
// delivered: then the iteration has passed a mode by.
bool missed_modes(EigenStiffness& k, const std::vector<double>& mass, int p, EigenSolution& out) {
    const double sigma = out.values[idx(p - 1)] * (1.0 + STURM_MARGIN);
    const int negatives = k.negatives_below(sigma, mass);
    out.sturm_count = negatives;
    const auto found = std::count_if(out.values.begin(), out.values.end(),
                                     [sigma](double v) { return v < sigma; });
    return negatives > found;
}

}  // namespace

int eigen_ldlt(Skyline& k, int& negatives, std::FILE* protocol_file) {
    std::vector<double>& a = k.a;
    const std::vector<int>& maxa = k.maxa;
    negatives = 0;
    int last = 0;
    for (int n = 0; n < k.neq; ++n) {
        const int kn = maxa[idx(n)];
        if (a[idx(kn)] == 0.0) continue;  // nothing holds this equation: left out
        const int kl = kn + 1;
        const int ku = maxa[idx(n + 1)] - 1;
        const int kh = ku - kl;
        if (kh > 0) {
            int row = n - kh;
            int ic = 0;
            int klt = ku;
            for (int j = 1; j <= kh; ++j) {
                ++ic;
                --klt;
                const int ki = maxa[idx(row)];
                const int nd = maxa[idx(row + 1)] - ki - 1;
                if (nd > 0) {
                    const int kk = std::min(ic, nd);
                    double c = 0;
                    for (int l = 1; l <= kk; ++l) c += a[idx(ki + l)] * a[idx(klt + l)];
                    a[idx(klt)] -= c;
                }
                ++row;
            }
        }
        if (kh >= 0) {
            int row = n;
            double b = 0;
            for (int kk = kl; kk <= ku; ++kk) {
                --row;
                const double pivot = a[idx(maxa[idx(row)])];
                const double c = pivot != 0.0 ? a[idx(kk)] / pivot : 0.0;
                b += c * a[idx(kk)];
                a[idx(kk)] = c;
            }
            a[idx(kn)] -= b;
        }
        const double d = a[idx(kn)];
        if (d < 0) ++negatives;
        if (!(d > PIVOT_MIN)) {
            file_protocol(protocol_file, " negativ def bei n = %d w = %f\n", n + 1, d);
            last = n + 1;
        }
    }
    return last;
}

namespace {

// Forward reduction, division by the pivots and back-substitution for W vectors stored equation
// by equation. Every vector sees the same operations in the same order as it would alone.
template <int W>
void reduce_back_rows(const Skyline& k, double* v) {
    const std::vector<double>& a = k.a;
    const std::vector<int>& maxa = k.maxa;
    const int neq = k.neq;
    // Sums and the current row are kept apart from v, so that the inner loops can be vectorised.
    double sum[W];
    double current[W];
    for (int n = 0; n < neq; ++n) {
        const int kl = maxa[idx(n)] + 1;
        const int ku = maxa[idx(n + 1)] - 1;
        for (int j = 0; j < W; ++j) sum[j] = 0.0;
        int row = n;
        for (int kk = kl; kk <= ku; ++kk) {
            const double akk = a[idx(kk)];
            const double* vr = v + idx(--row) * W;
            for (int j = 0; j < W; ++j) sum[j] += akk * vr[j];
        }
        double* vn = v + idx(n) * W;
        for (int j = 0; j < W; ++j) vn[j] -= sum[j];
    }
    for (int n = 0; n < neq; ++n) {
        const double d = a[idx(maxa[idx(n)])];
        double* vn = v + idx(n) * W;
        for (int j = 0; j < W; ++j) vn[j] = d != 0.0 ? vn[j] / d : 0.0;
    }
    for (int n = neq - 1; n > 0; --n) {
        const int kl = maxa[idx(n)] + 1;
        const int ku = maxa[idx(n + 1)] - 1;
        int row = n;
        const double* vn = v + idx(n) * W;
        for (int j = 0; j < W; ++j) current[j] = vn[j];
        for (int kk = kl; kk <= ku; ++kk) {
            const double akk = a[idx(kk)];
            double* vr = v + idx(--row) * W;
            for (int j = 0; j < W; ++j) vr[j] -= akk * current[j];
        }
    }
}

}  // namespace

void eigen_reduce_back(const Skyline& k, double* v) {
    reduce_back_rows<1>(k, v);
}

void eigen_reduce_back(const Skyline& k, double* v, int width) {
    if (width == BLOCK) {
        reduce_back_rows<BLOCK>(k, v);
        return;
    }
    // Other widths go through blocks of BLOCK vectors.
    const size_t n = idx(k.neq);
    std::vector<double> block(n * BLOCK);
    for (int j0 = 0; j0 < width; j0 += BLOCK) {
        const int used = std::min(BLOCK, width - j0);
        for (size_t i = 0; i < n; ++i)
            for (int b = 0; b < BLOCK; ++b)
                block[i * BLOCK + idx(b)] = b < used ? v[i * idx(width) + idx(j0 + b)] : 0.0;
        reduce_back_rows<BLOCK>(k, block.data());
        for (size_t i = 0; i < n; ++i)
            for (int b = 0; b < used; ++b)
                v[i * idx(width) + idx(j0 + b)] = block[i * BLOCK + idx(b)];
    }
}

int eigen_jacobi(std::vector<double>& av, std::vector<double>& bv, int q,
                 std::vector<double>& values, std::vector<double>& xv, double tolerance,
                 int max_sweeps) {
    std::FILE* file = g_eigen_file;
    auto A = [&av, q](int i, int j) -> double& { return av[idx(i * q + j)]; };
    auto B = [&bv, q](int i, int j) -> double& { return bv[idx(i * q + j)]; };
    auto X = [&xv, q](int i, int j) -> double& { return xv[idx(i * q + j)]; };
    values.assign(idx(q), 0.0);
    std::vector<double> previous(idx(q));
    xv.assign(idx(q * q), 0.0);
    for (int i = 0; i < q; ++i) {
        if (!(A(i, i) > 0) || !(B(i, i) > 0)) return 1;
        values[idx(i)] = previous[idx(i)] = A(i, i) / B(i, i);
        X(i, i) = 1.0;
        file_protocol(file, " i = %d: fr[iia] = %e fr[iib] = %e\n", i + 1, A(i, i), B(i, i));
        file_protocol(file, " eigw[%d] = %f\n", i + 1, values[idx(i)]);
    }
    auto scale = [&]() {
        for (int i = 0; i < q; ++i) {
            const double s = std::sqrt(B(i, i));
            for (int l = 0; l < q; ++l) X(l, i) /= s;
        }
        return 0;
    };
    if (q == 1) return scale();
    for (int sweep = 1;; ++sweep) {
        const double e = std::pow(0.01, sweep);
        const double eps = e * e;
        file_protocol(file, "*********** nsweep = %d\n", sweep);
        file_protocol(file, " eps = %e\n", eps);
        for (int j = 0; j < q - 1; ++j)
            for (int k = j + 1; k < q; ++k) {
                const double eptola = A(j, k) * A(j, k) / (A(j, j) * A(k, k));
                const double eptolb = B(j, k) * B(j, k) / (B(j, j) * B(k, k));
                file_protocol(file, " eptola = %f\n", eptola);
                file_protocol(file, " eptolb = %f\n", eptolb);
                if (eptola < eps && eptolb < eps) continue;
                const double akk = A(k, k) * B(j, k) - B(k, k) * A(j, k);
                const double ajj = A(j, j) * B(j, k) - B(j, j) * A(j, k);
                const double ab = A(j, j) * B(k, k) - A(k, k) * B(j, j);
                const double check = (ab * ab + 4.0 * akk * ajj) / 4.0;
                if (!(check >= 0)) return 2;
                const double root = std::sqrt(check);
                const double d1 = ab / 2.0 + root;
                const double d2 = ab / 2.0 - root;
                const double den = std::fabs(d2) > std::fabs(d1) ? d2 : d1;
                file_protocol(file, " den = %f\n", den);
                double ca, cg;
                if (den == 0.0) {
                    ca = 0.0;
                    cg = -A(j, k) / A(k, k);
                } else {
                    ca = akk / den;
                    cg = -ajj / den;
                }
                // Both triangles are kept equal, so one pass over the other rows serves both.
                for (int i = 0; i < q; ++i) {
                    if (i == j || i == k) continue;
                    const double aj = A(i, j), bj = B(i, j), ak = A(i, k), bk = B(i, k);
                    A(i, j) = A(j, i) = aj + cg * ak;
                    B(i, j) = B(j, i) = bj + cg * bk;
                    A(i, k) = A(k, i) = ak + ca * aj;
                    B(i, k) = B(k, i) = bk + ca * bj;
                }
                const double ak = A(k, k), bk = B(k, k);
                A(k, k) = ak + 2.0 * ca * A(j, k) + ca * ca * A(j, j);
                B(k, k) = bk + 2.0 * ca * B(j, k) + ca * ca * B(j, j);
                A(j, j) = A(j, j) + 2.0 * cg * A(j, k) + cg * cg * ak;
                B(j, j) = B(j, j) + 2.0 * cg * B(j, k) + cg * cg * bk;
                A(j, k) = A(k, j) = 0.0;
                B(j, k) = B(k, j) = 0.0;
                for (int i = 0; i < q; ++i) {
                    const double xj = X(i, j), xk = X(i, k);
                    X(i, j) = xj + cg * xk;
                    X(i, k) = xk + ca * xj;
                }
            }
        for (int i = 0; i < q; ++i) {
            if (!(A(i, i) > 0) || !(B(i, i) > 0)) return 1;
            values[idx(i)] = A(i, i) / B(i, i);
            file_protocol(file, " eigw[%d] = %e\n", i + 1, values[idx(i)]);
        }
        bool done = true;
        for (int i = 0; i < q; ++i)
            if (std::fabs(values[idx(i)] - previous[idx(i)]) > tolerance * previous[idx(i)])
                done = false;
        if (done)
            for (int j = 0; j < q - 1 && done; ++j)
                for (int k = j + 1; k < q; ++k) {
                    const double epsa = A(j, k) * A(j, k) / (A(j, j) * A(k, k));
                    const double epsb = B(j, k) * B(j, k) / (B(j, j) * B(k, k));
                    file_protocol(file, " epsa = %f\n", epsa);
                    file_protocol(file, " epsb = %f\n", epsb);
                    if (!(epsa < tolerance * tolerance) || !(epsb < tolerance * tolerance)) {
                        done = false;
                        break;
                    }
                }
        if (done) {
            file_protocol(file, "vor 255\n");
            return scale();
        }
        previous = values;
        if (sweep >= max_sweeps) return scale();
    }
}

int eigen_subspace_solve(Skyline& k, const std::vector<double>& mass, int p, EigenSolution& out,
                         std::FILE* file, int pass_limit) {
    EigenSkyline sky(k);
    return eigen_subspace_solve(sky, mass, p, out, file, pass_limit);
}

int eigen_subspace_solve(EigenStiffness& k, const std::vector<double>& mass, int p,
                         EigenSolution& out, std::FILE* file, int pass_limit) {
    const int neq = k.equations();
    out = EigenSolution{};
    const std::vector<double> diagonal = k.diagonal();
    // Equations that can carry a start vector: with mass and with stiffness.
    int usable = 0;
    for (int i = 0; i < neq; ++i)
        if (mass[idx(i)] > 0 && diagonal[idx(i)] != 0) ++usable;
    if (usable < p) file_protocol(file, "nicht gen\xfcgend angeregte freiheitsgrade\n");
    p = std::min(p, usable);
    if (p <= 0) return -1;

    const int isw = k.factorise(file);
    file_protocol(file, "nach 3659 isw = %d\n", isw);
    if (isw > 0) return isw;

    // Twice the wanted modes: with p + 8 vectors the rate lambda_p / lambda_q+1 of the highest
    // wanted mode comes close to 1 when many modes are wanted, and the first subspace used up all
    // its passes before a larger one was tried.
    int q = std::min(usable, 2 * p);
    for (int attempt = 1;; ++attempt) {
        const EigenVectors warm = std::move(out.shapes);
        const int rc = iterate(k, diagonal, mass, p, q, pass_limit, out, file, warm, out.subspace);
        bool ok = rc == 0;
        if (ok && q < usable) ok = !missed_modes(k, mass, p, out);
        if (ok) break;
        if (q >= usable || attempt >= ATTEMPTS) return -1;
        q = std::min(usable, 2 * q);
    }

    // Keep the p lowest (moved together within the rows, which only moves values towards the
    // front), each scaled to a generalized mass of 1.
    const size_t q_kept = idx(out.subspace);
    EigenVectors& phi = out.shapes;
    for (size_t i = 0; i < idx(neq); ++i)
        for (size_t j = 0; j < idx(p); ++j) phi[i * idx(p) + j] = phi[i * q_kept + j];
    phi.resize(idx(p) * idx(neq));
    out.values.resize(idx(p));
    out.modes = p;
    // Row by row over the shapes, each mode's sum in the order of the equations.
    std::vector<double> rm(idx(p), 0.0);
    for (size_t i = 0; i < idx(neq); ++i)
        for (size_t j = 0; j < idx(p); ++j) {
            const double v = phi[i * idx(p) + j];
            rm[j] += v * v * mass[i];
        }
    for (size_t j = 0; j < idx(p); ++j) {
        if (!(rm[j] > 0) || !std::isfinite(rm[j]) || !(out.values[j] > 0)) return -1;
        rm[j] = 1.0 / std::sqrt(rm[j]);
    }
    for (size_t i = 0; i < idx(neq); ++i)
        for (size_t j = 0; j < idx(p); ++j) phi[i * idx(p) + j] *= rm[j];
    return 0;
}

std::vector<double> EigenSkyline::diagonal() const {
    std::vector<double> d(idx(k_.neq));
    for (int i = 0; i < k_.neq; ++i) d[idx(i)] = k_.a[idx(k_.maxa[idx(i)])];
    return d;
}

int EigenSkyline::solve_width() const {
    return k_.neq > 0 ? static_cast<int>(k_.a.size() / idx(k_.neq)) : 0;
}

int EigenSkyline::factorise(std::FILE* protocol_file) {
    original_ = k_.a;
    int negatives = 0;
    return eigen_ldlt(k_, negatives, protocol_file);
}

void EigenSkyline::solve(double* v, int width) {
    eigen_reduce_back(k_, v, width);
}

int EigenSkyline::negatives_below(double sigma, const std::vector<double>& mass) {
    Skyline shifted;
    shifted.neq = k_.neq;
    shifted.maxa = k_.maxa;
    shifted.a = original_;
    for (int i = 0; i < k_.neq; ++i) shifted.a[idx(k_.maxa[idx(i)])] -= sigma * mass[idx(i)];
    int negatives = 0;
    eigen_ldlt(shifted, negatives, nullptr);
    return negatives;
}

EigenBand::EigenBand(int neq, int w, double* band, Assemble assemble)
    : neq_(neq), w_(w), band_(band), assemble_(std::move(assemble)), factorised_(false) {
    assemble_(band_, 0.0, nullptr);
    diagonal_.resize(idx(neq_));
    for (int r = 0; r < neq_; ++r) diagonal_[idx(r)] = band_[idx(r) * idx(w_)];
}

EigenBand::EigenBand(int neq, int w, double* band, Assemble assemble, std::vector<double> diagonal)
    : neq_(neq),
      w_(w),
      band_(band),
      assemble_(std::move(assemble)),
      diagonal_(std::move(diagonal)),
      factorised_(true) {}

void EigenBand::refactorise() {
    assemble_(band_, 0.0, nullptr);
    band_factor_all(BandSystem{.neq = neq_, .w = w_, .a = band_});
    factorised_ = true;
}

int EigenBand::factorise(std::FILE* protocol_file) {
    if (!factorised_) {
        band_factor_all(BandSystem{.neq = neq_, .w = w_, .a = band_});
        factorised_ = true;
    }
    // The pivots judged in their order, as the skyline factorisation meets them.
    int last = 0;
    for (int r = 0; r < neq_; ++r) {
        if (diagonal_[idx(r)] == 0.0) continue;
        const double d = band_[idx(r) * idx(w_)];
        if (!(d > PIVOT_MIN)) {
            file_protocol(protocol_file, " negativ def bei n = %d w = %f\n", r + 1, d);
            last = r + 1;
        }
    }
    return last;
}

void EigenBand::solve(double* v, int width) {
    if (!factorised_) refactorise();
    band_solve_factored(BandSystem{.neq = neq_, .w = w_, .a = band_, .b = v, .m = width}, width);
}

int EigenBand::negatives_below(double sigma, const std::vector<double>& mass) {
    assemble_(band_, sigma, &mass);
    factorised_ = false;
    std::vector<char> held(idx(neq_));
    for (int r = 0; r < neq_; ++r) held[idx(r)] = band_[idx(r) * idx(w_)] != 0.0;
    band_factor_all(BandSystem{.neq = neq_, .w = w_, .a = band_});
    int negatives = 0;
    for (int r = 0; r < neq_; ++r)
        if (held[idx(r)] && band_[idx(r) * idx(w_)] < 0) ++negatives;
    return negatives;
}

EigenSparse::EigenSparse(SparseLdlt& k, std::vector<double> diagonal, int threads, bool factorised)
    : k_(k),
      diagonal_(std::move(diagonal)),
      threads_(std::max(threads, 1)),
      factorised_(factorised) {}

void EigenSparse::factorise_k() {
    k_.factorise(0.0, nullptr, threads_);
    factorised_ = true;
}

int EigenSparse::factorise(std::FILE* protocol_file) {
    if (!factorised_) factorise_k();
    const double d = k_.smallest_pivot();
    if (d > PIVOT_MIN) return 0;
    const int r = k_.smallest_pivot_equation();
    file_protocol(protocol_file, " negativ def bei n = %d w = %f\n", r + 1, d);
    return r + 1;
}

void EigenSparse::solve(double* v, int width) {
    if (!factorised_) factorise_k();
    k_.solve(v, width, width, threads_);
}

int EigenSparse::negatives_below(double sigma, const std::vector<double>& mass) {
    factorised_ = false;
    k_.factorise(sigma, mass.data(), threads_);
    return k_.negatives();
}

int EigenSparse::solve_width() const {
    const int neq = k_.equations();
    return neq > 0 ? static_cast<int>(k_.factor_entries() / neq) : 0;
}

void eigen_lend_band(double* band, int w, bool factorised) {
    g_eigen.lent = band;
    g_eigen.lent_w = band != nullptr ? w : 0;
    g_eigen.lent_factorised = band != nullptr && factorised;
}

void eigen_set_sparse(int mode) {
    g_sparse_mode = mode;
}

bool eigen_solved_sparse() {
    return g_solved_sparse;
}

bool eigen_sparse_prepare(int band_w) {
    g_eigen.sparse.reset();
    g_eigen.sparse_factorised = false;
    if (g_sparse_mode < 0 || g_eigen.p == 0 || g_eigen.neq == 0) return false;
    std::vector<std::array<int, 2>> pairs;
    pairs.reserve(idx(g_eigen.elements));
    for (int e = 0; e < g_eigen.elements; ++e) {
        const int a = g_eigen.directory[idx(2 * e)], b = g_eigen.directory[idx(2 * e + 1)];
        if (a >= 0 && b >= 0 && a != b) pairs.push_back({a, b});
    }
    g_eigen.sparse = sparse_choose(g_sparse_mode, g_eigen.nodes, g_eigen.f, pairs, band_w);
    return g_eigen.sparse != nullptr;
}

bool eigen_sparse_static(double* rhs, int stride, int nrhs, int threads) {
    if (!g_eigen.sparse) return false;
    // The band's judgement names the place of an equation without stiffness.
    for (int r = 0; r < g_eigen.neq; ++r)
        if (g_eigen.diagonal[idx(r)] == 0.0) return false;
    SparseLdlt& k = *g_eigen.sparse;
    g_eigen.sparse_factorised = false;
    assemble_sparse(k);
    g_eigen.sparse_threads = std::max(threads, 1);
    k.factorise(0.0, nullptr, g_eigen.sparse_threads,
                [](long long done, long long total) { run_progress(done, total); });
    g_eigen.sparse_factorised = true;
    if (!sparse_pivots_sound(k, PIVOT_MIN)) return false;
    k.solve(rhs, nrhs, stride, g_eigen.sparse_threads);
    return true;
}

void eigen_set_observer(EigenObserver observer) {
    g_observer = std::move(observer);
}

bool eigen_debug_open(const char* path) {
    const bool ok = g_eigen_protocol.reopen(path);
    g_eigen_file = g_eigen_protocol.stream();
    g_eigen_protocol_error = ok ? std::string() : g_eigen_protocol.error();
    return ok;
}

const std::string& eigen_debug_error() {
    return g_eigen_protocol_error;
}

int eigen_calc(int op, int a, int b, double* values) {
    if (op == EIGEN_FREE) {
        g_eigen = SolverState{};
        return 0;
    }
    if (op == EIGEN_SETUP) return setup(a);
    if (g_eigen.p == 0) return EIGEN_NO_MASS;
    switch (op) {
        case EIGEN_ADD_ELEMENT:
            return add_element(a, values);
        case EIGEN_ADD_SPRING:
            return add_spring(a, values);
        case EIGEN_ADD_MASS:
            return add_mass(a, values);
        case EIGEN_SOLVE: {
            const int rc = solve();
            if (rc == EIGEN_NO_MASS) g_eigen.p = 0;
            return rc;
        }
        case EIGEN_SHAPE:
            return shape(a, b, values);
        default:
            return EIGEN_NO_MASS;
    }
}

}  // namespace rumo
