// One frame of the view; see scene_draw.h.
#include "view/scene/scene_draw.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/camera.h"
#include "view/scene/colours.h"
#include "view/scene/list_layout.h"
#include "view/scene/model_batches.h"
#include "view/scene/model_lists.h"
#include "view/scene/result_lists.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"
#include "view/view_input.h"

namespace rumo {

int g_pick_mode = 0;
int g_highlight_list = 0;
int g_view_content = 0;
int g_result_display = 0;
int g_background_width = 0;
int g_background_height = 0;

namespace {

// Display switches of "Draw" read here.
enum SceneSwitch : int {
    SW_LABELS = 0,  // 0..4: label kinds
    SW_GLOBAL_AXES = 5,
    SW_AXES_NODES = 6,
    SW_AXES_COUPLINGS = 7,
    SW_AXES_MEMBERS = 8,
    SW_SUPPORTS = 9,
    SW_HINGES_MEMBERS = 10,
    SW_HINGES_COUPLINGS = 11,
    SW_SECTIONS = 12,
};

constexpr int kLabelBases[5] = {LIST_FONT0, LIST_FONT1, LIST_FONT2, LIST_FONT2, LIST_FONT3};
constexpr int kResultsBase = LIST_FONT3;

const double kPiScene = std::acos(-1.0);

int sw(int i) {
    return scene_draw_settings()[i];
}

void call(int id) {
    if (id > 0) glCallList(static_cast<GLuint>(id));
}

void list_base(int base) {
    glListBase(static_cast<GLuint>(base));
}

void line_width(double factor) {
    glLineWidth(static_cast<float>(factor * scene_size(SIZE_LINE)));
}

bool has_list(int id) {
    return id > 0 && glIsList(static_cast<GLuint>(id));
}

void corner_axes() {
    const int w = std::max(g_camera.width, 1), h = std::max(g_camera.height, 1);
    const int s = std::min({w, h, 200});
    const double deg = kPiScene / 180;
    const double d =
        (1 / std::sin(15 * deg)) * std::tan(15 * deg) / std::tan(g_camera.view_angle * deg / 2);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(w - s, 0, s, s);
    gluPerspective(g_camera.view_angle, 1, std::max(d - 2, 0.01), std::max(d + 2, 0.01));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -d);
    glMultMatrixd(g_camera.rotation);
    call(COLOUR_LIST_BASE + 5);
    glScaled(0.7, 0.7, 0.7);
    list_base(LIST_FONT5);
    call(LIST_AXES);
}

void rubber_band(int x, int y) {
    KnotRecord a;
    if (g_rubber_nodes[0] <= 0 || dbm_get(CHAP_KNOT, g_rubber_nodes[0], &a) < 1) return;
    double end[3];
    KnotRecord b;
    if (g_rubber_nodes[1] >= 1 && dbm_get(CHAP_KNOT, g_rubber_nodes[1], &b) > 0) {
        end[0] = b.x;
        end[1] = b.y;
        end[2] = b.z;
    } else {
        double proj[16], mv[16];
        view_projection(proj);
        view_modelview(mv);
        const GLint vp[4] = {0, 0, std::max(g_camera.width, 1), std::max(g_camera.height, 1)};
        gluUnProject(x, vp[3] - y, 0, mv, proj, vp, &end[0], &end[1], &end[2]);
    }
    call(COLOUR_LIST_BASE + 29);
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3dv(end);
    glEnd();
}

void orbit_ellipse() {
    const double d = view_distance(), r = g_camera.model_radius;
    const double near = std::max(d - 2 * r, 0.01);
    const double eh = (near + 0.1) * std::tan(g_camera.view_angle * kPiScene / 360) * 0.8;
    const double ew = eh * g_camera.aspect;
    const double z = -(near + 0.1);
    glPushMatrix();
    glLoadIdentity();
    call(COLOUR_LIST_BASE + 0);
    glLineWidth(1);
    glBegin(GL_LINE_STRIP);
    double first[2] = {0, 0};
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 180; ++k) {
            const double t = -kPiScene / 2 + kPiScene / 360 + k * kPiScene / 180;
            const double px = ew * eh / std::sqrt(eh * eh + ew * ew * std::tan(t) * std::tan(t));
            const double vx = side == 0 ? px : -px, vy = vx * std::tan(t);
            if (side == 0 && k == 0) {
                first[0] = vx;
                first[1] = vy;
            }
            glVertex3d(vx, vy, z);
        }
    glVertex3d(first[0], first[1], z);
    glEnd();
    glPopMatrix();
    GLUquadric* q = gluNewQuadric();
    gluQuadricDrawStyle(q, GLU_LINE);
    glPushMatrix();
    glTranslated(g_camera.view_centre[0], g_camera.view_centre[1], g_camera.view_centre[2]);
    gluSphere(q, r / 25, 8, 8);
    glPopMatrix();
    gluDeleteQuadric(q);
}

void new_list(int id) {
    glDeleteLists(static_cast<GLuint>(id), 1);
    glNewList(static_cast<GLuint>(id), GL_COMPILE);
}

void switch_lists(bool fast, int axes_base) {
    const double k = std::min(g_camera.model_radius / 10, 1.0);
    const double s = scene_size(SIZE_SYMBOL);
    for (int id = LIST_GLOBAL_AXES; id <= LIST_AXES_MEMBERS; ++id)
        glDeleteLists(static_cast<GLuint>(id), 1);
    glDeleteLists(LIST_SWITCH_RIGID, LIST_SWITCH_HINGE_COUPLING - LIST_SWITCH_RIGID + 1);
    const auto axes = [&](int id, double scale) {
        new_list(id);
        if (id == LIST_GLOBAL_AXES) call(COLOUR_LIST_BASE + 5);
        glPushMatrix();
        glScaled(scale, scale, scale);
        list_base(axes_base);
        call(LIST_AXES);
        glPopMatrix();
        glEndList();
    };
    if (sw(SW_GLOBAL_AXES)) axes(LIST_GLOBAL_AXES, 0.06 * s * k);
    if (!fast) {
        const int local[3] = {SW_AXES_NODES, SW_AXES_COUPLINGS, SW_AXES_MEMBERS};
        for (int i = 0; i < 3; ++i)
            if (sw(local[i])) axes(LIST_AXES_NODES + i, 0.04 * s * k);
    }
    call(LIST_GLOBAL_AXES);
    new_list(LIST_SYMBOL_SCALE);
    glScaled(0.02 * s * k, 0.02 * s * k, 0.02 * s * k);
    glEndList();
    if (fast) return;
    const auto forward = [](int id, int target) {
        new_list(id);
        call(target);
        glEndList();
    };
    if (sw(SW_SUPPORTS))
        for (int i = 0; i < 4; ++i) forward(LIST_SWITCH_RIGID + i, LIST_SUPPORT_RIGID + i);
    if (sw(SW_HINGES_MEMBERS)) forward(LIST_SWITCH_HINGE_MEMBER, LIST_HINGE_MEMBER);
    if (sw(SW_HINGES_COUPLINGS)) forward(LIST_SWITCH_HINGE_COUPLING, LIST_HINGE_COUPLING);
}

// Records of the slots are read in slot order: the draw order never depends on a sort order
// that writers may have left stale.
template <class Record, class Draw>
void each_slot(int chapter, Draw draw) {
    const int slots = dbm_mrec(chapter);
    for (int nr = 1; nr <= slots; ++nr) {
        Record r;
        if (dbm_get(chapter, nr, &r) > 0) draw(nr, r);
    }
}

// In a selection pass, the pick region: objects that cannot draw inside it are left out, so a
// pick neither compiles nor calls their lists.
const ViewVolume* g_pick_volume = nullptr;
bool g_pick_culling = true;

void object(ListBlock block, int nr) {
    if (g_pick_volume && !gl_object_may_show(*g_pick_volume, block, nr)) return;
    call(gl_object_list(block, nr));
}

bool member_marked(int nr) {
    return has_list(list_id(BLOCK_MEMBER_STATES_A, nr)) ||
           has_list(list_id(BLOCK_MEMBER_STATES_B, nr));
}

// The system: objects in the current group, or outside it with a state list (inside = true);
// or only those outside it (the ghosts of the group tools, inside = false).
void system_lists(bool inside, int node_base, int coupling_base, int member_base) {
    list_base(node_base);
    each_slot<KnotRecord>(CHAP_KNOT, [&](int nr, const KnotRecord& k) {
        const bool out = scene_outside_group(k.grp);
        if (inside ? (!out || has_list(list_id(BLOCK_NODE_STATES, nr))) : out)
            object(BLOCK_NODES, nr);
    });
    list_base(coupling_base);
    each_slot<KoppRecord>(CHAP_KOPP, [&](int nr, const KoppRecord& c) {
        const bool out = scene_outside_group(c.grp);
        if (inside ? (!out || has_list(list_id(BLOCK_COUPLING_STATES, nr))) : out)
            object(BLOCK_COUPLINGS, nr);
    });
    list_base(member_base);
    each_slot<StabRecord>(CHAP_STAB, [&](int nr, const StabRecord& s) {
        const bool out = scene_outside_group(s.grp);
        if (inside ? (!out || member_marked(nr)) : out) object(BLOCK_MEMBER_LINES, nr);
    });
}

void preview_frame() {
    ViewRecord v;
    dbm_get(CHAP_VIEW, 1, &v);
    const double deg = kPiScene / 180, r = g_camera.model_radius;
    const double d = r / std::sin(15 * deg) + v.zoom;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, std::max(g_camera.width, 1), std::max(g_camera.height, 1));
    gluPerspective(30, g_camera.aspect, std::max(d - 2 * r, 0.01), std::max(d + 2 * r, 0.01));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (int id = 1101; id <= 1104; ++id) call(id);
    glTranslated(-v.preview_shift[0], -v.preview_shift[1], -d);
    glRotated(v.angle[2], 0, 0, 1);
    glRotated(v.angle[1], 0, 1, 0);
    glRotated(v.angle[0], 1, 0, 0);
    glTranslated(-(g_camera.model_centre[0] + v.centre_offset[0]),
                 -(g_camera.model_centre[1] + v.centre_offset[1]),
                 -(g_camera.model_centre[2] + v.centre_offset[2]));
    line_width(1);
    list_base(LIST_BASE_OFF);
    if (gl_batches_enabled()) {
        batch::draw_members_whole();
        return;
    }
    const int slots = dbm_mrec(CHAP_STAB);
    for (int nr = 1; nr <= slots; ++nr) {
        object(BLOCK_MEMBER_LINES, nr);
        object(BLOCK_MEMBER_BODIES, nr);
    }
}

}  // namespace

void gl_set_pick_culling(bool on) {
    g_pick_culling = on;
}

void gl_draw_scene(int mode, int x, int y) {
    const int w = std::max(g_camera.width, 1), h = std::max(g_camera.height, 1);
    const bool pick = mode == DRAW_PICK_MODE;
    const bool into_window = gl_window_target() && (mode == DRAW_SCREEN || pick);
    float bg[4] = {1, 1, 1, 1};
    if (into_window) colour_rgba(0, bg);
    glClearColor(bg[0], bg[1], bg[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glDisable(GL_LIGHTING);

    if (mode == DRAW_PREVIEW) {
        preview_frame();
        return;
    }

    // The background and the corner axes carry no names: in a selection pass they would leave
    // hit records with the depth of the corner, so they are not drawn there.
    if (!pick) {
        if (g_background_width > 0 && g_background_height > 0 && has_list(LIST_BACKGROUND)) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glDepthRange(0, 1);
            glViewport(-1, -1, 2, 2);
            glRasterPos3d(0, 0, 0.999999);
            const double zoom =
                std::max(double(w) / g_background_width, double(h) / g_background_height);
            glPixelZoom(static_cast<float>(zoom), static_cast<float>(zoom));
            call(LIST_BACKGROUND);
        }
        corner_axes();
    }

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, w, h);
    if (pick) {
        const GLint vp[4] = {0, 0, w, h};
        const double snap = scene_size(SIZE_SNAP);
        gluPickMatrix(x, h - y, snap, snap, const_cast<GLint*>(vp));
    }
    double proj[16], mv[16];
    view_projection(proj);
    view_modelview(mv);
    glMultMatrixd(proj);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (int id = 1101; id <= 1104; ++id) call(id);  // the light in eye coordinates
    glMultMatrixd(mv);
    const ViewVolume volume = pick ? gl_view_volume() : ViewVolume{};
    g_pick_volume = pick && g_pick_culling ? &volume : nullptr;

    rubber_band(x, y);
    const bool fast = sw(DRAW_HIDE_MOVING) && g_view_moving;
    // The window and the off-screen pictures draw the unchanged model from the batches; picking
    // needs the lists' names.
    const bool batches = gl_batches_enabled() && (mode == DRAW_SCREEN || mode == DRAW_PRINT);
    if (batches) batch::begin_frame();
    if (batches && !g_view_moving) gl_refresh_batches();
    // A label switch is on by its bit 0; its other bits choose what the labels say.
    int bases[5];
    for (int i = 0; i < 5; ++i)
        bases[i] = !fast && (sw(SW_LABELS + i) & 1) ? kLabelBases[i] : LIST_BASE_OFF;

    if (mode == DRAW_SCREEN && (g_view_moving == 1 || sw(DRAW_ORBIT))) orbit_ellipse();
    glPushMatrix();
    glTranslated(g_camera.view_centre[0], g_camera.view_centre[1], g_camera.view_centre[2]);
    list_base(bases[4]);
    call(LIST_CENTRE_SYMBOL);
    glPopMatrix();
    if (!pick) {
        list_base(LIST_FONT3);  // the arrows' labels
        call(LIST_QUAKE);
    }

    line_width(1);
    switch_lists(fast, bases[0]);
    if (g_highlight_list > 0) {
        new_list(g_highlight_list);
        call(COLOUR_LIST_BASE + 28);
        glEndList();
    }

    glInitNames();
    glPushName(0);

    if (!fast && g_view_content == 1 && g_pick_mode < 1) {
        list_base(bases[4]);
        call(LIST_LOADS);
        call(LIST_LOADS_PREVIEW);
    }
    // The result picture calls 1070 for its member diagrams ("Zustandslinien als Flächen").
    new_list(LIST_AREA_MODE);
    glPolygonMode(GL_FRONT_AND_BACK, sw(DRAW_FILLED_AREAS) ? GL_FILL : GL_LINE);
    glEndList();

    if (!fast && g_view_content == 2 && g_pick_mode < 1) {
        list_base(kResultsBase);
        glPointSize(static_cast<float>(scene_size(SIZE_LINE)));
        if (scene_draw_settings()[4] & 4) call(LIST_MEMBER_DETAIL);
        glDeleteLists(LIST_DASHED, 1);
        if ((scene_draw_settings()[4] & 1) && (g_result_display & 1)) {
            new_list(LIST_DASHED);
            glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(2, 0xAAAA);
            glBegin(GL_LINES);
            glVertex3d(0, 0, 0);
            glVertex3d(1, 1, 1);
            glEnd();
            glPopAttrib();
            glEndList();
        }
        list_base(bases[4]);
        gl_results_follow_colours();
        call(LIST_RESULTS);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);  // the bodies below are solids
    }

    if (!(g_result_display == 2 && !fast)) {
        const bool faded = (g_result_display & 2) && !fast;
        if (faded) gl_colours(COL_ALPHA_ALL, 40);
        if (batches)
            batch::draw_system(bases[1], bases[3], bases[2]);
        else
            system_lists(true, bases[1], bases[3], bases[2]);
        if (faded) gl_colours(COL_ALPHA_ALL, 100);
    }

    if (!fast && sw(SW_SECTIONS)) {
        const bool faded = (sw(SW_SECTIONS) & 4) != 0;
        if (faded) gl_colours(COL_ALPHA_ALL, 30);
        if (batches) {
            batch::draw_bodies();
        } else {
            each_slot<StabRecord>(CHAP_STAB, [&](int nr, const StabRecord& s) {
                if (!scene_outside_group(s.grp) || member_marked(nr))
                    object(BLOCK_MEMBER_BODIES, nr);
            });
        }
        if (faded) gl_colours(COL_ALPHA_ALL, 100);
    }

    glLineWidth(static_cast<float>(scene_size(SIZE_LINE) + 3));
    call(LIST_MARKED);
    line_width(1);

    // The object lists set the width back through 1035 after every segment: the slab and the
    // ghosts keep their own widths only with 1035 compiled for them.
    if (g_pick_mode == 1) {
        gl_line_widths(scene_size(SIZE_LINE) + 2);
        glLineWidth(static_cast<float>(scene_size(SIZE_LINE) + 2));
        glEnable(GL_CLIP_PLANE0);
        glEnable(GL_CLIP_PLANE1);
        call(LIST_CLIP_PLANES);
        const int members = dbm_mrec(CHAP_STAB), couplings = dbm_mrec(CHAP_KOPP);
        for (int nr = 1; nr <= members; ++nr) object(BLOCK_MEMBER_LINES, nr);
        for (int nr = 1; nr <= couplings; ++nr) object(BLOCK_COUPLINGS, nr);
        glDisable(GL_CLIP_PLANE0);
        glDisable(GL_CLIP_PLANE1);
    }
    if (g_pick_mode == -1 || (g_pick_mode >= 1 && g_pick_mode <= 4)) {
        gl_line_widths(1);
        glLineWidth(1);
        for (int id = LIST_GLOBAL_AXES; id <= LIST_AXES_MEMBERS; ++id)
            glDeleteLists(static_cast<GLuint>(id), 1);
        glDeleteLists(LIST_SWITCH_RIGID, LIST_SWITCH_HINGE_COUPLING - LIST_SWITCH_RIGID + 1);
        gl_colours(COL_ALPHA_ALL, std::clamp<int>(sw(DRAW_OUTSIDE_ALPHA), 0, 100));
        const auto base = [](int kind) {
            return sw(DRAW_OUTSIDE_LABELS) ? kLabelBases[kind] : LIST_BASE_OFF;
        };
        system_lists(false, base(1), base(3), base(2));
        gl_colours(COL_ALPHA_ALL, 100);
        gl_line_widths(scene_size(SIZE_LINE));
        line_width(1);
    }

    if (g_highlight_list > 0) glDeleteLists(static_cast<GLuint>(g_highlight_list), 1);
    g_pick_volume = nullptr;

    if (!pick && !fast && into_window) {
        int highlight[1] = {28};
        gl_colours(COL_REDIRECT, 8, highlight);
        call(LIST_PREVIEW);
        highlight[0] = 8;
        gl_colours(COL_REDIRECT, 8, highlight);
    }
}

}  // namespace rumo
