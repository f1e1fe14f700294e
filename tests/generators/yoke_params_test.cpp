// The railway-yoke parameters without a window: the catalogue read by whole type texts (TA 1 is
// never TA 10), lines of any length, the factors and line loads per rule against hand numbers,
// the single-load list operations as table rows, the list line, the steel record, and the
// parameter file read back by an independent reader (tests/generators/yoke_gen_file.py) and
// read from a file that reader wrote.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "generators/yoke_catalogue.h"
#include "generators/yoke_params.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/text/cp1252.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// A file that cannot be opened comes back as an empty string with no error, so a caller comparing
// contents sees a mismatch instead of a crash. Binary mode keeps line ends as they are.
std::string yoke_read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The stream closes on return, so the text can be read back
// straight afterwards.
void yoke_write_file(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Parses the catalogue afresh on every call, so no test sees another's copy. EXPECT is used
// because gtest's ASSERT needs a void function; after a failed load the caller still gets the
// catalogue and fails on its own checks.
YokeCatalogue yoke_test_catalogue() {
    YokeCatalogue c;
    std::string error;
    EXPECT_TRUE(yoke_catalogue_load(RUMO_YOKE_CATALOGUE, c, error)) << error;
    return c;
}

// ---- catalogue ----

TEST(YokeCatalogue, TypesInFileOrderAndTa1NeverBuildsTa10) {
    const YokeCatalogue c = yoke_test_catalogue();
    std::vector<std::string> names;
    for (const YokeType& t : c.types) names.push_back(t.name);
    // Comparing the whole vector pins the count and the file order together, and it is this order
    // that puts TA 10 in front of TA 1.
    EXPECT_EQ(names, (std::vector<std::string>{"TA 10", "TA 1", "TN 12", "AJ 1", "AJ 2"}));

    // "t=TA 1" has its key in lower case; TA 10 comes first and must not be taken.
    const YokeType* ta1 = yoke_find_type(c, "TA 1");
    // ASSERT stops the test here, since the pointer is dereferenced below and a type that is not
    // found comes back as null.
    ASSERT_NE(ta1, nullptr);
    EXPECT_EQ(ta1->name, "TA 1");
    EXPECT_EQ(yoke_length_texts(*ta1), (std::vector<std::string>{"6000", "8000"}));
    ASSERT_GE(ta1->p.size(), 5u);
    EXPECT_EQ(ta1->p[0], 900);
    EXPECT_EQ(ta1->sections.size(), 5u);
    EXPECT_EQ(ta1->sections[0].name, "LG 80x8");

    // The longer name is looked up too: its first P value is 1000 against 900 and its only length
    // is 10000, so a mix-up in either direction shows in the data and not just in the name.
    const YokeType* ta10 = yoke_find_type(c, "TA 10");
    ASSERT_NE(ta10, nullptr);
    EXPECT_EQ(ta10->p[0], 1000);
    EXPECT_EQ(yoke_length_texts(*ta10), (std::vector<std::string>{"10000"}));
}

struct YokeTypeMatchCase {
    std::string name;
    std::string asked;
    std::string found;  // "" none
};
// gtest finds this overload through the argument's namespace and prints the row's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const YokeTypeMatchCase& c, std::ostream* os) {
    *os << c.name;
}

class YokeTypeMatch : public ::testing::TestWithParam<YokeTypeMatchCase> {};

// A null result is turned into "", so rows that expect no match run through the same comparison as
// rows that expect a type.
TEST_P(YokeTypeMatch, WholeTextTrimmedAnyCase) {
    const YokeCatalogue c = yoke_test_catalogue();
    const YokeType* t = yoke_find_type(c, GetParam().asked);
    EXPECT_EQ(t ? t->name : std::string(), GetParam().found);
}

// The misses cover both prefix directions: "TA" is the beginning of two catalogue names, and "TA
// 100" itself begins with the name "TA 10". Neither may match.
INSTANTIATE_TEST_SUITE_P(Rows, YokeTypeMatch,
                         ::testing::Values(YokeTypeMatchCase{"Exact", "TA 1", "TA 1"},
                                           YokeTypeMatchCase{"LowerCase", "ta 1", "TA 1"},
                                           YokeTypeMatchCase{"TrailingBlanks", "TA 1  ", "TA 1"},
                                           YokeTypeMatchCase{"LongerFirstInFile", "TA 10", "TA 10"},
                                           YokeTypeMatchCase{"PrefixFindsNothing", "TA", ""},
                                           YokeTypeMatchCase{"LongerThanAnyFindsNothing", "TA 100",
                                                             ""},
                                           YokeTypeMatchCase{"Empty", "", ""}),
                         GenRowName{});

TEST(YokeCatalogue, LinesOfAnyLengthAndTheirEdges) {
    const std::string long_name(5000, 'x');
    // The first type ends its lines with \r\n and the others with \n. The comparison of the first
    // name with long_name would fail if the \r stayed attached.
    const std::string text =
        "T=" + long_name +
        "\r\n"
        "P=1 2 3 4 5\r\n"
        "  7 Bl. 100x10 " +
        std::string(300, 'y') +
        "\r\n"
        "T=B\n"
        "P=10 20\n"
        "  1 LG 100x10\n"
        "T=C\n"  // ends B's section list and begins C: never swallowed by the list
        "L=12000 1 2 3\n"
        "  500 1 2\n"  // three values: the list is refused with a reason
        "L=9000  9 8\n"
        "  4000 0 0 0\n"
        "  5000 0 0 0\n"  // no dx 0: the list is not closed
        "T=D\n"
        "L=1200 1\n"
        "  0 0 0 0\n";
    const YokeCatalogue c = yoke_catalogue_parse(text);
    ASSERT_EQ(c.types.size(), 4u);
    EXPECT_EQ(c.types[0].name, long_name);
    ASSERT_EQ(c.types[0].sections.size(), 1u);
    EXPECT_EQ(c.types[0].sections[0].number, 7);
    // The section text is "Bl. 100x10 " with 11 characters followed by 300 y, so the 31 that are
    // kept are those 11 and 20 y.
    EXPECT_EQ(c.types[0].sections[0].name.size(), 31u) << "bounded to the record's name";
    EXPECT_EQ(c.types[0].sections[0].name.substr(0, 14), "Bl. 100x10 yyy");
    // The values are kept as found: two numbers give a vector of two, not one padded to five. Code
    // that indexes p has to check its size first.
    EXPECT_EQ(c.types[1].p, (std::vector<int>{10, 20}));
    EXPECT_EQ(c.types[2].name, "C");
    // A type without a P line is still a type; has_p records that the line was absent.
    EXPECT_FALSE(c.types[2].has_p);
    // The faulty station line under L=12000 spoils that length only. L=9000 after it is still read
    // as a second entry of the same type.
    ASSERT_EQ(c.types[2].lengths.size(), 2u);
    EXPECT_EQ(c.types[2].lengths[0].text, "12000");
    // The length itself is the first of the values, ahead of the three numbers that follow it on
    // the line.
    EXPECT_EQ(c.types[2].lengths[0].values, (std::vector<int>{12000, 1, 2, 3}));
    EXPECT_FALSE(c.types[2].lengths[0].fault.empty());
    // An unclosed list carries a flag and still keeps the stations read so far, here 4000 and
    // 5000.
    EXPECT_FALSE(c.types[2].lengths[1].closed);
    EXPECT_EQ(c.types[2].lengths[1].stations.size(), 2u);
    ASSERT_EQ(c.types[3].lengths.size(), 1u);
    EXPECT_TRUE(c.types[3].lengths[0].closed);
    // The line with dx 0 closes the list and also counts as a station, so a list made of that line
    // alone has size 1.
    EXPECT_EQ(c.types[3].lengths[0].stations.size(), 1u);
}

// 99999999999 does not fit a 32-bit int, whose largest value is 2147483647. Reading stops there,
// so the valid 3 behind it is dropped as well and p stays {1}. In the same way the lone minus
// stops the L line before its 5, yet the length entry itself is still created.
TEST(YokeCatalogue, ANumberBeyondIntEndsTheValuesInsteadOfWrapping) {
    const YokeCatalogue c = yoke_catalogue_parse("T=A\nP=1 99999999999 3\nL=- 5\n");
    ASSERT_EQ(c.types.size(), 1u);
    EXPECT_EQ(c.types[0].p, (std::vector<int>{1}));
    ASSERT_EQ(c.types[0].lengths.size(), 1u);
    EXPECT_TRUE(c.types[0].lengths[0].values.empty()) << "a lone minus is no number";
}

// ---- factors and line loads ----

struct YokeRuleCase {
    std::string name;
    // 0 is AB-EBV, 1 the code, 2 free input and 3 the code's actions, for which no factors are
    // shown.
    int mode;
    // Indices, not loads: in the rows snow 0 and 1 stand for 0.90 and 1.25 kN/m², and wind 0, 1
    // and 2 for 0.90, 1.10 and 1.30 kN/m².
    int snow_choice, wind_choice;
    double height;
    // Expected by hand.
    double f5, s, w1, w2;
};
void PrintTo(const YokeRuleCase& c, std::ostream* os) {
    *os << c.name;
}

class YokeRule : public ::testing::TestWithParam<YokeRuleCase> {};

TEST_P(YokeRule, FactorsAndLineLoadsByHand) {
    const YokeRuleCase& c = GetParam();
    YokeParams p;
    p.factor_mode = c.mode;
    p.snow_choice = c.snow_choice;
    p.wind_choice = c.wind_choice;
    p.site_height = c.height;
    p.load_factors[4] = 1.7;  // the exceptional load's factor is the user's in every mode
    // This and the three line loads below are start values that none of the rules would produce.
    // The free row must find them untouched, and the other rows must find them overwritten.
    p.load_factors[5] = 0.33;
    p.snow_line_load = 9;
    p.wind_line_load_1 = 8;
    p.wind_line_load_2 = 7;
    // P1 to P5 in order. With wind choice 2, mode 0 takes P2 and gives 1200/1000 · 1.3/0.9 =
    // 1.733; modes 1 and 3 take 1100 and 700 from P4 and P5 instead.
    yoke_apply_rule(p, YokeLineLoads{{900, 1200, 800, 1100, 700}});
    EXPECT_DOUBLE_EQ(p.load_factors[4], 1.7);
    // In modes 1 and 3 the factor is 1 − 60/height with a floor of zero: 300 m gives 0.8, 1200 m
    // gives 0.95, 60 m gives exactly 0, and 40 m would give −0.5 but must yield 0. Mode 0 sets 0
    // whatever the height.
    EXPECT_NEAR(p.load_factors[5], c.f5, 1e-12);
    EXPECT_NEAR(p.snow_line_load, c.s, 1e-12);
    EXPECT_NEAR(p.wind_line_load_1, c.w1, 1e-12);
    EXPECT_NEAR(p.wind_line_load_2, c.w2, 1e-12);
}

// s = P1/1000 · S/0.9; w = P/1000 · W/0.9 with P2, P3 (AB-EBV) or P4, P5 (code).
INSTANTIATE_TEST_SUITE_P(
    Rows, YokeRule,
    ::testing::Values(
        YokeRuleCase{"AbEbvSnow125", 0, 1, 0, 300, 0.0, 1.25, 1.2, 0.8},
        YokeRuleCase{"AbEbvWind130", 0, 0, 2, 300, 0.0, 0.9, 1.2 * 1.3 / 0.9, 0.8 * 1.3 / 0.9},
        YokeRuleCase{"CodeAt300m", 1, 0, 0, 300, 0.8, 0.9, 1.1, 0.7},
        YokeRuleCase{"CodeAt40m", 1, 0, 1, 40, 0.0, 0.9, 1.1 * 1.1 / 0.9, 0.7 * 1.1 / 0.9},
        YokeRuleCase{"CodeAt60m", 1, 0, 0, 60, 0.0, 0.9, 1.1, 0.7},
        YokeRuleCase{"CodeActionsAt1200m", 3, 1, 0, 1200, 0.95, 1.25, 1.1, 0.7},
        YokeRuleCase{"FreeKeepsEverything", 2, 1, 2, 300, 0.33, 9, 8, 7}),
    GenRowName{});

// The line loads are passed empty because only the factors are looked at. The first call uses the
// mode a new YokeParams starts with.
TEST(YokeRule, LeadingFactorsPerMode) {
    YokeParams p;
    yoke_apply_rule(p, {});
    EXPECT_EQ(p.load_factors[0], 1.3);
    EXPECT_EQ(p.load_factors[3], 1.3);
    EXPECT_EQ(p.load_factors[6], 0.65);
    EXPECT_EQ(p.load_factors[7], 1.5);
    // The same object is used again on purpose: a change of mode must replace the factors the
    // previous mode left, such as 1.3 by 1.35 and 0.65 by 0.6.
    p.factor_mode = 1;
    yoke_apply_rule(p, {});
    EXPECT_EQ(p.load_factors[0], 1.35);
    EXPECT_EQ(p.load_factors[2], 1.5);
    EXPECT_EQ(p.load_factors[6], 0.6);
}

// yoke_view turns a mode into plain flags, so what the dialog shows can be checked without a
// window. The height is visible in modes 1 and 3, the ones whose accompanying snow factor depends
// on it.
TEST(YokeView, WhatEachModeShows) {
    EXPECT_FALSE(yoke_view(0).loads_editable);
    EXPECT_FALSE(yoke_view(0).height_visible);
    EXPECT_TRUE(yoke_view(1).height_visible);
    EXPECT_TRUE(yoke_view(2).factors_editable);
    EXPECT_FALSE(yoke_view(2).rule_radios_visible);
    EXPECT_FALSE(yoke_view(3).factors_shown);
    EXPECT_FALSE(yoke_view(3).extra_box_visible);
    EXPECT_TRUE(yoke_view(3).height_visible);
}

// ---- single-load list ----

struct YokeListCase {
    std::string name;
    std::vector<std::pair<int, int>> before;  // (load_case, ex)
    // Zero-based index of the selected load. In an empty list it is 0, so it does not prove that a
    // load exists.
    int cur;
    // The list operations share this signature, which lets one test body run them all. They take
    // no index and work on the list's own cur.
    void (*op)(YokeLoadList&);
    std::vector<std::pair<int, int>> after;
    int cur_after;
};
void PrintTo(const YokeListCase& c, std::ostream* os) {
    *os << c.name;
}

class YokeList : public ::testing::TestWithParam<YokeListCase> {};

// Only the load case and ex are filled in and compared; the other members keep their initial
// values. The selection is checked next to the order, since an operation can get one right and the
// other wrong.
TEST_P(YokeList, Operation) {
    const YokeListCase& c = GetParam();
    YokeLoadList l;
    for (const auto& [lc, ex] : c.before) {
        YokeLoad y;
        y.load_case = lc;
        y.ex = ex;
        l.loads.push_back(y);
    }
    l.cur = c.cur;
    c.op(l);
    std::vector<std::pair<int, int>> got;
    for (const YokeLoad& y : l.loads) got.emplace_back(y.load_case, y.ex);
    EXPECT_EQ(got, c.after);
    EXPECT_EQ(l.cur, c.cur_after);
}

// Insert leaves the selection where it was, while append moves it to the new copy at the end, from
// 0 to 2. Removing the last row pulls it back from 1 to 0 so that it stays inside the list. After
// a sort it does not follow its load: (3, 500) moves from row 0 to row 2 and cur is still 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, YokeList,
    ::testing::Values(
        YokeListCase{"InsertDuplicatesTheSelected",
                     {{1, 10}, {2, 20}},
                     1,
                     yoke_list_insert,
                     {{1, 10}, {2, 20}, {2, 20}},
                     1},
        YokeListCase{"InsertIntoEmptyMakesOne", {}, 0, yoke_list_insert, {{0, 0}}, 0},
        YokeListCase{"AppendCopiesAndSelects",
                     {{1, 10}, {2, 20}},
                     0,
                     yoke_list_append,
                     {{1, 10}, {2, 20}, {1, 10}},
                     2},
        YokeListCase{
            "RemoveLastMovesTheSelection", {{1, 10}, {2, 20}}, 1, yoke_list_remove, {{1, 10}}, 0},
        YokeListCase{"RemoveFromEmpty", {}, 0, yoke_list_remove, {}, 0},
        YokeListCase{"ClearAll", {{1, 10}, {2, 20}}, 1, yoke_list_clear, {}, 0},
        YokeListCase{"UpExchanges", {{1, 10}, {2, 20}}, 1, yoke_list_up, {{2, 20}, {1, 10}}, 0},
        YokeListCase{
            "UpAtTheTopChangesNothing", {{1, 10}, {2, 20}}, 0, yoke_list_up, {{1, 10}, {2, 20}}, 0},
        YokeListCase{"DownExchanges", {{1, 10}, {2, 20}}, 0, yoke_list_down, {{2, 20}, {1, 10}}, 1},
        YokeListCase{"DownAtTheBottomChangesNothing",
                     {{1, 10}, {2, 20}},
                     1,
                     yoke_list_down,
                     {{1, 10}, {2, 20}},
                     1},
        YokeListCase{"SortByCaseThenEx",
                     {{3, 500}, {2, 900}, {2, 100}},
                     0,
                     yoke_list_sort_by_case,
                     {{2, 100}, {2, 900}, {3, 500}},
                     0},
        YokeListCase{"SortByExThenCase",
                     {{3, 500}, {2, 900}, {1, 500}, {2, 100}},
                     0,
                     yoke_list_sort_by_ex,
                     {{2, 100}, {1, 500}, {3, 500}, {2, 900}},
                     0}),
    GenRowName{});

// A full list has to stay exactly full: neither operation may add a load, and neither may drop one
// to make room for the copy.
TEST(YokeList, InsertAndAppendStopAtTheLimit) {
    YokeLoadList l;
    l.loads.resize(YOKE_MAX_LOADS);
    yoke_list_insert(l);
    yoke_list_append(l);
    EXPECT_EQ(l.loads.size(), static_cast<size_t>(YOKE_MAX_LOADS));
}

TEST(YokeList, LineDoublesTheBlanksAndSpacesTheMinus) {
    YokeLoad y;
    y.ex = -50;
    // "%5i" of -50 is "  -50": each blank doubled, a blank before the minus.
    EXPECT_EQ(yoke_list_line(0, y, "2 ständige Last"), "1\t2 ständige Last\t     -50");
    // Five digits fill the "%5i" column, so there is no blank to double. The index passed in is
    // zero-based and the line shows it plus one, 9 as "10".
    y.ex = 12345;
    EXPECT_EQ(yoke_list_line(9, y, "3 Schnee"), "10\t3 Schnee\t12345");
}

// Both ends belong to the yoke, so 0 and 8000 pass while −1 and 8001 do not. The result holds
// zero-based positions in the list, not the ex values.
TEST(YokeLoads, OutsideTheYokeAreNamed) {
    std::vector<YokeLoad> loads(4);
    loads[0].ex = 0;
    loads[1].ex = 8000;
    loads[2].ex = 8001;
    loads[3].ex = -1;
    EXPECT_EQ(yoke_loads_outside(loads, 8000), (std::vector<int>{2, 3}));
}

// ---- steel ----

TEST(YokeMaterial, KnownSteelRefreshesTheFieldsUnknownTakesThem) {
    MateRecord db;
    db.nr = 7;
    db.kind = 101;
    set_field_text(db.name, sizeof db.name, "S 235");
    db.E = 210000;
    db.G = 81000;
    db.gamma = 78.5;
    db.gamma_m = 1.1;
    db.alpha_t = 1.2e-5;
    db.strength[0] = 235;
    YokeParams p;
    p.steel_name = "S 235";
    p.plastic_limit = 1.5;
    // For a known steel the data flows from the record into the parameters, so p is changed by the
    // call. The number 7 of the database becomes 1 in the result, and the plastic limit goes the
    // other way, from p into the record.
    MateRecord m = yoke_material(p, db, true);
    EXPECT_EQ(m.nr, 1);
    EXPECT_EQ(m.kind, 101);
    EXPECT_EQ(m.extra1, 1.5) << "the plastic limit at +112";
    EXPECT_EQ(p.steel_fyk, 235);
    EXPECT_EQ(p.steel_e, 210000);

    p.steel_name = "Sonderstahl";
    p.steel_fyk = 460;
    p.steel_e = 200000;
    // With false the same db is passed but not used: name, E and strength come from p, and the
    // kind is 1 instead of the record's 101. The values typed above therefore have to survive the
    // call.
    m = yoke_material(p, db, false);
    EXPECT_EQ(field_text(m.name, sizeof m.name), "Sonderstahl");
    EXPECT_EQ(m.kind, 1);
    EXPECT_EQ(m.strength[0], 460);
    EXPECT_EQ(m.E, 200000);
}

// ---- parameter file ----

std::map<std::string, std::string> yoke_python_read(const std::filesystem::path& file) {
    // The quotes keep a path with blanks in one piece for the shell. Error output is merged into
    // the normal output, so that a Python traceback appears in the failure text below.
    const std::string cmd = std::string("/usr/bin/python3 '") + RUMO_YOKE_GEN_PY + "' read '" +
                            file.string() + "' 2>&1";
    std::map<std::string, std::string> out;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    // Without a pipe the map stays empty, and the caller's field checks then fail on empty
    // strings.
    if (!pipe) return out;
    std::string text;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
    // pclose waits for the reader to finish and returns its exit status. The output has been read
    // to its end before this, so the reader cannot hang on a full pipe.
    EXPECT_EQ(::pclose(pipe), 0) << text;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Only the first blank separates key and value, so "type_name TA 1" keeps "TA 1" whole. A
        // line without a blank is a key with an empty value.
        const size_t blank = line.find(' ');
        std::string key = line.substr(0, blank);
        std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        // Load lines share one key and would overwrite each other in the map. Their index is moved
        // into the key, so "load 0 2.0 3.0" becomes "load0" with the value "2.0 3.0".
        if (key == "load") {
            const size_t b2 = value.find(' ');
            key += value.substr(0, b2);
            value = value.substr(b2 + 1);
        }
        out[key] = value;
    }
    return out;
}

// Numbers are compared by value, so it does not matter whether the reader prints 120 or 120.0.
double yoke_num(const std::string& s) {
    double v = 0;
    YokeScanner(s).next_double(v);
    return v;
}

// The defaults are applied first and then replaced by other values, for example 120 for ex_left
// instead of 50 and 812 for the height instead of 300. A field that is lost on the way to the file
// or back cannot pass as correct by chance.
YokeParams yoke_sample_params() {
    YokeParams p;
    yoke_params_defaults(p);
    p.type_name = "TA 1";
    p.length_text = "8000";
    p.steel_name = "S 355";
    p.factor_mode = 1;
    p.extra_unit_cases = 1;
    p.snow_choice = 1;
    p.wind_choice = 2;
    p.ex_left = 120;
    p.ex_right = 250;
    p.c_left = -1;
    p.c_right = 25000;
    p.site_height = 812;
    p.snow_line_load = 1.25;
    p.wind_line_load_1 = 1.4;
    p.wind_line_load_2 = -0.5;
    // The sixth factor fits the height set above: 1 − 60/812 = 0.926 to three decimals.
    p.load_factors = {1.35, 1.35, 1.5, 1.5, 1.0, 0.926, 0.6, 1.5};
    p.steel_e = 210000;
    p.steel_g = 81000;
    p.steel_gamma = 78.5;
    p.steel_gamma_m = 1.05;
    p.steel_alpha_t = 1.2e-5;
    p.steel_fyk = 355;
    p.plastic_limit = 1.5;
    return p;
}

TEST(YokeParamsFile, OurFileReadByAnIndependentReaderFieldByField) {
    test::TempDir dir;
    const YokeParams p = yoke_sample_params();
    std::vector<YokeLoad> loads(2);
    // The initialisers follow the member order load case, point, ex, spare, ez, fx, fy, fz, which
    // is also the order on the file's load line. The second load has a negative ex and a non-zero
    // spare to show that both are written.
    loads[0] = {2, 3, 4500, 0, 200, 1.5, -2.25, 10.0};
    loads[1] = {7, 0, -50, 9, 0, 0, 0, -999.5};
    const auto file = dir / "pos.gen";
    // An empty string means the file was saved; otherwise the text is the reason.
    ASSERT_EQ(yoke_params_save(file, p, loads), "");
    auto f = yoke_python_read(file);
    EXPECT_EQ(f["type_name"], "TA 1");
    EXPECT_EQ(f["length_text"], "8000");
    EXPECT_EQ(f["steel_name"], "S 355");
    EXPECT_EQ(yoke_num(f["ex_left"]), 120);
    EXPECT_EQ(yoke_num(f["ex_right"]), 250);
    EXPECT_EQ(yoke_num(f["factor_mode"]), 1);
    EXPECT_EQ(yoke_num(f["c_left"]), -1);
    EXPECT_EQ(yoke_num(f["c_right"]), 25000);
    EXPECT_EQ(yoke_num(f["site_height"]), 812);
    EXPECT_EQ(yoke_num(f["extra_unit_cases"]), 1);
    EXPECT_EQ(yoke_num(f["snow_choice"]), 1);
    EXPECT_EQ(yoke_num(f["wind_choice"]), 2);
    EXPECT_EQ(yoke_num(f["wind_line_load_2"]), -0.5);
    EXPECT_EQ(yoke_num(f["load_factor_5"]), 0.926);
    EXPECT_EQ(f["line7"], "0");
    EXPECT_EQ(yoke_num(f["steel_alpha_t"]), 0.000012);
    EXPECT_EQ(yoke_num(f["plastic_limit"]), 1.5);
    EXPECT_EQ(yoke_num(f["steel_fyk"]), 355);
    EXPECT_EQ(yoke_num(f["count"]), 2);
    EXPECT_EQ(f["load0"], "2.0 3.0 4500.0 0.0 200.0 1.5 -2.25 10.0");
    EXPECT_EQ(f["load1"], "7.0 0.0 -50.0 9.0 0.0 0.0 0.0 -999.5");
}

// The opposite direction from the test above. A mistake shared by our writer and our reader would
// cancel out in a round trip, but not against a file made by separate code.
TEST(YokeParamsFile, OurReaderOnAFileTheIndependentWriterMade) {
    test::TempDir dir;
    const auto file = dir / "other.gen";
    const std::string cmd =
        std::string("/usr/bin/python3 '") + RUMO_YOKE_GEN_PY + "' write '" + file.string() + "' 12";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    YokeParams p;
    const YokeParamsRead r = yoke_params_load(file, p);
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.notes.empty());
    EXPECT_EQ(p.type_name, "TA 1");
    EXPECT_EQ(p.ex_left, 120);
    EXPECT_EQ(p.factor_mode, 2);
    EXPECT_EQ(p.c_left, -1);
    EXPECT_EQ(p.c_right, 25000);
    EXPECT_EQ(p.site_height, 812);
    EXPECT_EQ(p.wind_choice, 2);
    EXPECT_EQ(p.wind_line_load_2, -0.25);
    EXPECT_EQ(p.load_factors[7], 1.6);
    EXPECT_EQ(p.steel_name, "S 355");
    EXPECT_EQ(p.steel_alpha_t, 0.000012);
    EXPECT_EQ(p.steel_fyk, 355);
    ASSERT_EQ(r.loads.size(), 12u);
    // The expected values follow the script's pattern: load 11 has case 3, point 3, ex 110, fx
    // 1.375 and fy −2.75. Eighths and quarters are exact both in binary and in three decimals, so
    // EXPECT_EQ is right for the doubles.
    for (int i = 0; i < 12; ++i) {
        const YokeLoad& l = r.loads[static_cast<size_t>(i)];
        EXPECT_EQ(l.load_case, i % 8) << i;
        EXPECT_EQ(l.point, i % 4) << i;
        EXPECT_EQ(l.ex, 10 * i) << i;
        EXPECT_EQ(l.ez, i % 500) << i;
        EXPECT_EQ(l.fx, i / 8.0) << i;
        EXPECT_EQ(l.fy, -i / 4.0) << i;
        EXPECT_EQ(l.fz, 2.5) << i;
    }
}

TEST(YokeParamsFile, FifteenHundredLoadsKeepAThousandAndSaySo) {
    test::TempDir dir;
    const auto file = dir / "many.gen";
    const std::string cmd = std::string("/usr/bin/python3 '") + RUMO_YOKE_GEN_PY + "' write '" +
                            file.string() + "' 1500";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    YokeParams p;
    const YokeParamsRead r = yoke_params_load(file, p);
    ASSERT_EQ(r.loads.size(), 1000u);
    // ex is ten times the index, so 9990 is load 999: the first thousand are kept, not the last.
    EXPECT_EQ(r.loads.back().ex, 9990);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("1500"), std::string::npos) << r.notes[0];
    EXPECT_NE(r.notes[0].find("1000"), std::string::npos) << r.notes[0];
}

struct YokeShortFileCase {
    std::string name;
    std::string text;
    // Expected results, not input. A file that gives only the left value passes it on to the right
    // one, as −1 does in the first row.
    double c_left, c_right;
    int ex_left;
    size_t loads;
};
void PrintTo(const YokeShortFileCase& c, std::ostream* os) {
    *os << c.name;
}

class YokeShortFile : public ::testing::TestWithParam<YokeShortFileCase> {};

// None of the rows supplies a height or a plastic limit, so 300 and 2.0 must come from the
// reader's defaults.
TEST_P(YokeShortFile, MissingValuesKeepTheDefaults) {
    YokeParams p;
    p.snow_line_load = 3.5;  // kept: the reader has no default for it
    const YokeParamsRead r = yoke_params_parse(GetParam().text, p);
    EXPECT_EQ(p.c_left, GetParam().c_left);
    EXPECT_EQ(p.c_right, GetParam().c_right);
    EXPECT_EQ(p.ex_left, GetParam().ex_left);
    EXPECT_EQ(r.loads.size(), GetParam().loads);
    EXPECT_EQ(p.snow_line_load, 3.5);
    EXPECT_EQ(p.site_height, 300);
    EXPECT_EQ(p.plastic_limit, 2.0);
}

// In the last row the tenth line announces three loads, but a blank line stands between the two
// that follow. The result is two loads; no zero load is made up for the blank.
INSTANTIATE_TEST_SUITE_P(
    Rows, YokeShortFile,
    ::testing::Values(
        YokeShortFileCase{"LineThreeWithFourValues", "TA 1\n8000\n 100 200 1 -1\n", -1, -1, 100, 0},
        // The file never named bearing B's spring: it springs like bearing A, never -2.
        YokeShortFileCase{"TwoLines", "TA 1\n8000\n", 0, 0, 50, 0},
        YokeShortFileCase{"Empty", "", 0, 0, 50, 0},
        YokeShortFileCase{"LoadsAfterTenLines",
                          "A\n1\n1 2 0 5 6\n\n\n\n0\n\n\n3\n0 0 1 0 0 1 2 3\n\n1 1 2 0 0 1 2 3\n",
                          5, 6, 1, 2}),
    GenRowName{});

TEST(YokeParamsFile, WhatTheDialogCouldNeverHoldIsRefusedOrCut) {
    YokeParams p;
    // The third line holds ex 1 and 2, mode 9, springs nan and 0, height inf, then 5, 7 and −3 for
    // the extra cases, snow and wind. Its six impossible values each fall back on their own, while
    // the valid ones beside them are kept.
    const std::string text = std::string(40, 'T') +
                             "\n8000\n1 2 9 nan 0 inf 5 7 -3\n\n\n\n0\n\n\n"
                             "4\n 8 0 0 0 0 1 1 1\n 0 4 0 0 0 1 1 1\n 0 0 0 0 0 nan 1 1\n"
                             " 7 3 100 0 0 1 1 1\n";
    const YokeParamsRead r = yoke_params_parse(text, p);
    EXPECT_EQ(p.type_name, std::string(15, 'T'));
    EXPECT_EQ(p.factor_mode, 0) << "mode 9 does not exist";
    EXPECT_EQ(p.c_left, 0);
    EXPECT_EQ(p.site_height, 300);
    EXPECT_EQ(p.extra_unit_cases, 0);
    EXPECT_EQ(p.snow_choice, 0);
    EXPECT_EQ(p.wind_choice, 0);
    // The text counts as the user does: case 0 is listed as "2 ständige Last", so the 8 in the
    // file is load case 10, and point 4 is point 5.
    ASSERT_EQ(r.loads.size(), 1u) << "load case 10, point 5 and a NaN force are refused";
    EXPECT_EQ(r.loads[0].load_case, 7);
    // There is one note per kind of trouble, not per value: the six replaced values share one, and
    // so do the three refused loads.
    EXPECT_EQ(r.notes.size(), 3u) << "cut, replaced, refused";
}

// A force of 1000 fills its "%8.3lf" column and one of -1000 runs over it, so the values touch
// ("    45001000.000", "-1000.0001000.000"); read by blanks they would run together.
TEST(YokeParamsFile, ForcesAtTheEndOfTheirRangeTouchTheirNeighboursAndAreReadBack) {
    const std::vector<YokeLoad> loads = {{3, 1, 40000, 0, 5000, -1000, -1000, -1000},
                                         {2, 2, 0, 0, 0, 1000, -1000, 1000},
                                         {0, 0, 100, 0, 4500, 1000, 1000, 1000},
                                         {7, 3, -40000, -999999, 0, -1000, 1000, -0.001}};
    YokeParams back;
    // Writer and reader are tested against each other here, as the reader must split the line by
    // the same rule by which the writer lets columns overflow.
    const YokeParamsRead r = yoke_params_parse(yoke_params_text(yoke_sample_params(), loads), back);
    ASSERT_EQ(r.loads.size(), loads.size());
    EXPECT_TRUE(r.notes.empty());
    for (size_t i = 0; i < loads.size(); ++i) {
        const YokeLoad& a = loads[i];
        const YokeLoad& b = r.loads[i];
        // The spare value is compared too: −999999 has no use in this test, but it must not shift
        // the columns behind it.
        EXPECT_EQ(std::tie(a.load_case, a.point, a.ex, a.spare, a.ez),
                  std::tie(b.load_case, b.point, b.ex, b.spare, b.ez))
            << i;
        EXPECT_EQ(std::tie(a.fx, a.fy, a.fz), std::tie(b.fx, b.fy, b.fz)) << i;
    }
}

TEST(YokeParamsFile, NoLoadsWritesTenLinesTheTenthZero) {
    const std::string text = yoke_params_text(yoke_sample_params(), {});
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // The count line is written even when it is zero, so a file without loads has the same
    // ten-line head as any other.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[9], "0");
    // Whole numbers and the height take 8 columns, the two springs 16 with an exponent. The order
    // is ex left and right, mode, springs left and right, height, extra cases, snow and wind.
    EXPECT_EQ(lines[2],
              "     120     250       1    -1.00000e+00     2.50000e+04   812.0       1       1"
              "       2");
}

TEST(YokeParamsFile, BesideThePositionAndAFailedSaveKeepsTheOldFile) {
    test::TempDir dir;
    host_set_config_dir(dir / "config");
    std::filesystem::create_directories(dir / "work");
    RTFX_SetCurrentFile((dir / "work" / "Joch.rmo").c_str());
    EXPECT_EQ(yoke_params_path(), dir / "work" / "Joch.gen");

    const auto file = dir / "work" / "Joch.gen";
    yoke_write_file(file, "old");
    // The folder loses its write permission, but the old file stays writable itself. A save that
    // overwrote it in place would succeed, so the expected error shows that saving needs a new
    // entry in the folder.
    std::filesystem::permissions(
        dir / "work", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string error = yoke_params_save(file, yoke_sample_params(), {});
    // Restored before the checks, so that the temporary folder can be emptied even when one of
    // them fails.
    std::filesystem::permissions(dir / "work", std::filesystem::perms::owner_all);
    // Root is not held back by folder permissions, so the save succeeds there and the two checks
    // would prove nothing.
    if (::geteuid() != 0) {
        EXPECT_NE(error, "");
        EXPECT_EQ(yoke_read_file(file), "old");
    }
    // The current file and the configuration folder are global to the process; without this reset
    // later tests would still point into the deleted folder.
    RTFX_SetCurrentFile("");
    host_set_config_dir(dir / "gone");
}

// A folder, a pipe nobody writes into or a link to an endless device in place of the parameter
// file or the catalogue: nothing blocks or runs away, the parameters are the defaults, the loads
// none, and the note or the error names the file and why.
class YokeOddFile : public ::testing::TestWithParam<test::OddFile> {
  protected:
    test::TempDir dir;
};

TEST_P(YokeOddFile, ParameterFileGivesTheDefaultsAndSaysWhy) {
    const auto file = dir / "Joch.gen";
    test::make_odd_file(file, GetParam());
    // Starts from filled parameters, so the checks show that a failed load really resets them:
    // ex_left goes from 120 to the default and the type name from "TA 1" to empty.
    YokeParams p = yoke_sample_params();
    const YokeParamsRead r = yoke_params_load(file, p);
    YokeParams defaults = yoke_sample_params();
    yoke_params_defaults(defaults);
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(r.loads.empty());
    EXPECT_EQ(p.ex_left, defaults.ex_left);
    EXPECT_EQ(p.site_height, defaults.site_height);
    EXPECT_EQ(p.type_name, "");
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], "Die Jochparameter " + file.string() + " können nicht gelesen werden:\n" +
                              kNotPlainFile + "\nEs gelten die Vorgaben.");
}

TEST_P(YokeOddFile, CatalogueIsRefusedWithTheReason) {
    const auto file = dir / "rumo.qbn";
    test::make_odd_file(file, GetParam());
    YokeCatalogue c;
    std::string error;
    EXPECT_FALSE(yoke_catalogue_load(file, c, error));
    EXPECT_TRUE(c.types.empty());
    EXPECT_EQ(error, "Der Jochkatalog kann nicht gelesen werden:\n" + file.string() + ": " +
                         kNotPlainFile);
}

INSTANTIATE_TEST_SUITE_P(Kinds, YokeOddFile, ::testing::ValuesIn(test::kOddFiles),
                         [](const auto& kind) { return test::odd_file_name(kind.param); });

// found is false here as it is for an unreadable file; only the empty notes tell the two apart. A
// position without a parameter file is the normal first opening and must not raise a message.
TEST(YokeOddFile, AMissingParameterFileIsNoFault) {
    test::TempDir dir;
    YokeParams p = yoke_sample_params();
    const YokeParamsRead r = yoke_params_load(dir / "fehlt.gen", p);
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(r.notes.empty());
    EXPECT_EQ(p.ex_left, 50);
}

}  // namespace
}  // namespace rumo
