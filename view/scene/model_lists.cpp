// Object display lists; see model_lists.h.
#include "view/scene/model_lists.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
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
#include "view/scene/model_batches.h"
#include "view/scene/scene_settings.h"
#include "view/scene/section_mesh.h"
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

// ---- members -------------------------------------------------------------------------------

using Segment = batch::Segment;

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

void member_frame(const double m[16]) {
    glPushMatrix();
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

// Texts joined by appending: g++ 12 warns (-Wrestrict) about "text" + std::string, which
// inserts at the front.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

void section_labels(int labels, const Segment& g) {
    const double x = g.length / 2;
    if (labels & 0x10) gl_text(x, 0, 0, " [%i]", g.section);
    if (labels & 0x8) gl_text_plain(x, 0, 0, joined({" ", section_name(g.section)}));
    if (labels & 0x40)
        gl_text_plain(x, 0, 0,
                      joined({" [", std::to_string(g.section), "]", section_name(g.section)}));
}

void member_labels(int labels, const StabRecord& s) {
    const double x = s.length / 2;
    const std::string name(field_text(s.name, sizeof s.name));
    if (labels & 0x2) gl_text(x, 0, 0, " %i", s.nr);
    if (labels & 0x4) gl_text_plain(x, 0, 0, joined({" ", name}));
    if (labels & 0x20) gl_text_plain(x, 0, 0, joined({" ", std::to_string(s.nr), "-", name}));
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

// What the member's line list draws besides its axis.
unsigned member_extras(const StabRecord& s, size_t segments) {
    unsigned f = segments > 1 ? batch::JOINTS : 0;
    if (gele_exists(s.hinge_a) || gele_exists(s.hinge_b)) f |= batch::HINGES;
    return f;
}

void member_lists(int nr, const StabRecord& s, const double frame[16],
                  const std::vector<Segment>& segs, int labels) {
    if (begin_list(BLOCK_MEMBER_BODIES, nr)) {
        load_name(nr * 100 + PICK_STAB);
        member_frame(frame);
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
        member_frame(frame);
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
                call(LIST_UNIT_LINE);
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

// A member's record, frame and segments; false when it gets no lists (missing record or end
// node, shorter than MEMBER_MIN_LENGTH).
bool member_geometry(int nr, StabRecord& s, double frame[16], std::vector<Segment>& segs) {
    KnotRecord a, b;
    if (dbm_get(CHAP_STAB, nr, &s) < 1 || s.length < MEMBER_MIN_LENGTH ||
        dbm_get(CHAP_KNOT, s.node_a, &a) < 1 || dbm_get(CHAP_KNOT, s.node_b, &b) < 1)
        return false;
    member_frame_matrix(s, a, frame);
    segs = segments_of(s);
    return true;
}

unsigned node_extras(int nr, const KnotRecord& k, const CouplingIndex& couplings) {
    unsigned f = 0;
    KosyRecord kosy;
    if (k.kosy > 0 && dbm_get(CHAP_KOSY, k.kosy, &kosy) > 0) f |= batch::KOSY;
    if (gele_exists(k.support)) f |= batch::SUPPORT;
    couplings.for_node(nr, [&](int) { f |= batch::COUPLED; });
    return f;
}

void add_coupling(int nr, const KoppRecord& c, const KnotRecord& a, const KnotRecord& b) {
    unsigned f = 0;
    KosyRecord kosy;
    if (c.kosy > 0 && dbm_get(CHAP_KOSY, c.kosy, &kosy) > 0) f |= batch::KOSY;
    if (gele_exists(c.hinge)) f |= batch::HINGES;
    batch::add_coupling(nr, a, b, geo_node_distance(6, c.node_a, c.node_b) > 0, f);
}

// A build of all objects of a kind fills its batch, for the window and for an off-screen picture
// alike (the batches hold no GL objects of a context); a build of one object marks it changed.
bool begin_batch(batch::Kind kind, int chapter, int start) {
    if (start > 0) {
        batch::mark_changed(kind, start);
        return false;
    }
    batch::begin_fill(kind, dbm_mrec(chapter));
    return true;
}

// The unit line from (0, 0, 0) to (1, 0, 0) that member and coupling lists stretch onto their
// axes, so that they hold no vertices of their own (compiling those is what makes Mesa slow).
void ensure_unit_line() {
    if (glIsList(LIST_UNIT_LINE)) return;
    glNewList(LIST_UNIT_LINE, GL_COMPILE);
    glBegin(GL_LINES);
    glVertex3d(0, 0, 0);
    glVertex3d(1, 0, 0);
    glEnd();
    glEndList();
}

// How far each section's body reaches from the member axis [m], for the view-volume test.
std::vector<double> g_section_reach;

void set_section_reach(int nr, const SectionMesh& mesh) {
    if (nr < 1) return;
    double r2 = 0;
    for (size_t i = 0; i + 5 < mesh.lit.size(); i += 6)
        r2 = std::max(r2, double(mesh.lit[i + 1]) * mesh.lit[i + 1] +
                              double(mesh.lit[i + 2]) * mesh.lit[i + 2]);
    for (size_t i = 0; i + 2 < mesh.edges.size(); i += 3)
        r2 = std::max(r2, double(mesh.edges[i + 1]) * mesh.edges[i + 1] +
                              double(mesh.edges[i + 2]) * mesh.edges[i + 2]);
    if (static_cast<size_t>(nr) >= g_section_reach.size())
        g_section_reach.resize(static_cast<size_t>(nr) + 1, 0);
    g_section_reach[static_cast<size_t>(nr)] = std::sqrt(r2) * 0.01;  // centimetres
}

double section_reach(int nr) {
    return nr >= 1 && static_cast<size_t>(nr) < g_section_reach.size()
               ? g_section_reach[static_cast<size_t>(nr)]
               : 0;
}

// Whether the sphere (centre c, radius r) lies outside one of the planes.
bool sphere_outside(const ViewVolume& v, const double c[3], double r) {
    for (const auto& p : v.planes)
        if (p[0] * c[0] + p[1] * c[1] + p[2] * c[2] + p[3] < -r) return true;
    return false;
}

// The sphere around the points, grown by `margin`.
bool points_outside(const ViewVolume& v, std::initializer_list<std::array<double, 3>> points,
                    double margin) {
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const auto& p : points)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[static_cast<size_t>(i)]);
            hi[i] = std::max(hi[i], p[static_cast<size_t>(i)]);
        }
    const double c[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    const double r =
        std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                  (hi[2] - lo[2]) * (hi[2] - lo[2])) /
        2;
    return sphere_outside(v, c, r + margin);
}

// Objects of a kind whose lists a window build of the whole kind left to be compiled when they
// are first drawn or picked (gl_object_list).
class Pending {
  public:
    void reset(int slots) { flags_.assign(static_cast<size_t>(std::max(slots, 0)) + 1, 0); }
    void add(int nr) { flags_[static_cast<size_t>(nr)] = 1; }
    void drop(int nr) { take(nr); }
    // Whether the object was pending; it is not any more.
    bool take(int nr) {
        if (nr < 1 || nr >= static_cast<int>(flags_.size()) || !flags_[static_cast<size_t>(nr)])
            return false;
        flags_[static_cast<size_t>(nr)] = 0;
        return true;
    }

  private:
    std::vector<unsigned char> flags_;
};

// Per context (the window's, an off-screen picture's): the objects whose lists are still to be
// compiled, and what the whole-kind build saw, so that a list compiled later draws what it would
// have drawn then.
struct Deferred {
    Pending pending[batch::KIND_COUNT];
    std::unique_ptr<CouplingIndex> node_couplings;
    int member_labels = 0;
    int coupling_labels = 0;
};
Deferred g_deferred[2];
Deferred& deferred() {
    return g_deferred[g_window ? 0 : 1];
}

void node_list(int nr, const CouplingIndex& couplings) {
    KnotRecord k;
    if (dbm_get(CHAP_KNOT, nr, &k) < 1 || !begin_list(BLOCK_NODES, nr)) return;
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

void coupling_list(int nr, const KoppRecord& c, const KnotRecord& a, const KnotRecord& b,
                   int labels) {
    if (!begin_list(BLOCK_COUPLINGS, nr)) return;
    load_name(nr * 100 + PICK_KOPP);
    colour(7);
    call(list_id(BLOCK_COUPLING_STATES, nr));
    if (geo_node_distance(6, c.node_a, c.node_b) > 0) {
        // The unit line stretched onto a..b: the list keeps no vertices of its own.
        const double m[16] = {b.x - a.x, b.y - a.y, b.z - a.z, 0, 0,   1,   0,   0,
                              0,         0,         1,         0, a.x, a.y, a.z, 1};
        glPushMatrix();
        glMultMatrixd(m);
        call(LIST_UNIT_LINE);
        glPopMatrix();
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

}  // namespace

void gl_set_window_target(bool window) {
    g_window = window;
}

bool gl_window_target() {
    return g_window;
}

int gl_reset() {
    glDeleteLists(LIST_OBJECT_BASE, LIST_OBJECT_RANGE + 1);
    glDeleteLists(LIST_UNIT_LINE, 1);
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
        const SectionMesh mesh = section_mesh(q);
        set_section_reach(nr, mesh);
        if (begin_list(BLOCK_SECTION_BODIES, nr)) {
            section_mesh_draw(mesh);
            glEndList();
        }
    }
    return 0;
}

int gl_build_nodes(int start) {
    const Range r = clear_lists(CHAP_KNOT, {BLOCK_NODES}, start);
    if (start > 0) {
        begin_batch(batch::NODES, CHAP_KNOT, start);
        deferred().pending[batch::NODES].drop(start);
        node_list(start, CouplingIndex(start));
        return 0;
    }
    auto couplings = std::make_unique<CouplingIndex>(0);
    const bool fill = begin_batch(batch::NODES, CHAP_KNOT, start);
    if (fill) deferred().pending[batch::NODES].reset(r.last);
    for (int nr = r.first; nr <= r.last; ++nr) {
        KnotRecord k;
        if (dbm_get(CHAP_KNOT, nr, &k) < 1) continue;
        if (!fill) {
            node_list(nr, *couplings);
            continue;
        }
        batch::add_node(nr, k, node_extras(nr, k, *couplings));
        deferred().pending[batch::NODES].add(nr);
    }
    if (fill) {
        batch::end_fill(batch::NODES);
        deferred().node_couplings = std::move(couplings);
    }
    return 0;
}

int gl_build_couplings(int start) {
    const Range r = clear_lists(CHAP_KOPP, {BLOCK_COUPLINGS}, start);
    ensure_unit_line();
    const int labels = scene_draw_settings()[DRAW_LABELS_COUPLINGS];
    const bool fill = begin_batch(batch::COUPLINGS, CHAP_KOPP, start);
    if (start > 0) deferred().pending[batch::COUPLINGS].drop(start);
    if (fill) {
        deferred().pending[batch::COUPLINGS].reset(r.last);
        deferred().coupling_labels = labels;
    }
    for (int nr = r.first; nr <= r.last; ++nr) {
        KoppRecord c;
        KnotRecord a, b;
        if (dbm_get(CHAP_KOPP, nr, &c) < 1 || dbm_get(CHAP_KNOT, c.node_a, &a) < 1 ||
            dbm_get(CHAP_KNOT, c.node_b, &b) < 1)
            continue;
        if (!fill) {
            coupling_list(nr, c, a, b, labels);
            continue;
        }
        add_coupling(nr, c, a, b);
        deferred().pending[batch::COUPLINGS].add(nr);
    }
    if (fill) batch::end_fill(batch::COUPLINGS);
    return 0;
}

int gl_build_members(int start) {
    const Range r = clear_lists(CHAP_STAB, {BLOCK_MEMBER_BODIES, BLOCK_MEMBER_LINES}, start);
    const int labels = scene_draw_settings()[DRAW_LABELS_MEMBERS];
    const bool fill = begin_batch(batch::MEMBERS, CHAP_STAB, start);
    if (start > 0) deferred().pending[batch::MEMBERS].drop(start);
    if (fill) {
        deferred().pending[batch::MEMBERS].reset(r.last);
        deferred().member_labels = labels;
    }
    ensure_unit_line();
    for (int nr = r.first; nr <= r.last; ++nr) {
        StabRecord s;
        std::vector<Segment> segs;
        double frame[16];
        if (!member_geometry(nr, s, frame, segs)) continue;
        if (!fill) {
            member_lists(nr, s, frame, segs, labels);
            continue;
        }
        batch::add_member(nr, frame, s.length, segs, member_extras(s, segs.size()));
        deferred().pending[batch::MEMBERS].add(nr);
    }
    if (fill) batch::end_fill(batch::MEMBERS);
    return 0;
}

int gl_object_list(ListBlock block, int nr) {
    const int id = list_id(block, nr);
    if (id == 0) return id;
    switch (block) {
        case BLOCK_NODES:
            if (deferred().pending[batch::NODES].take(nr) && deferred().node_couplings)
                node_list(nr, *deferred().node_couplings);
            break;
        case BLOCK_COUPLINGS:
            if (deferred().pending[batch::COUPLINGS].take(nr)) {
                KoppRecord c;
                KnotRecord a, b;
                if (dbm_get(CHAP_KOPP, nr, &c) > 0 && dbm_get(CHAP_KNOT, c.node_a, &a) > 0 &&
                    dbm_get(CHAP_KNOT, c.node_b, &b) > 0) {
                    ensure_unit_line();
                    coupling_list(nr, c, a, b, deferred().coupling_labels);
                }
            }
            break;
        case BLOCK_MEMBER_BODIES:
        case BLOCK_MEMBER_LINES:
            if (deferred().pending[batch::MEMBERS].take(nr)) {
                StabRecord s;
                std::vector<Segment> segs;
                double frame[16];
                if (member_geometry(nr, s, frame, segs)) {
                    ensure_unit_line();
                    member_lists(nr, s, frame, segs, deferred().member_labels);
                }
            }
            break;
        default:
            break;
    }
    return id;
}

void gl_refresh_batches() {
    if (!g_window) return;
    if (batch::changed_count(batch::NODES) > 0) {
        const CouplingIndex couplings(0);
        const int slots = dbm_mrec(CHAP_KNOT);
        batch::begin_fill(batch::NODES, slots);
        for (int nr = 1; nr <= slots; ++nr) {
            KnotRecord k;
            if (dbm_get(CHAP_KNOT, nr, &k) > 0)
                batch::add_node(nr, k, node_extras(nr, k, couplings));
        }
        batch::end_fill(batch::NODES);
    }
    if (batch::changed_count(batch::COUPLINGS) > 0) {
        const int slots = dbm_mrec(CHAP_KOPP);
        batch::begin_fill(batch::COUPLINGS, slots);
        for (int nr = 1; nr <= slots; ++nr) {
            KoppRecord c;
            KnotRecord a, b;
            if (dbm_get(CHAP_KOPP, nr, &c) > 0 && dbm_get(CHAP_KNOT, c.node_a, &a) > 0 &&
                dbm_get(CHAP_KNOT, c.node_b, &b) > 0)
                add_coupling(nr, c, a, b);
        }
        batch::end_fill(batch::COUPLINGS);
    }
    if (batch::changed_count(batch::MEMBERS) > 0) {
        const int slots = dbm_mrec(CHAP_STAB);
        batch::begin_fill(batch::MEMBERS, slots);
        for (int nr = 1; nr <= slots; ++nr) {
            StabRecord s;
            std::vector<Segment> segs;
            double frame[16];
            if (member_geometry(nr, s, frame, segs))
                batch::add_member(nr, frame, s.length, segs, member_extras(s, segs.size()));
        }
        batch::end_fill(batch::MEMBERS);
    }
}

ViewVolume gl_view_volume() {
    double p[16], m[16], c[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += p[k * 4 + row] * m[col * 4 + k];
            c[col * 4 + row] = sum;
        }
    // Planes w ± x, w ± y, w ± z of the clip coordinates, scaled to unit normals.
    ViewVolume v;
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const double sign = i % 2 == 0 ? 1 : -1;
        double len = 0;
        for (int col = 0; col < 4; ++col)
            v.planes[i][col] = c[col * 4 + 3] + sign * c[col * 4 + row];
        len = std::sqrt(v.planes[i][0] * v.planes[i][0] + v.planes[i][1] * v.planes[i][1] +
                        v.planes[i][2] * v.planes[i][2]);
        if (len > 0)
            for (double& x : v.planes[i]) x /= len;
    }
    return v;
}

bool gl_object_may_show(const ViewVolume& volume, ListBlock block, int nr) {
    // Symbols (supports, hinges) reach about 1.1 units of list 1052 (0.02 × size × k), local
    // axes 1.03 units of 0.04 × size × k: the margin holds both with room to spare.
    const double k = std::min(g_camera.model_radius / 10, 1.0);
    const double margin = 0.1 * std::abs(scene_size(SIZE_SYMBOL)) * k + 1e-6;
    const auto at = [](const KnotRecord& n) { return std::array<double, 3>{n.x, n.y, n.z}; };
    switch (block) {
        case BLOCK_NODES: {
            KnotRecord n;
            return dbm_get(CHAP_KNOT, nr, &n) > 0 && !points_outside(volume, {at(n)}, margin);
        }
        case BLOCK_COUPLINGS: {
            KoppRecord c;
            KnotRecord a, b;
            if (dbm_get(CHAP_KOPP, nr, &c) < 1 || dbm_get(CHAP_KNOT, c.node_a, &a) < 1 ||
                dbm_get(CHAP_KNOT, c.node_b, &b) < 1)
                return false;
            const double t = c.hinge_pos < 0 ? 0.5 : c.hinge_pos;
            const std::array<double, 3> h = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                             a.z + (b.z - a.z) * t};
            return !points_outside(volume, {at(a), at(b), h}, margin);
        }
        case BLOCK_MEMBER_BODIES:
        case BLOCK_MEMBER_LINES: {
            StabRecord s;
            std::vector<Segment> segs;
            double frame[16];
            if (!member_geometry(nr, s, frame, segs)) return false;
            double reach = 0, from = 0, to = s.length;
            for (const Segment& g : segs) {
                reach = std::max(reach, section_reach(g.section));
                from = std::min({from, g.start, g.start + g.length});
                to = std::max({to, g.start, g.start + g.length});
            }
            std::array<double, 3> p, q;
            frame_apply(frame, from, 0, 0, p.data());
            frame_apply(frame, to, 0, 0, q.data());
            return !points_outside(volume, {p, q}, margin + reach);
        }
        default:
            return true;
    }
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
