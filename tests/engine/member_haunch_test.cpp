// Haunched members: the points each mode delivers along a haunch, and the section objects the
// walk hands over there, stored station objects or interpolated ones that are deleted after use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/member_results.h"
#include "platform/sections/teq.h"
#include "tests/engine/walk_fixture.h"

namespace rumo::test {
namespace {

// A thin-walled I of web height h [cm] (between the flanges' middle lines) standing on z = 0:
// flanges 10 x 1, web 0.6 thick; its centroid lies at z = h/2.
int i_section(double h) {
    const int obj = TEQ_PRO_Create();
    TEQ_PRO_Init(obj, 0);
    auto wall = [obj](double y1, double z1, double y2, double z2, double t) {
        WLine l;
        l.y1 = y1;
        l.z1 = z1;
        l.y2 = y2;
        l.z2 = z2;
        l.t1 = l.t2 = t;
        TEQ_PRO_AddWLine(obj, l);
    };
    wall(-5, 0, 5, 0, 1.0);
    wall(-5, h, 5, h, 1.0);
    wall(0, 0, 0, h, 0.6);
    TEQ_PRO_Calculate(obj);
    return obj;
}

// The web counts between the flanges' inner faces: 2 * 10 * 1 + 0.6 (h - 1) cm2.
double area_of(double h) {
    return 20.0 + 0.6 * (h - 1.0);
}

double web_height(double t) {
    return 20.0 + 20.0 * t;
}

class Haunch : public WalkFixture {
  protected:
    void SetUp() override {
        WalkFixture::SetUp();
        section(1, Section{});
        section(2, Section{});
        QuerRecord q;
        dbm_get(CHAP_QUER, 2, &q);
        q.npro = SECTION_POSITIONS;
        for (int k = 0; k < SECTION_POSITIONS; ++k) {
            q.pro[k] = i_section(web_height(k / 10.0));
            stations.push_back(q.pro[k]);
        }
        dbm_put(CHAP_QUER, 2, &q);
        objects_before = section_object_count();
    }
    void TearDown() override {
        for (int obj : stations) TEQ_PRO_Delete(obj);
        WalkFixture::TearDown();
    }
    // A 4 m member: one haunched segment, or 2 m of section 1 followed by 2 m of the haunch.
    static StabRecord haunched_member(bool with_constant_part) {
        StabRecord m = straight_member(1, 4.0, 2);
        if (with_constant_part) {
            m.nseg = 2;
            m.seg_quer[0] = 1;
            m.seg_quer[1] = 2;
            m.seg_len[0] = 2.0f;
            m.seg_len[1] = 2.0f;
        }
        start_states(RESULTS_LB, m, {member_row(1, StateVector{})});
        return m;
    }
    std::vector<int> stations;
    int objects_before = 0;
};

TEST_F(Haunch, SectionModeDeliversTheStations) {
    haunched_member(false);
    const WalkRecorder r = walk(RESULTS_LB, MEMBER_FORCES, 0, 4, POINTS_SECTIONS, 0, 1);
    // The division points at 1 m and 3 m lie inside the haunch and are not delivered; 2 m is a
    // station.
    std::vector<double> expected{1e-6};
    for (int j = 1; j <= 10; ++j) expected.push_back(0.4 * j);
    ASSERT_EQ(r.points.size(), expected.size()) << ::testing::PrintToString(r.xs());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(r.points[i].x, expected[i], 1e-12);
        EXPECT_EQ(r.points[i].object, stations[i]) << r.points[i].x;  // the stored objects
        EXPECT_EQ(r.points[i].quer, 2);
    }
    EXPECT_EQ(section_object_count(), objects_before);
}

// With L/n below a tenth of the longest segment the section mode delivers as the dense mode: the
// division points, interpolated sections there, and no stations.
TEST_F(Haunch, FineDivisionsSwitchToDense) {
    haunched_member(false);
    std::vector<double> areas, centroids;
    WalkRecorder r;
    member_row_fn record = r.fn();
    StabRecord m;
    dbm_get(CHAP_STAB, 1, &m);
    member_point_results(
        RESULTS_LB, MEMBER_FORCES, 0, 11, POINTS_SECTIONS, 0, m,
        [&](int source, int component, int member, int rows, const int* cases, const double* values,
            double x, int object, const QuerRecord& q, const MateRecord& mt) {
            SectionValues v;
            EXPECT_GE(TEQ_PRO_GetResultTqs(object, 0, v), 0) << x;
            areas.push_back(v.v[SV_AREA]);
            centroids.push_back(std::hypot(v.v[SV_YC], v.v[SV_ZC]));
            return record(source, component, member, rows, cases, values, x, object, q, mt);
        });
    ASSERT_EQ(r.points.size(), 12u) << ::testing::PrintToString(r.xs());
    for (int k = 1; k <= 11; ++k) {
        const size_t i = static_cast<size_t>(k);
        EXPECT_NEAR(r.points[i].x, 4.0 * k / 11, 1e-12);
        EXPECT_NEAR(areas[i], area_of(web_height(k / 11.0)), 1e-9) << k;
        if (k < 11) {
            EXPECT_EQ(std::count(stations.begin(), stations.end(), r.points[i].object), 0);
            EXPECT_LT(centroids[i], 0.01) << k;  // moved into its centroid
        }
    }
    EXPECT_EQ(r.points[11].object, stations[10]);
    // Every interpolated object was deleted after its call.
    EXPECT_EQ(section_object_count(), objects_before);
}

// A callback that ends the walk by an exception (a cancel ends the worker so) leaves no
// interpolated object behind.
TEST_F(Haunch, InterpolatedObjectIsDeletedWhenTheCallbackThrows) {
    haunched_member(false);
    StabRecord m;
    dbm_get(CHAP_STAB, 1, &m);
    int calls = 0;
    EXPECT_THROW(member_point_results(RESULTS_LB, MEMBER_FORCES, 0, 11, POINTS_SECTIONS, 0, m,
                                      [&](int, int, int, int, const int*, const double*, double,
                                          int object, const QuerRecord&, const MateRecord&) {
                                          ++calls;
                                          if (std::count(stations.begin(), stations.end(), object))
                                              return 1;
                                          throw std::runtime_error("cancelled");
                                      }),
                 std::runtime_error);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(section_object_count(), objects_before);
}

TEST_F(Haunch, DenseModeSkipsHaunchStationsButNotConstantSegmentEnds) {
    haunched_member(true);
    const WalkRecorder dense = walk(RESULTS_LB, MEMBER_FORCES, 0, 2, POINTS_DENSE, 0, 1);
    const std::vector<double> expected{1e-6, 2.0, 2.0 + 1e-6, 4.0};
    ASSERT_EQ(dense.points.size(), expected.size()) << ::testing::PrintToString(dense.xs());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(dense.xs()[i], expected[i], 1e-12);
    EXPECT_EQ(dense.points[1].quer, 1);
    EXPECT_EQ(dense.points[2].quer, 2);
    EXPECT_EQ(dense.points[2].object, stations[0]);

    const WalkRecorder sections = walk(RESULTS_LB, MEMBER_FORCES, 0, 2, POINTS_SECTIONS, 0, 1);
    EXPECT_EQ(sections.points.size(), 3u + 10u);  // the stations 2.2 .. 4.0 as well
}

TEST_F(Haunch, SectionInterpolate) {
    StabRecord m = haunched_member(true);
    int created = -1;
    // The constant segment, up to and including its end.
    QuerRecord q1;
    dbm_get(CHAP_QUER, 1, &q1);
    EXPECT_EQ(section_interpolate(m, 0.5, created), q1.pro[0]);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(section_interpolate(m, 2.0, created), q1.pro[0]);
    // Stations of the haunch, also within 0.0001 m.
    EXPECT_EQ(section_interpolate(m, 2.2, created), stations[1]);
    EXPECT_EQ(section_interpolate(m, 2.20009, created), stations[1]);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(section_interpolate(m, 4.0, created), stations[10]);

    // Between stations: a new object, centred, with the interpolated web.
    const int made = section_interpolate(m, 2.5, created);
    ASSERT_EQ(created, 1);
    ASSERT_GE(made, 0);
    SectionValues v;
    ASSERT_GE(TEQ_PRO_GetResultTqs(made, 0, v), 0);
    EXPECT_NEAR(v.v[SV_AREA], area_of(web_height(0.25)), 1e-9);
    EXPECT_NEAR(v.v[SV_ZC], 0.0, 0.01);
    const int direct = i_section(web_height(0.25));
    SectionValues d;
    TEQ_PRO_GetResultTqs(direct, 0, d);
    EXPECT_NEAR(v.v[SV_I1], d.v[SV_I1], 1e-9 * d.v[SV_I1]);
    TEQ_PRO_Delete(direct);
    TEQ_PRO_Delete(made);

    // End objects that cannot be interpolated line by line give no object.
    QuerRecord q2;
    dbm_get(CHAP_QUER, 2, &q2);
    const int odd = TEQ_PRO_Create();
    TEQ_PRO_Init(odd, 0);
    const int saved = q2.pro[10];
    q2.pro[10] = odd;
    dbm_put(CHAP_QUER, 2, &q2);
    EXPECT_EQ(section_interpolate(m, 2.5, created), -1);
    EXPECT_EQ(created, 0);
    // The same object at both ends is taken as it is.
    q2.pro[10] = q2.pro[0];
    dbm_put(CHAP_QUER, 2, &q2);
    EXPECT_EQ(section_interpolate(m, 2.5, created), q2.pro[0]);
    EXPECT_EQ(created, 0);
    // A section without objects.
    q2.pro[10] = saved;
    q2.npro = 0;
    dbm_put(CHAP_QUER, 2, &q2);
    EXPECT_EQ(section_interpolate(m, 2.5, created), -1);
    TEQ_PRO_Delete(odd);
}

}  // namespace
}  // namespace rumo::test
