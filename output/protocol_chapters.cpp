// The protocol chapters of the result document.
#include "output/protocol_chapters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/spectra.h"
#include "output/output_codes.h"
#include "output/result_document.h"
#include "platform/rtf/rtf_document.h"
#include "platform/sections/section_picture.h"
#include "platform/sections/section_records.h"
#include "platform/sections/teq.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/messages.h"
#include "store/model_rules.h"
#include "store/record_store.h"

namespace rumo {
namespace {

std::string tr(std::string_view text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_rtf", text);
}

std::string tr_input(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_rtf", text);
}

// A translated sentence with its "%i" and "%s" filled in order by us: the translation is only
// taken when its conversions are the source's, and it is never handed to printf.
std::string sentence(std::string_view source, std::initializer_list<std::string> values) {
    const std::string text = LOC_TranslateFormat("Brix Ausgabe", "rumo_o", "rumo_rtf", source);
    std::string out;
    auto value = values.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            const char c = text[i + 1];
            if (c == '%') {
                out += '%';
                ++i;
                continue;
            }
            if ((c == 'i' || c == 's') && value != values.end()) {
                out += *value++;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string int_text(int v) {
    return format_c("%i", v);
}

void begin_table(std::initializer_list<double> widths) {
    const std::vector<double> w(widths);
    RTFX_BeginTable(static_cast<int>(w.size()), w.data());
}

void begin_table(const std::vector<double>& w) {
    RTFX_BeginTable(static_cast<int>(w.size()), w.data());
}

void cells(std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts) RTFX_CellText(t);
}

bool outside_group(const GroupMask& mask) {
    const int g = g_output_header.current_group;
    return g >= 0 && g != INT_MAX && !mask.contains(g);
}

// The area [cm²] a segment of section `q` weighs with: a haunch's from the halves of its end
// profiles, each where the section library has it.
double weighing_area(const QuerRecord& q) {
    double area = q.Ax;
    const int p = q.npro;
    if (p <= 1 || p > SECTION_POSITIONS) return area;
    SectionValues v;
    if (TEQEXT_GetValues(q.pro[0], v) == 1) area = v.v[SV_AREA] / 2;
    if (TEQEXT_GetValues(q.pro[p - 1], v) == 1) area += v.v[SV_AREA] / 2;
    return area;
}

// The weight [kN] of all members, whatever the current group.
double total_self_weight() {
    double g = 0;
    const int n = dbm_nrec(CHAP_STAB);
    for (int lr = 1; lr <= n; ++lr) {
        StabRecord s;
        if (!dbm_sget(CHAP_STAB, lr, &s)) continue;
        const int segments = std::clamp(s.nseg, 1, MAX_SEGMENTS);
        for (int k = 0; k < segments; ++k) {
            QuerRecord q;
            if (!dbm_get(CHAP_QUER, s.seg_quer[k], &q)) continue;
            MateRecord m;
            if (!dbm_get(CHAP_MATE, q.material, &m)) continue;
            g += s.seg_len[k] * weighing_area(q) * m.gamma * 0.0001;
        }
    }
    return g;
}

void self_weight_part(int level) {
    const SystemRecord& h = g_output_header;
    if (h.self_weight_lc == 0) {
        RTFX_Paragraph(0,
                       tr("Das Konstruktionsgewicht wird in der Berechnung nicht berücksichtigt"));
        return;
    }
    const double g = total_self_weight();
    const double length = std::sqrt(h.gravity[0] * h.gravity[0] + h.gravity[1] * h.gravity[1] +
                                    h.gravity[2] * h.gravity[2]);
    auto normed = [length](double v) { return length > 0 ? v / length : 0.0; };
    RTFX_Paragraph(level + 1, tr("Eigengewicht"));
    rtf_group_note(0);
    begin_table({2.0, 2.5, 4.5, 5.0});
    RTFX_RowStyle(1);
    cells({tr("Lastfall"), "{\\f2 S} G", tr("Richtungsvektor"), tr("wirksame Komponenten")});
    begin_table({2.0, 2.5, 1.1, 1.7, 1.7, 2.5, 2.5});
    RTFX_RowStyle(1);
    cells({" ", "[kN]", " ", tr("Eingabe"), tr("normiert"), " ", "[kN]"});
    RTFX_RowStyle(0);
    static const char* const axis[3] = {"X", "Y", "Z"};
    for (int d = 0; d < 3; ++d) {
        if (d == 0) {
            RTFX_CellInt("@0", h.self_weight_lc);
            RTFX_CellDouble("@2", g);
        } else {
            cells({" ", " "});
        }
        RTFX_CellText(format_c("f{\\sub %s} =", axis[d]));
        RTFX_CellDouble("@2", h.gravity[d]);
        RTFX_CellDouble("@2", normed(h.gravity[d]));
        RTFX_CellText(format_c("{\\f2 S} G{\\sub %s} =", axis[d]));
        RTFX_CellDouble("@2", g * normed(h.gravity[d]));
    }
    RTFX_EndTable();
}

// A text of the load-type catalogue, which keeps Windows-1252 bytes.
std::string catalogue_text(int index, int what) {
    return cp1252_to_utf8(loadtype_text(index, what));
}

bool load_type_known(int type) {
    return type >= 0 && type < LOAD_TYPE_COUNT;
}

// One load's row of the load table; false when its target is outside the current group.
bool load_row(const LastRecord& l) {
    if (l.target_kind == LOAD_ON_NODE) {
        KnotRecord k;
        if (dbm_get(CHAP_KNOT, l.target, &k) && outside_group(k.grp)) return false;
    } else {
        StabRecord s;
        if (dbm_get(CHAP_STAB, l.target, &s) && outside_group(s.grp)) return false;
    }
    const int type = l.type;
    const bool known = load_type_known(type);
    RTFX_CellInt("@0", l.lc);
    RTFX_CellText(known ? tr(catalogue_text(type, LTT_CODE)) : "?");
    RTFX_CellInt("@0", l.target);
    const bool on_node = l.target_kind == LOAD_ON_NODE;
    if ((on_node && type > 6) || (!on_node && type < 7)) {
        RTFX_CellText(" ");
        RTFX_CellText(tr("\\cf6\\b Bezug!"));
        RTFX_EndRow();
        return true;
    }
    const bool ref_known = l.ref >= 1 && l.ref <= LOAD_REF_COUNT;
    auto position = [&](bool has, int what, double v) {
        if (!has) {
            cells({" ", " "});
            return;
        }
        RTFX_CellText(ref_known ? catalogue_text(l.ref - 1, what) : "?");
        RTFX_CellDouble("@3", v);
    };
    position((type >= 7 && type <= 25) || (type >= 30 && type <= 32), LTT_REF_DOC_A, l.a);
    position((type >= 13 && type <= 25) || (type >= 30 && type <= 32), LTT_REF_DOC_B, l.b);
    const double values[3] = {l.x, l.y, l.z};
    for (int k = 0; k < 3; ++k) {
        if (loadtype_value(type, LTV_COMPONENT0 + k, g_output_header.dof_active) > 0) {
            RTFX_CellText(catalogue_text(type, LTT_DOC_LABEL0 + k));
            RTFX_CellDouble(loadtype_text(type, LTT_CELL_FORMAT), values[k]);
        } else {
            cells({" ", " "});
        }
    }
    return true;
}

void load_types_used(const bool (&used)[LOAD_TYPE_COUNT]) {
    bool open = false;
    for (int type = 1; type < LOAD_TYPE_COUNT; ++type) {
        if (!used[type]) continue;
        if (!open) {
            begin_table({1.2, 6.8, 1.2, 6.8});
            RTFX_RowStyle(1);
            cells({tr("Typ"), " ", tr("Typ"), " "});
            RTFX_RowStyle(0);
            open = true;
        }
        RTFX_CellText("\\ql  " + tr(catalogue_text(type, LTT_CODE)));
        RTFX_CellText("\\ql  " + tr(catalogue_text(type, LTT_TEXT)));
    }
    if (open) RTFX_EndTable();
}

void loads_part(int level) {
    const int count = dbm_nrec(CHAP_LAST);
    if (count == 0) return;
    RTFX_Paragraph(level + 1, tr("Lasten"));
    rtf_group_note(0);
    begin_table({1.0, 1.0, 1.1, 2.4, 2.4, 8.1});
    RTFX_RowStyle(1);
    cells(
        {tr("Last-"), tr("Typ"), "KNOT", tr("Lastabstand"), tr("Lastlänge"), tr("\\qc Lastwerte")});
    cells(
        {tr("\\qc fall"), " ", "STAB", "[m]", "[m]", "\\qc [m], [rad], [kN], [kNm], [kN/m], [°C]"});
    begin_table({1.0, 1.0, 1.1, 1.1, 1.3, 1.1, 1.3, 1.1, 1.6, 1.1, 1.6, 1.1, 1.6});
    RTFX_RowStyle(0);
    bool used[LOAD_TYPE_COUNT] = {};
    {
        // The table's order is ours alone: it goes back however the loop ends.
        DbmSortGuard order(CHAP_LAST);
        dbm_sort(CHAP_LAST, "i4:8 i4:0 i4:4 i4:12 r8:24 ");
        for (int lr = 1; lr <= count; ++lr) {
            status_out(STATUS_PROGRESS_CANCELABLE, lr, count);
            LastRecord l;
            if (!dbm_sget(CHAP_LAST, lr, &l)) continue;
            if (load_row(l) && load_type_known(l.type)) used[l.type] = true;
        }
    }
    RTFX_EndTable();
    RTFX_Paragraph(level + 1, tr("Lasttypen"));
    load_types_used(used);
}

}  // namespace

void rtf_load_protocol(int level) {
    const std::string title = tr_input("Lastprotokoll");
    status_out(STATUS_TEXT_CANCELABLE, 0, 0, title.c_str());
    RTFX_Paragraph(level, tr("Lastprotokoll"));
    RTFX_Paragraph(0, sentence("Es wurden insgesamt \\b %i\\b0  Lasten in \\b %i\\b0  Lastfällen "
                               "berücksichtigt.",
                               {int_text(dbm_nrec(CHAP_LAST)), int_text(dbm_nrec(CHAP_STLB))}));
    self_weight_part(level);
    loads_part(level);
}

void rtf_system_protocol(int level) {
    const std::string title = tr_input("Systemprotokoll");
    status_out(STATUS_TEXT_CANCELABLE, 0, 0, title.c_str());
    RTFX_Paragraph(level, tr("Systemprotokoll"));
    begin_table({2.3, 5.2, 0.5, 2.3, 1.2, 0.5, 2.3, 1.2});
    RTFX_RowStyle(3);
    RTFX_CellText(tr("\\ql System"));
    struct Kind {
        const char* name;
        const char* geometry;
        const char* loading;
    };
    static const Kind kinds[3] = {{"\\qc\\b Ebenes Stabwerk", "XZ", "XZ"},
                                  {"\\qc\\b Trägerrost", "XY", "Z"},
                                  {"\\qc\\b Räumliches Stabwerk", "XYZ", "XYZ"}};
    const int type = g_output_header.sys_type;
    if (type >= 1 && type <= 3) {
        const Kind& k = kinds[type - 1];
        cells({tr(k.name), " ", tr("\\ql Geometrie"), k.geometry, " ", tr("\\ql Belastung"),
               k.loading});
    } else {
        RTFX_CellText("?");
        RTFX_EndRow();
    }
    begin_table({2.3, 1.2, 0.5, 2.3, 1.2, 0.5, 2.3, 1.2, 0.5, 2.3, 1.2});
    RTFX_RowStyle(3);
    const struct {
        const char* label;
        int count;
    } counts[8] = {{"\\ql Ko.-Systeme", dbm_nrec(CHAP_KOSY)},
                   {"\\ql Gelenktypen", dbm_nrec(CHAP_GELE)},
                   {"\\ql Materialtypen", dbm_nrec(CHAP_MATE)},
                   {"\\ql Querschnitte", dbm_nrec(CHAP_QUER)},
                   {"\\ql Knoten", dbm_nrec(CHAP_KNOT)},
                   {"\\ql Stäbe", dbm_nrec(CHAP_STAB)},
                   {"\\ql Kopplungen", dbm_nrec(CHAP_KOPP)},
                   {"\\ql Bandbreite", g_output_header.half_band}};
    for (int i = 0; i < 8; ++i) {
        RTFX_CellText(tr(counts[i].label));
        RTFX_CellInt("@0", counts[i].count);
        if (i % 4 != 3) RTFX_CellText(" ");
    }
    RTFX_EndTable();
}

namespace {

// Where a result kind keeps its cases and results.
struct EquilibriumSource {
    int cases;    // chapter of the case records
    int results;  // result chapter
    ResultSlot slot;
    int per_node;  // result records per node
};

bool equilibrium_source(int kind, EquilibriumSource& src) {
    switch (kind) {
        case 1:
            src = {CHAP_STLB, CHAP_EVLB, RES_EVLB, dbm_nrec(CHAP_STLB)};
            return true;
        case 2:
            src = {CHAP_STNB, CHAP_EVNB, RES_EVNB, g_output_header.n_evnb_coll};
            return true;
        case 4:
            src = {CHAP_STNB, CHAP_EVN1, RES_EVN1, g_output_header.n_evn1_coll};
            return true;
        default:
            return false;
    }
}

// What the check reads of a load case or a collective.
struct CaseRow {
    int nr = 0;
    std::string title;  // an RTF fragment
    double sums[6] = {};
    int code = 0;
    int place = 0;
    double value = 0;
    double factor = 0;
};

bool read_case(int kind, int lr, CaseRow& c) {
    if (kind == 1) {
        StlbRecord s;
        if (!dbm_sget(CHAP_STLB, lr, &s)) return false;
        c.nr = s.nr;
        c.title = "\\ql " + rtf_escape_field(s.name, sizeof s.name);
        std::copy(std::begin(s.sums), std::end(s.sums), c.sums);
        c.code = s.run_status;
        c.place = s.sing_pos;
        c.value = s.run_value;
        return true;
    }
    StnbRecord s;
    if (!dbm_sget(CHAP_STNB, lr, &s)) return false;
    c.nr = s.nr;
    const char letter = s.letter >= 0 && s.letter < 26 ? static_cast<char>('A' + s.letter) : '?';
    c.title = "\\ql " + tr("Gruppe") + " " + std::string(1, letter);
    std::copy(std::begin(s.sums), std::end(s.sums), c.sums);
    c.code = kind == 4 ? s.first_code : s.nl_code;
    c.place = s.nl_pos;
    c.value = s.nl_value;
    c.factor = s.factor_reached;
    return true;
}

// The failure cells of a run code other than 1; an unknown code writes "?".
void failure_cells(const CaseRow& c) {
    static const char* const dof_names[6] = {"w{\\sub X}",        "w{\\sub Y}",
                                             "w{\\sub Z}",        "{\\f2 f}{\\sub X}",
                                             "{\\f2 f}{\\sub Y}", "{\\f2 f}{\\sub Z}"};
    const int d = c.place % 10;
    const std::string name = d >= 1 && d <= 6 ? dof_names[d - 1] : "?";
    const int object = c.place / 10;
    auto head = [&](const char* what, const char* on) {
        RTFX_CellText(tr(what));
        RTFX_CellText(tr(on));
        RTFX_CellInt("\\b\\cf6 @0", object);
    };
    switch (c.code) {
        case 2:
            head("\\ql\\b\\cf6 Konvergenz", "\\b\\cf6 Stab");
            RTFX_CellText("\\b\\cf6{\\f2 d}N >");
            RTFX_CellDouble("\\b\\cf6 @3%", c.value);
            break;
        case 3:
            head("\\ql\\b\\cf6 Stabilität", "\\b\\cf6 Knoten");
            RTFX_CellText("\\b\\cf6 " + name + " =\\f2 ¥");
            break;
        case 4:
            head("\\ql\\b\\cf6 Stabilität", "\\b\\cf6 Stab");
            RTFX_CellText("\\b\\cf6 N/N{\\sub ki} >");
            RTFX_CellDouble("\\b\\cf6 @3", c.value);
            break;
        case 5:
            head("\\ql\\b\\cf6 Gültigkeit", "\\b\\cf6 Stab");
            RTFX_CellText("\\b\\cf6 {|\\f2 e}{\\super 2} | >");
            RTFX_CellText("\\b\\cf6 ( 10 {\\f2 p} ){\\super 2}");
            break;
        case 6:
        case 7:
            head("\\ql\\b\\cf6 Konvergenz", c.code == 6 ? "\\b\\cf6 Knoten" : "\\b\\cf6 Kopplung");
            RTFX_CellText("\\b\\cf6 " + name + " >");
            RTFX_CellDouble("\\b\\cf6 @3", c.value);
            break;
        case 8:
            head("\\ql\\b\\cf6 Stabilität", "\\b\\cf6 Stab");
            RTFX_CellText("\\b\\cf6 " + name + " >");
            RTFX_CellDouble("\\b\\cf6 @2", c.value);
            break;
        default:
            RTFX_CellText("?");
            break;
    }
}

}  // namespace

std::array<double, 6> equilibrium_reaction_sums(int kind, int case_nr) {
    std::array<double, 6> sum{};
    EquilibriumSource src;
    if (!equilibrium_source(kind, src)) return sum;
    const int nodes = dbm_nrec(CHAP_KNOT);
    for (int p = 1; p <= nodes; ++p) {
        KnotRecord k;
        if (!dbm_sget(CHAP_KNOT, p, &k) || k.support == 0) continue;
        const int first = k.res_first[src.slot];
        for (int i = 0; i < src.per_node; ++i) {
            ResultRecord r;
            if (!dbm_get(src.results, first + i, &r) || r.obj != k.nr || r.kind != RESULT_NODE)
                break;
            if (r.case_nr != case_nr) continue;
            const double* f = r.val + 6;
            sum[0] += f[0];
            sum[1] += f[1];
            sum[2] += f[2];
            sum[3] += f[3] + k.y * f[2] - k.z * f[1];
            sum[4] += f[4] + k.z * f[0] - k.x * f[2];
            sum[5] += f[5] + k.x * f[1] - k.y * f[0];
        }
    }
    return sum;
}

double equilibrium_shown_reaction(double load, double reaction) {
    const double size = std::max(std::fabs(load), std::fabs(reaction));
    return std::fabs(load - reaction) <= 1e-9 * size ? load : reaction;
}

void rtf_equilibrium(int level, int kind) {
    EquilibriumSource src;
    if (!equilibrium_source(kind, src)) return;
    static const char* const sum_texts[6] = {"{\\f2 S} F{\\sub X}", "{\\f2 S} F{\\sub Y}",
                                             "{\\f2 S} F{\\sub Z}", "{\\f2 S} M{\\sub X}",
                                             "{\\f2 S} M{\\sub Y}", "{\\f2 S} M{\\sub Z}"};
    static const char* const units[6] = {"[kN]", "[kN]", "[kN]", "[kNm]", "[kNm]", "[kNm]"};
    std::vector<int> active;
    for (int d = 0; d < 6; ++d)
        if (g_output_header.dof_active[d]) active.push_back(d);

    const int count = dbm_nrec(src.cases);
    bool factor_column = false;
    if (kind == 2) {
        for (int lr = 1; lr <= count && !factor_column; ++lr) {
            CaseRow c;
            factor_column = read_case(kind, lr, c) && c.factor > 0.01;
        }
    }
    const int columns = std::max(7, std::clamp<int>(g_output_header.ndof, 0, 6) + 3);
    bool started = false;
    for (int lr = 1; lr <= count; ++lr) {
        CaseRow c;
        if (!read_case(kind, lr, c) || c.code == 0) continue;
        if (!started) {
            started = true;
            RTFX_Paragraph(level, tr("Gleichgewichtskontrolle"));
            std::vector<double> head = {4.0, 2.4};
            head.resize(static_cast<size_t>(columns - 1), 1.6);
            begin_table(head);
            RTFX_RowStyle(1);
            RTFX_CellText(tr(kind == 1 ? "\\ql Lastfall" : "\\ql Kollektiv"));
            RTFX_CellText(" ");
            for (int d : active) RTFX_CellText(sum_texts[d]);
            RTFX_EndRow();
            RTFX_CellText(factor_column ? tr("Steigerungsfaktor") : " ");
            RTFX_CellText(" ");
            for (int d : active) RTFX_CellText(units[d]);
            RTFX_EndRow();
            std::vector<double> body = {1.0, 3.0, 2.4};
            body.resize(static_cast<size_t>(columns), 1.6);
            begin_table(body);
            RTFX_RowStyle(0);
        }
        RTFX_CellInt("@0", c.nr);
        RTFX_CellText(c.title);
        RTFX_CellText(tr("\\ql {\\f2 S} Belastung"));
        for (int d : active) RTFX_CellDouble("@0", c.sums[d]);
        RTFX_EndRow();

        RTFX_CellText(" ");
        if (kind == 2 && c.factor > 0.01)
            RTFX_CellDouble("@2 ", c.factor);
        else
            RTFX_CellText(" ");
        if (c.code == 1 || c.code == 8) {
            const std::array<double, 6> r = equilibrium_reaction_sums(kind, c.nr);
            RTFX_CellText(tr("\\ql {\\f2 S} Reaktionen"));
            for (int d : active)
                RTFX_CellDouble("@0",
                                equilibrium_shown_reaction(c.sums[d], r[static_cast<size_t>(d)]));
            if (c.code == 8) {
                RTFX_EndRow();
                cells({" ", " "});
                failure_cells(c);
            }
        } else {
            failure_cells(c);
        }
        RTFX_EndRow();
    }
    if (started) RTFX_EndTable();
}

void rtf_eigenfrequencies(int level) {
    const int n = dbm_nrec(CHAP_DYNA);
    if (n == 0) return;
    const int m = std::clamp(g_output_header.nfreq_used, 0, std::max(n, MAX_LOAD_CASES));
    RTFX_Paragraph(level, tr("Eigenfrequenzen"));
    RTFX_Paragraph(0, sentence("Ausgabe der ersten %i von %i ermittelten Eigenfrequenzen",
                               {int_text(m), int_text(n)}));
    begin_table({3.0, 1.5, 8.0});
    RTFX_RowStyle(1);
    cells({tr("\\qc Eigefrequenz"), tr("general."), tr("\\qc Ersatzmassenfaktoren")});
    begin_table({1.0, 2.0, 1.5, 2.0, 2.0, 2.0, 2.0});
    RTFX_RowStyle(1);
    cells({tr("\\qc Nr."), "[Hz]", tr("Masse"), "{\\f2 e}\\sub  X", "{\\f2 e}\\sub  Y",
           "{\\f2 e}\\sub  Z", "{\\f2 e}\\sub  {\\f2 S}"});
    RTFX_RowStyle(0);
    double sums[4] = {};
    for (int i = 1; i <= m; ++i) {
        RTFX_CellInt("\\qc @0", i);
        DynaRecord d;
        if (!dbm_get(CHAP_DYNA, i, &d)) {
            RTFX_CellText("?");
            RTFX_EndRow();
            continue;
        }
        RTFX_CellDouble("@4", d.freq);
        RTFX_CellDouble("@2", d.rm);
        const double factors[4] = {d.part[0], d.part[1], d.part[2], d.part_all};
        for (int k = 0; k < 4; ++k) {
            RTFX_CellDouble("@5", factors[k]);
            sums[k] += factors[k];
        }
    }
    RTFX_RowStyle(4);
    cells({" ", " ", "\\f2 S"});
    for (double s : sums) RTFX_CellDouble("\\b @5", s);
    RTFX_EndTable();
}

SpectrumMassShares spectrum_mass_shares(double phi_deg,
                                        const std::vector<std::array<double, 3>>& ratios) {
    const double phi = phi_deg * std::atan(1.0) / 45;
    const double s = std::sin(phi), c = std::cos(phi);
    SpectrumMassShares out;
    for (const auto& r : ratios) {
        out.h += r[0] * c * c + r[1] * s * s;
        out.o += r[0] * s * s + r[1] * c * c;
        out.v += r[2];
    }
    return out;
}

namespace {

// One pixel wide lines between the points of a polyline, clipped to the picture.
void draw_polyline(std::vector<uint8_t>& pixels, int width, int height, const PlotLine& line,
                   uint8_t grey) {
    auto plot = [&](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                grey;
    };
    const size_t points = std::min(line.x.size(), line.y.size());
    for (size_t k = 0; k + 1 < points; ++k) {
        const double x0 = line.x[k], y0 = line.y[k], x1 = line.x[k + 1], y1 = line.y[k + 1];
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
            continue;
        const double steps = std::min(4.0 * (width + height),
                                      std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))));
        for (int i = 0; i <= static_cast<int>(steps); ++i) {
            const double t = steps > 0 ? i / steps : 0.0;
            plot(static_cast<int>(std::lround(x0 + t * (x1 - x0))),
                 static_cast<int>(std::lround(y0 + t * (y1 - y0))));
        }
    }
}

SpectrumPictureMaker& picture_maker() {
    static SpectrumPictureMaker maker;
    return maker;
}

constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 150;

}  // namespace

std::vector<unsigned char> spectrum_lines_png(int direction) {
    const SpectrumPlot plot =
        spectrum_plot(g_output_header, kPictureWidth, kPictureHeight, direction, 0.0, 0.0);
    std::vector<uint8_t> pixels(static_cast<size_t>(kPictureWidth) * kPictureHeight, 255);
    for (const PlotLine& line : plot.lines) {
        const double lum = 0.299 * line.color.r + 0.587 * line.color.g + 0.114 * line.color.b;
        draw_polyline(pixels, kPictureWidth, kPictureHeight, line,
                      static_cast<uint8_t>(std::clamp(lum, 0.0, 255.0)));
    }
    return png_encode_grey(kPictureWidth, kPictureHeight, pixels);
}

namespace {

std::string collective_text() {
    std::string text;
    for (int lc = 1; lc <= MAX_LOAD_CASES; ++lc) {
        const double f = koll_get_factor(0, lc, nullptr);
        if (std::fabs(f) < 0.01) continue;
        text +=
            text.empty() ? format_c("\\ql  %.2lf*(%i)", f, lc) : format_c(" %+.2lf*(%i)", f, lc);
    }
    return text;
}

const char* name_at(std::initializer_list<const char*> names, int index) {
    return index >= 0 && index < static_cast<int>(names.size()) ? names.begin()[index] : "?";
}

void ground_data(int level) {
    const SystemRecord& h = g_output_header;
    const int code = h.quake_code;
    const bool din = code == QUAKE_DIN_4149 || code == QUAKE_DIN_EN_1998;
    if (din || code == QUAKE_SIA_261) {
        const char* heading = code == QUAKE_DIN_4149 ? "Antwortspektren nach DIN 4149:2005"
                              : code == QUAKE_DIN_EN_1998
                                  ? "Antwortspektren nach DIN EN 1998-1/NA:2011-01"
                                  : "Antwortspektren nach SIA 261:2003";
        RTFX_Paragraph(level, tr(heading));
        begin_table({3.8, 5.8, 6.4});
        RTFX_RowStyle(1);
        const char* zone = din ? name_at({"1", "2", "3"}, h.quake_zone)
                               : name_at({"1", "2", "3a", "3b"}, h.quake_zone);
        const char* soil = din ? name_at({"A-R", "B-R", "C-R", "B-T", "C-T", "C-S"}, h.ground_class)
                               : name_at({"A", "B", "C", "D", "E"}, h.ground_class);
        RTFX_CellText(sentence("\\ql\\b Erdbebenzone %s", {zone}));
        RTFX_CellText(din ? sentence("\\b Bau-, Untergrundklasse %s", {soil})
                          : sentence("\\b Baugrundklasse %s", {soil}));
        RTFX_CellDouble(tr(din ? "\\b Bedeutungsbeiwert {\\f2 g}{\\sub  I} = @2"
                               : "\\b Bedeutungsfaktor {\\f2 g}{\\sub  f} = @2"),
                        h.importance);
    } else {
        RTFX_Paragraph(level, tr("Antwortspektren EN 1998-1:2004"));
        begin_table({3.8, 5.8, 6.4});
        RTFX_RowStyle(1);
        RTFX_CellText(format_c("\\ql\\b a{\\sub gR} = %.2lf m/s²", h.spectrum_en[0]));
        RTFX_CellText(
            format_c("\\b S = %.2lf, {\\f2 b} = %.2lf", h.spectrum_en[1], h.spectrum_en[2]));
        RTFX_CellDouble(tr("\\b Bedeutungsbeiwert {\\f2 g}{\\sub  I} = @2"), h.importance);
    }
    RTFX_EndTable();
}

void value_cells(const char* label, double value, const char* unit, bool translate = true) {
    RTFX_CellText(translate ? tr(label) : label);
    RTFX_CellDouble("@2", value);
    RTFX_CellText(unit);
}

}  // namespace

void rtf_spectra(int level) {
    const int n = dbm_nrec(CHAP_DYNA);
    const SystemRecord& h = g_output_header;
    const int m = std::min(h.nfreq_used, n);
    if (n == 0 || h.nfreq_used <= 0) return;
    std::vector<std::array<double, 3>> ratios;
    for (int i = 1; i <= m; ++i) {
        DynaRecord d;
        if (dbm_get(CHAP_DYNA, i, &d))
            ratios.push_back({d.mass_ratio[0], d.mass_ratio[1], d.mass_ratio[2]});
    }
    const SpectrumMassShares share = spectrum_mass_shares(h.quake_angle, ratios);
    const std::string collective = collective_text();

    ground_data(level);

    const SpectrumPictureMaker& maker = picture_maker();
    for (int bit : {QUAKE_BIT_H, QUAKE_BIT_O, QUAKE_BIT_V}) {
        if (!(h.quake_dirs & bit)) continue;
        begin_table({3.8, 1.2, 2.0, -9.0});
        RTFX_RowStyle(5);
        cells({" ", " ", " "});
        RtfPicture picture;
        picture.png = maker ? maker(bit) : spectrum_lines_png(bit);
        if (!picture.png.empty()) RTFX_InsertMetafile(picture);
        RTFX_RowStyle(13);
        switch (bit) {
            case QUAKE_BIT_H:
                cells({tr("\\ql\\b Antwortspektrum R1:"), " ", tr("\\b horizontal")});
                value_cells("\\ql beteiligte Masse", share.h * 100, "\\ql %");
                value_cells("\\ql Verhaltensbeiwert q =", h.behaviour[0], " ");
                value_cells("\\ql globale Richtung  {\\f2 f}{\\sub Z} =", h.quake_angle, "\\ql °");
                if (h.quake_code == QUAKE_EN_1998) {
                    value_cells("T{\\sub B} =", h.spectrum_en[3], "\\ql s", false);
                    value_cells("T{\\sub C} =", h.spectrum_en[4], "\\ql s", false);
                    value_cells("T{\\sub D} =", h.spectrum_en[5], "\\ql s", false);
                }
                break;
            case QUAKE_BIT_O:
                cells({tr("\\ql\\b Antwortspektrum R2:"), " ", tr("\\b orthogonal")});
                value_cells("\\ql beteiligte Masse", share.o * 100, "\\ql %");
                value_cells("\\ql Verhaltensbeiwert q =", h.behaviour[1], " ");
                value_cells("\\ql globale Richtung  {\\f2 f}{\\sub Z} =", h.quake_angle + 90,
                            "\\ql °");
                break;
            default:
                cells({tr("\\ql\\b Antwortspektrum R3:"), " ", tr("\\b vertikal")});
                value_cells("\\ql beteiligte Masse", share.v * 100, "\\ql %");
                value_cells("\\ql Verhaltensbeiwert q =", h.behaviour[2], " ");
                value_cells("\\ql abgemindert auf", h.vertical_share * 100, "\\ql %");
                break;
        }
        RTFX_EndTable();
    }

    begin_table({16.0});
    RTFX_RowStyle(5);
    RTFX_CellText(
        sentence("\\ql Die Auswertung erfolgt für die ersten %i von %i ermittelten Eigenformen",
                 {int_text(h.nfreq_used), int_text(n)}));
    RTFX_RowStyle(3);
    RTFX_CellText(
        tr("\\ql Die Masse resultiert aus den in Richtung des Eigengewichtes wirkenden "
           "Anteilen des Kollektivs:"));
    begin_table({1.0, 15.0});
    RTFX_RowStyle(3);
    RTFX_CellText("\\qc\\b 0");
    RTFX_CellText(collective);
    RTFX_EndTable();
}

void rtf_register_protocol_chapters(SpectrumPictureMaker pictures) {
    picture_maker() = std::move(pictures);
    auto& chapters = rtf_writers().chapters;
    chapters[OUT_LOAD_PROTOCOL] = rtf_load_protocol;
    chapters[OUT_SYSTEM_PROTOCOL] = rtf_system_protocol;
    chapters[OUT_LB_EQUILIBRIUM] = [](int level) { rtf_equilibrium(level, 1); };
    chapters[OUT_NB_EQUILIBRIUM] = [](int level) { rtf_equilibrium(level, 2); };
    chapters[OUT_N1_EQUILIBRIUM] = [](int level) { rtf_equilibrium(level, 4); };
    chapters[OUT_EIGENFREQUENCIES] = rtf_eigenfrequencies;
    chapters[OUT_SPECTRA] = rtf_spectra;
}

}  // namespace rumo
