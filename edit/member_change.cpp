// Member renumbering and reversal; see member_change.h.
#include "edit/member_change.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "edit/record_ops.h"
#include "engine/matrix.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "view/member_geometry.h"

namespace rumo {
namespace {

// The tolerance applies to one component of a unit vector, not to an angle.
constexpr double kSameAxis = 1e-4;

// The member's loads, over every load slot there is now.
template <class F>
void for_member_loads(int member, F&& change) {
    // The count is read once per run; changed loads go back into their own slot, so the loop does
    // not extend itself.
    const int slots = dbm_mrec(CHAP_LAST);
    for (int i = 1; i <= slots; ++i) {
        LastRecord l;
        if (!read_record(CHAP_LAST, i, l)) continue;
        if (l.target_kind != LOAD_ON_MEMBER || l.target != member) continue;
        // The callback returns false to leave a load as stored; its changes to the local copy are
        // then dropped.
        if (change(l)) dbm_put(CHAP_LAST, i, &l);
    }
}

}  // namespace

std::array<double, 8> member_load_lengths(int member) {
    std::array<double, 8> out{};
    for (int k = 0; k < 7; ++k) out[static_cast<size_t>(k)] = geo_distance(k, member, 0);
    out[7] = 1;
    return out;
}

// Turns the unit vector of each local axis with the old and the new frame and compares the two
// results component by component.
AxisSigns reversal_signs(const StabRecord& before, const StabRecord& after) {
    double r_old[9], r_new[9];
    mat_rotation(before.phi_x, before.phi_y, before.phi_z, r_old);
    mat_rotation(after.phi_x, after.phi_y, after.phi_z, r_new);
    int sign[3];
    for (int i = 0; i < 3; ++i) {
        double e_old[3] = {0, 0, 0}, e_new[3] = {0, 0, 0};
        e_old[i] = 1;
        e_new[i] = 1;
        mat_transform_vec3(e_old, r_old, 3, -1);
        mat_transform_vec3(e_new, r_new, 3, -1);
        bool same = true;
        for (int j = 0; j < 3; ++j) same = same && std::fabs(e_old[j] - e_new[j]) < kSameAxis;
        // Everything that is not the same direction counts as -1. The signs are therefore
        // meaningful for frames whose axes stay parallel, as they do when a member is turned
        // round.
        sign[i] = same ? 1 : -1;
    }
    return {sign[0], sign[1], sign[2]};
}

// Works in two steps: first the position and extent, then the values by load type. The
// interpolation at the member end needs x and y still in their old order, so it has to come before
// the swap.
void reverse_member_load(LastRecord& l, double f, const AxisSigns& signs) {
    const int t = l.type;
    const bool point = t >= 1 && t <= 12;
    const bool imperfection = t >= LOAD_TMP && t <= LOAD_VSR;
    if (point) {
        l.a = f - l.a;
    } else if (l.b == 0) {
        l.b = f - l.a;
        l.a = 0;
    } else if (l.a + l.b <= f) {
        // With f = 6, a = 1 and b = 2 the load ends 3 before the old end, so a becomes 3 and b
        // stays.
        l.a = f - l.a - l.b;
    } else {
        // Past the member end: the part on the member stays, and its far end takes the value
        // the load had at the member end, interpolated with the old start.
        const double old_a = l.a, old_b = l.b;
        l.b = f - old_a;
        l.a = 0;
        // With f = 6, a = 4, b = 4, x = 10 and y = 20 the part on the member is 2 long and y
        // becomes 10 + 10 * 2 / 4 = 15; the later swap makes 15 the start value. Imperfections
        // keep y, which is a component there and not an end value.
        if (!imperfection) l.y = l.x + (l.y - l.x) * (f - old_a) / old_b;
    }
    const int s[3] = {signs.x, signs.y, signs.z};
    auto swap_times = [&l](int sign) {
        std::swap(l.x, l.y);
        l.x *= sign;
        l.y *= sign;
    };
    switch (t) {
        case LOAD_TLS:
        case LOAD_RLS:  // a jump between the two sides, which change places
            l.x *= -s[0];
            l.y *= -s[1];
            l.z *= -s[2];
            break;
        case LOAD_FLS:
        case LOAD_MLS:
            l.x *= s[0];
            l.y *= s[1];
            l.z *= s[2];
            break;
        case LOAD_SLX:
        case LOAD_SLY:
        case LOAD_SLZ:
            // The index relies on the x, y and z codes of a group following one another in that
            // order; the same holds for the LOAD_MLX group below.
            swap_times(s[t - LOAD_SLX]);
            break;
        case LOAD_SGX:
        case LOAD_SGY:
        case LOAD_SGZ:
        case LOAD_SPX:
        case LOAD_SPY:
        case LOAD_SPZ:
        case LOAD_TMX:
            // These values change ends but take no sign from the local axes.
            std::swap(l.x, l.y);
            break;
        case LOAD_MLX:
        case LOAD_MLY:
        case LOAD_MLZ:
            swap_times(s[t - LOAD_MLX]);
            break;
        case LOAD_TMP:
        case LOAD_VKA:
        case LOAD_VKR:
            l.y *= s[1];
            l.z *= s[2];
            break;
        case LOAD_VSA:
        case LOAD_VSR:
            // The signs are crossed on purpose. A skew in y is an offset along y over a distance
            // along x, so it turns with the x and y signs together, and in a right-handed frame
            // that product equals the z sign. The same holds for z with the y sign.
            l.y *= s[2];
            l.z *= s[1];
            break;
        case LOAD_TMY:
            swap_times(s[1]);
            break;
        case LOAD_TMZ:
            swap_times(s[2]);
            break;
        default:
            break;
    }
}

bool tbx_member_reverse(int nr, EditServices& services, AxisSigns* signs) {
    StabRecord s;
    if (!read_record(CHAP_STAB, nr, s)) return false;
    const int sys_type = services.header().sys_type;
    member_geometry_from_store(s, sys_type);
    // The copy is taken after the geometry has been computed, so both frames given to
    // reversal_signs() come from the same calculation.
    const StabRecord before = s;
    const std::array<double, 8> ref = member_load_lengths(nr);

    std::swap(s.node_a, s.node_b);
    std::swap(s.hinge_a, s.hinge_b);
    // The clamp keeps the reversal inside the arrays. Sections and lengths are reversed over the
    // same n, so each length keeps its section.
    const int n = std::clamp(s.nseg, 0, MAX_SEGMENTS);
    std::reverse(s.seg_quer, s.seg_quer + n);
    std::reverse(s.seg_len, s.seg_len + n);
    s.phi_x = -s.phi_x;
    // The angles depend on the swapped ends and the negated roll, so they are computed again
    // before storing and comparing.
    member_geometry_from_store(s, sys_type);
    dbm_put(CHAP_STAB, nr, &s);

    const AxisSigns sg = reversal_signs(before, s);
    if (signs) *signs = sg;
    for_member_loads(nr, [&](LastRecord& l) {
        if (l.ref < 1 || l.ref > 8) return false;
        const double f = std::fabs(ref[static_cast<size_t>(l.ref - 1)]);
        // Without a length there is no other end to measure from.
        if (f == 0) return false;
        reverse_member_load(l, f, sg);
        return true;
    });
    services.view().build_member(nr);
    services.view().repaint();
    return true;
}

Renumbered tbx_member_renumber(int from, int to, EditServices& services) {
    if (to < 1 || to > MAX_OBJECT_NR) return Renumbered::invalid;
    StabRecord s;
    if (!read_record(CHAP_STAB, from, s)) return Renumbered::missing;
    // This comes after the read, so that a missing member is not reported as unchanged, and before
    // the next test, which would find the member itself and report its number as taken.
    if (to == from) return Renumbered::unchanged;
    if (dbm_get(CHAP_STAB, to, nullptr) > 0) return Renumbered::taken;
    // The loads move only once the target number is known to be free, so they cannot mix with
    // those of another member there.
    for_member_loads(from, [to](LastRecord& l) {
        l.target = to;
        return true;
    });
    s.nr = to;
    dbm_put(CHAP_STAB, to, &s);
    dbm_del(CHAP_STAB, from);
    dbm_sort(CHAP_STAB, "pack");
    ViewSink& view = services.view();
    view.build_member(from);  // the old number's list goes
    view.build_member(to);
    view.repaint();
    return Renumbered::done;
}

}  // namespace rumo
