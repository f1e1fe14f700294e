#include "engine/member_records.h"

#include <algorithm>

#include "engine/load_prep.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/model_rules.h"

namespace rumo {

ElementSystem element_system(const SystemRecord& sys) {
    ElementSystem e;
    e.sys_type = sys.sys_type;
    e.shear_def = sys.shear_def;
    e.self_weight_lc = sys.self_weight_lc;
    e.gravity = {sys.gravity[0], sys.gravity[1], sys.gravity[2]};
    e.theory = sys.theory;
    e.gamma_m_reduce = sys.gamma_m_reduce;
    return e;
}

MemberSection member_section(const QuerRecord& q) {
    MemberSection s;
    s.npro = q.npro;
    std::copy(std::begin(q.pro), std::end(q.pro), s.pro.begin());
    s.dbz = q.DBZ;
    s.phi = q.phi_y1;
    s.hy = q.hy;
    s.hz = q.hz;
    s.area = q.Ax;
    s.a1 = q.A1;
    s.a2 = q.A2;
    s.it = q.Ix;
    s.i1 = q.I1;
    s.i2 = q.I2;
    return s;
}

MemberMaterial member_material(const MateRecord& m) {
    return {m.E, m.G, m.alpha_t, m.gamma, m.gamma_m};
}

FlexVector hinge_flexibilities(const GeleRecord& g) {
    FlexVector f;
    std::copy(std::begin(g.flex), std::end(g.flex), f.begin());
    return f;
}

MemberLoad member_load(const LastRecord& l) {
    MemberLoad m;
    m.lc = l.lc;
    m.type = l.type;
    m.start = l.pos_start;
    m.end = l.pos_end;
    std::copy(std::begin(l.comp), std::end(l.comp), m.q.begin());
    return m;
}

bool SectionLibraryValues::object_values(int object, SectionObjectValues& out) const {
    SectionValues v;
    if (TEQ_PRO_GetResultTqs(object, 0, v) < 0) return false;
    out.y_min = v.v[SV_YMIN];
    out.y_max = v.v[SV_YMAX];
    out.z_min = v.v[SV_ZMIN];
    out.z_max = v.v[SV_ZMAX];
    out.phi = v.v[SV_PHI];
    out.area = v.v[SV_AREA];
    out.torsion_a = v.v[SV_IT_OPEN];
    out.torsion_b = v.v[SV_IT_CELLS];
    out.i2 = v.v[SV_I2];
    out.i1 = v.v[SV_I1];
    return true;
}

const SectionValueSource& section_library_values() {
    static const SectionLibraryValues library;
    return library;
}

bool member_data_from_store(const StabRecord& stab, MemberData& out) {
    out = MemberData{};
    out.length = stab.length;
    GeleRecord g;
    if (stab.hinge_a > 0 && dbm_get(CHAP_GELE, stab.hinge_a, &g) > 0)
        out.hinge_a = hinge_flexibilities(g);
    if (stab.hinge_b > 0 && dbm_get(CHAP_GELE, stab.hinge_b, &g) > 0)
        out.hinge_b = hinge_flexibilities(g);
    const int nseg = std::clamp(stab.nseg, 0, MAX_SEGMENTS);
    for (int i = 0; i < nseg; ++i) {
        QuerRecord q;
        MateRecord m;
        if (stab.seg_quer[i] <= 0 || dbm_get(CHAP_QUER, stab.seg_quer[i], &q) <= 0) return false;
        if (q.material <= 0 || dbm_get(CHAP_MATE, q.material, &m) <= 0) return false;
        out.segments.push_back(
            {static_cast<double>(stab.seg_len[i]), member_section(q), member_material(m)});
    }
    for (LoadRun run = load_run(stab.load_first, stab.load_count); run.begin < run.end;
         ++run.begin) {
        LastRecord l;
        if (dbm_get(CHAP_LAST, run.begin, &l) <= 0) continue;
        if (l.target_kind != LOAD_ON_MEMBER || l.target != stab.nr) continue;
        out.loads.push_back(member_load(l));
    }
    return !out.segments.empty();
}

int member_stiffness(int mode, const SystemRecord& sys, const StabRecord& stab, const Rotation& r,
                     int m, std::span<const int> lc_index, int collective, double* scratch,
                     double load_factor, double nk, double& n, double& a, MemberFailure* why) {
    MemberData member;
    if (!member_data_from_store(stab, member)) {
        if (why != nullptr) *why = MemberFailure::bad_section;
        return MEMBER_FAILED;
    }
    MemberRun run;
    run.mode = mode;
    run.m = m;
    run.system = element_system(sys);
    run.lc_index = lc_index;
    run.koll_factor = [](int koll, int lc) { return koll_get_factor(koll, lc, nullptr); };
    run.collective = collective;
    run.load_factor = load_factor;
    run.nk = nk;
    run.sections = &section_library_values();
    return member_stiffness(run, member, r, scratch, n, a, why);
}

double member_stiffness_nl(const SystemRecord& sys, const StabRecord& stab) {
    MemberData member;
    if (!member_data_from_store(stab, member)) return NK_UNDETERMINED;
    return member_stiffness_nl(element_system(sys), member, &section_library_values());
}

}  // namespace rumo
