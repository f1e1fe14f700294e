// The yoke load cases and the carrying yoke: the collectives of factor modes 0 to 2 as table rows
// against the factor table worked by hand, the exact-equality rule for the reduced set, the
// categories by code and height; a carrying yoke from the test catalogue with its numbering
// families, sections and mirror codes, chord offsets from the sections' extents, bearings at
// their positions (also two in one segment); load totals against line load × length; and the
// yoke solved by the engine with reactions that balance every load case and, for a symmetric
// yoke under a centred load, half the load at each bearing line.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "generators/plane_frame.h"
#include "generators/yoke_build.h"
#include "generators/yoke_common.h"
#include "generators/yoke_load_cases.h"
#include "platform/combinations/design_codes.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/section_db.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/section_link.h"
#include "tests/engine/model_fixture.h"
#include "tests/generators/gen_fakes.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

// ---- collectives ----

using YokeFactors = std::map<int, double>;  // load case (0: own factor) -> factor

struct YokeCollectiveCase {
    std::string name;
    int mode;
    std::array<double, 8> f;
    int extra;
    std::map<int, YokeFactors> expected;  // by collective number
};
void PrintTo(const YokeCollectiveCase& c, std::ostream* os) {
    *os << c.name;
}

class YokeCollectives : public ::testing::TestWithParam<YokeCollectiveCase> {};

TEST_P(YokeCollectives, FlagsOneThreeFour) {
    const YokeCollectiveCase& c = GetParam();
    YokeParams p;
    p.factor_mode = c.mode;
    p.load_factors = c.f;
    p.extra_unit_cases = c.extra;
    YokeFlags flags{};
    flags[0] = flags[2] = flags[3] = 1;  // self weight, snow, wind +y
    std::map<int, YokeFactors> got;
    std::map<int, char> letters;
    for (const YokeCollective& k : yoke_collectives(p, flags)) {
        EXPECT_EQ(got.count(k.nr), 0u) << "collective " << k.nr << " twice";
        for (const auto& [lc, f] : k.factors) got[k.nr][lc] = f;
        letters[k.nr] = k.letter;
    }
    EXPECT_EQ(got, c.expected);
    for (const auto& [nr, letter] : letters)
        EXPECT_EQ(letter, nr < 200 ? 'G' : nr >= 400 ? 'A' : 'T') << nr;
}

// Hand table: G = {0: 1, 1: 1}; T = {0: 1, 1: F0}; T1 = {0: 1, 1: 1}; no load case 2 (its flag is
// not set), no 140/240/400 (flags 8 and 7 not set), only wind 0 (load case 4).
const std::array<double, 8> kAbEbv = {1.3, 1.3, 1.3, 1.3, 1.0, 0.0, 0.65, 1.5};
const std::array<double, 8> kCode = {1.35, 1.35, 1.5, 1.5, 1.0, 0.8, 0.6, 1.5};
const std::array<double, 8> kPaired = {1.2, 1.1, 1.5, 1.4, 1.0, 1.5, 1.4, 1.6};
const std::array<double, 8> kAlmost = {1.2, 1.1, 1.5, 1.4, 1.0, 1.5000000001, 1.4, 1.6};

INSTANTIATE_TEST_SUITE_P(
    Rows, YokeCollectives,
    ::testing::Values(YokeCollectiveCase{"Mode0AbEbv",
                                         0,
                                         kAbEbv,
                                         0,
                                         {{100, {{0, 1}, {1, 1}}},
                                          {110, {{0, 1}, {1, 1}, {4, 1}}},
                                          {120, {{0, 1}, {1, 1}, {3, 1}}},
                                          {130, {{0, 1}, {1, 1}, {3, 1}, {4, 0.5}}},
                                          {200, {{0, 1}, {1, 1.3}}},
                                          {210, {{0, 1}, {1, 1.3}, {4, 1.3}}},
                                          {220, {{0, 1}, {1, 1.3}, {3, 1.3}}},
                                          {230, {{0, 1}, {1, 1.3}, {3, 1.3}, {4, 0.65}}}}},
                      YokeCollectiveCase{"Mode1Code",
                                         1,
                                         kCode,
                                         0,
                                         {{100, {{0, 1}, {1, 1}}},
                                          {110, {{0, 1}, {1, 1}, {4, 1}}},
                                          {120, {{0, 1}, {1, 1}, {3, 1}}},
                                          {130, {{0, 1}, {1, 1}, {3, 1}, {4, 1}}},
                                          {200, {{0, 1}, {1, 1.35}}},
                                          {210, {{0, 1}, {1, 1.35}, {4, 1.5}}},
                                          {220, {{0, 1}, {1, 1.35}, {3, 1.5}}},
                                          {230, {{0, 1}, {1, 1.35}, {3, 1.5}, {4, 0.6}}},
                                          {234, {{0, 1}, {1, 1.35}, {3, 0.8}, {4, 1.5}}}}},
                      YokeCollectiveCase{"Mode2PairedFactorsLeaveOut234",
                                         2,
                                         kPaired,
                                         0,
                                         {{100, {{0, 1}, {1, 1}}},
                                          {110, {{0, 1}, {1, 1}, {4, 1}}},
                                          {120, {{0, 1}, {1, 1}, {3, 1}}},
                                          {130, {{0, 1}, {1, 1}, {3, 1}, {4, 1}}},
                                          {200, {{0, 1}, {1, 1.2}}},
                                          {210, {{0, 1}, {1, 1.2}, {4, 1.4}}},
                                          {220, {{0, 1}, {1, 1.2}, {3, 1.5}}},
                                          {230, {{0, 1}, {1, 1.2}, {3, 1.5}, {4, 1.4}}}}},
                      YokeCollectiveCase{"Mode2AlmostPairedKeeps234",
                                         2,
                                         kAlmost,
                                         0,
                                         {{100, {{0, 1}, {1, 1}}},
                                          {110, {{0, 1}, {1, 1}, {4, 1}}},
                                          {120, {{0, 1}, {1, 1}, {3, 1}}},
                                          {130, {{0, 1}, {1, 1}, {3, 1}, {4, 1}}},
                                          {200, {{0, 1}, {1, 1.2}}},
                                          {210, {{0, 1}, {1, 1.2}, {4, 1.4}}},
                                          {220, {{0, 1}, {1, 1.2}, {3, 1.5}}},
                                          {230, {{0, 1}, {1, 1.2}, {3, 1.5}, {4, 1.4}}},
                                          {234, {{0, 1}, {1, 1.2}, {3, 1.5000000001}, {4, 1.4}}}}},
                      YokeCollectiveCase{"Mode1WithUnitPermanentCases",
                                         1,
                                         kCode,
                                         1,
                                         {{100, {{0, 1}, {1, 1}}},
                                          {110, {{0, 1}, {1, 1}, {4, 1}}},
                                          {120, {{0, 1}, {1, 1}, {3, 1}}},
                                          {130, {{0, 1}, {1, 1}, {3, 1}, {4, 1}}},
                                          {200, {{0, 1}, {1, 1.35}}},
                                          {210, {{0, 1}, {1, 1.35}, {4, 1.5}}},
                                          {220, {{0, 1}, {1, 1.35}, {3, 1.5}}},
                                          {230, {{0, 1}, {1, 1.35}, {3, 1.5}, {4, 0.6}}},
                                          {234, {{0, 1}, {1, 1.35}, {3, 0.8}, {4, 1.5}}},
                                          {310, {{0, 1}, {1, 1}, {4, 1.5}}},
                                          {320, {{0, 1}, {1, 1}, {3, 1.5}}},
                                          {330, {{0, 1}, {1, 1}, {3, 1.5}, {4, 0.6}}},
                                          {334, {{0, 1}, {1, 1}, {3, 0.8}, {4, 1.5}}}}}),
    GenRowName{});

TEST(YokeCollectives, SnowRowWithoutSnowAndTheOtherFamilies) {
    YokeParams p;
    p.load_factors = kCode;
    p.factor_mode = 1;
    YokeFlags flags{};
    flags[0] = flags[1] = flags[7] = flags[8] = 1;  // 1, 2, 8, 9
    std::map<int, YokeFactors> got;
    for (const YokeCollective& k : yoke_collectives(p, flags))
        for (const auto& [lc, f] : k.factors) got[k.nr][lc] = f;
    EXPECT_EQ(got[120], (YokeFactors{{0, 1}, {1, 1}, {2, 1}})) << "written without snow";
    EXPECT_EQ(got[140], (YokeFactors{{0, 1}, {1, 1}, {2, 1}, {9, 1}}));
    EXPECT_EQ(got[400], (YokeFactors{{0, 1}, {1, 1}, {2, 1}, {8, 1.0}}));
    EXPECT_EQ(got[240], (YokeFactors{{0, 1}, {1, 1.35}, {2, 1.35}, {9, 1.5}}));
    EXPECT_EQ(got.count(220), 0u);
}

// The yoke classes its snow and wind as the frame does, and those numbers are the combination
// rules' own wind and the site's snow in every code that has them.
TEST(YokeCategories, TheFramesNumbersNameSnowAndWind) {
    const auto codes = combi::design_codes();
    for (int code = 0; code < static_cast<int>(codes.size()); ++code) {
        for (double height : {0.0, 1000.0, 1000.5, 1800.0}) {
            SCOPED_TRACE(std::to_string(code) + " at " + std::to_string(height) + " m");
            const YokeCategories c = yoke_categories(code, height);
            const FrameCategories f = frame_load_categories(code, height);
            EXPECT_EQ(c.snow, f.snow);
            EXPECT_EQ(c.wind, f.wind);
            if (code == 0) continue;  // DIN 18800: one category for all
            const auto& groups = codes[static_cast<size_t>(code)].groups;
            const std::string snow = groups[1].categories[static_cast<size_t>(c.snow)].name;
            const std::string wind = groups[2].categories[static_cast<size_t>(c.wind)].name;
            EXPECT_TRUE(snow.starts_with("Schnee")) << snow;
            EXPECT_EQ(wind, "Wind");
            // Where the code has a category per site, it is the site's.
            if (snow != "Schnee") {
                EXPECT_NE(snow.find(height > 1000 ? "über" : "bis"), std::string::npos) << snow;
            }
        }
    }
    EXPECT_EQ(yoke_categories(7, 0).snow, 0);
    EXPECT_EQ(yoke_categories(7, 0).wind, 0);
}

// ---- the carrying yoke ----

// The generators' services with the real section refresh over the built profile database.
class YokeServices final : public GenServices {
  public:
    YokeServices() : GenServices(state) {}
    ImportState state;
    int answer = IMPORT_REPLACE_ALL;
    bool ask_answer = true;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    int asked = 0;
    int ask_generate_mode(int) override {
        ++asked;
        return answer;
    }
    bool ask_insert(InsertChoice&) override { return true; }
    // The question whether to replace the model's collectives gets `ask_answer`, any other Yes.
    bool ask(const std::string& q) override {
        questions.push_back(q);
        return q.find("Lastkollektive") == std::string::npos || ask_answer;
    }
    void message(const std::string& text) override { messages.push_back(text); }
    bool push_undo() override { return true; }
    bool new_model(int type) override {
        model_init(type);
        return true;
    }
    SystemRecord header() override {
        SystemRecord sys;
        dbm_get(CHAP_RUMO, 1, &sys);
        return sys;
    }
    void set_header(const SystemRecord& sys) override { dbm_put(CHAP_RUMO, 1, &sys); }
};

class CarryingYoke : public test::LinearFixture {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(yoke_catalogue_load(RUMO_YOKE_CATALOGUE, catalogue_, error)) << error;
        if (g_section_db.global < 0)
            g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        ASSERT_GE(g_section_db.global, 0);
        g_section_db.project = TEQ_DB_Open((dir_ / "joch.teq").string(), TEQ_DB_CREATE);
        ASSERT_GE(g_section_db.project, 0);
        model_init(SYS_SPACE_FRAME);
        yoke_params_defaults(p_);
        p_.type_name = "TA 1";
        p_.length_text = "6000";
        p_.c_left = p_.c_right = -1;
        yoke_apply_rule(p_, YokeLineLoads{{900, 1200, 800, 1100, 700}});
        steel_.kind = 100 + MAT_STEEL;
        set_field_text(steel_.name, sizeof steel_.name, "S 235");
        steel_.E = 210000;
        steel_.G = 81000;
        steel_.gamma = 78.5;
        steel_.gamma_m = 1.1;
    }
    void TearDown() override {
        section_objects_release();
        TEQ_DB_Close(g_section_db.project);
        g_section_db.project = -1;
        test::LinearFixture::TearDown();
    }

    int build() { return build_carrying_yoke(gen_, {p_, loads_, catalogue_, steel_}); }

    static KnotRecord node(int nr) {
        KnotRecord k;
        EXPECT_EQ(dbm_get(CHAP_KNOT, nr, &k), nr) << "node " << nr;
        return k;
    }
    static StabRecord bar(int nr) {
        StabRecord m;
        EXPECT_EQ(dbm_get(CHAP_STAB, nr, &m), nr) << "member " << nr;
        return m;
    }
    static QuerRecord quer(int nr) {
        QuerRecord q;
        EXPECT_EQ(dbm_get(CHAP_QUER, nr, &q), nr) << "section " << nr;
        return q;
    }
    static std::string name_of(const StabRecord& m) { return std::string(field_text(m.name, 16)); }
    static double bar_length(int member) {
        const StabRecord m = bar(member);
        const KnotRecord a = node(m.node_a), b = node(m.node_b);
        return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
    }

    test::TempDir dir_;
    YokeServices gen_;
    YokeParams p_;
    std::vector<YokeLoad> loads_;
    YokeCatalogue catalogue_;
    MateRecord steel_;
};

TEST_F(CarryingYoke, NumberingFamiliesSectionsAndBearingsInsertedAtTheirPositions) {
    ASSERT_EQ(build(), 1) << ::testing::PrintToString(gen_.messages);
    // Stations 0, 1500, 3000, 4500, 6000; bearings at 50 and 5950 inside the end segments.
    const double xs[] = {0, 0.05, 1.5, 3.0, 4.5, 5.95, 6.0};
    for (int j = 0; j < 7; ++j)
        for (int c = 1; c <= 4; ++c) EXPECT_NEAR(node(c * 100 + j).x, xs[j], 1e-12) << j;
    KnotRecord none;
    EXPECT_LT(dbm_get(CHAP_KNOT, 107, &none), 1) << "no eighth position";
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(node(c * 100 + 1).support, 10 + c);
        EXPECT_EQ(node(c * 100 + 5).support, 20 + c);
        EXPECT_EQ(node(c * 100 + 0).support, 0);
        EXPECT_EQ(node(c * 100 + 3).support, 0);
    }
    // Chords j to j+1; plates only at stations (j 0, 2, 3, 4, 6), not at inserted bearings.
    const StabRecord g3 = bar(303);
    EXPECT_EQ(g3.node_a, 303);
    EXPECT_EQ(g3.node_b, 304);
    EXPECT_EQ(name_of(g3), "Gurt 3");
    for (int j : {0, 2, 3, 4, 6}) {
        EXPECT_EQ(name_of(bar(j + 500)), "Blech o") << j;
        EXPECT_EQ(name_of(bar(j + 700)), "Blech u") << j;
        EXPECT_EQ(name_of(bar(j + 900)), "Blech v") << j;
        EXPECT_EQ(bar(j + 1100).node_a, j + 1100) << j;
    }
    StabRecord no_bar;
    EXPECT_LT(dbm_get(CHAP_STAB, 501, &no_bar), 1);
    KoppRecord k;
    ASSERT_GT(dbm_get(CHAP_KOPP, 702, &k), 0);
    EXPECT_EQ(k.node_a, 302);
    EXPECT_EQ(k.node_b, 1002);
    // Sections: the plate "Bl. 200x8" keeps number 5 on both sides and gets no copies.
    EXPECT_EQ(bar(900).seg_quer[0], 5);
    EXPECT_EQ(bar(1100).seg_quer[0], 5);
    QuerRecord no_section;
    EXPECT_LT(dbm_get(CHAP_QUER, 105, &no_section), 1);
    EXPECT_EQ(field_text(quer(bar(500).seg_quer[0]).name, 32), "Bl. 300x10");
    // Chord sections: s1 unmirrored and s1+100 mirrored at z; s2 mirrored, s2+100 not.
    EXPECT_EQ(quer(1).mirr, 0);
    EXPECT_EQ(quer(101).mirr, MIRROR_AT_Z);
    EXPECT_EQ(quer(2).mirr, MIRROR_AT_Z);
    EXPECT_EQ(quer(102).mirr, 0);
    EXPECT_EQ(bar(200).seg_quer[0], 101);
    EXPECT_EQ(bar(400).seg_quer[0], 102);
    // Document title and the system record.
    ListRecord list;
    ASSERT_GT(dbm_get(CHAP_LIST, 1, &list), 0);
    EXPECT_EQ(field_text(list.title, 64), "QBN Tragjoch TA 1 (6000 mm)");
    EXPECT_EQ(list.stress_step_member, 0.1);
    EXPECT_EQ(list.stress_step_section, 4.0);
    EXPECT_EQ(system().height_nn, 300);
    EXPECT_EQ(system().self_weight_lc, 1);
}

TEST_F(CarryingYoke, ChordOffsetsAreTheSectionsExtents) {
    ASSERT_EQ(build(), 1);
    // Width at the ends wE = 400 mm, middle height hM = 800 mm: zt = -0.4 m.
    const QuerRecord top = quer(101);
    ASSERT_GE(top.pro[0], 0);
    SectionValues v;
    ASSERT_GE(TEQ_PRO_GetResultTqs(top.pro[0], 0, v), 0);
    const double D1 = v.v[SV_YMIN] / 100, E1 = v.v[SV_ZMIN] / 100;
    // An L 80x8 has its centroid 2.26 cm from the back of each leg (published table): the
    // extents from it are -2.26 or -(8 - 2.26) cm.
    EXPECT_TRUE(std::fabs(std::fabs(D1) - 0.0226) < 2e-4 ||
                std::fabs(std::fabs(D1) - 0.0574) < 2e-4)
        << D1;
    EXPECT_NEAR(node(100).y, D1 - 0.2, 1e-12);
    EXPECT_NEAR(node(200).y, 0.2 - D1, 1e-12);
    EXPECT_NEAR(node(100).z, -0.4 - E1, 1e-12);
    // At x = 3.0 the box is wM = 600 wide.
    EXPECT_NEAR(node(203).y - node(103).y, 2 * (0.3 - D1), 1e-12);
}

TEST_F(CarryingYoke, TwoBearingsInOneSegmentAreBothInserted) {
    p_.ex_left = 1600;
    p_.ex_right = 3400;  // xB = max(2600, 2600)
    ASSERT_EQ(build(), 1);
    const double xs[] = {0, 1.5, 1.6, 2.6, 3.0, 4.5, 6.0};
    for (int j = 0; j < 7; ++j) EXPECT_NEAR(node(100 + j).x, xs[j], 1e-12) << j;
    EXPECT_EQ(node(102).support, 11);
    EXPECT_EQ(node(403).support, 24);
}

struct YokeRefusalCase {
    std::string name;
    std::string catalogue;
    int ex;  // a single load's position
};
void PrintTo(const YokeRefusalCase& c, std::ostream* os) {
    *os << c.name;
}
class CarryingYokeRefusal : public CarryingYoke,
                            public ::testing::WithParamInterface<YokeRefusalCase> {};

TEST_P(CarryingYokeRefusal, SaysWhyAndWritesNothing) {
    catalogue_ = yoke_catalogue_parse(GetParam().catalogue);
    p_.type_name = "T";
    p_.length_text = "6000";
    loads_.resize(1);
    loads_[0].ex = GetParam().ex;
    const std::string before = gen_store_bytes();
    EXPECT_EQ(build(), 0);
    EXPECT_EQ(gen_.asked, 0) << "refused before the replace-or-add question";
    ASSERT_EQ(gen_.messages.size(), 1u);
    EXPECT_EQ(gen_store_bytes(), before);
}

const char* const kGoodHead =
    "T=T\nP=1 2 3 4 5 400 600 600 800\n  1 LG 80x8\n  3 Bl. 300x10\n  0\n";
INSTANTIATE_TEST_SUITE_P(
    Rows, CarryingYokeRefusal,
    ::testing::Values(
        YokeRefusalCase{
            "LoadBeyondTheYoke",
            std::string(kGoodHead) + "L=6000 1 1 1 2 1 2\n  3000 0 3 3\n  3000 0 3 3\n  0 0 3 3\n",
            6001},
        YokeRefusalCase{"BearingsBeyondTheLastStation",
                        std::string(kGoodHead) + "L=6000 1 1 1 2 1 2\n  3000 0 3 3\n  0 0 3 3\n",
                        0},
        YokeRefusalCase{"SingleStation", std::string(kGoodHead) + "L=6000 1 1 1 2 1 2\n  0 0 3 3\n",
                        0},
        YokeRefusalCase{"NotClosed", std::string(kGoodHead) + "L=6000 1 1 1 2 1 2\n  3000 0 3 3\n",
                        0},
        YokeRefusalCase{"BeyondTheLength",
                        std::string(kGoodHead) + "L=6000 1 1 1 2 1 2\n  7000 0 3 3\n  0 0 3 3\n",
                        0},
        YokeRefusalCase{"NoLength", std::string(kGoodHead) + "L=5000 1 1 1 2 1 2\n  0 0 3 3\n", 0},
        YokeRefusalCase{"ShortPLine",
                        "T=T\nP=1 2 3\n  1 LG 80x8\n  0\nL=6000 1 1 1 2 1 2\n  "
                        "3000 0 1 1\n  0 0 1 1\n",
                        0},
        YokeRefusalCase{"MissingSection",
                        std::string(kGoodHead) + "L=6000 1 1 1 2 1 2\n  3000 7 3 3\n  0 0 3 3\n",
                        0},
        YokeRefusalCase{"MoreThan100Stations",
                        std::string(kGoodHead) + "L=6000 1 1 1 2 1 2\n" +
                            [] {
                                std::string s;
                                for (int i = 0; i < 101; ++i) s += "  10 0 3 3\n";
                                return s + "  0 0 3 3\n";
                            }(),
                        0}),
    GenRowName{});

// Values that are no number or beyond what the dialog and the parameter file hold, handed to the
// generator directly: named in a warning "Unzulässiger Wert" before anything is asked or written.
TEST_F(CarryingYoke, ValuesThatAreNoNumberAreRefusedByName) {
    catalogue_ = yoke_catalogue_parse(
        std::string(kGoodHead) + "L=6000 1 1 1 2 1 2\n  3000 0 3 3\n  3000 0 3 3\n  0 0 3 3\n");
    p_.type_name = "T";
    p_.length_text = "6000";
    const std::string before = gen_store_bytes();
    const struct {
        void (*change)(YokeParams&, std::vector<YokeLoad>&);
        const char* message;
    } rows[] = {
        {[](YokeParams& p, std::vector<YokeLoad>&) { p.c_left = std::nan(""); },
         "Cxl [kN/m]: nan !"},
        {[](YokeParams& p, std::vector<YokeLoad>&) { p.load_factors[3] = 1e300; },
         "Faktor 4: 1e+300 !"},
        {[](YokeParams& p, std::vector<YokeLoad>&) {
             p.snow_line_load = std::numeric_limits<double>::infinity();
         },
         "s: inf !"},
        {[](YokeParams&, std::vector<YokeLoad>& l) {
             l.resize(2);
             l[1].fz = std::nan("");
         },
         "Einzellast 2, Fz [kN]: nan !"},
    };
    for (const auto& r : rows) {
        YokeParams saved = p_;
        r.change(p_, loads_);
        gen_.messages.clear();
        EXPECT_EQ(build(), 0) << r.message;
        ASSERT_EQ(gen_.messages.size(), 1u) << r.message;
        EXPECT_EQ(gen_.messages[0], std::string("Unzulässiger Wert\n") + r.message);
        p_ = saved;
        loads_.clear();
    }
    EXPECT_EQ(gen_.asked, 0);
    EXPECT_EQ(gen_store_bytes(), before);
}

// Σ value × member length of the line loads of a load case, per direction (z for SGZ, y for SLY).
double yoke_line_total(int lc, int type) {
    double t = 0;
    for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i) {
        LastRecord l;
        if (dbm_get(CHAP_LAST, i, &l) <= 0 || l.lc != lc || l.type != type) continue;
        StabRecord m;
        KnotRecord a, b;
        dbm_get(CHAP_STAB, l.target, &m);
        dbm_get(CHAP_KNOT, m.node_a, &a);
        dbm_get(CHAP_KNOT, m.node_b, &b);
        t += l.x * std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
    }
    return t;
}

TEST_F(CarryingYoke, LineLoadTotalsAreTheCatalogueLoadsTimesTheLength) {
    ASSERT_EQ(build(), 1);
    // AB-EBV, 0.90 kN/m²: s = 900/1000, w1 = 1200/1000, w2 = 800/1000 kN/m. Positions 0, 0.05,
    // 1.5, 3.0 (and mirrored): the width runs from 400 (to x = 1.0) to 600 mm (from x = 2.0), so
    // at 1.5 it is 500; the height from 500 to 800 mm, 650 at 1.5. A chord is straight between
    // positions, each top chord moving 0.05 m in y per ramp segment, each bottom chord also
    // 0.15 m in z.
    const double top = 2 * (0.05 + std::hypot(1.45, 0.05) + std::hypot(1.5, 0.05));
    const double bottom = 2 * (0.05 + std::hypot(1.45, 0.05, 0.15) + std::hypot(1.5, 0.05, 0.15));
    EXPECT_NEAR(yoke_line_total(3, LOAD_SGZ), 0.9 * top, 1e-12);  // q/2 on each top chord
    EXPECT_NEAR(yoke_line_total(4, LOAD_SLY), (1.2 + 0.8) / 2 * (top + bottom), 1e-12);
    EXPECT_NEAR(yoke_line_total(5, LOAD_SLY), -(1.2 + 0.8) / 2 * (top + bottom), 1e-12);
    StlbRecord lc;
    ASSERT_GT(dbm_get(CHAP_STLB, 3, &lc), 0);
    EXPECT_EQ(field_text(lc.name, 24), "Schnee");
    EXPECT_EQ(lc.kled, 2);
    StlbRecord none;
    EXPECT_LT(dbm_get(CHAP_STLB, 2, &none), 1) << "no permanent load: no load case 2";
    EXPECT_NE(koll_get_factor(230, 4, nullptr), 0) << "the collectives of a replace";
}

TEST_F(CarryingYoke, AddKeepsTheModelsCollectivesAndClassifications) {
    // A model with a load case of its own and a hand-made collective.
    p_.factor_mode = YOKE_CODE_ACTIONS;
    KnotRecord k;
    k.nr = 1;
    dbm_put(CHAP_KNOT, 1, &k);
    koll_set_factor(1, 1, 1.7);
    gen_.answer = IMPORT_ADD_ALL;
    gen_.ask_answer = false;  // keep the collectives
    ASSERT_EQ(build(), 2) << ::testing::PrintToString(gen_.messages);
    EXPECT_EQ(koll_get_factor(1, 1, nullptr), 1.7);
    EXPECT_EQ(std::count_if(gen_.questions.begin(), gen_.questions.end(),
                            [](const std::string& q) {
                                return q.find("Lastkollektive") != std::string::npos;
                            }),
              1);
    // The snow load case keeps its classification after renumbering.
    bool snow_found = false;
    for (int i = 1; i <= dbm_mrec(CHAP_STLB); ++i) {
        StlbRecord lc;
        if (dbm_get(CHAP_STLB, i, &lc) <= 0) continue;
        if (field_text(lc.name, 24) == "A_Schnee") {
            snow_found = true;
            EXPECT_EQ(lc.action, 3);
            EXPECT_EQ(lc.load_group, 1);
        }
    }
    EXPECT_TRUE(snow_found);
}

// Classified by the code's actions in an EN 1990 model, the yoke's snow takes the snow category of
// its site's height (10 above, 11 up to 1000 m) and its wind category 8, the library's "Wind".
TEST_F(CarryingYoke, CodeActionsTakeTheSnowCategoryOfTheSite) {
    for (const auto& [height, snow] : {std::pair{1200.0, 10}, std::pair{400.0, 11}}) {
        SCOPED_TRACE(height);
        model_init(SYS_SPACE_FRAME);
        SystemRecord sys;
        dbm_get(CHAP_RUMO, 1, &sys);
        sys.superposition = 3;
        dbm_put(CHAP_RUMO, 1, &sys);
        KnotRecord k;
        k.nr = 1;
        dbm_put(CHAP_KNOT, 1, &k);
        p_.factor_mode = YOKE_CODE_ACTIONS;
        p_.site_height = height;
        gen_.answer = IMPORT_ADD_ALL;
        ASSERT_EQ(build(), 2) << ::testing::PrintToString(gen_.messages);
        std::map<std::string, int> categories;
        for (int i = 1; i <= dbm_mrec(CHAP_STLB); ++i) {
            StlbRecord lc;
            if (dbm_get(CHAP_STLB, i, &lc) > 0)
                categories[std::string(field_text(lc.name, 24))] = lc.load_cat;
        }
        ASSERT_EQ(categories.count("A_Schnee"), 1u) << ::testing::PrintToString(categories);
        EXPECT_EQ(categories["A_Schnee"], snow);
        EXPECT_EQ(categories["A_Wind(+y)"], 8);
    }
}

// Every section as static values, so that the solve does not depend on the profile geometry.
void yoke_static_sections() {
    const test::Section sec;
    for (int n = 1; n <= dbm_mrec(CHAP_QUER); ++n) {
        QuerRecord q;
        if (dbm_get(CHAP_QUER, n, &q) <= 0) continue;
        section_record_release(q);
        q.IQT = IQT_STATIC;
        q.npro = 0;
        q.Ax = sec.area;
        q.I1 = sec.i1;
        q.I2 = sec.i2;
        q.Ix = sec.it;
        dbm_put(CHAP_QUER, n, &q);
    }
}

TEST_F(CarryingYoke, SolvedReactionsBalanceEveryLoadCaseAndACentredLoadSplitsInHalves) {
    loads_.resize(1);
    loads_[0] = {0, 0, 3000, 0, 0, 0, 0, 100.0};  // load case 2, chord 1, at the middle station
    ASSERT_EQ(build(), 1);
    yoke_static_sections();
    g_calc_header = system();
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    int position = 0;
    for (int nr = 1; nr <= dbm_mrec(CHAP_STLB); ++nr) {
        StlbRecord lc;
        if (dbm_get(CHAP_STLB, nr, &lc) <= 0) continue;
        ++position;
        EXPECT_EQ(lc.run_status, 1) << "load case " << nr;
        double r[3] = {0, 0, 0}, za = 0, zb = 0;
        for (int c = 1; c <= 4; ++c)
            for (int j : {1, 5}) {
                const ResultRecord res = node_result(c * 100 + j, position);
                for (int d = 0; d < 3; ++d) r[d] += res.val[6 + d];
                (j == 1 ? za : zb) += res.val[6 + DOF_UZ];
            }
        const double scale =
            std::max({std::fabs(lc.sums[0]), std::fabs(lc.sums[1]), std::fabs(lc.sums[2]), 1.0});
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(r[d], lc.sums[d], 1e-8 * scale) << "load case " << nr << " dof " << d;
        if (nr == 2) {
            EXPECT_NEAR(lc.sums[2], 100.0, 1e-12);
            // The yoke is symmetric about x = 3.0: each bearing line takes half.
            EXPECT_NEAR(za, 50.0, 1e-6);
            EXPECT_NEAR(zb, 50.0, 1e-6);
        }
    }
    EXPECT_GE(position, 4);
}

}  // namespace
}  // namespace rumo

namespace rumo {
namespace {

// ---- the catching yoke ----

class CatchingYoke : public CarryingYoke {
  protected:
    void use(const char* type) {
        p_.type_name = type;
        p_.length_text = "9000";
    }
    int build_catching() { return build_catching_yoke(gen_, {p_, loads_, catalogue_, steel_}); }
    // The positions of girder 1 along x.
    static std::vector<double> girder_xs() {
        std::vector<double> xs;
        for (int j = 0; j < 100; ++j) {
            KnotRecord k;
            if (dbm_get(CHAP_KNOT, 100 + j, &k) <= 0) break;
            xs.push_back(k.x);
        }
        return xs;
    }
    static LastRecord load_on(int type, int target) {
        for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i) {
            LastRecord l;
            if (dbm_get(CHAP_LAST, i, &l) > 0 && l.type == type && l.target == target) return l;
        }
        ADD_FAILURE() << "no load of type " << type << " on " << target;
        return {};
    }
};

TEST_F(CatchingYoke, IpeGirderGetsAStationBeforeTheEndAndTheEccentricMoment) {
    use("AJ 1");  // IPE 300, stations 0, 3000, 6000, 9000
    loads_.resize(1);
    loads_[0] = {1, 1, 3000, 0, 200, 0, 10, 0};  // point 2 (second), ez 200, fy 10
    ASSERT_EQ(build_catching(), 1) << ::testing::PrintToString(gen_.messages);
    // 0, bearing 0.05, 3.0, the end of the strengthened part at 6.0 and station 6.0, 8.3 twice
    // (the change of section), bearing 8.95, 9.0.
    const std::vector<double> xs = {0, 0.05, 3.0, 6.0, 6.0, 8.3, 8.3, 8.95, 9.0};
    ASSERT_EQ(girder_xs().size(), xs.size());
    for (size_t j = 0; j < xs.size(); ++j) EXPECT_NEAR(girder_xs()[j], xs[j], 1e-12) << j;
    // Strengthened from the start to station 2 and over the last 700 mm.
    // Where the section changes (after j 3 and 5) couplings join the two nodes at one x.
    for (int j : {0, 1, 2, 6, 7}) EXPECT_EQ(bar(100 + j).seg_quer[0], 201) << j;
    EXPECT_EQ(bar(104).seg_quer[0], 1);
    for (int j : {3, 5}) {
        KoppRecord c;
        ASSERT_GT(dbm_get(CHAP_KOPP, 500 + j, &c), 0) << j;
        EXPECT_EQ(c.node_a, 100 + j);
        EXPECT_EQ(c.node_b, 101 + j);
    }
    EXPECT_EQ(bar(206).seg_quer[0], 301);
    // −fy·e with e = −0.2 m for an upper point: 2.0 kNm about x, on node 200 + 2.
    const LastRecord f = load_on(LOAD_FGK, 202);
    EXPECT_EQ(f.lc, 3);
    EXPECT_EQ(f.y, 10);
    const LastRecord m = load_on(LOAD_MGK, 202);
    EXPECT_NEAR(m.x, 2.0, 1e-12);
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(m.z, 0);
    ListRecord list;
    ASSERT_GT(dbm_get(CHAP_LIST, 1, &list), 0);
    EXPECT_EQ(field_text(list.title, 64), "QBN Abfangjoch AJ 1 (9000 mm)");
}

struct YokeIpeCase {
    std::string name;
    std::string girder;
    size_t positions;
};
void PrintTo(const YokeIpeCase& c, std::ostream* os) {
    *os << c.name;
}
class CatchingYokeIpe : public CatchingYoke, public ::testing::WithParamInterface<YokeIpeCase> {};

// "IPE" anywhere in the name, in capitals only, makes the extra station 700 mm before the end.
TEST_P(CatchingYokeIpe, FlagFromTheGirderName) {
    catalogue_ = yoke_catalogue_parse("T=AJ 9\nP=1 2 3 4 5 1200 1200\n  1 " + GetParam().girder +
                                      "\n  2 Bl. 100x20\n  0\nL=9000 1 0 1000 3000\n  4500 0 2 "
                                      "0\n  4500 0 2 0\n  0 0 2 0\n");
    use("AJ 9");
    ASSERT_EQ(build_catching(), 1) << ::testing::PrintToString(gen_.messages);
    EXPECT_EQ(girder_xs().size(), GetParam().positions);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CatchingYokeIpe,
    // 0, 0.05, 4.5 (+ transition end 9.0 and station 9.0 for a double profile), 8.95, 9.0.
    ::testing::Values(YokeIpeCase{"IpeAtTheStart", "IPE 300", 8},
                      YokeIpeCase{"IpeInside", "2IPE 300", 8},
                      YokeIpeCase{"LowerCaseIsNoIpe", "ipe 300", 7},
                      YokeIpeCase{"HebIsNoIpe", "HEB 300", 7}),
    GenRowName{});

TEST_F(CatchingYoke, StrengthenedIpeIsTheGirderPlusThePlate) {
    use("AJ 1");
    ASSERT_EQ(build_catching(), 1);
    const QuerRecord girder = quer(101), strong = quer(301);
    EXPECT_EQ(field_text(strong.name, 32), utf8_to_cp1252("IPE 300 verstärkt"));
    ASSERT_GE(girder.pro[0], 0);
    SectionValues v;
    ASSERT_GE(TEQ_PRO_GetResultTqs(girder.pro[0], 0, v), 0);
    // The plate is 1 cm thick and reaches from 0.5 cm inside the lower to 0.5 cm inside the upper
    // extent; the girder is symmetric, so the plate's centre shifts by (c2 + c3)/2 from its axis.
    const double hp = v.v[SV_ZMAX] - v.v[SV_ZMIN] - 1.0;
    const double zc = (v.v[SV_ZMAX] + v.v[SV_ZMIN]) / 2;
    // The section library joins the walls where the new lines meet the flanges, which moves the
    // values by a few parts in ten thousand; a wrong plate or a missing shift moves them by far
    // more.
    constexpr double kJoints = 5e-4;
    EXPECT_NEAR(strong.Ax, girder.Ax + hp, kJoints * strong.Ax);
    const double area = girder.Ax + hp;
    const double zbar = hp * zc / area;  // centroid of the sum from the girder's
    const double i1 =
        girder.I1 + girder.Ax * zbar * zbar + hp * hp * hp / 12 + hp * (zc - zbar) * (zc - zbar);
    EXPECT_NEAR(strong.I1, i1, kJoints * i1);
}

TEST_F(CatchingYoke, StrengthenedHebIsTheProfileTwiceSideBySide) {
    use("AJ 2");
    ASSERT_EQ(build_catching(), 1) << ::testing::PrintToString(gen_.messages);
    const QuerRecord girder = quer(101), strong = quer(301);
    EXPECT_EQ(field_text(strong.name, 32), utf8_to_cp1252("HEB 300 verstärkt"));
    // The second profile lies d = width + 0.01 cm beside the first: each centroid d/2 from the
    // common one.
    const double d = girder.hy + 0.01;
    constexpr double kJoints = 5e-4;  // as for the IPE
    EXPECT_NEAR(strong.Ax, 2 * girder.Ax, kJoints * strong.Ax);
    EXPECT_NEAR(strong.I1, 2 * girder.I1, kJoints * strong.I1);
    const double i2 = 2 * (girder.I2 + girder.Ax * (d / 2) * (d / 2));
    EXPECT_NEAR(strong.I2, i2, kJoints * i2);
    // Strengthened from station 1 to station 2 only, with couplings at both.
    const std::vector<double> xs = {0, 0.05, 3.0, 3.0, 6.0, 6.0, 8.95, 9.0};
    ASSERT_EQ(girder_xs().size(), xs.size());
    for (size_t j = 0; j < xs.size(); ++j) EXPECT_NEAR(girder_xs()[j], xs[j], 1e-12) << j;
    EXPECT_EQ(bar(101).seg_quer[0], 1);
    EXPECT_EQ(bar(103).seg_quer[0], 201);
    EXPECT_EQ(bar(105).seg_quer[0], 1);
    KoppRecord c;
    ASSERT_GT(dbm_get(CHAP_KOPP, 502, &c), 0);
    EXPECT_EQ(c.node_a, 102);
    EXPECT_EQ(c.node_b, 103);
}

TEST(YokeStrengthenedName, TheSuffixAlwaysFitsTheThirtyOneBytes) {
    const std::string suffix = utf8_to_cp1252(" verstärkt");
    EXPECT_EQ(yoke_strengthened_name("IPE 300"), "IPE 300" + suffix);
    EXPECT_EQ(yoke_strengthened_name(std::string(31, 'X')), std::string(21, 'X') + suffix);
    EXPECT_EQ(yoke_strengthened_name(std::string(21, 'X')).size(), 31u);
    EXPECT_EQ(yoke_strengthened_name(std::string(22, 'X')).size(), 31u);
}

TEST_F(CatchingYoke, WindOnGirderOneIsTheWholeLineLoad) {
    use("AJ 2");
    p_.wind_line_load_1 = 1.0;
    p_.wind_line_load_2 = 0;
    ASSERT_EQ(build_catching(), 1);
    for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i) {
        LastRecord l;
        if (dbm_get(CHAP_LAST, i, &l) <= 0 || l.lc != 4) continue;
        EXPECT_EQ(l.type, LOAD_SLY);
        EXPECT_EQ(l.target / 100, 1) << "girder 1 only";
        EXPECT_EQ(l.x, 1.0);
    }
}

TEST_F(CatchingYoke, SolvedReactionsBalanceEveryLoadCase) {
    use("AJ 2");
    loads_.resize(2);
    loads_[0] = {0, 0, 4500, 0, 150, 5, 10, 80};  // between positions, with moments
    loads_[1] = {6, 3, 3000, 0, 0, 0, 0, 40};
    ASSERT_EQ(build_catching(), 1) << ::testing::PrintToString(gen_.messages);
    yoke_static_sections();
    g_calc_header = system();
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    int position = 0;
    const std::vector<double> xs = girder_xs();
    for (int nr = 1; nr <= dbm_mrec(CHAP_STLB); ++nr) {
        StlbRecord lc;
        if (dbm_get(CHAP_STLB, nr, &lc) <= 0) continue;
        ++position;
        double r[3] = {0, 0, 0};
        for (int c = 1; c <= 2; ++c)
            for (size_t j = 0; j < xs.size(); ++j) {
                KnotRecord k;
                dbm_get(CHAP_KNOT, c * 100 + static_cast<int>(j), &k);
                if (k.support == 0) continue;
                const ResultRecord res = node_result(k.nr, position);
                for (int d = 0; d < 3; ++d) r[d] += res.val[6 + d];
            }
        const double scale =
            std::max({std::fabs(lc.sums[0]), std::fabs(lc.sums[1]), std::fabs(lc.sums[2]), 1.0});
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(r[d], lc.sums[d], 1e-7 * scale) << "load case " << nr << " dof " << d;
    }
    EXPECT_GE(position, 3);
}

}  // namespace
}  // namespace rumo
