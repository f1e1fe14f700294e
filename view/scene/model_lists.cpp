// Object display lists; see model_lists.h.
#include "view/scene/model_lists.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/sections/teq.h"
#include "platform/text/cp1252.h"
#include "store/chapters.h"
#include "store/record_store.h"
#include "store/records.h"
#include "view/camera.h"
#include "view/frames.h"
#include "view/member_geometry.h"
#include "view/scene/colours.h"
#include "view/scene/list_layout.h"
#include "view/scene/scene_settings.h"
#include "view/scene/symbols.h"

namespace rumo {
namespace {

bool g_window = true;

// Pick kinds of the selection names: object number × 100 + kind.
enum PickKind : int {
    PICK_KOSY = 0,
    PICK_GELE = 1,
    PICK_MATE = 2,
    PICK_QUER = 3,
    PICK_KNOT = 4,
    PICK_KOPP = 5,
    PICK_STAB = 6,
    PICK_HALF = 8,     // 8, 9: the halves of a member
    PICK_SEGMENT = 10  // 10..17: the section slots of a member
};

// Names and the state lists of members, sections and materials exist only in window lists.
void load_name(int name) {
    if (g_window) glLoadName(static_cast<GLuint>(name));
}
void push_name(int name) {
    if (g_window) glPushName(static_cast<GLuint>(name));
}
void pop_name() {
    if (g_window) glPopName();
}

void call(int id) {
    if (id > 0) glCallList(static_cast<GLuint>(id));
}
void colour(int number) {
    call(COLOUR_LIST_BASE + number);
}

// Starts the list of object `nr` in `block`; false when the number has no id.
bool begin_list(ListBlock block, int nr) {
    const int id = list_id(block, nr);
    if (id <= 0) return false;
    glNewList(static_cast<GLuint>(id), GL_COMPILE);
    return true;
}

// Deletes the lists a build replaces and gives the range of object numbers to build.
struct Range {
    int first = 1;
    int last = 0;
};
Range clear_lists(int chapter, std::initializer_list<ListBlock> blocks, int start) {
    Range r;
    if (start <= 0) {
        r.last = dbm_mrec(chapter);
        for (ListBlock b : blocks) {
            const int count = std::min(r.last, g_gl_blocks[b].size);
            if (count > 0) glDeleteLists(static_cast<GLuint>(list_id(b, 1)), count);
        }
    } else {
        r.first = r.last = start;
        for (ListBlock b : blocks) {
            const int id = list_id(b, start);
            if (id > 0) glDeleteLists(static_cast<GLuint>(id), 1);
        }
    }
    return r;
}

void translate_to(const KnotRecord& n) {
    glTranslated(n.x, n.y, n.z);
}

// The rotations of a local coordinate system, if it exists, under the name kosy·100 + 0.
void kosy_axes(int kosy, int colour_number, int axes_list) {
    KosyRecord k;
    if (kosy <= 0 || dbm_get(CHAP_KOSY, kosy, &k) < 1) return;
    push_name(kosy * 100 + PICK_KOSY);
    double m[16];
    kosy_rotation_matrix(k, m);
    glMultMatrixd(m);
    colour(colour_number);
    call(list_id(BLOCK_KOSY_STATES, kosy));
    call(axes_list);
    pop_name();
}

bool gele_exists(int nr) {
    GeleRecord g;
    return nr > 0 && dbm_get(CHAP_GELE, nr, &g) > 0;
}

// ---- sections ------------------------------------------------------------------------------

int section_colour(int iqt) {
    if (iqt / 10 == 13 || iqt == 108) return 13;  // hollow sections and tubes
    if (iqt / 100 == 1) return 14;
    if (iqt / 100 == 2) return 15;
    return 16;
}

// Outline points of a section object; empty when it has none.
std::vector<OutlinePoint> outline_of(int object) {
    const int n = TEQ_PRO_GetDrawingPointsEx(object, -1, 3, nullptr);
    if (n <= 0) return {};
    std::vector<OutlinePoint> pts(static_cast<size_t>(n));
    if (TEQ_PRO_GetDrawingPointsEx(object, -1, 3, pts.data()) != n) return {};
    return pts;
}

// Index ranges [first, end) of the contours: a pen flag of 0 starts a new one.
std::vector<std::pair<size_t, size_t>> contours_of(const std::vector<OutlinePoint>& pts) {
    std::vector<std::pair<size_t, size_t>> c;
    for (size_t k = 0; k < pts.size(); ++k) {
        if (k == 0 || pts[k].pen == 0)
            c.push_back({k, k + 1});
        else
            c.back().second = k + 1;
    }
    return c;
}

// The library's contours are closed polygons without a repeated first point; a contour that
// does repeat it needs no closing edge.
bool needs_closing(const std::vector<OutlinePoint>& pts, std::pair<size_t, size_t> c) {
    const OutlinePoint& a = pts[c.first];
    const OutlinePoint& b = pts[c.second - 1];
    return c.second - c.first > 2 && (a.y != b.y || a.z != b.z);
}

void tess_combine(GLdouble coords[3], void* /*data*/[4], GLfloat /*weight*/[4], void** out,
                  void* user) {
    auto* store = static_cast<std::deque<std::array<double, 3>>*>(user);
    store->push_back({coords[0], coords[1], coords[2]});
    *out = store->back().data();
}

// One cap of the body at x, tessellated; the vertices stay alive until the polygon ends.
void section_cap(const std::vector<OutlinePoint>& pts, double x, bool nonzero) {
    GLUtesselator* t = gluNewTess();
    if (!t) return;
    std::deque<std::array<double, 3>> vertices;
    gluTessCallback(t, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(glBegin));
    gluTessCallback(t, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(glVertex3dv));
    gluTessCallback(t, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(glEnd));
    gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(tess_combine));
    gluTessProperty(t, GLU_TESS_WINDING_RULE,
                    nonzero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
    const double nx = x > 0.5 ? 1 : -1;
    gluTessNormal(t, nx, 0, 0);
    glNormal3d(nx, 0, 0);
    gluTessBeginPolygon(t, &vertices);
    for (const auto& c : contours_of(pts)) {
        gluTessBeginContour(t);
        for (size_t k = c.first; k < c.second; ++k) {
            vertices.push_back({x, pts[k].y, pts[k].z});
            gluTessVertex(t, vertices.back().data(), vertices.back().data());
        }
        gluTessEndContour(t);
    }
    gluTessEndPolygon(t);
    gluDeleteTess(t);
}

void section_body(const QuerRecord& q) {
    const int kind = q.IQT / 100;
    std::vector<OutlinePoint> start, end;
    if (kind == 1 || kind == 2) {
        start = outline_of(q.pro[0]);
        const int last = std::min(q.npro, SECTION_POSITIONS) - 1;
        if (last >= 1) end = outline_of(q.pro[last]);
        if (end.size() != start.size()) end = start;
    }
    if (start.empty()) {
        call(LIST_LINE_2_5);
        glBegin(GL_LINES);
        glVertex3d(0, 0, 0);
        glVertex3d(1, 0, 0);
        glEnd();
        call(LIST_LINE_1);
        return;
    }
    const auto contours = contours_of(start);
    glEnable(GL_LIGHTING);
    glBegin(GL_QUADS);
    const auto side = [&](size_t i, size_t k) {
        glNormal3d(0, start[k].z - start[i].z, start[i].y - start[k].y);
        glVertex3d(0, start[i].y, start[i].z);
        glVertex3d(0, start[k].y, start[k].z);
        glVertex3d(1, end[k].y, end[k].z);
        glVertex3d(1, end[i].y, end[i].z);
    };
    for (const auto& c : contours) {
        for (size_t k = c.first + 1; k < c.second; ++k) side(k - 1, k);
        if (needs_closing(start, c)) side(c.second - 1, c.first);
    }
    glEnd();
    section_cap(start, 0, kind == 1);
    section_cap(end, 1, kind == 1);
    glDisable(GL_LIGHTING);
    if (q.IQT % 100 == 8) return;
    call(LIST_LINE_1);
    glBegin(GL_LINES);
    for (size_t k = 0; k < start.size(); ++k) {
        glVertex3d(0, start[k].y, start[k].z);
        glVertex3d(1, end[k].y, end[k].z);
    }
    glEnd();
    for (const auto& face : {std::pair{0.0, &start}, std::pair{1.0, &end}}) {
        // Closed by a strip back to the first point, not a line loop: Mesa's feedback mode
        // fails on several loops compiled into one list.
        for (const auto& c : contours) {
            const std::vector<OutlinePoint>& p = *face.second;
            glBegin(GL_LINE_STRIP);
            for (size_t k = c.first; k < c.second; ++k) glVertex3d(face.first, p[k].y, p[k].z);
            if (needs_closing(start, c)) glVertex3d(face.first, p[c.first].y, p[c.first].z);
            glEnd();
        }
    }
}

// ---- members -------------------------------------------------------------------------------

struct Segment {
    int section = 0;
    int material = 1;
    double start = 0;
    double length = 0;
};

std::vector<Segment> segments_of(const StabRecord& s) {
    std::vector<Segment> out;
    double acc = 0;
    const int n = std::clamp(s.nseg, 0, MAX_SEGMENTS);
    for (int i = 0; i < n; ++i) {
        Segment g;
        g.section = s.seg_quer[i];
        QuerRecord q;
        g.material = g.section > 0 && dbm_get(CHAP_QUER, g.section, &q) > 0 ? q.material : 1;
        g.start = acc;
        g.length = s.seg_len[i];
        acc += g.length;
        out.push_back(g);
    }
    return out;
}

void member_frame(const KnotRecord& a, const StabRecord& s) {
    glPushMatrix();
    double m[16];
    member_frame_matrix(s, a, m);
    glMultMatrixd(m);
}

void member_state_lists(int nr, int half, const Segment& g) {
    call(list_id(half == 0 ? BLOCK_MEMBER_STATES_A : BLOCK_MEMBER_STATES_B, nr));
    call(list_id(BLOCK_SECTION_STATES, g.section));
    call(list_id(BLOCK_MATERIAL_STATES, g.material));
}

void push_segment_names(int nr, size_t i, const Segment& g) {
    push_name(g.section * 100 + PICK_QUER);
    push_name(g.material * 100 + PICK_MATE);
    push_name(nr * 100 + PICK_SEGMENT + static_cast<int>(i));
}
void pop_segment_names() {
    for (int k = 0; k < 3; ++k) pop_name();
}

void body_segment(const Segment& g) {
    glPushMatrix();
    glTranslated(g.start, 0, 0);
    glScaled(g.length, 0.01, 0.01);
    call(list_id(BLOCK_SECTION_BODIES, g.section));
    glPopMatrix();
}

// Runs `draw` once per half, clipped at L/2 with the half's name, or once in off-screen lists.
template <class Draw>
void in_halves(int nr, double length, Draw draw) {
    if (!g_window) {
        draw(0);
        return;
    }
    glEnable(GL_CLIP_PLANE2);
    for (int h = 0; h < 2; ++h) {
        push_name(nr * 100 + PICK_HALF + h);
        const double plane[4] = {h == 0 ? -1.0 : 1.0, 0, 0, h == 0 ? length / 2 : -length / 2};
        glClipPlane(GL_CLIP_PLANE2, plane);
        draw(h);
        pop_name();
    }
    glDisable(GL_CLIP_PLANE2);
}

std::string section_name(int section) {
    QuerRecord q;
    if (section <= 0 || dbm_get(CHAP_QUER, section, &q) < 1) return {};
    return std::string(field_text(q.name, sizeof q.name));
}

void section_labels(int labels, const Segment& g) {
    const double x = g.length / 2;
    if (labels & 0x10) gl_text(x, 0, 0, " [%i]", g.section);
    if (labels & 0x8) gl_text_plain(x, 0, 0, " " + section_name(g.section));
    if (labels & 0x40)
        gl_text_plain(x, 0, 0, " [" + std::to_string(g.section) + "]" + section_name(g.section));
}

void member_labels(int labels, const StabRecord& s) {
    const double x = s.length / 2;
    const std::string name(field_text(s.name, sizeof s.name));
    if (labels & 0x2) gl_text(x, 0, 0, " %i", s.nr);
    if (labels & 0x4) gl_text_plain(x, 0, 0, " " + name);
    if (labels & 0x20) gl_text_plain(x, 0, 0, " " + std::to_string(s.nr) + "-" + name);
}

void member_hinge(int type, double x, double angle) {
    if (!gele_exists(type)) return;
    push_name(type * 100 + PICK_GELE);
    glPushMatrix();
    glTranslated(x, 0, 0);
    glRotated(angle, 0, 1, 0);
    colour(11);
    call(list_id(BLOCK_HINGE_TYPE_STATES, type));
    call(LIST_SWITCH_HINGE_MEMBER);
    glPopMatrix();
    pop_name();
}

void member_lists(int nr, const StabRecord& s, const KnotRecord& a) {
    const std::vector<Segment> segs = segments_of(s);
    const int labels = scene_draw_settings()[DRAW_LABELS_MEMBERS];

    if (begin_list(BLOCK_MEMBER_BODIES, nr)) {
        load_name(nr * 100 + PICK_STAB);
        member_frame(a, s);
        in_halves(nr, s.length, [&](int h) {
            for (size_t i = 0; i < segs.size(); ++i) {
                push_segment_names(nr, i, segs[i]);
                call(list_id(BLOCK_SECTION_COLOURS, segs[i].section));
                if (g_window) member_state_lists(nr, h, segs[i]);
                body_segment(segs[i]);
                pop_segment_names();
            }
        });
        glPopMatrix();
        load_name(0);
        glEndList();
    }

    if (begin_list(BLOCK_MEMBER_LINES, nr)) {
        load_name(nr * 100 + PICK_STAB);
        member_frame(a, s);
        in_halves(nr, s.length, [&](int h) {
            for (size_t i = 0; i < segs.size(); ++i) {
                const Segment& g = segs[i];
                push_segment_names(nr, i, g);
                colour(8);
                if (g_window) member_state_lists(nr, h, g);
                glPushMatrix();
                glTranslated(g.start, 0, 0);
                section_labels(labels, g);
                if (i > 0)
                    call(LIST_POINT_JOINT);
                else
                    member_labels(labels, s);
                glScaled(g.length, 0.01, 0.01);
                glBegin(GL_LINES);
                glVertex3d(0, 0, 0);
                glVertex3d(1, 0, 0);
                glEnd();
                glPopMatrix();
                call(LIST_LINE_1);
                pop_segment_names();
            }
        });
        member_hinge(s.hinge_a, 0, 90);
        member_hinge(s.hinge_b, s.length, -90);
        glTranslated(s.length / 2, 0, 0);
        colour(8);
        call(LIST_AXES_MEMBERS);
        glPopMatrix();
        load_name(0);
        glEndList();
    }
}

// Couplings of every node: the numbers of the couplings that start or end at it.
class CouplingIndex {
  public:
    // All nodes (node <= 0) or one node.
    explicit CouplingIndex(int node) {
        const int slots = dbm_mrec(CHAP_KOPP);
        std::vector<std::pair<int, int>> pairs;  // node, coupling
        for (int c = 1; c <= slots; ++c) {
            KoppRecord k;
            if (dbm_get(CHAP_KOPP, c, &k) < 1) continue;
            for (int n : {k.node_a, k.node_b})
                if (n > 0 && (node <= 0 || n == node)) pairs.push_back({n, c});
        }
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        nodes_.reserve(pairs.size());
        couplings_.reserve(pairs.size());
        for (const auto& [n, c] : pairs) {
            nodes_.push_back(n);
            couplings_.push_back(c);
        }
    }
    template <class F>
    void for_node(int node, F f) const {
        auto it = std::lower_bound(nodes_.begin(), nodes_.end(), node);
        for (; it != nodes_.end() && *it == node; ++it) f(couplings_[it - nodes_.begin()]);
    }

  private:
    std::vector<int> nodes_;
    std::vector<int> couplings_;
};

}  // namespace

void gl_set_window_target(bool window) {
    g_window = window;
}

bool gl_window_target() {
    return g_window;
}

int gl_reset() {
    glDeleteLists(LIST_OBJECT_BASE, LIST_OBJECT_RANGE + 1);
    glDeleteLists(LIST_MARKED, 1);
    view_fit();
    geo_update_members(0);
    gl_build_objects();
    return 0;
}

void gl_build_objects() {
    glEnable(GL_NORMALIZE);
    gl_build_hinges(0);
    gl_build_sections(0);
    gl_build_nodes(0);
    gl_build_couplings(0);
    gl_build_members(0);
}

int gl_build_hinges(int start) {
    const Range r = clear_lists(CHAP_GELE, {BLOCK_HINGE_TYPES}, start);
    const SystemRecord& sys = *scene_header();
    for (int nr = r.first; nr <= r.last; ++nr) {
        GeleRecord g;
        if (dbm_get(CHAP_GELE, nr, &g) < 1 || !begin_list(BLOCK_HINGE_TYPES, nr)) continue;
        for (int j = 0; j < DOF_COUNT; ++j) {
            const bool displacement = j <= 2;
            colour(displacement ? 9 : 10);
            call(list_id(BLOCK_HINGE_TYPE_STATES, nr));
            if (g.spring[j] == 0 || !sys.dof_active[j]) continue;
            // The symbols point along z; turn them onto the degree of freedom's axis.
            glPushMatrix();
            if (j == 1 || j == 4)
                glRotated(90, -1, 0, 0);
            else if (j == 0 || j == 3)
                glRotated(90, 0, 1, 0);
            else
                glRotated(90, 0, 0, 1);
            if (g.spring[j] < 0)
                call(displacement ? LIST_SWITCH_RIGID : LIST_SWITCH_RIGID_R);
            else
                call(displacement ? LIST_SWITCH_SPRING : LIST_SWITCH_SPRING_R);
            glPopMatrix();
        }
        glEndList();
    }
    return 0;
}

int gl_build_sections(int start) {
    const Range r = clear_lists(CHAP_QUER, {BLOCK_SECTION_BODIES, BLOCK_SECTION_COLOURS}, start);
    for (int nr = r.first; nr <= r.last; ++nr) {
        QuerRecord q;
        if (dbm_get(CHAP_QUER, nr, &q) < 1) continue;
        if (begin_list(BLOCK_SECTION_COLOURS, nr)) {
            colour(section_colour(q.IQT));
            glEndList();
        }
        if (begin_list(BLOCK_SECTION_BODIES, nr)) {
            section_body(q);
            glEndList();
        }
    }
    return 0;
}

int gl_build_nodes(int start) {
    const Range r = clear_lists(CHAP_KNOT, {BLOCK_NODES}, start);
    const CouplingIndex couplings(start);
    for (int nr = r.first; nr <= r.last; ++nr) {
        KnotRecord k;
        if (dbm_get(CHAP_KNOT, nr, &k) < 1 || !begin_list(BLOCK_NODES, nr)) continue;
        load_name(nr * 100 + PICK_KNOT);
        glPushMatrix();
        translate_to(k);
        colour(6);
        couplings.for_node(nr, [](int c) {
            colour(7);
            call(list_id(BLOCK_COUPLING_STATES, c));
        });
        call(list_id(BLOCK_NODE_STATES, nr));
        call(LIST_POINT_NODE);
        gl_text(0, 0, 0, " %.0lf", nr);
        kosy_axes(k.kosy, 6, LIST_AXES_NODES);
        if (gele_exists(k.support)) {
            push_name(k.support * 100 + PICK_GELE);
            call(list_id(BLOCK_HINGE_TYPES, k.support));
            pop_name();
        }
        glPopMatrix();
        load_name(0);
        glEndList();
    }
    return 0;
}

int gl_build_couplings(int start) {
    const Range r = clear_lists(CHAP_KOPP, {BLOCK_COUPLINGS}, start);
    const int labels = scene_draw_settings()[DRAW_LABELS_COUPLINGS];
    for (int nr = r.first; nr <= r.last; ++nr) {
        KoppRecord c;
        KnotRecord a, b;
        if (dbm_get(CHAP_KOPP, nr, &c) < 1 || dbm_get(CHAP_KNOT, c.node_a, &a) < 1 ||
            dbm_get(CHAP_KNOT, c.node_b, &b) < 1 || !begin_list(BLOCK_COUPLINGS, nr))
            continue;
        load_name(nr * 100 + PICK_KOPP);
        colour(7);
        call(list_id(BLOCK_COUPLING_STATES, nr));
        if (geo_node_distance(6, c.node_a, c.node_b) > 0) {
            glBegin(GL_LINES);
            glVertex3d(a.x, a.y, a.z);
            glVertex3d(b.x, b.y, b.z);
            glEnd();
        }
        const double mid[3] = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
        if (labels & 0x2) gl_text(mid[0], mid[1], mid[2], " %.0lf", nr);
        if (labels & 0x4)
            gl_text_plain(mid[0], mid[1], mid[2], std::string(field_text(c.name, sizeof c.name)));
        const double t = c.hinge_pos < 0 ? 0.5 : c.hinge_pos;
        glPushMatrix();
        glTranslated(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
        kosy_axes(c.kosy, 7, LIST_AXES_COUPLINGS);
        if (gele_exists(c.hinge)) {
            push_name(c.hinge * 100 + PICK_GELE);
            colour(12);
            call(list_id(BLOCK_HINGE_TYPE_STATES, c.hinge));
            call(LIST_SWITCH_HINGE_COUPLING);
            pop_name();
        }
        glPopMatrix();
        load_name(0);
        glEndList();
    }
    return 0;
}

int gl_build_members(int start) {
    const Range r = clear_lists(CHAP_STAB, {BLOCK_MEMBER_BODIES, BLOCK_MEMBER_LINES}, start);
    for (int nr = r.first; nr <= r.last; ++nr) {
        StabRecord s;
        KnotRecord a, b;
        if (dbm_get(CHAP_STAB, nr, &s) < 1 || s.length < MEMBER_MIN_LENGTH ||
            dbm_get(CHAP_KNOT, s.node_a, &a) < 1 || dbm_get(CHAP_KNOT, s.node_b, &b) < 1)
            continue;
        member_lists(nr, s, a);
    }
    return 0;
}

int gl_build_marked() {
    glDeleteLists(LIST_MARKED, 1);
    glNewList(LIST_MARKED, GL_COMPILE);
    bool any = false;
    const int nodes = dbm_mrec(CHAP_KNOT);
    for (int nr = 1; nr <= nodes; ++nr) {
        KnotRecord k;
        if (dbm_get(CHAP_KNOT, nr, &k) < 1 || k.mark >= 0) continue;
        any = true;
        colour(29);
        call(list_id(BLOCK_NODE_STATES, nr));
        glPushMatrix();
        translate_to(k);
        call(LIST_POINT_MARKED);
        glPopMatrix();
    }
    const int members = dbm_mrec(CHAP_STAB);
    for (int nr = 1; nr <= members; ++nr) {
        StabRecord s;
        KnotRecord a, b;
        if (dbm_get(CHAP_STAB, nr, &s) < 1 || s.res_first[RES_EVLB] >= 0) continue;
        any = true;
        colour(29);
        call(list_id(BLOCK_MEMBER_STATES_A, nr));
        call(list_id(BLOCK_MEMBER_STATES_B, nr));
        if (dbm_get(CHAP_KNOT, s.node_a, &a) < 1 || dbm_get(CHAP_KNOT, s.node_b, &b) < 1) continue;
        glBegin(GL_LINES);
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
        glEnd();
    }
    glEndList();
    if (any) return 1;
    glDeleteLists(LIST_MARKED, 1);
    return 0;
}

}  // namespace rumo
