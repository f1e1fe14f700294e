// The portal frame of the sample position.
#include "tests/frame/sample_position.h"

#include <cstring>

#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"

namespace rumo::sample {

// Writes a small plane frame into the store and can widen it to a grid. Records refer to each
// other by number: nodes to support 1, members to section 1, the section to material 1, and the
// load to its node and load case. The grid function first runs the portal function, then replaces
// only the nodes and members, so the support, material and section written before stay in place
// for the new records to refer to.
void build_portal_frame() {
    model_init(SYS_PLANE_FRAME);

    GeleRecord fixed;
    fixed.nr = 1;
    for (double& s : fixed.spring) s = -1;  // rigid in every degree of freedom
    dbm_put(CHAP_GELE, 1, &fixed);

    MateRecord steel;
    steel.nr = 1;
    steel.kind = MAT_STEEL;
    std::strncpy(steel.name, "S 235", sizeof steel.name - 1);
    steel.E = 210000;
    steel.G = 81000;
    steel.alpha_t = 1.2e-5;
    steel.gamma = 78.5;
    steel.gamma_m = 1.1;
    steel.strength[0] = 235;
    steel.extra1 = steel.extra2 = 1.0;
    steel.extra3 = 0.5;
    dbm_put(CHAP_MATE, 1, &steel);

    // IPE 300 of the global profile database: the name is resolved when the position is opened;
    // until then the record carries the published values (cm, cm², cm⁴).
    QuerRecord ipe;
    ipe.nr = 1;
    ipe.IQT = IQT_UNRESOLVED;
    ipe.npro = 1;
    ipe.material = 1;
    std::strncpy(ipe.name, "IPE 300", sizeof ipe.name - 1);
    ipe.hy = 15.0;
    ipe.hz = 30.0;
    ipe.Ax = 53.8;
    ipe.Ix = 20.1;
    ipe.I1 = 8356;
    ipe.I2 = 604;
    for (int i = 0; i < 4; ++i) ipe.fv[i] = 1.0;
    for (int i = 4; i < 8; ++i) ipe.fv[i] = 0.2;
    for (int& p : ipe.pro) p = -1;
    dbm_put(CHAP_QUER, 1, &ipe);

    // z points down: the beam 4 m above the supports.
    const double xz[NODES][2] = {{0, 0}, {0, -4}, {6, -4}, {6, 0}};
    // The nodes run up the left column, along the beam and down the right column, so member i can
    // simply join nodes i + 1 and i + 2.
    for (int i = 0; i < NODES; ++i) {
        KnotRecord k;
        k.nr = i + 1;
        // Support 1 is the rigid record written above; only the two column bases, nodes 1 and 4,
        // refer to it.
        k.support = (i == 0 || i == NODES - 1) ? 1 : 0;
        k.x = xz[i][0];
        k.z = xz[i][1];
        dbm_put(CHAP_KNOT, k.nr, &k);
    }
    for (int i = 0; i < MEMBERS; ++i) {
        StabRecord s;
        s.nr = i + 1;
        s.node_a = i + 1;
        s.node_b = i + 2;
        s.nseg = 1;
        s.seg_quer[0] = 1;
        // Index 1 is the beam from node 2 to node 3. The lengths are written out, not computed, so
        // they must be changed together with the coordinates in xz.
        s.seg_len[0] = i == 1 ? 6.0f : 4.0f;
        s.length = i == 1 ? 6.0 : 4.0;
        dbm_put(CHAP_STAB, s.nr, &s);
    }

    StlbRecord lc;
    lc.nr = 1;
    lc.output = 1;
    std::strncpy(lc.name, "Wind", sizeof lc.name - 1);
    dbm_put(CHAP_STLB, 1, &lc);

    LastRecord wind;
    wind.target_kind = LOAD_ON_NODE;
    // Node 2 lies at (0, -4), the top of the left column.
    wind.target = 2;
    wind.lc = 1;
    wind.type = LOAD_FGK;
    wind.ref = 1;
    wind.x = 10.0;  // kN in global x
    dbm_put(CHAP_LAST, 0, &wind);
}

void build_frame_grid(int bays, int storeys) {
    build_portal_frame();
    dbm_clear(CHAP_KNOT);
    dbm_clear(CHAP_STAB);
    const int across = bays + 1;
    // Numbers run along each level from 1 without gaps: with 2 bays a level has 3 nodes, so column
    // 1 on level 2 is node 2 * 3 + 1 + 1 = 8.
    auto node_nr = [&](int column, int level) { return level * across + column + 1; };
    for (int level = 0; level <= storeys; ++level) {
        for (int column = 0; column < across; ++column) {
            KnotRecord k;
            k.nr = node_nr(column, level);
            k.support = level == 0 ? 1 : 0;
            k.x = 6.0 * column;
            k.z = -4.0 * level;
            dbm_put(CHAP_KNOT, k.nr, &k);
        }
    }
    int nr = 0;
    // The counter is captured by reference, so columns and beams share one gapless numbering from
    // 1.
    auto member = [&](int a, int b, float length) {
        StabRecord s;
        s.nr = ++nr;
        s.node_a = a;
        s.node_b = b;
        s.nseg = 1;
        s.seg_quer[0] = 1;
        s.seg_len[0] = length;
        s.length = length;
        dbm_put(CHAP_STAB, s.nr, &s);
    };
    // Level 0 holds only the bases and gets no beams. Each storey adds bays + 1 columns and bays
    // beams: 2 bays and 3 storeys give 3 * (3 + 2) = 15 members.
    for (int level = 1; level <= storeys; ++level) {
        for (int column = 0; column < across; ++column)
            member(node_nr(column, level - 1), node_nr(column, level), 4.0f);
        for (int column = 0; column < bays; ++column)
            member(node_nr(column, level), node_nr(column + 1, level), 6.0f);
    }
}

}  // namespace rumo::sample
