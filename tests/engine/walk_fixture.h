// Members whose start states are put into the result chapters by the test itself (from closed
// forms), and a recorder of what a member walk delivers.
#pragma once

#include <array>
#include <vector>

#include "engine/member_results.h"
#include "engine/member_transfer.h"
#include "engine/result_rows.h"
#include "tests/engine/model_fixture.h"

namespace rumo::test {

// One delivered point.
struct WalkPoint {
    int source = 0, component = 0, member = 0;
    std::vector<int> cases;
    std::vector<std::array<double, 6>> rows;
    double x = 0;
    int object = 0;
    int quer = 0, mate = 0;
};

struct WalkRecorder {
    std::vector<WalkPoint> points;
    int answer = 0;  // returned by every call

    member_row_fn fn() {
        return [this](int source, int component, int member, int rows, const int* cases,
                      const double* values, double x, int object, const QuerRecord& q,
                      const MateRecord& m) {
            WalkPoint p;
            p.source = source;
            p.component = component;
            p.member = member;
            for (int r = 0; r < rows; ++r) {
                p.cases.push_back(cases[r]);
                std::array<double, 6> v;
                for (int i = 0; i < 6; ++i) v[static_cast<size_t>(i)] = values[6 * r + i];
                p.rows.push_back(v);
            }
            p.x = x;
            p.object = object;
            p.quer = q.nr;
            p.mate = m.nr;
            points.push_back(p);
            return answer;
        };
    }
    std::vector<double> xs() const {
        std::vector<double> x;
        for (const WalkPoint& p : points) x.push_back(p.x);
        return x;
    }
};

// A member load: load case, load type, start and end on the axis [m], six components.
struct LoadInput {
    int lc = 1;
    int type = 13;
    double start = 0, end = 0;
    std::array<double, 6> q{};
};
// A point load spans 1e-5 m from its position.
inline LoadInput point_at(int lc, int type, double x, std::array<double, 6> q) {
    return {lc, type, x, x + 1e-5, q};
}

class WalkFixture : public LinearFixture {
  protected:
    // Member `nr` between nodes 1 and 2 along global x (angles 0 unless given), one segment.
    static StabRecord straight_member(int nr, double length, int quer = 1) {
        StabRecord s;
        s.nr = nr;
        s.node_a = 1;
        s.node_b = 2;
        s.nseg = 1;
        s.seg_quer[0] = quer;
        s.seg_len[0] = static_cast<float>(length);
        s.length = length;
        dbm_put(CHAP_STAB, nr, &s);
        return s;
    }
    static void put(const StabRecord& s) { dbm_put(CHAP_STAB, s.nr, &s); }

    static void load_cases(int count) {
        for (int lc = 1; lc <= count; ++lc) {
            StlbRecord s;
            s.nr = lc;
            dbm_put(CHAP_STLB, lc, &s);
        }
    }

    // Member loads as the load preparation leaves them (member axes, positions on the axis),
    // indexed from the member.
    static void member_loads(StabRecord& s, const std::vector<LoadInput>& loads) {
        for (size_t k = 0; k < loads.size(); ++k) {
            const LoadInput& l = loads[k];
            LastRecord r;
            r.target_kind = LOAD_ON_MEMBER;
            r.target = s.nr;
            r.lc = l.lc;
            r.type = l.type;
            r.pos_start = l.start;
            r.pos_end = l.end;
            for (int i = 0; i < 6; ++i) r.comp[i] = l.q[static_cast<size_t>(i)];
            const int nr = dbm_put(CHAP_LAST, 0, &r);
            if (k == 0) s.load_first = nr;
        }
        s.load_count = static_cast<int>(loads.size());
        put(s);
    }

    // Result rows of the member in the source's chapter, in the given order.
    static void start_states(int source, StabRecord& s, const std::vector<ResultRecord>& rows) {
        const int ic = result_chapter(source);
        const int slot = result_slot(source);
        for (size_t k = 0; k < rows.size(); ++k) {
            ResultRecord r = rows[k];
            r.source = source == RESULTS_N1 ? RESULT_NONLINEAR : source;
            r.obj = s.nr;
            const int nr = dbm_put(ic, 0, &r);
            if (k == 0) s.res_first[slot] = nr;
        }
        put(s);
    }

    static ResultRecord member_row(int case_nr, const StateVector& z, double n2 = 0,
                                   double elong = 0) {
        ResultRecord r;
        r.case_nr = case_nr;
        r.kind = RESULT_MEMBER;
        for (int i = 0; i < 12; ++i) r.val[i] = z[static_cast<size_t>(i)];
        r.val[24] = n2;
        r.val[25] = elong;
        return r;
    }

    static WalkRecorder walk(int source, int component, int case_filter, int n, int mode, double x,
                             int member_nr) {
        StabRecord s;
        EXPECT_GT(dbm_get(CHAP_STAB, member_nr, &s), 0);
        WalkRecorder rec;
        member_point_results(source, component, case_filter, n, mode, x, s, rec.fn());
        return rec;
    }
};

}  // namespace rumo::test
