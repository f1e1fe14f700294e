// Output codes: decoding, item titles in both languages, the output list in DOKU with the case
// flags, and the check marks of a tree restored from it.
#include "output/output_codes.h"

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/output_selection.h"
#include "platform/host/host.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// One stored code and the parts expected from it. The rows fit index * 100000 + kind * 1000 +
// item, so 2524310 splits into index 25, kind 24 and item 310. The sign is not part of the split:
// -11000 gives the same parts as 11000.
struct DecodeRow {
    const char* name;
    int32_t stored;
    int index, kind, item, source, component;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// messages; without it the struct would appear as raw bytes.
void PrintTo(const DecodeRow& row, std::ostream* os) {
    *os << row.name;
}

class OutputCodeDecode : public ::testing::TestWithParam<DecodeRow> {};

TEST_P(OutputCodeDecode, GivesItsParts) {
    const DecodeRow& r = GetParam();
    const OutputCode c = output_code_decode(r.stored);
    EXPECT_EQ(c.index, r.index);
    EXPECT_EQ(c.kind, r.kind);
    EXPECT_EQ(c.item, r.item);
    // Source and component are derived, not stored: kind 70 gives source 0 and kind 83 gives 3,
    // the units digit, while item 320 gives component 2 and item 648 gives 4, the tens digit.
    EXPECT_EQ(c.source(), r.source);
    EXPECT_EQ(c.component(), r.component);
}

// The INT_MIN row guards the handling of the sign: its magnitude 2147483648 does not fit into an
// int32_t, so a plain negation in that type would overflow. The row names become test names, so
// they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Codes, OutputCodeDecode,
    ::testing::Values(
        DecodeRow{"InternalForcesOfNonlinearCollective3", 3 * 100000 + 12 * 1000 + 320, 3, 12, 320,
                  RESULTS_NB, 2},
        DecodeRow{"PartlyCheckedLinearSetReadAsPositive", -11000, 0, 11, 0, RESULTS_LB, 0},
        DecodeRow{"VerticalSpectrumSupportReactions", 333130, 3, 33, 130, RESULTS_DB, 3},
        DecodeRow{"FirstOrderGroupZMemberDeformations", 2524310, 25, 24, 310, RESULTS_N1, 1},
        DecodeRow{"FixedChapterOfMembers", 370000, 3, 70, 0, 0, 0},
        // 2147483648 = 21474 × 100000 + 83 × 1000 + 648
        DecodeRow{"LowestInt32FromAFile", INT_MIN, 21474, 83, 648, 3, 4}),
    [](const ::testing::TestParamInfo<DecodeRow>& p) { return std::string(p.param.name); });

// Compares the whole sequence, so a key that is added, dropped or moved fails here. The ranges
// include both ends: 3 single keys, 36 from the four ranges of nine, 7 + 1 + 21 up to 336, then 10
// and 6 make 84.
TEST(OutputCodes, ItemTitlesAreTheEightyFourKeysInTheirOrder) {
    std::vector<int> expected = {0, 100, 110};
    auto range = [&](int from, int to) {
        for (int k = from; k <= to; ++k) expected.push_back(k);
    };
    range(120, 128);
    range(130, 138);
    range(220, 228);
    range(230, 238);
    range(300, 306);
    expected.push_back(309);
    range(310, 316);
    range(320, 326);
    range(330, 336);
    // Listed singly because this stretch is no plain range: 343 stands before 342, and 346 to 349
    // and 353 do not occur.
    for (int k : {340, 341, 343, 342, 344, 345, 350, 351, 352, 354}) expected.push_back(k);
    range(360, 365);
    std::vector<int> keys;
    for (const ItemTitle& t : kItemTitles) keys.push_back(t.key);
    EXPECT_EQ(keys, expected);
}

TEST(OutputCodes, FixedChapterTitlesFollowTheEarthquakeCode) {
    EXPECT_EQ(std::size(kFixedChapters), 24u);
    EXPECT_STREQ(output_fixed_title(OUT_STAB), "Stäbe");
    EXPECT_STREQ(output_fixed_title(OUT_N1_EQUILIBRIUM), "Gleichgewichtskontrolle");
    EXPECT_STREQ(output_fixed_title(OUT_SPECTRA, 0), "Antwortspektren DIN 4149");
    EXPECT_STREQ(output_fixed_title(OUT_SPECTRA, 1), "Antwortspektren SIA 261");
    EXPECT_STREQ(output_fixed_title(OUT_SPECTRA, 2), "Antwortspektren DIN EN 1998");
    EXPECT_STREQ(output_fixed_title(OUT_SPECTRA, 3), "Antwortspektren DIN EN 1998/NA");
    // A code that belongs to no fixed chapter gives a null pointer, so callers have to test the
    // result before using it as text.
    EXPECT_EQ(output_fixed_title(11000), nullptr);
}

// Language files that tell the two groups apart.
class OutputChapterTitle : public ::testing::Test {
  protected:
    // Each language file holds a section in brackets, then pairs of a "<" line with the German
    // text and a ">" line with its translation. The two files translate the same German words
    // differently, so the title found reveals which file was used.
    void SetUp() override {
        host_set_config_dir(dir / "config");
        std::filesystem::create_directory(dir / "loc");
        std::ofstream(dir / "loc" / "rumo_i.englisch.loc")
            << "[rumo_dlg_main]\n<Schnittgrößen\n>Internal forces (input)\n<Texte\n>Texts "
               "(input)\n";
        std::ofstream(dir / "loc" / "rumo_o.englisch.loc")
            << "[rumo_dlg_main]\n<Schnittgrößen\n>Internal forces\n<Texte\n>Texts\n";
        loc_set_folder(dir / "loc");
        host_set("setp/LOC/Brix Eingabe", "englisch");
        host_set("setp/LOC/Brix Ausgabe", "englisch");
        // Comes last, once the folder and both languages are set, so that the lookups of the test
        // work from these settings.
        LOC_Clear();
    }
    // Language and folder settings outlast the fixture, so they are put back for the tests that
    // follow. This happens while the temporary directory still exists, since members are destroyed
    // only after TearDown.
    void TearDown() override {
        host_set("setp/LOC/Brix Eingabe", "deutsch");
        host_set("setp/LOC/Brix Ausgabe", "deutsch");
        loc_set_folder({});
        LOC_Clear();
    }
    test::TempDir dir;
};

// A positive key reads the input language and a negative one the output language. Titles without
// an entry in the files, such as those of -300 and 343, stay German. Key 140 lies in the gap
// between 138 and 220 and INT_MIN has no positive counterpart in int; both give the blank, not an
// empty string.
TEST_F(OutputChapterTitle, SignChoosesTheLanguageAndUnknownKeysGiveABlank) {
    const struct {
        int key;
        const char* title;
    } rows[] = {
        {320, "Internal forces (input)"},
        {-320, "Internal forces"},
        {0, "Texts (input)"},  // key 0 matches its entry as an input text
        {-300, "Stabverfomungen lokal"},
        {343, "Ausnutzung Stahl (el+pl)"},
        {999, " "},
        {-999, " "},
        {140, " "},
        {INT_MIN, " "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(output_chapter_title(r.key), r.title);
    }
}

class OutputSelection : public ::testing::Test {
  protected:
    void SetUp() override { model_init(SYS_SPACE_FRAME); }
    void TearDown() override { dbm_free_chapters(); }

    // Record numbers start at 1, and a successful dbm_get returns the number of the record it
    // read, which is checked for each one.
    static std::vector<DokuRecord> doku() {
        std::vector<DokuRecord> recs;
        for (int r = 1; r <= dbm_nrec(CHAP_DOKU); ++r) {
            DokuRecord d;
            EXPECT_EQ(dbm_get(CHAP_DOKU, r, &d), r);
            recs.push_back(d);
        }
        return recs;
    }
};

struct PackRow {
    const char* name;
    int checked;
    size_t records;
    int in_last;  // codes in the last record
};

void PrintTo(const PackRow& row, std::ostream* os) {
    *os << row.name;
}

class OutputSelectionPacking : public OutputSelection,
                               public ::testing::WithParamInterface<PackRow> {};

// All 70 items are in the tree in every row, but only the first `checked` ones are on, so the
// unchecked rest must not take up a place in the records.
TEST_P(OutputSelectionPacking, SixtyFourCodesToARecord) {
    DokuRecord stale;
    stale.code[0] = 370000;
    // Record 3 lies beyond the two records that the largest row needs, so a store that merely
    // overwrote from the start would leave it behind and fail the count.
    dbm_put(CHAP_DOKU, 3, &stale);  // a selection stored before is replaced
    OutputTree chapters, cases;
    for (int i = 1; i <= 70; ++i)
        chapters.add(nullptr, 0, i <= GetParam().checked ? CHECK_ON : CHECK_OFF, i * 1000 + 320,
                     "x");
    output_selection_store(chapters, cases);
    const std::vector<DokuRecord> recs = doku();
    ASSERT_EQ(recs.size(), GetParam().records);
    // With nothing checked there is no last record, and back() on an empty vector is undefined.
    if (recs.empty()) return;
    const DokuRecord& last = recs.back();
    for (int p = 0; p < DOKU_CODES; ++p) {
        // Number of the item expected at place p of the last record. With 65 checked there are two
        // records, so p = 0 gives 1 * 64 + 0 + 1 = 65 and the code 65320; the places after it must
        // be zero.
        const int code = static_cast<int>(recs.size() - 1) * DOKU_CODES + p + 1;
        EXPECT_EQ(last.code[p], p < GetParam().in_last ? code * 1000 + 320 : 0) << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, OutputSelectionPacking,
                         ::testing::Values(PackRow{"NothingChecked", 0, 0, 0},
                                           PackRow{"OneFullRecord", 64, 1, 64},
                                           PackRow{"OneCodeMore", 65, 2, 1}),
                         [](const ::testing::TestParamInfo<PackRow>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(OutputSelection, PartlyCheckedParentsStoreTheirNegatedCodeBeforeTheirCheckedItems) {
    OutputTree chapters, cases;
    auto* input = chapters.add(nullptr, 1, CHECK_OFF, OUT_INPUT_DATA, "Eingabedaten");
    chapters.add(input, 0, CHECK_ON, OUT_KOSY, "Koordinatensysteme");
    chapters.add(input, 0, CHECK_ON, OUT_KNOT, "Knoten");
    auto* lb = chapters.add(nullptr, 1, CHECK_OFF, OUT_LB_HEADING, "LB");
    auto* single = chapters.add(lb, 1, CHECK_OFF, 11000, "einzeln");
    chapters.add(single, 0, CHECK_ON, 11100, "Knotenverformungen lokal");
    chapters.add(single, 0, CHECK_OFF, 11320, "Schnittgrößen");
    auto* ladex = chapters.add(lb, 1, CHECK_OFF, 151000, "GZT");
    chapters.add(ladex, 0, CHECK_ON, 151320, "Schnittgrößen");
    // The parents were added unchecked and get their state from their children here. Both input
    // items are on, so their parent is fully on; 11320 is off, so 11000 is partly on, and that
    // makes the LB heading above it partly on too, although 151000 is full.
    chapters.sync_check();
    output_selection_store(chapters, cases);
    // The list runs parent first, then its children, in tree order. The unchecked 11320 is absent,
    // and the zeros that fill up the record are not returned.
    EXPECT_EQ(output_list_read(),
              (std::vector<int32_t>{OUT_INPUT_DATA, OUT_KOSY, OUT_KNOT, -OUT_LB_HEADING, -11000,
                                    11100, 151000, 151320}));
}

TEST_F(OutputSelection, CaseFlagsAreStoredOnlyIntoRecordsThatWereRead) {
    for (int n : {1, 2}) {
        StlbRecord lc;
        lc.nr = n;
        // Both flags start opposite to the check marks set below, so each has to change: case 1
        // from 0 to 1 and case 2 from 1 to 0.
        lc.output = n == 2 ? 1 : 0;
        dbm_put(CHAP_STLB, n, &lc);
    }
    StnbRecord koll;
    koll.nr = 1;
    dbm_put(CHAP_STNB, 1, &koll);
    DynaRecord mode;
    mode.output = 1;
    dbm_put(CHAP_DYNA, 1, &mode);
    dbm_put(CHAP_DYNA, 2, &mode);

    OutputTree chapters, cases;
    auto* lcs = cases.add(nullptr, 1, CHECK_ON, CASE_LOAD_CASE, "Einzellastfälle");
    // An entry's data is the record number times ten plus the kind of case, which lets one tree
    // carry load cases, collectives and modes together.
    cases.add(lcs, 0, CHECK_ON, 1 * 10 + CASE_LOAD_CASE, "L1");
    cases.add(lcs, 0, CHECK_OFF, 2 * 10 + CASE_LOAD_CASE, "L2");
    cases.add(lcs, 0, CHECK_ON, 7 * 10 + CASE_LOAD_CASE, "L7");  // deleted meanwhile
    auto* kolls = cases.add(nullptr, 1, CHECK_ON, CASE_COLLECTIVE, "Kollektive");
    cases.add(kolls, 0, CHECK_ON, 1 * 10 + CASE_COLLECTIVE, "T1");
    auto* modes = cases.add(nullptr, 1, CHECK_OFF, CASE_MODE, "Eigenfrequenzen");
    cases.add(modes, 0, CHECK_OFF, 2 * 10 + CASE_MODE, "F2");
    output_selection_store(chapters, cases);

    StlbRecord lc;
    ASSERT_EQ(dbm_get(CHAP_STLB, 1, &lc), 1);
    EXPECT_EQ(lc.output, 1);
    ASSERT_EQ(dbm_get(CHAP_STLB, 2, &lc), 2);
    EXPECT_EQ(lc.output, 0);
    // The checked entry for load case 7 must not bring the deleted record back: reading it still
    // gives 0 and the chapter keeps its two records.
    EXPECT_EQ(dbm_get(CHAP_STLB, 7, &lc), 0);
    EXPECT_EQ(dbm_nrec(CHAP_STLB), 2);
    ASSERT_EQ(dbm_get(CHAP_STNB, 1, &koll), 1);
    EXPECT_EQ(koll.output, 1);
    // The headings (data 1, 2, 3) are no cases: mode 1 keeps its flag, mode 2 takes its own.
    ASSERT_EQ(dbm_get(CHAP_DYNA, 1, &mode), 1);
    EXPECT_EQ(mode.output, 1);
    ASSERT_EQ(dbm_get(CHAP_DYNA, 2, &mode), 2);
    EXPECT_EQ(mode.output, 0);
    // The chapter tree was empty, so the case flags were stored without any output list being
    // written.
    EXPECT_EQ(dbm_nrec(CHAP_DOKU), 0);
}

TEST_F(OutputSelection, PartlyCheckedSetIsRestoredUncheckedAndSynchronisedBackToPart) {
    DokuRecord rec;
    rec.code[0] = -11000;
    rec.code[1] = 11100;
    dbm_put(CHAP_DOKU, 1, &rec);
    OutputTree tree;
    auto* set = output_tree_add(tree, nullptr, 1, 11000, "einzeln");
    auto* nodes = output_tree_add(tree, set, 0, 11100, "Knotenverformungen lokal");
    auto* forces = output_tree_add(tree, set, 0, 11320, "Schnittgrößen");
    auto* padding = output_tree_add(tree, nullptr, 0, 0, "Texte");  // zeros only pad a record
    // Adding a node looks only for its own positive code as a check mark, so the stored -11000
    // leaves the set off at first. Its partial state comes back only through sync_check, from one
    // child on and one off.
    EXPECT_EQ(set->check, CHECK_OFF);
    EXPECT_EQ(nodes->check, CHECK_ON);
    EXPECT_EQ(forces->check, CHECK_OFF);
    // The record's unused places hold zero, so a node with code 0 would seem selected if they were
    // taken as stored codes.
    EXPECT_EQ(padding->check, CHECK_OFF);
    tree.sync_check();
    EXPECT_EQ(set->check, CHECK_PART);
    EXPECT_EQ(tree.find(11320), forces);
}

}  // namespace
}  // namespace rumo
