// The logic of the nonlinear calculation page and its collective generation.
#include "output/nonlinear_page.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/combinations.h"
#include "frame/position_file_owner.h"
#include "output/linear_page.h"
#include "platform/combinations/ladex.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"

namespace rumo {

namespace {

std::string tr(const char* text) {
    return lb_translate(text);
}

const char* dof_text(int place) {
    const int dof = place % 10;
    return dof >= 1 && dof <= 6 ? LB_DOF_TEXTS[dof - 1] : "";
}

// A record's name as the page shows it.
std::string name_of(const char* name, std::size_t size) {
    return cp1252_to_utf8(field_text(name, size));
}

// The library's verifications of design code `code`, in a session that lives as long as it.
class VerificationSession {
  public:
    explicit VerificationSession(int code) : handle_(LADEX_StartSession()) {
        LADEX_SetNorm(handle_, norm_name(code));
    }
    ~VerificationSession() { LADEX_CloseSession(handle_); }
    VerificationSession(const VerificationSession&) = delete;
    VerificationSession& operator=(const VerificationSession&) = delete;

    int count() const { return LADEX_GetNumOfNachweise(handle_); }
    std::string text(int v) const {
        const char* t = LADEX_GetNachweis(handle_, v);
        return t ? tr(t) : std::string();
    }

  private:
    int handle_;
};

// Whether a load case is given to the combination rules under an action.
bool any_action() {
    for (int nr = 1, n = dbm_mrec(CHAP_STLB); nr <= n; ++nr) {
        StlbRecord lc;
        if (dbm_get(CHAP_STLB, nr, &lc) > 0 && lc.action >= 1 && lc.action <= MAX_ACTIONS)
            return true;
    }
    return false;
}

}  // namespace

NbPageVars& nb_page_vars() {
    static NbPageVars vars;
    return vars;
}

int calc_nb_status_line(int show, const StnbRecord& nb, std::string& line) {
    const double f = koll_get_factor(nb.nr, 0, nullptr);
    const char letter = static_cast<char>('A' + std::clamp(nb.letter, 0, 25));
    line =
        f < 0.01 ? format_c("\t%c%i", letter, nb.nr) : format_c("%6.3f x\t%c%i", f, letter, nb.nr);
    const int converged = nb.nl_code == 1 ? 1 : 0;
    if (dbm_nrec(CHAP_EVNB) == 0 && show == 0) return converged;

    const int k = nb.nl_pos / 10;
    const char* dof = dof_text(nb.nl_pos);
    const double d = std::min(nb.nl_value, 9.0);
    switch (nb.nl_code) {
        case 0:
            return converged;
        case 1:
            line += format_c("\tok\tdelta=%.2lf%%\t %s %i", d, tr("Iterationen").c_str(), k);
            break;
        case 2:
            line += format_c("\t=>\tdelta>%.2lf%%\t %s %i", d, tr("Stab").c_str(), k);
            break;
        case 3:
            line += format_c("\t=>\t%s: %s=oo\t %s %i", tr("instabil").c_str(), dof,
                             tr("Knoten").c_str(), k);
            break;
        case 4:
            line += format_c("\t=>\tN/Nk>%.3lf\t %s %i", d, tr("Stab").c_str(), k);
            break;
        case 5:
            line += format_c("\t=>\teps**2>(10pi)**2\t %s %i", tr("Stab").c_str(), k);
            break;
        case 6:
            line += format_c("\t=>\t%s>%.3lf\t %s %i", dof, d, tr("Knoten").c_str(), k);
            break;
        case 7:
            line += format_c("\t=>\t%s>%.3lf\t %s %i", dof, d, tr("Kopplung").c_str(), k);
            break;
        case 8:
            line += format_c("\t=>\t%s: %s>45°\t %s %i", tr("instabil").c_str(), dof,
                             tr("Stab").c_str(), k);
            break;
        default:
            break;
    }
    if (nb.factor_reached >= 0) line += format_c("\tf=%.3lf", nb.factor_reached);
    return converged;
}

int calc_nb_free_number(int n) {
    if (n < 0) {
        int before = 0;
        for (int c = 1; c < -n && c <= MAX_COLLECTIVES; ++c)
            if (dbm_get(CHAP_STNB, c, nullptr) > 0) ++before;
        return before;
    }
    const int start = std::clamp(n, 1, MAX_COLLECTIVES + 1);
    for (int c = start; c <= MAX_COLLECTIVES; ++c)
        if (dbm_get(CHAP_STNB, c, nullptr) <= 0) return c;
    for (int c = 1; c < start; ++c)
        if (dbm_get(CHAP_STNB, c, nullptr) <= 0) return c;
    return 0;
}

NbCollectiveLines calc_nb_collective_lines(int show) {
    NbCollectiveLines out;
    // A collective counts as calculated only with its results: a position saved by an older
    // version after its results were deleted still holds the outcome of that run.
    const bool results = dbm_nrec(CHAP_EVNB) > 0;
    for (int nr = 1, n = dbm_mrec(CHAP_STNB); nr <= n; ++nr) {
        StnbRecord nb;
        if (dbm_get(CHAP_STNB, nr, &nb) <= 0) continue;
        std::string line;
        const int converged = calc_nb_status_line(show, nb, line);
        if (results) out.converged += converged;
        out.lines.push_back({nr, std::move(line)});
    }
    return out;
}

std::string calc_nb_case_line(const std::vector<int>& collectives, const StlbRecord& lc) {
    const std::string name = name_of(lc.name, sizeof lc.name);
    if (!collectives.empty()) {
        const double f = koll_get_factor(collectives.front(), lc.nr, nullptr);
        for (int c : collectives)
            if (koll_get_factor(c, lc.nr, nullptr) != f)
                return format_c(" _.___ x\t%i\t%s", lc.nr, name.c_str());
        if (std::fabs(f) >= 0.001) return format_c("%6.3f x\t%i\t%s", f, lc.nr, name.c_str());
    }
    return format_c("\t%i\t%s", lc.nr, name.c_str());
}

std::vector<NbLine> calc_nb_case_lines(const std::vector<int>& collectives) {
    std::vector<NbLine> lines;
    for (int nr = 1, n = dbm_mrec(CHAP_STLB); nr <= n; ++nr) {
        StlbRecord lc;
        if (dbm_get(CHAP_STLB, nr, &lc) <= 0) continue;
        lines.push_back({nr, calc_nb_case_line(collectives, lc)});
    }
    return lines;
}

std::string calc_nb_case_heading(const std::vector<int>& collectives) {
    if (collectives.size() == 1)
        return format_c(LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_dlg_main",
                                            " Faktor x  Lastfall in Kollektiv %.0lf")
                            .c_str(),
                        static_cast<double>(collectives.front()));
    return tr(" Faktor x  Lastfall");
}

std::string calc_nb_status_text(int converged) {
    return format_c(" %i %s %i %s", converged, tr("von").c_str(), dbm_nrec(CHAP_STNB),
                    tr("Kollektiven berechnet").c_str());
}

int calc_nb_insert(int n, int letter, double factor) {
    if (n < 1 || n > MAX_COLLECTIVES || dbm_get(CHAP_STNB, n, nullptr) > 0) return 0;
    StnbRecord nb;
    nb.nr = n;
    nb.output = 0;
    std::strncpy(nb.name, "NB:", sizeof nb.name - 1);
    nb.letter = std::clamp(letter, 0, 25);
    dbm_put(CHAP_STNB, n, &nb);
    koll_set_factor(n, 0, factor);
    return n;
}

void calc_nb_delete(const std::vector<int>& collectives) {
    for (int c : collectives) {
        dbm_del(CHAP_STNB, c);
        for (int i = 0; i <= MAX_LOAD_CASES; ++i) koll_set_factor(c, i, 0.0);
    }
}

void calc_nb_set_letter(const std::vector<int>& collectives, int letter) {
    for (int c : collectives) {
        StnbRecord nb;
        if (dbm_get(CHAP_STNB, c, &nb) <= 0) continue;
        nb.letter = std::clamp(letter, 0, 25);
        dbm_put(CHAP_STNB, c, &nb);
    }
}

void calc_nb_set_own_factor(const std::vector<int>& collectives, double factor) {
    for (int c : collectives) koll_set_factor(c, 0, factor);
}

void calc_nb_set_case_factor(const std::vector<int>& collectives, const std::vector<int>& cases,
                             double factor) {
    for (int c : collectives)
        for (int lc : cases) koll_set_factor(c, lc, factor);
}

NbEnabled calc_nb_enabled(CalcPageState state, int sys_type) {
    const bool idle = state == CALC_IDLE;
    return {idle, idle && sys_type != SYS_GRILLAGE, state != CALC_RUNNING};
}

std::vector<std::string> calc_nb_theory_texts() {
    return {tr("Theorie 1.Ordnung"), tr("Theorie 2.Ordnung nur Druck"),
            tr("Theorie 2.Ordnung Druck und Zug")};
}

std::vector<std::string> calc_nb_search_texts() {
    return {tr("Steigerungsfaktoren nur bei Versagen"), tr("Steigerungsfaktoren immer ermitteln"),
            tr("Steigerungsfaktoren nicht ermitteln")};
}

NbGenerateOptions& nb_generate_options() {
    static NbGenerateOptions options;
    return options;
}

int calc_nb_letter_proposal(int verification) {
    if (verification <= 0) return STNB_LETTER_T;
    if (verification == 1) return 0;
    return std::min(verification + 4, 25);
}

std::vector<std::string> calc_nb_verifications(int code, bool all) {
    const VerificationSession session(code);
    int n = session.count();
    if (!all) n = std::min(n, norm_value(code));
    std::vector<std::string> texts;
    for (int v = 0; v < n; ++v) texts.push_back(session.text(v));
    return texts;
}

std::string calc_nb_generate_caption(int code) {
    return format_c("%s %s %s", tr("nach").c_str(), norm_name(code + 100), tr("für").c_str());
}

NbGenerateOutcome calc_nb_generate(const SystemRecord& header, int verification,
                                   const NbGenerateOptions& options) {
    NbGenerateOutcome out;
    const std::string impossible = tr("Die Kollektivbildung ist nicht möglich, da");
    const int code = std::clamp(header.superposition, 0, 3);
    if (verification < 0 || verification >= VerificationSession(code).count()) {
        out.message = format_c(
            "w %s\n%s", impossible.c_str(),
            tr("der gewählte Nachweis in dieser Überlagerungsvorschrift nicht vorhanden ist!")
                .c_str());
        return out;
    }
    // The protocol's name belongs to another position (a position "<P>~LK" beside P): refused
    // before anything is made.
    if (std::string other = options.protocol ? other_position_file(combi_protocol_path()) : "";
        !other.empty()) {
        out.message = "w " + other;
        return out;
    }
    out.result = combi_generate(code, verification, options.protocol, options.plus, options.minus,
                                header.kled_lin, options.replace, options.letter, header.height_nn,
                                header.gamma_g);
    if (out.result == 0) {
        const char* why = any_action() ? "sich für den gewählten Nachweis keine Kombination ergibt!"
                                       : "noch keine Einwirkungen definiert wurden!";
        out.message = format_c("w %s\n%s", impossible.c_str(), tr(why).c_str());
    } else if (out.result < 0) {
        out.message =
            format_c("w %s %i,\n%s", tr("Die Anzahl der Kollektive ist begrenzt auf").c_str(),
                     MAX_COLLECTIVES,
                     tr("daher wurden nicht alle möglichen Kombinationen gebildet!").c_str());
    }
    out.accepted = out.result != 0;
    return out;
}

}  // namespace rumo
