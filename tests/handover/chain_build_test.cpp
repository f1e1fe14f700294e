// The member chain on small structures: run order from any record order, the capacity of 100,
// bends against the limit of each mode (angles wrapped), rings, branches, members without length,
// and the section checks of the member design.
#include "handover/chain_build.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/host/plain_file.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

constexpr double kChainDeg = std::numbers::pi / 180;

// Names the rows of a table test after their `name`.
struct ChainRowName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        return p.param.name;
    }
};

class ChainFixture {
  public:
    ChainFixture() { model_init(SYS_SPACE_FRAME); }

    int node(double x, double y, double z) {
        KnotRecord k;
        k.nr = ++nodes_;
        k.x = x;
        k.y = y;
        k.z = z;
        dbm_put(CHAP_KNOT, k.nr, &k);
        return k.nr;
    }
    // Member `nr` from node a to node b with the angles the program keeps in the record.
    void member(int nr, int a, int b, int quer = 0, double roll_deg = 0) {
        KnotRecord ka, kb;
        dbm_get(CHAP_KNOT, a, &ka);
        dbm_get(CHAP_KNOT, b, &kb);
        const double dx = kb.x - ka.x, dy = kb.y - ka.y, dz = kb.z - ka.z;
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.nseg = 1;
        s.seg_quer[0] = quer;
        s.length = len;
        s.phi_x = roll_deg * kChainDeg;
        s.phi_y = len > 0 ? -std::asin(dz / len) : 0;
        s.phi_z = std::hypot(dx, dy) > 1e-9 ? std::atan2(dy, dx) : 0;
        dbm_put(CHAP_STAB, nr, &s);
    }
    // A run along x of `count` 1 m members, stored with record numbers 1..count.
    void straight_run(int count) {
        int a = node(0, 0, 0);
        for (int i = 1; i <= count; ++i) {
            const int b = node(i, 0, 0);
            member(i, a, b);
            a = b;
        }
    }

  private:
    int nodes_ = 0;
};

struct ChainOutcome {
    int n = 0;
    std::vector<int> members;
    std::string message;
};

ChainOutcome build_chain(int group, int mode) {
    MemberChain chain{};
    ChainOutcome out;
    out.n = chain_build(group, mode, chain, out.message);
    out.members.assign(chain.begin(), chain.begin() + std::max(out.n, 0));
    return out;
}

// Two 2 m members meeting at the origin's neighbour, the second turned in plan by `bend_deg`
// (or rolled about its axis by that angle).
void two_members_bent(ChainFixture& f, double bend_deg, bool roll) {
    const int a = f.node(0, 0, 0);
    const int b = f.node(2, 0, 0);
    const double t = roll ? 0 : bend_deg * kChainDeg;
    const int c = f.node(2 + 2 * std::cos(t), 2 * std::sin(t), 0);
    f.member(1, a, b);
    f.member(2, b, c, 0, roll ? bend_deg : 0);
}

struct BendRow {
    const char* name;
    int mode;
    double bend_deg;
    bool roll;
    int expected_n;
    const char* message;
};

void PrintTo(const BendRow& row, std::ostream* os) {
    *os << row.name;
}

class ChainBend : public ::testing::TestWithParam<BendRow> {
  protected:
    void SetUp() override {
        std::ofstream(dir_ / "KV-QUIL_S3 Vorbelegung.kvx") << "x";
        host_set_suite_value("vorlagendir", dir_.path().string());
        // Thin-walled steel on every member for the member design.
        MateRecord m;
        m.nr = 1;
        m.kind = MAT_STEEL;
        dbm_put(CHAP_MATE, 1, &m);
        QuerRecord q;
        q.nr = 1;
        q.IQT = IQT_THIN_WALLED;
        q.material = 1;
        dbm_put(CHAP_QUER, 1, &q);
    }
    void TearDown() override { host_set_suite_value("vorlagendir", ""); }

    ChainFixture fixture;
    test::TempDir dir_;
};

TEST_P(ChainBend, PassesUpToTheModesLimit) {
    const BendRow& row = GetParam();
    two_members_bent(fixture, row.bend_deg, row.roll);
    StabRecord s;
    for (int nr = 1; nr <= 2; ++nr) {
        dbm_get(CHAP_STAB, nr, &s);
        s.seg_quer[0] = 1;
        dbm_put(CHAP_STAB, nr, &s);
    }
    const ChainOutcome out = build_chain(-1, row.mode);
    EXPECT_EQ(out.n, row.expected_n);
    EXPECT_EQ(out.message, row.message);
}

const std::string kHint = " möglicher Nachweis: elastisch mit S3 oder plastisch mit S4";

INSTANTIATE_TEST_SUITE_P(
    Bends, ChainBend,
    ::testing::Values(BendRow{"loads_59_degrees", 0, 59, false, 2, ""},
                      BendRow{"loads_61_degrees", 0, 61, false, 0,
                              " Kein Stabzug, abweichende Richtung bei Stab 1-2 >60.0°"},
                      BendRow{"loads_roll_61_degrees", 0, 61, true, 0,
                              " Kein Stabzug, abweichende Richtung bei Stab 1-2 >60.0°"},
                      BendRow{"design_0_4_degrees", 1, 0.4, false, 2, kHint.c_str()},
                      BendRow{"design_0_6_degrees", 1, 0.6, false, 0,
                              " Kein Stabzug, abweichende Richtung bei Stab 1-2 >0.5°"}),
    ChainRowName{});

TEST(ChainBuild, PlanAnglesAcrossMinusPiDifferByTheShortWay) {
    // Directions at -179 and +179 degrees: a turn of 2 degrees, not 358.
    ChainFixture f;
    const int a = f.node(0, 0, 0);
    const double t1 = -179 * kChainDeg, t2 = 179 * kChainDeg;
    const int b = f.node(std::cos(t1), std::sin(t1), 0);
    const int c = f.node(std::cos(t1) + std::cos(t2), std::sin(t1) + std::sin(t2), 0);
    f.member(1, a, b);
    f.member(2, b, c);
    StabRecord s;
    dbm_get(CHAP_STAB, 1, &s);
    ASSERT_NEAR(s.phi_z, t1, 1e-9);
    dbm_get(CHAP_STAB, 2, &s);
    ASSERT_NEAR(s.phi_z, t2, 1e-9);
    const ChainOutcome out = build_chain(-1, CHAIN_LOADS);
    EXPECT_EQ(out.n, 2) << out.message;
}

TEST(ChainBuild, HoldsExactlyOneHundredMembers) {
    {
        ChainFixture f;
        f.straight_run(100);
        const ChainOutcome out = build_chain(-1, CHAIN_LOADS);
        EXPECT_EQ(out.n, 100);
        EXPECT_EQ(out.message, "");
    }
    ChainFixture f;
    f.straight_run(101);
    const ChainOutcome out = build_chain(-1, CHAIN_LOADS);
    EXPECT_EQ(out.n, 0);
    EXPECT_EQ(out.message, " Kein Stabzug, mehr als 100 Stäbe in Gruppe 0");
}

struct OrderRow {
    const char* name;
    // Members as (record number, start node, end node) over nodes 1..5 on a line along x, plus
    // node 6 off the line.
    std::vector<std::array<int, 3>> members;
    int group;  // -1 whole system; otherwise members 1..3 are in group 0
    std::vector<int> order;
    const char* message;
};

void PrintTo(const OrderRow& row, std::ostream* os) {
    *os << row.name;
}

class ChainOrder : public ::testing::TestWithParam<OrderRow> {};

TEST_P(ChainOrder, WalksBackwardsToTheStart) {
    const OrderRow& row = GetParam();
    ChainFixture f;
    for (int i = 0; i < 5; ++i) f.node(i, 0, 0);
    f.node(1, 1, 0);  // node 6: a right angle at node 2
    for (const auto& m : row.members) f.member(m[0], m[1], m[2]);
    if (row.group >= 0) {
        StabRecord s;
        for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr) {
            if (dbm_get(CHAP_STAB, nr, &s) < 1) continue;
            s.grp.set_member(0, nr <= 3);
            dbm_put(CHAP_STAB, nr, &s);
        }
    }
    const ChainOutcome out = build_chain(row.group, CHAIN_LOADS);
    EXPECT_EQ(out.members, row.order);
    EXPECT_EQ(out.message, row.message);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ChainOrder,
    ::testing::Values(
        OrderRow{
            "shuffled_records", {{1, 3, 4}, {2, 1, 2}, {3, 4, 5}, {4, 2, 3}}, -1, {2, 4, 1, 3}, ""},
        OrderRow{"group_only", {{1, 3, 4}, {2, 1, 2}, {3, 2, 3}, {4, 4, 5}}, 0, {2, 3, 1}, ""},
        OrderRow{"reversed_member",
                 {{1, 1, 2}, {2, 3, 2}, {3, 3, 4}},
                 -1,
                 {},
                 " Kein Stabzug, nicht fortlaufend am Stab 2"},
        OrderRow{"right_angle_is_no_predecessor",
                 {{1, 2, 3}, {2, 6, 2}},
                 -1,
                 {},
                 " Kein Stabzug, nicht fortlaufend am Stab 2"},
        OrderRow{"empty_group", {{4, 1, 2}}, 0, {}, " Kein Stabzug, keine Stäbe in Gruppe 1"}),
    ChainRowName{});

TEST(ChainBuild, OfTwoPredecessorsTakesTheLowerPosition) {
    // Members 2 and 3 both end at node 2 straight behind member 1.
    ChainFixture f;
    const int n1 = f.node(0, 0, 0), n2 = f.node(1, 0, 0), n3 = f.node(2, 0, 0);
    const int n0 = f.node(-1, 0, 0);
    f.member(1, n2, n3);
    f.member(2, n0, n2);
    f.member(3, n1, n2);
    const ChainOutcome out = build_chain(-1, CHAIN_LOADS);
    EXPECT_EQ(out.n, 0);
    // Member 2 became the predecessor; member 3 is left over and breaks the run.
    EXPECT_EQ(out.message, " Kein Stabzug, nicht fortlaufend am Stab 3");
}

TEST(ChainBuild, ClosedRingStartsWithItsLowestRecord) {
    // A square ring turning by 90 degrees would split, so an octagon (45 degrees per corner).
    ChainFixture f;
    std::vector<int> n;
    for (int i = 0; i < 8; ++i)
        n.push_back(
            f.node(std::cos(i * std::numbers::pi / 4), std::sin(i * std::numbers::pi / 4), 0));
    const int records[8] = {5, 2, 7, 1, 8, 3, 6, 4};  // record of the side from corner i
    for (int i = 0; i < 8; ++i)
        f.member(records[i], n[static_cast<size_t>(i)], n[static_cast<size_t>((i + 1) % 8)]);
    const ChainOutcome out = build_chain(-1, CHAIN_LOADS);
    EXPECT_EQ(out.members, (std::vector<int>{1, 8, 3, 6, 4, 5, 2, 7})) << out.message;
}

TEST(ChainBuild, RingBehindTheStartEndsInAFailure) {
    // Member 1 leaves an octagon ring: the run would pass node 1 twice, and walking backwards
    // from member 1 would circle the ring for ever.
    ChainFixture f;
    std::vector<int> n;
    for (int i = 0; i < 8; ++i)
        n.push_back(
            f.node(std::cos(i * std::numbers::pi / 4), std::sin(i * std::numbers::pi / 4), 0));
    const int tail = f.node(1, 1, 0);
    f.member(1, n[0], tail);
    for (int i = 0; i < 8; ++i)
        f.member(i + 2, n[static_cast<size_t>(i)], n[static_cast<size_t>((i + 1) % 8)]);
    const ChainOutcome out = build_chain(-1, CHAIN_LOADS);
    EXPECT_EQ(out.n, 0);
    EXPECT_NE(out.message.find(" Kein Stabzug, nicht fortlaufend am Stab"), std::string::npos)
        << out.message;
}

TEST(ChainBuild, MemberWithoutLengthIsNeverAPredecessor) {
    // Member 2 joins two nodes at one point and ends where member 1 starts.
    ChainFixture f;
    const int a = f.node(0, 0, 0), a2 = f.node(0, 0, 0), b = f.node(1, 0, 0);
    f.member(1, a, b);
    f.member(2, a2, a);
    const ChainOutcome out = build_chain(-1, CHAIN_LOADS);
    EXPECT_EQ(out.n, 0);
    EXPECT_EQ(out.message, " Kein Stabzug, nicht fortlaufend am Stab 2");
}

struct DesignRow {
    const char* name;
    bool template_present;
    int iqt;
    int material_kind;
    const char* message_end;  // the message ends so
};

void PrintTo(const DesignRow& row, std::ostream* os) {
    *os << row.name;
}

class ChainDesign : public ::testing::TestWithParam<DesignRow> {};

TEST_P(ChainDesign, ChecksTemplateSectionsAndMaterial) {
    const DesignRow& row = GetParam();
    test::TempDir dir;
    if (row.template_present) std::ofstream(dir / "KV-QUIL_S3 Vorbelegung.kvx") << "x";
    host_set_suite_value("vorlagendir", dir.path().string());
    ChainFixture f;
    f.straight_run(2);
    MateRecord m;
    m.nr = 1;
    m.kind = row.material_kind;
    dbm_put(CHAP_MATE, 1, &m);
    QuerRecord q;
    q.nr = 1;
    q.IQT = row.iqt;
    q.material = 1;
    dbm_put(CHAP_QUER, 1, &q);
    StabRecord s;
    for (int nr = 1; nr <= 2; ++nr) {
        dbm_get(CHAP_STAB, nr, &s);
        s.nseg = 2;
        s.seg_quer[0] = 1;
        s.seg_quer[1] = nr == 2 ? 1 : 0;
        dbm_put(CHAP_STAB, nr, &s);
    }
    const ChainOutcome out = build_chain(-1, CHAIN_DESIGN);
    host_set_suite_value("vorlagendir", "");
    const std::string end = row.message_end;
    ASSERT_GE(out.message.size(), end.size());
    EXPECT_EQ(out.message.substr(out.message.size() - end.size()), end);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, ChainDesign,
    ::testing::Values(DesignRow{"template_missing", false, IQT_THIN_WALLED, MAT_STEEL,
                                "KV-QUIL_S3 Vorbelegung.kvx fehlt!"},
                      DesignRow{"second_segment_without_section", true, IQT_THIN_WALLED,
                                MAT_ALUMINIUM,
                                " Kein Stabzug, kein dünnwandiger Querschnitt, Stab  1/2"},
                      DesignRow{"solid_section", true, IQT_SOLID, MAT_STEEL,
                                " Kein Stabzug, kein dünnwandiger Querschnitt, Stab  1/1"},
                      DesignRow{"timber", true, IQT_THIN_WALLED, MAT_TIMBER,
                                " Kein Stabzug, unzulässiges Material, Stab  1/1"}),
    ChainRowName{});

// A folder, a pipe or a link to an endless device in place of the member-design template: no
// chain, and the message names the template and what stands there instead.
class ChainOddTemplate : public ::testing::TestWithParam<test::OddFile> {};

TEST_P(ChainOddTemplate, IsNamedWithWhatStandsThere) {
    test::TempDir dir;
    const std::filesystem::path file = dir / "KV-QUIL_S3 Vorbelegung.kvx";
    test::make_odd_file(file, GetParam());
    host_set_suite_value("vorlagendir", dir.path().string());
    ChainFixture f;
    f.straight_run(2);
    const ChainOutcome out = build_chain(-1, CHAIN_DESIGN);
    host_set_suite_value("vorlagendir", "");
    EXPECT_EQ(out.n, 0);
    EXPECT_EQ(out.message, file.string() + ": " + kNotPlainFile);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChainOddTemplate, ::testing::ValuesIn(test::kOddFiles),
                         [](const auto& kind) { return test::odd_file_name(kind.param); });

}  // namespace
}  // namespace rumo
