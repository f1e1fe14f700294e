// The sample portal frame drawn by the whole scene and compared with pictures stored in
// tests/data/view (drawn by the object lists, pixel for pixel as before the view had batches):
// as lines with labels and support symbols, and with its IPE 300 bodies, each as the second frame
// of a context. A frame may differ from its stored picture only in a few
// pixels beyond the one-pixel shifts of edge rounding. Picks of its nodes and members, and a member
// drawn again at once after its node moved, are checked against the camera's own projection.
//
// With RUMO_SHOT_DIR set every frame is also written there as a PPM, so a person can look at a
// failing one (and a deliberate change of the picture can be stored again from there).
#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tests/frame/sample_position.h"
#include "tests/support/temp_dir.h"
#include "tests/view/egl_context.h"
#include "view/camera.h"
#include "view/member_geometry.h"
#include "view/scene/colours.h"
#include "view/scene/group_marks.h"
#include "view/scene/list_layout.h"
#include "view/scene/model_batches.h"
#include "view/scene/model_lists.h"
#include "view/scene/pick.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"
#include "view/view_input.h"

namespace rumo {
namespace {

constexpr int kW = 320, kH = 240;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;  // rows from the top, as PPM stores them
    const unsigned char* at(int x, int y_from_bottom) const {
        return &rgb[static_cast<size_t>(((h - 1 - y_from_bottom) * w + x) * 3)];
    }
};

Picture read_frame() {
    std::vector<unsigned char> rgba(kW * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Picture p{kW, kH, std::vector<unsigned char>(kW * kH * 3)};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c)
                p.rgb[static_cast<size_t>(((kH - 1 - y) * kW + x) * 3 + c)] =
                    rgba[static_cast<size_t>((y * kW + x) * 4 + c)];
    return p;
}

bool read_ppm(const std::filesystem::path& path, Picture& p) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> p.w >> p.h >> maxval) || magic != "P6" || maxval != 255) return false;
    in.get();
    p.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return p.rgb.size() == static_cast<size_t>(p.w * p.h * 3);
}

void write_shot(const std::string& name, const Picture& p) {
    const char* dir = std::getenv("RUMO_SHOT_DIR");
    if (!dir || !*dir) return;
    std::filesystem::create_directories(dir);
    std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary);
    out << "P6\n" << p.w << ' ' << p.h << "\n255\n";
    out.write(reinterpret_cast<const char*>(p.rgb.data()),
              static_cast<std::streamsize>(p.rgb.size()));
}

bool close(const unsigned char* a, const unsigned char* b, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    return true;
}

// Pixels of `a` with no pixel of like colour (within `tolerance` per channel) at the same place
// or next to it in `b`, and the other way round: a line drawn one pixel aside counts for nothing.
int differing(const Picture& a, const Picture& b, int tolerance) {
    int n = 0;
    for (const auto& [p, q] : {std::pair{&a, &b}, std::pair{&b, &a}})
        for (int y = 0; y < p->h; ++y)
            for (int x = 0; x < p->w; ++x) {
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx) {
                        const int u = x + dx, v = y + dy;
                        found = u >= 0 && v >= 0 && u < q->w && v < q->h &&
                                close(p->at(x, y), q->at(u, v), tolerance);
                    }
                if (!found) ++n;
            }
    return n;
}

int drawn(const Picture& p) {
    int n = 0;
    for (size_t i = 0; i < p.rgb.size(); i += 3)
        if (p.rgb[i] != p.rgb[0] || p.rgb[i + 1] != p.rgb[1] || p.rgb[i + 2] != p.rgb[2]) ++n;
    return n;
}

struct Recorder : ViewClient {
    std::vector<std::array<int, 2>> picks;  // number, kind
    void on_pick(int number, int kind, int /*modifier*/) override {
        picks.push_back({number, kind});
    }
};
Recorder g_work;

class SamplePicture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ctx_ = new test::EglContext(kW, kH); }
    static void TearDownTestSuite() {
        delete ctx_;
        ctx_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(ctx_->ok()) << ctx_->error();
        host_set_config_dir(dir_ / "config");
        scene_reset_settings();
        sample::build_portal_frame();
        *scene_header() = default_system_record(SYS_PLANE_FRAME);
        // The sample names IPE 300 of the profile database; here it gets the outline itself.
        handle_ = section_object_add(make_rolled_i(30, 15, 0.71, 1.07, 1.5));
        TEQ_PRO_Calculate(handle_);
        QuerRecord q;
        dbm_get(CHAP_QUER, 1, &q);
        q.IQT = IQT_THIN_WALLED;
        q.pro[0] = handle_;
        dbm_put(CHAP_QUER, 1, &q);
        gl_set_window_target(true);
        glDeleteLists(1, 2000);
        gl_colours(COL_DEFAULTS);
        gl_symbols(SYM_ALL);
        int32_t* sw = scene_draw_settings();
        sw[1] = 1;   // node numbers
        sw[2] = 3;   // member numbers
        sw[5] = 1;   // global axes
        sw[9] = 1;   // supports
        sw[13] = 0;  // no orbit ellipse
        g_pick_mode = 0;
        g_highlight_list = 0;
        g_view_moving = 0;
        g_drag_mode = DRAG_NONE;
        g_work = {};
        gl_set_pick_clients(nullptr, []() -> ViewClient* { return &g_work; });
        gl_reset();
        g_camera.width = kW;
        g_camera.height = kH;
        g_camera.aspect = double(kW) / kH;
        view_set_angles(-70, 0, 25);
    }
    void TearDown() override {
        gl_set_pick_clients(nullptr, nullptr);
        TEQ_PRO_Delete(handle_);
        scene_reset_settings();
    }
    Picture frame(const std::string& shot) {
        gl_draw_scene(DRAW_SCREEN, 0, 0);
        glFinish();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        Picture p = read_frame();
        write_shot(shot, p);
        return p;
    }
    static std::array<double, 3> project(double x, double y, double z) {
        const double p[3] = {x, y, z};
        std::array<double, 3> w{};
        view_project(p, w.data());
        return w;
    }

    static inline test::EglContext* ctx_ = nullptr;
    test::TempDir dir_;
    int handle_ = -1;
};

struct PictureRow {
    const char* name;
    int bodies;  // "Draw" value 13
};

void PrintTo(const PictureRow& row, std::ostream* os) {
    *os << row.name;
}

class StoredPicture : public SamplePicture, public ::testing::WithParamInterface<PictureRow> {};

TEST_P(StoredPicture, MatchesWithinAFewEdgePixels) {
    const PictureRow& r = GetParam();
    scene_draw_settings()[12] = r.bodies;
    const std::string file = std::string("portal_frame_") + r.name + ".ppm";
    frame("first.ppm");  // see BatchesAndLists: the stored pictures are second frames
    const Picture now = frame(file);
    Picture stored;
    ASSERT_TRUE(read_ppm(std::filesystem::path(RUMO_TEST_DATA_DIR) / "view" / file, stored))
        << file;
    ASSERT_EQ(stored.w, kW);
    ASSERT_EQ(stored.h, kH);
    // Something is drawn at all (more than the corner axes), and it is the stored picture.
    EXPECT_GT(drawn(now), r.bodies ? 3000 : 800);
    EXPECT_LE(differing(now, stored, 24), drawn(stored) / 100) << file;
    std::printf("%s: %d of %d drawn pixels differ\n", file.c_str(), differing(now, stored, 24),
                drawn(stored));
}

INSTANTIATE_TEST_SUITE_P(Rows, StoredPicture,
                         ::testing::Values(PictureRow{"lines", 0}, PictureRow{"bodies", 1}),
                         [](const auto& row) { return std::string(row.param.name); });

// The beam cut at a new node in its middle: two members in a straight line, which the batch
// draws as one line while both are drawn from it.
void split_beam() {
    KnotRecord left, right;
    dbm_get(CHAP_KNOT, 2, &left);
    dbm_get(CHAP_KNOT, 3, &right);
    KnotRecord mid = left;
    mid.nr = sample::NODES + 1;
    mid.x = (left.x + right.x) / 2;
    dbm_put(CHAP_KNOT, mid.nr, &mid);
    StabRecord first;
    dbm_get(CHAP_STAB, 2, &first);
    StabRecord second = first;
    first.node_b = mid.nr;
    dbm_put(CHAP_STAB, 2, &first);
    second.nr = sample::MEMBERS + 1;
    second.node_a = mid.nr;
    dbm_put(CHAP_STAB, second.nr, &second);
    geo_update_members(0);
    gl_build_nodes(0);
}

// The same frame drawn from the batches and from the object lists alone, in the situations that
// send objects one way or the other: without labels (all from batches), while dragging, with a
// current group that leaves the beam out, with the beam marked by a group tool, with a
// highlighted material, with member hinges shown, and with the beam in two members, whole or
// with its first half marked.
struct BatchRow {
    const char* name;
    void (*setup)();
};

void PrintTo(const BatchRow& row, std::ostream* os) {
    *os << row.name;
}

class BatchesAndLists : public SamplePicture, public ::testing::WithParamInterface<BatchRow> {};

TEST_P(BatchesAndLists, DrawTheSamePicture) {
    int32_t* sw = scene_draw_settings();
    sw[1] = sw[2] = sw[3] = 0;  // no labels
    GetParam().setup();
    gl_build_hinges(0);
    gl_build_members(0);
    gl_set_batches(false);
    // Lit symbols of a context's first frame start from GL's initial current normal and colour,
    // later frames from what the frame before left: both pictures are taken after one frame.
    frame("first.ppm");
    const Picture lists = frame(std::string("lists_") + GetParam().name + ".ppm");
    gl_set_batches(true);
    const Picture batches = frame(std::string("batches_") + GetParam().name + ".ppm");
    EXPECT_GT(drawn(lists), 300);
    EXPECT_LE(differing(lists, batches, 24), drawn(lists) / 100);
    g_view_moving = 0;
    scene_header()->current_group = -1;
    glDeleteLists(static_cast<GLuint>(list_id(BLOCK_MEMBER_STATES_A, 2)), 2);
    glDeleteLists(static_cast<GLuint>(list_id(BLOCK_MEMBER_STATES_B, 2)), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, BatchesAndLists,
                         ::testing::Values(BatchRow{"plain", [] {}},
                                           BatchRow{"bodies",
                                                    [] { scene_draw_settings()[12] = 1; }},
                                           BatchRow{"dragging",
                                                    [] {
                                                        scene_draw_settings()[12] = 1;
                                                        g_view_moving = 1;
                                                    }},
                                           BatchRow{"group",
                                                    [] {
                                                        scene_draw_settings()[12] = 1;
                                                        StabRecord s;
                                                        dbm_get(CHAP_STAB, 2, &s);
                                                        s.grp.set_member(
                                                            2, false);  // the beam leaves group 2
                                                        dbm_put(CHAP_STAB, 2, &s);
                                                        scene_header()->current_group = 2;
                                                    }},
                                           BatchRow{"marked",
                                                    [] {
                                                        scene_draw_settings()[12] = 1;
                                                        gl_group_mark(BLOCK_MEMBER_STATES_A, 2);
                                                        gl_group_mark(BLOCK_MEMBER_STATES_B, 2);
                                                    }},
                                           BatchRow{"hinges",
                                                    [] {
                                                        GeleRecord g;
                                                        g.nr = 2;
                                                        g.spring[4] = 0;
                                                        dbm_put(CHAP_GELE, 2, &g);
                                                        StabRecord s;
                                                        dbm_get(CHAP_STAB, 2, &s);
                                                        s.hinge_a = 2;
                                                        dbm_put(CHAP_STAB, 2, &s);
                                                        scene_draw_settings()[10] = 1;
                                                    }},
                                           BatchRow{"split_beam", split_beam},
                                           BatchRow{"split_beam_marked",
                                                    [] {
                                                        split_beam();
                                                        gl_group_mark(BLOCK_MEMBER_STATES_A, 2);
                                                        gl_group_mark(BLOCK_MEMBER_STATES_B, 2);
                                                    }}),
                         [](const auto& row) { return std::string(row.param.name); });

// The kinds of one pick: the numbers reported for a kind, in order.
std::vector<int> numbers_of(int kind) {
    std::vector<int> out;
    for (const auto& p : g_work.picks)
        if (p[1] == kind) out.push_back(p[0]);
    return out;
}

TEST_F(SamplePicture, PicksEveryNodeAndMemberWhereTheCameraShowsIt) {
    for (int bodies : {0, 1}) {
        scene_draw_settings()[12] = bodies;
        frame("pick.ppm");  // the frame that builds whatever the drawing keeps between frames
        for (int nr = 1; nr <= sample::NODES; ++nr) {
            KnotRecord k;
            dbm_get(CHAP_KNOT, nr, &k);
            const auto w = project(k.x, k.y, k.z);
            g_work = {};
            gl_pick(static_cast<int>(w[0] + 0.5), kH - static_cast<int>(w[1] + 0.5), 0);
            EXPECT_EQ(numbers_of(4), std::vector<int>{nr}) << "node " << nr << " bodies " << bodies;
        }
        // Mid-points of the members: the member, its first section slot and no node.
        const double mid[3][3] = {{0, 0, -2}, {3, 0, -4}, {6, 0, -2}};
        for (int m = 0; m < sample::MEMBERS; ++m) {
            const auto w = project(mid[m][0], mid[m][1], mid[m][2]);
            g_work = {};
            gl_pick(static_cast<int>(w[0] + 0.5), kH - static_cast<int>(w[1] + 0.5), 0);
            EXPECT_EQ(numbers_of(6), std::vector<int>{m + 1}) << "member " << m + 1;
            EXPECT_EQ(numbers_of(10), std::vector<int>{m + 1}) << "member " << m + 1;
            EXPECT_EQ(numbers_of(3), std::vector<int>{1}) << "member " << m + 1;
            EXPECT_TRUE(numbers_of(4).empty()) << "member " << m + 1;
        }
    }
}

// What a pick reports at each point of a grid over the view, as (number, kind) in order.
std::vector<std::vector<std::array<int, 2>>> picks_over_grid(int step) {
    std::vector<std::vector<std::array<int, 2>>> out;
    for (int y = step / 2; y < kH; y += step)
        for (int x = step / 2; x < kW; x += step) {
            g_work = {};
            gl_pick(x, y, 0);
            out.push_back(g_work.picks);
        }
    return out;
}

// Every pick over the view answers as a selection pass over every object's list does, with the
// symbols that reach beyond an object's line: supports, a member hinge, local member axes, a
// coupling with its hinge, labels and bodies.
TEST_F(SamplePicture, PicksAnswerAsAPassOverEveryList) {
    int32_t* sw = scene_draw_settings();
    sw[2] = 2;   // member numbers
    sw[8] = 1;   // local member axes
    sw[10] = 1;  // member hinges
    sw[11] = 1;  // coupling hinges
    sw[12] = 1;  // bodies
    GeleRecord g;
    g.nr = 2;
    g.spring[4] = 0;
    dbm_put(CHAP_GELE, 2, &g);
    StabRecord s;
    dbm_get(CHAP_STAB, 2, &s);
    s.hinge_a = 2;
    dbm_put(CHAP_STAB, 2, &s);
    KoppRecord c;
    c.nr = 1;
    c.node_a = 2;
    c.node_b = 4;
    c.hinge = 2;
    c.hinge_pos = 0.25;
    dbm_put(CHAP_KOPP, 1, &c);
    gl_reset();
    view_set_angles(-70, 0, 25);
    frame("grid.ppm");

    const auto culled = picks_over_grid(4);
    gl_set_pick_culling(false);
    const auto full = picks_over_grid(4);
    gl_set_pick_culling(true);
    ASSERT_EQ(culled.size(), full.size());
    int hits = 0;
    std::array<bool, PICK_KINDS> kinds{};
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_EQ(culled[i], full[i]) << "grid point " << i;
        if (!full[i].empty()) ++hits;
        for (const auto& p : full[i]) kinds[static_cast<size_t>(p[1])] = true;
    }
    EXPECT_GT(hits, 100);
    for (int k : {1, 4, 5, 6, 8, 10}) EXPECT_TRUE(kinds[static_cast<size_t>(k)]) << "kind " << k;
}

// A pick compiles the lists of the objects at the pointer, not those of the whole model.
TEST_F(SamplePicture, PickCompilesOnlyTheListsAtThePointer) {
    // No numbers and no supports: every object is drawn from its batch.
    scene_draw_settings()[1] = 0;
    scene_draw_settings()[2] = 0;
    scene_draw_settings()[9] = 0;
    gl_reset();
    frame("lazy.ppm");
    const auto exists = [](ListBlock b, int nr) {
        return glIsList(static_cast<GLuint>(list_id(b, nr))) == GL_TRUE;
    };
    for (int m = 1; m <= sample::MEMBERS; ++m) EXPECT_FALSE(exists(BLOCK_MEMBER_LINES, m)) << m;
    for (int n = 1; n <= sample::NODES; ++n) EXPECT_FALSE(exists(BLOCK_NODES, n)) << n;
    const auto w = project(0, 0, -2);  // the middle of the left column
    gl_pick(static_cast<int>(w[0] + 0.5), kH - static_cast<int>(w[1] + 0.5), 0);
    EXPECT_EQ(numbers_of(6), std::vector<int>{1});
    EXPECT_TRUE(exists(BLOCK_MEMBER_LINES, 1));
    EXPECT_TRUE(exists(BLOCK_MEMBER_BODIES, 1));
    EXPECT_FALSE(exists(BLOCK_MEMBER_LINES, 3));
    EXPECT_FALSE(exists(BLOCK_NODES, 4));
}

// Colour `number` of the colour table near a window point, searching a few pixels.
bool colour_near(const Picture& p, const std::array<double, 3>& w, int number) {
    float c[4];
    colour_rgba(number, c);
    const int want[3] = {static_cast<int>(c[0] * 255 + 0.5), static_cast<int>(c[1] * 255 + 0.5),
                         static_cast<int>(c[2] * 255 + 0.5)};
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int x = static_cast<int>(w[0]) + dx, y = static_cast<int>(w[1]) + dy;
            if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
            const unsigned char* px = p.at(x, y);
            if (std::abs(px[0] - want[0]) <= 2 && std::abs(px[1] - want[1]) <= 2 &&
                std::abs(px[2] - want[2]) <= 2)
                return true;
        }
    return false;
}

// A member line ("Stäbe", colour number 8) near a window point.
bool member_colour_near(const Picture& p, const std::array<double, 3>& w) {
    return colour_near(p, w, 8);
}

// A group mark (colour number 29) on the beam shows in the first frame at rest after it was
// made: made at rest after a frame drawn from the batches, and made in the middle of a drag.
TEST_F(SamplePicture, GroupMarkShowsInTheNextFrameAtRest) {
    scene_draw_settings()[2] = 0;
    const auto beam = project(3, 0, -4);
    ASSERT_FALSE(colour_near(frame("unmarked.ppm"), beam, 29));
    const auto mark = [] {
        gl_group_mark(BLOCK_MEMBER_STATES_A, 2);
        gl_group_mark(BLOCK_MEMBER_STATES_B, 2);
    };
    mark();
    EXPECT_TRUE(colour_near(frame("marked.ppm"), beam, 29));
    gl_group_unmark(BLOCK_MEMBER_STATES_A);
    gl_group_unmark(BLOCK_MEMBER_STATES_B);
    EXPECT_FALSE(colour_near(frame("unmarked_again.ppm"), beam, 29));
    g_view_moving = 1;
    frame("dragging.ppm");
    mark();
    frame("marked_dragging.ppm");
    g_view_moving = 0;
    EXPECT_TRUE(colour_near(frame("marked_after_drag.ppm"), beam, 29));
    gl_group_unmark(BLOCK_MEMBER_STATES_A);
    gl_group_unmark(BLOCK_MEMBER_STATES_B);
}

// The beam's right end node rises by 1 m: the next frame shows the beam on its new line and
// nothing of it on the old one, as the member page rebuilds only that member's lists; during a
// drag (no batch is filled again then) and at rest alike.
class EditedMember : public SamplePicture, public ::testing::WithParamInterface<int> {};

TEST_P(EditedMember, IsDrawnAtOnceWhereItNowLies) {
    scene_draw_settings()[2] = 0;  // no member numbers across the beam's middle
    const auto old_mid = project(3, 0, -4);
    ASSERT_TRUE(member_colour_near(frame("before_edit.ppm"), old_mid));
    g_view_moving = GetParam();
    KnotRecord k;
    dbm_get(CHAP_KNOT, 3, &k);
    k.z = -6;
    dbm_put(CHAP_KNOT, 3, &k);
    for (int m : {2, 3}) {
        geo_update_members(m);
        gl_build_members(m);
    }
    gl_build_nodes(3);
    const Picture after = frame("after_edit.ppm");
    EXPECT_EQ(batch::changed_count(batch::MEMBERS), GetParam() ? 2 : 0);
    EXPECT_TRUE(member_colour_near(after, project(3, 0, -5)));
    EXPECT_TRUE(member_colour_near(after, project(6, 0, -3)));
    EXPECT_FALSE(member_colour_near(after, old_mid));
    g_view_moving = 0;
}

INSTANTIATE_TEST_SUITE_P(Rows, EditedMember, ::testing::Values(0, 1),
                         [](const auto& row) { return row.param ? "dragging" : "at_rest"; });

// The beam in two members, drawn as one straight line; during a drag the right end node rises
// by 1 m: the line is no longer drawn whole, the left half stays, the right half shows on its
// new line and nothing of it on the old one.
TEST_F(SamplePicture, EditedHalfOfAStraightBeamEndsItsOneLine) {
    scene_draw_settings()[2] = 0;
    split_beam();
    gl_build_members(0);
    ASSERT_TRUE(member_colour_near(frame("straight_before.ppm"), project(4.5, 0, -4)));
    g_view_moving = 1;
    KnotRecord k;
    dbm_get(CHAP_KNOT, 3, &k);
    k.z = -6;
    dbm_put(CHAP_KNOT, 3, &k);
    for (int m : {3, sample::MEMBERS + 1}) {
        geo_update_members(m);
        gl_build_members(m);
    }
    gl_build_nodes(3);
    const Picture after = frame("straight_after.ppm");
    EXPECT_TRUE(member_colour_near(after, project(1.5, 0, -4)));
    EXPECT_TRUE(member_colour_near(after, project(4.5, 0, -5)));
    EXPECT_FALSE(member_colour_near(after, project(4.5, 0, -4)));
    g_view_moving = 0;
}

}  // namespace
}  // namespace rumo
