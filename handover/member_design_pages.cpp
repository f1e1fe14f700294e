// The rules of the member-design pages; see member_design_pages.h.
#include "handover/member_design_pages.h"

#include <algorithm>

#include "engine/combinations.h"
#include "handover/chain_build.h"
#include "handover/member_design.h"
#include "platform/combinations/ladex.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"

namespace rumo {

// Works out what the two creating pages show and whether writing is possible, without touching
// widgets. Both refresh functions rebuild the shared g_member_chain and its count, which the load
// count and the writers read afterwards, so a change of group has to pass through a refresh before
// anything is written. The linear refresh can keep its combination result from an earlier call,
// while the nonlinear one runs its stages from a chosen one onwards: chain, extreme search, list,
// load count.
MemberDesignPageSettings g_member_design_lb;
MemberDesignPageSettings g_member_design_nb;
int g_member_design_page = 0;

namespace {

constexpr int kManyCombinations = 1000;

std::string quil_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_quilx", text);
}

SystemRecord system_record() {
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    return sys;
}

// The number of combinations the design program will form from the load cases with an action,
// -1 when no load case has one.
int combination_count(const SystemRecord& sys) {
    // The session is closed on both ways out, so a new return in between must close it as well.
    const int session = LADEX_StartSession();
    LADEX_SetNorm(session, norm_name(sys.superposition));
    LADEX_ClearLFEW(session);
    LADEX_EnableNachweis(session, 0, 1);
    dbm_sort(CHAP_STLB, "pack");
    int actions = 0;
    const int n = dbm_nrec(CHAP_STLB);
    for (int p = 1; p <= n; ++p) {
        StlbRecord l;
        const int nr = dbm_sget(CHAP_STLB, p, &l);
        if (nr < 1 || l.action <= 0) continue;
        LADEX_DefEinw(session, l.action, l.load_group, l.load_cat,
                      sys.kled_lin != 0 || l.load_group > 0 ? 1 : 0);
        LADEX_SetLastfall(session, nr, l.action);
        // Counts load cases, not distinct actions: three cases of one action make 3. Zero is the
        // value that matters, as nothing could be combined then.
        ++actions;
    }
    if (actions == 0) {
        LADEX_CloseSession(session);
        return -1;
    }
    LADEX_SetVariable(session, "h", sys.height_nn);
    // Passed as a ratio to 1.35: a gamma_g of 1.35 gives 1.0, one of 1.2 about 0.889. Without a
    // positive value the variable is not set.
    if (sys.gamma_g > 0) LADEX_SetVariable(session, "GInfFactor", sys.gamma_g / 1.35);
    LADEX_Calc(session);
    const int count = LADEX_GetNumOfKombi(session);
    LADEX_CloseSession(session);
    return count;
}

bool steel_in_system() {
    const int n = dbm_mrec(CHAP_MATE);
    for (int nr = 1; nr <= n; ++nr) {
        MateRecord m;
        // The last two digits decide, so kinds that differ by whole hundreds count as the same
        // material.
        if (dbm_get(CHAP_MATE, nr, &m) > 0 && m.kind % 100 == MAT_STEEL) return true;
    }
    return false;
}

}  // namespace

std::vector<GroupItem> member_design_groups() {
    std::vector<GroupItem> out{{quil_translate("000 Gesamtsystem"), -1}};
    const int n = std::min(dbm_mrec(CHAP_AGRP), MAX_GROUPS);
    for (int nr = 1; nr <= n; ++nr) {
        AgrpRecord g;
        // Gaps, and records whose stored number disagrees with their place, are left out, so item
        // text and data stay one apart: record 3 shows "003" and carries 2.
        if (dbm_get(CHAP_AGRP, nr, &g) < 1 || g.nr != nr) continue;
        out.push_back(
            {format_c("%.3i %s", g.nr, cp1252_to_utf8(field_text(g.name, sizeof g.name)).c_str()),
             nr - 1});
    }
    return out;
}

// The limit itself still passes: 1000 gives the plain line, 1001 adds " >1000" and switches the
// hint to the warning.
void member_design_lb_texts(int n, std::string& combinations, std::string& hint) {
    combinations = format_c(" => ca.%i", n);
    if (n > kManyCombinations) combinations += format_c(" >%i", kManyCombinations);
    combinations += format_c(" %s", quil_translate("Kombinationen in KV-QUIL").c_str());
    hint =
        n > kManyCombinations
            ? format_c(
                  " %s ",
                  quil_translate("Die Anzahl der Kombinationen kann zu Problemen führen").c_str())
            : format_c(" %s", quil_translate("Lagerungsbedingungen in KV-QUIL anpassen!").c_str());
}

// Mode 1 reuses combinations_ok, obstacle and advice as the caller kept them, so a mode 0 call
// must come first, and again whenever results or actions change.
void member_design_fill_lb(int mode, int group, LbState& state, bool& combinations_ok) {
    if (mode == 0) {
        combinations_ok = false;
        state.combinations.clear();
        state.obstacle.clear();
        state.advice.clear();
        // Missing results are reported before missing actions, and the combination count runs just
        // when linear results exist.
        if (dbm_nrec(CHAP_EVLB) == 0) {
            state.obstacle = format_c(
                " %s", quil_translate("Bitte erst die Lineare Berechnung durchführen").c_str());
        } else if (const int n = combination_count(system_record()); n < 0) {
            state.obstacle =
                format_c(" %s", quil_translate("Bitte erst die Einwirkungen definieren").c_str());
        } else {
            member_design_lb_texts(n, state.combinations, state.advice);
            combinations_ok = true;
        }
    }
    std::string message;
    g_member_chain_count = chain_build(group, CHAIN_DESIGN, g_member_chain, message);
    state.chain = message;
    state.chain_valid = g_member_chain_count >= 1;
    // An obstacle wins even over an invalid chain; advice appears when the chain is valid and
    // nothing stands in the way.
    state.hint = !state.obstacle.empty() ? state.obstacle
                 : state.chain_valid     ? state.advice
                                         : std::string();
    state.can_write = combinations_ok && state.chain_valid;
}

std::vector<GroupItem> member_design_letters() {
    std::vector<GroupItem> out;
    if (dbm_nrec(CHAP_EVNB) == 0) return out;
    // One flag per letter, so several collectives of one letter give a single item, and the items
    // come out in alphabetical order.
    bool present[26] = {};
    const int n = dbm_mrec(CHAP_STNB);
    for (int nr = 1; nr <= n; ++nr) {
        StnbRecord c;
        if (dbm_get(CHAP_STNB, nr, &c) > 0 && c.nl_code == 1 && c.letter >= 0 && c.letter < 26)
            present[c.letter] = true;
    }
    for (int l = 0; l < 26; ++l)
        if (present[l])
            out.push_back({format_c("%s %c", quil_translate("NB: Gruppe").c_str(), 'A' + l), l});
    return out;
}

// Each stage runs when `mode` is not above its number, so a start at 1 also redoes list and count.
// Starting later relies on the chain, extremes and marks left by earlier calls.
void member_design_fill_nb(int mode, const MemberDesignPageSettings& s, NbState& state) {
    if (mode <= 0) {
        std::string message;
        g_member_chain_count = chain_build(s.group, CHAIN_DESIGN, g_member_chain, message);
        state.chain = message;
        state.chain_valid = g_member_chain_count >= 1;
        // Without a chain there is nothing to count loads on. The list keeps its former lines.
        if (!state.chain_valid) {
            state.hint.clear();
            state.count_ok = false;
            return;
        }
    }
    if (mode <= 1) {
        if (s.letter < 0) {
            state.hint = format_c(
                " %s",
                quil_translate("Bitte erst die Nichtlineare Berechnung durchführen").c_str());
            state.lines.clear();
            state.count_ok = false;
            return;
        }
        // The search also clears the marks, so the engineer's picks are lost here. The count
        // further down then finds no taken collective and asks for a selection; after new picks,
        // mode 3 is enough.
        member_design_nb_search(s.letter);
    }
    if (mode <= 2) state.lines = member_design_nb_list(s.letter, s.mask);
    // Skipped without a letter or valid chain, in which case hint and count_ok keep their former
    // values.
    if (s.letter >= 0 && state.chain_valid) {
        std::string message;
        state.count_ok =
            member_design_count_loads(s.letter, s.force_limit, s.moment_limit, message) == 1;
        state.hint =
            state.count_ok
                ? format_c(" %s",
                           quil_translate(" Lagerungsbedingungen in KV-QUIL anpassen!").c_str())
                : message;
    }
}

bool member_design_nb_criterion_enabled(int criterion, int letter, const NbState& state) {
    if (letter < 0 || !state.chain_valid) return false;
    const SystemRecord sys = system_record();
    std::array<bool, 6> active{};
    for (size_t k = 0; k < 6; ++k) active[k] = sys.dof_active[k] != 0;
    return member_design_criterion_enabled(criterion, active, steel_in_system());
}

}  // namespace rumo
