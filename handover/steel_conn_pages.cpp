// The steel-connection dialog's page logic; see steel_conn_pages.h.
#include "handover/steel_conn_pages.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/combinations.h"
#include "platform/combinations/ladex.h"
#include "platform/text/c_format.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/record_store.h"

namespace rumo {

// Keeps the dialog's state over tables shared with the hand-over code: member ends, nodes and
// positions. Opening fills these tables, and a candidate page narrows them down step by step, from
// a node to its key end, then to the partner ends and the highlights. List lines carry indices
// into the tables instead of copies, so a page object must be built after opening and not be used
// once closing has emptied them. The tolerance angles go to the store on an accepted change and
// again on closing.
int g_steel_conn_tab = 0;
ListRecord g_steel_conn_list;

// The row order is also the index into g_steel_conn_tol, which steel_conn_tolerances_changed fills
// by position, so rows cannot be swapped here alone.
const std::array<SteelConnToleranceField, 3> kSteelConnTolerances = {{
    {1400, &ListRecord::tol_hinged, 1.0, 15.0},
    {1401, &ListRecord::tol_splice, 0.0, 91.0},
    {1402, &ListRecord::tol_corner, 0.0, 45.0},
}};

namespace {

std::string tr(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_ploxx", text);
}

// Compares plain bytes. Node numbers still come out in numeric order because "%5i" pads with
// blanks, which sort before digits: "    9" stands before "   10". Equal texts keep the order in
// which they were listed.
void sort_lines(std::vector<SteelConnLine>& lines) {
    std::stable_sort(
        lines.begin(), lines.end(),
        [](const SteelConnLine& a, const SteelConnLine& b) { return a.text < b.text; });
}

// The lines of member ends (indices into g_steel_conn_ends), sorted as the boxes sort them.
std::vector<SteelConnLine> end_lines(const std::vector<int>& ends) {
    std::vector<SteelConnLine> lines;
    // The index travels with the text as item data, so that a row can still be traced to its
    // member end after sorting.
    for (const int index : ends)
        lines.push_back(
            {steel_conn_end_text(g_steel_conn_ends[static_cast<size_t>(index)].member), index});
    sort_lines(lines);
    return lines;
}

// Writes the dialog's three angles into LIST record 1 as the store holds it now.
void store_tolerances() {
    ListRecord stored;
    // Without a stored record the dialog's own copy becomes the basis, so that the put below
    // writes a complete record.
    if (dbm_get(CHAP_LIST, 1, &stored) < 1) stored = g_steel_conn_list;
    // Copies just the angles listed in kSteelConnTolerances; an angle added to the dialog needs a
    // row there to be stored.
    for (const SteelConnToleranceField& f : kSteelConnTolerances)
        stored.*f.angle = g_steel_conn_list.*f.angle;
    dbm_put(CHAP_LIST, 1, &stored);
}

std::tm local_change_time(const std::filesystem::path& file) {
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(file, ec);
    std::tm tm{};
    // An unreadable time stamp gives the zeroed tm, which the file list prints as day 00, month
    // 01, year 1900; the file stays listed.
    if (ec) return tm;
    // The file clock may count from another epoch than the system clock, so the stamp is converted
    // before it becomes a time_t.
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(stamp));
    localtime_r(&t, &tm);
    return tm;
}

}  // namespace

std::vector<SteelConnTab> steel_conn_tabs(bool results) {
    std::vector<SteelConnTab> tabs = {
        {PAGE_BASES, "Auflager", 1, 142, "/post_plox_lager.htm"},
        {PAGE_BEAMS, "Anschlüsse", 2, 143, "/post_plox_anschluss.htm"},
        {PAGE_SPLICES, "Stöße", 3, 144, "/post_plox_stoss.htm"},
        {PAGE_CORNERS, "Rahmenecken", 4, 145, "/post_plox_knoten.htm"},
        {PAGE_POSITIONS, "KV-PLOX Positionen", 5, 146, "/post_plox_posi.htm"},
    };
    // Inserted before the settings page, which therefore has index 5 without results and index 6
    // with them. Pages have to be told apart by their kind, not by their index.
    if (results)
        tabs.push_back({PAGE_CHECK, "Kontrolle + Ausgabe", 0, 141, "/post_plox_kontrolle.htm"});
    tabs.push_back({PAGE_SETTINGS, "Einstellungen", 6, 147, "/post_plox_einstellungen.htm"});
    return tabs;
}

// Earthquake results (EVDB) are not asked for here; on their own they do not bring up the check
// page.
bool steel_conn_results_exist() {
    return dbm_nrec(CHAP_EVLB) > 0 || dbm_nrec(CHAP_EVN1) > 0 || dbm_nrec(CHAP_EVNB) > 0;
}

std::vector<int> steel_conn_dialog_open(int test_flags) {
    // The record has to be in place before the member ends are built, since steel_conn_build_ends
    // receives it as input.
    if (dbm_get(CHAP_LIST, 1, &g_steel_conn_list) < 1) g_steel_conn_list = default_list_record();
    std::vector<int> overfull = steel_conn_build_ends(g_steel_conn_list, test_flags);
    steel_conn_scan_positions();
    return overfull;
}

// Indices held by candidate pages lose their targets here. The vectors are emptied and asked to
// release their memory, while the positions are a fixed array whose entries are reset to empty
// ones.
void steel_conn_dialog_close() {
    store_tolerances();
    g_steel_conn_ends.clear();
    g_steel_conn_ends.shrink_to_fit();
    g_steel_conn_nodes.clear();
    g_steel_conn_nodes.shrink_to_fit();
    g_steel_conn_positions.fill({});
}

// Converts degrees to radians: atan(1) is a quarter of pi, so dividing by 45 gives pi/180 per
// degree, and 15 degrees become about 0.2618.
void steel_conn_tolerances_changed() {
    for (size_t i = 0; i < kSteelConnTolerances.size(); ++i)
        g_steel_conn_tol[i] =
            std::atan(1.0) * (g_steel_conn_list.*kSteelConnTolerances[i].angle) / 45;
    store_tolerances();
}

// --- candidate pages --------------------------------------------------------------------------

SteelConnCandidates::SteelConnCandidates(int type) : type_(type) {
    // fill() skips slots that are not present, so the flags must be set before it runs.
    for (int s = 0; s < SLOT_COUNT; ++s)
        slots_[static_cast<size_t>(s)].present = slot_present(type, s);
    list_positions();
    fill(0);
}

int SteelConnCandidates::key_slot(int type) {
    return type == CONN_SPLICE ? SLOT_LEFT : SLOT_BOTTOM;
}

// A beam connection has every slot but the top one, a corner has all four, and an unknown type has
// none, which leaves its page without boxes.
bool SteelConnCandidates::slot_present(int type, int slot) {
    switch (type) {
        case CONN_COLUMN_BASE:
            return slot == SLOT_BOTTOM;
        case CONN_BEAM:
            return slot != SLOT_TOP;
        case CONN_SPLICE:
            return slot == SLOT_LEFT || slot == SLOT_RIGHT;
        case CONN_CORNER:
            return slot >= 0 && slot < SLOT_COUNT;
        default:
            return false;
    }
}

// Works as a cascade: mode 0 rebuilds the node list, 1 the key slot, 2 the partner slots, 3 just
// box states and highlights. Each stage sets `mode` to the next one, so a change refreshes
// whatever depends on it and keeps the choices above it.
void SteelConnCandidates::fill(int mode) {
    const int key = key_slot(type_);
    if (mode == 0) {
        nodes_.clear();
        // The item data is the index into g_steel_conn_nodes, not the node number, which is only
        // in the text.
        for (size_t i = 0; i < g_steel_conn_nodes.size(); ++i)
            if (steel_conn_node_listed(g_steel_conn_nodes[i], type_))
                nodes_.push_back(
                    {format_c("%5i", g_steel_conn_nodes[i].node), static_cast<int>(i)});
        sort_lines(nodes_);
        node_row_ = nodes_.empty() ? -1 : 0;
        mode = 1;
    }
    // Without candidate nodes node_row_ is -1 and must not be used as an index; the boxes then
    // keep their initial hidden state.
    if (nodes_.empty()) return;
    const SteelConnNode& node =
        g_steel_conn_nodes[static_cast<size_t>(nodes_[static_cast<size_t>(node_row_)].data)];
    if (mode == 1) {
        SteelConnSlotBox& box = slots_[static_cast<size_t>(key)];
        box.lines = end_lines(steel_conn_first_candidates(node, type_));
        box.selected = box.lines.empty() ? -1 : 0;
        // A column base has the bottom slot alone, so there are no partners to look up and stage 2
        // is skipped.
        mode = type_ == CONN_COLUMN_BASE ? 3 : 2;
    }
    if (mode == 2) {
        const SteelConnSlotBox& k = slots_[static_cast<size_t>(key)];
        // The partners depend on the end chosen in the key slot; -1 tells the lookup that there is
        // none.
        const int first = k.selected >= 0 ? k.lines[static_cast<size_t>(k.selected)].data : -1;
        for (int s = 0; s < SLOT_COUNT; ++s) {
            SteelConnSlotBox& box = slots_[static_cast<size_t>(s)];
            if (s == key || !box.present) continue;
            box.lines = end_lines(steel_conn_partners(node, type_, first, s));
            box.selected = box.lines.empty() ? -1 : 0;
        }
        mode = 3;
    }
    // Rebuilt from the current choices, which also replaces highlights set by mark().
    highlights_.clear();
    for (int s = 0; s < SLOT_COUNT; ++s) {
        SteelConnSlotBox& box = slots_[static_cast<size_t>(s)];
        if (!box.present) continue;
        box.visible = !box.lines.empty();
        box.enabled = box.lines.size() >= 2;
        if (box.selected >= 0) {
            const int end = box.lines[static_cast<size_t>(box.selected)].data;
            highlights_.push_back(
                {g_steel_conn_ends[static_cast<size_t>(end)].member, steel_conn_slot_colour(s)});
        }
    }
}

void SteelConnCandidates::list_positions() {
    positions_.clear();
    for (size_t i = 0; i < g_steel_conn_positions.size(); ++i)
        if (g_steel_conn_positions[i].type == type_)
            positions_.push_back(
                {steel_conn_position_line(g_steel_conn_positions[i]), static_cast<int>(i)});
    sort_lines(positions_);
}

// Rows outside the list are ignored. Choosing a node resets its slots to their first lines, even
// when that node was already selected.
void SteelConnCandidates::select_node(int row) {
    if (row < 0 || row >= static_cast<int>(nodes_.size())) return;
    node_row_ = row;
    fill(1);
}

void SteelConnCandidates::select_slot(int slot, int row) {
    if (slot < 0 || slot >= SLOT_COUNT) return;
    SteelConnSlotBox& box = slots_[static_cast<size_t>(slot)];
    if (!box.present || row < 0 || row >= static_cast<int>(box.lines.size())) return;
    box.selected = row;
    // A new key end makes the partner lists stale, so they are rebuilt and fall back to their
    // first line. A change in another slot leaves the remaining boxes as they are.
    fill(slot == key_slot(type_) && type_ != CONN_COLUMN_BASE ? 2 : 3);
}

// Collects the selected end of each present slot, then checks for an equal entry before the table
// is touched. The returned row refers to the sorted list, whereas the line's data holds the table
// index.
int SteelConnCandidates::add() {
    SteelConnEntry entry;
    entry.type = type_;
    bool any = false;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        const SteelConnSlotBox& box = slots_[static_cast<size_t>(s)];
        if (!box.present || box.selected < 0) continue;
        const int end = box.lines[static_cast<size_t>(box.selected)].data;
        entry.slots[static_cast<size_t>(s)] = g_steel_conn_ends[static_cast<size_t>(end)].member;
        any = true;
    }
    if (!any) return -1;
    if (std::find(g_steel_conn_positions.begin(), g_steel_conn_positions.end(), entry) !=
        g_steel_conn_positions.end())
        return -1;
    const int index = steel_conn_add_position(entry);
    if (index < 0) return -1;
    const SteelConnLine line{steel_conn_position_line(entry), index};
    // Uses the same comparison as sort_lines, which keeps the list sorted without sorting it
    // again; a line with an equal text goes behind the existing ones.
    const auto at = std::upper_bound(
        positions_.begin(), positions_.end(), line,
        [](const SteelConnLine& a, const SteelConnLine& b) { return a.text < b.text; });
    const auto inserted = positions_.insert(at, line);
    return static_cast<int>(inserted - positions_.begin());
}

// Works from the highest row down so that an erase does not shift rows still to be handled: {2, 0,
// 2} becomes {0, 2}, then row 2 goes before row 0. The remaining lines keep their table indices,
// so this relies on a deletion leaving other table entries in place.
void SteelConnCandidates::remove(std::vector<int> rows) {
    highlights_.clear();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0 || *it >= static_cast<int>(positions_.size())) continue;
        steel_conn_delete_position(positions_[static_cast<size_t>(*it)].data);
        positions_.erase(positions_.begin() + *it);
    }
}

void SteelConnCandidates::mark(const std::vector<int>& rows) {
    std::vector<int> entries;
    for (const int row : rows)
        if (row >= 0 && row < static_cast<int>(positions_.size()))
            entries.push_back(positions_[static_cast<size_t>(row)].data);
    highlights_ = steel_conn_highlights(entries);
}

// Finds the node by comparing text, so the format here must stay the same as the one fill() uses
// for the node list. A hit rebuilds the slots just as select_node does.
int SteelConnCandidates::pick(int member, int kind) {
    if (kind != 8 && kind != 9) return -1;
    StabRecord s;
    if (member < 1 || dbm_get(CHAP_STAB, member, &s) < 1) return -1;
    const std::string text = format_c("%5i", kind == 8 ? s.node_a : s.node_b);
    for (size_t row = 0; row < nodes_.size(); ++row) {
        if (nodes_[row].text != text) continue;
        node_row_ = static_cast<int>(row);
        fill(1);
        return node_row_;
    }
    return -1;
}

// --- positions page ---------------------------------------------------------------------------

std::vector<ChoiceItem> steel_conn_position_choices(int test_flags) {
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    std::vector<ChoiceItem> items;
    if (dbm_nrec(CHAP_EVLB) > 0) {
        bool acting = false;
        StlbRecord l;
        // Stops at the first load case with an action; the read is tested first so that a gap in
        // the numbering is not judged by the previous record.
        for (int nr = 1; nr <= dbm_mrec(CHAP_STLB) && !acting; ++nr)
            acting = dbm_get(CHAP_STLB, nr, &l) > 0 && l.action > 0;
        if (acting) {
            const int session = LADEX_StartSession();
            LADEX_SetNorm(session, norm_name(sys.superposition));
            int n = LADEX_GetNumOfNachweise(session);
            if ((test_flags & TEST_FLAG_ALL_LADEX_CHECKS) == 0)
                n = std::min(n, norm_value(sys.superposition));
            for (int i = 0; i < n; ++i) {
                const char* name = LADEX_GetNachweis(session, i);
                // The hundreds hold the check number counted from 1 and the rest the kind: the
                // third check (i = 2) gets 300 + CHOICE_LB_LADEX.
                items.push_back(
                    {i * 100 + 100 + CHOICE_LB_LADEX,
                     format_c("%s %s", tr("LB").c_str(), tr(name ? name : "").c_str())});
            }
            LADEX_CloseSession(session);
        }
    }
    const std::vector<int> letters = steel_conn_letters_in_use();
    auto alternatives = [&](const char* source, const char* kind_text, int kind) {
        // Letters count from 0, so group B becomes 100 + kind and is shown as 'A' + 1.
        for (const int letter : letters)
            items.push_back({letter * 100 + kind,
                             format_c("%s %s %c %s (%s)", tr(source).c_str(), tr("Gruppe").c_str(),
                                      static_cast<char>('A' + letter), tr("alternativ").c_str(),
                                      tr(kind_text).c_str())});
    };
    if (sys.n_evnb_coll > 0) alternatives("NB", "nichtlinear)", CHOICE_NB_GROUP);
    if (sys.n_evn1_coll > 0) alternatives("N1", "linear)", CHOICE_N1_GROUP);
    if (dbm_nrec(CHAP_EVDB) > 0)
        items.push_back(
            {CHOICE_DB_QUAKE, format_c("%s %s %s", tr("DB").c_str(), tr("Erdbeben").c_str(),
                                       tr("extremal").c_str())});
    return items;
}

std::vector<SteelConnFileLine> steel_conn_list_files() {
    std::vector<SteelConnFileLine> lines;
    for (const std::filesystem::path& file : steel_conn_position_files()) {
        const std::tm t = local_change_time(file);
        lines.push_back(
            {format_c("%.2d.%.2d.%.4d  %.2d:%.2d   %s", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                      t.tm_hour, t.tm_min, file.filename().string().c_str()),
             file});
    }
    // The text begins with the day, so a file changed on the 2nd stands before one changed on the
    // 10th, whatever the month.
    std::stable_sort(
        lines.begin(), lines.end(),
        [](const SteelConnFileLine& a, const SteelConnFileLine& b) { return a.text < b.text; });
    return lines;
}

int steel_conn_delete_files(const std::vector<std::filesystem::path>& files) {
    // Only the position files beside the current position, whatever the caller passes.
    const std::vector<std::filesystem::path> known = steel_conn_position_files();
    int removed = 0;
    for (const std::filesystem::path& file : files) {
        // Paths are compared as written, so callers should pass them as steel_conn_list_files
        // returned them.
        if (std::find(known.begin(), known.end(), file) == known.end()) continue;
        std::error_code ec;
        if (std::filesystem::remove(file, ec)) ++removed;
        // The companions are tried whether or not the main file could be removed; they do not
        // count in the result, and a companion that does not exist is no error.
        for (const char* ext : {".teq", ".rtf"}) {
            std::filesystem::path companion = file;
            companion.replace_extension(ext);
            std::filesystem::remove(companion, ec);
        }
    }
    return removed;
}

}  // namespace rumo
