// Load display lists; see load_lists.h. Where a load goes and how large it is comes from
// load_geometry.h; this file only turns that into lines, arrows and labels.
#include "view/scene/load_lists.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "store/chapters.h"
#include "store/load_types.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/camera.h"
#include "view/frames.h"
#include "view/load_geometry.h"
#include "view/scene/colours.h"
#include "view/scene/list_layout.h"
#include "view/scene/model_lists.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"

namespace rumo {
namespace {

struct LoadSlot {
    int load_case = -1;
    int type_filter = 0;
    int display_type = 0;
    double factor = 1;
};

LoadSlot g_slots[2];
int g_highlighted = 0;
int g_factors[LOAD_CATEGORIES] = {100, 100, 100, 100, 100};

// Categories below this largest value keep the full length as their factor.
constexpr double kSmallestMax = 1e-4;
constexpr const char* kValueLabel = " %.*lf";

double degrees(double rad) {
    return rad * 45.0 / std::atan(1.0);
}

void colour(int number) {
    glCallList(static_cast<GLuint>(COLOUR_LIST_BASE + number));
}

bool equal_lengths() {
    return scene_draw_settings()[DRAW_EQUAL_LOADS] != 0;
}

bool load_numbers() {
    return (*scene_test_flags() & TEST_LOAD_NUMBERS) != 0;
}

// An arrow list (tip at the origin, tail at +x) with its tip at p and its tail at p + tail.
void arrow(const double p[3], const double tail[3], int list) {
    const double len = std::sqrt(tail[0] * tail[0] + tail[1] * tail[1] + tail[2] * tail[2]);
    if (len == 0) return;
    glPushMatrix();
    glTranslated(p[0], p[1], p[2]);
    const double u[3] = {tail[0] / len, tail[1] / len, tail[2] / len};
    // Turn +x onto u: about x × u by the angle between them.
    const double axis[3] = {0, -u[2], u[1]};
    const double s = std::hypot(axis[1], axis[2]);
    if (s > 1e-12)
        glRotated(degrees(std::atan2(s, u[0])), axis[0], axis[1], axis[2]);
    else if (u[0] < 0)
        glRotated(180, 0, 0, 1);
    glScaled(len, len, len);
    glCallList(static_cast<GLuint>(list));
    glPopMatrix();
}

// A closed outline. Drawn as a strip back to the first point, not a line loop: Mesa's feedback
// mode fails on several loops compiled into one list.
void line_loop(const double (*pts)[3], int n) {
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i) glVertex3dv(pts[i]);
    glVertex3dv(pts[0]);
    glEnd();
}

void member_frame(const StabRecord& s) {
    double m[16];
    member_rotation_matrix(s, m);
    glMultMatrixd(m);
}

// A trapezoid of values q_a, q_e drawn from the stretch p0..p1 towards `dir` (× f), labelled at
// its outer corners, with a row of arrows from the outline onto the stretch.
void trapezoid(const double p0[3], const double p1[3], const double dir[3], double q_a, double q_e,
               double f, int arrow_list, bool arrows_along_stretch = false) {
    double pts[4][3];
    for (int c = 0; c < 3; ++c) {
        pts[0][c] = p0[c];
        pts[1][c] = p0[c] + q_a * f * dir[c];
        pts[2][c] = p1[c] + q_e * f * dir[c];
        pts[3][c] = p1[c];
    }
    line_loop(pts, 4);
    gl_text(pts[1][0], pts[1][1], pts[1][2], kValueLabel, std::fabs(q_a));
    gl_text(pts[2][0], pts[2][1], pts[2][2], kValueLabel, std::fabs(q_e));
    const double span[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double length = std::sqrt(span[0] * span[0] + span[1] * span[1] + span[2] * span[2]);
    const int n = load_arrow_steps(length);
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double q = (q_a + (q_e - q_a) * t) * f;
        double p[3], tail[3];
        for (int c = 0; c < 3; ++c) {
            p[c] = p0[c] + t * span[c];
            // Along the stretch a positive value points forwards: the tail lies behind the tip.
            tail[c] = arrows_along_stretch ? -q * span[c] / (length > 0 ? length : 1) : q * dir[c];
        }
        arrow(p, tail, arrow_list);
    }
}

// Arrows of the components of a node load or member point load at the origin of the current
// frame: each points along its axis for a positive value, its tip at the load point.
void point_components(const double values[3], double length, bool moment) {
    for (int k = 0; k < 3; ++k) {
        if (values[k] == 0) continue;
        const double len = equal_lengths() ? length : std::fabs(values[k]) * length;
        double tail[3] = {0, 0, 0};
        tail[k] = values[k] > 0 ? -len : len;
        const double origin[3] = {0, 0, 0};
        arrow(origin, tail, moment ? LIST_MOMENT_ARROW : LIST_FORCE_ARROW);
        gl_text(tail[0], tail[1], tail[2], kValueLabel, std::fabs(values[k]));
    }
}

void draw_self_weight() {
    SystemRecord& sys = *scene_header();
    sys.self_weight = 0;
    double lengths[LOAD_CATEGORIES];
    load_category_lengths(g_factors, g_camera.model_radius, lengths);
    double l2 = lengths[LOAD_CAT_DISTRIBUTED - LOAD_CAT_DISPLACEMENT];
    const SelfWeight w = self_weight_collect();
    sys.self_weight = w.total;
    const bool equal = equal_lengths();
    if (!equal) {
        if (w.q_max == 0) return;
        l2 /= w.q_max;
    }
    const double gn = std::sqrt(sys.gravity[0] * sys.gravity[0] + sys.gravity[1] * sys.gravity[1] +
                                sys.gravity[2] * sys.gravity[2]);
    if (gn == 0) return;
    const double g[3] = {sys.gravity[0] / gn, sys.gravity[1] / gn, sys.gravity[2] / gn};
    colour(LOAD_CAT_DISTRIBUTED);
    for (const SelfWeightSegment& s : w.drawn) {
        const double f = equal ? -l2 / std::max(std::fabs(s.q_a), std::fabs(s.q_e)) : -l2;
        trapezoid(s.start, s.end, g, s.q_a, s.q_e, f, LIST_FORCE_ARROW);
    }
}

// The length factor of a trapezoid with end values a, b.
double trapezoid_factor(double l, double a, double b) {
    const double m = std::max(std::fabs(a), std::fabs(b));
    return equal_lengths() ? (m > 0 ? l / m : 0) : l;
}

void draw_member_load(int type, const StabRecord& s, const double v[3], const double pos[3][4],
                      double e, const double lengths[LOAD_CATEGORIES], int nr) {
    const double p0[3] = {pos[0][0], pos[1][0], pos[2][0]};
    const double p1[3] = {pos[0][1], pos[1][1], pos[2][1]};
    const double l2 = lengths[2], l3 = lengths[3], l4 = lengths[4];
    const bool equal = equal_lengths();

    if (type >= LOAD_SGX && type <= LOAD_SPZ) {
        const int axis = (type - LOAD_SGX) % 3;
        double dir[3] = {0, 0, 0};
        dir[axis] = -1;
        double q0[3] = {p0[0], p0[1], p0[2]}, q1[3] = {p1[0], p1[1], p1[2]};
        if (type >= LOAD_SPX) {
            // Projected loads stand on a plane across their axis, joined to the member by dashes.
            const double mean = (p0[axis] + p1[axis]) / 2;
            q0[axis] = q1[axis] = mean;
            glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(2, 0xAAAA);
            glBegin(GL_LINES);
            glVertex3dv(p0);
            glVertex3dv(q0);
            glVertex3dv(p1);
            glVertex3dv(q1);
            glEnd();
            glPopAttrib();
        }
        trapezoid(q0, q1, dir, v[0], v[1], trapezoid_factor(l2, v[0], v[1]), LIST_FORCE_ARROW);
        if (load_numbers())
            gl_text((q0[0] + q1[0]) / 2, (q0[1] + q1[1]) / 2, (q0[2] + q1[2]) / 2, " %.0lf", nr);
        return;
    }

    glPushMatrix();
    glTranslated(p0[0], p0[1], p0[2]);
    member_frame(s);
    const double origin[3] = {0, 0, 0}, end[3] = {e, 0, 0}, up[3] = {0, 0, 1};
    if (type >= LOAD_TLS && type <= LOAD_MGS) {
        if (type > LOAD_MLS) {
            // Global point loads: back to the global axes at the load point.
            glPopMatrix();
            glPushMatrix();
            glTranslated(p0[0], p0[1], p0[2]);
        }
        const bool moment = type == LOAD_RLS || type == LOAD_MLS || type == LOAD_MGS;
        const int c = type <= LOAD_RLS ? 0 : 1;
        point_components(v, lengths[c], moment);
        if (load_numbers()) gl_text(0, 0, 0, " %.0lf", nr);
    } else if ((type >= LOAD_SLX && type <= LOAD_SLZ) || type == LOAD_MLX) {
        glRotated(type == LOAD_SLY ? 90 : 180, 1, 0, 0);
        double f = trapezoid_factor(l2, v[0], v[1]);
        if (type == LOAD_MLX) f /= 2;
        const bool along = type == LOAD_SLX || type == LOAD_MLX;
        trapezoid(origin, end, up, v[0], v[1], f,
                  type == LOAD_MLX ? LIST_MOMENT_ARROW : LIST_FORCE_ARROW, along);
        if (load_numbers()) gl_text(e / 2, 0, 0, " %.0lf", nr);
    } else if (type == LOAD_TMP) {
        for (int k = 0; k < 3; ++k) {
            if (v[k] == 0) continue;
            const double h = equal ? l3 : std::fabs(v[k]) * l3;
            glPushMatrix();
            if (k == 0) glRotated(180, 1, 0, 0);
            if (k == 1) glRotated(-90, 1, 0, 0);
            const double rect[4][3] = {{0, 0, 0}, {0, 0, h}, {e, 0, h}, {e, 0, 0}};
            line_loop(rect, 4);
            const double xm = e * (v[k] > 0 ? 0.6 : 0.4);
            glBegin(GL_LINE_STRIP);
            glVertex3d(xm, 0, h);
            if (k == 0) glVertex3d(xm, 0, 0);
            glVertex3d(e / 2, 0, 0);
            glVertex3d(e / 2, 0, h);
            glEnd();
            gl_text((e / 2 + xm) / 2, 0, h, kValueLabel, v[k]);
            glPopMatrix();
        }
    } else if (type >= LOAD_VKA && type <= LOAD_VSR) {
        const bool relative = type == LOAD_VKR || type == LOAD_VSR;
        for (int k = 1; k <= 2; ++k) {
            if (v[k] == 0) continue;
            const double h = equal ? std::copysign(l4, v[k]) : v[k] * l4;
            glPushMatrix();
            if (k == 2) glRotated(90, 1, 0, 0);
            double label[3] = {e / 2, 0, 0};
            if (type == LOAD_VKA || type == LOAD_VKR) {
                double arc[9][3];
                for (int i = 0; i <= 8; ++i) {
                    const double x = i * e / 8;
                    arc[i][0] = x;
                    arc[i][1] = 4 * h * x / e * (1 - x / e);
                    arc[i][2] = 0;
                }
                line_loop(arc, 9);
                label[1] = h;
            } else {
                const double sway[4][3] = {{0, 0, 0}, {0, -h / 2, 0}, {e, h / 2, 0}, {e, 0, 0}};
                line_loop(sway, 4);
            }
            if (relative)
                gl_text(label[0], label[1], label[2], " L/%.0lf", e / std::fabs(v[k]));
            else
                gl_text(label[0], label[1], label[2], kValueLabel, std::fabs(v[k]));
            glPopMatrix();
        }
    } else if (type >= LOAD_TMX && type <= LOAD_TMZ) {
        if (type == LOAD_TMY) glRotated(-90, 1, 0, 0);
        const double f = trapezoid_factor(l3, v[0], v[1]);
        const double pts[4][3] = {{0, 0, 0}, {0, 0, v[0] * f}, {e, 0, v[1] * f}, {e, 0, 0}};
        line_loop(pts, 4);
        gl_text(0, 0, v[0] * f, kValueLabel, v[0]);
        gl_text(e, 0, v[1] * f, kValueLabel, v[1]);
    }
    glPopMatrix();
}

void draw_node_load(int type, const LastRecord& rec, const double v[3], const double pos[3][4],
                    const double lengths[LOAD_CATEGORIES], int nr) {
    glPushMatrix();
    glTranslated(pos[0][0], pos[1][0], pos[2][0]);
    KnotRecord n;
    KosyRecord k;
    if (type <= LOAD_MLK && dbm_get(CHAP_KNOT, rec.target, &n) > 0 && n.kosy > 0 &&
        dbm_get(CHAP_KOSY, n.kosy, &k) > 0) {
        double m[16];
        kosy_rotation_matrix(k, m);
        glMultMatrixd(m);
    }
    const int c = type <= LOAD_RLK ? 0 : 1;
    const bool moment = type == LOAD_RLK || type == LOAD_MLK || type == LOAD_MGK;
    point_components(v, lengths[c], moment);
    glPopMatrix();
    if (load_numbers()) gl_text(pos[0][0], pos[1][0], pos[2][0], " %.0lf", nr);
}

void draw_loads(int slot) {
    const LoadSlot& p = g_slots[slot];
    double lengths[LOAD_CATEGORIES];
    load_category_lengths(g_factors, g_camera.model_radius, lengths);
    const int slots = dbm_mrec(CHAP_LAST);
    if (!equal_lengths()) {
        double largest[LOAD_CATEGORIES] = {};
        for (int nr = 1; nr <= slots; ++nr) {
            LastRecord rec;
            if (dbm_get(CHAP_LAST, nr, &rec) < 1 || rec.lc != p.load_case) continue;
            double v[3], pos[3][4], e;
            const int c = gl_load_geometry(rec, rec.type, v, pos, &e, p.factor);
            if (c < 0) continue;
            for (double x : v) largest[c] = std::max(largest[c], std::fabs(x));
        }
        for (int c = 0; c < LOAD_CATEGORIES; ++c)
            if (largest[c] >= kSmallestMax) lengths[c] /= largest[c];
    }
    const bool window = gl_window_target();
    for (int nr = 1; nr <= slots; ++nr) {
        LastRecord rec;
        if (dbm_get(CHAP_LAST, nr, &rec) < 1 || rec.lc != p.load_case) continue;
        if (p.type_filter > 0 && rec.type != p.type_filter) continue;
        const int type = p.type_filter > 0 && p.display_type > 0 ? p.display_type : rec.type;
        double v[3], pos[3][4], e;
        const int placed = gl_load_geometry(rec, type, v, pos, &e, p.factor);
        if (placed == -1) continue;
        if (slot == 1) {
            glCallList(LIST_LINE_1);
            colour(29);
        } else if (nr == g_highlighted) {
            glCallList(LIST_LINE_2);
            colour(28);
        } else {
            glCallList(LIST_LINE_1);
            colour(std::max(LOAD_CAT_DISPLACEMENT, loadtype_value(type, LTV_CATEGORY)));
        }
        if (window) glLoadName(static_cast<GLuint>(nr * 100 + 7));
        if (placed == -2) {
            glPushMatrix();
            glTranslated(pos[0][0], pos[1][0], pos[2][0]);
            glCallList(LIST_POINT_NODE);
            gl_text_plain(0, 0, 0, "???");
            glPopMatrix();
        } else if (rec.target_kind == LOAD_ON_NODE) {
            draw_node_load(type, rec, v, pos, lengths, nr);
        } else {
            StabRecord s;
            dbm_get(CHAP_STAB, rec.target, &s);
            draw_member_load(type, s, v, pos, e, lengths, nr);
        }
    }
    if (window) glLoadName(0);
}

}  // namespace

int gl_build_loads(int slot_code, int load_case, int highlighted, int type_filter, int display_type,
                   const int* factors, double factor) {
    const int slot = slot_code >= 1 ? slot_code - 1 : -1 - slot_code;
    if (slot < 0 || slot > 1) return 0;
    if (slot_code >= 1) {
        g_slots[slot] = LoadSlot{load_case, type_filter, display_type, factor};
        g_highlighted = highlighted;
        if (factors) std::copy(factors, factors + LOAD_CATEGORIES, g_factors);
    }
    const GLuint id = static_cast<GLuint>(LIST_LOADS + slot);
    glDeleteLists(id, 1);
    if (g_slots[slot].load_case < 0) return 0;
    glNewList(id, GL_COMPILE);
    if (g_slots[slot].load_case == 0)
        draw_self_weight();
    else
        draw_loads(slot);
    glCallList(LIST_LINE_1);
    glEndList();
    return 0;
}

}  // namespace rumo
