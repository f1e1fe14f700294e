// A picture for a person to look at, not a test: the moment diagram of a two-hinged portal frame
// under a uniform load on its beam, with its labels, rendered headless and written as a binary
// PPM to the path in RUMO_SHOT. Run by hand; it is not registered with ctest.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_run.h"
#include "tests/engine/model_fixture.h"
#include "tests/view/egl_context.h"
#include "view/camera.h"
#include "view/scene/colours.h"
#include "view/scene/list_layout.h"
#include "view/scene/member_diagrams.h"
#include "view/scene/result_lists.h"
#include "view/scene/scene_draw.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"

namespace rumo {
namespace {

using namespace test;

constexpr int kW = 960, kH = 720;

class Shot : public LinearFixture {};

TEST_F(Shot, PortalFrameMoments) {
    const char* path = std::getenv("RUMO_SHOT");
    ASSERT_NE(path, nullptr) << "RUMO_SHOT names the PPM to write";
    EglContext ctx(kW, kH);
    ASSERT_TRUE(ctx.ok()) << ctx.error();

    const double L = 6, h = 4, q = 10;
    use_system(SYS_PLANE_FRAME);
    section(1, Section{});
    gele(1, {RIGID, FREE, RIGID, FREE, FREE, FREE});
    node(1, 0, 0, 0, 1);
    node(2, 0, 0, h);
    node(3, L, 0, h);
    node(4, L, 0, 0, 1);
    member(1, 1, 2);
    member(2, 2, 3);
    member(3, 4, 3);
    member_line_load(2, 1, 2, -q);
    ASSERT_EQ(run(), RUN_OK);

    scene_reset_settings();
    scene_size_settings()[SIZE_FONT0 + 3] = 18;
    *scene_header() = system();
    g_camera = CameraBlock{};
    g_camera.model_radius = 10;
    gl_colours(COL_DEFAULTS);
    gl_symbols(SYM_ALL);
    glNewList(LIST_AREA_MODE, GL_COMPILE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEndList();
    gl_results_set_member_callbacks(gl_result_members, gl_result_member_detail);
    gl_results(RES_SELECT, 100000 + 11 * 1000, 325, 250, 2, 1.2, nullptr, nullptr, nullptr,
               nullptr);

    glViewport(0, 0, kW, kH);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3, 9, -2.5, 6.5, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(-90, 1, 0, 0);  // looking along y at the x-z plane
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(2);
    glColor3f(0.2f, 0.2f, 0.2f);
    glBegin(GL_LINE_STRIP);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, h);
    glVertex3d(L, 0, h);
    glVertex3d(L, 0, 0);
    glEnd();
    glLineWidth(1);
    glListBase(LIST_FONT3);
    glCallList(LIST_RESULTS);
    glCallList(LIST_MEMBER_DETAIL);
    glFinish();

    std::vector<unsigned char> px(static_cast<size_t>(kW) * kH * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    FILE* out = std::fopen(path, "wb");
    ASSERT_NE(out, nullptr);
    std::fprintf(out, "P6\n%d %d\n255\n", kW, kH);
    for (int row = kH - 1; row >= 0; --row)
        std::fwrite(px.data() + static_cast<size_t>(row) * kW * 3, 1, static_cast<size_t>(kW) * 3,
                    out);
    std::fclose(out);
}

}  // namespace
}  // namespace rumo
