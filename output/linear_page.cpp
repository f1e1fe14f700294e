// The logic of the linear calculation page.
#include "output/linear_page.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/combinations.h"
#include "platform/combinations/ladex.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

const char* const LB_CODE_CHANGE_QUESTION =
    "a Das Ändern der Berechnungsgrundlage ändert\ndie Eigenschaften der ggf. den "
    "Lastfällen\nzugoerdneten Attribute\n";

const char* const LB_DOF_TEXTS[6] = {"w.x", "w.y", "w.z", "Ø.x", "Ø.y", "Ø.z"};
const char* const LB_KLED_TEXTS[6] = {"ständig", "lang",      "mittel",
                                      "kurz",    "sehr kurz", "kurz/sehr kurz"};

namespace {

constexpr int NAME_PIXELS = 140;
constexpr int GROUP_PIXELS = 120;
constexpr int CATEGORY_PIXELS = 200;

std::string text_or_empty(const char* text) {
    return text ? lb_translate(text) : std::string();
}

}  // namespace

std::string lb_translate(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_main", text);
}

int lb_groups_offered(int library_groups) {
    return std::clamp(library_groups, 0, 4);
}

LbSession::LbSession() : handle_(LADEX_StartSession()) {}

LbSession::~LbSession() {
    LADEX_CloseSession(handle_);
}

int LbSession::set_code(int code) {
    LADEX_SetNorm(handle_, norm_name(code));
    groups_ = lb_groups_offered(LADEX_GetNumOfLastGruppen(handle_));
    return groups_;
}

std::string LbSession::group_text(int group) const {
    return text_or_empty(LADEX_GetLastGruppe(handle_, group));
}

int LbSession::set_group(int group) {
    const char* name = LADEX_GetLastGruppe(handle_, group);
    LADEX_SetLastGruppe(handle_, name ? name : "");
    return LADEX_GetNumOfLastKat(handle_);
}

std::string LbSession::category_text(int category) const {
    return text_or_empty(LADEX_GetLastKat(handle_, category));
}

bool lb_normalise(StlbRecord& lc, LbSession& session) {
    const StlbRecord before = lc;
    if (lc.action <= 0) {
        lc.load_group = 0;
        lc.load_cat = 0;
    } else {
        const int groups = session.groups();
        if (lc.load_group < 0 || lc.load_group >= groups) lc.load_group = std::max(groups - 1, 0);
        const int categories = session.set_group(lc.load_group);
        if (lc.load_cat < 0 || lc.load_cat >= categories) lc.load_cat = std::max(categories - 1, 0);
    }
    return lc.load_group != before.load_group || lc.load_cat != before.load_cat;
}

std::string lb_fit(std::string_view text, std::size_t max_bytes, int pixels,
                   const TextWidth& width) {
    text = text.substr(0, std::min(max_bytes, text.size()));
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    std::size_t fits = 0;
    for (std::size_t end = 0; end < text.size();) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        if (width(text.substr(0, end)) > pixels) break;
        fits = end;
    }
    return std::string(text.substr(0, fits));
}

std::string lb_case_line(const StlbRecord& lc, LbSession& session, const TextWidth& width) {
    const std::string name = cp1252_to_utf8(field_text(lc.name, sizeof lc.name));
    std::string line =
        format_c("%i\t", lc.nr) + lb_fit(name, name.size(), NAME_PIXELS, width) + "\t";
    if (lc.action == -1) {
        line += "\t" + lb_translate("Vorverformung");
    } else if (lc.action >= 1 && lc.action <= MAX_ACTIONS) {
        line += format_c("%i\t", lc.action);
        const std::string group = session.group_text(lc.load_group);
        line += lb_fit(group, group.size(), GROUP_PIXELS, width) + "\t";
        if (session.set_group(lc.load_group) > 1) {
            const std::string category = session.category_text(lc.load_cat);
            line += lb_fit(category, category.size(), CATEGORY_PIXELS, width);
        }
        line += "\t" + lb_translate(LB_KLED_TEXTS[std::clamp(lc.kled, 0, 5)]);
    }
    return line;
}

std::vector<LbListLine> lb_case_lines(LbSession& session, const TextWidth& width) {
    std::vector<LbListLine> lines;
    for (int nr = 1, n = dbm_mrec(CHAP_STLB); nr <= n; ++nr) {
        StlbRecord lc;
        if (dbm_get(CHAP_STLB, nr, &lc) < 1) continue;
        if (lb_normalise(lc, session)) dbm_put(CHAP_STLB, nr, &lc);
        lines.push_back({nr, lb_case_line(lc, session, width)});
    }
    return lines;
}

int lb_assign(const std::vector<int>& selected, int action, int group, int category, int kled) {
    const std::set<int> chosen(selected.begin(), selected.end());
    int written = 0;
    for (int nr = 1, n = dbm_mrec(CHAP_STLB); nr <= n; ++nr) {
        StlbRecord lc;
        if (dbm_get(CHAP_STLB, nr, &lc) < 1) continue;
        if (!chosen.count(nr) && lc.action != action) continue;
        lc.action = action;
        lc.load_group = group;
        lc.load_cat = category;
        lc.kled = kled;
        dbm_put(CHAP_STLB, nr, &lc);
        ++written;
    }
    return written;
}

std::string lb_status_text(const SystemRecord& header) {
    StlbRecord lc;
    int status = 1;
    if (header.lin_status > 0 && dbm_get(CHAP_STLB, header.lin_status, &lc) >= 1)
        status = lc.run_status;
    const int dof = lc.sing_pos % 10;
    const char* dof_text = dof >= 1 && dof <= 6 ? LB_DOF_TEXTS[dof - 1] : "";
    if (status == 2)
        return format_c(" %s: %s=oo, %s %i", lb_translate("instabil").c_str(), dof_text,
                        lb_translate("Knoten").c_str(), lc.sing_pos / 10);
    if (status == 8)
        return format_c(" %s: %s>%.2lf, %s %i, Lf %i", lb_translate("instabil").c_str(), dof_text,
                        lc.run_value, lb_translate("Stab").c_str(), lc.sing_pos / 10, lc.nr);
    const int cases = dbm_nrec(CHAP_STLB);
    return format_c(" %i %s %i %s", dbm_nrec(CHAP_EVLB) > 0 ? cases : 0,
                    lb_translate("von").c_str(), cases,
                    lb_translate("Lastfällen berechnet").c_str());
}

std::string lb_time_text(int seconds) {
    return format_c("%02d:%02d:%02d ", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::vector<std::string> lb_statistics_lines(const SystemRecord& header) {
    const std::pair<const char*, int> rows[] = {
        {"Bandbreite", header.half_band}, {"Knoten", dbm_nrec(CHAP_KNOT)},
        {"Stäbe", dbm_nrec(CHAP_STAB)},   {"Kopplungen", dbm_nrec(CHAP_KOPP)},
        {"Lasten", dbm_nrec(CHAP_LAST)},  {"Lastfälle", dbm_nrec(CHAP_STLB)},
    };
    std::vector<std::string> lines;
    for (const auto& [text, value] : rows)
        lines.push_back(format_c("%s:\t%i", lb_translate(text).c_str(), value));
    return lines;
}

std::vector<LbAction> lb_action_items() {
    std::vector<LbAction> items = {{-1, lb_translate("Vorverformung")},
                                   {0, lb_translate("Ausschluss")}};
    const std::string action = lb_translate("Einwirkung");
    for (int i = 1; i <= MAX_ACTIONS; ++i)
        items.push_back({i, format_c("%s %i", action.c_str(), i)});
    return items;
}

std::vector<std::string> lb_code_names() {
    std::vector<std::string> names;
    for (int i = 0; i < norm_value(-1); ++i) names.emplace_back(norm_name(i + 100));
    return names;
}

int lb_default_kled(int group) {
    return group > 0 ? KLED_MEDIUM : KLED_PERMANENT;
}

bool lb_height_shown(int code) {
    return code == 2;
}

}  // namespace rumo
