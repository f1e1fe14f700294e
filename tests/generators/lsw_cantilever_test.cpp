// The noise wall with cantilevers against hand numbers: the default wall, the cantilever and head
// piece variants of a post, a polygonal line with its post rotations, the field "+" and "-" that
// keep every field's direction, a material without design check, the groups per post, and the wall
// solved by the engine with its self weight in the generated combinations.
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "engine/combinations.h"
#include "generators/lsw_cantilever.h"
#include "platform/host/host.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/material_db.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/engine/model_fixture.h"
#include "tests/generators/gen_fakes.h"
#include "tests/generators/lsw_fixtures.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

constexpr double kPi = std::numbers::pi;
KoppRecord coupling(int nr) {
    KoppRecord c;
    EXPECT_EQ(dbm_get(CHAP_KOPP, nr, &c), nr) << "coupling " << nr;
    return c;
}

void expect_at(int nr, double x, double y, double z) {
    const KnotRecord k = lsw_node(nr);
    EXPECT_NEAR(k.x, x, 1e-12) << "node " << nr;
    EXPECT_NEAR(k.y, y, 1e-12) << "node " << nr;
    EXPECT_NEAR(k.z, z, 1e-12) << "node " << nr;
}

class LswCantBuild : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        SystemRecord sys;
        dbm_get(CHAP_RUMO, 1, &sys);
        sys.superposition = 1;
        sys.gamma_g = 1.35;
        dbm_put(CHAP_RUMO, 1, &sys);
    }
    void TearDown() override { dbm_free_chapters(); }

    int build(const LswCantileverParams& p) {
        return build_cantilever_wall(gen, p, kLswMaterials, false);
    }

    LswMaterialDatabase db;
    FakeGenServices gen;
};

TEST_F(LswCantBuild, DefaultsThreePostsWithHeadPieces) {
    const LswCantileverParams p = lsw_cant_defaults();
    ASSERT_EQ(build(p), 1);
    for (int j = 0; j <= 2; ++j) {
        const int B = (j + 1) * 1000;
        const double x = 5.0 * j;
        EXPECT_EQ(lsw_cant_post_rotation(p, j), 0.0);
        expect_at(B, x, 0, 5.1);        // pile foot H4 + d.e
        expect_at(B + 110, x, 0, 0.1);  // pile head (n4 = 11) at d.e below ground
        expect_at(B + 400, x, 0, 0);    // ground node
        const StabRecord headpiece = lsw_member((j + 1) * 100 + 39);
        EXPECT_EQ(headpiece.node_a, B + 110);
        EXPECT_EQ(headpiece.node_b, B + 400);
        EXPECT_EQ(headpiece.seg_quer[0], 30 + j);
        const StabRecord post = lsw_member((j + 1) * 100 + 40);
        EXPECT_EQ(post.node_a, B + 400);
        EXPECT_EQ(post.node_b, B + 410);
        EXPECT_EQ(post.seg_quer[0], 30 + j);
        EXPECT_EQ(lsw_member((j + 1) * 100 + 10).node_b, B + 110);  // the last pile member
        EXPECT_EQ(dbm_get(CHAP_KNOT, B + 301, nullptr), 0);
    }
    expect_at(1410, 0, 0, -0.45);
    expect_at(1460, 0, 0, -2.9);  // top: 0.9 + 4 · 0.5
    // One member per row and field, hinge types of the cantilever wall.
    const StabRecord row = lsw_member(1410);
    EXPECT_EQ(row.node_b, 2410);
    EXPECT_EQ(row.hinge_a, 100);
    EXPECT_EQ(row.hinge_b, 101);
    GeleRecord h100, h101, foot;
    ASSERT_GT(dbm_get(CHAP_GELE, 100, &h100), 0);
    ASSERT_GT(dbm_get(CHAP_GELE, 101, &h101), 0);
    ASSERT_GT(dbm_get(CHAP_GELE, 12, &foot), 0);
    EXPECT_EQ(std::vector<double>(h100.spring, h100.spring + 6),
              (std::vector<double>{-1, -1, -1, -1, 0, 0}));
    EXPECT_EQ(std::vector<double>(h101.spring, h101.spring + 6),
              (std::vector<double>{0, -1, -1, 0, 0, 0}));
    EXPECT_EQ(foot.spring[2], -1);
    EXPECT_EQ(foot.spring[5], -1) << "the springs hold the rotation about the vertical";
    // Sections: 1, 2, 4 and one post section per post; no section 3.
    EXPECT_EQ(dbm_get(CHAP_QUER, 3, nullptr), 0);
    for (int n : {1, 2, 4, 30, 31, 32}) EXPECT_GT(dbm_get(CHAP_QUER, n, nullptr), 0) << n;
    // Groups: the four parts, then one per post.
    const char* names[] = {"LSW",        "Gründung", "Stiele",  "Sockel",
                           "LS-Element", "Stiel 1",  "Stiel 2", "Stiel 3"};
    for (int g = 0; g < 8; ++g) {
        AgrpRecord a;
        ASSERT_GT(dbm_get(CHAP_AGRP, g + 1, &a), 0);
        EXPECT_EQ(cp1252_to_utf8(std::string(field_text(a.name, sizeof a.name))), names[g]);
    }
    EXPECT_TRUE(lsw_member(240).grp.contains(6)) << "post 2 in its own group";
    EXPECT_FALSE(lsw_member(240).grp.contains(5));
    EXPECT_TRUE(lsw_member(240).grp.contains(2));
    StlbRecord lc;
    ASSERT_GT(dbm_get(CHAP_STLB, 1, &lc), 0);
    EXPECT_EQ(lc.action, 1) << "self weight is an action, as in the straight wall";
    EXPECT_EQ(dbm_get(CHAP_STLB, 2, nullptr), 0) << "no wind by default";
}

TEST_F(LswCantBuild, CantileverAtNinetyDegreesMovesThePileAside) {
    LswCantileverParams p = lsw_cant_defaults();
    p.cant_lengths[0] = 1.0;
    p.cant_angles[0] = 90;
    ASSERT_EQ(build(p), 1);
    // h.e 160, d.e 100: pile head 0.26 m deep, 1.0 m beside the post in y.
    expect_at(1000 + 110, 0, 1.0, 0.26);
    expect_at(1300, 0, -0.08, 0.08);
    expect_at(1301, 0, 0, 0.08);
    expect_at(1302, 0, 1.0, 0.08);
    expect_at(1303, 0, 1.08, 0.08);
    expect_at(1304, 0, 1.0, 0.16);
    const StabRecord piece = lsw_member(1303);
    EXPECT_EQ(piece.node_a, 1110);
    EXPECT_EQ(piece.node_b, 1304);
    EXPECT_EQ(piece.seg_quer[0], 60);
    EXPECT_NEAR(piece.phi_x, -kPi / 2, 1e-12);
    for (int m = 0; m < 3; ++m) {
        const StabRecord c = lsw_member(1300 + m);
        EXPECT_EQ(c.node_a, 1300 + m);
        EXPECT_EQ(c.node_b, 1301 + m);
        EXPECT_EQ(c.seg_quer[0], 50);
    }
    EXPECT_EQ(coupling(1300).node_a, 1304);
    EXPECT_EQ(coupling(1300).node_b, 1302);
    EXPECT_EQ(coupling(1301).node_a, 1301);
    EXPECT_EQ(coupling(1301).node_b, 1400);
    EXPECT_EQ(lsw_member(140).node_a, 1400);
    EXPECT_EQ(dbm_get(CHAP_STAB, 139, nullptr), 0) << "no head piece below a cantilever";
    EXPECT_GT(dbm_get(CHAP_QUER, 50, nullptr), 0);
    EXPECT_GT(dbm_get(CHAP_QUER, 60, nullptr), 0);
    EXPECT_EQ(dbm_get(CHAP_QUER, 51, nullptr), 0);
}

TEST_F(LswCantBuild, ShortHeadPieces) {
    LswCantileverParams p = lsw_cant_defaults();
    p.head_lengths[0] = 5;  // no cantilever: the post starts at the pile head
    p.cant_lengths[1] = 0.5;
    p.head_lengths[1] = 0;  // cantilever: coupled to the pile head directly
    ASSERT_EQ(build(p), 1);
    EXPECT_EQ(dbm_get(CHAP_KNOT, 1400, nullptr), 0);
    EXPECT_EQ(lsw_member(140).node_a, 1110);
    EXPECT_EQ(lsw_member(140).node_b, 1410);
    expect_at(2110, 5.5, 0, 0.16);
    EXPECT_EQ(dbm_get(CHAP_KNOT, 2304, nullptr), 0);
    EXPECT_EQ(coupling(2300).node_a, 2110);
    EXPECT_EQ(coupling(2300).node_b, 2302);
}

TEST_F(LswCantBuild, PolygonalLineTurnsThePosts) {
    LswCantileverParams p = lsw_cant_defaults();
    p.field_angles[1] = 90;
    p.field_divisions[1] = 2;
    ASSERT_EQ(build(p), 1);
    EXPECT_EQ(lsw_cant_post_rotation(p, 0), 0.0);
    EXPECT_NEAR(lsw_cant_post_rotation(p, 1), -kPi / 4, 1e-15);
    EXPECT_NEAR(lsw_cant_post_rotation(p, 2), -kPi / 2, 1e-15);
    EXPECT_NEAR(lsw_member(240).phi_x, -kPi / 4, 1e-12);
    EXPECT_NEAR(lsw_member(200).phi_x, -kPi / 4, 1e-12) << "the pile turns with its post";
    expect_at(3400, 5, 5, 0);
    expect_at(2411, 5, 2.5, -0.45);  // the second field runs along y
    EXPECT_EQ(lsw_member(2411).node_b, 3410);
}

TEST_F(LswCantBuild, PostWithoutDesignCheckKeepsNoKindDigits) {
    LswCantileverParams p = lsw_cant_defaults();
    p.material_kinds[2] = -1;
    ASSERT_EQ(build(p), 1);
    MateRecord post, pile;
    ASSERT_GT(dbm_get(CHAP_MATE, 3, &post), 0);
    ASSERT_GT(dbm_get(CHAP_MATE, 4, &pile), 0);
    const int norm = gen.header().norm;
    EXPECT_EQ(post.kind, norm);
    EXPECT_EQ(pile.kind, norm + MAT_STEEL);
    EXPECT_GT(post.E, 0);
}

TEST(LswCantFields, InsertKeepsEveryFieldsDirection) {
    LswCantileverParams p = lsw_cant_defaults();
    p.field_count = 3;
    p.field_lengths = {1, 2, 3, 99};
    p.field_angles = {0, 30, 60, 77};
    p.field_divisions = {1, 2, 3, 9};
    p.cant_lengths = {0.1, 0.2, 0.3, 0.4};
    p.cant_angles = {10, 20, 30, 40};
    p.cant_heights = {161, 162, 163, 164};
    p.head_lengths = {101, 102, 103, 104};
    EXPECT_EQ(lsw_cant_field_add(p, 1), 1);
    EXPECT_EQ(p.field_count, 4);
    EXPECT_EQ((std::vector<double>(p.field_lengths.begin(), p.field_lengths.begin() + 4)),
              (std::vector<double>{1, 2, 2, 3}));
    EXPECT_EQ((std::vector<double>(p.field_angles.begin(), p.field_angles.begin() + 4)),
              (std::vector<double>{0, 30, 30, 60}));
    EXPECT_EQ((std::vector<int32_t>(p.field_divisions.begin(), p.field_divisions.begin() + 4)),
              (std::vector<int32_t>{1, 2, 2, 3}));
    // The new post 3 has no cantilever and keeps the heights that were at its index.
    EXPECT_EQ((std::vector<double>(p.cant_lengths.begin(), p.cant_lengths.begin() + 5)),
              (std::vector<double>{0.1, 0.2, 0, 0.3, 0.4}));
    EXPECT_EQ((std::vector<double>(p.cant_angles.begin(), p.cant_angles.begin() + 5)),
              (std::vector<double>{10, 20, 0, 30, 40}));
    EXPECT_EQ(p.cant_heights[2], 163);
    EXPECT_EQ(p.cant_heights[3], 163);
    EXPECT_EQ(p.head_lengths[4], 104);

    int field_sel = 3, post_sel = 4;
    lsw_cant_field_remove(p, field_sel, post_sel);
    EXPECT_EQ(p.field_count, 3);
    EXPECT_EQ((std::vector<double>(p.field_angles.begin(), p.field_angles.begin() + 3)),
              (std::vector<double>{0, 30, 30}));
    EXPECT_EQ(field_sel, 2);
    EXPECT_EQ(post_sel, 3);
    field_sel = 1;
    lsw_cant_field_remove(p, field_sel, post_sel);
    EXPECT_EQ((std::vector<double>(p.field_angles.begin(), p.field_angles.begin() + 2)),
              (std::vector<double>{0, 30}));
    EXPECT_EQ((std::vector<double>(p.cant_lengths.begin(), p.cant_lengths.begin() + 3)),
              (std::vector<double>{0.1, 0.2, 0.3}))
        << "the post behind field 2 went with it";
    EXPECT_EQ(post_sel, 2);
    field_sel = 0;
    lsw_cant_field_remove(p, field_sel, post_sel);
    lsw_cant_field_remove(p, field_sel, post_sel);
    EXPECT_EQ(p.field_count, 1) << "the last field stays";
    p.field_count = LSW_CANT_MAX_FIELDS;
    EXPECT_EQ(lsw_cant_field_add(p, 20), LSW_CANT_MAX_FIELDS - 1);
    EXPECT_EQ(p.field_count, LSW_CANT_MAX_FIELDS);
}

// Inserting a field in the generated wall leaves the plan of the later fields as it was: the
// corner after field 2 and the end of the line move only by the inserted field's length along its
// own direction.
TEST_F(LswCantBuild, InsertedFieldKeepsTheLineOfTheOthers) {
    LswCantileverParams p = lsw_cant_defaults();
    p.field_count = 3;
    p.field_lengths = {4, 3, 2};
    p.field_angles = {0, 90, -30};
    p.cant_heights.fill(160);
    p.head_lengths.fill(100);
    lsw_cant_field_add(p, 1);
    ASSERT_EQ(build(p), 1);
    // Fields 4 (0°), 3 (90°), 3 (90°), 2 (-30°): posts at (0,0) (4,0) (4,3) (4,6) and 2 m on
    // at -30°.
    expect_at(2400, 4, 0, 0);
    expect_at(3400, 4, 3, 0);
    expect_at(4400, 4, 6, 0);
    expect_at(5400, 4 + std::sqrt(3.0), 5, 0);
}

// The generated wall solved by the engine, with static section values in place of the names.
class LswCantSolve : public test::LinearFixture {
  protected:
    LswMaterialDatabase db;
};

TEST_F(LswCantSolve, ReactionsBalanceAndSelfWeightEntersTheCombinations) {
    edit_system([](SystemRecord& s) {
        s.superposition = 1;
        s.gamma_g = 1.35;
    });
    FakeGenServices gen;
    LswCantileverParams p = lsw_cant_defaults();
    p.with_wind = 1;
    p.wind_pressure = 0.8;
    p.wind_suction = 0.5;
    p.field_angles[1] = 30;
    p.cant_lengths[1] = 1.2;
    p.cant_angles[1] = -90;
    ASSERT_EQ(build_cantilever_wall(gen, p, kLswMaterials, false), 1);
    const test::Section sec;
    for (int n = 1; n <= dbm_mrec(CHAP_QUER); ++n) {
        QuerRecord q;
        if (dbm_get(CHAP_QUER, n, &q) <= 0) continue;
        q.IQT = IQT_STATIC;
        q.Ax = sec.area;
        q.I1 = sec.i1;
        q.I2 = sec.i2;
        q.Ix = sec.it;
        dbm_put(CHAP_QUER, n, &q);
    }
    g_calc_header = system();
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    // Wind: pressure times the area of each field, 2.9 m high and 5 m long, normal to the field;
    // the fields at 0° and 30° add up to 2 cos 15° times one field's force, horizontally.
    const double field = 2.9 * 5;
    const double hand[3] = {0, 2 * std::cos(kPi / 12) * 0.8 * field,
                            2 * std::cos(kPi / 12) * 0.5 * field};
    for (int pos = 1; pos <= 3; ++pos) {
        const StlbRecord lc = load_case(pos);
        EXPECT_EQ(lc.run_status, 1) << "load case " << pos;
        double r[3] = {0, 0, 0};
        for (int nr = 1; nr <= dbm_mrec(CHAP_KNOT); ++nr) {
            KnotRecord k;
            if (dbm_get(CHAP_KNOT, nr, &k) <= 0 || k.support == 0) continue;
            const ResultRecord res = node_result(nr, pos);
            for (int d = 0; d < 3; ++d) r[d] += res.val[6 + d];
        }
        const double scale =
            std::max({std::fabs(lc.sums[0]), std::fabs(lc.sums[1]), std::fabs(lc.sums[2]), 1.0});
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(r[d], lc.sums[d], 1e-6 * scale) << "load case " << pos << " dof " << d;
        if (pos > 1) {
            EXPECT_NEAR(std::hypot(lc.sums[0], lc.sums[1]), hand[pos - 1], 1e-9 * scale);
            EXPECT_NEAR(lc.sums[2], 0, 1e-9 * scale);
        }
    }
    // Every generated combination carries the self weight.
    const int made = combi_generate(1, 0, 0, 0, 0, 0, 1, 19, 100, 1.35);
    ASSERT_GT(made, 0);
    for (int n = 1; n <= made; ++n) EXPECT_GE(koll_get_factor(n, 1, nullptr), 1.0) << n;
}

// Values the dialog would refuse, handed to the generator directly (as a hand-edited parameter
// file could once give them): named in a warning "Unzulässiger Wert", nothing asked or written.
TEST_F(LswCantBuild, ValuesOutsideTheDialogsRangesAreRefusedByName) {
    struct Row {
        void (*change)(LswCantileverParams&);
        const char* message;
    };
    const Row rows[] = {
        {[](LswCantileverParams& p) { p.field_lengths[0] = std::nan(""); }, "Feld 1, Li: nan !"},
        {[](LswCantileverParams& p) { p.field_lengths[1] = -1e300; },
         "Feld 2, Li: -1e+300 < 1.000 !"},
        {[](LswCantileverParams& p) { p.field_angles[0] = -1e300; },
         "Feld 1, φi: -1e+300 < -90.00 !"},
        {[](LswCantileverParams& p) { p.cant_lengths[2] = -1e300; },
         "Stütze 3, Le: -1e+300 < 0.000 !"},
        {[](LswCantileverParams& p) {
             p.cant_lengths[0] = 1;
             p.cant_angles[0] = 1e300;
         },
         "Stütze 1, φe: 1e+300 > 180.00 !"},
        {[](LswCantileverParams& p) { p.pile_length = std::numeric_limits<double>::infinity(); },
         "H4: inf > 20.00 !"},
        {[](LswCantileverParams& p) { p.soil_d[0] = 0; }, "Bodenschicht 1, d: 0.00 < 0.20 !"},
    };
    const std::string before = gen_store_bytes();
    for (const Row& r : rows) {
        LswCantileverParams p = lsw_cant_defaults();
        r.change(p);
        gen.messages.clear();
        EXPECT_EQ(build(p), 0) << r.message;
        ASSERT_EQ(gen.messages.size(), 1u) << r.message;
        EXPECT_EQ(gen.messages[0], std::string("Unzulässiger Wert\n") + r.message);
    }
    EXPECT_TRUE(gen.generate_flags.empty());
    EXPECT_EQ(gen_store_bytes(), before);
    // A cantilever's height and angle count only where there is a cantilever.
    LswCantileverParams p = lsw_cant_defaults();
    p.cant_heights[1] = 0;
    p.cant_angles[1] = 1e300;
    EXPECT_EQ(lsw_cant_check(p), "");
}

}  // namespace
}  // namespace rumo
