// The check of a steel connection's node; see steel_conn_report.h.
#include "handover/steel_conn_report.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/combinations.h"
#include "engine/matrix.h"
#include "frame/position_names.h"
#include "frame/toolbox_logic.h"
#include "platform/combinations/ladex.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Turns the stored results of the members meeting at a node into a force list for the dialog and
// into an RTF report. The choice functions pack a set number and a kind into one code, number *
// 100 + kind, which the list and the report split again with / 100 and % 100. Both outputs find a
// member's records through its first-record index and get their values from steel_conn_end_forces,
// so signs and axes agree. Member ends travel as signed numbers, negative for a start. A report
// needs its document opened before a table is written and closed afterwards.
constexpr int kMaxEnds = 20;
// Forces in kN and moments in kNm below this size count as zero when the report decides whether a
// row is worth printing.
constexpr double kValueThreshold = 0.001;
constexpr size_t kMaxNameChars = 31;
// Upper bound of the option block in bytes, its NUL characters included.
constexpr size_t kOptionBlockBytes = 259;

std::string loc_in(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_ploxx", text);
}
// For texts that serve as the format string of format_c; the placeholders of a translation must
// match the arguments passed there.
std::string loc_format(const char* text) {
    return LOC_TranslateFormat("Brix Eingabe", "rumo_i", "rumo_ploxx", text);
}
// Texts printed in the document come from the output catalogue, while loc_in serves headers and
// messages of the dialog.
std::string loc_out(std::string_view text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_ploxx", text);
}

SystemRecord system_record() {
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    return sys;
}

// The chapter, first-record slot and records per object of a result kind's last digit.
struct ResultChapter {
    // 0 means that the kind has no results; write_forces then reads no records.
    int chapter = 0;
    // Index into a member's res_first, where the number of its first record in the chapter stands.
    int slot = -1;
    // Records stored one after another for each member.
    int count = 0;
};
ResultChapter result_chapter(int kind, const SystemRecord& sys) {
    switch (kind % 10) {
        case 1:
            return {CHAP_EVLB, RES_EVLB, dbm_nrec(CHAP_STLB)};
        case 2:
            return {CHAP_EVNB, RES_EVNB, sys.n_evnb_coll};
        case 3:
            // One record for each mode plus a final static one, which write_forces picks out
            // separately.
            return {CHAP_EVDB, RES_EVDB, dbm_nrec(CHAP_DYNA) + 1};
        case 4:
            return {CHAP_EVN1, RES_EVN1, sys.n_evn1_coll};
        default:
            return {};
    }
}

// The member ends at a node, members in number order: minus the number for a start, plus for an
// end, a member with both ends there once as its start; at most kMaxEnds.
std::vector<int> ends_at_node(int node) {
    std::vector<int> ends;
    StabRecord s;
    // Member numbers may have gaps, so the loop runs to the highest number and skips what cannot
    // be read. It also ends once kMaxEnds ends are found.
    for (int nr = 1; nr <= dbm_mrec(CHAP_STAB) && ends.size() < kMaxEnds; ++nr) {
        if (dbm_get(CHAP_STAB, nr, &s) < 1) continue;
        // The start is tested first, so a member with both ends at the node is entered once, as
        // -nr.
        if (s.node_a == node)
            ends.push_back(-nr);
        else if (s.node_b == node)
            ends.push_back(nr);
    }
    return ends;
}

// Indexed by component 0 to 5, forces before moments, in the same order as dof_active and the
// values of steel_conn_end_forces.
const char* const kLocalNames[6] = {"N{\\sub X}", "V{\\sub Y}", "V{\\sub Z}",
                                    "M{\\sub X}", "M{\\sub Y}", "M{\\sub Z}"};
const char* const kGlobalNames[6] = {"F{\\sub Xg}", "F{\\sub Yg}", "F{\\sub Zg}",
                                     "M{\\sub Xg}", "M{\\sub Yg}", "M{\\sub Zg}"};

std::string document_title() {
    ListRecord list;
    if (dbm_get(CHAP_LIST, 1, &list) < 1) return {};
    return cp1252_or_utf8_to_utf8(field_text(list.title, sizeof list.title));
}

// The longest start of UTF-8 `text` of at most `bytes` bytes that does not cut a character.
std::string cut_utf8(std::string_view text, size_t bytes) {
    if (text.size() <= bytes) return std::string(text);
    // Text[n] is the first byte to be dropped. While it is a continuation byte (binary 10xxxxxx)
    // the cut would split a character, so it moves back: "aä" has the bytes 61 C3 A4, and a limit
    // of 2 gives n = 1 and "a".
    size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.substr(0, n));
}

void write_geometry(const std::vector<int>& ends, int node) {
    RTFX_Paragraph(
        4, format_c("%s %i %s", loc_out("Knoten").c_str(), node, loc_out("Geometrie").c_str()));
    // Each head cell spans a group of the body columns below, so the widths must add up alike: 4.2
    // covers three columns of 1.4, 3.0 covers 1.6 + 1.4, and both tables are 16.0 wide.
    const double head[5] = {1.4, 4.2, 3.0, 4.2, 3.2};
    RTFX_BeginTable(5, head);
    RTFX_RowStyle(1);
    RTFX_CellText(" ");
    RTFX_CellText(loc_out("Drehung (global=>lokal)"));
    RTFX_CellText(loc_out("Abmessungen"));
    RTFX_CellText(" ");
    RTFX_CellText(" ");
    const double body[10] = {1.4, 1.4, 1.4, 1.4, 1.6, 1.4, 0.8, 3.4, 0.8, 2.4};
    RTFX_BeginTable(10, body);
    RTFX_RowStyle(1);
    RTFX_CellText(loc_out("Stab"));
    RTFX_CellText("{\\f2 f}{\\sub Z} [°]");
    RTFX_CellText("{\\f2 f}{\\sub Y} [°]");
    RTFX_CellText("{\\f2 f}{\\sub X} [°]");
    RTFX_CellText("h{\\sub y} [cm]");
    RTFX_CellText("h{\\sub z} [cm]");
    RTFX_CellText(" ");
    RTFX_CellText(loc_out("\\ql Querschnitt"));
    RTFX_CellText(" ");
    RTFX_CellText(loc_out("\\ql Material"));
    RTFX_RowStyle(0);
    // Radians to degrees: 45 divided by a quarter of pi is about 57.296.
    const double deg = 45 / std::atan(1.0);
    for (const int e : ends) {
        StabRecord s;
        if (dbm_get(CHAP_STAB, std::abs(e), &s) < 1) continue;
        RTFX_CellInt(e < 0 ? "@0a" : "@0e", std::abs(e));
        RTFX_CellDouble("@2", s.phi_z * deg);
        RTFX_CellDouble("@2", s.phi_y * deg);
        RTFX_CellDouble("@2", s.phi_x * deg);
        // Keeps nseg - 1 a valid index into seg_quer even if the record holds 0 or too large a
        // number.
        const int nseg = std::clamp(s.nseg, 1, MAX_SEGMENTS);
        // The cross-section at the node is that of the first segment for a member's start and of
        // the last segment for its end.
        const int quer = e < 0 ? s.seg_quer[0] : s.seg_quer[nseg - 1];
        QuerRecord q;
        MateRecord m;
        const bool have_q = dbm_get(CHAP_QUER, quer, &q) > 0;
        // The material number comes from the cross-section, so it is looked up only if that record
        // was read.
        const bool have_m = have_q && dbm_get(CHAP_MATE, q.material, &m) > 0;
        // The cells are written even without a cross-section, as zero or empty text, because a row
        // needs its ten cells to stay aligned.
        RTFX_CellDouble("@1", have_q ? q.hy : 0.0);
        RTFX_CellDouble("@1", have_q ? q.hz : 0.0);
        RTFX_CellInt("@0", quer);
        RTFX_CellText("\\ql " + (have_q ? rtf_escape_field(q.name, sizeof q.name) : std::string()));
        RTFX_CellInt("@0", have_q ? q.material : 0);
        RTFX_CellText("\\ql " + (have_m ? rtf_escape_field(m.name, sizeof m.name) : std::string()));
    }
    RTFX_EndTable();
}

// Gathers the values of all ends into one array, one block per result record, and then prints row
// groups from it. With a superposition each group is an extreme value of one component at one end;
// otherwise it is a single load case or collective. A group has a line for each end, plus a sum
// line in global axes.
void write_forces(const std::vector<int>& ends, int node, bool global, int code,
                  const std::string& choice_text) {
    const SystemRecord sys = system_record();
    const int kind = code % 100, k = code / 100;
    const bool space = sys.sys_type == SYS_SPACE_FRAME;
    std::vector<int> active;
    // Columns appear just for the components active in the system, while the arrays keep all six
    // places.
    for (int c = 0; c < 6; ++c)
        if (sys.dof_active[c]) active.push_back(c);

    RTFX_Paragraph(
        4, format_c("%s %i %s (%s)", loc_out("Knoten").c_str(), node,
                    rtf_escape(choice_text).c_str(), loc_out(global ? "global" : "lokal").c_str()));
    // The first width covers the cause and member columns, 2.4 + 1.6; the second covers six
    // columns of 2.0 in a space frame and three otherwise.
    const double head[2] = {4.0, space ? 12.0 : 6.0};
    RTFX_BeginTable(2, head);
    RTFX_RowStyle(1);
    RTFX_CellText(" ");
    RTFX_CellText("\\qc " + loc_out(global ? "globale Schnittgrößen am Knoten"
                                           : "lokale Stabendschnittgrößen"));
    std::vector<double> widths = {2.4, 1.6};
    for (size_t i = 0; i < active.size(); ++i) widths.push_back(2.0);
    RTFX_BeginTable(static_cast<int>(widths.size()), widths.data());
    RTFX_RowStyle(1);
    RTFX_CellText(loc_out("\\ql Ursache "));
    RTFX_CellText(loc_out("Stab"));
    for (const int c : active)
        RTFX_CellText(
            format_c("%s %s", global ? kGlobalNames[c] : kLocalNames[c], c < 3 ? "[kN]" : "[kNm]"));
    RTFX_RowStyle(0);

    // Has to precede combi_mode and combi_extreme below, which work on the combination set up
    // here.
    combi_prepare(kind, k);
    const ResultChapter ch = result_chapter(kind, sys);
    const size_t n_ends = ends.size();
    // A negative count would turn into a huge size in the casts below.
    const int count = std::max(ch.count, 0);
    // Ordered by record, end, component, at index (j * n_ends + e) * 6 + c. With 3 ends, record 2,
    // end 1 and component 4 this is (6 + 1) * 6 + 4 = 46.
    std::vector<double> values(n_ends * 6 * static_cast<size_t>(count), 0.0);
    std::vector<int> cases(static_cast<size_t>(count), 0);
    int rows_taken = 0;
    for (size_t e = 0; e < n_ends && ch.chapter != 0; ++e) {
        StabRecord s;
        if (dbm_get(CHAP_STAB, std::abs(ends[e]), &s) < 1) continue;
        const int first = s.res_first[ch.slot];
        std::vector<int> records;
        for (int j = 0; j < count; ++j) records.push_back(first + j);
        if (kind % 10 == 3) {
            // Earthquake: the modes the combination uses and the member's last (static) record.
            const int m = std::clamp(sys.nfreq_used, 0, count);
            // With 6 records and 3 modes in use, the first three and the sixth are taken. The test
            // count > m avoids taking the last record twice and keeps back() from an empty list.
            std::vector<int> picked(records.begin(), records.begin() + m);
            if (count > m) picked.push_back(records.back());
            records = picked;
        }
        int j = 0;
        for (const int nr : records) {
            ResultRecord r;
            // Stops at the first record that is unreadable or belongs to another object, so a
            // foreign result cannot enter this member's values.
            if (nr < 1 || dbm_get(ch.chapter, nr, &r) < 1 || r.kind != RESULT_MEMBER ||
                r.obj != s.nr)
                break;
            double f[6];
            steel_conn_end_forces(s, ends[e] < 0, r, global, f);
            for (int c = 0; c < 6; ++c)
                values[(static_cast<size_t>(j) * n_ends + e) * 6 + static_cast<size_t>(c)] = f[c];
            // One case number serves all ends, so record j has to mean the same case for each
            // member at the node.
            cases[static_cast<size_t>(j)] = r.case_nr;
            ++j;
        }
        // The table has as many rows as the end with the most records; missing values stay 0.
        rows_taken = std::max(rows_taken, j);
    }

    const bool superposed = combi_mode() != 0;
    // Twelve rows per end, a maximum and a minimum for each of six components. Row 17 is end 17 /
    // 12 = 1, component (17 % 12) / 2 = 2, and being odd a minimum.
    const int rows = superposed ? static_cast<int>(n_ends) * 12 : rows_taken;
    std::vector<double> row(n_ends * 6, 0.0);
    for (int r = 0; r < rows; ++r) {
        std::string label = "\\cf16\\ql ";
        int governing_end = -1, governing_value = -1;
        if (superposed) {
            // Fills `row` with the values of all ends that belong to this extreme; for collectives
            // the returned number is used below as the STNB record number.
            const int got = combi_extreme(rows_taken, static_cast<int>(n_ends * 6), r, cases.data(),
                                          values.data(), row.data(), kValueThreshold, nullptr);
            // r / 2 is the place of the governing value in `row`: for row 17 it is 8, which is end
            // 1 * 6 + component 2.
            if (std::fabs(row[static_cast<size_t>(r / 2)]) < kValueThreshold) continue;
            governing_end = r / 12;
            governing_value = (r % 12) / 2;
            label += format_c("%s\\fs16 ,%s",
                              global ? kGlobalNames[governing_value] : kLocalNames[governing_value],
                              r % 2 == 0 ? "max" : "min");
            if (kind % 10 == 2 || kind % 10 == 4) {
                StnbRecord c;
                const char letter =
                    dbm_get(CHAP_STNB, got, &c) > 0 ? static_cast<char>('A' + c.letter) : '?';
                label += format_c(" (%c%i)", letter, got);
            }
        } else {
            const size_t base = static_cast<size_t>(r) * n_ends * 6;
            std::copy(values.begin() + static_cast<std::ptrdiff_t>(base),
                      values.begin() + static_cast<std::ptrdiff_t>(base + n_ends * 6), row.begin());
            // Drops a case whose values are all negligible, including the zeros of ends that had
            // fewer records.
            if (std::none_of(row.begin(), row.end(),
                             [](double v) { return std::fabs(v) > kValueThreshold; }))
                continue;
            const int nr = cases[static_cast<size_t>(r)];
            if (kind % 10 == 1) {
                label += format_c("%c%i", 'L', nr);
            } else {
                StnbRecord c;
                // The chapter holds the collectives of every group; those with a letter other than
                // the chosen k are left out.
                if (dbm_get(CHAP_STNB, nr, &c) < 1 || c.letter != k) continue;
                label += format_c("%c%i", static_cast<char>('A' + c.letter), nr);
            }
        }
        std::array<double, 6> sums{};
        for (size_t e = 0; e < n_ends; ++e) {
            // The label starts with the five characters "\cf16", a colour switch. The first line
            // of a group drops them, so the cause stands in the default colour there and in colour
            // 16 where it is repeated.
            RTFX_CellText(e == 0 ? label.substr(5) : label);
            // Without a superposition governing_end stays -1, so no cell is set in bold.
            const bool gov_end = static_cast<int>(e) == governing_end;
            const int member = std::abs(ends[e]);
            if (ends[e] < 0)
                RTFX_CellInt(gov_end ? "\\cf6\\b @0a" : "@0a", member);
            else
                RTFX_CellInt(gov_end ? "\\cf6\\b @0e" : "@0e", member);
            for (const int c : active) {
                const double v = row[e * 6 + static_cast<size_t>(c)];
                RTFX_CellDouble(gov_end && c == governing_value ? "\\cf6\\b @2" : "@2", v);
            }
            // Sums are formed in global axes alone, since the local axes of different members do
            // not share directions.
            if (global && n_ends >= 2)
                for (int c = 0; c < 6; ++c)
                    sums[static_cast<size_t>(c)] += row[e * 6 + static_cast<size_t>(c)];
        }
        if (n_ends >= 2) {
            RTFX_CellText(" ");
            if (global) {
                RTFX_CellText("\\f2\\b S");
                for (const int c : active) RTFX_CellDouble("\\b @2", sums[static_cast<size_t>(c)]);
            } else {
                // In local axes the group ends with a row holding one blank cell, which separates
                // it from the next group.
                RTFX_EndRow();
            }
        }
    }
    // Matches the combi_mode test above: the combination is closed just when one was active.
    if (superposed) combi_close();
    RTFX_EndTable();
}

}  // namespace

// Reads six values of the member's start from val[6] or of its end from val[18]. Local output
// turns the sign at the end, while global output keeps the stored sign at both ends and rotates
// the force and moment triples by the member's angles. The callers add global values at the node,
// so a sign change here would spoil their sums.
void steel_conn_end_forces(const StabRecord& member, bool at_start, const ResultRecord& result,
                           bool global, double out[6]) {
    const double* v = result.val + (at_start ? 6 : 18);
    for (int c = 0; c < 6; ++c) out[c] = v[c];
    if (!global) {
        if (!at_start)
            for (int c = 0; c < 6; ++c) out[c] = -out[c];
        return;
    }
    double r[9];
    mat_rotation(member.phi_x, member.phi_y, member.phi_z, r);
    mat_transform_vec3(out, r, 6, -1);
}

std::vector<ChoiceItem> steel_conn_cause_items() {
    std::vector<ChoiceItem> items;
    if (dbm_nrec(CHAP_EVLB) > 0) {
        StlbRecord l;
        // Counts the load cases that exist, not their numbers, because steel_conn_list_forces adds
        // it to a member's first record. Load cases 1, 3 and 4 get k = 0, 1 and 2.
        int k = 0;
        for (int nr = 1; nr <= dbm_mrec(CHAP_STLB); ++nr) {
            if (dbm_get(CHAP_STLB, nr, &l) < 1) continue;
            items.push_back({k++ * 100 + CAUSE_LB,
                             format_c("LB: L%i = %s", nr,
                                      cp1252_to_utf8(field_text(l.name, sizeof l.name)).c_str())});
        }
    }
    if (dbm_nrec(CHAP_EVNB) > 0) {
        StnbRecord c;
        // Advances only for the collectives that pass the test below, so that test must select the
        // same ones, in the same order, as the stored EVNB results.
        int k = 0;
        for (int nr = 1; nr <= dbm_mrec(CHAP_STNB); ++nr) {
            if (dbm_get(CHAP_STNB, nr, &c) < 1 || c.nl_code != 1 ||
                !factor_present(koll_get_factor(nr, 0, nullptr)))
                continue;
            std::string line = format_c("NB: %c%i = ", static_cast<char>('A' + c.letter), nr);
            char text[260] = {};
            // The limit leaves room for the prefix already in `line`, so that both together stay
            // within 260 bytes.
            koll_format(nr, static_cast<int>(sizeof text - line.size()), text);
            line += text;
            items.push_back({k++ * 100 + CAUSE_NB, line});
        }
    }
    return items;
}

// The set removes duplicates and sorts, so the groups are offered from A upwards. Letters outside
// 0 to 25 are skipped, as they could not be shown as 'A' + letter.
std::vector<int> steel_conn_letters_in_use() {
    std::set<int> letters;
    StnbRecord c;
    for (int nr = 1; nr <= dbm_mrec(CHAP_STNB); ++nr)
        if (dbm_get(CHAP_STNB, nr, &c) > 0 && c.letter >= 0 && c.letter < 26)
            letters.insert(c.letter);
    return {letters.begin(), letters.end()};
}

// The caller's section selects the translations, so dialogs with different texts can share this
// list. The order of the items is fixed: geometry, linear, nonlinear, first-order and earthquake
// results.
std::vector<ChoiceItem> steel_conn_result_choices(std::string_view section, bool geometry) {
    auto tr = [section](std::string_view text) {
        return LOC_Translate("Brix Eingabe", "rumo_i", section, text);
    };
    const SystemRecord sys = system_record();
    std::vector<ChoiceItem> items;
    if (geometry) items.push_back({CHOICE_GEOMETRY, tr("Anschlussgeometrie")});
    if (dbm_nrec(CHAP_EVLB) > 0) {
        items.push_back({CHOICE_LB_SINGLE,
                         format_c("%s %s", tr("LB").c_str(), tr("Lastfälle einzeln").c_str())});
        bool acting = false;
        StlbRecord l;
        for (int nr = 1; nr <= dbm_mrec(CHAP_STLB) && !acting; ++nr)
            acting = dbm_get(CHAP_STLB, nr, &l) > 0 && l.action > 0;
        if (acting) {
            const int session = LADEX_StartSession();
            LADEX_SetNorm(session, norm_name(sys.superposition));
            // Offers no more checks than norm_value gives for the superposition rule chosen in the
            // system record.
            const int n = std::min(LADEX_GetNumOfNachweise(session), norm_value(sys.superposition));
            for (int i = 0; i < n; ++i) {
                const char* name = LADEX_GetNachweis(session, i);
                // The check number in the hundreds counts from 1, so the first check is 100 +
                // CHOICE_LB_LADEX; write_forces hands it to combi_prepare as k.
                items.push_back(
                    {i * 100 + 100 + CHOICE_LB_LADEX,
                     format_c("%s %s", tr("LB").c_str(), tr(name ? name : "").c_str())});
            }
            LADEX_CloseSession(session);
        }
    }
    const std::vector<int> letters = steel_conn_letters_in_use();
    auto groups = [&](const char* source, int single, int alternative) {
        // The outer loop runs over the kinds, so with groups A and B both single entries come
        // first and then both alternatives.
        for (const int kind : {single, alternative})
            for (const int letter : letters)
                items.push_back(
                    {letter * 100 + kind,
                     format_c("%s %s %c %s", tr(source).c_str(), tr("Gruppe").c_str(),
                              static_cast<char>('A' + letter),
                              tr(kind == single ? "Kollektive einzeln" : "alternativ").c_str())});
    };
    if (sys.n_evnb_coll > 0) groups("NB", CHOICE_NB_SINGLE, CHOICE_NB_GROUP);
    if (sys.n_evn1_coll > 0) groups("N1", CHOICE_N1_SINGLE, CHOICE_N1_GROUP);
    if (dbm_nrec(CHAP_EVDB) > 0)
        items.push_back(
            {CHOICE_DB_QUAKE, format_c("%s %s %s", tr("DB").c_str(), tr("Erdbeben").c_str(),
                                       tr("extremal").c_str())});
    return items;
}

ForceList steel_conn_list_forces(int node, int cause_data, bool global, int selected_member) {
    ForceList list;
    list.headers[0] = loc_in("Stab ");
    const char* const local[6] = {"Nx ", "Vy ", "Vz ", "Mx ", "My ", "Mz "};
    const char* const glob[6] = {"Fxg ", "Fyg ", "Fzg ", "Mxg ", "Myg ", "Mzg "};
    for (size_t c = 0; c < 6; ++c) list.headers[c + 1] = global ? glob[c] : local[c];
    // A negative cause_data means that no cause is chosen: k and the slot become -1, and the
    // members are listed without values.
    const int k = cause_data >= 0 ? cause_data / 100 : -1;
    const int source = cause_data >= 0 ? cause_data % 100 : 0;
    const int slot = source == CAUSE_LB ? RES_EVLB : source == CAUSE_NB ? RES_EVNB : -1;
    const int chapter = source == CAUSE_LB ? CHAP_EVLB : CHAP_EVNB;
    list.selected = selected_member;
    StabRecord s;
    for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr) {
        if (dbm_get(CHAP_STAB, nr, &s) < 1) continue;
        const bool start = s.node_a == node;
        if (!start && s.node_b != node) continue;
        // With no member given, the first one found at the node becomes the selected one and is
        // marked apart from the others.
        if (list.selected < 0) list.selected = nr;
        (nr == list.selected ? list.marked_first : list.marked_other).push_back(start ? -nr : nr);
        ForceLine line;
        line.member = nr;
        line.start = start;
        tool_format_spaced(line.text, start ? "%5.0lfa" : "%5.0lfe", nr);
        ResultRecord r;
        // The record number is the member's first record plus the cause's k. Kind and object are
        // checked as well, so a record of something else leaves the line without values.
        if (slot >= 0 && k >= 0 && dbm_get(chapter, s.res_first[slot] + k, &r) > 0 &&
            r.kind == RESULT_MEMBER && r.obj == nr) {
            double f[6];
            steel_conn_end_forces(s, start, r, global, f);
            line.has_values = true;
            for (int c = 0; c < 6; ++c) {
                tool_format_spaced(line.text, "%9.2lf", f[c]);
                line.values[static_cast<size_t>(c)] = f[c];
                if (global) list.sums[static_cast<size_t>(c)] += f[c];
            }
        }
        list.lines.push_back(line);
    }
    // A sum has meaning in global axes only. Its line keeps the default member number, as it
    // belongs to no member.
    if (global) {
        ForceLine sum;
        sum.text = loc_in("summe:");
        for (const double v : list.sums) tool_format_spaced(sum.text, "%9.2lf", v);
        sum.has_values = true;
        sum.values = list.sums;
        list.lines.push_back(sum);
    }
    return list;
}

// An empty result means that the name is accepted. A blank name passes as well, because
// steel_conn_report_path then uses the position's own document name.
std::string steel_conn_report_name_refusal(std::string_view name) {
    if (name.find_first_not_of(' ') == std::string_view::npos) return {};
    // The name is counted as the document program counts it: one byte per Windows-1252
    // character.
    const FieldText typed = utf8_to_field(name, std::string_view::npos);
    // Characters that Windows-1252 lacks are reported first, since the length and character tests
    // below need the converted bytes.
    if (!typed.refused.empty())
        return format_c(
            loc_format("Das Zeichen „%s“ kann in einem Dokumentnamen nicht stehen.").c_str(),
            typed.refused.c_str());
    // One byte per character makes the size a character count: "Stöße" counts 5 here although its
    // UTF-8 form has 7 bytes.
    const std::string& bytes = typed.bytes;
    if (bytes.size() > kMaxNameChars)
        return format_c(
            loc_format("Der Name hat %i Zeichen, ein Dokumentname höchstens %i.").c_str(),
            static_cast<int>(bytes.size()), static_cast<int>(kMaxNameChars));
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("/\\:*?\"<>|", c) != nullptr)
            return loc_in(
                "Ein Dokumentname darf weder Steuerzeichen noch eines der Zeichen "
                "/ \\ : * ? \" < > | enthalten.");
    if (bytes.find("..") != std::string::npos)
        return loc_in("Ein Dokumentname darf nicht „..“ enthalten.");
    return {};
}

bool steel_conn_report_path(std::string_view name, std::filesystem::path& path, std::string* why) {
    // Cleared at the start, so that a refusal leaves the caller with an empty path.
    path.clear();
    const std::filesystem::path position = host_current_position();
    std::string refusal = position.empty() ? loc_in("Es ist keine Position geöffnet.")
                                           : steel_conn_report_name_refusal(name);
    if (!refusal.empty()) {
        if (why) *why = std::move(refusal);
        return false;
    }
    const bool blank = name.find_first_not_of(' ') == std::string_view::npos;
    const std::string base = position_base(position).string();
    // For a position base P the result is "P.rtf" with a blank name and "P~name.rtf" otherwise.
    path = blank ? base + ".rtf" : base + "~" + std::string(name) + ".rtf";
    // A name that makes another position's document ("<P>~x.rtf" beside a position "<P>~x").
    if (std::string other = other_position_document(base, path); !other.empty()) {
        if (why) *why = std::move(other);
        path.clear();
        return false;
    }
    return true;
}

std::string steel_conn_option_block(std::string_view product_title, std::string_view doc_title) {
    // "Titel=" + title, NUL, "@T=" + title, NUL, NUL within the bound.
    const std::string doc = cut_utf8(doc_title, 64);
    // Subtracts "Titel=" (6), its NUL (1), "@T=" (3), the document title and two NULs. A title of
    // 64 bytes leaves 259 - 76 = 183 for the product title. The title was cut to 64 before, so the
    // difference cannot go below zero.
    const size_t room = kOptionBlockBytes - (6 + 1 + 3 + doc.size() + 2);
    std::string block = "Titel=" + cut_utf8(product_title, room);
    // Appended as a character, because a NUL inside a string literal would end the text there.
    block += '\0';
    block += "@T=" + doc;
    block += '\0';
    // The second NUL in a row marks the end of the block, which is handed on as a bare pointer
    // without a length.
    block += '\0';
    return block;
}

// Returns 0 if the document cannot be opened, otherwise the result of closing it. The path is
// taken as given, so steel_conn_report_path should have accepted it first.
int steel_conn_write_report(int append, int node, int global, int code,
                            const std::string& choice_text, const std::filesystem::path& path) {
    char title[64] = {};
    RTFX_Setting("KV-Titel/", title, sizeof title);
    const std::string options =
        steel_conn_option_block(loc_out(field_text(title, sizeof title)), document_title());
    ListRecord list;
    // Page numbering starts at 1 when the model has no document settings.
    const int first_page = dbm_get(CHAP_LIST, 1, &list) > 0 ? list.first_page : 1;
    if (!RTFX_OpenDoc(path.c_str(), append ? RTFX_MODE_CONTINUE : RTFX_MODE_NEW, 1, first_page,
                      options.c_str()))
        return 0;
    const std::vector<int> ends = ends_at_node(node);
    // Geometry needs no result records; for the other kinds write_forces splits the code itself.
    if (code % 100 == CHOICE_GEOMETRY)
        write_geometry(ends, node);
    else
        write_forces(ends, node, global != 0, code, choice_text);
    return RTFX_CloseDoc(0);
}

}  // namespace rumo
