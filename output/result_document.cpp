// The result document's builder: the walk over the output list, its dispatch tables and the
// guards that keep a cancelled run from leaving sorts, combinations or sessions behind.
#include "output/result_document.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "engine/calc_run.h"
#include "engine/combinations.h"
#include "output/check_rows.h"
#include "output/output_codes.h"
#include "platform/combinations/ladex.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/messages.h"

namespace rumo {

// Walks the stored output list and turns one code after another into headings, chapters and result
// tables of the open document. A code with item 0 is tried as a fixed chapter and then as a
// result-set heading; a code with an item calls that item's writer. A set heading leaves flags,
// abbreviation, combination and case filter behind for the items after it, so it must precede them
// in the list. The Run object owns the session and the sort guards, so an exception thrown by a
// writer still undoes the run's changes. The job functions at the end add the error messages and
// the closing of the document.
SystemRecord g_output_header;
ListRecord g_output_list;
uint8_t g_rtf_cases[RESULT_ROWS_MAX] = {};
std::string g_rtf_case_abbrev;
bool g_rtf_set_without_combinations_said = false;
int g_rtf_heading_level = 0;
// 0 means that the chapter has written no row yet. The result tables open their table on the first
// row because of it and compare it with the next object number.
int g_rtf_last_object = 0;

// A function-local static is built on first use, so writers can register during start-up whatever
// the order in which the source files are initialised. Registration and the walk share this one
// object.
RtfWriters& rtf_writers() {
    static RtfWriters writers;
    return writers;
}

namespace {

std::string tr(const char* text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_rtf", text);
}

// Fixed chapters and the level of their heading; the builder writes the calculation headings.
struct FixedRow {
    int code;
    int level;
};
// Membership decides the path: a code found here never reaches write_set, and a chapter writer
// registered under a code that is absent here is not called. The search is linear, so the order of
// rows has no effect. The four calculation headings do not read their level from here, because
// heading_with_notes writes level 1 itself.
constexpr FixedRow kFixedRows[] = {
    {OUT_INPUT_DATA, 1},
    {OUT_LB_HEADING, 1},
    {OUT_NB_HEADING, 1},
    {OUT_DB_HEADING, 1},
    {OUT_N1_HEADING, 1},
    {OUT_LB_EQUILIBRIUM, 2},
    {OUT_NB_EQUILIBRIUM, 2},
    {OUT_N1_EQUILIBRIUM, 2},
    {OUT_NODE_MASSES, 2},
    {OUT_SYSTEM_PROTOCOL, 2},
    {OUT_EIGENFREQUENCIES, 2},
    {OUT_KOSY, 3},
    {OUT_GELE, 3},
    {OUT_MATE, 3},
    {OUT_QUER, 3},
    {OUT_KNOT, 3},
    {OUT_KOPP, 3},
    {OUT_STAB, 3},
    {OUT_MASS_DETERMINATION, 3},
    {OUT_SPECTRA, 2},
    {OUT_LOAD_PROTOCOL, 2},
    {OUT_ACTIONS, 2},
    {OUT_COLLECTIVES, 2},
    {OUT_DYN_COLLECTIVE, 2},
};

// Result items that have a writer, by C.
constexpr int kItems[] = {100, 110, 120, 130, 220, 230, 300, 310,
                          320, 330, 341, 342, 344, 350, 360};

// Sort keys of members and couplings by the document's member order (system record).
struct MemberOrder {
    const char* stab;
    const char* kopp;
};
// The row index is the stored value of doc_sort, so rows must not be reordered. For example,
// doc_sort 1 sorts members by "c16:144 i4:0 " and couplings by "c16:128 i4:0 ".
constexpr MemberOrder kMemberOrders[] = {
    {"pack", "pack"},
    {"c16:144 i4:0 ", "c16:128 i4:0 "},
    {"i4:4 i4:8 i4:0 ", "i4:4 i4:8 i4:0 "},
    {"i4:8 i4:4 i4:0 ", "i4:8 i4:4 i4:0 "},
};

// Texts translated once per run and then repeated under several headings.
struct Notes {
    std::string shear;
    std::string stiffness;
    std::string sign;
};

// The state of one run; destroyed in reverse order whichever way the run ends.
class Run {
  public:
    Run() = default;
    // The body runs before the members are destroyed: the table is ended, the combination released
    // and the session closed first, and only then do the guards in sorts_ act.
    ~Run() {
        // A writer that was cancelled in the middle of a table leaves it to us.
        RTFX_EndTable();
        combi_close();
        g_rtf_set_without_combinations_said = false;
        if (session_ > 0) LADEX_CloseSession(session_);
    }
    // A copy would close the same session a second time.
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Needed before the walk: write_set asks this session for the names of the verifications, and
    // the norm set here comes from the superposition chosen in the system record.
    void start_session() {
        session_ = LADEX_StartSession();
        LADEX_SetNorm(session_, norm_name(g_output_header.superposition));
    }
    int session() const { return session_; }

    void sort(int chapter, const char* keys) {
        // The guard is stored before the chapter is sorted, so an exception out of dbm_sort
        // already finds it in place.
        sorts_.push_back(std::make_unique<DbmSortGuard>(chapter));
        dbm_sort(chapter, keys);
    }
    // The run ended normally: its sort orders stay.
    void keep_sorts() {
        for (auto& s : sorts_) s->keep();
    }

  private:
    int session_ = 0;
    std::vector<std::unique_ptr<DbmSortGuard>> sorts_;
};

// Nodes are sorted in each run, the listed input and load chapters only while no calculation
// results exist. Members and couplings follow the user's order.
void apply_sort_orders(Run& run) {
    if (!calc_results_exist())
        for (int ic : {CHAP_KOSY, CHAP_GELE, CHAP_MATE, CHAP_QUER, CHAP_LAST, CHAP_STLB, CHAP_STNB})
            run.sort(ic, "pack");
    run.sort(CHAP_KNOT, "pack");
    const int option = g_output_header.doc_sort;
    // A value outside 0 to 3 leaves members and couplings in the order they have.
    if (option < 0 || option >= static_cast<int>(std::size(kMemberOrders))) return;
    run.sort(CHAP_STAB, kMemberOrders[option].stab);
    run.sort(CHAP_KOPP, kMemberOrders[option].kopp);
}

// The shear note depends on the system record alone. The stiffness note also needs the caller's
// consent, which only the NB and N1 headings give.
void heading_with_notes(const char* title, const Notes& notes, bool stiffness) {
    RTFX_Paragraph(1, tr(title));
    if (g_output_header.shear_def > 0) RTFX_Paragraph(0, notes.shear);
    if (stiffness && g_output_header.gamma_m_reduce == 1) RTFX_Paragraph(0, notes.stiffness);
}

// Writes a fixed chapter; false when `code` is none.
bool write_fixed(int code, const Notes& notes) {
    const FixedRow* row = std::find_if(std::begin(kFixedRows), std::end(kFixedRows),
                                       [code](const FixedRow& r) { return r.code == code; });
    if (row == std::end(kFixedRows)) return false;
    switch (code) {
        case OUT_INPUT_DATA:
            RTFX_Paragraph(row->level, tr("Eingabedaten"));
            return true;
        case OUT_LB_HEADING:
            heading_with_notes("LB Lineare Berechnung", notes, false);
            return true;
        case OUT_NB_HEADING:
            heading_with_notes("NB Nichtlineare Berechnung", notes, true);
            return true;
        case OUT_DB_HEADING:
            heading_with_notes("DB Dynamische Berechnung", notes, false);
            return true;
        case OUT_N1_HEADING:
            heading_with_notes("N1 Lineare Berechnung aus NB", notes, true);
            return true;
        default:
            break;
    }
    const auto& chapters = rtf_writers().chapters;
    // A missing or empty writer is passed over, since calling an empty std::function throws. The
    // result is still true, otherwise the caller would try the code as a result set.
    if (auto it = chapters.find(code); it != chapters.end() && it->second) it->second(row->level);
    return true;
}

// The output flags of the single-case sets. Rows beyond RESULT_ROWS_MAX have no flag.
void flags_of_load_cases() {
    const int n = std::min(dbm_nrec(CHAP_STLB), RESULT_ROWS_MAX);
    for (int q = 0; q < n; ++q) {
        StlbRecord lc;
        // Flag q belongs to record q + 1. A record that cannot be read keeps the 0 set by
        // write_set.
        if (dbm_sget(CHAP_STLB, q + 1, &lc)) g_rtf_cases[q] = static_cast<uint8_t>(lc.output);
    }
}

// q advances only for collectives whose code for this run is 1, so flags line up with result rows
// and not with records. With codes 1, 0, 1 the records 1 and 3 fill flags 0 and 1.
void flags_of_collectives(bool first_order) {
    const int count = dbm_nrec(CHAP_STNB);
    int q = 0;
    for (int lr = 1; lr <= count && q < RESULT_ROWS_MAX; ++lr) {
        StnbRecord c;
        if (!dbm_sget(CHAP_STNB, lr, &c)) continue;
        if ((first_order ? c.first_code : c.nl_code) != 1) continue;
        g_rtf_cases[q++] = static_cast<uint8_t>(c.output);
    }
}

// The modes; the row after them, the check collective, keeps flag 0.
void flags_of_modes() {
    const int n = std::min(dbm_nrec(CHAP_DYNA), RESULT_ROWS_MAX);
    for (int q = 0; q < n; ++q) {
        DynaRecord m;
        if (dbm_get(CHAP_DYNA, q + 1, &m)) g_rtf_cases[q] = static_cast<uint8_t>(m.output);
    }
}

// Joins the translated words with single blanks into one heading of level 2, for example "NB",
// "Kollektive" and "einzeln" into "NB Kollektive einzeln".
void set_heading(std::initializer_list<std::string> words) {
    std::string text;
    for (const std::string& w : words) {
        if (!text.empty()) text += ' ';
        text += w;
    }
    RTFX_Paragraph(2, text);
}

// Index 0 gives A and 25 gives Z; -1 or 26 gives a question mark instead of a character outside
// the alphabet.
char group_letter(int index) {
    return index >= 0 && index < 26 ? static_cast<char>('A' + index) : '?';
}

// A result-set heading of kind `kind` with index `index`; sets the case filter.
void write_set(const Run& run, const Notes& notes, int kind, int index, int& case_filter) {
    case_filter = 0;
    const RtfWriters& w = rtf_writers();
    const char* abbrev = nullptr;
    // Cleared before the choice of set, so no flag of the previous set survives. Sets with a
    // combination rely on this and leave the flags at 0.
    std::memset(g_rtf_cases, 0, sizeof g_rtf_cases);
    g_rtf_set_without_combinations_said = false;
    // Single sets fill the flags and close the combination, because the tables look at the flags
    // only while none is active. Groups, spectra, earthquake and verifications prepare a
    // combination instead.
    switch (kind) {
        case RSET_LB_SINGLE:
            set_heading({tr("LB"), tr("Lastfälle einzeln (charakteristische Werte)")});
            flags_of_load_cases();
            combi_close();
            abbrev = "Lastf.";
            break;
        case RSET_NB_SINGLE:
        case RSET_N1_SINGLE: {
            const bool first_order = kind == RSET_N1_SINGLE;
            set_heading({tr(first_order ? "N1" : "NB"), tr("Kollektive"), tr("einzeln")});
            if (w.set_collectives) w.set_collectives(3, -1, first_order ? 1 : 2);
            flags_of_collectives(first_order);
            combi_close();
            abbrev = "Koll.";
            break;
        }
        case RSET_NB_GROUP:
        case RSET_N1_GROUP: {
            const bool first_order = kind == RSET_N1_GROUP;
            set_heading({tr(first_order ? "N1" : "NB"), tr("Kollektive"), tr("Gruppe"),
                         std::string(1, group_letter(index)), tr("alternativ")});
            if (w.set_collectives) w.set_collectives(3, index, first_order ? 1 : 2);
            combi_prepare(kind, index);
            abbrev = "Koll.";
            break;
        }
        case RSET_DB_SINGLE:
            set_heading({tr("DB"), tr("Eigenfrequenzen einzeln")});
            RTFX_Paragraph(0, notes.sign);
            flags_of_modes();
            combi_close();
            abbrev = "Freq.";
            break;
        case RSET_DB_PROOF:
            set_heading({tr("DB"), tr("Nachweiskollektiv")});
            g_rtf_cases[0] = 1;
            // The check collective is the row after the modes: with 5 modes the filter is 6. The
            // filter leaves that one row, which is why its flag is the first one.
            case_filter = dbm_nrec(CHAP_DYNA) + 1;
            combi_close();
            abbrev = "Koll.";
            break;
        case RSET_DB_SPECTRUM: {
            static const char* const directions[] = {"Antwortspektrum 1 (horizontal)",
                                                     "Antwortspektrum 2 (orthogonal)",
                                                     "Antwortspektrum 3 (vertikal)"};
            set_heading({tr("DB"), index >= 1 && index <= 3 ? tr(directions[index - 1]) : "?"});
            combi_prepare(kind, index);
            abbrev = "Spektr.";
            break;
        }
        case RSET_DB_QUAKE:
            set_heading({tr("DB"), tr("Überlagerung Erdbeben")});
            if (w.set_quake) w.set_quake(3);
            combi_prepare(kind, 0);
            abbrev = "Komb.";
            break;
        case RSET_LB_LADEX: {
            // The list counts verifications from 1, the library from 0. A null or empty name
            // becomes a question mark, and a real one is escaped because it is not one of our own
            // RTF texts.
            const char* name = LADEX_GetNachweis(run.session(), index - 1);
            set_heading({tr("LB"), name && *name ? rtf_escape(LOC_Translate(
                                                       "Brix Ausgabe", "rumo_o", "rumo_rtf", name))
                                                 : "?"});
            if (w.set_ladex) w.set_ladex(3, index);
            combi_prepare(kind, index);
            abbrev = "Komb.";
            break;
        }
        default:
            return;
    }
    g_rtf_case_abbrev = tr(abbrev);
}

void write_item(const OutputCode& c, int case_filter) {
    if (std::find(std::begin(kItems), std::end(kItems), c.item) == std::end(kItems)) return;
    const auto& items = rtf_writers().items;
    const auto it = items.find(c.item);
    if (it == items.end() || !it->second) return;
    // A verification without combinations: the set's first chapter says so, the rest are empty
    // (their own reasons, such as an unset choice of governing quantities, would not be true).
    if (rtf_check_no_combinations(0)) return;
    // Item 350 needs a combination even in the single sets, which otherwise run without one. It is
    // closed again afterwards so that the next items find the flags in force; if the writer
    // throws, the destructor of Run closes it.
    const bool per_section =
        c.item == 350 && (c.kind == RSET_NB_SINGLE || c.kind == RSET_N1_SINGLE);
    if (per_section) combi_prepare(c.kind + 10, -1);
    it->second(3, c.value, case_filter);
    if (per_section) combi_close();
}

}  // namespace

void rtf_group_note(int flag) {
    const int group = g_output_header.current_group;
    // Groups count from 0 and AGRP records from 1. A negative number or INT_MAX selects no group,
    // so no note is written.
    if (group < 0 || group == INT_MAX) return;
    AgrpRecord rec;
    if (!dbm_get(CHAP_AGRP, group + 1, &rec)) return;
    const char* text =
        flag == 0 ? "Die Ausgabe erfolgt nur für Gruppe" : "Die Auswertung erfolgt nur für Gruppe";
    // The group number is padded to three digits, 7 becoming 007. The name is a fixed-size field
    // and is therefore passed with its size.
    RTFX_Paragraph(0, "\\b\\cf6 " + tr(text) + format_c(" %.3i ", rec.nr) +
                          rtf_escape_field(rec.name, sizeof rec.name) + "!\\keepn");
}

int rtf_write_document() {
    // A record that cannot be read is replaced by defaults, so that values of an earlier run do
    // not steer this one.
    if (!dbm_get(CHAP_RUMO, 1, &g_output_header)) g_output_header = SystemRecord{};
    if (!dbm_get(CHAP_LIST, 1, &g_output_list)) g_output_list = ListRecord{};
    const std::vector<int32_t> list = output_list_read();
    // Leaves before the Run object exists, so an empty list starts no session and touches no sort
    // order.
    if (list.empty()) return 0;
    std::memset(g_rtf_cases, 0, sizeof g_rtf_cases);
    g_rtf_case_abbrev.clear();
    g_rtf_set_without_combinations_said = false;

    Run run;
    run.start_session();
    apply_sort_orders(run);
    const Notes notes{
        tr("Bei Querschnitten mit A1>0,bzw. A2>0 wurden die Schubverformungen berücksichtigt"),
        tr("Die Steifigkeit wurden mit 1 /{\\f2g}{\\sub M} abgemindert"),
        tr("Alle Ergebnisse auch mit umgekehrtem Vorzeichen!")};

    int case_filter = 0;
    const int total = static_cast<int>(list.size());
    for (int i = 0; i < total; ++i) {
        // Called before each code, this is a point where a cancel can leave the loop, between two
        // chapters.
        status_out(STATUS_PROGRESS_CANCELABLE, i, total);
        const OutputCode c = output_code_decode(list[static_cast<size_t>(i)]);
        if (c.item == 0) {
            if (!write_fixed(c.value, notes)) write_set(run, notes, c.kind, c.index, case_filter);
        } else {
            write_item(c, case_filter);
        }
    }
    status_out(STATUS_PROGRESS, total, total);
    // Comes after the whole walk: leaving earlier by an exception skips it, and the guards put the
    // old orders back.
    run.keep_sorts();
    return 1;
}

void rtf_document_job() {
    if (rtf_write_document()) return;
    msg_out(MSGKIND_ERROR, tr("Keine Kapitel für die Ausgabe gewählt!").c_str());
}

void rtf_document_run() {
    rtf_document_job();
    // Status and error texts shown in the program are looked up in the input context, unlike the
    // document's texts in tr.
    const auto tr_input = [](const char* text) {
        return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_rtf", text);
    };
    status_out(STATUS_TEXT, 0, 0, tr_input("Dokument wird gespeichert ...").c_str());
    if (RTFX_CloseDoc(0) == 0) {
        const RtfFailure failure = rtf_last_error();
        const std::string text = tr_input("Das Dokument kann nicht geschrieben werden!") + "\n" +
                                 failure.file + ": " + failure.reason;
        msg_out(MSGKIND_ERROR, text.c_str());
    }
}

}  // namespace rumo
