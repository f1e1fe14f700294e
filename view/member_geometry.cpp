// Member geometry and node distances; see member_geometry.h.
#include "view/member_geometry.h"

#include <algorithm>
#include <cmath>

#include "store/chapters.h"
#include "store/record_store.h"
#include "view/scene/scene_settings.h"

namespace rumo {
namespace {

// Components below this are taken as 0, so that a member drawn along an axis stays on it.
constexpr double kSnap = 0.0005;

// Walks the section slots and hands each its share of the member. With length 5, stored lengths 2
// and 4 and only two slots filled, the first gets 2 and the second the remaining 3, so nseg is 2.
void segment_lengths(StabRecord& s) {
    const double length = s.length;
    int count = 0;
    double acc = 0;
    while (length - acc >= MEMBER_MIN_LENGTH && count < MAX_SEGMENTS) {
        const int i = count++;
        double seg = std::max(0.0, static_cast<double>(s.seg_len[i]));
        // The count already points at the next slot here. The test against MAX_SEGMENTS must come
        // first, as it stops the read of seg_quer past its end. The full length set here is cut to
        // the remainder by the next step.
        if (count == MAX_SEGMENTS || s.seg_quer[count] == 0) seg = length;
        seg = std::min(length - acc, seg);
        s.seg_len[i] = static_cast<float>(seg);
        acc += seg;
    }
    s.nseg = count;
}

}  // namespace

void member_geometry_update(StabRecord& s, const KnotRecord* a, const KnotRecord* b, int sys_type) {
    double d[3] = {0, 0, 0};
    if (b) {
        d[0] += b->x;
        d[1] += b->y;
        d[2] += b->z;
    }
    if (a) {
        d[0] -= a->x;
        d[1] -= a->y;
        d[2] -= a->z;
    }
    for (double& c : d)
        if (std::fabs(c) < kSnap) c = 0;
    // With one node missing, d holds the other node's bare coordinates, which are no member
    // length, so the length is forced to 0 and the reset branch below runs.
    const bool degenerate = !a || !b || s.node_a == s.node_b;
    s.length = degenerate ? 0 : std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (s.length >= kSnap) {
        if (sys_type == SYS_PLANE_FRAME) {
            // A rise in z gives a negative angle: d = (3, 0, 3) yields -45 degrees, held in
            // radians.
            s.phi_y = -std::atan2(d[2], d[0]);
            s.phi_z = 0;
        } else {
            // Rounding can push the quotient slightly past 1, where asin would return NaN.
            s.phi_y = -std::asin(std::clamp(d[2] / s.length, -1.0, 1.0));
            // A vertical member has no azimuth, so 0 is set instead of an angle made from rounding
            // remainders.
            s.phi_z = std::hypot(d[0], d[1]) < kSnap ? 0 : std::atan2(d[1], d[0]);
        }
        segment_lengths(s);
    } else {
        s.phi_y = 0;
        s.phi_z = 0;
        s.phi_x = 0;
        s.length = 0;
        s.nseg = 1;
        s.seg_len[0] = 0;
        s.seg_quer[0] = std::max(s.seg_quer[0], 1);
    }
}

void member_geometry_from_store(StabRecord& s, int sys_type) {
    KnotRecord a, b;
    const bool has_a = dbm_get(CHAP_KNOT, s.node_a, &a) > 0;
    const bool has_b = dbm_get(CHAP_KNOT, s.node_b, &b) > 0;
    member_geometry_update(s, has_a ? &a : nullptr, has_b ? &b : nullptr, sys_type);
}

void geo_update_members(int member) {
    const int first = member < 1 ? 1 : member;
    const int last = member < 1 ? dbm_mrec(CHAP_STAB) : member;
    const int sys_type = scene_header()->sys_type;
    for (int nr = first; nr <= last; ++nr) {
        StabRecord s;
        // Numbers without a stored record are skipped, so gaps in the numbering do not end the
        // run.
        if (dbm_get(CHAP_STAB, nr, &s) < 1) continue;
        member_geometry_from_store(s, sys_type);
        dbm_put(CHAP_STAB, nr, &s);
    }
}

double geo_distance(int mode, int a, int b) {
    if (b != 0) return geo_node_distance(mode, a, b);
    StabRecord s;
    // Nodes 0 and 0 leave d at zero, yet the mode is still evaluated, so an unknown mode gives 1.0
    // here too.
    if (dbm_get(CHAP_STAB, a, &s) < 1) return geo_node_distance(mode, 0, 0);
    return geo_node_distance(mode, s.node_a, s.node_b);
}

double geo_node_distance(int mode, int a, int b) {
    double d[3] = {0, 0, 0};
    KnotRecord na, nb;
    if (a > 0 && b > 0 && dbm_get(CHAP_KNOT, a, &na) > 0 && dbm_get(CHAP_KNOT, b, &nb) > 0) {
        d[0] = nb.x - na.x;
        d[1] = nb.y - na.y;
        d[2] = nb.z - na.z;
    }
    switch (mode) {
        case 0:
        case 1:
        case 2:
            return std::fabs(d[mode]);
        case 3:
            return std::hypot(d[1], d[2]);
        case 4:
            return std::hypot(d[0], d[2]);
        case 5:
            return std::hypot(d[0], d[1]);
        case 6:
            return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        case 10:
        case 11:
        case 12:
            return d[mode - 10];
        default:
            return 1.0;
    }
}

}  // namespace rumo
