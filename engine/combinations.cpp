// Collective generation through the load-combination library and the superposition of results.
#include "engine/combinations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/spectra.h"
#include "platform/combinations/ladex.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo {
namespace {

struct NormEntry {
    const char* ladex_name;
    const char* display_name;
    int verifications;
};
constexpr NormEntry kNorms[4] = {{"DIN 18800", "DIN 18800", 3},
                                 {"DIN 1055-100", "DIN 1055-100", 6},
                                 {"SIA 260:2003", "SIA 260:2003", 5},
                                 {"EC", "EN 1991", 6}};

// Rows: load-duration class 0..5; columns: service class 1..3.
constexpr double kKmod[3][6][3] = {
    {{0.60, 0.60, 0.50},
     {0.70, 0.70, 0.55},
     {0.80, 0.80, 0.65},
     {0.90, 0.90, 0.70},
     {1.10, 1.10, 0.90},
     {1.00, 1.00, 0.80}},
    {{0.30, 0.30, 0.30},
     {0.45, 0.45, 0.45},
     {0.65, 0.65, 0.65},
     {0.85, 0.85, 0.85},
     {1.10, 1.10, 1.10},
     {0.975, 0.975, 0.975}},
    {{0.40, 0.30, 0.30},
     {0.50, 0.40, 0.40},
     {0.70, 0.55, 0.55},
     {0.90, 0.70, 0.70},
     {1.10, 0.90, 0.90},
     {1.00, 0.80, 0.80}},
};

int kled_rank(int k) {
    static constexpr int kRank[6] = {0, 1, 2, 3, 5, 4};
    return k >= 0 && k <= 5 ? kRank[k] : -1;
}

// The superposition state.
int g_combi_session = 0;
int g_combi_mode = 0;
int g_combi_set = 0;
std::array<int, MAX_LOAD_CASES + 1> g_combi_lc_row{};
std::array<int, MAX_ACTIONS + 1> g_combi_lc_group{};  // [0] the timber selector
std::array<int, MAX_ACTIONS + 1> g_combi_lc_kled{};
SystemRecord g_combi_header;
std::vector<DynaRecord> g_combi_modes;  // the earthquake superposition's modes, mode i at i - 1

bool valid_action(int a) {
    return a >= 1 && a <= MAX_ACTIONS;
}

int case_row(int lc) {
    return lc >= 1 && lc <= MAX_LOAD_CASES ? g_combi_lc_row[static_cast<size_t>(lc)] : -1;
}

// Adds the values of one case into `acc` by the rule of its action's load group: group 0 always,
// group 1 where value j makes the extreme larger, groups 2 and 3 the worst single case.
void add_by_group(int group, int n, int j, double s, const double* v, double* acc) {
    if (group == 0) {
        for (int k = 0; k < n; ++k) acc[k] += v[k];
    } else if (group == 1) {
        if (v[j] * s > 0)
            for (int k = 0; k < n; ++k) acc[k] += v[k];
    } else if (v[j] * s > acc[j] * s) {
        std::copy(v, v + n, acc);
    }
}

int extreme_alternatives(int m, int n, int j, double s, const int* cases, const double* values,
                         double* out, int* kled) {
    int best = -1, best_kled = 0;
    double best_value = 0;
    for (int c = 0; c < m; ++c) {
        StnbRecord nb;
        if (!dbm_get(CHAP_STNB, cases[c], &nb)) continue;
        if (g_combi_set >= 0 ? nb.letter != g_combi_set : nb.output == 0) continue;
        KollRecord koll;
        if (!dbm_get(CHAP_KOLL, cases[c] + 1, &koll)) koll.kled = 0;
        const double value =
            values[static_cast<size_t>(c) * n + j] / timber_kmod(g_combi_lc_group[0], koll.kled);
        if (best < 0 || !(best_value * s > value * s)) {
            best = c;
            best_value = value;
            best_kled = koll.kled;
        }
    }
    if (best < 0) return 0;
    std::copy(values + static_cast<size_t>(best) * n, values + static_cast<size_t>(best + 1) * n,
              out);
    if (kled) *kled = best_kled;
    return cases[best];
}

int extreme_action(int m, int n, int j, double s, const int* cases, const double* values,
                   double* out) {
    int result = 0;
    for (int c = 0; c < m; ++c) {
        const int row = case_row(cases[c]);
        if (row < 0) continue;
        add_by_group(g_combi_lc_group[static_cast<size_t>(row + 1)], n, j, s,
                     values + static_cast<size_t>(c) * n, out);
        result = row;
    }
    return result;
}

int extreme_ladex(int m, int n, int j, double s, const int* cases, const double* values,
                  double* out, int* kled) {
    std::vector<double> per_action(static_cast<size_t>(MAX_ACTIONS + 1) * n, 0.0);
    auto vec = [&](int a) { return per_action.data() + static_cast<size_t>(a) * n; };
    for (int c = 0; c < m; ++c) {
        const int row = case_row(cases[c]);
        if (row < 0) continue;
        add_by_group(g_combi_lc_group[static_cast<size_t>(row + 1)], n, j, s,
                     values + static_cast<size_t>(c) * n, vec(row + 1));
    }
    const int count = LADEX_GetNumOfKombi(g_combi_session);
    const int nf = std::min(LADEX_GetNumOfFaktoren(g_combi_session), MAX_ACTIONS + 1);
    std::array<double, MAX_LOAD_CASES + 1> factors{};
    int best = -1, best_kled = 0;
    double best_value = 0;
    for (int k = 0; k < count; ++k) {
        factors.fill(0.0);
        if (!LADEX_GetKombi(g_combi_session, k, std::span<double>(factors))) continue;
        double sum = 0;
        int cls = -1;
        for (int a = 1; a < nf; ++a) {
            const double f = factors[static_cast<size_t>(a)];
            sum += f * vec(a)[j];
            if (f != 0)
                cls = cls < 0 ? g_combi_lc_kled[static_cast<size_t>(a)]
                              : kled_governing(cls, g_combi_lc_kled[static_cast<size_t>(a)]);
        }
        if (cls < 0) cls = 0;
        const double value = sum / timber_kmod(g_combi_lc_group[0], cls);
        if (best < 0 || !(best_value * s > value * s)) {
            best = k;
            best_value = value;
            best_kled = cls;
        }
    }
    if (best < 0) return 0;
    factors.fill(0.0);
    LADEX_GetKombi(g_combi_session, best, std::span<double>(factors));
    for (int a = 1; a < nf; ++a)
        for (int k = 0; k < n; ++k) out[k] += factors[static_cast<size_t>(a)] * vec(a)[k];
    if (kled) *kled = best_kled;
    return best + 1;
}

int extreme_quake(int m, int n, int j, double s, const double* values, double* out, int* kled,
                  double threshold) {
    if (m < 2) return 0;
    const int modes = std::clamp(g_combi_header.nfreq_used, 0,
                                 std::min(m - 1, static_cast<int>(g_combi_modes.size())));
    std::vector<double> freq(static_cast<size_t>(modes)), factor(static_cast<size_t>(modes));
    std::array<std::vector<double>, 3> dir;
    int lead = -1;
    for (int d = 0; d < 3; ++d) {
        const bool wanted = g_combi_set == 0 || g_combi_set - 1 == d;
        if (!wanted || !(g_combi_header.quake_dirs & (1 << d))) continue;
        for (int i = 0; i < modes; ++i) {
            freq[static_cast<size_t>(i)] = g_combi_modes[static_cast<size_t>(i)].freq;
            factor[static_cast<size_t>(i)] = g_combi_modes[static_cast<size_t>(i)].quake_factor[d];
        }
        dir[static_cast<size_t>(d)].assign(static_cast<size_t>(n), 0.0);
        quake_superpose(modes, n, j, freq.data(), factor.data(), values, threshold,
                        dir[static_cast<size_t>(d)].data());
        if (lead < 0 || dir[static_cast<size_t>(d)][static_cast<size_t>(j)] >
                            dir[static_cast<size_t>(lead)][static_cast<size_t>(j)])
            lead = d;
    }
    if (lead >= 0) {
        for (int d = 0; d < 3; ++d) {
            if (dir[static_cast<size_t>(d)].empty()) continue;
            const double w = d == lead ? s : 0.3 * s;
            for (int k = 0; k < n; ++k)
                out[k] += w * dir[static_cast<size_t>(d)][static_cast<size_t>(k)];
        }
    }
    if (g_combi_mode == RSET_DB_QUAKE) {
        const double* stat = values + static_cast<size_t>(m - 1) * n;
        for (int k = 0; k < n; ++k) out[k] += stat[k];
    }
    if (kled) *kled = g_combi_header.kled_dyn;
    return lead + 1;
}

void define_action(int session, const StlbRecord& lc, int flag_setting) {
    const int flag = flag_setting != 0 || lc.load_group > 0 ? 1 : 0;
    LADEX_DefEinw(session, lc.action, lc.load_group, lc.load_cat, flag);
}

void set_variables(int session, double h, double gamma_g) {
    LADEX_SetVariable(session, "h", h);
    if (gamma_g > 0) LADEX_SetVariable(session, "GInfFactor", gamma_g / 1.35);
}

}  // namespace

int kled_governing(int a, int b) {
    return kled_rank(b) > kled_rank(a) ? b : a;
}

double timber_kmod(int selector, int kled) {
    const int service = selector % 10;
    if (kled < 0 || kled > 5 || service < 1 || service > 3) return 1.0;
    const int kind = selector / 10;
    const int table = kind == 2 ? 1 : (kind == 3 || kind == 4) ? 2 : 0;
    return kKmod[table][kled][service - 1];
}

const char* norm_name(int code) {
    const int index = std::clamp(code % 100, 0, 3);
    return code >= 100 ? kNorms[index].display_name : kNorms[index].ladex_name;
}

int norm_value(int index) {
    if (index < 0) return 4;
    return kNorms[std::min(index, 3)].verifications;
}

std::string combi_protocol_path() {
    const std::string base = host_get("file/dpf").value_or("");
    return base.empty() ? std::string() : base + "~LK.rtf";
}

int combi_generate(int code, int verification, int protocol, int plus, int minus, int duration,
                   int replace, int letter, double h, double gamma_g) {
    if (code < 0 || code >= 4 || verification < 0) return 0;
    const int session = LADEX_StartSession();
    LADEX_SetNorm(session, kNorms[code].ladex_name);
    if (verification >= LADEX_GetNumOfNachweise(session)) {
        LADEX_CloseSession(session);
        return 0;
    }
    LADEX_ClearLFEW(session);
    LADEX_EnableNachweis(session, verification, 1);

    const int last_lc = std::min(dbm_mrec(CHAP_STLB), MAX_LOAD_CASES);
    std::vector<int> imperfections;
    int actions = 0;
    for (int r = 1; r <= last_lc; ++r) {
        StlbRecord lc;
        if (!dbm_get(CHAP_STLB, r, &lc)) continue;
        if (lc.action == -1) imperfections.push_back(r);
        if (!valid_action(lc.action)) continue;
        define_action(session, lc, duration);
        LADEX_SetLastfall(session, r, lc.action);
        ++actions;
    }
    if (actions == 0) {
        LADEX_CloseSession(session);
        return 0;
    }

    set_variables(session, h, gamma_g);
    LADEX_SetMaxKombi(session, MAX_COLLECTIVES + 1);
    LADEX_Calc(session);
    if (protocol) {
        if (const std::string path = combi_protocol_path(); !path.empty())
            LADEX_Protokoll(session, 1, 1, path.c_str());
    }

    const int count = LADEX_GetNumOfKombi(session);
    // The existing collectives go only when new ones take their place.
    if (count == 0) {
        LADEX_CloseSession(session);
        return 0;
    }
    if (replace == 1) {
        for (int r = dbm_mrec(CHAP_STNB); r >= 1; --r) dbm_del(CHAP_STNB, r);
        koll_delete(-1);
    } else if (replace == 2) {
        for (int r = dbm_mrec(CHAP_STNB); r >= 1; --r) {
            StnbRecord nb;
            if (dbm_get(CHAP_STNB, r, &nb) && nb.letter == letter) {
                dbm_del(CHAP_STNB, r);
                if (r <= MAX_COLLECTIVES) koll_delete(r);
            }
        }
    }
    int stored = 0, next = 0;
    bool refused = false;
    std::array<double, MAX_LOAD_CASES + 1> factors{};
    // Stores one collective of combination k; `imperfection` > 0 with its sign in `sign`.
    auto store = [&](int k, const char* name, int imperfection, double sign) {
        if (refused) return;
        do {
            ++next;
        } while (next <= MAX_COLLECTIVES && dbm_get(CHAP_STNB, next, nullptr));
        if (next > MAX_COLLECTIVES) {
            refused = true;
            return;
        }
        StnbRecord nb;
        nb.nr = next;
        std::strncpy(nb.name, name, 23);
        nb.letter = letter;
        dbm_put(CHAP_STNB, next, &nb);
        KollRecord koll;
        koll.nr = next + 1;
        factors.fill(0.0);
        LADEX_GetKombi(session, k, std::span<double>(factors));
        std::copy(factors.begin(), factors.end(), koll.factor);
        koll.factor[0] = 1.0;
        if (imperfection > 0) koll.factor[imperfection] = sign;
        dbm_put(CHAP_KOLL, next + 1, &koll);
        ++stored;
    };
    for (int k = 0; k < count && !refused; ++k) {
        const std::string name = LADEX_GetKombiTypStr(session, k);
        bool any = false;
        if (plus || minus) {
            for (int imp : imperfections) {
                if (plus) {
                    store(k, name.c_str(), imp, 1.0);
                    any = true;
                }
                if (minus) {
                    store(k, name.c_str(), imp, -1.0);
                    any = true;
                }
            }
        }
        if (!any) store(k, name.c_str(), 0, 0.0);
    }
    LADEX_CloseSession(session);
    // The new collectives take the governing load-duration class of their load cases; the timber
    // superposition divides by k_mod of that class.
    koll_update_types();
    return refused ? -stored : stored;
}

void combi_close() {
    if (g_combi_session) LADEX_CloseSession(g_combi_session);
    g_combi_session = 0;
    g_combi_mode = 0;
    g_combi_lc_group[0] = 0;
}

void combi_prepare(int kind, int index) {
    combi_close();
    dbm_get(CHAP_RUMO, 1, &g_combi_header);
    g_combi_lc_row.fill(-1);
    g_combi_lc_group.fill(0);
    g_combi_lc_kled.fill(0);
    g_combi_modes.clear();
    switch (kind) {
        case RSET_NB_GROUP:
        case RSET_N1_GROUP:
            g_combi_set = index;
            g_combi_mode = kind;
            break;
        case RSET_DB_SPECTRUM:
        case RSET_DB_QUAKE: {
            if (kind == RSET_DB_SPECTRUM && index == 0) break;
            quake_prepare();
            dbm_get(CHAP_RUMO, 1, &g_combi_header);
            const int modes = dbm_mrec(CHAP_DYNA);
            for (int i = 1; i <= modes; ++i) {
                DynaRecord d;
                if (!dbm_get(CHAP_DYNA, i, &d)) d = DynaRecord{};
                g_combi_modes.push_back(d);
            }
            g_combi_set = kind == RSET_DB_QUAKE ? 0 : index;
            g_combi_mode = kind;
            break;
        }
        case RSET_LB_ACTION: {
            if (index == 0) break;
            const int count = dbm_nrec(CHAP_STLB);
            for (int lr = 1; lr <= count; ++lr) {
                StlbRecord lc;
                if (!dbm_sget(CHAP_STLB, lr, &lc) || lc.nr < 1 || lc.nr > MAX_LOAD_CASES) continue;
                if (lc.action == index && valid_action(index)) {
                    g_combi_lc_row[static_cast<size_t>(lc.nr)] = index - 1;
                    g_combi_lc_group[static_cast<size_t>(index)] = lc.load_group;
                    g_combi_mode = kind;
                }
            }
            break;
        }
        case RSET_LB_LADEX: {
            if (index <= 0) break;
            std::array<bool, MAX_ACTIONS + 1> defined{};
            const int count = dbm_nrec(CHAP_STLB);
            for (int lr = 1; lr <= count; ++lr) {
                StlbRecord lc;
                if (!dbm_sget(CHAP_STLB, lr, &lc) || lc.nr < 1 || lc.nr > MAX_LOAD_CASES) continue;
                if (!valid_action(lc.action)) continue;
                g_combi_lc_row[static_cast<size_t>(lc.nr)] = lc.action - 1;
                if (defined[static_cast<size_t>(lc.action)]) continue;
                if (!g_combi_session) {
                    g_combi_session = LADEX_StartSession();
                    LADEX_SetNorm(g_combi_session, norm_name(g_combi_header.superposition));
                    LADEX_ClearLFEW(g_combi_session);
                    LADEX_EnableNachweis(g_combi_session, index - 1, 1);
                }
                define_action(g_combi_session, lc, g_combi_header.kled_lin);
                LADEX_SetLastfall(g_combi_session, lc.action, lc.action);
                defined[static_cast<size_t>(lc.action)] = true;
                g_combi_lc_group[static_cast<size_t>(lc.action)] = lc.load_group;
                g_combi_lc_kled[static_cast<size_t>(lc.action)] = lc.kled;
            }
            if (g_combi_session) {
                set_variables(g_combi_session, g_combi_header.height_nn, g_combi_header.gamma_g);
                LADEX_Calc(g_combi_session);
                g_combi_mode = kind;
            }
            break;
        }
        default:
            break;
    }
}

int combi_mode() {
    return g_combi_mode;
}

int combi_count() {
    if (g_combi_mode != RSET_LB_LADEX || !g_combi_session) return -1;
    return LADEX_GetNumOfKombi(g_combi_session);
}

void combi_set_timber_class(int selector) {
    g_combi_lc_group[0] = selector;
}

int combi_extreme(int m, int n, int column, const int* cases, const double* values, double* out,
                  double threshold, int* kled) {
    const int j = column / 2;
    const double s = column % 2 == 0 ? 1.0 : -1.0;
    if (n > 0) std::fill(out, out + n, 0.0);
    if (kled) *kled = 0;
    if (m <= 0 || n <= 0 || j < 0 || j >= n) return 0;
    switch (g_combi_mode) {
        case RSET_NB_GROUP:
        case RSET_N1_GROUP:
            return extreme_alternatives(m, n, j, s, cases, values, out, kled);
        case RSET_LB_ACTION:
            return extreme_action(m, n, j, s, cases, values, out);
        case RSET_LB_LADEX:
            return extreme_ladex(m, n, j, s, cases, values, out, kled);
        case RSET_DB_SPECTRUM:
        case RSET_DB_QUAKE:
            return extreme_quake(m, n, j, s, values, out, kled, threshold);
        default:
            return 0;
    }
}

void quake_superpose(int modes, int n, int j, const double* freq, const double* factor,
                     const double* values, double threshold, double* out) {
    std::vector<std::vector<double>> groups;
    double prev_freq = 0;
    bool have_prev = false;
    for (int i = 0; i < modes; ++i) {
        const double f = factor[i];
        const double* v = values + static_cast<size_t>(i) * n;
        const double t = v[j] * f;
        if (!(std::fabs(t) > threshold)) continue;
        const double o = t > 0 ? 1.0 : -1.0;
        if (!have_prev || !(prev_freq / freq[i] >= 0.9))
            groups.emplace_back(static_cast<size_t>(n), 0.0);
        for (int k = 0; k < n; ++k) groups.back()[static_cast<size_t>(k)] += o * f * v[k];
        prev_freq = freq[i];
        have_prev = true;
    }
    for (int k = 0; k < n; ++k) {
        double sum = 0;
        for (const auto& g : groups) {
            const double x = g[static_cast<size_t>(k)];
            if (x > threshold)
                sum += x * x;
            else if (x < -threshold)
                sum -= x * x;
        }
        out[k] = sum >= 0 ? std::sqrt(sum) : -std::sqrt(-sum);
    }
}

}  // namespace rumo
