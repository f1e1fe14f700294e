// Selection pass and pick messages; see pick.h.
#include "view/scene/pick.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <vector>

#include "view/camera.h"
#include "view/scene/scene_draw.h"
#include "view/view_input.h"

namespace rumo {
namespace {

ViewClient* (*g_view_client)() = nullptr;
ViewClient* (*g_work_client)() = nullptr;

constexpr int kSelectBuffer = 512;

}  // namespace

void gl_set_pick_clients(ViewClient* (*view_dlg)(), ViewClient* (*work_dlg)()) {
    g_view_client = view_dlg;
    g_work_client = work_dlg;
}

PickHits pick_hits(const unsigned* buffer, int hits) {
    PickHits p;
    double smallest = 2;
    size_t i = 0;
    for (int h = 0; h < hits && i + 3 <= kSelectBuffer; ++h) {
        const unsigned count = buffer[i];
        const double depth = std::min(buffer[i + 1], buffer[i + 2]) / 2147483647.0;
        const size_t names = i + 3;
        i = names + count;
        if (count == 0 || i > kSelectBuffer) continue;
        smallest = std::min(smallest, depth);
        for (size_t n = names; n < i; ++n) {
            const unsigned kind = buffer[n] % 100, number = buffer[n] / 100;
            if (kind >= PICK_KINDS || number == 0) continue;
            if (p.best[kind] == 0 || depth < p.depth[kind]) {
                p.best[kind] = static_cast<int>(number);
                p.depth[kind] = depth;
                p.any = true;
            }
        }
    }
    if (p.any) p.point_depth = smallest / 2;
    return p;
}

void gl_pick(int x, int y, int modifier) {
    std::vector<GLuint> buffer(kSelectBuffer);
    glSelectBuffer(kSelectBuffer, buffer.data());
    glRenderMode(GL_SELECT);
    gl_draw_scene(DRAW_PICK_MODE, x, y);
    const GLint hits = glRenderMode(GL_RENDER);
    const PickHits p = pick_hits(buffer.data(), hits);
    if (!p.any) return;

    // The point through the camera's matrices, not the pick region of the selection pass.
    double proj[16], mv[16], point[3];
    view_projection(proj);
    view_modelview(mv);
    const GLint vp[4] = {0, 0, std::max(g_camera.width, 1), std::max(g_camera.height, 1)};
    gluUnProject(x, vp[3] - y, p.point_depth, mv, proj, vp, &point[0], &point[1], &point[2]);
    view_pick_point(point);
    if (modifier == -1) return;

    for (int k = 0; k < PICK_KINDS; ++k) {
        if (p.best[k] == 0) continue;
        if (ViewClient* c = g_view_client ? g_view_client() : nullptr)
            c->on_pick(p.best[k], k, modifier);
        if (g_pick_mode == 2 || g_pick_mode == 3) continue;
        if (ViewClient* c = g_work_client ? g_work_client() : nullptr)
            c->on_pick(p.best[k], k, modifier);
    }
}

}  // namespace rumo
