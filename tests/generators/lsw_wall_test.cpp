// The noise-wall generator against hand numbers: the soil springs of the defaults and of layered
// soil, the heights, the geometry and numbering of the default wall, wind totals against pressure
// times wall area, the refusals (colliding numbers, unknown materials) that leave the model as it
// was, the soil list's "+" and "-", and the wall solved by the engine with reactions that balance
// its loads.
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "generators/lsw_wall.h"
#include "platform/host/host.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/material_db.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/engine/model_fixture.h"
#include "tests/generators/gen_fakes.h"
#include "tests/generators/lsw_fixtures.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// Builds noise walls from known parameters, reads the written records back and compares them with
// values worked out by hand. Tests start from defaults(), change a few fields and go through
// wall_build, while FakeGenServices supplies the answers to questions and records messages. The
// records live in one shared store reached by free functions, so a model has to be initialised
// before a build; the LswBuild fixture does that in SetUp. A build returns 1 for a first wall, 2
// for an added one and 0 when cancelled or refused, and a 0 must leave gen_store_bytes()
// unchanged.
LswWallParams defaults() {
    LswWallParams p;
    lsw_wall_first_opening(p);
    return p;
}

// The defaults cover the common case: loads on, no soil message, known materials. The order here
// differs from build_noise_wall, which takes the materials before test_message, so keep the two
// lists apart when adding an argument.
int wall_build(FakeGenServices& gen, const LswWallParams& p, bool loads = true,
               bool test_message = false,
               const std::array<std::string, LSW_PARTS>& materials = kLswMaterials) {
    return build_noise_wall(gen, p, loads, materials, test_message);
}

// Takes the length from the stored end nodes and not from the parameters, so a wrongly placed node
// also shows up in the load totals that use it.
double member_length(int nr) {
    const StabRecord m = lsw_member(nr);
    const KnotRecord a = lsw_node(m.node_a), b = lsw_node(m.node_b);
    return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
}

// Σ value × loaded length of the member loads of a load case, and their count.
std::pair<double, int> load_total(int lc) {
    double total = 0;
    int count = 0;
    // Walks the record numbers up to dbm_mrec and skips those that yield no record, so gaps in the
    // numbering do no harm.
    for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i) {
        LastRecord l;
        if (dbm_get(CHAP_LAST, i, &l) <= 0 || l.lc != lc) continue;
        EXPECT_EQ(l.type, LOAD_SLY);
        EXPECT_EQ(l.ref, 8);
        // Equal values at both ends mean a uniform load; only then is value times length the full
        // resultant that is added below.
        EXPECT_EQ(l.x, l.y);
        total += l.x * member_length(l.target);
        ++count;
    }
    return {total, count};
}

// Groups count from 0 but their records from 1, hence g + 1. A missing group gives an empty text,
// which fails a name comparison. The stored name is cp1252 and is converted so that "Gründung"
// compares equal to the UTF-8 literal.
std::string group_name(int g) {
    AgrpRecord a;
    if (dbm_get(CHAP_AGRP, g + 1, &a) < 1) return {};
    return cp1252_to_utf8(std::string(field_text(a.name, sizeof a.name)));
}

TEST(LswSoil, SpringsOfTheDefaultsAgainstTheHandIntegral) {
    LswWallParams p = defaults();
    // D = 0.508 m, k(z) = 1000 + 100 z; node k takes [k - 0.5, k + 0.5] cut to the pile.
    const std::vector<double> c = lsw_soil_springs(p.soil(), p.pile_d, p.pile_length, 5);
    // Each value is D times the integral 1000 z + 50 z² over the node's stretch. Node 0 has [0,
    // 0.5]: 0.508 · (500 + 12.5) = 260.35. Node 5 has [4.5, 5]: 0.508 · (500 + 237.5) = 374.65.
    // The end nodes take half a stretch, the inner ones a whole metre.
    const double hand[] = {260.35, 558.80, 609.60, 660.40, 711.20, 374.65};
    // Fatal on purpose: the loop below indexes c by the length of the hand table.
    ASSERT_EQ(c.size(), 6u);
    double sum = 0;
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_NEAR(c[k], hand[k], 1e-9) << "node " << k;
        sum += c[k];
    }
    // Midpoint and trapezoid rule are both exact for a linear modulus.
    const double bedding = lsw_soil_bedding(p.soil(), p.pile_d, p.pile_length);
    EXPECT_NEAR(bedding, 0.508 * (1000 * 5 + 50 * 25), 1e-9);
    // The two figures come by different routes, the integral over the whole pile and the sum of
    // the node springs, and the text shows both with two decimals so they can be compared: 0.508 ·
    // 6250 = 3175.00.
    EXPECT_EQ(lsw_soil_test_text(bedding, sum), "Summe c.b = 3175.00\nSumme c.c = 3175.00");
    const LswHeights h = lsw_heights(p.element_count, p.element_h, p.base_count, p.base_h,
                                     p.pile_length, p.pile_segments);
    // Four elements of 0.60 m give 2.40, one base of 0.90 m gives 0.90, and their sum is 3.30. The
    // last height is the pile segment, 5 m / 5 = 1.00.
    EXPECT_NEAR(h.h1, 2.40, 1e-12);
    EXPECT_NEAR(h.h2, 0.90, 1e-12);
    EXPECT_NEAR(h.h3, 3.30, 1e-12);
    EXPECT_NEAR(h.h4, 1.00, 1e-12);
}

// One row of soil input with its expected result. The pile diameter is in millimetres while the
// lengths are in metres, and springs needs segments + 1 entries, one for each pile node from the
// ground down.
struct SoilCase {
    const char* name;
    std::vector<std::array<double, 3>> layers;  // d, ko, ku
    double pile_d_mm, pile_length;
    int segments;
    std::vector<double> springs;  // by hand
    double bedding;
};

// GoogleTest finds this overload by the argument's type and prints the row name in a failure;
// without it the parameter would appear as raw bytes.
void PrintTo(const SoilCase& row, std::ostream* os) {
    *os << row.name;
}

class LswSoilCases : public ::testing::TestWithParam<SoilCase> {};

TEST_P(LswSoilCases, SpringsAndBeddingByHand) {
    const SoilCase& sc = GetParam();
    LswWallParams p;
    // Only the first soil_layer_count entries are filled; the rest of the arrays keep whatever
    // LswWallParams gives them, so the count has to match the row.
    p.soil_layer_count = static_cast<int32_t>(sc.layers.size());
    for (size_t j = 0; j < sc.layers.size(); ++j) {
        p.soil_d[j] = sc.layers[j][0];
        p.soil_k_top[j] = sc.layers[j][1];
        p.soil_k_bottom[j] = sc.layers[j][2];
    }
    const std::vector<double> c =
        lsw_soil_springs(p.soil(), sc.pile_d_mm, sc.pile_length, sc.segments);
    ASSERT_EQ(c.size(), sc.springs.size());
    for (size_t k = 0; k < c.size(); ++k) EXPECT_NEAR(c[k], sc.springs[k], 1e-9) << k;
    EXPECT_NEAR(lsw_soil_bedding(p.soil(), sc.pile_d_mm, sc.pile_length), sc.bedding, 1e-9);
}

// In the rows that have soil, the springs add up to the bedding, for example 500 + 1500 + 1000 =
// 3000 in the first. A new row should keep this, since a mismatch means the hand numbers are
// wrong.
INSTANTIATE_TEST_SUITE_P(
    Hand, LswSoilCases,
    ::testing::Values(
        // 2 m at 1000, then 2000; D 0.5, Δ 2: [0,1] 500, [1,2]+[2,3] 500 + 1000, [3,4] 1000.
        SoilCase{"TwoLayersSplitAtANodeInterval",
                 {{2, 1000, 1000}, {10, 2000, 2000}},
                 500,
                 4,
                 2,
                 {500, 1500, 1000},
                 1000 + 2000},
        // Soil ends 2 m down: the nodes below get nothing.
        SoilCase{"SoilEndingAbovePileFoot",
                 {{2, 1000, 1000}},
                 1000,
                 5,
                 5,
                 {500, 1000, 500, 0, 0, 0},
                 2000},
        // Layers below the pile foot add nothing; the bedding stops at the foot.
        SoilCase{"LayerBelowThePileFoot",
                 {{3, 600, 600}, {5, 9000, 9000}},
                 1000,
                 3,
                 3,
                 {300, 600, 600, 300},
                 1800},
        // More layers in the count than the arrays hold are taken at the bound.
        SoilCase{"NoLayers", {}, 508, 5, 5, {0, 0, 0, 0, 0, 0}, 0}),
    GenRowName{});

TEST(LswSoil, AddCopiesTheSelectedLayerAndRemoveKeepsOne) {
    LswWallParams p;
    p.soil_layer_count = 3;
    p.soil_d = {1, 2, 3};
    p.soil_k_top = {10, 20, 30};
    p.soil_k_bottom = {11, 21, 31};
    // The selection is a zero-based index. Adding at 1 duplicates that layer behind itself and
    // moves the later ones up, so the depths go from 1, 2, 3 to 1, 2, 2, 3, while the returned
    // selection stays on 1.
    EXPECT_EQ(lsw_soil_add(p.soil(), 1), 1);
    EXPECT_EQ(p.soil_layer_count, 4);
    EXPECT_EQ(p.soil_d[2], 2);  // layer 2 copied into the new layer 3
    EXPECT_EQ(p.soil_k_top[2], 20);
    EXPECT_EQ(p.soil_d[3], 3);
    EXPECT_EQ(p.soil_k_bottom[3], 31);
    EXPECT_EQ(lsw_soil_remove(p.soil(), 3), 2);  // the selection follows the new last layer
    EXPECT_EQ(p.soil_layer_count, 3);
    p.soil_layer_count = 1;
    // The last remaining layer cannot be removed: the count stays 1 and the selection 0.
    EXPECT_EQ(lsw_soil_remove(p.soil(), 0), 0);
    EXPECT_EQ(p.soil_layer_count, 1);
    p.soil_layer_count = LSW_MAX_LAYERS;
    // With the arrays full nothing is inserted. The count stays at its bound and the returned
    // selection is the last valid index.
    EXPECT_EQ(lsw_soil_add(p.soil(), 12), LSW_MAX_LAYERS - 1);
    EXPECT_EQ(p.soil_layer_count, LSW_MAX_LAYERS);
}

// The names are composed from the sizes in millimetres with one decimal, in the part order
// element, base, post, pile that the section and material records also follow. A folder is the
// part of a profile name before the blank, or the whole name if there is none, and the lookup is
// case-sensitive: "IPEa" is known, "hea" is not.
TEST(LswNames, ComposedSectionNamesAndProfileFolders) {
    LswWallParams p = defaults();
    lsw_wall_section_names(p);
    EXPECT_EQ(p.section_names[0], "B1/B2/t=120.0x600.0x2.0");
    EXPECT_EQ(p.section_names[1], "B1/B2=150.0x900.0");
    EXPECT_EQ(p.section_names[2], "HEB 160");
    EXPECT_EQ(p.section_names[3], "D/t=508.0x6.3");
    EXPECT_EQ(lsw_profile_folder_of("HEB 160"), "HEB");
    EXPECT_EQ(lsw_profile_folder_of("HEAA"), "HEAA");
    EXPECT_TRUE(lsw_profile_folder("IPEa"));
    EXPECT_FALSE(lsw_profile_folder("U"));
    EXPECT_FALSE(lsw_profile_folder("hea"));
}

// Gives each test an empty space frame model and frees the chapters afterwards, so record numbers
// and counts start afresh and the expected numbers can be absolute.
class LswBuild : public ::testing::Test {
  protected:
    void SetUp() override { model_init(SYS_SPACE_FRAME); }
    void TearDown() override { dbm_free_chapters(); }
    // No test calls this object by name; it matters through being alive during the test. As a
    // member it is constructed before SetUp and destroyed after TearDown.
    LswMaterialDatabase db;
};

TEST_F(LswBuild, DefaultWallGeometryNumberingAndGroups) {
    FakeGenServices gen;
    // The last argument asks for the soil check text, which arrives as the single message tested
    // below. Other builds leave it off and can therefore expect an empty message list.
    ASSERT_EQ(wall_build(gen, defaults(), true, true), 1);
    ASSERT_EQ(gen.messages.size(), 1u);
    EXPECT_EQ("w " + gen.messages[0], "w Summe c.b = 3175.00\nSumme c.c = 3175.00");
    // 4 posts of 6 pile nodes, 5 row nodes and the top; 3 fields of 5 rows with 3 intermediate
    // nodes each. Pile 5 and post 6 members per post, 4 members per row and field.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 4 * 12 + 3 * 5 * 3);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 4 * 11 + 3 * 5 * 4);
    // Three fields need four posts, so the loop includes f = 3.
    for (int f = 0; f <= 3; ++f) {
        // Post f owns the node numbers from B up in steps of ten, starting at the pile foot: B to
        // B + 50 for the pile, B + 60 to B + 100 for the rows, B + 110 for the top. The steps
        // leave room for the intermediate nodes of a row, such as 1061 to 1063.
        const int B = (f + 1) * 1000;
        const double x = 4.0 * f;
        const KnotRecord foot = lsw_node(B);
        EXPECT_EQ(foot.x, x);
        // z points downwards: the foot lies at +5 m and the wall above ground has negative values.
        EXPECT_EQ(foot.z, 5.0);
        // Support numbers count from the ground down while node numbers count from the foot up, so
        // the foot has 6 and the pile head 1.
        EXPECT_EQ(foot.support, 6);
        EXPECT_EQ(lsw_node(B + 50).z, 0.0);  // pile head at ground level
        EXPECT_EQ(lsw_node(B + 50).support, 1);
        EXPECT_NEAR(lsw_node(B + 60).z, -0.45, 1e-12);  // centre of the base
        // A row node sits at mid-height of its element: 0.9 + 0.6 / 2 = 1.2 m for the first one
        // and 0.9 + 3.5 · 0.6 = 3.0 m for the fourth.
        EXPECT_NEAR(lsw_node(B + 70).z, -1.2, 1e-12);   // centre of the first element
        EXPECT_NEAR(lsw_node(B + 100).z, -3.0, 1e-12);  // centre of the fourth element
        EXPECT_NEAR(lsw_node(B + 110).z, -3.3, 1e-12);  // top
        // Pile and post members share the post's hundred: 100 to 104 run up the pile, 105 to 110
        // from the pile head to the top. Row members use the number of their start node instead,
        // so 1060 is both a node and a member.
        const StabRecord pile = lsw_member((f + 1) * 100);
        EXPECT_EQ(pile.node_a, B);
        EXPECT_EQ(pile.node_b, B + 10);
        // Section numbers follow the part order: 1 element, 2 base, 3 post, 4 pile.
        EXPECT_EQ(pile.seg_quer[0], 4);
        const StabRecord post = lsw_member((f + 1) * 100 + 5);
        EXPECT_EQ(post.node_a, B + 50);
        EXPECT_EQ(post.node_b, B + 60);
        EXPECT_EQ(post.seg_quer[0], 3);
        EXPECT_EQ(lsw_member((f + 1) * 100 + 10).node_b, B + 110);
        EXPECT_EQ(field_text(post.name, sizeof post.name),
                  utf8_to_cp1252("Stütze " + std::to_string(f + 1)));
    }
    // The base row of field 1: 1060 -> 1061 -> 1062 -> 1063 -> 2060, hinges at both ends.
    const StabRecord first = lsw_member(1060);
    EXPECT_EQ(first.node_b, 1061);
    EXPECT_EQ(first.hinge_a, 100);
    EXPECT_EQ(first.hinge_b, 0);
    EXPECT_EQ(first.seg_quer[0], 2);
    EXPECT_NEAR(lsw_node(1061).x, 1.0, 1e-12);
    const StabRecord last = lsw_member(1063);
    EXPECT_EQ(last.node_b, 2060);
    EXPECT_EQ(last.hinge_a, 0);
    EXPECT_EQ(last.hinge_b, 101);
    EXPECT_EQ(lsw_member(1070).seg_quer[0], 1);
    EXPECT_EQ(dbm_get(CHAP_KNOT, 4061, nullptr), 0) << "no field after the last post";

    // Springs: only the foot is held vertically; hinge types 100 and 101.
    for (int k = 1; k <= 6; ++k) {
        GeleRecord g;
        ASSERT_EQ(dbm_get(CHAP_GELE, k, &g), k);
        // The soil holds the pile equally in both horizontal directions. In these records -1 is
        // rigid and 0 is free, so only support 6 carries vertical load and none resists the
        // rotation checked in spring[3].
        EXPECT_EQ(g.spring[0], g.spring[1]);
        EXPECT_EQ(g.spring[2], k == 6 ? -1 : 0) << k;
        EXPECT_EQ(g.spring[3], 0);
    }
    GeleRecord h100, h101;
    ASSERT_GT(dbm_get(CHAP_GELE, 100, &h100), 0);
    ASSERT_GT(dbm_get(CHAP_GELE, 101, &h101), 0);
    // Type 100 at the start of a row frees the first direction only; type 101 at its end is rigid
    // in all six. Each row is thus held in that direction at one end.
    EXPECT_EQ(h100.spring[0], 0);
    for (int d = 1; d < 6; ++d) EXPECT_EQ(h100.spring[d], -1);
    for (int d = 0; d < 6; ++d) EXPECT_EQ(h101.spring[d], -1);

    // Materials and sections by name; the post turned by 90°.
    const int kinds[] = {MAT_ALUMINIUM, MAT_CONCRETE, MAT_STEEL, MAT_STEEL};
    const char* names[] = {"B1/B2/t=120.0x600.0x2.0", "B1/B2=150.0x900.0", "HEB 160",
                           "D/t=508.0x6.3"};
    for (int i = 1; i <= 4; ++i) {
        MateRecord m;
        ASSERT_EQ(dbm_get(CHAP_MATE, i, &m), i);
        // The hundreds of kind hold other information, so only the last two digits are compared
        // with the material type.
        EXPECT_EQ(m.kind % 100, kinds[i - 1]);
        EXPECT_GT(m.E, 0);
        QuerRecord q;
        ASSERT_EQ(dbm_get(CHAP_QUER, i, &q), i);
        EXPECT_EQ(field_text(q.name, sizeof q.name), names[i - 1]);
        EXPECT_EQ(q.material, i);
        EXPECT_EQ(q.dphi, i == 3 ? std::numbers::pi / 2 : 0.0);
    }

    // Load cases and groups.
    StlbRecord lc;
    ASSERT_GT(dbm_get(CHAP_STLB, 1, &lc), 0);
    EXPECT_EQ(lc.action, 1);
    EXPECT_EQ(field_text(lc.name, sizeof lc.name), "Eigengewicht");
    ASSERT_GT(dbm_get(CHAP_STLB, 2, &lc), 0);
    EXPECT_EQ(field_text(lc.name, sizeof lc.name), "Winddruck");
    EXPECT_EQ(lc.kled, 3);
    ASSERT_GT(dbm_get(CHAP_STLB, 3, &lc), 0);
    EXPECT_EQ(field_text(lc.name, sizeof lc.name), "Windsog");
    const char* groups[] = {"LSW", "Gründung", "Stiele", "Sockel", "LS-Element"};
    for (int g = 0; g < 5; ++g) EXPECT_EQ(group_name(g), groups[g]) << g;
    // contains takes the zero-based group number, so 1 is "Gründung" and 4 "LS-Element". The
    // negative checks make sure that a member is not put into a neighbouring part's group as well.
    EXPECT_TRUE(lsw_member(100).grp.contains(1));
    EXPECT_FALSE(lsw_member(100).grp.contains(2));
    EXPECT_TRUE(lsw_member(105).grp.contains(2));
    EXPECT_TRUE(lsw_member(1060).grp.contains(3));
    EXPECT_TRUE(lsw_member(1070).grp.contains(4));
    EXPECT_FALSE(lsw_member(1070).grp.contains(3));
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    EXPECT_EQ(sys.self_weight_lc, 1);
}

// Uses sizes that differ from the defaults in fields, length, division and rows, so that a value
// fixed in the generator would show. The area is 39.6 m², which gives -31.68 for pressure and
// +19.8 for suction; the two act in opposite directions.
TEST_F(LswBuild, WindTotalsArePressureTimesWallArea) {
    FakeGenServices gen;
    LswWallParams p = defaults();
    p.wind_pressure = 0.8;
    p.wind_suction = 0.5;
    p.field_count = 2;
    p.field_length = 5.5;
    p.member_division = 3;
    p.element_count = 3;
    p.base_count = 2;
    ASSERT_EQ(wall_build(gen, p), 1);
    // Wall: 2 · 0.9 + 3 · 0.6 = 3.6 m high, 11 m long; 5 rows of 3 members in 2 fields.
    const double area = 3.6 * 11;
    const auto [pressure, n2] = load_total(2);
    EXPECT_NEAR(pressure, -0.8 * area, 1e-9);
    EXPECT_EQ(n2, 2 * 5 * 3);
    const auto [suction, n3] = load_total(3);
    EXPECT_NEAR(suction, 0.5 * area, 1e-9);
    EXPECT_EQ(n3, 2 * 5 * 3);
}

// lc2 and lc3 say whether the pressure and suction load cases are expected for the given switch
// and values.
struct LoadOption {
    const char* name;
    bool loads;
    double pressure, suction;
    bool lc2, lc3;
};

void PrintTo(const LoadOption& row, std::ostream* os) {
    *os << row.name;
}

// LswBuild is already a Test, so the parameter comes in through WithParamInterface; TestWithParam
// would add a second Test base.
class LswLoadOptions : public LswBuild, public ::testing::WithParamInterface<LoadOption> {};

TEST_P(LswLoadOptions, LoadCasesFollowTheBoxAndTheValues) {
    const LoadOption& o = GetParam();
    FakeGenServices gen;
    LswWallParams p = defaults();
    p.wind_pressure = o.pressure;
    p.wind_suction = o.suction;
    ASSERT_EQ(wall_build(gen, p, o.loads), 1);
    EXPECT_GT(dbm_get(CHAP_STLB, 1, nullptr), 0) << "self weight is always made";
    EXPECT_EQ(dbm_get(CHAP_STLB, 2, nullptr) > 0, o.lc2);
    EXPECT_EQ(dbm_get(CHAP_STLB, 3, nullptr) > 0, o.lc3);
    // 60 is 3 fields · 5 rows · 4 members. A wind value of zero must drop the load case itself,
    // not leave an empty one behind.
    EXPECT_EQ(load_total(2).second, o.lc2 ? 60 : 0);
    EXPECT_EQ(load_total(3).second, o.lc3 ? 60 : 0);
}

INSTANTIATE_TEST_SUITE_P(Wind, LswLoadOptions,
                         ::testing::Values(LoadOption{"BoxCleared", false, 1, 1, false, false},
                                           LoadOption{"NoPressure", true, 0, 1, false, true},
                                           LoadOption{"NoSuction", true, 1, 0, true, false},
                                           LoadOption{"Both", true, 1, 1, true, true}),
                         GenRowName{});

// With a single member per field there are no intermediate nodes, so the same member carries the
// start hinge and the end hinge, and runs for example from 1060 straight to 2060.
TEST_F(LswBuild, OneDivisionJoinsThePostsDirectly) {
    FakeGenServices gen;
    LswWallParams p = defaults();
    p.member_division = 1;
    ASSERT_EQ(wall_build(gen, p), 1);
    for (int row = 0; row < 5; ++row) {
        const int start = 1060 + 10 * row;
        const StabRecord m = lsw_member(start);
        EXPECT_EQ(m.node_a, start);
        EXPECT_EQ(m.node_b, start + 1000);
        EXPECT_EQ(m.hinge_a, 100);
        EXPECT_EQ(m.hinge_b, 101);
    }
    EXPECT_EQ(dbm_get(CHAP_KNOT, 1061, nullptr), 0);
}

// n4 is the number of pile segments, n1 of elements, n2 of bases and div the members per row and
// field.
struct NumberingCase {
    const char* name;
    int fields, n4, n1, n2, div;
    bool refused;
};

void PrintTo(const NumberingCase& row, std::ostream* os) {
    *os << row.name;
}

class LswNumbering : public LswBuild, public ::testing::WithParamInterface<NumberingCase> {};

// Nine fields give a tenth post whose members (10·100 + ...) can reach the first field's row
// members (1000 + 10·n4 + 10 + ...): such inputs are refused, all others write every member.
TEST_P(LswNumbering, NoMemberOverwritesAnother) {
    const NumberingCase& c = GetParam();
    LswWallParams p = defaults();
    p.field_count = c.fields;
    p.pile_segments = c.n4;
    p.element_count = c.n1;
    p.base_count = c.n2;
    p.member_division = c.div;
    EXPECT_EQ(lsw_wall_numbers_collide(p), c.refused);
    FakeGenServices gen;
    // The snapshot has to be taken before the build, since it is what a refusal is measured
    // against.
    const std::string before = gen_store_bytes();
    const int result = wall_build(gen, p);
    if (c.refused) {
        EXPECT_EQ(result, 0);
        ASSERT_EQ(gen.messages.size(), 1u);
        EXPECT_NE(gen.messages[0].find("Stabnummern"), std::string::npos);
        EXPECT_TRUE(gen.generate_flags.empty()) << "refused before the question";
        EXPECT_EQ(gen_store_bytes(), before);
        return;
    }
    ASSERT_EQ(result, 1);
    const int posts = c.fields + 1, rows = c.n1 + c.n2;
    // A member written over another would leave the chapter one record short, so the exact count
    // proves that all numbers differ. The first row gives 10 · 7 + 9 · 5 · 4 = 250 members and 10
    // · 8 + 9 · 5 · 3 = 215 nodes.
    EXPECT_EQ(dbm_nrec(CHAP_STAB), posts * (c.n4 + rows + 1) + c.fields * rows * c.div);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), posts * (c.n4 + 1 + rows + 1) + c.fields * rows * (c.div - 1));
}

// Post 10 reaches member 1000 + n4 + rows and the first row starts at 1010 + 10 · n4. Two pile
// segments and 40 rows give 1042 against 1030, a clash; five give 1045 against 1060, which fits.
// With eight fields the last post ends at 941, below every row member.
INSTANTIATE_TEST_SUITE_P(
    Cases, LswNumbering,
    ::testing::Values(NumberingCase{"NineFieldsOnePileMemberFewRows", 9, 1, 4, 1, 4, false},
                      // Post 10: members 1000..1021; field 1 rows from 1020 on.
                      NumberingCase{"NineFieldsOnePileMemberTwentyRows", 9, 1, 19, 1, 4, true},
                      NumberingCase{"NineFieldsOnePileMemberMostRows", 9, 1, 20, 20, 10, true},
                      NumberingCase{"NineFieldsTwoPileMembersMostRows", 9, 2, 20, 20, 1, true},
                      NumberingCase{"NineFieldsFivePileMembersMostRows", 9, 5, 20, 20, 10, false},
                      NumberingCase{"EightFieldsOnePileMemberMostRows", 8, 1, 20, 20, 10, false}),
    GenRowName{});

TEST_F(LswBuild, UnknownMaterialIsReportedAndNothingWritten) {
    FakeGenServices gen;
    const std::string before = gen_store_bytes();
    std::array<std::string, LSW_PARTS> materials = kLswMaterials;
    // Index 1 is the base, which the message names as "Sockel" together with the text that was not
    // found.
    materials[1] = "C99/999";
    EXPECT_EQ(wall_build(gen, defaults(), true, false, materials), 0);
    ASSERT_EQ(gen.messages.size(), 1u);
    EXPECT_NE(gen.messages[0].find("Sockel: \"C99/999\""), std::string::npos) << gen.messages[0];
    EXPECT_EQ(gen_store_bytes(), before);

    // Each part starts from a zeroed record: the base does not inherit the aluminium's values.
    std::array<MateRecord, LSW_PARTS> out;
    // The first argument is added to each kind. A negative type still looks up its material but
    // leaves the added digits out, so -MAT_STEEL ends as plain 100. The result lists the
    // zero-based parts whose material was not found.
    const std::vector<int> unknown =
        lsw_materials(100, {MAT_ALUMINIUM, MAT_CONCRETE, -MAT_STEEL, MAT_STEEL}, materials, out);
    ASSERT_EQ(unknown, std::vector<int>{1});
    EXPECT_EQ(out[1].E, 0);
    EXPECT_EQ(out[0].kind, 100 + MAT_ALUMINIUM);
    EXPECT_EQ(out[2].kind, 100) << "a part without design check keeps no kind digits";
    EXPECT_EQ(out[3].kind, 100 + MAT_STEEL);
}

TEST_F(LswBuild, CancelWritesNothingAndAnAddKeepsTheFirstWall) {
    FakeGenServices gen;
    ASSERT_EQ(wall_build(gen, defaults()), 1);
    const int nodes = dbm_nrec(CHAP_KNOT), members = dbm_nrec(CHAP_STAB);
    const int loads = dbm_nrec(CHAP_LAST);
    // From here on the model is not empty, so the build asks first; the fake now answers with
    // cancel.
    gen.generate_answer = IMPORT_CANCELLED;
    const std::string before = gen_store_bytes();
    EXPECT_EQ(wall_build(gen, defaults()), 0);
    EXPECT_EQ(gen_store_bytes(), before);

    gen.generate_answer = IMPORT_ADD_ALL;
    ASSERT_EQ(wall_build(gen, defaults()), 2);
    // An add must renumber the second wall completely; a number used twice would replace a record
    // of the first wall and the count would fall short of double.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2 * nodes);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 2 * members);
    EXPECT_EQ(dbm_nrec(CHAP_LAST), 2 * loads);
    // Every load of the second wall is on a member of the model.
    for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i) {
        LastRecord l;
        if (dbm_get(CHAP_LAST, i, &l) > 0) {
            EXPECT_GT(dbm_get(CHAP_STAB, l.target, nullptr), 0);
        }
    }
    // The streamed text is evaluated only when the check fails, that is when the list has an
    // entry, so index 0 is valid there.
    EXPECT_TRUE(gen.messages.empty()) << gen.messages[0];
}

// The generated wall solved by the engine, with static section values in place of the names.
class LswSolve : public test::LinearFixture {
  protected:
    LswMaterialDatabase db;
};

TEST_F(LswSolve, ReactionsBalanceTheGeneratedLoads) {
    FakeGenServices gen;
    LswWallParams p = defaults();
    p.wind_pressure = 0.8;
    p.wind_suction = 0.5;
    ASSERT_EQ(wall_build(gen, p), 1);
    const test::Section sec;
    for (int n = 1; n <= 4; ++n) {
        QuerRecord q;
        dbm_get(CHAP_QUER, n, &q);
        // All four parts get the same fixed values, so the result does not depend on resolving the
        // section names.
        q.IQT = IQT_STATIC;
        q.Ax = sec.area;
        q.I1 = sec.i1;
        q.I2 = sec.i2;
        q.Ix = sec.it;
        dbm_put(CHAP_QUER, n, &q);
    }
    // Taken after the build, because the build also sets the self weight load case in the system
    // record.
    g_calc_header = system();
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const double area = 3.3 * 12;
    const double hand_y[3] = {0, -0.8 * area, 0.5 * area};
    for (int pos = 1; pos <= 3; ++pos) {
        const StlbRecord lc = load_case(pos);
        EXPECT_EQ(lc.run_status, 1) << "load case " << pos;
        double r[3] = {0, 0, 0};
        for (int nr = 1; nr <= dbm_mrec(CHAP_KNOT); ++nr) {
            KnotRecord k;
            // Only supported nodes contribute reactions; here these are the pile nodes.
            if (dbm_get(CHAP_KNOT, nr, &k) <= 0 || k.support == 0) continue;
            const ResultRecord res = node_result(nr, pos);
            // The reaction components start at index 6 of the node result, in the order x, y, z.
            for (int d = 0; d < 3; ++d) r[d] += res.val[6 + d];
        }
        // The tolerance is relative to the largest load sum. The floor of 1.0 keeps it above zero
        // for a load case that has hardly any load.
        const double scale =
            std::max({std::fabs(lc.sums[0]), std::fabs(lc.sums[1]), std::fabs(lc.sums[2]), 1.0});
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(r[d], lc.sums[d], 1e-6 * scale) << "load case " << pos << " dof " << d;
        if (pos > 1) {
            // Compares magnitudes only, -31.68 and 19.8 for 39.6 m² of wall. The engine's sign
            // convention is already covered by the reaction check above.
            EXPECT_NEAR(std::fabs(lc.sums[1]), std::fabs(hand_y[pos - 1]), 1e-9 * scale);
        }
    }
    // Self weight: each part's unit weight times the section area times its length: piles
    // 4 · 5 m, posts 4 · 3.3 m, base 12 m, elements 4 · 12 m.
    const double lengths[4] = {48, 12, 4 * 3.3, 4 * 5.0};
    double weight = 0;
    for (int i = 1; i <= 4; ++i) {
        MateRecord m;
        dbm_get(CHAP_MATE, i, &m);
        weight += m.gamma * sec.area * 1e-4 * lengths[i - 1];
    }
    EXPECT_NEAR(std::fabs(load_case(1).sums[2]), weight, 1e-9 * weight);
}

// A field length or element size that is no number, handed to the generator directly, is named
// in a warning; nothing is asked or written.
TEST(LswWallRefused, NotANumberOrOutOfRangeIsNamed) {
    LswMaterialDatabase db;
    model_init(SYS_SPACE_FRAME);
    const std::string before = gen_store_bytes();
    const struct {
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(LswWallParams&);
        bool loads;
        const char* message;
    } rows[] = {
        {[](LswWallParams& p) { p.field_length = std::nan(""); }, true, "Feldlänge: nan !"},
        {[](LswWallParams& p) { p.field_length = -1e300; }, true, "Feldlänge: -1e+300 < 1.00 !"},
        {[](LswWallParams& p) { p.element_d = std::numeric_limits<double>::infinity(); }, true,
         "d1: inf > 400.0 !"},
        {[](LswWallParams& p) { p.wind_suction = -1; }, true, "Windsog: -1.00 < 0.00 !"},
    };
    for (const auto& r : rows) {
        LswWallParams p = defaults();
        r.change(p);
        // A new fake for each row, so exactly one message can be expected every time.
        FakeGenServices gen;
        EXPECT_EQ(wall_build(gen, p, r.loads), 0) << r.message;
        ASSERT_EQ(gen.messages.size(), 1u) << r.message;
        EXPECT_EQ(gen.messages[0], std::string("Unzulässiger Wert\n") + r.message);
        EXPECT_TRUE(gen.generate_flags.empty());
    }
    EXPECT_EQ(gen_store_bytes(), before);
    // Without loads the wind is not used, so not checked.
    LswWallParams p = defaults();
    p.wind_suction = -1;
    EXPECT_EQ(lsw_wall_check(p, false), "");
}

}  // namespace
}  // namespace rumo
