/*
 * Turns the choices made for a result document into file names, stored settings, selection trees
 * and finally the written file. document_path and its counterparts map between a document's name,
 * its file and its line in the list. document_model_read condenses the record store into one
 * DocumentModel, from which document_chapter_tree and document_case_tree build their nodes; a
 * result node's code carries the set in the thousands and above and the chapter below.
 * document_create checks, asks, opens, runs and closes in that order, and refuses when the stored
 * output list is empty.
 */
#include "output/document_page_logic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include <sys/stat.h>

#include "engine/calc_run.h"
#include "engine/combinations.h"
#include "frame/position_names.h"
#include "output/output_codes.h"
#include "platform/combinations/ladex.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo {

namespace fs = std::filesystem;

namespace {

std::string tr(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_main", text);
}

// An empty string counts as blank too, since nothing other than a space is found in it; a tab does
// not.
bool blank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// A fixed-length field up to its first NUL.
std::string field(const char* data, size_t size) {
    // strnlen stops at the field's size, so a name that fills the field without a NUL is still
    // read correctly.
    return std::string(data, strnlen(data, size));
}

}  // namespace

// A blank name is valid because document_path takes it for the position's main document.
bool document_name_valid(std::string_view name) {
    if (blank(name)) return true;
    if (name.front() == '.' || name.front() == ' ') return false;
    // Counted in characters: the record holds each in one byte.
    const auto characters = std::count_if(name.begin(), name.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are left out of the count, so "ä"
        // with its two bytes counts once.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    if (characters > 31) return false;
    for (unsigned char c : name) {
        // The test for control characters must come first: strchr also finds the terminating NUL,
        // and bytes from 0x80 up pass as parts of UTF-8 characters.
        if (c < 0x20 || c == 0x7f || std::strchr("/\\:*?\"<>|", c)) return false;
    }
    return true;
}

// For a position with stem "Halle", a blank name gives "Halle.rtf" and "Statik" gives
// "Halle~Statik.rtf", both in the position's folder. An empty path means that the position is
// missing or the name invalid; callers must test for it.
fs::path document_path(const fs::path& position, std::string_view name) {
    if (position.empty() || !document_name_valid(name)) return {};
    std::string file = position.stem().string();
    if (blank(name)) {
        file += ".rtf";
    } else {
        file += "~";
        file += name;
        file += ".rtf";
    }
    return position.parent_path() / file;
}

// The text before the file name is 20 characters wide for a four-digit year: 10 for the day, 2
// spaces, 5 for the time, 3 spaces. document_list_file cuts at exactly that column, so the two
// must change together.
std::string document_list_line(const std::tm& t, std::string_view file_name) {
    return format_c("%.2d.%.2d.%.4d  %.2d:%.2d   ", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                    t.tm_hour, t.tm_min) +
           std::string(file_name);
}

std::string document_list_file(std::string_view line) {
    return line.size() > 20 ? std::string(line.substr(20)) : std::string();
}

// Yields the part that document_path put after the '~': stem "Halle" and "Halle~a.b.rtf" give
// "a.b", as only the last dot starts the extension. The main document and files of another stem
// give an empty name.
std::string document_selected_name(std::string_view stem, std::string_view file_name) {
    // Taken after the position's own name, so a '~' inside that name does no harm.
    if (file_name.size() <= stem.size() || file_name.substr(0, stem.size()) != stem ||
        file_name[stem.size()] != '~')
        return {};
    std::string_view rest = file_name.substr(stem.size() + 1);
    const size_t dot = rest.rfind('.');
    return std::string(dot == std::string_view::npos ? rest : rest.substr(0, dot));
}

std::vector<DocumentFile> document_files(const fs::path& position) {
    std::vector<DocumentFile> files;
    if (position.empty()) return files;
    const std::string stem = position.stem().string();
    auto written = [](const fs::path& p) {
        struct stat st {};
        // A file that cannot be queried, for example because it has just vanished, gets time 0
        // instead of ending the listing.
        return ::stat(p.c_str(), &st) == 0 ? st.st_mtime : std::time_t{0};
    };
    const fs::path main = document_path(position, "");
    std::error_code ec;
    if (fs::is_regular_file(main, ec)) files.push_back({main.filename().string(), written(main)});
    std::vector<DocumentFile> named;
    // The position's own documents only: "<stem>~x.rtf" beside a position "<stem>~x" is that
    // position's.
    for (const fs::path& file : position_companions(position_base(position))) {
        const std::string name = file.filename().string();
        // The shortest match is the stem, a '~' and ".rtf", five characters more than the stem.
        // "<stem>.rtf" is only four longer and is dropped, so the main document cannot appear
        // twice.
        if (name.size() < stem.size() + 5 || name.compare(name.size() - 4, 4, ".rtf") != 0)
            continue;
        named.push_back({name, written(file)});
    }
    // Only the named documents are sorted, by byte value; the main document, if it exists, stays
    // in front.
    std::sort(named.begin(), named.end(),
              [](const DocumentFile& a, const DocumentFile& b) { return a.name < b.name; });
    files.insert(files.end(), named.begin(), named.end());
    return files;
}

// Lines keep the order of the files, so line i belongs to files[i]; times are shown in local time.
std::vector<std::string> document_list_lines(const std::vector<DocumentFile>& files) {
    std::vector<std::string> lines;
    for (const DocumentFile& f : files) {
        std::tm t{};
        localtime_r(&f.written, &t);
        lines.push_back(document_list_line(t, f.name));
    }
    return lines;
}

// The first two buttons need at least one selected line, the last two exactly one: 3 gives true,
// true, false, false.
DocumentListButtons document_list_buttons(int selected) {
    return {selected > 0, selected > 0, selected == 1, selected == 1};
}

// Builds a list of NUL-terminated entries closed by an empty one, at most 260 bytes in all. The
// title takes its space first and the product name gets what remains.
std::string document_option_block(std::string_view product_title, std::string_view title,
                                  int doc_flags) {
    // Drops control characters, above all NUL, which would end an entry too early, and then limits
    // the text to a number of bytes.
    auto plain = [](std::string_view s, size_t limit) {
        std::string out;
        for (unsigned char c : s)
            if (c >= 0x20 && c != 0x7f) out += static_cast<char>(c);
        if (out.size() > limit) out.resize(limit);
        // Never leave half a UTF-8 character at the cut.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) {
            size_t start = out.size() - 1;
            while (start > 0 && (static_cast<unsigned char>(out[start]) & 0xC0) == 0x80) --start;
            const unsigned char lead = static_cast<unsigned char>(out[start]);
            // The lead byte tells how long the character should be. If "€" (E2 82 AC) is cut to E2
            // 82, two of three bytes are there and both go; a complete character ends the loop.
            const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (out.size() - start >= need) break;
            out.resize(start);
        }
        // A cut directly after a lead byte leaves no continuation byte for the loop above to see,
        // so the lone lead byte is removed here.
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
        return out;
    };
    std::string tail;
    // The NUL is appended as a char of its own; written inside the literal it would be lost when
    // the string is built from a C string.
    if (doc_flags & 1) tail += std::string("toc") + '\0';
    if (doc_flags & 2) tail += std::string("dbl1") + '\0';
    if (doc_flags & 4) tail += std::string("ebl") + '\0';
    tail += '\0';
    // The record's title, read as every model text is; each of its 63 characters takes up to
    // three bytes here.
    const std::string doc_title = plain(cp1252_or_utf8_to_utf8(title.substr(0, 63)), 3 * 63);
    // Counts "Titel=", its NUL, "@T=", the title, its NUL and the tail. The largest case is 6 + 1
    // + 3 + 189 + 1 + 14 = 214, so 260 - fixed is at least 46 and the unsigned subtraction cannot
    // wrap.
    const size_t fixed = 6 + 1 + 3 + doc_title.size() + 1 + tail.size();
    const std::string product = plain(product_title, std::min<size_t>(63, 260 - fixed));
    std::string block = "Titel=" + product + '\0' + "@T=" + doc_title + '\0' + tail;
    return block;
}

std::string document_product_title(int sys_type) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_dlg_main", system_type_title(sys_type));
}

// Units hold the projection plus one, tens and hundreds a yes or no: 112 gives projection 1, large
// and plates. A units digit of 0 is clamped to projection 0, and digits above 3 to projection 2.
SectionDigits section_digits_split(int32_t value) {
    SectionDigits d;
    d.projection = std::clamp(value % 10 - 1, 0, 2);
    d.large = (value / 10) % 10 != 0;
    d.plates = (value / 100) % 10 != 0;
    return d;
}

// Inverse of section_digits_split for projections 0 to 2; other nonzero tens or hundreds digits
// come back as 1, so 221 becomes 111.
int32_t section_digits_merge(const SectionDigits& d) {
    return 1 + d.projection + 10 * (d.large ? 1 : 0) + 100 * (d.plates ? 1 : 0);
}

// The sign carries the mode: negative for spacing, positive for a count. Taking the magnitude
// first makes a repeated call harmless, and 0 stays 0 in both modes.
int32_t divisions_toggle(int32_t value, bool spacing_mode) {
    const int32_t n = value < 0 ? -value : value;
    return spacing_mode ? -n : n;
}

// Combines a TransferEntry's set number with the direction choice: 122 becomes 122120 for local
// and 122130 otherwise. Set 0 means no transfer and stays 0 without an ending.
int32_t load_transfer_value(int set_data, bool local) {
    if (set_data == 0) return 0;
    return set_data * 1000 + (local ? 120 : 130);
}

// Dividing by 1000 removes the 120 or 130 ending, so both variants find the same entry. Entry 0 is
// not compared; its index is the answer when nothing matches.
int load_transfer_index(const std::vector<int>& entries, int32_t value) {
    for (int i = static_cast<int>(entries.size()) - 1; i >= 1; --i)
        if (entries[i] == value / 1000) return i;
    return 0;
}

// Entries i and i + 6 share one degree of freedom: 2 and 8 both look at dof_active[2]. The range
// test comes first, so a negative index does not reach the array.
bool leading_quantity_enabled(int i, const uint8_t dof_active[6]) {
    return i >= 0 && i < 12 && dof_active[i % 6] != 0;
}

// ---- the output settings the page edits

std::optional<double> document_number_value(std::string_view text, int decimals, double min,
                                            double max) {
    // Comma and point both serve as decimal sign, so "1,5" gives 1.5, while "1.234,5" ends up with
    // two points and is refused.
    std::string t(text);
    std::replace(t.begin(), t.end(), ',', '.');
    const size_t first = t.find_first_not_of(" \t");
    const size_t last = t.find_last_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    t = t.substr(first, last - first + 1);
    // from_chars accepts no leading plus sign, so it is skipped here.
    const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
    double v = 0;
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), v);
    // The whole text must be used up, which refuses "5 m"; from_chars also reads "inf" and "nan",
    // hence the test for finite values.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    const double scale = std::pow(10.0, decimals);
    // Extra decimals are cut off, not rounded. The small nudge is needed because 0.29 * 100 comes
    // out just below 29 and would otherwise be cut to 0.28.
    v = std::trunc(v * scale + (v >= 0 ? 1e-9 : -1e-9)) / scale;
    // The limits apply to the shortened value: with two decimals and a maximum of 10, 10.009
    // becomes 10.00 and is accepted.
    if (v < min - 1e-12 || v > max + 1e-12) return std::nullopt;
    return v;
}

// Copies just the fields that the page edits and leaves the rest of the stored record as it is. A
// new setting on the page must be added here, or it is not saved.
void document_settings_merge(ListRecord& stored, const ListRecord& page) {
    stored.first_page = page.first_page;
    stored.doc_flags = page.doc_flags;
    stored.section_view = page.section_view;
    stored.result_sel = page.result_sel;
    stored.at_discontinuities = page.at_discontinuities;
    stored.divisions = page.divisions;
    stored.spacing = page.spacing;
    stored.stress_step_member = page.stress_step_member;
    stored.stress_step_section = page.stress_step_section;
    std::memcpy(stored.title, page.title, sizeof stored.title);
    std::memcpy(stored.doc_numeric, page.doc_numeric, sizeof stored.doc_numeric);
    std::memcpy(stored.doc_graphic, page.doc_graphic, sizeof stored.doc_graphic);
    stored.leading_mask = page.leading_mask;
}

void document_settings_store(const ListRecord& page) {
    // The merge runs on the record that the update hands in, not on the page's own copy, so the
    // page cannot overwrite the other fields with old values.
    list_record_update([&page](ListRecord& stored) { document_settings_merge(stored, page); });
}

// ---- trees

DocumentModel document_model_read(bool all_verifications) {
    DocumentModel m;
    SystemRecord sys{};
    // Without the system record the model stays at its defaults.
    if (dbm_get(CHAP_RUMO, 1, &sys) <= 0) return m;
    MateRecord mate{};
    // Walks stop at the record counts: reading past a sort order is reported as an error.
    for (int irec = 1; irec <= dbm_mrec(CHAP_MATE); ++irec) {
        if (dbm_get(CHAP_MATE, irec, &mate) <= 0) continue;
        // Only the last two digits of the kind name the material class. Each class sets its own
        // bit, which document_result_items tests to offer the matching checks.
        switch (mate.kind % 100) {
            case MAT_STEEL:
                m.materials |= 2;
                break;
            case MAT_TIMBER:
                m.materials |= 4;
                break;
            case MAT_CONCRETE:
                m.materials |= 8;
                break;
            case MAT_ALUMINIUM:
                m.materials |= 16;
                break;
            default:
                break;
        }
    }
    // Both chapters are sorted before the dbm_sget walks below, which read by position in that
    // order.
    dbm_sort(CHAP_STLB, "pack");
    dbm_sort(CHAP_STNB, "pack");
    koll_update_types();
    StlbRecord lc{};
    for (int lr = 1; lr <= dbm_nrec(CHAP_STLB) && dbm_sget(CHAP_STLB, lr, &lc) > 0; ++lr) {
        if (lc.action > 0) m.actions = true;
        m.load_cases.push_back(
            {lc.nr * 10 + CASE_LOAD_CASE,
             format_c("L%i = ", lc.nr) + cp1252_to_utf8(field(lc.name, sizeof lc.name)),
             lc.output != 0});
    }
    // Collective 0 counts as present once one of the indices 1 to 500 has a factor of at least
    // 0.01; the loop ends at that first hit.
    for (int i = 1; i <= 500 && !m.check_collective; ++i)
        m.check_collective = koll_get_factor(0, i, nullptr) >= 0.01;
    m.linear = dbm_nrec(CHAP_EVLB) > 0;
    m.first_order = sys.n_evn1_coll > 0;
    m.nonlinear = sys.n_evnb_coll > 0;
    m.dynamic = dbm_nrec(CHAP_EVDB) > 0;
    m.coordinate_systems = dbm_nrec(CHAP_KOSY) > 0;
    m.couplings = dbm_nrec(CHAP_KOPP) > 0;
    m.quake_code = sys.quake_code;
    m.quake_dirs = sys.quake_dirs;
    m.theory = sys.theory;
    StnbRecord nb{};
    for (int lr = 1; lr <= dbm_nrec(CHAP_STNB) && dbm_sget(CHAP_STNB, lr, &nb) > 0; ++lr) {
        // Each letter is kept once, because it later becomes one group node. It is collected
        // before the factor test, so a collective left out of the list below still contributes its
        // letter.
        if (nb.letter >= 0 && nb.letter < 26 &&
            std::find(m.letters.begin(), m.letters.end(), nb.letter) == m.letters.end())
            m.letters.push_back(nb.letter);
        if (koll_get_factor(nb.nr, 0, nullptr) < 0.01) continue;
        char text[260];
        const std::string head = format_c("%c%i = ", 'A' + std::clamp(nb.letter, 0, 25), nb.nr);
        // The limit leaves room for the head: "B12 = " takes 6 of the 260 characters, so 254
        // remain.
        koll_format(nb.nr, static_cast<int>(sizeof text - head.size()), text);
        m.collectives.push_back({nb.nr * 10 + CASE_COLLECTIVE, head + text, nb.output != 0});
    }
    std::sort(m.letters.begin(), m.letters.end());
    // A mode is its record number: the calculation leaves the records' own number at 0.
    DynaRecord dy{};
    for (int irec = 1; irec <= dbm_mrec(CHAP_DYNA); ++irec)
        if (dbm_get(CHAP_DYNA, irec, &dy) > 0)
            m.modes.push_back(
                {irec * 10 + CASE_MODE, format_c("F%i = %.4fHz", irec, dy.freq), dy.output != 0});
    if (m.linear && m.actions) {
        const int session = LADEX_StartSession();
        // The verifications belong to the superposition's design code, not to the code base of
        // the materials.
        LADEX_SetNorm(session, norm_name(sys.superposition));
        int n = LADEX_GetNumOfNachweise(session);
        // Unless all are wanted, the number is capped by the value belonging to the
        // superposition's code, so only the first verifications are listed.
        if (!all_verifications) n = std::min(n, norm_value(sys.superposition));
        for (int i = 0; i < n; ++i) {
            const char* name = LADEX_GetNachweis(session, i);
            // The name becomes a string of its own while the session is still open; a null name is
            // read as empty.
            m.verifications.push_back(tr(name ? name : ""));
        }
        LADEX_CloseSession(session);
    }
    return m;
}

void document_result_items(OutputTree& tree, OutputTree::Item* parent, int set,
                           const DocumentModel& m) {
    // The two digits above the thousands give the kind of set: 122000 and 22000 are both 22, and
    // the digits in front tell groups or verifications apart.
    const int d = (set / 1000) % 100;
    const bool checks = d != 11 && d != 13 && d != 33 && d != 41;
    // Each material check needs its material in the model as well as a kind of set that allows
    // checks.
    const bool steel = m.materials & 2, timber = m.materials & 4, concrete = m.materials & 8,
               alu = m.materials & 16;
    struct Row {
        int c, key;
        bool on;
    };
    const Row rows[] = {
        {350, 350, checks && (steel || timber || alu)},
        {341, 351, checks && steel},
        {342, 352, checks && timber},
        {344, 354, checks && alu},
        {360, 360, checks && concrete},
        {120, 120, m.coordinate_systems},
        {130, 130, true},
        {320, 320, true},
        {330, 330, d % 10 == 2 && m.theory >= 0},
        {300, 300, true},
        {310, 310, true},
        {100, 100, m.coordinate_systems},
        {110, 110, true},
        {220, 220, m.couplings && m.coordinate_systems},
        {230, 230, m.couplings},
    };
    // The table's order is the order in the tree. A node's code is the set plus the chapter, such
    // as 122000 + 130 = 122130, while the title is looked up by key, which differs for some
    // checks.
    for (const Row& r : rows)
        if (r.on) output_tree_add(tree, parent, 0, set + r.c, output_chapter_title(r.key));
}

std::vector<TransferEntry> document_chapter_tree(OutputTree& tree, const DocumentModel& m) {
    std::vector<TransferEntry> transfer;
    auto fixed = [&](OutputTree::Item* parent, int code) {
        return output_tree_add(tree, parent, 0, code, tr(output_fixed_title(code, m.quake_code)));
    };
    // A result set: its tree text leaves out the source abbreviation unless `whole`.
    auto set = [&](OutputTree::Item* root, int code, const std::string& text, bool whole,
                   bool transferable) {
        // Cutting three characters presumes a two-letter abbreviation and a space, in translated
        // texts too. The transfer list keeps the full text, so its entries still show their
        // source.
        const std::string shown = whole || text.size() < 3 ? text : text.substr(3);
        OutputTree::Item* item = tree.add(root, 1, CHECK_OFF, code, shown);
        document_result_items(tree, item, code, m);
        if (transferable) transfer.push_back({code / 1000, text});
    };
    OutputTree::Item* input = tree.add(nullptr, 1, CHECK_OFF, OUT_INPUT_DATA, tr("Eingabedaten"));
    OutputTree::Item* system = fixed(input, OUT_SYSTEM_PROTOCOL);
    for (int code : {OUT_KOSY, OUT_GELE, OUT_MATE, OUT_QUER, OUT_KNOT, OUT_KOPP, OUT_STAB,
                     OUT_MASS_DETERMINATION})
        fixed(system, code);
    fixed(input, OUT_LOAD_PROTOCOL);
    if (m.actions) fixed(input, OUT_ACTIONS);
    if (m.first_order || m.nonlinear) fixed(input, OUT_COLLECTIVES);
    if (m.check_collective) fixed(input, OUT_DYN_COLLECTIVE);

    if (m.linear) {
        OutputTree::Item* root =
            tree.add(nullptr, 1, CHECK_OFF, OUT_LB_HEADING, tr("LB Lineare Berechnung"));
        fixed(root, OUT_LB_EQUILIBRIUM);
        for (size_t i = 0; i < m.verifications.size(); ++i)
            set(root, static_cast<int>(i + 1) * 100000 + 51000, tr("LB") + " " + m.verifications[i],
                false, true);
        set(root, 11000, tr("LB Lastfälle einzeln *)"), false, true);
    }
    // Shared by the two calculations with collectives. Letter B (1) of kind 22 gets code 122000
    // and the transfer number 122; the set of single collectives has no letter in its code.
    auto groups = [&](int heading, int equilibrium, int kind, int single, const char* abbrev,
                      const char* root_text, const char* single_text) {
        OutputTree::Item* root = tree.add(nullptr, 1, CHECK_OFF, heading, tr(root_text));
        fixed(root, equilibrium);
        for (int c : m.letters)
            set(root, c * 100000 + kind * 1000,
                format_c("%s %s %c %s", tr(abbrev).c_str(), tr("Gruppe").c_str(), 'A' + c,
                         tr("alternativ").c_str()),
                false, true);
        set(root, single * 1000, tr(single_text), false, true);
    };
    if (m.nonlinear)
        groups(OUT_NB_HEADING, OUT_NB_EQUILIBRIUM, 22, 12, "NB", "NB Nichtlineare Berechnung",
               "NB Kollektive einzeln *)");
    if (m.first_order)
        groups(OUT_N1_HEADING, OUT_N1_EQUILIBRIUM, 24, 14, "N1", "N1 Lineare Berechnung aus NB",
               "N1 Kollektive einzeln *)");
    if (m.dynamic) {
        OutputTree::Item* root =
            tree.add(nullptr, 1, CHECK_OFF, OUT_DB_HEADING, tr("DB Dynamische Berechnung"));
        fixed(root, OUT_NODE_MASSES);
        fixed(root, OUT_EIGENFREQUENCIES);
        fixed(root, OUT_SPECTRA);
        set(root, 143000, tr("DB Erdbeben extremal"), false, true);
        set(root, 23000, tr("Nachweiskollektiv K0"), true, false);
        const char* spectra[] = {"Antwortspektrum R1 (horizontal)",
                                 "Antwortspektrum R2 (orthogonal)",
                                 "Antwortspektrum R3 (vertikal)"};
        // Bit b of quake_dirs switches on spectrum b + 1, so bit 2 alone gives only R3 with code
        // 333000.
        for (int b = 0; b < 3; ++b)
            if (m.quake_dirs & (1 << b))
                set(root, (b + 1) * 100000 + 33000, tr(spectra[b]), true, false);
        set(root, 13000, tr("Eigenfrequenzen einzeln *)"), true, false);
    }
    tree.sync_check();
    return transfer;
}

// Each case starts with the check mark stored in its record, while the headings start unchecked;
// sync_check runs once all nodes are in place.
void document_case_tree(OutputTree& tree, const DocumentModel& m) {
    auto group = [&](int data, const char* heading, const std::vector<DocumentModel::Case>& cases) {
        OutputTree::Item* h = tree.add(nullptr, 1, CHECK_OFF, data, tr(heading));
        for (const DocumentModel::Case& c : cases)
            tree.add(h, 0, c.output ? CHECK_ON : CHECK_OFF, c.data, c.text);
    };
    if (m.linear) group(CASE_LOAD_CASE, "Einzellastfälle", m.load_cases);
    if (m.first_order || m.nonlinear) group(CASE_COLLECTIVE, "Kollektive", m.collectives);
    if (m.dynamic) group(CASE_MODE, "Eigenfrequenzen", m.modes);
    tree.sync_check();
}

void document_tree_click(OutputTree& tree, OutputTree::Item* item) {
    if (!item) return;
    // Only a fully checked item is switched off; a partly checked one is first switched on as a
    // whole.
    OutputTree::set_check_all(item, item->check == CHECK_ON ? CHECK_OFF : CHECK_ON);
    tree.sync_check();
}

bool document_tree_any_checked(const OutputTree& tree) {
    // A partly checked node counts as well, since anything other than CHECK_OFF is accepted.
    for (const OutputTree::Item* i = tree.first(); i; i = tree.next(i))
        if (i->check != CHECK_OFF) return true;
    return false;
}

// ---- creating

int document_open_mode(bool exists, DocumentAnswer answer) {
    // The answer matters only for an existing file; -1 tells document_create to stop.
    if (!exists) return RTFX_MODE_NEW;
    switch (answer) {
        case DocumentAnswer::yes:
            return RTFX_MODE_CONTINUE;
        case DocumentAnswer::no:
            return RTFX_MODE_NEW;
        case DocumentAnswer::cancel:
            break;
    }
    return -1;
}

DocumentResult document_create(const DocumentCreate& r) {
    if (output_list_read().empty()) {
        RTFX_MessageBox("w Es ist keine Ausgabe markiert.");
        return DocumentResult::refused;
    }
    const fs::path path = document_path(r.position, r.name);
    if (path.empty()) {
        RTFX_MessageBox("w Der Dokumentname darf keine Pfadangaben oder Sonderzeichen enthalten.");
        return DocumentResult::refused;
    }
    // "<P>~x.rtf" beside a position "<P>~x" is that position's main document: refused before
    // anything is asked or written.
    if (const std::string other = other_position_document(position_base(r.position), path);
        !other.empty()) {
        RTFX_MessageBox(("w " + other).c_str());
        return DocumentResult::refused;
    }
    const auto open_failed = [&path](const std::string& reason) {
        RTFX_MessageBox(("w Das Dokument kann nicht geöffnet werden:\n" + path.string() +
                         (reason.empty() ? "" : ": " + reason))
                            .c_str());
        return DocumentResult::open_failed;
    };
    // A folder, pipe or device under the name is no document to continue, nor one to replace:
    // refused before anything is asked.
    if (is_special_file(path)) return open_failed(kNotPlainFile);
    std::error_code ec;
    // With the error code the query does not throw; a failed one counts as not existing.
    const bool exists = fs::exists(path, ec);
    // Without an ask function an existing file is treated as cancelled and stays untouched. For a
    // new file the cancel is only a filler that document_open_mode ignores.
    const int mode = document_open_mode(exists, exists && r.ask ? r.ask() : DocumentAnswer::cancel);
    if (mode < 0) return DocumentResult::stopped;
    // The options go over as a bare pointer without a length, so the block itself must mark its
    // end.
    if (RTFX_OpenDoc(path.string().c_str(), mode, r.first_page, r.options.c_str()) == 0)
        return open_failed(rtf_last_error().reason);
    // A run function given by the caller replaces calc_run, but it must report success with RUN_OK
    // as well.
    const int rc = r.run ? r.run(RUN_DOCUMENT) : calc_run(RUN_DOCUMENT);
    if (rc != RUN_OK) {
        // A run that failed or was stopped leaves no open document behind, so the next one can be
        // opened.
        rtf_discard_document();
        return DocumentResult::run_failed;
    }
    // The program's job closes the document on the worker; one that left it open is closed here.
    if (rtf_document_open() && RTFX_CloseDoc(0) == 0) {
        rtf_discard_document();
        RTFX_MessageBox(("w Das Dokument kann nicht geschrieben werden:\n" + path.string() + ": " +
                         rtf_last_error().reason)
                            .c_str());
        return DocumentResult::close_failed;
    }
    return DocumentResult::written;
}

}  // namespace rumo
