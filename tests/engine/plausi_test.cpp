// The input check on small models in the program's store: exact messages, repairs and derived
// fields of steps 1 to 7.
#include "engine/plausi.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

#include "platform/host/host.h"
#include "platform/translate/translate.h"
#include "tests/engine/model_fixture.h"
#include "tests/support/temp_dir.h"

namespace rumo {
namespace {

using test::CheckFixture;
constexpr double kPi = std::numbers::pi;

class PlausiTest : public CheckFixture {};

// The local x axis of a frame matrix as the check stores it (its first column).
std::array<double, 3> stored_x_axis(const double rot[9]) {
    return {rot[0], rot[3], rot[6]};
}

struct FatalRow {
    const char* name;
    std::function<void(PlausiTest&)> change;  // applied to the calculable column
    const char* text;
};

TEST_F(PlausiTest, FatalFindingsEndTheRunWithTheirExactText) {
    const FatalRow rows[] = {
        {"no section", [](PlausiTest&) { dbm_del(CHAP_QUER, 1); },
         "Es ist kein Querschnitt definiert!"},
        {"section with a missing material", [](PlausiTest&) { section(3, 7); },
         "Nicht definiertes Material 7 in Querschnitt 3!"},
        {"no node",
         [](PlausiTest&) {
             dbm_clear(CHAP_KNOT);
             dbm_clear(CHAP_STAB);
         },
         "Es ist kein Knoten definiert!"},
        {"no support", [](PlausiTest&) { node(1, 0, 0, 0, 0); }, "Es ist kein Auflager definiert!"},
        {"member with a missing section",
         [](PlausiTest&) {
             node(3, 4, 0, 4);
             member(4, 2, 3, 9);
         },
         "Nicht definierter Querschnitt 9 in Stab 4!"},
        {"sections differ in tension/compression",
         [](PlausiTest&) {
             section(2, 1, -1);
             StabRecord s = get<StabRecord>(CHAP_STAB, 1);
             s.seg_quer[1] = 2;
             s.seg_len[0] = 1;
             dbm_put(CHAP_STAB, 1, &s);
         },
         "Die Eigenschaften (zugsteif/drucksteif) aller\nQuerschnitte in Stab 1 müssen gleich "
         "sein!"},
        {"no member", [](PlausiTest&) { dbm_clear(CHAP_STAB); }, "Es ist kein Stab definiert!"},
        {"both ends free in uz",
         [](PlausiTest&) {
             gele(2, {-1, -1, 0, -1, -1, -1});
             member(1, 1, 2, 1, 2, 2);
         },
         "Beidseitige Normalkraft-, Querkraft- oder\nTorsionsgelenke können zu Instabilitäten "
         "führen!\n\nIn der 3D-Ansicht sind die betroffenen Stäbe markiert."},
        {"no load", [](PlausiTest&) { dbm_clear(CHAP_LAST); }, "Es ist keine Last definiert!"},
        {"two separate parts",
         [](PlausiTest&) {
             node(3, 5, 0, 0);
             node(4, 5, 0, 4);
             member(2, 3, 4);
         },
         "Das System ist nicht zusammenhängend!\nIn der 3D-Ansicht sind die betroffenen Knoten "
         "markiert."},
    };
    for (const FatalRow& row : rows) {
        SCOPED_TRACE(row.name);
        use_system(SYS_SPACE_FRAME);
        boxes.boxes.clear();
        column();
        row.change(*this);
        EXPECT_EQ(check(), WORKER_FAILED);
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes.back().kind, BoxKind::error);
        EXPECT_EQ(boxes.boxes.back().text, row.text);
    }
}

TEST_F(PlausiTest, MissingMaterialsAreFatalInTheirOwnStep) {
    EXPECT_EQ(run(plausi_materials), WORKER_FAILED);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0], "Es ist kein Material definiert!");
}

TEST_F(PlausiTest, CalculableModelPassesWithoutMessages) {
    column();
    EXPECT_EQ(check(), WORKER_DONE);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PlausiTest, UndefinedReferencesAreRemovedWithAWarningAndTheRunGoesOn) {
    column();
    node(3, 0, 3, 4, 0, 7);  // coordinate system 7 does not exist
    node(4, 0, 6, 4, 8);     // nor support type 8
    member(2, 2, 3, 1, 9);   // nor hinge type 9
    member(3, 3, 4);
    coupling(1, 2, 4, 6);  // nor hinge type 6 ...
    KoppRecord c = get<KoppRecord>(CHAP_KOPP, 1);
    c.kosy = 5;  // ... nor coordinate system 5
    dbm_put(CHAP_KOPP, 1, &c);

    EXPECT_EQ(check(), WORKER_DONE);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{
                  "Nicht definierte Koordinatensysteme wurden aus den Knoten entfernt!",
                  "Nicht definierte Lagertypen wurden aus den Knoten entfernt!",
                  "Nicht definierte Koordinatensysteme wurden aus den Kopplungen entfernt!",
                  "Nicht definierte Gelenktypen wurden aus den Kopplungen entfernt!",
                  "Nicht definierte Gelenktypen wurden aus den Stäben entfernt!",
              }));
    for (const auto& b : boxes.boxes) EXPECT_EQ(b.kind, BoxKind::warning);
    EXPECT_EQ(get<KnotRecord>(CHAP_KNOT, 3).kosy, 0);
    EXPECT_EQ(get<KnotRecord>(CHAP_KNOT, 4).support, 0);
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 2).hinge_a, 0);
    EXPECT_EQ(get<KoppRecord>(CHAP_KOPP, 1).hinge, 0);
    EXPECT_EQ(get<KoppRecord>(CHAP_KOPP, 1).kosy, 0);
}

TEST_F(PlausiTest, CoordinateSystemAnglesAreReducedAndTheirAxesStored) {
    struct Row {
        int sys;
        double in[3], out[3];
    } rows[] = {
        {SYS_SPACE_FRAME, {370, -370, 725}, {10, -10, 5}},
        {SYS_SPACE_FRAME, {0, 0, 90}, {0, 0, 90}},
        {SYS_PLANE_FRAME, {30, 400, 60}, {0, 40, 0}},
        {SYS_GRILLAGE, {30, 45, -400}, {0, 0, -40}},
    };
    for (const Row& r : rows) {
        use_system(r.sys);
        kosy(1, r.in[0], r.in[1], r.in[2]);
        EXPECT_EQ(run(plausi_kosy), WORKER_DONE);
        const KosyRecord k = get<KosyRecord>(CHAP_KOSY, 1);
        EXPECT_NEAR(k.phi_x, r.out[0], 1e-12);
        EXPECT_NEAR(k.phi_y, r.out[1], 1e-12);
        EXPECT_NEAR(k.phi_z, r.out[2], 1e-12);
        // Local x axis after turning about z, then y: (cos z cos y, sin z cos y, -sin y).
        const double y = r.out[1] * kPi / 180, z = r.out[2] * kPi / 180;
        const auto ax = stored_x_axis(k.rot);
        EXPECT_NEAR(ax[0], std::cos(z) * std::cos(y), 1e-5);
        EXPECT_NEAR(ax[1], std::sin(z) * std::cos(y), 1e-5);
        EXPECT_NEAR(ax[2], -std::sin(y), 1e-5);
    }
}

TEST_F(PlausiTest, SupportTypesGetRigidValuesAndFlexibilities) {
    use_system(SYS_GRILLAGE);  // active: uz, rx, ry
    gele(1, {5, 0, 0, 0, 2e16, 0});
    gele(2, {0, 0, 2000, -3, 4e-12, 0});
    EXPECT_EQ(run(plausi_gele), WORKER_DONE);
    const GeleRecord g1 = get<GeleRecord>(CHAP_GELE, 1);
    const GeleRecord g2 = get<GeleRecord>(CHAP_GELE, 2);
    // Inactive ux, uy, rz are rigid whatever was entered.
    for (int k : {DOF_UX, DOF_UY, DOF_RZ}) {
        EXPECT_EQ(g1.spring[k], -1e15);
        EXPECT_EQ(g1.flex[k], 0);
    }
    EXPECT_EQ(g1.spring[DOF_UZ], 0);
    EXPECT_EQ(g1.flex[DOF_UZ], 1e15);     // a free translation
    EXPECT_EQ(g1.flex[DOF_RX], 1e10);     // a free rotation, capped
    EXPECT_EQ(g1.spring[DOF_RY], -1e15);  // above 1e15 counts as rigid
    EXPECT_DOUBLE_EQ(g2.flex[DOF_UZ], 1.0 / 2000);
    EXPECT_EQ(g2.spring[DOF_RX], -1e15);  // negative: rigid
    EXPECT_EQ(g2.flex[DOF_RX], 0);
    EXPECT_EQ(g2.flex[DOF_RY], 1e10);  // a very soft rotational spring, capped
}

TEST_F(PlausiTest, SectionPropertyKeepsItsLastDigitUnlessTheTestFlagIsSet) {
    material();
    section(1, 1, 51);
    section(2, 1, -23);
    section(3, 1, 4);
    EXPECT_EQ(run(plausi_quer), WORKER_DONE);
    EXPECT_EQ(get<QuerRecord>(CHAP_QUER, 1).DBZ, 1);
    EXPECT_EQ(get<QuerRecord>(CHAP_QUER, 2).DBZ, -3);
    EXPECT_EQ(get<QuerRecord>(CHAP_QUER, 3).DBZ, 4);

    section(1, 1, 51);
    g_test_flags = TEST_FLAG_NKI_PERCENT;
    EXPECT_EQ(run(plausi_quer), WORKER_DONE);
    EXPECT_EQ(get<QuerRecord>(CHAP_QUER, 1).DBZ, 51);
}

TEST_F(PlausiTest, NodesAreMovedIntoThePlaneOfTheSystemAndTheirDerivedFieldsCleared) {
    for (int sys : {SYS_PLANE_FRAME, SYS_GRILLAGE, SYS_SPACE_FRAME}) {
        use_system(sys);
        gele(1, {-1, -1, -1, -1, -1, -1});
        node(1, 1, 5, 7, 1);
        KnotRecord k = get<KnotRecord>(CHAP_KNOT, 1);
        k.mark = 12;
        k.load_count = 3;
        k.load_first = 9;
        dbm_put(CHAP_KNOT, 1, &k);
        EXPECT_EQ(run(plausi_knot), WORKER_DONE);
        k = get<KnotRecord>(CHAP_KNOT, 1);
        EXPECT_EQ(k.x, 1);
        EXPECT_EQ(k.y, sys == SYS_PLANE_FRAME ? 0 : 5);
        EXPECT_EQ(k.z, sys == SYS_GRILLAGE ? 0 : 7);
        EXPECT_EQ(k.mark, 0);
        EXPECT_EQ(k.load_count, 0);
        EXPECT_EQ(k.load_first, 0);
    }
}

TEST_F(PlausiTest, CouplingsGetDistanceAndAxisOrAreDeleted) {
    node(1, 0, 0, 0);
    node(2, 0, 3, 0);
    node(3, 0, 3, 0.0005);
    coupling(1, 1, 2, 0, 1.5);   // along y, hinge position clipped to 1
    coupling(2, 2, 3, 0, 0.5);   // nodes coincide within 1 mm
    coupling(3, 1, 2, 0, -0.2);  // eccentricity neglected
    coupling(4, 2, 2);           // the same node twice
    coupling(5, 1, 99);          // a missing node
    EXPECT_EQ(run(plausi_kopp), WORKER_DONE);
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "2 Kopplungen mit gleichen oder fehlenden Knoten wurden entfernt!"});

    const KoppRecord c1 = get<KoppRecord>(CHAP_KOPP, 1);
    EXPECT_EQ(c1.hinge_pos, 1);
    EXPECT_DOUBLE_EQ(c1.dist, 3);
    const auto ax = stored_x_axis(c1.rot);
    EXPECT_NEAR(ax[0], 0, 1e-12);
    EXPECT_NEAR(ax[1], 1, 1e-12);
    EXPECT_NEAR(ax[2], 0, 1e-12);
    for (int nr : {2, 3}) {
        const KoppRecord c = get<KoppRecord>(CHAP_KOPP, nr);
        EXPECT_EQ(c.dist, 0);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(c.rot[i], i % 4 == 0 ? 1 : 0) << nr << " " << i;
    }
    EXPECT_EQ(dbm_get(CHAP_KOPP, 4, nullptr), 0);
    EXPECT_EQ(dbm_get(CHAP_KOPP, 5, nullptr), 0);
}

TEST_F(PlausiTest, PlaneFrameCouplingAxisFollowsTheNodesInXZ) {
    use_system(SYS_PLANE_FRAME);
    node(1, 0, 0, 0);
    node(2, 3, 0, 4);
    coupling(1, 1, 2, 0, 0.5);
    EXPECT_EQ(run(plausi_kopp), WORKER_DONE);
    const KoppRecord c = get<KoppRecord>(CHAP_KOPP, 1);
    EXPECT_DOUBLE_EQ(c.dist, 5);
    const auto ax = stored_x_axis(c.rot);
    EXPECT_NEAR(ax[0], 0.6, 1e-12);
    EXPECT_NEAR(ax[1], 0, 1e-12);
    EXPECT_NEAR(ax[2], 0.8, 1e-12);
}

TEST_F(PlausiTest, MembersGetLengthAndAxisAnglesOrAreDeleted) {
    material();
    section();
    node(1, 0, 0, 0);
    node(2, 3, 4, 0);
    node(3, 3, 4, 12);
    node(4, 3, 4, 0.0005);
    member(1, 1, 2);
    member(2, 2, 3);  // vertical: no azimuth
    member(3, 1, 3);
    member(4, 2, 4);  // shorter than 1 mm
    member(5, 1, 1);
    member(6, 1, 42);
    EXPECT_EQ(run(plausi_stab), WORKER_DONE);
    struct Row {
        int nr;
        double dx, dy, dz;
    } rows[] = {{1, 3, 4, 0}, {2, 0, 0, 12}, {3, 3, 4, 12}};
    for (const Row& r : rows) {
        const StabRecord s = get<StabRecord>(CHAP_STAB, r.nr);
        const double len = std::sqrt(r.dx * r.dx + r.dy * r.dy + r.dz * r.dz);
        EXPECT_DOUBLE_EQ(s.length, len);
        // The member axis from the stored angles must be the unit vector between the nodes.
        const double ax[3] = {std::cos(s.phi_z) * std::cos(s.phi_y),
                              std::sin(s.phi_z) * std::cos(s.phi_y), -std::sin(s.phi_y)};
        EXPECT_NEAR(ax[0], r.dx / len, 1e-12) << r.nr;
        EXPECT_NEAR(ax[1], r.dy / len, 1e-12) << r.nr;
        EXPECT_NEAR(ax[2], r.dz / len, 1e-12) << r.nr;
    }
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 2).phi_z, 0);
    for (int nr : {4, 5, 6}) EXPECT_EQ(dbm_get(CHAP_STAB, nr, nullptr), 0) << nr;
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "3 Stäbe ohne Länge oder mit fehlenden Knoten wurden entfernt!"});
}

TEST_F(PlausiTest, SegmentsAreCutToTheMemberLength) {
    material();
    section(1);
    section(2);
    section(3);
    struct Row {
        const char* name;
        double len;
        std::vector<int> quer;
        std::vector<float> in;
        std::vector<float> out;
    } rows[] = {
        {"three of 2 m on 5 m", 5, {1, 2, 3}, {2, 2, 2}, {2, 2, 1}},
        {"one section on 6 m", 6, {1}, {2}, {6}},
        {"last one runs to the end", 6, {1, 2}, {1, 1}, {1, 5}},
        {"a length of 0 runs to the end", 6, {1, 2, 3}, {1, 0, 3}, {1, 5}},
        {"a negative length runs to the end", 6, {1, 2, 3}, {-4, 2, 1}, {6}},
        {"eight sections", 8, {1, 2, 3, 1, 2, 3, 1, 2}, {-1, -1, -1, -1, -1, -1, -1, -1}, {8}},
        {"the eighth takes the rest",
         10,
         {1, 2, 3, 1, 2, 3, 1, 2},
         {1, 1, 1, 1, 1, 1, 1, 1},
         {1, 1, 1, 1, 1, 1, 1, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        node(1, 0, 0, 0);
        node(2, r.len, 0, 0);
        StabRecord s;
        s.nr = 1;
        s.node_a = 1;
        s.node_b = 2;
        for (size_t i = 0; i < r.quer.size(); ++i) s.seg_quer[i] = r.quer[i];
        for (size_t i = 0; i < r.in.size(); ++i) s.seg_len[i] = r.in[i];
        dbm_put(CHAP_STAB, 1, &s);
        EXPECT_EQ(run(plausi_stab), WORKER_DONE);
        s = get<StabRecord>(CHAP_STAB, 1);
        ASSERT_EQ(s.nseg, static_cast<int>(r.out.size()));
        for (size_t i = 0; i < r.out.size(); ++i) EXPECT_FLOAT_EQ(s.seg_len[i], r.out[i]) << i;
    }
}

TEST_F(PlausiTest, MemberWithBothEndsFreeInOneForceIsMarked) {
    material();
    section();
    gele(1, {-1, -1, 0, -1, -1, -1});
    gele(2, {-1, -1, -1, -1, 0, -1});
    node(1, 0, 0, 0);
    node(2, 4, 0, 0);
    node(3, 8, 0, 0);
    member(1, 1, 2, 1, 1, 2);  // free in uz only at a
    member(2, 2, 3, 1, 2, 2);  // free in ry at both ends: a moment hinge, stable
    EXPECT_EQ(run(plausi_stab), WORKER_DONE);
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 1).res_first[RES_EVLB], 0);
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 2).res_first[RES_EVLB], 0);

    member(3, 1, 3, 1, 1, 1);
    EXPECT_EQ(run(plausi_stab), WORKER_FAILED);
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 3).res_first[RES_EVLB], -1);
    EXPECT_EQ(get<StabRecord>(CHAP_STAB, 1).res_first[RES_EVLB], 0);
}

TEST_F(PlausiTest, GravityIsKeptInThePlaneOfTheSystem) {
    use_system(SYS_PLANE_FRAME);
    column();
    g_calc_header.gravity[0] = 0.3;
    g_calc_header.gravity[1] = 0.5;
    EXPECT_EQ(check(), WORKER_DONE);
    EXPECT_EQ(g_calc_header.gravity[0], 0.3);
    EXPECT_EQ(g_calc_header.gravity[1], 0);
    EXPECT_EQ(g_calc_header.gravity[2], 1);

    use_system(SYS_GRILLAGE);
    column();
    g_calc_header.gravity[0] = 0.3;
    g_calc_header.gravity[1] = 0.5;
    // A grillage lies in the x-y plane; its only load here is the self weight.
    node(2, 4, 0, 0);
    g_calc_header.self_weight_lc = 1;
    EXPECT_EQ(check(), WORKER_DONE);
    EXPECT_EQ(g_calc_header.gravity[0], 0);
    EXPECT_EQ(g_calc_header.gravity[1], 0);
}

TEST_F(PlausiTest, CancelRequestEndsTheCheckAtItsNextStep) {
    column();
    status_out(STATUS_CANCEL);
    EXPECT_EQ(check(), WORKER_CANCELLED);
}

}  // namespace
}  // namespace rumo

namespace rumo {
namespace {

// Messages go through the translation with the calculation's keys; a translation whose
// conversions differ from the source's is not used as a format.
class PlausiTranslationTest : public test::CheckFixture {
  protected:
    void SetUp() override {
        CheckFixture::SetUp();
        host_set_config_dir(dir / "config");
        RTFX_InitHost();
        std::filesystem::create_directory(dir / "loc");
        loc_set_folder(dir / "loc");
        ASSERT_TRUE(host_set("setp/LOC/Brix Eingabe", "englisch"));
        std::ofstream(dir / "loc" / "rumo_i.englisch.loc", std::ios::binary)
            << "[rumo_run]\n"
               "<Es ist kein Stab definiert!\n>No member defined!\n"
               "<Nicht definiertes Material %i in Querschnitt %i!\n>Material %s of section %i is "
               "missing!\n"
               "<Nicht definierter Querschnitt %i in Stab %i!\n>Section %i of member %i is "
               "missing!\n";
        LOC_Clear();
    }
    void TearDown() override {
        host_set("setp/LOC/Brix Eingabe", "deutsch");
        loc_set_folder({});
        LOC_Clear();
        CheckFixture::TearDown();
    }
    test::TempDir dir;
};

TEST_F(PlausiTranslationTest, MessagesAreTranslatedOnlyWithMatchingConversions) {
    struct Row {
        std::function<void()> change;
        const char* text;
    } rows[] = {
        {[] { dbm_clear(CHAP_STAB); }, "No member defined!"},
        {[] { section(2, 5); }, "Nicht definiertes Material 5 in Querschnitt 2!"},
        {[] { member(3, 1, 2, 8); }, "Section 8 of member 3 is missing!"},
    };
    for (const Row& r : rows) {
        use_system(SYS_SPACE_FRAME);
        boxes.boxes.clear();
        column();
        r.change();
        EXPECT_EQ(check(), WORKER_FAILED);
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes.back().text, r.text);
    }
}

}  // namespace
}  // namespace rumo
