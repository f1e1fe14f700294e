// A small steel frame with a connection of every kind, on the position "pos.rmo" in a folder of
// the test's own, with the global profile database and the shipped templates:
//
//   node 1 (0,0,0) and node 6 (6,0,0) on supports, node 5 (3,4,4) on a support;
//   columns HEB 200: member 1 from 1 to 2 (0,0,4), member 5 from 6 to 4 (6,0,4);
//   girders IPE 300: member 2 from 2 to 3 (3,0,4), member 3 from 3 to 4;
//   member 4, IPE 300, from 3 to 5 along +y, pinned at its start.
//
// Column bases at nodes 1, 5 and 6; a hinged beam connection of member 4 at node 3; a splice of
// members 2 and 3 at node 3; frame corners at nodes 2 and 4.
#pragma once

#include <cmath>
#include <cstring>

#include "handover/steel_conn.h"
#include "platform/host/host.h"
#include "platform/sections_db/section_db.h"
#include "platform/sections_db/section_db_objects.h"
#include "store/section_link.h"
#include "tests/engine/model_fixture.h"
#include "tests/support/temp_dir.h"

namespace rumo::test {

class ConnFrame : public LinearFixture {
  protected:
    static constexpr int IPE300 = 1;
    static constexpr int HEB200 = 2;
    static constexpr int PINNED = 2;

    void SetUp() override {
        LinearFixture::SetUp();
        host_set_config_dir(dir_ / "config");
        RTFX_SetCurrentFile(("\"" + (dir_ / "pos.rmo").string() + "\"").c_str());
        host_set_suite_value("vorlagendir", RUMO_TEMPLATE_SOURCE);
        section_db_connect();
        g_section_db.project = TEQ_DB_Open((dir_ / "pos.teq").string(), TEQ_DB_CREATE);
        g_section_db.global = TEQ_DB_Open(RUMO_PROFILE_DB, TEQ_DB_OPEN);
        ASSERT_GE(g_section_db.global, 0) << TEQ_DB_LastError();
        MateRecord m;
        m.nr = 1;
        m.kind = MAT_STEEL;
        std::strcpy(m.name, "S 235");
        m.E = 210000;
        m.G = 81000;
        m.gamma = 78.5;
        m.gamma_m = 1.1;
        m.strength[0] = 235;
        dbm_put(CHAP_MATE, 1, &m);
        profile(IPE300, "IPE 300");
        profile(HEB200, "HEB 200");
        sections_update();
        gele(1, {RIGID, RIGID, RIGID, RIGID, RIGID, RIGID});
        gele(PINNED, {RIGID, RIGID, RIGID, RIGID, FREE, FREE});
        g_steel_conn_positions.fill({});
    }
    void TearDown() override {
        section_objects_release();
        TEQ_DB_Close(g_section_db.project);
        TEQ_DB_Close(g_section_db.global);
        g_section_db = {};
        g_steel_conn_positions.fill({});
        LinearFixture::TearDown();
    }

    static void profile(int nr, const char* name) {
        QuerRecord q;
        q.nr = nr;
        q.material = 1;
        q.npro = 1;
        std::strcpy(q.name, name);
        for (int i = 0; i < 4; ++i) q.fv[i] = 1.0;
        for (int i = 4; i < 8; ++i) q.fv[i] = 0.2;
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        dbm_put(CHAP_QUER, nr, &q);
    }
    // A member with the direction angles the program keeps in the record.
    static void bar(int nr, int a, int b, int quer = IPE300, int hinge_a = 0, int hinge_b = 0) {
        KnotRecord ka, kb;
        dbm_get(CHAP_KNOT, a, &ka);
        dbm_get(CHAP_KNOT, b, &kb);
        const double dx = kb.x - ka.x, dy = kb.y - ka.y, dz = kb.z - ka.z;
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        StabRecord s = member_record(nr, a, b, quer, hinge_a, hinge_b);
        s.nseg = 1;
        s.seg_len[0] = static_cast<float>(len);
        s.length = len;
        s.phi_y = -std::asin(dz / len);
        s.phi_z = std::hypot(dx, dy) > 1e-9 ? std::atan2(dy, dx) : 0;
        dbm_put(CHAP_STAB, nr, &s);
    }

    void every_kind() {
        node(1, 0, 0, 0, 1);
        node(2, 0, 0, 4);
        node(3, 3, 0, 4);
        node(4, 6, 0, 4);
        node(5, 3, 4, 4, 1);
        node(6, 6, 0, 0, 1);
        bar(1, 1, 2, HEB200);
        bar(2, 2, 3);
        bar(3, 3, 4);
        bar(4, 3, 5, IPE300, PINNED);
        bar(5, 6, 4, HEB200);
    }

    // A downward load on the girders in load case 1, which acts in action 1, calculated.
    void calculate() {
        member_line_load(2, 1, 2, -10);
        member_line_load(3, 1, 2, -10);
        ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
        StlbRecord lc;
        ASSERT_GT(dbm_get(CHAP_STLB, 1, &lc), 0);
        lc.action = 1;
        dbm_put(CHAP_STLB, 1, &lc);
    }

    TempDir dir_;
};

}  // namespace rumo::test
