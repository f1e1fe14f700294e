// The action, collective and combination chapters through the document builder: formula texts,
// duration cells, the columns by design code, the combinations of a verification with their
// factors from EN 1990, and the earthquake directions.
#include "output/combination_chapters.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/combinations.h"
#include "output/output_codes.h"
#include "output/result_document.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "tests/output/document_items.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {
namespace {

// Selects which of the three text functions a row of the table below calls; the switch in the test
// has one branch for each value.
enum class FormulaKind { collective, list, actions };

// One formula and its expected text. The terms are sparse pairs of index and factor, where the
// index is a load case number for the collective and list kinds and an action number for the
// actions kind.
struct FormulaRow {
    const char* name;
    FormulaKind kind;
    // The list kind ignores this value, so its row passes 0.
    double own;  // collective: own factor; actions: the last action
    std::vector<std::pair<int, double>> terms;
    const char* text;
};

// GoogleTest finds this overload through the row's namespace and prints the row's name in its
// messages instead of a dump of the struct's bytes.
void PrintTo(const FormulaRow& row, std::ostream* os) {
    *os << row.name;
}

class CombinationFormulas : public ::testing::TestWithParam<FormulaRow> {};

TEST_P(CombinationFormulas, ReadAsWritten) {
    const FormulaRow& r = GetParam();
    // The extra element lets load case numbers serve directly as indices, since they start at 1.
    // The braces set every factor to zero, and a zero factor leaves no term in the text, so a row
    // names just the factors it sets.
    std::array<double, MAX_LOAD_CASES + 1> f{};
    for (const auto& [i, v] : r.terms) f[static_cast<size_t>(i)] = v;
    std::string text;
    switch (r.kind) {
        case FormulaKind::collective:
            text = rtf_collective_formula(r.own, f);
            break;
        case FormulaKind::list:
            text = rtf_factor_list(f);
            break;
        case FormulaKind::actions:
            // Here own carries the number of the last action. With own = 2 the factor 0.9 of
            // action 3 is set in the array but must not appear in the text.
            text = rtf_action_formula(f, static_cast<int>(r.own));
            break;
    }
    EXPECT_EQ(text, r.text);
}

// The rows fix the limit for a term by its magnitude: 0.005 and -0.009 vanish, while 0.01 is
// printed as +0.01. They also fix the signs: a positive first term has no plus, a negative one
// keeps its minus, and later terms always show theirs. GoogleTest builds the test names from the
// first field, so these names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Texts, CombinationFormulas,
    ::testing::Values(
        FormulaRow{"Collective",
                   FormulaKind::collective,
                   1.35,
                   {{1, 1.0}, {4, -0.5}},
                   "\\ql 1.35 * [ 1.00*(1) -0.50*(4) ]"},
        FormulaRow{"FactorsBelowACentAreLeftOut",
                   FormulaKind::collective,
                   1.0,
                   {{2, 0.005}, {3, -0.009}, {500, 2.0}},
                   "\\ql 1.00 * [ 2.00*(500) ]"},
        FormulaRow{"CollectiveWithoutLoadCasesHasNoText", FormulaKind::collective, 1.0, {}, ""},
        FormulaRow{"ListStartsWithItsSign",
                   FormulaKind::list,
                   0,
                   {{2, -1.5}, {3, 0.01}},
                   "\\ql -1.50*(2) +0.01*(3)"},
        FormulaRow{"ActionsUpToTheLastDefined",
                   FormulaKind::actions,
                   2,
                   {{1, 1.35}, {2, 1.5}, {3, 0.9}},
                   "\\ql 1.35*[1] +1.50*[2]"}),
    [](const ::testing::TestParamInfo<FormulaRow>& p) { return std::string(p.param.name); });

// Classes 0 to 5 have a text. The values 6 and -1, one past either end of that range, give a
// single space rather than an empty string, so the table row keeps its cell.
TEST(CombinationDurations, EveryClassHasItsTextAndAnyOtherABlankCell) {
    const std::vector<std::string> texts = {
        "\\qc ständig",   "\\qc lang",      "\\qc mittel", "\\qc kurz",
        "\\qc sehr kurz", "\\qc kurz/s.k.", " ",           " "};
    // Paired with texts by position. The loop runs to the size of texts, so a class added here
    // needs its text at the same place there.
    const int classes[] = {0, 1, 2, 3, 4, 5, 6, -1};
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(rtf_duration_text(classes[i]), texts[i]) << "class " << classes[i];
}

// The part of a load case that the action tables depend on, in the order the braces in the tests
// use. In the expected tables action -1 appears as Vorverformung and 0 as Ausschluss; kled is the
// duration class.
struct LoadCase {
    int nr, action, group, category, kled;
};

// Each test fills the store through header(), load_cases() and collective(), then has document()
// write a real RTF file and compares the lines read back from it. The store and the table of
// writers are global, so they are set up and cleared around every test.
class CombinationChapters : public ::testing::Test {
  protected:
    // The configuration directory lies inside the test's own temporary directory. The chapters are
    // registered anew for each test because TearDown empties the table of writers.
    void SetUp() override {
        host_set_config_dir(dir.path() / "config");
        model_init(SYS_PLANE_FRAME);
        rtf_register_combination_chapters();
    }
    // Runs even when an ASSERT has ended the test early, so a half-finished document, the
    // combinations and the chapters do not reach the next test.
    void TearDown() override {
        rtf_discard_document();
        rtf_writers() = RtfWriters{};
        combi_close();
        dbm_free_chapters();
    }

    // Reads record 1, changes four fields and writes it back, so the other settings made by
    // model_init stay. A second call would put the arguments left out back to their defaults. In
    // the tests code 0 gives the DIN 18800 tables and code 3 the Eurocode ones.
    static void header(int code, double gamma_g = 1.35, int directions = 0, int kled_dyn = 0) {
        SystemRecord s;
        dbm_get(CHAP_RUMO, 1, &s);
        s.superposition = code;
        s.gamma_g = gamma_g;
        s.quake_dirs = directions;
        s.kled_dyn = kled_dyn;
        dbm_put(CHAP_RUMO, 1, &s);
    }
    // Each load case starts from a fresh record, so fields not named here have the record's
    // defaults. The case's number is also its record number.
    static void load_cases(const std::vector<LoadCase>& cases) {
        for (const LoadCase& c : cases) {
            StlbRecord lc;
            lc.nr = c.nr;
            lc.action = c.action;
            lc.load_group = c.group;
            lc.load_cat = c.category;
            lc.kled = c.kled;
            dbm_put(CHAP_STLB, c.nr, &lc);
        }
    }
    // Collective n with its letter, duration class and factors ([0] its own).
    static void collective(int n, int letter, int kled,
                           std::initializer_list<std::pair<int, double>> factors) {
        // Collective 0 is the check collective of the dynamic calculation; it gets factors and a
        // duration class but no record in CHAP_STNB.
        if (n > 0) {
            StnbRecord c;
            c.nr = n;
            c.letter = letter;
            dbm_put(CHAP_STNB, n, &c);
        }
        // The factors come first and the record is read afterwards, so writing it back with the
        // duration class keeps what they stored there. Records count from 1 and collectives from
        // 0, hence n + 1: collective 0 has record 1.
        for (const auto& [i, v] : factors) koll_set_factor(n, i, v);
        KollRecord k;
        dbm_get(CHAP_KOLL, n + 1, &k);
        k.kled = kled;
        dbm_put(CHAP_KOLL, n + 1, &k);
    }

    // Replaces the output list by the given codes, writes the document and returns its lines.
    // Clearing the chapter first keeps entries of an earlier list out. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    std::vector<std::string> document(const std::vector<int32_t>& codes) {
        dbm_clear(CHAP_DOKU);
        int r = 0;
        for (const DokuRecord& rec : output_list_pack(codes)) dbm_put(CHAP_DOKU, ++r, &rec);
        const auto path = dir.path() / "doc.rtf";
        EXPECT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
        EXPECT_EQ(rtf_write_document(), 1);
        // The file must be closed before it is read back, so that its whole content is on disk.
        EXPECT_EQ(RTFX_CloseDoc(0), 1);
        return read_document_items(path).lines;
    }

    TempDir dir;
};

// A design code, the load cases and the complete document expected from them; empty lines mean
// that not even the chapter's heading is written.
struct ActionsRow {
    const char* name;
    int code;
    std::vector<LoadCase> cases;
    std::vector<std::string> lines;
};

void PrintTo(const ActionsRow& row, std::ostream* os) {
    *os << row.name;
}

class CombinationActions : public CombinationChapters,
                           public ::testing::WithParamInterface<ActionsRow> {};

TEST_P(CombinationActions, ListTheActionsWithTheirLoadCases) {
    header(GetParam().code);
    load_cases(GetParam().cases);
    // Compares the whole document, so a surplus row or heading fails as well as a missing one.
    EXPECT_EQ(document({OUT_ACTIONS}), GetParam().lines);
}

// ψ of EN 1990 Table A1.1: snow at sites up to 1000 m 0.5, 0.2, 0; permanent actions 1.
INSTANTIATE_TEST_SUITE_P(
    Codes, CombinationActions,
    ::testing::Values(
        ActionsRow{"Din18800HasFiveColumns",
                   0,
                   {{3, -1, 0, 0, 0}, {7, -1, 0, 0, 0}, {1, 1, 0, 0, 0}},
                   {"#2 Einwirkungen nach DIN 18800",
                    "| \\qc Nr. | \\qc Dauer | \\qc Gruppe | {\\f2y}\\sub  0 | \\qc zugehörige "
                    "Lastfälle",
                    "| \\qc -1 |   | \\qc Vorverformung |   | \\qc 3, 7",
                    "| \\qc 1 | \\qc ständig | \\qc ständig | 1.00 | \\qc 1"}},
        ActionsRow{"EurocodeHasEightColumnsAndAnUnknownClassKeepsItsCell",
                   3,
                   {{3, -1, 0, 0, 0},
                    {7, -1, 0, 0, 0},
                    {2, 0, 0, 0, 0},
                    {1, 1, 0, 0, 0},
                    {4, 2, 1, 11, 9},
                    {5, 2, 1, 11, 9}},
                   {"#2 Einwirkungen nach EN 1991",
                    "| \\qc Nr. | \\qc Dauer | \\qc Gruppe | \\qc Kategorie | {\\f2y}\\sub  0 | "
                    "{\\f2y}\\sub  1 | {\\f2y}\\sub  2 | \\qc zugehörige Lastfälle",
                    "| \\qc -1 |   | \\qc Vorverformung |   |   |   |   | \\qc 3, 7",
                    "| \\qc 0 |   | \\qc Ausschluss |   |   |   |   | \\qc 2",
                    "| \\qc 1 | \\qc ständig | \\qc ständig | \\qc ständige Einwirkung | 1.00 | "
                    "1.00 | 1.00 | \\qc 1",
                    "| \\qc 2 |   | \\qc veränderlich additiv | \\qc Schnee, Orte bis NN+1000 m | "
                    "0.50 | 0.20 | 0.00 | "
                    "\\qc 4, 5"}},
        ActionsRow{"NoLoadCasesNoChapter", 3, {}, {}}),
    [](const ::testing::TestParamInfo<ActionsRow>& p) { return std::string(p.param.name); });

// Verification 1 of the Eurocode (EN 1990 6.10): γG 1.35, γQ 1.5, ψ0 0.5 for snow, 0.6 for wind.
// Snow lasts "sehr kurz" (4), wind "kurz/s.k." (5); a combination of both lasts "sehr kurz".
TEST_F(CombinationChapters, VerificationListsActionsAndTheirCombinations) {
    header(3);
    // Load cases 2 and 4 both belong to action 2, so four load cases give three rows of actions.
    // Categories 11 and 8 are the ones printed as snow and wind.
    load_cases({{1, 1, 0, 0, 0}, {2, 2, 1, 11, 4}, {3, 3, 1, 8, 5}, {4, 2, 1, 11, 4}});
    const std::vector<std::string> lines = document({151000});
    // Stops the test before the iterator arithmetic below could run past the end of a short
    // document.
    ASSERT_GE(lines.size(), 8u) << ::testing::PrintToString(lines);
    // The first seven lines are two headings, the row of column titles, three actions and the
    // heading of the combinations; the combinations themselves are compared separately.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
              (std::vector<std::string>{
                  "#2 LB GZT ständig/vorübergehend",
                  "#3 Einwirkungen nach EN 1991",
                  "| \\qc Nr. | \\qc Dauer | \\qc Gruppe | \\qc Kategorie | {\\f2y}\\sub  0 | "
                  "{\\f2y}\\sub  1 | {\\f2y}\\sub  2 | {\\f2g}\\sub  sup",
                  "| \\qc 1 | \\qc ständig | \\qc ständig | \\qc ständige Einwirkung | 1.00 | "
                  "1.00 | 1.00 | 1.35",
                  "| \\qc 2 | \\qc sehr kurz | \\qc veränderlich additiv | \\qc Schnee, Orte bis "
                  "NN+1000 m | 0.50 | "
                  "0.20 | 0.00 | 1.50",
                  "| \\qc 3 | \\qc kurz/s.k. | \\qc veränderlich additiv | \\qc Wind | 0.60 | "
                  "0.20 | 0.00 | 1.50",
                  "#3 Kombinationen der Einwirkungen",
              }));
    // G with snow leading and wind accompanying (ψ0·γQ = 0.9), alone, and the other way round
    // (0.5·1.5 = 0.75); then wind alone and G alone.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.end()),
              (std::vector<std::string>{
                  "| \\qc Nr. | \\qc Dauer | \\qc Faktor * [Einwirkung]",
                  "| \\qc 1 | \\qc sehr kurz | \\ql 1.35*[1] +1.50*[2] +0.90*[3]",
                  "| \\qc 2 | \\qc sehr kurz | \\ql 1.35*[1] +1.50*[2]",
                  "| \\qc 3 | \\qc sehr kurz | \\ql 1.35*[1] +0.75*[2] +1.50*[3]",
                  "| \\qc 4 | \\qc kurz/s.k. | \\ql 1.35*[1] +1.50*[3]",
                  "| \\qc 5 | \\qc ständig | \\ql 1.35*[1]",
              }));
}

// With the switch for favourable permanent actions: γG,inf 1.0; a variable action has none (0).
TEST_F(CombinationChapters, VerificationShowsGammaInfWhenSwitchedOn) {
    header(3);
    // header() has no parameter for this switch, so the record is read again after it and written
    // back with kled_lin set, which keeps the design code just stored.
    SystemRecord s;
    dbm_get(CHAP_RUMO, 1, &s);
    s.kled_lin = 1;
    dbm_put(CHAP_RUMO, 1, &s);
    load_cases({{1, 1, 0, 0, 0}, {2, 2, 1, 11, 4}});
    const std::vector<std::string> lines = document({151000});
    ASSERT_GE(lines.size(), 5u) << ::testing::PrintToString(lines);
    // Leaves out the two headings and compares the column titles, now with the inf column before
    // sup, and the rows of both actions.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 5),
              (std::vector<std::string>{
                  "| \\qc Nr. | \\qc Dauer | \\qc Gruppe | \\qc Kategorie | {\\f2y}\\sub  0 | "
                  "{\\f2y}\\sub  1 | {\\f2y}\\sub  2 | {\\f2g}\\sub  inf | {\\f2g}\\sub  sup",
                  "| \\qc 1 | \\qc ständig | \\qc ständig | \\qc ständige Einwirkung | 1.00 | "
                  "1.00 | 1.00 | 1.00 | 1.35",
                  "| \\qc 2 | \\qc sehr kurz | \\qc veränderlich additiv | \\qc Schnee, Orte bis "
                  "NN+1000 m | 0.50 | "
                  "0.20 | 0.00 | 0.00 | 1.50"}));
}

TEST_F(CombinationChapters, CollectivesWithoutAPositiveOwnFactorAreNotListed) {
    header(3);
    load_cases({{1, 1, 0, 0, 0}, {4, 1, 0, 0, 0}});
    // Index 0 is the collective's own factor, printed before the bracket; the others belong to
    // load cases 1 and 4.
    collective(1, STNB_LETTER_T, 1, {{0, 1.35}, {1, 1.0}, {4, -0.5}});
    collective(2, 0, 1, {{0, 0.0}, {1, 1.0}});
    collective(3, 0, 1, {{0, -1.0}, {1, 1.0}});
    // Letter 27 has no character and is printed as a question mark, and class 7 leaves the
    // duration blank. The collective keeps its number 4 although 2 and 3 are left out.
    collective(4, 27, 7, {{0, 1.0}, {4, 1.0}});
    EXPECT_EQ(document({OUT_COLLECTIVES}),
              (std::vector<std::string>{
                  "#2 Kollektive",
                  "| \\qc Koll. | \\qc Dauer | \\qc Faktor * (Lastfall)",
                  "| \\ql T 1 | \\qc lang | \\ql 1.35 * [ 1.00*(1) -0.50*(4) ]",
                  "| \\ql ? 4 |   | \\ql 1.00 * [ 1.00*(4) ]",
              }));
}

TEST_F(CombinationChapters, CheckCollectiveOfTheDynamicCalculation) {
    header(3);
    load_cases({{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}});
    // No own factor is given for collective 0, and its text is the plain list of terms without a
    // factor and bracket in front.
    collective(0, 0, 2, {{1, 1.0}, {2, 0.5}});
    EXPECT_EQ(document({OUT_DYN_COLLECTIVE}),
              (std::vector<std::string>{
                  "#2 Nachweiskollektiv (Dynamik)",
                  "| \\qc Nr. | \\qc Dauer | \\qc Faktor * (Lastfall)",
                  "| \\qc 0 | \\qc mittel | \\ql 1.00*(1) +0.50*(2)",
              }));
}

// The leading direction with 1.0, the others with 0.3 (EN 1998-1 4.3.3.5.2).
TEST_F(CombinationChapters, EarthquakeDirectionsCombineOneAndThreeTenths) {
    // The directions are a bit mask: 1 | 2 switches on the response spectra <1> and <2>. The last
    // argument is the duration class of the dynamic part.
    header(3, 1.35, 1 | 2, 4);
    load_cases({{1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}});
    // The collective has class 0, yet both rows read "sehr kurz", the text of class 4 from the
    // header. Its load case factors stand unchanged in both combinations, while the leading
    // direction changes from <1> to <2>.
    collective(0, 0, 0, {{1, 1.0}, {2, 0.5}});
    EXPECT_EQ(document({143000}),
              (std::vector<std::string>{
                  "#2 DB Überlagerung Erdbeben",
                  "#3 Kombinationen",
                  "| \\qc Nr. | \\qc Dauer | \\qc Faktor * (Lastfall) + Faktor * <Antwortspektrum>",
                  "| \\qc 1 | \\qc sehr kurz | \\ql 1.00*(1) +0.50*(2) +1.0*<1> +0.3*<2>",
                  "| \\qc 2 | \\qc sehr kurz | \\ql 1.00*(1) +0.50*(2) +0.3*<1> +1.0*<2>",
              }));
}

// The output code of a set and the lines expected after the chapter's heading.
struct SetRow {
    const char* name;
    int code;
    std::vector<std::string> lines;
};

void PrintTo(const SetRow& row, std::ostream* os) {
    *os << row.name;
}

class CombinationSets : public CombinationChapters, public ::testing::WithParamInterface<SetRow> {};

// Collectives 1..3: output flags 1, 0, 1; letters A, A, B; nonlinear results for 1 and 2,
// first-order results for 1 and 3.
TEST_P(CombinationSets, NameTheCollectivesTheSetCovers) {
    const struct {
        int output, letter, nl, first;
    } rows[] = {{1, 0, 1, 1}, {0, 0, 1, 0}, {1, 1, 0, 1}};
    // Raised before use, so the collectives are numbered from 1 like their records.
    int n = 0;
    for (const auto& r : rows) {
        StnbRecord c;
        c.nr = ++n;
        c.output = r.output;
        c.letter = r.letter;
        c.nl_code = r.nl;
        c.first_code = r.first;
        dbm_put(CHAP_STNB, n, &c);
    }
    const std::vector<std::string> lines = document({GetParam().code});
    // The first line is the heading and is skipped; all the others must match.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), GetParam().lines);
}

// The single sets need the output flag and a result of their kind: collective 2 has a nonlinear
// result but no flag, and 3 has the flag but no nonlinear result, which leaves 1. The group sets
// go by letter and result and ignore the flag, so group A lists 1 and 2. Group B has just
// collective 3, without a nonlinear result, and its cell stays blank.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CombinationSets,
    ::testing::Values(
        SetRow{
            "SingleNonlinear",
            12000,
            {"| \\ql Ausgabe und Auswertung erfolgen für die nichtlinear berechneten Kollektive ",
             "| \\ql 1,"}},
        SetRow{"SingleFirstOrder",
               14000,
               {"| \\ql Ausgabe und Auswertung erfolgen für die linear berechneten Kollektive ",
                "| \\ql 1, 3,"}},
        SetRow{"GroupA",
               22000,
               {"| \\ql Ausgabe und Auswertung erfolgen für alle nichtlinear berechneten "
                "Kollektive der Gruppe A",
                "| \\ql 1, 2,"}},
        SetRow{"GroupBWithoutResultsKeepsItsCell",
               122000,
               {"| \\ql Ausgabe und Auswertung erfolgen für alle nichtlinear berechneten "
                "Kollektive der Gruppe B",
                "|  "}}),
    [](const ::testing::TestParamInfo<SetRow>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rumo::test
