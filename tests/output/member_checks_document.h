// A calculated beam of steel and timber and its document of the design checks per member, for the
// tests that read the document back.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "engine/calc_state.h"
#include "output/member_checks.h"
#include "output/output_codes.h"
#include "output/result_document.h"
#include "platform/rtf/rtf_document.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/model_rules.h"

namespace rumo::test {

// A beam over two spans, checked at `divisions` + 1 points of each member: member 1 a welded I of
// IPE 200's plates in S235 (gamma_M 1.0), 5 m under 40 kN/m, far beyond its limit; member 2 a C24
// rectangle 10 x 20 cm, 4 m under 2 kN/m.
inline void write_checks_document(const std::filesystem::path& path, std::vector<int>& handles,
                                  int divisions = 2) {
    // Starts from an empty store, so the result does not depend on what the caller has done
    // before. The caller gets the profile handles and has to delete them once the document is
    // written.
    dbm_free_chapters();
    model_init(SYS_PLANE_FRAME);
    int r = 0;
    for (const DokuRecord& rec : output_list_pack({OUT_LB_HEADING, 11000, 11341, 11342}))
        dbm_put(CHAP_DOKU, ++r, &rec);
    SystemRecord s;
    dbm_get(CHAP_RUMO, 1, &s);
    s.norm = 100;
    dbm_put(CHAP_RUMO, 1, &s);
    // The calculation's global header gets the same values as the stored record, including the
    // norm set just above.
    g_calc_header = s;

    MateRecord steel;
    steel.nr = 1;
    steel.kind = 101;
    steel.E = 210000;
    steel.G = 81000;
    steel.gamma_m = 1.0;
    steel.strength[0] = 235;
    steel.extra1 = 1.0;
    steel.extra2 = 1.0;
    steel.extra3 = 0.5;
    dbm_put(CHAP_MATE, 1, &steel);
    MateRecord timber;
    timber.nr = 2;
    timber.kind = 102;
    timber.E = 11000;
    timber.G = 690;
    timber.gamma_m = 1.3;
    const double strengths[4] = {14.5, 21.0, 24.0, 4.0};
    std::copy(strengths, strengths + 4, timber.strength);
    timber.extra1 = 0.5;
    timber.extra2 = 1.0;
    timber.extra3 = 0.7;
    timber.service_class = 1;
    dbm_put(CHAP_MATE, 2, &timber);

    // Section, material and shape share one number: section 1 is the steel I, section 2 the timber
    // rectangle, and below member m takes section m.
    const SectionObject shapes[2] = {make_welded_i(10, 0.85, 10, 0.85, 20, 0.56),
                                     make_solid_rectangle(10, 20)};
    for (int nr : {1, 2}) {
        QuerRecord q;
        q.nr = nr;
        q.material = nr;
        q.npro = 1;
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        q.pro[0] = section_object_add(shapes[nr - 1]);
        handles.push_back(q.pro[0]);
        // The stored values are read from the profile itself, so the calculation and the checks
        // work with the same section. The torsion constant is the sum of its open and its closed
        // part.
        SectionValues v;
        TEQEXT_GetValues(q.pro[0], v);
        double angle = 0;
        q.IQT = TEQEXT_GetInfo(q.pro[0], angle);
        q.Ax = v.v[SV_AREA];
        q.I1 = v.v[SV_I1];
        q.I2 = v.v[SV_I2];
        q.Ix = v.v[SV_IT_OPEN] + v.v[SV_IT_CELLS];
        dbm_put(CHAP_QUER, nr, &q);
    }
    GeleRecord pin, roller;
    pin.nr = 1;
    roller.nr = 2;
    // -1 makes a direction rigid. The pin holds X and Z, the roller only Z; as only node 1 is
    // pinned, the beam can lengthen freely.
    pin.spring[0] = pin.spring[2] = roller.spring[2] = -1.0;
    dbm_put(CHAP_GELE, 1, &pin);
    dbm_put(CHAP_GELE, 2, &roller);
    const double xs[3] = {0, 5, 9};
    for (int n = 1; n <= 3; ++n) {
        KnotRecord k;
        k.nr = n;
        k.x = xs[n - 1];
        k.support = n == 1 ? 1 : 2;
        dbm_put(CHAP_KNOT, n, &k);
    }
    for (int m = 1; m <= 2; ++m) {
        StabRecord b;
        b.nr = m;
        b.node_a = m;
        b.node_b = m + 1;
        b.nseg = 1;
        b.seg_quer[0] = m;
        // The name is single-byte text: \xE4 is ä in Latin-1, so both names are 6 bytes long. The
        // escape ends at the g, which is not a hex digit.
        std::memcpy(b.name, m == 1 ? "Tr\xE4ger" : "Pfette", 6);
        dbm_put(CHAP_STAB, m, &b);
        LastRecord l;
        l.target_kind = LOAD_ON_MEMBER;
        l.target = m;
        l.lc = 1;
        l.type = 18;
        l.x = l.y = m == 1 ? 40.0 : 2.0;
        l.ref = 8;
        dbm_put(CHAP_LAST, 0, &l);
    }
    lastfall_sync(0);
    // On failure ASSERT leaves only this function; the caller carries on, with the handles already
    // filled.
    ASSERT_EQ(calc_run(RUN_LINEAR), RUN_OK);
    StlbRecord c;
    dbm_get(CHAP_STLB, 1, &c);
    c.output = 1;
    dbm_put(CHAP_STLB, 1, &c);
    ListRecord list;
    dbm_get(CHAP_LIST, 1, &list);
    list.at_discontinuities = 0;
    // Two divisions give three points per member: for the 5 m span 0, 2.5 and 5 m, the second
    // being its middle.
    list.divisions = divisions;
    list.stress_step_section = 2.0;
    dbm_put(CHAP_LIST, 1, &list);

    rtf_register_member_checks();
    ASSERT_EQ(RTFX_OpenDoc(path.c_str(), RTFX_MODE_NEW, 1, nullptr), 1);
    ASSERT_EQ(rtf_write_document(), 1);
    ASSERT_EQ(RTFX_CloseDoc(0), 1);
    // Empties the writer table again, so later tests do not inherit this chapter.
    rtf_writers() = RtfWriters{};
}

}  // namespace rumo::test
