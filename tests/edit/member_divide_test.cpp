// Dividing and extending members: equal parts through the page (also more parts than a fixed list
// would hold), loads and imperfections distributed onto the parts against hand numbers and the
// closed forms of a parabola cut in two, conservation of a line load's resultant and moment over
// random cuts, haunched sections split with interpolated parameters, and the refusal of parts
// shorter than 1 cm.
#include "edit/member_divide.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edit/divide_page.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "tests/edit/edit_fakes.h"

namespace rumo {
namespace {

// A section library whose haunches stay haunched; it remembers what it released.
class LinearSections final : public SectionRebuilder {
  public:
    std::vector<int> released;
    void complete(QuerRecord& rec) override { rec.npro = SECTION_POSITIONS; }
    void release(QuerRecord& rec) override { released.push_back(rec.nr); }
};

class DivideTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model_init(SYS_SPACE_FRAME);
        DividePage::reset_statics();
    }
    void TearDown() override { dbm_free_chapters(); }

    static void node(int nr, double x, double y = 0, double z = 0) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    static void member(int nr, int a, int b, std::vector<float> lengths = {0},
                       std::vector<int> sections = {1}) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.nseg = static_cast<int>(sections.size());
        for (size_t i = 0; i < sections.size(); ++i) {
            s.seg_quer[i] = sections[i];
            s.seg_len[i] = lengths[i];
        }
        dbm_put(CHAP_STAB, nr, &s);
        geo_update_members(nr);
    }
    // A 6 m member 1 along x from node 1 to node 2.
    static void beam(double L = 6) {
        node(1, 0);
        node(2, L);
        member(1, 1, 2);
    }
    static int load(int type, int ref, double a, double b, double x, double y = 0, double z = 0,
                    int lc = 1, int target = 1) {
        LastRecord l;
        l.target_kind = LOAD_ON_MEMBER;
        l.target = target;
        l.lc = lc;
        l.type = type;
        l.ref = ref;
        l.a = a;
        l.b = b;
        l.x = x;
        l.y = y;
        l.z = z;
        return dbm_put(CHAP_LAST, 0, &l);
    }
    static std::vector<LastRecord> loads_on(int member, int type = -1) {
        std::vector<LastRecord> out;
        for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i) {
            LastRecord l;
            if (dbm_get(CHAP_LAST, i, &l) > 0 && l.target == member && (type < 0 || l.type == type))
                out.push_back(l);
        }
        return out;
    }
    static StabRecord stab(int nr) {
        StabRecord s;
        EXPECT_GT(dbm_get(CHAP_STAB, nr, &s), 0) << "member " << nr;
        return s;
    }
    static KnotRecord knot(int nr) {
        KnotRecord k;
        EXPECT_GT(dbm_get(CHAP_KNOT, nr, &k), 0) << "node " << nr;
        return k;
    }
    DivideOutcome divide(int m, std::vector<DivisionEntry> list) {
        return tbx_member_divide(m, member_reference_lengths(m), std::move(list), services,
                                 sections);
    }

    FakeEditServices services;
    LinearSections sections;
};

// Position entries in each reference direction of an inclined member 3 m along x and 4 m along z:
// the field holds |ref|·position, the point lies at the same fraction of the member. Along y the
// reference length is 0 and the page offers no OK.
struct ReferenceRow {
    std::string name;
    int reference;
    std::string shown_ref;  // |ref| as the page shows it
    std::string typed;
    bool ok;
    double x, z;  // the new node
};

void PrintTo(const ReferenceRow& row, std::ostream* os) {
    *os << row.name;
}

class ReferenceDirections : public DivideTest,
                            public ::testing::WithParamInterface<ReferenceRow> {};

TEST_P(ReferenceDirections, PositionIsTakenInTheDirection) {
    const ReferenceRow& row = GetParam();
    node(1, 0, 0, 0);
    node(2, 3, 0, 4);
    member(1, 1, 2);
    DividePage page(services);
    page.open();
    page.choose_reference(row.reference);
    const DividePageState st = page.state();
    EXPECT_EQ(st.reference_names[0], "L.x ");
    EXPECT_EQ(st.reference_names[7], "L.rel ");
    EXPECT_EQ(st.reference_length, row.shown_ref);
    EXPECT_EQ(st.unit, row.reference == 8 ? "÷" : "m");
    ASSERT_TRUE(page.enter_position(row.typed).accepted);
    ASSERT_EQ(page.state().ok_enabled, row.ok);
    if (!row.ok) return;
    ASSERT_EQ(page.preview().points.size(), 1u);
    EXPECT_NEAR(page.preview().points[0][0], row.x, 1e-12);
    EXPECT_NEAR(page.preview().points[0][2], row.z, 1e-12);
    page.ok();
    ASSERT_EQ(page.last_outcome().parts.size(), 2u);
    const KnotRecord k = knot(stab(1).node_b);
    EXPECT_NEAR(k.x, row.x, 1e-6);
    EXPECT_NEAR(k.z, row.z, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Divide, ReferenceDirections,
    ::testing::Values(ReferenceRow{"AlongX", 1, "3.000 ", "1.2", true, 1.2, 1.6},
                      ReferenceRow{"AlongY", 2, "0.000 ", "0", false, 0, 0},
                      ReferenceRow{"InXzPlane", 5, "5.000 ", "2.5", true, 1.5, 2},
                      ReferenceRow{"AlongTheMember", 7, "5.000 ", "4", true, 2.4, 3.2},
                      ReferenceRow{"Relative", 8, "1.000 ", "0.25", true, 0.75, 1}),
    EditRowName{});

// Equal parts through the page: the cuts lie at i·L/n, the first at 1/n of L and each next one at
// the same fraction of what remains. More parts than 100 are divided, not written past a list.
struct EqualRow {
    std::string name;
    double length;
    int parts;
};

void PrintTo(const EqualRow& row, std::ostream* os) {
    *os << row.name;
}

class EqualParts : public DivideTest, public ::testing::WithParamInterface<EqualRow> {};

TEST_P(EqualParts, CutsAtEqualSpacing) {
    const EqualRow& row = GetParam();
    beam(row.length);
    DividePage page(services);
    page.open();
    page.choose_mode(DIVIDE_EQUAL);
    ASSERT_TRUE(page.enter_parts(std::to_string(row.parts)).accepted);
    ASSERT_TRUE(page.state().ok_enabled);
    page.ok();
    const DivideOutcome& out = page.last_outcome();
    ASSERT_EQ(static_cast<int>(out.parts.size()), row.parts);
    const double part = row.length / row.parts;
    for (int i = 0; i < row.parts; ++i) {
        const StabRecord s = stab(out.parts[static_cast<size_t>(i)]);
        EXPECT_NEAR(knot(s.node_a).x, i * part, 1e-5) << "part " << i;
        EXPECT_NEAR(s.length, part, 1e-5) << "part " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Divide, EqualParts,
                         ::testing::Values(EqualRow{"SixMetresInThree", 6, 3},
                                           EqualRow{"FortyMetresIn150", 40, 150}),
                         EditRowName{});

// Loads of a 6 m member cut at s, hand numbers: {part, a, b, start value, end value}.
struct Piece {
    int part;
    double a, b, x, y;
};
struct LoadRow {
    std::string name;
    int type, ref;
    double a, b, x, y;
    double s;
    std::vector<Piece> pieces;
};

void PrintTo(const LoadRow& row, std::ostream* os) {
    *os << row.name;
}

class LoadDistribution : public DivideTest, public ::testing::WithParamInterface<LoadRow> {};

TEST_P(LoadDistribution, PiecesFollowTheirPositions) {
    const LoadRow& row = GetParam();
    beam();
    load(row.type, row.ref, row.a, row.b, row.x, row.y);
    const DivideOutcome out = divide(1, {{row.s / 6, 0}});
    ASSERT_EQ(out.parts.size(), 2u);
    std::vector<Piece> got;
    for (int p = 0; p < 2; ++p)
        for (const LastRecord& l : loads_on(out.parts[static_cast<size_t>(p)]))
            got.push_back({p, l.a, l.b, l.x, l.y});
    ASSERT_EQ(got.size(), row.pieces.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].part, row.pieces[i].part) << "piece " << i;
        EXPECT_NEAR(got[i].a, row.pieces[i].a, 1e-9) << "piece " << i;
        EXPECT_NEAR(got[i].b, row.pieces[i].b, 1e-9) << "piece " << i;
        EXPECT_NEAR(got[i].x, row.pieces[i].x, 1e-9) << "piece " << i;
        EXPECT_NEAR(got[i].y, row.pieces[i].y, 1e-9) << "piece " << i;
        EXPECT_TRUE(std::isfinite(got[i].a + got[i].b + got[i].x + got[i].y));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Divide, LoadDistribution,
    ::testing::Values(
        LoadRow{"PointAtCutMovesToSecondPart", LOAD_FLS, 7, 3, 0, 5, 0, 3, {{1, 0, 0, 5, 0}}},
        LoadRow{"PointBeforeCutStays", LOAD_FLS, 7, 1, 0, 5, 0, 3, {{0, 1, 0, 5, 0}}},
        LoadRow{"PointRelativeIsRescaled", LOAD_FLS, 8, 0.75, 0, 5, 0, 3, {{1, 0.5, 0, 5, 0}}},
        LoadRow{"PointAtMemberEnd", LOAD_FLS, 7, 6, 0, 5, 0, 2, {{1, 4, 0, 5, 0}}},
        LoadRow{"FullLineLoadInterpolatedAtCut",
                LOAD_SGZ,
                7,
                0,
                0,
                10,
                40,
                2,
                {{0, 0, 2, 10, 20}, {1, 0, 4, 20, 40}}},
        LoadRow{
            "LineLoadEndingBeforeCutStaysWhole", LOAD_SGZ, 7, 0, 2, 10, 40, 3, {{0, 0, 2, 10, 40}}},
        // Shorter than 1 cm and just before the cut: on the first part, never beyond its end.
        LoadRow{"ShortLoadBeforeCutStaysInFirstPart",
                LOAD_SGZ,
                7,
                2.995,
                0.004,
                1,
                1,
                3,
                {{0, 2.995, 0.004, 1, 1}}},
        // At the member end without length: no division by its zero length.
        LoadRow{"LineLoadAtMemberEnd", LOAD_SGZ, 7, 6, 0, 3, 7, 2, {{1, 4, 0, 3, 7}}}),
    EditRowName{});

// Over random cuts and trapezoidal loads, given along the member or along x of an inclined member,
// the pieces' resultants and moments about the start node equal the original's.
TEST_F(DivideTest, LineLoadResultantAndMomentAreConservedOverRandomCuts) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(0, 1);
    for (int trial = 0; trial < 40; ++trial) {
        model_init(SYS_SPACE_FRAME);
        const int ref = trial % 2 ? 1 : 7;  // L.x or L
        node(1, 0, 0, 0);
        node(2, 6, 0, 3);  // L = sqrt(45), dx = 6
        member(1, 1, 2);
        const double L = std::sqrt(45.0), rk = ref == 1 ? 6.0 : L;
        const double a = u(rng) * 0.5 * rk, b = u(rng) * 0.5 * rk;
        const double q0 = 10 * u(rng) - 5, q1 = 10 * u(rng) - 5;
        load(LOAD_SGZ, ref, a, b, q0, q1);
        const double s = 0.05 * L + 0.9 * L * u(rng);
        // Along the axis: a trapezoid from A to E.
        const double A = a * L / rk, E = A + b * L / rk;
        const double R0 = (q0 + q1) / 2 * (E - A);
        const double M0 = (E - A) * (E - A) * (q0 / 6 + q1 / 3) + A * R0;
        const DivideOutcome out = divide(1, {{s / L, 0}});
        ASSERT_EQ(out.parts.size(), 2u);
        double R = 0, M = 0;
        for (int p = 0; p < 2; ++p) {
            const int part = out.parts[static_cast<size_t>(p)];
            const ReferenceLengths r = member_reference_lengths(part);
            const double Lp = r[6], rp = std::fabs(r[static_cast<size_t>(ref - 1)]);
            const double off = p == 0 ? 0 : s;
            for (const LastRecord& l : loads_on(part)) {
                const double pa = off + l.a * Lp / rp, len = l.b * Lp / rp;
                const double rr = (l.x + l.y) / 2 * len;
                R += rr;
                M += len * len * (l.x / 6 + l.y / 3) + pa * rr;
            }
        }
        EXPECT_NEAR(R, R0, 1e-5) << "trial " << trial;
        EXPECT_NEAR(M, M0, 1e-4) << "trial " << trial;
    }
}

// A bow of rise f cut at xi leaves bows c1 = xi² f and c2 = (1 - xi)² f on the parts (the
// parabola's rise over each chord) and the chord offsets as skews: +eta f and -eta f with
// eta = 4 xi (1 - xi).
struct BowRow {
    std::string name;
    double xi;
};

void PrintTo(const BowRow& row, std::ostream* os) {
    *os << row.name;
}

class BowSplit : public DivideTest, public ::testing::WithParamInterface<BowRow> {};

TEST_P(BowSplit, PartsKeepTheParabola) {
    const double xi = GetParam().xi, f = 0.02;
    beam();
    load(LOAD_VKA, 8, 0, 1, 0, f, -f);
    const DivideOutcome out = divide(1, {{xi, 0}});
    ASSERT_EQ(out.parts.size(), 2u);
    const double eta = 4 * xi * (1 - xi);
    const double bow[2] = {xi * xi * f, (1 - xi) * (1 - xi) * f};
    const double skew[2] = {eta * f, -eta * f};
    for (int p = 0; p < 2; ++p) {
        const int part = out.parts[static_cast<size_t>(p)];
        const auto bows = loads_on(part, LOAD_VKA);
        const auto skews = loads_on(part, LOAD_VSA);
        ASSERT_EQ(bows.size(), 1u);
        ASSERT_EQ(skews.size(), 1u);
        EXPECT_NEAR(bows[0].y, bow[p], 1e-12);
        EXPECT_NEAR(bows[0].z, -bow[p], 1e-12);
        EXPECT_NEAR(skews[0].y, skew[p], 1e-12);
        EXPECT_NEAR(skews[0].z, -skew[p], 1e-12);
        EXPECT_EQ(skews[0].ref, 8);
    }
}

INSTANTIATE_TEST_SUITE_P(Divide, BowSplit,
                         ::testing::Values(BowRow{"AtMidLength", 0.5}, BowRow{"AtAQuarter", 0.25},
                                           BowRow{"AtTwoThirds", 2.0 / 3}),
                         EditRowName{});

// In a grillage the imperfections act on uz: the z values are split, not zeroed.
TEST_F(DivideTest, GrillageKeepsItsZImperfections) {
    services.sys = default_system_record(SYS_GRILLAGE);
    beam();
    load(LOAD_VKA, 8, 0, 1, 0, 0, 0.04);
    const DivideOutcome out = divide(1, {{0.5, 0}});
    ASSERT_EQ(out.parts.size(), 2u);
    EXPECT_NEAR(loads_on(out.parts[0], LOAD_VKA).at(0).z, 0.01, 1e-12);
    EXPECT_NEAR(loads_on(out.parts[1], LOAD_VKA).at(0).z, 0.01, 1e-12);
    EXPECT_NEAR(loads_on(out.parts[0], LOAD_VSA).at(0).z, 0.04, 1e-12);
}

// Relative skews combine through their reciprocals: L/200 and L/-200 cancel to no skew, where
// r·v/(r + v) would divide by zero; L/200 and L/300 give L/120.
TEST_F(DivideTest, RelativeSkewsCombineThroughReciprocals) {
    beam();
    load(LOAD_VSR, 8, 0, 1, 0, 0, 200, 1);
    load(LOAD_VSR, 8, 0, 1, 0, 0, -200, 1);
    load(LOAD_VSR, 8, 0, 1, 0, 0, 200, 2);
    load(LOAD_VSR, 8, 0, 1, 0, 0, 300, 2);
    const DivideOutcome out = divide(1, {{0.5, 0}});
    for (int part : out.parts) {
        const auto skews = loads_on(part, LOAD_VSR);
        ASSERT_EQ(skews.size(), 1u) << "part " << part;
        EXPECT_EQ(skews[0].lc, 2);
        EXPECT_NEAR(skews[0].z, 120, 1e-9);
    }
}

// A haunch y 1→2 and z 1→3 cut at a third gets two new sections with the parameters at the cut;
// a second cut inside the second new section replaces it. A cut at the boundary of two segments
// keeps their sections.
TEST_F(DivideTest, HaunchedSectionIsSplitWithInterpolatedParameters) {
    beam();
    QuerRecord q;
    q.nr = 1;
    q.npro = SECTION_POSITIONS;
    const double fv[8] = {1, 2, 1, 3, 0.2, 0.2, 0.2, 0.2};
    std::copy(fv, fv + 8, q.fv);
    dbm_put(CHAP_QUER, 1, &q);
    const DivideOutcome out = divide(1, {{1.0 / 3, 0}, {1.0 / 3, 0}});
    ASSERT_EQ(out.parts.size(), 3u);
    // The first split made 2 and 3; 3 was replaced by 3 and 4 when its part was cut in half.
    EXPECT_EQ(sections.released, std::vector<int>{3});
    const int expect_section[3] = {2, 3, 4};
    const double expect_fv[3][4] = {
        {1, 4.0 / 3, 1, 5.0 / 3}, {4.0 / 3, 5.0 / 3, 5.0 / 3, 7.0 / 3}, {5.0 / 3, 2, 7.0 / 3, 3}};
    for (int p = 0; p < 3; ++p) {
        const StabRecord s = stab(out.parts[static_cast<size_t>(p)]);
        EXPECT_EQ(s.seg_quer[0], expect_section[p]) << "part " << p;
        QuerRecord got;
        ASSERT_GT(dbm_get(CHAP_QUER, expect_section[p], &got), 0);
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.fv[j], expect_fv[p][j], 1e-9) << p << j;
        EXPECT_EQ(got.pro[0], -1);
    }
    EXPECT_EQ(dbm_nrec(CHAP_QUER), 4);
}

// Segments 2 m (section 3) and 4 m (section 5): a cut at 1 m leaves the first part one segment and
// a cleared second slot; a cut where float lengths fall short of the point still finds the last
// segment.
TEST_F(DivideTest, SegmentSplitClearsTheSlotBehindAndClampsTheIndex) {
    node(1, 0);
    node(2, 6);
    member(1, 1, 2, {2, 4}, {3, 5});
    DivideOutcome out = divide(1, {{1.0 / 6, 0}});
    ASSERT_EQ(out.parts.size(), 2u);
    StabRecord first = stab(out.parts[0]), second = stab(out.parts[1]);
    EXPECT_EQ(first.nseg, 1);
    EXPECT_EQ(first.seg_quer[1], 0);
    EXPECT_EQ(second.nseg, 2);
    EXPECT_EQ(second.seg_quer[0], 3);
    EXPECT_EQ(second.seg_quer[1], 5);
    EXPECT_NEAR(second.seg_len[0], 1, 1e-6);

    // Stored lengths adding up to 5.95 m on a 6 m member.
    StabRecord s = stab(out.parts[1]);
    const int m = s.nr;
    s.seg_len[0] = 0.95f;
    s.seg_len[1] = 3.95f;
    dbm_put(CHAP_STAB, m, &s);
    out = divide(m, {{4.97 / 5, 0}});
    ASSERT_EQ(out.parts.size(), 2u);
    first = stab(out.parts[0]);
    EXPECT_EQ(first.nseg, 2);
    EXPECT_EQ(first.seg_quer[1], 5);
    EXPECT_EQ(stab(out.parts[1]).seg_quer[0], 5);
    EXPECT_NEAR(stab(out.parts[1]).length, 0.03, 1e-5);
}

// Points closer than 1 cm to the previous point or to an end make no part; the page offers no OK
// for them, and an extension must be 1 cm at least.
struct ShortRow {
    std::string name;
    std::vector<double> cuts;  // fractions from the previous point
    int parts;
};

void PrintTo(const ShortRow& row, std::ostream* os) {
    *os << row.name;
}

class ShortParts : public DivideTest, public ::testing::WithParamInterface<ShortRow> {};

TEST_P(ShortParts, AreNotMade) {
    beam();
    std::vector<DivisionEntry> list;
    for (double c : GetParam().cuts) list.push_back({c, 0});
    const DivideOutcome out = divide(1, list);
    EXPECT_EQ(static_cast<int>(out.parts.size()), GetParam().parts);
    for (int p : out.parts) EXPECT_GE(stab(p).length, MIN_PART_LENGTH - 1e-6) << "part " << p;
}

INSTANTIATE_TEST_SUITE_P(
    Divide, ShortParts,
    ::testing::Values(ShortRow{"AtTheStart", {0.0}, 1},
                      ShortRow{"FiveMillimetresFromStart", {0.005 / 6}, 1},
                      ShortRow{"AtTheEnd", {1.0}, 1},
                      ShortRow{"FiveMillimetresBeforeEnd", {5.995 / 6}, 1},
                      ShortRow{"FiveMillimetresAfterPrevious", {0.5, 0.005 / 6, 0.25}, 3}),
    EditRowName{});

TEST_F(DivideTest, PageRefusesTooShortPartsAndExtensions) {
    beam();
    DividePage page(services);
    page.open();
    ASSERT_TRUE(page.enter_position("0.005").accepted);
    EXPECT_FALSE(page.state().ok_enabled);
    ASSERT_TRUE(page.enter_position("3").accepted);
    EXPECT_TRUE(page.state().ok_enabled);
    page.choose_mode(DIVIDE_EXTEND_END);
    ASSERT_TRUE(page.enter_extension("0.005").accepted);
    EXPECT_FALSE(page.state().ok_enabled);
    EXPECT_EQ(member_extend(1, true, 0.005, services), 0);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 1);
}

// A value that would make a part of zero length leaves OK off but keeps the mode's field open, so
// the value can be corrected on this member and on every other one.
struct ZeroRow {
    std::string name;
    int mode;
    std::string zero;  // typed first
    std::string good;  // typed next
};

void PrintTo(const ZeroRow& row, std::ostream* os) {
    *os << row.name;
}

class ZeroValues : public DivideTest, public ::testing::WithParamInterface<ZeroRow> {};

TEST_P(ZeroValues, KeepTheFieldOpen) {
    const ZeroRow& row = GetParam();
    beam();
    node(3, 0, 2);
    member(2, 1, 3);
    DividePage page(services);
    page.open();
    page.choose_mode(row.mode);
    auto field = [&](const DividePageState& st) {
        return row.mode == DIVIDE_AT ? st.position.enabled : st.extension.enabled;
    };
    auto enter = [&](const std::string& text) {
        return row.mode == DIVIDE_AT ? page.enter_position(text) : page.enter_extension(text);
    };
    ASSERT_TRUE(enter(row.zero).accepted);
    EXPECT_FALSE(page.state().ok_enabled);
    EXPECT_TRUE(field(page.state()));
    page.select_member(2);
    EXPECT_TRUE(field(page.state()));
    page.select_member(1);
    ASSERT_TRUE(enter(row.good).accepted);
    EXPECT_TRUE(page.state().ok_enabled);
    EXPECT_TRUE(field(page.state()));
}

INSTANTIATE_TEST_SUITE_P(
    Divide, ZeroValues,
    ::testing::Values(ZeroRow{"PositionZero", DIVIDE_AT, "0", "2"},
                      ZeroRow{"PositionFullLength", DIVIDE_AT, "6", "2"},
                      ZeroRow{"ExtensionZeroAtStart", DIVIDE_EXTEND_START, "0", "1.5"},
                      ZeroRow{"ExtensionZeroAtEnd", DIVIDE_EXTEND_END, "0", "1.5"}),
    EditRowName{});

// Extending a member of two segments at its end: one segment with the last section, on the axis.
TEST_F(DivideTest, ExtensionAtTheEndTakesTheLastSection) {
    node(1, 0);
    node(2, 3, 4);
    member(1, 1, 2, {2, 3}, {3, 5});
    DividePage page(services);
    page.open();
    page.choose_mode(DIVIDE_EXTEND_END);
    ASSERT_TRUE(page.enter_extension("2.5").accepted);
    ASSERT_EQ(page.preview().points.size(), 1u);
    EXPECT_NEAR(page.preview().points[0][0], 4.5, 1e-12);
    EXPECT_NEAR(page.preview().points[0][1], 6, 1e-12);
    page.ok();
    ASSERT_EQ(page.last_outcome().parts.size(), 2u);
    const StabRecord e = stab(page.last_outcome().parts[1]);
    EXPECT_EQ(e.node_a, 2);
    EXPECT_EQ(e.nseg, 1);
    EXPECT_EQ(e.seg_quer[0], 5);
    EXPECT_NEAR(e.length, 2.5, 1e-6);
    EXPECT_NEAR(knot(e.node_b).x, 4.5, 1e-6);
    EXPECT_EQ(knot(e.node_b).support, 0);
}

// Nodes on the member: 5 mm apart they ask the 1-cm question. Yes divides nothing; No divides but
// makes no part under 1 cm. Off-axis nodes are not found.
TEST_F(DivideTest, NodesOnTheMemberAskAboutCloseNodes) {
    beam();
    node(3, 2);
    node(4, 2.005);
    node(5, 4, 0.5);  // off the axis
    DividePage page(services);
    page.open();
    page.choose_mode(DIVIDE_AT_NODES);
    EXPECT_EQ(page.state().nodes_found, 2);
    EXPECT_EQ(page.preview().points.size(), 2u);
    services.answer = true;
    page.ok();
    EXPECT_EQ(services.questions.size(), 1u);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 1);
    services.answer = false;
    page.ok();
    EXPECT_EQ(services.questions.size(), 2u);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 2);
    EXPECT_EQ(stab(1).node_b, 3);
}

// With 999 sections a split could find no numbers: the division stops with the message.
TEST_F(DivideTest, FullModelStopsWithAMessage) {
    beam();
    for (int nr = 1; nr <= 999; ++nr) {
        QuerRecord q;
        q.nr = nr;
        dbm_put(CHAP_QUER, nr, &q);
    }
    const DivideOutcome out = divide(1, {{0.5, 0}});
    EXPECT_TRUE(out.model_full);
    EXPECT_EQ(out.divisions, 0);
    EXPECT_EQ(services.messages, std::vector<std::string>{"Teilung nicht möglich!"});
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 1);
}

}  // namespace
}  // namespace rumo
