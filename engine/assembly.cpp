#include "engine/assembly.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#if defined(__unix__)
#include <unistd.h>
#endif

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "engine/load_prep.h"
#include "engine/member_records.h"
#include "engine/member_stiffness.h"
#include "engine/run_messages.h"
#include "engine/sparse_system.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_rules.h"

int g_calc_mode = rumo::CALC_LINEAR;
std::vector<rumo::EqRow> g_eq_table;
rumo::ZeroedBuffer<double> g_band_matrix;
std::vector<double> g_rhs;
std::vector<double> g_calc_scratch;
std::vector<int> g_lc_index(LC_INDEX_SIZE, 0);
std::vector<int> g_nl_support_state;
std::vector<int> g_nl_coupling_state;
std::vector<NlMemberState> g_nl_members;
double g_nl_factor = 1.0;
rumo::EigenCollector g_eigen_collect;

namespace rumo {
namespace {

// Member buffers, kept per member so that one member's values lie together. A large model's
// buffers take tens of MB, which come on huge pages and are first touched by the assembly that
// fills them.
ZeroedBuffer<Rotation> g_member_rot;
ZeroedBuffer<double> g_member_stiff;    // 144 per member, (i, k) at 12 i + k
ZeroedBuffer<double> g_member_fef;      // 12 m per member, (i, j) at i m + j
ZeroedBuffer<double> g_coupling_stiff;  // 144 per coupling, global, (i, k) at 12 i + k

// A run sized without a band (the dynamic run that factorises its stiffness in sparse form)
// assembles the right-hand sides only; what it would have put into the band goes nowhere.
bool g_no_band = false;
bool g_marked_singular = false;
double g_band_sink = 0;
// The stiffness in sparse form, where the linear or nonlinear run chose it: the assembly adds
// there what the band would take.
std::unique_ptr<SparseLdlt> g_sparse;

int g_rhs_stride = 1;  // m of the allocated run

constexpr double COUPLING_RIGID_FLEX = 1e-10;
constexpr double COUPLING_MIN_STIFFNESS = 0.1;
constexpr double COUPLING_MAX_STIFFNESS = 1e10;

// The active DOFs of the system type, in DOF order; returns their count.
int active_dofs(std::array<int, 6>& act) {
    int d = 0;
    for (int k = 0; k < 6; ++k)
        if (g_calc_header.dof_active[k]) act[static_cast<size_t>(d++)] = k;
    return d;
}

void numbering_broken() {
    run_message('X',
                "Die Gleichungsnummern der Knoten passen nicht zum System!\n"
                "Bitte die Ergebnisse löschen und neu berechnen.");
}

// The first equation of a node, checked against the system.
int first_equation(const KnotRecord& k) {
    const int d = calc_dofs_per_node();
    const long long neq = static_cast<long long>(d) * dbm_nrec(CHAP_KNOT);
    if (k.mark < 0 || k.mark % d != 0 || k.mark + d > neq) numbering_broken();
    return k.mark;
}

bool node_by_number(int nr, KnotRecord& k) {
    return nr > 0 && dbm_get(CHAP_KNOT, nr, &k) > 0;
}

// Band element (r, c), c >= r, which must lie inside row r's profile.
double& band_at(int r, int c) {
    const int w = g_calc_header.half_band;
    if (c - r >= w || c >= g_eq_table[static_cast<size_t>(r)].last) numbering_broken();
    if (g_no_band) return g_band_sink;
    return g_band_matrix[static_cast<size_t>(r) * static_cast<size_t>(w) +
                         static_cast<size_t>(c - r)];
}

double& rhs_at(int r, int j) {
    return g_rhs[static_cast<size_t>(r) * static_cast<size_t>(g_rhs_stride) +
                 static_cast<size_t>(j)];
}

// Adds the active-DOF entries of a 6x6 node matrix (row-major) to the band.
void add_node_block(const double* s, int e) {
    std::array<int, 6> act{};
    const int d = active_dofs(act);
    for (int p = 0; p < d; ++p)
        for (int q = p; q < d; ++q) band_at(e + p, e + q) += s[act[p] * 6 + act[q]];
    if (g_sparse) {
        std::array<double, 36> packed{};
        for (int p = 0; p < d; ++p)
            for (int q = 0; q < d; ++q)
                packed[static_cast<size_t>(p * d + q)] = s[act[p] * 6 + act[q]];
        sparse_add_matrix(*g_sparse, packed.data(), d, d, e / d, -1);
    }
}

// Adds the active-DOF entries of a 12x12 element matrix (row-major, first node then second) to
// the band: both diagonal blocks, and the coupling block once in the rows of the node with the
// smaller first equation.
void add_element_block(const double* k, int ea, int eb) {
    std::array<int, 6> act{};
    const int d = active_dofs(act);
    for (int p = 0; p < d; ++p)
        for (int q = p; q < d; ++q) {
            band_at(ea + p, ea + q) += k[act[p] * 12 + act[q]];
            band_at(eb + p, eb + q) += k[(6 + act[p]) * 12 + 6 + act[q]];
        }
    if (ea < eb) {
        for (int p = 0; p < d; ++p)
            for (int q = 0; q < d; ++q) band_at(ea + p, eb + q) += k[act[p] * 12 + 6 + act[q]];
    } else {
        for (int p = 0; p < d; ++p)
            for (int q = 0; q < d; ++q) band_at(eb + p, ea + q) += k[(6 + act[p]) * 12 + act[q]];
    }
    if (g_sparse) {
        std::array<double, 144> packed{};
        const int size = 2 * d;
        for (int i = 0; i < size; ++i)
            for (int j = 0; j < size; ++j)
                packed[static_cast<size_t>(i * size + j)] =
                    k[(6 * (i / d) + act[static_cast<size_t>(i % d)]) * 12 + 6 * (j / d) +
                      act[static_cast<size_t>(j % d)]];
        sparse_add_matrix(*g_sparse, packed.data(), size, d, ea / d, eb / d);
    }
}

// Poisons the diagonal of a node so that the solver reports its equation as singular.
void mark_singular(int e) {
    g_marked_singular = true;
    band_at(e, e) = std::numeric_limits<double>::quiet_NaN();
}

Rotation record_matrix(const double m[9]) {
    Rotation r;
    std::copy(m, m + 9, r.begin());
    return r;
}

bool kosy_matrix(int nr, Rotation& r) {
    KosyRecord k;
    if (nr <= 0 || dbm_get(CHAP_KOSY, nr, &k) <= 0) return false;
    r = record_matrix(k.rot);
    return true;
}

// Transfer matrix of a rigid bar of length x (by columns).
TransferMatrix rigid_bar(double x) {
    TransferMatrix t{};
    for (int i = 0; i < 12; ++i) t[static_cast<size_t>(12 * i + i)] = 1.0;
    auto at = [&t](int i, int j) -> double& { return t[static_cast<size_t>(12 * j + i)]; };
    at(1, 5) = x;
    at(2, 4) = -x;
    at(10, 8) = x;
    at(11, 7) = -x;
    return t;
}

void out_of_memory() {
    run_message('X', "Nicht genügend Speicher für die Berechnung!");
}

double g_memory_limit = 0;  // bytes; 0: the machine's memory

double memory_limit() {
    if (g_memory_limit > 0) return g_memory_limit;
#if defined(__unix__)
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0) return static_cast<double>(pages) * static_cast<double>(page);
#endif
    return std::numeric_limits<double>::infinity();
}

// A band beyond the machine's memory would only be found out by the pager or the kernel's
// out-of-memory killer, long after the run started; it is refused with its size instead.
void check_system_size(size_t neq, size_t w, size_t m) {
    const double bytes = 8.0 * static_cast<double>(neq) * static_cast<double>(w + m);
    if (bytes > memory_limit()) {
        const double mb = std::ceil(bytes / (1024.0 * 1024.0));
        run_message_ints('X',
                         "Nicht genügend Speicher für die Berechnung!\n"
                         "Das Gleichungssystem braucht %i MB.",
                         static_cast<int>(std::min(mb, 2147483647.0)));
    }
}

// Node indices of the nodes every member and coupling joins, as the assembly meets them; false
// where a node's first equation does not fit the system (the band's checks then name it).
bool element_pairs(int d, std::vector<std::array<int, 2>>& pairs) {
    const int nodes = dbm_nrec(CHAP_KNOT);
    auto node_index = [d, nodes](int nr, int& index) {
        KnotRecord k;
        if (!node_by_number(nr, k)) return false;
        if (k.mark < 0 || k.mark % d != 0 || k.mark / d >= nodes) return false;
        index = k.mark / d;
        return true;
    };
    const int members = dbm_nrec(CHAP_STAB);
    const int couplings = dbm_nrec(CHAP_KOPP);
    pairs.reserve(static_cast<size_t>(std::max(members, 0) + std::max(couplings, 0)));
    for (int s = 1; s <= members; ++s) {
        StabRecord stab;
        if (dbm_sget(CHAP_STAB, s, &stab) <= 0) continue;
        int a = 0, b = 0;
        if (!node_index(stab.node_a, a) || !node_index(stab.node_b, b)) return false;
        if (a != b) pairs.push_back({a, b});
    }
    for (int p = 1; p <= couplings; ++p) {
        KoppRecord c;
        if (dbm_sget(CHAP_KOPP, p, &c) <= 0) continue;
        int a = 0, b = 0;
        if (!node_index(c.node_a, a) || !node_index(c.node_b, b)) return false;
        if (a != b) pairs.push_back({a, b});
    }
    return true;
}

// The run's first n right-hand sides solved in sparse form and judged as the band judges them;
// false where the sparse form cannot judge the system.
bool sparse_solve(int n) {
    SparseLdlt& k = *g_sparse;
    if (g_marked_singular) return false;
    // The band's judgement names the place of an equation without stiffness.
    for (int r = 0; r < k.equations(); ++r)
        if (k.diagonal(r) == 0.0) return false;
    band_threads_from_setting();
    const int threads = std::max(band_threads(), 1);
    // Progress: the factorisation takes the first nine tenths, the solves the rest.
    constexpr long long STEPS = 1000, FACTOR_STEPS = 900;
    try {
        k.factorise(0.0, nullptr, threads, [](long long done, long long total) {
            run_progress(total > 0 ? FACTOR_STEPS * done / total : 0, STEPS);
        });
    } catch (const std::bad_alloc&) {
        // The band's own check of the room decides, with its message.
        return false;
    }
    if (!sparse_pivots_sound(k, BAND_PIVOT_MIN)) return false;
    // A few columns at a time, so that progress moves and a cancel is heard between them.
    constexpr int COLUMNS = 8;
    for (int j = 0; j < n; j += COLUMNS) {
        run_progress(FACTOR_STEPS + (STEPS - FACTOR_STEPS) * j / std::max(n, 1), STEPS);
        k.solve(g_rhs.data() + j, std::min(COLUMNS, n - j), g_rhs_stride, threads);
    }
    run_progress(STEPS, STEPS);
    return band_run_solution_in_limits(n);
}

}  // namespace

bool calc_sparse_prepare() {
    g_sparse.reset();
    const int d = calc_dofs_per_node();
    const int nodes = dbm_nrec(CHAP_KNOT);
    std::vector<std::array<int, 2>> pairs;
    if (calc_sparse_mode() < 0 || nodes <= 0 || !element_pairs(d, pairs)) return false;
    g_sparse = sparse_choose(calc_sparse_mode(), nodes, d, pairs, g_calc_header.half_band);
    return g_sparse != nullptr;
}

bool calc_sparse_active() {
    return g_sparse != nullptr;
}

void calc_sparse_release() {
    g_sparse.reset();
}

void calc_buffers_add_band() {
    const size_t d = static_cast<size_t>(calc_dofs_per_node());
    const size_t neq = d * static_cast<size_t>(std::max(dbm_nrec(CHAP_KNOT), 0));
    const size_t w = static_cast<size_t>(std::max(g_calc_header.half_band, 0));
    check_system_size(neq, w, static_cast<size_t>(g_rhs_stride));
    try {
        g_band_matrix.assign_zeros(neq * w);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    g_no_band = false;
}

void calc_solve_system(int n, int& code, int& place, const std::function<void()>& assemble_again) {
    if (g_sparse) {
        const bool solved = sparse_solve(n);
        calc_note_solved_sparse(solved);
        if (solved) {
            code = BAND_SOLVED;
            return;
        }
        // Solved again in the band, whose verdict and place the run reports.
        g_sparse.reset();
        calc_buffers_add_band();
        calc_clear_system();
        assemble_again();
    } else {
        calc_note_solved_sparse(false);
    }
    band_solve(n, code, place);
}

void calc_set_memory_limit(double bytes) {
    g_memory_limit = bytes;
}

int calc_rhs_columns() {
    if (g_calc_mode == CALC_NONLINEAR) return 1;
    if (g_calc_mode == CALC_DYNAMIC) return 2;
    return dbm_nrec(CHAP_STLB);
}

int calc_rhs_stride() {
    return g_rhs_stride;
}

void calc_buffers_allocate(int m, bool band) {
    const size_t nodes = static_cast<size_t>(std::max(dbm_nrec(CHAP_KNOT), 0));
    const size_t members = static_cast<size_t>(std::max(dbm_nrec(CHAP_STAB), 0));
    const size_t couplings = static_cast<size_t>(std::max(dbm_nrec(CHAP_KOPP), 0));
    const size_t d = static_cast<size_t>(calc_dofs_per_node());
    const size_t w = static_cast<size_t>(std::max(g_calc_header.half_band, 0));
    const size_t neq = d * nodes;
    const size_t mm = static_cast<size_t>(std::max(m, 1));
    g_rhs_stride = static_cast<int>(mm);
    // A run on results skips the numbering and takes the half-band stored with them: one wider
    // than the system comes from a damaged file and must not size the band.
    if (w > neq) numbering_broken();
    check_system_size(neq, band ? w : 0, mm);
    try {
        calc_buffers_free();
        g_eq_table.assign(neq, EqRow{});
        if (band) g_band_matrix.assign_zeros(neq * w);
        g_no_band = !band;
        g_marked_singular = false;
        g_rhs.assign(neq * mm, 0.0);
        g_calc_scratch.assign(member_scratch_size(static_cast<int>(mm)), 0.0);
        g_member_rot.assign_zeros(members);
        g_member_stiff.assign_zeros(members * 144);
        g_member_fef.assign_zeros(members * 12 * mm);
        g_coupling_stiff.assign_zeros(couplings * 144);
        g_lc_index.assign(LC_INDEX_SIZE, 0);
    } catch (const std::bad_alloc&) {
        calc_buffers_free();
        out_of_memory();
    } catch (const std::length_error&) {
        calc_buffers_free();
        out_of_memory();
    }
}

void calc_buffers_free() {
    std::vector<EqRow>().swap(g_eq_table);
    g_band_matrix.release();
    std::vector<double>().swap(g_rhs);
    std::vector<double>().swap(g_calc_scratch);
    g_member_rot.release();
    g_member_stiff.release();
    g_member_fef.release();
    g_coupling_stiff.release();
}

bool asm_marked_singular() {
    return g_marked_singular;
}

void calc_clear_system() {
    if (g_sparse) g_sparse->clear_values();
    std::fill(g_band_matrix.begin(), g_band_matrix.end(), 0.0);
    std::fill(g_rhs.begin(), g_rhs.end(), 0.0);
    std::fill(g_coupling_stiff.begin(), g_coupling_stiff.end(), 0.0);
}

void asm_equation_table() {
    const int n = dbm_nrec(CHAP_KNOT);
    const int d = calc_dofs_per_node();
    const int w = g_calc_header.half_band;
    const long long neq = static_cast<long long>(n) * d;
    if (n > 0 && (w < d || w > std::max<long long>(neq, d) + d)) numbering_broken();
    g_eq_table.assign(static_cast<size_t>(neq), EqRow{});
    // Each first equation must belong to exactly one node.
    std::vector<char> taken(static_cast<size_t>(n), 0);
    for (int p = 1; p <= n; ++p) {
        KnotRecord k;
        if (dbm_sget(CHAP_KNOT, p, &k) <= 0) numbering_broken();
        const int e = first_equation(k);
        if (taken[static_cast<size_t>(e / d)]++) numbering_broken();
        const int lower = k.eq_pos, upper = k.eq_max;
        if (lower < 0 || lower > p - 1 || upper < 0 || upper > n - p) numbering_broken();
        if (d * (upper + 1) > w || d * lower + d - 1 > w - 1) numbering_broken();
        for (int j = 1; j <= d; ++j) {
            EqRow& row = g_eq_table[static_cast<size_t>((p - 1) * d + j - 1)];
            row.left = d * lower + j - 1;
            row.last = d * (p + upper);
            row.right = d * (upper + 1) - j + 1;
        }
    }
}

double& member_stiff_at(int s, int i, int k) {
    return g_member_stiff[static_cast<size_t>(s) * 144 + static_cast<size_t>(12 * i + k)];
}

const double* member_stiff_block(int s) {
    return g_member_stiff.data() + static_cast<size_t>(s) * 144;
}

double& member_fef_at(int s, int i, int j) {
    return g_member_fef[static_cast<size_t>(s) * 12 * static_cast<size_t>(g_rhs_stride) +
                        static_cast<size_t>(i * g_rhs_stride + j)];
}

const Rotation& member_rot_at(int s) {
    return g_member_rot[static_cast<size_t>(s)];
}

const double* coupling_stiff_at(int p) {
    const size_t at = static_cast<size_t>(p) * 144;
    return at + 144 <= g_coupling_stiff.size() ? g_coupling_stiff.data() + at : nullptr;
}

int asm_pack_dofs(const double six[6], double* out, const unsigned char active[6]) {
    int count = 0;
    for (int k = 0; k < 6; ++k)
        if (active[k]) out[count++] = six[k];
    return count;
}

int asm_pack_dof_ints(const int six[6], int* out, const unsigned char active[6]) {
    int count = 0;
    for (int k = 0; k < 6; ++k)
        if (active[k]) out[count++] = six[k];
    return count;
}

int asm_unpack_dofs(const double* packed, const unsigned char active[6], double out[6],
                    double fill) {
    int i = 0;
    for (int k = 0; k < 6; ++k) out[k] = active[k] ? packed[i++] : fill;
    return 1;
}

int asm_unpack_dof_ints(const int* packed, const unsigned char active[6], int out[6], int fill) {
    int i = 0;
    for (int k = 0; k < 6; ++k) out[k] = active[k] ? packed[i++] : fill;
    return 1;
}

int asm_submatrix(const double* src, double* dst, int src_rows, int src_columns, int dst_rows,
                  int dst_columns, int first_row, int first_column, int rows, int columns) {
    if (rows <= 0 || columns <= 0 || src_rows <= 0 || src_columns <= 0 || dst_rows <= 0 ||
        dst_columns <= 0 || first_row < 1 || first_column < 1)
        return 0;
    if (first_row - 1 + rows > src_rows || first_column - 1 + columns > src_columns) return 0;
    if (rows > dst_rows || columns > dst_columns) return 0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            dst[i * dst_columns + j] =
                src[(first_row - 1 + i) * src_columns + first_column - 1 + j];
    return 1;
}

void asm_supports() {
    const int n = dbm_nrec(CHAP_KNOT);
    for (int p = 1; p <= n; ++p) {
        run_progress(p, n);
        KnotRecord k;
        if (dbm_sget(CHAP_KNOT, p, &k) <= 0) continue;
        GeleRecord g;
        if (k.support <= 0 || dbm_get(CHAP_GELE, k.support, &g) <= 0) continue;
        const int e = first_equation(k);
        std::array<int, 6> acting;
        acting.fill(1);
        if (g_calc_mode == CALC_NONLINEAR && !g_nl_support_state.empty()) {
            std::array<int, 6> act{};
            const int d = active_dofs(act);
            for (int q = 0; q < d; ++q)
                acting[static_cast<size_t>(act[static_cast<size_t>(q)])] =
                    g_nl_support_state[static_cast<size_t>(e + q)];
        }
        std::array<double, 36> s{};
        for (int q = 0; q < 6; ++q)
            if (acting[static_cast<size_t>(q)])
                s[static_cast<size_t>(7 * q)] = std::fabs(g.spring[q]);
        Rotation r;
        if (kosy_matrix(k.kosy, r)) member_transform(s.data(), r, 6, -1);
        add_node_block(s.data(), e);
        if (g_calc_mode == CALC_DYNAMIC && g_eigen_collect)
            g_eigen_collect(EIGEN_ADD_SPRING, e / calc_dofs_per_node(), s.data());
    }
}

void asm_couplings() {
    const int n = dbm_nrec(CHAP_KOPP);
    const int d = calc_dofs_per_node();
    const int members = dbm_nrec(CHAP_STAB);
    for (int p = 1; p <= n; ++p) {
        run_progress(p, n);
        KoppRecord c;
        KnotRecord ka, kb;
        if (dbm_sget(CHAP_KOPP, p, &c) <= 0) continue;
        if (!node_by_number(c.node_a, ka) || !node_by_number(c.node_b, kb)) continue;
        const int ea = first_equation(ka), eb = first_equation(kb);
        if (ea == eb) continue;
        const double d1 = c.hinge_pos * c.dist;
        const double d2 = c.dist - d1;

        FlexVector f;
        f.fill(COUPLING_RIGID_FLEX);
        GeleRecord g;
        if (c.hinge > 0 && dbm_get(CHAP_GELE, c.hinge, &g) > 0) {
            // The nonlinear state holds d entries per coupling, one per active DOF; inactive
            // DOFs count as acting.
            std::array<int, 6> released{};
            if (g_calc_mode == CALC_NONLINEAR) {
                std::array<int, 6> act{};
                const int na = active_dofs(act);
                for (int q = 0; q < na; ++q) {
                    const size_t state = static_cast<size_t>((p - 1) * d + q);
                    if (state < g_nl_coupling_state.size() && g_nl_coupling_state[state] == 0)
                        released[static_cast<size_t>(act[static_cast<size_t>(q)])] = 1;
                }
            }
            for (int k = 0; k < 6; ++k) {
                const double stiffness =
                    released[static_cast<size_t>(k)]
                        ? COUPLING_MIN_STIFFNESS
                        : std::max(COUPLING_MIN_STIFFNESS,
                                   std::min(std::fabs(g.spring[k]), COUPLING_MAX_STIFFNESS));
                f[static_cast<size_t>(k)] = 1.0 / stiffness;
            }
        }

        // Unit start forces (vectors 0..5) and unit start displacements (12..17) carried to the
        // second node through the bar, the hinge and the bar.
        std::array<double, 24 * 12> x{};
        for (int k = 0; k < 6; ++k) {
            x[static_cast<size_t>(12 * k + 6 + k)] = 1.0;
            x[static_cast<size_t>(12 * (12 + k) + k)] = 1.0;
        }
        const Rotation axes = record_matrix(c.rot);
        TransferMatrix h;
        member_unit_transfer(h, f);
        Rotation kosy;
        if (kosy_matrix(c.kosy, kosy)) member_transform(h.data(), kosy, 12, -1);
        member_transform(h.data(), axes, 12, +1);
        member_transfer_apply(rigid_bar(d1), x.data(), 24);
        member_transfer_apply(h, x.data(), 24);
        member_transfer_apply(rigid_bar(d2), x.data(), 24);
        for (int k = 0; k < 6; ++k) {
            double* v = x.data() + 12 * (6 + k);
            std::fill(v, v + 12, 0.0);
            v[6 + k] = 1.0;
            double* u = x.data() + 12 * (18 + k);
            std::fill(u, u + 12, 0.0);
            u[k] = -1.0;
        }
        if (member_solve_ends(x.data(), 0) != MEMBER_OK) {
            mark_singular(ea);
            continue;
        }
        std::array<double, 144> kc;
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
                kc[static_cast<size_t>(12 * i + j)] = x[static_cast<size_t>(12 * (12 + j) + i)];
        member_transform(kc.data(), axes, 12, -1);
        add_element_block(kc.data(), ea, eb);
        if (static_cast<size_t>(p) * 144 <= g_coupling_stiff.size())
            std::copy(kc.begin(), kc.end(), g_coupling_stiff.begin() + (p - 1) * 144);
        if (g_calc_mode == CALC_DYNAMIC && g_eigen_collect)
            g_eigen_collect(EIGEN_ADD_ELEMENT, members + p - 1, kc.data());
    }
}

void asm_node_loads(int n) {
    const int nodes = dbm_nrec(CHAP_KNOT);
    std::array<int, 6> act{};
    const int d = active_dofs(act);
    for (int p = 1; p <= nodes; ++p) {
        run_progress(p, nodes);
        KnotRecord k;
        if (dbm_sget(CHAP_KNOT, p, &k) <= 0 || k.load_count <= 0) continue;
        const int e = first_equation(k);
        for (LoadRun run = load_run(k.load_first, k.load_count); run.begin < run.end; ++run.begin) {
            LastRecord l;
            if (dbm_get(CHAP_LAST, run.begin, &l) <= 0) continue;
            if (l.target_kind != LOAD_ON_NODE || l.target != k.nr) continue;
            double c[6];
            asm_pack_dofs(l.comp, c, g_calc_header.dof_active);
            if (g_calc_mode == CALC_LINEAR) {
                // A load case without a right-hand side (no load-case record) adds nothing.
                if (l.lc < 1 || l.lc >= LC_INDEX_SIZE) continue;
                const int column = g_lc_index[static_cast<size_t>(l.lc)] - 1;
                if (column < 0 || column >= g_rhs_stride) continue;
                for (int q = 0; q < d; ++q) rhs_at(e + q, column) += c[q];
            } else if (g_calc_mode == CALC_NONLINEAR) {
                const double factor = koll_get_factor(n, l.lc, nullptr) * g_nl_factor;
                if (!(std::fabs(factor) >= 0.001)) continue;
                for (int q = 0; q < d; ++q) rhs_at(e + q, 0) += factor * c[q];
            } else {
                const double factor = koll_get_factor(0, l.lc, nullptr);
                if (!(std::fabs(factor) >= 0.001)) continue;
                const bool force = l.type == 3 || l.type == 5;
                for (int q = 0; q < d; ++q) {
                    rhs_at(e + q, 0) += factor * c[q];
                    if (force && g_rhs_stride > 1) rhs_at(e + q, 1) += factor * c[q];
                }
            }
        }
    }
}

void asm_members(int& code, int& place, int n, MemberFailure* why) {
    if (why != nullptr) *why = MemberFailure::none;
    const int members = dbm_nrec(CHAP_STAB);
    const int m = g_rhs_stride;
    std::array<int, 6> act{};
    const int d = active_dofs(act);
    code = MEMBER_OK;
    for (int s = 0; s < members; ++s) {
        run_progress(s + 1, members);
        StabRecord stab;
        if (dbm_sget(CHAP_STAB, s + 1, &stab) <= 0) continue;
        place = stab.nr * 10;
        KnotRecord ka, kb;
        if (!node_by_number(stab.node_a, ka) || !node_by_number(stab.node_b, kb) ||
            first_equation(ka) == first_equation(kb)) {
            code = MEMBER_FAILED;
            if (why != nullptr) *why = MemberFailure::singular;
            return;
        }
        const int ea = first_equation(ka), eb = first_equation(kb);
        Rotation& rot = g_member_rot[static_cast<size_t>(s)];
        const double angles[3] = {stab.phi_x, stab.phi_y, stab.phi_z};
        member_rotation(rot, angles);

        double normal = 0.0, axial = 1.0, nk = NK_NO_LIMIT;
        NlMemberState* nl = nullptr;
        if (g_calc_mode == CALC_NONLINEAR && static_cast<size_t>(s) < g_nl_members.size()) {
            nl = &g_nl_members[static_cast<size_t>(s)];
            nl->n_prev = nl->n;
            normal = nl->n;
            axial = nl->a;
            nk = nl->nk;
        }
        double* scratch = g_calc_scratch.data();
        const int result = member_stiffness(g_calc_mode, g_calc_header, stab, rot, m, g_lc_index, n,
                                            scratch, g_nl_factor, nk, normal, axial, why);
        if (result != MEMBER_OK) {
            code = result;
            return;
        }
        if (nl != nullptr) {
            nl->n = normal;
            nl->a = axial;
        }

        std::array<double, 144> k;
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) {
                const double v = member_k(scratch, i, j);
                member_stiff_at(s, i, j) = v;
                k[static_cast<size_t>(12 * i + j)] = v;
            }
        std::vector<double>& fef = g_calc_scratch;  // the fixed-end forces, turned in place
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < 12; ++i) member_fef_at(s, i, j) = -member_fef(scratch, j, i);
        member_transform(k.data(), rot, 12, -1);
        member_rotate_vectors(fef.data() + 288, rot, 12, m, -1);
        if (g_calc_mode == CALC_DYNAMIC && g_eigen_collect)
            g_eigen_collect(EIGEN_ADD_ELEMENT, s, k.data());
        add_element_block(k.data(), ea, eb);

        if (stab.load_count > 0 || g_calc_header.self_weight_lc > 0) {
            for (int j = 0; j < m; ++j) {
                const double* fj = fef.data() + 288 + 12 * j;
                for (int q = 0; q < d; ++q) {
                    rhs_at(ea + q, j) -= fj[act[static_cast<size_t>(q)]];
                    rhs_at(eb + q, j) -= fj[6 + act[static_cast<size_t>(q)]];
                }
            }
        }
    }
}

void asm_system(std::string_view calculation, std::string_view detail, int n, int& code, int& place,
                MemberFailure* why) {
    run_step_text(calculation, detail, "Auflager");
    asm_supports();
    run_step_text(calculation, detail, "Kopplungen");
    asm_couplings();
    run_step_text(calculation, detail, "Knotenlasten");
    asm_node_loads(n);
    run_step_text(calculation, detail, "Stäbe und Stablasten");
    asm_members(code, place, n, why);
}

int calc_dofs_per_node() {
    return std::clamp<int>(g_calc_header.ndof, 1, 6);
}

void calc_ensure_sorted(std::initializer_list<int> chapters) {
    for (int ic : chapters) {
        const DbmChapter* c = dbm_store().chapter(ic);
        if (c != nullptr && c->nsrt != c->nrec) dbm_sort(ic, "pack");
    }
}

}  // namespace rumo
