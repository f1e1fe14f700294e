// The conversion table: every chapter and old version, loaded from files that
// tests/data/model_load/make_old_models.py packed from the old byte offsets, compared with the
// expected current record byte for byte.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/material_db.h"
#include "store/model_convert.h"
#include "store/model_load.h"
#include "store/model_rules.h"
#include "store/records.h"
#include "tests/store/model_load_support.h"

namespace rumo {
namespace {

using test::from_pattern;

// One expected record: chapter, record number, the record as the conversion table makes it.
struct Row {
    // Goes into the failure trace while the row is checked. All rows of a file run through one
    // loop, so this text is what tells two failing rows of the same chapter apart.
    const char* what;
    // Chapter number (CHAP_...) of the current model under which the converted record is looked
    // up. It can differ from the chapter name in the old file: the "STEU" rows look in CHAP_STLB.
    int ic;
    // Number under which the converted record is stored. Where the record type carries its own
    // number, the builder has to set that to the same value, because it is compared as well.
    int nr;
    // Takes the chapter and record number as arguments and keeps just the builder inside, so rows
    // of different record types fit in one vector.
    std::function<void(int ic, int nr)> check;
};

// Turns a builder for a record of type R into a type-erased row. R is named explicitly at each
// call, because it cannot be deduced from a lambda passed as a std::function.
template <typename R>
Row row(const char* what, int ic, int nr, std::function<R()> build) {
    // The builder is copied into the closure and runs when the row is checked, not when the table
    // is made. By then the file is loaded, and a builder that captures anything must hold it by
    // value.
    return {what, ic, nr, [build](int c, int n) { test::expect_record(c, n, build()); }};
}

// Writes the text through the project's own field routine instead of strcpy, since the whole field
// takes part in the byte comparison, including what follows the text. Callers pass sizeof of the
// array member, which works only on the array itself, not on a pointer to it.
void name(char* field, size_t size, const char* text) {
    set_field_text(field, size, text);
}

// ---------------------------------------------------------------- v1.rmo, model version 10.60

SystemRecord rumo_v1_base(int sys_type) {
    // Starts from the default record, so fields that are not assigned here or in the row are
    // expected at their defaults. Shared by the v1 and v1_old tables, which then set gravity, and
    // in the older file also theory.
    SystemRecord s = default_system_record(0);
    set_system_type(s, sys_type);
    // The system rows of all model versions in this document expect -1 here and 1.35 for gamma_g,
    // including version 3, where the row's title gives the file's gamma_g as 0.
    s.current_group = -1;
    s.shear_def = 1;
    s.self_weight_lc = 3;
    s.half_band = 17;
    s.gamma_g = 1.35;
    s.quake_code = 0;
    s.norm = 200;
    return s;
}

MateRecord mate_v1_base(int nr, const char* n, double E, double G, double alpha, double gamma,
                        double gamma_m) {
    // Sets just what the material rows have in common. Kind, strengths, the extra values and the
    // service class stay as MateRecord constructs them; the row "other letter, full name" expects
    // exactly that, while the steel and timber rows fill them in afterwards.
    MateRecord m;
    m.nr = nr;
    name(m.name, sizeof m.name, n);
    m.E = E;
    m.G = G;
    m.alpha_t = alpha;
    m.gamma = gamma;
    m.gamma_m = gamma_m;
    return m;
}

QuerRecord quer_v1_base(int nr, const char* n) {
    // The section as a 10.60 file yields it. The v1_old and version 2 rows reuse it and overwrite
    // the fields that come out differently there, so a value changed here changes the expectation
    // for three files.
    QuerRecord q;
    q.nr = nr;
    q.IQT = 100;
    q.material = 1;
    q.DBZ = -12;
    q.mirr = -2;
    name(q.name, sizeof q.name, n);
    q.dphi = 0.25;
    q.phi_y1 = 0.125;
    q.hy = 20;
    q.hz = 20;
    q.Ax = 78;
    q.A1 = 10;
    q.A2 = 30;
    q.Ix = 59.5;
    q.I1 = 5696;
    q.I2 = 2003;
    q.phi_s = 0.0625;
    // Four values, each standing twice in a row: entries 0 and 1 are 1.0, 2 and 3 are 1.5, 4 and 5
    // are 0.25, 6 and 7 are 0.5.
    const double fv[8] = {1.0, 1.0, 1.5, 1.5, 0.25, 0.25, 0.5, 0.5};
    for (int k = 0; k < 8; ++k) q.fv[k] = fv[k];
    q.npro = 1;
    // Iterates by reference, so the array in the record is changed. Each entry becomes -1, also
    // those beyond npro; the version 3 rows do the same over their pattern.
    for (int32_t& h : q.pro) h = -1;
    q.btyp = BTYP_SEPARATE_EDGES;
    q.minm = 0.5;
    q.maxm = 4.0;
    q.brny = q.brnz = 3.5;
    return q;
}

KnotRecord knot_v1(int nr, float x, float y, float z, uint32_t grp) {
    // Coordinates such as 1.5, -2.25 and 0.5 are exact in binary, so passing them as float loses
    // nothing and the byte comparison holds whatever the width of the record's fields.
    KnotRecord k;
    k.nr = nr;
    k.kosy = 4;
    k.support = 2;
    k.x = x;
    k.y = y;
    k.z = z;
    // Only the first word of the group mask is set. 0xA sets bits 1 and 3, and the second node's 0
    // leaves the mask without a group in this word.
    k.grp.bits[0] = grp;
    return k;
}

KoppRecord kopp_v1(int nr, double hinge_pos, const char* n) {
    // The hinge position and the name are parameters because they depend on the model version: the
    // 10.60 file gives 0.75 and "K-1", while both rows of the 10.00 file expect 0.5 and an empty
    // name.
    KoppRecord k;
    k.nr = nr;
    k.node_a = 1;
    k.node_b = 2;
    k.kosy = 4;
    k.hinge = 3;
    k.hinge_pos = hinge_pos;
    k.dist = 1.25;
    name(k.name, sizeof k.name, n);
    k.grp.bits[0] = 0x3;
    return k;
}

StabRecord stab_v1(int nr, int nseg, const char* n) {
    // Hinge_b, length, loads and result positions are not set, so they are expected as StabRecord
    // constructs them.
    StabRecord s;
    s.nr = nr;
    s.node_a = 1;
    s.node_b = 2;
    s.hinge_a = 3;
    // The expected count after conversion, not the one in the file: the row with 12 segments
    // passes 8 and the row with -3 passes 0, so the count ends up between 0 and the eight places
    // of the arrays.
    s.nseg = nseg;
    const int quer[8] = {5, 5, 6, 6, 7, 7, 8, 8};
    const float len[8] = {0.5f, 0.5f, 1, 1, 1.5f, 1.5f, 2, 2};
    // Fills all eight places whatever nseg is. A member with nseg 0 or 2 is therefore still
    // expected to carry eight sections and lengths: the conversion limits the count but does not
    // clear the places behind it.
    for (int k = 0; k < 8; ++k) {
        s.seg_quer[k] = quer[k];
        s.seg_len[k] = len[k];
    }
    s.phi_x = 0.5;
    s.phi_y = -0.25;
    s.phi_z = 1.5;
    name(s.name, sizeof s.name, n);
    s.grp.bits[0] = 0x5;
    return s;
}

std::vector<Row> v1_rows() {
    // Each row names the record type, the chapter, the number to look up and a builder without
    // captures. The order has no influence on the result, because each row fetches its own record.
    return {
        row<SystemRecord>("RUMO 1", CHAP_RUMO, 1,
                          [] {
                              SystemRecord s = rumo_v1_base(SYS_PLANE_FRAME);
                              s.gravity[0] = 0;
                              s.gravity[1] = 0;
                              s.gravity[2] = -1;
                              return s;
                          }),
        row<KosyRecord>("KOSY 1", CHAP_KOSY, 4,
                        [] {
                            KosyRecord k;
                            // The same 4 as in the row's record number. If the two differ, the
                            // lookup still finds the record, but the comparison fails on this
                            // field.
                            k.nr = 4;
                            k.phi_x = 10.5;
                            k.phi_y = -20.25;
                            k.phi_z = 30;
                            return k;
                        }),
        row<GeleRecord>("GELE 1", CHAP_GELE, 2,
                        [] {
                            GeleRecord g;
                            g.nr = 2;
                            // The six springs mix -1, 0 and positive values, and one_sided below
                            // mixes -1, 0 and 1, so a swapped or shifted component shows up in at
                            // least one of the two arrays.
                            const double spring[6] = {-1, 0, 1500, 2.5, 0, -1};
                            const int16_t one_sided[6] = {0, 1, -1, 1, -1, 0};
                            for (int i = 0; i < 6; ++i) {
                                g.spring[i] = spring[i];
                                g.one_sided[i] = one_sided[i];
                            }
                            return g;
                        }),
        row<MateRecord>("MATE 1 A: steel with the steel limits", CHAP_MATE, 1,
                        [] {
                            MateRecord m =
                                mate_v1_base(1, "Alu-Blech", 70000, 27000, 2.5e-5, 27, 1.1);
                            // The file's letter is "A", yet the expected kind is steel; there is
                            // no separate kind for it in this row. Its strength of 160 and extra3
                            // of 0.5 tell it apart from the steel rows further down.
                            m.kind = MAT_STEEL;
                            m.strength[0] = 160;
                            m.extra1 = 1;
                            m.extra2 = 1;
                            m.extra3 = 0.5;
                            return m;
                        }),
        row<MateRecord>("MATE 1 H: timber", CHAP_MATE, 2,
                        [] {
                            MateRecord m = mate_v1_base(2, "Fichte S10", 10000, 500, 5e-6, 5, 1.3);
                            m.kind = MAT_TIMBER;
                            m.strength[0] = 14;
                            m.strength[1] = 21;
                            m.strength[2] = 24;
                            m.strength[3] = 2.5;
                            // Two divided by the shear strength fvk, which sits in strength[3]: 2
                            // / 2.5 = 0.8. The divisor is a double, so this is no integer
                            // division. The result must be the same double as the conversion's,
                            // since the records are compared by bytes.
                            m.extra1 = 2 / 2.5;
                            m.extra2 = m.extra3 = 1;
                            m.service_class = 1;
                            return m;
                        }),
        row<MateRecord>("MATE 1 S2", CHAP_MATE, 3,
                        [] {
                            MateRecord m =
                                mate_v1_base(3, "St 52-3", 210000, 81000, 1.2e-5, 78.5, 1.1);
                            m.kind = MAT_STEEL;
                            m.strength[0] = 240;
                            // Extra3 is not set for the S materials, so it stays at the record's
                            // default, unlike the "A" material above, which expects 0.5.
                            m.extra1 = m.extra2 = 1;
                            return m;
                        }),
        row<MateRecord>("MATE 1 S1: a name the database does not know stays steel", CHAP_MATE, 4,
                        [] {
                            MateRecord m =
                                mate_v1_base(4, "St 37", 210000, 81000, 1.2e-5, 78.5, 1.1);
                            m.kind = MAT_STEEL;
                            m.strength[0] = 235;
                            m.extra1 = m.extra2 = 1;
                            return m;
                        }),
        row<MateRecord>("MATE 1 other letter, full name", CHAP_MATE, 5,
                        [] {
                            // The temporary string lives until the end of the full return
                            // expression, so the pointer from c_str() is valid while mate_v1_base
                            // copies the text. Kind and strengths stay at their defaults, as the
                            // letter selects neither steel nor timber.
                            return mate_v1_base(5, std::string(31, 'N').c_str(), 30000, 12500, 1e-5,
                                                25, 1.5);
                        }),
        row<MateRecord>("MATE 1 H with fvk 0", CHAP_MATE, 6,
                        [] {
                            MateRecord m = mate_v1_base(6, "Kiefer", 11000, 550, 5e-6, 5, 1.3);
                            m.kind = MAT_TIMBER;
                            m.strength[0] = 14;
                            m.strength[1] = 21;
                            m.strength[2] = 24;
                            // With fvk 0 the quotient 2 / fvk has no value, so 1 is expected
                            // instead. strength[3] is left at its default. This is the one MATE
                            // record that ConversionCounts expects to be reported as corrected.
                            m.extra1 = 1;
                            m.extra2 = m.extra3 = 1;
                            m.service_class = 1;
                            return m;
                        }),
        row<QuerRecord>("QUER 1", CHAP_QUER, 5, [] { return quer_v1_base(5, "HEB 200"); }),
        row<KnotRecord>("KNOT 1 a", CHAP_KNOT, 1, [] { return knot_v1(1, 1.5f, -2.25f, 3, 0xA); }),
        row<KnotRecord>("KNOT 1 b", CHAP_KNOT, 2, [] { return knot_v1(2, 4, 0, 0.5f, 0); }),
        row<KoppRecord>("KOPP 1", CHAP_KOPP, 1, [] { return kopp_v1(1, 0.75, "K-1"); }),
        row<StabRecord>("STAB 1, nseg 12", CHAP_STAB, 1, [] { return stab_v1(1, 8, "Stiel"); }),
        row<StabRecord>("STAB 1, nseg -3", CHAP_STAB, 2, [] { return stab_v1(2, 0, ""); }),
        row<LastRecord>("LAST 1", CHAP_LAST, 1,
                        [] {
                            // A load has no number of its own set here; it is found by its
                            // position in the chapter, record 1. The target is identified by the
                            // pair of target_kind and target.
                            LastRecord l;
                            l.target_kind = LOAD_ON_MEMBER;
                            l.target = 1;
                            l.lc = 2;
                            l.type = 9;
                            l.ref = 7;
                            l.a = 0.5;
                            l.b = 2;
                            l.x = -1.5;
                            l.y = 3.25;
                            return l;
                        }),
        row<KollRecord>("KOLL 1: collective 1", CHAP_KOLL, 2,
                        [] {
                            KollRecord k;
                            // The record number is one above the collective number in the file:
                            // collective 1 becomes record 2 and collective 4 becomes record 5.
                            k.nr = 2;
                            // Factor 0 is 1 in both collectives of this file, while the factors at
                            // 2 and 3 differ between them. Places not assigned keep the default of
                            // KollRecord.
                            k.factor[0] = 1;
                            k.factor[2] = 1.5;
                            k.factor[3] = -0.5;
                            return k;
                        }),
        row<KollRecord>("KOLL 1: collective 4", CHAP_KOLL, 5,
                        [] {
                            KollRecord k;
                            k.nr = 5;
                            k.factor[0] = 1;
                            k.factor[2] = 2;
                            return k;
                        }),
        row<StlbRecord>("STEU 1", CHAP_STLB, 2,
                        [] {
                            // The old chapter "STEU" is stored as STLB, so the type and the
                            // chapter of this row are those of the target. Fields that are not set
                            // here are expected at their defaults.
                            StlbRecord s;
                            s.nr = 2;
                            s.output = 1;
                            name(s.name, sizeof s.name, "Eigengewicht");
                            return s;
                        }),
        row<StlbRecord>("STEU 1, 20-character name", CHAP_STLB, 3,
                        [] {
                            StlbRecord s;
                            s.nr = 3;
                            s.output = 1;
                            // Twenty letters, A to T. A name of this length has to arrive whole,
                            // so a conversion that gives up the last letter to a terminating zero
                            // fails here.
                            name(s.name, sizeof s.name, "ABCDEFGHIJKLMNOPQRST");
                            return s;
                        }),
        row<AgrpRecord>("AGRP 1", CHAP_AGRP, 3,
                        [] {
                            // Fills the record from the seeded test pattern, and the assignments
                            // after it replace single fields. Fields not assigned are thus
                            // expected with pattern values, which shows that the conversion
                            // carries them over. The seed has to agree with the one used when the
                            // file was packed.
                            AgrpRecord a = from_pattern<AgrpRecord>(7);
                            a.nr = 3;
                            a.state = 2;
                            return a;
                        }),
        row<ViewRecord>("VIEW 1 a", CHAP_VIEW, 1, [] { return from_pattern<ViewRecord>(11); }),
        row<ViewRecord>("VIEW 1 b", CHAP_VIEW, 2, [] { return from_pattern<ViewRecord>(12); }),
        row<ViewRecord>("VIEW default beyond the file", CHAP_VIEW, 3,
                        [] { return default_view_record(2); }),
    };
}

// ---------------------------------------------------------------- v1_old.rmo, model version 10.00

std::vector<Row> v1_old_rows() {
    // The same chapter versions as in v1.rmo, but under model version 10.00. The rows cover fields
    // whose meaning depends on the model version of the file and not on the chapter version; the
    // titles name the limits, such as 10.04 and 10.21.
    return {
        row<SystemRecord>("RUMO 1 grillage, gravity 0", CHAP_RUMO, 1,
                          [] {
                              SystemRecord s = rumo_v1_base(SYS_GRILLAGE);
                              // Set after set_system_type in the base builder. The grillage row of
                              // version 3 expects the same -1, while the plane and space frame
                              // rows do not assign theory at all.
                              s.theory = -1;
                              s.gravity[0] = s.gravity[1] = 0;
                              // The title's gravity 0 comes out as 1 in the third component, while
                              // the row of v1.rmo expects -1 there.
                              s.gravity[2] = 1;
                              return s;
                          }),
        row<QuerRecord>("QUER 1 below 10.04 and 10.21", CHAP_QUER, 5,
                        [] {
                            QuerRecord q = quer_v1_base(5, "HEB 200");
                            // Four fields differ from the 10.60 section: IQT is 200 instead of
                            // 100, dphi 0 instead of 0.25, npro 0 instead of 1 and mirr 0 instead
                            // of -2. The rest of the base record must come out the same for both
                            // files.
                            q.IQT = 200;
                            q.dphi = 0;
                            q.npro = 0;
                            q.mirr = 0;
                            return q;
                        }),
        row<KoppRecord>("KOPP 1 below 10.01 and 10.51", CHAP_KOPP, 1,
                        [] { return kopp_v1(1, 0.5, ""); }),
        row<KoppRecord>("KOPP 1 below 10.01 and 10.51 b", CHAP_KOPP, 2,
                        [] { return kopp_v1(2, 0.5, ""); }),
        row<StabRecord>("STAB 1 below 10.36", CHAP_STAB, 1, [] { return stab_v1(1, 2, ""); }),
    };
}

// ---------------------------------------------------------------- v2.rmo, model version 11.5

ResultRecord result(int seed, int c, int kind, int obj) {
    // The pattern has to come first, since it fills the whole record and would overwrite the four
    // key fields. The values in between stay as the pattern gives them, because results pass
    // through the loading unchanged.
    ResultRecord r = from_pattern<ResultRecord>(seed);
    r.source = 2;
    r.case_nr = c;
    r.kind = kind;
    r.obj = obj;
    return r;
}

std::vector<Row> v2_rows() {
    // Kept in a local vector and not returned at once, because the EVNB and EVN1 rows are appended
    // from small tables at the end.
    std::vector<Row> rows = {
        row<SystemRecord>("RUMO 2", CHAP_RUMO, 1,
                          [] {
                              SystemRecord s = from_pattern<SystemRecord>(3);
                              s.version = 11.5;
                              set_system_type(s, SYS_SPACE_FRAME);
                              s.doc_sort = 1;
                              s.norm = 200;
                              s.quake_code = 0;
                              s.superposition = 2;
                              s.kled_dyn = 3;
                              s.gamma_g = 1.35;
                              s.current_group = -1;
                              // Number of different cases among the results, not the highest case
                              // number. The EVNB table below holds cases 1, 2 and 3, which gives
                              // 3; the EVN1 table holds cases 1 and 4, which gives 2.
                              s.n_evnb_coll = 3;
                              s.n_evn1_coll = 2;
                              return s;
                          }),
        row<KosyRecord>("KOSY 2", CHAP_KOSY, 8,
                        [] {
                            // The angles and the number are set over the pattern, and whatever
                            // else the record holds keeps the pattern's bytes.
                            KosyRecord k = from_pattern<KosyRecord>(17);
                            k.nr = 8;
                            k.phi_x = 15.0;
                            k.phi_y = -30.0;
                            k.phi_z = 45.0;
                            return k;
                        }),
        row<GeleRecord>("GELE 2", CHAP_GELE, 6,
                        [] {
                            GeleRecord g = from_pattern<GeleRecord>(19);
                            g.nr = 6;
                            const double springs[6] = {-1.0, 0.0, 1500.0, 2.5, 0.0, -1.0};
                            std::copy(springs, springs + 6, g.spring);
                            return g;
                        }),
        row<MateRecord>("MATE 2 H", CHAP_MATE, 7,
                        [] {
                            // The builder for version 1 serves here too, since it fills common
                            // fields only. The timber values follow the same rule as there: with
                            // strength[3] = 3, extra1 is 2 / 3.
                            MateRecord m = mate_v1_base(7, "Buche", 12500, 650, 5e-6, 7, 1.3);
                            m.kind = MAT_TIMBER;
                            m.strength[0] = 16;
                            m.strength[1] = 26;
                            m.strength[2] = 30;
                            m.strength[3] = 3;
                            m.extra1 = 2.0 / 3.0;
                            m.extra2 = m.extra3 = 1;
                            m.service_class = 1;
                            return m;
                        }),
        row<QuerRecord>("QUER 2 static values", CHAP_QUER, 9,
                        [] {
                            // Starts from the version 1 section and replaces what differs for
                            // static values: no profile parts (npro 0), mirr 1 and dphi 0.5. The
                            // entries of pro remain -1 from the base.
                            QuerRecord q = quer_v1_base(9, "Werte");
                            q.IQT = IQT_STATIC;
                            q.dphi = 0.5;
                            q.mirr = 1;
                            q.npro = 0;
                            return q;
                        }),
        row<KnotRecord>("KNOT 2", CHAP_KNOT, 5,
                        [] {
                            KnotRecord k;
                            k.nr = 5;
                            k.kosy = 4;
                            k.support = 2;
                            k.mark = -1;
                            k.eq_pos = 7;
                            k.eq_max = 11;
                            k.x = 1.5;
                            k.y = -2.5;
                            k.z = 4;
                            k.mass = 12;
                            k.load_count = 2;
                            k.load_first = 14;
                            // Each result chapter has its own place in res_first, addressed by the
                            // RES_ constants. The numbers 21, 31 and 41 differ so that a mix-up of
                            // two chapters is noticed; the coupling row uses 22, 32, 42 and the
                            // member row 23, 33, 43 for the same reason.
                            k.res_first[RES_EVLB] = 21;
                            k.res_first[RES_EVNB] = 31;
                            k.res_first[RES_EVDB] = 41;
                            k.grp.bits[0] = 0x9;
                            return k;
                        }),
        row<KoppRecord>("KOPP 2", CHAP_KOPP, 3,
                        [] {
                            KoppRecord k;
                            k.nr = 3;
                            k.node_a = 1;
                            k.node_b = 2;
                            k.kosy = 4;
                            k.hinge = 3;
                            k.hinge_pos = -0.25;
                            k.dist = 2.5;
                            // The entries are 0, 1 and plus or minus 0.5, all exact in binary. The
                            // two halves with opposite signs make a transposed matrix differ from
                            // the expected one.
                            const double rot[9] = {1, 0, 0, 0, 0.5, -0.5, 0, 0.5, 0.5};
                            for (int j = 0; j < 9; ++j) k.rot[j] = rot[j];
                            k.res_first[RES_EVLB] = 22;
                            k.res_first[RES_EVNB] = 32;
                            k.res_first[RES_EVDB] = 42;
                            name(k.name, sizeof k.name, "Gelenk");
                            k.grp.bits[0] = 0x6;
                            return k;
                        }),
        row<StabRecord>("STAB 2", CHAP_STAB, 4,
                        [] {
                            StabRecord s;
                            s.nr = 4;
                            s.node_a = 1;
                            s.node_b = 2;
                            s.hinge_a = 3;
                            s.hinge_b = 4;
                            s.nseg = 3;
                            // Fills all eight places although nseg is 3, so the places behind the
                            // count must survive the conversion. Place 0 gets section 1 and length
                            // 0.25, place 7 gets section 8 and length 2.0.
                            for (int k = 0; k < 8; ++k) {
                                s.seg_quer[k] = k + 1;
                                s.seg_len[k] = 0.25f * static_cast<float>(k + 1);
                            }
                            s.length = 6;
                            s.phi_x = 0.5;
                            s.phi_y = -1;
                            s.phi_z = 0.25;
                            s.load_count = 3;
                            s.load_first = 9;
                            s.res_first[RES_EVLB] = 23;
                            s.res_first[RES_EVNB] = 33;
                            s.res_first[RES_EVDB] = 43;
                            name(s.name, sizeof s.name, "Riegel");
                            s.grp.bits[0] = 0x11;
                            return s;
                        }),
        row<LastRecord>("LAST 2 member load", CHAP_LAST, 1,
                        [] {
                            // The fields set below are laid over the pattern; the rest must come
                            // through as in the file. Version 2 loads are nevertheless not on the
                            // stored-as-read path, as the test StoredAsRead checks.
                            LastRecord l = from_pattern<LastRecord>(23);
                            l.target_kind = LOAD_ON_MEMBER;
                            l.target = 1;
                            l.lc = 1;
                            l.type = 9;
                            l.ref = 7;
                            l.a = 0.5;
                            l.b = 2.0;
                            l.x = -1.5;
                            l.y = 3.25;
                            l.z = 7.0;
                            return l;
                        }),
        row<LastRecord>("LAST 2 node load", CHAP_LAST, 2,
                        [] {
                            // The counterpart on a node: ref, a and b are 0 and the values are in
                            // x, y and z, whereas the member load above uses all of these fields.
                            LastRecord l = from_pattern<LastRecord>(24);
                            l.target_kind = LOAD_ON_NODE;
                            l.target = 1;
                            l.lc = 2;
                            l.type = 5;
                            l.ref = 0;
                            l.a = 0.0;
                            l.b = 0.0;
                            l.x = 10.0;
                            l.y = -20.0;
                            l.z = 30.0;
                            return l;
                        }),
        row<KollRecord>("KOLL 2", CHAP_KOLL, 3,
                        [] {
                            KollRecord k = from_pattern<KollRecord>(29);
                            k.nr = 3;
                            k.kled = 5;
                            return k;
                        }),
        row<StlbRecord>("STLB 2 action 20", CHAP_STLB, 1,
                        [] {
                            StlbRecord s = from_pattern<StlbRecord>(31);
                            s.nr = 1;
                            // The title's action 20 is expected as 15, and load_group and load_cat
                            // as 0. Since the pattern is laid down first, the zeros must be
                            // assigned here or the pattern's values would be expected.
                            s.action = 15;
                            s.load_group = s.load_cat = 0;
                            s.kled = 2;
                            return s;
                        }),
        row<StlbRecord>("STLB 2 imperfection", CHAP_STLB, 2,
                        [] {
                            StlbRecord s = from_pattern<StlbRecord>(32);
                            s.nr = 2;
                            // An imperfection is expected with action -1 and kled 5, where the
                            // action above has 15 and 2. Group and category are zero in both.
                            s.action = -1;
                            s.load_group = s.load_cat = 0;
                            s.kled = 5;
                            return s;
                        }),
        row<StnbRecord>("STNB 2", CHAP_STNB, 2,
                        [] {
                            StnbRecord s = from_pattern<StnbRecord>(37);
                            s.nr = 2;
                            s.letter = 3;
                            return s;
                        }),
        row<DynaRecord>("DYNA 2 a", CHAP_DYNA, 1, [] { return from_pattern<DynaRecord>(41); }),
        row<DynaRecord>("DYNA 2 b", CHAP_DYNA, 2, [] { return from_pattern<DynaRecord>(42); }),
        row<ResultRecord>("EVLB 2 a", CHAP_EVLB, 1, [] { return result(43, 1, 1, 1); }),
        row<ResultRecord>("EVLB 2 b", CHAP_EVLB, 2, [] { return result(44, 1, 2, 1); }),
        row<ResultRecord>("EVDB 2", CHAP_EVDB, 1, [] { return result(70, 1, 1, 1); }),
        row<AgrpRecord>("AGRP 2", CHAP_AGRP, 5,
                        [] {
                            AgrpRecord a = from_pattern<AgrpRecord>(73);
                            a.nr = 5;
                            a.state = 1;
                            return a;
                        }),
        row<ViewRecord>("VIEW 2", CHAP_VIEW, 1, [] { return from_pattern<ViewRecord>(79); }),
        row<ViewRecord>("VIEW default", CHAP_VIEW, 2, [] { return default_view_record(1); }),
        row<DokuRecord>("DOKU 2 a", CHAP_DOKU, 1, [] { return from_pattern<DokuRecord>(83); }),
        row<DokuRecord>("DOKU 2 b", CHAP_DOKU, 2, [] { return from_pattern<DokuRecord>(84); }),
        row<ListRecord>("LIST 2", CHAP_LIST, 1,
                        [] {
                            // The fields listed below are overlaid on the pattern; the remaining
                            // ones must equal the pattern with seed 91.
                            ListRecord l = from_pattern<ListRecord>(91);
                            l.section_view = 1;
                            l.result_sel = 0;
                            l.at_discontinuities = 0;
                            l.divisions = 1;
                            l.spacing = 0.1;
                            l.stress_step_member = 0.1;
                            l.leading_mask = -1;
                            l.label_decimals = 5;
                            return l;
                        }),
    };
    // Columns: pattern seed, case number, kind, object. The rows ascend by case, then kind, then
    // object, and their position gives the record number.
    const int evnb[6][4] = {{50, 1, 1, 1}, {51, 1, 1, 2}, {52, 1, 2, 1},
                            {53, 2, 1, 1}, {54, 2, 1, 2}, {55, 3, 1, 1}};
    for (int i = 0; i < 6; ++i) {
        // Row i becomes record i + 1, for example i = 3: record 4 with seed 53, case 2, kind 1,
        // object 1. The lambda below copies these four values with [=], because it runs long after
        // the loop has ended and references would dangle.
        const int s = evnb[i][0], c = evnb[i][1], k = evnb[i][2], o = evnb[i][3];
        rows.push_back(
            row<ResultRecord>("EVNB 2", CHAP_EVNB, i + 1, [=] { return result(s, c, k, o); }));
    }
    // Same columns as above. Case 4 directly follows case 1, so a gap in the case numbers is
    // covered too.
    const int evn1[3][4] = {{60, 1, 1, 7}, {61, 1, 1, 8}, {62, 4, 1, 7}};
    for (int i = 0; i < 3; ++i) {
        const int s = evn1[i][0], c = evn1[i][1], k = evn1[i][2], o = evn1[i][3];
        rows.push_back(
            row<ResultRecord>("EVN1 2", CHAP_EVN1, i + 1, [=] { return result(s, c, k, o); }));
    }
    return rows;
}

// ---------------------------------------------------------------- v3.rmo, model version 12.10

MateRecord mate_v3(int seed, int nr, double fvk, double extra1, double extra3, int service,
                   int timber_kind) {
    // Kind and extra2 are not assigned, so they are expected with the pattern's values. What
    // depends on the timber product comes in as arguments: extra1 is worked out at the call, 2 /
    // 4.0 = 0.5 for product 0 and 2.5 / 2.5 = 1 for product 1.
    MateRecord m = from_pattern<MateRecord>(seed);
    m.nr = nr;
    m.E = 11000.0;
    m.G = 690.0;
    m.alpha_t = 5e-6;
    m.gamma = 4.2;
    m.gamma_m = 1.3;
    m.strength[0] = 14.0;
    m.strength[1] = 21.0;
    m.strength[2] = 24.0;
    m.strength[3] = fvk;
    m.extra1 = extra1;
    m.extra3 = extra3;
    m.service_class = service;
    m.timber_kind = timber_kind;
    return m;
}

// The section values the generator sets within the input limits.
void quer_v3_values(QuerRecord& q) {
    // Has to be called after from_pattern, which would otherwise overwrite these values. Pattern
    // bytes read as doubles may be of any size, so the limited fields get ordinary numbers here,
    // the same as in the file.
    q.dphi = 0.0;
    q.phi_y1 = 0.0;
    q.hy = 20.0;
    q.hz = 20.0;
    q.Ax = 78.1;
    q.A1 = 10.0;
    q.A2 = 30.0;
    q.Ix = 59.3;
    q.I1 = 5696.0;
    q.I2 = 2003.0;
}

std::vector<Row> v3_rows() {
    return {
        row<SystemRecord>("RUMO 3 grillage, gamma_g 0", CHAP_RUMO, 1,
                          [] {
                              SystemRecord s = from_pattern<SystemRecord>(101);
                              s.version = 12.10;
                              set_system_type(s, SYS_GRILLAGE);
                              // Assigned after set_system_type, as in the grillage row of the
                              // 10.00 file.
                              s.theory = -1;
                              s.doc_sort = 1;
                              s.norm = 100;
                              s.quake_code = 2;
                              s.superposition = 2;
                              s.kled_dyn = 3;
                              s.gamma_g = 1.35;
                              s.current_group = -1;
                              // No result collectives are expected for this file, so both counts
                              // are 0 instead of what the pattern would leave there.
                              s.n_evnb_coll = s.n_evn1_coll = 0;
                              return s;
                          }),
        row<MateRecord>("MATE 3 kind 9, product 0", CHAP_MATE, 1,
                        [] { return mate_v3(103, 1, 4.0, 2 / 4.0, 1.0, 2, 0); }),
        row<MateRecord>("MATE 3 product 1", CHAP_MATE, 2,
                        [] { return mate_v3(104, 2, 2.5, 2.5 / 2.5, 0.75, 1, 1); }),
        row<MateRecord>("MATE 3 product 3", CHAP_MATE, 3,
                        [] { return mate_v3(105, 3, 2.5, 1.0, 1.0, 1, 3); }),
        row<MateRecord>("MATE 3 fvk 0", CHAP_MATE, 4,
                        [] { return mate_v3(106, 4, 0.0, 1.0, 1.0, 1, 0); }),
        row<MateRecord>("MATE 3 not timber", CHAP_MATE, 5,
                        [] {
                            // The arguments for fvk, extra1 and service class are 0 and extra3 is
                            // 0.5, so the timber derivations are not expected here.
                            MateRecord m = mate_v3(107, 5, 0, 0.0, 0.5, 0, 0);
                            // mate_v3 has just overwritten strength[3] with its fvk argument, so
                            // the pattern's value is fetched again. The seed must be the same 107
                            // as in the call above.
                            m.strength[3] = from_pattern<MateRecord>(107).strength[3];
                            return m;
                        }),
        row<QuerRecord>("QUER 3 without separate edges", CHAP_QUER, 1,
                        [] {
                            QuerRecord q = from_pattern<QuerRecord>(109);
                            q.nr = 1;
                            q.IQT = 100;
                            q.npro = 11;
                            q.btyp = 0x401;
                            q.brny = q.brnz = 7;
                            quer_v3_values(q);
                            // Overwrites the pattern in the whole array, so -1 is expected in each
                            // entry even though npro is 11.
                            for (int32_t& h : q.pro) h = -1;
                            return q;
                        }),
        row<QuerRecord>("QUER 3 static values", CHAP_QUER, 2,
                        [] {
                            QuerRecord q = from_pattern<QuerRecord>(110);
                            q.nr = 2;
                            q.IQT = IQT_STATIC;
                            q.npro = 0;
                            q.btyp = 0x402;
                            // The two edge values differ here, 5 and 7, while the section above
                            // expects 7 for both; an exchange of y and z would show in this row
                            // only.
                            q.brny = 5;
                            q.brnz = 7;
                            quer_v3_values(q);
                            for (int32_t& h : q.pro) h = -1;
                            return q;
                        }),
        row<KnotRecord>("KNOT 3", CHAP_KNOT, 3,
                        [] {
                            KnotRecord k = from_pattern<KnotRecord>(113);
                            k.nr = 3;
                            k.x = 1.5;
                            k.y = -2.0;
                            k.z = 3.0;
                            k.mass = 0.5;
                            return k;
                        }),
        row<KoppRecord>("KOPP 3, new-object bit cleared", CHAP_KOPP, 2,
                        [] {
                            KoppRecord k = from_pattern<KoppRecord>(127);
                            k.nr = 2;
                            // Word 9 of the mask is expected to hold just bit 2. The other words
                            // keep the pattern, so clearing the new-object bit must not touch
                            // them.
                            k.grp.bits[9] = 0x4;
                            return k;
                        }),
        row<StabRecord>("STAB 3 of 152 bytes (m = 2)", CHAP_STAB, 1,
                        [] {
                            // The generator's record: pattern 131 over 152 bytes.
                            const auto old = test::pattern(152, 131);
                            // Begins as a default record, not as a pattern, since this file stores
                            // room for two segments and the current record has eight. The six
                            // further places and the hinges are therefore expected at their
                            // defaults.
                            StabRecord s;
                            s.nr = 1;
                            s.node_a = 1;
                            s.node_b = 2;
                            s.nseg = 2;
                            s.seg_quer[0] = 10;
                            s.seg_quer[1] = 11;
                            s.seg_len[0] = 0.5f;
                            s.seg_len[1] = 1.0f;
                            // Copies the part behind the segment arrays: bytes 40 to 151 of the
                            // old record land at 88 to 199 of the current one. The shift of 48
                            // bytes is the room of the six additional segments, 8 bytes each. A
                            // change to the layout of StabRecord has to be followed up in these
                            // numbers.
                            std::memcpy(reinterpret_cast<unsigned char*>(&s) + 88, old.data() + 40,
                                        112);
                            // Set after the copy, so that the pattern bytes cannot replace these
                            // values again.
                            s.phi_x = 0.5;
                            s.grp.bits[9] = 0x2;
                            return s;
                        }),
    };
}

// One input file of the parameterized test, with the model version its header must yield and the
// table of expected records.
struct FileCase {
    const char* file;
    double model_version;
    // A plain function pointer, so the parameter stays cheap to copy and the rows are built inside
    // the test body, after loading.
    std::vector<Row> (*rows)();
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// FileCase. Without it, a failing parameter would be printed as raw bytes.
void PrintTo(const FileCase& row, std::ostream* os) {
    *os << row.file;
}

// Joins the loader fixture, which supplies position(), with the parameter interface that supplies
// GetParam().
class ConversionTable : public test::LoaderFixture,
                        public ::testing::WithParamInterface<FileCase> {};

TEST_P(ConversionTable, EveryConvertedRecordMatches) {
    const FileCase& c = GetParam();
    const auto path = position(c.file);
    // A negative result means the load failed. The test then stops, because the rows would only
    // compare against records that were not loaded.
    ASSERT_GE(model_load(path.string().c_str(), 0), 0);
    EXPECT_DOUBLE_EQ(model_load_report().model_version, c.model_version);
    for (const Row& r : c.rows()) {
        // The comparison is reached from this one loop for all rows, so without the trace a
        // failure would not say which record it belongs to.
        SCOPED_TRACE(r.what);
        r.check(r.ic, r.nr);
    }
}

INSTANTIATE_TEST_SUITE_P(OldVersions, ConversionTable,
                         ::testing::Values(FileCase{"v1.rmo", 10.60, v1_rows},
                                           FileCase{"v1_old.rmo", 10.00, v1_old_rows},
                                           FileCase{"v2.rmo", 11.5, v2_rows},
                                           FileCase{"v3.rmo", 12.10, v3_rows}),
                         [](const ::testing::TestParamInfo<FileCase>& p) {
                             // The name becomes part of the test name, where GoogleTest permits
                             // letters, digits and underscores only. Cutting at the dot turns
                             // "v1_old.rmo" into "v1_old". File names must remain distinct before
                             // the dot, since test names have to be unique.
                             std::string n = p.param.file;
                             return n.substr(0, n.find('.'));
                         });

using ConversionCounts = test::LoaderFixture;

// Record counts per chapter after loading: what the conversions read, skipped and stored.
TEST_F(ConversionCounts, VersionOne) {
    ASSERT_GE(model_load(position("v1.rmo").string().c_str(), 0), 0);
    // One stored record for each of the six MATE rows of the v1 table, so neither the unknown name
    // nor the fvk of 0 leads to a material being dropped.
    EXPECT_EQ(dbm_nrec(CHAP_MATE), 6);
    EXPECT_EQ(dbm_nrec(CHAP_KOLL), 2);
    // "STLB" of version 1 has no conversion: only the two converted "STEU" records are there.
    EXPECT_EQ(dbm_nrec(CHAP_STLB), 2);
    // Looks for a number that a record of the unconverted "STLB" chapter would have brought in; 0
    // says there is no such record.
    EXPECT_EQ(dbm_get(CHAP_STLB, 9, nullptr), 0);
    // Views and groups are filled up to their fixed number whatever the file contains. The table's
    // row "VIEW default beyond the file" checks the content of one such filled-up record.
    EXPECT_EQ(dbm_nrec(CHAP_VIEW), VIEW_COUNT);
    EXPECT_EQ(dbm_nrec(CHAP_AGRP), MAX_GROUPS);
    const ChapterLoad* koll = model_load_report().find("KOLL");
    ASSERT_NE(koll, nullptr);
    // Five read and two refused leave three, which matches the factors 1.5, -0.5 and 2 in the two
    // KOLL rows: several old records are gathered into one collective, so read minus refused is
    // not the number stored.
    EXPECT_EQ(koll->read, 5);
    EXPECT_EQ(koll->refused, 2);
    const ChapterLoad* stlb = model_load_report().find("STLB");
    ASSERT_NE(stlb, nullptr);
    EXPECT_EQ(stlb->read, 0);
    // The timber material with fvk 0 and the negative segment count are reported; 12 segments
    // becoming 8 is the layout's own rule.
    EXPECT_EQ(model_load_report().find("MATE")->corrected, 1);
    EXPECT_EQ(model_load_report().find("STAB")->corrected, 1);
}

// A chapter version that the loader stores as it was read really comes out of the conversion and
// the checks unchanged, whatever its bytes; results, the bulk of a large file, take that way.
TEST(StoredAsRead, ConversionAndChecksLeaveTheBytesAsTheyWere) {
    // Keeps the combinations actually tested, so the end of the test can tell that the loop did
    // not simply skip everything.
    std::vector<std::string> as_read;
    // Runs one step past the last chapter. That extra step stands for the old load case chapter,
    // which has no chapter number of its own.
    for (int ic = 1; ic <= CHAPTER_COUNT + 1; ++ic) {
        const bool steu = ic > CHAPTER_COUNT;
        // Only the chosen branch is evaluated, so chapter_def is not asked for the number behind
        // the last chapter.
        const std::string chapter = steu ? OLD_LOAD_CASE_CHAPTER : chapter_def(ic)->name;
        const int target = steu ? CHAP_STLB : ic;
        for (int version = 1; version <= 4; ++version) {
            // Combinations that need a real conversion are passed over here; the conversion table
            // covers examples of those.
            if (!stored_as_read(chapter, version, target)) continue;
            SCOPED_TRACE(chapter + " " + std::to_string(version));
            as_read.push_back(chapter + " " + std::to_string(version));
            const int length = old_record_length(chapter, version);
            // The length is converted to size_t for the buffers below, so a zero or negative value
            // must stop the test first.
            ASSERT_GT(length, 0);
            // Several seeds give different bytes in each field, so a check that corrects only
            // certain values is more likely to be noticed than with a single record.
            for (int seed : {1, 77, 250}) {
                const auto old = test::pattern(static_cast<size_t>(length), seed);
                // The output has exactly the old length, which is enough because a record stored
                // as read keeps its size.
                std::vector<std::byte> out(static_cast<size_t>(length));
                // A new note for each seed, so a correction counted for one record cannot be
                // carried over to the next.
                ConvertNote note;
                ASSERT_TRUE(
                    convert_record(chapter, version, old.data(), length, 11.5, out.data(), note));
                // Checks the converted record in place, in the same buffer, so the comparison
                // below sees the effect of both steps.
                ASSERT_TRUE(check_record(target, out.data(), note));
                EXPECT_EQ(note.corrected, 0);
                EXPECT_EQ(std::memcmp(out.data(), old.data(), old.size()), 0) << "seed " << seed;
            }
        }
    }
    // Guards the test against passing emptily: if stored_as_read refused everything, the loop
    // would compare nothing. The line after it makes sure that a version needing conversion is not
    // declared as stored as read.
    EXPECT_NE(std::find(as_read.begin(), as_read.end(), "EVLB 2"), as_read.end());
    EXPECT_EQ(std::find(as_read.begin(), as_read.end(), "LAST 2"), as_read.end());
}

// An old "S" material takes its kind from the material database by its name; "S2" is steel.
TEST(OldSteelMaterial, KindFromTheDatabaseByName) {
    const struct {
        const char* name;
        char grade;  // the letter after "S"
        int kind;
    } rows[] = {{"S355", '3', MAT_STEEL},
                {"St 37", '1', MAT_STEEL},
                {"B500B", '5', MAT_REBAR},
                {"St 52", '2', MAT_STEEL}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // A version 1 material built by hand, 136 bytes, all zero at first. The name starts at
        // byte 4, and the letter and the grade are at 37 and 38. The numeric fields stay zero,
        // since only the kind is checked.
        unsigned char old[136] = {};
        // Copies the text without its terminator; the zeros already in the buffer end the name.
        std::memcpy(old + 4, r.name, std::strlen(r.name));
        old[37] = 'S';
        old[38] = static_cast<unsigned char>(r.grade);
        // convert_record writes through a byte pointer into this object, so it has to be a whole
        // current record.
        MateRecord m;
        ConvertNote note;
        ASSERT_TRUE(convert_record("MATE", 1, old, sizeof old, 10.6,
                                   reinterpret_cast<std::byte*>(&m), note));
        EXPECT_EQ(m.kind, r.kind);
    }
    // Called once after the last lookup and not within the loop, so the four conversions run one
    // after the other before the database is told that the lookups are done.
    matdb_lookup_done();
}

}  // namespace
}  // namespace rumo
