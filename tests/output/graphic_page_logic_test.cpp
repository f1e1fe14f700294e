// The graphic output page's rules: which quantities a set offers and when the quantity tree is
// rebuilt, the texts of a shown result and its caption, the decimals, the animation phase, the
// detail point and the trees of a large model.
#include "output/graphic_page_logic.h"

#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// The smallest model these tests need, a linear plane frame; each test then sets the fields it is
// about. The flags in dof_active stand in the order ux, uy, uz, rx, ry, rz, so 1, 0, 1, 0, 1, 0
// leaves ux, uz and ry. A theory of -1 is the value for which the rows below expect no
// second-order quantities.
GraphicModel plane_frame() {
    GraphicModel m;
    const uint8_t plane[6] = {1, 0, 1, 0, 1, 0};
    std::copy(plane, plane + 6, m.dof_active);
    m.linear = true;
    m.theory = -1;
    return m;
}

// ---- which quantities a set offers

struct OfferRow {
    const char* name;
    // Sets and quantities are both named by integer codes: set is what the user picks in the set
    // tree, key the quantity looked for in the tree built for it.
    int set;
    int key;
    bool space;  // all six components, else the plane frame ux uz ry
    int theory;
    // Whether the model has local coordinate systems and couplings. Both are needed for key 220,
    // only the first for 120 and only the second for 230.
    bool kosy, couplings;
    bool offered;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// row type. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const OfferRow& row, std::ostream* os) {
    *os << row.name;
}
class QuantityOffered : public ::testing::TestWithParam<OfferRow> {};
TEST_P(QuantityOffered, FollowsSystemSetAndModel) {
    const OfferRow& r = GetParam();
    GraphicModel m = plane_frame();
    // A space frame differs from the plane one here only in having all six components active,
    // which is what lets key 326 appear.
    if (r.space) std::fill(std::begin(m.dof_active), std::end(m.dof_active), 1);
    m.theory = r.theory;
    m.coordinate_systems = r.kosy;
    m.couplings = r.couplings;
    // The item list depends on the signature, made of set, materials and theory, and on the model
    // itself. The theory therefore goes into both, and has to be set on the model before this
    // call.
    const std::vector<GraphicItem> tree =
        graphic_quantity_items(graphic_signature(r.set, m.materials, m.theory), m);
    EXPECT_EQ(graphic_find(tree, r.key) != nullptr, r.offered);
}
// Keys 321 to 326 follow the six components in order, so the plane frame offers 321, 323 and 325
// and lacks 322, 324 and 326. Key 330 needs a theory of 0 or 1 as well as a set like 112000 or
// 122000; with 111000 or 114000 it stays out even then. The lambda turns the row name into the
// test name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, QuantityOffered,
    ::testing::Values(OfferRow{"plane_N", 111000, 321, false, -1, false, false, true},
                      OfferRow{"plane_Vy", 111000, 322, false, -1, false, false, false},
                      OfferRow{"plane_Vz", 111000, 323, false, -1, false, false, true},
                      OfferRow{"plane_Mx", 111000, 324, false, -1, false, false, false},
                      OfferRow{"plane_My", 111000, 325, false, -1, false, false, true},
                      OfferRow{"plane_Mz", 111000, 326, false, -1, false, false, false},
                      OfferRow{"space_Mz", 111000, 326, true, -1, false, false, true},
                      OfferRow{"nb_collective_second_order", 112000, 330, true, 0, false, false,
                               true},
                      OfferRow{"nb_group_second_order", 122000, 330, true, 1, false, false, true},
                      OfferRow{"nb_first_order_theory", 112000, 330, true, -1, false, false, false},
                      OfferRow{"lb_second_order", 111000, 330, true, 0, false, false, false},
                      OfferRow{"n1_second_order", 114000, 330, true, 0, false, false, false},
                      OfferRow{"local_reactions_kosy", 111000, 120, true, -1, true, false, true},
                      OfferRow{"local_reactions_none", 111000, 120, true, -1, false, true, false},
                      OfferRow{"local_couplings_kosy", 111000, 220, true, -1, true, true, true},
                      OfferRow{"local_couplings_none", 111000, 220, true, -1, false, true, false},
                      OfferRow{"couplings_global", 111000, 230, true, -1, false, true, true},
                      OfferRow{"deformed_case", 111000, 309, true, -1, false, false, true},
                      OfferRow{"deformed_combination", 151000, 309, true, -1, false, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- switching sets: the tree is kept for the same signature, else rebuilt

struct SwitchRow {
    const char* name;
    int materials;
    int theory;
    int from_set, from_quantity, to_set;
    // True if the tree must be built anew; quantity is the selection expected after the switch,
    // which may differ from from_quantity when the new tree lacks it.
    bool rebuilt;
    int quantity;
};

void PrintTo(const SwitchRow& row, std::ostream* os) {
    *os << row.name;
}
class QuantitySwitch : public ::testing::TestWithParam<SwitchRow> {};
TEST_P(QuantitySwitch, KeepsOrRebuilds) {
    const SwitchRow& r = GetParam();
    GraphicModel m = plane_frame();
    m.materials = r.materials;
    m.theory = r.theory;
    std::vector<GraphicItem> tree;
    // The tree starts empty with a signature of -1, and the first call fills both. They are passed
    // on to the second call, which compares against them to decide whether to rebuild.
    int signature = -1;
    const int q = graphic_quantity_tree(tree, signature, m, -1, r.from_set, r.from_quantity);
    // The starting quantity must be one the first set offers, or the row would test a different
    // switch from the one it describes.
    ASSERT_EQ(q, r.from_quantity);
    // A foreign item with the key -7 shows what happened to the tree: it survives if the tree is
    // kept and is gone once the tree is rebuilt.
    tree.push_back({-7, "marker", {}});
    EXPECT_EQ(graphic_quantity_tree(tree, signature, m, 0, r.to_set, q), r.quantity);
    EXPECT_EQ(graphic_find(tree, -7) == nullptr, r.rebuilt);
    // Set 0 is a heading and leaves tree, signature and quantity as they were, so the signature
    // still belongs to from_set and is not compared.
    if (r.to_set != 0) {
        EXPECT_EQ(signature, graphic_signature(r.to_set, r.materials, r.theory));
    }
}
// Two load cases share a signature, so 111000 to 211000 keeps the tree. From 111000 to 151000 it
// is rebuilt: 325 is still offered and stays selected, while 309 is not and gives way to 130.
// Going from 112000 to 111000 drops 335, and the selection becomes 309. From 112000 to 122000 the
// tree is rebuilt although 335 remains.
INSTANTIATE_TEST_SUITE_P(
    Rows, QuantitySwitch,
    ::testing::Values(
        SwitchRow{"case_to_case", 0, -1, 111000, 325, 211000, false, 325},
        SwitchRow{"case_to_combination_still_offered", 0, -1, 111000, 325, 151000, true, 325},
        SwitchRow{"deformed_to_combination_first", 0, -1, 111000, 309, 151000, true, 130},
        SwitchRow{"check_to_mode_deformed", 2, -1, 151000, 341, 113000, true, 309},
        SwitchRow{"second_order_to_group_kept", 0, 0, 112000, 335, 122000, true, 335},
        SwitchRow{"second_order_to_case_deformed", 0, 0, 112000, 335, 111000, true, 309},
        SwitchRow{"heading_leaves_all", 0, -1, 111000, 325, 0, false, 325}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- a shown result: headings clear, texts and caption

TEST(GraphicTexts, HeadingsAndGroupHeadingsClearEverything) {
    // The extremes hold a real value and object, so blank texts can only come from the heading
    // rule and not from missing results.
    GraphicExtremes e;
    e.value[0] = 3;
    e.object[0] = 1;
    // Sets 310000 and 110000 are headings in the set tree, 320 and 300 are headings among the
    // quantities, and 0 is no set at all; one heading on either side is enough to clear the
    // display. The first element is written as std::pair because the braced list takes its element
    // type from it.
    for (const auto& [set, q] :
         {std::pair{310000, 325}, {110000, 325}, {111000, 320}, {111000, 300}, {0, 309}}) {
        const GraphicTexts t = graphic_texts(set, "x", q, e, 2, {}, {});
        EXPECT_FALSE(t.shown) << set << " " << q;
        // A cleared text is a single blank, whereas the caption becomes truly empty.
        for (const std::string& s : t.text) EXPECT_EQ(s, " ");
        EXPECT_EQ(t.caption, "");
    }
}

// One shown result. In e, index 0 is the maximum and index 1 the minimum, and the four pairs are
// value, object, case and position along the member. The ten texts are set, quantity, the two
// labels, then value, object and case, each as maximum before minimum.
struct TextRow {
    const char* name;
    int set;
    const char* set_text;
    int quantity;
    GraphicExtremes e;
    const char* texts[10];
    const char* caption;
};

void PrintTo(const TextRow& row, std::ostream* os) {
    *os << row.name;
}
class ShownTexts : public ::testing::TestWithParam<TextRow> {};
TEST_P(ShownTexts, NameValueObjectAndCase) {
    const TextRow& r = GetParam();
    GraphicLookup lookup;
    // A made-up rule that makes the lookup visible in the text: coupling 2 must read "2 (K 20)"
    // and coupling 5 "5 (K 50)".
    lookup.coupling_node = [](int coupling) { return coupling * 10; };
    lookup.letter = [](int) { return 2; };
    // Only set 151000 has an output title. Its caption must use "ULS", while the first text keeps
    // the set's own name.
    const std::vector<GraphicTitle> titles = {{151000, "ULS"}};
    const GraphicTexts t = graphic_texts(r.set, r.set_text, r.quantity, r.e, 2, titles, lookup);
    EXPECT_TRUE(t.shown);
    // A failure prints 2510 plus the index, so a wrong text 5 is reported as 2515.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t.text[i], r.texts[i]) << 2510 + i;
    EXPECT_EQ(t.caption, r.caption);
}
// The load case keeps its whole name, but "C3 = 1.35*L1 + 1.50*L2" is cut to "C3". The caption
// gives the minimum before the maximum, the reverse of the texts. In the last row the value -7 is
// an error code and not a minimum: it reads "Fehler [7]", its "min." label turns blank, and the
// caption carries the error in the minimum's place.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShownTexts,
    ::testing::Values(
        TextRow{"member_moment_of_load_case",
                111000,
                "L1 = Eigengewicht",
                325,
                {{25, -12.5}, {3, 4}, {1, 1}, {2.5, 0}},
                {" LB: L1 = Eigengewicht", " M.y Biegemoment [kNm]", "max. ", "min. ", "25.00 ",
                 "-12.50 ", "S 3 (2.50) ", "S 4 (0.00) ", "aus L1 ", "aus L1 "},
                "LB: L1 = Eigengewicht, M.y Biegemoment [kNm]: -12.50 / 25.00 "},
        TextRow{"coupling_force_of_collective",
                312000,
                "C3 = 1.35*L1 + 1.50*L2",
                233,
                {{1.5, -0.25}, {2, 5}, {3, 3}, {0, 0}},
                {" NB: C3", " F.zg [kN]", "max. ", "min. ", "1.500 ", "-0.250 ", "2 (K 20) ",
                 "5 (K 50) ", "aus C3 ", "aus C3 "},
                "NB: C3, F.zg [kN]: -0.250 / 1.500 "},
        TextRow{"failed_reinforcement_with_output_title",
                151000,
                "Tragfähigkeit",
                361,
                {{4.2, -7}, {6, 0}, {9, 0}, {1, 0}},
                {" LB: Tragfähigkeit", " Längsbewehrung [cm²]", "max. ", " ", "4.200 ",
                 "Fehler [7] ", "S 6 (1.00) ", "S 0 (0.00) ", "aus Komb.9 ", "aus Komb.0 "},
                "LB: ULS, Längsbewehrung [cm²]: Fehler [7] / 4.200 "}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- decimals

struct DecimalRow {
    const char* name;
    double e;
    // The list's decimals setting, which limits the places shown but is not simply their number:
    // 0.0123 gets three places with a setting of 2 and four with 4.
    int list_decimals;
    const char* text;
};

void PrintTo(const DecimalRow& row, std::ostream* os) {
    *os << row.name;
}
class ValueText : public ::testing::TestWithParam<DecimalRow> {};
TEST_P(ValueText, DecimalsFollowTheMagnitude) {
    EXPECT_EQ(graphic_value_text(GetParam().e, GetParam().list_decimals), GetParam().text);
}
// Larger magnitudes get fewer places: with a setting of 2, 1234.5 shows one, -56.789 shows two and
// 0.0123 shows three. The sign plays no part, zero reads "0.0", and each text ends in a blank.
INSTANTIATE_TEST_SUITE_P(
    Rows, ValueText,
    ::testing::Values(DecimalRow{"thousands_raised_to_one", 1234.5, 2, "1234.5 "},
                      DecimalRow{"hundredths_limited", 0.0123, 2, "0.012 "},
                      DecimalRow{"negative_tens", -56.789, 2, "-56.79 "},
                      DecimalRow{"zero", 0.0, 2, "0.0 "},
                      DecimalRow{"more_decimals_allowed", 0.0123, 4, "0.0123 "}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- animation

struct PhaseRow {
    const char* name;
    // The period is the number of phase units in one full cycle, and step the expected advance per
    // call. The step equals the speed for load cases and collectives but is twice the speed for
    // eigenmodes, whose period is 800 instead of 400.
    int set, speed, period, step;
};

void PrintTo(const PhaseRow& row, std::ostream* os) {
    *os << row.name;
}
class AnimationPhase : public ::testing::TestWithParam<PhaseRow> {};
TEST_P(AnimationPhase, RunsThroughItsPeriodInStepsOfTheSpeed) {
    const PhaseRow& r = GetParam();
    int phase = 0, steps = 0;
    // The phase starts at 0 and the loop ends on its return there, so the test has to come after
    // the first step. The limit of 10000 steps ends the loop if the phase never comes back to 0.
    do {
        const int next = graphic_phase_next(phase, r.speed, r.set);
        ASSERT_GE(next, 0);
        ASSERT_LT(next, r.period);
        // Adding the period before the remainder keeps the difference positive across the wrap:
        // from 395 to 0 with a period of 400 it gives 5.
        EXPECT_EQ((next - phase + r.period) % r.period, r.step);
        phase = next;
        ++steps;
    } while (phase != 0 && steps < 10000);
    EXPECT_EQ(steps * r.step % r.period, 0);
    // The first return to 0 comes after period / gcd(period, step) calls. Step 7 in 400 needs 400
    // calls and seven cycles; step 30 in 800 needs 80 calls, which is 2400 units or three cycles.
    EXPECT_EQ(steps, r.period / std::gcd(r.period, r.step));
}
INSTANTIATE_TEST_SUITE_P(Rows, AnimationPhase,
                         ::testing::Values(PhaseRow{"load_case", 111000, 5, 400, 5},
                                           PhaseRow{"collective_odd_speed", 312000, 7, 400, 7},
                                           PhaseRow{"eigenmode", 213000, 5, 800, 10},
                                           PhaseRow{"eigenmode_fastest", 113000, 15, 800, 30}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- detail point

TEST(DetailPoint, PerMilleAndMetresBothWaysAndNoPointOnAZeroLengthMember) {
    EXPECT_DOUBLE_EQ(graphic_detail_metres(500, 5.0), 2.5);
    EXPECT_EQ(graphic_detail_permille(2.5, 5.0), 500);
    EXPECT_EQ(graphic_detail_permille(1.2345, 3.0), 411);  // truncated
    EXPECT_EQ(graphic_detail_permille(7.0, 5.0), 1000);    // beyond the end: the end
    // A member of zero length has no position to divide by, so the answer is -1, outside the range
    // of 0 to 1000; the way back to metres gives 0.
    EXPECT_EQ(graphic_detail_permille(1.0, 0.0), -1);
    EXPECT_DOUBLE_EQ(graphic_detail_metres(500, 0.0), 0.0);
}

// ---- member view: the member's axis lies across the screen

TEST(MemberView, CentreAtTheMidpointAndTheMemberAcrossTheScreen) {
    // The member runs along x from 2 to 8, so its midpoint is 5 and its direction (1, 0, 0). That
    // direction must be the screen-x row of the matrix, which is stored column by column and so
    // has this row in m[0], m[4] and m[8].
    const double a[3] = {2, 0, -4}, b[3] = {8, 0, -4};
    double centre[3], m[16];
    graphic_member_view(a, b, 0, 0, centre, m);
    EXPECT_DOUBLE_EQ(centre[0], 5);
    EXPECT_DOUBLE_EQ(centre[2], -4);
    // Rows of the view matrix: screen x, screen y, depth. The member's axis x is screen x.
    EXPECT_NEAR(m[0], 1, 1e-12);
    EXPECT_NEAR(m[4], 0, 1e-12);
    EXPECT_NEAR(m[8], 0, 1e-12);
}

// ---- a large model fills the trees without loss

TEST(SetTree, LargeModelKeepsEveryItemAndTitle) {
    GraphicModel m = plane_frame();
    m.nonlinear = m.first_order = m.dynamic = true;
    m.quake_dirs = 7;
    for (int i = 1; i <= 30; ++i) m.load_cases.push_back({i, "Fall " + std::to_string(i)});
    // Letters are counted from 0, so 25 is Z, the last group looked up below.
    for (int c = 0; c < 26; ++c) m.letters.push_back(c);
    for (int i = 1; i <= 60; ++i)
        m.nb_collectives.push_back({i, "A" + std::to_string(i) + " = L1"});
    m.frequencies = {1.5, 2.5, 3.5};
    for (int a = 1; a <= 15; ++a) m.actions.push_back({a, "G", "G"});
    m.verifications = m.verification_titles = {"V1", "V2", "V3"};
    const GraphicSetTree t = graphic_set_tree(m);
    ASSERT_EQ(t.roots.size(), 4u);
    EXPECT_EQ(t.roots[0].code, 110000);
    EXPECT_EQ(t.roots[1].code, 120000);
    EXPECT_EQ(t.roots[2].code, 140000);
    EXPECT_EQ(t.roots[3].code, 130000);
    EXPECT_EQ(graphic_find(t.roots, 310000)->children.size(), 30u);
    // A set's code is its number times 100000 plus the code of its kind: load case 30 gives
    // 3000000 + 11000 = 3011000, and collective 60 gives 6012000. Two-digit numbers thus make
    // seven-digit codes, which must not collide or be cut.
    EXPECT_EQ(graphic_find(t.roots, 3011000)->text, "L30 = Fall 30");
    EXPECT_EQ(graphic_find(t.roots, 220000)->children.size(), 26u);
    EXPECT_EQ(graphic_find(t.roots, 240000)->children.size(), 26u);
    EXPECT_EQ(graphic_find(t.roots, 2522000)->text, "Gruppe Z alternativ");
    EXPECT_EQ(graphic_find(t.roots, 6012000)->text, "A60 = L1");
    // 3 verifications, 15 actions, 26 + 26 groups, 4 earthquake sets.
    EXPECT_EQ(t.titles.size(), 3u + 15u + 52u + 4u);
    // Titles are found by the same set code as the tree items, here letter 25 with the kind 24000.
    // By the count above, load cases, collectives and modes have no title of their own.
    ASSERT_NE(graphic_title(t.titles, 2524000), nullptr);
    EXPECT_EQ(*graphic_title(t.titles, 2524000), "Gruppe Z alternativ");
    EXPECT_EQ(*graphic_title(t.titles, 333000), "R3 = Response vertikal");
    EXPECT_EQ(graphic_find(t.roots, 313000)->text, "F3 = 3.5000Hz");
}

// Without results the tree still has one item to show the message. Its code 0 is the set that
// clears the texts and leaves the quantity tree alone.
TEST(SetTree, NoResultsGiveOneItem) {
    GraphicModel m;
    const GraphicSetTree t = graphic_set_tree(m);
    ASSERT_EQ(t.roots.size(), 1u);
    EXPECT_EQ(t.roots[0].code, 0);
    EXPECT_EQ(t.roots[0].text, "Es liegen noch keine Ergebnisse vor");
}

// ---- read from the store

class GraphicStore : public ::testing::Test {
  protected:
    void SetUp() override {
        host_set_config_dir(dir / "config");
        model_init(SYS_PLANE_FRAME);
    }
    // The record store is shared by the whole process, so its chapters are freed here, or records
    // would carry over into the next test.
    void TearDown() override { dbm_free_chapters(); }
    test::TempDir dir;
};

TEST_F(GraphicStore, NamesAreReadWithTheirFieldLengthAndActionsOnce) {
    StlbRecord lb{};
    lb.nr = 1;
    // A name that fills its field has no terminating NUL, so the reader must stop at the field's
    // length; the 24 characters expected below are that length.
    std::memset(lb.name, 'X', sizeof lb.name);  // full field, no NUL
    lb.action = 2;
    lb.load_group = 1;
    ASSERT_GT(dbm_put(CHAP_STLB, 1, &lb), 0);
    lb.nr = 2;
    // The escape \xF6 ends before the h because h is no hexadecimal digit. The record holds one
    // byte for ö, and the model must return the name converted to UTF-8.
    set_field_text(lb.name, sizeof lb.name, "Schnee (H\xF6he)");  // the record's Windows-1252
    ASSERT_GT(dbm_put(CHAP_STLB, 2, &lb), 0);
    const GraphicModel m = graphic_model_read(false);
    ASSERT_EQ(m.load_cases.size(), 2u);
    EXPECT_EQ(m.load_cases[0].text, std::string(24, 'X'));
    EXPECT_EQ(m.load_cases[1].text, "Schnee (Höhe)");

    StlbRecord c1{}, c2{}, c3{};
    c1.action = 2, c1.load_group = 1;
    c2.action = 0;
    c3.action = 3, c3.load_group = 0;
    // An entry is the action times 100 plus the load group: 2 and 1 give 201, 3 and 0 give 300.
    // Action 0 means none and adds nothing, and the repeated c1 adds no second 201.
    EXPECT_EQ(graphic_action_list({c1, c2, c3, c1}), (std::vector<int>{201, 300}));
}

// The division is the one output setting the page writes: what another dialog changed in the
// record while the page was open stays.
TEST_F(GraphicStore, DivisionGoesIntoTheRecordAsItStands) {
    // These values differ from the defaults on purpose: storing the division from a default or
    // remembered record would overwrite them and show up below.
    ListRecord elsewhere = default_list_record();
    elsewhere.label_decimals = 4;
    set_field_text(elsewhere.title, sizeof elsewhere.title, "Halle");
    ASSERT_GT(dbm_put(CHAP_LIST, 1, &elsewhere), 0);
    graphic_store_division(0.35);
    ListRecord stored;
    ASSERT_GT(dbm_get(CHAP_LIST, 1, &stored), 0);
    ListRecord expected = elsewhere;
    expected.stress_step_member = 0.35;
    // Comparing the whole record byte by byte catches a change in any other field, not just in the
    // two set above.
    EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0);
}

}  // namespace
}  // namespace rumo
