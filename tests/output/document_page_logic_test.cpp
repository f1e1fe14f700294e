// The document page's rules: names and paths, list lines, packed settings, the trees and the
// creation of a document over an existing one.
#include "output/document_page_logic.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "output/document_install.h"
#include "output/output_codes.h"
#include "output/result_document.h"
#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "platform/host/position_lock.h"
#include "platform/rtf/rtf_document.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "tests/support/odd_files.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

std::string safe_name(std::string s) {
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return s.empty() ? "blank" : s;
}

// ---- paths

struct PathRow {
    const char* label;
    const char* position;
    const char* name;
    const char* expected;  // "" refused
};

void PrintTo(const PathRow& row, std::ostream* os) {
    *os << row.label;
}
class DocumentPath : public ::testing::TestWithParam<PathRow> {};
TEST_P(DocumentPath, FollowsTheNameRule) {
    const PathRow& r = GetParam();
    EXPECT_EQ(document_path(r.position, r.name).string(), r.expected);
    EXPECT_EQ(document_name_valid(r.name), *r.expected != '\0');
}
INSTANTIATE_TEST_SUITE_P(
    Rows, DocumentPath,
    ::testing::Values(PathRow{"blank", "/p/Rahmen.rmo", "", "/p/Rahmen.rtf"},
                      PathRow{"blanks", "/p/Rahmen.rmo", "   ", "/p/Rahmen.rtf"},
                      PathRow{"stat", "/p/Rahmen.rmo", "stat", "/p/Rahmen~stat.rtf"},
                      PathRow{"umlaut", "/p/Rahmen.rmo", "Prüfung 2", "/p/Rahmen~Prüfung 2.rtf"},
                      PathRow{"tilde_position", "/p/a~b.rmo", "stat", "/p/a~b~stat.rtf"},
                      PathRow{"parent", "/p/Rahmen.rmo", "../x", ""},
                      PathRow{"slash", "/p/Rahmen.rmo", "a/b", ""},
                      PathRow{"backslash", "/p/Rahmen.rmo", "a\\b", ""},
                      PathRow{"dot_first", "/p/Rahmen.rmo", ".x", ""},
                      PathRow{"control", "/p/Rahmen.rmo", "a\tb", ""},
                      PathRow{"too_long", "/p/Rahmen.rmo", "abcdefghijabcdefghijabcdefghijab", ""},
                      // Counted in characters, as the record holds them: 31 "ä" are 62 bytes.
                      PathRow{"umlauts_full", "/p/R.rmo", "äääääääääääääääääääääääääääääää",
                              "/p/R~äääääääääääääääääääääääääääääää.rtf"},
                      PathRow{"umlauts_too_long", "/p/R.rmo", "ääääääääääääääääääääääääääääääää",
                              ""}),
    [](const auto& p) { return std::string(p.param.label); });

// ---- list lines and the selected name

TEST(DocumentList, LineHasTheNameAtThe21stCharacterAndParsesBack) {
    std::tm t{};
    t.tm_mday = 5;
    t.tm_mon = 2;
    t.tm_year = 2026 - 1900;
    t.tm_hour = 9;
    t.tm_min = 7;
    const std::string line = document_list_line(t, "a~b~stat.rtf");
    EXPECT_EQ(line, "05.03.2026  09:07   a~b~stat.rtf");
    EXPECT_EQ(line.find("a~b"), 20u);
    EXPECT_EQ(document_list_file(line), "a~b~stat.rtf");
    EXPECT_EQ(document_list_file("05.03.2026"), "");
}

struct NameRow {
    const char* stem;
    const char* file;
    const char* expected;
};

void PrintTo(const NameRow& row, std::ostream* os) {
    *os << "\"" << row.stem << "\", \"" << row.file << "\"";
}
class SelectedName : public ::testing::TestWithParam<NameRow> {};
TEST_P(SelectedName, IsTakenAfterThePositionsOwnName) {
    EXPECT_EQ(document_selected_name(GetParam().stem, GetParam().file), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Rows, SelectedName,
    ::testing::Values(NameRow{"R", "R~stat.rtf", "stat"}, NameRow{"R", "R.rtf", ""},
                      NameRow{"a~b", "a~b~stat.rtf", "stat"}, NameRow{"a~b", "a~b.rtf", ""},
                      NameRow{"R", "R~x.y.rtf", "x.y"}, NameRow{"R", "Q~x.rtf", ""}),
    [](const auto& p) { return safe_name(std::string(p.param.stem) + "_" + p.param.file); });

// "R~x.rtf" beside "R~x.rmo" is the main document of the position "R~x", not one of R's.
TEST(DocumentList, ListsTheMainDocumentFirstAndOnlyThisPositionsDocuments) {
    test::TempDir dir;
    for (const char* f : {"R~b.rtf", "R~a.rtf", "R.rtf", "Q~a.rtf", "R~c.txt", "R.rmo", "R~x.rmo",
                          "R~x.rtf", "R~x~a.rtf"})
        std::ofstream(dir / f) << "x";
    std::vector<std::string> names;
    for (const DocumentFile& f : document_files(dir / "R.rmo")) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"R.rtf", "R~a.rtf", "R~b.rtf"}));
}

struct ButtonsRow {
    int selected;
    DocumentListButtons expected;
};

void PrintTo(const ButtonsRow& row, std::ostream* os) {
    *os << "selected " << row.selected;
}
class ListButtons : public ::testing::TestWithParam<ButtonsRow> {};
TEST_P(ListButtons, FollowTheSelection) {
    const DocumentListButtons b = document_list_buttons(GetParam().selected);
    const DocumentListButtons& e = GetParam().expected;
    EXPECT_EQ(b.show, e.show);
    EXPECT_EQ(b.remove, e.remove);
    EXPECT_EQ(b.graphic, e.graphic);  // 1603
    EXPECT_EQ(b.numeric, e.numeric);  // 1604
}
INSTANTIATE_TEST_SUITE_P(Rows, ListButtons,
                         ::testing::Values(ButtonsRow{0, {false, false, false, false}},
                                           ButtonsRow{1, {true, true, true, true}},
                                           ButtonsRow{2, {true, true, false, false}}),
                         [](const auto& p) {
                             return "selected" + std::to_string(p.param.selected);
                         });

// ---- packed settings

TEST(DocumentSettings, DivisionsKeepNAcrossTheModes) {
    int32_t v = -4;
    std::vector<int32_t> seen;
    for (bool spacing : {false, true}) seen.push_back(v = divisions_toggle(v, spacing));
    EXPECT_EQ(seen, (std::vector<int32_t>{4, -4}));
}

TEST(DocumentSettings, SectionDigitsSplitAndMergeBack) {
    for (int32_t v : {1, 2, 3, 13, 101, 113}) {
        const SectionDigits d = section_digits_split(v);
        EXPECT_EQ(section_digits_merge(d), v) << v;
    }
    const SectionDigits d = section_digits_split(113);
    EXPECT_EQ(d.projection, 2);
    EXPECT_TRUE(d.large);
    EXPECT_TRUE(d.plates);
}

TEST(DocumentSettings, LoadTransferValueAndItsListEntry) {
    EXPECT_EQ(load_transfer_value(151, true), 151120);
    EXPECT_EQ(load_transfer_value(11, false), 11130);
    EXPECT_EQ(load_transfer_value(0, true), 0);
    const std::vector<int> entries = {0, 151, 251, 11};
    EXPECT_EQ(load_transfer_index(entries, 251130), 2);
    EXPECT_EQ(load_transfer_index(entries, 11120), 3);
    EXPECT_EQ(load_transfer_index(entries, 999120), 0);
}

TEST(DocumentSettings, PlaneFrameOffersOnlyItsOwnGoverningQuantities) {
    const uint8_t plane[6] = {1, 0, 1, 0, 1, 0};  // ux uz ry
    const char* names[] = {"wx", "wy", "wz", "Øx", "Øy", "Øz", "Nx", "Vy", "Vz", "Mx", "My", "Mz"};
    std::vector<std::string> off;
    for (int i = 0; i < 12; ++i)
        if (!leading_quantity_enabled(i, plane)) off.push_back(names[i]);
    EXPECT_EQ(off, (std::vector<std::string>{"wy", "Øx", "Øz", "Vy", "Mx", "Mz"}));
}

struct BlockRow {
    const char* label;
    const char* title;
    int flags;
    std::string expected;
};

void PrintTo(const BlockRow& row, std::ostream* os) {
    *os << row.label;
}
class OptionBlock : public ::testing::TestWithParam<BlockRow> {};
TEST_P(OptionBlock, HoldsTheTitlesAndTheChosenParts) {
    using namespace std::string_literals;
    EXPECT_EQ(document_option_block("KV-RUMO", GetParam().title, GetParam().flags),
              GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Rows, OptionBlock,
    ::testing::Values(
        BlockRow{"plain", "Halle", 0, std::string("Titel=KV-RUMO\0@T=Halle\0\0", 24)},
        BlockRow{"all", "", 7, std::string("Titel=KV-RUMO\0@T=\0toc\0dbl1\0ebl\0\0", 32)},
        BlockRow{"markup_kept_plain", "{\\b x}", 2,
                 std::string("Titel=KV-RUMO\0@T={\\b x}\0dbl1\0\0", 30)},
        BlockRow{"control_dropped", "a\nb", 4, std::string("Titel=KV-RUMO\0@T=ab\0ebl\0\0", 25)},
        // The record holds Windows-1252: "Maß°".
        BlockRow{"windows_1252", "Ma\xDF\xB0", 0,
                 std::string("Titel=KV-RUMO\0@T=Ma\xC3\x9F\xC2\xB0\0\0", 25)},
        BlockRow{"windows_1252_euro", "\x80 5", 0,
                 std::string("Titel=KV-RUMO\0@T=\xE2\x82\xAC 5\0\0", 24)},
        // A title the last build stored as typed (UTF-8) reads as typed.
        BlockRow{"utf8_of_the_last_build", "M\xC3\xBCller", 0,
                 std::string("Titel=KV-RUMO\0@T=M\xC3\xBCller\0\0", 26)}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(OptionBlockBound, LongTitlesStayWithin260Bytes) {
    const std::string block =
        document_option_block(std::string(300, 'P'), std::string(300, 'T'), 7);
    EXPECT_LE(block.size(), 260u);
    EXPECT_EQ(block.substr(block.size() - 14), std::string("toc\0dbl1\0ebl\0\0", 14));
    EXPECT_NE(block.find("@T=" + std::string(63, 'T') + '\0'), std::string::npos);
}

TEST(OptionBlockBound, ATitleOfTheFieldsLengthInUmlautsIsWholeInTheBlock) {
    std::string umlauts;
    for (int i = 0; i < 63; ++i) umlauts += "\xC3\xBC";
    const std::string block = document_option_block("Ebenes Stabwerk", std::string(63, '\xFC'), 7);
    EXPECT_LE(block.size(), 260u);
    EXPECT_NE(block.find(std::string("Titel=Ebenes Stabwerk\0@T=", 25) + umlauts + '\0'),
              std::string::npos);
}

// ---- trees

DocumentModel linear_steel_model() {
    DocumentModel m;
    m.materials = 2;
    m.linear = true;
    m.actions = true;
    m.dynamic = true;
    m.quake_dirs = 7;
    m.verifications = {"Tragfähigkeit"};
    m.load_cases = {{11, "L1 = g", false}, {21, "L2 = s", false}};
    return m;
}

class NoChecks : public ::testing::TestWithParam<int> {};
TEST_P(NoChecks, SetOffersNoCheckItems) {
    const int set = GetParam();
    OutputTree tree;
    OutputTree::Item* parent = tree.add(nullptr, 1, CHECK_OFF, set, "set");
    document_result_items(tree, parent, set, linear_steel_model());
    ASSERT_FALSE(parent->children.empty());
    for (const auto& c : parent->children) {
        EXPECT_LT(c->data - set, 340) << c->data;
    }
}
INSTANTIATE_TEST_SUITE_P(Sets, NoChecks, ::testing::Values(11000, 13000, 133000, 41000),
                         [](const auto& p) { return "set" + std::to_string(p.param); });

TEST(ChapterTree, SetsWithChecksOfferSteelChecks) {
    OutputTree tree;
    OutputTree::Item* parent = tree.add(nullptr, 1, CHECK_OFF, 151000, "set");
    document_result_items(tree, parent, 151000, linear_steel_model());
    std::vector<int> items;
    for (const auto& c : parent->children) items.push_back(c->data - 151000);
    EXPECT_EQ(items, (std::vector<int>{350, 341, 130, 320, 300, 310, 110}));
}

class TreeStore : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        model_init(SYS_SPACE_FRAME);
    }
    void TearDown() override { dbm_free_chapters(); }
    test::TempDir dir;
};

TEST_F(TreeStore, PartlyCheckedSetIsRestoredPartlyChecked) {
    const DocumentModel m = linear_steel_model();
    {
        OutputTree chapters, cases;
        document_chapter_tree(chapters, m);
        document_tree_click(chapters, chapters.find(11000 + 300));
        EXPECT_EQ(chapters.find(11000)->check, CHECK_PART);
        output_selection_store(chapters, cases);
    }
    OutputTree again;
    document_chapter_tree(again, m);
    EXPECT_EQ(again.find(11000 + 300)->check, CHECK_ON);
    EXPECT_EQ(again.find(11000)->check, CHECK_PART);
    EXPECT_EQ(again.find(OUT_LB_HEADING)->check, CHECK_PART);
    EXPECT_EQ(again.find(151000)->check, CHECK_OFF);
}

// Whatever the chapter tree offers for a model that has everything is served by the program's
// document set-up: every fixed chapter and result item has its writer and every result set the
// set writer the builder calls for it, so a ticked item never vanishes without a word.
TEST(DocumentSetUp, EveryItemThePageOffersHasAWriter) {
    DocumentModel m;
    m.materials = 2 | 4 | 8 | 16;
    m.actions = m.check_collective = true;
    m.linear = m.nonlinear = m.first_order = m.dynamic = true;
    m.coordinate_systems = m.couplings = true;
    m.quake_dirs = 7;
    m.verifications = {"Tragfähigkeit", "Gebrauchstauglichkeit"};
    m.letters = {0, 19};
    OutputTree tree;
    document_chapter_tree(tree, m);
    ASSERT_NE(tree.find(151000 + 350), nullptr) << "the checks per cross-section are offered";

    rtf_writers() = RtfWriters{};
    document_install();
    const RtfWriters& w = rtf_writers();
    const std::vector<int> headings = {OUT_INPUT_DATA, OUT_LB_HEADING, OUT_NB_HEADING,
                                       OUT_DB_HEADING, OUT_N1_HEADING};
    std::vector<std::string> missing;
    int items = 0;
    for (const OutputTree::Item* i = tree.first(); i; i = tree.next(i)) {
        const OutputCode c = output_code_decode(i->data);
        const std::string what = std::to_string(c.value) + " " + i->text;
        if (c.item != 0) {
            ++items;
            const auto it = w.items.find(c.item);
            if (it == w.items.end() || !it->second) missing.push_back(what);
        } else if (std::find(headings.begin(), headings.end(), c.value) != headings.end()) {
            continue;  // written by the builder itself
        } else if (output_fixed_title(c.value) != nullptr) {
            const auto it = w.chapters.find(c.value);
            if (it == w.chapters.end() || !it->second) missing.push_back(what);
        } else if (c.kind == RSET_LB_LADEX) {
            if (!w.set_ladex) missing.push_back(what);
        } else if (c.kind == RSET_NB_SINGLE || c.kind == RSET_N1_SINGLE ||
                   c.kind == RSET_NB_GROUP || c.kind == RSET_N1_GROUP) {
            if (!w.set_collectives) missing.push_back(what);
        } else if (c.kind == RSET_DB_QUAKE) {
            if (!w.set_quake) missing.push_back(what);
        }
    }
    rtf_writers() = RtfWriters{};
    calc_set_job_driver(RUN_DOCUMENT, nullptr);
    EXPECT_GT(items, 100);
    EXPECT_EQ(missing, std::vector<std::string>{});
}

// Modes as the calculation stores them: record i is mode i, its own number field stays 0.
TEST_F(TreeStore, EveryModeTickedIsStoredForTheSingleModeOutput) {
    const double freqs[] = {1.25, 3.5, 7.125};
    for (int i = 1; i <= 3; ++i) {
        DynaRecord d;
        d.freq = freqs[i - 1];
        dbm_put(CHAP_DYNA, i, &d);
    }
    ResultRecord r;
    r.source = RESULT_DYNAMIC;
    dbm_put(CHAP_EVDB, 1, &r);

    const DocumentModel m = document_model_read(false);
    OutputTree chapters, cases;
    document_chapter_tree(chapters, m);
    document_case_tree(cases, m);
    OutputTree::Item* heading = cases.find(CASE_MODE);
    ASSERT_NE(heading, nullptr);
    std::vector<std::pair<int, std::string>> shown;
    for (const auto& c : heading->children) shown.emplace_back(c->data, c->text);
    EXPECT_EQ(shown, (std::vector<std::pair<int, std::string>>{
                         {13, "F1 = 1.2500Hz"}, {23, "F2 = 3.5000Hz"}, {33, "F3 = 7.1250Hz"}}));

    document_tree_click(cases, heading);
    output_selection_store(chapters, cases);
    for (int i = 1; i <= 3; ++i) {
        DynaRecord d;
        ASSERT_TRUE(dbm_get(CHAP_DYNA, i, &d));
        EXPECT_EQ(d.output, 1) << "mode " << i;
        EXPECT_EQ(d.freq, freqs[i - 1]) << "mode " << i;
    }
}

// The case tree shows a load case's name as the record holds it (Windows-1252).
TEST_F(TreeStore, LoadCaseNamesAreReadAsWritten) {
    StlbRecord lc;
    lc.nr = 1;
    std::memcpy(lc.name, "St\xE4ndig \x80", 10);
    dbm_put(CHAP_STLB, 1, &lc);
    const DocumentModel m = document_model_read(false);
    ASSERT_EQ(m.load_cases.size(), 1u);
    EXPECT_EQ(m.load_cases[0].text, "L1 = Ständig €");
}

// The verification sets follow the superposition's design code (EN 1990 6.10, 6.11a, 6.12,
// 6.14b, 6.15b, 6.16b; DIN 18800-1 7.2), whatever the code base of the materials.
struct VerificationRow {
    const char* label;
    int superposition;
    int norm;  // code base
    std::vector<std::string> names;
};

void PrintTo(const VerificationRow& row, std::ostream* os) {
    *os << row.label;
}
class VerificationSets : public TreeStore, public ::testing::WithParamInterface<VerificationRow> {};
TEST_P(VerificationSets, AreThoseOfTheSuperposition) {
    const VerificationRow& row = GetParam();
    SystemRecord sys;
    ASSERT_TRUE(dbm_get(CHAP_RUMO, 1, &sys));
    sys.superposition = row.superposition;
    sys.norm = row.norm;
    dbm_put(CHAP_RUMO, 1, &sys);
    StlbRecord lc;
    lc.nr = 1;
    lc.action = 1;
    dbm_put(CHAP_STLB, 1, &lc);
    ResultRecord r;
    r.source = RESULT_LINEAR;
    dbm_put(CHAP_EVLB, 1, &r);

    const DocumentModel m = document_model_read(false);
    EXPECT_EQ(m.verifications, row.names);
    OutputTree tree;
    document_chapter_tree(tree, m);
    std::vector<std::string> sets;
    for (int k = 1; k <= 9; ++k)
        if (const OutputTree::Item* set = tree.find(k * 100000 + RSET_LB_LADEX * 1000))
            sets.push_back(set->text);
    EXPECT_EQ(sets, row.names);
}
INSTANTIATE_TEST_SUITE_P(
    Codes, VerificationSets,
    ::testing::Values(VerificationRow{"en_with_din_base",
                                      3,
                                      200,
                                      {"GZT ständig/vorübergehend", "GZT außergewöhnlich",
                                       "GZT Erdbeben", "GZG charakteristisch", "GZG häufig",
                                       "GZG quasi-ständig"}},
                      VerificationRow{"din18800_with_en_base",
                                      0,
                                      1100,
                                      {"Grundkombinationen", "Außergewöhnliche Kombinationen",
                                       "Gebrauchstauglichkeit"}}),
    [](const auto& p) { return std::string(p.param.label); });

// ---- the output settings the page writes back

// A page record that differs from the stored one in every field.
ListRecord page_settings() {
    ListRecord page;
    page.first_page = 7;
    page.doc_flags = 5;
    page.section_view = 113;
    page.result_sel = 151120;
    page.at_discontinuities = 0;
    page.divisions = 6;
    page.spacing = 0.5;
    page.stress_step_member = 0.3;
    page.stress_step_section = 2.0;
    page.tol_hinged = 1.0;
    page.tol_splice = 2.0;
    page.tol_corner = 3.0;
    set_field_text(page.title, sizeof page.title,
                   "Halle S\xFC"
                   "d");
    set_field_text(page.doc_numeric, sizeof page.doc_numeric, "Dach");
    set_field_text(page.doc_graphic, sizeof page.doc_graphic, "bilder");
    page.leading_mask = 0x30;
    page.label_decimals = 2;
    return page;
}

// What other dialogs changed while the page was open (the view's decimals on "Anzeigeparameter",
// the hand-over's tolerance angles) survives the page's store; every field the page edits is the
// page's.
TEST_F(TreeStore, PageStoresItsOwnFieldsIntoTheRecordAsItStands) {
    ListRecord elsewhere = default_list_record();
    elsewhere.label_decimals = 4;
    elsewhere.tol_hinged = 12.0;
    elsewhere.tol_splice = 45.0;
    elsewhere.tol_corner = 30.0;
    ASSERT_GT(dbm_put(CHAP_LIST, 1, &elsewhere), 0);
    const ListRecord page = page_settings();
    document_settings_store(page);

    ListRecord stored;
    ASSERT_GT(dbm_get(CHAP_LIST, 1, &stored), 0);
    EXPECT_EQ(stored.label_decimals, 4);
    EXPECT_EQ(stored.tol_hinged, 12.0);
    EXPECT_EQ(stored.tol_splice, 45.0);
    EXPECT_EQ(stored.tol_corner, 30.0);
    // The rest is the page's, byte for byte.
    ListRecord expected = page;
    expected.label_decimals = 4;
    expected.tol_hinged = 12.0;
    expected.tol_splice = 45.0;
    expected.tol_corner = 30.0;
    EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0);
}

// Without a record the fields the page does not edit take the model's defaults.
TEST_F(TreeStore, PageStoresOverTheDefaultsWhereThereIsNoRecord) {
    dbm_clear(CHAP_LIST);
    document_settings_store(page_settings());
    ListRecord stored;
    ASSERT_GT(dbm_get(CHAP_LIST, 1, &stored), 0);
    const ListRecord defaults = default_list_record();
    EXPECT_EQ(stored.label_decimals, defaults.label_decimals);
    EXPECT_EQ(stored.tol_splice, defaults.tol_splice);
    EXPECT_EQ(stored.first_page, 7);
    EXPECT_STREQ(stored.doc_numeric, "Dach");
}

struct NumberRow {
    const char* label;
    const char* text;
    int decimals;
    double min, max;
    std::optional<double> expected;
};
void PrintTo(const NumberRow& row, std::ostream* os) {
    *os << row.label;
}
class NumberField : public ::testing::TestWithParam<NumberRow> {};
TEST_P(NumberField, TakesTheTextAsTheFieldDoes) {
    const NumberRow& r = GetParam();
    EXPECT_EQ(document_number_value(r.text, r.decimals, r.min, r.max), r.expected);
}
INSTANTIATE_TEST_SUITE_P(
    Rows, NumberField,
    ::testing::Values(NumberRow{"point", "1.5", 2, 0.1, 999.99, 1.5},
                      NumberRow{"comma", "1,25", 2, 0.1, 999.99, 1.25},
                      NumberRow{"cut_not_rounded", "0.129", 2, 0.1, 999.99, 0.12},
                      NumberRow{"blanks_and_plus", " +12 ", 0, 0, 99999, 12.0},
                      NumberRow{"integer_cut", "3.9", 0, 1, 20, 3.0},
                      NumberRow{"below", "0.05", 2, 0.1, 999.99, std::nullopt},
                      NumberRow{"above", "21", 0, 1, 20, std::nullopt},
                      NumberRow{"empty", "", 0, 0, 99999, std::nullopt},
                      NumberRow{"letters", "12a", 0, 0, 99999, std::nullopt},
                      NumberRow{"not_finite", "nan", 2, 0.1, 999.99, std::nullopt}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(TreeClick, PartlyGoesToCheckedCheckedToUnchecked) {
    OutputTree tree;
    OutputTree::Item* root = tree.add(nullptr, 1, CHECK_OFF, 1, "root");
    OutputTree::Item* a = tree.add(root, 0, CHECK_ON, 2, "a");
    tree.add(root, 0, CHECK_OFF, 3, "b");
    tree.sync_check();
    std::vector<int> states = {root->check};
    for (int i = 0; i < 2; ++i) {
        document_tree_click(tree, root);
        states.push_back(root->check);
    }
    EXPECT_EQ(states, (std::vector<int>{CHECK_PART, CHECK_ON, CHECK_OFF}));
    document_tree_click(tree, a);
    EXPECT_EQ(root->check, CHECK_PART);
}

// ---- creating

struct ModeRow {
    bool exists;
    DocumentAnswer answer;
    int mode;
};

void PrintTo(const ModeRow& row, std::ostream* os) {
    *os << (row.exists ? "existing, " : "new, ") << "answer " << static_cast<int>(row.answer);
}
std::string mode_row_name(const ModeRow& r) {
    static const char* const answers[] = {"yes", "no", "cancel"};
    return std::string(r.exists ? "exists_" : "new_") + answers[static_cast<int>(r.answer)];
}
class OpenMode : public ::testing::TestWithParam<ModeRow> {};
TEST_P(OpenMode, FollowsTheQuestion) {
    EXPECT_EQ(document_open_mode(GetParam().exists, GetParam().answer), GetParam().mode);
}
INSTANTIATE_TEST_SUITE_P(Rows, OpenMode,
                         ::testing::Values(ModeRow{true, DocumentAnswer::yes, RTFX_MODE_CONTINUE},
                                           ModeRow{true, DocumentAnswer::no, RTFX_MODE_NEW},
                                           ModeRow{true, DocumentAnswer::cancel, -1},
                                           ModeRow{false, DocumentAnswer::cancel, RTFX_MODE_NEW}),
                         [](const auto& p) { return mode_row_name(p.param); });

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct CreateRow {
    const char* label;
    const char* name;
    bool chapters;  // something checked
    DocumentAnswer answer;
    int run;  // exit code of the job
    DocumentResult result;
    bool old_kept;
};

void PrintTo(const CreateRow& row, std::ostream* os) {
    *os << row.label;
}
class CreateDocument : public ::testing::TestWithParam<CreateRow> {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        model_init(SYS_SPACE_FRAME);
    }
    void TearDown() override {
        rtf_discard_document();
        dbm_free_chapters();
    }
    test::TempDir dir;
    test::RecordingMessages messages;
};
TEST_P(CreateDocument, KeepsTheOldDocumentUnlessARunSucceeded) {
    const CreateRow& r = GetParam();
    // The position one folder down, so that "../x" stays inside this test's own folder.
    const fs::path folder = dir / "pos";
    fs::create_directory(folder);
    const fs::path position = folder / "R.rmo";
    const fs::path target = document_path(position, r.name);
    const std::string old = "{\\rtf1\\ansi old document\\par}";
    if (!target.empty()) std::ofstream(target, std::ios::binary) << old;
    if (r.chapters) {
        const std::vector<DokuRecord> recs = output_list_pack({OUT_SYSTEM_PROTOCOL});
        dbm_put(CHAP_DOKU, 1, &recs[0]);
    }
    int runs = 0;
    DocumentCreate request;
    request.position = position;
    request.name = r.name;
    request.options = document_option_block("KV-RUMO", "T", 0);
    request.ask = [&] { return r.answer; };
    request.run = [&](int job) {
        EXPECT_EQ(job, RUN_DOCUMENT);
        ++runs;
        RTFX_Paragraph(1, "Neu");
        return r.run;
    };
    EXPECT_EQ(document_create(request), r.result);
    EXPECT_FALSE(rtf_document_open());
    if (target.empty()) {
        EXPECT_EQ(runs, 0);
        EXPECT_FALSE(fs::exists(folder / "x.rtf"));
        EXPECT_FALSE(fs::exists(dir / "x.rtf"));
        return;
    }
    if (r.old_kept) {
        EXPECT_EQ(bytes_of(target), old);
    } else {
        EXPECT_NE(bytes_of(target).find("Neu"), std::string::npos);
    }
    if (r.result == DocumentResult::written && r.answer == DocumentAnswer::yes) {
        EXPECT_NE(bytes_of(target).find("old document"), std::string::npos) << "continued";
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{target.filename().string()})) << "no temporary files";
}
// A folder, a pipe nobody writes into or a link to an endless device under the document's name:
// it is no document to continue, so nothing is asked; it is never read, nothing runs, and the
// message names the document and what stands there.
class ContinueOddDocument : public ::testing::TestWithParam<test::OddFile> {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        model_init(SYS_SPACE_FRAME);
    }
    void TearDown() override {
        rtf_discard_document();
        dbm_free_chapters();
    }
    test::TempDir dir;
    test::RecordingMessages messages;
};
TEST_P(ContinueOddDocument, IsRefusedWithTheReason) {
    const fs::path position = dir / "R.rmo";
    const fs::path target = document_path(position, "");
    test::make_odd_file(target, GetParam());
    const std::vector<DokuRecord> recs = output_list_pack({OUT_SYSTEM_PROTOCOL});
    dbm_put(CHAP_DOKU, 1, &recs[0]);
    int runs = 0, asked = 0;
    DocumentCreate request;
    request.position = position;
    request.options = document_option_block("KV-RUMO", "T", 0);
    request.ask = [&] {
        ++asked;
        return DocumentAnswer::yes;
    };
    request.run = [&](int) {
        ++runs;
        return RUN_OK;
    };
    EXPECT_EQ(document_create(request), DocumentResult::open_failed);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(rtf_document_open());
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Das Dokument kann nicht geöffnet werden:\n" +
                                          target.string() + ": " + kNotPlainFile);
    EXPECT_FALSE(fs::is_regular_file(target)) << "left as it was";
}
INSTANTIATE_TEST_SUITE_P(Kinds, ContinueOddDocument, ::testing::ValuesIn(test::kOddFiles),
                         [](const auto& kind) { return test::odd_file_name(kind.param); });

// Records the status texts with the thread that set them.
class RecordingBar final : public StatusBarSink {
  public:
    void set_text(int, int, std::string_view text) override {
        std::lock_guard lock(mutex);
        texts.emplace_back(std::string(text), std::this_thread::get_id());
    }
    void clear() override {}
    std::mutex mutex;
    std::vector<std::pair<std::string, std::thread::id>> texts;
};

class DocumentRun : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        model_init(SYS_SPACE_FRAME);
    }
    void TearDown() override {
        rtf_discard_document();
        dbm_free_chapters();
    }
    test::TempDir dir;
    test::RecordingMessages messages;
};

// The program's document job closes the document on the worker: when the run returns, the
// document is already in its file, and the status line said so from the worker's thread.
TEST_F(DocumentRun, ProgramsJobClosesTheDocumentOnTheWorker) {
    const fs::path position = dir / "R.rmo";
    const std::vector<DokuRecord> recs = output_list_pack({OUT_SYSTEM_PROTOCOL});
    dbm_put(CHAP_DOKU, 1, &recs[0]);
    document_install();
    RecordingBar bar;
    status_attach(&bar, nullptr);
    bool open_after_run = true, written_after_run = false;
    DocumentCreate request;
    request.position = position;
    request.options = document_option_block("KV-RUMO", "T", 0);
    request.run = [&](int job) {
        const int rc = calc_run(job);
        open_after_run = rtf_document_open();
        written_after_run = fs::exists(document_path(position, ""));
        return rc;
    };
    EXPECT_EQ(document_create(request), DocumentResult::written);
    status_attach(nullptr, nullptr);
    calc_set_job_driver(RUN_DOCUMENT, nullptr);
    rtf_writers() = RtfWriters{};
    EXPECT_FALSE(open_after_run);
    EXPECT_TRUE(written_after_run);
    EXPECT_NE(bytes_of(document_path(position, "")).find("Systemprotokoll"), std::string::npos);
    const auto saving = std::find_if(bar.texts.begin(), bar.texts.end(), [](const auto& t) {
        return t.first == "Dokument wird gespeichert ...";
    });
    ASSERT_NE(saving, bar.texts.end());
    EXPECT_NE(saving->second, std::this_thread::get_id());
    EXPECT_TRUE(messages.boxes.empty());
}

// "Erstellen", "Nein" on a document that cannot be written when the program's job closes it (a
// folder took its name meanwhile): one message names the document and the reason, and what
// stands there stays.
TEST_F(DocumentRun, ADocumentThatCannotBeWrittenIsSaidWithItsReason) {
    const fs::path position = dir / "R.rmo";
    const fs::path target = document_path(position, "");
    std::ofstream(target, std::ios::binary) << "{\\rtf1\\ansi old document\\par}";
    const std::vector<DokuRecord> recs = output_list_pack({OUT_SYSTEM_PROTOCOL});
    dbm_put(CHAP_DOKU, 1, &recs[0]);
    document_install();
    msg_out(MSGKIND_CAPTION, "KV-RUMO");
    DocumentCreate request;
    request.position = position;
    request.options = document_option_block("KV-RUMO", "T", 0);
    request.ask = [] { return DocumentAnswer::no; };
    request.run = [&](int job) {
        fs::remove(target);
        fs::create_directories(target / "inhalt");
        return calc_run(job);
    };
    document_create(request);
    calc_set_job_driver(RUN_DOCUMENT, nullptr);
    rtf_writers() = RtfWriters{};
    EXPECT_FALSE(rtf_document_open());
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Das Dokument kann nicht geschrieben werden!\n" +
                                          target.string() + ": " + kNotPlainFile);
    EXPECT_TRUE(fs::is_directory(target / "inhalt"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string>{target.filename().string()})) << "no temporary files";
    messages_reset();
}

// A name whose document is another position's: "x" beside a position "R~x" (its model file, or
// only its live lock as a new position has) makes "R~x.rtf", R~x's main document. Refused before
// anything is asked or run, with a box that names that position; its document stays. A name of
// R's own beside them is written.
class OtherPositionsDocument : public DocumentRun {};
TEST_F(OtherPositionsDocument, IsRefusedBeforeTheQuestion) {
    const fs::path position = dir / "R.rmo";
    std::ofstream(dir / "R~x.rmo") << "R~x's model";
    std::ofstream(dir / "R~x.rtf", std::ios::binary) << "{\\rtf1\\ansi R~x's document\\par}";
    PositionLock lock;
    ASSERT_EQ(lock.acquire(dir / "R~neu.rmo"), PositionLock::Result::taken);
    const std::vector<DokuRecord> recs = output_list_pack({OUT_SYSTEM_PROTOCOL});
    dbm_put(CHAP_DOKU, 1, &recs[0]);
    for (const char* name : {"x", "neu", "xy"}) {
        SCOPED_TRACE(name);
        messages.boxes.clear();
        int runs = 0, asked = 0;
        DocumentCreate request;
        request.position = position;
        request.name = name;
        request.options = document_option_block("KV-RUMO", "T", 0);
        request.ask = [&] {
            ++asked;
            return DocumentAnswer::no;
        };
        request.run = [&](int) {
            ++runs;
            RTFX_Paragraph(1, "Neu");
            return RUN_OK;
        };
        const fs::path target = document_path(position, name);
        const std::string before = bytes_of(target);
        if (std::string(name) == "xy") {
            EXPECT_EQ(document_create(request), DocumentResult::written);
            EXPECT_TRUE(messages.boxes.empty());
            continue;
        }
        EXPECT_EQ(document_create(request), DocumentResult::refused);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(runs, 0);
        ASSERT_EQ(messages.boxes.size(), 1u);
        const fs::path other = dir / (std::string("R~") + name + ".rmo");
        EXPECT_EQ(messages.boxes[0].text, "Das Dokument \"" + target.string() +
                                              "\" gehört zur Position \"" + other.string() +
                                              "\"; bitte einen anderen Namen wählen.");
        EXPECT_EQ(bytes_of(target), before);
    }
}

// The page header of every page names the position's system type. The titles are told apart by
// their plain-letter parts, whichever way the writer escapes the umlauts.
struct HeaderRow {
    const char* label;
    int type;
    const char* title;
};

void PrintTo(const HeaderRow& row, std::ostream* os) {
    *os << row.label;
}
class PageHeader : public DocumentRun, public ::testing::WithParamInterface<HeaderRow> {};
TEST_P(PageHeader, NamesTheSystemType) {
    const fs::path position = dir / "R.rmo";
    const std::vector<DokuRecord> recs = output_list_pack({OUT_SYSTEM_PROTOCOL});
    dbm_put(CHAP_DOKU, 1, &recs[0]);
    DocumentCreate request;
    request.position = position;
    request.options = document_option_block(document_product_title(GetParam().type), "T", 0);
    request.run = [](int) {
        RTFX_Paragraph(0, "Text");
        return RUN_OK;
    };
    ASSERT_EQ(document_create(request), DocumentResult::written);
    const std::string rtf = bytes_of(document_path(position, ""));
    const size_t header = rtf.find("{\\header");
    ASSERT_NE(header, std::string::npos);
    const std::string head = rtf.substr(header, rtf.find('}', header) - header);
    for (const char* title : {"Ebenes Stabwerk", "gerrost", "umliches Stabwerk"})
        EXPECT_EQ(head.find(title) != std::string::npos, title == std::string(GetParam().title))
            << title << " in " << head;
}
INSTANTIATE_TEST_SUITE_P(
    Types, PageHeader,
    ::testing::Values(HeaderRow{"plane_frame", SYS_PLANE_FRAME, "Ebenes Stabwerk"},
                      HeaderRow{"grillage", SYS_GRILLAGE, "gerrost"},
                      HeaderRow{"space_frame", SYS_SPACE_FRAME, "umliches Stabwerk"}),
    [](const auto& p) { return std::string(p.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Rows, CreateDocument,
    ::testing::Values(CreateRow{"replace_cancelled", "stat", true, DocumentAnswer::no,
                                RUN_CANCELLED, DocumentResult::run_failed, true},
                      CreateRow{"replace_failed", "", true, DocumentAnswer::no, RUN_FATAL,
                                DocumentResult::run_failed, true},
                      CreateRow{"continue_cancelled", "stat", true, DocumentAnswer::yes,
                                RUN_CANCELLED, DocumentResult::run_failed, true},
                      CreateRow{"question_cancelled", "stat", true, DocumentAnswer::cancel, RUN_OK,
                                DocumentResult::stopped, true},
                      CreateRow{"nothing_checked", "stat", false, DocumentAnswer::no, RUN_OK,
                                DocumentResult::refused, true},
                      CreateRow{"continue_written", "stat", true, DocumentAnswer::yes, RUN_OK,
                                DocumentResult::written, false},
                      CreateRow{"replace_written", "stat", true, DocumentAnswer::no, RUN_OK,
                                DocumentResult::written, false},
                      CreateRow{"outside_folder", "../x", true, DocumentAnswer::no, RUN_OK,
                                DocumentResult::refused, true}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace rumo
