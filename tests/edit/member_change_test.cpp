// Member renumbering and reversal: loads re-expressed row by row against hand numbers, the sign
// rule of reversed local axes over random orientations, a double reversal that restores every
// byte, and the page's guards against a stale model.
#include "edit/member_change.h"

#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/edit/edit_fakes.h"

#include "edit/copy_transform.h"
#include "edit/member_change_page.h"
#include "engine/matrix.h"
#include "store/load_types.h"

namespace rumo {
namespace {

constexpr int kRefL = 7;  // reference kind "L " + 1

// ---------------------------------------------------------------------------------------------
// One load at a time on a 6 m member whose reversal turns y and keeps z: signs (-1, -1, +1).

struct LoadRow {
    std::string name;
    int type;
    // For line loads a is where the load starts and b the length it covers, with x and y the
    // values at its two ends. For point loads a is the position, b plays no part and x, y, z are
    // components.
    double a, b, x, y, z;
    double want_a, want_b, want_x, want_y, want_z;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const LoadRow& r, std::ostream* os) {
    *os << r.name;
}

class ReverseLoad : public ::testing::TestWithParam<LoadRow> {};

TEST_P(ReverseLoad, PositionsAndValues) {
    const LoadRow& r = GetParam();
    LastRecord l;
    l.target_kind = LOAD_ON_MEMBER;
    l.type = r.type;
    l.ref = kRefL;
    l.a = r.a;
    l.b = r.b;
    l.x = r.x;
    l.y = r.y;
    l.z = r.z;
    // The record is changed in place and nothing is read from the store, so these rows need
    // neither a model nor a fixture.
    reverse_member_load(l, 6.0, {-1, -1, 1});
    // EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so a zero that merely had its sign turned
    // still matches a wanted 0.
    EXPECT_DOUBLE_EQ(l.a, r.want_a);
    EXPECT_DOUBLE_EQ(l.b, r.want_b);
    EXPECT_DOUBLE_EQ(l.x, r.want_x);
    EXPECT_DOUBLE_EQ(l.y, r.want_y);
    EXPECT_DOUBLE_EQ(l.z, r.want_z);
}

// A point at a moves to 6 - a: 1.5 becomes 4.5. A line load moves to 6 - a - b, so 1 and 2 give 3,
// and its end values trade places. A line with b = 0 runs to the member end: from 2 m it covers 4
// m. Local values also take the sign of their axis, so 10 and 40 along y become -40 and -10. The
// displacement jump takes the opposite signs, because the two sides of the jump are exchanged as
// well.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReverseLoad,
    ::testing::Values(
        LoadRow{"GlobalPointForceAt1p5", LOAD_FGS, 1.5, 0, 1, 2, 3, 4.5, 0, 1, 2, 3},
        LoadRow{"LocalPointForceTurnsWithAxes", LOAD_FLS, 2, 0, 1, 2, 3, 4, 0, -1, -2, 3},
        LoadRow{"LocalDisplacementJumpFlipsSides", LOAD_TLS, 2, 0, 1, 2, 3, 4, 0, 1, 2, -3},
        LoadRow{"GlobalLineWithinMember", LOAD_SGZ, 1, 2, 10, 40, 0, 3, 2, 40, 10, 0},
        // Past the end: the 2 m on the member stay; 10 -> 40 over 3 m is 30 at the member end.
        LoadRow{"GlobalLinePastTheEnd", LOAD_SGZ, 4, 3, 10, 40, 0, 0, 2, 30, 10, 0},
        LoadRow{"LineUpToTheEnd", LOAD_SPX, 2, 0, 5, 7, 0, 0, 4, 7, 5, 0},
        LoadRow{"LocalLineAlongY", LOAD_SLY, 1, 2, 10, 40, 0, 3, 2, -40, -10, 0},
        LoadRow{"LocalLineAlongZ", LOAD_SLZ, 1, 2, 10, 40, 0, 3, 2, 40, 10, 0},
        LoadRow{"LineMomentAboutX", LOAD_MLX, 0, 6, 1, 3, 0, 0, 6, -3, -1, 0},
        LoadRow{"BowImperfectionPastTheEndKeepsValues", LOAD_VKA, 4, 3, 1, 2, 3, 0, 2, 1, -2, 3},
        LoadRow{"SwayImperfectionCrossesSigns", LOAD_VSA, 0, 6, 1, 2, 3, 0, 6, 1, 2, -3},
        LoadRow{"TemperatureGradientY", LOAD_TMY, 0, 6, 5, 9, 0, 0, 6, -9, -5, 0}),
    EditRowName{});

// ---------------------------------------------------------------------------------------------

class MemberChangeFixture : public ::testing::Test {
  protected:
    void SetUp() override { use_system(SYS_SPACE_FRAME); }
    // The store is global, so records left here would show up in the next test.
    void TearDown() override { dbm_free_chapters(); }

    void use_system(int type) {
        model_init(type);
        // The services must describe the same system type as the model, because member() takes the
        // type for its geometry from svc.sys.
        svc.sys = default_system_record(type);
        svc.sys.current_group = -1;
        // The page's selection outlives the page object; without this reset a member selected in
        // one test would still be selected in the next.
        member_change_page_reset();
    }
    static void node(int nr, double x, double y, double z) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    // A member with two segments (2 m of section 3, then section 5), hinges 4 and 6 and a roll,
    // its geometry as the editors keep it.
    void member(int nr, int a, int b, double roll = 0.5) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.hinge_a = 4;
        s.hinge_b = 6;
        s.nseg = 2;
        s.seg_quer[0] = 3;
        s.seg_quer[1] = 5;
        // The lengths add up to the 6 m span most tests use. The random orientation test stores
        // the same 2 m and 4 m on members of other lengths.
        s.seg_len[0] = 2;
        s.seg_len[1] = 4;
        s.phi_x = roll;
        KnotRecord ka, kb;
        // Both nodes must already be stored, since the geometry is computed from their coordinates
        // and the results of these reads are not checked.
        dbm_get(CHAP_KNOT, a, &ka);
        dbm_get(CHAP_KNOT, b, &kb);
        // This has to run before the put: the orientation test reads the angles back from the
        // stored record as its state before the reversal.
        member_geometry_update(s, &ka, &kb, svc.sys.sys_type);
        dbm_put(CHAP_STAB, nr, &s);
    }
    static int load(int kind, int target, int type, double a, double b, double x, double y,
                    double z = 0, int ref = kRefL) {
        LastRecord l;
        l.target_kind = kind;
        l.target = target;
        l.lc = 1;
        l.type = type;
        l.ref = ref;
        l.a = a;
        l.b = b;
        l.x = x;
        l.y = y;
        l.z = z;
        // Number 0 asks the store for a new record; the number it returns is what the tests later
        // pass to get().
        return dbm_put(CHAP_LAST, 0, &l);
    }
    template <class R>
    static R get(int ic, int nr) {
        R r;
        // ASSERT cannot be used in a function that returns a value, so a missing record is
        // reported as a failure and a default record goes back to the caller.
        EXPECT_GT(dbm_get(ic, nr, &r), 0) << "chapter " << ic << " record " << nr;
        return r;
    }
    template <class R>
    static std::vector<R> all(int ic) {
        std::vector<R> out;
        // Record numbers start at 1 and may have gaps. Gaps are skipped, so an index in the result
        // is not a record number.
        for (int i = 1; i <= dbm_mrec(ic); ++i) {
            R r;
            if (dbm_get(ic, i, &r) > 0) out.push_back(r);
        }
        return out;
    }
    template <class R>
    static bool same_bytes(const std::vector<R>& a, const std::vector<R>& b) {
        // Stricter than comparing fields: padding counts, and -0.0 differs from 0.0, so a value
        // turned twice must get its exact bits back. The empty case is split off because data()
        // may then be null, which memcmp does not allow.
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(R)) == 0);
    }

    FakeEditServices svc;
};

TEST_F(MemberChangeFixture, ReversalSwapsEndsAndMovesLoadsAndTwiceRestoresEveryByte) {
    node(1, 0, 0, 0);
    node(2, 6, 0, 0);
    member(3, 1, 2);
    const int point = load(LOAD_ON_MEMBER, 3, LOAD_FGS, 1.5, 0, 0, 0, -5);
    const int line = load(LOAD_ON_MEMBER, 3, LOAD_SGZ, 1, 2, 10, 40);
    // Reference 8 measures in fractions of the member, so the new start is 1 - 0.25 - 0.5 = 0.25,
    // the same as before. Only the values show the reversal: 2 and 4 along y become -4 and -2.
    const int relative = load(LOAD_ON_MEMBER, 3, LOAD_SLY, 0.25, 0.5, 2, 4, 0, 8);
    // This load sits on node 3, which shares its number with the member. It must stay as it is,
    // which shows that loads are matched by target kind as well as by number.
    const int other = load(LOAD_ON_NODE, 3, LOAD_FGK, 0, 0, 1, 1, 1);
    const auto members0 = all<StabRecord>(CHAP_STAB);
    const auto loads0 = all<LastRecord>(CHAP_LAST);

    AxisSigns signs;
    ASSERT_TRUE(tbx_member_reverse(3, svc, &signs));
    const auto s = get<StabRecord>(CHAP_STAB, 3);
    EXPECT_EQ(s.node_a, 2);
    EXPECT_EQ(s.node_b, 1);
    EXPECT_EQ(s.hinge_a, 6);
    EXPECT_EQ(s.hinge_b, 4);
    EXPECT_EQ(s.seg_quer[0], 5);
    EXPECT_EQ(s.seg_quer[1], 3);
    // Segment lengths are stored as float, hence the single-precision comparison.
    EXPECT_FLOAT_EQ(s.seg_len[0], 4);
    EXPECT_FLOAT_EQ(s.seg_len[1], 2);
    EXPECT_DOUBLE_EQ(s.phi_x, -0.5);
    EXPECT_EQ(signs.x, -1);
    EXPECT_EQ(signs.y, -1);
    EXPECT_EQ(signs.z, 1);
    EXPECT_DOUBLE_EQ(get<LastRecord>(CHAP_LAST, point).a, 4.5);
    const auto l = get<LastRecord>(CHAP_LAST, line);
    EXPECT_DOUBLE_EQ(l.a, 3);
    EXPECT_DOUBLE_EQ(l.x, 40);
    EXPECT_DOUBLE_EQ(l.y, 10);
    const auto r = get<LastRecord>(CHAP_LAST, relative);  // relative positions: f = 1
    EXPECT_DOUBLE_EQ(r.a, 0.25);
    EXPECT_DOUBLE_EQ(r.x, -4);
    EXPECT_EQ(get<LastRecord>(CHAP_LAST, other).x, 1);
    EXPECT_TRUE(svc.view_sink.saw("build member 3"));

    ASSERT_TRUE(tbx_member_reverse(3, svc));
    EXPECT_TRUE(same_bytes(all<StabRecord>(CHAP_STAB), members0));
    EXPECT_TRUE(same_bytes(all<LastRecord>(CHAP_LAST), loads0));
    // Neither call pushes an undo step of its own.
    EXPECT_EQ(svc.undo_pushes, 0);
}

// The reversed frame has x' = -x and exactly one of y, z turned: sign_y * sign_z = -1, for any
// orientation and roll, in space and plane frames, and for vertical members.
struct OrientationRow {
    std::string name;
    int sys_type;
    bool vertical;
};
void PrintTo(const OrientationRow& r, std::ostream* os) {
    *os << r.name;
}

class SignTheorem : public MemberChangeFixture,
                    public ::testing::WithParamInterface<OrientationRow> {};

TEST_P(SignTheorem, LocalXTurnsAndExactlyOneCrossAxisTurns) {
    const OrientationRow& row = GetParam();
    use_system(row.sys_type);
    // The fixed seed repeats the same orientations on each run with a given standard library, so
    // the index in a failure message can be traced again.
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> coord(-10, 10), roll(-3.1, 3.1);
    for (int i = 0; i < 200; ++i) {
        // Each pass starts from an empty model, so member 1 and its nodes are new and no load is
        // carried over.
        dbm_free_chapters();
        model_init(row.sys_type);
        const double x = coord(rng), y = row.sys_type == SYS_PLANE_FRAME ? 0 : coord(rng);
        const double z = coord(rng);
        node(1, x, y, z);
        // The end node lies 1 to 11 m above the start at the same x and y, so the member is
        // exactly vertical and cannot have zero length.
        if (row.vertical)
            node(2, x, y, z + 1 + std::fabs(coord(rng)));
        else
            node(2, coord(rng), row.sys_type == SYS_PLANE_FRAME ? 0 : coord(rng), coord(rng));
        member(1, 1, 2, roll(rng));
        const auto before = get<StabRecord>(CHAP_STAB, 1);
        AxisSigns s;
        ASSERT_TRUE(tbx_member_reverse(1, svc, &s));
        const auto after = get<StabRecord>(CHAP_STAB, 1);
        double r0[9], r1[9];
        mat_rotation(before.phi_x, before.phi_y, before.phi_z, r0);
        mat_rotation(after.phi_x, after.phi_y, after.phi_z, r1);
        // The first three entries of the matrix are the local x axis, which must point exactly the
        // other way after the reversal.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(r1[k], -r0[k], 1e-9) << "orientation " << i;
        EXPECT_EQ(s.x, -1) << "orientation " << i;
        // Both frames are right-handed, so the three signs must multiply to +1; with x at -1 that
        // leaves -1 for y times z.
        EXPECT_EQ(s.y * s.z, -1) << "orientation " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, SignTheorem,
                         ::testing::Values(OrientationRow{"SpaceFrame", SYS_SPACE_FRAME, false},
                                           OrientationRow{"SpaceVertical", SYS_SPACE_FRAME, true},
                                           OrientationRow{"PlaneFrame", SYS_PLANE_FRAME, false},
                                           OrientationRow{"PlaneVertical", SYS_PLANE_FRAME, true}),
                         EditRowName{});

// ---------------------------------------------------------------------------------------------
// The page.

TEST_F(MemberChangeFixture, RenumberingMovesEveryLoadOfTheMemberEvenOnesAddedAfterOpening) {
    node(1, 0, 0, 0);
    node(2, 6, 0, 0);
    member(7, 1, 2);
    member(8, 2, 1);
    const int first = load(LOAD_ON_MEMBER, 7, LOAD_SGZ, 0, 0, 1, 1);
    const int on_8 = load(LOAD_ON_MEMBER, 8, LOAD_SGZ, 0, 0, 1, 1);
    // A load on node 7, not member 7: renumbering the member must leave its target alone.
    const int node_7 = load(LOAD_ON_NODE, 7, LOAD_FGK, 0, 0, 1, 1, 1);
    MemberChangePage page(svc);
    ASSERT_TRUE(page.select(7));
    const int later = load(LOAD_ON_MEMBER, 7, LOAD_FGS, 1, 0, 1, 1);  // above the opening count

    const Entry e = page.commit_number("12");
    EXPECT_TRUE(e.accepted);
    EXPECT_TRUE(e.changed);
    EXPECT_EQ(get<LastRecord>(CHAP_LAST, first).target, 12);
    EXPECT_EQ(get<LastRecord>(CHAP_LAST, later).target, 12);
    EXPECT_EQ(get<LastRecord>(CHAP_LAST, on_8).target, 8);
    EXPECT_EQ(get<LastRecord>(CHAP_LAST, node_7).target, 7);
    // With a null buffer the read only asks whether the record exists; a result below 1 means it
    // does not.
    EXPECT_LT(dbm_get(CHAP_STAB, 7, nullptr), 1);
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 12).nr, 12);
    EXPECT_EQ(page.selected(), 12);
    EXPECT_EQ(page.number_field().text, "12");
    ASSERT_EQ(page.list().size(), 2u);
    // List texts are right-aligned to six characters. Member 7 stood before 8, but as 12 it comes
    // after it, so the selected index becomes 1.
    EXPECT_EQ(page.list()[1].text, "    12");
    EXPECT_EQ(page.selected_index(), 1);
    EXPECT_TRUE(svc.view_sink.saw("remove member 7"));
    EXPECT_TRUE(svc.view_sink.saw("build member 12"));
}

TEST_F(MemberChangeFixture, RenumberingOntoAnExistingNumberChangesNothing) {
    node(1, 0, 0, 0);
    node(2, 6, 0, 0);
    member(7, 1, 2);
    // Member 12 runs the other way from member 7, so overwriting one with the other would change
    // the bytes compared below.
    member(12, 2, 1);
    load(LOAD_ON_MEMBER, 7, LOAD_SGZ, 0, 0, 1, 1);
    const auto members0 = all<StabRecord>(CHAP_STAB);
    const auto loads0 = all<LastRecord>(CHAP_LAST);
    MemberChangePage page(svc);
    ASSERT_TRUE(page.select(7));
    const Entry e = page.commit_number("12");
    EXPECT_FALSE(e.changed);
    // The field goes back to the number the member still has.
    EXPECT_EQ(e.shown, "7");
    ASSERT_EQ(svc.messages.size(), 1u);
    EXPECT_EQ(svc.messages[0], "Die neue Stabnummer ist schon vergeben");
    EXPECT_TRUE(same_bytes(all<StabRecord>(CHAP_STAB), members0));
    EXPECT_TRUE(same_bytes(all<LastRecord>(CHAP_LAST), loads0));
    EXPECT_FALSE(page.commit_number("100001").accepted);
}

// An undo can take the selected member away under the open page: the reversal then writes
// nothing, and a re-read selects the first member that exists.
TEST_F(MemberChangeFixture, AMemberGoneUnderThePageIsNotWrittenBack) {
    node(1, 0, 0, 0);
    node(2, 6, 0, 0);
    member(4, 1, 2);
    member(9, 1, 2);
    MemberChangePage page(svc);
    ASSERT_TRUE(page.select(9));
    // Deleting directly in the store leaves the page holding a member that no longer exists, as an
    // undo would.
    dbm_del(CHAP_STAB, 9);
    EXPECT_FALSE(page.swap());
    EXPECT_LT(dbm_get(CHAP_STAB, 9, nullptr), 1);
    EXPECT_EQ(page.selected(), 4);
    // The selection has moved on to member 4, but the refused swap must not be carried out on it:
    // its start is still node 1.
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 4).node_a, 1);

    member(9, 1, 2);
    page.reread();
    EXPECT_EQ(page.list().size(), 2u);
    EXPECT_TRUE(page.on_pick(9, 6, 0));
    EXPECT_FALSE(page.on_pick(4, 4, 0));  // a node pick
    EXPECT_EQ(page.selected(), 9);
    EXPECT_TRUE(page.swap());
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 9).node_a, 2);
    MemberChangePage reopened(svc);  // the selection lives for the run
    EXPECT_EQ(reopened.selected(), 9);
    EXPECT_DOUBLE_EQ(reopened.reference_lengths()[0], 6);
    // The index is the reference kind minus one: 0 is along x, 6 along the member and 7 relative,
    // where the length is 1. Member 9 now runs from x = 6 to x = 0, yet its length along x is
    // given as a positive 6.
    EXPECT_DOUBLE_EQ(reopened.reference_lengths()[6], 6);
    EXPECT_DOUBLE_EQ(reopened.reference_lengths()[7], 1);
}

}  // namespace
}  // namespace rumo
