// The plane frame generator against hand numbers: the load rules, the geometry and loads it
// writes, load totals per load case against area load times area, the load categories and
// combinations for the site's height, collectives kept in an add, and the frame solved by the
// engine with reactions that balance the generated loads.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "generators/gen_writers.h"
#include "generators/plane_frame.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "tests/engine/model_fixture.h"
#include "tests/generators/gen_fakes.h"

namespace rumo {
namespace {

// Feeds frame parameters to the load rules and the builders, then reads nodes, members, load cases
// and loads back from the shared store. The usual way in is pf_build, which starts a fresh model,
// writes the superposition code into the system record and only then builds, since the loads
// depend on that code. The loads of one case come from pf_loads, and pf_member_length turns them
// into totals. Tests that need a model already in place call build_plane_frame or build_hall
// directly, because pf_build would replace it.
MateRecord pf_steel() {
    MateRecord m;
    m.kind = 100 + MAT_STEEL;
    set_field_text(m.name, sizeof m.name, "S 235");
    m.E = 210000;
    m.G = 81000;
    m.gamma = 78.5;
    m.gamma_m = 1.1;
    return m;
}

// A fresh model with the superposition code; then the frame replaces it.
int pf_build(FakeGenServices& gen, const FrameParams& p, int code = 1, bool loads = true) {
    model_init(SYS_PLANE_FRAME);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    sys.superposition = code;
    // This value comes back as the last argument of the recorded combination call, so the two have
    // to be changed together.
    sys.gamma_g = 1.35;
    dbm_put(CHAP_RUMO, 1, &sys);
    return build_plane_frame(gen, loads, p, pf_steel(), frame_default_sections());
}

// Returns the loads in the order of their record numbers. The geometry test compares them position
// by position and relies on that order.
std::vector<LastRecord> pf_loads(int lc) {
    std::vector<LastRecord> out;
    for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i) {
        LastRecord l;
        if (dbm_get(CHAP_LAST, i, &l) > 0 && l.lc == lc) out.push_back(l);
    }
    return out;
}

// The projected length is the plan length |dx|, needed for loads given per metre of ground such as
// snow; the true length serves the loads given along the member. The records are read unchecked,
// so the member and its nodes must exist.
double pf_member_length(int nr, bool projected) {
    StabRecord m;
    KnotRecord a, b;
    dbm_get(CHAP_STAB, nr, &m);
    dbm_get(CHAP_KNOT, m.node_a, &a);
    dbm_get(CHAP_KNOT, m.node_b, &b);
    const double dx = b.x - a.x, dz = b.z - a.z;
    return projected ? std::fabs(dx) : std::hypot(dx, dz);
}

// The roof rises 1 m over a run of 6 m, so alpha = atan(1/6) = 9.46°. The windward roof
// coefficient is 1.3 · sin(alpha) - 0.6 = -0.386, and with q0 = 0.5 and a spacing of 5 m, hence
// 2.5 kN/m, this gives -0.966. The walls follow as 0.8 · 2.5 = 2.0 and -0.5 · 2.5 = -1.25.
TEST(PlaneFrameRules, DefaultLoadsAgainstHandNumbers) {
    const FrameParams p;
    const FrameLoads l = plane_frame_loads(p, 1, true);
    EXPECT_DOUBLE_EQ(l.run, 6.0);
    EXPECT_NEAR(l.alpha, 9.4623, 5e-5);
    EXPECT_NEAR(l.roof_windward, -0.96570, 5e-6);
    EXPECT_DOUBLE_EQ(l.roof_leeward, -1.5);
    EXPECT_DOUBLE_EQ(l.wall_windward, 2.0);
    EXPECT_DOUBLE_EQ(l.wall_leeward, -1.25);
    // A 10° roof takes the full snow load: 0.75 · 5 = 3.75.
    EXPECT_DOUBLE_EQ(l.snow, 3.75);
    EXPECT_DOUBLE_EQ(l.dead, 2.5);
    EXPECT_DOUBLE_EQ(l.wind_test, 2.5);
    EXPECT_DOUBLE_EQ(l.sway, 150);
    // Without loads, or for a code the rules do not know, nothing is loaded.
    EXPECT_EQ(plane_frame_loads(p, 1, false).snow, 0);
    EXPECT_EQ(plane_frame_loads(p, 4, true).dead, 0);
}

TEST(PlaneFrameRules, PitchRules) {
    // Snow is full up to 30° and falls linearly to nothing at 70°: (70 - 45) / 40 = 0.625. The
    // sign of the pitch does not count, so -50° gives 0.5.
    EXPECT_DOUBLE_EQ(frame_snow_factor(45), 0.625);
    EXPECT_DOUBLE_EQ(frame_roof_coefficient(45), 0.7);
    EXPECT_DOUBLE_EQ(frame_snow_factor(30), 1.0);
    EXPECT_DOUBLE_EQ(frame_snow_factor(-50), 0.5);
    EXPECT_DOUBLE_EQ(frame_snow_factor(70), 0.0);
    EXPECT_DOUBLE_EQ(frame_roof_coefficient(0), -0.6);
    EXPECT_DOUBLE_EQ(frame_roof_coefficient(-10), -0.6);
    EXPECT_DOUBLE_EQ(frame_roof_coefficient(60), 0.8);
    // The coefficient jumps at 25°. Just below, the sine rule still gives about -0.05, a suction;
    // at 25° the next branch alpha / 50 - 0.2 starts with +0.3, a pressure. That branch ends at
    // the cap of 0.8.
    EXPECT_NEAR(frame_roof_coefficient(24.999),
                1.3 * std::sin(24.999 * std::numbers::pi / 180) - 0.6, 1e-12);
    EXPECT_DOUBLE_EQ(frame_roof_coefficient(25), 0.3);

    FrameParams p;
    // A rise of 6 m over the half width of 6 m.
    p.ridge_height = 10;  // 45°
    const FrameLoads l = plane_frame_loads(p, 3, true);
    EXPECT_NEAR(l.alpha, 45, 1e-12);
    EXPECT_NEAR(l.snow, 0.75 * 5 * 0.625, 1e-12);
    EXPECT_NEAR(l.roof_windward, 0.7 * 2.5, 1e-12);

    // SIA: the surface pressures as given, no reduction.
    FrameParams sia;
    // With this code the entries 1 to 4 are used directly, each times the spacing of 5 m: windward
    // wall, windward roof, leeward roof, leeward wall. The leeward wall changes its sign, so 0.5
    // becomes -2.5.
    sia.wind[1] = 1.0;
    sia.wind[2] = -0.4;
    sia.wind[3] = -0.6;
    sia.wind[4] = 0.5;
    const FrameLoads s = plane_frame_loads(sia, 2, true);
    EXPECT_DOUBLE_EQ(s.snow, 5.0);
    EXPECT_DOUBLE_EQ(s.wall_windward, 5.0);
    EXPECT_DOUBLE_EQ(s.roof_windward, -2.0);
    EXPECT_DOUBLE_EQ(s.wall_leeward, -2.5);
    // The check value adds the magnitudes of the four surfaces, so pressure and suction cannot
    // cancel each other: 12.5 in total.
    EXPECT_DOUBLE_EQ(s.wind_test, 5.0 + 2.0 + 3.0 + 2.5);
}

TEST(PlaneFrameBuild, GableGeometryLoadsAndLoadCases) {
    FakeGenServices gen;
    FrameParams p;
    p.shape = 2;
    ASSERT_EQ(pf_build(gen, p), 1);
    // Columns are x, z and support. z points downwards, so the eaves are at -4 and the ridge at
    // -5. Only the two column feet are supported.
    const double nodes[5][3] = {{0, 0, 2}, {0, -4, 0}, {6, -5, 0}, {12, -4, 0}, {12, 0, 2}};
    for (int i = 0; i < 5; ++i) {
        KnotRecord k;
        ASSERT_EQ(dbm_get(CHAP_KNOT, i + 1, &k), i + 1);
        EXPECT_EQ(k.x, nodes[i][0]) << i + 1;
        EXPECT_EQ(k.z, nodes[i][1]) << i + 1;
        EXPECT_EQ(k.support, nodes[i][2]) << i + 1;
    }
    // Columns are start node, end node, hinge at start, hinge at end, section. The single hinge
    // sits at the ridge, at the end of the left rafter, and both columns and both rafters have
    // section numbers of their own.
    const int members[4][5] = {{1, 2, 0, 0, 1}, {2, 3, 0, 2, 3}, {3, 4, 0, 0, 4}, {4, 5, 0, 0, 2}};
    const char* names[4] = {"Stiel", "Riegel", "Riegel", "Stiel"};
    for (int i = 0; i < 4; ++i) {
        StabRecord m;
        ASSERT_EQ(dbm_get(CHAP_STAB, i + 1, &m), i + 1);
        EXPECT_EQ(m.node_a, members[i][0]);
        EXPECT_EQ(m.node_b, members[i][1]);
        EXPECT_EQ(m.hinge_a, members[i][2]);
        EXPECT_EQ(m.hinge_b, members[i][3]);
        EXPECT_EQ(m.seg_quer[0], members[i][4]);
        EXPECT_EQ(field_text(m.name, sizeof m.name), names[i]);
        EXPECT_FALSE(m.grp.is_new_object());
        EXPECT_TRUE(m.grp.contains(0));
    }
    GeleRecord g;
    dbm_get(CHAP_GELE, 2, &g);
    // Spring record 2 serves as the support of the feet and as the ridge hinge: rigid in every
    // direction except the rotation about y, which is free.
    for (int d = 0; d < 6; ++d) EXPECT_EQ(g.spring[d], d == DOF_RY ? 0.0 : -1.0);
    QuerRecord q;
    dbm_get(CHAP_QUER, 2, &q);
    EXPECT_EQ(field_text(q.name, sizeof q.name), "IPE 270");
    EXPECT_EQ(q.material, 1);
    dbm_get(CHAP_QUER, 4, &q);
    EXPECT_EQ(field_text(q.name, sizeof q.name), "IPE 300");
    MateRecord m;
    ASSERT_EQ(dbm_get(CHAP_MATE, 1, &m), 1);
    // pf_steel does not set a number, so the build has to give the record the number of its slot.
    EXPECT_EQ(m.nr, 1);
    EXPECT_EQ(m.E, 210000);

    struct Case {
        int action, group, category, duration;
        const char* name;
    };
    // The categories belong to superposition code 1 and a site at 100 m; PlaneFrameSite covers
    // other codes and heights. The sway case is marked by action -1 and has no group, category or
    // duration.
    const std::map<int, Case> cases = {{1, {1, 0, 0, 0, "Eigengewicht"}},
                                       {2, {2, 1, 7, 2, "Schnee"}},
                                       {3, {3, 2, 6, 3, "Wind +x"}},
                                       {4, {3, 2, 6, 3, "Wind -x"}},
                                       {5, {-1, 0, 0, 0, "Schiefstellung x"}}};
    for (const auto& [nr, c] : cases) {
        StlbRecord lc;
        ASSERT_EQ(dbm_get(CHAP_STLB, nr, &lc), nr);
        EXPECT_EQ(lc.action, c.action) << nr;
        EXPECT_EQ(lc.load_group, c.group) << nr;
        EXPECT_EQ(lc.load_cat, c.category) << nr;
        EXPECT_EQ(lc.kled, c.duration) << nr;
        EXPECT_EQ(field_text(lc.name, sizeof lc.name), c.name);
    }
    // Loads per case: types and targets.
    const std::map<int, std::vector<std::pair<int, int>>> expected = {
        {1, {{LOAD_SGZ, 2}, {LOAD_SGZ, 3}}},
        {2, {{LOAD_SPZ, 2}, {LOAD_SPZ, 3}}},
        {3, {{LOAD_SLZ, 1}, {LOAD_SLZ, 2}, {LOAD_SLZ, 3}, {LOAD_SLZ, 4}}},
        {4, {{LOAD_SLZ, 4}, {LOAD_SLZ, 3}, {LOAD_SLZ, 2}, {LOAD_SLZ, 1}}},
        {5, {{LOAD_VSR, 1}, {LOAD_VSR, 4}}}};
    for (const auto& [lc, list] : expected) {
        const std::vector<LastRecord> loads = pf_loads(lc);
        // Fatal, because the loop below indexes loads by the length of the expected list.
        ASSERT_EQ(loads.size(), list.size()) << lc;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(loads[i].type, list[i].first) << lc;
            EXPECT_EQ(loads[i].target, list[i].second) << lc;
            EXPECT_EQ(loads[i].ref, 7);
            EXPECT_EQ(loads[i].target_kind, LOAD_ON_MEMBER);
        }
    }
    const LastRecord sway = pf_loads(5)[0];
    EXPECT_EQ(sway.x, 0);
    // The sway ratio is stored in z, with x left at zero, unlike the area loads, whose value is in
    // x.
    EXPECT_EQ(sway.z, 150);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    EXPECT_EQ(sys.self_weight_lc, 1);
    EXPECT_EQ(sys.height_nn, 100);
    AgrpRecord group;
    dbm_get(CHAP_AGRP, 1, &group);
    EXPECT_EQ(field_text(group.name, sizeof group.name), "Rahmen");
    ASSERT_EQ(gen.combi_calls.size(), 1u);
    // The entries tied to the input here are the first, the superposition code, the ninth, the
    // site height, and the last, the factor written by pf_build.
    const std::vector<double> args = {1, 0, 0, 1, 1, 0, 1, 19, 100, 1.35};
    EXPECT_EQ(gen.combi_calls[0], args);
    EXPECT_GT(dbm_nrec(CHAP_STNB), 0);
    EXPECT_EQ(gen.refreshes, 1);
}

// Run 5 m and rise 3 m give a slope length of 5.83 m and 30.96°. With 6 m spacing the dead load
// totals 34.99, the snow 43.92 and the wind 37.33.
TEST(PlaneFrameBuild, LoadTotalsEqualAreaLoadTimesArea) {
    FakeGenServices gen;
    FrameParams p;
    p.width = 10;
    p.eaves_height = 5;
    p.ridge_height = 8;
    p.frame_spacing = 6;
    ASSERT_EQ(pf_build(gen, p, 3), 1);
    const double slope = std::hypot(5.0, 3.0);
    const double alpha = std::atan(3.0 / 5.0) * 180 / std::numbers::pi;
    const auto total = [](int lc) {
        double t = 0;
        for (const LastRecord& l : pf_loads(lc))
            t += std::fabs(l.x) * pf_member_length(l.target, l.type == LOAD_SPZ);
        return t;
    };
    // Dead load on both roof surfaces; snow on the plan area.
    EXPECT_NEAR(total(1), 0.5 * 2 * slope * 6, 1e-9);
    EXPECT_NEAR(total(2), 0.75 * frame_snow_factor(alpha) * 10 * 6, 1e-9);
    const double q0 = 0.5;
    // 30.96° lies in the third branch of the roof coefficient.
    const double c1 = alpha / 50 - 0.2;
    // The first term is both walls, 1.3 · 0.5 · 30 = 19.5; the second both roof halves, where the
    // leeward side has 0.6 in magnitude, 1.019 · 0.5 · 5.83 · 6 = 17.83. Reversing the wind swaps
    // the sides but not the total.
    const double wind = (0.8 + 0.5) * q0 * 5 * 6 + (c1 + 0.6) * q0 * slope * 6;
    EXPECT_NEAR(total(3), wind, 1e-9);
    EXPECT_NEAR(total(4), wind, 1e-9);
}

TEST(PlaneFrameBuild, MonoPitchSteepRoofAndNoLoads) {
    FakeGenServices gen;
    FrameParams p;
    p.shape = 5;
    p.width = 6;
    // The ridge height is worked back from a pitch of 71°, just past the point where the snow
    // factor reaches zero.
    p.ridge_height = 4 + 6 * std::tan(71 * std::numbers::pi / 180);
    ASSERT_EQ(pf_build(gen, p), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 4);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 3);
    // All four sections are written although this frame has only three members.
    EXPECT_EQ(dbm_nrec(CHAP_QUER), 4);
    StabRecord rafter;
    dbm_get(CHAP_STAB, 2, &rafter);
    EXPECT_EQ(rafter.hinge_b, 2);
    EXPECT_EQ(rafter.node_b, 3);
    // From 70° no snow: no snow load and no "Schnee" load case.
    EXPECT_EQ(dbm_get(CHAP_STLB, 2, nullptr), 0);
    EXPECT_TRUE(pf_loads(2).empty());

    // A separate fake for this build, so its list of combination calls starts empty. The load case
    // count below starts from one because pf_build also renews the model.
    FakeGenServices bare;
    ASSERT_EQ(pf_build(bare, FrameParams{}, 1, false), 1);
    // One load case is still made without loads, but it is not entered as the self weight case and
    // no combinations are requested.
    EXPECT_EQ(dbm_nrec(CHAP_STLB), 1);
    EXPECT_EQ(dbm_nrec(CHAP_LAST), 0);
    EXPECT_TRUE(bare.combi_calls.empty());
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    EXPECT_EQ(sys.self_weight_lc, 0);

    // SIA without wind: no wind load cases.
    FakeGenServices sia;
    FrameParams calm;
    // The surface values are cleared and wind[0] is left alone: with code 2 the loads come from
    // entries 1 to 4.
    for (int i = 1; i <= 4; ++i) calm.wind[i] = 0;
    ASSERT_EQ(pf_build(sia, calm, 2), 1);
    EXPECT_EQ(dbm_get(CHAP_STLB, 3, nullptr), 0);
    EXPECT_EQ(dbm_get(CHAP_STLB, 4, nullptr), 0);
}

// A superposition code and site height with the snow and wind categories they should lead to.
struct PfSiteRow {
    const char* name;
    int code;
    double altitude;
    int snow_category;
    int wind_category;
};

void PrintTo(const PfSiteRow& row, std::ostream* os) {
    *os << row.name;
}

class PlaneFrameSite : public ::testing::TestWithParam<PfSiteRow> {};

// Under codes 1 and 3 the height moves only the snow category: from 7 to 8 between 1000 m and 1200
// m, and from 11 to 10 between 400 m and 1500 m. Code 0 has no categories, so both stay 0. The
// combination call must get the same height and code as the load cases.
TEST_P(PlaneFrameSite, CategoriesAndCombinationsUseTheDialogsHeight) {
    const PfSiteRow& r = GetParam();
    FakeGenServices gen;
    FrameParams p;
    p.altitude = r.altitude;
    ASSERT_EQ(pf_build(gen, p, r.code), 1);
    StlbRecord snow, wind;
    ASSERT_GT(dbm_get(CHAP_STLB, 2, &snow), 0);
    ASSERT_GT(dbm_get(CHAP_STLB, 3, &wind), 0);
    EXPECT_EQ(snow.load_cat, r.snow_category);
    EXPECT_EQ(wind.load_cat, r.wind_category);
    ASSERT_EQ(gen.combi_calls.size(), 1u);
    EXPECT_EQ(gen.combi_calls[0][8], r.altitude);
    EXPECT_EQ(gen.combi_calls[0][0], r.code);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlaneFrameSite,
    ::testing::Values(PfSiteRow{"din_high", 1, 1200, 8, 6}, PfSiteRow{"din_low", 1, 1000, 7, 6},
                      PfSiteRow{"en_high", 3, 1500, 10, 8}, PfSiteRow{"en_low", 3, 400, 11, 8},
                      PfSiteRow{"sia", 2, 1500, 7, 6}, PfSiteRow{"din18800", 0, 1500, 0, 0}),
    GenRowName{});

TEST(PlaneFrameBuild, AnAddKeepsTheUsersCollectives) {
    FakeGenServices gen;
    ASSERT_EQ(pf_build(gen, FrameParams{}), 1);
    koll_delete(-1);
    // 1.7 serves as a marker: as long as it can be read back, the collectives were not made anew.
    koll_set_factor(1, 1, 1.7);  // a collective made by hand
    const int load_cases = dbm_nrec(CHAP_STLB);

    gen.generate_answer = IMPORT_ADD_ALL;
    // The prefix is put in front of the names of the added objects, which is why "A_Schnee" is
    // expected further down.
    gen.insert_answer = [](InsertChoice& c) {
        c.prefix = "A";
        return true;
    };
    // Declines the question whether the collectives may be remade.
    gen.ask_answer = false;
    gen.combi_calls.clear();
    // Called directly, since pf_build would start a fresh model and leave nothing to add to.
    ASSERT_EQ(build_plane_frame(gen, true, FrameParams{}, pf_steel(), frame_default_sections()), 2);
    ASSERT_EQ(gen.questions.size(), 1u);
    EXPECT_TRUE(gen.combi_calls.empty());
    EXPECT_EQ(koll_get_factor(1, 1, nullptr), 1.7);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 10);
    EXPECT_EQ(dbm_nrec(CHAP_STLB), 2 * load_cases);
    // The added load cases keep their classification.
    StlbRecord lc;
    // The added load cases follow the existing ones, so the second frame's snow case is the old
    // count plus 2.
    ASSERT_GT(dbm_get(CHAP_STLB, load_cases + 2, &lc), 0);
    EXPECT_EQ(lc.action, 2);
    EXPECT_EQ(field_text(lc.name, sizeof lc.name), "A_Schnee");

    // Agreed: the collectives are made anew from every load case.
    gen.ask_answer = true;
    ASSERT_EQ(build_plane_frame(gen, true, FrameParams{}, pf_steel(), frame_default_sections()), 2);
    EXPECT_EQ(gen.combi_calls.size(), 1u);
    EXPECT_NE(koll_get_factor(1, 1, nullptr), 1.7);
}

// The generated frame solved by the engine, with static section values in place of the profiles.
class PlaneFrameSolve : public test::LinearFixture {};

TEST_F(PlaneFrameSolve, ReactionsBalanceTheGeneratedLoads) {
    FakeGenServices gen;
    FrameParams p;
    p.sway_ratio = 0;  // imperfections act only in the second-order calculation
    ASSERT_EQ(pf_build(gen, p, 1), 1);
    const test::Section sec;
    // Replaces the values of all four sections before the run, so the result does not depend on
    // the profile names.
    for (int n = 1; n <= 4; ++n) {
        QuerRecord q;
        dbm_get(CHAP_QUER, n, &q);
        q.IQT = IQT_STATIC;
        q.Ax = sec.area;
        q.I1 = sec.i1;
        q.I2 = sec.i2;
        q.Ix = sec.it;
        dbm_put(CHAP_QUER, n, &q);
    }
    g_calc_header = system();
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    const double rafter = std::hypot(6.0, 1.0);
    const double members = 2 * 4.0 + 2 * rafter;
    const double self = 78.5 * sec.area * 1e-4 * members;
    // The dead load acts along both rafters, 2.5 · 12.17 m, and the member weight is added to it;
    // the factor 1e-4 turns cm² into m². Snow acts on the plan width, 3.75 · 12 = 45.
    const double hand_z[3] = {2.5 * 2 * rafter + self, 3.75 * 12, 0};
    for (int pos = 1; pos <= 4; ++pos) {
        const StlbRecord lc = load_case(pos);
        EXPECT_EQ(lc.run_status, 1) << "load case " << pos;
        double rx = 0, rz = 0, my = 0;
        // Nodes 1 and 5 are the two column feet, the only supports, so their reactions must carry
        // the whole load.
        for (int n : {1, 5}) {
            const ResultRecord r = node_result(n, pos);
            KnotRecord k;
            dbm_get(CHAP_KNOT, n, &k);
            rx += r.val[6 + DOF_UX];
            rz += r.val[6 + DOF_UZ];
            // Moment about the origin's y axis: z·Fx − x·Fz plus the support moment.
            my += r.val[6 + DOF_RY] + k.z * r.val[6 + DOF_UX] - k.x * r.val[6 + DOF_UZ];
        }
        // The floor of 1.0 keeps the tolerance above zero when a load case has almost no
        // resultant.
        const double scale = std::max({std::fabs(lc.sums[0]), std::fabs(lc.sums[2]), 1.0});
        EXPECT_NEAR(rx, lc.sums[0], 1e-9 * scale) << "load case " << pos;
        EXPECT_NEAR(rz, lc.sums[2], 1e-9 * scale) << "load case " << pos;
        // Moments are forces times lengths up to the frame width of 12 m, so the tolerance grows
        // by that factor.
        EXPECT_NEAR(my, lc.sums[4], 1e-9 * scale * 12) << "load case " << pos;
        // Only dead load and snow have a vertical hand value; the wind cases are checked by
        // equilibrium alone.
        if (pos <= 2) {
            EXPECT_NEAR(lc.sums[2], hand_z[pos - 1], 1e-9 * hand_z[pos - 1]) << pos;
        }
    }
}

// Values the dialog would refuse, handed to the generators directly: not a number, infinite, out
// of the dialog's range. Each is named in a warning "Unzulässiger Wert" before anything is asked
// or written.
struct RefusedParams {
    const char* name;
    int kind;  // 0 frame, 1 hall
    bool loads;
    // Alters one field of otherwise default parameters, so the message can only come from that
    // field.
    std::function<void(FrameParams&)> change;
    const char* message;
};

void PrintTo(const RefusedParams& r, std::ostream* os) {
    *os << r.name;
}

class FrameRefused : public ::testing::TestWithParam<RefusedParams> {};

TEST_P(FrameRefused, ANamedWarningAndNothingWritten) {
    const RefusedParams& r = GetParam();
    model_init(SYS_PLANE_FRAME);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    sys.superposition = 1;
    dbm_put(CHAP_RUMO, 1, &sys);
    KnotRecord k;
    k.nr = 4;
    // A stray node makes the model non-empty. A builder that cleared the store before checking its
    // input would lose the node, and the byte comparison would show it.
    dbm_put(CHAP_KNOT, 4, &k);
    const std::string before = gen_store_bytes();
    FrameParams p;
    r.change(p);
    FakeGenServices gen;
    const int result =
        r.kind == 0 ? build_plane_frame(gen, r.loads, p, pf_steel(), frame_default_sections())
                    : build_hall(gen, r.loads, p, pf_steel(), frame_default_sections());
    EXPECT_EQ(result, 0);
    ASSERT_EQ(gen.messages.size(), 1u);
    EXPECT_EQ(gen.messages[0], std::string("Unzulässiger Wert\n") + r.message);
    EXPECT_TRUE(gen.generate_flags.empty());
    // The refusal comes before an undo step is stored, so the user's undo list gets no entry
    // without effect.
    EXPECT_EQ(gen.undo_pushes, 0);
    EXPECT_EQ(gen_store_bytes(), before);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The label in the message follows the shape: eaves_height is "Traufhöhe" in the default frame but
// "Höhe links" for shape 3. A width that is no number is refused even without loads, because the
// geometry needs it. The names end up in the test names, so they must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, FrameRefused,
    ::testing::Values(RefusedParams{"hall_width_nan", 1, true,
                                    [](FrameParams& p) { p.width = kNaN; }, "Gesamtbreite: nan !"},
                      RefusedParams{"hall_spacing_nan", 1, true,
                                    [](FrameParams& p) { p.frame_spacing = kNaN; },
                                    "Rahmenabstand: nan !"},
                      RefusedParams{"frame_width_nan", 0, false,
                                    [](FrameParams& p) { p.width = kNaN; }, "Gesamtbreite: nan !"},
                      RefusedParams{"frame_eaves_infinite", 0, true,
                                    [](FrameParams& p) { p.eaves_height = kInf; },
                                    "Traufhöhe: inf > 100.000 !"},
                      RefusedParams{"mono_left_height_negative", 1, true,
                                    [](FrameParams& p) {
                                        p.shape = 3;
                                        p.eaves_height = -1e300;
                                    },
                                    "Höhe links: -1e+300 < 0.500 !"},
                      RefusedParams{"hall_no_bay", 1, true, [](FrameParams& p) { p.bay_count = 0; },
                                    "Anzahl der Felder: 0 < 1 !"},
                      RefusedParams{"hall_too_many_purlins", 1, true,
                                    [](FrameParams& p) { p.purlins_per_side = 28; },
                                    "Pfetten je Seite: 28 > 27 !"},
                      RefusedParams{"frame_wind_negative", 0, true,
                                    [](FrameParams& p) { p.wind[0] = -1; }, "q0: -1.00 < 0.00 !"},
                      RefusedParams{"hall_snow_nan", 1, true,
                                    [](FrameParams& p) { p.snow[0] = kNaN; }, "s0: nan !"},
                      RefusedParams{"hall_shape_unknown", 1, true,
                                    [](FrameParams& p) { p.shape = 6; }, "Form: 6 !"}),
    [](const ::testing::TestParamInfo<RefusedParams>& row) { return std::string(row.param.name); });

// Without loads the load values are not used, so they are not checked either.
TEST(FrameRefusedOnlyWhatIsUsed, LoadValuesWithoutLoads) {
    model_init(SYS_PLANE_FRAME);
    FrameParams p;
    p.wind[0] = kNaN;
    p.snow[0] = -5;
    FakeGenServices gen;
    // The same kind of wind and snow values are refused in the table above when loads are on; here
    // the frame is built and no message appears.
    EXPECT_EQ(build_plane_frame(gen, false, p, pf_steel(), frame_default_sections()), 1);
    EXPECT_TRUE(gen.messages.empty());
}

}  // namespace
}  // namespace rumo
