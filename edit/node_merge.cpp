// Node merge and group scaling; see node_merge.h.
#include "edit/node_merge.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "edit/record_ops.h"
#include "store/chapters.h"
#include "store/messages.h"
#include "store/record_order.h"
#include "store/record_store.h"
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

// The nodes of the group in the order of x, then y, then z; equal positions keep number order.
std::vector<NodeAt> group_nodes_by_position(int group) {
    const std::vector<int> numbers = dbm_pack_order(CHAP_KNOT);
    std::vector<NodeAt> out;
    out.reserve(numbers.size());
    for (int n : numbers) {
        KnotRecord k;
        if (!read_record(CHAP_KNOT, n, k) || !in_group(k.grp, group)) continue;
        out.push_back({n, k.x, k.y, k.z});
    }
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
// for a number without a node).
class Redirect {
  public:
    Redirect() : target_(static_cast<size_t>(std::max(dbm_mrec(CHAP_KNOT), 0)) + 1, 0) {
        for (size_t n = 1; n < target_.size(); ++n)
            if (dbm_get(CHAP_KNOT, static_cast<int>(n), nullptr) > 0)
                target_[n] = static_cast<int>(n);
    }
    void set(int n, int to) { target_[static_cast<size_t>(n)] = to; }
    int operator()(int n) const {
        if (n < 1 || n >= static_cast<int>(target_.size())) return n;
        const int t = target_[static_cast<size_t>(n)];
        return t == 0 ? n : t;
    }
    bool merged(int n) const { return (*this)(n) != n; }
    size_t size() const { return target_.size(); }

  private:
    std::vector<int> target_;
};

void progress(int step) {
    status_out(STATUS_PROGRESS, step, kMergeSteps);
}

// The group merge: targets by the sweep, then each survivor at the average of what it gathered.
// `moved` receives the survivors that moved.
void merge_group(double distance, int group, Redirect& to, std::vector<char>& moved) {
    const std::vector<NodeAt> nodes = group_nodes_by_position(group);
    std::vector<int> into(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) into[i] = nodes[i].nr;
    sweep_pairs(nodes, distance, [&into](size_t i, size_t k) { into[k] = into[i]; });

    std::vector<double> sum(to.size() * 3, 0.0);
    std::vector<int> count(to.size(), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto t = static_cast<size_t>(into[i]);
        to.set(nodes[i].nr, into[i]);
        sum[3 * t] += nodes[i].x;
        sum[3 * t + 1] += nodes[i].y;
        sum[3 * t + 2] += nodes[i].z;
        ++count[t];
    }
    for (const NodeAt& n : nodes) {
        const auto t = static_cast<size_t>(n.nr);
        if (count[t] < 2) continue;
        KnotRecord k;
        read_record(CHAP_KNOT, n.nr, k);
        k.x = store_coordinate(sum[3 * t] / count[t]);
        k.y = store_coordinate(sum[3 * t + 1] / count[t]);
        k.z = store_coordinate(sum[3 * t + 2] / count[t]);
        dbm_put(CHAP_KNOT, n.nr, &k);
        moved[t] = 1;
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
    std::vector<char> moved(to.size(), 0);

    progress(1);
    if (node == 0) {
        for (int ic : {CHAP_KOPP, CHAP_STAB, CHAP_LAST}) dbm_sort(ic, "pack");
        merge_group(distance, sys.current_group, to, moved);
    } else {
        merge_around(centre, distance, to, services);
    }
    auto touched = [&](int n) {
        return n >= 1 && n < static_cast<int>(moved.size()) &&
               (moved[static_cast<size_t>(n)] || to.merged(n));
    };

    ViewSink& view = services.view();
    progress(2);
    for (int c : dbm_pack_order(CHAP_KOPP)) {
        KoppRecord k;
        if (!read_record(CHAP_KOPP, c, k)) continue;
        if (!touched(k.node_a) && !touched(k.node_b)) continue;
        k.node_a = to(k.node_a);
        k.node_b = to(k.node_b);
        if (k.node_a == k.node_b)
            dbm_del(CHAP_KOPP, c);
        else
            dbm_put(CHAP_KOPP, c, &k);
        view.build_coupling(c);
    }
    progress(3);
    std::vector<int> members;
    for (int m : dbm_pack_order(CHAP_STAB)) {
        StabRecord s;
        if (!read_record(CHAP_STAB, m, s)) continue;
        if (!touched(s.node_a) && !touched(s.node_b)) continue;
        s.node_a = to(s.node_a);
        s.node_b = to(s.node_b);
        dbm_put(CHAP_STAB, m, &s);
        members.push_back(m);
    }
    progress(4);
    const int slots = dbm_mrec(CHAP_LAST);
    for (int i = 1; i <= slots; ++i) {
        LastRecord l;
        if (!read_record(CHAP_LAST, i, l) || l.target_kind != LOAD_ON_NODE) continue;
        if (!to.merged(l.target)) continue;
        l.target = to(l.target);
        dbm_put(CHAP_LAST, i, &l);
    }
    progress(5);
    for (int n = 1; n < static_cast<int>(to.size()); ++n)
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
    for (int n = 1; n < static_cast<int>(to.size()); ++n)
        if (touched(n)) view.build_node(n);
    view.repaint();
    return 1;
}

std::vector<int> tbx_merge_candidates(double distance, int current_group) {
    const std::vector<NodeAt> nodes = group_nodes_by_position(current_group);
    std::vector<char> marked(nodes.size(), 0);
    sweep_pairs(nodes, distance, [&marked](size_t i, size_t k) { marked[i] = marked[k] = 1; });
    std::vector<int> out;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (marked[i]) out.push_back(nodes[i].nr);
    std::sort(out.begin(), out.end());
    return out;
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
