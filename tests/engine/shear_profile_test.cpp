// A cantilever of a rolled profile from the global profile database, calculated with and without
// shear deformation: the profile brings its shear areas, so the shear-flexible tip deflection is
// P L³/(3 E I) + P L/(G A_s) with A_s from the published dimensions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/host/host.h"
#include "platform/sections/teq.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "store/section_link.h"
#include "tests/engine/model_fixture.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {
namespace {

class ShearOfProfiles : public LinearFixture {
  protected:
    void SetUp() override {
        LinearFixture::SetUp();
        host_set_config_dir(dir.path());
        section_db_connect();
        g_section_db.project = TEQ_DB_Open((dir / "pos.teq").string(), TEQ_DB_CREATE);
        g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        ASSERT_GE(g_section_db.project, 0);
        ASSERT_GE(g_section_db.global, 0) << TEQ_DB_LastError();
    }
    void TearDown() override {
        section_objects_release();
        TEQ_DB_Close(g_section_db.project);
        TEQ_DB_Close(g_section_db.global);
        g_section_db = {};
        LinearFixture::TearDown();
    }

    // Tip deflection of a plane cantilever of length `length` under a tip force `p` (kN, along
    // z), with or without shear deformation.
    double tip_deflection(double length, double p, bool shear) {
        use_system(SYS_PLANE_FRAME);
        MateRecord m;
        m.nr = 1;
        m.kind = MAT_STEEL;
        m.E = kE;
        m.G = kG;
        m.gamma = 78.5;
        m.gamma_m = 1.1;
        dbm_put(CHAP_MATE, 1, &m);
        QuerRecord q;
        q.nr = 1;
        q.material = 1;
        q.npro = 1;
        std::strncpy(q.name, "IPE 300", sizeof q.name - 1);
        for (int i = 0; i < 4; ++i) q.fv[i] = 1.0;
        for (int i = 4; i < 8; ++i) q.fv[i] = 0.2;
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        dbm_put(CHAP_QUER, 1, &q);
        sections_update();
        gele(1, {RIGID, FREE, RIGID, FREE, RIGID, FREE});
        node(1, 0, 0, 0, 1);
        node(2, length, 0, 0);
        member(1, 1, 2);
        node_force(2, 1, 0, 0, p);
        edit_system([shear](SystemRecord& s) { s.shear_def = shear ? 1 : 0; });
        EXPECT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
        return node_result(2).val[DOF_UZ];
    }

    static constexpr double kE = 210000, kG = 81000;  // N/mm2
    TempDir dir;
};

TEST_F(ShearOfProfiles, CantileverDeflectsByBendingAndShear) {
    // IPE 300: h 300, b 150, tw 7.1, tf 10.7 mm; published I.y 8356 cm4. The web between the
    // flanges' middle lines carries the shear: A_s = 0.71 (30 - 1.07) = 20.54 cm2.
    const double a_s = 0.71 * (30 - 1.07) * 1e-4;  // m2
    const double ei = kE * 1e3 * 8356e-8;          // kNm2
    const double ga = kG * 1e3 * a_s;              // kN
    const double L = 2.0, P = 50.0;
    const double bending = tip_deflection(L, P, false);
    const double both = tip_deflection(L, P, true);
    EXPECT_TRUE(near_rel(bending, P * L * L * L / (3 * ei), 1e-3));
    EXPECT_TRUE(near_rel(both, P * L * L * L / (3 * ei) + P * L / ga, 1e-3));
    // The part of the shear alone, independent of the bending stiffness.
    EXPECT_TRUE(near_rel(both - bending, P * L / ga, 1e-6));
}

}  // namespace
}  // namespace rumo::test
