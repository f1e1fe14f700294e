// The three result iterators on a small model whose result rows the test writes itself: filters
// by group, object and case, the local frames, the coupling distance, the divisions and requested
// positions of the member walk, and the stop on a negative callback value.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/result_iter.h"
#include "tests/engine/walk_fixture.h"

namespace rumo::test {
namespace {

struct Call {
    int source = 0, component = 0, object = 0;
    std::vector<int> cases;
    std::vector<std::array<double, 6>> rows;
    double distance = 0;
};

struct Calls {
    std::vector<Call> calls;
    int answer = 0;
    result_row_fn fn() {
        return [this](int source, int component, int object, int rows, const int* cases,
                      const double* values, double distance) {
            Call c{source, component, object, {}, {}, distance};
            for (int r = 0; r < rows; ++r) {
                c.cases.push_back(cases[r]);
                std::array<double, 6> v;
                for (int i = 0; i < 6; ++i) v[static_cast<size_t>(i)] = values[6 * r + i];
                c.rows.push_back(v);
            }
            calls.push_back(c);
            return answer;
        };
    }
    std::vector<int> objects() const {
        std::vector<int> o;
        for (const Call& c : calls) o.push_back(c.object);
        return o;
    }
};

// The value stored for object `nr`, case `lc`, value index i: readable in a failure message.
double stored(int nr, int lc, int i) {
    return nr * 100.0 + lc * 10.0 + i;
}

ResultRecord row_of(int kind, int nr, int lc) {
    ResultRecord r;
    r.source = RESULT_LINEAR;
    r.case_nr = lc;
    r.kind = kind;
    r.obj = nr;
    for (int i = 0; i < 24; ++i) r.val[i] = stored(nr, lc, i);
    return r;
}

// Nodes 1 (support, node system turned 90 degrees about z), 2 (no support, in no group 5), 3
// (support, node system 7 missing); coupling 1 between nodes 1 and 2; members 1 (2.5 m), 2 (7.2 m,
// not in group 5), 3 (1.5 m), 4 (5 m); load cases 1..3 with rows for every object.
class Iterators : public WalkFixture {
  protected:
    void SetUp() override {
        WalkFixture::SetUp();
        section(1, Section{});
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        KosyRecord k;
        k.nr = 1;
        k.phi_z = 90;
        // Frame matrix with the local axes as rows: x' = global y, y' = -global x; stored by
        // columns.
        const double rot[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
        std::copy(rot, rot + 9, k.rot);
        dbm_put(CHAP_KOSY, 1, &k);
        node(1, 0, 0, 0, 1, 1);
        node(2, 2, 0, 0);
        node(3, 4, 0, 0, 1, 7);
        KnotRecord n2;
        dbm_get(CHAP_KNOT, 2, &n2);
        n2.grp.set_member(5, false);
        dbm_put(CHAP_KNOT, 2, &n2);
        coupling(1, 1, 2, 0, 0.25);
        KoppRecord c;
        dbm_get(CHAP_KOPP, 1, &c);
        c.dist = 2.0;
        c.kosy = 1;
        dbm_put(CHAP_KOPP, 1, &c);
        load_cases(3);
        const double lengths[4] = {2.5, 7.2, 1.5, 5.0};
        for (int m = 1; m <= 4; ++m) {
            StabRecord s = straight_member(m, lengths[m - 1]);
            if (m == 2) {
                s.grp.set_member(5, false);
                put(s);
            }
        }

        // Rows sorted by kind, object and case, as the calculation stores them.
        for (int nr = 1; nr <= 3; ++nr) index_rows(RESULT_NODE, nr);
        for (int nr = 1; nr <= 4; ++nr) index_rows(RESULT_MEMBER, nr);
        index_rows(RESULT_COUPLING, 1);
    }

    static void index_rows(int kind, int nr) {
        int first = 0;
        for (int lc = 1; lc <= 3; ++lc) {
            const ResultRecord r = row_of(kind, nr, lc);
            const int irec = dbm_put(CHAP_EVLB, 0, &r);
            if (lc == 1) first = irec;
        }
        if (kind == RESULT_NODE) {
            KnotRecord k;
            dbm_get(CHAP_KNOT, nr, &k);
            k.res_first[RES_EVLB] = first;
            dbm_put(CHAP_KNOT, nr, &k);
        } else if (kind == RESULT_MEMBER) {
            StabRecord s;
            dbm_get(CHAP_STAB, nr, &s);
            s.res_first[RES_EVLB] = first;
            dbm_put(CHAP_STAB, nr, &s);
        } else {
            KoppRecord c;
            dbm_get(CHAP_KOPP, nr, &c);
            c.res_first[RES_EVLB] = first;
            dbm_put(CHAP_KOPP, nr, &c);
        }
    }

    static void current_group(int g) {
        edit_system([g](SystemRecord& sys) { sys.current_group = g; });
    }
};

TEST_F(Iterators, NodeDisplacementsInTheNodeSystem) {
    Calls local;
    EXPECT_EQ(result_iter_nodes(RESULTS_LB, NODE_DISPLACEMENTS, 0, 0, local.fn()), 0);
    ASSERT_EQ(local.objects(), (std::vector<int>{1, 2, 3}));
    for (const Call& c : local.calls) {
        EXPECT_EQ(c.cases, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(c.distance, 0.0);
    }
    // Node 1: local x = global y, local y = -global x (each triple turned).
    const auto& n1 = local.calls[0].rows[1];
    EXPECT_DOUBLE_EQ(n1[0], stored(1, 2, 1));
    EXPECT_DOUBLE_EQ(n1[1], -stored(1, 2, 0));
    EXPECT_DOUBLE_EQ(n1[2], stored(1, 2, 2));
    EXPECT_DOUBLE_EQ(n1[3], stored(1, 2, 4));
    EXPECT_DOUBLE_EQ(n1[4], -stored(1, 2, 3));
    // Nodes without a system, or whose system is missing, keep the global values.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(local.calls[1].rows[2][static_cast<size_t>(i)], stored(2, 3, i));
        EXPECT_EQ(local.calls[2].rows[0][static_cast<size_t>(i)], stored(3, 1, i));
    }

    Calls global;
    result_iter_nodes(RESULTS_LB, NODE_DISPLACEMENTS_GLOBAL, 0, 0, global.fn());
    ASSERT_EQ(global.calls.size(), 3u);
    EXPECT_EQ(global.calls[0].rows[1][0], stored(1, 2, 0));
    EXPECT_EQ(global.calls[0].component, NODE_DISPLACEMENTS_GLOBAL);
}

TEST_F(Iterators, ReactionsOnlyAtSupportedNodes) {
    Calls global;
    result_iter_nodes(RESULTS_LB, NODE_REACTIONS_GLOBAL, 0, 0, global.fn());
    ASSERT_EQ(global.objects(), (std::vector<int>{1, 3}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(global.calls[0].rows[0][static_cast<size_t>(i)], stored(1, 1, 6 + i));
    Calls local;
    result_iter_nodes(RESULTS_LB, NODE_REACTIONS, 0, 0, local.fn());
    ASSERT_EQ(local.objects(), (std::vector<int>{1, 3}));
    EXPECT_DOUBLE_EQ(local.calls[0].rows[0][0], stored(1, 1, 7));
    EXPECT_DOUBLE_EQ(local.calls[0].rows[0][1], -stored(1, 1, 6));
}

TEST_F(Iterators, ObjectAndCaseFilters) {
    Calls one;
    result_iter_nodes(RESULTS_LB, NODE_DISPLACEMENTS_GLOBAL, 3, 2, one.fn());
    ASSERT_EQ(one.objects(), std::vector<int>{3});
    EXPECT_EQ(one.calls[0].cases, std::vector<int>{2});
    EXPECT_EQ(one.calls[0].rows[0][5], stored(3, 2, 5));

    // A case without rows: every object is still handed over, with no rows.
    Calls none;
    result_iter_nodes(RESULTS_LB, NODE_DISPLACEMENTS, 0, 9, none.fn());
    ASSERT_EQ(none.calls.size(), 3u);
    for (const Call& c : none.calls) EXPECT_TRUE(c.rows.empty());
    Calls couplings;
    result_iter_couplings(RESULTS_LB, 0, 0, 9, couplings.fn());
    ASSERT_EQ(couplings.calls.size(), 1u);
    EXPECT_TRUE(couplings.calls[0].rows.empty());

    // Results of another source do not exist here: rows = 0 for every object.
    Calls other;
    result_iter_nodes(RESULTS_NB, NODE_DISPLACEMENTS, 0, 0, other.fn());
    ASSERT_EQ(other.calls.size(), 3u);
    EXPECT_TRUE(other.calls[0].rows.empty());
}

TEST_F(Iterators, OneCallPerObjectGivesWhatTheWalkGives) {
    current_group(5);
    for (int component : {NODE_DISPLACEMENTS, NODE_REACTIONS_GLOBAL}) {
        Calls walk, one_by_one;
        result_iter_nodes(RESULTS_LB, component, 0, 2, walk.fn());
        for (int nr : {1, 2, 3, 9})
            result_iter_nodes(RESULTS_LB, component, nr, 2, one_by_one.fn());
        ASSERT_EQ(one_by_one.objects(), walk.objects()) << "component " << component;
        for (size_t i = 0; i < walk.calls.size(); ++i) {
            EXPECT_EQ(one_by_one.calls[i].cases, walk.calls[i].cases);
            EXPECT_EQ(one_by_one.calls[i].rows, walk.calls[i].rows);
        }
    }
}

TEST_F(Iterators, FilteredCallsSeeObjectsAddedSinceTheLastCall) {
    Calls before;
    result_iter_nodes(RESULTS_LB, NODE_DISPLACEMENTS, 2, 0, before.fn());
    result_iter_couplings(RESULTS_LB, 0, 1, 0, before.fn());
    EXPECT_EQ(before.objects(), (std::vector<int>{2, 1}));

    node(4, 6, 0, 0);
    index_rows(RESULT_NODE, 4);
    coupling(2, 2, 3, 0, 0.5);
    index_rows(RESULT_COUPLING, 2);
    Calls after;
    result_iter_nodes(RESULTS_LB, NODE_DISPLACEMENTS, 4, 0, after.fn());
    result_iter_couplings(RESULTS_LB, 0, 2, 0, after.fn());
    ASSERT_EQ(after.objects(), (std::vector<int>{4, 2}));
    EXPECT_EQ(after.calls[0].rows[0][0], stored(4, 1, 0));
    EXPECT_DOUBLE_EQ(after.calls[1].distance, 0.0);  // coupling 2 has no distance
}

TEST_F(Iterators, CurrentGroupSkipsObjectsOutsideIt) {
    current_group(5);
    Calls nodes;
    result_iter_nodes(RESULTS_LB, NODE_DISPLACEMENTS, 0, 0, nodes.fn());
    EXPECT_EQ(nodes.objects(), (std::vector<int>{1, 3}));
    WalkRecorder members;
    result_iter_members(RESULTS_LB, MEMBER_FORCES, 0, 0, POINTS_DIVISIONS, 1, 0, members.fn());
    std::vector<int> walked;
    for (const WalkPoint& p : members.points)
        if (walked.empty() || walked.back() != p.member) walked.push_back(p.member);
    EXPECT_EQ(walked, (std::vector<int>{1, 3, 4}));

    current_group(-1);
    Calls all;
    result_iter_nodes(RESULTS_LB, NODE_DISPLACEMENTS, 0, 0, all.fn());
    EXPECT_EQ(all.objects(), (std::vector<int>{1, 2, 3}));
}

TEST_F(Iterators, CouplingGroupsAndHingeDistance) {
    Calls first;
    result_iter_couplings(RESULTS_LB, 1, 0, 0, first.fn());
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(first.calls[0].distance, 0.25 * 2.0);
    EXPECT_EQ(first.calls[0].rows[2][4], stored(1, 3, 4));
    Calls second_local;
    result_iter_couplings(RESULTS_LB, 2, 0, 0, second_local.fn());
    ASSERT_EQ(second_local.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(second_local.calls[0].rows[0][0], stored(1, 1, 7));
    EXPECT_DOUBLE_EQ(second_local.calls[0].rows[0][1], -stored(1, 1, 6));
    Calls second_global;
    result_iter_couplings(RESULTS_LB, 3, 0, 0, second_global.fn());
    EXPECT_EQ(second_global.calls[0].rows[0][0], stored(1, 1, 6));
    Calls filtered;
    EXPECT_EQ(result_iter_couplings(RESULTS_LB, 1, 4, 0, filtered.fn()), 0);
    EXPECT_TRUE(filtered.calls.empty());
}

TEST_F(Iterators, NegativeAnswerStopsAtOnce) {
    Calls nodes;
    nodes.answer = -1;
    EXPECT_EQ(result_iter_nodes(RESULTS_LB, NODE_DISPLACEMENTS, 0, 0, nodes.fn()), -1);
    EXPECT_EQ(nodes.calls.size(), 1u);
    Calls couplings;
    couplings.answer = -3;
    EXPECT_EQ(result_iter_couplings(RESULTS_LB, 0, 0, 0, couplings.fn()), -3);
    WalkRecorder members;
    members.answer = -1;
    EXPECT_EQ(
        result_iter_members(RESULTS_LB, MEMBER_FORCES, 0, 0, POINTS_DIVISIONS, 4, 0, members.fn()),
        -1);
    EXPECT_EQ(members.points.size(), 1u);

    // Otherwise the value of the last callback.
    Calls seven;
    seven.answer = 7;
    EXPECT_EQ(result_iter_nodes(RESULTS_LB, NODE_DISPLACEMENTS, 0, 0, seven.fn()), 7);
}

struct DivisionRow {
    int divisions;
    double dx, length;
    int n;
};

TEST(MemberDivisions, FromDivisionsAndSpacing) {
    const DivisionRow rows[] = {
        {-4, 1.0, 2.5, 4}, {-4, 1.0, 7.2, 8}, {-4, 0.0, 7.2, 4},
        {3, 1.0, 7.2, 3},  {0, 1.0, 2.5, 3},  {0, 10.0, 2.5, 1},
        {0, 0.0, 2.5, 0},  {0, -1.0, 2.5, 1}, {0, 1e-300, 2.5, 100000},
    };
    for (const DivisionRow& r : rows)
        EXPECT_EQ(member_divisions(r.divisions, r.dx, r.length), r.n)
            << r.divisions << " " << r.dx << " " << r.length;
}

TEST_F(Iterators, MemberDivisionsFromTheSpacing) {
    WalkRecorder r;
    result_iter_members(RESULTS_LB, MEMBER_FORCES, 0, 0, POINTS_DIVISIONS, -4, 1.0, r.fn());
    std::vector<int> per_member(5, 0);
    for (const WalkPoint& p : r.points) ++per_member[static_cast<size_t>(p.member)];
    // The point behind the start, then n division points.
    EXPECT_EQ(per_member, (std::vector<int>{0, 1 + 4, 1 + 8, 1 + 4, 1 + 5}));
    for (const WalkPoint& p : r.points) EXPECT_EQ(p.cases, (std::vector<int>{1, 2, 3}));

    // No spacing and no divisions: only the points behind the start and at the end.
    WalkRecorder bare;
    result_iter_members(RESULTS_LB, MEMBER_FORCES, 2, 0, POINTS_DIVISIONS, 0, 0.0, bare.fn());
    ASSERT_EQ(bare.points.size(), 2u);
    EXPECT_EQ(bare.points[1].x, 7.2);
}

TEST_F(Iterators, RequestedPositionClampedPerMember) {
    WalkRecorder r;
    result_iter_members(RESULTS_LB, MEMBER_FORCES, 0, 0, POINTS_SINGLE, 0, 2.0, r.fn());
    ASSERT_EQ(r.points.size(), 4u);  // one point per member
    EXPECT_DOUBLE_EQ(r.points[0].x, 2.0);
    EXPECT_DOUBLE_EQ(r.points[1].x, 2.0);
    EXPECT_DOUBLE_EQ(r.points[2].x, 1.5 - 0.0001);  // the 1.5 m member
    EXPECT_DOUBLE_EQ(r.points[3].x, 2.0);           // the next member starts from 2.0 again
}

TEST_F(Iterators, MemberFilter) {
    WalkRecorder one;
    result_iter_members(RESULTS_LB, MEMBER_FORCES, 3, 2, POINTS_DIVISIONS, 1, 0, one.fn());
    ASSERT_EQ(one.points.size(), 2u);
    EXPECT_EQ(one.points[0].member, 3);
    EXPECT_EQ(one.points[0].cases, std::vector<int>{2});
    EXPECT_EQ(one.points[0].rows[0][0], stored(3, 2, 6));  // N at the start

    WalkRecorder missing;
    EXPECT_EQ(
        result_iter_members(RESULTS_LB, MEMBER_FORCES, 99, 0, POINTS_DIVISIONS, 1, 0, missing.fn()),
        0);
    EXPECT_TRUE(missing.points.empty());
}

TEST_F(Iterators, DynamicRowsOfNodesAndMembers) {
    for (int i = 1; i <= 2; ++i) {
        DynaRecord d;
        dbm_put(CHAP_DYNA, i, &d);
    }
    edit_system([](SystemRecord& sys) { sys.nfreq_used = 1; });
    int first = 0;
    for (int lc = 1; lc <= 3; ++lc) {
        ResultRecord r = row_of(RESULT_NODE, 2, lc);
        r.source = RESULT_DYNAMIC;
        const int irec = dbm_put(CHAP_EVDB, 0, &r);
        if (lc == 1) first = irec;
    }
    KnotRecord k;
    dbm_get(CHAP_KNOT, 2, &k);
    k.res_first[RES_EVDB] = first;
    dbm_put(CHAP_KNOT, 2, &k);
    StabRecord m;
    dbm_get(CHAP_STAB, 4, &m);
    start_states(
        RESULTS_DB, m,
        {member_row(1, StateVector{}), member_row(2, StateVector{}), member_row(3, StateVector{})});

    // Nodes get every row; the member walk only the modes in use and the static record.
    Calls nodes;
    result_iter_nodes(RESULTS_DB, NODE_DISPLACEMENTS, 2, 0, nodes.fn());
    ASSERT_EQ(nodes.calls.size(), 1u);
    EXPECT_EQ(nodes.calls[0].cases, (std::vector<int>{1, 2, 3}));
    WalkRecorder members;
    result_iter_members(RESULTS_DB, MEMBER_FORCES, 4, 0, POINTS_DIVISIONS, 1, 0, members.fn());
    ASSERT_FALSE(members.points.empty());
    EXPECT_EQ(members.points[0].cases, (std::vector<int>{1, 3}));
}

TEST(IteratorsEmpty, EmptyChaptersGiveZeroWithoutCallbacks) {
    model_init(SYS_SPACE_FRAME);
    int calls = 0;
    auto count = [&calls](int, int, int, int, const int*, const double*, double) {
        ++calls;
        return 5;
    };
    EXPECT_EQ(result_iter_nodes(RESULTS_LB, 0, 0, 0, count), 0);
    EXPECT_EQ(result_iter_couplings(RESULTS_LB, 0, 0, 0, count), 0);
    WalkRecorder members;
    members.answer = 5;
    EXPECT_EQ(result_iter_members(RESULTS_LB, 3, 0, 0, POINTS_DIVISIONS, 4, 0, members.fn()), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(members.points.empty());
    dbm_free_chapters();
}

}  // namespace
}  // namespace rumo::test
