// The nonlinear page's logic on the program's store: the status line of each result code, the
// free collective number, the factor lines across selected collectives, insert and delete, which
// controls take input, and the collective generation through our load-combination rules.
#include "output/nonlinear_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/combinations.h"
#include "output/calc_control.h"
#include "store/chapters.h"
#include "store/model_file.h"
#include "store/model_load.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Exercises the nonlinear page's functions against a model in the shared record store and compares
// the returned texts, numbers and stored records. The fixture initialises a plane frame before
// each of its tests and releases the chapters afterwards; in between, a test writes collectives,
// load cases and result records straight into the store, and the page functions find them there by
// number. Factors are kept apart from the collective records: index 0 is a collective's own
// factor, the indices from 1 up are its load cases. Most checks are tables of rows run through one
// parameterised test, while headings, enabling and letter proposals need no store and skip the
// fixture.
class NbStore : public ::testing::Test {
  protected:
    void SetUp() override { model_init(SYS_PLANE_FRAME); }
    void TearDown() override {
        combi_close();
        dbm_free_chapters();
    }
    // Writes only the STNB record and no factors, so a collective made this way reads 0.0 for each
    // factor until a test sets one.
    static void collective(int n, int letter = 0) {
        StnbRecord nb;
        nb.nr = n;
        nb.letter = letter;
        dbm_put(CHAP_STNB, n, &nb);
    }
    static void load_case(int nr, int action, int group = 0, const char* name = "") {
        StlbRecord lc;
        lc.nr = nr;
        lc.action = action;
        lc.load_group = group;
        // The copy stops one byte short of the field, and strncpy adds no terminator to a name
        // that long, so the last byte keeps whatever value a new record starts with.
        std::strncpy(lc.name, name, sizeof lc.name - 1);
        dbm_put(CHAP_STLB, nr, &lc);
    }
};

// --- status lines -------------------------------------------------------------------------------

struct StatusRow {
    const char* name;
    // Stored as factor 0 of collective 1 and printed with three decimals in front of the x. At
    // 0.005 the column stays empty, and the line starts with the tab before the letter.
    double own;
    // The place packs two things into one number. Its tens give the iteration count, member, node
    // or coupling, and for some codes the last digit picks the direction: 52 reads as node 5 with
    // w.y, 75 as node 7 with Ø.y, 36 as coupling 3 with Ø.z.
    int code, place;
    // The value is the measure that belongs to the code, such as the delta in percent or the N/Nk
    // ratio. A negative reached factor means there is none, and the line then has no f= part.
    double value, reached;
    // The letter counts from zero, so 0 prints as A and 19 as T, followed by the collective's
    // number.
    int letter, show;
    // Either this or a nonzero show is enough for the outcome to appear. The row "converged" has
    // show 0 but a result record; "before_any_run" has neither and ends after A1.
    bool results;  // EVNB holds a record
    const char* line;
    // Expected return value, which follows the code and not the text: "before_any_run" shows no
    // outcome, yet returns 1 because its code is 1.
    int converged;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in its
// messages; without it a failing row would appear as a dump of its bytes.
void PrintTo(const StatusRow& row, std::ostream* os) {
    *os << row.name;
}

class StatusLine : public NbStore, public ::testing::WithParamInterface<StatusRow> {};

TEST_P(StatusLine, ReadsAsTheCodeSays) {
    const StatusRow& row = GetParam();
    koll_set_factor(1, 0, row.own);
    if (row.results) {
        ResultRecord r;
        dbm_put(CHAP_EVNB, 1, &r);
    }
    StnbRecord nb;
    nb.nr = 1;
    nb.nl_code = row.code;
    nb.nl_pos = row.place;
    nb.nl_value = row.value;
    nb.factor_reached = row.reached;
    nb.letter = row.letter;
    std::string line;
    EXPECT_EQ(calc_nb_status_line(row.show, nb, line), row.converged);
    EXPECT_EQ(line, row.line);
}

// The row names become test name suffixes, so they must be unique and made of letters, digits and
// underscores. The delta is capped in the text: 0.05 prints as delta=0.05%, while 15.3 prints as
// delta>9.00%. A reached factor is left out for code 0 but kept for a code the page does not know,
// as the rows with 0 and 9 show.
INSTANTIATE_TEST_SUITE_P(
    Codes, StatusLine,
    ::testing::Values(
        StatusRow{"before_any_run", 1.0, 1, 20, 0.05, -1, 0, 0, false, " 1.000 x\tA1", 1},
        StatusRow{"own_factor_below_a_hundredth", 0.005, 0, 0, 0, -1, 19, 1, true, "\tT1", 0},
        StatusRow{"converged", 1.35, 1, 20, 0.05, -1, 0, 0, true,
                  " 1.350 x\tA1\tok\tdelta=0.05%\t Iterationen 2", 1},
        StatusRow{"delta_shown_at_most_9", 1.0, 2, 30, 15.3, -1, 0, 1, false,
                  " 1.000 x\tA1\t=>\tdelta>9.00%\t Stab 3", 0},
        StatusRow{"singular_node", 1.0, 3, 52, 0, -1, 0, 1, false,
                  " 1.000 x\tA1\t=>\tinstabil: w.y=oo\t Knoten 5", 0},
        StatusRow{"normal_force_ratio", 1.0, 4, 10, 1.25, -1, 0, 1, false,
                  " 1.000 x\tA1\t=>\tN/Nk>1.250\t Stab 1", 0},
        StatusRow{"epsilon", 1.0, 5, 70, 0, -1, 0, 1, false,
                  " 1.000 x\tA1\t=>\teps**2>(10pi)**2\t Stab 7", 0},
        StatusRow{"node_deformation", 1.0, 6, 75, 0.5, -1, 0, 1, false,
                  " 1.000 x\tA1\t=>\tØ.y>0.500\t Knoten 7", 0},
        StatusRow{"coupling_deformation", 1.0, 7, 36, 0.5, -1, 0, 1, false,
                  " 1.000 x\tA1\t=>\tØ.z>0.500\t Kopplung 3", 0},
        StatusRow{"rotation_behind_hinge", 1.0, 8, 44, 0, -1, 0, 1, false,
                  " 1.000 x\tA1\t=>\tinstabil: Ø.x>45°\t Stab 4", 0},
        StatusRow{"factor_reached", 1.0, 1, 30, 0.01, 2.5, 0, 1, false,
                  " 1.000 x\tA1\tok\tdelta=0.01%\t Iterationen 3\tf=2.500", 1},
        StatusRow{"not_calculated_shows_no_factor", 1.0, 0, 0, 0, 2.5, 0, 1, false, " 1.000 x\tA1",
                  0},
        StatusRow{"unknown_code_keeps_the_factor", 1.0, 9, 0, 0, 1.0, 0, 1, false,
                  " 1.000 x\tA1\tf=1.000", 0}),
    [](const auto& row) { return std::string(row.param.name); });

// --- free numbers -------------------------------------------------------------------------------

struct FreeRow {
    const char* name;
    std::vector<int> existing;
    // A start of zero or more asks for the first unused number from there on, wrapping past the
    // highest to 1. A negative n asks something else: the zero-based list position of collective
    // -n. With 1, 3, 7 and 9 stored, -7 gives 2.
    int n, expected;
};

void PrintTo(const FreeRow& row, std::ostream* os) {
    *os << row.name;
}

class FreeNumber : public NbStore, public ::testing::WithParamInterface<FreeRow> {};

TEST_P(FreeNumber, FirstGapFromTheStart) {
    for (int c : GetParam().existing) collective(c);
    EXPECT_EQ(calc_nb_free_number(GetParam().n), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, FreeNumber,
                         ::testing::Values(FreeRow{"empty_from_zero", {}, 0, 1},
                                           FreeRow{"after_one", {1}, 1, 2},
                                           FreeRow{"over_a_run", {3, 4, 5}, 3, 6},
                                           FreeRow{"wraps_to_the_start", {998, 999, 1000}, 998, 1},
                                           FreeRow{"position_of_seven", {1, 3, 7, 9}, -7, 2},
                                           FreeRow{"position_of_the_first", {1, 3}, -1, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(NbStore, AllNumbersTakenLeaveNone) {
    for (int c = 1; c <= MAX_COLLECTIVES; ++c) collective(c);
    // Zero can stand for "none free" because collective numbers start at 1; even a search from 0
    // in an empty store answers 1.
    EXPECT_EQ(calc_nb_free_number(1), 0);
    EXPECT_EQ(calc_nb_insert(1, 0, 1.0), 0);
}

TEST_F(NbStore, InsertTakesTheFreeNumberAndProposesTheNext) {
    collective(1);
    const int n = calc_nb_free_number(1);
    ASSERT_EQ(n, 2);
    // The insert returns the number it used, or 0 when that number is taken, as the last check of
    // this test shows.
    ASSERT_EQ(calc_nb_insert(n, 7, 1.5), 2);
    StnbRecord nb;
    ASSERT_EQ(dbm_get(CHAP_STNB, 2, &nb), 2);
    EXPECT_EQ(nb.nr, 2);
    EXPECT_STREQ(nb.name, "NB:");
    EXPECT_EQ(nb.letter, 7);
    EXPECT_EQ(koll_get_factor(2, 0, nullptr), 1.5);
    // Its entry is the second of the list; the next proposal is 3.
    EXPECT_EQ(calc_nb_free_number(-2), 1);
    EXPECT_EQ(calc_nb_free_number(2), 3);
    EXPECT_EQ(calc_nb_insert(2, 0, 1.0), 0);  // taken
}

// How many collectives the status text counts as calculated: two of three converged in a run,
// then the results deleted (through the menu's command), saved and read back, or lost without
// the collectives' records being told, as a position saved by an older version holds them.
struct CountRow {
    const char* name;
    bool delete_results;
    bool save_and_read;
    // Empties both result chapters and resets the header's status but leaves the codes in the
    // collectives, so two of them still claim convergence when the file is written.
    bool drop_results_only;
    const char* text;
    // Whether the first collective's line carries its outcome or stops after the letter and
    // number.
    bool outcome_shown;
};

void PrintTo(const CountRow& row, std::ostream* os) {
    *os << row.name;
}

class CalculatedCount : public NbStore, public ::testing::WithParamInterface<CountRow> {
  protected:
    test::TempDir dir;
};

TEST_P(CalculatedCount, GoesWithTheResults) {
    const CountRow& row = GetParam();
    SystemRecord header;
    ASSERT_GT(dbm_get(CHAP_RUMO, 1, &header), 0);
    for (int n = 1; n <= 3; ++n) {
        StnbRecord nb;
        nb.nr = n;
        // Collectives 1 and 2 get code 1, converged, and collective 3 gets code 2, which gives the
        // 2 of 3 that the row with results expects.
        nb.nl_code = n < 3 ? 1 : 2;
        nb.nl_pos = 20;
        nb.nl_value = 0.05;
        nb.factor_reached = -1.0;
        nb.first_code = 1;
        dbm_put(CHAP_STNB, n, &nb);
        koll_set_factor(n, 0, 1.0);
        koll_set_factor(n, 1, 1.0);
    }
    ResultRecord r;
    dbm_put(CHAP_EVNB, 1, &r);
    dbm_put(CHAP_EVN1, 1, &r);
    // The header has to agree with the records written above, since its status is later handed to
    // the function that builds the lines.
    header.nl_status = 1;
    header.n_evn1_coll = 3;
    header.n_evnb_coll = 2;
    dbm_put(CHAP_RUMO, 1, &header);

    if (row.delete_results) calc_results_delete(header);
    if (row.drop_results_only) {
        dbm_clear(CHAP_EVNB);
        dbm_clear(CHAP_EVN1);
        header.nl_status = 0;
        dbm_put(CHAP_RUMO, 1, &header);
    }
    if (row.save_and_read) {
        const std::string path = (dir.path() / "pos.rmo").string();
        ASSERT_EQ(dbm_write(path.c_str()), 1);
        // The model is initialised again between writing and reading, so that the checks below
        // judge what the file brings back.
        model_init(SYS_PLANE_FRAME);
        ASSERT_EQ(model_read(path.c_str()), 1);
        // The local header dates from before the file was read, so it is fetched again before its
        // status is used.
        ASSERT_GT(dbm_get(CHAP_RUMO, 1, &header), 0);
    }

    const NbCollectiveLines all = calc_nb_collective_lines(header.nl_status);
    EXPECT_EQ(calc_nb_status_text(all.converged), row.text);
    ASSERT_EQ(all.lines.size(), 3u);
    EXPECT_EQ(all.lines[0].text,
              row.outcome_shown ? " 1.000 x\tA1\tok\tdelta=0.05%\t Iterationen 2" : " 1.000 x\tA1");
    // Only the rows that delete through the page's command go on to look at the records; the row
    // that merely drops the results is judged by its texts alone.
    if (!row.delete_results) return;
    // What the deleted run wrote into the collectives is gone with it.
    for (int n = 1; n <= 3; ++n) {
        StnbRecord nb;
        ASSERT_GT(dbm_get(CHAP_STNB, n, &nb), 0);
        EXPECT_EQ(nb.nl_code, 0) << n;
        EXPECT_EQ(nb.first_code, 0) << n;
        EXPECT_LT(nb.factor_reached, 0) << n;
        EXPECT_EQ(koll_get_factor(n, 1, nullptr), 1.0) << "the collective itself stays";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, CalculatedCount,
                         ::testing::Values(CountRow{"with_results", false, false, false,
                                                    " 2 von 3 Kollektiven berechnet", true},
                                           CountRow{"results_deleted", true, false, false,
                                                    " 0 von 3 Kollektiven berechnet", false},
                                           CountRow{"deleted_saved_and_read", true, true, false,
                                                    " 0 von 3 Kollektiven berechnet", false},
                                           CountRow{"saved_outcome_without_results", false, true,
                                                    true, " 0 von 3 Kollektiven berechnet", false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(NbStore, DeletingACollectiveZeroesAllItsFactors) {
    collective(3);
    // The indices cover the own factor, the first load case, one in the middle and the last
    // possible one, so a deletion that stops short of either end is noticed.
    for (int i : {0, 1, 250, MAX_LOAD_CASES}) koll_set_factor(3, i, 1.25);
    calc_nb_delete({3});
    EXPECT_EQ(dbm_get(CHAP_STNB, 3, nullptr), 0);
    // Using the same number again is the real check: factors left behind by the old collective
    // would turn up in the new one.
    ASSERT_EQ(calc_nb_insert(3, 0, 2.0), 3);
    EXPECT_EQ(koll_get_factor(3, 0, nullptr), 2.0);
    for (int i : {1, 250, MAX_LOAD_CASES}) EXPECT_EQ(koll_get_factor(3, i, nullptr), 0.0) << i;
}

TEST_F(NbStore, LetterAndFactorsOfTheSelectedOnly) {
    collective(1);
    collective(2);
    calc_nb_set_letter({2}, 19);
    calc_nb_set_own_factor({2}, 0.75);
    // Every listed collective gets the factor for every listed load case, four entries here. Load
    // case 5 lies between the two listed ones and must stay at 0.0, which rules out treating the
    // list as a range.
    calc_nb_set_case_factor({1, 2}, {4, 6}, -1.5);
    StnbRecord one, two;
    dbm_get(CHAP_STNB, 1, &one);
    dbm_get(CHAP_STNB, 2, &two);
    EXPECT_EQ(one.letter, 0);
    EXPECT_EQ(two.letter, 19);
    EXPECT_EQ(koll_get_factor(1, 0, nullptr), 0.0);
    EXPECT_EQ(koll_get_factor(2, 0, nullptr), 0.75);
    for (int c : {1, 2}) {
        EXPECT_EQ(koll_get_factor(c, 4, nullptr), -1.5);
        EXPECT_EQ(koll_get_factor(c, 5, nullptr), 0.0);
        EXPECT_EQ(koll_get_factor(c, 6, nullptr), -1.5);
    }
}

// --- load-case lines ----------------------------------------------------------------------------

struct CaseRow {
    const char* name;
    // Entry i goes to collective i + 1. An empty list means no collective is selected, and the
    // load case is still listed, with a blank factor column.
    std::vector<double> factors;  // of load case 4 in collectives 1, 2, ...
    const char* line;
};

void PrintTo(const CaseRow& row, std::ostream* os) {
    *os << row.name;
}

class CaseLine : public NbStore, public ::testing::WithParamInterface<CaseRow> {};

TEST_P(CaseLine, CommonFactorOrPlaceholder) {
    // A hex escape swallows all hex digits that follow it; here a space and an h end the two
    // escapes, so the name can stay in one literal.
    load_case(4, 1, 0, "Wind \x96 H\xF6he");  // the record's Windows-1252: "Wind – Höhe"
    std::vector<int> chosen;
    for (std::size_t i = 0; i < GetParam().factors.size(); ++i) {
        const int c = static_cast<int>(i) + 1;
        collective(c);
        koll_set_factor(c, 4, GetParam().factors[i]);
        chosen.push_back(c);
    }
    const std::vector<NbLine> lines = calc_nb_case_lines(chosen);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].number, 4);
    EXPECT_EQ(lines[0].text, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CaseLine,
    ::testing::Values(CaseRow{"factors_differ", {1.35, 1.5}, " _.___ x\t4\tWind – Höhe"},
                      CaseRow{"factors_agree", {1.35, 1.35}, " 1.350 x\t4\tWind – Höhe"},
                      CaseRow{"negative_factor", {-0.9}, "-0.900 x\t4\tWind – Höhe"},
                      CaseRow{"nothing_selected", {}, "\t4\tWind – Höhe"},
                      CaseRow{"about_zero", {0.0005, 0.0005}, "\t4\tWind – Höhe"}),
    [](const auto& row) { return std::string(row.param.name); });

// The number appears only for exactly one selected collective; none and several share the plain
// heading.
TEST(NbHeading, NamesTheOneSelectedCollective) {
    EXPECT_EQ(calc_nb_case_heading({12}), " Faktor x  Lastfall in Kollektiv 12");
    EXPECT_EQ(calc_nb_case_heading({1, 2}), " Faktor x  Lastfall");
    EXPECT_EQ(calc_nb_case_heading({}), " Faktor x  Lastfall");
}

// --- enabling -----------------------------------------------------------------------------------

struct EnableRow {
    const char* name;
    CalcPageState state;
    int sys_type;
    // The three switches close at different times. Settings and theory are off once results exist,
    // letters can still be assigned then, and a running calculation locks all three. The grillage
    // row differs from the idle plane frame only in theory, so there the system type decides.
    bool settings, theory, letter_assign;
};

void PrintTo(const EnableRow& row, std::ostream* os) {
    *os << row.name;
}

class Enabling : public ::testing::TestWithParam<EnableRow> {};

TEST_P(Enabling, ByStateAndSystemType) {
    const NbEnabled on = calc_nb_enabled(GetParam().state, GetParam().sys_type);
    EXPECT_EQ(on.settings, GetParam().settings);
    EXPECT_EQ(on.theory, GetParam().theory);
    EXPECT_EQ(on.letter_assign, GetParam().letter_assign);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Enabling,
    ::testing::Values(
        EnableRow{"idle_plane_frame", CALC_IDLE, SYS_PLANE_FRAME, true, true, true},
        EnableRow{"idle_grillage", CALC_IDLE, SYS_GRILLAGE, true, false, true},
        EnableRow{"results_space_frame", CALC_RESULTS, SYS_SPACE_FRAME, false, false, true},
        EnableRow{"running_space_frame", CALC_RUNNING, SYS_SPACE_FRAME, false, false, false}),
    [](const auto& row) { return std::string(row.param.name); });

// --- generation ---------------------------------------------------------------------------------

TEST(NbLetter, ProposalPerVerification) {
    // Only the first pair names its type; the list's element type is deduced from it and applied
    // to the others. The proposal is a zero-based letter, so verification 0 yields 19 for T and
    // verification 5 yields 9 for J.
    for (const auto& [v, letter] : {std::pair{0, 'T'}, {1, 'A'}, {2, 'G'}, {3, 'H'}, {5, 'J'}})
        EXPECT_EQ('A' + calc_nb_letter_proposal(v), letter) << v;
}

TEST_F(NbStore, VerificationsLimitedToTheCodesUsualNumber) {
    for (int code = 0; code < 4; ++code) {
        const std::size_t all = calc_nb_verifications(code, true).size();
        const std::size_t usual = calc_nb_verifications(code, false).size();
        // With the flag set the function returns every verification of the code, without it at
        // most norm_value(code) of them. The minimum covers a code that has fewer verifications
        // than that number.
        EXPECT_EQ(usual, std::min<std::size_t>(all, static_cast<std::size_t>(norm_value(code))))
            << code;
        EXPECT_GT(usual, 1u) << code;
    }
    EXPECT_EQ(calc_nb_generate_caption(3), "nach EN 1991 für");
}

struct SignRow {
    const char* name;
    // The last field is the factor by which the number of collectives grows. Each imperfection is
    // combined with each checked sign, so two imperfections with both signs give 2 x 2 = 4 per
    // combination. Without a sign or without an imperfection the factor is 1, not 0, as the plain
    // combination remains.
    int plus, minus, imperfections, per_combination;
};

void PrintTo(const SignRow& row, std::ostream* os) {
    *os << row.name;
}

class Signs : public NbStore, public ::testing::WithParamInterface<SignRow> {};

TEST_P(Signs, CollectivesPerCombination) {
    load_case(1, 1, 0);
    load_case(2, 2, 1);
    SystemRecord header;
    dbm_get(CHAP_RUMO, 1, &header);
    // The rule is set only in this local header and not written back, so the generation works from
    // the header it is handed.
    header.superposition = 3;
    NbGenerateOptions options;
    options.plus = options.minus = 0;
    // This first run, with no imperfections and both signs off, counts the bare combinations. The
    // expectation is a multiple of that count, so the test does not depend on how many
    // combinations the rule yields.
    const NbGenerateOutcome plain = calc_nb_generate(header, 0, options);
    ASSERT_GT(plain.result, 0);
    // Action -1 marks a load case as an imperfection. They are added only after the baseline run
    // and numbered from 5, clear of load cases 1 and 2.
    for (int i = 0; i < GetParam().imperfections; ++i) load_case(5 + i, -1);
    options.plus = GetParam().plus;
    options.minus = GetParam().minus;
    options.letter = 4;
    const NbGenerateOutcome out = calc_nb_generate(header, 0, options);
    EXPECT_EQ(out.result, plain.result * GetParam().per_combination);
    EXPECT_TRUE(out.accepted);
    EXPECT_EQ(out.message, "");
    EXPECT_EQ(dbm_nrec(CHAP_STNB), out.result);  // the earlier ones were replaced
    StnbRecord nb;
    ASSERT_GT(dbm_get(CHAP_STNB, 1, &nb), 0);
    EXPECT_EQ(nb.letter, 4);
}

INSTANTIATE_TEST_SUITE_P(Rows, Signs,
                         ::testing::Values(SignRow{"unchecked_with_two_imperfections", 0, 0, 2, 1},
                                           SignRow{"both_with_two_imperfections", 1, 1, 2, 4},
                                           SignRow{"positive_with_two_imperfections", 1, 0, 2, 2},
                                           SignRow{"both_without_imperfections", 1, 1, 0, 1}),
                         [](const auto& row) { return std::string(row.param.name); });

struct RefusalRow {
    const char* name;
    bool actions;
    int verification;
    const char* message;
};

void PrintTo(const RefusalRow& row, std::ostream* os) {
    *os << row.name;
}

class Refusal : public NbStore, public ::testing::WithParamInterface<RefusalRow> {};

// Nothing can be generated: the hand-made collective survives even with "löschen", and the
// message says why.
TEST_P(Refusal, KeepsTheExistingCollectives) {
    // A load case with action 0 belongs to no action, so the store is not empty in the first row
    // and the refusal still comes from the missing action.
    load_case(1, GetParam().actions ? 1 : 0, 0);
    collective(7);
    koll_set_factor(7, 1, 1.2);
    SystemRecord header;
    dbm_get(CHAP_RUMO, 1, &header);
    header.superposition = 3;
    NbGenerateOptions options;
    // Replacing is requested on purpose: the old collectives may go only once it is certain that
    // new ones can be made.
    options.replace = 1;
    const NbGenerateOutcome out = calc_nb_generate(header, GetParam().verification, options);
    // A result of 0 with accepted false means nothing was changed, unlike the -1 for a generation
    // that ran into the limit.
    EXPECT_EQ(out.result, 0);
    EXPECT_FALSE(out.accepted);
    EXPECT_EQ(out.message, GetParam().message);
    EXPECT_EQ(dbm_get(CHAP_STNB, 7, nullptr), 7);
    EXPECT_EQ(koll_get_factor(7, 1, nullptr), 1.2);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Refusal,
    ::testing::Values(
        RefusalRow{"no_actions", false, 0,
                   "w Die Kollektivbildung ist nicht möglich, da\nnoch keine Einwirkungen "
                   "definiert wurden!"},
        RefusalRow{"accidental_without_an_accidental_action", true, 1,
                   "w Die Kollektivbildung ist nicht möglich, da\nsich für den gewählten "
                   "Nachweis keine Kombination ergibt!"},
        RefusalRow{"verification_out_of_range", true, 99,
                   "w Die Kollektivbildung ist nicht möglich, da\nder gewählte Nachweis in "
                   "dieser Überlagerungsvorschrift nicht vorhanden ist!"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(NbStore, LimitOfCollectivesIsReportedAndWhatWasMadeStays) {
    load_case(1, 1, 0);
    load_case(2, 2, 1);
    // Leaves 500 as the single free number. The letter 1 marks the hand-made collectives, so the T
    // found there at the end shows that the generation filled the gap.
    for (int c = 1; c <= MAX_COLLECTIVES; ++c)
        if (c != 500) collective(c, 1);
    SystemRecord header;
    dbm_get(CHAP_RUMO, 1, &header);
    header.superposition = 3;
    NbGenerateOptions options;
    // Without this the existing collectives would make way for the new ones and the limit would
    // not be reached.
    options.replace = 0;
    const NbGenerateOutcome out = calc_nb_generate(header, 0, options);
    // The first combination takes number 500 and the next finds no room. The result is then -1,
    // but the outcome counts as accepted because the collective already made is kept.
    EXPECT_EQ(out.result, -1);
    EXPECT_TRUE(out.accepted);
    EXPECT_EQ(out.message,
              "w Die Anzahl der Kollektive ist begrenzt auf 1000,\ndaher wurden nicht alle "
              "möglichen Kombinationen gebildet!");
    StnbRecord nb;
    ASSERT_EQ(dbm_get(CHAP_STNB, 500, &nb), 500);
    EXPECT_EQ(nb.letter, STNB_LETTER_T);
}

}  // namespace
}  // namespace rumo
