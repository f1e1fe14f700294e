// Small models on the program's store for the engine's tests: builders for the input chapters and
// a recorder of the messages shown, under two fixtures. CheckFixture runs steps of the input check
// as the worker does; LinearFixture builds in engineering units, runs whole jobs through calc_run
// and reads the result chapter by object and load case.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "engine/plausi.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tests/support/recording_sinks.h"

namespace rumo::test {

constexpr double RIGID = -1.0;  // spring value of a rigid degree of freedom
constexpr double FREE = 0.0;

// Section values in the record's units (cm2, cm4) and E, G in N/mm2.
struct Section {
    double area = 53.8, i1 = 8356.0, i2 = 604.0, it = 20.1;
    double e = 210000.0, g = 81000.0;
    // Products in kN and m.
    double ea() const { return e * 1e3 * area * 1e-4; }
    double ei1() const { return e * 1e3 * i1 * 1e-8; }
    double ei2() const { return e * 1e3 * i2 * 1e-8; }
    double git() const { return g * 1e3 * it * 1e-8; }
};

// The builders both fixtures share.
class ModelFixture : public ::testing::Test {
  public:
    struct Load {
        int kind = LOAD_ON_NODE, target = 1, lc = 1, type = 3;
        double x = 0, y = 0, z = 0, a = 0, b = 0;
        int ref = 0;
    };

  protected:
    void TearDown() override {
        dbm_free_chapters();
        messages_reset();
    }

    // An empty position of the system type, with the program's start message shown.
    static void new_model(int type) {
        messages_reset();
        msg_out('I', "KV-RUMO");
        model_init(type);
    }

    // Spring values of the six degrees of freedom (< 0 rigid, 0 free).
    static void gele(int nr, std::array<double, 6> spring) {
        GeleRecord g;
        g.nr = nr;
        for (int k = 0; k < 6; ++k) g.spring[k] = spring[static_cast<size_t>(k)];
        dbm_put(CHAP_GELE, nr, &g);
    }
    static void kosy(int nr, double phi_x, double phi_y, double phi_z) {
        KosyRecord k;
        k.nr = nr;
        k.phi_x = phi_x;
        k.phi_y = phi_y;
        k.phi_z = phi_z;
        dbm_put(CHAP_KOSY, nr, &k);
    }
    static void node(int nr, double x, double y, double z, int support = 0, int kosy_nr = 0) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        k.support = support;
        k.kosy = kosy_nr;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    static StabRecord member_record(int nr, int a, int b, int quer, int hinge_a, int hinge_b) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.seg_quer[0] = quer;
        s.hinge_a = hinge_a;
        s.hinge_b = hinge_b;
        return s;
    }
    static void coupling(int nr, int a, int b, int hinge = 0, double hinge_pos = 0) {
        KoppRecord c;
        c.nr = nr;
        c.node_a = a;
        c.node_b = b;
        c.hinge = hinge;
        c.hinge_pos = hinge_pos;
        dbm_put(CHAP_KOPP, nr, &c);
    }
    // A load as entered; returns its record number.
    static int load(const Load& in) {
        LastRecord l;
        l.target_kind = in.kind;
        l.target = in.target;
        l.lc = in.lc;
        l.type = in.type;
        l.x = in.x;
        l.y = in.y;
        l.z = in.z;
        l.a = in.a;
        l.b = in.b;
        l.ref = in.ref;
        return dbm_put(CHAP_LAST, 0, &l);
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes.boxes) t.push_back(b.text);
        return t;
    }

    RecordingMessages boxes;
};

// The input check: the calculation's system record is the type's default, the test flags start
// cleared.
class CheckFixture : public ModelFixture {
  protected:
    void SetUp() override { use_system(SYS_SPACE_FRAME); }
    void TearDown() override {
        ModelFixture::TearDown();
        g_test_flags = 0;
    }

    void use_system(int type) {
        new_model(type);
        g_calc_header = default_system_record(type);
        g_test_flags = 0;
    }

    static void material(int nr = 1) {
        MateRecord m;
        m.nr = nr;
        m.E = 210000;
        m.G = 81000;
        dbm_put(CHAP_MATE, nr, &m);
    }
    static void section(int nr = 1, int mat = 1, int dbz = 0) {
        QuerRecord q;
        q.nr = nr;
        q.material = mat;
        q.DBZ = dbz;
        q.Ax = 53.8;
        q.I1 = 8356;
        q.I2 = 604;
        q.Ix = 20.1;
        q.hy = 15;
        q.hz = 30;
        dbm_put(CHAP_QUER, nr, &q);
    }
    static void member(int nr, int a, int b, int quer = 1, int hinge_a = 0, int hinge_b = 0) {
        const StabRecord s = member_record(nr, a, b, quer, hinge_a, hinge_b);
        dbm_put(CHAP_STAB, nr, &s);
    }
    static void load_case(int lc) {
        StlbRecord s;
        s.nr = lc;
        dbm_put(CHAP_STLB, lc, &s);
    }

    // A calculable model: a 4 m column from a fixed base, one section and material, a load case
    // with a node force at the top.
    void column() {
        material();
        section();
        gele(1, {-1, -1, -1, -1, -1, -1});
        node(1, 0, 0, 0, 1);
        node(2, 0, 0, 4);
        member(1, 1, 2);
        load_case(1);
        load({.kind = LOAD_ON_NODE, .target = 2, .lc = 1, .type = 3, .x = 10});
    }

    // Runs `body` as the worker does; returns its exit code.
    int run(const std::function<void()>& body) { return run_worker_body(body); }
    int check(int renumber = 1) {
        return run([renumber] { plausi_check(renumber); });
    }

    template <class R>
    static R get(int ic, int nr) {
        R r;
        EXPECT_NE(dbm_get(ic, nr, &r), 0) << "chapter " << ic << " record " << nr;
        return r;
    }
};

// Whole calculations: the calculation's system record is the position's.
class LinearFixture : public ModelFixture {
  protected:
    void SetUp() override { use_system(SYS_SPACE_FRAME); }

    void use_system(int type) {
        new_model(type);
        SystemRecord sys;
        dbm_get(CHAP_RUMO, 1, &sys);
        g_calc_header = sys;
    }

    template <class F>
    static void edit_system(F change) {
        SystemRecord sys;
        dbm_get(CHAP_RUMO, 1, &sys);
        change(sys);
        dbm_put(CHAP_RUMO, 1, &sys);
    }

    // Material and section `nr` (the same number for both).
    static void section(int nr, const Section& s) {
        MateRecord m;
        m.nr = nr;
        m.kind = MAT_STEEL;
        m.E = s.e;
        m.G = s.g;
        m.gamma = 78.5;
        m.gamma_m = 1.1;
        dbm_put(CHAP_MATE, nr, &m);
        QuerRecord q;
        q.nr = nr;
        q.IQT = IQT_STATIC;
        q.material = nr;
        q.npro = 1;
        q.Ax = s.area;
        q.I1 = s.i1;
        q.I2 = s.i2;
        q.Ix = s.it;
        dbm_put(CHAP_QUER, nr, &q);
    }
    static void member(int nr, int a, int b, int quer = 1, int hinge_a = 0, int hinge_b = 0,
                       double phi_x_deg = 0) {
        StabRecord s = member_record(nr, a, b, quer, hinge_a, hinge_b);
        s.nseg = 1;
        s.phi_x = phi_x_deg * DEG_TO_RAD_MEMBER;
        dbm_put(CHAP_STAB, nr, &s);
    }
    // Node force (type 5, global) and node moment (type 6, global).
    static void node_force(int nr, int lc, double fx, double fy, double fz) {
        add_load(LOAD_ON_NODE, nr, lc, 5, fx, fy, fz);
    }
    static void node_moment(int nr, int lc, double mx, double my, double mz) {
        add_load(LOAD_ON_NODE, nr, lc, 6, mx, my, mz);
    }
    // Uniform line load over the whole member, global direction x, y or z (types 16..18).
    static void member_line_load(int nr, int lc, int dir, double q) {
        add_load(LOAD_ON_MEMBER, nr, lc, 16 + dir, q, q, 0, 0.0, 0.0, 8);
    }
    // Point force on a member at relative position a, global x, y, z (type 11).
    static void member_point_force(int nr, int lc, double a, double fx, double fy, double fz) {
        add_load(LOAD_ON_MEMBER, nr, lc, 11, fx, fy, fz, a, 0.0, 8);
    }
    static void add_load(int kind, int target, int lc, int type, double x, double y, double z,
                         double a = 0, double b = 0, int ref = 0) {
        load({.kind = kind,
              .target = target,
              .lc = lc,
              .type = type,
              .x = x,
              .y = y,
              .z = z,
              .a = a,
              .b = b,
              .ref = ref});
    }

    // Load-case records for the loads and the self weight, then the job through the worker
    // thread.
    int run(int job = RUN_LINEAR) {
        lastfall_sync(system().self_weight_lc);
        return calc_run(job);
    }

    static ResultRecord result(int kind, int nr, int lc_position = 1) {
        int ic_object = kind == RESULT_NODE     ? CHAP_KNOT
                        : kind == RESULT_MEMBER ? CHAP_STAB
                                                : CHAP_KOPP;
        int first = 0;
        if (kind == RESULT_NODE) {
            KnotRecord k;
            EXPECT_GT(dbm_get(ic_object, nr, &k), 0);
            first = k.res_first[RES_EVLB];
        } else if (kind == RESULT_MEMBER) {
            StabRecord s;
            EXPECT_GT(dbm_get(ic_object, nr, &s), 0);
            first = s.res_first[RES_EVLB];
        } else {
            KoppRecord c;
            EXPECT_GT(dbm_get(ic_object, nr, &c), 0);
            first = c.res_first[RES_EVLB];
        }
        ResultRecord r;
        EXPECT_GT(dbm_get(CHAP_EVLB, first + lc_position - 1, &r), 0)
            << "kind " << kind << " object " << nr;
        EXPECT_EQ(r.kind, kind);
        EXPECT_EQ(r.obj, nr);
        return r;
    }
    static ResultRecord node_result(int nr, int lc_position = 1) {
        return result(RESULT_NODE, nr, lc_position);
    }
    static ResultRecord member_result(int nr, int lc_position = 1) {
        return result(RESULT_MEMBER, nr, lc_position);
    }
    static StlbRecord load_case(int lc) {
        StlbRecord s;
        EXPECT_GT(dbm_get(CHAP_STLB, lc, &s), 0);
        return s;
    }
    static SystemRecord system() {
        SystemRecord s;
        dbm_get(CHAP_RUMO, 1, &s);
        return s;
    }
};

// Relative closeness with a floor for values near zero.
inline ::testing::AssertionResult near_rel(double actual, double expected, double rel,
                                           double floor = 1e-12) {
    const double tol = rel * std::max(std::fabs(expected), floor);
    if (std::fabs(actual - expected) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected << " by "
                                         << actual - expected << " (allowed " << tol << ")";
}

}  // namespace rumo::test
