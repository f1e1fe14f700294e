// Node merge and group scaling; see node_merge.h.
#include "edit/node_merge.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "edit/edit_texts.h"
#include "edit/record_ops.h"
#include "platform/text/c_format.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_order.h"
#include "store/record_store.h"
#include "store/value_limits.h"
#include "view/member_geometry.h"

namespace rumo {
namespace {

constexpr int kMergeSteps = 6;
constexpr int kRelative = 8;  // reference kind "L.rel " + 1

struct NodeAt {
    int nr = 0;
    double x = 0, y = 0, z = 0;
};

double distance_between(const NodeAt& a, const NodeAt& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// Calls f(node) for every node of the group in number order, reading only the position (and
// the group mask) of its record.
template <class F>
void for_group_nodes(int group, F&& f) {
    const int slots = dbm_mrec(CHAP_KNOT);
    for (int n = 1; n <= slots; ++n) {
        NodeAt p{n};
        if (!read_field(CHAP_KNOT, n, offsetof(KnotRecord, x), p.x)) continue;
        GroupMask grp;
        if (group >= 0 &&
            (!read_field(CHAP_KNOT, n, offsetof(KnotRecord, grp), grp) || !in_group(grp, group)))
            continue;
        read_field(CHAP_KNOT, n, offsetof(KnotRecord, y), p.y);
        read_field(CHAP_KNOT, n, offsetof(KnotRecord, z), p.z);
        f(p);
    }
}

// A hash set of the cells that hold nodes, the cells four merge distances wide: a node whose own
// cell holds no other node and whose neighbouring cells within the distance hold none has no
// partner. Cell indices stay below 2^40, where a quotient (and half a cell added to it) is off by
// less than 1e-3 of a cell, so the reach of a quarter cell plus a margin covers every pair closer
// than the distance. The cells are centred on multiples of their width: nodes on round
// coordinates lie in the middle of a cell rather than on its corner, so that a node mostly looks
// at its own cell instead of eight.
class CellGrid {
  public:
    CellGrid(double distance, size_t nodes)
        : edge_(distance * 4), slots_(std::bit_ceil(std::max<size_t>(2 * nodes, 64)), 0) {}

    // Whether the distance and the position give cells within the exact range.
    bool covers(const NodeAt& p) const {
        return edge_ > 0 && std::isfinite(edge_) && in_range(p.x) && in_range(p.y) && in_range(p.z);
    }
    void add(const NodeAt& p) {
        const uint64_t h = hash(cell(p.x), cell(p.y), cell(p.z));
        uint16_t& slot = slots_[find(h)];
        slot = slot == 0 ? print(h) : (print(h) | kMore);
    }
    // False when neither the node's own cell holds another node nor a neighbouring cell within
    // reach holds one.
    bool may_have_partner(const NodeAt& p) const {
        const double v[3] = {p.x, p.y, p.z};
        int64_t own[3], lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            const double q = v[a] / edge_ + 0.5;
            const double c = std::floor(q);
            own[a] = static_cast<int64_t>(c);
            lo[a] = own[a] - (q - c < kReach ? 1 : 0);
            hi[a] = own[a] + (q - c > 1 - kReach ? 1 : 0);
        }
        for (int64_t x = lo[0]; x <= hi[0]; ++x)
            for (int64_t y = lo[1]; y <= hi[1]; ++y)
                for (int64_t z = lo[2]; z <= hi[2]; ++z) {
                    const uint16_t slot = slots_[find(hash(x, y, z))];
                    const bool self = x == own[0] && y == own[1] && z == own[2];
                    if (slot != 0 && (!self || (slot & kMore) != 0)) return true;
                }
        return false;
    }

  private:
    static constexpr double kReach = 0.26;  // a quarter cell and the margin
    static constexpr uint16_t kMore = 1;    // the cell holds more than one node

    bool in_range(double v) const { return std::fabs(v / edge_) < 0x1p40; }
    int64_t cell(double v) const { return static_cast<int64_t>(std::floor(v / edge_ + 0.5)); }
    static uint64_t hash(int64_t x, int64_t y, int64_t z) {
        uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL;
        h = (h ^ (h >> 29) ^ static_cast<uint64_t>(y)) * 0xBF58476D1CE4E5B9ULL;
        h = (h ^ (h >> 32) ^ static_cast<uint64_t>(z)) * 0x94D049BB133111EBULL;
        return h ^ (h >> 31);
    }
    // The cell's fingerprint from the hash's upper bits (the slot comes from the lower ones),
    // never 0, which marks an empty slot; two cells that share one only give a false "may".
    static uint16_t print(uint64_t h) {
        return static_cast<uint16_t>(((h >> 48) & ~uint64_t{1}) | 2);
    }
    // The slot of the cell, or the empty slot where it would go.
    size_t find(uint64_t h) const {
        const size_t mask = slots_.size() - 1;
        const uint16_t k = print(h);
        size_t i = static_cast<size_t>(h) & mask;
        while (slots_[i] != 0 && (slots_[i] | kMore) != (k | kMore)) i = (i + 1) & mask;
        return i;
    }

    double edge_;
    std::vector<uint16_t> slots_;
};

// The nodes of the group that may lie closer than `distance` to another node of the group, in
// the order of x, then y, then z; equal positions keep number order. A node without any other
// in its hash cell or the neighbouring ones is left out, so that the sort and the sweep see only
// the few nodes that can merge; with a distance or a coordinate beyond the grid's range, every
// node of the group.
std::vector<NodeAt> group_nodes_by_position(int group, double distance) {
    dbm_sort(CHAP_KNOT, "pack");
    CellGrid grid(distance, static_cast<size_t>(std::max(dbm_nrec(CHAP_KNOT), 0)));
    bool hashed = true;
    for_group_nodes(group, [&](const NodeAt& p) {
        hashed = hashed && grid.covers(p);
        if (hashed) grid.add(p);
    });
    std::vector<NodeAt> out;
    for_group_nodes(group, [&](const NodeAt& p) {
        if (!hashed || grid.may_have_partner(p)) out.push_back(p);
    });
    std::stable_sort(out.begin(), out.end(), [](const NodeAt& a, const NodeAt& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.z < b.z;
    });
    return out;
}

// Calls visit(i, k) for every later position k closer than `distance` to position i, for i in
// order. The nodes are sorted by x, then y, then z, so the search from i ends where dx reaches the
// distance; within each run of equal x (columns and walls of a frame share their x) only the
// stretch of y within the distance is read.
template <class F>
void sweep_pairs(const std::vector<NodeAt>& nodes, double distance, F&& visit) {
    const size_t n = nodes.size();
    std::vector<size_t> run_end(n);  // one past the last position with the same x
    for (size_t i = n; i-- > 0;)
        run_end[i] = i + 1 < n && nodes[i + 1].x == nodes[i].x ? run_end[i + 1] : i + 1;
    auto close = [&](size_t i, size_t k) {
        if (distance_between(nodes[i], nodes[k]) < distance) visit(i, k);
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        const NodeAt& p = nodes[i];
        for (size_t k = i + 1; k < run_end[i] && nodes[k].y - p.y < distance; ++k) close(i, k);
        for (size_t run = run_end[i]; run < n && nodes[run].x - p.x < distance;
             run = run_end[run]) {
            const auto first =
                std::lower_bound(nodes.begin() + static_cast<std::ptrdiff_t>(run),
                                 nodes.begin() + static_cast<std::ptrdiff_t>(run_end[run]),
                                 p.y - distance, [](const NodeAt& a, double y) { return a.y < y; });
            for (auto k = static_cast<size_t>(first - nodes.begin());
                 k < run_end[run] && nodes[k].y - p.y < distance; ++k)
                close(i, k);
        }
    }
}

// Where each node goes: target[n] is the node that takes n's place (n itself when it stays, 0
// for a number without a node). The table is made with the first merge.
class Redirect {
  public:
    Redirect() : size_(static_cast<size_t>(std::max(dbm_mrec(CHAP_KNOT), 0)) + 1) {}
    void set(int n, int to) {
        if (to == n && target_.empty()) return;
        if (target_.empty()) {
            target_.assign(size_, 0);
            for (size_t k = 1; k < size_; ++k)
                if (dbm_get(CHAP_KNOT, static_cast<int>(k), nullptr) > 0)
                    target_[k] = static_cast<int>(k);
        }
        target_[static_cast<size_t>(n)] = to;
    }
    int operator()(int n) const {
        if (n < 1 || n >= static_cast<int>(target_.size())) return n;
        const int t = target_[static_cast<size_t>(n)];
        return t == 0 ? n : t;
    }
    bool merged(int n) const { return (*this)(n) != n; }
    // Whether any node merges.
    bool any() const { return !target_.empty(); }
    size_t size() const { return size_; }

  private:
    size_t size_;
    std::vector<int> target_;
};

void progress(int step) {
    status_out(STATUS_PROGRESS, step, kMergeSteps);
}

// The group merge: targets by the sweep, then each survivor at the average of what it gathered.
// `moved` receives the survivors that moved.
void merge_group(double distance, int group, Redirect& to, std::vector<char>& moved) {
    const std::vector<NodeAt> nodes = group_nodes_by_position(group, distance);
    std::vector<size_t> into(nodes.size());  // index of the survivor
    for (size_t i = 0; i < nodes.size(); ++i) into[i] = i;
    sweep_pairs(nodes, distance, [&into](size_t i, size_t k) { into[k] = into[i]; });

    std::vector<double> sum(nodes.size() * 3, 0.0);
    std::vector<int> count(nodes.size(), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const size_t t = into[i];
        to.set(nodes[i].nr, nodes[t].nr);
        sum[3 * t] += nodes[i].x;
        sum[3 * t + 1] += nodes[i].y;
        sum[3 * t + 2] += nodes[i].z;
        ++count[t];
    }
    for (size_t t = 0; t < nodes.size(); ++t) {
        if (count[t] < 2) continue;
        KnotRecord k;
        read_record(CHAP_KNOT, nodes[t].nr, k);
        k.x = store_coordinate(sum[3 * t] / count[t]);
        k.y = store_coordinate(sum[3 * t + 1] / count[t]);
        k.z = store_coordinate(sum[3 * t + 2] / count[t]);
        dbm_put(CHAP_KNOT, nodes[t].nr, &k);
        if (moved.empty()) moved.assign(to.size(), 0);
        moved[static_cast<size_t>(nodes[t].nr)] = 1;
    }
}

// Around node `centre`: every other node closer than the distance, in any group.
void merge_around(const KnotRecord& centre, double distance, Redirect& to, EditServices& services) {
    const NodeAt c{centre.nr, centre.x, centre.y, centre.z};
    bool first = true;
    for (int n : dbm_pack_order(CHAP_KNOT)) {
        KnotRecord k;
        if (n == centre.nr || !read_record(CHAP_KNOT, n, k)) continue;
        if (distance_between(c, {n, k.x, k.y, k.z}) >= distance) continue;
        if (first) services.push_undo();
        first = false;
        to.set(n, centre.nr);
    }
}

}  // namespace

int tbx_node_merge(int node, double distance, EditServices& services) {
    KnotRecord centre;
    if (node != 0 && !read_record(CHAP_KNOT, node, centre)) return 0;
    const SystemRecord sys = services.header();
    Redirect to;
    std::vector<char> moved;  // made with the first survivor that moves

    progress(1);
    if (node == 0) {
        for (int ic : {CHAP_KOPP, CHAP_STAB, CHAP_LAST}) dbm_sort(ic, "pack");
        merge_group(distance, sys.current_group, to, moved);
    } else {
        merge_around(centre, distance, to, services);
    }
    auto touched = [&](int n) {
        return to.merged(n) ||
               (n >= 1 && n < static_cast<int>(moved.size()) && moved[static_cast<size_t>(n)]);
    };

    ViewSink& view = services.view();
    std::vector<int> members;
    // Only the end nodes are read of the records that keep them; a merge that merges nothing
    // changes no record.
    auto ends_touched = [&](int ic, int nr, size_t a, size_t b) {
        int na = 0, nb = 0;
        return read_field(ic, nr, a, na) && read_field(ic, nr, b, nb) &&
               (touched(na) || touched(nb));
    };
    progress(2);
    if (to.any()) {
        for (int c : dbm_pack_order(CHAP_KOPP)) {
            KoppRecord k;
            if (!ends_touched(CHAP_KOPP, c, offsetof(KoppRecord, node_a),
                              offsetof(KoppRecord, node_b)) ||
                !read_record(CHAP_KOPP, c, k))
                continue;
            k.node_a = to(k.node_a);
            k.node_b = to(k.node_b);
            if (k.node_a == k.node_b)
                dbm_del(CHAP_KOPP, c);
            else
                dbm_put(CHAP_KOPP, c, &k);
            view.build_coupling(c);
        }
    }
    progress(3);
    if (to.any()) {
        for (int m : dbm_pack_order(CHAP_STAB)) {
            StabRecord s;
            if (!ends_touched(CHAP_STAB, m, offsetof(StabRecord, node_a),
                              offsetof(StabRecord, node_b)) ||
                !read_record(CHAP_STAB, m, s))
                continue;
            s.node_a = to(s.node_a);
            s.node_b = to(s.node_b);
            dbm_put(CHAP_STAB, m, &s);
            members.push_back(m);
        }
    }
    progress(4);
    const int slots = to.any() ? dbm_mrec(CHAP_LAST) : 0;
    for (int i = 1; i <= slots; ++i) {
        int kind = 0, target = 0;
        if (!read_field(CHAP_LAST, i, offsetof(LastRecord, target_kind), kind) ||
            kind != LOAD_ON_NODE ||
            !read_field(CHAP_LAST, i, offsetof(LastRecord, target), target) || !to.merged(target))
            continue;
        LastRecord l;
        read_record(CHAP_LAST, i, l);
        l.target = to(l.target);
        dbm_put(CHAP_LAST, i, &l);
    }
    progress(5);
    for (int n = 1; to.any() && n < static_cast<int>(to.size()); ++n)
        if (to.merged(n) && dbm_get(CHAP_KNOT, n, nullptr) > 0) dbm_del(CHAP_KNOT, n);
    for (int ic : {CHAP_KNOT, CHAP_KOPP, CHAP_STAB, CHAP_LAST}) dbm_sort(ic, "pack");
    progress(0);

    services.update_group_states();
    for (int m : members) {
        StabRecord s;
        read_record(CHAP_STAB, m, s);
        member_geometry_from_store(s, sys.sys_type);
        dbm_put(CHAP_STAB, m, &s);
        view.build_member(m);
    }
    for (int n = 1; to.any() && n < static_cast<int>(to.size()); ++n)
        if (touched(n)) view.build_node(n);
    view.repaint();
    return 1;
}

std::vector<int> tbx_merge_candidates(double distance, int current_group) {
    const std::vector<NodeAt> nodes = group_nodes_by_position(current_group, distance);
    std::vector<char> marked(nodes.size(), 0);
    sweep_pairs(nodes, distance, [&marked](size_t i, size_t k) { marked[i] = marked[k] = 1; });
    std::vector<int> out;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (marked[i]) out.push_back(nodes[i].nr);
    std::sort(out.begin(), out.end());
    return out;
}

std::string tbx_scale_refusal(double factor, int current_group) {
    for (int n : dbm_pack_order(CHAP_KNOT)) {
        KnotRecord k;
        if (!read_record(CHAP_KNOT, n, k) || !in_group(k.grp, current_group)) continue;
        const double xyz[3] = {k.x * factor, k.y * factor, k.z * factor};
        for (int i = 0; i < 3; ++i)
            if (!input_fits(xyz[i], INPUT_COORD_MAX))
                return format_c("%s %d, %c: ", tbx_translate("Knoten").c_str(), k.nr, "xyz"[i]) +
                       short_value(xyz[i]);
    }
    return {};
}

void tbx_scale_group(double factor, EditServices& services) {
    const SystemRecord sys = services.header();
    const int group = sys.current_group;
    std::vector<char> scaled(static_cast<size_t>(std::max(dbm_mrec(CHAP_KNOT), 0)) + 1, 0);
    auto is_scaled = [&scaled](int n) {
        return n >= 1 && n < static_cast<int>(scaled.size()) && scaled[static_cast<size_t>(n)];
    };
    ViewSink& view = services.view();
    for (int n : dbm_pack_order(CHAP_KNOT)) {
        KnotRecord k;
        if (!read_record(CHAP_KNOT, n, k) || !in_group(k.grp, group)) continue;
        k.x = store_coordinate(k.x * factor);
        k.y = store_coordinate(k.y * factor);
        k.z = store_coordinate(k.z * factor);
        dbm_put(CHAP_KNOT, n, &k);
        scaled[static_cast<size_t>(n)] = 1;
        view.build_node(n);
    }
    for (int m : dbm_pack_order(CHAP_STAB)) {
        StabRecord s;
        if (!read_record(CHAP_STAB, m, s) || !in_group(s.grp, group)) continue;
        const int nseg = std::clamp(s.nseg, 0, MAX_SEGMENTS);
        for (int i = 0; i < nseg; ++i) s.seg_len[i] = static_cast<float>(s.seg_len[i] * factor);
        dbm_put(CHAP_STAB, m, &s);
    }
    for (int i : dbm_pack_order(CHAP_LAST)) {
        LastRecord l;
        if (!read_record(CHAP_LAST, i, l) || l.ref == kRelative) continue;
        bool inside = false;
        if (l.target_kind == LOAD_ON_NODE) {
            KnotRecord k;
            inside = read_record(CHAP_KNOT, l.target, k) && in_group(k.grp, group);
        } else if (l.target_kind == LOAD_ON_MEMBER) {
            StabRecord s;
            inside = read_record(CHAP_STAB, l.target, s) && in_group(s.grp, group);
        }
        if (!inside) continue;
        l.a *= factor;
        l.b *= factor;
        dbm_put(CHAP_LAST, i, &l);
    }
    for (int m : dbm_pack_order(CHAP_STAB)) {
        StabRecord s;
        if (!read_record(CHAP_STAB, m, s)) continue;
        member_geometry_from_store(s, sys.sys_type);
        dbm_put(CHAP_STAB, m, &s);
        if (is_scaled(s.node_a) || is_scaled(s.node_b)) view.build_member(m);
    }
    for (int c : dbm_pack_order(CHAP_KOPP)) {
        KoppRecord k;
        if (read_record(CHAP_KOPP, c, k) && (is_scaled(k.node_a) || is_scaled(k.node_b)))
            view.build_coupling(c);
    }
    view.fit_view();
    view.repaint();
}

void tbx_preview_lines_scaled(double factor, int current_group, ToolboxPreview& out) {
    for (int m : dbm_pack_order(CHAP_STAB)) {
        StabRecord s;
        KnotRecord a, b;
        if (!read_record(CHAP_STAB, m, s) || !in_group(s.grp, current_group) ||
            !read_record(CHAP_KNOT, s.node_a, a) || !read_record(CHAP_KNOT, s.node_b, b))
            continue;
        out.lines.push_back({{a.x * factor, a.y * factor, a.z * factor},
                             {b.x * factor, b.y * factor, b.z * factor}});
    }
}

}  // namespace rumo
