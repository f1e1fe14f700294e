// Menu and tool-bar state as a function of the model and the options.
#include "apps/rumo/menu_state.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Checks in two halves how menu and tool bar follow the program's condition. The table rows feed
// hand-made inputs to menu_state and compare which optional items are present, which commands are
// enabled and which controls show; this half needs neither window nor model. The fixture at the
// end covers the other half, where menu_inputs gathers those inputs from the store, the host
// settings and the command line. A new input therefore needs a field in the inputs, a row in the
// table and a check against its real source.
struct StateCase {
    const char* name;
    MenuInputs in;
    // Optional items that the menu gets, in the order of kOptionalItems; the comparison is by
    // position, so the order counts.
    std::vector<int> present;
    // True exactly in the rows where results exist, as there is nothing to delete otherwise.
    bool delete_results;  // 40040
    // The opposite of delete_results in each row: existing results lock the input.
    bool input_commands;  // 40035, 40048, 40030, ...
    // Depends on the project centre alone; results do not change it.
    bool open;            // 40053, 40055 and button 1051
    bool shows_1549;      // else 1714 in its place
    // Needs undo copies and no results: 3 copies enable it in input mode, while the same 3 are
    // greyed once results exist.
    bool undo_enabled;    // 1627 and 2717
    bool shows_2634;
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure, instead of a
// dump of the struct's bytes.
void PrintTo(const StateCase& row, std::ostream* os) {
    *os << row.name;
}

class MenuStateRows : public ::testing::TestWithParam<StateCase> {};

TEST_P(MenuStateRows, ItemsAndControlsFollowTheInputs) {
    const StateCase& c = GetParam();
    const MenuState s = menu_state(c.in);
    EXPECT_EQ(s.present, c.present);
    // is_enabled returns an optional. An empty one never equals a bool, so a command the state
    // says nothing about fails here whichever value is expected.
    EXPECT_EQ(s.is_enabled(40040), c.delete_results);
    for (const int id : {40035, 40048, 40049, 40330, 40041, 40042, 40043, 40335, 40336, 40044,
                         40045, 40047, 40046, 40337, 40030})
        EXPECT_EQ(s.is_enabled(id), c.input_commands) << id;
    EXPECT_EQ(s.is_enabled(40053), c.open);
    EXPECT_EQ(s.is_enabled(40055), c.open);
    // No value means that the state leaves this command alone, which differs from switching it on.
    EXPECT_FALSE(s.is_enabled(40032).has_value()) << "calculation is offered in both modes";
    EXPECT_EQ(s.control(1051)->enabled, c.open);
    EXPECT_EQ(s.control(1549)->visible, c.shows_1549);
    // The two controls share one place, so exactly one of them is visible in each row.
    EXPECT_EQ(s.control(1714)->visible, !c.shows_1549);
    for (const int id : {1631, 1630, 1634}) EXPECT_EQ(s.control(id)->enabled, c.input_commands);
    EXPECT_EQ(s.control(1627)->enabled, c.undo_enabled);
    EXPECT_EQ(s.control(2717)->enabled, c.undo_enabled);
    EXPECT_EQ(s.control(2634)->visible, c.shows_2634);
}

// Lets a row state its inputs on one line. In the flags, 0x800 adds item 40337, and 0x1000 adds
// item 40339 and shows control 2634; 0x1800 sets both.
MenuInputs inputs(bool results, int32_t flags, bool centre, bool yoke, int undo) {
    MenuInputs in;
    in.results_exist = results;
    in.test_flags = flags;
    in.project_centre = centre;
    in.yoke_catalogue = yoke;
    in.undo_levels = undo;
    return in;
}

// The six booleans of a row follow the field order: delete_results, input_commands, open,
// shows_1549, undo_enabled, shows_2634. In "everything", results lock the input and undo despite 5
// copies, the project centre locks open, and both flags and the catalogue bring all three optional
// items.
INSTANTIATE_TEST_SUITE_P(Rows, MenuStateRows,
                         ::testing::Values(StateCase{"input_mode",
                                                     inputs(false, 0, false, false, 0),
                                                     {},
                                                     false,
                                                     true,
                                                     true,
                                                     false,
                                                     false,
                                                     false},
                                           StateCase{"input_mode_with_undo_copies",
                                                     inputs(false, 0, false, false, 3),
                                                     {},
                                                     false,
                                                     true,
                                                     true,
                                                     false,
                                                     true,
                                                     false},
                                           StateCase{"result_mode_greys_input_and_undo",
                                                     inputs(true, 0, false, false, 3),
                                                     {},
                                                     true,
                                                     false,
                                                     true,
                                                     true,
                                                     false,
                                                     false},
                                           StateCase{"project_centre",
                                                     inputs(false, 0, true, false, 0),
                                                     {},
                                                     false,
                                                     true,
                                                     false,
                                                     false,
                                                     false,
                                                     false},
                                           StateCase{"yoke_catalogue",
                                                     inputs(false, 0, false, true, 0),
                                                     {40044},
                                                     false,
                                                     true,
                                                     true,
                                                     false,
                                                     false,
                                                     false},
                                           StateCase{"csv_flag",
                                                     inputs(false, 0x800, false, false, 0),
                                                     {40337},
                                                     false,
                                                     true,
                                                     true,
                                                     false,
                                                     false,
                                                     false},
                                           StateCase{"connection_flag",
                                                     inputs(false, 0x1000, false, false, 0),
                                                     {40339},
                                                     false,
                                                     true,
                                                     true,
                                                     false,
                                                     false,
                                                     true},
                                           StateCase{"everything",
                                                     inputs(true, 0x1800, true, true, 5),
                                                     {40044, 40337, 40339},
                                                     true,
                                                     false,
                                                     false,
                                                     true,
                                                     false,
                                                     true}),
                         [](const ::testing::TestParamInfo<StateCase>& p) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and may hold only letters, digits and underscores.
                             return std::string(p.param.name);
                         });

// Pins the table by index: each entry pairs an optional command with the command it is placed in
// front of, for example 40337 before 40049.
TEST(MenuState, OptionalItemsAreInsertedBeforeTheirNeighbours) {
    EXPECT_EQ(kOptionalItems[0].command, 40044);
    EXPECT_EQ(kOptionalItems[0].before, 40335);
    EXPECT_EQ(kOptionalItems[1].command, 40337);
    EXPECT_EQ(kOptionalItems[1].before, 40049);
    EXPECT_EQ(kOptionalItems[2].command, 40339);
    EXPECT_EQ(kOptionalItems[2].before, 40036);
}

class MenuInputsFromStore : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        // A fresh model without records, so the first check starts from "no results".
        model_init(SYS_SPACE_FRAME);
    }
    // The config path is process-wide and would otherwise still point into this test's directory.
    void TearDown() override { host_set_config_dir(dir.path() / "gone"); }
    test::TempDir dir;
};

TEST_F(MenuInputsFromStore, ResultsCatalogueAndProjectCentre) {
    // The two arguments are the test flags and the number of undo levels, which the last two
    // checks see passed through unchanged.
    EXPECT_FALSE(menu_inputs(0, 0).results_exist);
    EXPECT_FALSE(menu_inputs(0, 0).project_centre);
    // dbm_put is given no length, so the buffer has to cover the record size of whichever chapter
    // it is used for.
    const std::vector<char> rec(1 << 16, 0);  // longer than any record
    for (const int ic : {CHAP_EVLB, CHAP_EVN1, CHAP_EVNB, CHAP_EVDB}) {
        ASSERT_EQ(dbm_put(ic, 1, rec.data()), 1) << ic;
        EXPECT_TRUE(menu_inputs(0, 0).results_exist) << ic;
        // Cleared before the next pass, so that each chapter has to count as a result on its own.
        dbm_clear(ic);
    }
    dbm_put(CHAP_DYNA, 1, rec.data());
    EXPECT_FALSE(menu_inputs(0, 0).results_exist) << "eigenmodes alone are no result chapter";

    host_set_suite_value("common", (dir / "common").string());
    // The folder is named but not yet created; a missing folder simply means no catalogue.
    EXPECT_FALSE(menu_inputs(0, 0).yoke_catalogue);
    std::filesystem::create_directories(dir / "common");
    // The content is no real catalogue, so the file's presence is what counts. The temporary
    // stream closes it before the next check, which also shows that the answer is looked up again
    // on each call.
    std::ofstream(dir / "common" / "rumo.qbn") << "catalogue";
    EXPECT_TRUE(menu_inputs(0, 0).yoke_catalogue);

    const char* argv[] = {"rumo", "/norda"};
    // The first entry is the program's name, as in main. This step comes last because the switch
    // stays set in the host, and the check at the top needs it unset.
    host_parse_command_line(2, argv);
    EXPECT_TRUE(menu_inputs(0, 0).project_centre);
    EXPECT_EQ(menu_inputs(0x800, 4).test_flags, 0x800);
    EXPECT_EQ(menu_inputs(0x800, 4).undo_levels, 4);
}

}  // namespace
}  // namespace rumo
