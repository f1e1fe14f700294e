// The settings dialog's model conversions, the test flags with the bit calculator, and the
// command lines of the launched programs, without windows.
#include "frame/system_settings.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "frame/app_settings.h"
#include "frame/launch_logic.h"
#include "frame/test_settings.h"
#include "platform/host/host.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/messages.h"
#include "store/record_store.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Runs the logic behind the settings dialog, the test flags and the program launches against a
// real store and a temporary configuration folder. The conversion table builds a two-node model
// for each row, applies a choice of type and code, and reads the records back. The later tests
// check values through the host's keys, the translation layer or the returned command lines. Much
// of this state is process-wide, such as the current file, the undo hook and the language, so
// tests set what they need first and several reset it at the end.
constexpr double kPi = std::numbers::pi;

// One node load as it goes into the store; the type decides whether x, y and z are forces or
// moments.
struct Load {
    int type;
    double x, y, z;
};
// With kept false the record must be gone from its chapter, and the three components are not
// compared.
struct Converted {
    bool kept;
    double x, y, z;
};

// One model, one change of type or code, and what the store must hold afterwards.
struct ConversionRow {
    const char* name;
    int from_type, to_type;
    // Plain code numbers; the position header stores them times 100, so code 2 becomes norm 200.
    int from_code, to_code;
    bool results;  // the position has results: type and code stay
    double node_y, node_z, phi_x;
    Load load;
    // Expected afterwards.
    int sys_type;
    double exp_y, exp_z, exp_phi_x;
    Converted exp_load;
    // The material kind carries the code in its hundreds. It keeps them while the code stays, as
    // in 101, and loses them when the code changes: 201 becomes 1.
    int exp_material_kind, exp_superposition, exp_quake_code;
};

// GoogleTest finds this overload by the argument's type and prints the row's name instead of its
// raw bytes.
void PrintTo(const ConversionRow& row, std::ostream* os) {
    *os << row.name;
}

// GoogleTest builds a new fixture for each test, so every row has its own temporary folder.
class Conversion : public ::testing::TestWithParam<ConversionRow> {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        messages_reset();
    }
    // Runs before dir is destroyed and points the configuration at a folder inside it that is not
    // created here, so later code does not go on using this test's settings.
    void TearDown() override { host_set_config_dir(dir.path() / "gone"); }
    test::TempDir dir;
};

// Stores one header, two nodes, one member, one load and one material under the old type and code,
// applies the choice, then reads each record again from the store, so that only what was really
// written back counts.
TEST_P(Conversion, StoreHoldsWhatTheNewTypeAndCodeCarry) {
    const ConversionRow& r = GetParam();
    model_init(r.from_type);
    SystemRecord h;
    dbm_get(CHAP_RUMO, 1, &h);
    h.norm = r.from_code * 100;
    h.superposition = design_code(r.from_code)->superposition;
    h.quake_code = design_code(r.from_code)->quake_code;
    dbm_put(CHAP_RUMO, 1, &h);
    KnotRecord a, b;
    a.nr = 1;
    b.nr = 2;
    // Both nodes get the same y and z, so the member runs along x. An offset out of the new plane
    // must therefore disappear at both nodes alike.
    a.y = b.y = r.node_y;
    a.z = b.z = r.node_z;
    b.x = 4;
    dbm_put(CHAP_KNOT, 1, &a);
    dbm_put(CHAP_KNOT, 2, &b);
    StabRecord s;
    s.nr = 1;
    s.node_a = 1;
    s.node_b = 2;
    s.phi_x = r.phi_x;
    dbm_put(CHAP_STAB, 1, &s);
    LastRecord l;
    l.target_kind = LOAD_ON_NODE;
    l.target = 2;
    l.lc = 1;
    l.type = r.load.type;
    l.x = r.load.x;
    l.y = r.load.y;
    l.z = r.load.z;
    dbm_put(CHAP_LAST, 1, &l);
    MateRecord m;
    m.nr = 1;
    // The kind is stored with its code in the hundreds, so a change of code has a prefix to strip.
    m.kind = r.from_code * 100 + MAT_STEEL;
    dbm_put(CHAP_MATE, 1, &m);

    SettingsChoice choice{r.to_type, r.to_code};
    // With results present the choice falls back to the type and code already in the header.
    // settings_apply then has nothing to convert, and the row expects every value as it was
    // stored.
    if (!settings_type_editable(h, r.results)) choice = {h.sys_type, h.norm / 100};
    const SettingsOutcome out = settings_apply(h, choice);

    SystemRecord stored;
    dbm_get(CHAP_RUMO, 1, &stored);
    EXPECT_EQ(stored.sys_type, r.sys_type);
    // Derived from the row itself: a row that changes only the code, or keeps its type because of
    // results, must report no change of type.
    EXPECT_EQ(out.type_changed, r.sys_type != r.from_type);
    for (int n = 1; n <= 2; ++n) {
        KnotRecord k;
        ASSERT_TRUE(dbm_get(CHAP_KNOT, n, &k));
        EXPECT_EQ(k.y, r.exp_y) << "node " << n;
        EXPECT_EQ(k.z, r.exp_z) << "node " << n;
    }
    ASSERT_TRUE(dbm_get(CHAP_STAB, 1, &s));
    // The angle gets a tolerance because turning by π involves rounding. Coordinates and load
    // components are kept or set to zero, so they are compared exactly.
    EXPECT_NEAR(s.phi_x, r.exp_phi_x, 1e-12);
    // The model holds a single load, so the record count alone tells whether it was deleted.
    EXPECT_EQ(dbm_nrec(CHAP_LAST), r.exp_load.kept ? 1 : 0);
    if (r.exp_load.kept && dbm_get(CHAP_LAST, 1, &l)) {
        EXPECT_EQ(l.x, r.exp_load.x);
        EXPECT_EQ(l.y, r.exp_load.y);
        EXPECT_EQ(l.z, r.exp_load.z);
    }
    ASSERT_TRUE(dbm_get(CHAP_MATE, 1, &m));
    EXPECT_EQ(m.kind, r.exp_material_kind);
    EXPECT_EQ(stored.superposition, r.exp_superposition);
    EXPECT_EQ(stored.quake_code, r.exp_quake_code);
}

// The truths: a plane frame lies in x-z with ux, uz, ry; a grillage in x-y with uz, rx, ry; a
// member turned by π in the plane looks the same at 0; EN has superposition 3 and EN 1998 (2).
const ConversionRow kConversions[] = {
    {"SpaceToPlaneDropsOutOfPlaneForce",
     3,
     1,
     1,
     1,
     false,
     2.5,
     3.0,
     0.7,
     {LOAD_FGK, 3, 7, 5},
     1,
     0,
     3.0,
     0,
     {true, 3, 0, 5},
     101,
     3,
     2},
    {"SpaceToPlaneDeletesLoadActingOnlyOutOfPlane",
     3,
     1,
     1,
     1,
     false,
     1,
     1,
     0.2,
     {LOAD_MGK, 4, 0, 6},
     1,
     0,
     1,
     0,
     {false, 0, 0, 0},
     101,
     3,
     2},
    {"SpaceToPlaneKeepsInPlaneMoment",
     3,
     1,
     1,
     1,
     false,
     1,
     1,
     0.2,
     {LOAD_MGK, 0, 2, 0},
     1,
     0,
     1,
     0,
     {true, 0, 2, 0},
     101,
     3,
     2},
    {"SpaceToGrillageZeroesZAndInPlaneForces",
     3,
     2,
     1,
     1,
     false,
     2,
     3,
     0.4,
     {LOAD_FGK, 3, 7, 5},
     2,
     2,
     0,
     0,
     {true, 0, 0, 5},
     101,
     3,
     2},
    {"PlaneToSpaceTurnsPiToZero",
     1,
     3,
     1,
     1,
     false,
     0,
     2,
     kPi,
     {LOAD_FGK, 1, 0, 2},
     3,
     0,
     2,
     0,
     {true, 1, 0, 2},
     101,
     3,
     2},
    {"PlaneToSpaceTurnsMinusPiToZero",
     1,
     3,
     1,
     1,
     false,
     0,
     2,
     -kPi,
     {LOAD_FGK, 1, 0, 2},
     3,
     0,
     2,
     0,
     {true, 1, 0, 2},
     101,
     3,
     2},
    {"PlaneToSpaceKeeps45Degrees",
     1,
     3,
     1,
     1,
     false,
     0,
     2,
     kPi / 4,
     {LOAD_FGK, 1, 0, 2},
     3,
     0,
     2,
     kPi / 4,
     {true, 1, 0, 2},
     101,
     3,
     2},
    {"GrillageToSpaceConvertsNothing",
     2,
     3,
     1,
     1,
     false,
     2,
     0,
     kPi,
     {LOAD_FGK, 0, 0, 2},
     3,
     2,
     0,
     kPi,
     {true, 0, 0, 2},
     101,
     3,
     2},
    {"DinToEnStripsMaterialCode",
     3,
     3,
     2,
     1,
     false,
     1,
     1,
     0,
     {LOAD_FGK, 1, 1, 1},
     3,
     1,
     1,
     0,
     {true, 1, 1, 1},
     1,
     3,
     2},
    {"EnToSiaSwitchesSuperpositionAndQuake",
     3,
     3,
     1,
     3,
     false,
     1,
     1,
     0,
     {LOAD_FGK, 1, 1, 1},
     3,
     1,
     1,
     0,
     {true, 1, 1, 1},
     1,
     2,
     1},
    {"WithResultsTypeAndCodeStay",
     3,
     1,
     2,
     1,
     true,
     2.5,
     3,
     0.7,
     {LOAD_FGK, 3, 7, 5},
     3,
     2.5,
     3,
     0.7,
     {true, 3, 7, 5},
     201,
     1,
     0},
};
// The row's name becomes part of the test's name, so it must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, Conversion, ::testing::ValuesIn(kConversions),
                         [](const auto& row) { return std::string(row.param.name); });

// A header with type 0 stands for a position whose type has not been chosen yet. Choosing a plane
// frame then sets three degrees of freedom in the header, but reports no change of type and leaves
// the node's y at 5, where a real conversion from a space frame would have set it to 0.
TEST_F(Conversion, NewPositionTakesTheChoiceWithoutConversion) {
    model_init(SYS_SPACE_FRAME);
    SystemRecord h;
    dbm_get(CHAP_RUMO, 1, &h);
    // Cleared only in this copy, which is the one passed on; the stored header keeps the type from
    // model_init.
    h.sys_type = 0;
    EXPECT_EQ(settings_initial_type(h), SYS_SPACE_FRAME);
    KnotRecord k;
    k.nr = 1;
    k.y = 5;
    dbm_put(CHAP_KNOT, 1, &k);
    EXPECT_FALSE(settings_apply(h, {SYS_PLANE_FRAME, CODE_EN}).type_changed);
    dbm_get(CHAP_KNOT, 1, &k);
    EXPECT_EQ(k.y, 5);
    EXPECT_EQ(h.ndof, 3);
}

// The count is raised to the number of entries, then held between 2 and 100: 5 with 10 entries
// gives 10, 500 gives 100, and -7 with none gives 2.
TEST_F(Conversion, UndoCountStaysWithinEntriesAndHundredAndPlaceMoveRunsTheHook) {
    app_settings_reset();
    std::vector<std::pair<int, int>> moves;
    // The hook refers to the local vector, so it has to be removed before the test ends.
    settings_set_undo_move_hook([&](int from, int to) { moves.emplace_back(from, to); });
    const struct {
        int count, entries, expected;
    } rows[] = {{50, 10, 50}, {5, 10, 10}, {500, 10, 100}, {0, 0, 2}, {-7, 0, 2}};
    for (const auto& row : rows) {
        settings_store_undo(row.count, 0, row.entries);
        EXPECT_EQ(g_undo_max, row.expected) << row.count << " with " << row.entries << " entries";
    }
    // All rows kept place 0, so the hook must not have run; only the next call, with place 1, is a
    // move.
    EXPECT_TRUE(moves.empty());
    settings_store_undo(30, 1, 3);
    // Count and place are stored together, each followed by a comma.
    EXPECT_EQ(host_get("getp/undo").value_or(""), "30,1,");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(0, 1));
    settings_set_undo_move_hook(nullptr);
    settings_store_undo(30, 0, 3);  // without a hook nothing else happens
    app_settings_reset();
}

// Checks the same word before and after the language is stored: it stays German at first and comes
// out in English once index 1 is chosen for input.
TEST_F(Conversion, LanguageChoiceIsReadBackByTheTranslationLayer) {
    loc_set_folder(dir / "loc");
    std::filesystem::create_directories(dir / "loc");
    // The file name joins module and language; each entry is a source line marked < and a
    // translation line marked >.
    std::ofstream(dir / "loc" / "rumo_i.englisch.loc") << "<Knoten\n>Node\n";
    EXPECT_TRUE(settings_language_available("rumo_i", 1));
    EXPECT_FALSE(settings_language_available("rumo_o", 1));
    // The second argument is the index returned as long as no language is stored.
    EXPECT_EQ(settings_language_index(LANG_GROUP_INPUT, 3), 3) << "nothing stored";
    EXPECT_EQ(LOC_Translate(LANG_GROUP_INPUT, "rumo_i", "rumo", "Knoten"), "Knoten");
    settings_store_languages(1, 6);
    EXPECT_EQ(settings_language_index(LANG_GROUP_INPUT, 0), 1);
    EXPECT_EQ(settings_language_index(LANG_GROUP_OUTPUT, 0), 6);
    EXPECT_EQ(LOC_Translate(LANG_GROUP_INPUT, "rumo_i", "rumo", "Knoten"), "Node");
    // Language and folder outlast this test, so both are put back for the tests that follow.
    settings_store_languages(0, 0);
    loc_set_folder({});
}

struct BitRow {
    const char* name;
    // Bits count from 0 to 319 over ten words of 32 bits; -1 means no bit is selected.
    int pos;
    BitOp op;
    // The state of the bit after the operation. Without a selected bit it is 0, except that
    // setting all bits gives 1.
    int result;
    const char* last_words;  // the last two words shown
};

void PrintTo(const BitRow& row, std::ostream* os) {
    *os << row.name;
}
class BitCalculator : public ::testing::TestWithParam<BitRow> {};

TEST_P(BitCalculator, WordsAndResult) {
    const BitRow& r = GetParam();
    BitCalc calc;
    // Word 8 holds bits 256 to 287 and word 9 holds bits 288 to 319, so the rows can reach both
    // words that are compared.
    calc.words[8] = 0x12345678;
    calc.pos = r.pos;
    EXPECT_EQ(bitcalc_apply(calc, r.op), r.result);
    const std::string text = bitcalc_words_text(calc);
    // Ten words of eight hexadecimal digits and a blank each make 90 characters; the last two
    // words start at 8 * 9 = 72.
    ASSERT_EQ(text.size(), 90u);
    EXPECT_EQ(text.substr(72), r.last_words);
}

// Bits count from the low end of a word: 319 is bit 31 of word 9 and gives 80000000, 259 is bit 3
// of word 8 and turns the final 8 into 0, and 257 is bit 1 and turns it into A. Operations on all
// bits ignore the position.
const BitRow kBits[] = {
    {"SetTopBit", 319, BitOp::set, 1, "12345678 80000000 "},
    {"TestTopBitClear", 319, BitOp::test, 0, "12345678 00000000 "},
    {"SetFirstOfNinth", 256, BitOp::set, 1, "12345679 00000000 "},
    {"ClearBit", 259, BitOp::clear, 0, "12345670 00000000 "},
    {"ToggleBit", 257, BitOp::toggle, 1, "1234567A 00000000 "},
    {"NoBitSet", -1, BitOp::set, 0, "12345678 00000000 "},
    {"NoBitClear", -1, BitOp::clear, 0, "12345678 00000000 "},
    {"NoBitToggle", -1, BitOp::toggle, 0, "12345678 00000000 "},
    {"NoBitTest", -1, BitOp::test, 0, "12345678 00000000 "},
    {"All", -1, BitOp::all, 1, "FFFFFFFF FFFFFFFF "},
    {"None", 300, BitOp::none, 0, "00000000 00000000 "},
};
INSTANTIATE_TEST_SUITE_P(Rows, BitCalculator, ::testing::ValuesIn(kBits),
                         [](const auto& row) { return std::string(row.param.name); });

// Takes over the temporary configuration folder under a suite name of its own.
class Flags : public Conversion {};

// Each flag is one bit of a single stored number. Flag 0 also drives the option "call" and flag 7
// the option "noform", and clearing a flag must empty its option again.
TEST_F(Flags, FlagsAreStoredAtOnceAndDriveTheStartOptions) {
    app_settings_reset();
    EXPECT_FALSE(test_flag_set(0, true));
    EXPECT_EQ(host_get("Option/call").value_or(""), "1");
    EXPECT_TRUE(test_flag_set(11, true));
    EXPECT_TRUE(test_flag_set(12, true));
    EXPECT_FALSE(test_flag_set(7, true));
    EXPECT_EQ(host_get("Option/noform").value_or(""), "1");
    // Bits 0, 7, 11 and 12 together: 1 + 128 + 2048 + 4096 = 6273, stored with a trailing comma.
    EXPECT_EQ(host_get("getp/Test").value_or(""),
              std::to_string(0x1 | 0x80 | 0x800 | 0x1000) + ",");
    test_flag_set(0, false);
    test_flag_set(7, false);
    EXPECT_EQ(host_get("Option/call").value_or(""), "");
    EXPECT_EQ(host_get("Option/noform").value_or(""), "");
    // Clearing flags 0 and 7 must leave bits 11 and 12 alone, hence 0x800 + 0x1000.
    EXPECT_EQ(g_app.test_flags, 0x1800);
    app_settings_reset();
}

// The dump takes the position's folder and base name, with "~dump.txt" in place of the extension.
// The folder name contains a blank to show that it is kept.
TEST_F(Flags, DumpLiesBesideThePosition) {
    const auto pos = dir / "a b" / "pos.rmo";
    std::filesystem::create_directories(pos.parent_path());
    RTFX_SetCurrentFile(pos.c_str());
    model_init(SYS_SPACE_FRAME);
    EXPECT_EQ(test_dump_path(), (dir / "a b" / "pos~dump.txt").string());
    ASSERT_TRUE(test_dump_write());
    std::ifstream in(dir / "a b" / "pos~dump.txt");
    const std::string dump{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(dump.find("RUMO"), std::string::npos);
}

// Without a position there is no folder for the dump: nothing is written, least of all into the
// working folder.
TEST_F(Flags, NoDumpWithoutAPosition) {
    namespace fs = std::filesystem;
    RTFX_SetCurrentFile("");
    model_init(SYS_SPACE_FRAME);
    const fs::path working = dir / "Arbeitsordner";
    fs::create_directories(working);
    const fs::path before = fs::current_path();
    // A dump with a relative name would land in the working folder. Switching to an empty one
    // makes any such file show up in the check below.
    fs::current_path(working);
    std::string why;
    const bool written = test_dump_write(&why);
    // The working folder belongs to the whole process, so it is restored before any check and
    // before the temporary folder is removed.
    fs::current_path(before);
    EXPECT_EQ(test_dump_path(), "");
    EXPECT_FALSE(written);
    EXPECT_NE(why.find("keine Position"), std::string::npos) << why;
    EXPECT_TRUE(fs::is_empty(working));
}

// Without a position no launch names a file: an empty position name would make every name one
// relative to the working folder (".rmo", "~velm.opv", "rumo_draf_import.tmp.rmo").
TEST_F(Flags, WithoutAPositionNoLaunchNamesAFile) {
    RTFX_SetCurrentFile("");
    EXPECT_FALSE(launch_position_open());
    for (const LaunchCommand& command :
         {launch_command_overview(), launch_command_table_input(), launch_command_cad_interface(),
          launch_command_import("velm")})
        EXPECT_TRUE(command.args.empty()) << launch_command_text(command);
    EXPECT_EQ(launch_exchange_name("velm"), "");
    EXPECT_EQ(launch_exchange_file("ostr", ".rdb"), "");
    EXPECT_EQ(launch_cad_import_file(".rmo"), "");

    // The counterpart to the checks above: the same calls name the file once a position is set.
    // The file is never created here, so the name alone makes the position count as open.
    RTFX_SetCurrentFile((dir / "Halle.rmo").c_str());
    EXPECT_TRUE(launch_position_open());
    EXPECT_EQ(launch_command_overview().args.at(0), (dir / "Halle.rmo").string());
}

// The folder name holds blanks, quotes and shell characters, and the path is longer than 260
// characters. Arguments are separate list entries and must match the path character for character,
// without quoting or escaping.
TEST_F(Flags, CommandLinesKeepEveryCharacterAndAreNeverCut) {
    const std::string folder = (dir / std::string(240, 'x') / "a \"b\" $(rm -rf) ;c").string();
    const auto pos = std::filesystem::path(folder) / "pos name.rmo";
    RTFX_SetCurrentFile(pos.c_str());
    const LaunchCommand table = launch_command_table_input();
    ASSERT_FALSE(table.args.empty());
    EXPECT_EQ(table.args[0], pos.string());
    EXPECT_GT(table.args[0].size(), 260u);
    const LaunchCommand velm = launch_command_import("velm");
    // Stops here if an argument is missing, since the next checks index both.
    ASSERT_GE(velm.args.size(), 2u);
    EXPECT_EQ(velm.args[0], folder + "/pos name~velm.opv");
    EXPECT_EQ(velm.args[1], "/rumo");
    EXPECT_EQ(launch_exchange_file("velm", ".rdb"), folder + "/pos name~velm.rdb");
    EXPECT_EQ(launch_exchange_name("ostr"), folder + "/pos name~ostr.opo");
    // The CAD program is started without arguments even though a position is open.
    EXPECT_TRUE(launch_command_cad().args.empty());
    EXPECT_EQ(std::filesystem::path(table.program).filename(), "rumod");
    EXPECT_TRUE(std::filesystem::path(table.program).is_absolute());
    EXPECT_TRUE(std::filesystem::path(launch_timber_library_path()).is_absolute());
}

}  // namespace
}  // namespace rumo
