#include "engine/result_store.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/assembly.h"
#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "engine/eigen_solver.h"
#include "engine/load_prep.h"
#include "engine/run_messages.h"
#include "store/chapters.h"

namespace rumo {
namespace {

constexpr double HINGE_ROTATION_LIMIT = 0.7853981633974483;  // pi/4
constexpr double COUPLING_MIN_SPRING = 1e-10;
constexpr double COUPLING_MAX_SPRING = 1e10;
// A force against a one-sided hinge below this [kN, kNm] is kept.
constexpr double ONE_SIDED_FORCE_MIN = 0.001;

// Stores results one after the other in the free slots of a chapter, starting at the first.
class SlotWriter {
  public:
    explicit SlotWriter(int ic) : ic_(ic) {}
    int put(const ResultRecord& r) {
        while (dbm_store().record(ic_, next_) != nullptr) ++next_;
        return dbm_put(ic_, next_++, &r);
    }

  private:
    int ic_;
    int next_ = 1;
};

void column_values(int e, const ResultColumn& c, double u[6]) {
    if (c.rhs >= 0)
        calc_node_solution(e, c.rhs, u);
    else
        eigen_calc(EIGEN_SHAPE, e / calc_dofs_per_node(), c.mode, u);
}

ResultRecord record(const ResultStoreRules& rules, const ResultColumn& c, int kind, int obj) {
    ResultRecord r;
    r.source = rules.source;
    r.case_nr = c.case_nr;
    r.kind = kind;
    r.obj = obj;
    return r;
}

void step(const ResultStoreRules& rules, std::string_view text) {
    run_step_text(rules.calc_text, rules.detail, text);
}

// A member or coupling end at a supported node: its sort position (0-based), which end (0 the
// first node, 1 the second) and the first equations of both its nodes.
struct AttachedEnd {
    int pos = 0, end = 0, ea = 0, eb = 0;
};
struct Attached {
    std::vector<AttachedEnd> members, couplings;
};

// The member and coupling ends at every supported node, by node number.
std::unordered_map<int, Attached> supported_node_ends() {
    std::unordered_map<int, Attached> at;
    const int n = dbm_nrec(CHAP_KNOT);
    for (int p = 1; p <= n; ++p) {
        KnotRecord k;
        if (dbm_sget(CHAP_KNOT, p, &k) > 0 && k.support > 0) at[k.nr];
    }
    auto attach = [&at](std::vector<AttachedEnd> Attached::*list, int pos, int a, int b) {
        const int ea = calc_first_equation(a), eb = calc_first_equation(b);
        if (ea < 0 || eb < 0) return;
        if (auto it = at.find(a); it != at.end()) (it->second.*list).push_back({pos, 0, ea, eb});
        if (auto it = at.find(b); it != at.end()) (it->second.*list).push_back({pos, 1, ea, eb});
    };
    const int members = dbm_nrec(CHAP_STAB);
    for (int s = 0; s < members; ++s) {
        StabRecord stab;
        if (dbm_sget(CHAP_STAB, s + 1, &stab) > 0)
            attach(&Attached::members, s, stab.node_a, stab.node_b);
    }
    const int couplings = dbm_nrec(CHAP_KOPP);
    for (int p = 0; p < couplings; ++p) {
        KoppRecord cp;
        if (dbm_sget(CHAP_KOPP, p + 1, &cp) > 0)
            attach(&Attached::couplings, p, cp.node_a, cp.node_b);
    }
    return at;
}

// The support reaction of a right-hand side from the node's equilibrium: its loads (imposed
// displacements are the support's own terms) less the forces its members and couplings take,
// global.
void equilibrium_reaction(const ResultStoreRules& rules, const ResultColumn& column,
                          const std::vector<LastRecord>& loads, const Attached& ends, double r[6]) {
    std::fill(r, r + 6, 0.0);
    for (const LastRecord& l : loads) {
        if (l.type == 1 || l.type == 2) continue;
        const double f = rules.load_factor ? rules.load_factor(l, column) : 0.0;
        if (f != 0.0)
            for (int i = 0; i < 6; ++i) r[i] += f * l.comp[i];
    }
    for (const AttachedEnd& e : ends.members) {
        double u[12];
        column_values(e.ea, column, u);
        column_values(e.eb, column, u + 6);
        const Rotation& rot = member_rot_at(e.pos);
        member_rotate_vectors(u, rot, 12, 1, +1);
        double f[6];
        for (int i = 0; i < 6; ++i) {
            const int row = 6 * e.end + i;
            double ku = 0;
            for (int k = 0; k < 12; ++k) ku += member_stiff_at(e.pos, row, k) * u[k];
            f[i] = member_fef_at(e.pos, row, column.rhs) - ku;
        }
        member_rotate_vectors(f, rot, 6, 1, -1);
        for (int i = 0; i < 6; ++i) r[i] += f[i];
    }
    for (const AttachedEnd& e : ends.couplings) {
        const double* kc = coupling_stiff_at(e.pos);
        if (kc == nullptr) continue;
        double u[12];
        column_values(e.ea, column, u);
        column_values(e.eb, column, u + 6);
        for (int i = 0; i < 6; ++i) {
            const double* row = kc + 12 * (6 * e.end + i);
            for (int k = 0; k < 12; ++k) r[i] -= row[k] * u[k];
        }
    }
    for (int i = 0; i < 6; ++i)
        if (!g_calc_header.dof_active[i]) r[i] = 0.0;
}

void store_nodes(const ResultStoreRules& rules, SlotWriter& out) {
    step(rules, "Ergebnisse speichern: Knoten");
    const bool any_rhs = std::any_of(rules.columns.begin(), rules.columns.end(),
                                     [](const ResultColumn& c) { return c.rhs >= 0; });
    const std::unordered_map<int, Attached> ends =
        any_rhs ? supported_node_ends() : std::unordered_map<int, Attached>{};
    const int n = dbm_nrec(CHAP_KNOT);
    for (int p = 1; p <= n; ++p) {
        run_progress(p, n);
        KnotRecord k;
        if (dbm_sget(CHAP_KNOT, p, &k) <= 0) continue;
        GeleRecord g;
        const bool supported = k.support > 0 && dbm_get(CHAP_GELE, k.support, &g) > 0;
        std::array<double, 36> s{};
        std::array<bool, 6> acts{};
        std::vector<LastRecord> loads;
        Rotation kosy;
        const bool local = supported && calc_kosy_rotation(k.kosy, kosy);
        if (supported) {
            for (int q = 0; q < 6; ++q) {
                acts[static_cast<size_t>(q)] =
                    g.spring[q] != 0.0 && (!rules.support_acts || rules.support_acts(k, q));
                if (acts[static_cast<size_t>(q)])
                    s[static_cast<size_t>(7 * q)] = std::fabs(g.spring[q]);
            }
            if (local) member_transform(s.data(), kosy, 6, -1);
            loads = calc_node_loads(k);
        }
        const auto node_ends = supported ? ends.find(k.nr) : ends.end();
        for (size_t c = 0; c < rules.columns.size(); ++c) {
            const ResultColumn& column = rules.columns[c];
            ResultRecord rec = record(rules, column, RESULT_NODE, k.nr);
            column_values(k.mark, column, rec.val);
            double* reaction = rec.val + 6;
            if (supported && column.rhs >= 0 && node_ends != ends.end()) {
                // Only the directions the support holds carry a reaction.
                equilibrium_reaction(rules, column, loads, node_ends->second, reaction);
                if (local) member_rotate_vectors(reaction, kosy, 6, 1, +1);
                for (int q = 0; q < 6; ++q)
                    if (!acts[static_cast<size_t>(q)]) reaction[q] = 0.0;
                if (local) member_rotate_vectors(reaction, kosy, 6, 1, -1);
            } else if (supported) {
                for (int i = 0; i < 6; ++i) {
                    double sum = 0;
                    for (int q = 0; q < 6; ++q)
                        sum += s[static_cast<size_t>(6 * i + q)] * rec.val[q];
                    reaction[i] = sum;
                }
            }
            const int nr = out.put(rec);
            if (c == 0 && rules.index_slot >= 0) {
                k.res_first[rules.index_slot] = nr;
                dbm_sput(CHAP_KNOT, p, &k);
            }
        }
    }
}

// The first rotation above the limit behind the start hinge with point matrix h: the place
// (member * 10 + DOF code) and the rotation; place 0 when there is none.
int hinge_rotation(const TransferMatrix& h, const ResultRecord& rec, double& rotation) {
    StateVector za;
    for (int i = 0; i < 12; ++i) za[static_cast<size_t>(i)] = rec.val[i];
    member_transfer_apply(h, za.data(), 1);
    for (int k = 3; k < 6; ++k) {
        const double z = za[static_cast<size_t>(k)];
        if (!(std::fabs(z) <= HINGE_ROTATION_LIMIT)) {
            rotation = z;
            return rec.obj * 10 + k + 1;
        }
    }
    return 0;
}

int store_members(const ResultStoreRules& rules, SlotWriter& out) {
    step(rules, "Ergebnisse speichern: Stäbe");
    const int n = dbm_nrec(CHAP_STAB);
    int warned = -1;
    for (int s = 0; s < n; ++s) {
        run_progress(s + 1, n);
        StabRecord stab;
        if (dbm_sget(CHAP_STAB, s + 1, &stab) <= 0) continue;
        const int ea = calc_first_equation(stab.node_a), eb = calc_first_equation(stab.node_b);
        if (ea < 0 || eb < 0) continue;
        GeleRecord g;
        const bool hinge_a =
            rules.hinge_warning && stab.hinge_a > 0 && dbm_get(CHAP_GELE, stab.hinge_a, &g) > 0;
        TransferMatrix h{};
        if (hinge_a) {
            FlexVector f;
            std::copy(std::begin(g.flex), std::end(g.flex), f.begin());
            member_unit_transfer(h, f);
        }
        const Rotation& rot = member_rot_at(s);
        // The stiffness by columns, so that the twelve sums of K u advance side by side; each
        // still adds its terms in the order k = 0..11.
        std::array<double, 144> kt;
        const double* ks = member_stiff_block(s);
        for (size_t i = 0; i < 12; ++i)
            for (size_t k = 0; k < 12; ++k) kt[12 * k + i] = ks[12 * i + k];
        for (size_t c = 0; c < rules.columns.size(); ++c) {
            const ResultColumn& column = rules.columns[c];
            double u[12];
            column_values(ea, column, u);
            column_values(eb, column, u + 6);
            member_rotate_vectors(u, rot, 12, 1, +1);
            ResultRecord rec = record(rules, column, RESULT_MEMBER, stab.nr);
            for (int i = 0; i < 6; ++i) {
                rec.val[i] = u[i];
                rec.val[12 + i] = u[6 + i];
            }
            std::array<double, 12> ku{};
            for (size_t k = 0; k < 12; ++k)
                for (size_t i = 0; i < 12; ++i) ku[i] += kt[12 * k + i] * u[k];
            for (int i = 0; i < 12; ++i) {
                const double fixed = column.rhs >= 0 ? member_fef_at(s, i, column.rhs) : 0.0;
                rec.val[i < 6 ? 6 + i : 18 + (i - 6)] = fixed - ku[static_cast<size_t>(i)];
            }
            if (rules.member_fields) rules.member_fields(s, stab, u, rec);
            if (hinge_a && warned < 0) {
                double rotation = 0;
                const int place = hinge_rotation(h, rec, rotation);
                if (place != 0) {
                    rules.hinge_warning(column, place, rotation);
                    warned = static_cast<int>(c);
                }
            }
            const int nr = out.put(rec);
            if (c == 0 && rules.index_slot >= 0) {
                stab.res_first[rules.index_slot] = nr;
                dbm_sput(CHAP_STAB, s + 1, &stab);
            }
        }
    }
    return warned;
}

void store_couplings(const ResultStoreRules& rules, SlotWriter& out) {
    step(rules, "Ergebnisse speichern: Kopplungen");
    const int n = dbm_nrec(CHAP_KOPP);
    for (int p = 1; p <= n; ++p) {
        run_progress(p, n);
        KoppRecord cp;
        if (dbm_sget(CHAP_KOPP, p, &cp) <= 0) continue;
        const int ea = calc_first_equation(cp.node_a), eb = calc_first_equation(cp.node_b);
        if (ea < 0 || eb < 0) continue;
        GeleRecord g;
        const GeleRecord* hinge =
            cp.hinge > 0 && dbm_get(CHAP_GELE, cp.hinge, &g) > 0 ? &g : nullptr;
        const std::array<double, 6> spring = rules.coupling_springs
                                                 ? rules.coupling_springs(p, hinge)
                                                 : coupling_hinge_springs(hinge);
        std::array<int, 6> one_sided{};
        if (rules.one_sided_couplings && hinge != nullptr)
            std::copy(std::begin(hinge->one_sided), std::end(hinge->one_sided), one_sided.begin());
        Rotation kosy;
        const bool has_kosy = calc_kosy_rotation(cp.kosy, kosy);
        for (size_t c = 0; c < rules.columns.size(); ++c) {
            const ResultColumn& column = rules.columns[c];
            double ua[6], ub[6];
            column_values(ea, column, ua);
            column_values(eb, column, ub);
            const CouplingMotion m = coupling_motion(cp, ua, ub);
            double force[6];
            for (size_t k = 0; k < 6; ++k) {
                force[k] = -spring[k] * m.delta[k];
                if (one_sided[k] * force[k] < -ONE_SIDED_FORCE_MIN) force[k] = 0.0;
            }
            if (has_kosy) member_rotate_vectors(force, kosy, 6, 1, -1);
            ResultRecord rec = record(rules, column, RESULT_COUPLING, cp.nr);
            for (int k = 0; k < 6; ++k) {
                rec.val[k] = m.ua[k];
                rec.val[6 + k] = force[k];
                rec.val[12 + k] = m.ub[k];
            }
            const int nr = out.put(rec);
            if (c == 0 && rules.index_slot >= 0) {
                cp.res_first[rules.index_slot] = nr;
                dbm_sput(CHAP_KOPP, p, &cp);
            }
        }
    }
}

}  // namespace

int result_store(const ResultStoreRules& rules) {
    SlotWriter out(rules.chapter);
    store_nodes(rules, out);
    const int warned = store_members(rules, out);
    store_couplings(rules, out);
    return warned;
}

std::array<double, 6> coupling_hinge_springs(const GeleRecord* hinge) {
    std::array<double, 6> spring;
    spring.fill(COUPLING_MAX_SPRING);
    if (hinge != nullptr)
        for (size_t k = 0; k < 6; ++k)
            spring[k] =
                std::clamp(std::fabs(hinge->spring[k]), COUPLING_MIN_SPRING, COUPLING_MAX_SPRING);
    return spring;
}

void calc_node_solution(int e, int rhs, double u[6]) {
    const size_t m = static_cast<size_t>(calc_rhs_stride());
    size_t row = static_cast<size_t>(e);
    for (int k = 0; k < 6; ++k)
        u[k] = g_calc_header.dof_active[k] ? g_rhs[row++ * m + static_cast<size_t>(rhs)] : 0.0;
}

int calc_first_equation(int nr) {
    KnotRecord k;
    if (nr <= 0 || dbm_get(CHAP_KNOT, nr, &k) <= 0) return -1;
    return k.mark;
}

std::vector<LastRecord> calc_node_loads(const KnotRecord& k) {
    std::vector<LastRecord> loads;
    // The node's run of loads as far as the chapter holds records: a file that carries results is
    // calculated on the runs its nodes carry, whatever they say.
    for (LoadRun run = load_run(k.load_first, k.load_count); run.begin < run.end; ++run.begin) {
        LastRecord l;
        if (dbm_get(CHAP_LAST, run.begin, &l) <= 0) continue;
        if (l.target_kind == LOAD_ON_NODE && l.target == k.nr) loads.push_back(l);
    }
    return loads;
}

bool calc_kosy_rotation(int nr, Rotation& r) {
    KosyRecord k;
    if (nr <= 0 || dbm_get(CHAP_KOSY, nr, &k) <= 0) return false;
    std::copy(std::begin(k.rot), std::end(k.rot), r.begin());
    return true;
}

CouplingMotion coupling_motion(const KoppRecord& cp, const double node_a[6],
                               const double node_b[6]) {
    CouplingMotion m;
    std::copy(node_a, node_a + 6, m.ua);
    std::copy(node_b, node_b + 6, m.ub);
    Rotation axes;
    std::copy(std::begin(cp.rot), std::end(cp.rot), axes.begin());
    const double d1 = cp.hinge_pos * cp.dist;
    const double d2 = cp.dist - d1;
    member_rotate_vectors(m.ua, axes, 6, 1, +1);
    member_rotate_vectors(m.ub, axes, 6, 1, +1);
    m.ua[1] += m.ua[5] * d1;
    m.ua[2] -= m.ua[4] * d1;
    m.ub[1] -= m.ub[5] * d2;
    m.ub[2] += m.ub[4] * d2;
    for (int k = 0; k < 6; ++k) m.delta[k] = m.ua[k] - m.ub[k];
    member_rotate_vectors(m.ua, axes, 6, 1, -1);
    member_rotate_vectors(m.ub, axes, 6, 1, -1);
    member_rotate_vectors(m.delta, axes, 6, 1, -1);
    Rotation kosy;
    if (calc_kosy_rotation(cp.kosy, kosy)) member_rotate_vectors(m.delta, kosy, 6, 1, +1);
    return m;
}

}  // namespace rumo
