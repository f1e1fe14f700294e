// Load preparation: positions, components and the load index, checked against values worked out
// by hand from the geometry of the fixtures.
#include "engine/load_prep.h"
#include "engine/result_store.h"

#include <cmath>
#include <vector>

#include "store/load_types.h"
#include "tests/engine/model_fixture.h"

namespace rumo {
namespace {

class LoadPrepTest : public test::CheckFixture {
  protected:
    // A 5 m member from node 1 (fixed) to node 2 at (3, 4, 0); its axes are x = (0.6, 0.8, 0),
    // y = (-0.8, 0.6, 0), z = (0, 0, 1). Reference lengths: |dx| 3, |dy| 4, |dz| 0, y-z plane 4,
    // x-z plane 3, x-y plane 5.
    void model(int sys = SYS_SPACE_FRAME) {
        use_system(sys);
        material();
        section();
        gele(1, {-1, -1, -1, -1, -1, -1});
        gele(2, {-1, 2000, 0, -1, -1, -1});
        node(1, 0, 0, 0, 1);
        node(2, 3, sys == SYS_PLANE_FRAME ? 0 : 4, sys == SYS_PLANE_FRAME ? 4 : 0);
        member(1, 1, 2);
        load_case(1);
        load_case(2);
    }
    static std::vector<LastRecord> loads() {
        std::vector<LastRecord> out;
        for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i) {
            LastRecord l;
            if (dbm_get(CHAP_LAST, i, &l)) out.push_back(l);
        }
        return out;
    }
    // The single load left after the check, or a failure.
    LastRecord only_load() {
        const auto all = loads();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? LastRecord{} : all[0];
    }
    static void expect_comp(const LastRecord& l, std::array<double, 6> c, double tol = 1e-9) {
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(l.comp[k], c[static_cast<size_t>(k)], tol) << "component " << k;
    }
};

using L = test::CheckFixture::Load;

TEST_F(LoadPrepTest, PointLoadPositionsAreClampedToTheMemberOrTheLoadIsDeleted) {
    struct Row {
        double a;
        int ref;
        double start;  // < 0: deleted
    } rows[] = {
        {1.0, 8, 5 - 1.5e-5},    // relative 1.0
        {1.001, 8, 5 - 1.5e-5},  // 5.005 m: within 1 cm of the end
        {1.003, 8, -1},          // 5.015 m: beyond
        {0.5, 0, 2.5},           // reference 0 means relative
        {1.5, 1, 2.5},           // along x: 1.5 of 3
        {2.0, 2, 2.5},           // along y: 2 of 4
        {2.0, 3, -1},            // along z the member has no length
        {2.5, 7, 2.5},           // along the member
        {-1.0, 7, 0},            // before the start
        {2.5, 9, -1},            // no such reference
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "a " << r.a << " ref " << r.ref);
        model();
        load({.kind = LOAD_ON_NODE, .target = 2, .type = LOAD_FLK, .z = 1});
        load({.kind = LOAD_ON_MEMBER,
              .target = 1,
              .type = LOAD_FLS,
              .z = 7,
              .a = r.a,
              .ref = r.ref});
        ASSERT_EQ(check(), WORKER_DONE);
        const auto all = loads();
        ASSERT_EQ(all.size(), r.start < 0 ? 1u : 2u);
        if (r.start < 0) continue;
        const LastRecord& l = all[1];
        EXPECT_NEAR(l.pos_start, r.start, 1e-12);
        EXPECT_NEAR(l.pos_end, r.start + 1e-5, 1e-12);
        expect_comp(l, {0, 0, 7, 0, 0, 0});
    }
}

TEST_F(LoadPrepTest, LineLoadsRunToTheMemberEndAndAreClipped) {
    struct Row {
        const char* name;
        double a, b, x, y;
        double a_out, b_out, y_out, start, end;
    } rows[] = {
        {"b = 0 runs to the end", 1, 0, 2, 6, 1, 4, 6, 1, 5},
        {"clipped at the end", 4, 3, 2, 8, 4, 1, 2 + (8 - 2) / 3.0, 4, 5},
        {"inside", 1, 2, 3, 3, 1, 2, 3, 1, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        model();
        load({.kind = LOAD_ON_MEMBER,
              .target = 1,
              .type = LOAD_SLZ,
              .x = r.x,
              .y = r.y,
              .a = r.a,
              .b = r.b,
              .ref = 7});
        ASSERT_EQ(check(), WORKER_DONE);
        const LastRecord l = only_load();
        EXPECT_NEAR(l.a, r.a_out, 1e-12);
        EXPECT_NEAR(l.b, r.b_out, 1e-12);
        EXPECT_NEAR(l.y, r.y_out, 1e-12);
        EXPECT_NEAR(l.pos_start, r.start, 1e-12);
        EXPECT_NEAR(l.pos_end, r.end, 1e-12);
        // q(x) = c2 + c5 x gives the start value at the start and the end value at the end.
        EXPECT_NEAR(l.comp[2] + l.comp[5] * l.pos_start, r.x, 1e-12);
        EXPECT_NEAR(l.comp[2] + l.comp[5] * l.pos_end, r.y_out, 1e-12);
        EXPECT_EQ(l.comp[0], 0);
        EXPECT_EQ(l.comp[1], 0);
    }
}

TEST_F(LoadPrepTest, LineLoadsStartingBeyondTheEndAreDeleted) {
    model();
    load({.kind = LOAD_ON_NODE, .target = 2, .type = LOAD_FLK, .z = 1});
    load({.kind = LOAD_ON_MEMBER, .target = 1, .type = LOAD_SLZ, .x = 1, .a = 4.995, .ref = 7});
    load({.kind = LOAD_ON_MEMBER, .target = 1, .type = LOAD_SLZ, .x = 1, .a = 4.98, .ref = 7});
    ASSERT_EQ(check(), WORKER_DONE);
    const auto all = loads();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NEAR(all[1].pos_start, 4.98, 1e-12);
}

// A position calculated before keeps the load index of its nodes and members; one read from a
// damaged file must not walk past the loads chapter (a count of 2^31 took minutes).
TEST_F(LoadPrepTest, LoadRunsStayInsideTheLoadsChapter) {
    model();
    for (int i = 0; i < 3; ++i) load({.kind = LOAD_ON_NODE, .target = 2, .type = LOAD_FLK, .z = 1});
    ASSERT_EQ(dbm_mrec(CHAP_LAST), 100);  // the chapter's slots
    const struct {
        const char* what;
        int first, count;
        int begin, end;
    } rows[] = {
        {"as indexed", 2, 2, 2, 4},
        {"no loads", 1, 0, 1, 1},
        {"negative count", 1, -5, 1, 1},
        {"count past the chapter", 2, 2147483647, 2, 101},
        {"first past the chapter", 500, 3, 500, 500},
        {"first below one", -2147483647, 2147483647, 1, 1},
        {"first zero", 0, 3, 1, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const LoadRun run = load_run(row.first, row.count);
        EXPECT_EQ(run.begin, row.begin);
        EXPECT_EQ(run.end, row.end);
    }
}

// A file that carries results is calculated on the load runs its nodes carry: a run far beyond
// the chapter is read as far as the chapter goes, and only the node's own loads count.
TEST_F(LoadPrepTest, ANodesLoadRunEndsWithTheChapter) {
    model();
    load({.target = 2, .lc = 1, .type = 5, .x = 10});
    load({.target = 1, .lc = 2, .type = 5, .y = 5});
    load({.target = 2, .lc = 2, .type = 5, .z = 7});
    KnotRecord k;
    ASSERT_GT(dbm_get(CHAP_KNOT, 2, &k), 0);
    k.load_first = 1;
    k.load_count = 2147483647;
    const std::vector<LastRecord> got = calc_node_loads(k);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].x, 10);
    EXPECT_EQ(got[1].z, 7);
}

TEST_F(LoadPrepTest, WhatIsRemovedOrClippedIsToldOnce) {
    model();
    // On the 5 m member: a line load 3 m long from 4 m on, one starting beyond the end, a point
    // force beyond the end, one without value, and an imposed displacement on a free node.
    load({.kind = LOAD_ON_MEMBER, .target = 1, .type = LOAD_SLZ, .x = 1, .a = 4, .b = 3, .ref = 7});
    load({.kind = LOAD_ON_MEMBER, .target = 1, .type = LOAD_SLZ, .x = 1, .a = 5.5, .ref = 7});
    load({.kind = LOAD_ON_MEMBER, .target = 1, .type = LOAD_FLS, .z = 1, .a = 6, .ref = 7});
    load({.kind = LOAD_ON_MEMBER, .target = 1, .type = LOAD_SLZ, .ref = 7});
    node(3, 9, 9, 9);
    member(2, 2, 3);
    load({.kind = LOAD_ON_NODE, .target = 3, .type = LOAD_TLK, .x = 0.01});
    ASSERT_EQ(check(), WORKER_DONE);
    EXPECT_EQ(loads().size(), 1u);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "3 Lasten außerhalb ihres Stabes oder auf Knoten ohne Auflager wurden "
                           "entfernt!",
                           "1 Lasten ohne Wert wurden entfernt!",
                           "1 Streckenlasten reichten über das Stabende und wurden gekürzt!"}));
    // The clipped load keeps its clipped length, so the next check has nothing to tell.
    boxes.boxes.clear();
    ASSERT_EQ(check(), WORKER_DONE);
    EXPECT_TRUE(texts().empty()) << ::testing::PrintToString(texts());
}

TEST_F(LoadPrepTest, GlobalAndProjectedLoadsAreTurnedIntoMemberAxes) {
    struct Row {
        const char* name;
        int type;
        double x, y, z, a, b;
        std::array<double, 6> comp;
    } rows[] = {
        // 10 kN/m along global y: 8 along the member, 6 across it.
        {"global line load", LOAD_SGY, 10, 10, 0, 0, 0, {8, 6, 0, 0, 0, 0}},
        // 10 kN/m along y per metre of the x-z projection (3 of 5 m): 6 kN/m of member.
        {"projected line load", LOAD_SPY, 10, 10, 0, 0, 0, {4.8, 3.6, 0, 0, 0, 0}},
        // Rising from 0 to 10 along the member: slope 2 per metre, turned like the values.
        {"global linear load", LOAD_SGY, 0, 10, 0, 0, 0, {0, 0, 0, 1.6, 1.2, 0}},
        {"global point force", LOAD_FGS, 0, 5, 0, 0.5, 0, {4, 3, 0, 0, 0, 0}},
        {"global point moment", LOAD_MGS, 0, 0, 2, 0.5, 0, {0, 0, 0, 0, 0, 2}},
        {"local line load", LOAD_SLY, 3, 3, 0, 0, 0, {0, 3, 0, 0, 0, 0}},
        {"distributed torsion", LOAD_MLX, 2, 2, 0, 0, 0, {2, 0, 0, 0, 0, 0}},
        {"constant temperature", LOAD_TMP, 20, 5, 0, 0, 0, {20, 5, 0, 0, 0, 0}},
        {"temperature across z", LOAD_TMZ, 10, 20, 0, 0, 0, {0, 0, 10, 0, 0, 2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        model();
        load({.kind = LOAD_ON_MEMBER,
              .target = 1,
              .type = r.type,
              .x = r.x,
              .y = r.y,
              .z = r.z,
              .a = r.a,
              .b = r.b});
        ASSERT_EQ(check(), WORKER_DONE);
        expect_comp(only_load(), r.comp, 1e-5);
    }
}

TEST_F(LoadPrepTest, ImperfectionsBecomeSlopesOverTheWholeMember) {
    struct Row {
        int type;
        double y, z;
        std::array<double, 6> comp;
    } rows[] = {
        {LOAD_VKA, 0.01, 0.02, {0, -0.008, -0.016, 0, 0, 0}},
        {LOAD_VKR, 400, 0, {0, -0.01, 0, 0, 0, 0}},
        {LOAD_VSA, 0.05, 0, {0, -0.01, 0, 0, 0, 0}},
        {LOAD_VSR, 0, 200, {0, 0, -0.005, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        model();
        load({.kind = LOAD_ON_MEMBER, .target = 1, .lc = 1, .type = r.type, .y = r.y, .z = r.z});
        ASSERT_EQ(check(), WORKER_DONE);
        const LastRecord l = only_load();
        expect_comp(l, r.comp, 1e-12);
        EXPECT_EQ(l.pos_start, 0);
        EXPECT_DOUBLE_EQ(l.pos_end, 5);
    }
}

TEST_F(LoadPrepTest, NodeLoadsBecomeGlobalComponents) {
    struct Row {
        const char* name;
        int sys, node, type;
        double x, y, z;
        int kosy;
        std::array<double, 6> comp;  // all zero: deleted
    } rows[] = {
        {"global force", SYS_SPACE_FRAME, 2, LOAD_FGK, 1, 2, 3, 0, {1, 2, 3, 0, 0, 0}},
        {"local force turned 90 degrees about z",
         SYS_SPACE_FRAME,
         2,
         LOAD_FLK,
         5,
         0,
         0,
         1,
         {0, 5, 0, 0, 0, 0}},
        {"local moment turned 90 degrees about z",
         SYS_SPACE_FRAME,
         2,
         LOAD_MLK,
         0,
         4,
         0,
         1,
         {0, 0, 0, -4, 0, 0}},
        {"global moment ignores the node system",
         SYS_SPACE_FRAME,
         2,
         LOAD_MGK,
         0,
         4,
         0,
         1,
         {0, 0, 0, 0, 4, 0}},
        {"imposed translation on a rigid support",
         SYS_SPACE_FRAME,
         1,
         LOAD_TLK,
         0.01,
         0,
         0,
         0,
         {1e13, 0, 0, 0, 0, 0}},
        {"imposed translation on a spring",
         SYS_SPACE_FRAME,
         3,
         LOAD_TLK,
         0,
         0.5,
         0.5,
         0,
         {0, 1000, 0, 0, 0, 0}},
        {"imposed rotation", SYS_SPACE_FRAME, 1, LOAD_RLK, 0, 0, 0.002, 0, {0, 0, 0, 0, 0, 2e12}},
        {"imposed translation without support", SYS_SPACE_FRAME, 2, LOAD_TLK, 0.01, 0, 0, 0, {}},
        {"tiny force", SYS_SPACE_FRAME, 2, LOAD_FGK, 1e-6, 0, 0, 0, {}},
        {"plane frame keeps My", SYS_PLANE_FRAME, 2, LOAD_MGK, 1, 2, 3, 0, {0, 0, 0, 0, 2, 0}},
        {"plane frame drops Mz", SYS_PLANE_FRAME, 2, LOAD_MGK, 0, 0, 3, 0, {}},
        {"plane frame keeps Fx and Fz",
         SYS_PLANE_FRAME,
         2,
         LOAD_FGK,
         1,
         2,
         3,
         0,
         {1, 0, 3, 0, 0, 0}},
        {"grillage drops Fx", SYS_GRILLAGE, 2, LOAD_FGK, 1, 0, 0, 0, {}},
        {"grillage keeps Fz, Mx and My", SYS_GRILLAGE, 2, LOAD_FGK, 1, 2, 3, 0, {0, 0, 3, 0, 0, 0}},
        {"grillage moment", SYS_GRILLAGE, 2, LOAD_MGK, 1, 2, 3, 0, {0, 0, 0, 1, 2, 0}},
        {"member type on a node", SYS_SPACE_FRAME, 2, LOAD_SLZ, 1, 1, 1, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        model(r.sys);
        kosy(1, 0, 0, 90);
        node(3, 0, r.sys == SYS_GRILLAGE ? 3 : 0, r.sys == SYS_GRILLAGE ? 0 : 3, 2);
        member(2, 1, 3);
        KnotRecord k = get<KnotRecord>(CHAP_KNOT, r.node);
        k.kosy = r.kosy;
        dbm_put(CHAP_KNOT, r.node, &k);
        g_calc_header.self_weight_lc = 2;  // the run goes on when the load is deleted
        load(
            {.kind = LOAD_ON_NODE, .target = r.node, .type = r.type, .x = r.x, .y = r.y, .z = r.z});
        ASSERT_EQ(check(), WORKER_DONE);
        const auto all = loads();
        const bool kept =
            std::any_of(r.comp.begin(), r.comp.end(), [](double v) { return v != 0; });
        ASSERT_EQ(all.size(), kept ? 1u : 0u);
        if (kept) {
            for (int c = 0; c < 6; ++c)
                EXPECT_NEAR(all[0].comp[c], r.comp[static_cast<size_t>(c)],
                            1e-9 * std::max(1.0, std::fabs(r.comp[static_cast<size_t>(c)])))
                    << "component " << c;
        }
    }
}

TEST_F(LoadPrepTest, SelfWeightEntryAndUnknownTypesOnMembersAreRemoved) {
    model();
    g_calc_header.self_weight_lc = 1;
    load({.kind = LOAD_ON_MEMBER, .target = 1, .type = LOAD_QEG, .x = 1, .y = 1, .z = 1});
    load({.kind = LOAD_ON_MEMBER, .target = 1, .type = 33, .x = 1, .y = 1, .z = 1});
    load({.kind = LOAD_ON_MEMBER, .target = 1, .type = LOAD_FGK, .x = 1, .y = 1, .z = 1});
    ASSERT_EQ(check(), WORKER_DONE);
    EXPECT_TRUE(loads().empty());
    EXPECT_EQ(texts(), std::vector<std::string>{"3 Lasten ohne Wert wurden entfernt!"});
}

TEST_F(LoadPrepTest, LoadsAreSortedAndEachTargetIndexesItsRun) {
    model();
    node(3, 0, 0, 3);
    member(2, 1, 3);
    const L ls[] = {
        {.kind = LOAD_ON_MEMBER, .target = 1, .lc = 1, .type = LOAD_FLS, .z = 1, .a = 0.75},
        {.kind = LOAD_ON_NODE, .target = 3, .lc = 2, .type = LOAD_FGK, .x = 1},
        {.kind = LOAD_ON_MEMBER, .target = 1, .lc = 1, .type = LOAD_FLS, .z = 2, .a = 0.25},
        {.kind = LOAD_ON_NODE, .target = 2, .lc = 1, .type = LOAD_FGK, .x = 1e-7},  // too small
        {.kind = LOAD_ON_NODE, .target = 3, .lc = 1, .type = LOAD_FGK, .x = 2},
        {.kind = LOAD_ON_MEMBER, .target = 2, .lc = 2, .type = LOAD_SLZ, .x = 3},
    };
    for (const L& l : ls) load(l);
    ASSERT_EQ(check(), WORKER_DONE);
    const auto all = loads();
    ASSERT_EQ(all.size(), 5u);
    ASSERT_EQ(dbm_mrec(CHAP_LAST), 5);  // renumbered 1..n without holes
    // Node 3: case 1 before case 2; member 1: position 0.25 before 0.75; then member 2.
    EXPECT_EQ(all[0].x, 2);
    EXPECT_EQ(all[1].x, 1);
    EXPECT_EQ(all[2].z, 2);
    EXPECT_EQ(all[3].z, 1);
    EXPECT_EQ(all[4].type, LOAD_SLZ);
    const KnotRecord n2 = get<KnotRecord>(CHAP_KNOT, 2), n3 = get<KnotRecord>(CHAP_KNOT, 3);
    EXPECT_EQ(n2.load_count, 0);
    EXPECT_EQ(n3.load_count, 2);
    EXPECT_EQ(n3.load_first, 1);
    const StabRecord m1 = get<StabRecord>(CHAP_STAB, 1), m2 = get<StabRecord>(CHAP_STAB, 2);
    EXPECT_EQ(m1.load_count, 2);
    EXPECT_EQ(m1.load_first, 3);
    EXPECT_EQ(m2.load_count, 1);
    EXPECT_EQ(m2.load_first, 5);
}

TEST_F(LoadPrepTest, LoadsOnMissingTargetsOrLoadCasesAreReportedAndRemovedWhole) {
    model();
    gele(3, {-1, -1, -1, -1, -1, -1});
    node(2, 3, 4, 0, 3);  // supported, so an imposed translation there is a force
    const L ls[] = {
        {.kind = LOAD_ON_NODE, .target = 2, .lc = 1, .type = LOAD_TLK, .x = 0.01},
        // Node 4 does not exist: neither load may take node 2's support for its own.
        {.kind = LOAD_ON_NODE, .target = 4, .lc = 1, .type = LOAD_TLK, .x = 0.01},
        {.kind = LOAD_ON_NODE, .target = 4, .lc = 1, .type = LOAD_TLK, .x = 0.02},
        {.kind = LOAD_ON_MEMBER, .target = 8, .lc = 1, .type = LOAD_SLZ, .x = 1},
        {.kind = 3, .target = 1, .lc = 1, .type = LOAD_FGK, .x = 1},
        {.kind = LOAD_ON_NODE, .target = 2, .lc = 0, .type = LOAD_FGK, .x = 1},
        {.kind = LOAD_ON_NODE, .target = 2, .lc = 7, .type = LOAD_FGK, .x = 1},
        {.kind = LOAD_ON_NODE, .target = 2, .lc = 501, .type = LOAD_FGK, .x = 1},
    };
    for (const L& l : ls) load(l);
    // Stale index values on a missing target's would-be record must not appear anywhere.
    ASSERT_EQ(check(), WORKER_DONE);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "4 Lasten auf nicht definierten Knoten oder Stäben wurden entfernt!",
                           "3 Lasten in nicht definierten Lastfällen wurden entfernt!"}));
    for (const auto& b : boxes.boxes) EXPECT_EQ(b.kind, BoxKind::warning);
    const LastRecord l = only_load();
    EXPECT_EQ(l.target, 2);
    EXPECT_EQ(l.comp[0], 1e13);
    EXPECT_EQ(dbm_get(CHAP_KNOT, 4, nullptr), 0);
    EXPECT_EQ(get<KnotRecord>(CHAP_KNOT, 2).load_count, 1);
}

TEST_F(LoadPrepTest, SelfWeightAloneIsEnoughToCalculate) {
    model();
    g_calc_header.self_weight_lc = 1;
    EXPECT_EQ(check(), WORKER_DONE);
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace rumo
