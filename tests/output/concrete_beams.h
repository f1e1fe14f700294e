// Calculated concrete beams for the tests of the reinforced-concrete design chapter: C30/37 with
// B500 after EN 1992-1-1 with the German annex, simply supported over 6 m with 200 kN at a quarter
// and at three quarters of the span, so that V = 200 kN at the supports and M = 300 kNm between
// the loads. Member 1 is a 30 x 60 cm rectangle with 5 cm edge distances (d = 55 cm) and a strut
// angle of cot θ = 1.2; member 2, when asked for, the same beam as a circle of 40 cm, hinged to
// the first.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/model_rules.h"
#include "store/record_store.h"
#include "store/records.h"

namespace rumo::test {

// A member name full of markup that fills its field.
inline constexpr char kConcreteMemberName[] = "Bal}ken\\par{x}yz";
static_assert(sizeof kConcreteMemberName - 1 == sizeof StabRecord::name);

// C30/37: f_ck, the strains of the parabola in per mille, f_yk and ε_yd = 434.8 / 200000.
inline void put_concrete_material(int nr) {
    MateRecord m;
    m.nr = nr;
    m.kind = 1100 + MAT_CONCRETE;
    m.E = 33000;
    m.G = 13750;
    m.gamma_m = 1.5;
    m.strength[0] = 30;
    m.strength[1] = -2.0;
    m.strength[2] = -3.5;
    m.strength[3] = 500;
    m.extra1 = 2.174;
    m.extra3 = 1.15;
    dbm_put(CHAP_MATE, nr, &m);
}

// A designed section `nr` of type `iqt` and material 1 on a new object made from `object`, whose
// handle is added to `handles` (the caller deletes them); edge distances 5 cm.
inline QuerRecord concrete_section(int nr, int iqt, const SectionObject& object,
                                   std::vector<int>& handles) {
    QuerRecord q;
    q.nr = nr;
    q.IQT = iqt;
    q.material = 1;
    q.npro = 1;
    std::fill(std::begin(q.pro), std::end(q.pro), -1);
    q.pro[0] = section_object_add(object);
    handles.push_back(q.pro[0]);
    q.btyp = BTYP_DESIGN;
    q.maxm = 4.0;
    q.brny = q.brnz = 5.0;
    return q;
}

// The plane model with the beams, calculated, its load case flagged for output and member results
// at the quarters of the span. Returns the calculation's result.
inline int concrete_beams(bool with_circle, std::vector<int>& handles) {
    model_init(SYS_PLANE_FRAME);
    SystemRecord s;
    dbm_get(CHAP_RUMO, 1, &s);
    s.norm = 1100;
    dbm_put(CHAP_RUMO, 1, &s);
    g_calc_header = s;
    put_concrete_material(1);
    QuerRecord rect = concrete_section(1, IQT_RECTANGLE, make_solid_rectangle(30, 60), handles);
    rect.Ax = 1800;
    rect.I1 = 540000;
    rect.I2 = 135000;
    rect.Ix = 370800;
    rect.thet = static_cast<float>(std::atan(1 / 1.2) * 180 / std::numbers::pi);
    dbm_put(CHAP_QUER, 1, &rect);
    QuerRecord circle = concrete_section(2, IQT_CIRCLE, make_ellipse(40, 40, 0), handles);
    circle.Ax = 1256.6;
    circle.I1 = circle.I2 = 125664;
    circle.Ix = 251327;
    dbm_put(CHAP_QUER, 2, &circle);

    // Supports: 1 pinned, 2 a roller; 3 a hinge about y.
    for (int nr : {1, 2, 3}) {
        GeleRecord g;
        g.nr = nr;
        for (int d = 0; d < 6; ++d) g.spring[d] = nr == 3 && d != 4 ? -1.0 : 0.0;
        if (nr < 3) g.spring[2] = -1.0;
        if (nr == 1) g.spring[0] = -1.0;
        dbm_put(CHAP_GELE, nr, &g);
    }
    // The circle follows the rectangle on the same line, hinged at its start.
    const int beams = with_circle ? 2 : 1;
    for (int n = 1; n <= beams + 1; ++n) {
        KnotRecord k;
        k.nr = n;
        k.x = 6.0 * (n - 1);
        k.support = n == 1 ? 1 : 2;
        dbm_put(CHAP_KNOT, n, &k);
    }
    for (int m = 1; m <= beams; ++m) {
        StabRecord b;
        b.nr = m;
        b.node_a = m;
        b.node_b = m + 1;
        b.hinge_a = m == 2 ? 3 : 0;
        b.nseg = 1;
        b.seg_quer[0] = m;
        std::memcpy(b.name, kConcreteMemberName, sizeof b.name);
        dbm_put(CHAP_STAB, m, &b);
        for (double a : {0.25, 0.75}) {
            LastRecord l;
            l.target_kind = LOAD_ON_MEMBER;
            l.target = m;
            l.lc = 1;
            l.type = 11;  // point force, global x, y, z at relative position a
            l.z = 200;
            l.a = a;
            l.ref = 8;
            dbm_put(CHAP_LAST, 0, &l);
        }
    }
    lastfall_sync(0);
    const int result = calc_run(RUN_LINEAR);
    StlbRecord lc;
    dbm_get(CHAP_STLB, 1, &lc);
    lc.output = 1;
    dbm_put(CHAP_STLB, 1, &lc);
    ListRecord list;
    dbm_get(CHAP_LIST, 1, &list);
    list.at_discontinuities = 0;
    list.divisions = 4;
    dbm_put(CHAP_LIST, 1, &list);
    return result;
}

// The rectangular beam of concrete_beams continued over two spans of 6 m (supports at x = 0, 6
// and 12 m) under 200/3 kN/m along gravity (+z): M = -q L^2 / 8 = -300 kNm over the middle
// support and 150 kNm at x = 1.5 and 3.0 m of each span (3 q L x / 8 - q x^2 / 2). Results every
// 1.5 m, the load case flagged for output.
inline int concrete_continuous_beam(std::vector<int>& handles) {
    model_init(SYS_PLANE_FRAME);
    SystemRecord s;
    dbm_get(CHAP_RUMO, 1, &s);
    s.norm = 1100;
    dbm_put(CHAP_RUMO, 1, &s);
    g_calc_header = s;
    put_concrete_material(1);
    QuerRecord rect = concrete_section(1, IQT_RECTANGLE, make_solid_rectangle(30, 60), handles);
    rect.Ax = 1800;
    rect.I1 = 540000;
    rect.I2 = 135000;
    rect.Ix = 370800;
    dbm_put(CHAP_QUER, 1, &rect);
    for (int nr : {1, 2}) {
        GeleRecord g;
        g.nr = nr;
        g.spring[2] = -1.0;
        if (nr == 1) g.spring[0] = -1.0;
        dbm_put(CHAP_GELE, nr, &g);
    }
    for (int n = 1; n <= 3; ++n) {
        KnotRecord k;
        k.nr = n;
        k.x = 6.0 * (n - 1);
        k.support = n == 1 ? 1 : 2;
        dbm_put(CHAP_KNOT, n, &k);
    }
    for (int m = 1; m <= 2; ++m) {
        StabRecord b;
        b.nr = m;
        b.node_a = m;
        b.node_b = m + 1;
        b.nseg = 1;
        b.seg_quer[0] = 1;
        dbm_put(CHAP_STAB, m, &b);
        LastRecord l;
        l.target_kind = LOAD_ON_MEMBER;
        l.target = m;
        l.lc = 1;
        l.type = 18;  // line load, global z, from start to end of the member
        l.x = l.y = 200.0 / 3.0;
        l.ref = 8;
        dbm_put(CHAP_LAST, 0, &l);
    }
    lastfall_sync(0);
    const int result = calc_run(RUN_LINEAR);
    StlbRecord lc;
    dbm_get(CHAP_STLB, 1, &lc);
    lc.output = 1;
    dbm_put(CHAP_STLB, 1, &lc);
    ListRecord list;
    dbm_get(CHAP_LIST, 1, &list);
    list.at_discontinuities = 0;
    list.divisions = 4;
    dbm_put(CHAP_LIST, 1, &list);
    return result;
}

}  // namespace rumo::test
