// The steel-connection dialog's rules without a window, on a small frame with a connection of
// every kind: the tabs with and without results, the candidate pages' nodes and slots, choosing,
// adding, highlighting and deleting positions, picks, the tolerance angles and the document
// settings record, the result sets of the positions page, and the position files listed and
// deleted by full path.
#include "handover/steel_conn_pages.h"

#include <cmath>
#include <ctime>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/combinations.h"
#include "tests/handover/conn_frame.h"

namespace rumo {
namespace {

namespace fs = std::filesystem;

// --- tabs ---------------------------------------------------------------------------------------

struct TabsRow {
    const char* name;
    bool results;
    // Parallel lists with one entry per tab in display order, so comparing whole vectors checks
    // the number and the order of the tabs as well as their values.
    std::vector<int> kinds, templates, images;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of a dump of its bytes.
void PrintTo(const TabsRow& row, std::ostream* os) {
    *os << row.name;
}

class SteelConnTabs : public ::testing::TestWithParam<TabsRow> {};

TEST_P(SteelConnTabs, SettingsFollowTheCheckPageOnlyWithResults) {
    const std::vector<SteelConnTab> tabs = steel_conn_tabs(GetParam().results);
    std::vector<int> kinds, templates, images;
    for (const SteelConnTab& t : tabs) {
        kinds.push_back(t.kind);
        templates.push_back(t.templ);
        images.push_back(t.image);
    }
    EXPECT_EQ(kinds, GetParam().kinds);
    EXPECT_EQ(templates, GetParam().templates);
    EXPECT_EQ(images, GetParam().images);
    EXPECT_STREQ(tabs.back().text, "Einstellungen");
    EXPECT_STREQ(tabs.back().help, "/post_plox_einstellungen.htm");
}

// With results, kind 5 goes in between kinds 4 and 6. Its template 141 and image 0 break the
// running sequences 142 to 147 and 1 to 6, so neither value can be derived from a tab's place in
// the row.
INSTANTIATE_TEST_SUITE_P(Rows, SteelConnTabs,
                         ::testing::Values(TabsRow{"without_results",
                                                   false,
                                                   {0, 1, 2, 3, 4, 6},
                                                   {142, 143, 144, 145, 146, 147},
                                                   {1, 2, 3, 4, 5, 6}},
                                           TabsRow{"with_results",
                                                   true,
                                                   {0, 1, 2, 3, 4, 5, 6},
                                                   {142, 143, 144, 145, 146, 141, 147},
                                                   {1, 2, 3, 4, 5, 0, 6}}),
                         [](const ::testing::TestParamInfo<TabsRow>& p) {
                             // The name becomes the suffix of the test's name, so it must be
                             // unique within the suite and consist of letters, digits and
                             // underscores.
                             return std::string(p.param.name);
                         });

// --- candidate pages ----------------------------------------------------------------------------

class Pages : public test::ConnFrame {
  protected:
    // The frame has to be complete before the dialog opens, because opening gathers the member
    // ends and nodes from the model. A later change to the model needs a close and a reopen to be
    // seen.
    void SetUp() override {
        test::ConnFrame::SetUp();
        every_kind();
        steel_conn_dialog_open(0);
    }
    // Runs in the reverse order of SetUp. Tests that close the dialog themselves open it again, so
    // this close still finds it open.
    void TearDown() override {
        steel_conn_dialog_close();
        test::ConnFrame::TearDown();
    }

    static std::vector<std::string> texts(const std::vector<SteelConnLine>& lines) {
        std::vector<std::string> out;
        for (const SteelConnLine& l : lines) out.push_back(l.text);
        return out;
    }
    // The sign of a member number tells which end is meant: -3 is the end shown as "3a", 2 is the
    // end shown as "2e".
    static std::vector<int> members(const std::vector<SteelConnHighlight>& h) {
        std::vector<int> out;
        for (const SteelConnHighlight& e : h) out.push_back(e.member);
        return out;
    }
};

struct CandidateRow {
    const char* name;
    int type;
    std::vector<std::string> nodes;
    // The boxes of the first node, left, right, bottom, top; empty for an absent or empty slot.
    std::array<std::vector<std::string>, SLOT_COUNT> slots;
};

void PrintTo(const CandidateRow& row, std::ostream* os) {
    *os << row.name;
}

class PagesCandidates : public Pages, public ::testing::WithParamInterface<CandidateRow> {};

// Checks a freshly built page, where the first node and the first line of each filled slot are
// chosen without a call to any select method.
TEST_P(PagesCandidates, FirstNodeWithItsSlots) {
    const CandidateRow& row = GetParam();
    SteelConnCandidates page(row.type);
    EXPECT_EQ(texts(page.nodes()), row.nodes);
    EXPECT_EQ(page.node_row(), 0);
    EXPECT_TRUE(page.can_add());
    std::vector<int> expected_highlights;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        const SteelConnSlotBox& box = page.slot(s);
        const auto& want = row.slots[static_cast<size_t>(s)];
        EXPECT_EQ(texts(box.lines), want) << "slot " << s;
        EXPECT_EQ(box.visible, !want.empty()) << "slot " << s;
        // A slot with one line is shown but disabled, since there is nothing to choose between. It
        // takes two lines to enable it, as with "2e" and "3a" in the bottom slot of the beam row.
        EXPECT_EQ(box.enabled, want.size() >= 2) << "slot " << s;
        EXPECT_EQ(box.selected, want.empty() ? -1 : 0) << "slot " << s;
        if (!want.empty()) {
            // A line's data is an index into g_steel_conn_ends, not a member number, so the signed
            // member has to be looked up there.
            const int end = box.lines[0].data;
            // Highlights skip empty slots, so the index is the number of filled slots met so far
            // and not s. In the beam row the left slot gives highlight 0 and the bottom slot,
            // although it is slot 2, gives highlight 1.
            const SteelConnHighlight h = page.highlights()[expected_highlights.size()];
            EXPECT_EQ(h.member, g_steel_conn_ends[static_cast<size_t>(end)].member);
            EXPECT_EQ(h.rgb, steel_conn_slot_colour(s));
            expected_highlights.push_back(h.member);
        }
    }
    // The loop looks at filled slots one by one; this catches surplus highlights after them.
    EXPECT_EQ(page.highlights().size(), expected_highlights.size());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PagesCandidates,
    ::testing::Values(
        CandidateRow{"column_bases",
                     CONN_COLUMN_BASE,
                     {"    1", "    5", "    6"},
                     {{{}, {}, {"    1a"}, {}}}},
        CandidateRow{
            "beam_connections", CONN_BEAM, {"    3"}, {{{"    4a"}, {}, {"    2e", "    3a"}, {}}}},
        CandidateRow{
            "splices", CONN_SPLICE, {"    3"}, {{{"    2e", "    3a"}, {"    3a"}, {}, {}}}},
        CandidateRow{"frame_corners",
                     CONN_CORNER,
                     {"    2", "    4"},
                     {{{"    2a"}, {}, {"    1e", "    2a"}, {}}}}),
    [](const ::testing::TestParamInfo<CandidateRow>& p) { return std::string(p.param.name); });

// The key slot is the left one for a splice and the bottom one for a corner. It lists all the ends
// that can lead, and choosing another of them refills the remaining slots with the ends that fit
// it.
TEST_F(Pages, TheKeySlotDecidesThePartners) {
    SteelConnCandidates splices(CONN_SPLICE);
    splices.select_slot(SLOT_LEFT, 1);  // 3a as the first member: 2e joins it
    EXPECT_EQ(texts(splices.slot(SLOT_RIGHT).lines), std::vector<std::string>{"    2e"});
    EXPECT_EQ(members(splices.highlights()), (std::vector<int>{-3, 2}));

    SteelConnCandidates corners(CONN_CORNER);
    corners.select_slot(SLOT_BOTTOM, 1);  // 2a as the column: 1e lies on one side of it
    const auto left = texts(corners.slot(SLOT_LEFT).lines);
    const auto right = texts(corners.slot(SLOT_RIGHT).lines);
    // Which side the girder falls on is left open here; the sum only demands that one side holds a
    // single line and the other none.
    EXPECT_EQ(left.size() + right.size(), 1u);
    EXPECT_EQ(left.empty() ? right : left, std::vector<std::string>{"    1e"});
    EXPECT_EQ(corners.slot(SLOT_LEFT).visible, !left.empty());
    EXPECT_EQ(corners.slot(SLOT_RIGHT).visible, !right.empty());
    EXPECT_TRUE(corners.slot(SLOT_TOP).lines.empty());
    // The second node: column 5e with girder 3e.
    corners.select_node(1);
    // Changing the node refills the key slot from that node's own ends, so the earlier choice of
    // 2a has no effect here.
    EXPECT_EQ(texts(corners.slot(SLOT_BOTTOM).lines),
              (std::vector<std::string>{"    3e", "    5e"}));
}

TEST_F(Pages, AddHighlightAndDeletePositions) {
    SteelConnCandidates beams(CONN_BEAM);
    // add() returns the row of the new position in the page's list, or -1 when nothing was added.
    // The checks below index that position, hence the ASSERT.
    ASSERT_EQ(beams.add(), 0);
    // Four columns in slot order, left, right, bottom, top, each six characters wide and followed
    // by a tab. An empty slot is six blanks.
    const std::string line = "    4a\t      \t    2e\t      \t";
    EXPECT_EQ(texts(beams.positions()), std::vector<std::string>{line});
    // The stored form of the same line: signed members in slot order with 0 for an empty slot, so
    // 4a on the left and 2e at the bottom become -4, 0, 2, 0.
    const SteelConnEntry entry{CONN_BEAM, {-4, 0, 2, 0}};
    EXPECT_EQ(g_steel_conn_positions[0], entry);
    EXPECT_EQ(beams.add(), -1) << "the same choice twice keeps one position";
    EXPECT_EQ(std::count(g_steel_conn_positions.begin(), g_steel_conn_positions.end(), entry), 1);

    // The other main girder gives a second position, sorted after the first.
    beams.select_slot(SLOT_BOTTOM, 1);
    ASSERT_EQ(beams.add(), 1);
    EXPECT_EQ(texts(beams.positions()),
              (std::vector<std::string>{line, "    4a\t      \t    3a\t      \t"}));

    // The positions of a page appear only on that page.
    EXPECT_TRUE(SteelConnCandidates(CONN_SPLICE).positions().empty());
    // The positions live in the global table and not in the page object, so a newly built page of
    // the same type shows both of them.
    EXPECT_EQ(SteelConnCandidates(CONN_BEAM).positions().size(), 2u);

    // Marking the second line highlights its ends in the slots' colours.
    beams.mark({1});
    ASSERT_EQ(beams.highlights().size(), 2u);
    EXPECT_EQ(beams.highlights()[0].member, -4);
    EXPECT_EQ(beams.highlights()[0].rgb, (std::array<float, 3>{0.7f, 0.7f, 0.0f}));
    EXPECT_EQ(beams.highlights()[1].member, -3);
    EXPECT_EQ(beams.highlights()[1].rgb, (std::array<float, 3>{0.8f, 0.0f, 0.0f}));

    // "<<" deletes the marked positions and their highlights.
    beams.remove({0});
    EXPECT_TRUE(beams.highlights().empty());
    EXPECT_EQ(texts(beams.positions()),
              std::vector<std::string>{"    4a\t      \t    3a\t      \t"});
    // Deleting resets the entry in place to CONN_NONE and does not close the gap: the second
    // position stays at index 1 although it is now row 0 of the page. Row numbers and table
    // indices therefore must not be mixed.
    EXPECT_EQ(g_steel_conn_positions[0].type, CONN_NONE);
    EXPECT_EQ(g_steel_conn_positions[1].type, CONN_BEAM);
}

// The filler entries are splices with differing member numbers, so the table has no free entry and
// holds no duplicate of the column base. That leaves the full table as the reason for the -1, and
// the empty list shows that no entry was overwritten.
TEST_F(Pages, AFullTableTakesNoMorePositions) {
    for (int i = 0; i < STEEL_CONN_MAX_POSITIONS; ++i)
        g_steel_conn_positions[static_cast<size_t>(i)] = {CONN_SPLICE, {i + 100, 0, 0, 0}};
    SteelConnCandidates bases(CONN_COLUMN_BASE);
    EXPECT_EQ(bases.add(), -1);
    EXPECT_TRUE(bases.positions().empty());
}

struct PickRow {
    const char* name;
    // Kind 8 is a pick on the first half of a member and 9 on the second half; other kinds, such
    // as 6, are ignored.
    int member, kind;
    int row;  // -1: nothing changes
};

void PrintTo(const PickRow& row, std::ostream* os) {
    *os << row.name;
}

class PagesPick : public Pages, public ::testing::WithParamInterface<PickRow> {};

TEST_P(PagesPick, APickSelectsTheNearerNodeWhenListed) {
    SteelConnCandidates corners(CONN_CORNER);  // nodes 2 and 4
    // Starting from row 1 makes a move to row 0 visible and lets a rejected pick be recognised by
    // the row staying at 1.
    corners.select_node(1);
    EXPECT_EQ(corners.pick(GetParam().member, GetParam().kind), GetParam().row);
    EXPECT_EQ(corners.node_row(), GetParam().row < 0 ? 1 : GetParam().row);
}

// Girder 2 runs from node 2 to node 3, so its first half leads to node 2, which is row 0. The
// first half of girder 3 leads to node 3, which the corner page does not list, hence -1.
INSTANTIATE_TEST_SUITE_P(Rows, PagesPick,
                         ::testing::Values(PickRow{"first_half_of_girder_2", 2, 8, 0},
                                           PickRow{"second_half_of_column_1", 1, 9, 0},
                                           PickRow{"second_half_of_girder_3", 3, 9, 1},
                                           PickRow{"node_3_is_no_corner", 3, 8, -1},
                                           PickRow{"not_a_member_half", 2, 6, -1},
                                           PickRow{"no_such_member", 99, 8, -1}),
                         [](const ::testing::TestParamInfo<PickRow>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(Pages, NoCandidateNodeOffersNothing) {
    // The dialog is closed before the chapter is cleared and opened again afterwards, because the
    // candidates are gathered on opening.
    steel_conn_dialog_close();
    dbm_clear(CHAP_STAB);
    steel_conn_dialog_open(0);
    SteelConnCandidates corners(CONN_CORNER);
    EXPECT_TRUE(corners.nodes().empty());
    EXPECT_FALSE(corners.can_add());
    EXPECT_EQ(corners.add(), -1);
    EXPECT_TRUE(corners.highlights().empty());
    for (int s = 0; s < SLOT_COUNT; ++s) EXPECT_TRUE(corners.slot(s).lines.empty());
}

// --- tolerances and the document-settings record -------------------------------------------

TEST_F(Pages, AChangedToleranceIsStoredAtOnceAndClosingKeepsOtherSettings) {
    ListRecord stored;
    ASSERT_GT(dbm_get(CHAP_LIST, 1, &stored), 0);
    EXPECT_EQ(g_steel_conn_list.tol_corner, stored.tol_corner);

    g_steel_conn_list.tol_corner = 10;
    // Assigning the field is not enough: this call converts the degrees to radians in
    // g_steel_conn_tol and writes the record. Index 2 belongs to the corner angle, so 10 degrees
    // become about 0.1745.
    steel_conn_tolerances_changed();
    EXPECT_NEAR(g_steel_conn_tol[2], 10 * std::numbers::pi / 180, 1e-15);
    ASSERT_GT(dbm_get(CHAP_LIST, 1, &stored), 0);
    EXPECT_EQ(stored.tol_corner, 10);

    // Another dialog changes the record while this one is open; closing keeps its change.
    stored.label_decimals = 4;
    stored.tol_hinged = 3;
    dbm_put(CHAP_LIST, 1, &stored);
    // Set without calling steel_conn_tolerances_changed(), so the 12 found in the record below can
    // only have been written by closing.
    g_steel_conn_list.tol_splice = 12;
    steel_conn_dialog_close();
    ASSERT_GT(dbm_get(CHAP_LIST, 1, &stored), 0);
    EXPECT_EQ(stored.label_decimals, 4);
    EXPECT_EQ(stored.tol_splice, 12);
    EXPECT_EQ(stored.tol_corner, 10);
    EXPECT_EQ(stored.tol_hinged, g_steel_conn_list.tol_hinged) << "the dialog's angles win";
    EXPECT_TRUE(g_steel_conn_ends.empty());
    EXPECT_TRUE(g_steel_conn_nodes.empty());
    // Closing emptied the ends and nodes; the dialog is opened again for the close in TearDown.
    steel_conn_dialog_open(0);
}

TEST_F(Pages, AModelWithoutTheRecordStartsFromTheNewModelsAngles) {
    steel_conn_dialog_close();
    // Deleted after the close, since closing writes the angles to this record and would bring it
    // back.
    dbm_del(CHAP_LIST, 1);
    steel_conn_dialog_open(0);
    EXPECT_EQ(g_steel_conn_list.tol_hinged, 5);
    EXPECT_EQ(g_steel_conn_list.tol_splice, 90);
    EXPECT_EQ(g_steel_conn_list.tol_corner, 45);
    EXPECT_NEAR(g_steel_conn_tol[1], std::numbers::pi / 2, 1e-15);
}

TEST_F(Pages, AStricterCornerToleranceTakesEffectOnTheNextPage) {
    // Girder 2 rises by 20 degrees from the column at node 2: a corner within 45 degrees, not
    // within 10. Nodes 3, 4 and 5 go up with it, so the corner at node 4 stays square.
    steel_conn_dialog_close();
    // The girder runs 3 horizontally, so a slope of 20 degrees lifts its far end by 3 * tan(20°),
    // about 1.09, to a height of about 5.09.
    const double z = 4 + 3 * std::tan(20 * std::numbers::pi / 180);
    node(3, 3, 0, z);
    node(4, 6, 0, z);
    node(5, 3, 4, z, 1);
    bar(2, 2, 3);
    bar(3, 3, 4);
    bar(4, 3, 5, IPE300, PINNED);
    bar(5, 6, 4, HEB200);
    steel_conn_dialog_open(0);
    SteelConnCandidates before(CONN_CORNER);
    EXPECT_EQ(texts(before.nodes()), (std::vector<std::string>{"    2", "    4"}));
    g_steel_conn_list.tol_corner = 10;
    steel_conn_tolerances_changed();
    EXPECT_EQ(texts(before.nodes()), (std::vector<std::string>{"    2", "    4"}))
        << "a page keeps what it was built with";
    EXPECT_EQ(texts(SteelConnCandidates(CONN_CORNER).nodes()), std::vector<std::string>{"    4"});
}

// --- result sets --------------------------------------------------------------------------------

TEST_F(Pages, NoResultsNoResultSets) {
    EXPECT_TRUE(steel_conn_position_choices(0).empty());
}

TEST_F(Pages, ResultSetsOfCollectivesAndEarthquakes) {
    // Nonlinear and first-order collectives of groups A and C, and earthquake results.
    edit_system([](SystemRecord& s) {
        // The counts differ on purpose of the check: N1 has 1 but still lists both groups below,
        // so a count above zero opens the family and does not limit its groups.
        s.n_evnb_coll = 2;
        s.n_evn1_coll = 1;
    });
    // Letters count from 0 for A, so these are C and then A. They are stored in descending order,
    // while the list is expected with A first.
    for (const int letter : {2, 0}) {
        StnbRecord c;
        c.letter = letter;
        dbm_put(CHAP_STNB, 0, &c);
    }
    ResultRecord r;
    dbm_put(CHAP_EVDB, 0, &r);
    std::vector<std::pair<int, std::string>> got;
    for (const ChoiceItem& item : steel_conn_position_choices(0))
        got.emplace_back(item.data, item.text);
    // The number is the letter times 100 plus the family's base: group C gives 2 * 100 + 22 = 222
    // for NB and 2 * 100 + 24 = 224 for N1.
    const std::vector<std::pair<int, std::string>> want = {
        {22, "NB Gruppe A alternativ (nichtlinear))"},
        {222, "NB Gruppe C alternativ (nichtlinear))"},
        {24, "N1 Gruppe A alternativ (linear))"},
        {224, "N1 Gruppe C alternativ (linear))"},
        {43, "DB Erdbeben extremal"},
    };
    EXPECT_EQ(got, want);
}

TEST_F(Pages, LinearResultSetsAreTheDesignCodesChecks) {
    calculate();
    const std::vector<ChoiceItem> limited = steel_conn_position_choices(0);
    const std::vector<ChoiceItem> all = steel_conn_position_choices(TEST_FLAG_ALL_LADEX_CHECKS);
    // Without this, two empty lists would pass the size comparison and skip the loop.
    ASSERT_FALSE(limited.empty());
    EXPECT_EQ(limited.size(),
              std::min(all.size(), static_cast<size_t>(norm_value(system().superposition))));
    for (size_t i = 0; i < all.size(); ++i) {
        // The checks are numbered in steps of 100 from 151: 151, 251, 351 and so on.
        EXPECT_EQ(all[i].data, static_cast<int>(i) * 100 + 151);
        EXPECT_EQ(all[i].text.rfind("LB ", 0), 0u) << all[i].text;
    }
    // Without an acting load case there is no check to offer.
    StlbRecord lc;
    dbm_get(CHAP_STLB, 1, &lc);
    lc.action = 0;
    dbm_put(CHAP_STLB, 1, &lc);
    EXPECT_TRUE(steel_conn_position_choices(0).empty());
}

// --- position files -----------------------------------------------------------------------------

void touch(const fs::path& file, std::time_t when) {
    // The temporary stream is closed at the end of this statement, before the time is set. A
    // stream still open could write its buffer later and change the time again.
    std::ofstream(file) << "<root/>";
    const auto sys = std::chrono::system_clock::from_time_t(when);
    fs::last_write_time(file, std::chrono::file_clock::from_sys(sys));
}

TEST_F(Pages, FilesAreListedWithTheirLocalChangeTimeAndDeletedByFullPath) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;  // March
    tm.tm_mday = 7;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    // A negative value lets mktime work out whether daylight saving applies, so 09:05 is local
    // time in whatever zone the test runs.
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    touch(dir_ / "pos~S1-2al-3ar-1eu.kvx", when);
    touch(dir_ / "pos~S3-1au.kvx", when + 3600);
    touch(dir_ / "pos~S3-1au.teq", when);
    touch(dir_ / "pos~S3-1au.rtf", when);
    touch(dir_ / "other~S3-1au.kvx", when);  // another position's
    touch(dir_ / "pos~S3-1au.txt", when);
    touch(dir_ / "pos~last.kvx", when);
    touch(dir_ / "pos~S2-1au.kvx", when);  // the position "pos~S2-1au"'s
    // The .rmo file beside it is what marks "pos~S2-1au" as a position in its own right, so its
    // .kvx is left out of the list for "pos".
    touch(dir_ / "pos~S2-1au.rmo", when);

    const std::vector<SteelConnFileLine> lines = steel_conn_list_files();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "07.03.2026  09:05   pos~S1-2al-3ar-1eu.kvx");
    EXPECT_EQ(lines[1].text, "07.03.2026  10:05   pos~S3-1au.kvx");
    // The date takes 10 characters, two blanks follow, the time takes 5 and three more blanks
    // follow, which makes 20.
    EXPECT_EQ(lines[1].text.find("pos~"), 20u) << "the name starts at the 21st character";
    EXPECT_EQ(lines[1].path, dir_ / "pos~S3-1au.kvx");

    // A file of the same name in the working folder is not the position's.
    const fs::path cwd = fs::current_path();
    fs::create_directories(dir_ / "elsewhere");
    fs::current_path(dir_ / "elsewhere");
    touch("pos~S3-1au.kvx", when);
    // Returns 1 although the .teq and .rtf files of the same name go too: the result counts the
    // listed files and not their companions.
    EXPECT_EQ(steel_conn_delete_files({lines[1].path}), 1);
    EXPECT_TRUE(fs::exists("pos~S3-1au.kvx"));
    // The working folder belongs to the whole process, so it is put back before later tests run.
    fs::current_path(cwd);
    EXPECT_FALSE(fs::exists(dir_ / "pos~S3-1au.kvx"));
    EXPECT_FALSE(fs::exists(dir_ / "pos~S3-1au.teq"));
    EXPECT_FALSE(fs::exists(dir_ / "pos~S3-1au.rtf"));
    EXPECT_TRUE(fs::exists(dir_ / "pos~S3-1au.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "pos~S1-2al-3ar-1eu.kvx"));

    // Only listed position files are deleted, whatever path is passed.
    EXPECT_EQ(steel_conn_delete_files(
                  {dir_ / "other~S3-1au.kvx", dir_ / "pos~last.kvx", dir_ / "pos~S2-1au.kvx"}),
              0);
    // The three are refused for different reasons: another position's prefix, a name without the
    // connection part after "pos~", and a file that belongs to the position "pos~S2-1au".
    EXPECT_TRUE(fs::exists(dir_ / "other~S3-1au.kvx"));
    EXPECT_TRUE(fs::exists(dir_ / "pos~S2-1au.kvx"));
    EXPECT_TRUE(fs::exists(dir_ / "pos~last.kvx"));
}

}  // namespace
}  // namespace rumo
