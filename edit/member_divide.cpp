// Dividing and extending members; see member_divide.h.
#include "edit/member_divide.h"

#include "edit/edit_texts.h"

#include <algorithm>
#include <cmath>

#include "edit/record_ops.h"
#include "platform/translate/translate.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/messages.h"
#include "store/record_order.h"
#include "store/record_store.h"
#include "store/section_link.h"

namespace rumo {
namespace {

// Below this a haunch split would leave the first new section without length.
constexpr double HAUNCH_SPLIT_MIN = 0.001;
// Skews below these are not worth a load record: absolute offsets, and relative ones above
// (L/f of 10000 is straight).
constexpr double ABS_SKEW_MIN = 1e-4;
constexpr double REL_SKEW_MAX = 10000;

// Connects the division to the section database. The division sees only the SectionRebuilder
// interface, so a caller can pass another implementation.
class ProgramSections final : public SectionRebuilder {
  public:
    void complete(QuerRecord& rec) override { section_db_op(rec, SECTION_OP_REBUILD); }
    void release(QuerRecord& rec) override { section_record_release(rec); }
};

// A division can need one member, one node and two sections. The section limit is therefore one
// lower, so that two numbers are still free when this returns false.
bool model_full() {
    return dbm_nrec(CHAP_STAB) >= MAX_OBJECT_NR || dbm_nrec(CHAP_KNOT) >= MAX_OBJECT_NR ||
           dbm_nrec(CHAP_QUER) >= MAX_QUER_NR - 1;
}

// Relative skews (L/f) combine through their reciprocals; 0 is no skew, and so is a sum of
// reciprocals of 0, where opposite skews cancel.
double combine_relative(double r, double v) {
    if (r == 0) return v;
    if (v == 0) return r;
    // L/200 and L/300 add up to 1/200 + 1/300 = 1/120, so the result is 120.
    const double sum = 1 / r + 1 / v;
    return sum == 0 ? 0 : 1 / sum;
}

// The parabola of a bow with rise 1 over x from 0 to 1: it is 0 at both ends, 1 in the middle and
// 0.75 at x = 0.25.
double bow_shape(double x) {
    return 1 - 4 * (0.5 - x) * (0.5 - x);
}

bool is_point_load(int type) {
    // The range tests on load types, here and below, rely on the order of the codes in
    // load_types.h.
    return type >= LOAD_TLK && type <= LOAD_MGS;
}
bool is_linear_load(int type) {
    return (type >= LOAD_SLX && type <= LOAD_MLZ) || (type >= LOAD_TMX && type <= LOAD_TMZ);
}

// The skews of one load case, added up over its imperfections and written as new records at the
// end, so that several sources give one record per part and type.
struct Skews {
    double abs[2][2] = {};  // part, y/z
    double rel[2][2] = {};
};

// Distributes the loads of member `m` (length L before the division at s) onto `m` and `second`.
void distribute_loads(int m, int second, double L, double s, const ReferenceLengths& ref,
                      int sys_type) {
    // Indexed directly by the load case number, which starts at 1, so element 0 stays unused.
    std::vector<Skews> skews(MAX_LOAD_CASES + 1);
    std::vector<bool> used(MAX_LOAD_CASES + 1, false);
    const double xi = s / L;
    const double eta_s = bow_shape(xi);
    // The rise of the bow within each part, measured from that part's own chord: the bow at the
    // middle of the part minus half the height eta_s at the cut. A cut in the middle gives 0.75 -
    // 0.5 = 0.25 for both parts. In general c1 is xi² and c2 is (1 - xi)².
    const double c1 = bow_shape(xi / 2) - eta_s / 2;
    const double c2 = bow_shape((1 + xi) / 2) - eta_s / 2;
    // The count is fixed before pieces are added. A piece has `second` as its target, so the test
    // below would pass over it even if it were stored in a slot still to come.
    const int slots = dbm_mrec(CHAP_LAST);
    for (int slot = 1; slot <= slots; ++slot) {
        LastRecord l;
        if (!read_record(CHAP_LAST, slot, l)) continue;
        if (l.target_kind != LOAD_ON_MEMBER || l.target != m) continue;
        if (l.ref < 1 || l.ref > LOAD_REF_COUNT) continue;
        const double rk = std::fabs(ref[static_cast<size_t>(l.ref - 1)]);
        // A position along a zero length cannot be converted, so such a load stays unchanged on
        // the first part.
        if (rk == 0) continue;
        const bool relative = l.ref == LOAD_REF_COUNT;
        // a and e are metres along the old member; f1 and f2 turn metres back into the load's own
        // reference on each part. For a projection the ratio rk / L is the same on both parts,
        // since they lie on one line. With L = 10, rk = 5 and l.a = 3, a is 6 m; cut at s = 4, the
        // second part gets 0.5 * 2 = 1.
        const double f1 = relative ? 1 / s : rk / L;
        const double f2 = relative ? 1 / (L - s) : rk / L;
        const double a = l.a * L / rk;
        // An extent of 0 reaches to the member end.
        const double e = l.b > 0 ? a + l.b * L / rk : L;

        if (is_point_load(l.type)) {
            // A point load exactly at the cut goes to the start of the second part.
            if (a < s) {
                l.a = f1 * a;
            } else {
                l.target = second;
                l.a = f2 * (a - s);
            }
            dbm_put(CHAP_LAST, slot, &l);
            continue;
        }
        const bool linear = is_linear_load(l.type);
        if (linear || l.type == LOAD_TMP) {
            // The end values are copied first, because value() is still needed after l.x has been
            // overwritten.
            const double x0 = l.x, x1 = l.y;
            auto value = [&](double x) {
                // The guard avoids dividing by zero for a load without length, which then has its
                // start value.
                return e - a > 0 ? x0 + (x1 - x0) * (x - a) / (e - a) : x0;
            };
            // Cut exactly at the division point, so that the pieces always carry the whole
            // load; a load on one side only (also one just short of the cut, or at the member
            // end without length) goes whole to the part that holds it.
            const bool first = a < s && e > a;
            // A load from 2 to 6 with values 10 to 30, cut at 4, meets both conditions: the first
            // part gets 2 to 4 with 10 to 20, the second 0 to 2 with 20 to 30.
            const bool after = e > s || e <= a;
            // Copied before l is cut, so that the second piece starts from the original record.
            LastRecord piece = l;
            if (first) {
                const double e1 = std::min(s, e);
                l.a = f1 * a;
                l.b = f1 * (e1 - a);
                // LOAD_TMP does not vary along the member, so only its extent is cut and its
                // values stay.
                if (linear) {
                    l.x = value(a);
                    l.y = value(e1);
                }
                dbm_put(CHAP_LAST, slot, &l);
            }
            if (after) {
                const double a2 = std::max(s, a);
                piece.target = second;
                piece.a = f2 * (a2 - s);
                // Without length, `first` was false, so l.b still has its original value here.
                piece.b = e > a2 ? f2 * (e - a2) : l.b;
                if (linear && e > a2) {
                    piece.x = value(a2);
                    piece.y = value(e);
                }
                // If the first part holds nothing of the load, the piece takes over the old slot;
                // otherwise the load would stay on the first part as well.
                dbm_put(CHAP_LAST, first ? 0 : slot, &piece);
            }
            continue;
        }
        if (l.type < LOAD_VKA || l.type > LOAD_VSR) continue;
        // The load case is used as an index below, so one outside the range leaves the record as
        // it is.
        if (l.lc < 1 || l.lc > MAX_LOAD_CASES) continue;
        // Outside the space frame y has no effect and is set to 0, so that a stored value does not
        // reach the new records.
        const double y = sys_type == SYS_SPACE_FRAME ? l.y : 0;
        const double z = l.z;
        Skews& sk = skews[static_cast<size_t>(l.lc)];
        used[static_cast<size_t>(l.lc)] = true;
        LastRecord piece = l;
        piece.target = second;
        switch (l.type) {
            // An absolute bow becomes a smaller bow on each part plus a skew of its chord, up to
            // the cut and down again after it. With z = 0.04 and a cut in the middle, each part
            // gets a bow of 0.01 and skews of +0.04 and -0.04.
            case LOAD_VKA:
                l.y = y * c1;
                l.z = z * c1;
                piece.y = y * c2;
                piece.z = z * c2;
                dbm_put(CHAP_LAST, slot, &l);
                dbm_put(CHAP_LAST, 0, &piece);
                sk.abs[0][0] += eta_s * y;
                sk.abs[0][1] += eta_s * z;
                sk.abs[1][0] -= eta_s * y;
                sk.abs[1][1] -= eta_s * z;
                break;
            // The same split for values given as length over rise, so the factors turn upside
            // down. With z = 400 and a cut in the middle, each bow becomes 0.5 * 400 / 0.25 = 800
            // and the skews 0.5 * 400 / 1 = 200 and -200.
            case LOAD_VKR:
                l.y = y * xi / c1;
                l.z = z * xi / c1;
                piece.y = y * (1 - xi) / c2;
                piece.z = z * (1 - xi) / c2;
                dbm_put(CHAP_LAST, slot, &l);
                dbm_put(CHAP_LAST, 0, &piece);
                sk.rel[0][0] = combine_relative(sk.rel[0][0], xi * y / eta_s);
                sk.rel[0][1] = combine_relative(sk.rel[0][1], xi * z / eta_s);
                sk.rel[1][0] = combine_relative(sk.rel[1][0], -(1 - xi) * y / eta_s);
                sk.rel[1][1] = combine_relative(sk.rel[1][1], -(1 - xi) * z / eta_s);
                break;
            case LOAD_VSA:
                // The record goes because its skew is written again below from the sums. An
                // absolute offset divides by length: 0.02 cut at a quarter gives 0.005 and 0.015.
                dbm_del(CHAP_LAST, slot);
                sk.abs[0][0] += xi * y;
                sk.abs[0][1] += xi * z;
                sk.abs[1][0] += (1 - xi) * y;
                sk.abs[1][1] += (1 - xi) * z;
                break;
            default:  // LOAD_VSR
                dbm_del(CHAP_LAST, slot);
                // A relative skew is an inclination, which is the same on both parts, so the value
                // is passed on undivided.
                for (int p = 0; p < 2; ++p) {
                    sk.rel[p][0] = combine_relative(sk.rel[p][0], y);
                    sk.rel[p][1] = combine_relative(sk.rel[p][1], z);
                }
                break;
        }
    }
    for (int lc = 1; lc <= MAX_LOAD_CASES; ++lc) {
        // A load case without imperfections on this member gets no new records.
        if (!used[static_cast<size_t>(lc)]) continue;
        const Skews& sk = skews[static_cast<size_t>(lc)];
        for (int p = 0; p < 2; ++p) {
            LastRecord r;
            r.target_kind = LOAD_ON_MEMBER;
            r.target = p == 0 ? m : second;
            r.lc = lc;
            // The last reference kind is the relative one, so a = 0 and b = 1 cover the whole part
            // whatever its length.
            r.ref = LOAD_REF_COUNT;
            r.a = 0;
            r.b = 1;
            if (std::fabs(sk.abs[p][0]) > ABS_SKEW_MIN || std::fabs(sk.abs[p][1]) > ABS_SKEW_MIN) {
                r.type = LOAD_VSA;
                r.y = sk.abs[p][0];
                r.z = sk.abs[p][1];
                dbm_put(CHAP_LAST, 0, &r);
            }
            const double ry = sk.rel[p][0], rz = sk.rel[p][1];
            if ((ry != 0 || rz != 0) && std::fabs(ry) < REL_SKEW_MAX &&
                std::fabs(rz) < REL_SKEW_MAX) {
                r.type = LOAD_VSR;
                r.y = ry;
                r.z = rz;
                dbm_put(CHAP_LAST, 0, &r);
            }
        }
    }
}

// The two sections of a haunched segment split at fraction p/len of its length.
struct SectionSplit {
    // Both are 0 when nothing was split; the caller then keeps the original section number.
    int q1 = 0, q2 = 0;
};

// Makes two sections that meet at the cut. fv[0] to fv[1] and fv[2] to fv[3] run linearly along
// the segment: with fv[0] = 200, fv[1] = 400 and frac = 0.25 the cut has 250, so the first section
// runs from 200 to 250 and the second from 250 to 400.
SectionSplit split_section(const QuerRecord& q, double frac, SectionRebuilder& sections) {
    SectionSplit out;
    out.q1 = lowest_free_number(CHAP_QUER, MAX_QUER_NR);
    if (out.q1 == 0) return {};
    out.q2 = next_free_number(CHAP_QUER, out.q1, MAX_QUER_NR);
    // Both numbers are settled before anything is stored, so a failure leaves no half pair behind.
    if (out.q2 <= out.q1) return {};
    const double p1 = q.fv[0] + (q.fv[1] - q.fv[0]) * frac;
    const double p3 = q.fv[2] + (q.fv[3] - q.fv[2]) * frac;
    QuerRecord a = q, b = q;
    a.nr = out.q1;
    b.nr = out.q2;
    std::fill(std::begin(a.pro), std::end(a.pro), -1);
    std::fill(std::begin(b.pro), std::end(b.pro), -1);
    a.fv[1] = p1;
    a.fv[3] = p3;
    b.fv[0] = p1;
    b.fv[2] = p3;
    // complete() works on the record itself, so it has to run before the record is stored.
    sections.complete(a);
    dbm_put(CHAP_QUER, a.nr, &a);
    sections.complete(b);
    dbm_put(CHAP_QUER, b.nr, &b);
    return out;
}

}  // namespace

SectionRebuilder& program_sections() {
    static ProgramSections instance;
    return instance;
}

int lowest_free_number(int chapter, int max_nr) {
    return next_free_number(chapter, 0, max_nr);
}

// The first three lengths keep their signs, so users take the absolute value where they need a
// length. If a record is missing, the result is 0 except for the relative entry.
ReferenceLengths member_reference_lengths(int member) {
    ReferenceLengths r{};
    r[7] = 1;
    StabRecord s;
    KnotRecord a, b;
    if (!read_record(CHAP_STAB, member, s) || !read_record(CHAP_KNOT, s.node_a, a) ||
        !read_record(CHAP_KNOT, s.node_b, b))
        return r;
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    r = {dx,
         dy,
         dz,
         std::sqrt(dy * dy + dz * dz),
         std::sqrt(dx * dx + dz * dz),
         std::sqrt(dx * dx + dy * dy),
         s.length,
         1};
    return r;
}

int tbx_compare_double(double a, double b) {
    return a > b ? 1 : a < b ? -1 : 0;
}

// The new node starts as a copy of `from`, so fields not set here are inherited; number, position,
// support and kosy are its own. Returns 0 when no number is free.
int new_node_from(int from, const double xyz[3], EditServices& services) {
    KnotRecord k;
    read_record(CHAP_KNOT, from, k);
    const int nr = lowest_free_number(CHAP_KNOT, MAX_OBJECT_NR);
    if (nr == 0) return 0;
    k.nr = nr;
    k.kosy = 0;
    k.support = 0;
    k.x = store_coordinate(xyz[0]);
    k.y = store_coordinate(xyz[1]);
    k.z = store_coordinate(xyz[2]);
    dbm_put(CHAP_KNOT, nr, &k);
    services.view().build_node(nr);
    return nr;
}

int node_at_point(const double p[3], int like, EditServices& services) {
    // The first node in record order within MIN_PART_LENGTH is taken, not the nearest one. It is
    // moved exactly onto the point, which also moves whatever else is connected to it.
    for (int nr : dbm_records_in_order(CHAP_KNOT)) {
        KnotRecord k;
        if (!read_record(CHAP_KNOT, nr, k)) continue;
        const double d = std::hypot(k.x - p[0], k.y - p[1], k.z - p[2]);
        if (d > MIN_PART_LENGTH) continue;
        k.x = p[0];
        k.y = p[1];
        k.z = p[2];
        dbm_put(CHAP_KNOT, nr, &k);
        node_redraw(nr, services.view());
        return nr;
    }
    return new_node_from(like, p, services);
}

// Cuts from start to end. Each pass shortens the current member m to the piece before the point,
// stores the rest as a new member and goes on with that rest, so `member` keeps its number as the
// first part. `ref` is a copy because it is scaled along the way.
DivideOutcome tbx_member_divide(int member, ReferenceLengths ref, std::vector<DivisionEntry> list,
                                EditServices& services, SectionRebuilder& sections) {
    DivideOutcome out;
    ViewSink& view = services.view();
    const int sys_type = services.header().sys_type;
    int m = member;
    int split_q2 = 0;  // the second section made by the previous division
    // Points are placed on the original axis from its start, so that the rounding of one new
    // node does not shift the ones after it.
    const double L0 = ref[6];
    KnotRecord start0, end0;
    {
        StabRecord M0;
        if (!read_record(CHAP_STAB, m, M0) || !read_record(CHAP_KNOT, M0.node_a, start0) ||
            !read_record(CHAP_KNOT, M0.node_b, end0))
            return out;
    }
    const double d0[3] = {end0.x - start0.x, end0.y - start0.y, end0.z - start0.z};
    double consumed = 0;  // [m] from the original start to the current member's start
    double pending = 0;   // [m] of points left out, added to the next one
    out.parts.push_back(m);
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count; ++i) {
        status_out(20, i, count);
        // Checked before each cut, since each one uses up numbers. Divisions made so far stay.
        if (model_full()) {
            services.message(tbx_translate("Teilung nicht möglich!"));
            out.model_full = true;
            break;
        }
        StabRecord M;
        KnotRecord na, nb;
        // Read again in each pass: m may now be the rest that the previous pass stored.
        if (!read_record(CHAP_STAB, m, M) || !read_record(CHAP_KNOT, M.node_a, na) ||
            !read_record(CHAP_KNOT, M.node_b, nb))
            break;
        const double L = M.length;
        // Written as a negation so that a length that is not a number also stops the loop.
        if (!(L > 0) || !(ref[6] > 0) || !(L0 > 0)) break;
        if (i > 0) {
            // The reference lengths become those of the part now divided.
            const double scale = L / ref[6];
            // The parts are parallel, so projections shrink like the length: dx = 8 on a length of
            // 10 becomes 4 on a rest of 5.
            for (int k = 0; k < 6; ++k) ref[static_cast<size_t>(k)] *= scale;
            ref[6] = L;
        }
        const DivisionEntry entry = list[static_cast<size_t>(i)];
        // Distances are fractions of the original length, counted from the previous point. With L0
        // = 8 and two entries of 0.25 the points lie at 2 m and 4 m.
        const double step = pending + entry.distance * L0;
        KnotRecord at;
        if (entry.node != 0 && !read_record(CHAP_KNOT, entry.node, at)) {
            ++out.skipped;
            // The step of a skipped point is carried on, so the points after it keep their places.
            pending = step;
            continue;
        }
        const double f0 = (consumed + step) / L0;
        const double target[3] = {start0.x + f0 * d0[0], start0.y + f0 * d0[1],
                                  start0.z + f0 * d0[2]};
        // An existing node counts with its own coordinates; the computed target is for new nodes.
        const double pt[3] = {entry.node ? at.x : target[0], entry.node ? at.y : target[1],
                              entry.node ? at.z : target[2]};
        const double d[3] = {nb.x - na.x, nb.y - na.y, nb.z - na.z};
        // The distance of the point from the start of the current member, projected onto its axis,
        // so a node slightly beside the axis is measured along it.
        const double s =
            ((pt[0] - na.x) * d[0] + (pt[1] - na.y) * d[1] + (pt[2] - na.z) * d[2]) / L;
        // Neither part may be shorter than the minimum, and an end node of the member cannot
        // divide it.
        if (s < MIN_PART_LENGTH || L - s < MIN_PART_LENGTH || entry.node == M.node_a ||
            entry.node == M.node_b) {
            ++out.skipped;
            pending = step;
            continue;
        }
        pending = 0;
        consumed += step;
        const int node = entry.node ? entry.node : new_node_from(M.node_a, target, services);
        const int nr2 = lowest_free_number(CHAP_STAB, MAX_OBJECT_NR);
        if (node == 0 || nr2 == 0) break;

        // The segment holding the point; float lengths can add up to less than s near the end.
        const int nseg = std::clamp(M.nseg, 1, MAX_SEGMENTS);
        // The last segment is the fallback if no segment reaches past s.
        int k = nseg - 1;
        double seg_start = 0;
        for (int j = 0; j < nseg; ++j) {
            const double len = M.seg_len[j];
            // A point on a joint between two segments belongs to the later one.
            if (seg_start + len > s) {
                k = j;
                break;
            }
            // The last length is not added, so seg_start remains the start of the fallback
            // segment. With segments of 3 and 5 and s = 4, k is 1, seg_start 3, p = 1 and r = 4.
            if (j < nseg - 1) seg_start += len;
        }
        const double seg_len = M.seg_len[k];
        const double r = std::max(0.0, seg_start + seg_len - s);
        const double p = s - seg_start;

        SectionSplit split;
        QuerRecord q;
        // Only a section with more than one profile changes along the segment and needs two new
        // ones; otherwise both parts go on using the same section.
        if (p > HAUNCH_SPLIT_MIN && read_record(CHAP_QUER, M.seg_quer[k], q) && q.npro > 1 &&
            seg_len > 0) {
            // q was read into memory, so it can still be split after its record has been deleted.
            // Both new sections then describe the original haunch directly.
            if (q.nr == split_q2) {
                // A second division inside a section made by this call replaces it.
                sections.release(q);
                dbm_del(CHAP_QUER, q.nr);
            }
            split = split_section(q, std::min(1.0, p / seg_len), sections);
        }
        // Set to 0 when nothing was split, so that a section that remains in use on an earlier
        // part is not deleted in a later pass.
        split_q2 = split.q2;

        StabRecord first = M;
        first.node_b = node;
        // The original hinges stay at the outer ends; both sides of the cut get 0.
        first.hinge_b = 0;
        first.seg_len[k] = static_cast<float>(p);
        if (split.q1) first.seg_quer[k] = split.q1;
        for (int j = k + 1; j < MAX_SEGMENTS; ++j) {
            first.seg_quer[j] = 0;
            first.seg_len[j] = 0;
        }
        first.nseg = k + 1;
        dbm_put(CHAP_STAB, m, &first);
        view.update_member_geometry(m);
        view.build_member(m);

        // Built from M, which still has the undivided segments, and not from `first`.
        StabRecord part = M;
        part.nr = nr2;
        part.node_a = node;
        part.hinge_a = 0;
        std::fill(std::begin(part.seg_quer), std::end(part.seg_quer), 0);
        std::fill(std::begin(part.seg_len), std::end(part.seg_len), 0.0f);
        for (int j = k; j < nseg; ++j) {
            // The segments from the cut on move to the front: with three segments and k = 1,
            // segments 1 and 2 become 0 and 1, and the first is then shortened to r.
            part.seg_quer[j - k] = M.seg_quer[j];
            part.seg_len[j - k] = M.seg_len[j];
        }
        part.seg_len[0] = static_cast<float>(r);
        if (split.q2) part.seg_quer[0] = split.q2;
        part.nseg = nseg - k;
        dbm_put(CHAP_STAB, nr2, &part);
        view.update_member_geometry(nr2);
        view.build_member(nr2);

        // Uses the length and references from before the cut. Loads that pass to nr2 are divided
        // again when the next pass cuts it.
        distribute_loads(m, nr2, L, s, ref, sys_type);
        ++out.divisions;
        out.parts.push_back(nr2);
        m = nr2;
    }
    // Reached after an early stop too, so the divisions already made are packed as well.
    dbm_sort(CHAP_KNOT, "pack");
    dbm_sort(CHAP_STAB, "pack");
    dbm_sort(CHAP_KOPP, "pack");
    services.update_group_states();
    return out;
}

int member_extend(int member, bool at_end, double length, EditServices& services) {
    StabRecord M;
    KnotRecord na, nb;
    // The negated comparison also refuses a length that is not a number.
    if (!(length >= MIN_PART_LENGTH) || !read_record(CHAP_STAB, member, M) ||
        !read_record(CHAP_KNOT, M.node_a, na) || !read_record(CHAP_KNOT, M.node_b, nb))
        return 0;
    if (!(M.length > 0) || model_full()) return 0;
    // The member's own direction is scaled: extending a member from x = 0 to x = 8 by 2 gives f =
    // 0.25, so the new node lies at x = 10, or at x = -2 when extended at the start.
    const double f = length / M.length;
    const double d[3] = {nb.x - na.x, nb.y - na.y, nb.z - na.z};
    const KnotRecord& from = at_end ? nb : na;
    const double sign = at_end ? 1 : -1;
    const double p[3] = {from.x + sign * f * d[0], from.y + sign * f * d[1],
                         from.z + sign * f * d[2]};
    const int node = new_node_from(from.nr, p, services);
    return node ? member_extend_to(member, at_end, node, services) : 0;
}

int member_extend_to(int member, bool at_end, int node, EditServices& services) {
    StabRecord M;
    const int nr = lowest_free_number(CHAP_STAB, MAX_OBJECT_NR);
    if (nr == 0 || !read_record(CHAP_STAB, member, M)) return 0;
    StabRecord s = M;
    s.nr = nr;
    // The new member runs the same way as the old one: it starts at the old end, or ends at the
    // old start.
    s.node_a = at_end ? M.node_b : node;
    s.node_b = at_end ? node : M.node_a;
    s.hinge_a = s.hinge_b = 0;
    const int last = std::clamp(M.nseg, 1, MAX_SEGMENTS) - 1;
    std::fill(std::begin(s.seg_quer), std::end(s.seg_quer), 0);
    std::fill(std::begin(s.seg_len), std::end(s.seg_len), 0.0f);
    // One segment with the section found at the extended end, so a haunched or stepped member goes
    // on with its outermost section.
    s.seg_quer[0] = at_end ? M.seg_quer[last] : M.seg_quer[0];
    s.nseg = 1;
    dbm_put(CHAP_STAB, nr, &s);
    services.view().update_member_geometry(nr);
    services.view().build_member(nr);
    dbm_sort(CHAP_KNOT, "pack");
    dbm_sort(CHAP_STAB, "pack");
    dbm_sort(CHAP_KOPP, "pack");
    services.update_group_states();
    return nr;
}

std::vector<NodeOnMember> nodes_on_member(int member) {
    std::vector<NodeOnMember> out;
    StabRecord M;
    KnotRecord na, nb;
    if (!read_record(CHAP_STAB, member, M) || !read_record(CHAP_KNOT, M.node_a, na) ||
        !read_record(CHAP_KNOT, M.node_b, nb))
        return out;
    const double L = M.length;
    // A shorter member has no place where both parts would keep the minimum length.
    if (!(L > 2 * MIN_PART_LENGTH)) return out;
    const double u[3] = {(nb.x - na.x) / L, (nb.y - na.y) / L, (nb.z - na.z) / L};
    for (int nr : dbm_records_in_order(CHAP_KNOT)) {
        if (nr == M.node_a || nr == M.node_b) continue;
        KnotRecord k;
        if (!read_record(CHAP_KNOT, nr, k)) continue;
        const double v[3] = {k.x - na.x, k.y - na.y, k.z - na.z};
        const double d = std::hypot(v[0], v[1], v[2]);
        if (d < MIN_PART_LENGTH || d > L - MIN_PART_LENGTH) continue;
        bool along = true;
        for (int c = 0; c < 3; ++c)
            if (std::fabs(v[c] / d - u[c]) > NODE_DIRECTION_TOLERANCE) along = false;
        if (!along) continue;
        out.push_back({nr, d});
        // The search stops at the limit in record order, so these need not be the nodes nearest
        // the start. The result is not sorted by distance.
        if (static_cast<int>(out.size()) >= MAX_NODES_ON_MEMBER) break;
    }
    return out;
}

// Turns distances from the start into the steps that tbx_member_divide() expects. With a length of
// 10, nodes at 6 and 2 are sorted to 2 and 6 and give 0.2 and 0.4.
std::vector<DivisionEntry> node_division_list(std::vector<NodeOnMember> nodes, double length,
                                              bool& too_close) {
    too_close = false;
    std::vector<DivisionEntry> list;
    if (!(length > 0)) return list;
    std::stable_sort(nodes.begin(), nodes.end(), [](const NodeOnMember& a, const NodeOnMember& b) {
        return tbx_compare_double(a.distance, b.distance) < 0;
    });
    double prev = 0;
    for (const NodeOnMember& n : nodes) {
        const double step = n.distance - prev;
        // Only the spacing between neighbours is tested, not that of the first node from the
        // start. Close nodes stay in the list; the caller learns of them through the flag.
        if (!list.empty() && step < MIN_PART_LENGTH) too_close = true;
        list.push_back({step / length, n.node});
        prev = n.distance;
    }
    return list;
}

}  // namespace rumo
