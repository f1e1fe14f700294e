// The hall generator against hand numbers: the load rules of the defaults, node positions and
// numbering in closed form, purlins and bracing, the groups, load totals per load case against
// area load times area, the mono-pitch variant, an add beside a frame that keeps the frame, and
// the hall solved by the engine with reactions that balance the generated loads.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "generators/gen_writers.h"
#include "generators/hall.h"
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

MateRecord hall_steel() {
    MateRecord m;
    m.kind = 100 + MAT_STEEL;
    set_field_text(m.name, sizeof m.name, "S 235");
    m.E = 210000;
    m.G = 81000;
    m.gamma = 78.5;
    m.gamma_m = 1.1;
    return m;
}

int hall_build(FakeGenServices& gen, const FrameParams& p, int code = 1, bool loads = true) {
    model_init(SYS_SPACE_FRAME);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    sys.superposition = code;
    sys.gamma_g = 1.35;
    dbm_put(CHAP_RUMO, 1, &sys);
    return build_hall(gen, loads, p, hall_steel(), frame_default_sections());
}

std::vector<LastRecord> hall_loads_of(int lc) {
    std::vector<LastRecord> out;
    for (int i = 1; i <= dbm_mrec(CHAP_LAST); ++i) {
        LastRecord l;
        if (dbm_get(CHAP_LAST, i, &l) > 0 && l.lc == lc) out.push_back(l);
    }
    return out;
}

KnotRecord hall_node(int nr) {
    KnotRecord k;
    EXPECT_EQ(dbm_get(CHAP_KNOT, nr, &k), nr) << "node " << nr;
    return k;
}

StabRecord hall_member(int nr) {
    StabRecord m;
    EXPECT_EQ(dbm_get(CHAP_STAB, nr, &m), nr) << "member " << nr;
    return m;
}

double hall_length(int member) {
    const StabRecord m = hall_member(member);
    const KnotRecord a = hall_node(m.node_a), b = hall_node(m.node_b);
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                     (b.z - a.z) * (b.z - a.z));
}

// Σ |value| × loaded length of the member loads of a load case whose target passes `pick`.
template <class Pick>
double hall_total(int lc, Pick pick) {
    double t = 0;
    for (const LastRecord& l : hall_loads_of(lc))
        if (l.target_kind == LOAD_ON_MEMBER && pick(l)) t += std::fabs(l.x) * hall_length(l.target);
    return t;
}

TEST(HallRules, DefaultsAgainstHandNumbers) {
    const FrameParams p;
    const HallLoads l = hall_loads(p, 1, true);
    EXPECT_EQ(l.n, 7);
    EXPECT_DOUBLE_EQ(l.dx, 6.0 / 7);
    EXPECT_NEAR(l.d, std::sqrt(37.0) / 7, 1e-15);
    EXPECT_NEAR(l.d, 0.868966, 5e-7);
    EXPECT_NEAR(l.dead, 0.434483, 5e-7);
    EXPECT_NEAR(l.snow, 0.642857, 5e-7);
    EXPECT_NEAR(l.roof_windward, -0.167833, 5e-7);
    EXPECT_NEAR(l.roof_leeward, -0.260690, 5e-7);
    EXPECT_NEAR(l.ridge_x, 0.015266, 5e-7);
    EXPECT_NEAR(l.ridge_z, -0.422692, 5e-7);
    EXPECT_DOUBLE_EQ(l.wall_windward, 0.8 * 0.5 * 5);
    EXPECT_DOUBLE_EQ(l.wall_leeward, -0.5 * 0.5 * 5);
    EXPECT_DOUBLE_EQ(l.gable, 0.65);

    const HallGableForces f = hall_gable_forces(p, l.gable);
    EXPECT_NEAR(f.eaves, 4.14375, 1e-12);
    EXPECT_NEAR(f.ridge, 9.2625, 1e-12);
    // Half the gable area times wy.
    EXPECT_NEAR(2 * f.eaves + f.ridge, 0.65 * 12 * (4 + 5) / 4.0, 1e-12);
    EXPECT_NEAR(2 * f.eaves + f.ridge, 17.55, 1e-12);

    // SIA: the surface pressures per purlin and the gable pressure w1 + w4.
    FrameParams sia;
    sia.wind[1] = 1.0;
    sia.wind[2] = -0.4;
    sia.wind[3] = -0.6;
    sia.wind[4] = 0.5;
    const HallLoads s = hall_loads(sia, 2, true);
    EXPECT_DOUBLE_EQ(s.gable, 1.5);
    EXPECT_NEAR(s.roof_windward, -0.4 * s.d, 1e-15);
    EXPECT_DOUBLE_EQ(s.snow, 1.0 * 6.0 / 7);
    EXPECT_DOUBLE_EQ(s.wall_leeward, -2.5);
    // No loads, or a code the rules do not know: nothing loaded.
    EXPECT_EQ(hall_loads(p, 1, false).dead, 0);
    EXPECT_EQ(hall_loads(p, 5, true).snow, 0);
}

TEST(HallBuild, DefaultGeometryNumberingAndGroups) {
    FakeGenServices gen;
    const FrameParams p;
    ASSERT_EQ(hall_build(gen, p), 1);
    const double dx = 6.0 / 7, dz = 1.0 / 7;
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 4 * 17);
    // Frames: 16 members; bays: 15 purlins; bracing 8.
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 4 * 16 + 3 * 15 + 8);
    for (int i = 0; i <= 3; ++i) {
        const int b = (i + 1) * 100 + 1;
        const double y = 5.0 * i;
        for (int j = 0; j < 17; ++j) {
            // base, eaves + 7 steps up to the ridge, 7 steps down to the right eaves, base
            double x, z;
            if (j == 0) {
                x = 0;
                z = 0;
            } else if (j <= 8) {
                x = (j - 1) * dx;
                z = -4 - (j - 1) * dz;
            } else if (j <= 15) {
                x = 6 + (j - 8) * dx;
                z = -5 + (j - 8) * dz;
            } else {
                x = 12;
                z = 0;
            }
            const KnotRecord k = hall_node(b + j);
            EXPECT_NEAR(k.x, x, 1e-12) << b + j;
            EXPECT_NEAR(k.y, y, 1e-12) << b + j;
            EXPECT_NEAR(k.z, z, 1e-12) << b + j;
            EXPECT_EQ(k.support, j == 0 || j == 16 ? 1 : 0) << b + j;
        }
        for (int j = 0; j < 16; ++j) {
            const StabRecord m = hall_member(b + j);
            EXPECT_EQ(m.node_a, b + j);
            EXPECT_EQ(m.node_b, b + j + 1);
            const int section = j == 0 ? 1 : j == 15 ? 2 : j <= 7 ? 3 : 4;
            EXPECT_EQ(m.seg_quer[0], section) << b + j;
            EXPECT_EQ(field_text(m.name, sizeof m.name), j == 0 || j == 15 ? "Stiel" : "Riegel");
            const double length = j == 0 || j == 15 ? 4 : std::hypot(dx, dz);
            EXPECT_NEAR(hall_length(b + j), length, 1e-12) << b + j;
            // Halle, Rahmen and Rahmen i+1; no other.
            for (int g = 0; g <= 7; ++g)
                EXPECT_EQ(m.grp.contains(g), g == 0 || g == 1 || g == 4 + i) << b + j << " " << g;
        }
        if (i == 0) continue;
        for (int j = 1; j <= 15; ++j) {
            const StabRecord m = hall_member(b + j + 300);
            EXPECT_EQ(m.node_a, b + j - 100);
            EXPECT_EQ(m.node_b, b + j);
            EXPECT_NEAR(hall_length(b + j + 300), 5, 1e-12);
            const int section = j == 1 || j == 15 ? 5 : j == 8 ? 7 : 6;
            EXPECT_EQ(m.seg_quer[0], section) << b + j + 300;
            // The member's rotation is in radians: the slope's pitch.
            const double alpha = std::atan(1.0 / 6);
            EXPECT_NEAR(m.phi_x, j < 8 ? alpha : j == 8 ? 0 : -alpha, 1e-12) << b + j + 300;
            EXPECT_EQ(field_text(m.name, sizeof m.name), "Pfette");
            for (int g = 0; g <= 7; ++g) EXPECT_EQ(m.grp.contains(g), g == 0 || g == 2);
        }
    }
    const StabRecord p502 = hall_member(502);
    EXPECT_EQ(p502.node_a, 102);
    EXPECT_EQ(p502.node_b, 202);
    // Frame 0 has no purlins: 402 is a rafter of the last frame.
    EXPECT_EQ(hall_member(402).node_a, 402);

    const int braces[8][3] = {{101, 202, 9}, {102, 201, 9}, {102, 209, 8}, {109, 202, 8},
                              {109, 216, 8}, {116, 209, 8}, {116, 217, 9}, {117, 216, 9}};
    for (int k = 0; k < 8; ++k) {
        const StabRecord m = hall_member(180 + k);
        EXPECT_EQ(m.node_a, braces[k][0]) << 180 + k;
        EXPECT_EQ(m.node_b, braces[k][1]) << 180 + k;
        EXPECT_EQ(m.seg_quer[0], braces[k][2]) << 180 + k;
        EXPECT_EQ(m.hinge_a, 3);
        EXPECT_EQ(m.hinge_b, 4);
        EXPECT_EQ(field_text(m.name, sizeof m.name), "Verband");
        for (int g = 0; g <= 7; ++g) EXPECT_EQ(m.grp.contains(g), g == 0 || g == 3);
    }
    EXPECT_EQ(dbm_get(CHAP_STAB, 188, nullptr), 0);

    const char* groups[8] = {"Halle",    "Rahmen",   "Pfetten",  "Verbände",
                             "Rahmen 1", "Rahmen 2", "Rahmen 3", "Rahmen 4"};
    for (int g = 0; g < 8; ++g) {
        AgrpRecord a;
        ASSERT_EQ(dbm_get(CHAP_AGRP, g + 1, &a), g + 1);
        EXPECT_EQ(cp1252_to_utf8(field_text(a.name, sizeof a.name)), groups[g]);
    }

    // Nine sections; the bracing's material has no weight.
    const FrameSections rows = frame_default_sections();
    const int row_of[9] = {0, 0, 1, 1, 2, 2, 2, 3, 4};
    for (int n = 1; n <= 9; ++n) {
        QuerRecord q;
        ASSERT_EQ(dbm_get(CHAP_QUER, n, &q), n);
        EXPECT_EQ(field_text(q.name, sizeof q.name), rows[static_cast<size_t>(row_of[n - 1])].name);
        EXPECT_EQ(q.material, n >= 8 ? 2 : 1) << n;
    }
    MateRecord m1, m2;
    ASSERT_EQ(dbm_get(CHAP_MATE, 1, &m1), 1);
    ASSERT_EQ(dbm_get(CHAP_MATE, 2, &m2), 2);
    EXPECT_EQ(m1.gamma, 78.5);
    EXPECT_EQ(m2.gamma, 0);
    EXPECT_EQ(m2.E, 210000);
    // Supports and hinge types.
    const double gele[4][6] = {{-1, -1, -1, 0, -1, 0},
                               {-1, -1, -1, 0, 0, 0},
                               {-1, -1, -1, -1, 0, 0},
                               {-1, -1, -1, 0, 0, 0}};
    for (int t = 0; t < 4; ++t) {
        GeleRecord g;
        ASSERT_EQ(dbm_get(CHAP_GELE, t + 1, &g), t + 1);
        for (int d = 0; d < 6; ++d) EXPECT_EQ(g.spring[d], gele[t][d]) << t + 1 << " " << d;
    }
}

TEST(HallBuild, LoadsLoadCasesAndTotals) {
    FakeGenServices gen;
    const FrameParams p;
    ASSERT_EQ(hall_build(gen, p), 1);
    const char* names[8] = {"Eigengewicht", "Schnee",  "Wind +x",          "Wind -x",
                            "Wind +y",      "Wind -y", "Schiefstellung x", "Schiefstellung y"};
    const int actions[8] = {1, 2, 3, 3, 3, 3, -1, -1};
    for (int lc = 1; lc <= 8; ++lc) {
        StlbRecord r;
        ASSERT_EQ(dbm_get(CHAP_STLB, lc, &r), lc);
        EXPECT_EQ(field_text(r.name, sizeof r.name), names[lc - 1]);
        EXPECT_EQ(r.action, actions[lc - 1]) << lc;
    }
    const double slope = std::sqrt(37.0);  // one roof slope, eaves to ridge
    const double length = 15;              // 3 bays of 5 m
    // Dead load on the roof area, snow on the plan area.
    EXPECT_NEAR(hall_total(1, [](const LastRecord&) { return true; }), 0.5 * 2 * slope * length,
                1e-9);
    EXPECT_NEAR(hall_total(2, [](const LastRecord&) { return true; }), 0.75 * 12 * length, 1e-9);
    // The wall wind: both walls (4 m × 15 m) with 0.8 q0 and 0.5 q0, the end frames half.
    const auto columns = [](const LastRecord& l) { return hall_member(l.target).seg_quer[0] <= 2; };
    for (int lc : {3, 4})
        EXPECT_NEAR(hall_total(lc, columns), (0.8 + 0.5) * 0.5 * 4 * length, 1e-9) << lc;
    // Each column of an inner frame carries the full wall wind, of an end frame half of it.
    for (const LastRecord& l : hall_loads_of(3)) {
        if (l.target != 101 && l.target != 201) continue;
        EXPECT_DOUBLE_EQ(l.x, l.target == 101 ? 1.0 : 2.0);
    }
    // The slope purlins (without the ridge purlin) carry c·q0 over all but half a spacing.
    const double alpha = std::atan(1.0 / 6) * 180 / std::numbers::pi;
    const double c1 = frame_roof_coefficient(alpha), c2 = frame_roof_coefficient(-alpha);
    const auto slopes = [](const LastRecord& l) {
        const int s = hall_member(l.target).seg_quer[0];
        return s == 5 || s == 6;
    };
    EXPECT_NEAR(hall_total(3, slopes),
                (std::fabs(c1) + std::fabs(c2)) * 0.5 * (slope - slope / 14) * length, 1e-9);
    // Gable wind only on frame 0: nodal forces in y summing to half the gable area times wy.
    for (int lc : {5, 6}) {
        const std::vector<LastRecord> loads = hall_loads_of(lc);
        ASSERT_EQ(loads.size(), 3u) << lc;
        double sum = 0;
        for (const LastRecord& l : loads) {
            EXPECT_EQ(l.type, LOAD_FLK);
            EXPECT_EQ(l.target_kind, LOAD_ON_NODE);
            EXPECT_EQ(l.x, 0);
            EXPECT_EQ(l.z, 0);
            EXPECT_TRUE(l.target == 102 || l.target == 109 || l.target == 116) << l.target;
            sum += l.y;
        }
        EXPECT_NEAR(sum, (lc == 5 ? 1 : -1) * 17.55, 1e-12);
    }
    // Sway: value 3 equal on both columns, value 2 of opposite sign.
    std::map<std::pair<int, int>, LastRecord> sway;
    for (int lc : {7, 8})
        for (const LastRecord& l : hall_loads_of(lc)) {
            EXPECT_EQ(l.type, LOAD_VSR);
            sway[{lc, l.target}] = l;
        }
    EXPECT_EQ(sway.size(), 2u * 2 * 4);
    for (int b : {101, 201, 301, 401}) {
        EXPECT_EQ((sway[{7, b}].z), 150) << b;
        EXPECT_EQ((sway[{7, b + 15}].z), 150) << b;
        EXPECT_EQ((sway[{8, b}].y), 150) << b;
        EXPECT_EQ((sway[{8, b + 15}].y), -150) << b;
    }
    // The ridge purlin: full self weight and snow, and the wind of both slopes.
    std::map<std::pair<int, int>, double> ridge;
    for (int lc = 1; lc <= 4; ++lc)
        for (const LastRecord& l : hall_loads_of(lc))
            if (l.target == 609) ridge[{lc, l.type}] = l.x;
    const HallLoads hl = hall_loads(p, 1, true);
    EXPECT_DOUBLE_EQ((ridge[{1, LOAD_SGZ}]), hl.dead);
    EXPECT_DOUBLE_EQ((ridge[{2, LOAD_SPZ}]), hl.snow);
    EXPECT_NEAR((ridge[{3, LOAD_SPX}]), 0.015266, 5e-7);
    EXPECT_NEAR((ridge[{4, LOAD_SPX}]), -0.015266, 5e-7);
    EXPECT_NEAR((ridge[{3, LOAD_SPZ}]), -0.422692, 5e-7);
    EXPECT_NEAR((ridge[{4, LOAD_SPZ}]), -0.422692, 5e-7);
    ASSERT_EQ(gen.combi_calls.size(), 1u);
    EXPECT_EQ(gen.combi_calls[0][8], 100);
}

TEST(HallBuild, MonoPitchAndZeroPurlins) {
    FakeGenServices gen;
    FrameParams p;
    p.shape = 5;
    p.bay_count = 2;
    p.purlins_per_side = 2;  // n = 3
    ASSERT_EQ(hall_build(gen, p), 1);
    // Nodes: base, low eaves, 2 intermediate, high eaves, base.
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 3 * 6);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 3 * 5 + 2 * 4 + 6);
    for (int n : {1, 2, 3, 5, 6, 8, 9}) EXPECT_GT(dbm_get(CHAP_QUER, n, nullptr), 0) << n;
    for (int n : {4, 7}) EXPECT_EQ(dbm_get(CHAP_QUER, n, nullptr), 0) << n;
    const KnotRecord high = hall_node(105);
    EXPECT_EQ(high.x, 12);
    EXPECT_EQ(high.z, -5);
    EXPECT_EQ(hall_node(106).support, 2);
    for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr) {
        StabRecord m;
        if (dbm_get(CHAP_STAB, nr, &m) <= 0 || m.nr >= 180) continue;
        EXPECT_EQ(m.hinge_a, 0) << nr;
        EXPECT_EQ(m.hinge_b, 0) << nr;
    }
    std::map<int, std::array<int, 3>> got;
    for (int k = 180; k <= 185; ++k) {
        const StabRecord m = hall_member(k);
        got[k] = {m.node_a, m.node_b, m.seg_quer[0]};
    }
    EXPECT_EQ(dbm_get(CHAP_STAB, 186, nullptr), 0);
    const std::map<int, std::array<int, 3>> want = {{180, {101, 202, 9}}, {181, {102, 201, 9}},
                                                    {182, {102, 205, 8}}, {183, {105, 202, 8}},
                                                    {184, {105, 206, 9}}, {185, {106, 205, 9}}};
    EXPECT_EQ(got, want);
    // Gable wind at the low eaves (3·4 + 5)·0.65·12/16 and the high eaves (3·5 + 4)·0.65·12/16.
    std::map<int, double> gable;
    for (const LastRecord& l : hall_loads_of(5)) gable[l.target] = l.y;
    EXPECT_EQ(gable.size(), 2u);
    EXPECT_NEAR(gable[102], 17 * 0.65 * 12 / 16, 1e-12);
    EXPECT_NEAR(gable[105], 19 * 0.65 * 12 / 16, 1e-12);
    // Snow over the plan area 12 m × 10 m.
    EXPECT_NEAR(hall_total(2, [](const LastRecord&) { return true; }), 0.75 * 12 * 10, 1e-9);

    // No purlins between eaves and ridge: a gable frame has base, eaves, ridge, eaves, base.
    FakeGenServices bare;
    FrameParams q;
    q.purlins_per_side = 0;
    q.bay_count = 1;
    ASSERT_EQ(hall_build(bare, q), 1);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 2 * 5);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 2 * 4 + 3 + 8);
    EXPECT_EQ(hall_member(302).seg_quer[0], 5);
    EXPECT_EQ(hall_member(303).seg_quer[0], 7);
    EXPECT_EQ(hall_member(304).seg_quer[0], 5);
}

TEST(HallBuild, CancelWritesNothing) {
    FakeGenServices gen;
    FrameParams p;
    p.bay_count = 1;
    ASSERT_EQ(hall_build(gen, p), 1);
    const int nodes = dbm_nrec(CHAP_KNOT), members = dbm_nrec(CHAP_STAB);
    gen.generate_answer = IMPORT_CANCELLED;
    EXPECT_EQ(build_hall(gen, true, FrameParams{}, hall_steel(), frame_default_sections()), 0);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), nodes);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), members);
    EXPECT_EQ(gen.refreshes, 1);
}

TEST(HallBuild, AddedBesideAFrameKeepsTheFrame) {
    FakeGenServices gen;
    model_init(SYS_PLANE_FRAME);
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    sys.superposition = 1;
    dbm_put(CHAP_RUMO, 1, &sys);
    ASSERT_EQ(build_plane_frame(gen, true, FrameParams{}, hall_steel(), frame_default_sections()),
              1);
    koll_delete(-1);
    koll_set_factor(1, 1, 1.7);
    std::vector<KnotRecord> frame_nodes;
    for (int n = 1; n <= 5; ++n) frame_nodes.push_back(hall_node(n));
    const int load_cases = dbm_nrec(CHAP_STLB);

    gen.generate_answer = IMPORT_ADD_ALL;
    gen.insert_answer = [](InsertChoice& c) {
        c.prefix = "H";
        return true;
    };
    gen.ask_answer = false;
    gen.combi_calls.clear();
    ASSERT_EQ(build_hall(gen, true, FrameParams{}, hall_steel(), frame_default_sections()), 2);
    EXPECT_TRUE(gen.combi_calls.empty());
    EXPECT_EQ(koll_get_factor(1, 1, nullptr), 1.7);
    EXPECT_EQ(dbm_nrec(CHAP_KNOT), 5 + 68);
    EXPECT_EQ(dbm_nrec(CHAP_STAB), 4 + 117);
    EXPECT_EQ(dbm_nrec(CHAP_STLB), load_cases + 8);
    for (int n = 1; n <= 5; ++n) {
        const KnotRecord k = hall_node(n);
        EXPECT_EQ(k.x, frame_nodes[static_cast<size_t>(n - 1)].x);
        EXPECT_EQ(k.z, frame_nodes[static_cast<size_t>(n - 1)].z);
    }
    for (int m = 1; m <= 4; ++m) {
        const StabRecord s = hall_member(m);
        EXPECT_EQ(s.node_a, m);
        EXPECT_EQ(s.node_b, m + 1);
        EXPECT_TRUE(s.grp.contains(0)) << m;  // the frame's group
    }
    AgrpRecord g;
    ASSERT_EQ(dbm_get(CHAP_AGRP, 1, &g), 1);
    EXPECT_EQ(field_text(g.name, sizeof g.name), "Rahmen");
    // The hall's purlins went into a group of their own, not the frame's.
    int purlins = 0;
    for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr) {
        StabRecord s;
        if (dbm_get(CHAP_STAB, nr, &s) <= 0) continue;
        if (field_text(s.name, sizeof s.name) == "H_Pfette") {
            ++purlins;
            EXPECT_FALSE(s.grp.contains(0)) << nr;
        }
    }
    EXPECT_EQ(purlins, 45);
    // The bay's bracing refers to nodes of the second frame, mapped like the frame itself.
    int bracing = 0;
    for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr) {
        StabRecord s;
        if (dbm_get(CHAP_STAB, nr, &s) <= 0 || field_text(s.name, sizeof s.name) != "H_Verband")
            continue;
        ++bracing;
        EXPECT_GT(dbm_get(CHAP_KNOT, s.node_a, nullptr), 0);
        EXPECT_GT(dbm_get(CHAP_KNOT, s.node_b, nullptr), 0);
    }
    EXPECT_EQ(bracing, 8);
    EXPECT_TRUE(gen.messages.empty()) << gen.messages[0];
}

// The generated hall solved by the engine, with static section values in place of the profiles.
class HallSolve : public test::LinearFixture {
  protected:
    static void static_sections() {
        const test::Section sec;
        for (int n = 1; n <= 9; ++n) {
            QuerRecord q;
            if (dbm_get(CHAP_QUER, n, &q) <= 0) continue;
            q.IQT = IQT_STATIC;
            q.Ax = sec.area;
            q.I1 = sec.i1;
            q.I2 = sec.i2;
            q.Ix = sec.it;
            dbm_put(CHAP_QUER, n, &q);
        }
    }
};

TEST_F(HallSolve, ReactionsBalanceTheGeneratedLoads) {
    FakeGenServices gen;
    FrameParams p;
    p.sway_ratio = 0;  // imperfections act only in the second-order calculation
    ASSERT_EQ(hall_build(gen, p, 1), 1);
    const test::Section sec;
    static_sections();
    g_calc_header = system();
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());
    // Self weight of columns, rafters and purlins; the bracing weighs nothing.
    const double weighed = 8 * 4.0 + 4 * 2 * std::sqrt(37.0) + 3 * 15 * 5.0;
    const double self = 78.5 * sec.area * 1e-4 * weighed;
    const double hand_z[2] = {0.5 * 2 * std::sqrt(37.0) * 15 + self, 0.75 * 12 * 15};
    for (int pos = 1; pos <= 6; ++pos) {
        const StlbRecord lc = load_case(pos);
        EXPECT_EQ(lc.run_status, 1) << "load case " << pos;
        double r[3] = {0, 0, 0};
        for (int i = 0; i <= 3; ++i)
            for (int n : {(i + 1) * 100 + 1, (i + 1) * 100 + 17}) {
                const ResultRecord res = node_result(n, pos);
                for (int d = 0; d < 3; ++d) r[d] += res.val[6 + d];
            }
        const double scale =
            std::max({std::fabs(lc.sums[0]), std::fabs(lc.sums[1]), std::fabs(lc.sums[2]), 1.0});
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(r[d], lc.sums[d], 1e-9 * scale) << "load case " << pos << " dof " << d;
        if (pos <= 2) {
            EXPECT_NEAR(lc.sums[2], hand_z[pos - 1], 1e-9 * hand_z[pos - 1]) << pos;
        }
        if (pos == 5) {
            EXPECT_NEAR(lc.sums[1], 17.55, 1e-9);
        }
    }
}

// Every hall shape: the purlins' rotation about their axis is the slope's pitch in radians, and
// the roof wind that the engine sums from the applied loads is the Part's pressure coefficient
// times the velocity pressure over the purlins' slope widths, acting normal to each slope. The
// expected numbers are worked out here from the rules themselves, not from the generator.
struct HallShapeCase {
    const char* name;
    int shape;
    double width, eaves, ridge;  // [m]
    int bays, purlins;
};

void PrintTo(const HallShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class HallShapes : public HallSolve, public ::testing::WithParamInterface<HallShapeCase> {};

// The external pressure coefficient of a roof slope of β degrees.
double rule_roof_coefficient(double beta) {
    if (beta <= 0) return -0.6;
    if (beta < 25) return 1.3 * std::sin(beta * std::numbers::pi / 180) - 0.6;
    return std::min(beta / 50 - 0.2, 0.8);
}

TEST_P(HallShapes, PurlinsTurnWithTheSlopeAndRoofWindActsNormalToIt) {
    const HallShapeCase& c = GetParam();
    FrameParams p;
    p.shape = c.shape;
    p.width = c.width;
    p.eaves_height = c.eaves;
    p.ridge_height = c.ridge;
    p.bay_count = c.bays;
    p.purlins_per_side = c.purlins;
    p.sway_ratio = 0;
    FakeGenServices gen;
    ASSERT_EQ(hall_build(gen, p, 1), 1);

    const bool gable = c.shape < 3;
    const int n = c.purlins + 1;
    const double span = gable ? c.width / 2 : c.width;
    const double alpha = std::atan((c.ridge - c.eaves) / span);  // radians
    const double alpha_deg = alpha * 180 / std::numbers::pi;
    const double d = std::hypot(span / n, (c.ridge - c.eaves) / n);  // slope width per purlin
    const double q0 = p.wind[0], e = p.frame_spacing, L = c.bays * e;

    // Left slope and mono-pitch purlins +α, the ridge purlin 0, right slope -α.
    int purlins = 0;
    for (int nr = 1; nr <= dbm_mrec(CHAP_STAB); ++nr) {
        StabRecord m;
        if (dbm_get(CHAP_STAB, nr, &m) <= 0 || field_text(m.name, sizeof m.name) != "Pfette")
            continue;
        ++purlins;
        const double x = hall_node(m.node_b).x;
        const double want = !gable || x < span - 1e-9 ? alpha : x < span + 1e-9 ? 0 : -alpha;
        EXPECT_NEAR(m.phi_x, want, 1e-12) << "purlin " << nr << " at x = " << x;
        EXPECT_LE(std::fabs(m.phi_x), std::numbers::pi / 2) << "purlin " << nr;
    }
    EXPECT_EQ(purlins, c.bays * (gable ? 2 * n + 1 : n + 1));

    static_sections();
    g_calc_header = system();
    ASSERT_EQ(run(), RUN_OK) << ::testing::PrintToString(texts());

    // Wind +x (3) and -x (4). Gable: each slope carries its coefficient over n + 1/2 purlin
    // widths (eaves purlin half, ridge purlin whole), the left slope's normal pointing (sin α,
    // cos α) into the roof, the right slope's (-sin α, cos α). Mono-pitch: one slope of n widths
    // with the normal (sin α, cos α). Walls: 0.8 q0 pressure windward, 0.5 q0 suction leeward,
    // both pushing along the wind.
    const double cw = rule_roof_coefficient(alpha_deg), cl = rule_roof_coefficient(-alpha_deg);
    double fz3, fx3, fz4, fx4;
    if (gable) {
        const double slope = L * (n + 0.5) * d * q0;
        fz3 = fz4 = slope * std::cos(alpha) * (cw + cl);
        fx3 = L * q0 * c.eaves * (0.8 + 0.5) + slope * std::sin(alpha) * (cw - cl);
        fx4 = -fx3;
    } else {
        const double slope = L * n * d * q0;
        fz3 = slope * std::cos(alpha) * cw;
        fz4 = slope * std::cos(alpha) * cl;
        fx3 = L * q0 * (0.8 * c.eaves + 0.5 * c.ridge) + slope * std::sin(alpha) * cw;
        fx4 = -L * q0 * (0.8 * c.ridge + 0.5 * c.eaves) + slope * std::sin(alpha) * cl;
    }
    // Wind +y: half the gable area (W (he + hr) / 2) under 1.3 q0.
    const double fy5 = 1.3 * q0 * c.width * (c.eaves + c.ridge) / 4;

    const StlbRecord w3 = load_case(3), w4 = load_case(4), w5 = load_case(5);
    EXPECT_NEAR(w3.sums[2], fz3, 1e-9 * (1 + std::fabs(fz3)));
    EXPECT_NEAR(w3.sums[0], fx3, 1e-9 * (1 + std::fabs(fx3)));
    EXPECT_NEAR(w3.sums[1], 0, 1e-9);
    EXPECT_NEAR(w4.sums[2], fz4, 1e-9 * (1 + std::fabs(fz4)));
    EXPECT_NEAR(w4.sums[0], fx4, 1e-9 * (1 + std::fabs(fx4)));
    EXPECT_NEAR(w5.sums[1], fy5, 1e-9 * fy5);
    if (std::string(c.name) == "default_gable") {
        // The default hall's roof is lifted by 47.55 kN under wind from +x.
        EXPECT_NEAR(w3.sums[2], -47.55, 0.005);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllShapes, HallShapes,
    ::testing::Values(HallShapeCase{"default_gable", 0, 12, 4, 5, 3, 6},
                      HallShapeCase{"pinned_gable_20m", 1, 20, 5, 6.5, 2, 4},
                      HallShapeCase{"hinged_gable_steep", 2, 12, 4, 10, 2, 3},
                      HallShapeCase{"gable_without_intermediate_purlins", 0, 10, 4, 5, 1, 0},
                      HallShapeCase{"mono_clamped", 3, 12, 4, 5, 3, 6},
                      HallShapeCase{"mono_pinned_falling", 4, 10, 6, 4, 2, 3},
                      HallShapeCase{"mono_hinged_steep", 5, 8, 3, 9, 2, 2}),
    [](const ::testing::TestParamInfo<HallShapeCase>& row) { return row.param.name; });

}  // namespace
}  // namespace rumo
