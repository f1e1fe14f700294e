#include "engine/result_iter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/matrix.h"
#include "engine/result_rows.h"
#include "store/chapters.h"
#include "store/messages.h"

namespace rumo {
namespace {

// Divisions beyond this number are not made (a spacing near 0 would otherwise ask for more
// points than an int holds).
constexpr double MAX_DIVISIONS = 100000.0;
// A requested position keeps this distance from the member ends [m].
constexpr double END_DISTANCE = 0.0001;

// Record numbers of a chapter in its sort order; in record order when the sort order does not
// cover every record (a chapter changed since it was last sorted).
std::vector<int> chapter_order(int ic) {
    std::vector<int> order;
    const DbmChapter* c = dbm_store().chapter(ic);
    if (c == nullptr) return order;
    if (c->nsrt == c->nrec) {
        for (int lr = 1; lr <= c->nsrt; ++lr) order.push_back(dbm_store().sorted_record(ic, lr));
    } else {
        for (int irec = 1; irec <= c->mrec; ++irec)
            if (dbm_store().record(ic, irec) != nullptr) order.push_back(irec);
    }
    return order;
}

// The walk of the node or coupling iterator: the chapter order and, sorted by object number, the
// positions in it. Kept per thread until the chapter changes, so that one call per object with
// that object as the filter does not rebuild and scan the whole order every time. A walk in
// progress holds on to its own copy, should a callback change the chapter and walk again.
struct ChapterWalk {
    const RecordStore* store = nullptr;
    int ic = 0;
    int64_t stamp = 0;
    std::vector<int> order;                      // record numbers
    std::vector<std::pair<int, int>> positions;  // (object number, position in order)

    // Positions of object `nr` in the order, ascending.
    template <class F>
    void each_position(int nr, F f) const {
        auto it = std::lower_bound(positions.begin(), positions.end(), std::make_pair(nr, 0));
        for (; it != positions.end() && it->first == nr; ++it) f(it->second);
    }
};

template <class Record>
std::shared_ptr<const ChapterWalk> chapter_walk(int ic) {
    thread_local std::shared_ptr<const ChapterWalk> kept;
    const RecordStore& store = dbm_store();
    const DbmChapter* c = store.chapter(ic);
    if (c != nullptr && kept && kept->store == &store && kept->ic == ic && kept->stamp == c->stamp)
        return kept;
    auto walk = std::make_shared<ChapterWalk>();
    walk->store = &store;
    walk->ic = ic;
    walk->stamp = c != nullptr ? c->stamp : 0;
    walk->order = chapter_order(ic);
    walk->positions.reserve(walk->order.size());
    for (size_t i = 0; i < walk->order.size(); ++i) {
        Record r;
        if (dbm_get(ic, walk->order[i], &r) > 0)
            walk->positions.emplace_back(r.nr, static_cast<int>(i));
    }
    std::sort(walk->positions.begin(), walk->positions.end());
    kept = walk;
    return walk;
}

bool outside_group(const SystemRecord& sys, const GroupMask& mask) {
    return sys.current_group >= 0 && !mask.contains(sys.current_group);
}

bool kosy_matrix(int nr, double m[9]) {
    KosyRecord k;
    if (nr <= 0 || dbm_get(CHAP_KOSY, nr, &k) <= 0) return false;
    std::copy(std::begin(k.rot), std::end(k.rot), m);
    return true;
}

void progress(int position, int count) {
    status_out(STATUS_PROGRESS_CANCELABLE, position, count);
}

// What the node and coupling iterators share: rows of one object in the chosen group of values
// and frame, handed to the callback.
int deliver_rows(int source, int component, int nr, int first, int case_filter, int kosy,
                 const SystemRecord& sys, double distance, const result_row_fn& callback) {
    const std::vector<ResultRecord> rows =
        result_rows(source, first, nr, result_row_count(source, sys), case_filter);
    double m[9];
    const bool local = component % 2 == 0 && kosy_matrix(kosy, m);
    const int group = component / 2 == 1 ? 6 : 0;
    std::vector<int> cases(rows.size());
    std::vector<double> values(6 * rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        cases[r] = rows[r].case_nr;
        double* out = values.data() + 6 * r;
        std::copy(rows[r].val + group, rows[r].val + group + 6, out);
        if (local) mat_transform_vec3(out, m, 6, -1);
    }
    if (!callback) return 0;
    return callback(source, component, nr, static_cast<int>(rows.size()), cases.data(),
                    values.data(), distance);
}

}  // namespace

int member_divisions(int divisions, double dx, double length) {
    auto per_spacing = [&]() -> int {
        const double n = std::ceil(length / dx);
        if (!(n > 0.0)) return 0;
        return static_cast<int>(std::min(n, MAX_DIVISIONS));
    };
    if (divisions > 0) return divisions;
    if (divisions < 0) {
        const int n = -std::max(divisions, -static_cast<int>(MAX_DIVISIONS));
        return dx != 0.0 && std::isfinite(dx) ? std::max(n, per_spacing()) : n;
    }
    if (dx == 0.0 || !std::isfinite(dx)) return 0;
    return std::max(1, per_spacing());
}

int result_iter_nodes(int source, int component, int node_filter, int case_filter,
                      const result_row_fn& callback) {
    const int count = dbm_nrec(CHAP_KNOT);
    if (count == 0) return 0;
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    const int slot = result_slot(source);
    const std::shared_ptr<const ChapterWalk> walk = chapter_walk<KnotRecord>(CHAP_KNOT);
    int result = 0;
    bool stopped = false;
    auto visit = [&](int i) {
        if (stopped) return;
        progress(i, count);
        KnotRecord k;
        if (dbm_get(CHAP_KNOT, walk->order[static_cast<size_t>(i)], &k) <= 0) return;
        if (outside_group(sys, k.grp)) return;
        if (node_filter > 0 && k.nr != node_filter) return;
        if (component / 2 == 1 && k.support == 0) return;
        const int first = slot >= 0 ? k.res_first[slot] : 0;
        result =
            deliver_rows(source, component, k.nr, first, case_filter, k.kosy, sys, 0.0, callback);
        stopped = result < 0;
    };
    if (node_filter > 0)
        walk->each_position(node_filter, visit);
    else
        for (int i = 0; i < static_cast<int>(walk->order.size()) && !stopped; ++i) visit(i);
    return result;
}

int result_iter_couplings(int source, int component, int coupling_filter, int case_filter,
                          const result_row_fn& callback) {
    const int count = dbm_nrec(CHAP_KOPP);
    if (count == 0) return 0;
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    const int slot = result_slot(source);
    const std::shared_ptr<const ChapterWalk> walk = chapter_walk<KoppRecord>(CHAP_KOPP);
    int result = 0;
    bool stopped = false;
    auto visit = [&](int i) {
        if (stopped) return;
        progress(i, count);
        KoppRecord c;
        if (dbm_get(CHAP_KOPP, walk->order[static_cast<size_t>(i)], &c) <= 0) return;
        if (outside_group(sys, c.grp)) return;
        if (coupling_filter > 0 && c.nr != coupling_filter) return;
        const int first = slot >= 0 ? c.res_first[slot] : 0;
        result = deliver_rows(source, component, c.nr, first, case_filter, c.kosy, sys,
                              c.hinge_pos * c.dist, callback);
        stopped = result < 0;
    };
    if (coupling_filter > 0)
        walk->each_position(coupling_filter, visit);
    else
        for (int i = 0; i < static_cast<int>(walk->order.size()) && !stopped; ++i) visit(i);
    return result;
}

int result_iter_members(int source, int component, int member_filter, int case_filter,
                        int point_mode, int divisions, double x_or_dx,
                        const member_row_fn& callback) {
    if (dbm_nrec(CHAP_STAB) == 0) return 0;
    SystemRecord sys;
    dbm_get(CHAP_RUMO, 1, &sys);
    std::vector<int> order;
    if (member_filter > 0) {
        if (dbm_get(CHAP_STAB, member_filter, nullptr) <= 0) return 0;
        order.push_back(member_filter);
    } else {
        order = chapter_order(CHAP_STAB);
    }
    const int count = static_cast<int>(order.size());
    int result = 0;
    for (int i = 0; i < count; ++i) {
        StabRecord s;
        if (dbm_get(CHAP_STAB, order[static_cast<size_t>(i)], &s) <= 0) continue;
        if (outside_group(sys, s.grp)) continue;
        progress(i, count);
        int n = 0;
        double x = x_or_dx;
        if (point_mode == POINTS_SINGLE) {
            n = 1;
            x = std::min(std::max(x_or_dx, END_DISTANCE), s.length - END_DISTANCE);
        } else {
            n = member_divisions(divisions, x_or_dx, s.length);
        }
        result =
            member_point_results(source, component, case_filter, n, point_mode, x, s, callback);
        if (result < 0) return result;
    }
    return result;
}

}  // namespace rumo
