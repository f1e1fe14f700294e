// Member geometry, node distances, load placement and the self weight, without GL: lengths and
// angles against the closed forms of the end-node positions, segment lengths that must add up to
// the member length, load positions and values on a member of known length, and the self weight
// Σ A·γ·L / 10000.
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/frames.h"
#include "view/load_geometry.h"
#include "view/member_geometry.h"
#include "view/scene/scene_settings.h"

namespace rumo {
namespace {

const double kPiGeo = std::acos(-1.0);

// The coordinates are in metres. The record goes straight into the store, so a node with the same
// number is replaced and the members on it keep their old geometry until geo_update_members runs.
void put_node(int nr, double x, double y, double z) {
    KnotRecord k;
    k.nr = nr;
    k.x = x;
    k.y = y;
    k.z = z;
    dbm_put(CHAP_KNOT, nr, &k);
}

// Stores a member with its end nodes and the section of slot 0, but calculates no geometry:
// length, angles and segments are filled in later by geo_update_members. The returned copy lets a
// test change further fields and store the record again under the same number, which has to happen
// before the update.
StabRecord put_member(int nr, int a, int b, int section = 1) {
    StabRecord s;
    s.nr = nr;
    s.node_a = a;
    s.node_b = b;
    s.seg_quer[0] = section;
    dbm_put(CHAP_STAB, nr, &s);
    return s;
}

// Reads the member back after an update. geo_update_members writes its results to the store, so
// the copy that put_member returned still holds the values from before. The lookup result is not
// checked here; callers ask for members they have stored themselves.
StabRecord get_member(int nr) {
    StabRecord s;
    dbm_get(CHAP_STAB, nr, &s);
    return s;
}

// Comes first in each test that uses the store. NodeDistanceMissing, for one, needs node 2 to be
// absent although other tests store a node 2. The header is replaced as a whole, so header fields
// such as current_group have to be set after this call.
void start_model(int sys_type) {
    scene_reset_settings();
    model_init(sys_type);
    *scene_header() = default_system_record(sys_type);
}

// ---- orientation -------------------------------------------------------------------------

struct OrientRow {
    // Also becomes the suffix of the test name, so it has to be unique among the rows and made of
    // letters, digits and underscores.
    const char* name;
    int sys_type;
    double b[3];  // end node; the start node is the origin
    double length;
    // Expected phi_y in radians. A member that rises in z has a negative value: (3, 0, 4) gives
    // -atan2(4, 3), about -0.927.
    double inclination;
    // Expected phi_z in radians. It stays 0 in the plane frame rows, where phi_y alone carries the
    // direction.
    double azimuth;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in
// messages instead of the raw bytes of the struct. The other row types below do the same.
void PrintTo(const OrientRow& row, std::ostream* os) {
    *os << row.name;
}

// Both tests below run over the same rows: the first through the store, the second on records held
// in memory.
class MemberOrientation : public ::testing::TestWithParam<OrientRow> {};

TEST_P(MemberOrientation, FromTheEndNodes) {
    const OrientRow& r = GetParam();
    start_model(r.sys_type);
    put_node(1, 0, 0, 0);
    put_node(2, r.b[0], r.b[1], r.b[2]);
    StabRecord s = put_member(1, 1, 2);
    // phi_x is an input and cannot be derived from the end nodes, so the update has to leave it
    // alone. The check for 0.3 further down would catch an update that resets all three angles.
    s.phi_x = 0.3;
    dbm_put(CHAP_STAB, 1, &s);
    // The argument selects the member; 0, as used in the tests with several members, updates them
    // all.
    geo_update_members(1);
    s = get_member(1);
    // The tolerance is tight enough to show that a snapped offset is missing from the length too.
    // In tiny_offset_snapped, counting y = 0.0004 would give sqrt(25 + 1.6e-7), about 5 + 1.6e-8,
    // and fail against 5.
    EXPECT_NEAR(s.length, r.length, 1e-12);
    EXPECT_NEAR(s.phi_y, r.inclination, 1e-12);
    EXPECT_NEAR(s.phi_z, r.azimuth, 1e-12);
    EXPECT_EQ(s.phi_x, 0.3);
    EXPECT_EQ(s.nseg, 1);
    EXPECT_NEAR(s.seg_len[0], r.length, 1e-6);
}

// The member's frame carries its local x axis from node a onto node b whatever the direction,
// and phi_x turns y and z about that axis: checked against the direction cosines of the axis.
TEST_P(MemberOrientation, FrameMapsTheAxisOntoTheEndNode) {
    const OrientRow& r = GetParam();
    start_model(r.sys_type);
    KnotRecord a;
    // Node a lies away from the origin so that the translation part of the matrix is tested along
    // with the rotation.
    a.x = 1;
    a.y = 2;
    a.z = 3;
    KnotRecord b = a;
    b.x += r.b[0];
    b.y += r.b[1];
    b.z += r.b[2];
    StabRecord s;
    s.node_a = 1;
    s.node_b = 2;
    s.phi_x = 0.3;
    s.seg_quer[0] = 1;
    // Sets length and angles in s from the two nodes, without the store. It has to run before
    // member_frame_matrix, which builds the frame from s.
    member_geometry_update(s, &a, &b, r.sys_type);
    double m[16], end[3], y[3], z[3];
    member_frame_matrix(s, a, m);
    // The point at local (length, 0, 0) is the far end of the member, so in global coordinates it
    // has to coincide with node b.
    frame_apply(m, s.length, 0, 0, end);
    // A snapped offset below 0.0005 m is not part of the member's direction.
    const double snapped_y = std::fabs(r.b[1]) < 0.0005 ? 0 : r.b[1];
    EXPECT_NEAR(end[0], b.x, 1e-12);
    EXPECT_NEAR(end[1], a.y + snapped_y, 1e-12);
    EXPECT_NEAR(end[2], b.z, 1e-12);
    frame_apply(m, 0, 1, 0, y);
    frame_apply(m, 0, 0, 1, z);
    // Direction cosines of the axis, taken from the mapped end point and not from the angles, so
    // the checks below do not depend on how phi_y and phi_z are defined.
    const double ex[3] = {(end[0] - a.x) / s.length, (end[1] - a.y) / s.length,
                          (end[2] - a.z) / s.length};
    double dots[3] = {0, 0, 0};
    // frame_apply returns points, so the position of node a is subtracted to leave the directions
    // of local y and z. The three sums are x·y, x·z and y·z, and they vanish when the axes are
    // perpendicular to each other.
    for (int i = 0; i < 3; ++i) {
        y[i] -= (&a.x)[i];
        z[i] -= (&a.x)[i];
        dots[0] += ex[i] * y[i];
        dots[1] += ex[i] * z[i];
        dots[2] += y[i] * z[i];
    }
    for (double d : dots) EXPECT_NEAR(d, 0, 1e-12);
    // z = x × y: the frame is right-handed.
    EXPECT_NEAR(ex[1] * y[2] - ex[2] * y[1], z[0], 1e-12);
    // Since ex has length 1 and is perpendicular to y, the three components together also show
    // that z is as long as y. A mirrored frame would pass the dot products above but give the
    // opposite sign here.
    EXPECT_NEAR(ex[2] * y[0] - ex[0] * y[2], z[1], 1e-12);
    EXPECT_NEAR(ex[0] * y[1] - ex[1] * y[0], z[2], 1e-12);
}

// The rows fix two angle conventions. In a plane frame phi_y = -atan2(dz, dx) covers the full
// circle. In a space frame phi_y = -asin(dz / length) stays within ±90° and phi_z = atan2(dy, dx)
// gives the heading. The same backward member (-3, 0, -4) therefore has phi_y of about 2.214 and
// phi_z 0 in the plane, but asin(0.8), about 0.927, and phi_z = π in space. A vertical member has
// no heading in plan; its phi_z is 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, MemberOrientation,
    ::testing::Values(
        OrientRow{"plane_frame_3_0_4", SYS_PLANE_FRAME, {3, 0, 4}, 5, -std::atan2(4, 3), 0},
        OrientRow{"plane_frame_backwards", SYS_PLANE_FRAME, {-3, 0, -4}, 5, -std::atan2(-4, -3), 0},
        OrientRow{"space_frame_backwards", SYS_SPACE_FRAME, {-3, 0, -4}, 5, std::asin(0.8), kPiGeo},
        OrientRow{
            "space_frame_diagonal", SYS_SPACE_FRAME, {1, 1, 0}, std::sqrt(2.0), 0, kPiGeo / 4},
        OrientRow{"space_frame_vertical", SYS_SPACE_FRAME, {0, 0, 2}, 2, -kPiGeo / 2, 0},
        OrientRow{"tiny_offset_snapped", SYS_SPACE_FRAME, {3, 0.0004, 4}, 5, -std::asin(0.8), 0}),
    [](const ::testing::TestParamInfo<OrientRow>& p) { return std::string(p.param.name); });

// A coordinate system turned 90° about z, then 90° about the turned y: its x axis points along
// global -z, its y axis along -x, its z axis along +y.
TEST(KosyRotation, TurnsAboutZThenYThenX) {
    KosyRecord k;
    // These angles are in degrees, unlike the radians of a member's phi_x, phi_y and phi_z.
    k.phi_z = 90;
    k.phi_y = 90;
    k.phi_x = 0;
    double m[16], p[3];
    kosy_rotation_matrix(k, m);
    // Row i is the global direction of local axis i. Two angles are enough to fix the order of the
    // turns: if they were applied the other way round, about the fixed y axis after z, local x
    // would end on +y and not on -z.
    const double axes[3][3] = {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        frame_apply(m, i == 0, i == 1, i == 2, p);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], axes[i][c], 1e-12) << i << c;
    }
}

// Three ways for a member to have no direction: the same node at both ends, an end node 9 that
// does not exist, and nodes 0.0003 m apart, which is below the snapping limit of 0.0005 m.
TEST(MemberGeometry, DegenerateMembersAreReset) {
    start_model(SYS_SPACE_FRAME);
    put_node(1, 0, 0, 0);
    put_node(2, 0.0003, 0, 0);
    for (const auto& [nr, a, b] : {std::tuple{1, 1, 1}, std::tuple{2, 1, 9}, std::tuple{3, 1, 2}}) {
        StabRecord s = put_member(nr, a, b, 0);
        // Leftover values different from the expected ones, so that each reset is visible. The
        // section was passed as 0 for the same reason: the update has to put section 1 into the
        // first slot. phi_x is cleared here as well, whereas a member with a valid direction keeps
        // it.
        s.phi_x = 1;
        s.phi_y = 1;
        s.nseg = 3;
        s.seg_len[0] = 2;
        dbm_put(CHAP_STAB, nr, &s);
    }
    geo_update_members(0);
    for (int nr : {1, 2, 3}) {
        const StabRecord s = get_member(nr);
        EXPECT_EQ(s.length, 0) << nr;
        EXPECT_EQ(s.phi_x, 0) << nr;
        EXPECT_EQ(s.phi_y, 0) << nr;
        EXPECT_EQ(s.nseg, 1) << nr;
        EXPECT_EQ(s.seg_len[0], 0) << nr;
        EXPECT_EQ(s.seg_quer[0], 1) << nr;
    }
}

// ---- segments ----------------------------------------------------------------------------

struct SegmentRow {
    const char* name;
    double length;
    // Section number per slot, from slot 0 on; 0 marks an empty slot.
    std::vector<int> sections;
    // Slot lengths in the record before the update.
    std::vector<float> stored;
    // Slot lengths after the update; the number of entries is also the expected nseg.
    std::vector<double> expected;
};

void PrintTo(const SegmentRow& row, std::ostream* os) {
    *os << row.name;
}

class MemberSegments : public ::testing::TestWithParam<SegmentRow> {};

// Calls member_geometry_update directly, without the store. Node a keeps its default position at
// the origin and b lies on the x axis, so the member length is exactly the row's value and can be
// compared without a tolerance.
TEST_P(MemberSegments, AddUpToTheMemberLength) {
    const SegmentRow& r = GetParam();
    StabRecord s;
    s.node_a = 1;
    s.node_b = 2;
    for (size_t i = 0; i < r.sections.size(); ++i) s.seg_quer[i] = r.sections[i];
    for (size_t i = 0; i < r.stored.size(); ++i) s.seg_len[i] = r.stored[i];
    KnotRecord a, b;
    b.x = r.length;
    member_geometry_update(s, &a, &b, SYS_SPACE_FRAME);
    EXPECT_EQ(s.length, r.length);  // the slots never reach the length field
    // Has to be an ASSERT: with a different segment count the comparison slot by slot below would
    // mean nothing.
    ASSERT_EQ(s.nseg, static_cast<int>(r.expected.size()));
    double sum = 0;
    for (size_t i = 0; i < r.expected.size(); ++i) {
        EXPECT_NEAR(s.seg_len[i], r.expected[i], 1e-6) << "segment " << i;
        sum += s.seg_len[i];
    }
    EXPECT_NEAR(sum, r.length, 1e-5);
}

// Segments before the last used one keep their stored length and the last takes the rest: 10 - 2 -
// 3 = 5, or 6 - 7 × 0.5 = 2.5. Where the stored lengths reach the member end early, the remaining
// slots are dropped, so eight slots of 1 m on 6 m leave six segments. An empty slot ends the list:
// in the last row slot 0 is then the last segment and takes 10 in place of its stored 2, and the
// section in slot 2 is not used.
INSTANTIATE_TEST_SUITE_P(
    Rows, MemberSegments,
    ::testing::Values(SegmentRow{"one_section", 6, {1}, {0}, {6}},
                      SegmentRow{"three_sections", 10, {1, 2, 3}, {2, 3, 0}, {2, 3, 5}},
                      SegmentRow{"eight_slots_longer_than_the_member",
                                 6,
                                 {1, 2, 3, 4, 5, 6, 7, 8},
                                 {1, 1, 1, 1, 1, 1, 1, 1},
                                 {1, 1, 1, 1, 1, 1}},
                      SegmentRow{"eight_slots_last_takes_the_rest",
                                 6,
                                 {1, 2, 3, 4, 5, 6, 7, 8},
                                 {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
                                 {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 2.5}},
                      SegmentRow{"negative_lengths_count_as_0",
                                 6,
                                 {1, 2, 3, 4, 5, 6, 7, 8},
                                 {-1, -1, -1, -1, -1, -1, -1, -1},
                                 {0, 0, 0, 0, 0, 0, 0, 6}},
                      SegmentRow{"slot_after_a_gap_is_unused", 10, {1, 0, 3}, {2, 5, 5}, {10}}),
    [](const ::testing::TestParamInfo<SegmentRow>& p) { return std::string(p.param.name); });

// ---- distances ---------------------------------------------------------------------------

struct DistanceRow {
    const char* name;
    // Selects the component or projection that geo_distance returns; see the rows below.
    int mode;
    double expected;  // for a = (1, 2, 3), b = (4, -2, 15): d = (3, -4, 12)
};

void PrintTo(const DistanceRow& row, std::ostream* os) {
    *os << row.name;
}

class NodeDistance : public ::testing::TestWithParam<DistanceRow> {};

// With 0 as the last argument the number before it is a member, whose end nodes are then used.
// Member 7 never goes through geo_update_members, so the distance has to come from the node
// coordinates and not from the length in its record.
TEST_P(NodeDistance, OfTheFixedPair) {
    const DistanceRow& r = GetParam();
    start_model(SYS_SPACE_FRAME);
    put_node(1, 1, 2, 3);
    put_node(2, 4, -2, 15);
    put_member(7, 1, 2);
    EXPECT_NEAR(geo_distance(r.mode, 1, 2), r.expected, 1e-12);
    EXPECT_NEAR(geo_distance(r.mode, 7, 0), r.expected, 1e-12) << "through member 7";
}

// Modes 0 to 2 give the absolute components, 3 to 5 the distance projected onto a coordinate
// plane, 6 the true length sqrt(9 + 16 + 144) = 13, and 10 to 12 the components with their sign,
// taken from the first node to the second. The negative dy tells mode 1 (4) from mode 11 (-4). The
// two modes outside these ranges return 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, NodeDistance,
    ::testing::Values(DistanceRow{"mode_0_dx", 0, 3}, DistanceRow{"mode_1_dy", 1, 4},
                      DistanceRow{"mode_2_dz", 2, 12},
                      DistanceRow{"mode_3_yz", 3, std::sqrt(160.0)},
                      DistanceRow{"mode_4_xz", 4, std::sqrt(153.0)}, DistanceRow{"mode_5_xy", 5, 5},
                      DistanceRow{"mode_6_length", 6, 13}, DistanceRow{"mode_10_signed_x", 10, 3},
                      DistanceRow{"mode_11_signed_y", 11, -4},
                      DistanceRow{"mode_12_signed_z", 12, 12}, DistanceRow{"mode_7_other", 7, 1},
                      DistanceRow{"mode_13_other", 13, 1}),
    [](const ::testing::TestParamInfo<DistanceRow>& p) { return std::string(p.param.name); });

TEST(NodeDistanceMissing, IsZero) {
    start_model(SYS_SPACE_FRAME);
    put_node(1, 1, 2, 3);
    EXPECT_EQ(geo_distance(6, 1, 2), 0);
    EXPECT_EQ(geo_distance(6, 5, 0), 0);  // no member 5
    // An unknown mode gives 1 even when the member is missing, so the mode takes precedence over
    // the failed lookup.
    EXPECT_EQ(geo_distance(99, 5, 0), 1.0);
}

// ---- load placement ----------------------------------------------------------------------

struct PlaceRow {
    const char* name;
    // 1 for a node, 2 for a member; target is the number of that node or member.
    int target_kind;
    int target;
    int type;
    // How a and b are measured. In the rows below 7 takes them as metres along the member, 8 as
    // fractions of its length (0.25 on 6 m gives 1.5) and 1 in the projection onto x.
    int ref;
    // a is the start of the load and b its length, not its end position: a = 1, b = 2 covers 1 to
    // 3. For line loads b = 0 means as far as the member end, so a = 1.5 on 6 m covers 4.5 m.
    double a, b;
    double values[3];
    // -1 when the target is missing or outside the current group, with no position to compare; -2
    // when the target exists but the load cannot be placed, with a position and no values
    // compared; otherwise the load category counted from LOAD_CAT_DISPLACEMENT.
    int expected;  // result of gl_load_geometry
    // Start and end of the loaded stretch in global coordinates; both are the same point for a
    // point load, a node load or a fallback position.
    double p0[3], p1[3];
    double out[3];  // values after placement
    // Length over which the load acts, 0 for point and node loads.
    double loaded;
};

void PrintTo(const PlaceRow& row, std::ostream* os) {
    *os << row.name;
}

// Member 1 from (0, 0, 0) to (6, 0, 0), member 2 vertical from (0, 0, 0) to (0, 0, 3), member
// 3 outside the current group, node 2 at (6, 0, 0).
class LoadPlacement : public ::testing::TestWithParam<PlaceRow> {
  protected:
    void SetUp() override {
        start_model(SYS_SPACE_FRAME);
        // Set after start_model, which overwrites the header. Member 3 is taken out of this group
        // below, so a load on it has to be refused although the member exists.
        scene_header()->current_group = 4;
        put_node(1, 0, 0, 0);
        put_node(2, 6, 0, 0);
        put_node(3, 0, 0, 3);
        put_member(1, 1, 2);
        put_member(2, 1, 3);
        StabRecord s = put_member(3, 2, 3);
        s.grp.set_member(4, false);
        dbm_put(CHAP_STAB, 3, &s);
        // Placement needs the member lengths, so the geometry is updated once all nodes and
        // members are stored.
        geo_update_members(0);
    }
};

TEST_P(LoadPlacement, OnTheMember) {
    const PlaceRow& r = GetParam();
    LastRecord rec;
    rec.target_kind = r.target_kind;
    rec.target = r.target;
    rec.type = r.type;
    rec.ref = r.ref;
    rec.a = r.a;
    rec.b = r.b;
    rec.x = r.values[0];
    rec.y = r.values[1];
    rec.z = r.values[2];
    // e starts at -1, a value no row expects, so the rows with a loaded length of 0 also show that
    // the function has written it.
    double v[3], pos[3][4], e = -1;
    ASSERT_EQ(gl_load_geometry(rec, r.type, v, pos, &e, 1.0), r.expected);
    if (r.expected == -1) return;
    // pos is indexed by coordinate first and point second. Points 0 and 2 lie at the start of the
    // load, 1 and 3 at its end.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(pos[c][0], r.p0[c], 1e-12) << "P0 " << c;
        EXPECT_NEAR(pos[c][2], r.p0[c], 1e-12) << "P2 " << c;
        EXPECT_NEAR(pos[c][1], r.p1[c], 1e-12) << "P1 " << c;
        EXPECT_NEAR(pos[c][3], r.p1[c], 1e-12) << "P3 " << c;
    }
    if (r.expected < 0) return;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], r.out[k], 1e-12) << "value " << k;
    EXPECT_NEAR(e, r.loaded, 1e-12);
}

// gl_load_geometry returns categories as an index starting at LOAD_CAT_DISPLACEMENT; these
// constants convert the LOAD_CAT_ values for comparison.
constexpr int kCatForce = LOAD_CAT_FORCE - LOAD_CAT_DISPLACEMENT;
constexpr int kCatLine = LOAD_CAT_DISTRIBUTED - LOAD_CAT_DISPLACEMENT;
constexpr int kCatTemp = LOAD_CAT_TEMPERATURE - LOAD_CAT_DISPLACEMENT;
constexpr int kCatImp = LOAD_CAT_IMPERFECTION - LOAD_CAT_DISPLACEMENT;

// Points up to a small tolerance past the end are accepted unclamped: 6.005 stays, 6.02 falls back
// to the middle at x = 3. The trapezoid from 2 to 8 over 6 m starts at 2 and is cut at 6, after 4
// of its 6 m, so its end value is 2 + 6 × 4/6 = 6; a constant temperature keeps 10 and 20 when cut
// the same way. An imperfection given as 200 means L/200, here 6/200 = 0.03. A load refused for
// zero values keeps its own position x = 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoadPlacement,
    ::testing::Values(
        PlaceRow{"point_load_beyond_the_end_at_the_middle",
                 2,
                 1,
                 LOAD_FLS,
                 7,
                 6.02,
                 0,
                 {0, 0, 5},
                 -2,
                 {3, 0, 0},
                 {3, 0, 0},
                 {},
                 0},
        PlaceRow{"point_load_within_the_end_tolerance",
                 2,
                 1,
                 LOAD_FLS,
                 7,
                 6.005,
                 0,
                 {0, 0, 5},
                 kCatForce,
                 {6.005, 0, 0},
                 {6.005, 0, 0},
                 {0, 0, 5},
                 0},
        PlaceRow{"point_load_relative",
                 2,
                 1,
                 LOAD_FGS,
                 8,
                 0.25,
                 0,
                 {1, 2, 3},
                 kCatForce,
                 {1.5, 0, 0},
                 {1.5, 0, 0},
                 {1, 2, 3},
                 0},
        PlaceRow{"trapezoid_cut_at_the_end_keeps_its_slope",
                 2,
                 1,
                 LOAD_SLZ,
                 7,
                 2,
                 6,
                 {2, 8, 0},
                 kCatLine,
                 {2, 0, 0},
                 {6, 0, 0},
                 {2, 6, 0},
                 4},
        PlaceRow{"line_load_to_the_member_end",
                 2,
                 1,
                 LOAD_SGZ,
                 7,
                 1.5,
                 0,
                 {3, 3, 0},
                 kCatLine,
                 {1.5, 0, 0},
                 {6, 0, 0},
                 {3, 3, 0},
                 4.5},
        PlaceRow{"line_load_in_x_projection",
                 2,
                 1,
                 LOAD_SGZ,
                 1,
                 1,
                 2,
                 {3, 3, 0},
                 kCatLine,
                 {1, 0, 0},
                 {3, 0, 0},
                 {3, 3, 0},
                 2},
        PlaceRow{"constant_temperature_cut_without_interpolation",
                 2,
                 1,
                 LOAD_TMP,
                 7,
                 2,
                 6,
                 {10, 20, 0},
                 kCatTemp,
                 {2, 0, 0},
                 {6, 0, 0},
                 {10, 20, 0},
                 4},
        PlaceRow{"line_load_starting_at_the_end",
                 2,
                 1,
                 LOAD_SLZ,
                 7,
                 5.995,
                 0,
                 {1, 1, 0},
                 -2,
                 {3, 0, 0},
                 {3, 0, 0},
                 {},
                 0},
        PlaceRow{"relative_imperfection_L_200",
                 2,
                 1,
                 LOAD_VKR,
                 7,
                 0,
                 0,
                 {0, 0, 200},
                 kCatImp,
                 {0, 0, 0},
                 {6, 0, 0},
                 {0, 0, 0.03},
                 6},
        PlaceRow{"absolute_sway",
                 2,
                 1,
                 LOAD_VSA,
                 3,
                 0,
                 0,
                 {0, 0.02, 0},
                 kCatImp,
                 {0, 0, 0},
                 {6, 0, 0},
                 {0, 0.02, 0},
                 6},
        PlaceRow{"reference_0_is_not_placed",
                 2,
                 1,
                 LOAD_FLS,
                 0,
                 1,
                 0,
                 {0, 0, 5},
                 -2,
                 {3, 0, 0},
                 {3, 0, 0},
                 {},
                 0},
        PlaceRow{"reference_9_is_not_placed",
                 2,
                 1,
                 LOAD_FLS,
                 9,
                 1,
                 0,
                 {0, 0, 5},
                 -2,
                 {3, 0, 0},
                 {3, 0, 0},
                 {},
                 0},
        PlaceRow{"reference_length_0",
                 2,
                 1,
                 LOAD_FLS,
                 2,
                 1,
                 0,
                 {0, 0, 5},
                 -2,
                 {3, 0, 0},
                 {3, 0, 0},
                 {},
                 0},
        PlaceRow{"projection_of_a_vertical_member_in_z",
                 2,
                 2,
                 LOAD_SPZ,
                 7,
                 0,
                 0,
                 {1, 1, 0},
                 -2,
                 {0, 0, 1.5},
                 {0, 0, 1.5},
                 {},
                 0},
        PlaceRow{"projection_of_a_vertical_member_in_x",
                 2,
                 2,
                 LOAD_SPX,
                 7,
                 0,
                 0,
                 {1, 1, 0},
                 kCatLine,
                 {0, 0, 0},
                 {0, 0, 3},
                 {1, 1, 0},
                 3},
        PlaceRow{"type_without_values",
                 2,
                 1,
                 LOAD_MLY,
                 7,
                 0,
                 0,
                 {1, 1, 1},
                 -2,
                 {0, 0, 0},
                 {6, 0, 0},
                 {},
                 0},
        PlaceRow{"node_type_on_a_member",
                 2,
                 1,
                 LOAD_FGK,
                 7,
                 0,
                 0,
                 {1, 1, 1},
                 -2,
                 {3, 0, 0},
                 {3, 0, 0},
                 {},
                 0},
        PlaceRow{"all_values_0",
                 2,
                 1,
                 LOAD_FLS,
                 7,
                 1,
                 0,
                 {0, 0, 0},
                 -2,
                 {1, 0, 0},
                 {1, 0, 0},
                 {},
                 0},
        PlaceRow{"node_force",
                 1,
                 2,
                 LOAD_FGK,
                 0,
                 0,
                 0,
                 {0, 0, -10},
                 kCatForce,
                 {6, 0, 0},
                 {6, 0, 0},
                 {0, 0, -10},
                 0},
        PlaceRow{"member_type_on_a_node",
                 1,
                 2,
                 LOAD_SLZ,
                 7,
                 0,
                 0,
                 {1, 1, 0},
                 -2,
                 {6, 0, 0},
                 {6, 0, 0},
                 {},
                 0},
        PlaceRow{"missing_node", 1, 9, LOAD_FGK, 0, 0, 0, {1, 0, 0}, -1, {}, {}, {}, 0},
        PlaceRow{"missing_member", 2, 9, LOAD_FLS, 7, 0, 0, {1, 0, 0}, -1, {}, {}, {}, 0},
        PlaceRow{
            "member_outside_the_group", 2, 3, LOAD_FLS, 7, 0, 0, {1, 0, 0}, -1, {}, {}, {}, 0}),
    [](const ::testing::TestParamInfo<PlaceRow>& p) { return std::string(p.param.name); });

// The factor applies to the values a load is drawn with. The products 2 × 1.5 and -4 × 1.5 are
// exact in binary, hence the comparisons without a tolerance.
TEST(LoadPlacementFactor, MultipliesTheValues) {
    start_model(SYS_SPACE_FRAME);
    put_node(1, 0, 0, 0);
    LastRecord rec;
    rec.target_kind = LOAD_ON_NODE;
    rec.target = 1;
    rec.type = LOAD_FGK;
    rec.x = 2;
    rec.z = -4;
    double v[3], pos[3][4], e;
    ASSERT_EQ(gl_load_geometry(rec, rec.type, v, pos, &e, 1.5), kCatForce);
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], -6);
}

TEST(LoadArrows, CountIsBounded) {
    // The count is the whole part of the argument, held between 2 and LOAD_MAX_ARROW_STEPS: 6.5
    // gives 6, while 0 still gives 2.
    EXPECT_EQ(load_arrow_steps(0), 2);
    EXPECT_EQ(load_arrow_steps(2.9), 2);
    EXPECT_EQ(load_arrow_steps(6.5), 6);
    EXPECT_EQ(load_arrow_steps(1e5), LOAD_MAX_ARROW_STEPS);
    // Percentages per load category. The two checks fit a base length of a tenth of the second
    // argument, limited to 1: for 4 the base is 0.4 and 50 % of it 0.2; for 30 it is 1 and not 3,
    // so 200 % gives 2.
    const int factors[LOAD_CATEGORIES] = {100, 50, 200, 10, 0};
    double l[LOAD_CATEGORIES];
    load_category_lengths(factors, 4, l);
    EXPECT_NEAR(l[1], 0.5 * 0.4, 1e-15);
    load_category_lengths(factors, 30, l);
    EXPECT_NEAR(l[2], 2.0, 1e-15);
}

// ---- self weight -------------------------------------------------------------------------

void put_section(int nr, double area, int material) {
    QuerRecord q;
    q.nr = nr;
    // The area is given directly in Ax, in cm², with no section object behind it.
    q.IQT = IQT_STATIC;
    q.Ax = area;
    q.material = material;
    dbm_put(CHAP_QUER, nr, &q);
}

void put_material(int nr, double gamma) {
    MateRecord m;
    m.nr = nr;
    // The kind is steel for the concrete of the test below as well; the expected weights depend on
    // gamma alone, in kN/m³.
    m.kind = MAT_STEEL;
    m.gamma = gamma;
    dbm_put(CHAP_MATE, nr, &m);
}

TEST(SelfWeight, IsTheSumOfAreaTimesUnitWeightTimesLength) {
    start_model(SYS_SPACE_FRAME);
    put_material(1, 78.5);
    put_material(2, 25);
    put_section(1, 28.5, 1);  // an IPE 200 in steel
    put_section(2, 1200, 2);  // 30 × 40 cm in concrete
    put_node(1, 0, 0, 0);
    put_node(2, 6, 0, 0);
    put_node(3, 6, 0, 4);
    // Member 3 between nodes 3 and 4 is 0.0005 m long. Its weight of about 0.0001 kN is far above
    // the tolerance of the total, so the total shows that it is left out there too.
    put_node(4, 6, 0.0005, 4);
    put_member(1, 1, 2, 1);
    StabRecord s = put_member(2, 2, 3, 1);  // 1.5 m of section 1, then section 2
    s.seg_quer[1] = 2;
    s.seg_len[0] = 1.5f;
    dbm_put(CHAP_STAB, 2, &s);
    put_member(3, 3, 4, 1);  // below the shortest drawn member
    // Gives the second segment of member 2 the rest of its length, 4 - 1.5 = 2.5 m, which the
    // concrete part of the expected sum uses.
    geo_update_members(0);

    const SelfWeight w = self_weight_collect();
    // Dividing by 1e4 turns cm² into m². The parts are 1.342 kN for member 1, 0.336 kN for the
    // steel part of member 2 and 7.5 kN for its concrete part.
    EXPECT_NEAR(w.total, 28.5 * 78.5 * 6 / 1e4 + 28.5 * 78.5 * 1.5 / 1e4 + 1200 * 25 * 2.5 / 1e4,
                1e-9);
    // One entry per segment: one from member 1, two from member 2. The count is asserted because
    // the entries are indexed below.
    ASSERT_EQ(w.drawn.size(), 3u);
    EXPECT_NEAR(w.drawn[0].q_a, 0.223725, 1e-12);
    // The largest weight per metre belongs to the concrete segment: 1200 × 25 / 1e4 = 3 kN/m,
    // against 0.223725 kN/m for the steel.
    EXPECT_NEAR(w.q_max, 3.0, 1e-12);
    EXPECT_NEAR(w.drawn[2].start[2], 1.5, 1e-6);  // the concrete segment runs from z = 1.5
    EXPECT_NEAR(w.drawn[2].end[2], 4, 1e-12);
}

TEST(SelfWeight, OfAHaunchFromTheEndSections) {
    start_model(SYS_SPACE_FRAME);
    put_material(1, 25);
    const int start = section_object_add(make_solid_rectangle(30, 40));
    const int end = section_object_add(make_solid_rectangle(30, 80));
    // The areas of both end sections are needed below, so the section objects are calculated
    // before the weight is collected.
    ASSERT_GE(TEQ_PRO_Calculate(start), 0);
    ASSERT_GE(TEQ_PRO_Calculate(end), 0);
    QuerRecord q;
    q.nr = 1;
    q.IQT = IQT_RECTANGLE;
    q.Ax = 1;  // not used: the haunch's own areas are
    q.material = 1;
    // Two section objects make the member a haunch: pro[0] applies at its start, pro[1] at its
    // end.
    q.npro = 2;
    q.pro[0] = start;
    q.pro[1] = end;
    dbm_put(CHAP_QUER, 1, &q);
    put_node(1, 0, 0, 0);
    put_node(2, 5, 0, 0);
    put_member(1, 1, 2, 1);
    geo_update_members(0);
    const SelfWeight w = self_weight_collect();
    // The mean of the end areas, 1200 and 2400 cm², acts over the 5 m: 1800 × 25 / 1e4 × 5 = 22.5
    // kN. Using the record's Ax of 1 would give about 0.0125 kN.
    EXPECT_NEAR(w.total, (1200 + 2400) / 2.0 * 25 / 1e4 * 5, 1e-9);
    // The objects were added by this test and are deleted by it, after the weight has been
    // collected, because section 1 refers to them by number.
    TEQ_PRO_Delete(start);
    TEQ_PRO_Delete(end);
}

TEST(SelfWeight, WithoutSectionsIsZero) {
    start_model(SYS_SPACE_FRAME);
    put_node(1, 0, 0, 0);
    put_node(2, 5, 0, 0);
    // Section 3 is never stored. The member has a valid length, yet without a section it adds no
    // weight and no drawn entry.
    put_member(1, 1, 2, 3);
    geo_update_members(0);
    const SelfWeight w = self_weight_collect();
    EXPECT_EQ(w.total, 0);
    EXPECT_TRUE(w.drawn.empty());
}

}  // namespace
}  // namespace rumo
