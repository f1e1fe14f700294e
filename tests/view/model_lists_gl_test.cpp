// The object and load lists in a headless Mesa context, read back through GL_FEEDBACK and
// GL_SELECT: member bodies and load arrows at the coordinates the closed forms give, the
// selection names of a member body, lists that come and go with their objects, and the self
// weight's total.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tests/support/temp_dir.h"
#include "tests/view/egl_context.h"
#include "tests/view/gl_feedback.h"
#include "tests/view/list_scene_fixture.h"
#include "view/camera.h"
#include "view/member_geometry.h"
#include "view/scene/colours.h"
#include "view/scene/list_layout.h"
#include "view/scene/load_lists.h"
#include "view/scene/model_lists.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"

namespace rumo {
namespace {

using namespace test;

// Shared ground for the tests below. The helpers write records straight into the store and build
// nothing, so a test puts its records first, then updates the member geometry where it needs it,
// then calls the builders. Putting a record under a number already in use changes that object,
// which several tests rely on.
class ModelLists : public test::ListSceneTest {
  protected:
    void SetUp() override {
        ListSceneTest::SetUp();
        gl_set_window_target(true);
        // Clears the object range so that the glIsList checks see lists built by the running test
        // and none left in the context before it.
        glDeleteLists(LIST_OBJECT_BASE, LIST_OBJECT_RANGE + 1);
    }
    void TearDown() override {
        // Section objects live outside the record store, so the fixture keeps their handles and
        // gives them back here.
        for (int h : handles_) TEQ_PRO_Delete(h);
        gl_set_window_target(true);
    }

    void node(int nr, double x, double y, double z) {
        KnotRecord k;
        k.nr = nr;
        k.x = x;
        k.y = y;
        k.z = z;
        dbm_put(CHAP_KNOT, nr, &k);
    }
    // The nodes are not checked, so a member can name a node that does not exist. Tests that need
    // just the axis line leave out the section record.
    void member(int nr, int a, int b, int section = 1) {
        StabRecord s;
        s.nr = nr;
        s.node_a = a;
        s.node_b = b;
        s.seg_quer[0] = section;
        dbm_put(CHAP_STAB, nr, &s);
    }
    // Section `nr`: a solid rectangle b × h [cm] with its outline, of material 1 (steel).
    void rectangle_section(int nr, double b, double h) {
        // Material 1 is written again with the same values on every call. Its gamma of 78.5 enters
        // the self weight total checked in the last test.
        MateRecord m;
        m.nr = 1;
        m.kind = MAT_STEEL;
        m.gamma = 78.5;
        dbm_put(CHAP_MATE, 1, &m);
        const int handle = section_object_add(make_solid_rectangle(b, h));
        handles_.push_back(handle);
        // A failed ASSERT leaves this helper but not the calling test, so the section record would
        // then not be written while the test goes on.
        ASSERT_GE(TEQ_PRO_Calculate(handle), 0);
        QuerRecord q;
        q.nr = nr;
        q.IQT = IQT_RECTANGLE;
        q.material = 1;
        q.Ax = b * h;
        q.npro = 1;
        // Slots start at -1, so that slot 0 alone refers to a section object, in step with npro =
        // 1.
        std::fill(std::begin(q.pro), std::end(q.pro), -1);
        q.pro[0] = handle;
        dbm_put(CHAP_QUER, nr, &q);
    }
    // What a, x, y and z mean depends on the type: force components for LOAD_FGK, a position in a
    // for LOAD_FLS, and the ratio's 200 in z for LOAD_VKR.
    void load(int nr, int kind, int target, int type, double a, double x, double y, double z) {
        LastRecord l;
        l.target_kind = kind;
        l.target = target;
        l.lc = 1;
        l.type = type;
        l.ref = 7;
        l.a = a;
        l.x = x;
        l.y = y;
        l.z = z;
        dbm_put(CHAP_LAST, nr, &l);
    }

    std::vector<int> handles_;
};

// Member from (1, 2, 3) to (5, 2, 6): L = 5 along e_x = (0.8, 0, 0.6), with e_y = (0, 1, 0)
// and e_z = e_x × e_y = (-0.6, 0, 0.8); section 20 × 10 cm.
TEST_F(ModelLists, MemberBodyVerticesAreTheCornersOfTheSection) {
    node(1, 1, 2, 3);
    node(2, 5, 2, 6);
    member(1, 1, 2);
    rectangle_section(1, 20, 10);
    geo_update_members(0);
    // The window build splits a body into two named halves, as the next test shows. Here all
    // vertices have to lie at the two ends of the member, so the target is switched before the
    // lists are built.
    gl_set_window_target(false);
    gl_build_sections(0);
    gl_build_members(0);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Example: x = 5, y = 0.1, z = 0.05 gives (1 + 4 - 0.03, 2 + 0.1, 3 + 3 + 0.04) = (4.97, 2.1,
    // 6.04).
    const Vec a = {1, 2, 3}, ex = {0.8, 0, 0.6}, ey = {0, 1, 0}, ez = {-0.6, 0, 0.8};
    std::vector<Vec> corners;
    // Half the section's sides in metres: 20 cm along e_y gives ±0.1, 10 cm along e_z gives ±0.05.
    for (double x : {0.0, 5.0})
        for (double y : {-0.1, 0.1})
            for (double z : {-0.05, 0.05})
                corners.push_back({a[0] + x * ex[0] + y * ey[0] + z * ez[0],
                                   a[1] + x * ex[1] + y * ey[1] + z * ez[1],
                                   a[2] + x * ex[2] + y * ey[2] + z * ez[2]});
    const Feedback f = feedback_of(gl_object_list(BLOCK_MEMBER_BODIES, 1));
    // A lower bound, because the tessellator decides how a cap is split. Two triangles per cap
    // give 4 + 2 × 2 = 8.
    ASSERT_GE(f.polygons.size(), 8u);  // four sides and two tessellated caps
    EXPECT_EQ(f.lines.size(), 12u);    // four edges and two outlines of four
    std::vector<int> hits(corners.size(), 0);
    auto check = [&](const Vec& v) {
        const auto it =
            std::find_if(corners.begin(), corners.end(), [&](const Vec& c) { return near(c, v); });
        // This ASSERT returns from the lambda, which keeps an end iterator from being used as an
        // index into hits.
        ASSERT_NE(it, corners.end()) << "vertex " << str(v) << " is no corner";
        ++hits[static_cast<size_t>(it - corners.begin())];
    };
    for (const auto& poly : f.polygons)
        for (const Vec& v : poly) check(v);
    for (const auto& l : f.lines) {
        check(l[0]);
        check(l[1]);
    }
    // The checks above show that no vertex lies off a corner; this shows the reverse, that no
    // corner is left out.
    for (size_t i = 0; i < corners.size(); ++i) EXPECT_GT(hits[i], 0) << str(corners[i]);

    // The member's axis line in its line list.
    const Feedback axis = feedback_of(gl_object_list(BLOCK_MEMBER_LINES, 1));
    EXPECT_TRUE(has_line(axis, {1, 2, 3}, {5, 2, 6}));
}

TEST_F(ModelLists, WindowMemberBodyCarriesItsNamesPerHalf) {
    node(1, -4, 0, 0);
    node(2, 4, 0, 0);
    member(3, 1, 2, 2);
    rectangle_section(2, 20, 20);
    geo_update_members(0);
    gl_build_sections(0);
    gl_build_members(0);
    // Two hits of 3 + 5 words take 16 entries. If the buffer were too small, glRenderMode would
    // return -1 instead of the hit count.
    std::vector<GLuint> buf(512);
    // The buffer has to be set before the switch to GL_SELECT, which is an error without one.
    glSelectBuffer(static_cast<GLsizei>(buf.size()), buf.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    // glLoadName needs a name already on the stack. This 0 does not show up in the expected
    // stacks, which begin with 306, so the list overwrites it.
    glPushName(0);
    glCallList(static_cast<GLuint>(gl_object_list(BLOCK_MEMBER_BODIES, 3)));
    const GLint hits = glRenderMode(GL_RENDER);
    ASSERT_EQ(hits, 2);
    std::vector<std::vector<GLuint>> stacks;
    // A hit record is the name count, the minimum and maximum depth, then the names. With five
    // names the first record's names are at 3 to 7 and the second record starts at 8.
    for (size_t i = 0, h = 0; h < static_cast<size_t>(hits); ++h) {
        const GLuint count = buf[i];
        stacks.emplace_back(buf.begin() + static_cast<long>(i) + 3,
                            buf.begin() + static_cast<long>(i + 3 + count));
        i += 3 + count;
    }
    // Member 3 (kind 6), half 8 or 9, section 2 (kind 3), material 1 (kind 2), slot 0 (kind 10).
    EXPECT_EQ(stacks[0], (std::vector<GLuint>{306, 308, 203, 102, 310}));
    // A name combines number × 100 + kind: 306 is 3 × 100 + 6 and 203 is 2 × 100 + 3. The two
    // stacks differ just in their second name, the half.
    EXPECT_EQ(stacks[1], (std::vector<GLuint>{306, 309, 203, 102, 310}));
}

// One object of each kind is built, deleted and rebuilt alone: its list must be gone.
struct GoneRow {
    const char* name;
    int chapter;
    ListBlock block;
    // Called with 0 it builds all objects of its kind, with a number just that one.
    int (*build)(int);
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const GoneRow& row, std::ostream* os) {
    *os << row.name;
}

class ObjectListGone : public ModelLists, public ::testing::WithParamInterface<GoneRow> {};

TEST_P(ObjectListGone, AfterTheObjectIsDeleted) {
    const GoneRow& r = GetParam();
    // The objects under test all carry number 2, so one test body can look up, delete and rebuild
    // whichever kind the row names.
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    member(2, 1, 2);
    rectangle_section(2, 10, 10);
    KoppRecord c;
    c.nr = 2;
    c.node_a = 1;
    c.node_b = 2;
    dbm_put(CHAP_KOPP, 2, &c);
    GeleRecord g;
    g.nr = 2;
    g.spring[0] = -1;
    dbm_put(CHAP_GELE, 2, &g);
    geo_update_members(0);
    ASSERT_EQ(r.build(0), 0);
    // The id is taken while the object still exists, so the check after the deletion looks at the
    // very list that was built.
    const GLuint id = static_cast<GLuint>(gl_object_list(r.block, 2));
    ASSERT_TRUE(glIsList(id));
    dbm_del(r.chapter, 2);
    // The single rebuild has to notice that the record is gone and drop the list. The full rebuild
    // after it must not bring the list back.
    r.build(2);
    EXPECT_FALSE(glIsList(id));
    r.build(0);
    EXPECT_FALSE(glIsList(static_cast<GLuint>(gl_object_list(r.block, 2))));
}

// Members and sections have two rows because one builder makes two lists for them, and both must
// go. The row names become test names, so they must be unique and use just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, ObjectListGone,
    ::testing::Values(GoneRow{"node", CHAP_KNOT, BLOCK_NODES, gl_build_nodes},
                      GoneRow{"coupling", CHAP_KOPP, BLOCK_COUPLINGS, gl_build_couplings},
                      GoneRow{"member_body", CHAP_STAB, BLOCK_MEMBER_BODIES, gl_build_members},
                      GoneRow{"member_line", CHAP_STAB, BLOCK_MEMBER_LINES, gl_build_members},
                      GoneRow{"section_body", CHAP_QUER, BLOCK_SECTION_BODIES, gl_build_sections},
                      GoneRow{"section_colour", CHAP_QUER, BLOCK_SECTION_COLOURS,
                              gl_build_sections},
                      GoneRow{"hinge_type", CHAP_GELE, BLOCK_HINGE_TYPES, gl_build_hinges}),
    [](const ::testing::TestParamInfo<GoneRow>& p) { return std::string(p.param.name); });

TEST_F(ModelLists, ShortMembersAndMembersWithoutNodesHaveNoLists) {
    node(1, 0, 0, 0);
    node(2, 0.0008, 0, 0);
    node(3, 2, 0, 0);
    member(1, 1, 2);  // 0.8 mm
    member(2, 1, 3);
    member(3, 1, 9);  // no end node
    rectangle_section(1, 10, 10);
    // No geometry update or builder is called in this test: gl_reset has to do both, as the length
    // and the lists checked below show.
    gl_reset();
    // Kind 6 is the member, as in the selection names. The length of the short member is still
    // computed, so its lists are missing because of its length and not for want of geometry.
    EXPECT_NEAR(geo_distance(6, 1, 0), 0.0008, 1e-12);
    for (ListBlock b : {BLOCK_MEMBER_BODIES, BLOCK_MEMBER_LINES}) {
        EXPECT_FALSE(glIsList(static_cast<GLuint>(gl_object_list(b, 1)))) << b;
        // Member 2 is the counterpart: it shares node 1 with both others and must have its lists.
        EXPECT_TRUE(glIsList(static_cast<GLuint>(gl_object_list(b, 2)))) << b;
        EXPECT_FALSE(glIsList(static_cast<GLuint>(gl_object_list(b, 3)))) << b;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ModelLists, NodeCallsTheStateListsOfAllItsCouplings) {
    node(1, 0, 0, 0);
    node(2, 5, 0, 0);
    node(3, 0, 5, 0);
    for (int c : {1, 2}) {
        KoppRecord k;
        k.nr = c;
        k.node_a = 1;
        // Coupling 1 joins nodes 1 and 2, coupling 2 joins nodes 1 and 3, so node 1 belongs to
        // both.
        k.node_b = c + 1;
        dbm_put(CHAP_KOPP, c, &k);
        // A state list that moves what follows: the node point shows which were called.
        glNewList(static_cast<GLuint>(list_id(BLOCK_COUPLING_STATES, c)), GL_COMPILE);
        glTranslated(0, 0, c);
        glEndList();
    }
    gl_build_nodes(0);
    // The nodes are at z = 0 and coupling c shifts by c. Node 1 gets 1 + 2 = 3, node 2 gets 1 and
    // node 3 gets 2, so a missed or repeated call would change the sum.
    const double expected_z[] = {3, 1, 2};
    for (int n = 1; n <= 3; ++n) {
        const Feedback f = feedback_of(gl_object_list(BLOCK_NODES, n));
        ASSERT_EQ(f.points.size(), 1u) << "node " << n;
        EXPECT_NEAR(f.points[0][2], expected_z[n - 1], 1e-3) << "node " << n;
    }
}

TEST_F(ModelLists, MarkedObjectsList) {
    node(1, 0, 0, 0);
    node(2, 3, 0, 0);
    member(1, 1, 2);
    EXPECT_EQ(gl_build_marked(), 0);
    EXPECT_FALSE(glIsList(LIST_MARKED));
    KnotRecord k;
    // The record is read before it is written back, so the node keeps its coordinates.
    dbm_get(CHAP_KNOT, 2, &k);
    k.mark = -1;
    dbm_put(CHAP_KNOT, 2, &k);
    StabRecord s;
    dbm_get(CHAP_STAB, 1, &s);
    // A member is marked through this result entry, whereas the node uses its mark field.
    s.res_first[RES_EVLB] = -1;
    dbm_put(CHAP_STAB, 1, &s);
    // The result is 1 although a node and a member are marked, so it is not a count of objects.
    EXPECT_EQ(gl_build_marked(), 1);
    const Feedback f = feedback_of(LIST_MARKED);
    ASSERT_EQ(f.points.size(), 1u);
    EXPECT_TRUE(near(f.points[0], {3, 0, 0}));
    EXPECT_TRUE(has_line(f, {0, 0, 0}, {3, 0, 0}));
}

// Switch lists that draw one point each, so that feedback counts the symbols a list calls.
void point_switch_lists(std::initializer_list<int> ids) {
    for (int id : ids) {
        glNewList(static_cast<GLuint>(id), GL_COMPILE);
        glBegin(GL_POINTS);
        // The point sits at the local origin, so feedback gives a symbol's position as well as the
        // number of symbols.
        glVertex3d(0, 0, 0);
        glEnd();
        glEndList();
    }
}

// A dof of -1 applies the spring value to all degrees of freedom. A spring of -1 is rigid, 0 is
// free and a positive value is elastic.
struct SupportRow {
    const char* name;
    int sys_type;
    int dof;
    double spring;
    size_t symbols;
};

void PrintTo(const SupportRow& row, std::ostream* os) {
    *os << row.name;
}

class SupportSymbols : public ModelLists, public ::testing::WithParamInterface<SupportRow> {};

TEST_P(SupportSymbols, OnlyForActiveDegreesOfFreedom) {
    const SupportRow& r = GetParam();
    *scene_header() = default_system_record(r.sys_type);
    // All four symbol lists are replaced alike, so the test counts symbols but does not tell rigid
    // from elastic ones. The system type is set before the build because it decides which degrees
    // of freedom count.
    point_switch_lists(
        {LIST_SWITCH_RIGID, LIST_SWITCH_RIGID_R, LIST_SWITCH_SPRING, LIST_SWITCH_SPRING_R});
    GeleRecord g;
    g.nr = 1;
    if (r.dof >= 0)
        g.spring[r.dof] = r.spring;
    else
        std::fill(std::begin(g.spring), std::end(g.spring), r.spring);
    dbm_put(CHAP_GELE, 1, &g);
    gl_build_hinges(0);
    EXPECT_EQ(feedback_of(list_id(BLOCK_HINGE_TYPES, 1)).points.size(), r.symbols);
}

// The same all-rigid support gives six symbols in a space frame and three in a plane frame, where
// the other three degrees of freedom are unused.
INSTANTIATE_TEST_SUITE_P(
    Rows, SupportSymbols,
    ::testing::Values(SupportRow{"plane_frame_rigid_uy_unused", SYS_PLANE_FRAME, DOF_UY, -1, 0},
                      SupportRow{"plane_frame_rigid_uz", SYS_PLANE_FRAME, DOF_UZ, -1, 1},
                      SupportRow{"grillage_spring_rz_unused", SYS_GRILLAGE, DOF_RZ, 5, 0},
                      SupportRow{"space_frame_spring_rz", SYS_SPACE_FRAME, DOF_RZ, 5, 1},
                      SupportRow{"space_frame_all_rigid", SYS_SPACE_FRAME, -1, -1, 6},
                      SupportRow{"plane_frame_all_rigid", SYS_PLANE_FRAME, -1, -1, 3},
                      SupportRow{"free", SYS_SPACE_FRAME, -1, 0, 0}),
    [](const ::testing::TestParamInfo<SupportRow>& p) { return std::string(p.param.name); });

TEST_F(ModelLists, CouplingHingeAtItsPositionOrTheMiddle) {
    point_switch_lists({LIST_SWITCH_HINGE_COUPLING});
    node(1, 0, 0, 0);
    node(2, 4, 0, 2);
    GeleRecord g;
    g.nr = 1;
    dbm_put(CHAP_GELE, 1, &g);
    // A position of -1 means the middle, (2, 0, 1). Otherwise it is a fraction of the way from
    // node_a to node_b, not a length: 0.25 × (4, 0, 2) = (1, 0, 0.5).
    for (const auto& [pos, expected] :
         {std::pair{-1.0, Vec{2, 0, 1}}, std::pair{0.25, Vec{1, 0, 0.5}}}) {
        KoppRecord c;
        c.nr = 1;
        c.node_a = 1;
        c.node_b = 2;
        c.hinge = 1;
        c.hinge_pos = pos;
        dbm_put(CHAP_KOPP, 1, &c);
        // The second pass rebuilds the same coupling, so its list must be replaced; a hinge left
        // from the first pass would fail the point checks.
        gl_build_couplings(1);
        const Feedback f = feedback_of(list_id(BLOCK_COUPLINGS, 1));
        ASSERT_EQ(f.points.size(), 1u) << pos;
        EXPECT_TRUE(near(f.points[0], expected)) << pos << ": " << str(f.points[0]);
        EXPECT_TRUE(has_line(f, {0, 0, 0}, {4, 0, 2}));
    }
}

// ---- loads -------------------------------------------------------------------------------

struct ArrowRow {
    const char* name;
    bool equal;
    double long_arrow, short_arrow;  // shafts of the 100 kN and the 1 kN force
};

void PrintTo(const ArrowRow& row, std::ostream* os) {
    *os << row.name;
}

class NodeForceArrows : public ModelLists, public ::testing::WithParamInterface<ArrowRow> {};

// Radius 10 with factor 100 %: the largest arrow of a category is 1 m long.
TEST_P(NodeForceArrows, ScaleWithTheSwitch) {
    const ArrowRow& r = GetParam();
    node(1, 1, 2, 3);
    node(2, -2, 0, 0);
    // The tip is at the node and the tail lies against the force, so the shaft runs from (1, 2, 3)
    // up to (1, 2, 4).
    load(1, LOAD_ON_NODE, 1, LOAD_FGK, 0, 0, 0, -100);  // points down: the tail above the node
    load(2, LOAD_ON_NODE, 2, LOAD_FGK, 0, 1, 0, 0);
    scene_draw_settings()[DRAW_EQUAL_LOADS] = r.equal ? 1 : 0;
    gl_build_loads(1, 1, 0, 0, 0, nullptr, 1.0);
    const Feedback f = feedback_of(LIST_LOADS);
    EXPECT_TRUE(has_line(f, {1, 2, 3}, {1, 2, 3 + r.long_arrow}));
    // In proportion the shaft is 1 / 100 × 1 m = 0.01 m and its tail is at x = -2.01. With equal
    // lengths the tail is at x = -3.
    EXPECT_TRUE(has_line(f, {-2, 0, 0}, {-2 - r.short_arrow, 0, 0}));
    // An arrow adds a single line, its shaft, so two loads give two lines.
    EXPECT_EQ(f.lines.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Rows, NodeForceArrows,
                         ::testing::Values(ArrowRow{"proportional", false, 1.0, 0.01},
                                           ArrowRow{"equal_length", true, 1.0, 1.0}),
                         [](const ::testing::TestParamInfo<ArrowRow>& p) {
                             return std::string(p.param.name);
                         });

// 5 kN/m in global z on a 4 m member: an outline 1 m below it and five arrows up to it.
TEST_F(ModelLists, LineLoadArrowsStandOnTheMember) {
    node(1, 0, 0, 0);
    node(2, 4, 0, 0);
    member(1, 1, 2);
    geo_update_members(0);
    load(1, LOAD_ON_MEMBER, 1, LOAD_SGZ, 0, 5, 5, 0);
    gl_build_loads(1, 1, 0, 0, 0, nullptr, 1.0);
    const Feedback f = feedback_of(LIST_LOADS);
    // Four sides of the outline and arrows at x = 0, 1, 2, 3 and 4. The outline's end sides
    // coincide with the first and last arrow, so has_line alone could not tell that those two
    // arrows are there.
    EXPECT_EQ(f.lines.size(), 4u + 5u);
    for (int i = 0; i <= 4; ++i)
        EXPECT_TRUE(has_line(f, {double(i), 0, 0}, {double(i), 0, -1})) << "arrow at x = " << i;
    EXPECT_TRUE(has_line(f, {0, 0, -1}, {4, 0, -1}));
    // Line ends may lie on the member or on the outline and nowhere between, which rules out stray
    // lines.
    for (const auto& l : f.lines)
        for (const Vec& v : l) EXPECT_TRUE(std::fabs(v[2]) < 1e-3 || std::fabs(v[2] + 1) < 1e-3);
}

TEST_F(ModelLists, UnplaceableLoadShowsQuestionMarksAtTheMiddle) {
    node(1, 0, 0, 0);
    node(2, 6, 0, 0);
    member(1, 1, 2);
    geo_update_members(0);
    // The position 6.5 is beyond the end of the 6 m member, so the load cannot be placed.
    load(1, LOAD_ON_MEMBER, 1, LOAD_FLS, 6.5, 0, 0, 5);
    load(2, LOAD_ON_MEMBER, 9, LOAD_FLS, 1, 0, 0, 5);  // no member 9: nothing at all
    gl_build_loads(1, 1, 0, 0, 0, nullptr, 1.0);
    // glCallLists adds the list base when a list runs, not when it is compiled, so the font is
    // chosen before the feedback pass.
    glListBase(LIST_FONT3);
    const Feedback f = feedback_of(LIST_LOADS);
    ASSERT_EQ(f.points.size(), 1u);
    EXPECT_TRUE(near(f.points[0], {3, 0, 0}));
    ASSERT_EQ(f.bitmaps.size(), 3u);  // "???"
    EXPECT_TRUE(near(f.bitmaps[0], {3, 0, 0}));
    EXPECT_TRUE(f.lines.empty());
}

// L/200 on a 6 m member: a parabola in the member's x-z plane whose height is the full length
// of its category (1 m, the only imperfection), labelled " L/200" at its top.
TEST_F(ModelLists, RelativeImperfectionIsAParabolaLabelledWithItsRatio) {
    node(1, 0, 0, 0);
    node(2, 6, 0, 0);
    member(1, 1, 2);
    geo_update_members(0);
    load(1, LOAD_ON_MEMBER, 1, LOAD_VKR, 0, 0, 0, 200);
    gl_build_loads(1, 1, 0, 0, 0, nullptr, 1.0);
    glListBase(LIST_FONT3);
    const Feedback f = feedback_of(LIST_LOADS);
    ASSERT_EQ(f.lines.size(), 9u);  // eight chords and the closing line along the member
    for (int i = 0; i <= 8; ++i) {
        // Nine points 0.75 m apart on z = 4 (x/6)(1 - x/6): x = 1.5 gives 0.75 and x = 3 gives the
        // full 1. Either end of a line may match, since the drawing direction does not matter.
        const double x = i * 6.0 / 8, z = 4 * x / 6 * (1 - x / 6);
        bool found = false;
        for (const auto& l : f.lines)
            found = found || near(l[0], {x, 0, z}) || near(l[1], {x, 0, z});
        EXPECT_TRUE(found) << "parabola point at x = " << x;
    }
    // The leading space counts too, as it also yields a bitmap, so the label starts with it at the
    // top of the parabola.
    ASSERT_EQ(f.bitmaps.size(), 6u);  // " L/200"
    EXPECT_TRUE(near(f.bitmaps[0], {3, 0, 1}));
}

TEST_F(ModelLists, SelfWeightTotalGoesIntoTheSystemRecord) {
    node(1, 0, 0, 0);
    node(2, 6, 0, 0);
    member(1, 1, 2);
    rectangle_section(1, 10, 10);
    QuerRecord q;
    dbm_get(CHAP_QUER, 1, &q);
    // The area now comes from Ax. The 10 × 10 rectangle written before would give 100 × 78.5 × 6 /
    // 1e4 = 4.71 instead.
    q.IQT = IQT_STATIC;  // values only: A from the record
    q.npro = 0;
    q.Ax = 28.5;
    dbm_put(CHAP_QUER, 1, &q);
    geo_update_members(0);
    // A value no weight can take, so the check below passes just if the builder writes the total.
    scene_header()->self_weight = -1;
    gl_build_loads(1, 0, 0, 0, 0, nullptr, 1.0);
    // 28.5 cm² / 1e4 gives m², times 78.5 kN/m³ times 6 m is 1.34235 kN.
    EXPECT_NEAR(scene_header()->self_weight, 28.5 * 78.5 * 6 / 1e4, 1e-12);
    EXPECT_NEAR(scene_header()->self_weight, 1.342, 1e-3);
    ASSERT_TRUE(glIsList(LIST_LOADS));
    // Gravity (0, 0, 1) and f = -L2: the outline hangs 1 m on the -z side, arrows every metre.
    const Feedback f = feedback_of(LIST_LOADS);
    EXPECT_TRUE(has_line(f, {0, 0, -1}, {6, 0, -1}));
    // Four sides of the outline and seven arrows, at x = 0 to 6.
    EXPECT_EQ(f.lines.size(), 4u + 7u);
    // With 0 as the second argument the self weight was drawn; with -1 nothing is, and the list
    // from the call before must be gone.
    gl_build_loads(1, -1, 0, 0, 0, nullptr, 1.0);
    EXPECT_FALSE(glIsList(LIST_LOADS));
}

}  // namespace
}  // namespace rumo
