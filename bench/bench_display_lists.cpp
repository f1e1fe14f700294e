// Time and memory of building the view's display lists and batches, the frames per second of
// drawing them at rest and while rotating, and the time of a picture off screen (print, bitmap,
// document), for generated space frames: grids of columns and beams
// on several storeys with 10,450 and 99,760 members and a coupling beside every tenth member (so
// that the node lists find their couplings), headless through EGL on Mesa's software renderer.
//
// Memory: "heap_MB" is the peak of what our own code allocates during the build (counted
// operator new); "rss_MB" is the growth of the process's resident memory, which includes the
// driver's copies of the compiled lists.
//
// On Mesa 22.3's software renderer glEndList is slow for lists that hold vertices (the driver's
// allocator for small vertex stores, which grows with the number of lists that exist); the object
// lists therefore hold none of their own and stretch a shared unit line.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/heap_peak.h"
#include "platform/sections/shapes.h"
#include "platform/sections/teq.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "tests/view/egl_context.h"
#include "view/camera.h"
#include "view/line_runs.h"
#include "view/member_geometry.h"
#include "view/scene/colours.h"
#include "view/scene/list_layout.h"
#include "view/scene/model_batches.h"
#include "view/scene/model_lists.h"
#include "view/scene/pick.h"
#include "view/scene/picture_draw.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"
#include "view/view_input.h"

namespace {

double rss_mb() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// A frame of side × side columns per storey, beams both ways on each storey, IPE-like
// sections with outlines. Returns the number of members.
int build_frame(int side, int storeys) {
    model_init(rumo::SYS_SPACE_FRAME);
    *rumo::scene_header() = rumo::default_system_record(rumo::SYS_SPACE_FRAME);
    rumo::MateRecord m;
    m.nr = 1;
    m.kind = rumo::MAT_STEEL;
    m.gamma = 78.5;
    dbm_put(rumo::CHAP_MATE, 1, &m);
    for (int q = 1; q <= 3; ++q) {
        const int h =
            rumo::section_object_add(rumo::make_rolled_i(20 + 10 * q, 10 + 5 * q, 0.6, 0.9, 1.2));
        rumo::TEQ_PRO_Calculate(h);
        rumo::QuerRecord r;
        r.nr = q;
        r.IQT = rumo::IQT_THIN_WALLED;
        r.material = 1;
        r.npro = 1;
        std::fill(std::begin(r.pro), std::end(r.pro), -1);
        r.pro[0] = h;
        dbm_put(rumo::CHAP_QUER, q, &r);
    }
    const auto node_nr = [&](int i, int j, int k) { return 1 + i + side * (j + side * k); };
    for (int k = 0; k <= storeys; ++k)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                rumo::KnotRecord n;
                n.nr = node_nr(i, j, k);
                n.x = 6.0 * i;
                n.y = 5.0 * j;
                n.z = 3.5 * k;
                dbm_put(rumo::CHAP_KNOT, n.nr, &n);
            }
    int members = 0, couplings = 0;
    const auto member = [&](int a, int b, int section) {
        rumo::StabRecord s;
        s.nr = ++members;
        s.node_a = a;
        s.node_b = b;
        s.seg_quer[0] = section;
        s.hinge_a = 0;
        dbm_put(rumo::CHAP_STAB, s.nr, &s);
        if (members % 10 == 0) {
            rumo::KoppRecord c;
            c.nr = ++couplings;
            c.node_a = a;
            c.node_b = b;
            dbm_put(rumo::CHAP_KOPP, c.nr, &c);
        }
    };
    for (int k = 0; k < storeys; ++k)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                member(node_nr(i, j, k), node_nr(i, j, k + 1), 3);
                if (i + 1 < side) member(node_nr(i, j, k + 1), node_nr(i + 1, j, k + 1), 1);
                if (j + 1 < side) member(node_nr(i, j, k + 1), node_nr(i, j + 1, k + 1), 2);
            }
    return members;
}

constexpr int kViewW = 800, kViewH = 600;

struct Context {
    rumo::test::EglContext egl{kViewW, kViewH};
    Context() {
        if (!egl.ok()) return;
        rumo::gl_colours(rumo::COL_DEFAULTS);
        rumo::gl_symbols(rumo::SYM_ALL);
    }
};

Context& context() {
    static Context c;
    return c;
}

// Two structures: 19 × 19 columns on 10 storeys (10,450 members) and 58 × 58 columns on 10
// storeys (99,760 members: 33,640 columns and 66,120 beams).
constexpr int kStoreys = 10;
int side_for(int64_t members) {
    return members > 50000 ? 58 : 19;
}

// The structure of that size in the store, with all lists built once (kept between benchmarks
// of the same size).
int g_built_side = 0;
void model_of(int64_t members) {
    const int side = side_for(members);
    if (g_built_side == side) return;
    build_frame(side, kStoreys);
    rumo::gl_set_window_target(true);
    rumo::gl_reset();
    g_built_side = side;
}

void BM_BuildAllLists(benchmark::State& state) {
    if (!context().egl.ok()) {
        state.SkipWithError(context().egl.error().c_str());
        return;
    }
    rumo::gl_set_window_target(state.range(1) != 0);
    const int members = build_frame(side_for(state.range(0)), kStoreys);
    g_built_side = 0;
    long long peak = 0;
    double rss = 0;
    for (auto _ : state) {
        const double rss0 = rss_mb();
        const long long base = rumo::bench::heap_peak_start();
        rumo::gl_reset();
        glFinish();
        peak = std::max(peak, rumo::bench::heap_peak_since(base));
        rss = std::max(rss, rss_mb() - rss0);
    }
    state.counters["members"] = members;
    state.counters["nodes"] = dbm_nrec(rumo::CHAP_KNOT);
    state.counters["couplings"] = dbm_nrec(rumo::CHAP_KOPP);
    state.counters["heap_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["rss_MB"] = rss;
    rumo::gl_set_window_target(true);
}

// One member changed: its two lists again, as the editing pages do after each change.
void BM_RebuildOneMember(benchmark::State& state) {
    if (!context().egl.ok()) {
        state.SkipWithError(context().egl.error().c_str());
        return;
    }
    model_of(100000);
    int nr = 1;
    for (auto _ : state) {
        rumo::geo_update_members(nr);
        rumo::gl_build_members(nr);
        nr = nr % 90000 + 1;
    }
    glFinish();
    g_built_side = 0;  // the batches hold many changed members now
}

// One node: its list needs the couplings that end there.
void BM_RebuildOneNode(benchmark::State& state) {
    if (!context().egl.ok()) {
        state.SkipWithError(context().egl.error().c_str());
        return;
    }
    model_of(100000);
    int nr = 1;
    for (auto _ : state) {
        rumo::gl_build_nodes(nr);
        nr = nr % 30000 + 1;
    }
    glFinish();
    g_built_side = 0;
}

void set_view() {
    rumo::g_camera.width = kViewW;
    rumo::g_camera.height = kViewH;
    rumo::g_camera.aspect = static_cast<double>(kViewW) / kViewH;
    rumo::view_set_angles(-60, 0, 30);
}

// Frames of the whole structure in an 800 × 600 view with the default display switches (the
// simplified frame while dragging on), the member bodies on or off, and the labels of nodes and
// members on or off. "rotating" turns the camera by one degree per frame as a left drag does
// (the view is moving: labels and bodies are left out for the drag); otherwise the frame is the
// full picture at rest. Reported as frames per second of wall-clock time (the renderer draws on
// threads of its own, which the CPU time of this thread leaves out).
void draw_frames(benchmark::State& state, bool rotating) {
    if (!context().egl.ok()) {
        state.SkipWithError(context().egl.error().c_str());
        return;
    }
    model_of(state.range(0));
    set_view();
    int32_t* sw = rumo::scene_draw_settings();
    sw[12] = static_cast<int>(state.range(1));     // member bodies
    sw[1] = static_cast<int>(state.range(2));      // node numbers
    sw[2] = 2 * static_cast<int>(state.range(2));  // member numbers
    rumo::g_view_moving = 0;
    rumo::gl_draw_scene(rumo::DRAW_SCREEN, 0, 0);  // what a frame at rest refreshes first
    glFinish();
    rumo::g_view_moving = rotating ? 1 : 0;
    const double step = std::atan(1.0) / 45;
    for (auto _ : state) {
        if (rotating) rumo::view_move(0, 0, 0, 0, step, 0);
        rumo::gl_draw_scene(rumo::DRAW_SCREEN, 0, 0);
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    rumo::g_view_moving = 0;
    rumo::scene_reset_settings();
}

void BM_Rotate(benchmark::State& state) {
    draw_frames(state, true);
}
void BM_DrawAtRest(benchmark::State& state) {
    draw_frames(state, false);
}
// The same rotation drawn from the object lists alone, as the view drew before it had batches.
void BM_RotateFromLists(benchmark::State& state) {
    rumo::gl_set_batches(false);
    draw_frames(state, true);
    rumo::gl_set_batches(true);
}

// The renderer's floor: the members' axes and nothing else, in one draw call from a buffer
// object, as single lines ("straight" 0) or as the straight runs they form (1), with the depth
// test and blending on as the scene has them ("depth_blend" 1) or off; the camera turns as in
// BM_Rotate. What a rotating frame costs beyond this is the scene's own.
void BM_LinesAlone(benchmark::State& state) {
    if (!context().egl.ok()) {
        state.SkipWithError(context().egl.error().c_str());
        return;
    }
    model_of(state.range(0));
    set_view();
    std::vector<rumo::LineSegment> axes;
    for (int nr = 1; nr <= dbm_mrec(rumo::CHAP_STAB); ++nr) {
        rumo::StabRecord s;
        rumo::KnotRecord a, b;
        if (dbm_get(rumo::CHAP_STAB, nr, &s) < 1 || dbm_get(rumo::CHAP_KNOT, s.node_a, &a) < 1 ||
            dbm_get(rumo::CHAP_KNOT, s.node_b, &b) < 1)
            continue;
        axes.push_back(
            {{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z)},
             {static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z)}});
    }
    std::vector<float> xyz;
    const auto put = [&](const rumo::Point3f& p) { xyz.insert(xyz.end(), p.begin(), p.end()); };
    if (state.range(1)) {
        for (const rumo::LineRun& r : rumo::find_line_runs(axes).runs) {
            put(r.a);
            put(r.b);
        }
    } else {
        for (const rumo::LineSegment& g : axes) {
            put(g.a);
            put(g.b);
        }
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(xyz.size() * sizeof(float)), xyz.data(),
                 GL_STATIC_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glDisable(GL_LIGHTING);
    if (state.range(2)) {
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }
    glViewport(0, 0, kViewW, kViewH);
    glColor3f(0.3f, 0.3f, 0.3f);
    const double step = std::atan(1.0) / 45;
    for (auto _ : state) {
        rumo::view_move(0, 0, 0, 0, step, 0);
        double m[16];
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        rumo::view_projection(m);
        glLoadMatrixd(m);
        glMatrixMode(GL_MODELVIEW);
        rumo::view_modelview(m);
        glLoadMatrixd(m);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(xyz.size() / 3));
        glFinish();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    state.counters["lines"] = static_cast<double>(xyz.size() / 6);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Picks at points spread over the view, starting right after all lists were built: a pick
// compiles the lists of the objects at the pointer only. "lists" counts the member lists that
// exist afterwards.
void BM_Pick(benchmark::State& state) {
    if (!context().egl.ok()) {
        state.SkipWithError(context().egl.error().c_str());
        return;
    }
    g_built_side = 0;
    model_of(state.range(0));
    set_view();
    rumo::g_view_moving = 0;
    int i = 0;
    for (auto _ : state) {
        rumo::gl_pick(100 + (i * 37) % 600, 100 + (i * 53) % 400, -1);
        ++i;
    }
    int lists = 0;
    for (int nr = 1; nr <= dbm_mrec(rumo::CHAP_STAB); ++nr)
        if (glIsList(static_cast<GLuint>(rumo::list_id(rumo::BLOCK_MEMBER_LINES, nr)))) ++lists;
    state.counters["lists"] = lists;
    g_built_side = 0;  // later benchmarks start from a fresh build
}

// A picture off screen as print, bitmap and document make it (800 × 600, the view's size): every
// list rebuilt for the picture's target, the scene drawn, the pixels read back and the picture's
// object lists deleted. The same context stands in for the picture's own.
void BM_Picture(benchmark::State& state) {
    if (!context().egl.ok()) {
        state.SkipWithError(context().egl.error().c_str());
        return;
    }
    model_of(state.range(0));
    set_view();
    int32_t* sw = rumo::scene_draw_settings();
    sw[12] = static_cast<int>(state.range(1));
    sw[1] = static_cast<int>(state.range(2));
    sw[2] = 2 * static_cast<int>(state.range(2));
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = rumo::scene_picture(kViewW, kViewH, rumo::DRAW_PRINT, 0, false).size();
        rumo::scene_picture_release();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    rumo::scene_reset_settings();
    g_built_side = 0;  // the window's lists were replaced in this context
}

void frame_args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"members", "bodies", "labels"});
    for (int64_t m : {10000, 100000})
        for (int64_t bodies : {0, 1})
            for (int64_t labels : {0, 1}) b->Args({m, bodies, labels});
}

}  // namespace

BENCHMARK(BM_Rotate)
    ->Apply(frame_args)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_RotateFromLists)
    ->ArgNames({"members", "bodies", "labels"})
    ->Args({10000, 0, 0})
    ->Args({100000, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_LinesAlone)
    ->ArgNames({"members", "straight", "depth_blend"})
    ->Args({10000, 0, 1})
    ->Args({100000, 0, 1})
    ->Args({100000, 0, 0})
    ->Args({100000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_DrawAtRest)
    ->Apply(frame_args)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_Picture)
    ->ArgNames({"members", "bodies", "labels"})
    ->Args({10000, 1, 1})
    ->Args({100000, 0, 0})
    ->Args({100000, 0, 1})
    ->Args({100000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_BuildAllLists)
    ->ArgNames({"members", "window"})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_RebuildOneMember)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildOneNode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pick)
    ->ArgNames({"members"})
    ->Args({10000})
    ->Args({100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
