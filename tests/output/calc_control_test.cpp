// The run protocol of the analysis pages and the linear page's logic, without windows: the state
// that follows a click, what it clears and calls, the marked objects after a failed input check,
// a cancel reaching the real linear calculation, and the superposition data of the load cases.
#include "output/calc_control.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "output/linear_page.h"
#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "tests/frame/sample_position.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Names a parameterised case by its row's name.
template <class Info>
std::string row_name(const Info& p) {
    return p.param.name;
}

// Stores one zeroed record at the number after dbm_mrec(ic), so two calls in a row add two
// records. dbm_put is given no length, so the buffer has to be at least as large as a record of
// whichever chapter is passed.
void put_result(int ic) {
    std::array<char, 4096> rec{};
    dbm_put(ic, dbm_mrec(ic) + 1, rec.data());
}

// Writes load case nr directly into its chapter, without going through the page's logic. The name
// is cut to the field and copied without its terminator, so a name that fills the field ends
// without a NUL.
void put_case(int nr, int action, int group, int category, int kled = 0, const char* name = "") {
    StlbRecord lc;
    lc.nr = nr;
    std::memcpy(lc.name, name, std::min(std::strlen(name), sizeof lc.name));
    lc.action = action;
    lc.load_group = group;
    lc.load_cat = category;
    lc.kled = kled;
    dbm_put(CHAP_STLB, nr, &lc);
}

// Returns a copy of the stored load case. A change to it reaches the chapter only through another
// dbm_put, as LinearStatus does.
StlbRecord get_case(int nr) {
    StlbRecord lc;
    dbm_get(CHAP_STLB, nr, &lc);
    return lc;
}

// Gives each test a newly initialised plane frame model and frees the chapters afterwards, so no
// record passes from one test to the next. The header is the test's own copy of the system record;
// assigning to its fields changes nothing in CHAP_RUMO.
class Store : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir.path());
        model_init(SYS_PLANE_FRAME);
        dbm_get(CHAP_RUMO, 1, &header);
    }
    void TearDown() override { dbm_free_chapters(); }
    test::TempDir dir;
    SystemRecord header;
};

// --- The run protocol --------------------------------------------------------------------------

// What the fake calculation does before it returns its code.
enum class Worker { none, results, first_iteration, marks, partial };

// One click: the state and results before it, what the fake run does, and the state, hook calls
// and record count expected after it.
struct ClickRow {
    const char* name;
    CalcPage page;
    CalcPageState start;
    bool results_before;
    Worker worker;
    int code;  // of the fake run
    CalcPageState next;
    // The words the hooks append, in call order. Each ends in a blank except "menus", so a trace
    // without after_click, such as "cancel ", keeps its trailing blank.
    const char* calls;
    int results_after;  // records of the page's chapter
};

// GoogleTest finds this overload by argument lookup, so it must stay in the namespace of ClickRow.
// A failing row is then reported by its name instead of its bytes.
void PrintTo(const ClickRow& row, std::ostream* os) {
    *os << row.name;
}

class RunProtocol : public Store, public ::testing::WithParamInterface<ClickRow> {};

// Every page other than linear and nonlinear falls through to CHAP_EVDB; in the rows below that is
// only the dynamic page.
int page_chapter(CalcPage page) {
    return page == CalcPage::linear      ? CHAP_EVLB
           : page == CalcPage::nonlinear ? CHAP_EVN1
                                         : CHAP_EVDB;
}

// Replaces all hooks by recorders that append to one string, so a single comparison checks both
// which hooks ran and in what order. The state is passed by reference and read back after the
// click.
TEST_P(RunProtocol, StateChaptersAndCalls) {
    const ClickRow& row = GetParam();
    const int ic = page_chapter(row.page);
    if (row.results_before) put_result(ic);
    // Starts at a nonzero value so that the reset to 0 checked below can be seen.
    header.lin_status = 7;
    std::string calls;
    CalcRunHooks hooks;
    hooks.lock = [&](bool on) { calls += on ? "lock " : "unlock "; };
    hooks.refresh = [&] { calls += "refresh "; };
    hooks.clear_marked = [&] { calls += "clear "; };
    hooks.show_marked = [&] { calls += "marked "; };
    hooks.request_cancel = [&] { calls += "cancel "; };
    hooks.after_click = [&] { calls += "menus"; };
    // Stands in for the calculation: it checks the job number, leaves the records the row asks for
    // and returns the row's code. The click has to derive the next state from these two things.
    hooks.run = [&](int job) {
        calls += "run ";
        EXPECT_EQ(job, calc_page_job(row.page));
        EXPECT_EQ(dbm_nrec(ic), 0) << "results are cleared before the run";
        switch (row.worker) {
            case Worker::results:
                put_result(ic);
                break;
            case Worker::first_iteration:
                put_result(CHAP_EVN1);
                break;
            // Two records are already stored when the run reports its cancel. The row expects 0
            // afterwards, so the click itself has to delete them.
            case Worker::partial:
                put_result(ic);
                put_result(ic);
                break;
            // Marks node 2 through its mark field and member 1 through its first linear result
            // index, both set to -1. calc_marked_objects has to find the two in these different
            // fields.
            case Worker::marks: {
                KnotRecord k;
                dbm_get(CHAP_KNOT, 2, &k);
                k.nr = 2;
                k.mark = -1;
                dbm_put(CHAP_KNOT, 2, &k);
                StabRecord s;
                s.nr = 1;
                s.res_first[RES_EVLB] = -1;
                dbm_put(CHAP_STAB, 1, &s);
                break;
            }
            case Worker::none:
                break;
        }
        return row.code;
    };
    CalcPageState state = row.start;
    const int code = calc_page_click(row.page, state, header, hooks);
    EXPECT_EQ(state, row.next);
    EXPECT_EQ(calls, row.calls);
    EXPECT_EQ(dbm_nrec(ic), row.results_after);
    // A click during a run only passes on the cancel, so neither its return value nor lin_status
    // is checked for that row.
    if (row.start != CALC_RUNNING) {
        EXPECT_EQ(code, row.worker == Worker::none && row.code == RUN_OK ? RUN_OK : row.code);
        if (row.page == CalcPage::linear) {
            EXPECT_EQ(header.lin_status, 0);
        }
    }
    if (row.worker == Worker::marks) {
        const MarkedObjects marked = calc_marked_objects();
        EXPECT_EQ(marked.nodes, std::vector<int>{2});
        EXPECT_EQ(marked.members, std::vector<int>{1});
    }
}

// Trace of a complete run: windows are locked and refreshed, and old marks cleared, before the
// worker starts; refresh, unlock and menu update follow it. A cancelled run has the same trace as
// a successful one.
constexpr const char* kRun = "lock refresh clear run refresh unlock menus";

// The failed input check adds "marked" between the run and the second refresh, so the marks exist
// when the windows are redrawn. Deleting results calls unlock without an earlier lock, so an
// unlock hook has to cope with being called on unlocked windows.
INSTANTIATE_TEST_SUITE_P(
    Clicks, RunProtocol,
    ::testing::Values(ClickRow{"idle_runs_to_results", CalcPage::linear, CALC_IDLE, false,
                               Worker::results, RUN_OK, CALC_RESULTS, kRun, 1},
                      ClickRow{"delete_results_without_run", CalcPage::linear, CALC_RESULTS, true,
                               Worker::none, RUN_OK, CALC_IDLE, "refresh unlock menus", 0},
                      ClickRow{"click_while_running_only_cancels", CalcPage::linear, CALC_RUNNING,
                               true, Worker::none, RUN_OK, CALC_RUNNING, "cancel ", 1},
                      ClickRow{"cancelled_run_keeps_no_partial_results", CalcPage::linear,
                               CALC_IDLE, false, Worker::partial, RUN_CANCELLED, CALC_IDLE, kRun,
                               0},
                      ClickRow{"failed_input_check_marks_and_stays_idle", CalcPage::linear,
                               CALC_IDLE, false, Worker::marks, RUN_FATAL, CALC_IDLE,
                               "lock refresh clear run marked refresh unlock menus", 0},
                      ClickRow{"nonlinear_first_iteration_counts_as_results", CalcPage::nonlinear,
                               CALC_IDLE, false, Worker::first_iteration, RUN_OK, CALC_RESULTS,
                               kRun, 1},
                      ClickRow{"dynamic_delete_clears_modes", CalcPage::dynamic, CALC_RESULTS, true,
                               Worker::none, RUN_OK, CALC_IDLE, "refresh unlock menus", 0}),
    row_name<::testing::TestParamInfo<ClickRow>>);

// Resetting the dynamic page has to empty CHAP_DYNA as well as the CHAP_EVDB chapter that the
// click rows count, and return dyn_status from 3 to 0.
TEST_F(Store, DynamicResetClearsEigenmodesAndStatus) {
    put_result(CHAP_DYNA);
    header.dyn_status = 3;
    calc_page_reset(CalcPage::dynamic, header);
    EXPECT_EQ(dbm_nrec(CHAP_DYNA), 0);
    EXPECT_EQ(header.dyn_status, 0);
}

// The real linear calculation of the sample portal frame run through the protocol: once to its
// results, once cancelled by a second click while it runs.
class LinearRun : public Store {
  protected:
    // The header is read a second time because the copy made by Store::SetUp dates from before the
    // frame was built.
    void SetUp() override {
        Store::SetUp();
        sample::build_portal_frame();
        dbm_get(CHAP_RUMO, 1, &header);
    }
    // calc_run's part without a thread: the worker body on this thread.
    static int run_here(int job) {
        // The worker works on g_calc_header, so the stored record is loaded before it and written
        // back after it. The write happens for every return code, which lets the cancel test below
        // read the status from the chapter.
        dbm_get(CHAP_RUMO, 1, &g_calc_header);
        const int code = calc_thread(job);
        dbm_put(CHAP_RUMO, 1, &g_calc_header);
        return code;
    }
};

// Clicks twice with the same state variable: from idle the first click calculates, and from
// results the second one deletes them and returns to idle without running again.
TEST_F(LinearRun, RunsToResultsAndStatusCountsTheLoadCase) {
    CalcPageState state = calc_page_open_state(CalcPage::linear);
    ASSERT_EQ(state, CALC_IDLE);
    CalcRunHooks hooks;
    hooks.run = run_here;
    EXPECT_EQ(calc_page_click(CalcPage::linear, state, header, hooks), RUN_OK);
    EXPECT_EQ(state, CALC_RESULTS);
    EXPECT_GT(dbm_nrec(CHAP_EVLB), 0);
    EXPECT_EQ(lb_status_text(header), " 1 von 1 Lastfällen berechnet");
    EXPECT_EQ(calc_page_click(CalcPage::linear, state, header, hooks), RUN_OK);
    EXPECT_EQ(state, CALC_IDLE);
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 0);
}

// Makes the second click from inside the run hook, so calc_page_click is entered again while the
// first call is still active. The outer call must therefore set CALC_RUNNING before it calls the
// hook. The cancel request is already pending when run_here starts the worker body, so the outcome
// does not depend on timing.
TEST_F(LinearRun, CancelDuringTheRunEndsItCancelledAndConsistent) {
    CalcPageState state = CALC_IDLE;
    CalcRunHooks hooks;
    hooks.request_cancel = [] { status_out(-1); };
    hooks.run = [&](int job) {
        // The second click arrives while the first one waits for the worker.
        EXPECT_EQ(state, CALC_RUNNING);
        calc_page_click(CalcPage::linear, state, header, hooks);
        EXPECT_EQ(state, CALC_RUNNING);
        return run_here(job);
    };
    EXPECT_EQ(calc_page_click(CalcPage::linear, state, header, hooks), RUN_CANCELLED);
    EXPECT_EQ(state, CALC_IDLE);
    EXPECT_EQ(dbm_nrec(CHAP_EVLB), 0);
    // Reads the record back from the chapter, because run_here has stored the worker's header
    // there and the local copy would not show it.
    SystemRecord stored;
    dbm_get(CHAP_RUMO, 1, &stored);
    EXPECT_EQ(stored.lin_status, 0);
    // The request must be used up by the cancelled run; if it stayed set, the next run would find
    // it.
    EXPECT_FALSE(status_cancel_requested());
}

struct TabRow {
    const char* name;
    int parameter, remembered, tab;
};

void PrintTo(const TabRow& row, std::ostream* os) {
    *os << row.name;
}
class DialogTab : public ::testing::TestWithParam<TabRow> {};
TEST_P(DialogTab, ParameterMinusOneOrRemembered) {
    EXPECT_EQ(calc_dialog_tab(GetParam().parameter, GetParam().remembered), GetParam().tab);
}
// A parameter of 0 returns the remembered tab, here 2. Other parameters count from one and win
// over the remembered tab: 2 gives tab 1 although 4 was remembered, and 5 gives tab 4.
INSTANTIATE_TEST_SUITE_P(Tabs, DialogTab,
                         ::testing::Values(TabRow{"zero_keeps_dynamic", 0, 2, 2},
                                           TabRow{"two_gives_nonlinear", 2, 4, 1},
                                           TabRow{"five_gives_numeric", 5, 0, 4}),
                         row_name<::testing::TestParamInfo<TabRow>>);

// --- The linear page ----------------------------------------------------------------------------

struct StatusRow {
    const char* name;
    // 0, or the number of the load case whose record holds the instability. A nonzero value may
    // not exceed cases, since the test reads that load case back and completes it.
    int lin_status;
    // The place packs an object number and a direction in its last digit: 123 reads as node 12,
    // direction 3 (w.z), and 55 as member 5, direction 5 (Ø.y). In these rows run_status 2 gives
    // the node text and 8 the member text with its limit.
    int run_status, place;
    // Shown with two decimals, so 0.7854 appears as 0.79.
    double value;
    int cases;
    bool results;
    const char* text;
};

void PrintTo(const StatusRow& row, std::ostream* os) {
    *os << row.name;
}
class LinearStatus : public Store, public ::testing::WithParamInterface<StatusRow> {};
// Builds the load cases first, then writes the instability into the one lin_status names, and asks
// for the text last, since it is made from the header and the chapters together.
TEST_P(LinearStatus, Text) {
    const StatusRow& row = GetParam();
    for (int nr = 1; nr <= row.cases; ++nr) put_case(nr, 1, 0, 0);
    if (row.lin_status > 0) {
        StlbRecord lc = get_case(row.lin_status);
        lc.run_status = row.run_status;
        lc.sing_pos = row.place;
        lc.run_value = row.value;
        dbm_put(CHAP_STLB, row.lin_status, &lc);
    }
    // One result record is enough for all load cases to count as calculated: three cases give "3
    // von 3" with it and "0 von 3" without.
    if (row.results) put_result(CHAP_EVLB);
    header.lin_status = row.lin_status;
    EXPECT_EQ(lb_status_text(header), row.text);
}
INSTANTIATE_TEST_SUITE_P(
    Status, LinearStatus,
    ::testing::Values(
        StatusRow{"no_load_cases", 0, 0, 0, 0, 0, false, " 0 von 0 Lastfällen berechnet"},
        StatusRow{"three_calculated", 0, 0, 0, 0, 3, true, " 3 von 3 Lastfällen berechnet"},
        StatusRow{"three_not_calculated", 0, 0, 0, 0, 3, false, " 0 von 3 Lastfällen berechnet"},
        StatusRow{"singular_node_12_z", 2, 2, 123, 0, 2, false, " instabil: w.z=oo, Knoten 12"},
        StatusRow{"rotation_member_5", 2, 8, 55, 0.7854, 2, false,
                  " instabil: Ø.y>0.79, Stab 5, Lf 2"}),
    row_name<::testing::TestParamInfo<StatusRow>>);

// 3723 seconds are 3600 + 2 * 60 + 3, hence 01:02:03, with a trailing blank that belongs to the
// text. The number of groups offered is capped at four, so 7 gives 4.
TEST(LinearTexts, TimeAndGroupsAndHeight) {
    EXPECT_EQ(lb_time_text(0), "00:00:00 ");
    EXPECT_EQ(lb_time_text(3723), "01:02:03 ");
    for (const auto& [n, offered] : {std::pair{0, 0}, {3, 3}, {4, 4}, {7, 4}})
        EXPECT_EQ(lb_groups_offered(n), offered) << n;
    const std::vector<std::string> names = lb_code_names();
    ASSERT_EQ(names.size(), 4u);
    // The expected value comes from the code's name, so the check does not depend on its place in
    // the list.
    for (int code = 0; code < 4; ++code)
        EXPECT_EQ(lb_height_shown(code), names[code] == "SIA 260:2003") << names[code];
}

// The bandwidth is taken from the header passed in, the other lines from the record counts of the
// sample frame's chapters. A tab separates label and value.
TEST_F(Store, StatisticsLinesCountTheChapters) {
    sample::build_portal_frame();
    header.half_band = 9;
    const std::vector<std::string> lines = lb_statistics_lines(header);
    const std::vector<std::string> expected = {"Bandbreite:\t9", "Knoten:\t4", "Stäbe:\t3",
                                               "Kopplungen:\t0", "Lasten:\t1", "Lastfälle:\t1"};
    EXPECT_EQ(lines, expected);
}

// Widths: one pixel per byte, so a fit counts bytes and must not split "ä".
int bytes_wide(std::string_view s) {
    return static_cast<int>(s.size());
}

struct FitRow {
    const char* name;
    // A std::string rather than a C string, because one row contains a NUL in the middle and needs
    // its full length of 8 bytes.
    std::string text;
    std::size_t max_bytes;
    int pixels;
    const char* fitted;
};

void PrintTo(const FitRow& row, std::ostream* os) {
    *os << row.name;
}
class Fit : public ::testing::TestWithParam<FitRow> {};
TEST_P(Fit, LongestStartThatFits) {
    EXPECT_EQ(lb_fit(GetParam().text, GetParam().max_bytes, GetParam().pixels, bytes_wide),
              GetParam().fitted);
}
// Both limits apply, and the tighter one cuts. Under three pixels "Ständig" would break inside the
// two-byte "ä", so only "St" remains. The run of 24 letters stops at the byte limit although 140
// pixels would hold more, and a NUL ends the name before either limit.
INSTANTIATE_TEST_SUITE_P(
    Names, Fit,
    ::testing::Values(FitRow{"short_whole", "Eigengewicht", 24, 140, "Eigengewicht"},
                      FitRow{"cut_at_pixels", "Eigengewicht", 24, 5, "Eigen"},
                      FitRow{"umlaut_not_split", "Ständig", 24, 3, "St"},
                      FitRow{"full_field_bounded", std::string(24, 'A') + "next field", 24, 140,
                             "AAAAAAAAAAAAAAAAAAAAAAAA"},
                      FitRow{"stops_at_nul", std::string("Wind\0xyz", 8), 24, 140, "Wind"}),
    row_name<::testing::TestParamInfo<FitRow>>);

// The session keeps the chosen code between calls, so a test sets the code first and then asks for
// the lines.
class LinearCases : public Store {
  protected:
    LbSession session;
};

// The stored records themselves are corrected, not just the lines shown. Under code 1 group 6 is
// brought down to 3 and the excluded case loses its group and category, while category 10 stays.
// Under code 0 that category falls back to 0 and the group is kept.
TEST_F(LinearCases, CodeChangeMovesCasesIntoTheNewLists) {
    header.superposition = 1;  // DIN 1055-100
    put_case(1, 1, 2, 10);     // a variable category that DIN 18800 does not have
    put_case(2, 2, 6, 0);      // a group above every code's count
    put_case(3, 3, 3, 1);      // "Erdbeben" of the accidental group
    put_case(4, 0, 2, 1);      // excluded
    session.set_code(1);
    lb_case_lines(session, bytes_wide);
    EXPECT_EQ(get_case(1).load_cat, 10);
    EXPECT_EQ(get_case(2).load_group, 3);
    EXPECT_EQ(get_case(4).load_group, 0);
    EXPECT_EQ(get_case(4).load_cat, 0);
    header.superposition = 0;  // DIN 18800
    EXPECT_EQ(session.set_code(0), 4);
    lb_case_lines(session, bytes_wide);
    EXPECT_EQ(get_case(1).load_group, 2);
    EXPECT_EQ(get_case(1).load_cat, 0);
    EXPECT_EQ(get_case(3).load_group, 3);
    EXPECT_EQ(get_case(3).load_cat, 0);
}

// Only case 4 is selected, but cases 1 and 2 already have action 3 and receive group 1, category 2
// and kled 3 too, which makes the returned count 3. Case 3 has action 1 and must stay as it was.
TEST_F(LinearCases, AssignGivesTheValuesToSelectedAndSameAction) {
    put_case(1, 3, 0, 0);
    put_case(2, 3, 2, 4, 1);
    put_case(3, 1, 0, 0);
    put_case(4, 5, 0, 0);
    EXPECT_EQ(lb_assign({4}, 3, 1, 2, 3), 3);
    for (const int nr : {1, 2, 4}) {
        const StlbRecord lc = get_case(nr);
        EXPECT_EQ(lc.action, 3) << nr;
        EXPECT_EQ(lc.load_group, 1) << nr;
        EXPECT_EQ(lc.load_cat, 2) << nr;
        EXPECT_EQ(lc.kled, 3) << nr;
    }
    EXPECT_EQ(get_case(3).action, 1);
}

// The columns are number, name, action, group, category and kled, split by tabs. Action -1 leaves
// the action column empty and puts "Vorverformung" in the next one; action 0 ends the line after
// an empty action column. An empty category still keeps its tab, so "mittel" stays in the last
// column.
TEST_F(LinearCases, ListLines) {
    session.set_code(0);  // DIN 18800: one category per variable group
    put_case(1, 2, 1, 0, 2, "Wind");
    put_case(2, -1, 0, 0, 0, "Schiefstellung");
    put_case(3, 0, 0, 0, 0, "Montage \x80");  // the record's Windows-1252: "Montage €"
    const std::vector<LbListLine> lines = lb_case_lines(session, bytes_wide);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "1\tWind\t2\tveränderlich additiv\t\tmittel");
    EXPECT_EQ(lines[1].text, "2\tSchiefstellung\t\tVorverformung");
    EXPECT_EQ(lines[2].text, "3\tMontage €\t");
    session.set_code(1);  // DIN 1055-100: many categories of variable actions
    put_case(1, 2, 1, 11, 3, "Wind");
    EXPECT_EQ(lb_case_lines(session, bytes_wide)[0].text,
              "1\tWind\t2\tveränderlich additiv\tSonstige Einwirkungen\tkurz");
}

// The question is compared byte for byte, line breaks included. The first item carries -1 and the
// second is the exclusion, so item n shows action n - 1: item 16 is "Einwirkung 15".
TEST(LinearTexts, QuestionAndActions) {
    EXPECT_STREQ(LB_CODE_CHANGE_QUESTION,
                 "a Das Ändern der Berechnungsgrundlage ändert\ndie Eigenschaften der ggf. den "
                 "Lastfällen\nzugoerdneten Attribute\n");
    const std::vector<LbAction> items = lb_action_items();
    ASSERT_EQ(items.size(), 17u);
    EXPECT_EQ(items[0].data, -1);
    EXPECT_EQ(items[1].text, "Ausschluss");
    EXPECT_EQ(items[16].text, "Einwirkung 15");
}

}  // namespace
}  // namespace rumo
