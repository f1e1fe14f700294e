// The result document's builder: what it dispatches for each code of the output list, the state
// each result set hands its items, the sort orders, and a cancel in the middle of a chapter.
#include "output/result_document.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/combinations.h"
#include "output/output_codes.h"
#include "platform/combinations/ladex.h"
#include "platform/host/host.h"
#include "platform/rtf/rtf_document.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "tests/platform/rtf/rtf_check.h"
#include "tests/support/recording_sinks.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// Clears the chapter first, so that a shorter list leaves no records of a longer one behind.
void store_output_list(const std::vector<int32_t>& codes) {
    dbm_clear(CHAP_DOKU);
    int r = 0;
    for (const DokuRecord& rec : output_list_pack(codes)) dbm_put(CHAP_DOKU, ++r, &rec);
}

// Takes a plain function pointer, so a lambda passed here cannot capture anything. A test that
// needs a local value edits the header itself.
void edit_header(void (*edit)(SystemRecord&)) {
    SystemRecord s;
    dbm_get(CHAP_RUMO, 1, &s);
    edit(s);
    dbm_put(CHAP_RUMO, 1, &s);
}

// Record numbers of a chapter in its sort order.
std::vector<int> sorted_numbers(int ic) {
    // The sort order holds slots counted from 0, while records count from 1: {4, 2, 1, 0} becomes
    // 5, 3, 2, 1.
    std::vector<int> out;
    for (int32_t slot : dbm_store().sort_order(ic)) out.push_back(slot + 1);
    return out;
}

// Members and couplings 1, 2, 3, 5 (start node, end node, name), listed 5, 3, 2, 1; coordinate
// systems and nodes 1, 2 listed 2, 1.
void objects_in_a_custom_order() {
    // The names and nodes contain ties on purpose: 2 and 5 share a name, 3 and 5 share both nodes,
    // so the number has to decide. Number 4 is left out to have a gap in the records.
    const struct {
        int nr, a, b;
        const char* name;
    } objects[] = {{1, 3, 1, "Riegel"}, {2, 1, 7, "Dach"}, {3, 1, 2, "Stiel"}, {5, 1, 2, "Dach"}};
    for (const auto& o : objects) {
        StabRecord m;
        m.nr = o.nr;
        m.node_a = o.a;
        m.node_b = o.b;
        std::memcpy(m.name, o.name, std::strlen(o.name));
        dbm_put(CHAP_STAB, o.nr, &m);
        KoppRecord k;
        k.nr = o.nr;
        k.node_a = o.a;
        k.node_b = o.b;
        std::memcpy(k.name, o.name, std::strlen(o.name));
        dbm_put(CHAP_KOPP, o.nr, &k);
    }
    for (int n : {1, 2}) {
        KosyRecord c;
        c.nr = n;
        dbm_put(CHAP_KOSY, n, &c);
        KnotRecord k;
        k.nr = n;
        dbm_put(CHAP_KNOT, n, &k);
    }
    // The orders are set after all records are stored. Slot 3, the unused number 4, does not occur
    // in them.
    for (int ic : {CHAP_STAB, CHAP_KOPP}) dbm_store().set_sort_order(ic, {4, 2, 1, 0});
    for (int ic : {CHAP_KOSY, CHAP_KNOT}) dbm_store().set_sort_order(ic, {1, 0});
}

// Gives every test a new model, an open document and writers that record instead of writing. The
// expected calls can then be compared as plain text, without looking into the RTF.
class ResultDocument : public ::testing::Test {
  protected:
    // The configuration directory lies in the temporary directory, so that no settings of the
    // machine take part. A test may replace single writers afterwards.
    void SetUp() override {
        host_set_config_dir(dir / "config");
        model_init(SYS_SPACE_FRAME);
        ASSERT_EQ(RTFX_OpenDoc((dir / "doc.rtf").c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
        record_every_writer();
    }
    // Undoes all the global state a test can leave behind, including what a failed or cancelled
    // run left open. The writers have to go because they hold a pointer to this fixture.
    void TearDown() override {
        rtf_discard_document();
        rtf_writers() = RtfWriters{};
        calc_set_job_driver(RUN_DOCUMENT, nullptr);
        combi_close();
        status_cancel_reset();
        dbm_free_chapters();
    }

    // Every writer records its call; items also what the set handed them: case filter, prepared
    // combination, abbreviation and the first four row flags.
    void record_every_writer() {
        RtfWriters& w = rtf_writers();
        for (const FixedChapter& f : kFixedChapters)
            w.chapters[f.code] = [this, code = f.code](int level) {
                calls.push_back("chapter " + std::to_string(code) + " L" + std::to_string(level));
            };
        w.set_ladex = [this](int level, int k) {
            calls.push_back("ladex L" + std::to_string(level) + " " + std::to_string(k));
        };
        w.set_collectives = [this](int level, int group, int kind) {
            calls.push_back("collectives L" + std::to_string(level) + " " + std::to_string(group) +
                            " " + std::to_string(kind));
        };
        w.set_quake = [this](int level) { calls.push_back("quake L" + std::to_string(level)); };
        // Key 140 gets a writer too. The list with 11140 then shows that the builder skips a code
        // that is not among its titles even if a writer exists for it.
        std::vector<int> keys = {140};  // no item of the document
        for (const ItemTitle& t : kItemTitles) keys.push_back(t.key);
        for (int key : keys)
            w.items[key] = [this](int level, int code, int filter) {
                std::string flags;
                // The flags and the mode are read at the moment of the call, because the next
                // result set overwrites them.
                for (int q = 0; q < 4; ++q) flags += g_rtf_cases[q] ? '1' : '0';
                calls.push_back("item " + std::to_string(code) + " L" + std::to_string(level) +
                                " f" + std::to_string(filter) + " m" +
                                std::to_string(combi_mode()) + " " + g_rtf_case_abbrev + " " +
                                flags);
            };
    }

    test::TempDir dir;
    test::RecordingMessages messages;
    std::vector<std::string> calls;
};

// One case of the dispatch test: the records to prepare, the output list and the calls it must
// lead to, in order. The setup may be null when the new model is enough.
struct DispatchRow {
    const char* name;
    void (*setup)();
    std::vector<int32_t> list;
    std::vector<std::string> calls;
};

// Makes a failing case appear by its name instead of as a dump of bytes.
void PrintTo(const DispatchRow& row, std::ostream* os) {
    *os << row.name;
}

class ResultDocumentDispatch : public ResultDocument,
                               public ::testing::WithParamInterface<DispatchRow> {};

// The setup runs before the list is stored and the document written, since the builder takes the
// case flags from the stored records. Comparing the whole vector also finds surplus calls and a
// wrong order.
TEST_P(ResultDocumentDispatch, CallsTheWritersWithTheSetsState) {
    if (GetParam().setup) GetParam().setup();
    store_output_list(GetParam().list);
    EXPECT_EQ(rtf_write_document(), 1);
    EXPECT_EQ(calls, GetParam().calls);
}

// Load case 2 is switched off, so the flags read 1010.
void three_load_cases() {
    for (int n : {1, 2, 3}) {
        StlbRecord lc;
        lc.nr = n;
        lc.output = n == 2 ? 0 : 1;
        dbm_put(CHAP_STLB, n, &lc);
    }
}

// Twelve modes make the check collective number 13, the filter f13 expected after 23000. The load
// cases are added to show that a later set returns to filter 0 and to its own flags.
void twelve_modes() {
    for (int n = 1; n <= 12; ++n) {
        DynaRecord m;
        m.output = 1;
        dbm_put(CHAP_DYNA, n, &m);
    }
    three_load_cases();
}

// Mode 2 is switched off, so the flags read 1010 and the place after the last mode stays 0.
void three_modes() {
    for (int n : {1, 2, 3}) {
        DynaRecord m;
        m.output = n == 2 ? 0 : 1;
        dbm_put(CHAP_DYNA, n, &m);
    }
}

// More modes than an object has rows for: the flags end at their last row.
void modes_beyond_the_rows() {
    // Two modes more than there are rows: without a limit the flags would be written past the end
    // of their array.
    for (int n = 1; n <= RESULT_ROWS_MAX + 2; ++n) {
        DynaRecord m;
        m.output = 1;
        dbm_put(CHAP_DYNA, n, &m);
    }
}

// Collectives 1..3: nonlinear results for 1 and 3, first-order results for 2 and 3.
void three_collectives() {
    // The flags count just the collectives that have results of the kind asked for. Nonlinear
    // results exist for 1 and 3, both switched on, which gives 1100. First-order results exist for
    // 2 and 3, of which 2 is switched off, which gives 0100.
    const struct { int output, nl_code, first_code; } rows[] = {{1, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    int n = 0;
    for (const auto& r : rows) {
        StnbRecord c;
        c.nr = ++n;
        c.output = r.output;
        c.nl_code = r.nl_code;
        c.first_code = r.first_code;
        dbm_put(CHAP_STNB, n, &c);
    }
}

// Together, the superposition setting and a load case assigned to an action lead to the call
// "ladex L3 1" and to combination mode 51.
void load_case_of_an_action() {
    edit_header([](SystemRecord& s) { s.superposition = 3; });
    StlbRecord lc;
    lc.nr = 1;
    lc.action = 1;
    dbm_put(CHAP_STLB, 1, &lc);
}

// An expected entry such as "item 11320 L3 f0 m0 Lastf. 1010" reads: code, heading level, case
// filter, combination mode, abbreviation, first four flags. For combined sets the mode is the last
// two digits before the zeros, 22 for 522000 and 24 for 424000, and the digit in front is the
// group. Section checks such as 14350 need a combination even for single collectives, so they run
// in mode 24 while 14320 beside them stays at 0. The last four codes of the fixed chapters lead to
// no call.
INSTANTIATE_TEST_SUITE_P(
    Lists, ResultDocumentDispatch,
    ::testing::Values(
        DispatchRow{"InputDataHeadingOnly", nullptr, {OUT_INPUT_DATA}, {}},
        DispatchRow{
            "FixedChaptersAtTheirLevels",
            nullptr,
            {300000, 310000, 380000, 201000, 202000, 204000, 203000, 303000, 403000, 500000, 600000,
             700000, 800000, 101000, 102000, 103000, 104000},
            {"chapter 300000 L2", "chapter 310000 L3", "chapter 380000 L3", "chapter 201000 L2",
             "chapter 202000 L2", "chapter 204000 L2", "chapter 203000 L2", "chapter 303000 L2",
             "chapter 403000 L2", "chapter 500000 L2", "chapter 600000 L2", "chapter 700000 L2",
             "chapter 800000 L2"}},
        DispatchRow{"NegativeCodesActAsPositive",
                    three_load_cases,
                    {-OUT_LB_HEADING, -11000, 11320, -370000},
                    {"item 11320 L3 f0 m0 Lastf. 1010", "chapter 370000 L3"}},
        DispatchRow{"ItemsWithoutAWriterAreSkipped",
                    three_load_cases,
                    {11000, 11140, 11309, 11343, 11361, 11100},
                    {"item 11100 L3 f0 m0 Lastf. 1010"}},
        DispatchRow{"CheckCollectiveAfterTwelveModesThenLoadCasesAgain",
                    twelve_modes,
                    {23000, 23320, 11000, 11320},
                    {"item 23320 L3 f13 m0 Koll. 1000", "item 11320 L3 f0 m0 Lastf. 1010"}},
        DispatchRow{"ModesLeaveTheRowOfTheCheckCollectiveOut",
                    three_modes,
                    {13000, 13100},
                    {"item 13100 L3 f0 m0 Freq. 1010"}},
        DispatchRow{"MoreModesThanRowsKeepTheirFlagsInBounds",
                    modes_beyond_the_rows,
                    {13000, 13100},
                    {"item 13100 L3 f0 m0 Freq. 1111"}},
        DispatchRow{"SingleCollectivesFlaggedByTheirOwnResults",
                    three_collectives,
                    {12000, 12320, 14000, 14320},
                    {"collectives L3 -1 2", "item 12320 L3 f0 m0 Koll. 1100", "collectives L3 -1 1",
                     "item 14320 L3 f0 m0 Koll. 0100"}},
        DispatchRow{"GroupsCombineTheirCollectives",
                    three_collectives,
                    {522000, 522320, 424000, 424100},
                    {"collectives L3 5 2", "item 522320 L3 f0 m22 Koll. 0000", "collectives L3 4 1",
                     "item 424100 L3 f0 m24 Koll. 0000"}},
        DispatchRow{"SectionChecksOfSingleCollectivesCombineThemAlone",
                    three_collectives,
                    {14000, 14350, 14320},
                    {"collectives L3 -1 1", "item 14350 L3 f0 m24 Koll. 0100",
                     "item 14320 L3 f0 m0 Koll. 0100"}},
        DispatchRow{"VerificationOfTheDesignCode",
                    load_case_of_an_action,
                    {151000, 151320},
                    {"ladex L3 1", "item 151320 L3 f0 m51 Komb. 0000"}},
        DispatchRow{
            "EarthquakeAndOneSpectrum",
            three_modes,
            {143000, 143320, 333000, 333130},
            {"quake L3", "item 143320 L3 f0 m43 Komb. 0000", "item 333130 L3 f0 m33 Spektr. 0000"}},
        DispatchRow{"UnknownKindWritesNoHeadingAndEndsTheCaseFilter",
                    twelve_modes,
                    {23000, 99000, 99320},
                    {"item 99320 L3 f0 m0 Koll. 0000"}}),
    [](const ::testing::TestParamInfo<DispatchRow>& p) { return std::string(p.param.name); });

// One case of the sort test. Members and couplings share the expected order because both chapters
// were filled with the same numbers, nodes and names.
struct SortRow {
    const char* name;
    int option;
    bool results;
    std::vector<int> members;  // and couplings
    std::vector<int> coordinate_systems;
};

void PrintTo(const SortRow& row, std::ostream* os) {
    *os << row.name;
}

class ResultDocumentSorts : public ResultDocument, public ::testing::WithParamInterface<SortRow> {};

// The list needs no chapter, as the sorting belongs to the start of the document and not to the
// writers. After a complete run the new order stays in the store, where it is read back.
TEST_P(ResultDocumentSorts, MembersAndCouplingsFollowTheDocumentsOrder) {
    objects_in_a_custom_order();
    const int option = GetParam().option;
    SystemRecord s;
    dbm_get(CHAP_RUMO, 1, &s);
    s.doc_sort = option;
    dbm_put(CHAP_RUMO, 1, &s);
    // One stored result record is enough for the model to count as calculated. The coordinate
    // systems then keep their order 2, 1, while the nodes are put in order in every case.
    if (GetParam().results) {
        ResultRecord r;
        dbm_put(CHAP_EVLB, 1, &r);
    }
    store_output_list({OUT_INPUT_DATA});
    ASSERT_EQ(rtf_write_document(), 1);
    EXPECT_EQ(sorted_numbers(CHAP_STAB), GetParam().members);
    EXPECT_EQ(sorted_numbers(CHAP_KOPP), GetParam().members);
    EXPECT_EQ(sorted_numbers(CHAP_KOSY), GetParam().coordinate_systems);
    EXPECT_EQ(sorted_numbers(CHAP_KNOT), (std::vector<int>{1, 2}));
}

// By name, the two "Dach" 2 and 5 come first, then "Riegel" 1 and "Stiel" 3. By start node, 3 and
// 5 (1 to 2) precede 2 (1 to 7) and 1 (3 to 1). By end node, 1 comes first and 2 last. An option
// without a meaning leaves 5, 3, 2, 1.
INSTANTIATE_TEST_SUITE_P(
    Options, ResultDocumentSorts,
    ::testing::Values(SortRow{"ByNumber", 0, false, {1, 2, 3, 5}, {1, 2}},
                      SortRow{"ByNameThenNumber", 1, false, {2, 5, 1, 3}, {1, 2}},
                      SortRow{"ByStartNodeEndNodeNumber", 2, false, {3, 5, 2, 1}, {1, 2}},
                      SortRow{"ByEndNodeStartNodeNumber", 3, false, {1, 3, 5, 2}, {1, 2}},
                      SortRow{"AnyOtherOptionKeepsTheOrder", 7, false, {5, 3, 2, 1}, {1, 2}},
                      SortRow{"WithResultsOnlyNodesArePacked", 2, true, {3, 5, 2, 1}, {2, 1}}),
    [](const ::testing::TestParamInfo<SortRow>& p) { return std::string(p.param.name); });

TEST_F(ResultDocument, CancelInATableUndoesTheSortsAndReleasesCombinationAndSession) {
    objects_in_a_custom_order();
    // Sort option 2 would turn the members into 3, 5, 2, 1, so finding 5, 3, 2, 1 after the cancel
    // proves that the order was restored.
    edit_header([](SystemRecord& s) {
        s.doc_sort = 2;
        s.superposition = 3;
    });
    three_collectives();
    int session = 0;
    bool session_open = false;
    rtf_writers().chapters[OUT_STAB] = [&](int) {
        // The builder's session is the one before a new one.
        const int next = LADEX_StartSession();
        // Session numbers are consecutive, so opening and at once closing another one gives the
        // builder's number as next - 1. Its entries are counted here, while the document is still
        // being written, and checked after the run.
        LADEX_CloseSession(next);
        session = next - 1;
        session_open = LADEX_GetNumOfNachweise(session) > 0;
        const double widths[] = {2.0, 4.0};
        RTFX_BeginTable(2, widths);
        RTFX_CellText("1");
        status_out(STATUS_CANCEL);
        status_out(STATUS_TEXT_CANCELABLE, 0, 0, "Stäbe");
        RTFX_CellText("never written");
    };
    // 522000 stands before the member chapter so that a combination is active when the cancel
    // comes.
    store_output_list({OUT_INPUT_DATA, 522000, OUT_STAB, OUT_LB_HEADING});
    calc_set_job_driver(RUN_DOCUMENT, rtf_document_job);
    EXPECT_EQ(calc_thread(RUN_DOCUMENT), RUN_CANCELLED);

    EXPECT_EQ(sorted_numbers(CHAP_STAB), (std::vector<int>{5, 3, 2, 1}));
    EXPECT_EQ(sorted_numbers(CHAP_KOPP), (std::vector<int>{5, 3, 2, 1}));
    EXPECT_EQ(sorted_numbers(CHAP_KOSY), (std::vector<int>{2, 1}));
    EXPECT_EQ(sorted_numbers(CHAP_KNOT), (std::vector<int>{2, 1}));
    // Mode 0 means that no combination is left open, although the run never reached its normal
    // end.
    EXPECT_EQ(combi_mode(), 0);
    EXPECT_TRUE(session_open);
    // Closing returns 0 because the builder has already closed this session itself. The count
    // taken in the writer shows that it was open before.
    EXPECT_EQ(LADEX_CloseSession(session), 0);
    // A cancel is no error and must not bring up a message box.
    EXPECT_TRUE(messages.boxes.empty());

    // The file is read after closing, when the begun row and the document have been completed.
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    std::ifstream in(dir / "doc.rtf", std::ios::binary);
    const std::string rtf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const test::RtfCheck check = test::check_rtf(rtf);
    EXPECT_TRUE(check.ok) << check.problem;
    // The row with its one written cell counts as a full row, and the second cell's text must not
    // appear.
    EXPECT_EQ(check.rows, 1);
    EXPECT_EQ(rtf.find("never written"), std::string::npos);
}

TEST_F(ResultDocument, EmptyListWritesNothingAndTheJobFailsWithAMessage) {
    msg_out(MSGKIND_CAPTION, "KV-RUMO");
    // The direct call reports failure by its result. As one message box is expected after both
    // calls, just one of them may show the text.
    EXPECT_EQ(rtf_write_document(), 0);
    calc_set_job_driver(RUN_DOCUMENT, rtf_document_job);
    EXPECT_EQ(calc_thread(RUN_DOCUMENT), RUN_FATAL);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, BoxKind::error);
    EXPECT_EQ(messages.boxes[0].text, "Keine Kapitel für die Ausgabe gewählt!");
    messages_reset();
}

class RecordingProgress final : public ProgressSink {
  public:
    void set_position(int percent) override { positions.push_back(percent); }
    std::vector<int> positions;
};

TEST_F(ResultDocument, ProgressCountsTheCodesOfTheList) {
    RecordingProgress progress;
    // The progress object is local, so it has to be detached before the test ends. Otherwise the
    // status output would keep a pointer to it.
    status_attach(nullptr, &progress);
    store_output_list({OUT_INPUT_DATA, OUT_KOSY, OUT_KNOT, OUT_STAB});
    EXPECT_EQ(rtf_write_document(), 1);
    status_attach(nullptr, nullptr);
    // Four codes make steps of 100 / 4 = 25 percent. The first position is 0, and 100 follows
    // after the last code.
    EXPECT_EQ(progress.positions, (std::vector<int>{0, 25, 50, 75, 100}));
}

}  // namespace
}  // namespace rumo
