// Actions, collectives and combinations in the result document.
#include "output/combination_chapters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/combinations.h"
#include "output/output_codes.h"
#include "output/result_document.h"
#include "platform/combinations/ladex.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/model_rules.h"

namespace rumo {
namespace {

std::string tr(const char* text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_rtf", text);
}

// A name the library gives, centred, translated as a whole.
std::string tr_name(const char* name) {
    return tr(format_c("\\qc %s", name ? name : "").c_str());
}

using Factors = std::array<double, MAX_LOAD_CASES + 1>;

// The terms of `factors` from index 1 that show: `first` for the first, `next` for the others.
std::string terms(std::span<const double> factors, size_t last, const char* first,
                  const char* next) {
    std::string text;
    for (size_t i = 1; i <= last && i < factors.size(); ++i) {
        const double f = factors[i];
        if (!factor_present(f)) continue;
        text += format_c(text.empty() ? first : next, f, static_cast<int>(i));
    }
    return text;
}

// The design code of the superposition (g_output_header), 0..3.
int design_code() {
    return std::clamp(g_output_header.superposition, 0, 3);
}

void begin_table(const std::vector<double>& w) {
    RTFX_BeginTable(static_cast<int>(w.size()), w.data());
}

void header_row(const std::vector<std::string>& cells) {
    RTFX_RowStyle(1);
    for (const std::string& c : cells) RTFX_CellText(c);
    RTFX_RowStyle(0);
}

// The load-combination session of the action tables; closed when the writer ends, however.
class Session {
  public:
    explicit Session(int verification) : id_(LADEX_StartSession()) {
        const int d = design_code();
        LADEX_SetNorm(id_, norm_name(d));
        if (verification > 0) {
            LADEX_ClearLFEW(id_);
            LADEX_EnableNachweis(id_, verification - 1, 1);
        }
        if (d == 2) LADEX_SetVariable(id_, "h", g_output_header.height_nn);
        set_g_factor();
    }
    ~Session() { LADEX_CloseSession(id_); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int id() const { return id_; }
    void set_g_factor() const {
        if (g_output_header.gamma_g > 0)
            LADEX_SetVariable(id_, "GInfFactor", g_output_header.gamma_g / 1.35);
    }

    // The cell of load group `group`, which becomes the current group for its categories.
    std::string group_cell(int group) const {
        const char* got = LADEX_GetLastGruppe(id_, group);
        const std::string name = got ? got : "";
        LADEX_SetLastGruppe(id_, name.c_str());
        return tr_name(name.c_str());
    }
    std::string category_cell(int category) const {
        return tr_name(LADEX_GetLastKat(id_, category));
    }

  private:
    int id_;
};

// The title "Einwirkungen nach <code>".
void actions_title(int level) {
    RTFX_Paragraph(level, format_c(LOC_TranslateFormat("Brix Ausgabe", "rumo_o", "rumo_rtf",
                                                       "Einwirkungen nach %s")
                                       .c_str(),
                                   norm_name(design_code() + 100)));
}

// The header cells "Nr.", "Dauer", "Gruppe" and, for a code with categories, "Kategorie".
std::vector<std::string> action_head(bool categories) {
    std::vector<std::string> h = {tr("\\qc Nr."), tr("\\qc Dauer"), tr("\\qc Gruppe")};
    if (categories) h.push_back(tr("\\qc Kategorie"));
    h.push_back("{\\f2y}\\sub  0");
    if (categories) {
        h.push_back("{\\f2y}\\sub  1");
        h.push_back("{\\f2y}\\sub  2");
    }
    return h;
}

bool have_load_cases() {
    return dbm_nrec(CHAP_STLB) > 0;
}

// The factors of collective n: [0] its own, [1..500] per load case; and its duration class.
Factors collective_factors(int n, int* kled) {
    Factors f{};
    for (int i = 0; i <= MAX_LOAD_CASES; ++i)
        f[static_cast<size_t>(i)] = koll_get_factor(n, i, i == 0 ? kled : nullptr);
    return f;
}

bool any_load_case_factor(const Factors& f) {
    return std::any_of(f.begin() + 1, f.end(), factor_present);
}

char group_letter(int index) {
    return index >= 0 && index < 26 ? static_cast<char>('A' + index) : '?';
}

// The three-column table of numbered formulas: "Nr.", "Dauer" and the formula's head.
void formula_table(const char* formula_head) {
    begin_table({1.0, 1.6, 13.4});
    header_row({tr("\\qc Nr."), tr("\\qc Dauer"), tr(formula_head)});
}

// A formula cell; an empty formula keeps its cell.
void formula_cell(const std::string& formula) {
    RTFX_CellText(formula.empty() ? " " : formula);
}

}  // namespace

std::string rtf_duration_text(int kled) {
    static const char* const texts[6] = {"\\qc ständig", "\\qc lang",      "\\qc mittel",
                                         "\\qc kurz",    "\\qc sehr kurz", "\\qc kurz/s.k."};
    return kled >= 0 && kled <= 5 ? tr(texts[kled]) : " ";
}

std::string rtf_collective_formula(double own_factor, std::span<const double> factors) {
    const std::string t = terms(factors, factors.size(), "%.2lf*(%i)", " %+.2lf*(%i)");
    if (t.empty()) return t;
    return format_c("\\ql %.2lf * [ ", own_factor) + t + " ]";
}

std::string rtf_factor_list(std::span<const double> factors) {
    const std::string t = terms(factors, factors.size(), "%.2lf*(%i)", " %+.2lf*(%i)");
    return t.empty() ? t : "\\ql " + t;
}

std::string rtf_action_formula(std::span<const double> factors, int last) {
    const std::string t =
        terms(factors, static_cast<size_t>(std::max(last, 0)), "%.2lf*[%i]", " %+.2lf*[%i]");
    return t.empty() ? t : "\\ql " + t;
}

void rtf_actions(int level) {
    if (!have_load_cases()) return;
    const Session session(0);
    const bool categories = design_code() > 0;
    actions_title(level);
    if (categories)
        begin_table({1.0, 1.6, 3.0, 5.0, 0.8, 0.8, 0.8, 3.0});
    else
        begin_table({1.0, 1.6, 3.0, 0.8, 9.6});
    std::vector<std::string> head = action_head(categories);
    head.push_back(tr("\\qc zugehörige Lastfälle"));
    header_row(head);

    const int count = dbm_nrec(CHAP_STLB);
    for (int a = -1; a <= MAX_ACTIONS; ++a) {
        std::string list;
        StlbRecord last;
        for (int lr = 1; lr <= count; ++lr) {
            StlbRecord lc;
            if (!dbm_sget(CHAP_STLB, lr, &lc) || lc.action != a) continue;
            list += format_c(list.empty() ? "\\qc %i" : ", %i", lc.nr);
            last = lc;
        }
        if (list.empty()) continue;
        RTFX_CellInt("\\qc @0", a);
        if (a <= 0) {
            RTFX_CellText(" ");
            RTFX_CellText(tr(a < 0 ? "\\qc Vorverformung" : "\\qc Ausschluss"));
            for (int k = categories ? 4 : 1; k > 0; --k) RTFX_CellText(" ");
        } else {
            RTFX_CellText(rtf_duration_text(last.kled));
            RTFX_CellText(session.group_cell(last.load_group));
            if (categories) RTFX_CellText(session.category_cell(last.load_cat));
            double psi[3] = {};
            LADEX_GetPsi(session.id(), last.load_group, last.load_cat, psi);
            RTFX_CellDouble("@2", psi[0]);
            if (categories) {
                RTFX_CellDouble("@2", psi[1]);
                RTFX_CellDouble("@2", psi[2]);
            }
        }
        RTFX_CellText(list);
    }
    RTFX_EndTable();
}

void rtf_collectives(int level) {
    if (!have_load_cases()) return;
    bool started = false;
    const int count = dbm_nrec(CHAP_STNB);
    for (int lr = 1; lr <= count; ++lr) {
        StnbRecord c;
        if (!dbm_sget(CHAP_STNB, lr, &c)) continue;
        int kled = 0;
        const Factors f = collective_factors(c.nr, &kled);
        if (!(f[0] >= FACTOR_PRESENT)) continue;
        const std::string formula = rtf_collective_formula(f[0], f);
        if (formula.empty()) continue;
        if (!started) {
            RTFX_Paragraph(level, tr("Kollektive"));
            begin_table({1.2, 1.8, 13.0});
            header_row({tr("\\qc Koll."), tr("\\qc Dauer"), tr("\\qc Faktor * (Lastfall)")});
            started = true;
        }
        RTFX_CellText(format_c("\\ql %c %i", group_letter(c.letter), c.nr));
        RTFX_CellText(rtf_duration_text(kled));
        RTFX_CellText(formula);
    }
    if (started) RTFX_EndTable();
}

void rtf_dyn_collective(int level) {
    if (!have_load_cases()) return;
    int kled = 0;
    const Factors f = collective_factors(0, &kled);
    if (!any_load_case_factor(f)) return;
    RTFX_Paragraph(level, tr("Nachweiskollektiv (Dynamik)"));
    formula_table("\\qc Faktor * (Lastfall)");
    RTFX_CellInt("\\qc @0", 0);
    RTFX_CellText(rtf_duration_text(kled));
    RTFX_CellText(rtf_factor_list(f));
    RTFX_EndTable();
}

void rtf_set_ladex(int level, int verification) {
    if (!have_load_cases()) return;
    const Session session(verification);
    const bool categories = design_code() > 0;
    const bool g_inf = g_output_header.kled_lin > 0;
    actions_title(level);
    std::vector<double> w =
        categories ? std::vector<double>{1.0, 1.6, 3.0, 5.0} : std::vector<double>{1.0, 1.6, 3.0};
    const size_t columns = (categories ? 8u : 5u) + (g_inf ? 1u : 0u);
    w.resize(columns, 1.0);
    begin_table(w);
    std::vector<std::string> head = action_head(categories);
    if (g_inf) head.push_back("{\\f2g}\\sub  inf");
    head.push_back("{\\f2g}\\sub  sup");
    header_row(head);

    // Each action is defined by its first load case, which stands for all of them.
    std::array<int, MAX_ACTIONS + 1> kled{};
    int last_action = 0;
    const int count = dbm_nrec(CHAP_STLB);
    for (int a = 1; a <= MAX_ACTIONS; ++a) {
        StlbRecord lc;
        bool found = false;
        for (int lr = 1; lr <= count && !found; ++lr)
            found = dbm_sget(CHAP_STLB, lr, &lc) && lc.action == a;
        if (!found) continue;
        const int flag = g_output_header.kled_lin != 0 || lc.load_group > 0 ? 1 : 0;
        LADEX_DefEinw(session.id(), a, lc.load_group, lc.load_cat, flag);
        LADEX_SetLastfall(session.id(), a, a);
        RTFX_CellInt("\\qc @0", a);
        RTFX_CellText(rtf_duration_text(lc.kled));
        RTFX_CellText(session.group_cell(lc.load_group));
        if (categories) RTFX_CellText(session.category_cell(lc.load_cat));
        double psi[3] = {};
        double gamma[2] = {};
        LADEX_GetPsi(session.id(), lc.load_group, lc.load_cat, psi);
        LADEX_GetGamma(session.id(), lc.load_group, verification - 1, gamma);
        RTFX_CellDouble("@2", psi[0]);
        if (categories) {
            RTFX_CellDouble("@2", psi[1]);
            RTFX_CellDouble("@2", psi[2]);
        }
        if (g_inf) RTFX_CellDouble("@2", gamma[0]);
        RTFX_CellDouble("@2", gamma[1]);
        kled[static_cast<size_t>(a)] = lc.kled;
        last_action = a;
    }
    RTFX_EndTable();

    LADEX_SetVariable(session.id(), "h", g_output_header.height_nn);
    session.set_g_factor();
    LADEX_Calc(session.id());
    const int n = LADEX_GetNumOfKombi(session.id());
    RTFX_Paragraph(level, tr("Kombinationen der Einwirkungen"));
    formula_table("\\qc Faktor * [Einwirkung]");
    Factors factors{};
    for (int i = 0; i < n; ++i) {
        factors.fill(0.0);
        LADEX_GetKombi(session.id(), i, std::span<double>(factors));
        // The combination lasts as long as its most lasting action; "sehr kurz" outranks
        // "kurz/s.k.".
        int cls = KLED_PERMANENT;
        for (int a = 1; a <= last_action; ++a)
            if (factor_present(factors[static_cast<size_t>(a)]))
                cls = kled_governing(cls, kled[static_cast<size_t>(a)]);
        RTFX_CellInt("\\qc @0", i + 1);
        RTFX_CellText(rtf_duration_text(cls));
        formula_cell(rtf_action_formula(factors, last_action));
    }
    RTFX_EndTable();
}

void rtf_set_collectives(int /*level*/, int group, int kind) {
    const int count = dbm_nrec(CHAP_STNB);
    if (count == 0) return;
    std::string text =
        "\\ql " + tr("Ausgabe und Auswertung erfolgen für") + " " + tr(group < 0 ? "die" : "alle") +
        " " + tr(kind == 1 ? "linear" : "nichtlinear") + " " + tr("berechneten Kollektive") + " ";
    if (group >= 0) text += tr("der Gruppe") + " " + group_letter(group);
    begin_table({16.0});
    header_row({text});

    std::string list;
    for (int lr = 1; lr <= count; ++lr) {
        StnbRecord c;
        if (!dbm_sget(CHAP_STNB, lr, &c)) continue;
        if (group < 0 ? c.output != 1 : c.letter != group) continue;
        if ((kind == 1 ? c.first_code : c.nl_code) != 1) continue;
        list += format_c(list.empty() ? "\\ql %i," : " %i,", c.nr);
    }
    RTFX_CellText(list.empty() ? " " : list);
    RTFX_EndTable();
}

void rtf_set_quake(int level) {
    if (!have_load_cases()) return;
    int kled = 0;
    const Factors f = collective_factors(0, &kled);
    if (!any_load_case_factor(f)) return;
    RTFX_Paragraph(level, tr("Kombinationen"));
    formula_table("\\qc Faktor * (Lastfall) + Faktor * <Antwortspektrum>");
    const int directions = g_output_header.quake_dirs & 7;
    const std::string list = rtf_factor_list(f);
    for (int j = 0; j < 3; ++j) {
        if (!(directions & (1 << j))) continue;
        std::string formula = list.empty() ? "\\ql" : list;
        for (int k = 0; k < 3; ++k)
            if (directions & (1 << k))
                formula += format_c(k == j ? " +1.0*<%i>" : " +0.3*<%i>", k + 1);
        RTFX_CellInt("\\qc @0", j + 1);
        RTFX_CellText(rtf_duration_text(g_output_header.kled_dyn));
        RTFX_CellText(formula);
    }
    RTFX_EndTable();
}

void rtf_register_combination_chapters() {
    RtfWriters& w = rtf_writers();
    w.chapters[OUT_ACTIONS] = rtf_actions;
    w.chapters[OUT_COLLECTIVES] = rtf_collectives;
    w.chapters[OUT_DYN_COLLECTIVE] = rtf_dyn_collective;
    w.set_ladex = rtf_set_ladex;
    w.set_collectives = rtf_set_collectives;
    w.set_quake = rtf_set_quake;
}

}  // namespace rumo
