// The graphic output page's rules.
#include "output/graphic_page_logic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/combinations.h"
#include "engine/matrix.h"
#include "output/output_codes.h"
#include "platform/combinations/ladex.h"
#include "platform/sections/plastic_check.h"
#include "platform/text/c_format.h"
#include "platform/text/cp1252.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"

namespace rumo {

namespace {

// Turns the stored model and results into what the graphic output page shows. graphic_model_read
// collects a GraphicModel from the store; graphic_set_tree makes the tree of result sets from it,
// and graphic_quantity_tree the tree of quantities that suit the chosen set. The codes of both
// choices then drive graphic_texts, which combines the extreme values with units, objects and load
// cases into labels and a caption. Set codes carry a running number above 100000 and the kind of
// result below it, and most functions decode them by division and remainder. Screen texts go
// through tr_in, caption texts through tr_out.
std::string tr_in(std::string_view text) {
    return LOC_Translate("Brix Eingabe", "rumo_i", "rumo_dlg_main", text);
}
std::string tr_out(std::string_view text) {
    return LOC_Translate("Brix Ausgabe", "rumo_o", "rumo_dlg_main", text);
}

// A fixed name field up to its first NUL or its end.
template <size_t N>
std::string field(const char (&name)[N]) {
    // A name that fills the whole array has no NUL, so the length is bounded by N.
    return std::string(name, strnlen(name, N));
}

// The first `n` characters of UTF-8 text.
std::string utf8_prefix(std::string_view text, int n) {
    // Counts whole characters and steps over continuation bytes, so a cut never splits an umlaut:
    // one character of "Øx" is two bytes. A shorter text comes back whole.
    size_t i = 0;
    for (int c = 0; i < text.size() && c < n; ++c) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return std::string(text.substr(0, i));
}

// The returned reference points into the vector and is good only until the list grows again.
// Callers therefore finish an item's children before they add its next sibling.
GraphicItem& add(std::vector<GraphicItem>& list, int code, std::string text) {
    list.push_back({code, std::move(text), {}});
    return list.back();
}

// Keeps 'A' + letter within A to Z whatever the record holds.
int clamp_letter(int letter) {
    return std::clamp(letter, 0, 25);
}

}  // namespace

GraphicPageState& graphic_page_state() {
    // One state shared by all callers, created at the first call and kept until the program ends.
    static GraphicPageState state;
    return state;
}

// Lists the distinct pairs of action and load group in order of first appearance. Action 2 with
// load group 5 becomes 205; graphic_model_read splits it again with / 100 and % 100, so a load
// group must stay below 100.
std::vector<int> graphic_action_list(const std::vector<StlbRecord>& cases) {
    std::vector<int> list;
    for (const StlbRecord& c : cases) {
        // A case without an action takes no part in combinations.
        if (c.action <= 0) continue;
        const int pair = c.action * 100 + c.load_group;
        if (std::find(list.begin(), list.end(), pair) == list.end()) list.push_back(pair);
    }
    return list;
}

// Reads the store once into a plain structure, so that the tree functions need no store access.
// Flags come from record counts and from the system record, the material bits from the sections in
// use.
GraphicModel graphic_model_read(bool all_verifications) {
    GraphicModel m;
    SystemRecord sys{};
    dbm_get(CHAP_RUMO, 1, &sys);
    std::copy(std::begin(sys.dof_active), std::end(sys.dof_active), m.dof_active);
    m.theory = sys.theory;
    m.quake_dirs = sys.quake_dirs;
    m.linear = dbm_nrec(CHAP_EVLB) > 0;
    m.nonlinear = sys.n_evnb_coll > 0;
    m.first_order = sys.n_evn1_coll > 0;
    m.dynamic = dbm_nrec(CHAP_EVDB) > 0;
    m.coordinate_systems = dbm_nrec(CHAP_KOSY) > 0;
    m.couplings = dbm_nrec(CHAP_KOPP) > 0;

    for (int irec = 1; irec <= dbm_mrec(CHAP_QUER); ++irec) {
        QuerRecord q{};
        MateRecord mat{};
        // Record numbers may have gaps, so an unreadable record is passed over and does not end
        // the loop.
        if (dbm_get(CHAP_QUER, irec, &q) <= 0 || q.IQT == 0) continue;
        if (q.material <= 0 || dbm_get(CHAP_MATE, q.material, &mat) <= 0) continue;
        switch (mat.kind % 100) {
            case MAT_STEEL:
                m.materials |= 2;
                break;
            case MAT_TIMBER:
                m.materials |= 4;
                break;
            case MAT_ALUMINIUM:
                m.materials |= 16;
                break;
            case MAT_CONCRETE:
                // Concrete counts only with bit 0 of btyp set; the first such section is
                // remembered by its record number.
                if (q.btyp & 1) {
                    m.materials |= 8;
                    if (m.first_concrete_section == 0) m.first_concrete_section = irec;
                }
                break;
            default:
                break;
        }
    }

    dbm_sort(CHAP_STLB, "pack");
    dbm_sort(CHAP_STNB, "pack");
    koll_update_types();

    std::vector<StlbRecord> cases;
    StlbRecord lb{};
    // Unlike the section loop, this one ends at the first failed read.
    for (int lr = 1; lr <= dbm_nrec(CHAP_STLB) && dbm_sget(CHAP_STLB, lr, &lb) > 0; ++lr) {
        cases.push_back(lb);
        m.load_cases.push_back({lb.nr, cp1252_to_utf8(field(lb.name))});
    }
    StnbRecord nb{};
    for (int lr = 1; lr <= dbm_nrec(CHAP_STNB) && dbm_sget(CHAP_STNB, lr, &nb) > 0; ++lr) {
        // Letters are gathered from each collective read, also from those that the test below
        // keeps out of the lists. The range check keeps values that are no letter out of the group
        // entries.
        if (nb.letter >= 0 && nb.letter < 26 &&
            std::find(m.letters.begin(), m.letters.end(), nb.letter) == m.letters.end())
            m.letters.push_back(nb.letter);
        // Without one of the two flags a collective has no entry of its own; with both it appears
        // in both lists.
        if (nb.nl_code != 1 && nb.first_code != 1) continue;
        char factors[260];
        const std::string head = format_c("%c%i = ", 'A' + clamp_letter(nb.letter), nb.nr);
        // The limit is reduced by the head's length: "A12 = " takes 6 characters and leaves 254 of
        // the 260 for the factors.
        koll_format(nb.nr, static_cast<int>(sizeof factors - head.size()), factors);
        if (nb.nl_code == 1) m.nb_collectives.push_back({nb.nr, head + factors});
        if (nb.first_code == 1) m.n1_collectives.push_back({nb.nr, head + factors});
    }
    // Records come in collective order, while the tree lists its groups alphabetically.
    std::sort(m.letters.begin(), m.letters.end());
    // A failed read still adds a 0.0, because the position in the list plus one is the mode number
    // in the tree.
    DynaRecord dy{};
    for (int irec = 1; irec <= dbm_nrec(CHAP_DYNA); ++irec)
        m.frequencies.push_back(dbm_get(CHAP_DYNA, irec, &dy) > 0 ? dy.freq : 0.0);

    // Combinations need linear results and at least one case with an action; otherwise no session
    // is started.
    const std::vector<int> actions = m.linear ? graphic_action_list(cases) : std::vector<int>{};
    if (!actions.empty()) {
        const int session = LADEX_StartSession();
        LADEX_SetNorm(session, norm_name(sys.superposition));
        int n = LADEX_GetNumOfNachweise(session);
        // Limits the verifications to the count norm_value gives for the chosen superposition,
        // unless all are wanted. The std::min keeps the index within what the session offers.
        if (!all_verifications) n = std::min(n, norm_value(sys.superposition));
        for (int i = 0; i < n; ++i) {
            const char* name = LADEX_GetNachweis(session, i);
            // Each name is kept twice, for the tree and for the caption; the two lists run in
            // parallel and graphic_set_tree pairs them by index.
            m.verifications.push_back(tr_in(name ? name : ""));
            m.verification_titles.push_back(tr_out(name ? name : ""));
        }
        for (int pair : actions) {
            const char* group = LADEX_GetLastGruppe(session, pair % 100);
            m.actions.push_back(
                {pair / 100, tr_in(group ? group : ""), tr_out(group ? group : "")});
        }
        // No path leaves the block early, so the session opened above is closed in each case.
        LADEX_CloseSession(session);
    }
    return m;
}

// Builds one root per kind of calculation that has results. Headings get codes divisible by 10000,
// by which graphic_shows recognises that there is nothing to draw. Items whose caption text is
// translated separately also get an entry in titles under the same code.
GraphicSetTree graphic_set_tree(const GraphicModel& m) {
    GraphicSetTree t;
    auto title = [&](int code, std::string text) { t.titles.push_back({code, std::move(text)}); };
    auto groups = [&](GraphicItem& parent, int kind) {
        for (int c : m.letters) {
            // Takes the translator as an argument, so that tree text and title share one format.
            const auto text = [&](auto translate) {
                return format_c("%s %c %s", translate("Gruppe").c_str(), 'A' + clamp_letter(c),
                                translate("alternativ").c_str());
            };
            // Letter B (1) with kind 22000 gives 122000; letter A gives plain 22000.
            const int code = c * 100000 + kind;
            add(parent.children, code, text(tr_in));
            title(code, text(tr_out));
        }
    };
    auto collectives = [&](GraphicItem& parent, const std::vector<GraphicModel::Case>& list,
                           int kind) {
        for (const GraphicModel::Case& c : list) add(parent.children, c.nr * 100000 + kind, c.text);
    };

    if (m.linear) {
        GraphicItem& root = add(t.roots, 110000, tr_in("LB Lineare Berechnung"));
        if (!m.actions.empty()) {
            GraphicItem& combis = add(root.children, 210000, tr_in("Überlagerungen"));
            for (size_t i = 0; i < m.verifications.size(); ++i) {
                // Verifications count from 1, so the first has code 151000.
                const int code = static_cast<int>(i + 1) * 100000 + 51000;
                add(combis.children, code, m.verifications[i]);
                // Falls back to the tree text when the title list is shorter.
                title(code, i < m.verification_titles.size() ? m.verification_titles[i]
                                                             : m.verifications[i]);
            }
            GraphicItem& acts = add(root.children, 30000, tr_in("Einwirkungen (char.)"));
            for (const GraphicModel::Action& a : m.actions) {
                const int code = a.action * 100000 + 41000;
                add(acts.children, code, format_c("E%i = %s", a.action, a.group.c_str()));
                title(code, format_c("E%i = %s", a.action, a.group_title.c_str()));
            }
        }
        GraphicItem& cases = add(root.children, 310000, tr_in("Lastfälle (char.)"));
        for (const GraphicModel::Case& c : m.load_cases)
            add(cases.children, c.nr * 100000 + 11000, format_c("L%i = %s", c.nr, c.text.c_str()));
    }
    if (m.nonlinear) {
        GraphicItem& root = add(t.roots, 120000, tr_in("NB Nichtlineare Berechnung"));
        // The reference from add is used up within this statement, so the next line may let
        // root.children grow.
        groups(add(root.children, 220000, tr_in("Überlagerungen")), 22000);
        collectives(add(root.children, 320000, tr_in("Kollektive")), m.nb_collectives, 12000);
    }
    if (m.first_order) {
        GraphicItem& root = add(t.roots, 140000, tr_in("N1 Lineare Berechnung aus NB"));
        groups(add(root.children, 240000, tr_in("Überlagerungen")), 24000);
        collectives(add(root.children, 340000, tr_in("Kollektive")), m.n1_collectives, 14000);
    }
    if (m.dynamic) {
        GraphicItem& root = add(t.roots, 130000, tr_in("DB Dynamische Berechnung"));
        GraphicItem& quake = add(root.children, 230000, tr_in("Erdbeben"));
        add(quake.children, 43000, tr_in("extremal"));
        struct Quake {
            int code;
            const char* text;
            int bit;
        };
        for (const Quake& q : {Quake{23000, "K0 = Nachweiskollektiv", 0},
                               Quake{133000, "R1 = Response horizontal", 1},
                               Quake{233000, "R2 = Response orthogonal", 2},
                               Quake{333000, "R3 = Response vertikal", 4}}) {
            // Bit 0 marks the entry that needs no earthquake direction; the responses appear only
            // for directions set in quake_dirs.
            if (q.bit && !(m.quake_dirs & q.bit)) continue;
            add(quake.children, q.code, tr_in(q.text));
            title(q.code, tr_out(q.text));
        }
        GraphicItem& modes = add(root.children, 330000, tr_in("Eigenfrequenzen"));
        for (size_t i = 0; i < m.frequencies.size(); ++i) {
            // Mode numbers start at 1: the first frequency becomes F1 with code 113000.
            const int mode = static_cast<int>(i + 1);
            add(modes.children, mode * 100000 + 13000,
                format_c("F%i = %.4fHz", mode, m.frequencies[i]));
        }
    }
    // The tree is never empty; code 0 makes graphic_quantity_tree leave its tree alone and
    // graphic_shows return false.
    if (t.roots.empty()) add(t.roots, 0, tr_in("Es liegen noch keine Ergebnisse vor"));
    return t;
}

// Searches depth first, an item before its children. The pointer leads into the given tree and is
// invalid once that tree is rebuilt.
const GraphicItem* graphic_find(const std::vector<GraphicItem>& items, int code) {
    for (const GraphicItem& item : items) {
        if (item.code == code) return &item;
        if (const GraphicItem* found = graphic_find(item.children, code)) return found;
    }
    return nullptr;
}

// Null means that the set has no title of its own; graphic_texts then uses the shown set text.
const std::string* graphic_title(const std::vector<GraphicTitle>& titles, int code) {
    for (const GraphicTitle& t : titles)
        if (t.code == code) return &t.title;
    return nullptr;
}

// Condenses what the quantity tree depends on into three bits, so that switching between similar
// sets need not rebuild it. Bit 1 brings quantity 309, bit 2 the checks and bit 4 group 330. Set
// 312000 has d = 12 and, with a material and theory 0 or more, gives 7.
int graphic_signature(int set, int materials, int theory) {
    const int d = (set / 1000) % 100;
    int s = 0;
    if (d == 11 || d == 12 || d == 13 || d == 14 || d == 23) s |= 1;
    if (d != 41 && d != 13 && d != 33 && materials != 0) s |= 2;
    if (theory >= 0 && (d == 12 || d == 22)) s |= 4;
    return s;
}

std::vector<GraphicItem> graphic_quantity_items(int signature, const GraphicModel& m) {
    std::vector<GraphicItem> tree;
    auto item = [](std::vector<GraphicItem>& list, int key) -> GraphicItem& {
        return add(list, key, output_chapter_title(key));
    };
    // A group: its extra keys first, then the components the system has.
    auto group = [&](int key, std::initializer_list<int> extra) {
        GraphicItem& g = item(tree, key);
        for (int k : extra) item(g.children, k);
        for (int k = 1; k <= 6; ++k)
            if (m.dof_active[k - 1]) item(g.children, key + k);
    };
    if (signature & 1) item(tree, 309);
    if (signature & 2) {
        GraphicItem& checks = item(tree, 340);
        if (m.materials & 2) {
            item(checks.children, 341);
            item(checks.children, 343);
        }
        if (m.materials & 4) item(checks.children, 342);
        if (m.materials & 8) {
            item(checks.children, 361);
            // Both references lead into nested vectors; the shear children are added before
            // checks.children grows again below.
            GraphicItem& shear = item(checks.children, 362);
            for (int k : {363, 364, 365}) item(shear.children, k);
        }
        if (m.materials & 16) {
            item(checks.children, 344);
            item(checks.children, 345);
        }
    }
    if (m.coordinate_systems) group(120, {127, 128});
    group(130, {137, 138});
    if (m.couplings) {
        // Group 220 needs both couplings and coordinate systems, group 230 couplings alone.
        if (m.coordinate_systems) group(220, {227, 228});
        group(230, {237, 238});
    }
    group(320, {});
    if (signature & 4) group(330, {});
    group(300, {});
    group(310, {});
    return tree;
}

// Rebuilds the tree only if the signature changes and returns the quantity to select. An argument
// of 0 compares with the stored signature, another value is compared in its place.
int graphic_quantity_tree(std::vector<GraphicItem>& tree, int& stored_signature,
                          const GraphicModel& m, int signature_arg, int set, int quantity) {
    if (set == 0) return quantity;
    const int signature = graphic_signature(set, m.materials, m.theory);
    if ((signature_arg == 0 ? stored_signature : signature_arg) == signature) return quantity;
    // Stored together with the new tree, since the next call judges by it whether the tree still
    // fits.
    stored_signature = signature;
    tree = graphic_quantity_items(signature, m);
    // Keeps the user's choice if the new tree still has it, else takes the first entry.
    if (graphic_find(tree, quantity)) return quantity;
    return tree.empty() ? quantity : tree.front().code;
}

const char* graphic_unit(int q) {
    const int group = q / 10, k = q % 10;
    // The single keys are tested before the groups, because 309 would otherwise fall into group 30
    // and get no unit.
    if (q >= 361 && q <= 365) return "[cm²]";
    if (q >= 341 && q <= 345) return "(S/R)";
    if (q == 309) return "[mm]";
    switch (group) {
        case 12:
        case 13:
        case 22:
        case 23:
            // In these groups 7 goes with the forces and 8 with the moments: 137 is in kN, 138 in
            // kNm. Other last digits, such as the 0 of a heading, have no unit.
            if (k == 7 || (k >= 1 && k <= 3)) return "[kN]";
            if (k == 8 || (k >= 4 && k <= 6)) return "[kNm]";
            return "";
        case 32:
        case 33:
            return k >= 1 && k <= 3 ? "[kN]" : k >= 4 && k <= 6 ? "[kNm]" : "";
        case 30:
        case 31:
            return k >= 1 && k <= 3 ? "[mm]" : k >= 4 && k <= 6 ? "[rad/1000]" : "";
        default:
            return "";
    }
}

bool graphic_shows(int set, int quantity) {
    // Headings end in 0000 for sets and in 0 for quantities; both choices must be real entries.
    return set % 10000 != 0 && quantity % 10 != 0;
}

int graphic_decimals(double e, int list_decimals) {
    const double a = std::fabs(e);
    // Nearly zero values, and NaN through the negated test, get one decimal before log10 is taken.
    if (!(a >= 0.000005)) return 1;
    // Small values get more decimals. With list_decimals 3, 12.3 gets 2 and 0.05 gets 4, while
    // 1234.5 would get 0 and is raised to 1.
    const int d = 3 - static_cast<int>(std::trunc(std::log10(a)));
    return std::clamp(d, 1, std::max(1, list_decimals + 1));
}

std::string graphic_value_text(double e, int list_decimals) {
    return format_c("%.*f ", graphic_decimals(e, list_decimals), e);
}

// The hundreds digit of the quantity tells the kind of object: 1 a node, 2 a coupling with its
// node, 3 a member with the place x. The second text is the tip that explains the first.
GraphicObjectText graphic_object_text(int quantity, int object, double x, int coupling_node) {
    switch (quantity / 100) {
        case 1:
            return {format_c("%s %i ", tr_in("K").c_str(), object), tr_in("Knoten")};
        case 2:
            return {format_c("%i (%s %i) ", object, tr_in("K").c_str(), coupling_node),
                    tr_in("Kopplung (Knoten)")};
        case 3:
            return {format_c("%s %i (%.2f) ", tr_in("S").c_str(), object, x),
                    tr_in("Stab (Stelle)")};
        default:
            return {};
    }
}

std::string graphic_case_text(int set, int case_nr, int letter) {
    // The number above 100000 is irrelevant here, only the kind counts. Kinds without a governing
    // case to name yield an empty text.
    switch (set % 100000) {
        case 11000:
            return format_c("%s%i ", tr_in("aus L").c_str(), case_nr);
        case 12000:
        case 14000:
        case 22000:
        case 24000:
            return format_c("%s %c%i ", tr_in("aus").c_str(), 'A' + clamp_letter(letter), case_nr);
        case 51000:
            return format_c("%s%i ", tr_in("aus Komb.").c_str(), case_nr);
        default:
            return "";
    }
}

const char* graphic_source_name(int set) {
    static const char* const names[] = {"", "LB", "NB", "DB", "N1"};
    // The thousands digit is the calculation: 11000, 41000 and 51000 all give LB, 22000 gives NB.
    const int s = (set / 1000) % 10;
    return s >= 1 && s <= 4 ? names[s] : "";
}

int graphic_set_length(int set, std::string_view text) {
    int chars = 0;
    // Counts characters by leaving out UTF-8 continuation bytes.
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    // A collective is shortened to its name: in "A12 = 1.35*L1" the sign is at 4 with a blank
    // before it, so 3 characters remain. The byte position serves as a character count because the
    // head before the sign is ASCII.
    if (set % 100000 == 12000 || set % 100000 == 14000) {
        const size_t eq = text.find('=');
        if (eq != std::string_view::npos) {
            const size_t end = eq > 0 && text[eq - 1] == ' ' ? eq - 1 : eq;
            return static_cast<int>(end);
        }
    }
    return std::min(chars, 40);
}

// Wraps the store access in two functions, so that graphic_texts itself works without the store.
GraphicLookup graphic_store_lookup() {
    GraphicLookup l;
    l.coupling_node = [](int coupling) {
        KoppRecord k{};
        return coupling > 0 && dbm_get(CHAP_KOPP, coupling, &k) > 0 ? k.node_a : 0;
    };
    l.letter = [](int collective) {
        StnbRecord s{};
        // The collective number is not the record number, so the records are searched for it.
        // Without a match the letter is 0, which shows as A.
        for (int irec = 1; irec <= dbm_mrec(CHAP_STNB); ++irec)
            if (dbm_get(CHAP_STNB, irec, &s) > 0 && s.nr == collective) return s.letter;
        return 0;
    };
    return l;
}

void graphic_reset_check() {
    TEQEXT_CheckValue(-1, 0.0, nullptr);
}

// Fills the ten labels in pairs, index 0 of the extremes for the maximum and 1 for the minimum.
// With nothing to show, the labels are blanks, and shown is not set.
GraphicTexts graphic_texts(int set, std::string_view set_text, int q, const GraphicExtremes& e,
                           int list_decimals, const std::vector<GraphicTitle>& titles,
                           const GraphicLookup& lookup) {
    GraphicTexts t;
    for (std::string& s : t.text) s = " ";
    if (!graphic_shows(set, q)) return t;
    t.shown = true;
    const std::string unit = graphic_unit(q);
    // For the reinforcement quantities a negative second value is an error number, not a minimum:
    // -3 is shown as "[3]" after the word for error.
    t.error = q >= 361 && q <= 365 && e.value[1] < 0;

    const std::string first = graphic_value_text(e.value[0], list_decimals);
    const std::string second = t.error
                                   ? format_c("%s [%.0f] ", tr_in("Fehler").c_str(), -e.value[1])
                                   : graphic_value_text(e.value[1], list_decimals);
    GraphicObjectText objects[2];
    std::string cases[2];
    for (int i = 0; i < 2; ++i) {
        // Asks for the node only for coupling quantities; a lookup function that is not set counts
        // as 0.
        const int node =
            q / 100 == 2 && lookup.coupling_node ? lookup.coupling_node(e.object[i]) : 0;
        objects[i] = graphic_object_text(q, e.object[i], e.x[i], node);
        const int letter = lookup.letter ? lookup.letter(e.case_nr[i]) : 0;
        cases[i] = graphic_case_text(set, e.case_nr[i], letter);
    }
    // Measured once on the set text and used for the label and the caption alike.
    const int length = graphic_set_length(set, set_text);
    const std::string shown_set = utf8_prefix(set_text, length);
    t.text[0] = format_c(" %s: %s", tr_in(graphic_source_name(set)).c_str(), shown_set.c_str());
    t.text[1] = format_c(" %s %s", utf8_prefix(output_chapter_title(q), 32).c_str(), unit.c_str());
    t.text[2] = "max. ";
    t.text[3] = t.error ? " " : "min. ";
    t.text[4] = first;
    t.text[5] = second;
    t.text[6] = objects[0].text;
    t.text[7] = objects[1].text;
    t.text[8] = cases[0];
    t.text[9] = cases[1];
    t.tip[0] = objects[0].tip;
    t.tip[1] = objects[1].tip;
    const std::string* title = graphic_title(titles, set);
    const std::string caption_set = title ? utf8_prefix(*title, length) : shown_set;
    // The caption names the second value before the first, so it reads from minimum to maximum,
    // and takes its quantity title under the negated key.
    t.caption = format_c("%s: %s, %s %s: %s/ %s", tr_out(graphic_source_name(set)).c_str(),
                         caption_set.c_str(), utf8_prefix(output_chapter_title(-q), 32).c_str(),
                         unit.c_str(), second.c_str(), first.c_str());
    return t;
}

GraphicEnables graphic_enables(int q) {
    // At most one of the two flags is set: 309 sets the first, other quantities from 300 up the
    // second, and those below 300 neither.
    return {q == 309, q >= 300 && q != 309};
}

void graphic_store_division(double step) {
    // Changes a single field within list_record_update, so the other output settings are not
    // overwritten from a copy held by the page.
    list_record_update([step](ListRecord& list) { list.stress_step_member = step; });
}

int graphic_phase_next(int phase, int speed, int set) {
    // Mode shapes advance twice as far per step over a cycle twice as long, so both kinds need the
    // same number of steps: at speed 10, 800 / 20 and 400 / 10 are both 40.
    if (set % 100000 == 13000) return (phase + 2 * speed) % 800;
    return (phase + speed) % 400;
}

double graphic_detail_metres(int permille, double length) {
    return permille * length / 1000;
}

int graphic_detail_permille(double metres, double length) {
    // Guards the division below; -1 lies outside the valid range of 0 to 1000 and so marks a
    // member without length.
    if (!(length > 0)) return -1;
    metres = std::clamp(metres, 0.0, length);
    // The fraction is cut, not rounded: 1 m of 3 m gives 333. A place beyond the end was clamped
    // and gives 1000.
    return static_cast<int>(metres / length * 1000);
}

void graphic_member_view(const double a[3], const double b[3], double plan_angle, double rotation,
                         double centre[3], double matrix[16]) {
    // The view is centred on the middle of the member: ends at (0, 0, 0) and (4, 0, 2) give (2, 0,
    // 1).
    for (int i = 0; i < 3; ++i) centre[i] = (a[i] + b[i]) / 2;
    mat_view(-1, 0, matrix);
    mat_view(0, M_PI / 2, matrix);
    mat_view(1, plan_angle, matrix);
    mat_view(0, -rotation, matrix);
}

}  // namespace rumo
